/*
 * Carries the iOS shell's calls into the engine: startup, the frame step, input, pausing, the
 * display table and shutdown. Startup runs in order: the runtime, the engine without graphics,
 * graphics, then the first scene. The file-level flags record how far that got, so that shutdown
 * and the late notifications act only on what exists. During each frame the player loop calls back
 * through hooks installed at startup, and quit requests are read after it returns. The shell is
 * reached through a table of optional callbacks, and scripts get the display table as an array of
 * handles.
 */
#include "Classes/EngineInterface.h"

#include <cstdio>
#include <cstdlib>

#include "Bindings/ApplicationBindings.h"
#include "Bindings/InputBindings.h"
#include "Classes/DeviceInformation.h"
#include "Classes/DisplayManager.h"
#include "Classes/GameControllers.h"
#include "Classes/MotionSensors.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/ScriptMessages.h"
#include "Classes/TouchTracking.h"
#include "Classes/VexraAppControllerRendering.h"
#include "Classes/WebViewController.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Startup/ProcessExit.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/AssetBundles/CachingManager.h"
#include "Runtime/AssetBundles/ProceduralCacheHost.h"
#include "Runtime/AssetBundles/StreamedAssetBundleDownload.h"
#include "Runtime/Files/AssetCatalogFileSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/TimeAndInput/InputManager.h"
#include "Runtime/IMGUI/MouseSimulation.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Networking/CloudWebService/DeviceFacts.h"
#include "Runtime/Networking/Connect/AdvertisingId.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/LogoSplash.h"
#include "Runtime/Player/PlayerInitialization.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerPause.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Platform/CrashReport.h"
#include "Runtime/GameCenter/GameCenterPlatform.h"
#include "Runtime/GameCenter/GameCenterResults.h"
#include "Runtime/Platform/PlayerPrefs.h"

