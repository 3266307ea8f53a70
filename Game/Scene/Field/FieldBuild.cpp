// The battle field's standard build and the placement operations the other builders reuse: the
// boss, the event markers with the enemies spread around them, the enemies on free cells, the
// mission markers, props, decorations, the exit sign and the scenario placements
// (FieldMapController.h). The services come through FieldBuildLink (FieldBuildLink.h).
#include "Game/Scene/Field/FieldMapController.h"

#include <string_view>

#include "Game/Common/Localization.h"
#include "Game/Scene/Field/FieldBuildNames.h"
#include "Game/Scene/Field/FieldNames.h"
#include "Game/Scene/SceneObjects.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
namespace Names = FieldBuildNames;
// The area patterns around a cell: the boss's cells, the props' scatter, the cells around a marker.
constexpr int32_t kBossArea = 3, kScatterArea = 4, kMarkerArea = 5;
constexpr int32_t kBlockedCell = 5;
// Height added to a cell's standing position for event, mission and plain markers.
constexpr float kMarkerLift = 0.5f;

// The link is created on first use, so it does not depend on the initialization order of other
// statics. There is a single instance, and references from BuildLink see a link set later.
FieldBuildLink& CurrentBuildLink()
{
    static FieldBuildLink link;
    return link;
}

// The exception is created with an empty text and gets its message afterwards, because the message
// is assembled at run time. BuildStandardField's catch block turns it into the logged and reported
// error.
[[noreturn]] void ThrowBuildError(cv::Str message)
{
    System::Exception* failure = cv::NewException(System::InvalidOperationException::StaticClass(), "");
    failure->message = message;
    cv::Throw(failure);
}

// The value that stands for "no cell"; callers test for it with Valid before using a result of
// TakeFree or TakeSpawn.
GridCell NoCell() { return GridCell::Invalid(); }

// The search is case-sensitive. The part is widened one char at a time, so it has to be plain
// ASCII to match UTF-16 text. A null text contains nothing.
bool Contains(cv::Str text, const char* part)
{
    if (text.IsNull())
        return false;
    const std::u16string_view chars(text.Chars(), static_cast<size_t>(text.Length()));
    std::u16string wanted;
    for (const char* p = part; *p != '\0'; ++p)
        wanted.push_back(static_cast<char16_t>(*p));
    return chars.find(wanted) != std::u16string_view::npos;
}

// Range excludes its upper bound for integers, so the turn is 0, 90, 180 or 270 degrees around Y.
Quaternionf QuarterTurn()
{
    return VexraEngine::Quaternion::Euler(0.0f, 90.0f * static_cast<float>(VexraEngine::Random::Range(0, 4)), 0.0f);
}

constexpr int32_t kMaxStoredCell = 59;
// The kinds of the event list's rows: a stage object row and a fixed special object.
constexpr int32_t kStageObjectRowKind = 5, kSpecialObjectKind = 4;

void LogBuildError(SceneBehaviour07* field, std::initializer_list<cv::Str> parts)
{
    VexraEngine::Debug::LogError(cv::Concat({cv::Str("SceneBehaviour07: "), cv::Concat(parts)}), field);
}
}  // namespace

// Replaces the whole link by copy; a service left null in the new link is null afterwards even if
// the old link had it.
void SceneBehaviour07::SetBuildLink(const FieldBuildLink& link) { CurrentBuildLink() = link; }
const FieldBuildLink& SceneBehaviour07::BuildLink() { return CurrentBuildLink(); }

// The service may be absent or return null; in both cases a plain reference is made, with the id
// in decimal as its text, so id 12 carries "12".
FieldObjectRef* SceneBehaviour07::MakeObjectRef(int32_t kind, int32_t id)
{
    FieldObjectRef* made = BuildLink().makeObjectRef != nullptr ? BuildLink().makeObjectRef(kind, id) : nullptr;
    return made != nullptr ? made : FieldObjectRef::Make(kind, id, cv::DecimalText(id));
}

// Chooses the build routine for the map root. There is no default case, so a value outside the
// four listed builders builds nothing.
void SceneBehaviour07::RunBuilder(FieldBuilder builder, VexraEngine::Transform* root)
{
    switch (builder)
    {
    case FieldBuilder::Standard:
        BuildStandardField(root);
        break;
    case FieldBuilder::SpecialA:
        BuildGateField(root);
        break;
    case FieldBuilder::SpecialB:
        BuildAnchorField(root);
        break;
    case FieldBuilder::Formation:
        BuildFormationField(root);
        break;
    }
}

namespace
{
// Without the service this is the world origin, so objects are still spawned but all at the same
// place.
Vector3f Standing(GridCell cell)
{
    const FieldBuildLink& link = SceneBehaviour07::BuildLink();
    return link.standingPosition != nullptr ? link.standingPosition(cell) : Vector3f(0.0f, 0.0f, 0.0f);
}

// Takes any free cell, unlike FieldLink's takeFreeCell, which takes a given one. If a count
// service exists it is asked first, so an empty pool gives the invalid cell without a call to
// takeFreeCell.
GridCell TakeFree()
{
    const FieldBuildLink& link = SceneBehaviour07::BuildLink();
    if (link.takeFreeCell == nullptr || (link.freeCellCount != nullptr && link.freeCellCount() <= 0))
        return NoCell();
    return link.takeFreeCell();
}

// Makes no count check of its own: whatever the service returns is passed on, so callers must test
// it with Valid.
GridCell TakeSpawn()
{
    const FieldBuildLink& link = SceneBehaviour07::BuildLink();
    return link.takeSpawnCell != nullptr ? link.takeSpawnCell() : NoCell();
}

bool Valid(GridCell cell) { return cell != GridCell::Invalid(); }

// A prefab from the resources, instantiated under the parent at the position and rotation.
VexraEngine::Transform* SpawnAt(cv::Str path, VexraEngine::Transform* parent, Vector3f position,
                                Quaternionf rotation)
{
    // A null result means that the prefab did not load or that no live instance came out of it.
    // Nothing is logged here, so the caller reports the path with its own message.
    auto* prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(path);
    if (!IsLiveObject(prefab))
        return nullptr;
    auto* instance = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(prefab, position, rotation));
    if (!IsLiveObject(instance))
        return nullptr;
    // The true argument keeps the world position and rotation given to Instantiate; with false
    // they would be read as relative to the parent.
    if (IsLiveObject(parent))
        instance->get_transform()->SetParent(parent, true);
    return instance->get_transform();
}

