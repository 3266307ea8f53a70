// The 2D physics members through their managed forwarders against the current 2D world: rays,
// 3D-ray intersections, point overlaps bounded by the script's array, the lookups by instance id,
// the collider and body setters, and the managed collision the 2D messages carry to scripts.
#include <limits>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Mono/ModuleScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Objects/Physics2DInterface.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
using VexraEngine::Physics2D;
using Hits2D = cv::Array<VexraEngine::RaycastHit2D>;
using Colliders2D = cv::Array<VexraEngine::Collider2D*>;
// Positive infinity. As a ray's distance it means no limit. As a depth it must not survive into a
// filter, which is why the filter test feeds it in with both signs.
constexpr float kNoLimit2D = __builtin_huge_valf();

// Creates the 2D manager and settings only when none exist, remembers which of the two it made,
// and removes only those. A world that was already set up is left in place for whatever runs next.
class Physics2DBindingsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first here and in TearDown, so its cleanup runs while the physics
        // manager and settings still exist.
        BindingsTest::SetUp();
        if (GetPhysics2DManager() == nullptr)
        {
            CreatePhysics2DManager();
            m_MadeManager = true;
        }
        if (GetPhysics2DSettings() == nullptr)
        {
            // Registering the new object in the manager slot is what lets GetPhysics2DSettings
            // find it, both in the bindings and in the tests below.
            m_Settings = Object::Produce<Physics2DSettings>();
            SetGameManager(kPhysics2DSettings, m_Settings);
        }
    }
    void TearDown() override
    {
        // The base cleanup comes before the physics teardown; swapping the two would leave it
        // working without the 2D world.
        BindingsTest::TearDown();
        if (m_Settings != nullptr)
        {
            // The slot is emptied before the object is deleted, so no lookup can return a dangling
            // pointer in between.
            SetGameManager(kPhysics2DSettings, nullptr);
            Object::Delete(m_Settings);
        }
        if (m_MadeManager)
            DestroyPhysics2DManager();
    }
    // A game object at position with the named components; the wrapper of its component T.
    template <class T>
    ScriptingObject* Make(const char* name, std::initializer_list<const char*> components, const Vector3f& position)
    {
        // The position is set before any component is added, so a collider already stands in its
        // final place when it is created. Components are added in list order, which puts a
        // Rigidbody2D listed first on the object before its collider. T must be one of the listed
        // components, as its wrapper is the result.
        GameObject* go = MakeGameObject(name);
        TransformOf(go).SetPosition(position);
        for (const char* component : components)
            AddComponentByName(*go, component, nullptr);
        return Wrap(go->QueryComponent<T>());
    }
    // A mask of -1 has every layer bit set, so the layer keeps nothing out.
    static VexraEngine::ContactFilter2D Everything() { return Physics2D::FilterFor(-1); }
    // True only when SetUp created the manager, and so TearDown has to destroy it.
    bool m_MadeManager = false;
    // Owned by the fixture when not null. Null means that settings existed before and are not to
    // be touched.
    Physics2DSettings* m_Settings = nullptr;
};
}  // namespace

