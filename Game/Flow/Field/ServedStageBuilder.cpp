// The stage of the game's field scene over the field its rows built (ServedStageBuilder.h).
#include "Game/Flow/Field/ServedStageBuilder.h"

#include <climits>

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Common/SeededRandomSource.h"
#include "Game/Flow/Field/FieldMessages.h"
#include "Game/Flow/Field/FieldStageLinks.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Roster/PartyCollection.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Stages/FieldRegistry.h"
#include "Game/Player/Stages/StageEnemyManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Units/EnemyUnitModel.h"
#include "Game/Scene/Field/FieldMapController.h"
#include "Game/Scene/Field/FieldRecords.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
// Build asks FieldStageLinks::PartyView for each index below kMaxParty, so the two limits have to
// stay equal.
static_assert(ServedStageBuilder::kMaxParty == FieldStageLinks::kPartyPlaces, "the stage stands the views the field made");
namespace
{
// The builder the field's reveal asks (the scene's one), and the rolls it installed.
ServedStageBuilder*& LiveBuilder()
{
    static ServedStageBuilder* builder = nullptr;
    return builder;
}
// A plain heap object held by a static, so no collector frees it: Awake replaces it and the live
// builder's OnDestroy deletes it.
SeededRandomSource*& StageRolls()
{
    static SeededRandomSource* rolls = nullptr;
    return rolls;
}

// The link holds a bare function pointer with no builder attached, so the builder is looked up at
// call time; with none live the answer is false.
bool RevealThroughBuilder(SceneBehaviour07*, GridCell cell)
{
    ServedStageBuilder* builder = LiveBuilder();
    return builder != nullptr && builder->RevealAround(cell);
}

// Sine and cosine of 45 degrees. As the y and w of a quaternion they make a 90 degree turn about
// the y axis, which carries +z onto +x.
constexpr float kHalfTurn = 0.70710677f;
// The uids of the stage's enemies (the unit lists tell enemies apart by them).
constexpr int64_t kFirstEnemyUid = 9200;

// Takes the top of the cell's object when the grid has one there, else the cell's plain world
// position.
Vector3f StandingOn(GameSceneManager* grid, GridCell cell)
{
    return grid->GetObjectByIndex(cell) != nullptr ? grid->GetCellTopPosition(cell) : GameSceneManager::WorldOfCell(cell);
}

// The enemy row the field placed on a cell (its main list, then the boss's special list).
EnemyRecord* PlacedEnemyAt(GridCell cell)
{
    // The first placement on the cell wins, so one in the main list hides one in the special list.
    // An unset link entry or a null list is passed over.
    const FieldBuildLink& link = SceneBehaviour07::BuildLink();
    for (auto list : {link.mainList, link.specialList})
    {
        cv::List<FieldEnemyPlacement*>* placements = list != nullptr ? list() : nullptr;
        if (placements == nullptr)
            continue;
        for (int32_t i = 0; i < placements->get_Count(); ++i)
            if (FieldEnemyPlacement* placement = placements->get_Item(i);
                placement != nullptr && placement->hasPosition && placement->Cell() == cell)
                return cv::As<EnemyRecord>(placement->data);
    }
    return nullptr;
}
}  // namespace

void ServedStageBuilder::Awake()
{
    // The builder that woke last is the one the reveal reaches; an earlier one finds itself
    // replaced in OnDestroy and leaves the shared state alone.
    LiveBuilder() = this;
    delete StageRolls();
    // The range starts at 1, so the seed is not 0.
    StageRolls() = new SeededRandomSource(static_cast<uint64_t>(VexraEngine::Random::Range(1, INT_MAX)));
    RandomUtil::SetSource(StageRolls());
}

void ServedStageBuilder::OnDestroy()
{
    // The rolls, the link entry and the live pointer belong to the newest builder; clearing them
    // from a replaced one would cut off its successor.
    if (LiveBuilder() != this)
        return;
    LiveBuilder() = nullptr;
    FieldLink link = SceneBehaviour07::Link();
    // The entry is cleared only while it still holds this file's function, so a handler set by
    // someone else since then survives.
    if (link.revealAround == &RevealThroughBuilder)
    {
        link.revealAround = nullptr;
        SceneBehaviour07::SetLink(link);
    }
    // RandomUtil lets go of the source before it is deleted; the other order would leave it
    // holding freed memory.
    RandomUtil::SetSource(nullptr);
    delete StageRolls();
    StageRolls() = nullptr;
}

