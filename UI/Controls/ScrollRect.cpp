// The scroll view: bounds, drags, the wheel, the late-update motion and the bars' layout.
#include "UI/Controls/ScrollRect.h"

#include <cmath>

#include "UI/Core/ChangeSetter.h"
#include "UI/Layout/LayoutRebuildTask.h"

namespace VexraEngine::UI
{
namespace
{
// Seeds the minimum and maximum search in BoundsFromCorners, so the first corner replaces both
// starting values.
constexpr float kLargestFloat = 3.40282347e38f;

// Axis 0 is x and every other value is y, in this helper and the two below it.
float AxisOf(const Vector2f& v, int32_t axis) { return axis == 0 ? v.x : v.y; }
float AxisOf(const Vector3f& v, int32_t axis) { return axis == 0 ? v.x : v.y; }
void SetAxis(Vector2f& v, int32_t axis, float value) { (axis == 0 ? v.x : v.y) = value; }

bool IsZero(const Vector2f& v) { return v.x == 0.0f && v.y == 0.0f; }

// The transform as a rect transform; InvalidCastException for any other transform.
RectTransform* AsRect(Transform* transform)
{
    // Null passes through as null. Only a non-null transform of another class reaches the throw.
    if (transform == nullptr)
        return nullptr;
    RectTransform* rect = cv::As<RectTransform>(transform);
    if (rect == nullptr)
        cv::ThrowInvalidCast(transform->GetClass(), cv::TypeOf<RectTransform>());
    return rect;
}

// The bar's thumbMoved event calls the scroll rect's listener of the axis.
void ListenToBar(Scrollbar* bar, ScrollRect* owner, int32_t axis, bool add)
{
    // Adding and removing must name the same owner and axis, because the listener is bound from
    // that pair on each call.
    auto* listener = axis == 0 ? cv::Bind<&ScrollRect::OnHorizontalBarMoved>(owner)
                               : cv::Bind<&ScrollRect::OnVerticalBarMoved>(owner);
    if (add)
        bar->get_thumbMoved()->AddListener(listener);
    else
        bar->get_thumbMoved()->RemoveListener(listener);
}

void PlaceBarThumb(Scrollbar* bar, float size, float position)
{
    bar->set_thumbSize(size);
    bar->SetThumbPosition(position, true);
}
}  // namespace

void ScrollRect::Construct()
{
    scrollsHorizontally = true;
    scrollsVertically = true;
    movement = MovementKind::Springy;
    springSmoothTime = 0.1f;
    keepsMomentum = true;
    momentumDecayRate = 0.135f;
    wheelFactor = 1.0f;
    positionChanged = cv::New<ScrollPositionEvent>();
    // One slot for each rectangle corner. MeasureContentBounds reuses the array, so measuring does
    // not allocate every frame.
    m_Corners = cv::Array<Vector3f>::New(4);
}

RectTransform* ScrollRect::OwnRect()
{
    if (cv::Ref<RectTransform>(m_OwnRect) == nullptr)
        m_OwnRect = AsRect(get_transform());
    return m_OwnRect;
}

// Gives zero when there is no content, which lets StorePreviousState run from Rebuild without a
// null check of its own.
Vector2f ScrollRect::ContentPosition() const
{
    return cv::Ref<RectTransform>(scrolledContent) == nullptr ? Vector2f(0.0f, 0.0f)
                                                              : scrolledContent->get_anchoredPosition();
}

void ScrollRect::set_viewArea(RectTransform* value)
{
    viewArea = value;
    MarkLayoutAndRebuild();
}

void ScrollRect::set_horizontalBar(Scrollbar* value)
{
    // The old bar must be detached before the field is overwritten, since afterwards there is no
    // reference left to remove the listener from.
    if (cv::Ref<Scrollbar>(horizontalBar) != nullptr)
        ListenToBar(horizontalBar, this, 0, false);
    horizontalBar = value;
    if (cv::Ref<Scrollbar>(horizontalBar) != nullptr)
        ListenToBar(horizontalBar, this, 0, true);
    MarkLayoutAndRebuild();
}

void ScrollRect::set_verticalBar(Scrollbar* value)
{
    if (cv::Ref<Scrollbar>(verticalBar) != nullptr)
        ListenToBar(verticalBar, this, 1, false);
    verticalBar = value;
    if (cv::Ref<Scrollbar>(verticalBar) != nullptr)
        ListenToBar(verticalBar, this, 1, true);
    MarkLayoutAndRebuild();
}

void ScrollRect::set_horizontalBarVisibility(BarVisibility value)
{
    horizontalBarVisibility = value;
    // The visibility kind feeds the flags that CacheLayoutRefs computes during Rebuild, so marking
    // the layout alone would leave those flags stale.
    MarkLayoutAndRebuild();
}

void ScrollRect::set_verticalBarVisibility(BarVisibility value)
{
    verticalBarVisibility = value;
    MarkLayoutAndRebuild();
}

void ScrollRect::set_horizontalBarGap(float value)
{
    horizontalBarGap = value;
    // The gap is read directly by the layout methods and is not part of what CacheLayoutRefs
    // stores, so no canvas rebuild registration is needed.
    MarkLayout();
}

void ScrollRect::set_verticalBarGap(float value)
{
    verticalBarGap = value;
    MarkLayout();
}

void ScrollRect::MarkLayoutAndRebuild()
{
    if (!IsActive())
        return;
    CanvasRebuildQueue::RegisterForLayoutRebuild(this);
    LayoutRebuildTask::MarkForRebuild(OwnRect());
}

void ScrollRect::MarkLayout()
{
    if (!IsActive())
        return;
    LayoutRebuildTask::MarkForRebuild(OwnRect());
}

// Counts as inactive while there is no content. The pointer handlers rely on this: once the check
// passes they use scrolledContent without testing it again.
bool ScrollRect::IsActive()
{
    return UIComponentBase::IsActive() && cv::Ref<RectTransform>(scrolledContent) != nullptr;
}

// Falls back to the scroll rect's own transform when no view area is set, so callers get a rect to
// measure against either way.
RectTransform* ScrollRect::get_viewRect()
{
    if (cv::Ref<RectTransform>(m_ViewRect) == nullptr)
        m_ViewRect = viewArea;
    if (cv::Ref<RectTransform>(m_ViewRect) == nullptr)
        m_ViewRect = AsRect(get_transform());
    return m_ViewRect;
}

// Turns the distance dragged past the edge into a smaller visible one that keeps its sign and
// approaches viewSize without reaching it. With a view of 100, an overshoot of 100 gives (1 - 1 /
// 1.55) * 100, about 35.5. The view size must be above zero.
float ScrollRect::RubberBand(float overshoot, float viewSize)
{
    const float sign = overshoot >= 0.0f ? 1.0f : -1.0f;
    return (1.0f - 1.0f / (std::fabs(overshoot) * 0.55f / viewSize + 1.0f)) * viewSize * sign;
}

void ScrollRect::FitContentToView(const AABB& view, Vector2f pivot, Vector3f& size, Vector3f& centre)
{
    const Vector3f viewSize = Bounds::get_size(view);
    const float excessX = viewSize.x - size.x;
    const float excessY = viewSize.y - size.y;
    if (excessX > 0.0f)
    {
        centre.x -= excessX * (pivot.x - 0.5f);
        size.x = viewSize.x;
    }
    if (excessY > 0.0f)
    {
        centre.y -= excessY * (pivot.y - 0.5f);
        size.y = viewSize.y;
    }
}

// Takes the smallest and largest transformed coordinates, so content that is rotated relative to
// the view still gets an axis-aligned box that encloses it.
AABB ScrollRect::BoundsFromCorners(cv::Array<Vector3f>* corners, const Matrix4x4f& toLocal)
{
    Vector3f low(kLargestFloat, kLargestFloat, kLargestFloat);
    Vector3f high(-kLargestFloat, -kLargestFloat, -kLargestFloat);
    for (int32_t i = 0; i < 4; ++i)
    {
        const Vector3f p = Matrix4x4::MultiplyPoint3x4(toLocal, (*corners)[i]);
        low = Vector3::Min(p, low);
        high = Vector3::Max(p, high);
    }
    // Starts as a zero-sized box at the low corner and grows to take in the high one, which saves
    // computing centre and size by hand.
    AABB box = Bounds::Make(low, Vector3f(0.0f, 0.0f, 0.0f));
    Bounds::Encapsulate(&box, high);
    return box;
}

// The result is in the view's local space, the same space as viewBounds, so the two boxes can be
// compared edge by edge. Without content it is an empty box at the origin.
AABB ScrollRect::MeasureContentBounds()
{
    if (cv::Ref<RectTransform>(scrolledContent) == nullptr)
        return AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    if (m_Corners == nullptr)
        m_Corners = cv::Array<Vector3f>::New(4);
    scrolledContent->GetWorldCorners(m_Corners);
    return BoundsFromCorners(m_Corners, get_viewRect()->get_worldToLocalMatrix());
}

// Measures both boxes without padding the content. The layout methods use this form, while
// scrolling goes through RefreshBounds.
void ScrollRect::RecomputeBounds()
{
    const Rectf view = get_viewRect()->get_rect();
    // The rect gives its minimum corner, while the bounds want a centre. A rect with x = -50 and
    // width 100 is centred at 0.
    viewBounds = Bounds::Make(Vector3f(view.x + view.width * 0.5f, view.y + view.height * 0.5f, 0.0f),
                              Vector3f(view.width, view.height, 0.0f));
    contentBounds = MeasureContentBounds();
}

void ScrollRect::RefreshBounds()
{
    RecomputeBounds();
    if (cv::Ref<RectTransform>(scrolledContent) == nullptr)
        return;
    Vector3f size = Bounds::get_size(contentBounds);
    Vector3f centre = contentBounds.m_Center;
    FitContentToView(viewBounds, scrolledContent->get_pivot(), size, centre);
    contentBounds = Bounds::Make(centre, size);
    // A content that shrank inside a bounded view is not moved back here: the next frame's
    // overflow correction does that.
}

// Returns the correction that would bring the content back to the view's edge if it were first
// moved by delta; nothing is moved here. With a view of 0 to 100 and content that would end up at
// -150 to 50, the x offset is 50. It reads the stored bounds, so they must be fresh, and delta
// must be relative to the position they were measured at.
Vector2f ScrollRect::OverflowOffset(Vector2f delta)
{
    Vector2f offset(0.0f, 0.0f);
    if (movement == MovementKind::Free)
        return offset;
    Vector3f cmin = Bounds::get_min(contentBounds);
    Vector3f cmax = Bounds::get_max(contentBounds);
    const Vector3f vmin = Bounds::get_min(viewBounds);
    const Vector3f vmax = Bounds::get_max(viewBounds);
    if (scrollsHorizontally)
    {
        cmin.x += delta.x;
        cmax.x += delta.x;
        // After RefreshBounds the content is at least as large as the view, so a gap cannot be
        // open on both sides at once and one branch is enough.
        if (cmin.x > vmin.x)
            offset.x = vmin.x - cmin.x;
        else if (cmax.x < vmax.x)
            offset.x = vmax.x - cmax.x;
    }
    if (scrollsVertically)
    {
        cmin.y += delta.y;
        cmax.y += delta.y;
        if (cmax.y < vmax.y)
            offset.y = vmax.y - cmax.y;
        else if (cmin.y > vmin.y)
            offset.y = vmin.y - cmin.y;
    }
    return offset;
}

// Requires content, which the callers have checked. An axis with scrolling switched off keeps its
// current coordinate whatever the caller asks for. The bounds are measured again only when the
// position really changes.
void ScrollRect::MoveContentTo(Vector2f position)
{
    const Vector2f current = scrolledContent->get_anchoredPosition();
    if (!scrollsHorizontally)
        position.x = current.x;
    if (!scrollsVertically)
        position.y = current.y;
    if (position.x != current.x || position.y != current.y)
    {
        scrolledContent->set_anchoredPosition(position);
        RefreshBounds();
    }
}

void ScrollRect::OnScroll(EventSystems::PointerData* data)
{
    if (!IsActive())
        return;
    EnsureLayoutDone();
    RefreshBounds();
    Vector2f delta = data->scrollAmount;
    // A positive vertical wheel amount has to lower the content's y, so that the view travels
    // towards its top.
    delta.y = -delta.y;
    if (scrollsVertically && !scrollsHorizontally)
    {
        // With a single scrolling axis, the stronger of the two wheel directions drives it. A
        // scrollAmount of (3, 1) is (3, -1) after the flip and becomes (0, 3) for a view that only
        // scrolls vertically.
        if (std::fabs(delta.x) > std::fabs(delta.y))
            delta.y = delta.x;
        delta.x = 0.0f;
    }
    if (scrollsHorizontally && !scrollsVertically)
    {
        if (std::fabs(delta.y) > std::fabs(delta.x))
            delta.x = delta.y;
        delta.y = 0.0f;
    }
    const Vector2f current = scrolledContent->get_anchoredPosition();
    Vector2f position(current.x + delta.x * wheelFactor, current.y + delta.y * wheelFactor);
    // Only bounded movement is cut off at the edge here. A springy view may be wheeled past it,
    // and LateUpdate then pulls it back.
    if (movement == MovementKind::Bounded)
    {
        const Vector2f offset = OverflowOffset(Vector2f(position.x - current.x, position.y - current.y));
        position = Vector2f(position.x + offset.x, position.y + offset.y);
    }
    MoveContentTo(position);
    RefreshBounds();
}

void ScrollRect::OnInitializePotentialDrag(EventSystems::PointerData* data)
{
    if (data->buttonKind != EventSystems::PointerButton::Left)
        return;
    // Stops content that is still coasting, which LateUpdate would otherwise keep moving until
    // dragInProgress is set.
    contentSpeed = Vector2f(0.0f, 0.0f);
}

void ScrollRect::OnBeginDrag(EventSystems::PointerData* data)
{
    if (data->buttonKind != EventSystems::PointerButton::Left || !IsActive())
        return;
    // The start cursor is taken in the view's local space and the content position is stored with
    // it. OnDrag works from this pair, so both must belong to the same moment.
    RefreshBounds();
    Vector2f cursor(0.0f, 0.0f);
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(get_viewRect(), data->pointerPosition,
                                                                  data->get_pressCamera(), cursor))
        cursor = Vector2f(0.0f, 0.0f);
    dragStartCursor = cursor;
    dragStartContent = scrolledContent->get_anchoredPosition();
    dragInProgress = true;
}

