/*
 * Moves a texture's single pixel block to the device and back out again. Waking and reloading
 * choose a direct upload when the block holds bytes, and otherwise queue a streamed upload if
 * there is a stream path. Both routes end in m_Uploaded, which DeleteDeviceTexture reads to decide
 * whether there is a device texture to delete.
 */
#include "Runtime/Textures/BlockTexture.h"

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Image/ImageBlit.h"
#include "Runtime/Image/PixelBuffer.h"

void BlockTexture::DescribeBlockUpload(AsyncUploadCommand& command, int32_t dimension, int32_t width, int32_t height,
                                       int32_t format, int32_t mipCount, uint64_t imageSize, int32_t imageCount)
{
    using namespace AsyncUploadFlags;
    command.width = width;
    command.height = height;
    command.format = format;
    command.totalDataSize = command.imageSize = imageSize;
    command.imageCount = imageCount;
    // Bits are OR-ed in, so flags set earlier survive, but these fields must still be zero. With 9
    // mips the low byte becomes 9 and bit 31 is set; with 1 mip bit 31 stays as it was.
    command.flags |= Pack(static_cast<uint32_t>(mipCount), kMipCountShift, kMipCountBits) |
                     Pack(static_cast<uint32_t>(dimension), kDimensionShift, kDimensionBits) |
                     (mipCount > 1 ? kHasMipChain : 0u);
}

void BlockTexture::Reset()
{
    Texture::Reset();
    m_TextureSettings.Reset();
}

void BlockTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Texture::AwakeFromLoad(mode);
    // Streamed data arrives through the asynchronous upload.
    if (!m_Data.IsEmpty())
        UploadTexture();
    else if (!m_StreamData.path.empty())
        m_Uploaded = QueueStreamedUpload();
}

void BlockTexture::MainThreadCleanup()
{
    DeleteDeviceTexture();
    Texture::MainThreadCleanup();
}

void BlockTexture::DeleteDeviceTexture()
{
    // An upload in flight would bring the device texture back afterwards.
    CompleteStreamedUpload();
    // Skipped when no device exists; the flag is cleared regardless, so a later call, such as the
    // destructor's after cleanup, does not delete twice.
    if (m_Uploaded && IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    m_Uploaded = false;
}

bool BlockTexture::CanReload() const
{
    return !m_Data.IsEmpty() || !m_StreamData.path.empty() || (IsPersistent() && GetInstanceID() != 0);
}

void BlockTexture::UnloadFromGfxDevice(bool forceUnloadAll)
{
    // An unreloadable texture goes only when forced, because UploadToGfxDevice refuses to bring it
    // back.
    if (m_IsUnreloadable && !forceUnloadAll)
        return;
    DeleteDeviceTexture();
}

void BlockTexture::UploadToGfxDevice()
{
    if (m_IsUnreloadable)
        return;
    // Held bytes win over a stream path.
    if (m_Data.IsEmpty() && !m_StreamData.path.empty())
        m_Uploaded = QueueStreamedUpload();
    else
        UploadTexture();
}

bool BlockTexture::ExtractImage(const ImageReference& destination, int32_t blitMode) const
{
    if (m_Data.IsEmpty())
        return false;
    const int32_t format = GetBlockFormat();
    // The view starts at the block's first byte with tightly packed rows: 64 pixels of 4 bytes
    // give a 256-byte row.
    const PixelBufferView source(GetSliceWidth(), GetSliceHeight(), GetSliceWidth() * GetBytesPerPixel(format), format,
                                 m_Data.GetData());
    if (source.IsEmpty())
        return false;
    BlitImage(source, destination, blitMode);
    return true;
}

void BlockTexture::FinishUpload()
{
    m_Uploaded = true;
    // May drop the block, after which ExtractImage returns false.
    FinishBlockTextureUpload(*this, m_Data, m_IsReadable);
}

void BlockTexture::ReportStoredSizes(const char* kind, const char* details) const
{
    ErrorStringObject(Format("%s '%s' has stored sizes that do not match its data (%s, %u bytes stored)", kind,
                             GetName(), details, m_StoredByteCount)
                          .c_str(),
                      GetInstanceID());
}
