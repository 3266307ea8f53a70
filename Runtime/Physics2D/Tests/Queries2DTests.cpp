/*
 * Runs 2D ray casts, point overlaps and 3D ray intersections against real colliders and compares
 * the hits with geometry worked out by hand. Tests place colliders through Box or Make, set the
 * query switches in settings, and read hits through Cast or the query functions. Hit counts are
 * exact, so an extra collider in a ray's path breaks a test as surely as a missing one. The scene
 * fixture owns the game objects, and the collider references stay usable until it destroys them at
 * the end of the test.
 */
#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Physics2D/PhysicsQuery2D.h"
#include "Runtime/Physics2D/Tests/Physics2DSceneFixture.h"

namespace
{
constexpr float kEndlessRay = std::numeric_limits<float>::infinity();

// Adds shorthand for placing boxes and casting rays to the scene fixture. The settings object is
// new for each test, so switches set in one test do not reach the next.
class Queries2DTest : public Physics2DSceneTest
{
public:
    // A static unit box collider (size given) at position, on layer.
    BoxCollider2D& Box(const Vector3f& position, const Vector2f& size = Vector2f(1, 1), uint32_t layer = 0)
    {
        GameObject& go = Make("Box", {"BoxCollider2D"}, position);
        go.SetLayer(layer);
        BoxCollider2D& box = BoxOf(go);
        box.SetSize(size);
        return box;
    }
    // Value initialisation turns the optional rules off and leaves every limit at 0. The upper
    // angle is opened as well, so the filter describes the full range of normals.
    static ContactFilter2D NoFilter()
    {
        ContactFilter2D filter{};
        filter.maxNormalAngle = kFullTurnNormalAngle;
        return filter;
    }
    static std::vector<RaycastHit2D> Cast(const Vector2f& origin, const Vector2f& direction, float distance,
                                          const ContactFilter2D& filter = NoFilter(), bool force = false)
    {
        // Raycast fills at most the eight slots and returns how many it used; the resize drops the
        // rest. A test expecting more than eight hits would need a larger buffer.
        std::vector<RaycastHit2D> hits(8);
        hits.resize(static_cast<size_t>(PhysicsQuery2D::Raycast(origin, direction, filter, nullptr, force, hits.data(),
                                                                static_cast<int32_t>(hits.size()), distance)));
        return hits;
    }
    // One ray each; a case without a collider expects no hit.
    struct RayCase
    {
        Vector2f origin, direction;
        float distance;
        const Collider2D* collider;
        float fraction, length;
        Vector2f normal;
    };
    static void ExpectRays(std::initializer_list<RayCase> cases)
    {
        for (const RayCase& c : cases)
        {
            // Names the ray in each failure message, since the checks sit in a shared helper and
            // their line does not tell which case failed.
            SCOPED_TRACE(testing::Message() << "from " << c.origin.x << ", " << c.origin.y);
            const std::vector<RaycastHit2D> hits = Cast(c.origin, c.direction, c.distance);
            if (c.collider == nullptr)
            {
                EXPECT_TRUE(hits.empty());
                continue;
            }
            // A wrong count leaves the helper here, before hits[0] could be read from an empty
            // vector. The remaining rays of the list are then not checked, but the calling test
            // goes on.
            ASSERT_EQ(hits.size(), 1u);
            EXPECT_EQ(hits[0].collider, c.collider);
            EXPECT_NEAR(hits[0].fraction, c.fraction, 1e-5f);
            EXPECT_NEAR(hits[0].distance, c.length, 1e-5f);
            EXPECT_NEAR(hits[0].normal.x, c.normal.x, 1e-5f);
            EXPECT_NEAR(hits[0].normal.y, c.normal.y, 1e-5f);
            // The direction may have any length, as {2, 0} does, so it is divided by its own
            // length before the expected point is worked out from the origin.
            const float unit = std::hypot(c.direction.x, c.direction.y);
            EXPECT_NEAR(hits[0].point.x, c.origin.x + c.length * c.direction.x / unit, 1e-4f);
            EXPECT_NEAR(hits[0].point.y, c.origin.y + c.length * c.direction.y / unit, 1e-4f);
        }
    }
};

TEST_F(Queries2DTest, RayCastsMeetBoxesAndRoundedBoxesWhereGeometrySays)
{
    settings->SetQueriesStartInColliders(false);
    BoxCollider2D& plain = Box(Vector3f(5, 0, 0));
    BoxCollider2D& rounded = Box(Vector3f(0, 5, 0));
    rounded.SetEdgeRadius(0.5f);   // core half size 0.5, its outline 0.5 further out (the skin not cast)
    const float diagonal = std::sqrt(0.5f);
    // The plain box has its near face at x 4.5 and the rounded one its lowest point at y 5 - 0.5 -
    // 0.5 = 4. The ray from (5, 3) ends at y 1, above the box's top at 0.5. The corner ray starts
    // 3 from (0.5, 4.5) and meets the circle after 3 - 0.5 = 2.5.
    ExpectRays({
        {{0, 0}, {1, 0}, 10, &plain, 0.45f, 4.5f, {-1, 0}},
        {{0, 0.25f}, {2, 0}, 9, &plain, 0.5f, 4.5f, {-1, 0}},                  // direction made unit length
        {{0, 0}, {1, 0}, kEndlessRay, &plain, 4.5f, 4.5f, {-1, 0}},           // fraction as a length
        {{5, -5}, {0, 1}, 10, &plain, 0.45f, 4.5f, {0, -1}},
        {{5, 3}, {0, -1}, 2, nullptr, 0, 0, {0, 0}},                           // stops short
        {{0, 0}, {0, 1}, 10, &rounded, 0.4f, 4.0f, {0, -1}},
        // Towards a rounded corner: it meets the circle of radius 0.5 about (0.5, 4.5).
        {{0.5f + 3 * diagonal, 4.5f - 3 * diagonal}, {-diagonal, diagonal}, 10, &rounded, 0.25f, 2.5f,
         {diagonal, -diagonal}},
    });
}

TEST_F(Queries2DTest, RaysAndPointsMeetCapsulesWhereGeometrySays)
{
    settings->SetQueriesStartInColliders(false);
    // Radius 0.5 about the segment from (0, -1) to (0, 1); a round one (p1 = p2) at (10, 0).
    GameObject& tall = Make("Tall", {"CapsuleCollider2D"}, Vector3f(0, 0, 0));
    // Width 1 gives radius 0.5; height 3 leaves 3 - 2 * 0.5 = 2 for the segment, so the capsule
    // spans y -1.5 ... 1.5. With size (1, 1) nothing is left for the segment and a circle remains.
    CapsuleOf(tall).SetSize(Vector2f(1, 3));
    GameObject& round = Make("Round", {"CapsuleCollider2D"}, Vector3f(10, 0, 0));
    CapsuleOf(round).SetSize(Vector2f(1, 1));
    const Collider2D* capsule = &CapsuleOf(tall);
    const Collider2D* circle = &CapsuleOf(round);
    const float d = std::sqrt(0.5f);
    // The askew ray starts 3 from the centre of the upper end and so travels 2.5. From y 9 the top
    // at 1.5 is 7.5 away. The ray from (0, 1.2) starts inside the round end and finds nothing,
    // because colliders around the start are switched off; y 1.51 passes 0.01 above the top.
    ExpectRays({
        {{-5, 0.5f}, {1, 0}, 10, capsule, 0.45f, 4.5f, {-1, 0}},                       // the side
        {{0, -5}, {0, 1}, 10, capsule, 0.35f, 3.5f, {0, -1}},                          // the lower end
        {{0, 5}, {0, -1}, 10, capsule, 0.35f, 3.5f, {0, 1}},                           // the upper end
        {{3 * d, 1 + 3 * d}, {-d, -d}, 10, capsule, 0.25f, 2.5f, {d, d}},              // it, askew
        {{0, 9}, {0, -1}, kEndlessRay, capsule, 7.5f, 7.5f, {0, 1}},                   // along the line
        {{10, -5}, {0, 1}, 10, circle, 0.45f, 4.5f, {0, -1}},                          // the round one
        {{10 - 3 * d, -3 * d}, {d, d}, 10, circle, 0.25f, 2.5f, {-d, -d}},
        {{0, 1.2f}, {1, 0}, 10, nullptr, 0, 0, {0, 0}},                                // from inside
        {{-5, 1.51f}, {1, 0}, 10, nullptr, 0, 0, {0, 0}},                              // past the end
    });
    struct Point
    {
        Vector2f at;
        const Collider2D* found;
    };
    // The points lie close to the outline on both sides, so testing against bounding boxes would
    // fail: (10.36, 0.36) is inside the circle's box, but 0.509 from its centre with a radius of
    // 0.5.
    const Point points[] = {
        {{0.4f, 1.2f}, capsule},   // 0.447 from the upper end
        {{0.4f, 1.4f}, nullptr},   // 0.566 from it
        {{0.49f, -0.9f}, capsule}, {{0.51f, 0}, nullptr}, {{10, 0.49f}, circle}, {{10.36f, 0.36f}, nullptr},
    };
    for (const Point& p : points)
        EXPECT_EQ(Physics2D::OverlapPoint(p.at, NoFilter(), nullptr), p.found) << p.at.x << ", " << p.at.y;
}

// The origin lies in the first box (x -1 ... 1), and the second has its near face at 4.5. A
// collider around the origin is reported when either the setting or the force argument asks for
// it, so one hit is left only when both are off.
TEST_F(Queries2DTest, ARayStartingInsideReportsTheColliderFirstOnlyUnderTheStartRule)
{
    BoxCollider2D& inside = Box(Vector3f(0, 0, 0), Vector2f(2, 2));
    BoxCollider2D& ahead = Box(Vector3f(5, 0, 0));
    struct Case
    {
        bool setting, force;
        size_t hits;
    };
    for (const Case c : {Case{true, false, 2}, Case{false, false, 1}, Case{false, true, 2}})
    {
        settings->SetQueriesStartInColliders(c.setting);
        const std::vector<RaycastHit2D> hits = Cast(Vector2f(0, 0), Vector2f(1, 0), 10, NoFilter(), c.force);
        ASSERT_EQ(hits.size(), c.hits);
        // The collider ahead is last in all three cases: the one around the origin has fraction 0
        // and sorts before it.
        EXPECT_EQ(hits.back().collider, &ahead);
        if (c.hits == 2)
        {
            EXPECT_EQ(hits[0].collider, &inside);
            EXPECT_EQ(hits[0].fraction, 0.0f);
            EXPECT_EQ(hits[0].distance, 0.0f);
            EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-6f);   // back along the ray
            EXPECT_EQ(hits[0].normal.y, 0.0f);
        }
    }
    // A zero direction casts nothing but still finds the collider at the origin, with no normal.
    settings->SetQueriesStartInColliders(true);
    // The distance of 10 has no effect without a direction. The normal is otherwise the reversed
    // ray direction, which does not exist here, so it stays zero.
    const std::vector<RaycastHit2D> hits = Cast(Vector2f(0, 0), Vector2f(0, 0), 10);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].normal.x, 0.0f);
    EXPECT_EQ(hits[0].normal.y, 0.0f);
}

