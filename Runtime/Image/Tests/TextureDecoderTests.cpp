#include <gtest/gtest.h>

#include <astcenc.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Image/ETCDecoder.h"
#include "Runtime/Image/PVRTCDecoder.h"
#include "Runtime/Image/PixelAccess.h"
#include "Runtime/Image/SharedTextureData.h"
#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/SerializedFileWriter/TextureBlockEncoder.h"

namespace
{
using Pixel = std::vector<uint8_t>;

// Decodes one 4 x 4 block into RGBA with a guard of 0x77 bytes around it.
std::vector<uint8_t> DecodeOne(int32_t format, const std::vector<uint8_t>& block)
{
    std::vector<uint8_t> out(4 * 4 * 4 + 16, 0x77);
    EXPECT_TRUE(DecompressNativeTextureFormat(format, 4, 4, block.data(), block.size(), 4, 4, out.data()));
    for (size_t i = 64; i < out.size(); ++i)
        EXPECT_EQ(0x77, out[i]);
    return out;
}

Pixel At(const std::vector<uint8_t>& rgba, int32_t width, int32_t x, int32_t y)
{
    return Pixel(rgba.begin() + (y * width + x) * 4, rgba.begin() + (y * width + x) * 4 + 4);
}

std::vector<uint8_t> Stored(uint64_t block)
{
    std::vector<uint8_t> bytes(8);
    StoreBlockBigEndian(block, bytes.data());
    return bytes;
}

const uint8_t kIndicesByColumn[16] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
}  // namespace

TEST(ETCDecoder, EachModeOfTheColourBlock)
{
    // Individual: left half (255, 0, 136) with table 0, right half (0, 255, 0) with table 7.
    std::vector<uint8_t> out = DecodeOne(34, Stored(MakeETCIndividualBlock({15, 0, 8}, {0, 15, 0}, 0, 7, false, kIndicesByColumn)));
    EXPECT_EQ((Pixel{255, 2, 138, 255}), At(out, 4, 0, 0));
    EXPECT_EQ((Pixel{255, 8, 144, 255}), At(out, 4, 1, 0));
    EXPECT_EQ((Pixel{0, 208, 0, 255}), At(out, 4, 2, 0));
    EXPECT_EQ((Pixel{0, 72, 0, 255}), At(out, 4, 3, 2));

    // Differential, flipped (top half first): (132, 66, 255) and (123, 90, 222).
    uint8_t diagonal[16];
    for (int i = 0; i < 16; ++i)
        diagonal[i] = static_cast<uint8_t>((i % 4 + i / 4) % 4);
    out = DecodeOne(45, Stored(MakeETCDifferentialBlock({16, 8, 31}, {-1, 3, -4}, 1, 2, true, diagonal)));
    EXPECT_EQ((Pixel{137, 71, 255, 255}), At(out, 4, 0, 0));
    EXPECT_EQ((Pixel{94, 61, 193, 255}), At(out, 4, 1, 2));
    EXPECT_EQ((Pixel{114, 81, 213, 255}), At(out, 4, 3, 3));

    // T mode: paint colours (255, 0, 0), (0, 0, 136) + 11, (0, 0, 136), (0, 0, 136) - 11.
    out = DecodeOne(45, Stored(MakeETC2TBlock({15, 0, 0}, {0, 0, 8}, 2, kIndicesByColumn)));
    EXPECT_EQ((Pixel{255, 0, 0, 255}), At(out, 4, 0, 1));
    EXPECT_EQ((Pixel{11, 11, 147, 255}), At(out, 4, 1, 1));
    EXPECT_EQ((Pixel{0, 0, 136, 255}), At(out, 4, 2, 1));
    EXPECT_EQ((Pixel{0, 0, 125, 255}), At(out, 4, 3, 1));

    // H mode: (136, 136, 136) and (34, 68, 102), distance 16 (the order adds the low bit).
    out = DecodeOne(45, Stored(MakeETC2HBlock({8, 8, 8}, {2, 4, 6}, 1, kIndicesByColumn)));
    EXPECT_EQ((Pixel{152, 152, 152, 255}), At(out, 4, 0, 3));
    EXPECT_EQ((Pixel{120, 120, 120, 255}), At(out, 4, 1, 3));
    EXPECT_EQ((Pixel{50, 84, 118, 255}), At(out, 4, 2, 3));
    EXPECT_EQ((Pixel{18, 52, 86, 255}), At(out, 4, 3, 3));

    // Planar: origin (130, 129, 130), horizontal (255, 255, 0), vertical (0, 0, 255).
    out = DecodeOne(45, Stored(MakeETC2PlanarBlock({32, 64, 32}, {63, 127, 0}, {0, 0, 63})));
    EXPECT_EQ((Pixel{130, 129, 130, 255}), At(out, 4, 0, 0));
    EXPECT_EQ((Pixel{224, 224, 33, 255}), At(out, 4, 3, 0));
    EXPECT_EQ((Pixel{33, 32, 224, 255}), At(out, 4, 0, 3));
    EXPECT_EQ((Pixel{126, 127, 126, 255}), At(out, 4, 3, 3));
}

