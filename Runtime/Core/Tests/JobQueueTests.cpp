#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <sched.h>
#include <vector>

#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/JobRanges.h"
#include "Runtime/Core/Threads/JobSemaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Sanitizers.h"
#include "Runtime/Core/Threads/PlatformProcessor.h"
#include "Runtime/Core/Utilities/Time.h"

namespace
{
#if defined(VEXRA_THREAD_SANITIZER) || defined(VEXRA_ADDRESS_SANITIZER)
constexpr int kManyGroups = 10000;   // the sanitizers slow every atomic operation down
#else
constexpr int kManyGroups = 100000;
#endif

// Creates the global queue with a given worker count for one test.
class ScopedJobQueue
{
public:
    explicit ScopedJobQueue(int workers) { CreateJobQueue(workers); }
    ~ScopedJobQueue() { DestroyJobQueue(); }
};

void WaitUntil(const std::atomic<bool>& flag)
{
    while (!flag.load(std::memory_order_acquire))
        sched_yield();
}

void Noop(void*) {}

void CountJob(void* userData)
{
    static_cast<std::atomic<int>*>(userData)->fetch_add(1);
}

void WaitForGateJob(void* userData)
{
    WaitUntil(*static_cast<std::atomic<bool>*>(userData));
}

// Opens a gate when the scope ends, so that a failing check never leaves a worker blocked.
struct GateOpener
{
    std::atomic<bool>& gate;
    ~GateOpener() { gate.store(true); }
};

struct ThreadFacts
{
    std::atomic<int> runs{0};
    const char* name = nullptr;
    uint64_t tempAllocatorSize = 0;
    int32_t priority = -1;
    bool onMainThread = true;
};

void RecordThreadFacts(void* userData)
{
    ThreadFacts* facts = static_cast<ThreadFacts*>(userData);
    Thread* thread = Thread::GetCurrentThread();
    facts->name = Thread::GetCurrentThreadName();
    facts->tempAllocatorSize = thread != nullptr ? thread->GetTempAllocatorSize() : 0;
    facts->priority = thread != nullptr ? thread->GetPriority() : -1;
    facts->onMainThread = CurrentThreadIsMainThread();
    facts->runs.fetch_add(1);
}
}

TEST(JobQueueSetup, ProcessorAndWorkerCounts)
{
    const int32_t processors = GetProcessorCount();
    EXPECT_GE(processors, 1);
    EXPECT_EQ(processors, GetProcessorCount());

    const struct
    {
        int32_t processors;
        int32_t workers;
    } cases[] = {{0, 1}, {1, 1}, {2, 1}, {4, 3}, {9, 8}, {129, 128}, {200, 128}};
    for (const auto& c : cases)
        EXPECT_EQ(c.workers, ComputeJobQueueWorkerCount(c.processors)) << c.processors << " processors";

    EXPECT_FALSE(JobQueueExists());
    EXPECT_EQ(0, GetJobQueueThreadCount());
}

TEST(JobQueueSetup, WorkersAndBackgroundWorkersAreSetUpAsDesigned)
{
    ScopedJobQueue queue(3);
    ASSERT_TRUE(JobQueueExists());
    EXPECT_EQ(3, GetJobQueueThreadCount());
    EXPECT_STREQ("Vexra Job System", GetJobQueue()->GetName());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_STREQ("Worker Thread", GetJobQueue()->GetWorker(i).GetName());
        EXPECT_EQ(262144u, GetJobQueue()->GetWorker(i).GetTempAllocatorSize());
    }

    ThreadFacts worker;
    JobFence fence;
    ScheduleJob(fence, &RecordThreadFacts, &worker);
    JobFence::Sync(fence);
    EXPECT_TRUE(fence.IsEmpty());
    ASSERT_EQ(1, worker.runs.load());
    // A queued job may also be run by the waiting main thread; the workers' own facts are above.
    if (!worker.onMainThread)
    {
        EXPECT_STREQ("Worker Thread", worker.name);
        EXPECT_EQ(262144u, worker.tempAllocatorSize);
        EXPECT_EQ(kNormalPriority, worker.priority);
    }

    BackgroundWorker* background = GetBackgroundWorker();
    ASSERT_NE(nullptr, background);
    EXPECT_EQ(16, background->GetQueue().GetWorkerCount());
    EXPECT_STREQ("BackgroundWorker", background->GetQueue().GetWorker(0).GetName());
    EXPECT_EQ(32768u, background->GetQueue().GetWorker(0).GetTempAllocatorSize());
    EXPECT_EQ(kLowPriority, background->GetQueue().GetWorker(0).GetPriority());

    GetJobQueue()->SetThreadsPriority(kBelowNormalPriority);
    EXPECT_EQ(kBelowNormalPriority, GetJobQueue()->GetWorker(2).GetPriority());
}

TEST(JobSemaphore, CapsSignalsAtTheMaximumAndWakesSleepers)
{
    JobSemaphore semaphore(2);
    semaphore.Signal(5);
    EXPECT_EQ(2, semaphore.GetCount());
    semaphore.Wait();
    semaphore.Wait();   // neither blocks
    EXPECT_EQ(0, semaphore.GetCount());

    std::atomic<int> woken{0};
    std::pair<JobSemaphore*, std::atomic<int>*> args(&semaphore, &woken);
    Thread sleepers[2];
    for (Thread& t : sleepers)
    {
        t.Run(
            [](void* data) -> void* {
                auto* pair = static_cast<std::pair<JobSemaphore*, std::atomic<int>*>*>(data);
                pair->first->Wait();
                pair->second->fetch_add(1);
                return nullptr;
            },
            &args);
    }
    while (semaphore.GetCount() != -2)
        sched_yield();
    semaphore.Signal(1);
    while (woken.load() != 1)
        sched_yield();
    semaphore.Signal(8);   // -1 + 3: wakes the other sleeper and stops at the maximum
    for (Thread& t : sleepers)
        t.WaitForExit(false);
    EXPECT_EQ(2, woken.load());
    EXPECT_EQ(2, semaphore.GetCount());
}

// ---------------------------------------------------------------------------------------------
// Ranges

