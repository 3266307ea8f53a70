#pragma once
// A Metal device over the kit's default device and the headless main display, made for one test
// and torn down after it (the capability record restored, the display shut down).
#include <gtest/gtest.h>

#include "Kits/Metal/MTLCommands.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

class MetalDeviceTest : public ::testing::Test
{
protected:
    // Whether command buffers complete only when the test steps the timeline.
    virtual bool ManualCompletion() const { return true; }
    void SetUp() override;
    void TearDown() override;
    // Completes every submitted command buffer.
    static void CompleteAll();
    // Reads a 32-bit pixel of a texture (RGBA order whatever the format's byte order).
    static void ReadRGBA8(mtl::MTLTexture& texture, uint64_t x, uint64_t y, uint8_t rgba[4]);

    GraphicsCaps m_SavedCaps;
    GfxDeviceMetal* device = nullptr;
    mtl::MTLCommandLog* log = nullptr;
};
