#pragma once
// The lines the units say in battle. The play controller's BattleTalkManager is asked at two kinds
// of moments whether to talk (Select: a run's advance prefers the pending one-time talks and picks
// by weight A, a battle's start picks by weight B), and plays the chosen talk's routine (Play): up to
// four lines, each in a speech window over its speaker (one of the first four battle units), 3 s
// apart, waiting while a popup is open. The talks are StageTextTable's rows; a talk is said only
// while its condition holds (BattleTalkCondition: six kinds over the battle's units and stores).
// The one-time talks not yet said are kept in the encrypted preferences (kPrefsKey) as the JSON list
// of their row ids; a stored text that does not parse, or ids no row has, give an empty list (the
// ids that have rows stay) with one error line. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class BattleUnit;
class PlayController;

// The condition of a talk: at least minUnits battle units, then the kind's test of unit 0 (or the
// stores) against the threshold. Kind 1 is the only one that admits equality.
class BattleTalkCondition : public System::Object
{
public:
    // Kind 3's maximum is the tunable "battle_talk_reserve_max" (default 1000).
    // The count of kinds 0 and 4 (entries of kind 1 with the key); unset: 0.
    using Counter = int32_t (*)(int32_t kind, cv::Str key);
    static void SetCounter(Counter counter);

    StageTextRecord* row = nullptr;
    int32_t kind = 0;
    int32_t minUnits = 0;
    int32_t threshold = 0;

    // The condition of a kind 0..5 (null for any other).
    static BattleTalkCondition* Make(int32_t kind, StageTextRecord* row);
    bool IsSatisfied();
    // trunc(value / maximum x 100) in float.
    static int32_t Ratio(int32_t value, int32_t maximum);
    CV_CLASS(BattleTalkCondition, System::Object, CV_NONSERIALIZED(row, kind, minUnits, threshold));
};

class BattleTalkLine final : public System::Object
{
public:
    cv::Str textKey = cv::EmptyString();
    int32_t speaker = -1;
    float seconds = 3.0f;
    CV_CLASS(BattleTalkLine, System::Object, CV_NONSERIALIZED(textKey, speaker, seconds));
};

class BattleTalkEntry final : public System::Object
{
public:
    // The line keys: the row's id and one suffix per line.
    static constexpr const char* kLineSuffixes[] = {"_line1", "_line2", "_line3", "_line4"};

    int32_t id = 0;
    int32_t weightA = 0;
    int32_t weightB = 0;
    bool once = false;
    BattleTalkCondition* condition = nullptr;
    cv::List<BattleTalkLine*>* lines = nullptr;

    // Fills the entry from the row; its once flag.
    bool Init(StageTextRecord* row);
    bool CanPlay() { return condition != nullptr && condition->IsSatisfied(); }
    // The speaker of a speaker key (MasterTexts::kTipSpeakers: 0..3), -1 for none.
    static int32_t ParseSpeaker(cv::Str key);
    // The condition kind of a condition key (MasterTexts::kTipConditions: the first six give 0..5,
    // the last two and any other text none: -1).
    static int32_t ConditionKind(cv::Str key);
    CV_CLASS(BattleTalkEntry, System::Object, CV_NONSERIALIZED(id, weightA, weightB, once, condition, lines));
};

class BattleTalkManager;

// A talk's routine (BattleTalkManager::Play): its lines in turn, each in the speech window for its
// time. Its end by any path (its last line said, or stopped and disposed mid-line) closes the window
// while it still shows this routine's line and lets the manager pick again.
class BattleTalkRoutine final : public PlayRoutine
{
public:
    BattleTalkManager* manager = nullptr;
    // The window shows this routine's line (set when it shows one, cleared by the window's hiding).
    bool lineShown = false;

    static BattleTalkRoutine* Make(BattleTalkManager* owner, cv::List<BattleTalkLine*>* lines);
    void OnLineClosed() { lineShown = false; }
    void OnEnd() override;
    CV_CLASS(BattleTalkRoutine, PlayRoutine, CV_NONSERIALIZED(manager, lineShown), CV_METHODS(OnLineClosed));
};

class BattleTalkManager final : public System::Object
{
public:
    // The preference key of the pending one-time talks.
    static constexpr const char kPendingKey[] = "battle_talk_pending";
    static constexpr int32_t kChancePercent = 10;

    cv::Str prefsKey = cv::EmptyString();
    cv::List<BattleTalkEntry*>* entries = nullptr;
    BattleTalkEntry* selected = nullptr;
    cv::List<BattleTalkEntry*>* pending = nullptr;
    cv::List<int32_t>* weightsA = nullptr;
    cv::List<int32_t>* weightsB = nullptr;
    int32_t chancePercent = kChancePercent;
    PlayRoutine* routine = nullptr;

    BattleTalkManager();
    // The stored pending list, then the entries.
    void Load();
    void Init(bool fresh);
    void Save();
    bool Select(bool preferOnce);
    // The routine of the selected talk (null without one); the caller starts it. A caller that
    // stops it disposes it too (its window then closes).
    PlayRoutine* Play();
    void OnRoutineFinished() { routine = nullptr; }
    // The play controller's battle talk (PlayStageLink's two entries): a loaded manager, and the
    // ask of a moment that starts the chosen talk's routine on the controller.
    static System::Object* MakeForStage();
    static bool SayOnStage(System::Object* talk, bool advance, PlayController* controller);
    CV_CLASS(BattleTalkManager, System::Object,
             CV_NONSERIALIZED(prefsKey, entries, selected, pending, weightsA, weightsB, chancePercent, routine),
             CV_METHODS(OnRoutineFinished));

private:
    // The pending list of the stored text (null: nothing stored).
    cv::List<BattleTalkEntry*>* ReadPending();
};

void RegisterBattleTalkClasses(cv::Image* image);
}  // namespace Game
