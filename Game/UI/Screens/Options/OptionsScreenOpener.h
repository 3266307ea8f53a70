#pragma once
// Where the game opens the options screen: the hub's side menu (its button 2) shows the screen made
// once under the interface root from kPrefab (one of the UI manager's elements, so a second open
// shows the same copy); the screen's close button or the back key hides it again. Each open logs
// the seven stored settings and the language the screen shows, one line:
//
//     Options: toggles 0 1, switches 1 0, volumes 0.50 0.75 0.25, language en
//
//     Game::OptionsPanel* screen = Game::OptionsScreenOpener::Open();   // null: no prefab
//
// Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class OptionsPanel;

struct OptionsScreenOpener
{
    static constexpr const char16_t kPrefab[] = u"UI/OptionsScreen";
    // The screen shown (made at the first open); null when the prefab or the interface root is
    // missing (logged by the UI manager).
    static OptionsPanel* Open();
    // Whether the screen is shown: the hub keeps its HUD hidden under it as under a popup.
    static bool IsShown();
    // The back key's turn (PopupManager::HandleBackKey): hides a shown screen as its close button
    // does; false when none is shown.
    static bool HideShown();
    // The log line's text after "Options: " for the stored settings and the current language.
    static cv::Str DescribeStoredSettings();
};

// The screen's close button: a click (the interface camera's "OnClick" to the button's object)
// hides the options screen (the one copy the opener made).
class OptionsScreenCloseButton final : public VexraEngine::MonoBehaviour
{
public:
    // The button's object under the screen.
    static constexpr const char16_t kObjectName[] = u"Close";
    void OnClick();
    CV_CLASS(OptionsScreenCloseButton, VexraEngine::MonoBehaviour, CV_METHODS(OnClick));
};

// The options run's opener (Tools/LoopbackServer/options-run-test.sh), on its copy of the home
// scene without the hub: at its start, while the user profile holds a stored player, it opens the
// screen as the side menu does. The run keeps it because its three starts in one sandbox do not
// pass the hub's first-session path (name entry, ticket notice) that the side menu waits behind.
//
//     + Game.OptionsRunOpener
class OptionsRunOpener final : public VexraEngine::MonoBehaviour
{
public:
    void Start();
    CV_CLASS(OptionsRunOpener, VexraEngine::MonoBehaviour, CV_METHODS(Start));
};
}  // namespace Game
