// The heap allocators: segregated-fit pools, the dynamic heap allocator, the default,
// new/delete and debug allocators, and the ownership map they share.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Allocator/DebugAllocator.h"
#include "Runtime/Core/Allocator/DefaultAllocator.h"
#include "Runtime/Core/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Allocator/NewDeleteAllocator.h"
#include "Runtime/Core/Allocator/tlsf.h"
#include "Runtime/Core/Startup/LogCapture.h"

namespace
{
// ----- a system heap whose requests above a size fail, counting the attempts -----
size_t s_FailAbove = ~size_t(0);
// Counts refused requests since the last LimitedSystemScope began. It shares its lifetime with the
// limit, so two scopes must not overlap.
int s_FailedRequests = 0;
// Passes requests up to and including the limit to malloc; a larger one is counted and gets null,
// as if the system had run out.
void* LimitedMalloc(size_t size)
{
    if (size > s_FailAbove)
    {
        ++s_FailedRequests;
        return nullptr;
    }
    return malloc(size);
}
// Only the malloc entry is limited. Memory got through realloc is neither refused nor counted.
const LowLevelFunctions kLimitedSystem = {&LimitedMalloc, &realloc, &free};

// Sets the limit for one block of a test and lifts it on the way out, even when a failed ASSERT
// returns early. Declare it before the heap under test, so that the heap is destroyed while the
// limit still holds.
struct LimitedSystemScope
{
    explicit LimitedSystemScope(size_t failAbove)
    {
        s_FailAbove = failAbove;
        s_FailedRequests = 0;
    }
    ~LimitedSystemScope() { s_FailAbove = ~size_t(0); }
};

// Writes a pattern that depends on the position: seed 9 gives 9, 40, 71 and so on, modulo 256.
// Because 31 is odd the pattern repeats only after 256 bytes, so data copied to a slightly wrong
// offset is noticed.
void Fill(void* block, size_t size, unsigned seed)
{
    unsigned char* p = static_cast<unsigned char*>(block);
    for (size_t i = 0; i < size; ++i)
        p[i] = static_cast<unsigned char>(seed + i * 31);
}

// Recomputes the pattern of Fill. The size may be smaller than the one filled, which is how the
// tests check the part of a block that a resize has to keep.
bool Check(const void* block, size_t size, unsigned seed)
{
    const unsigned char* p = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < size; ++i)
        if (p[i] != static_cast<unsigned char>(seed + i * 31))
            return false;
    return true;
}
}

// ---------------------------------------------------------------------------------------------
// Segregated-fit pools

TEST(TlsfPool, RefusesPoolsBelowTheMinimum)
{
    // Storage of 64-bit words gives the pool an 8-byte aligned start; the extra word covers a
    // minimum that is not a multiple of 8.
    std::vector<uint64_t> memory(kTlsfMinimumPoolBytes / 8 + 1);
    testing::internal::CaptureStdout();
    // Eight bytes too few must give null and the printed message, before a pool is laid out in
    // memory that cannot hold it.
    EXPECT_EQ(tlsf_create(memory.data(), kTlsfMinimumPoolBytes - 8), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "tlsf_create: Pool size must be at least 6576 bytes.\n");
    tlsf_t pool = tlsf_create(memory.data(), kTlsfMinimumPoolBytes);
    ASSERT_NE(pool, nullptr);
    void* block = tlsf_malloc(pool, 24);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(tlsf_block_size(block), 24u);
    // At the minimum size the pool has room for a single small block, so a second request fails
    // until the first is freed.
    EXPECT_EQ(tlsf_malloc(pool, 8), nullptr);
    tlsf_free(pool, block);
    EXPECT_EQ(tlsf_check(pool), 0);
}

TEST(TlsfPool, RandomTrafficKeepsThePoolConsistent)
{
    const size_t bytes = 1 << 20;
    void* memory = malloc(bytes);
    // The fixed seed below gives the same sequence on each run, so a failure at some step can be
    // repeated.
    tlsf_t pool = tlsf_create(memory, bytes);
    ASSERT_NE(pool, nullptr);
    // One live block with the size that was asked for and the seed of its pattern, which is all
    // Check needs to verify it later.
    struct Live { void* p; size_t size; unsigned seed; };
    std::vector<Live> live;
    std::mt19937 rng(1234);
    for (int step = 0; step < 20000; ++step)
    {
        // Out of ten values five allocate, three free and two resize. An empty list forces an
        // allocation, so the modulo by live.size() further down never divides by zero.
        const unsigned action = rng() % 10;
        if (action < 5 || live.empty())
        {
            // A third of the requests go up to 20000 bytes and the others up to 300, mixing large
            // and small blocks. The + 1 rules out a size of zero.
            const size_t size = rng() % 3 == 0 ? rng() % 20000 + 1 : rng() % 300 + 1;
            // Gives alignments from 8 to 256.
            const size_t alignment = size_t(8) << (rng() % 6);
            // Null is a legal answer when the pool is too full or too fragmented, so the step is
            // dropped and not treated as a failure.
            void* p = tlsf_memalign(pool, alignment, size);
            if (p == nullptr)
                continue;
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
            ASSERT_GE(tlsf_block_size(p), size);
            Fill(p, size, unsigned(step));
            live.push_back({p, size, unsigned(step)});
        }
        else if (action < 8)
        {
            const size_t i = rng() % live.size();
            // The contents are checked just before the free: damage done by a neighbouring block
            // or by the pool's own bookkeeping shows up here.
            ASSERT_TRUE(Check(live[i].p, live[i].size, live[i].seed));
            tlsf_free(pool, live[i].p);
            // The last entry fills the hole, so removal costs the same for any index. The order of
            // the list does not matter.
            live[i] = live.back();
            live.pop_back();
        }
        else
        {
            // The reference into the vector stays valid because nothing is added or removed before
            // the entry is rewritten.
            Live& l = live[rng() % live.size()];
            const size_t size = rng() % 4000 + 1;
            const size_t alignment = size_t(8) << (rng() % 4);
            void* p = tlsf_realloc(pool, l.p, size, alignment);
            if (p == nullptr)
            {
                // A failed resize must leave the old block allocated and unchanged, so its entry
                // stays in the list as it was.
                ASSERT_TRUE(Check(l.p, l.size, l.seed));
                continue;
            }
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
            // A resize keeps the smaller of the old and new sizes. The block is then filled again
            // with a new seed, so that the next check covers its full new size.
            ASSERT_TRUE(Check(p, std::min(size, l.size), l.seed));
            Fill(p, size, l.seed + 1);
            l = {p, size, l.seed + 1};
        }
        if (step % 1000 == 0)
        {
            // Checking the whole pool is costly compared with one step, so it runs each thousandth
            // step; a step that got no memory leaves the loop body early and skips it.
            ASSERT_EQ(tlsf_check(pool), 0) << step;
            ASSERT_EQ(tlsf_walk_pool(pool, nullptr, nullptr), 0) << step;
        }
    }
    for (const Live& l : live)
        tlsf_free(pool, l.p);
    ASSERT_EQ(tlsf_check(pool), 0);
    // Everything coalesced back into one free block.
    int blocks = 0;
    // A free block adds 1 and a used block 100, so a total of 1 can only mean a single block that
    // is free.
    tlsf_walk_pool(pool, [](void*, size_t, bool used, void* user) { *static_cast<int*>(user) += used ? 100 : 1; },
                   &blocks);
    EXPECT_EQ(blocks, 1);
    free(memory);
}

