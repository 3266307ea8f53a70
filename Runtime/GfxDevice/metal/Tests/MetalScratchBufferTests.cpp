#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kits/Metal/MTLDevice.h"
#include "Runtime/GfxDevice/metal/MetalFrameSync.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"

namespace
{
constexpr uint32_t kMiB = 1024 * 1024;

// The device's scratch buffer on a kit device, with the frame indices driven by the test.
class ScratchBufferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        metal::ResetFrameIndices();
        device = mtl::MTLCreateSystemDefaultDevice();
        scratch = new metal::MetalScratchBuffer(device, 0, 4 * kMiB, 16, 4, &deferred);
    }
    void TearDown() override
    {
        delete scratch;
        deferred.ReleaseAll();
        mtl::MTLRelease(device);
        metal::ResetFrameIndices();
    }
    // The next frame, with every frame before it complete (or none when busy).
    void NextFrame(bool completePrevious)
    {
        const int32_t frame = metal::AdvanceCurrentFrameIndex();
        if (completePrevious)
            metal::SetLastCompletedFrameIndex(frame - 1);
        scratch->FrameTick();
    }
    const mtl::MTLBuffer* CurrentBuffer() const { return scratch->GetCurrentPage()->buffer; }

    mtl::MTLDevice* device = nullptr;
    metal::MetalDeferredReleaseQueue deferred;
    metal::MetalScratchBuffer* scratch = nullptr;
};

TEST_F(ScratchBufferTest, AllocationsBumpWithinAFrameAndStartAPageInTheNext)
{
    metal::MetalScratchAllocation a, b;
    uint8_t* first = static_cast<uint8_t*>(scratch->Allocate(100, &a, 64));
    uint8_t* second = static_cast<uint8_t*>(scratch->Allocate(100, &b, 64));
    EXPECT_EQ(0u, a.offset);
    EXPECT_EQ(128u, b.offset);
    EXPECT_EQ(a.buffer, b.buffer);
    EXPECT_EQ(first + 128, second);
    EXPECT_EQ(4 * kMiB, scratch->GetCurrentPage()->size);
    const mtl::MTLBuffer* page = CurrentBuffer();
    // The first allocation of a new frame starts a page although the current one has room.
    NextFrame(false);
    metal::MetalScratchAllocation c;
    scratch->Allocate(16, &c, 16);
    EXPECT_EQ(0u, c.offset);
    EXPECT_NE(page, CurrentBuffer());
    // 5 MiB with a 4 MiB minimum makes an 8 MiB page.
    scratch->Allocate(5 * kMiB, nullptr, 0);
    EXPECT_EQ(8 * kMiB, scratch->GetCurrentPage()->size);
    for (metal::MetalScratchAllocation* record : {&a, &b, &c})
        record->Release();
}

TEST_F(ScratchBufferTest, PagesAreReusedOnlyAfterTheirFramesCompleteAndLabelledInOrder)
{
    std::vector<const mtl::MTLBuffer*> pages;
    std::vector<std::string> labels;
    // Three frames while the GPU completes nothing: three new pages.
    for (int32_t i = 0; i < 3; ++i)
    {
        scratch->Allocate(64, nullptr, 16);
        pages.push_back(CurrentBuffer());
        labels.push_back(CurrentBuffer()->label());
        NextFrame(false);
    }
    EXPECT_EQ((std::vector<std::string>{"ScratchBuffer0_0", "ScratchBuffer0_1", "ScratchBuffer0_2"}), labels);
    scratch->Allocate(64, nullptr, 16);
    EXPECT_EQ("ScratchBuffer0_3", CurrentBuffer()->label());
    // Frame 1 completes: its page is still "not below" the completed index, so nothing is reused.
    metal::SetLastCompletedFrameIndex(1);
    NextFrame(false);
    scratch->Allocate(64, nullptr, 16);
    EXPECT_EQ("ScratchBuffer0_4", CurrentBuffer()->label());
    // Once frame 2 has completed too, the oldest page (used in frame 1) comes back first.
    metal::SetLastCompletedFrameIndex(2);
    NextFrame(false);
    scratch->Allocate(64, nullptr, 16);
    EXPECT_EQ(pages[0], CurrentBuffer());
    EXPECT_EQ("ScratchBuffer0_0", CurrentBuffer()->label());
}

TEST_F(ScratchBufferTest, AFullPoolOfBusyPagesReplacesTheOldestBuffer)
{
    // Sixteen busy pages: fifteen waiting and the current one, which the next request retires.
    for (int32_t i = 0; i < 16; ++i)
    {
        scratch->Allocate(64, nullptr, 16);
        NextFrame(false);
    }
    ASSERT_EQ(15u, scratch->GetWaitingPageCount());
    const metal::MetalScratchPage* oldest = scratch->GetWaitingPages().front();
    const int32_t serial = scratch->GetPageSerial();
    scratch->Allocate(64, nullptr, 16);
    // No 17th page: the oldest waiting record gets a new buffer.
    EXPECT_EQ(15u, scratch->GetWaitingPageCount());
    EXPECT_EQ(oldest, scratch->GetCurrentPage());
    EXPECT_EQ(serial + 1, scratch->GetPageSerial());
    EXPECT_EQ("ScratchBuffer0_" + std::to_string(serial + 1), CurrentBuffer()->label());
}

TEST_F(ScratchBufferTest, SurplusCompletedPagesGoBackAThirdAtATime)
{
    // A burst of twelve pages in one frame, then quiet frames of one page each.
    for (int32_t i = 0; i < 12; ++i)
        scratch->Allocate(3 * kMiB, nullptr, 0);
    NextFrame(true);
    std::vector<size_t> waiting;
    for (int32_t frame = 0; frame < 180; ++frame)
    {
        scratch->Allocate(64, nullptr, 16);
        NextFrame(true);
        if (frame % 60 == 58)
            waiting.push_back(scratch->GetWaitingPageCount());
    }
    // Every 60 frames at most a third of the completed surplus is released, never below the
    // minimum of 4 waiting pages (nor the target of three times the demand).
    ASSERT_EQ(3u, waiting.size());
    EXPECT_LT(waiting[0], 12u);
    EXPECT_LE(waiting[1], waiting[0]);
    EXPECT_LE(waiting[2], waiting[1]);
    EXPECT_GE(waiting[2], 4u);
}

TEST(LightweightSemaphore, WaitsBlockOnlyWhenTheCountRunsOut)
{
    metal::LightweightSemaphore semaphore(0, 4);
    semaphore.Signal(6);
    EXPECT_EQ(4, semaphore.GetCount());
    for (int32_t i = 0; i < 4; ++i)
        semaphore.Wait();
    EXPECT_EQ(0, semaphore.GetCount());
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        semaphore.Wait();
        woke = true;
    });
    while (semaphore.GetCount() != -1)
        std::this_thread::yield();
    EXPECT_FALSE(woke);
    semaphore.Signal(1);
    waiter.join();
    EXPECT_TRUE(woke);
    EXPECT_EQ(0, semaphore.GetCount());
}
}  // namespace
