/*
 * Rolls the rule of a run's rule stop, rebuilds it from a saved progress record and answers
 * questions about the result. ApplyRule writes the rolled ids and texts into the progress, and
 * RestoreFromProgress reads the same fields to decide which parts to fill, so the two have to
 * change together. The set, event and goal objects hold the live state, and the text getters
 * serialize those instead of returning the stored texts. ResetAndApply and Restore empty the parts
 * first, because the steps that follow fill in just what the rule gave.
 */
#include "Game/Player/Stages/StageRuleState.h"

#include "Game/Common/RandomUtil.h"
#include "Game/Data/Stages/RuleSavedText.h"
#include "Game/Data/Stages/RuleStopDraws.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"

namespace Game
{
namespace
{
MasterDataRegistry* RuleStateTables() { return MasterDataRegistry::get_Instance(); }

// One saver for the whole process, not one per state; while it is null, SaveText does nothing.
StageRuleState::TextSaver g_TextSaver = nullptr;
}  // namespace

// The parts exist from construction on, and ClearParts and RestoreFromProgress dereference them
// unchecked, so a setter must not be given null before either runs.
StageRuleState::StageRuleState()
    : progress(cv::New<StageRuleProgress>()), bonusSet(cv::New<RuleBonusSet>()), levelSet(cv::New<RuleLevelSet>()),
      eventState(cv::New<RuleEventState>()), goalState(cv::New<RuleGoalState>())
{
}

void StageRuleState::Clear()
{
    progress->Reset();
    ClearParts();
}

// Empties the part objects in place, whereas ApplyRule swaps in new ones. A set fetched through
// get_BonusSet is therefore emptied by this call but left behind, unchanged, by a later roll.
void StageRuleState::ClearParts()
{
    ruleKind = kNoKind;
    rule = nullptr;
    bonusSet->Clear();
    levelSet->Clear();
    eventState->Clear();
    goalState->Clear();
}

StageRuleRecord* StageRuleState::PickRule(AreaRecord* area) { return RuleStopDraws::DrawRule(area); }

bool StageRuleState::ResetAndApply(int32_t ruleId)
{
    progress->Reset();
    Clear();
    if (ruleId == 0)
        return true;
    if (StageRuleRecord* found = RuleStateTables()->get_StageRuleTable()->Get(ruleId))
        ApplyRule(found);
    // An id without a rule also ends here with true, so the caller tells the cases apart by
    // progress->ruleId, which is set when a rule was applied.
    return true;
}

// Expects a cleared state, which ResetAndApply provides: when the event or goal chance fails, that
// part and its progress fields stay as they were.
bool StageRuleState::ApplyRule(StageRuleRecord* applied)
{
    if (applied == nullptr)
        cv::ThrowNullReference();
    if (applied->id == 0)
        return false;
    progress->ruleId = applied->id;
    rule = applied;
    const int32_t group = applied->offerGroup;
    switch (RuleStopDraws::RuleKindOf(applied->kindKey))
    {
    case kBonusKind:
        ruleKind = kBonusKind;
        bonusSet = RuleBonusSet::Roll(group);
        // A set that is not loaded writes no text, and a later restore that finds ruleText empty
        // rolls the set again.
        if (bonusSet->IsLoaded())
            progress->ruleText = bonusSet->ToText();
        break;
    case kLevelKind:
        ruleKind = kLevelKind;
        levelSet = RuleLevelSet::Roll(group);
        if (levelSet->IsLoaded())
            progress->ruleText = levelSet->ToText();
        break;
    case kPlainKind: ruleKind = kPlainKind; break;
    // An unknown kind still gets its event and goal rolls and a true result, while
    // RestoreFromProgress stops with false for the same rule.
    default: break;
    }
    // Drawn after the set's rolls and before the goal's; moving it would change the outcome of the
    // same random sequence.
    if (RandomUtil::ChancePercent(applied->eventChance))
    {
        eventState = RuleEventState::Roll(applied->eventKey);
        if (eventState->IsValid())
        {
            // The id doubles as the flag that an event exists: RestoreFromProgress reads eventText
            // just when eventId is not 0. The goal's id works the same way.
            progress->eventId = eventState->get_EventRow()->id;
            progress->eventText = eventState->ToText();
        }
    }
    if (RandomUtil::ChancePercent(applied->goalChance))
    {
        goalState = RuleGoalState::Roll(applied->goalKey);
        if (goalState->IsValid())
        {
            progress->goalId = goalState->get_GoalRow()->id;
            progress->goalText = goalState->ToText();
        }
    }
    UnitRosterManager::get_Instance()->RefreshAll();
    return true;
}

// The index counts within the filtered candidates, not the table's rows: if a stage's candidates
// are rules 4 and 9, index 1 applies rule 9. The run progress argument is not used.
bool StageRuleState::ApplyRuleAt(AreaRunProgress*, StageRecord* stage, int32_t index)
{
    if (stage == nullptr)
        cv::ThrowNullReference();
    cv::List<StageRuleRecord*>* candidates = RuleStopDraws::Candidates(stage->ruleKey);
    if (candidates->get_Count() == 0)
        return false;
    return ApplyRule(candidates->get_Item(index));
}

// Adopts the caller's record instead of copying it, so later writes, such as the id set to 0 for a
// lost rule, show up in that object.
bool StageRuleState::Restore(StageRuleProgress* saved)
{
    if (saved == nullptr)
        cv::ThrowNullReference();
    // Nothing of an earlier rule survives into the restored one (the saved record itself is kept
    // as it is, also when it is the state's own).
    progress = saved;
    ClearParts();
    return RestoreFromProgress();
}

bool StageRuleState::RestoreFromProgress()
{
    if (progress->ruleId == 0)
        return true;
    rule = RuleStateTables()->get_StageRuleTable()->Find([&](StageRuleRecord* row) { return IsCurrentRule(row); });
    if (rule == nullptr)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The saved rule {0} is not in the rule table; no rule was restored"),
                                  cv::DecimalText(progress->ruleId)));
        // With the id at 0, a repeated RestoreFromProgress returns true at its first check instead
        // of logging the same miss again.
        progress->ruleId = 0;
        return false;
    }
    switch (RuleStopDraws::RuleKindOf(rule->kindKey))
    {
    case kBonusKind:
        ruleKind = kBonusKind;
        // The result is not passed on: a refused text leaves the set empty, yet the event and goal
        // are still restored and the method returns true.
        bonusSet->Restore(progress, rule->offerGroup);
        break;
    case kLevelKind:
        ruleKind = kLevelKind;
        levelSet->Restore(progress, rule->offerGroup);
        break;
    case kPlainKind: ruleKind = kPlainKind; break;
    default: return false;
    }
    if (progress->eventId != 0)
        eventState->Restore(progress);
    if (progress->goalId != 0)
        goalState->Restore(progress);
    return true;
}