void ScrollRect::OnEndDrag(EventSystems::PointerData* data)
{
    // There is no IsActive check here, so the drag flag is cleared even if the content went away
    // during the drag.
    if (data->buttonKind != EventSystems::PointerButton::Left)
        return;
    dragInProgress = false;
}

void ScrollRect::OnDrag(EventSystems::PointerData* data)
{
    if (data->buttonKind != EventSystems::PointerButton::Left || !IsActive())
        return;
    Vector2f cursor(0.0f, 0.0f);
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(get_viewRect(), data->pointerPosition,
                                                                  data->get_pressCamera(), cursor))
        return;
    RefreshBounds();
    // The position is built from the drag's start rather than from the previous event, so rounding
    // and edge corrections do not add up over a long drag.
    Vector2f position(dragStartContent.x + cursor.x - dragStartCursor.x,
                      dragStartContent.y + cursor.y - dragStartCursor.y);
    const Vector2f current = scrolledContent->get_anchoredPosition();
    const Vector2f offset = OverflowOffset(Vector2f(position.x - current.x, position.y - current.y));
    // Adding the offset puts the content exactly on the edge. That is the final position for
    // bounded movement; in free movement the offset is zero.
    position = Vector2f(position.x + offset.x, position.y + offset.y);
    // From the edge, the springy view lets the content out again by the damped distance. If x is
    // dragged 100 too far in a view of 100, offset.x is -100, RubberBand gives about -35.5, and
    // subtracting it leaves the content 35.5 past the edge.
    if (movement == MovementKind::Springy)
    {
        const Vector3f viewSize = Bounds::get_size(viewBounds);
        if (offset.x != 0.0f)
            position.x -= RubberBand(offset.x, viewSize.x);
        if (offset.y != 0.0f)
            position.y -= RubberBand(offset.y, viewSize.y);
    }
    MoveContentTo(position);
}

