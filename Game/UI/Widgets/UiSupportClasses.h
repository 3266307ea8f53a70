#pragma once
// Registers the screens' support classes (localised labels, the language selector, notices, HUD
// texts, the highlight pointer) into the game's image; RegisterUiClasses calls it.
#include "Kits/Corvic/Class.h"

namespace Game
{
void RegisterUiSupportClasses(cv::Image* image);
}  // namespace Game
