/*
 * Rolls, saves and rebuilds what a rule's event and goal rows bring: guest units in one roster
 * group, and a goal's progress. Roll makes a new state from a drawn row, ToText turns its data
 * into JSON, and Restore reads that JSON back, finding the row by the id held in
 * StageRuleProgress. Both Restore methods clear the state first and set loaded last, so a refused
 * restore leaves it unloaded. Guest units have to exist before their entries: Roll and Restore
 * empty the group, create a unit and only then record it.
 */
#include "Game/Player/Stages/StageRuleEvent.h"

#include "Game/Data/Stages/RuleSavedText.h"
#include "Game/Data/Stages/RuleStopDraws.h"
#include "Game/Player/Stages/StageRuleState.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/Data/UiNameCode.h"

namespace Game
{
namespace
{
MasterDataRegistry* RuleEventTables() { return MasterDataRegistry::get_Instance(); }
UnitRosterManager* UnitRoster() { return UnitRosterManager::get_Instance(); }

// The id a reward key names: its decimal value, 0 for a key that is not a decimal number (a pool
// key, which the goal's row keeps).
int32_t KeyId(cv::Str key)
{
    // INT32_MAX has ten digits, so no usable id is longer. The limit also keeps the int64_t sum
    // below from overflowing, as its largest value is 9999999999.
    if (cv::Str::IsNullOrEmpty(key) || key.Length() > 10)
        return 0;
    int64_t id = 0;
    for (int32_t i = 0; i < key.Length(); ++i)
    {
        const char16_t c = key[i];
        if (c < u'0' || c > u'9')
            return 0;
        id = id * 10 + (c - u'0');
    }
    // "2147483647" passes unchanged, while "3000000000" fits the sum but not the result and gives
    // 0.
    return id <= INT32_MAX ? static_cast<int32_t>(id) : 0;
}

// One reward target of a goal row's offer, when its kind text names a reward kind.
void AddTarget(GoalProgress* progress, StageGoalRecord* row, cv::Str kindText, cv::Str keyText, int32_t amount)
{
    const int32_t kind = kindText.IsNull() ? 0 : UiNameCode::FromName(kindText);
    if (kind == 0)
        return;
    auto* target = cv::New<GoalTargetData>();
    target->goalRowId = row->id;
    target->rewardKind = kind;
    target->rewardId = KeyId(keyText);
    target->amount = amount;
    target->value1 = 0;
    progress->targets->Add(target);
}
}  // namespace

// --- Event ----------------------------------------------------------------------------------------

RuleEventEntry::RuleEventEntry() : data(cv::New<RuleEventData>()) {}

// Holds the given record itself, not a copy, so an entry made by Restore writes back the value1
// that was saved.
RuleEventEntry::RuleEventEntry(RuleEventData* record) : data(record) {}

bool RuleEventEntry::IsValid() const
{
    if (data == nullptr)
        cv::ThrowNullReference();
    return data->eventRowId != 0 && data->unitUid != 0 && data->unitId != 0 && data->levelBandId != 0 &&
           data->levelValue > 0;
}

RuleEventState::RuleEventState() : entries(cv::New<cv::List<RuleEventEntry*>>()) {}

// Empties the list in place and leaves the roster alone; removing the guest units is left to the
// ClearGroup calls in Roll and Restore.
void RuleEventState::Clear()
{
    loaded = false;
    eventRow = nullptr;
    entries->Clear();
}

RuleEventState* RuleEventState::Roll(cv::Str poolKey)
{
    auto* state = cv::New<RuleEventState>();
    StageEventRecord* row = RuleStopDraws::DrawEvent(poolKey);
    if (row == nullptr)
        return state;
    state->eventRow = row;
    UnitRosterManager* roster = UnitRoster();
    // Runs only once a row was drawn, so an empty draw keeps the earlier guest units. Without it
    // the previous event's units would stay in the group beside the new ones.
    roster->ClearGroup(kGuestGroup, true);
    // The bound is read before each attempt; a patched count cannot make the roll run away.
    for (int32_t attempt = 0; attempt < row->value4 && attempt < kMaxEntries; ++attempt)
    {
        // A failed creation still uses up its attempt: with value4 at 5 and two null results, at
        // most three entries are made. A value4 of 300 stops after 256 attempts, and 0 or less
        // makes none.
        CharacterUnitModel* unit = roster->CreateGuestUnit(row->key3, kGuestGroup, kGuestBandInput, true);
        if (unit == nullptr)
            continue;
        UserUnitData* data = unit->get_UnitData();
        state->AddEntry(row, data->get_UnitKey(), data->get_CharacterId(), data->get_Band(), data->get_LevelCap());
    }
    state->loaded = true;
    return state;
}

bool RuleEventState::AddEntry(StageEventRecord* row, int64_t unitUid, int32_t unitId, int32_t levelBandId,
                              int32_t levelValue)
{
    if (row == nullptr)
        cv::ThrowNullReference();
    // These checks run before RuleDrawInRange, so a unit refused here uses no draw for value1.
    if (levelValue <= 0 || levelBandId == 0 || unitId == 0 || row->id == 0)
        return false;
    if (RuleEventTables()->get_CharacterTable()->Get(unitId) == nullptr)
        return false;
    if (UnitRoster()->FindInGroup(kGuestGroup, unitUid) == nullptr)
        return false;
    auto* entry = cv::New<RuleEventEntry>();
    RuleEventData* data = entry->data;
    data->eventRowId = row->id;
    data->value1 = RuleDrawInRange(row->value2, row->value3);
    data->value2 = 0;
    data->unitUid = unitUid;
    data->unitId = unitId;
    data->levelBandId = levelBandId;
    data->levelValue = levelValue;
    // The checks above cover the fields IsValid looks at except unitUid, so this is what turns
    // away a uid of 0.
    if (!entry->IsValid())
        return false;
    entries->Add(entry);
    return true;
}

cv::Str RuleEventState::ToText()
{
    auto* records = cv::New<cv::List<RuleEventData*>>();
    for (RuleEventEntry* entry : *entries)
        records->Add(entry->data);
    return JsonUtil::Serialize(records);
}

bool RuleEventState::Restore(StageRuleProgress* progress)
{
    if (progress == nullptr)
        cv::ThrowNullReference();
    // Comes ahead of the returns below, so a refused restore cannot leave entries of an earlier
    // event behind.
    Clear();
    if (progress->ruleId == 0)
        return false;
    StageEventRecord* row = RuleEventTables()->get_StageEventTable()->Get(progress->eventId);
    if (row == nullptr)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The saved rule event {0} is not in the event table; no event was restored"),
                                  cv::DecimalText(progress->eventId)));
        return false;
    }
    UnitRosterManager* roster = UnitRoster();
    // Emptied before the saved units are made, so restoring twice does not double them. A text
    // refused just below therefore leaves the group empty.
    roster->ClearGroup(kGuestGroup, true);
    cv::List<RuleEventData*>* records =
        RuleSavedText::ReadList<RuleEventData>(progress->eventText, CV_LIT(u"rule event"), kMaxEntries);
    if (records == nullptr)
        return false;
    eventRow = row;
    for (RuleEventData* data : *records)
    {
        auto* saved = cv::New<GuestUnitSave>();
        saved->unitUid = data->unitUid;
        saved->levelValue = data->levelValue;
        if (roster->CreateGuestFromText(JsonUtil::Serialize(saved), data->unitId, kGuestGroup, data->levelBandId,
                                        true) == nullptr)
        {
            GameLog::Error(cv::Format(CV_LIT(u"The saved guest unit {0} of character {1} could not be made again; the "
                                             u"entry was skipped"),
                                      cv::DecimalText(data->unitUid), cv::DecimalText(data->unitId)));
            continue;
        }
        // The record is kept as it was read, so value1 is not drawn again. The entry is added only
        // once its unit exists.
        entries->Add(cv::New<RuleEventEntry>(data));
    }
    loaded = true;
    return true;
}

