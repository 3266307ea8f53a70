#include "Kits/NGUI/UIEventTrigger.h"

namespace NGUI
{
UIEventTrigger* UIEventTrigger::current = nullptr;

UIEventTrigger::UIEventTrigger()
    : onPress(cv::New<cv::List<EventDelegate*>>()),
      onRelease(cv::New<cv::List<EventDelegate*>>()),
      onClick(cv::New<cv::List<EventDelegate*>>())
{
}

void UIEventTrigger::Run(cv::List<EventDelegate*>* list)
{
    // An engine-bound trigger that is disabled lets touches pass without running anything.
    if (!CvEqualsNull() && !get_enabled())
        return;
    UIEventTrigger* outer = current;
    current = this;
    EventDelegate::Execute(list);
    current = outer;
}

void UIEventTrigger::OnPress(bool pressed) { Run(pressed ? onPress : onRelease); }

void UIEventTrigger::OnClick() { Run(onClick); }
}  // namespace NGUI
