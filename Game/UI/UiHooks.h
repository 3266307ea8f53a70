#pragma once
// Installs the game's screens into the hooks the layers below call them through: the message boxes
// of the request layer and the player's state (Game/Server/Transport/MessageBoxLink.h: MessageBoxManager), the
// UI manager, popups and widgets the player's state reaches (Game/Player/Links/GameUi.h: UIManager,
// PopupManager, UiWidgets), and the interface root and field popups of the field scene
// (Game/Field/FieldUiLink.h). RegisterGameClasses calls it; calling it again changes nothing.
// Main thread only.
namespace Game
{
void InstallUiHooks();
}  // namespace Game