// Two boxes on one ray give a known order and a known maximum of two hits, against which arrays of
// several lengths are tried.
TEST_F(Physics2DBindingsTest, RaysHitBoxesWithTheirWrappersAndWriteNoMoreThanTheArrayHolds)
{
    // The boxes are one unit wide and centred on their objects, so the near face of this one lies
    // at 3 - 0.5 = 2.5, the x expected of the hit point below.
    ScriptingObject* near = Make<BoxCollider2D>("Near", {"BoxCollider2D"}, Vector3f(3, 0, 0));
    ScriptingObject* far = Make<BoxCollider2D>("Far", {"BoxCollider2D"}, Vector3f(6, 0, 0));
    const VexraEngine::RaycastHit2D hit = Physics2D::Raycast(Vector2f(0, 0), Vector2f(1, 0));
    EXPECT_EQ(static_cast<ScriptingObject*>(hit.get_collider()), near);
    EXPECT_NEAR(hit.get_point().x, 2.5f, 1e-3f);
    // The normal faces back along the ray: the ray goes towards +x and meets the left face, hence
    // -1.
    EXPECT_NEAR(hit.get_normal().x, -1.0f, 1e-4f);
    // A miss still returns a hit structure by value; the null collider is what marks it as a miss.
    EXPECT_EQ(Physics2D::Raycast(Vector2f(0, 0), Vector2f(-1, 0)).get_collider(), nullptr);

    VexraEngine::ContactFilter2D filter = Everything();
    // The lengths cover an empty array, one too short, an exact fit and one with room to spare.
    // With two boxes on the ray the counts are 0, 1, 2 and 2.
    for (const int32_t length : {0, 1, 2, 4})
    {
        SCOPED_TRACE(length);
        Hits2D* results = Hits2D::New(length);
        // No real hit can have a negative distance, so -7 marks entries the call has not written.
        for (VexraEngine::RaycastHit2D& h : *results)
            h.m_Distance = -7.0f;
        const int32_t count =
            Physics2D::Internal_RaycastNonAlloc(Vector2f(0, 0), Vector2f(1, 0), __builtin_huge_valf(), &filter, results);
        // An assertion that stops the test, because the count is used as an index limit below.
        ASSERT_EQ(count, std::min(length, 2));
        if (count >= 1)
        {
            EXPECT_EQ(static_cast<ScriptingObject*>((*results)[0].m_Collider), near);
        }
        if (count >= 2)
        {
            EXPECT_EQ(static_cast<ScriptingObject*>((*results)[1].m_Collider), far);
        }
        // Entries from the count onwards must keep their mark. With length 4 these are entries 2
        // and 3.
        for (int32_t i = count; i < length; ++i)
            EXPECT_EQ((*results)[i].m_Distance, -7.0f);
    }
    // A null array throws and names the parameter, unlike an empty one, which simply gives a count
    // of 0.
    EXPECT_MANAGED_THROW(Physics2D::Internal_RaycastNonAlloc(Vector2f(0, 0), Vector2f(1, 0), 10.0f, &filter, nullptr),
                         System::NullReferenceException, "results");
}

// Depth decides the order here: the boxes share x and y and differ only in z, so both the 3D ray
// and the point overlap must list them from the smallest z up.
TEST_F(Physics2DBindingsTest, ThreeDimensionalRaysGiveArraysNeverNullAndPointsFillOnlyWhatFits)
{
    // Three boxes holding the point (0, 0) at depths 1, 2 and 3.
    ScriptingObject* first = Make<BoxCollider2D>("First", {"BoxCollider2D"}, Vector3f(0, 0, 1));
    Make<BoxCollider2D>("Second", {"BoxCollider2D"}, Vector3f(0, 0, 2));
    Make<BoxCollider2D>("Third", {"BoxCollider2D"}, Vector3f(0, 0, 3));

    // This ray runs parallel to the z axis at (10, 10), far from the boxes. The result must be an
    // empty array, so scripts can read its length without a null check.
    Hits2D* none = Physics2D::GetRayIntersectionAll(Ray(Vector3f(10, 10, -5), Vector3f(0, 0, 1)), __builtin_huge_valf(), -1);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Length(), 0);
    // Starting at z = -5 and heading towards +z, the ray meets depths 1, 2 and 3 in that order, so
    // entry 0 is the first box.
    Hits2D* through = Physics2D::GetRayIntersectionAll(Ray(Vector3f(0, 0, -5), Vector3f(0, 0, 1)), __builtin_huge_valf(), -1);
    ASSERT_EQ(through->Length(), 3);
    EXPECT_EQ(static_cast<ScriptingObject*>((*through)[0].m_Collider), first);
    EXPECT_NE((*through)[2].m_Collider, nullptr);

    VexraEngine::ContactFilter2D filter = Everything();
    Colliders2D* one = Colliders2D::New(1);
    // The count is the number of entries written, not the number of matches: three boxes hold the
    // point, but the array has room for one.
    EXPECT_EQ(Physics2D::Internal_OverlapPointNonAlloc(Vector2f(0, 0), &filter, one), 1);
    EXPECT_EQ(static_cast<ScriptingObject*>((*one)[0]), first);   // the smallest depth first
    Colliders2D* five = Colliders2D::New(5);
    EXPECT_EQ(Physics2D::Internal_OverlapPointNonAlloc(Vector2f(0, 0), &filter, five), 3);
    // A new managed array starts out as nulls, and only three of the five entries are filled.
    EXPECT_EQ((*five)[3], nullptr);
    EXPECT_EQ(Physics2D::Internal_OverlapPointNonAlloc(Vector2f(0, 0), &filter, Colliders2D::New(0)), 0);
    // The array still comes from the call that stored three colliders, so a caller has to go by
    // the count and not by what the entries contain.
    EXPECT_EQ(Physics2D::Internal_OverlapPointNonAlloc(Vector2f(9, 9), &filter, five), 0);
    EXPECT_EQ(static_cast<ScriptingObject*>(Physics2D::Internal_OverlapPoint(Vector2f(0, 0), &filter)), first);
    EXPECT_EQ(Physics2D::Internal_OverlapPoint(Vector2f(9, 9), &filter), nullptr);
    EXPECT_MANAGED_THROW(Physics2D::Internal_OverlapPointNonAlloc(Vector2f(0, 0), &filter, nullptr),
                         System::NullReferenceException, "results");
}

