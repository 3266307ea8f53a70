#pragma once
// The game's notion of the current time, following the game server rather than the device.
//
// ServerClock holds one anchor pair: a server time and the device's UTC time when it came. Now is
// the server time plus the device time elapsed since (measured in UTC, so a zone changeover on
// the device moves nothing); before the first anchor it is the device's local time, while
// NowUnixMillis stays UTC. The daily periods run from the reset hour of one day to the same hour
// of the next, by one rule for IsInCurrentDay and TimeUntilNextDay.
//
// ServerClockState holds a record that round-trip samples feed (the offset of the latest sample
// corrects its Now once synced; its NowUnixMillis counts from the device's UTC time) and every
// Unix-epoch conversion: a date-time's wall-clock value
// is read as UTC, never shifted by a zone. No operation takes a lock: these are main-thread state
// (the generator of ids reads NowUnixMillis under its own lock).
#include <cstdint>
#include <mutex>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class ServerClock final : public System::Object
{
public:
    static bool IsSet();
    static System::DateTime Now();
    static int64_t NowUnixMillis();
    static void SetServerTime(System::DateTime serverTime);
    // start <= t < end.
    static bool IsInRange(System::DateTime start, System::DateTime end, System::DateTime t);
    // Whether t lies in the current period, which starts at the reset hour (0-23).
    static bool IsInCurrentDay(int32_t resetHour, System::DateTime t);
    // The time left until the current period ends.
    static System::TimeSpan TimeUntilNextDay(int32_t resetHour);
    // Forgets the anchors (tests only).
    static void ResetForTests();
    CV_CLASS(ServerClock, System::Object);
};

class ServerClockStateData final : public System::Object
{
public:
    bool synced = false;
    System::DateTime serverTime;
    System::DateTime estimatedServerTime;
    System::TimeSpan offset;
    int64_t roundTripMs = 0;
    int64_t syncTag = 0;
    int64_t bestRoundTripMs = 0;
    int32_t stampCount = 0;
    System::DateTime lastUpdate;

    void Clear();
    CV_CLASS(ServerClockStateData, System::Object,
             CV_SERIALIZED(synced, serverTime, estimatedServerTime, offset, roundTripMs, syncTag, bestRoundTripMs,
                           stampCount, lastUpdate));
};

class ServerClockState final : public System::Object
{
public:
    static ServerClockStateData* Instance();
    static bool IsSynced();
    static System::DateTime Now();
    static int64_t NowUnixMillis();
    static int64_t ToUnixMillis(System::DateTime date);
    static System::DateTime FromUnixMillis(int64_t milliseconds);
    static int64_t ToUnixSeconds(System::DateTime date);
    static System::DateTime FromUnixSeconds(int32_t seconds);
    static System::DateTime FromUnixMillisWholeSeconds(int64_t milliseconds);
    static int64_t ToUnixMillisWholeSeconds(System::DateTime date);
    static bool Stamp();
    static ServerClockStateData* AddSample(int64_t sentAtMs, int64_t serverMs);
    static ServerClockStateData* SyncWithServer(int64_t sentAtMs, int64_t serverMs, int64_t tag);
    // Forgets the record (tests only).
    static void ResetForTests();
    CV_CLASS(ServerClockState, System::Object);
};

// Makes the game's 64-bit ids: kind x 10^16 + server milliseconds x 1000 + a sequence, strictly
// increasing across all kinds' low parts. A millisecond that has given 1000 ids, or a server
// clock that steps back, continues from the last id instead of repeating one (the low part then
// runs ahead of the clock until the clock catches up). Kinds lie from 0 to 922; any thread may
// call Generate.
class IdGenerator final : public System::Object
{
public:
    static constexpr int64_t kKindScale = 10000000000000000;
    static constexpr int32_t kMaxKind = 922;

    int64_t Generate(int32_t kind);

private:
    std::mutex m_Lock;
    int64_t m_LastLow = 0;  // milliseconds x 1000 + sequence of the previous id

public:
    CV_CLASS(IdGenerator, System::Object, CV_NATIVE(m_Lock, m_LastLow));
};

// The holder of the game's one shared id generator.
class GameIds final : public System::Object
{
public:
    // A new id of the kind from the shared generator.
    static int64_t NewId(int32_t kind);
    CV_CLASS(GameIds, System::Object);
};
}  // namespace Game
