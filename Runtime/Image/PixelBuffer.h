#pragma once
// Pixel images in CPU memory: views that name a rectangle of pixels (PixelBufferView) and images
// that own theirs (PixelBuffer), with the byte-size rules of texture levels and mip chains, mip
// generation for 2D and volume images, copies with conversion and scaling, high-quality
// resampling, sub-views, border padding and in-place reshaping.
//
//     PixelBuffer image;
//     image.Allocate(256, 256, kTexFormatRGBA32);
//     ...fill image.data...
//     PixelBuffer half;
//     half.Allocate(128, 128, kTexFormatRGB24);
//     CopyPixels(half, image, kCopyPixelsHighQuality);   // resampled and converted
//
// Only plain formats (1-8, 13-23, 62, 63, 1000) have pixels a view can address; a view of any
// other format, or of a side below 1, keeps no data pointer and every operation leaves it alone.
// A view owns nothing and is valid while the memory it names lives. A PixelBuffer owns one block
// (label NewDelete, 16-byte aligned, 16 zeroed bytes behind the pixels); it is not copyable.
#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Image/ImageBlit.h"

// True for the formats whose pixels can be addressed one by one.
bool IsPlainPixelFormat(int32_t format);

struct PixelBufferView : ImageReference
{
    PixelBufferView() = default;
    // Keeps the data pointer only for a plain format and sides of at least 1.
    PixelBufferView(int32_t width, int32_t height, int32_t rowBytes, int32_t format, void* data);
};

class PixelBuffer : public PixelBufferView
{
public:
    PixelBuffer() = default;
    ~PixelBuffer();
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    // Sets the header (rowBytes = width x bytes per pixel) and allocates height x rowBytes + 16
    // bytes when the format is plain and the sides positive; the pixels are left as they are.
    void Allocate(int32_t width, int32_t height, int32_t format);
    // Sets the new header; keeps the memory when it is large enough (exactly the same size with
    // exactSize), else allocates anew. Pixels are not touched.
    void Reshape(int32_t width, int32_t height, int32_t format, bool exactSize);
    // Reshapes to the source's size and format and copies its pixels.
    void Assign(const PixelBuffer& source, bool exactSize);
    // Converts the pixels into a new block of the size and format (CopyPixels with the mode).
    void Convert(int32_t width, int32_t height, int32_t format, int32_t copyMode);
    void Free();

private:
    static uint8_t* AllocateBlock(int32_t width, int32_t height, int32_t format, int32_t& rowBytes);
};

enum CopyPixelsMode : int32_t
{
    kCopyPixelsCopy = 0,          // overlap, no scaling
    kCopyPixelsPoint = 1,
    kCopyPixelsBilinear = 2,
    kCopyPixelsHighQuality = 3,   // resampled (ResamplePixels) through a working format
};

// Levels of a full chain: 1 + the index of the highest set bit of the largest side.
// (CalculateMipMapCount of ImageFormat.h.)
// Bytes of one level, of levels 0 .. levelCount - 1, of a full chain, and of one mip level.
uint64_t ComputeLevelByteSize(int32_t width, int32_t height, int32_t format);
uint64_t ComputeMipChainByteSize(int32_t width, int32_t height, int32_t format, int32_t levelCount);
uint64_t ComputeFullMipChainByteSize(int32_t width, int32_t height, int32_t format);
uint64_t ComputeMipLevelByteSize(int32_t width, int32_t height, int32_t format, int32_t level);

// Given level 0 at pixels, writes levels 1 and up behind it (each level depth slices of tight
// rows). The caller's block holds the whole chain.
void GenerateMipChain(uint8_t* pixels, int32_t width, int32_t height, int32_t depth, int32_t format);

void CopyPixels(const PixelBufferView& destination, const PixelBufferView& source, int32_t mode);
void CopyPixelsAt(const PixelBufferView& destination, int32_t x, int32_t y, const PixelBufferView& source);
// High-quality scaling between two images of one format; false for formats without a channel
// layout (only 1, 3, 4, 5, 6, 8, 14, 20 and 23 resample).
bool ResamplePixels(const PixelBufferView& source, const PixelBufferView& destination);

// The clamped sub-rectangle, sharing the memory.
PixelBufferView GetSubImageView(const PixelBufferView& view, int32_t x, int32_t y, int32_t width, int32_t height);
// Fills what lies outside the top-left validWidth x validHeight region by repeating its last
// column and last row.
void PadImageBorder(const PixelBufferView& view, int32_t validWidth, int32_t validHeight);
// ClearImage and FlipImageVertically of ImageBlit.h take a view as well.
void ClearImage(const PixelBufferView& view, const ColorRGBA32& color, int32_t clearFlags);
