#include "Kits/NGUI/UIButton.h"

namespace NGUI
{
namespace
{
UIButton::PressHook s_PressHook = nullptr;  // main thread only
}  // namespace

UIButton* UIButton::current = nullptr;

void UIButton::SetPressHook(PressHook hook) { s_PressHook = hook; }
UIButton::PressHook UIButton::GetPressHook() { return s_PressHook; }

UIButton::UIButton() : onClick(cv::New<cv::List<EventDelegate*>>()) {}

void UIButton::set_isEnabled(bool enabled)
{
    isEnabled = enabled;
    state = enabled ? kNormal : kDisabled;
}

void UIButton::OnPress(bool pressed)
{
    if (!isEnabled)
        return;
    state = pressed ? kPressed : kNormal;
    if (s_PressHook != nullptr)
        s_PressHook(this, pressed);
}

void UIButton::OnClick()
{
    if (!isEnabled || current != nullptr)
        return;
    current = this;
    EventDelegate::Execute(onClick);
    current = nullptr;
}
}  // namespace NGUI
