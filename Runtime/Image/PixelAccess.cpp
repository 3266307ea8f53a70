/*
 * Converts pixels between their stored formats and RGBA colours, as bytes or floats, one at a time
 * or by rectangle. Reads of plain formats go through Unpack32 and UnpackColor and writes through
 * Pack32 and PackColor, each switching on the numeric format. Compressed images are first decoded
 * by DecompressImageRegion into a temporary RGBA32 buffer, which whoever asked for it must release
 * with FreeDecompressedRegion. Single reads that fail log a message and return white, while
 * rectangle calls return false. The end of the code computes HDR decode vectors and rebuilds
 * normal maps in place.
 */
#include "Runtime/Image/PixelAccess.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Image/PixelBytes.h"
#include "Runtime/Image/TextureDecompression.h"

namespace
{
using namespace pixelbytes;

// Logged when a pixel cannot be read; kMessageB is its counterpart for writing.
const char* const kMessageA =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, RGBAFloat, RGBAHalf or one of "
    "supported compressed formats.";
const char* const kMessageB = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";

// The result of the single-pixel and bilinear reads when they fail.
const ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// q(x, n): 0 for negative or NaN, else trunc(min(x, 1) x n + 0.5).
inline uint32_t Quantize(float x, uint32_t n)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up as
    // 0.
    if (!(x >= 0.0f))
        return 0;
    // Adding 0.5 before truncating rounds to nearest: Quantize(0.5, 255) is trunc(128.0) = 128,
    // and anything from 1 upward gives n.
    return static_cast<uint32_t>((x < 1.0f ? x : 1.0f) * static_cast<float>(n) + 0.5f);
}

// Formats that DecompressImageRegion can decode one row of blocks at a time, so a small rectangle
// costs just the blocks it touches.
bool IsPartiallyDecodable(int32_t format)
{
    return format == 34 || (format >= 45 && format <= 59);
}

// These are kept apart from the formats above because a texel depends on neighbouring blocks, so
// the image has to be decoded as a whole.
bool IsPVRTC(int32_t format)
{
    return format >= 30 && format <= 33;
}

// Declared early because the two unpackers call each other: UnpackColor hands byte formats to
// Unpack32, which hands float formats back. The two sets do not overlap, so the exchange ends
// after one step; a format added to both forwarding lists would recurse forever.
bool Unpack32(const uint8_t* p, int32_t format, ColorRGBA32& out);

// Reads one pixel as floats. Channels the format does not store come out as 1, and an unknown
// format returns false with out untouched.
bool UnpackColor(const uint8_t* p, int32_t format, ColorRGBAf& out)
{
    switch (format)
    {
        case 1: case 3: case 4: case 5: case 8: case 14:
        {
            ColorRGBA32 c;
            // The result can be ignored since Unpack32 handles each format of this case itself.
            Unpack32(p, format, c);
            out = ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
            return true;
        }
        case 2:
        {
            // From the top nibble down the order is a, r, g, b: 0xF840 gives a = 1, r = 8/15, g =
            // 4/15, b = 0.
            const uint32_t v = Load16(p);
            const float k = 1.0f / 15.0f;
            out = ColorRGBAf(((v >> 8) & 15) * k, ((v >> 4) & 15) * k, (v & 15) * k, (v >> 12) * k);
            return true;
        }
        case 13:
        {
            // Same nibbles as format 2 but in the order r, g, b, a, so alpha sits in the lowest
            // four bits.
            const uint32_t v = Load16(p);
            const float k = 1.0f / 15.0f;
            out = ColorRGBAf((v >> 12) * k, ((v >> 8) & 15) * k, ((v >> 4) & 15) * k, (v & 15) * k);
            return true;
        }
        case 7:
        {
            // Red and blue have five bits and green six, so each is divided by its own maximum (31
            // or 63) for a full field to reach 1.
            const uint32_t v = Load16(p);
            out = ColorRGBAf((v >> 11) * (1.0f / 31.0f), ((v >> 5) & 63) * (1.0f / 63.0f), (v & 31) * (1.0f / 31.0f), 1.0f);
            return true;
        }
        // Alpha is the first float in memory, hence the offsets 4, 8, 12, 0.
        case 6: out = ColorRGBAf(LoadFloat(p + 4), LoadFloat(p + 8), LoadFloat(p + 12), LoadFloat(p)); return true;
        case 15: out = ColorRGBAf(HalfToFloat(Load16(p)), 1.0f, 1.0f, 1.0f); return true;
        case 16: out = ColorRGBAf(HalfToFloat(Load16(p)), HalfToFloat(Load16(p + 2)), 1.0f, 1.0f); return true;
        case 17:
            out = ColorRGBAf(HalfToFloat(Load16(p)), HalfToFloat(Load16(p + 2)), HalfToFloat(Load16(p + 4)),
                             HalfToFloat(Load16(p + 6)));
            return true;
        case 18: out = ColorRGBAf(LoadFloat(p), 1.0f, 1.0f, 1.0f); return true;
        case 19: out = ColorRGBAf(LoadFloat(p), LoadFloat(p + 4), 1.0f, 1.0f); return true;
        case 20: out = ColorRGBAf(LoadFloat(p), LoadFloat(p + 4), LoadFloat(p + 8), LoadFloat(p + 12)); return true;
        case 22: out = DecodeRGB9E5(Load32(p)); return true;
        case 23: out = ColorRGBAf(LoadFloat(p), LoadFloat(p + 4), LoadFloat(p + 8), 1.0f); return true;
        default: return false;
    }
}

