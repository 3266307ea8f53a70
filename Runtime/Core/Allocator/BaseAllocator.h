#pragma once
// The interface every allocator of the memory manager implements, with the statistics the
// out-of-memory report shows.
#include <atomic>
#include <cstddef>
#include <cstdint>

class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;
    virtual ~BaseAllocator() {}

    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void* Reallocate(void* block, size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* block) = 0;
    virtual bool DeallocateIfOwned(void* block);
    virtual bool Owns(const void* block) const = 0;
    virtual size_t BlockSize(const void* block) const = 0;
    virtual bool IsUsable() const { return true; }
    virtual bool VerifyIntegrity() { return true; }

    // The counters may be read from any thread while another updates them.
    virtual size_t UsedBytes() const { return __atomic_load_n(&m_UsedBytes, __ATOMIC_RELAXED); }
    virtual size_t ReservedBytes() const { return __atomic_load_n(&m_ReservedBytes, __ATOMIC_RELAXED); }
    virtual size_t PeakUsedBytes() const { return __atomic_load_n(&m_PeakUsedBytes, __ATOMIC_RELAXED); }
    virtual size_t OverheadBytes() const { return __atomic_load_n(&m_OverheadBytes, __ATOMIC_RELAXED); }
    virtual int32_t AllocationCount() const { return __atomic_load_n(&m_AllocationCount, __ATOMIC_RELAXED); }
    // The peak starts again from the current use, so that the peak of one operation can be
    // read (MemoryPeakWindow); the out-of-memory report then shows the peak since.
    virtual void RestartPeak()
    {
        __atomic_store_n(&m_PeakUsedBytes, __atomic_load_n(&m_UsedBytes, __ATOMIC_RELAXED), __ATOMIC_RELAXED);
    }

    // Per-thread attach and detach; the allocator passed is the calling thread's own (the
    // thread-local wrapper binds a stack allocator to the thread).
    virtual void AttachThread(BaseAllocator* /*allocator*/) {}
    virtual void DetachThread() {}
    // Once-per-frame maintenance; the flag is set for the final clean-up at shutdown.
    virtual void FrameMaintenance(bool /*cleanup*/) {}

    const char* GetName() const { return m_Name; }
    uint32_t GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }

protected:
    // Counter helpers for allocators that keep the statistics under their own lock.
    void RegisterAllocation(size_t used, size_t overhead)
    {
        m_UsedBytes += used;
        m_OverheadBytes += overhead;
        if (m_UsedBytes > m_PeakUsedBytes)
            m_PeakUsedBytes = m_UsedBytes;
        ++m_AllocationCount;
    }
    void RegisterDeallocation(size_t used, size_t overhead)
    {
        m_UsedBytes -= used;
        m_OverheadBytes -= overhead;
        --m_AllocationCount;
    }

    // Lock-free counter helpers (relaxed atomic updates of the same counters; the peak is
    // raised with a compare-and-swap).
    void AtomicRegisterAllocation(size_t used, size_t overhead, size_t reserved)
    {
        const size_t now = __atomic_add_fetch(&m_UsedBytes, used, __ATOMIC_RELAXED);
        if (overhead != 0)
            __atomic_add_fetch(&m_OverheadBytes, overhead, __ATOMIC_RELAXED);
        if (reserved != 0)
            __atomic_add_fetch(&m_ReservedBytes, reserved, __ATOMIC_RELAXED);
        __atomic_add_fetch(&m_AllocationCount, 1, __ATOMIC_RELAXED);
        RaisePeak(now);
    }
    void AtomicRegisterDeallocation(size_t used, size_t overhead, size_t reserved)
    {
        __atomic_sub_fetch(&m_UsedBytes, used, __ATOMIC_RELAXED);
        if (overhead != 0)
            __atomic_sub_fetch(&m_OverheadBytes, overhead, __ATOMIC_RELAXED);
        if (reserved != 0)
            __atomic_sub_fetch(&m_ReservedBytes, reserved, __ATOMIC_RELAXED);
        __atomic_sub_fetch(&m_AllocationCount, 1, __ATOMIC_RELAXED);
    }
    void RaisePeak(size_t used)
    {
        size_t peak = __atomic_load_n(&m_PeakUsedBytes, __ATOMIC_RELAXED);
        while (used > peak &&
               !__atomic_compare_exchange_n(&m_PeakUsedBytes, &peak, used, true, __ATOMIC_RELAXED, __ATOMIC_RELAXED))
        {
        }
    }

    const char* m_Name;
    uint32_t m_AllocatorIdentifier;
    int32_t m_AllocationCount = 0;
    size_t m_UsedBytes = 0;
    size_t m_ReservedBytes = 0;
    size_t m_PeakUsedBytes = 0;
    size_t m_OverheadBytes = 0;
};
