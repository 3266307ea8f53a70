// The 3D physics members through their managed forwarders: the ray and overlap edge cases, the hit
// records' collider wrappers, rigid bodies, colliders and joints, the managed collision the
// collision messages carry to scripts and the character controller's hit record.
#include <cmath>
#include <functional>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Mono/CollisionArgument.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/PhysicsEvents.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
using VexraEngine::Physics;
using Hits = cv::Array<VexraEngine::RaycastHit>;

// Fixture for the tests below. Make builds a placed object and returns the managed wrapper, and
// Marked supplies a pre-filled hit record, so a test can tell a field the engine wrote from one it
// left alone.
class PhysicsBindingsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so the queries below are not
        // reached without a physics scene.
        ASSERT_NE(GetPhysicsScene(), nullptr);
    }
    // A game object at position with the named components; the wrapper of its component T.
    template <class T>
    ScriptingObject* Make(const char* name, std::initializer_list<const char*> components, const Vector3f& position,
                          const Vector3f& scale = Vector3f(1, 1, 1))
    {
        GameObject* go = MakeGameObject(name);
        Transform& transform = TransformOf(go);
        // Position and scale are set before the components are added, so a collider or body is
        // created with its transform already in place. A later change of the transform has to
        // reach it by another path, which the bounds and parenting tests exercise.
        transform.SetPosition(position);
        transform.SetLocalScale(scale);
        for (const char* component : components)
            AddComponentByName(*go, component, nullptr);
        // T picks which of the added components is returned and has to be among the names:
        // Make<SphereCollider> with {"Rigidbody", "SphereCollider"} adds both and wraps the
        // collider.
        return Wrap(go->QueryComponent<T>());
    }
    // A hit record with values no cast can produce: a negative distance and a non-null collider.
    // An untouched array element still reads -7, and a miss has to clear the collider actively for
    // a null check to pass. The point and normal are not marked.
    static VexraEngine::RaycastHit Marked()
    {
        VexraEngine::RaycastHit hit;
        hit.m_Distance = -7.0f;
        // The pointer does not refer to a collider, so it may be compared but not dereferenced or
        // handed to a getter that follows it.
        hit.m_Collider = reinterpret_cast<VexraEngine::Collider*>(Physics::StaticClass());   // anything but null
        return hit;
    }
};

// Positive infinity, passed as the distance for a cast without a limit.
constexpr float kInf = __builtin_huge_valf();
constexpr const char* kNoObject = "Object reference not set to an instance of an object";

// The physics settings and the layer names for the tests that read them, at their defaults
// (queries hit triggers; layer 0 "Default", layer 2 "Ignore Raycast").
class ScopedPhysicsSettings
{
public:
    // Creates both managers, resets them to their defaults and registers each in its global slot.
    // The slots hold one object each, so two of these scopes must not overlap within a test.
    ScopedPhysicsSettings()
    {
        m_Physics = Object::Produce<PhysicsManager>();
        m_Physics->Reset();
        SetGameManager(kPhysicsManager, m_Physics);
        m_Tags = Object::Produce<TagManager>();
        m_Tags->Reset();
        SetGameManager(kTagManager, m_Tags);
    }
    // Each slot is cleared before its object is deleted, so no lookup can find a manager that is
    // already gone. The teardown runs in the reverse order of the constructor.
    ~ScopedPhysicsSettings()
    {
        SetGameManager(kTagManager, nullptr);
        Object::Delete(m_Tags);
        SetGameManager(kPhysicsManager, nullptr);
        Object::Delete(m_Physics);
    }
    // The registered manager itself, so a setting changed through it applies to the casts that
    // follow. The reference is good only while this scope lives.
    PhysicsManager& Physics() { return *m_Physics; }

private:
    PhysicsManager* m_Physics = nullptr;
    TagManager* m_Tags = nullptr;
};
}  // namespace

