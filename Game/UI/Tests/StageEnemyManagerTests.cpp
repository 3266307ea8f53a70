// The stage enemy manager: enemy draws from the spawn and pick pools in the generator's order, the
// enemy lists and removals, and the removal report (request 1400) end to end through the loopback
// game server: its values in order on the wire, a recorded answer applied, refused and bad answers
// changing nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Stages/StageEnemyManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Game/Server/Tests/SocketSessionFixture.h"
#include "Game/UI/Manager/UIManager.h"

namespace
{
using namespace Game;
using GameTests::Utf8;

// Gives the scripted draws in order (the lower bound once they run out) and records every range.
class ScriptedPickSource final : public RandomSource
{
public:
    // Draws are handed out front to back, and none is checked against the range asked for, so a
    // case has to script values that fit its ranges.
    std::deque<int32_t> next;
    // Pairs of low and high as the code under test passed them. The high bound is exclusive: a
    // count of exactly 2 is asked for as {2, 3}.
    std::vector<std::pair<int32_t, int32_t>> asked;
    // Fixed and not recorded, so a draw made through this method would leave no trace in asked.
    double NextDouble() override { return 0.0; }
    int32_t Next(int32_t low, int32_t high) override
    {
        // Recorded before the script is looked at, so draws answered with the lower bound are
        // listed too and the full number of draws can be compared.
        asked.emplace_back(low, high);
        if (next.empty())
            return low;
        const int32_t value = next.front();
        next.pop_front();
        return value;
    }
};

// Turns picked rows into plain ids that compare and print easily. A null row becomes 0 instead of
// crashing, so it shows up as a mismatch; the list itself must not be null.
std::vector<int32_t> EnemyIds(cv::List<EnemyRecord*>* rows)
{
    std::vector<int32_t> ids;
    for (EnemyRecord* row : *rows)
        ids.push_back(row == nullptr ? 0 : row->id);
    return ids;
}

// The uids in list order, so a comparison checks order as well as membership. Each model must have
// its state.
std::vector<int64_t> Uids(cv::List<EnemyUnitModel*>* models)
{
    std::vector<int64_t> uids;
    for (EnemyUnitModel* model : *models)
        uids.push_back(model->state->uid);
    return uids;
}

// Adds small pools with known weights to the master data and puts the scripted source behind
// RandomUtil, so that each pick can be worked out by hand.
class StageEnemyManagerTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        // Comes first because the tables filled below are reached through the base fixture's data.
        MasterDataTest::SetUp();
        RandomUtil::SetSource(&source);
        GameLog::SetSink(&GameTests::RecordErrors);
        // Errors is shared between tests, and some tests compare the whole list, so lines left
        // from earlier must go.
        GameTests::Errors().clear();
        // Pools of the test: "mixed" (weights 1, 0, 3 over 414001, 414002, 414003), "weightless",
        // "broken" (a second row naming an enemy the table lacks) and "Mixed", which differs from
        // "mixed" only in case.
        int32_t id = 409001;
        // One lambda serves both pool tables, as the row type is deduced from the table passed in.
        // The id counter is captured by reference and runs on across both tables: the spawn rows
        // take 409001 to 409007 and the pick rows 409008 to 409011, with no being the id less
        // 400000, 9001 for the first.
        auto add = [&](auto* table, const char* key, int32_t weight, int32_t enemyId) {
            using Row = std::remove_pointer_t<decltype(table->GetAt(0))>;
            // GetAt appears inside decltype only, so it is not called and the table may still be
            // empty here.
            auto* row = cv::New<Row>();
            row->id = id;
            row->no = id - 400000;
            row->poolKey = cv::Str(key);
            row->weight = weight;
            row->enemyId = enemyId;
            EXPECT_TRUE(table->Add(id, 0, row->no, row));
            ++id;
        };
        EnemySpawnPoolTable* spawn = data->get_EnemySpawnPoolTable();
        add(spawn, "mixed", 1, 414001);
        add(spawn, "mixed", 0, 414002);
        add(spawn, "mixed", 3, 414003);
        add(spawn, "weightless", 0, 414001);
        add(spawn, "broken", 1, 414001);
        add(spawn, "broken", 1, 499999);
        add(spawn, "Mixed", 5, 414005);
        EnemyPickPoolTable* pick = data->get_EnemyPickPoolTable();
        add(pick, "mixed", 1, 414001);
        add(pick, "mixed", 3, 414003);
        add(pick, "weightless", 0, 414001);
        add(pick, "broken", 1, 499999);
    }
    void TearDown() override
    {
        GameLog::SetSink(nullptr);
        // The source is a member of this fixture, so RandomUtil has to let go of its pointer
        // before the fixture is destroyed.
        RandomUtil::SetSource(nullptr);
    }
    ScriptedPickSource source;
};

