/*
 * Keeps a volume texture's mip chain in one contiguous memory block and moves it between scripts,
 * serialized data and the graphics device. InitTexture or a reading Transfer sets the sides,
 * format and level count together with the block; SetPixels and RebuildMipMap then change the
 * bytes in place, and UploadTexture hands the whole chain to the device. Creation, level
 * addressing, async upload and the check of stored data all measure the block with
 * ComputeTexture3DSize, so a change to the layout has to start there.
 */
#include "Runtime/Textures/Texture3D.h"

#include <algorithm>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Image/PixelAccess.h"
#include "Runtime/Image/PixelBuffer.h"
#include "Runtime/Textures/PowerOfTwo.h"
#include "Runtime/Textures/TextureFormat.h"

VEXRA_IMPLEMENT_OBJECT_CLASS_BELOW(Texture3D, Texture::GetClassTypeStatic())
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Texture3D)

namespace
{
// Largest accepted chain in bytes, 2147483647. A single level of 1024x1024x512 with 4-byte texels
// comes to 2147483648 bytes and is refused by one byte.
constexpr int64_t kMaxTexture3DBlockSize = INT32_MAX;

int32_t FullChain(int32_t width, int32_t height, int32_t depth)
{
    return CalculateMipMapCount(static_cast<uint32_t>(width), static_cast<uint32_t>(height), static_cast<uint32_t>(depth));
}

// Offset of level mip in the chain.
int64_t LevelOffset(int32_t width, int32_t height, int32_t depth, int32_t format, int32_t mip)
{
    // Level mip starts where the mip levels before it end. For 4x4x4 with 4-byte texels the levels
    // take 256, 32 and 4 bytes, so level 2 starts at 288.
    return mip == 0 ? 0 : ComputeTexture3DSize(width, height, depth, format, mip);
}
}  // namespace

int64_t ComputeTexture3DSize(int32_t width, int32_t height, int32_t depth, int32_t format, int32_t mipCount)
{
    if (!IsValidTextureFormat(format) || IsCompressedTextureFormat(format))
        return -1;
    const int64_t texel = GetBytesPerPixel(format);
    int64_t size = 0;
    // texel is 64-bit and leads the product, so the sum does not overflow even with 2048 on every
    // side. Each side stops at 1 on its own: 8x2x1 goes on to 4x1x1, 2x1x1 and 1x1x1.
    for (int32_t level = 0; level < mipCount; ++level)
        size += texel * std::max(width >> level, 1) * std::max(height >> level, 1) * std::max(depth >> level, 1);
    return size;
}

Texture3D::Texture3D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

Texture3D::~Texture3D() = default;

bool Texture3D::FillAsyncUploadCommand(AsyncUploadCommand& command) const
{
    // The volume is one image of all its levels; the depth travels as the element count.
    const int64_t size = ComputeTexture3DSize(m_Width, m_Height, m_Depth, m_Format, m_MipCount);
    // A size of -1 (unsuitable format) or 0 (no levels) is refused along with missing sides, so
    // the cast to unsigned below sees positive sizes only.
    if (m_Width <= 0 || m_Height <= 0 || m_Depth <= 0 || size <= 0)
        return false;
    DescribeBlockUpload(command, kTexDim3D, m_Width, m_Height, m_Format, m_MipCount, static_cast<uint64_t>(size), 1);
    command.elementCount = m_Depth;
    return true;
}

// All refusals and the allocation come before the first member is written, so a failed call leaves
// sides, block and device texture as they were.
bool Texture3D::InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipmap)
{
    const int32_t id = GetInstanceID();
    if ((!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || !IsPowerOfTwo(depth)) && !IsNPOTSupported(mipmap))
    {
        ErrorStringObject(Format("NPOT Texture3D is not supported (%dx%dx%d)", width, height, depth).c_str(), id);
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject(Format("Invalid texture format (%d) for Texture3D", format).c_str(), id);
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject(Format("Texture3D does not support compressed formats (format %d)", format).c_str(), id);
        return false;
    }
    // Compared unsigned: negative sides are out of range too; so is 0, which has no texels.
    if (static_cast<uint32_t>(width) - 1 >= kMaxSide || static_cast<uint32_t>(height) - 1 >= kMaxSide ||
        static_cast<uint32_t>(depth) - 1 >= kMaxSide)
    {
        ErrorStringObject(Format("Texture3D has out of range width / height / depth (%dx%dx%d, max allowed %d)", width,
                                 height, depth, kMaxSide)
                              .c_str(),
                          id);
        return false;
    }
    const int32_t mipCount = mipmap ? FullChain(width, height, depth) : 1;
    const int64_t size = ComputeTexture3DSize(width, height, depth, format, mipCount);
    if (size > kMaxTexture3DBlockSize)
    {
        ErrorStringObject(
            Format("Texture3D (%dx%dx%d) is too large, currently up to 2GB is allowed", width, height, depth).c_str(), id);
        return false;
    }
    TexturePixelBlock fresh;
    if (!fresh.Allocate(static_cast<uint64_t>(size), static_cast<uint64_t>(GetBytesPerPixel(format)), 0xCD))
        return false;
    DeleteDeviceTexture();
    // fresh now holds the previous block and frees it on return.
    m_Data.Swap(fresh);
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = mipCount;
    m_TexelSizeX = 1.0f / static_cast<float>(width);
    m_TexelSizeY = 1.0f / static_cast<float>(height);
    return true;
}

