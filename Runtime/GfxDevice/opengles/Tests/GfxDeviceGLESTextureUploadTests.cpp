// Texture updates on the device: a rectangle of a level, and sparse textures. Mesa offers no
// sparse textures (the capability reads 0 and creation answers a 1 x 1 tile); page commitment and
// tile uploads run on the real context with the sparse entry points and queries answered by fakes,
// the storage and the tile texels by Mesa.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceTest.h"
#include "Runtime/Image/ImageFormat.h"

namespace
{
// The fake sparse side of GL: the page size, the sparse level count, and the commitments asked.
struct FakeSparseGl
{
    // Install saves Mesa's entry points here, so the fakes below can pass on the names they don't
    // handle themselves.
    static inline PFNGLTEXPARAMETERIPROC realTexParameteri = nullptr;
    static inline PFNGLGETTEXPARAMETERIVPROC realGetTexParameteriv = nullptr;
    // Answers page width and page height alike, so tiles are square.
    static inline GLint pageSize = 256;
    // Levels from this index up are not sparse: with three levels, 0 and 1 are committed tile by
    // tile and level 2 as a whole.
    static inline GLint sparseLevels = 2;
    // level, x, y, width, height, commit
    static inline std::vector<std::array<int32_t, 6>> commits;

    static void GL_APIENTRY PageSize(GLenum, GLenum, GLenum, GLsizei, GLint* value) { *value = pageSize; }
    // The sparse flag is swallowed because Mesa, lacking the extension, would raise a GL error for
    // it. The texture therefore gets ordinary storage, and tile uploads land in real texels that
    // can be read back.
    static void GL_APIENTRY TexParameteri(GLenum target, GLenum name, GLint value)
    {
        if (name != GL_TEXTURE_SPARSE_ARB)
            realTexParameteri(target, name, value);
    }
    static void GL_APIENTRY GetTexParameteriv(GLenum target, GLenum name, GLint* value)
    {
        if (name == GL_NUM_SPARSE_LEVELS_ARB)
            *value = sparseLevels;
        else
            realGetTexParameteriv(target, name, value);
    }
    // Only records the request; the depth offset and depth are dropped, since these tests use 2D
    // textures.
    static void GL_APIENTRY Commit(GLenum, GLint level, GLint x, GLint y, GLint, GLsizei width, GLsizei height, GLsizei,
                                   GLboolean commit)
    {
        commits.push_back({level, x, y, width, height, commit == GL_TRUE ? 1 : 0});
    }
    // The real pointers must be saved before the table is overwritten. A second call on the same
    // table would save the fakes as the real functions, and forwarding would then recurse without
    // end.
    static void Install(GlEntryPoints& gl)
    {
        realTexParameteri = gl.glTexParameteri;
        realGetTexParameteriv = gl.glGetTexParameteriv;
        gl.glGetInternalformativ = &PageSize;
        gl.glTexParameteri = &TexParameteri;
        gl.glGetTexParameteriv = &GetTexParameteriv;
        gl.glTexPageCommitmentARB = &Commit;
        // The list is static and outlives a test, so each installation starts it empty.
        commits.clear();
    }
};

class GlesTextureUpdates : public GlesDevice
{
protected:
    // A rectangle of level 0 of the texture's GL name as RGBA8.
    std::vector<uint8_t> ReadRect(TextureID texture, int32_t level, int32_t x, int32_t y, int32_t width, int32_t height)
    {
        // OpenGL ES has no glGetTexImage, so the level is attached to a temporary framebuffer and
        // read from there. The level argument picks the attachment, and x and y count texels of
        // that level.
        const GlEntryPoints& gl = m_Device->GetApi().gl;
        GLuint framebuffer = 0;
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                  m_Device->FindTextureRecord(texture)->name, level);
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        gl.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // Framebuffer 0 is bound afterwards, not whichever one was bound before the call.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.glDeleteFramebuffers(1, &framebuffer);
        return pixels;
    }
};

TEST_F(GlesTextureUpdates, MesaHasNoneAndCreationAnswersOneByOne)
{
    GfxDeviceGLES& device = MakeDevice();
    EXPECT_FALSE(GetGraphicsCaps().hasSparseTextures);
    const TextureID texture = device.CreateTextureID();
    const GfxTextureDescResult tile = device.CreateSparseTexture(texture, 512, 512, kTexFormatRGBA32, 1);
    EXPECT_EQ(std::vector<int32_t>({1, 1}), std::vector<int32_t>({tile.first, tile.second}));
    // The refused creation leaves no texture record behind, and no sparse record either, as the
    // false answer below shows.
    EXPECT_EQ(nullptr, device.FindTextureRecord(texture));
    EXPECT_FALSE(device.ForgetSparseTexture(texture));
    device.UploadSparseTextureTile(texture, 0, 0, 0, nullptr, 0);   // nothing to do, nothing called
}

TEST_F(GlesTextureUpdates, SizesThatAreNotWholeTilesAreRefused)
{
    GfxDeviceGLES& device = MakeDevice();
    // The capability is forced on so that creation gets past the check that stops it on Mesa; the
    // fakes must be in place before creation asks for the page size.
    GetGraphicsCaps().hasSparseTextures = true;
    FakeSparseGl::Install(device.GetApi().gl);
    const TextureID texture = device.CreateTextureID();
    LogCapture log;
    // 1000 is three tiles of 256 and 232 texels over.
    const GfxTextureDescResult tile = device.CreateSparseTexture(texture, 1000, 1000, kTexFormatRGBA32, 1);
    EXPECT_EQ(std::vector<int32_t>({1, 1}), std::vector<int32_t>({tile.first, tile.second}));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is 256x256; trying "
              "to create texture of size 1000x1000",
              std::string(log.Messages()[0].message.c_str()));
    const std::vector<uint8_t> texels(256 * 256 * 4, 7);
    // A full tile of 262144 bytes is passed, so only the missing sparse texture can be why nothing
    // is committed.
    device.UploadSparseTextureTile(texture, 0, 0, 0, texels.data(), texels.size());
    EXPECT_TRUE(FakeSparseGl::commits.empty());
    EXPECT_FALSE(device.ForgetSparseTexture(texture));
}

