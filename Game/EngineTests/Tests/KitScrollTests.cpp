// The kit's scroll parts on engine objects: the scroll view's bounds from its widgets, its moves
// along its movement (the panel's clip moved without a refill), the restriction within its panel,
// drags with momentum and the spring back;
// the spring panel's glide at 60 and 4 frames a second; the grid's placement of its children.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Kits/NGUI/SpringPanel.h"
#include "Kits/NGUI/UIAtlas.h"
#include "Kits/NGUI/UIDrawCall.h"
#include "Kits/NGUI/UIGrid.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWidget.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"
#include "Runtime/TimeAndInput/TimeManager.h"

namespace KitScrollTests
{
void ExpectNearVector(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3);
    EXPECT_NEAR(actual.y, expected.y, 1e-3);
    EXPECT_NEAR(actual.z, expected.z, 1e-3);
}

class KitScrollTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_Time.Make(10.0);
        m_Time.time->ResetTime(true);
    }
    void TearDown() override
    {
        if (m_View != nullptr)
            VexraEngine::Object::DestroyImmediate(m_View);
        FieldSceneTest::TearDown();
        m_Time.Destroy();
    }
    // The clock moved by `seconds`; three times first so that the frame time is that.
    void Tick(double seconds)
    {
        TestTimeAndInputManagers::now += seconds;
        m_Time.time->Update();
    }
    void Warm(double seconds)
    {
        for (int i = 0; i < 3; ++i)
            Tick(seconds);
    }
    // A clipped view (400 x 200 at the origin, no softness) with a content widget of
    // width x height whose top-left corner is at the window's top-left.
    NGUI::UIScrollView* MakeView(int32_t movement, float width, float height)
    {
        m_View = MakeSceneChild(nullptr, "View");
        m_Panel = m_View->AddComponent<NGUI::UIPanel>();
        m_Panel->set_clipping(NGUI::UIPanel::kSoftClip);
        m_Panel->SetRect(0.0f, 0.0f, 400.0f, 200.0f);
        m_Panel->set_clipSoftness(Vector2f(0.0f, 0.0f));
        auto* view = m_View->AddComponent<NGUI::UIScrollView>();
        view->movement = movement;
        view->Awake();
        VexraEngine::GameObject* content = MakeSceneChild(m_View->get_transform(), "Content");
        auto* widget = content->AddComponent<NGUI::UIWidget>();
        widget->set_pivot(0);  // top-left
        widget->SetDimensions(static_cast<int32_t>(width), static_cast<int32_t>(height));
        content->get_transform()->set_localPosition(Vector3f(-200.0f, 100.0f, 0.0f));
        return view;
    }
    float ViewX() const { return m_View->get_transform()->get_localPosition().x; }
    float ViewY() const { return m_View->get_transform()->get_localPosition().y; }

    TestTimeAndInputManagers m_Time;
    VexraEngine::GameObject* m_View = nullptr;
    NGUI::UIPanel* m_Panel = nullptr;
};

