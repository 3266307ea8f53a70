/*
 * Serves memory requests out of TLSF pools kept in two circular lists, one for rounded sizes below
 * the split limit and one for the rest, and falls back to a separate system block with a
 * LargeRecord when no pool can serve. Both paths enter the user address in the m_Blocks bitmap,
 * and free, resize and size queries consult it before they look for a pool or read a block header.
 * A free then searches the pool ranges and, if none matches, the large records. Pools are created
 * on demand and go back to the system when their last live block is freed.
 */
#include "Runtime/Core/Allocator/DynamicHeapAllocator.h"

#include <cstring>
#include <time.h>
#include "Runtime/Core/Allocator/tlsf.h"
#include "Runtime/Core/Startup/Log.h"

namespace
{
// Needs a power-of-two alignment for the mask: 100 at alignment 16 gives 115 & ~15 = 112. If the
// sum would wrap, it answers false and leaves *out untouched.
inline bool AlignUpChecked(size_t value, size_t alignment, size_t* out)
{
    size_t sum;
    if (__builtin_add_overflow(value, alignment - 1, &sum))
        return false;
    *out = sum & ~(alignment - 1);
    return true;
}

// 24 gives 1 << (64 - 59) = 32, and working on value - 1 keeps an exact power such as 32
// unchanged. 0 and 1 leave early because they would end in a shift by 64 or a __builtin_clzll(0),
// both undefined.
inline size_t PowerOfTwoAtLeast(size_t value)
{
    if (value <= 1)
        return 1;
    return size_t(1) << (64 - __builtin_clzll(value - 1));
}

void SleepSeconds(double seconds)
{
    timespec ts;
    ts.tv_sec = time_t(seconds);
    ts.tv_nsec = long((seconds - double(ts.tv_sec)) * 1e9);
    // An interrupted nanosleep writes the time still to wait into ts, so the loop continues with
    // the remainder instead of starting over.
    while (nanosleep(&ts, &ts) != 0)
    {
    }
}
}

DynamicHeapAllocator::DynamicHeapAllocator(uint32_t poolSize, size_t splitLimit, bool useLocking, const char* name,
                                           const LowLevelFunctions* system)
    : BaseAllocator(name), m_SplitLimit(splitLimit), m_UseLocking(useLocking), m_PoolSize(poolSize), m_System(system)
{
    // Each head is the sentinel of a circular list. An empty list points at itself, so linking and
    // unlinking need no null checks.
    m_SmallPools.next = m_SmallPools.prev = &m_SmallPools;
    m_LargePools.next = m_LargePools.prev = &m_LargePools;
}

DynamicHeapAllocator::~DynamicHeapAllocator()
{
    Mutex::AutoLock lock(m_Mutex);
    for (PoolRecord* head : {&m_SmallPools, &m_LargePools})
    {
        PoolRecord* pool = head->next;
        while (pool != head)
        {
            // Read the link first, because the record holding it is freed below.
            PoolRecord* next = pool->next;
            m_System->free(pool->memory);
            m_System->free(pool);
            pool = next;
        }
        head->next = head->prev = head;
    }
    // Large blocks stay with whoever still holds them.
}

void DynamicHeapAllocator::LinkPoolAtBack(PoolRecord* head, PoolRecord* pool)
{
    pool->next = head;
    pool->prev = head->prev;
    head->prev->next = pool;
    head->prev = pool;
}

void DynamicHeapAllocator::UnlinkPool(PoolRecord* pool)
{
    pool->prev->next = pool->next;
    pool->next->prev = pool->prev;
    pool->next = pool->prev = pool;
}

void DynamicHeapAllocator::MovePoolToBack(PoolRecord* pool)
{
    // The pool's list is the one whose head its chain reaches; both heads live in this object.
    PoolRecord* head = pool;
    while (head != &m_SmallPools && head != &m_LargePools)
        head = head->next;
    // The head must be found before this call: unlinking leaves the pool pointing at itself, and a
    // walk from it would never reach a head.
    UnlinkPool(pool);
    LinkPoolAtBack(head, pool);
}

