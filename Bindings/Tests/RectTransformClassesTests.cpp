// The managed RectTransformUtility and RectTransform members (ScriptingAPI/RectTransformClasses.cpp)
// over their bindings: the three utility internal calls (names, null objects, the camera and canvas
// arguments resolved to their native objects); the ray without a camera, screen points to world
// and local points in a rect (overlay and camera, missed and edge-on planes, a null rect) and the
// layout flips (kept positioning, children, bad axes); the offsets, edges, sizes with the current
// anchors, corners and the driven-properties event.
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/RectTransformUtility.h"

using VexraEngine::RectTransformUtility;

namespace
{
constexpr float kQuarterTurn = 1.57079632679f;

class RectTransformUtilityBindingsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        GetFixedSizeScreenManager().SetSize(640, 480);
    }
    void TearDown() override
    {
        BindingsTest::TearDown();
        GetFixedSizeScreenManager().SetSize(0, 0);
    }
    // A rect transform game object under parent (a root when null), with its wrapper.
    VexraEngine::RectTransform* MakeRect(const char* name, VexraEngine::RectTransform* parent = nullptr)
    {
        GameObject* gameObject = CreateGameObjectWithComponents(name, {"RectTransform"});
        if (parent == nullptr)
            m_Made.push_back(gameObject->GetInstanceID());
        else
            TransformOf(gameObject).SetParent(static_cast<Transform*>(Native(parent)), kLocalPositionStays);
        return static_cast<VexraEngine::RectTransform*>(Wrap(gameObject->GetTransform()));
    }
    VexraEngine::Camera* MakeCamera()
    {
        GameObject* gameObject = MakeGameObject("Eye");
        return static_cast<VexraEngine::Camera*>(Wrap(AddComponent(*gameObject, Camera::GetClassTypeStatic())));
    }
    static void ExpectNear(const Vector2f& a, const Vector2f& b)
    {
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
    }
};
}  // namespace

TEST_F(RectTransformUtilityBindingsTest, NamesResolveThroughTheTable)
{
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint("
                                      "VexraEngine.RectTransform,VexraEngine.Vector2&,VexraEngine.Camera)"),
              reinterpret_cast<cv::InternalFunction>(&RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint));
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint("
                                      "VexraEngine.Vector2&,VexraEngine.Transform,VexraEngine.Canvas,VexraEngine.Vector2&)"),
              reinterpret_cast<cv::InternalFunction>(&RectTransformUtility_INTERNAL_CALL_PixelAdjustPoint));
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustRect"),
              reinterpret_cast<cv::InternalFunction>(&RectTransformUtility_INTERNAL_CALL_PixelAdjustRect));
}

