// Temporary system-heap implementation of the allocation entry points, in place until the
// labelled memory manager lands. It does not replace the global allocation operators.
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include "Runtime/Core/Allocator/MemoryManager.h"

static const char* const kLabelNames[] = {
    "TempLabels", "TempAlloc", "TempJobAlloc", "TempOverflow", "RegularLabels", "Default",
};

const char* GetMemoryLabelName(MemoryLabel label)
{
    // The literal 6 is the length of kLabelNames; change both together, or the lookup misses names
    // or reads past the table.
    if (label >= 0 && label < 6)
        return kLabelNames[label];
    return label < MemLabel::RegularLabelCount ? "Label" : "Custom";
}

void* MemoryAllocate(uint64_t size, uint64_t alignment, MemoryLabel, uint32_t, const char*, int)
{
    // Rounds up to a multiple of 16: 8 gives 7 | 15 = 15, plus 1 = 16, while 32 stays 32.
    alignment = ((alignment - 1) | 15) + 1;
    void* p = nullptr;
    // An empty request still asks for one byte, so that success gives a block of its own.
    if (posix_memalign(&p, alignment, size ? size : 1) != 0)
        return nullptr;
    return p;
}

void* MemoryAllocateWithLabel(uint64_t size, MemoryLabel label, uint64_t alignment, const char* file, int line)
{
    return MemoryAllocate(size, alignment, label, 0, file, line);
}

void* MemoryReallocate(void* block, uint64_t size, uint64_t alignment, MemoryLabel label, uint32_t options, const char* file, int line)
{
    if (block == nullptr)
        return MemoryAllocate(size, alignment, label, options, file, line);
    if (size == 0)
    {
        free(block);
        return nullptr;
    }
    void* p = MemoryAllocate(size, alignment, label, options, file, line);
    if (p == nullptr)
        return nullptr;
    // The usable size may exceed what was requested, so the smaller size is copied: 40 usable
    // bytes shrunk to 16 copy 16.
    size_t old = malloc_usable_size(block);
    memcpy(p, block, old < size ? old : size);
    free(block);
    return p;
}

void MemoryFree(void* block, MemoryLabel) noexcept { free(block); }
void MemoryFreeWithLabel(void* block, MemoryLabel) noexcept { free(block); }
