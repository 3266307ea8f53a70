#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Allocator/TLSAllocator.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Startup/LogCapture.h"

namespace
{
const char* const kInvalidStackPointer = "Invalid memory pointer was detected in StackAllocator::Deallocate!";

const char* End(const void* block, size_t size)
{
    return static_cast<const char*>(block) + size;
}

class StackAllocatorTest : public ::testing::Test
{
protected:
    StackAllocator stack{4096, MemLabel::TempOverflow, "TEST_TEMP_THREAD"};

    const char* Start() const { return static_cast<const char*>(stack.GetStackBlock()); }
};
}

TEST_F(StackAllocatorTest, BlocksFreedOutOfOrderArePoppedWithTheTopBlock)
{
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(200, 16);
    void* c = stack.Allocate(300, 16);
    ASSERT_TRUE(stack.InStackBlock(a) && stack.InStackBlock(b) && stack.InStackBlock(c));
    EXPECT_EQ(stack.GetTop(), c);
    EXPECT_EQ(stack.AllocationCount(), 3);
    EXPECT_EQ(stack.UsedBytes(), 600u);
    EXPECT_EQ(stack.OverheadBytes(), 48u);
    EXPECT_EQ(stack.BlockSize(b), 200u);

    // B is below the top: accounted at once, reclaimed once C goes.
    EXPECT_TRUE(stack.DeallocateIfOwned(b));
    EXPECT_EQ(stack.GetTop(), c);
    EXPECT_EQ(stack.GetStackEnd(), End(c, 300));
    EXPECT_EQ(stack.UsedBytes(), 400u);
    EXPECT_EQ(stack.AllocationCount(), 2);

    EXPECT_TRUE(stack.DeallocateIfOwned(c));
    EXPECT_EQ(stack.GetTop(), a);
    EXPECT_EQ(stack.GetStackEnd(), End(a, 100));

    // The next block reuses the space B and C had.
    void* d = stack.Allocate(8, 16);
    EXPECT_EQ(d, b);
    stack.Deallocate(d);

    EXPECT_TRUE(stack.DeallocateIfOwned(a));
    EXPECT_EQ(stack.GetTop(), nullptr);
    EXPECT_EQ(stack.GetStackEnd(), Start());
    EXPECT_EQ(stack.UsedBytes(), 0u);
    EXPECT_EQ(stack.OverheadBytes(), 0u);
    EXPECT_EQ(stack.AllocationCount(), 0);
    EXPECT_EQ(stack.PeakUsedBytes(), 600u);
    EXPECT_EQ(stack.ReservedBytes(), 4096u);
}

TEST_F(StackAllocatorTest, AlignmentsRoundUpToPowersOfTwoAndHeaderSpaceFollowsThem)
{
    struct Case
    {
        size_t requested;
        size_t effective;
    };
    const Case cases[] = {{1, 1}, {8, 8}, {16, 16}, {24, 32}, {32, 32}, {48, 64}, {64, 64}, {100, 128}, {256, 256}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.requested);
        const uintptr_t end = reinterpret_cast<uintptr_t>(stack.GetStackEnd());
        void* block = stack.Allocate(10, c.requested);
        ASSERT_TRUE(stack.InStackBlock(block));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % c.effective, 0u);
        // The header space is 16 rounded up to the alignment, placed after the aligned end.
        const size_t headerSpace = c.effective < 16 ? 16 : c.effective;
        const uintptr_t alignedEnd = (end + c.effective - 1) & ~uintptr_t(c.effective - 1);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block), alignedEnd + headerSpace);
        stack.Deallocate(block);
        EXPECT_EQ(stack.GetTop(), nullptr);
    }
    // A 32-byte-aligned block still counts 16 bytes of overhead.
    void* block = stack.Allocate(10, 32);
    EXPECT_EQ(stack.OverheadBytes(), 16u);
    stack.Deallocate(block);
}

