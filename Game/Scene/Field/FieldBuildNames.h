#pragma once
// The content names the battle field's builders use: the resource paths of the boss, enemy,
// marker, prop, gate and door prefabs and the sounds, the anchors and containers of a map, the
// prop grounds' name parts, the device store's mission cell keys and the message and error texts.
// Samples/Game/Scenes/resources/Field uses the same texts.
namespace Game::FieldBuildNames
{
// Resource path prefixes; the record's model name (or a mission slot) follows.
inline constexpr const char kBossPrefix[] = "Field/Boss/";
inline constexpr const char kEnemyPrefix[] = "Field/Enemies/";  // FieldNames::kModelResourcePrefix
inline constexpr const char kMarkerPrefix[] = "Field/Markers/";
inline constexpr const char kMissionMarkerPrefix[] = "Field/Markers/Mission";
inline constexpr const char kPlainMarker[] = "Field/Markers/Plain";
inline constexpr const char kGatePrefab[] = "Field/Gates/Gate";
inline constexpr const char kDoorPrefab[] = "Field/Gates/Door";
inline constexpr const char kDoorState[] = "Open";
inline constexpr const char kGateSound[] = "Sound/Field/GateOpen";
inline constexpr const char kOpenSound[] = "Sound/Field/Open";
// The marker record's name: the reference's id and this; a mission marker's: this and the slot.
inline constexpr const char kMarkerNameSuffix[] = "_marker";
inline constexpr const char kMissionMarkerName[] = "Mission";
// A cell object is prop ground when its name holds one of these.
inline constexpr const char kPropGroundA[] = "Ground";
inline constexpr const char kPropGroundB[] = "Grass";
// The stored cell of a mission marker.
inline constexpr const char kMissionCellX[] = "MissionMarkerX";
inline constexpr const char kMissionCellY[] = "MissionMarkerY";
// Anchors of a map: the event anchor, the anchor container with anchors prefix + 1..4 (a gate's
// anchor adds the gate suffix), the two door anchors, the exit anchor, the scenario anchors
// (prefix + 1..6) and the enemy anchors of the scenario container.
inline constexpr const char kEventAnchor[] = "EventAnchor";
inline constexpr const char kAnchorContainer[] = "Anchors";
inline constexpr const char kAnchorPrefix[] = "Anchor";
inline constexpr const char kGateSuffix[] = "_Gate";
inline constexpr const char kDoorAnchorA[] = "Door0";
inline constexpr const char kDoorAnchorB[] = "Door1";
inline constexpr const char kExitAnchor[] = "ExitAnchor";
inline constexpr const char kScenarioAnchorPrefix[] = "Scenario/Anchor";
inline constexpr const char kEnemyAnchorContainer[] = "Scenario/Enemies";
inline constexpr const char kEnemyAnchor[] = "Enemy";
inline constexpr const char kFormationContainer[] = "Formation";
// The three field layers of the formation's raycast (the first is the ground it stands on).
inline constexpr const char kFieldLayerA[] = "FieldGround";
inline constexpr const char kFieldLayerB[] = "FieldHole";
inline constexpr const char kFieldLayerC[] = "FieldBase";
// Localisation keys and the error report's prefix and separator.
inline constexpr const char kExitTextKey[] = "field_exit";
inline constexpr const char kBuildErrorKey[] = "field_build_error";
inline constexpr const char kPlacementErrorKey[] = "field_placement_error";
inline constexpr const char kErrorPrefix[] = "FieldBuild kind ";
inline constexpr const char kErrorSeparator[] = " step ";
// The stage content of Samples/Game/Scenes/resources/Field (make-field-content.py writes the maps and the
// copies): the template the enemy models, bosses and markers are copies of (not resources
// themselves), the decoration and the two props the stage's field holds, the exit sign, the
// indicator and the battle stage (its sun, field camera, tagged partners and field), the ground
// tiles' name (prop ground) and the container the tiles of a map lie in.
inline constexpr const char kEnemyTemplate[] = "Field/EnemyTemplate";
inline constexpr const char kBossTemplate[] = "Field/BossTemplate";
inline constexpr const char kMarkerTemplate[] = "Field/MarkerTemplate";
inline constexpr const char kDecorationPrefab[] = "Field/Decoration";
inline constexpr const char kPropPrefabA[] = "Field/PropA";
inline constexpr const char kPropPrefabB[] = "Field/PropB";
inline constexpr const char kExitSignPrefab[] = "Field/ExitSign";
inline constexpr const char kIndicatorPrefab[] = "Field/Indicator";
inline constexpr const char kBattleStagePrefab[] = "Field/BattleStage";
inline constexpr const char kGroundTileName[] = "Ground";
inline constexpr const char kTileContainer[] = "Tiles";
}  // namespace Game::FieldBuildNames
