// The graphic raycaster: a tap on overlapping images reaches the topmost, the viewport's edges
// (overlay normalisation without a camera), a canvas on another display, graphics not drawn yet,
// facing away or not hit targets; camera-space and world-space canvases seen through their camera
// (its viewport, the distance along the ray, a canvas behind it), and blocking by 3D and 2D
// physics objects per the blocking kind and the blocker layer mask.
#include <cstddef>
#include <string>
#include <vector>

#include "Bindings/UIEventTests/Tests/UIEventTestSupport.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "UI/Graphics/GraphicRaycaster.h"
#include "UI/Graphics/Image.h"

namespace UIEventTests
{
using namespace VexraEngine::UI;

namespace
{
class GraphicRaycasterTest : public UIEventTest
{
protected:
    void SetUp() override
    {
        UIEventTest::SetUp();
        m_Canvas = MakeOverlayCanvas("Canvas");
        m_Raycaster = m_Canvas->get_gameObject()->GetComponent<GraphicRaycaster>();
    }
    UI::Canvas* Native() { return static_cast<UI::Canvas*>(BindingsTest::Native(m_Canvas)); }
    Image* MakeImage(const char* name, Vector2f size)
    {
        Image* image = MakeGraphicObject<Image>(name, size, m_Canvas->get_gameObject());
        image->get_gameObject()->AddComponent<Receiver>();
        return image;
    }
    // The canvases' frame: the root canvases placed for their mode, the rebuild pass, then the
    // batches that number the drawing depths.
    static void DrawCanvases()
    {
        UI::CanvasManager::Get().UpdateRootRectTransforms(false);
        UI::CanvasWillRenderCanvases();
        for (UI::Canvas* canvas : UI::CanvasManager::Get().GetRootList())
            canvas->SyncJobs();
    }
    // The objects hit at the screen point, in the order appended.
    std::vector<std::string> Cast(Vector2f at)
    {
        PointerData* data = Keep(PointerData::Create(nullptr));
        data->pointerPosition = at;
        cv::List<RaycastResult>* results = Keep(cv::New<cv::List<RaycastResult>>());
        m_Raycaster->CastPointer(data, results);
        std::vector<std::string> names;
        for (int32_t i = 0; i < results->get_Count(); ++i)
        {
            const RaycastResult result = results->get_Item(i);
            EXPECT_EQ(result.resultIndex, static_cast<float>(i));
            names.push_back(Utf8Of(result.m_GameObject->get_name()));
        }
        return names;
    }
    // The canvas in a camera's space or the world's, seen by a camera at (0, 0, -10) looking
    // along +z; a world canvas at the origin, a twentieth of a unit a canvas unit.
    VexraEngine::Camera* ViewThroughCamera(int32_t mode)
    {
        VexraEngine::Camera* camera = MakeCamera();
        Native()->m_RenderMode = mode;
        Native()->m_Camera = static_cast<::Camera*>(BindingsTest::Native(camera));
        Native()->SetPlaneDistance(5.0f);
        if (mode == UI::kRenderModeWorldSpace)
        {
            m_Canvas->get_transform()->set_position(Vector3f(0, 0, 0));
            m_Canvas->get_transform()->set_localScale(Vector3f(0.05f, 0.05f, 0.05f));
        }
        return camera;
    }
    // The hits' distances, in the order appended.
    std::vector<float> Distances(Vector2f at)
    {
        PointerData* data = Keep(PointerData::Create(nullptr));
        data->pointerPosition = at;
        cv::List<RaycastResult>* results = Keep(cv::New<cv::List<RaycastResult>>());
        m_Raycaster->CastPointer(data, results);
        std::vector<float> distances;
        for (int32_t i = 0; i < results->get_Count(); ++i)
            distances.push_back(results->get_Item(i).hitDistance);
        return distances;
    }
    // Whether the graphic under the point is hit with each case's blocking kind and layer mask.
    struct BlockingCase
    {
        const char* what;
        BlockingKind kind;
        int32_t mask;
        bool hit;
    };
    template <size_t N>
    void ExpectBlocking(Vector2f at, const BlockingCase (&cases)[N])
    {
        for (const BlockingCase& c : cases)
        {
            m_Raycaster->set_blockingObjects(c.kind);
            m_Raycaster->blockerLayerMask = c.mask;
            EXPECT_EQ(Cast(at).size(), c.hit ? 1u : 0u) << c.what;
        }
        m_Raycaster->set_blockingObjects(BlockingKind::NoBlocking);
        m_Raycaster->blockerLayerMask = -1;
    }
    using Names = std::vector<std::string>;
    VexraEngine::Canvas* m_Canvas = nullptr;
    GraphicRaycaster* m_Raycaster = nullptr;
};

TEST_F(GraphicRaycasterTest, ATapOnOverlappingImagesReachesTheTopmostOnly)
{
    GameObject* host = Make("System");
    EventSystem* system = Add<EventSystem>(host);
    StandaloneInputModule* module = Add<StandaloneInputModule>(host);
    module->inputOverride = Add<DeviceInputSource>(host);
    MakeImage("Back", Vector2f(40, 40));
    MakeImage("Front", Vector2f(20, 20));
    DrawCanvases();
    const Vector2f centre(64, 40);
    EXPECT_EQ(Cast(centre), (Names{"Front", "Back"}));
    EXPECT_EQ(Cast(Vector2f(48, 40)), (Names{"Back"}));

    Frame(system);
    Frame(system, {FrameTouches::At(1, 0, centre)});
    Frame(system, {FrameTouches::At(1, 3, centre)});
    ASSERT_FALSE(Received().empty());
    bool clicked = false;
    for (const std::string& line : Received())
    {
        EXPECT_EQ(line.rfind("Front ", 0), 0u) << line;
        clicked = clicked || line == "Front PointerClick";
    }
    EXPECT_TRUE(clicked);
}

TEST_F(GraphicRaycasterTest, TheViewportsEdgesAreCastAndGraphicsNotDrawnOrFacingAwayAreNot)
{
    EXPECT_EQ(m_Raycaster->get_viewCamera(), nullptr);
    EXPECT_EQ(m_Raycaster->get_sortOrderPriority(), m_Canvas->get_sortingOrder());
    Image* cover = MakeImage("Cover", Vector2f(400, 400));
    DrawCanvases();
    // The screen is 128 x 80: without a camera the point is divided by the screen's size.
    struct Case
    {
        Vector2f at;
        bool hit;
    } cases[] = {{{0, 0}, true}, {{128, 80}, true}, {{128, 0}, true}, {{-1, 40}, false},
                 {{129, 40}, false}, {{64, 81}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(Cast(c.at).size(), c.hit ? 1u : 0u) << c.at.x << ", " << c.at.y;

    // The pointer is on display 0: a canvas shown on display 1 reports nothing there.
    Native()->m_TargetDisplay = 1;
    EXPECT_TRUE(Cast(Vector2f(64, 40)).empty());
    Native()->m_TargetDisplay = 0;

    MakeImage("Late", Vector2f(400, 400));
    EXPECT_EQ(Cast(Vector2f(64, 40)), (Names{"Cover"})) << "a graphic not drawn yet has no depth";

    cover->get_transform()->set_localEulerAngles(Vector3f(0, 180, 0));
    DrawCanvases();
    const Names afterTurn = Cast(Vector2f(64, 40));
    EXPECT_EQ(afterTurn, (Names{"Late"}));
    m_Raycaster->set_ignoreReversedGraphics(false);
    EXPECT_EQ(Cast(Vector2f(64, 40)).size(), 2u);
    cover->set_HitTarget(false);
    EXPECT_EQ(Cast(Vector2f(64, 40)), (Names{"Late"}));
}

TEST_F(GraphicRaycasterTest, ACameraCanvasIsCastThroughItsCameraAndWithoutOneAsAnOverlay)
{
    VexraEngine::Camera* camera = ViewThroughCamera(UI::kRenderModeScreenSpaceCamera);
    MakeImage("Back", Vector2f(40, 40));
    MakeImage("Front", Vector2f(20, 20));
    DrawCanvases();
    EXPECT_EQ(m_Raycaster->get_viewCamera(), camera);
    EXPECT_EQ(m_Raycaster->get_sortOrderPriority(), INT32_MIN);
    EXPECT_EQ(m_Raycaster->get_renderOrderPriority(), INT32_MIN);
    // The canvas fills the screen at the plane distance: its middle is the screen's.
    const Vector2f centre(64, 40);
    EXPECT_EQ(Cast(centre), (Names{"Front", "Back"}));
    EXPECT_EQ(Cast(Vector2f(64 + 15, 40)), (Names{"Back"}));
    EXPECT_TRUE(Cast(Vector2f(64 + 25, 40)).empty());
    const std::vector<float> distances = Distances(centre);
    ASSERT_EQ(distances.size(), 2u);
    EXPECT_NEAR(distances[0], 4.7f, 1e-4f) << "along the ray from the near plane to the canvas's plane";

    // The viewport is the camera's: with the camera on the screen's left half, a point of the
    // right half is outside it (its viewport x is above 1).
    camera->set_rect(Rectf(0.0f, 0.0f, 0.5f, 1.0f));
    DrawCanvases();
    EXPECT_TRUE(Cast(Vector2f(100, 40)).empty());
    EXPECT_EQ(Cast(Vector2f(32, 40)), (Names{"Front", "Back"}));
    camera->set_rect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));

    // Without its camera the canvas is an overlay: no camera, the screen's size, distance 0.
    Native()->m_Camera = nullptr;
    DrawCanvases();
    EXPECT_EQ(m_Raycaster->get_viewCamera(), nullptr);
    EXPECT_EQ(Distances(centre), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_TRUE(Cast(Vector2f(129, 40)).empty());
}

TEST_F(GraphicRaycasterTest, AWorldCanvasIsHitAtItsDistanceAndNotFromBehindTheCamera)
{
    VexraEngine::Camera* camera = ViewThroughCamera(UI::kRenderModeWorldSpace);
    MakeImage("Card", Vector2f(40, 40));
    DrawCanvases();
    EXPECT_EQ(m_Raycaster->get_viewCamera(), camera);
    // The card is two units wide at the origin, ten in front of the camera (9.7 from the ray's
    // start on the near plane). The pointer's position is truncated to whole pixels.
    EXPECT_EQ(Distances(ScreenOf(camera, Vector3f(0, 0, 0))), (std::vector<float>{9.7f}));
    EXPECT_EQ(Cast(ScreenOf(camera, Vector3f(0.7f, -0.7f, 0))), (Names{"Card"}));
    EXPECT_TRUE(Cast(ScreenOf(camera, Vector3f(1.2f, 0, 0))).empty());

    // Behind the camera the distance along the ray is negative.
    m_Canvas->get_transform()->set_position(Vector3f(0, 0, -20));
    DrawCanvases();
    EXPECT_TRUE(Cast(Vector2f(64, 40)).empty());
}

TEST_F(GraphicRaycasterTest, APhysicsObjectInFrontBlocksPerTheBlockingKindAndLayerMask)
{
    VexraEngine::Camera* camera = ViewThroughCamera(UI::kRenderModeWorldSpace);
    MakeImage("Card", Vector2f(40, 40));
    DrawCanvases();
    const Vector2f centre = ScreenOf(camera, Vector3f(0, 0, 0));
    // A unit box halfway between the camera and the card, on layer 8.
    GameObject* wall = MakeTarget("Wall", Vector3f(0, 0, -5));
    wall->set_layer(8);
    const BlockingCase cases[] = {
        {"no blocking", BlockingKind::NoBlocking, -1, true},
        {"3D blocking", BlockingKind::Physics3DOnly, -1, false},
        {"2D and 3D blocking", BlockingKind::Physics2DAnd3D, -1, false},
        {"2D blocking alone ignores a 3D collider", BlockingKind::Physics2DOnly, -1, true},
        {"3D blocking off the box's layer", BlockingKind::Physics3DOnly, ~(1 << 8), true},
        {"3D blocking on the box's layer alone", BlockingKind::Physics3DOnly, 1 << 8, false},
    };
    ExpectBlocking(centre, cases);
    // Behind the card the box blocks nothing.
    m_Raycaster->set_blockingObjects(BlockingKind::Physics3DOnly);
    wall->get_transform()->set_position(Vector3f(0, 0, 5));
    EXPECT_EQ(Cast(centre), (Names{"Card"}));
    // An overlay canvas is never blocked.
    wall->get_transform()->set_position(Vector3f(0, 0, -5));
    Native()->m_RenderMode = UI::kRenderModeScreenSpaceOverlay;
    m_Canvas->get_transform()->set_localScale(Vector3f(1, 1, 1));
    m_Canvas->get_transform()->set_localPosition(Vector3f(64, 40, 0));
    DrawCanvases();
    EXPECT_EQ(Cast(Vector2f(64, 40)), (Names{"Card"}));
}

TEST_F(GraphicRaycasterTest, ATwoDimensionalColliderAlongTheRaysFlatDirectionBlocksWith2DBlocking)
{
    VexraEngine::Camera* camera = ViewThroughCamera(UI::kRenderModeWorldSpace);
    MakeImage("Card", Vector2f(40, 40));
    DrawCanvases();
    // The 2D query runs in the xy plane from the ray's start along the ray's x and y: right of the
    // card's middle that is along +x, where a unit box sits 3 to the right.
    const Vector2f right = ScreenOf(camera, Vector3f(0.7f, 0, 0));
    GameObject* flat = Make("Flat");
    flat->get_transform()->set_position(Vector3f(3, 0, 0));
    Add<VexraEngine::BoxCollider2D>(flat);
    flat->set_layer(9);
    const BlockingCase cases[] = {
        {"no blocking", BlockingKind::NoBlocking, -1, true},
        {"2D blocking", BlockingKind::Physics2DOnly, -1, false},
        {"2D and 3D blocking", BlockingKind::Physics2DAnd3D, -1, false},
        {"3D blocking alone ignores a 2D collider", BlockingKind::Physics3DOnly, -1, true},
        {"2D blocking off the box's layer", BlockingKind::Physics2DOnly, ~(1 << 9), true},
    };
    ExpectBlocking(right, cases);
    // Left of the middle the flat ray runs away from the box.
    m_Raycaster->set_blockingObjects(BlockingKind::Physics2DOnly);
    EXPECT_EQ(Cast(ScreenOf(camera, Vector3f(-0.7f, 0, 0))), (Names{"Card"}));
}
}  // namespace
}  // namespace UIEventTests
