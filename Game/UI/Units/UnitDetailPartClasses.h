#pragma once
// Registers the unit detail screen's parts (the cell highlight, the equipment tab, the model view
// with the skills tab and the skill preview, the preview effect's play script) into the game's image.
#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"

namespace Game
{
void RegisterUnitDetailPartClasses(cv::Image* image);
}  // namespace Game
