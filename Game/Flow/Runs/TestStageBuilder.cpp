/*
 * Builds a playable stage out of the scene and the builder's settings, then follows the play in
 * the log. Awake decides whether the stage is a served one and may install a map loader, which
 * OnDestroy takes back. The first Update runs Build, which sets up field, profile, party,
 * companion and enemies before it begins the stage; later updates compare the controller's state
 * with the values logged last and write a line for what changed. The builder is also the
 * controller's target search and hands out the cells of its target list one by one.
 */
#include "Game/Flow/Runs/TestStageBuilder.h"

#include <algorithm>

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/NumberWords.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Common/SeededRandomSource.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayControllerTypes.h"
#include "Game/Flow/UserOptions.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Units/EnemyUnitModel.h"
#include "Game/Player/Stages/StageEnemyManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Player/Roster/PartyCollection.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Scene/Field/FieldMapController.h"
#include "Game/Server/Stores/ServerDataList.h"
#include "Kits/Corvic/Format.h"

#include <cstdio>
#include <string>
#include <vector>

namespace Game
{
namespace
{
// Widens each byte to one UTF-16 unit, which is right for ASCII only; text with other characters
// must not go through here.
cv::Str Utf16(const std::string& text)
{
    const std::u16string wide(text.begin(), text.end());
    return cv::Str(cv::NewString(wide.data(), static_cast<int32_t>(wide.size())));
}

// The cells of "x,y x,y ..."; a word that is not two numbers of a field cell ends the list.
std::vector<GridPoint> ParseCells(cv::Str text)
{
    std::vector<GridPoint> cells;
    std::string bad;
    for (const std::vector<int32_t>& cell : ReadNumberWords(text, 2, bad))
    {
        if (cell[0] < 0 || cell[1] < 0 || cell[0] >= GameSceneManager::kFieldSize || cell[1] >= GameSceneManager::kFieldSize)
        {
            // Shares the error line below with the words the reader rejects. The cells before the
            // bad one are kept: "3,4 -1,2 5,6" gives (3, 4) alone.
            bad = std::to_string(cell[0]) + "," + std::to_string(cell[1]);
            break;
        }
        cells.push_back({cell[0], cell[1]});
    }
    if (!bad.empty())
        GameLog::Error(cv::Concat({CV_LIT(u"TestStage: the target list \""), text, CV_LIT(u"\" holds a word that is no cell")}));
    return cells;
}

// A unit's standing point on a cell: the tile's top, or the ground's height where there is none.
Vector3f StandingPoint(GameSceneManager* field, GridPoint cell)
{
    const Vector3f at = GameSceneManager::WorldOfCell(cell);
    VexraEngine::Transform* tile = field->GetObjectByIndex(cell);
    return Vector3f(at.x, tile != nullptr ? tile->get_position().y : 0.0f, at.z);
}

// The sine and cosine of 45 degrees, half the angle of the turn, as a quaternion takes it. (0, k,
// 0, k) turns by 90 degrees about the y axis and (0, -k, 0, k) by 90 degrees the other way, so the
// party's and the enemies' models face opposite ways.
constexpr float kHalfTurn = 0.70710677f;

// The leader's skill of a battle: the master rows' test skill in its first slot (the one the slot
// choice takes), at the level whose strike overkills the test enemy, unless it holds it already;
// its other slots keep their skills.
void GiveTestSkill(CharacterUnitModel* model)
{
    // A new list is filled, so the model's own stays untouched while it is read and also when the
    // early return finds the skill there. Held skills 7, 8 and 9 become the test skill, 8 and 9;
    // with no held skills the list gets the test skill alone.
    auto* ids = cv::New<cv::List<int32_t>>();
    if (cv::List<int32_t>* held = model->skillIds)
        for (int32_t id : *held)
        {
            if (id == TestStageBuilder::kLeaderSkill)
                return;
            if (ids->get_Count() < CharacterUnitModel::kSlotCount)
                ids->Add(id);
        }
    if (ids->get_Count() == 0)
        ids->Add(TestStageBuilder::kLeaderSkill);
    else
        (*ids)[0] = TestStageBuilder::kLeaderSkill;
    model->SetSkills(ids);
    if (UserUnitData* data = model->get_Data())
        (*data->SkillLevels())[0] = TestStageBuilder::kLeaderSkillLevel;
}

// The rolls of a seeded battle (battleSeed): installed for the rest of the run.
SeededRandomSource gBattleRolls(0);

// The units of the player's current party (its filled slots): a served stage's party.
int32_t ServedPartyCount()
{
    // Without a current party the count is 0, which Build raises to 1.
    UnitParty* party = UnitRosterManager::get_Instance()->GetCurrentParty();
    return party != nullptr ? party->FilledSlotCount() : 0;
}

// The test stage's map loader: its chunks are in the scene, there is nothing to load.
void LoadPlacedStage(SceneBehaviour07*, cv::Str, cv::Str, FieldBuilder) {}
}  // namespace

void TestStageBuilder::Awake()
{
    // Set before the state code is read below, so that servedStage follows from the new code.
    if (playServed != 0)
        UserProfile::get_Instance()->SetStateCode(kServedStateCode, false);
    const int32_t kind = UserProfile::get_Instance()->GetStateCode();
    servedStage = kind == 1 || kind == 4;
    FieldLink link = SceneBehaviour07::Link();
    // A loader that is already installed is kept; only an empty entry is filled.
    if (!servedStage || link.loadMap != nullptr)
        return;
    link.loadMap = &LoadPlacedStage;
    SceneBehaviour07::SetLink(link);
    // Remembers that the entry is this builder's, so that OnDestroy does not clear one it never
    // set.
    placedMapLoader = true;
}

void TestStageBuilder::OnDestroy()
{
    // The flag tells that this builder installed the loader, the comparison that nothing has
    // replaced it since. Both must hold before the entry is cleared.
    if (!placedMapLoader || SceneBehaviour07::Link().loadMap != &LoadPlacedStage)
        return;
    FieldLink link = SceneBehaviour07::Link();
    link.loadMap = nullptr;
    SceneBehaviour07::SetLink(link);
    placedMapLoader = false;
}

void TestStageBuilder::Update()
{
    if (!built)
    {
        // Set before the call, so a Build that gives up with an error is not tried again on the
        // next frame.
        built = true;
        Build();
        return;
    }
    if (controller == nullptr || !PlayController::IsLive(controller))
        return;
    // The index carries over between frames, so several cells entered in one frame are all logged,
    // in order. This relies on the list only growing: after a clear, nothing would be logged until
    // it passed the old count.
    if (controller->visitedCells != nullptr)
        for (; loggedCells < controller->visitedCells->get_Count(); ++loggedCells)
        {
            const GridPoint cell = (*controller->visitedCells)[loggedCells];
            GameLog::Info(Utf16("TestStage: cell " + std::to_string(cell.x) + "," + std::to_string(cell.y)));
        }
    if (controller->isDark != loggedDark)
    {
        loggedDark = controller->isDark;
        GameLog::Info(Utf16(loggedDark ? "TestStage: dark on" : "TestStage: dark off"));
    }
    LogBattle();
    if (controller->resultRequested && !loggedEnd)
    {
        loggedEnd = true;
        GameLog::Info(CV_LIT(u"TestStage: the stage ended"));
    }
    // Automatic play plans its next move once the party stands (the field logic's part).
    UserOptions* options = UserOptions::get_Instance();
    BattleUnit* leader = BattleUnitList::get_Instance()->GetAt(0);
    // When no move can be started, automatic play is stopped instead of being tried again on each
    // frame.
    if (options->IsAutoActive() && !controller->resultRequested && leader != nullptr && !leader->get_Flag2() &&
        controller->pathLength == 0 && !controller->playPaused)
        if (!options->StartAutoMove())
            options->StopAuto();
}

void TestStageBuilder::Build()
{
    controller = PlayController::FindTagged();
    if (controller == nullptr)
    {
        GameLog::Error(CV_LIT(u"TestStage: the scene has no play controller (tag \"PlayController\")"));
        return;
    }
    // The three served settings are taken together or not at all: without served enemy cells the
    // builder's own reveal cells and seed stay too.
    if (servedStage && !cv::Str::IsNullOrEmpty(servedEnemyCells))
    {
        enemyCells = servedEnemyCells;
        revealCells = servedRevealCells;
        battleSeed = servedBattleSeed;
    }
    const int32_t wanted = servedStage ? ServedPartyCount() : partyCount;
    const int32_t count = wanted < 1 ? 1 : wanted > kMaxParty ? kMaxParty : wanted;
    // The party stands in a row towards smaller x with the companion behind it. With startX 10 and
    // three units they take 10, 9 and 8 and the companion 7, so testing the two ends covers the
    // cells between them.
    if (!GameSceneManager::InField(startX - count, startY) || !GameSceneManager::InField(startX, startY))
    {
        GameLog::Error(Utf16("TestStage: the party of " + std::to_string(count) + " on " + std::to_string(startX) + "," +
                             std::to_string(startY) + " and its companion do not fit the field"));
        return;
    }
    GameSceneManager* field = GameSceneManager::GetInstance();
    field->ScanField(nullptr);
    for (int32_t row = 0; row < GameSceneManager::kChunkCount; ++row)
        for (int32_t col = 0; col < GameSceneManager::kChunkCount; ++col)
        {
            const std::string name = "Chunk" + std::to_string(row) + "_" + std::to_string(col);
            if (VexraEngine::GameObject* chunk = VexraEngine::GameObject::Find(Utf16(name)))
                field->SetChunkObject(row, col, chunk);
        }
    const GridPoint start{startX, startY};
    field->ShowChunksAround(start);

    // A profile that is not loaded gets an empty record, as a served player's login would load one.
    UserProfile* profile = UserProfile::get_Instance();
    if (!profile->loaded)
    {
        // Only the missing parts are created, so a record that is already there keeps its data.
        if (profile->levelInfo == nullptr)
            profile->levelInfo = cv::New<PlayerLevelInfo>();
        if (profile->levelInfo->record == nullptr)
            profile->levelInfo->record = cv::New<UserProfileData>();
        profile->loaded = true;
    }
    // A served stage without playServed matches neither branch and keeps the mode the profile
    // already has.
    if (!servedStage)
        profile->SetModeCode(playMode);
    else if (playServed != 0)
        profile->SetModeCode(kRegisteredPlayMode);

    BattleUnitList* units = BattleUnitList::get_Instance();
    // Emptied first, so that the first unit added below is the one GetAt(0) returns as the leader.
    units->Clear();
    auto* models = cv::New<cv::List<CharacterUnitModel*>>();
    for (int32_t i = 0; i < count; ++i)
    {
        VexraEngine::Transform* body = field->InstantiateResourceAtRoot(Utf16("Stage/Party" + std::to_string(i)));
        // A missing body ends the party here but not the stage, which goes on with the units made
        // so far.
        if (body == nullptr)
            break;
        const GridPoint cell{startX - i, startY};
        body->set_position(StandingPoint(field, cell));
        if (VexraEngine::Transform* model = body->get_childCount() > 0 ? body->GetChild(0) : nullptr)
            model->set_localRotation(Quaternionf(0, kHalfTurn, 0, kHalfTurn));
        CharacterUnitModel* model = nullptr;
        // Models are made only for a stage with enemies. Otherwise the unit is added with a null
        // model, and the steps below that test for one (name, stats, hit point limit, skill
        // marker) are passed over.
        if (!cv::Str::IsNullOrEmpty(enemyCells))
        {
            model = CharacterUnitModel::Create(0, kPartyCharacters[i], 0, 0, 5, 0);
            // The unit's key in party order, which its slot and its messages on the field go by.
            if (model != nullptr)
                model->unitKey = i + 1;
            if (i == 0 && model != nullptr)
                GiveTestSkill(model);
        }
        if (model != nullptr)
            models->Add(model);
        BattleUnit* unit = units->Add(model, 0, cell);
        unit->hitPoints = unit->maxHitPoints = 100;
        unit->AreaCode = kPartyReach;
        if (model != nullptr)
        {
            unit->NameText = Utf16("Party" + std::to_string(i));
            unit->stats.RefreshStats();
        }
        // Comes after RefreshStats, because it reads the refreshed hit points. It can only lower
        // them: a limit of 30 turns 250 into 30, while a limit of 500 leaves 250.
        if (partyHitPoints > 0 && model != nullptr)
            unit->SetHp(std::min(partyHitPoints, unit->GetHp()));
        unit->root = body;
        // The same point as the body's position, so the unit starts out already at its move
        // target.
        unit->moveTarget = body->get_position();
        // The test skill's slot object in the leader's first slot, kept hidden until an area shows it.
        if (i == 0 && model != nullptr)
            if (VexraEngine::Transform* marker = field->InstantiateResourceAtRoot(
                    servedStage ? CV_LIT(kServedSkillMarker) : CV_LIT(kLeaderSkillMarker)))
            {
                marker->get_gameObject()->SetActive(false);
                (*unit->SlotMarkers)[0] = marker->get_gameObject();
            }
    }
    // The party's views stand: the field's display makes their slots, as a served stage's field does.
    if (controller->fieldMessages != nullptr)
        controller->fieldMessages->BuildPartySlots(models);
    if (VexraEngine::Transform* companion = field->InstantiateResourceAtRoot(CV_LIT(u"Stage/Companion")))
    {
        const GridPoint cell{startX - count, startY};
        companion->set_position(StandingPoint(field, cell));
        companion->set_localRotation(Quaternionf(0, kHalfTurn, 0, kHalfTurn));
        controller->companionTransform = companion;
        controller->companionParticles = companion->GetComponentInChildren<VexraEngine::ParticleSystem>();
        controller->companionCell = cell;
        controller->companionHeight = companion->get_position().y;
    }
    // Done before BeginStage, so the enemies, traps and reveal cells are in place when the stage
    // starts.
    BuildEnemies();
    // The stage's darkness flag, which the stage's start reads.
    DataRecordSet::get_Instance()->darkStage = darkStage != 0;
    if (controller->visitedCells == nullptr)
        controller->visitedCells = cv::New<cv::List<GridPoint>>();
    // From here on GetLeaderPosition, GetLeaderAnchor and FindNextTarget answer for the
    // controller's search; set before the stage begins and before automatic play is switched on.
    controller->targetSearch = this;
    controller->stage.BeginStage();
    // The stage's start covered the frame (the controller's Start): the enter fade shows the stage,
    // as the loading scene leaves it to the field.
    field->StartSceneEnterFade();
    if (unlockGoal != 0)
        controller->stage.UnlockGoal();
    GameLog::Info(Utf16("TestStage: a party of " + std::to_string(units->get_Count()) + " on " + std::to_string(startX) +
                        "," + std::to_string(startY) + ", play mode " + std::to_string(PlayWalk::PlayMode())));
    if (autoPlay != 0)
    {
        // The stored automatic-play option and the items it spends (the served stage's data).
        ServerDataList::get_Instance()->SetValue(UserOptions::AutoItemKey(), autoPlay);
        // Comes last, when the stored value above is set and the stage has begun.
        controller->stage.ToggleAutoPlay();
    }
}

Vector3f TestStageBuilder::GetLeaderPosition()
{
    BattleUnit* leader = BattleUnitList::get_Instance()->GetAt(0);
    // The leader's body can be gone while the unit is still listed, so it is tested too; the
    // origin stands for no position.
    return leader != nullptr && PlayController::IsLive(leader->root) ? leader->root->get_position() : Vector3f::zero;
}

System::Object* TestStageBuilder::GetLeaderAnchor()
{
    BattleUnit* leader = BattleUnitList::get_Instance()->GetAt(0);
    return leader != nullptr ? leader->field.GetModel() : nullptr;
}

FieldTarget* TestStageBuilder::FindNextTarget(GridCell, Vector3f)
{
    // The text is read again on each call and nextTarget alone remembers the progress, whatever
    // cell and position are passed in. "4,5 6,5" gives (4, 5), then (6, 5), then null.
    const std::vector<GridPoint> cells = ParseCells(autoTargets);
    if (nextTarget >= static_cast<int32_t>(cells.size()))
        return nullptr;
    const GridPoint cell = cells[static_cast<size_t>(nextTarget++)];
    FieldTarget* target = cv::New<FieldTarget>();
    target->cell = cell;
    target->position = GameSceneManager::WorldOfCell(cell);
    return target;
}

void TestStageBuilder::BuildEnemies()
{
    const std::vector<GridPoint> cells = ParseCells(enemyCells);
    // Leaves the enemies list null, which LogBattle takes as a stage without a battle.
    if (cells.empty())
        return;
    if (battleSeed != 0)
    {
        // The source is handed over by pointer, so it lives at file level, where it outlasts this
        // builder. A seed of 0 leaves the present source in place.
        gBattleRolls = SeededRandomSource(static_cast<uint64_t>(battleSeed));
        RandomUtil::SetSource(&gBattleRolls);
    }
    GameSceneManager* field = GameSceneManager::GetInstance();
    BattleUnitList* units = BattleUnitList::get_Instance();
    enemies = cv::New<cv::List<BattleUnit*>>();
    // Made together with the enemies list, because LogBattle tests only that one before it uses
    // both.
    loggedFallen = cv::New<cv::List<BattleUnit*>>();
    // The table of enemy ids sets the limit: cells beyond its length get no enemy.
    for (size_t i = 0; i < cells.size() && i < std::size(kEnemyIds); ++i)
    {
        VexraEngine::Transform* body = field->InstantiateResourceAtRoot(Utf16("Stage/Enemy" + std::to_string(i)));
        if (body == nullptr)
            break;
        body->set_position(StandingPoint(field, cells[i]));
        if (VexraEngine::Transform* model = body->get_childCount() > 0 ? body->GetChild(0) : nullptr)
            model->set_localRotation(Quaternionf(0, -kHalfTurn, 0, kHalfTurn));
        // The stage's enemy store holds the model (the turn report names the defeated ones).
        // (The model keeps its uid as its key: the unit lists tell enemies apart by it.)
        auto* model = cv::New<EnemyUnitModel>(int64_t{kEnemyUid + int64_t(i)}, kEnemyIds[i]);
        StageEnemyManager::get_Instance()->enemies->Add(model);
        auto* unit = cv::New<BattleUnit>();
        unit->SetController(model);
        unit->IsEnemy = true;
        unit->AreaCode = model->get_EnemyRow() != nullptr ? model->get_EnemyRow()->reachPattern : kPartyReach;
        // Enemy-driven (a unit of the second kind).
        unit->kind = 2;
        unit->set_CellRaw(cells[i]);
        unit->root = body;
        unit->moveTarget = body->get_position();
        unit->NameText = Utf16("Enemy" + std::to_string(i));
        unit->stats.RefreshStats();
        // Engaged only when cell, body, name and stats are set, so the list receives a complete
        // unit.
        units->EngageEnemy(unit);
        enemies->Add(unit);
        // Hidden until LogBattle sees the battle mode and shows the bodies.
        body->get_gameObject()->SetActive(false);
    }
    // The first enemy's traps, each with its mark on the tile.
    for (const GridPoint& cell : ParseCells(trapCells))
    {
        // A trap needs the first enemy as its owner, so without enemies none are laid.
        if (enemies->get_Count() == 0)
            break;
        auto* trap = cv::New<CellTrapRecord>();
        trap->cell = cell;
        trap->owner = (*enemies)[0];
        trap->power = float(trapPower);
        if (controller->cellTraps == nullptr)
            controller->cellTraps = cv::New<cv::List<CellTrapRecord*>>();
        controller->cellTraps->Add(trap);
        if (VexraEngine::Transform* mark = field->InstantiateResourceAtRoot(CV_LIT(kTrapMark)))
            mark->set_position(StandingPoint(field, cell));
        GameLog::Info(cv::Format(CV_LIT(u"TestStage: a trap on {0},{1}"), cell.x, cell.y));
    }
    if (controller->stageField != nullptr)
    {
        // A new list replaces the earlier one, so an empty setting leaves no reveal cells.
        controller->stageField->revealCells = cv::New<cv::List<GridPoint>>();
        for (const GridPoint& cell : ParseCells(revealCells))
            controller->stageField->revealCells->Add(cell);
    }
}

void TestStageBuilder::LogBattle()
{
    if (enemies == nullptr)
        return;
    // The flag limits the showing of the bodies to one time as well, so an enemy hidden later in
    // the battle is not brought back.
    if (controller->battleMode && !loggedReveal)
    {
        loggedReveal = true;
        for (BattleUnit* enemy : *enemies)
            enemy->root->get_gameObject()->SetActive(true);
        GameLog::Info(Utf16("TestStage: " + std::to_string(enemies->get_Count()) + " enemies revealed"));
    }
    // Compares a running count, so two reports within one frame give one line.
    if (controller->turnReports != loggedReports)
    {
        loggedReports = controller->turnReports;
        GameLog::Info(CV_LIT(u"TestStage: the turn report went out"));
    }
    if (controller->controlReturns != loggedReturns)
    {
        loggedReturns = controller->controlReturns;
        GameLog::Info(CV_LIT(u"TestStage: control returned"));
    }
    if (controller->turnCount != loggedTurn)
    {
        loggedTurn = controller->turnCount;
        GameLog::Info(Utf16("TestStage: turn " + std::to_string(loggedTurn)));
    }
    // A null actor is neither logged nor remembered, so a unit that acts again after a pause
    // without an actor gets no second line.
    if (controller->actingUnit != loggedActor && controller->actingUnit != nullptr)
    {
        loggedActor = controller->actingUnit;
        GameLog::Info(cv::Concat({CV_LIT(u"TestStage: "), loggedActor->GetDisplayName(), CV_LIT(u" acts")}));
    }
    // The list holds pairs of number and style. Testing for the second entry leaves a half-written
    // pair for a later frame: with five entries two pairs are logged and the index waits at 4.
    if (cv::List<int32_t>* numbers = controller->shownNumbers)
        for (; loggedNumbers + 1 < numbers->get_Count(); loggedNumbers += 2)
            GameLog::Info(Utf16("TestStage: number " + std::to_string((*numbers)[loggedNumbers]) + " style " +
                                std::to_string((*numbers)[loggedNumbers + 1])));
    BattleUnitList* units = BattleUnitList::get_Instance();
    // The builder's own list keeps enemies after they fall, and FallenUnits adds units outside it.
    // A unit found in both is logged once, because loggedFallen remembers it.
    for (cv::List<BattleUnit*>* side : {enemies, units->FallenUnits})
        for (BattleUnit* unit : *side)
            if (unit != nullptr && unit->FallenMark && !loggedFallen->Contains(unit))
            {
                loggedFallen->Add(unit);
                GameLog::Info(cv::Concat({CV_LIT(u"TestStage: "), unit->GetDisplayName(),
                                          unit->destroyedOutright ? CV_LIT(u" falls outright") : CV_LIT(u" falls")}));
            }
}
}  // namespace Game
