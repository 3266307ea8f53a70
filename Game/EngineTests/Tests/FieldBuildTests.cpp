// The battle field's builders on small fixture maps over the scene manager's real grid: the
// standard build (the enemies on their cells, the boss, the start area, an empty list handed over),
// the spread of enemies around the event markers, the props bounded by the free cells, the guard
// of one entry, the bad content (no tiles, no map row, a model without prefab) and the gate and
// formation fields.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Game/EngineTests/Tests/BundleObjectSweep.h"
#include "Game/EngineTests/Tests/CapturedLog.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/ReadyProfile.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Common/SeededRandomSource.h"
#include "Game/Data/Stages/StageDraws.h"
#include "Game/Flow/Field/FieldStageLinks.h"
#include "Game/Flow/Field/ServedStageBuilder.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Units/EnemyUnitModel.h"
#include "Game/Player/Roster/PartyCollection.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Battle/BattleUnitList.h"
#include "Game/Player/Stages/FieldRegistry.h"
#include "Game/Scene/Field/FieldUnitViews.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Common/GameLog.h"
#include "Game/Scene/Field/FieldBuildNames.h"
#include "Game/Scene/Field/FieldGround.h"
#include "Game/Scene/Field/FieldMapController.h"
#include "Game/Scene/Audio/SoundManager.h"
#include "Game/Scene/Field/FieldNames.h"
#include "Game/Scene/GridCellTile.h"
#include "Game/Scene/SceneObjects.h"
#include "Game/UI/Scenario/SceneObjectController.h"
#include "Game/UI/Screens/Misc/AreaSelectRules.h"
#include "Kits/Corvic/Runtime.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Runtime/PlayerDataWriter/PlayerDataFixture.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/RenderLoop/RenderSettings.h"
#include "Kits/Corvic/Scanned.h"

namespace FieldBuildTests
{
using Game::FieldBuildLink;
using Game::FieldEnemyPlacement;
using Game::FieldLink;
using Game::FieldObjectRef;
using Game::GameSceneManager;
using Game::GridCell;
using Game::SceneBehaviour07;

// What the builders asked, and the stage's numbers the test gives.
struct Recorded
{
    bool mapRow = true;
    int specialKind = 0, units = 0, boss = 0, commits = 0, ready = 0, throwAt = -1, views = 0, sounds = 0;
    int stepCount = 0, formationMembers = 0;
    std::vector<GridCell> offsets, formationCells;
    std::vector<std::string> messages, reports;
    std::vector<std::vector<GridCell>> anchorCells;
    std::vector<Vector3f> rays;
    std::set<std::pair<int, int>> groundHits;
    bool eventStage = false;
    int missionSlot1 = 0, firstValue = 0, eventValue = 0, poolId = 0, scenarioStep = 0, passedUpTo = 0;
    std::vector<int> missionAdds;
    std::vector<GridCell> blocked, reserved;
    bool reservedKindThree = false;
    VexraEngine::Transform* exit = nullptr;
    GridCell exitCell = GridCell::Invalid();
    cv::ScannedVector<VexraEngine::Transform*> movedCellObjects, putOnCell;
    int attribute = 0;
    bool anchorsHeld = false;
    int stageKind = 0, firstKind = 0;
    std::string previousName;
};
Recorded& Rec()
{
    static Recorded recorded;
    return recorded;
}

// The stage's lists, each under a strong handle (Rec().lists holds the four).
struct StageLists
{
    cv::List<FieldEnemyPlacement*>* main;
    cv::List<FieldEnemyPlacement*>* special;
    cv::List<FieldObjectRef*>* events;
    cv::List<GridCell>* props;
};
std::vector<uint32_t>& ListHandles()
{
    static std::vector<uint32_t> handles;
    return handles;
}
StageLists* Lists()
{
    static StageLists lists;
    const auto& h = ListHandles();
    lists = StageLists{static_cast<cv::List<FieldEnemyPlacement*>*>(cv::HandleTarget(h[0])),
                       static_cast<cv::List<FieldEnemyPlacement*>*>(cv::HandleTarget(h[1])),
                       static_cast<cv::List<FieldObjectRef*>*>(cv::HandleTarget(h[2])),
                       static_cast<cv::List<GridCell>*>(cv::HandleTarget(h[3]))};
    return &lists;
}
void MakeLists()
{
    ListHandles() = {cv::NewStrongHandle(cv::New<cv::List<FieldEnemyPlacement*>>()),
                     cv::NewStrongHandle(cv::New<cv::List<FieldEnemyPlacement*>>()),
                     cv::NewStrongHandle(cv::New<cv::List<FieldObjectRef*>>()),
                     cv::NewStrongHandle(cv::New<cv::List<GridCell>>())};
}
void FreeLists()
{
    for (uint32_t handle : ListHandles())
        cv::FreeHandle(handle);
    ListHandles().clear();
}

GameSceneManager* Grid() { return GameSceneManager::GetInstance(); }

FieldLink GridLink()
{
    FieldLink link;
    Game::FieldStageLinks::SetGridEntries(link);
    link.fieldReady = [](VexraEngine::MonoBehaviour*) { ++Rec().ready; };
    link.stageInfo = [] {
        Game::FieldStageInfo info;
        info.stageKind = Rec().stageKind;
        return info;
    };
    return link;
}

FieldBuildLink StageLink()
{
    FieldBuildLink link;
    Game::FieldStageLinks::SetGridEntries(link);
    link.findMapRecord = [](bool, cv::Str, int32_t* time, int32_t* fog) {
        *time = 2;
        *fog = 40;
        return Rec().mapRow;
    };
    link.specialKind = [] { return Rec().specialKind; };
    link.mainList = [] { return Lists()->main; };
    link.specialList = [] { return Lists()->special; };
    link.eventList = [] { return Lists()->events; };
    link.prepareProps = [] { return Lists()->props; };
    link.commitPlacements = [] { ++Rec().commits; };
    link.showMessage = [](cv::Str key) { Rec().messages.push_back(Utf8Of(key)); };
    link.reportError = [](cv::Str text, SceneBehaviour07*) { Rec().reports.push_back(Utf8Of(text)); };
    link.createEnemyView = [](SceneBehaviour07*, FieldEnemyPlacement*, VexraEngine::Transform* t, GridCell) -> System::Object* {
        if (Rec().views++ == Rec().throwAt)
            cv::Throw(cv::NewException(System::InvalidOperationException::StaticClass(), "the view failed"));
        return t;
    };
    link.addUnit = [](System::Object*) { ++Rec().units; };
    link.setBossUnit = [](System::Object*) { ++Rec().boss; };
    link.unitCount = [] { return Rec().units + Rec().boss; };
    link.eventStepCount = [] { return Rec().stepCount; };
    link.formationAttribute = [] { return Rec().attribute; };
    link.hasAnchorCells = [] { return Rec().anchorsHeld; };
    link.applyAnchorCells = [](cv::List<GridCell>* cells, GridCell exit) {
        Rec().exitCell = exit;
        std::vector<GridCell> copy;
        for (int32_t i = 0; i < cells->get_Count(); ++i)
            copy.push_back(cells->get_Item(i));
        Rec().anchorCells.push_back(copy);
    };
    link.putOnCell = [](VexraEngine::Transform* t, GridCell c) {
        Rec().putOnCell.push_back(t);
        t->set_position(GameSceneManager::WorldOfCell(c));
    };
    link.moveCellChild = [](VexraEngine::Transform* cellObject, Vector3f) { Rec().movedCellObjects.push_back(cellObject); };
    link.formationCount = [] { return static_cast<int32_t>(Rec().offsets.size()); };
    link.formationOffset = [](int32_t i) { return Rec().offsets[static_cast<size_t>(i)]; };
    link.raycastHitsLayer = [](int32_t, Vector3f p, int32_t) {
        Rec().rays.push_back(p);
        return Rec().groundHits.count({static_cast<int>(p.x), static_cast<int>(p.z)}) > 0;
    };
    link.isEventStage = [] { return Rec().eventStage; };
    link.exitObject = [] { return Rec().exit; };
    link.missionSlot = [](int32_t k) { return k == 1 ? Rec().missionSlot1 : 0; };
    link.firstRecordValue = [] { return Rec().firstValue; };
    link.firstRecordKind = [] { return Rec().firstKind; };
    link.previousStageRecordName = [] { return Rec().previousName.empty() ? cv::Str() : cv::Str(Rec().previousName.c_str()); };
    link.firstRecordEventValue = [] { return Rec().eventValue; };
    link.poolRecordId = [] { return Rec().poolId; };
    link.addMissionSlot = [](int32_t k) { Rec().missionAdds.push_back(k); };
    link.findScenarioStep = [](cv::Str) { return Rec().scenarioStep; };
    link.scenarioPassed = [](int32_t n) { return n <= Rec().passedUpTo; };
    link.blockCell = [](GridCell c) {
        Rec().blocked.push_back(c);
        Grid()->MarkCellBlocked(c);
    };
    link.reserveCellsPass = [](SceneBehaviour07*, bool kindThree, cv::List<GridCell>* cells) {
        Rec().reservedKindThree = kindThree;
        for (int32_t i = 0; i < cells->get_Count(); ++i)
            Rec().reserved.push_back(cells->get_Item(i));
    };
    link.placeFormationMember = [](SceneBehaviour07*, int32_t, GridCell cell, Vector3f) {
        Rec().formationCells.push_back(cell);
        return true;
    };
    return link;
}

class FieldBuildTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_RenderSettings = Object::Produce<::RenderSettings>();
        SetGameManager(kRenderSettings, m_RenderSettings);
        m_Resources = Object::Produce<ResourceManager>();
        SetGameManager(kResourceManager, m_Resources);
        Rec() = Recorded{};
        MakeLists();
        SceneBehaviour07::SetLink(GridLink());
        SceneBehaviour07::SetBuildLink(StageLink());
        GetGlobalRand().SetSeed(1);
        for (const char* path : {"field/enemies/box", "field/boss/king", "field/markers/7", "field/markers/8",
                                 "field/gates/gate", "field/markers/mission1", "field/markers/403286",
                                 "field/markers/403287", "field/markers/55", "field/indicators/exit",
                                 "field/indicators/special"})
            m_Resources->AddEntry(path, Native(Made(MakeSceneChild(nullptr, "Prefab")))->GetInstanceID());
    }
    void TearDown() override
    {
        for (uint32_t handle : m_Made)
        {
            VexraEngine::Object::DestroyImmediate(static_cast<VexraEngine::GameObject*>(cv::HandleTarget(handle)));
            cv::FreeHandle(handle);
        }
        m_Made.clear();
        for (uint32_t handle : m_Kept)
            cv::FreeHandle(handle);
        m_Kept.clear();
        FreeLists();
        SceneBehaviour07::SetLink(FieldLink{});
        SceneBehaviour07::SetBuildLink(FieldBuildLink{});
        SetGameManager(kResourceManager, nullptr);
        Object::Delete(m_Resources);
        SetGameManager(kRenderSettings, nullptr);
        Object::Delete(m_RenderSettings);
        FieldSceneTest::TearDown();
    }
    VexraEngine::GameObject* Made(VexraEngine::GameObject* object)
    {
        m_Made.push_back(cv::NewStrongHandle(object));
        return object;
    }
    // Ground tiles over the square [x0, x1] x [y0, y1] named `name`, scanned into the grid.
    void Ground(int x0, int y0, int x1, int y1, const char* name = "Ground")
    {
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                Made(static_cast<VexraEngine::GameObject*>(Wrap(MakeTile(x, y, GameSceneManager::kGroundLayer, name))));
        Grid()->ScanField(nullptr);
    }
    // A map root with a variant container of two variants, the first over cell (5, 5).
    VexraEngine::Transform* Map()
    {
        VexraEngine::GameObject* root = Made(MakeSceneChild(nullptr, "Map"));
        VexraEngine::Transform* container = MakeSceneChild(root->get_transform(), Game::FieldNames::kVariantContainer)->get_transform();
        for (int i = 0; i < 2; ++i)
            MakeSceneChild(container, ("V" + std::to_string(i)).c_str())->get_transform()->set_position(Vector3f(-25.0f + i, 0.0f, -25.0f));
        return root->get_transform();
    }
    SceneBehaviour07* Field()
    {
        VexraEngine::GameObject* object = Made(MakeSceneChild(nullptr, "Field"));
        auto* field = object->AddComponent<SceneBehaviour07>();
        m_Kept.push_back(cv::NewStrongHandle(field));
        field->playKind = 1;
        field->playController = field;  // stands for the play controller the hand-over tells
        return field;
    }
    FieldEnemyPlacement* Enemy(const char* model, int kind = 0)
    {
        auto* record = cv::New<FieldEnemyPlacement>();
        record->modelName = cv::Str(model);
        record->dataKind = kind;
        Lists()->main->Add(record);
        return record;
    }
    std::vector<uint32_t> m_Made, m_Kept;
    ::RenderSettings* m_RenderSettings = nullptr;
    ResourceManager* m_Resources = nullptr;
};

