// The step's messages: trigger enter, stay and exit with their deliveries, collision records with
// contact points, and handlers that destroy objects while records are still to be sent.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/PhysicsEvents.h"
#include "Runtime/Physics/Tests/PhysicsProbeHandlers.h"
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"
#include "Runtime/Serialize/TransferKinds.h"

namespace
{
// Records the physics messages its game object receives as "<receiver>:<message>:<other>".
class PhysicsMessageProbe : public Vexra::Component
{
    VEXRA_DECLARE_OBJECT_CLASS(PhysicsMessageProbe, Vexra::Component)
public:
    PhysicsMessageProbe(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

    static inline std::vector<std::string> s_Log;
    static inline int s_ContactCount = 0;
    static inline std::map<std::string, std::pair<Vector3f, Vector3f>> s_EnterRelativeVelocity;
    // When set, the receiver of "OnCollisionEnter" destroys the other side's game object.
    static inline bool s_DestroyOtherOnEnter = false;
    // When set, the receiver of "OnCollisionEnter" destroys the spring joint of its game object.
    static inline bool s_DestroyJointOnEnter = false;

    static void Trigger(Object* receiver, const char* message, MessageData& data)
    {
        auto* self = static_cast<Vexra::Component*>(receiver);
        auto* other = static_cast<Collider*>(data.GetObject());
        s_Log.push_back(std::string(self->GetName()) + ":" + message + ":" + other->GetName());
    }
    static void Collision(Object* receiver, const char* message, MessageData& data)
    {
        auto* self = static_cast<PhysicsMessageProbe*>(receiver);
        const auto& record = *static_cast<const CollisionRecord*>(data.GetPointer());
        Collider* other = ResolveCollider(record.flipped ? record.collider0 : record.collider1);
        s_Log.push_back(std::string(self->GetName()) + ":" + message + ":" + (other != nullptr ? other->GetName() : "-"));
        s_ContactCount = static_cast<int>(record.contacts.size());
        if (std::string(message) == "OnCollisionEnter")
        {
            // As the receiver sees it, and the other side's velocity minus the receiver's now.
            const auto velocity = [](const Collider* c) {
                const Rigidbody* body = c != nullptr ? c->GetAttachedRigidbody() : nullptr;
                return body != nullptr ? body->GetVelocity() : Vector3f(0, 0, 0);
            };
            const Collider* own = self->GetGameObject().QueryComponent<Collider>();
            s_EnterRelativeVelocity[self->GetName()] = {record.flipped ? record.relativeVelocity : -record.relativeVelocity,
                                                        velocity(other) - velocity(own)};
        }
        if (s_DestroyOtherOnEnter && std::string(message) == "OnCollisionEnter" && other != nullptr)
            DestroyObject(other->GetGameObjectPtr());
        if (s_DestroyJointOnEnter && std::string(message) == "OnCollisionEnter")
            if (auto* joint = self->GetGameObject().QueryComponent<Vexra::SpringJoint>())
                DestroyObject(joint);
    }
    static void RegisterHandlers()
    {
        RegisterPhysicsProbeHandlers<PhysicsMessageProbe>(true);
        MessageHandler& h = MessageHandler::Get();
        const ClassType* type = GetClassTypeStatic();
        h.RegisterMessageCallback(
            type, kOnJointBreak,
            [](Object* r, int32_t, MessageData& d) {
                s_Log.push_back(std::string(static_cast<Component*>(r)->GetName()) + ":OnJointBreak:" +
                                (d.GetFloat() > 0 ? "force" : "none"));
            },
            kOnJointBreak.parameterType);
        h.RegisterMessageCallback(
            type, kOnDidVelocityChange,
            [](Object*, int32_t, MessageData& d) { s_Velocities.push_back(*static_cast<const Vector3f*>(d.GetPointer())); },
            kOnDidVelocityChange.parameterType);
    }
    static inline std::vector<Vector3f> s_Velocities;
};
VEXRA_IMPLEMENT_OBJECT_CLASS(PhysicsMessageProbe)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(PhysicsMessageProbe)

// Hears only "OnTriggerEnter" and "OnTriggerExit", into PhysicsMessageProbe's log.
class TriggerEdgeProbe : public Vexra::Component
{
    VEXRA_DECLARE_OBJECT_CLASS(TriggerEdgeProbe, Vexra::Component)
public:
    TriggerEdgeProbe(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
    static void RegisterHandlers()
    {
        MessageHandler& h = MessageHandler::Get();
        h.RegisterMessageCallback(
            GetClassTypeStatic(), kOnTriggerEnter,
            [](Object* r, int32_t, MessageData& d) { PhysicsMessageProbe::Trigger(r, "OnTriggerEnter", d); },
            kOnTriggerEnter.parameterType);
        h.RegisterMessageCallback(
            GetClassTypeStatic(), kOnTriggerExit,
            [](Object* r, int32_t, MessageData& d) { PhysicsMessageProbe::Trigger(r, "OnTriggerExit", d); },
            kOnTriggerExit.parameterType);
    }
};
VEXRA_IMPLEMENT_OBJECT_CLASS(TriggerEdgeProbe)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(TriggerEdgeProbe)

class PhysicsMessageTest : public PhysicsTest
{
protected:
    void RegisterTestClasses(TypeRegistry& registry) override
    {
        RegisterClass(registry, PhysicsMessageProbe::MakeRegistration(90501));
        RegisterClass(registry, TriggerEdgeProbe::MakeRegistration(90502));
    }
    void RegisterTestHandlers() override
    {
        PhysicsMessageProbe::RegisterHandlers();
        TriggerEdgeProbe::RegisterHandlers();
        PhysicsMessageProbe::s_Log.clear();
        PhysicsMessageProbe::s_DestroyOtherOnEnter = false;
        PhysicsMessageProbe::s_DestroyJointOnEnter = false;
        PhysicsMessageProbe::s_EnterRelativeVelocity.clear();
    }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            manager->FixedUpdate(0.02f);
    }
    static std::vector<std::string> TakeLog() { return std::exchange(PhysicsMessageProbe::s_Log, {}); }
    using Log = std::vector<std::string>;
};

TEST_F(PhysicsMessageTest, AStaticSceneSendsNothing)
{
    Make("Zone", {"BoxCollider", "PhysicsMessageProbe"}, Vector3f(0, 0, 0)).QueryComponent<BoxCollider>()->SetIsTrigger(true);
    Make("Wall", {"BoxCollider", "PhysicsMessageProbe"}, Vector3f(0.5f, 0, 0));
    Steps(3);
    EXPECT_EQ(TakeLog(), Log{});
}

TEST_F(PhysicsMessageTest, ABodyPassingThroughATriggerEntersStaysAndExits)
{
    manager->SetGravity(Vector3f(0, 0, 0));
    Make("Zone", {"BoxCollider", "PhysicsMessageProbe"}, Vector3f(0, 0, 0)).QueryComponent<BoxCollider>()->SetIsTrigger(true);
    GameObject& ball = Make("Ball", {"Rigidbody", "SphereCollider", "PhysicsMessageProbe"}, Vector3f(-2, 0, 0));
    ball.QueryComponent<Rigidbody>()->SetVelocity(Vector3f(10, 0, 0));
    Steps(6);  // touches the zone in the fifth step
    const Log entering = TakeLog();
    ASSERT_GE(entering.size(), 4u);
    EXPECT_EQ(entering[0], "Zone:OnTriggerEnter:Ball");
    EXPECT_EQ(entering[1], "Ball:OnTriggerEnter:Zone");
    EXPECT_EQ(entering[2], "Zone:OnTriggerStay:Ball");
    EXPECT_EQ(entering[3], "Ball:OnTriggerStay:Zone");
    Steps(20);
    const Log later = TakeLog();
    ASSERT_GE(later.size(), 2u);
    EXPECT_EQ(later[later.size() - 2], "Zone:OnTriggerExit:Ball");
    EXPECT_EQ(later.back(), "Ball:OnTriggerExit:Zone");
    Steps(2);
    EXPECT_EQ(TakeLog(), Log{});
}

TEST_F(PhysicsMessageTest, TriggerMessagesReachTheBodiesOfCollidersOnChildren)
{
    manager->SetGravity(Vector3f(0, 0, 0));
    struct Case
    {
        bool childIsTrigger;  // the child collider of the body is the trigger, the zone a plain box
        Log entering;
    };
    const Case cases[] = {
        // A plain collider on the body's child: the body's game object hears, the child's does not.
        {false, {"Zone:OnTriggerEnter:Child", "Cart:OnTriggerEnter:Zone"}},
        // A trigger on the body's child: the child's game object and then the body's hear.
        {true, {"Child:OnTriggerEnter:Zone", "Zone:OnTriggerEnter:Child", "Cart:OnTriggerEnter:Zone"}},
    };
    for (const Case& c : cases)
    {
        GameObject& zone = Make("Zone", {"BoxCollider", "PhysicsMessageProbe"}, Vector3f(0, 0, 0));
        zone.QueryComponent<BoxCollider>()->SetIsTrigger(!c.childIsTrigger);
        GameObject& cart = Make("Cart", {"Rigidbody", "PhysicsMessageProbe"}, Vector3f(-3, 0, 0));
        GameObject& child = Make("Child", {"SphereCollider", "PhysicsMessageProbe"}, Vector3f(-2, 0, 0), &TransformOf(cart));
        child.QueryComponent<SphereCollider>()->SetIsTrigger(c.childIsTrigger);
        cart.QueryComponent<Rigidbody>()->SetVelocity(Vector3f(10, 0, 0));
        Log entering;
        for (int i = 0; i < 10 && entering.empty(); ++i)
        {
            Steps(1);
            for (const std::string& line : TakeLog())
                if (line.find("OnTriggerEnter") != std::string::npos)
                    entering.push_back(line);
        }
        EXPECT_EQ(entering, c.entering) << c.childIsTrigger;
        for (GameObject* go : {&zone, &cart})
            DestroyGameObjectHierarchy(*go);
        m_Objects.clear();
    }
}

TEST_F(PhysicsMessageTest, StaysReachOnlyPairsWithAStayHandlerAndAHandlerAddedInsidePromotesThePair)
{
    manager->SetGravity(Vector3f(0, 0, 0));
    struct Case
    {
        const char* ballProbe;
        const char* addedTo;  // the game object that gets a stay handler while the ball is inside
        Log firstStep, secondStep, afterAdding;
        size_t stayPairsBefore;  // pairs kept for stays before anything is added
    };
    const Log enters = {"Zone:OnTriggerEnter:Ball", "Ball:OnTriggerEnter:Zone"};
    const Case cases[] = {
        // Nobody handles the stay: the pair only enters (and exits below) and is kept for the exit alone.
        {"TriggerEdgeProbe", nullptr, enters, {}, {}, 0},
        // A stay handler on the body's game object: the stays follow the enters from the first step.
        {"PhysicsMessageProbe", nullptr,
         {"Zone:OnTriggerEnter:Ball", "Ball:OnTriggerEnter:Zone", "Ball:OnTriggerStay:Zone"},
         {"Ball:OnTriggerStay:Zone"},
         {"Ball:OnTriggerStay:Zone"},
         1},
        // A stay handler added while inside, to the body's game object and to the static trigger's.
        {"TriggerEdgeProbe", "Ball", enters, {}, {"Ball:OnTriggerStay:Zone"}, 0},
        {"TriggerEdgeProbe", "Zone", enters, {}, {"Zone:OnTriggerStay:Ball"}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.ballProbe) + " " + (c.addedTo != nullptr ? c.addedTo : "-"));
        GameObject& zone = Make("Zone", {"BoxCollider", "TriggerEdgeProbe"}, Vector3f(0, 0, 0));
        zone.QueryComponent<BoxCollider>()->SetIsTrigger(true);
        GameObject& ball = Make("Ball", {"Rigidbody", "SphereCollider", c.ballProbe}, Vector3f(0, 0, 0));
        Steps(1);
        EXPECT_EQ(TakeLog(), c.firstStep);
        Steps(1);
        EXPECT_EQ(TakeLog(), c.secondStep);
        EXPECT_EQ(manager->GetEvents().GetStayPairCount(), c.stayPairsBefore);
        if (c.addedTo != nullptr)
        {
            // The new probe hears the stays; the edge probe already there hears none.
            AddComponentByName(std::string(c.addedTo) == "Ball" ? ball : zone, "PhysicsMessageProbe", nullptr);
            EXPECT_EQ(manager->GetEvents().GetStayPairCount(), 1u);
        }
        Steps(1);
        EXPECT_EQ(TakeLog(), c.afterAdding);
        // Out of the zone: the exits, and no stay in the leaving step.
        TransformOf(ball).SetPosition(Vector3f(10, 0, 0));
        Steps(1);
        const Log leaving = TakeLog();
        EXPECT_EQ(std::count(leaving.begin(), leaving.end(), "Zone:OnTriggerExit:Ball"),
                  c.addedTo != nullptr && std::string(c.addedTo) == "Zone" ? 2 : 1);
        EXPECT_EQ(std::count_if(leaving.begin(), leaving.end(),
                                [](const std::string& line) { return line.find("OnTriggerStay") != std::string::npos; }),
                  0);
        for (GameObject* go : {&zone, &ball})
            DestroyGameObjectHierarchy(*go);
        m_Objects.clear();
        Steps(1);
        TakeLog();
    }
}

TEST_F(PhysicsMessageTest, StaysOfSeveralPairsFollowTheOrderOfTheirShapes)
{
    manager->SetGravity(Vector3f(0, 0, 0));
    Make("Zone", {"BoxCollider", "PhysicsMessageProbe"}, Vector3f(0, 0, 0)).QueryComponent<BoxCollider>()->SetIsTrigger(true);
    std::vector<std::pair<const physx::PxShape*, std::string>> balls;
    for (const char* name : {"C", "A", "B", "D"})
    {
        GameObject& ball = Make(name, {"Rigidbody", "SphereCollider", "TriggerEdgeProbe"}, Vector3f(0, 0, 0));
        ball.QueryComponent<SphereCollider>()->SetRadius(0.1f);
        balls.emplace_back(ball.QueryComponent<SphereCollider>()->GetShape(), std::string("Zone:OnTriggerStay:") + name);
    }
    std::sort(balls.begin(), balls.end());
    Log expected;
    for (const auto& ball : balls)
        expected.push_back(ball.second);
    Steps(1);
    TakeLog();
    Steps(1);
    EXPECT_EQ(TakeLog(), expected);
}

TEST_F(PhysicsMessageTest, DisablingAColliderInsideATriggerForgetsThePairWithoutAnExit)
{
    manager->SetGravity(Vector3f(0, 0, 0));
    Make("Zone", {"BoxCollider", "PhysicsMessageProbe"}, Vector3f(0, 0, 0)).QueryComponent<BoxCollider>()->SetIsTrigger(true);
    GameObject& ball = Make("Ball", {"Rigidbody", "SphereCollider", "PhysicsMessageProbe"}, Vector3f(0, 0, 0));
    Steps(2);
    EXPECT_EQ(TakeLog().front(), "Zone:OnTriggerEnter:Ball");
    ball.QueryComponent<SphereCollider>()->SetEnabled(false);
    Steps(2);
    EXPECT_EQ(TakeLog(), Log{});
    EXPECT_EQ(manager->GetEvents().GetTouchingPairCount(), 0u);
    // Enabled again inside: a new enter.
    ball.QueryComponent<SphereCollider>()->SetEnabled(true);
    Steps(1);
    const Log again = TakeLog();
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.front(), "Zone:OnTriggerEnter:Ball");
}

