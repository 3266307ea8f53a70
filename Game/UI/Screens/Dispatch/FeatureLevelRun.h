#pragma once
// A scene behaviour for scripted runs of the player against a game server: the feature level grid
// (PagedGridPanelA) made under the interface root from its prefab "UI/Dispatch/FeatureGrid" and popup 31
// (FeatureUpgradePopup) opened from its prefab by the popup manager, driven a step a few frames apart as a player's taps would, each outcome logged
// ("FeatureLevelRun: ..."). Beside a ServerRecordRun whose start-up answers bring the held
// materials (1208), with feature rows 2-4 owned at level 1 and the leader at level 1 (row 5 the
// first locked one):
//
//   1. the grid at its home position: the page indicators and the first five cards,
//   2. the detail of row 5: the leader-level message,
//   3. popup 31 on row 3, next three times (it stops at row 4), previous five times (row 1),
//   4. the upgrade of row 1 (player action 35): its answer's level, the maximum, closes the popup
//      and opens popup 43 (a stand-in popup of the run logs the call),
//   5. the unlock of row 5 (player action 36): its answer's level, and row 5's card after it.
//
// The grid of step 1 is also taken as the frame "feature-grid.png" three frames after its step.
//
//     + Game.FeatureLevelRun
//
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"

#include "Game/UI/Screens/Dispatch/FeatureUpgradePopup.h"
#include "Game/UI/Screens/Dispatch/PagedGridPanelA.h"
#include "Game/UI/Popups/PopupManager.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{

// The run's stand-in for popup 43: logs the call its opener makes.
class FeatureLevelRunPopup final : public PopupScreenComponent
{
public:
    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    CV_CLASS(FeatureLevelRunPopup, PopupScreenComponent);
};

class FeatureLevelRun final : public VexraEngine::MonoBehaviour
{
public:
    int32_t step = 0;
    int32_t waitFrames = 0;
    bool gridTaken = false;
    PagedGridPanelA* grid = nullptr;
    FeatureUpgradePopup* popup = nullptr;

    void Start();
    void Update();
    CV_CLASS(FeatureLevelRun, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(step, waitFrames, gridTaken, grid, popup),
             CV_METHODS(Start, Update));

private:
    void Step();
    void MakeGrid();
    void MakePopups();
    void LogCard(int32_t number);
    void LogPopup(const char* when);
};
}  // namespace Game
