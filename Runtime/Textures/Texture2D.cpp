/*
 * Keeps a two-dimensional texture's pixels in CPU memory or in a stream file and brings them to
 * the device in a size it can sample. Loading or InitTexture sets sizes and data; upload then
 * sends the data as it is or first builds converted images, one scaled or padded under the main id
 * and often an unscaled one under a second id. The direct and streamed paths share
 * DescribeUploadImage, so they agree on converted sizes. Device textures, CPU data and ids have
 * separate lifetimes: textures can be destroyed and uploaded again under the same ids, which are
 * freed only at clean-up.
 */
#include "Runtime/Textures/Texture2D.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Image/ImageBlit.h"
#include "Runtime/Image/PixelBuffer.h"
#include "Runtime/Image/SharedTextureData.h"
#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Textures/PowerOfTwo.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Textures/TextureObjectMap.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(Texture2D)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Texture2D)

namespace
{
// Levels dropped from the top of a chain: the master limit (never making a side shorter than 8),
// then more while a side exceeds the device's maximum. Advances offset, width and height.
int32_t DropTopLevels(int32_t limit, int32_t mipCount, int32_t format, int32_t& width, int32_t& height,
                      size_t& offset)
{
    // At least the last level stays. With limit 2, a 64x16 chain of 7 levels would reach 16x4, so
    // skip falls back to 1 and the upload starts at 32x8. A texture already shorter than 8 ends
    // with skip 0.
    int32_t skip = std::min(limit, mipCount - 1);
    while (skip >= 1 && ((width >> skip) < 8 || (height >> skip) < 8))
        --skip;
    int32_t dropped = 0;
    auto dropOne = [&] {
        // The offset grows by the size of the level being left, so this must run before width and
        // height are halved.
        offset += static_cast<size_t>(ComputeImageSize(width, height, format));
        width = std::max(width >> 1, 1);
        height = std::max(height >> 1, 1);
        ++dropped;
    };
    while (dropped < skip)
        dropOne();
    const int32_t maximum = GetGraphicsCaps().maxTextureSize;
    // The device maximum outranks the floor of 8. The loop stops at the last level, so a
    // single-level texture can leave here still too large; UploadTexture2DData tests for that.
    while (dropped < mipCount - 1 && (width > maximum || height > maximum))
        dropOne();
    return dropped;
}

// Texels of a file of the other byte order: 16-bit formats in 16-bit units, float RGBA in 32-bit.
void SwapTexelBytes(uint8_t* data, size_t size, int32_t format)
{
    // Formats in neither group get unit 0 and are left as they are.
    const size_t unit = IsByteSwapped16Format(format) ? 2 : IsByteSwapped32Format(format) ? 4 : 0;
    if (unit == 0)
        return;
    // Bytes of an incomplete unit at the end stay unswapped, which keeps the reversal inside the
    // buffer.
    for (size_t at = 0; at + unit <= size; at += unit)
        std::reverse(data + at, data + at + unit);
}

// Level of image of an uncompressed chain as a view; empty outside the chain. Unlike the
// checked views of the image code it also names levels of formats those views do not address
// (16-bit single channel), which the callers copy bytewise or widen first.
ImageReference ChainLevel(const TextureImageChain& chain, int32_t image, int32_t level)
{
    // The level is limited to below 32 because shifting a 32-bit value by 32 or more is undefined.
    // The size test covers the chain up to and including the level: for a 4x4 RGBA32 image, level
    // 1 needs 64 + 16 = 80 bytes and starts at byte 64.
    const int32_t bytesPerPixel = GetImageBytesPerPixel(chain.format);
    if (chain.data == nullptr || IsCompressedTextureFormat(chain.format) || bytesPerPixel <= 0 || image < 0 ||
        image >= chain.imageCount || level < 0 || level >= chain.mipCount || level >= 32 ||
        ComputeMipChainByteSize(chain.width, chain.height, chain.format, level + 1) >
            static_cast<uint64_t>(chain.imageSize))
        return ImageReference();
    const int32_t w = std::max(chain.width >> level, 1), h = std::max(chain.height >> level, 1);
    const int64_t offset = static_cast<int64_t>(image) * chain.imageSize +
                           static_cast<int64_t>(ComputeMipChainByteSize(chain.width, chain.height, chain.format, level));
    return ImageReference{chain.format, w, h, w * bytesPerPixel, chain.data + offset};
}

// 16-bit single-channel texels to and from 32-bit floats (0..1), which the blitter scales.
void WidenR16(const ImageReference& source, PixelBuffer& wide)
{
    // Allocates the float image at the size of the source, so scaling is left to the blit that
    // follows.
    wide.Allocate(source.width, source.height, kTexFormatRFloat);
    for (int32_t y = 0; y < source.height; ++y)
    {
        const uint8_t* from = source.GetRow(y);
        float* to = reinterpret_cast<float*>(wide.GetRow(y));
        for (int32_t x = 0; x < source.width; ++x)
        {
            uint16_t value;
            // The copy through memcpy reads the value without assuming that the byte row is
            // aligned for 16-bit access.
            std::memcpy(&value, from + x * 2, 2);
            to[x] = static_cast<float>(value) / 65535.0f;
        }
    }
}

void NarrowToR16(const ImageReference& wide, const ImageReference& destination)
{
    // Covers the area the two images have in common, so neither a smaller source nor a smaller
    // destination is overrun.
    for (int32_t y = 0; y < destination.height && y < wide.height; ++y)
    {
        const float* from = reinterpret_cast<const float*>(wide.GetRow(y));
        uint8_t* to = destination.GetRow(y);
        for (int32_t x = 0; x < destination.width && x < wide.width; ++x)
        {
            // Adding 0.5 rounds to the nearest value, as the cast truncates: 0.5 becomes 32767.5,
            // then 32768. The clamp keeps 1.0 at 65535 and stops larger results from wrapping
            // around.
            const uint16_t value = static_cast<uint16_t>(std::clamp(from[x], 0.0f, 1.0f) * 65535.0f + 0.5f);
            std::memcpy(to + x * 2, &value, 2);
        }
    }
}

// Pairs without R16 go straight to the blitter. Otherwise the source becomes a float image of its
// own size, the scaling is done in float, and the result is narrowed only if the destination is
// R16.
void BlitLevel(const ImageReference& source, const ImageReference& destination, int32_t blitMode)
{
    if (source.format != kTexFormatR16 && destination.format != kTexFormatR16)
    {
        BlitImage(source, destination, blitMode);
        return;
    }
    PixelBuffer wideSource;
    if (source.format == kTexFormatR16)
        WidenR16(source, wideSource);
    else
    {
        wideSource.Allocate(source.width, source.height, kTexFormatRFloat);
        // This step converts the format at unchanged size; blitMode is applied in the later blit,
        // so the image is not filtered twice.
        BlitImage(source, wideSource, kBlitCopy);
    }
    if (destination.format != kTexFormatR16)
    {
        BlitImage(wideSource, destination, blitMode);
        return;
    }
    PixelBuffer wide;
    wide.Allocate(destination.width, destination.height, kTexFormatRFloat);
    BlitImage(wideSource, wide, blitMode);
    NarrowToR16(wide, destination);
}

// Level of image of the source copied at the origin of the same level of the larger destination:
// compressed blocks unchanged, texels with the columns and rows beyond repeating the last ones.
void CopyLevelPadded(const TextureImageChain& source, const TextureImageChain& destination, int32_t image,
                     int32_t level)
{
    const int32_t format = source.format;
    const int32_t w = std::max(source.width >> level, 1), h = std::max(source.height >> level, 1);
    if (IsCompressedTextureFormat(format))
    {
        // ChainLevel refuses compressed formats, so this branch makes its own checks on pointers,
        // level and image before computing offsets.
        if (source.data == nullptr || destination.data == nullptr || level >= source.mipCount ||
            level >= destination.mipCount || image >= source.imageCount || image >= destination.imageCount)
            return;
        // The start of an image plus the bytes of the levels before this one. Source and
        // destination need separate offsets because their sides, and so their level sizes, differ.
        const int64_t from = image * source.imageSize + ComputeMipChainSize(source.width, source.height, format, level);
        const int64_t to = image * destination.imageSize +
                           ComputeMipChainSize(destination.width, destination.height, format, level);
        const int32_t dw = std::max(destination.width >> level, 1), dh = std::max(destination.height >> level, 1);
        // Both ranges must end inside their own image; otherwise the copy would run into the next
        // image or past the buffer. The level is then skipped without an error.
        if (from + ComputeImageSize(w, h, format) > (image + 1) * source.imageSize ||
            to + ComputeImageSize(dw, dh, format) > (image + 1) * destination.imageSize)
            return;
        CopyCompressedImageWithPadding(format, source.data + from, w, h, destination.data + to, dw, dh, false);
        return;
    }
    const ImageReference from = ChainLevel(source, image, level);
    const ImageReference to = ChainLevel(destination, image, level);
    if (from.IsEmpty() || to.IsEmpty() || from.format != to.format)
        return;
    // Only the texels both levels have are copied; the padding below fills the rest of the
    // destination.
    const size_t rowBytes = static_cast<size_t>(std::min(from.width, to.width)) * GetImageBytesPerPixel(format);
    for (int32_t y = 0; y < std::min(from.height, to.height); ++y)
        std::memcpy(to.GetRow(y), from.GetRow(y), rowBytes);
    // The border repeat works on bytes per texel, so it takes any uncompressed format.
    PixelBufferView padded;
    static_cast<ImageReference&>(padded) = to;
    // The width and height passed are those of the copied part. For a 5x3 level inside an 8x4 one,
    // columns 5 to 7 repeat column 4 and row 3 repeats row 2.
    PadImageBorder(padded, w, h);
}

// The levels of a compressed chain the device cannot sample, decoded to RGBA32.
bool DecodeChain(const uint8_t* data, size_t size, int32_t width, int32_t height, int32_t mipCount, int32_t format,
                 dynamic_array<uint8_t>& out)
{
    // The memory is left uninitialized because each level is decoded over its own part. After a
    // false return some of it may be unwritten, so the caller must not use the output.
    out.resize_uninitialized(static_cast<size_t>(ComputeMipChainSize(width, height, kTexFormatRGBA32, mipCount)));
    // Two cursors are needed, as a compressed level and its RGBA32 form differ in size.
    size_t from = 0, to = 0;
    for (int32_t level = 0; level < mipCount; ++level)
    {
        const int32_t w = std::max(width >> level, 1), h = std::max(height >> level, 1);
        const size_t levelBytes = static_cast<size_t>(ComputeImageSize(w, h, format));
        // The remaining input is checked before the decoder sees the pointer, so data that ends
        // early makes the whole call fail.
        if (from + levelBytes > size ||
            !DecompressNativeTextureFormat(format, w, h, data + from, levelBytes, w, h, out.data() + to))
            return false;
        from += levelBytes;
        to += static_cast<size_t>(w) * h * 4;
    }
    return true;
}
}  // namespace