TEST_F(PhysicsMessageTest, ATriggerRebuiltAroundABodyExitsBeforeItsNewShapeEnters)
{
    manager->SetGravity(Vector3f(0, 0, 0));
    BoxCollider& zone = *Make("Zone", {"BoxCollider", "PhysicsMessageProbe"}, Vector3f(0, 0, 0)).QueryComponent<BoxCollider>();
    zone.SetIsTrigger(true);
    Make("Ball", {"Rigidbody", "SphereCollider", "PhysicsMessageProbe"}, Vector3f(0, 0, 0));
    Steps(2);
    TakeLog();
    // A new size gives the zone a new shape: the old pair exits, the new one enters and stays.
    zone.SetSize(Vector3f(2, 2, 2));
    Steps(1);
    EXPECT_EQ(TakeLog(), (Log{"Zone:OnTriggerExit:Ball", "Ball:OnTriggerExit:Zone", "Zone:OnTriggerEnter:Ball",
                              "Ball:OnTriggerEnter:Zone", "Zone:OnTriggerStay:Ball", "Ball:OnTriggerStay:Zone"}));
    Steps(1);
    EXPECT_EQ(TakeLog(), (Log{"Zone:OnTriggerStay:Ball", "Ball:OnTriggerStay:Zone"}));
}

