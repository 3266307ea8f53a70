// The rect transform utilities: the distance to a quad, the hit test without a camera (overlay:
// the quad of the world corners, rotated rects included) and with one (the ray test on a rotated
// world-space rect), pixel snapping of points and rects (when it applies, the reference canvas
// found by climbing pixel-perfect parents, scaled and rotated element spaces) and the anchor
// setters' tolerance.
#include <gtest/gtest.h>

#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Objects/Tests/FloatUlps.h"
#include "Runtime/UI/Tests/UIUtilityTestFixture.h"

using namespace UI::RectTransformUtility;

namespace
{
constexpr float kQuarterTurn = 1.57079632679f;

class RectTransformUtilityTest : public UIUtilityTest
{
protected:
    // A root rect transform at position with the given size (pivot and anchors in the middle).
    RectTransform& MakeRect(const char* name, const Vector3f& position, const Vector2f& size, GameObject* parent = nullptr)
    {
        RectTransform& rect = RectOf(Make(name, parent));
        rect.SetSizeDelta(size);
        rect.SetPosition(position);
        return rect;
    }
    // A stand-in canvas on a rect transform of the given size at the origin.
    SnapTestCanvas& MakeCanvas(const char* name, const Vector2f& size, GameObject* parent = nullptr)
    {
        GameObject& go = Make(name, parent, {"SnapTestCanvas"});
        RectOf(go).SetSizeDelta(size);
        return *go.QueryComponent<SnapTestCanvas>();
    }
};

TEST(RectTransformUtilityQuad, DistanceToAQuad)
{
    // The unit square, corners in the rect order (lower-left, upper-left, upper-right, lower-right).
    const Vector2f square[4] = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
    // A diamond around (0, 0).
    const Vector2f diamond[4] = {Vector2f(-1, 0), Vector2f(0, 1), Vector2f(1, 0), Vector2f(0, -1)};
    const struct
    {
        const Vector2f* quad;
        Vector2f point;
        float distance;
    } cases[] = {
        {square, Vector2f(0.5f, 0.5f), 0.0f},  {square, Vector2f(0.0f, 0.5f), 0.0f},  // inside, on an edge
        {square, Vector2f(1.0f, 1.0f), 0.0f},  {square, Vector2f(2.0f, 0.5f), 1.0f},  // a corner, beside
        {square, Vector2f(0.5f, -3.0f), 3.0f}, {square, Vector2f(4.0f, 5.0f), 5.0f},  // below, off a corner
        {diamond, Vector2f(0.2f, 0.2f), 0.0f}, {diamond, Vector2f(1.0f, 1.0f), 0.70710678f},
        {diamond, Vector2f(0.9f, 0.9f), 0.56568542f},  // inside the diamond's box, outside the diamond
    };
    for (const auto& c : cases)
        EXPECT_NEAR(DistanceToQuad(c.point, c.quad), c.distance, 1e-5f) << c.point.x << ", " << c.point.y;

    // A degenerate quad (all corners equal) measures to that point.
    const Vector2f dot[4] = {Vector2f(2, 2), Vector2f(2, 2), Vector2f(2, 2), Vector2f(2, 2)};
    EXPECT_NEAR(DistanceToQuad(Vector2f(5, 6), dot), 5.0f, 1e-5f);
}

TEST_F(RectTransformUtilityTest, WithoutACameraTheScreenPointMustLieInTheQuadOfTheWorldCorners)
{
    // 100 x 50 around (320, 240): x 270..370, y 215..265.
    RectTransform& rect = MakeRect("Button", Vector3f(320, 240, 0), Vector2f(100, 50));
    const struct
    {
        Vector2f point;
        bool inside;
    } flat[] = {{Vector2f(320, 240), true},  {Vector2f(270, 215), true},  {Vector2f(369.5f, 264.5f), true},
                {Vector2f(371, 240), false}, {Vector2f(320, 266), false}, {Vector2f(269, 214), false}};
    for (const auto& c : flat)
        EXPECT_EQ(RectangleContainsScreenPoint(&rect, c.point, nullptr), c.inside) << c.point.x << ", " << c.point.y;

    // Turned 45 degrees about z: (360, 240) is inside the unturned rect but not the turned one.
    rect.SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), kQuarterTurn * 0.5f));
    const struct
    {
        Vector2f point;
        bool inside;
    } turned[] = {{Vector2f(360, 240), false}, {Vector2f(340, 255), true}, {Vector2f(320, 285), false},
                  {Vector2f(300, 225), true}};
    for (const auto& c : turned)
        EXPECT_EQ(RectangleContainsScreenPoint(&rect, c.point, nullptr), c.inside) << c.point.x << ", " << c.point.y;

    EXPECT_FALSE(RectangleContainsScreenPoint(nullptr, Vector2f(320, 240), nullptr));
}

