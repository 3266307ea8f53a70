// The scheduling seconds: from now to a date (truncated toward zero, held to the int32 range, a
// local date compared as the same instant) and from minutes, hours, days and weeks (wrapping
// int32 products).
#include <gtest/gtest.h>

#include "Game/Device/NotificationManager.h"
#include "Game/Common/Tests/GameTestClasses.h"

namespace
{
constexpr int64_t kNow = 639000000000000000;  // 2025-11-29 08:00:00 UTC
int64_t FixedClock() { return kNow; }

struct FixedNow
{
    FixedNow() { cv::SetClockSource(&FixedClock); }
    ~FixedNow() { cv::SetClockSource(nullptr); }
};
}  // namespace

TEST(NotificationTimeTest, SecondsFromNowTruncateTowardZeroAndStayInRange)
{
    GameTests::EnsureRuntime();
    FixedNow now;
    using Game::NotificationTime;
    const System::DateTime utcNow(kNow, System::DateTimeKind::Utc);
    struct Case
    {
        double seconds;
        int32_t expected;
    } const cases[] = {{0, 0}, {90.9, 90}, {-90.9, -90}, {0.5, 0}, {3e9, INT32_MAX}, {-3e9, INT32_MIN}};
    for (const Case& c : cases)
        EXPECT_EQ(NotificationTime::SecondsFromNow(utcNow.AddSeconds(c.seconds)), c.expected) << c.seconds;
    EXPECT_EQ(NotificationTime::SecondsFromNow(utcNow.AddSeconds(60).ToLocalTime()), 60);

    EXPECT_EQ(NotificationTime::MinutesToSeconds(3), 180);
    EXPECT_EQ(NotificationTime::HoursToSeconds(-2), -7200);
    EXPECT_EQ(NotificationTime::DaysToSeconds(7), 604800);
    EXPECT_EQ(NotificationTime::WeeksToSeconds(2), 1209600);
    EXPECT_EQ(NotificationTime::WeeksToSeconds(4000), -1875767296);  // 2419200000 wrapped
}