// Returns cells to the free pool, but only those that have an object, so cells off the map that an
// area pattern covers do not become free cells. cellObject decides when it is present, otherwise
// cellHasObject does. A null list is accepted.
void GiveBack(cv::List<GridCell>* cells)
{
    const FieldBuildLink& build = SceneBehaviour07::BuildLink();
    const FieldLink& link = SceneBehaviour07::Link();
    if (cells == nullptr || link.giveFreeCell == nullptr)
        return;
    for (int32_t i = 0; i < cells->get_Count(); ++i)
    {
        const GridCell cell = cells->get_Item(i);
        const bool hasObject = build.cellObject != nullptr ? IsLiveObject(build.cellObject(cell))
                                                           : (link.cellHasObject != nullptr && link.cellHasObject(cell));
        if (hasObject)
            link.giveFreeCell(cell);
    }
}

// Returns an empty list when the service is absent or gives null, so callers can loop over the
// result without a null check.
cv::List<GridCell>* Area(int32_t pattern, GridCell centre)
{
    const FieldLink& link = SceneBehaviour07::Link();
    cv::List<GridCell>* cells = link.areaCells != nullptr ? link.areaCells(pattern, centre) : nullptr;
    return cells != nullptr ? cells : cv::New<cv::List<GridCell>>();
}
}  // namespace

