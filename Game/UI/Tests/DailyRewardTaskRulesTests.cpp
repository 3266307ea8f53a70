// The daily reward and task screen's rules: the tabs' lists and commands, the calendar cells, the
// stamped cell of a claim answer (bounded and logged), the amount rule, the description markers
// with the tier groups and levels, the fetch throttle and one claim in flight per cell or task.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Common/Tests/GameTestClasses.h"
#include "Game/UI/Screens/Daily/DailyRewardTaskRules.h"
#include "Kits/Corvic/Runtime.h"

namespace DailyRewardTaskRulesTests
{
using Game::DailyRewardTaskRules;
using Game::Localization;
using GameTests::Utf8;

// The list is built on first use and lives for the whole process, so lines from one test would
// still be there in the next. SetUp empties it for that reason.
std::vector<std::string>& DailyLoggedErrors()
{
    static std::vector<std::string> lines;
    return lines;
}

// Keeps error lines only. A line passed with error false is dropped, so the counts checked below
// are counts of errors.
void DailyRecordError(bool error, cv::Str line)
{
    if (error)
        DailyLoggedErrors().push_back(Utf8(line));
}

class DailyRewardTaskRulesTest : public ::testing::Test
{
protected:
    // Old overrides go before the rows are set, so leftovers from another test cannot mix with
    // this table.
    void SetUp() override
    {
        GameTests::EnsureRuntime();
        DailyLoggedErrors().clear();
        Game::GameLog::SetSink(&DailyRecordError);
        Localization::ClearOverrides();
        // Tier levels 3 and 4 have no text here, so a new case that describes such a target needs
        // its row added first. The number that ends task_target_30 is the target itself.
        const char* rows[][2] = {
            {"task_tier_group_0", "Master"}, {"task_tier_group_1", "Bronze"}, {"task_tier_group_2", "Silver"},
            {"task_tier_group_3", "Gold"},   {"task_tier_level_1", "I"},      {"task_tier_level_2", "II"},
            {"task_tier_level_5", "V"},      {"task_tier_format", " ({0})"},  {"task_target_30", "thirty"},
            {"task_progress_format", "{0}/{1}"},
        };
        for (const auto& row : rows)
            Localization::SetOverride(cv::Str(row[0]), cv::Str(row[1]));
    }
    // The overrides and the sink are static state; left set, they would reach whichever test runs
    // next in the process.
    void TearDown() override
    {
        Localization::ClearOverrides();
        Game::GameLog::SetSink(nullptr);
    }
};

TEST_F(DailyRewardTaskRulesTest, EachTabReadsItsListAndSendsItsClaimCommand)
{
    struct Case
    {
        int32_t tab, calendarKind, taskKind, command;
    };
    // A tab has a calendar kind or a task kind, and 0 stands for the one it lacks. The task kinds
    // run against the tab order: tab 2 reads kind 2 and tab 3 kind 1. Tabs outside 0-3 give 0
    // throughout.
    const Case cases[] = {{0, 1, 0, 54}, {1, 2, 0, 55}, {2, 0, 2, 53}, {3, 0, 1, 52}, {4, 0, 0, 0}, {-1, 0, 0, 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(DailyRewardTaskRules::CalendarKindOfTab(c.tab), c.calendarKind) << c.tab;
        EXPECT_EQ(DailyRewardTaskRules::TaskKindOfTab(c.tab), c.taskKind) << c.tab;
        EXPECT_EQ(DailyRewardTaskRules::ClaimCommandOfTab(c.tab), c.command) << c.tab;
    }
}

TEST_F(DailyRewardTaskRulesTest, CellsBeyondTheEntriesAreInactiveAndTheClaimedCountStampsTheFirstCells)
{
    constexpr int32_t cells = DailyRewardTaskRules::kCalendarCells;
    // 20 entries, 3 claimed: cells 0-2 stamped, 3-19 shown unstamped, 20-27 inactive.
    for (int32_t i = 0; i < cells; ++i)
    {
        const Game::CalendarCellState state = DailyRewardTaskRules::CellState(i, 20, 3);
        EXPECT_EQ(state.active, i < 20) << i;
        EXPECT_EQ(state.stamped, i < 3) << i;
        // The label is the index plus one even on an inactive cell.
        EXPECT_EQ(state.dayLabel, i + 1) << i;
    }
    // 31 entries: every one of the 28 cells shows (the first 28 entries), none stamped.
    for (int32_t i = 0; i < cells; ++i)
        EXPECT_TRUE(DailyRewardTaskRules::CellState(i, 31, 0).active && !DailyRewardTaskRules::CellState(i, 31, 0).stamped);
}

TEST_F(DailyRewardTaskRulesTest, AClaimAnswerStampsCellNMinusOneAndACountOutsideTheCellsIsLoggedWithoutAStamp)
{
    // The count is one-based and the cell zero-based, so 4 claimed stamps cell 3. Both ends, 1 and
    // 28, are valid and log nothing.
    EXPECT_EQ(DailyRewardTaskRules::StampCell(4, 28), 3);
    EXPECT_EQ(DailyRewardTaskRules::StampCell(1, 28), 0);
    EXPECT_EQ(DailyRewardTaskRules::StampCell(28, 28), 27);
    EXPECT_TRUE(DailyLoggedErrors().empty());
    for (const int64_t n : {int64_t{0}, int64_t{-5}, int64_t{29}, int64_t{1000000000},
                            int64_t{std::numeric_limits<int64_t>::min()}})
        EXPECT_EQ(DailyRewardTaskRules::StampCell(n, 28), -1) << n;
    // One line per refused count, in loop order, so index 1 belongs to -5. The ASSERT stops the
    // test before that index could run past the list.
    ASSERT_EQ(DailyLoggedErrors().size(), 5u);
    EXPECT_NE(DailyLoggedErrors()[1].find("-5"), std::string::npos) << DailyLoggedErrors()[1];
}

TEST_F(DailyRewardTaskRulesTest, OnlyTheCountedRewardKindsShowTheirAmount)
{
    // The range passes both edges of each run: 0 and 8 around 1-7, 39 and 42 around 40-41.
    for (int32_t code = -1; code <= 50; ++code)
        EXPECT_EQ(DailyRewardTaskRules::ShowsAmount(code), (code >= 1 && code <= 7) || code == 40 || code == 41) << code;
}

TEST_F(DailyRewardTaskRulesTest, TheTierMarkerNamesTheGroupAndLevelOfTheTarget)
{
    struct Case
    {
        int32_t target, group, level;
        const char* text;
    };
    // Five targets make a group: 7 is the second of 6-10, so group 1, level 2. A multiple of five
    // is level 5, not 0, as 10 and 0 show. Past 20 the group is 0.
    const Case cases[] = {
        {7, 1, 2, "Reach II (Bronze) now"},  {10, 1, 5, "Reach V (Bronze) now"}, {21, 0, 1, "Reach I (Master) now"},
        {1, 0, 1, "Reach I (Master) now"},   {16, 3, 1, "Reach I (Gold) now"},   {0, 0, 5, "Reach V (Master) now"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(DailyRewardTaskRules::TierGroup(c.target), c.group) << c.target;
        EXPECT_EQ(DailyRewardTaskRules::TierLevel(c.target), c.level) << c.target;
        // The marker becomes the level's text followed by the group's through task_tier_format:
        // "II" and " (Bronze)" for target 7.
        const Game::TaskDescriptionText text = DailyRewardTaskRules::Describe(cv::Str("Reach {tier} now"), 0, c.target);
        EXPECT_TRUE(text.written);
        EXPECT_EQ(Utf8(text.description), c.text) << c.target;
        EXPECT_EQ(Utf8(text.progress), "");
    }
    // Extreme targets stay in range.
    for (const int32_t target : {std::numeric_limits<int32_t>::min(), -3, std::numeric_limits<int32_t>::max()})
    {
        EXPECT_EQ(DailyRewardTaskRules::TierGroup(target), 0) << target;
        // In C++ the remainder of a negative number is negative or zero (-3 % 5 is -3), so a bare
        // remainder would leave the range 1-5.
        const int32_t level = DailyRewardTaskRules::TierLevel(target);
        EXPECT_TRUE(level >= 1 && level <= 5) << target;
    }
}

TEST_F(DailyRewardTaskRulesTest, ThePlaceholderAndTargetMarkersFillTheDescriptionAndAPlainTextIsNotWritten)
{
    // The marker {0} takes the target, 12, not the current count, 3. An unknown marker such as {x}
    // stays as written.
    const Game::TaskDescriptionText filled = DailyRewardTaskRules::Describe(cv::Str("Win {0} fights {x}"), 3, 12);
    EXPECT_TRUE(filled.written);
    EXPECT_EQ(Utf8(filled.description), "Win 12 fights {x}");
    EXPECT_EQ(Utf8(filled.progress), "3/12");
    const Game::TaskDescriptionText target = DailyRewardTaskRules::Describe(cv::Str("Clear {target}!"), 0, 30);
    EXPECT_EQ(Utf8(target.description), "Clear thirty!");
    EXPECT_FALSE(DailyRewardTaskRules::Describe(cv::Str("Just play"), 0, 30).written);
    EXPECT_FALSE(DailyRewardTaskRules::Describe(cv::Str(nullptr), 0, 30).written);
    EXPECT_FLOAT_EQ(DailyRewardTaskRules::ProgressFill(3, 12), 0.25f);
    // A target of 0 gives an empty bar instead of a division by zero.
    EXPECT_FLOAT_EQ(DailyRewardTaskRules::ProgressFill(3, 0), 0.0f);
}

TEST_F(DailyRewardTaskRulesTest, ATaskListIsFetchedOnEveryVisitUnlessFetchedLessThanHalfASecondBeforeAndNotEmpty)
{
    // Passed to each call and moved on by a granted refresh: 1001 sets it to 1501. The time must
    // be past it, not equal, so 1501 is refused and 1502 granted.
    int64_t next = 1000;  // shown at 1000 ms
    using Game::TaskRefreshThrottle;
    EXPECT_FALSE(TaskRefreshThrottle::NeedsRefresh(false, 1000, next));
    EXPECT_TRUE(TaskRefreshThrottle::NeedsRefresh(true, 1000, next));  // an empty list always
    // Granted only because the empty-list fetch at 1000 did not push the limit on.
    EXPECT_TRUE(TaskRefreshThrottle::NeedsRefresh(false, 1001, next));
    EXPECT_EQ(next, 1501);
    EXPECT_FALSE(TaskRefreshThrottle::NeedsRefresh(false, 1400, next));
    EXPECT_FALSE(TaskRefreshThrottle::NeedsRefresh(false, 1501, next));
    EXPECT_TRUE(TaskRefreshThrottle::NeedsRefresh(false, 1502, next));
}

TEST_F(DailyRewardTaskRulesTest, OneClaimPerCellOrTaskIsInFlightAtATime)
{
    auto* claims = cv::New<Game::ClaimsInFlight>();
    const uint32_t handle = cv::NewStrongHandle(claims);
    EXPECT_TRUE(claims->TryBegin(53, 7));
    EXPECT_FALSE(claims->TryBegin(53, 7));  // a second tap before the answer
    EXPECT_TRUE(claims->TryBegin(53, 8));   // another task
    // A claim is keyed by command and number together, so 54 with 7 does not collide with 53 with
    // 7.
    EXPECT_TRUE(claims->TryBegin(54, 7));   // a calendar cell of the same number
    EXPECT_TRUE(claims->TryBegin(52, -1));
    EXPECT_FALSE(claims->IsPending(52, 7));
    // Ends this one pair, which may then begin again; 53 with 8 stays pending until Clear.
    claims->End(53, 7);
    EXPECT_FALSE(claims->IsPending(53, 7));
    EXPECT_TRUE(claims->TryBegin(53, 7));
    claims->Clear();
    EXPECT_FALSE(claims->IsPending(53, 8));
    cv::FreeHandle(handle);
}
}  // namespace DailyRewardTaskRulesTests
