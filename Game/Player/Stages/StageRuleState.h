#pragma once
// The rule of an area run's rule stop: one StageRuleRecord rolled for the run, with what it gave.
// The rule's kind comes from its kind text (MasterTexts::kRuleKinds): kind 1 rolls a bonus set,
// kind 2 a level set (RuleBonusSet, RuleLevelSet, from the rule's offerGroup), kind 3 neither;
// independently of the kind the rule may roll an event (eventChance percent, from eventKey) and a
// goal (goalChance percent, from goalKey). The progress record keeps the ids and the JSON texts of
// what was rolled, so that the area-run manager can save it and restore the same state later
// without rolling again.
//
//     auto* state = cv::New<StageRuleState>();
//     state->ResetAndApply(rule->id);                          // rolls the rule's parts
//     cv::Str saved = JsonUtil::Serialize(state->get_Progress());
//     ...
//     auto* again = cv::New<StageRuleState>();
//     again->Restore(StageRuleState::ReadProgress(saved));     // the same state, nothing rolled
//
// Randomness comes from RandomUtil in this order: the set's rolls, the event chance and event,
// the goal chance and goal. The saved progress is outside input (ReadProgress). The parts ask the
// area-run manager to save rewritten texts through the installed text saver. Main thread only.
#include "Game/Player/Stages/StageRuleEvent.h"
#include "Game/Player/Stages/StageRuleSets.h"

namespace Game
{
class AreaRunProgress;

class StageRuleState final : public System::Object
{
public:
    static constexpr int32_t kNoKind = 0, kBonusKind = 1, kLevelKind = 2, kPlainKind = 3;

    StageRuleProgress* progress = nullptr;
    int32_t ruleKind = 0;
    StageRuleRecord* rule = nullptr;
    RuleBonusSet* bonusSet = nullptr;
    RuleLevelSet* levelSet = nullptr;
    RuleEventState* eventState = nullptr;
    RuleGoalState* goalState = nullptr;

    StageRuleState();
    // The progress reset, kind 0, no rule, and every part cleared.
    void Clear();

    // A rule for the area: with the area's ruleChance percent, one of the rules of its ruleKey of
    // weight above 0, drawn by weight; none otherwise (and for areas of two stages or fewer, which
    // have no rule stop).
    static StageRuleRecord* PickRule(AreaRecord* area);
    // The progress emptied and the state cleared, then the rule of the id rolled (nothing for id
    // 0 or an id no rule has); true.
    bool ResetAndApply(int32_t ruleId);
    // Rolls everything of the rule and writes what it rolled into the progress; false for rule id
    // 0. A null rule raises NullReferenceException.
    bool ApplyRule(StageRuleRecord* rule);
    // ApplyRule on the candidate at index among the stage's rules (ruleKey of the stage, weight
    // above 0); false when there is none. An index outside the candidates raises
    // ArgumentOutOfRangeException.
    bool ApplyRuleAt(AreaRunProgress* ignored, StageRecord* stage, int32_t index);
    // progress := saved, then RestoreFromProgress. A null record raises NullReferenceException.
    bool Restore(StageRuleProgress* saved);
    // Rebuilds the state from the progress without rolling: true for rule id 0 (nothing); false
    // when the rule row is gone (ruleId set to 0) or its kind text is none of the three.
    bool RestoreFromProgress();
    // True for p->ruleId 0; else rule := the rule of p->ruleId, true when found.
    bool FindRule(StageRuleProgress* p);

    // The level set's text for kind 2, the bonus set's for kind 1, else the empty text.
    cv::Str RuleDataText();
    // The event state when it is loaded with an event row (else null), its row's id (else 0), its
    // text (else the empty text).
    RuleEventState* ValidEventState();
    int32_t EventId();
    cv::Str EventDataText();
    // The goal state when it is valid (else null), its row's id, its text.
    RuleGoalState* ValidGoalState();
    int32_t GoalId();
    cv::Str GoalDataText();
    // 0 when the bonus set is not loaded; else the price (value4) of the row of the first bonus
    // entry of that row; -1 when there is none.
    int32_t BonusValueOf(int32_t bonusRowId);

    // Predicates of the table searches.
    bool IsCurrentRule(StageRuleRecord* row) const;
    static bool MatchesArea(StageRuleRecord* row, AreaRecord* area);
    static bool MatchesStage(StageRuleRecord* row, StageRecord* stage);
    static bool MatchesProgress(StageRuleRecord* row, StageRuleProgress* p);

    // A saved progress read back: a new empty progress (with one line to the log) for a text that
    // does not parse or holds no record; an empty text gives a new empty progress silently.
    static StageRuleProgress* ReadProgress(cv::Str text);

    // The texts the parts ask to be saved: the area-run manager installs the saver that rewrites
    // the part's text in its rule progress and saves the run (nothing happens until one is set).
    enum class SavedText : int32_t { Rule = 1, Event = 2, Goal = 3 };
    using TextSaver = void (*)(SavedText which);
    static void SetTextSaver(TextSaver saver);
    static void SaveText(SavedText which);

    StageRuleProgress* get_Progress() const { return progress; }
    void set_Progress(StageRuleProgress* value) { progress = value; }
    int32_t get_RuleKind() const { return ruleKind; }
    int32_t GetRuleKind() const { return ruleKind; }
    void set_RuleKind(int32_t value) { ruleKind = value; }
    StageRuleRecord* get_Rule() const { return rule; }
    void set_Rule(StageRuleRecord* value) { rule = value; }
    RuleBonusSet* get_BonusSet() const { return bonusSet; }
    void set_BonusSet(RuleBonusSet* value) { bonusSet = value; }
    RuleLevelSet* get_LevelSet() const { return levelSet; }
    void set_LevelSet(RuleLevelSet* value) { levelSet = value; }
    RuleEventState* get_EventState() const { return eventState; }
    void set_EventState(RuleEventState* value) { eventState = value; }
    RuleGoalState* get_GoalState() const { return goalState; }
    void set_GoalState(RuleGoalState* value) { goalState = value; }

private:
    // Kind 0, no rule, and every part cleared; the progress left as it is.
    void ClearParts();

public:
    CV_CLASS(StageRuleState, System::Object,
             CV_NONSERIALIZED(progress, ruleKind, rule, bonusSet, levelSet, eventState, goalState));
};

// Registers the rule stop's classes (records, entries, sets, states) into the game's image.
void RegisterStageRuleClasses(cv::Image* image);
}  // namespace Game
