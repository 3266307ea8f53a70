/*
 * Sizes, copies and addresses texture data laid out as equal-sized images, each holding its mip
 * levels from the largest down. The constructors fill `m_Data`, or leave it empty, and GetImage
 * treats an empty array as having no image. GetImage checks the indices and the size of the chain,
 * then passes a raw record to GetImageFromRawData, which only does the address arithmetic. Unshare
 * must come before a write to data that others may hold. The padded copy is separate from the
 * class and moves whole rows of compressed blocks.
 */
#include "Runtime/Image/SharedTextureData.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Image/TextureDecompression.h"

SharedTextureData::SharedTextureData(MemoryLabel label, int32_t width, int32_t height, int32_t format,
                                     int64_t imageSize, int32_t imageCount, int32_t extraValue, bool allocate, bool fill)
    : ThreadSharedObject(label), m_Data(label), m_Width(width), m_Height(height), m_Format(format),
      m_ImageSize(imageSize), m_ImageCount(imageCount), m_ExtraValue(extraValue)
{
    // The size fields are stored even when nothing is allocated, so a caller can see a width and
    // an image count while GetImage still returns an empty view.
    if (!allocate || imageSize < 0 || imageCount < 0)
        return;
    // For 4-byte pixels, one image of 16384 bytes takes 16388.
    const int64_t bytes = imageSize * imageCount + GetBytesPerPixel(format);
    m_Data.resize_uninitialized(static_cast<size_t>(bytes));
    if (fill)
        std::memset(m_Data.data(), 0xCD, m_Data.size());
}

SharedTextureData::SharedTextureData(MemoryLabel label, const SharedTextureData& other)
    : ThreadSharedObject(label), m_Data(label), m_Width(other.m_Width), m_Height(other.m_Height),
      m_Format(other.m_Format), m_ImageSize(other.m_ImageSize), m_ImageCount(other.m_ImageCount),
      m_ExtraValue(other.m_ExtraValue)
{
    m_Data.assign(other.m_Data.begin(), other.m_Data.end());
}

SharedTextureData* SharedTextureData::Unshare(SharedTextureData* data)
{
    if (data == nullptr || data->GetRefCount() == 1)
        return data;
    // The copy is made before the Release. The other holders may have let go in the meantime, and
    // then this Release drops the last reference.
    SharedTextureData* copy = VEXRA_NEW(SharedTextureData, data->GetMemoryLabel())(data->GetMemoryLabel(), *data);
    data->Release();
    return copy;
}

PixelBufferView GetImageFromRawData(const RawImageData& raw, int32_t imageIndex, int32_t mipLevel)
{
    // Shifting a 32-bit value by a negative amount or by 32 or more is undefined, hence the clamp.
    // Each side stops at 1: a 64 x 16 image at level 5 is 2 x 1.
    const int32_t shift = std::clamp(mipLevel, 0, 31);
    const int32_t width = std::max(1, raw.width >> shift), height = std::max(1, raw.height >> shift);
    // Skips the earlier images, then the levels before `mipLevel`. For image 1, level 1 of 64 x 64
    // images with 4-byte pixels and full chains of 21844 bytes, that is 21844 + 16384 = 38228.
    const int64_t offset = static_cast<int64_t>(imageIndex) * raw.imageSize +
                           static_cast<int64_t>(ComputeMipChainByteSize(raw.width, raw.height, raw.format, mipLevel));
    return PixelBufferView(width, height, width * GetImageBytesPerPixel(raw.format), raw.format, raw.data + offset);
}

PixelBufferView SharedTextureData::GetImage(int32_t imageIndex, int32_t mipLevel) const
{
    if (m_Data.empty() || IsCompressedTextureFormat(m_Format) || imageIndex < 0 || imageIndex >= m_ImageCount ||
        mipLevel < 0 || mipLevel >= 32)
        return PixelBufferView();
    // The level must lie inside its image.
    const uint64_t end = ComputeMipChainByteSize(m_Width, m_Height, m_Format, mipLevel + 1);
    // Without this test a level missing from a short chain would be read from the next image. The
    // cast is sound because a negative size leaves `m_Data` empty.
    if (end > static_cast<uint64_t>(m_ImageSize))
        return PixelBufferView();
    const RawImageData raw{const_cast<uint8_t*>(m_Data.data()), m_ImageSize, m_Width, m_Height, m_Format};
    return GetImageFromRawData(raw, imageIndex, mipLevel);
}

void CopyCompressedImageWithPadding(int32_t format, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                                    uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                                    bool zeroPad)
{
    if (source == nullptr || destination == nullptr || sourceWidth < 1 || sourceHeight < 1)
        return;
    const int32_t blockBytes =
        format == 10 || format == 26 || format == 34 || format == 35 || format == 41 || format == 42 || format == 45 ||
                format == 46
            ? 8
            : 16;
    // The 64-bit type keeps the rounding up from overflowing. With side 4 and 8-byte blocks, a 10
    // x 10 source has 3 rows of 24 bytes and a 16 x 16 destination 4 rows of 32, so 8 bytes are
    // padded in each copied row and one whole row below.
    const int64_t side = GetCompressedBlockSide(format);
    const int64_t sourceRows = (sourceHeight + side - 1) / side;
    const int64_t destinationRows = (destinationHeight + side - 1) / side;
    const int64_t sourceRowBytes = (sourceWidth + side - 1) / side * blockBytes;
    const int64_t destinationRowBytes = (destinationWidth + side - 1) / side * blockBytes;
    if (destinationRowBytes < sourceRowBytes || destinationRows < sourceRows)
        return;   // the destination cannot hold the source
    for (int64_t row = 0; row < sourceRows; ++row)
    {
        uint8_t* out = destination + row * destinationRowBytes;
        std::memcpy(out, source + row * sourceRowBytes, static_cast<size_t>(sourceRowBytes));
        if (zeroPad)
            std::memset(out + sourceRowBytes, 0, static_cast<size_t>(destinationRowBytes - sourceRowBytes));
    }
    if (zeroPad && destinationRows > sourceRows)
        std::memset(destination + sourceRows * destinationRowBytes, 0,
                    static_cast<size_t>((destinationRows - sourceRows) * destinationRowBytes));
}
