// The frame driver: one job per live system, children after their parents, no work at a zero
// frame delta, main-thread access waiting on the fence, and the raycast budget.
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace
{
// The jobs append from worker threads, so they take the lock. The tests read and clear the list
// without it, which is only valid while no job is running.
struct JobLog
{
    std::mutex lock;
    std::vector<std::string> events;
} gJobLog;

// Called at both ends of a system's job. The entry is built from the system's name, so systems in
// one test need distinct names to be told apart.
void RecordJob(const ParticleSystem& system, bool finished)
{
    std::lock_guard<std::mutex> guard(gJobLog.lock);
    gJobLog.events.push_back(std::string(finished ? "end " : "start ") + system.GetName());
}

// A fixed source, so the expected shares do not depend on the project's quality settings.
int32_t BudgetOf100() { return 100; }

class ParticleJobTest : public ParticleTest
{
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        CreateJobQueue(4);
        // The log is a global that outlives each test, so entries from an earlier one have to go.
        gJobLog.events.clear();
    }
    void TearDown() override
    {
        // The observer and the budget source are set globally and would otherwise stay in force
        // for the next test. The queue goes last, after the base class has cleaned up, so that it
        // still exists if that step has to wait for a job.
        SetParticleUpdateObserver(nullptr);
        SetParticleRaycastBudgetSource(nullptr);
        ParticleTest::TearDown();
        DestroyJobQueue();
    }

    // A missing event gives the list's size, which is larger than any real index. A missing "end"
    // therefore fails the order checks, while a missing "start" would pass them and is caught by
    // the count of starts.
    size_t IndexOf(const std::string& event) const
    {
        for (size_t i = 0; i < gJobLog.events.size(); ++i)
            if (gJobLog.events[i] == event)
                return i;
        return gJobLog.events.size();
    }
};

TEST_F(ParticleJobTest, EveryLiveSystemRunsOneJobAFrameAndChildrenRunAfterTheirParents)
{
    // The systems are created and played with the descendants first, so the order of creation
    // alone would run them the wrong way round; only the sub-emitter links can put the parents
    // ahead.
    ParticleSystem* grandchild = MakeSystem("Grandchild");
    ParticleSystem* child = MakeSystem("Child");
    ParticleSystem* parent = MakeSystem("Parent");
    ParticleSystem* loner = MakeSystem("Loner");
    parent->GetModules().sub.enabled = true;
    parent->GetModules().sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(child), 0, 0});
    child->GetModules().sub.enabled = true;
    child->GetModules().sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(grandchild), 2, 0});
    grandchild->GetModules().sub.enabled = true;  // a system listing itself is skipped
    grandchild->GetModules().sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(grandchild), 2, 0});
    for (ParticleSystem* s : {grandchild, child, parent, loner})
        s->Play();
    SetParticleUpdateObserver(&RecordJob);
    for (int frame = 0; frame < 10; ++frame)
    {
        // Each frame is judged on its own: an entry left from the previous one would raise the
        // count of starts to 2.
        gJobLog.events.clear();
        particletest::Frame(0.02f);
        for (const char* name : {"Parent", "Child", "Grandchild", "Loner"})
        {
            size_t starts = 0;
            for (const std::string& e : gJobLog.events)
                starts += e == std::string("start ") + name;
            EXPECT_EQ(starts, 1u) << name << " frame " << frame;
        }
        // The parent's end is compared with the child's start, so overlapping jobs fail as well as
        // swapped ones. Loner has no links and no required place.
        EXPECT_LT(IndexOf("end Parent"), IndexOf("start Child"));
        EXPECT_LT(IndexOf("end Child"), IndexOf("start Grandchild"));
    }
    for (ParticleSystem* s : {grandchild, child, parent, loner})
        EXPECT_EQ(s->GetFinishedUpdates(), 10) << s->GetName();
}

