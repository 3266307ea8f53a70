#pragma once
// Where the scripts' touch queries read the touches of the frame and the accelerometer reading: the platform shell's touch
// tracking, which sits above the bindings, sets the source at start-up (IOSInitEngineNoGraphics)
// and clears it at shutdown. While none is set scripts see no touches. Main thread only.
#include <cstdint>

struct ScriptTouchSource
{
    int32_t (*count)();
    // Copies the 68-byte touch record of the index; false when there is none.
    bool (*get)(int32_t index, void* record);
    // The latest accelerometer reading (x, y, z); unset, zero.
    void (*acceleration)(float out[3]);
};
void SetScriptTouchSource(const ScriptTouchSource& source);
