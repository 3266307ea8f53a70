// Animation states: wrapping, advancing, fading and stopping by themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Animation/Tests/LegacyAnimationTestSupport.h"

// Tests how playback time turns into a position within a clip's range, and when a state stops,
// fades or loses its clip. The first tests call WrapTime directly with a range and a mode. The
// rest build a legacy clip through the fixture, initialise and enable a state at clock time 0,
// then pass later absolute clock times to UpdateTime and read back time, weight and flags.
// UpdateTime returns true when the state stopped in that update.
VEXRA_IMPLEMENT_OBJECT_CLASS(TestRenderer)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(TestRenderer)

namespace
{
TEST(WrapTimeTest, MapsTimesIntoTheRangeByMode)
{
    struct Case
    {
        int32_t mode;
        float t;
        float expected;
    };
    // All cases use the range 0 to 2. Loop repeats every 2, so -0.5 becomes 1.5. Ping-pong repeats
    // every 4 and mirrors the second half: 2.5 becomes 4 - 2.5 = 1.5, and 4.5 becomes 0.5. Once
    // clamps at both ends, while default and the unknown mode 3 return the time unchanged.
    const Case cases[] = {
        {kWrapModeLoop, 2.5f, 0.5f},      {kWrapModeLoop, 4.5f, 0.5f},     {kWrapModeLoop, -0.5f, 1.5f},
        {kWrapModePingPong, 2.5f, 1.5f},  {kWrapModePingPong, 4.5f, 0.5f}, {kWrapModePingPong, -0.5f, 0.5f},
        {kWrapModeOnce, 2.5f, 2.0f},      {kWrapModeOnce, -1.0f, 0.0f},    {kWrapModeClampForever, 7.0f, 2.0f},
        {kWrapModeDefault, 2.5f, 2.5f},   {kWrapModeDefault, 1.0f, 1.0f},  {3, 9.0f, 9.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(WrapTime(0.0f, 2.0f, c.mode, c.t), c.expected) << c.mode << " " << c.t;
}

TEST(WrapTimeTest, AnEmptyRangeMapsEveryTimeToItsStart)
{
    // With start equal to end, a remainder by the zero length would give NaN, so both repeating
    // modes must return the start exactly.
    for (int32_t mode : {kWrapModeLoop, kWrapModePingPong})
        for (float t : {-3.0f, 1.0f, 2.5f})
            EXPECT_EQ(WrapTime(1.0f, 1.0f, mode, t), 1.0f) << mode << " " << t;
}

// RangeClip gives a known range so that expected times can be worked out by hand; tests that don't
// depend on the length use a clip without curves.
class AnimationStateTest : public LegacyAnimationTest
{
protected:
    // A clip whose one position curve spans [0, length].
    AnimationClip& RangeClip(float length)
    {
        AnimationClip& clip = NewLegacyClip("c");
        clip.GetPositionCurves().push_back(LinearPosition("", Vector3f(0, 0, 0), Vector3f(1, 1, 1), length));
        Loaded(clip);
        return clip;
    }
    // The state initialised at time 0 and enabled.
    static void Start(AnimationState& state, AnimationClip& clip, int32_t wrapMode)
    {
        state.Init(clip.GetName(), &clip, wrapMode, false, 0.0);
        // Enabling at clock 0 makes the state's time equal the clock value given to UpdateTime
        // while the speed is 1.
        state.SetEnabled(true, 0.0);
    }
};

TEST_F(AnimationStateTest, WrapModesDecideTheWrappedTimeAndWhetherTheStateStops)
{
    struct Case
    {
        int32_t mode;
        double to;
        float wrapped;
        bool stops;
    };
    // Default mode stops past the end like once, but reports 2.5 unclamped where once reports 2.
    // Clamp forever holds 2 and keeps running.
    const Case cases[] = {
        {kWrapModeOnce, 2.5, 2.0f, true},         {kWrapModeLoop, 4.5, 0.5f, false},
        {kWrapModePingPong, 2.5, 1.5f, false},    {kWrapModeClampForever, 9.0, 2.0f, false},
        {kWrapModeDefault, 2.5, 2.5f, true},      {kWrapModeDefault, 1.5, 1.5f, false},
    };
    for (const Case& c : cases)
    {
        AnimationClip& clip = RangeClip(2.0f);
        AnimationState state;
        Start(state, clip, c.mode);
        state.SetWeight(1.0f);
        const bool stopped = state.UpdateTime(c.to, nullptr);
        EXPECT_EQ(stopped, c.stops) << c.mode << " " << c.to;
        // Stopping rewinds the time to 0, so the place where playback ended can only be read from
        // GetStoppedAtTime. A running state keeps its unwrapped time, such as 4.5 beside a wrapped
        // 0.5.
        if (c.stops)
        {
            EXPECT_FALSE(state.IsEnabled());
            EXPECT_EQ(state.GetTime(), 0.0);
            EXPECT_FLOAT_EQ(state.GetStoppedAtTime(), c.wrapped);
        }
        else
        {
            EXPECT_FLOAT_EQ(state.GetWrappedTime(), c.wrapped) << c.mode << " " << c.to;
            EXPECT_DOUBLE_EQ(state.GetTime(), c.to);
        }
    }
}

TEST_F(AnimationStateTest, NegativeSpeedWrapsBackwardAndStopsAtTheRangeStart)
{
    AnimationClip& clip = RangeClip(2.0f);
    AnimationState loop;
    Start(loop, clip, kWrapModeLoop);
    loop.SetSpeed(-1.0f);
    loop.UpdateTime(0.5, nullptr);
    EXPECT_FLOAT_EQ(loop.GetWrappedTime(), 1.5f);

    AnimationState once;
    once.Init("c", &clip, kWrapModeOnce, false, 0.0);
    once.SetSpeed(-1.0f);
    // Playing backward makes the range start the stop time, so the first step from 0 to -0.1
    // already ends the state.
    EXPECT_EQ(once.GetStopTime(), 0.0f);
    once.SetEnabled(true, 0.0);
    once.SetWeight(1.0f);
    EXPECT_TRUE(once.UpdateTime(0.1, nullptr));
}

TEST_F(AnimationStateTest, TheAutomaticFadeOutEndsAtTheRangeEnd)
{
    AnimationClip& clip = RangeClip(1.0f);
    AnimationState state;
    Start(state, clip, kWrapModeOnce);
    state.SetWeight(1.0f);
    // The fade must finish at the range end, so it begins at 1.0 - 0.3 = 0.7.
    state.SetFadeLength(0.3f);
    EXPECT_FALSE(state.UpdateTime(0.695, nullptr));
    EXPECT_FLOAT_EQ(state.GetWeight(), 1.0f);
    // Passing 0.7: the first fade step counts the time past 0.7 and the frame time.
    EXPECT_FALSE(state.UpdateTime(0.705, nullptr));
    EXPECT_NEAR(state.GetWeight(), 1.0f - (0.005f + 0.01f) / 0.3f, 1e-4f);
    EXPECT_TRUE(state.HasFlag(AnimationState::kAutoFadeStarted));
    bool stopped = false;
    double t = 0.705;
    // The weight is 0.95 here and each 0.01 step removes about 0.033, so it takes 29 steps and
    // ends near 0.995. The bound of 2.0 keeps a state that never stops from hanging the test.
    while (!stopped && t < 2.0)
    {
        t += 0.01;
        stopped = state.UpdateTime(t, nullptr);
    }
    EXPECT_TRUE(stopped);
    EXPECT_NEAR(t, 1.0, 0.02);
    EXPECT_FLOAT_EQ(state.GetWeight(), 0.0f);
}

TEST_F(AnimationStateTest, FadesKeepTheFasterRateAndAFadeToTheCurrentWeightCompletesAtOnce)
{
    AnimationClip& clip = NewLegacyClip("c");
    AnimationState state;
    Start(state, clip, kWrapModeLoop);
    state.Fade(1.0f, 0.1f, false);
    const float fast = state.GetFadeSpeed();
    // The target is the same but the duration is ten times longer, so the slower rate is ignored;
    // the 0.05 fade below is quicker and replaces it.
    state.Fade(1.0f, 1.0f, false);
    EXPECT_EQ(state.GetFadeSpeed(), fast);
    state.Fade(1.0f, 0.05f, false);
    EXPECT_GT(state.GetFadeSpeed(), fast);

    AnimationState still;
    still.Init("s", &clip, kWrapModeLoop, false, 0.0);
    still.SetEnabled(true, 0.0);
    still.SetWeight(0.5f);
    // There is no distance to cover, so a rate taken from it would be 0 and the fade would never
    // end. A fixed high rate completes it in the next update, and the true argument makes the
    // looping state stop then.
    still.Fade(0.5f, 1.0f, true);
    EXPECT_EQ(still.GetFadeSpeed(), 100000.0f);
    EXPECT_TRUE(still.UpdateTime(0.01, nullptr));
    EXPECT_FLOAT_EQ(still.GetWeight(), 0.5f);
}

TEST_F(AnimationStateTest, NonFiniteTimesAreRefusedAndTheOldTimeKept)
{
    AnimationClip& clip = RangeClip(2.0f);
    AnimationState state;
    state.Init("c", &clip, kWrapModeLoop, false, 0.0);
    state.SetTime(2.5);
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
    {
        state.SetTime(bad);
        EXPECT_EQ(state.GetTime(), 2.5);
        EXPECT_FLOAT_EQ(state.GetWrappedTime(), 0.5f);
    }
}

TEST_F(AnimationStateTest, AnUnknownWrapModeIsReportedInEveryUpdateAndAdvancesUnwrapped)
{
    AnimationClip& clip = NewLegacyClip("c");
    AnimationState state;
    Start(state, clip, 3);
    // Capture begins after Start, so the count covers only the two updates, one message each.
    LogCapture log;
    state.UpdateTime(5.0, nullptr);
    state.UpdateTime(6.0, nullptr);
    EXPECT_EQ(log.CountOf("Unknown wrapMode"), 2u);
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 6.0f);
    EXPECT_TRUE(state.IsEnabled());
}

TEST_F(AnimationStateTest, ClipChangesReachTheirStatesAndADestroyedClipDetachesThem)
{
    AnimationClip& clip = RangeClip(2.0f);
    AnimationState a;
    AnimationState b;
    a.Init("a", &clip, kWrapModeLoop, false, 0.0);
    b.Init("b", &clip, kWrapModeLoop, false, 0.0);
    // Taking the dirty bits left by Init ensures that the rebind bits checked later come from the
    // clip change.
    a.TakeDirty();
    clip.GetPositionCurves()[0] = LinearPosition("", Vector3f(0, 0, 0), Vector3f(1, 1, 1), 3.0f);
    clip.GetEvents().push_back(Event(1.0f, "Hit"));
    clip.InvalidateRange();
    clip.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FLOAT_EQ(a.GetLength(), 3.0f);
    EXPECT_TRUE(a.HasFlag(AnimationState::kHasEvents));
    EXPECT_EQ(a.TakeDirty() & AnimationState::kDirtyRebind, AnimationState::kDirtyRebind);

    AnimationClip* gone = &clip;
    // The fixture's list must drop the pointer before the clip is deleted. Afterwards the clip
    // reference dangles, and only the states may be used.
    m_Clips.erase(std::find(m_Clips.begin(), m_Clips.end(), gone));
    gone->MainThreadCleanup();
    Object::Delete(gone);
    EXPECT_EQ(a.GetClip(), nullptr);
    EXPECT_EQ(b.GetClip(), nullptr);
    EXPECT_FALSE(b.HasFlag(AnimationState::kHasEvents));
}
}  // namespace