TEST(TlsfPool, ReallocationStaysInPlaceOrMovesAsTheNeighboursAllow)
{
    std::vector<uint64_t> memory(65536 / 8);
    tlsf_t pool = tlsf_create(memory.data(), 65536);
    // Three requests from a fresh pool are expected to lie one behind the other. The checks below
    // rely on b following a and c following b.
    char* a = static_cast<char*>(tlsf_memalign(pool, 16, 64));
    char* b = static_cast<char*>(tlsf_memalign(pool, 16, 64));
    char* c = static_cast<char*>(tlsf_memalign(pool, 16, 64));
    Fill(b, 64, 9);
    tlsf_free(pool, c);
    // The free neighbour is absorbed.
    EXPECT_EQ(tlsf_realloc(pool, b, 1000, 16), b);
    EXPECT_TRUE(Check(b, 64, 9));
    EXPECT_GE(tlsf_block_size(b), 1000u);
    // A used neighbour forces a move.
    char* moved = static_cast<char*>(tlsf_realloc(pool, a, 500, 16));
    // b, now grown, lies directly behind a and is in use, so a has no room to reach 500 bytes
    // where it is.
    EXPECT_NE(moved, a);
    // An alignment the block does not meet moves it too.
    char* wide = static_cast<char*>(tlsf_realloc(pool, b, 64, 4096));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 4096, 0u);
    EXPECT_TRUE(Check(wide, 64, 9));
    // Resizing to 0 frees the block and returns null, so wide must not be used after this line.
    EXPECT_EQ(tlsf_realloc(pool, wide, 0, 16), nullptr);
    // Too large for the pool: null, the block stays.
    EXPECT_EQ(tlsf_realloc(pool, moved, 1 << 20, 16), nullptr);
    EXPECT_EQ(tlsf_malloc(pool, size_t(1) << 32), nullptr);
    // The refused resize to 1 MB left this block allocated, so it still has to be freed.
    tlsf_free(pool, moved);
    EXPECT_EQ(tlsf_check(pool), 0);
}

// ---------------------------------------------------------------------------------------------
// Dynamic heap allocator

TEST(DynamicHeapAllocator, SmallRequestsShareOnePoolThatGoesWhenEmpty)
{
    // The first argument is the pool size and the second the limit between small and large pool
    // lists; with 0 these requests share one pool.
    DynamicHeapAllocator heap(1048576, 0, true, "ALLOC_TEST");
    void* a = heap.Allocate(100, 16);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(heap.PoolCount(), 1);
    // The first request reserves the entire pool, so the reserved size is 1 MB after 100 bytes
    // were asked for.
    EXPECT_EQ(heap.ReservedBytes(), 1048576u);
    void* b = heap.Allocate(100, 16);
    EXPECT_EQ(heap.PoolCount(), 1);
    EXPECT_FALSE(heap.IsLargeBlock(a));
    EXPECT_TRUE(heap.Owns(a) && heap.Owns(b));
    // An address inside a block is not owned, even when it is 16-byte aligned; only the start of a
    // block counts.
    EXPECT_FALSE(heap.Owns(static_cast<char*>(a) + 16));
    EXPECT_EQ(heap.AllocationCount(), 2);
    // Pool blocks are counted with their real size, which may be more than the 100 bytes
    // requested.
    EXPECT_EQ(heap.UsedBytes(), heap.BlockSize(a) + heap.BlockSize(b));
    EXPECT_GE(heap.BlockSize(a), 100u);
    heap.Deallocate(a);
    // The pool stays as long as b lives in it and is given back with its last block.
    EXPECT_EQ(heap.PoolCount(), 1);
    EXPECT_TRUE(heap.DeallocateIfOwned(b));
    EXPECT_EQ(heap.PoolCount(), 0);
    EXPECT_EQ(heap.ReservedBytes(), 0u);
    EXPECT_EQ(heap.UsedBytes(), 0u);
    // The peak is not lowered by frees, so it still shows the time when both blocks were live.
    EXPECT_GT(heap.PeakUsedBytes(), 200u);
    // The pool that held b is gone by now. The stale pointer must be refused, not handed to a
    // pool.
    EXPECT_FALSE(heap.DeallocateIfOwned(b));
    EXPECT_TRUE(heap.VerifyIntegrity());
}

