#include "Runtime/Core/Allocator/TLSAllocator.h"

#include <cstring>
#include <pthread.h>
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/TempAllocatorSupport.h"
#include "Runtime/Core/Startup/Log.h"

namespace
{
// The calling thread's stack allocator. Trivially initialised, so it exists before any static
// constructor runs and needs no per-thread destructor.
constinit thread_local StackAllocator* t_StackAllocator = nullptr;

constinit std::atomic<int32_t> s_InstanceCount{0};

// The table lock is statically initialised and never destroyed: threads may attach and detach
// before and after any static constructor or destructor of this file runs.
constinit pthread_mutex_t s_TableMutex = PTHREAD_MUTEX_INITIALIZER;

// The attached threads' stack allocators (null when free), guarded by the table lock for
// changes; read without it only as a pointer value.
constinit std::atomic<StackAllocator*> s_ThreadTable[TLSAllocator<StackAllocator>::kMaxThreads] = {};

const char* const kSecondInstance = "Only one instance of the TLS allocator is allowed because of TLS implementation";
}

TempAllocatorTableLock::TempAllocatorTableLock()
{
    pthread_mutex_lock(&s_TableMutex);
}

TempAllocatorTableLock::~TempAllocatorTableLock()
{
    pthread_mutex_unlock(&s_TableMutex);
}

BaseAllocator* TempAllocatorFallback(MemoryLabel label)
{
    return GetMemoryManager().AllocatorForLabel(label);
}

TLSAllocator<StackAllocator>::TLSAllocator(const char* name) : BaseAllocator(name)
{
    if (s_InstanceCount.fetch_add(1) > 0)
        ErrorString(kSecondInstance);
}

TLSAllocator<StackAllocator>::~TLSAllocator()
{
    s_InstanceCount.fetch_sub(1);
}

StackAllocator* TLSAllocator<StackAllocator>::GetCurrentAllocator()
{
    return t_StackAllocator;
}

int32_t TLSAllocator<StackAllocator>::GetInstanceCount()
{
    return s_InstanceCount.load();
}

void* TLSAllocator<StackAllocator>::Allocate(size_t size, size_t alignment)
{
    StackAllocator* stack = t_StackAllocator;
    return stack != nullptr ? stack->StackAllocator::Allocate(size, alignment) : nullptr;
}

bool TLSAllocator<StackAllocator>::DeallocateInOtherThreadStack(void* block, const StackAllocator* self)
{
    bool found = false;
    bool freed = false;
    {
        TempAllocatorTableLock lock;
        for (auto& entry : s_ThreadTable)
        {
            StackAllocator* stack = entry.load(std::memory_order_relaxed);
            if (stack != nullptr && stack != self && stack->InStackBlock(block))
            {
                found = true;
                freed = stack->DeallocateFromOtherThread(block);
                break;
            }
        }
    }
    // Logged after the lock is released: nothing runs under it that could come back here.
    if (found && !freed)
        ErrorString("Invalid memory pointer was detected in StackAllocator::Deallocate!");
    return found;
}

bool TLSAllocator<StackAllocator>::FindInAnyStack(const void* block, size_t* size)
{
    TempAllocatorTableLock lock;
    for (auto& entry : s_ThreadTable)
    {
        StackAllocator* stack = entry.load(std::memory_order_relaxed);
        if (stack != nullptr && stack->InStackBlock(block))
        {
            if (size != nullptr)
                *size = stack->BlockSize(block);
            return true;
        }
    }
    return false;
}

bool TLSAllocator<StackAllocator>::DeallocateIfOwned(void* block)
{
    StackAllocator* stack = t_StackAllocator;
    if (block == nullptr)
        return stack != nullptr;
    if (stack != nullptr && stack->InStackBlock(block))
        return stack->StackAllocator::DeallocateIfOwned(block);
    // A block of another thread's stack must never reach this thread's stack or fallback: it is
    // marked freed for its owner, which reclaims it.
    if (DeallocateInOtherThreadStack(block, stack))
        return true;
    if (stack == nullptr)
        return false;
    return stack->DeallocateIfOwned(block);
}

void TLSAllocator<StackAllocator>::Deallocate(void* block)
{
    DeallocateIfOwned(block);
}

