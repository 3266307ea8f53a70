#pragma once
// The poses of the 2D rigid bodies between and after steps: the repair of a pose the solver made
// non-finite, and the per-frame interpolation and extrapolation of a body's transform.
//
//     const float t = InterpolationFactor(time.GetCurTime(), time.GetFixedTime(), time.GetFixedDeltaTime());
//     const BodyPose2D shown = InterpolatePose(previous, current, t);
//
// Main thread.
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

class b2Body;

struct BodyPose2D
{
    Vector3f position;
    Quaternionf rotation;
};

// When the body's position or angle is not finite: the body goes to the origin at angle 0 and,
// unless static, at rest (its angular velocity kept under fixed rotation), without waking.
// Answers whether it did.
bool ResetInvalidPose(b2Body& body);

// The share of a fixed step that the frame's time lies past the last fixed step, 0 ... 1 (never
// overshooting), and the elapsed time itself, unclamped, which extrapolation uses.
float InterpolationFactor(double now, double lastFixedTime, float fixedDeltaTime);
float ExtrapolationTime(double now, double lastFixedTime);

// Between the previous and the current pose by t (0 ... 1).
BodyPose2D InterpolatePose(const BodyPose2D& previous, const BodyPose2D& current, float t);
// The current pose moved on by the velocities (units and degrees per second) over elapsed
// seconds: x and y move, z stays; the rotation turns about z unless the angular velocity is
// negligible (at most 1e-6).
BodyPose2D ExtrapolatePose(const BodyPose2D& current, const Vector2f& velocity, float angularDegreesPerSecond,
                           float elapsed);