TEST(DynamicHeapAllocator, LargeRequestsUseTheSystemBlockLayout)
{
    DynamicHeapAllocator heap(1048576, 0, true, "ALLOC_TEST");
    void* block = heap.Allocate(300000, 16);
    ASSERT_NE(block, nullptr);
    // The request is served straight from the system heap, so no pool appears for it.
    EXPECT_EQ(heap.PoolCount(), 0);
    EXPECT_TRUE(heap.IsLargeBlock(block));
    EXPECT_EQ(heap.BlockSize(block), 300000u);
    EXPECT_EQ(LargeBlock::Size(block), 300000u);
    // A 16-aligned system block gets an 8-byte gap of 0xAA bytes whose last 4 bytes hold 8.
    const uint64_t header = LargeBlock::Header(block);
    // The header holds the size shifted left by one, and its lowest bit says whether a gap lies
    // before it: 300000 becomes 600001 here.
    EXPECT_EQ(header >> 1, 300000u);
    ASSERT_EQ(header & 1, 1u);
    const size_t gap = LargeBlock::GapOf(block);
    EXPECT_EQ(gap % 8, 0u);
    const unsigned char* systemBlock = static_cast<unsigned char*>(LargeBlock::SystemBlockOf(block));
    // The last four bytes of the gap hold its length and are left out of this check.
    for (size_t i = 0; i + 4 < gap; ++i)
        EXPECT_EQ(systemBlock[i], 0xAA);
    EXPECT_EQ(heap.UsedBytes(), 300000u);
    EXPECT_EQ(heap.ReservedBytes(), 300000u);
    // The 23 bytes correspond to an 8-byte header and up to 15 bytes of padding for 16-byte
    // alignment. They are reported apart from the reserved size, which stays at 300000.
    EXPECT_EQ(heap.OverheadBytes(), 16u + 7u);
    heap.Deallocate(block);
    EXPECT_EQ(heap.UsedBytes(), 0u);
    EXPECT_EQ(heap.AllocationCount(), 0);
    EXPECT_FALSE(heap.Owns(block));

    // The layout itself, for a system block that is 16-byte aligned.
    alignas(16) unsigned char raw[64] = {};
    // Bytes 0 to 7 are the gap, with 0xAA in the first four and the length 8 in the next four.
    // Bytes 8 to 15 are the header, and the user block starts at byte 16.
    void* user = LargeBlock::Format(raw, 20, 16);
    EXPECT_EQ(user, raw + 16);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(raw[i], 0xAA);
    uint32_t stored;
    memcpy(&stored, raw + 4, 4);
    EXPECT_EQ(stored, 8u);
    EXPECT_EQ(LargeBlock::Header(user), 20u * 2 + 1);
    // The way back from the user pointer: the set low bit of the header says there is a gap, and
    // its stored length leads to the start of the system block.
    EXPECT_EQ(LargeBlock::SystemBlockOf(user), raw);
}

TEST(DynamicHeapAllocator, ReallocationKeepsDataAcrossPoolsAndLargeBlocks)
{
    DynamicHeapAllocator heap(1048576, 0, true, "ALLOC_TEST");
    char* block = static_cast<char*>(heap.Allocate(64, 16));
    Fill(block, 64, 3);
    char* grown = static_cast<char*>(heap.Reallocate(block, 200, 16));
    EXPECT_EQ(grown, block);   // the rest of the pool is free behind it
    EXPECT_TRUE(Check(grown, 64, 3));
    char* wide = static_cast<char*>(heap.Reallocate(grown, 200, 8192));
    // The block is most unlikely to meet this alignment where it stands, so a resize to the same
    // size can still need a new place.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 8192, 0u);
    EXPECT_TRUE(Check(wide, 64, 3));
    // 2000000 bytes do not fit a 1 MB pool, so the data moves to a large block. The pool it leaves
    // is then empty and goes away, which the pool count below confirms.
    char* large = static_cast<char*>(heap.Reallocate(wide, 2000000, 16));
    ASSERT_NE(large, nullptr);
    EXPECT_TRUE(heap.IsLargeBlock(large));
    EXPECT_TRUE(Check(large, 64, 3));
    EXPECT_EQ(heap.PoolCount(), 0);
    // Shrinking moves the data back into a pool, and only the first 32 bytes have to survive.
    char* small = static_cast<char*>(heap.Reallocate(large, 32, 16));
    EXPECT_FALSE(heap.IsLargeBlock(small));
    EXPECT_TRUE(Check(small, 32, 3));
    // However often the block moved, it counts as one allocation; a move that forgot to release
    // the old place would show here.
    EXPECT_EQ(heap.AllocationCount(), 1);
    EXPECT_EQ(heap.Reallocate(small, 0, 16), nullptr);
    EXPECT_EQ(heap.AllocationCount(), 0);
    EXPECT_EQ(heap.UsedBytes(), 0u);
}

TEST(DynamicHeapAllocator, SizeOverflowIsRefused)
{
    DynamicHeapAllocator heap(1048576, 0, true, "ALLOC_TEST");
    LogCapture capture;
    // Adding the bookkeeping bytes to a size this close to the maximum would wrap around to a tiny
    // number, and the caller would get a far too small block. The request must fail with a
    // message.
    EXPECT_EQ(heap.Allocate(~size_t(0) - 8, 16), nullptr);
    EXPECT_TRUE(capture.Contains("Size overflow in allocator."));
    EXPECT_EQ(capture.Messages()[0].mode, uint32_t(0x11));
}