// Setters are called on the managed wrappers and checked on the native components, which shows
// that both sides refer to the same object.
TEST_F(Physics2DBindingsTest, LookupsByInstanceIDAndTheSettersReachTheComponents)
{
    // Body and box sit on one game object, which gives two valid instance ids of different classes
    // for the lookups.
    ScriptingObject* box = Make<BoxCollider2D>("Box", {"Rigidbody2D", "BoxCollider2D"}, Vector3f(0, 0, 0));
    auto& nativeBox = *static_cast<BoxCollider2D*>(Native(box));
    Rigidbody2D& nativeBody = *nativeBox.GetGameObject().QueryComponent<Rigidbody2D>();
    // Id 0 stands for no object and gives null, not an exception.
    EXPECT_EQ(Physics2D::GetColliderFromInstanceID(0), nullptr);
    EXPECT_EQ(Physics2D::GetRigidbodyFromInstanceID(0), nullptr);
    EXPECT_EQ(static_cast<ScriptingObject*>(Physics2D::GetColliderFromInstanceID(nativeBox.GetInstanceID())), box);
    EXPECT_EQ(static_cast<ScriptingObject*>(Physics2D::GetRigidbodyFromInstanceID(nativeBody.GetInstanceID())),
              Wrap(&nativeBody));
    // Another class's id is no collider, an unknown id nothing.
    EXPECT_EQ(Physics2D::GetColliderFromInstanceID(nativeBody.GetInstanceID()), nullptr);
    EXPECT_EQ(Physics2D::GetColliderFromInstanceID(0x7ffffff0), nullptr);

    // The wrapper itself is the managed object, so a cast is enough to call the collider's managed
    // members on it.
    auto* collider = static_cast<VexraEngine::BoxCollider2D*>(box);
    // With the offset set next, the box spans x from 0 to 2 and y from -1.5 to 1.5. The point (1,
    // 0) queried below is its centre.
    collider->INTERNAL_set_size(Vector2f(2, 3));
    collider->INTERNAL_set_offset(Vector2f(1, 0));
    collider->set_isTrigger(true);
    EXPECT_EQ(nativeBox.GetSize(), Vector2f(2, 3));
    EXPECT_EQ(nativeBox.GetOffset(), Vector2f(1, 0));
    EXPECT_TRUE(nativeBox.GetIsTrigger());
    static_cast<VexraEngine::Rigidbody2D*>(Wrap(&nativeBody))->set_bodyType(kRigidbodyType2DKinematic);
    EXPECT_EQ(nativeBody.GetBodyType(), kRigidbodyType2DKinematic);
    // Triggers are found only when the filter and the settings ask for them.
    EXPECT_TRUE(Physics2D::get_queriesHitTriggers());
    VexraEngine::ContactFilter2D filter = Everything();
    // The filter can refuse triggers even while the settings allow them.
    filter.useTriggers = false;
    EXPECT_EQ(Physics2D::Internal_OverlapPoint(Vector2f(1, 0), &filter), nullptr);
    filter.useTriggers = true;
    EXPECT_EQ(static_cast<ScriptingObject*>(Physics2D::Internal_OverlapPoint(Vector2f(1, 0), &filter)), box);
    // The filter still asks for triggers, yet the setting turned off wins: both must agree before
    // a trigger is found.
    GetPhysics2DSettings()->SetQueriesHitTriggers(false);
    EXPECT_FALSE(Physics2D::get_queriesHitTriggers());
    EXPECT_EQ(Physics2D::Internal_OverlapPoint(Vector2f(1, 0), &filter), nullptr);

    // The managed wrapper outlives its native collider. A call through it must then end in a
    // managed exception and not reach the destroyed object.
    DestroyObject(&nativeBox);
    EXPECT_MANAGED_THROW(collider->set_isTrigger(false), System::NullReferenceException, "");
}

