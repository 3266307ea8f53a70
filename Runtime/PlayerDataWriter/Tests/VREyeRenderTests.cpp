// Both eyes of a stereo camera on the OpenGL ES device (Mesa, surfaceless): under "-vrmode
// fakehmd" a test plug-in's device enters VR mode over a scene written as a scene source, and in
// the render manager's frame the camera renders each eye into the device's eye textures, which
// the distortion pass presents on the screen; the read-backs match golden images
// kept as text in Runtime/Player/Tests/Golden (VEXRA_UPDATE_GOLDENS=1 rewrites them). The eyes see the scene from
// points the eye separation apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Kits/VRSDK/VRSDK.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ObjectDefines.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Player/PlayerInitialization.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/VRModule.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/PlayerDataWriter/Tests/SceneRenderTest.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/VR/CardboardDevice.h"
#include "Runtime/VR/EyeTextures.h"
#include "Runtime/VR/VRDevice.h"
#include "Runtime/VR/VRDeviceManager.h"
#include "Runtime/VR/VRPlayerServices.h"
#include "Runtime/VR/VRSplashScreen.h"

namespace
{
constexpr int32_t kSize = 64;

// A barrel grid: texture coordinate (k, i) / 39 shown at a point pulled toward the centre by a
// quarter of its squared distance from it (corners the most).
void BarrelGrid(int32_t, int32_t columns, int32_t rows, float* positions, float* uvs, uint16_t* indices)
{
    int32_t n = 0;
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t k = 0; k < columns; ++k, ++n)
        {
            const float u = static_cast<float>(k) / static_cast<float>(columns - 1);
            const float v = static_cast<float>(i) / static_cast<float>(rows - 1);
            const float du = u - 0.5f, dv = v - 0.5f;
            const float pull = 1.0f - (du * du + dv * dv);
            positions[n * 2] = 0.5f + du * pull;
            positions[n * 2 + 1] = 0.5f + dv * pull;
            uvs[n * 2] = u;
            uvs[n * 2 + 1] = v;
        }
    int32_t t = 0;
    for (int32_t i = 1; i < rows; ++i)
        for (int32_t k = 1; k < columns; ++k)
        {
            const uint16_t vtx = static_cast<uint16_t>(i * columns + k);
            const uint16_t cell[6] = {vtx, static_cast<uint16_t>(vtx - columns), static_cast<uint16_t>(vtx - columns - 1),
                                      static_cast<uint16_t>(vtx - columns - 1), static_cast<uint16_t>(vtx - 1), vtx};
            for (uint16_t index : cell)
                indices[t++] = index;
        }
}

// The eye device's present and fit modes (the distortion pass unless a test says otherwise).
int32_t s_PresentMode = 4;
int32_t s_PresentFitMode = 0;
int32_t s_SupportedLayouts = kVREyeLayoutSeparate;
// Whether the eye device reports a hidden-area mesh: the left half of each eye.
bool s_OcclusionMesh = false;

void LeftHalfOcclusionMesh(int32_t, const float** vertices, const uint16_t** indices, int32_t* count)
{
    static const float kVertices[8] = {0.0f, 0.0f, 0.5f, 0.0f, 0.5f, 1.0f, 0.0f, 1.0f};
    static const uint16_t kIndices[6] = {0, 1, 2, 0, 2, 3};
    *vertices = kVertices;
    *indices = kIndices;
    *count = 6;
}

bool InitializeEyeDevice(VRDeviceState* state, bool)
{
    state->presentMode = s_PresentMode;
    state->presentFitMode = s_PresentFitMode;
    state->getDistortionMesh = BarrelGrid;
    VRSetName(state->modelName, "Eye test HMD");
    state->supportedLayouts = s_SupportedLayouts;
    state->eyeTextureWidth = kSize;
    state->eyeTextureHeight = kSize;
    state->eyeTextureCount = 1;
    state->eyeTextureDepthFormat = 0;
    state->getOcclusionMesh = s_OcclusionMesh ? LeftHalfOcclusionMesh : nullptr;
    return true;
}

VRDeviceDescriptor EyeDeviceDescriptor()
{
    VRDeviceDescriptor descriptor{};
    VRSetName(descriptor.deviceName, "fakehmd");
    descriptor.initialize = InitializeEyeDevice;
    descriptor.isUserPresent = []() { return true; };
    return descriptor;
}

// Mean column of the pixels that are mostly red; -1 without any.
float RedCentre(const std::vector<uint8_t>& pixels)
{
    double sum = 0.0;
    int32_t count = 0;
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
        {
            const uint8_t* p = &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
            if (p[0] > 150 && p[1] < 80 && p[2] < 80)
            {
                sum += x;
                ++count;
            }
        }
    return count > 0 ? static_cast<float>(sum / count) : -1.0f;
}

