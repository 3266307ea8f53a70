#pragma once
// The layout groups: components that arrange the child rects of their object.
//
// - LayoutGroupBase holds the padding and the child anchor (a 3x3 code: column = code mod 3, row =
//   code div 3, each 0, 0.5 or 1 of the free space), collects the children that take part (active,
//   and not excluded by every ILayoutExcludable they carry), stores the totals the concrete group
//   computes per axis and reports them as a size source, and places children from the top-left
//   edges of its rect. A setting that changes, a child list that changes or (for the topmost group)
//   a size that changes marks the layout for rebuild; during the layout stages the mark waits one
//   frame.
// - HorizontalLayoutGroup / VerticalLayoutGroup (over LinearLayoutGroup): children one after
//   another along the main axis with a gap, sized from their minimum, preferred and flexible sizes.
// - GridLayoutGroup: equal cells, as many columns as fit (or a fixed column or row count), filled
//   row by row or column by column from a chosen corner.
//
//     group->set_itemGap(5);   // laid out in the next rebuild pass, never at once
#include <cstdint>

#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/ComponentMenuAttribute.h"
#include "ScriptingAPI/TextClasses.h"
#include "UI/EventSystems/EventData.h"
#include "UI/Layout/LayoutQueries.h"

namespace VexraEngine::UI
{
class LayoutGroupBase : public EventSystems::UIComponentBase, public ILayoutSizeSource, public ILayoutChildArranger
{
public:
    RectOffset* edgePadding = nullptr;
    int32_t childAnchor = 0;
    RectTransform* m_OwnRect = nullptr;
    Vector2f aggregateMin{0.0f, 0.0f};
    Vector2f aggregatePreferred{0.0f, 0.0f};
    Vector2f aggregateFlexible{0.0f, 0.0f};
    cv::List<RectTransform*>* arrangedChildren = nullptr;

    System::Object* CvObject() noexcept override { return this; }
    // Made all-zero on first use when missing.
    RectOffset* get_edgePadding();
    void set_edgePadding(RectOffset* value);
    int32_t get_childAnchor() const { return childAnchor; }
    void set_childAnchor(int32_t value) { ChangeSetting(childAnchor, value); }

    void ComputeInputHorizontal() override { CollectChildren(); }
    float GetWidthMin() override { return aggregateMin.x; }
    float GetWidthPreferred() override { return aggregatePreferred.x; }
    float GetWidthFlexible() override { return aggregateFlexible.x; }
    float GetHeightMin() override { return aggregateMin.y; }
    float GetHeightPreferred() override { return aggregatePreferred.y; }
    float GetHeightFlexible() override { return aggregateFlexible.y; }
    int32_t GetPriority() override { return 0; }

    RectTransform* OwnRect();
    cv::List<RectTransform*>* get_arrangedChildren() const { return arrangedChildren; }
    float AggregateMin(int32_t axis) const { return axis == 0 ? aggregateMin.x : aggregateMin.y; }
    float AggregatePreferred(int32_t axis) const { return axis == 0 ? aggregatePreferred.x : aggregatePreferred.y; }
    float AggregateFlexible(int32_t axis) const { return axis == 0 ? aggregateFlexible.x : aggregateFlexible.y; }
    void StoreAxisInput(float min, float preferred, float flexible, int32_t axis);
    float AnchorFactor(int32_t axis) const
    {
        return static_cast<float>(axis == 0 ? childAnchor % 3 : childAnchor / 3) * 0.5f;
    }
    float LeadingOffset(int32_t axis, float requiredSpaceWithoutPadding);
    // From the left edge (axis 0) or the top edge (axis 1) of the own rect, keeping the child's size
    // on the axis, or with the given size.
    void PlaceChild(RectTransform* rect, int32_t axis, float position);
    void PlaceChild(RectTransform* rect, int32_t axis, float position, float size);
    bool IsTopmostGroup();
    void RequestRebuild();
    void CollectChildren();

    void OnEnable() override { RequestRebuild(); }
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override { RequestRebuild(); }
    void OnRectTransformDimensionsChange() override;
    void OnTransformChildrenChanged() { RequestRebuild(); }

    CV_CLASS(LayoutGroupBase, EventSystems::UIComponentBase,
             CV_SERIALIZED(edgePadding),
             CV_SERIALIZED(childAnchor),
             CV_NONSERIALIZED(m_OwnRect, aggregateMin, aggregatePreferred, aggregateFlexible, arrangedChildren),
             CV_INTERFACES(ILayoutSizeSource, ILayoutChildArranger),
             cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrAbstract));

protected:
    template <class T>
    void ChangeSetting(T& stored, T value)
    {
        if (stored == value)
            return;
        stored = value;
        RequestRebuild();
    }

private:
    cv::Coroutine RequestRebuildNextFrame(RectTransform* rect);
};

class LinearLayoutGroup : public LayoutGroupBase
{
public:
    float itemGap = 0.0f;
    bool forceGrowWidth = true;
    bool forceGrowHeight = true;
    bool driveChildWidth = true;
    bool driveChildHeight = true;

    float get_itemGap() const { return itemGap; }
    void set_itemGap(float value) { ChangeSetting(itemGap, value); }
    bool get_forceGrowWidth() const { return forceGrowWidth; }
    void set_forceGrowWidth(bool value) { ChangeSetting(forceGrowWidth, value); }
    bool get_forceGrowHeight() const { return forceGrowHeight; }
    void set_forceGrowHeight(bool value) { ChangeSetting(forceGrowHeight, value); }
    bool get_driveChildWidth() const { return driveChildWidth; }
    void set_driveChildWidth(bool value) { ChangeSetting(driveChildWidth, value); }
    bool get_driveChildHeight() const { return driveChildHeight; }
    void set_driveChildHeight(bool value) { ChangeSetting(driveChildHeight, value); }

