// The player loop: the fixed order of its slots and the fixed-step section, the re-entry guard,
// slots filled during a frame, the player's own stages in batch mode and the renderer scene's end
// of frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/LightProbeProxyVolumes.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/RendererCullingTestScene.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Textures/ScreenManager.h"

namespace
{
std::vector<int> s_Calls;
int s_FixedStepsDue = 0;
int s_StepQuestions = 0;

bool StepFixed(void*)
{
    ++s_StepQuestions;
    if (s_FixedStepsDue == 0)
        return false;
    --s_FixedStepsDue;
    return true;
}
const TimeManagerServices::Operations kFakeTime = {nullptr, &StepFixed, nullptr, nullptr, nullptr, nullptr};

template <int Slot>
void Record()
{
    s_Calls.push_back(Slot);
}

template <int... Slots>
void FillAll(std::integer_sequence<int, Slots...>)
{
    ((PlayerLoopSlots[Slots] = &Record<Slots>), ...);
}

// The frame's order as the loop runs it, the fixed-step run repeated per due step.
std::vector<int> ExpectedOrder(int fixedSteps)
{
    std::vector<int> order = {0, 1, 3, 2};
    for (int slot = 4; slot <= 33; ++slot)
        order.push_back(slot);
    for (int step = 0; step < fixedSteps; ++step)
    {
        order.push_back(34);
        order.push_back(46);
        for (int slot = 35; slot <= 45; ++slot)
            order.push_back(slot);
    }
    for (int slot : {47, 48, 49, 50, 55, 51, 52, 53, 54})
        order.push_back(slot);
    for (int slot = 56; slot <= 69; ++slot)
        order.push_back(slot);
    for (int slot : {74, 75, 108, 76, 70, 71, 72})
        order.push_back(slot);
    for (int slot = 77; slot <= 86; ++slot)
        order.push_back(slot);
    for (int slot : {73, 87, 88, 89, 109})
        order.push_back(slot);
    for (int slot = 90; slot <= 95; ++slot)
        order.push_back(slot);
    order.push_back(107);
    for (int slot = 97; slot <= 106; ++slot)
        order.push_back(slot);
    return order;
}

class PlayerLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlayerLoopStages::ClearAllSlots();
        s_Calls.clear();
        s_FixedStepsDue = 0;
        s_StepQuestions = 0;
        TimeManagerServices::Install(&kFakeTime);
    }
    void TearDown() override
    {
        PlayerLoopStages::ClearAllSlots();
        ReleasePreloadManager();
        TimeManagerServices::Install(nullptr);
        SetBatchMode(false);
        SetFrameRenderingEnabled(true);
    }
};

TEST_F(PlayerLoopTest, EverySlotRunsInTheFixedOrderWithTheFixedStepsDue)
{
    for (int steps : {0, 2, 3})
    {
        SCOPED_TRACE(steps);
        FillAll(std::make_integer_sequence<int, kPlayerLoopStageCount>());
        s_Calls.clear();
        s_FixedStepsDue = steps;
        PlayerLoop();
        EXPECT_EQ(s_Calls, ExpectedOrder(steps));
        EXPECT_EQ(s_StepQuestions, steps + 1);
        s_StepQuestions = 0;
    }
}

TEST_F(PlayerLoopTest, AnEmptyTableOnlyAsksForFixedSteps)
{
    s_FixedStepsDue = 2;
    PlayerLoop();
    EXPECT_TRUE(s_Calls.empty());
    EXPECT_EQ(s_StepQuestions, 3);
}

TEST_F(PlayerLoopTest, TheDelayedCallsClockCountsFramesWithTimeStandingStill)
{
    const int32_t before = GetPlayerLoopFrameCount();
    PlayerLoop();
    PlayerLoop();
    EXPECT_EQ(GetPlayerLoopFrameCount(), before + 2);
    const DelayedCallClock clock = PlayerLoopFrameClock();
    EXPECT_EQ(clock.frameCount, before + 2);
    EXPECT_EQ(clock.frameTime, 0.0);
    EXPECT_EQ(clock.fixedTime, 0.0);
    EXPECT_EQ(clock.currentTime, 0.0);
}

void ReenterLoop()
{
    s_Calls.push_back(-1);
    PlayerLoop();
}

