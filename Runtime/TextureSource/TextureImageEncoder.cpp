#include "Runtime/TextureSource/TextureImageEncoder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "Runtime/Image/PVRTCDecoder.h"
#include "Runtime/SerializedFileWriter/TextureBlockEncoder.h"

namespace
{
// The 4x4 block at (bx, by) as RGBA texels, edges repeated.
void LoadBlock(const uint8_t* rgba, int32_t width, int32_t height, int32_t bx, int32_t by, uint8_t out[16][4])
{
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
        {
            const int32_t sx = std::min(bx * 4 + x, width - 1), sy = std::min(by * 4 + y, height - 1);
            std::copy_n(rgba + (static_cast<int64_t>(sy) * width + sx) * 4, 4, out[y * 4 + x]);
        }
}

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
    const int32_t base[3] = {color.r * 17, color.g * 17, color.b * 17};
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
            for (int32_t i = 0; i < 16; ++i)
                if (((i % 4) >= 2) == right)
                    codes[i] = tableCodes[i];
        }
    }
}

constexpr int32_t kEACModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11}, {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10}, {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},  {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},  {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8}};

uint64_t EncodeEACAlpha(const uint8_t texels[16][4])
{
    int32_t low = 255, high = 0;
    for (int32_t i = 0; i < 16; ++i)
    {
        low = std::min<int32_t>(low, texels[i][3]);
        high = std::max<int32_t>(high, texels[i][3]);
    }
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

dynamic_array<uint8_t> EncodeETCImage(const uint8_t* rgba, int32_t width, int32_t height, bool withAlpha)
{
    dynamic_array<uint8_t> out(MemLabel::TempAlloc);
    if (width < 1 || height < 1)
        return out;
    const int32_t across = (width + 3) / 4, down = (height + 3) / 4;
    const size_t blockBytes = withAlpha ? 16 : 8;
    out.resize_initialized(static_cast<size_t>(across) * down * blockBytes, 0);
    uint8_t* at = out.data();
    for (int32_t by = 0; by < down; ++by)
        for (int32_t bx = 0; bx < across; ++bx)
        {
            uint8_t texels[16][4];
            LoadBlock(rgba, width, height, bx, by, texels);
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
            StoreBlockBigEndian(MakeETCIndividualBlock(left, right, tableLeft, tableRight, false, codes), at);
            at += 8;
        }
    return out;
}

dynamic_array<uint8_t> EncodePVRTC4Image(const uint8_t* rgba, int32_t width, int32_t height, bool withAlpha)
{
    dynamic_array<uint8_t> out(MemLabel::TempAlloc);
    auto powerOfTwo = [](int32_t v) { return v > 0 && (v & (v - 1)) == 0; };
    if (!powerOfTwo(width) || !powerOfTwo(height))
        return out;
    const int32_t across = std::max(width / 4, 2), down = std::max(height / 4, 2);
    out.resize_initialized(static_cast<size_t>(across) * down * 8, 0);
    for (int32_t by = 0; by < down; ++by)
        for (int32_t bx = 0; bx < across; ++bx)
        {
            uint8_t texels[16][4];
            LoadBlock(rgba, width, height, std::min(bx, (width - 1) / 4), std::min(by, (height - 1) / 4), texels);
            int32_t low[4] = {255, 255, 255, 255}, high[4] = {0, 0, 0, 0};
            for (int32_t i = 0; i < 16; ++i)
                for (int32_t c = 0; c < 4; ++c)
                {
                    low[c] = std::min<int32_t>(low[c], texels[i][c]);
                    high[c] = std::max<int32_t>(high[c], texels[i][c]);
                }
            const bool opaque = !withAlpha || low[3] == 255;
            uint32_t colorA = 0, colorB = 0;
            if (opaque)
            {
                colorA = 0x8000u | (static_cast<uint32_t>(low[0] >> 3) << 10) | (static_cast<uint32_t>(low[1] >> 3) << 5) |
                         (static_cast<uint32_t>(low[2] >> 4) << 1);
                colorB = 0x8000u | (static_cast<uint32_t>(high[0] >> 3) << 10) |
                         (static_cast<uint32_t>(high[1] >> 3) << 5) | static_cast<uint32_t>(high[2] >> 3);
            }
            else
            {
                colorA = (static_cast<uint32_t>(low[3] >> 5) << 12) | (static_cast<uint32_t>(low[0] >> 4) << 8) |
                         (static_cast<uint32_t>(low[1] >> 4) << 4) | (static_cast<uint32_t>(low[2] >> 5) << 1);
                colorB = (static_cast<uint32_t>(high[3] >> 5) << 12) | (static_cast<uint32_t>(high[0] >> 4) << 8) |
                         (static_cast<uint32_t>(high[1] >> 4) << 4) | static_cast<uint32_t>(high[2] >> 4);
            }
            // Standard modulation: weights 0, 3/8, 5/8 and 1 of B, by each texel's position
            // between the two colours.
            uint32_t modulation = 0;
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
                    const int64_t distance = std::abs(static_cast<int64_t>(position) * 8 - int64_t(kEighths[k]) * range);
                    if (distance < nearest)
                    {
                        nearest = distance;
                        code = k;
                    }
                }
                modulation |= code << (2 * i);
            }
            const uint32_t index = PVRTCBlockIndex(static_cast<uint32_t>(across), static_cast<uint32_t>(down),
                                                   static_cast<uint32_t>(bx), static_cast<uint32_t>(by));
            StorePVRTCBlock(modulation, colorA | (colorB << 16), out.data() + static_cast<size_t>(index) * 8);
        }
    return out;
}
