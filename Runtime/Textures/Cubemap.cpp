/*
 * Turns the 2D texture code into a cube texture. InitTexture accepts or refuses the sizes and asks
 * the base class for six images; the pixels then sit in m_TexData, one mip chain per face,
 * GetImageSize() bytes apart. RebuildMipMap, UploadTexture and FillAsyncUploadCommand rely on that
 * layout, so each checks the face count before it touches or describes the pixels.
 */
#include "Runtime/Textures/Cubemap.h"

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Image/PixelBuffer.h"
#include "Runtime/Image/SharedTextureData.h"
#include "Runtime/Textures/PowerOfTwo.h"
#include "Runtime/Textures/TextureObjectMap.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(Cubemap)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Cubemap)

namespace
{
constexpr int32_t kFaceCount = 6;
}  // namespace

Cubemap::Cubemap(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    m_SourceTextures.resize(kFaceCount);
}

Cubemap::~Cubemap() = default;

bool Cubemap::InitTexture(int32_t width, int32_t height, int32_t format, int32_t flags, int32_t /*imageCount*/,
                          int32_t mipCount, uintptr_t nativeTexture)
{
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height))
    {
        const int32_t support = GetGraphicsCaps().npotSupport;
        // A count of -1 leaves the choice to the mipmap flag. With mips only support level 2 will
        // do; without them any level but 0 is enough.
        const bool mips = mipCount > 1 || (mipCount == -1 && (flags & kMipmapMask) != 0);
        if (mips ? support != 2 : support == 0)
        {
            ErrorStringObject("NPOT Cubemaps are not supported", GetInstanceID());
            return false;
        }
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    return Super::InitTexture(width, width, format, flags, kFaceCount, mipCount, nativeTexture);
}

void Cubemap::UploadTexture()
{
    // Data with fewer than six faces would be read past its end: it is reported and left on the
    // CPU side.
    if (m_GLWidth != m_GLHeight || m_TexData == nullptr || m_TexData->GetImageCount() != kFaceCount ||
        static_cast<int64_t>(m_TexData->GetDataSize()) < kFaceCount * m_TexData->GetImageSize())
    {
        ErrorString("GetGPUWidth() != GetGPUHeight() || GetImageCount() != 6");
        return;
    }
    // The data check comes first, so bad data is reported even when there is no device.
    if (!IsGfxDevice())
        return;
    UnshareTextureData();
    GfxDevice& device = GetGfxDevice();
    const int64_t imageSize = m_TexData->GetImageSize();
    // This reference is handed to ReleaseSharedObjectTexture after the upload, apart from the one
    // this texture may drop at the end through ReleaseTextureData.
    m_TexData->Retain();
    device.UploadTextureCube(m_TexID, m_TexData->GetData(), static_cast<size_t>(imageSize * kFaceCount),
                             m_TexData->GetFormat(), m_GLWidth, m_MipCount, WithColorSpaceUploadFlag(1u));
    device.ReleaseSharedObjectTexture(m_TexData);
    TextureObjectMap::Set(m_TexID, this);
    // Set before ApplySettings, so that the clamped mode is the one applied; an earlier wrap mode
    // is overwritten.
    m_TextureSettings.m_WrapMode = 1;
    ApplySettings();
    m_Uploaded = true;
    device.SetTextureName(m_TexID, GetName());
    if (!m_IsReadable)
        ReleaseTextureData();
}

bool Cubemap::FillAsyncUploadCommand(AsyncUploadCommand& command) const
{
    using namespace AsyncUploadFlags;
    if (m_ImageCount != kFaceCount || m_Width != m_Height || !Super::FillAsyncUploadCommand(command))
        return false;
    command.faceSize = command.imageSize;
    // Pack(~0u, ...) covers a whole bit field. Both fields are cleared first, since ORing alone
    // would mix the base class's dimension and wrap bits with the cube's.
    command.flags = (command.flags & ~Pack(~0u, kDimensionShift, kDimensionBits) & ~Pack(~0u, kWrapShift, kWrapBits)) |
                    Pack(kTexDimCube, kDimensionShift, kDimensionBits) | Pack(1, kWrapShift, kWrapBits);
    return true;
}

void Cubemap::RebuildMipMap()
{
    if (!HasMipMap())
        return;
    // Without CPU data the stored format decides, so a compressed texture gets the compression
    // message and not the one about faces.
    const int32_t format = m_TexData != nullptr ? m_TexData->GetFormat() : (m_TextureFormat < 0 ? 5 : m_TextureFormat);
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (m_TexData == nullptr || m_TexData->GetImageCount() != kFaceCount)
    {
        ErrorStringObject("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    UnshareTextureData();
    // Each face builds its chain from its own top level; face 2 starts at 2 x the image size.
    for (int32_t face = 0; face < kFaceCount; ++face)
        GenerateMipChain(m_TexData->GetData() + face * m_TexData->GetImageSize(), m_TexData->GetWidth(),
                         m_TexData->GetWidth(), 1, format);
}

template <class TransferFunction>
void Cubemap::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
}
