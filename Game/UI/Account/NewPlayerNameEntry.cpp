/*
 * Opens popup 10 for a player without a saved profile and records whether a popup came back.
 */
#include "Game/UI/Account/NewPlayerNameEntry.h"

#include "Game/Player/Profile/UserProfile.h"
#include "Game/UI/Popups/PopupManager.h"

namespace Game
{
void NewPlayerNameEntry::Start()
{
    if (UserProfile::HasSavedProfile())
        return;
    opened = PopupManager::GetInstance()->ShowPopup10(false) != nullptr;
}
}  // namespace Game
