#pragma once
// A scene behaviour for scripted runs of the player against a game server, standing in for the
// inventory screen until it exists. It sits beside a ServerRecordRun that connects and sends the
// start-up requests (1204 units, 1208 stacks); once their answers have filled the inventories it
// stands in for the rest of the start-up (currency A of 100000 for the actions' costs, a new
// player's roster when it has no unit), logs the stacks, then each touch that begins runs the next step of the screen's actions:
//
//   1. the first category-1 item on the roster's first unit (its value A emptied first),
//   2. a combination of the first material stack by the recipe whose input it is,
//   3. the same item use on the unit at its total (refused by its message box, nothing sent).
//
// Every request it sends is logged as "InventoryRun: sent 1400 action N {record JSON}", every
// answer's effect as the stacks after it ("InventoryRun: items uid:count ... materials ...").
//
//     + Game.InventoryRun
//
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class InventoryRun final : public VexraEngine::MonoBehaviour
{
public:
    int32_t step = 0;
    bool listed = false, waiting = false;

    void Start();
    void Update();
    // The stacks' unique ids and counts, items then materials, in list order.
    static void LogStacks();
    CV_CLASS(InventoryRun, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(step, listed, waiting), CV_METHODS(Start, Update));

private:
    void RunStep();
};

void RegisterInventoryRunClasses(cv::Image* image);
}  // namespace Game
