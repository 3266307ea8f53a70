// The ads stand-in's script: readiness per placement before and after initialisation, each show's
// results in order (two, none), the results once the shows are used up, and the script file's
// lines (parsed, refused with the line, read at initialisation, left out when missing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Kits/Ads/Advertisement.h"

namespace
{
using ads::ShowResult;

// Points the script variable at a file of the test's own and resets the service on both sides of
// each test, since its state outlives a test.
class AdvertisementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test's name is part of the file name, so the tests of this fixture do not read each
        // other's scripts. Nothing is created here: until a test writes the file, Initialize finds
        // none.
        m_File = std::filesystem::temp_directory_path() /
                 ("ads-script-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
        ::setenv("VEXRA_ADS_SCRIPT", m_File.c_str(), 1);
        ads::Reset();
    }
    void TearDown() override
    {
        ::unsetenv("VEXRA_ADS_SCRIPT");
        // Removing a file that was never written is no error.
        std::filesystem::remove(m_File);
        ads::Reset();
    }
    static std::vector<ShowResult> Show(const std::string& placement)
    {
        std::vector<ShowResult> results;
        // Capturing the local by reference works because the callbacks run before ads::Show
        // returns.
        ads::Show(placement, ads::ShowOptions{[&](ShowResult result) { results.push_back(result); }});
        return results;
    }
    std::filesystem::path m_File;
};

TEST_F(AdvertisementTest, EachShowAnswersItsScriptedResultsInOrderThenTheAfterResult)
{
    ads::Script script;
    // Covers one result, two results for one show, and an entry that never answers.
    script.shows = {{ShowResult::Finished}, {ShowResult::Skipped}, {ShowResult::Failed, ShowResult::Finished}, {}};
    script.afterShows = ShowResult::Skipped;
    ads::SetScript(script);
    EXPECT_FALSE(ads::IsReady("rewardedVideo")) << "not before initialisation";
    // A show before initialisation fails without using up a scripted entry, so the sequence below
    // still starts at the first one.
    EXPECT_EQ(Show("rewardedVideo"), std::vector<ShowResult>{ShowResult::Failed});
    ads::Initialize("1740231");
    EXPECT_TRUE(ads::IsInitialized());
    EXPECT_TRUE(ads::IsReady("rewardedVideo"));
    EXPECT_FALSE(ads::IsReady("interstitial"));
    EXPECT_EQ(Show("interstitial"), std::vector<ShowResult>{ShowResult::Failed}) << "an unready placement fails";

    // The four scripted entries, then Skipped twice from afterShows, to show that it keeps
    // answering.
    const std::vector<std::vector<ShowResult>> expected = {
        {ShowResult::Finished}, {ShowResult::Skipped}, {ShowResult::Failed, ShowResult::Finished}, {},
        {ShowResult::Skipped},  {ShowResult::Skipped}};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Show("rewardedVideo"), expected[i]) << "show " << i;
    // Eight shows were asked for, but the one before initialisation and the one for "interstitial"
    // were not ready and are not counted.
    EXPECT_EQ(ads::GetCounts().shows, 6);
    EXPECT_EQ(ads::GetCounts().initialisations, 1);
    EXPECT_EQ(ads::GetCounts().gameId, "1740231");
    ads::Initialize("other");
    EXPECT_EQ(ads::GetCounts().initialisations, 1) << "initialising again does nothing";
}

TEST_F(AdvertisementTest, TheScriptFileIsReadAtInitialisationAndALineThatDoesNotParseIsRefused)
{
    struct Case
    {
        const char* text;
        const char* error;  // empty: parses
    };
    const Case cases[] = {
        {"# comment\n\nready rewardedVideo\nready bonus\r\nshow skipped finished\nshow never\nafter failed\n", ""},
        {"ready\n", "line 1: \"ready\" is no instruction (ready, show or after)"},
        {"show finished\nshow finishd\n", "line 2: \"finishd\" is no result (finished, skipped or failed)"},
        {"after never\n", "line 1: \"never\" is no result (finished, skipped or failed)"},
        {"play finished\n", "line 1: \"play finished\" is no instruction (ready, show or after)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ads::Script script;
        std::string error;
        // An empty expected error stands for success, so the return value and the message are
        // checked from the same field.
        EXPECT_EQ(ads::ParseScript(c.text, script, error), *c.error == '\0');
        EXPECT_EQ(error, c.error);
    }

    // The temporary stream closes at the end of the statement, so the text is in the file before
    // Initialize reads it.
    std::ofstream(m_File) << cases[0].text;
    ads::Reset();
    ads::Initialize("1740231");
    ASSERT_TRUE(ads::IsInitialized());
    EXPECT_TRUE(ads::IsReady("bonus"));
    // The default script has no shows, so the file's two entries come first and the third show
    // gets the "after failed" result.
    EXPECT_EQ(Show("rewardedVideo"), (std::vector<ShowResult>{ShowResult::Skipped, ShowResult::Finished}));
    EXPECT_TRUE(Show("rewardedVideo").empty());
    EXPECT_EQ(Show("rewardedVideo"), std::vector<ShowResult>{ShowResult::Failed});

    // Opening the stream again truncates the file, so nothing of the first script is left in front
    // of this one.
    std::ofstream(m_File) << cases[2].text;
    ads::Reset();
    ads::Initialize("1740231");
    EXPECT_FALSE(ads::IsInitialized());
    EXPECT_EQ(ads::LastError(), m_File.string() + ": " + cases[2].error);
    EXPECT_EQ(Show("rewardedVideo"), std::vector<ShowResult>{ShowResult::Failed});

    // The variable still names the path, but the file is gone; that counts as having no script,
    // not as a failure.
    std::filesystem::remove(m_File);
    ads::Reset();
    ads::Initialize("1740231");
    EXPECT_TRUE(ads::IsReady("rewardedVideo")) << "without a file the default script stands";
    EXPECT_EQ(Show("rewardedVideo"), std::vector<ShowResult>{ShowResult::Finished});
}
}  // namespace
