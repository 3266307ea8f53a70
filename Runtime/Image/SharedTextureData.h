#pragma once
// The reference-counted CPU copy of a texture's pixels that the loading, main and render threads
// share: all images (1, 6 faces, or slices), each with its mip chain, back to back. The count
// starts at 1; each holder Retains and Releases. A writer that is not the only holder first makes
// its own copy (Unshare) and writes that, so readers on other threads never see a change.
//
//     SharedTextureData* data = VEXRA_NEW(SharedTextureData, MemLabel::Texture)(
//         MemLabel::Texture, 64, 64, kTexFormatRGBA32, imageSize, 1, 0, true, false);
//     PixelBufferView level1 = data->GetImage(0, 1);
//     SharedTextureData* mine = SharedTextureData::Unshare(data);   // before writing
//
// Views point into the data and are valid while the holder keeps its reference.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Image/PixelBuffer.h"

class SharedTextureData : public ThreadSharedObject
{
public:
    // With allocate, the data gets imageCount x imageSize bytes plus one pixel (so that one pixel
    // may be read past the last image); with fill too, every byte is 0xCD.
    SharedTextureData(MemoryLabel label, int32_t width, int32_t height, int32_t format, int64_t imageSize,
                      int32_t imageCount, int32_t extraValue, bool allocate, bool fill);
    // A copy of another's values and bytes.
    SharedTextureData(MemoryLabel label, const SharedTextureData& other);

    // That mip level of that image; empty when the data is empty, the format is block-compressed
    // or the image or level lies outside the data.
    PixelBufferView GetImage(int32_t imageIndex, int32_t mipLevel) const;

    // The data to write: the same object when the caller is its only holder, else a new copy (the
    // caller's reference to the shared one is released).
    static SharedTextureData* Unshare(SharedTextureData* data);

    uint8_t* GetData() { return m_Data.data(); }
    const uint8_t* GetData() const { return m_Data.data(); }
    size_t GetDataSize() const { return m_Data.size(); }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetFormat() const { return m_Format; }
    int64_t GetImageSize() const { return m_ImageSize; }
    int32_t GetImageCount() const { return m_ImageCount; }
    int32_t GetExtraValue() const { return m_ExtraValue; }

private:
    dynamic_array<uint8_t> m_Data;
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_Format;
    int64_t m_ImageSize;
    int32_t m_ImageCount;
    int32_t m_ExtraValue;
};

// A raw image record: the pixels of imageCount images of imageSize bytes each.
struct RawImageData
{
    uint8_t* data;
    int64_t imageSize;
    int32_t width;
    int32_t height;
    int32_t format;
};
// The view of GetImage without its checks.
PixelBufferView GetImageFromRawData(const RawImageData& raw, int32_t imageIndex, int32_t mipLevel);

// Copies block rows of a compressed image into a destination with longer rows and more rows;
// with zeroPad the rest of each row and the rows below are zeroed. The destination must hold
// ceil(destinationWidth / side) x ceil(destinationHeight / side) blocks, at least the source's.
void CopyCompressedImageWithPadding(int32_t format, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                                    uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                                    bool zeroPad);
