// The layout group base, the linear groups and the grid group.
#include "UI/Layout/LayoutGroups.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "UI/Core/CanvasRebuildQueue.h"
#include "UI/Core/Pools.h"
#include "UI/Layout/LayoutRebuildTask.h"

namespace VexraEngine::UI
{
namespace
{
// Measures the children of a group and then places them, one axis at a time.
// ComputeInputHorizontal must run first, because it refills arrangedChildren, which the later
// steps walk without collecting again. The measuring steps leave their totals in the aggregate
// fields through StoreAxisInput, and the linear groups read those totals back when they share out
// the space. The vertical steps come after the horizontal ones, as a free-flowing grid counts its
// rows from the width its rect has by then. Changes from outside go through RequestRebuild and do
// not move a child themselves.
float SizeDeltaOn(RectTransform* rect, int32_t axis)
{
    const Vector2f delta = rect->get_sizeDelta();
    return axis == 0 ? delta.x : delta.y;
}

// The real extent of the rect, whereas SizeDeltaOn equals it only where the anchors meet on that
// axis.
float RectSizeOn(RectTransform* rect, int32_t axis)
{
    const Rectf r = rect->get_rect();
    return axis == 0 ? r.width : r.height;
}

// A count from a quotient: rounded up, kept in range (a stored count of 0 divides by zero).
int32_t CeilCount(float value)
{
    const double up = std::ceil(static_cast<double>(value));
    // Written as a negated test so that NaN, which 0 / 0 yields for an empty grid, also ends as 0.
    // A positive count over 0 is infinity and ends at INT32_MAX below.
    if (!(up > 0.0))
        return 0;
    return up >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(up);
}

// How many cells of a size, with the gap between them, fit in the free length: at least 1, and
// any number when a cell and its gap take no room.
int32_t GridLinesThatFit(float gap, float free, float cell)
{
    if (cell + gap <= 0.0f)
        return INT32_MAX;
    // The last line needs no gap after it, so one gap is added to the free length: cell 100, gap
    // 10 and free 320 give 330.001 / 110, so 3 lines. The 0.001 keeps an exact fit from losing a
    // line to rounding.
    const double lines = std::floor((gap + free + 0.001f) / (gap + cell));
    if (!(lines >= 1.0))
        return 1;
    return static_cast<int32_t>(std::min(lines, static_cast<double>(INT32_MAX)));
}
}  // namespace

RectOffset* LayoutGroupBase::get_edgePadding()
{
    if (edgePadding == nullptr)
        edgePadding = RectOffset::Create();
    return edgePadding;
}

// Only a different padding object counts as a change; values edited inside the held object request
// no rebuild here.
void LayoutGroupBase::set_edgePadding(RectOffset* value)
{
    if (edgePadding == nullptr && value == nullptr)
        return;
    if (edgePadding == value)
        return;
    edgePadding = value;
    RequestRebuild();
}

RectTransform* LayoutGroupBase::OwnRect()
{
    if (cv::Ref<RectTransform>(m_OwnRect) == nullptr)
        m_OwnRect = GetComponent<RectTransform>();
    return m_OwnRect;
}

void LayoutGroupBase::StoreAxisInput(float min, float preferred, float flexible, int32_t axis)
{
    (axis == 0 ? aggregateMin.x : aggregateMin.y) = min;
    (axis == 0 ? aggregatePreferred.x : aggregatePreferred.y) = preferred;
    (axis == 0 ? aggregateFlexible.x : aggregateFlexible.y) = flexible;
}

// Adds the anchor's share of the surplus to the left or top padding. A rect 300 wide with padding
// 10 and 20 and content 150 has a surplus of 120, so a centred anchor starts at 10 + 60 = 70. A
// negative surplus moves the start the other way, so centred content overflows on both sides.
float LayoutGroupBase::LeadingOffset(int32_t axis, float requiredSpaceWithoutPadding)
{
    RectOffset* padding = get_edgePadding();
    const float required = requiredSpaceWithoutPadding +
                           static_cast<float>(axis == 0 ? padding->get_horizontal() : padding->get_vertical());
    const float surplus = RectSizeOn(OwnRect(), axis) - required;
    return static_cast<float>(axis == 0 ? padding->get_left() : padding->get_top()) + surplus * AnchorFactor(axis);
}

void LayoutGroupBase::PlaceChild(RectTransform* rect, int32_t axis, float position)
{
    if (rect == nullptr)
        return;
    PlaceChild(rect, axis, position, SizeDeltaOn(rect, axis));
}

void LayoutGroupBase::PlaceChild(RectTransform* rect, int32_t axis, float position, float size)
{
    if (rect == nullptr)
        return;
    rect->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, position,
                                        size);
}