// Runs in two phases: until `built` is set it polls for the ready field, and afterwards it only
// logs what changed in the play controller.
void ServedStageBuilder::Update()
{
    if (!built)
    {
        auto* field = cv::As<SceneBehaviour07>(FieldRegistry::get_Instance()->GetCurrentField());
        if (field == nullptr || !field->fieldReady)
        {
            // Frames 1 to 599 without a ready field return silently; the 600th logs the error and
            // sets `built`, which ends the polling. `controller` is still null then, so later
            // frames stop at the check below.
            if (++waitedFrames == kReadyFrames)
            {
                built = true;
                GameLog::Error(cv::Format(CV_LIT(u"Stage: the field was not ready after {0} frames; no stage is built"),
                                          kReadyFrames));
            }
            return;
        }
        // Set before the call, so a Build that fails is not tried again on the next frame.
        built = true;
        Build(field);
        return;
    }
    if (controller == nullptr || !PlayController::IsLive(controller))
        return;
    // `loggedCells` is a cursor into a list that is expected to grow: with 3 logged and 5 visited,
    // items 3 and 4 are written. The list can be null when Build refused the stage.
    if (cv::List<GridPoint>* visited = controller->visitedCells)
        for (; loggedCells < visited->get_Count(); ++loggedCells)
            GameLog::Info(cv::Format(CV_LIT(u"Stage: cell {0},{1}"), (*visited)[loggedCells].x, (*visited)[loggedCells].y));
    LogBattle();
    if (controller->resultRequested && !loggedEnd)
    {
        loggedEnd = true;
        GameLog::Info(CV_LIT(u"Stage: the stage ended"));
    }
}

