/*
 * Moves an object's local position between home and target, with one set of templates serving both
 * coroutine movers. Set-up caches the transform, home and delay wait, and runs from Awake or, if
 * that has not happened, from the first enable or Move. Move records the direction in `forward`,
 * replaces the running coroutine and keeps its handle in `routine`. LocalMoverC shares only the
 * step function and runs it from Update.
 */
#include "Game/Scene/LocalMover.h"

namespace Game
{
namespace
{
// One step from `at` toward `goal`: by at most `step` units, or by that factor of the way.
Vector3f LocalMoverStep(const Vector3f& at, const Vector3f& goal, float step, bool lerp)
{
    return lerp ? VexraEngine::Vector3::Lerp(at, goal, step) : VexraEngine::Vector3::MoveTowards(at, goal, step);
}

// The movement of either home-and-target mover: toward the target while `forward` holds, home
// while it does not; placed at its goal at the end.
template <class Mover>
cv::Coroutine LocalMoverRoutine(Mover* mover, bool toTarget)
{
    // Both branches yield, so Move has stored the new handle in `routine` before the end of this
    // coroutine clears it.
    if (mover->delayWait != nullptr)
        co_yield mover->delayWait;
    else
        co_yield nullptr;
    VexraEngine::Transform* moved = mover->moverTransform;
    for (;;)
    {
        // Read anew each frame, so a target or home changed during the movement redirects it.
        const Vector3f goal = toTarget ? mover->target : mover->home;
        const Vector3f at = moved->get_localPosition();
        if (mover->forward != toTarget || VexraEngine::Vector3::op_Equality(at, goal))
            break;
        // At speed 8 and a 0.02 s frame the step is 0.16: 0.16 units, or with `useLerp` 16% of the
        // remaining way, which slows toward the goal.
        const float step = VexraEngine::Time::get_deltaTime() * static_cast<float>(mover->speed);
        moved->set_localPosition(LocalMoverStep(at, goal, step, mover->useLerp));
        co_yield nullptr;
    }
    mover->routine = nullptr;
    // The loop may stop on approximate equality or a changed direction, so the exact goal is set
    // here.
    moved->set_localPosition(toTarget ? mover->target : mover->home);
    if (!toTarget && mover->deactivateAtHome)
        mover->get_gameObject()->SetActive(false);
}

// Overwrites a home given earlier through SetHome; a `delay` changed afterwards does not alter the
// wait built here.
template <class Mover>
void LocalMoverSetUp(Mover* mover)
{
    mover->moverTransform = mover->get_transform();
    mover->home = mover->moverTransform->get_localPosition();
    if (mover->delay > 0.0f)
        mover->delayWait = cv::New<VexraEngine::WaitForSeconds>(mover->delay);
}

template <class Mover>
void LocalMoverEnable(Mover* mover)
{
    if (mover->moverTransform == nullptr)
        LocalMoverSetUp(mover);
    mover->forward = false;
    mover->moverTransform->set_localPosition(mover->home);
    if (mover->autoStart)
        mover->Move(true);
}

template <class Mover>
void LocalMoverMove(Mover* mover, bool toTarget)
{
    if (!mover->get_gameObject()->get_activeInHierarchy())
        return;
    if (mover->moverTransform == nullptr)
        LocalMoverSetUp(mover);
    mover->forward = toTarget;
    if (mover->routine != nullptr)
        mover->StopCoroutine(mover->routine);
    mover->routine = mover->StartCoroutine(LocalMoverRoutine(mover, toTarget));
}

// Axis 1 with value 5 turns (2, 3, 4) into (2, 5, 4); an axis outside 0 to 2 leaves the position
// unchanged.
Vector3f LocalMoverAxisTarget(VexraEngine::Transform* transform, int32_t axis, float value)
{
    Vector3f at = transform->get_position();
    if (axis == 0)
        at.x = value;
    else if (axis == 1)
        at.y = value;
    else if (axis == 2)
        at.z = value;
    return at;
}
}  // namespace

void LocalMoverA::Awake() { LocalMoverSetUp(this); }
void LocalMoverA::OnEnable() { LocalMoverEnable(this); }
void LocalMoverA::Move(bool toTarget) { LocalMoverMove(this, toTarget); }
void LocalMoverA::SetTargetAxis(int32_t axis, float value) { target = LocalMoverAxisTarget(get_transform(), axis, value); }

void LocalMoverB::Awake() { LocalMoverSetUp(this); }
void LocalMoverB::OnEnable() { LocalMoverEnable(this); }
void LocalMoverB::Move(bool toTarget) { LocalMoverMove(this, toTarget); }
void LocalMoverB::SetTargetAxis(int32_t axis, float value) { target = LocalMoverAxisTarget(get_transform(), axis, value); }

void LocalMoverC::Update()
{
    if (moverTransform == nullptr)
        Awake();
    const float step = VexraEngine::Time::get_deltaTime() * static_cast<float>(speed);
    moverTransform->set_localPosition(LocalMoverStep(moverTransform->get_localPosition(), target, step, useLerp));
}
}  // namespace Game