TEST(ETCDecoder, PunchThroughAlphaAndTheAlphaBlock)
{
    // Without the opaque bit, index 2 is transparent (four zero bytes) and indices 0 and 2 add 0.
    const uint64_t opaque = MakeETCDifferentialBlock({16, 8, 31}, {0, 0, 0}, 1, 1, false, kIndicesByColumn);
    std::vector<uint8_t> out = DecodeOne(46, Stored(opaque));
    EXPECT_EQ((Pixel{137, 71, 255, 255}), At(out, 4, 0, 0));
    out = DecodeOne(46, Stored(ClearETCOpaqueBit(opaque)));
    EXPECT_EQ((Pixel{132, 66, 255, 255}), At(out, 4, 0, 0));
    EXPECT_EQ((Pixel{149, 83, 255, 255}), At(out, 4, 1, 0));
    EXPECT_EQ((Pixel{0, 0, 0, 0}), At(out, 4, 2, 0));
    uint8_t allTransparent[16];
    std::memset(allTransparent, 2, 16);
    out = DecodeOne(46, Stored(ClearETCOpaqueBit(MakeETC2TBlock({15, 0, 0}, {0, 0, 8}, 2, allTransparent))));
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(0, out[i]);

    // RGBA8: the alpha block first. Table 13 is {-1, -2, -3, -10, 0, 1, 2, 9}, multiplier 3.
    uint8_t alphaIndices[16];
    for (int i = 0; i < 16; ++i)
        alphaIndices[i] = static_cast<uint8_t>(i % 8);
    std::vector<uint8_t> block = Stored(MakeEACAlphaBlock(100, 3, 13, alphaIndices));
    const std::vector<uint8_t> color = Stored(MakeETCIndividualBlock({15, 0, 8}, {0, 15, 0}, 0, 7, false, kIndicesByColumn));
    block.insert(block.end(), color.begin(), color.end());
    out = DecodeOne(47, block);
    EXPECT_EQ((Pixel{255, 2, 138, 97}), At(out, 4, 0, 0));
    EXPECT_EQ((Pixel{0, 72, 0, 70}), At(out, 4, 3, 0));
    EXPECT_EQ(103, At(out, 4, 1, 1)[3]);
    EXPECT_EQ(127, At(out, 4, 3, 1)[3]);
    // No special case for multiplier 0; results clamp.
    std::vector<uint8_t> rgba(64, 0);
    DecodeEACAlphaBlock(MakeEACAlphaBlock(100, 0, 13, alphaIndices), rgba.data(), 16, 4, 4);
    EXPECT_EQ(100, rgba[3]);
    DecodeEACAlphaBlock(MakeEACAlphaBlock(250, 15, 0, alphaIndices), rgba.data(), 16, 4, 4);
    EXPECT_EQ(255, At(rgba, 4, 3, 1)[3]);   // index 7: +14 x 15
    EXPECT_EQ(205, rgba[3]);                // index 0: -3 x 15
}

TEST(ETCDecoder, EdgeBlocksAreClippedToTheDestination)
{
    // A 6 x 6 image: 2 x 2 blocks, the right and bottom ones write 2 columns and 2 rows.
    std::vector<uint8_t> blocks;
    for (int b = 0; b < 4; ++b)
    {
        const std::vector<uint8_t> one = Stored(MakeETCIndividualBlock({static_cast<int32_t>(b * 4), 0, 0}, {static_cast<int32_t>(b * 4), 0, 0}, 0, 0, false, kIndicesByColumn));
        blocks.insert(blocks.end(), one.begin(), one.end());
    }
    std::vector<uint8_t> out(6 * 6 * 4 + 32, 0x77);
    LogCapture log;
    EXPECT_FALSE(DecompressNativeTextureFormat(45, 6, 6, blocks.data(), 31, 6, 6, out.data()));
    EXPECT_EQ(1u, log.Count());
    ASSERT_TRUE(DecompressNativeTextureFormat(45, 6, 6, blocks.data(), blocks.size(), 6, 6, out.data()));
    // Index 0 (+2) in each block's first column, index 3 (-8) in its last.
    EXPECT_EQ(0 * 17 + 2, At(out, 6, 0, 3)[0]);
    EXPECT_EQ(4 * 17 + 2, At(out, 6, 4, 0)[0]);
    EXPECT_EQ(4 * 17 + 8, At(out, 6, 5, 3)[0]);
    EXPECT_EQ(8 * 17 + 2, At(out, 6, 0, 4)[0]);
    EXPECT_EQ(12 * 17 + 2, At(out, 6, 4, 5)[0]);
    for (size_t i = 6 * 6 * 4; i < out.size(); ++i)
        EXPECT_EQ(0x77, out[i]);

    // Reading a region decodes only the block rows and columns that hold it.
    std::vector<ColorRGBA32> pixels(2);
    ASSERT_TRUE(GetImagePixels32(blocks.data(), 8, 8, 45, 3, 4, 2, 1, pixels.data()));
    EXPECT_EQ(8 * 17 - 8, pixels[0].r);
    EXPECT_EQ(12 * 17 + 2, pixels[1].r);
    EXPECT_NEAR((12 * 17 - 8) / 255.0f, GetImagePixel(blocks.data(), 8, 8, 45, true, 7, 7).r, 1e-6f);
}

