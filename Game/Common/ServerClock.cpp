/*
 * Keeps two separate estimates of server time and makes ids from one of them. ServerClock holds a
 * server time and the device UTC time of the same moment, and adds the device time elapsed since.
 * ServerClockState keeps an offset and round-trip figures from request samples in one shared
 * record. Neither feeds the other, so each has to be synchronised by its own call, and until then
 * both fall back to the device clock. IdGenerator takes its milliseconds from ServerClock.
 */
#include "Game/Common/ServerClock.h"

#include <cstdio>

namespace Game
{
namespace
{
using System::DateTime;
using System::DateTimeKind;
using System::TimeSpan;

// 1 January 1970 in DateTime ticks, the zero point of the Unix conversions below.
constexpr int64_t kEpochTicks = 621355968000000000;

// The anchors: plain values, no managed references.
struct Anchors
{
    DateTime serverTimeAtSync;
    DateTime deviceUtcAtSync;
};
// Both members start as the default DateTime, which IsSet reads as not synchronised.
Anchors g_Anchors;

// The state record lives in a scanned slot (created on first use).
ServerClockStateData** StateSlot()
{
    static ServerClockStateData** const slot = [] {
        auto** made = static_cast<ServerClockStateData**>(cv::AllocateUncollectable(sizeof(ServerClockStateData*)));
        *made = nullptr;
        return made;
    }();
    return slot;
}

// The start of the period that holds `now`: hour H of now's day, or of the day before when that
// is still ahead.
DateTime PeriodStart(int32_t resetHour, DateTime now)
{
    // With resetHour 5, a now of 03:00 on 3 May gives 05:00 that day, still ahead, so the period
    // began at 05:00 on 2 May. At exactly 05:00 the new period has begun. The hour must be 0 to 23
    // for the constructor.
    DateTime start(now.get_Year(), now.get_Month(), now.get_Day(), resetHour, 0, 0, now.get_Kind());
    if (start > now)
        start = start.AddTicks(-TimeSpan::TicksPerDay);
    return start;
}
}  // namespace

bool ServerClock::IsSet()
{
    return g_Anchors.serverTimeAtSync != DateTime() && g_Anchors.deviceUtcAtSync != DateTime();
}

DateTime ServerClock::Now()
{
    // The fallback is the device's local time, whereas NowUnixMillis falls back to UTC.
    if (!IsSet())
        return DateTime::get_Now();
    // The difference is taken in UTC, so a change of the device's time zone does not shift the
    // result; setting the device clock after the sync does.
    return g_Anchors.serverTimeAtSync.Add(DateTime::get_UtcNow() - g_Anchors.deviceUtcAtSync);
}

int64_t ServerClock::NowUnixMillis()
{
    // Unset, the device's UTC time: server times are UTC wall-clock values.
    return ServerClockState::ToUnixMillis(IsSet() ? Now() : DateTime::get_UtcNow());
}

// The two anchors must describe the same moment. Call this as soon as the server time arrives, as
// any delay before it stays in Now as a lag.
void ServerClock::SetServerTime(DateTime serverTime)
{
    g_Anchors.serverTimeAtSync = serverTime;
    g_Anchors.deviceUtcAtSync = DateTime::get_UtcNow();
}

// The end is excluded, so an instant on the border of two adjoining periods belongs to the later
// one only.
bool ServerClock::IsInRange(DateTime start, DateTime end, DateTime t) { return t >= start && t < end; }

bool ServerClock::IsInCurrentDay(int32_t resetHour, DateTime t)
{
    // The period comes from Now, so t has to be a server time as well.
    const DateTime start = PeriodStart(resetHour, Now());
    return IsInRange(start, start.AddTicks(TimeSpan::TicksPerDay), t);
}

TimeSpan ServerClock::TimeUntilNextDay(int32_t resetHour)
{
    // Read once, so that the period and the subtraction use the same instant. The result is above
    // zero and at most a day: with resetHour 5 it is 2 hours at 03:00 and 24 hours at 05:00.
    const DateTime now = Now();
    return PeriodStart(resetHour, now).AddTicks(TimeSpan::TicksPerDay) - now;
}

void ServerClock::ResetForTests() { g_Anchors = Anchors(); }

void ServerClockStateData::Clear()
{
    // With this false, Now and NowUnixMillis ignore whatever offset the record still holds.
    synced = false;
    stampCount = 0;
    roundTripMs = 0;
    syncTag = 0;
}

// Creates the record on first use and again after ResetForTests; a pointer kept from before the
// reset then refers to the old record.
ServerClockStateData* ServerClockState::Instance()
{
    ServerClockStateData** slot = StateSlot();
    if (*slot == nullptr)
    {
        *slot = cv::New<ServerClockStateData>();
        (*slot)->Clear();
    }
    return *slot;
}

bool ServerClockState::IsSynced() { return Instance()->synced; }

DateTime ServerClockState::Now()
{
    ServerClockStateData* data = Instance();
    // AddSample also stores an offset, but it takes effect here only once SyncWithServer has set
    // synced.
    return data->synced ? DateTime::get_Now().Add(data->offset) : DateTime::get_Now();
}

int64_t ServerClockState::NowUnixMillis()
{
    // From the device's UTC time, like the server's: the local wall clock read as UTC would be off
    // by the zone offset.
    ServerClockStateData* data = Instance();
    const DateTime utc = DateTime::get_UtcNow();
    return ToUnixMillis(data->synced ? utc.Add(data->offset) : utc);
}

int64_t ServerClockState::ToUnixMillis(DateTime date)
{
    // The date's Kind is not looked at, so a local time must be converted to UTC first. The
    // division drops any part of a millisecond.
    return (date.get_Ticks() - kEpochTicks) / TimeSpan::TicksPerMillisecond;
}

DateTime ServerClockState::FromUnixMillis(int64_t milliseconds)
{
    // The product is checked in 64 bits before it moves the epoch.
    constexpr int64_t kLimit = (DateTime::MaxTicks - kEpochTicks) / TimeSpan::TicksPerMillisecond;
    // The lower limit is the first instant of year 1. Within both limits the multiplication below
    // cannot overflow.
    if (milliseconds > kLimit || milliseconds < -kEpochTicks / TimeSpan::TicksPerMillisecond)
        cv::Throw(cv::NewException(System::ArgumentOutOfRangeException::StaticClass(),
                                   "The added or subtracted value results in an un-representable DateTime."));
    return DateTime(kEpochTicks, DateTimeKind::Unspecified).AddTicks(milliseconds * TimeSpan::TicksPerMillisecond);
}

int64_t ServerClockState::ToUnixSeconds(DateTime date) { return (date.get_Ticks() - kEpochTicks) / TimeSpan::TicksPerSecond; }

DateTime ServerClockState::FromUnixSeconds(int32_t seconds)
{
    // Widened before multiplying, as 32 bits would overflow after 214 seconds. Every int32 second
    // count gives a valid date, so no range check is needed.
    return DateTime(kEpochTicks, DateTimeKind::Unspecified).AddTicks(int64_t{seconds} * TimeSpan::TicksPerSecond);
}

DateTime ServerClockState::FromUnixMillisWholeSeconds(int64_t milliseconds)
{
    // The division drops the fraction: 1999 ms becomes 1 second. The casts keep the low 32 bits,
    // so the second count must fit in an int32 for the date to match.
    return FromUnixSeconds(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(milliseconds / 1000))));
}