TEST(DynamicHeapAllocator, FiveFailedSystemRequestsPrintFourProbesAndGiveUp)
{
    // The limit lies below the 400000 bytes requested, so each attempt at the system heap fails.
    LimitedSystemScope limit(200000);
    DynamicHeapAllocator heap(1048576, 0, true, "ALLOC_TEST", &kLimitedSystem);
    LogCapture capture;
    EXPECT_EQ(heap.Allocate(400000, 16), nullptr);
    // Four probes and one last attempt make five refused requests. Each prints one line, so the
    // count and the console text must agree.
    EXPECT_EQ(s_FailedRequests, 5);
    EXPECT_EQ(capture.Console(),
              "DynamicHeapAllocator allocation probe 1 failed - Could not get memory for large allocation 400000.\n"
              "DynamicHeapAllocator allocation probe 2 failed - Could not get memory for large allocation 400000.\n"
              "DynamicHeapAllocator allocation probe 3 failed - Could not get memory for large allocation 400000.\n"
              "DynamicHeapAllocator allocation probe 4 failed - Could not get memory for large allocation 400000.\n"
              "DynamicHeapAllocator out of memory - Could not get memory for large allocation 400000!\n");
}

TEST(DynamicHeapAllocator, APoolThatCannotBeHadHalvesOrFallsBackToALargeBlock)
{
    // The system refuses 1 MB but gives 512 KB: the pool is made at half size.
    {
        // 1048576 is above this limit and 524288 below it, so halving the pool size once is
        // enough.
        LimitedSystemScope limit(600000);
        DynamicHeapAllocator heap(1048576, 0, true, "ALLOC_TEST", &kLimitedSystem);
        void* block = heap.Allocate(1000, 16);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(heap.PoolCount(), 1);
        EXPECT_EQ(heap.ReservedBytes(), 524288u);
        heap.Deallocate(block);
    }
    // The system refuses every pool size: the request becomes a large block.
    {
        // A limit of 5000 leaves no usable pool size, but 1000 bytes and their overhead still fit,
        // so the block comes directly from the system.
        LimitedSystemScope limit(5000);
        DynamicHeapAllocator heap(1048576, 0, true, "ALLOC_TEST", &kLimitedSystem);
        void* block = heap.Allocate(1000, 16);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(heap.PoolCount(), 0);
        EXPECT_TRUE(heap.IsLargeBlock(block));
        heap.Deallocate(block);
    }
}

