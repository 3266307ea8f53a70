#pragma once
// Registers the device services' managed classes into the game's assembly image (after the
// common classes).
#include "Kits/Corvic/Class.h"

namespace Game
{
void RegisterDeviceClasses(cv::Image* image);
}  // namespace Game
