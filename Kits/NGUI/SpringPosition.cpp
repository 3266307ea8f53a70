/*
 * Eases a transform toward `target` once per frame, then lands on it and reports. Begin sets the
 * goal and enables the component; Update moves it by SpringShare of the distance left and, on
 * landing, runs the finished list.
 */
#include "Kits/NGUI/SpringPosition.h"

#include <cmath>

namespace NGUI
{
SpringPosition* SpringPosition::current = nullptr;

SpringPosition::SpringPosition() : onFinished(cv::New<cv::List<EventDelegate*>>()) {}

SpringPosition* SpringPosition::Begin(VexraEngine::GameObject* object, const Vector3f& target, float strength)
{
    SpringPosition* mover = object->GetComponent<SpringPosition>();
    if (mover == nullptr)
        mover = object->AddComponent<SpringPosition>();
    mover->target = target;
    mover->strength = strength;
    mover->onFinished->Clear();
    mover->set_enabled(true);
    return mover;
}

float SpringPosition::SpringShare(float strength, float delta)
{
    // No time, or a spring of no strength (or not a number), moves nothing.
    if (!(delta > 0.0f) || !(strength > 0.0f))
        return 0.0f;
    return 1.0f - std::exp(-strength * delta);
}

void SpringPosition::Update()
{
    const float delta = ignoreTimeScale ? VexraEngine::Time::get_unscaledDeltaTime() : VexraEngine::Time::get_deltaTime();
    VexraEngine::Transform* moved = get_transform();
    const Vector3f at = moved->get_localPosition();
    const Vector3f rest = target - at;
    const float share = SpringShare(strength, delta);
    const Vector3f next = at + rest * share;
    const Vector3f left = target - next;
    // Compares squares, which saves a root: 0.006 off on x and y gives 0.000072, under 0.0001, so
    // it lands.
    if (left.x * left.x + left.y * left.y + left.z * left.z > kLandingDistance * kLandingDistance)
    {
        moved->set_localPosition(next);
        return;
    }
    moved->set_localPosition(target);
    // Disabled before the list runs, so a handler that calls Begin leaves the mover enabled.
    set_enabled(false);
    // Put back afterwards, so a landing inside another mover's list does not lose the outer
    // `current`.
    SpringPosition* previous = current;
    current = this;
    EventDelegate::Execute(onFinished);
    current = previous;
}
}  // namespace NGUI
