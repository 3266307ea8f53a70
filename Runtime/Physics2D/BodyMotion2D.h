#pragma once
// Motion helpers of the 2D rigid bodies over Box2D: the joints that freeze a body's x or y
// position, and the one-step turn to a target angle.
//
//     freezeX = CreateFreezeJoint(world, *ground, *body, b2Vec2(0, 1));   // x stays, y moves
//     body->SetAngularVelocity(OneStepTurnVelocity(target, body->GetAngle(), fixedDeltaTime));
//
// Main thread.
#include <box2d/b2_math.h>

class b2Body;
class b2Joint;
class b2World;

// A wheel joint between the ground and the body at the body's world centre of mass, along the
// axis, without spring (so the body stays on the line through the anchor along the axis) or
// motor; the two bodies may still collide. The world owns the joint.
b2Joint* CreateFreezeJoint(b2World& world, b2Body& ground, b2Body& body, const b2Vec2& axis);

// The shortest signed turn (radians, -pi ... pi) from angle to target.
float ShortestTurn(float targetRadians, float angleRadians);
// The angular velocity that turns angle to target the shortest way in one step of deltaTime.
float OneStepTurnVelocity(float targetRadians, float angleRadians, float deltaTime);
