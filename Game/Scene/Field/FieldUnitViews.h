#pragma once
// The battle field's records and unit views, and what the field's unit views and proximity ask of
// the layers above. The records: the event markers (FieldMarkerRecord), the props
// (FieldPropRecord), the decorations (FieldDecorationRecord) the builders place, and the nearest
// target the proximity update tracks (FieldTargetRecord: kind 0 none, 1 a prop, 2 an event marker).
// FieldUnit is the field's view of a unit (party member or enemy): its model's root (the model is
// the root's first child), its cell, standing and target positions, its walk and its label. The
// battle layer owns the unit's combat side and links to its view; the field reads and writes only
// the view.
//
//     auto* unit = field->CreateEnemyView(cv::Str("Slime"), instance, GridCell{12, 30});
//     field->SceneAnimLogic01(unit->cell);        // markers, props, decorations near the unit
//
// FieldViewLink is set by the layer that sees the message display, the play controller and the
// game/scene manager (SceneBehaviour07::SetViewLink); every entry may be unset. Unset: no label is
// made or hidden, the controller hears nothing, a cell's standing position is (x - 30, 0, y - 30),
// every cell is free, no free cell is drawn (Invalid), every marker's and the exit's flag is set,
// the stage is no event stage, and a consumed decoration is destroyed after 1 second. Main thread
// only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Stages/GridCell.h"
#include "Game/Scene/Field/FieldRecords.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/AnimationClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class SceneBehaviour07;

class FieldTargetRecord final : public System::Object
{
public:
    static constexpr int32_t kNone = 0, kProp = 1, kMarker = 2;
    int32_t id = 0;
    int32_t kind = kNone;
    System::Object* extra = nullptr;
    GridCell cell;
    VexraEngine::Transform* transform = nullptr;
    void Set(int32_t targetKind, int32_t targetId, System::Object* targetExtra, GridCell targetCell,
             VexraEngine::Transform* targetTransform)
    {
        kind = targetKind;
        id = targetId;
        extra = targetExtra;
        cell = targetCell;
        transform = targetTransform;
    }
    void Reset() { Set(kNone, 0, nullptr, GridCell{}, nullptr); }
    CV_CLASS(FieldTargetRecord, System::Object, CV_NONSERIALIZED(id, kind, extra, cell, transform));
};

class FieldUnit final : public System::Object
{
public:
    // The model's root; the model is its first child.
    VexraEngine::Transform* root = nullptr;
    cv::Str modelName, displayName, idText;
    int32_t classId = 0, partyIndex = -1;
    bool enemy = false, active = false, shown = false, extra = false, registered = false;
    // A boss-kind enemy (its placement data has kind 1), and the kind-2 controller value.
    bool bossKind = false;
    int32_t controllerValue = 0;
    GridCell cell;
    Vector3f standing = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f target = Vector3f(0.0f, 0.0f, 0.0f);
    float moveSpeed = 1.0f;
    int32_t remainingSteps = 0;
    bool present = true, walking = false, actionFlag = false, moved = false, blocked = false;
    int32_t moveState = 0;
    // The cells the unit stands on (its own cell at least) and its reach kind.
    cv::List<GridCell>* occupied = nullptr;
    int32_t reachKind = 11;
    // The label the message display shows over the unit (null: none), its number and name.
    System::Object* label = nullptr;
    int32_t number = 0;
    cv::Str nameText;
    VexraEngine::GameObject* marker = nullptr;
    VexraEngine::Renderer* partRenderer = nullptr;
    VexraEngine::Material* material = nullptr;
    VexraEngine::GameObject* highlight = nullptr;
    // The model's legacy clips (null: the model has none).
    VexraEngine::Animation* animation = nullptr;
    int32_t renderDepth = 10;
    cv::Array<System::Object*>* slots = nullptr;

    FieldUnit();
    VexraEngine::Transform* Model();
    CV_CLASS(FieldUnit, System::Object,
             CV_NONSERIALIZED(root, modelName, displayName, idText, classId, partyIndex, enemy, active, shown, extra,
                              registered, bossKind, controllerValue, cell, standing, target, moveSpeed,
                              remainingSteps, present, walking, actionFlag, moved, blocked, moveState, occupied,
                              reachKind, label, number, nameText, marker, partRenderer, material, highlight,
                              animation, renderDepth, slots));
};

