#pragma once
// Texture format numbers and the rules that need nothing of the device: bytes per texel or block,
// the compressed, half, float, HDR and alpha classes, the size of one image level and of a mip
// chain, and the converters' per-format layout records. The image routines of this folder and the
// texture code above them (Runtime/Textures/TextureFormat.h adds the device-dependent rules) share
// them.
//
//     const int64_t bytes = ComputeImageSize(width, height, format);   // one level
//
// The numbers are a file-format contract; the symbolic names below are this code's own. Every
// query takes any int: formats outside the tables answer 0 or false.
#include <cstdint>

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
    kTexFormatLuminance8Converter = 1001,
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

// Bytes of one image level of width x height texels (0 when a side is below 1); 64-bit so that
// sizes read from content cannot overflow. Crunched formats answer 0 (their size is stored).
int64_t ComputeImageSize(int32_t width, int32_t height, int32_t format);
// Bytes of a chain of levels from width x height (each level halves, at least 1x1).
int64_t ComputeMipChainSize(int32_t width, int32_t height, int32_t format, int32_t levels);
// Levels of a full chain: 1 + the highest set bit of the largest side (0 when all are 0).
int32_t CalculateMipMapCount(uint32_t width, uint32_t height, uint32_t depth = 1);
int32_t NextPowerOfTwo(int32_t value);
// The source mip level that best matches a smaller target.
int32_t GetMipLevelDistance(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth, int32_t targetHeight);

// Spare zeroed bytes the image routines keep behind the pixels.
inline constexpr int32_t GetImageDataPadding()
{
    return 16;
}

// The converters' layout of one pixel format. For integer formats a channel is {bit count, shift,
// mask} (all 0 when absent); for float and half formats it is {present, component index,
// 1 << component index}.
struct PixelFormatChannel
{
    int32_t bits;
    int32_t shift;
    uint32_t mask;
};
struct PixelFormatDescriptor
{
    uint8_t isInteger;
    uint8_t isFloat;
    uint8_t isHalf;
    int32_t bytesPerPixel;
    PixelFormatChannel luminance, alpha, red, green, blue;
};
// The record of the format; formats without their own (1001 is one) get that of format 4.
const PixelFormatDescriptor& GetPixelFormatDescriptor(int32_t format);

// Bytes of one pixel for the image routines: the texture-format table, and the converter-only
// formats 1000 (4), 1001 (1) and 1002 (2); 0 for compressed and unknown formats.
int32_t GetImageBytesPerPixel(int32_t format);