// Compares address ranges pool by pool, so an interior pointer matches too. Callers check m_Blocks
// first to know that the pointer is an exact block start; an owned block that yields null here is
// a large one.
DynamicHeapAllocator::PoolRecord* DynamicHeapAllocator::FindPool(const void* block) const
{
    const char* p = static_cast<const char*>(block);
    for (const PoolRecord* head : {&m_SmallPools, &m_LargePools})
    {
        for (PoolRecord* pool = head->next; pool != head; pool = pool->next)
        {
            const char* start = static_cast<const char*>(pool->memory);
            if (p >= start && p < start + pool->size)
                return pool;
        }
    }
    return nullptr;
}

void* DynamicHeapAllocator::AllocateFromPool(PoolRecord* pool, size_t size, size_t alignment)
{
    return tlsf_memalign(pool->control, alignment, size);
}

DynamicHeapAllocator::PoolRecord* DynamicHeapAllocator::CreatePool(PoolRecord* head, size_t size)
{
    size_t trial = m_PoolSize;
    void* memory = nullptr;
    // Halves the pool size until the system can supply it, but stays above twice the request. With
    // 1 MB pools and a 100 KB request it tries 1024, 512 and 256 KB, then gives up because 128 KB
    // is not more than 200 KB.
    while (trial > 2 * size)
    {
        memory = m_System->malloc(trial);
        if (memory != nullptr)
            break;
        trial /= 2;
    }
    if (memory == nullptr)
        return nullptr;
    // A block too small for a pool (after halving) is given back; the request becomes a large
    // block.
    void* control = tlsf_create(memory, trial);
    PoolRecord* pool = control != nullptr ? static_cast<PoolRecord*>(m_System->malloc(sizeof(PoolRecord))) : nullptr;
    if (pool == nullptr)
    {
        m_System->free(memory);
        return nullptr;
    }
    __atomic_add_fetch(&m_ReservedBytes, trial, __ATOMIC_RELAXED);
    pool->control = control;
    pool->memory = memory;
    // Nothing is lost in the cast: trial starts at the pool size, which the constructor takes as a
    // uint32_t, and only shrinks.
    pool->size = uint32_t(trial);
    pool->liveCount = 0;
    LinkPoolAtBack(head, pool);
    return pool;
}

void* DynamicHeapAllocator::AllocateLarge(size_t size, size_t alignment)
{
    size_t systemSize;
    // The extra bytes cover the 8-byte header and a gap of at most alignment - 1.
    if (__builtin_add_overflow(size, alignment + 7, &systemSize))
        return nullptr;
    void* systemBlock = nullptr;
    for (int attempt = 1; attempt <= 5; ++attempt)
    {
        systemBlock = m_System->malloc(systemSize);
        if (systemBlock != nullptr)
            break;
        if (attempt < 5)
        {
            PrintConsole("DynamicHeapAllocator allocation probe %d failed - Could not get memory for large allocation %llu.\n",
                         attempt, static_cast<unsigned long long>(size));
            // The waits grow from 0.05 to 0.2 seconds, so a request that fails all five attempts
            // has slept half a second in total.
            SleepSeconds(attempt * 0.05);
        }
    }
    if (systemBlock == nullptr)
    {
        PrintConsole("DynamicHeapAllocator out of memory - Could not get memory for large allocation %llu!\n",
                     static_cast<unsigned long long>(size));
        return nullptr;
    }
    LargeRecord* record = static_cast<LargeRecord*>(m_System->malloc(sizeof(LargeRecord)));
    if (record == nullptr)
    {
        m_System->free(systemBlock);
        return nullptr;
    }
    void* user = LargeBlock::Format(systemBlock, size, alignment);
    // Insert refuses an address that is not a multiple of 16 and fails when a map table cannot be
    // allocated. Nothing has been linked or counted yet, so returning the two system blocks undoes
    // everything.
    if (!m_Blocks.Insert(user))
    {
        m_System->free(record);
        m_System->free(systemBlock);
        return nullptr;
    }
    record->systemBlock = systemBlock;
    record->user = user;
    record->allocatedBytes = systemSize;
    record->requestedBytes = size;
    record->next = m_LargeBlocks;
    m_LargeBlocks = record;
    AtomicRegisterAllocation(size, systemSize - size, size);
    return user;
}

