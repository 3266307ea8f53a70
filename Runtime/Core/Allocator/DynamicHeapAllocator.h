#pragma once
// Pool allocator: carves requests out of large system blocks (two-level segregated fit pools)
// and serves requests too large for its pools directly from the system heap.
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"

class DynamicHeapAllocator : public BaseAllocator
{
public:
    DynamicHeapAllocator(uint32_t poolSize, size_t splitLimit, bool useLocking, const char* name,
                         const LowLevelFunctions* system = &kSystemLowLevelFunctions);
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* block, size_t size, size_t alignment) override;
    void Deallocate(void* block) override;
    bool DeallocateIfOwned(void* block) override;
    bool Owns(const void* block) const override;
    size_t BlockSize(const void* block) const override;
    bool VerifyIntegrity() override;

    // Introspection for reports and tests.
    int PoolCount() const;
    bool IsLargeBlock(const void* block) const;
    size_t PoolSize() const { return m_PoolSize; }

private:
    struct PoolRecord
    {
        PoolRecord* next;
        PoolRecord* prev;
        void* control;
        void* memory;
        uint32_t size;
        int32_t liveCount;
    };
    struct LargeRecord
    {
        LargeRecord* next;
        void* systemBlock;
        void* user;
        size_t allocatedBytes;
        size_t requestedBytes;
    };

    PoolRecord* FindPool(const void* block) const;
    void MovePoolToBack(PoolRecord* pool);
    void LinkPoolAtBack(PoolRecord* head, PoolRecord* pool);
    static void UnlinkPool(PoolRecord* pool);
    void* AllocateFromPool(PoolRecord* pool, size_t size, size_t alignment);
    PoolRecord* CreatePool(PoolRecord* head, size_t size);
    void* AllocateLarge(size_t size, size_t alignment);
    void NoteAllocation(size_t used, size_t overhead);

    size_t m_SplitLimit;
    PoolRecord m_SmallPools;
    PoolRecord m_LargePools;
    mutable Mutex m_Mutex;
    bool m_UseLocking;
    size_t m_PoolSize;
    LargeRecord* m_LargeBlocks = nullptr;
    const LowLevelFunctions* m_System;
    // Exact block starts: ownership is answered for any pointer value without touching memory.
    AddressBitmap m_Blocks;
};
