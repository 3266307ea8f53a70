#pragma once
// Registers the first-time guides' UI and the grid scroll utilities (the grid scroll view, the
// scroll-to-target utility) into the game's image; RegisterUiClasses calls it.
#include "Kits/Corvic/Class.h"

namespace Game
{
void RegisterGuideClasses(cv::Image* image);
}  // namespace Game
