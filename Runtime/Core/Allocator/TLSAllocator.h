#pragma once
// The thread-local wrapper the memory manager talks to for TempAlloc: it forwards every
// operation to the calling thread's StackAllocator, found through a thread-local slot. The slot
// and the table of attached threads' stack allocators (for the statistics, and for frees that
// reach a block of another thread's stack) are process-wide: one wrapper is meant to exist, and
// a second one sees the same stack allocators.
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/StackAllocator.h"

template <class T>
class TLSAllocator;

template <>
class TLSAllocator<StackAllocator> : public BaseAllocator
{
public:
    enum { kMaxThreads = 128 };

    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* block, size_t size, size_t alignment) override;
    void Deallocate(void* block) override;
    bool DeallocateIfOwned(void* block) override;
    bool Owns(const void* block) const override;
    size_t BlockSize(const void* block) const override;
    bool IsUsable() const override;
    bool VerifyIntegrity() override { return true; }

    // Sums over the attached threads' stack allocators.
    size_t UsedBytes() const override;
    size_t ReservedBytes() const override;
    size_t OverheadBytes() const override;

    // Binds the stack allocator (a StackAllocator made under label Manager) to the calling thread.
    void AttachThread(BaseAllocator* allocator) override;
    // Unbinds the calling thread's stack allocator, destroys it and frees it under label Manager.
    void DetachThread() override;
    void FrameMaintenance(bool cleanup) override;

    // The calling thread's stack allocator, or null.
    static StackAllocator* GetCurrentAllocator();
    static int32_t GetInstanceCount();

private:
    // A block in the stack of a thread other than the calling one: marked freed for its owner.
    static bool DeallocateInOtherThreadStack(void* block, const StackAllocator* self);
    // Whether some attached thread's stack block holds the pointer (under the table lock) and,
    // when asked for, the block's size from its header.
    static bool FindInAnyStack(const void* block, size_t* size);
};
