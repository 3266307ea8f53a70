// Which clip events fire as legacy states play over them: bounds, loops, ping-pong, negative
// speed, and handlers that change the playback or the component while events fire.
#include <gtest/gtest.h>

#include "Runtime/Animation/Tests/LegacyAnimationTestSupport.h"

namespace
{
// Plays a clip with events on a cube, advances it and compares the times of the events that fired.
// The base fixture collects fired events in m_Fired and calls the optional hook s_OnEvent for
// them; FiredTimes empties that list, so a check sees what happened since the one before. Hooks
// are plain function pointers, so tests hand them objects through static variables and reset the
// hook when done.
class AnimationEventTest : public LegacyAnimationTest
{
protected:
    std::vector<float> FiredTimes()
    {
        std::vector<float> times;
        for (const FiredEvent& e : m_Fired)
            times.push_back(e.time);
        // Emptying the list here lets tests call this just to discard the events of a warm-up
        // step.
        m_Fired.clear();
        return times;
    }
    // A cube playing one clip of the given range and events, advanced to `start`.
    AnimationState& Playing(int32_t wrapMode, float length, std::initializer_list<float> events, double start)
    {
        // A new cube for each call keeps the cases of one test from sharing states or queues.
        Animation& a = MakeCube();
        a.AddClip(ClipWithEvents("Clip", wrapMode, length, events));
        a.Play("Clip", kPlayStopSameLayer);
        m_Animation = &a;
        // With a start of 0 no step is taken, so an event at time 0 is still waiting for the
        // test's first Advance.
        if (start > 0.0)
            Advance(a, start);
        return *a.GetState("Clip");
    }
    Animation* m_Animation = nullptr;
};

// Checks the reached time as an inclusive bound that does not count twice: an event at 0.5 fires
// on the step that lands on 0.5, and the next step from there leaves it out.
TEST_F(AnimationEventTest, EventsFireOncePerPassWithInclusiveBoundsAcrossLoops)
{
    struct Case
    {
        const char* name;
        int32_t wrapMode;
        std::vector<float> steps;
        std::vector<std::vector<float>> fired;   // per step
    };
    // The steps add up. For the loop, 0.4 + 0.5 = 0.9 passes 0.5, and 1.2 wraps to 0.2, which
    // passes 0 again. For ping-pong, 1.1 turns at the end to 0.9 and 1.6 stands at 0.4, so the
    // third step meets 0.5 on the way back.
    const Case cases[] = {
        {"loop wraps past the end", kWrapModeLoop, {0.4, 0.5, 0.3}, {{0.0f}, {0.5f}, {0.0f}}},
        {"an event at the reached time fires", kWrapModeLoop, {0.5, 0.1}, {{0.0f, 0.5f}, {}}},
        {"once fires its last event at the end", kWrapModeOnce, {0.9, 0.2}, {{0.0f, 0.5f}, {1.0f}}},
        {"ping-pong turns at the end once", kWrapModePingPong, {0.8, 0.3, 0.5}, {{0.0f, 0.5f}, {1.0f}, {0.5f}}},
    };
    for (const Case& c : cases)
    {
        // In a loop the end and the start are the same moment, so the looping cases have no event
        // at 1.0.
        const bool withEnd = c.wrapMode != kWrapModeLoop;
        AnimationState& state = Playing(c.wrapMode, 1.0f, withEnd ? std::initializer_list<float>{0.0f, 0.5f, 1.0f}
                                                                 : std::initializer_list<float>{0.0f, 0.5f},
                                        0.0);
        (void)state;
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            Advance(*m_Animation, c.steps[i]);
            EXPECT_EQ(FiredTimes(), c.fired[i]) << c.name << " step " << i;
        }
    }
}

TEST_F(AnimationEventTest, SettingTheTimeReseeksAndANegativeSpeedFiresBackward)
{
    AnimationState& state = Playing(kWrapModeLoop, 1.0f, {0.25f, 0.5f, 0.75f}, 0.1);
    FiredTimes();
    // Setting the time jumps over 0.25 without firing it, and the event lying exactly on the new
    // time still fires on the next step.
    state.SetTime(0.5);
    Advance(*m_Animation, 0.01);
    EXPECT_EQ(FiredTimes(), std::vector<float>{0.5f});
    // Backward, a new pass: the event at the cursor fires again, then the one below.
    state.SetSpeed(-1.0f);
    // From 0.51 back to 0.21 the step passes 0.5 and then 0.25, so the order in the list is
    // reversed too.
    Advance(*m_Animation, 0.3);
    EXPECT_EQ(FiredTimes(), (std::vector<float>{0.5f, 0.25f}));
}

// One step of 0.9 would pass three events, but the hook moves the time at the first one. The rest
// of that step is dropped, so neither the old range nor the new time fires more.
TEST_F(AnimationEventTest, AHandlerThatSetsTheTimeEndsTheFiringOfThisUpdate)
{
    AnimationState& state = Playing(kWrapModeLoop, 1.0f, {0.25f, 0.5f, 0.75f}, 0.0);
    // A lambda with a capture can't become a function pointer, so the state travels through a
    // static that is assigned before the step.
    static AnimationState* s_State;
    s_State = &state;
    s_OnEvent = [](const AnimationEvent& event, AnimationState*) {
        if (event.time == 0.25f)
            s_State->SetTime(0.6);
    };
    Advance(*m_Animation, 0.9);
    EXPECT_EQ(FiredTimes(), std::vector<float>{0.25f});
    EXPECT_NEAR(state.GetWrappedTime(), 0.6f, 1e-6f) << "the handler's time stands";
    s_OnEvent = nullptr;
    // Playback goes on from the hook's 0.6 to 0.8, which passes 0.75 alone.
    Advance(*m_Animation, 0.2);
    EXPECT_EQ(FiredTimes(), std::vector<float>{0.75f});
}

