#pragma once
// Small blocks (up to kMaxBlockSize bytes) in size classes, with a cache of free blocks per thread
// and class, so that an allocation or a free takes no lock and touches no shared line.
//
//   SizeClassHeap heap;                        // reserves its address range
//   const uint8_t tag = heap.TakeTag(false);   // one tag per allocator sharing the heap
//   void* p = heap.Allocate(100, 16, tag);     // null: no class fits (caller takes another path)
//   heap.Free(p, tag);                         // false: p is no live block of this tag
//
// Contract: blocks live in 64 KiB spans carved from one reserved address range; a span serves
// one class for the heap's life, and its memory stays with it. Ownership is answered from the
// heap's own tables without touching the block: the range, the span table, and one state byte per
// 16 bytes of the range, which holds the tag of the live block starting there (0 elsewhere: at
// free blocks and inside blocks). A free clears that byte with a compare-and-swap, so of two frees
// of one block (racing or not) exactly one succeeds, and a pointer into a block, to a free block,
// to another tag's block or outside the range is refused whatever its value. Any thread may free
// any block; the freed block joins the freeing thread's cache. A thread's caches go back to the
// shared lists when the thread ends, on FlushThreadCache (the memory manager's thread detach) and
// when they outgrow their limit. Counters per tag live in the thread's record too and are summed
// on reading. A heap outlives every thread that used it other than the one destroying it.
#include <atomic>
#include <cstddef>
#include <cstdint>

class SizeClassHeap
{
public:
    enum : uint32_t
    {
        kSpanShift = 16,
        kSpanSize = 1u << kSpanShift,
        kMaxBlockSize = 32768,
        kClassCount = 40,
        // Alignments above this are not served (no class is aligned beyond a page).
        kMaxAlignment = 4096,
        // Tags 1 ... kTagCount - 1 can be handed out.
        kTagCount = 16,
    };
    // A tag's counters are kept packed in one word per thread: the bytes in the low bits, the
    // blocks above them (the sums hold up to 128 GiB in 2^25 live blocks a tag).
    static constexpr unsigned kCountShift = 38;
    static constexpr size_t kDefaultReserve = size_t(4) << 30;

    // reserveBytes: the address range to reserve (rounded to whole spans); 0 reserves none, and
    // every request then answers null.
    explicit SizeClassHeap(size_t reserveBytes = kDefaultReserve);
    ~SizeClassHeap();
    SizeClassHeap(const SizeClassHeap&) = delete;
    SizeClassHeap& operator=(const SizeClassHeap&) = delete;

    // A block of at least size bytes aligned to alignment, marked with a tag from TakeTag; null
    // when the size or alignment has no class, or the range is used up.
    inline void* Allocate(size_t size, size_t alignment, uint8_t tag);
    // Frees a live block taken with tag; false (nothing done) for anything else.
    inline bool Free(void* block, uint8_t tag);

    // Whether the address lies in the reserved range (a block or not).
    bool InRange(const void* address) const
    {
        return uintptr_t(address) - m_Base < m_RangeBytes;
    }
    // Whether the address is 16-byte aligned in a carved span (the 16 bytes from it are mapped).
    bool Carved(const void* address) const { return CarvedClass(uintptr_t(address)) != kClassCount; }
    // The tag of the live block starting at address; 0 for anything else.
    uint8_t TagOf(const void* address) const;
    // The usable size of a live block (its class size); 0 for anything else.
    size_t BlockSize(const void* address) const;

    // Returns the calling thread's cached blocks of this heap to the shared lists.
    void FlushThreadCache();

    // The heap an allocator takes its small blocks from and its tag there: the shared heap when
    // given and a tag is left, else a heap of the allocator's own (an empty one for system-heap
    // blocks, which answers null to every request). Detach destroys an own heap.
    static SizeClassHeap* Attach(SizeClassHeap* shared, bool systemHeapBlocks, bool counted, uint8_t* tag,
                                 bool* owned);
    static void Detach(SizeClassHeap* heap, bool owned);

    // Tags for the users that share the heap, each with counters of its own: a free tag, or 0
    // when every tag is taken. counted: the user counts its blocks, so its peak is sampled.
    uint8_t TakeTag(bool counted);
    // Adds to the tag's counters, in the calling thread's record (no shared line is touched): an
    // allocation's bytes and blocks, and a free's.
    inline void CountTaken(uint8_t tag, size_t bytes, size_t blocks) { Count(tag, bytes, blocks, false); }
    inline void CountGiven(uint8_t tag, size_t bytes, size_t blocks) { Count(tag, bytes, blocks, true); }
    struct Figures
    {
        int64_t bytes;
        int64_t blocks;
        // The highest byte count seen: sampled whenever a thread takes blocks of the tag from the
        // shared lists or a new span (its cache holds at most a few of a class), and when the
        // figures are read.
        int64_t peakBytes;
    };
    // The sums over every thread's record, and the peak.
    Figures CountedFigures(uint8_t tag) const;
    // The tag's peak starts again from its current bytes.
    void RestartPeak(uint8_t tag);

