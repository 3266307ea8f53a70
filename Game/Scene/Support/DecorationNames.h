#pragma once
// The content names of the decorating scene behaviours (the texture scroller, the mesh emitter
// effect and the roster lineup): shader property names, the effect materials' marker and the
// lineup's resource names. Samples/Game uses the same texts.
namespace Game::DecorationNames
{
// The texture scroller's two texture properties.
inline constexpr const char kMainTextureProperty[] = "_MainTex";
inline constexpr const char kSecondTextureProperty[] = "_DetailTex";
// The colour the texture scroller's alpha and the mesh emitter's fade write.
inline constexpr const char kColourProperty[] = "_Color";
// An effect material's name holds this marker; the mesh emitter strips marked materials.
inline constexpr const char16_t kEffectMaterialMarker[] = u"(MeshFx)";
// The colour property the mesh emitter fades on the target's last material.
inline constexpr const char kFadeColourProperty[] = "_TintColor";
}  // namespace Game::DecorationNames
