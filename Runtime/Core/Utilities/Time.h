#pragma once
// The start-up clock and the device uptime.
#include <cstdint>

// Seconds since the first call, on the monotonic clock (never follows changes of the device
// clock). The first call returns exactly 0 and fixes the origin; the platform layer makes it
// as the first action of the process. Safe to call from any thread.
double GetTimeSinceStartup();

// Seconds since the device booted, including time spent suspended (boot-time clock).
double GetUptimeSeconds();

// Nanoseconds on the monotonic clock (for measuring intervals).
int64_t GetMonotonicNanoseconds();

// A clock that counts from its first reading, as GetTimeSinceStartup does for the process.
class StartupClock
{
public:
    constexpr StartupClock() = default;
    // Seconds since the first call on this clock; exactly 0 on the first call.
    double SecondsSinceFirstCall();
    // The monotonic time (nanoseconds) of the first call, 0 before it.
    int64_t GetOriginNanoseconds() const { return __atomic_load_n(&m_Origin, __ATOMIC_ACQUIRE); }

private:
    int64_t m_Origin = 0;   // accessed atomically
};