TEST(PVRTCDecoder, SolidGridsDecodeToTheirColour)
{
    // Opaque colours A (5:5:4) and B (5:5:5) both (31, 16, 17): 8-bit (255, 132, 140).
    const uint32_t colorA = 0x8000u | 31u << 10 | 16u << 5 | 8u << 1;
    const uint32_t colorB = 0x8000u | 31u << 10 | 16u << 5 | 17u;
    for (const bool twoBits : {false, true})
        for (const uint32_t mode : {0u, 1u})
        {
            const int32_t width = twoBits ? 32 : 16, height = 8;
            const uint32_t across = width / (twoBits ? 8 : 4), down = 2;
            std::vector<uint8_t> blocks(across * down * 8);
            for (uint32_t i = 0; i < across * down; ++i)
                StorePVRTCBlock(0x5A3C96E1u, (colorB << 16) | colorA | mode, blocks.data() + i * 8);
            std::vector<uint8_t> out(width * height * 4);
            ASSERT_TRUE(DecompressNativeTextureFormat(twoBits ? 31 : 33, width, height, blocks.data(), blocks.size(),
                                                      width, height, out.data()));
            for (int32_t i = 0; i < width * height; ++i)
            {
                const Pixel p(out.begin() + i * 4, out.begin() + i * 4 + 4);
                // The 4 bpp punch-through value 2 clears alpha; the colour is the same.
                if (!twoBits && mode == 1 && p[3] == 0)
                    EXPECT_EQ((Pixel{255, 132, 140, 0}), p);
                else
                    EXPECT_EQ((Pixel{255, 132, 140, 255}), p) << twoBits << " " << mode << " texel " << i;
            }
        }
}

TEST(PVRTCDecoder, SmallLevelsUseTwoByTwoBlocksAndWrapAtTheEdges)
{
    // A 4 x 4 level at 4 bpp reads a 2 x 2 grid: 32 bytes.
    std::vector<uint8_t> blocks(32, 0);
    std::vector<uint8_t> out(4 * 4 * 4);
    LogCapture log;
    EXPECT_FALSE(DecompressNativeTextureFormat(32, 4, 4, blocks.data(), 31, 4, 4, out.data()));
    EXPECT_TRUE(DecompressNativeTextureFormat(32, 4, 4, blocks.data(), 32, 4, 4, out.data()));

    // An 8 x 8 level: left column of blocks blue, right column red (opaque, modulation 0 = A).
    const uint32_t blue = 0x8000u | 15u << 1, red = 0x8000u | 31u << 10;
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 2; ++x)
            StorePVRTCBlock(0, x == 0 ? blue : red, blocks.data() + PVRTCBlockIndex(2, 2, x, y) * 8);
    std::vector<uint8_t> image(8 * 8 * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(32, 8, 8, blocks.data(), blocks.size(), 8, 8, image.data()));
    // Texel (7, 2): three quarters of the right block, one quarter of the left one across the edge.
    EXPECT_EQ((Pixel{191, 0, 63, 255}), At(image, 8, 7, 2));
    // Texel (0, 2): half and half (the left neighbour wraps to the right column).
    EXPECT_EQ((Pixel{127, 0, 127, 255}), At(image, 8, 0, 2));
    // Texel (2, 2) sits at the centre of the blue block.
    EXPECT_EQ((Pixel{0, 0, 255, 255}), At(image, 8, 2, 2));

    // The Morton order of a 4 x 2 grid: bits of the smaller side interleave, x's high bits follow.
    EXPECT_EQ(0u, PVRTCBlockIndex(4, 2, 0, 0));
    EXPECT_EQ(1u, PVRTCBlockIndex(4, 2, 0, 1));
    EXPECT_EQ(2u, PVRTCBlockIndex(4, 2, 1, 0));
    EXPECT_EQ(4u, PVRTCBlockIndex(4, 2, 2, 0));
    EXPECT_EQ(7u, PVRTCBlockIndex(4, 2, 3, 1));
}