TEST_F(PlayerLoopTest, ARecursiveCallReportsOnceAndTheOuterFrameCompletes)
{
    PlayerLoopSlots[56] = &ReenterLoop;
    PlayerLoopSlots[0] = &Record<0>;
    PlayerLoopSlots[106] = &Record<106>;
    LogCapture capture;
    PlayerLoop();
    EXPECT_EQ(s_Calls, (std::vector<int>{0, -1, 106}));
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0].message,
              "An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. "
              "Please contact Customer Support with a sample project so that we can reproduce the problem and "
              "troubleshoot it.");
    EXPECT_EQ(capture.Messages()[0].mode, 1u);
    // The guard is cleared again: the next frame runs.
    s_Calls.clear();
    PlayerLoopSlots[56] = nullptr;
    PlayerLoop();
    EXPECT_EQ(s_Calls, (std::vector<int>{0, 106}));
}

void FillLaterSlots()
{
    s_Calls.push_back(20);
    PlayerLoopSlots[90] = &Record<90>;
    PlayerLoopSlots[3] = &Record<3>;  // before this stage: next frame only
}

TEST_F(PlayerLoopTest, ASlotFilledDuringAFrameRunsLaterInTheSameFrame)
{
    PlayerLoopSlots[20] = &FillLaterSlots;
    PlayerLoop();
    EXPECT_EQ(s_Calls, (std::vector<int>{20, 90}));
}

// Records the device steps of the frame.
class FrameStepRecordingDevice : public SpyGfxDevice
{
public:
    void PresentFrame(int32_t display) override { calls.push_back("present " + std::to_string(display)); }
    void BeginFrame() override
    {
        calls.push_back("begin");
        SpyGfxDevice::BeginFrame();
    }
    void EndFrame() override
    {
        calls.push_back("end");
        SpyGfxDevice::EndFrame();
    }
    void ResetFrameStats() override { calls.push_back("stats"); }
    std::vector<std::string> calls;
};

TEST_F(PlayerLoopTest, BatchModeSkipsRenderingAndPresentation)
{
    FrameStepRecordingDevice device;
    SetGfxDevice(&device);
    PlayerLoopStages::InstallPlayerStages();
    PlayerLoopSlots[kPlayerLoopSlotVRPostPresent] = &Record<96>;

    SetBatchMode(false);
    SetFrameRenderingEnabled(true);
    PlayerLoop();
    EXPECT_EQ(device.calls, (std::vector<std::string>{"begin", "end", "present -1", "stats"}));
    EXPECT_EQ(s_Calls, (std::vector<int>{96}));
    EXPECT_FALSE(GetFrameAwaitingPresent());
    EXPECT_FALSE(GetFramePresentRequested());

    device.calls.clear();
    s_Calls.clear();
    SetBatchMode(true);
    SetFrameRenderingEnabled(false);
    PlayerLoop();
    // Only the frame-statistics reset of a device that presents at the end of the frame remains;
    // slot 96 runs only while rendering.
    EXPECT_EQ(device.calls, (std::vector<std::string>{"stats"}));
    EXPECT_TRUE(s_Calls.empty());
    SetGfxDevice(nullptr);
}

// A screen that records the resolutions applied to it.
// The recording device with the OpenGL ES device's dynamic geometry: a buffer per chunk of a
// frame, reused by position in the next one.
class BufferPerChunkDevice : public SpyGfxDevice
{
public:
    DynamicVBO* CreateDynamicVBO() override
    {
        return VEXRA_NEW(GenericDynamicVBO, MemLabel::GfxDevice)(*this, kGfxBufferModeDynamic, 0, 0);
    }
};

// The frame's end hands the dynamic geometry a new frame: frame after frame the same chunks reuse
// the same buffers instead of each chunk keeping one of its own for good.
TEST_F(PlayerLoopTest, PresentedFramesReuseTheirDynamicGeometryBuffers)
{
    BufferPerChunkDevice device;
    SetGfxDevice(&device);
    auto frame = [&] {
        DynamicVBO& vbo = device.GetDynamicVBO();
        for (int32_t draw = 0; draw < 3; ++draw)
        {
            DynamicVBOChunkHandle chunk;
            ASSERT_TRUE(vbo.GetChunk(12, 4, 0, kPrimitiveQuads, &chunk));
            vbo.ReleaseChunk(chunk, 4, 0);
        }
        PlayerLoopStages::PresentFrame();
    };
    frame();
    const int32_t buffers = device.GetLiveBufferCount();
    EXPECT_GT(buffers, 0);
    for (int32_t i = 0; i < 8; ++i)
        frame();
    EXPECT_EQ(buffers, device.GetLiveBufferCount());
    SetGfxDevice(nullptr);
}

