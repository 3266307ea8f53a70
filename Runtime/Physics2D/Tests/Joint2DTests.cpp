// 2D joints: built on the game object's body to a connected body or the ground, dropped when a
// body takes them along, and broken by the step over their force or torque limits with
// "OnJointBreak2D" (immediate destruction refused meanwhile).
#include <cmath>
#include <string>
#include <vector>

#include <box2d/b2_weld_joint.h>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Tests/OlderLayoutReading.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Tests/Physics2DSceneFixture.h"
#include "Runtime/Serialize/TransferKinds.h"

namespace
{
// A weld joint whose anchor is the world origin.
class OriginWeldJoint2D final : public Joint2D
{
    VEXRA_DECLARE_OBJECT_CLASS(OriginWeldJoint2D, Joint2D)
public:
    OriginWeldJoint2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

private:
    // The connected body goes in as body A and the component's own as body B, the order the tests
    // check. Initialize derives the local anchors and the reference angle from the poses at this
    // moment, so the weld holds whatever pose the bodies have when it is built.
    b2Joint* MakeJoint(b2World& world, b2Body& body, b2Body& connected) override
    {
        b2WeldJointDef definition;
        definition.Initialize(&connected, &body, b2Vec2(0, 0));
        definition.collideConnected = GetEnableCollision();
        // The world owns the joint it returns and copies what it needs from the definition, which
        // may go out of scope here.
        return world.CreateJoint(&definition);
    }
};
VEXRA_IMPLEMENT_OBJECT_CLASS(OriginWeldJoint2D)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(OriginWeldJoint2D)

// Notes "OnJointBreak2D" and lets a test react inside the message.
class JointBreakProbe : public Vexra::Component
{
    VEXRA_DECLARE_OBJECT_CLASS(JointBreakProbe, Vexra::Component)
public:
    JointBreakProbe(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
    // Raw pointers, kept after the step has destroyed the joints: compare them or count them, but
    // do not dereference them once the message is over.
    static inline std::vector<Object*> s_Broken;
    // A plain function pointer, so a reaction cannot capture and has to pass its results out
    // through statics.
    static inline void (*s_React)(Joint2D& joint) = nullptr;
    static void RegisterHandlers()
    {
        MessageHandler::Get().RegisterMessageCallback(
            GetClassTypeStatic(), kOnJointBreak2D,
            [](Object*, int32_t, MessageData& data) {
                // Noted before the reaction runs, so the record does not depend on what the
                // reaction does to the joint.
                s_Broken.push_back(data.GetObject());
                if (s_React != nullptr)
                    s_React(*static_cast<Joint2D*>(data.GetObject()));
            },
            kOnJointBreak2D.parameterType);
    }
};
VEXRA_IMPLEMENT_OBJECT_CLASS(JointBreakProbe)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(JointBreakProbe)

class Joint2DTest : public Physics2DSceneTest
{
protected:
    void RegisterTestClasses(TypeRegistry& registry) override
    {
        RegisterClass(registry, Joint2D::MakeRegistration(9971, true));
        RegisterClass(registry, OriginWeldJoint2D::MakeRegistration(9972));
        RegisterClass(registry, JointBreakProbe::MakeRegistration(9973));
    }
    void RegisterTestHandlers() override
    {
        JointBreakProbe::RegisterHandlers();
        // The statics outlive a test. Without this a later test would count old breaks and run the
        // reaction of an earlier one.
        JointBreakProbe::s_Broken.clear();
        JointBreakProbe::s_React = nullptr;
    }
    // A dynamic unit box of mass 1 at (x, 0), welded to the ground at the origin.
    GameObject& WeldedBox(float x)
    {
        // The anchor stays at the origin whatever x is, so x is the lever arm of the box's weight.
        // The probe shares the game object with the joint, where the break message reaches it.
        GameObject& go = Make("Welded", {"Rigidbody2D", "BoxCollider2D", "JointBreakProbe", "OriginWeldJoint2D"},
                              Vector3f(x, 0, 0));
        return go;
    }
    static Joint2D* JointOf(GameObject& go) { return go.QueryComponent<Joint2D>(); }
};

TEST_F(Joint2DTest, TheJointLinksTheBodyToTheGroundOrTheConnectedBodyWhileEnabled)
{
    GameObject& go = WeldedBox(1);
    Joint2D& joint = *JointOf(go);
    ASSERT_NE(joint.GetJoint(), nullptr);
    EXPECT_EQ(joint.GetJoint()->GetBodyA(), Physics2DWorld::GetGroundBody());
    EXPECT_EQ(joint.GetJoint()->GetBodyB(), BodyOf(go).GetBody());
    // The way back from a Box2D joint to the component that built it.
    EXPECT_EQ(GetJointComponent(*joint.GetJoint()), &joint);
    ASSERT_EQ(Manager().GetJoints().size(), 1u);

    GameObject& other = Make("Other", {"Rigidbody2D"}, Vector3f(-3, 0, 0));
    joint.SetConnectedBody(&BodyOf(other));
    ASSERT_NE(joint.GetJoint(), nullptr);
    EXPECT_EQ(joint.GetJoint()->GetBodyA(), BodyOf(other).GetBody());
    // Still one joint: changing the connected body replaces the weld to the ground instead of
    // adding a second.
    EXPECT_EQ(World().GetJointCount(), 1);

    joint.SetEnabled(false);
    EXPECT_EQ(joint.GetJoint(), nullptr);
    EXPECT_TRUE(Manager().GetJoints().empty());
    EXPECT_EQ(World().GetJointCount(), 0);
    // Enabling builds a new Box2D joint, so a pointer taken before the disable must not be used
    // again.
    joint.SetEnabled(true);
    ASSERT_NE(joint.GetJoint(), nullptr);

    // The connected body's destruction takes the Box2D joint along; the component lets go of it.
    DestroyObject(&BodyOf(other));
    EXPECT_EQ(joint.GetJoint(), nullptr);
    // Losing the connected body does not make the component weld itself to the ground instead.
    EXPECT_EQ(World().GetJointCount(), 0);
    Steps(2);   // the step reads no freed joint
    DestroyObject(&joint);
    EXPECT_TRUE(Manager().GetJoints().empty());
}

TEST_F(Joint2DTest, TheStepBreaksJointsOverTheirForceOrPositiveTorqueLimits)
{
    // Gravity on a box of mass 1: the weld carries a force of 9.81, and a torque of 9.81 x about
    // the origin (positive with the box to the right, negative to the left).
    struct Case
    {
        const char* what;
        float x, breakForce, breakTorque;
        bool breaks;
    };
    const float unbreakable = INFINITY;
    // With x = 0 only the force counts: 9.81 is over 5 but under 20. With x = 1 the torque of 9.81
    // is over 5 but under 20. With x = -1 it is -9.81, which is not above 5 because the sign is
    // kept, so the weld holds.
    const Case cases[] = {
        {"no limits", 1, unbreakable, unbreakable, false},
        {"force above the limit", 0, 5, unbreakable, true},
        {"force below the limit", 0, 20, unbreakable, false},
        {"torque above the limit", 1, unbreakable, 5, true},
        {"negative torque", -1, unbreakable, 5, false},
        {"torque below the limit", 1, unbreakable, 20, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        JointBreakProbe::s_Broken.clear();
        GameObject& go = WeldedBox(c.x);
        Joint2D& joint = *JointOf(go);
        // Taken now because a break frees the component; afterwards the id can still be looked up,
        // while the reference may only have its address compared.
        const int32_t id = joint.GetInstanceID();
        joint.SetBreakForce(c.breakForce);
        joint.SetBreakTorque(c.breakTorque);
        Steps(10);
        if (c.breaks)
        {
            ASSERT_EQ(JointBreakProbe::s_Broken.size(), 1u);
            EXPECT_EQ(JointBreakProbe::s_Broken[0], &joint);
            EXPECT_EQ(Object::IDToPointer(id), nullptr);   // the component is destroyed
            EXPECT_EQ(go.QueryComponent<Joint2D>(), nullptr);
            EXPECT_TRUE(Manager().GetJoints().empty());
            EXPECT_EQ(World().GetJointCount(), 0);
        }
        else
        {
            EXPECT_TRUE(JointBreakProbe::s_Broken.empty());
            // Looked up again rather than read through the reference, so an unexpected break fails
            // here instead of touching a freed joint.
            ASSERT_NE(JointOf(go), nullptr);
            EXPECT_NE(JointOf(go)->GetJoint(), nullptr);
            EXPECT_NEAR(TransformOf(go).GetPosition().y, 0.0f, 0.05f);   // held up
        }
        DestroyGameObjectHierarchy(go);
    }
}

TEST_F(Joint2DTest, ImmediateDestructionIsRefusedDuringTheBreakMessage)
{
    GameObject& go = WeldedBox(0);
    Joint2D& joint = *JointOf(go);
    const int32_t id = joint.GetInstanceID();
    const int32_t goID = go.GetInstanceID();
    // The weld carries 9.81, well over 1, so the first step breaks it.
    joint.SetBreakForce(1);
    // Static so that the reaction, which captures nothing, can write it. The initializer runs only
    // once, hence the separate assignment below.
    static int32_t s_AliveDuringMessage = 0;
    s_AliveDuringMessage = 0;
    JointBreakProbe::s_React = [](Joint2D& broken) {
        GameObject& owner = broken.GetGameObject();
        // Both calls must be refused. The lines after them go on using the joint and its owner,
        // which is valid only because neither has been destroyed.
        DestroyObject(&broken);
        DestroyObject(&owner);
        s_AliveDuringMessage = Object::IDToPointer(broken.GetInstanceID()) != nullptr &&
                               owner.QueryComponent<Joint2D>() == &broken;
    };
    // Has to exist before the step, since the refusals are logged inside it.
    LogCapture log;
    Steps(1);
    EXPECT_EQ(s_AliveDuringMessage, 1);
    EXPECT_TRUE(log.Contains("Destroying components immediately is not permitted during physics trigger/contact, "
                             "animation event callbacks or OnValidate. You must use Destroy instead."));
    EXPECT_TRUE(log.Contains("Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                             "animation event callbacks or OnValidate. You must use Destroy instead."));
    // After the message the step destroys the joint; the game object stays.
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    ASSERT_NE(Object::IDToPointer(goID), nullptr);
    // The refusal lasts only as long as the message: bit 0 must be clear again once the step
    // returns.
    EXPECT_EQ(GetDisallowImmediateDestroyFlags() & 1, 0u);
    Steps(1);
    // A second step sends no further message for the joint that is gone.
    EXPECT_EQ(JointBreakProbe::s_Broken.size(), 1u);
}

TEST_F(Joint2DTest, BreakLimitsOfNoNumberNeverBreakAndNegativeOnesBreakAtOnce)
{
    GameObject& go = WeldedBox(1);
    Joint2D& joint = *JointOf(go);
    // The setter turns NaN into infinity, so the 9.81 of force and torque at x = 1 never exceeds
    // the limit.
    joint.SetBreakForce(NAN);
    joint.SetBreakTorque(NAN);
    EXPECT_TRUE(std::isinf(joint.GetBreakForce()));
    Steps(3);
    EXPECT_TRUE(JointBreakProbe::s_Broken.empty());
    // A negative limit is clamped to 0, which the weight of 9.81 exceeds in the very next step.
    joint.SetBreakForce(-4);
    EXPECT_EQ(joint.GetBreakForce(), 0.0f);
    Steps(1);
    EXPECT_EQ(JointBreakProbe::s_Broken.size(), 1u);
}

TEST_F(Joint2DTest, ABodyWhosePoseTurnsNonFiniteIsResetAndItsJointBuiltAgain)
{
    GameObject& go = WeldedBox(2);
    Joint2D& joint = *JointOf(go);
    b2Body& body = *BodyOf(go).GetBody();
    // Written straight to the Box2D body, behind the component's back, so the step itself has to
    // notice the bad pose.
    body.SetTransform(b2Vec2(NAN, 0), 0);
    Steps(1);
    // The body goes to the origin, not back to its last good position at x = 2.
    EXPECT_EQ(body.GetPosition().x, 0.0f);
    EXPECT_EQ(body.GetPosition().y, 0.0f);
    ASSERT_NE(joint.GetJoint(), nullptr);
    EXPECT_EQ(World().GetJointCount(), 1);
    // Built from the pose at the origin: the anchor sits on the body's centre, and the next steps
    // hold the body there with finite values.
    EXPECT_NEAR(joint.GetJoint()->GetAnchorB().x, 0.0f, 1e-6f);
    Steps(5);
    EXPECT_TRUE(std::isfinite(body.GetPosition().x));
    // The first weld held the box 2 to the right of its anchor. Had it been kept, it would pull
    // the body back towards x = 2.
    EXPECT_NEAR(body.GetPosition().x, 0.0f, 0.05f);
    EXPECT_NEAR(TransformOf(go).GetPosition().x, body.GetPosition().x, 1e-6f);
}

// The joint's own stored fields.
struct StoredJoint
{
    // Field names and order stand for the stored layout, and the type string names the class the
    // data is read into. Keep them in step with the joint's own transfer.
    bool enableCollision = false;
    float breakForce = 0, breakTorque = 0;
    static const char* GetTypeString() { return "OriginWeldJoint2D"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(enableCollision, "m_EnableCollision");
        // The bool takes a single byte; the padding after it puts the floats back on an aligned
        // offset.
        t.Align();
        t.Transfer(breakForce, "m_BreakForce");
        t.Transfer(breakTorque, "m_BreakTorque");
    }
};

TEST_F(Joint2DTest, StoredLimitsRoundTripAndBadOnesAreRepaired)
{
    struct Case
    {
        float force, torque;
        float expectedForce, expectedTorque;
    };
    const float unbreakable = INFINITY;
    // Good values pass unchanged. NaN becomes infinity for either limit, a negative torque becomes
    // 0, and infinity itself is a valid stored value.
    const Case cases[] = {
        {5, 7.5f, 5, 7.5f},
        {NAN, -3, unbreakable, 0},
        {unbreakable, NAN, unbreakable, unbreakable},
    };
    for (const Case& c : cases)
    {
        auto* joint = Object::Produce<OriginWeldJoint2D>();
        joint->Reset();
        StoredJoint stored;
        // The opposite of the struct's default, so a true read back must have come from the stored
        // data.
        stored.enableCollision = true;
        stored.breakForce = c.force;
        stored.breakTorque = c.torque;
        ASSERT_TRUE(ReadOlderLayout(stored, *joint));
        // The limits are compared only after this check, which must leave the same values the
        // setters would: NaN to infinity, -3 to 0.
        joint->CheckConsistency();
        // Exact comparison works for infinity, and a NaN left unrepaired would fail it, as NaN
        // equals nothing.
        EXPECT_EQ(joint->GetBreakForce(), c.expectedForce) << c.force;
        EXPECT_EQ(joint->GetBreakTorque(), c.expectedTorque) << c.torque;
        EXPECT_TRUE(joint->GetEnableCollision());

        auto* copy = Object::Produce<OriginWeldJoint2D>();
        copy->Reset();
        // The copy gets no consistency check of its own, so the bytes written must already hold
        // the repaired limits.
        ASSERT_TRUE(ReadObjectBytes(*copy, WriteObjectBytes(*joint)));
        EXPECT_EQ(copy->GetBreakForce(), joint->GetBreakForce());
        EXPECT_EQ(copy->GetBreakTorque(), joint->GetBreakTorque());
        EXPECT_TRUE(copy->GetEnableCollision());
        // Neither joint belongs to a game object made by the fixture, so each is deleted by hand.
        Object::Delete(copy);
        Object::Delete(joint);
    }
}
}  // namespace
