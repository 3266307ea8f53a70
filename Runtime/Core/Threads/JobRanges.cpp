/*
 * Turns an item count into a small set of contiguous ranges for parallel jobs, and packs items
 * from several sources into fixed-capacity blocks. The job count limits how many ranges a split
 * writes. After jobs have shrunk their ranges' itemCount, the two lookup functions scan from the
 * back for the last range that still holds items.
 */
#include "Runtime/Core/Threads/JobRanges.h"

#include "Runtime/Core/Threads/JobQueue.h"

int32_t ComputeJobCountForItems(int32_t items, int32_t minimumPerJob, int32_t workerCount)
{
    if (workerCount <= 0)
        return 1;
    // Done in 64 bits: items close to the 32-bit limit must not overflow the rounding add.
    int64_t byItems = 0;
    // A minimumPerJob or item count of zero or less leaves byItems at 0, so the result is 0 jobs
    // unless there are no workers.
    if (minimumPerJob > 0 && items > 0)
        byItems = (static_cast<int64_t>(items) + minimumPerJob - 1) / minimumPerJob;
    // With 3 workers the cap is 8 jobs: 100 items at 30 per job need only 4, while 1000 items are
    // held to 8.
    int64_t count = 2 * static_cast<int64_t>(workerCount) + 2;
    if (byItems < count)
        count = byItems;
    if (count > kMaxJobRanges)
        count = kMaxJobRanges;
    return static_cast<int32_t>(count);
}

int32_t GetJobCountForItems(int32_t items, int32_t minimumPerJob)
{
    return ComputeJobCountForItems(items, minimumPerJob, GetJobQueueThreadCount());
}

int32_t SplitJobRangesForWorkers(JobRange* outRanges, int32_t items, int32_t minimumPerJob, int32_t workerCount)
{
    const int64_t jobCount = ComputeJobCountForItems(items, minimumPerJob, workerCount);
    if (jobCount <= 0 || items <= 0)
        return 0;
    const int64_t perRange = (items + jobCount - 1) / jobCount;
    if (perRange <= 0)
        return 0;
    // Rounding perRange up can leave fewer ranges than jobs: 9 items over 6 jobs give 2 per range,
    // so 5 ranges, the last holding 1.
    int64_t rangeCount = (items + perRange - 1) / perRange;
    if (rangeCount > kMaxJobRanges)
        rangeCount = kMaxJobRanges;  // cannot happen with jobCount <= 16; keeps the array bound obvious
    for (int64_t i = 0; i < rangeCount; ++i)
    {
        JobRange& range = outRanges[i];
        range.startIndex = i * perRange;
        range.itemCount = i + 1 < rangeCount ? perRange : items - i * perRange;
        range.rangeCount = rangeCount;
    }
    return static_cast<int32_t>(rangeCount);
}

int32_t SplitJobRanges(JobRange* outRanges, int32_t items, int32_t minimumPerJob)
{
    return SplitJobRangesForWorkers(outRanges, items, minimumPerJob, GetJobQueueThreadCount());
}

int64_t CompactedRangesEnd(const JobRange* ranges, int32_t rangeCount)
{
    for (int32_t i = rangeCount - 1; i >= 0; --i)
    {
        if (ranges[i].itemCount != 0)
            return ranges[i].startIndex + ranges[i].itemCount;
    }
    return 0;
}

int64_t TakeLastRangeItem(JobRange* ranges, int32_t rangeCount, int32_t lowerRange)
{
    for (int32_t i = rangeCount - 1; i > lowerRange; --i)
    {
        if (ranges[i].itemCount != 0)
        {
            // After the decrement, start plus count is the index of the item just removed.
            --ranges[i].itemCount;
            return ranges[i].startIndex + ranges[i].itemCount;
        }
    }
    return -1;
}

std::pair<int64_t, int64_t> SplitItemsIntoBlocks(JobBlockList& blocks, int64_t items, int64_t sourceIndex)
{
    const int64_t first = static_cast<int64_t>(blocks.ranges.size());
    if (items <= 0 || blocks.blockCapacity < 1)
        return {first, 0};
    int64_t done = 0;
    while (done < items)
    {
        if (blocks.rangesPerBlock.empty() || blocks.lastBlockFill >= blocks.blockCapacity)
        {
            blocks.rangesPerBlock.push_back(0);
            blocks.lastBlockFill = 0;
        }
        // With capacity 4 and 3 already filled, 6 items become pieces of 1, 4 and 1.
        int64_t piece = blocks.blockCapacity - blocks.lastBlockFill;
        if (piece > items - done)
            piece = items - done;
        const int64_t blockIndex = static_cast<int64_t>(blocks.rangesPerBlock.size()) - 1;
        // The third field holds the block index here, not a range count; the start is relative to
        // this source's items.
        blocks.ranges.push_back(JobRange{done, piece, blockIndex});
        blocks.owners.push_back(sourceIndex);
        ++blocks.rangesPerBlock.back();
        blocks.lastBlockFill += piece;
        done += piece;
    }
    return {first, static_cast<int64_t>(blocks.ranges.size()) - first};
}
