/*
 * Shows a button state as a colour on a target widget, recording the state even when there is no
 * widget to colour.
 */
#include "Kits/NGUI/UIButtonColor.h"

#include "Kits/NGUI/UIWidget.h"

namespace NGUI
{
UIWidget* UIButtonColor::GetTarget()
{
    if (tweenTarget == nullptr && !CvEqualsNull())
        tweenTarget = GetComponent<UIWidget>();
    return tweenTarget;
}

ColorRGBAf UIButtonColor::GetStateColor(int32_t value) const
{
    switch (value)
    {
        case kHover: return hover;
        case kPressed: return pressed;
        case kDisabled: return disabledColor;
        default: return defaultColor;
    }
}

void UIButtonColor::SetState(int32_t value)
{
    if (value < kNormal || value > kDisabled)
        return;
    UIWidget* target = GetTarget();
    // Read before the first set_color below; read later, a state's tint would be taken for the
    // normal colour.
    if (target != nullptr && !mInitialized)
    {
        defaultColor = target->get_color();
        mInitialized = true;
    }
    state = value;
    if (target != nullptr)
        target->set_color(GetStateColor(value));
}
}  // namespace NGUI