// Reads one pixel as bytes, with 255 for colour or alpha the byte formats lack; an unknown format
// returns false and leaves out as it was.
bool Unpack32(const uint8_t* p, int32_t format, ColorRGBA32& out)
{
    switch (format)
    {
        case 1: out = ColorRGBA32(255, 255, 255, p[0]); return true;
        case 3: out = ColorRGBA32(p[0], p[1], p[2], 255); return true;
        case 4: out = ColorRGBA32(p[0], p[1], p[2], p[3]); return true;
        case 5: out = ColorRGBA32(p[1], p[2], p[3], p[0]); return true;
        case 8: out = ColorRGBA32(p[2], p[1], p[0], 255); return true;
        case 14: out = ColorRGBA32(p[2], p[1], p[0], p[3]); return true;
        case 2:
        {
            const uint32_t v = Load16(p);
            // Multiplying by 17 repeats the nibble in both halves of the byte, so 8 becomes 136
            // (0x88) and 15 becomes exactly 255.
            out = ColorRGBA32(((v >> 8) & 15) * 17, ((v >> 4) & 15) * 17, (v & 15) * 17, (v >> 12) * 17);
            return true;
        }
        case 13:
        {
            const uint32_t v = Load16(p);
            out = ColorRGBA32((v >> 12) * 17, ((v >> 8) & 15) * 17, ((v >> 4) & 15) * 17, (v & 15) * 17);
            return true;
        }
        case 7:
        {
            const uint32_t v = Load16(p);
            const uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
            // The top bits of each field are copied into the empty low bits so that the full range
            // is reached: r = 31 gives 248 | 7 = 255, and r = 16 gives 128 | 4 = 132.
            out = ColorRGBA32(static_cast<uint8_t>(r << 3 | r >> 2), static_cast<uint8_t>(g << 2 | g >> 4),
                              static_cast<uint8_t>(b << 3 | b >> 2), 255);
            return true;
        }
        // Float formats are decoded by UnpackColor first and then reduced to bytes channel by
        // channel.
        case 6: case 15: case 16: case 17: case 18: case 19: case 20: case 22: case 23:
        {
            ColorRGBAf c;
            UnpackColor(p, format, c);
            out = ColorRGBA32(FloatToByte(c.r), FloatToByte(c.g), FloatToByte(c.b), FloatToByte(c.a));
            return true;
        }
        default: return false;
    }
}

