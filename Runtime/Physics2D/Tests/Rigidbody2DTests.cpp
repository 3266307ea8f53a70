// The 2D rigid body: its Box2D body from the transform and the stored settings, the mass rule,
// the constraints, the one-step turn, and the fixed step's write-back.
#include <cmath>

#include <box2d/b2_joint.h>
#include <box2d/b2_wheel_joint.h>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Physics2D/Tests/Physics2DSceneFixture.h"

namespace
{
using Rigidbody2DTest = Physics2DSceneTest;

TEST_F(Rigidbody2DTest, TheBodyTakesTheTransformsPoseAndTheStoredBodyType)
{
    struct Case
    {
        int32_t bodyType;
        b2BodyType expected;
    };
    for (const Case& c : {Case{0, b2_dynamicBody}, Case{1, b2_kinematicBody}, Case{2, b2_staticBody}, Case{3, b2_staticBody}})
    {
        GameObject& go = Make("Body", {"Rigidbody2D"}, Vector3f(3, -2, 5), 90.0f);
        Rigidbody2D& body = BodyOf(go);
        body.SetBodyType(c.bodyType);
        ASSERT_NE(body.GetBody(), nullptr);
        EXPECT_EQ(body.GetBody()->GetType(), c.expected) << c.bodyType;
        EXPECT_FLOAT_EQ(body.GetBody()->GetPosition().x, 3.0f);
        EXPECT_FLOAT_EQ(body.GetBody()->GetPosition().y, -2.0f);
        EXPECT_NEAR(body.GetBody()->GetAngle(), 1.5707963f, 1e-5f);
        EXPECT_EQ(reinterpret_cast<Rigidbody2D*>(body.GetBody()->GetUserData().pointer), &body);
    }
}

TEST_F(Rigidbody2DTest, CheckConsistencyBringsTheBodyTypeIntoRange)
{
    GameObject& go = Make("Body", {}, Vector3f(0, 0, 0));
    auto* body = static_cast<Rigidbody2D*>(AddComponentByName(go, "Rigidbody2D", nullptr));
    struct Case
    {
        int32_t stored, expected;
    };
    for (const Case& c : {Case{4, 0}, Case{3, 3}, Case{-1, 0}, Case{2, 2}})
    {
        body->SetBodyType(c.stored);
        body->CheckConsistency();
        EXPECT_EQ(body->GetBodyType(), c.expected) << c.stored;
    }
}

TEST_F(Rigidbody2DTest, AutoMassSumsTheCollidersDensitiesAndRefusesAGivenMass)
{
    GameObject& go = Make("Body", {"Rigidbody2D", "BoxCollider2D"}, Vector3f(0, 0, 0));
    GameObject& child = Make("Child", {"BoxCollider2D"}, Vector3f(2, 0, 0), 0.0f, &TransformOf(go));
    Rigidbody2D& body = BodyOf(go);
    BoxOf(go).SetDensity(1.0f);
    BoxOf(child).SetDensity(2.0f);
    body.SetUseAutoMass(true);
    EXPECT_NEAR(body.GetMass(), 3.0f, 1e-5f);
    EXPECT_NEAR(body.GetBody()->GetMass(), 3.0f, 1e-5f);

    LogCapture log;
    body.SetMass(7.0f);
    EXPECT_TRUE(log.Contains("Mass cannot be set on the rigid-body when it is using auto-mass."));
    EXPECT_NEAR(body.GetMass(), 3.0f, 1e-5f);

    // Without auto mass every fixture has density 1 and the body the given mass.
    body.SetUseAutoMass(false);
    body.SetMass(5.0f);
    EXPECT_FLOAT_EQ(BoxOf(child).GetFixtures().front()->GetDensity(), 1.0f);
    EXPECT_NEAR(body.GetBody()->GetMass(), 5.0f, 1e-5f);

    // Auto mass without colliders gives 1.
    GameObject& bare = Make("Bare", {"Rigidbody2D"}, Vector3f(9, 9, 0));
    BodyOf(bare).SetUseAutoMass(true);
    EXPECT_FLOAT_EQ(BodyOf(bare).GetMass(), 1.0f);
}

TEST_F(Rigidbody2DTest, FreezingXMakesOneWheelJointAlongYAndTheBodyFallsStraight)
{
    GameObject& go = Make("Body", {"Rigidbody2D", "BoxCollider2D"}, Vector3f(1.5f, 4, 0));
    Rigidbody2D& body = BodyOf(go);
    body.SetConstraints(kRigidbody2DFreezePositionX);
    ASSERT_NE(body.GetFreezeXJoint(), nullptr);
    EXPECT_EQ(body.GetFreezeYJoint(), nullptr);
    EXPECT_EQ(World().GetJointCount(), 1);
    const b2Vec2 axis = static_cast<b2WheelJoint*>(body.GetFreezeXJoint())->GetLocalAxisA();
    EXPECT_FLOAT_EQ(axis.x, 0.0f);
    EXPECT_FLOAT_EQ(axis.y, 1.0f);
    body.GetBody()->SetLinearVelocity(b2Vec2(5.0f, 0.0f));
    Steps(20);
    EXPECT_NEAR(TransformOf(go).GetPosition().x, 1.5f, 1e-3f);
    EXPECT_LT(TransformOf(go).GetPosition().y, 3.9f);
    body.SetConstraints(0);
    EXPECT_EQ(World().GetJointCount(), 0);
}

TEST_F(Rigidbody2DTest, MoveRotationTurnsTheShortWayInOneStepThenRestoresTheDrag)
{
    GameObject& go = Make("Body", {"Rigidbody2D", "BoxCollider2D"}, Vector3f(0, 0, 0));
    Rigidbody2D& body = BodyOf(go);
    body.SetGravityScale(0.0f);
    body.MoveRotation(350.0f);
    EXPECT_FLOAT_EQ(body.GetBody()->GetAngularDamping(), 0.0f);
    Steps(1);
    EXPECT_NEAR(body.GetBody()->GetAngle() * 57.29578f, -10.0f, 1e-3f);
    EXPECT_FLOAT_EQ(body.GetBody()->GetAngularDamping(), 0.05f);
    EXPECT_FLOAT_EQ(body.GetBody()->GetAngularVelocity(), 0.0f);
    EXPECT_NEAR(Rigidbody2D::ZAngleOf(TransformOf(go).GetRotation()) * 57.29578f, -10.0f, 1e-3f);

    LogCapture log;
    body.SetBodyType(kRigidbodyType2DStatic);
    body.MoveRotation(10.0f);
    EXPECT_TRUE(log.Contains("Cannot use 'MoveRotation' on a static body."));
}

TEST_F(Rigidbody2DTest, TheStepWritesAwakeBodiesBackAndResetsANonFinitePose)
{
    GameObject& go = Make("Falling", {"Rigidbody2D", "BoxCollider2D"}, Vector3f(2, 10, 7), 30.0f);
    GameObject& asleep = Make("Asleep", {"Rigidbody2D", "BoxCollider2D"}, Vector3f(20, 10, 0));
    BodyOf(asleep).SetSleepState(true);
    Steps(10);
    EXPECT_LT(TransformOf(go).GetPosition().y, 10.0f);
    EXPECT_FLOAT_EQ(TransformOf(go).GetPosition().z, 7.0f);   // z is the transform's own
    EXPECT_NEAR(Rigidbody2D::ZAngleOf(TransformOf(go).GetRotation()), BodyOf(go).GetBody()->GetAngle(), 1e-5f);
    EXPECT_FLOAT_EQ(TransformOf(asleep).GetPosition().y, 10.0f);

    BodyOf(go).GetBody()->SetTransform(b2Vec2(NAN, 1.0f), 0.0f);
    Steps(1);
    EXPECT_EQ(TransformOf(go).GetPosition(), Vector3f(0, 0, 7));
    EXPECT_EQ(BodyOf(go).GetBody()->GetLinearVelocity(), b2Vec2(0, 0));
}

TEST_F(Rigidbody2DTest, BodiesDeeperThanTheLastListShareIt)
{
    Transform* parent = nullptr;
    GameObject* deepest = nullptr;
    GameObject* at63 = nullptr;
    for (int depth = 0; depth <= 70; ++depth)
    {
        GameObject& go = Make("Level", {}, Vector3f(0, 0, 0), 0.0f, parent);
        parent = &TransformOf(go);
        if (depth == 63)
            at63 = &go;
        deepest = &go;
    }
    AddComponentByName(*at63, "Rigidbody2D", nullptr);
    AddComponentByName(*deepest, "Rigidbody2D", nullptr);
    EXPECT_EQ(Manager().GetDepthListOf(BodyOf(*at63)), 63);
    EXPECT_EQ(Manager().GetDepthListOf(BodyOf(*deepest)), 63);
}

TEST_F(Rigidbody2DTest, InactiveGameObjectsHaveNoBodyAndDestructionReleasesIt)
{
    GameObject& go = Make("Body", {"Rigidbody2D", "BoxCollider2D"}, Vector3f(0, 0, 0));
    const int32_t before = World().GetBodyCount();
    go.Deactivate(0);
    EXPECT_EQ(BodyOf(go).GetBody(), nullptr);
    EXPECT_EQ(World().GetBodyCount(), before - 1);
    // The collider of an inactive game object has no fixtures.
    EXPECT_FALSE(BoxOf(go).HasFixtures());
    go.Activate();
    ASSERT_NE(BodyOf(go).GetBody(), nullptr);
    EXPECT_EQ(BoxOf(go).GetFixtures().front()->GetBody(), BodyOf(go).GetBody());
}
}  // namespace

