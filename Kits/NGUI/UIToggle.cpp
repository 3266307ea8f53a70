/*
 * Keeps on/off toggles, alone or in exclusive groups, and shows each value through a widget's
 * alpha. Clicks, value changes and the start value all go through Set, which decides whether the
 * change is allowed, settles the group and then runs the change list. Enabling and disabling keep
 * the class-wide list current, and Set and GetActiveToggle search that list for a group's members.
 */
#include "Kits/NGUI/UIToggle.h"

namespace NGUI
{
cv::List<UIToggle*>* UIToggle::list = nullptr;
UIToggle* UIToggle::current = nullptr;

UIToggle::UIToggle() : onChange(cv::New<cv::List<EventDelegate*>>()) {}

UIToggle* UIToggle::GetActiveToggle(int32_t toggleGroup)
{
    if (list == nullptr)
        return nullptr;
    for (int32_t i = 0; i < list->get_Count(); ++i)
    {
        UIToggle* toggle = list->get_Item(i);
        if (toggle != nullptr && toggle->group == toggleGroup && toggle->mIsActive)
            return toggle;
    }
    return nullptr;
}

bool UIToggle::Set(bool state, bool notify)
{
    if (state == mIsActive)
        return false;
    // With only A on in group 1, A.Set(false) finds no other toggle on and is refused.
    if (!state && group != 0 && !optionCanBeNone)
    {
        // The group's last toggle on stays on.
        const UIToggle* other = nullptr;
        for (int32_t i = 0; list != nullptr && i < list->get_Count() && other == nullptr; ++i)
        {
            UIToggle* toggle = list->get_Item(i);
            if (toggle != this && toggle != nullptr && toggle->group == group && toggle->mIsActive)
                other = toggle;
        }
        if (other == nullptr)
            return false;
    }
    if (state && group != 0 && list != nullptr)
    {
        // From a copy: a change list may enable or disable toggles.
        auto* members = cv::New<cv::List<UIToggle*>>();
        for (int32_t i = 0; i < list->get_Count(); ++i)
            if (UIToggle* toggle = list->get_Item(i); toggle != this && toggle != nullptr && toggle->group == group)
                members->Add(toggle);
        mIsActive = true;  // so that the others may go off
        for (int32_t i = 0; i < members->get_Count(); ++i)
            members->get_Item(i)->Set(false, notify);
        mIsActive = false;
    }
    mIsActive = state;
    if (activeSprite != nullptr)
        activeSprite->set_alpha(state ? 1.0f : 0.0f);
    // A change made while some change list runs stays silent, so lists cannot set each other off
    // without end.
    if (notify && current == nullptr)
    {
        current = this;
        EventDelegate::Execute(onChange);
        current = nullptr;
    }
    return true;
}

void UIToggle::Start()
{
    if (mStarted)
        return;
    mStarted = true;
    // Set returns false when the value already matches, before it touches the widget, so the alpha
    // is written here.
    if (!Set(startsActive, false) && activeSprite != nullptr)
        activeSprite->set_alpha(mIsActive ? 1.0f : 0.0f);
}

void UIToggle::OnEnable()
{
    if (list == nullptr)
        list = cv::New<cv::List<UIToggle*>>();
    if (!list->Contains(this))
        list->Add(this);
}

void UIToggle::OnDisable()
{
    if (list != nullptr)
        list->Remove(this);
}

void UIToggle::OnClick()
{
    // A refused change leaves the toggle as it was.
    if (CvEqualsNull() || get_enabled())
        set_value(!mIsActive);
}
}  // namespace NGUI
