#pragma once
// The kit's colour states of a button: normal (the target widget's colour when the button
// starts), hover, pressed and disabled, shown on the target widget (the button's own when none is
// set). `pressFeedback` is the game's: false gives the button no press behaviour at all. Colours
// are set at once (no tween yet). Main thread only.
#include <cstdint>

#include "Kits/NGUI/UIWidget.h"

namespace NGUI
{
class UIButtonColor : public VexraEngine::MonoBehaviour
{
public:
    enum State : int32_t
    {
        kNormal,
        kHover,
        kPressed,
        kDisabled,
    };

    UIWidget* tweenTarget = nullptr;
    ColorRGBAf hover = ColorRGBAf(225.0f / 255.0f, 200.0f / 255.0f, 150.0f / 255.0f, 1.0f);
    ColorRGBAf pressed = ColorRGBAf(183.0f / 255.0f, 163.0f / 255.0f, 123.0f / 255.0f, 1.0f);
    ColorRGBAf disabledColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    float duration = 0.2f;
    bool pressFeedback = true;
    int32_t state = kNormal;
    ColorRGBAf defaultColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    bool mInitialized = false;

    // The state's colour on the target; the normal colour is read from the target the first time.
    void SetState(int32_t value);
    ColorRGBAf GetStateColor(int32_t value) const;

    CV_CLASS(UIButtonColor, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(tweenTarget, hover, pressed, disabledColor, duration, pressFeedback),
             CV_NONSERIALIZED(state, defaultColor, mInitialized), CV_METHODS(SetState));

protected:
    UIWidget* GetTarget();
};
}  // namespace NGUI