// Runs the motion that no pointer event drives: spring back, momentum, and speed tracking during a
// drag. It then reports any change since the last stored state. Layout has to be finished before
// the bounds are measured, and the bounds must be measured before the overflow is computed.
void ScrollRect::LateUpdate()
{
    if (cv::Ref<RectTransform>(scrolledContent) == nullptr)
        return;
    EnsureLayoutDone();
    UpdateBarVisibility();
    RefreshBounds();
    // Unscaled time keeps the scrolling motion independent of the game's time scale.
    const float dt = Time::get_unscaledDeltaTime();
    Vector2f offset = OverflowOffset(Vector2f(0.0f, 0.0f));
    if (!dragInProgress && (!IsZero(offset) || !IsZero(contentSpeed)))
    {
        const Vector2f anchored = scrolledContent->get_anchoredPosition();
        Vector2f position = anchored;
        for (int32_t axis = 0; axis < 2; ++axis)
        {
            // Each axis chooses its own motion, so one can spring back while the other still
            // coasts.
            if (movement == MovementKind::Springy && AxisOf(offset, axis) != 0.0f)
            {
                float speed = AxisOf(contentSpeed, axis);
                // SmoothDamp reads and updates speed, which is why it is written back to
                // contentSpeed below and carried into the next frame. The target is the current
                // position plus the overflow, that is, the edge itself.
                SetAxis(position, axis,
                        Mathf::SmoothDamp(AxisOf(anchored, axis), AxisOf(anchored, axis) + AxisOf(offset, axis), speed,
                                          springSmoothTime, INFINITY, dt));
                if (std::fabs(speed) < 1.0f)
                    speed = 0.0f;
                SetAxis(contentSpeed, axis, speed);
            }
            else if (keepsMomentum)
            {
                // Raising the rate to the power of dt makes the decay independent of the frame
                // rate. At the default 0.135, a speed of 1000 falls to 135 after one second,
                // whether in one step or in many.
                float speed = AxisOf(contentSpeed, axis) * Mathf::Pow(momentumDecayRate, dt);
                // Exponential decay never reaches zero by itself, so speeds below one unit per
                // second are cut off and the motion can end.
                if (std::fabs(speed) < 1.0f)
                    speed = 0.0f;
                SetAxis(contentSpeed, axis, speed);
                SetAxis(position, axis, AxisOf(position, axis) + speed * dt);
            }
            else
            {
                SetAxis(contentSpeed, axis, 0.0f);
            }
        }
        // The new position is applied only if at least one axis still has speed after the cut-offs
        // above.
        if (!IsZero(contentSpeed))
        {
            if (movement == MovementKind::Bounded)
            {
                // The bounds still describe the content at anchored, so the planned step is passed
                // as the delta.
                offset = OverflowOffset(Vector2f(position.x - anchored.x, position.y - anchored.y));
                position = Vector2f(position.x + offset.x, position.y + offset.y);
            }
            MoveContentTo(position);
        }
    }
    // While dragging, the speed follows the content's measured movement, so that momentum can
    // carry on from it after release. Blending smooths out uneven events: at dt = 0.02 the speed
    // moves a fifth of the way to the measured value. The dt test prevents a division by zero.
    if (dragInProgress && keepsMomentum && dt > 0.0f)
    {
        const Vector2f anchored = scrolledContent->get_anchoredPosition();
        const Vector2f measured((anchored.x - previousContentPosition.x) / dt,
                                (anchored.y - previousContentPosition.y) / dt);
        contentSpeed = Vector2::Lerp(contentSpeed, measured, dt * 10.0f);
    }
    // The previous state is stored only after a difference is found, so an idle view neither
    // updates its bars nor raises positionChanged.
    if (Bounds::op_Inequality(viewBounds, previousViewBounds) ||
        Bounds::op_Inequality(contentBounds, previousContentBounds) ||
        Vector2::op_Inequality(scrolledContent->get_anchoredPosition(), previousContentPosition))
    {
        SyncScrollbars(offset);
        positionChanged->Invoke(get_scrollFraction());
        StorePreviousState();
    }
}