TEST_F(KitScrollTest, TheBoundsAreTheWidgetsExtentAndMovesFollowTheMovement)
{
    NGUI::UIScrollView* view = MakeView(NGUI::UIScrollView::kHorizontal, 1000.0f, 200.0f);
    const AABB bounds = view->get_bounds();
    ExpectNearVector(VexraEngine::Bounds::get_min(bounds), Vector3f(-200.0f, -100.0f, 0.0f));
    ExpectNearVector(VexraEngine::Bounds::get_max(bounds), Vector3f(800.0f, 100.0f, 0.0f));
    EXPECT_TRUE(view->get_canMoveHorizontally());
    EXPECT_FALSE(view->get_canMoveVertically());

    // A move along the axis: the view one way, the clip window the other; the bounds stay.
    view->MoveRelative(Vector3f(-150.0f, 30.0f, 0.0f));
    EXPECT_EQ(ViewX(), -150.0f);
    EXPECT_EQ(ViewY(), 0.0f) << "a horizontal view ignores y";
    EXPECT_EQ(m_Panel->get_clipOffset(), Vector2f(150.0f, 0.0f));
    EXPECT_NEAR(VexraEngine::Bounds::get_max(view->get_bounds()).x, 800.0f, 1e-3);
    EXPECT_FALSE(view->RestrictWithinBounds(true)) << "the window still inside the content";

    // Past the content's right end: brought back at once so its right edges meet.
    view->MoveRelative(Vector3f(-700.0f, 0.0f, 0.0f));
    EXPECT_TRUE(view->RestrictWithinBounds(true));
    EXPECT_NEAR(ViewX(), -600.0f, 1e-3);
    EXPECT_NEAR(m_Panel->get_clipOffset().x, 600.0f, 1e-3);
    // The bounds are cached until invalidated.
    m_View->get_transform()->GetChild(0)->GetComponent<NGUI::UIWidget>()->SetDimensions(1200, 200);
    EXPECT_NEAR(VexraEngine::Bounds::get_max(view->get_bounds()).x, 800.0f, 1e-3);
    view->InvalidateBounds();
    EXPECT_NEAR(VexraEngine::Bounds::get_max(view->get_bounds()).x, 1000.0f, 1e-3);

    // Unrestricted moves take both axes; a vertical one only y.
    view->movement = NGUI::UIScrollView::kUnrestricted;
    view->MoveRelative(Vector3f(10.0f, 20.0f, 0.0f));
    EXPECT_EQ(ViewX(), -590.0f);
    EXPECT_EQ(ViewY(), 20.0f);
    view->movement = NGUI::UIScrollView::kVertical;
    view->MoveRelative(Vector3f(10.0f, 20.0f, 0.0f));
    EXPECT_EQ(ViewX(), -590.0f);
    EXPECT_EQ(ViewY(), 40.0f);
    view->ResetPosition();
    EXPECT_EQ(ViewX(), 0.0f);
    EXPECT_EQ(m_Panel->get_clipOffset(), Vector2f(0.0f, 0.0f));
}

// The view's moves carry the panel with its widgets: only the clip moves, nothing fills again. A
// sprite moved on the panel (alone or in the same frame as a move) fills its draw call again.
TEST_F(KitScrollTest, AMoveOfTheViewMovesOnlyTheClipAndASpriteMovedOnThePanelFillsAgain)
{
    NGUI::UIScrollView* view = MakeView(NGUI::UIScrollView::kVertical, 400.0f, 600.0f);
    auto* atlas = MakeSceneChild(nullptr, "Atlas")->AddComponent<NGUI::UIAtlas>();
    atlas->material = NewMaterial("AtlasMaterial");
    atlas->textureWidth = atlas->textureHeight = 16;
    auto* dot = cv::New<NGUI::UISpriteData>();
    dot->name = CV_LIT(u"dot");
    dot->width = dot->height = 16;
    atlas->spriteList->Add(dot);
    VexraEngine::GameObject* item = MakeSceneChild(m_View->get_transform()->GetChild(0), "Item");
    item->get_transform()->set_localPosition(Vector3f(100.0f, -50.0f, 0.0f));
    auto* sprite = item->AddComponent<NGUI::UISprite>();
    sprite->set_atlas(atlas);
    sprite->set_spriteName(CV_LIT(u"dot"));
    sprite->SetDimensions(40, 20);
    m_Panel->AddWidget(sprite);
    m_Panel->LateUpdate();
    ASSERT_EQ(m_Panel->drawCalls->get_Count(), 1);
    NGUI::UIDrawCall* call = m_Panel->drawCalls->get_Item(0);
    const int32_t rebuilds = m_Panel->rebuildCount, fills = call->fillCount, updates = m_Panel->clipUpdateCount;
    // The sprite's top-right corner and the call's clip (x, y, width, height).
    auto corner = [call] { return std::vector<float>{call->verts->get_Item(2).x, call->verts->get_Item(2).y}; };
    auto clip = [call] {
        return std::vector<float>{call->clipRect.x, call->clipRect.y, call->clipRect.width, call->clipRect.height};
    };
    const std::vector<float> filled = corner();
    EXPECT_NEAR(filled[0], -80.0f, 1e-3);
    EXPECT_NEAR(filled[1], 60.0f, 1e-3);

    for (int frame = 0; frame < 3; ++frame)
    {
        view->MoveRelative(Vector3f(0.0f, 30.0f, 0.0f));
        m_Panel->LateUpdate();
    }
    EXPECT_EQ(m_Panel->rebuildCount, rebuilds);
    EXPECT_EQ(call->fillCount, fills);
    EXPECT_EQ(m_Panel->clipUpdateCount, updates + 3);
    EXPECT_EQ(clip(), (std::vector<float>{-200.0f, -190.0f, 400.0f, 200.0f})) << "the window 90 lower";
    EXPECT_EQ(corner(), filled) << "the geometry kept";

    item->get_transform()->set_localPosition(Vector3f(105.0f, -50.0f, 0.0f));
    m_Panel->LateUpdate();
    EXPECT_EQ(call->fillCount, fills + 1);
    EXPECT_NEAR(corner()[0], -75.0f, 1e-3);
    view->MoveRelative(Vector3f(0.0f, 30.0f, 0.0f));
    item->get_transform()->set_localPosition(Vector3f(100.0f, -50.0f, 0.0f));
    m_Panel->LateUpdate();
    EXPECT_EQ(call->fillCount, fills + 2);
    EXPECT_NEAR(corner()[0], -80.0f, 1e-3);
    EXPECT_EQ(clip(), (std::vector<float>{-200.0f, -220.0f, 400.0f, 200.0f})) << "the refill's clip";
    EXPECT_EQ(m_Panel->rebuildCount, rebuilds + 2);
    VexraEngine::Object::DestroyImmediate(atlas->get_gameObject());
}

