#pragma once
// The content names of the battle field's map controller: the tags of its partners and of a map
// placed in the scene beforehand, the scene manager's mode when a play kind builds no map, the map
// groups (a folder of map prefabs each) and the resource folder they sit in, the variant container
// of a map, the shader property names of the field's materials and the preference key of the last
// play kind. Samples/Game/Scenes/resources/Field uses the same texts.
#include <cstdint>

namespace Game::FieldNames
{
inline constexpr const char kPlayControllerTag[] = "PlayController";
inline constexpr const char kMessageDisplayTag[] = "FieldMessage";
inline constexpr const char kPlacedMapTag[] = "PlacedMap";
inline constexpr const char kNoMapMode[] = "Field";
inline constexpr const char kSpecialStageGroup[] = "Special";
inline constexpr const char kEventGroup[] = "Event";
inline constexpr const char kFormationGroup[] = "Formation";
// A map prefab's resource path: the prefix, the group, "/", the map name.
inline constexpr const char kMapResourcePrefix[] = "Field/Maps/";
inline constexpr const char kVariantContainer[] = "Variants";
inline constexpr const char kMapColourProperty[] = "_MapColor";
inline constexpr const char kFlashProperty[] = "_FlashColor";
inline constexpr const char kDepthProperty[] = "_DepthOffset";
inline constexpr const char kLastPlayKindKey[] = "LastPlayKind";
// Unit views, proximity and frame step: an enemy model prefab's resource path (the prefix and the
// model key), a unit's id suffix, the model's part that carries its renderer, the decoration's
// burst clip, the map-object prefix of a named child of the map and the flag store's exit key.
// The build spawns enemies from the same prefabs (FieldBuildNames::kEnemyPrefix): one prefab a key,
// one cache entry a key.
inline constexpr const char kModelResourcePrefix[] = "Field/Enemies/";
inline constexpr const char kUnitIdSuffix[] = "_unit";
inline constexpr const char kModelPartName[] = "Body";
inline constexpr const char kBurstClip[] = "Burst";
// An enemy model's legacy clips: the idle clip it starts with and clips 2 to 7 whose speeds its
// view sets (the names of the scene object handle's clips, Game/Scene/SceneNames.h).
inline constexpr const char kEnemyIdleClip[] = "Reset";
inline constexpr const char* const kEnemyClips[] = {"Stun", "Sit", "Idle", "Skill", "Hit", "Dead"};
inline constexpr const char kMapObjectPrefix[] = "Objects/";
inline constexpr const char kExitFlagKey[] = "FieldExit";
// The map's night part (swept in at night), the facility prefabs' resource prefix, the name of
// the facility whose parts are removed and the prefix of those parts.
inline constexpr const char kNightPartName[] = "Night";
// The night part's sweep level, swept between -8 and 8 (its depth goes in kDepthProperty).
inline constexpr const char kSweepProperty[] = "_SweepLevel";
inline constexpr const char kFacilityPrefix[] = "Field/Facilities/";
inline constexpr const char kMainFacilityName[] = "Facility";
inline constexpr const char kFacilityPartPrefix[] = "Parts/";
// The device-store keys of the stored mission-marker cell (cleared with the field).
inline constexpr const char kMarkerCellKeyX[] = "FieldMarkerCellX";
inline constexpr const char kMarkerCellKeyY[] = "FieldMarkerCellY";
// The part of a large enemy model's key (drawn at 0.7 of its size where the first record is of
// kind 5).
inline constexpr const char kLargeModelPart[] = "_large";
// The indicator at an anchor: its prefab's resource prefix and names (a special stage's; the
// second after a stage whose record name holds the marker part; else the first).
inline constexpr const char kIndicatorPrefix[] = "Field/Indicators/";
inline constexpr const char kIndicatorSpecialName[] = "Special";
inline constexpr const char kIndicatorFirstName[] = "Exit";
inline constexpr const char kIndicatorSecondName[] = "Return";
inline constexpr const char kIndicatorMarkerPart[] = "_marker";
// Character previews and the entrance group: a model name holding the player-model part takes the
// profile's model name in its place (profile number 1 the first, 0 the second); the previews'
// animator controller; the highlight material's height property; the entrance whose group shows
// the roster's members (list kEntranceRosterList), their distance from the group's centre.
inline constexpr const char kPlayerModelPart[] = "player";
inline constexpr const char* const kProfileModelNames[] = {"100004", "100058"};
inline constexpr const char kPreviewController[] = "Units/Controllers/preview";
inline constexpr const char kHighlightHeightProperty[] = "_HeightLevel";
inline constexpr const char kEntranceGroupName[] = "EntranceA";
// The second entrance, whose opener follows the kind of the stage's second entrance record.
inline constexpr const char kSecondEntranceName[] = "EntranceB";
inline constexpr const char kEntranceGroupObject[] = "Members";
inline constexpr int32_t kEntranceRosterList = 11;
inline constexpr float kEntranceMemberDistance = 0.8f;
}  // namespace Game::FieldNames
