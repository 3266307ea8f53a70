#pragma once
// Thread-safe linear allocator for job temporaries (label TempJobAlloc): requests are cut out
// of a set of large blocks by an atomic bump of the current block's offset; a block is reused
// once its last allocation is freed. Every allocation carries a guard word and the frame it was
// made in; allocations that outlive four frames are reported. Requests it cannot place go to
// TempOverflow.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"

class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
    // The standard instance uses 262144-byte blocks, at most 64 of them, "ALLOC_TEMP_JOB".
    ThreadsafeLinearAllocator(int32_t blockSize, int32_t maxBlockCount, const char* name);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* block, size_t size, size_t alignment) override;
    // Frees a live allocation of this allocator; anything else (double free, foreign pointer)
    // logs "Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!" and
    // changes nothing.
    void Deallocate(void* block) override;
    // Runs Deallocate and answers true.
    bool DeallocateIfOwned(void* block) override;
    bool Owns(const void* block) const override;
    size_t BlockSize(const void* block) const override;
    size_t UsedBytes() const override;
    size_t ReservedBytes() const override;
    // Advances the frame index and reports allocations more than four frames old; with the
    // clean-up flag (shutdown) also reports allocations still live.
    void FrameMaintenance(bool cleanup) override;

    int32_t GetBlockCount() const { return m_BlockCount.load(); }
    int32_t GetCurrentBlockIndex() const { return m_CurrentBlock.load(); }
    int32_t GetOverflowCount() const { return m_OverflowCount.load(); }
    int32_t GetFrameIndex() const { return m_FrameIndex.load(); }
    int32_t GetBlockLiveCount(int32_t index) const;

private:
    // One record per cache line: the current block's counters are hit by every thread.
    struct alignas(64) Block
    {
        char* memory;
        // May pass the block size when the block is full (every thread that finds it full has
        // added its request); 64 bits so that no number of such threads can wrap it.
        std::atomic<int64_t> usedOffset;
        std::atomic<int32_t> liveCount;
    };

    bool AcquireBlock();
    int32_t FindBlockHolding(const void* pointer) const;
    void ReportInvalidPointer();

    Block* m_Blocks;
    std::atomic<int32_t> m_CurrentBlock;
    std::atomic<int32_t> m_BlockCount;
    std::atomic<int32_t> m_OverflowCount;
    int32_t m_BlockSize;
    int32_t m_MaxBlockCount;
    Mutex m_Mutex;
    std::atomic<int32_t> m_FrameIndex;
    // Written by every allocation and free: kept off the line that holds the fields every
    // allocation reads.
    alignas(64) std::atomic<int32_t> m_FrameLiveCounts[4];
    // The live allocations placed under TempOverflow, so that ownership tests and frees know
    // them without reading memory in front of a pointer that may not be ours.
    AddressBitmap m_OverflowAllocations;
};