bool LayoutGroupBase::IsTopmostGroup()
{
    Transform* parent = get_transform()->get_parent();
    if (cv::Ref<Transform>(parent) == nullptr)
        return true;
    // A cached entry for the parent answers without listing its components. Without one, the scan
    // below looks for an arranger by type alone and does not ask whether it is enabled.
    if (RectTransform* parentRect = cv::As<RectTransform>(parent))
        if (LayoutRectComponents* cached = LayoutComponentCache::Find(parentRect))
            return !cached->hasChildArranger;
    cv::List<Component*>* list = ListRecycler<Component*>::Obtain();
    parent->get_gameObject()->GetComponents<Component>(list);
    bool found = false;
    for (int32_t i = 0; i < list->get_Count() && !found; ++i)
        found = cv::As<ILayoutChildArranger>((*list)[i]) != nullptr;
    // The list is borrowed, so the loop ends through its condition instead of returning early,
    // which would skip this hand-back.
    ListRecycler<Component*>::Recycle(list);
    return !found;
}

void LayoutGroupBase::RequestRebuild()
{
    if (!IsActive())
        return;
    // Marking is put off while layout is being rebuilt, so that the running pass does not have its
    // queue changed by its own work.
    if (!CanvasRebuildQueue::IsRebuildingLayout())
        LayoutRebuildTask::MarkForRebuild(OwnRect());
    else
        StartCoroutine(RequestRebuildNextFrame(OwnRect()));
}

// The rect is passed in, so it is the one found before the wait, and IsActive is not asked again
// afterwards.
cv::Coroutine LayoutGroupBase::RequestRebuildNextFrame(RectTransform* rect)
{
    co_yield nullptr;
    LayoutRebuildTask::MarkForRebuild(rect);
}

void LayoutGroupBase::OnDisable()
{
    // Skips RequestRebuild, whose IsActive check could drop the request just when the siblings and
    // parents need a new layout.
    LayoutRebuildTask::MarkForRebuild(OwnRect());
}

void LayoutGroupBase::OnRectTransformDimensionsChange()
{
    // A nested group is resized by the arranger above it, so reacting here would ask for another
    // pass because of a size that a pass had just set.
    if (IsTopmostGroup())
        RequestRebuild();
}

// Refills the same list in child order, which is also the order of placement. The exclusion rule
// appears twice, once over the cached components and once over a fresh component list, and both
// versions must agree.
void LayoutGroupBase::CollectChildren()
{
    if (arrangedChildren == nullptr)
        arrangedChildren = cv::New<cv::List<RectTransform*>>();
    arrangedChildren->Clear();
    RectTransform* own = OwnRect();
    cv::List<Component*>* list = ListRecycler<Component*>::Obtain();
    const int32_t children = own->get_childCount();
    for (int32_t i = 0; i < children; ++i)
    {
        RectTransform* child = cv::As<RectTransform>(own->GetChild(i));
        if (child == nullptr || !child->get_gameObject()->get_activeInHierarchy())
            continue;
        if (LayoutRectComponents* cached = LayoutComponentCache::Find(child))
        {
            cv::List<ILayoutExcludable*>* excludables = cached->excludables;
            // One vote for taking part is enough: of two excludables, one excluding and one not,
            // the child is still arranged. A child with none is arranged too.
            bool arranged = excludables->get_Count() == 0;
            for (int32_t c = 0; c < excludables->get_Count() && !arranged; ++c)
                arranged = !(*excludables)[c]->get_excludeFromLayout();
            if (arranged)
                arrangedChildren->Add(child);
            continue;
        }
        child->get_gameObject()->GetComponents<Component>(list);
        bool any = false;
        bool arranged = false;
        for (int32_t c = 0; c < list->get_Count() && !arranged; ++c)
            if (ILayoutExcludable* excludable = cv::As<ILayoutExcludable>((*list)[c]); excludable != nullptr)
            {
                any = true;
                arranged = !excludable->get_excludeFromLayout();
            }
        // Needs both flags, because arranged also stays false when no excludable was found, and
        // such a child belongs in the list.
        if (!any || arranged)
            arrangedChildren->Add(child);
    }
    ListRecycler<Component*>::Recycle(list);
}