const uint8_t* At(const std::vector<uint8_t>& pixels, int32_t x, int32_t y)
{
    return &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
}

class VREyeRender : public SceneRenderTest
{
protected:
    VREyeRender() : SceneRenderTest(kSize) {}
    void SetUp() override
    {
        SceneRenderTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_SavedArgc = GetCommandLineArgumentCount();
        m_SavedArgv = GetCommandLineArguments();
        SetCommandLineArguments(3, kArguments);
    }
    void ReleaseScene() override
    {
        m_Manager.UnloadDevice();
        SceneRenderTest::ReleaseScene();
    }
    void TearDown() override
    {
        s_PresentMode = 4;
        s_PresentFitMode = 0;
        s_SupportedLayouts = kVREyeLayoutSeparate;
        s_OcclusionMesh = false;
        if (m_SavedArgv != nullptr)
            SetCommandLineArguments(m_SavedArgc, m_SavedArgv);
        SceneRenderTest::TearDown();
    }
    // The scene of both tests, the device in VR mode and the camera's eyes rendered.
    Camera* RenderEyesOfScene()
    {
        LoadEyeScene();
        return RenderEyes();
    }
    void LoadEyeScene()
    {
        LoadFrameScene(std::string("Cam @0,0,0\n") + scenerender::CameraLine("depth=0") +
                       scenerender::Quad("Near", "0,0,1.5") + scenerender::Cube("Far", "2.2,1.5,5"));
        Camera& camera = ComponentOf<Camera>("Cam");
        camera.SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.3f, 1.0f));
        camera.SetStereoSeparation(0.2f);
        Paint("Near", Flat(0.9f, 0.1f, 0.1f));
        Paint("Far", Flat(0.2f, 0.8f, 0.3f));
    }
    // The device started (again) and the camera's eyes rendered.
    Camera* RenderEyes()
    {
        Camera& camera = ComponentOf<Camera>("Cam");
        m_Manager.SetEnabledDevices({"None", "fakehmd"});
        m_Manager.RegisterDevice(EyeDeviceDescriptor());
        m_Manager.OnGraphicsStartup();
        m_Manager.EnsureDevice();
        VRDevice* device = GetVRDevice();
        EXPECT_NE(device, nullptr);
        if (device == nullptr || !device->IsActive())
            return nullptr;
        EXPECT_TRUE(camera.GetStereoEnabled());
        // The render manager's frame: the stereo camera renders its eyes through the device and
        // presents them.
        device->BeginFrame();
        RenderFrame();
        return &camera;
    }
    std::vector<uint8_t> ReadEye(int32_t eye)
    {
        RenderTexture::SetActive(GetVRDevice()->GetEyeTexture(eye), 0, -1, 0, 0);
        std::vector<uint8_t> pixels = ReadPixels(0, 0, kSize, kSize);
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        return pixels;
    }

    static constexpr const char* kArguments[] = {"player", "-vrmode", "fakehmd"};
    int m_SavedArgc = 0;
    const char* const* m_SavedArgv = nullptr;
    VRDeviceManager m_Manager;
};

TEST_F(VREyeRender, BothEyesRenderIntoTheirEyeTexturesAndMatchTheirGoldens)
{
    if (IsSkipped())
        GTEST_SKIP();
    LogCapture log;
    Camera* eyes = RenderEyesOfScene();
    ASSERT_NE(eyes, nullptr);
    Camera& camera = *eyes;
    VRDevice* device = GetVRDevice();
    device->PostRender();
    device->EndFrame();
    const std::vector<uint8_t> left = ReadEye(0);
    const std::vector<uint8_t> right = ReadEye(1);
    golden::Expect(left, kSize, "VREyeLeft.ppm.txt", 2);
    golden::Expect(right, kSize, "VREyeRight.ppm.txt", 2);
    // From the left eye the near quad sits further right than from the right eye.
    const float leftCentre = RedCentre(left);
    const float rightCentre = RedCentre(right);
    ASSERT_GE(leftCentre, 0.0f);
    ASSERT_GE(rightCentre, 0.0f);
    EXPECT_GT(leftCentre - rightCentre, 2.0f);
    EXPECT_NE(left, right);
    // The camera is itself again after the eyes.
    EXPECT_EQ(camera.GetTargetTexture(), nullptr);
    EXPECT_TRUE(camera.IsProjectionImplicit());
}

