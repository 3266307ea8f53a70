// The server clock under a fake device clock, in UTC and in a zone on its changeover weekend; the
// Unix conversions; the round-trip samples; and the id generator across clock steps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "Game/Common/Tests/GameTestClasses.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
using Game::IdGenerator;
using Game::ServerClock;
using Game::ServerClockState;
using System::DateTime;
using System::DateTimeKind;
using System::TimeSpan;

// Global because the clock source is a plain function pointer and cannot carry state. It stands
// still until a test moves it, so results can be compared exactly.
int64_t g_DeviceUtcTicks = 0;
int64_t FakeClock() { return g_DeviceUtcTicks; }

void SetDeviceUtc(DateTime utc) { g_DeviceUtcTicks = utc.get_Ticks(); }

// Runs the tests with the fake device clock in a given zone, and puts both back.
class ServerClockTest : public ::testing::TestWithParam<const char*>
{
protected:
    // The old zone is copied into a string before setenv, which may invalidate the pointer getenv
    // returned. Both clock classes keep static state, so they are reset here and again in
    // TearDown, or an anchor from one test would leak into the next.
    void SetUp() override
    {
        GameTests::EnsureRuntime();
        g_DeviceUtcTicks = 0;
        const char* zone = std::getenv("TZ");
        m_HadZone = zone != nullptr;
        m_Zone = zone != nullptr ? zone : "";
        setenv("TZ", GetParam(), 1);
        tzset();
        cv::SetClockSource(&FakeClock);
        ServerClock::ResetForTests();
        ServerClockState::ResetForTests();
    }
    void TearDown() override
    {
        cv::SetClockSource(nullptr);
        ServerClock::ResetForTests();
        ServerClockState::ResetForTests();
        // An unset TZ and an empty one mean different things to the C library, so the flag decides
        // between restoring and removing it.
        if (m_HadZone)
            setenv("TZ", m_Zone.c_str(), 1);
        else
            unsetenv("TZ");
        // The C library may keep the zone it read earlier until this call.
        tzset();
    }
    bool m_HadZone = false;
    std::string m_Zone;
};

TEST_P(ServerClockTest, UnsetClockGivesLocalTimeAndUtcMillis)
{
    // Sunday 2024-03-31 00:30 UTC: the changeover night in Berlin.
    SetDeviceUtc(DateTime(2024, 3, 31, 0, 30, 0));
    EXPECT_FALSE(ServerClock::IsSet());
    // Before an anchor is set Now is the device's local time, 01:30 in Berlin, while the Unix
    // value on the next line stays at 00:30 UTC.
    EXPECT_EQ(ServerClock::Now(), DateTime::get_Now());
    EXPECT_EQ(ServerClock::NowUnixMillis(), 1711845000000) << "server times stay UTC before the first anchor";
}

TEST_P(ServerClockTest, AnchoredClockAdvancesByDeviceTimeAcrossAChangeover)
{
    SetDeviceUtc(DateTime(2024, 3, 31, 0, 30, 0));
    // Unrelated to the device time on purpose, so a result taken from the device clock instead of
    // the anchor stands out.
    const DateTime server = ServerClockState::FromUnixMillis(1700000000000);
    ServerClock::SetServerTime(server);
    EXPECT_TRUE(ServerClock::IsSet());
    SetDeviceUtc(DateTime(2024, 3, 31, 1, 30, 5));  // the device's wall clock jumps an hour in Berlin
    // From 00:30:00 to 01:30:05 UTC is 3605 seconds. Measured on Berlin's wall clock, 01:30:00 to
    // 03:30:05, it would be 7205.
    EXPECT_EQ(ServerClock::Now(), server.AddSeconds(3605));
    EXPECT_EQ(ServerClock::NowUnixMillis(), 1700000000000 + 3605000);
    EXPECT_EQ(ServerClock::Now().get_Kind(), DateTimeKind::Unspecified);
}

