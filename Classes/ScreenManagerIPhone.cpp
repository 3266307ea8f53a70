/*
 * Keeps the screen's size, orientation and pending requests in one static state shared by scripts
 * and the shell. A script's request is only stored and fitted to the orientation it will be shown
 * in; nothing is resized at that point. IOSUpdateSurfaceSize takes the view's real size, settles
 * the orientation and derives the size scripts see. IOSClearOrientationRequest then ends a request
 * that has been applied.
 */
#include "Classes/ScreenManagerIPhone.h"

#include <utility>

#include "Classes/DeviceInformation.h"
#include "Classes/VexraAppController.h"
#include "Runtime/Core/Startup/Log.h"

namespace
{
constinit IOSScreenState s_State = {};
// The idle timer's state where no application loop runs (tests).
constinit bool s_IdleTimerDisabled = false;

bool IsPortrait(int32_t o) { return o == 1 || o == 2; }
bool IsLandscape(int32_t o) { return o == 3 || o == 4; }
}  // namespace

IOSScreenState& GetIOSScreenState() { return s_State; }
void ResetIOSScreenState() { s_State = {}; }

float ScreenManagerIPhone::GetDPI() const { return IOSGetScreenDPI(); }

ScreenResolution ScreenManagerIPhone::GetCurrentResolution() const
{
    return {s_State.screenWidth, s_State.screenHeight, 60};
}

void ScreenManagerIPhone::RequestResolution(int32_t width, int32_t height, int32_t fullScreen, int32_t refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullScreen, refreshRate);
    s_State.requestedWidth = width;
    s_State.requestedHeight = height;
    // A pending orientation wins over the current one, since the size will be shown in it: 960x640
    // requested while portrait is pending is kept as 640x960.
    FitRequestedResolution(s_State.orientationRequestPending ? s_State.requestedOrientation : s_State.currentOrientation);
}

void ScreenManagerIPhone::RequestOrientation(int32_t orientation)
{
    ScreenManager::RequestOrientation(orientation);
    s_State.requestedOrientation = orientation;
    s_State.autoRotationRequested = orientation == 5;
    s_State.orientationRequestPending = true;
    // Automatic rotation (5) is neither portrait nor landscape, so the fit leaves the requested
    // size as it is.
    FitRequestedResolution(orientation);
}

void ScreenManagerIPhone::ReevaluateInterfaceOrientation()
{
    if (VexraAppController* controller = VexraAppController::Get())
        controller->AttemptRotationToDeviceOrientation();
}

void ScreenManagerIPhone::SetScreenOrientation(int32_t)
{
    PrintConsole("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

int32_t ScreenManagerIPhone::GetScreenTimeout() const
{
    const bool disabled = uikit::PlatformApplication::IsRunning()
                              ? uikit::PlatformApplication::Get().IsIdleTimerDisabled()
                              : s_IdleTimerDisabled;
    return disabled ? -1 : 15;
}

void ScreenManagerIPhone::SetScreenTimeout(int32_t timeout)
{
    // Only -1 turns the idle timer off. Any other value, such as 60, turns it on and reads back as
    // 15.
    s_IdleTimerDisabled = timeout == -1;
    if (uikit::PlatformApplication::IsRunning())
        uikit::PlatformApplication::Get().SetIdleTimerDisabled(timeout == -1);
}

ScreenManagerIPhone& GetScreenManagerIPhone()
{
    static ScreenManagerIPhone manager;
    return manager;
}

void FitRequestedResolution(int32_t o)
{
    int32_t& w = s_State.requestedWidth;
    int32_t& h = s_State.requestedHeight;
    if (w <= 0 || h <= 0)
        return;
    if ((IsPortrait(o) && h < w) || (IsLandscape(o) && w < h))
        std::swap(w, h);
}

int32_t IOSUpdateSurfaceSize(int32_t w, int32_t h, int32_t o)
{
    s_State.surfaceWidth = w;
    s_State.surfaceHeight = h;
    s_State.currentOrientation = o;
    // With no orientation the surface size is recorded, but the size scripts see keeps its last
    // value.
    if (o == 0)
        return 0;
    // The surface's shape overrules the reported orientation: 1136x640 reported as portrait (1)
    // becomes landscape left (3). A requested 640x960 is then swapped to 960x640, which becomes
    // the screen size. A square surface keeps the orientation it was given.
    if (h < w && IsPortrait(o))
        o = o == 1 ? 3 : 4;
    if (w < h && IsLandscape(o))
        o = o == 3 ? 2 : 1;
    s_State.currentOrientation = o;
    FitRequestedResolution(o);
    s_State.screenWidth = s_State.requestedWidth > 0 ? s_State.requestedWidth : w;
    s_State.screenHeight = s_State.requestedHeight > 0 ? s_State.requestedHeight : h;
    return o;
}

void SetIOSScreenSize(int32_t w, int32_t h)
{
    s_State.screenWidth = w;
    s_State.screenHeight = h;
    // The cameras hear of the change once the camera area exists.
}

void IOSGetRenderSurfaceSize(int32_t* width, int32_t* height)
{
    if (width != nullptr)
        *width = s_State.requestedWidth > 0 ? s_State.requestedWidth : s_State.screenWidth;
    if (height != nullptr)
        *height = s_State.requestedHeight > 0 ? s_State.requestedHeight : s_State.screenHeight;
}

bool IOSIsOrientationEnabled(int32_t o)
{
    // The range test guards the shift, as 0 would shift by -1. Orientation 3 tests bit 2 of the
    // mask.
    return o >= 1 && o <= 4 && (GetScreenManager().GetAutorotationMask() & (1u << (o - 1))) != 0;
}

bool IOSOrientationRequestPending() { return s_State.orientationRequestPending; }

int32_t IOSGetRequestedOrientation()
{
    return s_State.orientationRequestPending ? s_State.requestedOrientation : s_State.currentOrientation;
}

bool IOSAutoRotationRequested() { return s_State.autoRotationRequested; }

void IOSClearOrientationRequest()
{
    // autoRotationRequested is left alone, so automatic rotation stays in force after the request
    // itself is done.
    s_State.orientationRequestPending = false;
    s_State.requestedOrientation = 0;
}
