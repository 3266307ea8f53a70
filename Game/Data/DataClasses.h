#pragma once
// Registers the game data model's classes (the master records and tables, the registry, the stat
// block and the name tables) into the game's image, and starts recording the names of the tables
// built from then on (MasterDataRegistry::ConstructedTableNames).
#include "Kits/Corvic/Class.h"

namespace Game
{
void RegisterDataClasses(cv::Image* image);
}  // namespace Game
