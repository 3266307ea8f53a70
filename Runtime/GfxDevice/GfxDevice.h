#pragma once
// The graphics device seen by the rest of the engine: the current device (the one the main thread
// talks to) and the real device behind it (the render thread's device when rendering is threaded).
//
// For now only what the native plug-in relay needs exists: whether a device exists, the real
// device, and the device steps run before and after a native plug-in's render callback. The
// device back ends (OpenGL ES, Metal) derive from GfxDevice and install themselves here.
#include <cstdint>

class GfxDevice
{
public:
    virtual ~GfxDevice();
    // Run around every native plug-in render callback: the device forgets its cached render
    // state, because the plug-in may change any of it.
    virtual void BeforePluginEvent() {}
    virtual void AfterPluginEvent() {}
    // Waits until the device has completed every command given to it so far.
    virtual void FinishRendering() {}
};

// Whether a current device exists.
bool IsGfxDevice();
// The current device; only while IsGfxDevice.
GfxDevice& CurrentGraphicsDevice();
// The real device when one is set, else the current device; only while IsGfxDevice.
GfxDevice& GetUncheckedRealGfxDevice();

// Installed by device creation and cleared (null) by its destruction.
void SetGfxDevice(GfxDevice* device);
void SetRealGfxDevice(GfxDevice* device);
