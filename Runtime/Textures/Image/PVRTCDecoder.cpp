/*
 * Decodes PVRTC data, at 4 or 2 bits a pixel, into 4-byte RGBA texels. DecodePVRTC first walks the
 * blocks in grid order, fetching each from its twiddled place, and unpacks two colours per block
 * and a weight per texel. For 2-bit data a second pass fills in the weights that are not stored,
 * which needs the neighbouring blocks and so cannot start before the first pass ends. BlendTexels
 * then interpolates the colours between block centres and mixes the two results by weight. The
 * grid wraps at its edges in both later steps.
 */
#include "Runtime/Textures/Image/PVRTCDecoder.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Textures/Image/PixelBytes.h"

namespace
{
// Colours of a block as stored: 5-bit red, green and blue and 4-bit alpha.
struct Color5
{
    int32_t r, g, b, a;
};

// Colour A sits in bits 1-15 of the colour word (bit 0 is the modulation mode), colour B in
// bits 16-31. Bit 15 (resp. 31) set: opaque 5:5:5 (A's blue has 4 bits); clear: 3-bit alpha and
// 4:4:4 (A's blue has 3 bits). Narrow channels widen to 5 bits (alpha to 4) by replication.
Color5 UnpackColorA(uint32_t word)
{
    // A's blue has only bits 1-4 here, already in place as the high four of five; its top bit is
    // copied into bit 0, so 0x1E becomes 31.
    if (word & 0x8000)
        return {static_cast<int32_t>((word >> 10) & 31), static_cast<int32_t>((word >> 5) & 31),
                static_cast<int32_t>((word & 0x1E) | ((word & 0x1E) >> 4)), 15};
    // Alpha moves to bits 1-3 with bit 0 left clear, so it takes the even values 0 to 14; only the
    // opaque form gives 15. Blue has three bits, so its top two are repeated below them.
    return {static_cast<int32_t>(((word & 0xF00) >> 7) | ((word & 0xF00) >> 11)),
            static_cast<int32_t>(((word & 0xF0) >> 3) | ((word & 0xF0) >> 7)),
            static_cast<int32_t>(((word & 0xE) << 1) | ((word & 0xE) >> 2)), static_cast<int32_t>((word & 0x7000) >> 11)};
}

Color5 UnpackColorB(uint32_t word)
{
    if (word & 0x80000000u)
        return {static_cast<int32_t>((word >> 26) & 31), static_cast<int32_t>((word >> 21) & 31),
                static_cast<int32_t>((word >> 16) & 31), 15};
    // Same layout as colour A 16 bits higher, except that blue has its full four bits and widens
    // like red and green.
    return {static_cast<int32_t>(((word & 0xF000000) >> 23) | ((word & 0xF000000) >> 27)),
            static_cast<int32_t>(((word & 0xF00000) >> 19) | ((word & 0xF00000) >> 23)),
            static_cast<int32_t>(((word & 0xF0000) >> 15) | ((word & 0xF0000) >> 19)),
            static_cast<int32_t>((word & 0x70000000) >> 27)};
}

inline int32_t Wrap(int32_t v, int32_t size)
{
    // The remainder takes the sign of v in C++, so negative coordinates need the correction:
    // Wrap(-1, 8) gives 7.
    v %= size;
    return v < 0 ? v + size : v;
}

// The texels of the level from the unpacked block colours and the texel weights. Per row, each
// block column's vertical blend (its block in the row of centres above and below) is made once;
// along the row the four blocks stay the same for blockWidth texels, in which the horizontal
// blend advances by a constant step.
template <bool TwoBits>
void BlendTexels(const Color5* colors, const uint8_t* weights, int32_t* columns, int32_t across, int32_t down,
                 int32_t gridWidth, int32_t width, int32_t height, uint8_t* destination, int32_t destinationWidth,
                 int32_t destinationHeight)
{
    constexpr int32_t kBlockWidth = TwoBits ? 8 : 4;
    constexpr int32_t kHalfWidth = kBlockWidth / 2;
    // Back to 8 bits: 5-bit colour and 4-bit alpha scaled by 4 x blockWidth.
    constexpr int32_t kColorShift1 = TwoBits ? 7 : 6, kColorShift2 = TwoBits ? 2 : 1;
    // The two shifts add up to a full range without a division. In the 4-bit case alpha 15 arrives
    // as 15 x 16 = 240, and 240 + (240 >> 4) = 255; colour 31 arrives as 496, and 248 + 7 = 255.
    constexpr int32_t kAlphaShift1 = TwoBits ? 5 : 4, kAlphaShift2 = TwoBits ? 1 : 0;
    const int32_t pitch = destinationWidth * 4;
    const int32_t outWidth = std::min(width, destinationWidth);
    const int32_t outHeight = std::min(height, destinationHeight);
    for (int32_t py = 0; py < outHeight; ++py)
    {
        // Block centres lie 2 texels down, so the row is measured from there. The division is
        // written to round down for negative v: row 0 gives v = -2, block row -1, which wraps to
        // the last one, and j = 2, an even blend with block row 0.
        const int32_t v = py - 2;
        const int32_t by0 = Wrap(v >= 0 ? v / 4 : -((-v + 3) / 4), down);
        const int32_t by1 = by0 + 1 == down ? 0 : by0 + 1;
        const int32_t j = Wrap(v, 4);
        for (int32_t bx = 0; bx < across; ++bx)
        {
            const Color5* top = colors + 2 * (static_cast<int64_t>(by0) * across + bx);
            const Color5* bottom = colors + 2 * (static_cast<int64_t>(by1) * across + bx);
            // Eight values per block column: red, green, blue and alpha of colour A, then the same
            // of colour B, each scaled by 4.
            int32_t* c = columns + 8 * bx;
            for (int32_t k = 0; k < 2; ++k)
            {
                c[4 * k + 0] = top[k].r * (4 - j) + bottom[k].r * j;
                c[4 * k + 1] = top[k].g * (4 - j) + bottom[k].g * j;
                c[4 * k + 2] = top[k].b * (4 - j) + bottom[k].b * j;
                c[4 * k + 3] = top[k].a * (4 - j) + bottom[k].a * j;
            }
        }
        uint8_t* out = destination + static_cast<int64_t>(py) * pitch;
        const uint8_t* rowWeights = weights + static_cast<int64_t>(py) * gridWidth;
        // The first texel's left block column wraps to the last one.
        int32_t bx0 = across - 1;
        // Texel 0 lies halfway between two block centres, so the first run starts in the middle of
        // the blend and covers only half a block. Later runs start at 0.
        int32_t i = kHalfWidth;
        int32_t px = 0;
        while (px < outWidth)
        {
            const int32_t bx1 = bx0 + 1 == across ? 0 : bx0 + 1;
            const int32_t* left = columns + 8 * bx0;
            const int32_t* right = columns + 8 * bx1;
            int32_t value[8], step[8];
            for (int32_t c = 0; c < 8; ++c)
            {
                // After kBlockWidth steps the value reaches right x kBlockWidth, which is exactly
                // where the next run begins, so runs join without a seam.
                step[c] = right[c] - left[c];
                value[c] = left[c] * kBlockWidth + step[c] * i;
            }
            // The last run is cut where the output ends.
            const int32_t run = std::min(kBlockWidth - i, outWidth - px);
            auto texel = [&](int32_t n) {
                const uint8_t w = rowWeights[px + n];
                const int32_t m = w & 15;
                uint32_t packed = 0;
                for (int32_t c = 0; c < 3; ++c)
                {
                    const int32_t x0 = value[c] + step[c] * n, x1 = value[4 + c] + step[4 + c] * n;
                    const int32_t a = (x0 >> kColorShift1) + (x0 >> kColorShift2);
                    const int32_t b = (x1 >> kColorShift1) + (x1 >> kColorShift2);
                    // Weights run from 0 (all A) to 8 (all B), hence the shift by 3. Red goes to
                    // the lowest byte, which a little-endian copy writes first.
                    packed |= static_cast<uint32_t>((a * (8 - m) + b * m) >> 3) << (8 * c);
                }
                const int32_t x0 = value[3] + step[3] * n, x1 = value[7] + step[7] * n;
                const int32_t a = (x0 >> kAlphaShift1) + (x0 >> kAlphaShift2);
                const int32_t b = (x1 >> kAlphaShift1) + (x1 >> kAlphaShift2);
                // A punch-through texel keeps its blended colour, but its alpha byte stays 0.
                if (!(w & 16))
                    packed |= static_cast<uint32_t>((a * (8 - m) + b * m) >> 3) << 24;
                std::memcpy(out + 4 * n, &packed, 4);
            };
            if (run == kBlockWidth)
            {
                for (int32_t n = 0; n < kBlockWidth; ++n)   // a whole run: a constant trip count
                    texel(n);
            }
            else
            {
                for (int32_t n = 0; n < run; ++n)
                    texel(n);
            }
            out += 4 * run;
            px += run;
            bx0 = bx1;
            i = 0;
        }
    }
}
}  // namespace

