// Job system costs: creating and running empty jobs through the global queue. The pair: a burst
// of 10,000 empty jobs on 4 workers against the same queue's bare cost per job with the workers
// held busy (no wake-up, no hand-over between threads), interleaved, printed as the ratio of
// the medians (real time) with the load average; the goal is the burst at most 300 ns a job.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/AtomicOps.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Time.h"

namespace
{
void EmptyJob(void*) {}
void EmptyForEachJob(void*, unsigned) {}
void EmptyCombine(void*) {}

// The global queue with range(0) workers for the length of one benchmark.
struct BenchmarkQueue
{
    explicit BenchmarkQueue(int workers) { CreateJobQueue(workers); }
    ~BenchmarkQueue() { DestroyJobQueue(); }
};

// One job scheduled and waited for at a time: the full round trip of a single job.
void BM_ScheduleJobAndSync(benchmark::State& state)
{
    BenchmarkQueue queue(static_cast<int>(state.range(0)));
    const int32_t mode = static_cast<int32_t>(state.range(1));
    JobFence fence;
    for (auto _ : state)
    {
        ScheduleJob(fence, &EmptyJob, nullptr, mode);
        JobFence::Sync(fence);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScheduleJobAndSync)
    ->ArgNames({"workers", "mode"})
    ->Args({1, kJobModeQueue})
    ->Args({1, kJobModeRunNow})
    ->Args({4, kJobModeQueue})
    ->Args({4, kJobModeRunNow})
    ->UseRealTime();

// Groups of range(1) empty jobs with a combine: cost per job when work comes in groups.
void BM_ForEachGroupPerJob(benchmark::State& state)
{
    BenchmarkQueue queue(static_cast<int>(state.range(0)));
    const int32_t jobs = static_cast<int32_t>(state.range(1));
    JobFence fence;
    for (auto _ : state)
    {
        ScheduleJobForEach(fence, &EmptyForEachJob, nullptr, jobs, &EmptyCombine, kJobModeRunNow);
        JobFence::Sync(fence);
    }
    state.SetItemsProcessed(state.iterations() * jobs);
}
BENCHMARK(BM_ForEachGroupPerJob)
    ->ArgNames({"workers", "jobs"})
    ->Args({1, 10})
    ->Args({4, 10})
    ->Args({4, 100})
    ->UseRealTime();

// Many single jobs in flight at once (a window of 64 fences): throughput of create and run.
void BM_ManyJobsInFlight(benchmark::State& state)
{
    BenchmarkQueue queue(static_cast<int>(state.range(0)));
    constexpr int kWindow = 64;
    JobFence fences[kWindow];
    int64_t scheduled = 0;
    for (auto _ : state)
    {
        ScheduleJob(fences[scheduled % kWindow], &EmptyJob, nullptr, kJobModeQueue);
        ++scheduled;
    }
    for (JobFence& fence : fences)
        JobFence::Sync(fence);
    state.SetItemsProcessed(scheduled);
}
BENCHMARK(BM_ManyJobsInFlight)->ArgName("workers")->Arg(1)->Arg(4)->UseRealTime();
// The burst and its peer: 10,000 jobs on 4 workers, real time, medians of interleaved
// repetitions.
void BurstArguments(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"workers", "jobs"})->Args({4, 10000})->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
}

// After the timed bursts, one more burst whose jobs each mark their own byte: every job must have
// run once its fence is synced (the timed jobs are empty, so that only the queue's cost counts).
void MarkJob(void* byte)
{
    *static_cast<uint8_t*>(byte) = 1;
}

bool EveryJobOfABurstRuns(std::vector<JobFence>& fences, bool runHere)
{
    std::vector<uint8_t> marks(fences.size(), 0);
    for (size_t i = 0; i < fences.size(); ++i)
        ScheduleJob(fences[i], &MarkJob, &marks[i]);
    if (runHere)
    {
        while (JobQueue::ExecuteOneJob())
        {
        }
    }
    for (JobFence& fence : fences)
        JobFence::Sync(fence);
    return std::find(marks.begin(), marks.end(), uint8_t{0}) == marks.end();
}

