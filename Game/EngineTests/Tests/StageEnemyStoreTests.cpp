// The stage enemy manager's saved enemies: a generated stage's states and placements read back by
// the next start, where each play mode stores the states, when a stage is generated instead of
// restored, and hostile saved texts (not JSON, wrong shapes, huge lists, unknown ids) that log a
// line and restore what they can without failing the stage.
#include <string>
#include <vector>

#include "Game/EngineTests/Tests/StoredStateFixture.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Stages/StageEnemyManager.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Server/Session/ServerSessionData.h"

namespace StageEnemyStoreTests
{
using namespace Game;

// Global because the log sink is a plain function, which cannot reach the fixture's members. SetUp
// empties it for each test.
std::vector<std::string> gLines;
void Record(bool, cv::Str line) { gLines.push_back(Utf8Of(line)); }

// The area run's side: the texts it was given to store.
class RecordingRunLink final : public StageEnemyRunLink
{
public:
    // One string per call, with " +save" appended when the flag was set, so a single comparison
    // covers the text, the flag and the number of calls.
    std::vector<std::string> saved;
    void SetEnemySaveText(cv::Str text, bool save) override { saved.push_back(Utf8Of(text) + (save ? " +save" : "")); }
    bool CheckFirstValueLimit() override { return false; }
    void SetStageValue(int32_t) override {}
    void SetStartParameter(int32_t) override {}
};

// Every draw its lower bound.
class LowSource final : public RandomSource
{
public:
    double NextDouble() override { return 0.0; }
    // With the draws fixed, generating from the same entry gives repeatable enemies and the tests
    // can expect exact values.
    int32_t Next(int32_t low, int32_t) override { return low; }
};

// uid, enemy id, life, gauge, placement x and y of every listed enemy.
std::string Listed(StageEnemyManager* manager)
{
    // The list order is part of the text, so comparing two results also catches enemies that came
    // back in another order.
    std::string s;
    for (EnemyUnitModel* m : *manager->enemies)
        s += std::to_string(m->state->uid) + ":" + std::to_string(m->state->enemyId) + " " +
             std::to_string(m->GetLife()) + "/" + std::to_string(m->GetGauge()) + " @" +
             std::to_string(m->placement->posX) + "," + std::to_string(m->placement->posY) + ";";
    return s;
}

// Start plays a restart of the game within one test: the session record is new and the manager is
// fetched again, while the SecurePrefs values stay. The restore tests rest on that difference.
class StageEnemyStoreTest : public StoredStateTest
{
protected:
    void SetUp() override
    {
        StoredStateTest::SetUp();
        gLines.clear();
        GameLog::SetSink(&Record);
        RandomUtil::SetSource(&m_Random);
        // Creates and saves the player's profile, which the later Start calls without fresh load
        // again.
        Start(2, true);
    }
    void TearDown() override
    {
        // The run link and the random source are members of this fixture, so the static pointers
        // to them are dropped before the fixture goes away.
        StageEnemyManager::SetRunLink(nullptr);
        RandomUtil::SetSource(nullptr);
        GameLog::SetSink(nullptr);
        StoredStateTest::TearDown();
    }
    // A new start of the player (a new player when fresh) in the play mode, the session holding a
    // stage record.
    void Start(int32_t mode, bool fresh = false)
    {
        // Comes before the instances are fetched. A manager or session pointer that a test kept
        // from before a Start belongs to the earlier run.
        Restart();
        UserProfile* profile = UserProfile::get_Instance();
        if (fresh)
        {
            profile->CreateNew(CV_LIT(u""), 1, false);
            profile->Save();
        }
        else
            ASSERT_TRUE(profile->Load());
        ASSERT_TRUE(profile->SetModeCode(mode));
        // The new record starts without enemy text, so a test that wants a restore hands the saved
        // text over through Entry.
        session = cv::New<SessionStageRecord>();
        ServerSessionData::get_Instance()->set_CurrentRecord(session);
        StageEnemyManager::SetRunLink(&link);
        manager = StageEnemyManager::get_Instance();
    }
    // An entry of three enemies from the first spawn pool, with the saved text.
    StageEnemyEntry* Entry(const std::string& saved)
    {
        auto* row = cv::New<EntryCatalogRecord>();
        row->enemyPoolKey = CV_LIT(u"spawn_main_001");
        row->enemyCount = 3;
        auto* entry = cv::New<StageEnemyEntry>();
        entry->row = row;
        // Loading reads the text from the entry, whereas mode 2 saves it to the session's record.
        // The tests carry it from one to the other themselves.
        entry->enemyText = cv::Str(saved.c_str());
        return entry;
    }
    // Counts the lines that contain the part, each comparison adding 0 or 1; a line holding it
    // twice still counts once.
    size_t Lines(const std::string& part) const
    {
        size_t n = 0;
        for (const std::string& line : gLines)
            n += line.find(part) != std::string::npos;
        return n;
    }