TEST_F(RectTransformUtilityBindingsTest, TheInternalCallsResolveTheirObjects)
{
    VexraEngine::RectTransform* rect = MakeRect("Button");
    rect->set_sizeDelta(Vector2f(100, 50));
    rect->set_position(Vector3f(320, 240, 0));
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(rect, Vector2f(330, 250), nullptr));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rect, Vector2f(380, 250), nullptr));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(nullptr, Vector2f(330, 250), nullptr));

    // A camera looking at a world-space rect from 10 units away.
    VexraEngine::Camera* camera = MakeCamera();
    VexraEngine::RectTransform* panel = MakeRect("Panel");
    panel->set_sizeDelta(Vector2f(4, 2));
    panel->set_position(Vector3f(0, 0, 10));
    const Vector3f inside = camera->WorldToScreenPoint(Vector3f(1.5f, 0.5f, 10));
    const Vector3f outside = camera->WorldToScreenPoint(Vector3f(2.5f, 0.5f, 10));
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(panel, Vector2f(inside.x, inside.y), camera));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(panel, Vector2f(outside.x, outside.y), camera));

    // Snapping, on a real canvas: none in world space or without pixel perfection; on a
    // pixel-perfect overlay canvas of scale 2 (driven to 320 x 240 units), to its half-unit grid.
    VexraEngine::RectTransform* canvasRect = MakeRect("Canvas");
    canvasRect->set_sizeDelta(Vector2f(200, 100));
    VexraEngine::RectTransform* element = MakeRect("Element", canvasRect);
    element->set_sizeDelta(Vector2f(20.3f, 10.2f));
    auto* canvas = static_cast<VexraEngine::Canvas*>(Wrap(AddComponent(
        *static_cast<Transform*>(Native(canvasRect))->GetGameObjectPtr(), UI::Canvas::GetClassTypeStatic())));
    UI::Canvas& native = *static_cast<UI::Canvas*>(Native(canvas));
    const Vector2f point(-89.7f, -46.8f);
    native.m_PixelPerfect = true;
    EXPECT_EQ(RectTransformUtility::PixelAdjustPoint(point, element, canvas), point);   // world space
    native.m_RenderMode = UI::kRenderModeScreenSpaceOverlay;
    native.m_PixelPerfect = false;
    canvas->set_scaleFactor(2.0f);
    EXPECT_EQ(RectTransformUtility::PixelAdjustPoint(point, element, canvas), point);
    native.m_PixelPerfect = true;
    EXPECT_EQ(RectTransformUtility::PixelAdjustPoint(point, element, nullptr), point);
    ExpectNear(RectTransformUtility::PixelAdjustPoint(point, element, canvas), Vector2f(-89.5f, -47.0f));
    const Rectf snapped = RectTransformUtility::PixelAdjustRect(element, canvas);
    EXPECT_NEAR(snapped.x, -10.0f, 1e-4f);
    EXPECT_NEAR(snapped.width, 20.0f, 1e-4f);
    EXPECT_NEAR(snapped.height, 10.0f, 1e-4f);
    EXPECT_EQ(RectTransformUtility::PixelAdjustRect(nullptr, canvas), (Rectf{0, 0, 0, 0}));
}

TEST_F(RectTransformUtilityBindingsTest, ScreenPointsBecomeWorldAndLocalPointsInTheRectsPlane)
{
    const Ray ray = RectTransformUtility::ScreenPointToRay(nullptr, Vector2f(12, 34));
    EXPECT_TRUE(Near(ray.m_Origin, Vector3f(12, 34, -100)));
    EXPECT_TRUE(Near(ray.m_Direction, Vector3f(0, 0, 1)));

    // Overlay: the screen point is the world point.
    VexraEngine::RectTransform* rect = MakeRect("Button");
    rect->set_position(Vector3f(320, 240, 0));
    Vector3f world;
    Vector2f local;
    EXPECT_TRUE(RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, Vector2f(330, 250), nullptr, world));
    EXPECT_TRUE(Near(world, Vector3f(330, 250, 0)));
    EXPECT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, Vector2f(330, 250), nullptr, local));
    ExpectNear(local, Vector2f(10, 10));

    // Edge-on (turned a quarter about x) the ray runs parallel to the plane; behind the ray's
    // origin the plane is missed. Both give false and zeros.
    rect->set_rotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), kQuarterTurn));
    EXPECT_FALSE(RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, Vector2f(330, 250), nullptr, world));
    EXPECT_TRUE(Near(world, Vector3f(0, 0, 0)));
    rect->set_rotation(Quaternionf::identity);
    rect->set_position(Vector3f(320, 240, -200));
    local = Vector2f(5, 5);
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, Vector2f(330, 250), nullptr, local));
    EXPECT_EQ(local, Vector2f(0, 0));

    // With a camera: the camera's ray, on a turned world-space rect.
    VexraEngine::Camera* camera = MakeCamera();
    VexraEngine::RectTransform* panel = MakeRect("Panel");
    panel->set_position(Vector3f(0, 0, 10));
    panel->set_rotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f));
    const Vector3f target = panel->TransformPoint(Vector3f(1.0f, 0.5f, 0));
    const Vector3f screen = camera->WorldToScreenPoint(target);
    const Ray cameraRay = RectTransformUtility::ScreenPointToRay(camera, Vector2f(screen.x, screen.y));
    const Ray expected = camera->ScreenPointToRay(Vector3f(screen.x, screen.y, 0));
    EXPECT_TRUE(Near(cameraRay.m_Direction, expected.m_Direction));
    EXPECT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(panel, Vector2f(screen.x, screen.y), camera, local));
    EXPECT_NEAR(local.x, 1.0f, 1e-3f);
    EXPECT_NEAR(local.y, 0.5f, 1e-3f);

    EXPECT_THROW(RectTransformUtility::ScreenPointToWorldPointInRectangle(nullptr, Vector2f(1, 1), nullptr, world),
                 System::NullReferenceException*);
}