TEST_F(Queries2DTest, EachColliderOnceAtItsNearestHitAndTheNearestKept)
{
    settings->SetQueriesStartInColliders(false);
    std::vector<BoxCollider2D*> boxes;
    // Boxes 0 to 4 stand at x 10, 8, 6, 4 and 2. As they are made far to near, results in order of
    // creation would fail the checks below.
    for (int i = 0; i < 5; ++i)
        boxes.push_back(&Box(Vector3f(10.0f - 2.0f * static_cast<float>(i), 0, 0)));   // made far to near
    // The array has one element more than the capacity passed on, and the 77 in it shows any write
    // past that capacity.
    RaycastHit2D hits[3] = {};
    hits[2].distance = 77;
    // Five boxes lie on the ray but two slots are given: the boxes at 2 and 4 must be kept, with
    // near faces at 1.5 and 3.5, whatever order the world visits them in.
    const int32_t count = PhysicsQuery2D::Raycast(Vector2f(0, 0), Vector2f(1, 0), NoFilter(), nullptr, false, hits, 2, 20);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(hits[0].collider, boxes[4]);
    EXPECT_NEAR(hits[0].distance, 1.5f, 1e-5f);
    EXPECT_EQ(hits[1].collider, boxes[3]);
    EXPECT_EQ(hits[2].distance, 77.0f);   // past the count: untouched
    // One hit: the nearest, past an ignored collider and a rejected trigger in front of it.
    boxes[4]->SetIsTrigger(true);
    // NoFilter refuses triggers, which removes the box at 2, and the one at 4 is ignored. The box
    // at 6 is left, with its face at 5.5. Cutting the results to one slot before these rules were
    // applied would lose it.
    ASSERT_EQ(PhysicsQuery2D::Raycast(Vector2f(0, 0), Vector2f(1, 0), NoFilter(), boxes[3], false, hits, 1, 20), 1);
    EXPECT_EQ(hits[0].collider, boxes[2]);
    EXPECT_NEAR(hits[0].distance, 5.5f, 1e-5f);
    boxes[4]->SetIsTrigger(false);
    // Every hit, the ignored collider left out, in order of fraction.
    std::vector<RaycastHit2D> all;
    // The box at 10 is ignored, leaving those at 2, 4, 6 and 8.
    EXPECT_EQ(PhysicsQuery2D::RaycastAll(Vector2f(0, 0), Vector2f(20, 0), NoFilter(), boxes[0], false, all), 4);
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_LT(all[i - 1].fraction, all[i].fraction);
    // No room is a valid request and gives 0 hits.
    EXPECT_EQ(PhysicsQuery2D::Raycast(Vector2f(0, 0), Vector2f(1, 0), NoFilter(), nullptr, false, hits, 0, 20), 0);
}

