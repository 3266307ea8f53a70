#pragma once
// General-purpose allocator. Blocks of the default alignment that fit the size classes have their
// system block in a size-class heap (shared with the other allocators over it), which answers
// ownership and keeps the counters per thread; the others are system-heap blocks known through an
// ownership map of the instance. Either way the manager can ask it about any pointer.
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Allocator/SizeClassHeap.h"

class VexraDefaultAllocator : public BaseAllocator
{
public:
    // Bookkeeping bytes counted per block (header and the largest gap of a 16-byte block).
    enum { kBlockOverhead = 23 };

    // systemHeapBlocks: every block is an exact-size system block (posix_memalign) without a
    // header, so that memory checkers see each block as it was asked for. The sanitizer builds
    // (VEXRA_SYSTEM_HEAP) use this form.
    // sharedHeap: the size-class heap for the small blocks (one of its own when null).
    explicit VexraDefaultAllocator(const char* name, bool systemHeapBlocks = kSystemHeapDefault,
                                   SizeClassHeap* sharedHeap = nullptr);
    ~VexraDefaultAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* block, size_t size, size_t alignment) override;
    void Deallocate(void* block) override;
    bool DeallocateIfOwned(void* block) override;
    bool Owns(const void* block) const override;
    size_t BlockSize(const void* block) const override;

    size_t UsedBytes() const override;
    size_t PeakUsedBytes() const override;
    void RestartPeak() override;
    int32_t AllocationCount() const override;
    size_t ReservedBytes() const override;
    size_t OverheadBytes() const override;
    void DetachThread() override { m_Small->FlushThreadCache(); }

    // A block of the default alignment from the size classes (null when it has no class or none
    // is left), and the free of such a block (false for any other pointer). The memory manager
    // calls these directly for the labels this allocator serves.
    inline void* AllocateSmall(size_t size);
    inline bool FreeSmall(void* block);

    bool UsesSystemHeapBlocks() const { return m_SystemHeapBlocks; }
    size_t MapBytes() const { return m_Map.TableBytes(); }

#if defined(VEXRA_SYSTEM_HEAP)
    static constexpr bool kSystemHeapDefault = true;
#else
    static constexpr bool kSystemHeapDefault = false;
#endif

private:
    void FreeOwned(void* block);
    // The system block of a live small block of this allocator (its header sits in the 16 bytes
    // before the user block); null for anything else.
    void* SmallSystemBlock(const void* block) const;

    // A small block's system block comes from the size-class heap (16-byte aligned), so the gap
    // of the default alignment is 8 bytes and the user block starts 16 bytes in.
    static constexpr size_t kSmallPrefix = 16;

    bool m_SystemHeapBlocks;
    bool m_OwnsSmall;
    uint8_t m_Tag;
    SizeClassHeap* m_Small;
    AddressBitmap m_Map;
};

__attribute__((always_inline)) inline void* VexraDefaultAllocator::AllocateSmall(size_t size)
{
    if (size > SizeClassHeap::kMaxBlockSize - kSmallPrefix)
        return nullptr;
    void* system = m_Small->Allocate(size + kSmallPrefix, 16, m_Tag);
    if (system == nullptr)
        return nullptr;
    // The large-block layout: a gap of 8 bytes (four 0xAA bytes, then the gap length) and the
    // header.
    uint64_t* words = static_cast<uint64_t*>(system);
    words[0] = 0xAAAAAAAAull | (uint64_t(8) << 32);
    words[1] = uint64_t(size) * 2 + 1;
    m_Small->CountTaken(m_Tag, size, 1);
    return words + 2;
}

__attribute__((always_inline)) inline bool VexraDefaultAllocator::FreeSmall(void* block)
{
    void* system = static_cast<char*>(block) - kSmallPrefix;
    if (reinterpret_cast<uintptr_t>(block) < kSmallPrefix)
        return false;
    // Of two racing frees only the one whose state change succeeds counts the block out. The
    // freed block is the head of this thread's cache, which only this thread's next allocation
    // hands out again, and its link overwrites the gap, not the header.
    if (!m_Small->Free(system, m_Tag))
        return false;
    m_Small->CountGiven(m_Tag, LargeBlock::Size(block), 1);
    return true;
}
