#pragma once
// CubemapArray: an array of cube maps sampled as one texture. Its block holds, cube by cube, the
// six faces (+X, -X, +Y, -Y, +Z, -Z), each square face with its whole mip chain; element e (face
// e % 6 of cube e / 6) starts at e x the face size. Uploaded in one call where the device has
// cube-map arrays; a texture that is not readable drops its block after the upload. Objects are
// made in code (the engine's default cube-array texture); the class has no stored class id.
//
//     CubemapArray* array = Object::Produce<CubemapArray>();
//     array->Reset();
//     if (array->InitializeTexture(32, 32, 2, kTexFormatRGBA32, false))   // bytes start as 0xFF
//         array->Apply(false);
//
// Main thread only.
//
// Stored form: "m_Name", "m_Width", "m_CubemapCount", "m_Format", "m_MipCount", "m_DataSize",
// "m_TextureSettings", "m_ColorSpace", "m_IsReadable" (align), "image data", "m_StreamData". A read
// whose sizes, "m_DataSize" and image-data count do not agree (a data size above the image data
// would have the upload read past it) is reported and leaves an empty texture.
#include "Runtime/Textures/BlockTexture.h"

class CubemapArray : public BlockTexture
{
    VEXRA_DECLARE_OBJECT_CLASS(CubemapArray, BlockTexture)
public:
    CubemapArray(MemoryLabel label, ObjectCreationMode mode);
    ~CubemapArray() override;

    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Width; }
    int32_t GetImageCount() const override { return 6 * m_CubemapCount; }
    int32_t GetDimension() const override { return kTexDimCubeArray; }
    // Always removes the device texture.
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    // Without a CPU copy of a non-readable array only its file could bring the pixels back.
    void UploadToGfxDevice() override;

    // Checks in order: device support, format, width and height within the 2D maximum, 1 to
    // slices / 6 cubes, 2 GB; each refusal reported against the texture, which keeps its block.
    bool InitializeTexture(int32_t width, int32_t height, int32_t cubemapCount, int32_t format, bool mipmaps);
    // Nothing without device support, data or face size.
    void UploadTexture() override;
    void RemoveFromDevice() { DeleteDeviceTexture(); }
    void RebuildMipMap() override;
    bool FillAsyncUploadCommand(AsyncUploadCommand& command) const override;

    int32_t GetCubemapCount() const { return m_CubemapCount; }
    int32_t GetTextureFormat() const { return m_Format; }
    uint32_t GetDataSize() const { return static_cast<uint32_t>(m_Data.GetSize()); }
    uint32_t GetFaceSize() const { return m_FaceSize; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    int32_t GetBlockFormat() const override { return m_Format; }

    int32_t m_Width = 0;
    int32_t m_CubemapCount = 0;
    int32_t m_Format = 5;
    uint32_t m_FaceSize = 0;
};