// The device's hidden-area mesh goes into depth right after the camera's clear: over the left half
// of each eye nothing of the scene draws (the clear colour stays), the right half is as without it.
TEST_F(VREyeRender, TheOcclusionMeshHidesItsAreaOfEachEyeFromTheScene)
{
    if (IsSkipped())
        GTEST_SKIP();
    LoadEyeScene();
    ASSERT_NE(RenderEyes(), nullptr);
    const std::vector<uint8_t> open[2] = {ReadEye(0), ReadEye(1)};
    m_Manager.UnloadDevice();
    s_OcclusionMesh = true;
    ASSERT_NE(RenderEyes(), nullptr);
    const uint8_t background[3] = {26, 26, 77};
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        const std::vector<uint8_t> masked = ReadEye(eye);
        int32_t sceneInHiddenHalf = 0, hiddenDrawn = 0, visibleChanged = 0;
        for (int32_t y = 0; y < kSize; ++y)
            for (int32_t x = 0; x < kSize; ++x)
            {
                const uint8_t* before = At(open[eye], x, y);
                const uint8_t* after = At(masked, x, y);
                const bool isBackground = std::abs(before[0] - background[0]) <= 2 &&
                                          std::abs(before[1] - background[1]) <= 2 &&
                                          std::abs(before[2] - background[2]) <= 2;
                const bool same = std::equal(before, before + 3, after);
                if (x < kSize / 2 - 1)
                {
                    sceneInHiddenHalf += isBackground ? 0 : 1;
                    hiddenDrawn += std::abs(after[0] - background[0]) <= 2 && std::abs(after[1] - background[1]) <= 2 &&
                                           std::abs(after[2] - background[2]) <= 2
                                       ? 0
                                       : 1;
                }
                else if (x > kSize / 2)
                    visibleChanged += same ? 0 : 1;
            }
        EXPECT_GT(sceneInHiddenHalf, 0) << "eye " << eye << ": the scene reaches the hidden half without the mesh";
        EXPECT_EQ(hiddenDrawn, 0) << "eye " << eye;
        EXPECT_EQ(visibleChanged, 0) << "eye " << eye;
    }
}

// In stereo mirror mode only the left eye renders and the device copies it into the right eye.
TEST_F(VREyeRender, InMirrorModeTheRightEyeIsACopyOfTheLeft)
{
    if (IsSkipped())
        GTEST_SKIP();
    LoadEyeScene();
    ComponentOf<Camera>("Cam").SetStereoMirrorMode(true);
    ASSERT_NE(RenderEyes(), nullptr);
    const std::vector<uint8_t> left = ReadEye(0);
    const std::vector<uint8_t> right = ReadEye(1);
    golden::Expect(left, kSize, "VREyeLeft.ppm.txt", 2);
    EXPECT_EQ(left, right);
}

TEST_F(VREyeRender, TheDistortionPassDrawsBothEyesThroughTheGridAndMatchesItsGolden)
{
    if (IsSkipped())
        GTEST_SKIP();
    LogCapture log;
    ASSERT_NE(RenderEyesOfScene(), nullptr);
    VRDevice& device = *GetVRDevice();
    device.PostRender();
    device.EndFrame();
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    const std::vector<uint8_t> screen = ReadPixels(0, 0, kSize, kSize);
    golden::Expect(screen, kSize, "VREyeDistortion.ppm.txt", 2);
    // The grid pulls each eye's corners in: the screen's corners stay cleared black, each half's
    // centre shows that eye's red quad.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{63, 0}, std::pair{0, 63}, std::pair{63, 63}})
        EXPECT_LT(At(screen, x, y)[0] + At(screen, x, y)[1] + At(screen, x, y)[2], 10) << x << "," << y;
    for (int32_t x : {16, 48})
    {
        EXPECT_GT(At(screen, x, 32)[0], 150) << x;
        EXPECT_LT(At(screen, x, 32)[1], 80) << x;
    }
}

// The plain present modes put the eye read-backs on the screen texel for texel: modes 1 and 2 one
// eye over the whole (square) screen, mode 3 each eye on its half, cropped to its middle half
// (fit mode 0 keeps the screen's aspect by narrowing the source).
TEST_F(VREyeRender, ThePlainPresentModesBlitTheEyesOntoTheScreenAsTheFitSays)
{
    if (IsSkipped())
        GTEST_SKIP();
    LogCapture log;
    LoadEyeScene();
    for (int32_t mode : {1, 2, 3})
    {
        SCOPED_TRACE(mode);
        s_PresentMode = mode;
        ASSERT_NE(RenderEyes(), nullptr);
        VRDevice& device = *GetVRDevice();
        device.PostRender();
        device.EndFrame();
        const std::vector<uint8_t> left = ReadEye(0);
        const std::vector<uint8_t> right = ReadEye(1);
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        const std::vector<uint8_t> screen = ReadPixels(0, 0, kSize, kSize);
        int32_t worst = 0;
        for (int32_t y = 0; y < kSize; ++y)
            for (int32_t x = 0; x < kSize; ++x)
            {
                const uint8_t* expected = mode == 1   ? At(left, x, y)
                                          : mode == 2 ? At(right, x, y)
                                          : x < kSize / 2 ? At(left, x + kSize / 4, y)
                                                          : At(right, x - kSize / 4, y);
                for (int32_t c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(At(screen, x, y)[c] - expected[c]));
            }
        EXPECT_LE(worst, 2);
        EXPECT_NE(left, right);
        m_Manager.UnloadDevice();
    }
}

