/*
 * Serves 16-byte aligned requests from a size-class heap where it can and the rest from the system
 * heap. The size-class heap may be shared, so a tag tells which allocator a small block belongs
 * to; system blocks are known by their address in m_Map. Freeing, resizing and ownership queries
 * branch on whether the address lies in the small heap's range. The constructor chooses between
 * plain system blocks, measured by malloc_usable_size, and blocks that carry their requested size.
 */
#include "Runtime/Core/Allocator/DefaultAllocator.h"

#include <cstring>
#include <malloc.h>
#include "Runtime/Core/Allocator/MemoryManager.h"

namespace
{
// Rounds up to a power of two of at least 16: for 17, clzll(16) is 59 and the shift by 5 gives 32,
// while 32 itself stays 32.
inline size_t PowerOfTwoAlignment(size_t alignment)
{
    if (alignment <= 16)
        return 16;
    return size_t(1) << (64 - __builtin_clzll(alignment - 1));
}
}

VexraDefaultAllocator::VexraDefaultAllocator(const char* name, bool systemHeapBlocks, SizeClassHeap* sharedHeap)
    : BaseAllocator(name), m_SystemHeapBlocks(systemHeapBlocks)
{
    m_Small = SizeClassHeap::Attach(systemHeapBlocks ? nullptr : sharedHeap, systemHeapBlocks, true, &m_Tag,
                                    &m_OwnsSmall);
}

// Live blocks are not released: whoever holds them keeps them (the manager never frees them
// through a destroyed allocator). A heap of the instance's own goes with it.
VexraDefaultAllocator::~VexraDefaultAllocator() { SizeClassHeap::Detach(m_Small, m_OwnsSmall); }

void* VexraDefaultAllocator::SmallSystemBlock(const void* block) const
{
    // The user's pointer lies kSmallPrefix bytes after the heap's own block. A block of another
    // allocator sharing the heap has a different tag and gives null.
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    if (!m_Small->InRange(block) || address < kSmallPrefix)
        return nullptr;
    void* system = reinterpret_cast<void*>(address - kSmallPrefix);
    return m_Small->TagOf(system) == m_Tag ? system : nullptr;
}

void* VexraDefaultAllocator::Allocate(size_t size, size_t alignment)
{
    alignment = PowerOfTwoAlignment(alignment);
    if (alignment == 16)
    {
        if (void* user = AllocateSmall(size))
            return user;
    }
    void* user;
    size_t counted;
    if (m_SystemHeapBlocks)
    {
        user = LowLevelAllocator::AllocateAligned(size != 0 ? size : 1, alignment);
        if (user == nullptr)
            return nullptr;
        // Only the usable size can be asked for again at free time, so that is what gets counted,
        // not the request.
        counted = malloc_usable_size(user);
    }
    else
    {
        size_t systemSize;
        // The extra bytes hold the alignment gap and the 8 bytes in front of the data: 5000 bytes
        // at alignment 16 ask for 5023.
        if (__builtin_add_overflow(size, alignment + 7, &systemSize))
            return nullptr;
        void* systemBlock = LowLevelAllocator::Malloc(systemSize);
        if (systemBlock == nullptr)
            return nullptr;
        user = LargeBlock::Format(systemBlock, size, alignment);
        counted = size;
    }
    if (!m_Map.Insert(user))
    {
        LowLevelAllocator::Free(m_SystemHeapBlocks ? user : LargeBlock::SystemBlockOf(user));
        return nullptr;
    }
    AtomicRegisterAllocation(counted, 0, 0);
    return user;
}

// The caller must have taken the block out of m_Map first: once freed, the address may go to
// another thread, whose new entry would then be removed.
void VexraDefaultAllocator::FreeOwned(void* block)
{
    if (m_SystemHeapBlocks)
    {
        AtomicRegisterDeallocation(malloc_usable_size(block), 0, 0);
        LowLevelAllocator::Free(block);
    }
    else
    {
        AtomicRegisterDeallocation(LargeBlock::Size(block), 0, 0);
        LowLevelAllocator::Free(LargeBlock::SystemBlockOf(block));
    }
}

bool VexraDefaultAllocator::DeallocateIfOwned(void* block)
{
    if (block == nullptr)
        return true;
    if (m_Small->InRange(block))
        return FreeSmall(block);
    // Test-and-clear in one step: of two racing frees of one block only one proceeds.
    if (!m_Map.Remove(block))
        return false;
    FreeOwned(block);
    return true;
}

void VexraDefaultAllocator::Deallocate(void* block)
{
    if (!DeallocateIfOwned(block))
        GetMemoryManager().FreeWithOwnerLookup(block);
}

