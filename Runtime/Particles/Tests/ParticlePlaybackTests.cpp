// Playback: sequences of play, pause, stop, clear, restart and simulate against the counts and
// states they leave; culling and catching up; the ceiling of a simulated span.
#include <cmath>
#include <functional>
#include <string>

#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace
{
using ParticlePlaybackTest = ParticleTest;

// The values are compared directly with playState, so they must keep the numbers the system itself
// stores there.
enum State : int32_t { kStopped = 0, kPlaying = 1, kPaused = 2 };

// Each case runs a short script on a fresh system that is already playing, then checks count,
// state and list membership together. At the fixture's 10 particles per second, one second gives
// about 10, hence the range 9 to 11; the slack of one allows for how emission falls on the frames.
TEST_F(ParticlePlaybackTest, SequencesLeaveTheExpectedCountsAndStates)
{
    struct Case
    {
        const char* name;
        // Called after Play(), so a script starts from a playing system and needs no Play() of its
        // own.
        std::function<void(ParticleSystem&)> run;
        // Both bounds are inclusive.
        size_t minCount, maxCount;
        State state;
        // Whether the system is on the live list when the script ends. This can differ from the
        // state: a system stopped after the last frame of the script is still listed.
        bool live;
    };
    const Case cases[] = {
        {"play one second", [](ParticleSystem&) { RunFor(1.0f); }, 9, 11, kPlaying, true},
        {"stop and clear", [](ParticleSystem& s) { RunFor(1.0f); s.Stop(ParticleSystem::kStopEmittingAndClear); }, 0, 0,
         kStopped, true},  // the end of the frame takes it off the live list
        {"stop emitting keeps the particles",
         [](ParticleSystem& s) {
             RunFor(1.0f);
             s.Stop(ParticleSystem::kStopEmitting);
             // Nothing is emitted in this second, yet the first ten particles live 5 s and remain,
             // so the state stays kPlaying.
             RunFor(1.0f);
         },
         9, 11, kPlaying, true},
        {"stop emitting ends once they are gone",
         [](ParticleSystem& s) {
             RunFor(1.0f);
             s.Stop(ParticleSystem::kStopEmitting);
             // Six seconds outlast the 5 s lifetime even of a particle emitted just before the
             // stop. With the last one gone the system becomes stopped and leaves the list.
             RunFor(6.0f);
         },
         0, 0, kStopped, false},
        {"stop emitting on an empty system clears at once",
         [](ParticleSystem& s) {
             // Clearing and playing again with no frame in between gives a playing system with
             // zero particles, the state in which the next Stop has nothing to wait for.
             s.Stop(ParticleSystem::kStopEmittingAndClear);
             s.Play();
             s.Stop(ParticleSystem::kStopEmitting);
         },
         0, 0, kStopped, true},
        {"clear while playing", [](ParticleSystem& s) { RunFor(1.0f); s.Clear(); }, 0, 0, kPlaying, true},
        {"pause holds the particles",
         [](ParticleSystem& s) {
             RunFor(1.0f);
             s.Pause();
             // The clock moves on but the count must not: without the pause there would be about
             // 20 particles here.
             RunFor(1.0f);
         },
         9, 11, kPaused, false},
        {"play after pause continues",
         [](ParticleSystem& s) {
             RunFor(1.0f);
             s.Pause();
             s.Play();
             // One second before the pause and one after make about 20. A restart in Play() would
             // leave only about 10.
             RunFor(1.0f);
         },
         19, 21, kPlaying, true},
        {"restart after stop", [](ParticleSystem& s) { RunFor(2.0f); s.Stop(); s.Play(); RunFor(0.5f); }, 4, 6, kPlaying,
         true},
        {"simulate pauses", [](ParticleSystem& s) { s.Simulate(0, 1.0f); }, 9, 11, kPaused, false},
        {"simulate with restart", [](ParticleSystem& s) { RunFor(3.0f); s.Simulate(ParticleSystem::kSimulateRestart, 1.0f); },
         9, 11, kPaused, false},
    };
    for (const Case& c : cases)
    {
        ParticleSystem* system = MakeSystem(c.name);
        system->Play();
        c.run(*system);
        // Read before the Stop() below, which would change the state being checked.
        const size_t count = system->GetStore().GetCount();
        EXPECT_GE(count, c.minCount) << c.name;
        EXPECT_LE(count, c.maxCount) << c.name;
        EXPECT_EQ(system->GetPlayback().playState, c.state) << c.name;
        // A negative index means that the system is not on the live list.
        EXPECT_EQ(system->GetListIndex() >= 0, c.live) << c.name;
        // RunFor takes only a duration, not a system, so this one is stopped before the next case
        // advances time.
        system->Stop();
    }
}

TEST_F(ParticlePlaybackTest, PlayOnAPausedSystemContinuesWithoutRestarting)
{
    ParticleSystem* system = MakeSystem();
    system->Simulate(0, 1.5f);
    // Play() must find this flag down in order to resume; if it were set, the simulated 1.5 s
    // would be lost.
    EXPECT_FALSE(system->GetPlayback().needRestart);
    const float cycle = system->GetPlayback().cycleTime;
    EXPECT_NEAR(cycle, 1.5f, 1e-4f);
    system->Play();
    // Exact equality is intended, since Play() alone advances no time.
    EXPECT_EQ(system->GetPlayback().cycleTime, cycle);
    EXPECT_EQ(system->GetPlayback().playState, kPlaying);
}

TEST_F(ParticlePlaybackTest, ALoopingPrewarmedSystemSimulatedFromZeroIsPausedWithItsParticles)
{
    ParticleSystem* system = MakeSystem();
    system->GetSettings().prewarm = true;
    // The span is zero, so the particles can come only from the prewarm: 10 per second over a 5 s
    // lifetime gives about 50.
    system->Simulate(ParticleSystem::kSimulateRestart | ParticleSystem::kSimulateFixedStep, 0.0f);
    EXPECT_EQ(system->GetPlayback().playState, kPaused);
    EXPECT_NEAR(static_cast<double>(system->GetStore().GetCount()), 50.0, 3.0);
}

TEST_F(ParticlePlaybackTest, PrewarmReplaysEmissionFromTheWrappedPastAndSimulatesOneLifetime)
{
    // lengthInSec 2, lifetime 5, t 0: h = -5 wraps to 1, the replay runs 5 s, the span is 5 / speed.
    ParticleSystem* system = MakeSystem();
    system->GetSettings().lengthInSec = 2.0f;
    system->GetSettings().prewarm = true;
    system->GetSettings().simulationSpeed = 2.0f;
    float span = 0.0f;
    ASSERT_TRUE(system->PreparePrewarm(span, 0.0f));
    // Simulation speed 2 covers the 5 s lifetime in 5 / 2 = 2.5 s of unscaled time.
    EXPECT_NEAR(span, 2.5f, 1e-5f);
    EXPECT_NEAR(system->GetPlayback().cycleTime, 1.0f, 1e-5f);
    const float remainder = system->GetPlayback().emission.emitRemainder;
    // The replay leaves a fraction of a particle still to be emitted, above zero and at most one;
    // the bound has a small margin for rounding.
    EXPECT_GT(remainder, 0.0f);
    EXPECT_LE(remainder, 1.0001f);

    // A one-shot system asked for more than its cycle and lifetime is refused.
    system->GetSettings().looping = false;
    system->GetSettings().prewarm = false;
    // The limit is 2 s of cycle plus 5 s of lifetime, so 7.5 s lies beyond 7 s.
    EXPECT_FALSE(system->PreparePrewarm(span, 7.5f));
}

TEST_F(ParticlePlaybackTest, AwakeWithoutAPlayingModeDoesNotPlay)
{
    for (AwakeFromLoadMode mode : {kDefaultAwakeFromLoad, static_cast<AwakeFromLoadMode>(16), kDidLoadFromDisk})
    {
        // A new system for each mode keeps one awake from affecting the next.
        ParticleSystem* system = MakeSystem();
        system->AwakeFromLoad(mode);
        EXPECT_EQ(system->IsPlaying(), mode == kDidLoadFromDisk) << mode;
    }
}

TEST_F(ParticlePlaybackTest, TheLiveListKeepsPlayingSystemsAndSystemsWithParticles)
{
    ParticleSystem* first = MakeSystem("First");
    ParticleSystem* last = MakeSystem("Last");
    first->Play();
    last->Play();
    EXPECT_EQ(first->GetListIndex(), 0);
    EXPECT_EQ(last->GetListIndex(), 1);
    // Removal must also reset the index held by the system itself, which is checked below along
    // with the empty list.
    GetLiveParticleSystems()->Remove(*last);
    GetLiveParticleSystems()->Remove(*first);
    EXPECT_TRUE(GetLiveParticleSystems()->systems.empty());
    EXPECT_EQ(first->GetListIndex(), -1);
    EXPECT_EQ(last->GetListIndex(), -1);

    // Not playing, but with particles left: it joins the list on awake.
    ParticleSystem* leftover = MakeSystem("Leftover");
    // Capacity is reserved before the count is raised, and the test ends here if that fails.
    ASSERT_TRUE(leftover->GetStore().Reserve(32));
    leftover->GetStore().Resize(3);
    // With the clock not playing, even kDidLoadFromDisk starts nothing, so only the three leftover
    // particles can bring the system onto the list.
    particletest::gClock.playing = false;
    leftover->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FALSE(leftover->IsPlaying());
    EXPECT_GE(leftover->GetListIndex(), 0);
    leftover->GetStore().Resize(0);
}

TEST_F(ParticlePlaybackTest, ReParentingUnderASystemGivesItsPlayOnAwakeToTheWholeHierarchy)
{
    ParticleSystem* top = MakeSystem("Top");
    top->GetSettings().playOnAwake = false;
    ParticleSystem* branch = MakeSystem("Branch");
    ParticleSystem* leaf = MakeSystem("Leaf");
    Transform* branchTransform = static_cast<Transform*>(branch->GetGameObjectPtr()->GetTransform());
    Transform* leafTransform = static_cast<Transform*>(leaf->GetGameObjectPtr()->GetTransform());
    // Leaf is attached to branch first, so that the later move of branch has to reach a grandchild
    // of top as well. Both flags are still true here, so nothing changes yet.
    ASSERT_TRUE(leafTransform->SetParent(branchTransform));
    EXPECT_TRUE(leaf->GetSettings().playOnAwake);
    ASSERT_TRUE(branchTransform->SetParent(static_cast<Transform*>(top->GetGameObjectPtr()->GetTransform())));
    EXPECT_FALSE(branch->GetSettings().playOnAwake);
    EXPECT_FALSE(leaf->GetSettings().playOnAwake);
    EXPECT_EQ(&leaf->FindRootSystem(), top);
    // Relies on Top having been made first: the entry at index 0 is the one kept.
    m_Objects.erase(m_Objects.begin() + 1, m_Objects.end());  // destroyed with the top
}

TEST_F(ParticlePlaybackTest, ACulledNonLoopingSystemStopsBeingAliveAfterItsCycleAndLifetime)
{
    ParticleSystem* system = MakeSystem();
    system->GetSettings().looping = false;
    system->GetSettings().lengthInSec = 2.0f;
    system->Play();
    // Set before EnterCulling(), because the time spent culled counts from this moment.
    particletest::gClock.time = 10.0;
    system->EnterCulling();
    EXPECT_EQ(system->GetListIndex(), -1);
    particletest::gClock.time = 10.0 + 2.0 + 5.0 - 0.01;  // cycle 2 + lifetime 5
    // Off the live list, the system still answers from the clock: its end falls at 10 + 2 + 5 =
    // 17, so it is alive at 16.99 and not at 17.01.
    EXPECT_TRUE(system->IsPlaying());
    particletest::gClock.time = 10.0 + 2.0 + 5.0 + 0.01;
    EXPECT_FALSE(system->IsPlaying());
}

TEST_F(ParticlePlaybackTest, ALoopingSystemLeavingCullingCatchesUpTheCyclePartOnly)
{
    ParticleSystem* system = MakeSystem();
    system->GetSettings().lengthInSec = 1.0f;
    system->Play();
    particletest::gClock.time = 20.0;
    system->EnterCulling();
    particletest::gClock.time = 23.5;  // three and a half cycles later
    system->LeaveCulling();
    EXPECT_FALSE(system->GetPlayback().culled);
    // Of the 3.5 s spent culled, three whole cycles of 1 s drop out and 0.5 s remains.
    EXPECT_NEAR(system->GetPlayback().cycleTime, 0.5f, 0.03f);
    EXPECT_EQ(system->GetPlayback().playState, kPlaying);
    EXPECT_GE(system->GetListIndex(), 0);
    // Half a second at 10 per second gives 5 particles. Catching up the full 3.5 s would leave
    // about 35, as none would have reached its 5 s lifetime.
    EXPECT_NEAR(static_cast<double>(system->GetStore().GetCount()), 5.0, 1.0);
}

TEST_F(ParticlePlaybackTest, SimulatingAHugeSpanStepsOnlyThroughItsCeiling)
{
    // Without a ceiling 1e9 s would take about 1e9 one-second steps. The ceiling is one cycle
    // plus the longest lifetime (5 + 5 s), which the catch-up steps cover in a few hundred steps.
    ParticleSystem* system = MakeSystem();
    EXPECT_EQ(system->GetSimulateSpanCeiling(), 10.0f);
    system->Simulate(0, 1e9f);
    EXPECT_LT(system->GetStepCount(), 400);
    // The count is that of a steady state, 10 per second times 5 s, just as if the whole span had
    // been run.
    EXPECT_NEAR(static_cast<double>(system->GetStore().GetCount()), 50.0, 3.0);
    EXPECT_EQ(system->GetPlayback().playState, kPaused);
    EXPECT_GE(system->GetPlayback().cycleTime, 0.0f);
    EXPECT_LE(system->GetPlayback().cycleTime, 5.0f);

    ParticleSystem* longest = MakeSystem("Longest");
    longest->GetSettings().lengthInSec = 1e9f;
    // The length is cut to 100000 by this call, not by the assignment above; the same holds for
    // the lifetime below. The ceiling is then 100000 + 100000.
    longest->GetSettings().CheckConsistency();
    EXPECT_EQ(longest->GetSettings().lengthInSec, 100000.0f);
    longest->GetModules().initial.startLifetime.SetScalarAndMode(kMinMaxConstant, 1e9f);
    longest->GetModules().initial.CheckConsistency();
    EXPECT_EQ(longest->GetSimulateSpanCeiling(), 200000.0f);
}

TEST_F(ParticlePlaybackTest, EstimatedParticlesAddTheLargestOverlapOfBursts)
{
    ParticleSystem* system = MakeSystem();
    EmissionModule& emission = system->GetModules().emission;
    // The lifetime decides which bursts overlap: those at 0 s and 1 s are alive together and make
    // 10 + 20 = 30, while the one at 5 s stands alone with 30. The largest overlap is therefore
    // 30, not the sum of 60.
    system->GetModules().initial.startLifetime.SetScalarAndMode(kMinMaxConstant, 2.0f);
    emission.burstCount = 3;
    const float times[3] = {0.0f, 1.0f, 5.0f};
    const uint32_t counts[3] = {10, 20, 30};
    for (int i = 0; i < 3; ++i)
    {
        emission.bursts[i].time = times[i];
        emission.bursts[i].maxCount = counts[i];
    }
    EXPECT_EQ(system->EstimateMaxParticles(), 20u + 30u);  // 2 s x 10 per second, then 30
}
}  // namespace
