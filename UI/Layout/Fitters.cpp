// The aspect-ratio and content-size fitters.
#include "UI/Layout/Fitters.h"

#include "UI/Core/ChangeSetter.h"
#include "UI/Layout/LayoutRebuildTask.h"

namespace VexraEngine::UI
{
// Sizes a rect from its own other side, from its parent or from its layout sizes. A changed aspect
// setting goes straight through ApplyFit to the rect, while a changed content setting only marks
// the rect, and FitAxis writes the size once the layout pass calls it. Both components reach the
// rect through a pointer that OwnRect fetches on first use and again when the stored one tests as
// null.
RectTransform* AspectRatioFitter::OwnRect()
{
    if (cv::Ref<RectTransform>(m_OwnRect) == nullptr)
        m_OwnRect = GetComponent<RectTransform>();
    return m_OwnRect;
}

void AspectRatioFitter::set_fitMode(AspectFitMode value)
{
    if (ChangeSetter::StoreValue(fitMode, value))
        ApplyFit();
}

void AspectRatioFitter::set_ratio(float value)
{
    if (ChangeSetter::StoreValue(ratio, value))
        ApplyFit();
}

void AspectRatioFitter::OnDisable()
{
    LayoutRebuildTask::MarkForRebuild(OwnRect());
}

Vector2f AspectRatioFitter::ParentSize()
{
    RectTransform* parent = cv::As<RectTransform>(OwnRect()->get_parent());
    if (cv::Ref<RectTransform>(parent) == nullptr)
        return Vector2f(0.0f, 0.0f);
    const Rectf r = parent->get_rect();
    return Vector2f(r.width, r.height);
}

// Turns a wanted size into a sizeDelta by taking off the part of the parent that the anchors span:
// size 150 in a parent 200 wide with anchors 0 and 1 gives 150 - 200 = -50.
float AspectRatioFitter::SizeDeltaFor(float size, int32_t axis)
{
    RectTransform* rect = OwnRect();
    const Vector2f parent = ParentSize();
    const Vector2f anchorMin = rect->get_anchorMin();
    const Vector2f anchorMax = rect->get_anchorMax();
    return axis == 0 ? size - parent.x * (anchorMax.x - anchorMin.x) : size - parent.y * (anchorMax.y - anchorMin.y);
}

void AspectRatioFitter::ApplyFit()
{
    if (!IsActive())
        return;
    RectTransform* rect = OwnRect();
    switch (fitMode)
    {
    case AspectFitMode::HeightFromWidth:
        rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, rect->get_rect().width / ratio);
        break;
    case AspectFitMode::WidthFromHeight:
        rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, rect->get_rect().height * ratio);
        break;
    case AspectFitMode::InsideParent:
    case AspectFitMode::CoverParent:
    {
        // The anchors must be stretched first, because SizeDeltaFor reads them back below.
        rect->set_anchorMin(Vector2f(0.0f, 0.0f));
        rect->set_anchorMax(Vector2f(1.0f, 1.0f));
        rect->set_anchoredPosition(Vector2f(0.0f, 0.0f));
        const Vector2f parent = ParentSize();
        Vector2f delta(0.0f, 0.0f);
        const bool wide = parent.y * ratio < parent.x;
        // With ratio 2, a 400x100 parent is wide (200 < 400). InsideParent keeps the height and
        // sets delta.x to 200 - 400, giving 200x100; CoverParent keeps the width and sets delta.y
        // to 200 - 100, giving 400x200.
        if (wide != (fitMode == AspectFitMode::InsideParent))
            delta.y = SizeDeltaFor(parent.x / ratio, 1);
        else
            delta.x = SizeDeltaFor(parent.y * ratio, 0);
        rect->set_sizeDelta(delta);
        break;
    }
    default:
        break;
    }
}

RectTransform* ContentSizeFitter::OwnRect()
{
    if (cv::Ref<RectTransform>(m_OwnRect) == nullptr)
        m_OwnRect = GetComponent<RectTransform>();
    return m_OwnRect;
}

void ContentSizeFitter::set_widthFit(SizeFitMode value)
{
    if (ChangeSetter::StoreValue(m_WidthFit, value))
        MarkDirty();
}

void ContentSizeFitter::set_heightFit(SizeFitMode value)
{
    if (ChangeSetter::StoreValue(m_HeightFit, value))
        MarkDirty();
}

void ContentSizeFitter::MarkDirty()
{
    if (!IsActive())
        return;
    LayoutRebuildTask::MarkForRebuild(OwnRect());
}

void ContentSizeFitter::OnDisable()
{
    // Marks directly, since MarkDirty would drop the request once the component no longer counts
    // as active.
    LayoutRebuildTask::MarkForRebuild(OwnRect());
}

void ContentSizeFitter::FitAxis(int32_t axis)
{
    const SizeFitMode mode = axis == 0 ? m_WidthFit : m_HeightFit;
    if (mode == SizeFitMode::None)
        return;
    RectTransform* rect = OwnRect();
    const float size =
        mode == SizeFitMode::Minimum ? LayoutQuery::MinSize(rect, axis) : LayoutQuery::PreferredSize(rect, axis);
    rect->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
}
}  // namespace VexraEngine::UI