// Gives the share of the hidden width lying before the view's left edge. With a view of 0 to 100
// and content from -50 to 250, it is 50 / 200 = 0.25. Content pulled past an edge gives values
// outside 0 to 1, since nothing is clamped here.
float ScrollRect::get_horizontalFraction()
{
    RefreshBounds();
    const Vector3f contentSize = Bounds::get_size(contentBounds);
    const Vector3f viewSize = Bounds::get_size(viewBounds);
    const float viewMin = Bounds::get_min(viewBounds).x;
    const float contentMin = Bounds::get_min(contentBounds).x;
    // Content that fits has no hidden width to divide by, so the answer is only one end or the
    // other.
    if (contentSize.x <= viewSize.x)
        return viewMin > contentMin ? 1.0f : 0.0f;
    return (viewMin - contentMin) / (contentSize.x - viewSize.x);
}

// Works like the horizontal fraction but along y: 0 means the lower edges of content and view
// meet, 1 the upper ones.
float ScrollRect::get_verticalFraction()
{
    RefreshBounds();
    const Vector3f contentSize = Bounds::get_size(contentBounds);
    const Vector3f viewSize = Bounds::get_size(viewBounds);
    const float viewMin = Bounds::get_min(viewBounds).y;
    const float contentMin = Bounds::get_min(contentBounds).y;
    if (contentSize.y <= viewSize.y)
        return viewMin > contentMin ? 1.0f : 0.0f;
    return (viewMin - contentMin) / (contentSize.y - viewSize.y);
}