// After the scripts' late update each frame the proxy volumes are updated: a registered volume
// gets its index and render record, which the frame's renderers and loops then read.
TEST_F(PlayerLoopTest, EachFrameUpdatesTheProxyVolumesAfterTheLateUpdate)
{
    CreateLightProbeProxyVolumeManager();
    ProxyVolumeRecord volume;
    GetLightProbeProxyVolumeManager()->Register(volume);
    PlayerLoopStages::InstallPlayerStages();
    SetBatchMode(true);
    PlayerLoop();
    EXPECT_EQ(volume.index, 0);
    EXPECT_EQ(GetLightProbeProxyVolumeManager()->GetRenderData().size(), 1u);
    GetLightProbeProxyVolumeManager()->Unregister(volume);
    DestroyLightProbeProxyVolumeManager();
}

class ResizableScreen final : public ScreenManager
{
public:
    int32_t GetWidth() const override { return 640; }
    int32_t GetHeight() const override { return 480; }
    bool SetResolutionImmediate(int32_t width, int32_t height, bool, int32_t) override
    {
        applied.push_back(width * 10000 + height);
        return true;
    }
    std::vector<int32_t> applied;
};

TEST_F(PlayerLoopTest, AResolutionRequestIsAppliedAtTheFramesEndAndThenPresented)
{
    ResizableScreen screen;
    SetScreenManager(&screen);
    PlayerLoopStages::InstallPlayerStages();
    SetBatchMode(true);  // no device: the frame's present flags are what is checked
    SetFramePresentRequested(false);
    PlayerLoop();
    EXPECT_TRUE(screen.applied.empty());
    EXPECT_FALSE(GetFramePresentRequested());

    screen.RequestResolution(-1, 720, -1, -1);
    SetFrameAwaitingPresent(true);
    PlayerLoop();
    EXPECT_EQ(screen.applied, (std::vector<int32_t>{640 * 10000 + 720}));
    EXPECT_FALSE(GetFrameAwaitingPresent());  // the frame drawn at the old size is dropped
    EXPECT_TRUE(GetFramePresentRequested());
    SetFramePresentRequested(false);
    PlayerLoop();
    EXPECT_EQ(screen.applied.size(), 1u);
    SetScreenManager(nullptr);
}

TEST_F(PlayerLoopTest, ThePlayerFillsItsFortyEightSlotsOnly)
{
    PlayerLoopStages::InstallPlayerStages();
    int filled = 0;
    for (int slot = 0; slot < kPlayerLoopSlotCount; ++slot)
        filled += PlayerLoopSlots[slot] != nullptr;
    EXPECT_EQ(filled, 48);
    for (int slot : PlayerLoopStages::kPlayerStageSlots)
        EXPECT_NE(PlayerLoopSlots[slot], nullptr) << slot;
    EXPECT_EQ(PlayerLoopSlots[96], nullptr);
    // Without a device, managers or behaviours, a frame of the player's stages runs cleanly.
    s_FixedStepsDue = 2;
    PlayerLoop();
}

// A renderer seen in the last frame and not in this one hears of it at the render manager's end of
// frame, and the renderer changes queued meanwhile are applied there.
class EndOfFrameRenderer : public CullingTestScene::StubRenderer
{
public:
    void RendererBecameInvisible() override { ++becameInvisible; }
    int becameInvisible = 0;
};

TEST_F(PlayerLoopTest, TheRenderManagersEndOfFrameEndsTheRendererScenesFrame)
{
    PlayerLoopStages::InstallPlayerStages();
    RendererScene& scene = GetRendererScene();
    const size_t nodes = scene.GetNodeCount();
    EndOfFrameRenderer seen, late;
    seen.SetSceneHandleInternal(scene.AddRenderer(seen));
    int32_t index = seen.GetSceneHandle();
    scene.NotifyVisible(VisibleRendererList{}, VisibleRendererList{&index, 1});
    PlayerLoopSlots[95]();
    EXPECT_EQ(seen.becameInvisible, 0);
    scene.Lock(true);
    EXPECT_EQ(scene.AddRenderer(late), kInvalidSceneHandle);
    scene.Lock(false);
    PlayerLoopSlots[95]();
    EXPECT_EQ(seen.becameInvisible, 1);
    EXPECT_EQ(scene.GetPendingAdditionCount(), 0u);
    scene.RemoveRenderer(seen.GetSceneHandle());
    EXPECT_EQ(scene.GetNodeCount(), nodes);
}

TEST(PlayerFrameState, PauseAndFrameRateAreStoredAsGiven)
{
    EXPECT_EQ(GetTargetFrameRate(), -1);
    static int observed = 0;
    SetTargetFrameRateObserver([](int32_t rate) { observed = rate; });
    SetTargetFrameRate(30);
    EXPECT_EQ(GetTargetFrameRate(), 30);
    EXPECT_EQ(observed, 30);
    SetTargetFrameRateObserver(nullptr);
    SetTargetFrameRate(-1);
}
}  // namespace
