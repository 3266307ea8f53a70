#include "Kits/NGUI/UICamera.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"

namespace NGUI
{
void RegisterClasses(cv::Image* image)
{
    cv::RegisterClass<UICamera>(image);
    cv::RegisterClass<UIPanel>(image);
    cv::RegisterClass<EventDelegate>(image);
    cv::RegisterClass<UIButton>(image);
    cv::RegisterClass<UILabel>(image);
}
}  // namespace NGUI
