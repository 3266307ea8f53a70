#pragma once
// Registers the play HUD's behaviours (the press-scale button, the follow-target element, the
// scripted runs' HUD stand-in) into the game's image; RegisterUiSupportClasses calls it.
#include "Kits/Corvic/Class.h"

namespace Game
{
void RegisterPlayHudClasses(cv::Image* image);
}  // namespace Game
