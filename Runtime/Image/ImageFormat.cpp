/*
 * Answers questions about texture format numbers from one byte table and a set of number ranges,
 * and derives level, chain and mip sizes from them. ComputeImageSize sends block formats to Blocks
 * or BitsOver and multiplies the rest by GetBytesPerPixel; ComputeMipChainSize adds up its answers
 * level by level. A constant table of channel layouts serves the pixel converters through
 * GetPixelFormatDescriptor. Nothing here changes state, so the calls may come in any order. A new
 * format number needs its entry in the byte table and in each range or switch that should know it.
 */
#include "Runtime/Image/ImageFormat.h"

#include <algorithm>

namespace
{
// Indexed by format number. A 0 marks a number with no whole-byte texel size: block formats, gaps,
// and also 60 and 61, whose level sizes come from the switch in ComputeImageSize.
const uint8_t kBytesPerPixel[kTexFormatTableSize] = {
    0, 1, 2, 3, 4, 4, 16, 2, 3, 2,     // 0-9
    0, 0, 0, 2, 4, 2, 4, 8, 4, 8,      // 10-19
    16, 2, 4, 12, 0, 0, 0, 0, 0, 0,    // 20-29
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,      // 30-39
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,      // 40-49
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,      // 50-59
    0, 0, 2, 1,                        // 60-63
};

bool InRange(int32_t format, int32_t first, int32_t last)
{
    return format >= first && format <= last;
}

int64_t Blocks(int32_t width, int32_t height, int32_t side, int32_t bytes)
{
    // Partial blocks count as whole ones: a 5x5 level in 4x4 blocks of 8 bytes is 2 x 2 x 8 = 32
    // bytes. Widening before the addition keeps a side near the int limit from overflowing, and
    // two such sides at 16 bytes a block reach 2^62, which still fits.
    const int64_t across = (static_cast<int64_t>(width) + side - 1) / side;
    const int64_t down = (static_cast<int64_t>(height) + side - 1) / side;
    return across * down * bytes;
}

// bits per texel over at least minimumWidth x minimumHeight texels, rounded up to whole bytes.
int64_t BitsOver(int32_t width, int32_t height, int32_t minimumWidth, int32_t minimumHeight, int32_t bits)
{
    // Sides are raised to the minimum but not rounded to whole blocks: 6x6 at 4 bits gives 36
    // texels and 18 bytes, while 1x1 with a 4x4 minimum gives 8.
    const int64_t texels = static_cast<int64_t>(std::max(width, minimumWidth)) * std::max(height, minimumHeight);
    // (texels x bits + 7) / 8 without the product: 8 / bits texels share a byte.
    const int64_t perByte = 8 / bits;
    return (texels + perByte - 1) / perByte;
}

// Smallest exponent whose power of two reaches the value: 5 gives 3, 8 gives 3, and anything up to
// 1 gives 0. Values above 2^30 give 31.
int32_t CeilLog2(int32_t value)
{
    int32_t exponent = 0;
    while (exponent < 31 && (int64_t(1) << exponent) < value)
        ++exponent;
    return exponent;
}
}  // namespace

int32_t GetBytesPerPixel(int32_t format)
{
    return format >= 0 && format < kTexFormatTableSize ? kBytesPerPixel[format] : 0;
}

int32_t GetBytesPerPixelIfUncompressed(int32_t format)
{
    // The byte table already holds 0 across the compressed ranges, so both queries agree as long
    // as that stays so.
    return IsCompressedTextureFormat(format) ? 0 : GetBytesPerPixel(format);
}

int32_t GetRowBytesFromWidthAndFormat(int32_t width, int32_t format)
{
    return width * GetBytesPerPixel(format);
}

bool IsValidTextureFormat(int32_t format)
{
    return InRange(format, 1, 27) || InRange(format, 30, 36) || InRange(format, 41, 63);
}

bool IsCompressedTextureFormat(int32_t format)
{
    // 60 and 61 lie outside these ranges although ComputeImageSize sizes them with a 4x4 minimum.
    return InRange(format, 10, 12) || InRange(format, 24, 36) || InRange(format, 41, 59);
}

bool IsHalfFormat(int32_t format)
{
    return InRange(format, 15, 17);
}

bool IsFloatFormat(int32_t format)
{
    return format == 6 || InRange(format, 18, 20) || format == 23;
}

bool IsHDRFormat(int32_t format)
{
    // Covers the half and float classes plus 22 and 24, which neither of those two reports.
    return format == 6 || InRange(format, 15, 20) || InRange(format, 22, 24);
}

