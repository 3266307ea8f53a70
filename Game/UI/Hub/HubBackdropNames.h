#pragma once
// The names the hub's 3D backdrop looks up in the game's content: the tab objects' children, the
// resources it spawns, the markers, the animation and state names, the material properties and
// the two seen-preference keys. Each is chosen here once; the hub content (Samples/Game/Scenes/resources/Hub) is
// written to match them.
#include "Game/Common/GameNamespace.h"

namespace Game::HubBackdropNames
{
// Children of a tab object (paths below it).
inline constexpr char16_t kGlowObject[] = u"Glow";
inline constexpr char16_t kGlowCover[] = u"GlowCover";
inline constexpr char16_t kCompanionBAnchor[] = u"CompanionBAnchor";
inline constexpr char16_t kCompanionBButton[] = u"CompanionBButton";
inline constexpr char16_t kCompanionAAnchor[] = u"CompanionAAnchor";
inline constexpr char16_t kCompanionAButton[] = u"CompanionAButton";
inline constexpr char16_t kEventBanner[] = u"EventBanner";
inline constexpr char16_t kEventDecoration[] = u"EventDecoration";
inline constexpr char16_t kMarkerRoot[] = u"MarkerRoot";
// Resources: the tab prefabs are the prefix followed by the tab (0 to 3).
inline constexpr char16_t kTabPrefabPrefix[] = u"Hub/Tab";
inline constexpr char16_t kCompanionAPrefab[] = u"Hub/CompanionA";
inline constexpr char16_t kCompanionBPrefab[] = u"Hub/CompanionB";
inline constexpr char16_t kCompanionALocked[] = u"Hub/CompanionALocked";
inline constexpr char16_t kCompanionBLocked[] = u"Hub/CompanionBLocked";
inline constexpr char16_t kCompanionAController[] = u"Hub/CompanionAController";
inline constexpr char16_t kFigurePrefab[] = u"Hub/Figure";
// The six markers: named children of a tab object's marker root.
inline constexpr char16_t kMarkerA[] = u"MarkerFeature";
inline constexpr char16_t kMarkerB[] = u"MarkerCompanionB";
inline constexpr char16_t kMarkerC[] = u"MarkerCompanionA";
inline constexpr char16_t kMarkerD[] = u"MarkerTimedTask";
inline constexpr char16_t kMarkerE[] = u"MarkerCounter";
inline constexpr char16_t kMarkerF[] = u"MarkerList";
// Animation: the figures' state, companion A's animator states (the idle variants are the prefix
// followed by 0 to 3), companion B's legacy clips.
inline constexpr char16_t kFigureAnimation[] = u"figure_idle";
inline constexpr char16_t kCompanionAAwake[] = u"awake";
inline constexpr char16_t kCompanionAResting[] = u"rest";
inline constexpr char16_t kCompanionAIdlePrefix[] = u"idle";
inline constexpr char16_t kCompanionBAwake[] = u"b_awake";
inline constexpr char16_t kCompanionBResting[] = u"b_rest";
inline constexpr char16_t kCompanionBWalk[] = u"b_walk";
// Material properties: the backdrop's and accent's colour, the shadows' offsets.
inline constexpr char16_t kColourProperty[] = u"_Color";
inline constexpr char16_t kShadowOffsetX[] = u"_ShadowOffsetX";
inline constexpr char16_t kShadowOffsetZ[] = u"_ShadowOffsetZ";
// Player preferences (integers, default 0) that say the player has seen each companion.
inline constexpr char16_t kCompanionASeenPref[] = u"hub_companion_a_seen";
inline constexpr char16_t kCompanionBSeenPref[] = u"hub_companion_b_seen";
}  // namespace Game::HubBackdropNames