void* VexraDefaultAllocator::Reallocate(void* block, size_t size, size_t alignment)
{
    if (block == nullptr)
        return Allocate(size, alignment);
    alignment = PowerOfTwoAlignment(alignment);
    if (m_Small->InRange(block))
    {
        void* system = SmallSystemBlock(block);
        if (system == nullptr)
            return nullptr;
        const size_t oldSize = LargeBlock::Size(block);
        // A size of the same class keeps the block where it is.
        if (alignment == 16 && size <= SizeClassHeap::kMaxBlockSize - kSmallPrefix &&
            SizeClassHeap::ClassOf(size + kSmallPrefix) == SizeClassHeap::ClassOf(m_Small->BlockSize(system)))
        {
            // The size is stored doubled plus one, 81 for 40 bytes; the next LargeBlock::Size on
            // this block depends on it.
            static_cast<uint64_t*>(system)[1] = uint64_t(size) * 2 + 1;
            m_Small->CountTaken(m_Tag, size, 0);
            m_Small->CountGiven(m_Tag, oldSize, 0);
            return block;
        }
        // The old block is freed only after the copy, so a failed Allocate leaves it intact.
        void* moved = Allocate(size, alignment);
        if (moved == nullptr)
            return nullptr;
        memcpy(moved, block, oldSize < size ? oldSize : size);
        FreeSmall(block);
        return moved;
    }
    // Taken out of the map before resizing, since Realloc may release the address and another
    // thread may receive and enter it; this also keeps a racing free off the block.
    if (!m_Map.Remove(block))
        return nullptr;

    if (m_SystemHeapBlocks)
    {
        const size_t oldCounted = malloc_usable_size(block);
        void* resized = nullptr;
        if (alignment <= 16)
            resized = LowLevelAllocator::Realloc(block, size != 0 ? size : 1);
        else
        {
            // Realloc promises no more than malloc's own alignment, so a wider one needs a new
            // block and a copy.
            resized = LowLevelAllocator::AllocateAligned(size != 0 ? size : 1, alignment);
            if (resized != nullptr)
            {
                memcpy(resized, block, oldCounted < size ? oldCounted : size);
                LowLevelAllocator::Free(block);
            }
        }
        if (resized == nullptr || !m_Map.Insert(resized))
        {
            if (resized == nullptr)
                m_Map.Insert(block);
            return nullptr;
        }
        const size_t newCounted = malloc_usable_size(resized);
        // Adding before subtracting lets the peak count both sizes for a moment: with nothing else
        // in use, 1000 resized to 3000 raises it to 4000. The allocation count does not change.
        RaisePeak(__atomic_add_fetch(&m_UsedBytes, newCounted, __ATOMIC_RELAXED));
        __atomic_sub_fetch(&m_UsedBytes, oldCounted, __ATOMIC_RELAXED);
        return resized;
    }

    const size_t oldSize = LargeBlock::Size(block);
    const size_t oldGap = LargeBlock::GapOf(block);
    const size_t kept = size < oldSize ? size : oldSize;
    size_t systemSize;
    void* systemBlock = nullptr;
    if (!__builtin_add_overflow(size, alignment + 7, &systemSize))
    {
        // The data stays behind the old gap until it is moved: the resized system block must
        // still hold it there (a shrink behind a wide old gap would cut it off).
        if (systemSize < oldGap + 8 + kept)
            systemSize = oldGap + 8 + kept;
        // With an old gap of 56, shrinking to 100 bytes at alignment 16 asks for 164 bytes rather
        // than 123.
        systemBlock = LowLevelAllocator::Realloc(LargeBlock::SystemBlockOf(block), systemSize);
    }
    if (systemBlock == nullptr)
    {
        // Reached by a size overflow or a failed Realloc; both leave the block as it was.
        m_Map.Insert(block);
        return nullptr;
    }
    // A moved system block may need another gap. The data must shift before Format runs, because
    // the new front bytes can overlie the old data; the two ranges may overlap, hence memmove.
    const size_t newGap = LargeBlock::Gap(systemBlock, alignment);
    char* base = static_cast<char*>(systemBlock);
    if (newGap != oldGap)
        memmove(base + newGap + 8, base + oldGap + 8, kept);
    void* user = LargeBlock::Format(systemBlock, size, alignment);
    if (!m_Map.Insert(user))
    {
        AtomicRegisterDeallocation(oldSize, 0, 0);
        LowLevelAllocator::Free(systemBlock);
        return nullptr;
    }
    RaisePeak(__atomic_add_fetch(&m_UsedBytes, size, __ATOMIC_RELAXED));
    __atomic_sub_fetch(&m_UsedBytes, oldSize, __ATOMIC_RELAXED);
    return user;
}

bool VexraDefaultAllocator::Owns(const void* block) const
{
    if (m_Small->InRange(block))
        return SmallSystemBlock(block) != nullptr;
    return m_Map.Contains(block);
}

size_t VexraDefaultAllocator::BlockSize(const void* block) const
{
    if (m_Small->InRange(block))
        return SmallSystemBlock(block) != nullptr ? LargeBlock::Size(block) : 0;
    if (!m_Map.Contains(block))
        return 0;
    return m_SystemHeapBlocks ? malloc_usable_size(const_cast<void*>(block)) : LargeBlock::Size(block);
}

// The counters add the system blocks' atomic figures and the size classes' per-thread sums.
size_t VexraDefaultAllocator::UsedBytes() const
{
    return BaseAllocator::UsedBytes() + size_t(m_Small->CountedFigures(m_Tag).bytes);
}

int32_t VexraDefaultAllocator::AllocationCount() const
{
    return BaseAllocator::AllocationCount() + int32_t(m_Small->CountedFigures(m_Tag).blocks);
}

size_t VexraDefaultAllocator::PeakUsedBytes() const
{
    // Peaks of 300 and 200 reached at different times report 500, even if no more than 400 was
    // ever in use at once.
    const size_t system = BaseAllocator::PeakUsedBytes();
    const size_t small = size_t(m_Small->CountedFigures(m_Tag).peakBytes);
    const size_t used = UsedBytes();
    // The two peaks may not coincide: their sum bounds the true peak, the current use is below it.
    const size_t peak = system + small;
    return peak > used ? peak : used;
}

void VexraDefaultAllocator::RestartPeak()
{
    BaseAllocator::RestartPeak();
    m_Small->RestartPeak(m_Tag);
}

size_t VexraDefaultAllocator::ReservedBytes() const
{
    // Estimated from the block count, as this class passes zero for the base class's reserved and
    // overhead counters.
    return UsedBytes() + size_t(AllocationCount()) * kBlockOverhead;
}

size_t VexraDefaultAllocator::OverheadBytes() const
{
    return size_t(AllocationCount()) * kBlockOverhead + m_Map.TableBytes();
}
