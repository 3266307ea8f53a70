#pragma once
// Helpers shared by the temporary allocators (stack allocator, its thread-local wrapper and
// the job-temporary linear allocator).
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Allocator/MemoryLabel.h"

class BaseAllocator;

// The alignment the temporary allocators work with: 0 is taken as 1, and an alignment that is
// not a power of two is rounded up to the next power of two.
inline size_t TempAllocatorAlignment(size_t alignment)
{
    if (alignment <= 1)
        return 1;
    if ((alignment & (alignment - 1)) == 0)
        return alignment;
    if (alignment > (size_t(1) << 63))
        return size_t(1) << 63;
    return size_t(1) << (64 - __builtin_clzll(alignment - 1));
}

// The alignment the memory manager gives every block: at least 16.
inline size_t TempAllocatorWorkingAlignment(size_t alignment)
{
    return ((alignment - 1) | 15) + 1;
}

// The allocator that serves a label, where the temporary allocators send what they cannot hold.
BaseAllocator* TempAllocatorFallback(MemoryLabel label);

// The lock of the thread-local wrapper's table of stack allocators. Held while a stack
// allocator's range is read from another thread or changed, and while an attached stack
// allocator is destroyed. Never held while the memory manager is called.
class TempAllocatorTableLock
{
public:
    TempAllocatorTableLock();
    ~TempAllocatorTableLock();
    TempAllocatorTableLock(const TempAllocatorTableLock&) = delete;
    TempAllocatorTableLock& operator=(const TempAllocatorTableLock&) = delete;
};
