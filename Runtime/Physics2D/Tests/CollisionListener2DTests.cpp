// The collision listener's settlement of collider pairs into enter, stay and exit, the script
// messages it delivers after the step, and scripts that create or destroy colliders while told.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Physics2D/NonDynamicContacts2D.h"
#include "Runtime/Physics2D/Tests/Physics2DSceneFixture.h"
#include "Runtime/Serialize/TransferKinds.h"

namespace
{
// Records the 2D messages its game object receives as "<receiver>:<message>:<other>".
class Contact2DProbe : public Vexra::Component
{
    VEXRA_DECLARE_OBJECT_CLASS(Contact2DProbe, Vexra::Component)
public:
    Contact2DProbe(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

    static inline std::vector<std::string> s_Log;
    static inline std::vector<Collision2D> s_Kept;   // records a script holds on to
    static inline int s_PointCount = 0;
    static inline bool s_CalledInsideStep = false;
    // Called on every message with the receiver (a test's own reaction).
    static inline void (*s_React)(Contact2DProbe& self, const char* message) = nullptr;

    static void Note(Object* receiver, const char* message, const char* other)
    {
        auto* self = static_cast<Contact2DProbe*>(receiver);
        s_Log.push_back(std::string(self->GetName()) + ":" + message + ":" + other);
        if (Physics2DWorld::GetWorld()->IsLocked())
            s_CalledInsideStep = true;
        if (s_React != nullptr)
            s_React(*self, message);
    }
    static void Trigger(Object* receiver, const char* message, MessageData& data)
    {
        Note(receiver, message, static_cast<Collider2D*>(data.GetObject())->GetName());
    }
    static void Collision(Object* receiver, const char* message, MessageData& data)
    {
        const auto& record = *static_cast<const Collision2D*>(data.GetPointer());
        s_Kept.push_back(record);
        s_PointCount = 0;
        for (const Collision2DContact& contact : record.contacts)
            s_PointCount += contact.pointCount;
        const Collider2D* other = record.receiver == record.colliderA ? record.GetColliderB() : record.GetColliderA();
        Note(receiver, message, other != nullptr ? other->GetName() : "-");
    }
    static void RegisterHandlers()
    {
        MessageHandler& h = MessageHandler::Get();
        const ClassType* type = GetClassTypeStatic();
#define PROBE_MESSAGE(id, kind) \
    h.RegisterMessageCallback(type, id, [](Object* r, int32_t, MessageData& d) { kind(r, &#id[1], d); }, id.parameterType)
        PROBE_MESSAGE(kOnTriggerEnter2D, Trigger);
        PROBE_MESSAGE(kOnTriggerStay2D, Trigger);
        PROBE_MESSAGE(kOnTriggerExit2D, Trigger);
        PROBE_MESSAGE(kOnCollisionEnter2D, Collision);
        PROBE_MESSAGE(kOnCollisionStay2D, Collision);
        PROBE_MESSAGE(kOnCollisionExit2D, Collision);
#undef PROBE_MESSAGE
    }
};
VEXRA_IMPLEMENT_OBJECT_CLASS(Contact2DProbe)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Contact2DProbe)

using Log = std::vector<std::string>;

class CollisionListener2DTest : public Physics2DSceneTest
{
protected:
    void RegisterTestClasses(TypeRegistry& registry) override
    {
        RegisterClass(registry, Contact2DProbe::MakeRegistration(90601));
    }
    void RegisterTestHandlers() override
    {
        Contact2DProbe::RegisterHandlers();
        Contact2DProbe::s_Log.clear();
        Contact2DProbe::s_Kept.clear();
        Contact2DProbe::s_React = nullptr;
        Contact2DProbe::s_CalledInsideStep = false;
    }
    static Log TakeLog() { return std::exchange(Contact2DProbe::s_Log, {}); }
    static CollisionListener2D& Listener() { return *Physics2DWorld::GetListener(); }
    // A world step without the report, so that several steps settle in one report.
    static void StepWorldOnly() { World().Step(0.02f, 8, 3); }

    // A static floor and a dynamic box resting on it, both probed, the box's gravity off. Objects made
// later have lower instance ids: the box is side A of the pair and is told first.
    void MakeRestingPair()
    {
        floor = &Make("Floor", {"BoxCollider2D", "Contact2DProbe"}, Vector3f(0, 0, 0));
        BoxOf(*floor).SetSize(Vector2f(10, 1));
        box = &Make("Box", {"Rigidbody2D", "BoxCollider2D", "Contact2DProbe"}, Vector3f(0, 0.99f, 0));
        BodyOf(*box).SetGravityScale(0.0f);
        BodyOf(*box).SetSleepingMode(0);
    }
    void MoveBox(float y) { BodyOf(*box).GetBody()->SetTransform(b2Vec2(0.0f, y), 0.0f); }
    GameObject* floor = nullptr;
    GameObject* box = nullptr;
};

TEST_F(CollisionListener2DTest, TouchingBodiesEnterStayAndExitWithContactPoints)
{
    MakeRestingPair();
    Steps(1);
    EXPECT_EQ(TakeLog(), (Log{"Box:OnCollisionEnter2D:Floor", "Floor:OnCollisionEnter2D:Box"}));
    EXPECT_GT(Contact2DProbe::s_PointCount, 0);
    const Collision2D& kept = Contact2DProbe::s_Kept.front();
    // The normal points toward the collider with the lower instance id.
    const Collider2D* lower = kept.GetColliderA();
    ASSERT_NE(lower, nullptr);
    const float towardA = lower == &BoxOf(*floor) ? -1.0f : 1.0f;
    EXPECT_NEAR(kept.contacts.front().normal.y, towardA, 1e-4f);
    Steps(1);
    EXPECT_EQ(TakeLog(), (Log{"Box:OnCollisionStay2D:Floor", "Floor:OnCollisionStay2D:Box"}));
    MoveBox(5.0f);
    Steps(1);
    EXPECT_EQ(TakeLog(), (Log{"Box:OnCollisionExit2D:Floor", "Floor:OnCollisionExit2D:Box"}));
    EXPECT_EQ(Contact2DProbe::s_PointCount, 0);
    EXPECT_EQ(Listener().GetPairCount(), 0u);
    EXPECT_FALSE(Contact2DProbe::s_CalledInsideStep);
}

TEST_F(CollisionListener2DTest, TouchAndSeparateBeforeOneReportGiveEnterThenExit)
{
    MakeRestingPair();
    StepWorldOnly();   // begins touching
    MoveBox(5.0f);
    StepWorldOnly();   // ends
    Listener().ReportCollisions(nullptr, true);
    EXPECT_EQ(TakeLog(), (Log{"Box:OnCollisionEnter2D:Floor", "Floor:OnCollisionEnter2D:Box",
                              "Box:OnCollisionExit2D:Floor", "Floor:OnCollisionExit2D:Box"}));
    EXPECT_EQ(Listener().GetPairCount(), 0u);
}

TEST_F(CollisionListener2DTest, SeparateAndTouchAgainBeforeOneReportStaysInStay)
{
    MakeRestingPair();
    Steps(1);
    TakeLog();
    MoveBox(5.0f);
    StepWorldOnly();
    MoveBox(0.99f);
    StepWorldOnly();
    Listener().ReportCollisions(nullptr, true);
    EXPECT_EQ(TakeLog(), (Log{"Box:OnCollisionStay2D:Floor", "Floor:OnCollisionStay2D:Box"}));
}

TEST_F(CollisionListener2DTest, SleepingPairsSendNoStayUntilABodyWakes)
{
    MakeRestingPair();
    Steps(1);
    TakeLog();
    BodyOf(*box).SetSleepState(true);
    Steps(2);
    EXPECT_EQ(TakeLog(), Log{});
    BodyOf(*box).SetSleepState(false);
    Steps(1);
    EXPECT_EQ(TakeLog(), (Log{"Box:OnCollisionStay2D:Floor", "Floor:OnCollisionStay2D:Box"}));
}

TEST_F(CollisionListener2DTest, AColliderRebuiltByASetterKeepsItsPairInStay)
{
    MakeRestingPair();
    Steps(1);
    TakeLog();
    BoxOf(*box).SetSize(Vector2f(1.2f, 1.2f));
    BoxOf(*floor).SetOffset(Vector2f(0.1f, 0));
    Steps(1);
    EXPECT_EQ(TakeLog(), (Log{"Box:OnCollisionStay2D:Floor", "Floor:OnCollisionStay2D:Box"}));
}

TEST_F(CollisionListener2DTest, TriggerPairsCarryTheOtherColliderAndNoContactPoints)
{
    MakeRestingPair();
    BoxOf(*floor).SetIsTrigger(true);
    Steps(2);
    EXPECT_EQ(TakeLog(), (Log{"Box:OnTriggerEnter2D:Floor", "Floor:OnTriggerEnter2D:Box", "Box:OnTriggerStay2D:Floor",
                              "Floor:OnTriggerStay2D:Box"}));
    const Collision2D* pair = Listener().FindPair(BoxOf(*floor), BoxOf(*box));
    ASSERT_NE(pair, nullptr);
    EXPECT_TRUE(pair->contacts.empty());
}

TEST_F(CollisionListener2DTest, AParentBodyHearsItsChildCollidersMessagesAfterIt)
{
    floor = &Make("Floor", {"BoxCollider2D", "Contact2DProbe"}, Vector3f(0, 0, 0));
    GameObject& parent = Make("Parent", {"Rigidbody2D", "Contact2DProbe"}, Vector3f(0, 0.99f, 0));
    BodyOf(parent).SetGravityScale(0.0f);
    Make("Child", {"BoxCollider2D", "Contact2DProbe"}, Vector3f(0, 0.99f, 0), 0.0f, &TransformOf(parent));
    Steps(1);
    const Log log = TakeLog();
    // The child (made last, the lower id) is told first, then its body, then the floor.
    EXPECT_EQ(log, (Log{"Child:OnCollisionEnter2D:Floor", "Parent:OnCollisionEnter2D:Floor",
                        "Floor:OnCollisionEnter2D:Child"}));
}

// A script that creates a collider touching the floor from its Enter message: the new pair does
// not disturb the delivery under way and is reported by the next step.
TEST_F(CollisionListener2DTest, CollidersCreatedFromACallbackWaitForTheNextReport)
{
    MakeRestingPair();
    static Physics2DSceneTest* s_Test;
    s_Test = this;
    Contact2DProbe::s_React = [](Contact2DProbe& self, const char* message) {
        if (std::string(self.GetName()) == "Box" && std::string(message) == "OnCollisionEnter2D")
            for (int i = 0; i < 4; ++i)
                s_Test->Make("Spawned", {"Rigidbody2D", "BoxCollider2D"}, Vector3f(2.0f + 1.1f * i, 0.99f, 0))
                    .QueryComponent<Rigidbody2D>()
                    ->SetGravityScale(0.0f);
    };
    Steps(1);
    EXPECT_EQ(TakeLog(), (Log{"Box:OnCollisionEnter2D:Floor", "Floor:OnCollisionEnter2D:Box"}));
    Contact2DProbe::s_React = nullptr;
    Steps(1);
    const Log next = TakeLog();
    EXPECT_EQ(std::count(next.begin(), next.end(), "Floor:OnCollisionEnter2D:Spawned"), 4);
}

// A script that disables the other collider from its Enter message: the pair's exit is reported at
// once from inside the delivery under way ("m_CallbacksOnDisable"), and the delivery goes on with
// the records it had copied.
TEST_F(CollisionListener2DTest, DisablingAColliderFromACallbackReportsItsExitWithinTheDelivery)
{
    MakeRestingPair();
    static GameObject* s_Floor;
    s_Floor = floor;
    Contact2DProbe::s_React = [](Contact2DProbe& self, const char* message) {
        if (std::string(self.GetName()) == "Box" && std::string(message) == "OnCollisionEnter2D")
            s_Floor->QueryComponent<BoxCollider2D>()->SetEnabled(false);
    };
    Steps(1);
    EXPECT_EQ(TakeLog(), (Log{"Box:OnCollisionEnter2D:Floor", "Box:OnCollisionExit2D:Floor", "Floor:OnCollisionExit2D:Box",
                              "Floor:OnCollisionEnter2D:Box"}));
    EXPECT_EQ(Listener().GetPairCount(), 0u);
    Contact2DProbe::s_React = nullptr;
    Steps(2);
    EXPECT_EQ(TakeLog(), Log{});
}

// A record a script keeps outlives its colliders: it then names nothing.
TEST_F(CollisionListener2DTest, AKeptRecordReadsAsEmptyAfterItsCollidersAreDestroyed)
{
    MakeRestingPair();
    Steps(1);
    ASSERT_FALSE(Contact2DProbe::s_Kept.empty());
    const Collision2D kept = Contact2DProbe::s_Kept.front();
    EXPECT_NE(kept.GetColliderA(), nullptr);
    EXPECT_NE(kept.GetRigidbodyA() != nullptr ? kept.GetRigidbodyA() : kept.GetRigidbodyB(), nullptr);
    TakeLog();
    DestroyObject(box);
    DestroyObject(floor);
    // The pair's exit was told on the way out ("m_CallbacksOnDisable"); the kept copy names nothing.
    EXPECT_EQ(TakeLog(), (Log{"Box:OnCollisionExit2D:Floor", "Floor:OnCollisionExit2D:Box"}));
    EXPECT_EQ(kept.GetColliderA(), nullptr);
    EXPECT_EQ(kept.GetColliderB(), nullptr);
    EXPECT_EQ(kept.GetRigidbodyA(), nullptr);
    EXPECT_EQ(kept.GetRigidbodyB(), nullptr);
    Steps(1);
    EXPECT_EQ(TakeLog(), Log{});
    EXPECT_EQ(Listener().GetPairCount(), 0u);
}

// Immediate destruction from a message is refused while the step's messages are delivered, so
// the remaining sends still reach live objects.
TEST_F(CollisionListener2DTest, ImmediateDestructionFromAMessageIsRefusedAndDeliveryGoesOn)
{
    MakeRestingPair();
    static GameObject* s_Floor;
    s_Floor = floor;
    Contact2DProbe::s_React = [](Contact2DProbe& self, const char* message) {
        if (std::string(self.GetName()) == "Box" && std::string(message) == "OnCollisionEnter2D")
            DestroyObject(s_Floor);
    };
    LogCapture errors;
    Steps(1);
    EXPECT_EQ(TakeLog(), (Log{"Box:OnCollisionEnter2D:Floor", "Floor:OnCollisionEnter2D:Box"}));
    EXPECT_TRUE(errors.Contains("Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                                "animation event callbacks or OnValidate. You must use Destroy instead."));
    EXPECT_EQ(Object::IDToPointer(floor->GetInstanceID()), floor);
}

// Pairs of which neither body is dynamic, which the library itself never makes contacts for: a
// kinematic body with full kinematic contacts collides with static and kinematic bodies, a trigger
// on either side triggers, and nothing else touches. Each case: a probed "Floor" (10 x 1 at the
// origin: a collider alone on the ground, or on a body of the given type) and a probed "Box" body
// resting into it, one report after one step.
TEST_F(CollisionListener2DTest, NonDynamicBodiesTouchThroughFullKinematicContactsOrATrigger)
{
    constexpr int kNoBody = -1;
    constexpr int kKinematic = kRigidbodyType2DKinematic;
    constexpr int kStatic = kRigidbodyType2DStatic;
    struct Case
    {
        const char* what;
        int floorBody;
        bool floorFull, floorTrigger;
        int boxBody;
        bool boxFull, boxTrigger;
        Log expected;
    };
    const Log collision{"Box:OnCollisionEnter2D:Floor", "Floor:OnCollisionEnter2D:Box"};
    const Log trigger{"Box:OnTriggerEnter2D:Floor", "Floor:OnTriggerEnter2D:Box"};
    const Case cases[] = {
        {"kinematic with full contacts on the ground", kNoBody, false, false, kKinematic, true, false, collision},
        {"kinematic without them on the ground", kNoBody, false, false, kKinematic, false, false, Log{}},
        {"kinematic trigger on the ground", kNoBody, false, false, kKinematic, false, true, trigger},
        {"kinematic on a ground trigger", kNoBody, false, true, kKinematic, false, false, trigger},
        {"kinematic with full contacts on a static body", kStatic, false, false, kKinematic, true, false, collision},
        {"two kinematic bodies without them", kKinematic, false, false, kKinematic, false, false, Log{}},
        {"a kinematic body on one with them", kKinematic, true, false, kKinematic, false, false, collision},
        {"two kinematic bodies, one a trigger", kKinematic, false, true, kKinematic, false, false, trigger},
        {"a static body on the ground", kNoBody, false, false, kStatic, true, false, Log{}},
        {"a static trigger on the ground", kNoBody, false, false, kStatic, false, true, Log{}},
    };
    for (const Case& c : cases)
    {
        floor = &Make("Floor", c.floorBody == kNoBody ? std::initializer_list<const char*>{"BoxCollider2D", "Contact2DProbe"}
                                                       : std::initializer_list<const char*>{"Rigidbody2D", "BoxCollider2D",
                                                                                            "Contact2DProbe"},
                      Vector3f(0, 0, 0));
        BoxOf(*floor).SetSize(Vector2f(10, 1));
        BoxOf(*floor).SetIsTrigger(c.floorTrigger);
        if (c.floorBody != kNoBody)
        {
            BodyOf(*floor).SetBodyType(c.floorBody);
            BodyOf(*floor).SetUseFullKinematicContacts(c.floorFull);
            BodyOf(*floor).SetSleepingMode(0);
        }
        box = &Make("Box", {"Rigidbody2D", "BoxCollider2D", "Contact2DProbe"}, Vector3f(0, 0.99f, 0));
        BodyOf(*box).SetBodyType(c.boxBody);
        BodyOf(*box).SetUseFullKinematicContacts(c.boxFull);
        BodyOf(*box).SetSleepingMode(0);
        BoxOf(*box).SetIsTrigger(c.boxTrigger);
        Steps(1);
        EXPECT_EQ(TakeLog(), c.expected) << c.what;
        DestroyObject(box);
        DestroyObject(floor);
        TakeLog();
        EXPECT_EQ(Physics2DWorld::GetNonDynamicContacts()->GetCount(), 0u) << c.what;
    }
}

// Such a pair lives as the library's pairs do: it stays while the shapes touch, with contact
// points and a normal, exits when the box moves away, enters again when it comes back, and a
// collider turned off ends it within its report.
TEST_F(CollisionListener2DTest, AKinematicPairStaysExitsAndEndsWithItsCollider)
{
    floor = &Make("Floor", {"BoxCollider2D", "Contact2DProbe"}, Vector3f(0, 0, 0));
    BoxOf(*floor).SetSize(Vector2f(10, 1));
    box = &Make("Box", {"Rigidbody2D", "BoxCollider2D", "Contact2DProbe"}, Vector3f(0, 0.99f, 0));
    BodyOf(*box).SetBodyType(kRigidbodyType2DKinematic);
    BodyOf(*box).SetUseFullKinematicContacts(true);
    BodyOf(*box).SetSleepingMode(0);
    Steps(2);
    EXPECT_EQ(TakeLog(), (Log{"Box:OnCollisionEnter2D:Floor", "Floor:OnCollisionEnter2D:Box", "Box:OnCollisionStay2D:Floor",
                              "Floor:OnCollisionStay2D:Box"}));
    EXPECT_EQ(Contact2DProbe::s_PointCount, 2);
    const Collision2D* pair = Listener().FindPair(BoxOf(*floor), BoxOf(*box));
    ASSERT_NE(pair, nullptr);
    ASSERT_FALSE(pair->contacts.empty());
    // The box has the lower instance id: the normal points from the floor up toward it.
    EXPECT_NEAR(pair->contacts[0].normal.y, 1.0f, 1e-5f);
    // 0.01 of overlap and the two boxes' skins of 0.01 each (b2_polygonRadius).
    EXPECT_NEAR(pair->contacts[0].separations[0], -0.03f, 1e-4f);

    MoveBox(5.0f);
    Steps(1);
    EXPECT_EQ(TakeLog(), (Log{"Box:OnCollisionExit2D:Floor", "Floor:OnCollisionExit2D:Box"}));
    EXPECT_EQ(Physics2DWorld::GetNonDynamicContacts()->GetCount(), 0u);
    MoveBox(0.99f);
    Steps(1);
    EXPECT_EQ(TakeLog(), (Log{"Box:OnCollisionEnter2D:Floor", "Floor:OnCollisionEnter2D:Box"}));

    BoxOf(*box).SetEnabled(false);
    Steps(1);
    EXPECT_EQ(TakeLog(), (Log{"Box:OnCollisionExit2D:Floor", "Floor:OnCollisionExit2D:Box"}));
    EXPECT_EQ(Physics2DWorld::GetNonDynamicContacts()->GetCount(), 0u);
    EXPECT_EQ(Listener().GetPairCount(), 0u);
}
}  // namespace