TEST_F(RectTransformUtilityBindingsTest, FlipsMirrorTheLayoutOfTheRectAndItsRectChildren)
{
    VexraEngine::RectTransform* root = MakeRect("Root");
    VexraEngine::RectTransform* child = MakeRect("Child", root);
    for (VexraEngine::RectTransform* r : {root, child})
    {
        r->set_anchorMin(Vector2f(0.1f, 0.2f));
        r->set_anchorMax(Vector2f(0.3f, 0.4f));
        r->set_pivot(Vector2f(0.25f, 0.75f));
        r->set_anchoredPosition(Vector2f(5, 7));
        r->set_sizeDelta(Vector2f(30, 40));
    }

    // Keeping the root's positioning flips only its pivot; the child flips fully.
    RectTransformUtility::FlipLayoutOnAxis(root, 0, true, true);
    ExpectNear(root->get_pivot(), Vector2f(0.75f, 0.75f));
    ExpectNear(root->get_anchoredPosition(), Vector2f(5, 7));
    ExpectNear(root->get_anchorMin(), Vector2f(0.1f, 0.2f));
    ExpectNear(child->get_pivot(), Vector2f(0.75f, 0.75f));
    ExpectNear(child->get_anchoredPosition(), Vector2f(-5, 7));
    ExpectNear(child->get_anchorMin(), Vector2f(0.7f, 0.2f));
    ExpectNear(child->get_anchorMax(), Vector2f(0.9f, 0.4f));

    // Not recursive: the child stays; the root's y flips with its positioning.
    RectTransformUtility::FlipLayoutOnAxis(root, 1, false, false);
    ExpectNear(root->get_pivot(), Vector2f(0.75f, 0.25f));
    ExpectNear(root->get_anchoredPosition(), Vector2f(5, -7));
    ExpectNear(root->get_anchorMin(), Vector2f(0.1f, 0.6f));
    ExpectNear(root->get_anchorMax(), Vector2f(0.3f, 0.8f));
    ExpectNear(child->get_pivot(), Vector2f(0.75f, 0.75f));

    // Swapping axes: pivot and size always, the rest unless positioning is kept.
    RectTransformUtility::FlipLayoutAxes(root, true, false);
    ExpectNear(root->get_pivot(), Vector2f(0.25f, 0.75f));
    ExpectNear(root->get_sizeDelta(), Vector2f(40, 30));
    ExpectNear(root->get_anchoredPosition(), Vector2f(5, -7));
    RectTransformUtility::FlipLayoutAxes(child, false, true);
    ExpectNear(child->get_sizeDelta(), Vector2f(40, 30));
    ExpectNear(child->get_anchoredPosition(), Vector2f(7, -5));
    ExpectNear(child->get_anchorMin(), Vector2f(0.2f, 0.7f));
    ExpectNear(child->get_anchorMax(), Vector2f(0.4f, 0.9f));

    // An axis other than 0 or 1 raises; a null root does nothing.
    EXPECT_THROW(RectTransformUtility::FlipLayoutOnAxis(child, 2, false, false), System::IndexOutOfRangeException*);
    RectTransformUtility::FlipLayoutOnAxis(nullptr, 0, false, true);
    RectTransformUtility::FlipLayoutAxes(nullptr, false, true);
}

