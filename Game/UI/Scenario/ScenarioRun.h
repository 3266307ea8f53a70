#pragma once
// A scene behaviour for the scripted run of a chapter's scenario on the game's "Field" scene
// (Tools/LoopbackServer/scenario-run-test.sh). Once the stage stands the party on its map it sets
// the chapter progress to `progress` and, when `startStep` is not 0, the stored step, then starts
// the scenario the field builder would start (SceneObjectController::FindStageStep and RunStageStep)
// on the field's play controller. Its lines: "ScenarioRun: start at step S of K; <state>", one
// "ScenarioRun: step S <command>" as the stored step moves, "ScenarioRun: the item I is taken" when
// the scenario has waited `itemFrames` frames for an item (the run gives it, standing for the pick),
// "ScenarioRun: the party changes; <state>" when a unit joins or leaves it (the scenario's joins)
// "ScenarioRun: the guide points at <button>" and "... the guided tap is taken" around a tap guide's
// wait, and "ScenarioRun: finished at step S, progress P; <state>". The state: "the lead on X,Y, the
// camera over X,Y, party A@X,Y B@X,Y ..." (cells; a hidden unit's id in parentheses). Main thread
// only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class PlayController;

class ScenarioRun final : public VexraEngine::MonoBehaviour
{
public:
    // The step to start at (0: the stored one), the chapter progress, the frames an item is waited
    // for before the run hands it over.
    int32_t startStep = 0, progress = 0, itemFrames = 30;
    // On the title: the saved profile is read at Awake (the session's grant does so in the game)
    // and nothing else is done.
    bool readProfile = false;
    // The device's stores damaged before the start: the stored step and the battle talks' one-time
    // list hold texts that do not parse.
    bool damage = false;
    // Once the party stands: the scenario started, the step and finish count last logged, the
    // frames the current step has waited, the party's size last logged.
    bool started = false, guideShown = false;
    int32_t lastStep = 0, finishes = 0, waitedFrames = 0, partySize = 0;

    void Awake();
    void Update();
    CV_CLASS(ScenarioRun, VexraEngine::MonoBehaviour, CV_SERIALIZED(startStep, progress, itemFrames, readProfile, damage),
             CV_NONSERIALIZED(started, guideShown, lastStep, finishes, waitedFrames, partySize), CV_METHODS(Awake, Update));

private:
    void Start(PlayController* play);
    void GiveAwaitedItem();
    // "ScenarioRun: the guide points at <button> (frame F)" while a tap guide waits, "... the guided
    // tap is taken (frame F)" when it stops waiting.
    void LogGuide();
    static cv::Str State(PlayController* play);
};
}  // namespace Game