// Uploads one image under the given id after dropping top levels. Width, height and offset are
// changed by DropTopLevels through references, so everything below works with the first level that
// remains, and limit is a wish that small sizes can reduce.
void UploadTexture2DData(TextureID texture, const uint8_t* data, size_t size, int32_t width, int32_t height,
                         int32_t mipCount, int32_t format, uint32_t uploadFlags, int32_t limit)
{
    size_t offset = 0;
    const int32_t dropped = DropTopLevels(limit, mipCount, format, width, height, offset);
    const int32_t maximum = GetGraphicsCaps().maxTextureSize;
    GfxDevice& device = GetGfxDevice();
    if (width > maximum || height > maximum || offset > size)
    {
        // An image that is still too large, or whose offset lies past the data, is replaced by a
        // single texel, so the id still receives a device texture.
        static const uint8_t kPlaceholder[4] = {0xFF, 0x80, 0x80, 0xFF};
        device.UploadTexture2D(texture, kPlaceholder, sizeof(kPlaceholder), kTexFormatARGB32, 1, 1, 1, uploadFlags);
        return;
    }
    const int32_t levels = mipCount - dropped;
    if (NeedsDecompression(format))
    {
        PrintDecompressionWarning(format);
        dynamic_array<uint8_t> decoded(MemLabel::TempAlloc);
        // Decoding starts at the first level kept, which saves the memory and time for levels the
        // device would not get.
        if (!DecodeChain(data + offset, size - offset, width, height, levels, format, decoded))
        {
            ErrorString("Texture data could not be decompressed for upload");
            return;
        }
        device.UploadTexture2D(texture, decoded.data(), decoded.size(), kTexFormatRGBA32, width, height, levels,
                               uploadFlags);
        return;
    }
    device.UploadTexture2D(texture, data + offset, size - offset, format, width, height, levels, uploadFlags);
}

