#include "Runtime/Textures/TextureFormat.h"

#include <algorithm>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/GLTextureSettings.h"

namespace
{
const uint8_t kBytesPerPixel[kTexFormatTableSize] = {
    0, 1, 2, 3, 4, 4, 16, 2, 3, 2,     // 0-9
    0, 0, 0, 2, 4, 2, 4, 8, 4, 8,      // 10-19
    16, 2, 4, 12, 0, 0, 0, 0, 0, 0,    // 20-29
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,      // 30-39
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,      // 40-49
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,      // 50-59
    0, 0, 2, 1,                        // 60-63
};

bool InRange(int32_t format, int32_t first, int32_t last)
{
    return format >= first && format <= last;
}

int64_t Blocks(int32_t width, int32_t height, int32_t side, int32_t bytes)
{
    const int64_t across = (static_cast<int64_t>(width) + side - 1) / side;
    const int64_t down = (static_cast<int64_t>(height) + side - 1) / side;
    return across * down * bytes;
}

// bits per texel over at least minimumWidth x minimumHeight texels, rounded up to whole bytes.
int64_t BitsOver(int32_t width, int32_t height, int32_t minimumWidth, int32_t minimumHeight, int32_t bits)
{
    const int64_t texels = static_cast<int64_t>(std::max(width, minimumWidth)) * std::max(height, minimumHeight);
    return (texels * bits + 7) / 8;
}

int32_t CeilLog2(int32_t value)
{
    int32_t exponent = 0;
    while (exponent < 31 && (int64_t(1) << exponent) < value)
        ++exponent;
    return exponent;
}
}  // namespace

int32_t GetBytesPerPixel(int32_t format)
{
    return format >= 0 && format < kTexFormatTableSize ? kBytesPerPixel[format] : 0;
}

int32_t GetBytesPerPixelIfUncompressed(int32_t format)
{
    return IsCompressedTextureFormat(format) ? 0 : GetBytesPerPixel(format);
}

int32_t GetRowBytesFromWidthAndFormat(int32_t width, int32_t format)
{
    return width * GetBytesPerPixel(format);
}

bool IsValidTextureFormat(int32_t format)
{
    return InRange(format, 1, 27) || InRange(format, 30, 36) || InRange(format, 41, 63);
}

bool IsCompressedTextureFormat(int32_t format)
{
    return InRange(format, 10, 12) || InRange(format, 24, 36) || InRange(format, 41, 59);
}

bool IsHalfFormat(int32_t format)
{
    return InRange(format, 15, 17);
}

bool IsFloatFormat(int32_t format)
{
    return format == 6 || InRange(format, 18, 20) || format == 23;
}

bool IsHDRFormat(int32_t format)
{
    return format == 6 || InRange(format, 15, 20) || InRange(format, 22, 24);
}

bool HasAlphaTextureFormat(int32_t format)
{
    switch (format)
    {
        case 1: case 2: case 4: case 5: case 6: case 9: case 11: case 12: case 13: case 14: case 17: case 20:
        case 25: case 31: case 33: case 36: case 46: case 47: case 61:
            return true;
        default:
            return InRange(format, 54, 59);
    }
}

bool IsByteSwapped16Format(int32_t format)
{
    return format == 2 || format == 7 || format == 13;
}

bool IsByteSwapped32Format(int32_t format)
{
    return format == 6;
}

bool NeedsCreationSupportCheck(int32_t format)
{
    return InRange(format, 15, 22);
}

int32_t GetTextureSizeAlignment(int32_t format)
{
    return InRange(format, 10, 12) || InRange(format, 24, 29) || InRange(format, 34, 36) || InRange(format, 41, 47)
               ? 4
               : 1;
}

bool NeedsDecompression(int32_t format)
{
    return IsCompressedTextureFormat(format) && !GetGraphicsCaps().supportsTextureFormat[format];
}

int64_t ComputeImageSize(int32_t width, int32_t height, int32_t format)
{
    if (width < 1 || height < 1)
        return 0;
    switch (format)
    {
        case 10: case 26: case 35: return Blocks(width, height, 4, 8);
        case 11: case 12: case 24: case 25: case 27: case 36: return Blocks(width, height, 4, 16);
        case 28: case 29: return 0;
        case 30: case 31: return BitsOver(width, height, 16, 8, 2);
        case 32: case 33: return BitsOver(width, height, 8, 8, 4);
        case 34: case 41: case 42: case 45: case 46: case 60: return BitsOver(width, height, 4, 4, 4);
        case 43: case 44: case 47: case 61: return BitsOver(width, height, 4, 4, 8);
        case 21: return static_cast<int64_t>(width) * height * 2;
        default: break;
    }
    if (InRange(format, 48, 59))
    {
        static const int32_t kSides[6] = {4, 5, 6, 8, 10, 12};
        return Blocks(width, height, kSides[(format - 48) % 6], 16);
    }
    return static_cast<int64_t>(height) * width * GetBytesPerPixel(format);
}

int64_t ComputeMipChainSize(int32_t width, int32_t height, int32_t format, int32_t levels)
{
    int64_t total = 0;
    for (int32_t i = 0; i < levels && i < 31; ++i)
        total += ComputeImageSize(std::max(width >> i, 1), std::max(height >> i, 1), format);
    return total;
}

int32_t CalculateMipMapCount(int32_t width, int32_t height, int32_t minimumSide)
{
    int32_t side = std::max(width, height);
    minimumSide = std::max(minimumSide, 1);
    int32_t levels = 1;
    while (side > minimumSide)
    {
        side >>= 1;
        ++levels;
    }
    return levels;
}

int32_t NextPowerOfTwo(int32_t value)
{
    if (value <= 1)
        return 1;
    const int32_t exponent = CeilLog2(value);
    return exponent >= 31 ? value : (1 << exponent);   // past 2^30 no larger int power exists
}

int32_t GetGLSize(int32_t size, bool hasMips, int32_t format)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t alignment = GetTextureSizeAlignment(format);
    size = (size + alignment - 1) / alignment * alignment;
    if (IsCompressedTextureFormat(format) && caps.npotSupport <= 1 && caps.compressedTexturesNeedPOT)
        size = NextPowerOfTwo(size);
    if ((hasMips && caps.npotSupport != 2) || (!hasMips && caps.npotSupport == 0))
        size = NextPowerOfTwo(size);
    return size;
}

bool IsNPOTSupported(bool mipmapped)
{
    const int32_t support = GetGraphicsCaps().npotSupport;
    return mipmapped ? support == 2 : support > 0;
}

int32_t GetMipLevelDistance(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth, int32_t targetHeight)
{
    const int32_t across = CeilLog2(sourceWidth) - CeilLog2(targetWidth);
    const int32_t down = CeilLog2(sourceHeight) - CeilLog2(targetHeight);
    return std::max(0, std::max(across, down));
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
