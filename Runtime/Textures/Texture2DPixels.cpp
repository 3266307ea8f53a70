// Texture2D's CPU-side pixel access and encoding.
#include <cstring>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/ReportOnce.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Image/ImageBlit.h"
#include "Runtime/Image/PixelAccess.h"
#include "Runtime/Image/SharedTextureData.h"
#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Textures/ImageDecoder.h"
#include "Runtime/Textures/Texture2D.h"

// Answers whether there are pixels to work on and otherwise reports which of three cases applies:
// data with a zero side, a readable texture without data, or a texture that is not readable.
// Callers rely on it for a non-null m_TexData, which CheckLevelAccess and SetPixel use without
// testing.
bool Texture2D::ValidatePixelAccess() const
{
    if (m_TexData != nullptr && m_TexData->GetWidth() != 0 && m_TexData->GetHeight() != 0)
        return true;
    core::string message;
    if (m_TexData != nullptr)
        message = Format("Texture '%s' is degenerate (dimensions %dx%d)", GetName(), m_TexData->GetWidth(),
                         m_TexData->GetHeight());
    else if (m_IsReadable)
        message = Format("Texture '%s' has no data", GetName());
    else
        message = Format("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can "
                         "make the texture readable in the Texture Import Settings.",
                         GetName());
    // SetPixel can run once per pixel, so a plain error here would repeat for each of them.
    ReportMessageOnce(message.c_str(), kLogModeError, GetInstanceID());
    return false;
}

// Locates one mip level of one image and sets width and height to that level's size. Null means no
// data, an index out of range, or a level that would not fit in the data; in the last case width
// and height have already been changed. It reports nothing, so callers choose the message.
uint8_t* Texture2D::GetLevelData(int32_t image, int32_t mip, int32_t& width, int32_t& height) const
{
    if (m_TexData == nullptr || image < 0 || image >= m_TexData->GetImageCount() || mip < 0 || mip >= m_MipCount)
        return nullptr;
    const int32_t format = m_TexData->GetFormat();
    // Sides halve per level and stop at 1: a 64x16 texture at mip 5 gives 2 and, as 16 >> 5 is 0,
    // 1.
    width = std::max(m_TexData->GetWidth() >> mip, 1);
    height = std::max(m_TexData->GetHeight() >> mip, 1);
    // Images follow one another, and the levels before mip precede it within its image. For 64x64
    // RGBA32, mip 2 starts 16384 + 4096 = 20480 bytes into the image.
    const int64_t offset = image * m_TexData->GetImageSize() +
                           ComputeMipChainSize(m_TexData->GetWidth(), m_TexData->GetHeight(), format, mip);
    const int64_t level = ComputeImageSize(width, height, format);
    // Checks the end of the level as well as its start, so a returned pointer covers the whole
    // level.
    if (offset < 0 || level <= 0 || offset + level > static_cast<int64_t>(m_TexData->GetDataSize()))
        return nullptr;
    return m_TexData->GetData() + offset;
}

// Needs a non-null m_TexData, so ValidatePixelAccess has to come first. The mip is tested before
// the image, and only the first failure is reported; name is the caller's name for the image
// message.
bool Texture2D::CheckLevelAccess(int32_t mip, int32_t image, const char* name) const
{
    if (mip < 0 || mip >= m_MipCount)
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return false;
    }
    if (image < 0 || image >= m_TexData->GetImageCount())
    {
        ErrorStringObject(Format("%s called on an undefined image (valid values are 0 - %d", name,
                                 m_TexData->GetImageCount() - 1)
                              .c_str(),
                          GetInstanceID());
        return false;
    }
    return true;
}

// Writes to level 0 only. The smaller mips and the device's copy are not brought up to date here.
void Texture2D::SetPixel(int32_t image, int32_t x, int32_t y, const ColorRGBAf& color)
{
    if (!ValidatePixelAccess())
        return;
    if (image < 0 || image >= m_TexData->GetImageCount())
    {
        ErrorStringObject(
            Format("SetPixel called on an undefined image (valid values are 0 - %d", m_TexData->GetImageCount() - 1)
                .c_str(),
            GetInstanceID());
        return;
    }
    // The view points into m_TexData's memory, which unsharing may replace, so it has to be
    // fetched afterwards.
    UnshareTextureData();
    const PixelBufferView view = m_TexData->GetImage(image, 0);
    if (view.IsEmpty())
    {
        ErrorStringObject(IsCompressedTextureFormat(m_TextureFormat)
                              ? "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats"
                              : "Unable to retrieve image reference",
                          GetInstanceID());
        return;
    }
    SetImagePixel(view, x, y, GetWrapMode() != 0, color);
}

