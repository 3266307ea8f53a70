/*
 * Holds CPU pixel buffers, converts them between the 3 and 4 byte formats and turns them into PNG
 * bytes or files. Create, ConvertTo and the destructor all go through Free, so an image owns at
 * most one buffer, and an empty one has null data and zero size. Saving encodes into memory first
 * and then writes the result.
 */
#include "Runtime/Textures/Image.h"

#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Image/ImageBlit.h"
#include "Runtime/Textures/ImageDecoder.h"

int32_t GetImageCPUBytesPerPixel(int32_t format)
{
    switch (format)
    {
        case kTexFormatRGB24: return 3;
        case kTexFormatRGBA32: return 4;
        // 0 doubles as the mark of an unsupported format, by which Create rejects it.
        default: return 0;
    }
}

Image::~Image()
{
    Free();
}

void Image::Free()
{
    if (m_Data != nullptr)
        VEXRA_FREE(MemLabel::Texture, m_Data);
    m_Data = nullptr;
    m_Width = m_Height = 0;
    m_Format = 0;
}

void Image::Create(int32_t width, int32_t height, int32_t format)
{
    // The old pixels go first, so a rejected size or format leaves the image empty rather than
    // unchanged.
    Free();
    const int32_t bpp = GetImageCPUBytesPerPixel(format);
    // Dividing the limit keeps the byte count within 1 GiB: at 4 bytes a pixel, at most 268435456
    // pixels pass.
    if (width <= 0 || height <= 0 || bpp == 0 || static_cast<uint64_t>(width) * height > (1ull << 30) / bpp)
        return;
    const size_t size = static_cast<size_t>(width) * height * bpp;
    m_Data = static_cast<uint8_t*>(VEXRA_MALLOC(MemLabel::Texture, size));
    memset(m_Data, 0, size);
    m_Width = width;
    m_Height = height;
    m_Format = format;
}

void Image::ConvertTo(int32_t width, int32_t height, int32_t format)
{
    if (width == m_Width && height == m_Height && format == m_Format)
        return;
    Image converted;
    converted.Create(width, height, format);
    if (converted.m_Data != nullptr && m_Data != nullptr)
    {
        // Only the overlap is copied; whatever lies beyond it keeps the zeros from Create, alpha
        // included.
        const int32_t from = GetImageCPUBytesPerPixel(m_Format), to = GetImageCPUBytesPerPixel(format);
        const int32_t rows = height < m_Height ? height : m_Height;
        const int32_t columns = width < m_Width ? width : m_Width;
        for (int32_t y = 0; y < rows; ++y)
        {
            const uint8_t* source = GetRow(y);
            uint8_t* destination = converted.GetRow(y);
            for (int32_t x = 0; x < columns; ++x)
            {
                const uint8_t* s = source + x * from;
                uint8_t* d = destination + x * to;
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                if (to == 4)
                    d[3] = from == 4 ? s[3] : 255;
            }
        }
    }
    // Takes over the temporary's buffer, whose pointer is then nulled so that its destructor does
    // not free it. If Create refused, this image ends up empty.
    Free();
    m_Width = converted.m_Width;
    m_Height = converted.m_Height;
    m_Format = converted.m_Format;
    m_Data = converted.m_Data;
    converted.m_Data = nullptr;
}

bool EncodeImageAsPNG(const Image& image, dynamic_array<uint8_t>& out)
{
    ImageReference view;
    view.format = image.GetFormat();
    view.width = image.GetWidth();
    view.height = image.GetHeight();
    view.rowBytes = image.GetRowBytes();
    view.data = const_cast<uint8_t*>(image.GetData());
    return EncodeImageToPNG(view, out);
}

bool SaveImageAsPNG(const Image& image, const core::string& path)
{
    dynamic_array<uint8_t> bytes(MemLabel::Texture);
    // A failed encode returns before the path is touched.
    if (!EncodeImageAsPNG(image, bytes))
        return false;
    return WriteBytesToFile(bytes.data(), bytes.size(), path);
}