namespace
{
enum : int32_t
{
    // Size of both display tables. s_DisplayCount never passes it, so loops bounded by the count
    // stay inside the arrays.
    kMaxDisplays = 8,
};

// Both are kept as given, without copying the strings, so the caller's argument array has to live
// until the scripting runtime has been started with it.
constinit int s_Argc = 0;
constinit char** s_Argv = nullptr;
constinit bool s_AssetCatalogMounted = false;
// Set once the player has initialized. Focus and low-memory calls are dropped before that, and
// shutdown skips PlayerCleanup.
constinit bool s_EngineInitialized = false;
constinit bool s_ShutDown = false;
// Says that a queued pause or resume message already stands for the next change of state, so
// IOSSetPaused must not broadcast a second one.
constinit bool s_PauseEventQueued = false;
constinit bool s_InputStarted = false;
constinit bool s_BatchMode = false;
constinit bool s_FirstSceneLoaded = false;
constinit ShellCallbacks s_Shell = {};

// A slot below the count with a null nativeDisplay is a hole left by a removed display. The others
// keep their index, which is what scripts and IOSActivateDisplay use.
constinit IOSDisplayRecord s_Displays[kMaxDisplays] = {};
constinit bool s_DisplayActivated[kMaxDisplays] = {};
// Slots in use including holes. It grows when no hole is free and goes back to 0 only in
// IOSResetDisplayList.
constinit int32_t s_DisplayCount = 0;

// The shell calls the engine's entry points on the main thread that IOSInitRuntime recorded.
#define VEXRA_ASSERT_MAIN_THREAD() VEXRA_ASSERT_MSG(CurrentThreadIsMainThread(), "called off the main thread")

[[noreturn]] void FailStartup(const char* message)
{
    // The closing std::exit keeps the noreturn promise even if ExitProcessWithCode should come
    // back.
    PrintConsole("   %s\n", message);
    ExitProcessWithCode(1);
    std::exit(1);
}

// Adapter for a source that passes untyped memory: record must point at a whole TouchRecord. The
// result is false when GetTouch has no touch at that index.
bool CopyTouchRecord(int32_t index, void* record)
{
    return GetTouch(index, *static_cast<TouchRecord*>(record));
}

// What the mouse simulation reads of a touch of the table.
bool CopySimulatedTouch(int32_t index, SimulatedTouch& out)
{
    TouchRecord record;
    if (!GetTouch(index, record))
        return false;
    out.x = record.positionX;
    out.y = record.positionY;
    out.tapCount = record.tapCount;
    out.type = record.type;
    return true;
}

// The advertising identifier and the user's tracking choice, as the device reports them.
void IOSAdvertisingIdAnswer(VexraEngine::Connect::AdvertisingIdAnswer& out)
{
    // Without an identifier only the error is set; id and trackingEnabled stay as the caller left
    // them.
    const char* id = IOSGetAdvertisingIdentifier();
    if (id == nullptr)
    {
        out.error = VexraEngine::Connect::kNoAdvertisingIdSource;
        return;
    }
    out.id = id;
    out.trackingEnabled = IOSIsAdvertisingTrackingEnabled() != 0;
}

void BroadcastPause(bool paused)
{
    MessageData data;
    data.SetBool(paused, FindTypeByClassID(100001));
    BroadcastMessageToActiveGameObjects(kOnApplicationPause, data);
}

void SetUpScreenOrientation()
{
    // Needs the player settings, so it runs after PlayerInitEngineNoGraphics. Without settings the
    // screen manager keeps its own defaults.
    ScreenManager& screen = GetScreenManager();
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    if (settings == nullptr)
        return;
    screen.InitAutorotationFromPlayerSettings(
        settings->allowedAutorotateToPortrait, settings->allowedAutorotateToPortraitUpsideDown,
        settings->allowedAutorotateToLandscapeRight, settings->allowedAutorotateToLandscapeLeft);
    // Translates the stored setting into the screen manager's request value; the two numberings
    // differ. A setting of 2 requests 4, while 3 stays 3 and 4 requests 5. A setting outside 0 to
    // 4 requests nothing.
    static constexpr int32_t kRequested[5] = {1, 2, 4, 3, 5};
    const int32_t orientation = settings->defaultScreenOrientation;
    if (orientation >= 0 && orientation <= 4)
        screen.RequestOrientation(kRequested[orientation]);
}

// The scripts' display queries: a handle names one of the display manager's screens (anything else
// reads 0 x 0); every display has its own coordinates, so a position lies on the main display.
void ScriptDisplaySystemSize(void* display, int32_t* width, int32_t* height)
{
    IOSGetDisplaySystemSize(static_cast<uikit::Screen*>(display), width, height);
}
void ScriptDisplayRenderingSize(void* display, int32_t* width, int32_t* height)
{
    IOSGetDisplayRenderingSize(static_cast<uikit::Screen*>(display), width, height);
}
int32_t ScriptRelativeMouseAt(int32_t x, int32_t y, int32_t* relativeX, int32_t* relativeY)
{
    *relativeX = x;
    *relativeY = y;
    return 0;
}
}  // namespace

void IOSInitRuntime(int argc, char** argv)
{
    s_Argc = argc;
    s_Argv = argv;
    ParseCommandLine(argc, argv);
    // The graphics threading mode comes with the graphics device.
    RuntimeInitialize();
    // Read after the command line has been parsed; IOSPlayerLoop hands this value to every frame.
    s_BatchMode = IsBatchMode();
}

void IOSInitEngineNoGraphics(const char* bundlePath)
{
    // The default layout: a bundle at /App gives /App/Data here, and the next function takes the
    // assemblies from /App/Data/Managed.
    const core::string data = AppendPathName(core::string(bundlePath), core::string("Data"));
    IOSInitEngineNoGraphicsWithDataFolder(bundlePath, data.c_str());
}

