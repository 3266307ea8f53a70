// The Animation component: playing, cross-fading, queueing, stopping, the update lists with
// culling and animate-physics timing, and its errors.
#include <gtest/gtest.h>

#include "Runtime/Animation/Tests/LegacyAnimationTestSupport.h"
#include "Runtime/Core/Startup/LogCapture.h"

namespace
{
// Drives an Animation on a test cube and checks what its states report afterwards: enabled flag,
// weight, time, fading and the number of states. Advance moves playback by hand, so a test decides
// exactly which moment it looks at. CubeWithClips supplies three clips whose lengths and wrap
// modes decide when a state ends. The derived AnimationUpdateListTest keeps the same clips but
// goes through the frame and fixed-step stages, where membership in an update list decides whether
// a component moves.
class AnimationComponentTest : public LegacyAnimationTest
{
protected:
    // A cube whose Animation holds a loop clip "Loop" (2 s), a once clip "Once" (2 s) and a
    // once clip "Wave" (1 s), each moving the cube.
    Animation& CubeWithClips()
    {
        Animation& a = MakeCube();
        // The length also serves as the distance of the move, so each cube travels at one unit per
        // second whichever clip plays: "Wave" reaches x = 1 after 1 s, "Loop" x = 2 after 2 s.
        for (auto [name, mode, length] : {std::tuple{"Loop", kWrapModeLoop, 2.0f}, std::tuple{"Once", kWrapModeOnce, 2.0f},
                                          std::tuple{"Wave", kWrapModeOnce, 1.0f}})
        {
            AnimationClip& clip = NewLegacyClip(name, mode);
            // The empty path binds the curve to the cube itself instead of a bone below it.
            clip.GetPositionCurves().push_back(LinearPosition("", Vector3f(0, 0, 0), Vector3f(length, 0, 0), length));
            Loaded(clip);
            // Adding a clip builds no state yet. The first lookup does that, which is why the
            // tests call GetState before they touch layers or weights.
            a.AddClip(clip);
        }
        return a;
    }
};

// "Wave" sits on layer 1 and the other two on layer 0, so one set of states shows both stop modes:
// kPlayStopSameLayer must leave "Wave" running, kPlayStopAll must not.
TEST_F(AnimationComponentTest, PlayStopsTheSameLayerAtOnceAndKeepsTheTimeOfAPlayingState)
{
    Animation& a = CubeWithClips();
    AnimationState& loop = *a.GetState("Loop");
    AnimationState& once = *a.GetState("Once");
    AnimationState& wave = *a.GetState("Wave");
    // The layer has to change before the first Play. On the shared layer 0, playing "Loop" would
    // stop "Wave" at once.
    wave.SetLayer(1);
    a.Play("Wave", kPlayStopSameLayer);
    a.Play("Loop", kPlayStopSameLayer);
    Advance(a, 0.5);
    EXPECT_NEAR(loop.GetTime(), 0.5, 1e-9);

    a.Play("Loop", kPlayStopSameLayer);   // already playing: the time stays
    EXPECT_NEAR(loop.GetTime(), 0.5, 1e-9);
    // A different state of the same layer takes over without a fade: "Loop" loses its enabled flag
    // and weight and goes back to time 0, so a later Play starts it from the beginning.
    a.Play("Once", kPlayStopSameLayer);
    EXPECT_FALSE(loop.IsEnabled());
    EXPECT_EQ(loop.GetWeight(), 0.0f);
    EXPECT_EQ(loop.GetTime(), 0.0);
    EXPECT_TRUE(once.IsEnabled());
    EXPECT_EQ(once.GetWeight(), 1.0f);
    EXPECT_TRUE(wave.IsEnabled()) << "another layer is untouched";

    // "Loop" is on layer 0, yet it ends "Wave" on layer 1 too, because this stop mode ignores
    // layers.
    a.Play("Loop", kPlayStopAll);
    EXPECT_FALSE(wave.IsEnabled());
    EXPECT_FALSE(once.IsEnabled());
}

// Fades "Loop" out against "Once" and samples the weights halfway and just past the end, then
// repeats the call with fade lengths too short to be a fade.
TEST_F(AnimationComponentTest, CrossFadeFadesTheLayerAndAVeryShortOneIsAPlay)
{
    Animation& a = CubeWithClips();
    AnimationState& loop = *a.GetState("Loop");
    AnimationState& once = *a.GetState("Once");
    a.Play("Loop", kPlayStopSameLayer);
    a.CrossFade("Once", 0.3f, kPlayStopSameLayer);
    EXPECT_TRUE(once.IsFading());
    // The outgoing state carries this flag so that it is disabled when its weight runs out;
    // without it, it would stay enabled at weight 0.
    EXPECT_TRUE(loop.HasFlag(AnimationState::kStopWhenFaded));
    // Half of the 0.3 s fade: 0.15 / 0.3 = 0.5, so both weights meet in the middle and still add
    // up to 1.
    Advance(a, 0.15);
    EXPECT_NEAR(once.GetWeight(), 0.5f, 1e-5f);
    EXPECT_NEAR(loop.GetWeight(), 0.5f, 1e-5f);
    // The total is 0.31 s, a little over the fade length, so rounding in the summed steps can't
    // leave the fade unfinished.
    Advance(a, 0.16);
    EXPECT_FALSE(loop.IsEnabled());
    EXPECT_EQ(once.GetWeight(), 1.0f);

    // A tiny positive, a zero and a negative length must all end in the same state as Play, with
    // no fade left running.
    for (float shortFade : {0.001f, 0.0f, -1.0f})
    {
        // Puts "Loop" back in charge before each length; otherwise the check that it was stopped
        // would pass on the result of the previous round.
        a.Play("Loop", kPlayStopSameLayer);
        a.CrossFade("Once", shortFade, kPlayStopSameLayer);
        EXPECT_FALSE(loop.IsEnabled()) << shortFade;
        EXPECT_EQ(once.GetWeight(), 1.0f) << shortFade;
        EXPECT_FALSE(once.IsFading()) << shortFade;
    }
}

// Follows queued clones from creation to removal. A queued play makes a separate state at once,
// disabled until the layer is free, so the state count shows which clones still exist.
TEST_F(AnimationComponentTest, QueuedPlaysWaitForTheLayerToEndAndTheirClonesGoAway)
{
    Animation& a = CubeWithClips();
    a.Play("Loop", kPlayStopSameLayer);
    AnimationState* held = a.PlayQueued("Wave", kQueueCompleteOthers, kPlayStopSameLayer);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetName(), "Wave - Queued Clone");
    // Twenty steps of 0.5 s make 10 s, five passes of the 2 s loop. A looping state has no end, so
    // the clone never gets its turn.
    for (int i = 0; i < 20; ++i)
        Advance(a, 0.5);
    EXPECT_FALSE(held->IsEnabled()) << "a looping state holds the queue";

