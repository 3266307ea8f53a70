/*
 * Checks the freeze joints and the one-step turn by stepping a small Box2D world with gravity and
 * comparing where the bodies end up. The joint test reads the joint's settings first and then its
 * effect over many steps. The turn test covers the angle arithmetic alone, then feeds the
 * resulting velocity to a body for a single step.
 */
#include <box2d/b2_body.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_wheel_joint.h>
#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include "Runtime/Physics2D/BodyMotion2D.h"

namespace
{
constexpr float kStep = 0.02f;
constexpr float kDegrees = b2_pi / 180.0f;

class BodyMotion2DTest : public ::testing::Test
{
protected:
    b2Body& MakeBody(b2BodyType type, b2Vec2 position)
    {
        b2BodyDef definition;
        definition.type = type;
        definition.position = position;
        b2Body& body = *m_World.CreateBody(&definition);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        body.CreateFixture(&box, 1.0f);
        return body;
    }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            m_World.Step(kStep, 8, 3);
    }
    b2World m_World{b2Vec2(0.0f, -9.81f)};
};

TEST_F(BodyMotion2DTest, AFreezeJointHoldsOneAxisAndLetsTheOtherMove)
{
    b2BodyDef groundDefinition;
    b2Body& ground = *m_World.CreateBody(&groundDefinition);
    b2Body& frozenX = MakeBody(b2_dynamicBody, b2Vec2(3.0f, 5.0f));
    b2Body& frozenY = MakeBody(b2_dynamicBody, b2Vec2(-3.0f, 5.0f));
    b2Joint* xJoint = CreateFreezeJoint(m_World, ground, frozenX, b2Vec2(0.0f, 1.0f));
    CreateFreezeJoint(m_World, ground, frozenY, b2Vec2(1.0f, 0.0f));
    // The static_cast below is valid only for a wheel joint, so a different type has to end the
    // test here.
    ASSERT_EQ(xJoint->GetType(), e_wheelJoint);
    EXPECT_EQ(m_World.GetJointCount(), 2);
    const b2Vec2 axis = static_cast<b2WheelJoint*>(xJoint)->GetLocalAxisA();
    EXPECT_FLOAT_EQ(axis.x, 0.0f);
    EXPECT_FLOAT_EQ(axis.y, 1.0f);
    EXPECT_TRUE(xJoint->GetCollideConnected());

    frozenX.SetLinearVelocity(b2Vec2(4.0f, 0.0f));
    frozenY.SetLinearVelocity(b2Vec2(4.0f, 0.0f));
    // Thirty steps are 0.6 s: a free fall drops about 1.8, from y = 5 to about 3.2, and a slide at
    // 4 units per second goes from x = -3 to about -0.6.
    Steps(30);
    EXPECT_NEAR(frozenX.GetPosition().x, 3.0f, 1e-3f);
    EXPECT_LT(frozenX.GetPosition().y, 4.0f);   // falls freely along its axis
    EXPECT_NEAR(frozenY.GetPosition().y, 5.0f, 1e-3f);
    EXPECT_GT(frozenY.GetPosition().x, -1.0f);   // slides along x
}

TEST_F(BodyMotion2DTest, AOneStepTurnTakesTheShortestWayToTheTarget)
{
    struct Case
    {
        float from, to, turn;   // degrees
    };
    // Turns are reduced to the nearer direction across the wrap: -170 to 170 is 340 the long way,
    // so -20 is expected, and 765 loses two full turns to leave 45.
    const Case cases[] = {{0, 350, -10}, {0, 10, 10}, {350, 10, 20}, {-170, 170, -20}, {90, 90, 0}, {0, 720 + 45, 45}};
    for (const Case& c : cases)
        EXPECT_NEAR(ShortestTurn(c.to * kDegrees, c.from * kDegrees), c.turn * kDegrees, 1e-5f) << c.from << " -> " << c.to;

    b2Body& body = MakeBody(b2_kinematicBody, b2Vec2(0.0f, 0.0f));
    // The turn is -10 degrees in 0.02 s, or -500 degrees per second. Box2D does not wrap angles,
    // so the body ends at -10 and not at 350.
    body.SetAngularVelocity(OneStepTurnVelocity(350.0f * kDegrees, body.GetAngle(), kStep));
    Steps(1);
    EXPECT_NEAR(body.GetAngle(), -10.0f * kDegrees, 1e-5f);
}
}  // namespace
