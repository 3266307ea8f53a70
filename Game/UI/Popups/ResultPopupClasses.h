#pragma once
// Registers the result popups' screens and their routines' step classes (Game/UI/Popups).
#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"

namespace Game
{
void RegisterResultPresenterClasses(cv::Image* image);
}  // namespace Game