void RuleEventState::SaveEventText() { StageRuleState::SaveText(StageRuleState::SavedText::Event); }

// --- Goal progress --------------------------------------------------------------------------------

GoalProgress::GoalProgress(StageGoalRecord* row, cv::Str text)
{
    // Runs before the text is looked at: it settles which form the text is read as and supplies a
    // fresh part when there is no text. A null row raises in KindOfRow.
    Reset(RuleGoalState::KindOfRow(row));
    if (cv::Str::IsNullOrEmpty(text))
        return;
    switch (goalKind)
    {
    // The parsed part replaces the fresh one from Reset. RuleGoalState::Restore reads through
    // RuleSavedText instead, where a refused text gives null and not an exception.
    case kCounterB: counterB = JsonUtil::Deserialize<GoalCounterDataB>(text); break;
    case kCounterA: counterA = JsonUtil::Deserialize<GoalCounterData>(text); break;
    case kTargets: targets = JsonUtil::Deserialize<cv::List<GoalTargetData*>>(text); break;
    default: break;
    }
}

GoalProgress::GoalProgress(cv::List<GoalTargetData*>* ready)
{
    // Sets the kind and clears the other parts; the list made here is then replaced by the
    // caller's, which is shared, not copied. The two counter constructors work the same way.
    Reset(kTargets);
    targets = ready;
}