TEST(JobRanges, JobCountsAndSplits)
{
    EXPECT_EQ(8, ComputeJobCountForItems(1000, 10, 3));
    EXPECT_EQ(4, ComputeJobCountForItems(10, 3, 3));
    EXPECT_EQ(16, ComputeJobCountForItems(100000, 1, 127));
    EXPECT_EQ(1, ComputeJobCountForItems(1000, 10, 0));   // no workers
    EXPECT_EQ(0, ComputeJobCountForItems(1000, 0, 3));
    EXPECT_EQ(0, ComputeJobCountForItems(0, 10, 3));
    EXPECT_EQ(8, ComputeJobCountForItems(INT32_MAX, 2, 3));   // no overflow in the rounding

    struct Case
    {
        int32_t items, minimum, workers;
        std::vector<std::pair<int64_t, int64_t>> ranges;
    };
    const Case cases[] = {
        {1000, 10, 3, {{0, 125}, {125, 125}, {250, 125}, {375, 125}, {500, 125}, {625, 125}, {750, 125}, {875, 125}}},
        {10, 3, 3, {{0, 3}, {3, 3}, {6, 3}, {9, 1}}},
        {7, 100, 3, {{0, 7}}},
        {5, 1, 0, {{0, 5}}},
        {0, 10, 3, {}},
        {50, 0, 3, {}},
        {17, 1, 7, {{0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 2}, {14, 2}, {16, 1}}},
    };
    for (const Case& c : cases)
    {
        JobRange ranges[kMaxJobRanges] = {};
        const int32_t n = SplitJobRangesForWorkers(ranges, c.items, c.minimum, c.workers);
        ASSERT_EQ(static_cast<int32_t>(c.ranges.size()), n) << c.items << "/" << c.minimum << "/" << c.workers;
        for (int32_t i = 0; i < n; ++i)
        {
            EXPECT_EQ(c.ranges[i].first, ranges[i].startIndex);
            EXPECT_EQ(c.ranges[i].second, ranges[i].itemCount);
            EXPECT_EQ(n, ranges[i].rangeCount);
        }
    }
}

TEST(JobRanges, CompactingParallelOutputs)
{
    // Three ranges of 4 items; the jobs kept 2, 4 and 1 items at the front of their ranges.
    JobRange ranges[3] = {{0, 2, 3}, {4, 4, 3}, {8, 1, 3}};
    // Fill the gap after range 0 (indices 2 and 3) from the back.
    EXPECT_EQ(8, TakeLastRangeItem(ranges, 3, 0));
    EXPECT_EQ(7, TakeLastRangeItem(ranges, 3, 0));
    EXPECT_EQ(0, ranges[2].itemCount);
    EXPECT_EQ(3, ranges[1].itemCount);
    EXPECT_EQ(7, CompactedRangesEnd(ranges, 3));

    EXPECT_EQ(-1, TakeLastRangeItem(ranges, 3, 2));   // nothing above the last range
    JobRange empty[2] = {{0, 0, 2}, {5, 0, 2}};
    EXPECT_EQ(0, CompactedRangesEnd(empty, 2));
    EXPECT_EQ(-1, TakeLastRangeItem(empty, 2, 0));
}

TEST(JobRanges, SplitItemsIntoBlocks)
{
    JobBlockList blocks;
    blocks.blockCapacity = 4;
    auto added = SplitItemsIntoBlocks(blocks, 3, 7);
    EXPECT_EQ(0, added.first);
    EXPECT_EQ(1, added.second);
    added = SplitItemsIntoBlocks(blocks, 6, 9);   // 1 fills block 0, 4 make block 1, 1 starts block 2
    EXPECT_EQ(1, added.first);
    EXPECT_EQ(3, added.second);
    ASSERT_EQ(4u, blocks.ranges.size());
    const int64_t expected[4][3] = {{0, 3, 0}, {0, 1, 0}, {1, 4, 1}, {5, 1, 2}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(expected[i][0], blocks.ranges[i].startIndex);
        EXPECT_EQ(expected[i][1], blocks.ranges[i].itemCount);
        EXPECT_EQ(expected[i][2], blocks.ranges[i].rangeCount);
    }
    EXPECT_EQ((std::vector<int64_t>{7, 9, 9, 9}), blocks.owners);
    EXPECT_EQ((std::vector<int32_t>{2, 1, 1}), blocks.rangesPerBlock);
    EXPECT_EQ(0, SplitItemsIntoBlocks(blocks, 0, 1).second);
    JobBlockList noCapacity;
    EXPECT_EQ(0, SplitItemsIntoBlocks(noCapacity, 5, 1).second);
}

// ---------------------------------------------------------------------------------------------
// Groups, fences and waiting

namespace
{
struct GroupState
{
    std::atomic<int> jobs{0};
    std::atomic<int> combines{0};
    int jobsAtCombine = -1;
    GroupState* dependsOn = nullptr;
    std::atomic<int> dependencyViolations{0};
};

void GroupJob(void* userData, unsigned)
{
    GroupState* state = static_cast<GroupState*>(userData);
    if (state->dependsOn != nullptr && state->dependsOn->combines.load() != 1)
        state->dependencyViolations.fetch_add(1);
    state->jobs.fetch_add(1);
}

void GroupCombine(void* userData)
{
    GroupState* state = static_cast<GroupState*>(userData);
    state->jobsAtCombine = state->jobs.load();
    state->combines.fetch_add(1);
}
}

// Many groups of 10 jobs with a combine function, on one and on eight workers, through every
// scheduling path (queued, run at once, dispatcher, with dependencies). Fence slots are reused,
// so group records are recycled all the time while older fences are still being waited on.
TEST(JobQueueGroups, ManyGroupsRunEveryCombineExactlyOnce)
{
    for (int workers : {1, 8})
    {
        ScopedJobQueue queue(workers);
        std::unique_ptr<GroupState[]> states(new GroupState[kManyGroups]);
        constexpr int kSlots = 64;
        JobFence fences[kSlots];
        for (int i = 0; i < kManyGroups; ++i)
        {
            JobFence& fence = fences[i % kSlots];
            GroupState& state = states[i];
            if (i % 5 == 0 && i > 0)
            {
                // Depends on the previous group, whose fence sits in the previous slot.
                state.dependsOn = &states[i - 1];
                ScheduleJobForEachDepends(fence, &GroupJob, &state, 10, fences[(i - 1) % kSlots], &GroupCombine,
                                          i % 2 == 0 ? kJobModeQueue : kJobModeRunNow);
            }
            else if (i % 3 == 2)
            {
                JobBatchDispatcher dispatcher(kJobModeQueue, -1);
                dispatcher.ScheduleJobForEach(fence, &GroupJob, &state, 10, &GroupCombine);
            }
            else
            {
                ScheduleJobForEach(fence, &GroupJob, &state, 10, &GroupCombine,
                                   i % 2 == 0 ? kJobModeQueue : kJobModeRunNow);
            }
        }
        for (JobFence& fence : fences)
            JobFence::Sync(fence);
        EXPECT_EQ(0, GetJobQueue()->GetPendingJobCount());

        int wrong = 0;
        for (int i = 0; i < kManyGroups; ++i)
        {
            const GroupState& state = states[i];
            if (state.jobs.load() != 10 || state.combines.load() != 1 || state.jobsAtCombine != 10 ||
                state.dependencyViolations.load() != 0)
            {
                if (++wrong <= 5)
                    ADD_FAILURE() << "group " << i << " on " << workers << " workers: jobs " << state.jobs.load()
                                  << ", combines " << state.combines.load() << ", jobs at combine "
                                  << state.jobsAtCombine << ", dependency violations "
                                  << state.dependencyViolations.load();
            }
        }
        EXPECT_EQ(0, wrong) << workers << " workers";
    }
}

