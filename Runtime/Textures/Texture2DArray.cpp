/*
 * Holds a stack of equally sized slices in one memory block and carries that block to the graphics
 * device and through serialization. InitTexture checks the request, allocates, and only then
 * replaces the block and its sizes; a read through Transfer fills the same fields from stored
 * data. The upload methods and the mip rebuild rely on those fields agreeing with the block, and
 * treat a slice size of 0 as nothing to do.
 */
#include "Runtime/Textures/Texture2DArray.h"

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Image/PixelBuffer.h"

VEXRA_IMPLEMENT_OBJECT_CLASS_BELOW(Texture2DArray, Texture::GetClassTypeStatic())
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Texture2DArray)

namespace
{
// Bounds stored sizes by a fixed limit rather than the running device's, which InitTexture applies
// to new textures.
constexpr int32_t kMaxStoredSliceSide = 16384;
constexpr int64_t kMaxTexture2DArrayBlockSize = INT32_MAX;

// The bytes a slice of that size, format and mip count takes; -1 for sizes no texture can have.
int64_t StoredSliceSize(int32_t width, int32_t height, int32_t format, int32_t mipCount)
{
    // The sign tests come before the casts, since a negative side would become a huge unsigned
    // value in CalculateMipMapCount.
    if (width < 1 || height < 1 || width > kMaxStoredSliceSide || height > kMaxStoredSliceSide ||
        !IsValidTextureFormat(format) || mipCount < 1 ||
        mipCount > CalculateMipMapCount(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1))
        return -1;
    return ComputeMipChainSize(width, height, format, mipCount);
}
}  // namespace

Texture2DArray::Texture2DArray(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

Texture2DArray::~Texture2DArray() = default;

bool Texture2DArray::FillAsyncUploadCommand(AsyncUploadCommand& command) const
{
    // A read that declared no data leaves m_SliceSize at 0 even when the dimensions are positive,
    // so it is tested separately.
    if (m_Width <= 0 || m_Height <= 0 || m_Depth <= 0 || m_SliceSize == 0)
        return false;
    DescribeBlockUpload(command, kTexDim2DArray, m_Width, m_Height, m_Format, m_MipCount, m_SliceSize, m_Depth);
    // Set after DescribeBlockUpload, so the count of one element per slice stands whatever that
    // call filled in.
    command.elementCount = m_Depth;
    return true;
}

bool Texture2DArray::InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipmap)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t id = GetInstanceID();
    if (!caps.supports2DArrayTextures)
    {
        ErrorStringObject("Texture2DArray is not supported on this platform/GPU", id);
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject(Format("Invalid texture format (%i) for Texture2DArray", format).c_str(), id);
        return false;
    }
    if (width <= 0 || width > caps.maxTextureSize)
    {
        ErrorStringObject(
            Format("Texture2DArray has out of range width (got %i max supported %i)", width, caps.maxTextureSize).c_str(), id);
        return false;
    }
    if (height <= 0 || height > caps.maxTextureSize)
    {
        ErrorStringObject(
            Format("Texture2DArray has out of range height (got %i max supported %i)", height, caps.maxTextureSize).c_str(),
            id);
        return false;
    }
    if (depth <= 0 || depth > caps.maxTextureArraySlices)
    {
        ErrorStringObject(
            Format("Texture2DArray has out of range depth (got %i max supported %i)", depth, caps.maxTextureArraySlices)
                .c_str(),
            id);
        return false;
    }
    const int32_t mipCount = mipmap ? CalculateMipMapCount(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1) : 1;
    const int64_t slice = ComputeMipChainSize(width, height, format, mipCount);
    // The product is formed in 64 bits so the limit test sees the true size. A 4096x4096 RGBA32
    // slice without mips takes 67108864 bytes: 31 slices give 2080374784 and pass, 32 give
    // 2147483648, one byte over INT32_MAX.
    const int64_t total = slice * depth;
    if (total > kMaxTexture2DArrayBlockSize)
    {
        ErrorStringObject("Texture2DArray is too large; only support up to 2GB sizes", id);
        return false;
    }
    // Allocating into a local keeps the old block and device texture intact if memory runs out.
    TexturePixelBlock fresh;
    if (!fresh.Allocate(static_cast<uint64_t>(total), 0, 0xFF))
        return false;
    // Nothing below can fail, so block, sizes and format change together. The old device texture
    // has the former layout and goes too; after the swap, fresh holds the old block until it
    // leaves scope.
    DeleteDeviceTexture();
    m_Data.Swap(fresh);
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = mipCount;
    m_SliceSize = static_cast<uint64_t>(slice);
    m_TexelSizeX = 1.0f / static_cast<float>(width);
    m_TexelSizeY = 1.0f / static_cast<float>(height);
    return true;
}

