#pragma once
// The field service panels' scripted run on the test stage (the game bundle's "Field" scene,
// Samples/Game), standing in for the field screen that would open them and for the user records
// that would bring the field's service lists. At `frame` (a player frame, once the party stands)
// it loads its field record (kRecord: a shop of two entries, one craft entry for the first
// equipment row), lowers the first two units' gauges, opens the shop panel and buys entry 0
// (command 10); once the answer is in it logs the two units' gauges and tries entry 0 again
// (refused: nothing sent); then it opens the craft panel over the shop (the camera's follow offset
// is logged after each opening: shifted once), fills storage list 1 and asks for the craft (message
// "field_storage_full", nothing sent) and closes both panels. Lines start "FieldPanelsRun: ".
//
//     FieldPanelsRun
//     + Game.FieldPanelsRun frame=300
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
    // 0 before the purchase, 1 waiting for its answer, 2 done.
    int32_t step = 0;
    bool waitLogged = false;
    FieldShopPanel* shop = nullptr;
    FieldCraftPanel* craft = nullptr;

    void Update();

    CV_CLASS(FieldPanelsRun, VexraEngine::MonoBehaviour, CV_SERIALIZED(frame), CV_NONSERIALIZED(step, waitLogged, shop, craft),
             CV_METHODS(Update));

private:
    bool Begin();
    void Finish();
};
}  // namespace Game
