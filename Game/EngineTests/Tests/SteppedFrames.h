#pragma once
// Frames of the test's hand-moved clock (TestTimeAndInputManagers) that also run the delayed calls
// and coroutines: the delayed-call manager reads the time manager's clock and a frame count of its
// own. Begin makes the managers, End destroys them.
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
    // The managers made at 10 s with their clock reset, and the delayed calls on their clock.
    static void Begin(TestTimeAndInputManagers& managers)
    {
        managers.Make(10.0);
        managers.time->ResetTime(true);
        SetDelayedCallClockSource(&Clock);
    }
    // The time scale back at 1, the delayed calls off the clock, the managers destroyed.
    static void End(TestTimeAndInputManagers& managers)
    {
        managers.time->SetTimeScale(1.0f);
        SetDelayedCallClockSource(nullptr);
        managers.Destroy();
    }
    // One frame `seconds` after the last: the clock moved, the time manager updated, the delayed
    // calls run.
    static void StepBy(TestTimeAndInputManagers& managers, double seconds)
    {
        ++frames;
        TestTimeAndInputManagers::now += seconds;
        managers.time->Update();
        GetDelayedCallManager()->Update(kRunDynamicFrameRate);
    }
    // Frames of 0.1 s.
    static void Step(TestTimeAndInputManagers& managers, int count = 1)
    {
        for (int i = 0; i < count; ++i)
            StepBy(managers, 0.1);
    }
};
