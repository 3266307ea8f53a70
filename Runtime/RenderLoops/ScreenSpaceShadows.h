#pragma once
// The screen-space shadow collection: after a directional light's cascades are rendered (and their
// values and "_ShadowMapTexture" set), one full-screen pass of the graphics settings'
// "m_ScreenSpaceShadows" shader reads the camera's depth texture, picks the cascade, compares with
// the map and writes the shadow term into "Screenspace ShadowMap", which the lighting passes then
// sample with "SHADOWS_SCREEN". The material is made on first use (hidden, never saved) and
// re-pointed when the setting's shader changes.
//
//     RenderTexture* collected = RenderScreenSpaceShadowMap(camera, map, shadowType, projection, keywords, soft);
//     if (collected == nullptr) { ClearShadowKeywords(keywords); ... draw the light unshadowed ... }
//
// Main thread only.
#include <cstdint>

class Camera;
class CommandBufferEventLists;
class Material;
class RenderTexture;
class Shader;
class ShaderKeywordSet;

// The material, or null when the setting is off, names no shader or the settings do not exist;
// then "Screenspace cascaded shadow map support is disabled in graphics settings" is reported once
// (a warning).
Material* GetScreenSpaceShadowMaterial();
// Forgets (and destroys) the material; the render loops' clean-up calls it.
void ForgetScreenSpaceShadowMaterial();

// Soft shadows for the lighting passes: not an OpenGL ES 2.0-class device, quality "shadows" above
// 1 and a shadow distance above 0.
bool SoftShadowsAvailable(bool gles20Class, int32_t qualityShadows, float qualityShadowDistance);

// The collection's sub-shader by its "ShadowmapFilter" tag: soft and forceInverse
// "PCF_5x5_FORCE_INV_PROJECTION_IN_PS", else "PCF_5x5"; soft alone "PCF_5x5"; forceInverse alone
// "HardShadow_FORCE_INV_PROJECTION_IN_PS"; every miss (and neither) sub-shader 0.
int32_t ChooseScreenSpaceShadowSubShader(const Shader& shader, bool soft, bool forceInverse);

// The collection pass for the camera: "Screenspace ShadowMap" (the camera's pixel size, format 0,
// no depth) cleared to (1, 0, 1, 0), the quad drawn with the chosen sub-shader's first pass under
// "SHADOWS_DEPTH" (and "SHADOWS_SPLIT_SPHERES" for stable fit), then the keywords left for the
// lighting passes ("SHADOWS_SCREEN", "SHADOWS_SOFT" for soft shadows). The light's command buffers
// (lightCommandBuffers, the owner light's event lists; null for none) run for the before-mask event
// once the texture is the target and the pass's matrices and "_ShadowMapTexture" are set, and for
// the after-mask event once the lighting keywords are set, with the texture still the target; a
// collection that cannot run runs neither. The shadow map always goes
// back to the temporary pool; the result (the caller releases it) is null when the material is
// missing (reported once) or the texture cannot be made. softAllowed: SoftShadowsAvailable with
// a device of shader level 30 or more.
RenderTexture* RenderScreenSpaceShadowMap(Camera& camera, CommandBufferEventLists* lightCommandBuffers,
                                          RenderTexture* shadowMap, int32_t shadowType, int32_t projectionMode,
                                          ShaderKeywordSet& keywords, bool softAllowed);
