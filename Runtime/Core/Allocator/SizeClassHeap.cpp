/*
 * Serves blocks from a reserved address range cut into 64 KiB spans; the code here is the slow
 * half behind the header's inline paths. Free blocks move between a per-thread record, used
 * without a lock, and a locked shared list per class, which feeds and drains the records in
 * batches. When both run dry, a new span is carved. Taking a block writes the tag to its state
 * byte, and a free clears it before the block enters a list. Within one heap, m_GrowLock may be
 * taken under a class lock, never the reverse.
 */
#include "Runtime/Core/Allocator/SizeClassHeap.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>

// Classes: 16 to 128 bytes in steps of 16, then four classes per doubling up to 32 KiB (every
// power of two from 16 up is a class, so a power-of-two class serves an alignment up to its size).
namespace
{
constexpr uint32_t kSmallClasses = 8;   // 16 ... 128

constexpr uint32_t ComputeClassSize(uint32_t c)
{
    if (c < kSmallClasses)
        return (c + 1) * 16;
    // Each group of four splits one doubling evenly. For c = 12, j is 4 and group is 1, so the
    // size is 256 + 1 * 64 = 320; c = 39 gives 16384 + 4 * 4096 = 32768.
    const uint32_t j = c - kSmallClasses;
    const uint32_t group = j / 4;
    return (128u << group) + (j % 4 + 1) * (32u << group);
}

constexpr SizeClassHeap::ClassTable MakeClassTable()
{
    SizeClassHeap::ClassTable table{};
    for (uint32_t c = 0; c < SizeClassHeap::kClassCount; ++c)
    {
        const uint32_t size = ComputeClassSize(c);
        table.size[c] = size;
        // About 64 KiB of a class, held between 4 and 256 blocks: 16-byte blocks give 4096, cut to
        // 256; 1024 gives 64; 32768 gives 2, raised to 4. Half of this is the batch that Refill
        // takes.
        uint32_t limit = 65536 / size;
        table.limit[c] = limit < 4 ? 4 : limit > 256 ? 256 : limit;
    }
    return table;
}
constexpr SizeClassHeap::ClassTable kClasses = MakeClassTable();
// ClassOf finds the class by shifts without reading this table, so the two must agree on every
// boundary.
static_assert(kClasses.size[SizeClassHeap::kClassCount - 1] == SizeClassHeap::kMaxBlockSize);
static_assert(kClasses.size[7] == 128 && kClasses.size[8] == 160 && kClasses.size[11] == 256 &&
              kClasses.size[12] == 320);

// Spans are mapped for use in steps of this many.
constexpr size_t kCommitSpans = 16;

// A free block's first bytes hold the link to the next one, so freeing overwrites the start of the
// user's data.
inline void* Next(void* block) { return *static_cast<void**>(block); }
inline void SetNext(void* block, void* next) { *static_cast<void**>(block) = next; }
}

constinit const SizeClassHeap::ClassTable SizeClassHeap::kClassTable = kClasses;
constinit thread_local SizeClassHeap::ThreadSlot SizeClassHeap::t_Slot = {};

namespace
{
using ThreadSlot = SizeClassHeap::ThreadSlot;
constinit pthread_key_t s_ExitKey = 0;
constinit std::atomic<int> s_ExitKeyState{0};   // 0 none, 1 creating, 2 made, 3 failed

// Heaps in the process, for the fork handlers (a child must not inherit a lock held by a thread
// that does not exist in it).
constinit std::atomic<int> s_HeapsLock{0};
constinit SizeClassHeap* s_Heaps[64] = {};
constinit std::atomic<int> s_ForkHandlers{0};
}