// One native record serves both colliders of a pair. Conversion turns it into the view of
// whichever collider is named as receiver, so directions flip while positions stay.
TEST_F(Physics2DBindingsTest, CollisionsReachScriptsAsTheirReceiverSeesThem)
{
    IPhysics2D* physics = GetIPhysics2D();
    ASSERT_NE(physics, nullptr);
    // A null record is allowed and converts to a null managed object.
    EXPECT_EQ(physics->ConvertCollisionToScripting(nullptr), nullptr);
    // Low covers y from -0.5 to 0.5 and High from 0.5 to 1.5, so they touch at y = 0.5, where the
    // contact points below are placed.
    ScriptingObject* lowWrapper = Make<BoxCollider2D>("Low", {"Rigidbody2D", "BoxCollider2D"}, Vector3f(0, 0, 0));
    ScriptingObject* highWrapper = Make<BoxCollider2D>("High", {"BoxCollider2D"}, Vector3f(0, 1, 0));
    auto& low = *static_cast<::Collider2D*>(Native(lowWrapper));
    auto& high = *static_cast<::Collider2D*>(Native(highWrapper));
    ::Collision2D record;
    // The record refers to its objects by instance id, not by pointer. The body of side B is left
    // unset, since High has none, and is expected as 0 below.
    record.colliderA = low.GetInstanceID();
    record.colliderB = high.GetInstanceID();
    record.rigidbodyA = low.GetGameObject().QueryComponent<Rigidbody2D>()->GetInstanceID();
    Collision2DContact contact;
    contact.pointCount = 2;
    contact.normal = Vector2f(0, -1);   // from B towards A
    contact.points[0] = Vector2f(-0.5f, 0.5f);
    contact.points[1] = Vector2f(0.5f, 0.5f);
    // The two points have different velocities, 2 and 3, so the checks can tell that the
    // collision's own relative velocity comes from the first point.
    contact.relativeVelocities[0] = Vector2f(0, 2);
    contact.relativeVelocities[1] = Vector2f(0, 3);
    contact.separations[0] = -0.01f;
    record.contacts.push_back(contact);
    record.contacts.push_back(Collision2DContact{});   // a contact without points adds none

    // The sign is 1 when the receiver is collider A, whose view matches the record, and -1 for
    // collider B, whose directions are reversed.
    struct Case
    {
        int32_t receiver;
        float sign;
        ScriptingObject* other;
        int32_t thisBody, otherBody;
    };
    const int32_t body = record.rigidbodyA;
    // For A the normal stays (0, -1) and the velocities 2 and 3. For B the normal becomes (0, 1)
    // and the velocities -2 and -3.
    for (const Case& c : {Case{record.colliderA, 1.0f, highWrapper, body, 0}, Case{record.colliderB, -1.0f, lowWrapper, 0, body}})
    {
        SCOPED_TRACE(c.sign);
        // Only the receiver changes between the turns, so the conversion has to leave the rest of
        // the record as it was.
        record.receiver = c.receiver;
        auto* collision = static_cast<VexraEngine::Collision2D*>(physics->ConvertCollisionToScripting(&record));
        ASSERT_NE(collision, nullptr);
        EXPECT_EQ(static_cast<ScriptingObject*>(collision->get_collider()), c.other);
        // The naming is easy to mix up: m_ColliderID and m_RigidbodyID hold the receiver's own
        // side, while get_collider answers the other side.
        EXPECT_EQ(collision->m_ColliderID, c.receiver);
        EXPECT_EQ(collision->m_RigidbodyID, c.thisBody);
        EXPECT_EQ(collision->m_OtherRigidbodyID, c.otherBody);
        EXPECT_TRUE(collision->get_enabled());
        EXPECT_EQ(collision->get_relativeVelocity(), Vector2f(0, 2 * c.sign));
        cv::Array<VexraEngine::ContactPoint2D>* points = collision->get_contacts();
        // Two entries, both from the first contact, as each managed contact stands for one point
        // and the second contact has none.
        ASSERT_EQ(points->Length(), 2);
        EXPECT_EQ((*points)[0].get_normal(), Vector2f(0, -c.sign));   // towards the receiver
        EXPECT_EQ((*points)[1].m_RelativeVelocity, Vector2f(0, 3 * c.sign));
        // Point and separation are the same from both sides, so no sign is applied to them.
        EXPECT_EQ((*points)[1].get_point(), Vector2f(0.5f, 0.5f));
        EXPECT_EQ((*points)[0].get_separation(), -0.01f);
        EXPECT_EQ((*points)[1].m_ColliderID, c.receiver);
    }
    // Without contacts: an empty array and no relative velocity.
    record.contacts.clear();
    // The receiver is still collider B from the last turn of the loop; only the contacts have
    // gone.
    auto* bare = static_cast<VexraEngine::Collision2D*>(physics->ConvertCollisionToScripting(&record));
    EXPECT_EQ(bare->get_contacts()->Length(), 0);
    EXPECT_EQ(bare->get_relativeVelocity(), Vector2f(0, 0));
}