// Writes one byte colour. Formats 6 and 22 are absent here and return false, although PackColor
// writes them; 1000 and 1002 can be written but neither unpacker reads them.
bool Pack32(uint8_t* p, const ColorRGBA32& c, int32_t format)
{
    const uint32_t r = c.r, g = c.g, b = c.b, a = c.a;
    switch (format)
    {
        case 1: p[0] = c.a; return true;
        case 3: p[0] = c.r; p[1] = c.g; p[2] = c.b; return true;
        case 4: p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a; return true;
        case 5: p[0] = c.a; p[1] = c.r; p[2] = c.g; p[3] = c.b; return true;
        case 8: p[0] = c.b; p[1] = c.g; p[2] = c.r; return true;
        case 14: p[0] = c.b; p[1] = c.g; p[2] = c.r; p[3] = c.a; return true;
        case 1000: p[0] = c.a; p[1] = c.b; p[2] = c.g; p[3] = c.r; return true;
        // The 16-bit cases drop the low bits instead of rounding. A byte of 15 becomes nibble 0
        // here, while PackColor given 15/255 rounds it to 1.
        case 2: Store16(p, (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4); return true;
        case 13: Store16(p, (r >> 4) << 12 | (g >> 4) << 8 | (b >> 4) << 4 | a >> 4); return true;
        case 7: Store16(p, (r >> 3) << 11 | (g >> 2) << 5 | b >> 3); return true;
        // Alpha keeps just its top bit, so it is set from 128 upward.
        case 1002: Store16(p, (a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3); return true;
        case 15: case 16: case 17:
        {
            const float k = 1.0f / 255.0f;
            const float v[4] = {r * k, g * k, b * k, a * k};
            // The number of leading channels stored, in the order r, g, b, a; the rest are
            // dropped.
            const int32_t n = format == 15 ? 1 : format == 16 ? 2 : 4;
            for (int32_t i = 0; i < n; ++i)
                Store16(p + 2 * i, FloatToHalfFast(v[i]));
            return true;
        }
        case 18: case 19: case 20: case 23:
        {
            const float k = 1.0f / 255.0f;
            const float v[4] = {r * k, g * k, b * k, a * k};
            // Format 23 is the three-channel one and falls to the last choice.
            const int32_t n = format == 18 ? 1 : format == 19 ? 2 : format == 20 ? 4 : 3;
            for (int32_t i = 0; i < n; ++i)
                StoreFloat(p + 4 * i, v[i]);
            return true;
        }
        default: return false;
    }
}

// Writes one float colour. Integer formats clamp and round through Quantize, whereas the float
// formats 6, 18, 19, 20 and 23 store the values unclamped.
bool PackColor(uint8_t* p, const ColorRGBAf& c, int32_t format)
{
    switch (format)
    {
        case 1: p[0] = static_cast<uint8_t>(Quantize(c.a, 255)); return true;
        case 3: case 4: case 5: case 8: case 14: case 1000:
            // Rounding to bytes happens here and Pack32 then just arranges them, so the byte order
            // of these formats is defined in one place.
            return Pack32(p,
                          ColorRGBA32(static_cast<uint8_t>(Quantize(c.r, 255)), static_cast<uint8_t>(Quantize(c.g, 255)),
                                      static_cast<uint8_t>(Quantize(c.b, 255)), static_cast<uint8_t>(Quantize(c.a, 255))),
                          format);
        case 2: Store16(p, Quantize(c.a, 15) << 12 | Quantize(c.r, 15) << 8 | Quantize(c.g, 15) << 4 | Quantize(c.b, 15)); return true;
        case 13: Store16(p, Quantize(c.r, 15) << 12 | Quantize(c.g, 15) << 8 | Quantize(c.b, 15) << 4 | Quantize(c.a, 15)); return true;
        case 7: Store16(p, Quantize(c.r, 31) << 11 | Quantize(c.g, 63) << 5 | Quantize(c.b, 31)); return true;
        // With a maximum of 1, Quantize sets the alpha bit from 0.5 upward.
        case 1002: Store16(p, Quantize(c.a, 1) << 15 | Quantize(c.r, 31) << 10 | Quantize(c.g, 31) << 5 | Quantize(c.b, 31)); return true;
        case 6: StoreFloat(p, c.a); StoreFloat(p + 4, c.r); StoreFloat(p + 8, c.g); StoreFloat(p + 12, c.b); return true;
        case 15: case 16: case 17:
        {
            const float v[4] = {c.r, c.g, c.b, c.a};
            const int32_t n = format == 15 ? 1 : format == 16 ? 2 : 4;
            for (int32_t i = 0; i < n; ++i)
                Store16(p + 2 * i, FloatToHalfFast(v[i]));
            return true;
        }
        case 18: case 19: case 20: case 23:
        {
            const float v[4] = {c.r, c.g, c.b, c.a};
            const int32_t n = format == 18 ? 1 : format == 19 ? 2 : format == 20 ? 4 : 3;
            for (int32_t i = 0; i < n; ++i)
                StoreFloat(p + 4 * i, v[i]);
            return true;
        }
        case 22:
        {
            // Alpha is not stored; DecodeRGB9E5 returns it as 1.
            const uint32_t word = EncodeRGB9E5(c.r, c.g, c.b);
            // Copying the bytes avoids requiring p to be aligned for a 32-bit store.
            std::memcpy(p, &word, 4);
            return true;
        }
        default: return false;
    }
}

// Clamped or repeating coordinate (64-bit steps, so that extreme values cannot overflow).
int32_t WrapCoordinate(int32_t c, int32_t size, bool clamp)
{
    if (c >= 0 && c < size)
        return c;
    // An empty size yields 0 in both modes, so callers still have to reject empty images
    // themselves.
    if (clamp)
        return size < 1 || c < 0 ? 0 : std::min(c, size - 1);
    if (size < 1)
        return 0;
    int64_t v = c;
    // Adds enough whole sizes to make a negative value non-negative, because % would keep the
    // sign. With size 4, -5 gets 2 x 4 added and becomes 3; -4 becomes 4, which the final % turns
    // into 0.
    if (v < 0)
        v += (1 - v / size) * static_cast<int64_t>(size);
    return static_cast<int32_t>(v % size);
}

bool IsCompressedPixelFormat(int32_t format)
{
    return IsCompressedTextureFormat(format);
}

// Reads a pixel of an uncompressed image; false (and message A) when there is none.
bool ReadPixel(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y, ColorRGBAf& out)
{
    // The view wants a mutable pointer, hence the cast; the pixels are just read through it.
    const PixelBufferView view(width, height, GetRowBytesFromWidthAndFormat(width, format), format,
                               const_cast<uint8_t*>(data));
    // The order matters: the null and range tests run before the pixel address is formed and read.
    if (view.data != nullptr && x >= 0 && y >= 0 && x < width && y < height &&
        UnpackColor(view.GetRow(y) + static_cast<int64_t>(x) * GetImageBytesPerPixel(format), format, out))
        return true;
    ErrorString(kMessageA);
    return false;
}

// Bounds of a rectangle read; false after the message.
bool CheckReadRectangle(int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (w <= 0 || h <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // Summed in 64 bits, since x = INT32_MAX with w = 1 would overflow an int32_t and could slip
    // past the comparison.
    const int64_t right = static_cast<int64_t>(x) + w, bottom = static_cast<int64_t>(y) + h;
    if (x < 0 || y < 0 || right < 0 || bottom < 0 || right > width || bottom > height)
    {
        // Each failing test overwrites the text, so with several violations the last one is
        // reported: a negative x together with a bottom edge past the height logs the height.
        char text[255];
        text[0] = 0;
        if (x < 0)
            snprintf(text, sizeof(text), "Texture rectangle is out of bounds (%d < 0)", x);
        if (y < 0)
            snprintf(text, sizeof(text), "Texture rectangle is out of bounds (%d < 0)", y);
        if (right > width)
            snprintf(text, sizeof(text), "Texture rectangle is out of bounds (%d + %d > %d)", x, w, width);
        if (bottom > height)
            snprintf(text, sizeof(text), "Texture rectangle is out of bounds (%d + %d > %d)", y, h, height);
        if (text[0] == 0)
            snprintf(text, sizeof(text), "Texture rectangle is out of bounds");
        ErrorString(text);
        return false;
    }
    return true;
}

// Shared by both rectangle readers. The store callback converts one source pixel into one output
// element and gets the format of that source pixel, which is RGBA32, not the image's own format,
// once a block image has been decoded. The output is packed w elements to a row and must have room
// for w x h.
template <typename Out, typename Store>
bool ReadRectangle(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y, int32_t w,
                   int32_t h, Out* out, Store store)
{
    if (!CheckReadRectangle(width, height, x, y, w, h))
        return false;
    switch (format)
    {
        // Formats read straight from the image. The list is shorter than what the unpackers know:
        // 2 and 13, for example, can be read one pixel at a time but are refused here.
        case 1: case 3: case 4: case 5: case 7: case 14: case 17: case 20: case 22:
        {
            // Null data leaves the switch and ends in one of the errors at the bottom.
            if (data == nullptr)
                break;
            const int32_t bpp = GetImageBytesPerPixel(format);
            // Rows are taken to follow each other without padding.
            const int64_t rowBytes = static_cast<int64_t>(width) * bpp;
            for (int32_t i = 0; i < h; ++i)
            {
                const uint8_t* p = data + (static_cast<int64_t>(y) + i) * rowBytes + static_cast<int64_t>(x) * bpp;
                Out* o = out + static_cast<int64_t>(i) * w;
                for (int32_t j = 0; j < w; ++j, p += bpp)
                    store(o[j], p, format);
            }
            return true;
        }
        default:
            break;
    }
    // PVRTC is accepted just for a rectangle covering the whole image, since the whole image is
    // decoded anyway.
    if (data != nullptr && (IsPartiallyDecodable(format) || (IsPVRTC(format) && x == 0 && y == 0 && w == width && h == height)))
    {
        // The region usually starts before (x, y) and is larger than asked, so its origin is
        // subtracted from each coordinate below. With 4-texel blocks and x = 5 the region starts
        // at 4, and the first wanted texel is in column 1.
        DecompressedRegion region = DecompressImageRegion(data, width, height, format, x, y, w, h);
        if (region.pixels == nullptr)
            return false;
        for (int32_t i = 0; i < h; ++i)
            for (int32_t j = 0; j < w; ++j)
                store(out[static_cast<int64_t>(i) * w + j],
                      region.pixels + ((static_cast<int64_t>(y) + i - region.y0) * region.regionWidth + (x + j - region.x0)) * 4,
                      kTexFormatRGBA32);
        // The buffer belongs to this function once decoding succeeds, and the colours have been
        // copied out by now.
        FreeDecompressedRegion(region);
        return true;
    }
    if (IsCompressedPixelFormat(format))
    {
        ErrorString("Cannot access pixel data of compressed texture formats which cannot be partially decompressed (such as Crunch).");
        return false;
    }
    ErrorString(kMessageA);
    return false;
}
}  // namespace

float HalfToFloatExact(uint16_t half)
{
    return HalfToFloat(half);
}

// Uses the same conversion as Pack32 and PackColor, so values converted here match the halves they
// store.
uint16_t FloatToHalfTruncating(float value)
{
    return FloatToHalfFast(value);
}

ColorRGBAf DecodeRGB9E5(uint32_t word)
{
    // The five top bits hold the shared exponent. The 24 is the bias of 15 plus the 9 mantissa
    // bits: field 16 gives a scale of 1/256, so a mantissa of 256 decodes to 1.0.
    const float scale = std::ldexp(1.0f, static_cast<int>(word >> 27) - 24);
    return ColorRGBAf(static_cast<float>(word & 511) * scale, static_cast<float>((word >> 9) & 511) * scale,
                      static_cast<float>((word >> 18) & 511) * scale, 1.0f);
}

// Packs three floats into 9-bit mantissas under one 5-bit exponent, chosen so that the largest
// channel fits.
uint32_t EncodeRGB9E5(float r, float g, float b)
{
    // 65408 is 511 x 128, the largest value the format holds. NaN fails the comparison and becomes
    // 0 like the negatives.
    auto clampChannel = [](float v) { return v > 0.0f ? std::min(v, 65408.0f) : 0.0f; };
    const float c[3] = {clampChannel(r), clampChannel(g), clampChannel(b)};
    const float largest = std::max(c[0], std::max(c[1], c[2]));
    uint32_t bits;
    std::memcpy(&bits, &largest, 4);
    // Takes the power of two straight from the float's exponent bits. The floor of -16 keeps the
    // stored field from going below 0; black has exponent bits of 0 and lands there.
    int32_t exponent = std::max(-16, static_cast<int32_t>((bits >> 23) & 0xFF) - 127);
    double divisor = std::ldexp(1.0, exponent - 8);
    // Rounding can push the largest mantissa to 512, which needs a tenth bit, so the exponent goes
    // up by one. For 1.999 the first try gives 512; with the doubled divisor it becomes 256.
    if (std::floor(largest / divisor + 0.5) == 512.0)
    {
        divisor *= 2.0;
        exponent += 1;
    }
    uint32_t m[3];
    // All channels use the divisor of the largest one, so a small channel beside a bright one
    // loses precision or becomes 0.
    for (int32_t i = 0; i < 3; ++i)
        m[i] = std::min(511u, static_cast<uint32_t>(std::floor(c[i] / divisor + 0.5)));
    // The exponent lies between -16 and 15 here, so the field is 0 to 31 and fits the top five
    // bits.
    return m[0] | m[1] << 9 | m[2] << 18 | static_cast<uint32_t>(exponent + 16) << 27;
}

// A null pixel or an unsupported format is logged and gives opaque white.
ColorRGBA32 UnpackPixelToRGBA32(const uint8_t* pixel, int32_t format)
{
    ColorRGBA32 out(255, 255, 255, 255);
    if (pixel == nullptr || !Unpack32(pixel, format, out))
        ErrorString(kMessageA);
    return out;
}

ColorRGBAf UnpackPixelToColor(const uint8_t* pixel, int32_t format)
{
    ColorRGBAf out = kWhite;
    if (pixel == nullptr || !UnpackColor(pixel, format, out))
        ErrorString(kMessageA);
    return out;
}

// On failure the message is logged and the pixel is left unwritten.
void PackPixelFromRGBA32(uint8_t* pixel, const ColorRGBA32& color, int32_t format)
{
    if (pixel == nullptr || !Pack32(pixel, color, format))
        ErrorString(kMessageB);
}

// Accepts more formats than the byte version, namely 6 and 22, and rounds where that one
// truncates.
void PackPixelFromColor(uint8_t* pixel, const ColorRGBAf& color, int32_t format)
{
    if (pixel == nullptr || !PackColor(pixel, color, format))
        ErrorString(kMessageB);
}

// Coordinates outside the image are clamped or wrapped, not rejected, so a write always lands on
// some pixel of a non-empty image. Null data returns without a message.
void SetImagePixel(const PixelBufferView& view, int32_t x, int32_t y, bool clamp, const ColorRGBAf& color)
{
    if (view.data == nullptr)
        return;
    x = WrapCoordinate(x, view.width, clamp);
    y = WrapCoordinate(y, view.height, clamp);
    PackPixelFromColor(view.GetRow(y) + static_cast<int64_t>(x) * GetImageBytesPerPixel(view.format), color, view.format);
}

ColorRGBAf GetImagePixel(const uint8_t* data, int32_t width, int32_t height, int32_t format, bool clamp, int32_t x,
                         int32_t y)
{
    x = WrapCoordinate(x, width, clamp);
    y = WrapCoordinate(y, height, clamp);
    if (IsPartiallyDecodable(format))
    {
        // Checked here because the wrapped coordinates are 0 for an empty image and would look
        // valid.
        if (data == nullptr || width < 1 || height < 1)
        {
            ErrorString(kMessageA);
            return kWhite;
        }
        // A 1 x 1 request decodes the single block holding the pixel, with an allocation and a
        // free each time; for many pixels GetImagePixels is far cheaper.
        DecompressedRegion region = DecompressImageRegion(data, width, height, format, x, y, 1, 1);
        if (region.pixels == nullptr)
            return kWhite;
        const uint8_t* p = region.pixels + (static_cast<int64_t>(y - region.y0) * region.regionWidth + (x - region.x0)) * 4;
        const ColorRGBAf c(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
        FreeDecompressedRegion(region);
        return c;
    }
    if (IsCompressedPixelFormat(format))
    {
        ErrorString(kMessageA);
        return kWhite;
    }
    ColorRGBAf c;
    return ReadPixel(data, width, height, format, x, y, c) ? c : kWhite;
}

ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int32_t width, int32_t height, int32_t format, bool clamp,
                                 float u, float v)
{
    const float fx = static_cast<float>(width) * u, fy = static_cast<float>(height) * v;
    auto floorOf = [](float f) -> int32_t {
        // Far outside any image: keep the conversion defined.
        if (!(f > -2.0e9f && f < 2.0e9f))
            return 0;
        // The cast truncates toward zero, so negatives are moved down first: -0.25 becomes about
        // -1.25 and truncates to -1, which leaves a fraction of 0.75.
        return f >= 0.0f ? static_cast<int32_t>(f) : static_cast<int32_t>(f - 0.99999994f);
    };
    const int32_t x0 = floorOf(fx), y0 = floorOf(fy);
    const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    ColorRGBAf c[4];   // c00, c10, c01, c11
    if (IsPartiallyDecodable(format))
    {
        // When all four texels lie inside the image, one decode serves them all, even if they
        // straddle several blocks. GetImagePixels fills them row by row, which is already the
        // order of c.
        if (x0 >= 0 && y0 >= 0 && x0 + 1 < width && y0 + 1 < height)
        {
            ColorRGBAf quad[4];
            if (!GetImagePixels(data, width, height, format, x0, y0, 2, 2, quad))
                return kWhite;
            c[0] = quad[0]; c[1] = quad[1]; c[2] = quad[2]; c[3] = quad[3];
        }
        else
        {
            // At the border each neighbour is clamped or wrapped separately, since with repeating
            // they may lie on opposite sides of the image.
            c[0] = GetImagePixel(data, width, height, format, clamp, x0, y0);
            c[1] = GetImagePixel(data, width, height, format, clamp, x0 + 1, y0);
            c[2] = GetImagePixel(data, width, height, format, clamp, x0, y0 + 1);
            c[3] = GetImagePixel(data, width, height, format, clamp, x0 + 1, y0 + 1);
        }
    }
    else if (IsCompressedPixelFormat(format))
    {
        ErrorString(kMessageA);
        return kWhite;
    }
    else
    {
        // Both columns and both rows are resolved once; below, the low bit of k picks the column
        // and the high bit the row, matching the order of c.
        const int32_t xs[2] = {WrapCoordinate(x0, width, clamp), WrapCoordinate(x0 == INT32_MAX ? x0 : x0 + 1, width, clamp)};
        const int32_t ys[2] = {WrapCoordinate(y0, height, clamp), WrapCoordinate(y0 == INT32_MAX ? y0 : y0 + 1, height, clamp)};
        for (int32_t k = 0; k < 4; ++k)
            if (!ReadPixel(data, width, height, format, xs[k & 1], ys[k >> 1], c[k]))
                return kWhite;
    }
    // Blends along x in the upper and lower pair, then between them along y. With tx = 0.25 and ty
    // = 0, values 0 and 1 give 0.25.
    auto lerp2 = [&](float a00, float a10, float a01, float a11) {
        return (a00 * (1.0f - tx) + a10 * tx) * (1.0f - ty) + (a01 * (1.0f - tx) + a11 * tx) * ty;
    };
    return ColorRGBAf(lerp2(c[0].r, c[1].r, c[2].r, c[3].r), lerp2(c[0].g, c[1].g, c[2].g, c[3].g),
                      lerp2(c[0].b, c[1].b, c[2].b, c[3].b), lerp2(c[0].a, c[1].a, c[2].a, c[3].a));
}

bool GetImagePixels(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y, int32_t w,
                    int32_t h, ColorRGBAf* out)
{
    return ReadRectangle(data, width, height, format, x, y, w, h, out,
                         [](ColorRGBAf& o, const uint8_t* p, int32_t f) {
                             // The first three cases give the same result as UnpackColor and
                             // merely skip its detour through a byte colour.
                             switch (f)
                             {
                                 case 1: o = ColorRGBAf(1.0f, 1.0f, 1.0f, p[0] / 255.0f); break;
                                 case 3: o = ColorRGBAf(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f); break;
                                 case 4: o = ColorRGBAf(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f); break;
                                 default: UnpackColor(p, f, o); break;
                             }
                         });
}

bool GetImagePixels32(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                      int32_t w, int32_t h, ColorRGBA32* out)
{
    return ReadRectangle(data, width, height, format, x, y, w, h, out,
                         [](ColorRGBA32& o, const uint8_t* p, int32_t f) {
                             // The bytes are already in r, g, b, a order, so this relies on
                             // ColorRGBA32 having that same four-byte layout.
                             if (f == 4)
                                 std::memcpy(&o, p, 4);
                             else
                                 Unpack32(p, f, o);
                         });
}

// Writes a rectangle from colours packed w to a row. All checks come before the first write, so a
// false result means the image is unchanged.
bool SetImagePixels(uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y, int32_t w,
                    int32_t h, int64_t colorCount, const ColorRGBAf* colors)
{
    if (IsCompressedPixelFormat(format))
    {
        ErrorString(kMessageB);
        return false;
    }
    if (w <= 0 || h <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // The product is formed in 64 bits so that a huge w x h cannot wrap to a small number and
    // pass.
    if (colorCount < static_cast<int64_t>(w) * h || colors == nullptr)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    const int64_t right = static_cast<int64_t>(x) + w, bottom = static_cast<int64_t>(y) + h;
    if (x < 0 || y < 0 || right < 0 || bottom < 0 || bottom > height || right > width)
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    switch (format)
    {
        // Each format listed is one PackColor supports, which is why its result is not checked in
        // the loop; keep that true when extending the list.
        case 1: case 3: case 4: case 5: case 7: case 15: case 16: case 17: case 18: case 19: case 20: case 22:
            break;
        default:
            ErrorString(kMessageB);
            return false;
    }
    if (data == nullptr)
        return false;
    const int32_t bpp = GetImageBytesPerPixel(format);
    const int64_t rowBytes = static_cast<int64_t>(width) * bpp;
    for (int32_t i = 0; i < h; ++i)
    {
        uint8_t* p = data + (static_cast<int64_t>(y) + i) * rowBytes + static_cast<int64_t>(x) * bpp;
        const ColorRGBAf* c = colors + static_cast<int64_t>(i) * w;
        for (int32_t j = 0; j < w; ++j, p += bpp)
            PackColor(p, c[j], format);
    }
    return true;
}

// Decodes the blocks covering a rectangle into a new RGBA32 buffer. Null pixels in the result mean
// failure; otherwise the caller owns the buffer. The size of data is not passed, so it must hold
// the complete level.
DecompressedRegion DecompressImageRegion(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x,
                                         int32_t y, int32_t w, int32_t h)
{
    DecompressedRegion region;
    if (data == nullptr || width < 1 || height < 1 || x < 0 || y < 0 || w < 1 || h < 1)
        return region;
    if (IsPVRTC(format))
    {
        // The requested rectangle is ignored for PVRTC: the buffer holds the whole image, and
        // callers index it by image coordinates.
        const uint64_t bytes = ComputeLevelByteSize(width, height, kTexFormatRGBA32);
        region.pixels = static_cast<uint8_t*>(VEXRA_MALLOC_NULL(MemLabel::TempAlloc, bytes, 16));
        if (region.pixels == nullptr)
            return region;
        region.blockSize = width;
        region.regionWidth = width;
        region.regionHeight = height;
        if (!DecompressTextureBlocks(format, kTexFormatRGBA32, width, height, data,
                                     static_cast<size_t>(ComputeLevelByteSize(width, height, format)), width, height,
                                     region.pixels))
            FreeDecompressedRegion(region);
        return region;
    }
    const int32_t side = GetCompressedBlockSide(format);
    // Bytes per block, which the offsets below depend on; a new format in IsPartiallyDecodable
    // needs its size to be right here.
    const int32_t blockBytes = format == 34 || format == 45 || format == 46 ? 8 : 16;
    region.blockSize = side;
    // The rectangle is widened to whole blocks. With side 4, x = 5 and w = 6, the start becomes 4
    // and the width (11 - 4 + 3) / 4 * 4 = 8, covering columns 4 to 11.
    region.x0 = x - x % side;
    region.y0 = y - y % side;
    const int64_t right = static_cast<int64_t>(x) + w, bottom = static_cast<int64_t>(y) + h;
    region.regionWidth = static_cast<int32_t>((right - region.x0 + side - 1) / side * side);
    region.regionHeight = static_cast<int32_t>((bottom - region.y0 + side - 1) / side * side);
    region.pixels = static_cast<uint8_t*>(VEXRA_MALLOC_NULL(
        MemLabel::TempAlloc, ComputeLevelByteSize(region.regionWidth, region.regionHeight, kTexFormatRGBA32), 16));
    if (region.pixels == nullptr)
        return region;
    // Block rows are whole rows of blocks of the image (ceil(width / side) each).
    const int64_t across = (static_cast<int64_t>(width) + side - 1) / side;
    const int64_t down = (static_cast<int64_t>(height) + side - 1) / side;
    const int64_t levelBytes = across * down * blockBytes;
    // Each pass decodes one row of blocks, since the blocks of the region are contiguous in the
    // source just within a row.
    for (int32_t r = region.y0; r < region.y0 + region.regionHeight; r += side)
    {
        // Skips the block rows above and the blocks to the left. With 4 blocks across, side 4 and
        // 16 bytes a block, a start of (4, 8) gives 2 x 4 x 16 + 16 = 144.
        const int64_t offset = (r / side) * across * blockBytes + (region.x0 / side) * blockBytes;
        uint8_t* out = region.pixels + static_cast<int64_t>(r - region.y0) * region.regionWidth * 4;
        // The offset is tested first because the remaining size is unsigned, and a negative
        // difference would turn into a huge one.
        if (offset >= levelBytes ||
            !DecompressTextureBlocks(format, kTexFormatRGBA32, region.regionWidth, side, data + offset,
                                     static_cast<size_t>(levelBytes - offset), region.regionWidth, side, out))
        {
            // Drops the rows decoded so far, so a caller never sees a partly filled region.
            FreeDecompressedRegion(region);
            return region;
        }
    }
    return region;
}

// Clearing the pointer makes a repeated call on the same region harmless and marks it as empty.
void FreeDecompressedRegion(DecompressedRegion& region)
{
    if (region.pixels != nullptr)
        VEXRA_FREE(MemLabel::TempAlloc, region.pixels);
    region.pixels = nullptr;
}

HdrDecodeVector ComputeHdrDecodeVector(int32_t encoding, int32_t linearFlag)
{
    switch (encoding)
    {
        // The linear multiplier is the other one raised to 2.2: 2 becomes about 4.5948, and in the
        // next case 5 becomes about 34.493.
        case 1: case 7: return linearFlag ? HdrDecodeVector{4.594794f, 1, 0, 0} : HdrDecodeVector{2, 1, 0, 0};
        case 2: case 5: return linearFlag ? HdrDecodeVector{34.493244f, 2.2f, 0, 1} : HdrDecodeVector{5, 1, 0, 1};
        case 4: return {2, 1, -1, 0};
        default: return {1, 1, 0, 0};
    }
}

namespace
{
// A linear piece near 0, a 2.4 power curve up to 1 and a plain 2.2 power above it. Exactly 1
// returns 1 without passing through pow.
float GammaToLinear(float t)
{
    if (t <= 0.04045f)
        return t / 12.92f;
    if (t < 1.0f)
        return std::pow((t + 0.055f) / 1.055f, 2.4f);
    if (t == 1.0f)
        return 1.0f;
    return std::pow(t, 2.2f);
}
}  // namespace

// With value = 1 this matches ComputeHdrDecodeVector up to rounding. Encoding 4 and the default
// ignore value.
HdrDecodeVector ComputeHdrDecodeVectorScaled(int32_t encoding, int32_t linearFlag, int32_t activeColorSpace, float value)
{
    // Used by encoding 0 and the non-linear branch of 2 and 5; the linearFlag branches convert
    // value themselves, whatever the active colour space.
    const float linearValue = activeColorSpace == 1 ? GammaToLinear(value) : value;
    switch (encoding)
    {
        case 0: return {linearValue, 1, 0, 0};
        // Doubling comes before the conversion, so value = 1 converts 2 by the 2.2 power and gives
        // about 4.5948, while value = 0.5 gives exactly 1.
        case 1: case 7: return linearFlag ? HdrDecodeVector{GammaToLinear(2 * value), 1, 0, 0} : HdrDecodeVector{2 * value, 1, 0, 0};
        case 2: case 5:
            return linearFlag ? HdrDecodeVector{GammaToLinear(value) * 34.493244f, 2.2f, 0, 1}
                              : HdrDecodeVector{5 * linearValue, 1, 0, 1};
        case 4: return {2, 1, -1, 0};
        default: return {1, 1, 0, 0};
    }
}

// Rebuilds a normal in place from x in byte 3 and y in byte 1, writing x, y, z, 255. It must run
// once per image: afterwards byte 3 is 255, and a second pass would take that for x.
void UnpackNormalMapXY(const PixelBufferView& view)
{
    if (view.data == nullptr || GetImageBytesPerPixel(view.format) != 4)
        return;
    uint8_t* p = view.data;
    // Pixels are walked as one run, so the rows of the view must have no padding between them.
    const int64_t count = static_cast<int64_t>(view.width) * view.height;
    for (int64_t i = 0; i < count; ++i, p += 4)
    {
        // Maps 0 to 255 onto -1 to 1; 128 gives about 0.004, as no byte maps exactly to 0.
        const float nx = 2.0f * p[3] / 255.0f - 1.0f;
        const float ny = 2.0f * p[1] / 255.0f - 1.0f;
        const float root = std::sqrt(1.0f - nx * nx - ny * ny);
        // If x and y are longer than a unit vector the root is NaN, which differs from itself, and
        // z becomes 0. Otherwise the fraction is cut off: x = y = 128 gives 254.996 and is stored
        // as 254.
        const uint8_t z = root == root ? static_cast<uint8_t>(std::min(255.0f, std::trunc(root * 255.0f))) : 0;
        const uint8_t x = p[3], y = p[1];
        p[0] = x;
        p[1] = y;
        p[2] = z;
        p[3] = 255;
    }
}