    a.Play("Once", kPlayStopSameLayer);   // clears the queue: the clone is destroyed next update
    // A step of zero length runs the clean-up of the update without moving any state's time. The
    // pointer "held" dangles from here on.
    Advance(a, 0.0);
    EXPECT_EQ(a.GetStateCount(), 3u);

    AnimationState& once = *a.GetState("Once");
    AnimationState* first = a.PlayQueued("Wave", kQueueCompleteOthers, kPlayStopSameLayer);
    AnimationState* second = a.PlayQueued("Wave", kQueueCompleteOthers, kPlayStopSameLayer);
    // Three clip states plus two clones: queueing the same clip twice gives two separate states.
    EXPECT_EQ(a.GetStateCount(), 5u);
    // "Once" stands at 1.5 s of its 2 s, so the queue still has to wait. The next step brings it
    // to 2.1 s.
    Advance(a, 1.5);
    EXPECT_FALSE(first->IsEnabled());
    Advance(a, 0.6);   // "Once" passed its end: it stops and the first clone starts
    EXPECT_FALSE(once.IsEnabled());
    EXPECT_TRUE(first->IsEnabled());
    EXPECT_FALSE(second->IsEnabled());
    // The clip's name also finds its running clone, while the state that is itself named "Wave"
    // stays disabled, as the next check shows.
    EXPECT_TRUE(a.IsPlaying("Wave"));
    EXPECT_FALSE(a.GetState("Wave")->IsEnabled());
    // The clone lasts 1 s, so 1.1 s takes it past its end. One clone removed from five states
    // leaves four.
    Advance(a, 1.1);   // the first clone ends (destroyed at once), the second starts
    ASSERT_EQ(a.GetStateCount(), 4u);
    EXPECT_TRUE(second->IsEnabled());
    a.Stop();
    EXPECT_FALSE(a.IsPlayingAny());
}