// Runs the build from the map row to the hand-over. Services are tested before use, so an absent
// one skips its part; only findMapRecord is required. buildStep is what an error report shows, and
// it does not follow the numbered headings: giving back the start area is heading 7 but step 10.
// Exceptions from within the try block end in the catch block at the bottom and do not reach the
// caller.
void SceneBehaviour07::BuildStandardField(VexraEngine::Transform* root)
{
    const FieldLink& link = Link();
    const FieldBuildLink& build = BuildLink();
    buildStep = 0;
    if (!IsLiveObject(root))
    {
        LogBuildError(this, {cv::Str("the standard build has no map root")});
        return;
    }
    try
    {
        // 1: the stage map row.
        buildStep = 1;
        // With a layout override but no map name, the root object's name becomes the key for the
        // map row lookup.
        if (layoutOverride && (overrideMapName.IsNull() || overrideMapName.Length() == 0))
            overrideMapName = root->get_name();
        int32_t timeOfDay = 1, fogEnd = 60;
        // The values 1 and 60 stay in force for an output the lookup does not write. A missing
        // service is treated like a missing row and ends the build through the catch block.
        if (build.findMapRecord == nullptr || !build.findMapRecord(layoutOverride, overrideMapName, &timeOfDay, &fogEnd))
            ThrowBuildError(cv::Concat({cv::Str("no stage map row for "), layoutOverride ? overrideMapName : cv::Str("the current stage")}));
        // 2-3: the atmosphere and the start area.
        buildStep = 2;
        // Wraps the one-based time into 0..3. The second modulo is needed because % keeps the sign
        // in C++: time 0 gives -1, then 3, and time 5 gives 0.
        const int32_t timeIndex = (((timeOfDay - 1) % 4) + 4) % 4;
        // Both colours must be stored before SetupMapRoot, which applies them to the render
        // settings. For theme 6 this call also sets the sun light.
        ambientColour = GetAmbientColour(timeIndex);
        fogColour = GetFogColour(timeIndex);
        buildStep = 3;
        // These cells stay out of the free pool until step 10, so the placements in between do not
        // draw them from it.
        startArea = SetupMapRoot(root, cv::Str(FieldNames::kVariantContainer), fogEnd);
        // 4: an event stage's scenario step (the scenario of the stage's map).
        buildStep = 4;
        // The scenario is looked up only for an event stage; otherwise the step stays 0 and the
        // ordinary placements below are used.
        const bool eventStage = build.isEventStage != nullptr && build.isEventStage();
        int32_t scenarioStep = 0;
        if (eventStage && build.findScenarioStep != nullptr)
            scenarioStep = build.findScenarioStep(GetMapName());
        if (scenarioStep != 0 && build.runScenarioStep != nullptr)
            build.runScenarioStep(scenarioStep);
        // 5: the exit sign at the exit object.
        buildStep = 5;
        VexraEngine::Transform* exit = build.exitObject != nullptr ? build.exitObject() : nullptr;
        // The sign is only prepared here: it is hidden, moved to the exit, turned and labelled,
        // and this build does not show it again.
        if (IsLiveObject(exit) && IsLiveObject(exitSign))
        {
            exitSign->get_gameObject()->SetActive(false);
            exitSign->set_position(exit->get_position());
            const Vector3f forward = exit->get_forward();
            // Snaps the sign to a world axis across the exit's direction. An exit facing (1, 0, 0)
            // gives the Z axis and one facing (0, 0, 1) gives the X axis; a diagonal with x about
            // 0.71 is over 0.6 and gives Z.
            exitSign->set_forward(std::abs(forward.x) > 0.6f ? Vector3f(0.0f, 0.0f, 1.0f) : Vector3f(1.0f, 0.0f, 0.0f));
            if (exitSign->get_childCount() > 0)
                if (auto* text = exitSign->GetChild(0)->GetComponent<VexraEngine::TextMesh>(); IsLiveObject(text))
                    text->set_text(Localization::Get(cv::Str(Names::kExitTextKey)));
        }
        // 6: the placements.
        buildStep = 6;
        // One of three ways: a scenario places its own set, a nonzero special kind places nothing
        // here, and otherwise the lists are used. The start area is given back in all three.
        if (scenarioStep != 0)
            PlaceForScenario(mapRoot);
        else if (build.specialKind == nullptr || build.specialKind() == 0)
        {
            cv::List<FieldEnemyPlacement*>* main = build.mainList != nullptr ? build.mainList() : nullptr;
            const int32_t size = main != nullptr ? main->get_Count() : 0;
            // Upper index for the enemy loop of step 9. With 8 records, an override count of 5
            // stops after index 4, and an override count of 0 means all 8. A count of 20 is
            // harmless because the loop also stops at size.
            int32_t count = size;
            if (skipPlacements)
                count = 0;
            else if (layoutOverride)
                count = overridePlacementCount < 1 ? size : overridePlacementCount;
            // Has to come before the boss and the markers, since those draw from the spawn cells.
            if (build.computeSpawnCells != nullptr)
                build.computeSpawnCells();
            // The boss goes first so that its whole area is taken before anything else looks for a
            // cell. The result is ignored: a stage without a boss, or one whose boss fails,
            // continues.
            PlaceBossUnit();
            buildStep = 7;
            // Stays 0 on an event stage, because PlaceSingleEventMarker places no enemies and step
            // 9 then has to start at the first record.
            int32_t first = 0;
            if (eventStage)
                PlaceSingleEventMarker();
            else
                first = DistributeEventMarkers();
            buildStep = 8;
            // The mission markers of slots 1 and 2.
            for (int32_t k = 1; k <= 2; ++k)
            {
                // Marker 1 needs slot value 6 together with record value 2, and marker 2 needs 7
                // together with 9. A missing service reads as 0 and matches neither.
                const int32_t slot = build.missionSlot != nullptr ? build.missionSlot(k) : 0;
                const int32_t value = build.firstRecordValue != nullptr ? build.firstRecordValue() : 0;
                if (slot != (k == 1 ? 6 : 7) || value != (k == 1 ? 2 : 9))
                    continue;
                const cv::Str keyX(Names::kMissionCellX), keyY(Names::kMissionCellY);
                // The cell is kept in the player preferences so that the marker returns to the
                // same place on a later build. Cell 0,0 is also the default for missing keys and
                // therefore means "not chosen yet". Both markers use the same pair of keys.
                GridCell cell{VexraEngine::PlayerPrefs::GetInt(keyX, 0), VexraEngine::PlayerPrefs::GetInt(keyY, 0)};
                if (cell.x == 0 && cell.y == 0)
                {
                    cell = TakeSpawn();
                    if (!Valid(cell))
                    {
                        LogBuildError(this, {cv::Str("no spawn cell is left for mission marker "), cv::DecimalText(k)});
                        continue;
                    }
                    // Saved before the prefab is loaded, so the choice stands even if the marker
                    // cannot be created this time.
                    VexraEngine::PlayerPrefs::SetInt(keyX, cell.x);
                    VexraEngine::PlayerPrefs::SetInt(keyY, cell.y);
                }
                const cv::Str path = cv::Concat({cv::Str(Names::kMissionMarkerPrefix), cv::DecimalText(k)});
                VexraEngine::Transform* marker = SpawnAt(path, mapRoot, Standing(cell) + Vector3f(0.0f, kMarkerLift, 0.0f),
                                                         VexraEngine::Quaternion::Euler(0.0f, 180.0f, 0.0f));
                if (marker == nullptr)
                {
                    LogBuildError(this, {cv::Str("no mission marker prefab at "), path});
                    continue;
                }
                // Made up of kind 0 and the marker number, since no event list row belongs to a
                // mission marker; the marker record's id becomes 1 or 2.
                FieldObjectRef* reference = FieldObjectRef::Make(0, k, cv::Str(""));
                AddEventMarker(marker, cell, reference, cv::Concat({cv::Str(Names::kMissionMarkerName), cv::DecimalText(k)}));
            }
            // The rest of the main list on their own or random free cells (the records the
            // distribution placed are not placed again).
            buildStep = 9;
            for (int32_t i = first; i < count && i < size; ++i)
            {
                FieldEnemyPlacement* record = main->get_Item(i);
                // Records of data kind 1 are left out here just as in DistributeEventMarkers.
                if (record == nullptr || record->dataKind == 1 || record->placed)
                    continue;
                // A stored cell is used as it is. A layout override ignores stored cells, because
                // they belong to the stage's own layout, and draws a free cell instead.
                if (record->hasPosition && !layoutOverride)
                {
                    PlaceEnemyAt(i, record->Cell());
                    continue;
                }
                const GridCell cell = TakeFree();
                if (!Valid(cell))
                {
                    LogBuildError(this, {cv::Str("no free cell is left for enemy "), cv::DecimalText(i), cv::Str(" of "),
                                    cv::DecimalText(size)});
                    break;
                }
                // The record gets its cell before the spawn, because createEnemyView receives this
                // record and may read the cell from it.
                record->SetCell(cell);
                PlaceEnemyAt(i, cell);
            }
            // Called whatever the loop placed, and also when DistributeEventMarkers has already
            // committed its own enemies.
            if (build.commitPlacements != nullptr)
                build.commitPlacements();
            // Props go before decorations. Both draw from the same free cells, but props need
            // particular ground while decorations accept any free cell and could otherwise use
            // that ground up.
            PlaceProps();
            PlaceDecorations();
            // PlaceBossUnit took these cells; they are returned only now, so that enemies, props
            // and decorations drawn from the free cells stayed clear of the boss. The cell comes
            // from the record, which PlaceBossUnit filled in if it had none.
            if (IsLiveObject(bossTransform) && link.giveFreeCell != nullptr && build.specialList != nullptr)
                if (cv::List<FieldEnemyPlacement*>* special = build.specialList();
                    special != nullptr && special->get_Count() > 0 && special->get_Item(0) != nullptr)
                    GiveBack(Area(kBossArea, special->get_Item(0)->Cell()));
        }
        // 7: the start area given back.
        buildStep = 10;
        GiveBack(startArea);
        // 8-9: the hand-over.
        if (build.resetBattleState != nullptr)
            build.resetBattleState();
        if (build.runUnitCallbacks != nullptr)
        {
            build.runUnitCallbacks(this, 0);
            build.runUnitCallbacks(this, 1);
        }
        if (playController != nullptr && link.fieldReady != nullptr)
            link.fieldReady(playController);
        if (!eventStage && playController != nullptr && build.startFieldRoutine != nullptr)
            build.startFieldRoutine(playController);
        // An empty field is handed over as it is (the play flow then ends the stage) rather than
        // left waiting for a ready flag that never comes.
        fieldReady = true;
        // firstUnitCell is asked only when there is at least one unit. The camera distance is set
        // only if updateProximity returns true for that unit's cell.
        const int32_t units = build.unitCount != nullptr ? build.unitCount() : 0;
        if (units == 0)
            VexraEngine::Debug::Log(cv::Str("SceneBehaviour07: the field has no units; it is handed over empty"));
        else if (build.updateProximity != nullptr && build.firstUnitCell != nullptr &&
                 build.updateProximity(this, build.firstUnitCell()) && playController != nullptr &&
                 build.setCameraDistance != nullptr)
        {
            // The presence of a first special record decides the distance, 2.85 with it and 1.25
            // without, whether or not the boss was actually spawned.
            cv::List<FieldEnemyPlacement*>* special = build.specialList != nullptr ? build.specialList() : nullptr;
            const bool boss = special != nullptr && special->get_Count() > 0 && special->get_Item(0) != nullptr;
            build.setCameraDistance(playController, boss ? 2.85f : 1.25f);
        }
        if (playController != nullptr && build.tellSpecialStage != nullptr)
            build.tellSpecialStage(playController, IsSpecialStage());
        if (build.closePopup != nullptr)
            build.closePopup(66);
        if (build.uiFieldStart != nullptr)
            build.uiFieldStart(0);
    }
    catch (System::Exception* failure)
    {
        // Carries the play kind and the step reached, so the report shows where the build stopped.
        // A failure while placing props, for instance, reads as step 9, because no new step is set
        // after the enemy loop.
        const cv::Str text = cv::Concat({cv::Str(Names::kErrorPrefix), cv::DecimalText(playKind), cv::Str(Names::kErrorSeparator),
                                         cv::DecimalText(buildStep), cv::Str(": "), failure->get_Message()});
        LogBuildError(this, {cv::Str("the field build failed: "), text});
        if (build.showMessage != nullptr)
            build.showMessage(cv::Str(Names::kBuildErrorKey));
        if (build.resetAfterError != nullptr)
            build.resetAfterError(0);
        if (build.reportError != nullptr)
            build.reportError(text, this);
    }
}

