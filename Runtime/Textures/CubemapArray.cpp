/*
 * Keeps the faces of several cube maps in one memory block and sends them to the device in one
 * call. InitializeTexture checks the request, allocates the block and only then replaces the old
 * state; RebuildMipMap, UploadTexture and FillAsyncUploadCommand work from that block. They share
 * m_FaceSize, the byte distance from one face to the next. It is not stored: Transfer works it out
 * again from the sizes, and while it is 0 uploads and mip rebuilding do nothing.
 */
#include "Runtime/Textures/CubemapArray.h"

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Image/PixelBuffer.h"

VEXRA_IMPLEMENT_OBJECT_CLASS_BELOW(CubemapArray, Texture::GetClassTypeStatic())
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(CubemapArray)

namespace
{
// The largest signed 32-bit value, so an accepted size also fits the uint32_t data size and face
// size.
constexpr int64_t kMaxCubemapArrayBlockSize = INT32_MAX;
// Bounds the width in Transfer, where no device limit is consulted; InitializeTexture uses the
// device's own maximum.
constexpr int32_t kMaxStoredCubemapSide = 16384;

// Levels of a square face down to 1 x 1: a width of 32 gives 6 (32, 16, 8, 4, 2, 1).
int32_t FullChain(int32_t width)
{
    return CalculateMipMapCount(static_cast<uint32_t>(width), static_cast<uint32_t>(width), 1);
}
}  // namespace

CubemapArray::CubemapArray(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

CubemapArray::~CubemapArray() = default;

void CubemapArray::UnloadFromGfxDevice(bool)
{
    RemoveFromDevice();
}

void CubemapArray::UploadToGfxDevice()
{
    // Without a CPU copy only a reload from the file could bring the pixels back.
    if (m_Data.IsEmpty() && !m_IsReadable)
        return;
    // A readable array without data gets this far, but UploadTexture returns on the empty block.
    UploadTexture();
}

bool CubemapArray::FillAsyncUploadCommand(AsyncUploadCommand& command) const
{
    if (m_Width <= 0 || m_CubemapCount <= 0 || m_FaceSize == 0)
        return false;
    DescribeBlockUpload(command, kTexDimCubeArray, m_Width, m_Width, m_Format, m_MipCount, m_FaceSize,
                        6 * m_CubemapCount);
    // The element count above is in faces, cubemapCount in cubes: two cubes are described as 12
    // elements.
    command.faceSize = m_FaceSize;
    command.cubemapCount = m_CubemapCount;
    return true;
}

bool CubemapArray::InitializeTexture(int32_t width, int32_t height, int32_t cubemapCount, int32_t format, bool mipmaps)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t id = GetInstanceID();
    if (!caps.hasCubeArrayTextures)
    {
        ErrorStringObject("TextureCubeArray is not supported on this platform/GPU", id);
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject(Format("Invalid texture format (%i) for TextureCubeArray", format).c_str(), id);
        return false;
    }
    if (width < 1 || width > caps.maxTextureSize)
    {
        ErrorStringObject(
            Format("TextureCubeArray has out of range width (got %i max supported %i)", width, caps.maxTextureSize).c_str(),
            id);
        return false;
    }
    if (height < 1 || height > caps.maxTextureSize)
    {
        ErrorStringObject(
            Format("TextureCubeArray has out of range height (got %i max supported %i)", height, caps.maxTextureSize)
                .c_str(),
            id);
        return false;
    }
    // A cube takes six slices and the division rounds down: 2048 slices allow 341 cubes.
    if (cubemapCount < 1 || cubemapCount > caps.maxTextureArraySlices / 6)
    {
        ErrorStringObject(Format("TextureCubeArray has out of range cubemap count (got %i max supported %i)",
                                 cubemapCount, caps.maxTextureArraySlices / 6)
                              .c_str(),
                          id);
        return false;
    }
    // Nothing changes on a refusal: sizes stored without their block would have the upload read
    // past the old one.
    const int32_t mipCount = mipmaps ? FullChain(width) : 1;
    // The product below is taken in 64 bits, so it can be compared with the limit before it is
    // narrowed. A 32-wide RGBA32 face without mips has 4096 bytes; two cubes need 4096 x 6 x 2 =
    // 49152.
    const int64_t face = ComputeMipChainSize(width, width, format, mipCount);
    const int64_t total = face * 6 * cubemapCount;
    if (total > kMaxCubemapArrayBlockSize)
    {
        ErrorStringObject("TextureCubeArray is too large; only support up to 2GB sizes", id);
        return false;
    }
    // Allocated into a local, so that a failure returns with the old block, sizes and device
    // texture untouched. After the swap the local holds the old block and takes it out of scope.
    TexturePixelBlock fresh;
    if (!fresh.Allocate(static_cast<uint64_t>(total), 0, 0xFF))
        return false;
    RemoveFromDevice();
    m_Data.Swap(fresh);
    m_Width = width;
    m_CubemapCount = cubemapCount;
    m_Format = format;
    m_MipCount = mipCount;
    // The cast loses nothing: a face is at most a sixth of the total checked above.
    m_FaceSize = static_cast<uint32_t>(face);
    m_TexelSizeX = m_TexelSizeY = 1.0f / static_cast<float>(width);
    return true;
}

