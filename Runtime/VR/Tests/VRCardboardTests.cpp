// The Cardboard device over a fake SDK integration: it is skipped where no integration exists,
// head poses from the SDK turn the head-tracked camera, a swap chain that never yields a frame
// costs a bounded wait and a logged error, not the player; and controllers reach Input as
// joysticks.
#include "Kits/VRSDK/VRSDK.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VREyeSurfaceHooks.h"
#include "Runtime/VR/EyeTextures.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/TimeAndInput/KeyNames.h"
#include "Runtime/VR/CardboardDevice.h"
#include "Runtime/VR/Tests/VRCameraFixture.h"
#include "Runtime/VR/VRSplashScreen.h"
#include "Runtime/VR/VRTrackedNodes.h"

namespace
{
// What the fake SDK answers: the head's yaw (degrees) for the frame the test is in, whether the
// swap chain has a frame, and the eyes' offsets from the head.
struct FakeSdk
{
    float yaw = 0.0f;
    bool frameReady = true;
    bool multiviewAvailable = false;
    // The distortion entry 83 answers with: barrel (the point pushed out by a fifth of its squared
    // distance from the centre) or one that never reaches any target.
    bool distortionDiverges = false;
    int32_t acquireCalls = 0;
    // Frames given out so far: frame k is buffer k mod 3 of the chain, whose eye e is frame buffer
    // 11 + k mod 3 + 100 e.
    int32_t framesGiven = 0;
    int32_t binds = 0;
    // Entry 74's calls: the context it was given and the value.
    std::vector<std::pair<void*, intptr_t>> event14;
    int32_t submits = 0;
    int32_t distortCalls = 0;
    // The swap chain's buffer specs as the device described them.
    struct Spec
    {
        VRSDKSize size{0, 0};
        int32_t samples = 0, colorFormat = -1, depthFormat = -1, layers = 0;
    };
    std::vector<Spec> specs;
    int32_t specsDestroyed = 0;
    int32_t swapChains = 0;
    int32_t chainBuffers = 0;
    // The last source rectangle set per eye's viewport (left, right, bottom, top) and how often.
    float source[4] = {0, 0, 0, 0};
    int32_t sourceSets = 0;
};
FakeSdk g_Sdk;
int g_Context, g_Viewport, g_List, g_SwapChain, g_Frames[3];

FakeSdk::Spec& SpecOf(void* spec)
{
    return g_Sdk.specs[static_cast<size_t>(reinterpret_cast<intptr_t>(spec) - 1)];
}

VRSDKMatrix Rotation(float yawDegrees)
{
    // The SDK's head pose is head-from-world in its right-handed space: a head turned by yaw to
    // the right is the world rotated the other way.
    const float a = yawDegrees * 3.14159265f / 180.0f;
    VRSDKMatrix m{};
    m.m[0] = std::cos(a);
    m.m[2] = -std::sin(a);
    m.m[5] = 1.0f;
    m.m[8] = std::sin(a);
    m.m[10] = std::cos(a);
    m.m[15] = 1.0f;
    return m;
}

template <class F>
void Fill(VRSDKTable* table, size_t index, F function)
{
    table->entries[index] = reinterpret_cast<void*>(+function);
}

bool LoadFakeSdk(VRSDKTable* table, const char* name)
{
    if (std::string(name) != "gvr")
        return false;
    Fill(table, kVRSDKCreateContext, []() -> void* { return &g_Context; });
    Fill(table, kVRSDKGetRenderSize, [](void*) { return VRSDKSize{1024, 512}; });
    Fill(table, kVRSDKCreateViewport, [](void*) -> void* { return &g_Viewport; });
    Fill(table, kVRSDKCreateViewportList, [](void*) -> void* { return &g_List; });
    Fill(table, kVRSDKViewportAngles, [](void*) { return VRSDKAngles{40.0f, 40.0f, 45.0f, 45.0f}; });
    Fill(table, kVRSDKCreateSwapChain, [](void*, void** specs, int32_t count) -> void* {
        ++g_Sdk.swapChains;
        g_Sdk.chainBuffers = specs != nullptr ? count : 0;
        return &g_SwapChain;
    });
    Fill(table, kVRSDKDestroySwapChain, [](void** chain) { *chain = nullptr; });
    Fill(table, kVRSDKSetMultiview, [](void*, int32_t) { return g_Sdk.multiviewAvailable; });
    Fill(table, kVRSDKCreateBufferSpec, [](void*) -> void* {
        g_Sdk.specs.emplace_back();
        return reinterpret_cast<void*>(static_cast<intptr_t>(g_Sdk.specs.size()));
    });
    Fill(table, kVRSDKDestroyBufferSpec, [](void** spec) {
        ++g_Sdk.specsDestroyed;
        *spec = nullptr;
    });
    Fill(table, kVRSDKSetBufferSize, [](void* spec, VRSDKSize size) { SpecOf(spec).size = size; });
    Fill(table, kVRSDKSetBufferSamples, [](void* spec, int32_t samples) { SpecOf(spec).samples = samples; });
    Fill(table, kVRSDKSetBufferColorFormat, [](void* spec, int32_t format) { SpecOf(spec).colorFormat = format; });
    Fill(table, kVRSDKSetBufferDepthFormat, [](void* spec, int32_t format) { SpecOf(spec).depthFormat = format; });
    Fill(table, kVRSDKSetBufferLayers, [](void* spec, int32_t layers) { SpecOf(spec).layers = layers; });
    Fill(table, kVRSDKSetViewportSource, [](void*, float left, float right, float bottom, float top) {
        const float rect[4] = {left, right, bottom, top};
        std::copy(rect, rect + 4, g_Sdk.source);
        ++g_Sdk.sourceSets;
    });
    Fill(table, kVRSDKDistortPoint, [](void*, int32_t, VRSDKPoint p) {
        ++g_Sdk.distortCalls;
        if (g_Sdk.distortionDiverges)
            return VRSDKPoint{p.x + 5.0f, p.y + 5.0f};
        const float dx = p.x - 0.5f, dy = p.y - 0.5f;
        const float push = 1.0f + 0.2f * (dx * dx + dy * dy);
        return VRSDKPoint{0.5f + dx * push, 0.5f + dy * push};
    });
    Fill(table, kVRSDKAcquireFrame, [](void*) -> void* {
        ++g_Sdk.acquireCalls;
        return g_Sdk.frameReady ? &g_Frames[g_Sdk.framesGiven++ % 3] : nullptr;
    });
    Fill(table, kVRSDKFrameBuffer, [](void* frame, int32_t eye) {
        return static_cast<int32_t>(11 + (static_cast<int*>(frame) - g_Frames) + 100 * eye);
    });
    Fill(table, kVRSDKBindFrame, [](void*) { ++g_Sdk.binds; });
    Fill(table, kVRSDKDeviceEvent14, [](void* context, intptr_t value) { g_Sdk.event14.emplace_back(context, value); });
    Fill(table, kVRSDKSubmitFrame, [](void*, void*, VRSDKMatrix) { ++g_Sdk.submits; });
    Fill(table, kVRSDKNow, []() { return int64_t{1000}; });
    Fill(table, kVRSDKHeadPoseAt, [](void*, int64_t) { return Rotation(g_Sdk.yaw); });
    Fill(table, kVRSDKApplyNeckModel, [](void*, VRSDKMatrix head, float) { return head; });
    Fill(table, kVRSDKVendor, [](void*) { return "Fake"; });
    Fill(table, kVRSDKModel, [](void*) { return "Viewer"; });
    Fill(table, kVRSDKEyeFromHead, [](void*, int32_t eye) {
        VRSDKMatrix m = Rotation(0.0f);
        m.m[12] = eye == 0 ? 0.032f : -0.032f;
        return m;
    });
    return true;
}

const VRSDKIntegrationClass kFakeIntegration = {LoadFakeSdk, nullptr, nullptr};

class VRCardboardTest : public VRCameraTest
{
protected:
    void SetUp() override
    {
        VRCameraTest::SetUp();
        g_Sdk = FakeSdk();
        m_Manager.SetEnabledDevices({"cardboard", "None"});
        VRSDKRegisterClass(kCardboardIntegrationClass, &kFakeIntegration);
    }
    void TearDown() override
    {
        VRCameraTest::TearDown();
        VRSDKRegisterClass(kCardboardIntegrationClass, nullptr);
    }
    // One frame in player-loop order, the camera rendering both eyes.
    void RunFrame()
    {
        m_Manager.FrameStart();
        VRDevice* device = GetVRDevice();
        ASSERT_NE(device, nullptr);
        device->Update();
        device->BeginFrame();
        for (int32_t eye = 0; eye < 2; ++eye)
        {
            device->BeginEye(m_Camera, eye);
            device->EndEye(m_Camera, eye);
        }
        device->PostRender();
        device->EndFrame();
    }
};

// The graphics back end offers the eye textures' surfaces to the device: the first eye's takes a
// frame (set 0's makes the swap chain for the surface), each surface gets the texture of its eye's
// frame buffer, and the frame buffer the render thread acquires after a frame picks the ring set
// the next frame renders into.
TEST_F(VRCardboardTest, EyeSurfacesAreTheSdksFrameBuffersAndTheAcquiredBufferPicksTheRingSet)
{
    SetFramebufferColorTextureQuery([](uint32_t framebuffer) { return framebuffer + 1000u; });
    VRDevice& device = Start();
    RunFrame();
    EyeTextureManager* manager = device.GetEyeTextureManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->HasTextures());
    const VREyeSurfaceHooks& hooks = GetVREyeSurfaceHooks();
    ASSERT_NE(hooks.create, nullptr);
    ASSERT_NE(hooks.destroy, nullptr);

