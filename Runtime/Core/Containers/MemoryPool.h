#pragma once
// MemoryPool: blocks of one fixed size carved from larger blocks ("bubbles") of the memory
// manager. Free blocks form an intrusive singly linked list through their first word, so
// allocation and deallocation are constant-time pointer operations; the memory manager is called
// only to add a bubble. Bubbles go back to the memory manager only through DeallocateAll or the
// destructor.
//
// A pool has no lock: it belongs to one owner that serialises its use.
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Allocator/MemoryLabel.h"
#include "Runtime/Core/Containers/DynamicArray.h"

class InitCleanupList;

class MemoryPool
{
public:
    enum : int32_t
    {
        kMinBlockSize = 8,              // a free block holds the next-free pointer
        kBubbleGranularity = 4096,
        kMaxBubbleSize = 0x7FFFF000,    // the largest multiple of 4096 in a signed 32-bit size
        kDefaultAlignment = 16,
    };

    // blockSize is raised to 8; bubbleSize is raised to the block size and rounded up to a
    // multiple of 4096. A block size above kMaxBubbleSize cannot be served: the pool is made
    // unable to grow (every allocation answers null) and the refusal is logged. An alignment of 0
    // or below means 16. threadCheck and name are for diagnostics and not kept.
    MemoryPool(MemoryLabel label, bool threadCheck, const char* name, int32_t blockSize, int32_t bubbleSize,
               int32_t alignment = kDefaultAlignment);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // A block of at least size bytes, or null: a size above the block size is reported
    // ("requested larger amount than block size! ...") and refused; null also when no bubble can
    // be added.
    void* Allocate(size_t size);
    void* AllocateDefault() { return Allocate(static_cast<size_t>(m_BlockSize)); }
    // Puts the block back at the head of the free list; null is ignored. The block must come from
    // this pool (not verified).
    void Deallocate(void* block);
    // Gives every bubble back; blocks still in use become invalid.
    void DeallocateAll();

    // When clear, no bubble is added any more (allocations answer null once the free list is empty).
    void SetMayGrow(bool mayGrow) { m_MayGrow = mayGrow ? 1 : 0; }
    bool GetMayGrow() const { return m_MayGrow != 0; }

    int32_t GetBlockSize() const { return m_BlockSize; }
    int32_t GetBubbleSize() const { return m_BubbleSize; }
    int32_t GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    int32_t GetAlignment() const { return m_Alignment; }
    MemoryLabel GetLabel() const { return m_Label; }
    size_t GetBubbleCount() const { return m_Bubbles.size(); }
    const void* GetBubble(size_t index) const { return m_Bubbles[index]; }

private:
    void AllocNewBubble();

    int32_t m_BlockSize;
    int32_t m_BubbleSize;
    int32_t m_BlocksPerBubble;
    dynamic_array<void*> m_Bubbles;
    void* m_FreeList;   // first free block; each free block's first bytes hold the next one
    uint8_t m_MayGrow;
    int32_t m_Alignment;
    MemoryLabel m_Label;
};

// The global pool list: pools registered here are destroyed and freed with label PoolAlloc when
// the start-up list cleans up. The pool must have been made with
// VEXRA_NEW(MemoryPool, MemLabel::PoolAlloc). The list exists between the start-up list's init
// and clean-up; outside that window registration is refused (false, logged) and the caller keeps
// the pool. Callable from any thread.
bool RegisterMemoryPool(MemoryPool* pool);
// Number of pools in the global list; 0 when the list does not exist.
size_t GetRegisteredMemoryPoolCount();

// Enters the record that creates and destroys the global pool list (order 0).
void RegisterMemoryPoolListStatic();
void RegisterMemoryPoolListStaticIn(InitCleanupList& list);
