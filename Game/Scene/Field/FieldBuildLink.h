#pragma once
// What the battle field's builders (the standard build and the anchor, gate and formation fields)
// ask of the layers above them, beside FieldLink: the game/scene manager's grid (standing
// positions, cell objects, the spawn, free and candidate cells, blocked and prop cells, the exit
// object, the raycast of the field layers), the current stage's data (its map row, placement
// lists, event list, pool entry, prop slots, the mission progress, the scenario steps, the error
// report), the battle unit list (enemy views, the boss, the unit passes), the proximity update,
// the play controller's field calls, the event and formation data and the message box. The layer
// that sees them all sets it (SceneBehaviour07::SetBuildLink); tests set their own. Every entry
// may be unset: an unset query answers zero, false, null, the empty string or GridCell::Invalid()
// (no cell), an unset notice does nothing; a builder then places nothing where it needs the entry.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Stages/GridCell.h"
#include "Game/Scene/Field/FieldRecords.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class SceneBehaviour07;

struct FieldBuildLink
{
    // --- The game/scene manager's grid ---
    // A cell's standing position: its object's position with the height the top of its collider.
    Vector3f (*standingPosition)(GridCell cell) = nullptr;
    VexraEngine::Transform* (*cellObject)(GridCell cell) = nullptr;
    // Takes the cell's object out of the grid (the cell leaves the free cells) and gives it.
    VexraEngine::Transform* (*takeCellObject)(GridCell cell) = nullptr;
    // Puts an object back on the cell (the cell joins the free cells).
    void (*putCellObject)(GridCell cell, VexraEngine::Transform* object) = nullptr;
    // The spawn cells (the free cells whose diagonal neighbours are free) computed; one of them
    // taken at random (it leaves the free cells too).
    void (*computeSpawnCells)() = nullptr;
    GridCell (*takeSpawnCell)() = nullptr;
    // A random free cell taken out of the free cells; and their count.
    GridCell (*takeFreeCell)() = nullptr;
    int32_t (*freeCellCount)() = nullptr;
    bool (*isCellFree)(GridCell cell) = nullptr;
    // The marker candidates refilled from the spawn cells, their count, one taken at random, its
    // eight neighbours removed.
    void (*refillCandidates)() = nullptr;
    int32_t (*candidateCount)() = nullptr;
    GridCell (*takeCandidate)() = nullptr;
    void (*removeCandidateNeighbours)(GridCell cell) = nullptr;
    // The cell's grid value set to blocked (5); the cell marked as holding a prop.
    void (*blockCell)(GridCell cell) = nullptr;
    void (*markPropCell)(GridCell cell) = nullptr;
    // The stage's exit object (null: none).
    VexraEngine::Transform* (*exitObject)() = nullptr;
    // An object placed on the grid cell under it (its position the cell's standing position).
    void (*putOnCell)(VexraEngine::Transform* object, GridCell cell) = nullptr;
    // The cell object's first child moved by the offset in animated mode 1.
    void (*moveCellChild)(VexraEngine::Transform* cellObject, Vector3f offset) = nullptr;
    // Whether the ray down at the point against the mask hits an object on the layer.
    bool (*raycastHitsLayer)(int32_t mask, Vector3f point, int32_t layer) = nullptr;