Texture2D::Texture2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    // A second id for the unscaled copy. It is reserved even if no such copy is ever uploaded.
    m_UnscaledTexID = IsGfxDevice() ? GetRealGfxDevice().CreateTextureID() : NextTextureIDFromCounter();
}

// Gives up the CPU data only; device textures and ids are released in MainThreadCleanup.
Texture2D::~Texture2D()
{
    ReleaseTextureData();
}

// A texture with neither a stream path nor CPU data uploads nothing here.
void Texture2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Streamed data arrives through the asynchronous upload; a texture made in code uploads once
    // it has texels.
    if (!m_StreamData.path.empty())
        QueueStreamedTextureUpload();
    else if (m_TexData != nullptr)
        UploadTexture();
}

bool Texture2D::FillAsyncUploadCommand(AsyncUploadCommand& command) const
{
    using namespace AsyncUploadFlags;
    // Returning false makes QueueStreamedUpload report the texture and hand the command back, so a
    // texture without usable sizes is never queued.
    if (m_Width <= 0 || m_Height <= 0 || m_ImageCount < 1 || m_CompleteImageSize <= 0 ||
        !IsValidTextureFormat(m_TextureFormat))
        return false;
    command.width = m_Width;
    command.height = m_Height;
    command.format = m_TextureFormat;
    command.totalDataSize = static_cast<uint64_t>(m_CompleteImageSize);
    command.imageSize = static_cast<uint64_t>(m_CompleteImageSize);
    command.imageCount = m_ImageCount;
    // The bits are added with |= because the base has already packed the sampler settings into
    // flags.
    command.flags |= Pack(static_cast<uint32_t>(m_MipCount), kMipCountShift, kMipCountBits) |
                     Pack(kTexDim2D, kDimensionShift, kDimensionBits) | (m_MipCount > 1 ? kHasMipChain : 0u) |
                     Pack(static_cast<uint32_t>(std::clamp(m_LightmapFormat, 0, 15)), kUsageShift, kUsageBits);
    // A size the device cannot take is scaled and padded once the bytes are read.
    if (NeedsUploadImages())
    {
        const bool mips = m_MipCount > 1;
        auto describe = [&](AsyncUploadImage& image, int32_t format) {
            // Using the same description as CreateUploadImage gives streamed and directly uploaded
            // images the same sizes and level counts.
            const TextureImageChain chain = DescribeUploadImage(m_Width, m_Height, format, mips, m_ImageCount);
            image.imageStride = static_cast<uint64_t>(chain.imageSize);
            image.width = chain.width;
            image.height = chain.height;
            image.imageCount = chain.imageCount;
            image.format = format;
            image.mipCount = chain.mipCount;
        };
        // Compressed texels cannot be scaled in place, so this image is described as RGBA32, while
        // the other one below keeps the stored format.
        describe(command.convertedB, IsCompressedTextureFormat(m_TextureFormat) ? kTexFormatRGBA32 : m_TextureFormat);
        describe(command.convertedA, m_TextureFormat);
        command.flags |= kConvert;
    }
    if (HasStreamedUnscaledCopy())
    {
        command.flags |= kUnscaledCopy;
        // The second id travels with the command, so the copy arrives under the id that
        // QueueStreamedTextureUpload registers.
        command.secondTextureID = m_UnscaledTexID;
    }
    return true;
}

// Compares the stored size with the size the device gets; a difference on either side calls for
// the copy. Lightmap format 6 is excluded because its main texture holds the padded image itself.
bool Texture2D::HasStreamedUnscaledCopy() const
{
    const bool mips = m_MipCount > 1;
    return m_LightmapFormat != 6 && (m_Width != GetGLSize(m_Width, mips, m_TextureFormat) ||
                                     m_Height != GetGLSize(m_Height, mips, m_TextureFormat));
}

void Texture2D::QueueStreamedTextureUpload()
{
    // Cleared first, so a failed queueing does not leave the flag of an earlier upload standing.
    m_UnscaledCopy = false;
    m_Uploaded = QueueStreamedUpload();
    if (!m_Uploaded)
        return;
    const bool mips = m_MipCount > 1;
    // The padded image takes the enlarged size, and the texel size below has to be based on it.
    if (m_LightmapFormat == 6 && NeedsUploadImages())
    {
        m_GLWidth = GetGLSize(m_Width, mips, m_TextureFormat);
        m_GLHeight = GetGLSize(m_Height, mips, m_TextureFormat);
    }
    // The texture's own size counts when the pixels go up unchanged or an unscaled copy exists. A
    // texture 100 wide then gets 1/100; in the other case, with a GL width of 128, it gets 1/128.
    const bool own = m_LightmapFormat != 6 && (!NeedsUploadImages() || HasStreamedUnscaledCopy());
    m_TexelSizeX = 1.0f / static_cast<float>(own ? m_Width : m_GLWidth);
    m_TexelSizeY = 1.0f / static_cast<float>(own ? m_Height : m_GLHeight);
    if (HasStreamedUnscaledCopy())
    {
        m_UnscaledCopy = true;
        // Registered under the second id too, so FindTextureByID leads to this texture from either
        // one.
        TextureObjectMap::Set(m_UnscaledTexID, this);
    }
}

