/*
 * Reads and sleeps on CLOCK_MONOTONIC, packing seconds and nanoseconds into one 64-bit count.
 */
#include "Kits/UIKit/Clock.h"

#include <cerrno>
#include <ctime>

namespace uikit
{
uint64_t MonotonicClock::NowNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000ull + static_cast<uint64_t>(now.tv_nsec);
}

void MonotonicClock::SleepUntil(uint64_t nanoseconds)
{
    timespec until{};
    until.tv_sec = static_cast<time_t>(nanoseconds / 1'000'000'000ull);
    until.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000ull);
    // The deadline is absolute, so retrying after a signal does not lengthen the wait.
    // clock_nanosleep returns its error instead of setting errno.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR)
    {
    }
}

MonotonicClock& SystemClock()
{
    static MonotonicClock clock;
    return clock;
}
}  // namespace uikit
