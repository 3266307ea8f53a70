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
    // Reads the rectangle of the back buffer into buffer as 8-bit RGBA, rows bottom first
    // (width * height * 4 bytes). Base: no back buffer, false.
    virtual bool ReadbackPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* buffer);
    // 16 for the Metal device; the base reports 0 (no back end).
    virtual int32_t GetRendererType() const { return 0; }
    // The stereo eye index used for the next draws.
    int32_t GetEyeIndex() const { return m_EyeIndex; }
    void SetEyeIndex(int32_t eye) { m_EyeIndex = eye; }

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

private:
    int32_t m_EyeIndex = 0;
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
