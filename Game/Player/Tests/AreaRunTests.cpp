// The area run's parts that need no preference store: the stage object rolls and instances, the
// run's derived queries over progress records given by each test (floors, moves, positions), the
// manager's queries, and request 1309 on the wire of the tests' own game server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Stages/AreaRun.h"
#include "Game/Player/Stages/AreaRunManager.h"
#include "Game/Player/Stages/StageObjectEntry.h"
#include "Game/Player/Stages/StageObjectManager.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Game/Server/Tests/SocketSessionFixture.h"

namespace
{
using namespace Game;

// Builds a managed list in the order given. An empty initializer yields an empty list rather than
// null, which RunOf relies on before it pads.
cv::List<int32_t>* List(std::initializer_list<int32_t> ids)
{
    auto* list = cv::New<cv::List<int32_t>>();
    for (int32_t id : ids)
        list->Add(id);
    return list;
}

// Fixture for the tests that need no server. It swaps two process-wide hooks, the random source
// and the log sink, so that a test can count draws in source.bounds and refusals in
// GameTests::Errors().
class AreaRunModelTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        RandomUtil::SetSource(&source);
        // The recorded errors outlive a single test, so they are emptied before the sink is
        // connected. Otherwise the exact counts below would include lines from an earlier test.
        GameTests::Errors().clear();
        GameLog::SetSink(&GameTests::RecordErrors);
    }
    void TearDown() override
    {
        // Both hooks are detached here because source is a member of the fixture. A pointer left
        // in RandomUtil would dangle once the fixture is destroyed.
        GameLog::SetSink(nullptr);
        RandomUtil::SetSource(nullptr);
    }
    // A run whose progress holds the ids (maps and special enemies 0 unless given) at the position.
    static AreaRun* RunOf(int32_t areaNo, int32_t stageNo, std::initializer_list<int32_t> ids,
                          std::initializer_list<int32_t> maps = {}, std::initializer_list<int32_t> enemies = {})
    {
        // The progress fields are written directly and Refresh is not called, so values such as
        // currentStageId stay underived until a test refreshes the run itself.
        auto* run = cv::New<AreaRun>();
        run->progress->areaNo = areaNo;
        run->progress->stageNo = stageNo;
        run->progress->stageIds = List(ids);
        run->progress->mapIds = maps.size() ? List(maps) : List({});
        run->progress->specialEnemyIds = enemies.size() ? List(enemies) : List({});
        // Padding starts after the values given, so the map and enemy lists end up as long as the
        // stage ids. Two ids with no maps get the maps {0, 0}. CanMoveTo refuses a run whose lists
        // differ in length, so without this the move tests would fail for the wrong reason. A list
        // longer than the ids is not cut.
        for (size_t i = maps.size(); i < ids.size(); ++i)
            run->progress->mapIds->Add(0);
        for (size_t i = enemies.size(); i < ids.size(); ++i)
            run->progress->specialEnemyIds->Add(0);
        return run;
    }
    // Keeps an entry in bounds for the draws made through it, which is how the rolling test tells
    // a roll that drew from one that returned early.
    GameTests::EdgeSource source;
};