// The engine calls these methods through a table of managed method handles, so the handles, their
// parameter counts and real calls through them are all checked.
TEST_F(Physics2DBindingsTest, TheEngineFindsAndCallsTheRayMethodsByName)
{
    const Physics2DScriptingClasses& table = GetPhysics2DScriptingClasses();
    ASSERT_NE(table.physics2D_Raycast, nullptr);
    ASSERT_NE(table.physics2D_GetRayIntersectionAll, nullptr);
    // The count tells apart the overloads of one name: origin, direction, distance and mask here,
    // and ray, distance and mask for the 3D form.
    EXPECT_EQ(table.physics2D_Raycast->parameterCount, 4);
    EXPECT_EQ(table.physics2D_GetRayIntersectionAll->parameterCount, 3);
    ScriptingObject* shelf = Make<BoxCollider2D>("Shelf", {"BoxCollider2D"}, Vector3f(0, 0, 0));

    // Called by name, each casts against the world like its C++ form.
    Vector2f origin(0, 5), down(0, -1);
    ScriptingInvocation raycast;
    // The target object is null because the method is static.
    raycast.InitForObject(nullptr, table.physics2D_Raycast);
    // Arguments are added in the order of the method's parameters. The vectors are handed over by
    // address, so they are locals that live beyond the Invoke call.
    raycast.AddObject(&origin);
    raycast.AddObject(&down);
    raycast.AddFloat(10.0f);
    raycast.AddInt(-1);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObject* boxed = raycast.Invoke(&exception);
    // The exception is checked before the result, which means nothing if the call threw.
    ASSERT_EQ(exception, nullptr);
    ASSERT_NE(boxed, nullptr);
    // The hit is a value type, so it comes back boxed and has to be unboxed before its getters can
    // be used.
    const auto hit = cv::UnboxAs<VexraEngine::RaycastHit2D>(boxed);
    EXPECT_EQ(static_cast<ScriptingObject*>(hit.get_collider()), shelf);
    // From y = 5 downwards the ray meets the shelf's top face at y = 0.5 after 4.5 units, within
    // the limit of 10.
    EXPECT_NEAR(hit.get_point().y, 0.5f, 1e-4f);

    // From z = -5 the first direction reaches the shelf at z = 0 after 5 units. The second runs
    // along y and never meets it, which tests the empty result.
    for (const auto& [direction, count] : {std::pair{Vector3f(0, 0, 1), 1}, std::pair{Vector3f(0, 1, 0), 0}})
    {
        SCOPED_TRACE(count);
        Ray ray(Vector3f(0, 0, -5), direction);
        // A fresh invocation for each turn keeps the arguments of the last one from piling up.
        ScriptingInvocation all;
        all.InitForObject(nullptr, table.physics2D_GetRayIntersectionAll);
        all.AddObject(&ray);
        all.AddFloat(10.0f);
        all.AddInt(-1);
        // An array is a reference type, so a cast is enough here and no unboxing is needed.
        auto* hits = static_cast<cv::Array<VexraEngine::RaycastHit2D>*>(all.Invoke(&exception));
        ASSERT_EQ(exception, nullptr);
        ASSERT_NE(hits, nullptr) << "no hit gives an empty array";
        ASSERT_EQ(hits->Length(), count);
        if (count > 0)
        {
            EXPECT_EQ(static_cast<ScriptingObject*>((*hits)[0].get_collider()), shelf);
        }
    }
}

