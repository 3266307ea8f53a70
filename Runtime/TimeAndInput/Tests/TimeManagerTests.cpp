/*
 * Drives the time manager with a hand-moved clock and checks game time, unscaled time and fixed
 * steps against worked values. Tests usually reset the manager, spend two frames on the start-up
 * sequence (one that does not advance, one of 0.02) and only then measure. Later tests read the
 * same clock through the camera query and the installed service table, which find the manager
 * through its slot.
 */
#include <cmath>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/TimeAndInput/Tests/TimeAndInputTestFixture.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"

namespace
{
using TimeManagerTest = ManagersTest;

TEST_F(TimeManagerTest, FirstFramesAfterAResetClearTheFlagThenStepByTwoHundredthsThenFollowRealTime)
{
    m_Time->ResetTime(true);
    Frame(0.5);
    EXPECT_EQ(m_Time->GetCurTime(), 0.0);
    EXPECT_EQ(m_Time->GetFrameCount(), 1);
    // The first fixed step after a reset is due without any elapsed time; the next would reach
    // 0.02, past the frame time of 0, so the loop stops.
    EXPECT_EQ(FixedSteps(), 1);   // one step at fixed time 0
    EXPECT_EQ(m_Time->GetFixedTime(), 0.0);
    Frame(0.5);
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.02f);
    Frame(0.25);
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.25f);
    // Unscaled time counts all three frames, 0.5 + 0.5 + 0.25, while game time has reached only
    // 0.02 + 0.25 = 0.27.
    EXPECT_NEAR(m_Time->GetUnscaledTime(), 1.25, 1e-12);
}

TEST_F(TimeManagerTest, GameTimeIsTheRealClockSinceTheSecondFrameNotASumOfFloatDeltas)
{
    m_Time->ResetTime(true);
    Frame(0.01);
    Frame(0.01);   // the 0.02 step; from here the real clock drives time
    // This is the same subtraction that Update uses to set its zero point, which is why the final
    // comparison can be exact. A sum of ten thousand float deltas would have drifted.
    const double start = s_Now - m_Time->GetCurTime();
    for (int i = 0; i < 10000; ++i)
        Frame(0.0123456789);
    EXPECT_EQ(m_Time->GetCurTime(), s_Now - start);
}

struct ClampCase
{
    float timeScale;
    double frame;
    double expectedDelta;
};

TEST_F(TimeManagerTest, FrameStepsAreClampedAndScaledAndTheCutTimeIsDropped)
{
    const ClampCase cases[] = {
        {2.0f, 2.0, 0.6666667},     // the clamp limits real time; the step is the limit times the scale
        {1.0f, 2.0, 1.0 / 3.0},
        {0.5f, 0.1, 0.05},
        {3.0f, 0.000001, 3e-5},     // two updates within 1e-5 s advance by 1e-5 x scale
    };
    for (const ClampCase& c : cases)
    {
        SCOPED_TRACE(c.timeScale);
        m_Time->ResetTime(true);
        // ResetTime leaves the scale alone, so each case has to set its own.
        m_Time->SetTimeScale(c.timeScale);
        // These two frames use up the non-advancing frame and the 0.02 start step, so that the
        // measured frame follows real time.
        Frame(0.1);
        Frame(0.1);
        const double before = m_Time->GetCurTime();
        Frame(c.frame);
        EXPECT_NEAR(m_Time->GetCurTime() - before, c.expectedDelta, 1e-6);
        // Nothing of the cut time is carried into the next frame.
        const double after = m_Time->GetCurTime();
        Frame(0.1);
        EXPECT_NEAR(m_Time->GetCurTime() - after, 0.1 * c.timeScale, 1e-6);
    }
}

TEST_F(TimeManagerTest, TimeScaleZeroStopsGameTimeAndFixedStepsButNotUnscaledTime)
{
    m_Time->ResetTime(true);
    m_Time->SetTimeScale(0.0f);
    Frame(0.05);
    // The first fixed step runs even at scale 0. After it the next step would need game time 0.02,
    // which never comes.
    EXPECT_EQ(FixedSteps(), 1);
    for (int i = 0; i < 5; ++i)
    {
        Frame(0.05);
        EXPECT_EQ(m_Time->GetDeltaTime(), 0.0f);
        EXPECT_NEAR(m_Time->GetUnscaledDeltaTime(), 0.05f, 1e-6);
        EXPECT_EQ(FixedSteps(), 0);
    }
}

