#pragma once
// The kit's button in its least form: the enabled state, the pressed state, the click list
// (EventDelegate entries) with the button being clicked as `current`, and the press hook a game
// installs (the game's press feedback: scale, click effect and sound). With no hook a press only
// changes the state. Main thread only.
#include <cstdint>

#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/EventDelegate.h"
#include "ScriptingAPI/EngineClasses.h"

namespace NGUI
{
class UIButton : public VexraEngine::MonoBehaviour
{
public:
    enum State : int32_t
    {
        kNormal,
        kHover,
        kPressed,
        kDisabled,
    };
    using PressHook = void (*)(UIButton* button, bool pressed);
    static void SetPressHook(PressHook hook);
    static PressHook GetPressHook();

    bool isEnabled = true;
    int32_t state = kNormal;
    cv::List<EventDelegate*>* onClick = nullptr;

    UIButton();
    // The button whose click list runs (null outside a click).
    static UIButton* current;
    void set_isEnabled(bool enabled);
    // The touch goes down (true) or up (false) on the button: its state, then the hook.
    void OnPress(bool pressed);
    // The click: the click list runs with `current` set, when the button is enabled.
    void OnClick();

    CV_CLASS(UIButton, VexraEngine::MonoBehaviour, CV_SERIALIZED(isEnabled), CV_NONSERIALIZED(state, onClick),
             CV_METHODS(OnPress, OnClick));
};
}  // namespace NGUI
