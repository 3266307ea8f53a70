#pragma once
// A scene behaviour for scripted runs of the unit detail (popup 2) beside the unit list's run
// (UnitListRun opens the list; a row and its detail button open the popup): each scripted key 4
// (52) that goes down logs the open detail's unit, tab, growth points, allocations and pending
// points ("UnitDetailRun: unit 70000003 tab 0 growth 5 allocated 0 0 0 pending 0 0 0"), or that
// none is open; on the skills tab a third line names the model, the shown area cells, the zoom's
// frames and the preview effect, on the equipment tab the selected slot and the piece it holds.
//
//     DetailLog
//     + Game.UnitDetailRun
//
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class UnitDetailRun final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kLogKeyCode = 52;
    void Update();
    // The open detail's state as one log line.
    static void LogDetail();
    CV_CLASS(UnitDetailRun, VexraEngine::MonoBehaviour, CV_METHODS(Update));
};
}  // namespace Game