std::string CellText(GridCell c) { return std::to_string(c.x) + "," + std::to_string(c.y); }
// An error, an assertion or an exception the log took: the engine's mode bits, or a script's
// (Bindings/DebugBindings.cpp: 0x100 an error, 0x200000 an assertion).
bool IsErrorLine(const CapturedMessage& m)
{
    return (m.mode & (kLogModeError | kLogModeAssert | kLogModeException | 0x100u | 0x200000u)) != 0;
}
// Whether a captured line holds the text, and how often it does.
int Occurrences(const LogCapture& log, const std::string& part)
{
    int count = 0;
    for (const auto& message : log.Messages())
        count += message.message.find(part) != std::string::npos ? 1 : 0;
    return count;
}
bool Logged(const LogCapture& log, const std::string& part) { return Occurrences(log, part) > 0; }

TEST_F(FieldBuildTest, TheStandardBuildPutsEachEnemyOnItsCellsStandingPointAndHandsOver)
{
    Ground(0, 0, 11, 11);
    Enemy("Box")->SetCell({3, 3});
    Enemy("Box");
    Enemy("Box", 1);
    Enemy("Box");
    auto* boss = cv::New<FieldEnemyPlacement>();
    boss->modelName = cv::Str("King");
    Lists()->special->Add(boss);
    SceneBehaviour07* field = Field();
    VexraEngine::Transform* map = Map();
    field->BuildStandardField(map);

    EXPECT_EQ(Utf8Of(field->mapVariant->get_name()), "V0") << "of two variants the first";
    EXPECT_TRUE(field->fieldReady);
    EXPECT_EQ(Rec().ready, 1);
    EXPECT_EQ(Rec().units, 3) << "the kind-1 record is never placed";
    EXPECT_EQ(Rec().boss, 1);
    EXPECT_FALSE(Lists()->main->get_Item(2)->placed);
    EXPECT_TRUE((Lists()->main->get_Item(0)->Cell() == GridCell{3, 3})) << "a fixed position is kept";
    std::set<std::string> cells;
    for (int i : {0, 1, 3})
    {
        FieldEnemyPlacement* record = Lists()->main->get_Item(i);
        ASSERT_TRUE(record->placed) << i;
        cells.insert(CellText(record->Cell()));
        EXPECT_FALSE(Grid()->IsCellFree(record->Cell())) << "an enemy's cell leaves the free cells";
    }
    EXPECT_EQ(cells.size(), 3u) << "one enemy a cell";
    // Cell (x, y) stands at world (x - 30, top, y - 30); the boss's at its spawn cell.
    ASSERT_NE(field->bossTransform, nullptr);
    const Vector3f at = field->bossTransform->get_position();
    const GridCell bossCell = boss->Cell();
    EXPECT_NEAR(at.x, bossCell.x - 30.0f, 1e-4f);
    EXPECT_NEAR(at.z, bossCell.y - 30.0f, 1e-4f);
    EXPECT_NEAR(at.y, 0.5f, 1e-4f) << "the top of the tile's collider";
    EXPECT_TRUE(Grid()->IsCellFree({5, 5})) << "the start area is given back";
    EXPECT_GE(Rec().commits, 1);
}

TEST_F(FieldBuildTest, AnEmptyPlacementListIsHandedOverAsAnEmptyField)
{
    Ground(0, 0, 11, 11);
    SceneBehaviour07* field = Field();
    field->propPrefabs->Add(Made(MakeSceneChild(nullptr, "Prop")));
    Lists()->props->Add(GridCell::Invalid());
    LogCapture log;
    field->BuildStandardField(Map());
    EXPECT_TRUE(field->fieldReady) << "the play flow ends the stage";
    EXPECT_EQ(Rec().ready, 1);
    EXPECT_EQ(field->propCount, 1) << "props are still placed";
    EXPECT_TRUE(Logged(log, "the field has no units; it is handed over empty")) << log.Console();
}

TEST_F(FieldBuildTest, EnemiesGatherAroundTheMarkersGroupByGroupAndThePassStopsAfterTheLast)
{
    struct Case
    {
        int markers, enemies;
    };
    for (const Case c : {Case{1, 9}, Case{2, 12}, Case{3, 7}})
        for (uint32_t seed = 1; seed <= 6; ++seed)
        {
            SCOPED_TRACE(std::to_string(c.markers) + " markers, " + std::to_string(c.enemies) + " enemies, seed " +
                         std::to_string(seed));
            TearDown();
            SetUp();
            GetGlobalRand().SetSeed(seed);
            Ground(0, 0, 29, 29);
            for (int m = 0; m < c.markers; ++m)
                Lists()->events->Add(FieldObjectRef::Make(5, 100 + m, cv::Str(m % 2 ? "8" : "7")));
            for (int e = 0; e < c.enemies; ++e)
                Enemy("Box");
            SceneBehaviour07* field = Field();
            field->mapRoot = Map();
            const int placed = field->DistributeEventMarkers();
            ASSERT_EQ(field->eventMarkers->get_Count(), c.markers);
            // Markers lie more than 3 cells apart.
            for (int a = 0; a < c.markers; ++a)
                for (int b = a + 1; b < c.markers; ++b)
                    EXPECT_GT(GridCell::GridDistance(cv::As<Game::FieldMarkerRecord>(field->eventMarkers->get_Item(a))->cell,
                                                     cv::As<Game::FieldMarkerRecord>(field->eventMarkers->get_Item(b))->cell),
                              3);
            // Records in order: a group of 2 or more (g from [1, n / m), one more than g) around
            // each marker in turn; the pass ends after the last marker.
            int marker = 0, inGroup = 0, k = 0;
            const int limit = c.enemies / c.markers;
            for (; k < placed; ++k)
            {
                FieldEnemyPlacement* record = Lists()->main->get_Item(k);
                ASSERT_TRUE(record->placed);
                auto near = [&](int m) {
                    return m < c.markers &&
                           GridCell::GridDistance(record->Cell(),
                                                  cv::As<Game::FieldMarkerRecord>(field->eventMarkers->get_Item(m))->cell) <= 2;
                };
                if (!near(marker))
                {
                    EXPECT_GE(inGroup, 2) << "record " << k;
                    EXPECT_LE(inGroup, limit) << "record " << k;
                    ++marker;
                    inGroup = 0;
                }
                ASSERT_TRUE(near(marker)) << "record " << k << " by marker " << marker;
                ++inGroup;
            }
            EXPECT_LE(marker, c.markers - 1);
            for (; k < c.enemies; ++k)
                EXPECT_FALSE(Lists()->main->get_Item(k)->placed) << "left to the random cells: " << k;
            EXPECT_EQ(Rec().units, placed);
        }
}

TEST_F(FieldBuildTest, OneFailingEntryIsLoggedAndTheLaterEntriesArePlaced)
{
    Ground(0, 0, 29, 29);
    Lists()->events->Add(FieldObjectRef::Make(5, 100, cv::Str("7")));
    for (int e = 0; e < 9; ++e)
        Enemy("Box");
    Rec().throwAt = 0;
    SceneBehaviour07* field = Field();
    field->mapRoot = Map();
    LogCapture log;
    const int placed = field->DistributeEventMarkers();
    EXPECT_TRUE(Logged(log, "enemy 0 was not placed: the view failed")) << log.Console();
    EXPECT_GE(placed, 1) << "the entries after the failed one";
    EXPECT_TRUE(Lists()->main->get_Item(1)->placed);
}

TEST_F(FieldBuildTest, AStoredRowWithACellOutsideTheFieldIsSkippedAndLogged)
{
    Ground(0, 0, 29, 29);
    for (const GridCell bad : {GridCell{60, 3}, GridCell{-1, 2}, GridCell{4, 99}})
    {
        auto* row = FieldObjectRef::Make(5, 700 + bad.y, cv::Str("7"));
        row->hasPosition = true;
        row->x = bad.x;
        row->y = bad.y;
        Lists()->events->Add(row);
    }
    SceneBehaviour07* field = Field();
    field->mapRoot = Map();
    LogCapture log;
    field->DistributeEventMarkers();
    for (int id : {703, 702, 799})
        EXPECT_TRUE(Logged(log, ("stage object " + std::to_string(id) + " is skipped").c_str())) << log.Console();
}

