// The step mission panel's rules: the step shown for the server's reached step, bad answers
// bounded, and the status and progress the step shows.
#include <gtest/gtest.h>

#include "Game/Common/Tests/GameTestClasses.h"
#include "Game/UI/Screens/Misc/StepMissionRules.h"

namespace
{
using Game::StepMissionRules;

class StepMissionRulesTest : public ::testing::Test
{
protected:
    void SetUp() override { GameTests::EnsureRuntime(); }
};

TEST_F(StepMissionRulesTest, TheShownStepIsTheReachedOneCappedAtTheTable)
{
    struct Case
    {
        int32_t reached, count, expected;
    } cases[] = {{3, 10, 3}, {10, 10, 10}, {11, 10, 10}, {500, 10, 10}, {0, 10, 1}, {-7, 10, 1}, {4, 0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(StepMissionRules::ShownStep(c.reached, c.count), c.expected) << c.reached << "/" << c.count;
}

TEST_F(StepMissionRulesTest, TheStatusFollowsTheStateUntilEveryStepIsReached)
{
    using Look = StepMissionRules::Look;
    StepMissionRules::Status ready = StepMissionRules::StatusOf(4, 4, StepMissionRules::kRewardReady, 7, 9);
    EXPECT_EQ(ready.look, Look::RewardReady);
    EXPECT_EQ(ready.shownProgress, 7);
    StepMissionRules::Status running = StepMissionRules::StatusOf(4, 4, StepMissionRules::kRunning, 2, 9);
    EXPECT_EQ(running.look, Look::InProgress);
    StepMissionRules::Status cleared = StepMissionRules::StatusOf(10, 11, StepMissionRules::kRunning, 0, 9);
    EXPECT_EQ(cleared.look, Look::Cleared);
    EXPECT_EQ(cleared.shownProgress, 9);
    EXPECT_EQ(cleared.target, 9);
}

TEST_F(StepMissionRulesTest, DestinationKeysMapToTheirScreens)
{
    EXPECT_EQ(StepMissionRules::DestinationOf(CV_LIT(u"mission_weekly")), 0);
    EXPECT_EQ(StepMissionRules::DestinationOf(CV_LIT(u"area_boss")), 1);
    EXPECT_EQ(StepMissionRules::DestinationOf(CV_LIT(u"party_form")), 5);
    EXPECT_EQ(StepMissionRules::DestinationOf(CV_LIT(u"area_reach")), StepMissionRules::kAreaDestination);
    EXPECT_EQ(StepMissionRules::DestinationOf(CV_LIT(u"area_reach_x")), StepMissionRules::kNoDestination);
    EXPECT_EQ(StepMissionRules::DestinationOf(cv::Str()), StepMissionRules::kNoDestination);
    // The area destination opens the list one below the area number.
    EXPECT_EQ(StepMissionRules::AreaListIndex(7), 6);
}
}  // namespace