TEST(DynamicHeapAllocator, SmallAndLargePoolListsSplitAtTheLimit)
{
    // With a limit of 256, the 100-byte and the 1000-byte request go to different lists and each
    // creates its own 64 KB pool.
    DynamicHeapAllocator heap(65536, 256, false, "ALLOC_TEST");
    void* small = heap.Allocate(100, 16);
    void* large = heap.Allocate(1000, 16);
    EXPECT_EQ(heap.PoolCount(), 2);
    // 200 is below the limit too, so it joins the existing small pool and the count stays at 2.
    void* small2 = heap.Allocate(200, 16);
    EXPECT_EQ(heap.PoolCount(), 2);
    for (void* p : {small, large, small2})
        heap.Deallocate(p);
    EXPECT_EQ(heap.PoolCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Ownership map

TEST(AddressBitmap, AnswersForAnyPointerValue)
{
    AddressBitmap map;
    // The map records addresses in steps of 16 bytes, so the array is aligned to make its
    // multiples of 16 valid entries.
    alignas(16) static char blocks[64];
    EXPECT_TRUE(map.Insert(blocks));
    EXPECT_TRUE(map.Insert(blocks + 16));
    EXPECT_TRUE(map.Contains(blocks));
    EXPECT_TRUE(map.Contains(blocks + 16));
    EXPECT_FALSE(map.Contains(blocks + 32));
    // These values are unaligned, were never inserted or lie at or beyond 2^48. Most of them point
    // to no memory at all, so the map has to answer from the number alone and must not read
    // through it.
    const uintptr_t odd[] = {0, 1, 15, 17, uintptr_t(blocks) + 1, uintptr_t(1) << 47, (uintptr_t(1) << 48) - 16,
                             uintptr_t(1) << 48, 0xdead000000000000ull, 0xffff800000000000ull, ~uintptr_t(0),
                             ~uintptr_t(15)};
    for (uintptr_t value : odd)
    {
        EXPECT_FALSE(map.Contains(reinterpret_cast<void*>(value))) << value;
        EXPECT_FALSE(map.Remove(reinterpret_cast<void*>(value))) << value;
    }
    // Both inserts are refused: the first address is just past the 48-bit range, the second is not
    // a multiple of 16.
    EXPECT_FALSE(map.Insert(reinterpret_cast<void*>(uintptr_t(1) << 48)));
    EXPECT_FALSE(map.Insert(blocks + 1));
    // The top of the 48-bit range is mapped like any other address.
    EXPECT_TRUE(map.Insert(reinterpret_cast<void*>((uintptr_t(1) << 48) - 16)));
    EXPECT_TRUE(map.Contains(reinterpret_cast<void*>((uintptr_t(1) << 48) - 16)));
    EXPECT_TRUE(map.Remove(blocks));
    // A second removal reports false, which lets an allocator recognise a repeated free. The
    // neighbouring entry must not be affected.
    EXPECT_FALSE(map.Remove(blocks));
    EXPECT_TRUE(map.Contains(blocks + 16));
    EXPECT_GT(map.TableBytes(), 0u);
    // Clearing gives back the tables too, and a lookup afterwards must cope with there being none.
    map.Clear();
    EXPECT_EQ(map.TableBytes(), 0u);
    EXPECT_FALSE(map.Contains(blocks + 16));
}

// ---------------------------------------------------------------------------------------------
// Default allocator

class DefaultAllocatorModes : public testing::TestWithParam<bool>
{
};

// Runs once per form, with the parameter false for blocks with a header and true for the system
// heap.
TEST_P(DefaultAllocatorModes, OwnsExactlyItsLiveBlocks)
{
    VexraDefaultAllocator allocator("ALLOC_TEST", GetParam());
    char* a = static_cast<char*>(allocator.Allocate(40, 16));
    char* b = static_cast<char*>(allocator.Allocate(40, 64));
    ASSERT_TRUE(a != nullptr && b != nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 64, 0u);
    EXPECT_TRUE(allocator.Owns(a) && allocator.Owns(b));
    // One address is aligned like a block and one is not; neither is the start of a block, so
    // neither is owned.
    EXPECT_FALSE(allocator.Owns(a + 16));
    EXPECT_FALSE(allocator.Owns(a + 1));
    // A live malloc block that the allocator did not hand out. It must be refused without being
    // released, or the free below would release it twice.
    void* foreign = malloc(40);
    EXPECT_FALSE(allocator.Owns(foreign));
    EXPECT_FALSE(allocator.DeallocateIfOwned(foreign));
    free(foreign);
    EXPECT_GE(allocator.BlockSize(a), 40u);
    EXPECT_EQ(allocator.AllocationCount(), 2);
    // Exact figures hold for the header form, which counts requested bytes: 40 + 40 is 80. The
    // other form may report more.
    if (!GetParam())
    {
        EXPECT_EQ(allocator.BlockSize(a), 40u);
        EXPECT_EQ(allocator.UsedBytes(), 80u);
        // Each block is charged 23 bytes whatever its alignment, so two 40-byte blocks reserve
        // 126.
        EXPECT_EQ(allocator.ReservedBytes(), 80u + 2 * 23);
        // The memory of the ownership map counts as overhead but not as reserved bytes.
        EXPECT_EQ(allocator.OverheadBytes(), 2 * 23 + allocator.MapBytes());
    }
    EXPECT_TRUE(allocator.DeallocateIfOwned(a));
    EXPECT_FALSE(allocator.Owns(a));
    // The first free removed the address from the allocator's records, so the repeated one is
    // refused.
    EXPECT_FALSE(allocator.DeallocateIfOwned(a));
    allocator.Deallocate(b);
    EXPECT_EQ(allocator.UsedBytes(), 0u);
    EXPECT_EQ(allocator.AllocationCount(), 0);
}

TEST_P(DefaultAllocatorModes, ReallocationKeepsTheDataWhateverTheNewGap)
{
    VexraDefaultAllocator allocator("ALLOC_TEST", GetParam());
    char* block = static_cast<char*>(allocator.Allocate(100, 16));
    Fill(block, 100, 5);
    // Growing and changing the alignment moves the block and may change its gap.
    const size_t steps[][2] = {{5000, 16}, {70000, 256}, {300, 4096}, {40, 32}, {200000, 16}};
    // The number of bytes that have survived each resize so far: 100 up to the 300-byte step, then
    // 40, because growing again does not bring back what the shrink cut off.
    size_t kept = 100;
    for (const auto& step : steps)
    {
        char* resized = static_cast<char*>(allocator.Reallocate(block, step[0], step[1]));
        ASSERT_NE(resized, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(resized) % step[1], 0u);
        kept = std::min(kept, step[0]);
        ASSERT_TRUE(Check(resized, kept, 5)) << step[0];
        EXPECT_TRUE(allocator.Owns(resized));
        // A resize may also stay in place; only after a move does the old address have to be
        // disowned.
        if (resized != block)
        {
            EXPECT_FALSE(allocator.Owns(block));
        }
        block = resized;
    }
    EXPECT_EQ(allocator.AllocationCount(), 1);
    if (!GetParam())
    {
        EXPECT_EQ(allocator.UsedBytes(), 200000u);
    }
    void* foreign = malloc(8);
    // An unknown block gives null and is left alone, so the test can still free it.
    EXPECT_EQ(allocator.Reallocate(foreign, 16, 16), nullptr);
    free(foreign);
    allocator.Deallocate(block);
    EXPECT_EQ(allocator.UsedBytes(), 0u);
}

// Runs each DefaultAllocatorModes test for both forms; the names make it visible in the output
// which form failed.
INSTANTIATE_TEST_SUITE_P(HeaderAndSystemBlocks, DefaultAllocatorModes, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "SystemHeap" : "Header"; });

TEST(DefaultAllocator, ConcurrentAllocationAndFreeKeepsTheCounters)
{
    VexraDefaultAllocator allocator("ALLOC_TEST", false);
    std::vector<std::thread> threads;
    // The allocator is shared by reference, while t is captured by copy because the loop goes on
    // changing it as the threads run.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&allocator, t] {
            std::vector<void*> blocks;
            for (int i = 0; i < 2000; ++i)
            {
                // Sizes run from 16 to 515 bytes, shifted a little for each thread.
                blocks.push_back(allocator.Allocate(size_t(16 + (i * 7 + t) % 500), 16));
                // Every third round frees the oldest block, so frees run at the same time as
                // allocations on other threads. Of its 2000 blocks each thread still holds 1333
                // for the final loop.
                if (i % 3 == 0)
                {
                    allocator.Deallocate(blocks.front());
                    blocks.erase(blocks.begin());
                }
            }
            for (void* b : blocks)
                allocator.Deallocate(b);
        });
    for (auto& thread : threads)
        thread.join();
    // Read after the joins, so the figures are final. A single lost update in a counter would
    // leave them off zero.
    EXPECT_EQ(allocator.UsedBytes(), 0u);
    EXPECT_EQ(allocator.AllocationCount(), 0);
    EXPECT_GT(allocator.PeakUsedBytes(), 0u);
}

