// The scrollbar: snapping, the thumb's anchors, drags, the page repeat and keys.
#include "UI/Controls/Scrollbar.h"

#include "ScriptingAPI/YieldInstructions.h"
#include "UI/Controls/AxisControls.h"
#include "UI/Core/ChangeSetter.h"

namespace VexraEngine::UI
{
// Turns setter calls, drags, held presses and arrow keys into a position in [0, 1] and shows it
// through the thumb's anchors. These inputs meet in SetThumbPosition, which clamps the raw value,
// has PlaceThumb move the thumb and may raise thumbMoved. PlaceThumb and the drag code need
// trackRect, which FindTrack looks up on enable and whenever the thumb is replaced. A press sets
// trackHeld and starts a PageRepeat coroutine that pages until a drag or release clears the flag;
// OnBeginDrag stores the grabOffset that DragTo later subtracts.
bool PageRepeat::MoveNext()
{
    const int32_t was = state;
    state = -1;
    if (was != 0 && was != 1)
        return false;
    if (!owner->trackHeld)
    {
        owner->StopCoroutine(owner->repeatRoutine);
        return false;
    }
    owner->PageToward(pointer);
    current = cv::New<WaitForEndOfFrame>();
    // Dispose may run inside PageToward, through a thumbMoved listener. Writing 1 would then
    // revive a finished routine.
    if (!disposed)
        state = 1;
    return true;
}

void PageRepeat::Reset()
{
    cv::ThrowByName("System", "NotSupportedException", "a page repeat cannot be restarted");
}

void Scrollbar::Construct()
{
    thumbMoved = cv::New<ThumbEvent>();
    thumbRect = nullptr;
    growthDirection = ScrollbarDirection::TowardRight;
    thumbPosition = 0.0f;
    thumbSize = 0.2f;
    stepCount = 0;
    trackRect = nullptr;
    grabOffset = Vector2f(0.0f, 0.0f);
    repeatRoutine = nullptr;
    trackHeld = false;
    Selectable::Construct();
}

bool Scrollbar::get_isReversed() const
{
    return AxisControls::IsReversed(static_cast<int32_t>(growthDirection));
}

void Scrollbar::set_thumbRect(RectTransform* value)
{
    if (thumbRect == value)
        return;
    thumbRect = value;
    // The new thumb may sit under another parent, so the track is looked up before PlaceThumb
    // tests it.
    FindTrack();
    PlaceThumb();
}

void Scrollbar::set_growthDirection(ScrollbarDirection value)
{
    if (ChangeSetter::StoreValue(growthDirection, value))
        PlaceThumb();
}

float Scrollbar::get_snappedPosition()
{
    float p = thumbPosition;
    // With stepCount 5, 0.6 becomes 2.4, rounds to 2 and gives 0.5. Counts of 0 and 1 skip this,
    // which also avoids dividing by zero.
    if (stepCount > 1)
        p = Mathf::Round(p * static_cast<float>(stepCount - 1)) / static_cast<float>(stepCount - 1);
    return p;
}

void Scrollbar::set_thumbSize(float value)
{
    if (ChangeSetter::StoreValue(thumbSize, Mathf::Clamp01(value)))
        PlaceThumb();
}

void Scrollbar::set_stepCount(int32_t value)
{
    if (!ChangeSetter::StoreValue(stepCount, value))
        return;
    // Feeds the raw position through again, so a changed snap is reported: raw 0.4 with stepCount
    // 3 raises 0.5.
    SetThumbPosition(thumbPosition, true);
    // Still needed when SetThumbPosition returns early. Raw 0.5 is shown at 0 with stepCount 2;
    // changing to 3 snaps it to 0.5, equal to the raw value, so this call alone moves the thumb.
    PlaceThumb();
}

void Scrollbar::ChangeDirection(ScrollbarDirection direction, bool includeRectLayouts)
{
    // Read before the setter overwrites it, since TurnLayout needs both directions.
    const int32_t before = static_cast<int32_t>(growthDirection);
    set_growthDirection(direction);
    if (includeRectLayouts)
        AxisControls::TurnLayout(get_transform(), before, static_cast<int32_t>(direction));
}

void Scrollbar::SetThumbPosition(float input, bool notify)
{
    const float old = thumbPosition;
    thumbPosition = Mathf::Clamp01(input);
    // The old raw value is compared with the new snapped one: with stepCount 3 and raw 0.5, input
    // 0.6 is stored but snaps to 0.5 and ends here.
    if (old == get_snappedPosition())
        return;
    PlaceThumb();
    if (notify)
        thumbMoved->Invoke(get_snappedPosition());
}

void Scrollbar::FindTrack()
{
    Transform* parent = cv::Ref<RectTransform>(thumbRect) != nullptr ? thumbRect->get_parent() : nullptr;
    trackRect = cv::Ref<Transform>(parent) != nullptr ? parent->GetComponent<RectTransform>() : nullptr;
}

void Scrollbar::PlaceThumb()
{
    if (cv::Ref<RectTransform>(trackRect) == nullptr)
        return;
    const int32_t a = get_barAxis();
    // The axis across the bar keeps 0 and 1, so the thumb's anchors span the track's full breadth.
    Vector2f lo(0.0f, 0.0f);
    Vector2f hi(1.0f, 1.0f);
    // The position is spread over the room the thumb leaves free. At position 0.25 and size 0.2, m
    // is 0.2 and the anchors are 0.2 to 0.4, or 0.6 to 0.8 when reversed.
    const float m = get_snappedPosition() * (1.0f - thumbSize);
    float& loA = a == 0 ? lo.x : lo.y;
    float& hiA = a == 0 ? hi.x : hi.y;
    if (get_isReversed())
    {
        loA = 1.0f - m - thumbSize;
        hiA = 1.0f - m;
    }
    else
    {
        loA = m;
        hiA = m + thumbSize;
    }
    thumbRect->set_anchorMin(lo);
    thumbRect->set_anchorMax(hi);
}

bool Scrollbar::AcceptsDrag(EventSystems::PointerData* data)
{
    RequireData(data);
    return IsActive() && CanInteract() && data->buttonKind == EventSystems::PointerButton::Left;
}

void Scrollbar::OnEnable()
{
    Selectable::OnEnable();
    FindTrack();
    // Clamps a loaded position without raising an event. It returns early for a value already in
    // range, hence the separate PlaceThumb.
    SetThumbPosition(thumbPosition, false);
    PlaceThumb();
}

void Scrollbar::OnDisable()
{
    Selectable::OnDisable();
}

void Scrollbar::OnRectTransformDimensionsChange()
{
    Selectable::OnRectTransformDimensionsChange();
    if (IsActive())
        PlaceThumb();
}

void Scrollbar::OnBeginDrag(EventSystems::PointerData* data)
{
    // Cleared before the checks, so paging ends at the routine's next step and does not compete
    // with the drag.
    trackHeld = false;
    if (!AcceptsDrag(data) || cv::Ref<RectTransform>(trackRect) == nullptr)
        return;
    // A drag begun off the thumb keeps this zero, which centres the thumb on the pointer.
    grabOffset = Vector2f(0.0f, 0.0f);
    if (RectTransformUtility::RectangleContainsScreenPoint(thumbRect, data->pointerPosition, data->get_hoverCamera()))
    {
        Vector2f local;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(thumbRect, data->pointerPosition,
                                                                     data->get_pressCamera(), local))
        {
            const Rectf r = thumbRect->get_rect();
            grabOffset = Vector2f(local.x - (r.x + r.width * 0.5f), local.y - (r.y + r.height * 0.5f));
        }
    }
}