void Texture3D::UploadTexture()
{
    // Tested before the old device texture is deleted: with no block, as after an unreadable
    // texture dropped its bytes, there would be nothing to replace it with.
    if (!GetGraphicsCaps().supports3DTextures || m_Data.IsEmpty() || !IsGfxDevice())
        return;
    DeleteDeviceTexture();   // an earlier upload's device texture, replaced by this one
    GetGfxDevice().UploadTexture3D(m_TexID, m_Data.GetData(), static_cast<size_t>(m_Data.GetSize()), m_Format, m_Width,
                                   m_Height, m_Depth, CountMipmaps(), 0);
    FinishUpload();
}

void Texture3D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    // Both flags are set before the shared Apply runs, so the work it does already sees the
    // texture as unreadable. Passing false does not make an unreadable texture readable again.
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    Apply(updateMipmaps);
}

void Texture3D::RebuildMipMap()
{
    if (m_MipCount == 1 || m_Data.IsEmpty())
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    GenerateMipChain(m_Data.GetData(), m_Width, m_Height, m_Depth, m_Format);
}

bool Texture3D::SetPixels(const ColorRGBAf* colors, int32_t count, int32_t mip)
{
    if (count == 0 || colors == nullptr)
        return false;
    if (m_Data.IsEmpty())
    {
        ErrorStringObject("Texture has no data", GetInstanceID());
        return false;
    }
    if (mip < 0 || mip >= CountMipmaps())
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return false;
    }
    const int32_t w = std::max(m_Width >> mip, 1), h = std::max(m_Height >> mip, 1), d = std::max(m_Depth >> mip, 1);
    uint8_t* level = m_Data.GetData() + LevelOffset(m_Width, m_Height, m_Depth, m_Format, mip);
    // The level is treated as a flat image with its slices stacked: mip 1 of 16x16x16 is 8x8x8 and
    // is written as 8 wide and 64 high. Only the memory block changes; the device needs another
    // upload to see it.
    return SetImagePixels(level, w, h * d, m_Format, 0, 0, w, h * d, count, colors);
}

template <class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    uint32_t dataSize = static_cast<uint32_t>(m_Data.GetSize());
    transfer.Transfer(m_Width, "m_Width", kNotEditableMask);
    transfer.Transfer(m_Height, "m_Height", kNotEditableMask);
    transfer.Transfer(m_Depth, "m_Depth", kNotEditableMask);
    transfer.Transfer(m_Format, "m_Format");
    if (transfer.IsStoredVersion(1))
    {
        bool mipMap = false;
        transfer.Transfer(mipMap, "m_MipMap");
        // Version 1 holds a flag instead of a count, so the count is derived from the sides just
        // read; they must be positive before FullChain casts them to unsigned.
        m_MipCount = mipMap && m_Width > 0 && m_Height > 0 && m_Depth > 0 ? FullChain(m_Width, m_Height, m_Depth) : 1;
    }
    else
        transfer.Transfer(m_MipCount, "m_MipCount", kNotEditableMask);
    transfer.Align();
    TransferBlockFields(transfer, dataSize, false);
    const bool sides = m_Width >= 1 && m_Height >= 1 && m_Depth >= 1 && m_Width <= kMaxSide && m_Height <= kMaxSide &&
                       m_Depth <= kMaxSide;
    // Sides and level count are bounded before the size is computed, which keeps the shifts in
    // ComputeTexture3DSize below 32. -1 stands for a description with no valid size.
    const int64_t expected = sides && m_MipCount >= 1 && m_MipCount <= FullChain(m_Width, m_Height, m_Depth)
                                 ? ComputeTexture3DSize(m_Width, m_Height, m_Depth, m_Format, m_MipCount)
                                 : -1;
    const bool empty = m_Width == 0 && m_Height == 0 && m_Depth == 0;
    const uint64_t spare = expected > 0 ? static_cast<uint64_t>(GetBytesPerPixel(m_Format)) : 0;
    if (!TransferBlockData(transfer, dataSize, expected, empty, spare, "Texture3D", [&] {
            return Format("%dx%dx%d, format %d, %d mips, %u bytes declared", m_Width, m_Height, m_Depth, m_Format,
                          m_MipCount, dataSize);
        }))
        m_Width = m_Height = m_Depth = 0;
    // Runs after the sides may have been zeroed above, so a rejected read gets the texel size 1
    // instead of a division by zero.
    if (transfer.IsReading())
    {
        m_TexelSizeX = m_Width > 0 ? 1.0f / static_cast<float>(m_Width) : 1.0f;
        m_TexelSizeY = m_Height > 0 ? 1.0f / static_cast<float>(m_Height) : 1.0f;
    }
    transfer.Transfer(m_StreamData, "m_StreamData");
}
