#pragma once
// The order of the character group lists: claimable groups (state 1) first, open groups (state 0)
// next, claimed groups (state 2) last; among open groups the completable ones first; among open,
// not completable groups of the member kind the higher share of members with an eligible unit
// first; ascending id last. The rule is a total order whatever the pair's order: the share step
// compares both groups' shares (a collection group's, and a group's without members, is 0), and
// ids and states are compared, never subtracted, so any two 32-bit values order correctly.
//
//     auto* shown = Game::CharacterGroupOrder::Filter(all, 3);     // band 3's groups, sorted
//     int32_t c = Game::CharacterGroupOrder::Compare(a, b);        // < 0: a first
//
// Filter and Sort read each group's facts once (its state from CharacterGroupManager, its
// completability and share from the current party read once for the whole sort, as the manager's
// CanComplete and FindUnits would answer) and sort by them; Compare reads both groups' facts
// through the manager on every call.
//
// Sub-group links (a collection group's members are group ids): CheckSubGroupLinks walks each
// collection group's links, each group visited once per walk, and logs every group it finds again
// on its own path (a cycle), so bad master data is reported once per check and never recursed
// into. Main thread only.
#include <cstdint>
#include <vector>

#include "Game/Common/GameNamespace.h"
#include "Game/Data/Master/SystemTables.h"
#include "Kits/Corvic/Collections.h"

namespace Game::CharacterGroupOrder
{
// What the order reads of one group.
struct SortFacts
{
    int32_t state = 0;
    bool completable = false;
    bool memberKind = false;
    float share = 0.0f;
    int32_t id = 0;
};

// The state's rank: 2 (claimed) becomes -1, every other state keeps its value.
int32_t StateRank(int32_t state);
// < 0 when a comes first, > 0 when b does, 0 for equal facts.
int32_t CompareFacts(const SortFacts& a, const SortFacts& b);
// The facts of a group from CharacterGroupManager.
SortFacts FactsOf(CharacterGroupRecord* group);
// The facts Sort orders the groups by, in their order (the party read once for all of them).
std::vector<SortFacts> SortFactsOf(cv::List<CharacterGroupRecord*>* groups);
// The members that have an eligible unit at the group's band, over the member count (0 for none).
float MemberShare(CharacterGroupRecord* group);
int32_t Compare(CharacterGroupRecord* a, CharacterGroupRecord* b);
// Sorts in place (null rows last, in their order).
void Sort(cv::List<CharacterGroupRecord*>* groups);
// A new list: the groups of the band in their order (every group for band -1), sorted.
cv::List<CharacterGroupRecord*>* Filter(cv::List<CharacterGroupRecord*>* all, int32_t band);
// The number of cycles found among the collection groups' sub-group links, each logged.
int32_t CheckSubGroupLinks(cv::List<CharacterGroupRecord*>* collectionGroups);
// Member slot 0..5 of a group (members 1..6: character ids of a member group, group ids of a
// collection group; 0 for an empty slot, a slot outside them or no group).
int32_t MemberAt(CharacterGroupRecord* group, int32_t slot);
}  // namespace Game::CharacterGroupOrder
