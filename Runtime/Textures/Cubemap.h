#pragma once
// Cubemap (class 89): a Texture2D of six square images, the faces in +X, -X, +Y, -Y, +Z, -Z
// order, each with its mip chain, uploaded as one cube texture and always sampled clamped.
//
//     Cubemap* cube = Object::Produce<Cubemap>();
//     cube->InitTexture(64, 64, kTexFormatRGBA32, Texture2D::kMipmapMask, 6, -1, 0);
//     ... write the faces (images 0..5 of GetCPUData()) ...
//     cube->UploadTexture();
//
// Stored form: the Texture2D fields, then "m_SourceTextures" (PPtr<Texture2D> vector), align.
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Textures/Texture2D.h"

class Cubemap : public Texture2D
{
    VEXRA_DECLARE_OBJECT_CLASS(Cubemap, Texture2D)
public:
    Cubemap(MemoryLabel label, ObjectCreationMode mode);
    ~Cubemap() override;

    int32_t GetImageCount() const override { return 6; }
    int32_t GetDimension() const override { return kTexDimCube; }
    int32_t GetDataDepth() const override { return 6; }
    // Faces must be square, and of power-of-two size unless the device supports other sizes
    // (fully, with mips). The image count asked for is ignored: six.
    bool InitTexture(int32_t width, int32_t height, int32_t format, int32_t flags, int32_t imageCount,
                     int32_t mipCount, uintptr_t nativeTexture) override;
    // Data without six faces is reported and not uploaded.
    void UploadTexture() override;
    void RebuildMipMap() override;
    // Six faces of the stored size, always clamped.
    bool FillAsyncUploadCommand(AsyncUploadCommand& command) const override;

    const dynamic_array<PPtr<Texture2D>>& GetSourceTextures() const { return m_SourceTextures; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    dynamic_array<PPtr<Texture2D>> m_SourceTextures{MemLabel::Texture};
};
