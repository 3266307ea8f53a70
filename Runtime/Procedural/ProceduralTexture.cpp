/*
 * Holds the pixels of one graph output and moves them to the graphics device. AwakeFromLoad starts
 * with stored baked pixels or a placeholder, UploadSubstanceTexture replaces either with a
 * generated result, and m_UploadState records which stage was reached. m_BakedData has two uses:
 * pixels loaded with the asset, let go once uploaded, and the readable copy of a generated level
 * 0, which GetPixels32 and ExtractImage read. A clone remembers its source's device id until its
 * first generated result, then takes the source's place in the material.
 */
#include "Runtime/Procedural/ProceduralTexture.h"

#include <algorithm>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Image/ImageBlit.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/SubstanceSystem.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureObjectMap.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Textures/TextureFormat.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(ProceduralTexture)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(ProceduralTexture)

ProceduralTexture::ProceduralTexture(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

ProceduralTexture::~ProceduralTexture() = default;

int32_t ProceduralTexture::GetDimension() const
{
    return kTexDim2D;
}

void ProceduralTexture::UnloadFromGfxDevice(bool)
{
    DeleteDeviceTexture();
}

void ProceduralTexture::UploadToGfxDevice()
{
    // Baked pixels already given to the device were let go: only those still held go up again.
    if (m_BakedParameters.width != 0 && !m_BakedData.empty())
        UploadBakedData();
}

void ProceduralTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const bool baked = m_BakedParameters.width != 0;
    // Baked pixels may replace nothing or a placeholder, but not what states 3 and 4 stand for.
    // Baked parameters without bytes fall to the placeholder when the state is 0.
    if (baked && !m_BakedData.empty() && (m_UploadState == 0 || m_UploadState == 1))
        UploadBakedData();
    else if (m_UploadState == 0)
        UploadPlaceholder();
    // The mode is saved before 3 is rewritten to 4; in the other order the output's shuffle would
    // see 4.
    m_OutputUsageMode = m_LightmapFormat;
    if (m_LightmapFormat == 3)
        m_LightmapFormat = 4;
}

void ProceduralTexture::DeleteDeviceTexture()
{
    // m_TexID is kept, so the next upload fills the same id and only a zero id asks for a new one.
    if (m_Uploaded && m_TexID != 0 && IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    m_Uploaded = false;
    m_UploadState = 0;
}

void ProceduralTexture::UploadBakedData()
{
    DeleteDeviceTexture();
    const TextureParameters& baked = m_BakedParameters;
    // A mip count of 0 counts as 1 here and in the upload. A size of 0 would pass the comparison
    // with the byte count, hence its own test.
    const int64_t size = ComputeMipChainSize(baked.width, baked.height, baked.textureFormat, std::max(baked.mipLevels, 1));
    // Baked data shorter than its parameters say is refused rather than read past.
    if (size <= 0 || static_cast<uint64_t>(size) > m_BakedData.size())
    {
        ErrorStringObject(Format("The baked data of %s is %zu bytes, %lld expected", GetName(), m_BakedData.size(),
                                 static_cast<long long>(size)).c_str(),
                          GetInstanceID());
        return;
    }
    m_TexelSizeX = 1.0f / static_cast<float>(std::max(baked.width, 1));
    m_TexelSizeY = 1.0f / static_cast<float>(std::max(baked.height, 1));
    if (IsGfxDevice())
    {
        if (m_TexID == 0)
            m_TexID = GetRealGfxDevice().CreateTextureID();
        UploadTexture2DData(m_TexID, m_BakedData.data(), static_cast<size_t>(size), baked.width, baked.height,
                            std::max(baked.mipLevels, 1), baked.textureFormat, WithColorSpaceUploadFlag(0), GetMasterTextureLimit());
        TextureObjectMap::Set(m_TexID, this);
        m_Uploaded = true;
        ApplySettings();
    }
    m_UploadState = 3;
    m_MipCount = std::max(baked.mipLevels, 1);
    m_TextureParameters = baked;
    // m_BakedParameters keeps its width after the bytes go, so code that needs the pixels must
    // test the bytes too, as UploadToGfxDevice and GetPixels32 do.
    m_BakedData.clear();
    m_BakedData.shrink_to_fit();
}

void ProceduralTexture::UploadPlaceholder()
{
    DeleteDeviceTexture();
    if (IsGfxDevice())
    {
        // ARGB32 puts alpha first, the order GetPixels32 converts from, so the bytes are A 255, R
        // 0, G 0, B 255.
        static const uint8_t kOpaqueRed[4] = {0xFF, 0x00, 0x00, 0xFF};
        if (m_TexID == 0)
            m_TexID = GetRealGfxDevice().CreateTextureID();
        UploadTexture2DData(m_TexID, kOpaqueRed, sizeof(kOpaqueRed), 1, 1, 1, kTexFormatARGB32, 0, 0);
        TextureObjectMap::Set(m_TexID, this);
        m_Uploaded = true;
        m_MipCount = 1;
        ApplySettings();
    }
    // State 1 lets a later awake still replace the placeholder with baked pixels.
    // m_TextureParameters is left alone, so GetDataWidth does not report the 1 x 1 size.
    m_UploadState = 1;
}

bool ProceduralTexture::ExtractImage(const ImageReference& destination)
{
    const int32_t width = m_BakedParameters.width, height = m_BakedParameters.height;
    bool done = false;
    // GetPixels32 writes rows without padding, so it can fill the destination directly only when
    // its rows are packed: a width of 100 needs rowBytes 400, and 416 goes through the copy.
    if (destination.format == kTexFormatRGBA32 && destination.width == width && destination.height == height &&
        destination.rowBytes == width * 4)
        done = GetPixels32(destination.data);
    else if (width > 0 && height > 0)
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        done = GetPixels32(pixels.data());
        if (done)
            BlitImage(ImageReference{kTexFormatRGBA32, width, height, width * 4, pixels.data()}, destination, kBlitCopy);
    }
    else
        GetPixels32(nullptr);  // its warnings
    if (!done)
        ErrorStringObject("Texture data not accessible.", GetInstanceID());
    return done;
}

