// The built-in textures: made once, with their pixels, names and the default texture of each
// dimension.
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Tests/TextureTestFixture.h"

namespace
{
class BuiltinTexturesTest : public TextureTest
{
protected:
    void TearDown() override
    {
        CleanupBuiltinTextures();
        TextureTest::TearDown();
    }
    static std::vector<uint8_t> Texel(const char* name, int32_t x, int32_t y)
    {
        const Texture2D* texture = FindBuiltinTexture(name);
        EXPECT_NE(nullptr, texture) << name;
        if (texture == nullptr || texture->GetCPUData() == nullptr)
            return {};
        const int32_t bytes = GetBytesPerPixel(texture->GetTextureFormat());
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
    GetGraphicsCaps().supportsTextureFormat[kTexFormatR16] = true;
    InitializeBuiltinTextures();
    struct Case
    {
        const char* name;
        int32_t x, y;
        std::vector<uint8_t> texel;
    };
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
    EXPECT_EQ((std::vector<uint8_t>(6 * 4, 128)), device.cubeUploads.back().bytes);
}
}  // namespace