// Brackets the shortest direction that still casts: a length of 9.9e-6 is refused and 2e-5 is
// accepted. All four ray-cast entry points have to agree on the refusal, each reporting it in its
// own way.
TEST_F(PhysicsBindingsTest, DirectionsTooShortToCastQueryNothingAndLongerOnesAreNormalised)
{
    // A unit box centred on the origin has its top at y = 0.5, so a ray straight down from y = 5
    // travels 4.5.
    ScriptingObject* box = Make<BoxCollider>("Floor", {"BoxCollider"}, Vector3f(0, 0, 0));
    const Vector3f origin(0, 5, 0);
    for (const Vector3f& none : {Vector3f(0, 0, 0), Vector3f(1e-6f, 0, 0), Vector3f(0, -9.9e-6f, 0)})
    {
        SCOPED_TRACE(none.y);
        Hits* all = Physics::RaycastAll(origin, none, kInf, -1, 0);
        // A refused direction gives an empty array, not null, so a script can read its length
        // without a check.
        ASSERT_NE(all, nullptr);
        EXPECT_EQ(all->Length(), 0);
        Hits* results = Hits::New(2);
        (*results)[0] = Marked();
        EXPECT_EQ(Physics::RaycastNonAlloc(origin, none, results, kInf, -1, 0), 0);
        EXPECT_EQ((*results)[0].m_Distance, -7.0f);   // untouched
        // The single-hit form differs from the array form here: with nothing cast it still clears
        // the record's collider, while the array form leaves the marked element as it was.
        VexraEngine::RaycastHit hit = Marked();
        EXPECT_FALSE(Physics::Internal_Raycast(origin, none, &hit, kInf, -1, 0));
        EXPECT_EQ(hit.m_Collider, nullptr);
        EXPECT_FALSE(Physics::Internal_RaycastTest(origin, none, kInf, -1, 0));
    }
    // Every length of a downward direction gives the unit direction's hit: distance 4.5 to the top.
    for (const float length : {2e-5f, 1.0f, 3.0f, 1e6f})
    {
        SCOPED_TRACE(length);
        const Vector3f down(0, -length, 0);
        VexraEngine::RaycastHit hit = Marked();
        // Fatal, because the checks below read a record that holds a real hit only when the cast
        // succeeded.
        ASSERT_TRUE(Physics::Internal_Raycast(origin, down, &hit, kInf, -1, 0));
        EXPECT_NEAR(hit.m_Distance, 4.5f, 1e-4f);
        EXPECT_NEAR(hit.m_Point.y, 0.5f, 1e-4f);
        EXPECT_NEAR(hit.m_Normal.y, 1.0f, 1e-4f);
        EXPECT_EQ(static_cast<ScriptingObject*>(hit.m_Collider), box);
        // The limits 4.6 and 4.4 enclose the true distance of 4.5. Were the direction not
        // normalised, a length of 3 would reach 13.2 at limit 4.4 and wrongly hit, and a length of
        // 2e-5 would reach only 0.000092 at limit 4.6 and wrongly miss.
        EXPECT_TRUE(Physics::Internal_RaycastTest(origin, down, 4.6f, -1, 0));
        EXPECT_FALSE(Physics::Internal_RaycastTest(origin, down, 4.4f, -1, 0));   // distance along the unit ray
        Hits* all = Physics::RaycastAll(origin, down, kInf, -1, 0);
        ASSERT_EQ(all->Length(), 1);
        EXPECT_EQ(static_cast<ScriptingObject*>((*all)[0].m_Collider), box);
        EXPECT_NEAR((*all)[0].m_Distance, 4.5f, 1e-4f);
    }
}

// Three unit boxes stand in a row along +z with their near faces at 1.5, 3.5 and 5.5. The result
// has to be sorted before it is cut to the array: a short array keeps the nearest hits, not just
// the first ones found.
TEST_F(PhysicsBindingsTest, NonAllocFillsAtMostTheArrayNearestFirstAndLeavesTheRest)
{
    ScriptingObject* near = Make<BoxCollider>("Near", {"BoxCollider"}, Vector3f(0, 0, 2));
    ScriptingObject* middle = Make<BoxCollider>("Middle", {"BoxCollider"}, Vector3f(0, 0, 4));
    Make<BoxCollider>("Far", {"BoxCollider"}, Vector3f(0, 0, 6));
    // The direction has length 2, yet the distances are expected in world units: 1.5 to the first
    // box, not 0.75.
    const Vector3f origin(0, 0, 0), forward(0, 0, 2);
    struct Case
    {
        int32_t length;
        int32_t written;
    };
    // The lengths cover an empty array, two that cut the hits short, an exact fit and one with
    // room to spare. The count returned is the smaller of the length and the three hits.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{5, 3}})
    {
        SCOPED_TRACE(c.length);
        Hits* results = Hits::New(c.length);
        for (VexraEngine::RaycastHit& hit : *results)
            hit = Marked();
        // Fatal, because the loops below index by the expected count and rely on that many
        // elements having been filled.
        ASSERT_EQ(Physics::RaycastNonAlloc(origin, forward, results, kInf, -1, 0), c.written);
        if (c.written >= 1)
        {
            EXPECT_EQ(static_cast<ScriptingObject*>((*results)[0].m_Collider), near);
        }
        if (c.written >= 2)
        {
            EXPECT_EQ(static_cast<ScriptingObject*>((*results)[1].m_Collider), middle);
        }
        // The near faces are 2 apart, so element 2 has to read 1.5 + 4 = 5.5.
        for (int32_t i = 0; i < c.written; ++i)
            EXPECT_NEAR((*results)[i].m_Distance, 1.5f + 2.0f * static_cast<float>(i), 1e-4f);
        // Elements past the returned count keep their old contents, so a caller has to go by the
        // count and not by the array's length.
        for (int32_t i = c.written; i < c.length; ++i)
            EXPECT_EQ((*results)[i].m_Distance, -7.0f) << "element " << i << " was written";
    }
    // A null array raises an exception naming the parameter; only a zero-length one is answered
    // with a count of 0.
    EXPECT_MANAGED_THROW(Physics::RaycastNonAlloc(origin, forward, nullptr, kInf, -1, 0), System::NullReferenceException,
                         "results");
}

