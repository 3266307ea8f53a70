// Rigid bodies between and across fixed steps: interpolation and extrapolation of the transform,
// the transform put back before the steps, kinematic moves to a target, and continuous collision
// detection for fast bodies; an animator's root motion taken by a body.
#include <cmath>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/RootMotionData.h"
#include "Runtime/Physics/PhysicsAdapter.h"
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"
#include "Runtime/TimeAndInput/TimeManager.h"

namespace
{
constexpr float kMotionStep = 0.02f;

class RigidbodyMotionTest : public PhysicsTest
{
protected:
    Rigidbody& Body(const char* name, const Vector3f& position, const char* collider = "BoxCollider")
    {
        return *Make(name, {"Rigidbody", collider}, position).QueryComponent<Rigidbody>();
    }
    static Vector3f TransformPosition(Rigidbody& body) { return TransformOf(body.GetGameObject()).GetPosition(); }
};

Quaternionf AboutY(float radians) { return Quaternionf(0, std::sin(radians / 2), 0, std::cos(radians / 2)); }

TEST(RigidbodyInterpolationRule, PosesBetweenStepsAndAheadOfThem)
{
    const Vector3f from(0, 0, 0), to(2, 4, 0);
    struct Case
    {
        float t;
        Vector3f position;
        float angle;  // about y, between 0 and 1 radian (or 0.1 for the close pair)
    };
    for (const Case c : {Case{0.0f, Vector3f(0, 0, 0), 0.0f}, Case{0.5f, Vector3f(1, 2, 0), 0.5f}, Case{1.0f, to, 1.0f}})
    {
        Vector3f position;
        Quaternionf rotation;
        Rigidbody::InterpolatePose(from, AboutY(0), to, AboutY(1), c.t, position, rotation);
        EXPECT_NEAR(Magnitude(position - c.position), 0.0f, 1e-6f) << c.t;
        EXPECT_NEAR(std::fabs(Dot(rotation, AboutY(c.angle))), 1.0f, 1e-6f) << c.t;
    }
    // Along the shorter arc: -q is the same turn.
    Vector3f position;
    Quaternionf rotation;
    const Quaternionf far = AboutY(1);
    Rigidbody::InterpolatePose(from, AboutY(0), to, Quaternionf(-far.x, -far.y, -far.z, -far.w), 0.5f, position, rotation);
    EXPECT_NEAR(std::fabs(Dot(rotation, AboutY(0.5f))), 1.0f, 1e-6f);
    // Close rotations blend linearly and come out unit length.
    Rigidbody::InterpolatePose(from, AboutY(0), to, AboutY(0.1f), 0.5f, position, rotation);
    EXPECT_NEAR(Magnitude(rotation), 1.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(Dot(rotation, AboutY(0.05f))), 1.0f, 1e-6f);

    // Extrapolation: elapsed seconds along both velocities, not clamped.
    Rigidbody::ExtrapolatePose(Vector3f(1, 0, 0), AboutY(0), Vector3f(10, 0, 0), Vector3f(0, 2, 0), 0.03f, position, rotation);
    EXPECT_NEAR(position.x, 1.3f, 1e-6f);
    EXPECT_NEAR(std::fabs(Dot(rotation, AboutY(0.06f))), 1.0f, 1e-6f);
    Rigidbody::ExtrapolatePose(Vector3f(1, 0, 0), AboutY(0.3f), Vector3f(0, 0, 0), Vector3f(0, 1e-6f, 0), 0.03f, position, rotation);
    EXPECT_EQ(rotation, AboutY(0.3f));
}

TEST_F(RigidbodyMotionTest, InterpolatedTransformsSitBetweenTheLastTwoStepsAndGoBackBeforeTheNext)
{
    manager->SetGravity(Vector3f(0, 0, 0));
    Rigidbody& smooth = Body("Smooth", Vector3f(0, 0, 0));
    Rigidbody& ahead = Body("Ahead", Vector3f(0, 0, 10));
    Rigidbody& plain = Body("Plain", Vector3f(0, 0, 20));
    smooth.SetInterpolation(1);
    ahead.SetInterpolation(2);
    for (Rigidbody* body : {&smooth, &ahead, &plain})
        body->SetVelocity(Vector3f(10, 0, 0));
    EXPECT_EQ(manager->GetInterpolatedBodies().size(), 2u);
    // Before any step the reset flag holds the transforms.
    manager->InterpolateBodies(0.01f, kMotionStep);
    EXPECT_EQ(TransformPosition(smooth).x, 0.0f);

    manager->FixedUpdate(kMotionStep);  // 0 -> 0.2
    manager->FixedUpdate(kMotionStep);  // 0.2 -> 0.4
    struct Case
    {
        float elapsed, smoothX, aheadX;
    };
    for (const Case c : {Case{0.01f, 0.3f, 0.5f}, Case{0.03f, 0.4f, 0.7f}, Case{0.0f, 0.2f, 0.4f}})
    {
        manager->InterpolateBodies(c.elapsed, kMotionStep);
        EXPECT_NEAR(TransformPosition(smooth).x, c.smoothX, 1e-5f) << c.elapsed;
        EXPECT_NEAR(TransformPosition(ahead).x, c.aheadX, 1e-5f) << c.elapsed;
        EXPECT_NEAR(TransformPosition(plain).x, 0.4f, 1e-5f) << c.elapsed;
        EXPECT_TRUE(manager->GetTransformMessagesEnabled());
    }
    // Before the next steps: back on the simulated poses.
    manager->ResetInterpolatedTransforms();
    EXPECT_NEAR(TransformPosition(smooth).x, 0.4f, 1e-5f);
    EXPECT_NEAR(TransformPosition(ahead).x, 0.4f, 1e-5f);

    // A teleport after the last step keeps its transform through the interpolation.
    smooth.SetPosition(Vector3f(5, 0, 0));
    TransformOf(smooth.GetGameObject()).SetPosition(Vector3f(5, 0, 0));
    manager->InterpolateBodies(0.01f, kMotionStep);
    EXPECT_EQ(TransformPosition(smooth).x, 5.0f);
    // A kinematic move of a dynamic body does not reset it.
    ahead.MovePosition(Vector3f(1, 0, 10));
    EXPECT_FALSE(ahead.GetInterpolationReset());

    // Without a mode (or without an actor) a body leaves the list.
    smooth.SetInterpolation(0);
    ahead.GetGameObject().SetActive(false);
    EXPECT_TRUE(manager->GetInterpolatedBodies().empty());
}

TEST_F(RigidbodyMotionTest, AReactivatedBodyKeepsItsVelocities)
{
    Rigidbody& body = Body("Falling", Vector3f(0, 10, 0));
    body.SetAngularVelocity(Vector3f(0, 2, 0));
    for (int i = 0; i < 10; ++i)
        manager->FixedUpdate(kMotionStep);
    const Vector3f velocity = body.GetVelocity();
    const Vector3f angular = body.GetAngularVelocity();
    const Vector3f position = body.GetPosition();
    ASSERT_LT(velocity.y, -1.0f);
    body.GetGameObject().SetActive(false);
    EXPECT_EQ(body.GetActor(), nullptr);
    body.GetGameObject().SetActive(true);
    ASSERT_NE(body.GetActor(), nullptr);
    EXPECT_EQ(body.GetVelocity(), velocity);
    EXPECT_EQ(body.GetAngularVelocity(), angular);
    EXPECT_NEAR(Magnitude(body.GetPosition() - position), 0.0f, 1e-5f);
}

TEST_F(RigidbodyMotionTest, KinematicMovesReachTheirTargetInTheNextStepAndPushWhatTheyMeet)
{
    Make("Floor", {"BoxCollider"}, Vector3f(0, -0.5f, 0)).QueryComponent<BoxCollider>()->SetSize(Vector3f(20, 1, 20));
    Rigidbody& pusher = Body("Pusher", Vector3f(-2, 0.5f, 0));
    pusher.SetIsKinematic(true);
    Rigidbody& crate = Body("Crate", Vector3f(0, 0.5f, 0));
    manager->FixedUpdate(kMotionStep);
    const float crateStart = crate.GetPosition().x;

    // MovePosition keeps the pose until the step, which ends on the target.
    pusher.MovePosition(Vector3f(-1.5f, 0.5f, 0));
    EXPECT_NEAR(pusher.GetPosition().x, -2.0f, 1e-6f);
    manager->FixedUpdate(kMotionStep);
    EXPECT_NEAR(pusher.GetPosition().x, -1.5f, 1e-5f);
    EXPECT_NEAR(TransformPosition(pusher).x, -1.5f, 1e-5f);
    // Without a new target it stays.
    manager->FixedUpdate(kMotionStep);
    EXPECT_NEAR(pusher.GetPosition().x, -1.5f, 1e-5f);

    // Moving into the crate pushes it.
    for (int i = 1; i <= 20; ++i)
    {
        pusher.MovePosition(Vector3f(-1.5f + 0.05f * i, 0.5f, 0));
        manager->FixedUpdate(kMotionStep);
    }
    EXPECT_NEAR(pusher.GetPosition().x, -0.5f, 1e-5f);
    EXPECT_GT(crate.GetPosition().x, crateStart + 0.2f);

    // SetPosition moves at once and also sets the target.
    pusher.SetPosition(Vector3f(-5, 0.5f, 0));
    EXPECT_NEAR(pusher.GetPosition().x, -5.0f, 1e-6f);
    manager->FixedUpdate(kMotionStep);
    EXPECT_NEAR(pusher.GetPosition().x, -5.0f, 1e-5f);

    // Rotations: a length of 1.005 passes, 1.02 is refused and leaves the body.
    const Quaternionf turn = AboutY(0.5f);
    pusher.MoveRotation(Quaternionf(turn.x * 1.005f, turn.y * 1.005f, turn.z * 1.005f, turn.w * 1.005f));
    manager->FixedUpdate(kMotionStep);
    EXPECT_NEAR(std::fabs(Dot(Normalize(pusher.GetRotation()), turn)), 1.0f, 1e-4f);
    LogCapture log;
    pusher.MoveRotation(Quaternionf(0, 0, 0, 1.02f));
    manager->FixedUpdate(kMotionStep);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0].message, "Rotation quaternions must be unit length.");
    EXPECT_EQ(log.Messages()[0].instanceID, pusher.GetInstanceID());
    EXPECT_NEAR(std::fabs(Dot(Normalize(pusher.GetRotation()), turn)), 1.0f, 1e-4f);

    // A dynamic body's MovePosition puts it there at once.
    crate.MovePosition(Vector3f(3, 0.5f, 0));
    EXPECT_NEAR(crate.GetPosition().x, 3.0f, 1e-6f);
}

