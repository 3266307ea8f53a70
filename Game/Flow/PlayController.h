#pragma once
// The play controller, a component of the field scene's player object, as the field characters
// reach it: the walk of the player's character to a scene object with a callback on arrival and a
// direction to face there, and the callback that runs when a talk the character started is over
// (the walk members are defined in PlayControllerWalk.cpp). Route finding and the animated move
// come with the flow's field scene; until then the route to a live target is one step to its
// position and the move places the character there at once and then calls the arrival callback
// (so a tap on a character still walks the player's character to it and talks). Main thread only.
//
//     controller->WalkTo(spot, cv::Bind<&NpcTalkPoint::ArriveAndTalk>(talkPoint), facing);
//
// Its skill uses: a unit's use of a skill, started at once, queued behind the
// running one or ignored as a repeat, and the flash of a unit's body when a triggered use ends.
//
//     controller->UseSkill(unit, skillId, unit->actionArg, onDone);
//
// UseSkill (unit, skillId, actionArg, onDone), inside one guard: any failure in it (a skill id the
// skill table lacks, a null collaborator) ends in onDone instead, and with no onDone the
// NullReferenceException reaches the caller. The completion runs once, after the guard.
//  1. No unit: the material-effect manager's busy flag is refreshed; nothing else.
//  2. The skill record is searched by id; special = its kindKey is "special".
//  3. The current use of the same unit with the same argument: a repeat, ignored (a special skill
//     refreshes the busy flag).
//  4. A skill whose logicKey is "no_action" makes no use: the busy flag is refreshed when the
//     skill (or its record found again by id) is special, then onDone runs.
//  5. Otherwise a use is made (SkillLogic05 for special skills, SkillLogic06 for others); the
//     camera turns to a unit that is not the focused one while the follow switch is on (factor 1);
//     while an unfinished use runs, a use of mode 1 or 2 starts at once and one of mode 0 waits in
//     the queue; with none running, a mode-0 use becomes the current one and joins the started
//     list, and the use starts.
//
// FlashUnit starts material effect 3 on the unit's body renderer. StartAction and FocusCamera are
// the scene's side of a use (the battle view and the camera rig); here they keep what they were
// given, in order, for the battle flow and the tests to read.
//
// The party's exit from the stage (StartPartyExit, asked by a leaving item's accepted use) is in
// its least form until the stage play is built: the call is counted in partyExits and logged.
// FindTagged finds the controller of the scene by its tag. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Battle/SkillStage.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"
#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class BattleUnit;
class SkillAction;

class PlayController final : public VexraEngine::MonoBehaviour, public ISkillStage
{
public:
    using Callback = cv::Delegate<void()>;

    // The tag of the play controller's object.
    static constexpr const char kTag[] = "PlayController";

    // The player's character (the object the walk moves).
    cv::Ref<VexraEngine::Transform> character;
    // The layers the walk grid's ground is on.
    int32_t walkLayerMask = 1;
    cv::Ref<VexraEngine::GameObject> destination;
    Callback* arrivalCallback = nullptr;
    Callback* talkEndCallback = nullptr;
    Vector3f arrivalFacing = Vector3f::zero;
    bool stopFlag = false;
    int32_t routeSteps = 0;
    Vector3f routeEnd = Vector3f::zero;
    // Times the walk hid the interface objects it hides.
    int32_t walkInterfaceHides = 0;

    // Stops the current walk, then walks to the target; onArrive runs on arrival (dropped when the
    // route has no steps); facing is the direction to face there.
    // What a new walk tells the field (its manager forgets the pending talk): the field's class
    // registration (RegisterFieldClasses) sets it; until then a walk tells nothing.
    static void SetWalkStartedHook(void (*hook)());
    void WalkTo(VexraEngine::GameObject* target, Callback* onArrive, Vector3f facing);
    void SetTalkEndCallback(Callback* callback) { talkEndCallback = callback; }
    // The talk the character started is over: runs the talk-end callback once.
    void EndTalk();
    // Forgets the destination and the arrival callback.
    void ClearDestination();

    // The route to the target: one step to a live target, none otherwise.
    void ComputeRoute(VexraEngine::GameObject* target);
    void HideWalkInterface() { ++walkInterfaceHides; }
    // Moves along the route; on reaching its end the arrival callback runs (taken first, so a
    // callback that starts a new walk keeps the new one).
    void StartMove();

    // The skill uses.
    SkillAction* currentAction = nullptr;
    cv::List<SkillAction*>* startedActions = nullptr;
    cv::List<SkillAction*>* waitingActions = nullptr;
    BattleUnit* focusedUnit = nullptr;
    bool cameraFollow = false;
    // What the scene was asked: the started uses in order, the camera's targets and factors.
    cv::List<SkillAction*>* actionStarts = nullptr;
    cv::List<System::Object*>* cameraTargets = nullptr;
    float cameraFactor = 0;

    PlayController();
    void UseSkill(BattleUnit* unit, int32_t skillId, int32_t actionArg, cv::Delegate<void()>* onDone) override;
    static void FlashUnit(BattleUnit* unit);
    void FocusCamera(System::Object* target, float factor);
    void StartAction(SkillAction* action) override;
    System::Object* CvObject() noexcept override { return this; }

    // The party's exits asked for.
    int32_t partyExits = 0;
    void StartPartyExit();
    // The play controller on the object of kTag; null when there is none (or the tag is not
    // defined).
    static PlayController* FindTagged();

    CV_CLASS(PlayController, VexraEngine::MonoBehaviour, CV_INTERFACES(ISkillStage),
             CV_SERIALIZED(character, walkLayerMask),
             CV_NONSERIALIZED(destination, arrivalCallback, talkEndCallback, arrivalFacing, stopFlag, routeSteps,
                              routeEnd, walkInterfaceHides, currentAction, startedActions, waitingActions, focusedUnit,
                              cameraFollow, actionStarts, cameraTargets, cameraFactor, partyExits),
             CV_METHODS(EndTalk));

private:
    // The use's steps; true when the completion is due now (no use made).
    bool UseSkillGuarded(BattleUnit* unit, int32_t skillId, int32_t actionArg, cv::Delegate<void()>* onDone);
};
}  // namespace Game
