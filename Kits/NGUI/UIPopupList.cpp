/*
 * Stores a popup list's items and selection, running the change callbacks when the selection
 * differs.
 */
#include "Kits/NGUI/UIPopupList.h"

namespace NGUI
{
UIPopupList* UIPopupList::current = nullptr;

UIPopupList::UIPopupList() : items(cv::New<cv::List<cv::Str>>()), onChange(cv::New<cv::List<EventDelegate*>>()) {}

void UIPopupList::set_value(cv::Str value)
{
    if (mSelectedItem == value)
        return;
    mSelectedItem = value;
    // Put back afterwards, so a callback that sets another list's value leaves `current` right for
    // its caller.
    UIPopupList* before = current;
    current = this;
    EventDelegate::Execute(onChange);
    current = before;
}

void UIPopupList::Clear()
{
    if (items != nullptr)
        items->Clear();
}

void UIPopupList::AddItem(cv::Str text)
{
    if (items == nullptr)
        items = cv::New<cv::List<cv::Str>>();
    items->Add(text);
}
}  // namespace NGUI
