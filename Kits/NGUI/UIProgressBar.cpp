/*
 * Turns a value into the foreground's size and the thumb's place, and a slider's drag back into a
 * value. A drag goes from OnDrag through MoveBy to set_value, which redraws through ForceUpdate
 * before the callbacks run. Drawing and dragging both depend on the full size, which ReadFullSize
 * takes from the foreground and keeps until it is reset to 0.
 */
#include "Kits/NGUI/UIProgressBar.h"

#include <cmath>

#include "Kits/NGUI/UIRoot.h"

namespace NGUI
{
UIProgressBar* UIProgressBar::current = nullptr;

namespace
{
float StoredBarValue(float value)
{
    if (std::isnan(value))
        return 0.0f;
    return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
}

float SteppedBarValue(float value, int32_t steps)
{
    if (steps <= 1)
        return value;
    // Five steps read as 0, 0.25, 0.5, 0.75 and 1: 0.6 * 4 = 2.4 rounds to 2, so 0.5.
    const float last = static_cast<float>(steps - 1);
    return std::round(value * last) / last;
}
}  // namespace

UIProgressBar::UIProgressBar() : onChange(cv::New<cv::List<EventDelegate*>>()) {}

float UIProgressBar::get_value() const { return SteppedBarValue(mValue, numberOfSteps); }

void UIProgressBar::set_value(float value)
{
    const float before = get_value();
    // The unrounded value is kept even when the step stays the same, so small drags add up until
    // they reach the next step.
    mValue = StoredBarValue(value);
    if (get_value() == before)
        return;
    ForceUpdate();
    // A value set from within a bar's callback is stored and drawn but runs no change list, so
    // callbacks can't recurse.
    if (current == nullptr)
    {
        current = this;
        EventDelegate::Execute(onChange);
        current = nullptr;
    }
}

void UIProgressBar::set_foregroundWidget(UIWidget* widget)
{
    if (widget == mFG)
        return;
    mFG = widget;
    mFullSize = 0;
    ForceUpdate();
}

void UIProgressBar::set_fillDirection(int32_t direction)
{
    if (direction < kLeftToRight || direction > kTopToBottom || direction == mFill)
        return;
    mFill = direction;
    mFullSize = 0;
    ForceUpdate();
}

void UIProgressBar::ReadFullSize()
{
    if (mFullSize == 0 && mFG != nullptr)
        mFullSize = IsHorizontal() ? mFG->get_width() : mFG->get_height();
}

void UIProgressBar::ForceUpdate()
{
    if (mFG == nullptr)
        return;
    ReadFullSize();
    const float value = get_value();
    // Taken from the full size, not the present one, so repeated updates don't shrink it further.
    const int32_t size = static_cast<int32_t>(std::lround(static_cast<float>(mFullSize) * value));
    // The foreground keeps its far edge where the fill starts: its pivot picks the side that stays.
    if (IsHorizontal())
        mFG->SetDimensions(size, mFG->get_height());
    else
        mFG->SetDimensions(mFG->get_width(), size);
    if (!IsAlive(thumb) || mFG->CvEqualsNull())
        return;
    // The thumb on the foreground's full rectangle, in the foreground's parent's space.
    VexraEngine::Transform* fg = mFG->get_transform();
    const Vector3f origin = fg->get_localPosition();
    const Vector2f pivot = mFG->get_pivotOffset();
    const float full = static_cast<float>(mFullSize);
    Vector3f place = thumb->get_localPosition();
    switch (mFill)
    {
    // With a full size of 200, pivot 0.5, origin 0 and value 0.25 this gives -100 + 50 = -50;
    // right to left gives 100 - 50 = 50.
    case kLeftToRight: place.x = origin.x - pivot.x * full + value * full; break;
    case kRightToLeft: place.x = origin.x + (1.0f - pivot.x) * full - value * full; break;
    case kBottomToTop: place.y = origin.y - pivot.y * full + value * full; break;
    default: place.y = origin.y + (1.0f - pivot.y) * full - value * full; break;
    }
    thumb->set_localPosition(place);
}

void UISlider::MoveBy(float units)
{
    ReadFullSize();
    if (mFullSize <= 0)
        return;
    const float sign = mFill == kRightToLeft || mFill == kTopToBottom ? -1.0f : 1.0f;
    set_value(mValue + sign * units / static_cast<float>(mFullSize));
}

void UISlider::OnDrag(Vector2f delta)
{
    // At 0.5 units a pixel, a 40 pixel drag is 20 units, or 0.1 of a full size of 200.
    float adjustment = 1.0f;
    if (!CvEqualsNull())
        if (UIRoot* root = get_gameObject()->GetComponentInParent<UIRoot>(); IsAlive(root))
            adjustment = root->GetPixelSizeAdjustment(VexraEngine::Screen::get_width(), VexraEngine::Screen::get_height());
    MoveBy((IsHorizontal() ? delta.x : delta.y) * adjustment);
}
}  // namespace NGUI
