#pragma once
// The kit's popup list in its least form: the items, the selected value and the change list.
// Setting a value other than the current one stores it and runs the change list (`onChange`) with
// `current` set to the list; an equal value changes nothing. The drop-down menu itself (opening on
// a click, one label an item) is not built: a screen picks its value. Main thread only.
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/String.h"
#include "Kits/NGUI/EventDelegate.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace NGUI
{
class UIPopupList : public VexraEngine::MonoBehaviour
{
public:
    // The list whose change list runs (null outside one).
    static UIPopupList* current;

    cv::List<cv::Str>* items = nullptr;
    cv::Str mSelectedItem;
    cv::List<EventDelegate*>* onChange = nullptr;

    UIPopupList();
    cv::Str get_value() const { return mSelectedItem; }
    void set_value(cv::Str value);
    // Empties the items (the value stays).
    void Clear();
    void AddItem(cv::Str text);

    CV_CLASS(UIPopupList, VexraEngine::MonoBehaviour, CV_SERIALIZED(items, mSelectedItem), CV_NONSERIALIZED(onChange),
             CV_METHODS(get_value, set_value, Clear, AddItem));
};
}  // namespace NGUI