    RenderSurfaceBase stranger{};
    stranger.textureID = 0x7777;
    RenderSurfaceBase eyes[2] = {};
    eyes[0].textureID = manager->GetEyeTexture(0)->GetTextureID();
    eyes[1].textureID = manager->GetEyeTexture(1)->GetTextureID();
    const VREyeSurfaceSize size{600, 700, 2, 1};
    bool notIntermediate = false;
    uint32_t native = 0;
    const int32_t framesBefore = g_Sdk.framesGiven;
    EXPECT_FALSE(hooks.create(&stranger, size, false, &notIntermediate, &native));
    EXPECT_EQ(g_Sdk.framesGiven, framesBefore);

    g_Sdk.framesGiven = 0;
    const int32_t chains = g_Sdk.swapChains;
    ASSERT_TRUE(hooks.create(&eyes[0], size, false, &notIntermediate, &native));
    EXPECT_TRUE(notIntermediate);
    EXPECT_EQ(native, 1011u);
    EXPECT_EQ(g_Sdk.swapChains, chains + 1);   // two samples now: a new chain of the surface's size
    ASSERT_FALSE(g_Sdk.specs.empty());
    EXPECT_EQ(g_Sdk.specs.back().size.width, 600);
    EXPECT_EQ(g_Sdk.specs.back().size.height, 700);
    EXPECT_EQ(g_Sdk.specs.back().samples, 2);
    ASSERT_TRUE(hooks.create(&eyes[1], size, false, &notIntermediate, &native));
    EXPECT_EQ(native, 1111u);   // the same frame's right buffer
    EXPECT_EQ(g_Sdk.framesGiven, 1);

