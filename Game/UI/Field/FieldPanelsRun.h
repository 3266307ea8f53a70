#pragma once
// The field service panels' scripted run on the test stage (the game bundle's "Field" scene,
// Samples/Game), standing in for the field screen that would open them and for the user records
// that would bring the field's service lists. The panels are the game's own: FieldServiceWindow
// makes each from its prefab under the interface root and opens it. At `frame` (a player frame,
// once the party stands) it loads its field record (kRecord: a shop of two entries, one craft
// entry for the first equipment row), lowers the first two units' gauges and opens the shop panel;
// at `buyFrame` it buys entry 0 (command 10); once the answer is in it logs the two units' gauges
// and the entry's bought mark and tries entry 0 again (refused: nothing sent). At `craftFrame` it
// opens the craft panel over the shop (the camera's follow offset is logged after each opening:
// shifted once); at `closeFrame` it fills storage list 1 and asks for the craft (message
// "field_storage_full", nothing sent), then the close buttons' relays close both panels. A step
// whose frame has passed runs at once. Lines start "FieldPanelsRun: ".
//
//     FieldPanelsRun
//     + Game.FieldPanelsRun frame=300 buyFrame=350 craftFrame=400 closeFrame=500
//
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Field/FieldServicePanels.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class FieldPanelsRun final : public VexraEngine::MonoBehaviour
{
public:
    static const char kRecord[];
    int32_t frame = 0;
    int32_t buyFrame = 0;
    int32_t craftFrame = 0;
    int32_t closeFrame = 0;
    // 0 before the shop opens, 1 the shop open, 2 waiting for the purchase's answer, 3 answered,
    // 4 both panels open, 5 done.
    int32_t step = 0;
    bool waitLogged = false;
    FieldServiceWindow* shopWindow = nullptr;
    FieldServiceWindow* craftWindow = nullptr;
    FieldShopPanel* shop = nullptr;
    FieldCraftPanel* craft = nullptr;

    void Update();

    CV_CLASS(FieldPanelsRun, VexraEngine::MonoBehaviour, CV_SERIALIZED(frame, buyFrame, craftFrame, closeFrame),
             CV_NONSERIALIZED(step, waitLogged, shopWindow, craftWindow, shop, craft),
             CV_METHODS(Update));

private:
    bool Begin();
    void Finish();
    void OpenCraft();
    void TryCraft();
    void CloseBoth();
};
}  // namespace Game
