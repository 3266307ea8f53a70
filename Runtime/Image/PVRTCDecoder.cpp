#include "Runtime/Image/PVRTCDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Image/PixelBytes.h"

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
    constexpr int32_t kAlphaShift1 = TwoBits ? 5 : 4, kAlphaShift2 = TwoBits ? 1 : 0;
    const int32_t pitch = destinationWidth * 4;
    const int32_t outWidth = std::min(width, destinationWidth);
    const int32_t outHeight = std::min(height, destinationHeight);
    const int32_t gridHeight = down * 4;
    for (int32_t py = 0; py < outHeight; ++py)
    {
        // A side that is not whole blocks reads its last texels from the grid's start.
        const int32_t gy = py < gridHeight ? py : py - gridHeight;
        const int32_t v = gy - 2;
        const int32_t by0 = Wrap(v >= 0 ? v / 4 : -((-v + 3) / 4), down);
        const int32_t by1 = by0 + 1 == down ? 0 : by0 + 1;
        const int32_t j = Wrap(v, 4);
        for (int32_t bx = 0; bx < across; ++bx)
        {
            const Color5* top = colors + 2 * (static_cast<int64_t>(by0) * across + bx);
            const Color5* bottom = colors + 2 * (static_cast<int64_t>(by1) * across + bx);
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
        const uint8_t* rowWeights = weights + static_cast<int64_t>(gy) * gridWidth;
        // The first texel's left block column wraps to the last one.
        int32_t bx0 = across - 1;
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
                step[c] = right[c] - left[c];
                value[c] = left[c] * kBlockWidth + step[c] * i;
            }
            const int32_t run = std::min(kBlockWidth - i, outWidth - px);
            auto texel = [&](int32_t n) {
                const int32_t gx = px + n < gridWidth ? px + n : px + n - gridWidth;
                const uint8_t w = rowWeights[gx];
                const int32_t m = w & 15;
                uint32_t packed = 0;
                for (int32_t c = 0; c < 3; ++c)
                {
                    const int32_t x0 = value[c] + step[c] * n, x1 = value[4 + c] + step[4 + c] * n;
                    const int32_t a = (x0 >> kColorShift1) + (x0 >> kColorShift2);
                    const int32_t b = (x1 >> kColorShift1) + (x1 >> kColorShift2);
                    packed |= static_cast<uint32_t>((a * (8 - m) + b * m) >> 3) << (8 * c);
                }
                const int32_t x0 = value[3] + step[3] * n, x1 = value[7] + step[7] * n;
                const int32_t a = (x0 >> kAlphaShift1) + (x0 >> kAlphaShift2);
                const int32_t b = (x1 >> kAlphaShift1) + (x1 >> kAlphaShift2);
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
#if defined(__SSE2__)
// Per 4 bpp modulation byte (a row of four texels, two bits each from bit 0) the four texels'
// weights as one little-endian word, for the standard mode and the punch-through mode.
constexpr std::array<std::array<uint32_t, 256>, 2> kRowWeights4 = [] {
    constexpr uint8_t kWeights4[2][4] = {{0, 3, 5, 8}, {0, 4, 4 | 16, 8}};
    std::array<std::array<uint32_t, 256>, 2> table{};
    for (int mode = 0; mode < 2; ++mode)
        for (uint32_t bits = 0; bits < 256; ++bits)
            for (uint32_t x = 0; x < 4; ++x)
                table[mode][bits] |= static_cast<uint32_t>(kWeights4[mode][(bits >> (2 * x)) & 3]) << (8 * x);
    return table;
}();

// The 4 bpp level in SSE2, with the scalar path's arithmetic on 16-bit lanes (every value it
// forms stays below 2^11). Block colours are kept as eight planes (A's red, green, blue and alpha,
// then B's) so that a row's vertical blends run eight block columns at a time; along a row, eight
// texels share three block columns, at fixed horizontal weights.
void DecodePVRTC4(const uint8_t* source, int32_t across, int32_t down, int32_t width, int32_t height,
                  uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight)
{
    const int32_t gridWidth = across * 4, gridHeight = down * 4;
    const int32_t stride = (across + 7) & ~7;                // a plane row, whole vectors
    const int32_t groups = (across + 1) / 2;                 // eight texels each
    const int32_t extended = stride + 8;                     // a row's block columns, wrapped
    const size_t planeSize = static_cast<size_t>(stride) * down;
    int16_t* planes = static_cast<int16_t*>(VEXRA_MALLOC(MemLabel::TempAlloc, sizeof(int16_t) * 8 * planeSize));
    std::memset(planes, 0, sizeof(int16_t) * 8 * planeSize);
    // An odd number of block columns: the last group of a row reads 4 weights past it.
    uint8_t* weights = static_cast<uint8_t*>(VEXRA_MALLOC(MemLabel::TempAlloc, static_cast<size_t>(gridWidth) * gridHeight + 4));
    int16_t* columns = static_cast<int16_t*>(VEXRA_MALLOC(MemLabel::TempAlloc, sizeof(int16_t) * 8 * extended));
    uint8_t* row = static_cast<uint8_t*>(VEXRA_MALLOC(MemLabel::TempAlloc, static_cast<size_t>(groups) * 32));
    uint32_t* blockIndex = static_cast<uint32_t*>(VEXRA_MALLOC(MemLabel::TempAlloc, sizeof(uint32_t) * (across + down)));

    // A block's Morton index is its column's bits or'ed with its row's.
    uint32_t* columnIndex = blockIndex;
    uint32_t* rowIndex = blockIndex + across;
    for (int32_t x = 0; x < across; ++x)
        columnIndex[x] = PVRTCBlockIndex(across, down, x, 0);
    for (int32_t y = 0; y < down; ++y)
        rowIndex[y] = PVRTCBlockIndex(across, down, 0, y);
    for (int32_t by = 0; by < down; ++by)
        for (int32_t bx = 0; bx < across; ++bx)
        {
            const uint8_t* word = source + static_cast<uint64_t>(columnIndex[bx] | rowIndex[by]) * 8;
            const uint32_t modulation = pixelbytes::Load32(word);
            const uint32_t color = pixelbytes::Load32(word + 4);
            const Color5 a = UnpackColorA(color), b = UnpackColorB(color);
            int16_t* plane = planes + static_cast<size_t>(by) * stride + bx;
            const int32_t channels[8] = {a.r, a.g, a.b, a.a, b.r, b.g, b.b, b.a};
            for (int32_t c = 0; c < 8; ++c)
                plane[c * planeSize] = static_cast<int16_t>(channels[c]);
            const std::array<uint32_t, 256>& table = kRowWeights4[color & 1];
            uint8_t* w = weights + static_cast<size_t>(by) * 4 * gridWidth + bx * 4;
            for (int32_t y = 0; y < 4; ++y)
                std::memcpy(w + y * gridWidth, &table[(modulation >> (8 * y)) & 255], 4);
        }

    const __m128i leftWeights = _mm_setr_epi16(2, 1, 4, 3, 2, 1, 4, 3);   // 4 - i for i = 2, 3, 0, 1, ...
    const __m128i rightWeights = _mm_setr_epi16(2, 3, 0, 1, 2, 3, 0, 1);
    const __m128i zero = _mm_setzero_si128();
    const __m128i fifteen = _mm_set1_epi16(15), sixteen = _mm_set1_epi16(16);
    const int32_t pitch = destinationWidth * 4;
    const int32_t outWidth = std::min(width, destinationWidth);
    const int32_t outHeight = std::min(height, destinationHeight);
    const bool direct = outWidth == gridWidth && gridWidth % 8 == 0;
    for (int32_t py = 0; py < outHeight; ++py)
    {
        // A side that is not whole blocks reads its last texels from the grid's start.
        const int32_t gy = py < gridHeight ? py : py - gridHeight;
        const int32_t v = gy - 2;
        const int32_t by0 = v < 0 ? down - 1 : v / 4;
        const int32_t by1 = by0 + 1 == down ? 0 : by0 + 1;
        const int32_t j = v < 0 ? v + 4 : v % 4;
        // Each plane's block columns blended vertically, at 1 ... across; 0 repeats the last and
        // across + 1 and + 2 the first two (the row wraps).
        const __m128i topWeight = _mm_set1_epi16(static_cast<int16_t>(4 - j));
        const __m128i bottomWeight = _mm_set1_epi16(static_cast<int16_t>(j));
        for (int32_t c = 0; c < 8; ++c)
        {
            const int16_t* top = planes + c * planeSize + static_cast<size_t>(by0) * stride;
            const int16_t* bottom = planes + c * planeSize + static_cast<size_t>(by1) * stride;
            int16_t* column = columns + c * extended;
            for (int32_t bx = 0; bx < stride; bx += 8)
            {
                const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + bx));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + bx));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(column + 1 + bx),
                                 _mm_add_epi16(_mm_mullo_epi16(t, topWeight), _mm_mullo_epi16(b, bottomWeight)));
            }
            column[0] = column[across];
            column[across + 1] = column[1];
            column[across + 2] = column[2];
        }

        const uint8_t* rowWeights = weights + static_cast<size_t>(gy) * gridWidth;
        uint8_t* out = direct ? destination + static_cast<int64_t>(py) * pitch : row;
        for (int32_t q = 0; q < groups; ++q)
        {
            // Texels 8q ... 8q + 7: block columns 2q - 1, 2q, 2q + 1 and 2q + 2 at 2q ... 2q + 3.
            __m128i value[8];
            for (int32_t c = 0; c < 8; ++c)
            {
                const __m128i e = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(columns + c * extended + 2 * q));
                const __m128i e0011 = _mm_shufflelo_epi16(e, _MM_SHUFFLE(1, 1, 0, 0));
                const __m128i e1122 = _mm_shufflelo_epi16(e, _MM_SHUFFLE(2, 2, 1, 1));
                const __m128i e2233 = _mm_shufflelo_epi16(e, _MM_SHUFFLE(3, 3, 2, 2));
                const __m128i left = _mm_unpacklo_epi64(e0011, e1122);
                const __m128i right = _mm_unpacklo_epi64(e1122, e2233);
                const __m128i x = _mm_add_epi16(_mm_mullo_epi16(left, leftWeights), _mm_mullo_epi16(right, rightWeights));
                // Back to 8 bits: 5-bit colour and 4-bit alpha, scaled by 16.
                value[c] = (c & 3) == 3 ? _mm_add_epi16(_mm_srli_epi16(x, 4), x)
                                        : _mm_add_epi16(_mm_srli_epi16(x, 6), _mm_srli_epi16(x, 1));
            }
            const __m128i w = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rowWeights + 8 * q)), zero);
            const __m128i m = _mm_and_si128(w, fifteen);
            const __m128i punch = _mm_cmpeq_epi16(_mm_and_si128(w, sixteen), sixteen);
            __m128i mixed[4];
            for (int32_t c = 0; c < 4; ++c)
            {
                // (A (8 - m) + B m) / 8, never negative.
                const __m128i sum = _mm_add_epi16(_mm_slli_epi16(value[c], 3),
                                                  _mm_mullo_epi16(_mm_sub_epi16(value[4 + c], value[c]), m));
                mixed[c] = _mm_srli_epi16(sum, 3);
            }
            mixed[3] = _mm_andnot_si128(punch, mixed[3]);
            const __m128i rg = _mm_or_si128(mixed[0], _mm_slli_epi16(mixed[1], 8));
            const __m128i ba = _mm_or_si128(mixed[2], _mm_slli_epi16(mixed[3], 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32 * q), _mm_unpacklo_epi16(rg, ba));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32 * q + 16), _mm_unpackhi_epi16(rg, ba));
        }
        if (!direct)
        {
            uint8_t* target = destination + static_cast<int64_t>(py) * pitch;
            const int32_t first = std::min(outWidth, gridWidth);
            std::memcpy(target, row, static_cast<size_t>(first) * 4);
            if (outWidth > first)
                std::memcpy(target + static_cast<size_t>(first) * 4, row, static_cast<size_t>(outWidth - first) * 4);
        }
    }
    VEXRA_FREE(MemLabel::TempAlloc, blockIndex);
    VEXRA_FREE(MemLabel::TempAlloc, row);
    VEXRA_FREE(MemLabel::TempAlloc, columns);
    VEXRA_FREE(MemLabel::TempAlloc, weights);
    VEXRA_FREE(MemLabel::TempAlloc, planes);
}
#endif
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
    // The Morton order grows in both coordinates, so its last block is the highest; a grid whose
    // smaller side is not a power of two places it past across x down.
    const uint64_t lastBlock = PVRTCBlockIndex(static_cast<uint32_t>(across), static_cast<uint32_t>(down),
                                               static_cast<uint32_t>(across - 1), static_cast<uint32_t>(down - 1));
    if (sourceSize < blocks * 8 || sourceSize / 8 <= lastBlock)
        return false;
#if defined(__SSE2__)
    if (!twoBitsPerPixel)
    {
        DecodePVRTC4(source, across, down, width, height, destination, destinationWidth, destinationHeight);
        return true;
    }
#endif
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
                        // Punch-through mode: 0, 4, 4 with alpha 0 (bit 4), 8.
                        static const uint8_t kWeights4[2][4] = {{0, 3, 5, 8}, {0, 4, 4 | 16, 8}};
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
    int32_t* columns = static_cast<int32_t*>(VEXRA_MALLOC(MemLabel::TempAlloc, sizeof(int32_t) * 8 * static_cast<size_t>(across)));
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