void IOSInitEngineNoGraphicsWithDataFolder(const char* bundlePath, const char* dataFolder)
{
    VEXRA_ASSERT_MAIN_THREAD();
    const core::string managed = AppendPathName(core::string(dataFolder), core::string("Managed"));
    // Used when IOSInitRuntime stored no arguments: one empty program name and the closing null,
    // matching a count of 1.
    static const char* const kNoArguments[] = {"", nullptr};
    // The whole command line: the game's rolls read the player's -random-seed from the runtime's.
    const char* const* arguments = s_Argv != nullptr ? s_Argv : kNoArguments;
    const int count = s_Argv != nullptr && s_Argc > 0 ? s_Argc : 1;
    if (!InitializeScriptingRuntime(managed.c_str(), managed.c_str(), count, arguments))
        FailStartup("Corvic intialization failed");
    MountAssetCatalogFileSystem();
    s_AssetCatalogMounted = true;
    SetScreenManager(&GetScreenManagerIPhone());
    RegisterCrashDetailCallbacks();
    if (!PlayerInitEngineNoGraphics(dataFolder, bundlePath))
        FailStartup("engine intialization failed");
    // The player settings' awake copied the bundle's stack-trace kinds; the command line's win.
    ApplyStackTraceLogTypeArgument();
    // Set only after the player has started, since from here on shutdown must run PlayerCleanup.
    s_EngineInitialized = true;
    // The observer and the loop hooks set here go back to null in IOSShutdownEngine. A hook added
    // here needs the same there if it must not be called during cleanup.
    SetTargetFrameRateObserver(&IOSNotifyFramerateChange);
    SetPlayerLoopHostHooks(&IOSSendDisplayListEvents, &DeliverScriptMessages);
    InstallStreamedAssetBundleDownloads();
    // Procedural materials keep their cache files in the asset-bundle cache.
    SetSubstanceCacheHost(&GetCachingManagerSubstanceHost());
    SetScriptTouchSource({&GetTouchCount, &CopyTouchRecord, &GetLastAcceleration});
    SetScriptDeviceSource({&IOSGetDeviceName, &IOSGetDeviceUniqueIdentifier, &ScriptDisplaySystemSize,
                           &ScriptDisplayRenderingSize, &ScriptRelativeMouseAt});
    SetMouseSimulationTouchSource({&GetActiveTouchCount, &GetTouchCount, &CopySimulatedTouch});
    SetGameCenterFocusHandler(&IOSSetPlayerFocus);
    // The usage events' device facts that only the shell knows (no processor text or memory size).
    static VexraEngine::CloudWebService::DeviceFactsHooks s_DeviceFacts;
    // The structure is static because its address is handed over below and has to stay valid after
    // this function returns.
    s_DeviceFacts.osVersion = &IOSGetSystemVersion;
    s_DeviceFacts.model = &IOSGetDeviceModel;
    s_DeviceFacts.deviceName = &IOSGetDeviceName;
    s_DeviceFacts.cpuCount = &IOSGetCpuCount;
    s_DeviceFacts.deviceIdentifier = &IOSGetDeviceUniqueIdentifier;
    s_DeviceFacts.gyroscopeAvailable = &IOSIsGyroAvailable;
    s_DeviceFacts.compassAvailable = &IOSIsCompassAvailable;
    VexraEngine::CloudWebService::SetDeviceFactsHooks(&s_DeviceFacts);
    VexraEngine::Connect::SetAdvertisingIdSource(&IOSAdvertisingIdAnswer);
    InstallWebPageLoader();
    SetUpScreenOrientation();
}

void IOSInitEngineGraphics(bool /*forceDirect*/)
{
    VEXRA_ASSERT_MAIN_THREAD();
    // With `-nographics` the engine's graphics part starts without a device.
    if (!HasARGV("nographics") && !IOSCreateGraphicsDevice())
        FailStartup("gfx device intialization failed");
    // Runs with or without a device, but after the device has been made when there is one.
    if (!PlayerInitEngineGraphics())
        FailStartup("gfx intialization failed");
    // The logo splash as the player settings say: it ends the frames from the first one on.
    StartLogoSplashAtPlayerStart();
    ResetTouchTracking();
}

void IOSLoadFirstScene()
{
    VEXRA_ASSERT_MAIN_THREAD();
    // Sent before the load so that scripts woken by the first scene already find the displays.
    IOSSendDisplayListToScripts();
    // A first scene that cannot be read ends the process with 1. Until it has loaded the logo
    // splash holds its background (the frame step below).
    PlayerLoadFirstScene();
    s_FirstSceneLoaded = true;
}

