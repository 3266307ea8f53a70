// The built-in textures: made once, with their pixels, names and the default texture of each
// dimension.
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Tests/TextureTestFixture.h"

namespace
{
class BuiltinTexturesTest : public TextureTest
{
protected:
    // Cleans up before the base fixture does, so the next test starts without built-in textures;
    // MadeOnceAfterTheDevice depends on that when it expects null and 0 before initializing.
    void TearDown() override
    {
        CleanupBuiltinTextures();
        TextureTest::TearDown();
    }
    // Copies one texel out of the CPU copy as raw bytes. A missing texture or CPU copy gives an
    // empty vector, so the comparison in the caller fails instead of reading through null.
    static std::vector<uint8_t> Texel(const char* name, int32_t x, int32_t y)
    {
        const Texture2D* texture = FindBuiltinTexture(name);
        EXPECT_NE(nullptr, texture) << name;
        if (texture == nullptr || texture->GetCPUData() == nullptr)
            return {};
        const int32_t bytes = GetBytesPerPixel(texture->GetTextureFormat());
        // Rows are taken as tightly packed: texel (200, 1) of a 4-byte format starts at (width +
        // 200) * 4. The cast to size_t widens the sum before it is multiplied.
        const uint8_t* texel =
            texture->GetCPUData()->GetData() + (static_cast<size_t>(y) * texture->GetDataWidth() + x) * bytes;
        return std::vector<uint8_t>(texel, texel + bytes);
    }
};

TEST_F(BuiltinTexturesTest, MadeOnceAfterTheDevice)
{
    EXPECT_EQ(nullptr, GetWhiteTexture());
    EXPECT_EQ(0u, GetDefaultTextureID(2));
    InitializeBuiltinTextures();
    Texture2D* white = GetWhiteTexture();
    ASSERT_NE(nullptr, white);
    // The second initialization must add no upload and keep the same white texture, so the count
    // is taken between the two calls.
    const size_t uploads = device.uploads.size();
    InitializeBuiltinTextures();
    EXPECT_EQ(white, GetWhiteTexture());
    EXPECT_EQ(uploads, device.uploads.size());
    EXPECT_STREQ("VexraWhite", white->GetName());
    EXPECT_EQ(125u, white->GetHideFlags());
    EXPECT_EQ(0, white->GetAnisoLevel());
}

TEST_F(BuiltinTexturesTest, PixelsAndDefaults)
{
    // Must be set before initializing, because the attenuation texture takes its format from the
    // caps; the 2-byte texels and the kTexFormatR16 check below rely on it.
    GetGraphicsCaps().supportsTextureFormat[kTexFormatR16] = true;
    InitializeBuiltinTextures();
    struct Case
    {
        const char* name;
        int32_t x, y;
        std::vector<uint8_t> texel;
    };
    // Each expected vector is as long as one texel of the texture's format: four bytes for most,
    // one for the halo and the dither mask, two for the attenuation, which falls from 65535 at x 0
    // to 0 at x 1023.
    const Case cases[] = {
        {"VexraNormalMap", 3, 3, {127, 127, 255, 127}},
        {"VexraBlack", 0, 0, {0, 0, 0, 0}},
        {"VexraRed", 1, 2, {255, 0, 0, 0}},
        {"VexraGrey", 0, 1, {127, 127, 127, 127}},
        {"VexraGrayscaleRamp", 200, 1, {200, 200, 200, 200}},
        {"VexraDefault2D", 15, 15, {128, 128, 128, 128}},
        {"VexraHalo", 32, 32, {255}},          // the centre: full
        {"VexraHalo", 0, 0, {0}},              // a corner: none
        {"VexraAttenuation", 0, 0, {255, 255}},
        {"VexraAttenuation", 1023, 0, {0, 0}},
        {"VexraDitherMask2D", 0, 0, {0}},      // layer 0 covers nothing
        {"VexraDitherMask2D", 0, 63, {255}},   // layer 15 covers everything
    };
    // Whole vectors are compared, so a texture made in a format with another texel size fails here
    // too.
    for (const Case& c : cases)
        EXPECT_EQ(c.texel, Texel(c.name, c.x, c.y)) << c.name << " " << c.x << "," << c.y;
    EXPECT_EQ(kTexFormatR16, FindBuiltinTexture("VexraAttenuation")->GetTextureFormat());
    EXPECT_EQ(1, FindBuiltinTexture("VexraHalo")->GetWrapMode());
    EXPECT_EQ(0, FindBuiltinTexture("VexraDitherMask2D")->GetFilterMode());
    EXPECT_TRUE(FindBuiltinTexture("VexraRed")->HasMipMap());
    EXPECT_EQ(FindBuiltinTexture("VexraDefault2D")->GetTextureID(), GetDefaultTextureID(2));
    EXPECT_EQ(GetDefaultTextureID(2), GetDefaultTextureID(1));
    EXPECT_NE(0u, GetDefaultTextureID(4));
    EXPECT_NE(GetBlackCubeTextureID(), GetDefaultTextureID(4));
    EXPECT_EQ(0u, GetDefaultTextureID(3));   // no 3D textures here
    ASSERT_FALSE(device.cubeUploads.empty());
    // Six faces of one 4-byte texel make 24 bytes. Reading the last upload means the grey default
    // cube has to be uploaded after any other cube.
    EXPECT_EQ((std::vector<uint8_t>(6 * 4, 128)), device.cubeUploads.back().bytes);
}
}  // namespace