ProceduralTexture& ProceduralTexture::CreateClone(const ProceduralTexture& source, ProceduralMaterial& material)
{
    ProceduralTexture* clone = Object::Produce<ProceduralTexture>();
    clone->Reset();
    // The awake must come before the copies: run after them, it would set m_OutputUsageMode from
    // m_LightmapFormat and turn a source pair of 3 and 4 into 4 and 4. It also gives the clone a
    // placeholder, as no baked pixels are copied.
    clone->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    clone->m_SubstanceMaterial = &material;
    clone->m_Output = source.m_Output;
    clone->SetName(source.GetName());
    clone->m_OutputUsageMode = source.m_OutputUsageMode;
    clone->m_LightmapFormat = source.m_LightmapFormat;
    clone->m_ColorSpace = source.m_ColorSpace;
    clone->m_TextureSettings = source.m_TextureSettings;
    clone->m_ClonedFrom = source.GetUnscaledTextureID();
    clone->m_NeedsRebind = true;
    return *clone;
}

void ProceduralTexture::RebindInMaterial()
{
    m_NeedsRebind = false;
    ProceduralMaterial* material = m_SubstanceMaterial;
    // A zero id means there is no source texture to look for; without this test it would match
    // bound textures that have no id yet.
    if (material == nullptr || m_ClonedFrom == 0)
        return;
    for (auto& [name, env] : material->GetSavedProperties().m_TexEnvs)
    {
        Texture* bound = env.m_Texture;
        if (bound != nullptr && bound != this && bound->GetUnscaledTextureID() == m_ClonedFrom)
            material->SetTexture(name, this);
    }
}

void ProceduralTexture::UploadSubstanceTexture(SubstanceTextureResult& result)
{
    const int32_t width = result.width, height = result.height;
    if (result.mipCount == 0)
        result.mipCount = static_cast<uint8_t>(CalculateMipMapCount(static_cast<uint32_t>(width), static_cast<uint32_t>(height)));
    int32_t format = SubstanceFormatToTextureFormat(result.format);
    if (format < 0)
    {
        ErrorString(Format("Substance output format %d is not supposed to be generated by the Substance engine",
                           static_cast<int>(result.format)).c_str());
        format = kTexFormatRGBA32;
    }
    const TextureParameters parameters = {width, height, result.mipCount, format};
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        // The device texture is written over only when the last generated result had equal
        // parameters. Placeholder or baked pixels are deleted even if the parameters match, as
        // long as m_HasGeneratedData is false. The id survives the delete.
        if (m_TexID == 0)
            m_TexID = GetRealGfxDevice().CreateTextureID();
        else if (!m_HasGeneratedData || !(parameters == m_TextureParameters))
            device.DeleteTexture(m_TexID);
        m_TexelSizeX = 1.0f / static_cast<float>(std::max(width, 1));
        m_TexelSizeY = 1.0f / static_cast<float>(std::max(height, 1));
        const int64_t size = ComputeMipChainSize(width, height, format, result.mipCount);
        if (result.pixels != nullptr && size > 0)
            UploadTexture2DData(m_TexID, static_cast<const uint8_t*>(result.pixels), static_cast<size_t>(size), width, height,
                                result.mipCount, format, WithColorSpaceUploadFlag(0), GetMasterTextureLimit());
        TextureObjectMap::Set(m_TexID, this);
    }
    // Stored only now, because the comparison above needs the previous parameters.
    m_TextureParameters = parameters;
    m_MipCount = result.mipCount;
    m_HasGeneratedData = width != 0;
    ProceduralMaterial* material = m_SubstanceMaterial;
    if (material != nullptr && (material->GetFlags() & kProceduralFlagReadable) != 0 && format == kTexFormatRGBA32 &&
        result.pixels != nullptr)
    {
        const auto* pixels = static_cast<const uint8_t*>(result.pixels);
        // Level 0 comes first in the mip chain, so width x height x 4 bytes take just that level:
        // 8192 bytes for 64 x 32. The baked parameters say one mip to match.
        m_BakedData.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
        m_BakedParameters = {width, height, 1, format};
    }
    if (IsGfxDevice())
    {
        m_Uploaded = true;
        ApplySettings();
    }
    m_UploadState = 4;
    // Rebinding waits until here so that the material keeps the source's texture until the clone
    // has a result.
    if (m_NeedsRebind)
        RebindInMaterial();
}

