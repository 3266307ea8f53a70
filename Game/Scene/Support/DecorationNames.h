#pragma once
// The content names of the decorating scene behaviours (the texture scroller, the mesh emitter
// effect and the roster lineup): shader property names, the effect materials' marker and the
// lineup's resource names. Samples/Game uses the same texts.
#include <cstdint>

namespace Game::DecorationNames
{
// The texture scroller's two texture properties.
inline constexpr const char kMainTextureProperty[] = "_MainTex";
inline constexpr const char kSecondTextureProperty[] = "_AlphaTex";
// The colour the texture scroller's alpha and the mesh emitter's fade write.
inline constexpr const char kColourProperty[] = "_Color";
// An effect material's name holds this marker; the mesh emitter strips marked materials.
inline constexpr const char16_t kEffectMaterialMarker[] = u"(MeshFx)";
// The colour property the mesh emitter fades on the target's last material.
inline constexpr const char kFadeColourProperty[] = "_Color";

// The roster lineup: the placeholder's scene path, the resource prefix of the controllers chosen
// by class (+ the class row's family key), the figure's blend parameter, and the shadow
// material's two place values and colour.
inline constexpr const char kLineupPlaceholder[] = "LineupPlaceholder";
inline constexpr const char kLineupControllerPrefix[] = "Scene/Controllers/Lineup/";
inline constexpr const char kLineupBlendParameter[] = "blend";
inline constexpr const char kShadowFirstProperty[] = "_ShadowX";
inline constexpr const char kShadowSecondProperty[] = "_ShadowZ";
inline constexpr const char kShadowColourProperty[] = "_Color";
// The Escape key's code.
inline constexpr int32_t kLineupEscapeKey = 27;
}  // namespace Game::DecorationNames