TEST_F(StageEnemyManagerTest, PickEnemiesDrawsTheCountThenEachPickInOrder)
{
    struct Case
    {
        const char* what;
        const char* key;
        int32_t minimum, maximum;
        // The scripted values: the first answers the draw for the count, the following ones the
        // draws for the picks.
        std::deque<int32_t> draws;
        std::vector<int32_t> ids;
        std::vector<std::pair<int32_t, int32_t>> asked;
    };
    // A pick draws from 0 up to the summed weights and walks the rows. For "mixed" with weights 1,
    // 0, 3 the range is {0, 4}: draw 0 falls to 414001 and draws 1 to 3 to 414003. In the "broken"
    // case the sum is 2, draw 0 gives 414001 and draw 1 the missing enemy, so the last scripted 0
    // is not used and just three ranges are asked.
    const Case cases[] = {
        {"two to two: exactly two picks over the summed weights 4", "mixed", 2, 2, {2, 0, 3},
         {414001, 414003}, {{2, 3}, {0, 4}, {0, 4}}},
        {"a count drawn from 1 to 3; draw 1 falls to 414003, never the weight-0 row", "mixed", 1, 3, {3, 1, 2, 0},
         {414003, 414003, 414001}, {{1, 4}, {0, 4}, {0, 4}, {0, 4}}},
        {"zero to zero: no picks", "mixed", 0, 0, {}, {}, {{0, 1}}},
        {"a maximum below the minimum: no draw at all", "mixed", 3, 2, {}, {}, {}},
        {"a pool without a positive weight stops at its first pick", "weightless", 5, 5, {}, {}, {{5, 6}}},
        {"an unknown key: no draw", "nothing", 1, 5, {}, {}, {}},
        {"keys compare ordinally: \"MIXED\" is no pool", "MIXED", 1, 1, {}, {}, {}},
        {"a picked enemy id the table lacks ends the picking, keeping the earlier picks", "broken", 3, 3,
         {3, 0, 1, 0}, {414001}, {{3, 4}, {0, 2}, {0, 2}}},
    };
    for (const Case& c : cases)
    {
        source.next = c.draws;
        source.asked.clear();
        // Cleared for each case, so after the loop Errors holds what the last case logged. The
        // "broken" case must stay last for the check below the loop to hold.
        GameTests::Errors().clear();
        const cv::Str key(c.key);
        EXPECT_EQ(EnemyIds(StageEnemyManager::PickEnemies(key, c.minimum, c.maximum)), c.ids) << c.what;
        EXPECT_EQ(source.asked, c.asked) << c.what;
    }
    EXPECT_EQ(GameTests::Errors(),
              std::vector<std::string>{"Spawn pool \"broken\" names enemy 499999, which is not in the enemy table; 1 of 3 picked"});

    // A stage row's pool and range: stage 400001 draws 16 to 18 from its pool.
    source.next = {};
    source.asked.clear();
    StageRecord* stage = data->get_StageTable()->Get(400001);
    // With the script empty, the count draw returns its lower bound, so the stage's minimum is the
    // number of enemies expected.
    EXPECT_EQ(StageEnemyManager::PickStageEnemies(stage)->get_Count(), stage->enemyCountMin);
    // The first range asked is the one for the count; the row's maximum is inclusive, hence the
    // added 1.
    EXPECT_EQ(source.asked.front(), std::make_pair(stage->enemyCountMin, stage->enemyCountMax + 1));
}