TEST_F(TimeManagerTest, FixedLoopRunsTheDueStepsWithTheFixedRecordActiveInside)
{
    m_Time->ResetTime(true);
    Frame(0.05);
    EXPECT_EQ(FixedSteps(), 1);
    Frame(0.05);   // the 0.02 step after a reset
    EXPECT_EQ(FixedSteps(), 1);
    // Both clocks stand at 0.02 here. Frame times 0.07, 0.12, 0.17 and 0.22 then allow steps up to
    // 0.06, 0.12, 0.16 and 0.22, which makes 2, 3, 2 and 3 steps; the remainder waits for the next
    // frame.
    const int expected[] = {2, 3, 2, 3};   // frames of 0.05 against a fixed step of 0.02
    for (int steps : expected)
    {
        Frame(0.05);
        const float frameDelta = m_Time->GetDeltaTime();
        int ran = 0;
        while (m_Time->StepFixedTime())
        {
            ++ran;
            EXPECT_TRUE(m_Time->IsInsideFixedStep());
            EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.02f);
            EXPECT_LE(m_Time->GetCurTime(), m_Time->GetDynamicTime());
        }
        EXPECT_EQ(ran, steps);
        EXPECT_FALSE(m_Time->IsInsideFixedStep());
        // The call that returns false puts the frame record back, so code after the loop sees the
        // frame's delta again.
        EXPECT_EQ(m_Time->GetDeltaTime(), frameDelta);
        EXPECT_EQ(m_Time->GetCurTime(), m_Time->GetDynamicTime());
    }
}

