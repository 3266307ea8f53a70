// The ray and sphere queries over box and sphere colliders: distances and normals against the
// analytic answers, rays that start inside, triggers and layers, the caller's array limit, and the
// ray-cast interface the module publishes.
#include <cmath>

#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"

namespace
{
// Adds nothing to PhysicsTest, so a test body gets the started module, the manager and Add.
// GoogleTest builds a fresh fixture object per test, so colliders from one test are gone before
// the next begins. The expected numbers lean on Add's default scale of 1, which gives boxes of
// side 1 and spheres of radius 0.5.
class PhysicsQueryTest : public PhysicsTest
{
};

// Bit n of a mask stands for layer n, so this one lets through layers 0 to 31.
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

TEST_F(PhysicsQueryTest, TheNearestHitIsTheAnalyticOne)
{
    BoxCollider& box = Add<BoxCollider>("Box", Vector3f(0, 0, 10));
    SphereCollider& sphere = Add<SphereCollider>("Ball", Vector3f(0, 0, 20));
    RaycastHit hit;
    // The ray runs 0.2 and 0.1 off the axis, still inside the box's half width of 0.5. It meets
    // the near face at 10 - 0.5 = 9.5, with the normal pointing back at the origin.
    ASSERT_TRUE(Physics::Raycast(Ray(Vector3f(0.2f, 0.1f, 0), Vector3f(0, 0, 1)), hit, kAllLayers, kQueryTriggerUseGlobal, 100));
    EXPECT_EQ(hit.collider, &box);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-5f);
    EXPECT_NEAR(hit.point.z, 9.5f, 1e-5f);
    EXPECT_EQ(hit.normal, Vector3f(0, 0, -1));
    EXPECT_EQ(hit.faceID, -1);

    // This ray goes through both centres, because the sphere's 20 - 0.5 = 19.5 holds only on the
    // axis. The index checks below also require the box to come before the sphere.
    const std::vector<RaycastHit>& all = Physics::RaycastAll(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), kAllLayers,
                                                             kQueryTriggerUseGlobal, INFINITY);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].collider, &sphere);
    EXPECT_NEAR(all[1].distance, 19.5f, 1e-5f);

    // Short of the box: nothing.
    EXPECT_FALSE(Physics::RaycastTest(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), kAllLayers, kQueryTriggerUseGlobal, 9.4f));
    // The published interface takes the distance before the mask and answers with the game object,
    // not a collider or a hit record.
    EXPECT_EQ(GetRaycastInterface()->RaycastClosest(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 100, kAllLayers),
              box.GetGameObjectPtr());
}

TEST_F(PhysicsQueryTest, ARayFromInsideMissesItsBoxWhileAnOverlapSphereFindsIt)
{
    BoxCollider& box = Add<BoxCollider>("Room", Vector3f(0, 0, 0), Vector3f(4, 4, 4));
    // A scale of 4 makes the box span -2 to 2, so the origin is inside it and the ray only ever
    // leaves through a face.
    EXPECT_FALSE(Physics::RaycastTest(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), kAllLayers, kQueryTriggerUseGlobal, 100));
    const std::vector<Collider*>& found = Physics::OverlapSphere(Vector3f(0, 0, 0), 0.1f, kAllLayers, kQueryTriggerUseGlobal);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], &box);
    // The top face is at y = 2, 3 units below this centre: a radius of 0.9 falls short and 3.1
    // reaches it.
    EXPECT_TRUE(Physics::OverlapSphere(Vector3f(0, 5, 0), 0.9f, kAllLayers, kQueryTriggerUseGlobal).empty());
    EXPECT_EQ(Physics::OverlapSphere(Vector3f(0, 5, 0), 3.1f, kAllLayers, kQueryTriggerUseGlobal).size(), 1u);
}