TEST_F(StageEnemyManagerTest, SinglePicksGiveOneRowOrNone)
{
    struct Case
    {
        // A function pointer lets the same table of cases run against both pools.
        EnemyRecord* (*pick)(cv::Str);
        const char* key;
        // An id of 0 stands for a null row, the result expected when the pool has no positive
        // weight, is unknown or names a missing enemy.
        int32_t draw, id;
    };
    const Case cases[] = {
        {&StageEnemyManager::PickFromSpawnPool, "mixed", 0, 414001},
        {&StageEnemyManager::PickFromSpawnPool, "mixed", 1, 414003},
        {&StageEnemyManager::PickFromPickPool, "mixed", 3, 414003},
        {&StageEnemyManager::PickFromPickPool, "mixed", 0, 414001},
        {&StageEnemyManager::PickFromSpawnPool, "weightless", 0, 0},
        {&StageEnemyManager::PickFromPickPool, "weightless", 0, 0},
        {&StageEnemyManager::PickFromPickPool, "broken", 0, 0},
        {&StageEnemyManager::PickFromSpawnPool, "nothing", 0, 0},
    };
    for (const Case& c : cases)
    {
        // Replaces the whole script, so a draw that an earlier case left unused cannot reach this
        // one.
        source.next = {c.draw};
        EnemyRecord* row = c.pick(cv::Str(c.key));
        EXPECT_EQ(row == nullptr ? 0 : row->id, c.id) << Utf8(cv::Str(c.key)) << " " << c.draw;
    }
    // A default-constructed key gives no row, like an unknown one.
    EXPECT_EQ(StageEnemyManager::PickFromSpawnPool(cv::Str()), nullptr);
}

