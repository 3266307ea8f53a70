#include "Kits/NGUI/UIScrollView.h"

#include "Kits/NGUI/UIRoot.h"

namespace NGUI
{
UIScrollView::UIScrollView() : onMove(cv::New<cv::List<EventDelegate*>>()) {}

UIPanel* UIScrollView::get_panel()
{
    if (mPanel == nullptr && !CvEqualsNull())
        mPanel = GetComponent<UIPanel>();
    return IsAlive(mPanel) ? mPanel : nullptr;
}

void UIScrollView::Awake()
{
    if (mStarted || CvEqualsNull())
        return;
    mStarted = true;
    mStartPosition = get_transform()->get_localPosition();
    if (UIPanel* panel = get_panel())
        mStartOffset = panel->get_clipOffset();
}

void UIScrollView::MoveRelative(Vector3f offset)
{
    if (CvEqualsNull())
        return;
    Awake();
    if (movement == kHorizontal)
        offset.y = 0.0f;
    else
        offset.x = 0.0f;
    offset.z = 0.0f;
    VexraEngine::Transform* transform = get_transform();
    const Vector3f position = transform->get_localPosition();
    transform->set_localPosition(Vector3f(position.x + offset.x, position.y + offset.y, position.z));
    if (UIPanel* panel = get_panel())
    {
        const Vector2f clip = panel->get_clipOffset();
        panel->set_clipOffset(Vector2f(clip.x - offset.x, clip.y - offset.y));
    }
    EventDelegate::Execute(onMove);
}

void UIScrollView::Drag(Vector2f delta)
{
    if (CvEqualsNull())
        return;
    float adjustment = 1.0f;
    if (UIRoot* root = get_gameObject()->GetComponentInParent<UIRoot>(); IsAlive(root))
        adjustment = root->GetPixelSizeAdjustment(VexraEngine::Screen::get_width(), VexraEngine::Screen::get_height());
    MoveRelative(Vector3f(delta.x * adjustment, delta.y * adjustment, 0.0f));
}

void UIScrollView::ResetPosition()
{
    if (CvEqualsNull() || !mStarted)
        return;
    get_transform()->set_localPosition(mStartPosition);
    if (UIPanel* panel = get_panel())
        panel->set_clipOffset(mStartOffset);
    EventDelegate::Execute(onMove);
}

void UIDragScrollView::OnDrag(Vector2f delta)
{
    if (scrollView == nullptr && !CvEqualsNull())
        scrollView = get_gameObject()->GetComponentInParent<UIScrollView>();
    if (IsAlive(scrollView))
        scrollView->Drag(delta);
}
}  // namespace NGUI
