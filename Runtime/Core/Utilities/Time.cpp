#include "Runtime/Core/Utilities/Time.h"

#include <ctime>

int64_t GetMonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

double StartupClock::SecondsSinceFirstCall()
{
    // The origin is never 0 once set: the monotonic clock starts well above 0 at boot, and a
    // reading of exactly 0 is taken as 1 ns.
    int64_t now = GetMonotonicNanoseconds();
    if (now == 0)
        now = 1;
    int64_t origin = __atomic_load_n(&m_Origin, __ATOMIC_ACQUIRE);
    if (origin == 0)
    {
        if (__atomic_compare_exchange_n(&m_Origin, &origin, now, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
            return 0.0;
        // Another thread made the first call meanwhile; origin now holds its reading.
    }
    const int64_t elapsed = now - origin;
    return elapsed > 0 ? static_cast<double>(elapsed) * 1.0e-9 : 0.0;
}

namespace
{
constinit StartupClock s_StartupClock;
}

double GetTimeSinceStartup()
{
    return s_StartupClock.SecondsSinceFirstCall();
}

double GetUptimeSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1.0e-9;
}