TEST_F(StageEnemyManagerTest, EnemiesAreListedInOrderWithTheKindOneOnesApart)
{
    StageEnemyManager* manager = StageEnemyManager::get_Instance();
    // The manager is a singleton and may hold enemies from another test; the exact list
    // comparisons below need it empty.
    manager->Reset();
    EnemyTable* table = data->get_EnemyTable();
    // A kind-1 enemy of the compiled-in rows.
    EnemyRecord* boss = table->Find([](EnemyRecord* r) { return r->bossFlag == 1; });
    // Stops the test here, since boss is dereferenced from now on.
    ASSERT_NE(boss, nullptr);
    EXPECT_NE(manager->AddNewEnemy(11, 414001), nullptr);
    EXPECT_NE(manager->AddNewEnemy(12, boss->id), nullptr);
    EXPECT_EQ(manager->AddNewEnemy(13, 499999), nullptr) << "an id the table lacks adds nothing";
    EXPECT_NE(manager->AddNewEnemy(14, 414002), nullptr);
    auto* state = cv::New<EnemyState>();
    state->uid = 15;
    state->enemyId = boss->id;
    // A saved enemy brings its own state, and so its uid, and is sorted into the kind-one list by
    // its enemy row just as a new one is.
    EXPECT_TRUE(manager->AddSavedEnemy(state, cv::New<EnemyPlacement>()));
    auto* lost = cv::New<EnemyState>();
    lost->uid = 16;
    lost->enemyId = 499999;
    EXPECT_FALSE(manager->AddSavedEnemy(lost, cv::New<EnemyPlacement>()));
    // The whole error list is compared, so this also shows that the failed AddNewEnemy for uid 13
    // logged nothing; of the two, the skipped saved enemy is the one that is reported.
    EXPECT_EQ(GameTests::Errors(),
              std::vector<std::string>{"Saved enemy 16 skipped: enemy id 499999 is not in the enemy table"});

    EXPECT_EQ(Uids(manager->enemies), (std::vector<int64_t>{11, 12, 14, 15}));
    EXPECT_EQ(Uids(manager->kindOneEnemies), (std::vector<int64_t>{12, 15}));
    EXPECT_EQ(manager->GetKindOneAt(-1), nullptr);
    EXPECT_EQ(manager->GetKindOneAt(2), nullptr);
    // Indices count within the kind-one list, 12 then 15, and not within the full list; -1 and 2
    // lie just outside it and give null.
    EXPECT_EQ(manager->GetKindOneAt(1)->state->uid, 15);
    EXPECT_TRUE(manager->HasKindOne());
    EXPECT_EQ(manager->Find(14)->GetEnemyId(), 414002);
    // Both 12 and 15 have this enemy id; the one added first is found.
    EXPECT_EQ(manager->FindByEnemyId(boss->id)->state->uid, 12);
    EXPECT_EQ(manager->Find(13), nullptr);

    // Removal: listed ones leave both lists; one not listed is still remembered as removed.
    EXPECT_TRUE(manager->RemoveAndSave(12, false));
    // The result tells whether the enemy was still listed. The second call for 12 finds nothing,
    // and 12 appears once in removedEnemies below.
    EXPECT_FALSE(manager->RemoveAndSave(12, false));
    auto* stranger = EnemyUnitModel::Create(77, 414003);
    // False because 77 was created without being added to the manager, yet it is entered among the
    // removed ones.
    EXPECT_FALSE(manager->Remove(stranger, false));
    EXPECT_TRUE(manager->Remove(manager->Find(11), false));
    EXPECT_EQ(Uids(manager->enemies), (std::vector<int64_t>{14, 15}));
    EXPECT_EQ(Uids(manager->kindOneEnemies), (std::vector<int64_t>{15}));
    // In order of removal, not of uid or of listing.
    EXPECT_EQ(Uids(manager->removedEnemies), (std::vector<int64_t>{12, 77, 11}));

    manager->Reset();
    EXPECT_FALSE(manager->get_IsReady());
    // Counts cannot be negative, so a sum of 0 means that all three lists are empty.
    EXPECT_EQ(manager->enemies->get_Count() + manager->kindOneEnemies->get_Count() +
                  manager->removedEnemies->get_Count(),
              0);
    EXPECT_FALSE(manager->HasKindOne());
}

// The area run's side as the report reaches it.
class RecordingRunLink final : public StageEnemyRunLink
{
public:
    // Returned by CheckFirstValueLimit; when true, the manager declines to send the report.
    bool chainHolds = false;
    // -1 marks a value that was not set; no answer in these tests carries it, so it tells an
    // untouched link from an applied answer.
    int32_t stageValue = -1, startParameter = -1;
    std::vector<std::string> saved;
    void SetEnemySaveText(cv::Str text, bool save) override { saved.push_back(Utf8(text) + (save ? " saved" : "")); }
    bool CheckFirstValueLimit() override { return chainHolds; }
    void SetStageValue(int32_t value) override { stageValue = value; }
    void SetStartParameter(int32_t value) override { startParameter = value; }
};

// The same number as the first uid in the recorded answer. It does not fit in 32 bits, so a uid
// narrowed on the way would fail to find the unit.
constexpr int64_t kUnitKey = 9000000000000001;

