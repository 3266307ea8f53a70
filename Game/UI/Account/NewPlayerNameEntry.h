#pragma once
// The name entry of a new player at home: at its start, when the user profile holds no stored
// player (`UserProfile::HasSavedProfile`), the behaviour opens popup 10 in its first mode
// (`PopupManager::ShowPopup10(false)`), whose answer registers the player and changes to the home
// scene again; a stored player opens nothing. It stands in for the hub's start-up and the scene
// scripts that open the name entry, which are not built: the title runs put it on their copy of
// the home scene.
//
//     + Game.NewPlayerNameEntry
//
// Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class NewPlayerNameEntry final : public VexraEngine::MonoBehaviour
{
public:
    // True once this behaviour opened the name entry.
    bool opened = false;
    void Start();
    CV_CLASS(NewPlayerNameEntry, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(opened), CV_METHODS(Start));
};
}  // namespace Game