TEST_F(FieldBuildTest, AStoredRowOfAnUnknownKindIsSkippedAndLoggedAndTheKnownKindsArePlaced)
{
    Ground(0, 0, 29, 29);
    struct Case { int32_t kind; int32_t id; bool placed; };
    const Case cases[] = {{5, 801, true}, {4, 802, true}, {0, 803, false}, {9, 804, false}, {-1, 805, false}};
    for (const Case& c : cases)
    {
        auto* row = FieldObjectRef::Make(c.kind, c.id, cv::Str("7"));
        row->SetCell({static_cast<int32_t>(c.id - 790), 3});
        Lists()->events->Add(row);
    }
    SceneBehaviour07* field = Field();
    field->mapRoot = Map();
    LogCapture log;
    field->DistributeEventMarkers();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        const std::string line = "stage object " + std::to_string(c.id) + " is skipped: its kind " +
                                 std::to_string(c.kind) + " is unknown";
        EXPECT_EQ(Logged(log, line.c_str()), !c.placed) << log.Console();
        bool marked = false;
        for (int32_t m = 0; m < field->eventMarkers->get_Count(); ++m)
            marked |= cv::As<Game::FieldMarkerRecord>(field->eventMarkers->get_Item(m))->id == c.id;
        EXPECT_EQ(marked, c.placed);
    }
}

TEST_F(FieldBuildTest, PropsAreBoundedByTheFreeCellsAndTheLeftOutOnesLogged)
{
    struct Case
    {
        const char* ground;
        int placed;
        bool logged;
    };
    for (const Case c : {Case{"Rock", 0, true}, Case{"Grass", 3, false}})
    {
        SCOPED_TRACE(c.ground);
        TearDown();
        SetUp();
        Ground(0, 0, 5, 5, c.ground);
        SceneBehaviour07* field = Field();
        field->propPrefabs->Add(Made(MakeSceneChild(nullptr, "Prop")));
        for (int i = 0; i < 3; ++i)
            Lists()->props->Add(GridCell::Invalid());
        const int32_t freeBefore = Grid()->freeCells->get_Count();
        LogCapture log;
        field->PlaceProps();
        EXPECT_EQ(Grid()->freeCells->get_Count(), freeBefore - c.placed) << "the cells drawn in vain are free again";
        EXPECT_EQ(field->propCount, c.placed);
        EXPECT_EQ(field->props->get_Count(), c.placed);
        EXPECT_EQ(Logged(log, "3 props were left out: no prop ground is free"), c.logged) << log.Console();
        if (c.placed > 0)
        {
            EXPECT_FALSE(Lists()->props->get_Item(0) == GridCell::Invalid()) << "the drawn cell is stored in its slot";
        }
    }
}

TEST_F(FieldBuildTest, BadContentGivesTheBuildErrorOrALogLineNeverACrash)
{
    struct Case
    {
        const char* what;
        bool tiles, mapRow;
        const char* model;
        const char* log;
        bool error;
    };
    const Case cases[] = {
        {"a map without tiles", false, true, "Box", "no free cell is left for enemy 0 of 2", false},
        {"no map row for the stage", true, false, "Box", "FieldBuild kind 1 step 1: no stage map row for the current stage", true},
        {"a model without prefab", true, true, "Ghost", "no enemy prefab at Field/Enemies/Ghost", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.tiles)
            Ground(0, 0, 11, 11);
        Rec().mapRow = c.mapRow;
        Enemy(c.model);
        Enemy(c.model);
        SceneBehaviour07* field = Field();
        LogCapture log;
        field->BuildStandardField(Map());
        EXPECT_TRUE(Logged(log, c.log)) << log.Console();
        EXPECT_EQ(Rec().units, 0);
        EXPECT_EQ(field->fieldReady, !c.error);
        if (c.error)
        {
            EXPECT_EQ(Rec().messages, std::vector<std::string>{Game::FieldBuildNames::kBuildErrorKey});
            ASSERT_EQ(Rec().reports.size(), 1u);
        }
        else
        {
            EXPECT_TRUE(Rec().messages.empty());
        }
    }
    // A missing prefab is looked up once per model name.
    LogCapture log;
    SceneBehaviour07* field = Field();
    EXPECT_FALSE(field->SpawnEnemyPrefab(Enemy("Ghost"), {1, 1}));
    EXPECT_FALSE(field->SpawnEnemyPrefab(Enemy("Ghost"), {2, 2}));
    EXPECT_EQ(Occurrences(log, "no enemy prefab at Field/Enemies/Ghost"), 1) << log.Console();
    // A builder without its map root logs and leaves the field as it is.
    field->BuildStandardField(nullptr);
    field->BuildGateField(nullptr);
    field->BuildAnchorField(nullptr);
    field->BuildFormationField(nullptr);
    EXPECT_EQ(Occurrences(log, "has no map root"), 4) << log.Console();
    EXPECT_FALSE(field->fieldReady);
}

TEST_F(FieldBuildTest, TheGateFieldSpawnsTheGatesOfTheStepsReachedAndOpensThemByNumber)
{
    for (int steps : {1, 5})
    {
        SCOPED_TRACE(steps);
        TearDown();
        SetUp();
        Ground(0, 0, 11, 11);
        Rec().stepCount = steps;
        VexraEngine::Transform* map = Map();
        VexraEngine::Transform* anchors = MakeSceneChild(map, Game::FieldBuildNames::kAnchorContainer)->get_transform();
        for (int i = 1; i <= 4; ++i)
        {
            const std::string name = "Anchor" + std::to_string(i);
            MakeSceneChild(anchors, name.c_str())->get_transform()->set_position(Vector3f(i - 30.0f, 0, -29.0f));
            MakeSceneChild(anchors, (name + "_Gate").c_str())->get_transform()->set_position(Vector3f(i - 30.0f, 0, -27.0f));
        }
        SceneBehaviour07* field = Field();
        field->playKind = 2;
        field->BuildGateField(map);
        EXPECT_TRUE(field->fieldReady);
        EXPECT_EQ(field->gates->get_Count(), steps == 1 ? 0 : 4);
        ASSERT_EQ(Rec().anchorCells.size(), 1u);
        EXPECT_EQ(CellText(Rec().anchorCells[0][3]), "4,1");
        if (steps == 5)
        {
            auto* gate = cv::As<Game::FieldGateRecord>(field->gates->get_Item(1));
            EXPECT_EQ(CellText(gate->cell), "2,3");
            EXPECT_EQ(Grid()->GetObjectByIndex(gate->cell), nullptr) << "a gate takes its cell out of the grid";
            field->OpenGates(9);
            EXPECT_TRUE(gate->gate->get_gameObject()->get_activeSelf()) << "an unknown number opens nothing";
            field->OpenGates(2);
            EXPECT_FALSE(gate->gate->get_gameObject()->get_activeSelf());
            EXPECT_NE(Grid()->GetObjectByIndex(gate->cell), nullptr) << "the cell is back in the grid";
        }
        for (int32_t i = 0; i < field->gates->get_Count(); ++i)
            Made(cv::As<Game::FieldGateRecord>(field->gates->get_Item(i))->gate->get_gameObject());
    }
    // A map without its anchor container is a build error at step 3.
    TearDown();
    SetUp();
    LogCapture log;
    SceneBehaviour07* field = Field();
    field->playKind = 2;
    field->BuildGateField(Map());
    EXPECT_FALSE(field->fieldReady);
    ASSERT_EQ(Rec().reports.size(), 1u);
    EXPECT_EQ(Rec().reports[0], "FieldBuild kind 2 step 3: the map has no anchor container Anchors");
    EXPECT_TRUE(Logged(log, "the field build failed")) << log.Console();
}

TEST_F(FieldBuildTest, FormationMembersStandOnTheirClampedOffsetOrANeighbourOrAreSkipped)
{
    Rec().offsets = {GridCell{10, -5}, GridCell{-20, 20}, GridCell{1, 1}};
    // (10, -5) clamps to (3, -2), which has ground; nothing near (-8, 3); (1, 1) misses but its
    // neighbour (0, 0) has ground.
    Rec().groundHits = {{3, -2}, {0, 0}};
    SceneBehaviour07* field = Field();
    field->playKind = 3;
    LogCapture log;
    field->BuildFormationField(Map());
    EXPECT_TRUE(field->fieldReady);
    ASSERT_EQ(Rec().formationCells.size(), 2u) << "the member without ground is skipped, the later one placed";
    EXPECT_EQ(CellText(Rec().formationCells[0]), "33,28");
    EXPECT_EQ(CellText(Rec().formationCells[1]), "30,30");
    EXPECT_TRUE(Logged(log, "formation member 1 has no ground under it")) << log.Console();
}
std::string Cells(const std::vector<GridCell>& cells)
{
    std::string text;
    for (GridCell c : cells)
        text += (text.empty() ? "" : " ") + CellText(c);
    return text;
}

// A child of the map at a cell's world point.
VexraEngine::Transform* AnchorAt(VexraEngine::Transform* parent, const char* path, GridCell cell)
{
    VexraEngine::Transform* child = MakeSceneChild(parent, path)->get_transform();
    child->set_position(GameSceneManager::WorldOfCell(cell));
    return child;
}

TEST_F(FieldBuildTest, CellsZeroToFiftyNineStandAtTheirWorldPointsAndEdgeCellsTakeEnemies)
{
    const GridCell cells[] = {{0, 0}, {59, 59}, {0, 59}, {12, 40}};
    for (GridCell c : cells)
    {
        Made(static_cast<VexraEngine::GameObject*>(Wrap(MakeTile(c.x, c.y, GameSceneManager::kGroundLayer, "Ground"))));
        Enemy("Box")->SetCell(c);
    }
    Grid()->ScanField(nullptr);
    SceneBehaviour07* field = Field();
    field->mapRoot = Map();
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(CellText(cells[i]));
        ASSERT_TRUE(field->PlaceEnemyAt(i, cells[i]));
        // The instance is the map's last child; its point is (x - 30, top, y - 30).
        VexraEngine::Transform* made = field->mapRoot->GetChild(field->mapRoot->get_childCount() - 1);
        const Vector3f at = made->get_position();
        EXPECT_NEAR(at.x, cells[i].x - 30.0f, 1e-4f);
        EXPECT_NEAR(at.y, 0.5f, 1e-4f);
        EXPECT_NEAR(at.z, cells[i].y - 30.0f, 1e-4f);
        EXPECT_FALSE(Grid()->IsCellFree(cells[i]));
    }
    EXPECT_FALSE(field->PlaceEnemyAt(4, {1, 1})) << "an index past the list";
    EXPECT_FALSE(field->PlaceEnemyAt(-1, {1, 1}));
}