void IOSShutdownEngine()
{
    // A second call does nothing. A call before the runtime exists returns without setting the
    // flag, so a later one can still do the work.
    if (s_ShutDown || !IsRuntimeInitialized())
        return;
    // Set before the teardown starts, so a nested call returns at once and focus or low-memory
    // notices arriving meanwhile are ignored.
    s_ShutDown = true;
    if (s_AssetCatalogMounted)
    {
        UnmountAssetCatalogFileSystem();
        s_AssetCatalogMounted = false;
    }
    // Preferences are written while the player and the runtime still exist; both are taken down
    // further below.
    PlayerPrefs::Sync();
    ShutdownTouchTracking();
    SetPlayerLoopHostHooks(nullptr, nullptr);
    VexraEngine::CloudWebService::SetDeviceFactsHooks(nullptr);
    VexraEngine::Connect::SetAdvertisingIdSource(nullptr);
    CleanupStreamedAssetBundleDownloads();
    // The procedural cache files stop using the cache (a call in progress is waited for); the
    // cache's index scan stops before the file system goes.
    SetSubstanceCacheHost(nullptr);
    ShutdownCachingManager();
    SetScriptTouchSource({nullptr, nullptr, nullptr});
    SetScriptDeviceSource({nullptr, nullptr, nullptr, nullptr, nullptr});
    SetMouseSimulationTouchSource({nullptr, nullptr, nullptr});
    SetTargetFrameRateObserver(nullptr);
    // The social gaming service's thread stops and its queued results let their callbacks go.
    SetGameCenterFocusHandler(nullptr);
    ResetGameCenterPlatform();
    ClearGameCenterResults();
    UnregisterCrashDetailCallbacks();
    // Before the engine started (a termination during the launch) only the runtime is cleaned up.
    if (s_EngineInitialized)
        PlayerCleanup(true);
    // Graphics go after PlayerCleanup, which may still release objects that use the device, and
    // the runtime goes last because everything above rests on it.
    IOSShutdownGraphics();
    SetScreenManager(nullptr);
    RuntimeCleanup();
}

// True from the beginning of the shutdown, not only from its end.
bool IOSIsEngineShutDown() { return s_ShutDown; }

void IOSPlayerLoop() { IOSRunPlayerLoop(s_BatchMode); }

void IOSRunPlayerLoop(bool batchMode)
{
    VEXRA_ASSERT_MAIN_THREAD();
    // Applied again on each frame, so a caller may change the mode between frames; batch mode also
    // turns rendering off.
    SetBatchMode(batchMode);
    SetFrameRenderingEnabled(!batchMode);
    HoldLogoSplashForFirstScene(s_FirstSceneLoaded);
    PlayerLoop();
    // The managed quit sets both flags; the quit wins.
    const InputManagerServices::QuitRequestFlags flags = InputManagerServices::GetQuitRequestFlags();
    // Requests are handled after the loop has returned, never from inside it. With both flags set,
    // quit is called and stop is not. The engine is already down when the shell hears of it, so
    // the shell must not ask for another frame.
    if (flags.quitRequested != 0)
    {
        IOSShutdownEngine();
        if (s_Shell.quit != nullptr)
            s_Shell.quit();
    }
    else if (flags.quitRequestedByScript != 0)
    {
        IOSShutdownEngine();
        if (s_Shell.stop != nullptr)
            s_Shell.stop();
    }
}

void IOSProcessInput()
{
    VEXRA_ASSERT_MAIN_THREAD();
    // The engine splash screen, when it comes, holds input back until it has finished.
    if (GetPlayerPauseState() != 0)
        return;
    // The first pass that gets through drops touches gathered since graphics started, so the game
    // does not begin with stale ones.
    if (!s_InputStarted)
    {
        s_InputStarted = true;
        ResetTouchTracking();
    }
    UpdateTouchesForFrame();
    // The end of the touch step: game controllers, then this pass's gyroscope records.
    IOSUpdateJoystickData();
    IOSUpdateGyroData();
    // Comes after the touch update because the simulated mouse reads the touch table through
    // CopySimulatedTouch.
    SimulateMouseWithTouches(0);
}