void* DynamicHeapAllocator::Allocate(size_t size, size_t alignment)
{
    alignment = PowerOfTwoAtLeast(alignment);
    // Every operation holds the (recursive) mutex: the contents of a pool are only ever touched
    // under it.
    Mutex::AutoLock lock(m_Mutex);

    size_t a;
    bool ok = AlignUpChecked(size, alignment, &a);
    // Sizes above 32 are also rounded up to a step of 1/32 of their highest power of two. 5000 at
    // alignment 16 becomes 5008, the step is 1 << (12 - 5) = 128, and the result is 5120. The test
    // also keeps 0 away from __builtin_clzll.
    if (ok && a > 32)
        ok = AlignUpChecked(a, size_t(1) << ((63 - __builtin_clzll(a)) - 5), &a);
    if (!ok)
    {
        ReportMessage("Size overflow in allocator.", 0, "", 0, kLogModeErrorWithFile, 0);
        return nullptr;
    }

    PoolRecord* head = a < m_SplitLimit ? &m_SmallPools : &m_LargePools;
    void* block = nullptr;
    PoolRecord* served = nullptr;
    // The last pool in the list is tried first; it is the one most recently created or moved to
    // the back.
    if (size < m_PoolSize && head->next != head)
    {
        served = head->prev;
        block = AllocateFromPool(served, a, alignment);
    }
    // Only requests below a quarter of the pool size search the other pools or create a new one.
    // With 1 MB pools, a 300 KB request that the last pool cannot hold goes straight to a large
    // block.
    if (block == nullptr && size < m_PoolSize / 4)
    {
        for (PoolRecord* pool = head->next; pool != head && block == nullptr; pool = pool->next)
        {
            block = AllocateFromPool(pool, a, alignment);
            if (block != nullptr)
            {
                served = pool;
                // At the back this pool is the first choice for the next request. Its next link is
                // now the head, which also ends the loop.
                MovePoolToBack(pool);
            }
        }
        if (block == nullptr && m_PoolSize > 2 * size)
        {
            served = CreatePool(head, size);
            if (served != nullptr)
                block = AllocateFromPool(served, a, alignment);
        }
    }
    if (block == nullptr)
        return AllocateLarge(size, alignment);

    if (!m_Blocks.Insert(block))
    {
        tlsf_free(served->control, block);
        return nullptr;
    }
    ++served->liveCount;
    // Pool blocks are counted by their TLSF size, not the requested size, so the free must
    // subtract that same value.
    AtomicRegisterAllocation(tlsf_block_size(block), 0, 0);
    return block;
}

void* DynamicHeapAllocator::Reallocate(void* block, size_t size, size_t alignment)
{
    if (block == nullptr)
        return Allocate(size, alignment);
    if (size == 0)
    {
        Deallocate(block);
        return nullptr;
    }
    alignment = PowerOfTwoAtLeast(alignment);
    Mutex::AutoLock lock(m_Mutex);
    // A pointer that is not a live block of this allocator yields null and is not read.
    if (!m_Blocks.Contains(block))
        return nullptr;
    size_t oldSize;
    if (PoolRecord* pool = FindPool(block))
    {
        oldSize = tlsf_block_size(block);
        size_t a;
        // The resize stays within the block's own pool, so liveCount does not change. An
        // overflowing size gives null here and is then reported by Allocate below.
        void* resized = AlignUpChecked(size, alignment, &a) ? tlsf_realloc(pool->control, block, a, alignment) : nullptr;
        if (resized != nullptr)
        {
            if (resized != block)
            {
                m_Blocks.Remove(block);
                m_Blocks.Insert(resized);
            }
            // The new size is added before the old one is subtracted, so the peak covers both:
            // growing from 100 to 200 bytes raises it to at least 300, while the used count ends
            // at 200.
            const size_t now = __atomic_add_fetch(&m_UsedBytes, tlsf_block_size(resized), __ATOMIC_RELAXED);
            RaisePeak(now);
            __atomic_sub_fetch(&m_UsedBytes, oldSize, __ATOMIC_RELAXED);
            return resized;
        }
    }
    else
        oldSize = LargeBlock::Size(block);

    // Reached by large blocks, even when they shrink, and by pool blocks their pool could not
    // resize. Allocate takes the mutex again, which relies on it being recursive. If it fails, the
    // old block stays valid and owned.
    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, block, size < oldSize ? size : oldSize);
    DeallocateIfOwned(block);
    return moved;
}

