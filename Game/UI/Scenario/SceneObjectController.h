#pragma once
// The scenario player: the guided first play of each chapter. LoadScenario turns the rows of
// ScenarioStepTable that belong to one scenario (from a start row on: its scene key, its episode)
// into commands (ScenarioCommands.h: a row a command of its keyword's class, consecutive lines of
// dialogue one talk), Run starts them in batches: every command up to and including the next one
// whose delay is not negative starts at once as a coroutine of this behaviour, and the next batch
// starts when that one reports back (OnCommandFinished). The player keeps the stored step id (the
// device's, UserProfile) in step with the chapter progress of the profile, answers the screens'
// questions (a scenario running, the chapter, guided play) and forwards the commands' scene
// requests to the scene's host (IScenarioHost: the play controller on the field, the hub scene's
// component in the hub).
//
// Content faults that would stop the story for good are ended with one error line naming the
// scenario and the row: a batch with no waited-for command after the current one starts the rest
// and finishes; a stored step id no row has starts at the first row.
//
// Chapters: progress 0..5 give chapters 1, 1, 2, 2, 3, 3 (any other value 0); an odd value means the
// chapter's scenario is done. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/String.h"
#include "Game/UI/Scenario/ScenarioCommands.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class IScenarioHost;

class SceneObjectController final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr const char kObjectName[] = "ScenarioPlayer";

    cv::List<ScenarioCommand*>* commands = nullptr;
    int32_t nextIndex = 0;
    // The field's play controller and the hub scene's component, found when first needed.
    cv::Ref<VexraEngine::MonoBehaviour> playController;
    cv::Ref<VexraEngine::MonoBehaviour> hubHost;
    IScenarioHost* host = nullptr;
    // The host's object (keeps it reachable for the collector).
    System::Object* hostObject = nullptr;
    int32_t lastStepId = 0;
    int32_t scannedCount = 0;
    // A batch waits for its command (set from the batch's start until that command reports back).
    bool running = false;
    // Run once when the next waited-for command finishes (the destination marker's hide).
    cv::Delegate<void()>* pendingAction = nullptr;
    // The scene key of the scenario the list was built from (the error lines name it).
    cv::Str scenario = cv::EmptyString();

    // The asset key of the character a guided entry needs in the party (empty: none); the area
    // select puts the roster's unit of it into the party on entering.
    cv::Str storyCharacterKey = cv::EmptyString();
    int32_t appliedStep = -1;
    int32_t stepRoutines = 0;
    int32_t stepObjectShows = 0;
    cv::Str loadedStep = cv::EmptyString();
    int32_t progressIndex = 0;
    // The chapter progress requests sent (ScenarioTalkCommand::CompleteChapter).
    int32_t progressRequests = 0;

    SceneObjectController();
    // The live instance, made on an object of its own when there is none (or it was destroyed).
    static SceneObjectController* get_Instance();
    void OnDestroy();

    // --- Chapters and progress ----------------------------------------------------------------------
    static int32_t ChapterOfProgress(int32_t progress);
    static int32_t FinishedProgressOf(int32_t chapter);
    static int32_t NextStartProgressOf(int32_t chapter);
    static int32_t GetProgress();
    static void SetProgress(int32_t progress);
    static int32_t GetCurrentChapter() { return ChapterOfProgress(GetProgress()); }
    static bool IsCurrentChapter(int32_t chapter) { return chapter == GetCurrentChapter(); }
    static int32_t GetChapterFinishedProgress() { return FinishedProgressOf(GetCurrentChapter()); }
    static int32_t GetNextChapterStartProgress() { return NextStartProgressOf(GetCurrentChapter()); }
    static int32_t GetLastFinishedChapter();
    static void AdvanceProgressIfChapterFinished();
    static int32_t GetStoredStepId();
    static void SetStoredStepId(int32_t id);
    int32_t GetCurrentStepChapter();
    int32_t GetFirstStepIdOfChapter(int32_t chapter);
    bool HasNextChapter();
    bool IsScenarioPending(cv::Str scenarioKey);
    // The story placements' tests (the field builder's scenarioPassed and scenarioMaterialHeld,
    // FieldStageLinks::SetScenarioTests). Scenario n is the n-th scenario of the step table in row
    // order (1: the prologue); it is passed once it is no longer pending, the stored step past its
    // last row (a number no scenario has is passed: nothing of it is pending). The scenario's
    // material is the one the first scenario's marker (stage object kScenarioMarker) holds, held
    // when either of the material store's lists counts it.
    static bool IsNumberedScenarioPassed(int32_t number);
    static bool IsScenarioMaterialHeld();
    static constexpr int32_t kScenarioMarker = 403286;
    void SyncStoredStepWithProgress();

    // --- Scenario ------------------------------------------------------------------------------------
    void LoadScenario(int32_t stepId);
    void BuildCommands(int32_t startId, cv::Str scenarioKey);
    // Replaces the list with one command (the hub's name entry runs so).
    void LoadCommand(ScenarioCommand* command);
    void Run();
    void Stop();
    void OnCommandFinished();
    bool IsScenarioRunning() const { return running; }
    int32_t GetLastStepId() const { return lastStepId; }
    int32_t CommandCount() const { return commands->get_Count(); }
    ScenarioCommand* CommandAt(int32_t index) { return commands->get_Item(index); }
    // An error line naming the scenario and the row: "scenario <key> row <id>: <what>".
    void LogContentFault(int32_t rowId, const char* what);

    // The field builder's entries (FieldStageLinks::SetScenarioEntries): the step a stage's
    // scenario starts at (the stored step when it is of the current chapter, else the chapter's
    // first row; 0 when the chapter's story is done or there is no chapter; a stored id no row has
    // is logged and replaced by the chapter's first row), and its run.
    static int32_t FindStageStep();
    static void RunStageStep(int32_t step);
    // The field builder's find entry: the first row of the scenario named as the stage's map (its
    // scene key the map's name) and of the current chapter, else the first row of that scenario in
    // any chapter; 0 when no row names the map (the stage has no scenario).
    static int32_t FindMapStep(cv::Str mapName);

    // --- Host forwarding ----------------------------------------------------------------------------
    void ResolveHost();
    // Sets the host the commands use (tests; a scene that serves commands itself).
    void SetHost(IScenarioHost* scenarioHost);
    bool HasHost();
    void SetInputLock(bool locked);
    SceneObjectHandle* FindCharacterHandle(int32_t id);
    SceneObjectHandle* FindHandle(cv::Str key);
    SceneObjectHandle* FindHandleByNumber(int32_t number);
    SceneObjectHandle* FindHandleAlt(cv::Str key);
    void ReleaseCharacter(cv::Str objectName);
    VexraEngine::Transform* GetFocusTransform();
    void NotifyArrival();

    // --- The hub's guided play ------------------------------------------------------------------------
    // The scenario whose last row ends the guided play in the home scene.
    static constexpr const char kOpeningScenario[] = "scene_prologue";
    // Guided play (the story's first play, which the hub and the area select guide), decided in
    // this order: not while the session holds the player's own progress (SessionHoldsProgress);
    // not while the linked party value shifted right by one is 1 (a value of 2 or 3); then by the
    // scene: in the home scene while the stored step is before the last row of kOpeningScenario,
    // on the field while the play is the guided one (the state code 4 the area select's guided
    // start sets), in any other scene always.
    static bool IsGuidedPlay();
    // The session is signed in (a player id), the profile is loaded and its progress is above 0: the
    // player's first chapter is done and the server holds the story's progress.
    static bool SessionHoldsProgress();
    // The id of the last row of kOpeningScenario (0 when the table has none).
    static int32_t LastOpeningStepId();
    void ApplyStep(int32_t step) { appliedStep = step; }
    // The hub's step routine: for a player this device has no profile of, the scenario's name
    // entry (NameEntryCommand) as a scenario of its own, which registers the player.
    void StartStepRoutine();
    void ShowStepObjects() { ++stepObjectShows; }
    void LoadStep(cv::Str sceneName) { loadedStep = sceneName; }
    int32_t GetProgressIndex() const { return progressIndex; }

    CV_CLASS(SceneObjectController, VexraEngine::MonoBehaviour,
             CV_NONSERIALIZED(commands, nextIndex, playController, hubHost, hostObject, lastStepId, scannedCount, running,
                              pendingAction, scenario, storyCharacterKey, appliedStep, stepRoutines, stepObjectShows, loadedStep,
                              progressIndex, progressRequests),
             CV_NATIVE(host), CV_METHODS(OnDestroy, Run, Stop, OnCommandFinished));

private:
    void RunBatch();
    void Finish();
    static ScenarioStepRecord* FindRow(int32_t id);
};

void RegisterScenarioClasses(cv::Image* image);
}  // namespace Game
