#pragma once
// The clickable control (menu "UI/Button", order 30): a selectable whose click event fires on a
// left click or a submit while it is active and can interact.
//
//     button->get_clickEvent()->AddListener(VexraAction::FromLambda([] { ... }));
//
// - A submit shows Pressed and, once the colours' fade time has passed in unscaled time, the
//   current state again (ReleaseAfterFade, one routine per submit, started on the button; its first
//   step runs inside OnSubmit). A submit whose listeners leave the button inactive or unable to
//   interact shows nothing.
// - A failing listener ends the event's invoke and leaves Press (the dispatcher logs it); after a
//   submit it also skips the Pressed feedback.
// - The click event is stored as "clickEvent"; stored data under "onClick" is read into it.
#include <cstdint>

#include "ScriptingAPI/ComponentMenuAttribute.h"
#include "ScriptingAPI/EngineEvents.h"
#include "UI/Controls/Selectable.h"

namespace VexraEngine::UI
{
class Button;

// The feedback after a submit: waits the fade time of the button's colours, then shows its
// current state. Not restartable (Reset raises NotSupportedException); Dispose marks it finished.
class ReleaseAfterFade final : public System::Object, public System::Collections::IEnumerator
{
public:
    float fadeTime = 0.0f;
    float elapsed = 0.0f;
    Button* owner = nullptr;
    System::Object* current = nullptr;
    // 0 not started, 1 waiting, -1 finished (also while a step runs).
    int32_t state = 0;

    System::Object* CvObject() noexcept override { return this; }
    bool MoveNext() override;
    System::Object* get_Current() override { return current; }
    [[noreturn]] void Reset() override;
    void Dispose() { state = -1; }
    CV_CLASS(ReleaseAfterFade, System::Object, CV_NONSERIALIZED(fadeTime, elapsed, owner, current, state),
             CV_INTERFACES(System::Collections::IEnumerator), CV_METHODS(MoveNext, get_Current, Reset, Dispose));
};

class Button : public Selectable, public EventSystems::IPointerClickReceiver, public EventSystems::ISubmitReceiver
{
public:
    class ClickEvent final : public Events::VexraEvent
    {
    public:
        CV_CLASS(ClickEvent, Events::VexraEvent);
    };

    ClickEvent* clickEvent = nullptr;

    void Construct();
    System::Object* CvObject() noexcept override { return this; }

    ClickEvent* get_clickEvent() const { return clickEvent; }
    void set_clickEvent(ClickEvent* value) { clickEvent = value; }
    void OnPointerClick(EventSystems::PointerData* data) override;
    void OnSubmit(EventSystems::SystemEventData* data) override;

    CV_CLASS(Button, Selectable, CV_FIELD(clickEvent, {cv::kFieldAttrPublic, "onClick"}),
             CV_METHOD_AS(Construct, ".ctor"),
             CV_INTERFACES(EventSystems::IPointerClickReceiver, EventSystems::ISubmitReceiver),
             VEXRA_COMPONENT_MENU("UI/Button", 30));

private:
    void Press();
    ReleaseAfterFade* MakeReleaseAfterFade();
};
}  // namespace VexraEngine::UI
