// The layout pass: finding and queueing layout roots, the four passes, the layout groups, the
// fitters and the canvas scaler.
#include <cmath>
#include <string>

#include "Bindings/UIEventTests/Tests/UIEventTestSupport.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/UI/Canvas.h"
#include "UI/Graphics/Image.h"
#include "UI/Layout/CanvasScaler.h"
#include "UI/Layout/Fitters.h"
#include "UI/Layout/LayoutGroups.h"
#include "UI/Layout/LayoutRebuildTask.h"

namespace UIEventTests
{
namespace
{
using namespace VexraEngine::UI;
using VexraEngine::RectTransform;

class LayoutPassTest : public UIEventTest
{
protected:
    void SetUp() override
    {
        UIEventTest::SetUp();
        // This pass empties the layout queue, so the counts a test reads come from its own marks
        // and not from the base fixture's setup.
        Pass();
    }
    RectTransform* MakeRect(const char* name, Vector2f size, RectTransform* parent = nullptr)
    {
        VexraEngine::GameObject* object = Make(name, parent != nullptr ? parent->get_gameObject() : nullptr);
        RectTransform* rect = object->AddComponent<RectTransform>();
        // While both anchors are at the same point the size delta is the size itself.
        rect->set_sizeDelta(size);
        return rect;
    }
    // A child with a layout element giving its minimum, preferred and flexible width.
    RectTransform* MakeSizedChild(const char* name, RectTransform* parent, float min, float preferred, float flexible)
    {
        RectTransform* rect = MakeRect(name, Vector2f(20.0f, 20.0f), parent);
        LayoutElement* element = rect->get_gameObject()->AddComponent<LayoutElement>();
        element->set_widthMin(min);
        element->set_widthPreferred(preferred);
        element->set_widthFlexible(flexible);
        return rect;
    }
    template <class T>
    static T* On(RectTransform* rect)
    {
        return rect->get_gameObject()->AddComponent<T>();
    }
    // The queue is one shared instance, so tests that leave marks behind run a last Pass to drain
    // it.
    static int32_t QueuedLayouts() { return CanvasRebuildQueue::get_Instance()->get_layoutCount(); }
    static void Pass() { VexraEngine::Canvas::SendWillRenderCanvases(); }
    // The child's left edge and top edge inside a parent it was placed in from the top-left.
    static float LeftOf(RectTransform* rect)
    {
        // The anchored position is that of the pivot, so the part of the width left of the pivot
        // is taken off: position 25, width 50 and pivot 0.5 give 0.
        return rect->get_anchoredPosition().x - rect->get_sizeDelta().x * rect->get_pivot().x;
    }
    static float TopOf(RectTransform* rect)
    {
        // Y grows upwards from the parent's top edge, so the result is negated to count downwards.
        // Position -10, height 20 and pivot 0.5 put the top edge at 0.
        return -(rect->get_anchoredPosition().y + rect->get_sizeDelta().y * (1.0f - rect->get_pivot().y));
    }
};

TEST_F(LayoutPassTest, MarksClimbToTheTopmostGroupAndQueueItOncePerFrame)
{
    RectTransform* outer = MakeRect("B", Vector2f(300.0f, 300.0f));
    VerticalLayoutGroup* outerGroup = On<VerticalLayoutGroup>(outer);
    RectTransform* inner = MakeRect("A", Vector2f(100.0f, 100.0f), outer);
    On<HorizontalLayoutGroup>(inner);
    RectTransform* first = MakeRect("First", Vector2f(10.0f, 10.0f), inner);
    RectTransform* second = MakeRect("Second", Vector2f(10.0f, 10.0f), inner);
    Pass();
    ASSERT_EQ(QueuedLayouts(), 0);

    // The mark climbs from "First" through "A" to "B", the topmost group, and the queue holds a
    // task for "B". Marks on the sibling and on "A" end at the same root and add nothing.
    LayoutRebuildTask::MarkForRebuild(first);
    EXPECT_EQ(QueuedLayouts(), 1);
    EXPECT_TRUE(LayoutRebuildTask::IsQueued(outer));
    LayoutRebuildTask::MarkForRebuild(second);
    LayoutRebuildTask::MarkForRebuild(inner);
    EXPECT_EQ(QueuedLayouts(), 1);
    Pass();
    EXPECT_EQ(QueuedLayouts(), 0);
    EXPECT_FALSE(LayoutRebuildTask::IsQueued(outer));

    // A disabled group above stops the climb; the rect has no driver of its own.
    outerGroup->set_enabled(false);
    // Disabling the group leaves a mark of its own; this pass drains it so that the checks below
    // see the next mark alone.
    Pass();
    LayoutRebuildTask::MarkForRebuild(first);
    EXPECT_TRUE(LayoutRebuildTask::IsQueued(inner));
    EXPECT_FALSE(LayoutRebuildTask::IsQueued(outer));
    Pass();

    // A plain image with no group above and no driver queues nothing.
    VexraEngine::GameObject* plain = Make("Plain");
    plain->AddComponent<RectTransform>();
    plain->AddComponent<VexraEngine::CanvasRenderer>();
    Image* image = plain->AddComponent<Image>();
    // Adding components can queue work too, so the queue is emptied before the one call under
    // test.
    Pass();
    image->MarkLayoutDirty();
    EXPECT_EQ(QueuedLayouts(), 0);
}

TEST_F(LayoutPassTest, NothingLaysOutFromASetterAndADestroyedRootsTaskIsDropped)
{
    RectTransform* row = MakeRect("Row", Vector2f(300.0f, 40.0f));
    HorizontalLayoutGroup* group = On<HorizontalLayoutGroup>(row);
    // Without forced growth both children keep their preferred 50, so "B" starts at 50 and a gap
    // of 20 moves it to exactly 70.
    group->set_forceGrowWidth(false);
    MakeSizedChild("A", row, 10.0f, 50.0f, 0.0f);
    RectTransform* b = MakeSizedChild("B", row, 10.0f, 50.0f, 0.0f);
    Pass();
    const float before = LeftOf(b);
    group->set_itemGap(20.0f);
    // The setter has queued the row but moved nothing yet; positions change in the pass.
    EXPECT_EQ(LeftOf(b), before);
    EXPECT_TRUE(LayoutRebuildTask::IsQueued(row));
    Pass();
    EXPECT_FLOAT_EQ(LeftOf(b), before + 20.0f);
    group->set_itemGap(20.0f);
    EXPECT_FALSE(LayoutRebuildTask::IsQueued(row));

    group->set_itemGap(0.0f);
    ASSERT_EQ(QueuedLayouts(), 1);
    // The row is destroyed while its task is still queued. The pass has to drop the task without
    // laying out the destroyed object, and the queue must end up empty.
    VexraEngine::Object::DestroyImmediate(row->get_gameObject());
    Pass();
    EXPECT_EQ(QueuedLayouts(), 0);
    EXPECT_FALSE(LayoutRebuildTask::IsQueued(row));
}

TEST_F(LayoutPassTest, OnlyTheLayoutStageRebuildsAndSelfDriversRunBeforeTheGroup)
{
    RectTransform* column = MakeRect("Column", Vector2f(100.0f, 100.0f));
    ContentSizeFitter* fitter = On<ContentSizeFitter>(column);
    On<VerticalLayoutGroup>(column);
    fitter->set_heightFit(SizeFitMode::Preferred);
    RectTransform* child = MakeRect("Child", Vector2f(20.0f, 20.0f), column);
    LayoutElement* element = On<LayoutElement>(child);
    element->set_heightPreferred(60.0f);
    Pass();

    // This task is driven by hand and does not enter the queue, so each stage can be tried on its
    // own.
    LayoutRebuildTask* task = cv::New<LayoutRebuildTask>();
    task->Initialize(column);
    element->set_heightPreferred(80.0f);
    Pass();
    for (RebuildStage stage : {RebuildStage::BeforeLayout, RebuildStage::AfterLayout, RebuildStage::BeforeRender,
                               RebuildStage::LateBeforeRender})
        task->Rebuild(stage);
    // The element now asks for 30 while the column is still 80, so a rebuild that acted outside
    // the layout stage would show as a changed height.
    element->set_heightPreferred(30.0f);
    task->Rebuild(RebuildStage::BeforeLayout);
    EXPECT_FLOAT_EQ(column->get_rect().height, 80.0f);
    // The fitter sizes the column before the group places the child in it.
    task->Rebuild(RebuildStage::Layout);
    // If the group ran before the fitter, it would place the child in a column still 80 high. The
    // child's height of 30 and its top at 0 show that the new size was there first.
    EXPECT_FLOAT_EQ(column->get_rect().height, 30.0f);
    EXPECT_FLOAT_EQ(child->get_rect().height, 30.0f);
    EXPECT_FLOAT_EQ(TopOf(child), 0.0f);
    // The setters above left marks in the queue; they are drained here rather than left for a
    // later test.
    Pass();
}

TEST_F(LayoutPassTest, OneLookAtTheComponentsAnswersAsTheThreeQueries)
{
    RectTransform* rect = MakeRect("Sized", Vector2f(10.0f, 10.0f));
    LayoutElement* element = On<LayoutElement>(rect);
    element->set_widthMin(30.0f);
    element->set_widthPreferred(20.0f);
    element->set_heightFlexible(2.0f);
    RectTransform* row = MakeRect("Row", Vector2f(10.0f, 10.0f), rect);
    HorizontalLayoutGroup* group = On<HorizontalLayoutGroup>(row);
    group->set_edgePadding(VexraEngine::RectOffset::Create(5, 5, 1, 1));
    // The group's totals exist after a rebuild, so one is run before they are queried.
    LayoutRebuildTask::RebuildNow(row);
    // The null rect is part of the comparison: both ways of asking must give the same answer for
    // it as well.
    for (RectTransform* r : {rect, row, static_cast<RectTransform*>(nullptr)})
        for (int32_t axis : {0, 1})
        {
            float min = -1.0f, preferred = -1.0f, flexible = -1.0f;
            LayoutQuery::AxisSizes(r, axis, min, preferred, flexible);
            EXPECT_EQ(min, LayoutQuery::MinSize(r, axis));
            EXPECT_EQ(preferred, LayoutQuery::PreferredSize(r, axis));
            EXPECT_EQ(flexible, LayoutQuery::FlexibleSize(r, axis));
        }
    float min = 0.0f, preferred = 0.0f, flexible = 0.0f;
    LayoutQuery::AxisSizes(rect, 0, min, preferred, flexible);
    // The preferred size is raised to the minimum: the element asks for 20 but has a minimum of
    // 30, so 30 comes out.
    EXPECT_EQ(preferred, 30.0f);
    Pass();
}

TEST_F(LayoutPassTest, LeadingOffsetFollowsTheAnchorAndThePadding)
{
    struct Case
    {
        int32_t anchor;
        float required;
        float horizontal;
        float vertical;
    };
    // 200 x 100 with padding left 10, right 10, top 4, bottom 6.
    const Case cases[] = {
        {0, 100.0f, 10.0f, 4.0f},
        {4, 100.0f, 50.0f, 4.0f + (100.0f - 110.0f) * 0.5f},
        {8, 300.0f, 10.0f + (200.0f - 320.0f), 4.0f + (100.0f - 310.0f)},
        {2, 20.0f, 10.0f + 160.0f, 4.0f},
    };
    RectTransform* rect = MakeRect("Group", Vector2f(200.0f, 100.0f));
    HorizontalLayoutGroup* group = On<HorizontalLayoutGroup>(rect);
    group->set_edgePadding(VexraEngine::RectOffset::Create(10, 10, 4, 6));
    for (const Case& c : cases)
    {
        group->set_childAnchor(c.anchor);
        EXPECT_FLOAT_EQ(group->LeadingOffset(0, c.required), c.horizontal) << c.anchor;
        EXPECT_FLOAT_EQ(group->LeadingOffset(1, c.required), c.vertical) << c.anchor;
    }
    // The last case left anchor 2, the upper right one, so the factor is 1 across and 0 down. An
    // anchor's column is its remainder by 3 and its row the quotient, each giving 0, 0.5 or 1.
    EXPECT_EQ(group->AnchorFactor(0), 1.0f);
    EXPECT_EQ(group->AnchorFactor(1), 0.0f);
}

TEST_F(LayoutPassTest, ExcludedInactiveChildrenAreNotArranged)
{
    RectTransform* rect = MakeRect("Group", Vector2f(200.0f, 100.0f));
    HorizontalLayoutGroup* group = On<HorizontalLayoutGroup>(rect);
    RectTransform* kept = MakeRect("Kept", Vector2f(10.0f, 10.0f), rect);
    RectTransform* excluded = MakeRect("Excluded", Vector2f(10.0f, 10.0f), rect);
    LayoutElement* disabledExcluding = On<LayoutElement>(excluded);
    disabledExcluding->set_excludeFromLayout(true);
    // A disabled element still counts when children are excluded, so "Excluded" stays out.
    disabledExcluding->set_enabled(false);
    RectTransform* mixed = MakeRect("Mixed", Vector2f(10.0f, 10.0f), rect);
    On<LayoutElement>(mixed)->set_excludeFromLayout(true);
    // The second element does not exclude, and one such component is enough to keep the child in.
    // "Mixed" is therefore arranged although its first element asks to be left out.
    On<LayoutElement>(mixed);
    RectTransform* inactive = MakeRect("Inactive", Vector2f(10.0f, 10.0f), rect);
    inactive->get_gameObject()->SetActive(false);
    group->CollectChildren();
    ASSERT_EQ(group->get_arrangedChildren()->get_Count(), 2);
    EXPECT_EQ((*group->get_arrangedChildren())[0], kept);
    EXPECT_EQ((*group->get_arrangedChildren())[1], mixed);
}

TEST_F(LayoutPassTest, ARebuildLooksEachRectsComponentsUpOnceAndTheNextRebuildSeesChanges)
{
    RectTransform* row = MakeRect("Row", Vector2f(300.0f, 40.0f));
    HorizontalLayoutGroup* group = On<HorizontalLayoutGroup>(row);
    group->set_forceGrowWidth(false);
    RectTransform* first = MakeSizedChild("First", row, 10.0f, 50.0f, 0.0f);
    RectTransform* second = MakeSizedChild("Second", row, 10.0f, 80.0f, 0.0f);
    Pass();
    EXPECT_FLOAT_EQ(second->get_rect().width, 80.0f);
    EXPECT_FLOAT_EQ(LeftOf(second), 50.0f);

    // Within one rebuild (and a rebuild nested in it) the first answer holds.
    LayoutElement* element = second->get_gameObject()->GetComponent<LayoutElement>();
    // Outside a Begin and End pair there is no cache, and Find answers null.
    EXPECT_EQ(LayoutComponentCache::Find(second), nullptr);
    LayoutComponentCache::Begin();
    LayoutRectComponents* seen = LayoutComponentCache::Find(second);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->activeSizeSources->get_Count(), 1);
    EXPECT_EQ(seen->excludables->get_Count(), 1);
    // The group arranges children and counts as a driver of others, not of its own size, which is
    // the kind that runs first in a rebuild.
    LayoutRectComponents* groupSeen = LayoutComponentCache::Find(row);
    EXPECT_TRUE(groupSeen->hasChildArranger);
    EXPECT_EQ(groupSeen->activeOtherDrivers->get_Count(), 1);
    EXPECT_EQ(groupSeen->activeSelfDrivers->get_Count(), 0);
    // Begin and End nest by count. This inner pair leaves the outer cache alone, so the same entry
    // is found afterwards; the last End drops it.
    LayoutComponentCache::Begin();
    LayoutComponentCache::End();
    // The entry keeps its one size source although the element is now disabled, so a change made
    // during a rebuild shows up in the next one.
    element->set_enabled(false);
    EXPECT_EQ(LayoutComponentCache::Find(second), seen);
    EXPECT_EQ(seen->activeSizeSources->get_Count(), 1);
    LayoutComponentCache::End();
    EXPECT_EQ(LayoutComponentCache::Find(second), nullptr);

