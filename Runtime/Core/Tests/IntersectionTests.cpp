/*
 * Checks the geometry queries on boxes, spheres, planes, rays and triangles against results worked
 * out by hand. Inputs are mostly chosen so that the answer is exact or sits just either side of a
 * boundary, which pins down whether touching counts as a hit. Where several routes give the same
 * answer, such as the box transforms or the plain and four-wide plane tests, they run on the same
 * input and must agree.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"

namespace
{
// The second argument is the half-size, so this box spans -1 to 1 on each axis.
const AABB kUnit(Vector3f(0, 0, 0), Vector3f(1, 1, 1));

TEST(Intersection, DistancesAndClosestPoints)
{
    EXPECT_EQ(SqrDistancePointAABB(Vector3f(0, 0, 0), kUnit), 0.0f);
    EXPECT_EQ(SqrDistancePointAABB(Vector3f(1, 0.5f, -1), kUnit), 0.0f);
    EXPECT_EQ(SqrDistancePointAABB(Vector3f(2, 0, 0), kUnit), 1.0f);
    // The point lies 2 beyond the box in both x and y: 4 + 4 = 8, the squared distance.
    EXPECT_EQ(SqrDistancePointAABB(Vector3f(-3, 3, 0), kUnit), 8.0f);
    float d = -1;
    EXPECT_EQ(ClosestPointOnAABB(Vector3f(0.5f, 0, 0), kUnit, d), Vector3f(0.5f, 0, 0));
    EXPECT_EQ(d, 0.0f);
    // Each coordinate is clamped to the box on its own. The distance written to d is squared too:
    // 2 * 2 + 3 * 3 = 13.
    EXPECT_EQ(ClosestPointOnAABB(Vector3f(3, -4, 0.25f), kUnit, d), Vector3f(1, -1, 0.25f));
    EXPECT_EQ(d, 13.0f);
    EXPECT_FLOAT_EQ(TriangleArea(Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 3, 0)), 3.0f);
}

TEST(Intersection, CornersAndBoxTransforms)
{
    Vector3f corners[8];
    // The corner index works as three bits: bit 0 picks the upper x, bit 1 the upper y, bit 2 the
    // upper z.
    AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1)).GetCorners(corners);
    EXPECT_EQ(corners[0], Vector3f(0, 1, 2));
    EXPECT_EQ(corners[1], Vector3f(2, 1, 2));
    EXPECT_EQ(corners[2], Vector3f(0, 3, 2));
    EXPECT_EQ(corners[4], Vector3f(0, 1, 4));
    EXPECT_EQ(corners[7], Vector3f(2, 3, 4));

    // A quarter turn about z with a translation: x and y extents swap.
    const float h = std::sqrt(0.5f);
    // With x, y, z, w order, h is the sine and cosine of 45 degrees, half the turn. It maps (x, y)
    // to (-y, x), so the centre (1, 0, 0) lands on (10, 1, 0) after the translation.
    const Quaternionf quarter(0, 0, h, h);
    Matrix4x4f m;
    m.SetTR(Vector3f(10, 0, 0), quarter);
    const AABB box(Vector3f(1, 0, 0), Vector3f(1, 2, 3));
    for (const AABB& t : {TransformAABB(box, m), TransformAABBByCorners(box, m),
                          TransformAABBByPose(box, Vector3f(10, 0, 0), quarter)})
    {
        EXPECT_NEAR(t.m_Center.x, 10, 1e-5f);
        EXPECT_NEAR(t.m_Center.y, 1, 1e-5f);
        EXPECT_NEAR(t.m_Extent.x, 2, 1e-5f);
        EXPECT_NEAR(t.m_Extent.y, 1, 1e-5f);
        EXPECT_NEAR(t.m_Extent.z, 3, 1e-5f);
    }
    // The round trip restores the box only because a quarter turn keeps it axis-aligned; at an
    // angle such as 45 degrees each step would enlarge it.
    const AABB back = InverseTransformAABBByPose(TransformAABBByPose(box, Vector3f(10, 0, 0), quarter),
                                                 Vector3f(10, 0, 0), quarter);
    EXPECT_NEAR(back.m_Center.x, 1, 1e-5f);
    EXPECT_NEAR(back.m_Extent.y, 2, 1e-5f);
    // The new x is 10 - y, so y from 0 to 2 gives 8 to 10; the new y is the old x, 0 to 1.
    const MinMaxAABB mm = TransformMinMaxAABB(MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 2, 3)), m);
    EXPECT_NEAR(mm.m_Min.x, 8, 1e-5f);
    EXPECT_NEAR(mm.m_Max.x, 10, 1e-5f);
    EXPECT_NEAR(mm.m_Max.y, 1, 1e-5f);

    EXPECT_TRUE(kUnit.IsInside(kUnit));
    // This box reaches exactly x = 1: a shared face still counts as inside, whereas 0.6 + 0.5 =
    // 1.1 below does not.
    EXPECT_TRUE(AABB(Vector3f(0.5f, 0, 0), Vector3f(0.5f, 1, 1)).IsInside(kUnit));
    EXPECT_FALSE(AABB(Vector3f(0.6f, 0, 0), Vector3f(0.5f, 1, 1)).IsInside(kUnit));
}

TEST(Intersection, BoxOverlaps)
{
    // Spans x from 1 to 3 and so only touches kUnit at x = 1, which separates the strict test from
    // the inclusive one.
    const AABB apart(Vector3f(2, 0, 0), Vector3f(1, 1, 1));
    EXPECT_FALSE(IntersectAABBAABB(kUnit, apart));
    EXPECT_TRUE(IntersectAABBAABBInclusive(kUnit, apart));
    EXPECT_TRUE(IntersectAABBAABB(kUnit, AABB(Vector3f(1.9f, 0, 0), Vector3f(1, 1, 1))));

    const MinMaxAABB a(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    // The sevens reveal a write: when the boxes are disjoint, the output minimum must stay as it
    // was.
    MinMaxAABB out(Vector3f(7, 7, 7), Vector3f(7, 7, 7));
    EXPECT_FALSE(IntersectionOfMinMaxAABB(a, MinMaxAABB(Vector3f(3, 0, 0), Vector3f(4, 1, 1)), out));
    EXPECT_EQ(out.m_Min, Vector3f(7, 7, 7));
    // The boxes share just the corner (2, 2, 2). The min-max test counts that as a hit, unlike
    // IntersectAABBAABB.
    EXPECT_TRUE(IntersectMinMaxAABB(a, MinMaxAABB(Vector3f(2, 2, 2), Vector3f(3, 3, 3))));
    // The result takes the larger minimum and the smaller maximum per axis, for example x from
    // max(0, 1) to min(2, 3).
    ASSERT_TRUE(IntersectionOfMinMaxAABB(a, MinMaxAABB(Vector3f(1, -1, 1), Vector3f(3, 1, 1.5f)), out));
    EXPECT_EQ(out.m_Min, Vector3f(1, 0, 1));
    EXPECT_EQ(out.m_Max, Vector3f(2, 1, 1.5f));

    // The sphere's centre is 1.5 from the face at x = 1. A radius of exactly 1.5 misses, so
    // touching is no hit here.
    EXPECT_TRUE(IntersectAABBSphere(kUnit, Sphere(Vector3f(2.5f, 0, 0), 1.6f)));
    EXPECT_FALSE(IntersectAABBSphere(kUnit, Sphere(Vector3f(2.5f, 0, 0), 1.5f)));
}

TEST(Intersection, TransformedBoxAgainstSphereForEveryScaleKind)
{
    struct Case
    {
        Vector3f scale;
        Vector3f centre;
        float radius;
        bool expected;
    };
    // In the first six cases the scaled face ends 1.5 short of the sphere's centre, for example 5
    // + 3 = 8 against 9.5, so radii 1.6 and 1.4 fall either side. The seventh moves along y, where
    // the x scale of 3 must have no effect; the last centre is inside the box.
    const Case cases[] = {
        {Vector3f(1, 1, 1), Vector3f(5 + 2.5f, 0, 0), 1.6f, true},
        {Vector3f(1, 1, 1), Vector3f(5 + 2.5f, 0, 0), 1.4f, false},
        {Vector3f(2, 2, 2), Vector3f(5 + 3.5f, 0, 0), 1.6f, true},
        {Vector3f(2, 2, 2), Vector3f(5 + 3.5f, 0, 0), 1.4f, false},
        {Vector3f(3, 1, 1), Vector3f(5 + 4.5f, 0, 0), 1.6f, true},
        {Vector3f(3, 1, 1), Vector3f(5 + 4.5f, 0, 0), 1.4f, false},
        {Vector3f(3, 1, 1), Vector3f(5, 2.5f, 0), 1.4f, false},
        {Vector3f(3, 1, 1), Vector3f(5, 0, 0), 0.1f, true},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        m.SetTRS(Vector3f(5, 0, 0), Quaternionf(0, 0, 0, 1), c.scale);
        // The type is derived from the matrix, so each case also depends on GetScaleType choosing
        // a type that suits its scale.
        const int type = m.GetScaleType(1e-5f);
        EXPECT_EQ(IntersectTransformedAABBSphere(kUnit, m, type, Sphere(c.centre, c.radius)), c.expected)
            << c.scale.x << " " << c.radius;
    }
    // A sheared box (axes not orthogonal) goes through the dual axes.
    Matrix4x4f shear;
    shear.SetIdentity();
    shear.Get(0, 1) = 1.0f;
    EXPECT_TRUE(IntersectTransformedAABBSphere(kUnit, shear, 2, Sphere(Vector3f(0, 0, 0), 0.5f)));
    // The shear mixes x and y only, so the box still ends at z = 1, a gap of 4 against a radius of
    // 0.5.
    EXPECT_FALSE(IntersectTransformedAABBSphere(kUnit, shear, 2, Sphere(Vector3f(0, 0, 5), 0.5f)));
}

TEST(Intersection, PlaneSetsPlainMaskedAndFourAtATime)
{
    // Five planes: the box x, y in [-1, 1] and z >= -1.
    const Plane planes[5] = {Plane(Vector3f(1, 0, 0), 1), Plane(Vector3f(-1, 0, 0), 1), Plane(Vector3f(0, 1, 0), 1),
                             Plane(Vector3f(0, -1, 0), 1), Plane(Vector3f(0, 0, 1), 1)};
    const AABB inside(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    // Lies wholly behind plane 0, while the box named below lies wholly behind plane 4, the one
    // that falls into the second group of four.
    const AABB left(Vector3f(-3, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    const AABB below(Vector3f(0, 0, -3), Vector3f(0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(IntersectAABBPlanes(inside, planes, 5));
    EXPECT_FALSE(IntersectAABBPlanes(left, planes, 5));
    // With no planes to test, or an empty mask, nothing can reject the box, so the answer is true.
    EXPECT_TRUE(IntersectAABBPlanes(left, planes, 0));
    EXPECT_TRUE(IntersectAABBPlanesMasked(left, planes, 0));
    EXPECT_TRUE(IntersectAABBPlanesMasked(left, planes, 0b101 << 1));   // planes 1 and 3: not plane 0
    EXPECT_FALSE(IntersectAABBPlanesMasked(left, planes, 0b101));      // planes 0 and 2

    OptimizedPlanes optimized[2];
    // Five planes need two groups of four, and the returned count includes the padding: 8.
    EXPECT_EQ(PrepareOptimizedPlanes(planes, 5, optimized), 8);
    // An empty set must leave the groups alone, since the checks below still read what the first
    // call stored.
    EXPECT_EQ(PrepareOptimizedPlanes(planes, 0, optimized), 0);
    // The unused lanes repeat plane 4. A copy of a real plane cannot change a result, whereas
    // leftover values could reject a visible box.
    for (int i = 1; i < 4; ++i)
    {
        EXPECT_EQ(optimized[1].z[i], 1.0f);
        EXPECT_EQ(optimized[1].distance[i], 1.0f);
    }
    EXPECT_EQ(optimized[0].x[1], -1.0f);
    EXPECT_EQ(optimized[0].y[3], -1.0f);
    for (const AABB& box : {inside, left, below})
        EXPECT_EQ(IntersectAABBOptimizedPlanes(box, optimized, 8), IntersectAABBPlanes(box, planes, 5));
    // Against plane 4 the signed distance is -1.9 + 1 = -0.9, within the radius of 1; at -2.1 it
    // is -1.1 and the sphere is fully outside.
    EXPECT_TRUE(IntersectSphereOptimizedPlanes(Sphere(Vector3f(0, 0, -1.9f), 1.0f), optimized, 8));
    EXPECT_FALSE(IntersectSphereOptimizedPlanes(Sphere(Vector3f(0, 0, -2.1f), 1.0f), optimized, 8));

    EXPECT_EQ(NearestOutsidePlaneDistance(Vector3f(0, 0, 0), planes, 5), 0.0f);
    // The point is 3 behind plane 0 and 5 behind plane 3; the smaller distance is returned. A
    // point behind no plane gives 0, as above.
    EXPECT_EQ(NearestOutsidePlaneDistance(Vector3f(-4, 6, 0), planes, 5), 3.0f);
}

TEST(Intersection, RaysAndTriangles)
{
    const Plane floor(Vector3f(0, 1, 0), 0);
    float t = 42;
    EXPECT_TRUE(IntersectRayPlane(Ray(Vector3f(0, 2, 0), Vector3f(0, -1, 0)), floor, t));
    EXPECT_EQ(t, 2.0f);
    // A plane behind the ray returns false yet still writes the negative t, so callers must check
    // the result before using it.
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 2, 0), Vector3f(0, 1, 0)), floor, t));
    EXPECT_EQ(t, -2.0f);
    t = 42;
    // A ray parallel to the plane has no crossing, and t keeps its previous value.
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 2, 0), Vector3f(1, 0, 0)), floor, t));
    EXPECT_EQ(t, 42.0f);
    Vector3f p;
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 1, 0), Vector3f(0, 2, 0), floor, p));

    const Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    EXPECT_TRUE(IntersectRayTriangle(Ray(Vector3f(0.25f, 0.25f, 3), Vector3f(0, 0, -1)), a, b, c, t));
    EXPECT_EQ(t, 3.0f);
    // The same triangle is hit from its other side, so there is no back-face culling.
    EXPECT_TRUE(IntersectRayTriangle(Ray(Vector3f(0.25f, 0.25f, -2), Vector3f(0, 0, 1)), a, b, c, t));
    EXPECT_EQ(t, 2.0f);
    // Here x + y = 1.5, beyond the edge b-c where x + y = 1. The next two rays point away from the
    // triangle and run parallel to it.
    EXPECT_FALSE(RayHitsTriangle(Ray(Vector3f(0.75f, 0.75f, 3), Vector3f(0, 0, -1)), a, b, c));
    EXPECT_FALSE(RayHitsTriangle(Ray(Vector3f(0.25f, 0.25f, 3), Vector3f(0, 0, 1)), a, b, c));
    EXPECT_FALSE(RayHitsTriangle(Ray(Vector3f(0.25f, 0.25f, 3), Vector3f(1, 0, 0)), a, b, c));
}

TEST(Intersection, BarycentricCoordinatesOnEachProjection)
{
    struct Case
    {
        const char* name;
        Vector3f a, b, c, p, expected;
    };
    // Weights are in the order a, b, c. The axis where the normal is largest is dropped, so p may
    // lie off the plane: z = 5 in the first case has no effect. In the tilted case p = 0.2 b + 0.3
    // c, which leaves 0.5 for a.
    const Case cases[] = {
        {"inside, projected on (x, y)", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.25f, 0.25f, 5}, {0.5f, 0.25f, 0.25f}},
        {"corners flipped: the weights follow them", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0.25f, 0.25f, 5}, {0.5f, 0.25f, 0.25f}},
        {"on (y, z) at corner b", {3, 0, 0}, {3, 1, 0}, {3, 0, 1}, {3, 1, 0}, {0, 1, 0}},
        {"on (y, z) at corner c", {3, 0, 0}, {3, 1, 0}, {3, 0, 1}, {-7, 0, 1}, {0, 0, 1}},
        {"on edge b-c", {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, 1, 0}, {0, 0.5f, 0.5f}},
        {"on edge a-b", {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, 0, 0}, {0.5f, 0.5f, 0}},
        {"on (x, z): the y-facing normal flips the sign", {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0.5f, 9, 0.25f}, {0.25f, 0.25f, 0.5f}},
        {"outside: a negative weight", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {-1, 2, 0}},
        {"tilted, the largest normal axis wins", {0, 0, 0}, {1, 0, 0.2f}, {0, 1, 0.3f}, {0.2f, 0.3f, 0.13f}, {0.5f, 0.2f, 0.3f}},
    };
    for (const Case& c : cases)
    {
        // Adds the case name to a failure message, as the loop shares its expectations between all
        // cases.
        SCOPED_TRACE(c.name);
        const Vector3f w = ComputeBarycentricCoordinates(c.a, c.b, c.c, c.p);
        EXPECT_NEAR(w.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(w.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(w.z, c.expected.z, 1e-6f);
    }
    // A triangle of zero area divides by zero: the weights are not finite, so no caller can take
    // them for a real interpolation.
    const Vector3f d = ComputeBarycentricCoordinates(Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(2, 2, 2),
                                                     Vector3f(0.5f, 0.5f, 0.5f));
    // One weight that is NaN or infinite is enough to satisfy this check.
    EXPECT_FALSE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z));
}
}  // namespace
