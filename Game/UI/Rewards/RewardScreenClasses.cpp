/*
 * Hands the caller's image to four group registrars, which register their own classes, then
 * registers the scripted run's class directly, so one call covers them all.
 */
#include "Game/UI/Rewards/RewardScreenClasses.h"

#include "Game/UI/Notices/ChatPanel.h"
#include "Game/UI/Popups/PopupSetupPanels.h"
#include "Game/UI/Rewards/RewardScreenRun.h"
#include "Game/UI/Rewards/TapResultPanel.h"
#include "Game/UI/Rewards/TimedRewardPanel.h"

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
