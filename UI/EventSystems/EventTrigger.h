#pragma once
// The event trigger (menu "Event/Event Trigger"): receives all seventeen UI event kinds and, for
// each event, invokes the callback of every entry of that kind, in list order (persistent
// listeners stored with the scene first, then run-time ones). It neither reads nor sets the
// consumed mark. Kind numbers: the dispatcher's order from 0 (PointerEnter) to 16 (Cancel); a new
// entry answers 4 (PointerClick).
#include <cstdint>

#include "ScriptingAPI/ComponentMenuAttribute.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "UI/Core/TypedEvents.h"
#include "UI/EventSystems/EventDispatch.h"

namespace VexraEngine::EventSystems
{
// The numbers of the kinds.
enum class TriggerKind : int32_t
{
#define VEXRA_DETAIL_KIND(Kind, Data) Kind,
    VEXRA_UI_EVENT_KINDS(VEXRA_DETAIL_KIND)
#undef VEXRA_DETAIL_KIND
};
CV_ENUM(TriggerKind)

// The trigger's callback event over the event data.
class TriggerCallback final : public Events::VexraEvent1<SystemEventData*>
{
public:
    CV_CLASS(TriggerCallback, Events::VexraEvent1<SystemEventData*>,
             cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable));
};

class TriggerEntry final : public System::Object
{
public:
    int32_t kind = static_cast<int32_t>(TriggerKind::PointerClick);
    TriggerCallback* callback = nullptr;

    static TriggerEntry* Create();
    CV_CLASS(TriggerEntry, System::Object, CV_SERIALIZED(kind, callback),
             cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable));
};

class EventTrigger : public MonoBehaviour,
#define VEXRA_DETAIL_BASE(Kind, Data) public I##Kind##Receiver,
                     VEXRA_UI_EVENT_KINDS(VEXRA_DETAIL_BASE)
#undef VEXRA_DETAIL_BASE
                     public IEventReceiver
{
public:
    cv::List<TriggerEntry*>* entries = nullptr;

    System::Object* CvObject() noexcept override { return this; }
    cv::List<TriggerEntry*>* get_triggers();
    void set_triggers(cv::List<TriggerEntry*>* value) { entries = value; }
    // Deprecated: "Please use triggers instead (VexraUpgradable) -> triggers".
    cv::List<TriggerEntry*>* get_delegates() { return get_triggers(); }
    void set_delegates(cv::List<TriggerEntry*>* value) { entries = value; }
    void Fire(int32_t kind, SystemEventData* data);

#define VEXRA_DETAIL_OPERATION(Kind, Data) \
    void On##Kind(Data* data) override { Fire(static_cast<int32_t>(TriggerKind::Kind), data); }
    VEXRA_UI_EVENT_KINDS(VEXRA_DETAIL_OPERATION)
#undef VEXRA_DETAIL_OPERATION

#define VEXRA_DETAIL_INTERFACE(Kind, Data) I##Kind##Receiver,
    CV_CLASS(EventTrigger, MonoBehaviour, CV_FIELD(entries, {cv::kFieldAttrPublic, "delegates"}),
             CV_INTERFACES(VEXRA_UI_EVENT_KINDS(VEXRA_DETAIL_INTERFACE) IEventReceiver),
             VEXRA_COMPONENT_MENU("Event/Event Trigger", 0));
#undef VEXRA_DETAIL_INTERFACE
};
}  // namespace VexraEngine::EventSystems