// The order is fixed: device textures are destroyed while both ids are still valid, then the
// second id is freed, and the base frees the main id last. Ids set to zero make a repeated call
// harmless.
void Texture2D::MainThreadCleanup()
{
    DestroyDeviceTextures();
    if (m_UnscaledTexID != 0)
    {
        if (TextureObjectMap::Find(m_UnscaledTexID) == this)
            TextureObjectMap::Remove(m_UnscaledTexID);
        if (IsGfxDevice())
            GetGfxDevice().FreeTextureID(m_UnscaledTexID);
        m_UnscaledTexID = 0;
    }
    Super::MainThreadCleanup();
}

// Gives up this texture's reference, through the device if there is one. The pointer is cleared
// afterwards, so calling it again does nothing.
void Texture2D::ReleaseTextureData()
{
    if (m_TexData == nullptr)
        return;
    if (IsGfxDevice())
        GetGfxDevice().ReleaseSharedObjectTexture(m_TexData);
    else
        m_TexData->Release();
    m_TexData = nullptr;
}

// Removes what lies on the device but keeps the ids and the CPU data, so a later upload can use
// the same ids.
void Texture2D::DestroyDeviceTextures()
{
    // An upload in flight would bring the device texture back afterwards.
    CompleteStreamedUpload();
    if (!IsGfxDevice())
    {
        // Without a device there is nothing to delete; the flags are cleared so that the state
        // matches.
        m_Uploaded = m_UnscaledCopy = false;
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // The flags still describe the texture being replaced, which is why InitTexture stores new
    // ones only after this call.
    if ((m_InitFlags & kNativeTextureMask) != 0 && m_TexID != 0)
        device.UnregisterNativeTexture(m_TexID);
    if (m_Uploaded)
    {
        device.DeleteTexture(m_TexID);
        m_Uploaded = false;
    }
    if (m_UnscaledCopy)
    {
        device.DeleteTexture(m_UnscaledTexID);
        m_UnscaledCopy = false;
    }
}

void Texture2D::ApplySettings()
{
    Super::ApplySettings();
    // The base call covers only the main id. The copy is judged by the stored size, because it can
    // be non-power-of-two while the main image is not, and then needs its own wrap override.
    if (m_UnscaledCopy)
        ApplyTextureSettings(m_TextureSettings, m_UnscaledTexID, GetDimension(), HasMipMap(),
                             GetActiveTextureColorSpace(), GetShadowSamplingMode(),
                             !IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height));
}

void Texture2D::GetTexelSize(float& x, float& y) const
{
    // While an unscaled copy exists, the size reported is that of the original texels and not of
    // the scaled image.
    if (m_UnscaledCopy && m_Width > 0 && m_Height > 0)
    {
        x = 1.0f / static_cast<float>(m_Width);
        y = 1.0f / static_cast<float>(m_Height);
        return;
    }
    Super::GetTexelSize(x, y);
}

// Support level 0 rules out other sizes entirely, level 1 allows them without mipmaps, and level 2
// allows them with mipmaps. At level 1 a compressed format is also refused where the device
// demands powers of two for it.
bool Texture2D::IsNPOTUsable() const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.npotSupport == 0)
        return false;
    if (caps.npotSupport == 1 && caps.compressedTexturesNeedPOT && IsCompressedTextureFormat(m_TextureFormat))
        return false;
    return HasMipMap() ? caps.npotSupport == 2 : caps.npotSupport > 0;
}

bool Texture2D::CanReload() const
{
    if (m_IsUnreloadable)
        return false;
    // A reload needs a source for the pixels: CPU data, a readable texture, or a persistent object
    // with an instance id.
    return m_TexData != nullptr || m_IsReadable || (IsPersistent() && GetInstanceID() != 0);
}

void Texture2D::UnloadFromGfxDevice(bool forceUnloadAll)
{
    // An unreloadable texture stays on the device unless forced, since UploadToGfxDevice refuses
    // to bring it back.
    if (m_IsUnreloadable && !forceUnloadAll)
        return;
    DestroyDeviceTextures();
}

void Texture2D::UploadToGfxDevice()
{
    if (m_IsUnreloadable)
        return;
    // Streamed pixels come from their resource file again.
    if (!m_StreamData.path.empty() && m_TexData == nullptr)
        QueueStreamedTextureUpload();
    else
        UploadTexture();
}

// Counts the full chain for the stored size and not the levels actually held, which are in
// m_MipCount.
int32_t Texture2D::CountDataMipmaps() const
{
    return HasMipMap() ? CalculateMipMapCount(static_cast<uint32_t>(m_Width), static_cast<uint32_t>(m_Height), 1) : 1;
}