void IOSDeliverUIEvents() { IOSShowKeyboardIfRequested(); }

void IOSWarnIfNotMainThread()
{
    // Only warns; the calling function goes on regardless.
    if (!CurrentThreadIsMainThread())
        PrintConsole("Warning: Calling VexraPause functions should be done on the main thread!");
}

void IOSSetPaused(bool paused)
{
    IOSWarnIfNotMainThread();
    // Scripts are told before the player state changes. If IOSQueuePauseEvent or
    // IOSQueueResumeEvent already queued the message, this broadcast is left out.
    if (!s_PauseEventQueued)
        BroadcastPause(paused);
    // Cleared on every call, so one queued event suppresses one broadcast at most.
    s_PauseEventQueued = false;
    SetPlayerPause(paused ? 2 : 0, true);
    // Saved on each change because iOS can end a suspended app without calling it again.
    PlayerPrefs::Sync();
}

bool IOSIsPaused() { return GetPlayerPauseState() == 2; }

void IOSSetPlayerFocus(bool focused)
{
    if (!s_EngineInitialized || s_ShutDown)
        return;
    SetPlayerFocus(focused);
}

void IOSQueuePauseEvent()
{
    IOSWarnIfNotMainThread();
    // Dropped when already paused or while a resume message is waiting, so opposite messages are
    // not pending together. Otherwise the following IOSSetPaused(true) finds the flag, skips its
    // broadcast and sets state 2.
    if (IOSIsPaused() || IsResumeMessagePending())
        return;
    s_PauseEventQueued = true;
    SetPendingPauseMessage(true);
}

void IOSQueueResumeEvent()
{
    IOSWarnIfNotMainThread();
    // The mirror case: only a paused player can queue a resume, and not while a pause message is
    // waiting.
    if (!IOSIsPaused() || IsPauseMessagePending())
        return;
    s_PauseEventQueued = true;
    SetPendingResumeMessage(true);
}

void IOSLowMemory()
{
    if (!s_EngineInitialized || s_ShutDown)
        return;
    NotifyLowMemory();
}

int32_t IOSGetTargetFrameRate()
{
    const int32_t rate = GetTargetFrameRate();
    // Caps at 60: a target of 90 gives 60 and 45 stays 45. Zero or a negative target falls through
    // to 30.
    if (rate > 0)
        return rate > 60 ? 60 : rate;
    // The VR device's rate comes with the VR area.
    return 30;
}

int32_t IOSGetBackgroundBehaviour()
{
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    return settings != nullptr ? settings->iosAppInBackgroundBehavior : 0;
}

void IOSFinishRenderingBeforeRotation()
{
    // With -nographics there may be no device to wait for.
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
}

// Brings the table in line with the given handles while surviving displays keep their slots. With
// A and B stored and A and C given, B's slot is cleared and C takes it, so A stays 0 and C becomes
// 1. Removal comes first so that new displays can fill the holes.
void IOSUpdateDisplayList(void* const* displays, int32_t count)
{
    const auto listed = [&](void* handle) {
        for (int32_t i = 0; i < count; ++i)
            if (displays[i] == handle)
                return true;
        return false;
    };
    for (int32_t i = 0; i < s_DisplayCount; ++i)
        if (s_Displays[i].nativeDisplay != nullptr && !listed(s_Displays[i].nativeDisplay))
            s_Displays[i] = {};
    for (int32_t n = 0; n < count; ++n)
    {
        void* handle = displays[n];
        // A null handle counts as present and is skipped, as null marks a hole. A handle listed
        // twice is found on its second turn and stored once.
        bool present = handle == nullptr;
        for (int32_t i = 0; i < s_DisplayCount && !present; ++i)
            present = s_Displays[i].nativeDisplay == handle;
        if (present)
            continue;
        int32_t slot = -1;
        for (int32_t i = 0; i < s_DisplayCount && slot < 0; ++i)
            if (s_Displays[i].nativeDisplay == nullptr)
                slot = i;
        // The table grows only when no hole was found. Once all 8 slots are taken, further
        // displays are ignored.
        if (slot < 0 && s_DisplayCount < kMaxDisplays)
            slot = s_DisplayCount++;
        if (slot >= 0)
            s_Displays[slot] = {handle, 0, 0};
    }
    // Surviving displays lose their activation too, so the next IOSActivateDisplay asks the shell
    // for their size again.
    for (int32_t i = 0; i < s_DisplayCount; ++i)
        s_DisplayActivated[i] = false;
    SetDisplayListChanged();
}

