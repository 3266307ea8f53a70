#pragma once
// Texture3D (class 117): a volume texture. Its block holds the mip chain level after level; level
// i has max(w >> i, 1) x max(h >> i, 1) x max(d >> i, 1) texels, uncompressed formats only. The
// block carries one spare texel behind the data. Uploaded in one call where the device has volume
// textures; a texture that is not readable drops its block after the upload.
//
//     Texture3D* volume = Object::Produce<Texture3D>();
//     volume->Reset();
//     volume->InitTexture(16, 16, 16, kTexFormatRGBA32, false);   // bytes start as 0xCD
//     volume->SetPixels(colors, 16 * 16 * 16, 0);
//     volume->Apply(false);
//
// Main thread only.
//
// Stored form (version 2): "m_Name", "m_Width", "m_Height", "m_Depth", "m_Format", "m_MipCount"
// (align; version 1: "m_MipMap"), "m_DataSize", "m_TextureSettings", "m_IsReadable" (align),
// "image data", "m_StreamData". A read whose sizes, "m_DataSize" and image-data count do not agree
// is reported and leaves an empty texture.
#include "Runtime/Textures/BlockTexture.h"

struct ColorRGBAf;

// Bytes of the first mipCount levels of a volume of an uncompressed format; -1 for a compressed
// or invalid format.
int64_t ComputeTexture3DSize(int32_t width, int32_t height, int32_t depth, int32_t format, int32_t mipCount);

class Texture3D : public BlockTexture
{
    VEXRA_DECLARE_OBJECT_CLASS(Texture3D, BlockTexture)
public:
    static constexpr int32_t kMaxSide = 2048;

    Texture3D(MemoryLabel label, ObjectCreationMode mode);
    ~Texture3D() override;

    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetDataDepth() const override { return m_Depth; }
    int32_t GetDimension() const override { return kTexDim3D; }
    // Checks in order: non-power-of-two support, format, compressed format, sides within 2048,
    // 2 GB; each refusal reported against the texture, which keeps its contents.
    bool InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipmap);
    void UploadTexture() override;
    using BlockTexture::Apply;
    // The script form: makeNoLongerReadable first marks the texture unreadable and unreloadable.
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    void RebuildMipMap() override;
    bool FillAsyncUploadCommand(AsyncUploadCommand& command) const override;
    // Writes count colours into level mip seen as a level width x (level height x depth) image;
    // false silently for no colours, with "Texture has no data" or "Invalid mip level" otherwise.
    bool SetPixels(const ColorRGBAf* colors, int32_t count, int32_t mip);

    int32_t GetTextureFormat() const { return m_Format; }
    uint64_t GetDataSize() const { return m_Data.GetSize(); }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    int32_t GetBlockFormat() const override { return m_Format; }

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    int32_t m_Format = 5;
};