TEST_F(FieldBuildTest, AStoredMissionMarkerCellIsReusedAndOnlyAnEmptyStoreIsWritten)
{
    const cv::Str keyX(Game::FieldBuildNames::kMissionCellX), keyY(Game::FieldBuildNames::kMissionCellY);
    Rec().missionSlot1 = 6;
    Rec().firstValue = 2;
    struct Case
    {
        GridCell stored;
        bool reused;
    };
    for (const Case c : {Case{{0, 0}, false}, Case{{7, 8}, true}, Case{{0, 4}, true}})
    {
        SCOPED_TRACE(CellText(c.stored));
        TearDown();
        SetUp();
        Rec().missionSlot1 = 6;
        Rec().firstValue = 2;
        VexraEngine::PlayerPrefs::SetInt(keyX, c.stored.x);
        VexraEngine::PlayerPrefs::SetInt(keyY, c.stored.y);
        Ground(0, 0, 11, 11);
        SceneBehaviour07* field = Field();
        field->BuildStandardField(Map());
        ASSERT_EQ(field->eventMarkers->get_Count(), 1);
        auto* marker = cv::As<Game::FieldMarkerRecord>(field->eventMarkers->get_Item(0));
        EXPECT_EQ(Utf8Of(marker->name), "Mission1");
        EXPECT_EQ(marker->id, 1);
        const GridCell kept{VexraEngine::PlayerPrefs::GetInt(keyX, 0), VexraEngine::PlayerPrefs::GetInt(keyY, 0)};
        EXPECT_TRUE(kept == marker->cell) << "the store holds the marker's cell";
        if (c.reused)
        {
            EXPECT_TRUE(marker->cell == c.stored);
        }
        else
        {
            EXPECT_FALSE(marker->cell == GridCell::Zero()) << "a spawn cell was drawn and stored";
        }
        EXPECT_EQ(Grid()->GetObjectByIndex(marker->cell), nullptr) << "the marker's cell object leaves the grid";
    }
    VexraEngine::PlayerPrefs::DeleteAll();
}

TEST_F(FieldBuildTest, AnEventStagePlacesOneMarkerAtItsAnchorOrASpawnCell)
{
    for (bool anchored : {true, false})
    {
        SCOPED_TRACE(anchored ? "anchored" : "no anchor");
        TearDown();
        SetUp();
        Ground(0, 0, 11, 11);
        Rec().eventStage = true;
        Rec().poolId = 55;
        Rec().eventValue = 2002;
        Enemy("Box")->SetCell({9, 9});
        SceneBehaviour07* field = Field();
        VexraEngine::Transform* map = Map();
        if (anchored)
            AnchorAt(map, Game::FieldBuildNames::kEventAnchor, {2, 9});
        field->BuildStandardField(map);
        ASSERT_EQ(field->eventMarkers->get_Count(), 1);
        auto* marker = cv::As<Game::FieldMarkerRecord>(field->eventMarkers->get_Item(0));
        EXPECT_EQ(Utf8Of(marker->name), "55_marker");
        if (anchored)
        {
            EXPECT_EQ(CellText(marker->cell), "2,9");
        }
        EXPECT_EQ(Cells(Rec().blocked), CellText(marker->cell));
        EXPECT_EQ(Rec().missionAdds, std::vector<int>{2});
        EXPECT_EQ(Rec().units, 1) << "the event stage's enemies start from record 0";
        EXPECT_TRUE(field->fieldReady);
    }
}

TEST_F(FieldBuildTest, TheScenarioCasesPlaceTheirMarkersAndEnemiesAtTheAnchors)
{
    struct Case
    {
        int passedUpTo;
        bool anchors;
        const char* markers;  // "id@cell ..."
        const char* enemies;  // the main list's placed cells in order
    };
    const Case cases[] = {
        {0, true, "403286@1,1", ""},
        {1, true, "403287@2,2", ""},
        {1, false, "", ""},
        {2, true, "", "3,3 4,4 5,5"},
        {5, true, "", "8,1 8,2"},
        {6, true, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("passed up to " + std::to_string(c.passedUpTo) + (c.anchors ? "" : ", no anchors"));
        TearDown();
        SetUp();
        Ground(0, 0, 11, 11);
        Rec().eventStage = true;
        Rec().scenarioStep = 4;
        Rec().passedUpTo = c.passedUpTo;
        for (int i = 0; i < 3; ++i)
            Enemy("Box");
        SceneBehaviour07* field = Field();
        VexraEngine::Transform* map = Map();
        if (c.anchors)
        {
            VexraEngine::Transform* scenario = MakeSceneChild(map, "Scenario")->get_transform();
            for (int n = 1; n <= 5; ++n)
                AnchorAt(scenario, ("Anchor" + std::to_string(n)).c_str(), {n, n});
            VexraEngine::Transform* enemies = MakeSceneChild(scenario, "Enemies")->get_transform();
            AnchorAt(enemies, "Enemy", {8, 1});
            AnchorAt(enemies, "Other", {8, 5});
            AnchorAt(enemies, "Enemy", {8, 2});
        }
        field->BuildStandardField(map);
        std::string markers;
        for (int32_t i = 0; i < field->eventMarkers->get_Count(); ++i)
        {
            auto* marker = cv::As<Game::FieldMarkerRecord>(field->eventMarkers->get_Item(i));
            markers += (markers.empty() ? "" : " ") + std::to_string(marker->id) + "@" + CellText(marker->cell);
        }
        EXPECT_EQ(markers, c.markers);
        std::vector<GridCell> placed;
        for (int32_t i = 0; i < Lists()->main->get_Count(); ++i)
            if (Lists()->main->get_Item(i)->placed)
                placed.push_back(Lists()->main->get_Item(i)->Cell());
        EXPECT_EQ(Cells(placed), c.enemies);
        EXPECT_TRUE(field->fieldReady);
    }
}

TEST_F(FieldBuildTest, DecorationsStandOnePerMarkerAndAreReusedByIndex)
{
    Ground(0, 0, 11, 11);
    SceneBehaviour07* field = Field();
    field->mapRoot = Map();
    field->decorationPrefab = Made(MakeSceneChild(nullptr, "Decoration"));
    for (int i = 0; i < 2; ++i)
        field->AddEventMarker(nullptr, {i, 0}, FieldObjectRef::Make(5, i, cv::Str("7")), cv::Str("m"));
    field->PlaceDecorations();
    ASSERT_EQ(field->decorations->get_Count(), 2);
    auto* first = cv::As<Game::FieldDecorationRecord>(field->decorations->get_Item(0));
    VexraEngine::Transform* made = first->transform;
    const float scale = made->get_localScale().x;
    EXPECT_GE(scale, 1.0f);
    EXPECT_LE(scale, 1.5f);
    field->eventMarkers->RemoveAt(1);
    field->PlaceDecorations();
    EXPECT_EQ(field->decorations->get_Count(), 2) << "the pool is reused, not grown";
    EXPECT_EQ(first->transform, made);
    EXPECT_TRUE(first->active);
    EXPECT_FALSE(cv::As<Game::FieldDecorationRecord>(field->decorations->get_Item(1))->active);
    EXPECT_FALSE(cv::As<Game::FieldDecorationRecord>(field->decorations->get_Item(1))->transform->get_gameObject()->get_activeSelf());
    for (int32_t i = 0; i < field->decorations->get_Count(); ++i)
        Made(cv::As<Game::FieldDecorationRecord>(field->decorations->get_Item(i))->transform->get_gameObject());
}

TEST_F(FieldBuildTest, TheStartCellsAreAColumnForKindThreeAndTheNeighboursOtherwise)
{
    const struct
    {
        int kind;
        const char* cells;
    } cases[] = {{3, "5,3 5,4 5,5 5,6"}, {1, "6,5 4,5 5,6 5,4"}};
    for (const auto& c : cases)
    {
        Rec().reserved.clear();
        SceneBehaviour07* field = Field();
        field->playKind = c.kind;
        field->ReserveStartCells({5, 5});
        EXPECT_EQ(Cells(Rec().reserved), c.cells) << c.kind;
        EXPECT_EQ(Rec().reservedKindThree, c.kind == 3);
    }
}
TEST_F(FieldBuildTest, TheFormationsAttributeChoosesItsColoursAndTheAnchorFieldItsCells)
{
    const ColorRGBAf kept(0.1f, 0.2f, 0.3f, 1.0f);
    const struct
    {
        int attribute;
        ColorRGBAf ambient, fog;
    } cases[] = {
        {1, {0.4f, 0.5f, 0.63f, 1}, {0.04f, 0.1f, 0.18f, 1}},   {2, {0.48f, 0.41f, 0.51f, 1}, {0.18f, 0.04f, 0.14f, 1}},
        {3, {0.63f, 0.52f, 0.4f, 1}, {0.06f, 0.04f, 0.18f, 1}}, {4, {0.63f, 0.4f, 0.4f, 1}, {0.04f, 0.05f, 0.18f, 1}},
        {5, {0.37f, 0.51f, 0.35f, 1}, {0.18f, 0.04f, 0.04f, 1}}, {0, kept, kept},
        {6, kept, kept},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        Rec().attribute = c.attribute;
        SceneBehaviour07* field = Field();
        field->playKind = 3;
        field->ambientColour = kept;
        field->fogColour = kept;
        field->BuildFormationField(Map());
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR((&field->ambientColour.r)[i], (&c.ambient.r)[i], 1e-5f);
            EXPECT_NEAR((&field->fogColour.r)[i], (&c.fog.r)[i], 1e-5f);
        }
    }
    // The anchor field collects its four anchors unless the registry holds them already.
    for (bool held : {false, true})
    {
        SCOPED_TRACE(held ? "held" : "collected");
        Rec().anchorCells.clear();
        Rec().anchorsHeld = held;
        VexraEngine::Transform* map = Map();
        for (int i = 1; i <= 4; ++i)
            AnchorAt(map, ("Anchor" + std::to_string(i)).c_str(), {10 + i, 20});
        SceneBehaviour07* field = Field();
        field->playKind = 6;
        field->BuildAnchorField(map);
        EXPECT_TRUE(field->fieldReady);
        if (held)
        {
            EXPECT_TRUE(Rec().anchorCells.empty());
        }
        else
        {
            ASSERT_EQ(Rec().anchorCells.size(), 1u);
            EXPECT_EQ(Cells(Rec().anchorCells[0]), "11,20 12,20 13,20 14,20");
        }
    }
}

