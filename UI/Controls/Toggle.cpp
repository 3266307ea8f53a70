// The toggle and the toggle group.
#include "UI/Controls/Toggle.h"

#include <cstdlib>
#include <string>

namespace VexraEngine::UI
{
void Toggle::Construct()
{
    // SetSwitch invokes this event without a null test, so it has to exist before the first
    // change.
    switchChanged = cv::New<SwitchEvent>();
    markTransition = MarkTransition::FadeMark;
    markGraphic = nullptr;
    memberOf = nullptr;
    switchedOn = false;
    Selectable::Construct();
}

void Toggle::SetSwitch(bool value, bool notify)
{
    // This return also ends the calls between toggle and group: OnMemberSwitchedOn calls
    // SetSwitch(false) on every other member, and those already off stop here without an event.
    if (switchedOn == value)
        return;
    // The new state is stored before the group hears of it, because the other members call AnyOn
    // while they switch off and must find this toggle on. With A on and B switched on, A turns
    // false, AnyOn sees B, and A stays off.
    switchedOn = value;
    // An inactive toggle skips the group: OnDisable took it out of the member list, and
    // OnMemberSwitchedOn throws for a toggle that is not in it.
    if (cv::Ref<ToggleGroup>(memberOf) != nullptr && IsActive())
    {
        // If A is the only member on and is set to false, AnyOn finds none, so without allowAllOff
        // A is set back to true here. The mark and the event below then use true.
        if (switchedOn || (!memberOf->AnyOn() && !memberOf->get_allowAllOff()))
        {
            switchedOn = true;
            memberOf->OnMemberSwitchedOn(this);
        }
    }
    ShowMark(markTransition == MarkTransition::NoFade);
    if (notify)
        switchChanged->Invoke(switchedOn);
}

void Toggle::set_memberOf(ToggleGroup* value)
{
    JoinGroup(value, true);
    ShowMark(true);
}

void Toggle::JoinGroup(ToggleGroup* group, bool store)
{
    // The old group is read before memberOf may be overwritten, as it is needed for the removal
    // and for the comparison below.
    ToggleGroup* old = memberOf;
    if (cv::Ref<ToggleGroup>(old) != nullptr)
        old->RemoveMember(this);
    if (store)
        memberOf = group;
    const bool joins = cv::Ref<ToggleGroup>(group) != nullptr;
    if (joins && IsActive())
        group->AddMember(this);
    // AddMember has to come first, since OnMemberSwitchedOn rejects a toggle that is not listed.
    // Rejoining the same group, as OnEnable does, skips this call, so it raises no events in the
    // other members.
    if (joins && cv::Ref<ToggleGroup>(group) != cv::Ref<ToggleGroup>(old) && switchedOn && IsActive())
        group->OnMemberSwitchedOn(this);
}

void Toggle::ShowMark(bool instant)
{
    if (cv::Ref<Graphic>(markGraphic) == nullptr)
        return;
    markGraphic->FadeToAlpha(switchedOn ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::Flip()
{
    if (!IsActive() || !CanInteract())
        return;
    SetSwitch(!switchedOn, true);
}

void Toggle::OnPointerClick(EventSystems::PointerData* data)
{
    RequireData(data);
    if (data->buttonKind == EventSystems::PointerButton::Left)
        Flip();
}

void Toggle::OnSubmit(EventSystems::SystemEventData*)
{
    Flip();
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    JoinGroup(memberOf, false);
    ShowMark(true);
}

void Toggle::OnDisable()
{
    JoinGroup(nullptr, false);
    Selectable::OnDisable();
}

void Toggle::OnDidApplyAnimationProperties()
{
    if (cv::Ref<Graphic>(markGraphic) != nullptr)
    {
        const bool shown = !Mathf::Approximately(markGraphic->GetCanvasRenderer()->GetColor().a, 0.0f);
        if (switchedOn != shown)
        {
            // If switchedOn was written directly to true while the mark's alpha is still 0, shown
            // is false. The field goes back to false so that SetSwitch(true) sees a change and
            // runs the group rule, the fade and the event.
            switchedOn = shown;
            SetSwitch(!shown, true);
        }
    }
    Selectable::OnDidApplyAnimationProperties();
}

void ToggleGroup::Construct()
{
    allowAllOff = false;
    members = cv::New<cv::List<Toggle*>>();
}

void ToggleGroup::AddMember(Toggle* toggle)
{
    if (!members->Contains(toggle))
        members->Add(toggle);
}

void ToggleGroup::RemoveMember(Toggle* toggle)
{
    members->Remove(toggle);
}

void ToggleGroup::RequireMember(Toggle* toggle)
{
    if (cv::Ref<Toggle>(toggle) == nullptr || !members->Contains(toggle))
    {
        const cv::Str named = cv::Ref<Toggle>(toggle) != nullptr ? toggle->get_name() : cv::Str(CV_LIT(u"null"));
        const cv::Str text = cv::Concat({cv::Str(CV_LIT(u"Toggle ")), named, cv::Str(CV_LIT(u" is not part of ToggleGroup ")),
                                         get_name()});
        // The UTF-8 copy is freed before the throw, which leaves the function; the std::string
        // keeps the text.
        char* bytes = cv::StringToUTF8Malloc(text.Get());
        const std::string message = bytes;
        std::free(bytes);
        cv::ThrowByName("System", "ArgumentException", message.c_str());
    }
}

void ToggleGroup::OnMemberSwitchedOn(Toggle* toggle)
{
    RequireMember(toggle);
    for (int32_t i = 0; i < members->get_Count(); ++i)
    {
        Toggle* member = (*members)[i];
        if (cv::Ref<Toggle>(member) == cv::Ref<Toggle>(toggle))
            continue;
        member->SetSwitch(false, true);
    }
}

bool ToggleGroup::AnyOn()
{
    for (int32_t i = 0; i < members->get_Count(); ++i)
        if (Toggle* member = (*members)[i]; member->get_switchedOn())
            return cv::Ref<Toggle>(member) != nullptr;
    return false;
}

cv::List<Toggle*>* ToggleGroup::OnMembers()
{
    cv::List<Toggle*>* on = cv::New<cv::List<Toggle*>>();
    for (int32_t i = 0; i < members->get_Count(); ++i)
        if (Toggle* member = (*members)[i]; member->get_switchedOn())
            on->Add(member);
    return on;
}

void ToggleGroup::SwitchAllOff()
{
    const bool was = allowAllOff;
    // Without this, the last member on would find AnyOn false in SetSwitch and switch itself back
    // on.
    allowAllOff = true;
    for (int32_t i = 0; i < members->get_Count(); ++i)
        (*members)[i]->SetSwitch(false, true);
    allowAllOff = was;
}
}  // namespace VexraEngine::UI
