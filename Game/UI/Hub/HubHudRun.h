#pragma once
// A scene behaviour for scripted player runs in the hub, standing in for the hub screen that shows
// the hub's HUD (not built yet): once the session is ready it shows the interface at the hub's
// layout size (the interface root's rule, 1280 x 800 fitted to the screen: a root without a kit
// UIRoot gets the game's), gives
// the profile `startCoins` of currency A, makes the status panel, the menu column with the badge of
// its entry 2, the tab bar and the profile counters (hidden until a counter changes), and asks
// for the side menu's badge. `rewardFrame` frames later a scripted reward of `rewardCoins` of
// currency A goes through the reward manager's grant, whose stored value counts the counter up;
// `menuFrame` frames after the start the side menu opens (either 0: never). It logs what changes,
// for the run's golden lines:
// "HubHudRun: the hub's HUD is shown", "HubHudRun: a reward of N coins", "HubHudRun: counters A B
// C" (when the counters' panel shows or hides and when a count ends), "HubHudRun: side menu open
// with N buttons" (Tools/LoopbackServer's hub-run-test.sh).
//
// The first-time guide: `guideFrame` frames after the start (0: none) the hub's guide (kind
// `guideKind`, two pages) is asked for on the status panel's button, with the focus spotlight
// closing onto the button, and its second page asked for when the first closes; the spotlight
// hides once the guide has ended. Logged: "HubHudRun: guide K not shown" (its bit already set),
// "HubHudRun: guide page: TEXT" as each page shows, "HubHudRun: guide done: TEXT" with the
// completion message, "HubHudRun: guide closed" and "HubHudRun: the status panel's click passed
// on" (the closing tap reaches the button).
//
// The grid scroll view (kGridScrollPrefab: 30 items, two to a column, cells of 100 x 50) is made
// at `gridFrame` (0: none) and its bounds logged ("HubHudRun: grid bounds X0,Y0 to X1,Y1"); at
// `nearFrame` it springs item `nearItem` to the view's near edge, at `farFrame` item `farItem` to
// its far edge (UISpringToTarget, the item's width as the size); whenever the view has come to
// rest after a move (a scroll or the run's scripted drag) its position is logged ("HubHudRun:
// grid at rest at X"). Main thread only.
//
//     HubHud
//     + Game.HubHudRun rewardFrame=30 rewardCoins=30 menuFrame=180 guideFrame=20 gridFrame=1
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Widgets/UIGridScrollView.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class HubHudRun final : public VexraEngine::MonoBehaviour
{
public:
    int32_t startCoins = 120;
    int32_t rewardFrame = 30;
    int32_t rewardCoins = 30;
    int32_t menuFrame = 180;
    // The request manager's environment set at the start (0: left as it is).
    int32_t environment = 0;
    // Frames after the start at which the server's stored parameters (1219) are asked for again (0:
    // never; asked on each later frame until the request manager takes it): the profile the run
    // makes clears them.
    int32_t parameterFrame = 0;
    int32_t guideFrame = 0;
    int32_t guideKind = 1;
    int32_t gridFrame = 0;
    int32_t nearFrame = 0;
    int32_t nearItem = 29;
    int32_t farFrame = 0;
    int32_t farItem = 10;
    bool built = false;
    int32_t builtFrame = 0;
    bool rewarded = false;
    bool menuOpened = false;
    cv::Str shown = cv::EmptyString();
    bool parametersAsked = false;
    bool guideAsked = false;
    bool guideSeen = false;
    bool guideEnded = false;
    cv::Str guideText = cv::EmptyString();
    int32_t panelClicks = 0;
    UIGridScrollView* grid = nullptr;
    bool nearScrolled = false;
    bool farScrolled = false;
    float gridX = 0.0f;
    int32_t gridStill = 0;

    // The grid scroll view's prefab (under the interface root).
    static constexpr char16_t kGridScrollPrefab[] = u"UI/Hud/GridScroll";
    // Frames without a move after which the view counts as at rest.
    static constexpr int32_t kGridRestFrames = 10;

    void Update();
    // The first page's close asks for the second.
    void ShowSecondGuidePage();

    CV_CLASS(HubHudRun, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(startCoins, rewardFrame, rewardCoins, menuFrame, environment, parameterFrame, guideFrame,
                           guideKind, gridFrame, nearFrame, nearItem, farFrame, farItem),
             CV_NONSERIALIZED(built, builtFrame, rewarded, menuOpened, shown, parametersAsked, guideAsked, guideSeen,
                              guideEnded, guideText, panelClicks, grid, nearScrolled, farScrolled, gridX, gridStill),
             CV_METHODS(Update, ShowSecondGuidePage));

private:
    void Build();
    void LogChanges();
    VexraEngine::Transform* GuideTarget();
    void AskForGuide();
    void LogGuide();
    void MakeGrid();
    void ScrollGridTo(int32_t item, bool alignFar);
    void LogGrid();
};
}  // namespace Game