// A device that takes only double-wide textures: the eyes render into an intermediate pair of
// separate textures, and after rendering each eye lands on its half of the device's texture.
TEST_F(VREyeRender, AfterRenderingTheIntermediateEyesAreCopiedIntoTheHalvesOfTheDevicesTexture)
{
    if (IsSkipped())
        GTEST_SKIP();
    LogCapture log;
    s_SupportedLayouts = kVREyeLayoutDoubleWide;
    ASSERT_NE(RenderEyesOfScene(), nullptr);
    VRDevice& device = *GetVRDevice();
    const EyeTextureManager& textures = *device.GetEyeTextureManager();
    ASSERT_TRUE(textures.UsesIntermediate());
    ASSERT_NE(textures.GetDeviceSet(), nullptr);
    RenderTexture* wide = textures.GetDeviceSet()->textures[0];
    ASSERT_NE(wide, nullptr);
    ASSERT_EQ(wide->GetDataWidth(), 2 * kSize);
    device.PostRender();
    const std::vector<uint8_t> left = ReadEye(0);
    const std::vector<uint8_t> right = ReadEye(1);
    ASSERT_NE(left, right);
    RenderTexture::SetActive(wide, 0, -1, 0, 0);
    const std::vector<uint8_t> both = ReadPixels(0, 0, 2 * kSize, kSize);
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    int32_t worst = 0;
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < 2 * kSize; ++x)
        {
            const uint8_t* expected = x < kSize ? At(left, x, y) : At(right, x - kSize, y);
            const uint8_t* got = &both[(static_cast<size_t>(y) * 2 * kSize + x) * 4];
            for (int32_t c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(got[c] - expected[c]));
        }
    EXPECT_LE(worst, 2);
    device.EndFrame();
}

// The player itself drives the device: its VR module (services, the build's device list, the
// manager's engine-event handlers, the loop slots), the first scene's load and its own frames.
std::vector<std::pair<int32_t, intptr_t>> s_PlayerEvents;
bool s_StepDue = false;

bool StepOnceAFrame(void*)
{
    s_StepDue = !s_StepDue;
    return s_StepDue;
}
const TimeManagerServices::Operations kOneFixedStep = {nullptr, &StepOnceAFrame, nullptr, nullptr, nullptr, nullptr};

// The device's audio devices: what its callbacks answer now.
FMOD_GUID s_AudioOutput{};
const uint8_t kAudioInput[16] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};

bool InitializeRecordingEyeDevice(VRDeviceState* state, bool enable)
{
    InitializeEyeDevice(state, enable);
    state->onEvent = [](int32_t code, intptr_t value) { s_PlayerEvents.emplace_back(code, value); };
    return true;
}

