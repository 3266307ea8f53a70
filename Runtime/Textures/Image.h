#pragma once
// A CPU image: width, height, pixel format and the pixel bytes (rows bottom first, tightly
// packed), owned by the image. Only the 8-bit formats the engine reads back and stores exist so
// far: kTexFormatRGB24 (3 bytes a pixel) and kTexFormatRGBA32 (4 bytes a pixel) of ImageFormat.h.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Image/ImageFormat.h"

// Bytes a pixel of an image of the format: 3 and 4 for the two formats above, else 0.
int32_t GetImageCPUBytesPerPixel(int32_t format);

class Image
{
public:
    Image() = default;
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // A zeroed image of the size and format (empty for a bad size or format).
    void Create(int32_t width, int32_t height, int32_t format);
    // Converts in place when the size or format differs: pixels are copied where both images
    // have them, channels mapped (alpha dropped, or 255 when added).
    void ConvertTo(int32_t width, int32_t height, int32_t format);

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetFormat() const { return m_Format; }
    int32_t GetRowBytes() const { return m_Width * GetImageCPUBytesPerPixel(m_Format); }
    uint8_t* GetData() { return m_Data; }
    const uint8_t* GetData() const { return m_Data; }
    uint8_t* GetRow(int32_t y) { return m_Data + static_cast<size_t>(y) * static_cast<size_t>(GetRowBytes()); }
    const uint8_t* GetRow(int32_t y) const
    {
        return m_Data + static_cast<size_t>(y) * static_cast<size_t>(GetRowBytes());
    }

private:
    void Free();
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Format = 0;
    uint8_t* m_Data = nullptr;
};

// PNG encoding (EncodeImageToPNG of ImageDecoder.h): 8 bits per channel, RGB for a format without alpha and RGBA otherwise, no
// interlace, zlib level 1 (the fastest level that compresses); rows are written from the image's
// last row to its first, so a bottom-first image comes out upright. False on failure.
bool EncodeImageAsPNG(const Image& image, dynamic_array<uint8_t>& out);
// Encodes and writes the file in one piece; false when encoding or writing fails.
bool SaveImageAsPNG(const Image& image, const core::string& path);