// Rolling a stage's objects: nothing (and no draw) for a pool without rows, exactly min objects
// when min equals max, none when every weight is 0, the roll ending at an object the table lacks.
TEST_F(AreaRunModelTest, RollingAStagesObjects)
{
    // Three pools of one row each, so the outcome does not depend on which row is drawn: a normal
    // one, one whose only weight is 0, and one whose objectId 1 has no stage object row.
    const std::string pool = R"([{"id":404901,"no":901,"poolKey":"pool_fix","weight":3,"objectId":403001},
                                 {"id":404902,"no":902,"poolKey":"pool_zero","weight":0,"objectId":403001},
                                 {"id":404903,"no":903,"poolKey":"pool_gone","weight":5,"objectId":1}])";
    ASSERT_EQ(data->get_StageObjectPoolTable()->MergeAllJson(cv::Str(pool.c_str())), 3);
    struct Case
    {
        // The draws do not follow the number of objects: pool_fix gives three objects with one
        // recorded bound, while pool_zero and pool_gone record one bound and give none. A count of
        // 0 ends before anything is drawn.
        const char* what;
        const char* poolKey;
        int32_t min, max;
        size_t objects, draws;
    };
    const Case cases[] = {
        {"a pool without rows", "pool_none", 2, 4, 0, 0},
        {"min equals max", "pool_fix", 3, 3, 3, 1},
        {"a count of 0", "pool_fix", 0, 0, 0, 0},
        {"weights all 0", "pool_zero", 1, 1, 0, 1},
        {"an object the table lacks", "pool_gone", 2, 2, 0, 1},
    };
    for (const Case& c : cases)
    {
        auto* stage = cv::New<StageRecord>();
        stage->id = 400999;
        stage->objectPoolKey = cv::Str(c.poolKey);
        stage->objectCountMin = c.min;
        stage->objectCountMax = c.max;
        // One source serves all the cases, so its record is emptied before each roll. Otherwise
        // the draws of earlier cases would be added to this one.
        source.bounds.clear();
        cv::List<StageObjectRecord*>* rolled = StageObjectManager::RollObjectsForStage(stage);
        EXPECT_EQ(static_cast<size_t>(rolled->get_Count()), c.objects) << c.what;
        EXPECT_EQ(source.bounds.size(), c.draws) << c.what;
        // This loop passes trivially on an empty list, so the count check above is what covers the
        // cases that expect no objects.
        for (StageObjectRecord* o : *rolled)
            EXPECT_EQ(o->id, 403001) << c.what;
    }
    // A null stage gives an empty list and not null, so the result can be read without a check.
    EXPECT_EQ(StageObjectManager::RollObjectsForStage(nullptr)->get_Count(), 0);
}

TEST_F(AreaRunModelTest, StageObjectInstancesAndTheirList)
{
    // Object id 1 has no row, so the factory returns null and writes exactly one log line.
    EXPECT_EQ(StageObjectInstance::Create(0, 5, 1), nullptr);
    ASSERT_EQ(GameTests::Errors().size(), 1u);
    EXPECT_NE(GameTests::Errors()[0].find("403"), 0u);
    StageObjectInstance* made = StageObjectInstance::Create(0, 5, 403001);
    ASSERT_NE(made, nullptr);
    // Uid 0 asks for a new one, whose leading digit is the kind. For kind 5 it lies between
    // 50000000000000000 and 59999999999999999, so dividing by 10 to the 16th gives 5.
    EXPECT_EQ(made->placement->uid / 10000000000000000LL, 5) << "a fresh uid of the kind";
    EXPECT_TRUE(made->IsValid());
    // Compares pointers: the instance refers to the table's own row, not to a copy.
    EXPECT_EQ(made->record, data->get_StageObjectTable()->Get(403001));

    struct Validity
    {
        int64_t uid;
        int32_t kind, objectId;
        bool valid;
    };
    // A uid of 0 is refused even with a good object. Kind 5 also needs an object id that the table
    // holds, so both 0 and 1 fail, while kind 3 is valid with object id 0.
    for (const Validity& v : {Validity{0, 5, 403001, false}, Validity{7, 5, 0, false}, Validity{7, 5, 1, false},
                              Validity{7, 5, 403001, true}, Validity{7, 3, 0, true}})
    {
        auto* placement = cv::New<StageObjectPlacement>();
        placement->uid = v.uid, placement->kind = v.kind, placement->objectId = v.objectId;
        EXPECT_EQ(cv::New<StageObjectInstance>(placement, cv::New<StageObjectState>())->IsValid(), v.valid)
            << v.uid << " " << v.kind << " " << v.objectId;
    }
    EXPECT_FALSE(cv::New<StageObjectInstance>()->IsValid());

    StageObjectManager* objects = cv::New<StageObjectManager>();
    StageObjectInstance* a = objects->Create(11, 5, 403001);
    StageObjectInstance* b = objects->Create(12, 5, 403002);
    // A refused creation must not leave an entry behind, so the list holds two objects after three
    // calls.
    EXPECT_EQ(objects->Create(13, 5, 1), nullptr);
    EXPECT_EQ(objects->get_Objects()->get_Count(), 2);
    EXPECT_EQ(objects->FindByUid(12), b);
    EXPECT_EQ(objects->FindByObjectId(403001), a);
    EXPECT_EQ(objects->FindByUid(99), nullptr);
    EXPECT_TRUE(objects->Remove(a, false));
    // The second removal of the same instance reports false, since it is no longer listed. The uid
    // variants below answer false in the same way for a uid that was never added.
    EXPECT_FALSE(objects->Remove(a, false));
    EXPECT_FALSE(objects->RemoveByUid(99, false));
    EXPECT_FALSE(objects->SaveIfListed(99));
    // The one object still listed here is b, because a was removed above.
    objects->OnResult(2);
    EXPECT_EQ(objects->get_Objects()->get_Count(), 1) << "result 2 empties only a ready manager";
}