void Texture2DArray::UploadTexture()
{
    // This returns before the device texture is deleted, so a texture that dropped its block after
    // an earlier upload keeps what it has on the device.
    if (!GetGraphicsCaps().supports2DArrayTextures || m_Data.IsEmpty() || m_SliceSize == 0 || !IsGfxDevice())
        return;
    DeleteDeviceTexture();   // an earlier upload's device texture, replaced by this one
    GetGfxDevice().UploadTexture2DArray(m_TexID, m_Data.GetData(), static_cast<size_t>(m_Data.GetSize()), m_Format,
                                        m_Width, m_Height, m_Depth, m_MipCount, WithColorSpaceUploadFlag(0));
    // Must follow the upload, because a texture that is not readable gives up its block here.
    FinishUpload();
}

void Texture2DArray::RebuildMipMap()
{
    if (m_MipCount == 1 || m_Data.IsEmpty() || m_SliceSize == 0)
        return;
    // Tested after the early return, so a compressed texture with a single mip is not reported.
    if (IsCompressedTextureFormat(m_Format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed 2DArray textures is not supported", GetInstanceID());
        return;
    }
    // Each slice carries its own chain, rebuilt from its level 0. The offset is computed in 64
    // bits: with slices of 21844 bytes (64x64 RGBA32, 7 mips), slice 2 starts at 43688.
    for (int32_t slice = 0; slice < m_Depth; ++slice)
        GenerateMipChain(m_Data.GetData() + slice * m_SliceSize, m_Width, m_Height, 1, m_Format);
}

template <class TransferFunction>
void Texture2DArray::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    // InitTexture's INT32_MAX limit lets the size fit 32 bits.
    uint32_t dataSize = static_cast<uint32_t>(m_Data.GetSize());
    transfer.Transfer(m_Width, "m_Width", kNotEditableMask);
    transfer.Transfer(m_Height, "m_Height", kNotEditableMask);
    transfer.Transfer(m_Depth, "m_Depth", kNotEditableMask);
    transfer.Transfer(m_Format, "m_Format");
    transfer.Transfer(m_MipCount, "m_MipCount", kNotEditableMask);
    TransferBlockFields(transfer, dataSize, true);
    // The sizes must give the stored data size (0 for a texture without data), and the image data
    // must be empty (streamed) or hold exactly that many bytes.
    const int64_t slice = StoredSliceSize(m_Width, m_Height, m_Format, m_MipCount);
    // Impossible sizes give -1, which no declared data size can equal.
    const int64_t expected = slice > 0 && m_Depth > 0 ? slice * m_Depth : -1;
    const bool empty = m_Width == 0 && m_Height == 0 && m_Depth == 0;
    if (!TransferBlockData(transfer, dataSize, expected, empty, 0, "Texture2DArray", [&] {
            return Format("%dx%d, %d slices, format %d, %d mips, %u bytes declared", m_Width, m_Height, m_Depth,
                          m_Format, m_MipCount, dataSize);
        }))
        m_Width = m_Height = m_Depth = 0;
    if (transfer.IsReading())
    {
        // These fields are derived, not stored. slice was computed before a failed read zeroed the
        // dimensions, so the m_Width test keeps that outdated value out of m_SliceSize.
        m_SliceSize = m_Width > 0 && dataSize != 0 ? static_cast<uint64_t>(slice) : 0;
        m_TexelSizeX = m_Width > 0 ? 1.0f / static_cast<float>(m_Width) : 1.0f;
        m_TexelSizeY = m_Height > 0 ? 1.0f / static_cast<float>(m_Height) : 1.0f;
    }
    transfer.Transfer(m_StreamData, "m_StreamData");
}