// The ray falls at x = 0, while the box spans x from 9.5 to 10.5 and the ball from 11.5 to 12.5,
// so neither is in its path.
TEST_F(PhysicsBindingsTest, MissesLeaveTheColliderNullAndOverlapsGiveArraysNeverNull)
{
    ScriptingObject* box = Make<BoxCollider>("Box", {"BoxCollider"}, Vector3f(10, 0, 0));
    ScriptingObject* ball = Make<SphereCollider>("Ball", {"SphereCollider"}, Vector3f(12, 0, 0));
    VexraEngine::RaycastHit hit = Marked();
    EXPECT_FALSE(Physics::Internal_Raycast(Vector3f(0, 5, 0), Vector3f(0, -1, 0), &hit, kInf, -1, 0));
    EXPECT_EQ(hit.m_Collider, nullptr);
    EXPECT_EQ(Physics::RaycastAll(Vector3f(0, 5, 0), Vector3f(0, -1, 0), kInf, -1, 0)->Length(), 0);

    auto* none = Physics::OverlapSphere(Vector3f(0, 0, 0), 1.0f, -1, 0);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Length(), 0);
    // The query sphere spans x from 10.25 to 11.75 and so reaches 0.25 into the box on one side
    // and 0.25 into the ball on the other.
    auto* both = Physics::OverlapSphere(Vector3f(11, 0, 0), 0.75f, -1, 0);
    ASSERT_EQ(both->Length(), 2);
    // An overlap has no nearest-first rule, so the test accepts the two colliders in either order.
    const bool inOrder = static_cast<ScriptingObject*>((*both)[0]) == box && static_cast<ScriptingObject*>((*both)[1]) == ball;
    const bool reversed = static_cast<ScriptingObject*>((*both)[0]) == ball && static_cast<ScriptingObject*>((*both)[1]) == box;
    EXPECT_TRUE(inOrder || reversed);
    // The layer mask is passed on: layer 0 left out finds nothing.
    EXPECT_EQ(Physics::OverlapSphere(Vector3f(11, 0, 0), 0.75f, ~1, 0)->Length(), 0);
}

// A cast through one collider ignores whatever stands in front of it, and the bounds are those of
// the shape in world space, with scale and rotation applied.
TEST_F(PhysicsBindingsTest, ACollidersOwnRayCastSeesOnlyItAndItsBoundsCoverItsWorldShape)
{
    ScriptingObject* front = Make<BoxCollider>("Front", {"BoxCollider"}, Vector3f(0, 0, 2));
    ScriptingObject* back = Make<SphereCollider>("Back", {"SphereCollider"}, Vector3f(0, 0, 5), Vector3f(2, 2, 2));
    auto* backCollider = static_cast<VexraEngine::Collider*>(back);
    VexraEngine::RaycastHit hit = Marked();
    // The front box's near face at z = 1.5 is crossed first, but the cast has to report the
    // sphere, whose surface begins at 5 - 1 = 4.
    ASSERT_TRUE(backCollider->Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), &hit, kInf));
    EXPECT_EQ(static_cast<ScriptingObject*>(hit.m_Collider), back);
    EXPECT_NEAR(hit.m_Distance, 4.0f, 1e-4f);   // radius 0.5 scaled by 2
    hit = Marked();
    // A limit of 3.9 stops just short of the surface at 4. The miss also has to null the marked
    // collider, as in the scene-wide cast.
    EXPECT_FALSE(backCollider->Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), &hit, 3.9f));
    EXPECT_EQ(hit.m_Collider, nullptr);

    auto* box = static_cast<VexraEngine::BoxCollider*>(front);
    box->set_size(Vector3f(2, 4, 6));
    box->set_center(Vector3f(1, 0, 0));
    EXPECT_EQ(box->get_size(), Vector3f(2, 4, 6));
    EXPECT_EQ(box->get_center(), Vector3f(1, 0, 0));
    // The extent is half the size, so a size of (2, 4, 6) gives extents (1, 2, 3), and the centre
    // is the object's position plus the local offset of 1 along x.
    AABB bounds = box->get_bounds();
    EXPECT_NEAR(bounds.GetCenter().x, 1.0f, 1e-5f);
    EXPECT_NEAR(bounds.GetExtent().y, 2.0f, 1e-5f);
    // A quarter turn about y swaps the x and z extents.
    TransformOf(static_cast<Collider*>(Native(front))->GetGameObjectPtr())
        .SetRotation(Quaternionf(0, std::sin(0.7853982f), 0, std::cos(0.7853982f)));
    // The quaternion is built from half the turn, 0.785 radians for 90 degrees. The bounds are
    // read again with no simulation step in between, so they have to follow the transform at once:
    // x now gets the old z extent of 3 and z the old x extent of 1.
    bounds = box->get_bounds();
    EXPECT_NEAR(bounds.GetExtent().x, 3.0f, 1e-4f);
    EXPECT_NEAR(bounds.GetExtent().z, 1.0f, 1e-4f);

    auto* sphere = static_cast<VexraEngine::SphereCollider*>(back);
    sphere->set_radius(1.5f);
    EXPECT_EQ(sphere->get_radius(), 1.5f);
    // The radius is stored unscaled, while the bounds apply the object's scale: 1.5 times 2 gives
    // 3.
    EXPECT_NEAR(sphere->get_bounds().GetExtent().x, 3.0f, 1e-5f);
    // A disabled collider answers no cast, not even one aimed at it directly; the same ray hit it
    // before.
    backCollider->set_enabled(false);
    EXPECT_FALSE(backCollider->get_enabled());
    EXPECT_FALSE(backCollider->Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), &hit, kInf));
}