// Each refusal returns before the unit list is cleared, so a false result leaves the battle units
// as they were; only `controller` may already be set.
bool ServedStageBuilder::Build(SceneBehaviour07* field)
{
    controller = PlayController::FindTagged();
    if (controller == nullptr)
    {
        GameLog::Error(CV_LIT(u"Stage: the scene has no play controller (tag \"PlayController\")"));
        return false;
    }
    GameSceneManager* grid = GameSceneManager::GetInstance();
    const int32_t areaCells = field->startArea != nullptr ? field->startArea->get_Count() : 0;
    // The leader's cell is the last one of the start area.
    const GridCell start = areaCells > 0 ? field->startArea->get_Item(areaCells - 1) : GridCell::Invalid();
    UnitParty* party = UnitRosterManager::get_Instance()->GetCurrentParty();
    // The filled slots in slot order, as the field's party views were made.
    cv::List<CharacterUnitModel*>* members = party != nullptr ? party->GetMembers(false) : nullptr;
    const int32_t filled = members != nullptr ? members->get_Count() : 0;
    const int32_t count = filled > kMaxParty ? kMaxParty : filled;
    for (int32_t i = 0; i < count; ++i)
        if (start.x - i < 0 || grid->GetObjectByIndex(GridCell{start.x - i, start.y}) == nullptr)
        {
            GameLog::Error(cv::Format(CV_LIT(u"Stage: the party of {0} does not stand on the map from {1},{2}; no stage "
                                             u"is built"),
                                      count, start.x, start.y));
            return false;
        }
    // Checked after the loop, which runs zero times for an empty party, so this case gets its own
    // message and not the one about the map.
    if (count == 0)
    {
        GameLog::Error(CV_LIT(u"Stage: the player has no party; no stage is built"));
        return false;
    }

    BattleUnitList* units = BattleUnitList::get_Instance();
    // The list is a shared instance, so units left in it would otherwise take part in this stage.
    units->Clear();
    auto* models = cv::New<cv::List<CharacterUnitModel*>>();
    for (int32_t i = 0; i < count; ++i)
    {
        CharacterUnitModel* model = members->get_Item(i);
        // The member's view the field made through its links, else a body made here.
        VexraEngine::Transform* body = FieldStageLinks::PartyView(i);
        if (body == nullptr)
            body = grid->InstantiateResourceAtRoot(
                cv::Concat({cv::Str(FieldStageLinks::kPartyViewPrefix), cv::DecimalText(i)}));
        // Stops at the first missing model or body, so the units made stand in an unbroken row and
        // `models` matches them index by index.
        if (model == nullptr || body == nullptr)
            break;
        const GridCell cell{start.x - i, start.y};
        body->set_position(StandingOn(grid, cell));
        // Only the first child is turned; the body itself keeps its rotation.
        if (VexraEngine::Transform* look = body->get_childCount() > 0 ? body->GetChild(0) : nullptr)
            look->set_localRotation(Quaternionf(0, kHalfTurn, 0, kHalfTurn));
        models->Add(model);
        BattleUnit* unit = units->Add(model, 0, cell);
        unit->NameText = model->GetDisplayName();
        unit->stats.RefreshStats();
        unit->root = body;
        // The target equals the place where the body already stands, so the unit begins with no
        // way to go.
        unit->moveTarget = body->get_position();
    }
    // The party's slots bind to the battle units, so the stage shows them once it stands them (the
    // field's display entry of its links stays unset).
    if (controller->fieldMessages != nullptr)
    {
        controller->fieldMessages->BuildPartySlots(models);
        // The stage's banner; the field's controls (the menu button) come at its end.
        controller->fieldMessages->ShowAnnouncement();
    }

    // The field's enemies: each a battle unit over its view, out of the battle until revealed.
    hidden = cv::New<cv::List<BattleUnit*>>();
    enemies = cv::New<cv::List<BattleUnit*>>();
    alertPatterns = cv::New<cv::List<int32_t>>();
    int64_t uid = kFirstEnemyUid;
    for (int32_t i = 0; i < field->units->get_Count(); ++i)
    {
        FieldUnit* view = field->units->get_Item(i);
        EnemyRecord* row = view != nullptr && view->enemy ? PlacedEnemyAt(view->cell) : nullptr;
        // Views without an enemy row or a live root are skipped before a uid is taken, so the uids
        // run without gaps: 9200, 9201 and so on.
        if (row == nullptr || !PlayController::IsLive(view->root))
            continue;
        auto* model = cv::New<EnemyUnitModel>(uid++, row->id);
        StageEnemyManager::get_Instance()->enemies->Add(model);
        auto* unit = cv::New<BattleUnit>();
        unit->SetController(model);
        unit->IsEnemy = true;
        // Enemy-driven (a unit of the second kind).
        unit->kind = 2;
        unit->set_CellRaw(view->cell);
        unit->root = view->root;
        unit->moveTarget = view->root->get_position();
        unit->NameText = view->displayName;
        unit->stats.RefreshStats();
        // `hidden` and `alertPatterns` are parallel lists and must grow and shrink together;
        // `enemies` keeps its entries after a reveal, so LogBattle can still find the fallen.
        hidden->Add(unit);
        enemies->Add(unit);
        alertPatterns->Add(row->alertPattern);
    }
    // The link is copied, changed in one entry and set back whole, which keeps its other entries.
    // By now the lists that RevealAround reads are filled.
    FieldLink link = SceneBehaviour07::Link();
    link.revealAround = &RevealThroughBuilder;
    SceneBehaviour07::SetLink(link);

    VexraEngine::Transform* goal = grid->GetFieldBase();
    // Serves the log line only; a map without a live goal tile logs the invalid cell and the stage
    // still begins.
    const GridCell goalCell =
        PlayController::IsLive(goal) ? GameSceneManager::CellOfWorld(goal->get_position()) : GridCell::Invalid();
    // The party, the hidden enemies and the reveal entry are all in place before the stage begins.
    controller->stage.BeginStage();
    grid->StartSceneEnterFade();
    controller->stage.UnlockGoal();
    GameLog::Info(cv::Format(CV_LIT(u"Stage: a party of {0} on {1},{2}, {3} enemies, the goal on {4},{5}"),
                             units->get_Count(), start.x, start.y, hidden->get_Count(), goalCell.x, goalCell.y));
    cv::Str cells = cv::EmptyString();
    for (BattleUnit* enemy : *hidden)
        cells = cv::Concat({cells, CV_LIT(u" "), cv::Format(CV_LIT(u"{0},{1}"), enemy->GetCell().x, enemy->GetCell().y)});
    GameLog::Info(cv::Concat({CV_LIT(u"Stage: the enemies on"), cells}));
    if (PlayController::IsLive(field->bossTransform) && field->bossUnit != nullptr)
    {
        const GridCell at = GameSceneManager::CellOfWorld(field->bossTransform->get_position());
        GameLog::Info(cv::Format(CV_LIT(u"Stage: the boss {0} on {1},{2}"), field->bossUnit->modelName, at.x, at.y));
    }
    // The field's markers (treasures, shrines, event objects): their rows' ids and cells.
    cv::Str markers = cv::EmptyString();
    for (int32_t i = 0; i < field->eventMarkers->get_Count(); ++i)
        if (auto* marker = cv::As<FieldMarkerRecord>(field->eventMarkers->get_Item(i)))
            markers = cv::Concat({markers, cv::Format(CV_LIT(u" {0} on {1},{2}"), marker->id, marker->cell.x, marker->cell.y)});
    if (field->eventMarkers->get_Count() > 0)
        GameLog::Info(cv::Concat({CV_LIT(u"Stage: the markers"), markers}));
    // A list that already exists is kept, since it may hold cells that Update has yet to log.
    if (controller->visitedCells == nullptr)
        controller->visitedCells = cv::New<cv::List<GridPoint>>();
    return true;
}

