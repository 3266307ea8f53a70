/*
 * Tracks how far the user has got with each character group, grants a finished group's bonus once,
 * and proposes party units for the members of the open group. Server records enter through
 * OnResult1228, which loads or merges them into one map, and SendAction81 changes a single state
 * in that map. These paths end in CheckCompletion, which adds the bonus to the party-wide or
 * element totals. Separately, BeginGroup fills the candidate and chosen lists from the party,
 * PutChosen edits the choice, and Refresh repairs both lists after the party changes.
 */
#include "Game/Player/Units/CharacterGroupManager.h"

#include <algorithm>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Data/UiNameCode.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Messages/ServerRecordList.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Scanned.h"

namespace Game
{
namespace
{
// Maps a sub-kind key to the code that indexes the element bonus sets. An unknown key gives 0, and
// CheckCompletion then files the bonus under code 0.
int32_t SubKindCode(cv::Str key)
{
    if (key == cv::Str(CV_LIT(CharacterGroupManager::SubKind5)))
        return 5;
    if (key == cv::Str(CV_LIT(CharacterGroupManager::SubKind6)))
        return 6;
    if (key == cv::Str(CV_LIT(CharacterGroupManager::SubKind7)))
        return 7;
    return 0;
}

int32_t LevelOf(CharacterUnitModel* unit) { return unit == nullptr ? -1 : unit->GetLevel(); }

// Gives 0 for a unit that is null or has no data. MemberIds drops zeros, so such a unit can never
// match a group member.
int32_t GroupCharacterOf(CharacterUnitModel* unit)
{
    return unit == nullptr || unit->data == nullptr ? 0 : unit->data->characterId;
}

cv::List<CharacterGroupRecord*>* GroupsOfType(cv::Str type)
{
    return MasterDataRegistry::get_Instance()->get_CharacterGroupTable()->FindAll(
        [&](CharacterGroupRecord* r) { return r->categoryKey == type; });
}

LevelBandRecord* BandRowOf(int32_t bandNo)
{
    return MasterDataRegistry::get_Instance()->get_LevelBandTable()->Find(
        [bandNo](LevelBandRecord* r) { return r->no == bandNo; });
}

// A counter of the user parameter store as an int; 0 when absent or not an int.
int32_t GroupCounter(cv::Str name)
{
    int32_t value = 0;
    return ParameterStore::Has(name) && UserValueRecord::TryParseInt(ParameterStore::Get(name, nullptr), value) ? value
                                                                                                              : 0;
}

// The action record of an answer to the action request; null (logged) when it is missing or not
// such a record.
UserValueRecord* GroupActionAnswer(ServerRequest* answer, int32_t action)
{
    auto* bag = answer != nullptr ? cv::As<ParamBag>(answer->get_Result()) : nullptr;
    try
    {
        // A null result or a System::Exception from the deserializer ends the same way as a
        // missing key, in the log line below and null, so callers test for null alone.
        if (bag != nullptr && bag->Contains(RewardManager::ActionDataKey()))
            if (UserValueRecord* record = JsonUtil::Deserialize<UserValueRecord>(bag->GetText(RewardManager::ActionDataKey())))
                return record;
    }
    catch (System::Exception*)
    {
    }
    GameLog::Error(cv::Format(CV_LIT(u"The answer to group action {0} holds no action record; nothing changes"), action));
    return nullptr;
}

void RunGroupCallback(cv::Delegate<void()>* callback)
{
    if (callback != nullptr)
        callback->Invoke();
}
}  // namespace

void CharacterGroupManager::Reset()
{
    // Null means that no list has been loaded yet, which differs from an empty map: MergeProgress
    // does nothing and CanComplete answers false until LoadProgress puts a map here.
    progress = nullptr;
    candidates = cv::New<cv::List<CharacterUnitModel*>>();
    chosen = cv::New<cv::List<CharacterUnitModel*>>();
    memberIds = cv::New<cv::List<int32_t>>();
    currentGroup = nullptr;
    memberCount = INT32_MIN;
    selectedGroup = nullptr;
    // The completed ids and the two bonus stores have to be cleared together. Keeping the ids
    // would stop the bonuses from being granted again, and keeping the bonuses would let the next
    // load add them a second time.
    completedGroups = cv::New<cv::List<int32_t>>();
    partyBonus = cv::New<StatBlock>();
    elementBonus = cv::New<cv::Dictionary<int32_t, StatBlock*>>();
}

void CharacterGroupManager::LoadProgress(cv::List<Response1228Entry*>* records)
{
    auto* fresh = cv::New<cv::Dictionary<int32_t, Response1228Entry*>>();
    if (records != nullptr)
        for (Response1228Entry* record : *records)
        {
            if (record == nullptr)
                continue;
            if (fresh->ContainsKey(record->MasterId))
                GameLog::Error(cv::Format(CV_LIT(u"The group progress list repeats group {0}; its last record is kept"),
                                          record->MasterId));
            fresh->set_Item(record->MasterId, record);
        }
    // The new map is in place before any completion check runs. completedGroups is left alone, so
    // loading the same list again replaces the records but adds no bonus twice.
    progress = fresh;
    if (records != nullptr)
        for (Response1228Entry* record : *records)
            if (record != nullptr)
                CheckCompletion(record, record->MasterId);
}

void CharacterGroupManager::MergeProgress(cv::List<Response1228Entry*>* records)
{
    // A merge that comes before the first load is dropped, since storing it would make a partial
    // list look like the whole progress.
    if (progress == nullptr || records == nullptr || records->get_Count() == 0)
        return;
    for (Response1228Entry* record : *records)
    {
        if (record == nullptr)
            continue;
        progress->set_Item(record->MasterId, record);
        CheckCompletion(record, record->MasterId);
    }
}

void CharacterGroupManager::SetProgressState(int32_t groupId, int32_t state)
{
    Response1228Entry* record = nullptr;
    if (progress == nullptr || !progress->TryGetValue(groupId, record))
        return;
    record->State = state;
    CheckCompletion(record, groupId);
}

int32_t CharacterGroupManager::GetState(int32_t groupId) const
{
    Response1228Entry* record = nullptr;
    return progress != nullptr && progress->TryGetValue(groupId, record) ? record->State : 0;
}

bool CharacterGroupManager::IsCompleted(int32_t groupId) const { return GetState(groupId) == kCompletedState; }

int32_t CharacterGroupManager::GetRemaining(bool includeCurrent) const
{
    Response1228Entry* record = nullptr;
    if (currentGroup == nullptr || progress == nullptr || !progress->TryGetValue(currentGroup->id, record))
        return 0;
    // A count of 4 gives 3, or 4 with includeCurrent. A count of 0 would give -1 without the clamp
    // and could turn GetBonusAmount negative.
    return std::max(0, record->Count - (includeCurrent ? 0 : 1));
}

// Creates the set on first use, so the result is never null and later calls with the same code
// share one object.
StatBlock* CharacterGroupManager::ElementBonus(int32_t code)
{
    StatBlock* set = nullptr;
    if (!elementBonus->TryGetValue(code, set))
    {
        set = cv::New<StatBlock>();
        elementBonus->set_Item(code, set);
    }
    return set;
}

void CharacterGroupManager::CheckCompletion(Response1228Entry* record, int32_t groupId)
{
    // The group id, not the record, decides whether the bonus was already granted, so a fresh
    // record for the same group changes nothing. States above 2 pass this test as well.
    if (record == nullptr || record->State < kCompletedState || completedGroups->Contains(groupId))
        return;
    // Marked before the row is looked up, so a group whose row is missing counts as handled and
    // later calls leave it alone.
    completedGroups->Add(groupId);
    CharacterGroupRecord* row = FindGroup(groupId);
    if (row == nullptr)
        return;
    StatBlock* target = nullptr;
    if (row->targetKind == cv::Str(CV_LIT(TargetAllUnits)))
        target = partyBonus;
    else if (row->targetKind == cv::Str(CV_LIT(TargetSubKind)))
        target = ElementBonus(SubKindCode(row->targetKey));
    // Bonuses add up per stat: with 10 already stored, a row worth 5 leaves 15. A second run for
    // the same group would add its share again, hence the completedGroups test above.
    if (target != nullptr)
        target->SetByName(row->statName, target->GetByName(row->statName) + static_cast<float>(row->bonusValue));
}

CharacterGroupRecord* CharacterGroupManager::FindGroup(int32_t id)
{
    return MasterDataRegistry::get_Instance()->get_CharacterGroupTable()->Get(id);
}

float CharacterGroupManager::GetBonusAmount(bool includeCurrent) const
{
    const double rate = ValueConvert::ToDouble(
        ModelTable::get_Instance()->GetOrCreate(CV_LIT(BonusRateParameter), cv::BoxValue<double>(0.0)).Get());
    return static_cast<float>(rate * GetRemaining(includeCurrent));
}

cv::List<CharacterGroupRecord*>* CharacterGroupManager::GetGroupsOfTypeA() { return GroupsOfType(CV_LIT(TypeA)); }
cv::List<CharacterGroupRecord*>* CharacterGroupManager::GetGroupsOfTypeB() { return GroupsOfType(CV_LIT(TypeB)); }

cv::List<CharacterGroupRecord*>* CharacterGroupManager::GetGroupsOfTypeAInBand(int32_t bandNo)
{
    auto* found = cv::New<cv::List<CharacterGroupRecord*>>();
    for (CharacterGroupRecord* row : *GetGroupsOfTypeA())
        if (row->level == bandNo)
            found->Add(row);
    return found;
}

CharacterGroupRecord* CharacterGroupManager::SelectGroup(int32_t id)
{
    selectedGroup = FindGroup(id);
    return selectedGroup;
}

LevelBandRecord* CharacterGroupManager::FindBandRow(CharacterGroupRecord* row)
{
    return row == nullptr ? nullptr : BandRowOf(row->level);
}

int32_t CharacterGroupManager::GetRewardId(CharacterGroupRecord* row)
{
    if (row == nullptr)
        return 0;
    MasterDataRegistry* tables = MasterDataRegistry::get_Instance();
    const cv::Str name = row->rewardId;
    switch (UiNameCode::FromName(row->rewardKind))
    {
    case 20:
        if (ItemRecord* item = tables->get_ItemTable()->Find([&](ItemRecord* r) { return r->nameKey == name; }))
            return item->id;
        return 0;
    case 40:
        if (MaterialRecord* material =
                tables->get_MaterialTable()->Find([&](MaterialRecord* r) { return r->nameKey == name; }))
            return material->id;
        return 0;
    default:
        return 0;
    }
}

cv::List<CharacterUnitModel*>* CharacterGroupManager::CollectAll(cv::List<int32_t>* ids, int32_t bandNo)
{
    auto* all = cv::New<cv::List<CharacterUnitModel*>>();
    if (ids == nullptr)
        return all;
    for (int32_t id : *ids)
        if (cv::List<CharacterUnitModel*>* units = FindUnits(id, bandNo))
            for (CharacterUnitModel* unit : *units)
                if (!all->Contains(unit))
                    all->Add(unit);
    return all;
}

bool CharacterGroupManager::CanComplete(CharacterGroupRecord* row) const
{
    if (progress == nullptr || row == nullptr || IsCompleted(row->id))
        return false;
    // FindPartyUnits is used here, not FindUnits, because its result is never null and can be
    // dereferenced directly. A row without members passes, as the loop has nothing to reject.
    for (int32_t id : *MemberIds(row))
        if (FindPartyUnits(id, row->level)->get_Count() == 0)
            return false;
    return true;
}

int32_t CharacterGroupManager::GetCounterA() { return GroupCounter(CV_LIT(CounterA)); }
int32_t CharacterGroupManager::GetCounterC() { return GroupCounter(CV_LIT(CounterC)); }
int32_t CharacterGroupManager::GetLimitB() { return ModelTable::get_Instance()->GetInt(CV_LIT(LimitParameter), 0); }

int32_t CharacterGroupManager::GetNextCost()
{
    // With a step of 100, a counter of 0 costs 100 and a counter of 2 costs 300.
    return (GetCounterC() + 1) * ModelTable::get_Instance()->GetInt(CV_LIT(CostParameter), 0);
}

// Sends the group id and handles the outcome in two listeners. Whichever listener runs ends in one
// of the two callbacks: callback after a readable state, onFailed after an unreadable answer or a
// failed request.
bool CharacterGroupManager::SendAction81(int32_t groupId, cv::Delegate<void()>* callback,
                                         cv::Delegate<void()>* onFailed)
{
    auto* record = UserValueRecord::Make(kProgressAction, {cv::DecimalText(groupId)});
    auto* onDone = RequestListener::FromLambda([this, groupId, callback, onFailed](ServerRequest* answer) {
        UserValueRecord* result = GroupActionAnswer(answer, kProgressAction);
        int32_t state = 0;
        if (result == nullptr)
        {
            RunGroupCallback(onFailed);
            return;
        }
        if (!UserValueRecord::TryParseInt(result->GetC(), state))
        {
            GameLog::Error(cv::Format(CV_LIT(u"Group action 81 answered the state \"{0}\", which is no int; group {1} "
                                             u"keeps its state"),
                                      result->GetC(), groupId));
            RunGroupCallback(onFailed);
            return;
        }
        // Applied before the callback, so that the callback already sees the new state and any
        // bonus it brought. An answer of "2" completes the group here.
        SetProgressState(groupId, state);
        RunGroupCallback(callback);
    });
    auto* onError = RequestListener::FromLambda([onFailed](ServerRequest*) {
        ShowMessageBoxKey(CV_LIT(ProgressErrorKey));
        RunGroupCallback(onFailed);
    });
    return RewardManager::get_Instance()->SendUserAction(record, onDone, onError, 0);
}

// There is no failure callback here: a bad answer or a failed request ends without callback being
// run, so a caller must not depend on it to stop waiting.
bool CharacterGroupManager::SendAction82(cv::Delegate<void()>* callback)
{
    auto* record = cv::New<UserValueRecord>(kCounterAction);
    auto* onDone = RequestListener::FromLambda([callback](ServerRequest* answer) {
        UserValueRecord* result = GroupActionAnswer(answer, kCounterAction);
        int32_t a = 0, c = 0;
        if (result == nullptr)
            return;
        // Both texts are parsed before either is stored, so answers such as "4" and "x" leave both
        // counters as they were instead of updating only the first.
        if (!UserValueRecord::TryParseInt(result->GetC(), a) || !UserValueRecord::TryParseInt(result->GetD(), c))
        {
            GameLog::Error(cv::Format(CV_LIT(u"Group action 82 answered the counters \"{0}\" and \"{1}\", which are "
                                             u"not both ints; the counters stay"),
                                      result->GetC(), result->GetD()));
            return;
        }
        ParameterStore::Set(CV_LIT(CounterA), cv::BoxValue<int32_t>(a));
        ParameterStore::Set(CV_LIT(CounterC), cv::BoxValue<int32_t>(c));
        RunGroupCallback(callback);
    });
    auto* onError = RequestListener::FromLambda([](ServerRequest*) { ShowMessageBoxKey(CV_LIT(CounterErrorKey)); });
    return RewardManager::get_Instance()->SendUserAction(record, onDone, onError, 1);
}

cv::List<int32_t>* CharacterGroupManager::MemberIds(CharacterGroupRecord* row)
{
    auto* ids = cv::New<cv::List<int32_t>>();
    if (row == nullptr)
        return ids;
    // Members 101, 0, 103, 0 give [101, 103]. Without the zero test, CanComplete and HasAllMembers
    // would demand a unit for an unused slot.
    for (int32_t id : {row->member1, row->member2, row->member3, row->member4})
        if (id != 0)
            ids->Add(id);
    return ids;
}

cv::List<CharacterUnitModel*>* CharacterGroupManager::FindPartyUnits(int32_t characterId, int32_t bandNo)
{
    auto* found = cv::New<cv::List<CharacterUnitModel*>>();
    for (CharacterUnitModel* unit : *UnitRosterManager::get_Instance()->GetPartyUnitList())
        if (unit != nullptr && unit->data != nullptr && unit->data->characterId == characterId &&
            unit->data->band == bandNo)
            found->Add(unit);
    return found;
}

// Null says that the character or the band does not exist; an empty list says that both exist but
// the party has no such unit. Callers have to check for null before looping.
cv::List<CharacterUnitModel*>* CharacterGroupManager::FindUnits(int32_t characterId, int32_t bandNo)
{
    MasterDataRegistry* tables = MasterDataRegistry::get_Instance();
    if (characterId == 0 || tables->get_CharacterTable()->Get(characterId) == nullptr ||
        BandRowOf(bandNo) == nullptr)
        return nullptr;
    return FindPartyUnits(characterId, bandNo);
}

// A unit that can stand as a figure: its state (the data's fourth value) is 0 or more.
bool CharacterGroupManager::IsEligible(CharacterUnitModel* unit)
{
    return unit != nullptr && unit->data != nullptr && unit->data->state >= 0;
}

bool CharacterGroupManager::IsUnitUsable(CharacterUnitModel* unit)
{
    return IsEligible(unit) && unit->ConsumeFlag1() <= 0;
}

// Appends to chosen without looking for an earlier choice of the character, so the caller must
// first have emptied the list, as BeginGroup does, or removed the old unit, as Refresh does.
void CharacterGroupManager::CollectFor(int32_t characterId, int32_t bandNo)
{
    cv::List<CharacterUnitModel*>* units = FindUnits(characterId, bandNo);
    if (units == nullptr)
        return;
    CharacterUnitModel* kept = nullptr;
    for (CharacterUnitModel* unit : *units)
    {
        // The strict comparison keeps the first of equals: levels 30, 45, 45 keep the second unit.
        // Ineligible units can't be kept, yet they still join the candidates below.
        if (IsEligible(unit) && (kept == nullptr || LevelOf(unit) > LevelOf(kept)))
            kept = unit;
        if (!candidates->Contains(unit))
            candidates->Add(unit);
    }
    if (kept != nullptr)
        chosen->Add(kept);
}

void CharacterGroupManager::BeginGroup(int32_t groupId)
{
    CharacterGroupRecord* row = FindGroup(groupId);
    // Set even when the row is null, so an unknown id closes the open group: Refresh then does
    // nothing and GetRemaining gives 0. The member, candidate and chosen lists keep their earlier
    // contents.
    currentGroup = row;
    if (row == nullptr)
        return;
    memberIds = MemberIds(row);
    memberCount = memberIds->get_Count();
    // Both lists start anew, because CollectFor only appends and would otherwise mix in units of
    // the group opened before.
    chosen = cv::New<cv::List<CharacterUnitModel*>>();
    candidates = cv::New<cv::List<CharacterUnitModel*>>();
    for (int32_t id : *memberIds)
        CollectFor(id, row->level);
}

cv::List<CharacterUnitModel*>* CharacterGroupManager::GetCandidates(int32_t characterId) const
{
    auto* found = cv::New<cv::List<CharacterUnitModel*>>();
    if (candidates == nullptr)
        return found;
    cv::ScannedVector<CharacterUnitModel*> units;
    for (CharacterUnitModel* unit : *candidates)
        if (GroupCharacterOf(unit) == characterId)
            units.push_back(unit);
    // Sorts a copy, so candidates keeps its own order. Being stable, it turns levels 30, 45, 30
    // into 45 and then the two 30s in their former order.
    std::stable_sort(units.begin(), units.end(),
                     [](CharacterUnitModel* a, CharacterUnitModel* b) { return LevelOf(a) > LevelOf(b); });
    for (CharacterUnitModel* unit : units)
        found->Add(unit);
    return found;
}

bool CharacterGroupManager::HasAllMembers() const
{
    if (memberIds == nullptr || chosen == nullptr)
        return false;
    // The order of chosen does not matter. With no members the answer is true, which is also the
    // case right after Reset.
    for (int32_t id : *memberIds)
    {
        bool found = false;
        for (CharacterUnitModel* unit : *chosen)
            found = found || GroupCharacterOf(unit) == id;
        if (!found)
            return false;
    }
    return true;
}

void CharacterGroupManager::PutChosen(CharacterUnitModel* unit)
{
    for (int32_t i = 0; i < chosen->get_Count(); ++i)
        if (GroupCharacterOf((*chosen)[i]) == GroupCharacterOf(unit))
        {
            // The replacement takes over the old position. Neither eligibility nor membership in
            // the group is tested here; that is left to the caller.
            chosen->set_Item(i, unit);
            return;
        }
    chosen->Add(unit);
}

void CharacterGroupManager::Refresh()
{
    if (currentGroup == nullptr)
        return;
    if (chosen == nullptr || candidates == nullptr)
    {
        BeginGroup(currentGroup->id);
        return;
    }
    const int32_t bandNo = currentGroup->level;
    // Without a band row FindUnits returns null, so a chosen unit taken out below could not be
    // replaced. Stopping here leaves both lists untouched.
    if (BandRowOf(bandNo) == nullptr)
        return;
    cv::List<CharacterUnitModel*>* party = UnitRosterManager::get_Instance()->GetPartyUnitList();
    // Walks backwards so that RemoveAt shifts only entries already visited.
    for (int32_t i = candidates->get_Count() - 1; i >= 0; --i)
        if (!party->Contains((*candidates)[i]))
            candidates->RemoveAt(i);
    for (int32_t i = chosen->get_Count() - 1; i >= 0; --i)
    {
        CharacterUnitModel* unit = (*chosen)[i];
        if (party->Contains(unit))
            continue;
        chosen->RemoveAt(i);
        // The replacement goes to the end. With three chosen units and the one at index 1 gone,
        // the last moves to 1, the new one lands at 2 and the loop goes on at 0, so the new unit
        // is not visited. If no eligible unit is left, the member stays without one and
        // HasAllMembers answers false.
        CollectFor(GroupCharacterOf(unit), bandNo);
    }
}

// The group progress: the subject id says merge (not 0) or load; without a list nothing.
void ServerResultHandlers::OnResult1228(int32_t, RequestCallbacks* request)
{
    GuardedResult(1228, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        const int32_t merge = ResultReader::Int(answer, CV_LIT(u"selectB"));
        cv::List<ServerRecord*>* records = ServerRecords::Of(ResultReader::List(answer, CV_LIT(u"f1228a")));
        // Passing null on to LoadProgress would replace the known progress with an empty map, so
        // an answer without a list stops here.
        if (records == nullptr)
            return;
        // Each record: its id, then the group id, its state and its count.
        auto* progress = cv::New<cv::List<Response1228Entry*>>();
        for (ServerRecord* record : *records)
        {
            auto* entry = cv::New<Response1228Entry>();
            entry->InstanceId = ServerRecords::Id(record);
            entry->MasterId = ServerRecords::Int(record, 1);
            entry->State = ServerRecords::Int(record, 2);
            entry->Count = ServerRecords::Int(record, 3);
            progress->Add(entry);
        }
        if (merge != 0)
            CharacterGroupManager::get_Instance()->MergeProgress(progress);
        else
            CharacterGroupManager::get_Instance()->LoadProgress(progress);
    });
}
}  // namespace Game