TEST_P(ServerClockTest, DailyPeriodsFollowOneRule)
{
    struct Case
    {
        const char* what;
        DateTime now;  // server time
        int32_t resetHour;
        DateTime inside, outside;
        int64_t hoursLeft;
    };
    // A period includes its start and excludes its end. With reset hour 5 and server time 03:00 on
    // the 31st, it runs from 05:00 on the 30th to 05:00 on the 31st, which leaves 2 hours. The
    // other cases cross a month, a year and a leap day.
    const Case cases[] = {
        {"reset 0 at 23:59", DateTime(2024, 1, 31, 23, 0, 0), 0, DateTime(2024, 1, 31), DateTime(2024, 2, 1), 1},
        {"reset 5 at 03:00 belongs to yesterday's period", DateTime(2024, 3, 31, 3, 0, 0), 5,
         DateTime(2024, 3, 30, 5, 0, 0), DateTime(2024, 3, 31, 5, 0, 0), 2},
        {"reset 0 on 31 December", DateTime(2024, 12, 31, 22, 0, 0), 0, DateTime(2024, 12, 31, 0, 0, 0),
         DateTime(2025, 1, 1), 2},
        {"reset 0 on 28 February of a leap year", DateTime(2024, 2, 28, 12, 0, 0), 0, DateTime(2024, 2, 28),
         DateTime(2024, 2, 29), 12},
    };
    for (const Case& c : cases)
    {
        // The device clock does not move after the anchor is set, so the server time is exactly
        // the case's value.
        SetDeviceUtc(DateTime(2024, 3, 30, 12, 0, 0));
        ServerClock::SetServerTime(c.now);
        EXPECT_TRUE(ServerClock::IsInCurrentDay(c.resetHour, c.inside)) << c.what;
        EXPECT_FALSE(ServerClock::IsInCurrentDay(c.resetHour, c.outside)) << c.what;
        EXPECT_EQ(ServerClock::TimeUntilNextDay(c.resetHour), TimeSpan::FromHours(c.hoursLeft)) << c.what;
    }
    EXPECT_TRUE(ServerClock::IsInRange(DateTime(2024, 1, 1), DateTime(2024, 1, 2), DateTime(2024, 1, 1)));
    EXPECT_FALSE(ServerClock::IsInRange(DateTime(2024, 1, 1), DateTime(2024, 1, 2), DateTime(2024, 1, 2)));
    // 24 is refused as a reset hour; it is not folded to 0.
    EXPECT_THROW(ServerClock::IsInCurrentDay(24, DateTime(2024, 1, 1)), System::ArgumentOutOfRangeException*);
}

TEST_P(ServerClockTest, UnixConversions)
{
    const DateTime epoch(1970, 1, 1);
    EXPECT_EQ(ServerClockState::ToUnixMillis(epoch.AddTicks(9999)), 0);
    // A millisecond is 10000 ticks, and the division drops the rest toward zero, so 9999 ticks on
    // either side of the epoch give 0.
    EXPECT_EQ(ServerClockState::ToUnixMillis(epoch.AddTicks(-9999)), 0);
    EXPECT_EQ(ServerClockState::ToUnixMillis(DateTime(1970, 1, 2)), 86400000);
    EXPECT_EQ(ServerClockState::FromUnixMillisWholeSeconds(1999), epoch.AddSeconds(1));
    EXPECT_EQ(ServerClockState::ToUnixMillisWholeSeconds(epoch.AddMilliseconds(2500)), 2000);
    EXPECT_EQ(ServerClockState::FromUnixSeconds(-1), epoch.AddSeconds(-1));
    EXPECT_EQ(ServerClockState::FromUnixMillis(17000000000000000 / 1000).get_Year(), 2508);
    EXPECT_THROW(ServerClockState::FromUnixMillis(INT64_MAX), System::ArgumentOutOfRangeException*)
        << "an offset that would overflow is refused";
}

