/*
 * Cuts an 8-bit RGBA image into 4x4 blocks and packs them into compressed texture formats. For
 * each format a size function tells how many bytes the caller must provide, and the matching
 * encoder fills them; both apply the same size checks, so an image that needs 0 bytes gets nothing
 * written. The encoders gather texels through LoadBlock, search for the colours and per-texel
 * codes with the least error, then hand the numbers to small packing helpers that know the bit
 * layout. DXT and ETC blocks go out row by row, while PVRTC blocks go to a computed Morton
 * position. No state is kept between calls.
 */
#include "Kits/Substance/SubstanceBlockEncoder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#define STB_DXT_IMPLEMENTATION
#define STB_DXT_STATIC
#include <stb/stb_dxt.h>

namespace substance
{
namespace
{
// A power of two has a single set bit, so clearing the lowest one leaves 0: 8 & 7 is 0, but 6 & 5
// is 4. The v > 0 test is needed because 0 would pass the bit test too.
bool PowerOfTwo(int32_t v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

struct ETCColor
{
    int32_t r, g, b;
};

// Masks the value before shifting it, so that one too wide for its field cannot spill into its
// neighbours. The count must stay below 64, or the shift that builds the mask is undefined.
inline uint64_t Field(uint64_t value, int32_t low, int32_t count)
{
    return (value & ((1ull << count) - 1)) << low;
}

// Pixel indices: pixel (x, y) is bit x * 4 + y of each half (msb in bits 16-31).
uint64_t IndexBits(const uint8_t indices[16])
{
    uint64_t bits = 0;
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
        {
            const uint32_t v = indices[y * 4 + x] & 3;
            // The texels come in row by row but the format numbers them down the columns. Texel
            // (1, 2) is indices[9] and gets i = 6, so its low bit lands in bit 6 and its high bit
            // in bit 22.
            const int32_t i = x * 4 + y;
            bits |= static_cast<uint64_t>(v >> 1) << (16 + i) | static_cast<uint64_t>(v & 1) << i;
        }
    return bits;
}

// Bits 33 and 32 stay 0: the first selects individual mode, the second splits the block into a
// left and a right half of 2x4 texels. That is why c0 and table0 must belong to the left half.
uint64_t MakeETCIndividualBlock(ETCColor c0, ETCColor c1, int32_t table0, int32_t table1, const uint8_t indices[16])
{
    return Field(c0.r, 60, 4) | Field(c1.r, 56, 4) | Field(c0.g, 52, 4) | Field(c1.g, 48, 4) | Field(c0.b, 44, 4) |
           Field(c1.b, 40, 4) | Field(table0, 37, 3) | Field(table1, 34, 3) | IndexBits(indices);
}

uint64_t MakeEACAlphaBlock(int32_t base, int32_t multiplier, int32_t table, const uint8_t indices[16])
{
    uint64_t block = Field(base, 56, 8) | Field(multiplier, 52, 4) | Field(table, 48, 4);
    // The 3-bit indices run down the columns from the top: texel (0, 0) sits at bits 45-47 and
    // texel (3, 3) at bits 0-2, just below the 16 header bits.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            block |= Field(indices[y * 4 + x], 45 - 3 * (x * 4 + y), 3);
    return block;
}

// Writes the highest byte first whatever the machine's byte order, as the ETC formats lay out
// their blocks.
void StoreBlockBigEndian(uint64_t block, uint8_t* out)
{
    for (int32_t i = 0; i < 8; ++i)
        out[i] = static_cast<uint8_t>(block >> (56 - 8 * i));
}

// The Morton position of block (x, y) in a grid of across x down blocks.
uint32_t PVRTCBlockIndex(uint32_t across, uint32_t down, uint32_t x, uint32_t y)
{
    // Interleaves the bits of x and y as far as the shorter side reaches, y in the even places and
    // x in the odd ones, then appends the longer side's remaining bits above. In a grid 4 across
    // and 2 down, block (3, 1) interleaves to 3, and the rest 3 >> 1 = 1 moves up by 2 bits,
    // giving 7. Both sides must be powers of two for the positions to fill the grid without gaps.
    uint32_t minimum = across, rest = y;
    if (down < across)
    {
        minimum = down;
        rest = x;
    }
    uint32_t twiddled = 0, bit = 1, target = 1, shift = 0;
    while (bit < minimum)
    {
        if (y & bit)
            twiddled |= target;
        if (x & bit)
            twiddled |= target << 1;
        bit <<= 1;
        target <<= 2;
        ++shift;
    }
    return twiddled | ((rest >> shift) << (2 * shift));
}

void StorePVRTCBlock(uint32_t modulation, uint32_t colorWord, uint8_t* out)
{
    std::memcpy(out, &modulation, 4);
    std::memcpy(out + 4, &colorWord, 4);
}

// The 4x4 block at (bx, by) as RGBA texels, edges repeated.
void LoadBlock(const uint8_t* rgba, int32_t width, int32_t height, int32_t bx, int32_t by, uint8_t out[16][4])
{
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
        {
            // Clamping to the last column and row fills blocks that hang over the edge: at width
            // 6, block 1 reads columns 4, 5, 5 and 5.
            const int32_t sx = std::min(bx * 4 + x, width - 1), sy = std::min(by * 4 + y, height - 1);
            std::copy_n(rgba + (static_cast<int64_t>(sy) * width + sx) * 4, 4, out[y * 4 + x]);
        }
}

// The ETC1 standard's step sizes, a small and a large one per table. A decoder has the same
// numbers, so changing one makes the encoder choose codes for colours that will not appear.
constexpr int32_t kETCModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};
// Index codes: 0 +small, 1 +large, 2 -small, 3 -large.
int32_t ETCModifier(int32_t table, int32_t code)
{
    const int32_t value = kETCModifiers[table][code & 1];
    return code >= 2 ? -value : value;
}

// One half (the texels whose column is below 2, or not) in individual mode: its 4-bit colour, the
// best table and each texel's code.
void EncodeETCHalf(const uint8_t texels[16][4], bool right, ETCColor& color, int32_t& bestTable, uint8_t codes[16])
{
    int32_t sum[3] = {0, 0, 0};
    for (int32_t i = 0; i < 16; ++i)
        if (((i % 4) >= 2) == right)
            for (int32_t c = 0; c < 3; ++c)
                sum[c] += texels[i][c];
    // Average of 8 texels to 4 bits (a 4-bit value expands by 17).
    color = {std::clamp((sum[0] / 8 + 8) / 17, 0, 15), std::clamp((sum[1] / 8 + 8) / 17, 0, 15),
             std::clamp((sum[2] / 8 + 8) / 17, 0, 15)};
    // The search compares against the colour as a decoder will expand it, not the true average: an
    // average of 100 is stored as (100 + 8) / 17 = 6 and comes back as 102.
    const int32_t base[3] = {color.r * 17, color.g * 17, color.b * 17};
    // Starting at the largest value makes table 0 win the first comparison, so bestTable and this
    // half's codes are set whatever the texels hold.
    int64_t bestError = INT64_MAX;
    for (int32_t table = 0; table < 8; ++table)
    {
        int64_t error = 0;
        uint8_t tableCodes[16] = {};
        for (int32_t i = 0; i < 16; ++i)
        {
            if (((i % 4) >= 2) != right)
                continue;
            int64_t best = INT64_MAX;
            for (int32_t code = 0; code < 4; ++code)
            {
                int64_t e = 0;
                for (int32_t c = 0; c < 3; ++c)
                {
                    // A decoder clamps each channel after adding the step, so the error must be
                    // measured after the same clamp. Near black or white this lets a large step
                    // match exactly.
                    const int32_t d = std::clamp(base[c] + ETCModifier(table, code), 0, 255) - texels[i][c];
                    e += d * d;
                }
                if (e < best)
                {
                    best = e;
                    tableCodes[i] = static_cast<uint8_t>(code);
                }
            }
            error += best;
        }
        if (error < bestError)
        {
            bestError = error;
            bestTable = table;
            // Copies this half's codes and leaves the other eight alone, because the calls for the
            // left and right halves share one array.
            for (int32_t i = 0; i < 16; ++i)
                if (((i % 4) >= 2) == right)
                    codes[i] = tableCodes[i];
        }
    }
}

// The EAC standard's modifiers: the row is the 4-bit table number stored in the block, the column
// the 3-bit index stored per texel.
constexpr int32_t kEACModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11}, {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10}, {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},  {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},  {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8}};

