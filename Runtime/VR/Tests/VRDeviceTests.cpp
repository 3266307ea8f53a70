// The device: the per-frame event codes a plug-in receives, presence loss and reload, the render
// scale and render viewport scale rules, and the eye textures it makes and hands out per frame.
#include <sstream>

#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/VR/Tests/VRTestFixture.h"

namespace
{
using VRDeviceTest = VRTest;

// "code:value" per event; the viewport-scale value is the bits of 1.0f.
std::string Describe(const std::vector<std::pair<int32_t, intptr_t>>& events)
{
    std::ostringstream text;
    // Each pair is followed by a space, the last one included, which is why the expected strings
    // end in a space.
    for (const auto& event : events)
        text << event.first << ":" << (event.first == kVREventViewportScale ? 1 : event.second) << " ";
    return text.str();
}

// The whole session is compared as one string, so an added, missing or reordered event fails the
// test. In the frame rows the value of several codes is the frame index, going from 0 to 1.
TEST_F(VRDeviceTest, AFakeHmdSessionSendsTheGoldenEventSequence)
{
    SetArguments({"-vrmode", "fakehmd"});
    VRDeviceManager& manager = Manager({"None", "fakehmd"});
    LogCapture log;
    ASSERT_NE(StartUp(manager), nullptr);
    RunFrame(manager);
    RunFrame(manager);
    // Unloading comes before the comparison so that the leave and shut-down events are in the log
    // too.
    manager.UnloadDevice();
    // Enter (sync, enter, sync after the eye textures), two frames (fixed, update, begin, begin
    // done, first eye's viewport scale and frame, post-render, end), then leave and shut down.
    const char* const kGolden =
        "2:0 10:0 2:0 "
        "1:0 0:0 3:0 6:0 4:1 5:0 8:0 9:0 "
        "1:0 0:1 3:1 6:0 4:1 5:1 8:1 9:1 "
        "2:0 2:0 11:0 2:0 15:0 ";
    EXPECT_EQ(Describe(FakeHmdLog().events), kGolden);
    // Describe prints a fixed 1 for the viewport scale, so the real value is checked here. Three
    // start-up events (indices 0 to 2) and the first frame's 1, 0, 3 and 6 come before it, which
    // puts the first "4:1" at index 7.
    EXPECT_EQ(FakeHmdLog().events[7].second, VRFloatEventValue(1.0f));
}

// Fence mode 1 waits for the GPU after rendering (a sync before post-render); mode 2 inserts a
// fence at the frame's end and waits for it as the next frame begins (a sync before begin-frame).
TEST_F(VRDeviceTest, TheFenceModeSetsWhereEachFrameWaitsForTheGpu)
{
    const struct
    {
        int32_t fenceMode;
        const char* frames;
        // Counts real fence waits, not sync events: in mode 2 the first frame also sends "2:0",
        // but it has no earlier fence to wait for.
        size_t waits;
    } cases[] = {
        {0, "1:0 0:0 3:0 6:0 4:1 5:0 8:0 9:0 1:0 0:1 3:1 6:0 4:1 5:1 8:1 9:1 ", 0},
        {1, "1:0 0:0 3:0 6:0 4:1 5:0 2:0 8:0 9:0 1:0 0:1 3:1 6:0 4:1 5:1 2:0 8:1 9:1 ", 2},
        {2, "1:0 0:0 2:0 3:0 6:0 4:1 5:0 8:0 9:0 1:0 0:1 2:0 3:1 6:0 4:1 5:1 8:1 9:1 ", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fenceMode);
        // Each row begins from the fake's defaults, so that neither settings nor events carry over
        // from the row before.
        ResetFakeHmd();
        FakeHmd().fenceMode = c.fenceMode;
        VRDeviceManager& manager = Manager({"fakehmd"});
        ASSERT_NE(StartUp(manager), nullptr);
        // Drops the events of start-up, leaving just those of the two frames.
        FakeHmdLog().events.clear();
        device.ClearCalls();
        // Here "device" is the fixture's graphics device, not the VR device. It records during the
        // two frames alone, so start-up and unloading add nothing to the counts.
        device.SetRecording(true);
        RunFrame(manager);
        RunFrame(manager);
        device.SetRecording(false);
        EXPECT_EQ(Describe(FakeHmdLog().events), c.frames);
        // Mode 2 waits only for the fence of a frame that ended (the second frame's begin).
        EXPECT_EQ(device.CountCalls("WaitOnCPUFence"), c.waits);
        // Modes 1 and 2 both insert one fence per frame. Over two frames mode 1 waits for both,
        // while mode 2 has waited for just the first when recording stops.
        EXPECT_EQ(device.CountCalls("InsertCPUFence"), c.fenceMode == 0 ? 0u : 2u);
        manager.UnloadDevice();
    }
}

// Losing the user leaves VR and clears the model name and eye textures, but keeps the device
// object, marked for reload. The reload happens in a frame that finds the user present again, and
// initialises the plug-in a second time.
TEST_F(VRDeviceTest, LosingPresenceLeavesVRAndRegainingItReloadsTheDevice)
{
    VRDeviceManager& manager = Manager({"fakehmd"});
    LogCapture log;
    ASSERT_NE(StartUp(manager), nullptr);
    ASSERT_TRUE(GetVRDevice()->IsActive());
    EXPECT_EQ(FakeHmdLog().sessionStarts, 1);

    FakeHmd().userPresent = false;
    RunFrame(manager);
    ASSERT_NE(GetVRDevice(), nullptr);
    EXPECT_FALSE(GetVRDevice()->IsActive());
    EXPECT_TRUE(GetVRDevice()->IsReloadPending());
    EXPECT_EQ(GetVRDevice()->GetModelName(), "");
    EXPECT_EQ(GetVRDevice()->GetEyeTexture(0), nullptr);
    const std::vector<int32_t> codes = EventCodes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kVREventLeaveVRMode), 1);
    // Another frame with the user still away must not start the reload, so the initialize count
    // stays at 1.
    RunFrame(manager);
    EXPECT_EQ(FakeHmdLog().initializeCalls, 1);

    FakeHmd().userPresent = true;
    RunFrame(manager);
    ASSERT_NE(GetVRDevice(), nullptr);
    EXPECT_EQ(FakeHmdLog().initializeCalls, 2);
    EXPECT_TRUE(GetVRDevice()->IsActive());
    EXPECT_FALSE(GetVRDevice()->IsReloadPending());
    EXPECT_EQ(GetVRDevice()->GetModelName(), "Fake HMD");
    EXPECT_NE(GetVRDevice()->GetEyeTexture(1), nullptr);
}

