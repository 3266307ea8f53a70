#pragma once
// Registers the level-building behaviours of this folder: the path smoother, the mesh combiners
// and the layout spawner with its row record. Called from RegisterSceneClasses.
#include "Kits/Corvic/Class.h"

namespace Game
{
void RegisterSupportLevelClasses(cv::Image* image);
}  // namespace Game
