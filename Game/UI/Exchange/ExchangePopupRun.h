#pragma once
// A scene behaviour for scripted runs of popup 59 on a test screen: the shell's scripted hardware
// keys open the popup for each source and confirm it; the exchanges and the purchase's receipt go
// to the server as the player action (1400) with their record, whose answer the popup reads.
//
//   key 1 (49)  a step row paid in the first currency (719301: 100, limit B 2)
//   key 2 (50)  a real-money bundle row (929301, "gems_small": four reward lines)
//   key 3 (51)  a store product ("product_exchange", shown through row 929303)
//   key 4 (52)  a one-time reward (record 0, key 31, type 12)
//   key 5 (53)  a material trade (12: 2 of the stamina for 15)
//   key 6 (54)  the step row confirmed: the exchange's 1400, its answer sets the balance
//   key 7 (55)  step row 719302 confirmed at its limit (its stored count 1 of limit A 1): refused
//   key 8 (56)  row 929301 bought: the scripted store's success, its receipt's 1400 and the grant
//   key 9 (57)  row 929302 bought: the scripted store cancels, nothing is sent or granted
//   key 0 (48)  a log line of the first currency's balance, the purchases granted and the last
//               message key ("ExchangePopupRun: coin <n>, granted <n>, message <key>")
//
// At its start the run makes the scene manager, the one-time reward and material trade records and
// the stored exchange counts, sets the store's script (both products sold, "gems_large" cancelled) and
// starts the purchase service; once the start-up
// requests are answered it asks for the event's rows (1402) and logs a patched row's cost. Each key
// first closes the popup. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class ExchangePopupRun final : public VexraEngine::MonoBehaviour
{
public:
    int32_t startingCoins = 1000;
    bool patched = false;

    void Start();
    void Update();
    CV_CLASS(ExchangePopupRun, VexraEngine::MonoBehaviour, CV_SERIALIZED(startingCoins), CV_NONSERIALIZED(patched), CV_METHODS(Start, Update));

private:
    void Open(int32_t key);
};
}  // namespace Game
