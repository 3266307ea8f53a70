#pragma once
// Registers the unit list's classes (its sorters, settings, model and screens) into the game's image.
#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"

namespace Game
{
void RegisterUnitListClasses(cv::Image* image);
}  // namespace Game