TEST_F(StackAllocatorTest, RequestsThatDoNotFitGoToTheFallbackLabel)
{
    void* a = stack.Allocate(1000, 16);
    void* big = stack.Allocate(5000, 16);
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(stack.InStackBlock(big));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(big) % 16, 0u);
    std::memset(big, 0x5A, 5000);
    // The stack is untouched by the fallback block.
    EXPECT_EQ(stack.GetTop(), a);
    EXPECT_EQ(stack.AllocationCount(), 1);
    EXPECT_TRUE(stack.Owns(big));
    EXPECT_TRUE(stack.DeallocateIfOwned(big));
    EXPECT_EQ(stack.GetTop(), a);
    stack.Deallocate(a);

    // Exactly the room left fits; one byte more does not.
    ASSERT_EQ(reinterpret_cast<uintptr_t>(Start()) % 16, 0u);
    const size_t room = 4096 - 16;
    void* full = stack.Allocate(room, 16);
    EXPECT_TRUE(stack.InStackBlock(full));
    stack.Deallocate(full);
    void* over = stack.Allocate(room + 1, 16);
    EXPECT_FALSE(stack.InStackBlock(over));
    stack.Deallocate(over);
}

TEST_F(StackAllocatorTest, PointersItDoesNotOwnNeverReachTheStack)
{
    StackAllocator other(1024, MemLabel::TempOverflow, "OTHER");
    void* a = stack.Allocate(64, 16);
    void* b = stack.Allocate(64, 16);
    void* foreign = other.Allocate(32, 16);

    // A block of another stack is neither popped here nor passed to the fallback allocator.
    EXPECT_FALSE(stack.DeallocateIfOwned(foreign));
    EXPECT_EQ(stack.GetTop(), b);
    EXPECT_EQ(stack.AllocationCount(), 2);
    EXPECT_EQ(other.GetTop(), foreign);

    // Pointers into the stack that are no live block: logged, nothing changes.
    {
        LogCapture capture;
        EXPECT_TRUE(stack.DeallocateIfOwned(static_cast<char*>(b) + 8));
        EXPECT_TRUE(stack.DeallocateIfOwned(static_cast<char*>(b) + 200));  // above the top
        stack.Deallocate(a);
        stack.Deallocate(a);  // double free
        ASSERT_EQ(capture.Count(), 3u);
        for (const CapturedMessage& m : capture.Messages())
        {
            EXPECT_EQ(m.message, kInvalidStackPointer);
            EXPECT_EQ(m.mode, uint32_t(kLogModeError));
        }
    }
    EXPECT_EQ(stack.GetTop(), b);
    EXPECT_EQ(stack.AllocationCount(), 1);
    EXPECT_EQ(stack.UsedBytes(), 64u);
    stack.Deallocate(b);
    EXPECT_EQ(stack.GetTop(), nullptr);
    other.Deallocate(foreign);

    // An empty stack owns nothing inside its block; the fallback decides (no).
    EXPECT_FALSE(stack.Owns(Start() + 64));
    EXPECT_TRUE(stack.DeallocateIfOwned(nullptr));
}

TEST_F(StackAllocatorTest, ReallocateGrowsTheTopInPlaceAndMovesOtherBlocks)
{
    char* a = static_cast<char*>(stack.Allocate(64, 16));
    std::memset(a, 'a', 64);
    char* b = static_cast<char*>(stack.Allocate(64, 16));
    std::memset(b, 'b', 64);

    // The top grows in place while room remains.
    EXPECT_EQ(stack.Reallocate(b, 1000, 16), b);
    EXPECT_EQ(stack.BlockSize(b), 1000u);
    EXPECT_EQ(stack.UsedBytes(), 1064u);
    EXPECT_EQ(stack.GetStackEnd(), End(b, 1000));

    // A block below the top shrinks in place but moves to grow.
    EXPECT_EQ(stack.Reallocate(a, 32, 16), a);
    EXPECT_EQ(stack.BlockSize(a), 32u);
    char* moved = static_cast<char*>(stack.Reallocate(a, 128, 16));
    ASSERT_NE(moved, a);
    EXPECT_TRUE(stack.InStackBlock(moved));
    EXPECT_EQ(stack.GetTop(), moved);
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(moved[i], 'a');
    EXPECT_EQ(stack.AllocationCount(), 2);

    // An alignment the block does not meet moves it as well.
    const bool aligned64 = reinterpret_cast<uintptr_t>(moved) % 64 == 0;
    char* realigned = static_cast<char*>(stack.Reallocate(moved, 16, 64));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(realigned) % 64, 0u);
    EXPECT_EQ(realigned == moved, aligned64);

    // Past the room the block moves to the fallback, contents intact.
    char* fallback = static_cast<char*>(stack.Reallocate(b, 8000, 16));
    ASSERT_NE(fallback, nullptr);
    EXPECT_FALSE(stack.InStackBlock(fallback));
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(fallback[i], 'b');
    fallback = static_cast<char*>(stack.Reallocate(fallback, 9000, 16));
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback[63], 'b');
    stack.Deallocate(fallback);
    stack.Deallocate(realigned);
    EXPECT_EQ(stack.GetTop(), nullptr);
    EXPECT_EQ(stack.AllocationCount(), 0);
    EXPECT_EQ(stack.UsedBytes(), 0u);

    void* fresh = stack.Reallocate(nullptr, 40, 16);
    EXPECT_TRUE(stack.InStackBlock(fresh));
    stack.Deallocate(fresh);
}

