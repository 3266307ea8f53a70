#pragma once
// The small field scene on the engine's own clock: a time manager the test moves by hand, frames
// of 0.1 s, and the delayed-call manager reading that clock, so that coroutines waiting for
// seconds wait in game time (they stand still at time scale 0). `Step` moves the clock, runs the
// suite's per-frame work (`OnFrame`: the Update calls the suite makes itself), then the
// coroutines and delayed calls. Set up with three frames taken, so the frame time is 0.1 s.
#include <cstdint>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"

class GameClockSceneTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_Time.Make(10.0);
        m_Time.time->ResetTime(true);
        SetDelayedCallClockSource(&TimeClock);
        Step(3);
    }
    void TearDown() override
    {
        m_Time.time->SetTimeScale(1.0f);
        FieldSceneTest::TearDown();
        m_Time.Destroy();
    }
    // What the suite runs every frame, after the clock and before the coroutines.
    virtual void OnFrame() {}
    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            ++s_Frames;
            TestTimeAndInputManagers::now += 0.1;
            m_Time.time->Update();
            OnFrame();
            GetDelayedCallManager()->Update(kRunDynamicFrameRate);
        }
    }

    TestTimeAndInputManagers m_Time;

private:
    static DelayedCallClock TimeClock()
    {
        const TimeManager& time = GetTimeManager();
        return DelayedCallClock{time.GetFixedTime(), time.GetDynamicTime(), time.GetCurTime(), s_Frames};
    }
    static inline int32_t s_Frames = 0;
};