class StageEnemyReportTest : public GameTests::SocketSessionFixture
{
protected:
    void SetUp() override
    {
        SocketSessionFixture::SetUp();
        // Has to precede the get_Instance calls below, so that the pointers kept by the fixture
        // belong to the fresh singletons.
        ResetSingletonsForTests();
        ServerRequestManager::GetInstance()->playerStateReady = true;
        m_Server->SetPayload(1099, "");
        // One complete exchange runs before the test body, so the report is sent over a session
        // that has already carried a request and its answer.
        ASSERT_TRUE(ServerCallGate::Send(1099, nullptr, false, GameTests::RecordingHandler(), nullptr));
        ASSERT_TRUE(PumpUntil([&] { return !GameTests::Seen().handled.empty(); })) << GameTests::LogText();
        StageEnemyManager::SetRunLink(&link);

        manager = StageEnemyManager::get_Instance();
        manager->Reset();
        for (int64_t uid : {101, 102, 103})
            manager->AddNewEnemy(uid, 414001);
        // Set while 102 is still listed. It is what makes the report carry flag 1 for 102 and flag
        // 0 for 101.
        manager->Find(102)->set_BaseFlag(true);
        manager->RemoveAndSave(102, false);
        manager->RemoveAndSave(101, false);
        // Two increments give a counter of 2: the report sends it as a text, an applied answer
        // sets it back to 0, and a failed one leaves it at 2.
        manager->IncrementRequestCounter();
        manager->IncrementRequestCounter();

        unit = CharacterUnitModel::Create(kUnitKey, 100002, 0, 0, 1, 50);
        ASSERT_NE(unit, nullptr);
        // The answer names units by uid, and this entry is what lets it find the unit.
        UnitRosterManager::get_Instance()->unitsByKey->set_Item(kUnitKey, unit);
        // The tests count UI calls from here, so those made during the setup must not be included.
        UIManager::GetInstance()->ClearCalls();
    }
    void TearDown() override
    {
        // The link is a member of this fixture, so the manager's pointer to it is cleared before
        // the fixture goes away.
        StageEnemyManager::SetRunLink(nullptr);
        SocketSessionFixture::TearDown();
    }
    // Reports 102, 103 (listed, not removed), 101 and 555 (unknown) and waits for the exchange.
    void Report(int32_t flag)
    {
        auto* uids = cv::New<cv::List<int64_t>>();
        for (int64_t uid : {102, 103, 101, 555})
            uids->Add(uid);
        // Taken before the send, so that the wait can tell this report's frame from earlier ones.
        const size_t before = m_Server->SeenCount();
        ASSERT_TRUE(manager->ReportRemovedEnemies(uids, CV_LIT(u"stage-7"), flag,
                                                  cv::Delegate<void()>::FromLambda([this] { ++succeeded; }),
                                                  cv::Delegate<void()>::FromLambda([this] { ++failed; })));
        // Both conditions are needed: a higher count shows that the server got the frame, and no
        // pending request shows that the client has dealt with the answer. Afterwards the callback
        // counters can be read.
        ASSERT_TRUE(PumpUntil([&] { return m_Server->SeenCount() > before && m_Client->PendingCount() == 0; }))
            << GameTests::LogText();
    }
    // The record is written as text without being checked, which lets the tests send broken JSON
    // through the same path.
    static std::string Answer(const std::string& record)
    {
        return GameTests::ReplyWriter().Int32(4).Text(record).Get();
    }

    RecordingRunLink link;
    StageEnemyManager* manager = nullptr;
    CharacterUnitModel* unit = nullptr;
    int32_t succeeded = 0, failed = 0;
};

