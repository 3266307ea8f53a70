#pragma once
// The registration of the reward and result screens' classes: the chat (ChatPanel.h), the timed
// rewards (TimedRewardPanel.h), the battle result (TapResultPanel.h) and the set-ups of popups 8,
// 38 and 71 (PopupSetupPanels.h). Called from RegisterUiClasses.
#include "Kits/Corvic/Metadata.h"

namespace Game
{
void RegisterRewardScreenClasses(cv::Image* image);
}  // namespace Game
