/*
 * These tests pin the contract of a linear allocator that many threads share: the bit layout of
 * the header in front of each block, the log text for bad frees, and the counters. Most cases use
 * a small fixture of four 4096-byte blocks. Requests fill a block, move to the next one, and turn
 * into overflow allocations when no block has room; a block becomes usable again once its last
 * allocation is freed. FrameMaintenance steps through four frame slots and reports what has lived
 * too long. A LogCapture must exist before the calls whose messages a test counts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Startup/LogCapture.h"

namespace
{
// The tests compare these texts with the captured messages as a whole, so a change of wording in
// the allocator must be repeated here.
const char* const kInvalidPointer = "Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!";
const char* const kOldAllocations =
    "Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed and likely a leak";
const char* const kRemainingAllocations =
    "Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance";

// Reads the 8 bytes directly in front of a block. The low 8 bits hold the block index, bit 8 marks
// an overflow, bits 9 to 31 hold the distance to the raw region, the next 28 bits the guard and
// the top 4 the frame. The memcpy avoids an aliasing problem.
uint64_t HeaderWord(const void* block)
{
    uint64_t word;
    std::memcpy(&word, static_cast<const char*>(block) - 8, 8);
    return word;
}

// Small blocks so that tests fill them quickly: 4 blocks of 4096 bytes.
class ThreadsafeLinearAllocatorTest : public ::testing::Test
{
protected:
    // gtest builds a new fixture for each test, so each one starts with an empty allocator at
    // frame 0.
    ThreadsafeLinearAllocator allocator{4096, 4, "TEST_TEMP_JOB"};
};
}

TEST(ThreadsafeLinearAllocatorStandard, StartsWithOneBlockOfTheStandardSize)
{
    ThreadsafeLinearAllocator job(262144, 64, "ALLOC_TEMP_JOB");
    EXPECT_STREQ(job.GetName(), "ALLOC_TEMP_JOB");
    EXPECT_EQ(job.GetBlockCount(), 1);
    EXPECT_EQ(job.GetCurrentBlockIndex(), 0);
    EXPECT_EQ(job.ReservedBytes(), 262144u);
    EXPECT_EQ(job.UsedBytes(), 0u);

    // size + alignment + 15 of 262144 or more is always an overflow allocation.
    void* fits = job.Allocate(262144 - 16 - 15 - 1, 16);
    // One byte more than the request before it: 262113 + 16 + 15 is exactly 262144 and overflows,
    // while the other sum is 262143 and still fits.
    void* over = job.Allocate(262144 - 16 - 15, 16);
    EXPECT_EQ(HeaderWord(fits) & 0x100, 0u);
    EXPECT_EQ(HeaderWord(over) & 0x100, 0x100u);
    // An overflow belongs to no block and leaves the index bits at 0, so bit 8 must be tested
    // before the index is used.
    EXPECT_EQ(HeaderWord(over) & 0xFF, 0u);
    EXPECT_EQ(job.GetOverflowCount(), 1);
    EXPECT_TRUE(job.Owns(over));
    job.Deallocate(over);
    job.Deallocate(fits);
    EXPECT_EQ(job.GetOverflowCount(), 0);
    EXPECT_FALSE(job.Owns(over));
}

TEST_F(ThreadsafeLinearAllocatorTest, AllocationsCarryTheirHeader)
{
    void* a = allocator.Allocate(100, 16);
    ASSERT_NE(a, nullptr);
    uint64_t size;
    // The header is 16 bytes long: the requested size comes first, then the packed word that
    // HeaderWord reads.
    std::memcpy(&size, static_cast<char*>(a) - 16, 8);
    EXPECT_EQ(size, 100u);
    const uint64_t word = HeaderWord(a);
    EXPECT_EQ(word & 0xFF, 0u);                          // block 0
    EXPECT_EQ(word & 0x100, 0u);                         // not an overflow
    EXPECT_GE((word >> 9) & 0x7FFFFF, 16u);              // distance from the raw region
    EXPECT_EQ((word >> 32) & 0xFFFFFFF, 0xD06F00Du);     // live guard
    EXPECT_EQ(word >> 60, 0u);                           // frame 0
    EXPECT_EQ(allocator.BlockSize(a), 100u);
    EXPECT_TRUE(allocator.Owns(a));
    EXPECT_EQ(allocator.GetBlockLiveCount(0), 1);
    // The space charged is size + alignment + 15, here 131 bytes, not the 100 that were asked for.
    EXPECT_EQ(allocator.UsedBytes(), 100u + 16 + 15);

    allocator.Deallocate(a);
    // The memory stays with the allocator after the free, so the header can still be read; its
    // guard now marks the block as freed.
    EXPECT_EQ((HeaderWord(a) >> 32) & 0xFFFFFFF, 0xDCDCDCDu);
    EXPECT_EQ(allocator.GetBlockLiveCount(0), 0);
    EXPECT_EQ(allocator.UsedBytes(), 0u);
}

TEST_F(ThreadsafeLinearAllocatorTest, AlignmentsRoundUpToPowersOfTwo)
{
    struct Case
    {
        size_t requested;
        size_t effective;
    };
    // 16 is the smallest alignment, also for a request of 0; anything else goes up to the next
    // power of two, so 100 becomes 128.
    const Case cases[] = {{0, 16}, {1, 16}, {8, 16}, {24, 32}, {32, 32}, {48, 64}, {100, 128}, {1000, 1024}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.requested);
        void* block = allocator.Allocate(10, c.requested);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % c.effective, 0u);
        allocator.Deallocate(block);
    }
}

TEST_F(ThreadsafeLinearAllocatorTest, InvalidFreesAreLoggedAndChangeNothing)
{
    void* a = allocator.Allocate(64, 16);
    void* b = allocator.Allocate(64, 16);
    // 5000 bytes cannot fit in a 4096-byte block, so this one is an overflow from the start.
    void* over = allocator.Allocate(5000, 16);
    StackAllocator stack(1024, MemLabel::TempOverflow, "OTHER");
    void* foreign = stack.Allocate(64, 16);
    // This valid free comes before the capture, which then sees only what the calls below log.
    allocator.Deallocate(a);

    LogCapture capture;
    allocator.Deallocate(a);                              // double free
    allocator.Deallocate(static_cast<char*>(b) + 16);     // inside a block, no allocation start
    allocator.Deallocate(foreign);                        // not ours
    // The one valid free among the five calls, which is why four messages are expected.
    allocator.Deallocate(over);
    allocator.Deallocate(over);                           // double free of an overflow block
    const auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 4u);
    for (const CapturedMessage& m : messages)
    {
        EXPECT_EQ(m.message, kInvalidPointer);
        EXPECT_EQ(m.mode, uint32_t(kLogModeError));
        EXPECT_EQ(m.instanceID, 0);
    }
    // The program goes on, the counters untouched by the bad frees.
    EXPECT_EQ(allocator.GetBlockLiveCount(0), 1);
    EXPECT_EQ(allocator.GetOverflowCount(), 0);
    // The other allocator still has its block on top, so the refused free did not touch it.
    EXPECT_EQ(stack.GetTop(), foreign);
    EXPECT_FALSE(allocator.Owns(foreign));
    allocator.Deallocate(b);
    EXPECT_EQ(allocator.GetBlockLiveCount(0), 0);
    stack.Deallocate(foreign);
    // The frame counters were not disturbed either: nothing is reported as old.
    capture.Clear();
    // Eight steps pass through each of the four frame slots twice, so a wrong count left in one of
    // them would show up as a warning.
    for (int i = 0; i < 8; ++i)
        allocator.FrameMaintenance(false);
    EXPECT_EQ(capture.Count(), 0u);
}

TEST_F(ThreadsafeLinearAllocatorTest, FullBlocksOverflowUntilABlockEmpties)
{
    // Each 1000-byte request needs 1031 bytes: three fit in a 4096-byte block.
    std::vector<void*> perBlock[4];
    for (int block = 0; block < 4; ++block)
        for (int i = 0; i < 3; ++i)
        {
            void* p = allocator.Allocate(1000, 16);
            // The mask covers the block index and the overflow bit together, so equality also
            // proves that the request was served from a block.
            ASSERT_EQ(HeaderWord(p) & 0x1FF, uint64_t(block));
            perBlock[block].push_back(p);
        }
    EXPECT_EQ(allocator.GetBlockCount(), 4);
    EXPECT_EQ(allocator.ReservedBytes(), 4u * 4096);

    void* overflow = allocator.Allocate(1000, 16);
    EXPECT_EQ(HeaderWord(overflow) & 0x100, 0x100u);
    // An index of -1 means that there is no current block, and requests go to overflow until a
    // block empties.
    EXPECT_EQ(allocator.GetCurrentBlockIndex(), -1);
    EXPECT_EQ(allocator.GetOverflowCount(), 1);

    // Freeing the last allocation of block 2 makes it current again.
    for (void* p : perBlock[2])
        allocator.Deallocate(p);
    EXPECT_EQ(allocator.GetCurrentBlockIndex(), 2);
    void* again = allocator.Allocate(1000, 16);
    EXPECT_EQ(HeaderWord(again) & 0x1FF, 2u);
    // An emptied block is filled from its beginning again, so the first address comes back.
    EXPECT_EQ(again, perBlock[2][0]);

    allocator.Deallocate(again);
    allocator.Deallocate(overflow);
    // Block 2 is left out because its three pointers were already freed above.
    for (int block : {0, 1, 3})
        for (void* p : perBlock[block])
            allocator.Deallocate(p);
    for (int block = 0; block < 4; ++block)
        EXPECT_EQ(allocator.GetBlockLiveCount(block), 0);
    EXPECT_EQ(allocator.GetOverflowCount(), 0);
}

TEST_F(ThreadsafeLinearAllocatorTest, AllocationsOlderThanFourFramesAreReportedOnce)
{
    LogCapture capture;
    void* old = allocator.Allocate(32, 16);
    for (int i = 0; i < 3; ++i)
    {
        allocator.FrameMaintenance(false);
        void* young = allocator.Allocate(32, 16);  // freed within its frame: never reported
        allocator.Deallocate(young);
    }
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_EQ(allocator.GetFrameIndex(), 3);
    // The fourth step reuses slot 0, where the first allocation is still counted; that is what
    // triggers the warning.
    allocator.FrameMaintenance(false);  // back to the slot of frame 0
    EXPECT_EQ(allocator.GetFrameIndex(), 0);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Messages()[0].message, kOldAllocations);
    EXPECT_EQ(capture.Messages()[0].mode, uint32_t(kLogModeWarning));
    // Another full cycle passes slot 0 with the allocation still live and must not repeat the
    // warning.
    for (int i = 0; i < 4; ++i)
        allocator.FrameMaintenance(false);
    EXPECT_EQ(capture.Count(), 1u);

    // At shutdown a live allocation is reported once.
    capture.Clear();
    allocator.FrameMaintenance(true);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Messages()[0].message, kRemainingAllocations);
    EXPECT_EQ(capture.Messages()[0].mode, uint32_t(kLogModeWarning));
    allocator.Deallocate(old);
    capture.Clear();
    allocator.FrameMaintenance(true);
    EXPECT_EQ(capture.Count(), 0u);
}

TEST_F(ThreadsafeLinearAllocatorTest, ReallocateKeepsABlockThatAlreadyFits)
{
    char* a = static_cast<char*>(allocator.Allocate(200, 16));
    std::memset(a, 'q', 200);
    // Shrinking from 200 to 100 bytes returns the same pointer, so nothing is moved.
    EXPECT_EQ(allocator.Reallocate(a, 100, 16), a);
    EXPECT_EQ(allocator.BlockSize(a), 200u);  // the stored size stays the old one

    // 400 is more than the stored 200, so the content moves to a new block and the old one is
    // freed.
    char* grown = static_cast<char*>(allocator.Reallocate(a, 400, 16));
    ASSERT_NE(grown, a);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(grown[i], 'q');
    EXPECT_EQ(allocator.BlockSize(grown), 400u);
    {
        LogCapture capture;
        EXPECT_EQ(allocator.Reallocate(a, 10, 16), nullptr);  // the old block was freed
        EXPECT_TRUE(capture.Contains(kInvalidPointer));
    }
    char* big = static_cast<char*>(allocator.Reallocate(grown, 10000, 16));
    ASSERT_NE(big, nullptr);
    // Byte 199 is the last one of the first allocation, so it has survived two moves, the second
    // into an overflow.
    EXPECT_EQ(big[199], 'q');
    EXPECT_EQ(allocator.GetOverflowCount(), 1);
    allocator.Deallocate(big);
    EXPECT_EQ(allocator.GetOverflowCount(), 0);
    EXPECT_EQ(allocator.GetBlockLiveCount(0), 0);
}

TEST_F(ThreadsafeLinearAllocatorTest, ThreadsAllocateAndFreeEachOthersBlocks)
{
    // Producers allocate and hand every block to the next thread, which checks and frees it.
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    // Slot t holds at most one block on its way to thread t. Only the thread before it stores
    // blocks there and only thread t takes them out.
    std::atomic<void*> mailbox[kThreads];
    for (auto& slot : mailbox)
        slot.store(nullptr);
    LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            std::atomic<void*>& out = mailbox[(t + 1) % kThreads];
            std::atomic<void*>& in = mailbox[t];
            int sent = 0, received = 0;
            // Each pass tries both to send and to receive and waits for neither, so a ring of full
            // mailboxes cannot lock up.
            while (sent < kRounds || received < kRounds)
            {
                // No other thread puts a block into this slot, so once it is seen empty the store
                // below cannot overwrite one.
                if (sent < kRounds && out.load() == nullptr)
                {
                    // Sizes run from 16 to 915 bytes; thread 1 at its tenth block, for example,
                    // asks for 16 + (131 + 153) = 300.
                    const size_t size = 16 + size_t((t * 131 + sent * 17) % 900);
                    unsigned char* p = static_cast<unsigned char*>(allocator.Allocate(size, 16));
                    ASSERT_NE(p, nullptr);
                    // The fill value is the receiver's index, which the receiver compares with its
                    // own t.
                    std::memset(p, (t + 1) % kThreads, size);
                    out.store(p);
                    ++sent;
                }
                // The exchange takes the block and empties the slot in one step, so a block is
                // received once.
                if (void* p = in.exchange(nullptr))
                {
                    EXPECT_EQ(static_cast<unsigned char*>(p)[0], t);
                    allocator.Deallocate(p);
                    ++received;
                }
                std::this_thread::yield();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(capture.Count(), 0u);
    // This counts live overflows, so it is back at zero if those made during the run were freed.
    EXPECT_EQ(allocator.GetOverflowCount(), 0);
    for (int block = 0; block < allocator.GetBlockCount(); ++block)
        EXPECT_EQ(allocator.GetBlockLiveCount(block), 0);
}