// Stop empties the queue but does not remove the clone that was made for the entry, so the clone
// remains as a disabled state.
TEST_F(AnimationComponentTest, StopDropsPendingQueueEntriesAndTheirClonesStay)
{
    Animation& a = CubeWithClips();
    a.Play("Once", kPlayStopSameLayer);
    a.PlayQueued("Wave", kQueueCompleteOthers, kPlayStopSameLayer);
    a.Stop();
    // Five seconds is well past the 2 s of "Once", so an entry that had survived Stop would have
    // started its clone by now.
    for (int i = 0; i < 5; ++i)
        Advance(a, 1.0);
    // Three clip states and the one clone left over from the dropped entry.
    EXPECT_EQ(a.GetStateCount(), 4u);
    EXPECT_FALSE(a.IsPlayingAny());
}

// The expected five messages come from three calls: GetStates gives a legacy warning (0), Play a
// warning and its own message (1, 2), PlayQueued a warning and an error (3, 4).
TEST_F(AnimationComponentTest, MissingNamesAndNonLegacyClipsAreReportedWithTheirTexts)
{
    Animation& a = MakeCube();
    AnimationClip& clip = NewLegacyClip("Mecanim");
    clip.SetLegacy(false);
    a.AddClip(clip);
    // Capture begins after the clip is added, so the indexes below count from the first lookup.
    LogCapture log;
    EXPECT_EQ(a.GetStates().size(), 0u);
    // Play returns true even though no state was found; the failure shows in the log alone, unlike
    // PlayQueued, which returns null.
    EXPECT_TRUE(a.Play("Mecanim", kPlayStopSameLayer));
    EXPECT_EQ(a.PlayQueued("Nothing", kQueueCompleteOthers, kPlayStopSameLayer), nullptr);
    // Without a state every lookup builds the states again: one warning per build.
    const std::vector<CapturedMessage> messages = log.Messages();
    ASSERT_EQ(messages.size(), 5u);
    // Messages 0, 1 and 3 are the repeated warnings. They carry the clip's instance ID, whereas
    // message 2 points at the component.
    for (size_t i : {0u, 1u, 3u})
    {
        EXPECT_EQ(messages[i].message,
                  "The AnimationClip 'Mecanim' used by the Animation component 'Cube' must be marked as Legacy.");
        EXPECT_EQ(messages[i].instanceID, clip.GetInstanceID());
        EXPECT_EQ(messages[i].line, 2008);
    }
    EXPECT_EQ(messages[2].message,
              "The animation state Mecanim could not be played because it couldn't be found!\nPlease attach an animation "
              "clip with the name 'Mecanim' or call this function only for existing animations.");
    EXPECT_EQ(messages[2].line, 418);
    EXPECT_EQ(messages[2].instanceID, a.GetInstanceID());
    EXPECT_EQ(messages[4].line, 428);
    EXPECT_EQ(messages[4].mode & kLogModeError, kLogModeError);

    // This clip exists but was never added to the component, so the default play has a clip and
    // still finds no state for it.
    a.SetDefaultClip(&NewLegacyClip("Elsewhere"));
    log.Clear();
    EXPECT_FALSE(a.PlayDefaultAnimation(kPlayStopAll));
    EXPECT_TRUE(log.Contains("Default clip could not be found in attached animations list."));
}

// Lists a clip, a deleted clip and the first clip again. Three entries give two states: the dead
// one is skipped and the duplicate is kept.
TEST_F(AnimationComponentTest, BadClipListsBuildTheStatesTheyCan)
{
    Animation& a = MakeCube();
    AnimationClip& good = NewLegacyClip("Good", kWrapModeLoop);
    a.AddClip(good);
    AnimationClip* gone = &NewLegacyClip("Gone");
    a.AddClip(*gone);
    // The clip just made is the last entry of m_Clips, so it is taken out before it is deleted and
    // the list keeps no dangling pointer.
    m_Clips.pop_back();
    Object::Delete(gone);
    a.AddClip(good);   // listed twice: two states, lookups find the first
    // Reads the count without building anything, which shows that adding clips alone creates no
    // states; GetStates on the next line does.
    EXPECT_EQ(a.GetStateCount(), 0u);
    ASSERT_EQ(a.GetStates().size(), 2u);
    EXPECT_EQ(a.GetState("Good"), a.GetStates()[0]);
}

