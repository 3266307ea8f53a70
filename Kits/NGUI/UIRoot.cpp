#include "Kits/NGUI/UIRoot.h"

#include <cmath>

namespace NGUI
{
int32_t UIRoot::GetActiveHeight(int32_t screenWidth, int32_t screenHeight) const
{
    const int32_t width = manualWidth > 0 ? manualWidth : 1;
    const int32_t height = manualHeight > 0 ? manualHeight : 1;
    if (screenWidth <= 0 || screenHeight <= 0 || !fitWidth)
        return height;
    const double screenAspect = static_cast<double>(screenWidth) / screenHeight;
    const double widthFitHeight = static_cast<double>(width) / screenAspect;
    // By width alone, or both set and the screen narrower than the reference: the reference
    // width fills the screen and the height follows.
    if (!fitHeight || screenAspect < static_cast<double>(width) / height)
        return static_cast<int32_t>(std::lround(widthFitHeight));
    return height;
}

float UIRoot::GetPixelSizeAdjustment(int32_t screenWidth, int32_t screenHeight) const
{
    if (screenHeight <= 0)
        return 1.0f;
    return static_cast<float>(GetActiveHeight(screenWidth, screenHeight)) / static_cast<float>(screenHeight);
}
}  // namespace NGUI