bool ProceduralTexture::GetPixels32(uint8_t* destination)
{
    ProceduralMaterial* material = m_SubstanceMaterial;
    const char* name = material != nullptr ? material->GetName() : GetName();
    bool refused = false;
    // Both conditions are tested before returning, so one call can give both warnings. A texture
    // without a material skips the readable test.
    if (m_Output.format != 1)
    {
        WarningStringObject(Format("Substance %s should be set to RAW in order to use GetPixels32 on its texture outputs.", name).c_str(),
                            GetInstanceID());
        refused = true;
    }
    if (material != nullptr && (material->GetFlags() & kProceduralFlagReadable) == 0)
    {
        WarningStringObject(Format("The isReadable property of Substance %s should be set to true in order to use GetPixels32 on its "
                                   "texture outputs.",
                                   name).c_str(),
                            GetInstanceID());
        refused = true;
    }
    // A null destination ends here, after the warnings; ExtractImage relies on this when there is
    // no baked size.
    if (refused || destination == nullptr)
        return false;
    // Negative sizes count as 0. The byte test also catches pixels let go by UploadBakedData,
    // whose parameters remain.
    const size_t texels = static_cast<size_t>(std::max(m_BakedParameters.width, 0)) * std::max(m_BakedParameters.height, 0);
    if (texels == 0 || m_BakedData.size() < texels * 4)
        return false;
    if (m_BakedParameters.textureFormat == kTexFormatRGBA32)
    {
        std::copy_n(m_BakedData.data(), texels * 4, destination);
        return true;
    }
    if (m_BakedParameters.textureFormat == kTexFormatARGB32)
    {
        for (size_t i = 0; i < texels; ++i)
        {
            // Alpha moves from first to last: FF 10 20 30 becomes 10 20 30 FF.
            const uint8_t* argb = &m_BakedData[i * 4];
            uint8_t* rgba = destination + i * 4;
            rgba[0] = argb[1];
            rgba[1] = argb[2];
            rgba[2] = argb[3];
            rgba[3] = argb[0];
        }
        return true;
    }
    return false;
}

template <class TransferFunction>
void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the stored layout for reading and writing alike, so moving a
    // field or dropping an Align would break data already saved.
    Super::Transfer(transfer);
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    transfer.Transfer(m_Output.substanceTextureUID, "m_SubstanceTextureUID");
    transfer.Transfer(m_Output.type, "Type");
    transfer.Transfer(m_Output.alphaSource, "AlphaSource");
    transfer.Transfer(m_Output.alphaSourceUID, "m_AlphaSourceUID");
    transfer.Transfer(m_Output.alphaSourceIsGrayscale, "AlphaSourceIsGrayscale");
    transfer.Transfer(m_Output.alphaSourceIsInverted, "m_AlphaSourceIsInverted");
    transfer.Align();
    transfer.Transfer(m_Output.mipmaps, "m_Mipmaps");
    transfer.Transfer(m_Output.format, "Format");
    // The unsigned cast catches negatives too: -1 becomes 4294967295 and is replaced by 0, as 4
    // is, while 3 stays.
    if (static_cast<uint32_t>(m_Output.format) > 3)
        m_Output.format = 0;
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_BakedData, "m_BakedData");
    transfer.Align();
    transfer.Transfer(m_BakedParameters, "m_BakedParameters");
    transfer.Transfer(m_TextureParameters, "m_TextureParameters");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
}
