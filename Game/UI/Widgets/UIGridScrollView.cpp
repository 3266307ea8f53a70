/*
 * Measures the scrollable extent of a grid from its settings instead of from item objects.
 * get_bounds keeps the result until mCalculatedBounds is cleared, which set_itemCount does, and
 * otherwise calls CalculateBounds. That gathers corner points in a GridBoundsBox, all in the
 * view's local space: the widget's, the first cell's and the last cell's. Measuring has side
 * effects, since it creates missing anchors and moves the last one.
 */
#include "Game/UI/Widgets/UIGridScrollView.h"

#include <algorithm>
#include <limits>

#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIWidget.h"

namespace Game
{
namespace
{
struct GridBoundsBox
{
    // The limits start inverted, so the first point added replaces both of them.
    Vector3f low{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                 std::numeric_limits<float>::max()};
    Vector3f high{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                  -std::numeric_limits<float>::max()};
    bool found = false;

    void Add(const Vector3f& point)
    {
        low = VexraEngine::Vector3::Min(low, point);
        high = VexraEngine::Vector3::Max(high, point);
        found = true;
    }
    // A cell of `size` centred on `centre` (the view's local space, depth 0): each corner through
    // the view's transform into the world and back into the view's space.
    void AddCell(VexraEngine::Transform* view, const Matrix4x4f& toView, Vector3f centre, Vector2f size)
    {
        const float x0 = centre.x - size.x * 0.5f, x1 = centre.x + size.x * 0.5f;
        const float y0 = centre.y - size.y * 0.5f, y1 = centre.y + size.y * 0.5f;
        const Vector3f corners[4] = {Vector3f(x0, y0, 0.0f), Vector3f(x0, y1, 0.0f), Vector3f(x1, y1, 0.0f),
                                     Vector3f(x1, y0, 0.0f)};
        for (const Vector3f& corner : corners)
            Add(VexraEngine::Matrix4x4::MultiplyPoint3x4(toView, view->TransformPoint(corner)));
    }
    AABB Bounds() const
    {
        // Without a point the inverted limits would make a meaningless box, so an empty one at the
        // origin is returned.
        if (!found)
            return AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        AABB bounds(low, Vector3f(0.0f, 0.0f, 0.0f));
        VexraEngine::Bounds::Encapsulate(&bounds, high);
        return bounds;
    }
};
}  // namespace

void UIGridScrollView::set_itemCount(int32_t value)
{
    itemCount = value;
    mCalculatedBounds = false;
}

VexraEngine::GameObject* UIGridScrollView::Anchor(VexraEngine::GameObject*& anchor, cv::Str name)
{
    // The anchor is a reference to the member, so a newly made child is remembered for the next
    // call. A view that itself counts as null gets no child.
    if (!NGUI::IsAlive(anchor) && !CvEqualsNull())
    {
        anchor = NGUI::NGUITools::AddChild(get_gameObject());
        if (anchor != nullptr)
            anchor->set_name(name);
    }
    return NGUI::IsAlive(anchor) ? anchor : nullptr;
}

VexraEngine::GameObject* UIGridScrollView::GetFirstCellAnchor() { return Anchor(firstCellAnchor, CV_LIT(kFirstCellAnchorName)); }

VexraEngine::GameObject* UIGridScrollView::GetLastCellAnchor() { return Anchor(lastCellAnchor, CV_LIT(kLastCellAnchorName)); }

AABB UIGridScrollView::get_bounds()
{
    if (!mCalculatedBounds)
    {
        // Set before measuring, so a request made during the measurement returns the previous
        // bounds instead of recursing.
        mCalculatedBounds = true;
        mTrans = CvEqualsNull() ? nullptr : get_transform();
        mBounds = CalculateBounds();
    }
    return mBounds;
}

AABB UIGridScrollView::CalculateBounds()
{
    GridBoundsBox box;
    if (!NGUI::IsAlive(mTrans))
        return box.Bounds();
    const Matrix4x4f toView = mTrans->get_worldToLocalMatrix();
    if (auto* widget = GetComponent<NGUI::UIWidget>(); NGUI::IsAlive(widget) && widget->get_enabled())
    {
        const Vector4f rect = widget->get_drawingDimensions();
        VexraEngine::Transform* transform = widget->get_transform();
        // The drawing rectangle holds left, bottom, right and top in the widget's space; each
        // corner goes through the world into the view's space, so rotation and scale are taken
        // into account.
        const Vector3f corners[4] = {Vector3f(rect.x, rect.y, 0.0f), Vector3f(rect.x, rect.w, 0.0f),
                                     Vector3f(rect.z, rect.w, 0.0f), Vector3f(rect.z, rect.y, 0.0f)};
        for (const Vector3f& corner : corners)
            box.Add(VexraEngine::Matrix4x4::MultiplyPoint3x4(toView, transform->TransformPoint(corner)));
    }
    const bool cells = (itemCount > 0 || useMinLines) && NGUI::IsAlive(grid);
    VexraEngine::GameObject* first = GetFirstCellAnchor();
    if (first != nullptr && cells)
        box.AddCell(mTrans, toView, first->get_transform()->get_localPosition(), cellSize);
    VexraEngine::GameObject* last = GetLastCellAnchor();
    if (last != nullptr && cells && first != nullptr)
    {
        const int32_t line = get_perLine();
        // Rounds up to whole lines: 10 items at 4 to a line give 2 + min(2, 1) = 3, while 8 give 2
        // + 0 = 2.
        int32_t lines = itemCount / line + std::min(itemCount % line, 1);
        if (useMinLines && lines <= 0)
            lines = get_minLines();
        VexraEngine::Transform* gridTransform = grid->get_transform();
        // The step is taken in the grid's space, so it follows the grid's own rotation and scale.
        const Vector3f p = gridTransform->InverseTransformPoint(first->get_transform()->get_position());
        const float a = static_cast<float>(std::max(0, line - 1));
        const float b = static_cast<float>(std::max(0, lines - 1));
        // Lines advance downwards, or to the right for a vertical arrangement. With 3 lines of 4
        // and cells of 100 by 50, a = 3 and b = 2, so the step is (300, -100), or (200, -150) when
        // vertical. It leads to the end of the last line even if that line is only partly filled.
        const Vector3f step = grid->arrangement == NGUI::UIGrid::kVertical
                                  ? Vector3f(cellSize.x * b, -cellSize.y * a, 0.0f)
                                  : Vector3f(cellSize.x * a, -cellSize.y * b, 0.0f);
        last->get_transform()->set_position(gridTransform->TransformPoint(VexraEngine::Vector3::op_Addition(p, step)));
        // The anchor was placed in world space, so its local position is read back here.
        // lastCellOffset shifts only the measured cell and not the anchor.
        box.AddCell(mTrans, toView,
                    VexraEngine::Vector3::op_Addition(last->get_transform()->get_localPosition(), lastCellOffset),
                    cellSize);
    }
    return box.Bounds();
}
}  // namespace Game