TEST_F(PhysicsMessageTest, ForceRecreateColliderGivesAnEnabledColliderANewShape)
{
    manager->SetGravity(Vector3f(0, 0, 0));
    GameObject& zoneObject = Make("Zone", {"BoxCollider", "PhysicsMessageProbe"}, Vector3f(0, 0, 0));
    BoxCollider& zone = *zoneObject.QueryComponent<BoxCollider>();
    zone.SetIsTrigger(true);
    Make("Ball", {"Rigidbody", "SphereCollider", "PhysicsMessageProbe"}, Vector3f(0, 0, 0));
    Steps(2);
    TakeLog();
    MessageData none;
    // A new shape: the old pair exits, the new one enters and stays.
    zoneObject.SendMessage(kForceRecreateCollider, none);
    Steps(1);
    EXPECT_EQ(TakeLog(), (Log{"Zone:OnTriggerExit:Ball", "Ball:OnTriggerExit:Zone", "Zone:OnTriggerEnter:Ball",
                              "Ball:OnTriggerEnter:Zone", "Zone:OnTriggerStay:Ball", "Ball:OnTriggerStay:Zone"}));
    // A disabled collider stays without a shape.
    zone.SetEnabled(false);
    zoneObject.SendMessage(kForceRecreateCollider, none);
    EXPECT_EQ(zone.GetShape(), nullptr);
    Steps(1);
    EXPECT_EQ(TakeLog(), Log{});
}

