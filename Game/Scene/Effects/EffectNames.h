#pragma once
// The content names of the effects folder: the effect manager's prefab stems and paths (position
// effect i is kPositionEffectStem + i), its object's name and the two messages it sends to an
// object whose action is done, the skill effects' messages (and the undo of a presenter's change
// to its unit, which the battle sends when the effect ends), the resource pool's folder and object name, the timed effects'
// clips and property. Samples/Game's resources use the same texts.
namespace Game::EffectNames
{
inline constexpr const char kPositionEffectStem[] = "Effects/PositionEffect";
inline constexpr const char kTargetEffectStem[] = "Effects/TargetEffect";
inline constexpr const char kSpotEffectAPath[] = "Effects/SpotEffectA";
inline constexpr const char kSpotEffectBPath[] = "Effects/SpotEffectB";
inline constexpr const char kManagerObjectName[] = "EffectManager";
inline constexpr const char kTargetsMessage[] = "TargetsMessage";
inline constexpr const char kLevelMessage[] = "LevelMessage";
inline constexpr const char kHideMessage[] = "HideMessage";
inline constexpr const char kDisposeMessage[] = "DisposeMessage";
inline constexpr const char kRestoreMessage[] = "Restore";
inline constexpr const char kPoolResourcePrefix[] = "Effects/Pool/";
inline constexpr const char kPoolObjectName[] = "ResourceObjectPool";
// The burst's two legacy clips (the burst shows once the second plays) and the material float
// the root height effect writes.
inline constexpr const char kBurstFirstClip[] = "BurstCharge";
inline constexpr const char kBurstSecondClip[] = "BurstRelease";
inline constexpr const char kRootHeightProperty[] = "_RootHeight";
}  // namespace Game::EffectNames