namespace
{
struct HelpingContext
{
    JobFence* waitFor = nullptr;
    ThreadID waiterThread{};
    std::atomic<int> jobsOnWaiterThread{0};
    std::atomic<int> jobs{0};
    std::atomic<bool> done{false};
};

void RecordHelpedJob(void* userData)
{
    HelpingContext* context = static_cast<HelpingContext*>(userData);
    if (Thread::EqualsCurrentThreadID(context->waiterThread))
        context->jobsOnWaiterThread.fetch_add(1);
    context->jobs.fetch_add(1);
}

void RecordHelpedForEachJob(void* userData, unsigned)
{
    RecordHelpedJob(userData);
}

// Runs on the only worker and waits for a fence: that work can only get done by this thread.
void WaitOnOtherFenceJob(void* userData)
{
    HelpingContext* context = static_cast<HelpingContext*>(userData);
    context->waiterThread = Thread::CurrentThreadID();
    JobFence::Sync(*context->waitFor);
    context->done.store(true);
}

void ScheduleAndWaitJob(void* userData)
{
    HelpingContext* context = static_cast<HelpingContext*>(userData);
    context->waiterThread = Thread::CurrentThreadID();
    JobFence inner;
    ScheduleJobForEach(inner, &RecordHelpedForEachJob, context, 10, nullptr, kJobModeRunNow);
    JobFence::Sync(inner);
    context->done.store(true);
}
}

TEST(JobQueueGroups, WaitingJobRunsTheWorkItWaitsFor)
{
    ScopedJobQueue queue(1);

    // The awaited job is pending (its dispatcher has not kicked it): the waiting job starts it.
    {
        HelpingContext context;
        JobFence awaited;
        JobBatchDispatcher dispatcher(kJobModeQueue, -1);
        dispatcher.ScheduleJob(awaited, &RecordHelpedJob, &context);
        context.waitFor = &awaited;
        JobFence waiter;
        ScheduleJob(waiter, &WaitOnOtherFenceJob, &context);
        // Not Sync on the main thread: that could run the waiting job here.
        WaitUntil(context.done);
        EXPECT_EQ(1, context.jobs.load());
        EXPECT_EQ(1, context.jobsOnWaiterThread.load());
        JobFence::Sync(waiter);
    }

    // The awaited jobs are ready to run while the only worker waits for them.
    {
        HelpingContext context;
        JobFence waiter;
        ScheduleJob(waiter, &ScheduleAndWaitJob, &context);
        WaitUntil(context.done);
        EXPECT_EQ(10, context.jobs.load());
        EXPECT_EQ(10, context.jobsOnWaiterThread.load());
        JobFence::Sync(waiter);
    }
}

TEST(JobQueueGroups, FenceStaysDoneAfterItsRecordIsReused)
{
    ScopedJobQueue queue(1);
    JobFence first;
    ScheduleJob(first, &Noop, nullptr, kJobModeRunNow);
    const JobFence stale = first;
    JobFence::Sync(first);
    EXPECT_TRUE(IsJobFenceDone(stale));

    // Keep scheduling blocked jobs until one of them gets the finished group's record (the
    // thread that finished it may still be on its way to returning it to the pool).
    std::atomic<bool> gate{false};
    std::vector<JobFence> blocked;
    GateOpener opener{gate};
    size_t reusedAt = SIZE_MAX;
    for (int attempt = 0; attempt < 200 && reusedAt == SIZE_MAX; ++attempt)
    {
        blocked.emplace_back();
        ScheduleJob(blocked.back(), &WaitForGateJob, &gate);
        if (blocked.back().group == stale.group)
            reusedAt = blocked.size() - 1;
        else
            Thread::Sleep(0.001);
    }
    ASSERT_NE(SIZE_MAX, reusedAt) << "the finished group's record was never reused";
    EXPECT_NE(stale.tag, blocked[reusedAt].tag);
    EXPECT_FALSE(IsJobFenceDone(blocked[reusedAt]));
    EXPECT_TRUE(IsJobFenceDone(stale));
    WaitForJobFence(stale);   // returns at once although the record is in use again

    // A job that depends on the stale fence does not wait for the record's new use.
    std::atomic<int> ran{0};
    JobFence dependent;
    ScheduleJobDepends(dependent, &CountJob, &ran, stale, kJobModeRunNow);
    JobFence::Sync(dependent);
    EXPECT_EQ(1, ran.load());
    EXPECT_FALSE(IsJobFenceDone(blocked[reusedAt]));

    gate.store(true);
    for (JobFence& fence : blocked)
        JobFence::Sync(fence);
    EXPECT_TRUE(IsJobFenceDone(blocked[reusedAt]));
}

