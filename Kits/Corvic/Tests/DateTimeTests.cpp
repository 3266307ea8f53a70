// The core library's calendar date-time: fields from ticks and back, month arithmetic, range
// errors, and local time through the process's zone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "Kits/Corvic/CoarseClock.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Tests/CorvicTestClasses.h"

namespace
{
using System::DateTime;
using System::DateTimeKind;
using System::TimeSpan;

// Fixture whose SetUp runs before each test body, so EnsureRuntime is called once per test and has
// to tolerate being repeated in one process.
class DateTimeTest : public ::testing::Test
{
protected:
    void SetUp() override { Tests::EnsureRuntime(); }
};

// Checks each row in both directions, so a leap-day slip shows whether it sits in composing ticks
// or in splitting them. Ticks are 100 ns units from 0001-01-01: 1970-01-01 is 719162 days later,
// and 719162 * 864000000000 gives 621355968000000000.
TEST_F(DateTimeTest, FieldsAndTicks)
{
    struct Case
    {
        int32_t y, mo, d, h, mi, s;
        int64_t ticks;
    };
    const Case cases[] = {
        {1, 1, 1, 0, 0, 0, 0},
        {1753, 1, 1, 0, 0, 0, 552877920000000000},
        {1970, 1, 1, 0, 0, 0, 621355968000000000},
        {2000, 2, 29, 12, 30, 15, 630874242150000000},
        {2024, 12, 31, 23, 59, 59, 638712863990000000},
        {9999, 12, 31, 23, 59, 59, 3155378975990000000},
    };
    for (const Case& c : cases)
    {
        DateTime date(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(date.get_Ticks(), c.ticks) << c.y << "-" << c.mo << "-" << c.d;
        DateTime back(c.ticks, DateTimeKind::Utc);
        EXPECT_EQ(back.get_Year(), c.y);
        EXPECT_EQ(back.get_Month(), c.mo);
        EXPECT_EQ(back.get_Day(), c.d);
        EXPECT_EQ(back.get_Hour(), c.h);
        EXPECT_EQ(back.get_Minute(), c.mi);
        EXPECT_EQ(back.get_Second(), c.s);
        EXPECT_EQ(back.get_Kind(), DateTimeKind::Utc);
    }
}

// The day is cut to the target month's length and the time of day is kept. Going back 13 months
// from 2024-03-31 crosses a year boundary and lands in February 2023, so day 31 becomes 28.
TEST_F(DateTimeTest, MonthArithmeticClampsTheDay)
{
    struct Case
    {
        DateTime from;
        int32_t months;
        DateTime to;
    };
    const Case cases[] = {
        {DateTime(2024, 1, 31), 1, DateTime(2024, 2, 29)},
        {DateTime(2023, 1, 31), 1, DateTime(2023, 2, 28)},
        {DateTime(2024, 12, 15, 6, 0, 0), 1, DateTime(2025, 1, 15, 6, 0, 0)},
        {DateTime(2024, 3, 31), -13, DateTime(2023, 2, 28)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.from.AddMonths(c.months), c.to) << c.to.get_Year() << "-" << c.to.get_Month();
    EXPECT_EQ(DateTime(2024, 1, 1) - DateTime(2023, 12, 31, 22, 0, 0), TimeSpan::FromHours(2));
}

// The runtime throws exceptions as pointers, so the expected type needs its asterisk to match.
TEST_F(DateTimeTest, OutOfRangeRaises)
{
    EXPECT_THROW(DateTime(0, 1, 1), System::ArgumentOutOfRangeException*);
    EXPECT_THROW(DateTime(2023, 2, 29), System::ArgumentOutOfRangeException*);
    EXPECT_THROW(DateTime(2024, 1, 1, 24, 0, 0), System::ArgumentOutOfRangeException*);
    EXPECT_THROW(DateTime(9999, 12, 31).AddDays(1), System::ArgumentOutOfRangeException*);
    // A default DateTime sits at tick 0, the lowest value, so one tick less is already out of
    // range.
    EXPECT_THROW(DateTime().AddTicks(-1), System::ArgumentOutOfRangeException*);
    EXPECT_THROW(DateTime(int64_t{-1}), System::ArgumentOutOfRangeException*);
}

// A fixed instant for the clock source.
int64_t g_FakeUtcTicks = 0;
// The clock source is a plain function that takes no arguments, so tests pass the instant through
// the global above.
int64_t FakeClock() { return g_FakeUtcTicks; }

TEST_F(DateTimeTest, TheCoarseClockFollowsTheClockSourceAndTheSystemClock)
{
    // Within a second of the precise clock, at or before it by no more than the coarse grain.
    const int64_t before = DateTime::get_UtcNow().get_Ticks();
    const int64_t coarse = cv::CoarseUtcTicksNow();
    const int64_t after = DateTime::get_UtcNow().get_Ticks();
    EXPECT_GT(coarse, before - TimeSpan::TicksPerSecond);
    EXPECT_LE(coarse, after);
    cv::SetClockSource(&FakeClock);
    g_FakeUtcTicks = DateTime(2024, 3, 31, 0, 30, 0).get_Ticks();
    EXPECT_EQ(cv::CoarseUtcTicksNow(), g_FakeUtcTicks);
    // The source outlives the test, so it is reset here. EXPECT_ macros carry on after a failure
    // and still reach this line; an ASSERT_ would return before it.
    cv::SetClockSource(nullptr);
}

TEST_F(DateTimeTest, LocalTimeFollowsTheZoneAcrossAChangeover)
{
    const char* saved = std::getenv("TZ");
    // Copied because setenv may invalidate the text getenv pointed to; afterwards the old pointer
    // is only compared with null.
    const std::string savedZone = saved != nullptr ? saved : "";
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    cv::SetClockSource(&FakeClock);
    // 2024-03-31 00:30 UTC is 01:30 CET; an hour later the clocks have gone to 03:30 CEST.
    g_FakeUtcTicks = DateTime(2024, 3, 31, 0, 30, 0).get_Ticks();
    EXPECT_EQ(DateTime::get_Now(), DateTime(2024, 3, 31, 1, 30, 0));
    EXPECT_EQ(DateTime::get_Now().get_Kind(), DateTimeKind::Local);
    g_FakeUtcTicks = DateTime(2024, 3, 31, 1, 30, 0).get_Ticks();
    EXPECT_EQ(DateTime::get_Now(), DateTime(2024, 3, 31, 3, 30, 0));
    // Summer time is two hours ahead, so 03:30 goes back to 01:30; the winter offset would give
    // 02:30.
    EXPECT_EQ(DateTime::get_Now().ToUniversalTime(), DateTime(2024, 3, 31, 1, 30, 0));
    EXPECT_EQ(DateTime::get_UtcNow(), DateTime(2024, 3, 31, 1, 30, 0));
    cv::SetClockSource(nullptr);
    // A TZ that was absent is removed again, not left defined; the tzset below makes the C library
    // drop the Berlin rules.
    if (saved != nullptr)
        setenv("TZ", savedZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
}  // namespace
