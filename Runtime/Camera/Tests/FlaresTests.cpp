/*
 * Checks lens flares by calling the flare functions with hand-set values and comparing the results
 * with worked-out numbers, without drawing anything. It follows a flare from its entry in the
 * list, through its target visibility, fading and occlusion ray, to the image rectangles and the
 * vertices of its quads. The raycast slot is global: the two tests that depend on it first assert
 * that it is empty, and the one that fills it empties it again. The quad test builds its expected
 * colours with FlareGammaBrightness, so a fault in that curve shows up in the image test, which
 * checks it against numbers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Camera/Flares.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Modules/IRaycast.h"

namespace
{
TEST(FlareList, ReusesFreeEntriesAndKeepsVisibilityPerCamera)
{
    FlareManager flares;
    EXPECT_EQ(0, flares.AddFlare());
    EXPECT_EQ(1, flares.AddFlare());
    // This refers to the manager's own list for camera 42, with one value per flare. The 0.8
    // written through it is what must be gone once entry 1 is reused.
    std::vector<float>& seen = flares.Visibility(42);
    ASSERT_EQ(2u, seen.size());
    seen[1] = 0.8f;
    // Removal only marks the entry as free, so the indices held for other flares stay valid.
    flares.RemoveFlare(1);
    EXPECT_FALSE(flares.Flares()[1].inUse);
    EXPECT_EQ(1, flares.AddFlare());                 // the free entry again, seen by nobody yet
    EXPECT_EQ(0.0f, flares.Visibility(42)[1]);
    EXPECT_EQ(2, flares.AddFlare());
    EXPECT_EQ(3u, flares.Visibility(42).size());
    const FlareEntry fresh = flares.Flares()[2];
    EXPECT_EQ(-1, fresh.layer);
    EXPECT_EQ(3.0f, fresh.fadeSpeed);
    FlareEntry changed;
    changed.brightness = 2.0f;
    changed.inUse = false;
    // The update takes the new brightness but not the cleared inUse flag: only RemoveFlare frees
    // an entry. The next call uses index 17, past the three entries, and is ignored.
    flares.UpdateFlare(2, changed);
    flares.UpdateFlare(17, changed);
    EXPECT_TRUE(flares.Flares()[2].inUse);
    EXPECT_EQ(2.0f, flares.Flares()[2].brightness);
}

TEST(FlareVisibility, TargetsAndFades)
{
    // No physics module: nothing can hide a flare.
    ASSERT_EQ(nullptr, GetRaycastInterface());
    EXPECT_FALSE(FlareOcclusionAvailable());
    struct Case
    {
        const char* what;
        Vector3f viewport;
        bool directional, occluded;
        float expected;
    };
    // A flare counts as visible only strictly inside the viewport, so x = 0 already gives 0. NaN
    // gives 0 too, as it fails every ordered comparison. The far plane is at 100, so a depth of
    // 200 hides a positional flare, while a directional one has no distance to compare.
    const Case cases[] = {
        {"in view", Vector3f(0.5f, 0.5f, 10), false, false, 1},
        {"occluded", Vector3f(0.5f, 0.5f, 10), false, true, 0},
        {"beyond the far plane", Vector3f(0.5f, 0.5f, 200), false, false, 0},
        {"directional beyond the far plane", Vector3f(0.5f, 0.5f, 200), true, false, 1},
        {"on the viewport edge", Vector3f(0.0f, 0.5f, 10), false, false, 0},
        {"NaN position", Vector3f(NAN, 0.5f, 10), false, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, FlareVisibilityTarget(c.viewport, c.directional, 100.0f, c.occluded)) << c.what;

    // One step is speed x time: 0 + 3 x 0.1 = 0.3. The next line would reach 1.2 and stops at the
    // target of 1.
    EXPECT_FLOAT_EQ(0.3f, StepFlareVisibility(0.0f, 1.0f, 3.0f, 0.1f));
    EXPECT_FLOAT_EQ(1.0f, StepFlareVisibility(0.9f, 1.0f, 3.0f, 0.1f));
    // Behind a wall a flare fades out at half its fade-in speed.
    EXPECT_FLOAT_EQ(0.85f, StepFlareVisibility(1.0f, 0.0f, 3.0f, 0.1f));
    // At half speed the step is 3 x 1 x 0.5 = 1.5, far more than the 0.1 left, so the value stops
    // at 0 and does not go negative.
    EXPECT_FLOAT_EQ(0.0f, StepFlareVisibility(0.1f, 0.0f, 3.0f, 1.0f));
}

TEST(FlareImages, LayoutRectanglesAndGammaBrightness)
{
    struct Case
    {
        int32_t layout, image;
        FlareImageRect expected;
    };
    // The inset that keeps a rectangle off its neighbours, used for both u and v. In layout 1 the
    // expected rectangles of images 0 and 2 have it only on their far edges, while image 4 has it
    // on all four.
    const float h = 0.01f;
    // In the grid layouts the column is image % n and the row image / n, with v counted from the
    // top. Image 4 of the 3 x 3 layout is column 1, row 1, the middle cell. In layout 0 the small
    // images start at 1, so image 3 is k = 2 in the lower half: v starts at 0.5 + 0.25 = 0.75.
    const Case cases[] = {
        {0, 0, {h, h, 1 - h, 0.5f - h}},                      // the upper half
        {1, 0, {0, 0, 1 - h, 0.5f - h}},
        {0, 3, {h, 0.75f + h, 0.5f - h, 1 - h}},            // k = 2: column 0, row 1
        {1, 2, {0, 0.75f, 0.5f - h, 1 - h}},
        {1, 4, {0.75f + h, 0.5f + h, 1 - h, 0.625f - h}},
        {3, 2, {0 + h, 0.5f + h, 0.5f - h, 1 - h}},           // 2 x 2: column 0, row 1 (lower left)
        {4, 4, {1.0f / 3 + h, 1.0f / 3 + h, 2.0f / 3 - h, 2.0f / 3 - h}},
    };
    for (const Case& c : cases)
    {
        const FlareImageRect r = GetFlareImageRect(c.layout, c.image, h, h);
        EXPECT_FLOAT_EQ(c.expected.ua, r.ua) << c.layout << " " << c.image;
        EXPECT_FLOAT_EQ(c.expected.va, r.va) << c.layout << " " << c.image;
        EXPECT_FLOAT_EQ(c.expected.ub, r.ub) << c.layout << " " << c.image;
        EXPECT_FLOAT_EQ(c.expected.vb, r.vb) << c.layout << " " << c.image;
    }
    EXPECT_EQ(0.0f, FlareGammaBrightness(-1.0f));
    EXPECT_EQ(0.0f, FlareGammaBrightness(NAN));
    // The curve has three parts: a straight line near zero, the sRGB power curve up to 1, and a
    // plain 1 / 2.2 power above 1. Each is checked once.
    EXPECT_FLOAT_EQ(12.92f * 0.002f, FlareGammaBrightness(0.002f));
    EXPECT_NEAR(0.7354f, FlareGammaBrightness(0.5f), 1e-4f);
    EXPECT_EQ(1.0f, FlareGammaBrightness(1.0f));
    EXPECT_FLOAT_EQ(std::pow(4.0f, 1.0f / 2.2f), FlareGammaBrightness(4.0f));
}

// A raycast module that records its one ray and answers a fixed hit.
class RecordingRaycast : public IRaycast
{
public:
    bool Raycast(const Vector3f& origin, const Vector3f& direction, float distance, uint32_t layerMask) override
    {
        // Keeps only the latest ray, so a test must look at it before the next cast. The count
        // shows whether a ray was cast at all.
        m_Origin = origin, m_Direction = direction, m_Distance = distance, m_Mask = layerMask, ++m_Calls;
        return m_Hit;
    }
    GameObject* RaycastClosest(const Ray&, float, uint32_t) override { return nullptr; }
    bool m_Hit = true;
    int32_t m_Calls = 0;
    Vector3f m_Origin, m_Direction;
    float m_Distance = 0.0f;
    uint32_t m_Mask = 0;
};

TEST(FlareOcclusion, RaysTowardsTheFlareOnlyWhileTheRaycastSlotIsSet)
{
    FlareEntry point;
    // A 3-4-5 triangle: seen from the origin, the distance is 5 and the direction (0, 0.6, 0.8).
    point.position = Vector3f(0, 3, 4);
    point.ignoredLayers = 6;
    FlareEntry directional = point;
    directional.directional = true;
    // For a directional flare the position holds the light's direction. The ray must go against
    // it, so (0, 0, 1) is expected, with a fixed length.
    directional.position = Vector3f(0, 0, -1);
    // No physics module: no ray, nothing hides a flare.
    ASSERT_EQ(nullptr, GetRaycastInterface());
    EXPECT_FALSE(IsFlareOccluded(point, Vector3f(0, 0, 0)));

    RecordingRaycast raycast;
    // The slot now points at a local object and must be emptied before the test returns. The
    // checks from here on are EXPECT and not ASSERT, so a failing one cannot skip that last line.
    SetRaycastInterface(&raycast);
    EXPECT_TRUE(IsFlareOccluded(point, Vector3f(0, 0, 0)));
    EXPECT_EQ(Vector3f(0, 0, 0), raycast.m_Origin);
    EXPECT_FLOAT_EQ(0.6f, raycast.m_Direction.y);
    EXPECT_FLOAT_EQ(0.8f, raycast.m_Direction.z);
    EXPECT_FLOAT_EQ(5.0f, raycast.m_Distance);
    EXPECT_EQ(~6u, raycast.m_Mask);
    EXPECT_TRUE(IsFlareOccluded(directional, Vector3f(1, 1, 1)));
    EXPECT_EQ(Vector3f(0, 0, 1), raycast.m_Direction);
    EXPECT_EQ(10000.0f, raycast.m_Distance);
    raycast.m_Hit = false;
    EXPECT_FALSE(IsFlareOccluded(point, Vector3f(0, 0, 0)));
    // A flare on the camera has no direction to cast along.
    EXPECT_FALSE(IsFlareOccluded(point, point.position));
    // The point flare twice and the directional one once; the flare at the camera's own position
    // cast nothing.
    EXPECT_EQ(3, raycast.m_Calls);
    SetRaycastInterface(nullptr);
}

FlareElement Element(uint32_t image, float position, float size)
{
    FlareElement element;
    element.imageIndex = image;
    element.position = position;
    element.size = size;
    // Green differs from the other channels, so a swapped or skipped colour factor shows.
    element.color = ColorRGBAf(1.0f, 0.5f, 1.0f, 1.0f);
    return element;
}

TEST(FlareQuads, ElementsSitOnTheLineFromTheFlareThroughTheViewAxis)
{
    FlareElement elements[3] = {Element(2, 0.0f, 10.0f), Element(0, 1.0f, 20.0f), Element(1, 0.5f, 10.0f)};
    elements[1].rotate = true;
    elements[1].useLightColor = false;
    // With zoom, the half-size is -10 x 10 x 0.01 x 0.5 = -0.5. At position 0.5 the centre lies
    // halfway to the view axis, at (1, 0.5), so the first corner is (1.5, 1).
    elements[2].zoom = true;
    elements[2].fade = false;
    FlareQuadSource source;
    // With identity matrices world and camera space are the same, so the expected corners can be
    // read straight from the flare's position.
    source.worldToCamera = Matrix4x4f::identity;
    source.cameraToWorld = Matrix4x4f::identity;
    source.position = Vector3f(2, 1, -10);
    source.color = ColorRGBAf(0.5f, 1.0f, 1.0f, 1.0f);
    source.brightness = 0.5f;
    source.layout = 3;
    source.elements = elements;
    source.elementCount = 3;
    // Four vertices for each of the three elements, in element order: 0 to 3, 4 to 7 and 8 to 11.
    FlareVertex v[12];
    BuildFlareQuads(source, false, v);

    // Image 2 of the 2 x 2 layout is the lower-left quarter (v measured from the bottom here);
    // half-size d x size x 0.01 = -1 at view depth -10, centred on the flare.
    EXPECT_EQ(Vector3f(3, 2, -10), v[0].position);
    EXPECT_EQ(Vector3f(1, 2, -10), v[1].position);
    EXPECT_EQ(Vector3f(1, 0, -10), v[2].position);
    EXPECT_EQ(Vector3f(3, 0, -10), v[3].position);
    EXPECT_EQ(Vector2f(0.5f, 0.5f), v[0].uv);
    EXPECT_EQ(Vector2f(0.0f, 0.5f), v[1].uv);
    EXPECT_EQ(Vector2f(0.0f, 0.0f), v[2].uv);
    EXPECT_EQ(Vector2f(0.5f, 0.0f), v[3].uv);
    const float gamma = FlareGammaBrightness(0.5f);
    // Element colour x light colour is (0.5, 0.5, 1, 1), and the gamma brightness then scales all
    // four channels, alpha included.
    EXPECT_EQ(ColorRGBA32(ColorRGBAf(0.5f * gamma, 0.5f * gamma, gamma, gamma)), v[0].color);

    // Position 1: on the view axis; rotated along the line (2, 1) / |(2, 1)|, 1.4 x the half-size.
    const float gx = 2.0f / std::sqrt(5.0f), gy = 1.0f / std::sqrt(5.0f), h = -2.0f;
    EXPECT_NEAR(-1.4f * h * gx, v[4].position.x, 1e-5f);
    EXPECT_NEAR(-1.4f * h * gy, v[4].position.y, 1e-5f);
    // The second corner is the first turned by 90 degrees, (x, y) to (-y, x). The factor 1.4 is
    // about the square root of 2, the distance from a square's centre to its corner for a
    // half-size of 1.
    EXPECT_NEAR(1.4f * h * gy, v[5].position.x, 1e-5f);
    EXPECT_NEAR(-1.4f * h * gx, v[5].position.y, 1e-5f);
    EXPECT_EQ(-10.0f, v[4].position.z);
    EXPECT_EQ(ColorRGBA32(ColorRGBAf(gamma, 0.5f * gamma, gamma, gamma)), v[4].color);   // not the light's colour
    // Zoom scales the size by the brightness; without fade the light's colour is not dimmed.
    EXPECT_EQ(Vector3f(1 + 0.5f, 0.5f + 0.5f, -10), v[8].position);
    EXPECT_EQ(ColorRGBA32(ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f)), v[8].color);

    // Fog dims by e^-(density x depth)^2; a directional flare sits twice the near plane away
    // against its direction, on the view axis.
    source.useFog = true;
    source.fogDensity = 0.1f;
    BuildFlareQuads(source, false, v);
    // Density x depth is 0.1 x 10 = 1, so the fog factor is e^-1. It multiplies the brightness
    // before the gamma curve, not after it.
    EXPECT_EQ(ColorRGBA32(ColorRGBAf(0.5f, 0.5f, 1, 1) * FlareGammaBrightness(0.5f * std::exp(-1.0f))), v[0].color);
    source.directional = true;
    source.position = Vector3f(0, 0, 1);
    source.nearClipTwice = 0.6f;
    BuildFlareQuads(source, false, v);
    EXPECT_NEAR(-0.6f, v[0].position.z, 1e-6f);
    // Vertices 0 and 2 are opposite corners, so x values that cancel out put the quad's centre on
    // the view axis.
    EXPECT_NEAR(0.0f, v[0].position.x + v[2].position.x, 1e-6f);
}
}  // namespace
