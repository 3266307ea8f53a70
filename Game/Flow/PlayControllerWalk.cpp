/*
 * Walks the character to a target object in one jump rather than along a path: the route has a
 * single step, or none when there is no target. WalkTo first stops the walk that FieldMoveState
 * holds and clears the old destination, then stores the new one and ends in StartMove, which sets
 * the character's position and runs the arrival callback. An empty route moves nothing and drops
 * its callback unrun.
 */
#include "Game/Flow/PlayControllerTypes.h"

#include "Game/Flow/FieldMoveState.h"

namespace Game
{
namespace
{
// Set once at registration: plain static storage.
void (*walkStartedHook)() = nullptr;
}  // namespace

void PlayController::SetWalkStartedHook(void (*hook)()) { walkStartedHook = hook; }

void PlayController::WalkTo(VexraEngine::GameObject* target, Callback* onArrive, Vector3f facing)
{
    FieldMoveState::get_Instance()->StopWalk();
    ClearDestination();
    arrivalCallback = onArrive;
    ComputeRoute(target);
    destination = target;
    arrivalFacing = facing;
    HideWalkInterface();
    if (walkStartedHook != nullptr)
        walkStartedHook();
    stopFlag = false;
    if (routeSteps == 0)
        arrivalCallback = nullptr;
    StartMove();
}

void PlayController::EndTalk()
{
    Callback* callback = talkEndCallback;
    talkEndCallback = nullptr;
    if (callback != nullptr)
        callback->Invoke();
}

void PlayController::ClearDestination()
{
    destination = nullptr;
    arrivalCallback = nullptr;
}

void PlayController::ComputeRoute(VexraEngine::GameObject* target)
{
    cv::Ref<VexraEngine::GameObject> alive(target);
    routeSteps = alive != nullptr ? 1 : 0;
    routeEnd = routeSteps != 0 ? alive->get_transform()->get_position() : Vector3f::zero;
}

void PlayController::StartMove()
{
    if (routeSteps == 0)
        return;
    if (character != nullptr)
        character->set_position(routeEnd);
    routeSteps = 0;
    // The fields are emptied before the call, so a callback that starts another walk keeps the
    // destination and callback it sets.
    Callback* callback = arrivalCallback;
    destination = nullptr;
    arrivalCallback = nullptr;
    if (callback != nullptr)
        callback->Invoke();
}
}  // namespace Game