void Texture2D::SetPixels(int32_t x, int32_t y, int32_t width, int32_t height, int64_t colorCount,
                          const ColorRGBAf* colors, int32_t mip, int32_t image)
{
    // An empty rectangle is a silent success even on a texture without data, because it returns
    // before any check.
    if (width == 0 || height == 0)
        return;
    if (!ValidatePixelAccess() || !CheckLevelAccess(mip, image, "SetPixels"))
        return;
    // Unshared first: the render thread may be reading the shared copy.
    UnshareTextureData();
    int32_t levelWidth = 0, levelHeight = 0;
    uint8_t* level = GetLevelData(image, mip, levelWidth, levelHeight);
    if (level == nullptr)
    {
        ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
        return;
    }
    SetImagePixels(level, levelWidth, levelHeight, m_TexData->GetFormat(), x, y, width, height, colorCount, colors);
}

// Replaces a whole level of image 0 and answers false without a message when it can't. Unsharing
// happens before the count is checked, so even a refused call may have unshared the data.
bool Texture2D::SetPixels32(int32_t mip, const ColorRGBA32* colors, int64_t count)
{
    if (m_TexData == nullptr || colors == nullptr || mip < 0 || mip >= m_MipCount)
        return false;
    UnshareTextureData();
    const PixelBufferView view = m_TexData->GetImage(0, mip);
    // The count must match exactly, not merely suffice: mip 1 of a 64x64 texture takes 1024
    // colors.
    if (view.IsEmpty() || count != static_cast<int64_t>(view.width) * view.height)
        return false;
    // Wraps the caller's array as a tightly packed RGBA32 image, 4 bytes per pixel, without
    // copying it. The const_cast only satisfies ImageReference's pointer type; the array is the
    // source of the blit.
    const ImageReference source{kTexFormatRGBA32, view.width, view.height, view.width * 4,
                                reinterpret_cast<uint8_t*>(const_cast<ColorRGBA32*>(colors))};
    BlitImage(source, view, kBlitCopy);
    return true;
}

// Shared body of GetPixels and GetPixels32Rect, which differ only in color type and in the read
// function that converts the texels. An empty rectangle succeeds and leaves out untouched. Reading
// does not change the pixels, so unlike the setters it does not unshare them.
template <class Color>
bool Texture2D::ReadPixelRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mip, Color* out,
                              int32_t image,
                              bool (*read)(const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                           int32_t, Color*)) const
{
    if (width == 0 || height == 0)
        return true;
    if (!ValidatePixelAccess() || !CheckLevelAccess(mip, image, "GetPixels"))
        return false;
    int32_t levelWidth = 0, levelHeight = 0;
    const uint8_t* level = GetLevelData(image, mip, levelWidth, levelHeight);
    return level != nullptr && read(level, levelWidth, levelHeight, m_TexData->GetFormat(), x, y, width, height, out);
}

bool Texture2D::GetPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mip, ColorRGBAf* out,
                          int32_t image) const
{
    return ReadPixelRect(x, y, width, height, mip, out, image, &GetImagePixels);
}

bool Texture2D::GetPixels32Rect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mip, ColorRGBA32* out,
                                int32_t image) const
{
    // Index errors from this call are also reported under the name GetPixels, because the shared
    // body passes that name.
    return ReadPixelRect(x, y, width, height, mip, out, image, &GetImagePixels32);
}

// Gives the smallest output side GetPixels32 uses for a compressed format. The ranges test format
// numbers directly, so a number outside them gets 1, meaning no enlargement.
int32_t GetTextureFormatMinimumSize(int32_t format)
{
    const auto in = [format](int32_t low, int32_t high) { return format >= low && format <= high; };
    if (in(30, 31))
        return 16;
    if (in(32, 33) || in(60, 61))
        return 8;
    if (in(10, 12) || in(24, 27) || in(34, 36) || in(41, 47))
        return 4;
    return 1;
}

