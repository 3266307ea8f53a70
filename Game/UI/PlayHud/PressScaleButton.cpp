/*
 * Turns the kit's press and release into a scale change, and runs the callback list on the press
 * only.
 */
#include "Game/UI/PlayHud/PressScaleButton.h"

namespace Game
{
UIPressScaleButton::UIPressScaleButton() : onPress(cv::New<cv::List<NGUI::EventDelegate*>>()) {}

void UIPressScaleButton::OnPress(bool pressed)
{
    if (!pressed)
    {
        get_transform()->set_localScale(Vector3f(1.0f, 1.0f, 1.0f));
        return;
    }
    get_transform()->set_localScale(Vector3f(kPressedScale, kPressedScale, kPressedScale));
    RunPressList();
}

void UIPressScaleButton::RunPressList()
{
    struct CurrentScope
    {
        UIPressScaleButton* previous;
        ~CurrentScope() { UIPressScaleButton::current = previous; }
    } scope{current};
    // Set after `scope` has kept the old value, so a nested run from a callback hands `current`
    // back to the outer button.
    current = this;
    NGUI::EventDelegate::Execute(onPress);
}
}  // namespace Game
