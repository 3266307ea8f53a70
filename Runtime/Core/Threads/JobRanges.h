#pragma once
// Splitting item ranges across jobs, and compacting the outputs of parallel jobs.
//
//     JobRange ranges[kMaxJobRanges];
//     const int n = SplitJobRanges(ranges, itemCount, 64);
//     ... one job per range; each job writes the items it keeps to the front of its range and
//     sets its range's itemCount to how many it kept ...
//     // then, on one thread, fill the gaps between ranges from the back:
//     const int64_t end = CompactedRangesEnd(ranges, n);
#include <cstdint>
#include <utility>
#include <vector>

// At most this many ranges come out of a split.
enum { kMaxJobRanges = 16 };

// One contiguous run of items handed to one job.
struct JobRange
{
    int64_t startIndex;
    int64_t itemCount;
    int64_t rangeCount;   // number of ranges of the split this record belongs to
};

// Jobs worth starting for items with at least minimumPerJob items each:
// 1 when the queue has no workers, else min(2 * workers + 2, ceil(items / minimumPerJob), 16);
// 0 when there is nothing to split (no items, or a minimum of 0).
int32_t GetJobCountForItems(int32_t items, int32_t minimumPerJob);
// The same for a given number of workers.
int32_t ComputeJobCountForItems(int32_t items, int32_t minimumPerJob, int32_t workerCount);

// Fills outRanges (room for kMaxJobRanges) and returns the number of ranges n: every range holds
// ceil(items / job count) items, the last one the rest; every record carries n. 0 ranges when
// there is nothing to split.
int32_t SplitJobRanges(JobRange* outRanges, int32_t items, int32_t minimumPerJob);
int32_t SplitJobRangesForWorkers(JobRange* outRanges, int32_t items, int32_t minimumPerJob, int32_t workerCount);

// End of the compacted run: start + count of the last range that still holds items; 0 when all
// are empty.
int64_t CompactedRangesEnd(const JobRange* ranges, int32_t rangeCount);
// Takes the last item of the last non-empty range above lowerRange (ranges rangeCount - 1 down to
// lowerRange + 1) and returns its index; -1 when all of them are empty.
int64_t TakeLastRangeItem(JobRange* ranges, int32_t rangeCount, int32_t lowerRange);

// Items of several sources packed into blocks of a fixed capacity, for jobs that work one block
// each. Each call appends the pieces of one source: a piece never crosses a block boundary, and a
// new block starts when the current one is full.
struct JobBlockList
{
    int64_t blockCapacity = 0;             // items per block (at least 1)
    int64_t lastBlockFill = 0;             // items in the last block
    std::vector<int32_t> rangesPerBlock;   // pieces that landed in each block
    std::vector<JobRange> ranges;          // startIndex: first item of the piece in its source;
                                           // itemCount: piece size; rangeCount: the block index
    std::vector<int64_t> owners;           // the source index of each piece
};

// Cuts items (of source sourceIndex) into pieces that fill the list's blocks and appends one range
// and one owner per piece. Returns (index of the first range added, number of ranges added).
// Nothing is added for items <= 0 or a block capacity below 1.
std::pair<int64_t, int64_t> SplitItemsIntoBlocks(JobBlockList& blocks, int64_t items, int64_t sourceIndex);
