#pragma once
// The registration of the kit's input and content widgets (texture, toggle, progress bar and
// slider, text input, scroll view and wrap content, popup list, tweens), called by `NGUI::RegisterClasses` after the
// widgets they build on.
#include "Kits/Corvic/Class.h"

namespace NGUI
{
void RegisterWidgetClasses(cv::Image* image);
}  // namespace NGUI
