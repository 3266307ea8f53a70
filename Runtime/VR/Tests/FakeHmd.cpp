/*
 * Stands in for a headset plug-in: file-wide settings decide what its callbacks answer, and a
 * file-wide record collects what they were told. The descriptor exposes Initialize and
 * IsUserPresent; Initialize then installs the other callbacks in the device state. Settings and
 * record outlive a single test, so ResetFakeHmd has to run between tests.
 */
#include "Runtime/VR/Tests/FakeHmd.h"

#include <cstring>

#include "Runtime/Core/Math/Matrix4x4.h"

namespace
{
FakeHmdSettings g_Settings;
FakeHmdRecord g_Record;

void OnEvent(int32_t code, intptr_t value)
{
    g_Record.events.emplace_back(code, value);
}

void OnSessionStart(VRDeviceState*)
{
    ++g_Record.sessionStarts;
}

bool ShouldPauseNever()
{
    return false;
}

void GetControllerStates(VRControllerState* buffer, int32_t count)
{
    // Copies up to the smaller of the two counts; buffer entries past the configured controllers
    // are left untouched.
    for (size_t i = 0; i < g_Settings.controllers.size() && i < static_cast<size_t>(count); ++i)
        buffer[i] = g_Settings.controllers[i];
}

bool GetProjection(int32_t, float* out, float nearPlane, float farPlane)
{
    const float* sides = g_Settings.projectionSides;
    Matrix4x4f m;
    // Sides are multiples of the near distance, so the field of view does not depend on it: a left
    // of -0.9 with near 0.1 gives -0.09. The eye is ignored, so both get the same matrix.
    m.SetFrustum(sides[0] * nearPlane, sides[1] * nearPlane, sides[2] * nearPlane, sides[3] * nearPlane, nearPlane,
                 farPlane);
    std::memcpy(out, m.GetPtr(), 16 * sizeof(float));
    return true;
}

bool Initialize(VRDeviceState* state, bool)
{
    // Counted before the failure check, so refused attempts show up too.
    ++g_Record.initializeCalls;
    if (!g_Settings.initializeSucceeds)
        return false;
    VRSetName(state->modelName, "Fake HMD");
    state->fieldOfView = 90.0f;
    state->refreshRate = 60.0f;
    // These settings are copied once; changing them later does not alter a state already filled
    // in.
    state->supportedLayouts = g_Settings.supportedLayouts;
    state->eyeTextureWidth = g_Settings.eyeTextureWidth;
    state->eyeTextureHeight = g_Settings.eyeTextureHeight;
    state->eyeTextureCount = g_Settings.eyeTextureCount;
    state->eyeTextureDepthFormat = g_Settings.depthCode;
    state->cannotUnload = g_Settings.cannotUnload ? 1 : 0;
    state->renderScaleOffset = g_Settings.renderScaleOffset;
    state->fenceMode = g_Settings.fenceMode;
    state->onEvent = OnEvent;
    state->onSessionStart = OnSessionStart;
    state->shouldPause = ShouldPauseNever;
    if (g_Settings.providesProjection)
        state->getProjection = GetProjection;
    if (g_Settings.reportsControllers)
    {
        state->wantsTrackedNodes = 1;
        state->getControllerStates = GetControllerStates;
    }
    return true;
}

bool IsUserPresent()
{
    return g_Settings.userPresent;
}
}  // namespace

FakeHmdSettings& FakeHmd()
{
    return g_Settings;
}

FakeHmdRecord& FakeHmdLog()
{
    return g_Record;
}

void ResetFakeHmd()
{
    g_Settings = FakeHmdSettings();
    g_Record = FakeHmdRecord();
}

VRDeviceDescriptor MakeFakeHmdDescriptor(const char* name)
{
    VRDeviceDescriptor descriptor{};
    VRSetName(descriptor.deviceName, name);
    VRSetName(descriptor.productName, "Fake HMD");
    descriptor.initialize = Initialize;
    descriptor.isUserPresent = IsUserPresent;
    return descriptor;
}

VRControllerState MakeFakeController(const char* name)
{
    VRControllerState record{};
    VRSetName(record.name, name);
    // 255 marks an axis or button as not provided, so a test overwrites only the entries it wants
    // reported.
    for (float& axis : record.axes)
        axis = 255.0f;
    std::memset(record.buttons, 255, sizeof(record.buttons));
    return record;
}