    // The disabled element is out of the next rebuild, and back in the one after it is enabled
    // (a disabled element marks nothing itself: it is no longer active when it asks).
    LayoutRebuildTask::MarkForRebuild(second);
    Pass();
    // With its element disabled the child has no size source and growth is not forced, so its
    // width falls to 0.
    EXPECT_FLOAT_EQ(second->get_rect().width, 0.0f);
    // Enabling marks the layout by itself, so no explicit mark is needed before this pass.
    element->set_enabled(true);
    Pass();
    EXPECT_FLOAT_EQ(second->get_rect().width, 80.0f);
    EXPECT_FLOAT_EQ(first->get_rect().width, 50.0f);
}

TEST_F(LayoutPassTest, AHorizontalGroupTotalsGrowsAndSqueezesItsChildren)
{
    RectTransform* row = MakeRect("Row", Vector2f(300.0f, 40.0f));
    HorizontalLayoutGroup* group = On<HorizontalLayoutGroup>(row);
    group->set_itemGap(5.0f);
    RectTransform* children[] = {MakeSizedChild("A", row, 10.0f, 50.0f, 0.0f),
                                 MakeSizedChild("B", row, 10.0f, 50.0f, 0.0f),
                                 MakeSizedChild("C", row, 10.0f, 50.0f, 0.0f)};
    LayoutRebuildTask::RebuildNow(row);
    // The minimum is 3 * 10 plus two gaps of 5, which is 40, and the preferred width is 150 + 10 =
    // 160. Each child asks for no flexible width, but forced growth raises each to 1, which makes
    // 3.
    EXPECT_FLOAT_EQ(group->GetWidthMin(), 40.0f);
    EXPECT_FLOAT_EQ(group->GetWidthPreferred(), 160.0f);
    EXPECT_FLOAT_EQ(group->GetWidthFlexible(), 3.0f);
    // The row is 300 wide, 140 more than preferred, and the three equal shares of that are added
    // to the preferred 50.
    const float grown = 50.0f + 140.0f / 3.0f;
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(children[i]->get_rect().width, grown, 1e-3f);
        EXPECT_NEAR(LeftOf(children[i]), static_cast<float>(i) * (grown + 5.0f), 1e-3f);
        // Across: flexible 1 from force grow stretches to the whole height.
        EXPECT_FLOAT_EQ(children[i]->get_rect().height, 40.0f);
    }