// Blocks taken on one thread and freed on another, by threads that end before the figures are
// read: the counters still add up, for small (size-class) and large (system) blocks alike.
TEST_P(DefaultAllocatorModes, CountersAddUpWhenBlocksChangeThreads)
{
    VexraDefaultAllocator allocator("ALLOC_TEST", GetParam());
    // One round takes 274541 bytes in sizes from 1 byte to 200000; twenty rounds make 140 blocks
    // and 5490820 bytes.
    const size_t sizes[] = {1, 40, 500, 4000, 30000, 40000, 200000};
    std::vector<void*> blocks;
    size_t total = 0;
    // This thread alone writes the vector and the total, and they are read only after the join, so
    // no lock is needed.
    std::thread taker([&] {
        for (int round = 0; round < 20; ++round)
            for (size_t size : sizes)
            {
                blocks.push_back(allocator.Allocate(size, 16));
                total += size;
            }
    });
    taker.join();
    // Only the header form counts exactly the bytes requested.
    if (!GetParam())
    {
        EXPECT_EQ(allocator.UsedBytes(), total);
    }
    EXPECT_EQ(allocator.AllocationCount(), int32_t(blocks.size()));
    EXPECT_GE(allocator.PeakUsedBytes(), allocator.UsedBytes());
    // Half go back on a second thread, the rest here.
    std::thread giver([&] {
        // Takes the even indices and leaves the odd ones to the main thread, so each block is
        // freed exactly once and never by the thread that took it.
        for (size_t i = 0; i < blocks.size(); i += 2)
            EXPECT_TRUE(allocator.DeallocateIfOwned(blocks[i]));
    });
    giver.join();
    for (size_t i = 1; i < blocks.size(); i += 2)
        EXPECT_TRUE(allocator.DeallocateIfOwned(blocks[i]));
    EXPECT_EQ(allocator.UsedBytes(), 0u);
    EXPECT_EQ(allocator.AllocationCount(), 0);
    if (!GetParam())
    {
        // The blocks were all live at once, so the peak has to include what the finished thread
        // had taken.
        EXPECT_GE(allocator.PeakUsedBytes(), total);
    }
}

// Allocators over one size-class heap own only their own blocks and count only those; once the
// heap's tags are used up a further allocator takes a heap of its own.
TEST(DefaultAllocator, AllocatorsSharingAHeapKeepTheirBlocksApart)
{
    // Declared before the allocators that use it and therefore destroyed after them.
    SizeClassHeap heap;
    VexraDefaultAllocator first("ALLOC_A", false, &heap);
    VexraDefaultAllocator second("ALLOC_B", false, &heap);
    IphoneNewLabelAllocator objects(false, &heap);
    const struct { BaseAllocator* allocator; size_t size; } cases[] = {
        {&first, 24}, {&second, 24}, {&objects, 24}, {&first, 3000}, {&second, 100}, {&objects, 8},
    };
    BaseAllocator* const all[] = {&first, &second, &objects};
    std::vector<void*> blocks;
    for (const auto& c : cases)
    {
        void* block = c.allocator->Allocate(c.size, 16);
        ASSERT_NE(block, nullptr);
        // Shows that the memory really comes from the shared heap; otherwise the ownership checks
        // below would prove nothing about sharing.
        EXPECT_TRUE(heap.InRange(block) || heap.InRange(static_cast<char*>(block) - 16));
        for (BaseAllocator* other : all)
        {
            // Exactly one of the three may claim the block, although all of them draw on the same
            // address range.
            EXPECT_EQ(other->Owns(block), other == c.allocator) << other->GetName() << " " << c.size;
            if (other != c.allocator)
            {
                // The refusal must leave the block intact, because its real owner frees it at the
                // end.
                EXPECT_FALSE(other->DeallocateIfOwned(block)) << other->GetName();
            }
        }
        blocks.push_back(block);
    }
    // 24 + 3000 gives 3024 and 24 + 100 gives 124. The third allocator does not count small
    // blocks, so it stays at 0 with two of them live.
    EXPECT_EQ(first.UsedBytes(), 3024u);
    EXPECT_EQ(first.AllocationCount(), 2);
    EXPECT_EQ(second.UsedBytes(), 124u);
    EXPECT_EQ(objects.UsedBytes(), 0u);
    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_TRUE(cases[i].allocator->DeallocateIfOwned(blocks[i]));
    EXPECT_EQ(first.UsedBytes() + second.UsedBytes(), 0u);

    // TakeTag returns 0 once no tag is left, so the loop uses up whatever the three allocators did
    // not take.
    while (heap.TakeTag(false) != 0)
    {
    }
    VexraDefaultAllocator late("ALLOC_LATE", false, &heap);
    void* block = late.Allocate(64, 16);
    EXPECT_TRUE(late.Owns(block));
    EXPECT_FALSE(first.Owns(block));
    // Without a tag the new allocator cannot mark its blocks in the shared heap, so the block must
    // lie outside it.
    EXPECT_FALSE(heap.InRange(block));
    EXPECT_EQ(late.UsedBytes(), 64u);
    late.Deallocate(block);
}

TEST(DefaultAllocator, ThePeakFollowsTheHighestUseOfSmallBlocks)
{
    VexraDefaultAllocator allocator("ALLOC_TEST", false);
    std::vector<void*> blocks;
    // Sizes cycle from 50 to 249 bytes, 2990000 bytes in total, so the peak accepted below lies
    // between 2691000 and that sum.
    for (int i = 0; i < 20000; ++i)
        blocks.push_back(allocator.Allocate(size_t(50 + i % 200), 16));
    const size_t top = allocator.UsedBytes();
    for (void* block : blocks)
        allocator.Deallocate(block);
    EXPECT_EQ(allocator.UsedBytes(), 0u);
    // Sampled as the thread takes new blocks: at most a cache's worth below the true top.
    EXPECT_GE(allocator.PeakUsedBytes(), top - top / 10);
    EXPECT_LE(allocator.PeakUsedBytes(), top);
    // Restarted, both parts of the peak start from the use again.
    allocator.RestartPeak();
    // Nothing is in use at this point, so the restarted peak is 0.
    EXPECT_EQ(allocator.PeakUsedBytes(), 0u);
    allocator.Deallocate(allocator.Allocate(100000, 16));
    // A large block enters the peak exactly, without the sampling that small blocks are subject
    // to.
    EXPECT_EQ(allocator.PeakUsedBytes(), 100000u);
}

