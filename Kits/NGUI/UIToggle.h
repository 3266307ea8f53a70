#pragma once
// The kit's toggle: an on/off value shown by its active widget's alpha (1 on, 0 off), flipped by a
// click. Toggles of one group other than 0 are exclusive: turning one on turns the group's other
// enabled toggles off first; the group's last toggle on cannot be turned off unless
// `optionCanBeNone`. Each real change runs the change list (`onChange`) with `current` set to the
// toggle. The enabled toggles are listed class-wide (`list`, a static field the collector sees)
// so that a group finds its members. The start value is `startsActive`, applied at Start without
// running the change list. Main thread only.
#include <cstdint>

#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIWidget.h"

namespace NGUI
{
class UIToggle : public VexraEngine::MonoBehaviour
{
public:
    // Every enabled toggle, in the order they were enabled.
    static cv::List<UIToggle*>* list;
    // The toggle whose change list runs (null outside one).
    static UIToggle* current;

    int32_t group = 0;
    UIWidget* activeSprite = nullptr;
    bool startsActive = false;
    bool optionCanBeNone = false;
    bool mIsActive = false;
    bool mStarted = false;
    cv::List<EventDelegate*>* onChange = nullptr;

    UIToggle();
    bool get_value() const { return mIsActive; }
    void set_value(bool state) { Set(state, true); }
    // The change, the group's others first; `notify` false changes the value and the widget only.
    // False when it was refused (the group's last one on) or changed nothing.
    bool Set(bool state, bool notify);
    // The enabled toggle of the group that is on, or null.
    static UIToggle* GetActiveToggle(int32_t group);
    void Start();
    void OnEnable();
    void OnDisable();
    void OnClick();

    CV_CLASS(UIToggle, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(group, activeSprite, startsActive, optionCanBeNone),
             CV_NONSERIALIZED(mIsActive, mStarted, onChange),
             CV_BUILDER(cvBuilder.StaticField("list", &UIToggle::list)),
             CV_METHODS(get_value, set_value, Set, GetActiveToggle, Start, OnEnable, OnDisable, OnClick));
};
}  // namespace NGUI
