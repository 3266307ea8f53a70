/*
 * Tables of expected values drive the format functions: sizes in bytes, membership of format
 * classes, the size a device needs and the filter it can apply. Each table row holds the inputs
 * and the expected result, and a loop feeds them to the function under test, printing the row's
 * inputs when it fails. Functions that depend on the device read one global capability record, so
 * those tests overwrite its fields under a CapsScope.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/GLTextureSettings.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
// Sets capability fields for one test and puts the record back afterwards.
struct CapsScope
{
    // A copy by value, taken on construction. The destructor writes it back through the returned
    // reference, so the record is restored however the test is left.
    GraphicsCaps saved = GetGraphicsCaps();
    ~CapsScope() { GetGraphicsCaps() = saved; }
};
}  // namespace

TEST(TextureFormat, LevelSizesOfEveryFormat)
{
    // The order matters: bytes[i] in each row below belongs to sizes[i].
    const int32_t sizes[][2] = {{1, 1}, {3, 3}, {5, 3}, {13, 13}, {100, 60}};
    // Block formats round each side up to whole blocks: for format 10, 13x13 becomes 4x4 blocks of
    // 8 bytes, 128. For format 49 the blocks are 5x5, so 13x13 takes 3 * 3 * 16 = 144. Formats 30
    // and 31 instead raise the sides to at least 16x8 at 2 bits per pixel, so 13x13 counts as
    // 16x13, 416 bits or 52 bytes. Formats 32 and 33 round up a partial byte: 169 * 4 bits is
    // 84.5, giving 85.
    const struct
    {
        std::vector<int32_t> formats;
        int64_t bytes[5];
    } rows[] = {
        {{0, 37, 38, 39, 40}, {0, 0, 0, 0, 0}},
        {{1, 63}, {1, 9, 15, 169, 6000}},
        {{2, 7, 9, 13, 15, 62}, {2, 18, 30, 338, 12000}},
        {{21}, {2, 18, 30, 338, 12000}},
        {{3, 8}, {3, 27, 45, 507, 18000}},
        {{4, 5, 14, 16, 18, 22}, {4, 36, 60, 676, 24000}},
        {{17, 19}, {8, 72, 120, 1352, 48000}},
        {{23}, {12, 108, 180, 2028, 72000}},
        {{6, 20}, {16, 144, 240, 2704, 96000}},
        {{10, 26, 35}, {8, 8, 16, 128, 3000}},
        {{11, 12, 24, 25, 27, 36}, {16, 16, 32, 256, 6000}},
        {{28, 29}, {0, 0, 0, 0, 0}},
        {{30, 31}, {32, 32, 32, 52, 1500}},
        {{32, 33}, {32, 32, 32, 85, 3000}},
        {{34, 41, 42, 45, 46, 60}, {8, 8, 10, 85, 3000}},
        {{43, 44, 47, 61}, {16, 16, 20, 169, 6000}},
        {{48, 54}, {16, 16, 32, 256, 6000}},
        {{49, 55}, {16, 16, 16, 144, 3840}},
        {{50, 56}, {16, 16, 16, 144, 2720}},
        {{51, 57}, {16, 16, 16, 64, 1664}},
        {{52, 58}, {16, 16, 16, 64, 960}},
        {{53, 59}, {16, 16, 16, 64, 720}},
    };
    std::set<int32_t> covered;
    for (const auto& row : rows)
    {
        for (int32_t format : row.formats)
        {
            covered.insert(format);
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(row.bytes[i], ComputeImageSize(sizes[i][0], sizes[i][1], format))
                    << "format " << format << " at " << sizes[i][0] << "x" << sizes[i][1];
            // A side of zero or less yields size 0 for every format.
            EXPECT_EQ(0, ComputeImageSize(0, 4, format));
            EXPECT_EQ(0, ComputeImageSize(4, -1, format));
        }
    }
    // A format added to the table without a row above fails here.
    for (int32_t format = 0; format < kTexFormatTableSize; ++format)
        EXPECT_EQ(1u, covered.count(format)) << "format " << format << " has no row";
    // Format numbers outside the table count as size 0 too.
    EXPECT_EQ(0, ComputeImageSize(4, 4, 1000));
    EXPECT_EQ(0, ComputeImageSize(4, 4, -3));
    // Sizes from content cannot overflow the result.
    EXPECT_EQ(int64_t(65535) * 65535 * 16, ComputeImageSize(65535, 65535, kTexFormatRGBAFloat));
    // A chain: 4x4, 2x2, 1x1 of a 4-byte format; a block format keeps a whole block per level.
    EXPECT_EQ(64 + 16 + 4, ComputeMipChainSize(4, 4, kTexFormatRGBA32, CalculateMipMapCount(4, 4)));
    EXPECT_EQ(3 * 8, ComputeMipChainSize(4, 4, kTexFormatDXT1, 3));
    // The longer side decides: 128, 64, 32, 16, 8, 4, 2, 1 makes 8 levels.
    EXPECT_EQ(8, CalculateMipMapCount(128, 20));
    EXPECT_EQ(1, CalculateMipMapCount(1, 1));
}

TEST(TextureFormat, FormatClasses)
{
    // Each list is the complete membership of its class, so a format missing from a list must be
    // rejected by the predicate. The valid list is 1 to 63 without 28, 29 and 37 to 40, the same
    // numbers that have size 0 in the table of sizes.
    const struct
    {
        const char* what;
        bool (*predicate)(int32_t);
        std::vector<int32_t> members;
    } classes[] = {
        {"valid", &IsValidTextureFormat, [] { std::vector<int32_t> v; for (int f = 1; f < 64; ++f) if (f != 28 && f != 29 && (f < 37 || f > 40)) v.push_back(f); return v; }()},
        {"compressed", &IsCompressedTextureFormat, {10, 11, 12, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59}},
        {"half", &IsHalfFormat, {15, 16, 17}},
        {"float", &IsFloatFormat, {6, 18, 19, 20, 23}},
        {"hdr", &IsHDRFormat, {6, 15, 16, 17, 18, 19, 20, 22, 23, 24}},
        {"alpha", &HasAlphaTextureFormat, {1, 2, 4, 5, 6, 9, 11, 12, 13, 14, 17, 20, 25, 31, 33, 36, 46, 47, 54, 55, 56, 57, 58, 59, 61}},
        {"swap16", &IsByteSwapped16Format, {2, 7, 13}},
        {"swap32", &IsByteSwapped32Format, {6}},
        {"support check", &NeedsCreationSupportCheck, {15, 16, 17, 18, 19, 20, 21, 22}},
        {"depth rt", &IsDepthRenderTextureFormat, {1, 3}},
        {"half float depth rt", &IsHalfOrFloatOrDepthRenderTextureFormat, {1, 2, 3, 11, 12, 13, 14, 15, 22}},
    };
    for (const auto& c : classes)
    {
        const std::set<int32_t> members(c.members.begin(), c.members.end());
        // The range runs past both ends of the table, so the predicates must also answer false for
        // negative and far too large numbers.
        for (int32_t format = -2; format < 1003; ++format)
            EXPECT_EQ(members.count(format) == 1, c.predicate(format)) << c.what << " " << format;
    }
    for (int32_t format = 0; format < 64; ++format)
    {
        // Not every compressed format is aligned to 4: 30 to 33 and 48 to 59 are compressed but
        // report 1.
        const bool aligned = (format >= 10 && format <= 12) || (format >= 24 && format <= 29) ||
                             (format >= 34 && format <= 36) || (format >= 41 && format <= 47);
        EXPECT_EQ(aligned ? 4 : 1, GetTextureSizeAlignment(format)) << format;
        EXPECT_EQ(IsCompressedTextureFormat(format) ? 0 : GetBytesPerPixel(format), GetBytesPerPixelIfUncompressed(format));
    }
    // 100 * 3 bytes, with no padding at the end of the row.
    EXPECT_EQ(300, GetRowBytesFromWidthAndFormat(100, kTexFormatRGB24));
}

TEST(TextureFormat, DeviceSizesFollowTheNonPowerOfTwoSupport)
{
    CapsScope scope;
    GraphicsCaps& caps = GetGraphicsCaps();
    // With npotSupport 0, 100 grows to 128; with 1 it stays 100 unless there are mipmaps; with 2
    // it stays in both cases. Format 34 is aligned to 4, so 30 becomes 32 even when no power of
    // two is needed, while format 32 keeps 30. compressedTexturesNeedPOT raises 100 to 128 for
    // format 48 at support 1, but not at 2.
    const struct
    {
        int32_t npot;
        bool compressedNeedPOT;
        int32_t size;
        bool mips;
        int32_t format;
        int32_t expected;
    } cases[] = {
        {1, false, 100, false, 4, 100}, {2, false, 100, false, 4, 100}, {0, false, 100, false, 4, 128},
        {1, false, 100, true, 4, 128},  {2, false, 100, true, 4, 100},  {2, false, 30, false, 10, 32},
        {2, false, 30, false, 32, 30},  {1, true, 30, false, 34, 32},   {1, false, 30, false, 34, 32},
        {2, true, 30, false, 34, 32},   {2, true, 100, false, 48, 100}, {1, true, 100, false, 48, 128},
        {0, false, 64, true, 4, 64},    {0, false, 1, false, 4, 1},
    };
    for (const auto& c : cases)
    {
        caps.npotSupport = c.npot;
        caps.compressedTexturesNeedPOT = c.compressedNeedPOT;
        EXPECT_EQ(c.expected, GetGLSize(c.size, c.mips, c.format))
            << c.npot << " " << c.compressedNeedPOT << " " << c.size << " " << c.mips << " " << c.format;
    }
    caps.npotSupport = 1;
    EXPECT_TRUE(IsNPOTSupported(false));
    EXPECT_FALSE(IsNPOTSupported(true));

    // Decompression is needed when a compressed format is missing from the device's list; RGBA32
    // has nothing to decompress.
    caps.supportsTextureFormat[kTexFormatDXT1] = true;
    caps.supportsTextureFormat[kTexFormatETC_RGB4] = false;
    EXPECT_FALSE(NeedsDecompression(kTexFormatDXT1));
    EXPECT_TRUE(NeedsDecompression(kTexFormatETC_RGB4));
    EXPECT_FALSE(NeedsDecompression(kTexFormatRGBA32));
    // The largest power of two an int32_t can hold is still reached without overflow.
    EXPECT_EQ(1 << 30, NextPowerOfTwo((1 << 30) - 5));
}

TEST(TextureFormat, MipDistanceAndFilteringTheDeviceCannotDo)
{
    // Columns are the two sizes and the expected number of halvings. The side needing more
    // halvings wins: 128 to 16 is 3 although the width stays at 256. A larger target gives 0, not
    // a negative distance.
    const int32_t distances[][5] = {{256, 256, 64, 64, 2}, {256, 128, 256, 16, 3}, {100, 100, 50, 50, 1},
                                    {16, 16, 64, 64, 0}, {1, 1, 1, 1, 0}};
    for (const auto& d : distances)
        EXPECT_EQ(d[4], GetMipLevelDistance(d[0], d[1], d[2], d[3])) << d[0] << "x" << d[1] << " to " << d[2] << "x" << d[3];

    CapsScope scope;
    GraphicsCaps& caps = GetGraphicsCaps();
    // Each row starts from filter mode 2 and expects 0 where the capability its format relies on
    // is off. Half and float formats have separate flags, so turning one off must not affect the
    // other.
    const struct
    {
        bool half, full, depth;
        int32_t format;
        bool renderTexture;
        int32_t filter;
    } cases[] = {
        {false, true, true, kTexFormatRGBAHalf, false, 0}, {true, false, true, kTexFormatRGBAHalf, false, 2},
        {true, false, true, kTexFormatRGBFloat, false, 0}, {true, true, true, kTexFormatRGBFloat, false, 2},
        {false, false, false, kTexFormatRGBA32, false, 2}, {true, true, false, 1, true, 0},
        {false, true, true, 13, true, 0},                  {true, false, true, 12, true, 0},
        {true, true, true, 1, true, 2},                    {false, false, false, 0, true, 2},
    };
    for (const auto& c : cases)
    {
        caps.hasHalfFloatFiltering = c.half;
        caps.hasFloatFiltering = c.full;
        caps.hasDepthRenderTextureFiltering = c.depth;
        GLTextureSettings settings;
        settings.m_FilterMode = 2;
        // The format number is read differently in the two branches: 1 is a depth format among
        // render textures, but not among texture formats.
        if (c.renderTexture)
            AdjustSettingsForRenderTextureFormat(settings, c.format);
        else
            AdjustSettingsForTextureFormat(settings, c.format);
        EXPECT_EQ(c.filter, settings.m_FilterMode) << c.format << " " << c.renderTexture;
    }
}
