// 2D arrays, volumes, cube maps and cube-map arrays on the OpenGL ES device over Mesa: stored
// forms loaded and uploaded, every slice read back through a framebuffer, and the cubes sampled by
// direction from a GLSL ES program.
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Textures/Tests/TextureOnMesa.h"

namespace
{
using BlockTexturesOnMesa = TextureOnMesaTest;

// A texel that names its slice, position and level.
void FillTexel(uint8_t* texel, int32_t slice, int32_t x, int32_t y, int32_t level)
{
    // With 40 per slice the red byte stays distinct for slices 0 to 5 (1, 41, 81, 121, 161, 201),
    // which covers the 3-slice array and the 5-slice volume below. x and y step by 16, so the
    // largest side used here, 8, ends at 112. The level fits in the gap between two rows: y 2 at
    // level 3 gives 35, while y 3 at level 0 gives 48.
    texel[0] = static_cast<uint8_t>(40 * slice + 1);
    texel[1] = static_cast<uint8_t>(x * 16);
    texel[2] = static_cast<uint8_t>(y * 16 + level);
    texel[3] = 255;
}

TEST_F(BlockTexturesOnMesa, StoredArraySlicesReadBackLevelByLevel)
{
    // Both readable states run because the flag decides whether the loaded texture still has its
    // block after the upload, and the pixels must reach the device either way.
    for (const bool readable : {true, false})
    {
        Texture2DArray* source = Make<Texture2DArray>();
        ASSERT_TRUE(source->InitTexture(8, 4, 3, kTexFormatRGBA32, true));
        // The pointer only moves forward, so the loops must nest in the order of the block: slice,
        // level, row, column. One 8 x 4 slice takes 32 + 8 + 2 + 1 = 43 texels, then the next
        // slice starts with its level 0.
        uint8_t* texel = source->GetImageData();
        for (int32_t slice = 0; slice < 3; ++slice)
            for (int32_t level = 0; level < source->CountMipmaps(); ++level)
                for (int32_t y = 0; y < std::max(4 >> level, 1); ++y)
                    for (int32_t x = 0; x < std::max(8 >> level, 1); ++x, texel += 4)
                        FillTexel(texel, slice, x, y, level);
        // The flag is set on the source so that it travels in the written bytes. The source itself
        // is not uploaded in this test, so its block is still there as the reference for the
        // comparison below.
        source->SetIsReadable(readable);
        Texture2DArray* texture = Make<Texture2DArray>();
        ASSERT_TRUE(ReadObjectBytes(*texture, WriteObjectBytes(*source)));
        // Reading the bytes fills the object; the step after loading is what must bring it to the
        // device, since the test makes no upload call of its own.
        texture->AwakeFromLoad(kDidLoadFromDisk);
        ASSERT_TRUE(texture->IsUploaded());
        EXPECT_EQ(readable, texture->GetImageData() != nullptr);
        const uint8_t* stored = source->GetImageData();
        for (int32_t slice = 0; slice < 3; ++slice)
            for (int32_t level = 0; level < 4; ++level)
            {
                // Each side stops at 1 separately: level 3 of 8 x 4 shifts to 1 x 0 and is read as
                // 1 x 1.
                const int32_t w = std::max(8 >> level, 1), h = std::max(4 >> level, 1);
                EXPECT_EQ(std::vector<uint8_t>(stored, stored + w * h * 4),
                          ReadLevel(texture->GetTextureID(), level, w, h, 0, slice))
                    << "slice " << slice << " level " << level;
                // This walk must visit levels in the same order as the fill above. Slice 0 moves
                // on by 128, 32, 8 and 4 bytes, so slice 1 starts at byte 172.
                stored += w * h * 4;
            }
    }
}

TEST_F(BlockTexturesOnMesa, StoredVolumeSlicesReadBack)
{
    Texture3D* source = Make<Texture3D>();
    ASSERT_TRUE(source->InitTexture(4, 8, 5, kTexFormatRGBA32, false));
    uint8_t* texel = source->GetImageData();
    for (int32_t z = 0; z < 5; ++z)
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 4; ++x, texel += 4)
                FillTexel(texel, z, x, y, 0);
    Texture3D* texture = Make<Texture3D>();
    ASSERT_TRUE(ReadObjectBytes(*texture, WriteObjectBytes(*source)));
    texture->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_TRUE(texture->IsUploaded());
    for (int32_t z = 0; z < 5; ++z)
    {
        // The volume was made without mips, so its slices lie back to back, 4 x 8 texels of 4
        // bytes each: slice 3 starts at byte 384.
        const uint8_t* stored = source->GetImageData() + z * 4 * 8 * 4;
        EXPECT_EQ(std::vector<uint8_t>(stored, stored + 4 * 8 * 4), ReadLevel(texture->GetTextureID(), 0, 4, 8, 0, z))
            << "slice " << z;
    }
}