// Places the first record of the special list. A list without a usable record gives false with no
// log line, since a stage need not have a boss. Exceptions are caught here, so a failing boss does
// not stop the rest of the build.
bool SceneBehaviour07::PlaceBossUnit()
{
    const FieldBuildLink& build = BuildLink();
    try
    {
        cv::List<FieldEnemyPlacement*>* special = build.specialList != nullptr ? build.specialList() : nullptr;
        FieldEnemyPlacement* boss = special != nullptr && special->get_Count() > 0 ? special->get_Item(0) : nullptr;
        if (boss == nullptr || boss->modelName.IsNull())
            return false;
        GridCell cell = boss->Cell();
        // Without a stored position a spawn cell is drawn and written to the record, which is
        // where BuildStandardField later finds the centre of the area to give back.
        if (!boss->hasPosition)
        {
            cell = TakeSpawn();
            if (!Valid(cell))
            {
                LogBuildError(this, {cv::Str("no spawn cell is left for the boss")});
                return false;
            }
            boss->SetCell(cell);
        }
        // The whole area around the cell is taken, not just the cell itself, so later draws from
        // the free cells leave room for the boss.
        if (Link().takeFreeCell != nullptr)
        {
            cv::List<GridCell>* area = Area(kBossArea, cell);
            for (int32_t i = 0; i < area->get_Count(); ++i)
                Link().takeFreeCell(area->get_Item(i));
        }
        const cv::Str path = cv::Concat({cv::Str(Names::kBossPrefix), boss->modelName});
        bossTransform = SpawnAt(path, mapRoot, Standing(cell), Quaternionf(0, 0, 0, 1));
        if (bossTransform == nullptr)
        {
            LogBuildError(this, {cv::Str("no boss prefab at "), path});
            return false;
        }
        // The view service receives the spawned transform and may be absent. The record counts as
        // placed either way, but a boss unit is registered only if a view was returned.
        System::Object* unit = build.createEnemyView != nullptr ? build.createEnemyView(this, boss, bossTransform, cell) : nullptr;
        boss->placed = true;
        if (unit != nullptr && build.setBossUnit != nullptr)
            build.setBossUnit(unit);
        return true;
    }
    catch (System::Exception* failure)
    {
        LogBuildError(this, {cv::Str("the boss was not placed: "), failure->get_Message()});
        if (build.showMessage != nullptr)
            build.showMessage(cv::Str(Names::kPlacementErrorKey));
        return false;
    }
}

// An event stage has one marker. Its cell lies under the anchor object of the map if there is one,
// otherwise it is a spawn cell. Only the marker is placed here; the enemies follow in step 9 of
// BuildStandardField.
void SceneBehaviour07::PlaceSingleEventMarker()
{
    const FieldBuildLink& build = BuildLink();
    const int32_t poolId = build.poolRecordId != nullptr ? build.poolRecordId() : 0;
    GridCell cell = NoCell();
    VexraEngine::Transform* anchor = IsLiveObject(mapRoot) ? mapRoot->Find(cv::Str(Names::kEventAnchor)) : nullptr;
    if (IsLiveObject(anchor) && Link().cellUnder != nullptr)
    {
        // The mask comes from the play controller and is 0 without one; the lookup is made in both
        // cases.
        const int32_t mask = playController != nullptr && Link().cellLayerMask != nullptr ? Link().cellLayerMask(playController) : 0;
        cell = Link().cellUnder(mask, anchor->get_position());
    }
    else
        cell = TakeSpawn();
    if (!Valid(cell))
    {
        LogBuildError(this, {cv::Str("no cell for the event marker")});
        return;
    }
    // The cell is blocked before the pool record is checked, so it stays reserved even when there
    // is no marker to show.
    if (build.blockCell != nullptr)
        build.blockCell(cell);
    // Kind 5 is the stage object row kind that the event list uses too.
    if (poolId != 0)
        PlaceEventMarker(MakeObjectRef(5, poolId), cell);
    // Event value 2001 adds mission slot 1 and 2002 adds slot 2; other values, including the 0 of
    // a missing service, add none.
    const int32_t event = build.firstRecordEventValue != nullptr ? build.firstRecordEventValue() : 0;
    if (build.addMissionSlot != nullptr && (event == 2001 || event == 2002))
        build.addMissionSlot(event == 2002 ? 2 : 1);
}

