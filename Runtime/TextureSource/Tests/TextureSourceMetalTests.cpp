// Textures written from ".texture" sources load from serialized files and upload through the Metal
// device: each level of the kit texture holds the source's texels, whatever the stored format.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Kits/Metal/MTLCommands.h"
#include "Kits/Metal/MTLDevice.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalPlatform.h"
#include "Runtime/TextureSource/Tests/TextureSourceFiles.h"
#include "Runtime/Textures/Tests/TextureTestFixture.h"

namespace
{
// Runs the load against a GfxDeviceMetal with a default device profile and a temporary folder per
// test. The loaded textures collect in m_Textures, which TearDown empties while the device still
// exists.
class TextureSourceOnMetal : public TextureTest
{
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/vexra-texture-metal-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folder));
        m_Folder = folder;
        CreateFileSystem();
        TextureTest::SetUp();
        // No device is current while the kit's profile, system version and display size are set;
        // the Metal device is created after them and then made current.
        SetGfxDevice(nullptr);
        mtl::MTLSetDefaultDeviceProfile(mtl::MTLDeviceProfile{});
        mtl::MTLSetDefaultDeviceAvailable(true);
        mtl::UIDeviceSetSystemVersion("9.0");
        MetalPlatformSetDisplaySize(64, 64);
        m_Device = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
        ASSERT_NE(nullptr, m_Device);
        SetGfxDevice(m_Device);
    }
    void TearDown() override
    {
        // Textures go first, while their device is still current, because cleaning them up may
        // release what they hold on it.
        for (Texture* texture : m_Textures)
        {
            texture->MainThreadCleanup();
            Object::Delete(texture);
        }
        m_Textures.clear();
        SetGfxDevice(nullptr);
        // SetUp can stop at a failed assertion before the device exists, so the pointer may still
        // be null here.
        if (m_Device != nullptr)
            VEXRA_DELETE(m_Device, MemLabel::GfxDevice);
        mtl::MTLTimelineWaitIdle();
        MetalPlatformShutdownRendering();
        TextureTest::TearDown();
        DestroyFileSystem();
        std::filesystem::remove_all(m_Folder);
    }

    // Level of the texture's kit texture as RGBA8 texels, row 0 first.
    std::vector<uint8_t> ReadLevel(const Texture& texture, int32_t level, int32_t width, int32_t height) const
    {
        // The record links the engine's texture id to the kit texture; without one there is
        // nothing to read, and the empty result also fails the caller's comparison.
        const MetalTextureRecord* record = m_Device->FindTexture(texture.GetTextureID());
        EXPECT_NE(nullptr, record);
        if (record == nullptr)
            return {};
        std::vector<uint8_t> texels(static_cast<size_t>(width) * height * 4);
        EXPECT_TRUE(record->texture->getBytes(texels.data(), static_cast<uint64_t>(width) * 4, 0,
                                              mtl::MTLRegionMake2D(0, 0, width, height), level, 0));
        // Formats that store blue first are put back into red-first order, so BGRA32 compares with
        // the same expected bytes as RGBA32.
        if (mtl::MTLGetPixelFormatInfo(record->texture->pixelFormat()).swapRedBlue)
            for (size_t i = 0; i < texels.size(); i += 4)
                std::swap(texels[i], texels[i + 2]);
        return texels;
    }

    std::string m_Folder;
    GfxDeviceMetal* m_Device = nullptr;
};

// The formula is evaluated anew at each level rather than averaged, so the expected texels follow
// from x, y and level alone, and a level uploaded to the wrong place shows in its blue value.
TEST_F(TextureSourceOnMetal, EveryLevelHoldsTheSourceTexels)
{
    // Texel (x, y) of level l is (x, y, 40 l, 255) in every case; the 24-bit and ARGB formats
    // reach the kit converted to RGBA8.
    const char* const formats[] = {"RGBA32", "RGB24", "ARGB32", "BGRA32"};
    for (const char* format : formats)
    {
        const std::string source =
            std::string("Texture2D size=20x12 mips=1 readable=0 format=") + format + "\nformula x y level*40 255\n";
        const std::vector<Texture*> loaded = WriteAndLoadTextureSources(m_Folder, {source}, false, nullptr, m_Textures);
        ASSERT_EQ(1u, loaded.size()) << format;
        Texture2D& texture = static_cast<Texture2D&>(*loaded[0]);
        // 20x12 gives five levels: 20x12, 10x6, 5x3, 2x1 and 1x1.
        ASSERT_EQ(5, texture.CountMipmaps());
        texture.AwakeFromLoad(kDidLoadFromDisk);
        for (int32_t level = 0; level < 5; ++level)
        {
            // Each side halves rounding down and stops at 1: at level 4, 20 >> 4 is 1, while 12 >>
            // 4 is 0 and is raised to 1.
            const int32_t w = std::max(20 >> level, 1), h = std::max(12 >> level, 1);
            std::vector<uint8_t> expected;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    expected.insert(expected.end(), {uint8_t(x), uint8_t(y), uint8_t(level * 40), 255});
            EXPECT_EQ(expected, ReadLevel(texture, level, w, h)) << format << " level " << level;
        }
    }
}
}  // namespace