// Reads a whole level of image 0. A null buffer, missing data or a bad mip fails silently; a
// degenerate texture, a short buffer or an undecodable format is reported.
bool Texture2D::GetPixels32(int32_t mip, ColorRGBA32* buffer, int64_t length) const
{
    if (m_TexData == nullptr || buffer == nullptr)
        return false;
    if (m_TexData->GetWidth() == 0 || m_TexData->GetHeight() == 0)
    {
        ErrorStringObject(Format("GetPixels32 called on a degenerate image (dimensions %dx%d)", m_TexData->GetWidth(),
                                 m_TexData->GetHeight())
                              .c_str(),
                          GetInstanceID());
        return false;
    }
    int32_t width = 0, height = 0;
    const uint8_t* level = GetLevelData(0, mip, width, height);
    if (level == nullptr)
        return false;
    const int32_t format = m_TexData->GetFormat();
    const bool compressed = IsCompressedTextureFormat(format);
    const int32_t minimum = compressed ? GetTextureFormatMinimumSize(format) : 1;
    // The output can be larger than the level. A 2x1 level in a format with minimum 4 needs a 4x4
    // buffer, 16 entries instead of 2, and each row starts 4 entries after the previous one.
    const int32_t outWidth = std::max(width, minimum), outHeight = std::max(height, minimum);
    // length counts colors, not bytes, and is checked before anything is written to the buffer.
    if (length < static_cast<int64_t>(outWidth) * outHeight)
    {
        ErrorStringObject(Format("GetPixels32 failed: insufficent pixel buffer size (%lld), must be at least %d x %d",
                                 static_cast<long long>(length), outWidth, outHeight)
                              .c_str(),
                          GetInstanceID());
        return false;
    }
    uint8_t* out = reinterpret_cast<uint8_t*>(buffer);
    // The minimum is 1 here, so the output has exactly the level's size and its rows are tightly
    // packed.
    if (!compressed)
        return GetImagePixels32(level, width, height, format, 0, 0, width, height, buffer);
    // The level is decoded at its own size into rows of the output's width; texels beyond the
    // level (a level smaller than the minimum side) are left transparent black.
    memset(out, 0, static_cast<size_t>(outWidth) * outHeight * 4);
    const size_t levelBytes = static_cast<size_t>(ComputeImageSize(width, height, format));
    // The buffer has already been cleared, so a failed decode does not preserve what the caller
    // had in it.
    if (!DecompressNativeTextureFormat(format, width, height, level, levelBytes, outWidth, outHeight, out))
    {
        ErrorStringObject(Format("GetPixels32 failed: texture format %d can not be decoded", format).c_str(),
                          GetInstanceID());
        return false;
    }
    return true;
}

// Samples level 0 and answers opaque white on failure. The image index is not tested separately: a
// null from GetLevelData covers it, and the message can use m_TexData because ValidatePixelAccess
// has passed.
ColorRGBAf Texture2D::GetPixelBilinear(int32_t image, float u, float v) const
{
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    if (!ValidatePixelAccess())
        return white;
    int32_t width = 0, height = 0;
    const uint8_t* level = GetLevelData(image, 0, width, height);
    if (level == nullptr)
    {
        ErrorStringObject(Format("GetPixelBilinear called on an undefined image (valid values are 0 - %d",
                                 m_TexData->GetImageCount() - 1)
                              .c_str(),
                          GetInstanceID());
        return white;
    }
    return GetImagePixelBilinear(level, width, height, m_TexData->GetFormat(), GetWrapMode() != 0, u, v);
}

// Lists the formats a readback may write into. Alpha8 depends on the renderer number, and a format
// not named here is refused, compressed ones included.
bool IsValidReadPixelsFormat(int32_t format, int32_t rendererKind)
{
    switch (format)
    {
        case kTexFormatRGB24: case kTexFormatRGBA32: case kTexFormatARGB32: case kTexFormatARGBFloat:
        case kTexFormatRGBAHalf: case kTexFormatRGBAFloat:
            return true;
        case kTexFormatAlpha8: return rendererKind == 8 || rendererKind == 11 || rendererKind == 16;
        default: return false;
    }
}