// ---------------------------------------------------------------------------------------------
// New/delete allocator

TEST(NewDeleteAllocator, SystemBlocksWithOwnership)
{
    IphoneNewLabelAllocator allocator;
    EXPECT_STREQ(allocator.GetName(), "IOS new_delete");
    char* block = static_cast<char*>(allocator.Allocate(100, 64));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    EXPECT_TRUE(allocator.Owns(block));
    // 16 bytes in is a well-aligned address but not the start of a block.
    EXPECT_FALSE(allocator.Owns(block + 16));
    EXPECT_GE(allocator.BlockSize(block), 100u);
    Fill(block, 100, 1);
    char* moved = static_cast<char*>(allocator.Reallocate(block, 5000, 32));
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(Check(moved, 100, 1));
    // Small blocks are not counted, system-heap ones are (every block in the system-heap form).
    EXPECT_EQ(allocator.UsedBytes(), IphoneNewLabelAllocator::kSystemHeapDefault ? allocator.BlockSize(moved) : 0u);
    // Shrinks and relaxes the alignment at once; the first 50 bytes of the pattern must still be
    // there.
    char* plain = static_cast<char*>(allocator.Reallocate(moved, 50, 8));
    EXPECT_TRUE(Check(plain, 50, 1));
    void* foreign = malloc(16);
    EXPECT_FALSE(allocator.Owns(foreign));
    EXPECT_FALSE(allocator.DeallocateIfOwned(foreign));
    free(foreign);
    EXPECT_TRUE(allocator.DeallocateIfOwned(plain));
    // The pointer value is only looked up here, never read through, so asking about a freed block
    // is allowed.
    EXPECT_FALSE(allocator.Owns(plain));
}

class NewDeleteAllocatorForms : public testing::TestWithParam<bool>
{
};

// Small blocks come from the size classes, large and wide-aligned ones from the system heap; a
// block keeps its data and its ownership as a resize moves it between the two.
TEST_P(NewDeleteAllocatorForms, ResizesAcrossSmallAndSystemBlocksKeepTheData)
{
    IphoneNewLabelAllocator allocator(GetParam());
    // The sizes and alignments jump between small blocks and system blocks, so the data is carried
    // across in both directions. 100 and 16 bytes need the system heap because of their wide
    // alignment alone.
    const struct { size_t size, alignment; } steps[] = {
        {24, 16}, {3000, 16}, {40000, 16}, {100, 8192}, {200000, 64}, {64, 16}, {16, 4096}, {32768, 32},
    };
    char* block = static_cast<char*>(allocator.Allocate(10, 16));
    ASSERT_NE(block, nullptr);
    Fill(block, 10, 9);
    // Holds the previous size, because the block is filled again in full after each step; the next
    // step then has to keep the smaller of the two sizes.
    size_t kept = 10;
    for (const auto& step : steps)
    {
        char* resized = static_cast<char*>(allocator.Reallocate(block, step.size, step.alignment));
        ASSERT_NE(resized, nullptr) << step.size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(resized) % step.alignment, 0u) << step.size;
        ASSERT_TRUE(Check(resized, std::min(kept, step.size), 9)) << step.size;
        EXPECT_TRUE(allocator.Owns(resized));
        EXPECT_GE(allocator.BlockSize(resized), step.size);
        if (resized != block)
        {
            EXPECT_FALSE(allocator.Owns(block)) << step.size;
        }
        Fill(resized, step.size, 9);
        kept = step.size;
        block = resized;
    }
    // The last step is a small block: counted only when it is a system-heap block.
    EXPECT_EQ(allocator.UsedBytes(), GetParam() ? allocator.BlockSize(block) : 0u);
    // In the size-class form a small block is left out of the count, so 0 is expected although the
    // block is live.
    EXPECT_EQ(allocator.AllocationCount(), GetParam() ? 1 : 0);
    // A resize to 0 frees; a resize of a freed or foreign block fails.
    EXPECT_EQ(allocator.Reallocate(block, 0, 16), nullptr);
    EXPECT_FALSE(allocator.Owns(block));
    EXPECT_EQ(allocator.UsedBytes(), 0u);
    EXPECT_EQ(allocator.AllocationCount(), 0);
    // A resize must not quietly allocate a new block for an address it no longer knows.
    EXPECT_EQ(allocator.Reallocate(block, 64, 16), nullptr);
    void* foreign = malloc(48);
    EXPECT_EQ(allocator.Reallocate(foreign, 64, 16), nullptr);
    free(foreign);
}

// The counters follow the system-heap blocks (all blocks in the system-heap form), and the peak
// starts again from the use when restarted.
TEST_P(NewDeleteAllocatorForms, SystemBlocksAreCountedAndThePeakRestarts)
{
    IphoneNewLabelAllocator allocator(GetParam());
    void* large = allocator.Allocate(100000, 16);
    void* small = allocator.Allocate(64, 16);
    ASSERT_NE(large, nullptr);
    ASSERT_NE(small, nullptr);
    // What the small block adds to the figures: its real size in the system-heap form and nothing
    // in the other.
    const size_t smallCounted = GetParam() ? allocator.BlockSize(small) : 0;
    EXPECT_EQ(allocator.UsedBytes(), allocator.BlockSize(large) + smallCounted);
    void* grown = allocator.Reallocate(large, 300000, 16);
    ASSERT_NE(grown, nullptr);
    // The resize must replace the old size by the new one; adding the new size on top would count
    // the block twice.
    EXPECT_EQ(allocator.UsedBytes(), allocator.BlockSize(grown) + smallCounted);
    allocator.Deallocate(grown);
    EXPECT_EQ(allocator.UsedBytes(), smallCounted);
    // At least 300000, since the system may hand out a little more than was asked for.
    EXPECT_GE(allocator.PeakUsedBytes(), 300000u);
    allocator.RestartPeak();
    // The peak falls back to what is in use now, not to zero.
    EXPECT_EQ(allocator.PeakUsedBytes(), smallCounted);
    allocator.Deallocate(small);
    EXPECT_EQ(allocator.UsedBytes(), 0u);
    EXPECT_EQ(allocator.AllocationCount(), 0);
}

