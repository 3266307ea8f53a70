/*
 * Lays out up to 32 sub-allocations as offsets in one future block, then allocates that block and
 * writes the pointers into place. Add reserves no memory and only advances a running total, so a
 * parent must be added before its children and every Add must come before Commit. Pointers inside
 * the block cannot be written until it exists, which is why refused children wait in a list of
 * their own.
 */
#include "Runtime/Core/Allocator/BatchAllocator.h"

#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/TempAllocatorSupport.h"
#include "Runtime/Core/Startup/Log.h"

BatchAllocator::BatchAllocator() : m_TotalSize(0), m_EntryCount(0), m_Alignment(4), m_RefusedChildCount(0)
{
}

int32_t BatchAllocator::Add(uint64_t destination, int32_t parentIndex, size_t count, size_t elementSize, size_t alignment)
{
    alignment = TempAllocatorAlignment(alignment);
    // A child's pointer must lie wholly inside its parent's sub-allocation.
    const bool parentValid =
        parentIndex == -1 ||
        (parentIndex >= 0 && uint64_t(parentIndex) < m_EntryCount && m_Entries[parentIndex].size >= sizeof(void*) &&
         destination <= m_Entries[parentIndex].size - sizeof(void*));
    const bool sizeValid = elementSize == 0 || count <= SIZE_MAX / elementSize;
    const uint64_t size = sizeValid ? uint64_t(count) * elementSize : 0;
    // Rounds up to the entry's alignment: a total of 10 with alignment 8 gives offset 16. A sum
    // that wraps comes out below the total, which the next check catches.
    const uint64_t offset = (m_TotalSize + alignment - 1) & ~uint64_t(alignment - 1);
    const bool fits = sizeValid && offset >= m_TotalSize && offset <= UINT64_MAX - size;
    if (m_EntryCount >= kMaxEntries || !parentValid || !fits)
    {
        ErrorString("BatchAllocator: sub-allocation refused (too many entries, invalid parent or size overflow)");
        if (parentIndex == -1 && destination != 0)
            *reinterpret_cast<void**>(uintptr_t(destination)) = nullptr;
        else if (parentValid && parentIndex >= 0 && m_RefusedChildCount < kMaxEntries)
            m_RefusedChildren[m_RefusedChildCount++] = {parentIndex, destination};
        return -1;
    }
    Entry& entry = m_Entries[m_EntryCount];
    entry.parentIndex = parentIndex;
    entry.offset = offset;
    entry.size = size;
    entry.destination = destination;
    m_TotalSize = offset + size;
    // Both are powers of two, so OR-ing their masks keeps the larger: 4 and 16 give (3 | 15) + 1 =
    // 16.
    m_Alignment = ((m_Alignment - 1) | (alignment - 1)) + 1;
    return int32_t(m_EntryCount++);
}

void BatchAllocator::PadToCacheLine()
{
    // Called between two Adds, this makes the next entry start on a 64-byte boundary; a total of
    // 100 becomes 128.
    m_TotalSize = (m_TotalSize + 63) & ~uint64_t(63);
    if (m_Alignment < 64)
        m_Alignment = 64;
}

void* BatchAllocator::Commit(MemoryLabel label)
{
    char* block = static_cast<char*>(GetMemoryManager().Allocate(m_TotalSize, m_Alignment, label, 0, "", 0));
    if (block == nullptr)
    {
        for (uint64_t i = 0; i < m_EntryCount; ++i)
            if (m_Entries[i].parentIndex == -1 && m_Entries[i].destination != 0)
                *reinterpret_cast<void**>(uintptr_t(m_Entries[i].destination)) = nullptr;
        return nullptr;
    }
    for (uint64_t i = 0; i < m_EntryCount; ++i)
    {
        const Entry& entry = m_Entries[i];
        char* value = block + entry.offset;
        // A child's destination is relative to its parent, so it becomes an address only through
        // the parent's offset in the new block.
        char* target = entry.parentIndex == -1 ? reinterpret_cast<char*>(uintptr_t(entry.destination))
                                               : block + m_Entries[entry.parentIndex].offset + entry.destination;
        // A child's offset need not be pointer-aligned, hence the byte copy.
        std::memcpy(target, &value, sizeof(value));
    }
    for (uint32_t i = 0; i < m_RefusedChildCount; ++i)
    {
        const RefusedChild& child = m_RefusedChildren[i];
        void* const null = nullptr;
        std::memcpy(block + m_Entries[child.parentIndex].offset + child.destination, &null, sizeof(null));
    }
    return block;
}
