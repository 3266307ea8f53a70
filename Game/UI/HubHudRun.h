#pragma once
// A scene behaviour for scripted player runs in the hub, standing in for the hub screen that shows
// the hub's HUD (not built yet): once the session is ready it shows the interface at the hub's
// layout size (the interface camera shows `interfaceHeight` interface pixels top to bottom), gives
// the profile `startCoins` of currency A, makes the status panel, the menu column with the badge of
// its entry 2, the tab bar and the profile counters (hidden until a counter changes), and asks
// for the side menu's badge. `rewardFrame` frames later a scripted reward of `rewardCoins` of
// currency A goes through the reward manager's grant, whose stored value counts the counter up;
// `menuFrame` frames after the start the side menu opens. It logs what changes, for the run's golden lines:
// "HubHudRun: the hub's HUD is shown", "HubHudRun: a reward of N coins", "HubHudRun: counters A B
// C" (when the counters' panel shows or hides and when a count ends), "HubHudRun: side menu open
// with N buttons" (Tools/LoopbackServer's hub-run-test.sh). Main thread only.
//
//     HubHud
//     + Game.HubHudRun rewardFrame=30 rewardCoins=30 menuFrame=180
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
class HubHudRun final : public VexraEngine::MonoBehaviour
{
public:
    int32_t interfaceHeight = 480;
    int32_t startCoins = 120;
    int32_t rewardFrame = 30;
    int32_t rewardCoins = 30;
    int32_t menuFrame = 180;
    // The request manager's environment set at the start (0: left as it is).
    int32_t environment = 0;
    bool built = false;
    int32_t builtFrame = 0;
    bool rewarded = false;
    bool menuOpened = false;
    cv::Str shown = cv::EmptyString();

    void Update();

    CV_CLASS(HubHudRun, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(interfaceHeight, startCoins, rewardFrame, rewardCoins, menuFrame, environment),
             CV_NONSERIALIZED(built, builtFrame, rewarded, menuOpened, shown), CV_METHODS(Update));

private:
    void Build();
    void LogChanges();
};
}  // namespace Game