float LinearLayoutGroup::PaddingOn(int32_t axis) const
{
    // The cast is needed because get_edgePadding may create the padding on first use.
    RectOffset* padding = const_cast<LinearLayoutGroup*>(this)->get_edgePadding();
    return static_cast<float>(axis == 0 ? padding->get_horizontal() : padding->get_vertical());
}

LinearLayoutGroup::Sizes LinearLayoutGroup::ChildSizes(RectTransform* child, int32_t axis, bool driveSize,
                                                       bool forceGrow)
{
    Sizes sizes{};
    if (driveSize)
    {
        LayoutQuery::AxisSizes(child, axis, sizes.min, sizes.preferred, sizes.flexible);
    }
    else
    {
        // A child whose size is not driven reports its current size as both minimum and preferred,
        // so its slot cannot shrink below it.
        sizes.min = sizes.preferred = SizeDeltaOn(child, axis);
        sizes.flexible = 0.0f;
    }
    if (forceGrow)
        sizes.flexible = std::max(sizes.flexible, 1.0f);
    return sizes;
}

void LinearLayoutGroup::ComputeAxisTotals(int32_t axis, bool isVertical)
{
    const float pad = PaddingOn(axis);
    const bool drive = DriveOn(axis);
    const bool grow = GrowOn(axis);
    // True when the axis is not the one the children are lined up on: axis 0 of a vertical group
    // or axis 1 of a horizontal one.
    const bool across = isVertical ^ (axis == 1);
    float totalMin = pad;
    float totalPreferred = pad;
    float totalFlexible = 0.0f;
    const int32_t count = arrangedChildren != nullptr ? arrangedChildren->get_Count() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const Sizes sizes = ChildSizes((*arrangedChildren)[i], axis, drive, grow);
        if (across)
        {
            // Across the line the children overlap in extent, so the largest one decides; along it
            // their sizes add up.
            totalMin = std::max(sizes.min + pad, totalMin);
            totalPreferred = std::max(sizes.preferred + pad, totalPreferred);
            totalFlexible = std::max(sizes.flexible, totalFlexible);
        }
        else
        {
            totalMin += sizes.min + itemGap;
            totalPreferred += sizes.preferred + itemGap;
            totalFlexible += sizes.flexible;
        }
    }
    // The loop adds a gap after each child, so the last one is taken off: padding 20, three
    // children of 50 and gap 10 give 20 + 180 - 10 = 190. The count check keeps an empty group at
    // its padding alone.
    if (!across && count > 0)
    {
        totalMin -= itemGap;
        totalPreferred -= itemGap;
    }
    // ArrangeAlongAxis divides by preferred minus minimum and relies on this difference not being
    // negative.
    totalPreferred = std::max(totalMin, totalPreferred);
    StoreAxisInput(totalMin, totalPreferred, totalFlexible, axis);
}