// Values are set through the managed wrapper and partly read back from the native object, which
// shows that the setters reach the engine and do not just store a managed copy.
TEST_F(PhysicsBindingsTest, BodiesTakeTheirSettingsAndJointsConnectToBodiesOrTheWorld)
{
    ScriptingObject* bodyWrapper = Make<Rigidbody>("Body", {"Rigidbody", "SphereCollider"}, Vector3f(0, 3, 0));
    auto* body = static_cast<VexraEngine::Rigidbody*>(bodyWrapper);
    Rigidbody& native = *static_cast<Rigidbody*>(Native(bodyWrapper));
    body->set_mass(4.0f);
    body->set_drag(0.5f);
    body->set_angularDrag(0.25f);
    body->set_useGravity(false);
    EXPECT_EQ(native.GetMass(), 4.0f);
    EXPECT_EQ(body->get_drag(), 0.5f);
    EXPECT_EQ(body->get_angularDrag(), 0.25f);
    EXPECT_FALSE(native.GetUseGravity());
    body->set_velocity(Vector3f(1, 2, 3));
    EXPECT_EQ(body->get_velocity(), Vector3f(1, 2, 3));
    body->set_freezeRotation(true);
    // The single managed flag stands for three constraint bits, one for each rotation axis.
    // Clearing it leaves 0 here because no position constraint was set.
    EXPECT_EQ(native.GetConstraints(), kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ);
    body->set_freezeRotation(false);
    EXPECT_EQ(native.GetConstraints(), 0);
    body->set_isKinematic(true);
    EXPECT_TRUE(body->get_isKinematic());
    // The collider was added to the same game object as the body, so its attached body has to be
    // the very wrapper that Make returned.
    EXPECT_EQ(static_cast<ScriptingObject*>(static_cast<VexraEngine::Collider*>(
                  Wrap(native.GetGameObject().QueryComponent<SphereCollider>()))->get_attachedRigidbody()),
              bodyWrapper);

    ScriptingObject* other = Make<Rigidbody>("Other", {"Rigidbody"}, Vector3f(0, 6, 0));
    // The components are added in the order listed, so the body is already on the object when the
    // joint is added.
    ScriptingObject* jointWrapper = Make<Vexra::SpringJoint>("Hanging", {"Rigidbody", "SpringJoint"}, Vector3f(0, 0, 0));
    auto* joint = static_cast<VexraEngine::SpringJoint*>(jointWrapper);
    EXPECT_EQ(joint->get_connectedBody(), nullptr);   // the world
    joint->set_connectedBody(static_cast<VexraEngine::Rigidbody*>(other));
    EXPECT_EQ(static_cast<ScriptingObject*>(joint->get_connectedBody()), other);
    joint->set_maxDistance(2.5f);
    joint->set_spring(7.0f);
    EXPECT_EQ(static_cast<Vexra::SpringJoint*>(Native(jointWrapper))->GetMaxDistance(), 2.5f);
    EXPECT_EQ(static_cast<Vexra::SpringJoint*>(Native(jointWrapper))->GetSpring(), 7.0f);
    // Null is a valid argument and disconnects the joint from the body, back to the world.
    joint->set_connectedBody(nullptr);
    EXPECT_EQ(joint->get_connectedBody(), nullptr);
    joint->set_connectedBody(static_cast<VexraEngine::Rigidbody*>(other));
    DestroyObject(Native(other));   // a destroyed body: the world again
    // The managed wrapper outlives its native object. Passed as an argument, such a wrapper counts
    // as null and raises nothing; calling a member on one raises, as the end of this test shows.
    joint->set_connectedBody(static_cast<VexraEngine::Rigidbody*>(other));
    EXPECT_EQ(joint->get_connectedBody(), nullptr);

    // From here on body is a wrapper without a native object. Using it and passing a plain null
    // both have to end in a managed exception rather than a native crash.
    DestroyObject(&native);
    EXPECT_MANAGED_THROW(body->set_mass(1.0f), System::NullReferenceException, "");
    EXPECT_MANAGED_THROW(ICall_Rigidbody_get_drag(static_cast<ScriptingObject*>(nullptr)), System::NullReferenceException, "");
}

