// The scroll kit's arithmetic that needs no engine: the rectangle constraint, the panel's constrain
// rule with and without its soft border, the spring's and the glide's shares, and the grid's cells.
// The scroll view's drags, bounds and springs and the grid's placement move transforms and run on
// engine objects (GameEngineTests, KitScrollTest).
#include <gtest/gtest.h>

#include <cmath>

#include "Kits/NGUI/NGUIMath.h"
#include "Kits/NGUI/Tests/KitRuntime.h"
#include "Kits/NGUI/UIGrid.h"
#include "Kits/NGUI/UIPanel.h"

namespace
{
class KitScrollLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override { StartKitTestRuntime(); }
};

TEST_F(KitScrollLayoutTest, ConstrainRectKeepsSmallContentInsideAndLargeContentCoveringTheArea)
{
    struct Case
    {
        const char* name;
        Vector2f minRect, maxRect, minArea, maxArea, offset;
    };
    const Case cases[] = {
        {"inside: no move", {-50, -50}, {50, 50}, {-100, -100}, {100, 100}, {0, 0}},
        {"small, past the left and the top", {-150, 20}, {-50, 120}, {-100, -100}, {100, 100}, {50, -20}},
        {"small, past the right and the bottom", {60, -130}, {160, -30}, {-100, -100}, {100, 100}, {-60, 30}},
        {"wide, covering: no move", {-300, -50}, {250, 50}, {-100, -100}, {100, 100}, {0, 0}},
        {"wide, its left edge inside the area", {-50, -50}, {450, 50}, {-100, -100}, {100, 100}, {-50, 0}},
        {"wide, its right edge inside the area", {-450, -50}, {50, 50}, {-100, -100}, {100, 100}, {50, 0}},
        {"tall, its top inside", {-50, -500}, {50, 60}, {-100, -100}, {100, 100}, {0, 40}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Vector2f offset = NGUI::NGUIMath::ConstrainRect(c.minRect, c.maxRect, c.minArea, c.maxArea);
        EXPECT_FLOAT_EQ(offset.x, c.offset.x);
        EXPECT_FLOAT_EQ(offset.y, c.offset.y);
    }
}

TEST_F(KitScrollLayoutTest, ThePanelsConstrainRuleUsesItsFinalClipRegionLessTheSoftBorder)
{
    auto* panel = cv::New<NGUI::UIPanel>();
    panel->SetRect(0.0f, 0.0f, 400.0f, 200.0f);
    panel->set_clipOffset(Vector2f(100.0f, 0.0f));  // the window from -100 to 300
    panel->set_clipSoftness(Vector2f(10.0f, 5.0f));
    // Content from 0 to 600, wider than the window: its left edge is inside it by 100.
    Vector2f offset = panel->CalculateConstrainOffset(Vector2f(0.0f, -50.0f), Vector2f(600.0f, 50.0f));
    EXPECT_FLOAT_EQ(offset.x, -100.0f) << "no soft clip: the whole region";
    panel->set_clipping(NGUI::UIPanel::kSoftClip);
    offset = panel->CalculateConstrainOffset(Vector2f(0.0f, -50.0f), Vector2f(600.0f, 50.0f));
    EXPECT_FLOAT_EQ(offset.x, -90.0f) << "the soft border kept clear";
    EXPECT_FLOAT_EQ(offset.y, 0.0f);
    panel->softBorderPadding = false;
    offset = panel->CalculateConstrainOffset(Vector2f(0.0f, -50.0f), Vector2f(600.0f, 50.0f));
    EXPECT_FLOAT_EQ(offset.x, -100.0f);
}

TEST_F(KitScrollLayoutTest, TheSpringAndTheGlideCoverTheSameShareWhateverTheFrameRate)
{
    EXPECT_FLOAT_EQ(NGUI::NGUIMath::SpringFactor(10.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(NGUI::NGUIMath::SpringFactor(0.0f, 1.0f), 0.0f);
    EXPECT_NEAR(NGUI::NGUIMath::SpringFactor(10.0f, 0.1f), 1.0f - std::exp(-1.0f), 1e-6);
    // A glide of 100 at 60 and at 4 frames a second: after one second the same distance, and the
    // whole glide is the momentum.
    for (const int perSecond : {60, 4})
    {
        SCOPED_TRACE(perSecond);
        Vector3f momentum(100.0f, -40.0f, 0.0f);
        float moved = 0.0f;
        for (int i = 0; i < perSecond; ++i)
            moved += NGUI::NGUIMath::SpringDampen(momentum, 9.0f, 1.0f / static_cast<float>(perSecond)).x;
        EXPECT_NEAR(moved, 100.0f * (1.0f - std::exp(-9.0f)), 1e-3);
        EXPECT_NEAR(moved + momentum.x, 100.0f, 1e-3);
        EXPECT_NEAR(momentum.y / momentum.x, -0.4f, 1e-5) << "along the momentum's direction";
    }
}

TEST_F(KitScrollLayoutTest, TheGridsCellsGoAlongTheLineThenToTheNext)
{
    auto* grid = cv::New<NGUI::UIGrid>();
    grid->cellWidth = 100.0f;
    grid->cellHeight = 50.0f;
    grid->maxPerLine = 4;
    EXPECT_EQ(grid->CellPosition(0), Vector3f(0, 0, 0));
    EXPECT_EQ(grid->CellPosition(3), Vector3f(300, 0, 0));
    EXPECT_EQ(grid->CellPosition(4), Vector3f(0, -50, 0));
    EXPECT_EQ(grid->CellPosition(9), Vector3f(100, -100, 0));
    grid->arrangement = NGUI::UIGrid::kVertical;
    EXPECT_EQ(grid->CellPosition(3), Vector3f(0, -150, 0));
    EXPECT_EQ(grid->CellPosition(9), Vector3f(200, -50, 0));
    grid->maxPerLine = 0;
    EXPECT_EQ(grid->CellPosition(9), Vector3f(0, -450, 0)) << "one line";
    grid->arrangement = NGUI::UIGrid::kHorizontal;
    EXPECT_EQ(grid->CellPosition(9), Vector3f(900, 0, 0));
}
}  // namespace
