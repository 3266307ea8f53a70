#pragma once
// Texture formats: the format numbers stored in content files (m_TextureFormat, m_Format) and what
// the texture code asks of them: bytes per texel or block, the compressed, half, float, HDR and
// alpha classes, the size of one image level, and the size a texture is created with on the device.
//
//     const int32_t bytes = ComputeImageSize(width, height, format);   // one level
//     const int32_t side = GetGLSize(width, hasMips, format);           // device size
//
// The numbers are a file-format contract; the symbolic names below are this code's own. Every
// query takes any int: formats outside the tables answer 0 or false.
#include <cstdint>

struct GLTextureSettings;

enum TextureFormat : int32_t
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatR16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRHalf = 15,
    kTexFormatRGHalf = 16,
    kTexFormatRGBAHalf = 17,
    kTexFormatRFloat = 18,
    kTexFormatRGFloat = 19,
    kTexFormatRGBAFloat = 20,
    kTexFormatYUY2 = 21,
    kTexFormatRGB9e5Float = 22,
    kTexFormatRGBFloat = 23,
    kTexFormatBC6H = 24,
    kTexFormatBC7 = 25,
    kTexFormatBC4 = 26,
    kTexFormatBC5 = 27,
    kTexFormatDXT1Crunched = 28,
    kTexFormatDXT5Crunched = 29,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_RGB_4x4 = 48,
    kTexFormatASTC_RGB_12x12 = 53,
    kTexFormatASTC_RGBA_4x4 = 54,
    kTexFormatASTC_RGBA_12x12 = 59,
    kTexFormatETC_RGB4_3DS = 60,
    kTexFormatETC_RGBA8_3DS = 61,
    kTexFormatRG16 = 62,
    kTexFormatR8 = 63,
    kTexFormatTableSize = 64,
    // Used only inside the image converters, never stored in a texture.
    kTexFormatRGBA64Converter = 1000,
    kTexFormatAlpha16Converter = 1002,
    // What a texture whose format was never set reads as.
    kTexFormatUnset = kTexFormatARGB32,
};

int32_t GetBytesPerPixel(int32_t format);
int32_t GetBytesPerPixelIfUncompressed(int32_t format);
int32_t GetRowBytesFromWidthAndFormat(int32_t width, int32_t format);
bool IsValidTextureFormat(int32_t format);
bool IsCompressedTextureFormat(int32_t format);
bool IsHalfFormat(int32_t format);
bool IsFloatFormat(int32_t format);
bool IsHDRFormat(int32_t format);
bool HasAlphaTextureFormat(int32_t format);
// Byte order of files of the other endianness: 16-bit units (2, 7, 13) or 32-bit units (6).
bool IsByteSwapped16Format(int32_t format);
bool IsByteSwapped32Format(int32_t format);
// Formats checked against the device's per-format support when a texture is created.
bool NeedsCreationSupportCheck(int32_t format);
// 4 for the formats stored in 4x4 blocks that round sizes up, else 1.
int32_t GetTextureSizeAlignment(int32_t format);
// Compressed, and the device (GraphicsCaps) cannot sample it.
bool NeedsDecompression(int32_t format);

// Bytes of one image level of width x height texels (0 when a side is below 1); 64-bit so that
// sizes read from content cannot overflow. Crunched formats answer 0 (their size is stored).
int64_t ComputeImageSize(int32_t width, int32_t height, int32_t format);
// Bytes of a chain of levels from width x height (each level halves, at least 1x1).
int64_t ComputeMipChainSize(int32_t width, int32_t height, int32_t format, int32_t levels);
// Levels of a full chain down to 1x1 (down to minimumSide).
int32_t CalculateMipMapCount(int32_t width, int32_t height, int32_t minimumSide = 1);
int32_t NextPowerOfTwo(int32_t value);

// The side a texture is created with on the device (alignment, then power-of-two rounding when the
// device's non-power-of-two support needs it).
int32_t GetGLSize(int32_t size, bool hasMips, int32_t format);
bool IsNPOTSupported(bool mipmapped);
// The source mip level that best matches a smaller target.
int32_t GetMipLevelDistance(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth, int32_t targetHeight);
// Point filtering for formats the device cannot filter.
void AdjustSettingsForTextureFormat(GLTextureSettings& settings, int32_t format);
void AdjustSettingsForRenderTextureFormat(GLTextureSettings& settings, int32_t renderTextureFormat);

// Render-texture formats: depth (1 and 3), and half, float or depth.
bool IsDepthRenderTextureFormat(int32_t format);
bool IsHalfOrFloatOrDepthRenderTextureFormat(int32_t format);

// Spare zeroed bytes the image routines keep behind the pixels.
inline constexpr int32_t GetImageDataPadding()
{
    return 16;
}
