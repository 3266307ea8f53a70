/*
 * Builds the constraint that holds a body to a line, and turns an angle difference into an angular
 * velocity for one step.
 */
#include "Runtime/Physics2D/BodyMotion2D.h"

#include <cmath>

#include <box2d/b2_body.h>
#include <box2d/b2_wheel_joint.h>
#include <box2d/b2_world.h>

b2Joint* CreateFreezeJoint(b2World& world, b2Body& ground, b2Body& body, const b2Vec2& axis)
{
    b2WheelJointDef definition;
    definition.Initialize(&ground, &body, body.GetWorldCenter(), axis);
    // A spring of frequency 0 (damping ratio 0.7) has no stiffness and no damping.
    definition.stiffness = 0.0f;
    definition.damping = 0.0f;
    definition.enableMotor = false;
    // Box2D drops contacts between jointed bodies unless this is set, and colliders without a
    // rigidbody sit on the ground body.
    definition.collideConnected = true;
    return world.CreateJoint(&definition);
}

float ShortestTurn(float targetRadians, float angleRadians)
{
    const float difference = targetRadians - angleRadians;
    // Sine and cosine drop whole turns: target 3 and angle -3 differ by 6, which comes out as
    // about -0.283.
    return std::atan2(std::sin(difference), std::cos(difference));
}

float OneStepTurnVelocity(float targetRadians, float angleRadians, float deltaTime)
{
    return ShortestTurn(targetRadians, angleRadians) / deltaTime;
}
