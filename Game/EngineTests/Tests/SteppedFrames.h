#pragma once
// Frames of the test's hand-moved clock (TestTimeAndInputManagers) that also run the delayed calls
// and coroutines: the delayed-call manager reads the time manager's clock and a frame count of its
// own. Install after the time manager is made, uninstall before it is destroyed.
#include <cstdint>

#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"
#include "Runtime/TimeAndInput/TimeManager.h"

struct SteppedFrames
{
    static inline int32_t frames = 0;

    static DelayedCallClock Clock()
    {
        const TimeManager& time = GetTimeManager();
        return DelayedCallClock{time.GetFixedTime(), time.GetDynamicTime(), time.GetCurTime(), frames};
    }
    static void Install() { SetDelayedCallClockSource(&Clock); }
    static void Uninstall() { SetDelayedCallClockSource(nullptr); }
    // Frames of 0.1 s: the clock moved, the time manager updated, the delayed calls run.
    static void Step(TestTimeAndInputManagers& managers, int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            ++frames;
            TestTimeAndInputManagers::now += 0.1;
            managers.time->Update();
            GetDelayedCallManager()->Update(kRunDynamicFrameRate);
        }
    }
};
