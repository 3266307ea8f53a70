#pragma once
// "fakehmd": a device plug-in for tests. Its callbacks record every event it is sent and answer
// from a settings record the test changes between frames.
#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/VR/VRDeviceBlocks.h"

struct FakeHmdSettings
{
    bool initializeSucceeds = true;
    bool userPresent = true;
    bool cannotUnload = false;
    int32_t eyeTextureCount = 2;
    int32_t eyeTextureWidth = 512;
    int32_t eyeTextureHeight = 256;
    int32_t depthCode = 0;
    int32_t supportedLayouts = kVREyeLayoutSeparate;
    float renderScaleOffset = 0.0f;
    int32_t fenceMode = 0;
    // A projection of its own for every eye (getProjection): the frustum whose sides at the near
    // plane are these multiples of near (left, right, bottom, top; left and bottom negative).
    bool providesProjection = false;
    float projectionSides[4] = {-0.9f, 1.1f, -0.8f, 0.7f};
    // Controllers reported through getControllerStates (none installed when false).
    bool reportsControllers = false;
    std::vector<VRControllerState> controllers;
};

// A controller record with nothing provided but its name.
VRControllerState MakeFakeController(const char* name);

struct FakeHmdRecord
{
    std::vector<std::pair<int32_t, intptr_t>> events;
    int32_t initializeCalls = 0;
    int32_t sessionStarts = 0;
};

FakeHmdSettings& FakeHmd();
FakeHmdRecord& FakeHmdLog();
// Both back to their defaults.
void ResetFakeHmd();
// The plug-in's descriptor under a name ("fakehmd" by default).
VRDeviceDescriptor MakeFakeHmdDescriptor(const char* name = "fakehmd");
