#include "Kits/NGUI/UIWrapContent.h"

#include <cmath>

namespace NGUI
{
UIWrapContent::UIWrapContent() : mChildren(cv::New<cv::List<VexraEngine::Transform*>>()) {}

UIScrollView* UIWrapContent::ScrollView()
{
    if (mScroll == nullptr && !CvEqualsNull())
        mScroll = get_gameObject()->GetComponentInParent<UIScrollView>();
    if (!IsAlive(mScroll))
        return nullptr;
    if (!mHooked)
    {
        mHooked = true;
        EventDelegate::Add(mScroll->onMove, cv::Bind<&UIWrapContent::WrapContent>(this));
    }
    return mScroll;
}

bool UIWrapContent::IsHorizontal()
{
    UIScrollView* scroll = ScrollView();
    return scroll != nullptr && scroll->movement == UIScrollView::kHorizontal;
}

int32_t UIWrapContent::ListIndexOf(Vector3f position) const
{
    const float size = itemSize > 0 ? static_cast<float>(itemSize) : 1.0f;
    const bool horizontal = IsAlive(mScroll) && mScroll->movement == UIScrollView::kHorizontal;
    return static_cast<int32_t>(std::lround(horizontal ? position.x / size : -position.y / size));
}

void UIWrapContent::CollectActiveChildren()
{
    Rows()->Clear();
    if (CvEqualsNull())
        return;
    VexraEngine::Transform* transform = get_transform();
    const int32_t count = transform->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        VexraEngine::Transform* child = transform->GetChild(i);
        if (IsAlive(child) && child->get_gameObject()->get_activeSelf())
            Rows()->Add(child);
    }
}

void UIWrapContent::ShowFirstItems(int32_t count)
{
    limited = true;
    minIndex = 0;
    maxIndex = count - 1;
    if (UIScrollView* scroll = ScrollView())
        scroll->ResetPosition();
}

void UIWrapContent::UpdateItem(VexraEngine::Transform* row, int32_t wrapIndex)
{
    if (onInitializeItem != nullptr)
        onInitializeItem->Invoke(row->get_gameObject(), wrapIndex, ListIndexOf(row->get_localPosition()));
}

void UIWrapContent::RepositionChildren()
{
    const bool horizontal = IsHorizontal();
    for (int32_t i = 0; i < Rows()->get_Count(); ++i)
    {
        VexraEngine::Transform* row = Rows()->get_Item(i);
        if (!IsAlive(row))
            continue;
        const float at = static_cast<float>(i * itemSize);
        const Vector3f position = row->get_localPosition();
        row->set_localPosition(horizontal ? Vector3f(at, 0.0f, position.z) : Vector3f(0.0f, -at, position.z));
        UpdateItem(row, i);
    }
}

void UIWrapContent::WrapContent()
{
    UIScrollView* scroll = ScrollView();
    UIPanel* panel = scroll != nullptr ? scroll->get_panel() : nullptr;
    if (panel == nullptr || Rows()->get_Count() == 0 || CvEqualsNull())
        return;
    const bool horizontal = scroll->movement == UIScrollView::kHorizontal;
    // The clip window's centre in the rows' space.
    const Vector4f clip = panel->get_finalClipRegion();
    const Vector3f world = panel->get_transform()->TransformPoint(Vector3f(clip.x, clip.y, 0.0f));
    const Vector3f centre = get_transform()->InverseTransformPoint(world);
    const float extents = static_cast<float>(itemSize) * static_cast<float>(Rows()->get_Count()) * 0.5f;
    for (int32_t i = 0; i < Rows()->get_Count(); ++i)
    {
        VexraEngine::Transform* row = Rows()->get_Item(i);
        if (!IsAlive(row))
            continue;
        Vector3f position = row->get_localPosition();
        const float distance = horizontal ? position.x - centre.x : position.y - centre.y;
        float step = 0.0f;
        if (distance < -extents)
            step = extents * 2.0f;
        else if (distance > extents)
            step = -extents * 2.0f;
        if (step == 0.0f)
            continue;
        (horizontal ? position.x : position.y) += step;
        const int32_t index = ListIndexOf(position);
        if (limited && (index < minIndex || index > maxIndex))
            continue;
        row->set_localPosition(position);
        UpdateItem(row, i);
    }
}

void UIWrapContent::Start()
{
    CollectActiveChildren();
    ScrollView();
    RepositionChildren();
}
}  // namespace NGUI