TEST_F(PhysicsMessageTest, ACollidersShapeLeavingItsBodyForgetsItsPairsAtOnce)
{
    Make("Floor", {"BoxCollider"}, Vector3f(0, -0.5f, 0)).QueryComponent<BoxCollider>()->SetSize(Vector3f(10, 1, 10));
    GameObject& crate = Make("Crate", {"Rigidbody", "BoxCollider", "PhysicsMessageProbe"}, Vector3f(0, 0.5f, 0));
    Steps(2);
    ASSERT_EQ(manager->GetEvents().GetTouchingPairCount(), 1u);
    TakeLog();
    // The body goes: the crate's shape on its actor is released and the collider takes a static
    // actor of its own; the old shape's pair goes with it (a later shape at the same address must
    // not be taken for it).
    DestroyObject(crate.QueryComponent<Rigidbody>());
    EXPECT_EQ(manager->GetEvents().GetTouchingPairCount(), 0u);
    Steps(1);
    EXPECT_EQ(TakeLog(), Log{});
}

TEST_F(PhysicsMessageTest, ACollisionReachesBothSidesWithItsContactPoints)
{
    Make("Floor", {"BoxCollider", "PhysicsMessageProbe"}, Vector3f(0, -0.5f, 0))
        .QueryComponent<BoxCollider>()
        ->SetSize(Vector3f(10, 1, 10));
    Make("Crate", {"Rigidbody", "BoxCollider", "PhysicsMessageProbe"}, Vector3f(0, 0.6f, 0));
    Steps(10);
    const Log log = TakeLog();
    ASSERT_GE(log.size(), 4u);
    // The first contact: an enter to each side, then stays.
    const bool crateFirst = log[0] == "Crate:OnCollisionEnter:Floor";
    EXPECT_EQ(log[0], crateFirst ? "Crate:OnCollisionEnter:Floor" : "Floor:OnCollisionEnter:Crate");
    EXPECT_EQ(log[1], crateFirst ? "Floor:OnCollisionEnter:Crate" : "Crate:OnCollisionEnter:Floor");
    EXPECT_NE(log[2].find("OnCollisionStay"), std::string::npos);
    EXPECT_GE(PhysicsMessageProbe::s_ContactCount, 1);
    // Each side sees the other's velocity minus its own (the static floor counts as still), so the
    // two see opposite velocities, and the crate's is not zero as it lands.
    const auto [crateSees, crateExpects] = PhysicsMessageProbe::s_EnterRelativeVelocity["Crate"];
    const auto [floorSees, floorExpects] = PhysicsMessageProbe::s_EnterRelativeVelocity["Floor"];
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(crateSees[axis], crateExpects[axis], 1e-6f) << axis;
        EXPECT_NEAR(floorSees[axis], floorExpects[axis], 1e-6f) << axis;
        EXPECT_NEAR(floorSees[axis], -crateSees[axis], 1e-6f) << axis;
    }
    EXPECT_GT(std::fabs(crateSees.y), 1e-3f);
}