// Compares the controller's present values with those last logged. Update calls it once a frame,
// so changes between two calls merge: a turn count going from 3 to 5 logs only turn 5.
void ServedStageBuilder::LogBattle()
{
    if (controller->turnCount != loggedTurn)
    {
        loggedTurn = controller->turnCount;
        GameLog::Info(cv::Format(CV_LIT(u"Stage: turn {0}"), loggedTurn));
    }
    // A null actor is ignored and does not reset `loggedActor`, so a unit that acts again after
    // such a gap gets no second line.
    if (controller->actingUnit != loggedActor && controller->actingUnit != nullptr)
    {
        loggedActor = controller->actingUnit;
        GameLog::Info(cv::Format(CV_LIT(u"Stage: {0} acts on {1},{2}"), loggedActor->GetDisplayName(), loggedActor->GetCell().x,
                                 loggedActor->GetCell().y));
    }
    BattleUnitList* units = BattleUnitList::get_Instance();
    if (loggedFallen == nullptr)
        loggedFallen = cv::New<cv::List<BattleUnit*>>();
    // Walks the field's enemies, null if Build stopped early, and then the battle's fallen units.
    // A unit found in both is logged once, because `loggedFallen` remembers it.
    for (cv::List<BattleUnit*>* side : {enemies, units->FallenUnits})
        for (int32_t i = 0; side != nullptr && i < side->get_Count(); ++i)
            if (BattleUnit* unit = side->get_Item(i); unit != nullptr && unit->FallenMark && !loggedFallen->Contains(unit))
            {
                loggedFallen->Add(unit);
                GameLog::Info(cv::Concat({CV_LIT(u"Stage: "), unit->GetDisplayName(), CV_LIT(u" falls")}));
            }
    // The controller's counts of reports sent and of control's returns: a line for each change.
    struct Count
    {
        // Pairs a controller count with the address of its logged copy, so the loop below can
        // write the new value back to the member.
        int32_t now;
        int32_t* logged;
        const char* line;
    };
    const Count counts[] = {{controller->turnReports, &loggedReports, "Stage: the turn report went out"},
                            {controller->controlReturns, &loggedReturns, "Stage: control returned"}};
    for (const Count& count : counts)
        if (count.now != *count.logged)
        {
            *count.logged = count.now;
            GameLog::Info(cv::Str(count.line));
        }
    if (controller->fieldEventsEntered != loggedEventsEntered)
    {
        loggedEventsEntered = controller->fieldEventsEntered;
        GameLog::Info(CV_LIT(u"Stage: the field event is entered"));
    }
    if (controller->fieldEventsClosed != loggedEventsClosed)
    {
        loggedEventsClosed = controller->fieldEventsClosed;
        SceneBehaviour07* field = controller->stageField;
        // The markers are counted when the line is written; a field that is gone counts as 0.
        GameLog::Info(cv::Format(CV_LIT(u"Stage: the field event closed, {0} markers on the field"),
                                 PlayController::IsLive(field) ? field->eventMarkers->get_Count() : 0));
    }
}

// Called through the field link with the cell to test. Enemies that join leave `hidden`, so a
// later call cannot engage them twice.
bool ServedStageBuilder::RevealAround(GridCell cell)
{
    if (hidden == nullptr)
        return false;
    const FieldLink& link = SceneBehaviour07::Link();
    BattleUnitList* units = BattleUnitList::get_Instance();
    int32_t joined = 0;
    // Runs backwards because entries are removed on the way: when B of A, B, C joins, C moves down
    // to index 1, which is already done, and the loop goes on to A at 0.
    for (int32_t i = hidden->get_Count() - 1; i >= 0; --i)
    {
        BattleUnit* enemy = hidden->get_Item(i);
        const GridCell at = enemy->GetCell();
        // Without the link's area function, or when it gives null, only a step onto the enemy's
        // own cell reveals it.
        cv::List<GridCell>* alert = link.areaCells != nullptr ? link.areaCells((*alertPatterns)[i], at) : nullptr;
        if (at != cell && (alert == nullptr || !alert->Contains(cell)))
            continue;
        units->EngageEnemy(enemy);
        hidden->RemoveAt(i);
        alertPatterns->RemoveAt(i);
        ++joined;
    }
    if (joined > 0)
        GameLog::Info(cv::Format(CV_LIT(u"Stage: {0} enemies join the battle at {1},{2}"), joined, cell.x, cell.y));
    return joined > 0;
}
}  // namespace Game