class VRPlayerFrames : public VREyeRender
{
protected:
    void SetUp() override
    {
        VREyeRender::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        s_PlayerEvents.clear();
        m_SavedTime = TimeManagerServices::GetInstalled();
        TimeManagerServices::Install(&kOneFixedStep);
        m_Build = Keep(Object::Produce<BuildSettings>());
        SetGameManager(kBuildSettings, m_Build);
        PlayerLoopStages::InstallPlayerStages();
        RegisterVRModule(m_Module);
        m_Module.moduleInitialize.Invoke();
    }
    void ReleaseScene() override
    {
        GetVRDeviceManager().UnloadDevice();
        VRSDKRegisterClass(kCardboardIntegrationClass, nullptr);
        if (m_DataFolderSet)
            SetCurrentDirectory(core::string("/"));
        SetGameManager(kPlayerSettings, nullptr);
        SetGameManager(kAudioManager, nullptr);
        m_Module.moduleCleanup.Invoke();
        PlayerLoopStages::ClearAllSlots();
        SetGameManager(kBuildSettings, nullptr);
        TimeManagerServices::Install(m_SavedTime);
        VREyeRender::ReleaseScene();
    }
    // The platform's start-up from the device being ready to the first scene, with the build
    // listing these devices and the recording plug-in registered as a plug-in would.
    // The player started under "-vrmode cardboard" over a viewer SDK, on a camera and a near quad.
    void StartCardboardPlayer(const VRSDKIntegrationClass& sdk)
    {
        static constexpr const char* kCardboardMode[] = {"player", "-vrmode", "cardboard"};
        SetCommandLineArguments(3, kCardboardMode);
        VRSDKRegisterClass(kCardboardIntegrationClass, &sdk);
        LoadFrameScene(std::string("Cam @0,0,0\n") + scenerender::CameraLine("depth=0") +
                       scenerender::Quad("Near", "0,0,1.5"));
        StartPlayer({"cardboard", "None"});
    }
    void StartPlayer(std::initializer_list<const char*> enabled)
    {
        // The frames run the unused-asset sweep the scene load queued; the test's own objects stay.
        for (Object* object : m_Objects)
            object->SetHideFlags(object->GetHideFlags() | kDontUnloadUnusedAsset);
        for (const char* name : enabled)
            m_Build->EditEnabledVRDevices().push_back(core::string(name));
        std::vector<std::string> names(enabled.begin(), enabled.end());
        GetVRDeviceManager().SetEnabledDevices(names);
        VRDeviceDescriptor descriptor = EyeDeviceDescriptor();
        descriptor.initialize = InitializeRecordingEyeDevice;
        if (m_AudioIds)
        {
            descriptor.getAudioOutputId = []() { return reinterpret_cast<const uint8_t*>(&s_AudioOutput); };
            descriptor.getAudioInputId = []() { return kAudioInput; };
        }
        GetVRDeviceManager().RegisterDevice(descriptor);
        // The list the manager loads from is the build's, handed over at graphics start-up.
        GetVRDeviceManager().SetEnabledDevices({});
        GetGlobalCallbackArrays().graphicsDeviceReady.Invoke();
        EXPECT_EQ(GetVRDeviceManager().GetEnabledDevices(), names);
        EXPECT_TRUE(PlayerLoadFirstScene());
    }
    // The scene files of the bundle, as the build's first scene, not yet loaded.
    void WriteFirstScene(const std::string& scene)
    {
        ASSERT_TRUE(Write(scenerender::kQuadMesh, "quad.mesh"));
        ASSERT_TRUE(Write("Ground\n", "level1.scene"));
        ASSERT_TRUE(Write(scene, "level0.scene"));
        core::string error;
        m_Loaded = true;
        ASSERT_TRUE(m_Bundle.Create(core::string(m_Sources.c_str()), error)) << error.c_str();
        m_Build->EditScenes().push_back(core::string("level0"));
        m_DataFolderSet = SetCurrentDirectory(m_Bundle.Data(""));
        MapBlitCopyShader();
    }

    ModuleCallbacks m_Module;
    BuildSettings* m_Build = nullptr;
    const TimeManagerServices::Operations* m_SavedTime = nullptr;
    bool m_DataFolderSet = false;
    bool m_AudioIds = false;
};

std::string Describe(const std::vector<std::pair<int32_t, intptr_t>>& events)
{
    std::string text;
    for (const auto& [code, value] : events)
        text += std::to_string(code) + ":" + (code == kVREventViewportScale ? "1" : std::to_string(value)) + " ";
    return text;
}

TEST_F(VRPlayerFrames, UnderVRModeTheFrameLoopSendsTheGoldenEventSequence)
{
    if (IsSkipped())
        GTEST_SKIP();
    LogCapture log;
    LoadFrameScene(std::string("Cam @0,0,0\n") + scenerender::CameraLine("depth=0") +
                   scenerender::Quad("Near", "0,0,1.5"));
    ComponentOf<Camera>("Cam").SetStereoSeparation(0.2f);
    StartPlayer({"None", "fakehmd"});
    ASSERT_NE(GetVRDevice(), nullptr);
    ASSERT_TRUE(GetVRDevice()->IsActive());
    EXPECT_EQ(GetVRDeviceManager().GetCurrentDeviceName(), "fakehmd");
    PlayerLoop();
    PlayerLoop();
    GetVRDeviceManager().UnloadDevice();
    // Enter; per frame update, fixed step, begin (after the late scripts), the stereo camera's
    // shared culling, the eyes (viewport scale and first eye), post-render, end; then leave and
    // shut down.
    EXPECT_EQ(Describe(s_PlayerEvents), "2:0 10:0 2:0 "
                                        "0:0 1:0 3:0 6:0 7:1 4:1 5:0 8:0 9:0 "
                                        "0:1 1:0 3:1 6:0 7:1 4:1 5:1 8:1 9:1 "
                                        "2:0 2:0 11:0 2:0 15:0 ");
    // The camera rendered into the eye textures, which the device now has released.
    EXPECT_EQ(GetVRDevice(), nullptr);
}

