// The 2D rigid body: its Box2D body from the transform and the stored settings, the mass rule,
// the constraints, the one-step turn, and the fixed step's write-back.
#include <cmath>

#include <box2d/b2_joint.h>
#include <box2d/b2_wheel_joint.h>

#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/RootMotionData.h"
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
        // The Box2D user data leads back to the component, so code that starts from a b2Body can
        // find its Rigidbody2D.
        EXPECT_EQ(reinterpret_cast<Rigidbody2D*>(body.GetBody()->GetUserData().pointer), &body);
    }
}

// The accepted range is 0 to 3 with both ends included. Values outside it fall back to 0 and are
// not clamped to the nearest end: 4 becomes 0, not 3. SetBodyType itself stores what it is given,
// which is why the repair can be tested through it.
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

// The child has a collider but no rigid body, so its box counts towards the parent's body. With
// unit boxes the sum is 1 * 1 + 2 * 1 = 3, and both the component and the Box2D body must report
// it.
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

    // The capture has to exist before SetMass, as the refusal shows only in the log and in the
    // mass staying at 3.
    LogCapture log;
    body.SetMass(7.0f);
    EXPECT_TRUE(log.Contains("Mass cannot be set on the rigid-body when it is using auto-mass."));
    EXPECT_NEAR(body.GetMass(), 3.0f, 1e-5f);

    // Without auto mass every fixture has density 1 and the body the given mass.
    body.SetUseAutoMass(false);
    // Auto mass must be off before this call, or the mass would be refused as above. The child's
    // density of 2 then no longer reaches its fixture.
    body.SetMass(5.0f);
    EXPECT_FLOAT_EQ(BoxOf(child).GetFixtures().front()->GetDensity(), 1.0f);
    EXPECT_NEAR(body.GetBody()->GetMass(), 5.0f, 1e-5f);

    // Auto mass without colliders gives 1.
    GameObject& bare = Make("Bare", {"Rigidbody2D"}, Vector3f(9, 9, 0));
    BodyOf(bare).SetUseAutoMass(true);
    EXPECT_FLOAT_EQ(BodyOf(bare).GetMass(), 1.0f);
}

// A wheel joint lets its bodies slide along its axis and turn, and holds them across it. An axis
// of (0, 1) therefore blocks x alone, which is why freezing x needs a joint along y and leaves the
// y joint null.
TEST_F(Rigidbody2DTest, FreezingXMakesOneWheelJointAlongYAndTheBodyFallsStraight)
{
    GameObject& go = Make("Body", {"Rigidbody2D", "BoxCollider2D"}, Vector3f(1.5f, 4, 0));
    Rigidbody2D& body = BodyOf(go);
    body.SetConstraints(kRigidbody2DFreezePositionX);
    ASSERT_NE(body.GetFreezeXJoint(), nullptr);
    EXPECT_EQ(body.GetFreezeYJoint(), nullptr);
    // One joint in the whole world also shows that the constraint adds no helper joint.
    EXPECT_EQ(World().GetJointCount(), 1);
    const b2Vec2 axis = static_cast<b2WheelJoint*>(body.GetFreezeXJoint())->GetLocalAxisA();
    EXPECT_FLOAT_EQ(axis.x, 0.0f);
    EXPECT_FLOAT_EQ(axis.y, 1.0f);
    // A sideways push gives the joint something to resist: at 5 units a second, 20 steps of 0.02
    // would carry a free body 2 units along x. The body must stay within 0.001 of 1.5 while
    // gravity still takes it below 3.9.
    body.GetBody()->SetLinearVelocity(b2Vec2(5.0f, 0.0f));
    Steps(20);
    EXPECT_NEAR(TransformOf(go).GetPosition().x, 1.5f, 1e-3f);
    EXPECT_LT(TransformOf(go).GetPosition().y, 3.9f);
    // Clearing the constraints has to destroy the joint in the world, not just forget the pointer,
    // so the world's own count is checked.
    body.SetConstraints(0);
    EXPECT_EQ(World().GetJointCount(), 0);
}