TEST_F(RigidbodyMotionTest, ContinuousDetectionStopsABulletAtAThinWallThatDiscreteStepsMiss)
{
    manager->SetGravity(Vector3f(0, 0, 0));
    struct Case
    {
        int32_t mode;
        bool stopped;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}})
    {
        const float z = 10.0f * static_cast<float>(c.mode);
        Make("Wall", {"BoxCollider"}, Vector3f(0, 0, z)).QueryComponent<BoxCollider>()->SetSize(Vector3f(0.1f, 4, 4));
        GameObject& go = Make("Shot", {"Rigidbody", "SphereCollider"}, Vector3f(-2.5f, 0, z));
        go.QueryComponent<SphereCollider>()->SetRadius(0.1f);
        Rigidbody& shot = *go.QueryComponent<Rigidbody>();
        shot.SetCollisionDetectionMode(c.mode);
        EXPECT_EQ(shot.GetCollisionDetectionMode(), c.mode);
        EXPECT_EQ(shot.GetActor()->GetContinuousCollision(), c.mode != 0);
        shot.SetVelocity(Vector3f(150, 0, 0));  // 3 m a step: from x -2.5 to 0.5 to 3.5
        for (int i = 0; i < 3; ++i)
            manager->FixedUpdate(kMotionStep);
        EXPECT_EQ(shot.GetPosition().x < 0.0f, c.stopped) << "mode " << c.mode << " at " << shot.GetPosition().x;
        DestroyGameObjectHierarchy(go);
        m_Objects.pop_back();
    }
}
}  // namespace