struct SizeClassHeapThreadExit
{
    // Runs as the key's destructor on the ending thread. With exiting set and the binding cleared
    // first, a block freed later by the same thread misses the fast path, gets no record from
    // BindThreadCache and goes straight to the shared list.
    static void Run(void*)
    {
        ThreadSlot& slot = SizeClassHeap::t_Slot;
        slot.exiting = true;
        slot.heap = nullptr;
        slot.cache = nullptr;
        for (SizeClassHeap::ThreadCache* cache = slot.owned; cache != nullptr;)
        {
            // Read before bound is cleared: from then on another thread may take the record and
            // link it into its own list.
            SizeClassHeap::ThreadCache* next = cache->nextOfThread;
            SizeClassHeap* heap = cache->heap;
            // Comes before m_GrowLock is taken, because PushShared takes class locks. Counters and
            // carve positions stay in the record, so the tag sums remain right and the next owner
            // continues the spans.
            heap->FlushCache(cache);
            SizeClassHeap::Lock(heap->m_GrowLock);
            cache->bound = false;
            cache->nextOfThread = nullptr;
            SizeClassHeap::Unlock(heap->m_GrowLock);
            cache = next;
        }
        slot.owned = nullptr;
    }

    // The class locks are taken before the heap's own lock, as a span is carved.
    static void ForkPrepare()
    {
        // Held until ForkDone, so no heap can enter or leave the table, or be destroyed, between
        // the taking and the release of its locks.
        SizeClassHeap::Lock(s_HeapsLock);
        for (SizeClassHeap* heap : s_Heaps)
        {
            if (heap == nullptr)
                continue;
            for (auto& shared : heap->m_Shared)
                SizeClassHeap::Lock(shared.lock);
            SizeClassHeap::Lock(heap->m_GrowLock);
        }
    }
    static void ForkDone()
    {
        for (SizeClassHeap* heap : s_Heaps)
        {
            if (heap == nullptr)
                continue;
            SizeClassHeap::Unlock(heap->m_GrowLock);
            for (auto& shared : heap->m_Shared)
                SizeClassHeap::Unlock(shared.lock);
        }
        SizeClassHeap::Unlock(s_HeapsLock);
    }
};

