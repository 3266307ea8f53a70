#pragma once
// Gathers several differently sized and aligned sub-allocations, including pointers that live
// inside other sub-allocations, and satisfies them with one block: a structure with its arrays
// becomes one allocation and one free.
//
//     BatchAllocator batch;
//     Record* record;
//     const int32_t parent = batch.AddRoot(&record, 1);
//     batch.Add(offsetof(Record, items), parent, count, sizeof(Item), alignof(Item));
//     void* block = batch.Commit(MemLabel::Default);   // record and record->items are set
//     ...
//     MemoryFree(block, MemLabel::Default);
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Allocator/MemoryLabel.h"

class BatchAllocator
{
public:
    enum { kMaxEntries = 32 };

    BatchAllocator();

    // Records one sub-allocation of count x elementSize bytes. With parentIndex -1 the
    // destination is the address of the pointer to fill; otherwise it is the offset of that
    // pointer inside the parent's sub-allocation. An alignment that is not a power of two is
    // rounded up to the next one. Answers the entry's index (a parent for later entries), or -1
    // when the entry was refused (table full, bad parent, size overflow): a refused root
    // pointer is set to null at once, a refused child pointer is set to null by Commit.
    int32_t Add(uint64_t destination, int32_t parentIndex, size_t count, size_t elementSize, size_t alignment);
    template <class T>
    int32_t AddRoot(T** destination, size_t count, size_t alignment = alignof(T))
    {
        return Add(uint64_t(reinterpret_cast<uintptr_t>(destination)), -1, count, sizeof(T), alignment);
    }

    // Rounds the total size up to a multiple of 64 and raises the alignment to at least 64.
    void PadToCacheLine();

    // Allocates the combined block under the label and fills every pointer. Free the block
    // under the same label; every sub-allocation goes with it. When no block can be had, the
    // root pointers are set to null and null is returned.
    void* Commit(MemoryLabel label);

    size_t GetTotalSize() const { return m_TotalSize; }
    size_t GetAlignment() const { return m_Alignment; }
    size_t GetEntryCount() const { return m_EntryCount; }

private:
    struct Entry
    {
        int32_t parentIndex;
        uint64_t offset;
        uint64_t size;
        uint64_t destination;
    };
    struct RefusedChild
    {
        int32_t parentIndex;
        uint64_t destination;
    };

    uint64_t m_TotalSize;
    uint64_t m_EntryCount;
    uint64_t m_Alignment;
    Entry m_Entries[kMaxEntries];
    uint32_t m_RefusedChildCount;
    RefusedChild m_RefusedChildren[kMaxEntries];
};
