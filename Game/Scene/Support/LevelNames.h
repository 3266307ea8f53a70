#pragma once
// The content names the level builders of this folder use (Samples/Game uses the same texts):
// the in-scene level's tag, the combiners' object names and marker, the cell grid's boundaries,
// and the layout spawner's resource paths and root names.
namespace Game::LevelNames
{
// The in-scene level's root object (the mesh combiner merges it at start).
inline constexpr const char kLevelTag[] = "Level";
// The merged objects: their root under the level, each merged object and its mesh, and the holder
// of the kept collider clones.
inline constexpr const char kMergedRootName[] = "MergedLevel";
inline constexpr const char kMergedObjectName[] = "MergedMesh";
inline constexpr const char kColliderHolderName[] = "LevelColliders";
// A direct child of the in-scene level whose name holds this is source only: it goes after the
// merge.
inline constexpr const char kSourceMarker[] = "_merge";
// The 4 x 4 cell grid's boundaries, the same on x (rows) and z (columns): the game/scene
// manager's field of 60 cells split into 15-cell chunks (cell 0 starts half a unit below -30).
inline constexpr float kCellBoundaries[5] = {-30.5f, -15.5f, -0.5f, 14.5f, 29.5f};
inline constexpr int kCellGridSize = 4;

// The layout spawner: the layout text asset at the prefix + the layout name; the row prefabs at
// the prefix + the layout name + the suffix + the row name.
inline constexpr const char kLayoutPathPrefix[] = "Levels/Layouts/";
inline constexpr const char kPrefabPathPrefix[] = "Levels/";
inline constexpr const char kPrefabPathSuffix[] = "/";
// The roots one build makes, and the name a row without a prefab goes under the special root by.
inline constexpr const char kStaticRootName[] = "StaticRoot";
inline constexpr const char kStaticRootBName[] = "StaticRootB";
inline constexpr const char kPlaceholderRootName[] = "Placeholders";
inline constexpr const char kSpecialPlaceholderRootName[] = "SpecialPlaceholders";
inline constexpr const char kLayer16RootName[] = "Layer16Root";
inline constexpr const char kLayer17RootName[] = "Layer17Root";
inline constexpr const char kLevelRootName[] = "LevelRoot";
inline constexpr const char kSpecialPlaceholderName[] = "StartPoint";
}  // namespace Game::LevelNames