TEST(PVRTCDecoder, TwoBitModulationIsDirectOrInterpolated)
{
    // 16 x 8 texels at 2 bpp: a 2 x 2 grid of identical blocks, colour A black and B white, so a
    // texel's grey is its modulation weight (0 to 8) x 255 / 8.
    const uint32_t colors = 0xFFFF0000u | 0x8000u;
    auto decode = [&](uint32_t modulation, uint32_t mode) {
        std::vector<uint8_t> blocks(4 * 8);
        for (int i = 0; i < 4; ++i)
            StorePVRTCBlock(modulation, colors | mode, blocks.data() + i * 8);
        std::vector<uint8_t> out(16 * 8 * 4);
        EXPECT_TRUE(DecompressNativeTextureFormat(30, 16, 8, blocks.data(), blocks.size(), 16, 8, out.data()));
        return out;
    };
    // Direct: one bit a texel, texel (x, y) of a block at bit y x 8 + x.
    std::vector<uint8_t> out = decode(0x0000FF01u, 0);
    EXPECT_EQ(255, At(out, 16, 0, 0)[0]);
    EXPECT_EQ(0, At(out, 16, 1, 0)[0]);
    EXPECT_EQ(255, At(out, 16, 13, 5)[0]);   // second block, row 1
    // Interpolated: two bits for the texels with (x ^ y) even; stored rows 0 and 2 weight 8,
    // rows 1 and 3 weight 0.
    // Mode 1 (bit 0 clear): the others average their four neighbours, (8 + 8 + 0 + 0 + 2) / 4 = 4;
    // the row above texel (1, 0) wraps to the grid's last row.
    out = decode(0x00FF00FEu, 1);
    EXPECT_EQ(255, At(out, 16, 0, 0)[0]);
    EXPECT_EQ(127, At(out, 16, 1, 0)[0]);
    EXPECT_EQ(127, At(out, 16, 0, 1)[0]);   // its left neighbour wraps to column 15
    EXPECT_EQ(0, At(out, 16, 1, 1)[0]);
    // Bit 0 and bit 20 set: vertical only, (0 + 0 + 1) / 2 for texel (1, 0).
    out = decode(0x00FF00FFu, 1);
    EXPECT_EQ(0, At(out, 16, 1, 0)[0]);
    EXPECT_EQ(255, At(out, 16, 0, 1)[0]);
    // Bit 0 set, bit 20 clear: horizontal only (bit 20 then takes bit 21's value).
    out = decode(0x00EF00FFu, 1);
    EXPECT_EQ(255, At(out, 16, 1, 0)[0]);
    EXPECT_EQ(0, At(out, 16, 0, 1)[0]);
    EXPECT_EQ(255, At(out, 16, 4, 2)[0]);
}