namespace
{
struct OrderLog
{
    std::atomic<int> next{0};
    int order[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};
struct OrderedJob
{
    OrderLog* log;
    int id;
    std::atomic<bool>* gate;
};
void RecordOrder(void* userData)
{
    OrderedJob* job = static_cast<OrderedJob*>(userData);
    if (job->gate != nullptr)
        WaitUntil(*job->gate);
    job->log->order[job->id] = job->log->next.fetch_add(1);
}
}

TEST(JobQueueGroups, DependentJobsRunAfterTheirDependency)
{
    ScopedJobQueue queue(4);

    // A chain: C after B after A, with A held back until the others are scheduled.
    {
        OrderLog log;
        std::atomic<bool> gate{false};
        OrderedJob a{&log, 0, &gate}, b{&log, 1, nullptr}, c{&log, 2, nullptr};
        JobFence fa, fb, fc;
        ScheduleJob(fa, &RecordOrder, &a);
        ScheduleJobDepends(fb, &RecordOrder, &b, fa);
        ScheduleJobDepends(fc, &RecordOrder, &c, fb, kJobModeRunNow);
        EXPECT_FALSE(IsJobFenceDone(fc));
        gate.store(true);
        JobFence::Sync(fc);
        EXPECT_TRUE(IsJobFenceDone(fa));
        EXPECT_TRUE(IsJobFenceDone(fb));
        EXPECT_EQ(0, log.order[0]);
        EXPECT_EQ(1, log.order[1]);
        EXPECT_EQ(2, log.order[2]);
        JobFence::Sync(fa);
        JobFence::Sync(fb);
    }

    // A dependency that nobody kicked is started by the dependent job.
    {
        OrderLog log;
        OrderedJob a{&log, 0, nullptr}, b{&log, 1, nullptr};
        JobFence fa, fb;
        JobBatchDispatcher dispatcher(kJobModeQueue, -1);
        dispatcher.ScheduleJob(fa, &RecordOrder, &a);
        ScheduleJobDepends(fb, &RecordOrder, &b, fa);
        JobFence::Sync(fb);
        EXPECT_TRUE(IsJobFenceDone(fa));
        EXPECT_EQ(0, log.order[0]);
        EXPECT_EQ(1, log.order[1]);
        EXPECT_EQ(1, dispatcher.GetPendingJobs());   // still not kicked; the destructor does that
    }

    // Scheduling into a fence first finishes the job it held; a job may depend on its own fence.
    {
        OrderLog log;
        std::atomic<bool> gate{false};
        OrderedJob a{&log, 0, &gate}, b{&log, 1, nullptr};
        JobFence fence;
        ScheduleJob(fence, &RecordOrder, &a);
        gate.store(true);
        ScheduleJobDepends(fence, &RecordOrder, &b, fence);
        EXPECT_EQ(0, log.order[0]);
        JobFence::Sync(fence);
        EXPECT_EQ(1, log.order[1]);
    }
}

TEST(JobQueueGroups, DifferentJobsEmptyGroupsAndNoQueue)
{
    {
        ScopedJobQueue queue(2);
        std::atomic<int> first{0}, second{0};
        const JobFunctionAndData jobs[3] = {{&CountJob, &first}, {&CountJob, &second}, {&CountJob, &first}};
        JobFence fence;
        ScheduleDifferentJobs(fence, jobs, 3, JobFence());
        JobFence::Sync(fence);
        EXPECT_EQ(2, first.load());
        EXPECT_EQ(1, second.load());

        ScheduleDifferentJobs(fence, jobs, 0, JobFence());
        EXPECT_TRUE(fence.IsEmpty());

        // A for-each over nothing still runs its combine, at once.
        GroupState state;
        ScheduleJobForEach(fence, &GroupJob, &state, 0, &GroupCombine);
        EXPECT_TRUE(fence.IsEmpty());
        EXPECT_EQ(1, state.combines.load());
        EXPECT_EQ(0, state.jobsAtCombine);
    }

    // Without a queue the work runs on the calling thread and the fence stays empty.
    ASSERT_FALSE(JobQueueExists());
    GroupState state;
    JobFence fence;
    ScheduleJobForEach(fence, &GroupJob, &state, 4, &GroupCombine);
    EXPECT_TRUE(fence.IsEmpty());
    EXPECT_EQ(4, state.jobsAtCombine);
    std::atomic<int> count{0};
    ScheduleJob(fence, &CountJob, &count);
    EXPECT_EQ(1, count.load());
    EXPECT_FALSE(JobQueue::ExecuteOneJob());
}

// Workers start only as scheduled work needs them, never more than the queue has, and a queue
// nothing is scheduled on shuts down without having started a thread. The jobs hold their
// workers at a gate and the workers never spin, so each schedule starts as many new workers as it
// would otherwise wake. One more may start by the time the count is read: the worker that takes a
// group of several jobs from the queue pushes the rest as ready jobs and signals for them again
// (a worker woken for them may have looked before they were visible), and on a loaded machine that
// can happen before the scheduling thread reads the count.
TEST(JobQueueSetup, WorkersStartAsScheduledWorkNeedsThem)
{
    struct Case
    {
        int32_t workers;
        std::vector<int32_t> groupSizes;     // scheduled one after the other
        std::vector<int32_t> startedAfter;   // workers started after each schedule
    };
    const Case cases[] = {
        {4, {}, {}},
        {4, {1}, {1}},
        {4, {1, 2, 1, 3}, {1, 3, 4, 4}},
        {3, {10}, {3}},
        {2, {1, 1, 1}, {1, 2, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, " << c.groupSizes.size() << " groups");
        JobQueue queue(c.workers, "Start Test", "Start Worker", 0, kNormalPriority, 0);
        EXPECT_EQ(0, queue.GetStartedWorkerCount());
        std::atomic<bool> gate{false};
        {
            GateOpener opener{gate};
            int32_t resignalled = 0;   // groups so far whose rest may signal again
            for (size_t g = 0; g < c.groupSizes.size(); ++g)
            {
                JobGroup* group = queue.CreateGroup(c.groupSizes[g], nullptr, 0);
                for (JobRecord* record = static_cast<JobRecord*>(group->head.LoadFirst()); record != nullptr;
                     record = record->GetNextRecord())
                {
                    record->function = &WaitForGateJob;
                    record->userData = &gate;
                }
                queue.ScheduleGroup(group, kJobModeQueue);
                const int32_t started = queue.GetStartedWorkerCount();
                resignalled += c.groupSizes[g] > 1 ? 1 : 0;
                EXPECT_GE(started, c.startedAfter[g]) << "after group " << g;
                EXPECT_LE(started, std::min(c.workers, c.startedAfter[g] + resignalled)) << "after group " << g;
            }
        }
        queue.Shutdown(JobQueue::kQuitWhenIdle);
        EXPECT_EQ(0, queue.GetPendingJobCount());
    }
}

// Workers that spin before sleeping, or sleep at once, must pick up every job whether it comes
// while they spin, while they sleep or just as they stop spinning. The scheduling thread only
// watches a counter (it never helps), so a lost wake-up leaves jobs unrun.
TEST(JobQueueGroups, IdleWorkersPickUpEveryJobWhetherSpinningOrAsleep)
{
    struct Case
    {
        int32_t workers;
        int32_t idleSpinMicroseconds;
        double pauseBetweenWaves;   // seconds; longer than the spin puts the workers to sleep
    };
    const Case cases[] = {
        {1, 0, 0.002}, {4, 0, 0.002},            // sleep at once
        {1, 50, 0.002}, {4, 50, 0.002},          // spin, then sleep between waves
        {2, 50, 0.00005}, {4, 50, 0.0},          // waves come around the end of the spin
        {3, 1000000, 0.001},                     // spin through the whole test
    };
    constexpr int kWaves = 20;
    constexpr int kJobsPerWave = 50;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "workers " << c.workers << ", spin " << c.idleSpinMicroseconds << " us");
        JobQueue queue(c.workers, "Spin Test", "Spin Worker", 0, kNormalPriority, c.idleSpinMicroseconds);
        std::atomic<int> count{0};
        int expected = 0;
        for (int wave = 0; wave < kWaves; ++wave)
        {
            // Single jobs and one group per wave.
            for (int i = 0; i < kJobsPerWave; ++i)
            {
                JobGroup* group = queue.CreateGroup(1, nullptr, 0);
                JobRecord* record = static_cast<JobRecord*>(group->head.LoadFirst());
                record->function = &CountJob;
                record->userData = &count;
                queue.ScheduleGroup(group, (i & 1) != 0 ? kJobModeRunNow : kJobModeQueue);
            }
            JobGroup* group = queue.CreateGroup(c.workers * 2, nullptr, 0);
            for (JobRecord* record = static_cast<JobRecord*>(group->head.LoadFirst()); record != nullptr;
                 record = record->GetNextRecord())
            {
                record->function = &CountJob;
                record->userData = &count;
            }
            queue.ScheduleGroup(group, kJobModeQueue);
            expected += kJobsPerWave + c.workers * 2;
            // Liveness only: generous enough never to trip on a loaded machine.
            const double deadline = GetTimeSinceStartup() + 30.0;
            while (count.load() != expected && GetTimeSinceStartup() < deadline)
                sched_yield();
            ASSERT_EQ(expected, count.load()) << "wave " << wave;
            if (c.pauseBetweenWaves > 0.0)
                Thread::Sleep(c.pauseBetweenWaves);
        }
        EXPECT_EQ(0, queue.GetPendingJobCount());
        queue.Shutdown(JobQueue::kQuitImmediately);
    }
}

namespace
{
// Holds its worker until every job of its group has started (or a generous deadline passes).
struct Rendezvous
{
    int32_t expected = 0;
    std::atomic<int> arrived{0};
    std::atomic<int> metAll{0};
    std::atomic<int> finished{0};
};

void RendezvousJob(void* userData)
{
    Rendezvous& r = *static_cast<Rendezvous*>(userData);
    r.arrived.fetch_add(1);
    const double deadline = GetTimeSinceStartup() + 20.0;
    while (r.arrived.load() < r.expected && GetTimeSinceStartup() < deadline)
        sched_yield();
    if (r.arrived.load() >= r.expected)
        r.metAll.fetch_add(1);
    r.finished.fetch_add(1);
}

void ScheduleJobsOn(JobQueue& queue, int32_t count, JobFunc function, void* userData)
{
    JobGroup* group = queue.CreateGroup(count, nullptr, 0);
    for (JobRecord* record = static_cast<JobRecord*>(group->head.LoadFirst()); record != nullptr;
         record = record->GetNextRecord())
    {
        record->function = function;
        record->userData = userData;
    }
    queue.ScheduleGroup(group, kJobModeQueue);
}
}  // namespace

// Scheduling wakes one sleeping worker and the woken worker wakes the others: a group whose jobs
// can only finish together (each waits for all to have started) must still get a worker per job
// when every worker sleeps. The scheduling thread never helps with this queue's jobs.
TEST(JobQueueGroups, SleepingWorkersAllWakeForAGroupThatNeedsThem)
{
    for (const int32_t workers : {2, 4})
    {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        JobQueue queue(workers, "Wake Test", "Wake Worker", 0, kNormalPriority, 0);
        std::atomic<int> count{0};
        ScheduleJobsOn(queue, workers, &CountJob, &count);   // starts every worker
        for (int wave = 0; wave < 3; ++wave)
        {
            while (queue.GetPendingJobCount() != 0)
                sched_yield();
            Thread::Sleep(0.01);   // the workers (which never spin) go to sleep
            Rendezvous r;
            r.expected = workers;
            ScheduleJobsOn(queue, workers, &RendezvousJob, &r);
            while (r.finished.load() != workers)
                sched_yield();
            EXPECT_EQ(workers, r.metAll.load()) << "wave " << wave;
        }
        queue.Shutdown(JobQueue::kQuitWhenIdle);
        EXPECT_EQ(workers, count.load());
    }
}

// Announced work wakes as many sleeping workers as it names (the queue's count at most) and keeps
// them spinning until its time has passed, so that the work finds them awake; a queue whose
// workers never spin ignores it, and a queue whose workers have not started starts them.
TEST(JobQueueGroups, ExpectedWorkWakesWorkersThatSpinUntilItComes)
{
    struct Case
    {
        int32_t workers;
        int32_t idleSpinMicroseconds;
        int32_t expectedWorkers;
        int32_t spinningAfter;   // workers spinning once the woken ones are up
    };
    const Case cases[] = {
        {4, 50, 3, 3},
        {4, 50, 100, 4},   // clamped to the worker count
        {2, 50, 0, 0},     // nothing announced
        {3, 0, 3, 0},      // workers that never spin are not woken for it
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, spin " << c.idleSpinMicroseconds << " us, expect "
                                        << c.expectedWorkers);
        JobQueue queue(c.workers, "Expect Test", "Expect Worker", 0, kNormalPriority, c.idleSpinMicroseconds);
        // Unstarted workers start for announced work; then they go to sleep.
        queue.ExpectWork(c.expectedWorkers, 1);
        EXPECT_EQ(c.idleSpinMicroseconds > 0 ? std::min(c.expectedWorkers, c.workers) : 0, queue.GetStartedWorkerCount());
        std::atomic<int> count{0};
        ScheduleJobsOn(queue, c.workers, &CountJob, &count);   // starts every worker
        while (count.load() != c.workers)
            sched_yield();
        // Liveness bounds only: generous enough never to trip on a loaded machine (a worker
        // descheduled in its spin counts as spinning until it runs again). No worker spinning at
        // one moment is not enough: one that has just run its job starts its spin after it.
        const double idleDeadline = GetTimeSinceStartup() + 10.0;
        while (queue.GetSleepingWorkerCount() != queue.GetStartedWorkerCount() && GetTimeSinceStartup() < idleDeadline)
            Thread::Sleep(0.001);
        ASSERT_EQ(queue.GetStartedWorkerCount(), queue.GetSleepingWorkerCount());
        ASSERT_EQ(0, queue.GetSpinningWorkerCount());

        queue.ExpectWork(c.expectedWorkers, 20 * 1000 * 1000);
        const double deadline = GetTimeSinceStartup() + 10.0;
        while (queue.GetSpinningWorkerCount() < c.spinningAfter && GetTimeSinceStartup() < deadline)
            sched_yield();
        EXPECT_EQ(c.spinningAfter, queue.GetSpinningWorkerCount());
        // The spinning workers run the work when it comes, and spin again.
        Rendezvous r;
        r.expected = c.spinningAfter;
        if (c.spinningAfter > 0)
        {
            ScheduleJobsOn(queue, c.spinningAfter, &RendezvousJob, &r);
            while (r.finished.load() != c.spinningAfter)
                sched_yield();
            EXPECT_EQ(c.spinningAfter, r.metAll.load());
        }
        queue.Shutdown(JobQueue::kQuitImmediately);
    }
}