TEST_F(KitScrollTest, TheSpringPanelGlidesToItsTargetAndLandsOnItAtBothFrameRates)
{
    for (const double seconds : {1.0 / 60.0, 0.25})
    {
        SCOPED_TRACE(seconds);
        Warm(seconds);
        NGUI::UIScrollView* view = MakeView(NGUI::UIScrollView::kHorizontal, 1000.0f, 200.0f);
        int finished = 0;
        int* count = &finished;
        NGUI::SpringPanel* spring = NGUI::SpringPanel::Begin(m_View, Vector3f(-300.0f, 0.0f, 0.0f), 10.0f);
        spring->onFinished = cv::Delegate<void()>::FromLambda([count] { ++*count; });
        EXPECT_TRUE(spring->get_enabled());
        EXPECT_EQ(NGUI::SpringPanel::Begin(m_View, Vector3f(-300.0f, 0.0f, 0.0f), 10.0f), spring) << "one spring";
        EXPECT_EQ(spring->onFinished, nullptr) << "Begin clears the callback";
        spring->onFinished = cv::Delegate<void()>::FromLambda([count] { ++*count; });
        int frames = 0;
        float last = 0.0f;
        bool monotone = true;
        while (spring->get_enabled() && frames < 1000)
        {
            Tick(seconds);
            spring->Update();
            ++frames;
            monotone = monotone && ViewX() <= last;
            last = ViewX();
            EXPECT_NEAR(m_Panel->get_clipOffset().x, -ViewX(), 1e-3) << "the window stays on screen";
        }
        EXPECT_TRUE(monotone);
        EXPECT_EQ(ViewX(), -300.0f) << "landed exactly";
        EXPECT_EQ(finished, 1);
        // e^(-10 t) x 300 < 0.01 after about 1.03 s, whatever the frame rate.
        EXPECT_NEAR(frames * seconds, 1.03, seconds + 0.02);
        (void)view;
        VexraEngine::Object::DestroyImmediate(m_View);
        m_View = nullptr;
    }
}