    // 100 lies halfway between the minimum of 40 and the preferred 160, so each child gets halfway
    // between 10 and 50, which is 30.
    row->set_sizeDelta(Vector2f(100.0f, 40.0f));
    LayoutRebuildTask::RebuildNow(row);
    for (RectTransform* child : children)
        EXPECT_NEAR(child->get_rect().width, 30.0f, 1e-4f);

    group->set_forceGrowWidth(false);
    // Without growth the children need 160 of the 200, and the spare 40 goes where the anchor
    // says: none of it before the first child for anchor 0, half of it, 20, for the centred anchor
    // 1.
    row->set_sizeDelta(Vector2f(200.0f, 40.0f));
    LayoutRebuildTask::RebuildNow(row);
    EXPECT_FLOAT_EQ(LeftOf(children[0]), 0.0f);
    group->set_childAnchor(1);
    LayoutRebuildTask::RebuildNow(row);
    EXPECT_FLOAT_EQ(LeftOf(children[0]), 20.0f);
    EXPECT_FLOAT_EQ(children[0]->get_rect().width, 50.0f);
    Pass();
}

TEST_F(LayoutPassTest, UndrivenChildrenKeepTheirSizeAndMoveByTheAnchor)
{
    RectTransform* row = MakeRect("Row", Vector2f(50.0f, 40.0f));
    HorizontalLayoutGroup* group = On<HorizontalLayoutGroup>(row);
    group->set_driveChildWidth(false);
    RectTransform* child = MakeRect("Child", Vector2f(20.0f, 10.0f), row);
    // The child is 20 wide in a row of 50, so 30 are spare: the right anchor puts all of it before
    // the child, the centre 15, the left none.
    for (auto [anchor, left] : {std::pair{2, 30.0f}, std::pair{1, 15.0f}, std::pair{0, 0.0f}})
    {
        group->set_childAnchor(anchor);
        LayoutRebuildTask::RebuildNow(row);
        EXPECT_FLOAT_EQ(child->get_rect().width, 20.0f);
        EXPECT_FLOAT_EQ(LeftOf(child), left) << anchor;
    }
    // An empty vertical group reports its padding.
    RectTransform* empty = MakeRect("Empty", Vector2f(50.0f, 40.0f));
    VerticalLayoutGroup* column = On<VerticalLayoutGroup>(empty);
    column->set_edgePadding(VexraEngine::RectOffset::Create(3, 4, 5, 6));
    LayoutRebuildTask::RebuildNow(empty);
    // With no children the totals are the padding alone, 3 + 4 across and 5 + 6 down.
    EXPECT_EQ(column->GetWidthMin(), 7.0f);
    EXPECT_EQ(column->GetHeightPreferred(), 11.0f);
    Pass();
}