// Fixes the base at the middle of the block's alpha range and tries the 240 pairs of table and
// multiplier, taking the nearest of eight values for each texel. The pair with the least squared
// error wins, the earliest on a tie.
uint64_t EncodeEACAlpha(const uint8_t texels[16][4])
{
    int32_t low = 255, high = 0;
    for (int32_t i = 0; i < 16; ++i)
    {
        low = std::min<int32_t>(low, texels[i][3]);
        high = std::max<int32_t>(high, texels[i][3]);
    }
    // The middle, rounded up: 10 and 13 give 12. A fully opaque block gives 255, where table 0
    // with multiplier 1 already has no error, since 255 + 2 clamps back to 255.
    const int32_t base = (low + high + 1) / 2;
    int64_t bestError = INT64_MAX;
    int32_t bestTable = 0, bestMultiplier = 1;
    uint8_t best[16] = {};
    for (int32_t table = 0; table < 16; ++table)
        for (int32_t multiplier = 1; multiplier < 16; ++multiplier)
        {
            int64_t error = 0;
            uint8_t indices[16];
            for (int32_t i = 0; i < 16; ++i)
            {
                int32_t chosen = 0, chosenError = INT32_MAX;
                for (int32_t k = 0; k < 8; ++k)
                {
                    const int32_t d =
                        std::clamp(base + kEACModifiers[table][k] * multiplier, 0, 255) - texels[i][3];
                    if (d * d < chosenError)
                    {
                        chosenError = d * d;
                        chosen = k;
                    }
                }
                indices[i] = static_cast<uint8_t>(chosen);
                error += chosenError;
            }
            if (error < bestError)
            {
                bestError = error;
                bestTable = table;
                bestMultiplier = multiplier;
                std::copy_n(indices, 16, best);
            }
        }
    return MakeEACAlphaBlock(base, bestMultiplier, bestTable, best);
}
}  // namespace