// The step from 0.3 towards 0.7 stops at the event at 0.5, because the hook turns the speed round
// there and the remaining time is not played.
TEST_F(AnimationEventTest, AHandlerThatReversesTheSpeedPlaysBackFromTheEvent)
{
    AnimationState& state = Playing(kWrapModeLoop, 1.0f, {0.25f, 0.5f, 0.75f}, 0.3);
    FiredTimes();
    static AnimationState* s_State;
    s_State = &state;
    s_OnEvent = [](const AnimationEvent& event, AnimationState*) {
        if (event.time == 0.5f)
            s_State->SetSpeed(-1.0f);
    };
    Advance(*m_Animation, 0.4);
    EXPECT_EQ(FiredTimes(), std::vector<float>{0.5f});
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 0.5f);
    s_OnEvent = nullptr;
    // Goes back from 0.5 to 0.4. The following step reaches 0.2 and passes 0.25.
    Advance(*m_Animation, 0.1);
    EXPECT_TRUE(FiredTimes().empty()) << "the reversing event does not fire again at once";
    Advance(*m_Animation, 0.2);
    EXPECT_EQ(FiredTimes(), std::vector<float>{0.25f});
}

// In each case the hook ends the running state during the first event, so 0.5 and 0.75 must not
// fire although the step of 0.9 covers them.
TEST_F(AnimationEventTest, HandlersThatStopReplayOrDeactivateLeaveTheUpdateConsistent)
{
    struct Case
    {
        const char* name;
        void (*handler)(const AnimationEvent&, AnimationState*);
        std::vector<float> fired;
    };
    static Animation* s_Animation;
    const Case cases[] = {
        {"stop", [](const AnimationEvent&, AnimationState*) { s_Animation->Stop(); }, {0.25f}},
        {"replay queued", [](const AnimationEvent& e, AnimationState*) {
             // The replay is limited to the first event, so the hook queues at most one clone per
             // pass over the clip.
             if (e.time == 0.25f)
                 s_Animation->PlayQueued("Clip", kQueuePlayNow, kPlayStopAll);
         },
         {0.25f}},
        {"deactivate", [](const AnimationEvent&, AnimationState*) { s_Animation->GetGameObject().SetActive(false); },
         {0.25f}},
    };
    for (const Case& c : cases)
    {
        Playing(kWrapModeOnce, 1.0f, {0.25f, 0.5f, 0.75f}, 0.0);
        s_Animation = m_Animation;
        s_OnEvent = c.handler;
        Advance(*m_Animation, 0.9);
        s_OnEvent = nullptr;
        EXPECT_EQ(FiredTimes(), c.fired) << c.name;
        // Five steps of 0.3 s are 1.5 s, longer than the 1 s clip, so a clone has time to end. No
        // state may remain marked for destruction afterwards.
        for (int i = 0; i < 5; ++i)
            Advance(*m_Animation, 0.3);
        FiredTimes();
        for (AnimationState* state : m_Animation->GetStates())
            EXPECT_FALSE(state->HasFlag(AnimationState::kDestroyPending)) << c.name;
    }
}

// Immediate destruction of the component or its GameObject is refused and logged while events
// fire. Playback carries on, so the second event fires as well.
TEST_F(AnimationEventTest, AHandlerCannotDestroyTheComponentWhileItsEventsFire)
{
    Playing(kWrapModeOnce, 1.0f, {0.25f, 0.5f}, 0.0);
    static Animation* s_Animation;
    s_Animation = m_Animation;
    s_OnEvent = [](const AnimationEvent&, AnimationState*) {
        DestroyObject(s_Animation);
        DestroyObject(s_Animation->GetGameObjectPtr());
    };
    LogCapture log;
    Advance(*m_Animation, 0.9);
    s_OnEvent = nullptr;
    EXPECT_EQ(FiredTimes(), (std::vector<float>{0.25f, 0.5f}));
    EXPECT_TRUE(log.Contains("Destroying components immediately is not permitted during physics trigger/contact, "
                             "animation event callbacks or OnValidate. You must use Destroy instead."));
    EXPECT_TRUE(log.Contains("Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                             "animation event callbacks or OnValidate. You must use Destroy instead."));
    // Looking the ID up, instead of using the pointer, proves that the component is still
    // registered.
    EXPECT_NE(Object::IDToPointer(m_Animation->GetInstanceID()), nullptr);
}

// Calls FireAnimationEvent directly, without playback, so the active state of the GameObject is
// the one difference between the two calls. The single recorded event comes from the second call.
TEST_F(AnimationEventTest, AnInactiveGameObjectGetsNoEvents)
{
    AnimationState& state = Playing(kWrapModeLoop, 1.0f, {0.5f}, 0.0);
    AnimationEvent event;
    event.time = 0.5f;
    m_Animation->GetGameObject().SetActive(false);
    EXPECT_FALSE(FireAnimationEvent(event, *m_Animation, &state));
    m_Animation->GetGameObject().SetActive(true);
    EXPECT_TRUE(FireAnimationEvent(event, *m_Animation, &state));
    EXPECT_EQ(FiredTimes(), std::vector<float>{0.5f});
}
}  // namespace
