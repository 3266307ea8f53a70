#include "Kits/NGUI/UICamera.h"

namespace NGUI
{
void RegisterClasses(cv::Image* image) { cv::RegisterClass<UICamera>(image); }
}  // namespace NGUI
