#pragma once
// The display's refresh timer: a 60 Hz base tick on a clock, firing its callback every
// `frameInterval` ticks (1 every tick, 2 every second one, ...).
//
//     uikit::DisplayLink link(&OnFrame, self, uikit::DisplayLinkMode::RealTime, uikit::SystemClock());
//     link.SetFrameInterval(2);                   // 30 frames a second
//     PlatformApplication::Get().AddDisplayLink(&link);   // the application loop waits and fires
//
// Modes: RealTime waits for each due tick on the clock (the ticks stay on the grid that starts at
// the first tick; ticks missed by a long frame are skipped, never bunched); Fast fires whenever the
// loop turns, unthrottled; Manual fires when the clock (normally a ManualClock the test advances)
// has reached the due tick, and the application loop moves such a clock to the next due tick
// itself. The tick count counts every due tick the link reached, fired or paused, so scripted
// events stamped with it land at the same place in every mode.
//
// Main thread only; no locks.
#include <cstdint>

#include "Kits/UIKit/Clock.h"

namespace uikit
{
enum class DisplayLinkMode : int32_t
{
    RealTime = 0,
    Fast = 1,
    Manual = 2,
};

inline constexpr uint64_t kDisplayTickNanoseconds = 16'666'667;  // the 60 Hz base tick

class DisplayLink
{
public:
    using Callback = void (*)(void* userData);

    DisplayLink(Callback callback, void* userData, DisplayLinkMode mode, Clock& clock);

    DisplayLinkMode GetMode() const { return m_Mode; }
    Clock& GetClock() { return m_Clock; }
    // Values below 1 count as 1.
    void SetFrameInterval(int32_t interval);
    int32_t GetFrameInterval() const { return m_FrameInterval; }
    // A paused link reaches its ticks without calling the callback.
    void SetPaused(bool paused) { m_Paused = paused; }
    bool IsPaused() const { return m_Paused; }
    // An invalidated link never fires again; the application loop drops it.
    void Invalidate() { m_Valid = false; }
    bool IsValid() const { return m_Valid; }

    // The clock time of the next due tick (the first one is due at once).
    uint64_t NextDueNanoseconds();
    // Whether the next tick is due by the clock (always in Fast mode).
    bool IsDue();
    // Reaches the due tick: counts it, schedules the next one, calls the callback unless paused.
    void Fire();
    // Ticks reached so far.
    uint64_t GetTickCount() const { return m_Ticks; }

private:
    Callback m_Callback;
    void* m_UserData;
    DisplayLinkMode m_Mode;
    Clock& m_Clock;
    int32_t m_FrameInterval = 1;
    bool m_Paused = false;
    bool m_Valid = true;
    bool m_Started = false;
    uint64_t m_NextDue = 0;
    uint64_t m_Ticks = 0;
};
}  // namespace uikit