// One native record serves both colliders' scripts. The flipped flag says which side receives it,
// and the maker turns the contents round to suit: other collider, normals, relative velocity and
// contact IDs.
TEST_F(PhysicsBindingsTest, CollisionsReachScriptsAsTheirReceiverSeesThem)
{
    CollisionArgumentMaker make = GetCollisionArgumentMaker();
    ASSERT_NE(make, nullptr) << "the physics installs its maker with its interface";
    // No record gives no managed object and no exception.
    EXPECT_EQ(make(nullptr), nullptr);
    ScriptingObject* ballWrapper = Make<SphereCollider>("Ball", {"Rigidbody", "SphereCollider"}, Vector3f(0, 1, 0));
    ScriptingObject* floorWrapper = Make<BoxCollider>("Floor", {"BoxCollider"}, Vector3f(0, 0, 0));
    auto& ball = *static_cast<::Collider*>(Native(ballWrapper));
    auto& floor = *static_cast<::Collider*>(Native(floorWrapper));
    ::Rigidbody& body = *ball.GetGameObject().QueryComponent<::Rigidbody>();
    ScriptingObject* bodyWrapper = Wrap(&body);

    CollisionRecord record;
    // The record names its objects by instance ID, not by pointer, so an object destroyed later
    // can be found missing when the managed collision is made.
    record.collider0 = ball.GetInstanceID();
    record.collider1 = floor.GetInstanceID();
    // The floor has no rigid body, so only body 0 is filled in and the ball's script has to see a
    // null body on the other side.
    record.body0 = body.GetInstanceID();
    record.impulse = Vector3f(0, 4, 0);
    record.relativeVelocity = Vector3f(0, -3, 0);   // body 0's minus body 1's
    ContactPointRecord contact;
    contact.collider0 = record.collider0;
    contact.collider1 = record.collider1;
    contact.normal = Vector3f(0, 1, 0);   // from collider 1 towards collider 0
    contact.separation = -0.02f;
    // The contacts differ only in x, which lets the checks tell their order. They lie at y = 0.5,
    // where the floor's top meets the bottom of the ball centred at y = 1.
    for (const float x : {-0.25f, 0.25f})
    {
        contact.point = Vector3f(x, 0.5f, 0);
        record.contacts.push_back(contact);
    }

    struct Case
    {
        bool flipped;
        float sign;   // of the normal and of the relative velocity as the receiver sees them
        ScriptingObject* otherCollider;
        ScriptingObject* otherBody;
        int32_t self, other;
    };
    // Unflipped, the ball receives the message and the other side is the floor, without a body.
    // Flipped, the floor receives it and the other side is the ball with its body.
    for (const Case& c : {Case{false, 1.0f, floorWrapper, nullptr, record.collider0, record.collider1},
                          Case{true, -1.0f, ballWrapper, bodyWrapper, record.collider1, record.collider0}})
    {
        SCOPED_TRACE(c.flipped);
        record.flipped = c.flipped;
        auto* collision = static_cast<VexraEngine::Collision*>(make(&record));
        ASSERT_NE(collision, nullptr);
        EXPECT_EQ(static_cast<ScriptingObject*>(collision->get_collider()), c.otherCollider);
        EXPECT_EQ(static_cast<ScriptingObject*>(collision->get_rigidbody()), c.otherBody);
        // The other side's body when it has one, else its collider; and that one's game object.
        EXPECT_EQ(static_cast<ScriptingObject*>(collision->get_otherComponent()), c.otherBody != nullptr ? c.otherBody : c.otherCollider);
        EXPECT_EQ(static_cast<ScriptingObject*>(collision->get_gameObject()),
                  Wrap(c.flipped ? &ball.GetGameObject() : &floor.GetGameObject()));
        // The impulse is the same for both receivers; unlike the normal, it is not turned round.
        EXPECT_EQ(collision->get_impulse(), Vector3f(0, 4, 0));
        // The receiver sees the other side's velocity relative to its own. The record holds body
        // 0's minus body 1's, -3, so the unflipped case is the one that gets negated, to 3, and
        // the flipped one keeps -3. This is the reverse of the normal, which changes sign only
        // when flipped.
        EXPECT_EQ(collision->get_relativeVelocity(), Vector3f(0, 3 * c.sign, 0));
        cv::Array<VexraEngine::ContactPoint>* points = collision->get_contacts();
        ASSERT_EQ(points->Length(), 2);
        EXPECT_EQ(collision->get_contacts(), points) << "the array itself, not a copy";
        EXPECT_EQ((*points)[0].get_normal(), Vector3f(0, c.sign, 0));   // towards the receiver
        EXPECT_EQ((*points)[1].get_point(), Vector3f(0.25f, 0.5f, 0));
        EXPECT_EQ((*points)[1].get_separation(), -0.02f);
        // The contact's IDs swap with the receiver too: "this" is always the receiving side, so
        // flipped contacts name collider 1 first.
        EXPECT_EQ((*points)[0].m_ThisColliderInstanceID, c.self);
        EXPECT_EQ((*points)[0].m_OtherColliderInstanceID, c.other);
        EXPECT_EQ(static_cast<ScriptingObject*>(collision->get_transform()),
                  Wrap(c.flipped ? ball.GetGameObject().QueryComponent<Transform>() : floor.GetGameObject().QueryComponent<Transform>()));
        EXPECT_EQ(collision->get_relativeVelocityLegacy(), collision->get_relativeVelocity());
        EXPECT_EQ(VexraEngine::Collision::get_zeroForce(), Vector3f(0, 0, 0));
        // The enumerator walks the contact points in order, each boxed; Reset starts it again.
        System::Collections::IEnumerator* contacts = collision->GetEnumerator();
        // The second pass repeats every check after Reset, including the exception before the
        // first MoveNext, so Reset has to return to the position before the first point and not
        // onto it.
        for (int pass = 0; pass < 2; ++pass)
        {
            EXPECT_MANAGED_THROW(contacts->get_Current(), System::InvalidOperationException,
                                 "Enumeration has not started. Call MoveNext.");
            for (const float x : {-0.25f, 0.25f})
            {
                ASSERT_TRUE(contacts->MoveNext());
                System::Object* boxed = contacts->get_Current();
                // The type is confirmed before the unboxed memory is read as a contact point,
                // since the cast below checks nothing itself.
                ASSERT_EQ(boxed->GetClass(), VexraEngine::ContactPoint::StaticClass());
                const auto& point = *static_cast<const VexraEngine::ContactPoint*>(cv::Unbox(boxed));
                EXPECT_EQ(point.get_point(), Vector3f(x, 0.5f, 0));
                EXPECT_EQ(point.get_normal(), Vector3f(0, c.sign, 0));
            }
            EXPECT_FALSE(contacts->MoveNext());
            EXPECT_FALSE(contacts->MoveNext()) << "stays past the end";
            EXPECT_MANAGED_THROW(contacts->get_Current(), System::InvalidOperationException,
                                 "Enumeration already finished.");
            contacts->Reset();
        }
    }
    // A side whose objects are gone gives null references; no contacts give an empty array.
    record.flipped = false;
    record.contacts.clear();
    // The record still carries the floor's ID, but no collider answers to it any more. The maker
    // has to turn that into null members while still returning a collision.
    DestroyObject(&floor);
    auto* bare = static_cast<VexraEngine::Collision*>(make(&record));
    EXPECT_EQ(bare->get_collider(), nullptr);
    EXPECT_EQ(bare->get_otherComponent(), nullptr);
    EXPECT_EQ(bare->get_gameObject(), nullptr);
    EXPECT_EQ(bare->get_contacts()->Length(), 0);
    // An empty contact array can be enumerated and ends at once; the collision below, which has no
    // array at all, raises instead.
    EXPECT_FALSE(bare->GetEnumerator()->MoveNext());
    // A collision a script made itself has no contact array to enumerate.
    EXPECT_MANAGED_THROW(cv::New<VexraEngine::Collision>()->GetEnumerator(), System::NullReferenceException, kNoObject);
}