void DynamicHeapAllocator::Deallocate(void* block) { DeallocateIfOwned(block); }

bool DynamicHeapAllocator::DeallocateIfOwned(void* block)
{
    if (block == nullptr)
        return true;
    Mutex::AutoLock lock(m_Mutex);
    // Clearing the bit comes first, so a foreign pointer or a second free of the same block
    // answers false before any block memory is read.
    if (!m_Blocks.Remove(block))
        return false;
    if (PoolRecord* pool = FindPool(block))
    {
        // The size must be read while the block is still live, hence before tlsf_free.
        AtomicRegisterDeallocation(tlsf_block_size(block), 0, 0);
        --pool->liveCount;
        tlsf_free(pool->control, block);
        if (pool->liveCount == 0)
        {
            UnlinkPool(pool);
            m_System->free(pool->memory);
            __atomic_sub_fetch(&m_ReservedBytes, size_t(pool->size), __ATOMIC_RELAXED);
            m_System->free(pool);
        }
        return true;
    }
    // link points at whichever pointer leads to the record, so removing the first record needs no
    // special case. The search is linear in the number of large blocks.
    for (LargeRecord** link = &m_LargeBlocks; *link != nullptr; link = &(*link)->next)
    {
        LargeRecord* record = *link;
        if (record->user != block)
            continue;
        *link = record->next;
        AtomicRegisterDeallocation(record->requestedBytes, record->allocatedBytes - record->requestedBytes,
                                   record->requestedBytes);
        m_System->free(record->systemBlock);
        m_System->free(record);
        return true;
    }
    return true;
}

bool DynamicHeapAllocator::Owns(const void* block) const { return m_Blocks.Contains(block); }

// Answers the TLSF size for a pool block, which can exceed the request, but the exact requested
// size for a large block. Null and unowned pointers give 0.
size_t DynamicHeapAllocator::BlockSize(const void* block) const
{
    if (block == nullptr)
        return 0;
    Mutex::AutoLock lock(m_Mutex);
    if (!m_Blocks.Contains(block))
        return 0;
    if (FindPool(block) != nullptr)
        return tlsf_block_size(block);
    return LargeBlock::Size(block);
}

bool DynamicHeapAllocator::VerifyIntegrity()
{
    Mutex::AutoLock lock(m_Mutex);
    for (PoolRecord* head : {&m_SmallPools, &m_LargePools})
        for (PoolRecord* pool = head->next; pool != head; pool = pool->next)
            tlsf_check(pool->control);
    for (PoolRecord* head : {&m_SmallPools, &m_LargePools})
        for (PoolRecord* pool = head->next; pool != head; pool = pool->next)
            tlsf_walk_pool(pool->control, nullptr, nullptr);
    return true;
}

int DynamicHeapAllocator::PoolCount() const
{
    Mutex::AutoLock lock(m_Mutex);
    int count = 0;
    for (const PoolRecord* head : {&m_SmallPools, &m_LargePools})
        for (PoolRecord* pool = head->next; pool != head; pool = pool->next)
            ++count;
    return count;
}

bool DynamicHeapAllocator::IsLargeBlock(const void* block) const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Blocks.Contains(block) && FindPool(block) == nullptr;
}
