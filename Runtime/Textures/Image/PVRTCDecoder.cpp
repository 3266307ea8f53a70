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
    if (word & 0x8000)
        return {static_cast<int32_t>((word >> 10) & 31), static_cast<int32_t>((word >> 5) & 31),
                static_cast<int32_t>((word & 0x1E) | ((word & 0x1E) >> 4)), 15};
    return {static_cast<int32_t>(((word & 0xF00) >> 7) | ((word & 0xF00) >> 11)),
            static_cast<int32_t>(((word & 0xF0) >> 3) | ((word & 0xF0) >> 7)),
            static_cast<int32_t>(((word & 0xE) << 1) | ((word & 0xE) >> 2)), static_cast<int32_t>((word & 0x7000) >> 11)};
}

Color5 UnpackColorB(uint32_t word)
{
    if (word & 0x80000000u)
        return {static_cast<int32_t>((word >> 26) & 31), static_cast<int32_t>((word >> 21) & 31),
                static_cast<int32_t>((word >> 16) & 31), 15};
    return {static_cast<int32_t>(((word & 0xF000000) >> 23) | ((word & 0xF000000) >> 27)),
            static_cast<int32_t>(((word & 0xF00000) >> 19) | ((word & 0xF00000) >> 23)),
            static_cast<int32_t>(((word & 0xF0000) >> 15) | ((word & 0xF0000) >> 19)),
            static_cast<int32_t>((word & 0x70000000) >> 27)};
}

inline int32_t Wrap(int32_t v, int32_t size)
{
    v %= size;
    return v < 0 ? v + size : v;
}
}  // namespace

uint32_t PVRTCBlockIndex(uint32_t across, uint32_t down, uint32_t x, uint32_t y)
{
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

bool DecodePVRTC(const uint8_t* source, uint64_t sourceSize, int32_t width, int32_t height, bool twoBitsPerPixel,
                 uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight)
{
    if (source == nullptr || destination == nullptr || width < 1 || height < 1)
        return false;
    const int32_t blockWidth = twoBitsPerPixel ? 8 : 4;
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
    int8_t* stored = twoBitsPerPixel ? static_cast<int8_t*>(VEXRA_MALLOC(MemLabel::TempAlloc, static_cast<size_t>(gridWidth) * gridHeight)) : nullptr;
    uint8_t* modes = twoBitsPerPixel ? static_cast<uint8_t*>(VEXRA_MALLOC(MemLabel::TempAlloc, static_cast<size_t>(blocks))) : nullptr;
    static const uint8_t kWeights[4] = {0, 3, 5, 8};

    for (int32_t by = 0; by < down; ++by)
        for (int32_t bx = 0; bx < across; ++bx)
        {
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
                        const uint32_t v = modulation & 3;
                        // Punch-through mode: 0, 4, 4 with alpha 0, 8.
                        w[y * gridWidth + x] = mode ? (v == 0 ? 0 : v == 3 ? 8 : v == 1 ? 4 : (4 | 16))
                                                    : kWeights[v];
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
                mode = (modulation & (1u << 20)) ? 3 : 2;
                if (modulation & (1u << 21))
                    modulation |= 1u << 20;
                else
                    modulation &= ~(1u << 20);
            }
            if (modulation & 2)
                modulation |= 1;
            else
                modulation &= ~1u;
            modes[b] = static_cast<uint8_t>(mode);
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 0; x < 8; ++x)
                    if (((x ^ y) & 1) == 0)
                    {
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
                if (mode == 0 || ((x ^ y) & 1) == 0)
                    continue;
                auto at = [&](int32_t px, int32_t py) {
                    return static_cast<int32_t>(stored[static_cast<int64_t>(Wrap(py, gridHeight)) * gridWidth + Wrap(px, gridWidth)]);
                };
                int32_t v;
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
    const int32_t halfWidth = blockWidth / 2;
    const int32_t pitch = destinationWidth * 4;
    const int32_t outWidth = std::min(width, destinationWidth);
    const int32_t outHeight = std::min(height, destinationHeight);
    for (int32_t py = 0; py < outHeight; ++py)
    {
        const int32_t v = py - 2;
        const int32_t by0 = Wrap(v >= 0 ? v / 4 : -((-v + 3) / 4), down);
        const int32_t by1 = Wrap(by0 + 1, down);
        const int32_t j = Wrap(v, 4);
        uint8_t* out = destination + static_cast<int64_t>(py) * pitch;
        for (int32_t px = 0; px < outWidth; ++px, out += 4)
        {
            const int32_t u = px - halfWidth;
            const int32_t bx0 = Wrap(u >= 0 ? u / blockWidth : -((-u + blockWidth - 1) / blockWidth), across);
            const int32_t bx1 = Wrap(bx0 + 1, across);
            const int32_t i = Wrap(u, blockWidth);
            const Color5* p = colors + 2 * (static_cast<int64_t>(by0) * across + bx0);
            const Color5* q = colors + 2 * (static_cast<int64_t>(by0) * across + bx1);
            const Color5* r = colors + 2 * (static_cast<int64_t>(by1) * across + bx0);
            const Color5* s = colors + 2 * (static_cast<int64_t>(by1) * across + bx1);
            int32_t channel[2][4];
            for (int32_t k = 0; k < 2; ++k)
            {
                const int32_t pr[4] = {p[k].r, p[k].g, p[k].b, p[k].a};
                const int32_t qr[4] = {q[k].r, q[k].g, q[k].b, q[k].a};
                const int32_t rr[4] = {r[k].r, r[k].g, r[k].b, r[k].a};
                const int32_t sr[4] = {s[k].r, s[k].g, s[k].b, s[k].a};
                for (int32_t c = 0; c < 4; ++c)
                {
                    const int32_t top = pr[c] * (blockWidth - i) + qr[c] * i;
                    const int32_t bottom = rr[c] * (blockWidth - i) + sr[c] * i;
                    const int32_t value = top * (4 - j) + bottom * j;
                    // Back to 8 bits: 5-bit colour and 4-bit alpha scaled by 16 (4 bpp) or 32.
                    if (twoBitsPerPixel)
                        channel[k][c] = c < 3 ? (value >> 7) + (value >> 2) : (value >> 5) + (value >> 1);
                    else
                        channel[k][c] = c < 3 ? (value >> 6) + (value >> 1) : (value >> 4) + value;
                }
            }
            const uint8_t w = weights[static_cast<int64_t>(py) * gridWidth + px];
            const int32_t m = w & 15;
            for (int32_t c = 0; c < 3; ++c)
                out[c] = static_cast<uint8_t>((channel[0][c] * (8 - m) + channel[1][c] * m) / 8);
            out[3] = (w & 16) ? 0 : static_cast<uint8_t>((channel[0][3] * (8 - m) + channel[1][3] * m) / 8);
        }
    }
    VEXRA_FREE(MemLabel::TempAlloc, colors);
    VEXRA_FREE(MemLabel::TempAlloc, weights);
    if (stored != nullptr)
        VEXRA_FREE(MemLabel::TempAlloc, stored);
    if (modes != nullptr)
        VEXRA_FREE(MemLabel::TempAlloc, modes);
    return true;
}
