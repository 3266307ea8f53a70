// The recruitment screen's slot row and ticket countdown: the centred row's places, the wait's
// label with hours dropped, and the redraw step above and below one hour.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Common/Localization.h"
#include "Game/Common/ServerClock.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Common/Tests/GameTestClasses.h"
#include "Game/UI/Screens/Character/RecruitmentSlotRules.h"

namespace
{
using Game::Localization;
using Game::RecruitmentSlotRules;
using System::TimeSpan;

// Ticks the fake device clock reports. TearDown does not reset it, so a test that installs the
// clock assigns it first.
int64_t g_RecruitDeviceTicks = 0;
// A plain function whose address goes to cv::SetClockSource. It reads the global on each call, so
// a test moves time by adding ticks.
int64_t RecruitDeviceClock() { return g_RecruitDeviceTicks; }

// The parts are summed as ticks, with no range check on any of them: Wait(1, 5, 3) is 3600 + 300 +
// 3 = 3903 seconds.
TimeSpan Wait(int64_t hours, int64_t minutes, int64_t seconds)
{
    return TimeSpan(hours * TimeSpan::TicksPerHour + minutes * TimeSpan::TicksPerMinute +
                    seconds * TimeSpan::TicksPerSecond);
}

class RecruitmentSlotRulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The runtime is brought up before anything else here, because the lines below already
        // create strings with cv::Str.
        GameTests::EnsureRuntime();
        Localization::ClearOverrides();
        // Fixed templates keep the expected labels independent of the shipped wording. {0} takes
        // the minutes and {1} the seconds; the shorter template has the seconds at {0}.
        Localization::SetOverride(cv::Str("recruit_ticket_wait_min_sec"), cv::Str("{0}m {1}s"));
        Localization::SetOverride(cv::Str("recruit_ticket_wait_sec"), cv::Str("{0}s"));
    }
    // Overrides, clock source and server time are process-wide, so they are undone here.
    // GoogleTest runs TearDown after a failed expectation too, so the next test does not inherit a
    // fake clock.
    void TearDown() override
    {
        Localization::ClearOverrides();
        cv::SetClockSource(nullptr);
        Game::ServerClock::ResetForTests();
    }
};

TEST_F(RecruitmentSlotRulesTest, ShownSlotsSitInACentredRow480Apart)
{
    EXPECT_FLOAT_EQ(RecruitmentSlotRules::SlotX(1, 0), 0.0f);
    // Places are measured from the row's centre: with two slots, (0 - 0.5) * 480 = -240 and (1 -
    // 0.5) * 480 = 240.
    EXPECT_FLOAT_EQ(RecruitmentSlotRules::SlotX(2, 0), -240.0f);
    EXPECT_FLOAT_EQ(RecruitmentSlotRules::SlotX(2, 1), 240.0f);
}

TEST_F(RecruitmentSlotRulesTest, TheWaitReadsMinutesAndSecondsWithHoursDropped)
{
    struct Case
    {
        TimeSpan wait;
        const char* text;
        int64_t stepSeconds;
    };
    // The step depends on the whole wait, not on the label: 1 h 5 m 3 s reads "5m 3s" yet steps by
    // 60. The part-second row is one tick short of 62 s, so rounding would show "1m 2s".
    const Case cases[] = {
        {Wait(1, 5, 3), "5m 3s", 60},     // hours dropped, whole hours remain: minute steps
        {Wait(2, 0, 0), "0s", 60},        // no minutes within the hour: seconds alone
        {Wait(0, 59, 59), "59m 59s", 1},  // under an hour: second steps
        {Wait(0, 0, 42), "42s", 1},
        {TimeSpan(TimeSpan::TicksPerSecond * 61 + 9999999), "1m 1s", 1},  // a part second is cut
        {TimeSpan(-5 * TimeSpan::TicksPerSecond), "0s", 1},              // an overdue wait reads zero
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GameTests::Utf8(RecruitmentSlotRules::TicketWaitText(c.wait)), std::string(c.text));
        EXPECT_EQ(RecruitmentSlotRules::CountdownStep(c.wait).get_Ticks(), c.stepSeconds * TimeSpan::TicksPerSecond)
            << c.text;
    }
}
TEST_F(RecruitmentSlotRulesTest, TheWaitRunsOnTheServersClock)
{
    using System::DateTime;
    // The device runs 2 h behind the server: the wait follows the server's time, not the device's.
    g_RecruitDeviceTicks = DateTime(2026, 5, 1, 10, 0, 0).get_Ticks();
    // The fake clock and its ticks must be in place before SetServerTime, since the later checks
    // expect server time to advance with this clock from that moment.
    cv::SetClockSource(&RecruitDeviceClock);
    Game::ServerClock::SetServerTime(DateTime(2026, 5, 1, 12, 0, 0));
    const DateTime next(2026, 5, 1, 13, 5, 3);
    // 13:05:03 less the server's 12:00:00. Measured from the device's 10:00 it would be 3 h 5 m 3
    // s.
    EXPECT_EQ(RecruitmentSlotRules::WaitUntil(next), Wait(1, 5, 3));
    // Only the device clock moves, to 11:05:00; the server time follows to 13:05:00 without being
    // set again.
    g_RecruitDeviceTicks += Wait(1, 5, 0).get_Ticks();
    EXPECT_EQ(RecruitmentSlotRules::WaitUntil(next), Wait(0, 0, 3));
    // Server time is now 13:05:10, 7 s past the target.
    g_RecruitDeviceTicks += Wait(0, 0, 10).get_Ticks();
    EXPECT_EQ(RecruitmentSlotRules::WaitUntil(next), TimeSpan());  // due: zero, never negative
}