void Scrollbar::OnDrag(EventSystems::PointerData* data)
{
    if (!AcceptsDrag(data))
        return;
    if (cv::Ref<RectTransform>(trackRect) != nullptr)
        DragTo(data);
}

void Scrollbar::DragTo(EventSystems::PointerData* data)
{
    if (data->buttonKind != EventSystems::PointerButton::Left || cv::Ref<RectTransform>(trackRect) == nullptr)
        return;
    Vector2f local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(trackRect, data->pointerPosition,
                                                                  data->get_pressCamera(), local))
        return;
    const Rectf track = trackRect->get_rect();
    const Vector2f c(local.x - grabOffset.x - track.x, local.y - grabOffset.y - track.y);
    const Rectf thumb = thumbRect->get_rect();
    const Vector2f delta = thumbRect->get_sizeDelta();
    // The rect's size less sizeDelta is the part spanned by the anchors, so this is that span's
    // low corner. On a 200 wide track with size 0.2 and sizeDelta 20, the rect is 60 and the span
    // 40; c.x 120 gives corner 100, free 160 and position 0.625, or 0.375 for TowardLeft.
    const Vector2f corner(c.x - (thumb.width - delta.x) * 0.5f, c.y - (thumb.height - delta.y) * 0.5f);
    const float length = get_barAxis() == 0 ? track.width : track.height;
    const float free = length * (1.0f - thumbSize);
    // A thumb filling its track, or a track without length, leaves nothing to divide by.
    if (free <= 0.0f)
        return;
    float p = 0.0f;
    switch (growthDirection)
    {
    case ScrollbarDirection::TowardRight:
        p = corner.x / free;
        break;
    case ScrollbarDirection::TowardLeft:
        p = 1.0f - corner.x / free;
        break;
    case ScrollbarDirection::TowardTop:
        p = corner.y / free;
        break;
    case ScrollbarDirection::TowardBottom:
        p = 1.0f - corner.y / free;
        break;
    }
    SetThumbPosition(p, true);
}