TEST_F(StageEnemyReportTest, TheReportSendsItsValuesInOrderAndARecordedAnswerIsApplied)
{
    // The unit results are a JSON array carried as a string inside the record, so their quotes are
    // escaped; in a raw literal the backslashes reach the wire as written. The four values of the
    // first unit differ from each other, so mixed-up fields would show. Uid 123 is not in the
    // roster.
    const std::string units = R"([{\"uid\":9000000000000001,\"r1\":250,\"r2\":2,\"r3\":6,\"r4\":5},)"
                              R"({\"uid\":123,\"r1\":9,\"r2\":9,\"r3\":9,\"r4\":9}])";
    // The start parameter has a leading space on purpose: " -3" must still be read as -3.
    m_Server->SetPayload(1400, Answer(R"({"stageValue":"12","startParameter":" -3","unitResults":")" + units + "\"}"));
    Report(1);

    const GameTests::SeenFrame frame = m_Server->Seen().back();
    EXPECT_EQ(frame.Int("code"), 1400);
    EXPECT_EQ(frame.fields.at("mainArg"), "4");
    // Of the four uids reported, 103 is still listed and 555 is unknown, so 102 and 101 remain.
    // The texts after them are the request counter, the caller's text and the flag.
    EXPECT_EQ(GameTests::Unescape(frame.fields.at("f1400a")),
              R"({"code":4,"entries":[],"text1":"[{\"uid\":102,\"flag\":1},{\"uid\":101,\"flag\":0}]",)"
              R"("text2":"2","text3":"stage-7","text4":"1","number":0})");

    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(manager->requestCounter, 0);
    EXPECT_EQ(link.stageValue, 12);
    EXPECT_EQ(link.startParameter, -3);
    // The answer's r2 becomes the level, r1 the xp, r3 the growth points and r4 the skill points.
    EXPECT_EQ(unit->data->level, 2);
    EXPECT_EQ(unit->data->xp, 250);
    EXPECT_EQ(unit->data->growthPoints, 6);
    EXPECT_EQ(unit->data->skillPoints, 5);
    UIManager* ui = UIManager::GetInstance();
    EXPECT_EQ(ui->CountOf(UIManager::kRefreshRoutine), 1);
    EXPECT_EQ(ui->CountOf(UIManager::kUpdateRequest), 1);
    // One gain although the answer holds two units: the one missing from the roster is passed over
    // without failing the rest.
    EXPECT_EQ(ui->xpGains->get_Count(), 1);

    // The flag's other text, and the counter as it is now.
    manager->IncrementRequestCounter();
    // The first answer set the counter to 0 and one increment followed, so this report carries
    // "1". The server still has the same payload to answer with.
    Report(0);
    const std::string second = GameTests::Unescape(m_Server->Seen().back().fields.at("f1400a"));
    EXPECT_NE(second.find(R"("text2":"1","text3":"stage-7","text4":"0")"), std::string::npos) << second;
}

