/*
 * Copies, converts, scales, flips and clears images described by ImageReference. BlitImage picks
 * the path: rows of one format and size are moved, pairs with a float or half side go to
 * BlitFloat, unscaled integer pairs go through ImageRowConverter, and scaled ones go to
 * ScaleInteger. Conversions meet in a common form, ARGB32 bytes for integer formats and four
 * floats when a float side takes part, so each format needs just one function in and one out.
 * Scaling runs a sampler per destination row over 16.16 positions. Format pairs that no path
 * handles leave the destination unchanged.
 */
#include "Runtime/Image/ImageBlit.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Image/PixelBytes.h"

namespace
{
using namespace pixelbytes;

// The hub of the integer converters is ARGB32: bytes a, r, g, b.
constexpr float kByteToFloat = 0.003921569f;

// Lists the same formats as GetToHub and GetFromHub. Convert calls what those return without a
// null test, so a format added here needs a case in both.
bool IsIntegerBlitFormat(int32_t format)
{
    switch (format)
    {
        case 1: case 2: case 3: case 4: case 5: case 7: case 8: case 13: case 14: case 1000: case 1001: case 1002:
            return true;
        default:
            return false;
    }
}

// A format accepted here needs a case in GetToFloat4 and GetFromFloat4, since Convert calls their
// results without a null test.
bool IsFloatBlitFormat(int32_t format)
{
    return IsFloatFormat(format) || IsHalfFormat(format);
}

// 62 and 63 have layouts (copies, clears, flips) but no converters.
bool IsBlitFormat(int32_t format)
{
    return IsIntegerBlitFormat(format) || IsFloatBlitFormat(format) || format == 62 || format == 63;
}

// A factor of 17 repeats the four bits, so 15 becomes 255.
inline uint8_t Widen4(uint32_t v)
{
    return static_cast<uint8_t>(v * 17);
}
// v must be at most 31. The top three bits refill the low end, so 31 becomes 255 and 0 stays 0.
inline uint8_t Widen5(uint32_t v)
{
    return static_cast<uint8_t>((v << 3) | (v >> 2));
}
inline uint8_t Widen6(uint32_t v)
{
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

// The weighted share of each byte value for red, green and blue, so that a luminance is three
// lookups and a sum. Each share is truncated on its own.
struct LuminanceTable
{
    uint8_t entries[256][4];
    LuminanceTable()
    {
        for (int i = 0; i < 256; ++i)
        {
            entries[i][0] = static_cast<uint8_t>(i * 0.299);
            entries[i][1] = static_cast<uint8_t>(i * 0.587);
            entries[i][2] = static_cast<uint8_t>(i * 0.114);
            entries[i][3] = 0;
        }
    }
};

// White gives 76 + 149 + 29 = 254, not 255, because the shares are truncated. That is also the
// largest sum, so the byte cannot wrap.
inline uint8_t Luminance(uint8_t r, uint8_t g, uint8_t b)
{
    static const LuminanceTable table;   // built on first use
    return static_cast<uint8_t>(table.entries[r][0] + table.entries[g][1] + table.entries[b][2]);
}

// ---- integer formats to and from ARGB32 ----

using RowFunction = void (*)(uint8_t* destination, const uint8_t* source, int32_t count);

// Expands count pixels of format F into ARGB32 and moves s by F's pixel size. The two rows must
// not overlap: several branches write a byte of d before they have read all the bytes of s for
// that pixel.
template <int32_t F>
void ToHub(uint8_t* d, const uint8_t* s, int32_t count)
{
    for (int32_t i = 0; i < count; ++i, d += 4)
    {
        if constexpr (F == 1001)
        {
            // One byte spread over the three colours gives an opaque grey.
            d[0] = 255; d[1] = d[2] = d[3] = s[0]; s += 1;
        }
        else if constexpr (F == 1)
        {
            // The single byte is alpha here, and the colour becomes black.
            d[0] = s[0]; d[1] = d[2] = d[3] = 0; s += 1;
        }
        else if constexpr (F == 7)
        {
            const uint32_t v = Load16(s); s += 2;
            d[0] = 255; d[1] = Widen5(v >> 11); d[2] = Widen6((v >> 5) & 63); d[3] = Widen5(v & 31);
        }
        else if constexpr (F == 1002)
        {
            const uint32_t v = Load16(s); s += 2;
            d[0] = (v & 0x8000) ? 192 : 0;   // the 1-bit alpha widens to bits 7 and 6
            d[1] = Widen5((v >> 10) & 31); d[2] = Widen5((v >> 5) & 31); d[3] = Widen5(v & 31);
        }
        else if constexpr (F == 2)
        {
            const uint32_t v = Load16(s); s += 2;
            d[0] = Widen4(v >> 12); d[1] = Widen4((v >> 8) & 15); d[2] = Widen4((v >> 4) & 15); d[3] = Widen4(v & 15);
        }
        else if constexpr (F == 13)
        {
            // Four nibbles as in format 2, but with alpha in the lowest one instead of the
            // highest.
            const uint32_t v = Load16(s); s += 2;
            d[0] = Widen4(v & 15); d[1] = Widen4(v >> 12); d[2] = Widen4((v >> 8) & 15); d[3] = Widen4((v >> 4) & 15);
        }
        else if constexpr (F == 3)
        {
            d[0] = 255; d[1] = s[0]; d[2] = s[1]; d[3] = s[2]; s += 3;
        }
        else if constexpr (F == 8)
        {
            d[0] = 255; d[1] = s[2]; d[2] = s[1]; d[3] = s[0]; s += 3;
        }
        else if constexpr (F == 5)
        {
            // Format 5 already has the hub's layout. Convert relies on this when it skips the hub
            // step for that format.
            std::memcpy(d, s, 4); s += 4;
        }
        else if constexpr (F == 1000)
        {
            d[0] = s[0]; d[1] = s[3]; d[2] = s[2]; d[3] = s[1]; s += 4;
        }
        else if constexpr (F == 14)
        {
            d[0] = s[3]; d[1] = s[2]; d[2] = s[1]; d[3] = s[0]; s += 4;
        }
        else if constexpr (F == 4)
        {
            d[0] = s[3]; d[1] = s[0]; d[2] = s[1]; d[3] = s[2]; s += 4;
        }
    }
}

// The reverse of ToHub. Narrow fields keep a byte's top bits without rounding, so a value widened
// by ToHub comes back unchanged: 5-bit 16 widens to 132, and 132 >> 3 is 16. Channels that F
// cannot hold are dropped. The rows must not overlap.
template <int32_t F>
void FromHub(uint8_t* d, const uint8_t* s, int32_t count)
{
    for (int32_t i = 0; i < count; ++i, s += 4)
    {
        const uint32_t a = s[0], r = s[1], g = s[2], b = s[3];
        if constexpr (F == 1001)
        {
            d[0] = Luminance(s[1], s[2], s[3]); d += 1;
        }
        else if constexpr (F == 1)
        {
            d[0] = static_cast<uint8_t>(a); d += 1;
        }
        else if constexpr (F == 7)
        {
            Store16(d, (r >> 3) << 11 | (g >> 2) << 5 | b >> 3); d += 2;
        }
        else if constexpr (F == 1002)
        {
            // Alpha becomes its top bit, so 128 and above are opaque. The 192 that ToHub makes of
            // a set bit therefore survives the round trip.
            Store16(d, (a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3); d += 2;
        }
        else if constexpr (F == 2)
        {
            Store16(d, (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4); d += 2;
        }
        else if constexpr (F == 13)
        {
            Store16(d, (r >> 4) << 12 | (g >> 4) << 8 | (b >> 4) << 4 | a >> 4); d += 2;
        }
        else if constexpr (F == 3)
        {
            d[0] = s[1]; d[1] = s[2]; d[2] = s[3]; d += 3;
        }
        else if constexpr (F == 8)
        {
            d[0] = s[3]; d[1] = s[2]; d[2] = s[1]; d += 3;
        }
        else if constexpr (F == 5)
        {
            std::memcpy(d, s, 4); d += 4;
        }
        else if constexpr (F == 1000)
        {
            d[0] = s[0]; d[1] = s[3]; d[2] = s[2]; d[3] = s[1]; d += 4;
        }
        else if constexpr (F == 14)
        {
            d[0] = s[3]; d[1] = s[2]; d[2] = s[1]; d[3] = s[0]; d += 4;
        }
        else if constexpr (F == 4)
        {
            d[0] = s[1]; d[1] = s[2]; d[2] = s[3]; d[3] = s[0]; d += 4;
        }
    }
}

// Must cover each format that IsIntegerBlitFormat accepts; null for the rest.
RowFunction GetToHub(int32_t format)
{
    switch (format)
    {
        case 1001: return &ToHub<1001>;
        case 1: return &ToHub<1>;
        case 7: return &ToHub<7>;
        case 3: return &ToHub<3>;
        case 1002: return &ToHub<1002>;
        case 2: return &ToHub<2>;
        case 5: return &ToHub<5>;
        case 8: return &ToHub<8>;
        case 1000: return &ToHub<1000>;
        case 13: return &ToHub<13>;
        case 14: return &ToHub<14>;
        case 4: return &ToHub<4>;
        default: return nullptr;
    }
}

RowFunction GetFromHub(int32_t format)
{
    switch (format)
    {
        case 1001: return &FromHub<1001>;
        case 1: return &FromHub<1>;
        case 7: return &FromHub<7>;
        case 3: return &FromHub<3>;
        case 1002: return &FromHub<1002>;
        case 2: return &FromHub<2>;
        case 5: return &FromHub<5>;
        case 8: return &FromHub<8>;
        case 1000: return &FromHub<1000>;
        case 13: return &FromHub<13>;
        case 14: return &FromHub<14>;
        case 4: return &FromHub<4>;
        default: return nullptr;
    }
}

// ---- float and half formats to and from four floats r, g, b, a (a missing channel reads 1) ----

using FloatInFunction = void (*)(float* destination, const uint8_t* source, int32_t count);
using FloatOutFunction = void (*)(uint8_t* destination, const float* source, int32_t count);

// Expands count pixels into r, g, b, a floats and moves s by F's pixel size.
template <int32_t F>
void ToFloat4(float* d, const uint8_t* s, int32_t count)
{
    for (int32_t i = 0; i < count; ++i, d += 4)
    {
        // Set before the channels are loaded, so those that F lacks keep 1: a one-channel pixel of
        // 0.25 reads as 0.25, 1, 1, 1.
        d[0] = d[1] = d[2] = d[3] = 1.0f;
        if constexpr (F == 6)
        {
            // This format stores alpha first, so it is moved to the end.
            d[3] = LoadFloat(s); d[0] = LoadFloat(s + 4); d[1] = LoadFloat(s + 8); d[2] = LoadFloat(s + 12); s += 16;
        }
        else if constexpr (F == 18 || F == 19 || F == 23 || F == 20)
        {
            constexpr int n = F == 18 ? 1 : F == 19 ? 2 : F == 23 ? 3 : 4;
            for (int c = 0; c < n; ++c)
                d[c] = LoadFloat(s + 4 * c);
            s += 4 * n;
        }
        else if constexpr (F == 15 || F == 16 || F == 17)
        {
            constexpr int n = F == 15 ? 1 : F == 16 ? 2 : 4;
            for (int c = 0; c < n; ++c)
                d[c] = HalfToFloat(Load16(s + 2 * c));
            s += 2 * n;
        }
    }
}

template <int32_t F>
void FromFloat4(uint8_t* d, const float* s, int32_t count)
{
    for (int32_t i = 0; i < count; ++i, s += 4)
    {
        if constexpr (F == 6)
        {
            StoreFloat(d, s[3]); StoreFloat(d + 4, s[0]); StoreFloat(d + 8, s[1]); StoreFloat(d + 12, s[2]); d += 16;
        }
        else if constexpr (F == 18 || F == 19 || F == 23 || F == 20)
        {
            constexpr int n = F == 18 ? 1 : F == 19 ? 2 : F == 23 ? 3 : 4;
            for (int c = 0; c < n; ++c)
                StoreFloat(d + 4 * c, s[c]);
            d += 4 * n;
        }
        else if constexpr (F == 15 || F == 16 || F == 17)
        {
            constexpr int n = F == 15 ? 1 : F == 16 ? 2 : 4;
            for (int c = 0; c < n; ++c)
                Store16(d + 2 * c, FloatToHalf(s[c]));
            d += 2 * n;
        }
    }
}

FloatInFunction GetToFloat4(int32_t format)
{
    switch (format)
    {
        case 6: return &ToFloat4<6>;
        case 18: return &ToFloat4<18>;
        case 19: return &ToFloat4<19>;
        case 23: return &ToFloat4<23>;
        case 20: return &ToFloat4<20>;
        case 15: return &ToFloat4<15>;
        case 16: return &ToFloat4<16>;
        case 17: return &ToFloat4<17>;
        default: return nullptr;
    }
}

FloatOutFunction GetFromFloat4(int32_t format)
{
    switch (format)
    {
        case 6: return &FromFloat4<6>;
        case 18: return &FromFloat4<18>;
        case 19: return &FromFloat4<19>;
        case 23: return &FromFloat4<23>;
        case 20: return &FromFloat4<20>;
        case 15: return &FromFloat4<15>;
        case 16: return &FromFloat4<16>;
        case 17: return &FromFloat4<17>;
        default: return nullptr;
    }
}

// Maps 0..255 to about 0..1 and moves alpha from the first place to the last.
void HubToFloat4(float* d, const uint8_t* s, int32_t count)
{
    for (int32_t i = 0; i < count; ++i, d += 4, s += 4)
    {
        d[0] = s[1] * kByteToFloat;
        d[1] = s[2] * kByteToFloat;
        d[2] = s[3] * kByteToFloat;
        d[3] = s[0] * kByteToFloat;
    }
}

// Moves alpha back to the first byte; the inverse order of HubToFloat4.
void Float4ToHub(uint8_t* d, const float* s, int32_t count)
{
    for (int32_t i = 0; i < count; ++i, d += 4, s += 4)
    {
        d[0] = FloatToByte(s[3]);
        d[1] = FloatToByte(s[0]);
        d[2] = FloatToByte(s[1]);
        d[3] = FloatToByte(s[2]);
    }
}

// ---- scaling ----

// 16.16 positions; 64-bit so that very wide images do not wrap.
struct Steps
{
    uint64_t start;
    uint64_t step;
};

// Finds where sampling starts and how far it moves for each destination pixel along one axis. Both
// sizes must be at least 1; the callers get this from the empty test in BlitImage.
Steps ComputeSteps(int32_t mode, int32_t source, int32_t destination)
{
    const uint64_t src = static_cast<uint64_t>(source) << 16;
    if (mode == kBlitPoint)
    {
        // Half a step of offset samples the middle of each destination pixel: 4 to 2 gives
        // positions 1.0 and 3.0, so columns 1 and 3; 2 to 4 gives columns 0, 0, 1, 1.
        const uint64_t step = src / static_cast<uint64_t>(destination);
        return {step / 2, step};
    }
    if (destination < source)
    {
        // Shrinking also takes off half a source pixel, because bilinear positions count from
        // pixel centres: 4 to 2 gives 0.5 and 2.5, the averages of columns 0, 1 and 2, 3. As the
        // step is at least 65536 here, the subtraction cannot go below zero.
        const uint64_t step = src / static_cast<uint64_t>(destination);
        return {step / 2 - 32768, step};
    }
    // Enlarging lines up the first and last pixels of both sides: 2 to 3 gives 0, 0.5 and 1. Equal
    // sizes give a step of exactly one pixel, which leaves that axis unchanged. The guard avoids a
    // division by zero when one pixel becomes one pixel.
    return {0, (src - 65536) / static_cast<uint64_t>(destination > 1 ? destination - 1 : 1)};
}

// The row job of every sampler.
struct RowJob
{
    uint8_t* destination;
    const uint8_t* row0;
    // May be the same pointer as row0, at the last source row and for point sampling; the vertical
    // blend then has two equal inputs.
    const uint8_t* row1;
    int32_t count;
    int32_t sourceWidth;
    // Start position and advance are 16.16 source columns, as ComputeSteps returns them.
    uint64_t x;
    uint64_t step;
    uint32_t fraction;   // vertical, 16 bits
};

// Source column of a position and its right-hand neighbour; on the last column the neighbour is
// the column itself (weight 0), so nothing past the row is read.
inline void Columns(uint64_t x, int32_t width, int32_t& i0, int32_t& i1, bool& last)
{
    const uint64_t column = x >> 16;
    // With width 1 this holds for each position, so a single column is never blended with a
    // neighbour.
    last = column >= static_cast<uint64_t>(width - 1);
    i0 = last ? width - 1 : static_cast<int32_t>(column);
    i1 = last ? i0 : i0 + 1;
}

// Copies whole pixels, so only the pixel's size matters and not its format. row1 and the vertical
// fraction are not used.
template <int32_t BytesPerPixel>
void PointSampler(const RowJob& job)
{
    uint64_t x = job.x;
    uint8_t* d = job.destination;
    for (int32_t i = 0; i < job.count; ++i, d += BytesPerPixel, x += job.step)
    {
        // Keeps a position past the end on the last column.
        const uint64_t column = std::min<uint64_t>(x >> 16, static_cast<uint64_t>(job.sourceWidth - 1));
        std::memcpy(d, job.row0 + column * BytesPerPixel, BytesPerPixel);
    }
}

// Bytes blended per channel: weights 256 - w and w, truncating after each of the two stages.
template <int32_t BytesPerPixel>
void ByteBilinearSampler(const RowJob& job)
{
    // The weight runs from 0 to 255 out of 256, so the second row never replaces the first
    // completely.
    const uint32_t wy = job.fraction >> 8;
    uint64_t x = job.x;
    uint8_t* d = job.destination;
    for (int32_t i = 0; i < job.count; ++i, d += BytesPerPixel, x += job.step)
    {
        int32_t i0, i1;
        bool last;
        Columns(x, job.sourceWidth, i0, i1, last);
        // Uses the top 8 of the position's 16 fraction bits. On the last column the weight is 0,
        // as there is no column to the right.
        const uint32_t wx = last ? 0 : static_cast<uint32_t>((x >> 8) & 0xFF);
        const uint8_t* a0 = job.row0 + i0 * BytesPerPixel;
        const uint8_t* a1 = job.row0 + i1 * BytesPerPixel;
        const uint8_t* b0 = job.row1 + i0 * BytesPerPixel;
        const uint8_t* b1 = job.row1 + i1 * BytesPerPixel;
        for (int32_t c = 0; c < BytesPerPixel; ++c)
        {
            // 100 and 200 at weight 128 give 150. Two equal bytes come back unchanged, since the
            // weights add up to 256 before the shift by 8.
            const uint32_t top = (a0[c] * (256 - wx) + a1[c] * wx) >> 8;
            const uint32_t bottom = (b0[c] * (256 - wx) + b1[c] * wx) >> 8;
            d[c] = static_cast<uint8_t>((top * (256 - wy) + bottom * wy) >> 8);
        }
    }
}

// 16-bit words blended per channel field with weights of WeightBits bits.
template <int32_t Format>
void WordBilinearSampler(const RowJob& job)
{
    // The weight has about as many bits as a channel, so blending is coarser than for bytes: 32
    // steps for format 7 and 16 for the four-nibble formats.
    constexpr int32_t kWeightBits = Format == 7 ? 5 : 4;
    constexpr uint32_t kOne = 1u << kWeightBits;
    struct Field
    {
        uint32_t shift, mask;
    };
    // The fourth entry is filler; fieldCount stops before it.
    constexpr Field kFields7[] = {{11, 31}, {5, 63}, {0, 31}, {0, 0}};
    // Serves both nibble formats, because the blend treats four equal fields alike and need not
    // know which one is alpha.
    constexpr Field kFields4[] = {{12, 15}, {8, 15}, {4, 15}, {0, 15}};
    const Field* fields = Format == 7 ? kFields7 : kFields4;
    const int32_t fieldCount = Format == 7 ? 3 : 4;
    const uint32_t wy = job.fraction >> (16 - kWeightBits);
    uint64_t x = job.x;
    uint8_t* d = job.destination;
    for (int32_t i = 0; i < job.count; ++i, d += 2, x += job.step)
    {
        int32_t i0, i1;
        bool last;
        Columns(x, job.sourceWidth, i0, i1, last);
        const uint32_t wx = last ? 0 : static_cast<uint32_t>((x >> (16 - kWeightBits)) & (kOne - 1));
        const uint32_t a0 = Load16(job.row0 + i0 * 2), a1 = Load16(job.row0 + i1 * 2);
        const uint32_t b0 = Load16(job.row1 + i0 * 2), b1 = Load16(job.row1 + i1 * 2);
        uint32_t out = 0;
        for (int32_t f = 0; f < fieldCount; ++f)
        {
            // Each field is taken out before blending, so a carry or truncation in one channel
            // cannot spill into its neighbour.
            const uint32_t s = fields[f].shift, m = fields[f].mask;
            const uint32_t top = (((a0 >> s) & m) * (kOne - wx) + ((a1 >> s) & m) * wx) >> kWeightBits;
            const uint32_t bottom = (((b0 >> s) & m) * (kOne - wx) + ((b1 >> s) & m) * wx) >> kWeightBits;
            out |= (((top * (kOne - wy) + bottom * wy) >> kWeightBits) & m) << s;
        }
        Store16(d, out);
    }
}

using Sampler = void (*)(const RowJob& job);

// Null for pixels of other sizes, which sends ScaleInteger to its fallback.
Sampler GetPointSampler(int32_t bytesPerPixel)
{
    switch (bytesPerPixel)
    {
        case 1: return &PointSampler<1>;
        case 2: return &PointSampler<2>;
        case 3: return &PointSampler<3>;
        case 4: return &PointSampler<4>;
        default: return nullptr;
    }
}

// Chosen by format and not by size, because two-byte pixels must be split into their own fields.
// Null sends ScaleInteger to format 5.
Sampler GetBilinearSampler(int32_t format)
{
    switch (format)
    {
        case 1001: case 1: return &ByteBilinearSampler<1>;
        case 7: return &WordBilinearSampler<7>;
        case 3: case 8: return &ByteBilinearSampler<3>;
        case 2: return &WordBilinearSampler<2>;
        case 13: return &WordBilinearSampler<13>;
        case 5: case 1000: case 14: case 4: return &ByteBilinearSampler<4>;
        default: return nullptr;   // 1002 has none
    }
}

// Float bilinear over Components floats or halves a pixel; halves are written back with the
// truncating conversion.
template <bool IsHalf>
void FloatBilinearRow(const RowJob& job, int32_t components)
{
    // All 16 fraction bits are used here, where the byte sampler keeps 8. The result stays below
    // 1.
    const float a = static_cast<float>(job.fraction) / 65536.0f;
    const int32_t size = IsHalf ? 2 : 4;
    const int32_t pixel = size * components;
    uint64_t x = job.x;
    uint8_t* d = job.destination;
    for (int32_t i = 0; i < job.count; ++i, d += pixel, x += job.step)
    {
        int32_t i0, i1;
        bool last;
        Columns(x, job.sourceWidth, i0, i1, last);
        // Zero on the last column, where i1 equals i0 and there is nothing to blend with.
        const float w = last ? 0.0f : static_cast<float>(x & 0xFFFF) / 65536.0f;
        for (int32_t c = 0; c < components; ++c)
        {
            const uint8_t* p0 = job.row0 + i0 * pixel + c * size;
            const uint8_t* p1 = job.row0 + i1 * pixel + c * size;
            const uint8_t* q0 = job.row1 + i0 * pixel + c * size;
            const uint8_t* q1 = job.row1 + i1 * pixel + c * size;
            float v;
            if constexpr (IsHalf)
                v = (1.0f - a) * ((1.0f - w) * HalfToFloat(Load16(p0)) + w * HalfToFloat(Load16(p1))) +
                    a * ((1.0f - w) * HalfToFloat(Load16(q0)) + w * HalfToFloat(Load16(q1)));
            else
                v = (1.0f - a) * ((1.0f - w) * LoadFloat(p0) + w * LoadFloat(p1)) +
                    a * ((1.0f - w) * LoadFloat(q0) + w * LoadFloat(q1));
            if constexpr (IsHalf)
                Store16(d + c * size, FloatToHalfFast(v));
            else
                StoreFloat(d + c * size, v);
        }
    }
}

// Temporary memory of one blit, freed at the end of the call.
class TempBlock
{
public:
    TempBlock() = default;
    ~TempBlock()
    {
        if (m_Data != nullptr)
            VEXRA_FREE(MemLabel::TempAlloc, m_Data);
    }
    // A copy would free the same memory twice.
    TempBlock(const TempBlock&) = delete;
    TempBlock& operator=(const TempBlock&) = delete;
    // Grows when asked for more than it holds and otherwise returns the same memory. Growing frees
    // the old memory without copying it, so earlier pointers and contents are lost. A first
    // request for 0 bytes allocates nothing and returns null.
    uint8_t* Get(int64_t bytes)
    {
        if (bytes > m_Size)
        {
            if (m_Data != nullptr)
                VEXRA_FREE(MemLabel::TempAlloc, m_Data);
            m_Data = static_cast<uint8_t*>(VEXRA_MALLOC(MemLabel::TempAlloc, static_cast<size_t>(bytes)));
            m_Size = bytes;
        }
        return m_Data;
    }

private:
    uint8_t* m_Data = nullptr;
    int64_t m_Size = 0;
};

// Describes a tightly packed image in the block's memory. The returned reference does not own the
// pixels, so the block must outlive it and must not grow meanwhile.
ImageReference MakeTempImage(TempBlock& block, int32_t format, int32_t width, int32_t height)
{
    const int32_t bpp = GetImageBytesPerPixel(format);
    // 64-bit, so that the total size below does not overflow for large images.
    const int64_t rowBytes = static_cast<int64_t>(width) * bpp;
    ImageReference image;
    image.format = format;
    image.width = width;
    image.height = height;
    image.rowBytes = static_cast<int32_t>(rowBytes);
    image.data = block.Get(rowBytes * height + 16);
    return image;
}

// Scales with the float bilinear sampler between two images of one float or half format.
void ScaleFloat(const ImageReference& source, const ImageReference& destination)
{
    const bool half = IsHalfFormat(source.format);
    // Channels per pixel from the sizes: 16 bytes of floats or 8 bytes of halves are both 4.
    const int32_t components = GetImageBytesPerPixel(source.format) / (half ? 2 : 4);
    const Steps sx = ComputeSteps(kBlitBilinear, source.width, destination.width);
    const Steps sy = ComputeSteps(kBlitBilinear, source.height, destination.height);
    uint64_t y = sy.start;
    for (int32_t j = 0; j < destination.height; ++j, y += sy.step)
    {
        const int32_t r0 = static_cast<int32_t>(std::min<uint64_t>(y >> 16, static_cast<uint64_t>(source.height - 1)));
        // On the last source row the lower row is that row again, so nothing below the image is
        // read.
        const int32_t r1 = std::min(r0 + 1, source.height - 1);
        const RowJob job{destination.GetRow(j), source.GetRow(r0), source.GetRow(r1), destination.width,
                         source.width, sx.start, sx.step, static_cast<uint32_t>(y & 0xFFFF)};
        if (half)
            FloatBilinearRow<true>(job, components);
        else
            FloatBilinearRow<false>(job, components);
    }
}

// Handles only the area common to both images, from row 0 and column 0; the rest of a larger
// destination keeps its pixels.
void ConvertRows(const ImageReference& source, const ImageReference& destination, ImageRowConverter& converter)
{
    const int32_t width = std::min(source.width, destination.width);
    const int32_t height = std::min(source.height, destination.height);
    for (int32_t y = 0; y < height; ++y)
        converter.Convert(destination.GetRow(y), source.GetRow(y), width);
}

// Handles pairs in which at least one side is float or half. The blit mode is not passed in, so
// scaling here is bilinear even when point was asked for.
void BlitFloat(const ImageReference& source, const ImageReference& destination, bool scale)
{
    const bool sourceFloat = IsFloatBlitFormat(source.format);
    const bool destinationFloat = IsFloatBlitFormat(destination.format);
    if (sourceFloat && destinationFloat)
    {
        if (scale)
        {
            // Two different float formats can be converted or scaled, but not both in one call;
            // the destination is left as it was.
            if (source.format != destination.format)
            {
                ErrorString("Bilinear floating-point blitter is not supported for different pixel formats");
                return;
            }
            ScaleFloat(source, destination);
            return;
        }
        ImageRowConverter converter(source.format, destination.format);
        ConvertRows(source, destination, converter);
        return;
    }
    ImageRowConverter converter(source.format, destination.format);
    // Stops pairs whose other side has no converters, formats 62 and 63, before any memory is
    // taken.
    if (!converter.IsValid())
        return;
    if (!scale)
    {
        ConvertRows(source, destination, converter);
        return;
    }
    TempBlock block;
    // Scaling needs a float format, so it is done on whichever side has one. That decides whether
    // the conversion comes after or before it, and which size the temporary image has.
    if (sourceFloat)
    {
        // Scale in the source's format, then convert.
        const ImageReference temp = MakeTempImage(block, source.format, destination.width, destination.height);
        ScaleFloat(source, temp);
        ConvertRows(temp, destination, converter);
    }
    else
    {
        // Convert into the destination's format, then scale.
        const ImageReference temp = MakeTempImage(block, destination.format, source.width, source.height);
        ConvertRows(source, temp, converter);
        ScaleFloat(temp, destination);
    }
}

// Picks the format in which the sampler runs. Choosing one of the two formats leaves at most one
// conversion per row.
int32_t ChooseWorkingFormat(int32_t mode, const ImageReference& source, const ImageReference& destination)
{
    if (source.format == destination.format)
        return source.format;
    // Point sampling converts on the narrower side: when shrinking in width it samples first and
    // converts the short result; otherwise it converts the source rows first.
    if (mode == kBlitPoint)
        return destination.width < source.width ? source.format : destination.format;
    // The first entry that matches either side wins, and larger pixels come first, so formats 1
    // and 7 are blended in 7. Format 1002 is not listed because it has no bilinear sampler; paired
    // with a listed format, it is converted to that one.
    static const int32_t kOrder[] = {5, 1000, 14, 4, 3, 8, 7, 2, 13, 1, 1001};
    for (int32_t format : kOrder)
        if (format == source.format || format == destination.format)
            return format;
    // Neither side is listed, so the caller falls back to format 5.
    return 0;
}

// Scales between formats without floats, one destination row at a time: fetch one or two source
// rows in the working format, sample them, then convert the result if the destination's format
// differs. No whole temporary image is needed.
void ScaleInteger(const ImageReference& source, const ImageReference& destination, int32_t mode)
{
    int32_t working = ChooseWorkingFormat(mode, source, destination);
    Sampler sampler = nullptr;
    if (working != 0)
        sampler = mode == kBlitPoint ? GetPointSampler(GetImageBytesPerPixel(working)) : GetBilinearSampler(working);
    // Covers 1002 scaled to itself, for instance, which has no bilinear sampler. Format 5 can be
    // reached from each integer format, at the price of converting on both sides. The fallback
    // sampler is bilinear in either mode.
    if (sampler == nullptr)
    {
        working = 5;
        sampler = GetBilinearSampler(5);
    }
    const bool convertSource = working != source.format;
    const bool convertDestination = working != destination.format;
    ImageRowConverter toWorking(source.format, working);
    ImageRowConverter fromWorking(working, destination.format);
    // Formats 62 and 63 pass the test in BlitImage but have no converters, so they end here if the
    // working format is not their own. Nothing has been written yet.
    if ((convertSource && !toWorking.IsValid()) || (convertDestination && !fromWorking.IsValid()))
        return;

    const int32_t bpp = GetImageBytesPerPixel(working);
    const int64_t sourceRowBytes = static_cast<int64_t>(source.width) * bpp + 4;
    const int64_t destinationRowBytes = static_cast<int64_t>(destination.width) * bpp + 4;
    TempBlock rowsBlock;
    // One allocation holds up to two converted source rows followed by one output row. When
    // neither side needs converting the size is 0, rows is null and none of the buffers is used.
    uint8_t* rows = rowsBlock.Get((convertSource ? 2 * sourceRowBytes : 0) + (convertDestination ? destinationRowBytes : 0));
    uint8_t* buffers[2] = {rows, convertSource ? rows + sourceRowBytes : nullptr};
    // The source row held by each buffer; -1 means none, which no real row number equals.
    int32_t buffered[2] = {-1, -1};
    uint8_t* outRow = rows + (convertSource ? 2 * sourceRowBytes : 0);

    // A converted source row, reused while later destination rows need the same one.
    auto sourceRow = [&](int32_t r, int32_t avoid) -> const uint8_t* {
        if (!convertSource)
            return source.GetRow(r);
        // Destination rows often share source rows when enlarging, so a row already converted is
        // used again.
        for (int32_t k = 0; k < 2; ++k)
            if (buffered[k] == r)
                return buffers[k];
        // Takes the buffer that does not hold the row to avoid, since the caller still has a
        // pointer to that one. For rows 0 and 1, row 0 goes to buffer 1 and row 1 to buffer 0; for
        // rows 1 and 2, row 1 is found and row 2 replaces row 0.
        const int32_t k = buffered[0] == avoid ? 1 : 0;
        toWorking.Convert(buffers[k], source.GetRow(r), source.width);
        buffered[k] = r;
        return buffers[k];
    };

    const Steps sx = ComputeSteps(mode, source.width, destination.width);
    const Steps sy = ComputeSteps(mode, source.height, destination.height);
    uint64_t y = sy.start;
    for (int32_t j = 0; j < destination.height; ++j, y += sy.step)
    {
        const int32_t r0 = static_cast<int32_t>(std::min<uint64_t>(y >> 16, static_cast<uint64_t>(source.height - 1)));
        // Point sampling reads one row only, so a second one is not fetched or converted.
        const int32_t r1 = mode == kBlitPoint ? r0 : std::min(r0 + 1, source.height - 1);
        const uint8_t* row0 = sourceRow(r0, -1);
        // Passing r0 as the row to avoid keeps row0 valid while row1 is converted.
        const uint8_t* row1 = r1 == r0 ? row0 : sourceRow(r1, r0);
        // When the working format is the destination's own, the sampler writes straight into the
        // image.
        uint8_t* out = convertDestination ? outRow : destination.GetRow(j);
        sampler(RowJob{out, row0, row1, destination.width, source.width, sx.start, sx.step,
                       static_cast<uint32_t>(y & 0xFFFF)});
        if (convertDestination)
            fromWorking.Convert(destination.GetRow(j), out, destination.width);
    }
}

// A view of the same pixels with the rows in reverse order: it starts at the last row and steps
// backwards. Nothing is copied or moved, so writing through the view changes the original.
ImageReference Flipped(const ImageReference& image)
{
    ImageReference flipped = image;
    // An empty image has no last row to point at and is returned as it is.
    if (!image.IsEmpty())
    {
        flipped.data = image.GetRow(image.height - 1);
        flipped.rowBytes = -image.rowBytes;
    }
    return flipped;
}
}  // namespace

// Validity is settled once here, so Convert can skip the format checks for each row.
ImageRowConverter::ImageRowConverter(int32_t sourceFormat, int32_t destinationFormat)
    : m_Source(sourceFormat), m_Destination(destinationFormat)
{
    // Formats with a layout but no converters, 62 and 63, are valid only as a copy to themselves.
    const bool sameCopyable = sourceFormat == destinationFormat && IsBlitFormat(sourceFormat);
    const bool sourceKnown = IsIntegerBlitFormat(sourceFormat) || IsFloatBlitFormat(sourceFormat);
    const bool destinationKnown = IsIntegerBlitFormat(destinationFormat) || IsFloatBlitFormat(destinationFormat);
    m_Valid = sameCopyable || (sourceKnown && destinationKnown);
}

ImageRowConverter::~ImageRowConverter()
{
    if (m_Row != nullptr)
        VEXRA_FREE(MemLabel::TempAlloc, m_Row);
}

// Returns working memory that is kept from row to row and freed by the destructor. It grows only
// when a row needs more, and growing discards the old contents.
uint8_t* ImageRowConverter::Scratch(int32_t count, int32_t bytesPerPixel)
{
    // One pixel more than the row, kept zero.
    const int64_t bytes = (static_cast<int64_t>(count) + 1) * bytesPerPixel;
    if (bytes > m_RowBytes)
    {
        if (m_Row != nullptr)
            VEXRA_FREE(MemLabel::TempAlloc, m_Row);
        m_Row = static_cast<uint8_t*>(VEXRA_MALLOC(MemLabel::TempAlloc, static_cast<size_t>(bytes)));
        m_RowBytes = bytes;
    }
    // Cleared on each call and not only after growing, because an earlier, longer row may have
    // left data at this place.
    std::memset(m_Row + static_cast<int64_t>(count) * bytesPerPixel, 0, static_cast<size_t>(bytesPerPixel));
    return m_Row;
}

// Converts one row of count pixels by the shortest way: a plain move, one step to or from ARGB32,
// two steps through it, or the path through floats. An invalid converter or a count below 1 writes
// nothing.
void ImageRowConverter::Convert(uint8_t* destination, const uint8_t* source, int32_t count)
{
    if (!m_Valid || count < 1)
        return;
    if (m_Source == m_Destination)
    {
        // memmove allows the two rows to overlap, which the converting branches below do not.
        std::memmove(destination, source, static_cast<size_t>(count) * GetImageBytesPerPixel(m_Source));
        return;
    }
    const bool sourceFloat = IsFloatBlitFormat(m_Source);
    const bool destinationFloat = IsFloatBlitFormat(m_Destination);
    if (!sourceFloat && !destinationFloat)
    {
        // Format 5 is the hub itself, so with it on either side one function does the whole work
        // without scratch memory.
        if (m_Source == 5)
            GetFromHub(m_Destination)(destination, source, count);
        else if (m_Destination == 5)
            GetToHub(m_Source)(destination, source, count);
        else
        {
            uint8_t* hub = Scratch(count, 4);
            GetToHub(m_Source)(hub, source, count);
            GetFromHub(m_Destination)(destination, hub, count);
        }
        return;
    }
    // Through four floats a pixel (and ARGB32 for an integer side).
    uint8_t* scratch = Scratch(count, 20);
    float* floats = reinterpret_cast<float*>(scratch);
    // The 20 bytes a pixel are 16 of floats and then 4 of ARGB32, each part with the one spare
    // pixel. For count 3 the floats take 64 bytes, the hub starts at 64 and the total is 80.
    uint8_t* hub = scratch + static_cast<int64_t>(count + 1) * 16;
    if (sourceFloat)
        GetToFloat4(m_Source)(floats, source, count);
    else
    {
        const uint8_t* hubSource = source;
        // A format 5 source is read in place instead of being copied to the hub first.
        if (m_Source != 5)
        {
            GetToHub(m_Source)(hub, source, count);
            hubSource = hub;
        }
        HubToFloat4(floats, hubSource, count);
    }
    if (destinationFloat)
        GetFromFloat4(m_Destination)(destination, floats, count);
    else if (m_Destination == 5)
        Float4ToHub(destination, floats, count);
    else
    {
        // The hub part is free here: this path has at least one float side, so only one side can
        // need it.
        Float4ToHub(hub, floats, count);
        GetFromHub(m_Destination)(destination, hub, count);
    }
}

// Entry point of the copies. Without scaling it works on the common top-left area; with a scaling
// mode the whole source is stretched to the whole destination. Empty images, unknown modes and
// unknown formats return without writing.
void BlitImage(const ImageReference& source, const ImageReference& destination, int32_t mode)
{
    if (source.IsEmpty() || destination.IsEmpty() || mode < kBlitCopy || mode > kBlitBilinear)
        return;
    if (!IsBlitFormat(source.format) || !IsBlitFormat(destination.format))
        return;
    // A scaling mode between equal sizes counts as a copy, which is cheaper and leaves the pixels
    // exact.
    const bool scale = mode != kBlitCopy && (source.width != destination.width || source.height != destination.height);
    if (source.format == destination.format && !scale)
    {
        // The only path on which formats 62 and 63 are copied, as it needs just their pixel size.
        const size_t bytes = static_cast<size_t>(std::min(source.width, destination.width)) *
                             static_cast<size_t>(GetImageBytesPerPixel(source.format));
        const int32_t height = std::min(source.height, destination.height);
        for (int32_t y = 0; y < height; ++y)
            std::memmove(destination.GetRow(y), source.GetRow(y), bytes);
        return;
    }
    // Tested before the unscaled integer case, so BlitFloat also handles unscaled pairs with a
    // float side.
    if (IsFloatBlitFormat(source.format) || IsFloatBlitFormat(destination.format))
    {
        BlitFloat(source, destination, scale);
        return;
    }
    if (!scale)
    {
        ImageRowConverter converter(source.format, destination.format);
        ConvertRows(source, destination, converter);
        return;
    }
    ScaleInteger(source, destination, mode);
}

// Only the way the source is read changes, so each mode works as it does in BlitImage.
void BlitImageFlipped(const ImageReference& source, const ImageReference& destination, int32_t mode)
{
    BlitImage(Flipped(source), destination, mode);
}

// Copies the source without scaling, its first pixel at (x, y) of the destination. The position
// may be negative or past the edge; the part outside is cut off.
void BlitImageAt(const ImageReference& source, const ImageReference& destination, int32_t x, int32_t y)
{
    if (source.IsEmpty() || destination.IsEmpty())
        return;
    const int64_t left = std::max<int64_t>(0, x);
    const int64_t top = std::max<int64_t>(0, y);
    // The sums are 64-bit, so a large x or y cannot overflow. For x = -3, a source 10 wide and a
    // destination 20 wide, the span is 0 to 7.
    const int64_t right = std::min<int64_t>(destination.width, static_cast<int64_t>(x) + source.width);
    const int64_t bottom = std::min<int64_t>(destination.height, static_cast<int64_t>(y) + source.height);
    // No overlap, so there is nothing to copy.
    if (right <= left || bottom <= top)
        return;
    const int32_t sourceBpp = GetImageBytesPerPixel(source.format);
    const int32_t destinationBpp = GetImageBytesPerPixel(destination.format);
    ImageReference to = destination;
    to.width = static_cast<int32_t>(right - left);
    to.height = static_cast<int32_t>(bottom - top);
    // Moves the start of the view and leaves rowBytes alone, so each row still steps by the full
    // image's pitch.
    to.data = destination.GetRow(static_cast<int32_t>(top)) + left * destinationBpp;
    ImageReference from = source;
    from.width = to.width;
    from.height = to.height;
    // Skips what was cut off at the left and top: with x = -3, left - x is 3 pixels. The row step
    // stays that of the source, negative for a flipped one.
    from.data = source.GetRow(static_cast<int32_t>(top - y)) + (left - x) * sourceBpp;
    BlitImage(from, to, kBlitCopy);
}

// The source is flipped before it is placed, so clipping at the top removes what were the bottom
// rows of the original.
void BlitImageFlippedAt(const ImageReference& source, const ImageReference& destination, int32_t x, int32_t y)
{
    BlitImageAt(Flipped(source), destination, x, y);
}

// Sets the colour channels, the alpha channel or both to one value and keeps the other bits of
// each pixel. The colour holds red in its lowest byte and alpha in its highest.
void ClearImage(const ImageReference& image, uint32_t color, int32_t clearFlags)
{
    if (image.IsEmpty())
        return;
    const PixelFormatDescriptor& descriptor = GetPixelFormatDescriptor(image.format);
    if (descriptor.isFloat || descriptor.isHalf)
    {
        ErrorString("Clearing float images not supported in player");
        return;
    }
    const int32_t bpp = descriptor.bytesPerPixel;
    // A format without its own record would be written with another format's pixel size.
    if (bpp != GetImageBytesPerPixel(image.format) || bpp < 1 || bpp > 4)
        return;
    const uint8_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF, a = color >> 24;
    // Moves a byte so that its top bit meets the top bit of the channel's field.
    auto place = [](uint8_t byte, const PixelFormatChannel& channel) -> uint32_t {
        // A channel that the format lacks adds nothing.
        if (channel.bits == 0)
            return 0;
        // For five bits at shift 11 the top is bit 15, so the byte moves left by 8 and 255 becomes
        // 0xF800. For five bits at shift 0 the top is bit 4, so it moves right by 3. The mask then
        // drops the low bits that do not fit.
        const int32_t top = channel.shift + channel.bits - 1;
        const uint32_t moved = top >= 7 ? static_cast<uint32_t>(byte) << (top - 7) : static_cast<uint32_t>(byte) >> (7 - top);
        return moved & channel.mask;
    };
    uint32_t value;
    uint32_t mask = 0;
    // Luminance formats take the weighted grey of the colour, computed by the same function as in
    // the converters.
    if (descriptor.luminance.bits != 0)
    {
        value = place(Luminance(r, g, b), descriptor.luminance) | place(a, descriptor.alpha);
        if (clearFlags & kClearColor)
            mask |= descriptor.luminance.mask;
    }
    else
    {
        value = place(r, descriptor.red) | place(g, descriptor.green) | place(b, descriptor.blue) | place(a, descriptor.alpha);
        if (clearFlags & kClearColor)
            mask |= descriptor.red.mask | descriptor.green.mask | descriptor.blue.mask;
    }
    if (clearFlags & kClearAlpha)
        mask |= descriptor.alpha.mask;
    // Leaves only the bits that may be written, so the OR below cannot disturb the channels being
    // kept. With neither flag the mask is 0 and the pixels keep their values.
    value &= mask;
    for (int32_t y = 0; y < image.height; ++y)
    {
        uint8_t* p = image.GetRow(y);
        for (int32_t x = 0; x < image.width; ++x, p += bpp)
        {
            // Zeroed first, because for pixels of fewer than four bytes the copy fills only part
            // of the word.
            uint32_t pixel = 0;
            std::memcpy(&pixel, p, static_cast<size_t>(bpp));
            pixel = value | (pixel & ~mask);
            std::memcpy(p, &pixel, static_cast<size_t>(bpp));
        }
    }
}

// Swaps rows in place, from the outside inwards.
void FlipImageVertically(const ImageReference& image)
{
    if (image.IsEmpty())
        return;
    const size_t bytes = static_cast<size_t>(image.width) * static_cast<size_t>(GetImageBytesPerPixel(image.format));
    if (bytes == 0)
        return;
    uint8_t temp[256];
    // Stops at half the height. With 5 rows two pairs are swapped and the middle row stays where
    // it is.
    for (int32_t r = 0; r < image.height / 2; ++r)
    {
        uint8_t* top = image.GetRow(r);
        uint8_t* bottom = image.GetRow(image.height - 1 - r);
        for (size_t done = 0; done < bytes;)
        {
            // Works in pieces of up to 256 bytes, so no allocation is needed for any width: a
            // 600-byte row goes as 256, 256 and 88.
            const size_t n = std::min(bytes - done, sizeof(temp));
            std::memcpy(temp, top + done, n);
            std::memcpy(top + done, bottom + done, n);
            std::memcpy(bottom + done, temp, n);
            done += n;
        }
    }
}
