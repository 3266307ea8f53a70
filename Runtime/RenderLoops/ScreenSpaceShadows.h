#pragma once
// The screen-space shadow collection's material: made on first use from the graphics settings'
// "m_ScreenSpaceShadows" shader (hidden, never saved) and re-pointed when that shader changes. The
// collection pass itself is not built yet; this is what decides whether a directional light can
// collect its cascades on screen.
//
//     Material* material = GetScreenSpaceShadowMaterial();
//     if (material == nullptr) { ClearShadowKeywords(keywords); ... draw the light unshadowed ... }
//
// Main thread only.
class Material;

// The material, or null when the setting is off, names no shader or the settings do not exist;
// then "Screenspace cascaded shadow map support is disabled in graphics settings" is reported once
// (a warning).
Material* GetScreenSpaceShadowMaterial();
// Forgets (and destroys) the material; the render loops' clean-up calls it.
void ForgetScreenSpaceShadowMaterial();
