/*
 * Gathers several screens' class registration into one call on an image: four groups register
 * through their own functions, and RewardScreenRun is registered here directly.
 */
#include "Game/UI/RewardScreenClasses.h"

#include "Game/UI/ChatPanel.h"
#include "Game/UI/PopupSetupPanels.h"
#include "Game/UI/RewardScreenRun.h"
#include "Game/UI/TapResultPanel.h"
#include "Game/UI/TimedRewardPanel.h"

namespace Game
{
void RegisterRewardScreenClasses(cv::Image* image)
{
    RegisterChatClasses(image);
    RegisterTimedRewardClasses(image);
    RegisterPopupSetupClasses(image);
    RegisterTapResultClasses(image);
    cv::RegisterClass<RewardScreenRun>(image);
}
}  // namespace Game