// The scene builders' entries: the factory refuses an unknown row with a log line instead of
// raising, a fresh uid carries the kind, and validity needs a placement (which the constructor
// leaves unset) and, for kind 5, the row.
TEST_F(AreaRunModelTest, StageObjectEntriesNeedTheirRowAndPlacement)
{
    EXPECT_EQ(StageObjectEntry::Create(0, 5, 1), nullptr);
    ASSERT_EQ(GameTests::Errors().size(), 1u);
    EXPECT_NE(GameTests::Errors()[0].find("1"), std::string::npos);

    StageObjectEntry* made = StageObjectEntry::Create(0, 5, 403001);
    ASSERT_NE(made, nullptr);
    // KindOf reads the kind back out of the uid, so a fresh uid must agree with the Kind stored
    // beside it.
    EXPECT_EQ(UniqueIdGenerator::KindOf(made->Record->UniqueId), 5);
    EXPECT_EQ(made->Record->Kind, 5);
    EXPECT_EQ(made->Record->StageObjectId, 403001);
    EXPECT_EQ(made->Row, data->get_StageObjectTable()->Get(403001));
    EXPECT_TRUE(made->IsValid());
    EXPECT_EQ(StageObjectEntry::Create(77, 3, 403001)->Record->UniqueId, 77) << "a given uid is kept";

    // The constructor without arguments supplies a Record and a Placement but no Row. The one with
    // arguments, tested further down, supplies Record and Row but no Placement.
    auto* blank = cv::New<StageObjectEntry>();
    EXPECT_EQ(blank->Record->UniqueId, 0);
    EXPECT_NE(blank->Placement, nullptr);
    EXPECT_EQ(blank->Row, nullptr);
    EXPECT_FALSE(blank->IsValid());

    struct Validity
    {
        int64_t uid;
        int32_t kind, objectId;
        bool withRow, valid;
    };
    // Row is assigned separately from StageObjectId here, so each can be wrong alone: kind 5 fails
    // with object id 0 although a row is set, and fails with 403001 when the row is missing. Kind
    // 3 needs neither.
    for (const Validity& v : {Validity{0, 5, 403001, true, false}, Validity{7, 5, 0, true, false},
                              Validity{7, 5, 403001, false, false}, Validity{7, 5, 403001, true, true},
                              Validity{7, 3, 0, false, true}, Validity{7, 3, 403001, false, true}})
    {
        auto* entry = cv::New<StageObjectEntry>();
        entry->Record->UniqueId = v.uid, entry->Record->Kind = v.kind, entry->Record->StageObjectId = v.objectId;
        entry->Row = v.withRow ? data->get_StageObjectTable()->Get(403001) : nullptr;
        EXPECT_EQ(entry->IsValid(), v.valid) << v.uid << " " << v.kind << " " << v.objectId << " " << v.withRow;
    }

    // The refused Create at the top already logged one line. Emptying the list makes the final
    // count of 1 belong to the unknown constructor call alone.
    GameTests::Errors().clear();
    auto* built = cv::New<StageObjectEntry>(0, 5, 403001);
    EXPECT_EQ(built->Placement, nullptr);
    EXPECT_FALSE(built->IsValid()) << "no placement until one is set";
    ASSERT_NE(built->Row, nullptr);
    // The placement is the one thing changed between the two IsValid checks, so it alone turns the
    // result.
    built->set_Placement(cv::New<UnitPlacement>());
    EXPECT_TRUE(built->IsValid());
    // A constructor cannot return null as Create does, so an unknown object leaves Record and Row
    // null instead. IsValid therefore has to cope with a null Record.
    auto* unknown = cv::New<StageObjectEntry>(0, 5, 1);
    EXPECT_EQ(unknown->Record, nullptr);
    EXPECT_EQ(unknown->Row, nullptr);
    EXPECT_FALSE(unknown->IsValid());
    EXPECT_EQ(GameTests::Errors().size(), 1u);
}

