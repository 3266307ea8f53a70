#pragma once
// The screen manager of this platform: the size, orientation and requests scripts see, kept in
// one process-wide screen state that the shell writes when the game view's size or orientation
// changes. Script requests (a resolution, an orientation) stay pending until the shell applies
// them at a repaint; setting the orientation directly is refused.
//
// Orientations: 0 none, 1 portrait, 2 portrait upside down, 3 landscape left, 4 landscape right,
// 5 (requests only) automatic rotation. Main thread only; no locks.
#include <cstdint>

#include "Runtime/Textures/ScreenManager.h"

struct IOSScreenState
{
    int32_t surfaceWidth, surfaceHeight;
    int32_t screenWidth, screenHeight;
    int32_t currentOrientation;
    int32_t requestedWidth, requestedHeight;  // 0 or less: none
    int32_t requestedOrientation;
    bool orientationRequestPending;
    bool autoRotationRequested;
};

IOSScreenState& GetIOSScreenState();
void ResetIOSScreenState();

class ScreenManagerIPhone final : public ScreenManager
{
public:
    int32_t GetWidth() const override { return GetIOSScreenState().screenWidth; }
    int32_t GetHeight() const override { return GetIOSScreenState().screenHeight; }
    float GetDPI() const override;
    ScreenResolution GetCurrentResolution() const override;
    void RequestResolution(int32_t width, int32_t height, int32_t fullScreen, int32_t refreshRate) override;
    bool SetResolutionImmediate(int32_t, int32_t, bool, int32_t) override { return true; }
    void RequestOrientation(int32_t orientation) override;
    int32_t GetScreenOrientation() const override { return GetIOSScreenState().currentOrientation; }
    // Refused: prints "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation".
    void SetScreenOrientation(int32_t orientation) override;
    // 15 while the idle timer runs, -1 while it is disabled.
    int32_t GetScreenTimeout() const override;
    void SetScreenTimeout(int32_t timeout) override;
    // After the allowed orientations changed: the platform rotates to the device's orientation
    // (when the application runs).
    void ReevaluateInterfaceOrientation() override;
};

// The engine's screen manager on this platform (installed by IOSInitEngineNoGraphics).
ScreenManagerIPhone& GetScreenManagerIPhone();

void FitRequestedResolution(int32_t orientation);
// The game view's new pixel size and orientation -> the orientation corrected for the surface's shape.
int32_t IOSUpdateSurfaceSize(int32_t width, int32_t height, int32_t orientation);
// After a main-surface recreation: the colour buffer's size.
void SetIOSScreenSize(int32_t width, int32_t height);
void IOSGetRenderSurfaceSize(int32_t* width, int32_t* height);
bool IOSIsOrientationEnabled(int32_t orientation);
bool IOSOrientationRequestPending();
int32_t IOSGetRequestedOrientation();
bool IOSAutoRotationRequested();
void IOSClearOrientationRequest();
