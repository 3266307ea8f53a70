#pragma once
// What the battle field's map controller (SceneBehaviour07) asks of the layers above it: the play
// controller and the field message display it finds by tag, the game/scene manager's grid and
// modes, the current stage's, event's and formation's data, the roster's party views and the map
// builders. The layer that sees them all sets the link at start-up (SceneBehaviour07::SetLink);
// tests set their own. Every entry may be unset: an unset finder finds nothing, an unset query
// answers zero, false, null or the empty string, an unset notice does nothing. Two unset entries
// have a least form of their own, which the builders and the resource spawner replace when they
// land: an unset loadMap loads the map prefab from the resources at FieldNames::kMapResourcePrefix
// + group + "/" + name and instantiates it at once, and an unset buildMap runs the field's own
// least build (the atmosphere and start area of the map, the start area given back, the field
// ready and the play controller told).
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Stages/GridCell.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class SceneBehaviour07;

// The builders a play kind's map is built with.
enum class FieldBuilder : int32_t
{
    Standard = 0,
    SpecialA = 1,
    SpecialB = 2,
    Formation = 3,
};

// The current stage's data the field reads (the standard play kinds 1 and 4), and the event's and
// formation's records (kinds 2, 6 and 3).
struct FieldStageInfo
{
    int32_t stageKind = 0;
    int32_t subKind = 0;
    int32_t theme = 0;
    cv::Str mapName;
    // The stage map row's time of day (from 1) and fog end distance.
    int32_t timeOfDay = 1;
    int32_t fogEnd = 60;
    cv::Str eventMapName;
    int32_t eventTheme = 0;
    cv::Str formationMapName;
    // The stage's special kind (0 for ordinary stages, 1 to 3 pick a facility opener) and the
    // value its facilities hand their opener.
    int32_t specialKind = 0;
    int32_t entranceValue = 0;
};

// A facility's opener: run with the facility's value when the player opens it.
using FieldFacilityOpener = void (*)(int32_t value);
// The popup manager's openers a facility may run: the entrance's, the second entrance's for its
// kind 1 or 2, and the special stage's for its kind 1 to 3.
enum class FieldOpenerKind : int32_t
{
    Entrance = 0,
    EntranceKind1 = 1,
    EntranceKind2 = 2,
    Special1 = 3,
    Special2 = 4,
    Special3 = 5,
};
// One of the stage's entrance records (present false: the stage has none there).
struct FieldEntranceRecord
{
    bool present = false;
    int32_t kind = 0;
    int32_t value = 0;
};

struct FieldLink
{
    // The play controller and the field message display on their tagged objects (null: none).
    VexraEngine::MonoBehaviour* (*playControllerOn)(VexraEngine::GameObject* object) = nullptr;
    VexraEngine::MonoBehaviour* (*messageDisplayOn)(VexraEngine::GameObject* object) = nullptr;
    // The play controller's sub-object, which is handed this field.
    System::Object* (*controllerPartOf)(VexraEngine::MonoBehaviour* controller, SceneBehaviour07* field) = nullptr;
    // The play controller hears the theme, the light colour, the party views and the field ready.
    void (*tellTheme)(VexraEngine::MonoBehaviour* controller, int32_t theme) = nullptr;
    void (*tellLight)(VexraEngine::MonoBehaviour* controller, int32_t theme, ColorRGBAf colour) = nullptr;
    void (*partyViewsMade)(VexraEngine::MonoBehaviour* controller) = nullptr;
    void (*fieldReady)(VexraEngine::MonoBehaviour* controller) = nullptr;
    // The play controller's cell layer mask.
    int32_t (*cellLayerMask)(VexraEngine::MonoBehaviour* controller) = nullptr;
    // The message display shows the party (the roster's party list).
    void (*refreshPartyDisplay)(VexraEngine::MonoBehaviour* display, System::Object* party) = nullptr;
    // The game/scene manager: its mode, the map present with its overlay, the grid built from
    // the map, the cell under a point, whether a cell has an object, taking cells off and giving
    // them back to the free cells.
    void (*setSceneMode)(cv::Str mode) = nullptr;
    void (*mapPresent)() = nullptr;
    void (*buildGrid)(VexraEngine::Transform* mapRoot, SceneBehaviour07* field) = nullptr;
    GridCell (*cellUnder)(int32_t layerMask, Vector3f point) = nullptr;
    bool (*cellHasObject)(GridCell cell) = nullptr;
    void (*takeFreeCell)(GridCell cell) = nullptr;
    void (*giveFreeCell)(GridCell cell) = nullptr;
    // The cells an area pattern covers around a cell (unset: none).
    cv::List<GridCell>* (*areaCells)(int32_t pattern, GridCell centre) = nullptr;
    // The current stage's, event's and formation's data.
    FieldStageInfo (*stageInfo)() = nullptr;
    // The roster: its party list (a list of unit models; null or empty: no party), prepared and the
    // linked party activated when empty on play kind 4; a member's view made with its index; the
    // ordering of members whose records carry it.
    System::Object* (*partyList)() = nullptr;
    void (*activateLinkedParty)() = nullptr;
    int32_t (*partyCount)(System::Object* party) = nullptr;
    void (*sortParty)(System::Object* party) = nullptr;
    void (*createMemberView)(SceneBehaviour07* field, System::Object* party, int32_t index) = nullptr;
    // The party's step onto a cell: whether hidden units came to light around it (unset: those
    // of the field's revealCells).
    bool (*revealAround)(SceneBehaviour07* field, GridCell cell) = nullptr;
    // The battle unit list's clean-up when the field goes.
    void (*releaseUnits)() = nullptr;
    // The resource spawner: loads the map and calls the field's builder with its root.
    void (*loadMap)(SceneBehaviour07* field, cv::Str name, cv::Str group, FieldBuilder builder) = nullptr;
    // The builder of a kind on a loaded map.
    void (*buildMap)(SceneBehaviour07* field, FieldBuilder builder, VexraEngine::Transform* mapRoot) = nullptr;
    // The stage's first entrance record: whether its member entry (0 to 2) is valid and still empty
    // (unset: none is, so the entrance shows no members).
    bool (*entranceMemberOpen)(int32_t member) = nullptr;
    // The stage's entrance records 0 and 1 (unset: none), and the popup manager's opener of a
    // kind (unset or null: the facility opens nothing).
    FieldEntranceRecord (*entranceRecord)(int32_t index) = nullptr;
    FieldFacilityOpener (*opener)(FieldOpenerKind kind) = nullptr;
};
}  // namespace Game