TEST_F(Rigidbody2DTest, MoveRotationTurnsTheShortWayInOneStepThenRestoresTheDrag)
{
    GameObject& go = Make("Body", {"Rigidbody2D", "BoxCollider2D"}, Vector3f(0, 0, 0));
    Rigidbody2D& body = BodyOf(go);
    body.SetGravityScale(0.0f);
    body.MoveRotation(350.0f);
    // The drag is taken off for the step because it would shorten the turn. With the default 0.05
    // the velocity would be divided by 1.001 and the body would stop near -9.99, outside the
    // tolerance.
    EXPECT_FLOAT_EQ(body.GetBody()->GetAngularDamping(), 0.0f);
    Steps(1);
    EXPECT_NEAR(body.GetBody()->GetAngle() * 57.29578f, -10.0f, 1e-3f);
    // After the step the drag is back and the angular velocity is cleared. Without the clearing
    // the body would go on spinning at the speed of the turn.
    EXPECT_FLOAT_EQ(body.GetBody()->GetAngularDamping(), 0.05f);
    EXPECT_FLOAT_EQ(body.GetBody()->GetAngularVelocity(), 0.0f);
    EXPECT_NEAR(Rigidbody2D::ZAngleOf(TransformOf(go).GetRotation()) * 57.29578f, -10.0f, 1e-3f);

    LogCapture log;
    // A static body cannot be turned this way, and the refusal is reported in the log, so the
    // capture is set up first.
    body.SetBodyType(kRigidbodyType2DStatic);
    body.MoveRotation(10.0f);
    EXPECT_TRUE(log.Contains("Cannot use 'MoveRotation' on a static body."));
}

// Only awake bodies are written back to their transforms. The second body hangs at the same height
// with nothing under it, so its y staying at 10 shows that it was skipped while the first one
// fell.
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

    // Only x is made non-finite, yet the whole pose is reset: y goes from 1 to 0 as well. The
    // transform's z of 7 survives, and the velocity gained in the fall is cleared so the body
    // restarts from rest.
    BodyOf(go).GetBody()->SetTransform(b2Vec2(NAN, 1.0f), 0.0f);
    Steps(1);
    EXPECT_EQ(TransformOf(go).GetPosition(), Vector3f(0, 0, 7));
    EXPECT_EQ(BodyOf(go).GetBody()->GetLinearVelocity(), b2Vec2(0, 0));
}

// The list index follows the depth in the hierarchy up to 63 and stays there for deeper bodies.
// Depth 63 is the first to use the last list and depth 70 is well past it, so both must answer 63.
TEST_F(Rigidbody2DTest, BodiesDeeperThanTheLastListShareIt)
{
    Transform* parent = nullptr;
    GameObject* deepest = nullptr;
    GameObject* at63 = nullptr;
    // The chain has 71 levels, each the child of the one before. Bodies are added only after it is
    // complete, when the depths are final.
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

// Deactivating destroys the Box2D body and activating makes one again, so a b2Body pointer must
// not be kept across the two calls. The count is compared with the one taken before, which keeps
// the test independent of other bodies in the world.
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
    // The collider's fixtures must be made again on the body that now exists, otherwise the two
    // components would come back apart.
    EXPECT_EQ(BoxOf(go).GetFixtures().front()->GetBody(), BodyOf(go).GetBody());
}
}  // namespace

