/*
 * Places the play character at a target object in one jump rather than over several frames. WalkTo
 * resets the previous walk, stores the callback and computes a route of one step, or of none for a
 * null target; StartMove then sets the position and invokes the callback before WalkTo returns.
 * Without a route the callback is dropped uninvoked.
 */
#include "Game/Flow/Play/PlayControllerTypes.h"

#include "Game/Flow/Field/FieldMoveState.h"

namespace Game
{
namespace
{
// Set once at registration: plain static storage.
void (*walkStartedHook)() = nullptr;
}  // namespace

void PlayWalk::SetWalkStartedHook(void (*hook)()) { walkStartedHook = hook; }

void PlayWalk::WalkTo(VexraEngine::GameObject* target, PlayController::Callback* onArrive, Vector3f facing)
{
    FieldMoveState::get_Instance()->StopWalk();
    // Also clears the arrival callback, so it has to come before the new one is stored.
    ClearDestination();
    play.arrivalCallback = onArrive;
    ComputeRoute(target);
    play.destination = target;
    play.arrivalFacing = facing;
    play.HideWalkInterface();
    if (walkStartedHook != nullptr)
        walkStartedHook();
    play.stopFlag = false;
    if (play.routeSteps == 0)
        play.arrivalCallback = nullptr;
    StartMove();
}

void PlayController::EndTalk()
{
    Callback* callback = talkEndCallback;
    talkEndCallback = nullptr;
    if (callback != nullptr)
        callback->Invoke();
}

void PlayWalk::ClearDestination()
{
    play.destination = nullptr;
    play.arrivalCallback = nullptr;
}

void PlayWalk::ComputeRoute(VexraEngine::GameObject* target)
{
    cv::Ref<VexraEngine::GameObject> alive(target);
    play.routeSteps = alive != nullptr ? 1 : 0;
    play.routeEnd = play.routeSteps != 0 ? alive->get_transform()->get_position() : Vector3f::zero;
}

void PlayWalk::StartMove()
{
    if (play.routeSteps == 0)
        return;
    if (play.character != nullptr)
        play.character->set_position(play.routeEnd);
    play.routeSteps = 0;
    // Taken out and cleared before the call, so a callback that starts another walk keeps the
    // state it sets.
    PlayController::Callback* callback = play.arrivalCallback;
    play.destination = nullptr;
    play.arrivalCallback = nullptr;
    if (callback != nullptr)
        callback->Invoke();
}
}  // namespace Game