// A Cardboard viewer SDK whose swap chain never yields a frame: the context, the render size and the
// swap chain exist, the acquire always answers null.
int s_NoFrameContext = 0;
int s_NoFrameSwapChain = 0;
int32_t s_NoFrameAcquires = 0;
bool LoadNoFrameSdk(VRSDKTable* table, const char*)
{
    table->entries[kVRSDKCreateContext] = reinterpret_cast<void*>(+[]() -> void* { return &s_NoFrameContext; });
    table->entries[kVRSDKGetRenderSize] = reinterpret_cast<void*>(+[](void*) { return VRSDKSize{128, 64}; });
    table->entries[kVRSDKCreateSwapChain] =
        reinterpret_cast<void*>(+[](void*, void**, int32_t) -> void* { return &s_NoFrameSwapChain; });
    table->entries[kVRSDKAcquireFrame] = reinterpret_cast<void*>(+[](void*) -> void* {
        ++s_NoFrameAcquires;
        return nullptr;
    });
    return true;
}
const VRSDKIntegrationClass kNoFrameIntegration = {LoadNoFrameSdk, nullptr, nullptr};

// Under "-vrmode cardboard" with such an SDK the player's frames go on: each frame's acquire
// gives up after its bounded wait, logs it and presents nothing, and the device stays in VR.
TEST_F(VRPlayerFrames, WithACardboardSdkThatNeverYieldsAFrameThePlayerKeepsRunning)
{
    if (IsSkipped())
        GTEST_SKIP();
    LogCapture log;
    s_NoFrameAcquires = 0;
    StartCardboardPlayer(kNoFrameIntegration);
    ASSERT_NE(GetVRDevice(), nullptr);
    EXPECT_EQ(GetVRDeviceManager().GetCurrentDeviceName(), "cardboard");
    ASSERT_TRUE(GetVRDevice()->IsActive());
    const std::string message =
        "Cardboard: the swap chain yielded no frame within 100 ms; nothing is presented this frame.";
    const size_t atStart = log.CountOf(message);
    for (int32_t frame = 0; frame < 3; ++frame)
        PlayerLoop();
    EXPECT_EQ(log.CountOf(message), atStart + 3);
    EXPECT_GT(s_NoFrameAcquires, 3);
    EXPECT_TRUE(GetVRDevice()->IsActive());
}

// A Cardboard viewer SDK with one frame of two GL frame buffers (one per eye), each over a texture
// of its own filled with magenta when the swap chain is made.
struct GlSdk
{
    GLuint textures[2] = {0, 0};
    GLuint framebuffers[2] = {0, 0};
    int32_t submits = 0;
};
GlSdk s_GlSdk;
int s_GlSdkContext = 0, s_GlSdkSwapChain = 0, s_GlSdkFrame = 0;
constexpr int32_t kGlSdkSize = 256;
bool LoadGlSdk(VRSDKTable* table, const char*)
{
    table->entries[kVRSDKCreateContext] = reinterpret_cast<void*>(+[]() -> void* { return &s_GlSdkContext; });
    table->entries[kVRSDKGetRenderSize] = reinterpret_cast<void*>(+[](void*) { return VRSDKSize{128, 64}; });
    table->entries[kVRSDKCreateSwapChain] = reinterpret_cast<void*>(+[](void*, void**, int32_t) -> void* {
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        for (int32_t eye = 0; eye < 2; ++eye)
        {
            if (s_GlSdk.textures[eye] != 0)
                continue;
            glGenTextures(1, &s_GlSdk.textures[eye]);
            glBindTexture(GL_TEXTURE_2D, s_GlSdk.textures[eye]);
            glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kGlSdkSize, kGlSdkSize);
            glGenFramebuffers(1, &s_GlSdk.framebuffers[eye]);
            glBindFramebuffer(GL_FRAMEBUFFER, s_GlSdk.framebuffers[eye]);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s_GlSdk.textures[eye], 0);
            glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        return &s_GlSdkSwapChain;
    });
    table->entries[kVRSDKViewportAngles] =
        reinterpret_cast<void*>(+[](void*) { return VRSDKAngles{40.0f, 40.0f, 45.0f, 45.0f}; });
    table->entries[kVRSDKAcquireFrame] = reinterpret_cast<void*>(+[](void*) -> void* { return &s_GlSdkFrame; });
    table->entries[kVRSDKFrameBuffer] = reinterpret_cast<void*>(
        +[](void*, int32_t eye) { return static_cast<int32_t>(s_GlSdk.framebuffers[eye == 1 ? 1 : 0]); });
    table->entries[kVRSDKSubmitFrame] =
        reinterpret_cast<void*>(+[](void*, void*, VRSDKMatrix) { ++s_GlSdk.submits; });
    return true;
}
const VRSDKIntegrationClass kGlSdkIntegration = {LoadGlSdk, nullptr, nullptr};