TEST_F(ParticleJobTest, AZeroFrameDeltaSchedulesNothingAndASyncThenFinishesNothing)
{
    ParticleSystem* system = MakeSystem();
    system->Play();
    particletest::Frame(0.0f);
    EXPECT_FALSE(system->IsJobPending());
    EXPECT_EQ(system->GetFinishedUpdates(), 0);

    // The clock is set by hand and only the first half of the frame is run, which leaves the job
    // pending for the checks.
    particletest::gClock.deltaTime = 0.02f;
    ParticleSystem::BeginUpdateAll();
    EXPECT_TRUE(system->IsJobPending());
    particletest::gClock.deltaTime = 0.0f;  // time paused before the sync
    system->SyncJobs();
    EXPECT_FALSE(system->IsJobPending());
    // The sync still waits for the job and clears the pending state, but with a delta of zero the
    // update is not counted as finished.
    EXPECT_EQ(system->GetFinishedUpdates(), 0);
}

TEST_F(ParticleJobTest, MainThreadAccessWaitsOnTheSystemsFenceFirst)
{
    ParticleSystem* system = MakeSystem();
    // At 5000 particles a second, a step of 0.02 seconds emits 100. Finding exactly 100 after the
    // stop shows that the job's results were in the store by then.
    system->GetModules().emission.rateOverTime.SetScalarAndMode(kMinMaxConstant, 5000.0f);
    system->Play();
    particletest::gClock.deltaTime = 0.02f;
    ParticleSystem::BeginUpdateAll();
    EXPECT_TRUE(system->IsJobPending());
    system->Stop(ParticleSystem::kStopEmitting);  // reads the store: syncs first
    EXPECT_FALSE(system->IsJobPending());
    EXPECT_EQ(system->GetFinishedUpdates(), 1);
    EXPECT_EQ(system->GetStore().GetCount(), 100u);
    ParticleSystem::BeginUpdateAll();
    ParticleSystem::SyncAllJobs();  // the render loop's sync before culling
    EXPECT_FALSE(system->IsJobPending());
    ParticleSystem::EndUpdateAll();
    // The earlier sync has already waited for this job, and the end of the frame must not count it
    // twice: one update from the stop and one from here make 2.
    EXPECT_EQ(system->GetFinishedUpdates(), 2);
}

TEST_F(ParticleJobTest, TheRaycastBudgetIsSharedThenTheRestGoesInListOrder)
{
    SetParticleRaycastBudgetSource(&BudgetOf100);
    // The first system needs only 10 rays for its 10 particles. What it leaves goes to the second,
    // which wants 500 and gets 100 - 10 = 90.
    const size_t counts[2] = {10, 500};
    ParticleSystem* systems[2];
    for (int i = 0; i < 2; ++i)
    {
        systems[i] = MakeSystem();
        CollisionModule& collision = systems[i]->GetModules().collision;
        collision.enabled = true;
        collision.type = 1;
        collision.quality = 1;
        // Room is reserved before the resize, and 512 covers the larger count of 500.
        ASSERT_TRUE(systems[i]->GetStore().Reserve(512));
        systems[i]->GetStore().Resize(counts[i]);
        // These systems are never played, so they are put on the live list by hand for the
        // distribution to find them.
        GetLiveParticleSystems()->Add(*systems[i]);
    }
    ParticleSystem::DistributeRaycastBudget();
    EXPECT_EQ(systems[0]->GetCollisionBudget(), 10);
    EXPECT_EQ(systems[1]->GetCollisionBudget(), 90);

    // Quality 2 collides with the world on every fifth frame.
    systems[1]->GetModules().collision.quality = 2;
    std::string pattern;
    for (int frame = 0; frame < 10; ++frame)
    {
        ParticleSystem::DistributeRaycastBudget();
        // Each distribution stands for one frame, and an x marks a frame with rays. The fifth and
        // the tenth call get them, at indices 4 and 9.
        pattern += systems[1]->GetCollisionBudget() > 0 ? "x" : ".";
    }
    EXPECT_EQ(pattern, "....x....x");
    for (ParticleSystem* s : systems)
        s->GetStore().Resize(0);
}
}  // namespace