// Sets the rule pointer alone; the kind, the parts and the state's own progress stay untouched.
// For id 0 the earlier rule pointer is kept, while an id that is not found sets it to null.
bool StageRuleState::FindRule(StageRuleProgress* p)
{
    if (p == nullptr)
        cv::ThrowNullReference();
    if (p->ruleId == 0)
        return true;
    rule = RuleStateTables()->get_StageRuleTable()->Find([&](StageRuleRecord* row) { return MatchesProgress(row, p); });
    return rule != nullptr;
}

cv::Str StageRuleState::RuleDataText()
{
    switch (ruleKind)
    {
    case kLevelKind: return levelSet->ToText();
    case kBonusKind: return bonusSet->ToText();
    default: return cv::EmptyString();
    }
}

RuleEventState* StageRuleState::ValidEventState()
{
    // The null test covers a state installed through set_EventState; EventId then relies on
    // validity to dereference the event row.
    return eventState != nullptr && eventState->IsValid() ? eventState : nullptr;
}

int32_t StageRuleState::EventId()
{
    RuleEventState* valid = ValidEventState();
    return valid != nullptr ? valid->get_EventRow()->id : 0;
}

cv::Str StageRuleState::EventDataText()
{
    RuleEventState* valid = ValidEventState();
    return valid != nullptr ? valid->ToText() : cv::Str(cv::EmptyString());
}

