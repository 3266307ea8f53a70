#pragma once
// The clock the display link and the application loop read. Times are nanoseconds on one
// monotonic time line.
//
//     uikit::ManualClock clock;            // tests: time moves only when told
//     clock.Advance(16'666'667);
//
// MonotonicClock is the system's monotonic clock (SleepUntil is an absolute clock_nanosleep);
// ManualClock starts at 0 and SleepUntil moves it forward at once, so frames paced on it run
// without waiting and the same on every run. Neither holds a lock: one thread uses a clock.
#include <cstdint>

namespace uikit
{
class Clock
{
public:
    virtual ~Clock() = default;
    virtual uint64_t NowNanoseconds() = 0;
    // Returns at the given time or later (at once when it has passed).
    virtual void SleepUntil(uint64_t nanoseconds) = 0;
    // True for the system clock: the application loop then waits on a kernel timer.
    virtual bool IsSystemClock() const { return false; }
};

class MonotonicClock final : public Clock
{
public:
    uint64_t NowNanoseconds() override;
    void SleepUntil(uint64_t nanoseconds) override;
    bool IsSystemClock() const override { return true; }
};

class ManualClock final : public Clock
{
public:
    uint64_t NowNanoseconds() override { return m_Now; }
    void SleepUntil(uint64_t nanoseconds) override
    {
        if (nanoseconds > m_Now)
            m_Now = nanoseconds;
    }
    void Advance(uint64_t nanoseconds) { m_Now += nanoseconds; }

private:
    uint64_t m_Now = 0;
};

// The process's monotonic clock (one shared object).
MonotonicClock& SystemClock();
}  // namespace uikit