    // Figures for reports and tests: blocks in the shared lists, blocks in the calling thread's
    // caches, spans carved so far.
    size_t SharedFreeBlocks() const;
    size_t ThreadCachedBlocks() const;
    size_t CarvedSpans() const { return m_SpanCount.load(std::memory_order_relaxed); }
    // Bytes of the reserved range that are mapped for use (spans and their state bytes).
    size_t CommittedBytes() const { return m_CommittedBytes.load(std::memory_order_relaxed); }

    static uint32_t ClassOf(size_t size)
    {
        if (size <= 128)
            return size <= 16 ? 0 : uint32_t((size + 15) >> 4) - 1;
        const uint32_t k = 63 - uint32_t(__builtin_clzll(size - 1));   // 7 .. 14
        return 8 + (k - 7) * 4 + uint32_t(((size - 1) >> (k - 2)) & 3);
    }
    static uint32_t ClassSize(uint32_t sizeClass) { return kClassTable.size[sizeClass]; }

    struct ThreadCache
    {
        struct List
        {
            void* head;
            uint32_t count;
        };
        SizeClassHeap* heap;
        ThreadCache* nextInHeap;
        ThreadCache* nextOfThread;
        bool bound;
        List lists[kClassCount];
        // Packed counters (kCountShift) of what the thread took and gave back, apart so that an
        // allocation and a free never wait on each other's update; written by the owning thread
        // only, read by any thread summing the figures.
        uint64_t taken[kTagCount];
        uint64_t given[kTagCount];
        // Each class's span that this record carves fresh blocks from (kept with the record
        // when its thread ends, for the next thread that takes it).
        uintptr_t carve[kClassCount];
        uintptr_t carveEnd[kClassCount];
    };
    // The calling thread's binding: the heap it used last and its cache record there, and every
    // record the thread holds (one per heap it used). Plain data in static TLS: no guard, no
    // destructor; a thread-exit hook returns the records.
    struct ThreadSlot
    {
        SizeClassHeap* heap;
        ThreadCache* cache;
        ThreadCache* owned;
        bool exiting;
        bool hooked;
    };
    static constinit thread_local ThreadSlot t_Slot __attribute__((tls_model("initial-exec")));

    struct ClassTable
    {
        uint32_t size[kClassCount];
        // Blocks a thread keeps of the class before half of them go back to the shared list.
        uint32_t limit[kClassCount];
    };
    static const ClassTable kClassTable;

private:
    struct Span
    {
        // Class + 1; 0 while the span is not carved.
        std::atomic<uint8_t> sizeClass;
    };
    struct alignas(64) Shared
    {
        std::atomic<int> lock;
        void* head;
        size_t count;
        // The class's span for threads without a cache record: blocks not yet handed out.
        uintptr_t carve;
        uintptr_t carveEnd;
    };

    bool Reserve();
    uint8_t* StateOf(uintptr_t block) const { return m_States + ((block - m_Base) >> 4); }
    inline uint32_t CarvedClass(uintptr_t block) const;
    bool FreeSlow(void* block, uint32_t sizeClass);
    inline void Count(uint8_t tag, size_t bytes, size_t blocks, bool given);
    void CountUnbound(uint8_t tag, uint64_t packed, bool given);
    void RaisePeak(uint8_t tag, int64_t bytes) const;
    void* AllocateSlow(uint32_t sizeClass, uint8_t tag);
    void Refill(ThreadCache* cache, uint32_t sizeClass);
    void Release(ThreadCache* cache, uint32_t sizeClass, uint32_t keep);
    bool CarveSpan(uint32_t sizeClass, uintptr_t* carve, uintptr_t* carveEnd);
    ThreadCache* BindThreadCache();
    void PushShared(uint32_t sizeClass, void* head, void* tail, size_t count);
    void FlushCache(ThreadCache* cache);
    static void Lock(std::atomic<int>& lock);
    static void Unlock(std::atomic<int>& lock) { lock.store(0, std::memory_order_release); }

    friend struct SizeClassHeapThreadExit;