namespace
{
// The time manager of slot 7 on a clock the test moves.
class Interpolation2DTest : public Physics2DSceneTest
{
protected:
    // The clock is a plain function without a context argument, so the time it returns has to be
    // static. It outlives a single test, and SetUp therefore sets it back to 0.
    static inline double s_Now = 0.0;
    static double Clock() { return s_Now; }
    void SetUp() override
    {
        Physics2DSceneTest::SetUp();
        s_Now = 0.0;
        // The clock is installed before the manager is made and reset, so that its start time is
        // read from the test's clock and not from the real one.
        TimeManager::SetClock(&Clock);
        time = Object::Produce<TimeManager>();
        time->Reset();
        time->ResetTime(true);
        SetGameManager(kTimeManager, time);
    }
    void TearDown() override
    {
        // This undoes SetUp in reverse. The slot is emptied before the manager is deleted, so it
        // never holds a dangling pointer.
        SetGameManager(kTimeManager, nullptr);
        Object::Delete(time);
        TimeManager::SetClock(nullptr);
        Physics2DSceneTest::TearDown();
    }
    // One frame of frameTime: the time update, the due fixed steps, then the interpolation.
    void Frame(double frameTime)
    {
        // The clock moves first, as Update reads it. A frame may hold no fixed step, one or
        // several, but the poses are interpolated once after the loop, also when no step was due,
        // because the frame time has still moved on.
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
        // The extrapolated result is checked against a constant 10 units a second, so gravity and
        // damping are both turned off.
        body.SetGravityScale(0.0f);
        body.SetInterpolate(c.mode);
        body.GetBody()->SetLinearVelocity(b2Vec2(10.0f, 0.0f));
        body.GetBody()->SetLinearDamping(0.0f);
        int checked = 0;
        for (int frame = 0; frame < 40; ++frame)
        {
            // A frame of 0.013 does not divide evenly into steps of 0.02, so the frames fall at
            // changing distances from the last step and the share t takes many values.
            Frame(0.013);
            const Rigidbody2D::MotionState& motion = body.GetMotionState();
            // Until there is a previous pose to blend from, the formulas below do not apply. The
            // frames that pass are counted, so that a body which never gets a valid pose fails the
            // test instead of skipping every check.
            if (!motion.previousPoseValid)
                continue;
            const float shown = TransformOf(go).GetPosition().x;
            const float previous = motion.previousPosition.x, current = motion.currentPosition.x;
            const double elapsed = time->GetCurTime() - time->GetFixedTime();
            if (c.mode == 1)
            {
                // For example, 0.006 seconds past the last step of 0.02 gives t = 0.3. With poses
                // 0.2 apart, interpolation shows previous + 0.06, while extrapolation shows
                // current + 10 * 0.006, which is current + 0.06.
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

// The velocity is set while the body is dynamic and is not cleared by the test, so the zero at the
// end comes with the change to static. Kinematic is answered for that one type: dynamic and static
// both give false.
TEST_F(Rigidbody2DTest, TheServiceAnswersABodysVelocityAndWhetherItIsKinematic)
{
    GameObject& go = Make("Body", {"Rigidbody2D"}, Vector3f(0, 0, 0));
    Rigidbody2D& body = BodyOf(go);
    body.GetBody()->SetLinearVelocity(b2Vec2(3, -4));
    IPhysics2D& service = *GetIPhysics2D();
    EXPECT_EQ(service.GetRigidbodyVelocity(body), Vector2f(3, -4));
    EXPECT_FALSE(service.IsRigidbodyKinematic(body));
    body.SetBodyType(kRigidbodyType2DKinematic);
    EXPECT_TRUE(service.IsRigidbodyKinematic(body));
    body.SetBodyType(kRigidbodyType2DStatic);
    EXPECT_EQ(service.GetRigidbodyVelocity(body), Vector2f(0, 0));   // a static body never moves
    EXPECT_FALSE(service.IsRigidbodyKinematic(body));
}

// A unit box of mass 2 (inertia 2 * (1 + 1) / 12 = 1/3) at rest without gravity; each push is one
// call, then (for forces) one fixed step of 0.02.
TEST_F(Rigidbody2DTest, ForcesAndImpulsesMoveAndTurnOnlyDynamicBodies)
{
    // A force acts through the step and an impulse at once, so the rows for impulses are checked
    // without stepping. Rows for an unknown mode, a kinematic and a static body expect no motion
    // at all.
    struct Case
    {
        const char* what;
        int32_t bodyType;
        void (*push)(Rigidbody2D&);
        bool step;
        b2Vec2 velocity;
        float angularVelocity;
    };
    // This factor is 1 / 1.001. It matters at the tolerance used: 0.18 without it would be off by
    // about 0.00018, more than the 0.0001 allowed. Impulse rows leave it out because no step runs.
    const float damping = 1.0f / (1.0f + 0.02f * 0.05f);   // the default angular drag over one step
    // The velocities follow from mass 2 and inertia 1/3. Force 4 gives 4 / 2 * 0.02 = 0.04, torque
    // 3 gives 3 * 3 * 0.02 = 0.18, and angular impulse 3 gives 9. Off centre, the body is at x 10,
    // so an impulse of 4 at 10.5 has an arm of 0.5 and turns it by 0.5 * 4 * 3 = 6. The force at
    // 9.5 has the opposite arm: -2 * 3 * 0.02 = -0.12.
    const Case cases[] = {
        {"force", 0, [](Rigidbody2D& b) { b.AddForce(Vector2f(4, 0), kForceMode2DForce); }, true, {0.04f, 0}, 0},
        {"impulse", 0, [](Rigidbody2D& b) { b.AddForce(Vector2f(4, -2), kForceMode2DImpulse); }, false, {2, -1}, 0},
        {"torque", 0, [](Rigidbody2D& b) { b.AddTorque(3, kForceMode2DForce); }, true, {0, 0}, 0.18f * damping},
        {"angular impulse", 0, [](Rigidbody2D& b) { b.AddTorque(3, kForceMode2DImpulse); }, false, {0, 0}, 9},
        {"impulse off centre", 0,
         [](Rigidbody2D& b) { b.AddForceAtPosition(Vector2f(0, 4), Vector2f(10.5f, 0), kForceMode2DImpulse); }, false,
         {0, 2}, 6},
        {"force off centre", 0,
         [](Rigidbody2D& b) { b.AddForceAtPosition(Vector2f(0, 4), Vector2f(9.5f, 0), kForceMode2DForce); }, true,
         {0, 0.04f}, -0.12f * damping},
        {"unknown mode", 0, [](Rigidbody2D& b) { b.AddForce(Vector2f(4, 0), 3); }, false, {0, 0}, 0},
        {"kinematic", 1, [](Rigidbody2D& b) { b.AddForce(Vector2f(4, 0), kForceMode2DImpulse); }, false, {0, 0}, 0},
        {"static", 2, [](Rigidbody2D& b) { b.AddTorque(3, kForceMode2DImpulse); }, false, {0, 0}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject& go = Make("Body", {"Rigidbody2D", "BoxCollider2D"}, Vector3f(10, 0, 0));
        Rigidbody2D& body = BodyOf(go);
        body.SetGravityScale(0.0f);
        body.SetMass(2.0f);
        body.SetBodyType(c.bodyType);
        // The body is put to sleep right before the push, so being awake afterwards can only come
        // from the push.
        body.SetSleepState(true);
        c.push(body);
        // Waking is required just of the dynamic rows that expect motion. The unknown mode is left
        // out, since it applies nothing.
        if (c.bodyType == 0 && c.velocity.LengthSquared() + c.angularVelocity * c.angularVelocity > 0.0f)
        {
            EXPECT_TRUE(body.GetBody()->IsAwake());   // a push wakes a sleeping body
        }
        if (c.step)
            Steps(1);
        EXPECT_NEAR(body.GetBody()->GetLinearVelocity().x, c.velocity.x, 1e-5f);
        EXPECT_NEAR(body.GetBody()->GetLinearVelocity().y, c.velocity.y, 1e-5f);
        EXPECT_NEAR(body.GetBody()->GetAngularVelocity(), c.angularVelocity, 1e-4f);
        DestroyGameObjectHierarchy(go);
    }
}
}  // namespace

namespace
{
// Root motion through "OnAnimatorMoveBuiltin", once per record.
TEST_F(Interpolation2DTest, RootMotionMovesKinematicBodiesAndDrivesDynamicOnesForOneStep)
{
    settings->SetGravity(Vector2f(0, -10));
    settings->ApplyGravity();
    // One frame is run first so that the time manager has a delta time. The dynamic part below
    // divides by it.
    Frame(0.02);
    const float quarter = std::sqrt(0.5f);
    GameObject& kinematic = Make("Kinematic", {"Rigidbody2D"}, Vector3f(1, 1, 0));
    BodyOf(kinematic).SetBodyType(kRigidbodyType2DKinematic);
    RootMotionData motion;
    // The kinematic body moves by x and y as soon as the message arrives, without a step: (1, 1)
    // becomes (1.5, 0.75). The z of 3 is dropped.
    motion.positionDelta = Vector3f(0.5f, -0.25f, 3);
    motion.rotation = Quaternionf(0, 0, quarter, quarter);   // a quarter turn about z
    MessageData data;
    // The message carries only a pointer to the record, so the record must live until the call
    // returns. The receiver answers through it by setting the applied flag, which the next body
    // then sees.
    data.SetPointer(&motion, kOnAnimatorMoveBuiltin.parameterType);
    kinematic.SendMessage(kOnAnimatorMoveBuiltin, data);
    EXPECT_TRUE(motion.applied);
    EXPECT_NEAR(BodyOf(kinematic).GetBody()->GetPosition().x, 1.5f, 1e-6f);
    EXPECT_NEAR(BodyOf(kinematic).GetBody()->GetPosition().y, 0.75f, 1e-6f);
    EXPECT_NEAR(BodyOf(kinematic).GetBody()->GetAngle(), 1.5707963f, 1e-5f);

    // A record another body applied already moves nothing.
    GameObject& other = Make("Other", {"Rigidbody2D"}, Vector3f(5, 5, 0));
    BodyOf(other).SetBodyType(kRigidbodyType2DKinematic);
    other.SendMessage(kOnAnimatorMoveBuiltin, data);
    EXPECT_FLOAT_EQ(BodyOf(other).GetBody()->GetPosition().x, 5.0f);

    // A dynamic body takes the delta over the frame as its velocity, keeps its own vertical
    // velocity by the gravity weight, and has the gravity it does not keep cancelled by a force.
    const float dt = time->GetDeltaTime();
    ASSERT_GT(dt, 0.0f);
    struct Case
    {
        float weight;
    };
    for (const Case c : {Case{0.0f}, Case{1.0f}, Case{0.25f}})
    {
        SCOPED_TRACE(c.weight);
        GameObject& go = Make("Dynamic", {"Rigidbody2D", "BoxCollider2D"}, Vector3f(20, 0, 0));
        Rigidbody2D& body = BodyOf(go);
        body.SetMass(2.0f);
        body.GetBody()->SetLinearVelocity(b2Vec2(0, -3));
        RootMotionData move;
        move.positionDelta = Vector3f(0.1f, 0.05f, 0);
        move.gravityWeight = c.weight;
        MessageData moveData;
        moveData.SetPointer(&move, kOnAnimatorMoveBuiltin.parameterType);
        go.SendMessage(kOnAnimatorMoveBuiltin, moveData);
        EXPECT_TRUE(move.applied);
        const b2Vec2 v = body.GetBody()->GetLinearVelocity();
        // With a delta time of 0.02 the root motion asks for 0.05 / 0.02 = 2.5 upwards. Weight 0
        // gives 2.5, weight 1 keeps -3, and weight 0.25 gives -0.75 + 1.875 = 1.125.
        const float vy = -3.0f * c.weight + (1.0f - c.weight) * 0.05f / dt;
        EXPECT_NEAR(v.x, 0.1f / dt, 1e-4f);
        EXPECT_NEAR(v.y, vy, 1e-4f);
        EXPECT_TRUE(body.GetMotionState().angularMovePending);   // turns to angle 0 in the step
        // The force -(1 - w) * gravity scale * mass * gravity leaves w of the gravity in the step.
        Steps(1);
        // For weight 0.25 and a step of 0.02, gravity takes off 10 * 0.25 * 0.02 = 0.05, so 1.125
        // becomes 1.075. At weight 0 the force cancels gravity fully and the speed stays as it
        // was.
        EXPECT_NEAR(body.GetBody()->GetLinearVelocity().y, vy - 10.0f * c.weight * time->GetFixedDeltaTime(), 1e-4f);
        EXPECT_NEAR(body.GetBody()->GetLinearVelocity().x, 0.1f / dt, 1e-4f);
        DestroyGameObjectHierarchy(go);
    }
}
}  // namespace