namespace
{
TEST_F(BuiltinTexturesTest, VolumeAndArrayDefaultsAndTheShaderValues)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // These caps decide which defaults get made, so they are set before the initialization.
    caps.supports3DTextures = caps.supports2DArrayTextures = caps.hasCubeArrayTextures = true;
    caps.maxTextureArraySlices = 64;
    InitializeBuiltinTextures();
    const std::vector<int32_t> dimensions = {3, 5, 6};
    for (const int32_t dimension : dimensions)
    {
        // The id must be non-zero first; otherwise the next check could pass with 0 on both sides.
        EXPECT_NE(0u, GetDefaultTextureID(dimension)) << dimension;
        EXPECT_EQ(GetDefaultTextureID(dimension), GetDefaultTexEnv(dimension).textureID) << dimension;
        EXPECT_EQ(dimension, GetDefaultTexEnv(dimension).dimension);
    }
    // The record of dimension 1 was taken before dimension 1 got the 2D default.
    EXPECT_EQ(0u, GetDefaultTexEnv(1).textureID);
    EXPECT_NE(0u, GetDefaultTextureID(1));
    // One grey texel per slice or face, uploaded as its kind.
    ASSERT_EQ(4u, device.blockUploads.size());
    // The uploads are checked by index, so this depends on the order in which the defaults are
    // made. The cube array has 6 faces of 4 bytes, hence 24.
    EXPECT_EQ(std::vector<uint8_t>(4, 128), device.blockUploads[0].upload.bytes);    // VexraDefault3D
    EXPECT_EQ(std::vector<uint8_t>(4, 128), device.blockUploads[1].upload.bytes);    // VexraDefault2DArray
    EXPECT_EQ(std::vector<uint8_t>(24, 128), device.blockUploads[2].upload.bytes);   // VexraDefaultCubeArray
    // The cast is valid only while this name belongs to a Texture3D, since the lookup returns
    // textures of any kind.
    const Texture3D* mask = static_cast<Texture3D*>(FindBuiltinTextureOfAnyKind("VexraDitherMask3D"));
    ASSERT_NE(nullptr, mask);
    EXPECT_EQ(0, std::memcmp(mask->GetImageData(), FindBuiltinTexture("VexraDitherMask2D")->GetCPUData()->GetData(), 256));
    EXPECT_EQ(61u, mask->GetHideFlags());

    // The built-in shader textures name the textures by id and dimension.
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    struct Case
    {
        int32_t slot;
        const char* texture;
    };
    // Several slots may share one texture: white fills 0 and 12, the black cube 8 and 20.
    const Case cases[] = {{0, "VexraWhite"},         {4, "VexraGrey"},          {7, "VexraNormalMap"},
                          {8, "VexraBlackCube"},     {12, "VexraWhite"},        {16, "VexraDitherMask3D"},
                          {17, "VexraDitherMask2D"}, {19, "VexraNHxRoughness"}, {20, "VexraBlackCube"}};
    for (const Case& c : cases)
    {
        const Texture* texture = FindBuiltinTextureOfAnyKind(c.texture);
        ASSERT_NE(nullptr, texture) << c.texture;
        EXPECT_EQ(texture->GetTextureID(), values.textures[c.slot].textureID) << c.slot;
        // The first value beside the id carries the dimension as a number, so a slot with the
        // right id but the wrong kind still fails.
        EXPECT_EQ(texture->GetDimension(), values.textures[c.slot].values[0]) << c.slot;
    }
    EXPECT_EQ(0u, values.textures[21].textureID);
    // The device binds the defaults for texture parameters without a texture until the clean-up.
    ASSERT_NE(nullptr, GetGfxDeviceHooks().defaultTextureForDimension);
    for (const int32_t dimension : {1, 2, 3, 4, 5, 6})
        EXPECT_EQ(GetDefaultTextureID(dimension), GetGfxDeviceHooks().defaultTextureForDimension(dimension)) << dimension;
    // TearDown calls this again, so the clean-up has to cope with having nothing left to release.
    CleanupBuiltinTextures();
    EXPECT_EQ(0u, values.textures[0].textureID);
    EXPECT_EQ(0u, GetDefaultTextureID(3));
    EXPECT_EQ(nullptr, GetGfxDeviceHooks().defaultTextureForDimension);
}

TEST_F(BuiltinTexturesTest, WithoutVolumesTheVolumeValuesStayEmpty)
{
    // Only the volume textures drop out: slot 16 stays 0 while the 2D dither mask is still made.
    GetGraphicsCaps().supports3DTextures = false;
    InitializeBuiltinTextures();
    EXPECT_EQ(0u, GetDefaultTextureID(3));
    EXPECT_EQ(nullptr, FindBuiltinTextureOfAnyKind("VexraDitherMask3D"));
    EXPECT_EQ(0u, device.GetBuiltinParamValues().textures[16].textureID);
    EXPECT_NE(nullptr, FindBuiltinTexture("VexraDitherMask2D"));
}
}  // namespace