// --- The managed RectTransform members -----------------------------------------------------------

TEST_F(RectTransformUtilityBindingsTest, OffsetsMoveOneCornerAndKeepTheOther)
{
    VexraEngine::RectTransform* rect = MakeRect("Rect");
    rect->set_pivot(Vector2f(0.25f, 0.75f));
    rect->set_sizeDelta(Vector2f(40, 20));
    rect->set_anchoredPosition(Vector2f(3, 4));
    auto* corners = cv::Array<Vector3f>::New(4);
    rect->GetLocalCorners(corners);
    const Vector3f lowerLeft = (*corners)[0], upperRight = (*corners)[2];

    // The current offset changes nothing.
    rect->set_offsetMin(rect->get_anchoredPosition() - Scale(rect->get_sizeDelta(), rect->get_pivot()));
    ExpectNear(rect->get_sizeDelta(), Vector2f(40, 20));
    ExpectNear(rect->get_anchoredPosition(), Vector2f(3, 4));

    // Moving the lower-left corner by (-6, 2) keeps the upper-right one where it was, in the
    // parent's space (the local corners move with the pivot's position).
    const Vector2f min = rect->get_anchoredPosition() - Scale(rect->get_sizeDelta(), rect->get_pivot());
    rect->set_offsetMin(min + Vector2f(-6, 2));
    ExpectNear(rect->get_sizeDelta(), Vector2f(46, 18));
    const Vector3f shift = rect->get_localPosition() - Vector3f(3, 4, 0);
    rect->GetLocalCorners(corners);
    EXPECT_TRUE(Near((*corners)[2] + shift, upperRight));
    EXPECT_TRUE(Near((*corners)[0] + shift, lowerLeft + Vector3f(-6, 2, 0)));

    // The upper-right offset moves that corner and keeps the lower-left one.
    rect->GetLocalCorners(corners);
    const Vector3f keptLowerLeft = (*corners)[0] + rect->get_localPosition();
    const Vector2f max = rect->get_anchoredPosition() + Scale(rect->get_sizeDelta(), Vector2f(1, 1) - rect->get_pivot());
    rect->set_offsetMax(max + Vector2f(10, -4));
    ExpectNear(rect->get_sizeDelta(), Vector2f(56, 14));
    rect->GetLocalCorners(corners);
    EXPECT_TRUE(Near((*corners)[0] + rect->get_localPosition(), keptLowerLeft));
}

