/*
 * Runs a pass's job function once per scratch, either as a chain of queue jobs or as a plain loop
 * on the calling thread. Execute picks the path with RunsOnJobQueue and holds references on the
 * argument and the scratches until the last job has finished. Both paths wait for the given fence
 * first and keep scratch order.
 */
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"

#include <algorithm>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace GfxDeviceAsyncCommand
{
namespace
{
struct QueuedJob
{
    JobFunction function;
    ArgScratch* scratch;
    const Arg* arg;
};

void RunQueuedJob(void* userData)
{
    const QueuedJob& job = *static_cast<const QueuedJob*>(userData);
    job.function(job.scratch, job.arg);
}
}  // namespace

int32_t GetRenderJobLimit(const GfxDevice& device)
{
    return std::max(1, device.GetWorkerThreadCount());
}

int32_t GetRenderJobCount(const GfxDevice& device, int32_t itemCount)
{
    if (itemCount <= 0)
        return 0;
    // Rounds up, so 128 items give 1 job, 129 give 2 and 1000 give 8, before the worker limit cuts
    // the number.
    const int32_t byItems = (itemCount + kMinItemsPerRenderJob - 1) / kMinItemsPerRenderJob;
    return std::min(GetRenderJobLimit(device), byItems);
}

bool RunsOnJobQueue(const GfxDevice& device)
{
    // A back end's context is current on its own thread only: its jobs stay on that thread.
    return GetRenderJobLimit(device) > 1 && JobQueueExists() && !device.IsThreadable();
}

void Execute(GfxDevice& device, int32_t count, JobFunction function, ArgScratch* const* scratches, Arg* arg,
             const JobFence& dependsOn)
{
    VEXRA_ASSERT(count == 0 || (function != nullptr && scratches != nullptr));
    if (arg != nullptr)
        arg->Retain();
    for (int32_t i = 0; i < count; ++i)
    {
        scratches[i]->Retain();
        scratches[i]->device = &device;
    }

    if (count > 0 && RunsOnJobQueue(device))
    {
        // Each job after the one before it: the device is used by one thread at a time and
        // records the draws in scratch order.
        dynamic_array<QueuedJob> jobs(MemLabel::TempJobAlloc);
        // Sized once before scheduling: each job gets a pointer to its element, so the array must
        // not grow or go away until the fences are synced.
        jobs.resize_uninitialized(static_cast<size_t>(count));
        dynamic_array<JobFence> fences(MemLabel::TempJobAlloc);
        fences.resize_initialized(static_cast<size_t>(count), JobFence());
        for (int32_t i = 0; i < count; ++i)
        {
            jobs[i] = QueuedJob{function, scratches[i], arg};
            ScheduleJobDepends(fences[i], &RunQueuedJob, &jobs[i], i == 0 ? dependsOn : fences[i - 1]);
        }
        JobFence::Sync(fences[count - 1]);
        for (JobFence& fence : fences)
            JobFence::Sync(fence);
    }
    else
    {
        // A count of 0 also comes here, so the wait for the fence still happens.
        JobFence wait = dependsOn;
        JobFence::Sync(wait);
        for (int32_t i = 0; i < count; ++i)
            function(scratches[i], arg);
    }

    // Drops only the references taken above; the caller still holds its own and must release them.
    for (int32_t i = 0; i < count; ++i)
        scratches[i]->Release();
    if (arg != nullptr)
        arg->Release();
}
}  // namespace GfxDeviceAsyncCommand
