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
//
// Each step logs what the popup shows ("ResultPopupRun: ..."); the continue callback logs the
// frames since its set-up. At its start the run makes the scene manager and puts the profile in
// state 1. The request client runs its frame while requests wait. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Popups/RewardResultPanel.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
class ResultPopupRun final : public VexraEngine::MonoBehaviour
{
public:
    int32_t itemCount = 3;
    RewardResultPanel* panel = nullptr;
    int32_t setupFrame = 0;

    void Start();
    void Update();
    CV_CLASS(ResultPopupRun, VexraEngine::MonoBehaviour, CV_SERIALIZED(itemCount), CV_NONSERIALIZED(panel, setupFrame),
             CV_METHODS(Start, Update));

private:
    void Step(int32_t key);
    void SetupResult();
    void LogShown();
};

void RegisterResultPopupRunClasses(cv::Image* image);
}  // namespace Game