// The inverse of the fraction getters. It finds where the content's minimum edge should lie and
// shifts the local position by the difference. With 200 hidden, the view's minimum at 0 and value
// 0.25, that edge goes to -50. Unlike MoveContentTo, it also moves an axis whose scrolling is
// switched off.
void ScrollRect::SetScrollFraction(float value, int32_t axis)
{
    EnsureLayoutDone();
    RefreshBounds();
    if (cv::Ref<RectTransform>(scrolledContent) == nullptr)
        return;
    const float hidden = AxisOf(Bounds::get_size(contentBounds), axis) - AxisOf(Bounds::get_size(viewBounds), axis);
    const float targetMin = AxisOf(Bounds::get_min(viewBounds), axis) - value * hidden;
    Vector3f local = scrolledContent->get_localPosition();
    const float current = AxisOf(local, axis);
    const float wanted = current + targetMin - AxisOf(Bounds::get_min(contentBounds), axis);
    // Differences of up to 0.01 are ignored, and in that case the current speed is kept too.
    if (std::fabs(current - wanted) <= 0.01f)
        return;
    (axis == 0 ? local.x : local.y) = wanted;
    scrolledContent->set_localPosition(local);
    // Without this, leftover momentum would carry the content away from the position just
    // requested.
    SetAxis(contentSpeed, axis, 0.0f);
    RefreshBounds();
}