int32_t IOSGetDisplayCount() { return s_DisplayCount; }

// Returns null for an index outside the table or a hole. The result points into the table itself,
// so after a later list update the same record may describe another display.
IOSDisplayRecord* IOSActivateDisplay(int32_t index)
{
    if (index < 0 || index >= s_DisplayCount || s_Displays[index].nativeDisplay == nullptr)
        return nullptr;
    // The shell is asked for the size once per activation. Without a displaySize callback the
    // stored size stays as it is, 0 x 0 for a new display.
    if (!s_DisplayActivated[index])
    {
        s_DisplayActivated[index] = true;
        if (s_Shell.displaySize != nullptr)
            s_Shell.displaySize(s_Displays[index].nativeDisplay, &s_Displays[index].renderingWidth,
                                &s_Displays[index].renderingHeight);
    }
    return &s_Displays[index];
}

void IOSClearDisplayActivation(void* nativeDisplay)
{
    for (int32_t i = 0; i < s_DisplayCount; ++i)
        if (s_Displays[i].nativeDisplay == nativeDisplay)
            s_DisplayActivated[i] = false;
}

// Empties the table without marking the list as changed, unlike IOSUpdateDisplayList.
void IOSResetDisplayList()
{
    s_DisplayCount = 0;
    for (int32_t i = 0; i < kMaxDisplays; ++i)
    {
        s_Displays[i] = {};
        s_DisplayActivated[i] = false;
    }
}

void IOSSendDisplayListToScripts()
{
    if (GetMonoManagerIfExists() == nullptr)
        return;
    ScriptingMethodPtr method = GetCoreScriptingClasses().display_RecreateDisplayList;
    if (method == nullptr)
        return;  // the engine assembly's Display class comes with the display area
    // Holes are included as null pointers, so an index in the script array equals the slot index
    // here. The 8 is the byte size of a 64-bit IntPtr and has to match the stride used in the loop
    // below.
    ScriptingArrayPtr array = ScriptingArray::New(Scripting::FindCorlibClass("System", "IntPtr"), 8, s_DisplayCount);
    if (array == nullptr)
        return;
    for (int32_t i = 0; i < s_DisplayCount; ++i)
        *static_cast<void**>(ScriptingArray::ElementAddress(array, i, 8)) = s_Displays[i].nativeDisplay;
    ScriptingInvocation invocation(method);
    invocation.AddArray(array);
    invocation.Invoke();
}

void IOSNotifyDisplaysChanged()
{
    if (GetMonoManagerIfExists() == nullptr)
        return;
    // The list is rebuilt before the event fires, so its handlers see the new displays.
    IOSSendDisplayListToScripts();
    if (ScriptingMethodPtr method = GetCoreScriptingClasses().display_FireDisplaysUpdated)
    {
        ScriptingInvocation invocation(method);
        invocation.Invoke();
    }
}

// Copies the whole table; a null member means the shell does not want that call, and each use
// tests for it.
void SetShellCallbacks(const ShellCallbacks& callbacks) { s_Shell = callbacks; }

void IOSNotifyFramerateChange(int32_t rate)
{
    // Passes the rate on as received; the cap and the default of 30 are applied only in
    // IOSGetTargetFrameRate.
    if (s_Shell.framerateChange != nullptr)
        s_Shell.framerateChange(rate);
}