// Under "-vrmode cardboard" on the OpenGL ES device the eye textures are the SDK's: each eye's
// camera render (its clear and the quad it paints) lands in the texture of that eye's frame buffer,
// which the frame then submits; the eye textures' own reads see the same texels.
TEST_F(VRPlayerFrames, UnderCardboardTheEyesRenderIntoTheSdksFrameBuffers)
{
    if (IsSkipped())
        GTEST_SKIP();
    LogCapture log;
    s_GlSdk = GlSdk();
    StartCardboardPlayer(kGlSdkIntegration);
    ComponentOf<Camera>("Cam").SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.3f, 1.0f));
    Paint("Near", Flat(0.9f, 0.1f, 0.1f));
    ASSERT_NE(GetVRDevice(), nullptr);
    ASSERT_TRUE(GetVRDevice()->IsActive());
    for (int32_t frame = 0; frame < 3; ++frame)
        PlayerLoop();
    EXPECT_GE(s_GlSdk.submits, 2);
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        SCOPED_TRACE(eye);
        RenderTexture* texture = GetVRDevice()->GetEyeTexture(eye);
        ASSERT_NE(texture, nullptr);
        const int32_t width = std::min(texture->GetWidth(), kGlSdkSize);
        const int32_t height = std::min(texture->GetHeight(), kGlSdkSize);
        ASSERT_NE(s_GlSdk.framebuffers[eye], 0u);
        std::vector<uint8_t> sdk(static_cast<size_t>(width) * height * 4, 0);
        GLint previous = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s_GlSdk.framebuffers[eye]);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, sdk.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
        m_Device->InvalidateState();
        // Nothing of the magenta fill is left where the eye rendered: the red quad stands in the
        // middle of the camera's clear, with nothing else around.
        size_t magenta = 0, clear = 0, red = 0, redAtCentre = 0;
        for (size_t i = 0; i < sdk.size(); i += 4)
        {
            magenta += sdk[i] == 255 && sdk[i + 1] == 0 && sdk[i + 2] == 255 ? 1 : 0;
            clear += std::abs(sdk[i] - 26) <= 2 && std::abs(sdk[i + 1] - 26) <= 2 && std::abs(sdk[i + 2] - 77) <= 2 ? 1 : 0;
            const bool isRed = std::abs(sdk[i] - 230) <= 2 && std::abs(sdk[i + 1] - 26) <= 2 && std::abs(sdk[i + 2] - 26) <= 2;
            red += isRed ? 1 : 0;
            const size_t pixel = i / 4, x = pixel % width, y = pixel / width;
            redAtCentre += isRed && x == static_cast<size_t>(width / 2) && y == static_cast<size_t>(height / 2) ? 1 : 0;
        }
        EXPECT_EQ(magenta, 0u);
        EXPECT_GT(red, sdk.size() / 4 / 16);
        EXPECT_EQ(redAtCentre, 1u);
        EXPECT_EQ(clear + red, sdk.size() / 4);
        RenderTexture::SetActive(texture, 0, -1, 0, 0);
        const std::vector<uint8_t> engine = ReadPixels(0, 0, width, height);
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        EXPECT_EQ(engine, sdk);
    }
}

TEST_F(VRPlayerFrames, WithNoEnabledDevicesNothingOfVRRunsInTheFrame)
{
    if (IsSkipped())
        GTEST_SKIP();
    LogCapture log;
    static constexpr const char* kNoVRMode[] = {"player"};
    SetCommandLineArguments(1, kNoVRMode);
    LoadFrameScene(std::string("Cam @0,0,0\n") + scenerender::CameraLine("depth=0") +
                   scenerender::Quad("Near", "0,0,1.5"));
    StartPlayer({});
    EXPECT_EQ(GetVRDevice(), nullptr);
    EXPECT_EQ(GetVRDeviceManager().GetCurrentDeviceName(), "None");
    EXPECT_FALSE(ComponentOf<Camera>("Cam").GetStereoEnabled());
    PlayerLoop();
    EXPECT_TRUE(s_PlayerEvents.empty());
    EXPECT_EQ(GetVRDevice(), nullptr);
}

double s_SplashClock = 0.0;

// The scene's camera is awake among the render manager's cameras (its objects may exist before
// the scene activates).
bool SceneCameraIsLive()
{
    GameObject* gameObject = scenetest::FindByName("Cam");
    const Camera* camera = gameObject != nullptr ? gameObject->QueryComponent<Camera>() : nullptr;
    const RenderManager* manager = GetRenderManager();
    if (camera == nullptr || manager == nullptr)
        return false;
    const std::vector<int32_t>& cameras = manager->GetOnscreenCameras();
    return std::find(cameras.begin(), cameras.end(), camera->GetInstanceID()) != cameras.end();
}

