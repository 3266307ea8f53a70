// The fixed-block pool: block and bubble sizing, address-ordered hand-out, last-freed-first reuse,
// refusals, and the global pool list run by a start-up list of the test's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/MemoryPool.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Startup/LogCapture.h"

namespace
{
TEST(MemoryPool, SizesAreNormalised)
{
    struct Case
    {
        int32_t blockSize, bubbleSize, alignment;
        int32_t expectBlock, expectBubble, expectPerBubble, expectAlignment;
    };
    const Case cases[] = {
        {4, 4096, 16, 8, 4096, 512, 16},          // blocks hold at least the next-free pointer
        {32, 5000, 16, 32, 8192, 256, 16},        // bubbles round up to 4096
        {32, 4096, 16, 32, 4096, 128, 16},
        {48, 0x8000, 64, 48, 0x8000, 682, 64},
        {5000, 4096, 16, 5000, 8192, 1, 16},      // a bubble holds at least one block
        {64, 0, 0, 64, 4096, 64, 16},             // no bubble size, no alignment
        {64, -100, -8, 64, 4096, 64, 16},
        {64, INT32_MAX, 16, 64, MemoryPool::kMaxBubbleSize, MemoryPool::kMaxBubbleSize / 64, 16},   // no overflow
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "block " << c.blockSize << " bubble " << c.bubbleSize);
        MemoryPool pool(MemLabel::PoolAlloc, false, "test", c.blockSize, c.bubbleSize, c.alignment);
        EXPECT_EQ(pool.GetBlockSize(), c.expectBlock);
        EXPECT_EQ(pool.GetBubbleSize(), c.expectBubble);
        EXPECT_EQ(pool.GetBlocksPerBubble(), c.expectPerBubble);
        EXPECT_EQ(pool.GetAlignment(), c.expectAlignment);
        EXPECT_EQ(pool.GetBubbleCount(), 0u);   // nothing is allocated before the first block
        EXPECT_TRUE(pool.GetMayGrow());
    }
}

TEST(MemoryPool, BlocksComeInAddressOrderAndReturnLastFreedFirst)
{
    MemoryPool pool(MemLabel::PoolAlloc, false, "test", 32, 4096, 16);
    char* a = static_cast<char*>(pool.Allocate(32));
    char* b = static_cast<char*>(pool.AllocateDefault());
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(pool.GetBubbleCount(), 1u);
    EXPECT_EQ(a, pool.GetBubble(0));
    EXPECT_EQ(b, a + 32);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);

    pool.Deallocate(a);
    pool.Deallocate(b);
    pool.Deallocate(nullptr);   // ignored
    EXPECT_EQ(pool.Allocate(1), b);
    EXPECT_EQ(pool.Allocate(0), a);
    EXPECT_EQ(pool.Allocate(32), a + 64);   // then the rest of the bubble
}

TEST(MemoryPool, ExhaustedBubbleAddsAnotherAndEveryBlockIsDistinct)
{
    MemoryPool pool(MemLabel::PoolAlloc, false, "test", 1000, 4096, 16);   // 4 blocks per bubble
    ASSERT_EQ(pool.GetBlocksPerBubble(), 4);
    std::set<char*> blocks;
    for (int i = 0; i < 10; ++i)
    {
        char* block = static_cast<char*>(pool.AllocateDefault());
        ASSERT_NE(block, nullptr);
        std::memset(block, i, 1000);   // whole blocks are writable (ASan checks the bounds)
        blocks.insert(block);
    }
    EXPECT_EQ(blocks.size(), 10u);
    EXPECT_EQ(pool.GetBubbleCount(), 3u);
    for (size_t i = 0; i < pool.GetBubbleCount(); ++i)
        EXPECT_EQ(blocks.count(static_cast<char*>(const_cast<void*>(pool.GetBubble(i)))), 1u);

    pool.DeallocateAll();
    EXPECT_EQ(pool.GetBubbleCount(), 0u);
    EXPECT_NE(pool.AllocateDefault(), nullptr);   // usable again afterwards
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
}

TEST(MemoryPool, BlockSizesThatAreNoPointerMultipleWork)
{
    // 12-byte blocks start at 4-byte boundaries: the free-list links must cope (UBSan checks).
    MemoryPool pool(MemLabel::PoolAlloc, false, "test", 12, 4096, 16);
    ASSERT_EQ(pool.GetBlocksPerBubble(), 341);
    char* previous = nullptr;
    for (int i = 0; i < 341; ++i)
    {
        char* block = static_cast<char*>(pool.AllocateDefault());
        ASSERT_NE(block, nullptr);
        if (previous != nullptr)
        {
            ASSERT_EQ(block, previous + 12);
        }
        previous = block;
    }
    char* last = previous;
    char* middle = last - 12 * 100;
    pool.Deallocate(middle);
    pool.Deallocate(last);
    EXPECT_EQ(pool.AllocateDefault(), last);
    EXPECT_EQ(pool.AllocateDefault(), middle);
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
    EXPECT_NE(pool.AllocateDefault(), nullptr);   // the free list is empty: a second bubble
    EXPECT_EQ(pool.GetBubbleCount(), 2u);
}