namespace
{
// Waits (a generous liveness bound) until every started worker of the queue sleeps; true when they do.
bool AllWorkersAsleepWithin(const JobQueue& queue, double seconds)
{
    const double deadline = GetTimeSinceStartup() + seconds;
    while (queue.GetSleepingWorkerCount() != queue.GetStartedWorkerCount() && GetTimeSinceStartup() < deadline)
        Thread::Sleep(0.001);
    return queue.GetSleepingWorkerCount() == queue.GetStartedWorkerCount();
}
}  // namespace

// Idle workers spin only while work is expected soon. A worker woken with nothing to do goes back
// to sleep at once, long before the queue's spin time (10 s) has passed; workers that spun for
// announced work go to sleep once it has come and run out, long before the announcement's time
// (20 s) has passed. What they spun and slept shows in the idle statistics.
TEST(JobQueueGroups, IdleWorkersSleepOnceNoMoreWorkIsExpected)
{
    struct Case
    {
        const char* what;
        int32_t workers;
        int32_t idleSpinMicroseconds;
        bool announced;   // a group comes as work announced with ExpectWork; else a wake-up for nothing
    };
    const Case cases[] = {
        {"woken with nothing to do", 3, 10 * 1000 * 1000, false},
        {"spinning for announced work", 3, 50, true},
        {"one worker spinning for announced work", 1, 50, true},
    };
    constexpr double kBoundSeconds = 5.0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        JobQueue queue(c.workers, "Idle Test", "Idle Worker", 0, kNormalPriority, c.idleSpinMicroseconds);
        std::atomic<int> count{0};
        ScheduleJobsOn(queue, c.workers, &CountJob, &count);   // starts every worker
        while (count.load() != c.workers)
            sched_yield();
        ASSERT_TRUE(AllWorkersAsleepWithin(queue, kBoundSeconds)) << "after the workers' first jobs";

        const JobQueueIdleStatistics before = queue.GetIdleStatistics();
        if (c.announced)
        {
            queue.ExpectWork(c.workers, 20 * 1000 * 1000);
            const double deadline = GetTimeSinceStartup() + kBoundSeconds;
            while (queue.GetSpinningWorkerCount() < c.workers && GetTimeSinceStartup() < deadline)
                sched_yield();
            ASSERT_EQ(c.workers, queue.GetSpinningWorkerCount());
            // Jobs that can only finish together: every worker takes part.
            Rendezvous r;
            r.expected = c.workers;
            ScheduleJobsOn(queue, c.workers, &RendezvousJob, &r);
            while (r.finished.load() != c.workers)
                sched_yield();
            EXPECT_EQ(c.workers, r.metAll.load());
        }
        else
        {
            // Announced work whose time is up at once: a wake-up that brings nothing.
            queue.ExpectWork(c.workers, 1);
            const double deadline = GetTimeSinceStartup() + kBoundSeconds;
            while (queue.GetSleepingWorkerCount() == queue.GetStartedWorkerCount() && GetTimeSinceStartup() < deadline)
                sched_yield();
        }
        EXPECT_TRUE(AllWorkersAsleepWithin(queue, kBoundSeconds)) << "after the wake-up";

        const JobQueueIdleStatistics after = queue.GetIdleStatistics();
        EXPECT_GE(after.workerSleeps - before.workerSleeps, static_cast<uint64_t>(c.announced ? c.workers : 1));
        if (c.announced)
        {
            EXPECT_GE(after.workerSpins - before.workerSpins, static_cast<uint64_t>(c.workers));
            EXPECT_GT(after.workerSpinNanoseconds, before.workerSpinNanoseconds);
        }
        EXPECT_LT(after.workerSpinNanoseconds - before.workerSpinNanoseconds,
                  static_cast<int64_t>(c.workers * kBoundSeconds * 1e9));
        queue.Shutdown(JobQueue::kQuitImmediately);
    }
}