TEST_F(RectTransformUtilityBindingsTest, EdgesAndSizesWithTheCurrentAnchors)
{
    VexraEngine::RectTransform* parent = MakeRect("Parent");
    parent->set_sizeDelta(Vector2f(200, 100));
    VexraEngine::RectTransform* rect = MakeRect("Rect", parent);
    rect->set_pivot(Vector2f(0.25f, 0.5f));

    using Edge = VexraEngine::RectTransform::Edge;
    rect->SetInsetAndSizeFromParentEdge(Edge::Top, 10, 50);
    ExpectNear(rect->get_anchorMin(), Vector2f(0.5f, 1.0f));
    ExpectNear(rect->get_anchorMax(), Vector2f(0.5f, 1.0f));
    ExpectNear(rect->get_sizeDelta(), Vector2f(100, 50));
    ExpectNear(rect->get_anchoredPosition(), Vector2f(0, -35));
    rect->SetInsetAndSizeFromParentEdge(Edge::Left, 5, 20);
    ExpectNear(rect->get_anchorMin(), Vector2f(0.0f, 1.0f));
    ExpectNear(rect->get_sizeDelta(), Vector2f(20, 50));
    ExpectNear(rect->get_anchoredPosition(), Vector2f(10, -35));
    rect->SetInsetAndSizeFromParentEdge(Edge::Right, 5, 20);
    ExpectNear(rect->get_anchorMax(), Vector2f(1.0f, 1.0f));
    ExpectNear(rect->get_anchoredPosition(), Vector2f(-20, -35));

    // With anchors a quarter and three quarters across a 200-wide parent, a size of 150 leaves a
    // size delta of 50; under a plain transform the size delta is the size itself.
    rect->set_anchorMin(Vector2f(0.25f, 0.5f));
    rect->set_anchorMax(Vector2f(0.75f, 0.5f));
    rect->SetSizeWithCurrentAnchors(VexraEngine::RectTransform::Axis::Horizontal, 150);
    EXPECT_NEAR(rect->get_sizeDelta().x, 50.0f, 1e-4f);
    GameObject* plain = MakeGameObject("Plain");
    TransformOf(static_cast<Transform*>(Native(rect))->GetGameObjectPtr()).SetParent(&TransformOf(plain));
    rect->SetSizeWithCurrentAnchors(VexraEngine::RectTransform::Axis::Horizontal, 150);
    EXPECT_NEAR(rect->get_sizeDelta().x, 150.0f, 1e-4f);

    // The tracker records nothing.
    VexraEngine::DrivenRectTransformTracker tracker;
    tracker.Add(nullptr, rect, 0xFF);
    tracker.Clear();
    EXPECT_NEAR(rect->get_sizeDelta().x, 150.0f, 1e-4f);
}

TEST_F(RectTransformUtilityBindingsTest, CornersNeedFourElements)
{
    VexraEngine::RectTransform* rect = MakeRect("Rect");
    rect->set_sizeDelta(Vector2f(40, 20));
    rect->set_position(Vector3f(100, 50, 0));
    auto* corners = cv::Array<Vector3f>::New(5);
    (*corners)[4] = Vector3f(7, 7, 7);
    rect->GetLocalCorners(corners);
    EXPECT_TRUE(Near((*corners)[0], Vector3f(-20, -10, 0)));
    EXPECT_TRUE(Near((*corners)[1], Vector3f(-20, 10, 0)));
    EXPECT_TRUE(Near((*corners)[2], Vector3f(20, 10, 0)));
    EXPECT_TRUE(Near((*corners)[3], Vector3f(20, -10, 0)));
    EXPECT_TRUE(Near((*corners)[4], Vector3f(7, 7, 7)));
    rect->GetWorldCorners(corners);
    EXPECT_TRUE(Near((*corners)[0], Vector3f(80, 40, 0)));
    EXPECT_TRUE(Near((*corners)[2], Vector3f(120, 60, 0)));

    LogCapture log;
    auto* few = cv::Array<Vector3f>::New(3);
    (*few)[0] = Vector3f(1, 2, 3);
    rect->GetLocalCorners(few);
    rect->GetWorldCorners(nullptr);
    EXPECT_TRUE(Near((*few)[0], Vector3f(1, 2, 3)));
    EXPECT_EQ(log.CountOf("GetLocalCorners needs an array of at least 4 elements."), 1u) << log.Console();
    EXPECT_EQ(log.CountOf("GetWorldCorners needs an array of at least 4 elements."), 1u) << log.Console();
}

