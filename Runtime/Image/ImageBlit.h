#pragma once
// Blits of uncompressed pixel rectangles: copy with pixel-format conversion, point and bilinear
// scaling, placing at an offset, reading bottom-up, flipping in place and clearing under a channel
// mask. The work runs row by row through converters and samplers chosen by format.
//
//     ImageReference src{kTexFormatRGB565, 64, 64, 128, pixels};
//     ImageReference dst{kTexFormatRGBA32, 32, 32, 128, out};
//     BlitImage(src, dst, kBlitBilinear);           // scaled and converted
//     ClearImage(dst, 0xFF0000FFu, kClearColor);    // red, alpha kept
//
// Formats handled: 1-8, 13-20, 23, 1000, 1001 (1-byte luminance) and 1002; formats 62 and 63 copy
// to themselves, clear and flip. A view with null data or a side below 1 is empty and every
// operation leaves it alone; other formats are not accepted (silently nothing). The caller keeps
// each view's memory alive and large enough for its rows; views own nothing. Temporary rows come
// from the temporary label, allocated once per call. Messages go to the log with mode 1.
#include <cstdint>

#include "Runtime/Image/ImageFormat.h"

// A view of pixels: format, size, bytes from one row to the next (negative for a bottom-up view)
// and the first byte of row 0.
struct ImageReference
{
    int32_t format = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    uint8_t* data = nullptr;

    bool IsEmpty() const { return data == nullptr || width < 1 || height < 1; }
    uint8_t* GetRow(int32_t y) const { return data + static_cast<int64_t>(y) * rowBytes; }
};

enum BlitMode : int32_t
{
    kBlitCopy = 0,
    kBlitPoint = 1,
    kBlitBilinear = 2,
};

// Clear flags: bit 0 the colour channels, bit 1 alpha.
enum : int32_t
{
    kClearColor = 1,
    kClearAlpha = 2,
    kClearAll = 3,
};

// Mode 0 converts the overlapping top-left region; modes 1 and 2 scale the whole source onto the
// whole destination when the sizes differ.
void BlitImage(const ImageReference& source, const ImageReference& destination, int32_t mode);
// The same with the source read bottom-up.
void BlitImageFlipped(const ImageReference& source, const ImageReference& destination, int32_t mode);
// Converts the source into the destination with its top-left pixel at (x, y); only the overlap.
void BlitImageAt(const ImageReference& source, const ImageReference& destination, int32_t x, int32_t y);
void BlitImageFlippedAt(const ImageReference& source, const ImageReference& destination, int32_t x, int32_t y);
// Colour with red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
void ClearImage(const ImageReference& image, uint32_t color, int32_t clearFlags);
void FlipImageVertically(const ImageReference& image);

// Converts rows of one format into another: directly, or in two steps through ARGB32 with a
// temporary row owned by the converter. Not for use by two threads at once.
class ImageRowConverter
{
public:
    ImageRowConverter(int32_t sourceFormat, int32_t destinationFormat);
    ~ImageRowConverter();
    ImageRowConverter(const ImageRowConverter&) = delete;
    ImageRowConverter& operator=(const ImageRowConverter&) = delete;

    // False when the pair has no conversion (then Convert writes nothing).
    bool IsValid() const { return m_Valid; }
    void Convert(uint8_t* destination, const uint8_t* source, int32_t count);

private:
    uint8_t* Scratch(int32_t count, int32_t bytesPerPixel);

    int32_t m_Source;
    int32_t m_Destination;
    bool m_Valid;
    uint8_t* m_Row = nullptr;
    int64_t m_RowBytes = 0;
};

// The converter of a pair (see ImageRowConverter).
inline ImageRowConverter GetImageConverter(int32_t sourceFormat, int32_t destinationFormat)
{
    return ImageRowConverter(sourceFormat, destinationFormat);
}