GoalProgress::GoalProgress(GoalCounterData* ready)
{
    Reset(kCounterA);
    counterA = ready;
}

GoalProgress::GoalProgress(GoalCounterDataB* ready)
{
    Reset(kCounterB);
    counterB = ready;
}

void GoalProgress::Reset(int32_t kind)
{
    // All three parts are dropped first, so a change of kind cannot leave the old one behind:
    // going from kTargets to kCounterA ends with targets null and a new counterA.
    targets = nullptr;
    counterA = nullptr;
    counterB = nullptr;
    goalKind = kind;
    switch (kind)
    {
    case kTargets: targets = cv::New<cv::List<GoalTargetData*>>(); break;
    case kCounterA: counterA = cv::New<GoalCounterData>(); break;
    case kCounterB: counterB = cv::New<GoalCounterDataB>(); break;
    default: break;
    }
}

bool GoalProgress::IsValid() const
{
    switch (goalKind)
    {
    case kCounterA:
        if (counterA == nullptr)
            cv::ThrowNullReference();
        return counterA->goalRowId != 0;
    case kCounterB:
        if (counterB == nullptr)
            cv::ThrowNullReference();
        return counterB->goalRowId != 0;
    case kTargets: return targets != nullptr && targets->get_Count() > 0;
    default: return false;
    }
}

// --- Goal -----------------------------------------------------------------------------------------

RuleGoalState::RuleGoalState() : goalProgress(cv::New<GoalProgress>(GoalProgress::kNone)) {}

void RuleGoalState::Clear()
{
    loaded = false;
    goalRow = nullptr;
    // Resets the held object in place, so a pointer taken earlier from get_GoalProgress sees it
    // emptied. SetFromRow and Restore put a new object in its place instead.
    goalProgress->Reset(GoalProgress::kNone);
}

bool RuleGoalState::IsValid() const
{
    return loaded && goalRow != nullptr && goalProgress != nullptr && goalProgress->IsValid();
}

int32_t RuleGoalState::KindOfText(cv::Str text) { return RuleStopDraws::GoalKindOf(text); }

int32_t RuleGoalState::KindOfRow(StageGoalRecord* row)
{
    if (row == nullptr)
        cv::ThrowNullReference();
    return KindOfText(row->kindKey);
}

