// The stage run manager: runs by search text and for the open character group, the enemy line-up
// of an entry from its spawn pool and boss pool under scripted draws, the plays left in the
// protected preferences, and the starts it refuses without changing the run.
#include <deque>
#include <string>
#include <vector>

#include "Game/EngineTests/Tests/StoredStateFixture.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Player/Units/CharacterGroupManager.h"
#include "Game/Player/Stages/StageRunManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Game/UI/UiHooks.h"

namespace StageRunTests
{
using namespace Game;

std::vector<std::string> gRunLines;
std::vector<std::string> gRunBoxes;
void RecordRunLine(bool, cv::Str line) { gRunLines.push_back(Utf8Of(line)); }
void RecordRunBox(cv::Str key) { gRunBoxes.push_back(key.IsNull() ? "<null>" : Utf8Of(key)); }

// Gives the scripted draws in order (the lower bound once they run out, or for a draw outside the
// range asked).
class ScriptedRunSource final : public RandomSource
{
public:
    std::deque<int32_t> next;
    double NextDouble() override { return 0.0; }
    int32_t Next(int32_t low, int32_t high) override
    {
        if (next.empty())
            return low;
        const int32_t value = next.front();
        next.pop_front();
        return value >= low && value < high ? value : low;
    }
};

std::vector<int32_t> EnemyIdsOf(cv::List<EnemyUnitModel*>* models)
{
    std::vector<int32_t> ids;
    for (EnemyUnitModel* model : *models)
        ids.push_back(model->state->enemyId);
    return ids;
}

class StageRunTest : public StoredStateTest
{
protected:
    void SetUp() override
    {
        StoredStateTest::SetUp();
        gRunLines.clear();
        gRunBoxes.clear();
        GameLog::SetSink(&RecordRunLine);
        SetMessageBoxKeyShower(&RecordRunBox);
        RandomUtil::SetSource(&random);
        Restart();
        UserProfile* profile = UserProfile::get_Instance();
        profile->CreateNew(CV_LIT(u""), 1, false);
        run = StageRunManager::get_Instance();
        run->ResetContext();
        catalog = MasterDataRegistry::get_Instance()->get_EntryCatalogTable();
    }
    void TearDown() override
    {
        Localization::ClearOverrides();
        // The game's own box shower again (left empty, the later suites' messages would only be logged).
        InstallUiHooks();
        RandomUtil::SetSource(nullptr);
        GameLog::SetSink(nullptr);
        StoredStateTest::TearDown();
    }
    std::vector<int32_t> Entries() const { return {run->EntryIds->begin(), run->EntryIds->end()}; }

