#pragma once
// Registers the classes of every game layer above the foundations and the device services into
// the game's image, lowest first: the data model (RegisterDataClasses), then the player's state,
// stages and enemies, the battle, the field, the flow's scene manager and the UI's classes
// (RegisterUiClasses); and installs the UI into the hooks the layers below call it through
// (InstallUiHooks, UiHooks.h). The request layer registers its own classes (RegisterServerClasses),
// as do the foundations and the device services.
#include "Kits/Corvic/Class.h"

namespace Game
{
// The game's assembly "Game.dll" (where the message factory resolves the server's messages): every
// game layer's classes in layer order, the one list the player, the tests and the tools register:
// the foundations (RegisterCommonClasses), the device services (RegisterDeviceClasses), the request
// layer (RegisterServerClasses), then RegisterGameClasses.
void RegisterGameAssembly(cv::Image* image);
void RegisterGameClasses(cv::Image* image);
// The UI's classes: the message boxes, the popups and their records, the UI manager with its
// recorded calls, the notice line and the UI kit's widgets.
void RegisterUiClasses(cv::Image* image);
}  // namespace Game