// Stage 400001 from its rows (map, objects and enemies drawn with seed 1) built on a ground of
// 30 x 30 tiles: every object's kind, cell and name, one line each.
// Stage 400001 from its real rows, built from the game bundle's field content: the standard map
// of its theme (its tiles scanned into the grid), the enemy models, markers, props, decoration and
// exit sign loaded from the bundle by the names the builders use.
// The indicator at an anchor: the stage's name for it, the scene's indicator 16 units behind the
// anchor with its rotation, the prefab's copy under the anchor at its origin; a name without a
// prefab is logged.
TEST_F(FieldBuildTest, TheIndicatorStandsBehindTheAnchorAndTheAnchorCarriesTheStagesIndicator)
{
    struct Case
    {
        int stageKind, firstKind;
        const char* previous;
        const char* name;
    };
    const Case cases[] = {
        {3, 0, "403001_marker", "Special"},  // a special stage, whatever came before
        {0, 0, "403001_marker", "Return"},   // after a stage whose record holds the marker part
        {0, 5, "403001_marker", "Exit"},     // unless the first record is of kind 5
        {0, 0, "403001", "Exit"},
        {0, 0, "", "Exit"},                  // no previous stage
    };
    {
        // A name the bundle has no prefab for: logged, nothing under the anchor.
        Rec().previousName = "403001_marker";
        SceneBehaviour07* field = Field();
        VexraEngine::Transform* anchor = Made(MakeSceneChild(nullptr, "Anchor"))->get_transform();
        LogCapture log;
        field->SceneMaterialHelper03(anchor);
        EXPECT_EQ(anchor->get_childCount(), 0);
        EXPECT_TRUE(Logged(log, "no indicator prefab at Field/Indicators/Return")) << log.Console();
    }
    m_Resources->AddEntry("field/indicators/return", Native(Made(MakeSceneChild(nullptr, "Prefab")))->GetInstanceID());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " after '" + c.previous + "'");
        Rec().stageKind = c.stageKind;
        Rec().firstKind = c.firstKind;
        Rec().previousName = c.previous;
        SceneBehaviour07* field = Field();
        EXPECT_EQ(Utf8Of(field->GetIndicatorName()), c.name);
        field->indicator = Made(MakeSceneChild(nullptr, "Indicator"))->get_transform();
        VexraEngine::Transform* anchor = Made(MakeSceneChild(nullptr, "Anchor"))->get_transform();
        anchor->set_position(Vector3f(2.0f, 0.0f, 3.0f));
        anchor->set_rotation(VexraEngine::Quaternion::Euler(0.0f, 90.0f, 0.0f));
        field->SceneMaterialHelper03(anchor);
        EXPECT_EQ(field->anchorTransform, anchor);
        const Vector3f at = field->indicator->get_position();
        EXPECT_NEAR(at.x, 2.0f - 16.0f, 1e-4f) << "behind the anchor, which faces +x";
        EXPECT_NEAR(at.z, 3.0f, 1e-4f);
        ASSERT_EQ(anchor->get_childCount(), 1);
        EXPECT_NEAR(anchor->GetChild(0)->get_localPosition().x, 0.0f, 1e-5f);
        EXPECT_NEAR(anchor->GetChild(0)->get_position().x, 2.0f, 1e-4f);
    }
}

// A large model's first child is drawn at 0.7 of its size on a stage whose first record is of
// kind 5, and only there.
TEST_F(FieldBuildTest, ALargeModelShrinksToSevenTenthsOnlyWhereTheFirstRecordIsOfKindFive)
{
    struct Case
    {
        const char* key;
        int firstKind;
        float scale;
    };
    for (const Case c : {Case{"boar_large", 5, 0.7f}, Case{"boar_large", 1, 1.0f}, Case{"boar", 5, 1.0f}})
    {
        SCOPED_TRACE(std::string(c.key) + " first kind " + std::to_string(c.firstKind));
        Rec().firstKind = c.firstKind;
        SceneBehaviour07* field = Field();
        VexraEngine::GameObject* instance = Made(MakeSceneChild(nullptr, "Enemy"));
        VexraEngine::Transform* model = MakeSceneChild(instance->get_transform(), "Model")->get_transform();
        Game::FieldUnit* unit = field->CreateEnemyView(cv::Str(c.key), instance, GridCell{3, 3});
        ASSERT_NE(unit, nullptr);
        EXPECT_NEAR(model->get_localScale().x, c.scale, 1e-5f);
        EXPECT_NEAR(model->get_localScale().y, c.scale, 1e-5f);
        EXPECT_NEAR(instance->get_transform()->get_localScale().x, 1.0f, 1e-5f) << "the root keeps its size";
    }
}

// A generated map's ground: its tile copied over the rectangle but the holes, each copy on its cell
// with the tile's name and its cell component; a malformed hole list or an empty rectangle is
// logged; the copy of a built ground makes no tiles again.
TEST_F(FieldBuildTest, TheGroundCopiesItsTileOverTheRectangleButTheHoles)
{
    const struct
    {
        const char* what;
        int32_t toX, toY;
        const char* holes;
        std::vector<std::string> cells;  // the tiles' cells in child order
        size_t errors;
    } cases[] = {
        {"a rectangle of 3 x 2", 4, 3, "", {"2,2", "2,3", "3,2", "3,3", "4,2", "4,3"}, 0},
        {"a hole of one column", 4, 3, "3,2,3,3", {"2,2", "2,3", "4,2", "4,3"}, 0},
        {"two holes, one beyond the rectangle", 4, 3, " 4,3,4,3 9,9,12,12", {"2,2", "2,3", "3,2", "3,3", "4,2"}, 0},
        {"a hole word of three numbers ends the list", 4, 3, "4,3,4,3 3,2,3", {"2,2", "2,3", "3,2", "3,3", "4,2"}, 1},
        {"a rectangle ending before its start", 1, 3, "", {"2,2"}, 1},
    };
    for (const auto& c : cases)
    {
        VexraEngine::GameObject* root = Made(MakeSceneChild(nullptr, "Tiles"));
        root->SetActive(false);
        VexraEngine::GameObject* tile = MakeSceneChild(root->get_transform(), "Ground");
        tile->get_transform()->set_localPosition(Vector3f(-28.0f, 0.0f, -28.0f));
        tile->AddComponent<Game::SceneBehaviour08>()->SetCell(2, 2);
        auto* ground = root->AddComponent<Game::FieldGround>();
        ground->fromX = 2;
        ground->fromY = 2;
        ground->toX = c.toX;
        ground->toY = c.toY;
        ground->holes = cv::Str(c.holes);
        LogCapture log;
        root->SetActive(true);
        size_t errors = 0;
        for (const CapturedMessage& m : log.Messages())
            errors += IsErrorLine(m) ? 1 : 0;
        EXPECT_EQ(errors, c.errors) << c.what;
        std::vector<std::string> cells;
        VexraEngine::Transform* t = root->get_transform();
        for (int32_t i = 0; i < t->get_childCount(); ++i)
        {
            VexraEngine::Transform* copy = t->GetChild(i);
            const GridCell cell = copy->GetComponent<Game::SceneBehaviour08>()->GetCell();
            cells.push_back(CellText(cell));
            EXPECT_EQ(Utf8Of(copy->get_name()), "Ground") << c.what;
            EXPECT_TRUE(cell == GameSceneManager::CellOfWorld(copy->get_position())) << c.what << " " << CellText(cell);
        }
        EXPECT_EQ(cells, c.cells) << c.what;
        auto* again = Made(cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(root)));
        EXPECT_EQ(again->get_transform()->get_childCount(), t->get_childCount()) << c.what << ": the copy makes none again";
    }
}

// The stage links hand the field the player's current party (its filled slots in slot order),
// a view of each member the stage stands (its body the stage's prefab of the member's place), the
// builders' first unit, and clear the battle's units when the field goes.
TEST_F(FieldBuildTest, TheStageLinksHandTheFieldThePlayersPartyAViewOfEachMemberAndTheUnitList)
{
    struct Case
    {
        const char* what;
        int32_t leaderSlot;  // -1: an empty party
        int32_t members;
    };
    const Case cases[] = {
        {"the leader in the first slot", 0, 1},
        {"the leader in the third slot", 2, 1},
        {"no member", -1, 0},
    };
    StartReadyProfile();
    Game::UnitParty* party = Game::UnitRosterManager::get_Instance()->GetCurrentParty();
    ASSERT_NE(party, nullptr);
    cv::List<int64_t>* slots = party->get_Data()->members;
    ASSERT_GE(slots->get_Count(), 3);
    const int64_t leader = slots->get_Item(0);
    ASSERT_GT(leader, 0) << "the ready profile's leader";
    for (int i = 0; i < Game::FieldStageLinks::kPartyPlaces; ++i)
        m_Resources->AddEntry(("stage/party" + std::to_string(i)).c_str(),
                              Native(Made(MakeSceneChild(nullptr, ("Party" + std::to_string(i)).c_str())))->GetInstanceID());
    for (const Case& c : cases)
    {
        for (int32_t i = 0; i < slots->get_Count(); ++i)
            slots->set_Item(i, i == c.leaderSlot ? leader : 0);
        Game::FieldStageLinks::Install(0);
        SceneBehaviour07* field = Field();
        const FieldLink& link = SceneBehaviour07::Link();
        ASSERT_NE(link.partyList, nullptr) << c.what;
        ASSERT_NE(link.partyCount, nullptr) << c.what;
        System::Object* members = link.partyList();
        EXPECT_EQ(link.partyCount(members), c.members) << c.what;
        field->CreatePartyViews();
        VexraEngine::Transform* view = Game::FieldStageLinks::PartyView(0);
        EXPECT_EQ(view != nullptr, c.members > 0) << c.what << ": the leader's view";
        if (view != nullptr)
        {
            EXPECT_EQ(Utf8Of(view->get_name()).rfind("Party0", 0), 0u) << c.what << ": the first place's body";
            Made(view->get_gameObject());
        }
        EXPECT_EQ(Game::FieldStageLinks::PartyView(1), nullptr) << c.what << ": no view past the party";
    }
    slots->set_Item(0, leader);
    for (int32_t i = 1; i < slots->get_Count(); ++i)
        slots->set_Item(i, 0);

    // The builders' first unit is the field's first unit view; the battle's units go with the field.
    Game::FieldStageLinks::Install(0);
    SceneBehaviour07* field = Field();
    Game::FieldRegistry::get_Instance()->Register(field);
    const FieldBuildLink& build = SceneBehaviour07::BuildLink();
    ASSERT_NE(build.firstUnitCell, nullptr);
    EXPECT_TRUE(build.firstUnitCell() == GridCell::Invalid()) << "no unit view yet";
    auto* unit = cv::New<Game::FieldUnit>();
    unit->cell = GridCell{7, 8};
    field->units->Add(unit);
    EXPECT_TRUE(build.firstUnitCell() == (GridCell{7, 8}));
    Game::BattleUnitList* units = Game::BattleUnitList::get_Instance();
    units->Add(party->GetMemberAt(0), 0, GridCell{3, 3});
    ASSERT_EQ(units->get_Count(), 1);
    VexraEngine::Object::DestroyImmediate(field->get_gameObject());
    EXPECT_EQ(units->get_Count(), 0) << "the field's going clears the battle's units";
    Game::FieldStageLinks::Clear();
}