// A character controller's hit: the fields as the engine stored them, the push flag as an integer
// (any non-zero value reads true, the setter stores 1 or 0), and the hit collider's body, game
// object and transform.
TEST_F(PhysicsBindingsTest, ControllerHitsAnswerThroughTheirCollider)
{
    ScriptingObject* ballWrapper = Make<SphereCollider>("Ball", {"Rigidbody", "SphereCollider"}, Vector3f(0, 1, 0));
    ScriptingObject* wallWrapper = Make<BoxCollider>("Wall", {"BoxCollider"}, Vector3f(3, 0, 0));
    auto& ball = *static_cast<::Collider*>(Native(ballWrapper));
    auto& wall = *static_cast<::Collider*>(Native(wallWrapper));

    // The object is filled field by field, as the engine would, so the getters are checked against
    // known values without moving a controller.
    auto* hit = cv::New<VexraEngine::ControllerColliderHit>();
    hit->m_Controller = static_cast<VexraEngine::Collider*>(wallWrapper);
    hit->m_Collider = static_cast<VexraEngine::Collider*>(ballWrapper);
    hit->m_Point = Vector3f(0, 1, -0.5f);
    hit->m_Normal = Vector3f(0, 0, -1);
    hit->m_MoveDirection = Vector3f(0, 0, 1);
    hit->m_MoveLength = 0.25f;
    // A 7 shows that the getter tests for non-zero and does not compare with 1.
    hit->m_Push = 7;
    EXPECT_EQ(static_cast<ScriptingObject*>(hit->get_controller()), wallWrapper);
    EXPECT_EQ(static_cast<ScriptingObject*>(hit->get_collider()), ballWrapper);
    EXPECT_EQ(hit->get_point(), Vector3f(0, 1, -0.5f));
    EXPECT_EQ(hit->get_normal(), Vector3f(0, 0, -1));
    EXPECT_EQ(hit->get_moveDirection(), Vector3f(0, 0, 1));
    EXPECT_EQ(hit->get_moveLength(), 0.25f);
    EXPECT_TRUE(hit->get_push());
    hit->set_push(false);
    EXPECT_EQ(hit->m_Push, 0);
    EXPECT_FALSE(hit->get_push());
    hit->set_push(true);
    EXPECT_EQ(hit->m_Push, 1);

    EXPECT_EQ(static_cast<ScriptingObject*>(hit->get_rigidbody()), Wrap(ball.GetGameObject().QueryComponent<::Rigidbody>()));
    EXPECT_EQ(static_cast<ScriptingObject*>(hit->get_gameObject()), Wrap(&ball.GetGameObject()));
    EXPECT_EQ(static_cast<ScriptingObject*>(hit->get_transform()), Wrap(ball.GetGameObject().QueryComponent<Transform>()));
    // The body and game object are looked up through the collider at each call, so changing the
    // field changes the answers straight away.
    hit->m_Collider = static_cast<VexraEngine::Collider*>(wallWrapper);
    EXPECT_EQ(hit->get_rigidbody(), nullptr) << "a collider without a body";
    EXPECT_EQ(static_cast<ScriptingObject*>(hit->get_gameObject()), Wrap(&wall.GetGameObject()));

    // The collider getter hands back the null field, but the members that go through the collider
    // have nothing to ask and raise.
    hit->m_Collider = nullptr;
    EXPECT_EQ(hit->get_collider(), nullptr);
    EXPECT_MANAGED_THROW(hit->get_rigidbody(), System::NullReferenceException, kNoObject);
    EXPECT_MANAGED_THROW(hit->get_gameObject(), System::NullReferenceException, kNoObject);
    EXPECT_MANAGED_THROW(hit->get_transform(), System::NullReferenceException, kNoObject);
}