namespace
{
// The time manager of slot 7 on a clock the test moves.
class Interpolation2DTest : public Physics2DSceneTest
{
protected:
    static inline double s_Now = 0.0;
    static double Clock() { return s_Now; }
    void SetUp() override
    {
        Physics2DSceneTest::SetUp();
        s_Now = 0.0;
        TimeManager::SetClock(&Clock);
        time = Object::Produce<TimeManager>();
        time->Reset();
        time->ResetTime(true);
        SetGameManager(kTimeManager, time);
    }
    void TearDown() override
    {
        SetGameManager(kTimeManager, nullptr);
        Object::Delete(time);
        TimeManager::SetClock(nullptr);
        Physics2DSceneTest::TearDown();
    }
    // One frame of frameTime: the time update, the due fixed steps, then the interpolation.
    void Frame(double frameTime)
    {
        s_Now += frameTime;
        time->Update();
        while (time->StepFixedTime())
            Manager().Simulate();
        Manager().InterpolatePoses();
    }
    TimeManager* time = nullptr;
};

// A body moving at 10 units a second: the interpolated pose lies between the last two stepped
// poses by the share of a step the frame is past the last one, never beyond the current pose;
// the extrapolated pose runs ahead by the velocity times the whole elapsed time.
TEST_F(Interpolation2DTest, InterpolatedPosesStayBetweenStepsAndExtrapolatedOnesRunAhead)
{
    struct Case
    {
        int32_t mode;
        const char* what;
    };
    for (const Case& c : {Case{1, "interpolate"}, Case{2, "extrapolate"}})
    {
        GameObject& go = Make("Moving", {"Rigidbody2D", "BoxCollider2D"}, Vector3f(0, 0, 3));
        Rigidbody2D& body = BodyOf(go);
        body.SetGravityScale(0.0f);
        body.SetInterpolate(c.mode);
        body.GetBody()->SetLinearVelocity(b2Vec2(10.0f, 0.0f));
        body.GetBody()->SetLinearDamping(0.0f);
        int checked = 0;
        for (int frame = 0; frame < 40; ++frame)
        {
            Frame(0.013);
            const Rigidbody2D::MotionState& motion = body.GetMotionState();
            if (!motion.previousPoseValid)
                continue;
            const float shown = TransformOf(go).GetPosition().x;
            const float previous = motion.previousPosition.x, current = motion.currentPosition.x;
            const double elapsed = time->GetCurTime() - time->GetFixedTime();
            if (c.mode == 1)
            {
                const double t = std::clamp(elapsed / time->GetFixedDeltaTime(), 0.0, 1.0);
                EXPECT_NEAR(shown, previous + float(t) * (current - previous), 1e-4f) << c.what << frame;
                EXPECT_LE(shown, current + 1e-5f) << c.what << frame;
            }
            else
                EXPECT_NEAR(shown, current + 10.0f * float(elapsed), 1e-4f) << c.what << frame;
            EXPECT_FLOAT_EQ(TransformOf(go).GetPosition().z, 3.0f);
            ++checked;
        }
        EXPECT_GT(checked, 20) << c.what;
        // The shown pose never feeds back into the body: it keeps its own.
        EXPECT_NEAR(body.GetBody()->GetPosition().x, body.GetMotionState().currentPosition.x, 1e-5f);
        DestroyGameObjectHierarchy(go);
        m_Objects.clear();
    }
}
}  // namespace