int64_t ServerClockState::ToUnixMillisWholeSeconds(DateTime date) { return ToUnixSeconds(date) * 1000; }

bool ServerClockState::Stamp()
{
    ServerClockStateData* data = Instance();
    // Going through milliseconds drops finer ticks and leaves the date's Kind unspecified.
    data->lastUpdate = FromUnixMillis(NowUnixMillis());
    ++data->stampCount;
    return true;
}

namespace
{
// Steps 1 to 6 of a sample: the offset and round trip of the latest, the estimate of the best.
void RecordSample(ServerClockStateData* data, int64_t sentAtMs, int64_t serverMs)
{
    // Read before the offset changes: once synced, NowUnixMillis includes the offset, and a new
    // one would distort the round trip. The conversions also come before the first write, so an
    // out-of-range time throws with the record unchanged.
    const int64_t nowMs = ServerClockState::NowUnixMillis();
    const DateTime sent = ServerClockState::FromUnixMillis(sentAtMs);
    const DateTime server = ServerClockState::FromUnixMillis(serverMs);
    data->serverTime = server;
    // In a first sample sent at 1000, answered with 6000 and received at 1200, the offset is 5000
    // ms and the round trip 200 ms.
    data->offset = server - sent;
    data->roundTripMs = nowMs - sentAtMs;
    // A best of 0 means no sample yet. A slower trip leaves the estimate alone, because a shorter
    // one bounds the error more tightly.
    if (data->bestRoundTripMs == 0 || data->roundTripMs < data->bestRoundTripMs)
    {
        data->bestRoundTripMs = data->roundTripMs;
        // Assumes the answer spent half the trip on its way back: 6000 + 200 / 2 = 6100.
        data->estimatedServerTime = ServerClockState::FromUnixMillis(serverMs + data->roundTripMs / 2);
    }
}
}  // namespace

