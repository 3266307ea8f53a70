#pragma once
// Where the game opens the notice list: the hub's notices button (the HUD group's
// "MenuBar/EntryNotices") shows the list made once under the interface root from kPrefab (UIManager's
// elements, so a second open shows the same copy); the list's close button or the back key hides it
// again. Each showing runs the panel's OnEnable (the banner badge off, the list fetched or its rows
// refreshed with the first notice open).
//
//     Game::NoticeListPanel* list = Game::NoticeListOpener::Open();   // null: no prefab
//
// Main thread only.
#include "Game/Common/GameNamespace.h"

#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class NoticeListPanel;

struct NoticeListOpener
{
    static constexpr const char16_t kPrefab[] = u"UI/Hub/NoticeList";
    // The list shown (made at the first open); null when the prefab or the interface root is
    // missing (logged by the UI manager).
    static NoticeListPanel* Open();
    // Whether the list is shown: the hub keeps its HUD hidden under it as under a popup.
    static bool IsShown();
    // The back key's turn (PopupManager::HandleBackKey): hides a shown list as its close button
    // does; false when none is shown.
    static bool HideShown();
};

// The list's close button: a click (the interface camera's "OnClick" to the button's object) hides
// the notice list above it.
class NoticeListCloseButton final : public VexraEngine::MonoBehaviour
{
public:
    void OnClick();
    CV_CLASS(NoticeListCloseButton, VexraEngine::MonoBehaviour, CV_METHODS(OnClick));
};
}  // namespace Game