TEST_F(KitScrollTest, ADragGlidesOnWithItsMomentumAndSpringsBackFromPastTheEdge)
{
    for (const double seconds : {1.0 / 60.0, 0.25})
    {
        SCOPED_TRACE(seconds);
        Warm(seconds);
        NGUI::UIScrollView* view = MakeView(NGUI::UIScrollView::kHorizontal, 1000.0f, 200.0f);
        auto* drag = MakeSceneChild(m_View->get_transform()->GetChild(0), "Row")->AddComponent<NGUI::UIDragScrollView>();
        // Four drags of 40 to the left: the content follows them, the momentum is
        // 0.35 x (40 + 20 + 10 + 5) = 26.25 units to the left.
        drag->OnPress(true);
        for (int i = 0; i < 4; ++i)
            drag->OnDrag(Vector2f(-40.0f, 25.0f));
        EXPECT_EQ(ViewX(), -160.0f);
        EXPECT_EQ(ViewY(), 0.0f);
        EXPECT_NEAR(view->get_currentMomentum().x, -26.25f, 1e-4);
        view->LateUpdate();
        EXPECT_EQ(ViewX(), -160.0f) << "no glide while pressed";
        drag->OnPress(false);
        for (int i = 0; i < 200 && view->get_currentMomentum().x != 0.0f; ++i)
        {
            Tick(seconds);
            view->LateUpdate();
        }
        EXPECT_NEAR(ViewX(), -160.0f - 26.25f, 0.02) << "the glide's total is the momentum";
        EXPECT_NEAR(m_Panel->get_clipOffset().x, -ViewX(), 1e-3);

        // Pulled past the right end (the view at -600 shows the last 400): beyond it a drag moves
        // half; the release springs it back to the edge.
        view->MoveRelative(Vector3f(-600.0f - ViewX(), 0.0f, 0.0f));
        drag->OnPress(true);
        drag->OnDrag(Vector2f(-40.0f, 0.0f));
        EXPECT_EQ(ViewX(), -640.0f) << "the first drag starts inside";
        drag->OnDrag(Vector2f(-40.0f, 0.0f));
        EXPECT_EQ(ViewX(), -660.0f) << "half beyond the edge";
        drag->OnPress(false);
        auto* spring = m_View->GetComponent<NGUI::SpringPanel>();
        ASSERT_NE(spring, nullptr);
        EXPECT_TRUE(spring->get_enabled());
        EXPECT_EQ(view->get_currentMomentum(), Vector3f(0, 0, 0));
        for (int i = 0; i < 400 && spring->get_enabled(); ++i)
        {
            Tick(seconds);
            spring->Update();
            view->LateUpdate();
        }
        EXPECT_NEAR(ViewX(), -600.0f, 1e-3);

        // Without the spring effect the edge stops a drag at once.
        view->dragEffect = NGUI::UIScrollView::kMomentum;
        drag->OnPress(true);
        drag->OnDrag(Vector2f(-40.0f, 0.0f));
        EXPECT_NEAR(ViewX(), -600.0f, 1e-3);
        drag->OnPress(false);
        for (int i = 0; i < 200; ++i)
        {
            Tick(seconds);
            view->LateUpdate();
        }
        EXPECT_NEAR(ViewX(), -600.0f, 1e-3) << "the glide stopped at the edge";
        VexraEngine::Object::DestroyImmediate(m_View);
        m_View = nullptr;
    }
}

TEST_F(KitScrollTest, TheGridPlacesItsActiveChildrenInCellsAndKeepsThemInsideThePanel)
{
    NGUI::UIScrollView* view = MakeView(NGUI::UIScrollView::kVertical, 10.0f, 10.0f);
    VexraEngine::GameObject* gridObject = MakeSceneChild(m_View->get_transform(), "Grid");
    auto* grid = gridObject->AddComponent<NGUI::UIGrid>();
    grid->cellWidth = 100.0f;
    grid->cellHeight = 50.0f;
    grid->maxPerLine = 4;
    for (int i = 0; i < 11; ++i)
    {
        VexraEngine::GameObject* item = MakeSceneChild(gridObject->get_transform(), ("Item" + std::to_string(i)).c_str());
        item->get_transform()->set_localPosition(Vector3f(7.0f, 7.0f, 3.0f));
    }
    gridObject->get_transform()->GetChild(2)->get_gameObject()->SetActive(false);
    int repositioned = 0;
    int* count = &repositioned;
    grid->onReposition = cv::Delegate<void()>::FromLambda([count] { ++*count; });
    EXPECT_TRUE(grid->repositionNow);
    grid->Update();
    EXPECT_FALSE(grid->repositionNow);
    EXPECT_EQ(repositioned, 1);
    EXPECT_EQ(grid->GetChildList()->get_Count(), 10) << "the inactive child is left out";
    EXPECT_EQ(grid->GetChild(2), gridObject->get_transform()->GetChild(3));
    EXPECT_EQ(grid->GetChild(10), nullptr);
    EXPECT_EQ(gridObject->get_transform()->GetChild(3)->get_localPosition(), Vector3f(200.0f, 0.0f, 3.0f))
        << "the z kept";
    EXPECT_EQ(gridObject->get_transform()->GetChild(10)->get_localPosition(), Vector3f(100.0f, -100.0f, 3.0f));
    EXPECT_EQ(gridObject->get_transform()->GetChild(2)->get_localPosition(), Vector3f(7.0f, 7.0f, 3.0f));
    grid->arrangement = NGUI::UIGrid::kVertical;
    grid->Reposition();
    EXPECT_EQ(gridObject->get_transform()->GetChild(10)->get_localPosition(), Vector3f(200.0f, -50.0f, 3.0f));

    // Kept within the panel: the view moved far down comes back at once.
    view->MoveRelative(Vector3f(0.0f, 500.0f, 0.0f));
    grid->keepWithinPanel = true;
    grid->Reposition();
    EXPECT_NEAR(ViewY(), 0.0f, 1e-3);
}
}  // namespace KitScrollTests
