/*
 * Puts four HUD behaviour classes, the gauge countdown among them, into the image it is handed,
 * one registration call for each class.
 */
#include "Game/UI/PlayHud/PlayHudClasses.h"

#include "Game/UI/PlayHud/FollowTargetHud.h"
#include "Game/UI/PlayHud/PlayHudRun.h"
#include "Game/UI/PlayHud/GaugeCountdown.h"
#include "Game/UI/PlayHud/PressScaleButton.h"

namespace Game
{
void RegisterPlayHudClasses(cv::Image* image)
{
    cv::RegisterClass<UIPressScaleButton>(image);
    cv::RegisterClass<UIFollowTargetHud>(image);
    cv::RegisterClass<PlayHudRun>(image);
    cv::RegisterClass<GaugeCountdown>(image);
}
}  // namespace Game