// A scale that cannot be allocated is logged and the previous one is restored; a scale that fits
// is sent to the plug-in, and the eye textures take the new size.
TEST_F(VRDeviceTest, ARenderScaleWhoseEyeTexturesCannotBeAllocatedIsReverted)
{
    FakeHmd().eyeTextureWidth = 1024;
    FakeHmd().eyeTextureHeight = 512;
    VRDeviceManager& manager = Manager({"fakehmd"});
    LogCapture log;
    // This local pointer to the VR device hides the fixture's graphics device of the same name.
    VRDevice* device = StartUp(manager);
    ASSERT_NE(device, nullptr);
    ASSERT_NE(device->GetEyeTexture(0), nullptr);

    // Four times 1024 x 512 would be 4096 x 2048 for an eye, which cannot be allocated here, so
    // the scale returns to 1.0.
    device->SetRenderScale(4.0f);
    EXPECT_TRUE(log.Contains("The Requested Render Scale: 4.000000, is too large. Not enough memory to allocate Eye "
                             "Textures. VRSettings.renderScale reverted to 1.000000."));
    EXPECT_FLOAT_EQ(device->GetRenderScale(), 1.0f);

    FakeHmdLog().events.clear();
    device->SetRenderScale(1.5f);
    // The sum rounds to the next float above 1.5, so the two values are not bitwise equal. The
    // setter treats them as the same scale, and one event is expected instead of two.
    device->SetRenderScale(1.5f + 1e-7f);
    EXPECT_EQ(EventCodes(), std::vector<int32_t>{kVREventRenderScale});
    RunFrame(manager);
    ASSERT_NE(device->GetEyeTexture(1), nullptr);
    // 1024 x 1.5 = 1536 and 512 x 1.5 = 768.
    EXPECT_EQ(device->GetEyeTexture(1)->GetWidth(), 1536);
    EXPECT_EQ(device->GetEyeTexture(1)->GetHeight(), 768);
    EXPECT_EQ(device->GetEyeTextureWidth(), 1536);
}

