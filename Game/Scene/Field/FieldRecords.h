#pragma once
// The records the battle field's builders make and keep: the enemy placements of a stage (its main
// list and its special list, whose entry 0 is the boss), a stage object's reference (an event
// marker's source), the event markers, props, decorations and gates on the field. The stage's data
// hands the placement and reference records over through FieldBuildLink; the field keeps the rest
// in its lists (eventMarkers, props, decorations, gates). Main thread only.
//
//     auto* record = cv::New<Game::FieldEnemyPlacement>();
//     record->modelName = cv::Str("Wolf"); record->SetCell({12, 40});   // a fixed position
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Stages/GridCell.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
// One enemy of a stage's placement list: its data (kind, model name, the unit data it stands for)
// and its position data. Records of data kind 1 are never placed by the standard passes; placed is
// set once its view stands on the field.
class FieldEnemyPlacement final : public System::Object
{
public:
    int32_t dataKind = 0;
    cv::Str modelName;
    System::Object* data = nullptr;
    bool hasPosition = false;
    int32_t x = 0, y = 0;
    bool placed = false;
    GridCell Cell() const { return GridCell{x, y}; }
    void SetCell(GridCell cell)
    {
        hasPosition = true;
        x = cell.x;
        y = cell.y;
    }
    CV_CLASS(FieldEnemyPlacement, System::Object, CV_NONSERIALIZED(dataKind, modelName, data, hasPosition, x, y, placed));
};

// A stage object (an event, a pool entry) by kind and id: its info (id and a reference), its data
// (model name and a reference) and its position data.
class FieldObjectRef final : public System::Object
{
public:
    int32_t kind = 0, id = 0;
    System::Object* reference = nullptr;
    cv::Str modelName;
    System::Object* dataReference = nullptr;
    bool hasPosition = false;
    int32_t x = 0, y = 0;
    static FieldObjectRef* Make(int32_t kind, int32_t id, cv::Str modelName)
    {
        auto* made = cv::New<FieldObjectRef>();
        made->kind = kind;
        made->id = id;
        made->modelName = modelName;
        return made;
    }
    void SetCell(GridCell cell)
    {
        hasPosition = true;
        x = cell.x;
        y = cell.y;
    }
    CV_CLASS(FieldObjectRef, System::Object,
             CV_NONSERIALIZED(kind, id, reference, modelName, dataReference, hasPosition, x, y));
};

// An event marker on the field: its id, cell and object, the message display's label (null while
// none shows), its name, the extra reference of its source and the source data's reference.
class FieldMarkerRecord final : public System::Object
{
public:
    int32_t id = 0;
    GridCell cell;
    VexraEngine::Transform* transform = nullptr;
    System::Object* label = nullptr;
    cv::Str name;
    System::Object* extra = nullptr;
    System::Object* dataReference = nullptr;
    // The shown state the proximity update last gave the object (-1: none yet).
    int8_t shownState = -1;
    CV_CLASS(FieldMarkerRecord, System::Object,
             CV_NONSERIALIZED(id, cell, transform, label, name, extra, dataReference, shownState));
};

// A prop on the field (the prop pass's props keep id 0).
class FieldPropRecord final : public System::Object
{
public:
    int32_t id = 0;
    GridCell cell;
    VexraEngine::Transform* transform = nullptr;
    int8_t shownState = -1;
    CV_CLASS(FieldPropRecord, System::Object, CV_NONSERIALIZED(id, cell, transform, shownState));
};

// A pooled decoration: reused by index before a new one is made.
class FieldDecorationRecord final : public System::Object
{
public:
    bool active = true;
    GridCell cell;
    VexraEngine::Transform* transform = nullptr;
    int8_t shownState = -1;
    CV_CLASS(FieldDecorationRecord, System::Object, CV_NONSERIALIZED(active, cell, transform, shownState));
};

// A gate of the gate field: its object, the cell's object it took out of the grid, its number
// (1 to 4) and its cell.
class FieldGateRecord final : public System::Object
{
public:
    VexraEngine::Transform* gate = nullptr;
    VexraEngine::Transform* cellObject = nullptr;
    int32_t number = 0;
    GridCell cell;
    CV_CLASS(FieldGateRecord, System::Object, CV_NONSERIALIZED(gate, cellObject, number, cell));
};
}  // namespace Game