TEST_F(GlesTextureUpdates, TilesAreCommittedFilledAndDecommitted)
{
    GfxDeviceGLES& device = MakeDevice();
    GetGraphicsCaps().hasSparseTextures = true;
    FakeSparseGl::Install(device.GetApi().gl);
    const TextureID texture = device.CreateTextureID();
    // With 256 x 256 tiles, level 0 (512 x 512) holds 2 x 2 tiles and level 1 (256 x 256) exactly
    // one.
    const GfxTextureDescResult tile = device.CreateSparseTexture(texture, 512, 512, kTexFormatRGBA32, 3);
    EXPECT_EQ(std::vector<int32_t>({256, 256}), std::vector<int32_t>({tile.first, tile.second}));
    // Two sparse levels of three: the third (128 x 128) is committed whole at once.
    using Commit = std::array<int32_t, 6>;
    ASSERT_EQ(1u, FakeSparseGl::commits.size());
    EXPECT_EQ((Commit{2, 0, 0, 128, 128, 1}), FakeSparseGl::commits[0]);

    std::vector<uint8_t> texels(256 * 256 * 4);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<uint8_t>(i * 13 + 5);
    // Tile indices, not texels: column 1 of level 0 starts at x = 256. Null data, as in the next
    // call, decommits the tile instead.
    device.UploadSparseTextureTile(texture, 1, 0, 0, texels.data(), texels.size());
    device.UploadSparseTextureTile(texture, 0, 0, 1, nullptr, 0);
    device.UploadSparseTextureTile(texture, 0, 0, 2, texels.data(), texels.size());   // not sparse: filled only
    ASSERT_EQ(3u, FakeSparseGl::commits.size());
    EXPECT_EQ((Commit{0, 256, 0, 256, 256, 1}), FakeSparseGl::commits[1]);
    EXPECT_EQ((Commit{1, 0, 0, 256, 256, 0}), FakeSparseGl::commits[2]);
    EXPECT_EQ(texels, ReadRect(texture, 0, 256, 0, 256, 256));
    const std::vector<uint8_t> level2 = ReadRect(texture, 2, 0, 0, 128, 128);
    // Only the first row, 128 texels or 512 bytes, is compared: it starts at the beginning of the
    // data whatever row stride the upload assumes.
    EXPECT_TRUE(std::equal(level2.begin(), level2.begin() + 128 * 4, texels.begin()));

    // A tile outside its level is refused; a deleted texture forgets its sparse record.
    LogCapture log;
    // Column 2 would start at x = 512, just past level 0; in the next call, row 1 would start at y
    // = 256, beyond the 128 rows of level 2.
    device.UploadSparseTextureTile(texture, 2, 0, 0, texels.data(), texels.size());
    device.UploadSparseTextureTile(texture, 0, 1, 2, texels.data(), texels.size());
    EXPECT_EQ(2u, log.Count());
    // Still three: both tiles were refused before any commitment was asked for.
    EXPECT_EQ(3u, FakeSparseGl::commits.size());
    device.DeleteTexture(texture);
    EXPECT_FALSE(device.ForgetSparseTexture(texture));
}
TEST_F(GlesTextureUpdates, ARectangleUpdatesOnlyItsTexelsOfItsLevel)
{
    GfxDeviceGLES& device = MakeDevice();
    const TextureID texture = device.CreateTextureID();
    // Both levels lie back to back: 64 texels and then 16, 320 bytes in all.
    const std::vector<uint8_t> zeros((8 * 8 + 4 * 4) * 4, 0);
    device.UploadTexture2D(texture, zeros.data(), zeros.size(), kTexFormatRGBA32, 8, 8, 2, 0);
    // The patch holds bytes 100 to 131, none of them zero, so an updated texel can't be mistaken
    // for an untouched one.
    std::vector<uint8_t> patch(4 * 2 * 4);
    for (size_t i = 0; i < patch.size(); ++i)
        patch[i] = static_cast<uint8_t>(100 + i);
    device.UploadTextureSubData2D(texture, patch.data(), 0, RectInt{2, 3, 4, 2}, kTexFormatRGBA32);
    // A 2 x 1 rectangle takes just the first 8 bytes of the same patch.
    device.UploadTextureSubData2D(texture, patch.data(), 1, RectInt{0, 0, 2, 1}, kTexFormatRGBA32);
    const std::vector<uint8_t> level0 = ReadRect(texture, 0, 0, 0, 8, 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
        {
            const bool inside = x >= 2 && x < 6 && y >= 3 && y < 5;
            const uint8_t* texel = level0.data() + (y * 8 + x) * 4;
            // Only red is compared. Texel (5, 4) is column 3 of patch row 1, so its red is byte (4
            // + 3) * 4 = 28, value 128.
            const uint8_t expected = inside ? patch[((y - 3) * 4 + (x - 2)) * 4] : 0;
            EXPECT_EQ(expected, texel[0]) << x << "," << y;
        }
    const std::vector<uint8_t> level1 = ReadRect(texture, 1, 0, 0, 4, 4);
    EXPECT_TRUE(std::equal(patch.begin(), patch.begin() + 8, level1.begin()));
    // The texel just right of the rectangle keeps its zero.
    EXPECT_EQ(0, level1[2 * 4]);
    device.DeleteTexture(texture);
}
}  // namespace
