// Job system costs: creating and running empty jobs through the global queue.
#include <benchmark/benchmark.h>

#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/Thread.h"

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
}

int main(int argc, char** argv)
{
    // The waiting thread sleeps (instead of spinning) only when it is the main thread.
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
