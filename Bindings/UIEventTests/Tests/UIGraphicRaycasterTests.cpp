// The graphic raycaster: a tap on overlapping images reaches the topmost, the viewport's edges
// (overlay normalisation without a camera), a canvas on another display, graphics not drawn yet,
// facing away or not hit targets.
#include <string>
#include <vector>

#include "Bindings/UIEventTests/Tests/UIEventTestSupport.h"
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
        VexraEngine::GameObject* object = Make("Canvas");
        object->AddComponent<VexraEngine::RectTransform>();
        m_Canvas = object->AddComponent<VexraEngine::Canvas>();
        Native()->m_RenderMode = UI::kRenderModeScreenSpaceOverlay;
        // The canvas's middle on the screen's (an overlay's point is its screen position).
        object->get_transform()->set_localPosition(Vector3f(64, 40, 0));
        m_Raycaster = object->AddComponent<GraphicRaycaster>();
    }
    UI::Canvas* Native() { return static_cast<UI::Canvas*>(BindingsTest::Native(m_Canvas)); }
    Image* MakeImage(const char* name, Vector2f size)
    {
        Image* image = MakeGraphicObject<Image>(name, size, m_Canvas->get_gameObject());
        image->get_gameObject()->AddComponent<Receiver>();
        return image;
    }
    // The canvases' frame: the rebuild pass, then the batches that number the drawing depths.
    static void DrawCanvases()
    {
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
}  // namespace
}  // namespace UIEventTests
