// The Cardboard device over a fake SDK integration: it is skipped where no integration exists,
// head poses from the SDK turn the head-tracked camera, a swap chain that never yields a frame
// costs a bounded wait and a logged error, not the player; and controllers reach Input as
// joysticks.
#include "Kits/VRSDK/VRSDK.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/TimeAndInput/KeyNames.h"
#include "Runtime/VR/CardboardDevice.h"
#include "Runtime/VR/Tests/VRCameraFixture.h"
#include "Runtime/VR/VRTrackedNodes.h"

namespace
{
// What the fake SDK answers: the head's yaw (degrees) for the frame the test is in, whether the
// swap chain has a frame, and the eyes' offsets from the head.
struct FakeSdk
{
    float yaw = 0.0f;
    bool frameReady = true;
    int32_t acquireCalls = 0;
    int32_t submits = 0;
};
FakeSdk g_Sdk;
int g_Context, g_Viewport, g_List, g_SwapChain, g_Frame;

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
    Fill(table, kVRSDKCreateSwapChain, [](void*, void**, int32_t) -> void* { return &g_SwapChain; });
    Fill(table, kVRSDKAcquireFrame, [](void*) -> void* {
        ++g_Sdk.acquireCalls;
        return g_Sdk.frameReady ? &g_Frame : nullptr;
    });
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