namespace
{
// A texel of a 4 bpp level computed on its own from the format: the four blocks whose centres
// surround it (wrapping), their colours A and B widened to 5 bits (alpha to 4), blended with
// weights (4 - i)(4 - j) ... i j over 16, widened to 8 bits, then mixed by the texel's modulation.
// Texels past the grid (levels whose sides are not whole blocks) wrap into it.
Pixel ReferencePVRTC4Texel(const std::vector<uint8_t>& blocks, int32_t width, int32_t height, int32_t px, int32_t py)
{
    const int32_t across = std::max(width / 4, 2), down = std::max(height / 4, 2);
    px %= across * 4;
    py %= down * 4;
    auto word = [&](int32_t bx, int32_t by, int32_t half) {
        bx = (bx + across) % across;
        by = (by + down) % down;
        uint32_t w;
        std::memcpy(&w, blocks.data() + PVRTCBlockIndex(across, down, bx, by) * 8 + 4 * half, 4);
        return w;
    };
    // Channel c (r, g, b, a) of colour k (0: A, 1: B) of a block, 5 bits (alpha 4).
    auto channel = [&](int32_t bx, int32_t by, int32_t k, int32_t c) {
        const uint32_t bits = k == 0 ? word(bx, by, 1) & 0xFFFF : word(bx, by, 1) >> 16;
        const auto widen = [](uint32_t v, int32_t n, int32_t to) {
            uint32_t out = v << (to - n);
            for (int32_t have = n; have < to; have += n)
                out |= v << (to - n) >> have;
            return static_cast<int32_t>(out & ((1u << to) - 1));
        };
        if (bits & 0x8000)
        {
            const int32_t blueBits = k == 0 ? 4 : 5;
            const uint32_t fields[4] = {(bits >> 10) & 31, (bits >> 5) & 31, k == 0 ? (bits >> 1) & 15 : bits & 31, 15};
            const int32_t sizes[4] = {5, 5, blueBits, 4};
            return widen(fields[c], sizes[c], c == 3 ? 4 : 5);
        }
        // Translucent: 4:4:4 (A's blue 3 bits) and a 3-bit alpha that widens with a 0 bit.
        if (c == 3)
            return static_cast<int32_t>(((bits >> 12) & 7) << 1);
        const uint32_t fields[3] = {(bits >> 8) & 15, (bits >> 4) & 15, k == 0 ? (bits >> 1) & 7 : bits & 15};
        const int32_t sizes[3] = {4, 4, k == 0 ? 3 : 4};
        return widen(fields[c], sizes[c], 5);
    };
    const int32_t u = px - 2, v = py - 2;
    const int32_t bx0 = (u + 8) / 4 - 2, by0 = (v + 8) / 4 - 2, i = (u + 8) % 4, j = (v + 8) % 4;
    const uint32_t modulation = word(px / 4, py / 4, 0);
    const uint32_t code = (modulation >> (2 * ((py % 4) * 4 + px % 4))) & 3;
    const bool punch = (word(px / 4, py / 4, 1) & 1) != 0;
    const int32_t m = punch ? (code == 0 ? 0 : code == 3 ? 8 : 4) : (code == 0 ? 0 : code == 1 ? 3 : code == 2 ? 5 : 8);
    Pixel texel(4);
    for (int32_t c = 0; c < 4; ++c)
    {
        int32_t mixed[2];
        for (int32_t k = 0; k < 2; ++k)
        {
            const int32_t x = channel(bx0, by0, k, c) * (4 - i) * (4 - j) + channel(bx0 + 1, by0, k, c) * i * (4 - j) +
                              channel(bx0, by0 + 1, k, c) * (4 - i) * j + channel(bx0 + 1, by0 + 1, k, c) * i * j;
            mixed[k] = c == 3 ? (x >> 4) + x : (x >> 6) + (x >> 1);
        }
        texel[c] = static_cast<uint8_t>((mixed[0] * (8 - m) + mixed[1] * m) >> 3);
    }
    if (punch && code == 2)
        texel[3] = 0;
    return texel;
}
}  // namespace

TEST(PVRTCDecoder, RandomFourBitLevelsMatchTheTexelByTexelReference)
{
    // Random blocks of every colour and modulation mode. Sizes: a square and a wide grid, an odd
    // number of block columns, whole-block sides down to the smallest grid, and sides that are not
    // whole blocks (their last texels wrap into the grid); destinations narrower, exact and wider.
    const struct
    {
        int32_t width, height, destinationWidth, destinationHeight;
    } cases[] = {
        {64, 64, 64, 64}, {32, 8, 32, 8}, {12, 8, 12, 8}, {20, 8, 20, 8}, {8, 8, 8, 8},
        {4, 4, 4, 4},     {10, 10, 10, 10}, {14, 6, 14, 6}, {32, 16, 20, 9}, {16, 8, 24, 11},
    };
    uint32_t state = 2463534242u;
    for (const auto& c : cases)
    {
        const int32_t across = std::max(c.width / 4, 2), down = std::max(c.height / 4, 2);
        std::vector<uint8_t> blocks(static_cast<size_t>(across) * down * 8);
        for (uint8_t& b : blocks)
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            b = static_cast<uint8_t>(state >> 7);
        }
        std::vector<uint8_t> out(static_cast<size_t>(c.destinationWidth) * c.destinationHeight * 4, 0xEE);
        ASSERT_TRUE(DecodePVRTC(blocks.data(), blocks.size(), c.width, c.height, false, out.data(), c.destinationWidth,
                                c.destinationHeight));
        for (int32_t y = 0; y < c.destinationHeight; ++y)
            for (int32_t x = 0; x < c.destinationWidth; ++x)
            {
                const Pixel expected = x < c.width && y < c.height ? ReferencePVRTC4Texel(blocks, c.width, c.height, x, y)
                                                                   : Pixel(4, 0xEE);
                ASSERT_EQ(expected, At(out, c.destinationWidth, x, y))
                    << c.width << "x" << c.height << " into " << c.destinationWidth << "x" << c.destinationHeight
                    << ", texel (" << x << ", " << y << ")";
            }
    }
}