TEST_F(StageEnemyReportTest, RefusedAndBadAnswersChangeNothing)
{
    struct Case
    {
        const char* what;
        std::string payload;  // empty: the server refuses the request
        // The failure callback runs for a refusal and for an answer this report cannot use; an
        // answer the request's own result handler refuses (its record no JSON) ends there, before
        // either callback, as every refused answer of the request layer does.
        int32_t failures;
        const char* line;  // the log's last line, when one is written
    };
    // The bad values sit at different depths: the record itself, its number texts, and the JSON
    // inside unitResults. 3000000000 is a well-formed number but exceeds the Int32 maximum of
    // 2147483647, so its message differs from the one for "x".
    const Case cases[] = {
        {"a refused request", "", 1, nullptr},
        {"a stage value that is no number", Answer(R"({"stageValue":"x","startParameter":"1","unitResults":""})"), 1,
         "The answer to the removed enemies' report was not applied: Input string was not in a correct format."},
        {"a record without its values", Answer("{}"), 1,
         "The answer to the removed enemies' report was not applied: Input string was not in a correct format."},
        {"a start parameter past 32 bits",
         Answer(R"({"stageValue":"1","startParameter":"3000000000","unitResults":""})"), 1,
         "The answer to the removed enemies' report was not applied: Value was either too large or too small for an Int32."},
        {"unit results that are no JSON", Answer(R"({"stageValue":"1","startParameter":"1","unitResults":"[{"})"), 1,
         nullptr},
        {"a unit's uid as a text",
         Answer(R"({"stageValue":"1","startParameter":"1","unitResults":"[{\"uid\":\"5\"}]"})"), 1, nullptr},
        {"a record that is no JSON", Answer("{"), 0, nullptr},
    };
    for (const Case& c : cases)
    {
        succeeded = failed = 0;
        {
            // Several cases expect the same log line exactly once, so the log is emptied between
            // them, under the lock that guards it.
            std::lock_guard<std::mutex> guard(GameTests::gLogLock);
            GameTests::gLog.clear();
        }
        if (c.payload.empty())
        {
            // In this mode the server notes the request but sends no answer of its own, which
            // leaves the refusal to be written by hand below.
            m_Server->SetMode(GameTests::LoopbackGameServer::Mode::Drop);
            auto* uids = cv::New<cv::List<int64_t>>();
            uids->Add(101);
            const size_t before = m_Server->SeenCount();
            ASSERT_TRUE(manager->ReportRemovedEnemies(uids, CV_LIT(u""), 0, nullptr,
                                                      cv::Delegate<void()>::FromLambda([this] { ++failed; })));
            ASSERT_TRUE(PumpUntil([&] { return m_Server->SeenCount() > before; }));
            // The reply has to carry the request's own rid for the client to match it with the
            // pending call.
            const int32_t sequence = m_Server->Seen().back().Int("rid");
            ASSERT_TRUE(m_Server->Write(GameTests::LoopbackGameServer::ReplyFrame(5, sequence, 1400, "")));
            ASSERT_TRUE(PumpUntil([&] { return m_Client->PendingCount() == 0; })) << GameTests::LogText();
            // The cases that follow go through Report, which waits for the server to answer by
            // itself.
            m_Server->SetMode(GameTests::LoopbackGameServer::Mode::Answer);
        }
        else
        {
            m_Server->SetPayload(1400, c.payload);
            Report(1);
        }
        EXPECT_EQ(succeeded, 0) << c.what;
        EXPECT_EQ(failed, c.failures) << c.what << "\n" << GameTests::LogText();
        if (c.line != nullptr)
        {
            EXPECT_EQ(GameTests::LogCount(c.line), 1u) << c.what << "\n" << GameTests::LogText();
        }
        // The cases share one fixture, so the counter has to remain 2 through all of them; a
        // single applied answer would reset it and fail the later cases too.
        EXPECT_EQ(manager->requestCounter, 2) << c.what;
        // Some cases have a valid stage value of 1 and fail at a later field, so -1 here shows
        // that the whole answer is read before any of it is applied.
        EXPECT_EQ(link.stageValue, -1) << c.what;
        EXPECT_EQ(link.startParameter, -1) << c.what;
        EXPECT_EQ(unit->data->level, 1) << c.what;
        EXPECT_EQ(UIManager::GetInstance()->CountOf(UIManager::kUpdateRequest), 0) << c.what;
        // An answer that cannot be used costs the report but not the connection, which the next
        // case needs.
        EXPECT_TRUE(m_Client->IsConnected()) << c.what;
    }
}

TEST_F(StageEnemyReportTest, NothingIsSentForNoUidsOrWhileTheRunsChainHolds)
{
    const size_t before = m_Server->SeenCount();
    EXPECT_FALSE(manager->ReportRemovedEnemies(cv::New<cv::List<int64_t>>(), CV_LIT(u"x"), 1, nullptr, nullptr));
    EXPECT_FALSE(manager->ReportRemovedEnemies(nullptr, CV_LIT(u"x"), 1, nullptr, nullptr));
    // 101 is a removed enemy and would be reported otherwise, so the refusal below comes from the
    // hold alone.
    link.chainHolds = true;
    auto* uids = cv::New<cv::List<int64_t>>();
    uids->Add(101);
    EXPECT_FALSE(manager->ReportRemovedEnemies(uids, CV_LIT(u"x"), 1, nullptr, nullptr));
    // A request that was queued in spite of the false result would get the chance to go out during
    // these updates and show in the counts below.
    for (int32_t i = 0; i < 20; ++i)
        m_Client->Update();
    EXPECT_EQ(m_Server->SeenCount(), before);
    EXPECT_EQ(m_Client->PendingCount(), 0);
}
}  // namespace