TEST_F(Queries2DTest, TriggerLayerDepthAndNormalRulesDecideWhatARayAndAPointFind)
{
    settings->SetQueriesStartInColliders(false);
    BoxCollider2D& box = Box(Vector3f(5, 0, 1), Vector2f(1, 1), 3);
    struct Case
    {
        const char* name;
        bool trigger, settingHitsTriggers;
        ContactFilter2D filter;
        bool found;
    };
    // Builds each case's filter by changing a fresh NoFilter, so a case differs from it just in
    // the rules it names.
    const auto with = [](auto change) {
        ContactFilter2D filter = NoFilter();
        change(filter);
        return filter;
    };
    // A trigger is found only when both the setting and the filter allow it. Depth limits may come
    // in either order and include their ends: (5, 1) becomes 1 ... 5, which holds the box at z 1,
    // so the outside form of the same range rejects it.
    const Case cases[] = {
        {"plain", false, true, NoFilter(), true},
        {"trigger, filter off", true, true, NoFilter(), false},
        {"trigger, both on", true, true, with([](ContactFilter2D& f) { f.useTriggers = 1; }), true},
        {"trigger, setting off", true, false, with([](ContactFilter2D& f) { f.useTriggers = 1; }), false},
        {"layer 3 in mask", false, true, with([](ContactFilter2D& f) { f.useLayerMask = 1; f.layerMask = 1 << 3; }), true},
        {"layer 3 not in mask", false, true, with([](ContactFilter2D& f) { f.useLayerMask = 1; f.layerMask = ~(1 << 3); }), false},
        {"depth (5, 1) holds z 1", false, true,
         with([](ContactFilter2D& f) { f.useDepth = 1; f.minDepth = 5; f.maxDepth = 1; }), true},
        {"outside (5, 1) rejects its end", false, true,
         with([](ContactFilter2D& f) { f.useDepth = 1; f.useOutsideDepth = 1; f.minDepth = 5; f.maxDepth = 1; }), false},
        {"depth (2, 3)", false, true, with([](ContactFilter2D& f) { f.useDepth = 1; f.minDepth = 2; f.maxDepth = 3; }), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        settings->SetQueriesHitTriggers(c.settingHitsTriggers);
        box.SetIsTrigger(c.trigger);
        // The same filter goes to a ray and to a point, so the two kinds of query must agree on
        // every rule in the table.
        EXPECT_EQ(Cast(Vector2f(0, 0), Vector2f(1, 0), 10, c.filter).size(), c.found ? 1u : 0u);
        EXPECT_EQ(Physics2D::OverlapPoint(Vector2f(5, 0), c.filter, nullptr), c.found ? &box : nullptr);
    }
    // The hit normal (-1, 0) is 180 degrees; one along -y is 269.9999 after the reduction.
    box.SetIsTrigger(false);
    Box(Vector3f(0, 5, 0));
    struct Angles
    {
        float lo, hi;
        bool outside;
        Vector2f direction;
        bool found;
    };
    // The upward ray meets the second box with normal (0, -1). Its angle of 269.9999 lies in
    // 269.99 ... 270 but just below 270 ... 360, so the last case finds nothing; an exact 270
    // would turn it round.
    for (const Angles a : {Angles{170, 190, false, {1, 0}, true}, Angles{170, 190, true, {1, 0}, false},
                           Angles{269.99f, 270, false, {0, 1}, true}, Angles{270, 360, false, {0, 1}, false}})
    {
        ContactFilter2D filter = NoFilter();
        filter.useNormalAngle = 1;
        filter.useOutsideNormalAngle = a.outside;
        filter.minNormalAngle = a.lo;
        filter.maxNormalAngle = a.hi;
        EXPECT_EQ(Cast(Vector2f(0, 0), a.direction, 10, filter).size(), a.found ? 1u : 0u) << a.lo << " " << a.hi;
    }
}

// x 0.1 lies in both boxes, -0.5 ... 0.5 and -0.3 ... 0.7. The collider at z -2 comes before the
// one at z 3 although it was made later. Ignoring it uncovers the other one, and y 2 is outside
// both.
TEST_F(Queries2DTest, APointFindsTheNearestDepthFirstAndIgnoresTheIgnoredCollider)
{
    BoxCollider2D& far = Box(Vector3f(0, 0, 3));
    BoxCollider2D& near = Box(Vector3f(0.2f, 0, -2));
    std::vector<Collider2D*> found;
    ASSERT_EQ(Physics2D::OverlapPointNonAlloc(Vector2f(0.1f, 0), NoFilter(), nullptr, found), 2);
    EXPECT_EQ(found[0], &near);
    EXPECT_EQ(found[1], &far);
    EXPECT_EQ(Physics2D::OverlapPoint(Vector2f(0.1f, 0), NoFilter(), &near), &far);
    EXPECT_EQ(Physics2D::OverlapPoint(Vector2f(0.1f, 2), NoFilter(), nullptr), nullptr);
}

// A 2D collider counts here as a flat shape at its transform's z. The ray meets it where it
// crosses that depth, if the x and y there lie in the shape.
TEST_F(Queries2DTest, ThreeDimensionalRaysMeetCollidersWhereTheyCrossTheirDepth)
{
    GameObject& body = Make("Body", {"Rigidbody2D"}, Vector3f(0, 0, 0));
    BodyOf(body).SetBodyType(kRigidbodyType2DStatic);
    // The child has no body of its own, so its box hangs on the parent's body, while its depth of
    // 4 is still its own and not the parent's 0.
    GameObject& child = Make("Child", {"BoxCollider2D"}, Vector3f(0, 0, 4), 0.0f, &TransformOf(body));
    BoxCollider2D& behind = Box(Vector3f(0, 0, 8), Vector2f(4, 4));
    BoxCollider2D& aside = Box(Vector3f(3, 0, 2), Vector2f(1, 1));   // on the 2D path, missed in depth
    std::vector<RaycastHit2D> hits;
    const Ray straight(Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    ASSERT_EQ(Physics2D::GetRayIntersectionAll(straight, ~0, nullptr, hits, 10), 2);
    EXPECT_EQ(hits[0].collider, &BoxOf(child));
    // The child is crossed at z 4 on a ray 10 long, and both values are expected as 4 / 10 = 0.4.
    // On an endless ray the distance is the length itself, as with the 12 further down.
    EXPECT_NEAR(hits[0].distance, 0.4f, 1e-6f);
    EXPECT_NEAR(hits[0].fraction, 0.4f, 1e-6f);
    EXPECT_EQ(hits[1].collider, &behind);
    EXPECT_EQ(Physics2D::GetRayIntersectionAll(straight, ~0, nullptr, hits, 5), 1);   // the box at 8 lies past 5
    // Slanted: it crosses z = 2 at x = 2 (outside the box at x 2.5 ... 3.5) and z = 4 at x = 4.
    const Ray slanted(Vector3f(0, 0, 0), Vector3f(1, 0, 1));
    // The box at z 8 is missed too: the ray is at x 8 there, and the box spans x -2 ... 2.
    EXPECT_EQ(Physics2D::GetRayIntersectionAll(slanted, ~0, nullptr, hits, kEndlessRay), 0);
    (void)aside;
    // Backwards along z: the far box first, lengths along the ray.
    const Ray back(Vector3f(0, 0, 20), Vector3f(0, 0, -1));
    // From z 20 downwards the box at 8 is 12 away and the child at 4 is 16 away, so the order is
    // reversed against the first ray.
    ASSERT_EQ(Physics2D::GetRayIntersectionAll(back, ~0, nullptr, hits, kEndlessRay), 2);
    EXPECT_EQ(hits[0].collider, &behind);
    EXPECT_NEAR(hits[0].distance, 12.0f, 1e-4f);
    // A ray that keeps its depth meets nothing; a layer mask without layer 0 neither.
    EXPECT_EQ(Physics2D::GetRayIntersectionAll(Ray(Vector3f(0, 0, 4), Vector3f(1, 0, 0)), ~0, nullptr, hits, 10), 0);
    EXPECT_EQ(Physics2D::GetRayIntersectionAll(straight, ~1, nullptr, hits, 10), 0);
    // Through the manager: the hit game object is that of the body holding the child's fixture.
    EXPECT_EQ(Manager().GetRayIntersection(straight, 10, ~0u), &body);
    // Starting at z 6, the child at 4 lies behind the origin and must not be found, so the box at
    // 8 is the first hit.
    EXPECT_EQ(Manager().GetRayIntersection(Ray(Vector3f(0, 0, 6), Vector3f(0, 0, 1)), 10, ~0u), &behind.GetGameObject());
    // No collider covers (9, 9), and a miss gives null.
    EXPECT_EQ(Manager().GetRayIntersection(Ray(Vector3f(9, 9, 0), Vector3f(0, 0, 1)), 10, ~0u), nullptr);
}
}  // namespace