TEST(ASTCDecoder, MatchesTheCodecAndRefusesShortInput)
{
    const int32_t width = 13, height = 7;
    std::vector<uint8_t> source(width * height * 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            uint8_t* p = source.data() + (y * width + x) * 4;
            p[0] = static_cast<uint8_t>(x * 19);
            p[1] = static_cast<uint8_t>(y * 36);
            p[2] = static_cast<uint8_t>(128 + x * 4 - y * 8);
            p[3] = 255;
        }
    const dynamic_array<uint8_t> blocks = EncodeASTCImage(source.data(), width, height, 6, 6);
    ASSERT_EQ(3u * 2u * 16u, blocks.size());

    // The codec's own decode of the same blocks.
    astcenc_config config;
    astcenc_context* context = nullptr;
    ASSERT_EQ(ASTCENC_SUCCESS, astcenc_config_init(ASTCENC_PRF_LDR, 6, 6, 1, ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY, &config));
    ASSERT_EQ(ASTCENC_SUCCESS, astcenc_context_alloc(&config, 1, &context));
    std::vector<uint8_t> reference(width * height * 4);
    void* slices[1] = {reference.data()};
    astcenc_image image{width, height, 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    ASSERT_EQ(ASTCENC_SUCCESS, astcenc_decompress_image(context, blocks.data(), blocks.size(), &image, &swizzle, 0));
    astcenc_context_free(context);

    // Into a wider destination: 7 rows of 13 texels, the rest untouched.
    const int32_t stride = 16;
    std::vector<uint8_t> out(stride * 8 * 4, 0x77);
    for (int32_t format : {50, 56})
    {
        ASSERT_TRUE(DecompressNativeTextureFormat(format, width, height, blocks.data(), blocks.size(), stride, 8, out.data()));
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < stride; ++x)
            {
                const Pixel got = At(out, stride, x, y);
                if (x < width && y < height)
                    EXPECT_EQ(At(reference, width, x, y), got) << x << "," << y;
                else
                    EXPECT_EQ((Pixel{0x77, 0x77, 0x77, 0x77}), got) << x << "," << y;
            }
    }
    for (size_t i = 0; i < reference.size(); ++i)
        EXPECT_NEAR(source[i], reference[i], 24) << i;

    LogCapture log;
    const uint8_t one = 0;
    EXPECT_FALSE(DecompressNativeTextureFormat(50, width, height, &one, 1, width, height, out.data()));
    EXPECT_EQ(1u, log.Count());
    EXPECT_FALSE(DecompressNativeTextureFormat(10, 4, 4, blocks.data(), blocks.size(), 4, 4, out.data()));
    EXPECT_FALSE(DecompressNativeTextureFormat(60, 4, 4, blocks.data(), blocks.size(), 4, 4, out.data()));

    // Concurrent decodes share one context per block size.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            std::vector<uint8_t> mine(width * height * 4);
            for (int i = 0; i < 20; ++i)
                if (!DecompressNativeTextureFormat(50, width, height, blocks.data(), blocks.size(), width, height, mine.data()) ||
                    mine != reference)
                    ++failures;
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(0, failures.load());
}

TEST(TextureDecompression, WarningsNameTheFamily)
{
    const struct
    {
        int32_t format;
        const char* text;
    } cases[] = {
        {11, "WARNING: DXT texture format is not supported, decompressing texture\n"},
        {31, "WARNING: PVRTC texture format is not supported, decompressing texture\n"},
        {34, "WARNING: ETC texture format is not supported, decompressing texture\n"},
        {36, "WARNING: ATC texture format is not supported, decompressing texture\n"},
        {44, "WARNING: EAC texture format is not supported, decompressing texture\n"},
        {46, "WARNING: ETC2 texture format is not supported, decompressing texture\n"},
        {59, "WARNING: ASTC texture format is not supported, decompressing texture\n"},
        {24, "WARNING: BC6H/BC7 texture format is not supported, decompressing texture\n"},
        {27, "WARNING: BC4/BC5 texture format is not supported, decompressing texture\n"},
        {28, "WARNING: Crunch texture format is not supported, decompressing texture\n"},
        {60, "WARNING: Compressed texture format (60) is not supported, decompressing texture\n"},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        PrintDecompressionWarning(c.format);
        EXPECT_EQ(c.text, log.Console()) << c.format;
        EXPECT_EQ(0u, log.Count());
    }
    LogCapture log;
    ASTCErrorHandler("codec.cpp", 12);
    EXPECT_EQ("ASTCenc: Internal error: File=codec.cpp Line=12\n", log.Console());
}