// Every ray-cast form without the trailing arguments casts with distance +infinity, layer mask -5
// (layer 2 not hit) and trigger interaction 0 (the project-wide setting), against real colliders: a
// box on layer 2 under the origin, a box 5000 units along +x and a trigger box along +z.
TEST_F(PhysicsBindingsTest, TheShortFormsCastWithoutLimitOnEveryLayerButTwoAndTriggersAsTheSettingsSay)
{
    ScriptingObject* ignored = Make<BoxCollider>("Ignored", {"BoxCollider"}, Vector3f(0, -3, 0));
    static_cast<::Collider*>(Native(ignored))->GetGameObject().SetLayer(2);
    ScriptingObject* far = Make<BoxCollider>("Far", {"BoxCollider"}, Vector3f(5000, 0, 0));
    ScriptingObject* trigger = Make<BoxCollider>("Trigger", {"BoxCollider"}, Vector3f(0, 0, 4));
    static_cast<VexraEngine::Collider*>(trigger)->set_isTrigger(true);
    ScopedPhysicsSettings scoped;
    PhysicsManager* settings = &scoped.Physics();
    const Vector3f origin(0, 0, 0);
    using Cast = std::function<bool(const Vector3f& direction)>;
    // A named cast form reduced to one question, whether it hit anything along a direction, so
    // that one set of checks can run over every form.
    struct Form
    {
        const char* name;
        Cast cast;
    };
    const Form forms[] = {
        {"test", [&](const Vector3f& d) { return Physics::Raycast(origin, d); }},
        {"nearest", [&](const Vector3f& d) {
             // The record starts marked, so the check that found and a non-null collider agree
             // also proves that a miss clears it.
             VexraEngine::RaycastHit hit = Marked();
             const bool found = Physics::Raycast(origin, d, &hit);
             EXPECT_EQ(found, hit.m_Collider != nullptr) << "a miss leaves the collider null";
             return found;
         }},
        {"ray test", [&](const Vector3f& d) { return Physics::Raycast(Ray(origin, d)); }},
        {"ray nearest", [&](const Vector3f& d) {
             VexraEngine::RaycastHit hit = Marked();
             return Physics::Raycast(Ray(origin, d), &hit);
         }},
        {"all", [&](const Vector3f& d) { return Physics::RaycastAll(origin, d)->Length() > 0; }},
        {"ray all", [&](const Vector3f& d) { return Physics::RaycastAll(Ray(origin, d))->Length() > 0; }},
    };
    for (const bool triggers : {false, true})
    {
        // The setting changes after the colliders exist, so it has to be read at the time of each
        // cast.
        settings->SetQueriesHitTriggers(triggers);
        for (const Form& form : forms)
        {
            SCOPED_TRACE(testing::Message() << form.name << (triggers ? " with triggers" : ""));
            EXPECT_FALSE(form.cast(Vector3f(0, -1, 0))) << "layer 2";
            EXPECT_TRUE(form.cast(Vector3f(1, 0, 0))) << "no distance limit";
            EXPECT_EQ(form.cast(Vector3f(0, 0, 1)), triggers) << "triggers";
            EXPECT_FALSE(form.cast(Vector3f(9.9e-6f, 0, 0))) << "too short a direction";
        }
    }
    // The all-layers mask reaches layer 2; a distance short of the far box stops there.
    EXPECT_TRUE(Physics::Raycast(origin, Vector3f(0, -1, 0), kInf, -1));
    // The far box's near face is at 4999.5, beyond a limit of 4000 but within 6000.
    EXPECT_FALSE(Physics::Raycast(origin, Vector3f(1, 0, 0), 4000.0f));
    // The mask -5 has every bit set except bit 2, which has the value 4, so layer 2 is left out
    // and the far box on layer 0 is still found.
    EXPECT_EQ(Physics::RaycastAll(origin, Vector3f(1, 0, 0), 6000.0f, -5)->Length(), 1);
    // The ray form of the non-allocating cast writes no more than its array holds.
    Hits* one = Hits::New(1);
    EXPECT_EQ(Physics::RaycastNonAlloc(Ray(Vector3f(-1, 0, 0), Vector3f(1, 0, 0)), one, kInf, -1, 2), 1);
    EXPECT_EQ(static_cast<ScriptingObject*>((*one)[0].get_collider()), far);
    // The same ray would hit the far box, but a zero-length array leaves no room, so the count is
    // 0 and nothing is raised.
    EXPECT_EQ(Physics::RaycastNonAlloc(Ray(origin, Vector3f(1, 0, 0)), Hits::New(0), kInf, -1, 2), 0);
    // The sphere overlap's short form sees every layer.
    cv::Array<VexraEngine::Collider*>* near = Physics::OverlapSphere(Vector3f(0, -3, 0), 0.25f);
    // The query sphere lies inside the box on layer 2, the one the short ray casts pass by.
    ASSERT_EQ(near->Length(), 1);
    EXPECT_EQ(static_cast<ScriptingObject*>((*near)[0]), ignored);
}

