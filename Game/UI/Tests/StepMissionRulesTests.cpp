// The step mission panel's rules: the step shown for the server's reached step, bad answers
// bounded, and the status and progress the step shows.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "Game/Common/Tests/GameTestClasses.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Game/UI/Screens/Misc/StepMissionRules.h"

namespace
{
using Game::StepMissionRules;

// Fixture for the tests that feed the rules literal numbers and keys. SetUp brings up the runtime
// before each test, and no master data is loaded here; the row test further down has its own
// fixture for that.
class StepMissionRulesTest : public ::testing::Test
{
protected:
    void SetUp() override { GameTests::EnsureRuntime(); }
};

TEST_F(StepMissionRulesTest, TheShownStepIsTheReachedOneCappedAtTheTable)
{
    struct Case
    {
        // The lower bound wins over the cap: with reached 4 and count 0 the cap alone would give
        // 0, yet step 1 is expected. Reached 11 of 10 stays on 10, and both 0 and -7 are raised to
        // 1.
        int32_t reached, count, expected;
    } cases[] = {{3, 10, 3}, {10, 10, 10}, {11, 10, 10}, {500, 10, 10}, {0, 10, 1}, {-7, 10, 1}, {4, 0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(StepMissionRules::ShownStep(c.reached, c.count), c.expected) << c.reached << "/" << c.count;
}

TEST_F(StepMissionRulesTest, TheStatusFollowsTheStateUntilEveryStepIsReached)
{
    using Look = StepMissionRules::Look;
    // Progress 7 is still short of the target 9, so the ready look comes from the state passed in
    // and not from comparing the two numbers.
    StepMissionRules::Status ready = StepMissionRules::StatusOf(4, 4, StepMissionRules::kRewardReady, 7, 9);
    EXPECT_EQ(ready.look, Look::RewardReady);
    EXPECT_EQ(ready.shownProgress, 7);
    StepMissionRules::Status running = StepMissionRules::StatusOf(4, 4, StepMissionRules::kRunning, 2, 9);
    EXPECT_EQ(running.look, Look::InProgress);
    // The second number, 11, lies past the first, 10, which is what ShownStep gives for 11 reached
    // in a table of ten. That overrides the running state, and the progress passed as 0 is shown
    // as the full target, 9.
    StepMissionRules::Status cleared = StepMissionRules::StatusOf(10, 11, StepMissionRules::kRunning, 0, 9);
    EXPECT_EQ(cleared.look, Look::Cleared);
    EXPECT_EQ(cleared.shownProgress, 9);
    EXPECT_EQ(cleared.target, 9);
}

TEST_F(StepMissionRulesTest, DestinationKeysMapToTheirScreens)
{
    EXPECT_EQ(StepMissionRules::DestinationOf(CV_LIT(u"go_shop")), 0);
    EXPECT_EQ(StepMissionRules::DestinationOf(CV_LIT(u"go_quest")), 1);
    EXPECT_EQ(StepMissionRules::DestinationOf(CV_LIT(u"go_party")), 5);
    EXPECT_EQ(StepMissionRules::DestinationOf(CV_LIT(u"go_area")), StepMissionRules::kAreaDestination);
    // Keys match whole and by exact case, so neither a longer key that starts with go_area nor its
    // upper-case form reaches the area destination.
    EXPECT_EQ(StepMissionRules::DestinationOf(CV_LIT(u"go_area_x")), StepMissionRules::kNoDestination);
    EXPECT_EQ(StepMissionRules::DestinationOf(CV_LIT(u"GO_AREA")), StepMissionRules::kNoDestination);
    // A default-constructed string is a legal argument and simply has no destination.
    EXPECT_EQ(StepMissionRules::DestinationOf(cv::Str()), StepMissionRules::kNoDestination);
    // The area destination opens the list one below the area number.
    EXPECT_EQ(StepMissionRules::AreaListIndex(7), 6);
}

// The test on this fixture reads the step table through MasterDataRegistry, so it needs the master
// data fixture as its base.
class StepMissionRowsTest : public GameTests::MasterDataTest
{
};

// Every row of the step table names a key of the destination table, and leads where its key says;
// the table's thirteen keys reach all seven destinations, four each to the first two.
TEST_F(StepMissionRowsTest, EveryStepRowsKeyOpensItsDestination)
{
    // Written out by hand and not built from kDestinations, so that a changed entry there fails
    // the test instead of changing both sides together.
    const std::map<std::string, int32_t> expected = {
        {"go_summon", 0}, {"go_shop", 0},   {"go_feature", 0},  {"go_friend", 0},  {"go_quest", 1},
        {"go_arena", 1},  {"go_level", 1},  {"go_skill", 1},    {"go_equip", 2},   {"go_combine", 3},
        {"go_upgrade", 4}, {"go_party", 5}, {"go_area", StepMissionRules::kAreaDestination}};
    Game::StepRewardTable* steps = Game::MasterDataRegistry::get_Instance()->get_StepRewardTable();
    ASSERT_GT(steps->Count(), 0);
    std::set<std::string> named;
    for (Game::StepRewardRecord* row : *steps->GetAll())
    {
        const std::string key = GameTests::Utf8(row->destinationKey);
        SCOPED_TRACE("step " + std::to_string(row->id) + " " + key);
        // An unknown key ends the test here, because expected.at below would throw for it.
        ASSERT_EQ(expected.count(key), 1u) << "a key of the destination table";
        EXPECT_EQ(StepMissionRules::DestinationOf(row->destinationKey), expected.at(key));
        named.insert(key);
    }
    // The loop lets only expected keys into the set, so equal sizes mean that both hold the same
    // keys.
    EXPECT_EQ(named.size(), expected.size()) << "every destination key has its step";
    // Counts the entries of kDestinations by the destination their key resolves to. The thirteen
    // split as 4 + 4 + 1 + 1 + 1 + 1 + 1, and comparing whole maps also catches an entry that
    // resolves to any other number.
    std::map<int32_t, int32_t> perDestination;
    for (const StepMissionRules::Destination& d : StepMissionRules::kDestinations)
        ++perDestination[StepMissionRules::DestinationOf(cv::Str(Game::RowText(d.key)))];
    EXPECT_EQ(perDestination, (std::map<int32_t, int32_t>{{0, 4}, {1, 4}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}));
}
}  // namespace