    // Read on every call: on a line of their own, apart from the locks and counters below.
    alignas(64) uintptr_t m_Base = 0;
    size_t m_RangeBytes = 0;
    uint8_t* m_States = nullptr;
    Span* m_Spans = nullptr;
    size_t m_ReserveBytes;
    size_t m_MappedBytes = 0;
    alignas(64) std::atomic<int> m_GrowLock{0};
    std::atomic<size_t> m_SpanCount{0};
    std::atomic<size_t> m_CommittedBytes{0};
    // Spans mapped for use so far (the range is mapped in steps of kCommitSpans spans).
    size_t m_CommittedSpans = 0;
    Shared m_Shared[kClassCount];
    // Every thread cache record of this heap (bound or free), under m_GrowLock.
    ThreadCache* m_Caches = nullptr;
    std::atomic<uint8_t> m_NextTag{1};
    // Counts of threads without a record (a thread that is ending), and each tag's peak.
    std::atomic<uint64_t> m_SharedCounters[kTagCount] = {};
    mutable std::atomic<int64_t> m_PeakBytes[kTagCount] = {};
    std::atomic<bool> m_Counted[kTagCount] = {};
};

// ---------------------------------------------------------------------------------------------
// Fast paths: a thread-cache pop or push, and the state byte.

__attribute__((always_inline)) inline void* SizeClassHeap::Allocate(size_t size, size_t alignment, uint8_t tag)
{
    if (__builtin_expect(size > kMaxBlockSize || alignment > kMaxAlignment, 0))
        return nullptr;
    uint32_t sizeClass = ClassOf(size);
    if (__builtin_expect(alignment > 16, 0))
    {
        // The power-of-two class of at least the size and the alignment: its blocks are aligned
        // to their size.
        const size_t need = size > alignment ? size : alignment;
        const size_t power = size_t(1) << (64 - __builtin_clzll(need - 1));
        if (power > kMaxBlockSize)
            return nullptr;
        sizeClass = ClassOf(power);
    }
    ThreadSlot& slot = t_Slot;
    if (__builtin_expect(slot.heap == this, 1))
    {
        ThreadCache::List& list = slot.cache->lists[sizeClass];
        if (void* block = list.head)
        {
            void* next = *static_cast<void**>(block);
            // A stray write into a free block cannot send the list outside the range.
            if (__builtin_expect(next != nullptr && !InRange(next), 0))
            {
                next = nullptr;
                list.count = 1;
            }
            list.head = next;
            --list.count;
            __atomic_store_n(StateOf(uintptr_t(block)), tag, __ATOMIC_RELAXED);
            return block;
        }
    }
    return AllocateSlow(sizeClass, tag);
}

// Only a block's first 16 bytes have a state byte that is ever set (a span keeps its class), so
// a 16-byte aligned address of a carved span with a live state byte is a live block's start.
inline uint32_t SizeClassHeap::CarvedClass(uintptr_t block) const
{
    const uintptr_t offset = block - m_Base;
    if (offset >= m_RangeBytes || (offset & 15) != 0)
        return kClassCount;
    const uint32_t stored = m_Spans[offset >> kSpanShift].sizeClass.load(std::memory_order_acquire);
    return stored != 0 ? stored - 1 : uint32_t(kClassCount);
}

__attribute__((always_inline)) inline bool SizeClassHeap::Free(void* block, uint8_t tag)
{
    const uintptr_t address = uintptr_t(block);
    const uint32_t sizeClass = CarvedClass(address);
    if (sizeClass == kClassCount)
        return false;
    uint8_t expected = tag;
    if (!__atomic_compare_exchange_n(StateOf(address), &expected, uint8_t(0), false, __ATOMIC_ACQ_REL,
                                     __ATOMIC_RELAXED))
        return false;
    ThreadSlot& slot = t_Slot;
    if (__builtin_expect(slot.heap == this, 1))
    {
        ThreadCache::List& list = slot.cache->lists[sizeClass];
        if (__builtin_expect(list.count < kClassTable.limit[sizeClass], 1))
        {
            *static_cast<void**>(block) = list.head;
            list.head = block;
            ++list.count;
            return true;
        }
    }
    return FreeSlow(block, sizeClass);
}

__attribute__((always_inline)) inline void SizeClassHeap::Count(uint8_t tag, size_t bytes, size_t blocks, bool given)
{
    const uint64_t packed = uint64_t(bytes) + (uint64_t(blocks) << kCountShift);
    ThreadSlot& slot = t_Slot;
    if (__builtin_expect(slot.heap == this, 1))
    {
        uint64_t& counter = given ? slot.cache->given[tag] : slot.cache->taken[tag];
        __atomic_store_n(&counter, __atomic_load_n(&counter, __ATOMIC_RELAXED) + packed, __ATOMIC_RELAXED);
        return;
    }
    CountUnbound(tag, packed, given);
}