size_t DXTImageBytes(int32_t width, int32_t height, bool withAlpha)
{
    if (width < 1 || height < 1)
        return 0;
    // Rounds each side up to whole blocks, so 5 x 4 texels take two blocks. The cast comes first
    // so that the product is computed in size_t.
    return static_cast<size_t>((width + 3) / 4) * ((height + 3) / 4) * (withAlpha ? 16 : 8);
}

void EncodeDXTImage(const uint8_t* rgba, int32_t width, int32_t height, bool withAlpha, uint8_t* out)
{
    if (width < 1 || height < 1)
        return;
    const int32_t across = (width + 3) / 4, down = (height + 3) / 4;
    for (int32_t by = 0; by < down; ++by)
        for (int32_t bx = 0; bx < across; ++bx)
        {
            uint8_t texels[16][4];
            LoadBlock(rgba, width, height, bx, by, texels);
            stb_compress_dxt_block(out, &texels[0][0], withAlpha ? 1 : 0, STB_DXT_HIGHQUAL);
            // The step must match the block size used by DXTImageBytes: 16 bytes when stb_dxt
            // writes an alpha half before the colour, else 8.
            out += withAlpha ? 16 : 8;
        }
}

size_t ETCImageBytes(int32_t width, int32_t height, bool withAlpha)
{
    if (width < 1 || height < 1)
        return 0;
    return static_cast<size_t>((width + 3) / 4) * ((height + 3) / 4) * (withAlpha ? 16 : 8);
}

void EncodeETCImage(const uint8_t* rgba, int32_t width, int32_t height, bool withAlpha, uint8_t* out)
{
    if (width < 1 || height < 1)
        return;
    const int32_t across = (width + 3) / 4, down = (height + 3) / 4;
    uint8_t* at = out;
    for (int32_t by = 0; by < down; ++by)
        for (int32_t bx = 0; bx < across; ++bx)
        {
            uint8_t texels[16][4];
            LoadBlock(rgba, width, height, bx, by, texels);
            // The alpha block must come before the colour block of the same texels, since a
            // decoder reads the pair as one 16-byte unit.
            if (withAlpha)
            {
                StoreBlockBigEndian(EncodeEACAlpha(texels), at);
                at += 8;
            }
            ETCColor left{}, right{};
            int32_t tableLeft = 0, tableRight = 0;
            uint8_t codes[16] = {};
            EncodeETCHalf(texels, false, left, tableLeft, codes);
            EncodeETCHalf(texels, true, right, tableRight, codes);
            StoreBlockBigEndian(MakeETCIndividualBlock(left, right, tableLeft, tableRight, codes), at);
            at += 8;
        }
}

size_t PVRTC4ImageBytes(int32_t width, int32_t height)
{
    if (!PowerOfTwo(width) || !PowerOfTwo(height))
        return 0;
    // At least two blocks a side, so a 4x4 image still takes 2 x 2 x 8 = 32 bytes; a 1024x1024 one
    // takes 256 x 256 x 8 = 524288.
    return static_cast<size_t>(std::max(width / 4, 2)) * std::max(height / 4, 2) * 8;
}

