#pragma once
// The on/off control (menu "UI/Toggle", order 31) and the group that keeps its members exclusive
// (menu "UI/Toggle Group", order 32).
//
//     toggle->set_memberOf(group);        // leaves the old group, joins this one
//     toggle->set_switchedOn(true);       // the group switches the other members off first
//
// - A left click or a submit flips an active, interactive toggle; the setter works regardless.
// - Every change raises switchChanged with the new state; the mark graphic's alpha fades to 1 or 0
//   (over 0.1 s on unscaled time, at once with NoFade).
// - In a group without allowAllOff, switching off the only member that is on leaves it on and
//   still raises switchChanged with true.
// - A disabled toggle is in no group's list but keeps memberOf, and joins it again when enabled.
#include <cstdint>

#include "ScriptingAPI/ComponentMenuAttribute.h"
#include "UI/Controls/Selectable.h"
#include "UI/Core/CanvasRebuildQueue.h"
#include "UI/Core/TypedEvents.h"

namespace VexraEngine::UI
{
class ToggleGroup;

enum class MarkTransition : int32_t
{
    NoFade = 0,
    FadeMark = 1,
};
CV_ENUM(MarkTransition)

class SwitchEvent final : public Events::VexraEvent1<bool>
{
public:
    CV_CLASS(SwitchEvent, Events::VexraEvent1<bool>);
};

class Toggle : public Selectable,
               public EventSystems::IPointerClickReceiver,
               public EventSystems::ISubmitReceiver,
               public ICanvasRebuildTarget
{
public:
    MarkTransition markTransition = MarkTransition::FadeMark;
    Graphic* markGraphic = nullptr;
    ToggleGroup* memberOf = nullptr;
    SwitchEvent* switchChanged = nullptr;
    bool switchedOn = false;

    void Construct();
    System::Object* CvObject() noexcept override { return this; }

    bool get_switchedOn() const { return switchedOn; }
    void set_switchedOn(bool value) { SetSwitch(value, true); }
    void SetSwitch(bool value) { SetSwitch(value, true); }
    void SetSwitch(bool value, bool notify);
    ToggleGroup* get_memberOf() const { return memberOf; }
    void set_memberOf(ToggleGroup* value);
    void JoinGroup(ToggleGroup* group, bool store);
    void ShowMark(bool instant);
    void Flip();
    SwitchEvent* get_switchChanged() const { return switchChanged; }
    void set_switchChanged(SwitchEvent* value) { switchChanged = value; }

    void OnPointerClick(EventSystems::PointerData* data) override;
    void OnSubmit(EventSystems::SystemEventData* data) override;
    void Start() override { ShowMark(true); }
    void OnEnable() override;
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override;

    void Rebuild(RebuildStage) override {}
    Transform* GetTransform() override { return get_transform(); }
    void LayoutRebuildDone() override {}
    void GraphicRebuildDone() override {}
    bool WasDestroyed() override { return UIComponentBase::WasDestroyed(); }

    CV_CLASS(Toggle, Selectable, CV_SERIALIZED(markTransition, markGraphic, memberOf, switchChanged),
             CV_FIELD(switchedOn, {cv::kFieldAttrPublic, "m_IsActive"}), CV_METHOD_AS(Construct, ".ctor"),
             CV_METHODS(Flip),
             CV_INTERFACES(EventSystems::IPointerClickReceiver, EventSystems::ISubmitReceiver, ICanvasRebuildTarget),
             VEXRA_COMPONENT_MENU("UI/Toggle", 31));
};

class ToggleGroup : public EventSystems::UIComponentBase
{
public:
    bool allowAllOff = false;
    cv::List<Toggle*>* members = nullptr;

    void Construct();
    bool get_allowAllOff() const { return allowAllOff; }
    void set_allowAllOff(bool value) { allowAllOff = value; }
    void AddMember(Toggle* toggle);
    void RemoveMember(Toggle* toggle);
    // ArgumentException unless the toggle is one of the members.
    void RequireMember(Toggle* toggle);
    // Every other member off, each with its own event.
    void OnMemberSwitchedOn(Toggle* toggle);
    bool AnyOn();
    // The members that are on, in list order (a new list).
    cv::List<Toggle*>* OnMembers();
    // Every member off, even without allowAllOff (kept as it was).
    void SwitchAllOff();

    CV_CLASS(ToggleGroup, EventSystems::UIComponentBase, CV_SERIALIZED(allowAllOff), CV_NONSERIALIZED(members),
             CV_METHOD_AS(Construct, ".ctor"), CV_METHODS(SwitchAllOff, AnyOn),
             VEXRA_COMPONENT_MENU("UI/Toggle Group", 32));
};
}  // namespace VexraEngine::UI