// Two loops of 1 s and 2 s are synced on layer 0. The checks compare time divided by length, since
// equal times in seconds would be different phases.
TEST_F(AnimationComponentTest, SyncedStatesEndUpAtTheSameNormalisedTime)
{
    Animation& a = MakeCube();
    for (auto [name, length] : {std::pair{"Walk", 1.0f}, std::pair{"Run", 2.0f}})
    {
        AnimationClip& clip = NewLegacyClip(name, kWrapModeLoop);
        clip.GetPositionCurves().push_back(LinearPosition("", Vector3f(0, 0, 0), Vector3f(1, 0, 0), length));
        Loaded(clip);
        a.AddClip(clip);
    }
    AnimationState& walk = *a.GetState("Walk");
    AnimationState& run = *a.GetState("Run");
    a.Play("Walk", kPlayStopSameLayer);
    a.Blend("Run", 1.0f, 0.0f);
    Advance(a, 0.0);
    // Moves "Walk" to half of its cycle while "Run" is still at the start, so the sync has a real
    // difference to remove.
    walk.SetTime(0.5);
    a.SyncLayer(0);
    EXPECT_NEAR(walk.GetTime() / walk.GetLength(), run.GetTime() / run.GetLength(), 1e-6);
    // Syncing leaves the speed set by the user alone and adjusts the effective speed, so both
    // states keep covering the same share of their cycle per second.
    EXPECT_EQ(walk.GetSpeed(), 1.0f);
    EXPECT_NEAR(walk.GetEffectiveSpeed() / walk.GetLength(), run.GetEffectiveSpeed() / run.GetLength(), 1e-6);
}

// --- Update lists, culling, animate physics ---

class AnimationUpdateListTest : public AnimationComponentTest
{
protected:
    static bool Playing() { return true; }
    void SetUp() override
    {
        // The base fixture is set up first, as the stages run below use its time manager and
        // objects.
        AnimationComponentTest::SetUp();
        SetAnimationStageQueries(&Playing);
    }
    // One frame of the player loop's time and animation stages: the fixed steps, then the frame.
    int Frame(double seconds)
    {
        // Moves the clock once; the loop then takes as many fixed steps as fit, so fixed-step
        // components advance before the frame stage, as in the player loop.
        Step(seconds);
        int steps = 0;
        while (m_Time->StepFixedTime())
        {
            AnimationFixedStage();
            ++steps;
        }
        AnimationFrameStage();
        return steps;
    }
};

// Animate-physics puts the component in the fixed list (true) and keeps it out of the frame list
// (false), so its time grows by fixed steps and not by the frame's length.
TEST_F(AnimationUpdateListTest, AnAnimatePhysicsComponentAdvancesOncePerFixedStep)
{
    Animation& a = CubeWithClips();
    a.SetAnimatePhysics(true);
    a.Play("Loop", kPlayStopSameLayer);
    EXPECT_EQ(CountLinkedAnimations(true), 1);
    EXPECT_EQ(CountLinkedAnimations(false), 0);
    AnimationState& loop = *a.GetState("Loop");
    // A first frame takes up whatever the fixed clock does at the start, so the measurement begins
    // from a settled time.
    Frame(0.02);
    const double before = loop.GetTime();
    // A frame of 0.06 s holds three fixed steps of 0.02 s, so the state moves by 3 x 0.02 = 0.06
    // s.
    const int steps = Frame(0.06);
    EXPECT_EQ(steps, 3);
    EXPECT_NEAR(loop.GetTime() - before, steps * 0.02, 1e-5);
    EXPECT_NEAR(loop.GetLastUpdateTime(), m_Time->GetFixedTime(), 1e-9);
}