// The filter's consistency rules, one case a row: depths made finite and ordered, normal angles
// clamped into [0, 359.9999] with NaN taken as the range's end, then ordered.
TEST_F(Physics2DBindingsTest, FiltersKeepFiniteOrderedDepthsAndNormalAnglesInRange)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kMax = std::numeric_limits<float>::max();
    constexpr float kTop = 359.999908f;
    // The rows compare floats exactly, so the literal must round to the very same float as the
    // limit in the filter.
    static_assert(VexraEngine::ContactFilter2D::kNormalAngleUpperLimit == kTop);
    // Four inputs followed by the four values wanted, in the same order.
    struct Case
    {
        float minDepth, maxDepth, minAngle, maxAngle;
        float wantMinDepth, wantMaxDepth, wantMinAngle, wantMaxAngle;
    };
    // In the first row depths 5 and 1 are swapped. In the second, a NaN minimum angle becomes 0
    // and a NaN maximum the upper limit. In the fifth, 360 is clamped to the upper limit and -0.5
    // to 0, which leaves them out of order, so they are swapped. The last row shows that one NaN
    // does not disturb the valid value beside it.
    const Case cases[] = {
        {5, 1, 0, 0, 1, 5, 0, 0},
        {-1, 2, kNaN, kNaN, -1, 2, 0, kTop},
        {kNaN, kNaN, 90, 45, -kMax, kMax, 45, 90},
        {kNoLimit2D, -kNoLimit2D, -10, 400, -kMax, kMax, 0, kTop},
        {-kNoLimit2D, kNoLimit2D, 360, -0.5f, -kMax, kMax, 0, kTop},
        {3, kNaN, 10, kNaN, 3, kMax, 10, kTop},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.minDepth << " " << c.maxDepth << " " << c.minAngle << " " << c.maxAngle);
        VexraEngine::ContactFilter2D filter;
        // The angles are written straight into the fields before SetDepth is called, because that
        // call tidies the angles as well as the depths. Set afterwards, they would keep their raw
        // values.
        filter.minNormalAngle = c.minAngle;
        filter.maxNormalAngle = c.maxAngle;
        filter.SetDepth(c.minDepth, c.maxDepth);
        // Giving a depth range also switches its use on.
        EXPECT_TRUE(filter.useDepth);
        EXPECT_EQ(filter.minDepth, c.wantMinDepth);
        EXPECT_EQ(filter.maxDepth, c.wantMaxDepth);
        EXPECT_EQ(filter.minNormalAngle, c.wantMinAngle);
        EXPECT_EQ(filter.maxNormalAngle, c.wantMaxAngle);
    }
    // Bit 3 alone is 8. Setting a mask switches on the mask and leaves the depth range unused.
    VexraEngine::ContactFilter2D masked;
    masked.SetLayerMask(1 << 3);
    EXPECT_TRUE(masked.useLayerMask);
    EXPECT_EQ(masked.layerMask, 8);
    EXPECT_FALSE(masked.useDepth);
}

