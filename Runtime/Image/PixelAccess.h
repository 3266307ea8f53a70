#pragma once
// Pixel access by format: one pixel unpacked to or packed from the two colour types, pixels read
// and written with clamped or repeating coordinates, bilinear sampling, rectangles read and
// written with their bounds checks, regions of block-compressed images decoded block row by block
// row, the half-float and shared-exponent conversions, the decode vectors of encoded HDR textures
// and the unpacking of two-channel normal maps.
//
//     ColorRGBAf c = GetImagePixel(data, w, h, kTexFormatRGBA32, true, x, y);
//     dynamic_array<ColorRGBA32> out(w * h);
//     GetImagePixels32(data, w, h, format, 0, 0, w, h, out.data());
//
// Images given as (data, width, height, format) are tightly packed (row bytes = width x bytes per
// pixel) and hold the whole level (ComputeLevelByteSize); rectangles are row-major, element
// j + i x w is pixel (x + j, y + i). Bad requests are logged as errors and refused; nothing here
// throws or asserts on a caller's numbers.
#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Image/PixelBuffer.h"

// IEEE half to float (exact) and float to half, truncating (see FloatToHalfFast).
float HalfToFloatExact(uint16_t half);
uint16_t FloatToHalfTruncating(float value);
// Format 22: 9-bit mantissas of r, g and b with a shared 5-bit exponent.
ColorRGBAf DecodeRGB9E5(uint32_t word);
uint32_t EncodeRGB9E5(float r, float g, float b);

ColorRGBA32 UnpackPixelToRGBA32(const uint8_t* pixel, int32_t format);
ColorRGBAf UnpackPixelToColor(const uint8_t* pixel, int32_t format);
void PackPixelFromRGBA32(uint8_t* pixel, const ColorRGBA32& color, int32_t format);
void PackPixelFromColor(uint8_t* pixel, const ColorRGBAf& color, int32_t format);

void SetImagePixel(const PixelBufferView& view, int32_t x, int32_t y, bool clamp, const ColorRGBAf& color);
ColorRGBAf GetImagePixel(const uint8_t* data, int32_t width, int32_t height, int32_t format, bool clamp, int32_t x,
                         int32_t y);
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int32_t width, int32_t height, int32_t format, bool clamp,
                                 float u, float v);
bool GetImagePixels(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                    int32_t w, int32_t h, ColorRGBAf* out);
bool GetImagePixels32(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                      int32_t w, int32_t h, ColorRGBA32* out);
bool SetImagePixels(uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y, int32_t w,
                    int32_t h, int64_t colorCount, const ColorRGBAf* colors);

// A decoded region of a compressed image: RGBA32 pixels, origin (x0, y0) in the image, row
// stride regionWidth pixels. Pixels are null when the region could not be decoded.
struct DecompressedRegion
{
    uint8_t* pixels = nullptr;   // label TempAlloc; FreeDecompressedRegion releases it
    int32_t blockSize = 0;
    int32_t regionWidth = 0;
    int32_t regionHeight = 0;
    int32_t x0 = 0;
    int32_t y0 = 0;
};
DecompressedRegion DecompressImageRegion(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x,
                                         int32_t y, int32_t w, int32_t h);
void FreeDecompressedRegion(DecompressedRegion& region);

struct HdrDecodeVector
{
    float x, y, z, w;
};
HdrDecodeVector ComputeHdrDecodeVector(int32_t encoding, int32_t linearFlag);
HdrDecodeVector ComputeHdrDecodeVectorScaled(int32_t encoding, int32_t linearFlag, int32_t activeColorSpace, float value);

// Pixels of 4 bytes (b0, b1, b2, b3) become (b3, b1, z, 255) with z rebuilt from X = b3, Y = b1.
void UnpackNormalMapXY(const PixelBufferView& view);
