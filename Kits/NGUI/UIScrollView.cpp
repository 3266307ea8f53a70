/*
 * Scrolls by shifting a transform and its panel's clip offset in opposite directions, so the two
 * must change together. UIDragScrollView forwards input to Press and Drag; a drag, the glide in
 * LateUpdate and SetDragAmount then move through MoveBy, while ResetPosition writes the remembered
 * start values directly. Edge handling goes through ConstrainOffset, which compares the cached
 * bounds with the panel. Awake must record the start before the first move, so Press, MoveBy and
 * SetDragAmount call it themselves.
 */
#include "Kits/NGUI/UIScrollView.h"

#include <algorithm>

#include "Kits/NGUI/NGUIMath.h"
#include "Kits/NGUI/SpringPanel.h"
#include "Kits/NGUI/UIRoot.h"
#include "ScriptingAPI/ApplicationClasses.h"

namespace NGUI
{
namespace
{
constexpr float kRestrictThreshold = 0.1f;    // squared offset below which the content is inside
constexpr float kMomentumStop = 0.0001f;       // squared momentum below which the glide stops
}  // namespace

UIScrollView::UIScrollView()
    : onMove(cv::New<cv::List<EventDelegate*>>()), onPulledPastEnd(cv::New<cv::List<EventDelegate*>>())
{
}

UIPanel* UIScrollView::get_panel()
{
    // A failed lookup leaves the field null and is tried again on the next call. A panel found
    // earlier that is no longer alive is reported as null but not searched for again.
    if (mPanel == nullptr && !CvEqualsNull())
        mPanel = GetComponent<UIPanel>();
    return IsAlive(mPanel) ? mPanel : nullptr;
}

bool UIScrollView::get_canMoveHorizontally() const
{
    return movement == kHorizontal || movement == kUnrestricted || (movement == kCustom && customMovement.x != 0.0f);
}

bool UIScrollView::get_canMoveVertically() const
{
    return movement == kVertical || movement == kUnrestricted || (movement == kCustom && customMovement.y != 0.0f);
}

AABB UIScrollView::get_bounds()
{
    if (!mCalculatedBounds)
    {
        mCalculatedBounds = true;
        mTrans = CvEqualsNull() ? nullptr : get_transform();
        // Measured relative to the view's own transform, so moving the view does not make the
        // cached value stale; only changed content does.
        mBounds = NGUIMath::CalculateRelativeWidgetBounds(mTrans, mTrans);
    }
    return mBounds;
}

void UIScrollView::Awake()
{
    // Runs once: a second pass after a move would record the scrolled position as the start that
    // ResetPosition returns to.
    if (mStarted || CvEqualsNull())
        return;
    mStarted = true;
    mTrans = get_transform();
    mStartPosition = mTrans->get_localPosition();
    if (UIPanel* panel = get_panel())
        mStartOffset = panel->get_clipOffset();
}

Vector3f UIScrollView::AllowedMove(Vector3f offset) const
{
    switch (movement)
    {
    case kHorizontal:
        return Vector3f(offset.x, 0.0f, 0.0f);
    case kVertical:
        return Vector3f(0.0f, offset.y, 0.0f);
    case kCustom:
        // The factors scale rather than switch: with customMovement (1, 0) a drag of (10, 4)
        // becomes (10, 0), with (0.5, 1) it becomes (5, 4).
        return Vector3f(offset.x * customMovement.x, offset.y * customMovement.y, 0.0f);
    default:
        return Vector3f(offset.x, offset.y, 0.0f);
    }
}

void UIScrollView::MoveRelative(Vector3f offset)
{
    if (movement == kCustom)
        offset = Vector3f(offset.x, offset.y, 0.0f);
    else
        offset = AllowedMove(offset);
    MoveBy(offset);
    // Tested after the move, on the new clip offset: from -45, a move of +8 gives -53 and runs the
    // list. Each further relative move that ends at or below the limit runs it again.
    if (UIPanel* panel = get_panel(); panel != nullptr && movement == kVertical &&
                                      panel->get_clipOffset().y <= kPulledPastEnd)
        EventDelegate::Execute(onPulledPastEnd);
}

void UIScrollView::MoveBy(Vector3f offset)
{
    if (CvEqualsNull())
        return;
    Awake();
    VexraEngine::Transform* transform = get_transform();
    const Vector3f position = transform->get_localPosition();
    transform->set_localPosition(Vector3f(position.x + offset.x, position.y + offset.y, position.z));
    if (UIPanel* panel = get_panel())
    {
        panel->MarkMovedWithWidgets();
        const Vector2f clip = panel->get_clipOffset();
        // Subtracting cancels the move for the clip window: +30 on the position's y goes with -30
        // on the clip's y.
        panel->set_clipOffset(Vector2f(clip.x - offset.x, clip.y - offset.y));
    }
    // Runs last, so listeners see the position and the clip offset already in step.
    EventDelegate::Execute(onMove);
}

Vector2f UIScrollView::ConstrainOffset()
{
    UIPanel* panel = get_panel();
    if (panel == nullptr)
        return Vector2f(0.0f, 0.0f);
    const AABB content = get_bounds();
    const Vector3f low = VexraEngine::Bounds::get_min(content), high = VexraEngine::Bounds::get_max(content);
    Vector2f offset = panel->CalculateConstrainOffset(Vector2f(low.x, low.y), Vector2f(high.x, high.y));
    // An overhang on a locked axis must not count, or RestrictWithinBounds would shift the content
    // along an axis the view cannot scroll.
    if (!get_canMoveHorizontally())
        offset.x = 0.0f;
    if (!get_canMoveVertically())
        offset.y = 0.0f;
    return offset;
}

bool UIScrollView::RestrictWithinBounds(bool instant)
{
    if (CvEqualsNull())
        return false;
    const Vector2f offset = ConstrainOffset();
    // The limit is on the squared length: an offset of 0.3 (0.09) is left alone, one of 0.4 (0.16)
    // is corrected.
    if (offset.x * offset.x + offset.y * offset.y <= kRestrictThreshold)
        return false;
    // Leftover momentum would make LateUpdate push against the correction.
    mMomentum = Vector3f(0.0f, 0.0f, 0.0f);
    if (instant)
    {
        // A spring still running would go on pulling towards its older target after this move.
        StopSpring();
        MoveBy(Vector3f(offset.x, offset.y, 0.0f));
    }
    else
    {
        const Vector3f position = get_transform()->get_localPosition();
        // The spring takes an absolute local position, hence the current position plus the offset.
        SpringPanel::Begin(get_gameObject(), Vector3f(position.x + offset.x, position.y + offset.y, position.z),
                           kRestrictSpringStrength);
    }
    return true;
}

void UIScrollView::StopSpring()
{
    if (auto* spring = GetComponent<SpringPanel>(); IsAlive(spring))
        spring->set_enabled(false);
}

void UIScrollView::Press(bool pressed)
{
    if (CvEqualsNull())
        return;
    Awake();
    if (pressed)
    {
        mPressed = true;
        mMomentum = Vector3f(0.0f, 0.0f, 0.0f);
        // Content may have changed since the last measurement; one fresh measurement then serves
        // the drags that follow.
        InvalidateBounds();
        StopSpring();
        return;
    }
    mPressed = false;
    if (dragEffect == kNoDragEffect)
        mMomentum = Vector3f(0.0f, 0.0f, 0.0f);
    if (restrictWithinPanel && get_panel() != nullptr)
        RestrictWithinBounds(dragEffect != kMomentumAndSpring);
}

void UIScrollView::Drag(Vector2f delta)
{
    if (CvEqualsNull())
        return;
    float adjustment = 1.0f;
    if (UIRoot* root = get_gameObject()->GetComponentInParent<UIRoot>(); IsAlive(root))
        adjustment = root->GetPixelSizeAdjustment(VexraEngine::Screen::get_width(), VexraEngine::Screen::get_height());
    Vector3f offset = AllowedMove(Vector3f(delta.x * adjustment, delta.y * adjustment, 0.0f));
    const bool restrict = restrictWithinPanel && get_panel() != nullptr;
    if (restrict && dragEffect == kMomentumAndSpring)
    {
        // Pulled past an edge: the content follows at half the move.
        const Vector2f outside = ConstrainOffset();
        // Checked before this move is made, so the drag that first crosses the edge counts in full
        // and the next one is halved.
        if (outside.x * outside.x + outside.y * outside.y > kRestrictThreshold)
            offset = VexraEngine::Vector3::op_Multiply(offset, 0.5f);
    }
    // With momentumAmount 35, steady drags of 10 units give 3.5, 5.25, 6.125 and so on towards 7.
    // The offset used is the one already halved past an edge.
    if (mPressed && dragEffect != kNoDragEffect)
        mMomentum = VexraEngine::Vector3::op_Addition(VexraEngine::Vector3::op_Multiply(mMomentum, 0.5f),
                                                      VexraEngine::Vector3::op_Multiply(offset, 0.01f * momentumAmount));
    MoveBy(offset);
    if (restrict && dragEffect != kMomentumAndSpring)
        RestrictWithinBounds(true);
}

void UIScrollView::LateUpdate()
{
    if (CvEqualsNull() || mPressed)
        return;
    const float left = VexraEngine::Vector3::SqrMagnitude(mMomentum);
    if (left == 0.0f)
        return;
    if (left < kMomentumStop)
    {
        mMomentum = Vector3f(0.0f, 0.0f, 0.0f);
        return;
    }
    // The decay happens inside this call, which lowers mMomentum and returns the step for this
    // frame; nothing else here reduces it gradually.
    const Vector3f glide = NGUIMath::SpringDampen(mMomentum, kMomentumDamping, VexraEngine::Time::get_deltaTime());
    MoveBy(glide);
    if (restrictWithinPanel && get_panel() != nullptr)
    {
        const Vector2f outside = ConstrainOffset();
        if (outside.x * outside.x + outside.y * outside.y > kRestrictThreshold)
            RestrictWithinBounds(dragEffect != kMomentumAndSpring);
    }
}

void UIScrollView::ResetPosition()
{
    // Before Awake the start fields hold only their zero defaults, so there is no position to
    // return to.
    if (CvEqualsNull() || !mStarted)
        return;
    InvalidateBounds();
    mMomentum = Vector3f(0.0f, 0.0f, 0.0f);
    StopSpring();
    get_transform()->set_localPosition(mStartPosition);
    if (UIPanel* panel = get_panel())
    {
        panel->MarkMovedWithWidgets();
        panel->set_clipOffset(mStartOffset);
    }
    EventDelegate::Execute(onMove);
}

// Works from window edges derived from the clip region's centre (x, y) and size (z, w). For
// content from y 0 down to -300 and a window 100 high with its top at 0, spanY is 200; a share of
// 1 wants -200 at the window's top, so the move is +200 and the content rises.
Vector3f UIScrollView::PlacementMove(float x, float y)
{
    UIPanel* panel = get_panel();
    if (panel == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    InvalidateBounds();
    const AABB content = get_bounds();
    const Vector3f low = VexraEngine::Bounds::get_min(content), high = VexraEngine::Bounds::get_max(content);
    const Vector4f clip = panel->get_finalClipRegion();
    const float clipLeft = clip.x - clip.z * 0.5f, clipTop = clip.y + clip.w * 0.5f;
    // A content no larger than the window stays at its top-left.
    const float spanX = std::max(0.0f, (high.x - low.x) - clip.z), spanY = std::max(0.0f, (high.y - low.y) - clip.w);
    // Not a number reads as the start.
    const float shareX = x == x ? std::clamp(x, 0.0f, 1.0f) : 0.0f, shareY = y == y ? std::clamp(y, 0.0f, 1.0f) : 0.0f;
    const float wantLeft = low.x + shareX * spanX;
    const float wantTop = high.y - shareY * spanY;
    // A move of the view by m shifts the window by -m over the content.
    Vector3f move(clipLeft - wantLeft, clipTop - wantTop, 0.0f);
    if (!get_canMoveHorizontally())
        move.x = 0.0f;
    if (!get_canMoveVertically())
        move.y = 0.0f;
    return move;
}

void UIScrollView::ResetToContentPivot()
{
    SetDragAmount(0.0f, 0.0f);
}

void UIScrollView::SetDragAmount(float x, float y)
{
    if (CvEqualsNull())
        return;
    Awake();
    mMomentum = Vector3f(0.0f, 0.0f, 0.0f);
    StopSpring();
    const Vector3f move = PlacementMove(x, y);
    // Content already in place causes no move, so onMove does not run.
    if (move.x != 0.0f || move.y != 0.0f)
        MoveBy(move);
}

UIScrollView* UIDragScrollView::View()
{
    // An assigned view wins; otherwise the search goes up from this object and its result is kept.
    if (scrollView == nullptr && !CvEqualsNull())
        scrollView = get_gameObject()->GetComponentInParent<UIScrollView>();
    return IsAlive(scrollView) ? scrollView : nullptr;
}

void UIDragScrollView::OnPress(bool pressed)
{
    if (UIScrollView* view = View())
        view->Press(pressed);
}

void UIDragScrollView::OnDrag(Vector2f delta)
{
    if (UIScrollView* view = View())
        view->Drag(delta);
}
}  // namespace NGUI