TEST_F(PhysicsMessageTest, AHandlerThatDestroysTheOtherSideDoesNotBreakTheRecordsLeft)
{
    PhysicsMessageProbe::s_DestroyOtherOnEnter = true;
    Make("Floor", {"BoxCollider"}, Vector3f(0, -0.5f, 0)).QueryComponent<BoxCollider>()->SetSize(Vector3f(20, 1, 20));
    // Two crates landing in the same step, each destroying what it touches on entering; the floor
    // has no probe, so only the crates hear and the first one destroys the floor.
    Make("A", {"Rigidbody", "BoxCollider", "PhysicsMessageProbe"}, Vector3f(-3, 0.6f, 0));
    Make("B", {"Rigidbody", "BoxCollider", "PhysicsMessageProbe"}, Vector3f(3, 0.6f, 0));
    Steps(10);
    const Log log = TakeLog();
    ASSERT_GE(log.size(), 1u);
    EXPECT_EQ(log[0].substr(1), ":OnCollisionEnter:Floor");
    // The second crate's record names a floor that is gone: it hears nothing naming it.
    for (size_t i = 1; i < log.size(); ++i)
        EXPECT_EQ(log[i].find(":Floor"), std::string::npos) << log[i];
    m_Objects.erase(m_Objects.begin());  // the floor is destroyed
}
TEST_F(PhysicsMessageTest, ASpringHoldsItsBodyUntilTheLoadBreaksItOnce)
{
    GameObject& ball = Make("Ball", {"Rigidbody", "SphereCollider", "SpringJoint", "PhysicsMessageProbe"}, Vector3f(0, 5, 0));
    auto& spring = *ball.QueryComponent<Vexra::SpringJoint>();
    spring.SetSpring(100);
    spring.SetDamper(5);
    Steps(200);
    // Hangs where the spring carries its weight: 9.81 / 100 below its anchor.
    EXPECT_NEAR(ball.QueryComponent<Rigidbody>()->GetPosition().y, 5 - 0.0981f, 0.03f);
    EXPECT_EQ(TakeLog(), Log{});

    ball.QueryComponent<Rigidbody>()->AddForce(Vector3f(0, -600, 0), kForceModeImpulse);
    spring.SetBreakForce(50);
    Steps(3);
    EXPECT_EQ(TakeLog(), Log{"Ball:OnJointBreak:force"});
    EXPECT_EQ(ball.QueryComponent<Vexra::SpringJoint>(), nullptr);
    Steps(3);
    EXPECT_EQ(TakeLog(), Log{});
}