TEST_F(LayoutPassTest, AGridFillsRowsOrColumnsFromItsCorner)
{
    RectTransform* grid = MakeRect("Grid", Vector2f(250.0f, 400.0f));
    GridLayoutGroup* group = On<GridLayoutGroup>(grid);
    RectTransform* cells[7];
    for (int32_t i = 0; i < 7; ++i)
        cells[i] = MakeRect(("Cell" + std::to_string(i)).c_str(), Vector2f(10.0f, 10.0f), grid);
    LayoutRebuildTask::RebuildNow(grid);
    // The cells are 100 square, so two fit across 250 and seven cells need four rows. The
    // preferred width asks for three cells even though two are used, and the minimum asks for one.
    EXPECT_EQ(group->m_UsedAcross, 2);
    EXPECT_EQ(group->m_UsedDown, 4);
    EXPECT_FLOAT_EQ(group->GetWidthPreferred(), 300.0f);
    EXPECT_FLOAT_EQ(group->GetWidthMin(), 100.0f);
    EXPECT_FLOAT_EQ(group->GetHeightPreferred(), 400.0f);
    EXPECT_FLOAT_EQ(LeftOf(cells[1]), 100.0f);
    EXPECT_FLOAT_EQ(TopOf(cells[2]), 100.0f);
    EXPECT_FLOAT_EQ(cells[6]->get_rect().width, 100.0f);

    // Columns are now filled first. Four cells fit in the height of 400, so cell 3 ends the first
    // column, cell 4 starts the second and cell 6 is third in it, at 200.
    group->set_fillOrder(GridFillOrder::ColumnMajor);
    LayoutRebuildTask::RebuildNow(grid);
    EXPECT_EQ(group->m_UsedAcross, 2);
    EXPECT_EQ(group->m_UsedDown, 4);
    EXPECT_FLOAT_EQ(TopOf(cells[3]), 300.0f);
    EXPECT_FLOAT_EQ(LeftOf(cells[4]), 100.0f);
    EXPECT_FLOAT_EQ(TopOf(cells[6]), 200.0f);

    group->set_fillOrder(GridFillOrder::RowMajor);
    // Filling starts at the lower right of the used block of 2 by 4 cells. Cell 0 goes to column 1
    // and row 3, at 100 and 300, and cell 1 goes to its left.
    group->set_originCorner(GridCorner::BottomRight);
    LayoutRebuildTask::RebuildNow(grid);
    EXPECT_FLOAT_EQ(LeftOf(cells[0]), 100.0f);
    EXPECT_FLOAT_EQ(TopOf(cells[0]), 300.0f);
    EXPECT_FLOAT_EQ(LeftOf(cells[1]), 0.0f);

    struct Case
    {
        GridCountRule rule;
        int32_t count;
        int32_t across;
        int32_t down;
    };
    group->set_originCorner(GridCorner::TopLeft);
    // The side that is not fixed is rounded up: seven cells in three columns need three rows, and
    // in three rows three columns.
    for (const Case& c : {Case{GridCountRule::FixedColumns, 3, 3, 3}, Case{GridCountRule::FixedRows, 3, 3, 3},
                          Case{GridCountRule::FixedColumns, 7, 7, 1}})
    {
        group->set_countRule(c.rule);
        group->set_fixedCount(c.count);
        LayoutRebuildTask::RebuildNow(grid);
        EXPECT_EQ(group->m_UsedAcross, c.across);
        EXPECT_EQ(group->m_UsedDown, c.down);
    }
    // Counts below 1 are stored as 1, so the division by the fixed count cannot meet a zero.
    for (int32_t bad : {0, -3})
    {
        group->set_fixedCount(bad);
        EXPECT_EQ(group->get_fixedCount(), 1);
    }
    // No cell size under free flow: as many across as there are children.
    group->set_countRule(GridCountRule::FreeFlow);
    // The gap is zero as well, so a cell and its gap take no room and the width gives no number of
    // columns.
    group->set_cellExtent(Vector2f(0.0f, 0.0f));
    LayoutRebuildTask::RebuildNow(grid);
    EXPECT_EQ(group->m_UsedAcross, 7);
    Pass();
}

