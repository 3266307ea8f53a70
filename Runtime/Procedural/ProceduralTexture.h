#pragma once
// ProceduralTexture (class 186): the texture that receives one output of a procedural material's
// graph. Stored after the Texture members: m_SubstanceMaterial, m_SubstanceTextureUID, Type,
// AlphaSource, m_AlphaSourceUID, AlphaSourceIsGrayscale, m_AlphaSourceIsInverted (aligned),
// m_Mipmaps, Format, m_TextureSettings, m_BakedData (aligned), m_BakedParameters,
// m_TextureParameters, m_LightmapFormat, m_ColorSpace. A Format above 3 is replaced by 0 after
// every transfer (the writer writes the value it held). The 64-bit uids hold the output's
// identifier in its graph in the high half and its identifier in the linked block in the low half.
#include <cstdint>
#include <vector>

#include "Runtime/Objects/PPtr.h"
#include "Runtime/Procedural/TextureParameters.h"
#include "Runtime/Textures/Texture.h"

class ProceduralMaterial;

// The output description a texture shares in form with its material's per-output records.
struct SubstanceOutputDescription
{
    int32_t type = 0;          // "Type": the output's usage kind
    int32_t alphaSource = 0;   // 0, or the usage kind whose output gives this texture's alpha
    int32_t format = 0;        // 0-3 (see ProceduralTextureFormat)
    bool alphaSourceIsGrayscale = true;
    bool alphaSourceIsInverted = false;
    int32_t mipmaps = 0;
    uint64_t substanceTextureUID = 0;
    uint64_t alphaSourceUID = 0;
};

class ProceduralTexture : public Texture
{
    VEXRA_DECLARE_OBJECT_CLASS(ProceduralTexture, Texture)
public:
    ProceduralTexture(MemoryLabel label, ObjectCreationMode mode);
    ~ProceduralTexture() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t GetDataWidth() const override { return m_TextureParameters.width; }
    int32_t GetDataHeight() const override { return m_TextureParameters.height; }
    int32_t GetDimension() const override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    PPtr<ProceduralMaterial> GetSubstanceMaterial() const { return m_SubstanceMaterial; }
    void SetSubstanceMaterial(PPtr<ProceduralMaterial> material) { m_SubstanceMaterial = material; }
    SubstanceOutputDescription& GetOutput() { return m_Output; }
    const TextureParameters& GetTextureParameters() const { return m_TextureParameters; }
    void SetTextureParameters(const TextureParameters& parameters) { m_TextureParameters = parameters; }
    const TextureParameters& GetBakedParameters() const { return m_BakedParameters; }
    void SetBakedParameters(const TextureParameters& parameters) { m_BakedParameters = parameters; }
    std::vector<uint8_t>& GetBakedData() { return m_BakedData; }

    // Integrates one generated output: its pixels to the device (a new device texture when the
    // size, mip count or format changed), the parameters stored, a copy of level 0 kept as baked
    // data when the material is readable and the format is 8-bit RGBA. An unknown kit format is
    // logged and uploaded as 8-bit RGBA.
    void UploadSubstanceTexture(struct SubstanceTextureResult& result);
    bool HasGeneratedData() const { return m_HasGeneratedData; }
    // Level 0 of the kept pixels as 8-bit RGBA (width x height x 4 bytes of the baked parameters);
    // false with a warning unless the output is RAW (Format 1) and its material readable.
    bool GetPixels32(uint8_t* destination);
    int32_t GetUploadState() const { return m_UploadState; }
    void SetHasGeneratedData(bool has) { m_HasGeneratedData = has; }

    // Wakes the texture: the baked pixels uploaded (a texture without pixels yet or only its
    // placeholder), else a placeholder while it holds nothing; a stored usage mode 3 (a normal
    // map with X in alpha) is uploaded as 4, the output's shuffle keeps 3.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Level 0 and the mips of the baked data to the device (upload state 3); the parameters become
    // the baked ones and the baked bytes are let go.
    void UploadBakedData();
    // A 1 x 1 opaque texture (ARGB32 FF 00 00 FF) until the generated one arrives (upload state 1).
    void UploadPlaceholder();
    // The device texture deleted when one was uploaded (upload state 0).
    void DeleteDeviceTexture();
    // The usage mode the output's shuffle follows: the stored m_LightmapFormat before the awake.
    int32_t GetOutputUsageMode() const { return m_OutputUsageMode >= 0 ? m_OutputUsageMode : m_LightmapFormat; }
    // GetPixels32 into the image (through an RGBA32 copy for other formats); false with the error
    // "Texture data not accessible." when the pixels are not kept.
    bool ExtractImage(const struct ImageReference& destination);
    // A texture for a clone of the material, with the source's output (its own id), name, usage mode
    // and colour space; it rebinds the source's device texture in the material when generated.
    static ProceduralTexture& CreateClone(const ProceduralTexture& source, ProceduralMaterial& material);
    TextureID GetClonedFromTextureID() const { return m_ClonedFrom; }
    bool NeedsRebind() const { return m_NeedsRebind; }
    // Every texture property of the owning material that names the source's device texture now
    // names this texture.
    void RebindInMaterial();

private:
    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    TextureParameters m_TextureParameters;
    std::vector<uint8_t> m_BakedData;
    TextureParameters m_BakedParameters;
    SubstanceOutputDescription m_Output;
    bool m_HasGeneratedData = false;  // run time
    int32_t m_UploadState = 0;        // run time: 0 none, 1 placeholder, 3 baked, 4 generated
    bool m_Uploaded = false;          // run time: a device texture exists
    int32_t m_OutputUsageMode = -1;   // run time: -1 until the awake
    TextureID m_ClonedFrom = 0;       // run time: the source's device texture of a clone
    bool m_NeedsRebind = false;       // run time
};