TEST_F(RectTransformUtilityBindingsTest, ReapplyDrivenPropertiesReachesEveryHandlerAdded)
{
    using Handler = VexraEngine::RectTransform::ReapplyDrivenProperties;
    VexraEngine::RectTransform* rect = MakeRect("Rect");
    VexraEngine::RectTransform::SendReapplyDrivenProperties(rect);   // no handler: nothing
    int calls = 0;
    VexraEngine::RectTransform* seen = nullptr;
    Handler* handler = Handler::FromLambda([&calls, &seen](VexraEngine::RectTransform* driven) {
        ++calls;
        seen = driven;
    });
    VexraEngine::RectTransform::add_reapplyDrivenProperties(handler);
    VexraEngine::RectTransform::add_reapplyDrivenProperties(handler);
    VexraEngine::RectTransform::SendReapplyDrivenProperties(rect);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(seen, rect);
    VexraEngine::RectTransform::remove_reapplyDrivenProperties(handler);
    VexraEngine::RectTransform::SendReapplyDrivenProperties(rect);
    EXPECT_EQ(calls, 3);
    VexraEngine::RectTransform::remove_reapplyDrivenProperties(handler);
    VexraEngine::RectTransform::SendReapplyDrivenProperties(rect);
    EXPECT_EQ(calls, 3);
}

// The hit test and the screen-to-local conversion agree on a grid of screen points: a point is
// contained exactly when its local point lies in the rect. An overlay element (turned about z,
// no camera), an element of a camera canvas (a rect filling the view 100 units in front, scaled
// to the screen's pixels) and a world-space panel turned to the camera.
TEST_F(RectTransformUtilityBindingsTest, TheHitTestAndTheLocalPointAgreeOnOverlayCameraAndWorldRects)
{
    VexraEngine::Camera* camera = MakeCamera();
    VexraEngine::RectTransform* overlay = MakeRect("Overlay");
    overlay->set_sizeDelta(Vector2f(100, 50));
    overlay->set_position(Vector3f(320, 240, 0));
    overlay->set_rotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.5f));

    VexraEngine::RectTransform* cameraCanvas = MakeRect("CameraCanvas");
    cameraCanvas->set_sizeDelta(Vector2f(640, 480));
    const float pixel = 2.0f * 100.0f * std::tan(kQuarterTurn / 3.0f) / 480.0f;   // field of view 60
    cameraCanvas->set_localScale(Vector3f(pixel, pixel, pixel));
    cameraCanvas->set_position(Vector3f(0, 0, 100));
    VexraEngine::RectTransform* element = MakeRect("Element", cameraCanvas);
    element->set_sizeDelta(Vector2f(120, 80));
    element->set_anchoredPosition(Vector2f(-90, 40));

    VexraEngine::RectTransform* world = MakeRect("World");
    world->set_sizeDelta(Vector2f(4, 2));
    world->set_position(Vector3f(1, 0, 10));
    world->set_rotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.7f));

    const struct
    {
        const char* what;
        VexraEngine::RectTransform* rect;
        VexraEngine::Camera* camera;
        float pixels;   // the area on the screen, for the screen-space rects
    } cases[] = {{"overlay", overlay, nullptr, 100 * 50}, {"camera canvas", element, camera, 120 * 80},
                 {"world", world, camera, 0}};
    for (const auto& c : cases)
    {
        const Rectf r = c.rect->get_rect();
        int hits = 0;
        for (float y = 3.37f; y < 480.0f; y += 11.0f)
            for (float x = 2.71f; x < 640.0f; x += 13.0f)
            {
                Vector2f local;
                const bool onPlane =
                    RectTransformUtility::ScreenPointToLocalPointInRectangle(c.rect, Vector2f(x, y), c.camera, local);
                const bool inside = onPlane && local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y &&
                                    local.y <= r.y + r.height;
                EXPECT_EQ(RectTransformUtility::RectangleContainsScreenPoint(c.rect, Vector2f(x, y), c.camera), inside)
                    << c.what << " at " << x << ", " << y;
                hits += inside ? 1 : 0;
            }
        EXPECT_GT(hits, 10) << c.what;
        // The screen-space rects cover their size in pixels: one grid point per 13 x 11 pixels.
        if (c.pixels > 0.0f)
        {
            EXPECT_NEAR(hits, c.pixels / 143.0f, 8.0f) << c.what;
        }
    }
}
