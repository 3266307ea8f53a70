/*
 * Checks texture creation, upload, storage, copies, target queries, samplers and parameters of
 * GlApi against GL's own answers. Most tests create textures by a row number of the format table,
 * act through GlApi and then read pixels or parameters back from GL. Where the point is that GL is
 * called a certain number of times, or not at all, CountGlCalls wraps the table and the log is
 * reset just before the calls in question. Tests that need a device without some feature change
 * the caps, which the base fixture restores.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/opengles/Tests/GlTestSupport.h"

class GlTextures : public GlContextTest
{
protected:
    // Texel bytes of a 4x4 level of the row, each component a value the format stores exactly
    // (no float infinities or NaNs).
    std::vector<uint8_t> TexelData(int32_t row, int32_t width, int32_t height)
    {
        const GlFormatRow& r = m_Api->Translation().FormatRow(row);
        std::vector<uint8_t> bytes(static_cast<size_t>(width * height) * r.unitSize);
        // A pattern that depends on position and row: row 3 starts with 38, 111, 184, 1. As 73 is
        // odd, no value repeats within 256 bytes, so shifted or swapped texels show up.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 73 + row * 11 + 5);
        // Clears the bits missing from `keep` in each element of `stride` bytes. The value starts
        // at 0, so with a stride of 2 its upper half stays empty.
        auto mask = [&](size_t stride, uint32_t keep) {
            for (size_t at = 0; at + stride <= bytes.size(); at += stride)
            {
                uint32_t value = 0;
                memcpy(&value, &bytes[at], stride);
                value &= keep;
                memcpy(&bytes[at], &value, stride);
            }
        };
        // Clearing the top exponent bit means the exponent can never be all ones: at most 127 of
        // 255 in a float and 15 of 31 in a half. The packed type holds three small floats in bits
        // 0 to 10, 11 to 21 and 22 to 31, whose top exponent bits are 10, 21 and 31.
        if (r.type == GL_FLOAT)
            mask(4, ~(1u << 30));   // exponent below the all-ones of infinities and NaNs
        else if (r.type == GL_HALF_FLOAT)
            mask(2, ~(1u << 14));
        else if (r.type == GL_UNSIGNED_INT_10F_11F_11F_REV)
            mask(4, ~((1u << 10) | (1u << 21) | (1u << 31)));
        return bytes;
    }
};

TEST_F(GlTextures, EveryUncompressedColourRowReadsBackAsUploaded)
{
    // Each row's texture is the colour attachment of a framebuffer and is read back with
    // glReadPixels: in the row's own format and type where GL reads that format, else as RGBA
    // (missing components 0, alpha 1) in the row's component size, or in the packing GL offers. Rows GL cannot render to (the
    // sRGB8 and RGB32F and shared-exponent rows), depth and stencil rows are not read this way.
    struct Case
    {
        int32_t row;
        GLenum readFormat;   // 0: the row's own format and type
        GLenum readType;
    };
    // With a zero format the uploaded bytes themselves are expected. Rows 1, 5 and 15 are compared
    // after widening to RGBA, row 18 after its bits are rearranged.
    const Case cases[] = {
        {1, GL_RGBA, GL_UNSIGNED_BYTE}, {3, 0, 0},  {4, 0, 0},  {5, GL_RGBA, GL_UNSIGNED_BYTE}, {7, 0, 0},  {8, 0, 0},
        {9, 0, 0},  {10, 0, 0}, {11, 0, 0}, {12, 0, 0}, {13, 0, 0}, {14, 0, 0}, {15, GL_RGBA, GL_UNSIGNED_SHORT}, {16, 0, 0},
        {17, 0, 0}, {18, GL_RGBA, GL_UNSIGNED_SHORT_1_5_5_5_REV_EXT}, {19, 0, 0}, {20, 0, 0}, {21, 0, 0}, {22, 0, 0}, {23, 0, 0},
        {24, 0, 0}, {25, 0, 0}, {27, 0, 0}, {29, 0, 0}, {30, 0, 0}, {31, 0, 0}, {32, 0, 0}, {33, 0, 0}, {34, 0, 0},
    };
    const int32_t w = 4, h = 4;
    for (const Case& c : cases)
    {
        const GlFormatRow& r = m_Api->Translation().FormatRow(c.row);
        const std::vector<uint8_t> data = TexelData(c.row, w, h);
        uint32_t texture = m_Api->CreateTexture(GL_TEXTURE_2D, c.row, 1, w, h, 1);
        ASSERT_TRUE(m_Api->UploadTextureLevel(texture, GL_TEXTURE_2D, 0, c.row, 0, w, h, 1, data.size(), data.data()));
        GLuint fbo = MakeFramebuffer(texture);
        // Stops the test here, since a read from an incomplete framebuffer would only fail with a
        // less clear message.
        ASSERT_EQ(m_Api->gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE)) << "row " << c.row;
        std::vector<uint8_t> expected = data;
        std::vector<uint8_t> read;
        if (c.readFormat == 0)
        {
            // Filled with a marker value, so a read that GL refuses leaves bytes that do not look
            // like the upload.
            read.assign(data.size(), 0xCD);
            m_Api->gl.glReadPixels(0, 0, w, h, r.format, r.type, read.data());
        }
        else if (c.row == 18)
        {
            // GL reads 5-5-5-1 texels in the reversed 1-5-5-5 packing: the same bits, moved.
            read.assign(data.size(), 0xCD);
            m_Api->gl.glReadPixels(0, 0, w, h, c.readFormat, c.readType, read.data());
            for (size_t i = 0; i < data.size(); i += 2)
            {
                // Puts the two bytes together with the low one first, as the texel lies in memory.
                const uint32_t v = static_cast<uint32_t>(data[i] | (data[i + 1] << 8));
                // Red moves from bits 11-15 to 0-4, green from 6-10 to 5-9, blue from 1-5 to 10-14
                // and alpha from bit 0 to 15. The first texel is 0x14CB, with red 2, green 19,
                // blue 5 and alpha 1, and becomes 0x9662.
                const uint32_t reversed = ((v >> 11) & 31u) | (((v >> 6) & 31u) << 5) | (((v >> 1) & 31u) << 10) | ((v & 1u) << 15);
                expected[i] = static_cast<uint8_t>(reversed);
                expected[i + 1] = static_cast<uint8_t>(reversed >> 8);
            }
        }
        else
        {
            const size_t component = c.readType == GL_UNSIGNED_SHORT ? 2 : 1;
            // The number of components the row stores, from its texel size: a 2-byte texel read as
            // bytes has two.
            const size_t channels = r.unitSize / component;
            read.assign(static_cast<size_t>(w * h) * 4 * component, 0xCD);
            m_Api->gl.glReadPixels(0, 0, w, h, c.readFormat, c.readType, read.data());
            // Zeros stand for the components the row lacks.
            expected.assign(read.size(), 0);
            for (size_t texel = 0; texel < static_cast<size_t>(w * h); ++texel)
            {
                // Copies the stored components to the front of the RGBA texel, then sets alpha to
                // full, and puts the stored alpha back if the row has four components. A one-byte
                // texel of 16 is thus expected as 16, 0, 0, 255.
                memcpy(&expected[texel * 4 * component], &data[texel * channels * component], channels * component);
                memset(&expected[(texel * 4 + 3) * component], 0xFF, component);
                if (channels == 4)
                    memcpy(&expected[(texel * 4 + 3) * component], &data[(texel * 4 + 3) * component], component);
            }
        }
        EXPECT_EQ(read, expected) << "row " << c.row;
        EXPECT_EQ(DrainGlErrors(), 0) << "row " << c.row;
        m_Api->gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        m_Api->gl.glDeleteFramebuffers(1, &fbo);
        m_Api->DeleteGlTexture(texture);
    }
}

TEST_F(GlTextures, NewTexturesAreSampledThroughTheirRowsSwizzle)
{
    // Alpha8 kept in red reads as (0, 0, 0, red); BGRA kept as RGBA reads with red and blue
    // swapped; a plain row reads as stored.
    const GLenum pnames[4] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B, GL_TEXTURE_SWIZZLE_A};
    for (int32_t row : {13, 7, 3})
    {
        // Index into kGlSwizzleTable, whose four entries are the sources for red, green, blue and
        // alpha.
        const uint32_t layout = m_Api->Translation().FormatRow(row).swizzleLayout;
        uint32_t texture = m_Api->CreateTexture(GL_TEXTURE_2D, row, 1, 4, 4, 1);
        // glGetTexParameteriv answers for the texture bound to the active unit, so the texture is
        // bound before it is asked.
        m_Api->BindTexture(texture, GL_TEXTURE_2D);
        for (int32_t i = 0; i < 4; ++i)
        {
            GLint value = 0;
            m_Api->gl.glGetTexParameteriv(GL_TEXTURE_2D, pnames[i], &value);
            EXPECT_EQ(static_cast<uint32_t>(value), kGlSwizzleTable[layout][i]) << "row " << row << " channel " << i;
        }
        m_Api->DeleteGlTexture(texture);
    }
    // The loop compares GL with whatever layout the row names; this fixes which layout row 13 has
    // to name.
    EXPECT_EQ(m_Api->Translation().FormatRow(13).swizzleLayout, 7u);
    EXPECT_EQ(DrainGlErrors(), 0);
}

TEST_F(GlTextures, UploadsShorterThanTheirLevelAreRefused)
{
    CountGlCalls(m_Api->gl);
    struct Case
    {
        int32_t row;
        int32_t width, height, depth;
        size_t needed;
    };
    // Row 3 needs 4 bytes a texel, so 4x4 gives 64. Compressed rows round up to whole blocks: row
    // 43 at 5x5 takes 2 by 2 blocks of 16 bytes, also 64. Row 56 has a minimum size: a 4x4 level
    // needs the 32 bytes of an 8x8 one at 4 bits a texel.
    const Case cases[] = {
        {3, 4, 4, 1, 64},       {27, 3, 5, 1, 240},    {1, 5, 3, 1, 45},
        {39, 8, 8, 1, 32},      {43, 5, 5, 1, 64},     {76, 10, 10, 1, 64},   {82, 13, 12, 1, 32},
        {56, 4, 4, 1, 32},      {50, 16, 16, 1, 64},   {62, 4, 8, 1, 16},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(m_Api->TextureLevelBytes(c.row, c.width, c.height, c.depth), c.needed) << "row " << c.row;
        // One byte less than needed, the closest size that must still be refused.
        std::vector<uint8_t> data(c.needed - 1, 0);
        LogCapture log;
        GlCallLog::Reset();
        const uint32_t target = GL_TEXTURE_2D;
        // Name 1 need not belong to a texture, because the refusal comes before any GL call, as
        // the total of 0 below shows.
        EXPECT_FALSE(m_Api->UploadTextureLevel(1, target, 0, c.row, 0, c.width, c.height, c.depth, data.size(), data.data()));
        EXPECT_FALSE(m_Api->UploadTextureRect(1, target, c.row, 0, 0, 0, 0, c.width, c.height, c.depth, data.size(), data.data()));
        EXPECT_EQ(GlCallLog::Total(), 0) << "row " << c.row;
        ASSERT_EQ(log.Count(), 2u);
        // For the first case this reads 63 bytes of data for a 4x4x1 level of format row 3, which
        // needs 64.
        EXPECT_EQ(log.Messages()[0].message, "GLES: texture upload refused: " + std::to_string(c.needed - 1) + " bytes of data for a " +
                                                 std::to_string(c.width) + "x" + std::to_string(c.height) + "x" +
                                                 std::to_string(c.depth) + " level of format row " + std::to_string(c.row) +
                                                 ", which needs " + std::to_string(c.needed));
    }
    // A format without a row is refused whether data comes or only the level is allocated.
    LogCapture log;
    GlCallLog::Reset();
    // No data and size 0 ask for the level's allocation alone, so the size check cannot be what
    // refuses this call.
    EXPECT_FALSE(m_Api->UploadTextureLevel(1, GL_TEXTURE_2D, 0, kGlFormatUnsupported, 0, 4, 4, 1, 0, nullptr));
    // More than a 4x4 level could need at 16 bytes a texel, so the missing format has to be the
    // reason for the refusal.
    std::vector<uint8_t> plenty(1000);
    EXPECT_FALSE(m_Api->UploadTextureRect(1, GL_TEXTURE_2D, kGlFormatUnsupported, 0, 0, 0, 0, 4, 4, 1, plenty.size(), plenty.data()));
    EXPECT_EQ(log.CountOf("GLES: texture upload refused: unsupported format or negative size"), 2u);
    EXPECT_EQ(GlCallLog::Total(), 0);
}

TEST_F(GlTextures, SampleableLevelsOfCompressedRowsAndStorage)
{
    CountGlCalls(m_Api->gl);
    struct Case
    {
        int32_t row;
        int32_t mips;
        // The expected return value, the number of levels that can be sampled. 512 halves down to
        // 1 in ten levels; row 56 stops at 8x8, which is the seventh, row 50 at 16x16, the sixth,
        // and row 62 at 4x4, the eighth.
        int32_t levels;
    };
    // PVRTC 4 bpp keeps its levels from 8x8 up, PVRTC 2 bpp from 16x16, ETC from 4x4.
    const Case cases[] = {{56, 10, 7}, {50, 10, 6}, {62, 10, 8}, {68, 2, 1}, {3, 10, 10}, {39, 10, 10}, {3, 1, 1}};
    for (const Case& c : cases)
    {
        uint32_t texture = m_Api->GenTexture();
        EXPECT_EQ(m_Api->AllocateTextureStorage(texture, GL_TEXTURE_2D, c.row, c.mips, 512, 512, 1), c.levels) << "row " << c.row;
        m_Api->DeleteGlTexture(texture);
    }
    DrainGlErrors();   // Mesa has no PVRTC: its storage calls fail, the level count stands

    // With storageUsesFullMipCount storage gets every requested level, sampling stops at the cut.
    GetGraphicsCaps().gles.storageUsesFullMipCount = true;
    uint32_t texture = m_Api->GenTexture();
    EXPECT_EQ(m_Api->AllocateTextureStorage(texture, GL_TEXTURE_2D, 62, 10, 512, 512, 1), 8);
    m_Api->BindTexture(texture, GL_TEXTURE_2D);
    GLint immutableLevels = 0, maxLevel = 0;
    m_Api->gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_IMMUTABLE_LEVELS, &immutableLevels);
    m_Api->gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    // Ten levels are allocated though eight are sampled; levels count from 0, so the last sampled
    // one is 7.
    EXPECT_EQ(immutableLevels, 10);
    EXPECT_EQ(maxLevel, 7);
    // Immutable storage is left alone: no parameter, no allocation.
    GlCallLog::Reset();
    // GL rejects a second allocation of immutable storage, so the repeated call has to notice the
    // existing one and still return 8.
    EXPECT_EQ(m_Api->AllocateTextureStorage(texture, GL_TEXTURE_2D, 62, 10, 512, 512, 1), 8);
    EXPECT_EQ(GlCallLog::Of("glTexParameteri") + GlCallLog::Of("glTexStorage2D"), 0);
    m_Api->DeleteGlTexture(texture);
    EXPECT_EQ(DrainGlErrors(), 0);
}

TEST_F(GlTextures, WithoutStorageACubeGetsSixFaces)
{
    GetGraphicsCaps().gles.hasTextureStorage = false;
    // The translation was built from the caps during Init, so the changed flag has no effect until
    // it is built again.
    BuildTranslation(m_Api->MutableTranslation(), GetGraphicsCaps(), m_Level);
    CountGlCalls(m_Api->gl);
    uint32_t texture = m_Api->CreateTexture(GL_TEXTURE_CUBE_MAP, 3, 1, 8, 8, 1);
    // Creation allocates one image for each face of the cube.
    EXPECT_EQ(GlCallLog::Of("glTexImage2D"), 6);
    EXPECT_EQ(GlCallLog::Of("glTexStorage2D"), 0);
    std::vector<uint8_t> face(8 * 8 * 4, 0x5A);
    for (int32_t f = 0; f < 6; ++f)
        EXPECT_TRUE(m_Api->UploadTextureLevel(texture, GL_TEXTURE_CUBE_MAP, f, 3, 0, 8, 8, 1, face.size(), face.data()));
    // Without immutable storage the uploads specify their images with glTexImage2D as well, so six
    // more calls are added to the six of the creation.
    EXPECT_EQ(GlCallLog::Of("glTexImage2D"), 12);
    EXPECT_EQ(DrainGlErrors(), 0);
    m_Api->DeleteGlTexture(texture);
}

TEST_F(GlTextures, OperationsLeaveTheActiveUnitsBindingAsTheyFoundIt)
{
    uint32_t held = m_Api->CreateTexture(GL_TEXTURE_2D, 3, 1, 4, 4, 1);
    // Three levels, 4, 2 and 1 texels wide, so the mipmap operation below has levels to fill.
    uint32_t other = m_Api->CreateTexture(GL_TEXTURE_2D, 3, 3, 4, 4, 1);
    uint32_t array = m_Api->CreateTexture(GL_TEXTURE_2D_ARRAY, 3, 1, 4, 4, 3);
    // Enough for three 4x4 RGBA8 layers, more than any of the uploads needs, so none is refused
    // for its size.
    std::vector<uint8_t> data(4 * 4 * 4 * 3, 9);
    // Each entry binds some other texture on its way; the name is printed with a failed check.
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"create", [&] { uint32_t t = m_Api->CreateTexture(GL_TEXTURE_2D, 3, 2, 4, 4, 1); m_Api->DeleteGlTexture(t); }},
        {"upload level", [&] { m_Api->UploadTextureLevel(other, GL_TEXTURE_2D, 0, 3, 0, 4, 4, 1, data.size(), data.data()); }},
        {"upload layer", [&] { m_Api->UploadTextureLevel(array, GL_TEXTURE_2D_ARRAY, 1, 3, 0, 4, 4, 1, data.size(), data.data()); }},
        {"upload rect", [&] { m_Api->UploadTextureRect(other, GL_TEXTURE_2D, 3, 0, 1, 1, 0, 2, 2, 1, data.size(), data.data()); }},
        {"mipmaps", [&] { m_Api->GenerateMipmaps(other, GL_TEXTURE_2D); }},
        {"query target", [&] { m_Api->QueryTextureTarget(kGlTexDim2D, other); }},
    };
    for (const auto& operation : operations)
    {
        // Bound anew before each operation, so one that disturbs the binding does not make the
        // following ones fail too.
        m_Api->BindTextureOnUnit(4, held, GL_TEXTURE_2D);
        operation.second();
        // The first two checks read GlApi's record; the third asks GL, which answers for its
        // active unit.
        EXPECT_EQ(m_Api->GetActiveTextureUnit(), 4) << operation.first;
        EXPECT_EQ(m_Api->GetBoundTexture(4), held) << operation.first;
        EXPECT_EQ(m_Api->GetInteger(GL_TEXTURE_BINDING_2D), static_cast<int32_t>(held)) << operation.first;
    }
    EXPECT_EQ(DrainGlErrors(), 0);
    // Goes through pointers so that DeleteGlTexture gets the variables themselves and not copies.
    for (uint32_t* t : {&held, &other, &array})
        m_Api->DeleteGlTexture(*t);
}

TEST_F(GlTextures, CopiesEveryLayerAndMip)
{
    CountGlCalls(m_Api->gl);
    uint32_t source = m_Api->CreateTexture(GL_TEXTURE_2D_ARRAY, 3, 2, 8, 8, 3);
    uint32_t destination = m_Api->CreateTexture(GL_TEXTURE_2D_ARRAY, 3, 2, 8, 8, 3);
    std::vector<uint8_t> layer(8 * 8 * 4);
    for (int32_t i = 0; i < 3; ++i)
    {
        // Layers differ by 40 in each byte, so a copy from the wrong layer gives different pixels:
        // layer 0 starts at 0 and layer 2 at 80.
        for (size_t b = 0; b < layer.size(); ++b)
            layer[b] = static_cast<uint8_t>(b + i * 40);
        m_Api->UploadTextureLevel(source, GL_TEXTURE_2D_ARRAY, i, 3, 0, 8, 8, 1, layer.size(), layer.data());
    }
    // The uploads filled level 0 alone; this gives level 1 contents worth copying.
    m_Api->GenerateMipmaps(source, GL_TEXTURE_2D_ARRAY);
    GlCallLog::Reset();
    // One GL copy for each layer of each level: 3 layers times 2 levels make 6.
    m_Api->CopyTextureImage(source, GL_TEXTURE_2D_ARRAY, 0, 0, 0, 0, 0, destination, GL_TEXTURE_2D_ARRAY, 0, 0, 0, 0, 0,
                            8, 8, 1, 3, 2);
    EXPECT_EQ(GlCallLog::Of("glCopyImageSubData"), 6);
    // A layer count of 0 copies nothing, so the total stays at 6.
    m_Api->CopyTextureImage(source, GL_TEXTURE_2D_ARRAY, 0, 0, 0, 0, 0, destination, GL_TEXTURE_2D_ARRAY, 0, 0, 0, 0, 0,
                            8, 8, 1, 0, 2);
    EXPECT_EQ(GlCallLog::Of("glCopyImageSubData"), 6);
    EXPECT_EQ(DrainGlErrors(), 0);
    // The last layer's second level reads back as the source's.
    GLuint fbo = 0;
    // Level 1 of an 8x8 texture is 4x4, at 4 bytes a texel.
    std::vector<uint8_t> got(4 * 4 * 4), want(4 * 4 * 4);
    m_Api->gl.glGenFramebuffers(1, &fbo);
    m_Api->gl.glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    for (auto [texture, out] : {std::pair{source, &want}, std::pair{destination, &got}})
    {
        // Level 1 and layer 2, the last of each, are the ones a loop that ends too early would
        // miss.
        m_Api->gl.glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture, 1, 2);
        m_Api->gl.glReadPixels(0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, out->data());
    }
    EXPECT_EQ(got, want);
    // Two failed reads would leave both buffers zero and equal, so the source must have real
    // content for the comparison to count.
    EXPECT_NE(want, std::vector<uint8_t>(want.size(), 0));
    m_Api->gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_Api->gl.glDeleteFramebuffers(1, &fbo);
    m_Api->DeleteGlTexture(source);
    m_Api->DeleteGlTexture(destination);
    EXPECT_EQ(DrainGlErrors(), 0);
}

TEST_F(GlTextures, TheTargetOfAForeignTextureIsProbedOnceAndThenAsked)
{
    // 2D textures may also be external images: the first query finds the strategy that tells
    // them apart (binding under each target), later queries use it directly.
    m_Api->MutableTranslation().AddExtraTarget(kGlTexDim2D, GL_TEXTURE_EXTERNAL_OES);
    uint32_t plain = m_Api->CreateTexture(GL_TEXTURE_2D, 3, 1, 4, 4, 1);
    GLuint external = 0;
    m_Api->gl.glGenTextures(1, &external);
    // The first bind decides the kind of the texture for good, which makes this one external.
    m_Api->gl.glBindTexture(GL_TEXTURE_EXTERNAL_OES, external);
    // The raw GL calls went around GlApi, so GL's 2D binding is set to the texture GlApi has
    // recorded for the active unit.
    m_Api->gl.glBindTexture(GL_TEXTURE_2D, m_Api->GetBoundTexture(m_Api->GetActiveTextureUnit()));
    CountGlCalls(m_Api->gl);
    EXPECT_EQ(m_Api->QueryTextureTarget(kGlTexDim2D, external), static_cast<uint32_t>(GL_TEXTURE_EXTERNAL_OES));
    // Probing makes textures of its own, so glGenTextures calls are the sign that it took place.
    EXPECT_GT(GlCallLog::Of("glGenTextures"), 0);
    // From here on a count of 0 shows that the strategy found above is reused.
    GlCallLog::Reset();
    EXPECT_EQ(m_Api->QueryTextureTarget(kGlTexDim2D, plain), static_cast<uint32_t>(GL_TEXTURE_2D));
    EXPECT_EQ(m_Api->QueryTextureTarget(kGlTexDim2D, external), static_cast<uint32_t>(GL_TEXTURE_EXTERNAL_OES));
    EXPECT_EQ(GlCallLog::Of("glGenTextures"), 0);
    // A dimension with one target answers it without probing.
    EXPECT_EQ(m_Api->QueryTextureTarget(kGlTexDim3D, plain), static_cast<uint32_t>(GL_TEXTURE_3D));
    EXPECT_EQ(GlCallLog::Of("glGenTextures"), 0);
    EXPECT_EQ(DrainGlErrors(), 0);
    m_Api->gl.glDeleteTextures(1, &external);
    m_Api->DeleteGlTexture(plain);
}

namespace
{
// Answers 256 to each query whatever is asked, so tile width and tile height both come out as 256,
// independent of what the driver supports.
void GL_APIENTRY TileOf256(GLenum, GLenum, GLenum, GLsizei, GLint* value)
{
    *value = 256;
}
}  // namespace

TEST_F(GlTextures, SparseTexturesMustBeWholeTiles)
{
    // Replaces the slot in this test's own table, which TearDown destroys, so it need not be put
    // back.
    m_Api->gl.glGetInternalformativ = &TileOf256;
    int32_t tileWidth = 0, tileHeight = 0, levels = 0;
    LogCapture log;
    // 1000 is 3 tiles of 256 and 232 texels more, so neither side is a whole number of tiles.
    EXPECT_FALSE(m_Api->AllocateSparseTexture(GL_TEXTURE_2D, 3, 1, 1000, 1000, &tileWidth, &tileHeight, &levels));
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0].message, "Sparse textures on OpenGL must be multiple of tile size. Tile size for this "
                                         "format is 256x256; trying to create texture of size 1000x1000");
    EXPECT_EQ(log.Messages()[0].mode, 1u);
}

TEST_F(GlTextures, SamplersAndParameters)
{
    // The table has no sampler query; the test looks it up itself.
    auto getSamplerParameter = reinterpret_cast<PFNGLGETSAMPLERPARAMETERIVPROC>(LookupGlEntry("glGetSamplerParameteriv"));
    // The pointer is called right below, so the test must stop if the lookup found nothing.
    ASSERT_NE(getSamplerParameter, nullptr);
    uint32_t sampler = m_Api->CreateSampler(1, 1, 0);
    GLint value = 0;
    getSamplerParameter(sampler, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
    getSamplerParameter(sampler, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    m_Api->DeleteSampler(sampler);
    EXPECT_EQ(sampler, kGlInvalidName);
    CountGlCalls(m_Api->gl);
    // The name was made invalid by the first delete, so the second has to return without calling
    // GL.
    m_Api->DeleteSampler(sampler);
    EXPECT_EQ(GlCallLog::Total(), 0);

    uint32_t texture = m_Api->CreateTexture(GL_TEXTURE_2D, 3, 3, 4, 4, 1);
    // The parameter calls and queries below work on the texture bound to the active unit.
    m_Api->BindTexture(texture, GL_TEXTURE_2D);
    m_Api->SetTextureParameters(GL_TEXTURE_2D, 2, 0, 4, true, 1, 0.0f, false);
    // Layout 8 takes red from alpha, which differs from GL's default of red from red, so the query
    // below shows that the swizzle was set.
    m_Api->SetTextureSwizzle(GL_TEXTURE_2D, 8);
    m_Api->gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR_MIPMAP_LINEAR);
    m_Api->gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, &value);
    EXPECT_EQ(value, GL_ALPHA);
    m_Api->gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &value);
    EXPECT_EQ(value, GL_NONE);
    EXPECT_EQ(DrainGlErrors(), 0);
    m_Api->DeleteGlTexture(texture);
}
