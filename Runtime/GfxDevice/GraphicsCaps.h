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
};

// The process-wide record.
GraphicsCaps& GetGraphicsCaps();