// The field of one stage built through the battle stage's own links (FieldStageLinks: the map
// prefab of the stage's theme group, its objects, enemies and extra enemy drawn from its rows with
// the stage's id as the seed) and the standard builder; what the build logged as errors and what
// it placed.
struct StageBuild
{
    std::vector<std::string> errors;
    bool ready = false;
    int32_t units = 0;
    bool boss = false;
    // The map the builder asked a scenario of (empty: none asked), the step it ran (0: none), and
    // the event markers it placed.
    std::string scenarioMap;
    int32_t scenarioStep = 0;
    int32_t markers = 0;
    // The placed markers' ids and cells ("id@x,y", in placement order).
    std::string markerCells;
};

// The builder's scenario entries during a stage build: the scenario player's own find, a run that
// only records its step (the commands stay unplayed).
StageBuild& BuildingStage()
{
    static StageBuild build;
    return build;
}
int32_t FindRecordedMapStep(cv::Str map)
{
    BuildingStage().scenarioMap = Utf8Of(map);
    return Game::SceneObjectController::FindMapStep(map);
}
void RecordStageStep(int32_t step) { BuildingStage().scenarioStep = step; }
// The same, the step stored as the scenario player's run stores it (its commands stay unplayed).
void StoreStageStep(int32_t step)
{
    RecordStageStep(step);
    Game::SceneObjectController::SetStoredStepId(step);
}

class FieldStageGoldenTest : public FieldBuildTest
{
protected:
    void SetUp() override
    {
        FieldBuildTest::SetUp();
        CollectAllObjectIds(m_Before);
        core::string error;
        // Written once a process, as for the game bundle's own suites (nothing is written into it).
        ASSERT_TRUE(m_Bundle.OpenShared(core::string(VEXRA_GAME_SOURCES_DIR), error)) << error.c_str();
        UseBundle();
    }
    void TearDown() override
    {
        SetGameManager(kResourceManager, m_Resources);
        FieldBuildTest::TearDown();
        // What came from the bundle goes before its files do.
        DestroyObjectsLoadedSince(m_Before);
        m_Bundle.Close();
    }
    // A second build in the same bundle: the fixture's grid, lists and link made again.
    void Rebuild()
    {
        SetGameManager(kResourceManager, m_Resources);
        FieldBuildTest::TearDown();
        FieldBuildTest::SetUp();
        UseBundle();
    }
    void UseBundle()
    {
        const int32_t id = GetPathNamePersistentManager()->GetInstanceIDFromPathAndFileID(
            m_Bundle.Data("globalgamemanagers").c_str(), kResourceManager + 1);
        Object* manager = Object::IDToPointer(id) != nullptr ? Object::IDToPointer(id) : ResolveInstanceID(id);
        ASSERT_TRUE(manager != nullptr && manager->Is<ResourceManager>());
        SetGameManager(kResourceManager, manager);
    }
    static VexraEngine::GameObject* Load(const std::string& path)
    {
        return VexraEngine::Resources::Load<VexraEngine::GameObject>(cv::Str(path.c_str()));
    }
    VexraEngine::GameObject* Place(const std::string& path)
    {
        VexraEngine::GameObject* prefab = Load(path);
        EXPECT_NE(prefab, nullptr) << path;
        return prefab == nullptr ? nullptr : Made(cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(prefab)));
    }

    std::string BuildStage()
    {
        namespace Names = Game::FieldBuildNames;
        Game::SeededRandomSource source(1);
        Game::RandomUtil::SetSource(&source);
        GetGlobalRand().SetSeed(1);
        Game::MasterDataRegistry* data = Game::MasterDataRegistry::get_Instance();
        Game::StageRecord* stage = data->get_StageTable()->Get(400001);
        Game::StageMapRecord* map = Game::StageDraws::DrawMap(stage);
        std::ostringstream text;
        text << "map " << Utf8Of(map->mapKey) << " fog " << map->fogEndDistance << "\n";
        for (Game::StageObjectRecord* object : *Game::StageDraws::DrawObjects(stage))
            Lists()->events->Add(FieldObjectRef::Make(5, object->id, object->key2));
        for (Game::EnemyRecord* enemy : *Game::StageDraws::DrawEnemies(stage))
            Enemy(Utf8Of(enemy->modelKey).c_str());
        Game::RandomUtil::SetSource(nullptr);
        for (int i = 0; i < 4; ++i)
            Lists()->props->Add(GridCell::Invalid());
        // The standard group of the stage's theme (its area, 1).
        VexraEngine::GameObject* root =
            Place(std::string(Game::FieldNames::kMapResourcePrefix) + "1/" + Utf8Of(map->mapKey));
        if (root == nullptr)
            return text.str();
        Grid()->ScanField(nullptr);
        // Each tile carries the grid-cell component with the cell it lies on.
        VexraEngine::Transform* tiles = root->get_transform()->Find(cv::Str(Names::kTileContainer));
        EXPECT_EQ(tiles != nullptr ? tiles->get_childCount() : 0, 30 * 30);
        for (int32_t i = 0; tiles != nullptr && i < tiles->get_childCount(); i += 131)
        {
            VexraEngine::Transform* tile = tiles->GetChild(i);
            auto* cell = tile->GetComponent<Game::SceneBehaviour08>();
            EXPECT_NE(cell, nullptr);
            if (cell == nullptr)
                continue;
            EXPECT_TRUE(cell->GetCell() == GameSceneManager::CellOfWorld(tile->get_position())) << i;
            EXPECT_EQ(Utf8Of(tile->get_name()), Names::kGroundTileName);
        }
        Rec().exit = root->get_transform()->Find(cv::Str(Names::kExitAnchor));
        SceneBehaviour07* field = Field();
        if (VexraEngine::GameObject* sign = Place(Names::kExitSignPrefab))
            field->exitSign = sign->get_transform();
        field->decorationPrefab = Load(Names::kDecorationPrefab);
        field->propPrefabs->Add(Load(Names::kPropPrefabA));
        field->propPrefabs->Add(Load(Names::kPropPrefabB));
        field->BuildStandardField(root->get_transform());

        for (int32_t i = 0; i < field->eventMarkers->get_Count(); ++i)
        {
            auto* marker = cv::As<Game::FieldMarkerRecord>(field->eventMarkers->get_Item(i));
            text << "marker " << CellText(marker->cell) << " " << Utf8Of(marker->name) << "\n";
        }
        for (int32_t i = 0; i < Lists()->main->get_Count(); ++i)
        {
            FieldEnemyPlacement* record = Lists()->main->get_Item(i);
            text << "enemy " << (record->placed ? CellText(record->Cell()) : "-") << " " << Utf8Of(record->modelName) << "\n";
        }
        for (int32_t i = 0; i < field->props->get_Count(); ++i)
        {
            auto* prop = cv::As<Game::FieldPropRecord>(field->props->get_Item(i));
            text << "prop " << CellText(prop->cell) << " " << Utf8Of(prop->transform->get_name()) << "\n";
        }
        for (int32_t i = 0; i < field->decorations->get_Count(); ++i)
            text << "decoration " << CellText(cv::As<Game::FieldDecorationRecord>(field->decorations->get_Item(i))->cell) << "\n";
        text << "exit " << CellText(GameSceneManager::CellOfWorld(field->exitSign->get_position())) << "\n";
        bool startFree = true;
        for (int32_t i = 0; i < field->startArea->get_Count(); ++i)
            startFree = startFree && Grid()->IsCellFree(field->startArea->get_Item(i));
        text << "start area free " << startFree << "\nready " << field->fieldReady << "\n";
        return text.str();
    }
    // withStoryTests: the scenario player's placement tests and a run that stores its step, as the
    // game installs them; else the recorded run alone and no placement tests.
    StageBuild BuildThroughStageLinks(Game::StageRecord* stage, bool withStoryTests = false)
    {
        namespace Names = Game::FieldBuildNames;
        StageBuild result;
        Game::SeededRandomSource source(static_cast<uint64_t>(stage->id));
        Game::RandomUtil::SetSource(&source);
        GetGlobalRand().SetSeed(static_cast<uint32_t>(stage->id));
        BuildingStage() = StageBuild{};
        Game::FieldStageLinks::SetScenarioEntries(&FindRecordedMapStep, withStoryTests ? &StoreStageStep : &RecordStageStep);
        if (withStoryTests)
            Game::FieldStageLinks::SetScenarioTests(&Game::SceneObjectController::IsNumberedScenarioPassed,
                                                    &Game::SceneObjectController::IsScenarioMaterialHeld);
        else
            Game::FieldStageLinks::SetScenarioTests(nullptr, nullptr);
        Game::FieldStageLinks::Install(stage->id);
        SceneBehaviour07* field = Field();
        field->exitSign = Place(Names::kExitSignPrefab)->get_transform();
        {
            LogCapture log;
            field->LoadMap(Game::FieldBuilder::Standard);
            for (const CapturedMessage& m : log.Messages())
                if (IsErrorLine(m))
                    result.errors.push_back(m.message);
        }
        result.ready = field->fieldReady;
        result.units = field->units->get_Count();
        result.boss = Game::IsLiveObject(field->bossTransform);
        result.scenarioMap = BuildingStage().scenarioMap;
        result.scenarioStep = BuildingStage().scenarioStep;
        result.markers = field->eventMarkers->get_Count();
        for (Game::FieldMarkerRecord* marker : *field->eventMarkers)
            result.markerCells += (result.markerCells.empty() ? "" : " ") + std::to_string(marker->id) + "@" +
                                  std::to_string(marker->cell.x) + "," + std::to_string(marker->cell.y);
        Game::FieldStageLinks::SetScenarioEntries(nullptr, nullptr);
        Game::FieldStageLinks::SetScenarioTests(nullptr, nullptr);
        if (Game::IsLiveObject(field->mapRoot))
            VexraEngine::Object::DestroyImmediate(field->mapRoot->get_gameObject());
        Game::FieldStageLinks::Clear();
        Game::RandomUtil::SetSource(nullptr);
        Rebuild();
        return result;
    }
    SampleBundleFolder m_Bundle;
    std::set<int32_t> m_Before;
};

TEST_F(FieldStageGoldenTest, Stage400001BuildsFromItsRowsTheSameWayEachTimeWithSeedOne)
{
    const std::string first = BuildStage();
    Rebuild();
    const std::string second = BuildStage();
    EXPECT_EQ(first, second) << "the same seed builds the same field";
    int enemies = 0;
    for (size_t at = first.find("enemy "); at != std::string::npos; at = first.find("enemy ", at + 1))
        ++enemies;
    EXPECT_GE(enemies, 16);
    EXPECT_LE(enemies, 18);
    EXPECT_EQ(first.find("enemy -"), std::string::npos) << "every enemy stands on a cell";
    std::ofstream(std::string("field-400001.txt")) << first;
    const std::string goldenPath = std::string(VEXRA_SOURCE_DIR) + "/Game/EngineTests/Tests/Fixtures/field-400001.golden";
    std::ifstream golden(goldenPath);
    ASSERT_TRUE(golden.good()) << goldenPath;
    std::stringstream expected;
    expected << golden.rdbuf();
    EXPECT_EQ(first, expected.str()) << "the field as written to field-400001.txt";
}

