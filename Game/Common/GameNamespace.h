#pragma once
// The managed namespace of the classes declared in C++ namespace Game.
#include "Kits/Corvic/Object.h"

namespace Game
{
CV_NAMESPACE("Game");
}  // namespace Game