// While jobs keep coming one by one the workers stay awake from job to job and take them as
// they come: a burst pays no wake-up per job. The scheduling thread never helps with this
// queue's jobs, and the spin time (1 s) is far above any gap of the burst.
TEST(JobQueueGroups, WorkersStayAwakeWhileJobsKeepComing)
{
    constexpr int32_t kWorkers = 2;
    constexpr int kJobs = 2000;
    JobQueue queue(kWorkers, "Flow Test", "Flow Worker", 0, kNormalPriority, 1000 * 1000);
    std::atomic<int> count{0};
    for (int i = 0; i < kJobs; ++i)
        ScheduleJobsOn(queue, 1, &CountJob, &count);
    const double deadline = GetTimeSinceStartup() + 30.0;
    while (count.load() != kJobs && GetTimeSinceStartup() < deadline)
        sched_yield();
    ASSERT_EQ(kJobs, count.load());
    // Going to sleep after each job sleeps hundreds of times here. A worker still sleeps now and
    // then: before it has seen work come, and when woken while the other one, between two jobs,
    // did not count as spinning yet (often under the sanitizers, which slow the scheduling).
    EXPECT_LE(queue.GetIdleStatistics().workerSleeps, static_cast<uint64_t>(kJobs / 10));
    queue.Shutdown(JobQueue::kQuitImmediately);
}