// A story stage places for the first scenario not passed, as the scenario player tells it once the
// stage's scenario has stored its first row: the prologue's stage the ore box at the scenario's
// first anchor, the village's the box at the second (the prologue passed), the forest's the enemies
// at anchors 3 to 5 its map does not have (none), the ruins' and the castle's nothing (scenarios 4
// and 5 not both passed).
TEST_F(FieldStageGoldenTest, AStoryStagePlacesForTheFirstScenarioItsStoredStepHasNotPassed)
{
    const struct
    {
        int32_t stage;
        int32_t step;
        const char* markers;
    } cases[] = {
        {610001, 611001, "403286@20,20"}, {610002, 611072, "403287@40,20"}, {610003, 611081, ""},
        {610004, 611106, ""},             {610005, 611121, ""},
    };
    Game::SceneObjectController::SetProgress(0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage);
        Game::StageRecord* stage = Game::MasterDataRegistry::get_Instance()->get_StageTable()->Get(c.stage);
        ASSERT_NE(stage, nullptr);
        const StageBuild build = BuildThroughStageLinks(stage, true);
        EXPECT_TRUE(build.errors.empty()) << build.errors.front();
        EXPECT_EQ(build.scenarioStep, c.step);
        EXPECT_EQ(Game::SceneObjectController::GetStoredStepId(), c.step);
        EXPECT_EQ(build.markerCells, c.markers);
        EXPECT_EQ(build.units, 0);
    }
    Game::SceneObjectController::SetStoredStepId(0);
}

// Every stage row of the areas the area select lists, and every extra stage their runs can draw:
// each map its pool can give has its prefab in the group of the stage's theme, and the stage's
// field builds from its rows without an error line, ready, with the drawn enemies on the field
// (the extra enemy, a boss, on its own place). A story area's stage is an event stage: it asks the
// scenario of its map, and the scenario's placements stand instead of the drawn enemies (its
// units come with the scenario). Under collector stress the field is built for the
// first stage of each kind only (its theme, whether its boss always comes, whether a run draws it
// as an extra): the others take the same paths over other rows and maps, and their 424 builds were
// half of their shard's time, nearly all of it collections.
TEST_F(FieldStageGoldenTest, EveryStageOfTheShippedAreasHasItsMapAndBuildsWithoutAnErrorLine)
{
    using Rules = Game::AreaSelectRules;
    Game::MasterDataRegistry* data = Game::MasterDataRegistry::get_Instance();
    Game::StageTable* stages = data->get_StageTable();
    const auto shippedArea = [](int32_t area) {
        return (area >= Rules::kFirstMainArea && area <= Rules::kLastMainArea) ||
               (area >= Rules::kFirstSpecialArea && area <= Rules::kLastSpecialArea);
    };
    std::set<std::string> extraPools;
    for (Game::AreaRecord* area : *data->get_AreaTable()->FindAll([&](Game::AreaRecord* a) { return shippedArea(a->areaNumber); }))
        extraPools.insert(Utf8Of(area->extraPoolKey));
    std::set<int32_t> extraStages;
    for (Game::StageExtraPoolRecord* row :
         *data->get_StageExtraPoolTable()->FindAll([&](Game::StageExtraPoolRecord* r) { return r->weight > 0; }))
        if (extraPools.count(Utf8Of(row->poolKey)) != 0)
            extraStages.insert(row->stageId);
    const bool underStress = cv::GetGCStress() != 0;
    constexpr int32_t kFirstStoryStage = 610001, kPrologueFirstRow = 611001, kGuidedTheme = 3;
    Game::SceneObjectController::SetProgress(0);
    std::set<std::string> shapesBuilt;
    bool firstAreaSeen = false, bossSeen = false, extraSeen = false, storySeen = false;
    for (Game::StageRecord* stage : *stages->GetAll())
    {
        const int32_t area = stage->areaNumber;
        const bool extra = extraStages.count(stage->id) != 0;
        const bool story = area >= Rules::kFirstSpecialArea && area <= Rules::kLastSpecialArea;
        if (!shippedArea(area) && !extra)
            continue;
        extraSeen = extraSeen || extra;
        const std::string group = std::string(Game::FieldNames::kMapResourcePrefix) +
                                  std::to_string(Game::StageDraws::Theme(stage)) + "/";
        cv::List<Game::StageMapRecord*>* maps = Game::StageDraws::MapChoices(stage);
        EXPECT_GT(maps->get_Count(), 0) << "stage " << stage->id;
        const bool alwaysBoss = stage->pickChance >= 100;
        for (Game::StageMapRecord* map : *maps)
            EXPECT_NE(Load(group + Utf8Of(map->mapKey)), nullptr) << "stage " << stage->id << ": " << group << Utf8Of(map->mapKey);
        // A guided play (play kind 4, a new player's entry) takes its maps from the guided theme's
        // group, whatever the area's theme: the story's maps are there too.
        const std::string guided = std::string(Game::FieldNames::kMapResourcePrefix) + std::to_string(kGuidedTheme) + "/";
        if (story)
        {
            for (Game::StageMapRecord* map : *maps)
                EXPECT_NE(Load(guided + Utf8Of(map->mapKey)), nullptr) << "stage " << stage->id << ": " << guided << Utf8Of(map->mapKey);
        }
        firstAreaSeen = firstAreaSeen || area == Rules::kFirstMainArea;
        if (underStress && !shapesBuilt.insert(group + (alwaysBoss ? " boss" : "") + (extra ? " extra" : "") + (story ? " story" : "")).second)
            continue;
        const StageBuild build = BuildThroughStageLinks(stage);
        EXPECT_TRUE(build.errors.empty()) << "stage " << stage->id << ": " << build.errors.front();
        EXPECT_TRUE(build.ready) << "stage " << stage->id;
        EXPECT_EQ(!build.scenarioMap.empty(), story) << "stage " << stage->id << ": a scenario is asked on story stages only";
        EXPECT_EQ(build.scenarioStep != 0, story) << "stage " << stage->id << ": its map " << build.scenarioMap;
        storySeen = storySeen || story;
        if (stage->id == kFirstStoryStage)
        {
            // The first chapter's story begins on the first story area's first stage, at its
            // prologue's first row.
            EXPECT_EQ(build.scenarioMap, "scene_prologue");
            EXPECT_EQ(build.scenarioStep, kPrologueFirstRow);
        }
        if (story)
        {
            EXPECT_EQ(build.units, 0) << "stage " << stage->id;
            EXPECT_EQ(build.markers, 1) << "stage " << stage->id << ": the first scenario's marker";
            continue;
        }
        EXPECT_GE(build.units, stage->enemyCountMin + (alwaysBoss ? 1 : 0)) << "stage " << stage->id;
        EXPECT_LE(build.units, stage->enemyCountMax + 1) << "stage " << stage->id;
        EXPECT_TRUE(build.boss || !alwaysBoss) << "stage " << stage->id << ": its boss stands on the field";
        bossSeen = bossSeen || build.boss;
    }
    EXPECT_TRUE(firstAreaSeen);
    EXPECT_TRUE(bossSeen);
    EXPECT_TRUE(storySeen);

}

// The gate field of the event map from the game bundle, the event at step 5 (gates 1 to 4 reached)
// with seed 1: every gate, door and the exit on the cells of its golden list, each door's "Open"
// state at its time; opening gate 2 takes only its gate away and plays the gate sound from the
// bundle on the sound manager's first free channel.
TEST_F(FieldStageGoldenTest, TheEventMapsGateFieldStandsOnItsGoldenCellsAndOpensGateTwoOnly)
{
    namespace Names = Game::FieldBuildNames;
    GetGlobalRand().SetSeed(1);
    m_Tags->RegisterTag(TagManager::kFirstUserTag + std::size(kTags), Game::SoundNames::kSoundTag);
    VexraEngine::GameObject* soundObject = Made(MakeSceneChild(nullptr, "Sound"));
    Tag(static_cast<GameObject*>(Native(soundObject)), Game::SoundNames::kSoundTag);
    auto* sounds = soundObject->AddComponent<Game::SoundManager>();
    ASSERT_EQ(sounds->Channels()->get_Count(), 4);

    VexraEngine::GameObject* root = Place(std::string(Game::FieldNames::kMapResourcePrefix) + "Event/map_event");
    ASSERT_NE(root, nullptr);
    Grid()->ScanField(nullptr);
    Rec().stepCount = 5;
    SceneBehaviour07* field = Field();
    field->playKind = 2;
    LogCapture log;
    field->BuildGateField(root->get_transform());
    ASSERT_TRUE(field->fieldReady) << log.Console();
    EXPECT_EQ(Rec().ready, 1) << "handed over once";

    std::ostringstream text;
    for (int32_t i = 0; i < field->gates->get_Count(); ++i)
    {
        auto* gate = cv::As<Game::FieldGateRecord>(field->gates->get_Item(i));
        Made(gate->gate->get_gameObject());
        text << "gate " << gate->number << " " << CellText(gate->cell) << " yaw "
             << static_cast<int>(std::lround(gate->gate->get_eulerAngles().y)) << " cell object "
             << (gate->cellObject != nullptr ? Utf8Of(gate->cellObject->get_name()) : "-") << "\n";
    }
    // The doors: the objects put on cells that carry an animation.
    cv::ScannedVector<VexraEngine::GameObject*> doors;
    for (VexraEngine::Transform* placed : Rec().putOnCell)
        if (placed->GetComponent<VexraEngine::Animation>() != nullptr)
            doors.push_back(Made(placed->get_gameObject()));
    ASSERT_EQ(doors.size(), 2u);
    for (VexraEngine::GameObject* door : doors)
    {
        auto* animation = door->GetComponent<VexraEngine::Animation>();
        ASSERT_NE(animation, nullptr);
        VexraEngine::AnimationState* state = animation->get_Item(cv::Str(Names::kDoorState));
        ASSERT_NE(state, nullptr);
        text << "door " << CellText(GameSceneManager::CellOfWorld(door->get_transform()->get_position())) << " time "
             << state->get_time() << "\n";
    }
    text << "anchors " << Cells(Rec().anchorCells.at(0)) << "\nexit " << CellText(Rec().exitCell) << "\n";
    const std::string goldenPath = std::string(VEXRA_SOURCE_DIR) + "/Game/EngineTests/Tests/Fixtures/gate-field-event.golden";
    std::ofstream("gate-field-event.txt") << text.str();
    std::ifstream golden(goldenPath);
    ASSERT_TRUE(golden.good()) << goldenPath;
    std::stringstream expected;
    expected << golden.rdbuf();
    EXPECT_EQ(text.str(), expected.str()) << "the field as written to gate-field-event.txt";

    // Gate 2 opens alone: its gate hidden, its cell object back in the grid and moved down once,
    // the gate sound on the first free channel.
    field->OpenGates(2);
    for (int32_t i = 0; i < field->gates->get_Count(); ++i)
    {
        auto* gate = cv::As<Game::FieldGateRecord>(field->gates->get_Item(i));
        SCOPED_TRACE(gate->number);
        EXPECT_EQ(gate->gate->get_gameObject()->get_activeSelf(), gate->number != 2);
        EXPECT_EQ(Grid()->GetObjectByIndex(gate->cell) != nullptr, gate->number == 2);
    }
    ASSERT_EQ(Rec().movedCellObjects.size(), 1u);
    VexraEngine::AudioClip* played = (*sounds->Channels())[0]->get_clip();
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(Utf8Of(played->get_name()), "GateOpen");
    EXPECT_EQ(played, VexraEngine::Resources::Load<VexraEngine::AudioClip>(cv::Str(Names::kGateSound)));
    (*sounds->Channels())[0]->set_clip(nullptr);
    // A number no gate has only plays the sound.
    field->OpenGates(7);
    EXPECT_EQ(Rec().movedCellObjects.size(), 1u);
    EXPECT_EQ((*sounds->Channels())[0]->get_clip(), played);
}

