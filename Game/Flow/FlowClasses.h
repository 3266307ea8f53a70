#pragma once
// Registers the game flow's classes (the scene manager, the player's auto-play options) into the
// game's image, and sets the player's state's link to the flow (FlowLink).
#include "Kits/Corvic/Class.h"

namespace Game
{
void RegisterFlowClasses(cv::Image* image);
}  // namespace Game
