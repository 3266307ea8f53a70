// The grid scroll view's bounds over its virtual grid and the scroll-to-target utility's moves, on
// engine objects: a view whose grid and anchors share its space, cells of 100 x 50.
#include <gtest/gtest.h>

#include <string>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/UI/Widgets/UIGridScrollView.h"
#include "Game/UI/Widgets/UISpringToTarget.h"
#include "Kits/NGUI/SpringPanel.h"
#include "Kits/NGUI/UIGrid.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIWidget.h"

namespace GridScrollTests
{
using Game::UIGridScrollView;
using Game::UISpringToTarget;

void ExpectNear2(const Vector3f& actual, float x, float y)
{
    EXPECT_NEAR(actual.x, x, 1e-3);
    EXPECT_NEAR(actual.y, y, 1e-3);
    EXPECT_NEAR(actual.z, 0.0f, 1e-3);
}

class GridScrollTest : public FieldSceneTest
{
protected:
    void TearDown() override
    {
        if (m_View != nullptr)
            VexraEngine::Object::DestroyImmediate(m_View);
        FieldSceneTest::TearDown();
    }
    // A view with a clipped panel of width x height at the origin (no softness) and a grid at its
    // origin, `perLine` items to a line of 100 x 50 cells.
    UIGridScrollView* MakeView(int32_t movement, int32_t items, int32_t perLine, float width = 400.0f,
                               float height = 200.0f)
    {
        m_View = MakeSceneChild(nullptr, "GridView");
        m_Panel = m_View->AddComponent<NGUI::UIPanel>();
        m_Panel->set_clipping(NGUI::UIPanel::kSoftClip);
        m_Panel->SetRect(0.0f, 0.0f, width, height);
        m_Panel->set_clipSoftness(Vector2f(0.0f, 0.0f));
        auto* view = m_View->AddComponent<UIGridScrollView>();
        view->movement = movement;
        view->Awake();
        m_Grid = MakeSceneChild(m_View->get_transform(), "Grid")->AddComponent<NGUI::UIGrid>();
        m_Grid->cellWidth = 100.0f;
        m_Grid->cellHeight = 50.0f;
        m_Grid->maxPerLine = perLine;
        view->grid = m_Grid;
        view->set_cellSize(Vector2f(100.0f, 50.0f));
        view->set_perLine(perLine);
        view->set_itemCount(items);
        return view;
    }
    float ViewX() const { return m_View->get_transform()->get_localPosition().x; }
    float ViewY() const { return m_View->get_transform()->get_localPosition().y; }