TEST_F(PhysicsQueryTest, ShortDirectionsQueryNothing)
{
    struct Case
    {
        Vector3f direction;
        bool queried;
    };
    // The shortest accepted length lies between the first and third cases: 1e-5 is refused and
    // 2e-5 is still normalized. Zero and NaN are refused as well, so a caller has to test the
    // result before it uses the direction.
    for (const Case c : {Case{{1e-5f, 0, 0}, false}, Case{{0, 0, 0}, false}, Case{{0, 2e-5f, 0}, true},
                         Case{{NAN, 0, 0}, false}, Case{{0, 0, 3}, true}})
    {
        // The function writes the unit vector into its argument, so it gets a copy and the case
        // keeps its input for the failure text.
        Vector3f d = c.direction;
        EXPECT_EQ(NormalizeQueryDirection(d), c.queried) << c.direction.x << " " << c.direction.y;
        if (c.queried)
        {
            EXPECT_NEAR(Magnitude(d), 1.0f, 1e-6f);
        }
    }
}

TEST_F(PhysicsQueryTest, TriggersAndLayersFilterTheHits)
{
    BoxCollider& trigger = Add<BoxCollider>("Zone", Vector3f(0, 0, 5));
    trigger.SetIsTrigger(true);
    BoxCollider& wall = Add<BoxCollider>("Wall", Vector3f(0, 0, 10));
    wall.GetGameObject().SetLayer(4);
    // The collider is told of the layer change directly, much as Add calls TransformChanged after
    // it moves an object.
    wall.LayerChanged();
    const Ray ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    RaycastHit hit;
    struct Case
    {
        QueryTriggerInteraction interaction;
        bool globalHitsTriggers;
        uint32_t mask;
        Collider* expected;
    };
    // The trigger stands in front of the wall, so whenever it counts it is the nearest hit. An
    // explicit interaction overrides the global setting: Collide hits the trigger with the setting
    // off, Ignore passes it with the setting on. In the last case the mask 1 << 4 leaves only the
    // wall's layer, so the nearer trigger drops out even though triggers are reported.
    const Case cases[] = {
        {kQueryTriggerUseGlobal, true, kAllLayers, &trigger},
        {kQueryTriggerUseGlobal, false, kAllLayers, &wall},
        {kQueryTriggerIgnore, true, kAllLayers, &wall},
        {kQueryTriggerCollide, false, kAllLayers, &trigger},
        {kQueryTriggerIgnore, true, ~(1u << 4), nullptr},
        {kQueryTriggerCollide, true, 1u << 4, &wall},
    };
    for (const Case& c : cases)
    {
        manager->SetQueriesHitTriggers(c.globalHitsTriggers);
        const bool found = Physics::Raycast(ray, hit, c.mask, c.interaction, 100);
        // One hit record serves the whole table and may still hold an earlier case's collider, so
        // it is read only after a hit.
        EXPECT_EQ(found ? hit.collider : nullptr, c.expected) << c.interaction << " " << c.globalHitsTriggers << " " << c.mask;
    }
}

TEST_F(PhysicsQueryTest, TheCallersArrayBoundsTheHitsWritten)
{
    // The centres are at 3, 6, 9, 12 and 15, which puts the near faces at 2.5, 5.5, 8.5, 11.5 and
    // 14.5.
    for (int i = 0; i < 5; ++i)
        Add<BoxCollider>("Slab", Vector3f(0, 0, 3.0f * (i + 1)));
    RaycastHit hits[4] = {};
    hits[3].faceID = 77;  // untouched past the length given
    const Ray ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    // The result is the number of hits written, not the five boxes the ray crosses. With room for
    // three, the last one written is the third box at 9 - 0.5 = 8.5.
    EXPECT_EQ(Physics::RaycastNonAlloc(ray, hits, 3, kAllLayers, kQueryTriggerUseGlobal, 100), 3);
    EXPECT_NEAR(hits[0].distance, 2.5f, 1e-5f);
    EXPECT_NEAR(hits[2].distance, 8.5f, 1e-5f);
    EXPECT_EQ(hits[3].faceID, 77);
    EXPECT_EQ(Physics::RaycastNonAlloc(ray, hits, 0, kAllLayers, kQueryTriggerUseGlobal, 100), 0);
    EXPECT_EQ(Physics::RaycastNonAlloc(ray, hits, 4, kAllLayers, kQueryTriggerUseGlobal, 100), 4);
}

