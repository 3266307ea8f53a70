/*
 * Connects the VR device manager to the player. Initialization fills the services table with the
 * small functions defined here, registers the callbacks and installs the player-loop stages;
 * cleanup empties those slots and unregisters the callbacks. The stages look up the device or its
 * hook on each call, so a device can appear or go away without the slots being changed. The first
 * scene's load travels through the services as an untyped handle, which the functions below cast
 * back.
 */
#include "Runtime/Player/VRModule.h"

#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Time.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Player/PlayerInitialization.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerPause.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/VR/VRDevice.h"
#include "Runtime/VR/VRDeviceManager.h"
#include "Runtime/VR/VRPlayerServices.h"

namespace
{
void FrameStartStage()
{
    // A pending load counts as well, so the manager still gets its frame step while no device
    // exists yet.
    VRDeviceManager& manager = GetVRDeviceManager();
    if (GetVRDevice() != nullptr || manager.IsLoadPending())
        manager.FrameStart();
}
// The device's step in a slot: the hook it installed, when it did.
template <PlayerLoopFunction VRPlayerLoopHooks::*Hook>
void DeviceStep()
{
    // The hook's member pointer is a template argument, so each instance is a plain function
    // without parameters that fits a player-loop slot. An empty hook makes the step do nothing.
    if (PlayerLoopFunction hook = GetVRPlayerLoopHooks().*Hook)
        hook();
}
// Fixed steps count only while playing.
void FixedUpdateStage()
{
    if (GetFramePlayingFlag())
        DeviceStep<&VRPlayerLoopHooks::fixedUpdate>();
}

// Like the getters after it, this reads the settings at each call and has a fallback for when they
// do not exist.
int32_t StereoRenderingPath()
{
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    return settings != nullptr ? settings->m_StereoRenderingPath : 0;
}
int32_t CardboardDepthFormat()
{
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    return settings != nullptr ? settings->vrSettings.cardboardDepthFormat : 0;
}
bool CardboardEnableTransitionView()
{
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    return settings != nullptr && settings->vrSettings.cardboardEnableTransitionView;
}
// Missing settings give true here, while the other yes-or-no getters fall back to false.
bool Use32BitDisplayBuffer()
{
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    return settings == nullptr || settings->use32BitDisplayBuffer;
}
bool ShowSplashScreen()
{
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    return settings != nullptr && settings->GetSplashScreen().showSplashScreen;
}
// Gives null when there are no settings, when the id is 0, when no object has that id and when the
// object is not a Texture2D. The class check is what makes the cast valid.
Texture2D* VRSplashTexture()
{
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    const int32_t id = settings != nullptr ? settings->GetSplashScreen().virtualRealitySplashScreen.instanceID : 0;
    Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
    return object != nullptr && object->Is<Texture2D>() ? static_cast<Texture2D*>(object) : nullptr;
}
Object* FindBuiltinResource(const ClassType* type, const char* name)
{
    BuiltinResourceManager* builtins = GetBuiltinResourceManagerIfExists();
    return builtins != nullptr ? builtins->GetResource(type, name) : nullptr;
}
// The first scene's load behind the splash: activation held until the splash lets it go.
void* BeginFirstSceneLoad()
{
    AsyncOperation* operation = StartFirstSceneLoad(true);
    if (operation != nullptr)
        operation->SetAllowSceneActivation(false);
    // The handle holds an AsyncOperation pointer, or null if no load was started. Code that takes
    // it back must cast to that same type first, because a direct cast to a derived class could
    // yield a wrong address.
    return operation;
}
// Gives 0 while the load waits in the queue and 1 in any other state, so 1 does not mean finished;
// IsFirstSceneLoadDone answers that. Like the other functions taking the handle, it needs a
// non-null one.
int32_t FirstSceneLoadStatus(void* operation)
{
    const auto* load = static_cast<PreloadManagerOperation*>(static_cast<AsyncOperation*>(operation));
    return load->GetState() != kPreloadQueued ? 1 : 0;
}
void AllowFirstSceneActivation(void* operation)
{
    static_cast<AsyncOperation*>(operation)->SetAllowSceneActivation(true);
}
bool IsFirstSceneLoadDone(void* operation)
{
    return static_cast<AsyncOperation*>(operation)->IsDone();
}
// Gives up a reference, after which the handle must not be used unless another one is held.
void ReleaseFirstSceneLoad(void* operation)
{
    static_cast<AsyncOperation*>(operation)->Release();
}
void LoadFirstSceneNow()
{
    StartFirstSceneLoad(false);
}
void SetPause(int32_t state) { SetPlayerPause(state, true); }
void Sleep(double seconds) { Thread::Sleep(seconds); }

// The build's list reaches the manager before its own graphics-ready handler registers the
// devices (this handler is registered first, so it runs first).
void OnGraphicsDeviceReady()
{
    // Without build settings the list stays empty and is still handed over.
    std::vector<std::string> names;
    if (const BuildSettings* settings = GetBuildSettingsIfExists())
        for (const core::string& name : settings->GetEnabledVRDevices())
            names.emplace_back(name.c_str());
    GetVRDeviceManager().SetEnabledDevices(std::move(names));
}

void InitializeVR()
{
    // Starts from a copy of the current table, so services that are not assigned here keep their
    // values. The changes take effect only with SetVRPlayerServices.
    VRPlayerServices services = GetVRPlayerServices();
    services.stereoRenderingPath = &StereoRenderingPath;
    services.runInBackground = &ShouldRunInBackground;
    services.setPause = &SetPause;
    services.sleep = &Sleep;
    services.cardboardDepthFormat = &CardboardDepthFormat;
    services.cardboardEnableTransitionView = &CardboardEnableTransitionView;
    services.use32BitDisplayBuffer = &Use32BitDisplayBuffer;
    services.timeSinceStartup = &GetTimeSinceStartup;
    services.showSplashScreen = &ShowSplashScreen;
    services.vrSplashTexture = &VRSplashTexture;
    services.findBuiltinResource = &FindBuiltinResource;
    services.beginFirstSceneLoad = &BeginFirstSceneLoad;
    services.firstSceneLoadStatus = &FirstSceneLoadStatus;
    services.allowFirstSceneActivation = &AllowFirstSceneActivation;
    services.isFirstSceneLoadDone = &IsFirstSceneLoadDone;
    services.releaseFirstSceneLoad = &ReleaseFirstSceneLoad;
    services.loadFirstSceneNow = &LoadFirstSceneNow;
    SetVRPlayerServices(services);
    auto& arrays = GetGlobalCallbackArrays();
    // The check keeps a repeated initialization from adding the handler twice. This has to stay
    // ahead of the manager's registration below, or the devices would be registered before the
    // build's list arrives.
    if (!arrays.graphicsDeviceReady.IsRegistered(&OnGraphicsDeviceReady))
        arrays.graphicsDeviceReady.Register(&OnGraphicsDeviceReady);
    RegisterVRDeviceManagerCallbacks();
    PlayerLoopSlots[kVRFrameStartSlot] = &FrameStartStage;
    PlayerLoopSlots[kVRUpdateSlot] = &DeviceStep<&VRPlayerLoopHooks::earlyUpdate>;
    PlayerLoopSlots[kVRFixedUpdateSlot] = &FixedUpdateStage;
    PlayerLoopSlots[kPlayerLoopHookVRLate] = &DeviceStep<&VRPlayerLoopHooks::frameBegin>;
    PlayerLoopSlots[kPlayerLoopHookVRDelayed] = &DeviceStep<&VRPlayerLoopHooks::postRender>;
    PlayerLoopSlots[kPlayerLoopSlotVRPostPresent] = &DeviceStep<&VRPlayerLoopHooks::frameEnd>;
}

void CleanupVR()
{
    // The casts give all elements one type, which the braced list needs for the loop to compile.
    for (int32_t slot : {kVRFrameStartSlot, kVRUpdateSlot, kVRFixedUpdateSlot,
                         static_cast<int32_t>(kPlayerLoopHookVRLate), static_cast<int32_t>(kPlayerLoopHookVRDelayed),
                         static_cast<int32_t>(kPlayerLoopSlotVRPostPresent)})
        PlayerLoopSlots[slot] = nullptr;
    UnregisterVRDeviceManagerCallbacks();
    GetGlobalCallbackArrays().graphicsDeviceReady.Unregister(&OnGraphicsDeviceReady);
}
}  // namespace

// Nothing is installed at this point; the work waits until the block's callbacks are invoked.
void RegisterVRModule(ModuleCallbacks& block)
{
    block.moduleInitialize.Register(&InitializeVR);
    block.moduleCleanup.Register(&CleanupVR);
}

bool VRSplashTakesOverFirstSceneLoad()
{
    // With no device the manager is not asked at all, and the result is false.
    return GetVRDevice() != nullptr && GetVRDeviceManager().OnFirstSceneLoad();
}