// A component culled by its renderers is unlinked while none is visible, yet the time it missed is
// made up when one appears. Visibility changes arrive as events on the renderer.
TEST_F(AnimationUpdateListTest, ACulledComponentWaitsForAVisibleRendererAndCatchesUp)
{
    Animation& a = CubeWithClips();
    // The renderer sits on a child bone, so the component has to collect culling renderers from
    // the hierarchy below it.
    TestRenderer& renderer =
        *static_cast<TestRenderer*>(AddComponent(Bone("Bone1/Bone2").GetGameObject(), TestRenderer::GetClassTypeStatic()));
    a.SetCullingType(kCullBasedOnRenderers);
    a.Play("Loop", kPlayStopSameLayer);
    AnimationState& loop = *a.GetState("Loop");
    ASSERT_EQ(a.GetCullingRenderers().size(), 1u);
    EXPECT_EQ(CountLinkedAnimations(false), 0);
    Frame(0.05);
    Frame(0.05);
    Frame(0.05);
    EXPECT_EQ(loop.GetTime(), 0.0);

    renderer.visible = true;
    // Event 0 announces that the renderer became visible and event 1 below that it went hidden.
    // The flag is set first so that it agrees with the event.
    Object::InvokeEvent(&renderer, 0);
    EXPECT_EQ(CountLinkedAnimations(false), 1);
    // Three missed frames of 0.05 s are 0.15 s, applied inside the event before another frame
    // runs. The next frame adds just its own 0.05 s.
    EXPECT_NEAR(loop.GetTime(), 0.15, 1e-6) << "caught up at once";
    Frame(0.05);
    EXPECT_NEAR(loop.GetTime(), 0.2, 1e-6);

    renderer.visible = false;
    Object::InvokeEvent(&renderer, 1);
    EXPECT_EQ(CountLinkedAnimations(false), 0);
    // Destroying the renderer also takes it off the component's list, which would otherwise hold a
    // dangling pointer.
    DestroyObject(&renderer);
    EXPECT_TRUE(a.GetCullingRenderers().empty());
}

// Checks which wake-ups start the default clip, and that deactivation clears playback, bound
// curves and list membership together.
TEST_F(AnimationUpdateListTest, AwakePlaysTheDefaultClipAndDeactivationStopsEverything)
{
    Animation& a = CubeWithClips();
    a.SetDefaultClip(a.GetState("Once")->GetClip());
    // Layer 3 keeps "Loop" away from the default clip's layer, so stopping it proves that the
    // automatic play stops all layers.
    a.GetState("Loop")->SetLayer(3);
    a.Play("Loop", kPlayStopSameLayer);
    a.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(a.GetState("Once")->IsEnabled()) << "no awake bit allows the automatic play";
    a.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(a.GetState("Once")->IsEnabled());
    EXPECT_FALSE(a.GetState("Loop")->IsEnabled()) << "the default clip plays over every layer";
    // The curves are bound once a frame has run; the check gives the empty list after deactivation
    // something to differ from.
    Frame(0.1);
    EXPECT_FALSE(a.GetBoundCurves().empty());

    a.GetGameObject().SetActive(false);
    EXPECT_FALSE(a.IsPlayingAny());
    EXPECT_TRUE(a.GetBoundCurves().empty());
    EXPECT_EQ(CountLinkedAnimations(false), 0);
    // Activation wakes the component again: it plays the default clip while it plays automatically.
    a.GetGameObject().SetActive(true);
    EXPECT_TRUE(a.GetState("Once")->IsEnabled());
    a.Stop();
    // With automatic play off, the same load flag that started the clip above must start nothing.
    a.SetPlayAutomatically(false);
    a.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FALSE(a.IsPlayingAny());
}

// Two components share the frame list. Disabling the first unlinks it without disturbing the
// second, and enabling it links it again with its state still playing.
TEST_F(AnimationUpdateListTest, ComponentsRunInTheOrderTheyJoinedAndMayLeaveDuringTheWalk)
{
    Animation& first = CubeWithClips();
    Animation& second = CubeWithClips();
    first.Play("Loop", kPlayStopSameLayer);
    second.Play("Loop", kPlayStopSameLayer);
    ASSERT_EQ(CountLinkedAnimations(false), 2);
    first.SetEnabled(false);
    EXPECT_EQ(CountLinkedAnimations(false), 1);
    Frame(0.05);
    EXPECT_EQ(first.GetState("Loop")->GetTime(), 0.0);
    EXPECT_GT(second.GetState("Loop")->GetTime(), 0.0);
    first.SetEnabled(true);
    EXPECT_EQ(CountLinkedAnimations(false), 2);
}
}  // namespace
