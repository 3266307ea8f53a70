#pragma once
// "cardboard": the built-in VR device for phone viewers. Its logic (state values, eye poses,
// projection, the swap chain on the render thread) is ours; the SDK is reached only through the
// integration class "VexraGoogleVRCardboardIntegration" (Kits/VRSDK), which fills the SDK's entry
// table. Without that class the device fails to initialise and the loader moves on.
//
//     manager.RegisterDevice(MakeCardboardDescriptor());
#include <cstdint>

#include "Runtime/VR/VRDeviceBlocks.h"

inline constexpr const char* kCardboardIntegrationClass = "VexraGoogleVRCardboardIntegration";

VRDeviceDescriptor MakeCardboardDescriptor();

// The longest the render thread waits for the swap chain to yield a frame before it logs and
// presents nothing for that frame.
inline constexpr int32_t kCardboardFrameWaitMilliseconds = 100;
