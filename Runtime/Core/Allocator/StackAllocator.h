#pragma once
// Per-thread stack allocator for short-lived memory (label TempAlloc): one contiguous block in
// which requests are pushed and popped with a pointer bump and a 16-byte header, with no lock.
// Requests the block cannot hold go to the allocator of the fallback label.
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryLabel.h"

class StackAllocator : public BaseAllocator
{
public:
    // blockSize: bytes of the stack block (from the system heap); fallbackLabel: where requests
    // go that do not fit (TempJobAlloc on the main thread, TempOverflow elsewhere).
    StackAllocator(size_t blockSize, MemoryLabel fallbackLabel, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* block, size_t size, size_t alignment) override;
    // Runs DeallocateIfOwned.
    void Deallocate(void* block) override;
    // A block of this stack is popped (or marked freed until the blocks above it go); a block
    // outside the stack is handed to the fallback label's allocator only when that allocator
    // owns it. Answers false for a pointer that neither this stack nor the fallback owns.
    bool DeallocateIfOwned(void* block) override;
    bool Owns(const void* block) const override;
    size_t BlockSize(const void* block) const override;
    void FrameMaintenance(bool cleanup) override;

    // The counters are read from other threads (statistics, out-of-memory report) while the
    // owning thread changes them, so they are kept with relaxed atomic accesses.
    size_t UsedBytes() const override;
    size_t ReservedBytes() const override;
    size_t PeakUsedBytes() const override;
    size_t OverheadBytes() const override;
    int32_t AllocationCount() const override;

    // True when the pointer lies inside the stack block (whether or not it is a live block).
    bool InStackBlock(const void* block) const
    {
        const char* p = static_cast<const char*>(block);
        return p >= m_Block && p < m_Block + m_BlockSize;
    }
    // Frees a live block of this stack on behalf of another thread: the block is only marked,
    // and the owning thread reclaims it (and updates its counters) when the stack pops down to
    // it. Safe against the owning thread running concurrently. False when the pointer is not a
    // live block of this stack.
    bool DeallocateFromOtherThread(void* block);

    MemoryLabel GetFallbackLabel() const { return m_FallbackLabel; }
    const void* GetStackBlock() const { return m_Block; }
    size_t GetStackBlockSize() const { return m_BlockSize; }
    // The most recently pushed live block, or null when the stack is empty.
    const void* GetTop() const { return m_Top; }
    // Where the next block would start before alignment (the start of the block when empty).
    const void* GetStackEnd() const;
    // The size the stack block is brought to by frame maintenance while the stack is empty.
    void SetWantedBlockSize(size_t size) { m_WantedBlockSize = size; }
    size_t GetWantedBlockSize() const { return m_WantedBlockSize; }

private:
    struct Header;
    static Header* HeaderOf(const void* block);
    bool IsLiveBlock(const void* block) const;
    void PopFreedBlocks();
    BaseAllocator* FallbackAllocator() const;

    char* m_Block;
    size_t m_BlockSize;
    size_t m_WantedBlockSize;
    MemoryLabel m_FallbackLabel;
    char* m_Top;
};
