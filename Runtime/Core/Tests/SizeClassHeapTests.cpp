// The size-class heap: classes and alignment, ownership of any pointer value, double and racing
// frees, per-thread caches across threads and thread ends, and a used-up range.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/Core/Allocator/SizeClassHeap.h"

namespace
{
constexpr uint8_t kTag = 7;

bool Aligned(const void* p, size_t alignment) { return (reinterpret_cast<uintptr_t>(p) & (alignment - 1)) == 0; }
}

TEST(SizeClassHeap, EverySizeGetsTheSmallestClassThatHoldsIt)
{
    uint32_t previous = 0;
    for (size_t size = 1; size <= SizeClassHeap::kMaxBlockSize; ++size)
    {
        const uint32_t sizeClass = SizeClassHeap::ClassOf(size);
        ASSERT_LT(sizeClass, uint32_t(SizeClassHeap::kClassCount)) << size;
        ASSERT_GE(SizeClassHeap::ClassSize(sizeClass), size);
        if (sizeClass > 0)
        {
            ASSERT_LT(SizeClassHeap::ClassSize(sizeClass - 1), size) << size;
        }
        ASSERT_GE(sizeClass, previous) << size;
        previous = sizeClass;
    }
    // Every power of two is a class of its own (the aligned requests rely on it).
    for (size_t power = 16; power <= SizeClassHeap::kMaxBlockSize; power *= 2)
        EXPECT_EQ(SizeClassHeap::ClassSize(SizeClassHeap::ClassOf(power)), power);
}

TEST(SizeClassHeap, BlocksHoldTheirSizeAtTheirAlignment)
{
    SizeClassHeap heap;
    const struct { size_t size, alignment; bool served; } cases[] = {
        {1, 16, true},       {16, 16, true},     {17, 16, true},       {100, 8, true},     {129, 16, true},
        {4096, 16, true},    {32768, 16, true},  {24, 32, true},       {48, 64, true},     {40, 128, true},
        {100, 256, true},    {3000, 4096, true}, {1, 4096, true},      {20000, 32, true},  {32769, 16, false},
        {100, 8192, false},  {20000, 32768, false},
    };
    std::vector<void*> blocks;
    for (const auto& c : cases)
    {
        void* block = heap.Allocate(c.size, c.alignment, kTag);
        EXPECT_EQ(block != nullptr, c.served) << c.size << " at " << c.alignment;
        if (block == nullptr)
            continue;
        EXPECT_TRUE(Aligned(block, c.alignment < 16 ? 16 : c.alignment)) << c.size << " at " << c.alignment;
        EXPECT_GE(heap.BlockSize(block), c.size);
        EXPECT_EQ(heap.TagOf(block), kTag);
        memset(block, 0x5a, c.size);
        blocks.push_back(block);
    }
    for (void* block : blocks)
        EXPECT_TRUE(heap.Free(block, kTag));
    EXPECT_NE(heap.Allocate(16, 16, kTag), nullptr);
}

TEST(SizeClassHeap, OnlyALiveBlockStartWithItsTagIsOwned)
{
    SizeClassHeap heap;
    char* block = static_cast<char*>(heap.Allocate(96, 16, kTag));
    char* freed = static_cast<char*>(heap.Allocate(96, 16, kTag));
    ASSERT_TRUE(block != nullptr && freed != nullptr);
    ASSERT_TRUE(heap.Free(freed, kTag));
    memset(block, 0x3c, 96);
    char* foreign = static_cast<char*>(malloc(64));
    int local = 0;
    // The range's far end lies in spans nothing has carved yet.
    const uintptr_t carvedEnd = reinterpret_cast<uintptr_t>(block) + (size_t(64) << 20);
    const void* refused[] = {
        block + 16, block + 1, block + 8, block + 95, freed, foreign, &local, nullptr,
        reinterpret_cast<void*>(carvedEnd), reinterpret_cast<void*>(uintptr_t(16)),
        reinterpret_cast<void*>(~uintptr_t(15)), reinterpret_cast<void*>(uintptr_t(0xdead000000000000ull)),
    };
    for (const void* p : refused)
    {
        EXPECT_EQ(heap.TagOf(p), 0u) << p;
        EXPECT_EQ(heap.BlockSize(p), 0u) << p;
        EXPECT_FALSE(heap.Free(const_cast<void*>(p), kTag)) << p;
    }
    // Another tag's free leaves the block alone.
    EXPECT_FALSE(heap.Free(block, kTag + 1));
    EXPECT_EQ(heap.TagOf(block), kTag);
    for (int i = 0; i < 96; ++i)
        ASSERT_EQ(block[i], 0x3c);
    EXPECT_TRUE(heap.InRange(block));
    EXPECT_FALSE(heap.InRange(foreign));
    free(foreign);

    // A second free is refused, also after the block went through the shared list.
    EXPECT_TRUE(heap.Free(block, kTag));
    EXPECT_FALSE(heap.Free(block, kTag));
    heap.FlushThreadCache();
    EXPECT_FALSE(heap.Free(block, kTag));
}