    // Sets 1 and 2 as a ring of three has them: each first eye takes the next frame.
    VRDeviceState& state = device.GetState();
    ASSERT_NE(state.createEyeSurface, nullptr);
    EXPECT_TRUE(state.createEyeSurface(0, 1, &native, kVREyeLayoutSeparate, &size, false));
    EXPECT_EQ(native, 1012u);
    EXPECT_TRUE(state.createEyeSurface(0, 2, &native, kVREyeLayoutSeparate, &size, false));
    EXPECT_EQ(native, 1013u);

    std::vector<int32_t> frameIndices;
    for (int32_t frame = 0; frame < 5; ++frame)
    {
        RunFrame();
        frameIndices.push_back(state.frameIndex - 1);   // the index the frame ran with
    }
    EXPECT_EQ(frameIndices, (std::vector<int32_t>{0, 0, 1, 2, 0}));

    EXPECT_TRUE(hooks.destroy(&eyes[0]));
    EXPECT_FALSE(hooks.destroy(&eyes[0])) << "a surface is forgotten once destroyed";
    EXPECT_FALSE(hooks.destroy(&stranger));
    SetFramebufferColorTextureQuery(nullptr);
}

// The device's event 14 goes to the SDK's entry 74 with the context and the event's value; other
// events do not reach it.
TEST_F(VRCardboardTest, EventFourteenCallsTheSdksEntry74WithTheContext)
{
    VRDevice& device = Start();
    RunFrame();
    EXPECT_TRUE(g_Sdk.event14.empty());
    ASSERT_NE(device.GetState().onEvent, nullptr);
    device.GetState().onEvent(14, 5);
    ASSERT_EQ(g_Sdk.event14.size(), 1u);
    EXPECT_EQ(g_Sdk.event14[0].first, static_cast<void*>(&g_Context));
    EXPECT_EQ(g_Sdk.event14[0].second, 5);
}