// Floors count rule positions and stages except right after a rule position; extra stages never.
TEST_F(AreaRunModelTest, FloorNumbersOfTheRunsPositions)
{
    // In the first row, 400011 is floor 1, the rule position 411001 is floor 2, 400012 right after
    // it adds nothing and 400013 makes 3. When the rule position comes first, the stage after it
    // does count, so the fourth row gives 2 at position 2. A stageNo past the end, such as 9 of 2,
    // stops at the last floor.
    struct Case
    {
        std::initializer_list<int32_t> ids;
        int32_t stageNo, floor;
    };
    const Case cases[] = {
        {{400011, 411001, 400012, 400013}, 4, 3},
        {{400011, 411001, 400012, 400013}, 3, 2},
        {{400011, 400012, 430001, 400013}, 4, 3},
        {{411001, 400012, 400013}, 2, 2},
        {{400011, 400012, 411001, 400013, 400014}, 5, 4},
        {{400011, 400012}, 9, 2},
        {{400011, 400012}, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunOf(3, c.stageNo, c.ids)->FloorNumber(), c.floor) << c.stageNo;
}

// Positions, moves that are refused and the scans of the progress record.
TEST_F(AreaRunModelTest, PositionsAndRefusedMoves)
{
    // Positions are counted from 1 in these queries: 411001 at list index 1 is position 2, and
    // MapIdAt(3) reads the third map, 2. Positions 0 and 6 lie outside the five and give 0 instead
    // of raising.
    AreaRun* run = RunOf(3, 1, {400011, 411001, 400012, 430001, 400013}, {1, 0, 2, 3, 4}, {0, 0, 423033, 0, 0});
    EXPECT_EQ(run->FindRuleStageId(), 411001);
    EXPECT_EQ(run->FindRulePosition(), 2);
    EXPECT_EQ(run->FindExtraStageId(), 430001);
    EXPECT_EQ(run->FindExtraPosition(), 4);
    EXPECT_EQ(run->MapIdAt(3), 2);
    EXPECT_EQ(run->MapIdAt(0), 0);
    EXPECT_EQ(run->MapIdAt(6), 0);
    EXPECT_EQ(run->SpecialEnemyIdAt(3), 423033);
    EXPECT_EQ(run->NextStageNo(), 2);
    EXPECT_FALSE(run->HasPosition()) << "nothing derived before a refresh";

    EXPECT_FALSE(run->MoveTo(3, 1)) << "the current position";
    EXPECT_FALSE(run->CanMoveTo(3, 2)) << "a rule position whose rule the state lacks";
    // Holding some rule is not enough. The state's ruleId must equal the id at the target
    // position, so 411002 still refuses and only 411001 opens position 2.
    run->ruleState->progress->ruleId = 411002;
    EXPECT_FALSE(run->CanMoveTo(3, 2)) << "another rule";
    run->ruleState->progress->ruleId = 411001;
    EXPECT_TRUE(run->CanMoveTo(3, 2));
    EXPECT_FALSE(run->CanMoveTo(4, 3)) << "another area";
    EXPECT_FALSE(run->CanMoveTo(3, 6)) << "past the end";
    EXPECT_FALSE(RunOf(3, 1, {400011, 399999})->CanMoveTo(3, 2)) << "an id of no kind";
    AreaRun* uneven = RunOf(3, 1, {400011, 400012});
    uneven->progress->mapIds->RemoveAt(1);
    EXPECT_FALSE(uneven->CanMoveTo(3, 2)) << "lists of different lengths";

    // A saved record of area 0 or position 0 is ignored, and the run keeps its progress.
    auto* empty = cv::New<AreaRunProgress>();
    empty->areaNo = 3;
    // Load answers true although nothing is taken over, so true does not mean that the progress
    // was replaced. Only the null record gives false here.
    EXPECT_TRUE(run->Load(empty));
    EXPECT_EQ(run->progress->stageIds->get_Count(), 5);
    EXPECT_FALSE(run->Load(nullptr));

    // Refresh derives the current position; an area the table lacks resets the run.
    run->progress->stageNo = 3;
    // Position 3 becomes the current one, so its entry is given an id that the map table really
    // holds before Refresh derives the position.
    run->progress->mapIds = List({1, 0, data->get_StageMapTable()->GetAt(0)->id, 3, 4});
    EXPECT_TRUE(run->Refresh());
    EXPECT_EQ(run->currentStageId, 400012);
    EXPECT_EQ(GameTests::Utf8(run->rangeName), "stage");
    EXPECT_EQ(run->rulePosition, 2);
    EXPECT_EQ(run->positionStages->get_Count(), 5);
    // The derived lists are indexed from 0 while positions start at 1, so index 2 is the enemy of
    // position 3.
    EXPECT_EQ((*run->positionEnemies)[2], data->get_EnemyTable()->Get(423033));
    run->progress->areaNo = 77;
    EXPECT_FALSE(run->Refresh());
    // The failed Refresh also clears what the successful one derived, so no stale stage id
    // remains.
    EXPECT_EQ(run->currentStageId, 0);
}

// The manager's queries over a run given by the test.
TEST_F(AreaRunModelTest, TheManagersQueriesOfARun)
{
    AreaRunManager* runs = cv::New<AreaRunManager>();
    // The run and its area are assigned directly, without a load or a refresh. That is enough for
    // these queries, but IsRunActive stays false.
    runs->run = RunOf(1, 1, {400001, 400002, 400003}, {}, {0, 423033, 1});
    runs->run->area = data->get_AreaTable()->Get(490001);
    runs->run->progress->stageNo = 2;
    EXPECT_EQ(runs->GetPositionCount(), 2);
    EXPECT_EQ(runs->CountNormalStages(), 3);
    EXPECT_TRUE(runs->HasPreviousStage());
    EXPECT_EQ(runs->GetSpecialEnemyAt(0), nullptr);
    // GetSpecialEnemyAt takes a list index from 0, whereas HasEnemyAt below takes a position from
    // 1. Index 1 and position 2 therefore both reach 423033. HasEnemyAt returns the id itself, or
    // 0 past the end.
    EXPECT_EQ(runs->GetSpecialEnemyAt(1), data->get_EnemyTable()->Get(423033)) << "read from the special enemies";
    EXPECT_EQ(runs->GetSpecialEnemyAt(2), nullptr) << "an id that names no row";
    EXPECT_EQ(runs->HasEnemyAt(2), 423033);
    EXPECT_EQ(runs->HasEnemyAt(9), 0);
    EXPECT_TRUE(runs->MatchesAreaRange(1));
    EXPECT_FALSE(runs->MatchesAreaRange(5));
    EXPECT_FALSE(runs->IsRunActive()) << "not loaded";

    runs->AddPair(3, 4);
    runs->AddPair(5, 6);
    // Pairs are indexed from 0 in the order added. An index past the end gives a pair of -1 and
    // -1, not null, so callers can read its members directly.
    EXPECT_EQ(runs->GetPairAt(1)->first, 5);
    EXPECT_EQ(runs->GetPairAt(2)->first, -1);
    EXPECT_EQ(runs->GetPairAt(2)->second, -1);
    EXPECT_TRUE(runs->RemovePair(3, 4));
    EXPECT_FALSE(runs->RemovePair(3, 4));
    EXPECT_EQ(AreaRunManager::RuleKindOf(cv::Str("nothing")), 0);
}

// Request 1309 in its modes: the mode first, then its texts in order, on the wire.
class AreaRunRequestTest : public GameTests::SocketSessionFixture
{
protected:
    // The game session is opened after the base fixture is set up, so each case can send at once.
    void SetUp() override
    {
        SocketSessionFixture::SetUp();
        OpenGameSession();
    }
};

TEST_F(AreaRunRequestTest, TheRunsRequestCarriesItsModeAndValuesInOrder)
{
    struct Case
    {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers.
        bool (*send)();
        // Only the keys listed are compared. A case that leaves out a field makes no statement
        // about it.
        std::vector<std::pair<std::string, std::string>> fields;
    };
    // Numbers travel as decimal text, -1 included, and a null text arrives as an empty one. Both
    // mode 3 calls send leadNumber 3: the flagged one puts its flag into secondText as "1", while
    // the texts variant writes the word "texts" in firstText and moves its own values one field
    // on.
    const Case cases[] = {
        {"mode 2", [] { return AreaRunManager::get_Instance()->SendRequestKind2(3, 400011, -1, nullptr, nullptr); },
         {{"leadNumber", "2"}, {"firstText", "3"}, {"secondText", "400011"}, {"thirdText", "-1"}, {"f1309a", ""},
          {"f1309b", ""}}},
        {"mode 3 flagged", [] { return AreaRunManager::get_Instance()->SendRequestKind3(7, nullptr, nullptr, true); },
         {{"leadNumber", "3"}, {"firstText", "7"}, {"secondText", "1"}, {"thirdText", ""}}},
        {"mode 3 texts", [] { return AreaRunManager::get_Instance()->SendRequestKind3Texts(CV_LIT(u"p"), CV_LIT(u"q"), nullptr); },
         {{"leadNumber", "3"}, {"firstText", "texts"}, {"secondText", "p"}, {"thirdText", "q"}}},
        {"mode 4", [] { return AreaRunManager::get_Instance()->SendRequestKind4(-1, 400012, 0, nullptr, nullptr); },
         {{"leadNumber", "4"}, {"firstText", "-1"}, {"secondText", "400012"}, {"thirdText", "0"}}},
        {"mode 5", [] { return AreaRunManager::get_Instance()->SendRequestKind5(8, 9, nullptr, nullptr); },
         {{"leadNumber", "5"}, {"firstText", "8"}, {"secondText", "9"}, {"thirdText", ""}}},
    };
    for (const Case& c : cases)
    {
        // The cases share one connection, so the wait needs both a frame beyond this count and no
        // pending call. Then the last frame seen belongs to this case, and no open call runs into
        // the next one.
        const size_t before = m_Server->SeenCount();
        ASSERT_TRUE(c.send()) << c.what;
        ASSERT_TRUE(PumpUntil([&] { return m_Server->SeenCount() > before && m_Client->PendingCount() == 0; })) << c.what;
        const GameTests::SeenFrame frame = m_Server->Seen().back();
        EXPECT_EQ(frame.Int("code"), 1309) << c.what;
        // A missing key is shown as "<absent>" so that it cannot pass for a field sent with empty
        // text, which several cases expect.
        for (const auto& [key, value] : c.fields)
            EXPECT_EQ(frame.fields.count(key) ? frame.fields.at(key) : "<absent>", value) << c.what << " " << key;
    }
}
}  // namespace