ServerClockStateData* ServerClockState::AddSample(int64_t sentAtMs, int64_t serverMs)
{
    ServerClockStateData* data = Instance();
    RecordSample(data, sentAtMs, serverMs);
    // The server's own time is stored here, while Stamp stores this clock's. The synced flag is
    // left alone, so a sample by itself does not move Now.
    data->lastUpdate = FromUnixMillis(serverMs);
    return data;
}

ServerClockStateData* ServerClockState::SyncWithServer(int64_t sentAtMs, int64_t serverMs, int64_t tag)
{
    ServerClockStateData* data = Instance();
    RecordSample(data, sentAtMs, serverMs);
    data->syncTag = tag;
    // Set after the sample is recorded, so the first round trip is measured on the plain device
    // clock and a failed conversion does not mark the record synced.
    data->synced = true;
    return data;
}

void ServerClockState::ResetForTests() { *StateSlot() = nullptr; }

int64_t IdGenerator::Generate(int32_t kind)
{
    if (kind < 0 || kind > kMaxKind)
        cv::Throw(cv::NewException(System::ArgumentOutOfRangeException::StaticClass(),
                                   "An id kind lies from 0 to 922, so that the id fits in 64 bits."));
    // Held from the clock reading to the update of m_LastLow, so two threads cannot take the same
    // low part.
    std::lock_guard<std::mutex> guard(m_Lock);
    const int64_t now = ServerClock::NowUnixMillis();
    int64_t low = now * 1000;
    // Keeps the low part rising within one millisecond and when the clock steps back. At
    // millisecond 5 the ids get 5000, 5001, 5002; if the clock then reads 4, the next is 5003.
    if (low <= m_LastLow)
        low = m_LastLow + 1;
    m_LastLow = low;
    return int64_t{kind} * kKindScale + low;
}
}  // namespace Game

namespace Game
{
int64_t GameIds::NewId(int32_t kind)
{
    // The shared generator lives in a scanned slot, made on first use (thread-safe static init).
    static IdGenerator** const slot = [] {
        auto** made = static_cast<IdGenerator**>(cv::AllocateUncollectable(sizeof(IdGenerator*)));
        *made = cv::New<IdGenerator>();
        return made;
    }();
    // All kinds share this generator and its last low part, so ids of different kinds differ in
    // that part too.
    return (*slot)->Generate(kind);
}
}  // namespace Game
