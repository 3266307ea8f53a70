#pragma once
// The key loop of the screens' scripted-run behaviours: keys 1..count (codes 49 on) each wait for
// the answers asked for so far (10 s at most), report the previous key, then press; the client is
// pumped each frame and a pressed key reports once no request is pending. The behaviour gives its
// press and report steps with itself as the context; a run without report lines gives no report
// step (PressOnly). Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"

namespace Game
{
struct ScriptedRunKeys
{
    using Step = void (*)(void* self, int32_t key);
    // The keys pressed this frame; between them and the client's pump the caller's own per-frame
    // work runs (between), when given.
    static void Update(int32_t keyCount, int32_t& reportKey, void* self, Step press, Step report,
                       Step between = nullptr);
    // The same loop for a run that reports from its press step: keys wait, press, and the client
    // is pumped.
    static void PressOnly(int32_t keyCount, void* self, Step press);
    // A run's confirmation answered with its first button: the drawn box's, else (no box prefab
    // loaded) the last recorded dialog's confirmation.
    static void AcceptConfirmation();
};
}  // namespace Game
