#pragma once
// The key loop of the screens' scripted-run behaviours: keys 1..count (codes 49 on) each wait for
// the answers asked for so far (10 s at most), report the previous key, then press; the client is
// pumped each frame and a pressed key reports once no request is pending. The behaviour gives its
// press and report steps with itself as the context; a run without report lines gives no report
// step (PressOnly). Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/String.h"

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
    // The key of the last message box shown, for a run's report lines; "-" when none was.
    static cv::Str LastMessageKey();
    // The last message box answered with its first button: the drawn box's, else the recorded
    // one's confirmation (a run without the popup layer).
    static void ConfirmLastDialog();
};
}  // namespace Game