TEST_F(RectTransformUtilityTest, WithACameraTheRayThroughThePointDecides)
{
    Camera& camera = MakeTestCamera("Eye");
    Track(camera.GetGameObject());
    // 4 x 2 world units, 10 in front of the camera, turned 60 degrees about y (seen at a slant).
    RectTransform& rect = MakeRect("Panel", Vector3f(0, 0, 10), Vector2f(4, 2));
    rect.SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), kQuarterTurn * 2.0f / 3.0f));
    const struct
    {
        Vector3f local;
        bool inside;
    } cases[] = {{Vector3f(1.5f, 0.5f, 0), true},  {Vector3f(-1.9f, -0.9f, 0), true}, {Vector3f(0, 0, 0), true},
                 {Vector3f(2.2f, 0.0f, 0), false}, {Vector3f(0, 1.2f, 0), false},     {Vector3f(-2.3f, 0.5f, 0), false}};
    for (const auto& c : cases)
    {
        const Vector3f screen = camera.WorldToScreenPoint(rect.TransformPoint(c.local));
        EXPECT_EQ(RectangleContainsScreenPoint(&rect, Vector2f(screen.x, screen.y), &camera), c.inside)
            << c.local.x << ", " << c.local.y;
    }

    // Seen from behind, the rect still counts.
    rect.SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), kQuarterTurn * 2.0f));
    const Vector3f centre = camera.WorldToScreenPoint(rect.TransformPoint(Vector3f(0.5f, 0.5f, 0)));
    EXPECT_TRUE(RectangleContainsScreenPoint(&rect, Vector2f(centre.x, centre.y), &camera));
}

TEST_F(RectTransformUtilityTest, SnappingLeavesThePointAloneWhenItDoesNotApply)
{
    SnapTestCanvas& canvas = MakeCanvas("Canvas", Vector2f(200, 100));
    canvas.rootScaleFactor = 2.0f;
    Transform& element = RectOf(Make("Element", &canvas.GetGameObject()));
    GameObject& plain = Make("PlainCanvas", nullptr, {"SnapTestCanvas"}, false);
    const Vector2f p(-89.7f, -46.8f);

    const struct
    {
        const char* what;
        int32_t renderMode;
        float scale;
        bool pixelPerfect;
    } cases[] = {{"world space", 2, 2.0f, true}, {"scale factor 0", 0, 0.0f, true}, {"not pixel perfect", 1, 2.0f, false}};
    for (const auto& c : cases)
    {
        canvas.renderMode = c.renderMode;
        canvas.rootScaleFactor = c.scale;
        canvas.pixelPerfect = c.pixelPerfect;
        EXPECT_EQ(PixelAdjustPoint(p, &element, &canvas), p) << c.what;
    }
    canvas.renderMode = 0;
    canvas.rootScaleFactor = 2.0f;
    canvas.pixelPerfect = true;
    EXPECT_NE(PixelAdjustPoint(p, &element, &canvas), p);

    EXPECT_EQ(PixelAdjustPoint(p, nullptr, &canvas), p);
    EXPECT_EQ(PixelAdjustPoint(p, &element, nullptr), p);
    // The reference canvas must have a rect transform.
    EXPECT_EQ(PixelAdjustPoint(p, &element, plain.QueryComponent<SnapTestCanvas>()), p);
    // Without the canvas's queries nothing snaps.
    UI::SetCanvasPixelSnapQueries(nullptr);
    EXPECT_EQ(PixelAdjustPoint(p, &element, &canvas), p);
}