// The thumb covers the visible share of the content and shrinks while the content is pulled past
// its edge. A view of 100 over content of 400 gives 0.25; with 40 of overflow it gives 60 / 400 =
// 0.15. Content of zero size gets a full thumb.
void ScrollRect::SyncScrollbars(Vector2f offset)
{
    const Vector3f contentSize = Bounds::get_size(contentBounds);
    const Vector3f viewSize = Bounds::get_size(viewBounds);
    if (cv::Ref<Scrollbar>(horizontalBar) != nullptr)
    {
        PlaceBarThumb(horizontalBar,
                      contentSize.x > 0.0f ? Mathf::Clamp01((viewSize.x - std::fabs(offset.x)) / contentSize.x) : 1.0f,
                      get_horizontalFraction());
    }
    if (cv::Ref<Scrollbar>(verticalBar) != nullptr)
    {
        PlaceBarThumb(verticalBar,
                      contentSize.y > 0.0f ? Mathf::Clamp01((viewSize.y - std::fabs(offset.y)) / contentSize.y) : 1.0f,
                      get_verticalFraction());
    }
}

void ScrollRect::StorePreviousState()
{
    previousContentPosition = ContentPosition();
    previousViewBounds = viewBounds;
    previousContentBounds = contentBounds;
}

// Forces a layout pass if none has completed since the view was last enabled, because bounds
// measured earlier could be meaningless. The second test avoids starting a canvas update from
// inside a running layout rebuild.
void ScrollRect::EnsureLayoutDone()
{
    if (!layoutRebuilt && !CanvasRebuildQueue::IsRebuildingLayout())
        Canvas::ForceUpdateCanvases();
}

bool ScrollRect::NeedsHorizontalScroll()
{
    // Outside play mode both axes count as needing to scroll, so bars with automatic visibility
    // stay visible.
    if (!Application::get_isPlaying())
        return true;
    // Content padded to the view's size can differ from it by rounding, and the margin keeps that
    // from counting as overflow.
    return Bounds::get_size(contentBounds).x > Bounds::get_size(viewBounds).x + 0.01f;
}

