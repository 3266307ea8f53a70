// The slider: its value and range, the fill and knob anchors, presses, drags and keys.
#include "UI/Controls/Slider.h"

#include "UI/Controls/AxisControls.h"
#include "UI/Core/ChangeSetter.h"
#include "UI/Graphics/Image.h"

namespace VexraEngine::UI
{
// Keeps an amount between two limits and shows it by moving the anchors of a fill rect and a knob
// rect inside their parents. Limit changes and key steps go through SetAmount, which clamps,
// stores, places the parts and then tells the listeners; a pointer position is first turned into a
// fraction of the track. FindTracks has to run before PlaceParts and DragTo whenever a part
// changes, because both work from the parents it caches. Animation writes the fields directly, so
// that path compares the new amount with what the parts still show.
void Slider::Construct()
{
    amountChanged = cv::New<AmountEvent>();
    fillArea = knobRect = nullptr;
    growthDirection = SliderDirection::TowardRight;
    lowest = 0.0f;
    highest = 1.0f;
    integersOnly = false;
    rawAmount = 0.0f;
    fillImageCache = nullptr;
    fillNode = knobNode = nullptr;
    fillTrack = knobTrack = nullptr;
    grabOffset = Vector2f(0.0f, 0.0f);
    Selectable::Construct();
}

bool Slider::get_isReversed() const
{
    return AxisControls::IsReversed(static_cast<int32_t>(growthDirection));
}

// The tracks are looked up again before placing, since the new rect may have another parent or
// carry another image.
void Slider::set_fillArea(RectTransform* value)
{
    if (fillArea == value)
        return;
    fillArea = value;
    FindTracks();
    PlaceParts();
}

void Slider::set_knobRect(RectTransform* value)
{
    if (knobRect == value)
        return;
    knobRect = value;
    FindTracks();
    PlaceParts();
}

void Slider::set_growthDirection(SliderDirection value)
{
    if (ChangeSetter::StoreValue(growthDirection, value))
        PlaceParts();
}

void Slider::set_lowest(float value)
{
    if (!ChangeSetter::StoreValue(lowest, value))
        return;
    // Passing the stored amount back in clamps it to the new limit, and listeners hear of it only
    // if it moved.
    SetAmount(rawAmount, true);
    // Still needed when the amount fits the new range, as SetAmount then returns before placing.
    // With 0.5 in 0 to 1, lowering the minimum to -1 keeps 0.5 but moves the fraction from 0.5 to
    // 0.75.
    PlaceParts();
}

void Slider::set_highest(float value)
{
    if (!ChangeSetter::StoreValue(highest, value))
        return;
    SetAmount(rawAmount, true);
    PlaceParts();
}

void Slider::set_integersOnly(bool value)
{
    if (!ChangeSetter::StoreValue(integersOnly, value))
        return;
    SetAmount(rawAmount, true);
    PlaceParts();
}

float Slider::get_amount()
{
    return integersOnly ? Mathf::Round(rawAmount) : rawAmount;
}

float Slider::get_fraction()
{
    // A range without width has no meaningful fraction, so the parts sit at the start.
    if (Mathf::Approximately(lowest, highest))
        return 0.0f;
    return Mathf::InverseLerp(lowest, highest, get_amount());
}

void Slider::set_fraction(float value)
{
    set_amount(lowest + (highest - lowest) * Mathf::Clamp01(value));
}

void Slider::ChangeDirection(SliderDirection direction, bool includeRectLayouts)
{
    // Read before the setter overwrites it: TurnLayout needs both the old and the new direction.
    const int32_t before = static_cast<int32_t>(growthDirection);
    set_growthDirection(direction);
    if (includeRectLayouts)
        AxisControls::TurnLayout(get_transform(), before, static_cast<int32_t>(direction));
}

float Slider::ClampAmount(float input)
{
    const float v = Mathf::Clamp(input, lowest, highest);
    return integersOnly ? Mathf::Round(v) : v;
}

// The comparison uses the clamped value, so pushing past a limit already reached neither places
// nor notifies. Parts are placed before the event, so listeners find them up to date.
void Slider::SetAmount(float input, bool notify)
{
    const float v = ClampAmount(input);
    if (rawAmount == v)
        return;
    rawAmount = v;
    PlaceParts();
    if (notify)
        amountChanged->Invoke(v);
}

void Slider::FindTracks()
{
    if (cv::Ref<RectTransform>(fillArea) != nullptr)
    {
        fillNode = fillArea->get_transform();
        fillImageCache = fillArea->GetComponent<Image>();
        if (Transform* parent = fillNode->get_parent(); cv::Ref<Transform>(parent) != nullptr)
            fillTrack = parent->GetComponent<RectTransform>();
    }
    else
    {
        fillTrack = nullptr;
        fillImageCache = nullptr;
    }
    if (cv::Ref<RectTransform>(knobRect) != nullptr)
    {
        knobNode = knobRect->get_transform();
        if (Transform* parent = knobNode->get_parent(); cv::Ref<Transform>(parent) != nullptr)
            knobTrack = parent->GetComponent<RectTransform>();
    }
    else
        knobTrack = nullptr;
}

// Anchors are fractions of the parent, so the fraction goes straight into them. At 0.3 a fill
// spans 0 to 0.3, or 0.7 to 1 when reversed.
void Slider::PlaceParts()
{
    const int32_t a = get_barAxis();
    const float f = get_fraction();
    if (cv::Ref<RectTransform>(fillTrack) != nullptr)
    {
        Vector2f lo(0.0f, 0.0f);
        Vector2f hi(1.0f, 1.0f);
        // A partially filled image keeps its full-size anchors and shows the fraction by itself.
        if (cv::Ref<Image>(fillImageCache) != nullptr && fillImageCache->get_drawMode() == ImageDrawMode::PartialFill)
            fillImageCache->set_fillFraction(f);
        else if (get_isReversed())
            (a == 0 ? lo.x : lo.y) = 1.0f - f;
        else
            (a == 0 ? hi.x : hi.y) = f;
        fillArea->set_anchorMin(lo);
        fillArea->set_anchorMax(hi);
    }
    if (cv::Ref<RectTransform>(knobTrack) != nullptr)
    {
        Vector2f lo(0.0f, 0.0f);
        Vector2f hi(1.0f, 1.0f);
        // Both knob anchors get the same value along the bar, so the knob sits at a point there
        // and spans the track across it.
        const float at = get_isReversed() ? 1.0f - f : f;
        (a == 0 ? lo.x : lo.y) = at;
        (a == 0 ? hi.x : hi.y) = at;
        knobRect->set_anchorMin(lo);
        knobRect->set_anchorMax(hi);
    }
}

bool Slider::AcceptsDrag(EventSystems::PointerData* data)
{
    RequireData(data);
    return IsActive() && CanInteract() && data->buttonKind == EventSystems::PointerButton::Left;
}

void Slider::DragTo(EventSystems::PointerData* data, Camera* camera)
{
    RectTransform* area = knobTrack != nullptr ? knobTrack : fillTrack;
    if (cv::Ref<RectTransform>(area) == nullptr)
        return;
    const Rectf r = area->get_rect();
    const int32_t a = get_barAxis();
    const float size = a == 0 ? r.width : r.height;
    // Guards the division below; the negated form also turns away NaN.
    if (!(size > 0.0f))
        return;
    Vector2f local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, data->pointerPosition, camera, local))
        return;
    // Measures from the track's starting edge, less the grip on the knob. With r.x -100, width
    // 200, local.x -40 and a grip of 10, along is 50 and the fraction 0.25, or 0.75 reversed.
    const float along = a == 0 ? local.x - r.x - grabOffset.x : local.y - r.y - grabOffset.y;
    const float p = Mathf::Clamp01(along / size);
    set_fraction(get_isReversed() ? 1.0f - p : p);
}