    // --- The current stage's data ---
    // The stage map row, by name (layout override) or of the current stage: whether one exists,
    // with its time of day (from 1) and fog end distance.
    bool (*findMapRecord)(bool byName, cv::Str name, int32_t* timeOfDay, int32_t* fogEnd) = nullptr;
    bool (*isEventStage)() = nullptr;
    // The current stage's special kind (0: a plain stage), its first record's value and event value.
    int32_t (*specialKind)() = nullptr;
    int32_t (*firstRecordValue)() = nullptr;
    // The indicator's choice: the kind of the current stage data's first record and the name of
    // the previous stage's record (null without one).
    int32_t (*firstRecordKind)() = nullptr;
    cv::Str (*previousStageRecordName)() = nullptr;
    int32_t (*firstRecordEventValue)() = nullptr;
    // The placement lists (main and special, the boss is entry 0 of the special list) and their commit.
    cv::List<FieldEnemyPlacement*>* (*mainList)() = nullptr;
    cv::List<FieldEnemyPlacement*>* (*specialList)() = nullptr;
    void (*commitPlacements)() = nullptr;
    // The stage's event list and its notice that the positions were set.
    cv::List<FieldObjectRef*>* (*eventList)() = nullptr;
    void (*eventPositionsSet)() = nullptr;
    // The id of the stage object pool row of the stage's group (0: none).
    int32_t (*poolRecordId)() = nullptr;
    // The stage object reference of a kind and id, its data read from the stage object rows
    // (unset or null: a reference whose model name is the id's digits).
    FieldObjectRef* (*makeObjectRef)(int32_t kind, int32_t id) = nullptr;
    // The prop slots prepared (a stored cell each, or Invalid for none; the builder stores the
    // cells it draws in place) and completed.
    cv::List<GridCell>* (*prepareProps)() = nullptr;
    void (*propsComplete)() = nullptr;
    // The mission progress: a slot's value and one more in it.
    int32_t (*missionSlot)(int32_t slot) = nullptr;
    void (*addMissionSlot)(int32_t slot) = nullptr;
    // The scenario step of the stage whose map is named (0: none), selected and run; whether a
    // scenario was passed; the user's progress against the first scenario's threshold; the first
    // scenario's material held.
    int32_t (*findScenarioStep)(cv::Str mapName) = nullptr;
    void (*runScenarioStep)(int32_t step) = nullptr;
    bool (*scenarioPassed)(int32_t scenario) = nullptr;
    bool (*scenarioThresholdReached)() = nullptr;
    bool (*scenarioMaterialHeld)() = nullptr;
    // The build failed: the stage data, the roster and the battle state reset (with the event or
    // formation data for their builders: kind 1 event, 2 formation), and the error reported.
    void (*resetAfterError)(int32_t kind) = nullptr;
    void (*reportError)(cv::Str text, SceneBehaviour07* field) = nullptr;
    // A localised message box with the text of the key.
    void (*showMessage)(cv::Str key) = nullptr;

    // --- The battle unit list and the roster ---
    // The enemy view of a record on its instance and cell (its unit; null: not made).
    System::Object* (*createEnemyView)(SceneBehaviour07* field, FieldEnemyPlacement* record, VexraEngine::Transform* instance, GridCell cell) = nullptr;
    void (*addUnit)(System::Object* unit) = nullptr;
    void (*setBossUnit)(System::Object* unit) = nullptr;
    bool (*hasBossUnit)() = nullptr;
    int32_t (*unitCount)() = nullptr;
    GridCell (*firstUnitCell)() = nullptr;
    void (*resetBattleState)() = nullptr;
    // The field's per-unit callbacks over the full unit list (list 0) and the active units (1).
    void (*runUnitCallbacks)(SceneBehaviour07* field, int32_t list) = nullptr;
    // The unit pass from last to first with the start-cell callback (kind 3's or the others')
    // over the cells; the roster's party state refreshed.
    void (*reserveCellsPass)(SceneBehaviour07* field, bool kindThree, cv::List<GridCell>* cells) = nullptr;
    void (*refreshPartyState)() = nullptr;
    // The proximity update for a cell: whether it found a target.
    bool (*updateProximity)(SceneBehaviour07* field, GridCell cell) = nullptr;

    // --- The play controller and the UI ---
    void (*startFieldRoutine)(VexraEngine::MonoBehaviour* controller) = nullptr;
    void (*setCameraDistance)(VexraEngine::MonoBehaviour* controller, float distance) = nullptr;
    void (*tellSpecialStage)(VexraEngine::MonoBehaviour* controller, bool special) = nullptr;
    void (*setControllerMode)(VexraEngine::MonoBehaviour* controller, int32_t mode) = nullptr;
    void (*startFormationPlay)(VexraEngine::MonoBehaviour* controller) = nullptr;
    void (*closePopup)(int32_t popup) = nullptr;
    void (*uiFieldStart)(int32_t value) = nullptr;

    // --- The event and formation data ---
    bool (*hasAnchorCells)() = nullptr;
    // The anchor cells handed to the event data (stored in the field registry) and applied; with
    // the exit cell for the gate field (Invalid: none).
    void (*applyAnchorCells)(cv::List<GridCell>* anchors, GridCell exit) = nullptr;
    int32_t (*eventStepCount)() = nullptr;
    int32_t (*formationAttribute)() = nullptr;
    // The formation's members in order (taking one marks it used) and their offsets.
    int32_t (*formationCount)() = nullptr;
    GridCell (*formationOffset)(int32_t member) = nullptr;
    // A member's unit made, set up on its cell at the position and registered on the field
    // (false: no unit made).
    bool (*placeFormationMember)(SceneBehaviour07* field, int32_t member, GridCell cell, Vector3f position) = nullptr;
};
}  // namespace Game
