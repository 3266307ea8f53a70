// The software decoders against Mesa, which samples ETC2/EAC and ASTC LDR itself: each level is
// uploaded compressed, every texel is fetched into a colour target by a full-screen draw, and the
// read-back texels are compared with what our decoder writes for the same blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/opengles/EglSurfacelessContext.h"
#include "Runtime/GfxDevice/opengles/GlEntryPoints.h"
#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/SerializedFileWriter/TextureBlockEncoder.h"

namespace
{
// Gives the same compressed blocks to the GL driver and to DecompressNativeTextureFormat and
// compares the two RGBA8 results byte by byte. SetUp creates the context, loads the entry points
// and links the one program that each Sample call draws with, so Sample depends on SetUp having
// finished. Sample and Decode both return tightly packed arrays of width * height * 4 bytes with
// row 0 first, which lets ExpectSame walk them with a single index and no flip. Since both sides
// read the same blocks, the loss of an encoder doesn't enter the comparison.
class DecoderOracle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!m_Context.Create())
            GTEST_SKIP() << "no surfaceless GL context: " << m_Context.GetError();
        // gl has no initializer, so it is zeroed before loading: an entry that LoadEntryPoints
        // leaves alone is then null, not garbage.
        std::memset(&gl, 0, sizeof(gl));
        LoadEntryPoints(gl, kGlLevelES30, GetDefaultGlEntryLookup());
        // One oversized triangle made from gl_VertexID alone: IDs 0, 1 and 2 give (-1, -1), (3,
        // -1) and (-1, 3), which covers the whole viewport without a vertex buffer.
        const char* vertex =
            "#version 300 es\n"
            "void main() {\n"
            "  vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);\n"
            "  gl_Position = vec4(p, 0.0, 1.0);\n"
            "}\n";
        // gl_FragCoord lies at pixel centres, so (5.5, 2.5) truncates to texel (5, 2). texelFetch
        // takes that integer position unfiltered, and each target pixel receives exactly one
        // source texel.
        const char* fragment =
            "#version 300 es\n"
            "precision highp float;\n"
            "uniform highp sampler2D image;\n"
            "out vec4 color;\n"
            "void main() { color = texelFetch(image, ivec2(gl_FragCoord.xy), 0); }\n";
        m_Program = gl.glCreateProgram();
        for (const auto& [type, source] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, fragment}})
        {
            const GLuint shader = gl.glCreateShader(type);
            gl.glShaderSource(shader, 1, &source, nullptr);
            gl.glCompileShader(shader);
            GLint ok = 0;
            gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
            ASSERT_EQ(GL_TRUE, ok);
            gl.glAttachShader(m_Program, shader);
            // An attached shader is only flagged here; GL frees it when the program goes.
            gl.glDeleteShader(shader);
        }
        gl.glLinkProgram(m_Program);
        GLint linked = 0;
        gl.glGetProgramiv(m_Program, GL_LINK_STATUS, &linked);
        ASSERT_EQ(GL_TRUE, linked);
        // The vertex array stays empty because the vertex shader reads no attributes.
        gl.glGenVertexArrays(1, &m_VertexArray);
    }

    void TearDown() override
    {
        // gtest calls TearDown even when SetUp skipped or failed. Without a context gl was never
        // loaded, and m_Program still being 0 is the sign not to call through it. If a shader
        // failed to compile, m_VertexArray is 0, which glDeleteVertexArrays ignores.
        if (m_Program != 0)
        {
            gl.glDeleteProgram(m_Program);
            gl.glDeleteVertexArrays(1, &m_VertexArray);
        }
    }

    // The texels Mesa samples from the compressed level, rows bottom (row 0) first as stored.
    std::vector<uint8_t> Sample(GLenum internalFormat, int32_t width, int32_t height, const std::vector<uint8_t>& blocks)
    {
        // Clears errors left by earlier calls, so that the check after the upload speaks for this
        // upload alone.
        while (gl.glGetError() != GL_NO_ERROR)
        {
        }
        GLuint textures[2];
        gl.glGenTextures(2, textures);
        gl.glBindTexture(GL_TEXTURE_2D, textures[0]);
        gl.glCompressedTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, static_cast<GLsizei>(blocks.size()),
                                  blocks.data());
        // An unsupported format or a byte count that doesn't fit the size shows up here. EXPECT is
        // used because ASSERT can't leave a function that returns a value.
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), gl.glGetError()) << std::hex << internalFormat;
        // The default minifying filter wants mipmaps; with a single level the texture would be
        // incomplete and the fetch would not return its texels.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        gl.glBindTexture(GL_TEXTURE_2D, textures[1]);
        gl.glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
        GLuint framebuffer;
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[1], 0);
        EXPECT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE), gl.glCheckFramebufferStatus(GL_FRAMEBUFFER));
        gl.glViewport(0, 0, width, height);
        // Blending would mix texels with alpha below 255 into the target instead of storing them
        // as fetched.
        gl.glDisable(GL_BLEND);
        gl.glUseProgram(m_Program);
        gl.glActiveTexture(GL_TEXTURE0);
        // The target was bound last, so the compressed texture has to be bound again, or the draw
        // would read the texture it is writing.
        gl.glBindTexture(GL_TEXTURE_2D, textures[0]);
        gl.glUniform1i(gl.glGetUniformLocation(m_Program, "image"), 0);
        gl.glBindVertexArray(m_VertexArray);
        gl.glDrawArrays(GL_TRIANGLES, 0, 3);
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), gl.glGetError());
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.glDeleteFramebuffers(1, &framebuffer);
        gl.glDeleteTextures(2, textures);
        return pixels;
    }

    // The format is the engine's number, not a GL enum, and callers pair the two by hand, as 45
    // with GL_COMPRESSED_RGB8_ETC2. A refused decode is recorded as a failure, but the buffer is
    // still returned.
    std::vector<uint8_t> Decode(int32_t format, int32_t width, int32_t height, const std::vector<uint8_t>& blocks)
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        EXPECT_TRUE(DecompressNativeTextureFormat(format, width, height, blocks.data(), blocks.size(), width, height,
                                                  pixels.data()));
        return pixels;
    }

    // A xorshift generator: equal seeds give equal blocks, so a mismatch can be reproduced. The
    // seed must not be 0, which the shifts would leave at 0 for every byte.
    static std::vector<uint8_t> RandomBlocks(size_t bytes, uint32_t seed)
    {
        std::vector<uint8_t> blocks(bytes);
        for (uint8_t& b : blocks)
        {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            b = static_cast<uint8_t>(seed >> 11);
        }
        return blocks;
    }

    EglSurfacelessContext m_Context;
    GlEntryPoints gl;
    GLuint m_Program = 0;
    GLuint m_VertexArray = 0;
};

