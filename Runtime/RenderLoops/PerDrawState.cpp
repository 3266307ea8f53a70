/*
 * Turns a node's lightmaps, a light's shadow-mask settings and a material's replacement tag into
 * the keywords, built-in values and sub-shader choice of a draw. The binding helpers write through
 * a DrawPassState: SetKeyword changes the pass context and SetBuiltinTexture the built-in table,
 * so a keyword and its textures are set in the same call. GetShadowMaskLightInfo condenses a light
 * into a small value that SetLightShadowMask later uses without the Light itself. The quality and
 * replacement helpers change no state.
 */
#include "Runtime/RenderLoops/PerDrawState.h"

#include <cmath>

#include "Runtime/Camera/Light.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/RenderLoops/RenderLoopShaderValues.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Textures/QualitySettings.h"
#include "Runtime/Textures/SharedLightmapSettingsData.h"

namespace
{
enum : int32_t
{
    kTextureDimension2D = 2,
    // The built-in texture slots of the lightmaps, the shadow mask and the white texture.
    kBuiltinTextureWhite = 0,
    kBuiltinTextureLightmap = 10,
    kBuiltinTextureLightmapInd = 11,
    kBuiltinTextureShadowMask = 12,
    kBuiltinTextureDynamicLightmap = 13,
    kBuiltinTextureDynamicDirectionality = 14,
};
constexpr uint16_t kFirstReservedLightmapIndex = 0xFFFE;

void SetKeyword(PassApplyContext& context, int32_t keyword, bool on)
{
    if (on)
        context.m_EnabledKeywords.Enable(keyword);
    else
        context.m_EnabledKeywords.Disable(keyword);
}

// The name is looked up on the first call and the slot kept; a function-local static is
// initialised once even when several threads arrive together.
int32_t OcclusionMaskSelectorSlot()
{
    static const int32_t s_Slot = FindBuiltinVectorSlot("vexra_OcclusionMaskSelector");
    return s_Slot;
}
}  // namespace

void SetBuiltinTexture(BuiltinShaderParamValues& builtins, int32_t slot, uint32_t textureID, int32_t dimension)
{
    // The slot serves twice: joined with the texture type bits it forms the property id for the
    // check, and as it stands it indexes the table. It is not range-checked here, so callers must
    // pass a valid one.
    const int32_t id = static_cast<int32_t>(FastPropertyNameBits::kTexture | static_cast<uint32_t>(slot));
    ShaderPropertySheet::CheckTextureDimension(builtins.textures[slot], id, textureID, dimension, 0);
}

void SetWorldMatrixAndType(GfxDevice& device, const Matrix4x4f& matrix, uint32_t transformType)
{
    device.SetWorldMatrixAndType(matrix, transformType);
}

bool IsSoftVegetationEnabled()
{
    return GetQualitySettings().GetCurrent().softVegetation;
}

bool IsPassAllowedByQuality(const Lumaform::Pass& pass, bool softVegetation)
{
    return (pass.m_Flags & Lumaform::kPassFlagSoftVegetation) == 0 || softVegetation;
}

bool IsPassAllowedByQuality(int32_t passIndex, const Material& material)
{
    const Shader* shader = material.GetShader();
    const Lumaform::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    // With no runtime shader or sub-shader there are no flags to test, so the pass counts as
    // allowed. The count is tested before the active sub-shader is fetched.
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return true;
    const Lumaform::SubShader& subShader = runtime->GetActiveSubShader();
    if (passIndex < 0 || passIndex >= subShader.GetPassCount())
        return true;
    return IsPassAllowedByQuality(*subShader.GetPass(passIndex), IsSoftVegetationEnabled());
}

int32_t GetReplacementSubShaderIndex(const Lumaform::RuntimeShader& shader, const ReplacementShaderSpec& spec,
                                     const SharedMaterialData* material)
{
    if (spec.shader == nullptr)
        return shader.m_ActiveSubShader;
    if (spec.tag.id <= 0)
        return 0;
    int32_t wanted = 0;
    if (material != nullptr)
    {
        const auto found = material->m_TagMap.find(spec.tag);
        if (found != material->m_TagMap.end() && found->second.id > 0)
            wanted = found->second.id;
    }
    // The shader's own tag is consulted only when the material gave no positive value: an override
    // of 7 wins over a shader value of 3, and the loop below then looks for 7.
    if (wanted <= 0 && shader.GetSubShaderCount() > 0)
        wanted = shader.GetActiveSubShader().GetTag(spec.tag).id;
    if (wanted <= 0)
        return -1;
    for (int32_t i = 0; i < spec.shader->GetSubShaderCount(); ++i)
    {
        if (spec.shader->GetSubShader(i).GetTag(spec.tag).id == wanted)
            return i;
    }
    return -1;
}

ShadowMaskLightInfo GetShadowMaskLightInfo(const Light& light)
{
    const SharedLightData& data = light.GetLightData();
    ShadowMaskLightInfo info;
    info.occlusionMaskChannel = data.bakingOutput.occlusionMaskChannel;
    info.lightmappingMask = static_cast<uint32_t>(GetLightmappingMask(data));
    info.lightmapBakeType = light.GetLightmapBakeType();
    return info;
}

