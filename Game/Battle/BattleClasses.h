#pragma once
// Registers the classes of the battle units and the skill registry into the game's image.
#include "Kits/Corvic/Class.h"

namespace Game
{
void RegisterBattleClasses(cv::Image* image);
}  // namespace Game