// Workers keep the records and groups they recycle for a while before handing them to the
// shared pools: jobs that schedule jobs from workers, over queues made and destroyed again,
// must see every record come back (the sanitizer build reports what is lost).
TEST(JobQueueGroups, JobsScheduledFromWorkersAcrossQueueLifetimes)
{
    struct Nested
    {
        std::atomic<int> count{0};
        int children = 0;
    };
    const int childCounts[] = {1, 31, 32, 33, 500};   // around the length of a worker's hand-over
    for (int children : childCounts)
    {
        SCOPED_TRACE(testing::Message() << children << " children");
        ScopedJobQueue queue(3);
        Nested nested;
        nested.children = children;
        JobFence parents[4];
        for (JobFence& parent : parents)
        {
            ScheduleJob(parent, [](void* data) {
                Nested* n = static_cast<Nested*>(data);
                std::vector<JobFence> fences(static_cast<size_t>(n->children));
                for (JobFence& fence : fences)
                    ScheduleJob(fence, &CountJob, &n->count);
                for (JobFence& fence : fences)
                    JobFence::Sync(fence);
            }, &nested);
        }
        for (JobFence& parent : parents)
            JobFence::Sync(parent);
        EXPECT_EQ(4 * children, nested.count.load());
    }
}

// The main thread takes the shared pools' records and groups as whole chains and draws on them:
// bursts from the main thread over queues made and destroyed again (the pools going with the
// last queue) must run every job and hand every record back (the sanitizer build reports a
// record used after its pool was released, or lost).
TEST(JobQueueGroups, MainThreadBurstsAcrossQueueLifetimes)
{
    const int burstSizes[] = {1, 2, 33, 1000, 5000};
    for (int round = 0; round < 2; ++round)
    {
        for (int jobs : burstSizes)
        {
            SCOPED_TRACE(testing::Message() << jobs << " jobs, round " << round);
            ScopedJobQueue queue(2);
            std::atomic<int> count{0};
            std::vector<JobFence> fences(static_cast<size_t>(jobs));
            for (int wave = 0; wave < 3; ++wave)
            {
                for (JobFence& fence : fences)
                    ScheduleJob(fence, &CountJob, &count);
                for (JobFence& fence : fences)
                    JobFence::Sync(fence);
            }
            EXPECT_EQ(3 * jobs, count.load());
            EXPECT_EQ(0, GetJobQueue()->GetPendingJobCount());
        }
    }
}

TEST(JobQueueGroups, MainThreadWaitsForWorkOnOtherThreads)
{
    ScopedJobQueue queue(2);
    // The main thread finds nothing to run (the only job is held by a worker) and sleeps until
    // the worker finishes the group.
    std::atomic<bool> gate{false};
    GateOpener gateOpener{gate};
    std::atomic<bool> started{false};
    struct Context
    {
        std::atomic<bool>* gate;
        std::atomic<bool>* started;
    } context{&gate, &started};
    JobFence fence;
    ScheduleJob(fence, [](void* data) {
        Context* c = static_cast<Context*>(data);
        c->started->store(true);
        WaitUntil(*c->gate);
    }, &context);
    WaitUntil(started);
    Thread opener;
    opener.Run([](void* data) -> void* {
        Thread::Sleep(0.02);
        static_cast<std::atomic<bool>*>(data)->store(true);
        return nullptr;
    }, &gate);
    JobFence::Sync(fence);
    EXPECT_TRUE(gate.load());
    opener.WaitForExit(false);

    // Run-at-once work waited for from the main thread.
    std::atomic<int> count{0};
    ScheduleJob(fence, &CountJob, &count, kJobModeRunNow);
    JobFence::Sync(fence);
    EXPECT_EQ(1, count.load());
    EXPECT_TRUE(IsJobFenceDone(fence));
}

TEST(JobQueueGroups, FenceBatches)
{
    ScopedJobQueue queue(2);
    GroupState states[3];
    JobFence fence;
    BeginFenceBatch(fence, 1);   // grows to hold all three
    EXPECT_FALSE(fence.IsEmpty());
    for (GroupState& state : states)
        ScheduleJobForEachIntoBatch(fence, &GroupJob, &state, 5, JobFence(), &GroupCombine);
    EndFenceBatch(fence);
    ASSERT_FALSE(fence.IsBatch());
    JobFence::Sync(fence);
    for (GroupState& state : states)
    {
        EXPECT_EQ(5, state.jobs.load());
        EXPECT_EQ(1, state.combines.load());
    }

    // A batch may also be waited for directly.
    GroupState more[2];
    BeginFenceBatch(fence, 4);
    for (GroupState& state : more)
        ScheduleJobForEachIntoBatch(fence, &GroupJob, &state, 3, JobFence(), &GroupCombine);
    JobFence::Sync(fence);
    EXPECT_TRUE(fence.IsEmpty());
    for (GroupState& state : more)
        EXPECT_EQ(1, state.combines.load());

    // An empty batch ends as an empty fence.
    BeginFenceBatch(fence, 2);
    EndFenceBatch(fence);
    EXPECT_TRUE(fence.IsEmpty());
}

TEST(JobQueueGroups, DispatcherKicksAtItsMaximum)
{
    ScopedJobQueue queue(2);
    std::atomic<int> count{0};
    JobFence fences[5];
    {
        JobBatchDispatcher dispatcher(kJobModeQueue, 3);
        dispatcher.ScheduleJob(fences[0], &CountJob, &count);
        dispatcher.ScheduleJob(fences[1], &CountJob, &count);
        EXPECT_EQ(2, dispatcher.GetPendingJobs());
        dispatcher.ScheduleJob(fences[2], &CountJob, &count);
        EXPECT_EQ(0, dispatcher.GetPendingJobs());   // kicked
        JobFence::Sync(fences[2]);
        dispatcher.ScheduleJob(fences[3], &CountJob, &count);
        dispatcher.ScheduleJob(fences[4], &CountJob, &count);
    }   // the rest is kicked here
    for (JobFence& fence : fences)
        JobFence::Sync(fence);
    EXPECT_EQ(5, count.load());

    JobBatchDispatcher byWorkers;   // -2: the worker count
    byWorkers.ScheduleJob(fences[0], &CountJob, &count);
    EXPECT_EQ(1, byWorkers.GetPendingJobs());
    byWorkers.ScheduleJob(fences[1], &CountJob, &count);
    EXPECT_EQ(0, byWorkers.GetPendingJobs());
    JobFence::Sync(fences[0]);
    JobFence::Sync(fences[1]);
    EXPECT_EQ(7, count.load());
}

// ---------------------------------------------------------------------------------------------
// Background worker