TEST_P(ServerClockTest, SamplesKeepTheBestRoundTrip)
{
    SetDeviceUtc(ServerClockState::FromUnixMillis(10000));
    // Sent at 9000 and received at 10000 makes a round trip of 1000. Half of it is added to the
    // server's 50000, giving the estimate of 50500.
    Game::ServerClockStateData* data = ServerClockState::AddSample(9000, 50000);
    EXPECT_EQ(data->roundTripMs, 1000);
    EXPECT_EQ(data->bestRoundTripMs, 1000);
    EXPECT_EQ(data->estimatedServerTime, ServerClockState::FromUnixMillis(50500));
    EXPECT_FALSE(data->synced);
    ServerClockState::AddSample(9000, 60000);  // an equal round trip is not better
    EXPECT_EQ(data->estimatedServerTime, ServerClockState::FromUnixMillis(50500));
    // The offset is the server's time less the send time, 60000 - 9000, with no half round trip.
    // It follows each sample, while the estimate follows only a better one.
    EXPECT_EQ(data->offset, TimeSpan(51000 * TimeSpan::TicksPerMillisecond)) << "the latest sample's offset";
    const DateTime lastUpdate = data->lastUpdate;
    // The round trip is now 500, which beats 1000. AddSample alone left synced false; this call
    // sets it, and the result shows through the pointer obtained earlier.
    ServerClockState::SyncWithServer(9500, 70000, 42);
    EXPECT_TRUE(ServerClockState::IsSynced());
    EXPECT_EQ(data->syncTag, 42);
    EXPECT_EQ(data->lastUpdate, lastUpdate);
    EXPECT_EQ(data->bestRoundTripMs, 500);
}

TEST_P(ServerClockTest, IdsIncreaseAcrossWrapsAndClockSteps)
{
    auto* generator = cv::New<IdGenerator>();
    SetDeviceUtc(DateTime(2024, 3, 31, 0, 30, 0));
    const int64_t t = 1711845000000;
    ServerClock::SetServerTime(ServerClockState::FromUnixMillis(t));
    const int64_t kind5 = 5 * IdGenerator::kKindScale;
    // An id is the kind times the scale, plus the milliseconds times 1000, plus a sequence number
    // that starts at 0.
    EXPECT_EQ(generator->Generate(5), kind5 + t * 1000);
    EXPECT_EQ(generator->Generate(5), kind5 + t * 1000 + 1);
    EXPECT_EQ(generator->Generate(2) % 1000, 2) << "the sequence is shared by all kinds";
    EXPECT_EQ(generator->Generate(5) / IdGenerator::kKindScale, 5);
    int64_t last = 0;
    // Four ids are out already, with sequences 0 to 3, so this loop uses up 4 to 999 while the
    // clock stands still.
    for (int i = 4; i < 1000; ++i)
        last = generator->Generate(5);
    EXPECT_EQ(last % 1000, 999);
    const int64_t next = generator->Generate(5);
    EXPECT_GT(next, last) << "the 1001st id of a millisecond does not repeat the first";
    // The server clock steps back a second: ids keep increasing.
    ServerClock::SetServerTime(ServerClockState::FromUnixMillis(t - 1000));
    // The generator has to remember the time it last used: built from the clock alone, this id
    // would be about a million smaller than the previous one.
    EXPECT_GT(generator->Generate(5), next);
    // A new millisecond well ahead starts its sequence at 0 again.
    ServerClock::SetServerTime(ServerClockState::FromUnixMillis(t + 5000));
    EXPECT_EQ(generator->Generate(5), kind5 + (t + 5000) * 1000);
    EXPECT_THROW(generator->Generate(923), System::ArgumentOutOfRangeException*);
    EXPECT_THROW(generator->Generate(-1), System::ArgumentOutOfRangeException*);
}

// Each test runs once per zone. UTC has no changeover, so a failure in Berlin alone points to
// local time leaking in.
INSTANTIATE_TEST_SUITE_P(Zones, ServerClockTest, ::testing::Values("UTC", "Europe/Berlin"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names may not contain a slash, so "Europe/Berlin" becomes
                             // "Europe". "UTC" has none, find returns npos and the whole name is
                             // kept. A second European zone would produce a duplicate name.
                             return std::string(info.param).substr(0, std::string(info.param).find('/'));
                         });
}  // namespace
