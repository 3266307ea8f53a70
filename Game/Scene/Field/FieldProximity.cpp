// The battle field's proximity update (what is shown near the moving unit and the nearest target),
// its marker and prop queries, the movement range, the field's clearing and the release of its
// lists (FieldMapController.h). Distances are Manhattan distances between cells.
#include "Game/Scene/Field/FieldMapController.h"

#include "Game/Scene/Field/FieldFacility.h"
#include "Game/Scene/Field/FieldNames.h"
#include "Game/Scene/GridCellTile.h"
#include "Game/Scene/SceneObjects.h"

#include <cmath>

namespace Game
{
namespace
{
// Markers and props are shown within this distance; decorations between kDecorationPlay and
// kDecorationShow (a nearer one plays and is consumed).
constexpr int32_t kShowRange = 15;
// Both limits are exclusive: a decoration at distance 3 plays, at 4 to 7 it is shown, and from 8
// on it is hidden.
constexpr int32_t kDecorationPlay = 4;
constexpr int32_t kDecorationShow = 8;
constexpr int32_t kUnitLabelRange = 8;

void SetShown(VexraEngine::Transform* transform, bool shown)
{
    if (IsLiveObject(transform))
        transform->get_gameObject()->SetActive(shown);
}

// A record's object shown or hidden, changed only when the state the field last gave it changes
// (each update visits every record; most keep their state from one step to the next).
template <class Record>
void SetRecordShown(Record* record, bool shown)
{
    // The state is remembered per record, so an object switched on or off by other means is not
    // corrected until the wanted state changes.
    const int8_t state = shown ? 1 : 0;
    if (record->shownState == state)
        return;
    record->shownState = state;
    SetShown(record->transform, shown);
}

// Forgets the label even when there is no display to hide it on, so calling it again for the same
// marker does nothing more.
void DropMarkerLabel(VexraEngine::MonoBehaviour* display, FieldMarkerRecord* marker)
{
    if (marker->label != nullptr && display != nullptr && SceneBehaviour07::ViewLink().hideLabel != nullptr)
        SceneBehaviour07::ViewLink().hideLabel(display, marker->label);
    marker->label = nullptr;
}

int32_t HeightScore(float height, VexraEngine::Transform* at)
{
    return 4 * std::abs(static_cast<int32_t>(std::lround(height - at->get_position().y)));
}
}  // namespace

// Refreshes what is visible around the cell in a fixed order: units, markers, props, decorations.
// It leaves the nearest marker or prop in nearestTarget and returns whether an active unit
// occupies the cell.
bool SceneBehaviour07::SceneAnimLogic01(GridCell cell)
{
    const FieldViewLink& view = ViewLink();
    // The units near the cell: shown within 8 cells with their labels, the one standing on it found.
    bool found = false;
    for (int32_t i = 0; i < units->get_Count(); ++i)
    {
        FieldUnit* unit = units->get_Item(i);
        if (!unit->active)
            continue;
        unit->registered = false;
        const int32_t d = GridCell::ManhattanDistance(cell, unit->cell);
        if (d < kUnitLabelRange)
        {
            SetShown(unit->root, true);
            // The label is made once and kept while the unit stays in range, since a non-null
            // label skips this step. The boss's transform gets none here.
            if (unit->label == nullptr && unit->root != bossTransform && IsLiveObject(unit->root) &&
                messageDisplay != nullptr && view.unitLabel != nullptr)
                unit->label = view.unitLabel(messageDisplay, unit->root->get_position(), unit->nameText,
                                             cv::Concat({cv::Str("Lv"), cv::DecimalText(unit->number)}),
                                             ColorRGBAf(1.0f, 0.43f, 0.0f, 1.0f), ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
            // Tests the occupied cells instead of the unit's own cell, because a unit can cover
            // more than one.
            if (unit->occupied->Contains(cell))
                found = true;
        }
        else
        {
            // A unit of boss kind stays visible at a distance, but still loses its label below.
            if (!unit->bossKind)
                SetShown(unit->root, false);
            if (unit->label != nullptr && messageDisplay != nullptr && view.hideLabel != nullptr)
                view.hideLabel(messageDisplay, unit->label);
            unit->label = nullptr;
        }
    }
    if (messageDisplay != nullptr && view.refreshMarkerLabels != nullptr)
        view.refreshMarkerLabels(messageDisplay);
    // Emptied before the search, so with no marker or prop in range no target is left over from
    // the previous step. The starting best of 100 lies above the show range, so the first
    // candidate in range is taken.
    nearestTarget->Reset();
    int32_t best = 100;
    // The lists are walked in place: nothing below adds to them or takes from them.
    for (FieldMarkerRecord* marker : *eventMarkers)
    {
        if (marker == nullptr)
            continue;
        const int32_t f = GridCell::ManhattanDistance(cell, marker->cell);
        if (f < kShowRange)
        {
            // Strictly nearer: of equally near markers the first in list order stays the target.
            if (f < best)
            {
                nearestTarget->Set(FieldTargetRecord::kMarker, marker->id, marker->extra, marker->cell, marker->transform);
                best = f;
            }
            // Made only while the marker has none; leaving the range drops the label, and coming
            // back makes a new one.
            if (marker->label == nullptr && messageDisplay != nullptr && view.markerLabel != nullptr &&
                IsLiveObject(marker->transform))
            {
                Vector3f at = marker->transform->get_position();
                at.y -= 0.5f;
                marker->label = view.markerLabel(messageDisplay, marker->name, at, ColorRGBAf(0.0f, 1.0f, 1.0f, 1.0f),
                                                 ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
            }
            SetRecordShown(marker, true);
        }
        else
        {
            DropMarkerLabel(messageDisplay, marker);
            SetRecordShown(marker, false);
        }
    }
    for (FieldPropRecord* prop : *props)
    {
        if (prop == nullptr)
            continue;
        const int32_t f = GridCell::ManhattanDistance(cell, prop->cell);
        if (f < kShowRange)
        {
            // The best distance carries over from the markers, so a prop must be strictly nearer:
            // with both at distance 5 the marker stays the target.
            if (f < best)
            {
                nearestTarget->Set(FieldTargetRecord::kProp, prop->id, nullptr, prop->cell, prop->transform);
                best = f;
            }
            SetRecordShown(prop, true);
        }
        else
            SetRecordShown(prop, false);
    }
    for (FieldDecorationRecord* decoration : *decorations)
    {
        if (decoration == nullptr || !decoration->active)
            continue;
        const int32_t g = GridCell::ManhattanDistance(cell, decoration->cell);
        if (g < kDecorationPlay)
        {
            // Plays once: the consumed decoration is not considered again.
            decoration->active = false;
            // The decoration is already marked as consumed at this point, so one whose object is
            // gone is not examined again.
            if (!IsLiveObject(decoration->transform))
                continue;
            // The burst clip is expected on the first child; without a child or an animation the
            // object is released without playing.
            if (decoration->transform->get_childCount() > 0)
                if (auto* clip = decoration->transform->GetChild(0)->GetComponent<VexraEngine::Animation>(); IsLiveObject(clip))
                    clip->Play(cv::Str(FieldNames::kBurstClip), 0);
            VexraEngine::GameObject* object = decoration->transform->get_gameObject();
            // Without a timed release the object is destroyed after one second instead of at once,
            // which leaves the burst time to be seen.
            if (view.timedRelease != nullptr)
                view.timedRelease(object);
            else
                VexraEngine::Object::Destroy(object, 1.0f);
        }
        else
            SetRecordShown(decoration, g < kDecorationShow);
    }
    return found;
}

// Empties the field of its markers, props and facilities and resets the stored marker cell. The
// units are left alone; ReleaseFieldLists is the call that drops them as well.
void SceneBehaviour07::SceneToggleHelper01()
{
    SetShown(exitSign, false);
    VexraEngine::PlayerPrefs::SetInt(cv::Str(FieldNames::kMarkerCellKeyX), 0);
    VexraEngine::PlayerPrefs::SetInt(cv::Str(FieldNames::kMarkerCellKeyY), 0);
    props->Clear();
    // The labels belong to the display, so they are hidden before the records that refer to them
    // leave the list.
    for (int32_t i = 0; i < eventMarkers->get_Count(); ++i)
        if (auto* marker = eventMarkers->get_Item(i); marker != nullptr)
            DropMarkerLabel(messageDisplay, marker);
    eventMarkers->Clear();
    for (int32_t i = 0; i < clearedMarkers->get_Count(); ++i)
        if (auto* marker = clearedMarkers->get_Item(i); marker != nullptr)
            DropMarkerLabel(messageDisplay, marker);
    clearedMarkers->Clear();
    // Decorations are hidden but stay in their list, so a later proximity update can show the ones
    // still active again.
    for (int32_t i = 0; i < decorations->get_Count(); ++i)
        if (auto* decoration = decorations->get_Item(i); decoration != nullptr)
            SetRecordShown(decoration, false);
    // Clears the list only; the facility objects themselves are not destroyed here.
    facilities->Clear();
    SetShown(indicator, false);
}

// Returns the first marker in list order when several share a cell, or null when there is none.
// Its transform may be dead, which GetPassEvent and GetMarkerPosition check for themselves.
FieldMarkerRecord* SceneBehaviour07::GetMarkerAt(GridCell cell)
{
    for (int32_t i = 0; i < eventMarkers->get_Count(); ++i)
        if (auto* marker = eventMarkers->get_Item(i); marker != nullptr && marker->cell == cell)
            return marker;
    return nullptr;
}

// A marker whose object is gone counts as no event, so a non-null result has a live transform.
FieldMarkerRecord* SceneBehaviour07::GetPassEvent(GridPoint cell)
{
    FieldMarkerRecord* marker = GetMarkerAt(cell);
    return marker != nullptr && IsLiveObject(marker->transform) ? marker : nullptr;
}

FieldMarkerRecord* SceneBehaviour07::GetArrivalEvent(GridPoint cell) { return GetPassEvent(cell); }

// Answers the origin when the cell has no live marker, which is also what a marker standing at the
// origin gives; use GetPassEvent to tell the two apart.
Vector3f SceneBehaviour07::GetMarkerPosition(GridCell cell)
{
    FieldMarkerRecord* marker = GetMarkerAt(cell);
    if (marker == nullptr || !IsLiveObject(marker->transform))
        return Vector3f(0.0f, 0.0f, 0.0f);
    return marker->transform->get_position();
}

// Does not return null: a miss gives a fresh record that is not in the list, so changing it has no
// effect on the field.
FieldPropRecord* SceneBehaviour07::GetPropAt(GridCell cell)
{
    for (int32_t i = 0; i < props->get_Count(); ++i)
        if (auto* prop = props->get_Item(i); prop != nullptr && prop->cell == cell)
            return prop;
    // The default record: id 0 at no cell.
    auto* none = cv::New<FieldPropRecord>();
    none->cell = GridCell::Invalid();
    return none;
}

// Removes the record but leaves the object in the scene; the caller receives its transform. Unlike
// GetPropAt, a miss gives null.
VexraEngine::Transform* SceneBehaviour07::TakePropAt(GridCell cell)
{
    for (int32_t i = 0; i < props->get_Count(); ++i)
        if (auto* prop = props->get_Item(i); prop != nullptr && prop->cell == cell)
        {
            // Removing inside the loop does no harm because the method returns straight away,
            // before the shifted indices are used.
            props->RemoveAt(i);
            return prop->transform;
        }
    return nullptr;
}

namespace
{
// Takes the marker off the field: out of the markers, its label dropped, into the cleared ones.
FieldMarkerRecord* ClearMarkerAt(SceneBehaviour07* field, int32_t index)
{
    // Read before the removal, since afterwards the index refers to the next marker or lies past
    // the end.
    auto* marker = field->eventMarkers->get_Item(index);
    field->eventMarkers->RemoveAt(index);
    DropMarkerLabel(field->messageDisplay, marker);
    // The record is kept, so it can still be found among the cleared markers until the field is
    // cleared or its lists are released.
    field->clearedMarkers->Add(marker);
    return marker;
}
}  // namespace

// Takes the marker standing at a world position off the field, and returns null when none matches.
FieldMarkerRecord* SceneBehaviour07::SceneLogic12(float x, float y, float z)
{
    const Vector3f at(x, y, z);
    for (int32_t i = 0; i < eventMarkers->get_Count(); ++i)
    {
        auto* marker = eventMarkers->get_Item(i);
        if (marker == nullptr || !IsLiveObject(marker->transform))
            continue;
        const Vector3f p = marker->transform->get_position();
        const float dx = p.x - at.x, dy = p.y - at.y, dz = p.z - at.z;
        // Compares the squared distance, so the point must lie within 0.00001 of the marker: in
        // effect the marker's own position, not a nearby one.
        if (dx * dx + dy * dy + dz * dz < 1e-10f)
            return ClearMarkerAt(this, i);
    }
    return nullptr;
}

// Clears the first marker on the cell and hands over its transform, which can be dead or null; a
// null result therefore does not prove that no marker was cleared.
VexraEngine::Transform* SceneBehaviour07::TakeObjectAt(GridCell cell)
{
    for (int32_t i = 0; i < eventMarkers->get_Count(); ++i)
        if (auto* marker = eventMarkers->get_Item(i); marker != nullptr && marker->cell == cell)
            return ClearMarkerAt(this, i)->transform;
    return nullptr;
}

// Matches by id and not by pointer, so a separate record with the same id finds the field's own
// marker.
FieldMarkerRecord* SceneBehaviour07::SceneLogic13(FieldMarkerRecord* record)
{
    if (record == nullptr)
        return nullptr;
    for (int32_t i = 0; i < eventMarkers->get_Count(); ++i)
        if (auto* marker = eventMarkers->get_Item(i); marker != nullptr && marker->id == record->id)
            return ClearMarkerAt(this, i);
    return nullptr;
}

// Scores each open marker by cell distance plus weighted height and weighs the best against the
// exit. A marker 6 cells away and 2 units higher scores 6 + 8 = 14, so it loses to one 12 cells
// away on the same level.
VexraEngine::Transform* SceneBehaviour07::FindNearestTarget(GridCell cell, float height)
{
    const FieldViewLink& view = ViewLink();
    FieldMarkerRecord* kept = nullptr;
    int32_t best = 1000;
    // Markers without a live object are dropped for good, walking backwards so that a removal does
    // not skip an entry. The scoring loop below reads the transforms without checking them again.
    for (int32_t i = eventMarkers->get_Count() - 1; i >= 0; --i)
    {
        auto* marker = eventMarkers->get_Item(i);
        if (marker == nullptr || !IsLiveObject(marker->transform))
            eventMarkers->RemoveAt(i);
    }
    for (int32_t i = 0; i < eventMarkers->get_Count(); ++i)
    {
        auto* marker = eventMarkers->get_Item(i);
        // A marker whose flag is not set is passed over but stays in the list; without a flag
        // query every marker counts as open.
        if (view.flagSet != nullptr && !view.flagSet(marker->name))
            continue;
        const int32_t score = HeightScore(height, marker->transform) + GridCell::ManhattanDistance(cell, marker->cell);
        if (score < best)
        {
            best = score;
            kept = marker;
        }
    }
    VexraEngine::Transform* exit = view.exitObject != nullptr ? view.exitObject() : nullptr;
    // Stands when there is no live exit: a marker scoring up to 500 still wins, while a higher
    // score returns the exit as it is, null or dead.
    int32_t exitScore = 500;
    if (IsLiveObject(exit))
    {
        auto* tile = exit->GetComponent<SceneBehaviour08>();
        // An exit without a tile has no cell to measure from, so only its height counts.
        exitScore = HeightScore(height, exit) + (IsLiveObject(tile) ? GridCell::ManhattanDistance(cell, tile->GetCell()) : 0);
    }
    const bool exitFlag = view.flagSet == nullptr || view.flagSet(cv::Str(FieldNames::kExitFlagKey));
    // On an event stage the scores do not decide: the kept marker wins as soon as the exit flag is
    // set, however near the exit is. Elsewhere the lower score wins, and a tie goes to the marker.
    if (view.isEventStage != nullptr && view.isEventStage())
    {
        if (kept == nullptr || !exitFlag)
            return exit;
    }
    else if (kept == nullptr || exitScore < best)
        return exit;
    // Only a chosen marker is told to the play controller; the returns above that answer the exit
    // tell it nothing.
    auto* target = cv::New<FieldTargetRecord>();
    target->Set(FieldTargetRecord::kMarker, kept->id, kept->extra, kept->cell, kept->transform);
    if (playController != nullptr && view.tellTarget != nullptr)
        view.tellTarget(playController, target);
    return kept->transform;
}

// Gathers the cells of active units around the given unit and has the play controller draw them. A
// false flag or a null unit hides the range instead.
void SceneBehaviour07::SceneLogic07(bool show, FieldUnit* unit)
{
    if (!show || unit == nullptr)
    {
        HideMoveRange();
        return;
    }
    // Set before anything is drawn, because HideMoveRange does nothing while it is false.
    rangeShown = true;
    rangeCells->Clear();
    // The cells the active units stand on within 7 cells of the unit (units beyond 13 are skipped).
    for (int32_t i = 0; i < units->get_Count(); ++i)
    {
        FieldUnit* other = units->get_Item(i);
        // The wider limit lets a unit covering several cells count by its edge: one whose own cell
        // is 10 away can still add an occupied cell at distance 7.
        if (!other->active || GridCell::ManhattanDistance(unit->cell, other->cell) > 13)
            continue;
        for (int32_t k = 0; k < other->occupied->get_Count(); ++k)
        {
            const GridCell c = other->occupied->get_Item(k);
            // The check against the list keeps a cell that several units occupy from being drawn
            // twice.
            if (GridCell::ManhattanDistance(unit->cell, c) <= 7 && !rangeCells->Contains(c))
                rangeCells->Add(c);
        }
    }
    if (playController != nullptr && ViewLink().drawRange != nullptr)
        ViewLink().drawRange(playController, rangeCells, 2);
}

void SceneBehaviour07::HideMoveRange()
{
    // Makes repeated calls harmless: the controller is told to hide once for each time the range
    // was shown.
    if (!rangeShown)
        return;
    rangeShown = false;
    if (playController != nullptr && ViewLink().hideRange != nullptr)
        ViewLink().hideRange(playController);
    rangeCells->Clear();
}

// Returns the reach kind of the unit, or -1 when no active unit has this as its own cell. Should
// several match, the last in the list decides; other cells a unit occupies are not considered.
int32_t SceneBehaviour07::FindUnitIdAtCell(GridCell cell)
{
    int32_t found = -1;
    for (int32_t i = 0; i < units->get_Count(); ++i)
        if (FieldUnit* unit = units->get_Item(i); unit->active && unit->cell == cell)
            found = unit->reachKind;
    return found;
}

// Builds a new list on each call, so the caller may change it freely. It holds one cell per active
// unit, not all the cells the unit occupies.
cv::List<GridCell>* SceneBehaviour07::GetActiveUnitCells()
{
    auto* cells = cv::New<cv::List<GridCell>>();
    for (int32_t i = 0; i < units->get_Count(); ++i)
        if (FieldUnit* unit = units->get_Item(i); unit->active)
            cells->Add(unit->cell);
    return cells;
}

void SceneBehaviour07::SetExitSignActive(bool active) { SetShown(exitSign, active); }

// Looks the child up by its path under the map: the name "Gate" searches for "Objects/Gate". A
// missing map or child gives null.
VexraEngine::Transform* SceneBehaviour07::SceneRandomHelper02(cv::Str name)
{
    if (!IsLiveObject(mapRoot))
        return nullptr;
    VexraEngine::Transform* child = mapRoot->Find(cv::Concat({cv::Str(FieldNames::kMapObjectPrefix), name}));
    return IsLiveObject(child) ? child : nullptr;
}

// Takes the extra units back out of the main list before forgetting them; entries that are not
// units are skipped.
void SceneBehaviour07::ReleaseExtraUnits()
{
    for (int32_t i = 0; i < extraUnits->get_Count(); ++i)
        if (auto* unit = cv::As<FieldUnit>(extraUnits->get_Item(i)); unit != nullptr)
            units->Remove(unit);
    extraUnits->Clear();
    if (usedBossCells != nullptr)
        usedBossCells->Clear();
}

// Drops the records the field holds, units included, without destroying scene objects or touching
// the stored preferences.
void SceneBehaviour07::ReleaseFieldLists()
{
    // The labels the display still shows go with the lists; nothing is stored.
    HideMoveRange();
    for (cv::List<FieldMarkerRecord*>* list : {eventMarkers, clearedMarkers})
    {
        for (int32_t i = 0; i < list->get_Count(); ++i)
            if (auto* marker = list->get_Item(i); marker != nullptr)
                DropMarkerLabel(messageDisplay, marker);
        list->Clear();
    }
    props->Clear();
    decorations->Clear();
    facilities->Clear();
    extraUnits->Clear();
    units->Clear();
    // The boss is one of the field's units, so its reference is given up together with the list.
    SetBossUnit(nullptr);
    nearestTarget->Reset();
    if (usedBossCells != nullptr)
        usedBossCells->Clear();
    rangeCells->Clear();
    bossMoved = false;
}
}  // namespace Game

namespace Game
{
// Returns whether an active unit covers the given unit's cell, and shows labels for that unit and
// for the active units within its reach. On a special stage, or for a null unit, it does nothing
// and returns false.
bool SceneBehaviour07::SceneLogic10(FieldUnit* unit)
{
    if (unit == nullptr || IsSpecialStage())
        return false;
    const FieldViewLink& view = ViewLink();
    const GridCell c = unit->cell;
    bool marked = false;
    for (int32_t i = 0; i < units->get_Count(); ++i)
    {
        // The distance test comes first as the cheaper one; occupying the cell is what decides. A
        // covering unit whose own cell is more than 4 away is not considered.
        FieldUnit* near = units->get_Item(i);
        if (!near->active || GridCell::GridDistance(c, near->cell) > 4 || !near->occupied->Contains(c))
            continue;
        const bool own = playController != nullptr && view.ownReach != nullptr && view.ownReach(playController);
        // The unit's own reach kind is used only when the play controller says so; otherwise kind
        // 11 applies. Without a reach query there are no cells, and only the covering unit is
        // labelled.
        cv::List<GridCell>* cells = view.reachCells != nullptr ? view.reachCells(own ? near->reachKind : 11, near->cell) : nullptr;
        if (messageDisplay != nullptr && view.showUnitLabel != nullptr)
            view.showUnitLabel(messageDisplay, near, 1.5f);
        if (cells != nullptr)
            for (int32_t k = 0; k < units->get_Count(); ++k)
            {
                FieldUnit* other = units->get_Item(k);
                // Without a rectangle query the way between two units counts as open.
                if (other->active && cells->Contains(other->cell) &&
                    (view.rectangleOpen == nullptr || view.rectangleOpen(other->cell, near->cell)) &&
                    messageDisplay != nullptr && view.showUnitLabel != nullptr)
                    view.showUnitLabel(messageDisplay, other, 1.5f);
            }
        marked = true;
    }
    return marked;
}

// Switches the sun at once, while the night part changes over time in a coroutine, which runs in
// both directions. Without a map only the sun changes.
void SceneBehaviour07::SetNightMode(bool on)
{
    if (IsLiveObject(sunLight))
        sunLight->get_gameObject()->SetActive(!on);
    if (!IsLiveObject(mapRoot))
        return;
    if (VexraEngine::Transform* night = mapRoot->Find(cv::Str(FieldNames::kNightPartName)); IsLiveObject(night))
        StartCoroutine(SweepRoutine(night, on));
}

// Builds a facility at the spawn point: picks its opener and value from the name, places it, lists
// it and then initialises it. A missing prefab or spawn point is logged and gives null, with
// nothing created.
VexraEngine::Transform* SceneBehaviour07::BuildStageObject(cv::Str name, VexraEngine::Transform* spawnPoint)
{
    const cv::Str path = cv::Concat({cv::Str(FieldNames::kFacilityPrefix), name});
    auto* prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(path);
    if (!IsLiveObject(prefab) || !IsLiveObject(spawnPoint))
    {
        VexraEngine::Debug::LogError(cv::Concat({cv::Str("SceneBehaviour07: no facility prefab at "), path}), this);
        return nullptr;
    }
    // The opener and the value the facility hands it: the entrances follow the stage's entrance
    // records, every other facility the stage's special kind.
    const FieldLink& link = Link();
    // Answers null when no opener source is linked, so the facility can be initialised without
    // one.
    auto openerOf = [&link](FieldOpenerKind kind) { return link.opener != nullptr ? link.opener(kind) : nullptr; };
    FieldFacilityOpener opener = nullptr;
    int32_t value = 0;
    VexraEngine::Transform* group = nullptr;
    if (name == cv::Str(FieldNames::kEntranceGroupName))
    {
        const FieldEntranceRecord record = link.entranceRecord != nullptr ? link.entranceRecord(0) : FieldEntranceRecord{};
        // Without a present record the opener stays null and the value 0, but the entrance and its
        // members are still built.
        if (record.present)
        {
            opener = openerOf(FieldOpenerKind::Entrance);
            value = record.value;
        }
        // The entrance's group of roster members stands at the spawn point, under the entrance.
        group = BuildEntranceGroup(spawnPoint);
    }
    else if (name == cv::Str(FieldNames::kSecondEntranceName))
    {
        const FieldEntranceRecord record = link.entranceRecord != nullptr ? link.entranceRecord(1) : FieldEntranceRecord{};
        // Kinds other than 1 and 2 get no opener, and the value stays 0 for this entrance.
        if (record.present && (record.kind == 1 || record.kind == 2))
            opener = openerOf(record.kind == 1 ? FieldOpenerKind::EntranceKind1 : FieldOpenerKind::EntranceKind2);
    }
    else
    {
        const FieldStageInfo info = link.stageInfo != nullptr ? link.stageInfo() : FieldStageInfo{};
        // Maps kinds 1 to 3 onto consecutive enumerators: kind 3 gives Special1 + 2. The three
        // special openers must therefore stay adjacent and in order; another kind gets no opener.
        if (info.specialKind >= 1 && info.specialKind <= 3)
            opener = openerOf(static_cast<FieldOpenerKind>(static_cast<int32_t>(FieldOpenerKind::Special1) + info.specialKind - 1));
        value = info.entranceValue;
    }
    auto* instance = cv::As<VexraEngine::GameObject>(IsLiveObject(mapRoot) ? VexraEngine::Object::Instantiate(prefab, mapRoot)
                                                                            : VexraEngine::Object::Instantiate(prefab));
    VexraEngine::Transform* placed = instance->get_transform();
    // The group was built at the spawn point's pose. Zeroing its local pose under the facility,
    // which is itself zeroed under the spawn point below, brings it back there, with the members
    // keeping their offsets within it.
    if (group != nullptr)
    {
        group->SetParent(placed, false);
        group->set_localPosition(Vector3f(0.0f, 0.0f, 0.0f));
        group->set_localRotation(VexraEngine::Quaternion::get_identity());
    }
    placed->SetParent(spawnPoint, false);
    placed->set_localPosition(Vector3f(0.0f, 0.0f, 0.0f));
    placed->set_localRotation(VexraEngine::Quaternion::get_identity());
    // Replaces the name given on instantiation, since DestroyFacilityPart finds the facility by
    // its exact name.
    instance->set_name(name);
    // Done after the placing, because the highlight takes its height from the final world
    // position.
    MakeHighlight(placed, placed->get_position().y);
    facilities->Add(placed);
    // Comes last, so that the facility is already in place, named and listed when it receives its
    // opener. A prefab without the component is still placed and returned.
    if (FieldFacility* facility = instance->GetComponent<FieldFacility>(); IsLiveObject(facility))
        facility->Initialise(opener, value, this);
    return placed;
}

// Removes one part from the first live facility with the main name. The search ends there even
// when the part is not found, so further facilities of that name stay untouched.
void SceneBehaviour07::DestroyFacilityPart(cv::Str partName)
{
    for (int32_t i = 0; i < facilities->get_Count(); ++i)
    {
        auto* facility = cv::As<VexraEngine::Transform>(facilities->get_Item(i));
        if (!IsLiveObject(facility) || facility->get_name() != cv::Str(FieldNames::kMainFacilityName))
            continue;
        VexraEngine::Transform* part = facility->Find(cv::Concat({cv::Str(FieldNames::kFacilityPartPrefix), partName}));
        if (IsLiveObject(part))
            VexraEngine::Object::Destroy(part->get_gameObject());
        return;
    }
}
}  // namespace Game