TEST(MemoryPool, RefusalsAnswerNullAndLeaveThePoolUsable)
{
    MemoryPool pool(MemLabel::PoolAlloc, false, "test", 32, 4096, 16);
    {
        LogCapture capture;
        EXPECT_EQ(pool.Allocate(33), nullptr);
        ASSERT_EQ(capture.Messages().size(), 1u);
        EXPECT_EQ(capture.Messages()[0].message, "requested larger amount than block size! requested: 33, blocksize: 32");
        EXPECT_EQ(capture.Messages()[0].mode, static_cast<uint32_t>(kLogModeError));
    }
    EXPECT_EQ(pool.GetBubbleCount(), 0u);

    // A pool that may not grow serves what its bubbles hold, then null without a message.
    void* first = pool.AllocateDefault();
    ASSERT_NE(first, nullptr);
    pool.SetMayGrow(false);
    for (int i = 1; i < pool.GetBlocksPerBubble(); ++i)
        ASSERT_NE(pool.AllocateDefault(), nullptr);
    {
        LogCapture capture;
        EXPECT_EQ(pool.AllocateDefault(), nullptr);
        EXPECT_TRUE(capture.Messages().empty());
    }
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
    pool.Deallocate(first);
    EXPECT_EQ(pool.AllocateDefault(), first);
}

TEST(MemoryPool, BlockLargerThanAnyBubbleIsRefused)
{
    LogCapture capture;
    MemoryPool pool(MemLabel::PoolAlloc, false, "test", INT32_MAX, 4096, 16);
    EXPECT_FALSE(pool.GetMayGrow());
    EXPECT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(pool.Allocate(16), nullptr);
    EXPECT_EQ(pool.GetBubbleCount(), 0u);
}

TEST(MemoryPool, GlobalListDestroysItsPoolsAtCleanup)
{
    // Outside the start-up list's window the list does not exist: the caller keeps the pool.
    MemoryPool* early = VEXRA_NEW(MemoryPool, MemLabel::PoolAlloc)(MemLabel::PoolAlloc, false, "early", 32, 4096, 16);
    {
        LogCapture capture;
        EXPECT_FALSE(RegisterMemoryPool(early));
        EXPECT_EQ(capture.Messages().size(), 1u);
    }
    EXPECT_EQ(GetRegisteredMemoryPoolCount(), 0u);

    InitCleanupList list;
    RegisterMemoryPoolListStaticIn(list);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetRecord(0).order, 0);
    list.RunInit();

    // Pools in use at clean-up, with blocks handed out: the list frees pools and bubbles
    // (the sanitizer build reports any that stay behind).
    ASSERT_TRUE(RegisterMemoryPool(early));
    MemoryPool* second = VEXRA_NEW(MemoryPool, MemLabel::PoolAlloc)(MemLabel::PoolAlloc, false, "second", 64, 0x8000, 16);
    ASSERT_TRUE(RegisterMemoryPool(second));
    EXPECT_FALSE(RegisterMemoryPool(nullptr));
    EXPECT_NE(early->AllocateDefault(), nullptr);
    EXPECT_NE(second->AllocateDefault(), nullptr);
    EXPECT_EQ(GetRegisteredMemoryPoolCount(), 2u);

    list.RunCleanup();
    EXPECT_EQ(GetRegisteredMemoryPoolCount(), 0u);
    list.RunCleanup();   // a second clean-up finds no list and does nothing
}
}  // namespace

namespace
{
TEST(MemoryPool, GlobalListTakesPoolsFromSeveralThreads)
{
    InitCleanupList list;
    RegisterMemoryPoolListStaticIn(list);
    list.RunInit();
    const int kThreads = 4, kPoolsPerThread = 25;
    std::vector<std::thread> threads;
    std::atomic<int> registered{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&registered] {
            for (int i = 0; i < kPoolsPerThread; ++i)
            {
                MemoryPool* pool =
                    VEXRA_NEW(MemoryPool, MemLabel::PoolAlloc)(MemLabel::PoolAlloc, false, "threaded", 16, 4096, 16);
                if (RegisterMemoryPool(pool))
                    registered.fetch_add(1);
                else
                    VEXRA_DELETE(pool, MemLabel::PoolAlloc);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(registered.load(), kThreads * kPoolsPerThread);
    EXPECT_EQ(GetRegisteredMemoryPoolCount(), size_t(kThreads * kPoolsPerThread));
    list.RunCleanup();
    EXPECT_EQ(GetRegisteredMemoryPoolCount(), 0u);
}
}  // namespace