TEST_F(StackAllocatorTest, FrameMaintenanceResizesOnlyAnEmptyStack)
{
    stack.SetWantedBlockSize(8192);
    void* a = stack.Allocate(16, 16);
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetStackBlockSize(), 4096u);
    stack.Deallocate(a);
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetStackBlockSize(), 8192u);
    EXPECT_EQ(stack.ReservedBytes(), 8192u);
    void* big = stack.Allocate(6000, 16);
    EXPECT_TRUE(stack.InStackBlock(big));
    stack.Deallocate(big);
}

// --- the thread-local wrapper ---------------------------------------------------------------

namespace
{
// A stack allocator as the memory manager makes one: under label Manager, 16-byte aligned.
StackAllocator* MakeThreadStack(size_t size)
{
    void* memory = MemoryAllocate(sizeof(StackAllocator), 16, MemLabel::Manager, 0, __FILE__, __LINE__);
    return new (memory) StackAllocator(size, MemLabel::TempOverflow, "ALLOC_TEMP_THREAD");
}

class TLSAllocatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager may already hold the process's wrapper; a second one logs and still works.
        LogCapture capture;
        wrapper = new TLSAllocator<StackAllocator>("TEST_TLS");
    }
    void TearDown() override { delete wrapper; }

    TLSAllocator<StackAllocator>* wrapper = nullptr;
};

// Runs fn on a fresh thread and waits for it.
template <class F>
void OnThread(F fn)
{
    std::thread thread(fn);
    thread.join();
}
}

TEST(TLSAllocator, ASecondInstanceIsAnError)
{
    const int32_t before = TLSAllocator<StackAllocator>::GetInstanceCount();
    {
        LogCapture capture;
        TLSAllocator<StackAllocator> first("FIRST");
        TLSAllocator<StackAllocator> second("SECOND");
        EXPECT_EQ(TLSAllocator<StackAllocator>::GetInstanceCount(), before + 2);
        const auto messages = capture.Messages();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back().message, "Only one instance of the TLS allocator is allowed because of TLS implementation");
        EXPECT_EQ(messages.back().mode, uint32_t(kLogModeError));
        EXPECT_EQ(capture.Count(), before == 0 ? 1u : 2u);
    }
    EXPECT_EQ(TLSAllocator<StackAllocator>::GetInstanceCount(), before);
}

TEST_F(TLSAllocatorTest, ForwardsToTheCallingThreadsStackAllocator)
{
    OnThread([&] {
        EXPECT_FALSE(wrapper->IsUsable());
        EXPECT_EQ(wrapper->Allocate(16, 16), nullptr);
        EXPECT_EQ(wrapper->Reallocate(nullptr, 16, 16), nullptr);
        int local = 0;
        EXPECT_FALSE(wrapper->DeallocateIfOwned(&local));
        EXPECT_FALSE(wrapper->Owns(&local));

        StackAllocator* stack = MakeThreadStack(4096);
        const size_t reservedBefore = wrapper->ReservedBytes();
        wrapper->AttachThread(stack);
        EXPECT_TRUE(wrapper->IsUsable());
        EXPECT_EQ(TLSAllocator<StackAllocator>::GetCurrentAllocator(), stack);
        EXPECT_EQ(wrapper->ReservedBytes(), reservedBefore + 4096);

        void* a = wrapper->Allocate(100, 16);
        EXPECT_TRUE(stack->InStackBlock(a));
        EXPECT_TRUE(wrapper->Owns(a));
        EXPECT_EQ(wrapper->BlockSize(a), 100u);
        a = wrapper->Reallocate(a, 200, 16);
        EXPECT_EQ(stack->BlockSize(a), 200u);
        EXPECT_EQ(stack->UsedBytes(), 200u);
        EXPECT_TRUE(wrapper->DeallocateIfOwned(a));
        EXPECT_EQ(stack->GetTop(), nullptr);

        wrapper->DetachThread();
        EXPECT_FALSE(wrapper->IsUsable());
        EXPECT_EQ(TLSAllocator<StackAllocator>::GetCurrentAllocator(), nullptr);
        EXPECT_EQ(wrapper->ReservedBytes(), reservedBefore);
    });
}