// Works in two passes: first a marker for each usable event row, then the main list's enemies
// around those markers. The second pass needs the marker records the first one adds to
// eventMarkers. The return value counts the enemies placed, not the markers, and is the index at
// which BuildStandardField's own loop begins.
int32_t SceneBehaviour07::DistributeEventMarkers()
{
    const FieldBuildLink& build = BuildLink();
    cv::List<FieldObjectRef*>* events = build.eventList != nullptr ? build.eventList() : nullptr;
    if (build.refillCandidates != nullptr)
        build.refillCandidates();
    // The distance a new marker must exceed to the existing ones; at 3 they are at least 4 apart.
    // It is declared outside the event loop, so once lowered it stays lowered for the later
    // events.
    int32_t d = 3;
    const int32_t eventCount = events != nullptr ? events->get_Count() : 0;
    for (int32_t e = 0; e < eventCount; ++e)
    {
        FieldObjectRef* record = events->get_Item(e);
        if (record == nullptr)
            continue;
        // The event list holds stage object rows (kind 5) and fixed special objects (kind 4); a row
        // of another kind comes from bad data and is skipped.
        if (record->kind != kStageObjectRowKind && record->kind != kSpecialObjectKind)
        {
            LogBuildError(this, {cv::Str("stage object "), cv::DecimalText(record->id), cv::Str(" is skipped: its kind "),
                                 cv::DecimalText(record->kind), cv::Str(" is unknown")});
            continue;
        }
        GridCell cell{record->x, record->y};
        // A stored row's cell outside the field's 0..59 is bad data: the row is skipped.
        if (record->hasPosition && !layoutOverride &&
            (record->x < 0 || record->x > kMaxStoredCell || record->y < 0 || record->y > kMaxStoredCell))
        {
            LogBuildError(this, {cv::Str("stage object "), cv::DecimalText(record->id), cv::Str(" is skipped: its cell "),
                                 cv::DecimalText(record->x), cv::Str(","), cv::DecimalText(record->y),
                                 cv::Str(" is outside 0..59")});
            continue;
        }
        if (!record->hasPosition || layoutOverride)
        {
            cell = NoCell();
            bool acceptAny = false;
            // Draws candidates until one is far enough from the markers. When they run out they
            // are refilled and the distance drops: 3, then 2, then 1, and on the third refill any
            // candidate is accepted. This relies on takeCandidate using up the candidate it
            // returns; without that the count would not reach 0 and the distance would never drop.
            for (;;)
            {
                if (build.candidateCount == nullptr || build.takeCandidate == nullptr)
                    break;
                if (build.candidateCount() <= 0)
                {
                    // An empty refill (or a refill with no marker yet) leaves no cell at all.
                    if (eventMarkers->get_Count() == 0 || build.refillCandidates == nullptr)
                        break;
                    build.refillCandidates();
                    acceptAny = d == 1;
                    --d;
                    if (build.candidateCount() <= 0)
                        break;
                }
                const GridCell candidate = build.takeCandidate();
                bool far = true;
                // Compares against the cells of the marker records, so markers already placed from
                // stored cells count as well. The first marker has nothing to compare with and
                // takes the first candidate.
                if (!acceptAny)
                    for (int32_t m = 0; m < eventMarkers->get_Count() && far; ++m)
                        far = GridCell::GridDistance(candidate, cv::As<FieldMarkerRecord>(eventMarkers->get_Item(m))->cell) > d;
                if (far)
                {
                    // Thins out the candidates around the accepted cell so that later events do
                    // not waste draws on them.
                    if (build.removeCandidateNeighbours != nullptr)
                        build.removeCandidateNeighbours(candidate);
                    cell = candidate;
                    break;
                }
            }
            if (!Valid(cell))
            {
                LogBuildError(this, {cv::Str("no cell is left for event "), cv::DecimalText(record->id)});
                continue;
            }
            record->SetCell(cell);
        }
        // Applies to stored and drawn cells alike, and happens even if the marker's prefab then
        // turns out to be missing.
        if (build.blockCell != nullptr)
            build.blockCell(cell);
        PlaceEventMarker(record, cell);
    }

    // The enemies spread around the markers: a group of g on each marker in turn.
    cv::List<FieldEnemyPlacement*>* main = build.mainList != nullptr ? build.mainList() : nullptr;
    const int32_t size = main != nullptr ? main->get_Count() : 0;
    const int32_t markers = eventMarkers->get_Count();
    // The divisor is at least 1, so a field without markers does not divide by zero. Ten enemies
    // and three markers give 3, and the group is then drawn as 1 or 2 because the upper bound is
    // excluded.
    const int32_t perMarker = size / (markers > 1 ? markers : 1);
    int32_t group = VexraEngine::Random::Range(1, perMarker);
    int32_t markerIndex = 0, inGroup = 0, placed = 0;
    for (int32_t k = 0; k < size; ++k)
    {
        FieldEnemyPlacement* record = main->get_Item(k);
        if (record == nullptr || record->dataKind == 1)
            continue;
        // One entry's failure is logged and the later entries are still placed.
        try
        {
            // Zero doubles as "nothing found": it remains when none of the marker's cells is
            // usable, and the record is then skipped in this pass.
            GridCell cell = GridCell::Zero();
            if (record->hasPosition && !layoutOverride)
                cell = record->Cell();
            else
            {
                // All markers have had their group. The loop ends here, and enemies still without
                // a cell are left to the free-cell loop in BuildStandardField.
                if (markerIndex >= markers)
                    break;
                auto* marker = cv::As<FieldMarkerRecord>(eventMarkers->get_Item(markerIndex));
                cv::List<GridCell>* picks = Area(kMarkerArea, marker->cell);
                // Tries the marker's surrounding cells in random order. A rejected cell is removed
                // from the list, so no entry is tried twice and the loop ends when the list is
                // empty. A cell must be free and have an object; if either service is missing,
                // none qualifies.
                while (picks->get_Count() > 0)
                {
                    const int32_t at = VexraEngine::Random::Range(0, picks->get_Count());
                    const GridCell pick = picks->get_Item(at);
                    const bool free = build.isCellFree != nullptr && build.isCellFree(pick);
                    const bool hasObject = build.cellObject != nullptr && IsLiveObject(build.cellObject(pick));
                    if (free && hasObject)
                    {
                        cell = pick;
                        break;
                    }
                    picks->RemoveAt(at);
                }
                // Counts a record for the marker whether or not a cell was found. With a group of
                // 2, the first two records raise inGroup to 2; the third still uses this marker's
                // cells and then moves on to the next marker with a newly drawn group.
                if (inGroup < group)
                    ++inGroup;
                else
                {
                    ++markerIndex;
                    group = VexraEngine::Random::Range(1, perMarker);
                    inGroup = 0;
                }
            }
            if (cell != GridCell::Zero())
            {
                record->SetCell(cell);
                // The record looked at is the one placed (not the running count).
                if (PlaceEnemyAt(k, cell))
                    ++placed;
            }
        }
        catch (System::Exception* failure)
        {
            LogBuildError(this, {cv::Str("enemy "), cv::DecimalText(k), cv::Str(" was not placed: "), failure->get_Message()});
        }
    }
    if (eventCount > 0 && build.eventPositionsSet != nullptr)
        build.eventPositionsSet();
    if (placed > 0 && build.commitPlacements != nullptr)
        build.commitPlacements();
    return placed;
}