TEST_F(PhysicsQueryTest, TheMouseEventRaySkipsLayerTwo)
{
    BoxCollider& ignored = Add<BoxCollider>("IgnoreMe", Vector3f(0, 0, 5));
    ignored.GetGameObject().SetLayer(2);
    ignored.LayerChanged();
    BoxCollider& behind = Add<BoxCollider>("Behind", Vector3f(0, 0, 10));
    // The cast relies on the published interface object being a PhysXRaycast.
    auto* raycast = static_cast<PhysXRaycast*>(GetRaycastInterface());
    RaycastHit hit;
    // The mask passed in includes layer 2, so it is this method itself that leaves the nearer box
    // out.
    ASSERT_TRUE(raycast->Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), kAllLayers, kQueryTriggerUseGlobal, hit, 100));
    EXPECT_EQ(hit.collider, &behind);
    // The plain query does hit layer 2.
    ASSERT_TRUE(Physics::Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), hit, kAllLayers, kQueryTriggerUseGlobal, 100));
    EXPECT_EQ(hit.collider, &ignored);
}
}  // namespace

namespace
{
// The entry distance of a ray into an axis-aligned box, in double precision; false on a miss or
// from inside.
bool AnalyticEntry(const Vector3f& o, const Vector3f& d, const Vector3f& lo, const Vector3f& hi, double& t)
{
    // The ray is inside the box while it is between both planes on every axis, so the latest entry
    // and the earliest exit bound the overlap.
    double enter = -INFINITY, leave = INFINITY;
    for (int axis = 0; axis < 3; ++axis)
    {
        // A ray parallel to these planes never crosses them: it misses if it starts outside them,
        // otherwise the axis sets no bound. Handling it here also avoids 0 / 0 when the origin
        // lies on a plane.
        if (d[axis] == 0.0f)
        {
            if (o[axis] < lo[axis] || o[axis] > hi[axis])
                return false;
            continue;
        }
        double t0 = (double(lo[axis]) - o[axis]) / d[axis], t1 = (double(hi[axis]) - o[axis]) / d[axis];
        // A negative direction component meets the high plane first, so the two are put in order.
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    // A negative entry means the origin is inside the box or the box lies behind it; both count as
    // a miss, as the engine's ray query is expected to treat them.
    if (enter > leave || enter < 0)
        return false;
    t = enter;
    return true;
}

TEST_F(PhysicsQueryTest, RaysThroughAHundredScreenPointsAgreeWithTheAnalyticHits)
{
    // A 6 x 6 grid of boxes of varied sizes at depths 8 to 13, seen from an eye at (0, 0, -5).
    struct Box
    {
        Vector3f lo, hi;
    };
    std::vector<Box> boxes;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
        {
            // The remainder scatters the depths: i = 1, j = 0 gives 7 % 6 = 1 and a depth of 9,
            // while i = 0, j = 1 gives 3 and a depth of 11.
            const Vector3f center(-5 + 2.0f * i, -5 + 2.0f * j, 8 + float((i * 7 + j * 3) % 6));
            // Widths stay within 1.2 to 1.7 and heights within 1.0 to 1.75, below the spacing of
            // 2, so neighbours leave gaps for rays to pass through.
            const Vector3f size(1.2f + 0.1f * j, 1.0f + 0.15f * i, 1.5f);
            BoxCollider& box = Add<BoxCollider>("Cell", center);
            box.SetSize(size);
            // The scale is 1, so the size set on the collider is also its world size and these
            // bounds match it.
            boxes.push_back({center - size * 0.5f, center + size * 0.5f});
        }
    const Vector3f eye(0, 0, -5);
    int hits = 0;
    for (int sy = 0; sy < 10; ++sy)
        for (int sx = 0; sx < 10; ++sx)
        {
            // The screen point on the plane z = 0, 4 units wide.
            Vector3f direction = Vector3f(-2 + 4 * (sx + 0.5f) / 10, -2 + 4 * (sy + 0.5f) / 10, 0) - eye;
            // With a unit direction the analytic ray parameter is a distance, directly comparable
            // with hit.distance.
            ASSERT_TRUE(NormalizeQueryDirection(direction));
            double nearest = INFINITY;
            for (const Box& b : boxes)
            {
                double t = 0;
                if (AnalyticEntry(eye, direction, b.lo, b.hi, t))
                    nearest = std::min(nearest, t);
            }
            RaycastHit hit;
            const bool found = Physics::Raycast(Ray(eye, direction), hit, kAllLayers, kQueryTriggerUseGlobal, 1000);
            ASSERT_EQ(found, std::isfinite(nearest)) << sx << " " << sy;
            if (found)
            {
                ++hits;
                EXPECT_NEAR(hit.distance, nearest, 1e-4) << sx << " " << sy;
                EXPECT_NEAR(hit.point.z, eye.z + direction.z * nearest, 1e-4) << sx << " " << sy;
            }
        }
    // Keeps the comparison meaningful: the rays must include a fair number of hits and at least
    // one miss.
    EXPECT_GT(hits, 30);
    EXPECT_LT(hits, 100);
}
// A unit quaternion in x, y, z, w order, built from half the angle.
Quaternionf AboutZ(float radians) { return Quaternionf(0, 0, std::sin(radians / 2), std::cos(radians / 2)); }

TEST_F(PhysicsQueryTest, AnOverlapBoxFindsWhatItsOrientedBoxTouches)
{
    // A unit box at the origin, a sphere of radius 0.5 at (3, 0, 0), a trigger box at (0, 3, 0).
    BoxCollider& box = Add<BoxCollider>("Box", Vector3f(0, 0, 0));
    SphereCollider& ball = Add<SphereCollider>("Ball", Vector3f(3, 0, 0));
    BoxCollider& zone = Add<BoxCollider>("Zone", Vector3f(0, 3, 0));
    zone.SetIsTrigger(true);
    struct Case
    {
        Vector3f center, half;
        float turn;  // about z
        int32_t triggers;
        std::vector<const Collider*> found;
    };
    // A unit box turned by 45 degrees reaches 0.5 * 1.4142 = 0.7071 along x. The centre used below
    // is 1.8129, so the turned corner gets to 2.52, past the sphere's edge at 2.5, while the
    // straight face stops at 2.3129.
    const float diagonal = std::sqrt(2.0f);
    const Case cases[] = {
        {Vector3f(0, 0, 0), Vector3f(0.1f, 0.1f, 0.1f), 0, 0, {&box}},
        // Near the unit box's corner: straight it overlaps the corner, turned by 45 degrees its face
        // stays clear.
        {Vector3f(0.9f, 0.9f, 0), Vector3f(0.5f, 0.5f, 0.5f), 0, 0, {&box}},
        {Vector3f(0.9f, 0.9f, 0), Vector3f(0.5f, 0.5f, 0.5f), 0.78539816f, 0, {}},
        // Its corner turned towards the sphere reaches it; straight, the face stops short.
        {Vector3f(2.5f - 0.5f * diagonal + 0.02f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f), 0.78539816f, 0, {&ball}},
        {Vector3f(2.5f - 0.5f * diagonal + 0.02f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f), 0, 0, {}},
        // Triggers: 0 follows the settings (hit), 1 leaves them out, 2 reports them.
        {Vector3f(0, 3, 0), Vector3f(0.1f, 0.1f, 0.1f), 0, 0, {&zone}},
        {Vector3f(0, 3, 0), Vector3f(0.1f, 0.1f, 0.1f), 0, 1, {}},
        {Vector3f(0, 3, 0), Vector3f(0.1f, 0.1f, 0.1f), 0, 2, {&zone}},
        // Not a box.
        {Vector3f(0, 0, 0), Vector3f(-1, 1, 1), 0, 0, {}},
        {Vector3f(NAN, 0, 0), Vector3f(1, 1, 1), 0, 0, {}},
    };
    IPhysics& physics = *GetIPhysics();
    for (const Case& c : cases)
    {
        std::vector<Collider*> found;
        physics.OverlapBox(c.center, c.half, AboutZ(c.turn), kAllLayers, c.triggers, found);
        // The found pointers are copied into a vector of const pointers because the two vector
        // types would not compare otherwise.
        EXPECT_EQ(std::vector<const Collider*>(found.begin(), found.end()), c.found)
            << c.center.x << " " << c.center.y << " turn " << c.turn << " triggers " << c.triggers;
    }
    // Layers the mask leaves out are not found.
    std::vector<Collider*> found;
    // The box is large enough to touch all three colliders, but they sit on layer 0 and ~1u clears
    // just that bit.
    physics.OverlapBox(Vector3f(0, 0, 0), Vector3f(5, 5, 5), Quaternionf::identity, ~1u, 0, found);
    EXPECT_TRUE(found.empty());
}

TEST_F(PhysicsQueryTest, TheModuleDescribesCollidersAndFindsThemInChildren)
{
    BoxCollider& box = Add<BoxCollider>("Box", Vector3f(1, 2, 3), Vector3f(2, 1, 1));
    box.SetCenter(Vector3f(0, 1, 0));
    SphereCollider& ball = Add<SphereCollider>("Ball", Vector3f(0, 0, 0), Vector3f(1, 3, 2));
    IPhysics& physics = *GetIPhysics();
    ColliderGeometry geometry;
    ASSERT_TRUE(physics.GetColliderGeometry(box, geometry));
    EXPECT_EQ(geometry.kind, 1);
    // The centre is in world space: position (1, 2, 3) plus the local offset (0, 1, 0), whose y is
    // scaled by 1.
    EXPECT_EQ(geometry.center, Vector3f(1, 3, 3));
    EXPECT_EQ(geometry.size, Vector3f(2, 1, 1));
    ASSERT_TRUE(physics.GetColliderGeometry(ball, geometry));
    EXPECT_EQ(geometry.kind, 2);
    // A sphere stays round under uneven scale: the largest factor, 3, multiplies the diameter of 1
    // on all axes.
    EXPECT_EQ(geometry.size, Vector3f(3, 3, 3));
    EXPECT_FALSE(physics.GetColliderGeometry(*ball.GetGameObject().GetTransform(), geometry));

    // A parent with a child and a grandchild; the child is disabled, the grandchild inactive.
    GameObject& parent = Make("Parent", {"BoxCollider"}, Vector3f(0, 10, 0));
    GameObject& child = Make("Child", {"SphereCollider"}, Vector3f(0, 11, 0), &TransformOf(parent));
    GameObject& grandchild = Make("Grandchild", {"BoxCollider"}, Vector3f(0, 12, 0), &TransformOf(child));
    // Disabling a component and deactivating an object are separate states, so the two flags below
    // can be told apart.
    child.QueryComponent<Collider>()->SetEnabled(false);
    grandchild.SetActive(false);
    struct Case
    {
        bool inactive, disabled;
        size_t count;
    };
    // The parent's own collider is counted every time. The disabled flag adds the child, the
    // inactive flag adds the grandchild, and both together give 3.
    for (const Case c : {Case{false, false, 1}, Case{false, true, 2}, Case{true, false, 2}, Case{true, true, 3}})
    {
        std::vector<Collider*> found;
        physics.GetCollidersInChildren(parent, c.inactive, c.disabled, found);
        EXPECT_EQ(found.size(), c.count) << c.inactive << c.disabled;
        EXPECT_EQ(found.front(), parent.QueryComponent<Collider>());
    }
}
}  // namespace
