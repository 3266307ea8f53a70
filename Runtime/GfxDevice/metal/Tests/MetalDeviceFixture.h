#pragma once
// A Metal device over the kit's default device and the headless main display, made for one test
// and torn down after it (the capability record restored, the display shut down).
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "Kits/Metal/MTLCommands.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

// A vertex function "vertMain" reading position (attribute 0) and colour (attribute 1) and a
// fragment function "fragMain" returning the colour.
extern const char kMetalTestShaderSource[];
class GpuProgramMetal;
// The test source's vertex and fragment programs (position and colour bound to attributes 0 and 1).
GpuProgramMetal* CreateTestProgram(int32_t programType);
// A Metal program blob: the source offset, the entry point's name with its terminator, the source.
core::string MetalProgramBlob(const std::string& entry, const std::string& source);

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

    // The command-log lines that start with one of the prefixes, each ended by a newline.
    std::string Lines(std::initializer_list<const char*> prefixes) const;

    GraphicsCaps m_SavedCaps;
    GfxDeviceMetal* device = nullptr;
    mtl::MTLCommandLog* log = nullptr;
};