// Uses the totals ComputeAxisTotals stored for this axis, with the same child list and settings,
// so the slots add up to what was measured.
void LinearLayoutGroup::ArrangeAlongAxis(int32_t axis, bool isVertical)
{
    const float size = RectSizeOn(OwnRect(), axis);
    const bool drive = DriveOn(axis);
    const bool grow = GrowOn(axis);
    const float align = AnchorFactor(axis);
    const bool across = isVertical ^ (axis == 1);
    const float pad = PaddingOn(axis);
    const int32_t count = arrangedChildren != nullptr ? arrangedChildren->get_Count() : 0;
    if (across)
    {
        const float inner = size - pad;
        for (int32_t i = 0; i < count; ++i)
        {
            RectTransform* child = (*arrangedChildren)[i];
            const Sizes sizes = ChildSizes(child, axis, drive, grow);
            // With size 200 and padding 20, a child of minimum 50 and preferred 100 gets 100, or
            // the full inner 180 when it is flexible. A minimum above the inner length wins over
            // it, but a flexible child is still capped at the full 200.
            const float need = std::min(std::max(inner, sizes.min), sizes.flexible > 0.0f ? size : sizes.preferred);
            const float start = LeadingOffset(axis, need);
            if (drive)
                PlaceChild(child, axis, start, need);
            else
                PlaceChild(child, axis, start + (need - SizeDeltaOn(child, axis)) * align);
        }
        return;
    }
    RectOffset* padding = get_edgePadding();
    float pos = static_cast<float>(axis == 0 ? padding->get_left() : padding->get_top());
    const float totalMin = AggregateMin(axis);
    const float totalPreferred = AggregatePreferred(axis);
    const float totalFlexible = AggregateFlexible(axis);
    // With no flexible child to take the surplus, the whole line is shifted by the anchor instead.
    // The stored total includes the padding, which LeadingOffset adds itself, so it is taken off
    // here.
    if (totalFlexible == 0.0f && totalPreferred < size)
        pos = LeadingOffset(axis, totalPreferred - pad);
    float t = 0.0f;
    // Tells how far the slots grow from minimum to preferred: totals 100 and 200 in a size of 150
    // give 0.5, so a child of 20 to 60 gets 40. Equal totals would divide by zero and leave 0,
    // which gives each child its minimum.
    if (totalMin != totalPreferred)
        t = std::clamp((size - totalMin) / (totalPreferred - totalMin), 0.0f, 1.0f);
    float k = 0.0f;
    // Room beyond the preferred total is split per flexible unit: 100 spare over a total of 4
    // gives 25 for each unit.
    if (size > totalPreferred && totalFlexible > 0.0f)
        k = (size - totalPreferred) / totalFlexible;
    for (int32_t i = 0; i < count; ++i)
    {
        RectTransform* child = (*arrangedChildren)[i];
        const Sizes sizes = ChildSizes(child, axis, drive, grow);
        const float s = sizes.min + (sizes.preferred - sizes.min) * t + sizes.flexible * k;
        if (drive)
            PlaceChild(child, axis, pos, s);
        else
            PlaceChild(child, axis, pos + (s - SizeDeltaOn(child, axis)) * align);
        // Advances by the slot, not by the child's own size, so undriven children keep their
        // shares of the line.
        pos += s + itemGap;
    }
}

void GridLayoutGroup::ComputeInputHorizontal()
{
    CollectChildren();
    const int32_t n = arrangedChildren->get_Count();
    int32_t minColumns = 0;
    int32_t preferredColumns = 0;
    switch (countRule)
    {
    case GridCountRule::FixedColumns:
        minColumns = preferredColumns = fixedCount;
        break;
    case GridCountRule::FixedRows:
        minColumns = preferredColumns =
            CeilCount(static_cast<float>(n) / static_cast<float>(fixedCount) - 0.001f);
        break;
    default:
        minColumns = 1;
        // The square root aims at a grid about as wide as it is tall in cells: 7 children prefer 3
        // columns.
        preferredColumns = CeilCount(std::sqrt(static_cast<float>(n)));
        break;
    }
    const float pad = static_cast<float>(get_edgePadding()->get_horizontal());
    // Each column is counted with a gap, so the one after the last column is taken off.
    StoreAxisInput(pad + (cellExtent.x + cellGap.x) * static_cast<float>(minColumns) - cellGap.x,
                   pad + (cellExtent.x + cellGap.x) * static_cast<float>(preferredColumns) - cellGap.x, -1.0f, 0);
}

void GridLayoutGroup::ComputeInputVertical()
{
    const int32_t n = arrangedChildren != nullptr ? arrangedChildren->get_Count() : 0;
    RectOffset* padding = get_edgePadding();
    int32_t rows = 0;
    switch (countRule)
    {
    case GridCountRule::FixedColumns:
        rows = CeilCount(static_cast<float>(n) / static_cast<float>(fixedCount) - 0.001f);
        break;
    case GridCountRule::FixedRows:
        rows = fixedCount;
        break;
    default:
    {
        // Reads the width the rect has now, so the horizontal layout must already be applied. A
        // width of 320 with cells of 100 and gaps of 10 holds 3 columns, so 7 children need 3
        // rows.
        const float width = OwnRect()->get_rect().width;
        const int32_t columns =
            GridLinesThatFit(cellGap.x, width - static_cast<float>(padding->get_horizontal()), cellExtent.x);
        rows = CeilCount(static_cast<float>(n) / static_cast<float>(columns));
        break;
    }
    }
    const float size =
        static_cast<float>(padding->get_vertical()) + (cellExtent.y + cellGap.y) * static_cast<float>(rows) - cellGap.y;
    StoreAxisInput(size, size, -1.0f, 1);
}

