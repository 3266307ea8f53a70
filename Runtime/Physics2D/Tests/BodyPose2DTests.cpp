/*
 * Checks the repair of bodies whose pose has become non-finite, and the arithmetic that places a
 * body between or beyond fixed steps. The repair test gives a body a bad velocity, lets one world
 * step carry it into the pose, and then calls ResetInvalidPose. The interpolation test needs no
 * world: it works on plain times and poses, first the factor and elapsed time, then the poses
 * built from them.
 */
#include <cmath>
#include <limits>

#include <box2d/b2_body.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Physics2D/BodyPose2D.h"

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

TEST(BodyPose2DTest, ANonFinitePoseAfterAStepReturnsToTheOriginAtRest)
{
    struct Case
    {
        b2Vec2 velocity;
        float angularVelocity;
        bool fixedRotation;
        bool resets;
    };
    // The last row is the control: a finite velocity must leave the body alone and report no
    // reset.
    const Case cases[] = {
        {{kNaN, 0}, 0, false, true},   {{0, kInfinity}, 0, false, true}, {{0, 0}, kNaN, false, true},
        {{kNaN, 0}, 3, true, true},    {{1, 2}, 3, false, false},
    };
    for (const Case& c : cases)
    {
        // Each case gets its own world, so non-finite values from one cannot reach the next.
        b2World world(b2Vec2(0.0f, -9.81f));
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        definition.position.Set(4.0f, 5.0f);
        definition.fixedRotation = c.fixedRotation;
        b2Body& body = *world.CreateBody(&definition);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        body.CreateFixture(&box, 1.0f);
        body.SetLinearVelocity(c.velocity);
        body.SetAngularVelocity(c.angularVelocity);
        // The velocity is bad but the pose still finite until this step integrates it; calling the
        // check earlier would find a valid position.
        world.Step(0.02f, 8, 3);
        ASSERT_EQ(ResetInvalidPose(body), c.resets) << c.velocity.x << " " << c.velocity.y << " " << c.angularVelocity;
        if (!c.resets)
        {
            EXPECT_GT(body.GetPosition().x, 4.0f);
            continue;
        }
        EXPECT_EQ(body.GetPosition(), b2Vec2(0.0f, 0.0f));
        EXPECT_EQ(body.GetAngle(), 0.0f);
        EXPECT_EQ(body.GetLinearVelocity(), b2Vec2(0.0f, 0.0f));
        // Nothing is claimed about the angular velocity of a fixed-rotation body, which was
        // started at 3 here.
        if (!c.fixedRotation)
        {
            EXPECT_EQ(body.GetAngularVelocity(), 0.0f);
        }
        // Gravity from rest moves the body to about y = -0.004, so a negative finite y shows that
        // it is simulated again.
        world.Step(0.02f, 8, 3);   // the world steps on from the repaired pose
        EXPECT_TRUE(std::isfinite(body.GetPosition().y));
        EXPECT_LT(body.GetPosition().y, 0.0f);
    }
}

TEST(BodyPose2DTest, TheInterpolationFactorNeverOvershootsWhileExtrapolationUsesTheFullElapsedTime)
{
    const double last = 10.0;
    const float step = 0.02f;
    EXPECT_NEAR(InterpolationFactor(last + 0.25 * step, last, step), 0.25f, 1e-5f);
    // The factor is clamped to 0 ... 1: one and a half steps late gives 1, a time before the last
    // step gives 0, and a zero step length gives 1 instead of a division by zero.
    EXPECT_EQ(InterpolationFactor(last + 1.5 * step, last, step), 1.0f);
    EXPECT_EQ(InterpolationFactor(last - step, last, step), 0.0f);
    EXPECT_EQ(InterpolationFactor(last + step, last, 0.0f), 1.0f);
    EXPECT_NEAR(ExtrapolationTime(last + 1.5 * step, last), 1.5f * step, 1e-6f);

    const BodyPose2D previous{Vector3f(0, 0, 2), Quaternionf(0, 0, 0, 1)};
    const BodyPose2D current{Vector3f(4, 2, 2), AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.0f)};
    const BodyPose2D between = InterpolatePose(previous, current, 0.25f);
    EXPECT_NEAR(between.position.x, 1.0f, 1e-6f);
    EXPECT_NEAR(between.position.y, 0.5f, 1e-6f);
    EXPECT_NEAR(between.position.z, 2.0f, 1e-6f);
    EXPECT_NEAR(2.0f * std::atan2(between.rotation.z, between.rotation.w), 0.25f, 1e-5f);

    // Angular velocity is in degrees per second while the checked angle is in radians: 90 * 0.5 =
    // 45 degrees, a quarter of pi, is added to the 1 radian of the current pose. The position goes
    // to 4 + 2 * 0.5 = 5 and 2 - 4 * 0.5 = 0.
    const BodyPose2D ahead = ExtrapolatePose(current, Vector2f(2, -4), 90.0f, 0.5f);
    EXPECT_NEAR(ahead.position.x, 5.0f, 1e-6f);
    EXPECT_NEAR(ahead.position.y, 0.0f, 1e-6f);
    EXPECT_EQ(ahead.position.z, 2.0f);
    EXPECT_NEAR(2.0f * std::atan2(ahead.rotation.z, ahead.rotation.w), 1.0f + 0.25f * b2_pi, 1e-5f);
    // With a negligible spin the rotation must come back exactly equal, hence the comparison
    // without a tolerance.
    const BodyPose2D still = ExtrapolatePose(current, Vector2f(0, 0), 1e-7f, 0.5f);
    EXPECT_EQ(still.rotation.z, current.rotation.z);
    EXPECT_EQ(still.rotation.w, current.rotation.w);
}
}  // namespace