// A hit's body and transform: the collider's body, whose transform comes before the collider's.
TEST_F(PhysicsBindingsTest, AHitOnABodysChildColliderAnswersTheBodysTransform)
{
    ScriptingObject* bodyWrapper = Make<Rigidbody>("Cart", {"Rigidbody"}, Vector3f(0, 0, 0));
    auto& body = *static_cast<::Rigidbody*>(Native(bodyWrapper));
    body.SetIsKinematic(true);
    ScriptingObject* wheel = Make<BoxCollider>("Wheel", {"BoxCollider"}, Vector3f(0, 0, 0));
    auto& wheelObject = static_cast<::Collider*>(Native(wheel))->GetGameObject();
    // The wheel's collider was created without a body above it. Parenting it under the cart has to
    // attach it to the cart's body, or the hit below would report none.
    TransformOf(&wheelObject).SetParent(body.GetGameObject().QueryComponent<Transform>());
    ScriptingObject* rock = Make<BoxCollider>("Rock", {"BoxCollider"}, Vector3f(10, 0, 0));

    VexraEngine::RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3f(0, 5, 0), Vector3f(0, -1, 0), &hit));
    EXPECT_EQ(static_cast<ScriptingObject*>(hit.get_collider()), wheel);
    EXPECT_EQ(static_cast<ScriptingObject*>(hit.get_rigidbody()), bodyWrapper);
    EXPECT_EQ(static_cast<ScriptingObject*>(hit.get_transform()), Wrap(body.GetGameObject().QueryComponent<Transform>()));
    // The same record is reused, so the earlier body must not linger. The rock has no body, and
    // the transform falls back to the collider's own.
    ASSERT_TRUE(Physics::Raycast(Vector3f(10, 5, 0), Vector3f(0, -1, 0), &hit));
    EXPECT_EQ(hit.get_rigidbody(), nullptr);
    EXPECT_EQ(static_cast<ScriptingObject*>(hit.get_transform()),
              Wrap(static_cast<::Collider*>(Native(rock))->GetGameObject().QueryComponent<Transform>()));
    // After a miss the collider is null, and the body and transform getters answer null rather
    // than raising, unlike those of the controller hit.
    EXPECT_FALSE(Physics::Raycast(Vector3f(30, 5, 0), Vector3f(0, -1, 0), &hit));
    EXPECT_EQ(hit.get_rigidbody(), nullptr);
    EXPECT_EQ(hit.get_transform(), nullptr);
}

TEST_F(PhysicsBindingsTest, LayerMasksOfNamesAndTheShortForceForms)
{
    ScopedPhysicsSettings scoped;
    EXPECT_EQ(VexraEngine::LayerMask::GetMask(cv::Array<cv::Str>::New(0)), 0);
    auto* names = cv::Array<cv::Str>::New(3);
    (*names)[0] = CV_LIT(u"Ignore Raycast");
    (*names)[1] = CV_LIT(u"No such layer");
    (*names)[2] = CV_LIT(u"Default");
    // "Default" sets bit 0 and "Ignore Raycast" bit 2, giving 1 + 4 = 5. The unknown name adds
    // nothing and raises nothing, and the order of the names does not matter.
    EXPECT_EQ(VexraEngine::LayerMask::GetMask(names), 0b101);
    try
    {
        VexraEngine::LayerMask::GetMask(nullptr);
        ADD_FAILURE() << "no exception";
    }
    catch (System::ArgumentNullException* e)
    {
        // The exception is caught by hand because the check is on its parameter name.
        EXPECT_TRUE(e->paramName == cv::Str("layerNames"));
    }
    // A plain integer converts to a mask and back without loss, negative values included.
    const VexraEngine::LayerMask mask = -5;
    EXPECT_EQ(mask.get_value(), -5);
    EXPECT_EQ(static_cast<int32_t>(mask), -5);

    // A force alone is force mode 0: the same velocity change as the explicit mode 0.
    auto* a = static_cast<VexraEngine::Rigidbody*>(Make<Rigidbody>("A", {"Rigidbody", "SphereCollider"}, Vector3f(0, 10, 0)));
    auto* b = static_cast<VexraEngine::Rigidbody*>(Make<Rigidbody>("B", {"Rigidbody", "SphereCollider"}, Vector3f(5, 10, 0)));
    // With gravity off on both, the velocities compared below come from the forces alone.
    for (VexraEngine::Rigidbody* body : {a, b})
        body->set_useGravity(false);
    a->AddForce(Vector3f(10, 0, 0));
    b->AddForce(Vector3f(10, 0, 0), 0);
    // The forces act during this step, so the velocities are read after it.
    scoped.Physics().FixedUpdate(0.02f);
    // Without this check the comparison below would also pass if neither force had any effect.
    EXPECT_GT(a->get_velocity().x, 0.0f);
    EXPECT_EQ(a->get_velocity(), b->get_velocity());
    a->set_position(Vector3f(1, 2, 3));
    // The new position has to be visible on the native body at once, without another simulation
    // step.
    EXPECT_TRUE(Near(static_cast<::Rigidbody*>(Native(a))->GetPosition(), Vector3f(1, 2, 3)));
}