bool RuleGoalState::SetFromRow(StageGoalRecord* row)
{
    if (row == nullptr || row->id == 0)
        return false;
    // Built aside and handed over only after IsValid, so a refused row cannot leave a half-made
    // progress in the state.
    auto* progress = cv::New<GoalProgress>(KindOfRow(row));
    switch (progress->goalKind)
    {
    case GoalProgress::kCounterB: progress->counterB->goalRowId = row->id; break;
    case GoalProgress::kCounterA: progress->counterA->goalRowId = row->id; break;
    // An offer without a known reward kind adds nothing. If only offer B names one, the list holds
    // a single target and the row is accepted; if neither does, the list stays empty and IsValid
    // refuses the row.
    case GoalProgress::kTargets:
        AddTarget(progress, row, row->offerAKindKey, row->offerAItemKey, row->offerAAmount);
        AddTarget(progress, row, row->offerBKindKey, row->offerBItemKey, row->offerBAmount);
        break;
    default: break;
    }
    if (!progress->IsValid())
        return false;
    goalRow = row;
    goalProgress = progress;
    return true;
}

RuleGoalState* RuleGoalState::Roll(cv::Str poolKey)
{
    auto* state = cv::New<RuleGoalState>();
    StageGoalRecord* row = RuleStopDraws::DrawGoal(poolKey);
    if (row == nullptr)
        return state;
    // Set here because SetFromRow stores the row only on success, and the drawn row is to be kept
    // either way.
    state->goalRow = row;
    if (state->SetFromRow(row))
        state->loaded = true;
    return state;
}

cv::Str RuleGoalState::ToText()
{
    switch (goalProgress->goalKind)
    {
    case GoalProgress::kTargets: return JsonUtil::Serialize(goalProgress->targets);
    case GoalProgress::kCounterA: return JsonUtil::Serialize(goalProgress->counterA);
    case GoalProgress::kCounterB: return JsonUtil::Serialize(goalProgress->counterB);
    default: return cv::EmptyString();
    }
}

bool RuleGoalState::Restore(StageRuleProgress* progress)
{
    if (progress == nullptr)
        cv::ThrowNullReference();
    Clear();
    if (progress->ruleId == 0)
        return false;
    StageGoalRecord* row = RuleEventTables()->get_StageGoalTable()->Get(progress->goalId);
    if (row == nullptr)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The saved rule goal {0} is not in the goal table; no goal was restored"),
                                  cv::DecimalText(progress->goalId)));
        return false;
    }
    // The saved text does not carry its own kind, so the row's present kindKey decides how it is
    // read.
    const int32_t kind = KindOfRow(row);
    const cv::Str text = progress->goalText;
    // With no text the progress stays at kind 0 from Clear, so the state ends up loaded while
    // IsValid gives false.
    if (!cv::Str::IsNullOrEmpty(text))
    {
        GoalProgress* restored = nullptr;
        switch (kind)
        {
        case GoalProgress::kTargets:
            if (auto* targets = RuleSavedText::ReadList<GoalTargetData>(text, CV_LIT(u"rule goal"), GoalProgress::kMaxTargets))
                restored = cv::New<GoalProgress>(targets);
            break;
        case GoalProgress::kCounterA:
            if (auto* counter = RuleSavedText::ReadRecord<GoalCounterData>(text, CV_LIT(u"rule goal")))
                restored = cv::New<GoalProgress>(counter);
            break;
        case GoalProgress::kCounterB:
            if (auto* counter = RuleSavedText::ReadRecord<GoalCounterDataB>(text, CV_LIT(u"rule goal")))
                restored = cv::New<GoalProgress>(counter);
            break;
        default: break;
        }
        // A text saved for a row of kind 0 is ignored and the restore goes on. For the other kinds
        // a refused text stops here, before the row is set, so the state stays cleared.
        if (kind != GoalProgress::kNone && restored == nullptr)
            return false;
        if (restored != nullptr)
            goalProgress = restored;
    }
    goalRow = row;
    loaded = true;
    return true;
}

void RuleGoalState::SaveGoalText() { StageRuleState::SaveText(StageRuleState::SavedText::Goal); }
}  // namespace Game
