#pragma once
// A scene behaviour for scripted runs of the timed rewards and the chat on a test screen, against
// the loopback game server: the shell's scripted hardware keys drive the screens.
//
//   key 1 (49)  popup 61 through its opener with the used count at `usedCount`; its start asks the
//               server for the timed rewards (1214), whose answer's current period the panel
//               shows (logged once: "RewardScreenRun: rewards step 30: Coins 100, ...", the slots'
//               name and amount labels)
//   key 2 (50)  popup 61's first slot claimed; the claim's answer logs
//               ("RewardScreenRun: claimed N, coins C")
//   key 3 (51)  popup 61 closed, popup 26 opened through its opener
//   key 4 (52)  `message` typed into popup 26 and sent
//   key 5 (53)  `channel` typed into popup 26's channel entry and joined
//
// Each line the log view shows is logged as it arrives ("RewardScreenRun: log <line>"), and the
// channel title whenever it changes. At its start the run makes the scene manager (the popups are
// made through it) and a profile of `coins` of the first currency, and sets popup 26's required
// leader level to 1 in the model table, so that the run's new player (a leader of level 1) passes
// the chat's level gate. The request client runs its
// frame while requests wait and every frame for the server's pushed lines. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class RewardScreenRun final : public VexraEngine::MonoBehaviour
{
public:
    int32_t usedCount = 30;
    int32_t coins = 500;
    cv::Str message = cv::EmptyString();
    cv::Str channel = cv::EmptyString();
    int32_t loggedRows = 0;
    bool claimLogged = false;
    bool rewardsLogged = false;
    cv::Str loggedTitle;

    void Start();
    void Update();
    CV_CLASS(RewardScreenRun, VexraEngine::MonoBehaviour, CV_SERIALIZED(usedCount, coins, message, channel),
             CV_NONSERIALIZED(loggedRows, claimLogged, rewardsLogged, loggedTitle), CV_METHODS(Start, Update));

private:
    void Press(int32_t key);
    void LogScreens();
};
}  // namespace Game