// The owner component on a field model's body (a preview's, an entrance member's): the handle or
// the character the model shows.
class FieldModelOwner final : public VexraEngine::MonoBehaviour
{
public:
    System::Object* owner = nullptr;
    CV_CLASS(FieldModelOwner, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(owner));
};

struct FieldViewLink
{
    // The message display: a marker's label (name, position, colour and second colour), a unit's
    // label (position, name text, number text, colours), hiding a label, refreshing the marker
    // labels and showing a registered unit's label for a while.
    System::Object* (*markerLabel)(VexraEngine::MonoBehaviour* display, cv::Str name, Vector3f at, ColorRGBAf colour,
                                   ColorRGBAf second) = nullptr;
    System::Object* (*unitLabel)(VexraEngine::MonoBehaviour* display, Vector3f at, cv::Str name, cv::Str number,
                                 ColorRGBAf colour, ColorRGBAf second) = nullptr;
    void (*hideLabel)(VexraEngine::MonoBehaviour* display, System::Object* label) = nullptr;
    void (*refreshMarkerLabels)(VexraEngine::MonoBehaviour* display) = nullptr;
    void (*showUnitLabel)(VexraEngine::MonoBehaviour* display, FieldUnit* unit, float seconds) = nullptr;
    // The play controller's reach flag (each unit's own reach kind, else kind 11), the cells of a
    // reach kind around a cell, and the grid's rectangle test between two cells (unset: open).
    bool (*ownReach)(VexraEngine::MonoBehaviour* controller) = nullptr;
    cv::List<GridCell>* (*reachCells)(int32_t kind, GridCell centre) = nullptr;
    bool (*rectangleOpen)(GridCell a, GridCell b) = nullptr;
    // The play controller: a unit handed over, the nearest target, the movement range drawn and
    // hidden.
    void (*handUnit)(VexraEngine::MonoBehaviour* controller, FieldUnit* unit) = nullptr;
    void (*tellTarget)(VexraEngine::MonoBehaviour* controller, FieldTargetRecord* target) = nullptr;
    void (*drawRange)(VexraEngine::MonoBehaviour* controller, cv::List<GridCell>* cells, int32_t colourKind) = nullptr;
    void (*hideRange)(VexraEngine::MonoBehaviour* controller) = nullptr;
    // The game/scene manager's grid: a cell's standing position, whether a cell is free, a free
    // cell drawn at random and taken, the exit object, the timed release of an object.
    Vector3f (*standingPosition)(GridCell cell) = nullptr;
    bool (*cellFree)(GridCell cell) = nullptr;
    GridCell (*popFreeCell)() = nullptr;
    VexraEngine::Transform* (*exitObject)() = nullptr;
    void (*timedRelease)(VexraEngine::GameObject* object) = nullptr;
    // The flag store (a marker's key or the exit key) and the current stage's event test.
    bool (*flagSet)(cv::Str key) = nullptr;
    bool (*isEventStage)() = nullptr;
    // The play controller allows the camera to zoom.
    bool (*zoomAllowed)(VexraEngine::MonoBehaviour* controller) = nullptr;
    // The enemy distribution: the server session's enemy entries (their count, one spawned at a
    // cell: false or an exception when it fails), the grid prepared for placement, the spawn
    // effect and sound at a unit, the play controller's play started (state 0) and the error
    // report of a failed distribution (the report text and its detail; the layer above shows the
    // message box, resets the session data and suspends play).
    int32_t (*enemyEntryCount)() = nullptr;
    bool (*spawnEnemyEntry)(SceneBehaviour07* field, int32_t index, GridCell cell) = nullptr;
    void (*prepareGrid)() = nullptr;
    void (*spawnEffect)(FieldUnit* unit) = nullptr;
    void (*startPlay)(VexraEngine::MonoBehaviour* controller) = nullptr;
    void (*reportFailure)(cv::Str report, cv::Str detail) = nullptr;
};
}  // namespace Game