void GridLayoutGroup::PlaceCells(int32_t axis)
{
    const int32_t n = arrangedChildren != nullptr ? arrangedChildren->get_Count() : 0;
    if (axis == 0)
    {
        // The horizontal step only fixes anchors and size. With both anchors on the top-left
        // corner, sizeDelta is the real size; positions wait for the vertical step, when both
        // lengths of the rect are known.
        for (int32_t i = 0; i < n; ++i)
        {
            RectTransform* child = (*arrangedChildren)[i];
            child->set_anchorMin(Vector2f(0.0f, 1.0f));
            child->set_anchorMax(Vector2f(0.0f, 1.0f));
            child->set_sizeDelta(cellExtent);
        }
        return;
    }
    RectOffset* padding = get_edgePadding();
    const Rectf own = OwnRect()->get_rect();
    int32_t across = 1;
    int32_t down = 1;
    const float fixedLines = static_cast<float>(fixedCount);
    if (countRule == GridCountRule::FixedColumns)
    {
        across = fixedCount;
        down = CeilCount(static_cast<float>(n) / fixedLines - 0.001f);
    }
    else if (countRule == GridCountRule::FixedRows)
    {
        down = fixedCount;
        across = CeilCount(static_cast<float>(n) / fixedLines - 0.001f);
    }
    else
    {
        across = GridLinesThatFit(cellGap.x, own.width - static_cast<float>(padding->get_horizontal()), cellExtent.x);
        down = GridLinesThatFit(cellGap.y, own.height - static_cast<float>(padding->get_vertical()), cellExtent.y);
    }
    // The corner code splits into a right bit and a bottom bit: TopRight (1) gives 1 and 0,
    // BottomLeft (2) gives 0 and 1.
    const int32_t cornerX = static_cast<int32_t>(originCorner) % 2;
    const int32_t cornerY = static_cast<int32_t>(originCorner) / 2;
    int32_t perLine = 0;
    int32_t usedAcross = 0;
    int32_t usedDown = 0;
    // Rounds up in integers without adding to n first, which could overflow when per is INT32_MAX;
    // 7 children at 3 per line give 2 + 1 = 3.
    const auto lines = [n](int32_t per) { return per > 0 ? n / per + (n % per != 0 ? 1 : 0) : 0; };
    if (fillOrder == GridFillOrder::RowMajor)
    {
        perLine = across;
        // Limits the columns to the children present, so that 2 children in a grid with room for 5
        // are aligned as a block of 2.
        usedAcross = std::clamp(across, 1, std::max(1, n));
        usedDown = std::clamp(down, 1, std::max(1, lines(across)));
    }
    else
    {
        perLine = down;
        usedDown = std::clamp(down, 1, std::max(1, n));
        usedAcross = std::clamp(across, 1, std::max(1, lines(down)));
    }
    m_UsedAcross = usedAcross;
    m_UsedDown = usedDown;
    const float requiredX =
        static_cast<float>(usedAcross) * cellExtent.x + static_cast<float>(usedAcross - 1) * cellGap.x;
    const float requiredY = static_cast<float>(usedDown) * cellExtent.y + static_cast<float>(usedDown - 1) * cellGap.y;
    const float startX = LeadingOffset(0, requiredX);
    const float startY = LeadingOffset(1, requiredY);
    for (int32_t i = 0; i < n; ++i)
    {
        // In row order with 3 per line, child 3 lands in column 0 of row 1; from a right-hand
        // corner with 3 columns used, the column is mirrored to 2.
        int32_t col = fillOrder == GridFillOrder::RowMajor ? i % perLine : i / perLine;
        int32_t row = fillOrder == GridFillOrder::RowMajor ? i / perLine : i % perLine;
        if (cornerX == 1)
            col = usedAcross - 1 - col;
        if (cornerY == 1)
            row = usedDown - 1 - row;
        RectTransform* child = (*arrangedChildren)[i];
        // Both axes are placed here, since the horizontal step set no positions.
        PlaceChild(child, 0, startX + (cellExtent.x + cellGap.x) * static_cast<float>(col), cellExtent.x);
        PlaceChild(child, 1, startY + (cellExtent.y + cellGap.y) * static_cast<float>(row), cellExtent.y);
    }
}
}  // namespace VexraEngine::UI