    struct Sizes
    {
        float min;
        float preferred;
        float flexible;
    };
    static Sizes ChildSizes(RectTransform* child, int32_t axis, bool driveSize, bool forceGrow);
    void ComputeAxisTotals(int32_t axis, bool isVertical);
    void ArrangeAlongAxis(int32_t axis, bool isVertical);

    CV_CLASS(LinearLayoutGroup, LayoutGroupBase,
             CV_SERIALIZED(itemGap),
             CV_SERIALIZED(forceGrowWidth),
             CV_SERIALIZED(forceGrowHeight),
             CV_SERIALIZED(driveChildWidth),
             CV_SERIALIZED(driveChildHeight),
             cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrAbstract));

private:
    bool DriveOn(int32_t axis) const { return axis == 0 ? driveChildWidth : driveChildHeight; }
    bool GrowOn(int32_t axis) const { return axis == 0 ? forceGrowWidth : forceGrowHeight; }
    float PaddingOn(int32_t axis) const;
};

class HorizontalLayoutGroup final : public LinearLayoutGroup
{
public:
    void ComputeInputHorizontal() override
    {
        CollectChildren();
        ComputeAxisTotals(0, false);
    }
    void ComputeInputVertical() override { ComputeAxisTotals(1, false); }
    void ApplyLayoutHorizontal() override { ArrangeAlongAxis(0, false); }
    void ApplyLayoutVertical() override { ArrangeAlongAxis(1, false); }
    CV_CLASS(HorizontalLayoutGroup, LinearLayoutGroup, VEXRA_COMPONENT_MENU("Layout/Horizontal Layout Group", 150));
};

class VerticalLayoutGroup final : public LinearLayoutGroup
{
public:
    void ComputeInputHorizontal() override
    {
        CollectChildren();
        ComputeAxisTotals(0, true);
    }
    void ComputeInputVertical() override { ComputeAxisTotals(1, true); }
    void ApplyLayoutHorizontal() override { ArrangeAlongAxis(0, true); }
    void ApplyLayoutVertical() override { ArrangeAlongAxis(1, true); }
    CV_CLASS(VerticalLayoutGroup, LinearLayoutGroup, VEXRA_COMPONENT_MENU("Layout/Vertical Layout Group", 151));
};

enum class GridCorner : int32_t
{
    TopLeft = 0,
    TopRight = 1,
    BottomLeft = 2,
    BottomRight = 3,
};
CV_ENUM(GridCorner)

enum class GridFillOrder : int32_t
{
    RowMajor = 0,
    ColumnMajor = 1,
};
CV_ENUM(GridFillOrder)

enum class GridCountRule : int32_t
{
    FreeFlow = 0,
    FixedColumns = 1,
    FixedRows = 2,
};
CV_ENUM(GridCountRule)

class GridLayoutGroup final : public LayoutGroupBase
{
public:
    GridCorner originCorner = GridCorner::TopLeft;
    GridFillOrder fillOrder = GridFillOrder::RowMajor;
    Vector2f cellExtent{100.0f, 100.0f};
    Vector2f cellGap{0.0f, 0.0f};
    GridCountRule countRule = GridCountRule::FreeFlow;
    int32_t fixedCount = 2;

    GridCorner get_originCorner() const { return originCorner; }
    void set_originCorner(GridCorner value) { ChangeSetting(originCorner, value); }
    GridFillOrder get_fillOrder() const { return fillOrder; }
    void set_fillOrder(GridFillOrder value) { ChangeSetting(fillOrder, value); }
    Vector2f get_cellExtent() const { return cellExtent; }
    void set_cellExtent(Vector2f value) { ChangeSetting(cellExtent, value); }
    Vector2f get_cellGap() const { return cellGap; }
    void set_cellGap(Vector2f value) { ChangeSetting(cellGap, value); }
    GridCountRule get_countRule() const { return countRule; }
    void set_countRule(GridCountRule value) { ChangeSetting(countRule, value); }
    int32_t get_fixedCount() const { return fixedCount; }
    void set_fixedCount(int32_t value) { ChangeSetting(fixedCount, value < 1 ? 1 : value); }

    void ComputeInputHorizontal() override;
    void ComputeInputVertical() override;
    void ApplyLayoutHorizontal() override { PlaceCells(0); }
    void ApplyLayoutVertical() override { PlaceCells(1); }
    void PlaceCells(int32_t axis);
    // The columns (across) and rows (down) the last vertical placement used.
    int32_t m_UsedAcross = 0;
    int32_t m_UsedDown = 0;

    CV_CLASS(GridLayoutGroup, LayoutGroupBase,
             CV_SERIALIZED(originCorner),
             CV_SERIALIZED(fillOrder),
             CV_SERIALIZED(cellExtent),
             CV_SERIALIZED(cellGap),
             CV_SERIALIZED(countRule),
             CV_SERIALIZED(fixedCount),
             CV_NONSERIALIZED(m_UsedAcross, m_UsedDown), VEXRA_COMPONENT_MENU("Layout/Grid Layout Group", 152));
};
}  // namespace VexraEngine::UI