void SetRenderNodeLightmaps(const SharedLightmapSettingsData& lightmaps, uint16_t lightmapIndex,
                            uint16_t dynamicLightmapIndex, DrawPassState& state)
{
    const bool hasStatic = lightmapIndex < kFirstReservedLightmapIndex;
    const bool hasDynamic = dynamicLightmapIndex < kFirstReservedLightmapIndex;
    // Either kind of lightmap is enough for the combined keyword, so it is decided before the two
    // are handled separately. For an absent lightmap only the keyword goes off; its slots keep the
    // texture they held.
    SetKeyword(state.context, kKeywordDirLightmapCombined,
               (hasStatic || hasDynamic) && lightmaps.lightmapMode != 2 && lightmaps.directional == 1);
    SetKeyword(state.context, kKeywordLightmapOn, hasStatic);
    if (hasStatic)
    {
        const LightmapTextureEntry entry =
            SharedLightmapSettingsData::At(lightmaps.staticEntries, lightmaps.staticCount, lightmapIndex);
        SetBuiltinTexture(state.builtins, kBuiltinTextureLightmap, entry.lightmap, kTextureDimension2D);
        SetBuiltinTexture(state.builtins, kBuiltinTextureLightmapInd, entry.directional, kTextureDimension2D);
    }
    SetKeyword(state.context, kKeywordDynamicLightmapOn, hasDynamic);
    if (hasDynamic)
    {
        const LightmapTextureEntry entry =
            SharedLightmapSettingsData::At(lightmaps.dynamicEntries, lightmaps.dynamicCount, dynamicLightmapIndex);
        SetBuiltinTexture(state.builtins, kBuiltinTextureDynamicLightmap, entry.lightmap, kTextureDimension2D);
        if (lightmaps.directional != 0)
            SetBuiltinTexture(state.builtins, kBuiltinTextureDynamicDirectionality, entry.directional,
                              kTextureDimension2D);
    }
}

void SetLightOcclusionMask(bool mixing, const ShadowMaskLightInfo& light, DrawPassState& state)
{
    Vector4f& selector = state.builtins.vectors[OcclusionMaskSelectorSlot()];
    // Channel 2 gives the selector (0, 0, 1, 0). The range test also keeps the write inside the
    // four-element array when the channel is -1.
    if (light.occlusionMaskChannel >= 0 && light.occlusionMaskChannel < 4)
    {
        float unit[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        unit[light.occlusionMaskChannel] = 1.0f;
        selector = Vector4f(unit[0], unit[1], unit[2], unit[3]);
    }
    if (light.IsShadowMaskMode())
    {
        SetKeyword(state.context, kKeywordShadowsShadowmask, true);
        SetKeyword(state.context, kKeywordLightmapShadowMixing, mixing);
        return;
    }
    // Outside shadow-mask mode the selector computed above is replaced by the first channel. The
    // mixing argument is ignored here: the keyword follows the bake type, on for mixed and baked,
    // off for realtime.
    selector = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
    SetKeyword(state.context, kKeywordShadowsShadowmask, false);
    SetKeyword(state.context, kKeywordLightmapShadowMixing, light.lightmapBakeType != 0);
}

void SetShadowMaskTexture(bool shadowMaskMode, const SharedLightmapSettingsData& lightmaps, uint16_t lightmapIndex,
                          DrawPassState& state)
{
    // The fallback is read from the built-in table itself, so the white texture must already be in
    // its slot. The lightmap entry is looked up only in shadow-mask mode, and a mask id of 0 there
    // also gives white.
    const uint32_t white = state.builtins.textures[kBuiltinTextureWhite].textureID;
    uint32_t texture = white;
    if (shadowMaskMode)
    {
        const uint32_t mask =
            SharedLightmapSettingsData::At(lightmaps.staticEntries, lightmaps.staticCount, lightmapIndex).shadowMask;
        texture = mask != 0 ? mask : white;
    }
    SetKeyword(state.context, kKeywordShadowsShadowmask, shadowMaskMode);
    SetBuiltinTexture(state.builtins, kBuiltinTextureShadowMask, texture, kTextureDimension2D);
}

void SetLightShadowMask(bool mixing, const ShadowMaskLightInfo& light, const SharedLightmapSettingsData& lightmaps,
                        uint16_t lightmapIndex, DrawPassState& state)
{
    // Both calls write the shadow-mask keyword, and they agree because both take the mode from the
    // same light.
    SetLightOcclusionMask(mixing, light, state);
    SetShadowMaskTexture(light.IsShadowMaskMode(), lightmaps, lightmapIndex, state);
}

void SetLightmapHDRDecodeValues(const Vector4f& staticValues, const Vector4f& dynamicValues, ShaderPropertySheet& sheet)
{
    static const int32_t s_Static = ShaderPropertyName::Find("vexra_Lightmap_HDR");
    static const int32_t s_Dynamic = ShaderPropertyName::Find("vexra_DynamicLightmap_HDR");
    sheet.SetVector(s_Static, staticValues);
    sheet.SetVector(s_Dynamic, dynamicValues);
}

Vector2f ComputeExp2FogFactor(float density, float distance)
{
    // With density 0.1 and distance 10, d is 1 and the factor 1 - e^-1, about 0.632; at distance 0
    // it is 0. Squaring drops the sign, so a negative distance gives the same factor as a positive
    // one.
    const float d = density * distance;
    return Vector2f(1.0f - std::exp(-(d * d)), 1.0f);
}