TEST_F(TLSAllocatorTest, ABlockFreedOnAnotherThreadIsReclaimedByItsOwner)
{
    std::atomic<int> step{0};
    void* a = nullptr;
    void* x = nullptr;
    StackAllocator* owner = nullptr;
    auto waitFor = [&](int value) {
        while (step.load() != value)
            std::this_thread::yield();
    };

    std::thread ownerThread([&] {
        owner = MakeThreadStack(4096);
        wrapper->AttachThread(owner);
        a = wrapper->Allocate(64, 16);
        x = wrapper->Allocate(128, 16);
        step.store(1);
        waitFor(2);
        // Freed elsewhere: still counted here until the stack pops down to it.
        EXPECT_EQ(owner->GetTop(), x);
        EXPECT_EQ(owner->AllocationCount(), 2);
        wrapper->FrameMaintenance(false);
        EXPECT_EQ(owner->GetTop(), a);
        EXPECT_EQ(owner->AllocationCount(), 1);
        EXPECT_EQ(owner->UsedBytes(), 64u);
        step.store(3);
        waitFor(4);
        EXPECT_EQ(owner->GetTop(), a);
        EXPECT_TRUE(wrapper->DeallocateIfOwned(a));
        EXPECT_EQ(owner->GetTop(), nullptr);
        EXPECT_EQ(owner->UsedBytes(), 0u);
        wrapper->DetachThread();
    });

    waitFor(1);
    std::thread otherThread([&] {
        // This thread has its own stack: the foreign block must not land in it or its fallback.
        StackAllocator* mine = MakeThreadStack(4096);
        wrapper->AttachThread(mine);
        void* own = wrapper->Allocate(32, 16);
        EXPECT_TRUE(wrapper->Owns(x));
        EXPECT_EQ(wrapper->BlockSize(x), 128u);
        EXPECT_TRUE(wrapper->DeallocateIfOwned(x));
        EXPECT_EQ(mine->GetTop(), own);
        EXPECT_EQ(mine->AllocationCount(), 1);
        step.store(2);
        waitFor(3);
        {
            // A second free of the same block is refused and logged.
            LogCapture capture;
            EXPECT_TRUE(wrapper->DeallocateIfOwned(x));
            EXPECT_TRUE(capture.Contains(kInvalidStackPointer));
        }
        EXPECT_TRUE(wrapper->DeallocateIfOwned(own));
        wrapper->DetachThread();
        step.store(4);
    });
    otherThread.join();
    ownerThread.join();
}

TEST_F(TLSAllocatorTest, ReallocatingAnotherThreadsBlockMovesItHere)
{
    std::atomic<int> step{0};
    char* block = nullptr;
    std::thread ownerThread([&] {
        StackAllocator* owner = MakeThreadStack(4096);
        wrapper->AttachThread(owner);
        block = static_cast<char*>(wrapper->Allocate(48, 16));
        std::memset(block, 'z', 48);
        step.store(1);
        while (step.load() != 2)
            std::this_thread::yield();
        wrapper->FrameMaintenance(false);
        EXPECT_EQ(owner->GetTop(), nullptr);
        wrapper->DetachThread();
    });
    while (step.load() != 1)
        std::this_thread::yield();
    OnThread([&] {
        StackAllocator* mine = MakeThreadStack(4096);
        wrapper->AttachThread(mine);
        char* moved = static_cast<char*>(wrapper->Reallocate(block, 96, 16));
        ASSERT_TRUE(mine->InStackBlock(moved));
        for (int i = 0; i < 48; ++i)
            ASSERT_EQ(moved[i], 'z');
        wrapper->Deallocate(moved);
        EXPECT_EQ(mine->GetTop(), nullptr);
        wrapper->DetachThread();
    });
    step.store(2);
    ownerThread.join();
}

