#pragma once
// The registration of the field's panels beside its HUD (the minimap, the stage status line) and
// of the message log, called by RegisterUiClasses.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Class.h"

namespace Game
{
void RegisterFieldPanelClasses(cv::Image* image);
}  // namespace Game
