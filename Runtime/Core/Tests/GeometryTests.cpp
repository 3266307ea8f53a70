/*
 * Checks frustum corners, polygon clipping, light hulls, bounding spheres, spherical harmonics,
 * random sequences and 2D polygons against values that can be worked out by hand. The frustum
 * tests share one orthographic box from OrthoCorners, whose corners are recovered through the
 * inverse projection. Exact comparison is used where the result should carry no rounding, and a
 * tolerance elsewhere. Several tests reuse their output variables from call to call, so the order
 * of the calls matters when adding a case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Core/Math/FrustumClipping.h"
#include "Runtime/Core/Math/Polygon2D.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Math/SphericalHarmonics.h"
#include "Runtime/Core/Startup/LogCapture.h"

namespace
{
// Compares each component separately, so the tolerance is per axis and not a distance.
void ExpectNear(const Vector3f& a, const Vector3f& b, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Fills the corners of a box with x from -2 to 2, y from -1 to 1 and z from -0.5 to -10. The view
// looks down negative z, so the near and far distances come out negated. Corners 0 to 3 are near
// and 4 to 7 far, with i and i + 4 on the same edge.
void OrthoCorners(Vector3f corners[8])
{
    Matrix4x4f projection, inverse;
    projection.SetOrtho(-2, 2, -1, 1, 0.5f, 10.0f);
    Matrix4x4f::Invert(projection, inverse);
    ExtractFrustumCorners(inverse, corners);
}
}  // namespace

TEST(FrustumClipping, CornersOfAnOrthographicFrustumAndInterpolation)
{
    Vector3f corners[8];
    OrthoCorners(corners);
    ExpectNear(corners[0], Vector3f(-2, -1, -0.5f));
    ExpectNear(corners[2], Vector3f(2, 1, -0.5f));
    ExpectNear(corners[4], Vector3f(-2, -1, -10.0f));
    ExpectNear(corners[6], Vector3f(2, 1, -10.0f));

    // Fractions 0 and 1 along the near-to-far edges must give back the original corners.
    Vector3f same[8];
    InterpolateFrustumCorners(corners, 0.0f, 1.0f, same);
    for (int i = 0; i < 8; ++i)
        ExpectNear(same[i], corners[i], 1e-6f);
    // Equal fractions collapse both ends onto one plane, halfway at z = (-0.5 - 10) / 2 = -5.25.
    Vector3f half[8];
    InterpolateFrustumCorners(corners, 0.5f, 0.5f, half);
    ExpectNear(half[0], half[4], 1e-6f);
    EXPECT_NEAR(half[0].z, -5.25f, 1e-5f);

    // A singular matrix gives w = 0: the corners are the origin.
    Matrix4x4f zero;
    for (float& v : zero.m_Data)
        v = 0.0f;
    ExtractFrustumCorners(zero, corners);
    ExpectNear(corners[3], Vector3f(0, 0, 0));
}

TEST(FrustumClipping, ClipPolygonByPlane)
{
    // The kept side is x >= 0, with the plane passing through the origin.
    const Plane keepPositiveX(Vector3f(1, 0, 0), 0.0f);
    Vector3f crossings[8];
    int crossingCount = 0;
    Vector3f out[8];
    uint8_t n = 0;

    const Vector3f triangle[3] = {Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(1, 1, 0)};
    ASSERT_TRUE(ClipPolygonByPlane(3, triangle, keepPositiveX, n, out, crossings, crossingCount, 8));
    ASSERT_EQ(n, 3);
    // Nothing is cut off, but the output starts at the second input vertex and ends with the
    // first: the winding is kept and the starting point moves by one.
    EXPECT_EQ(out[0], triangle[1]);
    EXPECT_EQ(out[1], triangle[2]);
    EXPECT_EQ(out[2], triangle[0]);
    EXPECT_EQ(crossingCount, 0);

    const Vector3f outside[3] = {Vector3f(-1, 0, 0), Vector3f(-2, 0, 0), Vector3f(-1, 1, 0)};
    EXPECT_FALSE(ClipPolygonByPlane(3, outside, keepPositiveX, n, out, crossings, crossingCount, 8));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(crossingCount, 0);

    // The edges at y = -1 and y = 1 each cross x = 0. Those two crossings and the two vertices at
    // x = 1 make the four output vertices.
    const Vector3f square[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(-1, 1, 0)};
    ASSERT_TRUE(ClipPolygonByPlane(4, square, keepPositiveX, n, out, crossings, crossingCount, 8));
    EXPECT_EQ(n, 4);
    EXPECT_EQ(crossingCount, 2);
    for (int i = 0; i < n; ++i)
        EXPECT_GE(out[i].x, 0.0f);

    // Two vertices do not form a polygon, so the call is refused even though one of them is on the
    // kept side.
    EXPECT_FALSE(ClipPolygonByPlane(2, square, keepPositiveX, n, out, crossings, crossingCount, 8));
}

TEST(FrustumClipping, ProjectedBoundsStayOnScreen)
{
    // With an identity matrix the quad projects to -5..5, well past the screen, so x and y must
    // come back clamped to -1..1.
    const Vector3f quad[4] = {Vector3f(-5, -5, 1), Vector3f(5, -5, 1), Vector3f(5, 5, 1), Vector3f(-5, 5, 1)};
    const uint8_t counts[1] = {4};
    MinMaxAABB box;
    ProjectClippedPolygonsBounds(quad, counts, 1, Plane(Vector3f(0, 0, 1), 0.0f), Matrix4x4f::identity, box);
    EXPECT_EQ(box.m_Min.x, -1.0f);
    EXPECT_EQ(box.m_Max.y, 1.0f);
    EXPECT_EQ(box.m_Min.z, 1.0f);  // z is not clamped
}

TEST(FrustumClipping, LightFocusHull)
{
    Vector3f corners[8];
    OrthoCorners(corners);
    dynamic_array<Vector3f> hull;
    // Bounds far from the frustum: nothing.
    CalculateLightFocusHull(corners, Vector3f(0, -1, 0), MinMaxAABB(Vector3f(100, 100, 100), Vector3f(101, 101, 101)),
                            hull);
    EXPECT_TRUE(hull.empty());

    // Bounds holding the whole frustum: every face vertex, each with its exit point below.
    const MinMaxAABB big(Vector3f(-50, -50, -50), Vector3f(50, 50, 50));
    // Six faces of four vertices, each followed by its exit point, give 6 * 4 * 2 = 48 entries.
    // The exits lie at y = -50 for a direction of +y, so points are extended against the given
    // direction.
    CalculateLightFocusHull(corners, Vector3f(0, 1, 0), big, hull);
    ASSERT_EQ(hull.size(), 48u);
    // Even entries are frustum vertices and odd ones their exit points. The extension runs along
    // y, so x must be unchanged.
    for (size_t i = 0; i < hull.size(); i += 2)
    {
        EXPECT_NEAR(hull[i + 1].y, -50.0f, 1e-3f);
        EXPECT_EQ(hull[i + 1].x, hull[i].x);
    }

    // Bounds cutting the frustum: every vertex lies inside them.
    hull.clear();
    // These bounds slice the box at x = -1 and z = -5. The loop tests two of their sides, with a
    // little slack for rounding at the cut.
    const MinMaxAABB cut(Vector3f(-1, -5, -5), Vector3f(5, 5, 0));
    CalculateLightFocusHull(corners, Vector3f(0, 0, 1), cut, hull);
    ASSERT_FALSE(hull.empty());
    for (const Vector3f& p : hull)
    {
        EXPECT_GE(p.x, -1.0001f);
        EXPECT_LE(p.z, 0.0001f);
    }
}

TEST(FrustumClipping, BoundingSpheres)
{
    Vector3f corners[8];
    OrthoCorners(corners);
    Vector3f center;
    float radius;
    FrustumCornersBoundingSphere(corners, center, radius);
    for (const Vector3f& c : corners)
        EXPECT_LE(Magnitude(c - center), radius + 1e-3f);

    // All four points are at distance 1 from the origin, which fixes both centre and radius.
    CircumsphereOfFourPoints(Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), center, radius);
    ExpectNear(center, Vector3f(0, 0, 0));
    EXPECT_NEAR(radius, 1.0f, 1e-5f);

    // Coplanar points have no circumsphere: a finite sphere holding all four instead.
    const Vector3f flat[4] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 2, 0), Vector3f(2, 2, 0)};
    CircumsphereOfFourPoints(flat[0], flat[1], flat[2], flat[3], center, radius);
    // Checked first because an infinite radius would pass the distance checks below.
    ASSERT_TRUE(std::isfinite(radius));
    for (const Vector3f& p : flat)
        EXPECT_LE(Magnitude(p - center), radius + 1e-5f);

    Vector3f pyramid[5];
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    // The apex is the matrix translation. The base lies 4 further along z, at 3 + 4 = 7, and
    // entries 1 and 3 are opposite corners, offset by 2 in x and y.
    CalculateSpotLightPyramid(m, 4.0f, 2.0f, pyramid);
    EXPECT_EQ(pyramid[0], Vector3f(1, 2, 3));
    ExpectNear(pyramid[1], Vector3f(-1, 0, 7));
    ExpectNear(pyramid[3], Vector3f(3, 4, 7));
}

TEST(SphericalHarmonics, AmbientDirectionalAndShaderConstants)
{
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    Vector4f v[7];
    sh.GetShaderConstants(v);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(v[i], Vector4f(0, 0, 0, 0));
    // The last vector ends in 1 even when every coefficient is zero.
    EXPECT_EQ(v[6], Vector4f(0, 0, 0, 1));

    sh.AddAmbient(ColorRGBAf(1, 0.5f, 0.25f, 1));
    // Coefficients are stored by channel, nine each, so the constant terms of red, green and blue
    // are at 0, 9 and 18.
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(sh.sh[i], i == 0 ? 1.0f : i == 9 ? 0.5f : i == 18 ? 0.25f : 0.0f);

    SphericalHarmonicsL2 light;
    light.SetZero();
    light.AddDirectionalLight(Vector3f(0, 0, 1), ColorRGBAf(1, 1, 1, 1));
    // For a light along z, the terms containing x or y vanish, leaving the constant, the z term
    // and the 3z² - 1 term at 0, 2 and 6.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(light.GetCoefficient(c, i) != 0.0f, i == 0 || i == 2 || i == 6) << c << " " << i;
    EXPECT_FLOAT_EQ(light.sh[0], (0.2820948f * 0.28209478f) * 2.956793f);

    SphericalHarmonicsL2 sum = sh;
    // The ambient part touches just the constant terms, so index 2 holds light alone: twice after
    // this call, three times after the += below.
    sum.AddWeighted(light, 2.0f);
    EXPECT_FLOAT_EQ(sum.sh[2], light.sh[2] * 2.0f);
    sum += light;
    EXPECT_FLOAT_EQ(sum.sh[2], light.sh[2] * 3.0f);
    sum.GetShaderConstants(v);
    // The 3z² - 1 term is split up: its -1 is folded into the constant in v[0].w, and its 3 goes
    // with z² in v[3].z.
    EXPECT_FLOAT_EQ(v[0].w, sum.sh[0] - sum.sh[6]);
    EXPECT_FLOAT_EQ(v[3].z, 3.0f * sum.sh[6]);
}

TEST(Random, SeedingSequencesAndFloats)
{
    // Each state word is the previous one times 1812433253 plus 1, modulo 2^32: 0 gives 1, 1 gives
    // 1812433254, and that gives 1900727103.
    Rand r(0);
    EXPECT_EQ(r.x, 0u);
    EXPECT_EQ(r.y, 1u);
    EXPECT_EQ(r.z, 1812433254u);
    EXPECT_EQ(r.w, 1900727103u);

    Rand a(1234), b(1234);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(a.Get(), b.Get());

    // Comparing bits pins the scale exactly. It is one step above 2^-23 (0x34000000), so 8388607
    // times it rounds to 1.0, and the range check below includes 1.
    uint32_t bits;
    std::memcpy(&bits, &Rand::kFloatScale, 4);
    EXPECT_EQ(bits, 0x34000001u);
    for (int i = 0; i < 1000; ++i)
    {
        const float f = a.GetFloat();
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f);
    }

    RandX4 x4;
    x4.SetSeed(55);
    // Lane 1 of the four-way generator must follow a plain Rand whose seed is 367 higher, here
    // 422.
    Rand second(55 + 367);
    for (int i = 0; i < 20; ++i)
    {
        uint32_t out[4];
        x4.Get(out);
        EXPECT_EQ(out[1], second.Get());
    }
    GetGlobalRand().Get();  // seeded at start-up and usable
}

TEST(Polygon2D, PathsAndErrors)
{
    Polygon2D polygon(MemLabel::Physics2D);
    Polygon2D::Path points(MemLabel::TempAlloc);
    points.push_back(Vector2f(0, 0));
    points.push_back(Vector2f(1, 0));
    points.push_back(Vector2f(0, 1));

    polygon.SetPath(0, points);
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    EXPECT_EQ(polygon.GetPath(0).size(), 3u);
    // The points come from a temporary label, but the stored path must carry the polygon's own.
    EXPECT_EQ(polygon.GetPath(0).get_label(), MemLabel::Physics2D);

    {
        LogCapture log;
        // With one path, index 1 is already out of bounds: SetPath does not append. Both calls log
        // an error and leave the count at 1.
        polygon.SetPath(1, points);
        polygon.SetPath(-1, points);
        ASSERT_EQ(log.Count(), 2u);
        EXPECT_EQ(log.Messages()[0].message, "Failed setting path. Index is out of bounds.");
        EXPECT_EQ(log.Messages()[0].mode, kLogModeError);
    }
    EXPECT_EQ(polygon.GetPathCount(), 1u);

    // Raising the count first is what makes index 2 valid. Reset then drops all three paths in
    // favour of a single default one with seven points.
    polygon.SetPathCount(3);
    polygon.SetPath(2, points);
    polygon.Reset();
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    ASSERT_EQ(polygon.GetPath(0).size(), 7u);
    EXPECT_EQ(polygon.GetPath(0)[0], Vector2f(0, 0));
    EXPECT_EQ(polygon.GetPath(0)[3], Vector2f(-1, -1));
    EXPECT_EQ(polygon.GetPath(0)[6], Vector2f(-1, 1));
    EXPECT_EQ(polygon.GetTotalPointCount(), 7u);
}

TEST(Polygon2D, IntersectSegmentLine)
{
    Vector2f p;
    // The segment stops 0.00001 short of the line (x = 1): still a hit, just past its end.
    ASSERT_TRUE(IntersectSegmentLine2D(Vector2f(0, 0), Vector2f(0.99999f, 0), Vector2f(1, -1), Vector2f(1, 1), p));
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    // Stopping at x = 0.5 is far beyond the end tolerance, so there is no hit. The segment after
    // it runs parallel to the line and never meets it.
    EXPECT_FALSE(IntersectSegmentLine2D(Vector2f(0, 0), Vector2f(0.5f, 0), Vector2f(1, -1), Vector2f(1, 1), p));
    EXPECT_FALSE(IntersectSegmentLine2D(Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, -1), Vector2f(1, 1), p));
    // The line is unbounded beyond q0 and q1.
    ASSERT_TRUE(IntersectSegmentLine2D(Vector2f(0, 5), Vector2f(2, 5), Vector2f(1, -1), Vector2f(1, 1), p));
    EXPECT_EQ(p, Vector2f(1, 5));
}
