#pragma once
// The renderer culling jobs: one culling's five renderer sources filtered on the job queue into
// five visible lists of indices, in source order.
//
//     CullingInput input;
//     input.parameters = &params;                         // kept alive until the fence is synced
//     input.sources[kRendererSourceDynamic] = scene.GetDynamicSource();
//     VisibleRendererList lists[kRendererSourceCount];    // indices: room for each source's count
//     JobFence fence;
//     ScheduleRendererCullingJobs(fence, dependsOn, input, lists);
//     JobFence::Sync(fence);                              // lists[i] now hold the survivors
//
// Each non-empty source is split into at most 16 ranges of at least 256 entries. A range's job
// keeps, in order, the entries that pass the visibility test (shadows-only renderers dropped), the
// culling planes, the layer distance and the custom callback, writing them into its own part of
// the output array; the source's combine step then packs the ranges to the front. A source with
// count 0 gets no job and its list is left as the caller prepared it. The renderer scene stays
// locked while the jobs run; the input, the sources and the lists must outlive them.
#include <cstdint>

#include "Runtime/Camera/RendererCulling.h"
#include "Runtime/Camera/RendererCullingTypes.h"
#include "Runtime/Core/Threads/JobTypes.h"

enum : int32_t
{
    kMinimumCullingEntriesPerJob = 256,
};

// The culling input of a camera or a light.
struct CullingInput
{
    const CullingParameters* parameters = nullptr;
    RendererCullingSource sources[kRendererSourceCount];
    CustomCullingCallback customCull = nullptr;
    void* customCullUserData = nullptr;
};

// Schedules the jobs of every non-empty source after dependsOn; fence covers all of them. A fence
// that is a batch (BeginFenceBatch) receives the sources' groups and is left for its owner to end;
// any other fence is synced first and then covers this culling alone.
void ScheduleRendererCullingJobs(JobFence& fence, const JobFence& dependsOn, const CullingInput& input,
                                 VisibleRendererList* outputs);
// The number of the five sources whose count is not 0.
int32_t CountNonEmptyRendererSources(const RendererCullingSource* sources);
