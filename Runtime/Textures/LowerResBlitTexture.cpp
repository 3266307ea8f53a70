/*
 * Gives the display surface a texture identity by keeping its size and texel size and by dropping,
 * at clean-up, the native texture registered under its id.
 */
#include "Runtime/Textures/LowerResBlitTexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(LowerResBlitTexture)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(LowerResBlitTexture)

LowerResBlitTexture::LowerResBlitTexture(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

LowerResBlitTexture::~LowerResBlitTexture() = default;

// Without a texture id or a device there is nothing to unregister, and only the base clean-up
// runs.
void LowerResBlitTexture::MainThreadCleanup()
{
    // The handle map's writer lock is taken inside.
    if (m_TexID != 0 && IsGfxDevice())
        GetGfxDevice().UnregisterNativeTexture(m_TexID);
    Super::MainThreadCleanup();
}

void LowerResBlitTexture::SetSurfaceSize(int32_t width, int32_t height, bool flippedVertically)
{
    m_Width = width;
    m_Height = height;
    // A zero or negative size gives 1 instead of a division by zero.
    m_TexelSizeX = width > 0 ? 1.0f / static_cast<float>(width) : 1.0f;
    m_TexelSizeY = height > 0 ? 1.0f / static_cast<float>(height) : 1.0f;
    if (flippedVertically)
        m_TexelSizeY = -m_TexelSizeY;
}