    LowSource m_Random;
    // Lives as long as the test and not just one Start, so its saved texts pile up over several
    // starts unless cleared.
    RecordingRunLink link;
    SessionStageRecord* session = nullptr;
    StageEnemyManager* manager = nullptr;
};

TEST_F(StageEnemyStoreTest, AGeneratedStageIsRestoredByTheNextStart)
{
    ASSERT_TRUE(manager->GenerateFromEntry(Entry("")));
    EXPECT_TRUE(manager->get_IsReady());
    ASSERT_EQ(manager->enemies->get_Count(), 3);
    // Generating also writes the marker, which the next start needs before it will restore
    // anything.
    EXPECT_EQ(Utf8Of(SecurePrefs::GetString(StageEnemyManager::MarkerKey(), cv::EmptyString())),
              Utf8Of(StageEnemyManager::MarkerValue()));
    // The battle moved and hurt them; the placements are saved with each move, the states here.
    int32_t x = 3;
    // The cells are (3,-4), (4,-5) and (5,-6), because x has already advanced when y is taken.
    // Distinct values with a negative y show swapped axes, lost signs or mixed-up enemies.
    for (EnemyUnitModel* enemy : *manager->enemies)
    {
        GridCell cell;
        cell.x = x++;
        cell.y = -x;
        enemy->SetPlacementPosition(cell, true);
        // The fixed draws could make a regenerated stage look like the first one. Changed life and
        // moved cells let the comparison below tell a restore from a second generation.
        enemy->AddLife(-5.0f);
    }
    manager->SaveState();
    const std::string before = Listed(manager);
    const std::string saved = Utf8Of(session->enemyText);
    EXPECT_EQ(saved, Utf8Of(manager->StatesText()));
    EXPECT_TRUE(link.saved.empty()) << "mode 2 stores in the session's record";

    Start(2);
    manager->LoadOrGenerateFromEntry(Entry(saved));
    EXPECT_TRUE(manager->get_IsReady());
    EXPECT_EQ(Listed(manager), before);
    // The message is evaluated only when the check fails, and then the list has a first line to
    // show.
    EXPECT_TRUE(gLines.empty()) << gLines.front();
    EXPECT_TRUE(SecurePrefs::HasKey(StageEnemyManager::PlacementsKey()));
}

TEST_F(StageEnemyStoreTest, ThePlayModeDecidesWhereTheStatesGo)
{
    // Mode 1 sends the states to the run link with the save flag, mode 2 to the session's record,
    // and mode 3 to neither. The placements go to SecurePrefs in all three.
    for (const int32_t mode : {1, 2, 3})
    {
        Start(mode);
        link.saved.clear();
        manager->Reset();
        manager->AddNewEnemy(41, 414001);
        manager->SaveState();
        const std::string states = Utf8Of(manager->StatesText());
        // A new enemy of id 414001 starts with life 24 and gauge 250, so this text also pins the
        // field names and their order.
        EXPECT_EQ(states, R"([{"uid":41,"enemyId":414001,"life":24,"gauge":250,"extraValue":0}])");
        EXPECT_EQ(link.saved, mode == 1 ? std::vector<std::string>{states + " +save"} : std::vector<std::string>{})
            << mode;
        EXPECT_EQ(Utf8Of(session->enemyText), mode == 2 ? states : "") << mode;
        EXPECT_EQ(Utf8Of(SecurePrefs::GetString(StageEnemyManager::PlacementsKey(), cv::EmptyString())),
                  R"([{"uid":0,"posX":0,"posY":0}])")
            << mode;
        // A removal with save stores the shorter list; SaveIfListed only for a listed uid.
        EXPECT_TRUE(manager->RemoveAndSave(41, true));
        // Removing the last enemy stores an empty array and not an empty text.
        EXPECT_EQ(Utf8Of(session->enemyText), mode == 2 ? "[]" : "") << mode;
        EXPECT_FALSE(manager->SaveIfListed(41));
    }
}

TEST_F(StageEnemyStoreTest, AStageIsGeneratedWithoutItsMarkerOrItsTextAndOnlyMarkedReadyOutsideMode2)
{
    // One enemy with uid 7, against the three that the entry generates: a count of 1 means
    // restored, 3 generated and 0 left alone.
    const std::string saved = R"([{"uid":7,"enemyId":414002,"life":1,"gauge":2,"extraValue":3}])";
    struct Case
    {
        const char* what;
        int32_t mode;
        const char* marker;  // null: the empty text
        std::string text;
        int32_t count;       // the enemies after loading
        const char* after;   // the marker after loading
    };
    // In modes 0 and 1 the marker also has to stay as it was, "other" included, since nothing is
    // generated there. In mode 2 both the exact marker and a text are needed for a restore.
    const Case cases[] = {
        {"mode 1: ready, nothing loaded", 1, "other", saved, 0, "other"},
        {"mode 0: ready, nothing loaded", 0, nullptr, saved, 0, ""},
        {"a marker of another value generates even with a saved text", 2, "other", saved, 3, "stage_enemy_generated"},
        {"no marker generates", 2, nullptr, saved, 3, "stage_enemy_generated"},
        {"an empty saved text generates", 2, "stage_enemy_generated", "", 3, "stage_enemy_generated"},
        {"the marker and a text restore", 2, "stage_enemy_generated", saved, 1, "stage_enemy_generated"},
    };
    for (const Case& c : cases)
    {
        Start(c.mode);
        // Written for every case, because the prefs keep the marker of the case before. A null
        // marker is stored as an empty text; the key is not removed.
        SecurePrefs::SetString(StageEnemyManager::MarkerKey(), c.marker == nullptr ? cv::Str(cv::EmptyString()) : cv::Str(c.marker));
        manager->LoadOrGenerateFromEntry(Entry(c.text));
        EXPECT_TRUE(manager->get_IsReady()) << c.what;
        EXPECT_EQ(manager->enemies->get_Count(), c.count) << c.what;
        EXPECT_EQ(manager->Find(7) != nullptr, c.count == 1) << c.what;
        EXPECT_EQ(Utf8Of(SecurePrefs::GetString(StageEnemyManager::MarkerKey(), cv::EmptyString())), c.after)
            << c.what;
    }
}

TEST_F(StageEnemyStoreTest, HostileSavedTextsLogAndRestoreWhatTheyCan)
{
    // The uids run from 1 to 100,000, so uid 5 is among the 1,000 that are kept and its placement
    // is checked too.
    std::string many = "[";
    for (int32_t i = 1; i <= 100000; ++i)
        many += (i > 1 ? "," : "") + std::string(R"({"uid":)") + std::to_string(i) + R"(,"enemyId":414001})";
    many += "]";
    // All placements name uid 5 with posX counting up from 0. Reading 1,000 of them and letting
    // the later one win ends at posX 999, so that number proves both the limit and the order.
    std::string manyPlacements = "[";
    for (int32_t i = 0; i < 100000; ++i)
        manyPlacements += (i > 0 ? "," : "") + std::string(R"({"uid":5,"posX":)") + std::to_string(i) + "}";
    manyPlacements += "]";
    const std::string one = R"([{"uid":5,"enemyId":414001,"life":9}])";
    struct Case
    {
        const char* what;
        std::string states, placements;
        int32_t count;
        const char* line;  // a part of the one line logged; null: none
        int32_t posX;      // enemy 5's placement, when listed
    };
    // A field of the wrong type or range rejects the whole list, as with 3000000000, which is
    // above 2147483647. Null entries and unknown enemy ids cost only themselves. An unreadable
    // text leaves 0 enemies and not 3, because only an empty text leads to generation.
    const Case cases[] = {
        {"not JSON", "enemies!", "", 0, "The saved enemies were not read, the stage starts without them: ", 0},
        {"truncated", R"([{"uid":5,"enemyId":4140)", "", 0, "The saved enemies were not read", 0},
        {"an object, not an array", R"({"uid":5,"enemyId":414001})", "", 0, "The saved enemies were not read", 0},
        {"nested past the reader's depth", std::string(100000, '['), "", 0, "The saved enemies were not read", 0},
        {"a uid as a text", R"([{"uid":"5","enemyId":414001}])", "", 0, "The saved enemies were not read", 0},
        {"an enemy id past 32 bits", R"([{"uid":5,"enemyId":3000000000}])", "", 0, "The saved enemies were not read",
         0},
        {"null entries are skipped", R"([null,{"uid":5,"enemyId":414001},null])", "", 1, nullptr, 0},
        {"unknown enemy ids are skipped", R"([{"uid":4,"enemyId":1},{"uid":5,"enemyId":414001}])", "", 1,
         "Saved enemy 4 skipped: enemy id 1 is not in the enemy table", 0},
        {"100,000 states: the first 1,000 taken", many, "", 1000, "The saved enemies past the first 1000 were dropped",
         0},
        {"placements not JSON", one, "{{", 1, "The saved enemy placements were not read: ", 0},
        {"placements of unknown uids are ignored", one, R"([{"uid":6,"posX":8},{"uid":5,"posX":2}])", 1, nullptr,
         2},
        {"100,000 placements: the first 1,000 read", one, manyPlacements, 1,
         "The saved enemy placements past the first 1000 were dropped", 999},
        {"placements of the wrong shape", one, R"([{"uid":5,"posX":"2"}])", 1, "The saved enemy placements were not read",
         0},
    };
    for (const Case& c : cases)
    {
        Start(2);
        // Emptied after Start, so the counts below cover the loading alone.
        gLines.clear();
        // With the right marker in place, the saved text alone decides what is restored.
        SecurePrefs::SetString(StageEnemyManager::MarkerKey(), StageEnemyManager::MarkerValue());
        // Set even when empty, because the placements of the case before would otherwise still be
        // stored.
        SecurePrefs::SetString(StageEnemyManager::PlacementsKey(), cv::Str(c.placements.c_str()));
        manager->LoadOrGenerateFromEntry(Entry(c.states));
        EXPECT_TRUE(manager->get_IsReady()) << c.what;
        EXPECT_EQ(manager->enemies->get_Count(), c.count) << c.what;
        if (c.line == nullptr)
        {
            EXPECT_TRUE(gLines.empty()) << c.what << ": " << gLines.front();
        }
        else
        {
            // Exactly one line is expected, even where 99,000 entries are dropped, so a damaged
            // save cannot flood the log.
            EXPECT_EQ(gLines.size(), 1u) << c.what;
            EXPECT_EQ(Lines(c.line), 1u) << c.what << ": " << (gLines.empty() ? "" : gLines.front());
        }
        // Cases that restore nothing have no enemy 5 to look at. Where the placements were
        // unreadable the enemy is still listed, at posX 0.
        if (EnemyUnitModel* five = manager->Find(5))
        {
            EXPECT_EQ(five->placement->posX, c.posX) << c.what;
        }
    }
}
}  // namespace StageEnemyStoreTests