TEST_F(RecruitmentSlotRulesTest, TheRefreshAsksOnlyWhileACandidateIsOpen)
{
    using Game::RecruitmentRefreshStep;
    using Game::RecruitmentSlotView;
    struct Case
    {
        int32_t tickets;
        // In each pair the first number is 1 for an open candidate and 2 for a bought one; the
        // second is the rank, where 4 counts as rare and 3 does not.
        RecruitmentSlotView slots[2];
        int32_t filled;
        RecruitmentRefreshStep step;
    };
    // Having no ticket outranks the rest: AskPaid results even with nothing filled or with open
    // rank 5 candidates. The last row holds two such candidates, so SendAtOnce there shows that
    // the count, not the array, decides what is read.
    const Case cases[] = {
        {3, {}, 0, RecruitmentRefreshStep::SendAtOnce},                 // nothing filled
        {3, {{2, 5}, {2, 1}}, 2, RecruitmentRefreshStep::SendAtOnce},   // both bought
        {1, {{1, 2}, {1, 3}}, 2, RecruitmentRefreshStep::AskRefresh},
        {1, {{1, 2}, {1, 4}}, 2, RecruitmentRefreshStep::AskRare},      // a later rare one counts
        {1, {{2, 5}, {1, 1}}, 2, RecruitmentRefreshStep::AskRefresh},   // a bought rare one does not
        {0, {{1, 5}, {1, 5}}, 2, RecruitmentRefreshStep::AskPaid},      // no ticket: pay
        {0, {}, 0, RecruitmentRefreshStep::AskPaid},
        {2, {{1, 5}, {1, 5}}, -1, RecruitmentRefreshStep::SendAtOnce},  // a negative count reads as none
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecruitmentSlotRules::ChooseRefresh(c.tickets, c.slots, c.filled), c.step)
            << c.tickets << " tickets, " << c.filled << " filled";
    // Sending at once has no prompt, so the key is null; a caller must test for that before
    // building a string from it.
    EXPECT_EQ(RecruitmentSlotRules::RefreshKey(RecruitmentRefreshStep::SendAtOnce), nullptr);
    EXPECT_EQ(std::u16string(RecruitmentSlotRules::RefreshKey(RecruitmentRefreshStep::AskRare)),
              u"recruit_refresh_confirm_rare");
}
TEST_F(RecruitmentSlotRulesTest, ThePickerOrdersByRankThenStatTotalHighestFirst)
{
    struct Unit
    {
        int32_t rank;
        int32_t total;
        int32_t id;
    };
    // Rank decides first: id 3, then the rank 2 pair by total (700 before 500), then the rank 0
    // pair, and rank -1 last despite its total of 2000.
    std::vector<Unit> units = {{0, 900, 1}, {-1, 2000, 2}, {3, 100, 3}, {2, 500, 4}, {2, 700, 5}, {0, 50, 6}};
    // A negative result means a goes first. The test must stay "< 0": with "<= 0" equal units
    // would each precede the other, which breaks the ordering std::stable_sort requires.
    std::stable_sort(units.begin(), units.end(), [](const Unit& a, const Unit& b) {
        return RecruitmentSlotRules::ComparePickerOrder(a.rank, a.total, b.rank, b.total) < 0;
    });
    std::vector<int32_t> ids;
    for (const Unit& u : units)
        ids.push_back(u.id);
    EXPECT_EQ(ids, (std::vector<int32_t>{3, 5, 4, 1, 6, 2}));
    EXPECT_EQ(RecruitmentSlotRules::ComparePickerOrder(1, 300, 1, 300), 0);
}