uint32_t PVRTCBlockIndex(uint32_t across, uint32_t down, uint32_t x, uint32_t y)
{
    // The smaller dimension sets how many bits of x and y are interleaved; the larger one's
    // remaining bits are appended above them.
    uint32_t minimum = across;
    uint32_t rest = y;
    if (down < across)
    {
        minimum = down;
        rest = x;
    }
    uint32_t twiddled = 0, bit = 1, target = 1, shift = 0;
    while (bit < minimum)
    {
        // y takes the even bits and x the odd ones, so the second block in memory is the one below
        // the first, not the one beside it.
        if (y & bit)
            twiddled |= target;
        if (x & bit)
            twiddled |= target << 1;
        bit <<= 1;
        target <<= 2;
        ++shift;
    }
    // For a grid 4 across and 2 down, block (3, 1) interleaves one bit of each to 3, then adds (3
    // >> 1) << 2 = 4, giving 7, the last of the eight.
    return twiddled | ((rest >> shift) << (2 * shift));
}

bool DecodePVRTC(const uint8_t* source, uint64_t sourceSize, int32_t width, int32_t height, bool twoBitsPerPixel,
                 uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight)
{
    if (source == nullptr || destination == nullptr || width < 1 || height < 1)
        return false;
    const int32_t blockWidth = twoBitsPerPixel ? 8 : 4;
    // At least 2 x 2 blocks are stored however small the level is: a 4 x 4 level at 4 bits a pixel
    // still needs 32 bytes.
    const int32_t across = std::max(width / blockWidth, 2);
    const int32_t down = std::max(height / 4, 2);
    const uint64_t blocks = static_cast<uint64_t>(across) * static_cast<uint64_t>(down);
    if (sourceSize < blocks * 8)
        return false;
    const int32_t gridWidth = across * blockWidth;
    const int32_t gridHeight = down * 4;

    // Unpacked colours per block (in block grid order), and per texel the modulation weight 0..8
    // with bit 4 marking a punch-through texel.
    Color5* colors = static_cast<Color5*>(VEXRA_MALLOC(MemLabel::TempAlloc, sizeof(Color5) * 2 * blocks));
    uint8_t* weights = static_cast<uint8_t*>(VEXRA_MALLOC(MemLabel::TempAlloc, static_cast<size_t>(gridWidth) * gridHeight));
    // Only the 2-bit form needs the stored weights and the block modes for its second pass;
    // otherwise both stay null and are skipped when freeing.
    int8_t* stored = twoBitsPerPixel ? static_cast<int8_t*>(VEXRA_MALLOC(MemLabel::TempAlloc, static_cast<size_t>(gridWidth) * gridHeight)) : nullptr;
    uint8_t* modes = twoBitsPerPixel ? static_cast<uint8_t*>(VEXRA_MALLOC(MemLabel::TempAlloc, static_cast<size_t>(blocks))) : nullptr;
    static const uint8_t kWeights[4] = {0, 3, 5, 8};

    for (int32_t by = 0; by < down; ++by)
        for (int32_t bx = 0; bx < across; ++bx)
        {
            // A block is 8 bytes, the modulation bits first and the colour word after them. The
            // source is read in twiddled order, while the colours and weights are written in plain
            // row order.
            const uint8_t* word = source + static_cast<uint64_t>(PVRTCBlockIndex(across, down, bx, by)) * 8;
            uint32_t modulation = pixelbytes::Load32(word);
            const uint32_t color = pixelbytes::Load32(word + 4);
            const int64_t b = static_cast<int64_t>(by) * across + bx;
            colors[2 * b] = UnpackColorA(color);
            colors[2 * b + 1] = UnpackColorB(color);
            uint32_t mode = color & 1;
            uint8_t* w = weights + static_cast<int64_t>(by) * 4 * gridWidth + bx * blockWidth;
            if (!twoBitsPerPixel)
            {
                for (int32_t y = 0; y < 4; ++y)
                    for (int32_t x = 0; x < 4; ++x, modulation >>= 2)
                    {
                        // Punch-through mode: 0, 4, 4 with alpha 0 (bit 4), 8.
                        static const uint8_t kWeights4[2][4] = {{0, 3, 5, 8}, {0, 4, 4 | 16, 8}};
                        // Texels take two bits each, row by row from the lowest bits. Value 2 in
                        // punch-through mode gives 20: weight 4 plus the flag in bit 4.
                        w[y * gridWidth + x] = kWeights4[mode][modulation & 3];
                    }
                continue;
            }
            int8_t* s = stored + static_cast<int64_t>(by) * 4 * gridWidth + bx * blockWidth;
            if (mode == 0)
            {
                // One bit a texel.
                for (int32_t y = 0; y < 4; ++y)
                    for (int32_t x = 0; x < 8; ++x, modulation >>= 1)
                    {
                        w[y * gridWidth + x] = (modulation & 1) ? 8 : 0;
                        s[y * gridWidth + x] = static_cast<int8_t>(w[y * gridWidth + x]);   // read by neighbours
                    }
                modes[b] = 0;
                continue;
            }
            // Two bits for every other texel (a checkerboard); the rest are interpolated: from
            // all four neighbours (mode 1), horizontally (2) or vertically (3).
            if (modulation & 1)
            {
                // The lowest bit of the first texel selects a one-direction mode, and bit 20, the
                // low bit of the stored texel at (4, 2), tells which. That texel thus keeps only
                // its high bit, which is copied over the low one so that it reads as weight 0 or
                // 8.
                mode = (modulation & (1u << 20)) ? 3 : 2;
                if (modulation & (1u << 21))
                    modulation |= 1u << 20;
                else
                    modulation &= ~(1u << 20);
            }
            // The first texel gave up its low bit as the mode flag, so it too is widened from its
            // high bit to 0 or 3, that is weight 0 or 8.
            if (modulation & 2)
                modulation |= 1;
            else
                modulation &= ~1u;
            modes[b] = static_cast<uint8_t>(mode);
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 0; x < 8; ++x)
                    if (((x ^ y) & 1) == 0)
                    {
                        // Sixteen of the 32 texels carry two bits each, which uses up the 32-bit
                        // word. The others stay unset in both arrays until the second pass writes
                        // their weights.
                        s[y * gridWidth + x] = static_cast<int8_t>(kWeights[modulation & 3]);
                        w[y * gridWidth + x] = kWeights[modulation & 3];
                        modulation >>= 2;
                    }
        }

    if (twoBitsPerPixel)
    {
        for (int32_t y = 0; y < gridHeight; ++y)
            for (int32_t x = 0; x < gridWidth; ++x)
            {
                const uint8_t mode = modes[(y / 4) * across + x / 8];
                // Blocks of one bit a texel and the stored half of the checkerboard already have
                // final weights.
                if (mode == 0 || ((x ^ y) & 1) == 0)
                    continue;
                // A step sideways or up from an unstored texel lands on the other checkerboard
                // colour, also across the wrap since both grid sizes are even, so the unset
                // entries are not read.
                auto at = [&](int32_t px, int32_t py) {
                    return static_cast<int32_t>(stored[static_cast<int64_t>(Wrap(py, gridHeight)) * gridWidth + Wrap(px, gridWidth)]);
                };
                int32_t v;
                // The added 2 or 1 rounds to nearest: neighbours 8, 5, 3 and 0 give (16 + 2) / 4 =
                // 4, and a pair 8 and 3 gives (11 + 1) / 2 = 6.
                if (mode == 1)
                    v = (at(x, y - 1) + at(x, y + 1) + at(x - 1, y) + at(x + 1, y) + 2) / 4;
                else if (mode == 2)
                    v = (at(x - 1, y) + at(x + 1, y) + 1) / 2;
                else
                    v = (at(x, y - 1) + at(x, y + 1) + 1) / 2;
                weights[static_cast<int64_t>(y) * gridWidth + x] = static_cast<uint8_t>(v);
            }
    }

    // Each texel blends the colours of the four blocks whose centres surround it, bilinearly
    // (wrapping at the edges), then mixes A and B by its weight.
    int32_t* columns = static_cast<int32_t*>(VEXRA_MALLOC(MemLabel::TempAlloc, sizeof(int32_t) * 8 * static_cast<size_t>(across)));
    // The output is clipped to the smaller of the level and the destination; destination texels
    // beyond the level are left as they were.
    if (twoBitsPerPixel)
        BlendTexels<true>(colors, weights, columns, across, down, gridWidth, width, height, destination, destinationWidth,
                          destinationHeight);
    else
        BlendTexels<false>(colors, weights, columns, across, down, gridWidth, width, height, destination,
                           destinationWidth, destinationHeight);
    VEXRA_FREE(MemLabel::TempAlloc, columns);
    VEXRA_FREE(MemLabel::TempAlloc, colors);
    VEXRA_FREE(MemLabel::TempAlloc, weights);
    if (stored != nullptr)
        VEXRA_FREE(MemLabel::TempAlloc, stored);
    if (modes != nullptr)
        VEXRA_FREE(MemLabel::TempAlloc, modes);
    return true;
}