TEST(SizeClassHeap, OfRacingFreesOfOneBlockExactlyOneSucceeds)
{
    SizeClassHeap heap;
    std::vector<void*> blocks;
    for (int i = 0; i < 2000; ++i)
        blocks.push_back(heap.Allocate(size_t(16 + i % 300), 16, kTag));
    std::atomic<int> freed{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            int mine = 0;
            for (void* block : blocks)
                mine += heap.Free(block, kTag);
            freed += mine;
        });
    go = true;
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(freed.load(), int(blocks.size()));
    // The threads have ended: every block is back in the shared lists, and is handed out again.
    EXPECT_EQ(heap.SharedFreeBlocks(), blocks.size());
    std::vector<void*> again;
    for (size_t i = 0; i < blocks.size(); ++i)
        again.push_back(heap.Allocate(size_t(16 + i % 300), 16, kTag));
    for (void* block : again)
        EXPECT_TRUE(heap.Free(block, kTag));
}

TEST(SizeClassHeap, ThreadCachesReturnWhenAThreadEndsOrFlushes)
{
    SizeClassHeap heap;
    const size_t sizes[] = {16, 48, 200, 1000, 5000, 32768};
    for (size_t size : sizes)
    {
        const size_t before = heap.SharedFreeBlocks();
        std::vector<void*> blocks(3);
        std::thread worker([&] {
            for (void*& block : blocks)
                block = heap.Allocate(size, 16, kTag);
            for (void* block : blocks)
                heap.Free(block, kTag);
            // Freed blocks stay with the thread until it ends.
            EXPECT_GE(heap.ThreadCachedBlocks(), blocks.size()) << size;
        });
        worker.join();
        EXPECT_GE(heap.SharedFreeBlocks(), before + blocks.size()) << size;
        EXPECT_EQ(heap.ThreadCachedBlocks(), 0u);
    }
    // Blocks freed on this thread, including blocks another thread took, go back on a flush.
    std::vector<void*> blocks(40);
    std::thread taker([&] {
        for (void*& block : blocks)
            block = heap.Allocate(100, 16, kTag);
    });
    taker.join();
    for (void* block : blocks)
        ASSERT_TRUE(heap.Free(block, kTag));
    EXPECT_GE(heap.ThreadCachedBlocks(), 1u);
    heap.FlushThreadCache();
    EXPECT_EQ(heap.ThreadCachedBlocks(), 0u);
}

TEST(SizeClassHeap, AThreadKeepsABoundedCache)
{
    SizeClassHeap heap;
    std::vector<void*> blocks;
    for (int i = 0; i < 5000; ++i)
        blocks.push_back(heap.Allocate(64, 16, kTag));
    for (void* block : blocks)
        ASSERT_TRUE(heap.Free(block, kTag));
    // Most of the freed blocks went on to the shared list as the cache outgrew its limit.
    EXPECT_LT(heap.ThreadCachedBlocks(), blocks.size() / 4);
    EXPECT_GE(heap.ThreadCachedBlocks() + heap.SharedFreeBlocks(), blocks.size());
}