TEST_F(PhysicsMessageTest, ASpringBreaksWhenItsTorqueAboutTheBodyPassesTheBreakTorque)
{
    struct Case
    {
        Vector3f anchor;  // on the ball, in its own frame
        float breakTorque;
        bool breaks;
    };
    // Carrying the ball's weight (9.81 N) at 1 m from its centre turns it with about 9.81 N m.
    const Case cases[] = {
        {Vector3f(1, 0, 0), 5.0f, true},
        {Vector3f(1, 0, 0), 1000.0f, false},
        {Vector3f(0, 0, 0), 5.0f, false},  // at the centre the spring turns nothing
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.breakTorque);
        GameObject& ball = Make("Ball", {"Rigidbody", "SphereCollider", "SpringJoint", "PhysicsMessageProbe"}, Vector3f(0, 5, 0));
        auto& spring = *ball.QueryComponent<Vexra::SpringJoint>();
        spring.SetAnchor(c.anchor);
        spring.SetSpring(100);
        spring.SetDamper(5);
        spring.SetBreakTorque(c.breakTorque);
        Steps(50);
        EXPECT_EQ(TakeLog(), c.breaks ? Log{"Ball:OnJointBreak:force"} : Log{});
        EXPECT_EQ(ball.QueryComponent<Vexra::SpringJoint>() == nullptr, c.breaks);
        DestroyGameObjectHierarchy(ball);
        m_Objects.clear();
    }
}