// Values are clamped to the range 0 to 1. While an eye is being rendered a change is logged and
// refused, and the stored value stays as it was.
TEST_F(VRDeviceTest, TheViewportScaleIsClampedAndRefusedWhileCamerasRender)
{
    VRDeviceManager& manager = Manager({"fakehmd"});
    LogCapture log;
    VRDevice* device = StartUp(manager);
    ASSERT_NE(device, nullptr);
    const struct
    {
        float requested, stored;
    } cases[] = {{1.5f, 1.0f}, {-0.5f, 0.0f}, {0.25f, 0.25f}};
    for (const auto& c : cases)
    {
        device->SetRenderViewportScale(c.requested);
        EXPECT_FLOAT_EQ(device->GetRenderViewportScale(), c.stored) << c.requested;
    }
    // The frame is stepped by hand instead of with RunFrame, so that the setter can be called
    // between BeginEye and EndEye.
    device->BeginFrame();
    device->BeginEye(nullptr, 0);
    log.Clear();
    device->SetRenderViewportScale(0.5f);
    EXPECT_TRUE(log.Contains("Cannot change renderViewportScale while cameras are rendering!"));
    // 0.25 is what the last row of the table stored.
    EXPECT_FLOAT_EQ(device->GetRenderViewportScale(), 0.25f);
    device->EndEye(nullptr, 0);
    device->PostRender();
    // Once the eye has ended and PostRender has run, the same request is accepted.
    device->SetRenderViewportScale(0.5f);
    EXPECT_FLOAT_EQ(device->GetRenderViewportScale(), 0.5f);
}

// Codes 0 and 1 give format 2, code 2 gives 1 and code 3 gives 0. Codes outside that range, such
// as 7 and -1, fall back to format 2 and log a message.
TEST_F(VRDeviceTest, DeviceDepthCodesMapToEyeTextureDepthFormats)
{
    const struct
    {
        int32_t code, depthFormat;
        bool logged;
    } cases[] = {{0, 2, false}, {1, 2, false}, {2, 1, false}, {3, 0, false}, {7, 2, true}, {-1, 2, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        ResetFakeHmd();
        // The code has to be set before StartUp, which is where the eye textures are made.
        FakeHmd().depthCode = c.code;
        VRDeviceManager& manager = Manager({"fakehmd"});
        LogCapture log;
        VRDevice* device = StartUp(manager);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->GetEyeTextureDepthFormat(), c.depthFormat);
        ASSERT_NE(device->GetEyeTexture(0), nullptr);
        // The format is checked on the texture itself as well as on the device, so the two cannot
        // drift apart.
        EXPECT_EQ(device->GetEyeTexture(0)->GetDepthFormat(), c.depthFormat);
        // Comparing with the flag also makes sure that valid codes log nothing.
        EXPECT_EQ(log.Contains("The assigned VR depth buffer format is invalid.  Defaulting to a 24 bit depth buffer."),
                  c.logged);
        manager.UnloadDevice();
    }
}