namespace
{
struct MainThreadLog
{
    std::vector<int> values;
    bool allOnMainThread = true;
};
struct MainThreadItem
{
    MainThreadLog* log;
    int value;
};
void AppendOnMainThread(void* userData)
{
    MainThreadItem* item = static_cast<MainThreadItem*>(userData);
    item->log->values.push_back(item->value);
    item->log->allOnMainThread = item->log->allOnMainThread && CurrentThreadIsMainThread();
}
struct BackgroundContext
{
    ThreadFacts facts;
    MainThreadItem items[3];
};
void BackgroundJob(void* userData)
{
    BackgroundContext* context = static_cast<BackgroundContext*>(userData);
    RecordThreadFacts(&context->facts);
    for (MainThreadItem& item : context->items)
        GetBackgroundWorker()->ScheduleMainThreadJob(&AppendOnMainThread, &item);
}
}

TEST(BackgroundWorker, RunsJobsAndQueuesWorkForTheMainThread)
{
    ScopedJobQueue queue(1);
    MainThreadLog log;
    BackgroundContext context{{}, {{&log, 1}, {&log, 2}, {&log, 3}}};
    JobFence fence = GetBackgroundWorker()->ScheduleJob(&BackgroundJob, &context);
    JobFence::Sync(fence);
    ASSERT_EQ(1, context.facts.runs.load());
    // The waiting main thread never runs it itself.
    EXPECT_FALSE(context.facts.onMainThread);
    EXPECT_STREQ("BackgroundWorker", context.facts.name);
    EXPECT_EQ(32768u, context.facts.tempAllocatorSize);
    EXPECT_EQ(kLowPriority, context.facts.priority);
    EXPECT_TRUE(log.values.empty());
    // It counts off its own queue.
    EXPECT_EQ(0, GetBackgroundWorker()->GetQueue().GetPendingJobCount());
    EXPECT_EQ(0, GetJobQueue()->GetPendingJobCount());
    GetBackgroundWorker()->ExecuteMainThreadJobs();
    EXPECT_EQ((std::vector<int>{1, 2, 3}), log.values);
    EXPECT_TRUE(log.allOnMainThread);
    GetBackgroundWorker()->ExecuteMainThreadJobs();
    EXPECT_EQ(3u, log.values.size());

    // A background job after a job of the global queue.
    OrderLog order;
    std::atomic<bool> gate{false};
    OrderedJob first{&order, 0, &gate}, second{&order, 1, nullptr};
    JobFence globalFence;
    ScheduleJob(globalFence, &RecordOrder, &first);
    JobFence backgroundFence = GetBackgroundWorker()->ScheduleJob(&RecordOrder, &second, globalFence);
    gate.store(true);
    JobFence::Sync(backgroundFence);
    JobFence::Sync(globalFence);
    EXPECT_EQ(0, order.order[0]);
    EXPECT_EQ(1, order.order[1]);
    EXPECT_EQ(0, GetBackgroundWorker()->GetQueue().GetPendingJobCount());
    EXPECT_EQ(0, GetJobQueue()->GetPendingJobCount());
}

// Background jobs run on the background worker's own threads at their low priority, also when the
// main thread waits for one that no background thread has started yet: the waiting thread hands
// the group to the background queue instead of running it itself on the global queue.
TEST(BackgroundWorker, SyncOnAPendingBackgroundFenceLeavesTheJobToTheBackgroundThreads)
{
    ScopedJobQueue queue(1);
    BackgroundWorker& background = *GetBackgroundWorker();
    // Every background thread busy, so that the job stays pending until someone starts it.
    std::atomic<bool> gate{false};
    GateOpener gateOpener{gate};
    std::atomic<int> blocking{0};
    struct Blocker
    {
        std::atomic<bool>* gate;
        std::atomic<int>* blocking;
    } blocker{&gate, &blocking};
    JobFence blockers[BackgroundWorker::kThreadCount];
    for (JobFence& fence : blockers)
        fence = background.ScheduleJob(
            [](void* userData) {
                Blocker* b = static_cast<Blocker*>(userData);
                b->blocking->fetch_add(1);
                WaitUntil(*b->gate);
            },
            &blocker);
    while (blocking.load() < BackgroundWorker::kThreadCount)
        sched_yield();

    ThreadFacts facts;
    JobFence fence = background.ScheduleJob(&RecordThreadFacts, &facts);
    ASSERT_EQ(static_cast<uint32_t>(fence.group->head.LoadTag()), fence.tag - 2);   // pending
    // Once the waiting thread has taken the job out of its pending state, the blockers end.
    struct Opener
    {
        JobFence fence;
        std::atomic<bool>* gate;
    } opener{fence, &gate};
    Thread openerThread;
    openerThread.Run(
        [](void* userData) -> void* {
            Opener* o = static_cast<Opener*>(userData);
            while (static_cast<uint32_t>(o->fence.group->head.LoadTag()) == o->fence.tag - 2)
                sched_yield();
            o->gate->store(true);
            return nullptr;
        },
        &opener);
    JobFence::Sync(fence);
    openerThread.WaitForExit(false);
    for (JobFence& blockerFence : blockers)
        JobFence::Sync(blockerFence);

    ASSERT_EQ(1, facts.runs.load());
    EXPECT_FALSE(facts.onMainThread);
    EXPECT_STREQ("BackgroundWorker", facts.name);
    EXPECT_EQ(kLowPriority, facts.priority);
    EXPECT_EQ(0, background.GetQueue().GetPendingJobCount());
    EXPECT_EQ(0, GetJobQueue()->GetPendingJobCount());
}

TEST(BackgroundWorker, ShutdownFinishesQueuedJobs)
{
    std::atomic<int> count{0};
    {
        BackgroundWorker worker(2);
        for (int i = 0; i < 50; ++i)
            worker.ScheduleJob(&CountJob, &count);
    }
    EXPECT_EQ(50, count.load());

    // Also a job that still waits for a job of the global queue when the shutdown begins.
    ScopedJobQueue queue(1);
    std::atomic<bool> gate{false};
    GateOpener gateOpener{gate};
    JobFence held;
    ScheduleJob(held, &WaitForGateJob, &gate);
    Thread opener;
    opener.Run([](void* data) -> void* {
        Thread::Sleep(0.02);
        static_cast<std::atomic<bool>*>(data)->store(true);
        return nullptr;
    }, &gate);
    {
        BackgroundWorker worker(2);
        worker.ScheduleJob(&CountJob, &count, held);
    }
    EXPECT_EQ(51, count.load());
    opener.WaitForExit(false);
    JobFence::Sync(held);
}