namespace
{
TEST(PhysicsMaterialRule, TheLargerCombineModeOfTheTwoApplies)
{
    using physx::PxCombineMode;
    struct Case
    {
        PxCombineMode a, b;
        float combined;  // of 0.2 and 0.6
    };
    for (const Case c : {Case{PxCombineMode::kAverage, PxCombineMode::kAverage, 0.4f},
                         Case{PxCombineMode::kMin, PxCombineMode::kAverage, 0.2f},
                         Case{PxCombineMode::kAverage, PxCombineMode::kMultiply, 0.12f},
                         Case{PxCombineMode::kMin, PxCombineMode::kMultiply, 0.12f},
                         Case{PxCombineMode::kMax, PxCombineMode::kMin, 0.6f}})
        EXPECT_NEAR(physx::PxCombineMaterialValue(0.2f, c.a, 0.6f, c.b), c.combined, 1e-6f)
            << static_cast<int>(c.a) << " " << static_cast<int>(c.b);
}

TEST_F(RigidbodyMotionTest, ASlidingBoxStopsWhereTheDefaultMaterialsFrictionSays)
{
    // Frictions 0.6 on both sides, averaged: the box slows by 0.6 g and stops after v^2 / (2 * 0.6 g).
    Make("Floor", {"BoxCollider"}, Vector3f(0, -0.5f, 0)).QueryComponent<BoxCollider>()->SetSize(Vector3f(40, 1, 40));
    Rigidbody& crate = Body("Crate", Vector3f(0, 0.5f, 0));
    const physx::PxMaterial& material = GetPhysicsScene()->GetDefaultMaterial();
    EXPECT_EQ(material.dynamicFriction, 0.6f);
    EXPECT_EQ(material.staticFriction, 0.6f);
    EXPECT_EQ(material.restitution, 0.0f);
    for (int i = 0; i < 5; ++i)
        manager->FixedUpdate(kMotionStep);
    crate.SetVelocity(Vector3f(3, 0, 0));
    for (int i = 0; i < 50; ++i)
        manager->FixedUpdate(kMotionStep);
    const float expected = 3.0f * 3.0f / (2.0f * 0.6f * 9.81f);
    EXPECT_NEAR(crate.GetPosition().x, expected, 0.1f * expected);
    EXPECT_NEAR(crate.GetVelocity().x, 0.0f, 1e-3f);
}

// Root motion as the animator hands it over ("OnAnimatorMoveBuiltin"): a kinematic body is placed
// by the delta and the rotation; a dynamic one takes the delta over the frame's time as velocity,
// its vertical part mixed with its own by the gravity weight and gravity taken back by the rest,
// and turns. A motion another body applied already moves nothing.
class RootMotionTest : public RigidbodyMotionTest
{
protected:
    static inline double s_Now = 0.0;
    static double Clock() { return s_Now; }
    void RegisterTestClasses(TypeRegistry& registry) override { RegisterClass(registry, TimeManager::MakeRegistration(5)); }
    void SetUp() override
    {
        RigidbodyMotionTest::SetUp();
        s_Now = 0.0;
        TimeManager::SetClock(&Clock);
        time = Object::Produce<TimeManager>();
        time->Reset();
        time->ResetTime(true);
        SetGameManager(kTimeManager, time);
        s_Now = 0.1;
        time->Update();
    }
    void TearDown() override
    {
        SetGameManager(kTimeManager, nullptr);
        Object::Delete(time);
        TimeManager::SetClock(nullptr);
        RigidbodyMotionTest::TearDown();
    }
    static void Send(Rigidbody& body, RootMotionData& data)
    {
        MessageData message;
        message.SetPointer(&data, kOnAnimatorMoveBuiltin.parameterType);
        body.GetGameObject().SendMessage(kOnAnimatorMoveBuiltin, message);
    }
    TimeManager* time = nullptr;
};

TEST_F(RootMotionTest, AnAnimatorsRootMotionMovesItsBody)
{
    const float dt = time->GetDeltaTime();
    ASSERT_GT(dt, 0.0f);
    const Quaternionf facing = AboutY(1.5707963f);
    const Quaternionf turned = AboutY(0.4f);
    const Vector3f delta(0.3f, 0.2f, -0.5f);
    const struct
    {
        const char* what;
        bool kinematic;
        float gravityWeight;
        bool appliedBefore;
    } cases[] = {
        {"kinematic", true, 1.0f, false},
        {"dynamic, the motion replacing gravity", false, 0.0f, false},
        {"dynamic, gravity acting fully", false, 1.0f, false},
        {"dynamic, half and half", false, 0.5f, false},
        {"applied by another body", false, 0.0f, true},
    };
    float x = 0.0f;
    for (const auto& c : cases)
    {
        Rigidbody& body = Body("Walker", Vector3f(x, 0, 0));
        const Vector3f start(x, 0, 0);
        x += 10.0f;
        body.SetIsKinematic(c.kinematic);
        body.SetRotation(facing);
        const Vector3f own(0, -3, 0);
        body.SetVelocity(own);
        RootMotionData data;
        data.positionDelta = delta;
        data.rotation = turned;
        data.gravityWeight = c.gravityWeight;
        data.applied = c.appliedBefore;
        Send(body, data);
        EXPECT_TRUE(data.applied) << c.what;
        if (c.appliedBefore)
        {
            EXPECT_NEAR(Magnitude(body.GetPosition() - start), 0.0f, 1e-6f) << c.what;
            EXPECT_NEAR(Magnitude(body.GetVelocity() - own), 0.0f, 1e-6f) << c.what;
            EXPECT_NEAR(std::fabs(Dot(body.GetRotation(), facing)), 1.0f, 1e-6f) << c.what;
            continue;
        }
        EXPECT_NEAR(std::fabs(Dot(body.GetRotation(), turned)), 1.0f, 1e-5f) << c.what;
        if (c.kinematic)
        {
            EXPECT_NEAR(Magnitude(body.GetPosition() - (start + delta)), 0.0f, 1e-5f) << c.what;
            continue;
        }
        // Turned about y only, so the body's vertical is the world's.
        const float vertical = c.gravityWeight * own.y + (1.0f - c.gravityWeight) * delta.y / dt;
        const Vector3f wanted(delta.x / dt, vertical, delta.z / dt);
        EXPECT_NEAR(Magnitude(body.GetVelocity() - wanted), 0.0f, 1e-4f) << c.what;
        // Over a step, gravity acts by the weight only.
        manager->FixedUpdate(kMotionStep);
        EXPECT_NEAR(body.GetVelocity().y, vertical + c.gravityWeight * manager->GetGravity().y * kMotionStep, 2e-3f)
            << c.what;
    }
}
}  // namespace