bool HasAlphaTextureFormat(int32_t format)
{
    switch (format)
    {
        case 1: case 2: case 4: case 5: case 6: case 9: case 11: case 12: case 13: case 14: case 17: case 20:
        case 25: case 31: case 33: case 36: case 46: case 47: case 61:
            return true;
        default:
            return InRange(format, 54, 59);
    }
}

bool IsByteSwapped16Format(int32_t format)
{
    return format == 2 || format == 7 || format == 13;
}

bool IsByteSwapped32Format(int32_t format)
{
    return format == 6;
}

bool NeedsCreationSupportCheck(int32_t format)
{
    return InRange(format, 15, 22);
}

int32_t GetTextureSizeAlignment(int32_t format)
{
    return InRange(format, 10, 12) || InRange(format, 24, 29) || InRange(format, 34, 36) || InRange(format, 41, 47)
               ? 4
               : 1;
}

int64_t ComputeImageSize(int32_t width, int32_t height, int32_t format)
{
    if (width < 1 || height < 1)
        return 0;
    switch (format)
    {
        case 10: case 26: case 35: return Blocks(width, height, 4, 8);
        case 11: case 12: case 24: case 25: case 27: case 36: return Blocks(width, height, 4, 16);
        case 28: case 29: return 0;
        // The minimums come to 32 bytes in both PVRTC cases (16 x 8 x 2 bits, 8 x 8 x 4 bits), the
        // same 2x2 grid of 8-byte blocks that DecodePVRTC requires at least.
        case 30: case 31: return BitsOver(width, height, 16, 8, 2);
        case 32: case 33: return BitsOver(width, height, 8, 8, 4);
        case 34: case 41: case 42: case 45: case 46: case 60: return BitsOver(width, height, 4, 4, 4);
        case 43: case 44: case 47: case 61: return BitsOver(width, height, 4, 4, 8);
        // Needs no overflow check: at 2 bytes a texel even two sides at the int limit stay just
        // below 2^63.
        case 21: return static_cast<int64_t>(width) * height * 2;
        default: break;
    }
    if (InRange(format, 48, 59))
    {
        static const int32_t kSides[6] = {4, 5, 6, 8, 10, 12};
        // 48-53 and 54-59 run through the same six sides, so the remainder serves both: 56 gives
        // index 2, side 6, and a 13x13 level takes 3 x 3 x 16 = 144 bytes.
        return Blocks(width, height, kSides[(format - 48) % 6], 16);
    }
    // Sides near the int limit of a 16-byte format pass 2^63: such a level answers the largest
    // size, which no caller can hold.
    int64_t bytes;
    // Formats with a 0 in the byte table end here too and answer 0.
    if (__builtin_mul_overflow(static_cast<int64_t>(height) * width, GetBytesPerPixel(format), &bytes))
        return INT64_MAX;
    return bytes;
}

int64_t ComputeMipChainSize(int32_t width, int32_t height, int32_t format, int32_t levels)
{
    int64_t total = 0;
    // An int side has at most 31 levels, and the bound also keeps the shifts within the type.
    // Sides stop at 1: 8x2 in format 4 with 4 levels is 64 + 16 + 8 + 4 = 92 bytes. A sum past the
    // 64-bit range answers INT64_MAX.
    for (int32_t i = 0; i < levels && i < 31; ++i)
        if (__builtin_add_overflow(total, ComputeImageSize(std::max(width >> i, 1), std::max(height >> i, 1), format), &total))
            return INT64_MAX;
    return total;
}

int32_t CalculateMipMapCount(uint32_t width, uint32_t height, uint32_t depth)
{
    const uint32_t all = width | height | depth;   // the highest set bit of the largest side
    // 256x64 combines to 320, whose highest bit is 8, giving 9 levels. Zero is tested first
    // because __builtin_clz is undefined for it.
    return all == 0 ? 0 : 32 - __builtin_clz(all);
}

int32_t NextPowerOfTwo(int32_t value)
{
    if (value <= 1)
        return 1;
    const int32_t exponent = CeilLog2(value);
    return exponent >= 31 ? value : (1 << exponent);   // past 2^30 no larger int power exists
}

// Compares sides rounded up to powers of two and takes the longer distance: 1024x512 to 200x200
// gives max(10 - 8, 9 - 8) = 2. The other side may then fall below the target, here 128 against
// 200. A larger target answers 0.
int32_t GetMipLevelDistance(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth, int32_t targetHeight)
{
    const int32_t across = CeilLog2(sourceWidth) - CeilLog2(targetWidth);
    const int32_t down = CeilLog2(sourceHeight) - CeilLog2(targetHeight);
    return std::max(0, std::max(across, down));
}

