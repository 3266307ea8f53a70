/*
 * Checks a capsule collision shape, and the rounded box and edge built beside it, against values
 * worked out by hand. Ray casts run from a table of poses, rays and expected hits. Point tests,
 * bounds and mass are then compared with plain formulas and, for a capsule of zero length, with
 * the library's own circle. The last test goes through a real world instead: it overlaps two
 * bodies slightly, steps the solver and looks at where the moving one ends up.
 */
#include <cmath>
#include <memory>

#include <box2d/b2_body.h>
#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include "Runtime/Physics2D/CapsuleShape.h"

namespace
{
constexpr float kTolerance = 1e-5f;
// Both components of a unit vector along the diagonal, about 0.7071.
const float kHalfRoot2 = std::sqrt(0.5f);

b2Transform Pose(float x, float y, float degrees) { return b2Transform(b2Vec2(x, y), b2Rot(degrees * b2_pi / 180.0f)); }

// Returned as the base shape so that the factories below share one signature and fit the function
// pointer in RayCase.
std::unique_ptr<b2Shape> Capsule(b2Vec2 p1, b2Vec2 p2, float radius)
{
    return std::make_unique<b2CapsuleShape>(p1, p2, radius);
}
// A unit box (half size 1) with the edge radius on top of the skin radius 0.01.
std::unique_ptr<b2Shape> RoundedBox(float edgeRadius)
{
    // The ray casts expect the edge radius to count but not the skin: with radius 0 the ray from y
    // = 3 to -3 hits at y = 1, fraction 2/6, and with 0.5 it hits at y = 1.5, fraction 1.5/6 =
    // 0.25.
    auto box = std::make_unique<b2RoundedPolygonShape>();
    box->SetAsBox(1.0f, 1.0f);
    box->m_radius = GetPolygonSkinRadius() + edgeRadius;
    return box;
}
std::unique_ptr<b2Shape> RoundedEdge(float edgeRadius)
{
    auto edge = std::make_unique<b2RoundedEdgeShape>();
    edge->SetTwoSided(b2Vec2(-1.0f, 0.0f), b2Vec2(1.0f, 0.0f));
    edge->m_radius = GetPolygonSkinRadius() + edgeRadius;
    return edge;
}

// One row of the ray table. The fraction and normal are compared only when a hit is expected, so
// rows that miss fill them with zeros.
struct RayCase
{
    const char* name;
    std::unique_ptr<b2Shape> (*shape)();
    b2Transform pose;
    b2Vec2 from, to;
    // Cuts the ray short without changing what a fraction means: from y = 2 to -2 with 0.3 the ray
    // stops at y = 0.8, before the side at 0.5.
    float maxFraction;
    bool hits;
    float fraction;
    b2Vec2 normal;
};

// Covers x from -1.5 to 1.5 and y from -0.5 to 0.5, caps included.
std::unique_ptr<b2Shape> Lying() { return Capsule(b2Vec2(-1, 0), b2Vec2(1, 0), 0.5f); }
// Both ends coincide, so the segment has no direction to derive a side normal from; it must behave
// as a circle of radius 1.
std::unique_ptr<b2Shape> Point() { return Capsule(b2Vec2(0, 0), b2Vec2(0, 0), 1.0f); }
std::unique_ptr<b2Shape> PlainBox() { return RoundedBox(0.0f); }
std::unique_ptr<b2Shape> HalfRoundedBox() { return RoundedBox(0.5f); }
std::unique_ptr<b2Shape> HalfRoundedEdge() { return RoundedEdge(0.5f); }

TEST(CapsuleShapeTest, RayCastsMatchTheAnalyticHitsOfCapsulesBoxesAndRoundedShapes)
{
    const b2Transform identity = Pose(0, 0, 0);
    // The corner arc is centred on the box's vertex (1, 1), so the diagonal meets it at 1 + 0.5 *
    // 0.7071 = 1.3536 on both axes.
    const float corner = 1.0f + 0.5f * kHalfRoot2;   // the rounded corner's point on the diagonal
    // For the end cap row, x = 1.3 lies 0.3 past the cap centre, so the surface is at sqrt(0.25 -
    // 0.09) = 0.4; the fraction is (2 - 0.4) / 4 = 0.4 and the normal (0.3, 0.4) / 0.5. A ray that
    // starts inside a shape counts as a miss.
    const RayCase cases[] = {
        {"side from above", &Lying, identity, {0, 2}, {0, -2}, 1.0f, true, 0.375f, {0, 1}},
        {"side from below", &Lying, identity, {0, -2}, {0, 2}, 1.0f, true, 0.375f, {0, -1}},
        {"end on the line", &Lying, identity, {3, 0}, {-3, 0}, 1.0f, true, 0.25f, {1, 0}},
        {"end cap past the side", &Lying, identity, {1.3f, 2}, {1.3f, -2}, 1.0f, true, 0.4f, {0.6f, 0.8f}},
        {"short of the side", &Lying, identity, {0, 2}, {0, -2}, 0.3f, false, 0, {0, 0}},
        {"starts inside", &Lying, identity, {0, 0}, {0, 2}, 1.0f, false, 0, {0, 0}},
        {"past the end", &Lying, identity, {1.6f, 2}, {1.6f, -2}, 1.0f, false, 0, {0, 0}},
        {"turned and moved", &Lying, Pose(5, 0, 90), {8, 0}, {2, 0}, 1.0f, true, 2.5f / 6.0f, {1, 0}},
        {"point capsule", &Point, identity, {-3, 0}, {3, 0}, 1.0f, true, 1.0f / 3.0f, {-1, 0}},
        {"point capsule diagonal", &Point, Pose(1, 1, 30), {1 - 3 * kHalfRoot2, 1 - 3 * kHalfRoot2}, {1, 1}, 1.0f,
         true, 2.0f / 3.0f, {-kHalfRoot2, -kHalfRoot2}},
        {"plain box", &PlainBox, identity, {0, 3}, {0, -3}, 1.0f, true, 2.0f / 6.0f, {0, 1}},
        {"rounded box face", &HalfRoundedBox, identity, {0, 3}, {0, -3}, 1.0f, true, 0.25f, {0, 1}},
        {"rounded box corner", &HalfRoundedBox, identity, {3, 3}, {0, 0}, 1.0f, true, (3.0f - corner) / 3.0f,
         {kHalfRoot2, kHalfRoot2}},
        {"rounded box from inside", &HalfRoundedBox, identity, {0, 0}, {0, 3}, 1.0f, false, 0, {0, 0}},
        {"rounded box turned", &HalfRoundedBox, Pose(0, 0, 45), {4, 0}, {0, 0}, 1.0f, true,
         (4.0f - std::sqrt(2.0f) - 0.5f) / 4.0f, {1, 0}},
        {"rounded edge", &HalfRoundedEdge, identity, {0, 2}, {0, -2}, 1.0f, true, 0.375f, {0, 1}},
        {"rounded edge end", &HalfRoundedEdge, identity, {-3, 0}, {3, 0}, 1.0f, true, 0.25f, {-1, 0}},
    };
    for (const RayCase& c : cases)
    {
        const std::unique_ptr<b2Shape> shape = c.shape();
        b2RayCastInput input;
        input.p1 = c.from;
        input.p2 = c.to;
        input.maxFraction = c.maxFraction;
        b2RayCastOutput output{};
        // A wrong hit result ends the whole test here, since the output could not be compared
        // meaningfully.
        ASSERT_EQ(shape->RayCast(&output, input, c.pose, 0), c.hits) << c.name;
        if (!c.hits)
            continue;
        EXPECT_NEAR(output.fraction, c.fraction, kTolerance) << c.name;
        EXPECT_NEAR(output.normal.x, c.normal.x, kTolerance) << c.name;
        EXPECT_NEAR(output.normal.y, c.normal.y, kTolerance) << c.name;
        // Comparing in world units is stricter for long rays: over 6 units the fraction must be
        // right to about 1.7e-6.
        const float distance = output.fraction * (c.to - c.from).Length();
        EXPECT_NEAR(distance, c.fraction * (c.to - c.from).Length(), kTolerance) << c.name;
    }
}

TEST(CapsuleShapeTest, PointTestsBoundsAndMassFollowTheSegmentAndRadius)
{
    const b2CapsuleShape lying(b2Vec2(-1, 0), b2Vec2(1, 0), 0.5f);
    // Stands the capsule upright around x = 5, covering x 4.5 to 5.5 and y -1.5 to 1.5.
    const b2Transform turned = Pose(5, 0, 90);
    struct PointCase
    {
        b2Transform pose;
        b2Vec2 point;
        bool inside;
    };
    // The points sit just on either side of the surface. At x = 1.3 the cap is 0.4 high, so y =
    // 0.41 is outside, while (-1.29, -0.39) is about 0.486 from its cap centre and inside.
    const PointCase points[] = {
        {Pose(0, 0, 0), {0, 0.49f}, true},  {Pose(0, 0, 0), {0, 0.51f}, false}, {Pose(0, 0, 0), {1.49f, 0}, true},
        {Pose(0, 0, 0), {1.3f, 0.41f}, false}, {Pose(0, 0, 0), {-1.29f, -0.39f}, true}, {turned, {5.4f, 0.9f}, true},
        {turned, {5.0f, 1.51f}, false},     {turned, {6.0f, 0.0f}, false},
    };
    for (const PointCase& p : points)
        EXPECT_EQ(lying.TestPoint(p.pose, p.point), p.inside) << p.point.x << ", " << p.point.y;

    b2AABB box;
    // The bounds are the turned end points (5, -1) and (5, 1) grown by the radius alone, with no
    // skin added.
    lying.ComputeAABB(&box, turned, 0);
    EXPECT_NEAR(box.lowerBound.x, 4.5f, kTolerance);
    EXPECT_NEAR(box.lowerBound.y, -1.5f, kTolerance);
    EXPECT_NEAR(box.upperBound.x, 5.5f, kTolerance);
    EXPECT_NEAR(box.upperBound.y, 1.5f, kTolerance);

    b2MassData mass;
    lying.ComputeMass(&mass, 2.0f);
    // The middle is a 2 by 1 rectangle at density 2, and the two half caps together make one disc
    // of radius 0.5.
    const float boxMass = 4.0f, discMass = 3.1415927f * 0.25f * 2.0f;
    EXPECT_NEAR(mass.mass, boxMass + discMass, kTolerance);
    EXPECT_NEAR(mass.I, boxMass * (4.0f + 0.25f) / 12.0f + discMass * (1.0f + 0.125f), kTolerance);

    // A capsule whose end points coincide is a circle for the point test, bounds and mass.
    const b2CapsuleShape point(b2Vec2(0.5f, 0), b2Vec2(0.5f, 0), 1.0f);
    b2CircleShape circle;
    circle.m_p.Set(0.5f, 0);
    circle.m_radius = 1.0f;
    // The pose carries the centre to (5, 0.5). The first two points lie outside the radius of 1,
    // and the third, at (4.6, -0.3), is about 0.89 away and inside.
    for (const b2Vec2& q : {b2Vec2(1.4f, 0.2f), b2Vec2(1.6f, 0.0f), b2Vec2(-0.4f, -0.3f)})
        EXPECT_EQ(point.TestPoint(turned, q + b2Vec2(5, 0)), circle.TestPoint(turned, q + b2Vec2(5, 0)));
    b2AABB circleBox;
    point.ComputeAABB(&box, turned, 0);
    circle.ComputeAABB(&circleBox, turned, 0);
    EXPECT_NEAR(box.lowerBound.x, circleBox.lowerBound.x, kTolerance);
    EXPECT_NEAR(box.upperBound.y, circleBox.upperBound.y, kTolerance);
    b2MassData circleMass;
    point.ComputeMass(&mass, 3.0f);
    circle.ComputeMass(&circleMass, 3.0f);
    EXPECT_NEAR(mass.mass, circleMass.mass, kTolerance);
    // Both inertias are taken about the shape's origin, not its centre: 3 * pi * (0.5 + 0.25),
    // about 7.07.
    EXPECT_NEAR(mass.I, circleMass.I, 1e-4f);
    // The kind comes from the shape's type, so a capsule of zero length is still reported as a
    // capsule.
    EXPECT_EQ(GetShapeKind(point), ShapeKind2D::Capsule);
    EXPECT_EQ(GetShapeKind(circle), ShapeKind2D::Circle);
}

// A dynamic capsule (or circle) placed 0.05 into a static shape of each kind at the origin, in a
// world without gravity: the solver pushes it out along +y.
struct ContactCase
{
    const char* name;
    // The sum of the two half heights less 0.05: for the polygon 0.5 + 0.25 - 0.05 = 0.7, for the
    // edge 0.25 - 0.05 = 0.2.
    float startY;
    bool staticCapsule;   // the static shape is a capsule and the moving one a circle
};

// Any name not matched below gets the capsule. CreateFixture clones the shape, so the locals may
// go out of scope afterwards.
void AddStaticShape(b2Body& ground, const char* name)
{
    const std::string kind = name;
    if (kind == "circle")
    {
        b2CircleShape circle;
        circle.m_radius = 0.5f;
        ground.CreateFixture(&circle, 0.0f);
    }
    else if (kind == "edge")
    {
        b2EdgeShape edge;
        edge.SetTwoSided(b2Vec2(-2, 0), b2Vec2(2, 0));
        ground.CreateFixture(&edge, 0.0f);
    }
    else if (kind == "polygon")
    {
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        ground.CreateFixture(&box, 0.0f);
    }
    else if (kind == "chain")
    {
        // A chain's edges are solid on their right: this one faces up.
        const b2Vec2 points[] = {b2Vec2(2, 0), b2Vec2(0, 0), b2Vec2(-2, 0)};
        b2ChainShape chain;
        // The last two arguments are ghost vertices that continue the line beyond both ends. The
        // moving capsule spans the joint at x = 0, so it touches both segments.
        chain.CreateChain(points, 3, b2Vec2(3, 0), b2Vec2(-3, 0));
        ground.CreateFixture(&chain, 0.0f);
    }
    else
    {
        b2CapsuleShape capsule(b2Vec2(-0.5f, 0), b2Vec2(0.5f, 0), 0.25f);
        ground.CreateFixture(&capsule, 0.0f);
    }
}

TEST(CapsuleShapeTest, CapsuleContactsAgainstEveryShapeKindPushApartAlongTheContactNormal)
{
    const ContactCase cases[] = {
        {"circle", 0.7f, false}, {"edge", 0.2f, false},    {"polygon", 0.7f, false},
        {"chain", 0.2f, false},  {"capsule", 0.45f, false}, {"capsule", 0.45f, true},
    };
    for (const ContactCase& c : cases)
    {
        // A new world for each case keeps earlier bodies out, and without gravity the contact is
        // all that moves the body.
        b2World world(b2Vec2(0, 0));
        b2BodyDef groundDefinition;
        b2Body& ground = *world.CreateBody(&groundDefinition);
        AddStaticShape(ground, c.name);
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        definition.position.Set(0.0f, c.startY);
        // Without rotation the push shows up purely as movement, which the checks on x and y rely
        // on.
        definition.fixedRotation = true;
        b2Body& moving = *world.CreateBody(&definition);
        b2CapsuleShape capsule(b2Vec2(-0.5f, 0), b2Vec2(0.5f, 0), 0.25f);
        b2CircleShape circle;
        circle.m_radius = 0.25f;
        // The cast gives both branches of the conditional a common pointer type. The density of 1
        // gives the moving body its mass.
        moving.CreateFixture(c.staticCapsule ? static_cast<b2Shape*>(&circle) : &capsule, 1.0f);
        for (int step = 0; step < 30; ++step)
            world.Step(1.0f / 60.0f, 8, 3);
        const std::string label = std::string(c.name) + (c.staticCapsule ? " (circle moving)" : "");
        // The solver leaves a small overlap on purpose, so the test asks for 0.03 of the 0.05
        // rather than full separation.
        EXPECT_GT(moving.GetPosition().y, c.startY + 0.03f) << label;
        EXPECT_NEAR(moving.GetPosition().x, 0.0f, 1e-4f) << label;
        EXPECT_GE(moving.GetLinearVelocity().y, 0.0f) << label;
    }
}
}  // namespace
