/*
 * Produces compressed texture blocks in two ways. Whole RGBA images go through stb_dxt or astcenc
 * and come back as a byte array, empty when the input is unusable. Single ETC, ETC2 and EAC blocks
 * are packed by hand into a 64-bit word with Field, and StoreBlockBigEndian then turns the word
 * into bytes. ETC2 has no mode field: T, H and planar blocks are recognised by a red, green or
 * blue sum that leaves 0..31, tested in that order, so their builders also choose the unused bits
 * to cause that overflow.
 */
#include "Runtime/SerializedFileWriter/TextureBlockEncoder.h"

#include <astcenc.h>

#include <algorithm>
#include <cstring>

#define STB_DXT_IMPLEMENTATION
#define STB_DXT_STATIC
#include <stb/stb_dxt.h>

dynamic_array<uint8_t> EncodeDXTImage(const uint8_t* rgba, int32_t width, int32_t height, bool withAlpha)
{
    dynamic_array<uint8_t> out(MemLabel::Default);
    if (rgba == nullptr || width < 1 || height < 1)
        return out;
    // Rounds up to whole blocks: a 5 x 4 image is 2 blocks across and 1 down, so 16 bytes of DXT1
    // or 32 of DXT5.
    const int32_t across = (width + 3) / 4, down = (height + 3) / 4, blockBytes = withAlpha ? 16 : 8;
    out.resize_uninitialized(static_cast<size_t>(across) * down * blockBytes);
    uint8_t* block = out.data();
    for (int32_t by = 0; by < down; ++by)
        for (int32_t bx = 0; bx < across; ++bx, block += blockBytes)
        {
            uint8_t texels[64];
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 0; x < 4; ++x)
                {
                    // Clamping keeps the reads inside the image. With width 5, the second block
                    // asks for columns 4 to 7 and gets column 4 four times.
                    const int32_t sx = std::min(bx * 4 + x, width - 1), sy = std::min(by * 4 + y, height - 1);
                    std::memcpy(texels + (y * 4 + x) * 4, rgba + (static_cast<int64_t>(sy) * width + sx) * 4, 4);
                }
            stb_compress_dxt_block(block, texels, withAlpha ? 1 : 0, STB_DXT_HIGHQUAL);
        }
    return out;
}