void EncodePVRTC4Image(const uint8_t* rgba, int32_t width, int32_t height, bool withAlpha, uint8_t* out)
{
    if (!PowerOfTwo(width) || !PowerOfTwo(height))
        return;
    const int32_t across = std::max(width / 4, 2), down = std::max(height / 4, 2);
    for (int32_t by = 0; by < down; ++by)
        for (int32_t bx = 0; bx < across; ++bx)
        {
            uint8_t texels[16][4];
            // When a small image is raised to two blocks a side, the extra blocks have no texels
            // of their own and repeat the last real block: at width 4, bx 1 is brought back to 0.
            LoadBlock(rgba, width, height, std::min(bx, (width - 1) / 4), std::min(by, (height - 1) / 4), texels);
            int32_t low[4] = {255, 255, 255, 255}, high[4] = {0, 0, 0, 0};
            for (int32_t i = 0; i < 16; ++i)
                for (int32_t c = 0; c < 4; ++c)
                {
                    low[c] = std::min<int32_t>(low[c], texels[i][c]);
                    high[c] = std::max<int32_t>(high[c], texels[i][c]);
                }
            // With alpha requested, one texel below 255 is enough to choose the translucent
            // layout, which spends colour bits on a 3-bit alpha.
            const bool opaque = !withAlpha || low[3] == 255;
            uint32_t colorA = 0, colorB = 0;
            if (opaque)
            {
                // Bit 15 marks an opaque colour. A has 5, 5 and 4 bits and B has 5 a channel; A's
                // blue moves up by one because bit 0 of the word is the modulation mode, left 0
                // for the standard weights.
                colorA = 0x8000u | (static_cast<uint32_t>(low[0] >> 3) << 10) | (static_cast<uint32_t>(low[1] >> 3) << 5) |
                         (static_cast<uint32_t>(low[2] >> 4) << 1);
                colorB = 0x8000u | (static_cast<uint32_t>(high[0] >> 3) << 10) |
                         (static_cast<uint32_t>(high[1] >> 3) << 5) | static_cast<uint32_t>(high[2] >> 3);
            }
            else
            {
                // With bit 15 clear the layout is 3 bits of alpha, then 4, 4 and 3 bits of colour
                // for A and 4, 4 and 4 for B. A's blue again leaves bit 0 free for the mode.
                colorA = (static_cast<uint32_t>(low[3] >> 5) << 12) | (static_cast<uint32_t>(low[0] >> 4) << 8) |
                         (static_cast<uint32_t>(low[1] >> 4) << 4) | (static_cast<uint32_t>(low[2] >> 5) << 1);
                colorB = (static_cast<uint32_t>(high[3] >> 5) << 12) | (static_cast<uint32_t>(high[0] >> 4) << 8) |
                         (static_cast<uint32_t>(high[1] >> 4) << 4) | static_cast<uint32_t>(high[2] >> 4);
            }
            // Standard modulation: weights 0, 3/8, 5/8 and 1 of B, by each texel's position
            // between the two colours.
            uint32_t modulation = 0;
            // The channel spreads are added into one length, and a texel's position is its own sum
            // above the minimum, so it lies between 0 and range.
            int32_t range = 0;
            for (int32_t c = 0; c < 4; ++c)
                range += high[c] - low[c];
            for (int32_t i = 0; i < 16; ++i)
            {
                int32_t position = 0;
                for (int32_t c = 0; c < 4; ++c)
                    position += texels[i][c] - low[c];
                // The weight (in eighths of the way from A to B) nearest to the texel's position.
                constexpr int32_t kEighths[4] = {0, 3, 5, 8};
                uint32_t code = 0;
                int64_t nearest = INT64_MAX;
                for (uint32_t k = 0; k < 4; ++k)
                {
                    // Both sides are scaled by 8 to avoid a division. Position 40 in a range of
                    // 100 compares 320 with 0, 300, 500 and 800, so code 1 (3/8) wins. In a flat
                    // block range is 0, every distance ties at 0 and code 0 stays.
                    const int64_t distance = std::abs(static_cast<int64_t>(position) * 8 - int64_t(kEighths[k]) * range);
                    if (distance < nearest)
                    {
                        nearest = distance;
                        code = k;
                    }
                }
                modulation |= code << (2 * i);
            }
            // The loop visits blocks row by row but the format stores them in Morton order, so the
            // target is computed for each block instead of advancing a pointer.
            const uint32_t index = PVRTCBlockIndex(static_cast<uint32_t>(across), static_cast<uint32_t>(down),
                                                   static_cast<uint32_t>(bx), static_cast<uint32_t>(by));
            StorePVRTCBlock(modulation, colorA | (colorB << 16), out + static_cast<size_t>(index) * 8);
        }
}
}  // namespace substance
