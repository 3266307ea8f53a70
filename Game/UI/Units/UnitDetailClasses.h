#pragma once
// Registers the unit detail screen's classes (popup 2's behaviour) into the game's image.
#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"

namespace Game
{
void RegisterUnitDetailClasses(cv::Image* image);
}  // namespace Game
