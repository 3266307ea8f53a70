#pragma once
// The event and the goal a rule may roll, each from its own group of master rows. An event picks
// one StageEventRecord by weight and brings guest units into roster group 11 (its value4 attempts,
// each a character drawn from the event's character pool), recording one entry per guest unit. A
// goal picks one StageGoalRecord by weight and sets up its progress in one of three forms chosen by
// its kind text (MasterTexts::kGoalKinds): a list of reward targets, or one of two counters. Both
// states save their data as JSON text in the rule progress and are rebuilt from it, the event state
// also re-creating its guest units.
//
//     RuleEventState* event = RuleEventState::Roll(rule->eventKey);
//     if (event->IsValid())
//         progress->eventText = event->ToText();
//
// Randomness comes from RandomUtil in this order: the event pick, then per attempt the guest unit
// (its character, band and level value) and the entry's value1; the goal pick. Saved texts are
// outside input: a text that does not parse, holds more than kMaxEntries records or a null record
// is logged and leaves the state cleared; an event entry whose guest unit cannot be made again (a
// character the table lacks) is logged and skipped. Main thread only.
#include "Game/Data/Stages/RuleEntries.h"

namespace Game
{
class RuleEventEntry final : public System::Object
{
public:
    RuleEventData* data = nullptr;

    RuleEventEntry();
    explicit RuleEventEntry(RuleEventData* record);
    RuleEventData* get_Data() const { return data; }
    void set_Data(RuleEventData* value) { data = value; }
    // eventRowId, unitUid, unitId and levelBandId not 0 and levelValue above 0.
    bool IsValid() const;

    CV_CLASS(RuleEventEntry, System::Object, CV_NONSERIALIZED(data));
};

class RuleEventState final : public System::Object
{
public:
    // The roster group of the event's guest units, and the band input of a new guest unit.
    static constexpr int32_t kGuestGroup = 11;
    static constexpr int32_t kGuestBandInput = 100;
    // At most this many entries are read back, and at most this many guest units are attempted.
    static constexpr int32_t kMaxEntries = 256;

    bool loaded = false;
    StageEventRecord* eventRow = nullptr;
    cv::List<RuleEventEntry*>* entries = nullptr;

    RuleEventState();
    void Clear();
    bool IsLoaded() const { return loaded; }
    // Loaded and an event row set.
    bool IsValid() const { return loaded && eventRow != nullptr; }
    StageEventRecord* get_EventRow() const { return eventRow; }
    void set_EventRow(StageEventRecord* value) { eventRow = value; }
    cv::List<RuleEventEntry*>* get_Entries() const { return entries; }

    // A new state: an event of the pool picked by weight (none: not loaded, the roster untouched),
    // roster group 11 emptied, then value4 guest-unit attempts; loaded also when no unit was made.
    static RuleEventState* Roll(cv::Str poolKey);
    // Records one guest unit: false when levelValue <= 0, levelBandId, unitId or the row's id is 0,
    // the character table lacks unitId, or group 11 holds no unit of the uid; else an entry whose
    // value1 is drawn in the row's value2-value3 (both included).
    bool AddEntry(StageEventRecord* row, int64_t unitUid, int32_t unitId, int32_t levelBandId, int32_t levelValue);
    // The JSON array of the entries' data records.
    cv::Str ToText();
    // Rebuilt from progress->eventText with the event row of progress->eventId, group 11 emptied
    // and every guest unit made again from its entry; false for ruleId 0, an unknown event row or a
    // refused text. A null progress raises NullReferenceException.
    bool Restore(StageRuleProgress* progress);
    // Asks the area-run manager to rewrite the event text from the current state and save it.
    static void SaveEventText();

    CV_CLASS(RuleEventState, System::Object, CV_NONSERIALIZED(loaded, eventRow, entries));
};

// A goal's progress: kind 0 none, 1 reward targets, 2 first counter, 3 second counter; only the
// part of its kind is present.
class GoalProgress final : public System::Object
{
public:
    static constexpr int32_t kNone = 0, kTargets = 1, kCounterA = 2, kCounterB = 3;
    // At most this many targets are read back from a saved text.
    static constexpr int32_t kMaxTargets = 256;

    int32_t goalKind = 0;
    cv::List<GoalTargetData*>* targets = nullptr;
    GoalCounterData* counterA = nullptr;
    GoalCounterDataB* counterB = nullptr;

    GoalProgress() = default;
    explicit GoalProgress(int32_t kind) { Reset(kind); }
    // Reset to the row's kind; a text that is not empty is read as JSON into the part of that kind
    // (raises JsonException when it does not parse).
    GoalProgress(StageGoalRecord* row, cv::Str text);
    explicit GoalProgress(cv::List<GoalTargetData*>* ready);
    explicit GoalProgress(GoalCounterData* ready);
    explicit GoalProgress(GoalCounterDataB* ready);

    // Every part none, then the new part of the kind (kinds other than 1-3: none).
    void Reset(int32_t kind);
    void ResetOwnKind() { Reset(goalKind); }
    // Kind 2 or 3: that counter's goalRowId not 0; kind 1: at least one target; else false.
    bool IsValid() const;
    int32_t get_GoalKind() const { return goalKind; }

    CV_CLASS(GoalProgress, System::Object, CV_NONSERIALIZED(goalKind, targets, counterA, counterB));
};

class RuleGoalState final : public System::Object
{
public:
    bool loaded = false;
    StageGoalRecord* goalRow = nullptr;
    GoalProgress* goalProgress = nullptr;

    RuleGoalState();
    void Clear();
    bool IsLoaded() const { return loaded; }
    // Loaded, a goal row set and a valid progress.
    bool IsValid() const;
    StageGoalRecord* get_GoalRow() const { return goalRow; }
    void set_GoalRow(StageGoalRecord* value) { goalRow = value; }
    GoalProgress* get_GoalProgress() const { return goalProgress; }

    // The goal kind of a kind text (exact text equality with MasterTexts::kGoalKinds); 0 for none.
    static int32_t KindOfText(cv::Str text);
    // KindOfText of the row's kindKey; a null row raises NullReferenceException.
    static int32_t KindOfRow(StageGoalRecord* row);
    // A fresh progress for the row: kind 3 or 2 a counter of the row, kind 1 a target for each of
    // the row's two offers that names a reward. False (state unchanged) for a null row, row id 0 or
    // a progress that is not valid.
    bool SetFromRow(StageGoalRecord* row);
    // A new state: a goal of the pool picked by weight, loaded when its progress is valid (the row
    // is kept also when it is not).
    static RuleGoalState* Roll(cv::Str poolKey);
    // The JSON of the part of the progress's kind; the empty text for kind 0.
    cv::Str ToText();
    // Rebuilt from progress->goalText with the goal row of progress->goalId; an empty text leaves
    // the progress of kind 0 and still succeeds. False for ruleId 0, an unknown goal row or a
    // refused text.
    bool Restore(StageRuleProgress* progress);
    // Asks the area-run manager to rewrite the goal text from the current state and save it.
    static void SaveGoalText();

    CV_CLASS(RuleGoalState, System::Object, CV_NONSERIALIZED(loaded, goalRow, goalProgress));
};
}  // namespace Game
