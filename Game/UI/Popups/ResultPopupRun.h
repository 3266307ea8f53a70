#pragma once
// A scene behaviour for scripted runs of the reward result popup on a test screen: the shell's
// scripted hardware keys open popup 77 through its opener (made from its prefab under the interface
// root) and set its screen up as a result of `itemCount` items in mode 1:
//
//   key 1 (49)  the rewarded video stand-in set to completed, no skip-ads flag: two items and the
//               offer
//   key 2 (50)  the offer taken: the video completes (the bonus, command 89, goes out), then the
//               video service's completion once more (nothing goes out again)
//   key 3 (51)  the skip-ads flag set: every item in a row and the bonus granted at once
//   key 4 (52)  the flag cleared and the auto setting on: the popup continues by itself
//   key 5 (53)  popup 77 closed and the roster's first `revealCount` units but the leader sent
//               to feed it (unit action 7, request 1304); the server's answer, their records
//               and the leader's result, opens popup 34 (the roster's units update)
//
// Each step logs what the popup shows ("ResultPopupRun: ..."); the continue callback logs the
// frames since its set-up. At its start the run makes the scene manager, puts the profile in
// state 1 and makes a leader and `revealCount` units of character kRevealCharacter. The request client runs its frame while requests wait. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Popups/RewardResultPanel.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class ResultPopupRun final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int64_t kFirstUnitKey = 7000001;
    static constexpr int32_t kRevealCharacter = 100002;
    int32_t itemCount = 3;
    int32_t revealCount = 3;
    RewardResultPanel* panel = nullptr;
    int32_t setupFrame = 0;
    // The leader's level when the reveal's units went out (-1: no reveal awaited) and their count.
    int32_t revealFromLevel = -1;
    int32_t revealSent = 0;

    void Start();
    void Update();
    CV_CLASS(ResultPopupRun, VexraEngine::MonoBehaviour, CV_SERIALIZED(itemCount, revealCount), CV_NONSERIALIZED(panel, setupFrame, revealFromLevel, revealSent),
             CV_METHODS(Start, Update));

private:
    void Step(int32_t key);
    void SetupResult();
    void LogShown();
    void ShowUnitReveal();
};

void RegisterResultPopupRunClasses(cv::Image* image);
}  // namespace Game