TEST_P(NewDeleteAllocatorForms, ASecondFreeOrAnInteriorPointerIsRefused)
{
    IphoneNewLabelAllocator allocator(GetParam());
    // The range from 16 bytes to 1000000 takes the checks through small and system blocks.
    const size_t sizes[] = {16, 100, 4096, 32768, 40000, 1000000};
    for (size_t size : sizes)
    {
        char* block = static_cast<char*>(allocator.Allocate(size, 16));
        ASSERT_NE(block, nullptr) << size;
        EXPECT_FALSE(allocator.Owns(block + 16)) << size;
        // An aligned and then an unaligned address inside the block are refused while it is live;
        // the real free after them must still succeed.
        EXPECT_FALSE(allocator.DeallocateIfOwned(block + 16)) << size;
        EXPECT_FALSE(allocator.DeallocateIfOwned(block + 8)) << size;
        EXPECT_TRUE(allocator.DeallocateIfOwned(block)) << size;
        EXPECT_FALSE(allocator.DeallocateIfOwned(block)) << size;
        // The size of a freed block is reported as 0, so the answer must not come from the memory
        // it used to occupy.
        EXPECT_EQ(allocator.BlockSize(block), 0u) << size;
    }
}

// Runs each NewDeleteAllocatorForms test for both forms, named after where small blocks come from.
INSTANTIATE_TEST_SUITE_P(SizeClassAndSystemBlocks, NewDeleteAllocatorForms, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "SystemHeap" : "SizeClasses"; });

// ---------------------------------------------------------------------------------------------
// Debug allocator

TEST(DebugAllocator, BlocksEndAtTheirGuardPage)
{
    DebugAllocator allocator("ALLOC_TEST");
    EXPECT_EQ(allocator.GetGuardMode(), DebugAllocator::kGuardNoAccess);
    char* block = static_cast<char*>(allocator.Allocate(64, 16));
    ASSERT_NE(block, nullptr);
    const size_t page = allocator.PageSize();
    // The block ends exactly on a page boundary, so the first byte past it is in the guard page.
    // With 4096-byte pages a 64-byte block starts 4032 bytes into its page.
    EXPECT_EQ((reinterpret_cast<uintptr_t>(block) + 64) % page, 0u);
    uint32_t guard;
    // The four bytes in front of the block hold a fixed marker, which would show a write before
    // the start.
    memcpy(&guard, block - 4, 4);
    EXPECT_EQ(guard, 0x0D09F00Du);
    EXPECT_TRUE(allocator.Owns(block));
    EXPECT_FALSE(allocator.Owns(block + 16));
    EXPECT_EQ(allocator.BlockSize(block), 64u);
    EXPECT_EQ(allocator.UsedBytes(), 64u);
    EXPECT_EQ(allocator.ReservedBytes() % page, 0u);
    // Whole pages are reserved even for a small block, and everything beyond the 64 requested
    // bytes counts as overhead.
    EXPECT_EQ(allocator.OverheadBytes(), allocator.ReservedBytes() - 64);
    Fill(block, 64, 2);
    char* moved = static_cast<char*>(allocator.Reallocate(block, 100, 32));
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(Check(moved, 64, 2));
    // The resize moved the block, and its former address must no longer be accepted.
    EXPECT_FALSE(allocator.Owns(block));
    allocator.Deallocate(moved);
    EXPECT_EQ(allocator.UsedBytes(), 0u);
    // Freeing gives the pages back, guard page included, so nothing stays reserved.
    EXPECT_EQ(allocator.ReservedBytes(), 0u);
    EXPECT_EQ(allocator.AllocationCount(), 0);
}

TEST(DebugAllocatorDeathTest, OverrunFaultsAtOnce)
{
    // The death-test style is a global flag, so it is saved here and put back at the end for the
    // tests that follow.
    const std::string style = testing::FLAGS_gtest_death_test_style;
    testing::FLAGS_gtest_death_test_style = "fast";
    // The statement runs in a child process. Byte 47 is the last one of the block and byte 48 the
    // first of the guard page, as 48 is a multiple of the alignment and leaves no slack. The
    // pointer is volatile so that the compiler keeps writes nobody reads.
    EXPECT_DEATH(
        {
            DebugAllocator allocator("ALLOC_TEST");
            volatile char* block = static_cast<char*>(allocator.Allocate(48, 16));
            block[47] = 1;
            block[48] = 1;
        },
        "");
    // Read-only guard: reading past the block is allowed, writing faults.
    EXPECT_DEATH(
        {
            DebugAllocator allocator("ALLOC_TEST");
            allocator.SetGuardMode(DebugAllocator::kGuardReadOnly);
            volatile char* block = static_cast<char*>(allocator.Allocate(32, 16));
            const char past = block[32];
            fprintf(stderr, "read past the block: %d\n", past);
            block[32] = 1;
        },
        "read past the block: 0");
    // A freed block's memory is gone.
    EXPECT_DEATH(
        {
            DebugAllocator allocator("ALLOC_TEST");
            volatile char* block = static_cast<char*>(allocator.Allocate(32, 16));
            allocator.Deallocate(const_cast<char*>(block));
            block[0] = 1;
        },
        "");
    // The expectations above do not return early, so this line is reached even when one of them
    // fails.
    testing::FLAGS_gtest_death_test_style = style;
}