TEST_F(VRCardboardTest, WithoutTheIntegrationClassTheLoaderMovesOnToNone)
{
    VRSDKRegisterClass(kCardboardIntegrationClass, nullptr);
    m_Manager.OnGraphicsStartup();
    m_Manager.EnsureDevice();
    EXPECT_EQ(GetVRDevice(), nullptr);
    EXPECT_EQ(m_Manager.GetCurrentDeviceName(), "None");
}

TEST_F(VRCardboardTest, HeadPosesFromTheSdkTurnTheHeadTrackedCamera)
{
    Camera& camera = MakeCamera();
    Transform& transform = *static_cast<Transform*>(camera.GetGameObject().GetTransform());
    VRDevice& device = Start();
    EXPECT_EQ(device.GetDeviceName(), "cardboard");
    EXPECT_TRUE(device.IsActive());
    EXPECT_FLOAT_EQ(device.GetRenderScale(), 0.7f);
    EXPECT_EQ(device.GetModelName(), "Fake - Viewer");
    EXPECT_FLOAT_EQ(device.GetState().fieldOfView, 90.0f);
    const struct
    {
        float yaw;
    } frames[] = {{0.0f}, {30.0f}, {90.0f}, {-45.0f}};
    for (const auto& frame : frames)
    {
        SCOPED_TRACE(frame.yaw);
        g_Sdk.yaw = frame.yaw;
        RunFrame();
        const Vector3f forward = RotateVectorByQuat(transform.GetLocalRotation(), Vector3f(0, 0, 1));
        const float a = frame.yaw * 3.14159265f / 180.0f;
        EXPECT_NEAR(forward.x, std::sin(a), 1e-4f);
        EXPECT_NEAR(forward.y, 0.0f, 1e-4f);
        EXPECT_NEAR(forward.z, std::cos(a), 1e-4f);
        // The camera rests where it was first tracked: the head turns about that point.
        EXPECT_NEAR(transform.GetLocalPosition().x, 1.0f, 1e-4f);
        EXPECT_NEAR(transform.GetLocalPosition().z, 3.0f, 1e-4f);
    }
    EXPECT_NEAR(device.GetStereoSeparation(), 0.064f, 1e-5f);
    EXPECT_GE(g_Sdk.submits, 3);
    // Leaving VR puts the camera back as it was before tracking.
    device.LeaveVRMode();
    EXPECT_NEAR(RotateVectorByQuat(transform.GetLocalRotation(), Vector3f(0, 0, 1)).z, 1.0f, 1e-5f);
}

TEST_F(VRCardboardTest, ASwapChainThatNeverYieldsAFrameCostsABoundedWaitPerFrame)
{
    g_Sdk.frameReady = false;
    MakeCamera();
    VRDevice& device = Start();
    ASSERT_TRUE(device.IsActive());
    m_Log.Clear();
    RunFrame();
    RunFrame();
    const std::string message = "Cardboard: the swap chain yielded no frame within 100 ms; nothing is presented "
                                "this frame.";
    EXPECT_EQ(m_Log.CountOf(message), 2u);
    EXPECT_EQ(g_Sdk.submits, 0);
    EXPECT_TRUE(device.IsActive());
    EXPECT_GE(device.GetState().frameIndex, 0);

    // Once the swap chain has frames again, they are presented.
    g_Sdk.frameReady = true;
    RunFrame();
    RunFrame();
    EXPECT_EQ(m_Log.CountOf(message), 2u);
    EXPECT_GE(g_Sdk.submits, 1);
}

