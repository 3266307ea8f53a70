/*
 * Registers the play HUD's scripted classes with the given image in one call; a further class of
 * the group needs its own line here.
 */
#include "Game/UI/PlayHudClasses.h"

#include "Game/UI/FollowTargetHud.h"
#include "Game/UI/PlayHudRun.h"
#include "Game/UI/GaugeCountdown.h"
#include "Game/UI/PressScaleButton.h"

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