namespace
{
constexpr PixelFormatChannel kNone = {0, 0, 0};

constexpr PixelFormatChannel Bits(int32_t bits, int32_t shift)
{
    // Bits(5, 11) gives the mask 0xF800. The bit count must stay below 32 for the shift to be
    // defined.
    return {bits, shift, ((1u << bits) - 1u) << shift};
}

constexpr PixelFormatChannel Component(int32_t index)
{
    return {1, index, 1u << index};
}

// Arguments run alpha, red, green, blue, in the order of the record's fields after luminance,
// which stays absent.
constexpr PixelFormatDescriptor Integer(int32_t bytes, PixelFormatChannel a, PixelFormatChannel r,
                                        PixelFormatChannel g, PixelFormatChannel b)
{
    return {1, 0, 0, bytes, kNone, a, r, g, b};
}

constexpr PixelFormatDescriptor Floating(bool half, int32_t bytes, PixelFormatChannel a, PixelFormatChannel r,
                                         PixelFormatChannel g, PixelFormatChannel b)
{
    return {0, static_cast<uint8_t>(half ? 0 : 1), static_cast<uint8_t>(half ? 1 : 0), bytes, kNone, a, r, g, b};
}

constexpr PixelFormatDescriptor kRGBA32 = Integer(4, Bits(8, 24), Bits(8, 0), Bits(8, 8), Bits(8, 16));
// The 1-byte luminance format of the converters has its own 1-byte record, so that a clear or a
// flip of such an image touches one byte a pixel.
constexpr PixelFormatDescriptor kLuminance8 = {1, 0, 0, 1, Bits(8, 0), kNone, kNone, kNone, kNone};

struct DescriptorEntry
{
    int32_t format;
    PixelFormatDescriptor descriptor;
};

// Shifts count from the lowest bit of the pixel read as a little-endian integer, so format 4 has
// red in byte 0 and format 5 has alpha there.
constexpr DescriptorEntry kDescriptors[] = {
    {1, Integer(1, Bits(8, 0), kNone, kNone, kNone)},
    {2, Integer(2, Bits(4, 12), Bits(4, 8), Bits(4, 4), Bits(4, 0))},
    {3, Integer(3, kNone, Bits(8, 0), Bits(8, 8), Bits(8, 16))},
    {4, kRGBA32},
    {5, Integer(4, Bits(8, 0), Bits(8, 8), Bits(8, 16), Bits(8, 24))},
    {7, Integer(2, kNone, Bits(5, 11), Bits(6, 5), Bits(5, 0))},
    {8, Integer(3, kNone, Bits(8, 16), Bits(8, 8), Bits(8, 0))},
    {13, Integer(2, Bits(4, 0), Bits(4, 12), Bits(4, 8), Bits(4, 4))},
    {14, Integer(4, Bits(8, 24), Bits(8, 16), Bits(8, 8), Bits(8, 0))},
    {62, Integer(2, kNone, Bits(8, 8), Bits(8, 0), kNone)},
    {63, Integer(1, kNone, Bits(8, 0), kNone, kNone)},
    {1000, Integer(4, Bits(8, 0), Bits(8, 24), Bits(8, 16), Bits(8, 8))},
    {1001, kLuminance8},
    {1002, Integer(2, Bits(1, 15), Bits(5, 10), Bits(5, 5), Bits(5, 0))},
    {6, Floating(false, 16, Component(0), Component(1), Component(2), Component(3))},
    {18, Floating(false, 4, kNone, Component(0), kNone, kNone)},
    {19, Floating(false, 8, kNone, Component(0), Component(1), kNone)},
    {23, Floating(false, 12, kNone, Component(0), Component(1), Component(2))},
    {20, Floating(false, 16, Component(3), Component(0), Component(1), Component(2))},
    {15, Floating(true, 2, kNone, Component(0), kNone, kNone)},
    {16, Floating(true, 4, kNone, Component(0), Component(1), kNone)},
    {17, Floating(true, 8, Component(3), Component(0), Component(1), Component(2))},
};
}  // namespace

const PixelFormatDescriptor& GetPixelFormatDescriptor(int32_t format)
{
    for (const DescriptorEntry& entry : kDescriptors)
        if (entry.format == format)
            return entry.descriptor;
    // The fallback also reaches formats of another size: 9 gets a 4-byte record although its
    // pixels take 2 bytes. Sizes belong to GetImageBytesPerPixel.
    return kRGBA32;
}

int32_t GetImageBytesPerPixel(int32_t format)
{
    switch (format)
    {
        case kTexFormatRGBA64Converter: return 4;
        case kTexFormatLuminance8Converter: return 1;
        case kTexFormatAlpha16Converter: return 2;
        default: return GetBytesPerPixel(format);
    }
}
