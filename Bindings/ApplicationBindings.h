#pragma once
// Where the scripts' device and display queries read what only the platform shell knows: the
// device's name and identifier, a display's sizes by its native handle and the display under a
// screen position. The shell, which sits above the bindings, sets the source at start-up
// (IOSInitEngineNoGraphics) and clears it at shutdown. Unset, names are empty, sizes 0 and every
// position lies on display 0 unchanged. Main thread only.
#include <cstdint>

struct ScriptDeviceSource
{
    const char* (*deviceName)();
    // Null when the device has none.
    const char* (*deviceUniqueIdentifier)();
    // Writes 0, 0 for a handle that names no display.
    void (*displaySystemSize)(void* display, int32_t* width, int32_t* height);
    void (*displayRenderingSize)(void* display, int32_t* width, int32_t* height);
    // The display index of the position, and the position relative to that display.
    int32_t (*relativeMouseAt)(int32_t x, int32_t y, int32_t* relativeX, int32_t* relativeY);
};
void SetScriptDeviceSource(const ScriptDeviceSource& source);
