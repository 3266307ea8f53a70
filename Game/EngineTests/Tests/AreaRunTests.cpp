// The area run over the compiled-in stage and enemy tables: runs started from every area with
// seeded generators (the ids of every position, the inner rule and extra positions, the maps and
// special enemies), the first position made at the start, the run saved in the encrypted
// preference store and read back by a new start, the stage objects generated and restored, moving
// through the run, and hostile saved runs.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Game/EngineTests/Tests/StoredStateFixture.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/SeededRandomSource.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Model/GrowthBonusTotals.h"
#include "Game/Player/Stages/AreaRun.h"
#include "Game/Player/Stages/AreaRunManager.h"
#include "Game/Player/Stages/StageEnemyManager.h"
#include "Game/Player/Stages/StageObjectManager.h"
#include "Game/Player/Stages/StageRuleState.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Player/Profile/UserProfile.h"

namespace AreaRunTests
{
using namespace Game;

std::vector<std::string> gLines;
void Record(bool, cv::Str line) { gLines.push_back(Utf8Of(line)); }
bool Logged(const std::string& part)
{
    for (const std::string& line : gLines)
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

std::vector<int32_t> Ids(cv::List<int32_t>* list)
{
    std::vector<int32_t> ids;
    for (int32_t id : *list)
        ids.push_back(id);
    return ids;
}

class AreaRunTest : public StoredStateTest
{
protected:
    void SetUp() override
    {
        StoredStateTest::SetUp();
        gLines.clear();
        GameLog::SetSink(&Record);
        NewStart();
    }
    void TearDown() override
    {
        RandomUtil::SetSource(nullptr);
        GameLog::SetSink(nullptr);
        StoredStateTest::TearDown();
    }
    // A new start of the game: every manager new, the profile in play mode 1 (the run keeps the
    // enemies' states).
    void NewStart()
    {
        Restart();
        UserProfile* profile = UserProfile::get_Instance();
        profile->loaded = true;
        profile->SetModeCode(1);
        data = MasterDataRegistry::get_Instance();
        runs = AreaRunManager::get_Instance();
    }
    // What a run is made of, one line each: the progress record (without the saved texts, whose
    // uids are fresh), the rule's record, the stage enemies with their life and the stage objects.
    std::string Made() const
    {
        std::string enemies, objects;
        for (EnemyUnitModel* e : *StageEnemyManager::get_Instance()->get_Enemies())
            enemies += std::to_string(e->get_State()->enemyId) + "/" + std::to_string(e->get_State()->life) + " ";
        for (StageObjectInstance* o : *StageObjectManager::get_Instance()->get_Objects())
            objects += std::to_string(o->placement->objectId) + " ";
        AreaRun* run = runs->get_Run();
        auto* copy = JsonUtil::Deserialize<AreaRunProgress>(JsonUtil::Serialize(run->progress));
        copy->objectSaveText = copy->enemySaveText = cv::EmptyString();
        std::string progress = Utf8Of(JsonUtil::Serialize(copy));
        return "progress " + progress + "\nrule " + Utf8Of(JsonUtil::Serialize(run->ruleState->progress)) +
               "\nenemies " + enemies + "\nobjects " + objects + "\nfloor " + std::to_string(run->FloorNumber());
    }
    int32_t StagesOfArea(int32_t areaNo) const
    {
        return data->get_StageTable()->FindAll([&](StageRecord* s) { return s->areaNumber == areaNo; })->get_Count();
    }

    MasterDataRegistry* data = nullptr;
    AreaRunManager* runs = nullptr;
};

// Issue 60's check over the real tables: every area, many seeds. Each position's id is of a valid
// range, at most one rule and one extra position per run, both inner, a rule only where the area
// has more than two stages, one map per position (0 at the rule), each special enemy a row.
TEST_F(AreaRunTest, SeededRunsThroughEveryAreaGiveOnlyIdsOfTheirRanges)
{
    std::set<int32_t> areasWithRules, areasWithExtras;
    int32_t runsChecked = 0;
    for (AreaRecord* area : *data->get_AreaTable()->GetAll())
    {
        const int32_t areaNo = area->areaNumber;
        const int32_t stages = StagesOfArea(areaNo);
        if (stages == 0)
        {
            EXPECT_FALSE(runs->StartAt(areaNo, 1, false)) << "area " << areaNo << " has no stages";
            continue;
        }
        for (uint64_t seed = 1; seed <= 60; ++seed)
        {
            SeededRandomSource source(seed * 7919 + areaNo);
            RandomUtil::SetSource(&source);
            ASSERT_TRUE(runs->StartAt(areaNo, 1, false)) << "area " << areaNo << " seed " << seed;
            AreaRunProgress* p = runs->get_Run()->progress;
            const std::vector<int32_t> ids = Ids(p->stageIds);
            ASSERT_EQ(p->mapIds->get_Count(), static_cast<int32_t>(ids.size()));
            ASSERT_EQ(p->specialEnemyIds->get_Count(), static_cast<int32_t>(ids.size()));
            int32_t rules = 0, extras = 0, normal = 0;
            for (size_t i = 0; i < ids.size(); ++i)
            {
                const int32_t id = ids[i];
                const bool stage = (id >= 400000 && id <= 400999) || (id >= 610000 && id <= 610999);
                const bool rule = id >= 411000 && id <= 411999;
                const bool extra = id >= 430000 && id <= 434999;
                ASSERT_TRUE(stage || rule || extra) << "area " << areaNo << " seed " << seed << " id " << id;
                rules += rule;
                extras += extra;
                normal += stage;
                const int32_t map = (*p->mapIds)[static_cast<int32_t>(i)];
                const int32_t enemy = (*p->specialEnemyIds)[static_cast<int32_t>(i)];
                if (rule)
                {
                    EXPECT_EQ(map, 0);
                    EXPECT_EQ(enemy, 0);
                    EXPECT_NE(data->get_StageRuleTable()->Get(id), nullptr) << id;
                }
                else
                {
                    EXPECT_NE(data->get_StageTable()->Get(id), nullptr) << id;
                    EXPECT_NE(data->get_StageMapTable()->Get(map), nullptr) << "stage " << id << " map " << map;
                    EXPECT_TRUE(enemy == 0 || data->get_EnemyTable()->Get(enemy) != nullptr) << enemy;
                }
                if ((rule || extra) && (i == 0 || i + 1 == ids.size()))
                    ADD_FAILURE() << "area " << areaNo << " seed " << seed << ": " << id << " at the end of the run";
            }
            EXPECT_LE(rules, 1);
            EXPECT_LE(extras, 1);
            EXPECT_EQ(normal, stages) << "every stage of the area, once";
            if (rules > 0)
            {
                EXPECT_GT(stages, 2) << "area " << areaNo;
                areasWithRules.insert(areaNo);
                EXPECT_EQ(runs->get_Run()->ruleState->progress->ruleId, runs->get_Run()->ruleStageId);
            }
            if (extras > 0)
                areasWithExtras.insert(areaNo);
            ++runsChecked;
        }
    }
    EXPECT_GE(runsChecked, 1000);
    EXPECT_FALSE(areasWithRules.empty());
    EXPECT_FALSE(areasWithExtras.empty());
}

// Over 1,000 seeds of an area whose rule always comes, the rule lands on every inner place and
// never on the first or the last.
TEST_F(AreaRunTest, TheRulePositionIsNeverTheFirstOrTheLast)
{
    AreaRecord* area = data->get_AreaTable()->Find([](AreaRecord* a) { return a->areaNumber == 12; });
    ASSERT_NE(area, nullptr);
    area->ruleChance = 100;
    area->extraStageChance = 100;
    const int32_t stages = StagesOfArea(12);
    ASSERT_GE(stages, 3);
    std::set<int32_t> rulePlaces;
    for (uint64_t seed = 0; seed < 1000; ++seed)
    {
        SeededRandomSource source(seed);
        RandomUtil::SetSource(&source);
        ASSERT_TRUE(runs->StartAt(12, 1, false));
        AreaRun* run = runs->get_Run();
        const int32_t count = run->progress->stageIds->get_Count();
        ASSERT_EQ(count, stages + 2) << seed;
        ASSERT_GT(run->rulePosition, 1) << seed;
        ASSERT_LT(run->rulePosition, count) << seed;
        ASSERT_GT(run->extraPosition, 1) << seed;
        ASSERT_LT(run->extraPosition, count) << seed;
        rulePlaces.insert(run->rulePosition);
    }
    EXPECT_EQ(rulePlaces.size(), static_cast<size_t>(stages)) << "every inner place of the run";
}

// The same seed gives the same run, objects and enemies included; another seed another run.
TEST_F(AreaRunTest, ASeedAndTheMasterDataDecideTheRun)
{
    std::string first, again, other;
    for (auto [seed, out] : {std::pair<uint64_t, std::string*>{5, &first}, {5, &again}, {6, &other}})
    {
        SeededRandomSource source(seed);
        RandomUtil::SetSource(&source);
        ASSERT_TRUE(runs->StartAt(7, 1, false));
        *out = Made();
    }
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

// Start fills the current stage id, map id and range name, so the first position gets its objects
// and enemies and the run counts as active from the start (not only after a Refresh).
TEST_F(AreaRunTest, StartMakesTheFirstPositionAndTheRunIsActive)
{
    SeededRandomSource source(3);
    RandomUtil::SetSource(&source);
    ASSERT_TRUE(runs->StartAt(2, 1, true));
    AreaRun* run = runs->get_Run();
    const int32_t first = (*run->progress->stageIds)[0];
    EXPECT_EQ(run->currentStageId, first);
    EXPECT_EQ(run->currentMapId, (*run->progress->mapIds)[0]);
    EXPECT_EQ(Utf8Of(run->rangeName), "stage");
    EXPECT_EQ(run->currentKind, 1);
    ASSERT_NE(run->currentStage, nullptr);
    EXPECT_TRUE(runs->IsRunActive());
    EXPECT_EQ(runs->GetFloorNumber(), 1);
    EXPECT_EQ(runs->GetStartParameter(), 1000) << "the full gauge at position 1";
    EXPECT_EQ(runs->GetStageValue(), run->currentStage->scenePieceCount);
    const int32_t objects = StageObjectManager::get_Instance()->get_Objects()->get_Count();
    EXPECT_GE(objects, run->currentStage->objectCountMin);
    EXPECT_LE(objects, run->currentStage->objectCountMax);
    EXPECT_GT(StageEnemyManager::get_Instance()->get_Enemies()->get_Count(), 0);
    EXPECT_TRUE(StageObjectManager::get_Instance()->get_IsReady());
    // The saved placements travel with the run.
    EXPECT_NE(Utf8Of(run->progress->objectSaveText), "");
    EXPECT_NE(Utf8Of(run->progress->enemySaveText), "");

    // Area 1 has two positions, whatever the number of its stages.
    ASSERT_TRUE(runs->StartAt(1, 1, false));
    EXPECT_TRUE(runs->CanAdvance());
    EXPECT_EQ(runs->GetNextStageId(), (*runs->get_Run()->progress->stageIds)[1]);
    ASSERT_TRUE(runs->AdvanceStage(false));
    EXPECT_FALSE(runs->CanAdvance());
    EXPECT_EQ(runs->GetNextStageId(), 0);
    EXPECT_TRUE(runs->HasPreviousStage());

    // A position beyond the run's end starts the run with no current stage.
    ASSERT_TRUE(runs->StartAt(2, 40, false));
    EXPECT_EQ(runs->get_Run()->currentKind, 0);
    EXPECT_EQ(runs->get_Run()->currentStage, nullptr);
    EXPECT_FALSE(runs->IsRunActive());
    // Refused starts leave the run as it was.
    const std::string before = Made();
    for (auto [areaNo, stageNo] : {std::pair{0, 1}, {2, 0}, {21, 1}, {-3, 1}})
        EXPECT_FALSE(runs->StartAt(areaNo, stageNo, false)) << areaNo << " " << stageNo;
    EXPECT_EQ(Made(), before);
    EXPECT_EQ(runs->lastAreaNo, -3) << "the last area asked, even when refused";
}

// A saved run read back by a new start is the same run: positions, rule, enemies, objects.
TEST_F(AreaRunTest, ASavedRunReadsBackTheSameAfterANewStart)
{
    AreaRecord* area = data->get_AreaTable()->Find([](AreaRecord* a) { return a->areaNumber == 12; });
    area->ruleChance = 100;
    SeededRandomSource source(21);
    RandomUtil::SetSource(&source);
    ASSERT_TRUE(runs->StartAt(12, 1, true));
    ASSERT_NE(runs->get_Run()->ruleStageId, 0);
    // The object states stay on the device: one is changed and must come back.
    StageObjectInstance* object = StageObjectManager::get_Instance()->get_Objects()->get_Item(0);
    object->state->data = CV_LIT(u"opened");
    StageObjectManager::get_Instance()->Save();
    const std::string saved = Made();
    const int64_t uid = object->placement->uid;

    NewStart();
    EXPECT_FALSE(runs->IsRunActive());
    ASSERT_TRUE(runs->LoadRun()) << (gLines.empty() ? "" : gLines.back());
    EXPECT_EQ(Made(), saved);
    EXPECT_TRUE(runs->IsRunActive());
    StageObjectInstance* back = StageObjectManager::get_Instance()->FindByUid(uid);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Utf8Of(back->state->data), "opened");

    // Moving to the rule position and on; the rule is not rolled again.
    AreaRun* run = runs->get_Run();
    const std::string rule = Utf8Of(JsonUtil::Serialize(run->ruleState->progress));
    ASSERT_TRUE(runs->MoveTo(12, run->rulePosition, true));
    EXPECT_TRUE(runs->IsRuleStage());
    EXPECT_TRUE(runs->IsRunActive());
    EXPECT_EQ(Utf8Of(JsonUtil::Serialize(run->ruleState->progress)), rule);
    EXPECT_EQ(StageObjectManager::get_Instance()->get_Objects()->get_Count(), 0) << "no objects at a rule position";
    StageRuleState* state = run->ruleState;
    EXPECT_EQ(runs->GetRuleKind(), state->ruleKind);
    EXPECT_EQ(runs->GetActiveRuleKind(), state->ruleKind);
    EXPECT_EQ(Utf8Of(runs->GetActiveRuleText()), Utf8Of(state->rule->kindKey));
    const int32_t entries = state->bonusSet->IsLoaded()   ? state->bonusSet->entries->get_Count()
                            : state->levelSet->IsLoaded() ? state->levelSet->entries->get_Count()
                                                          : 0;
    EXPECT_EQ(runs->GetRuleEntryCount(), entries);
    EXPECT_EQ(runs->GetRuleStageIdIfIdle(), 0) << "the run is active";
    EXPECT_EQ(Utf8Of(runs->GetMapText()), "rule_map_" + std::to_string(state->ruleKind));
    EXPECT_FALSE(runs->MoveTo(12, run->rulePosition, true)) << "the current position";

    // A fresh install has no run.
    m_Prefs.Remove();
    m_Prefs.Create("area-run-fresh");
    NewStart();
    EXPECT_FALSE(AreaRunManager::HasSavedRun());
    EXPECT_FALSE(runs->LoadRun());
    EXPECT_TRUE(runs->isLoaded);
    EXPECT_FALSE(runs->IsRunActive());
}

// A run the server sends is adopted and saved; the last area is taken only while none is known.
TEST_F(AreaRunTest, ARunTheServerSendsIsAdoptedAndSaved)
{
    SeededRandomSource source(2);
    RandomUtil::SetSource(&source);
    ASSERT_TRUE(runs->StartAt(4, 1, false));
    auto* sent = JsonUtil::Deserialize<AreaRunProgress>(JsonUtil::Serialize(runs->get_Run()->progress));
    sent->stageNo = 2;
    sent->objectSaveText = sent->enemySaveText = cv::EmptyString();
    const std::vector<int32_t> ids = Ids(sent->stageIds);

    NewStart();
    EXPECT_FALSE(runs->StartRun(nullptr));
    ASSERT_TRUE(runs->StartRun(sent));
    EXPECT_EQ(runs->lastAreaNo, 0) << "the area before the adoption";
    EXPECT_TRUE(runs->isLoaded);
    EXPECT_TRUE(runs->IsRunActive());
    EXPECT_EQ(Ids(runs->get_Run()->progress->stageIds), ids);
    EXPECT_EQ(runs->get_Run()->currentStageId, ids[1]);
    EXPECT_GT(StageEnemyManager::get_Instance()->get_Enemies()->get_Count(), 0) << "generated for the position";
    EXPECT_TRUE(runs->RelayResult(2));
    EXPECT_EQ(StageObjectManager::get_Instance()->get_Objects()->get_Count(), 0) << "result 2 empties the objects";

    // Saved at once: a new start reads the adopted run back.
    NewStart();
    ASSERT_TRUE(runs->LoadRun());
    EXPECT_EQ(Ids(runs->get_Run()->progress->stageIds), ids);
    EXPECT_EQ(runs->GetStageNo(), 2);
    // A second adoption keeps the last area; a cleared run is saved empty.
    ASSERT_TRUE(runs->StartAt(5, 1, false));
    ASSERT_TRUE(runs->StartRun(sent));
    EXPECT_EQ(runs->lastAreaNo, 5);
    EXPECT_TRUE(runs->ClearRun(true));
    EXPECT_FALSE(runs->ClearRun(true)) << "nothing left to clear";
    NewStart();
    EXPECT_TRUE(runs->LoadRun()) << "the empty record reads, and is not adopted";
    EXPECT_EQ(runs->GetAreaNo(), 0);
    EXPECT_FALSE(runs->IsRunActive());
}

// Saved runs are outside input: each hostile text logs a line and leaves an empty, inactive run
// (or, for the parts that are skipped, a run without them); nothing escapes the start-up.
TEST_F(AreaRunTest, HostileSavedRunsLogAndStartEmpty)
{
    std::string millionIds = R"({"areaNo":3,"stageNo":1,"stageIds":[)";
    for (int i = 0; i < 1000000; ++i)
        millionIds += (i ? ",400011" : "400011");
    millionIds += "]}";
    std::string tooMany = R"({"areaNo":3,"stageNo":1,"stageIds":[)", tooManyMaps;
    for (int i = 0; i <= AreaRunManager::kMaxPositions; ++i)
    {
        tooMany += (i ? ",400011" : "400011");
        tooManyMaps += (i ? ",1" : "1");
    }
    tooMany += R"(],"mapIds":[)" + tooManyMaps + R"(],"specialEnemyIds":[)" + tooManyMaps + "]}";
    struct Case
    {
        const char* what;
        std::string text;
        const char* logged;
    };
    const Case cases[] = {
        {"truncated", R"({"areaNo":3,"stageNo":1,"stageIds":[400011,4000)", "does not read"},
        {"not JSON", "\x01garbage", "does not read"},
        {"a million stage ids", millionIds, "characters long"},
        {"one position more than the limit", tooMany, "more than 1024"},
        {"lists of different lengths", R"({"areaNo":3,"stageNo":1,"stageIds":[400011,400012],"mapIds":[1],"specialEnemyIds":[0,0]})", "differ in length"},
        {"a null list", R"({"areaNo":3,"stageNo":1,"stageIds":null})", "missing"},
        {"a null object text", R"({"areaNo":3,"stageNo":1,"objectSaveText":null})", "missing"},
        {"a text into an int", R"({"areaNo":"3","stageNo":1})", "does not read"},
        {"an int out of range", R"({"areaNo":3000000000,"stageNo":1})", "does not read"},
        {"the JSON null", "null", "is empty"},
        {"nested too deep", std::string(200, '[') + std::string(200, ']'), "does not read"},
    };
    for (const Case& c : cases)
    {
        SecurePrefs::SetString(CV_LIT(AreaRunManager::ProgressKey), cv::Str(c.text.c_str()));
        gLines.clear();
        EXPECT_FALSE(runs->LoadRun()) << c.what;
        EXPECT_TRUE(Logged(c.logged)) << c.what << ": " << (gLines.empty() ? "nothing logged" : gLines.back());
        EXPECT_TRUE(runs->isLoaded) << c.what;
        EXPECT_EQ(runs->GetAreaNo(), 0) << c.what;
        EXPECT_FALSE(runs->IsRunActive()) << c.what;
    }

    // Readable runs with hostile parts: unknown ids give no current stage, an inactive run.
    SecurePrefs::SetString(CV_LIT(AreaRunManager::ProgressKey),
                           CV_LIT(u"{\"areaNo\":3,\"stageNo\":1,\"stageIds\":[399999,400012],\"mapIds\":[1,2],"
                                  u"\"specialEnemyIds\":[0,0]}"));
    EXPECT_TRUE(runs->LoadRun());
    EXPECT_FALSE(runs->IsRunActive());
    EXPECT_FALSE(runs->CanAdvance());
}

// Saved object placements and states are outside input too: unknown objects, repeated or zero
// uids, states without a placement and texts that do not read are skipped with a log line.
TEST_F(AreaRunTest, SavedStageObjectsSkipWhatTheyCannotUse)
{
    SeededRandomSource source(8);
    RandomUtil::SetSource(&source);
    ASSERT_TRUE(runs->StartAt(2, 1, true));
    AreaRun* run = runs->get_Run();
    StageObjectManager* objects = StageObjectManager::get_Instance();
    const int32_t known = data->get_StageObjectTable()->GetAt(0)->id;
    const std::string placements = "[{\"uid\":5,\"kind\":5,\"objectId\":" + std::to_string(known) +
                                   "},{\"uid\":6,\"kind\":5,\"objectId\":1},{\"uid\":5,\"kind\":5,\"objectId\":" +
                                   std::to_string(known) + "},{\"uid\":0,\"kind\":5,\"objectId\":" +
                                   std::to_string(known) + "},null]";
    SecurePrefs::SetString(CV_LIT(StageObjectManager::StatesKey),
                           CV_LIT(u"[{\"uid\":77,\"data\":\"lost\"},{\"uid\":5,\"data\":\"kept\"},null]"));
    run->progress->objectSaveText = cv::Str(placements.c_str());
    gLines.clear();
    objects->Restore(run);
    ASSERT_EQ(objects->get_Objects()->get_Count(), 1);
    StageObjectInstance* only = objects->FindByUid(5);
    ASSERT_NE(only, nullptr);
    EXPECT_TRUE(only->IsValid());
    EXPECT_EQ(Utf8Of(only->state->data), "kept");
    EXPECT_TRUE(Logged("uid 6, object 1")) << "an unknown object";
    EXPECT_TRUE(Logged("uid 77 has no placement"));
    EXPECT_TRUE(objects->get_IsReady());

    for (const char* text : {"[{\"uid\":5", "{\"uid\":5}", "[1,2]"})
    {
        run->progress->objectSaveText = cv::Str(text);
        gLines.clear();
        objects->Restore(run);
        EXPECT_EQ(objects->get_Objects()->get_Count(), 0) << text;
        EXPECT_TRUE(Logged("do not read")) << text;
    }
    // An empty text generates the position's objects instead.
    run->progress->objectSaveText = cv::EmptyString();
    objects->Restore(run);
    EXPECT_TRUE(objects->get_IsReady());
    EXPECT_FALSE(objects->SaveIfListed(424242));
    EXPECT_FALSE(objects->RemoveByUid(424242, true));
    // Result code 2 empties the ready manager and saves the empty lists.
    objects->OnResult(2);
    EXPECT_EQ(Utf8Of(run->progress->objectSaveText), "[]");
    EXPECT_EQ(Utf8Of(SecurePrefs::GetString(CV_LIT(StageObjectManager::StatesKey))), "[]");
}

// A saved rule that does not read, or is another rule's, is rolled again for the rule position.
TEST_F(AreaRunTest, ASavedRuleThatDoesNotFitIsRolledAgain)
{
    AreaRecord* area = data->get_AreaTable()->Find([](AreaRecord* a) { return a->areaNumber == 12; });
    area->ruleChance = 100;
    SeededRandomSource source(4);
    RandomUtil::SetSource(&source);
    ASSERT_TRUE(runs->StartAt(12, 1, true));
    const int32_t ruleId = runs->get_Run()->ruleStageId;
    ASSERT_NE(ruleId, 0);
    for (const char* text : {"{\"ruleId\":", "{\"ruleId\":411999}", ""})
    {
        NewStart();
        SecurePrefs::SetString(CV_LIT(AreaRunManager::RuleKey), cv::Str(text));
        ASSERT_TRUE(runs->LoadRun()) << text;
        EXPECT_EQ(runs->get_Run()->ruleState->progress->ruleId, ruleId) << text;
        EXPECT_NE(runs->get_Run()->ruleState->rule, nullptr) << text;
    }
}
}  // namespace AreaRunTests