TEST_F(RecruitmentSlotRulesTest, TheBalloonAndPercentFollowThePriceDrop)
{
    EXPECT_EQ(std::u16string(RecruitmentSlotRules::PriceBalloonKey(1000, 750)), u"recruit_price_lowered");
    EXPECT_EQ(std::u16string(RecruitmentSlotRules::PriceBalloonKey(1000, 1000)), u"recruit_price_unchanged");
    // (1000 - 750) / 1000 * 100 = 25.
    EXPECT_FLOAT_EQ(RecruitmentSlotRules::PriceDropPercent(1000, 750), 25.0f);
    EXPECT_FLOAT_EQ(RecruitmentSlotRules::PriceDropPercent(0, 0), 0.0f);  // no division by zero
    // A base price below zero also gives 0; the plain formula would yield -100 here.
    EXPECT_FLOAT_EQ(RecruitmentSlotRules::PriceDropPercent(-5, -10), 0.0f);
}
TEST_F(RecruitmentSlotRulesTest, APurchaseIsSentOnlyWhenTheKeptPriceIsHeld)
{
    using Game::RecruitmentPurchaseStep;
    // Holding exactly the price is enough, and one less is a shortage. A price of 0 is a real
    // price, while -1 marks a missing one.
    EXPECT_EQ(RecruitmentSlotRules::PurchaseStep(300, 300), RecruitmentPurchaseStep::Send);
    EXPECT_EQ(RecruitmentSlotRules::PurchaseStep(299, 300), RecruitmentPurchaseStep::Shortage);
    EXPECT_EQ(RecruitmentSlotRules::PurchaseStep(0, 0), RecruitmentPurchaseStep::Send);
    // A slot with no price row: refused even though any holding "affords" -1.
    EXPECT_EQ(RecruitmentSlotRules::PurchaseStep(1000, -1), RecruitmentPurchaseStep::NoPrice);
}
TEST_F(RecruitmentSlotRulesTest, TheCommandsCarryTheirCodeAndValues)
{
    using GameTests::Utf8;
    // This id is 2^53 + 1, which a double cannot hold; passing through one would turn the last
    // digit into 2.
    Game::UserValueRecord* assign = RecruitmentSlotRules::AssignCommand(1, 9007199254740993);
    // The strong handle keeps the record alive while its fields are read, so it is freed after the
    // last read. The checks are EXPECT, not ASSERT, because an ASSERT would return before the
    // handle is freed.
    auto assignHandle = cv::NewStrongHandle(cv::ObjectOf(assign));
    EXPECT_EQ(assign->code, 47);
    EXPECT_EQ(Utf8(assign->text1), "1");
    EXPECT_EQ(Utf8(assign->text2), "9007199254740993");  // the full 64-bit id, not a rounded one
    cv::FreeHandle(assignHandle);

    for (bool fixedPrice : {false, true})
    {
        Game::UserValueRecord* buy = RecruitmentSlotRules::BuyCommand(fixedPrice, 0);
        auto buyHandle = cv::NewStrongHandle(cv::ObjectOf(buy));
        // The price kind changes only the code, 49 for fixed and 48 otherwise; the slot index
        // travels in text1.
        EXPECT_EQ(buy->code, fixedPrice ? 49 : 48);
        EXPECT_EQ(Utf8(buy->text1), "0");
        cv::FreeHandle(buyHandle);
    }

    Game::UserValueRecord* paid = RecruitmentSlotRules::RefreshCommand(true, false);
    // The first record is held before the second is created, and both handles last until the ids
    // have been compared.
    auto paidHandle = cv::NewStrongHandle(cv::ObjectOf(paid));
    Game::UserValueRecord* guided = RecruitmentSlotRules::RefreshCommand(false, true);
    auto guidedHandle = cv::NewStrongHandle(cv::ObjectOf(guided));
    EXPECT_EQ(paid->code, 50);
    EXPECT_EQ(Utf8(paid->text1), "1");
    EXPECT_EQ(Utf8(paid->text2), "normal");
    EXPECT_EQ(Utf8(guided->text1), "0");
    EXPECT_EQ(Utf8(guided->text2), "guide");
    // The comparison below would still pass if only this id were blank, so it is checked
    // separately.
    EXPECT_FALSE(Utf8(paid->text3).empty());
    EXPECT_NE(Utf8(paid->text3), Utf8(guided->text3));  // each refresh gets a new random id
    cv::FreeHandle(guidedHandle);
    cv::FreeHandle(paidHandle);
}
}  // namespace
