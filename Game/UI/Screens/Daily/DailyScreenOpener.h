#pragma once
// Where the game opens the daily reward and task screen: the hub's side menu (its button 1) shows
// the screen made once under the interface root from kPrefab (UIManager's elements, so a second
// open shows the same copy); the screen's close button or the back key hides it again. Each showing runs the
// screen's OnEnable (tab 0, today's claim when it may be claimed).
//
//     Game::DailyRewardTaskScreen* screen = Game::DailyScreenOpener::Open();   // null: no prefab
//
// Main thread only.
#include "Game/Common/GameNamespace.h"

#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class DailyRewardTaskScreen;

struct DailyScreenOpener
{
    static constexpr const char16_t kPrefab[] = u"UI/Daily/DailyRewardTaskScreen";
    // The screen shown (made at the first open); null when the prefab or the interface root is
    // missing (logged by the UI manager).
    static DailyRewardTaskScreen* Open();
    // The screen when it was made and is still alive, else null; never makes one.
    static DailyRewardTaskScreen* Current();
    // Whether the screen is shown: the hub keeps its HUD hidden under it as under a popup.
    static bool IsShown();
    // The back key's turn (PopupManager::HandleBackKey): hides a shown screen as its close
    // button does; false when none is shown.
    static bool HideShown();
};

// The screen's close button: a click (the interface camera's "OnClick" to the button's object)
// hides the daily screen above it.
class DailyScreenCloseButton final : public VexraEngine::MonoBehaviour
{
public:
    // The button's object under the screen.
    static constexpr const char16_t kObjectName[] = u"Close";
    void OnClick();
    CV_CLASS(DailyScreenCloseButton, VexraEngine::MonoBehaviour, CV_METHODS(OnClick));
};

// The opener's and the daily scripted run's classes.
void RegisterDailyScreenOpenerClasses(cv::Image* image);
}  // namespace Game