    VexraEngine::GameObject* m_View = nullptr;
    NGUI::UIPanel* m_Panel = nullptr;
    NGUI::UIGrid* m_Grid = nullptr;
};

TEST_F(GridScrollTest, TheBoundsRunFromTheFirstCellToTheLastLinesLastCell)
{
    struct Case
    {
        const char* name;
        int32_t items, perLine, arrangement;
        bool useMinLines;
        int32_t minLines;
        Vector3f lastCellOffset;
        Vector3f lastAnchor, min, max;
    };
    const Case cases[] = {
        {"10 items, 4 a row", 10, 4, NGUI::UIGrid::kHorizontal, false, 1, {0, 0, 0}, {300, -100, 0}, {-50, -125, 0},
         {350, 25, 0}},
        {"10 items, 4 a column", 10, 4, NGUI::UIGrid::kVertical, false, 1, {0, 0, 0}, {200, -150, 0}, {-50, -175, 0},
         {250, 25, 0}},
        {"no items with two minimum lines", 0, 4, NGUI::UIGrid::kHorizontal, true, 2, {0, 0, 0}, {300, -50, 0},
         {-50, -75, 0}, {350, 25, 0}},
        {"the offset moves the last cell only", 10, 4, NGUI::UIGrid::kHorizontal, false, 1, {10, -5, 0},
         {300, -100, 0}, {-50, -130, 0}, {360, 25, 0}},
        {"one full line", 4, 4, NGUI::UIGrid::kHorizontal, false, 1, {0, 0, 0}, {300, 0, 0}, {-50, -25, 0},
         {350, 25, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UIGridScrollView* view = MakeView(NGUI::UIScrollView::kVertical, c.items, c.perLine);
        m_Grid->arrangement = c.arrangement;
        view->useMinLines = c.useMinLines;
        view->set_minLines(c.minLines);
        view->set_lastCellOffset(c.lastCellOffset);
        const AABB bounds = view->get_bounds();
        ExpectNear2(view->GetLastCellAnchor()->get_transform()->get_localPosition(), c.lastAnchor.x, c.lastAnchor.y);
        ExpectNear2(VexraEngine::Bounds::get_min(bounds), c.min.x, c.min.y);
        ExpectNear2(VexraEngine::Bounds::get_max(bounds), c.max.x, c.max.y);
        EXPECT_EQ(Utf8Of(view->GetFirstCellAnchor()->get_name()), "FirstCellAnchor");
        EXPECT_EQ(view->GetFirstCellAnchor()->get_transform()->get_parent(), m_View->get_transform());
        VexraEngine::Object::DestroyImmediate(m_View);
        m_View = nullptr;
    }
}

TEST_F(GridScrollTest, WithoutItemsOnlyTheViewsWidgetCountsAndSettingsRecomputeAsTheyShould)
{
    UIGridScrollView* view = MakeView(NGUI::UIScrollView::kVertical, 0, 4);
    AABB bounds = view->get_bounds();
    ExpectNear2(bounds.m_Center, 0, 0);
    ExpectNear2(VexraEngine::Bounds::get_size(bounds), 0, 0);  // empty at the origin

    // Setting the count measures again; the cell size waits for the kit's invalidation.
    view->set_itemCount(10);
    ExpectNear2(VexraEngine::Bounds::get_max(view->get_bounds()), 350, 25);
    view->set_cellSize(Vector2f(200.0f, 50.0f));
    ExpectNear2(VexraEngine::Bounds::get_max(view->get_bounds()), 350, 25);
    view->InvalidateBounds();
    ExpectNear2(VexraEngine::Bounds::get_max(view->get_bounds()), 700, 25);  // 3 cells of 200 and half a cell
    view->set_cellSize(Vector2f(100.0f, 50.0f));

    // No items: the view's own widget alone.
    auto* widget = m_View->AddComponent<NGUI::UIWidget>();
    widget->SetDimensions(60, 30);  // centred
    view->set_itemCount(0);
    bounds = view->get_bounds();
    ExpectNear2(VexraEngine::Bounds::get_min(bounds), -30, -15);
    ExpectNear2(VexraEngine::Bounds::get_max(bounds), 30, 15);
    // No grid: the same.
    view->set_itemCount(10);
    view->grid = nullptr;
    view->InvalidateBounds();
    ExpectNear2(VexraEngine::Bounds::get_max(view->get_bounds()), 30, 15);

    // Lines and minimum lines read and write as at least 1.
    view->set_perLine(0);
    EXPECT_EQ(view->get_perLine(), 1);
    view->set_minLines(-3);
    EXPECT_EQ(view->get_minLines(), 1);
    view->perLine = 0;
    EXPECT_EQ(view->get_perLine(), 1) << "a stored 0 reads as 1";
    // A destroyed anchor is made again.
    VexraEngine::GameObject* first = view->GetFirstCellAnchor();
    VexraEngine::Object::DestroyImmediate(first);
    EXPECT_NE(view->GetFirstCellAnchor(), nullptr);
    EXPECT_EQ(Utf8Of(view->GetLastCellAnchor()->get_name()), "LastCellAnchor");
}

TEST_F(GridScrollTest, ScrollToTargetBringsTheTargetToTheFarOrNearEdgeWithinTheContent)
{
    struct Case
    {
        const char* name;
        int32_t items;  // one row
        float px, size;
        bool alignFar;
        float viewX;  // the view's x after an instant scroll
    };
    const Case cases[] = {
        // A = 0 - 1000 + 200 - 50 = -850: the window [650, 1050].
        {"far edge", 30, 1000.0f, 100.0f, true, -850.0f},
        // A = 0 - 1000 - 200 + 50 = -1150: the window's left edge at 950.
        {"near edge", 30, 1000.0f, 100.0f, false, -1150.0f},
        // The content ends at 950: the window [650, 1050] is pulled back to [550, 950].
        {"far edge past the content's end", 10, 1000.0f, 100.0f, true, -750.0f},
        // The size 3 and 5 both give r = 2.
        {"size 3", 30, 1000.0f, 3.0f, true, -802.0f},
        {"size 5", 30, 1000.0f, 5.0f, true, -802.0f},
        // A target already at the near edge: no move, but the window's left edge lies 150 before
        // the content's first cell (at -50), so the correction brings the content to it.
        {"already at the edge", 30, -150.0f, 100.0f, false, -150.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UIGridScrollView* view = MakeView(NGUI::UIScrollView::kHorizontal, c.items, c.items);
        VexraEngine::GameObject* target = MakeSceneChild(m_Grid->get_transform(), "Target");
        target->get_transform()->set_localPosition(Vector3f(c.px, 0.0f, 0.0f));
        EXPECT_TRUE(UISpringToTarget::ScrollToTarget(view, target->get_transform(), c.alignFar, true, c.size));
        EXPECT_NEAR(ViewX(), c.viewX, 1e-3);
        EXPECT_NEAR(m_Panel->get_clipOffset().x, -c.viewX, 1e-3);
        EXPECT_EQ(ViewY(), 0.0f);

        // The spring goes to the same place.
        view->ResetPosition();
        EXPECT_TRUE(UISpringToTarget::ScrollToTarget(view, target->get_transform(), c.alignFar, false, c.size));
        auto* spring = m_View->GetComponent<NGUI::SpringPanel>();
        ASSERT_NE(spring, nullptr);
        EXPECT_NEAR(spring->target.x, c.viewX, 1e-3);
        EXPECT_EQ(spring->strength, 6.0f);
        EXPECT_TRUE(spring->get_enabled());
        VexraEngine::Object::DestroyImmediate(m_View);
        m_View = nullptr;
    }
}

TEST_F(GridScrollTest, VerticalViewsIgnoreTheSizeAndOtherMovementsStayPut)
{
    // 40 rows of one: the content from 25 down to -1975; a window 400 x 200.
    UIGridScrollView* view = MakeView(NGUI::UIScrollView::kVertical, 40, 1);
    const Vector3f point(0.0f, -500.0f, 0.0f);
    // Far: B = 0 + 500 - 100 = 400, the point on the bottom edge.
    EXPECT_TRUE(UISpringToTarget::ScrollToPosition(view, true, true, point, 100.0f));
    EXPECT_NEAR(ViewY(), 400.0f, 1e-3);
    EXPECT_EQ(ViewX(), 0.0f);
    view->ResetPosition();
    // Near: B = 0 + 500 + 100 = 600, the point on the top edge; any size.
    EXPECT_TRUE(UISpringToTarget::ScrollToPosition(view, false, true, point, 7.0f));
    EXPECT_NEAR(ViewY(), 600.0f, 1e-3);
    view->ResetPosition();

    view->movement = NGUI::UIScrollView::kUnrestricted;
    EXPECT_TRUE(UISpringToTarget::ScrollToPosition(view, true, true, point, 100.0f));
    EXPECT_EQ(ViewY(), 0.0f);
    EXPECT_EQ(m_View->GetComponent<NGUI::SpringPanel>(), nullptr);

    // No view, no panel, no target: false.
    EXPECT_FALSE(UISpringToTarget::ScrollToPosition(nullptr, true, true, point, 1.0f));
    EXPECT_FALSE(UISpringToTarget::ScrollToTarget(view, nullptr, true, true, 1.0f));
    VexraEngine::GameObject* bare = MakeSceneChild(nullptr, "Bare");
    auto* panelless = bare->AddComponent<NGUI::UIScrollView>();
    EXPECT_FALSE(UISpringToTarget::ScrollToTarget(panelless, bare->get_transform(), true, true, 1.0f));
    VexraEngine::Object::DestroyImmediate(bare);

    // The constrain rule on a given region keeps the soft border clear.
    m_Panel->set_clipSoftness(Vector2f(10.0f, 0.0f));
    const Vector3f offset = UISpringToTarget::ConstrainOffset(m_Panel, Vector4f(850.0f, 0.0f, 400.0f, 200.0f),
                                                              Vector2f(-50.0f, -25.0f), Vector2f(950.0f, 25.0f));
    EXPECT_NEAR(offset.x, 90.0f, 1e-3) << "the content's end brought to the window's right edge at 1040";
    EXPECT_EQ(offset.z, 0.0f);
}
}  // namespace GridScrollTests
