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
// group bonus sets yet.
//
// The group lists read the rows' categoryKey (the type texts) and level (the band number); a
// reward id is the item or material row whose name key is the row's rewardId, by the code of its
// rewardKind (20 items, 40 materials; 0 otherwise). Two counters live in the user parameter store
// and three factors in the named-parameter store. The two group actions go out as the action
// request: 81 (a group's state from the answer's C text) and 82 (the counters from its C and D
// texts); an answer whose texts are not ints is logged and changes nothing, a failure shows the
// action's error box. Main thread only.
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Data/Master/SystemTables.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Server/Records/DataResponseRecords.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"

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
    // The two group types (the rows' categoryKey).
    static constexpr const char16_t TypeA[] = u"character";
    static constexpr const char16_t TypeB[] = u"collection_high";
    // The two counters of the user parameter store.
    static constexpr const char16_t CounterA[] = u"group_counter_a";
    static constexpr const char16_t CounterC[] = u"group_counter_c";
    // The named parameters: the bonus of one remaining count, limit B and the cost step.
    static constexpr const char16_t BonusRateParameter[] = u"group_bonus_rate";
    static constexpr const char16_t LimitParameter[] = u"group_limit_b";
    static constexpr const char16_t CostParameter[] = u"group_cost_step";
    // The error boxes of actions 81 and 82.
    static constexpr const char16_t ProgressErrorKey[] = u"group.progress_failed";
    static constexpr const char16_t CounterErrorKey[] = u"group.counters_failed";
    static constexpr int32_t kProgressAction = 81;
    static constexpr int32_t kCounterAction = 82;

    cv::Dictionary<int32_t, Response1228Entry*>* progress = nullptr;
    cv::List<CharacterUnitModel*>* candidates = nullptr;
    cv::List<CharacterUnitModel*>* chosen = nullptr;
    cv::List<int32_t>* memberIds = nullptr;
    CharacterGroupRecord* currentGroup = nullptr;
    int32_t memberCount = INT32_MIN;
    CharacterGroupRecord* selectedGroup = nullptr;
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
    // The bonus rate parameter times GetRemaining.
    float GetBonusAmount(bool includeCurrent) const;

    // The rows of type A or B, in table order; type A's of one band.
    static cv::List<CharacterGroupRecord*>* GetGroupsOfTypeA();
    static cv::List<CharacterGroupRecord*>* GetGroupsOfTypeB();
    static cv::List<CharacterGroupRecord*>* GetGroupsOfTypeAInBand(int32_t bandNo);
    // FindGroup, kept as the selected group.
    CharacterGroupRecord* SelectGroup(int32_t id);
    static LevelBandRecord* FindBandRow(CharacterGroupRecord* row);
    LevelBandRecord* CurrentBandRow() const { return currentGroup == nullptr ? nullptr : FindBandRow(currentGroup); }
    // The item or material id of the row's reward; 0 for another kind or a name no row has.
    static int32_t GetRewardId(CharacterGroupRecord* row);
    // The units of the ids' FindUnits, each once, in first-seen order.
    static cv::List<CharacterUnitModel*>* CollectAll(cv::List<int32_t>* ids, int32_t bandNo);
    // False before any progress or for a completed group; else whether every member has a party
    // unit within the group's band.
    bool CanComplete(CharacterGroupRecord* row) const;

    static int32_t GetCounterA();
    static int32_t GetCounterC();
    static bool HasCounterA() { return GetCounterA() > 0; }
    static int32_t GetLimitB();
    // (counter C + 1) times the cost step.
    static int32_t GetNextCost();
    // Actions 81 (the group's id as B) and 82; the callback runs after the answer is applied (it
    // may be null). Whether sent. onFailed (may be null) runs after action 81's error box, or when
    // its answer holds no readable state, so that a caller waiting for the answer can stop waiting.
    bool SendAction81(int32_t groupId, cv::Delegate<void()>* callback, cv::Delegate<void()>* onFailed = nullptr);
    bool SendAction82(cv::Delegate<void()>* callback);

    static CharacterGroupRecord* FindGroup(int32_t id);
    // The member character ids in order, the zeros left out.
    static cv::List<int32_t>* MemberIds(CharacterGroupRecord* row);
    // The party's units of the character whose unit band is bandNo.
    static cv::List<CharacterUnitModel*>* FindPartyUnits(int32_t characterId, int32_t bandNo);
    // Null for id 0, a band number no band row has, or a character the table lacks.
    static cv::List<CharacterUnitModel*>* FindUnits(int32_t characterId, int32_t bandNo);
    static bool IsEligible(CharacterUnitModel* unit);
    // A unit that can be chosen for a member: eligible and not engaged elsewhere (its engagement,
    // read as the unit list reads it, not positive).
    static bool IsUnitUsable(CharacterUnitModel* unit);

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
    CharacterGroupRecord* get_SelectedGroup() const { return selectedGroup; }
    cv::List<int32_t>* get_CompletedGroups() const { return completedGroups; }

    CV_CLASS(CharacterGroupManager, LazySingleton<CharacterGroupManager>,
             CV_NONSERIALIZED(progress, candidates, chosen, memberIds, currentGroup, memberCount, selectedGroup,
                              completedGroups,
                              partyBonus, elementBonus));

private:
    void CollectFor(int32_t characterId, int32_t bandNo);
};
}  // namespace Game