// The legacy filter: triggers as the settings say, the mask and a consistent depth range in use,
// nothing else; the short forms cast with no distance limit, mask -5 and every finite depth.
TEST_F(Physics2DBindingsTest, TheShortFormsUseTheLegacyFilterWithItsDefaults)
{
    Physics2DSettings* settings = GetPhysics2DSettings();
    // Kept so the setting can be put back once both values have been tried.
    const bool hitTriggers = settings->GetQueriesHitTriggers();
    for (const bool triggers : {false, true})
    {
        settings->SetQueriesHitTriggers(triggers);
        // The depths are given in the wrong order, 4 then -2, and must come out as -2 and 4.
        const VexraEngine::ContactFilter2D filter = Physics2D::CreateLegacyFilter(-5, 4, -2);
        EXPECT_EQ(filter.useTriggers, triggers);
        EXPECT_TRUE(filter.useLayerMask && filter.useDepth);
        EXPECT_FALSE(filter.useOutsideDepth || filter.useNormalAngle || filter.useOutsideNormalAngle);
        EXPECT_EQ(filter.layerMask, -5);
        EXPECT_EQ(filter.minDepth, -2.0f);
        EXPECT_EQ(filter.maxDepth, 4.0f);
    }

    // One box in each direction from the origin, so each ray below tests a single default.
    ScriptingObject* ignored = Make<BoxCollider2D>("Ignored", {"BoxCollider2D"}, Vector3f(0, -3, 0));
    // In binary, -5 is all ones except bit 2, so the default mask leaves out exactly this layer.
    static_cast<::Collider2D*>(Native(ignored))->GetGameObject().SetLayer(2);
    // Far enough away that a modest built-in distance limit would miss it.
    ScriptingObject* far = Make<BoxCollider2D>("Far", {"BoxCollider2D"}, Vector3f(50000, 0, 0));
    // It lies at depth 7, so it is hit only if the default range does not keep to depths near
    // zero.
    ScriptingObject* deep = Make<BoxCollider2D>("Deep", {"BoxCollider2D"}, Vector3f(0, 3, 7));
    ScriptingObject* trigger = Make<BoxCollider2D>("Trigger", {"BoxCollider2D"}, Vector3f(-3, 0, 0));
    static_cast<VexraEngine::Collider2D*>(trigger)->set_isTrigger(true);
    const Vector2f origin(0, 0);
    for (const bool triggers : {false, true})
    {
        SCOPED_TRACE(triggers);
        settings->SetQueriesHitTriggers(triggers);
        EXPECT_EQ(Physics2D::Raycast(origin, Vector2f(0, -1)).get_collider(), nullptr) << "layer 2";
        EXPECT_EQ(static_cast<ScriptingObject*>(Physics2D::Raycast(origin, Vector2f(1, 0)).get_collider()), far);
        EXPECT_EQ(static_cast<ScriptingObject*>(Physics2D::Raycast(origin, Vector2f(0, 1)).get_collider()), deep);
        // Only this direction depends on the setting; the other three must give the same answer in
        // both turns.
        EXPECT_EQ(static_cast<ScriptingObject*>(Physics2D::Raycast(origin, Vector2f(-1, 0)).get_collider()),
                  triggers ? trigger : nullptr);
    }
    settings->SetQueriesHitTriggers(hitTriggers);
    // A depth range that leaves the deep box out misses it; a miss is all zero.
    const VexraEngine::RaycastHit2D miss = Physics2D::Raycast(origin, Vector2f(0, 1), kNoLimit2D, -5, 0.0f, 5.0f);
    EXPECT_EQ(miss.get_collider(), nullptr);
    EXPECT_EQ(miss.get_point(), Vector2f(0, 0));
    EXPECT_EQ(miss.get_normal(), Vector2f(0, 0));
    EXPECT_EQ(miss.get_fraction(), 0.0f);
    EXPECT_EQ(miss.get_distance(), 0.0f);
    // The box at depth 7 is outside the range 0 to 5 used above but inside 5 to 10, so depth alone
    // makes the difference.
    EXPECT_NE(Physics2D::Raycast(origin, Vector2f(0, 1), kNoLimit2D, -5, 5.0f, 10.0f).get_collider(), nullptr);
    // The filter form copies its filter and fills only what the array holds.
    Hits2D* one = Hits2D::New(1);
    // Going up from y = -10 the ray crosses the box at y = -3 before the one at y = 3. With room
    // for one hit the nearer is kept, and the mask of -1 lets its layer 2 through.
    EXPECT_EQ(Physics2D::Raycast(Vector2f(0, -10), Vector2f(0, 1), Everything(), one), 1);
    EXPECT_EQ(static_cast<ScriptingObject*>((*one)[0].get_collider()), ignored);
    // Point overlaps through the legacy filter: the mask, then the depth range.
    EXPECT_EQ(static_cast<ScriptingObject*>(Physics2D::OverlapPoint(Vector2f(0, 3), -1)), deep);
    // Same point and mask as before, but the range -1 to 1 leaves out depth 7.
    EXPECT_EQ(Physics2D::OverlapPoint(Vector2f(0, 3), -1, -1.0f, 1.0f), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint(Vector2f(0, -3), -5), nullptr);
    Colliders2D* found = Colliders2D::New(2);
    // A mask of 4 selects layer 2 alone, the layer that the default mask skips.
    EXPECT_EQ(Physics2D::OverlapPointNonAlloc(Vector2f(0, -3), found, 1 << 2), 1);
    EXPECT_EQ(static_cast<ScriptingObject*>((*found)[0]), ignored);
    // This box lies at depth 0, just outside the range 1 to 2.
    EXPECT_EQ(Physics2D::OverlapPointNonAlloc(Vector2f(0, -3), found, 1 << 2, 1.0f, 2.0f), 0);
}