// Turns an index of the main list into a spawn. An index out of range gives false instead of an
// error; a null record is caught by SpawnEnemyPrefab.
bool SceneBehaviour07::PlaceEnemyAt(int32_t index, GridCell cell)
{
    cv::List<FieldEnemyPlacement*>* main = BuildLink().mainList != nullptr ? BuildLink().mainList() : nullptr;
    if (main == nullptr || index < 0 || index >= main->get_Count())
        return false;
    return SpawnEnemyPrefab(main->get_Item(index), cell);
}

// Gets the prefab through a cache keyed by model name, spawns it on the cell and registers the
// unit. True means that the object exists and the record is marked as placed, even if no view
// service supplied a unit.
bool SceneBehaviour07::SpawnEnemyPrefab(FieldEnemyPlacement* record, GridCell cell)
{
    const FieldBuildLink& build = BuildLink();
    if (record == nullptr || record->modelName.IsNull())
        return false;
    System::Object* cached = nullptr;
    const bool known = prefabCache->TryGetValue(record->modelName, cached);
    auto* prefab = cv::As<VexraEngine::GameObject>(cached);
    // Three cases: an unknown name is loaded, a known name with null was missing before and is not
    // tried again, and a known prefab that has since been destroyed is loaded once more.
    if (!known || (prefab != nullptr && !IsLiveObject(prefab)))
    {
        const cv::Str path = cv::Concat({cv::Str(Names::kEnemyPrefix), record->modelName});
        prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(path);
        if (!IsLiveObject(prefab))
        {
            // Cached as missing: one line per model name.
            prefab = nullptr;
            LogBuildError(this, {cv::Str("no enemy prefab at "), path});
        }
        prefabCache->set_Item(record->modelName, prefab);
    }
    if (prefab == nullptr)
        return false;
    auto* instance = cv::As<VexraEngine::GameObject>(
        VexraEngine::Object::Instantiate(prefab, Standing(cell), Quaternionf(0, 0, 0, 1)));
    if (!IsLiveObject(instance))
        return false;
    if (IsLiveObject(mapRoot))
        instance->get_transform()->SetParent(mapRoot, true);
    // Done only once the instance exists, so a failed spawn does not remove a stored cell from the
    // pool. It is needed because stored cells and cells around markers did not come from TakeFree.
    if (Link().takeFreeCell != nullptr)
        Link().takeFreeCell(cell);
    System::Object* unit =
        build.createEnemyView != nullptr ? build.createEnemyView(this, record, instance->get_transform(), cell) : nullptr;
    if (unit != nullptr && build.addUnit != nullptr)
        build.addUnit(unit);
    // This flag keeps step 9 of BuildStandardField from placing the same record a second time.
    record->placed = true;
    return true;
}

// The reference must not be null, as its model name is read at once. Exceptions are handled here,
// so one bad marker does not keep DistributeEventMarkers from the remaining events. Without a
// prefab no marker record is added, so later distance checks do not see the cell.
void SceneBehaviour07::PlaceEventMarker(FieldObjectRef* reference, GridCell cell)
{
    try
    {
        const cv::Str path = cv::Concat({cv::Str(Names::kMarkerPrefix), reference->modelName});
        VexraEngine::Transform* marker = SpawnAt(path, mapRoot, Standing(cell) + Vector3f(0.0f, kMarkerLift, 0.0f), QuarterTurn());
        if (marker == nullptr)
        {
            LogBuildError(this, {cv::Str("no marker prefab at "), path});
            return;
        }
        AddEventMarker(marker, cell, reference, cv::Concat({cv::DecimalText(reference->id), cv::Str(Names::kMarkerNameSuffix)}));
    }
    catch (System::Exception* failure)
    {
        LogBuildError(this, {cv::Str("the event marker was not placed: "), failure->get_Message()});
        if (BuildLink().showMessage != nullptr)
            BuildLink().showMessage(cv::Str(Names::kPlacementErrorKey));
    }
}

// Adds the record that the distance check in DistributeEventMarkers reads and that
// PlaceDecorations counts. A null reference is allowed and gives id 0 and empty links. The result
// is the cell's own object from takeCellObject, not the marker, and is null without that service.
VexraEngine::Transform* SceneBehaviour07::AddEventMarker(VexraEngine::Transform* transform, GridCell cell,
                                                         FieldObjectRef* reference, cv::Str name)
{
    auto* record = cv::New<FieldMarkerRecord>();
    record->transform = transform;
    record->cell = cell;
    record->id = reference != nullptr ? reference->id : 0;
    record->extra = reference != nullptr ? reference->reference : nullptr;
    record->name = name;
    record->dataReference = reference != nullptr ? reference->dataReference : nullptr;
    eventMarkers->Add(record);
    return BuildLink().takeCellObject != nullptr ? BuildLink().takeCellObject(cell) : nullptr;
}

