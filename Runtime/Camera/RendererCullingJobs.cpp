/*
 * Splits the culling of one view across job threads and gathers the results without locks. Each
 * source that has entries gets one heap record, which its range jobs and its combine step share. A
 * range job writes only to its own slice of the output array and replaces its range's itemCount
 * with the number of survivors. The combine step reads those counts, closes the gaps between
 * slices, publishes the list's count and frees the record, so nothing may touch the record after
 * it.
 */
#include "Runtime/Camera/RendererCullingJobs.h"

#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/JobRanges.h"

namespace
{
// One source's jobs (temporary job memory, freed by the combine step).
struct RendererCullingJobData
{
    const CullingParameters* parameters;
    RendererCullingSource source;
    VisibleRendererList* output;
    int32_t sourceIndex;
    CustomCullingCallback customCull;
    void* customCullUserData;
    JobRange ranges[kMaxJobRanges];
    int32_t rangeCount;
};

void CullRendererRangeJob(void* userData, unsigned index)
{
    RendererCullingJobData& data = *static_cast<RendererCullingJobData*>(userData);
    JobRange& range = data.ranges[index];
    const int32_t first = static_cast<int32_t>(range.startIndex);
    const int32_t end = first + static_cast<int32_t>(range.itemCount);
    const CullingParameters& params = *data.parameters;

    // The kept list starts at the slot of the range's own first entry, so jobs on different ranges
    // write to separate parts of the array and need no lock.
    IndexList kept{data.output->indices + first, 0};
    CullRangeForCamera(params, data.source.nodes, data.source.bounds, first, end, kept);
    if (data.customCull != nullptr)
        data.customCull(data.source.nodes, data.source.bounds, kept, data.customCullUserData);
    // From here on itemCount means survivors, no longer entries to test; startIndex keeps its
    // value because the combine step still needs it to find the slice.
    range.itemCount = kept.size;
}

void CombineRendererRanges(void* userData)
{
    RendererCullingJobData* data = static_cast<RendererCullingJobData*>(userData);
    int32_t* indices = data->output->indices;
    int64_t total = data->rangeCount > 0 ? data->ranges[0].itemCount : 0;
    for (int32_t r = 1; r < data->rangeCount; ++r)
    {
        const JobRange& range = data->ranges[r];
        // The slices can overlap, hence memmove. With ranges starting at 0 and 256 and 200 and 250
        // survivors, entries 256 to 505 move to 200 to 449. Going upwards never overwrites unread
        // survivors, since total cannot pass the next range's start.
        if (range.itemCount > 0 && range.startIndex != total)
            std::memmove(indices + total, indices + range.startIndex, static_cast<size_t>(range.itemCount) * sizeof(int32_t));
        total += range.itemCount;
    }
    data->output->count = static_cast<uint32_t>(total);
    VEXRA_FREE(MemLabel::TempJobAlloc, data);
}
}  // namespace

int32_t CountNonEmptyRendererSources(const RendererCullingSource* sources)
{
    int32_t count = 0;
    for (int32_t i = 0; i < kRendererSourceCount; ++i)
        if (sources[i].count != 0)
            ++count;
    return count;
}

void ScheduleRendererCullingJobs(JobFence& fence, const JobFence& dependsOn, const CullingInput& input,
                                 VisibleRendererList* outputs)
{
    VEXRA_ASSERT(input.parameters != nullptr && outputs != nullptr);
    const int32_t sourceCount = CountNonEmptyRendererSources(input.sources);
    const bool callerBatch = fence.IsBatch();
    if (sourceCount == 0)
        return;
    // One source needs no batch: its group's fence is the culling's.
    const bool ownBatch = !callerBatch && sourceCount > 1;
    // The batch is opened for exactly as many groups as the loop schedules, because both skip the
    // sources whose count is 0.
    if (ownBatch)
        BeginFenceBatch(fence, sourceCount);

    for (int32_t i = 0; i < kRendererSourceCount; ++i)
    {
        const RendererCullingSource& source = input.sources[i];
        if (source.count == 0)
            continue;
        VEXRA_ASSERT(outputs[i].indices != nullptr);
        // This is raw memory and no constructor runs, so a field added to the record must also be
        // assigned here before the jobs are scheduled.
        RendererCullingJobData* data = static_cast<RendererCullingJobData*>(
            VEXRA_MALLOC_ALIGNED(MemLabel::TempJobAlloc, sizeof(RendererCullingJobData), 16));
        data->parameters = input.parameters;
        data->source = source;
        data->output = &outputs[i];
        data->sourceIndex = i;
        data->customCull = input.customCull;
        data->customCullUserData = input.customCullUserData;
        data->rangeCount = SplitJobRanges(data->ranges, static_cast<int32_t>(source.count), kMinimumCullingEntriesPerJob);
        if (callerBatch || ownBatch)
            ScheduleJobForEachIntoBatch(fence, &CullRendererRangeJob, data, data->rangeCount, dependsOn,
                                        &CombineRendererRanges);
        else
            ScheduleJobForEachDepends(fence, &CullRendererRangeJob, data, data->rangeCount, dependsOn,
                                      &CombineRendererRanges);
    }
    if (ownBatch)
        EndFenceBatch(fence);
}
