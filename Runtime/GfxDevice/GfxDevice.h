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

    // The frame steps of the player loop. The defaults are the answers of this system's devices:
    // presentation at the end of the frame (1), a state that is always valid.
    virtual int32_t GetPresentTiming() const { return 1; }
    virtual void ResetFrameStats() {}
    virtual bool IsValidState() const { return true; }
    virtual bool Recover() { return true; }
    virtual bool IsInsideFrame() const { return m_InsideFrame; }
    virtual void BeginFrame() { m_InsideFrame = true; }
    virtual void EndFrame() { m_InsideFrame = false; }
    // Display -1: every display.
    virtual void PresentFrame(int32_t /*display*/) {}
    virtual void SetInvertProjectionMatrix(bool /*invert*/) {}
    virtual void SetActiveDisplay(int32_t /*display*/) {}
    virtual void FinishPendingJobs() {}
    // 16 while the device may capture screenshots.
    virtual int32_t GetDeviceState() const { return 0; }
    // Lets outstanding work finish (before the engine's objects are destroyed).
    virtual void FinishRendering() {}

private:
    bool m_InsideFrame = false;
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