TEST_F(LayoutPassTest, TheAspectFitterSetsTheOtherSideOrFitsTheParent)
{
    RectTransform* parent = MakeRect("Parent", Vector2f(400.0f, 200.0f));
    RectTransform* rect = MakeRect("Fitted", Vector2f(300.0f, 10.0f), parent);
    AspectRatioFitter* fitter = On<AspectRatioFitter>(rect);
    fitter->set_ratio(2.0f);
    // The fitter works within its setter, with no pass needed: a width of 300 at ratio 2 gives a
    // height of 150.
    fitter->set_fitMode(AspectFitMode::HeightFromWidth);
    EXPECT_FLOAT_EQ(rect->get_rect().height, 150.0f);
    // With no fit in force the ratio and the size can be set up freely; the next mode then starts
    // from a height of 100 and gives 100 * 0.5 = 50.
    fitter->set_fitMode(AspectFitMode::NoFit);
    fitter->set_ratio(0.5f);
    rect->set_sizeDelta(Vector2f(10.0f, 100.0f));
    fitter->set_fitMode(AspectFitMode::WidthFromHeight);
    EXPECT_FLOAT_EQ(rect->get_rect().width, 50.0f);

    fitter->set_ratio(1.0f);
    // The parent is 400 by 200, so the largest square inside it is 200. The anchors stretch over
    // the parent, and the size delta is the difference to it: 200 - 400 = -200 across and 0 down.
    fitter->set_fitMode(AspectFitMode::InsideParent);
    EXPECT_EQ(rect->get_anchorMin(), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(rect->get_anchorMax(), Vector2f(1.0f, 1.0f));
    EXPECT_EQ(rect->get_sizeDelta(), Vector2f(-200.0f, 0.0f));
    // Covering takes the smallest square that holds the parent, 400 by 400, which is 200 more than
    // the parent's height.
    fitter->set_fitMode(AspectFitMode::CoverParent);
    EXPECT_EQ(rect->get_sizeDelta(), Vector2f(0.0f, 200.0f));

    // Settings stored on a disabled fitter change nothing else; disabling marks the layout above.
    On<HorizontalLayoutGroup>(parent);
    Pass();
    fitter->set_enabled(false);
    EXPECT_TRUE(LayoutRebuildTask::IsQueued(parent));
    // On an enabled fitter this mode would give (-200, 0) as above; the delta staying at (0, 200)
    // shows that the setter just stored it.
    fitter->set_fitMode(AspectFitMode::InsideParent);
    EXPECT_EQ(rect->get_sizeDelta(), Vector2f(0.0f, 200.0f));
    Pass();
}

TEST_F(LayoutPassTest, TheContentFitterTakesThePreferredWidthAndKeepsTheHeight)
{
    RectTransform* rect = MakeRect("Label", Vector2f(30.0f, 24.0f));
    On<LayoutElement>(rect)->set_widthPreferred(120.0f);
    ContentSizeFitter* fitter = On<ContentSizeFitter>(rect);
    Pass();
    // Neither axis is fitted yet, so the preferred width of 120 has no effect on the rect.
    EXPECT_FLOAT_EQ(rect->get_rect().width, 30.0f);
    fitter->set_widthFit(SizeFitMode::Preferred);
    EXPECT_TRUE(LayoutRebuildTask::IsQueued(rect));
    Pass();
    EXPECT_FLOAT_EQ(rect->get_rect().width, 120.0f);
    EXPECT_FLOAT_EQ(rect->get_rect().height, 24.0f);
    fitter->set_widthFit(SizeFitMode::Preferred);
    EXPECT_FALSE(LayoutRebuildTask::IsQueued(rect));
    // Disabling may mark the layout, so a pass runs before the check that a disabled fitter's
    // setter queues nothing.
    fitter->set_enabled(false);
    Pass();
    fitter->set_heightFit(SizeFitMode::Minimum);
    EXPECT_FALSE(LayoutRebuildTask::IsQueued(rect));
}

TEST_F(LayoutPassTest, TheScalerClampsItsSettingsAndPushesOnlyChangedValues)
{
    VexraEngine::GameObject* object = Make("Root");
    object->AddComponent<RectTransform>();
    VexraEngine::Canvas* canvas = object->AddComponent<VexraEngine::Canvas>();
    static_cast<UI::Canvas*>(Native(canvas))->m_RenderMode = UI::kRenderModeScreenSpaceOverlay;
    CanvasScaler* scaler = object->AddComponent<CanvasScaler>();
    // Scale factors below 0.01 are raised to it, zero and negative ones included.
    for (auto [given, stored] : {std::pair{0.0f, 0.01f}, std::pair{-2.0f, 0.01f}, std::pair{3.0f, 3.0f}})
    {
        scaler->set_scaleFactor(given);
        EXPECT_EQ(scaler->get_scaleFactor(), stored);
    }
    scaler->set_spriteDpi(0.5f);
    EXPECT_EQ(scaler->get_spriteDpi(), 1.0f);
    // The screen size is divided by this resolution, so parts too close to zero are moved out to
    // 0.00001. A negative one keeps its sign.
    scaler->set_designResolution(Vector2f(0.0f, -0.000001f));
    EXPECT_EQ(scaler->get_designResolution(), Vector2f(0.00001f, -0.00001f));
    // The setters have stored 3, but the canvas still has 1; the value reaches it in Update.
    // Disabling the scaler gives the canvas the neutral 1 back.
    EXPECT_EQ(canvas->get_scaleFactor(), 1.0f);

    scaler->Update();
    EXPECT_EQ(canvas->get_scaleFactor(), 3.0f);
    scaler->set_enabled(false);
    EXPECT_EQ(canvas->get_scaleFactor(), 1.0f);
    scaler->set_enabled(true);

    // 128 x 80 against 64 x 80: width ratio 2, height ratio 1.
    scaler->set_scalingMode(ScalingMode::ScreenRelative);
    scaler->set_designResolution(Vector2f(64.0f, 80.0f));
    struct Case
    {
        ScreenMatchMode mode;
        float weight;
        float scale;
    };
    // The weight is clamped to 0 and 1, so -3 takes the width ratio, 2, and 7 the height ratio, 1.
    // Between them the mean is geometric: 0.5 gives the root of 2 * 1. FitWhole takes the smaller
    // ratio and CoverWhole the larger.
    for (const Case& c : {Case{ScreenMatchMode::WeightedMatch, -3.0f, 2.0f}, Case{ScreenMatchMode::WeightedMatch, 7.0f, 1.0f},
                          Case{ScreenMatchMode::WeightedMatch, 0.5f, std::sqrt(2.0f)},
                          Case{ScreenMatchMode::FitWhole, 0.0f, 1.0f}, Case{ScreenMatchMode::CoverWhole, 0.0f, 2.0f}})
    {
        scaler->set_screenMatchMode(c.mode);
        scaler->set_widthHeightWeight(c.weight);
        scaler->Update();
        EXPECT_NEAR(canvas->get_scaleFactor(), c.scale, 1e-5f);
    }
    scaler->set_scalingMode(ScalingMode::FixedPhysical);
    scaler->set_physicalUnit(PhysicalUnit::Inch);
    scaler->set_spriteDpi(96.0f);
    scaler->Update();
    // For inches the scale is the screen's dots per inch, and a screen that reports 0 counts as
    // 96. A unit outside the enumeration, as in the next check, gives 1.
    EXPECT_EQ(canvas->get_scaleFactor(), VexraEngine::Screen::get_dpi() == 0.0f ? 96.0f : VexraEngine::Screen::get_dpi());
    EXPECT_EQ(CanvasScaler::UnitsPerInch(static_cast<PhysicalUnit>(9)), 1.0f);

    // A world-space canvas takes the bitmap pixels per unit whatever the mode.
    static_cast<UI::Canvas*>(Native(canvas))->m_RenderMode = UI::kRenderModeWorldSpace;
    scaler->set_bitmapPixelsPerUnit(4.0f);
    scaler->Update();
    EXPECT_EQ(canvas->get_scaleFactor(), 4.0f);
}

TEST_F(LayoutPassTest, DisablingAScalerWhoseCanvasWasNeverFoundReturns)
{
    VexraEngine::GameObject* object = Make("Bare");
    // The object is inactive while the scaler is added, so the fields below can be set before the
    // scaler is first enabled. It has no Canvas component for the scaler to find.
    object->SetActive(false);
    object->AddComponent<RectTransform>();
    CanvasScaler* scaler = object->AddComponent<CanvasScaler>();
    // Pushed values that differ from the neutral ones, as a scaler that once drove a canvas has.
    scaler->m_LastScaleFactor = 2.0f;
    scaler->m_LastReferencePixelsPerUnit = 50.0f;
    object->SetActive(true);
    ASSERT_EQ(scaler->m_Canvas, nullptr);
    LogCapture log;
    scaler->set_enabled(false);
    EXPECT_TRUE(log.Messages().empty());
    // Disabling normally pushes the neutral scale of 1 to the canvas. The 2 still being there
    // shows that the push returned at the null canvas before it recorded a new value.
    EXPECT_EQ(scaler->m_LastScaleFactor, 2.0f);
}
}  // namespace
}  // namespace UIEventTests
