/*
 * Answers questions about texture and render-texture formats, mostly by combining the format
 * number with the capabilities of the graphics device. The functions keep no state; apart from the
 * two settings adjusters, which may change the filter mode in place, they only compute a result.
 */
#include "Runtime/Textures/TextureFormat.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/GLTextureSettings.h"

namespace
{
bool InRange(int32_t format, int32_t first, int32_t last)
{
    return format >= first && format <= last;
}
}  // namespace

bool NeedsDecompression(int32_t format)
{
    // The compressed test comes first, so the table is indexed only by compressed format numbers.
    return IsCompressedTextureFormat(format) && !GetGraphicsCaps().supportsTextureFormat[format];
}

int32_t GetGLSize(int32_t size, bool hasMips, int32_t format)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t alignment = GetTextureSizeAlignment(format);
    size = (size + alignment - 1) / alignment * alignment;
    if (IsCompressedTextureFormat(format) && caps.npotSupport <= 1 && caps.compressedTexturesNeedPOT)
        size = NextPowerOfTwo(size);
    // Support level 2 allows any side, 1 only without mips, 0 not at all. With alignment 4 and
    // mips on a level 1 device, 101 becomes 104 and then 128.
    if ((hasMips && caps.npotSupport != 2) || (!hasMips && caps.npotSupport == 0))
        size = NextPowerOfTwo(size);
    return size;
}

bool IsNPOTSupported(bool mipmapped)
{
    const int32_t support = GetGraphicsCaps().npotSupport;
    return mipmapped ? support == 2 : support > 0;
}

void AdjustSettingsForTextureFormat(GLTextureSettings& settings, int32_t format)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if ((IsHalfFormat(format) && !caps.hasHalfFloatFiltering) || (IsFloatFormat(format) && !caps.hasFloatFiltering))
        settings.m_FilterMode = 0;
}

void AdjustSettingsForRenderTextureFormat(GLTextureSettings& settings, int32_t format)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool half = format == 1 || format == 2 || format == 3 || format == 13 || format == 15;
    const bool full = format == 11 || format == 12 || format == 14;
    // Format 1 needs two capabilities, half-float filtering and depth filtering; lacking either
    // one sets it to mode 0.
    if ((half && !caps.hasHalfFloatFiltering) || (full && !caps.hasFloatFiltering) ||
        (format == 1 && !caps.hasDepthRenderTextureFiltering))
        settings.m_FilterMode = 0;
}

bool IsDepthRenderTextureFormat(int32_t format)
{
    return format == 1 || format == 3;
}

bool IsHalfOrFloatOrDepthRenderTextureFormat(int32_t format)
{
    return InRange(format, 1, 3) || InRange(format, 11, 15) || format == 22;
}