// A burst of range(1) single empty jobs, each with its own fence, scheduled back to back and
// then waited for: the cost per job of a burst, wake-ups of the workers included. The counters
// split it into the scheduling thread's time to schedule a job ("schedule_ns") and its time
// afterwards until every fence is synced ("sync_ns", helping with the jobs the workers have not
// taken yet).
void BM_BurstOfEmptyJobs(benchmark::State& state)
{
    BenchmarkQueue queue(static_cast<int>(state.range(0)));
    const int64_t jobs = state.range(1);
    std::vector<JobFence> fences(static_cast<size_t>(jobs));
    int64_t scheduling = 0;
    int64_t syncing = 0;
    for (auto _ : state)
    {
        const int64_t start = GetMonotonicNanoseconds();
        for (JobFence& fence : fences)
            ScheduleJob(fence, &EmptyJob, nullptr);
        const int64_t scheduled = GetMonotonicNanoseconds();
        for (JobFence& fence : fences)
            JobFence::Sync(fence);
        scheduling += scheduled - start;
        syncing += GetMonotonicNanoseconds() - scheduled;
    }
    const double total = static_cast<double>(state.iterations() * jobs);
    state.counters["schedule_ns"] = static_cast<double>(scheduling) / total;
    state.counters["sync_ns"] = static_cast<double>(syncing) / total;
    state.SetItemsProcessed(state.iterations() * jobs);
    if (!EveryJobOfABurstRuns(fences, false))
        state.SkipWithError("a job of the burst did not run");
}
BENCHMARK(BM_BurstOfEmptyJobs)->Apply(BurstArguments);

// Holds every worker of the queue inside one job until released, so that nothing sleeps or
// needs waking while the benchmark runs.
struct OccupiedWorkers
{
    int32_t release = 0;   // accessed atomically
    int32_t entered = 0;   // accessed atomically
    JobFence fence;

    static void Hold(void* self, unsigned)
    {
        OccupiedWorkers& occupied = *static_cast<OccupiedWorkers*>(self);
        __atomic_add_fetch(&occupied.entered, 1, __ATOMIC_SEQ_CST);
        while (__atomic_load_n(&occupied.release, __ATOMIC_ACQUIRE) == 0)
            CpuYield();
    }
    explicit OccupiedWorkers(int32_t workers)
    {
        ScheduleJobForEach(fence, &Hold, this, workers, nullptr, kJobModeRunNow);
        while (__atomic_load_n(&entered, __ATOMIC_SEQ_CST) < workers)
            CpuYield();
    }
    ~OccupiedWorkers()
    {
        __atomic_store_n(&release, 1, __ATOMIC_RELEASE);
        JobFence::Sync(fence);
    }
};

// The peer of the burst: the same queue's bare cost per job (create, schedule, start, run,
// complete, recycle) with the scheduling thread running every job itself while the workers are
// held busy, so that no wake-up and no hand-over between threads is involved.
void BM_BurstOfEmptyJobsWithoutWakeUps(benchmark::State& state)
{
    BenchmarkQueue queue(static_cast<int>(state.range(0)));
    const int64_t jobs = state.range(1);
    std::vector<JobFence> fences(static_cast<size_t>(jobs));
    OccupiedWorkers occupied(static_cast<int32_t>(state.range(0)));
    for (auto _ : state)
    {
        for (JobFence& fence : fences)
            ScheduleJob(fence, &EmptyJob, nullptr);
        // Takes the groups off the group queue in order, as the workers would.
        while (JobQueue::ExecuteOneJob())
        {
        }
        for (JobFence& fence : fences)
            JobFence::Sync(fence);
    }
    state.SetItemsProcessed(state.iterations() * jobs);
    if (!EveryJobOfABurstRuns(fences, true))
        state.SkipWithError("a job of the burst did not run");
}
BENCHMARK(BM_BurstOfEmptyJobsWithoutWakeUps)->Apply(BurstArguments);
}

int main(int argc, char** argv)
{
    // The waiting thread sleeps (instead of spinning) only when it is the main thread.
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    return RunInterleavedComparisons("JobQueueBenchmark", argc, argv,
                                     {{"BM_BurstOfEmptyJobs", "BM_BurstOfEmptyJobsWithoutWakeUps"}});
}