// The game's stage keeps the field's enemies out of the battle until the party's step enters one's
// cell or alert area (its row's alert pattern as the stage links' area pattern: 8 the four
// neighbours, 5 the square of radius 2, any other the square of radius 1); the enemies of one step
// join together and the others stay out. The field asks through its link's revealAround, and
// without one keeps to its revealCells.
class ServedStageRevealTest : public FieldSceneTest
{
protected:
    void TearDown() override
    {
        Game::FieldStageLinks::Clear();
        Game::BattleUnitList::get_Instance()->Clear();
        FieldSceneTest::TearDown();
    }
    // An enemy of the first stage's first row on a cell; each its own uid, which the unit lists
    // tell enemies apart by.
    Game::BattleUnit* EnemyAt(GridCell cell)
    {
        auto* unit = cv::New<Game::BattleUnit>();
        unit->SetController(cv::New<Game::EnemyUnitModel>(m_NextUid++, 414001));
        unit->IsEnemy = true;
        unit->set_CellRaw(cell);
        return unit;
    }
    int64_t m_NextUid = 9300;
};

TEST_F(ServedStageRevealTest, AnEnemyJoinsTheBattleWhenTheStepEntersItsCellOrAlertArea)
{
    struct Case
    {
        const char* what;
        int32_t pattern;
        GridCell step;
        bool joins;
    };
    const GridCell enemy{20, 20};
    const Case cases[] = {
        {"its own cell", 2, {20, 20}, true},
        {"a diagonal neighbour, radius 1", 3, {21, 21}, true},
        {"two cells off, radius 1", 2, {22, 20}, false},
        {"two cells off, radius 2", 5, {22, 18}, true},
        {"three cells off, radius 2", 5, {23, 20}, false},
        {"a side neighbour, the four neighbours", 8, {20, 19}, true},
        {"a diagonal, the four neighbours", 8, {19, 19}, false},
    };
    Game::FieldStageLinks::Install(0);
    auto* builder = AddScript<Game::ServedStageBuilder>(MakeGameObject("Stage"));
    Game::BattleUnitList* units = Game::BattleUnitList::get_Instance();
    for (const Case& c : cases)
    {
        units->Clear();
        builder->hidden = cv::New<cv::List<Game::BattleUnit*>>();
        builder->alertPatterns = cv::New<cv::List<int32_t>>();
        builder->hidden->Add(EnemyAt(enemy));
        builder->alertPatterns->Add(c.pattern);
        EXPECT_EQ(builder->RevealAround(c.step), c.joins) << c.what;
        EXPECT_EQ(units->EngagedEnemies->get_Count(), c.joins ? 1 : 0) << c.what;
        EXPECT_EQ(builder->hidden->get_Count(), c.joins ? 0 : 1) << c.what;
        EXPECT_FALSE(builder->RevealAround(c.step)) << c.what << ": a second step reveals nothing new";
    }

    // Two enemies whose areas hold the step join together; a third stays out for a later step.
    units->Clear();
    builder->hidden = cv::New<cv::List<Game::BattleUnit*>>();
    builder->alertPatterns = cv::New<cv::List<int32_t>>();
    for (GridCell at : {GridCell{20, 20}, GridCell{22, 20}, GridCell{30, 30}})
    {
        builder->hidden->Add(EnemyAt(at));
        builder->alertPatterns->Add(2);
    }
    EXPECT_TRUE(builder->RevealAround(GridCell{21, 20}));
    EXPECT_EQ(units->EngagedEnemies->get_Count(), 2);
    ASSERT_EQ(builder->hidden->get_Count(), 1);
    EXPECT_TRUE(builder->hidden->get_Item(0)->GetCell() == (GridCell{30, 30}));
    EXPECT_EQ(builder->alertPatterns->get_Count(), 1);
}

// A stage that cannot stand is logged and builds nothing: no play controller, a player without a
// party, a party whose cells from the map's start back along -x have no ground.
TEST_F(ServedStageRevealTest, AStageWithoutItsControllerPartyOrGroundIsLoggedAndNotBuilt)
{
    struct Case
    {
        const char* what;
        bool controller, party;
        const char* logged;
    };
    const Case cases[] = {
        {"no play controller", false, true, "Stage: the scene has no play controller"},
        {"no party", true, false, "Stage: the player has no party; no stage is built"},
        {"no ground", true, true, "Stage: the party of 1 does not stand on the map from 20,20; no stage is built"},
    };
    StartReadyProfile();
    Game::UnitParty* party = Game::UnitRosterManager::get_Instance()->GetCurrentParty();
    ASSERT_NE(party, nullptr);
    ASSERT_EQ(party->FilledSlotCount(), 1) << "the ready profile's leader";
    const int64_t leader = party->get_Data()->members->get_Item(0);
    auto* field = AddScript<SceneBehaviour07>(MakeGameObject("Field"));
    field->startArea = cv::New<cv::List<GridCell>>();
    field->startArea->Add(GridCell{20, 20});
    GameSceneManager::GetInstance()->ScanField(nullptr);
    auto* builder = AddScript<Game::ServedStageBuilder>(MakeGameObject("Stage"));
    GameObject* controller = nullptr;
    Game::GameLog::SetSink(&CapturedLog::Capture);
    for (const Case& c : cases)
    {
        CapturedLog::Lines().clear();
        if (c.controller && controller == nullptr)
        {
            controller = MakeGameObject("Controller");
            Tag(controller, "PlayController");
            AddScript<Game::PlayController>(controller)->set_enabled(false);
        }
        party->get_Data()->members->set_Item(0, c.party ? leader : 0);
        EXPECT_FALSE(builder->Build(field)) << c.what;
        EXPECT_EQ(CapturedLog::Count(c.logged), 1u) << c.what;
        EXPECT_EQ(Game::BattleUnitList::get_Instance()->get_Count(), 0) << c.what;
        EXPECT_EQ(builder->hidden, nullptr) << c.what;
    }
    Game::GameLog::SetSink(nullptr);
}

TEST_F(ServedStageRevealTest, TheFieldAsksItsLinksRevealAroundAndWithoutOneItsRevealCells)
{
    auto* field = AddScript<SceneBehaviour07>(MakeGameObject("Field"));
    field->revealCells = cv::New<cv::List<GridCell>>();
    field->revealCells->Add(GridCell{5, 5});
    EXPECT_TRUE(field->RevealAround(GridCell{5, 5}));
    EXPECT_FALSE(field->RevealAround(GridCell{6, 5}));
    Game::FieldLink link;
    link.revealAround = [](SceneBehaviour07*, GridCell cell) { return cell.x == 6; };
    SceneBehaviour07::SetLink(link);
    EXPECT_TRUE(field->RevealAround(GridCell{6, 5}));
    EXPECT_FALSE(field->RevealAround(GridCell{5, 5})) << "the link decides, not the revealCells";
    SceneBehaviour07::SetLink(Game::FieldLink{});
}

// The stage links' event test is the current stage data's: a stage whose first value is past the
// limit starts its scenario as the field builds, and its views treat it as an event stage.
TEST_F(ServedStageRevealTest, TheLinksEventStageTestFollowsTheStageDatasFirstValue)
{
    Game::DataRecordSet* records = Game::DataRecordSet::get_Instance();
    const int32_t kept = records->GetFirstValue();
    Game::FieldStageLinks::Install(0);
    ASSERT_NE(SceneBehaviour07::BuildLink().isEventStage, nullptr);
    ASSERT_NE(SceneBehaviour07::ViewLink().isEventStage, nullptr);
    const struct
    {
        int32_t firstValue;
        bool eventStage;
    } cases[] = {{0, false}, {Game::DataRecordSet::kFirstValueLimit, false}, {Game::DataRecordSet::kFirstValueLimit + 1, true}};
    for (const auto& c : cases)
    {
        records->SetFirstValue(c.firstValue);
        EXPECT_EQ(SceneBehaviour07::BuildLink().isEventStage(), c.eventStage) << c.firstValue;
        EXPECT_EQ(SceneBehaviour07::ViewLink().isEventStage(), c.eventStage) << c.firstValue;
    }
    records->SetFirstValue(kept);
    Game::FieldStageLinks::Clear();
}

// The event test also reads the stage the field is built for: a story area's stage (past 599999)
// is an event stage, a main area's is not, and none is in the mode that turns the chains off.
TEST_F(ServedStageRevealTest, TheLinksEventStageTestReadsTheStageTheFieldIsBuiltFor)
{
    Game::DataRecordSet::get_Instance()->SetFirstValue(0);
    Game::UserProfile* profile = StartReadyProfile();
    const int32_t keptMode = profile->GetModeCode();
    const struct
    {
        int32_t stageId, modeCode;
        bool eventStage;
    } cases[] = {{400001, 1, false}, {610001, 1, true}, {610004, 2, true}, {610001, 3, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "stage " << c.stageId << " mode " << c.modeCode);
        profile->SetModeCode(c.modeCode);
        Game::FieldStageLinks::Install(c.stageId);
        ASSERT_NE(SceneBehaviour07::BuildLink().isEventStage, nullptr);
        EXPECT_EQ(SceneBehaviour07::BuildLink().isEventStage(), c.eventStage);
        EXPECT_EQ(SceneBehaviour07::ViewLink().isEventStage(), c.eventStage);
        Game::FieldStageLinks::Clear();
    }
    profile->SetModeCode(keptMode);
}
}  // namespace FieldBuildTests
