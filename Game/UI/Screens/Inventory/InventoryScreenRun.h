#pragma once
// A scene behaviour for scripted runs of the inventory screen (popup 1) against a game server. It
// is placed on home, after a title that connected and sent the start-up requests (the roster with
// units 900001 and 501, the possessions' equipment, items and materials); once nothing waits it
// stands in for the rest of the start-up (900001, then 501, as the current party, guide 5 as the
// field's current guide) and logs "ready for popup 1"; the player then opens popup 1 as a player
// does (home's menu bar, mode 0) and the run logs what the screen shows. Each scripted key 1 (49)
// that goes down after that runs the next step through the screen's own buttons (their click
// lists, with the kit's current button set):
//
//   1. the key closes the tour's intro; its next pointer is the first bag slot (on tab 0),
//   2. a tap on the pointed slot as the field's page takes it (the slot's pick, then the tour's
//      next pointer: the unit's slot of the piece's type),
//   3. the unit's apply button: the slot is empty, request 1307 goes out at once,
//   4. the second piece's pick and the apply button: the slot is taken, the worn piece is shown,
//   5. the equip question and its confirmation: request 1307 again.
//
// With `flow` "sell" the run drives the item tab's sale instead: the tab switched to items
// (the possessions' bag items, one row made to sell for nothing by the server's master patch,
// answered before the possessions), and the keys: 1. the sell-mode button, 2. the first three
// slots marked (the free one refused), 3. the sale's question confirmed (action 16 with the two
// valid ids; the scenario fails it: only the marks clear), 4. select all, 5. select all again (it
// clears).
//
// Each step logs what it sent ("InventoryScreenRun: sent 1307 ..."), each answer the state after
// it (the unit's slot, the bag's first slots) and each new pointer of the tour its target.
//
//     + Game.InventoryScreenRun
//
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class InventoryScreenRun final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kStepKeyCode = 49;
    // The possessions' two bag pieces: the first the bag sorts first, the second the locked one.
    static constexpr int64_t kFirstPiece = 40000000000000107LL;
    static constexpr int64_t kSecondPiece = 40000000000000106LL;

    // "equip" (the default) or "sell".
    cv::Str flow;

    int32_t step = 0;
    bool started = false;
    // Popup 1 shown (the player opened it).
    bool opened = false;
    bool waiting = false;
    int64_t unitKey = 0;
    // The tour's last pointer target logged.
    VexraEngine::Transform* lastAnchor = nullptr;

    void Awake();
    void Update();
    CV_CLASS(InventoryScreenRun, VexraEngine::MonoBehaviour, CV_SERIALIZED(flow),
             CV_NONSERIALIZED(step, started, opened, waiting, unitKey, lastAnchor),
             CV_METHODS(Awake, Update));

private:
    void Begin();
    bool IsSale() const;
    void RunStep();
    void RunSaleStep(int32_t now);
    void LogSale(const char* after);
    void LogState(const char* after);
};
}  // namespace Game