// Entering VR makes the swap chain: two buffers (one per eye) of half the render width, or one
// two-layer buffer when the stereo path asks for multiview and the SDK has it; each with the
// quality level's samples, the display buffer's colour depth and no depth; the specs are released
// once the chain is made. Multiview shows in the device's layouts from the next frame.
TEST_F(VRCardboardTest, EnteringVRMakesTheSwapChainFromBufferSpecs)
{
    const struct
    {
        const char* name;
        int32_t stereoPath;
        bool multiviewAvailable;
        size_t buffers;
        int32_t layers;
    } cases[] = {
        {"one buffer per eye", 0, false, 2, 0},
        {"the stereo path without multiview", 1, false, 2, 0},
        {"multiview", 1, true, 1, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_Sdk = FakeSdk();
        g_Sdk.multiviewAvailable = c.multiviewAvailable;
        static int32_t s_StereoPath;
        s_StereoPath = c.stereoPath;
        VRPlayerServices services;
        services.stereoRenderingPath = []() { return s_StereoPath; };
        services.use32BitDisplayBuffer = []() { return false; };
        SetVRPlayerServices(services);
        Camera& camera = MakeCamera();
        VRDevice& device = Start();
        ASSERT_TRUE(device.IsActive());
        EXPECT_EQ(g_Sdk.swapChains, 1);
        EXPECT_EQ(static_cast<size_t>(g_Sdk.chainBuffers), c.buffers);
        ASSERT_EQ(g_Sdk.specs.size(), c.buffers);
        for (const FakeSdk::Spec& spec : g_Sdk.specs)
        {
            EXPECT_EQ(spec.size.width, 512);
            EXPECT_EQ(spec.size.height, 512);
            EXPECT_EQ(spec.samples, 1);
            EXPECT_EQ(spec.colorFormat, 1);
            EXPECT_EQ(spec.depthFormat, 255);
            EXPECT_EQ(spec.layers, c.layers);
        }
        EXPECT_EQ(static_cast<size_t>(g_Sdk.specsDestroyed), c.buffers);
        EXPECT_EQ(device.GetState().eyeTextureColorFormat, 4);
        RunFrame();
        EXPECT_EQ((device.GetState().supportedLayouts & 4) != 0, c.multiviewAvailable);
        EXPECT_EQ((device.GetState().eyeTextureFlags & 4) != 0, c.multiviewAvailable);
        m_Manager.UnloadDevice();
        DestroyGameObjectHierarchy(camera.GetGameObject());
        m_Camera = nullptr;
    }
}

// A render viewport scale reaches the SDK as each eye's source rectangle (0 to the scale in both
// axes) at the render thread's next frame begin, after the main thread published it.
TEST_F(VRCardboardTest, TheRenderViewportScaleBecomesEachEyesSourceRectangle)
{
    MakeCamera();
    VRDevice& device = Start();
    RunFrame();
    device.SetRenderViewportScale(0.5f);
    g_Sdk.sourceSets = 0;
    RunFrame();
    EXPECT_GE(g_Sdk.sourceSets, 2);
    EXPECT_FLOAT_EQ(g_Sdk.source[0], 0.0f);
    EXPECT_FLOAT_EQ(g_Sdk.source[1], 0.5f);
    EXPECT_FLOAT_EQ(g_Sdk.source[2], 0.0f);
    EXPECT_FLOAT_EQ(g_Sdk.source[3], 0.5f);
}

// The distortion grid's positions are the points the SDK distorts onto the grid's texture
// coordinates (within 0.001), with two triangles per cell; an SDK whose distortion never reaches
// a target costs a bounded search per vertex, not a hang.
TEST_F(VRCardboardTest, TheDistortionGridInvertsTheSdksDistortion)
{
    VRDevice& device = Start();
    ASSERT_NE(device.GetState().getDistortionMesh, nullptr);
    constexpr int32_t kGrid = 40;
    std::vector<float> positions(kGrid * kGrid * 2), uvs(kGrid * kGrid * 2);
    std::vector<uint16_t> indices((kGrid - 1) * (kGrid - 1) * 6);
    device.GetState().getDistortionMesh(0, kGrid, kGrid, positions.data(), uvs.data(), indices.data());
    float worst = 0.0f;
    for (int32_t n = 0; n < kGrid * kGrid; ++n)
    {
        const float dx = positions[n * 2] - 0.5f, dy = positions[n * 2 + 1] - 0.5f;
        const float push = 1.0f + 0.2f * (dx * dx + dy * dy);
        worst = std::max({worst, std::fabs(0.5f + dx * push - uvs[n * 2]), std::fabs(0.5f + dy * push - uvs[n * 2 + 1])});
    }
    EXPECT_LT(worst, 0.001f);
    EXPECT_FLOAT_EQ(uvs[(kGrid + 2) * 2], 2.0f / 39.0f);
    EXPECT_FLOAT_EQ(uvs[(kGrid + 2) * 2 + 1], 1.0f / 39.0f);
    // The first cell (row 1, column 1: vertex 41).
    const uint16_t firstCell[6] = {41, 1, 0, 0, 40, 41};
    EXPECT_TRUE(std::equal(firstCell, firstCell + 6, indices.begin()));
    EXPECT_EQ(indices.back(), kGrid * kGrid - 1);

    g_Sdk.distortionDiverges = true;
    g_Sdk.distortCalls = 0;
    device.GetState().getDistortionMesh(1, kGrid, kGrid, positions.data(), uvs.data(), indices.data());
    EXPECT_LE(g_Sdk.distortCalls, kGrid * kGrid * 70);
    for (float p : positions)
        EXPECT_TRUE(std::isfinite(p));
}

// The Cardboard device makes its own splash: fixed in place, 2 m away on grey, 4.5 s with a 1.5 s
// fade, quittable.
TEST_F(VRCardboardTest, TheDevicesSplashIsTheCardboardOne)
{
    VRDevice& device = Start();
    device.CreateSplash();
    ASSERT_NE(device.GetSplash(), nullptr);
    const VRSplashParameters& p = device.GetSplash()->GetParameters();
    EXPECT_EQ(p.placementMode, 0);
    EXPECT_EQ(p.asyncLoad, 1);
    EXPECT_FLOAT_EQ(p.displayTime, 4.5f);
    EXPECT_FLOAT_EQ(p.backgroundColor[0], 0.3019608f);
    EXPECT_FLOAT_EQ(p.backgroundColor[3], 1.0f);
    EXPECT_FLOAT_EQ(p.distance, 2.0f);
    EXPECT_FLOAT_EQ(p.fadeTime, 1.5f);
    EXPECT_EQ(p.allowQuit, 1);
}

using VRControllerTest = VRCameraTest;

TEST_F(VRControllerTest, ControllerButtonsReadThroughInputAsJoystickButtons)
{
    FakeHmd().reportsControllers = true;
    VRControllerState controller = MakeFakeController("Fake Controller");
    controller.buttons[2] = 1;
    controller.axes[1] = 0.5f;
    FakeHmd().controllers = {controller};
    VRDevice& device = Start();
    const int32_t own = KeyNameToCode("joystick 1 button 2");
    const int32_t any = KeyNameToCode("joystick button 2");
    ASSERT_NE(own, 0);
    ASSERT_NE(any, 0);
    // Pressed: the controller's own joystick at once, the any-joystick row one update later.
    const struct
    {
        uint8_t button;
        bool own, any;
    } updates[] = {{1, true, false}, {1, true, true}, {0, false, false}, {255, false, false}};
    for (const auto& update : updates)
    {
        SCOPED_TRACE(testing::Message() << int(update.button));
        FakeHmd().controllers[0].buttons[2] = update.button;
        device.Update();
        EXPECT_EQ(m_Input->GetKey(own), update.own);
        EXPECT_EQ(m_Input->GetKey(any), update.any);
        m_Input->InputEndFrame();
    }
    EXPECT_FLOAT_EQ(m_Input->GetJoystickAxis(1, 1), 0.5f);
}
}  // namespace
