#pragma once
// The game flow's central manager, as far as the request layer and the device services call it:
// the loading indicator's visibility, the device's country code and the game's text resources.
// The flow's own work (scenes, the grid, overlays) comes with it later; until then the indicator
// is the recorded flag, and GetInstance is whatever SetInstance last stored (null when none: the
// request layer then keeps its count and shows nothing). Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"

namespace VexraEngine
{
class GameObject;
}

namespace Game
{
class GameSceneManager : public System::Object
{
public:
    bool loadingVisible = false;
    bool keepLoadingVisible = false;
    int32_t loadingShows = 0;  // times the indicator went from hidden to shown
    // A state change the flow holds back until the popups let it through (a box about to open).
    bool pendingState = false;
    // The flow steps the server's answers ask for, counted until the flow's scenes exist.
    int32_t flowStarts = 0;
    int32_t titleReturns = 0;
    bool lastTitleWipe = false;
    int32_t errorBoxesClosed = 0;

    static GameSceneManager* GetInstance();
    static void SetInstance(GameSceneManager* manager);
    // Records the flag; hiding while keepLoadingVisible is set records the flag only.
    void SetLoadingVisible(bool visible);
    bool IsLoadingVisible() const { return loadingVisible; }
    // True once when a state was pending, which it clears.
    bool ConsumePendingState()
    {
        const bool pending = pendingState;
        pendingState = false;
        return pending;
    }
    // True when the active scene is the build's first (build index 0); false when the engine does
    // not answer.
    bool IsFirstSceneActive() const;
    // The native plug-in's country code; kDefaultCountry when it fails or gives none.
    static constexpr const char16_t kDefaultCountry[] = u"US";
    static cv::Str GetCountryCode();
    // The text of the text resource at that resource path; the empty text when it is missing.
    static cv::Str LoadTextResource(cv::Str name);
    // The scene object at the path (a name, or names joined by '/'); null when there is none.
    static VexraEngine::GameObject* Find(cv::Str path);
    // The game flow starts (after the account check); back to the title screen, wiping the saved
    // account when asked; the server error box was closed. Nothing without an instance.
    static void StartGameFlow();
    static void ReturnToTitle(bool wipeAccount);
    static void OnErrorBoxClosed();
    CV_CLASS(GameSceneManager, System::Object, CV_NONSERIALIZED(loadingVisible, keepLoadingVisible, loadingShows, pendingState, flowStarts,
                                                               titleReturns, lastTitleWipe, errorBoxesClosed));
};
}  // namespace Game
