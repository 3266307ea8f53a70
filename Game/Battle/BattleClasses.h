#pragma once
// Registers the classes of the battle units and the skill registry into the game's image.
#include "Kits/Corvic/Class.h"

namespace Game
{
void RegisterBattleClasses(cv::Image* image);
// The passive skills' actions, triggers, gates and effects (a battle unit's record runs it).
void RegisterPassiveSkillClasses(cv::Image* image);
}  // namespace Game
