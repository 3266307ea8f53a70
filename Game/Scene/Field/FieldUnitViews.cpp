// The battle field's unit views: the prefab cache by model key, the enemy and party views, their
// placement and registration, the nearest unit, and the boss's random relocation
// (FieldUnitViews.h, FieldMapController.h).
#include "Game/Common/RandomUtil.h"
#include "Game/Scene/Camera/CameraFollowOffset.h"
#include "Game/Scene/Field/FieldMapController.h"
#include "Game/Scene/Field/FieldNames.h"
#include "Game/Scene/GridCellTile.h"
#include "Game/Scene/SceneObjects.h"
#include "ScriptingAPI/ManagedAssert.h"

#include <cmath>

namespace Game
{
namespace
{
// Builds the field's unit views, keeps them in the units list and answers questions about them by
// cell. A view is made from a model instance: SetupUnitView finds its renderer and material,
// PlaceUnitAtCell gives an enemy its cell and position, and the play controller is then handed the
// unit. Game rules are reached through the link held here, and most callers test an entry before
// using it, with a fallback when it is not set. For the boss, RelocateBoss starts a series of
// walks and MoveBossToRandomCell only picks the cell and target; the per-frame step does the
// moving.
FieldViewLink& CurrentViewLink()
{
    static FieldViewLink link;
    return link;
}

// A random horizontal direction, each component in [-1, 1] in thousandths.
Vector3f RandomFacing()
{
    // The upper bound is exclusive, so 1001 lets the draw reach 1000. A draw of 250 gives 0.25.
    const float x = static_cast<float>(RandomUtil::Range(-1000, 1001)) / 1000.0f;
    const float z = static_cast<float>(RandomUtil::Range(-1000, 1001)) / 1000.0f;
    return Vector3f(x, 0.0f, z);
}

void FaceAlong(FieldUnit* unit, Vector3f direction)
{
    VexraEngine::Transform* model = unit->Model();
    // The direction need not have unit length, but it must not be zero, since a zero vector has no
    // rotation to look along. RandomFacing can return one, and the model then keeps its rotation.
    if (model != nullptr && (direction.x != 0.0f || direction.z != 0.0f))
        model->set_localRotation(VexraEngine::Quaternion::LookRotation(direction));
}
// The enemy's legacy clips: the idle clip played, clips 2 to 7 at their speeds (5 and 6 slower on a
// boss-kind enemy, 5 on layer 2, 7 only on a unit that is not an extra unit). A clip the model
// lacks is left alone.
void StartEnemyClips(FieldUnit* unit)
{
    VexraEngine::Transform* model = unit->Model();
    unit->animation = model != nullptr ? model->GetComponent<VexraEngine::Animation>() : nullptr;
    if (!IsLiveObject(unit->animation))
    {
        unit->animation = nullptr;
        return;
    }
    VexraEngine::Animation* clips = unit->animation;
    if (IsLiveObject(clips->GetState(cv::Str(FieldNames::kEnemyIdleClip))))
    {
        clips->GetState(cv::Str(FieldNames::kEnemyIdleClip))->set_speed(0.2f);
        clips->Play(cv::Str(FieldNames::kEnemyIdleClip), 0);
    }
    // Index i stands for clip i + 2, so the two entries that depend on bossKind are clips 5 and 6:
    // 0.2 and 0.4 on a boss kind, 0.5 and 0.8 otherwise.
    const float speeds[] = {0.6f, 0.2f, 0.3f, unit->bossKind ? 0.2f : 0.5f, unit->bossKind ? 0.4f : 0.8f, 0.3f};
    for (int32_t i = 0; i < 6; ++i)
    {
        if (i == 5 && unit->extra)
            continue;
        VexraEngine::AnimationState* state = clips->GetState(cv::Str(FieldNames::kEnemyClips[i]));
        if (!IsLiveObject(state))
            continue;
        state->set_speed(speeds[i]);
        if (i == 3)
            state->set_layer(2);
    }
}
}  // namespace

// The occupied list is created with the unit because PlaceUnitAtCell and the boss's move clear it
// without a null test.
FieldUnit::FieldUnit() : occupied(cv::New<cv::List<GridCell>>()), slots(cv::Array<System::Object*>::New(4)) {}

// The root carries the position and its first child is the model that gets turned. The result is
// null for a dead root or one with no child, so callers have to test it.
VexraEngine::Transform* FieldUnit::Model()
{
    if (!IsLiveObject(root) || root->get_childCount() == 0)
        return nullptr;
    return root->GetChild(0);
}

void SceneBehaviour07::SetViewLink(const FieldViewLink& link)
{
    CurrentViewLink() = link;
    // The camera asks the field's link while it has a zoom entry; without one it keeps its default.
    if (link.zoomAllowed != nullptr)
        CameraFollowOffset::zoomAllowedHook = &SceneBehaviour07::ZoomAllowedOn;
    else if (CameraFollowOffset::zoomAllowedHook == &SceneBehaviour07::ZoomAllowedOn)
        CameraFollowOffset::zoomAllowedHook = nullptr;
}
const FieldViewLink& SceneBehaviour07::ViewLink() { return CurrentViewLink(); }

Vector3f SceneBehaviour07::StandingPosition(GridCell cell)
{
    if (ViewLink().standingPosition != nullptr)
        return ViewLink().standingPosition(cell);
    // Without a link entry, cells are one unit apart and cell (30, 30) lies at the origin: cell
    // (32, 27) stands at (2, 0, -3).
    return Vector3f(static_cast<float>(cell.x - 30), 0.0f, static_cast<float>(cell.y - 30));
}

VexraEngine::GameObject* SceneBehaviour07::LoadModelPrefab(cv::Str modelKey)
{
    // Asks for the key and not for the value, because a stored null is a valid answer meaning the
    // prefab is known to be missing. Callers must therefore expect null.
    if (prefabCache->ContainsKey(modelKey))
        return cv::As<VexraEngine::GameObject>(prefabCache->get_Item(modelKey));
    const cv::Str path = cv::Concat({cv::Str(FieldNames::kModelResourcePrefix), modelKey});
    auto* prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(path);
    if (!IsLiveObject(prefab))
    {
        // Cached as missing: the key is looked up and logged once, whatever the number of enemies.
        prefab = nullptr;
        missingPrefabs->Add(modelKey);
        VexraEngine::Debug::LogError(cv::Concat({cv::Str("SceneBehaviour07: no model prefab at "), path}), this);
    }
    prefabCache->set_Item(modelKey, prefab);
    return prefab;
}

// Callers set the root first, as the model is searched for under it. If the named part or its
// renderer is not found, partRenderer or material is left as it was, and without a live marker the
// marker and renderDepth are not touched.
void SceneBehaviour07::SetupUnitView(FieldUnit* unit, int32_t id, VexraEngine::GameObject* marker)
{
    VEXRA_ASSERT(unit != nullptr);
    unit->idText = cv::Concat({cv::DecimalText(id), cv::Str(FieldNames::kUnitIdSuffix)});
    if (VexraEngine::Transform* model = unit->Model(); model != nullptr)
        if (VexraEngine::Transform* part = model->Find(cv::Str(FieldNames::kModelPartName)); IsLiveObject(part))
        {
            unit->partRenderer = part->GetComponent<VexraEngine::Renderer>();
            if (IsLiveObject(unit->partRenderer))
                unit->material = unit->partRenderer->get_material();
        }
    if (IsLiveObject(marker))
    {
        unit->marker = marker;
        marker->SetActive(false);
        unit->renderDepth = 50;
    }
}

// Builds a complete enemy: view, clips, material, cell, then registration in the units list.
// Returns null when the instance is not live, and nothing has been added by then.
FieldUnit* SceneBehaviour07::CreateEnemyView(cv::Str modelKey, VexraEngine::GameObject* instance, GridCell cell,
                                             bool bossKind)
{
    if (!IsLiveObject(instance))
    {
        VexraEngine::Debug::LogError(cv::Concat({cv::Str("SceneBehaviour07: no model instance for "), modelKey}), this);
        return nullptr;
    }
    auto* unit = cv::New<FieldUnit>();
    unit->modelName = modelKey;
    unit->displayName = modelKey;
    unit->nameText = modelKey;
    unit->bossKind = bossKind;
    unit->root = instance->get_transform();
    unit->enemy = true;
    unit->shown = true;
    if (ShrinksLargeModel(modelKey) && unit->root->get_childCount() > 0)
    {
        VexraEngine::Transform* model = unit->root->GetChild(0);
        // Scales the model and not the root, relative to the size it already has: a model at 1.5
        // ends at 1.05.
        model->set_localScale(model->get_localScale() * 0.7f);
    }
    SetupUnitView(unit, unit->classId, nullptr);
    StartEnemyClips(unit);
    // Has to follow SetupUnitView, which fills partRenderer and would otherwise overwrite the
    // special material stored in the unit.
    if (IsSpecialStage() && IsLiveObject(specialMaterial) && IsLiveObject(unit->partRenderer))
    {
        unit->partRenderer->set_material(specialMaterial);
        unit->material = specialMaterial;
    }
    // A cell with no cell object under it stands for a random free cell.
    if (Link().cellHasObject != nullptr && !Link().cellHasObject(cell) && ViewLink().popFreeCell != nullptr)
    {
        const GridCell free = ViewLink().popFreeCell();
        // If no free cell is left, the unit is placed on the cell that was asked for.
        if (free != GridCell::Invalid())
            cell = free;
    }
    PlaceUnitAtCell(unit, cell);
    unit->active = true;
    // The unit is listed, placed and active before the play controller receives it.
    units->Add(unit);
    if (playController != nullptr && ViewLink().handUnit != nullptr)
        ViewLink().handUnit(playController, unit);
    return unit;
}

FieldUnit* SceneBehaviour07::CreateEnemyById(cv::Str modelKey, VexraEngine::GameObject* instance, GridCell cell)
{
    FieldUnit* unit = CreateEnemyView(modelKey, instance, cell);
    if (unit != nullptr)
    {
        unit->extra = true;
        // An extra unit is in both lists, units and extraUnits, so code that removes one has to
        // deal with both.
        extraUnits->Add(unit);
    }
    return unit;
}

// Unlike an enemy, a party view gets no cell here; it has to be placed with PlaceUnitAtCell
// separately. The instance must be live, otherwise null is returned and the list is unchanged.
FieldUnit* SceneBehaviour07::AddPartyView(VexraEngine::GameObject* instance, cv::Str modelName, int32_t partyIndex,
                                          bool reserve)
{
    if (!IsLiveObject(instance))
        return nullptr;
    auto* unit = cv::New<FieldUnit>();
    unit->root = instance->get_transform();
    unit->modelName = modelName;
    unit->displayName = modelName;
    unit->nameText = modelName;
    unit->partyIndex = partyIndex;
    SetupUnitView(unit, unit->classId, nullptr);
    // A member whose slot value is -1 keeps an inactive view in reserve.
    unit->active = !reserve;
    instance->SetActive(!reserve);
    units->Add(unit);
    if (playController != nullptr && ViewLink().handUnit != nullptr)
        ViewLink().handUnit(playController, unit);
    return unit;
}

// Puts the unit on the cell at once, without a walk. The occupied list ends up with just this
// cell, and the target equals the standing position, so no movement is left over from before.
void SceneBehaviour07::PlaceUnitAtCell(FieldUnit* unit, GridCell cell)
{
    VEXRA_ASSERT(unit != nullptr);
    unit->cell = cell;
    unit->occupied->Clear();
    unit->occupied->Add(cell);
    Vector3f at = StandingPosition(cell);
    // Raises the unit slightly above the cell's surface position; MoveBossToRandomCell adds the
    // same offset, so placed and walking units share one height.
    at.y += 0.01f;
    if (IsLiveObject(unit->root))
        unit->root->set_position(at);
    FaceAlong(unit, RandomFacing());
    unit->standing = at;
    unit->target = at;
    unit->actionFlag = false;
}

void SceneBehaviour07::RegisterUnitOnField(FieldUnit* unit)
{
    // The label is shown only when the flag changes from false to true, so repeated calls for a
    // registered unit do nothing.
    if (unit == nullptr || unit->registered)
        return;
    unit->registered = true;
    if (messageDisplay != nullptr && ViewLink().showUnitLabel != nullptr)
        ViewLink().showUnitLabel(messageDisplay, unit, 1.5f);
}

// Makes the active unit on the cell the only registered one. Clearing the flags first also lets a
// unit that was registered already show its label again. With no match the method returns false,
// no unit stays registered and the exit sign is left as it was.
bool SceneBehaviour07::RegisterUnitAtCell(GridCell cell)
{
    for (int32_t i = 0; i < units->get_Count(); ++i)
        units->get_Item(i)->registered = false;
    for (int32_t i = 0; i < units->get_Count(); ++i)
    {
        FieldUnit* unit = units->get_Item(i);
        if (unit->active && unit->cell == cell)
        {
            RegisterUnitOnField(unit);
            if (IsLiveObject(exitSign))
                exitSign->get_gameObject()->SetActive(false);
            return true;
        }
    }
    return false;
}

// Returns the cell of the active unit with the lowest score, or the exit tile's cell if none
// qualifies, or Invalid if there is no exit tile either.
GridCell SceneBehaviour07::FindNearestUnitCell(GridCell cell, float height)
{
    int32_t best = 1000;
    GridCell found = GridCell::Invalid();
    for (int32_t i = 0; i < units->get_Count(); ++i)
    {
        FieldUnit* unit = units->get_Item(i);
        if (!unit->active || !IsLiveObject(unit->root))
            continue;
        const float dy = height - unit->root->get_position().y;
        // One unit of height, after rounding, weighs as much as four cells. A height difference of
        // 1.6 rounds to 2, so with 3 cells of distance the score is 4 * 2 + 3 = 11, which beats a
        // unit at the same height 12 cells away.
        const int32_t score = 4 * std::abs(static_cast<int32_t>(std::lround(dy))) + GridCell::ManhattanDistance(cell, unit->cell);
        // Being strict, the test keeps the earlier unit on a tie. Scores of 1000 or more never
        // count, because best starts there.
        if (score < best)
        {
            best = score;
            found = unit->cell;
        }
    }
    if (found != GridCell::Invalid())
        return found;
    VexraEngine::Transform* exit = ViewLink().exitObject != nullptr ? ViewLink().exitObject() : nullptr;
    if (IsLiveObject(exit))
        if (auto* tile = exit->GetComponent<SceneBehaviour08>(); IsLiveObject(tile))
            return tile->GetCell();
    return GridCell::Invalid();
}

void SceneBehaviour07::SetBossUnit(FieldUnit* unit)
{
    bossUnit = unit;
    // Kept in step with bossUnit, so the boss should be changed through this method and not by
    // assigning the field.
    bossTransform = unit != nullptr ? unit->root : nullptr;
}

bool SceneBehaviour07::IsBossKind2() { return bossUnit != nullptr && bossUnit->controllerValue == 2; }

bool SceneBehaviour07::RelocateBoss()
{
    if (!IsBossKind2())
        return false;
    if (!IsLiveObject(bossUnit->root) || !bossUnit->active)
    {
        // A boss that is dead or inactive is forgotten, so later calls already stop at the kind
        // test.
        SetBossUnit(nullptr);
        return false;
    }
    if (usedBossCells == nullptr)
        usedBossCells = cv::New<cv::List<GridCell>>();
    // The count covers the steps after the first one. A draw of 2 gives three walks: the one
    // started here and two more that Update starts on arrival.
    bossUnit->remainingSteps = RandomUtil::Range(bossStepMin, bossStepMax);
    return MoveBossToRandomCell();
}

// Draws cells from the area around the boss, dropping each unsuitable one, until one fits or the
// list is empty. It empties the list that areaCells returned as it goes. The caller must make sure
// usedBossCells exists.
bool SceneBehaviour07::MoveBossToRandomCell()
{
    if (bossUnit == nullptr || Link().areaCells == nullptr)
        return false;
    cv::List<GridCell>* cells = Link().areaCells(3, bossUnit->cell);
    if (cells == nullptr)
        return false;
    while (cells->get_Count() > 0)
    {
        // The last entry is drawn only when it is the only one left.
        const int32_t count = cells->get_Count();
        const int32_t r = count > 1 ? RandomUtil::Range(0, count - 1) : 0;
        const GridCell cell = cells->get_Item(r);
        // A missing link entry counts as a yes for both questions, so only the used cells and the
        // boss's own cell are then ruled out.
        const bool free = ViewLink().cellFree == nullptr || ViewLink().cellFree(cell);
        const bool hasObject = Link().cellHasObject == nullptr || Link().cellHasObject(cell);
        if (free && hasObject && !usedBossCells->Contains(cell) && cell != bossUnit->cell)
        {
            bossMoved = true;
            bossUnit->moved = true;
            bossUnit->moveState = 3;
            lastBossCell = cell;
            // Remembering the cell keeps the boss from going back to one it has already chosen,
            // and the next draws shrink accordingly.
            usedBossCells->Add(cell);
            // The boss belongs to the new cell from this moment, while its root is still on the
            // old one. Lookups by cell therefore find it at its destination during the walk.
            bossUnit->cell = cell;
            bossUnit->occupied->Clear();
            bossUnit->occupied->Add(cell);
            Vector3f at = StandingPosition(cell);
            at.y += 0.01f;
            bossUnit->standing = at;
            // The root is not moved here: the target and the walking flag, together with
            // bossMoved, are what make Update carry it there.
            bossUnit->target = at;
            bossUnit->walking = true;
            bossUnit->actionFlag = true;
            return true;
        }
        cells->RemoveAt(r);
    }
    return false;
}
}  // namespace Game