// Spawns the plain marker without adding a record to eventMarkers, so it neither keeps other
// markers at a distance nor brings a decoration with it. Returns null on failure.
VexraEngine::Transform* SceneBehaviour07::SpawnMarkerObject(GridCell cell)
{
    try
    {
        return SpawnAt(cv::Str(Names::kPlainMarker), mapRoot, Standing(cell) + Vector3f(0.0f, kMarkerLift, 0.0f), QuarterTurn());
    }
    catch (System::Exception* failure)
    {
        LogBuildError(this, {cv::Str("the marker object was not placed: "), failure->get_Message()});
        if (BuildLink().showMessage != nullptr)
            BuildLink().showMessage(cv::Str(Names::kPlacementErrorKey));
        return nullptr;
    }
}

// Fills the prop slots. A slot with a stored cell gets one attempt on that cell, while an open
// slot draws free cells until one has suitable ground.
void SceneBehaviour07::PlaceProps()
{
    const FieldBuildLink& build = BuildLink();
    propCount = 0;
    secondCount = 0;
    cv::List<GridCell>* slots = build.prepareProps != nullptr ? build.prepareProps() : nullptr;
    const int32_t prefabs = propPrefabs->get_Count();
    int32_t leftOut = 0;
    for (int32_t i = 0; slots != nullptr && i < slots->get_Count(); ++i)
    {
        const GridCell stored = slots->get_Item(i);
        // A -1 in either coordinate marks the slot as open.
        if (stored.x != -1 && stored.y != -1)
        {
            PlaceProp(VexraEngine::Random::Range(0, prefabs), stored);
            continue;
        }
        // At most as many draws as there are free cells: a map without prop ground leaves the
        // prop out instead of drawing for ever.
        // The cells drawn in vain go back to the free cells after the slot, so a slot left out
        // takes no cell from the decorations after it.
        const int32_t draws = build.freeCellCount != nullptr ? build.freeCellCount() : 0;
        auto* missed = cv::New<cv::List<GridCell>>();
        bool placed = false;
        for (int32_t n = 0; n < draws && !placed; ++n)
        {
            const GridCell cell = TakeFree();
            if (!Valid(cell))
                break;
            // Each attempt draws a new prefab as well as a new cell. The cell found replaces the
            // open entry in the list that prepareProps returned, so the slot then holds a real
            // position.
            placed = PlaceProp(VexraEngine::Random::Range(0, prefabs), cell);
            if (placed)
                slots->set_Item(i, cell);
            else
                missed->Add(cell);
        }
        if (Link().giveFreeCell != nullptr)
            for (int32_t m = 0; m < missed->get_Count(); ++m)
                Link().giveFreeCell(missed->get_Item(m));
        if (!placed)
            ++leftOut;
    }
    if (leftOut > 0)
        LogBuildError(this, {cv::DecimalText(leftOut), cv::Str(" props were left out: no prop ground is free")});
    // Called after the loop, when the slot list already contains the cells found for open slots.
    if (build.propsComplete != nullptr)
        build.propsComplete();
    secondCount = 0;
}

// Checks everything before creating the object, so a false result leaves no object, record or
// count behind. PlaceProps relies on this when it tries cell after cell.
bool SceneBehaviour07::PlaceProp(int32_t prefabIndex, GridCell cell)
{
    const FieldBuildLink& build = BuildLink();
    VexraEngine::Transform* ground = build.cellObject != nullptr ? build.cellObject(cell) : nullptr;
    if (!IsLiveObject(ground))
        return false;
    const cv::Str name = ground->get_name();
    // The ground is recognised by its object's name, which must contain one of two parts; renaming
    // the ground objects of a map would therefore leave it without props.
    if (!Contains(name, Names::kPropGroundA) && !Contains(name, Names::kPropGroundB))
        return false;
    // Also covers an empty prefab list: the callers then draw index 0, which is not below a count
    // of 0.
    if (prefabIndex < 0 || prefabIndex >= propPrefabs->get_Count())
        return false;
    auto* prefab = cv::As<VexraEngine::GameObject>(propPrefabs->get_Item(prefabIndex));
    if (!IsLiveObject(prefab))
        return false;
    auto* instance = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(prefab, Standing(cell), QuarterTurn()));
    if (!IsLiveObject(instance))
        return false;
    if (IsLiveObject(mapRoot))
        instance->get_transform()->SetParent(mapRoot, true);
    AddProp(instance->get_transform(), cell);
    ++propCount;
    return true;
}

// Records the prop and marks its cell. Neither propCount nor the map root is touched here;
// PlaceProp takes care of both.
void SceneBehaviour07::AddProp(VexraEngine::Transform* transform, GridCell cell)
{
    auto* record = cv::New<FieldPropRecord>();
    record->transform = transform;
    record->cell = cell;
    props->Add(record);
    if (BuildLink().markPropCell != nullptr)
        BuildLink().markPropCell(cell);
}

// A cell of the area is tried when a draw from 0 to 7 gives 0 or 1, which is one in four on
// average. Fewer props may appear, because PlaceProp still refuses cells without suitable ground.
void SceneBehaviour07::ScatterProps(GridCell cell)
{
    cv::List<GridCell>* cells = Area(kScatterArea, cell);
    for (int32_t i = 0; i < cells->get_Count(); ++i)
        if (VexraEngine::Random::Range(0, 8) < 2)
            PlaceProp(VexraEngine::Random::Range(0, propPrefabs->get_Count()), cells->get_Item(i));
}

