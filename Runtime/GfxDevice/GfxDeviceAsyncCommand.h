#pragma once
// The device's asynchronous render jobs: a pass hands its drawing to the device as one argument
// object (what every job reads) and one scratch object per job (its own range and its own copy of
// the pass context), and the device runs the pass's job function once per scratch.
//
//     MyPass* arg = VEXRA_NEW(MyPass, MemLabel::TempJobAlloc)(...);         // derives from Arg
//     MyPassScratch* scratches[kMax];                                      // derive from ArgScratch
//     const int32_t jobs = GfxDeviceAsyncCommand::GetRenderJobCount(device, itemCount);
//     ... make jobs scratches, each with its own range ...
//     GfxDeviceAsyncCommand::Execute(device, jobs, &DrawMyRange, scratches, arg, JobFence());
//     for (int32_t i = 0; i < jobs; ++i) scratches[i]->Release();   // the caller's references
//     arg->Release();
//
// Contract: Execute takes its own reference on the argument and on every scratch for the time of
// the jobs, sets the device into each scratch (scratch->device, the device the job function must
// draw on) and returns once every job function has run, after dependsOn. With graphics jobs off
// (the device's worker count is 1, no job queue, or a back end whose context belongs to its own
// thread) the job functions run one after another on the calling thread. With them on, each
// scratch runs as a job of the job queue; the jobs run in scratch order, one after the other, so
// the device records their draws in the same order as with graphics jobs off. Job functions read
// the argument and never write it; each writes only its own scratch.
#include <cstdint>

#include "Runtime/Core/Threads/JobTypes.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"

class GfxDevice;

namespace GfxDeviceAsyncCommand
{
// What every job of one pass reads: reference counted, destroyed by its last holder.
class Arg : public ThreadSharedObject
{
public:
    explicit Arg(MemoryLabel label) : ThreadSharedObject(label) {}
};

// One job's own state. A derived scratch that holds a reference on the argument or on the pass's
// context drops it in its destructor, which the last Release runs.
class ArgScratch : public ThreadSharedObject
{
public:
    explicit ArgScratch(MemoryLabel label) : ThreadSharedObject(label) {}

    // The device the job draws on (set by Execute before the job function runs).
    GfxDevice* device = nullptr;
};

using JobFunction = void (*)(ArgScratch* scratch, const Arg* arg);

enum : int32_t
{
    kMinItemsPerRenderJob = 128,
};

// The device's render-job limit: its worker count (the job queue's when graphics jobs are on, else 1).
int32_t GetRenderJobLimit(const GfxDevice& device);
// The jobs for itemCount items: at most the limit, each with at least kMinItemsPerRenderJob items
// (1 for up to that many items; 0 for none).
int32_t GetRenderJobCount(const GfxDevice& device, int32_t itemCount);
// Whether Execute runs the jobs on the job queue for this device.
bool RunsOnJobQueue(const GfxDevice& device);

// See the contract above; count 0 does nothing but wait for dependsOn.
void Execute(GfxDevice& device, int32_t count, JobFunction function, ArgScratch* const* scratches, Arg* arg,
             const JobFence& dependsOn);
}  // namespace GfxDeviceAsyncCommand