TEST_F(PhysicsMessageTest, AJointDestroyedInTheStepItBreaksIsNotReported)
{
    Make("Floor", {"BoxCollider"}, Vector3f(0, -0.5f, 0)).QueryComponent<BoxCollider>()->SetSize(Vector3f(10, 1, 10));
    // Touching the floor and stretched past its break force from the start: the first step both
    // breaks the joint and reports the contact, whose "OnCollisionEnter" handler destroys the joint
    // before the break is processed.
    GameObject& ball = Make("Ball", {"Rigidbody", "SphereCollider", "SpringJoint", "PhysicsMessageProbe"}, Vector3f(0, 0.45f, 0));
    auto& spring = *ball.QueryComponent<Vexra::SpringJoint>();
    spring.SetSpring(1000);
    spring.SetConnectedAnchor(Vector3f(0, 0.7f, 0));  // already stretched: breaks in the first step
    spring.SetBreakForce(1e-3f);
    ball.QueryComponent<Rigidbody>()->SetVelocity(Vector3f(0, -10, 0));
    PhysicsMessageProbe::s_DestroyJointOnEnter = true;
    Steps(1);
    const Log log = TakeLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "Ball:OnCollisionEnter:Floor");
    for (const std::string& line : log)
        EXPECT_EQ(line.find("OnJointBreak"), std::string::npos) << line;
    EXPECT_EQ(ball.QueryComponent<Vexra::SpringJoint>(), nullptr);
}

TEST_F(PhysicsMessageTest, AWrittenBackBodyTellsItsVelocityToItsGameObjectsListeners)
{
    PhysicsMessageProbe::s_Velocities.clear();
    GameObject& heard = Make("Heard", {"Rigidbody", "SphereCollider", "PhysicsMessageProbe"}, Vector3f(0, 10, 0));
    Make("Unheard", {"Rigidbody", "SphereCollider"}, Vector3f(5, 10, 0));
    Steps(2);
    ASSERT_EQ(PhysicsMessageProbe::s_Velocities.size(), 2u);
    EXPECT_EQ(PhysicsMessageProbe::s_Velocities.back(), heard.QueryComponent<Rigidbody>()->GetVelocity());
    EXPECT_LT(PhysicsMessageProbe::s_Velocities.back().y, 0.0f);
}

TEST_F(PhysicsMessageTest, AJointCannotConnectItsOwnBody)
{
    GameObject& go = Make("Self", {"Rigidbody", "SpringJoint"}, Vector3f(0, 0, 0));
    auto& spring = *go.QueryComponent<Vexra::SpringJoint>();
    LogCapture log;
    spring.SetConnectedBody(go.QueryComponent<Rigidbody>());
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0].message, "A joint can't connect the body to itself.");
    EXPECT_EQ(spring.GetConnectedBody(), nullptr);
}
}  // namespace