void ExpectSame(const std::vector<uint8_t>& mesa, const std::vector<uint8_t>& ours, int32_t width, int32_t tolerance,
                const char* what)
{
    // The loop bounds its index by mesa's size alone, so the sizes must match first. A failed
    // ASSERT leaves this helper only; the calling test goes on to its next comparison.
    ASSERT_EQ(mesa.size(), ours.size());
    // The draw reached every texel: the read-back is not one flat value.
    ASSERT_NE(std::count(mesa.begin(), mesa.end(), mesa[0]), static_cast<ptrdiff_t>(mesa.size())) << what;
    // Stops after eight differing bytes per image.
    int32_t reported = 0;
    for (size_t i = 0; i < mesa.size() && reported < 8; ++i)
    {
        const int32_t difference = std::abs(static_cast<int32_t>(mesa[i]) - static_cast<int32_t>(ours[i]));
        if (difference > tolerance)
        {
            // Byte index to position: with width 32, i = 1030 is texel 257, so (1, 8), channel 2.
            ADD_FAILURE() << what << ": texel (" << (i / 4) % width << ", " << (i / 4) / width << ") channel " << i % 4
                          << ": Mesa " << int(mesa[i]) << ", ours " << int(ours[i]);
            ++reported;
        }
    }
}
}  // namespace