dynamic_array<uint8_t> EncodeASTCImage(const uint8_t* rgba, int32_t width, int32_t height, int32_t blockWidth,
                                       int32_t blockHeight)
{
    dynamic_array<uint8_t> out(MemLabel::Default);
    if (rgba == nullptr || width < 1 || height < 1)
        return out;
    astcenc_config config;
    astcenc_context* context = nullptr;
    // The context is set up for one thread, which is why the compress call below passes thread
    // index 0. On failure there is no context to free yet.
    if (astcenc_config_init(ASTCENC_PRF_LDR, static_cast<unsigned>(blockWidth), static_cast<unsigned>(blockHeight), 1,
                            ASTCENC_PRE_MEDIUM, 0, &config) != ASTCENC_SUCCESS ||
        astcenc_context_alloc(&config, 1, &context) != ASTCENC_SUCCESS)
        return out;
    // An ASTC block takes 16 bytes whatever its footprint. A 13 x 7 image in 6 x 6 blocks needs 3
    // x 2 blocks, so 96 bytes.
    const size_t blocks = static_cast<size_t>((width + blockWidth - 1) / blockWidth) *
                          static_cast<size_t>((height + blockHeight - 1) / blockHeight);
    out.resize_uninitialized(blocks * 16);
    void* slices[1] = {const_cast<uint8_t*>(rgba)};
    astcenc_image image{static_cast<unsigned>(width), static_cast<unsigned>(height), 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    // A failed compression empties the output rather than returning early, so that the context is
    // still freed.
    if (astcenc_compress_image(context, &image, &swizzle, out.data(), out.size(), 0) != ASTCENC_SUCCESS)
        out.clear();
    astcenc_context_free(context);
    return out;
}

namespace
{
inline uint64_t Field(uint64_t value, int32_t low, int32_t count)
{
    // Keeps the low count bits and moves them up to bit low. Excess bits are dropped instead of
    // spilling into the neighbouring field, and a negative value becomes two's complement: -1 in 3
    // bits is 7. count must stay below 64.
    return (value & ((1ull << count) - 1)) << low;
}

// Pixel indices: pixel (x, y) is bit x * 4 + y of each half (msb in bits 16-31).
uint64_t IndexBits(const uint8_t indices[16])
{
    uint64_t bits = 0;
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
        {
            // The input is row by row but the block counts down the columns. Pixel (1, 2) is read
            // from indices[9] and has i = 6, so index 2 there sets bit 22 and leaves bit 6 clear.
            const uint32_t v = indices[y * 4 + x] & 3;
            const int32_t i = x * 4 + y;
            bits |= static_cast<uint64_t>(v >> 1) << (16 + i) | static_cast<uint64_t>(v & 1) << i;
        }
    return bits;
}
}  // namespace

uint64_t MakeETCIndividualBlock(ETCColor c0, ETCColor c1, int32_t table0, int32_t table1, bool flip,
                                const uint8_t indices[16])
{
    // Bit 33 is left at 0, which is what marks the block as individual.
    return Field(c0.r, 60, 4) | Field(c1.r, 56, 4) | Field(c0.g, 52, 4) | Field(c1.g, 48, 4) | Field(c0.b, 44, 4) |
           Field(c1.b, 40, 4) | Field(table0, 37, 3) | Field(table1, 34, 3) | Field(flip ? 1 : 0, 32, 1) |
           IndexBits(indices);
}

uint64_t MakeETCDifferentialBlock(ETCColor c0, ETCColor d, int32_t table0, int32_t table1, bool flip,
                                  const uint8_t indices[16])
{
    // The caller must keep each base plus its delta within 0..31, as 31 with -1 gives 30. An ETC2
    // decoder takes a sum outside that range as T, H or planar mode.
    return Field(c0.r, 59, 5) | Field(static_cast<uint64_t>(d.r), 56, 3) | Field(c0.g, 51, 5) |
           Field(static_cast<uint64_t>(d.g), 48, 3) | Field(c0.b, 43, 5) | Field(static_cast<uint64_t>(d.b), 40, 3) |
           Field(table0, 37, 3) | Field(table1, 34, 3) | Field(1, 33, 1) | Field(flip ? 1 : 0, 32, 1) |
           IndexBits(indices);
}

uint64_t MakeETC2TBlock(ETCColor c0, ETCColor c1, int32_t distance, const uint8_t indices[16])
{
    // Bits 63-61 and 58 are chosen so that the 5-bit red plus its delta leaves 0..31: red 28-31
    // with a delta of +4..+7 (bits 63-59 = 111xx, 58-56 = 1xx in the differential view).
    const uint64_t r1a = static_cast<uint64_t>(c0.r) >> 2, r1b = static_cast<uint64_t>(c0.r) & 3;
    // The 4-bit red is split around bit 58, and the distance around bit 33: distance 5 (101) puts
    // 10 in bits 35-34 and 1 in bit 32.
    uint64_t block = Field(7, 61, 3) | Field(r1a, 59, 2) | Field(0, 58, 1) | Field(r1b, 56, 2) | Field(c0.g, 52, 4) |
                     Field(c0.b, 48, 4) | Field(c1.r, 44, 4) | Field(c1.g, 40, 4) | Field(c1.b, 36, 4) |
                     Field(static_cast<uint64_t>(distance) >> 1, 34, 2) | Field(1, 33, 1) | Field(distance & 1, 32, 1) |
                     IndexBits(indices);
    // Red = bits 63-59, delta = bits 58-56 signed: force an overflow whatever r1a and r1b are.
    const int32_t red = static_cast<int32_t>((block >> 59) & 31);
    const int32_t delta = static_cast<int32_t>((block >> 56) & 7);
    const int32_t sum = red + (delta >= 4 ? delta - 8 : delta);
    // With 111 on top and bit 58 clear, the sum is 28 + r1a + r1b, which overflows only when r1a +
    // r1b is above 3. Otherwise the other form gives r1a + r1b - 4, which is then negative. For
    // c0.r = 5 both parts are 1: 29 + 1 = 30 is in range, so the block becomes 1 - 3 = -2.
    if (sum >= 0 && sum <= 31)
    {
        // Bits 63-61 are free in T mode: 000 with a negative delta makes red + delta < 0.
        block &= ~Field(7, 61, 3);
        block |= Field(1, 58, 1);
    }
    return block;
}

uint64_t MakeETC2HBlock(ETCColor c0, ETCColor c1, int32_t distanceHigh, const uint8_t indices[16])
{
    const uint64_t g1a = static_cast<uint64_t>(c0.g) >> 1, g1b = static_cast<uint64_t>(c0.g) & 1;
    const uint64_t b1a = static_cast<uint64_t>(c0.b) >> 3, b1b = static_cast<uint64_t>(c0.b) & 7;
    uint64_t block = Field(c0.r, 59, 4) | Field(g1a, 56, 3) | Field(g1b, 52, 1) | Field(b1a, 51, 1) |
                     Field(b1b, 47, 3) | Field(c1.r, 43, 4) | Field(c1.g, 39, 4) | Field(c1.b, 35, 4) |
                     Field(static_cast<uint64_t>(distanceHigh) >> 1, 34, 1) | Field(1, 33, 1) |
                     Field(distanceHigh & 1, 32, 1) | IndexBits(indices);
    // Green = bits 55-51, delta = 50-48; the free bits 63, 55-53 and 50 make it overflow while red
    // stays in range (red = bits 63-59 with delta 58-56).
    for (uint64_t free = 0; free < 32; ++free)
    {
        // Clears the free bits and refills them from the counter, so colour bits never change. For
        // a black c0, free = 0 gives a green sum of 0, while free = 1 sets bit 50, making the
        // delta -4 and the sum -4. Red must stay in range because its overflow would select T mode
        // first.
        uint64_t b = block & ~(Field(1, 63, 1) | Field(7, 53, 3) | Field(1, 50, 1));
        b |= Field(free >> 4, 63, 1) | Field((free >> 1) & 7, 53, 3) | Field(free & 1, 50, 1);
        auto overflows = [&](int32_t baseBit, int32_t deltaBit) {
            const int32_t v = static_cast<int32_t>((b >> baseBit) & 31), d = static_cast<int32_t>((b >> deltaBit) & 7);
            const int32_t s = v + (d >= 4 ? d - 8 : d);
            return s < 0 || s > 31;
        };
        if (!overflows(59, 56) && overflows(51, 48))
            return b;
    }
    return block;
}

uint64_t MakeETC2PlanarBlock(ETCColor o, ETCColor h, ETCColor v)
{
    // The origin's green and blue are split around the free bits. Blue 45 (101101) puts 1 in bit
    // 48, 01 in bits 44-43 and 101 in bits 41-39.
    uint64_t block = Field(o.r, 57, 6) | Field(static_cast<uint64_t>(o.g) >> 6, 56, 1) | Field(o.g, 49, 6) |
                     Field(static_cast<uint64_t>(o.b) >> 5, 48, 1) | Field(static_cast<uint64_t>(o.b) >> 3, 43, 2) |
                     Field(o.b, 39, 3) | Field(static_cast<uint64_t>(h.r) >> 1, 34, 5) | Field(1, 33, 1) |
                     Field(h.r, 32, 1) | Field(h.g, 25, 7) | Field(h.b, 19, 6) | Field(v.r, 13, 6) |
                     Field(v.g, 6, 7) | Field(v.b, 0, 6);
    // Red and green in range, blue + delta out of it, through the free bits 63, 55, 47-45 and 42.
    for (uint64_t free = 0; free < 64; ++free)
    {
        uint64_t b = block & ~(Field(1, 63, 1) | Field(1, 55, 1) | Field(7, 45, 3) | Field(1, 42, 1));
        b |= Field(free >> 5, 63, 1) | Field((free >> 4) & 1, 55, 1) | Field((free >> 1) & 7, 45, 3) |
             Field(free & 1, 42, 1);
        auto overflows = [&](int32_t baseBit, int32_t deltaBit) {
            const int32_t x = static_cast<int32_t>((b >> baseBit) & 31), d = static_cast<int32_t>((b >> deltaBit) & 7);
            const int32_t s = x + (d >= 4 ? d - 8 : d);
            return s < 0 || s > 31;
        };
        // Red and green are tested before blue, so an overflow in either would select T or H mode
        // instead of planar.
        if (!overflows(59, 56) && !overflows(51, 48) && overflows(43, 40))
            return b;
    }
    return block;
}

uint64_t ClearETCOpaqueBit(uint64_t block)
{
    // Meant for punch-through blocks, where a clear bit 33 allows transparent pixels. In a plain
    // ETC block the same bit selects the individual layout, so clearing it there changes how the
    // colours are read.
    return block & ~(1ull << 33);
}

uint64_t MakeEACAlphaBlock(int32_t base, int32_t multiplier, int32_t table, const uint8_t indices[16])
{
    uint64_t block = Field(base, 56, 8) | Field(multiplier, 52, 4) | Field(table, 48, 4);
    // Indices run down the columns from the top: pixel (0, 0) is in bits 47-45, (1, 0) in bits
    // 35-33 and (3, 3) in bits 2-0.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            block |= Field(indices[y * 4 + x], 45 - 3 * (x * 4 + y), 3);
    return block;
}

void StoreBlockBigEndian(uint64_t block, uint8_t* out)
{
    for (int32_t i = 0; i < 8; ++i)
        out[i] = static_cast<uint8_t>(block >> (56 - 8 * i));
}

void StorePVRTCBlock(uint32_t modulation, uint32_t colorWord, uint8_t* out)
{
    // memcpy asks no alignment of out, which needs room for 8 bytes.
    std::memcpy(out, &modulation, 4);
    std::memcpy(out + 4, &colorWord, 4);
}
