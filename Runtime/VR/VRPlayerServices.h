#pragma once
// What the VR area needs of the player, which sits above it: the player fills this table at
// start-up (and tests fill it with their own functions). Every entry may be null; the defaults
// read as "no player settings" (stereo path 0, not running in the background, nothing to pause or
// quit).
#include <cstdint>

struct VRPlayerServices
{
    // The player settings' stereo rendering path.
    int32_t (*stereoRenderingPath)() = nullptr;
    // The player settings' "runInBackground".
    bool (*runInBackground)() = nullptr;
    // Pause (1) or resume (0) the player.
    void (*setPause)(int32_t state) = nullptr;
    // Ask the application to quit.
    void (*requestQuit)() = nullptr;
    // The sleep while the device keeps the player paused, in seconds.
    void (*sleep)(double seconds) = nullptr;
    // The player settings' Cardboard VR settings.
    int32_t (*cardboardDepthFormat)() = nullptr;
    bool (*cardboardEnableTransitionView)() = nullptr;
};

void SetVRPlayerServices(const VRPlayerServices& services);
const VRPlayerServices& GetVRPlayerServices();
