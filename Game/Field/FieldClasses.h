#pragma once
// Registers the field scene's classes and the scene behaviours and small classes that run on it
// (talk points, followers, the path and view-sequence classes) with the game assembly.
#include "Kits/Corvic/Class.h"

namespace Game
{
void RegisterFieldClasses(cv::Image* image);
}  // namespace Game
