#pragma once
// The user's progress on the character groups (CharacterGroupTable rows naming up to four member
// characters, a level band and a bonus) as the server reports it, the bonus a group grants once
// when its progress reaches the completed state, and the units of the current party that can
// stand for the members of the group a screen opened.
//
//     auto* groups = Game::CharacterGroupManager::get_Instance();
//     groups->LoadProgress(records);          // grants the bonus of every completed group once
//     groups->BeginGroup(690001);
//     auto* best = groups->get_Chosen();      // per member, its highest-level eligible unit
//
// The progress is unset until the first list arrives; the queries over it answer false or 0 until
// then. A group's bonus is granted at most once per process, also when the list loads again. A
// list repeating a group id keeps the last record of it, with a log line (server input). The
// granted bonuses are kept here (party-wide and by element code 5 to 7): the roster does not hold
// group bonus sets yet. Main thread only.
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Data/Master/SystemTables.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/CharacterUnitModel.h"
#include "Game/Server/Records/DataResponseRecords.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{

class CharacterGroupManager final : public LazySingleton<CharacterGroupManager>
{
public:
    static constexpr int32_t kCompletedState = 2;
    // The bonus targets of a group row: every unit, or the units of an element sub-kind.
    static constexpr const char16_t TargetAllUnits[] = u"all_units";
    static constexpr const char16_t TargetSubKind[] = u"by_sub_kind";
    // The sub-kinds of element codes 5, 6 and 7.
    static constexpr const char16_t SubKind5[] = u"element_fire";
    static constexpr const char16_t SubKind6[] = u"element_water";
    static constexpr const char16_t SubKind7[] = u"element_wind";

    cv::Dictionary<int32_t, Response1228Entry*>* progress = nullptr;
    cv::List<CharacterUnitModel*>* candidates = nullptr;
    cv::List<CharacterUnitModel*>* chosen = nullptr;
    cv::List<int32_t>* memberIds = nullptr;
    CharacterGroupRecord* currentGroup = nullptr;
    int32_t memberCount = INT32_MIN;
    cv::List<int32_t>* completedGroups = nullptr;
    StatBlock* partyBonus = nullptr;
    cv::Dictionary<int32_t, StatBlock*>* elementBonus = nullptr;

    CharacterGroupManager() { Reset(); }
    void Reset();

    // A new progress map of the records by group id, then the completion check of each.
    void LoadProgress(cv::List<Response1228Entry*>* records);
    // Nothing before a load or for an empty list; else each record replaces or joins its id's.
    void MergeProgress(cv::List<Response1228Entry*>* records);
    void SetProgressState(int32_t groupId, int32_t state);
    bool IsCompleted(int32_t groupId) const;
    int32_t GetState(int32_t groupId) const;
    // The open group's count less 1 (less 0 with includeCurrent), never below 0; 0 without one.
    int32_t GetRemaining(bool includeCurrent) const;
    // Grants the group's bonus once when the record is completed.
    void CheckCompletion(Response1228Entry* record, int32_t groupId);

    static CharacterGroupRecord* FindGroup(int32_t id);
    // The member character ids in order, the zeros left out.
    static cv::List<int32_t>* MemberIds(CharacterGroupRecord* row);
    // The party's units of the character whose unit band is bandNo.
    static cv::List<CharacterUnitModel*>* FindPartyUnits(int32_t characterId, int32_t bandNo);
    // Null for id 0, a band number no band row has, or a character the table lacks.
    static cv::List<CharacterUnitModel*>* FindUnits(int32_t characterId, int32_t bandNo);
    static bool IsEligible(CharacterUnitModel* unit);

    // Opens the group: its members, and for each the party's units within the band as candidates
    // and the highest-level eligible one (the first of equals) as chosen. Nothing for an unknown id.
    void BeginGroup(int32_t groupId);
    // The candidates of the character, highest level first.
    cv::List<CharacterUnitModel*>* GetCandidates(int32_t characterId) const;
    bool HasAllMembers() const;
    // Replaces the chosen unit of the same character, or appends the unit.
    void PutChosen(CharacterUnitModel* unit);
    // After the party changed: units no longer in the party leave the candidates, and a chosen
    // one that left is replaced by the best remaining unit of its character.
    void Refresh();

    StatBlock* ElementBonus(int32_t code);
    cv::List<CharacterUnitModel*>* get_Candidates() const { return candidates; }
    cv::List<CharacterUnitModel*>* get_Chosen() const { return chosen; }
    cv::List<int32_t>* get_MemberIds() const { return memberIds; }
    CharacterGroupRecord* get_CurrentGroup() const { return currentGroup; }
    int32_t get_MemberCount() const { return memberCount; }
    cv::List<int32_t>* get_CompletedGroups() const { return completedGroups; }

    CV_CLASS(CharacterGroupManager, LazySingleton<CharacterGroupManager>,
             CV_NONSERIALIZED(progress, candidates, chosen, memberIds, currentGroup, memberCount, completedGroups,
                              partyBonus, elementBonus));

private:
    void CollectFor(int32_t characterId, int32_t bandNo);
};
}  // namespace Game
