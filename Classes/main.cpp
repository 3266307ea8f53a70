// The player's entry point. Until the player services exist it runs the engine core's start-up,
// a burst of jobs across the worker threads, and the core's shutdown, logging each step.
#include <atomic>
#include <cstdio>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Core/Utilities/Time.h"

namespace
{
struct SmokeWork
{
    std::atomic<int64_t> sum{0};
    std::atomic<int32_t> combines{0};
};

void AddIndex(void* userData, unsigned index)
{
    static_cast<SmokeWork*>(userData)->sum.fetch_add(int64_t(index) + 1, std::memory_order_relaxed);
}

void Combine(void* userData)
{
    static_cast<SmokeWork*>(userData)->combines.fetch_add(1, std::memory_order_relaxed);
}
}

int main(int argc, char** argv)
{
    GetTimeSinceStartup();
    ParseCommandLine(argc, argv);
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    RegisterCoreStartupRecords();
    RunInitCallbacks();
    PrintConsole("-> engine core initialised\n");

    CreateJobQueue();
    const int32_t workers = GetJobQueueThreadCount();
    SmokeWork work;
    const int32_t kCount = 1000;
    JobFence fence;
    ScheduleJobForEach(fence, AddIndex, &work, kCount, Combine);
    WaitForJobFence(fence);
    const bool jobsOk = work.sum.load() == int64_t(kCount) * (kCount + 1) / 2 && work.combines.load() == 1;
    core::string line = Format("Job queue: %d workers ran %d jobs, sum %lld, %s", workers, kCount,
                               (long long)work.sum.load(), jobsOk ? "correct" : "WRONG");
    LogString(line.c_str());
    DestroyJobQueue();

    RunCleanupCallbacks();
    PrintConsole("-> engine core shut down after %.3f s\n", GetTimeSinceStartup());
    GetMemoryManager().RunFrameMaintenance(true);
    GetMemoryManager().DetachThread();
    return jobsOk ? 0 : 1;
}