// The collision's transform and game object: the other side's body's when it has one, else its
// collider's; every getter looks its object up again.
TEST_F(Physics2DBindingsTest, ACollisionWithoutABodyAnswersTheCollidersTransform)
{
    IPhysics2D* physics = GetIPhysics2D();
    ASSERT_NE(physics, nullptr);
    ScriptingObject* crateWrapper = Make<BoxCollider2D>("Crate", {"Rigidbody2D", "BoxCollider2D"}, Vector3f(0, 0, 0));
    ScriptingObject* wallWrapper = Make<BoxCollider2D>("Wall", {"BoxCollider2D"}, Vector3f(1, 0, 0));
    auto& crate = *static_cast<::Collider2D*>(Native(crateWrapper));
    auto& wall = *static_cast<::Collider2D*>(Native(wallWrapper));
    ::Rigidbody2D* crateBody = crate.GetGameObject().QueryComponent<Rigidbody2D>();
    ::Collision2D record;
    // No contacts are added, since the getters tested here work from the ids alone.
    record.colliderA = crate.GetInstanceID();
    record.colliderB = wall.GetInstanceID();
    record.rigidbodyA = crateBody->GetInstanceID();

    record.receiver = record.colliderA;   // the crate sees the wall, which has no body
    auto* seenByCrate = static_cast<VexraEngine::Collision2D*>(physics->ConvertCollisionToScripting(&record));
    EXPECT_EQ(seenByCrate->get_rigidbody(), nullptr);
    EXPECT_EQ(static_cast<ScriptingObject*>(seenByCrate->get_transform()), Wrap(wall.GetGameObject().QueryComponent<Transform>()));
    EXPECT_EQ(static_cast<ScriptingObject*>(seenByCrate->get_gameObject()), Wrap(&wall.GetGameObject()));
    // The getters with "other" in their names answer the receiver's own side, here the crate,
    // while the plain ones answer the object it hit.
    EXPECT_EQ(static_cast<ScriptingObject*>(seenByCrate->get_otherCollider()), crateWrapper);
    EXPECT_EQ(static_cast<ScriptingObject*>(seenByCrate->get_otherRigidbody()), Wrap(crateBody));

    record.receiver = record.colliderB;   // the wall sees the crate's body
    auto* seenByWall = static_cast<VexraEngine::Collision2D*>(physics->ConvertCollisionToScripting(&record));
    EXPECT_EQ(static_cast<ScriptingObject*>(seenByWall->get_rigidbody()), Wrap(crateBody));
    EXPECT_EQ(static_cast<ScriptingObject*>(seenByWall->get_transform()), Wrap(crate.GetGameObject().QueryComponent<Transform>()));
    EXPECT_EQ(seenByWall->get_otherRigidbody(), nullptr);
    // Looked up again on each call: the body gone, the crate's collider answers; both gone, null.
    DestroyObject(crateBody);
    // The same managed collision is asked again without a new conversion, so a stored pointer
    // would show up here as a stale answer.
    EXPECT_EQ(seenByWall->get_rigidbody(), nullptr);
    // Body and collider share a game object, so the transform is the same one as before; it is now
    // reached through the collider.
    EXPECT_EQ(static_cast<ScriptingObject*>(seenByWall->get_transform()), Wrap(crate.GetGameObject().QueryComponent<Transform>()));
    DestroyObject(&crate);
    // Only the components were destroyed, not the game object. The getters find the transform
    // through the body or the collider, so with both gone the answer is null.
    EXPECT_EQ(seenByWall->get_transform(), nullptr);
    EXPECT_EQ(seenByWall->get_gameObject(), nullptr);

    // A kinematic flag is body type 1, its absence body type 0.
    auto* body = static_cast<VexraEngine::Rigidbody2D*>(Make<Rigidbody2D>("Lift", {"Rigidbody2D"}, Vector3f(5, 5, 0)));
    // The flag is set through the managed wrapper and read back from the native body.
    auto* native = static_cast<::Rigidbody2D*>(Native(body));
    body->set_isKinematic(true);
    // Compared as a plain number, which pins the value itself and not just the name of the
    // constant.
    EXPECT_EQ(static_cast<int32_t>(native->GetBodyType()), 1);
    body->set_isKinematic(false);
    EXPECT_EQ(static_cast<int32_t>(native->GetBodyType()), 0);
}
