/*
 * Registers the grid scroll view, spring and focus shade classes with the runtime image its caller
 * passes in.
 */
#include "Game/UI/GuideClasses.h"

#include "Game/UI/UIGridScrollView.h"
#include "Game/UI/FocusSpotlight.h"
#include "Game/UI/UISpringToTarget.h"

namespace Game
{
void RegisterGuideClasses(cv::Image* image)
{
    cv::RegisterClass<UIGridScrollView>(image);
    cv::RegisterClass<UISpringToTarget>(image);
    cv::RegisterClass<FocusShade>(image);
}
}  // namespace Game
