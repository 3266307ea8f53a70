#pragma once
// The kit's event trigger: a behaviour that turns the touch events its object receives into
// callback lists (EventDelegate entries), for objects that are no button: `onPress` runs when a
// touch goes down on the object, `onRelease` when it lifts, `onClick` on a click. While a list runs
// `current` names the trigger running it (null otherwise), so that one callback shared by many
// objects finds the one touched; a list started while another runs (a callback that delivers a
// touch itself) runs with `current` set to its own trigger and then restored. A disabled trigger
// runs nothing. Main thread only.
//
//     NGUI::EventDelegate::Add(icon->GetComponent<NGUI::UIEventTrigger>()->onPress, cv::Bind<&Board::OnPressIcon>(board));
//     // in OnPressIcon: NGUI::UIEventTrigger::current->get_transform()
#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/EventDelegate.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace NGUI
{
class UIEventTrigger : public VexraEngine::MonoBehaviour
{
public:
    // The trigger whose list runs (null outside one).
    static UIEventTrigger* current;

    cv::List<EventDelegate*>* onPress = nullptr;
    cv::List<EventDelegate*>* onRelease = nullptr;
    cv::List<EventDelegate*>* onClick = nullptr;

    UIEventTrigger();
    // The touch goes down (true: `onPress`) or up (false: `onRelease`) on the object.
    void OnPress(bool pressed);
    void OnClick();

    CV_CLASS(UIEventTrigger, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(onPress, onRelease, onClick),
             CV_METHODS(OnPress, OnClick));

private:
    void Run(cv::List<EventDelegate*>* list);
};
}  // namespace NGUI
