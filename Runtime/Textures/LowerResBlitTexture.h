#pragma once
// LowerResBlitTexture (class 1480428607): the texture that stands for the display surface when the
// game renders at another resolution than the display's. It has no texels and sends nothing to the
// device: the platform layer registers the surface's native colour texture under its texture id
// and sets its size and texel size, so that the final copy (and anything else) binds the surface
// like any texture. One per process, made by the screen manager on first request.
//
//     LowerResBlitTexture& blit = GetScreenManager().GetLowerResBlitTexture();
//     blit.SetSurfaceSize(640, 480, false);                      // texel size (1/640, 1/480)
//     device.RegisterNativeTexture(blit.GetTextureID(), colorName, kTexDim2D);
//
// Main thread only. No stored fields of its own.
#include "Runtime/Textures/Texture.h"

struct ImageReference;

class LowerResBlitTexture : public Texture
{
    VEXRA_DECLARE_OBJECT_CLASS(LowerResBlitTexture, Texture)
public:
    static constexpr uint32_t kHideFlags = 61;

    LowerResBlitTexture(MemoryLabel label, ObjectCreationMode mode);
    ~LowerResBlitTexture() override;

    // Removes the surface registered under the texture id, then the texture's own clean-up.
    void MainThreadCleanup() override;
    // Sampler settings are never sent for the surface.
    void ApplySettings() override {}
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetDimension() const override { return kTexDim2D; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    // There is no CPU image.
    bool ExtractImage(const ImageReference&, int32_t) const { return false; }

    // The surface's size; the texel size is (1 / width, 1 / height), the second negated for a
    // surface stored upside down.
    void SetSurfaceSize(int32_t width, int32_t height, bool flippedVertically);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};
