#pragma once
// Registers the classes of every game layer above the foundations and the device services into
// the game's image, lowest first: the data model (RegisterDataClasses), then the player's state,
// stages and enemies, the battle, the field and the flow's scene manager; and sets the request
// layer's message box (SetMessageBoxKeyShower) to the game's. The request layer registers its own
// classes (RegisterServerClasses), as do the foundations and the device services.
#include "Kits/Corvic/Class.h"

namespace Game
{
void RegisterGameClasses(cv::Image* image);
}  // namespace Game