TEST(TextureDataUtilities, PaddedBlockCopies)
{
    // A 4 x 4 DXT1 image into 8 x 8: its 8 bytes, 8 zeros, then a zero row of 16 bytes.
    std::vector<uint8_t> source(8, 0xAB), destination(32, 0xEE);
    CopyCompressedImageWithPadding(10, source.data(), 4, 4, destination.data(), 8, 8, true);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(i < 8 ? 0xAB : 0, destination[i]) << i;
    // Without padding only the block rows are copied.
    std::vector<uint8_t> kept(32, 0xEE);
    CopyCompressedImageWithPadding(10, source.data(), 4, 4, kept.data(), 8, 8, false);
    EXPECT_EQ(0xEE, kept[8]);
    // A 5 x 5 image of format 49 (5 x 5 blocks) is one block.
    std::vector<uint8_t> astc(16, 1), one(16, 0);
    CopyCompressedImageWithPadding(49, astc.data(), 5, 5, one.data(), 5, 5, true);
    EXPECT_EQ(astc, one);
    // A destination smaller than the source is left alone.
    std::vector<uint8_t> wide(32, 1), small(16, 0xEE);
    CopyCompressedImageWithPadding(12, wide.data(), 8, 4, small.data(), 4, 4, true);
    EXPECT_EQ(std::vector<uint8_t>(16, 0xEE), small);
}

TEST(TextureDataUtilities, SharedTextureDataViewsAndUnsharing)
{
    const int64_t imageSize = static_cast<int64_t>(ComputeFullMipChainByteSize(4, 4, kTexFormatRGBA32));
    SharedTextureData* data = VEXRA_NEW(SharedTextureData, MemLabel::Texture)(MemLabel::Texture, 4, 4, kTexFormatRGBA32,
                                                                              imageSize, 6, 7, true, true);
    EXPECT_EQ(static_cast<size_t>(imageSize * 6 + 4), data->GetDataSize());
    EXPECT_EQ(0xCD, data->GetData()[0]);
    const PixelBufferView level2 = data->GetImage(3, 2);
    EXPECT_EQ(1, level2.width);
    EXPECT_EQ(4, level2.rowBytes);
    EXPECT_EQ(data->GetData() + 3 * imageSize + 64 + 16, level2.data);
    EXPECT_EQ(nullptr, data->GetImage(6, 0).data);
    EXPECT_EQ(nullptr, data->GetImage(0, 3).data);   // past the chain the image holds
    EXPECT_EQ(nullptr, data->GetImage(-1, 0).data);

    SharedTextureData* compressed = VEXRA_NEW(SharedTextureData, MemLabel::Texture)(MemLabel::Texture, 4, 4, kTexFormatDXT1, 8, 1, 0, true, false);
    EXPECT_EQ(nullptr, compressed->GetImage(0, 0).data);
    EXPECT_EQ(8u, compressed->GetDataSize());
    compressed->Release();

    // A reader on another thread keeps its snapshot while the main thread writes its own copy.
    data->Retain();
    std::atomic<bool> go{false};
    std::atomic<int> changed{0};
    std::thread reader([&] {
        while (!go.load())
            std::this_thread::yield();
        for (int i = 0; i < 1000; ++i)
            if (data->GetData()[0] != 0xCD)
                ++changed;
    });
    SharedTextureData* mine = SharedTextureData::Unshare(data);
    ASSERT_NE(data, mine);
    go = true;
    std::memset(mine->GetData(), 0x11, mine->GetDataSize());
    reader.join();
    EXPECT_EQ(0, changed.load());
    EXPECT_EQ(1, data->GetRefCount());
    EXPECT_EQ(7, mine->GetExtraValue());
    EXPECT_EQ(mine, SharedTextureData::Unshare(mine));   // the only holder writes in place
    data->Release();
    mine->Release();
}

