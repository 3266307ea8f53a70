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
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Delegate.h"
#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class PlayController final : public VexraEngine::MonoBehaviour
{
public:
    using Callback = cv::Delegate<void()>;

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

    CV_CLASS(PlayController, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(character, walkLayerMask),
             CV_NONSERIALIZED(destination, arrivalCallback, talkEndCallback, arrivalFacing, stopFlag, routeSteps,
                              routeEnd, walkInterfaceHides),
             CV_METHODS(EndTalk));
};
}  // namespace Game