// Copies a rectangle of the device's current image into level 0 of one image, then optionally
// flips it and rebuilds the mips. All checks come before unsharing, so a refused call leaves the
// pixel data alone. The result stays on the CPU side; nothing here uploads it.
void Texture2D::ReadPixels(int32_t image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destinationX,
                           int32_t destinationY, bool flipRows, bool recalculateMips)
{
    // Guarantees that at least one column and one row remain for the clipping below.
    if (destinationX < 0 || destinationY < 0 || destinationX >= m_Width || destinationY >= m_Height)
    {
        ErrorStringObject("Trying to read pixels out of bounds", GetInstanceID());
        return;
    }
    if (width < 0 || height < 0)
    {
        ErrorStringObject("Negative read pixels rectangle width|height", GetInstanceID());
        return;
    }
    // Only reports; the read still goes ahead.
    if (IsGfxDevice() && !GetGfxDevice().IsInsideFrame() && GetGfxDevice().IsRenderingToBackBuffer())
        ErrorStringObject("ReadPixels was called to read pixels from system frame buffer, while not inside drawing "
                          "frame.",
                          GetInstanceID());
    // Without data the count is 0, so any index is refused and m_TexData can be used freely below.
    const int32_t imageCount = m_TexData != nullptr ? m_TexData->GetImageCount() : 0;
    if (image < 0 || image >= imageCount)
    {
        ErrorStringObject(
            Format("ReadPixels called on undefined image %d (valid values are 0 - %d", image, imageCount - 1).c_str(),
            GetInstanceID());
        return;
    }
    // The device test comes first because the renderer type is asked of the device. With no
    // device, the failure is reported as an unsupported format.
    if (!IsGfxDevice() || !IsValidReadPixelsFormat(m_TextureFormat, GetGfxDevice().GetRendererType()))
    {
        ErrorStringObject(
            "Unsupported texture format for ReadPixels - needs to be RGBA32, ARGB32, RGB24, RGBAFloat or RGBAHalf",
            GetInstanceID());
        return;
    }
    UnshareTextureData();
    PixelBufferView view = m_TexData->GetImage(image, 0);
    if (view.IsEmpty())
    {
        ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
        return;
    }
    // Limits the rectangle to the space right of and beyond the destination corner: in a 64 wide
    // texture, destinationX 48 leaves 16 columns. If nothing remains, the method ends quietly
    // without rebuilding mips.
    ClipRectOrigin(x, y, width, height, m_Width - destinationX, m_Height - destinationY);
    if (width <= 0 || height <= 0)
        return;
    GetGfxDevice().ReadbackImage(view, x, y, width, height, destinationX, destinationY);
    if (flipRows)
    {
        // Byte offset of the rectangle's first pixel. With 256 bytes per row and 4 bytes per
        // pixel, destination (16, 2) gives 512 + 64 = 576.
        const int64_t offset = static_cast<int64_t>(destinationY) * view.rowBytes +
                               static_cast<int64_t>(destinationX) * GetBytesPerPixel(view.format);
        // The reference has the rectangle's size but keeps the full row stride, so only the pixels
        // just read are flipped and the rest of the image stays in place.
        FlipImageVertically(ImageReference{view.format, width, height, view.rowBytes, view.data + offset});
    }
    // Runs last, so the smaller levels are built from the flipped pixels.
    if (recalculateMips && ((m_InitFlags & kMipmapMask) != 0 || HasMipMap()))
        RebuildMipMap();
}

bool Texture2D::LoadImage(const uint8_t* data, size_t size, bool markNonReadable)
{
    // Tests a range of format numbers from DXT1 to DXT5; other compressed formats pass 0 like
    // uncompressed ones.
    const bool blockCompressed = m_TextureFormat >= kTexFormatDXT1 && m_TextureFormat <= kTexFormatDXT5;
    return LoadImageIntoTexture(*this, data, size, blockCompressed ? 1 : 0, markNonReadable);
}

// Encodes level 0 of image 0 into out in the format kind selects. Compressed textures are refused
// first, and a texture without data ends in the image reference error, as its view stays empty.
bool Texture2D::EncodeTo(dynamic_array<uint8_t>& out, int32_t kind, int32_t flags)
{
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorStringObject(
            "Unsupported texture format - Texture2D::EncodeTo functions do not support compressed texture formats.",
            GetInstanceID());
        return false;
    }
    if (m_TexData != nullptr)
        UnshareTextureData();
    const PixelBufferView view = m_TexData != nullptr ? m_TexData->GetImage(0, 0) : PixelBufferView();
    if (view.IsEmpty())
    {
        ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
        return false;
    }
    // Only EXR depends on the format being HDR; this check does not restrict the other kinds.
    if (kind == kEncodeEXR && !IsHDRFormat(m_TextureFormat))
    {
        ErrorStringObject("Unsupported texture format - Texture2D::EncodeToEXR needs an uncompressed HDR texture format.",
                          GetInstanceID());
        return false;
    }
    // flags is the JPEG quality, or the EXR flags (EncodeEXRFlags); an unknown kind fails as an
    // encoder failure.
    const bool encoded = kind == kEncodePNG   ? EncodeImageToPNG(view, out)
                         : kind == kEncodeJPG ? EncodeImageToJPG(view, flags, out)
                         : kind == kEncodeEXR ? EncodeImageToEXR(view, flags, out)
                                              : false;
    if (!encoded)
    {
        ErrorString(Format("Failed to encode to %s", kind == kEncodePNG ? "PNG" : "JPG").c_str());
        return false;
    }
    return true;
}