// Face f of cube c is one colour.
std::vector<uint8_t> FaceColor(int32_t cube, int32_t face)
{
    // Red and blue carry the face and green the cube, so a wrong face and a wrong cube can be told
    // apart. Face 5 of cube 1 is (210, 120, 105, 255). The values fit a byte for six faces and for
    // cubes 0 to 2.
    return {static_cast<uint8_t>(40 * face + 10), static_cast<uint8_t>(100 * cube + 20), static_cast<uint8_t>(255 - 30 * face),
            255};
}

// Faces are laid out cube by cube, six in a row, with faceSize as the stride in bytes. The caller
// must pass a stride of at least 4 * texelsPerFace and a block of 6 * cubes strides.
void FillFaces(uint8_t* data, int32_t cubes, int32_t texelsPerFace, uint64_t faceSize)
{
    for (int32_t cube = 0; cube < cubes; ++cube)
        for (int32_t face = 0; face < 6; ++face)
        {
            const std::vector<uint8_t> color = FaceColor(cube, face);
            // Face 2 of cube 1 is image 8, so with 64-byte faces (4 x 4 RGBA32) it starts at byte
            // 512.
            uint8_t* at = data + (6 * cube + face) * faceSize;
            for (int32_t i = 0; i < texelsPerFace; ++i)
                std::copy(color.begin(), color.end(), at + 4 * i);
        }
}

// Gives 24 bytes, one RGBA colour per face in face order. The comparison with SampleAxes holds
// only while both list the six directions in that same order.
std::vector<uint8_t> ExpectedAxes(int32_t cube)
{
    std::vector<uint8_t> all;
    for (int32_t face = 0; face < 6; ++face)
    {
        const std::vector<uint8_t> color = FaceColor(cube, face);
        all.insert(all.end(), color.begin(), color.end());
    }
    return all;
}

TEST_F(BlockTexturesOnMesa, CubemapFacesAreSampledByDirection)
{
    Cubemap* cube = Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, 0, 6, -1, 0));
    // One cube of 16 texels per face; the stride comes from the texture's own image size, so the
    // fill follows the real layout.
    FillFaces(cube->GetCPUData()->GetData(), 1, 16, static_cast<uint64_t>(cube->GetCPUData()->GetImageSize()));
    cube->UploadTexture();
    EXPECT_EQ(ExpectedAxes(0), SampleAxes(cube->GetTextureID(), false, 0));
}

TEST_F(BlockTexturesOnMesa, CubemapArraysFollowTheCapabilityTable)
{
    // The table asks a desktop level or the desktop extension for cube-map arrays: Mesa's ES
    // context reports none, and creation takes the refusal.
    if (!GetGraphicsCaps().hasCubeArrayTextures)
    {
        LogCapture log;
        EXPECT_FALSE(Make<CubemapArray>()->InitializeTexture(4, 4, 1, kTexFormatRGBA32, false));
        EXPECT_NE(std::string::npos, log.Console().find("TextureCubeArray is not supported on this platform/GPU"));
    }
    // GLES 3.2 itself samples cube-map arrays: with the flag set the same class uploads and
    // every face of every cube is sampled by direction.
    if (!GetGraphicsCaps().gles.hasCubeArrayTextures)
        GTEST_SKIP() << "the context has no cube-map arrays";
    // The flag must be raised before InitializeTexture, because creation refuses the texture while
    // it is false, as the first part of this test expects.
    GetGraphicsCaps().hasCubeArrayTextures = true;
    CubemapArray* source = Make<CubemapArray>();
    ASSERT_TRUE(source->InitializeTexture(4, 4, 2, kTexFormatRGBA32, false));
    FillFaces(source->GetImageData(), 2, 16, source->GetFaceSize());
    // An unreadable source makes the loaded copy drop its block after the upload, so the samples
    // below can come only from the device texture.
    source->SetIsReadable(false);
    CubemapArray* cubes = Make<CubemapArray>();
    ASSERT_TRUE(ReadObjectBytes(*cubes, WriteObjectBytes(*source)));
    cubes->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_TRUE(cubes->IsUploaded());
    EXPECT_EQ(nullptr, cubes->GetImageData());
    EXPECT_EQ(ExpectedAxes(0), SampleAxes(cubes->GetTextureID(), true, 0));
    // The second cube is sampled as well, to show that the cube index is used: its green is 120,
    // where cube 0 has 20.
    EXPECT_EQ(ExpectedAxes(1), SampleAxes(cubes->GetTextureID(), true, 1));
}
}  // namespace