bool ScrollRect::NeedsVerticalScroll()
{
    if (!Application::get_isPlaying())
        return true;
    return Bounds::get_size(contentBounds).y > Bounds::get_size(viewBounds).y + 0.01f;
}

void ScrollRect::ShowBarIfNeeded(bool needed, bool enabled, BarVisibility visibility, Scrollbar* bar)
{
    if (cv::Ref<Scrollbar>(bar) == nullptr)
        return;
    // A permanent bar follows whether its axis may scroll. The other kinds look only at whether
    // the content overflows.
    const bool shown = visibility == BarVisibility::AlwaysShown ? enabled : needed;
    GameObject* object = bar->get_gameObject();
    // SetActive is called only on a real change, since this runs every frame from LateUpdate.
    if (object->get_activeSelf() != shown)
        object->SetActive(shown);
}

void ScrollRect::UpdateBarVisibility()
{
    ShowBarIfNeeded(NeedsVerticalScroll(), scrollsVertically, verticalBarVisibility, verticalBar);
    ShowBarIfNeeded(NeedsHorizontalScroll(), scrollsHorizontally, horizontalBarVisibility, horizontalBar);
}

// Collects what the layout methods need, so it must run in the stage before them. Each expand flag
// belongs to the bar of that name: a horizontal bar takes height from the view and a vertical bar
// takes width.
void ScrollRect::CacheLayoutRefs()
{
    m_HorizontalBarRect = cv::Ref<Scrollbar>(horizontalBar) == nullptr
                              ? nullptr
                              : cv::As<RectTransform>(horizontalBar->get_transform());
    m_VerticalBarRect = cv::Ref<Scrollbar>(verticalBar) == nullptr ? nullptr
                                                                   : cv::As<RectTransform>(verticalBar->get_transform());
    Transform* own = get_transform();
    // The layout may resize the view only if it and the bars are direct children of this object.
    // When the view is the scroll rect's own transform this is false, so the scroll rect never
    // resizes itself.
    const bool allChildren = get_viewRect()->get_parent() == own &&
                             (m_HorizontalBarRect == nullptr || m_HorizontalBarRect->get_parent() == own) &&
                             (m_VerticalBarRect == nullptr || m_VerticalBarRect->get_parent() == own);
    expandsHorizontally = allChildren && m_HorizontalBarRect != nullptr &&
                          horizontalBarVisibility == BarVisibility::GrowViewWhenHidden;
    expandsVertically =
        allChildren && m_VerticalBarRect != nullptr && verticalBarVisibility == BarVisibility::GrowViewWhenHidden;
    horizontalBarHeight = m_HorizontalBarRect == nullptr ? 0.0f : m_HorizontalBarRect->get_rect().height;
    verticalBarWidth = m_VerticalBarRect == nullptr ? 0.0f : m_VerticalBarRect->get_rect().width;
}

// Starts with the view filling its parent and takes room away for each bar that proves necessary.
// Every step changes the view's size, so the bounds are measured again before the next decision.
void ScrollRect::ApplyLayoutHorizontal()
{
    RectTransform* view = get_viewRect();
    if (expandsHorizontally || expandsVertically)
    {
        view->set_anchorMin(Vector2f(0.0f, 0.0f));
        view->set_anchorMax(Vector2f(1.0f, 1.0f));
        view->set_sizeDelta(Vector2f(0.0f, 0.0f));
        view->set_anchoredPosition(Vector2f(0.0f, 0.0f));
        LayoutRebuildTask::RebuildNow(scrolledContent);
        RecomputeBounds();
    }
    if (expandsVertically && NeedsVerticalScroll())
    {
        // With the anchors stretched over the parent, sizeDelta is the difference from the
        // parent's size, so a bar of 20 with a gap of 2 makes the view 22 narrower.
        view->set_sizeDelta(Vector2f(-(verticalBarWidth + verticalBarGap), view->get_sizeDelta().y));
        // The narrower view can change the content's own layout, for example its height, so the
        // content is rebuilt before it is measured.
        LayoutRebuildTask::RebuildNow(scrolledContent);
        RecomputeBounds();
    }
    if (expandsHorizontally && NeedsHorizontalScroll())
    {
        view->set_sizeDelta(Vector2f(view->get_sizeDelta().x, -(horizontalBarHeight + horizontalBarGap)));
        RecomputeBounds();
    }
    // Room taken by the horizontal bar can make content overflow vertically that fitted before. In
    // a 200 by 200 area, content of 250 by 195 with bars of 20 first needs only the horizontal
    // bar; the height then drops to 180, 195 no longer fits, and the width is reduced as well.
    if (expandsVertically && NeedsVerticalScroll() && view->get_sizeDelta().x == 0.0f && view->get_sizeDelta().y < 0.0f)
        view->set_sizeDelta(Vector2f(-(verticalBarWidth + verticalBarGap), view->get_sizeDelta().y));
}

