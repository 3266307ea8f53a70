/*
 * Repairs a body pose that is no longer finite, and computes the pose to show for a frame from the
 * stepped poses. Interpolation blends the last two poses by a clamped factor, while extrapolation
 * starts at the current pose and uses unclamped time. Only the repair writes to the Box2D body.
 */
#include "Runtime/Physics2D/BodyPose2D.h"

#include <algorithm>
#include <cmath>

#include <box2d/b2_body.h>

#include "Runtime/Core/Math/Rotations.h"

bool ResetInvalidPose(b2Body& body)
{
    const b2Vec2& position = body.GetPosition();
    if (std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(body.GetAngle()))
        return false;
    body.SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
    if (body.GetType() != b2_staticBody)
    {
        // Box2D's velocity setters wake the body; a zero velocity does not.
        body.SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        if (!body.IsFixedRotation())
            body.SetAngularVelocity(0.0f);
    }
    return true;
}

float InterpolationFactor(double now, double lastFixedTime, float fixedDeltaTime)
{
    // The division is done in double, so a small remainder survives a large running time. With a
    // step of 0.02, 1.03 against 1.02 gives 0.5.
    const double t = (now - lastFixedTime) / fixedDeltaTime;
    // A fixed step of 0 gives no number: the current pose is shown.
    if (!(t >= 0.0))
        return t < 0.0 ? 0.0f : 1.0f;
    return static_cast<float>(std::min(t, 1.0));
}

float ExtrapolationTime(double now, double lastFixedTime) { return static_cast<float>(now - lastFixedTime); }

BodyPose2D InterpolatePose(const BodyPose2D& previous, const BodyPose2D& current, float t)
{
    BodyPose2D pose;
    // With x going from 2 to 6, a t of 0.25 shows 3.
    pose.position = current.position * t + previous.position * (1.0f - t);
    pose.rotation = Slerp(previous.rotation, current.rotation, t);
    return pose;
}

BodyPose2D ExtrapolatePose(const BodyPose2D& current, const Vector2f& velocity, float angularDegreesPerSecond,
                           float elapsed)
{
    BodyPose2D pose = current;
    pose.position.x += velocity.x * elapsed;
    pose.position.y += velocity.y * elapsed;
    if (std::fabs(angularDegreesPerSecond) > 1e-6f)
    {
        // The factor turns degrees into radians: 90 degrees per second over 0.01 seconds is 0.9
        // degrees, about 0.0157.
        const float turn = angularDegreesPerSecond * elapsed * 0.017453292f;
        pose.rotation = AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), turn) * current.rotation;
    }
    return pose;
}