TEST(TextureDecompression, HostileSizesAreRefusedCleanly)
{
    LogCapture log;
    std::vector<uint8_t> small(64, 0), out(64, 0);
    const int32_t wide = 0x7fffffff;
    // Levels whose blocks the source cannot hold, whatever their sides.
    for (int32_t format : {30, 32, 34, 45, 46, 47, 48, 53})
    {
        EXPECT_FALSE(DecompressNativeTextureFormat(format, wide, 4, small.data(), small.size(), 4, 4, out.data())) << format;
        EXPECT_FALSE(DecompressNativeTextureFormat(format, wide, wide, small.data(), small.size(), 4, 4, out.data())) << format;
        EXPECT_FALSE(DecompressNativeTextureFormat(format, 0, 0, small.data(), small.size(), 4, 4, out.data())) << format;
        EXPECT_FALSE(DecompressNativeTextureFormat(format, 4, 4, small.data(), small.size(), 0, 0, out.data())) << format;
    }
    // A region read of a huge compressed level is refused by its bounds before any decoding.
    std::vector<ColorRGBA32> pixels(4);
    EXPECT_FALSE(GetImagePixels32(small.data(), 8, 8, 45, wide - 1, 0, 2, 2, pixels.data()));
    // Images of 0 x 0 and of 0x7fffffff texels a row are empty or refused.
    PixelBuffer buffer;
    buffer.Allocate(wide, 1, kTexFormatRGBA32);
    EXPECT_EQ(nullptr, buffer.data);
    buffer.Allocate(0, 0, kTexFormatRGBA32);
    EXPECT_EQ(nullptr, buffer.data);
    EXPECT_EQ(0u, ComputeLevelByteSize(0, 0, 47));
    EXPECT_EQ(0x7fffffffull * 4, ComputeLevelByteSize(wide, 1, kTexFormatRGBA32));
    EXPECT_EQ(31, CalculateMipMapCount(wide, wide, 1));
    EXPECT_EQ(INT64_MAX, ComputeImageSize(wide, wide, kTexFormatRGBAFloat));   // saturated, never wrapped
    EXPECT_EQ(UINT64_MAX, ComputeLevelByteSize(wide, wide, kTexFormatRGBAFloat));
    EXPECT_EQ(int64_t(wide) * wide / 2 + 1, ComputeImageSize(wide, wide, 45));
    EXPECT_EQ(INT64_MAX, ComputeMipChainSize(wide, wide, kTexFormatRGBAFloat, 31));
    GenerateMipChain(small.data(), wide, 0, 1, kTexFormatRGBA32);
    // Clear and flip of the 1-byte luminance format touch exactly its bytes.
    uint8_t* exact = static_cast<uint8_t*>(VEXRA_MALLOC(MemLabel::Default, 5 * 3));
    std::memset(exact, 0x40, 15);
    const ImageReference luminance{kTexFormatLuminance8Converter, 5, 3, 5, exact};
    ClearImage(luminance, 0xFFFFFFFFu, kClearAll);
    FlipImageVertically(luminance);
    EXPECT_EQ(254, exact[14]);
    VEXRA_FREE(MemLabel::Default, exact);
}

TEST(PVRTCDecoder, AGridWhoseSmallerSideIsNotAPowerOfTwoNeedsTheBlocksItsMortonOrderReaches)
{
    // 20 x 12 texels at 4 bpp: 5 x 3 blocks, the last at Morton index 20.
    EXPECT_EQ(20u, PVRTCBlockIndex(5, 3, 4, 2));
    std::vector<uint8_t> blocks(21 * 8);
    uint32_t state = 362436069u;
    for (uint8_t& b : blocks)
        b = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
    std::vector<uint8_t> out(20 * 12 * 4);
    EXPECT_FALSE(DecodePVRTC(blocks.data(), 15 * 8, 20, 12, false, out.data(), 20, 12));
    EXPECT_FALSE(DecodePVRTC(blocks.data(), 21 * 8 - 1, 20, 12, false, out.data(), 20, 12));
    ASSERT_TRUE(DecodePVRTC(blocks.data(), blocks.size(), 20, 12, false, out.data(), 20, 12));
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 20; ++x)
            ASSERT_EQ(ReferencePVRTC4Texel(blocks, 20, 12, x, y), At(out, 20, x, y)) << x << ", " << y;
}

TEST(PVRTCDecoder, TexelsPastTheGridOfSidesThatAreNotWholeBlocksWrapIntoIt)
{
    // 2 bpp 20 x 10 and 4 bpp 10 x 10 read 2 x 2 grids (16 x 8 and 8 x 8 texels): the texels
    // outside repeat the grid's first columns and rows, and nothing is read past the data.
    for (const bool twoBits : {true, false})
    {
        const int32_t width = twoBits ? 20 : 10, height = 10, gridWidth = twoBits ? 16 : 8, gridHeight = 8;
        std::vector<uint8_t> blocks(4 * 8);
        uint32_t state = 88675123u;
        for (uint8_t& b : blocks)
            b = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
        std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
        ASSERT_TRUE(DecodePVRTC(blocks.data(), blocks.size(), width, height, twoBits, out.data(), width, height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (x >= gridWidth || y >= gridHeight)
                {
                    ASSERT_EQ(At(out, width, x % gridWidth, y % gridHeight), At(out, width, x, y))
                        << twoBits << " texel (" << x << ", " << y << ")";
                }
    }
}