TEST_F(DecoderOracle, ETC2BlocksOfEveryModeDecodeAsMesaSamplesThem)
{
    // Random blocks reach the individual, differential, T, H and planar modes, with and without
    // the opaque bit; 32 x 32 texels are 64 blocks of each format.
    const int32_t side = 32;
    // Each of these colour blocks takes 8 bytes for 4 x 4 texels. Alpha is compared too, so for
    // RGB our decoder has to write 255, the value GL samples when a format has no alpha.
    const std::vector<uint8_t> rgb = RandomBlocks(64 * 8, 0x1234567u);
    ExpectSame(Sample(GL_COMPRESSED_RGB8_ETC2, side, side, rgb), Decode(45, side, side, rgb), side, 0, "ETC2 RGB");
    const std::vector<uint8_t> rgba1 = RandomBlocks(64 * 8, 0x89ABCDEu);
    ExpectSame(Sample(GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, side, side, rgba1), Decode(46, side, side, rgba1), side,
               0, "ETC2 RGB A1");
    // 16 bytes a block: an EAC alpha half and a colour half.
    const std::vector<uint8_t> rgba8 = RandomBlocks(64 * 16, 0x2468ACEu);
    ExpectSame(Sample(GL_COMPRESSED_RGBA8_ETC2_EAC, side, side, rgba8), Decode(47, side, side, rgba8), side, 0,
               "ETC2 RGBA8 with EAC alpha");

    // ETC1 blocks (individual and differential without overflow) through the same decoder.
    std::vector<uint8_t> etc1;
    uint8_t indices[16];
    for (int32_t b = 0; b < 64; ++b)
    {
        for (int32_t i = 0; i < 16; ++i)
            indices[i] = static_cast<uint8_t>((b * 7 + i * 3) % 4);
        // Individual bases must fit 4 bits. Differential bases plus deltas must stay within 0 to
        // 31, since a sum outside selects T, H or planar: b = 15 gives red 23 - 3 = 20, and blue
        // is at most 19 + 1.
        const uint64_t block = b % 2 == 0
                                   ? MakeETCIndividualBlock({b % 16, (b * 3) % 16, 15 - b % 16}, {(b * 5) % 16, 7, b % 9}, b % 8,
                                                            (b / 8) % 8, b % 3 == 0, indices)
                                   : MakeETCDifferentialBlock({8 + b % 16, 12, 20 - b % 8}, {-(b % 4), 3 - b % 7 % 4, 1}, b % 8,
                                                              7 - b % 8, b % 5 == 0, indices);
        uint8_t bytes[8];
        // ETC keeps the most significant byte of the 64-bit block first.
        StoreBlockBigEndian(block, bytes);
        etc1.insert(etc1.end(), bytes, bytes + 8);
    }
    ExpectSame(Sample(GL_COMPRESSED_RGB8_ETC2, side, side, etc1), Decode(34, side, side, etc1), side, 0, "ETC1");
}

TEST_F(DecoderOracle, AnASTC6x6LevelOf13x7IsWithinOneOfMesa)
{
    const int32_t width = 13, height = 7;
    std::vector<uint8_t> picture(width * height * 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            // No channel wraps: at x = 12 and y = 6 the values are 228, 216, 92 and 135.
            uint8_t* p = picture.data() + (y * width + x) * 4;
            p[0] = static_cast<uint8_t>(x * 19);
            p[1] = static_cast<uint8_t>(y * 36);
            p[2] = static_cast<uint8_t>(200 - x * 9);
            p[3] = static_cast<uint8_t>(255 - y * 20);
        }
    const dynamic_array<uint8_t> encoded = EncodeASTCImage(picture.data(), width, height, 6, 6);
    const std::vector<uint8_t> blocks(encoded.begin(), encoded.end());
    // Partial blocks count as whole ones: 13 / 6 rounds up to 3 and 7 / 6 to 2, so 6 blocks of 16
    // bytes.
    ASSERT_EQ(96u, blocks.size());
    ExpectSame(Sample(GL_COMPRESSED_RGBA_ASTC_6x6_KHR, width, height, blocks), Decode(56, width, height, blocks), width, 1,
               "ASTC 6x6");
    const dynamic_array<uint8_t> encoded4 = EncodeASTCImage(picture.data(), width, height, 4, 4);
    const std::vector<uint8_t> blocks4(encoded4.begin(), encoded4.end());
    ExpectSame(Sample(GL_COMPRESSED_RGBA_ASTC_4x4_KHR, width, height, blocks4), Decode(54, width, height, blocks4), width,
               1, "ASTC 4x4");
}
