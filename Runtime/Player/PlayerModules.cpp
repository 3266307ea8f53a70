#include "Runtime/Player/PlayerModules.h"

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Networking/CloudWebService/CloudWebServicesGameManager.h"
#include "Runtime/Networking/CloudWebService/DeviceFacts.h"
#include "Runtime/Networking/Connect/ConnectClient.h"
#include "Runtime/Networking/Connect/ConnectSettings.h"
#include "Runtime/Networking/PerformanceReporting.h"
#include "Runtime/Networking/VexraAnalytics.h"
#include "Runtime/Networking/VexraWebRequest.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Particles/ParticlesModule.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/RendererAnimationServices.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/Player/GUITextDrawing.h"
#include "Runtime/Player/TextMeshRendererHook.h"
#include "Runtime/Player/VRModule.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/VR/VRDevice.h"

namespace
{
// The animation module publishes its network provider and fills its frame and fixed-step stages,
// which read the frame's playing flag (its components the player's, so the first scene's default
// clips start as it loads); it reaches the renderers (culling, material curves) through
// the renderer services.
void InitializeAnimation()
{
    InitializeAnimationModule();
    SetAnimationRendererServices(&GetRendererAnimationServices());
    SetAnimationStageQueries(&GetFramePlayingFlag, &GetPlayingFlag);
    PlayerLoopSlots[kAnimationFrameStageSlot] = &AnimationFrameStage;
    PlayerLoopSlots[kAnimationFixedStageSlot] = &AnimationFixedStage;
}

void CleanupAnimation()
{
    PlayerLoopSlots[kAnimationFrameStageSlot] = nullptr;
    PlayerLoopSlots[kAnimationFixedStageSlot] = nullptr;
    SetAnimationStageQueries(nullptr);
    SetAnimationRendererServices(nullptr);
    CleanupAnimationModule();
}

// The director's functions in the loop: the clocks at the frame's and each fixed step's start,
// stages 0 and 1 in the fixed steps, 2 to 5 around the scripts' updates (the destroy flush after
// 5), the requested evaluations of a frame that does not play, and stage 6 after the skinning.
void DirectorBeginFrame()
{
    const TimeManager& time = GetTimeManager();
    DirectorManager::Get().BeginFrame(time.GetTimeScale(), time.GetDeltaTime(), time.GetUnscaledDeltaTime());
}

void DirectorBeginFixedFrame()
{
    const TimeManager& time = GetTimeManager();
    DirectorManager::Get().BeginFixedFrame(time.GetTimeScale(), time.GetFixedDeltaTime());
}

template <int32_t Stage>
void DirectorStage()
{
    DirectorManager::Get().RunStage(Stage, GetFramePlayingFlag());
}

void DirectorRequestedEvaluations()
{
    if (!GetFramePlayingFlag())
        DirectorManager::Get().EvaluateRequestedGraphs();
}

void DirectorCommandsBeforeShutdown()
{
    DirectorManager::Get().ProcessCommands();
}

struct DirectorSlot
{
    int32_t slot;
    PlayerLoopFunction function;
};
constexpr DirectorSlot kDirectorSlots[] = {
    {31, &DirectorBeginFrame},    {35, &DirectorBeginFixedFrame}, {38, &DirectorStage<0>},
    {43, &DirectorStage<1>},      {57, &DirectorStage<2>},        {60, &DirectorStage<3>},
    {62, &DirectorStage<4>},      {74, &DirectorStage<5>},        {76, &DirectorRequestedEvaluations},
    {88, &DirectorStage<6>},
};

void InitializeDirector()
{
    for (const DirectorSlot& entry : kDirectorSlots)
        PlayerLoopSlots[entry.slot] = entry.function;
    GetGlobalCallbackArrays().beforeShutdown.Register(&DirectorCommandsBeforeShutdown);
}

void CleanupDirector()
{
    for (const DirectorSlot& entry : kDirectorSlots)
        PlayerLoopSlots[entry.slot] = nullptr;
    GetGlobalCallbackArrays().beforeShutdown.Unregister(&DirectorCommandsBeforeShutdown);
    DirectorManager::Shutdown();
}

void InitializeAnimationAndDirector()
{
    InitializeDirector();
    InitializeAnimation();
}

void CleanupAnimationAndDirector()
{
    CleanupAnimation();
    CleanupDirector();
}

void RegisterAnimationModule(ModuleCallbacks& block)
{
    block.moduleInitialize.Register(&InitializeAnimationAndDirector);
    block.moduleCleanup.Register(&CleanupAnimationAndDirector);
}

// The particle module publishes its interface and fills the stages around the late update.
void InitializeParticles()
{
    InitializeParticlesModule();
    PlayerLoopSlots[kParticleBeginUpdateStageSlot] = &ParticleBeginUpdateStage;
    PlayerLoopSlots[kParticleEndUpdateStageSlot] = &ParticleEndUpdateStage;
}

void CleanupParticles()
{
    PlayerLoopSlots[kParticleBeginUpdateStageSlot] = nullptr;
    PlayerLoopSlots[kParticleEndUpdateStageSlot] = nullptr;
    CleanupParticlesModule();
}

void RegisterParticleSystemModule(ModuleCallbacks& block)
{
    block.moduleInitialize.Register(&InitializeParticles);
    block.moduleCleanup.Register(&CleanupParticles);
}

// The older emitters' stage, in its slot and while a loaded scene is integrated (its emitters
// take their first frame before the scene's first player-loop frame).
void UpdateLegacyParticlesAfterSceneAwake(int32_t, AwakeFromLoadQueue&, int32_t) { UpdateLegacyParticles(); }
void InitializeLegacyParticles()
{
    PlayerLoopSlots[kLegacyParticleStageSlot] = &UpdateLegacyParticles;
    GetGlobalCallbackArrays().afterSceneAwake.Register(&UpdateLegacyParticlesAfterSceneAwake);
}
void CleanupLegacyParticles()
{
    PlayerLoopSlots[kLegacyParticleStageSlot] = nullptr;
    GetGlobalCallbackArrays().afterSceneAwake.Unregister(&UpdateLegacyParticlesAfterSceneAwake);
}
void RegisterLegacyParticlesModule(ModuleCallbacks& block)
{
    block.moduleInitialize.Register(&InitializeLegacyParticles);
    block.moduleCleanup.Register(&CleanupLegacyParticles);
}

// The 3D physics' fixed step runs in its slot while the frame plays.
void InitializePhysics()
{
    SetPhysicsStageQueries(&GetFramePlayingFlag);
    PlayerLoopSlots[kPhysicsResetInterpolatedTransformsSlot] = &PhysicsResetInterpolatedTransformsStage;
    PlayerLoopSlots[kPhysicsFixedUpdateStageSlot] = &PhysicsFixedUpdateStage;
    PlayerLoopSlots[kPhysicsInterpolationSlot] = &PhysicsInterpolationStage;
}

void CleanupPhysics()
{
    PlayerLoopSlots[kPhysicsResetInterpolatedTransformsSlot] = nullptr;
    PlayerLoopSlots[kPhysicsFixedUpdateStageSlot] = nullptr;
    PlayerLoopSlots[kPhysicsInterpolationSlot] = nullptr;
    SetPhysicsStageQueries(nullptr);
}

void RegisterPhysicsModule(ModuleCallbacks& block)
{
    block.moduleInitialize.Register(&InitializePhysics);
    block.moduleCleanup.Register(&CleanupPhysics);
}

// The 2D physics manager takes the 2D physics interface; its fixed step and interpolation run in
// their slots while the frame plays.
void InitializePhysics2DModule()
{
    CreatePhysics2DManager();
    SetPhysics2DStageQueries(&GetFramePlayingFlag);
    PlayerLoopSlots[kPhysics2DFixedUpdateStageSlot] = &Physics2DFixedUpdateStage;
    PlayerLoopSlots[kPhysics2DInterpolationStageSlot] = &Physics2DInterpolationStage;
}

void CleanupPhysics2DModule()
{
    PlayerLoopSlots[kPhysics2DFixedUpdateStageSlot] = nullptr;
    PlayerLoopSlots[kPhysics2DInterpolationStageSlot] = nullptr;
    SetPhysics2DStageQueries(nullptr);
    DestroyPhysics2DManager();
}

void RegisterPhysics2DModule(ModuleCallbacks& block)
{
    block.moduleInitialize.Register(&InitializePhysics2DModule);
    block.moduleCleanup.Register(&CleanupPhysics2DModule);
}

void RegisterWebRequestModule(ModuleCallbacks& block)
{
    block.moduleInitialize.Register(&InitializeWebRequestModule);
    block.moduleCleanup.Register(&CleanupWebRequestModule);
}

// The audio module publishes its interface and fills its three stage slots; the fixed-step stage
// reads the frame's playing flag, the video audio stage runs only while the frame is rendered.
void InitializeAudio()
{
    InitializeAudioModule();
    SetAudioStageQueries(&GetFramePlayingFlag, &GetFrameRenderingEnabled);
    PlayerLoopSlots[kAudioFixedUpdateStageSlot] = &AudioFixedUpdateStage;
    PlayerLoopSlots[kAudioUpdateStageSlot] = &AudioUpdateStage;
    PlayerLoopSlots[kVideoAudioStageSlot] = &VideoAudioStage;
}

void CleanupAudio()
{
    PlayerLoopSlots[kAudioFixedUpdateStageSlot] = nullptr;
    PlayerLoopSlots[kAudioUpdateStageSlot] = nullptr;
    PlayerLoopSlots[kVideoAudioStageSlot] = nullptr;
    SetAudioStageQueries(nullptr, nullptr);
    CleanupAudioModule();
}

void RegisterAudioModule(ModuleCallbacks& block)
{
    block.moduleInitialize.Register(&InitializeAudio);
    block.moduleCleanup.Register(&CleanupAudio);
}

// The built-in font "Arial.ttf", looked up in the built-in resources once; later calls answer the
// loaded object only (null once it is gone).
int32_t s_BuiltinFontID = 0;
bool s_BuiltinFontLookedUp = false;

TextRendering::Font* BuiltinFont()
{
    if (!s_BuiltinFontLookedUp)
    {
        s_BuiltinFontLookedUp = true;
        Object* font = GetBuiltinResourceManager().GetResource(TextRendering::Font::GetClassTypeStatic(), "Arial.ttf");
        s_BuiltinFontID = font != nullptr ? font->GetInstanceID() : 0;
    }
    Object* font = Object::IDToPointer(s_BuiltinFontID);
    return font != nullptr && font->Is<TextRendering::Font>() ? static_cast<TextRendering::Font*>(font) : nullptr;
}

// The text module publishes its interface, gets the built-in font, hands text meshes to the mesh
// renderers, draws GUI texts in the cameras' GUI pass and collects the laid-out text cache once a
// frame (the text hook of stage 21).
void InitializeTextRendering()
{
    TextRendering::TextRenderingModuleInitialize();
    s_BuiltinFontLookedUp = false;
    s_BuiltinFontID = 0;
    TextRendering::SetBuiltinFontLookup(&BuiltinFont);
    TextRenderingPrivate::SetTextMeshRendererHook(&HandTextMeshToMeshRenderer);
    TextRenderingPrivate::SetGUITextDrawHook(&DrawPlacedGUIText);
    PlayerLoopSlots[kPlayerLoopHookTextRendering] = &TextRendering::TextRenderingFrameCleanup;
}

void CleanupTextRendering()
{
    PlayerLoopSlots[kPlayerLoopHookTextRendering] = nullptr;
    TextRenderingPrivate::SetGUITextDrawHook(nullptr);
    TextRenderingPrivate::SetTextMeshRendererHook(nullptr);
    TextRendering::SetBuiltinFontLookup(nullptr);
    TextRendering::TextRenderingModuleCleanup();
}

void RegisterTextRenderingModule(ModuleCallbacks& block)
{
    block.moduleInitialize.Register(&InitializeTextRendering);
    block.moduleCleanup.Register(&CleanupTextRendering);
}

// The canvas module's stages: the early rect-transform stage (slot 23), then after the late script
// updates the second rect-transform stage and the camera placement with will-render-canvases
// (hooks 111 and 112 of slot 71); just before rendering the canvases go to the off-screen and the
// on-screen cameras (hooks 114 and 113 of slot 89), and the overlay canvases of each display draw
// in the render stage; a camera rendered explicitly brings the canvases up to date and gets them
// from the pre-cull callbacks.
constexpr int32_t kCanvasEarlyStageSlot = 23;

void InitializeUI()
{
    PlayerLoopSlots[kCanvasEarlyStageSlot] = &UI::CanvasUpdateRectTransformsEarly;
    PlayerLoopSlots[kPlayerLoopHookCanvasBeforeRenderBegin] = &UI::CanvasUpdateRectTransformsLate;
    PlayerLoopSlots[kPlayerLoopHookCanvasBeforeRenderEnd] = &UI::CanvasWillRenderCanvases;
    PlayerLoopSlots[kPlayerLoopHookCanvasFrameBegin] = &UI::CanvasAddToOffscreenCameras;
    PlayerLoopSlots[kPlayerLoopHookCanvasFrameEnd] = &UI::CanvasAddToOnscreenCameras;
    SetPlayerLoopDisplayHook(&UI::CanvasRenderOverlays);
    SetCameraExplicitRenderHook(&UI::CanvasWillRenderCanvases);
    GetGlobalCallbackArrays().cameraPreCull.Register(&UI::CanvasAddToExplicitCamera);
}

void CleanupUI()
{
    PlayerLoopSlots[kCanvasEarlyStageSlot] = nullptr;
    PlayerLoopSlots[kPlayerLoopHookCanvasBeforeRenderBegin] = nullptr;
    PlayerLoopSlots[kPlayerLoopHookCanvasBeforeRenderEnd] = nullptr;
    PlayerLoopSlots[kPlayerLoopHookCanvasFrameBegin] = nullptr;
    PlayerLoopSlots[kPlayerLoopHookCanvasFrameEnd] = nullptr;
    SetPlayerLoopDisplayHook(nullptr);
    GetGlobalCallbackArrays().cameraPreCull.Unregister(&UI::CanvasAddToExplicitCamera);
    SetCameraExplicitRenderHook(nullptr);
}

void RegisterUIModule(ModuleCallbacks& block)
{
    block.moduleInitialize.Register(&InitializeUI);
    block.moduleCleanup.Register(&CleanupUI);
}

// The immediate-mode GUI: the queued GUI events go to the OnGUI behaviours after the input stages
// and before the scripts' Update (slot 25), and each display repaints its GUI after its cameras
// and canvases, with the device's transforms and viewport kept around it.
constexpr int32_t kGUIEventsStageSlot = 25;

void DoGUIEventsStage()
{
    GUIManager* manager = GetGUIManagerIfExists();
    if (manager == nullptr)
        return;
    TimeManager* time = GetTimeManagerIfExists();
    manager->DoGUIEventsFromQueue(time != nullptr ? static_cast<float>(time->GetRealtimeSinceStartup()) : 0.0f);
}

void RepaintGUI(int32_t display, int32_t)
{
    GUIManager* manager = GetGUIManagerIfExists();
    if (manager == nullptr || !manager->HasGUIBehaviours() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const RectInt viewport = device.GetViewport();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    const Matrix4x4f world = device.GetWorldMatrix();
    manager->Repaint(display);
    device.SetViewport(viewport);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

void InitializeIMGUI()
{
    IMGUIModuleInitialize();
    PlayerLoopSlots[kGUIEventsStageSlot] = &DoGUIEventsStage;
    SetPlayerLoopDisplayGUIHook(&RepaintGUI);
}

void CleanupIMGUI()
{
    SetPlayerLoopDisplayGUIHook(nullptr);
    PlayerLoopSlots[kGUIEventsStageSlot] = nullptr;
    IMGUIModuleCleanup();
}

void RegisterIMGUIModule(ModuleCallbacks& block)
{
    block.moduleInitialize.Register(&InitializeIMGUI);
    block.moduleCleanup.Register(&CleanupIMGUI);
}

// The usage uploads' stage: slot 20's manager updates its service handlers once a frame; the
// connect client's stage (slot 8) runs its timers and what its file reads left to do.
constexpr int32_t kCloudWebServicesStageSlot = 9;
constexpr int32_t kConnectClientStageSlot = 8;

// The usage events' build facts: the build settings and the active VR device.
bool PlayerBuildFacts(VexraEngine::CloudWebService::BuildFacts& out)
{
    const BuildSettings* settings = GetBuildSettingsIfExists();
    if (settings == nullptr)
        return false;
    out.developmentBuild = settings->IsDebugBuild();
    out.vrDevices.assign(settings->GetEnabledVRDevices().begin(), settings->GetEnabledVRDevices().end());
    out.buildTags.assign(settings->GetBuildTags().begin(), settings->GetBuildTags().end());
    out.buildVersion = settings->GetVersion();
    out.buildGuid = GUIDToString(settings->GetBuildGUID());
    if (const VRDevice* device = GetVRDevice(); device != nullptr && device->IsActive())
    {
        out.vrDeviceName = device->GetDeviceName().c_str();
        out.vrDeviceModel = device->GetModelName().c_str();
    }
    return true;
}

void InitializeCloudWebServices()
{
    PlayerLoopSlots[kCloudWebServicesStageSlot] = &UpdateCloudWebServicesManager;
    PlayerLoopSlots[kConnectClientStageSlot] = &VexraEngine::Connect::TickConnectClient;
    VexraEngine::CloudWebService::SetBuildFactsSource(&PlayerBuildFacts);
    VexraEngine::Connect::InitializeConnectModule();
}

void CleanupCloudWebServices()
{
    VexraEngine::Connect::CleanupConnectModule();
    VexraEngine::CloudWebService::SetBuildFactsSource(nullptr);
    PlayerLoopSlots[kConnectClientStageSlot] = nullptr;
    PlayerLoopSlots[kCloudWebServicesStageSlot] = nullptr;
}

void RegisterCloudWebServicesModule(ModuleCallbacks& block)
{
    block.moduleInitialize.Register(&InitializeCloudWebServices);
    block.moduleCleanup.Register(&CleanupCloudWebServices);
}

// The connect client's settings: the test overrides of slot 22's online-service settings and the
// project's cloud id and product GUID from the player settings. Without slot 22 the project has
// no online-service settings and the client stays uninitialised.
bool PlayerConnectSettings(VexraEngine::Connect::ConnectSettings& out)
{
    const VexraConnectSettings* settings = GetVexraConnectSettings();
    if (settings == nullptr)
        return false;
    out.testMode = settings->m_TestMode;
    out.testConfigUrl = settings->m_TestConfigUrl;
    out.testEventUrl = settings->m_TestEventUrl;
    out.testInitMode = settings->m_TestInitMode;
    out.adsEnabled = settings->m_VexraAdsSettings.m_Enabled;
    if (const PlayerSettings* player = GetPlayerSettingsIfExists())
    {
        out.cloudProjectId = player->cloudProjectId;
        out.productGuid = GUIDToString(player->productGUID);
    }
    return true;
}

void InitializeVexraConnect() { VexraEngine::Connect::SetConnectSettingsSource(&PlayerConnectSettings); }
void CleanupVexraConnect() { VexraEngine::Connect::SetConnectSettingsSource(nullptr); }

void RegisterVexraConnectModule(ModuleCallbacks& block)
{
    block.moduleInitialize.Register(&InitializeVexraConnect);
    block.moduleCleanup.Register(&CleanupVexraConnect);
}

// A loaded scene of the build reaches slot 21's analytics object as "vexra.sceneLoad".
void AnalyticsSceneLoaded(int32_t sceneHandle, AwakeFromLoadQueue&, int32_t)
{
    Object* object = GetGameManagerIfExists(kVexraAnalyticsManager);
    if (object == nullptr || !object->Is<VexraAnalyticsManager>())
        return;
    const VexraScene* scene = GetRuntimeSceneManager().GetSceneByHandle(sceneHandle);
    if (scene == nullptr)
        return;
    const BuildSettings* build = GetBuildSettingsIfExists();
    const uint32_t levels = build != nullptr ? static_cast<uint32_t>(build->GetSceneCount()) : 0;
    static_cast<VexraAnalyticsManager*>(object)->GetAnalytics()->OnSceneLoaded(scene->GetName().c_str(),
                                                                               scene->GetBuildIndex(), levels);
}

void InitializeVexraAnalytics() { GetGlobalCallbackArrays().afterSceneAwake.Register(&AnalyticsSceneLoaded); }
void CleanupVexraAnalytics() { GetGlobalCallbackArrays().afterSceneAwake.Unregister(&AnalyticsSceneLoaded); }

void RegisterVexraAnalyticsModule(ModuleCallbacks& block)
{
    block.moduleInitialize.Register(&InitializeVexraAnalytics);
    block.moduleCleanup.Register(&CleanupVexraAnalytics);
}

// Each scene load's times reach performance reporting with the scene's build index (background:
// the reading, integrate: the main-thread integration, ts-integrate: the time-sliced one).
void PerformanceSceneLoadTimes(int32_t sceneHandle, float performMs, float integrateMs, float timeSlicedMs,
                               float totalMs, const core::string& sceneName)
{
    const VexraScene* scene = GetRuntimeSceneManager().GetSceneByHandle(sceneHandle);
    const SceneLoadTiming timing{scene != nullptr ? scene->GetBuildIndex() : -1, performMs, integrateMs,
                                 timeSlicedMs, totalMs};
    GetSceneLoadCompletedCallbacks().Invoke(timing, sceneName);
}

void InitializePerformanceReporting()
{
    RuntimeSceneManager::GetSceneLoadTimesCallbacks().Register(&PerformanceSceneLoadTimes);
}
void CleanupPerformanceReporting()
{
    RuntimeSceneManager::GetSceneLoadTimesCallbacks().Unregister(&PerformanceSceneLoadTimes);
}

void RegisterPerformanceReportingModule(ModuleCallbacks& block)
{
    block.moduleInitialize.Register(&InitializePerformanceReporting);
    block.moduleCleanup.Register(&CleanupPerformanceReporting);
}

constexpr PlayerModuleEntry kPlayerModules[kPlayerModuleCount] = {
    {"Animation", &RegisterAnimationModule},
    {"Audio", &RegisterAudioModule},
    {"CloudWebServices", &RegisterCloudWebServicesModule},
    {"ParticleSystem", &RegisterParticleSystemModule},
    {"ParticlesLegacy", &RegisterLegacyParticlesModule},
    {"PerformanceReporting", &RegisterPerformanceReportingModule},
    {"Physics", &RegisterPhysicsModule},
    {"Physics2D", &RegisterPhysics2DModule},
    {"TextRendering", &RegisterTextRenderingModule},
    {"UI", &RegisterUIModule},
    {"VexraAds", nullptr},
    {"VexraAnalytics", &RegisterVexraAnalyticsModule},
    {"VexraConnect", &RegisterVexraConnectModule},
    {"IMGUI", &RegisterIMGUIModule},
    {"JSONSerialize", nullptr},
    {"VexraWebRequest", &RegisterWebRequestModule},
    {"VR", &RegisterVRModule},
    {"", nullptr},
};

void ModuleNothing() {}
}  // namespace

const PlayerModuleEntry* GetPlayerModuleEntries()
{
    return kPlayerModules;
}

void RegisterPlayerModules(ModuleCallbacks& block)
{
    for (const PlayerModuleEntry& entry : kPlayerModules)
    {
        if (entry.registration != nullptr)
        {
            entry.registration(block);
            continue;
        }
        block.moduleInitialize.Register(&ModuleNothing);
        block.moduleCleanup.Register(&ModuleNothing);
    }
}
