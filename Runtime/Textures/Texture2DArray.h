#pragma once
// Texture2DArray (class 187): a stack of equally sized 2D slices sampled with a slice index. All
// slices live in one block, slice after slice, each with its mip chain; no padding, no scaled
// copy and no software decoding. Uploaded in one call where the device has array textures; a
// texture that is not readable drops its block after the upload.
//
//     Texture2DArray* array = Object::Produce<Texture2DArray>();
//     array->Reset();
//     array->InitTexture(64, 64, 8, kTexFormatRGBA32, true);   // bytes start as 0xFF
//     ... write slice i at GetImageData() + i * GetSliceSize() ...
//     array->Apply(true);                                      // mips rebuilt, uploaded
//
// Main thread only.
//
// Stored form (version 1): "m_Name", "m_Width", "m_Height", "m_Depth", "m_Format", "m_MipCount",
// "m_DataSize", "m_TextureSettings", "m_ColorSpace", "m_IsReadable" (align), "image data",
// "m_StreamData". A read whose sizes, "m_DataSize" and image-data count do not agree is reported
// and leaves an empty texture.
#include "Runtime/Textures/BlockTexture.h"

class Texture2DArray : public BlockTexture
{
    VEXRA_DECLARE_OBJECT_CLASS(Texture2DArray, BlockTexture)
public:
    Texture2DArray(MemoryLabel label, ObjectCreationMode mode);
    ~Texture2DArray() override;

    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetDataDepth() const override { return m_Depth; }
    // One element per slice.
    int32_t GetImageCount() const override { return m_Depth; }
    int32_t GetDimension() const override { return kTexDim2DArray; }

    // Checks in order: device support, format, width and height within the device's maximum,
    // depth within its slice limit, 2 GB; each refusal reported against the texture, which keeps
    // its contents. A failed allocation answers false silently.
    bool InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipmap);
    // Nothing without device support, data or slice size.
    void UploadTexture() override;
    void RebuildMipMap() override;
    bool FillAsyncUploadCommand(AsyncUploadCommand& command) const override;

    int32_t GetTextureFormat() const { return m_Format; }
    uint64_t GetDataSize() const { return m_Data.GetSize(); }
    uint64_t GetSliceSize() const { return m_SliceSize; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    int32_t GetBlockFormat() const override { return m_Format; }

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    int32_t m_Format = 5;
    uint64_t m_SliceSize = 0;
};
