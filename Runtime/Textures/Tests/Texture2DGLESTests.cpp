// Texture2D on the OpenGL ES device over Mesa: loaded from its stored form, uploaded once, and
// every level read back through a framebuffer; formats Mesa cannot sample arrive decoded.
#include <random>

#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Textures/Tests/TextureOnMesa.h"
#include "Runtime/Textures/Tests/TextureTestFixture.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
// Each test prepares texels on the CPU, lets the device upload them and compares ReadLevel's
// result byte for byte with bytes taken from the CPU side. The stored texture travels through
// serialized bytes and AwakeFromLoad, while the PVRTC and cubemap tests allocate with InitTexture,
// write into the texture data and call UploadTexture. Expected bytes for the first two are
// captured before the upload, so they don't depend on what the texture keeps afterwards.
class Texture2DOnMesa : public TextureOnMesaTest
{
};

TEST_F(Texture2DOnMesa, StoredMipmappedTextureReadsBackLevelByLevel)
{
    for (const bool readable : {true, false})
    {
        // A texture made here, stored, and loaded into a second one as a file's would be.
        Texture2D* source = MakeRGBA(100, 60, true);
        source->SetIsReadable(readable);
        Texture2D* texture = Make();
        ASSERT_TRUE(ReadObjectBytes(*texture, WriteObjectBytes(*source)));
        ASSERT_NE(nullptr, texture->GetCPUData());
        // The copy must be taken before AwakeFromLoad, because a texture that is not readable has
        // no CPU data left after it.
        std::vector<uint8_t> stored(texture->GetCPUData()->GetData(),
                                    texture->GetCPUData()->GetData() + texture->GetCompleteImageSize());
        texture->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(readable, texture->GetCPUData() != nullptr);
        EXPECT_EQ(texture, Texture::FindTextureByID(texture->GetTextureID()));
        size_t offset = 0;
        for (int32_t level = 0; level < texture->CountMipmaps(); ++level)
        {
            // Levels lie tightly packed from largest to smallest: level 0 takes 100 * 60 * 4 =
            // 24000 bytes, so level 1 (50x30) starts at 24000 and level 2 (25x15) at 30000. The
            // clamp matters at level 6, where 60 >> 6 is 0.
            const int32_t w = std::max(100 >> level, 1), h = std::max(60 >> level, 1);
            const std::vector<uint8_t> read = ReadLevel(texture->GetTextureID(), level, w, h);
            const std::vector<uint8_t> expected(stored.begin() + static_cast<std::ptrdiff_t>(offset),
                                                stored.begin() + static_cast<std::ptrdiff_t>(offset) + w * h * 4);
            EXPECT_EQ(expected, read) << "level " << level << (readable ? " readable" : " not readable");
            offset += static_cast<size_t>(w) * h * 4;
        }
    }
}

TEST_F(Texture2DOnMesa, PVRTCArrivesDecodedInSoftware)
{
    ASSERT_TRUE(NeedsDecompression(kTexFormatPVRTC_RGBA4));
    Texture2D* texture = Make();
    ASSERT_TRUE(texture->InitTexture(32, 32, kTexFormatPVRTC_RGBA4, 0, 1, -1, 0));
    // A fixed seed gives the same block data on every run.
    std::mt19937 random(27);
    SharedTextureData& data = *texture->GetCPUData();
    for (int64_t i = 0; i < data.GetImageSize(); ++i)
        data.GetData()[i] = static_cast<uint8_t>(random());
    std::vector<uint8_t> expected(32 * 32 * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGBA4, 32, 32, data.GetData(),
                                              static_cast<size_t>(data.GetImageSize()), 32, 32, expected.data()));
    LogCapture log;
    texture->UploadTexture();
    EXPECT_EQ(expected, ReadLevel(texture->GetTextureID(), 0, 32, 32));
}

TEST_F(Texture2DOnMesa, CubemapFacesReadBackInFaceOrder)
{
    Cubemap* cube = Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(16, 16, kTexFormatRGBA32, 0, 6, -1, 0));
    SharedTextureData& data = *cube->GetCPUData();
    for (int32_t face = 0; face < 6; ++face)
        for (int32_t i = 0; i < 16 * 16; ++i)
        {
            // Faces are GetImageSize() bytes apart. Red names the face (at most 200) and green the
            // texel (at most 255), so neither wraps and a swapped face or a shifted texel shows
            // up.
            uint8_t* texel = data.GetData() + face * data.GetImageSize() + i * 4;
            texel[0] = static_cast<uint8_t>(40 * face);
            texel[1] = static_cast<uint8_t>(i);
            texel[2] = 7;
            texel[3] = 255;
        }
    cube->UploadTexture();
    for (int32_t face = 0; face < 6; ++face)
    {
        // The six GL face targets are consecutive values from POSITIVE_X, so adding the face index
        // selects each in turn.
        const std::vector<uint8_t> read =
            ReadLevel(cube->GetTextureID(), 0, 16, 16, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face);
        const uint8_t* stored = data.GetData() + face * data.GetImageSize();
        EXPECT_EQ(std::vector<uint8_t>(stored, stored + 16 * 16 * 4), read) << "face " << face;
    }
}
}  // namespace
