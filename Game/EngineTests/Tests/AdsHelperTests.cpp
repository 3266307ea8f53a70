// The rewarded advertisement over the ads stand-in's scripted results: the callbacks each result
// runs (finished, skipped, failed, two for one show, none until answered later), the skip-ads flag
// that never touches the service, a service not initialised, not ready or whose script file does
// not parse, and the scene manager's advertisement flag.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/Ads/AdsHelper.h"
#include "Kits/Ads/Advertisement.h"

namespace AdsHelperTests
{
using Game::AdsHelper;
using ads::ShowResult;

std::vector<std::string>& AdsLines()
{
    static std::vector<std::string> lines;
    return lines;
}

void RecordAdsLine(bool error, cv::Str line) { AdsLines().push_back((error ? "error: " : "") + Utf8Of(line)); }

class AdsHelperTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_Prefs.Create("ads-helper");
        m_Prefs.NewStart();
        Game::UserProfile::get_Instance()->CreateNew(CV_LIT(u""), 0, false);
        m_File = std::filesystem::temp_directory_path() /
                 ("ads-helper-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".txt");
        ::setenv("VEXRA_ADS_SCRIPT", m_File.c_str(), 1);
        ads::Reset();
        AdsLines().clear();
        Game::GameLog::SetSink(&RecordAdsLine);
    }
    void TearDown() override
    {
        Game::GameLog::SetSink(nullptr);
        ::unsetenv("VEXRA_ADS_SCRIPT");
        std::filesystem::remove(m_File);
        AdsHelper::SetNextOutcome(AdsHelper::Outcome::Completed);
        m_Prefs.Remove();
        FieldSceneTest::TearDown();
    }
    // The callbacks that ran, "finished" or "not finished", in order.
    AdsHelper::Outcome Show()
    {
        auto* onFinished = cv::Delegate<void()>::FromLambda([this] { m_Ran.push_back("finished"); });
        auto* onNotFinished = cv::Delegate<void()>::FromLambda([this] { m_Ran.push_back("not finished"); });
        return AdsHelper::ShowRewarded(onFinished, onNotFinished);
    }
    static bool AdShowing() { return Game::GameSceneManager::GetExisting()->adShowing; }

    GamePrefsFolder m_Prefs;
    std::filesystem::path m_File;
    std::vector<std::string> m_Ran;
};

// One show a case, each answered by the service's scripted results; a second result of one show,
// or a result of a show answered later, runs only what the first left.
TEST_F(AdsHelperTest, EachScriptedResultRunsItsCallbackOnceAndClearsBoth)
{
    struct Case
    {
        const char* name;
        std::vector<ShowResult> results;
        AdsHelper::Outcome outcome;
        std::vector<std::string> ran;
    };
    const Case cases[] = {
        {"finished", {ShowResult::Finished}, AdsHelper::Outcome::Completed, {"finished"}},
        {"skipped", {ShowResult::Skipped}, AdsHelper::Outcome::Skipped, {"not finished"}},
        {"failed", {ShowResult::Failed}, AdsHelper::Outcome::Failed, {"not finished"}},
        {"twice", {ShowResult::Finished, ShowResult::Skipped}, AdsHelper::Outcome::Completed, {"finished"}},
        {"twice, skipped first", {ShowResult::Skipped, ShowResult::Finished}, AdsHelper::Outcome::Skipped, {"not finished"}},
        {"never", {}, AdsHelper::Outcome::Pending, {}},
    };
    ads::Script script;
    for (const Case& c : cases)
        script.shows.push_back(c.results);
    ads::SetScript(script);
    AdsHelper::Initialise();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Ran.clear();
        EXPECT_EQ(Show(), c.outcome);
        EXPECT_EQ(m_Ran, c.ran);
        EXPECT_EQ(AdShowing(), c.results.empty()) << "the manager's flag while no answer came";
    }
    EXPECT_EQ(ads::GetCounts().lastPlacement, AdsHelper::kAdsPlacementId);
    EXPECT_EQ(ads::GetCounts().gameId, AdsHelper::kAdsGameId);

    // The last show is answered later: finished runs the first callback and ends the flag; a
    // further answer, or one of no known value, runs nothing.
    AdsHelper::HandleResult(AdsHelper::kResultFinished);
    EXPECT_EQ(m_Ran, std::vector<std::string>{"finished"});
    EXPECT_FALSE(AdShowing());
    AdsHelper::HandleResult(AdsHelper::kResultSkipped);
    EXPECT_EQ(m_Ran, std::vector<std::string>{"finished"});
    ads::SetScript(ads::Script{{AdsHelper::kAdsPlacementId}, {{}}, ShowResult::Finished});
    AdsHelper::Initialise();
    m_Ran.clear();
    EXPECT_EQ(Show(), AdsHelper::Outcome::Pending);
    AdsHelper::HandleResult(7);
    AdsHelper::HandleResult(AdsHelper::kResultFinished);
    EXPECT_TRUE(m_Ran.empty()) << "an unknown result clears both";
}

// The skip flag grants without the service; a service that cannot show (not initialised, not
// ready, its script file refused with one error line) runs the second callback, never nothing.
TEST_F(AdsHelperTest, WithoutAShowableServiceTheSecondCallbackRunsAndTheSkipFlagNeedsNoService)
{
    Game::UserProfile::get_Instance()->SetSkipAdsFlag(true);
    EXPECT_EQ(Show(), AdsHelper::Outcome::Completed);
    EXPECT_EQ(m_Ran, std::vector<std::string>{"finished"});
    EXPECT_EQ(ads::GetCounts().initialisations, 0);
    EXPECT_EQ(ads::GetCounts().shows, 0) << "the service is never touched";
    Game::UserProfile::get_Instance()->SetSkipAdsFlag(false);

    struct Case
    {
        const char* name;
        const char* file;  // null: none
        bool initialise;
        std::vector<std::string> readyPlacements;
    };
    const Case cases[] = {
        {"not initialised", nullptr, false, {AdsHelper::kAdsPlacementId}},
        {"not ready", nullptr, true, {"another"}},
        {"a file that does not parse", "ready rewardedVideo\nshow watched\n", true, {AdsHelper::kAdsPlacementId}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_File);
        if (c.file != nullptr)
            std::ofstream(m_File) << c.file;
        ads::Script script;
        script.readyPlacements = c.readyPlacements;
        ads::SetScript(script);
        AdsLines().clear();
        if (c.initialise)
            AdsHelper::Initialise();
        m_Ran.clear();
        EXPECT_EQ(Show(), AdsHelper::Outcome::Unavailable);
        EXPECT_EQ(m_Ran, std::vector<std::string>{"not finished"});
        EXPECT_EQ(ads::GetCounts().shows, 0);
        EXPECT_FALSE(AdShowing());
        std::vector<std::string> expected;
        if (c.file != nullptr)
            expected.push_back("error: AdsHelper: the ads service did not start: " + m_File.string() +
                               ": line 2: \"watched\" is no result (finished, skipped or failed)");
        expected.push_back("AdsHelper: rewarded video unavailable");
        EXPECT_EQ(AdsLines(), expected);
    }
}
}  // namespace AdsHelperTests