void Slider::OnEnable()
{
    Selectable::OnEnable();
    FindTracks();
    // Enabling clamps silently; the placing after it covers an amount that did not change.
    SetAmount(rawAmount, false);
    PlaceParts();
}

void Slider::OnDisable()
{
    Selectable::OnDisable();
}

void Slider::OnRectTransformDimensionsChange()
{
    Selectable::OnRectTransformDimensionsChange();
    if (IsActive())
        PlaceParts();
}

void Slider::OnDidApplyAnimationProperties()
{
    rawAmount = ClampAmount(rawAmount);
    const int32_t a = get_barAxis();
    // Without any track this stays equal to the later fraction, so no event is raised.
    float old = get_fraction();
    if (cv::Ref<RectTransform>(fillTrack) != nullptr)
    {
        if (cv::Ref<Image>(fillImageCache) != nullptr && fillImageCache->get_drawMode() == ImageDrawMode::PartialFill)
            old = fillImageCache->get_fillFraction();
        else
        {
            const Vector2f lo = fillArea->get_anchorMin();
            const Vector2f hi = fillArea->get_anchorMax();
            old = get_isReversed() ? 1.0f - (a == 0 ? lo.x : lo.y) : (a == 0 ? hi.x : hi.y);
        }
    }
    else if (cv::Ref<RectTransform>(knobTrack) != nullptr)
    {
        const Vector2f lo = knobRect->get_anchorMin();
        old = get_isReversed() ? 1.0f - (a == 0 ? lo.x : lo.y) : (a == 0 ? lo.x : lo.y);
    }
    // Must follow the reading of the old fraction, because it overwrites the anchors or image fill
    // that fraction came from.
    PlaceParts();
    if (old != get_fraction())
        amountChanged->Invoke(rawAmount);
}

void Slider::OnPointerDown(EventSystems::PointerData* data)
{
    if (!AcceptsDrag(data))
        return;
    Selectable::OnPointerDown(data);
    // Cleared first, since DragTo subtracts it and a press on the bare track must not inherit an
    // earlier grip.
    grabOffset = Vector2f(0.0f, 0.0f);
    if (cv::Ref<RectTransform>(knobTrack) != nullptr &&
        RectTransformUtility::RectangleContainsScreenPoint(knobRect, data->pointerPosition, data->get_hoverCamera()))
    {
        Vector2f local;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(knobRect, data->pointerPosition,
                                                                     data->get_pressCamera(), local))
            grabOffset = local;
    }
    else
        DragTo(data, data->get_pressCamera());
}

void Slider::OnDrag(EventSystems::PointerData* data)
{
    if (AcceptsDrag(data))
        DragTo(data, data->get_pressCamera());
}

void Slider::OnInitializePotentialDrag(EventSystems::PointerData* data)
{
    RequireData(data);
    data->applyDragThreshold = false;
}

void Slider::OnMove(EventSystems::AxisData* data)
{
    float delta = 0.0f;
    // The step starts from get_amount, so with integersOnly it is added to the rounded amount. A
    // false result leaves the amount untouched.
    if (AxisControls::StepOrMove(this, data, static_cast<int32_t>(growthDirection), get_keyStep(), delta))
        SetAmount(get_amount() + delta, true);
}

Selectable* Slider::Neighbour(EventSystems::NavDirection direction)
{
    return AxisControls::Neighbour(this, static_cast<int32_t>(growthDirection), direction);
}
}  // namespace VexraEngine::UI