TEST(SizeClassHeap, AUsedUpRangeAnswersNullAndRecoversAfterFrees)
{
    // The smallest range: one step of spans.
    SizeClassHeap heap(1);
    std::vector<void*> blocks;
    for (;;)
    {
        void* block = heap.Allocate(32768, 16, kTag);
        if (block == nullptr)
            break;
        blocks.push_back(block);
    }
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(heap.Allocate(32768, 16, kTag), nullptr);
    // Other classes have no span left either.
    EXPECT_EQ(heap.Allocate(16, 16, kTag), nullptr);
    ASSERT_TRUE(heap.Free(blocks.back(), kTag));
    EXPECT_EQ(heap.Allocate(32768, 16, kTag), blocks.back());
    for (void* block : blocks)
        EXPECT_TRUE(heap.Free(block, kTag));

    SizeClassHeap none(0);
    EXPECT_EQ(none.Allocate(16, 16, kTag), nullptr);
    EXPECT_FALSE(none.InRange(blocks.front()));
}

TEST(SizeClassHeap, AStrayWriteIntoAFreeBlockNeverHandsOutAForeignAddress)
{
    SizeClassHeap heap;
    void* a = heap.Allocate(64, 16, kTag);
    void* b = heap.Allocate(64, 16, kTag);
    ASSERT_TRUE(heap.Free(a, kTag) && heap.Free(b, kTag));
    int local = 0;
    void* bogus = &local;
    memcpy(b, &bogus, sizeof(bogus));   // b is the list's head: its link now points off the range
    for (int i = 0; i < 4; ++i)
    {
        void* block = heap.Allocate(64, 16, kTag);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(heap.InRange(block));
    }
}

TEST(SizeClassHeap, BlocksFreedOnOtherThreadsAreHandedOutAgain)
{
    SizeClassHeap heap;
    constexpr int kRounds = 50;
    std::vector<void*> handoff(200);
    for (int round = 0; round < kRounds; ++round)
    {
        for (size_t i = 0; i < handoff.size(); ++i)
        {
            handoff[i] = heap.Allocate(size_t(16 + (i * 37) % 2000), 16, kTag);
            memset(handoff[i], int(round), 16);
        }
        std::thread freer([&] {
            for (void* block : handoff)
                EXPECT_TRUE(heap.Free(block, kTag));
        });
        freer.join();
    }
    // Every round reused what the previous freer gave back: the range holds only a few spans.
    EXPECT_LT(heap.CarvedSpans(), size_t(64));
}

// Threads take blocks of many classes while others free them as they come: every block moves
// between threads through the shared lists, no block is handed out twice (each keeps the pattern
// its taker wrote) and every free succeeds.
TEST(SizeClassHeap, BlocksStreamingBetweenRunningThreadsAreNeverShared)
{
    SizeClassHeap heap;
    struct Entry { unsigned char* block; size_t size; unsigned char mark; };
    std::mutex poolMutex;
    std::vector<Entry> pool;
    std::atomic<int> damaged{0}, refused{0}, takersLeft{2};
    auto check = [&](const Entry& entry) {
        for (size_t b = 0; b < entry.size; ++b)
        {
            if (entry.block[b] != entry.mark)
            {
                ++damaged;
                break;
            }
        }
        refused += !heap.Free(entry.block, kTag);
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            std::mt19937 random(unsigned(t) * 7919u + 1u);
            for (int i = 0; i < 20000; ++i)
            {
                const size_t size = 1 + random() % (random() % 8 == 0 ? 20000 : 300);
                auto* block = static_cast<unsigned char*>(heap.Allocate(size, 16, kTag));
                const unsigned char mark = static_cast<unsigned char>(random());
                memset(block, mark, size);
                std::lock_guard<std::mutex> lock(poolMutex);
                pool.push_back({block, size, mark});
            }
            --takersLeft;
        });
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&] {
            for (;;)
            {
                std::vector<Entry> batch;
                {
                    std::lock_guard<std::mutex> lock(poolMutex);
                    batch.swap(pool);
                }
                for (const Entry& entry : batch)
                    check(entry);
                if (batch.empty())
                {
                    if (takersLeft.load() == 0)
                        break;
                    std::this_thread::yield();
                }
            }
        });
    for (auto& thread : threads)
        thread.join();
    for (const Entry& entry : pool)
        check(entry);
    EXPECT_EQ(damaged.load(), 0);
    EXPECT_EQ(refused.load(), 0);
}