// Runs on the view size left by ApplyLayoutHorizontal, which the bar lengths depend on.
void ScrollRect::ApplyLayoutVertical()
{
    PlaceScrollbars();
    RecomputeBounds();
}

void ScrollRect::PlaceScrollbars()
{
    // The horizontal bar's length depends on the vertical bar, hence the crossed flag. It spans
    // the full width, less the vertical bar and its gap when that bar is needed, so the two do not
    // overlap in the corner. Only x values are replaced, which keeps the bar's own height and
    // vertical placement.
    if (expandsVertically && cv::Ref<RectTransform>(m_HorizontalBarRect) != nullptr)
    {
        RectTransform* bar = m_HorizontalBarRect;
        bar->set_anchorMin(Vector2f(0.0f, bar->get_anchorMin().y));
        bar->set_anchorMax(Vector2f(1.0f, bar->get_anchorMax().y));
        bar->set_anchoredPosition(Vector2f(0.0f, bar->get_anchoredPosition().y));
        const float width = NeedsVerticalScroll() ? -(verticalBarWidth + verticalBarGap) : 0.0f;
        bar->set_sizeDelta(Vector2f(width, bar->get_sizeDelta().y));
    }
    if (expandsHorizontally && cv::Ref<RectTransform>(m_VerticalBarRect) != nullptr)
    {
        RectTransform* bar = m_VerticalBarRect;
        bar->set_anchorMin(Vector2f(bar->get_anchorMin().x, 0.0f));
        bar->set_anchorMax(Vector2f(bar->get_anchorMax().x, 1.0f));
        bar->set_anchoredPosition(Vector2f(bar->get_anchoredPosition().x, 0.0f));
        const float height = NeedsHorizontalScroll() ? -(horizontalBarHeight + horizontalBarGap) : 0.0f;
        bar->set_sizeDelta(Vector2f(bar->get_sizeDelta().x, height));
    }
}

void ScrollRect::Rebuild(RebuildStage stage)
{
    if (stage == RebuildStage::BeforeLayout)
    {
        CacheLayoutRefs();
    }
    else if (stage == RebuildStage::AfterLayout)
    {
        RefreshBounds();
        SyncScrollbars(Vector2f(0.0f, 0.0f));
        // Storing the state here makes the result of the layout the new baseline, so LateUpdate
        // does not report it as scrolling.
        StorePreviousState();
        layoutRebuilt = true;
    }
}

void ScrollRect::OnEnable()
{
    UIComponentBase::OnEnable();
    if (cv::Ref<Scrollbar>(horizontalBar) != nullptr)
        ListenToBar(horizontalBar, this, 0, true);
    if (cv::Ref<Scrollbar>(verticalBar) != nullptr)
        ListenToBar(verticalBar, this, 1, true);
    CanvasRebuildQueue::RegisterForLayoutRebuild(this);
}

void ScrollRect::OnDisable()
{
    CanvasRebuildQueue::UnregisterFromRebuild(this);
    if (cv::Ref<Scrollbar>(horizontalBar) != nullptr)
        ListenToBar(horizontalBar, this, 0, false);
    if (cv::Ref<Scrollbar>(verticalBar) != nullptr)
        ListenToBar(verticalBar, this, 1, false);
    // Makes EnsureLayoutDone force a fresh layout after the next enable, until Rebuild has reached
    // its last stage again.
    layoutRebuilt = false;
    contentSpeed = Vector2f(0.0f, 0.0f);
    // Called directly instead of through MarkLayout, whose IsActive check would skip it when there
    // is no content.
    LayoutRebuildTask::MarkForRebuild(OwnRect());
    UIComponentBase::OnDisable();
}
}  // namespace VexraEngine::UI