TEST_F(VRPlayerFrames, TheVRSplashHoldsThePlayersFirstSceneLoadAndIsGoneAfterIt)
{
    if (IsSkipped())
        GTEST_SKIP();
    LogCapture log;
    WriteFirstScene(std::string("Cam @0,0,0\n") + scenerender::CameraLine("depth=0") +
                    scenerender::Quad("Near", "0,0,1.5"));
    PlayerSettings* settings = Keep(Object::Produce<PlayerSettings>());
    SetGameManager(kPlayerSettings, settings);
    Texture2D* logo = Keep(Object::Produce<Texture2D>());
    logo->Reset();
    ASSERT_TRUE(logo->InitTexture(8, 4, kTexFormatRGBA32, 0, 1, -1, 0));
    settings->EditSplashScreen().virtualRealitySplashScreen.instanceID = logo->GetInstanceID();
    // The splash's clock moves a tenth of a second a frame.
    VRPlayerServices services = GetVRPlayerServices();
    s_SplashClock = 0.0;
    services.timeSinceStartup = []() { return s_SplashClock; };
    SetVRPlayerServices(services);
    ASSERT_EQ(GetVRPlayerServices().vrSplashTexture(), logo);

    StartPlayer({"None", "fakehmd"});
    ASSERT_NE(GetVRDevice(), nullptr);
    ASSERT_NE(GetVRDevice()->GetSplash(), nullptr);
    EXPECT_FALSE(SceneCameraIsLive());
    PlayerLoop();
    ASSERT_NE(GetVRDevice()->GetSplash(), nullptr);
    EXPECT_EQ(GetVRDevice()->GetSplash()->GetTexture(), logo);
    double gone = -1.0;
    for (int32_t frame = 0; frame < 100 && gone < 0.0; ++frame, s_SplashClock += 0.1)
    {
        PlayerLoop();
        if (GetVRDevice()->GetSplash() == nullptr)
            gone = s_SplashClock;
        else if (s_SplashClock < 4.5)
        {
            EXPECT_FALSE(SceneCameraIsLive()) << s_SplashClock;
        }
    }
    // Shown for its display time (4.5 s) with the loaded scene held, then the scene activated
    // behind it and the splash went.
    EXPECT_GE(gone, 4.5);
    EXPECT_LT(gone, 6.0);
    EXPECT_TRUE(SceneCameraIsLive());
    logo->MainThreadCleanup();
}


TEST_F(VRPlayerFrames, TheDevicesAudioDriversAreSelectedByTheirIdsAndAnUnknownOutputFallsBackToTheDefault)
{
    if (IsSkipped())
        GTEST_SKIP();
    LogCapture log;
    AudioOutputSettings output;
    output.realTime = false;
    AudioManager::SetOutputSettings(output);
    AudioManager* audio = Keep(Object::Produce<AudioManager>());
    audio->Reset();
    SetGameManager(kAudioManager, audio);
    audio->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_NE(audio->GetFMODSystem(), nullptr);
    char name[64] = {};
    FMOD_GUID driver{};
    ASSERT_EQ(audio->GetFMODSystem()->getDriverInfo(0, name, sizeof(name), &driver), FMOD_OK);
    s_AudioOutput = driver;

    LoadFrameScene(std::string("Cam @0,0,0\n") + scenerender::CameraLine("depth=0"));
    m_AudioIds = true;
    StartPlayer({"fakehmd"});
    ASSERT_NE(GetVRDevice(), nullptr);
    // Initialising applied both: the output driver by its id, the input driver's id selected.
    EXPECT_EQ(std::memcmp(GetVRDevice()->GetAppliedAudioOutputId(), &driver, 16), 0);
    EXPECT_EQ(std::memcmp(GetVRDevice()->GetAppliedAudioInputId(), kAudioInput, 16), 0);
    EXPECT_EQ(std::memcmp(&audio->GetInputDriverGUID(), kAudioInput, 16), 0);
    EXPECT_EQ(log.CountOf("VR: Error setting active audio output driver.  Falling back to default."), 0u);

    // The device now names an output no driver has: the update tries it and keeps the old one.
    std::memset(&s_AudioOutput, 0xAB, sizeof(s_AudioOutput));
    PlayerLoop();
    EXPECT_EQ(log.CountOf("VR: Error setting active audio output driver.  Falling back to default."), 1u);
    EXPECT_EQ(std::memcmp(GetVRDevice()->GetAppliedAudioOutputId(), &driver, 16), 0);
    int32_t current = -1;
    audio->GetFMODSystem()->getDriver(&current);
    EXPECT_EQ(current, 0);
}
}  // namespace