    ScriptedRunSource random;
    StageRunManager* run = nullptr;
    EntryCatalogTable* catalog = nullptr;
};

TEST_F(StageRunTest, ASearchRunTakesTheFirstTenMatchesAndBuildsTheFirstLineUp)
{
    ASSERT_FALSE(SecurePrefs::HasKey(CV_LIT(StageRunManager::PlaysLeftKey)));
    EXPECT_EQ(StageRunManager::GetRemainingPlays(), 3) << "absent: the default";
    run->EnemyStatScale = 1.25f;
    ASSERT_TRUE(run->StartBySearch(CV_LIT(u"entry_g1_")));
    std::vector<int32_t> expected;
    for (EntryCatalogRecord* row : *catalog->GetAll())
        if (expected.size() < 10 && Utf8Of(row->entryKey).find("entry_g1_") != std::string::npos)
            expected.push_back(row->id);
    ASSERT_EQ(expected.size(), 10u);
    EXPECT_EQ(Entries(), expected);
    EXPECT_TRUE(run->IsReady);
    EXPECT_EQ(run->Context->state->mode, StageRunManager::kSearchMode);
    EXPECT_EQ(run->GetCurrentEntryId(), expected[0]);
    EXPECT_EQ(static_cast<int32_t>(run->Enemies->get_Count()), catalog->Get(expected[0])->enemyCount);
    EXPECT_FLOAT_EQ(run->get_EnemyStatScale(), 1.25f) << "a search run leaves the scale";
    EXPECT_TRUE(run->HasActiveEntry());
    EXPECT_EQ(Utf8Of(SecurePrefs::GetString(StageEnemyManager::MarkerKey(), cv::EmptyString())),
              Utf8Of(StageEnemyManager::MarkerValue()));

    // The title of state 2 counts from 1.
    Localization::SetOverride(CV_LIT(StageRunManager::TitleFormatKey), CV_LIT(u"Stage {0}"));
    UserProfile::get_Instance()->SetStateCode(2, false);
    EXPECT_EQ(Utf8Of(run->GetTitleText()), "Stage 1");
    UserProfile::get_Instance()->SetStateCode(1, false);
    EXPECT_EQ(Utf8Of(run->GetTitleText()), "");

    // A search with fewer matches plays what matches.
    ASSERT_TRUE(run->StartBySearch(CV_LIT(u"entry_g1_g1_s")));
    EXPECT_EQ(run->GetEntryCount(), 3);
}

TEST_F(StageRunTest, AnEntrysLineUpIsItsCountFromItsPoolThenItsBoss)
{
    // spawn_grade_1 holds enemies 422001 to 422006 at weight 1500 each; boss_g1_g1 holds 422942.
    EntryCatalogRecord* row = catalog->Get(600001);
    row->enemyPoolKey = CV_LIT(u"spawn_grade_1");
    row->bossPoolKey = CV_LIT(u"boss_g1_g1");
    struct Case
    {
        const char* what;
        int32_t count, boss;
        std::deque<int32_t> draws;  // the count's draw, then one pick per enemy
        std::vector<int32_t> ids;
    };
    const Case cases[] = {
        {"four, no boss", 4, 0, {4, 0, 1500 * 3, 8999, 1500}, {422001, 422004, 422006, 422002}},
        {"four and the boss last", 4, 1, {4, 1500 * 5, 0, 0, 1500 * 2}, {422006, 422001, 422001, 422003, 422942}},
        {"a negative boss value is none", 1, -1, {1, 1500}, {422002}},
        {"no enemies, the boss alone", 0, 2, {0}, {422942}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        row->enemyCount = c.count;
        row->hasBoss = c.boss;
        random.next = c.draws;
        ASSERT_TRUE(run->StartBySearch(row->entryKey)) << "the previous case's enemies are not this run's";
        ASSERT_EQ(run->GetEntryCount(), 1);
        EXPECT_EQ(EnemyIdsOf(run->Enemies), c.ids);
        EXPECT_TRUE(random.next.empty()) << "every scripted draw taken";
    }

    // The next entry's line-up joins the current one's; past the entries: nothing built, false,
    // the enemies kept.
    const std::vector<int32_t> held = EnemyIdsOf(run->Enemies);
    run->Advance();
    EXPECT_FALSE(run->HasNextEntry());
    EXPECT_FALSE(run->BuildEnemies(run->Context));
    EXPECT_EQ(EnemyIdsOf(run->Enemies), held);
    // A restart of the current entry draws it afresh.
    run->Context->state->position = 0;
    random.next = {1, 1500 * 4};
    row->enemyCount = 1;
    row->hasBoss = 0;
    run->RestartEntry();
    EXPECT_EQ(EnemyIdsOf(run->Enemies), (std::vector<int32_t>{422005}));
}

TEST_F(StageRunTest, AGroupRunTakesTheGroupsGradeAndScalesTheEnemies)
{
    CharacterGroupRecord* group = MasterDataRegistry::get_Instance()->get_CharacterGroupTable()->Get(690001);
    group->level = 2;
    group->value3 = 150;
    EXPECT_FALSE(run->StartForGroup(CV_LIT(u"4"))) << "no open group";
    CharacterGroupManager::get_Instance()->BeginGroup(690001);
    ASSERT_TRUE(run->StartForGroup(CV_LIT(u"4")));
    EXPECT_FLOAT_EQ(run->get_EnemyStatScale(), 1.5f);
    EXPECT_EQ(run->Context->state->mode, StageRunManager::kGroupMode);
    std::vector<int32_t> expected;
    for (EntryCatalogRecord* row : *catalog->GetAll())
        if (row->grade == 2 && Utf8Of(row->groupKey).find('4') != std::string::npos)
            expected.push_back(row->id);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(Entries(), expected);

    // A group whose grade no entry has: refused with a line, the run as it was.
    group->level = 99;
    EXPECT_FALSE(run->StartForGroup(CV_LIT(u"4")));
    EXPECT_EQ(Entries(), expected);
    EXPECT_FLOAT_EQ(run->get_EnemyStatScale(), 1.5f);
    ASSERT_FALSE(gRunLines.empty());
    EXPECT_NE(gRunLines.back().find("no catalogue entry of grade 99"), std::string::npos) << gRunLines.back();
}

TEST_F(StageRunTest, WithNoPlaysLeftAStartShowsTheBoxAndChangesNothing)
{
    ASSERT_TRUE(run->StartBySearch(CV_LIT(u"entry_g2_")));
    run->Advance();
    const std::vector<int32_t> entries = Entries();
    const std::vector<int32_t> enemies = EnemyIdsOf(run->Enemies);
    CharacterGroupManager::get_Instance()->BeginGroup(690001);
    for (int32_t plays : {0, -2})
    {
        StageRunManager::SetRemainingPlays(plays);
        gRunBoxes.clear();
        EXPECT_FALSE(run->StartBySearch(CV_LIT(u"entry_g1_")));
        EXPECT_FALSE(run->StartForGroup(CV_LIT(u"1")));
        EXPECT_EQ(gRunBoxes, (std::vector<std::string>{"", ""})) << "the empty-key box, once a start";
        EXPECT_EQ(Entries(), entries);
        EXPECT_EQ(run->GetCurrentIndex(), 1);
        EXPECT_EQ(EnemyIdsOf(run->Enemies), enemies);
        EXPECT_FLOAT_EQ(run->get_EnemyStatScale(), 1.0f);
    }
    StageRunManager::SetRemainingPlays(1);
    EXPECT_EQ(StageRunManager::GetRemainingPlays(), 1);
    EXPECT_FALSE(run->StartBySearch(CV_LIT(u"no_such_entry"))) << "no match: refused";
    EXPECT_EQ(Entries(), entries);
    EXPECT_TRUE(gRunBoxes.size() == 2u);
}
}  // namespace StageRunTests