void Scrollbar::OnPointerDown(EventSystems::PointerData* data)
{
    if (!AcceptsDrag(data))
        return;
    Selectable::OnPointerDown(data);
    // Must precede StartCoroutine: a first step that found the flag false would end the routine.
    trackHeld = true;
    PageRepeat* routine = cv::New<PageRepeat>();
    routine->pointer = data;
    routine->owner = this;
    repeatRoutine = StartCoroutine(routine);
}

void Scrollbar::PageToward(EventSystems::PointerData* data)
{
    // The routine keeps running while held, but its steps change nothing once the thumb has come
    // under the pointer.
    if (cv::Ref<RectTransform>(thumbRect) == nullptr ||
        RectTransformUtility::RectangleContainsScreenPoint(thumbRect, data->pointerPosition, data->get_hoverCamera()))
        return;
    Vector2f local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(thumbRect, data->pointerPosition,
                                                                  data->get_pressCamera(), local))
        return;
    const float along = get_barAxis() == 0 ? local.x : local.y;
    SetThumbPosition(along < 0.0f ? get_snappedPosition() - thumbSize : get_snappedPosition() + thumbSize, true);
}

void Scrollbar::OnPointerUp(EventSystems::PointerData* data)
{
    RequireData(data);
    Selectable::OnPointerUp(data);
    trackHeld = false;
}

void Scrollbar::OnInitializePotentialDrag(EventSystems::PointerData* data)
{
    RequireData(data);
    data->applyDragThreshold = false;
}

void Scrollbar::OnMove(EventSystems::AxisData* data)
{
    float delta = 0.0f;
    // Counting from the snapped position lands a key press on a neighbouring step: with stepCount
    // 5, raw 0.6 snaps to 0.5 and one step of 0.25 gives 0.75.
    if (AxisControls::StepOrMove(this, data, static_cast<int32_t>(growthDirection), get_keyStep(), delta))
        SetThumbPosition(get_snappedPosition() + delta, true);
}

Selectable* Scrollbar::Neighbour(EventSystems::NavDirection direction)
{
    return AxisControls::Neighbour(this, static_cast<int32_t>(growthDirection), direction);
}
}  // namespace VexraEngine::UI