TEST_F(TimeManagerTest, TimeScaleOutsideZeroToHundredIsRejectedAndTheOldScaleKept)
{
    struct Case
    {
        float scale;
        bool accepted;
    };
    // Both ends of the range are accepted. NaN is rejected because it fails every ordered
    // comparison.
    const Case cases[] = {{0.0f, true}, {100.0f, true}, {2.5f, true}, {100.5f, false}, {-0.1f, false},
                          {std::numeric_limits<float>::quiet_NaN(), false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        m_Time->SetTimeScale(1.0f);
        // Capturing starts after the scale is set to 1, so only messages from the call under test
        // are seen.
        LogCapture capture;
        m_Time->SetTimeScale(c.scale);
        EXPECT_EQ(m_Time->GetTimeScale(), c.accepted ? c.scale : 1.0f);
        EXPECT_EQ(capture.Contains("Time.timeScale is out of range. Needs to be between 0 and 100."), !c.accepted);
    }
}

TEST_F(TimeManagerTest, LevelLoadAndPauseRestartTheFrameClockWithoutTouchingTheFixedClock)
{
    m_Time->ResetTime(true);
    Frame(0.1);
    Frame(0.1);
    Frame(0.3);
    FixedSteps();
    const double fixed = m_Time->GetFixedTime();
    m_Time->DidLoadLevel();
    EXPECT_DOUBLE_EQ(m_Time->GetTimeSinceLevelLoad(), 0.0);
    Frame(0.2);   // no advance
    EXPECT_DOUBLE_EQ(m_Time->GetTimeSinceLevelLoad(), 0.0);
    Frame(0.2);   // one 0.02 step
    EXPECT_NEAR(m_Time->GetTimeSinceLevelLoad(), 0.02, 1e-9);
    EXPECT_EQ(m_Time->GetFixedTime(), fixed);

    m_Time->NotifyPauseChanged();
    const double before = m_Time->GetCurTime();
    // Unlike a level load, a pause change does not cost a frame without advance: the very next
    // update takes the 0.02 step.
    Frame(30.0);   // a long pause turns into one 0.02 step
    EXPECT_NEAR(m_Time->GetCurTime() - before, 0.02, 1e-9);
}

TEST_F(TimeManagerTest, StoredTimestepsAreClampedAndTheLimitsRaisedToTheFixedStep)
{
    struct Case
    {
        float fixed, maximum, particle;
        float expectedFixed, expectedMaximum, expectedParticle;
    };
    // The fixed step is clamped to 0.0001..10 first, then both limits are raised to at least that
    // step. In the last row 0.05 and 0.03 both become 0.1.
    const Case cases[] = {
        {0.02f, 1.0f / 3.0f, 0.03f, 0.02f, 1.0f / 3.0f, 0.03f},
        {0.00001f, 0.5f, 0.5f, 0.0001f, 0.5f, 0.5f},
        {50.0f, 0.5f, 0.5f, 10.0f, 10.0f, 10.0f},
        {0.1f, 0.05f, 0.03f, 0.1f, 0.1f, 0.1f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fixed);
        // The stored form: four floats in field order.
        const TransferBytes bytes = StoredStream().Float(c.fixed).Float(c.maximum).Float(1.0f).Float(c.particle).Get();
        ASSERT_TRUE(ReadObjectBytes(*m_Time, bytes));
        // Consistency comes before waking, because AwakeFromLoad divides by the fixed step and
        // needs the clamped value.
        m_Time->CheckConsistency();
        m_Time->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_FLOAT_EQ(m_Time->GetFixedDeltaTime(), c.expectedFixed);
        EXPECT_FLOAT_EQ(m_Time->GetMaximumTimestep(), c.expectedMaximum);
        EXPECT_FLOAT_EQ(m_Time->GetMaximumParticleTimestep(), c.expectedParticle);
    }
}

TEST_F(TimeManagerTest, TheClassStartUpGivesTheCamerasTheClockSinceTheLevelLoaded)
{
    TimeManager::InitializeClass();
    m_Time->ResetTime(true);
    Frame(0.1);
    Frame(0.1);
    Frame(0.1);   // 0.02, then real time
    m_Time->DidLoadLevel();
    Frame(0.5);   // no advance
    Frame(0.5);   // one 0.02 step
    Frame(0.25);
    CameraFrameTime clock = GetCameraFrameTime();
    EXPECT_DOUBLE_EQ(clock.time, m_Time->GetCurTime());
    // Game time is 0.02 + 0.1 = 0.12 at the load, so the shader term is -0.12. Afterwards it grows
    // by 0.02 + 0.25 to 0.39, and the sum is 0.27.
    EXPECT_NEAR(clock.time + clock.shaderTimeTerm, 0.27, 1e-9);
    EXPECT_FLOAT_EQ(clock.deltaTime, 0.25f);
    EXPECT_FLOAT_EQ(clock.invDeltaTime, 4.0f);
    // No manager in the slot, then no time manager class: the cameras' defaults.
    SetGameManager(kTimeManager, nullptr);
    EXPECT_EQ(GetCameraFrameTime().invDeltaTime, 1.0f);
    // The manager goes back into its slot first, so the defaults below can only come from the
    // removed query and not from an empty slot.
    SetGameManager(kTimeManager, m_Time);
    TimeManager::CleanupClass();
    clock = GetCameraFrameTime();
    EXPECT_EQ(clock.time, 0.0);
    EXPECT_EQ(clock.invDeltaTime, 1.0f);
}

TEST_F(TimeManagerTest, InstalledOperationsDriveTheManagerInTheSlot)
{
    TimeManagerServices::Install(&TimeManagerServices::GetTimeManagerOperations());
    TimeManagerServices::ResetTime();
    s_Now += 1.0;
    TimeManagerServices::Update();
    EXPECT_TRUE(TimeManagerServices::StepFixed());
    // The first frame after a reset leaves game time at 0 although the clock moved a second, so
    // only the free first step was due.
    EXPECT_FALSE(TimeManagerServices::StepFixed());
    EXPECT_EQ(m_Time->GetFrameCount(), 1);
    SetGameManager(kTimeManager, nullptr);
    // With an empty slot the update does nothing and the step answers false, so a loop over
    // StepFixed ends.
    TimeManagerServices::Update();
    EXPECT_FALSE(TimeManagerServices::StepFixed());
    TimeManagerServices::Install(nullptr);
    SetGameManager(kTimeManager, m_Time);
}
}  // namespace