// --- through the memory manager ---------------------------------------------------------------

namespace
{
class TempAllocThroughManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wrapper = GetMemoryManager().AllocatorForLabel(MemLabel::TempAlloc);
        mainStack = TLSAllocator<StackAllocator>::GetCurrentAllocator();
        // The system-heap build routes temporaries to the system heap; nothing to see there.
        if (wrapper == nullptr || mainStack == nullptr || wrapper == GetMemoryManager().AllocatorForLabel(MemLabel::Default))
            GTEST_SKIP() << "temporary labels are not served by the stack allocators in this build";
    }
    BaseAllocator* wrapper = nullptr;
    StackAllocator* mainStack = nullptr;
};
}

TEST_F(TempAllocThroughManager, MainThreadOverflowGoesToTheJobTempAllocatorAndBack)
{
    BaseAllocator* jobTemp = GetMemoryManager().AllocatorForLabel(MemLabel::TempJobAlloc);
    EXPECT_EQ(mainStack->GetFallbackLabel(), MemLabel::TempJobAlloc);
    const void* topBefore = mainStack->GetTop();

    void* small = MemoryAllocate(64, 16, MemLabel::TempAlloc, 0, __FILE__, __LINE__);
    EXPECT_TRUE(mainStack->InStackBlock(small));
    void* big = MemoryAllocate(2 * 1048576, 16, MemLabel::TempAlloc, 0, __FILE__, __LINE__);
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(mainStack->InStackBlock(big));
    EXPECT_TRUE(jobTemp->Owns(big));
    std::memset(big, 1, 2 * 1048576);
    EXPECT_EQ(mainStack->GetTop(), small);

    LogCapture capture;
    MemoryFree(big, MemLabel::TempAlloc);
    EXPECT_FALSE(jobTemp->Owns(big));
    MemoryFree(small, MemLabel::TempAlloc);
    EXPECT_EQ(mainStack->GetTop(), topBefore);

    // A block of another label freed under TempAlloc reaches its real owner, not the stack.
    void* regular = MemoryAllocate(48, 16, MemLabel::Default, 0, __FILE__, __LINE__);
    MemoryFree(regular, MemLabel::TempAlloc);
    EXPECT_EQ(mainStack->GetTop(), topBefore);
    EXPECT_EQ(capture.Count(), 0u);
}

TEST_F(TempAllocThroughManager, ATempAllocBlockFreedOnAnotherEngineThreadIsNotCorrupted)
{
    std::atomic<int> step{0};
    void* block = nullptr;
    std::thread owner([&] {
        GetMemoryManager().AttachThread(65536);
        StackAllocator* stack = TLSAllocator<StackAllocator>::GetCurrentAllocator();
        ASSERT_NE(stack, nullptr);
        EXPECT_EQ(stack->GetFallbackLabel(), MemLabel::TempOverflow);
        void* below = MemoryAllocate(32, 16, MemLabel::TempAlloc, 0, __FILE__, __LINE__);
        block = MemoryAllocate(100, 16, MemLabel::TempAlloc, 0, __FILE__, __LINE__);
        EXPECT_TRUE(stack->InStackBlock(block));
        step.store(1);
        while (step.load() != 2)
            std::this_thread::yield();
        GetMemoryManager().RunThreadFrameMaintenance();
        EXPECT_EQ(stack->GetTop(), below);
        MemoryFree(below, MemLabel::TempAlloc);
        EXPECT_EQ(stack->GetTop(), nullptr);
        EXPECT_EQ(stack->AllocationCount(), 0);
        GetMemoryManager().DetachThread();
    });
    while (step.load() != 1)
        std::this_thread::yield();
    LogCapture capture;
    const void* mainTop = mainStack->GetTop();
    const int32_t mainCount = mainStack->AllocationCount();
    // Freed on the main thread: it must reach neither the main stack nor the job allocator.
    MemoryFree(block, MemLabel::TempAlloc);
    EXPECT_EQ(mainStack->GetTop(), mainTop);
    EXPECT_EQ(mainStack->AllocationCount(), mainCount);
    EXPECT_EQ(capture.Count(), 0u);
    step.store(2);
    owner.join();
}