void CubemapArray::UploadTexture()
{
    if (!GetGraphicsCaps().hasCubeArrayTextures || m_Data.IsEmpty() || m_FaceSize == 0 || !IsGfxDevice())
        return;
    DeleteDeviceTexture();   // an earlier upload's device texture, replaced by this one
    GetGfxDevice().UploadTextureCubeArray(m_TexID, m_Data.GetData(), static_cast<size_t>(m_Data.GetSize()), m_Format,
                                          m_Width, m_CubemapCount, m_MipCount, WithColorSpaceUploadFlag(0));
    FinishUpload();
}

void CubemapArray::RebuildMipMap()
{
    if (m_MipCount == 1 || m_Data.IsEmpty() || m_FaceSize == 0)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed CubemapArray textures is not supported", GetInstanceID());
        return;
    }
    // Face f of cube c is element 6 x c + f, so face 2 of cube 1 is element 8.
    for (int32_t element = 0; element < 6 * m_CubemapCount; ++element)
        GenerateMipChain(m_Data.GetData() + static_cast<uint64_t>(element) * m_FaceSize, m_Width, m_Width, 1, m_Format);
}

template <class TransferFunction>
void CubemapArray::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Starts as the size of the block in memory; on a read TransferBlockFields puts the stored
    // value here before the checks below use it.
    uint32_t dataSize = static_cast<uint32_t>(m_Data.GetSize());
    transfer.Transfer(m_Width, "m_Width", kNotEditableMask);
    transfer.Transfer(m_CubemapCount, "m_CubemapCount", kNotEditableMask);
    transfer.Transfer(m_Format, "m_Format");
    transfer.Transfer(m_MipCount, "m_MipCount", kNotEditableMask);
    TransferBlockFields(transfer, dataSize, true);
    // "m_DataSize" must be what the sizes give (0 for an array without data), and the image data
    // empty (streamed) or exactly that long: a face size taken from a larger data size would have
    // the upload read past the data.
    const bool sizes = m_Width >= 1 && m_Width <= kMaxStoredCubemapSide && m_CubemapCount >= 1 &&
                       m_CubemapCount <= INT32_MAX / 6 && IsValidTextureFormat(m_Format) && m_MipCount >= 1 &&
                       m_MipCount <= FullChain(m_Width);
    // Sizes that fail the checks never reach ComputeMipChainSize, and -1 marks that no size is
    // right for them. The cap of INT32_MAX / 6 cubes keeps 6 * m_CubemapCount within 32 bits.
    const int64_t face = sizes ? ComputeMipChainSize(m_Width, m_Width, m_Format, m_MipCount) : -1;
    const int64_t expected = face > 0 ? face * 6 * m_CubemapCount : -1;
    // No width and no cubes is the state of an array that was never initialized, told apart here
    // from damaged sizes.
    const bool empty = m_Width == 0 && m_CubemapCount == 0;
    // The description is a lambda, so its text is formatted only if TransferBlockData calls it. On
    // refusal the cleared width makes the face size below come out as 0.
    if (!TransferBlockData(transfer, dataSize, expected, empty, 0, "CubemapArray", [&] {
            return Format("%d wide, %d cubes, format %d, %d mips, %u bytes declared", m_Width, m_CubemapCount,
                          m_Format, m_MipCount, dataSize);
        }))
        m_Width = m_CubemapCount = 0;
    if (transfer.IsReading())
    {
        // Also 0 when the sizes are right but no bytes were declared, which keeps such an array
        // from being uploaded. The texel size falls back to 1 to avoid a division by zero.
        m_FaceSize = m_Width > 0 && dataSize != 0 ? static_cast<uint32_t>(face) : 0;
        m_TexelSizeX = m_TexelSizeY = m_Width > 0 ? 1.0f / static_cast<float>(m_Width) : 1.0f;
    }
    transfer.Transfer(m_StreamData, "m_StreamData");
}
