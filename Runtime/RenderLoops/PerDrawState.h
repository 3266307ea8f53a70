#pragma once
// The small operations every drawing path calls between a node and the device: load a node's
// matrix, choose a material's sub-shader under a replacement shader, filter passes by the quality
// level, bind a node's lightmaps and shadow mask with their keywords, and the exponential-squared
// fog factor. Texture slots are bound through ShaderPropertySheet::CheckTextureDimension, which
// reports a dimension the slot refuses and keeps the texture bound.
//
//     DrawPassState state{passContext, device.GetBuiltinParamValues()};
//     SetRenderNodeLightmaps(lightmaps, node.lightmapIndex, node.dynamicLightmapIndex, state);
//     SetLightShadowMask(mixing, light, lightmaps, node.lightmapIndex, state);
//     const int32_t subShader = GetReplacementSubShaderIndex(materialShader, spec, materialData);  // -1: skip
//
// The state written is the caller's: its pass context's keywords and the built-in table it hands
// in (the device's, or a job's copy), so a job on a worker thread changes only its own.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Shaders/ShaderTags.h"

class GfxDevice;
class Light;
class Material;
class ShaderPropertySheet;
class SharedMaterialData;
struct BuiltinShaderParamValues;
struct PassApplyContext;
struct SharedLightmapSettingsData;
namespace Lumaform
{
class Pass;
class RuntimeShader;
}  // namespace Lumaform

// The keywords and built-in values a drawing path changes.
struct DrawPassState
{
    PassApplyContext& context;
    BuiltinShaderParamValues& builtins;
};

// Hands the node's world matrix and transform type to the device.
void SetWorldMatrixAndType(GfxDevice& device, const Matrix4x4f& matrix, uint32_t transformType);

// The current quality level's softVegetation option.
bool IsSoftVegetationEnabled();
// False when the pass needs soft vegetation (bit 0 of its required options) and it is off.
bool IsPassAllowedByQuality(const Lumaform::Pass& pass, bool softVegetation);
// The same for the pass of the material's shader (its active sub-shader) under the current level;
// true for a pass index the sub-shader does not have.
bool IsPassAllowedByQuality(int32_t passIndex, const Material& material);

// A replacement-shader draw: the shader (null: none) and the tag that picks its sub-shaders.
struct ReplacementShaderSpec
{
    const Lumaform::RuntimeShader* shader = nullptr;
    ShaderTagID tag;
};
// The sub-shader a material draws with: without a replacement its shader's active one; with a tag
// id of 0 or less the replacement's first; else the replacement's first sub-shader whose tag has
// the material's value (its own override above 0, else its shader's active sub-shader's), or -1
// (leave the material out) when the material has no value or no sub-shader has it.
int32_t GetReplacementSubShaderIndex(const Lumaform::RuntimeShader& shader, const ReplacementShaderSpec& spec,
                                     const SharedMaterialData* material);

// What the shadow-mask binding reads of a light.
struct ShadowMaskLightInfo
{
    int32_t occlusionMaskChannel = -1;   // -1: none
    uint32_t lightmappingMask = 0;        // bit 3: shadow-mask mode
    int32_t lightmapBakeType = 0;         // 0 realtime, 1 mixed, 2 baked
    bool IsShadowMaskMode() const { return (lightmappingMask & (1u << 3)) != 0; }
};

// The light's occlusion-mask channel, lightmapping mask and bake type.
ShadowMaskLightInfo GetShadowMaskLightInfo(const Light& light);

// "LIGHTMAP_ON", "DIRLIGHTMAP_COMBINED" and "DYNAMICLIGHTMAP_ON" for the node's lightmap indices
// (0xFFFE and above: none), binding the entries' textures as 2D.
void SetRenderNodeLightmaps(const SharedLightmapSettingsData& lightmaps, uint16_t lightmapIndex,
                            uint16_t dynamicLightmapIndex, DrawPassState& state);
// "vexra_OcclusionMaskSelector", "SHADOWS_SHADOWMASK" and "LIGHTMAP_SHADOW_MIXING" for the light.
void SetLightOcclusionMask(bool mixing, const ShadowMaskLightInfo& light, DrawPassState& state);
// "SHADOWS_SHADOWMASK" and "vexra_ShadowMask" (the entry's mask, else the built-in white texture).
void SetShadowMaskTexture(bool shadowMaskMode, const SharedLightmapSettingsData& lightmaps, uint16_t lightmapIndex,
                          DrawPassState& state);
// SetLightOcclusionMask, then SetShadowMaskTexture with the light's mode.
void SetLightShadowMask(bool mixing, const ShadowMaskLightInfo& light, const SharedLightmapSettingsData& lightmaps,
                        uint16_t lightmapIndex, DrawPassState& state);
// "vexra_Lightmap_HDR" and "vexra_DynamicLightmap_HDR" in the sheet.
void SetLightmapHDRDecodeValues(const Vector4f& staticValues, const Vector4f& dynamicValues, ShaderPropertySheet& sheet);

// Binds a texture to one of the table's built-in texture slots (index 0-22) with the dimension check.
void SetBuiltinTexture(BuiltinShaderParamValues& builtins, int32_t slot, uint32_t textureID, int32_t dimension);

// (1 - e^-(density x distance)^2, 1).
Vector2f ComputeExp2FogFactor(float density, float distance);
