#pragma once
// The kit's button on its colour states (UIButtonColor): the enabled state, the click list
// (EventDelegate entries) with the button being clicked as `current`, and the press hook a game
// installs (the game's press feedback: scale, click effect and sound), which replaces the kit's
// own press handling (the pressed state and its tint). With `pressFeedback` off a press does
// nothing at all. Main thread only.
#include <cstdint>

#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButtonColor.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace NGUI
{
class UIButton : public UIButtonColor
{
public:
    using PressHook = void (*)(UIButton* button, bool pressed);
    static void SetPressHook(PressHook hook);
    static PressHook GetPressHook();

    bool isEnabled = true;
    cv::List<EventDelegate*>* onClick = nullptr;

    UIButton();
    // The button whose click list runs (null outside a click).
    static UIButton* current;
    // The state and the button's collider (a disabled button lets touches through).
    void set_isEnabled(bool enabled);
    // The touch goes down (true) or up (false) on the button: the hook when one is installed,
    // else the pressed state (and back to normal).
    void OnPress(bool pressed);
    // The click: the click list runs with `current` set, when the button is enabled, no other
    // click runs and the current touch is not a secondary mouse button (-2, -3).
    void OnClick();

    CV_CLASS(UIButton, UIButtonColor, CV_SERIALIZED(isEnabled), CV_NONSERIALIZED(onClick),
             CV_METHODS(OnPress, OnClick));
};
}  // namespace NGUI
