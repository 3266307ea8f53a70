#include "Runtime/Procedural/ProceduralTexture.h"

#include "Runtime/Procedural/ProceduralMaterial.h"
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
}

void ProceduralTexture::UploadToGfxDevice()
{
}

template <class TransferFunction>
void ProceduralTexture::Transfer(TransferFunction& transfer)
{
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