// With three sets, the current one is the frame index modulo 3, so frames 0 to 4 use sets 0, 1, 2,
// 0, 1.
TEST_F(VRDeviceTest, EyeTextureSetsCycleWithTheFrameIndex)
{
    FakeHmd().eyeTextureCount = 3;
    FakeHmd().eyeTextureWidth = 0;  // half the 800 x 600 screen per eye
    VRDeviceManager& manager = Manager({"fakehmd"});
    LogCapture log;
    VRDevice* device = StartUp(manager);
    ASSERT_NE(device, nullptr);
    EyeTextureManager* textures = device->GetEyeTextureManager();
    ASSERT_NE(textures, nullptr);
    EXPECT_EQ(textures->GetSetCount(), 3);
    std::vector<int32_t> sets;
    for (int32_t frame = 0; frame < 5; ++frame)
    {
        RunFrame(manager);
        sets.push_back(textures->GetCurrentSetIndex());
    }
    EXPECT_EQ(sets, (std::vector<int32_t>{0, 1, 2, 0, 1}));
    RenderTexture* left = device->GetEyeTexture(0);
    ASSERT_NE(left, nullptr);
    // A width of 0 makes the size come from the screen: 800 / 2 = 400 wide and the full 600 high.
    EXPECT_EQ(left->GetWidth(), 400);
    EXPECT_EQ(left->GetHeight(), 600);
    EXPECT_NE(left, device->GetEyeTexture(1));
}

// A texture count of 0 is a valid request and not a failure: VR is entered, GetEyeTexture returns
// null, and the depth format still reads as the default 2.
TEST_F(VRDeviceTest, ADeviceThatNeedsNoEyeTexturesEntersVRWithoutThem)
{
    FakeHmd().eyeTextureCount = 0;
    VRDeviceManager& manager = Manager({"fakehmd"});
    LogCapture log;
    VRDevice* device = StartUp(manager);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->IsActive());
    EXPECT_EQ(device->GetEyeTexture(0), nullptr);
    EXPECT_EQ(device->GetEyeTextureDepthFormat(), 2);
}

// The eye texture manager is used on its own here, with a hand-filled state and no plug-in or
// device.
TEST_F(VRDeviceTest, EyeTextureSizesFollowTheLayoutRules)
{
    VRDeviceState state{};
    state.supportedLayouts = kVREyeLayoutSeparate;
    state.eyeTextureWidth = 500;
    state.eyeTextureHeight = 300;
    EyeTextureManager textures;
    textures.SetDescription(state);
    // Double-wide holds both eyes side by side: 2 x 500 = 1000, aligned up to 1024. The separate
    // layout keeps its 500 unaligned.
    EXPECT_EQ(textures.GetWidth(kVREyeLayoutDoubleWide, 1.0f), 1024);
    EXPECT_EQ(textures.GetWidth(kVREyeLayoutSeparate, 1.0f), 500);
    // With this flag the alignment is skipped and the double width stays at 1000.
    state.eyeTextureFlags = kVREyeFlagNoWidthAlignment;
    textures.SetDescription(state);
    EXPECT_EQ(textures.GetWidth(kVREyeLayoutDoubleWide, 1.0f), 1000);
    // The state supports the separate layout alone, so asking for double-wide falls back to
    // separate.
    textures.Configure(kVREyeLayoutDoubleWide, false, 0);
    EXPECT_EQ(textures.GetEffectiveLayout(), kVREyeLayoutSeparate);
    // Halves round up for positive values, and negative values go to the nearest integer too.
    // Adding 0.5 and truncating would turn -2.6 into -2 instead of -3.
    EXPECT_EQ(VRRoundToInt(2.5f), 3);
    EXPECT_EQ(VRRoundToInt(2.4f), 2);
    EXPECT_EQ(VRRoundToInt(-2.4f), -2);
    EXPECT_EQ(VRRoundToInt(-2.6f), -3);
}
}  // namespace