namespace
{
void EnsureExitKey()
{
    int state = s_ExitKeyState.load(std::memory_order_acquire);
    if (state >= 2)
        return;
    int expected = 0;
    // One thread creates the key; the others wait below, since going on early would mean using
    // s_ExitKey before it is written.
    if (s_ExitKeyState.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
    {
        const bool made = pthread_key_create(&s_ExitKey, &SizeClassHeapThreadExit::Run) == 0;
        s_ExitKeyState.store(made ? 2 : 3, std::memory_order_release);
        return;
    }
    while (s_ExitKeyState.load(std::memory_order_acquire) < 2)
        sched_yield();
}
}

// ---------------------------------------------------------------------------------------------

void SizeClassHeap::Lock(std::atomic<int>& lock)
{
    // The plain load comes first so that waiting threads do not keep claiming the line for
    // writing. After 65 pauses a waiter yields, which lets a descheduled holder run. The lock is
    // not recursive.
    for (int spins = 0;; ++spins)
    {
        int expected = 0;
        if (lock.load(std::memory_order_relaxed) == 0 &&
            lock.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            return;
        if (spins > 64)
            sched_yield();
        else
            __builtin_ia32_pause();
    }
}

SizeClassHeap::SizeClassHeap(size_t reserveBytes)
{
    for (Shared& shared : m_Shared)
    {
        shared.lock.store(0, std::memory_order_relaxed);
        shared.head = nullptr;
        shared.count = 0;
        shared.carve = 0;
        shared.carveEnd = 0;
    }
    // Rounds up to the commit step of 16 spans, so 1 byte becomes 1 MiB and 0 stays 0. CarveSpan
    // opens 16 spans at a time and would otherwise run past the range.
    const size_t step = size_t(kSpanSize) * kCommitSpans;
    m_ReserveBytes = (reserveBytes + step - 1) / step * step;
    if (!Reserve())
        return;
    Lock(s_HeapsLock);
    for (SizeClassHeap*& entry : s_Heaps)
    {
        if (entry == nullptr)
        {
            entry = this;
            break;
        }
    }
    Unlock(s_HeapsLock);
    int expected = 0;
    if (s_ForkHandlers.compare_exchange_strong(expected, 1))
        pthread_atfork(&SizeClassHeapThreadExit::ForkPrepare, &SizeClassHeapThreadExit::ForkDone,
                       &SizeClassHeapThreadExit::ForkDone);
}

// Layout of the reservation: the state bytes (one per 16 bytes of the data range), the span
// table (one byte per span), then the data range, which starts on a span boundary. Everything
// but the span table is mapped inaccessible and opened in steps as spans are carved.
bool SizeClassHeap::Reserve()
{
    if (m_ReserveBytes == 0)
        return false;
    // The default 4 GiB gives 65536 spans, 256 MiB of state bytes and 64 KiB of span table. One
    // extra span in the total leaves room to move the data start up to a span boundary.
    const size_t spans = m_ReserveBytes >> kSpanShift;
    const size_t stateBytes = m_ReserveBytes >> 4;
    const size_t tableBytes = (spans + 4095) & ~size_t(4095);
    const size_t total = stateBytes + tableBytes + m_ReserveBytes + kSpanSize;
    void* map = mmap(nullptr, total, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (map == MAP_FAILED)
        return false;
    char* start = static_cast<char*>(map);
    if (mprotect(start + stateBytes, tableBytes, PROT_READ | PROT_WRITE) != 0)
    {
        munmap(map, total);
        return false;
    }
    const uintptr_t dataStart = reinterpret_cast<uintptr_t>(start + stateBytes + tableBytes);
    m_States = reinterpret_cast<uint8_t*>(start);
    m_Spans = reinterpret_cast<Span*>(start + stateBytes);
    // Span alignment is what aligns the blocks of a power-of-two class to their size, which
    // Allocate relies on for alignments above 16.
    m_Base = (dataStart + kSpanSize - 1) & ~uintptr_t(kSpanSize - 1);
    m_MappedBytes = total;
    m_RangeBytes = m_ReserveBytes;
    return true;
}

SizeClassHeap::~SizeClassHeap()
{
    // The destroying thread's own records of this heap leave its list and its binding.
    ThreadSlot& slot = t_Slot;
    if (slot.heap == this)
    {
        slot.heap = nullptr;
        slot.cache = nullptr;
    }
    // Must come before the records are freed below, because the walk reads them.
    for (ThreadCache** link = &slot.owned; *link != nullptr;)
    {
        if ((*link)->heap == this)
            *link = (*link)->nextOfThread;
        else
            link = &(*link)->nextOfThread;
    }
    for (ThreadCache* cache = m_Caches; cache != nullptr;)
    {
        ThreadCache* next = cache->nextInHeap;
        free(cache);
        cache = next;
    }
    Lock(s_HeapsLock);
    for (SizeClassHeap*& entry : s_Heaps)
    {
        if (entry == this)
            entry = nullptr;
    }
    Unlock(s_HeapsLock);
    if (m_MappedBytes != 0)
        munmap(m_States, m_MappedBytes);
}

// ---------------------------------------------------------------------------------------------
// Queries and slow paths

bool SizeClassHeap::FreeSlow(void* block, uint32_t sizeClass)
{
    ThreadSlot& slot = t_Slot;
    ThreadCache* cache = slot.heap == this ? slot.cache : BindThreadCache();
    if (cache == nullptr)
    {
        PushShared(sizeClass, block, block, 1);
        return true;
    }
    ThreadCache::List& list = cache->lists[sizeClass];
    *static_cast<void**>(block) = list.head;
    list.head = block;
    // With 16-byte blocks the 257th free block makes the list shed 129 and keep 128. The gap
    // spares a thread hovering at the limit from taking the class lock on every free.
    if (++list.count > kClasses.limit[sizeClass])
        Release(cache, sizeClass, kClasses.limit[sizeClass] / 2);
    return true;
}

uint8_t SizeClassHeap::TagOf(const void* address) const
{
    const uintptr_t block = uintptr_t(address);
    // The span check has to come first: state bytes of spans not yet opened are inaccessible, and
    // reading one would fault.
    if (CarvedClass(block) == kClassCount)
        return 0;
    return __atomic_load_n(StateOf(block), __ATOMIC_ACQUIRE);
}

size_t SizeClassHeap::BlockSize(const void* address) const
{
    const uintptr_t block = uintptr_t(address);
    const uint32_t sizeClass = CarvedClass(block);
    if (sizeClass == kClassCount || __atomic_load_n(StateOf(block), __ATOMIC_ACQUIRE) == 0)
        return 0;
    return kClasses.size[sizeClass];
}

// Binds the calling thread's record of this heap in t_Slot, so that the next fast path hits. It
// tries the thread's own records, then one left by an ended thread, then allocates. Null sends the
// caller to the shared lists: the thread is ending, the heap has no range, or the exit hook or
// memory could not be had.
SizeClassHeap::ThreadCache* SizeClassHeap::BindThreadCache()
{
    ThreadSlot& slot = t_Slot;
    if (slot.exiting || m_RangeBytes == 0)
        return nullptr;
    // A record of this heap the thread already holds.
    for (ThreadCache* cache = slot.owned; cache != nullptr; cache = cache->nextOfThread)
    {
        if (cache->heap == this)
        {
            slot.heap = this;
            slot.cache = cache;
            return cache;
        }
    }
    if (!slot.hooked)
    {
        EnsureExitKey();
        // Key destructors run only for a non-null value, hence the 1. Without the hook no record
        // is handed out, since nothing would return it at thread end.
        if (s_ExitKeyState.load(std::memory_order_acquire) != 2 ||
            pthread_setspecific(s_ExitKey, reinterpret_cast<void*>(uintptr_t(1))) != 0)
            return nullptr;
        slot.hooked = true;
    }
    Lock(m_GrowLock);
    ThreadCache* cache = m_Caches;
    // The bound flag changes only under m_GrowLock, so two threads cannot take the same record.
    while (cache != nullptr && cache->bound)
        cache = cache->nextInHeap;
    if (cache == nullptr)
    {
        // A line of its own: the owning thread writes it on every call.
        const size_t bytes = (sizeof(ThreadCache) + 63) & ~size_t(63);
        cache = static_cast<ThreadCache*>(aligned_alloc(64, bytes));
        if (cache == nullptr)
        {
            Unlock(m_GrowLock);
            return nullptr;
        }
        memset(static_cast<void*>(cache), 0, bytes);
        cache->heap = this;
        cache->nextInHeap = m_Caches;
        m_Caches = cache;
    }
    cache->bound = true;
    Unlock(m_GrowLock);
    cache->nextOfThread = slot.owned;
    slot.owned = cache;
    slot.heap = this;
    slot.cache = cache;
    return cache;
}

// Entered when the thread's list is empty or its slot is bound to another heap. With a record it
// refills in a batch and pops one block; without one it takes a single block under the class lock,
// from the shared list or else the class's shared span. Null means no span could be carved.
void* SizeClassHeap::AllocateSlow(uint32_t sizeClass, uint8_t tag)
{
    ThreadSlot& slot = t_Slot;
    ThreadCache* cache = slot.heap == this ? slot.cache : BindThreadCache();
    void* block = nullptr;
    if (cache != nullptr)
    {
        // After a change of binding the list may already hold blocks; the refill adds to them, and
        // later frees trim the excess.
        Refill(cache, sizeClass);
        ThreadCache::List& list = cache->lists[sizeClass];
        block = list.head;
        if (block != nullptr)
        {
            list.head = Next(block);
            --list.count;
        }
    }
    else
    {
        Shared& shared = m_Shared[sizeClass];
        Lock(shared.lock);
        if (shared.head != nullptr)
        {
            block = shared.head;
            shared.head = Next(block);
            --shared.count;
        }
        else if (shared.carve != shared.carveEnd || CarveSpan(sizeClass, &shared.carve, &shared.carveEnd))
        {
            block = reinterpret_cast<void*>(shared.carve);
            shared.carve += kClasses.size[sizeClass];
        }
        Unlock(shared.lock);
    }
    if (block != nullptr)
        __atomic_store_n(StateOf(uintptr_t(block)), tag, __ATOMIC_RELAXED);
    // Blocks came from the shared lists or a new span: a moment when the tag's use may be rising
    // (the figures' sum raises the peak).
    if (m_Counted[tag].load(std::memory_order_relaxed))
        CountedFigures(tag);
    return block;
}

void SizeClassHeap::Refill(ThreadCache* cache, uint32_t sizeClass)
{
    ThreadCache::List& list = cache->lists[sizeClass];
    uint32_t want = kClasses.limit[sizeClass] / 2;
    Shared& shared = m_Shared[sizeClass];
    Lock(shared.lock);
    while (want > 0 && shared.head != nullptr)
    {
        void* block = shared.head;
        shared.head = Next(block);
        --shared.count;
        SetNext(block, list.head);
        list.head = block;
        ++list.count;
        --want;
    }
    Unlock(shared.lock);
    // Fresh blocks come from a span the thread carves alone: threads that take fresh blocks
    // never share the lines of their blocks' state bytes.
    const uint32_t size = kClasses.size[sizeClass];
    uintptr_t& carve = cache->carve[sizeClass];
    uintptr_t& carveEnd = cache->carveEnd[sizeClass];
    // Testing for equality is enough, because carveEnd lies a whole number of blocks past the
    // span's start. If CarveSpan fails, the list stays short or empty, and AllocateSlow answers
    // null when it is empty.
    while (want > 0 && (carve != carveEnd || CarveSpan(sizeClass, &carve, &carveEnd)))
    {
        void* block = reinterpret_cast<void*>(carve);
        carve += size;
        SetNext(block, list.head);
        list.head = block;
        ++list.count;
        --want;
    }
}

// The list must be a null-ended chain owned by the calling thread. The walk to the tail happens
// before PushShared takes the class lock, which then covers only a few writes.
void SizeClassHeap::Release(ThreadCache* cache, uint32_t sizeClass, uint32_t keep)
{
    ThreadCache::List& list = cache->lists[sizeClass];
    if (list.count <= keep)
        return;
    // The most recently freed blocks stay (their lines are warm); the older ones go.
    void* last = nullptr;
    void* rest = list.head;
    for (uint32_t i = 0; i < keep; ++i)
    {
        last = rest;
        rest = Next(rest);
    }
    void* tail = rest;
    size_t moved = 1;
    while (Next(tail) != nullptr)
    {
        tail = Next(tail);
        ++moved;
    }
    // The kept part is cut off before the rest is published, after which other threads may take
    // and overwrite those blocks.
    if (last != nullptr)
        SetNext(last, nullptr);
    else
        list.head = nullptr;
    list.count = keep;
    PushShared(sizeClass, rest, tail, moved);
}

// Splices a chain in front of the shared list in constant time. The blocks from head to tail must
// already be linked and belong to the caller; the tail's old link is overwritten.
void SizeClassHeap::PushShared(uint32_t sizeClass, void* head, void* tail, size_t count)
{
    Shared& shared = m_Shared[sizeClass];
    Lock(shared.lock);
    SetNext(tail, shared.head);
    shared.head = head;
    shared.count += count;
    Unlock(shared.lock);
}

// Only the record's owning thread may run this, as the lists have no lock. Uncarved space in its
// spans stays with the record.
void SizeClassHeap::FlushCache(ThreadCache* cache)
{
    for (uint32_t c = 0; c < kClassCount; ++c)
    {
        ThreadCache::List& list = cache->lists[c];
        if (list.head == nullptr)
            continue;
        void* tail = list.head;
        size_t count = 1;
        while (Next(tail) != nullptr)
        {
            tail = Next(tail);
            ++count;
        }
        PushShared(c, list.head, tail, count);
        list.head = nullptr;
        list.count = 0;
    }
}

void SizeClassHeap::FlushThreadCache()
{
    for (ThreadCache* cache = t_Slot.owned; cache != nullptr; cache = cache->nextOfThread)
    {
        if (cache->heap == this)
            FlushCache(cache);
    }
}

// The next span of the range goes to the class, to be carved from *carve up to *carveEnd.
bool SizeClassHeap::CarveSpan(uint32_t sizeClass, uintptr_t* carve, uintptr_t* carveEnd)
{
    Lock(m_GrowLock);
    const size_t index = m_SpanCount.load(std::memory_order_relaxed);
    if ((index + 1) << kSpanShift > m_RangeBytes)
    {
        Unlock(m_GrowLock);
        return false;
    }
    if (index >= m_CommittedSpans)
    {
        const uintptr_t data = m_Base + (uintptr_t(m_CommittedSpans) << kSpanShift);
        uint8_t* states = StateOf(data);
        const size_t dataBytes = size_t(kSpanSize) * kCommitSpans;
        // If either call fails, m_CommittedSpans does not move and a later call tries the same
        // step again. A full step opens 1 MiB of data and its 64 KiB of state bytes.
        if (mprotect(reinterpret_cast<void*>(data), dataBytes, PROT_READ | PROT_WRITE) != 0 ||
            mprotect(states, dataBytes >> 4, PROT_READ | PROT_WRITE) != 0)
        {
            Unlock(m_GrowLock);
            return false;
        }
        m_CommittedSpans += kCommitSpans;
        m_CommittedBytes.fetch_add(dataBytes + (dataBytes >> 4), std::memory_order_relaxed);
    }
    // Stored once the pages are open: the release pairs with the acquire in CarvedClass, so a
    // thread that sees a class may read the state bytes. The added 1 tells class 0 from an
    // uncarved span.
    m_Spans[index].sizeClass.store(uint8_t(sizeClass + 1), std::memory_order_release);
    m_SpanCount.store(index + 1, std::memory_order_relaxed);
    Unlock(m_GrowLock);
    // Only whole blocks are carved: the 160-byte class gets 409 blocks, 65440 bytes, and the last
    // 96 stay unused. The positions can be written outside m_GrowLock, as they belong to the
    // caller's record or lie under the class lock it holds.
    const uint32_t size = kClasses.size[sizeClass];
    *carve = m_Base + (uintptr_t(index) << kSpanShift);
    *carveEnd = *carve + (kSpanSize / size) * size;
    return true;
}

size_t SizeClassHeap::SharedFreeBlocks() const
{
    size_t total = 0;
    for (const Shared& shared : m_Shared)
    {
        Lock(const_cast<std::atomic<int>&>(shared.lock));
        total += shared.count;
        Unlock(const_cast<std::atomic<int>&>(shared.lock));
    }
    return total;
}

size_t SizeClassHeap::ThreadCachedBlocks() const
{
    size_t total = 0;
    for (ThreadCache* cache = t_Slot.owned; cache != nullptr; cache = cache->nextOfThread)
    {
        if (cache->heap != this)
            continue;
        for (const ThreadCache::List& list : cache->lists)
            total += list.count;
    }
    return total;
}

// ---------------------------------------------------------------------------------------------
// Tags and their counters

SizeClassHeap* SizeClassHeap::Attach(SizeClassHeap* shared, bool systemHeapBlocks, bool counted, uint8_t* tag,
                                     bool* owned)
{
    if (shared != nullptr && (*tag = shared->TakeTag(counted)) != 0)
    {
        *owned = false;
        return shared;
    }
    void* memory = aligned_alloc(alignof(SizeClassHeap), (sizeof(SizeClassHeap) + alignof(SizeClassHeap) - 1) & ~(alignof(SizeClassHeap) - 1));
    if (memory == nullptr)
    {
        // Without memory for a heap the allocator takes every block from the system heap, through
        // one empty heap shared by all such allocators.
        alignas(SizeClassHeap) static char emptyStorage[sizeof(SizeClassHeap)];
        static constinit std::atomic<int> emptyState{0};
        int expected = 0;
        // The first thread builds the empty heap and the others wait for state 2, so none sees it
        // half built. Its users get owned as false, so Detach leaves it alone.
        if (emptyState.compare_exchange_strong(expected, 1))
        {
            new (emptyStorage) SizeClassHeap(0);
            emptyState.store(2, std::memory_order_release);
        }
        while (emptyState.load(std::memory_order_acquire) != 2)
            sched_yield();
        *tag = 1;
        *owned = false;
        return reinterpret_cast<SizeClassHeap*>(emptyStorage);
    }
    SizeClassHeap* heap = new (memory) SizeClassHeap(systemHeapBlocks ? 0 : kDefaultReserve);
    *tag = heap->TakeTag(counted);
    *owned = true;
    return heap;
}

void SizeClassHeap::Detach(SizeClassHeap* heap, bool owned)
{
    if (!owned)
        return;
    heap->~SizeClassHeap();
    free(heap);
}

// Tags only go up, and Detach returns none. The bound is tested before each exchange, so the
// counter stops at 16 and the last tag handed out is 15.
uint8_t SizeClassHeap::TakeTag(bool counted)
{
    uint8_t tag = m_NextTag.load(std::memory_order_relaxed);
    while (tag < kTagCount && !m_NextTag.compare_exchange_weak(tag, uint8_t(tag + 1), std::memory_order_relaxed))
    {
    }
    if (tag >= kTagCount)
        return 0;
    m_Counted[tag].store(counted, std::memory_order_relaxed);
    return tag;
}

void SizeClassHeap::CountUnbound(uint8_t tag, uint64_t packed, bool given)
{
    if (BindThreadCache() != nullptr)
    {
        // Only the owning thread writes its counters, so a load and a store replace a locked
        // addition; both are atomic so that a summing thread reads whole values.
        uint64_t& counter = given ? t_Slot.cache->given[tag] : t_Slot.cache->taken[tag];
        __atomic_store_n(&counter, __atomic_load_n(&counter, __ATOMIC_RELAXED) + packed, __ATOMIC_RELAXED);
        return;
    }
    // One word serves both directions here, so a free subtracts. It may wrap below zero, which the
    // unsigned sum in CountedFigures evens out.
    if (given)
        m_SharedCounters[tag].fetch_sub(packed, std::memory_order_relaxed);
    else
        m_SharedCounters[tag].fetch_add(packed, std::memory_order_relaxed);
}

void SizeClassHeap::RaisePeak(uint8_t tag, int64_t bytes) const
{
    int64_t peak = m_PeakBytes[tag].load(std::memory_order_relaxed);
    while (bytes > peak && !m_PeakBytes[tag].compare_exchange_weak(peak, bytes, std::memory_order_relaxed))
    {
    }
}

SizeClassHeap::Figures SizeClassHeap::CountedFigures(uint8_t tag) const
{
    // A block taken on one thread may be freed on another, so one record's difference can be
    // negative; unsigned wraparound still gives the right total.
    uint64_t total = m_SharedCounters[tag].load(std::memory_order_relaxed);
    std::atomic<int>& lock = const_cast<std::atomic<int>&>(m_GrowLock);
    Lock(lock);
    for (const ThreadCache* cache = m_Caches; cache != nullptr; cache = cache->nextInHeap)
        total += __atomic_load_n(&cache->taken[tag], __ATOMIC_RELAXED) -
                 __atomic_load_n(&cache->given[tag], __ATOMIC_RELAXED);
    Unlock(lock);
    // The byte field is signed: a reader may see a block's free on one thread before its
    // allocation on another, and the sum is clamped at 0 then.
    const int64_t blocks = int64_t(total + (uint64_t(1) << (kCountShift - 1))) >> kCountShift;
    // Adding 2^37 before the shift rounds to the nearest block count. One block with -100 bytes
    // packs as 2^38 - 100: the shift gives 1 and the remainder is -100, clamped to 0 below. A bare
    // shift would give 0 blocks and almost 256 GiB.
    const int64_t bytes = int64_t(total - (uint64_t(blocks) << kCountShift));
    Figures figures;
    figures.bytes = bytes < 0 ? 0 : bytes;
    figures.blocks = blocks < 0 ? 0 : blocks;
    RaisePeak(tag, figures.bytes);
    figures.peakBytes = m_PeakBytes[tag].load(std::memory_order_relaxed);
    return figures;
}

void SizeClassHeap::RestartPeak(uint8_t tag)
{
    // A plain store, because RaisePeak can only move the peak up.
    m_PeakBytes[tag].store(CountedFigures(tag).bytes, std::memory_order_relaxed);
}
