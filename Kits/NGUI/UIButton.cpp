#include "Kits/NGUI/UIButton.h"

#include "Kits/NGUI/UICamera.h"
#include "ScriptingAPI/PhysicsClasses.h"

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
    // The collider goes with the state, so that touches pass through a disabled button.
    if (!CvEqualsNull())
        if (VexraEngine::Collider* collider = GetComponent<VexraEngine::Collider>();
            collider != nullptr && !collider->CvEqualsNull())
            collider->set_enabled(enabled);
    SetState(enabled ? kNormal : kDisabled);
}

void UIButton::OnPress(bool pressed)
{
    if (!isEnabled || !pressFeedback)
        return;
    if (s_PressHook != nullptr)
        s_PressHook(this, pressed);
    else
        SetState(pressed ? kPressed : kNormal);
}

void UIButton::OnClick()
{
    // Touch ids -2 and -3 are the kit's secondary mouse buttons, which never click a button.
    const int32_t touch = UICamera::currentTouchID;
    if (!isEnabled || current != nullptr || touch == -2 || touch == -3)
        return;
    current = this;
    EventDelegate::Execute(onClick);
    current = nullptr;
}
}  // namespace NGUI