void* TLSAllocator<StackAllocator>::Reallocate(void* block, size_t size, size_t alignment)
{
    StackAllocator* stack = t_StackAllocator;
    if (stack == nullptr)
        return nullptr;
    if (block != nullptr && !stack->InStackBlock(block))
    {
        size_t oldSize = 0;
        if (FindInAnyStack(block, &oldSize))
        {
            // The block moves to this thread; the old one is left to its owner.
            void* moved = stack->Allocate(size, alignment);
            if (moved == nullptr)
                return nullptr;
            std::memcpy(moved, block, oldSize < size ? oldSize : size);
            DeallocateInOtherThreadStack(block, stack);
            return moved;
        }
    }
    return stack->Reallocate(block, size, alignment);
}

bool TLSAllocator<StackAllocator>::Owns(const void* block) const
{
    StackAllocator* stack = t_StackAllocator;
    if (stack != nullptr && stack->InStackBlock(block))
        return stack->Owns(block);
    if (FindInAnyStack(block, nullptr))
        return true;
    return stack != nullptr && stack->Owns(block);
}

size_t TLSAllocator<StackAllocator>::BlockSize(const void* block) const
{
    StackAllocator* stack = t_StackAllocator;
    if (stack != nullptr && stack->InStackBlock(block))
        return stack->BlockSize(block);
    size_t size = 0;
    if (FindInAnyStack(block, &size))
        return size;
    if (stack != nullptr)
        return stack->BlockSize(block);
    BaseAllocator* overflow = TempAllocatorFallback(MemLabel::TempOverflow);
    return overflow != nullptr ? overflow->BlockSize(block) : 0;
}

bool TLSAllocator<StackAllocator>::IsUsable() const
{
    return t_StackAllocator != nullptr;
}

// The sums hold the table lock so that a detaching thread cannot destroy an allocator while it
// is being read.
size_t TLSAllocator<StackAllocator>::UsedBytes() const
{
    TempAllocatorTableLock lock;
    size_t sum = 0;
    for (auto& entry : s_ThreadTable)
        if (StackAllocator* stack = entry.load(std::memory_order_relaxed))
            sum += stack->UsedBytes();
    return sum;
}

size_t TLSAllocator<StackAllocator>::ReservedBytes() const
{
    TempAllocatorTableLock lock;
    size_t sum = 0;
    for (auto& entry : s_ThreadTable)
        if (StackAllocator* stack = entry.load(std::memory_order_relaxed))
            sum += stack->ReservedBytes();
    return sum;
}

size_t TLSAllocator<StackAllocator>::OverheadBytes() const
{
    TempAllocatorTableLock lock;
    size_t sum = 0;
    for (auto& entry : s_ThreadTable)
        if (StackAllocator* stack = entry.load(std::memory_order_relaxed))
            sum += stack->OverheadBytes();
    return sum;
}

void TLSAllocator<StackAllocator>::AttachThread(BaseAllocator* allocator)
{
    StackAllocator* stack = static_cast<StackAllocator*>(allocator);
    t_StackAllocator = stack;
    if (stack == nullptr)
        return;
    TempAllocatorTableLock lock;
    for (auto& entry : s_ThreadTable)
    {
        if (entry.load(std::memory_order_relaxed) == nullptr)
        {
            entry.store(stack, std::memory_order_relaxed);
            return;
        }
    }
    // Table full: the allocator works but is missing from the statistics.
}

void TLSAllocator<StackAllocator>::DetachThread()
{
    StackAllocator* stack = t_StackAllocator;
    t_StackAllocator = nullptr;
    if (stack == nullptr)
        return;
    {
        // Destroyed under the lock: a concurrent free from another thread or a statistics sum
        // never sees a half-destroyed allocator.
        TempAllocatorTableLock lock;
        for (auto& entry : s_ThreadTable)
            if (entry.load(std::memory_order_relaxed) == stack)
                entry.store(nullptr, std::memory_order_relaxed);
        stack->~StackAllocator();
    }
    MemoryFree(stack, MemLabel::Manager);
}

void TLSAllocator<StackAllocator>::FrameMaintenance(bool cleanup)
{
    if (StackAllocator* stack = t_StackAllocator)
        stack->FrameMaintenance(cleanup);
}