TEST_F(RectTransformUtilityTest, PointsSnapToTheReferenceCanvassPixelGrid)
{
    // The outer canvas's corner sits at (-150.5, -150.5), the inner one's at (-100, -50).
    SnapTestCanvas& outer = MakeCanvas("Outer", Vector2f(301, 301));
    SnapTestCanvas& inner = MakeCanvas("Inner", Vector2f(200, 100), &outer.GetGameObject());
    inner.parent = &outer;
    RectTransform& element = RectOf(Make("Element", &inner.GetGameObject()));
    RectTransform& half = RectOf(Make("Half", &inner.GetGameObject()));
    half.SetLocalScale(Vector3f(0.5f, 0.5f, 1.0f));

    const struct
    {
        const char* what;
        float scale;
        bool outerPixelPerfect;
        Transform* transform;
        Vector2f point, snapped;
    } cases[] = {
        // 10.3 right of the inner corner at scale 2 snaps to 10.5; 3.2 above it to 3.0.
        {"scale 2", 2.0f, false, &element, Vector2f(-89.7f, -46.8f), Vector2f(-89.5f, -47.0f)},
        {"scale 1", 1.0f, false, &element, Vector2f(-89.7f, -46.8f), Vector2f(-90.0f, -47.0f)},
        // A pixel-perfect parent is the reference: 60.8 right of its corner rounds to 61.
        {"outer reference", 1.0f, true, &element, Vector2f(-89.7f, -46.8f), Vector2f(-89.5f, -46.5f)},
        // The point goes into the canvas's space and back: at half scale the step is 2 units.
        {"scaled element", 2.0f, false, &half, Vector2f(-179.4f, -93.6f), Vector2f(-179.0f, -94.0f)},
    };
    for (const auto& c : cases)
    {
        inner.rootScaleFactor = c.scale;
        outer.pixelPerfect = c.outerPixelPerfect;
        const Vector2f snapped = PixelAdjustPoint(c.point, c.transform, &inner);
        EXPECT_NEAR(snapped.x, c.snapped.x, 1e-4f) << c.what;
        EXPECT_NEAR(snapped.y, c.snapped.y, 1e-4f) << c.what;
    }

    // A turned element: the snapped point lies on the canvas's grid, seen from the canvas.
    element.SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.3f));
    inner.rootScaleFactor = 1.0f;
    outer.pixelPerfect = false;
    const Vector2f snapped = PixelAdjustPoint(Vector2f(12.34f, 5.67f), &element, &inner);
    const Vector3f inCanvas = element.TransformPoint(Vector3f(snapped.x, snapped.y, 0));
    EXPECT_NEAR(inCanvas.x - std::round(inCanvas.x), 0.0f, 1e-3f);
    EXPECT_NEAR(inCanvas.y - std::round(inCanvas.y), 0.0f, 1e-3f);
}

TEST_F(RectTransformUtilityTest, RectsSnapThroughTheirEdgeMiddles)
{
    SnapTestCanvas& canvas = MakeCanvas("Canvas", Vector2f(200, 100));
    RectTransform& element = RectOf(Make("Element", &canvas.GetGameObject()));
    element.SetSizeDelta(Vector2f(20.3f, 10.2f));
    element.SetAnchoredPosition(Vector2f(0.2f, 0.1f));
    canvas.rootScaleFactor = 1.0f;

    // Left edge at -9.95 and right at 10.35 in the canvas become -10 and 10; bottom -5.0 and top 5.2
    // become -5 and 5; back in the element's space (offset by 0.2, 0.1).
    const Rectf snapped = PixelAdjustRect(&element, &canvas);
    EXPECT_NEAR(snapped.x, -10.2f, 1e-4f);
    EXPECT_NEAR(snapped.y, -5.1f, 1e-4f);
    EXPECT_NEAR(snapped.width, 20.0f, 1e-4f);
    EXPECT_NEAR(snapped.height, 10.0f, 1e-4f);

    // Not snapping: the rect as it is; no rect transform: all zero.
    canvas.renderMode = 2;
    const Rectf plain = PixelAdjustRect(&element, &canvas);
    EXPECT_EQ(plain, (Rectf{-10.15f, -5.1f, 20.3f, 10.2f}));
    EXPECT_EQ(PixelAdjustRect(&element, nullptr), plain);
    EXPECT_EQ(PixelAdjustRect(nullptr, &canvas), (Rectf{0, 0, 0, 0}));
}

TEST_F(RectTransformUtilityTest, AnchorSettersIgnoreValuesWithinTenUnitsInTheLastPlace)
{
    RectTransform& rect = RectOf(Make("Rect", nullptr, {"GroupChangeProbe"}));
    rect.SetAnchorMin(Vector2f(0.25f, 0.5f));
    rect.SetAnchorMax(Vector2f(0.75f, 0.5f));
    rect.SetAnchorMin(Vector2f(UlpsAway(0.25f, 5), 0.5f));
    EXPECT_EQ(rect.GetAnchorMin(), Vector2f(0.25f, 0.5f));
    rect.SetAnchorMax(Vector2f(0.75f, UlpsAway(0.5f, -5)));
    EXPECT_EQ(rect.GetAnchorMax(), Vector2f(0.75f, 0.5f));
    rect.SetAnchorMin(Vector2f(UlpsAway(0.25f, 11), 0.5f));
    EXPECT_EQ(rect.GetAnchorMin().x, UlpsAway(0.25f, 11));
}
}  // namespace
