#pragma once
// Registers the classes of the player's data (unit records and models, the parameter store, the
// bond tracker, the skin registry, the profile and the request records) into the game's image.
#include "Kits/Corvic/Class.h"

namespace Game
{
void RegisterPlayerClasses(cv::Image* image);
}  // namespace Game
