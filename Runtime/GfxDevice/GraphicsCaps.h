#pragma once
// The capability record of the graphics device: one per process, filled by the device back end when
// it is created (from the live context's queries) and read everywhere a path depends on what the
// device can do. Until a device fills it, every field holds its "nothing supported" default, so a
// headless player without a device takes the fallback paths.
//
// Only the main thread writes it, during device creation; readers on other threads start after that.
#include <cstdint>

struct GraphicsCaps
{
    // Filled by the back end at creation; the fields follow as their users arrive.
    int32_t rendererType = 0;

    // Read by the device base class, program creation and batching.
    enum { kMaxSupportedShaderTypes = 16 };
    int32_t supportedShaderTypeCount = 0;
    int32_t supportedShaderTypes[kMaxSupportedShaderTypes] = {};
    int32_t maxAntiAliasing = 1;
    bool usesMinusOneToOneClipDepth = false;   // clip depth runs from -1 to 1 (no remap to 0..1)
    bool usesReversedZBuffer = false;
    bool hasInstancing = false;
    bool hasWireframe = false;
    bool hasRandomWriteTarget = false;
};

// The process-wide record.
GraphicsCaps& GetGraphicsCaps();
