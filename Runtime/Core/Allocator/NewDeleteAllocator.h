#pragma once
// The allocator of the NewDelete label (the global allocation operators). Blocks up to the size
// classes' limit come from a size-class heap with per-thread caches, whose own tables answer
// ownership; larger or wider-aligned blocks are the system heap's own aligned allocation, known
// through an ownership map. The system-heap form (sanitizer builds) takes every block from the
// system heap. Its counters cover the system-heap blocks only (every block in the system-heap
// form): the size classes' fast path of the global operators keeps none, so small blocks are not
// in the used and peak figures.
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Allocator/SizeClassHeap.h"

class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    // sharedHeap: the size-class heap to take small blocks from (a heap of its own when null).
    explicit IphoneNewLabelAllocator(bool systemHeapBlocks = kSystemHeapDefault, SizeClassHeap* sharedHeap = nullptr);
    ~IphoneNewLabelAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* block, size_t size, size_t alignment) override;
    void Deallocate(void* block) override;
    bool DeallocateIfOwned(void* block) override;
    bool Owns(const void* block) const override;
    size_t BlockSize(const void* block) const override;
    // The thread's cached blocks go back to the shared lists.
    void DetachThread() override { m_Small->FlushThreadCache(); }

    // The global operators' direct path: a small block with the default alignment (null when
    // none can be had this way), and its free (false for any block this path does not know).
    void* AllocateSmall(size_t size) { return m_Small->Allocate(size, 16, m_Tag); }
    bool FreeSmall(void* block) { return m_Small->Free(block, m_Tag); }

    const SizeClassHeap& SmallBlocks() const { return *m_Small; }

#if defined(VEXRA_SYSTEM_HEAP)
    static constexpr bool kSystemHeapDefault = true;
#else
    static constexpr bool kSystemHeapDefault = false;
#endif

private:
    SizeClassHeap* m_Small;
    bool m_OwnsSmall;
    // The heap's state byte of a live block of this allocator.
    uint8_t m_Tag;
    AddressBitmap m_Map;
};