RuleGoalState* StageRuleState::ValidGoalState()
{
    return goalState != nullptr && goalState->IsValid() ? goalState : nullptr;
}

int32_t StageRuleState::GoalId()
{
    RuleGoalState* valid = ValidGoalState();
    return valid != nullptr ? valid->get_GoalRow()->id : 0;
}

cv::Str StageRuleState::GoalDataText()
{
    RuleGoalState* valid = ValidGoalState();
    return valid != nullptr ? valid->ToText() : cv::Str(cv::EmptyString());
}

// The price comes from the master row, not from the saved record. With loaded entries for rows 5
// and 7, asking for 7 gives that row's price and asking for 9 gives -1; a row priced 0 gives the
// same answer as a set that is not loaded.
int32_t StageRuleState::BonusValueOf(int32_t bonusRowId)
{
    if (!bonusSet->IsLoaded())
        return 0;
    for (RuleBonusEntry* entry : *bonusSet->get_Entries())
        if (entry->row != nullptr && entry->row->id == bonusRowId)
            return entry->row->price;
    return -1;
}

bool StageRuleState::IsCurrentRule(StageRuleRecord* row) const { return row != nullptr && row->id == progress->ruleId; }

bool StageRuleState::MatchesArea(StageRuleRecord* row, AreaRecord* area)
{
    // A weight of 0 or less takes a rule out of the draw without removing its row. Unlike
    // IsCurrentRule, this expects a row that is not null.
    return row->ruleKey == area->ruleKey && row->weight > 0;
}

bool StageRuleState::MatchesStage(StageRuleRecord* row, StageRecord* stage)
{
    return row->ruleKey == stage->ruleKey && row->weight > 0;
}

bool StageRuleState::MatchesProgress(StageRuleRecord* row, StageRuleProgress* p) { return row->id == p->ruleId; }

// The result is not null whatever the text holds, so it can go straight into Restore, which raises
// on null.
StageRuleProgress* StageRuleState::ReadProgress(cv::Str text)
{
    StageRuleProgress* read = nullptr;
    if (!cv::Str::IsNullOrEmpty(text))
        read = RuleSavedText::ReadRecord<StageRuleProgress>(text, CV_LIT(u"rule progress"));
    if (read == nullptr)
        return cv::New<StageRuleProgress>();
    // A JSON null in a text member reads as no text: kept as the empty text.
    if (read->ruleText.IsNull())
        read->ruleText = cv::EmptyString();
    if (read->eventText.IsNull())
        read->eventText = cv::EmptyString();
    if (read->goalText.IsNull())
        read->goalText = cv::EmptyString();
    return read;
}

// Replaces the earlier saver; passing null turns saving off again.
void StageRuleState::SetTextSaver(TextSaver saver) { g_TextSaver = saver; }

void StageRuleState::SaveText(SavedText which)
{
    if (g_TextSaver != nullptr)
        g_TextSaver(which);
}

void RegisterStageRuleClasses(cv::Image* image)
{
    cv::RegisterClass<StageRuleProgress>(image);
    cv::RegisterClass<RuleLevelData>(image);
    cv::RegisterClass<RuleBonusData>(image);
    cv::RegisterClass<RuleEventData>(image);
    cv::RegisterClass<GoalTargetData>(image);
    cv::RegisterClass<GoalCounterData>(image);
    cv::RegisterClass<GoalCounterDataB>(image);
    cv::RegisterClass<IntPair>(image);
    cv::RegisterClass<EntryTarget>(image);
    cv::RegisterClass<RuleLevelEntry>(image);
    cv::RegisterClass<RuleBonusEntry>(image);
    cv::RegisterClass<BattleEntrySelection>(image);
    cv::RegisterClass<RuleBonusSet>(image);
    cv::RegisterClass<RuleLevelSet>(image);
    cv::RegisterClass<RuleEventEntry>(image);
    cv::RegisterClass<RuleEventState>(image);
    cv::RegisterClass<GoalProgress>(image);
    cv::RegisterClass<RuleGoalState>(image);
    cv::RegisterClass<StageRuleState>(image);
}
}  // namespace Game