// Puts out one decoration for each event marker and reuses the existing ones. All are switched off
// first, so those left over from a build with more markers stay hidden. With three markers and two
// existing decorations, two are moved and one is created.
void SceneBehaviour07::PlaceDecorations()
{
    for (int32_t i = 0; i < decorations->get_Count(); ++i)
    {
        auto* record = cv::As<FieldDecorationRecord>(decorations->get_Item(i));
        if (IsLiveObject(record->transform))
            record->transform->get_gameObject()->SetActive(false);
        record->active = false;
    }
    for (int32_t i = 0; i < eventMarkers->get_Count(); ++i)
    {
        // Draws from the same pool as enemies and props, so it runs after them and takes what is
        // left. An empty pool ends the loop, since the later decorations would find no cell
        // either.
        const GridCell cell = TakeFree();
        if (!Valid(cell))
        {
            LogBuildError(this, {cv::Str("no free cell is left for decoration "), cv::DecimalText(i)});
            break;
        }
        const Vector3f at = Standing(cell);
        if (i < decorations->get_Count())
        {
            auto* record = cv::As<FieldDecorationRecord>(decorations->get_Item(i));
            record->active = true;
            record->cell = cell;
            if (IsLiveObject(record->transform))
            {
                record->transform->get_gameObject()->SetActive(true);
                record->transform->set_position(at);
            }
            continue;
        }
        if (!IsLiveObject(decorationPrefab))
            continue;
        // A whole number of degrees from 0 to 359. Reused decorations keep the rotation and scale
        // they were created with.
        const auto rotation = VexraEngine::Quaternion::Euler(0.0f, static_cast<float>(VexraEngine::Random::Range(0, 360)), 0.0f);
        auto* instance = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(decorationPrefab, at, rotation));
        if (!IsLiveObject(instance))
            continue;
        const float scale = VexraEngine::Random::Range(1.0f, 1.5f);
        // Scaled before it is attached: SetParent with true keeps the world size, so a scaled map
        // root does not change the drawn factor.
        instance->get_transform()->set_localScale(Vector3f(scale, scale, scale));
        if (IsLiveObject(mapRoot))
            instance->get_transform()->SetParent(mapRoot, true);
        auto* record = cv::New<FieldDecorationRecord>();
        record->active = true;
        record->cell = cell;
        record->transform = instance->get_transform();
        decorations->Add(record);
    }
}

// Play kind 3 reserves a column of four that includes the cell itself: for 5,5 the rows 3, 4, 5
// and 6. Other kinds reserve the four direct neighbours without the cell: 6,5 and 4,5 and 5,6 and
// 5,4. Coordinates are not limited to the field here, so the service may receive cells beyond the
// edge.
void SceneBehaviour07::ReserveStartCells(GridCell cell)
{
    const FieldBuildLink& build = BuildLink();
    auto* cells = cv::New<cv::List<GridCell>>();
    const bool kindThree = playKind == 3;
    if (kindThree)
        for (int32_t dy : {-2, -1, 0, 1})
            cells->Add(GridCell{cell.x, cell.y + dy});
    else
        for (GridCell d : {GridCell{1, 0}, GridCell{-1, 0}, GridCell{0, 1}, GridCell{0, -1}})
            cells->Add(GridCell{cell.x + d.x, cell.y + d.y});
    if (build.reserveCellsPass != nullptr)
        build.reserveCellsPass(this, kindThree, cells);
    // The list is emptied once the pass returns, so a service that needs the cells later has to
    // copy them.
    cells->Clear();
    if (build.refreshPartyState != nullptr)
        build.refreshPartyState();
}
// The indicator at an anchor: the scene's indicator moved behind the anchor, and the anchor's copy
// of the indicator prefab the stage names.
cv::Str SceneBehaviour07::GetIndicatorName()
{
    const FieldBuildLink& build = BuildLink();
    // The special stage is decided first, before any record is looked at.
    if (IsSpecialStage())
        return cv::Str(FieldNames::kIndicatorSpecialName);
    const int32_t firstKind = build.firstRecordKind != nullptr ? build.firstRecordKind() : 0;
    // A first record of kind 5 skips the look at the previous stage and gets the first indicator.
    // A missing kind service reads as 0, so the previous name is still checked; a null name
    // matches nothing.
    if (firstKind != 5 && build.previousStageRecordName != nullptr)
    {
        const cv::Str previous = build.previousStageRecordName();
        if (Contains(previous, FieldNames::kIndicatorMarkerPart))
            return cv::Str(FieldNames::kIndicatorSecondName);
    }
    return cv::Str(FieldNames::kIndicatorFirstName);
}

// The anchor is stored before it is tested, so passing null clears the previous one and does
// nothing else. The scene's own indicator is moved even if the prefab for the copy is missing.
void SceneBehaviour07::SceneMaterialHelper03(VexraEngine::Transform* anchor)
{
    anchorTransform = anchor;
    if (!IsLiveObject(anchor))
        return;
    if (IsLiveObject(indicator))
    {
        // Sixteen units back along the anchor's forward direction: an anchor at z 20 facing along
        // +Z puts the indicator at z 4, facing the same way.
        indicator->set_position(anchor->get_position() - anchor->get_forward() * 16.0f);
        indicator->set_rotation(anchor->get_rotation());
    }
    const cv::Str path = cv::Concat({cv::Str(FieldNames::kIndicatorPrefix), GetIndicatorName()});
    auto* prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(path);
    if (!IsLiveObject(prefab))
    {
        VexraEngine::Debug::LogError(cv::Concat({cv::Str("SceneBehaviour07: no indicator prefab at "), path}), this);
        return;
    }
    auto* instance = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(prefab));
    if (!IsLiveObject(instance))
        return;
    VexraEngine::Renderer* mapRenderer = IsLiveObject(mapRoot) ? mapRoot->GetComponent<VexraEngine::Renderer>() : nullptr;
    VexraEngine::Renderer* renderer = instance->GetComponent<VexraEngine::Renderer>();
    // The copy shares the map root's material instead of getting its own, so the colour
    // SetAtmosphereBrightness writes to that material shows on the copy too.
    if (IsLiveObject(mapRenderer) && IsLiveObject(renderer))
        renderer->set_sharedMaterial(mapRenderer->get_sharedMaterial());
    VexraEngine::Transform* copy = instance->get_transform();
    // Attached with false and then reset, so the copy sits exactly on the anchor whatever position
    // or rotation the prefab was saved with. Its local scale stays that of the prefab.
    copy->SetParent(anchor, false);
    copy->set_localPosition(Vector3f(0.0f, 0.0f, 0.0f));
    copy->set_localRotation(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
}
// Both conditions are needed: the key contains the large-model part and the first record is of
// kind 5. A null key or a missing service gives false.
bool SceneBehaviour07::ShrinksLargeModel(cv::Str modelKey)
{
    return Contains(modelKey, FieldNames::kLargeModelPart) && BuildLink().firstRecordKind != nullptr &&
           BuildLink().firstRecordKind() == 5;
}
}  // namespace Game