// Checks all arguments and computes the sizes before changing anything, so a false return leaves
// the previous texture intact. A mipCount of -1 with the mipmap flag asks for a full chain.
bool Texture2D::InitTexture(int32_t width, int32_t height, int32_t format, int32_t flags, int32_t imageCount,
                            int32_t mipCount, uintptr_t nativeTexture)
{
    if (width < 0 || height < 0 || width > kMaxTextureSide || height > kMaxTextureSide)
    {
        ErrorStringObject("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    // For this range of formats device support is required at creation; other valid formats pass,
    // and those needing it are decompressed at upload.
    if (format >= 15 && format <= 22 && !GetGraphicsCaps().supportsTextureFormat[format])
    {
        ErrorStringObject(Format("TextureFormat %d is not supported on this platform", format).c_str(), GetInstanceID());
        return false;
    }
    if (imageCount < 0)
        return false;
    const bool mips = (flags & kMipmapMask) != 0;
    int64_t size = 0;
    if (mipCount == -1 && mips)
    {
        // The number of levels follows the GL size, but the byte size follows the given size,
        // because the CPU data is stored unscaled.
        mipCount = CalculateMipMapCount(static_cast<uint32_t>(GetGLSize(width, true, format)),
                                        static_cast<uint32_t>(GetGLSize(height, true, format)), 1);
        size = ComputeMipChainSize(width, height, format, mipCount);
    }
    else if (mips && mipCount >= 1)
        size = ComputeMipChainSize(width, height, format, mipCount);
    else
    {
        if (mipCount == -1)
            mipCount = 1;
        size = ComputeImageSize(width, height, format);
    }
    // Computed in 64 bits, since the sizes are later kept as int32_t. Two images of 1,073,741,824
    // bytes make 2,147,483,648, one more than INT32_MAX, and are refused. The margin of one texel
    // is part of the limit.
    const int64_t total = size * imageCount;
    if (size > INT32_MAX || total > INT32_MAX || total + GetBytesPerPixelIfUncompressed(format) > INT32_MAX)
        return false;

    if (nativeTexture != 0 && IsGfxDevice())
    {
        GetGfxDevice().RegisterNativeTexture(m_TexID, nativeTexture, kTexDim2D);
        flags |= kNativeTextureMask;
    }
    // With the keep flag the existing device textures stay until a later upload; the CPU data is
    // replaced in both cases.
    if ((flags & kKeepDeviceTexturesMask) == 0)
        DestroyDeviceTextures();
    ReleaseTextureData();

    // Stored after DestroyDeviceTextures, which reads the previous flags to decide whether a
    // native texture has to be unregistered.
    m_InitFlags = flags;
    m_TextureDimension = kTexDim2D;
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    m_CompleteImageSize = static_cast<int32_t>(size);
    m_ImageCount = imageCount;
    m_GLWidth = GetGLSize(width, mips, format);
    m_GLHeight = GetGLSize(height, mips, format);
    const int32_t chain =
        CalculateMipMapCount(static_cast<uint32_t>(m_GLWidth), static_cast<uint32_t>(m_GLHeight), 1);
    // A count outside 1 to the full chain falls back to a single level: for a 64x64 GL size the
    // chain has 7 levels, so 8 becomes 1.
    m_MipCount = mipCount >= 1 && mipCount <= chain ? mipCount : 1;
    // A native texture has its pixels on the device, so m_TexData stays null and methods that need
    // CPU data report or return.
    if ((flags & kNativeTextureMask) == 0)
    {
        const MemoryLabel label = GetCPUDataLabel();
        m_TexData = VEXRA_NEW(SharedTextureData, label)(label, width, height, format, size, imageCount, m_MipCount,
                                                        true, (flags & kNoFillMask) == 0);
    }
    UpdateTexelSizeAndPowerOfTwo();
    return true;
}

MemoryLabel Texture2D::GetCPUDataLabel() const
{
    // Objects made with the texture-data label keep it for their pixels too.
    return GetMemoryLabel() == static_cast<MemoryLabel>(22) ? GetMemoryLabel() : MemLabel::Texture;
}

void Texture2D::UpdateTexelSizeAndPowerOfTwo()
{
    // An empty texture has a GL side of 0 and gets 1.0, which avoids a division by zero.
    m_TexelSizeX = m_GLWidth > 0 ? 1.0f / static_cast<float>(m_GLWidth) : 1.0f;
    m_TexelSizeY = m_GLHeight > 0 ? 1.0f / static_cast<float>(m_GLHeight) : 1.0f;
    // Taken from the stored size, because NeedsUploadImages uses it to decide whether that size
    // must be converted.
    m_PowerOfTwo = IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height);
}

// Must run before texels are changed in place. The data pointer can be a different one afterwards,
// so pointers fetched earlier must not be used across this call.
void Texture2D::UnshareTextureData()
{
    if (m_TexData != nullptr)
        m_TexData = SharedTextureData::Unshare(m_TexData);
}

TextureImageChain DescribeUploadImage(int32_t width, int32_t height, int32_t format, bool mipmapped,
                                      int32_t imageCount)
{
    // Describes sizes only; the caller supplies the pixels. The chain is always a full one when
    // mipmapped, even if the source stores fewer levels.
    TextureImageChain chain;
    chain.width = GetGLSize(width, mipmapped, format);
    chain.height = GetGLSize(height, mipmapped, format);
    chain.format = format;
    chain.mipCount = mipmapped ? CalculateMipMapCount(static_cast<uint32_t>(chain.width),
                                                      static_cast<uint32_t>(chain.height), 1)
                               : 1;
    chain.imageSize = ComputeMipChainSize(chain.width, chain.height, format, chain.mipCount);
    chain.imageCount = imageCount;
    return chain;
}

// Picks the stored level closest to the destination size and blits it there, decoding it first if
// it is compressed. It returns false for missing data, an image index out of range, an empty
// destination, or a level that does not fit its image.
bool ExtractTextureLevel(const TextureImageChain& source, const ImageReference& destination, int32_t blitMode,
                         int32_t image)
{
    if (source.data == nullptr || image < 0 || image >= source.imageCount || destination.IsEmpty())
        return false;
    int32_t level = 0;
    // Starting from a smaller level spares the blitter large reductions. The clamp keeps the
    // choice within the levels stored, and equal sizes use level 0.
    if (destination.width != source.width || destination.height != source.height)
        level = std::clamp(GetMipLevelDistance(source.width, source.height, destination.width, destination.height), 0,
                           std::max(source.mipCount, 1) - 1);
    if (!IsCompressedTextureFormat(source.format))
    {
        const ImageReference from = ChainLevel(source, image, level);
        if (from.IsEmpty())
            return false;
        BlitLevel(from, destination, blitMode);
        return true;
    }
    // A compressed level: decoded into a block-aligned RGBA32 image, then blitted.
    const int32_t w = std::max(source.width >> level, 1), h = std::max(source.height >> level, 1);
    const int64_t offset = static_cast<int64_t>(image) * source.imageSize +
                           ComputeMipChainSize(source.width, source.height, source.format, level);
    const int64_t levelBytes = ComputeImageSize(w, h, source.format);
    // Compares with the end of this image and not of the whole buffer, so a short chain cannot
    // take its bytes from the next image.
    if (offset + levelBytes > static_cast<int64_t>(image + 1) * source.imageSize)
        return false;
    PixelBuffer decoded;
    // Rounds up to a multiple of 4, the side of a block: 5 becomes 8, and 8 stays 8.
    const int32_t alignedW = (w + 3) & ~3, alignedH = (h + 3) & ~3;
    decoded.Allocate(alignedW, alignedH, kTexFormatRGBA32);
    if (!DecompressNativeTextureFormat(source.format, w, h, source.data + offset, static_cast<size_t>(levelBytes),
                                       alignedW, alignedH, decoded.data))
        return false;
    // The view has the real size but the row length of the aligned image, so the extra texels at
    // the right and bottom do not enter the blit.
    const PixelBufferView part(w, h, decoded.rowBytes, kTexFormatRGBA32, decoded.data);
    BlitLevel(part, destination, blitMode);
    return true;
}

// Fills the images for upload, level by level. Without scaled only the padded image is made. Each
// scaled level is drawn from the source afresh, not from the scaled level above it, so errors do
// not add up.
void ConvertUploadImages(const TextureImageChain& source, const TextureImageChain* scaled,
                         const TextureImageChain& padded, int32_t levels)
{
    for (int32_t image = 0; image < source.imageCount; ++image)
        for (int32_t level = 0; level < levels; ++level)
        {
            if (scaled != nullptr)
            {
                const ImageReference target = ChainLevel(*scaled, image, level);
                // An empty view means the scaled chain has no such level, and it is skipped.
                if (!target.IsEmpty())
                    ExtractTextureLevel(source, target, kBlitBilinear, image);
            }
            CopyLevelPadded(source, padded, image, level);
        }
}

namespace
{
TextureImageChain ChainOf(const SharedTextureData& data)
{
    TextureImageChain chain;
    // The chain type holds a writable pointer because it also describes destinations. When it
    // describes a source, the functions here only read through it.
    chain.data = const_cast<uint8_t*>(data.GetData());
    chain.imageSize = data.GetImageSize();
    chain.width = data.GetWidth();
    chain.height = data.GetHeight();
    chain.format = data.GetFormat();
    // The extra value is the level count handed over at construction; at least 1 is assumed.
    chain.mipCount = std::max(data.GetExtraValue(), 1);
    // Only images the data really holds.
    chain.imageCount = chain.imageSize > 0 ? static_cast<int32_t>(std::min<int64_t>(
                                                 data.GetImageCount(), static_cast<int64_t>(data.GetDataSize()) / chain.imageSize))
                                           : 0;
    return chain;
}
}  // namespace

// The caller gets a new object and has to release it; UploadTexture does so through the device.
SharedTextureData* Texture2D::CreateUploadImage(int32_t format) const
{
    const TextureImageChain chain =
        DescribeUploadImage(m_Width, m_Height, format, HasMipMap(), m_TexData != nullptr ? m_TexData->GetImageCount() : 0);
    return VEXRA_NEW(SharedTextureData, MemLabel::Texture)(MemLabel::Texture, chain.width, chain.height, format,
                                                           chain.imageSize, chain.imageCount, chain.mipCount, true,
                                                           true);
}

bool Texture2D::NeedsUploadImages() const
{
    // For formats aligned to 4 the mask 3 tests for a remainder: a width of 6 leaves 2 and needs
    // conversion, 8 leaves 0. Other formats depend on the power-of-two test alone.
    const int32_t align = GetTextureSizeAlignment(m_TextureFormat) == 4 ? 3 : 0;
    return (m_Width & align) != 0 || (m_Height & align) != 0 || !(m_PowerOfTwo || IsNPOTUsable());
}

bool Texture2D::ExtractImage(const ImageReference& destination, int32_t blitMode, int32_t imageIndex) const
{
    if (m_TexData == nullptr)
    {
        ErrorStringObject("Texture is not accessible.", GetInstanceID());
        return false;
    }
    return ExtractTextureLevel(ChainOf(*m_TexData), destination, blitMode, imageIndex);
}

// Uploads, registers the id and then applies the settings. The power-of-two test uses the image
// passed in, which can differ in size from the stored texture.
void Texture2D::UploadImage(const SharedTextureData& image, TextureID id, int32_t mipCount, uint32_t uploadFlags)
{
    UploadTexture2DData(id, image.GetData(), static_cast<size_t>(image.GetImageSize()), image.GetWidth(),
                        image.GetHeight(), mipCount, image.GetFormat(), WithColorSpaceUploadFlag(uploadFlags),
                        GetMasterTextureLimit());
    TextureObjectMap::Set(id, this);
    const bool isNPOT = !IsPowerOfTwo(image.GetWidth()) || !IsPowerOfTwo(image.GetHeight());
    ApplyTextureSettings(m_TextureSettings, id, GetDimension(), mipCount > 1, GetActiveTextureColorSpace(),
                         GetShadowSamplingMode(), isNPOT);
}

void Texture2D::UploadTexture()
{
    if (m_TexData == nullptr)
    {
        ErrorStringObject("No texture data available to upload", GetInstanceID());
        return;
    }
    // Data without a whole image (an empty texture, or a read cut short) has nothing to upload.
    const int64_t imageSize = m_TexData->GetImageSize();
    if (m_TexData->GetWidth() == 0 || m_TexData->GetHeight() == 0 || m_TexData->GetImageCount() < 1 ||
        imageSize <= 0 || static_cast<int64_t>(m_TexData->GetDataSize()) < imageSize * m_TexData->GetImageCount() ||
        !IsGfxDevice())
        return;
    if (m_TextureDimension == 1)
        m_TextureDimension = kTexDim2D;

    // In this mode the main id gets the padded image at original scale, and no second texture is
    // uploaded.
    const bool padded = m_LightmapFormat == 6;
    SharedTextureData* main = nullptr;
    SharedTextureData* second = nullptr;
    if (!NeedsUploadImages())
    {
        // The extra reference lets the code below release main in the same way whether it is the
        // stored data or a new image.
        m_TexData->Retain();
        main = m_TexData;
        m_TexelSizeX = 1.0f / static_cast<float>(m_Width);
        m_TexelSizeY = 1.0f / static_cast<float>(m_Height);
    }
    else
    {
        // The scaled image (compressed data decoded) and the unscaled copy padded with its
        // last row and column.
        const bool compressed = IsCompressedTextureFormat(m_TextureFormat);
        // The scaled image of a compressed source is RGBA32, the form ExtractTextureLevel decodes
        // to. The padded one keeps its format because blocks are copied unchanged.
        main = CreateUploadImage(compressed && !padded ? kTexFormatRGBA32 : m_TextureFormat);
        second = padded ? nullptr : CreateUploadImage(m_TextureFormat);
        SharedTextureData* copy = padded ? main : second;
        const TextureImageChain mainChain = ChainOf(*main);
        // The copy is whichever image is to be padded. The level count is limited by the stored
        // chain as well as the converted one.
        ConvertUploadImages(ChainOf(*m_TexData), padded ? nullptr : &mainChain, ChainOf(*copy),
                            std::min(m_MipCount, mainChain.mipCount));
        if (padded)
        {
            // Retained only so that second has a reference to give up in the branch below.
            m_TexData->Retain();
            second = m_TexData;
            m_GLWidth = main->GetWidth();
            m_GLHeight = main->GetHeight();
            m_TexelSizeX = 1.0f / static_cast<float>(m_GLWidth);
            m_TexelSizeY = 1.0f / static_cast<float>(m_GLHeight);
        }
    }

    int32_t mipCount = m_MipCount;
    // A device that cannot limit the mip level is given the count of a full chain; the next line
    // cuts it to what the image holds.
    if (!GetGraphicsCaps().gles.hasMaxMipLevel && HasMipMap())
        mipCount = CalculateMipMapCount(static_cast<uint32_t>(main->GetWidth()), static_cast<uint32_t>(main->GetHeight()), 1);
    mipCount = std::min(mipCount, std::max(main->GetExtraValue(), 1));

    GfxDevice& device = GetGfxDevice();
    UploadImage(*main, m_TexID, mipCount, m_IsReadable ? 3u : 1u);
    m_Uploaded = true;
    device.ReleaseSharedObjectTexture(main);

    // With equal sizes a second texture would repeat the main one, so the image is released
    // without an upload.
    const bool sameSize = m_TexData->GetWidth() == m_GLWidth && m_TexData->GetHeight() == m_GLHeight;
    if (second != nullptr && (sameSize || padded))
        device.ReleaseSharedObjectTexture(second);
    else if (second != nullptr)
    {
        // From here on ApplySettings, GetTexelSize and DestroyDeviceTextures take the second
        // texture into account.
        m_UnscaledCopy = true;
        UploadImage(*second, m_UnscaledTexID, std::min(mipCount, std::max(second->GetExtraValue(), 1)), 1u);
        device.ReleaseSharedObjectTexture(second);
    }
    device.SetTextureName(m_TexID, GetName());
    // Comes last because the size comparison above still reads m_TexData.
    if (!m_IsReadable)
        ReleaseTextureData();
}

// Recomputes the smaller levels from level 0 of every image. Textures without mipmaps or CPU data
// are left alone quietly, compressed ones with an error.
void Texture2D::RebuildMipMap()
{
    if ((m_InitFlags & kMipmapMask) == 0 && !HasMipMap())
        return;
    if (m_TexData == nullptr)
        return;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    // The levels are overwritten in place, so the data must belong to this texture alone first.
    UnshareTextureData();
    for (int32_t image = 0; image < m_TexData->GetImageCount(); ++image)
        GenerateMipChain(m_TexData->GetData() + static_cast<int64_t>(image) * m_TexData->GetImageSize(), m_Width,
                         m_Height, 1, m_TextureFormat);
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    // Both flags are set before the upload because UploadTexture reads m_IsReadable to decide
    // whether to drop the CPU data. Without that data the texture could not be uploaded again,
    // hence the unreloadable mark.
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    // Compressed data goes up with the mipmaps it has, as RebuildMipMap would refuse it.
    if (IsCompressedTextureFormat(m_TextureFormat) || !updateMipmaps)
        UploadOnly();
    else
        RebuildMipMapAndUpload();
}

// Tests the members just read, before memory is allocated by them. The byte count may be smaller
// than the images need, as with streamed data, but never larger.
bool Texture2D::StoredSizesAreValid(uint32_t byteCount) const
{
    // What the writer stores for a texture without CPU data.
    if (m_Width == 0 && m_Height == 0 && m_CompleteImageSize == 0 && m_ImageCount == 0 && byteCount == 0)
        return true;
    if (m_Width < 0 || m_Height < 0 || m_Width > kMaxTextureSide || m_Height > kMaxTextureSide ||
        !IsValidTextureFormat(m_TextureFormat) || m_ImageCount < 0 || m_CompleteImageSize < 0 || m_MipCount < 1)
        return false;
    // The limit is the chain of the GL size, the same rule InitTexture uses, so what it creates
    // can be read back.
    const int32_t levels = CalculateMipMapCount(static_cast<uint32_t>(GetGLSize(m_Width, true, m_TextureFormat)),
                                                static_cast<uint32_t>(GetGLSize(m_Height, true, m_TextureFormat)), 1);
    if (m_MipCount > levels)
        return false;
    const int64_t chain = ComputeMipChainSize(m_Width, m_Height, m_TextureFormat, levels);
    // Widened before multiplying, since two int32_t values can overflow before they are compared
    // with INT32_MAX.
    const int64_t total = static_cast<int64_t>(m_CompleteImageSize) * m_ImageCount;
    // Streamed or compressed-at-rest formats may store less than a full chain, never more.
    return m_CompleteImageSize <= std::max<int64_t>(chain, 0) && total <= INT32_MAX && byteCount <= total;
}

// Serves reading and writing with one field order, which is the stored layout and must not be
// rearranged. Sizes pass through local variables; reading copies them to the members, checks them,
// and only then allocates and fills the CPU data.
template <class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    UnshareTextureData();
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    int32_t width = m_Width, height = m_Height, completeImageSize = m_CompleteImageSize;
    int32_t format = m_TextureFormat, mipCount = m_MipCount, imageCount = m_ImageCount;
    if (transfer.IsWriting())
    {
        // Writing takes the sizes from the data itself, so that they match the bytes written after
        // them.
        if (m_TexData != nullptr)
        {
            width = m_TexData->GetWidth();
            height = m_TexData->GetHeight();
            completeImageSize = static_cast<int32_t>(m_TexData->GetImageSize());
            format = m_TexData->GetFormat();
            imageCount = m_TexData->GetImageCount();
        }
        else
        {
            // The all-zero sizes are the one empty form StoredSizesAreValid accepts without
            // further checks.
            width = height = completeImageSize = format = imageCount = 0;
            mipCount = 1;
        }
    }
    transfer.Transfer(width, "m_Width", kNotEditableMask);
    transfer.Transfer(height, "m_Height", kNotEditableMask);
    transfer.Transfer(completeImageSize, "m_CompleteImageSize", kNotEditableMask);
    transfer.Transfer(format, "m_TextureFormat", kHideInEditorMask);
    // Version 1 stored a flag instead of a count. The full count is derived from width, height and
    // format, which therefore have to be transferred before this point.
    if (transfer.IsStoredVersion(1))
    {
        bool mipMap = false;
        transfer.Transfer(mipMap, "m_MipMap", kHideInEditorMask);
        mipCount = mipMap ? CalculateMipMapCount(static_cast<uint32_t>(GetGLSize(width, true, format)),
                                                 static_cast<uint32_t>(GetGLSize(height, true, format)), 1)
                          : 1;
    }
    else
        transfer.Transfer(mipCount, "m_MipCount", kNotEditableMask);
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Align();
    transfer.Transfer(imageCount, "m_ImageCount", kNotEditableMask);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", kHideInEditorMask);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");

    // Streamed textures keep their image data in the resource file, not inline.
    uint32_t byteCount = m_TexData != nullptr && transfer.IsWriting() && m_StreamData.path.empty()
                             ? static_cast<uint32_t>(static_cast<int64_t>(completeImageSize) * imageCount)
                             : 0;
    transfer.TransferTypeless(&byteCount, "image data", kHideInEditorMask);
    // Kept for the last check of the function, which has to know whether pixels were stored
    // inline.
    const uint32_t byteCountRead = byteCount;
    if (transfer.IsReading())
    {
        m_Width = width;
        m_Height = height;
        m_TextureFormat = format;
        m_CompleteImageSize = completeImageSize;
        m_ImageCount = imageCount;
        m_MipCount = mipCount;
        // Old device textures and CPU data go before the check, so even a rejected read leaves
        // none of the previous contents behind.
        DestroyDeviceTextures();
        ReleaseTextureData();
        if (!StoredSizesAreValid(byteCount))
        {
            ErrorStringObject(Format("Texture2D '%s' has stored sizes that do not match its data (%dx%d, format %d, "
                                     "%d images of %d bytes, %u bytes stored)",
                                     GetName(), width, height, format, imageCount, completeImageSize, byteCount)
                                  .c_str(),
                              GetInstanceID());
            // Resets to an empty texture so that no later code works with the rejected sizes.
            m_Width = m_Height = m_CompleteImageSize = m_ImageCount = 0;
            m_MipCount = 1;
            m_TextureFormat = -1;
            // The bytes are still consumed, without a destination, because m_StreamData follows
            // them.
            transfer.TransferTypelessData(byteCount, nullptr);
        }
        else
        {
            const bool mips = m_MipCount > 1;
            m_GLWidth = GetGLSize(m_Width, mips, m_TextureFormat);
            m_GLHeight = GetGLSize(m_Height, mips, m_TextureFormat);
            // A readable texture gets its memory even if no bytes were stored inline; for a
            // streamed one it is given up again at the end.
            const bool allocate = byteCount > 0 || m_IsReadable || (transfer.GetFlags() & 1) != 0;
            if (allocate)
            {
                const MemoryLabel label = GetCPUDataLabel();
                // The last argument is false, unlike the usual case in InitTexture: no initial
                // fill is requested, as the stored bytes are read into this memory.
                m_TexData = VEXRA_NEW(SharedTextureData, label)(label, m_Width, m_Height, m_TextureFormat,
                                                                m_CompleteImageSize, m_ImageCount, m_MipCount, true,
                                                                false);
            }
            // Needs the GL sizes set above. It also refreshes m_PowerOfTwo, on which the later
            // upload decision depends.
            UpdateTexelSizeAndPowerOfTwo();
            transfer.TransferTypelessData(byteCount, m_TexData != nullptr ? m_TexData->GetData() : nullptr);
            if (m_TexData != nullptr && transfer.ConvertEndianess())
                SwapTexelBytes(m_TexData->GetData(), byteCount, m_TextureFormat);
        }
    }
    else
        transfer.TransferTypelessData(byteCount, m_TexData != nullptr ? m_TexData->GetData() : nullptr);
    // The path is known only after this line, so the decision to drop an unfilled CPU copy cannot
    // be made earlier.
    transfer.Transfer(m_StreamData, "m_StreamData");
    // The pixels of a streamed texture go to the device only: no CPU copy that was never filled.
    if (transfer.IsReading() && !m_StreamData.path.empty() && m_TexData != nullptr &&
        m_TexData->GetDataSize() > 0 && byteCountRead == 0)
        ReleaseTextureData();
}

// The kinds the classes below Texture2D transfer through it.
template void Texture2D::Transfer(StreamedBinaryWrite&);
// The template body is in this source file, so other source files can link only to the kinds
// instantiated here; a new transfer kind needs its own line.
template void Texture2D::Transfer(StreamedBinaryRead&);
template void Texture2D::Transfer(RemapPPtrTransfer&);
template void Texture2D::Transfer(TypeTreeBuilder&);
template void Texture2D::Transfer(CheckedBinaryReader&);
