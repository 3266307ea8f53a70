/*
 * Gives the device tests their common ground: a Metal device on a default device profile with a 64
 * x 64 display, a small shader pair, pixel read-back and filtered access to the command log. SetUp
 * saves the capability record, prepares the kit and then creates the device; TearDown deletes the
 * device first, lets the timeline run out, shuts the display down and restores the record last. A
 * test drives the device in between and compares the text Lines returns.
 */
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceFixture.h"

#include <utility>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

const char kMetalTestShaderSource[] =
    "#include <metal_stdlib>\nusing namespace metal;\n"
    "struct In { float4 position [[attribute(0)]]; float4 color [[attribute(1)]]; };\n"
    "struct Out { float4 position [[position]]; half4 color; };\n"
    "vertex Out vertMain(In input [[stage_in]]) { Out o; o.position = input.position; return o; }\n"
    "fragment half4 fragMain(Out input [[stage_in]]) { return input.color; }\n";

core::string MetalProgramBlob(const std::string& entry, const std::string& source)
{
    return WriteMetalProgramBlob(entry.c_str(), source.data(), source.size());
}

GpuProgramMetal* CreateTestProgram(int32_t programType)
{
    GpuProgramCreationOutput output;
    output.bindings[0] = 0;   // position
    output.bindings[2] = 1;   // colour
    const char* entry = programType == kShaderGpuProgramMetalVS ? "vertMain" : "fragMain";
    return static_cast<GpuProgramMetal*>(
        CreateGpuProgramMetal(programType, MetalProgramBlob(entry, kMetalTestShaderSource), output));
}

void MetalDeviceTest::SetUp()
{
    // Copied before the device is created, because a test may change the global record and
    // TearDown writes this copy back.
    m_SavedCaps = GetGraphicsCaps();
    mtl::MTLSetDefaultDeviceProfile(mtl::MTLDeviceProfile{});
    mtl::MTLSetDefaultDeviceAvailable(true);
    mtl::UIDeviceSetSystemVersion("9.0");
    mtl::MTLTimelineSetManualCompletion(ManualCompletion());
    MetalPlatformSetDisplaySize(64, 64);
    device = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
    ASSERT_NE(nullptr, device);
    SetGfxDevice(device);
    log = &device->GetMetalDevice()->log();
}

void MetalDeviceTest::TearDown()
{
    if (device != nullptr)
    {
        // The global pointer is cleared first so that it does not refer to the device while that
        // is being deleted.
        SetGfxDevice(nullptr);
        VEXRA_DELETE(device, MemLabel::GfxDevice);
    }
    CompleteAll();
    mtl::MTLTimelineSetManualCompletion(false);
    mtl::MTLTimelineWaitIdle();
    MetalPlatformShutdownRendering();
    GetGraphicsCaps() = m_SavedCaps;
}

void MetalDeviceTest::CompleteAll()
{
    if (mtl::MTLTimelineIsManual())
        while (mtl::MTLTimelineCompleteNext())
        {
        }
    else
        mtl::MTLTimelineWaitIdle();
}

void MetalDeviceTest::ReadRGBA8(mtl::MTLTexture& texture, uint64_t x, uint64_t y, uint8_t rgba[4])
{
    uint8_t pixel[4] = {};
    ASSERT_TRUE(texture.getBytes(pixel, 4, 0, mtl::MTLRegionMake2D(x, y, 1, 1), 0, 0));
    // getBytes returns the bytes in the texture's own order: the stored bytes 10 20 30 40 of a
    // BGRA texture come out as 30 20 10 40.
    const bool bgra = mtl::MTLGetPixelFormatInfo(texture.pixelFormat()).swapRedBlue;
    rgba[0] = bgra ? pixel[2] : pixel[0];
    rgba[1] = pixel[1];
    rgba[2] = bgra ? pixel[0] : pixel[2];
    rgba[3] = pixel[3];
}

std::string MetalDeviceTest::Lines(std::initializer_list<const char*> prefixes) const
{
    std::string out;
    // Log order is kept. The break adds a line once even when it starts with two of the prefixes.
    for (const std::string& line : log->lines())
        for (const char* prefix : prefixes)
            if (line.rfind(prefix, 0) == 0)
            {
                out += line + "\n";
                break;
            }
    return out;
}
