#include "Kits/NGUI/UICamera.h"
#include "Kits/NGUI/UIPanel.h"

namespace NGUI
{
void RegisterClasses(cv::Image* image)
{
    cv::RegisterClass<UICamera>(image);
    cv::RegisterClass<UIPanel>(image);
}
}  // namespace NGUI
