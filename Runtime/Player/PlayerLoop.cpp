/*
 * Runs one frame of the player by walking a fixed order of function-pointer slots, and supplies
 * the stages for 48 of them. InstallPlayerStages writes those stages into PlayerLoopSlots;
 * PlayerLoop then calls whatever the table holds and passes over empty entries. Stages take no
 * arguments and communicate through the frame-state variables and the engine's managers. Drawing
 * and presenting are separate steps: RenderFrame draws at slot 90, and the image is presented
 * either by EndOfFrame at slot 94 or by PresentPreviousFrame at slot 16 of the next frame. The
 * device's present timing and two flags decide which.
 */
#include "Runtime/Player/PlayerLoop.h"

#include "Runtime/Camera/CustomRenderTexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RendererTransformSync.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Player/LogoSplash.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/TimeAndInput/InputManager.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/GameCenter/GameCenterResults.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Procedural/SubstanceSystem.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Textures/ScreenManager.h"

constinit PlayerLoopFunction PlayerLoopSlots[kPlayerLoopSlotCount] = {};

namespace
{
constinit bool s_InPlayerLoop = false;
constinit bool s_FramePlaying = false;
// Incremented before slot 0 runs, so the stages of the first frame already read 1.
constinit int32_t s_FrameCount = 0;
constinit bool s_FrameRenderingEnabled = true;
// True while a drawn image still has to be presented: RenderFrame sets it, PresentFrame clears it,
// and slot 16 tests it.
constinit bool s_FrameAwaitingPresent = true;
// A one-shot request to present in the same frame's EndOfFrame under present timing 0. It starts
// true, so the first frame to reach that stage does not wait for the next frame's slot 16.
constinit bool s_FramePresentRequested = true;
constinit int32_t s_TargetFrameRate = -1;
constinit int32_t s_PlayerPauseState = 0;
constinit TargetFrameRateObserver s_FrameRateObserver = nullptr;
// The input manager's text-field state as seen at slot 49, kept until slot 101 compares it with
// the state at that time.
constinit bool s_InputResetFlagAtLatch = false;
constinit PlayerLoopFunction s_HostEvents = nullptr;
constinit PlayerLoopFunction s_HostRequests = nullptr;
constinit PlayerLoopFunction s_HostMessages = nullptr;

inline void CallSlot(int32_t slot)
{
    // The pointer is copied before the test, so a stage may clear or replace its own slot while it
    // runs; the change counts from the next call.
    if (PlayerLoopFunction function = PlayerLoopSlots[slot])
        function();
}

inline void CallSlots(int32_t first, int32_t last)
{
    for (int32_t slot = first; slot <= last; ++slot)
        CallSlot(slot);
}

// Clears the guard on every way out, an exception included.
struct RecursionGuard
{
    // The guard is constructed after PlayerLoop has tested the flag. A nested call therefore
    // returns without creating one, and cannot clear the flag that the outer call still relies on.
    RecursionGuard() { s_InPlayerLoop = true; }
    ~RecursionGuard() { s_InPlayerLoop = false; }
};

void RunDelayedCalls(uint32_t mode)
{
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->Update(mode);
}

bool HasDevice() { return IsGfxDevice(); }
}  // namespace

void PlayerLoop()
{
    if (s_InPlayerLoop)
    {
        ErrorString("An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. "
                    "Please contact Customer Support with a sample project so that we can reproduce the problem and "
                    "troubleshoot it.");
        return;
    }
    RecursionGuard guard;
    // The playing flag is sampled once per frame. Stages that ask GetFramePlayingFlag get the same
    // answer throughout, even if a script changes the global flag halfway.
    s_FramePlaying = GetPlayingFlag();
    ++s_FrameCount;

    CallSlot(0);
    CallSlot(1);
    // Slot 3 runs ahead of slot 2. Slot numbers are identifiers and the order of these calls is
    // what counts, so the exceptions here and below must survive any merging into ranges.
    CallSlot(3);
    CallSlot(2);
    CallSlots(4, 33);

    // The fixed steps of the frame: the block repeats for as long as StepFixed grants another
    // step, which may be not at all. Slot 46 comes second in each step, ahead of 35 to 45.
    while (TimeManagerServices::StepFixed())
    {
        CallSlot(34);
        CallSlot(46);
        CallSlots(35, 45);
    }

    CallSlot(47);
    CallSlot(48);
    CallSlot(49);
    CallSlot(50);
    CallSlot(55);
    CallSlots(51, 54);
    CallSlots(56, 69);
    // Slots 74 and 75 come before 70 to 72, so the delayed calls after the late update (75) have
    // run by the time the canvases are prepared at slot 71.
    CallSlot(74);
    CallSlot(75);
    CallSlot(108);
    CallSlot(76);
    CallSlot(70);
    CallSlot(71);
    CallSlot(72);
    CallSlots(77, 86);
    CallSlot(73);
    CallSlot(87);
    CallSlot(88);
    CallSlot(89);
    CallSlot(109);
    CallSlots(90, 95);
    // Slot 107 follows directly on 95, after EndOfFrame's present at 94 and before
    // ApplyScreenChanges at 97. Slot 96 is left out on purpose: VRPostPresent calls it from slot
    // 107, and adding it to a range here would run it twice.
    CallSlot(107);
    CallSlots(97, 106);
}

// ---------------------------------------------------------------------------------------------
// Frame state

bool GetFramePlayingFlag() { return s_FramePlaying; }
int32_t GetPlayerLoopFrameCount() { return s_FrameCount; }

DelayedCallClock PlayerLoopFrameClock()
{
    // Without a time manager time stands still and only frames count.
    const TimeManager* time = GetTimeManagerIfExists();
    if (time == nullptr)
        return DelayedCallClock{0.0, 0.0, 0.0, s_FrameCount};
    return DelayedCallClock{time->GetFixedTime(), time->GetDynamicTime(), time->GetCurTime(), s_FrameCount};
}
bool GetFrameRenderingEnabled() { return s_FrameRenderingEnabled; }
void SetFrameRenderingEnabled(bool enabled) { s_FrameRenderingEnabled = enabled; }
bool GetFrameAwaitingPresent() { return s_FrameAwaitingPresent; }
void SetFrameAwaitingPresent(bool awaiting) { s_FrameAwaitingPresent = awaiting; }
bool GetFramePresentRequested() { return s_FramePresentRequested; }
void SetFramePresentRequested(bool requested) { s_FramePresentRequested = requested; }
int32_t GetTargetFrameRate() { return s_TargetFrameRate; }
void SetTargetFrameRate(int32_t frameRate)
{
    // The rate is stored first, so an observer that reads GetTargetFrameRate sees the new value.
    // The observer is called even when the rate has not changed, but one installed later is not
    // told the current rate.
    s_TargetFrameRate = frameRate;
    if (s_FrameRateObserver != nullptr)
        s_FrameRateObserver(frameRate);
}
int32_t GetPlayerPauseState() { return s_PlayerPauseState; }
void SetPlayerPauseState(int32_t state) { s_PlayerPauseState = state; }
void SetTargetFrameRateObserver(TargetFrameRateObserver observer) { s_FrameRateObserver = observer; }

void SetPlayerLoopDisplayHook(PlayerLoopDisplayHook hook)
{
    // The table has a single pointer type, so the hook is stored under a cast. RenderFrame casts
    // it back before the call; calling it through CallSlot or CallHook would use the wrong
    // signature.
    PlayerLoopSlots[kPlayerLoopHookDisplayCanvases] = reinterpret_cast<PlayerLoopFunction>(hook);
}
void SetPlayerLoopHostRequestsHook(PlayerLoopFunction hostRequests)
{
    s_HostRequests = hostRequests;
}

void SetPlayerLoopHostHooks(PlayerLoopFunction processEvents, PlayerLoopFunction deliverMessages)
{
    s_HostEvents = processEvents;
    s_HostMessages = deliverMessages;
}

void SetPlayerLoopDisplayGUIHook(PlayerLoopDisplayGUIHook hook)
{
    PlayerLoopSlots[kPlayerLoopHookDisplayGUI] = reinterpret_cast<PlayerLoopFunction>(hook);
}

// ---------------------------------------------------------------------------------------------
// The player's stages. Stages whose owner does not exist yet (render manager, quality settings,
// procedural materials, ...) do nothing until it lands.

namespace PlayerLoopStages
{
namespace
{
void CallHook(int32_t hook)
{
    if (PlayerLoopFunction function = PlayerLoopSlots[hook])
        function();
}

// Slot 0: the cameras' previous matrices, then the frame's time.
void BeginFrame()
{
    UpdateCameraMotionVectors();
    TimeManagerServices::Update();
}
void ApplyTextureQuality() {}
void Empty() {}
void JobQueueTick()
{
    if (BackgroundWorker* worker = GetBackgroundWorker())
        worker->ExecuteMainThreadJobs();
}
void UpdateCursorInsideScreen()
{
    if (IsBatchMode())
        return;
    InputManager* input = GetInputManagerIfExists();
    if (input == nullptr)
        return;
    ScreenManager& screen = GetScreenManager();
    const Vector2f& position = input->GetMousePosition();
    // Both edges are inclusive: at a width of 1920, x = 0 and x = 1920 count as inside and x = -1
    // does not. In batch mode or without an input manager the earlier answer stays in place.
    screen.SetCursorInsideScreen(position.x >= 0.0f && position.y >= 0.0f &&
                                 position.x <= static_cast<float>(screen.GetWidth()) &&
                                 position.y <= static_cast<float>(screen.GetHeight()));
}
void PresentPreviousFrame()
{
    if (IsBatchMode() || !HasDevice())
        return;
    // With timing 0 a frame is normally presented here, at the start of the next one. The flag
    // keeps out a frame that EndOfFrame has already presented or that ApplyScreenChanges has
    // withdrawn.
    if (CurrentGraphicsDevice().GetPresentTiming() == 0 && GetFrameAwaitingPresent())
        PresentFrame();
}
void ResetFrameStatsEarly()
{
    // The statistics restart just after the point where the image is presented: here, behind slot
    // 16, for timing 0, and in ResetFrameStats at slot 106 for timing 1.
    if (HasDevice() && CurrentGraphicsDevice().GetPresentTiming() == 0)
        CurrentGraphicsDevice().ResetFrameStats();
}
void UpdateHostRequests()
{
    if (s_HostRequests != nullptr)
        s_HostRequests();
}
// Streamed textures upload within the frame's slice before the loads integrate.
void UpdatePreloading()
{
    UpdateAsyncUploads();
    GetPreloadManager().UpdatePreloading();
}
void UpdateRenderNodeQueue() {}
void ReleaseTemporaryTextures() { CallHook(kPlayerLoopHookTextRendering); }
void UpdateInputAxes()
{
    InputManager* input = GetInputManagerIfExists();
    if (input != nullptr && GetFramePlayingFlag())
        input->ProcessInput();
}
void RunDelayedCallsEarly() { RunDelayedCalls(kRunStartupFrame); }
void ProcessHostEvents()
{
    if (s_HostEvents != nullptr)
        s_HostEvents();
}
void FixedUpdateScripts()
{
    if (GetFramePlayingFlag() && BehaviourManagersExist())
        GetFixedBehaviourManager().Update();
}
void RunDelayedCallsFixed()
{
    if (GetFramePlayingFlag())
        RunDelayedCalls(kRunFixedFrameRate);
}
void LatchInputResetFlag()
{
    const InputManager* input = GetInputManagerIfExists();
    s_InputResetFlagAtLatch = input != nullptr && input->GetTextFieldInput();
}
void InvokeScriptFrameHook() {}
void UpdateScripts()
{
    if (BehaviourManagersExist())
        GetBehaviourManager().Update();
}
// This mode is run twice in a frame, here after the scripts' Update and again at slot 75 after
// their LateUpdate.
void RunDelayedCallsAfterUpdate() { RunDelayedCalls(kRunDynamicFrameRate); }
void NetworkUpdate()
{
    if (!GetFramePlayingFlag())
        return;
    if (Object* manager = GetGameManagerIfExists(kNetworkManager))
        static_cast<GameManager*>(manager)->ManagerUpdate();
}
void MasterServerUpdate()
{
    if (!GetFramePlayingFlag())
        return;
    if (Object* manager = GetGameManagerIfExists(kMasterServerInterface))
        static_cast<GameManager*>(manager)->ManagerUpdate();
}
void LateUpdateScripts()
{
    if (BehaviourManagersExist())
        GetLateBehaviourManager().Update();
}
void VRLateUpdate() { CallHook(kPlayerLoopHookVRLate); }
void CanvasBeforeRender()
{
    CallHook(kPlayerLoopHookCanvasBeforeRenderBegin);
    CallHook(kPlayerLoopHookCanvasBeforeRenderEnd);
}
void RunDelayedCallsAfterLateUpdate() { RunDelayedCalls(kRunDynamicFrameRate); }
// The generation system's frame step, when procedural materials made one.
void UpdateProceduralMaterials()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->Update(false);
}
// The custom render textures, once a frame while rendering runs on a valid device.
void UpdateTexturesForTime()
{
    CustomRenderTextureManager* manager = GetCustomRenderTextureManager();
    const TimeManager* time = GetTimeManagerIfExists();
    // The order of the tests matters: HasDevice must hold before CurrentGraphicsDevice is used in
    // the last one.
    if (manager == nullptr || time == nullptr || !HasDevice() || !GetFrameRenderingEnabled() ||
        !CurrentGraphicsDevice().IsValidState())
        return;
    manager->Update(time->GetFrameCount(), time->GetDeltaTime(), false);
}
void RenderLoopPostUpdate() { RenderManager::UpdateAllRenderers(); }
void DeliverHostMessages()
{
    if (s_HostMessages != nullptr)
        s_HostMessages();
}
void CanvasFrame()
{
    // The begin hook has the higher number, 114 against 113, so these two must be called by name
    // and not as an ascending range.
    CallHook(kPlayerLoopHookCanvasFrameBegin);
    CallHook(kPlayerLoopHookCanvasFrameEnd);
}
void Render()
{
    // Passing false leaves the device frame open and the image unpresented, so the calls at slot
    // 92 still run before EndOfFrame closes it.
    if (GetFrameRenderingEnabled() && !IsBatchMode())
        RenderFrame(false);
}
// Nothing draws in batch mode, so the cameras' one-frame renderers are dropped here.
void ResetCamerasInBatchMode()
{
    if (GetFrameRenderingEnabled() && IsBatchMode())
        if (RenderManager* manager = GetRenderManager())
            manager->ClearCameraIntermediateRenderers();
}
void RunDelayedCallsForRender()
{
    if (!GetFrameRenderingEnabled())
        return;
    // This runs in batch mode too, since the test above looks at the rendering flag alone;
    // end-of-frame calls do not depend on an image having been drawn.
    RunDelayedCalls(kEndOfFrame);
    CallHook(kPlayerLoopHookVRDelayed);
}
void CaptureScreenshots() {}
void EndOfFrame()
{
    if (!GetFrameRenderingEnabled() || IsBatchMode() || !HasDevice())
        return;
    GfxDevice& device = CurrentGraphicsDevice();
    const int32_t timing = device.GetPresentTiming();
    if (device.IsInsideFrame())
        device.EndFrame();
    // Timing 1 presents here every time. Timing 0 does so only on request, and otherwise leaves
    // the image to slot 16 of the next frame. Any other value ends the device frame without
    // presenting it here.
    if (timing == 1 || (timing == 0 && GetFramePresentRequested()))
        PresentFrame();
    // The request is used up whichever branch was taken. The early return above leaves it
    // standing, so it survives frames that are not rendered.
    SetFramePresentRequested(false);
}
// The render manager's end of frame: the renderer scene's became-invisible messages, then the
// renderer changes queued while it was locked, then the global intermediate renderers dropped.
void ClearRenderCaches()
{
    if (RendererScene* scene = GetRendererSceneIfExists())
    {
        scene->EndFrame();
        scene->TruncateIntermediateRenderers(0);   // the global one-frame renderers
    }
}
void VRPostPresent()
{
    if (GetFrameRenderingEnabled())
        CallHook(kPlayerLoopSlotVRPostPresent);
}
// A resolution a script asked for is applied here; the frame drawn at the old size is not
// presented, the next one is.
void ApplyScreenChanges()
{
    if (!GetScreenManager().ApplyPendingResolution())
        return;
    // Example with timing 0: the resolution changes at slot 97 of frame 10. Slot 16 of frame 11
    // finds nothing awaiting and skips the old image; frame 11 is drawn at the new size, and its
    // own EndOfFrame presents it because of the request.
    SetFrameAwaitingPresent(false);
    SetFramePresentRequested(true);
}
void ResetInputFrame()
{
    if (InputManager* input = GetInputManagerIfExists())
        input->InputEndFrame();
}
// The GUI and scripts had their chance at the queued events.
void ProcessGUIEvents()
{
    // Whatever is left is dropped, so an event that nobody used does not reappear in the next
    // frame.
    if (GUIEventManager* queue = GetGUIEventManagerIfExists())
        queue->Clear();
}
void MaterialMaintenance() {}
// A text field that took keyboard focus during the frame drops the keys held before it.
void ResetInputIfRequested()
{
    InputManager* input = GetInputManagerIfExists();
    // Only the change from off to on since slot 49 triggers the reset. A field that already had
    // focus then keeps its input, which would otherwise be wiped every frame during typing.
    if (input != nullptr && input->GetTextFieldInput() && !s_InputResetFlagAtLatch)
        input->ResetInputAxes();
}
// The managed finalizers of the frame run here too, at this one point of the main thread: a
// dropped operation handle, for one, releases its native operation.
void AllocatorFrameMaintenance()
{
    GetMemoryManager().RunFrameMaintenance(false);
    Scripting::RunPendingFinalizers();
}
// The social gaming service's answers reach the scripts here, one per frame.
void GameCenterCallbacks() { DeliverOneGameCenterResult(); }
void ResetFrameStats()
{
    if (HasDevice() && CurrentGraphicsDevice().GetPresentTiming() == 1)
        CurrentGraphicsDevice().ResetFrameStats();
}

struct StageEntry
{
    int32_t slot;
    PlayerLoopFunction function;
};

// Entries must stand in the same order as kPlayerStageSlots. A new stage needs its slot added
// there and the count of 48 raised in both arrays and in the check below.
constexpr StageEntry kPlayerStages[48] = {
    {0, &BeginFrame},
    {1, &ApplyTextureQuality},
    {7, &Empty},
    {12, &JobQueueTick},
    {13, &UpdateCursorInsideScreen},
    {15, &Empty},
    {16, &PresentPreviousFrame},
    {17, &ResetFrameStatsEarly},
    {18, &UpdateHostRequests},
    {19, &UpdatePreloading},
    {20, &UpdateRenderNodeQueue},
    {21, &ReleaseTemporaryTextures},
    {24, &UpdateInputAxes},
    {27, &RunDelayedCallsEarly},
    {29, &ProcessHostEvents},
    {34, &Empty},
    {37, &FixedUpdateScripts},
    {44, &RunDelayedCallsFixed},
    {49, &LatchInputResetFlag},
    {51, &InvokeScriptFrameHook},
    {56, &UpdateScripts},
    {58, &RunDelayedCallsAfterUpdate},
    {63, &NetworkUpdate},
    {64, &MasterServerUpdate},
    {68, &LateUpdateScripts},
    {69, &VRLateUpdate},
    {71, &CanvasBeforeRender},
    {75, &RunDelayedCallsAfterLateUpdate},
    {79, &UpdateProceduralMaterials},
    {80, &UpdateTexturesForTime},
    {81, &RenderLoopPostUpdate},
    {84, &DeliverHostMessages},
    {89, &CanvasFrame},
    {90, &Render},
    {91, &ResetCamerasInBatchMode},
    {92, &RunDelayedCallsForRender},
    {93, &CaptureScreenshots},
    {94, &EndOfFrame},
    {95, &ClearRenderCaches},
    {97, &ApplyScreenChanges},
    {98, &ResetInputFrame},
    {99, &ProcessGUIEvents},
    {100, &MaterialMaintenance},
    {101, &ResetInputIfRequested},
    {104, &AllocatorFrameMaintenance},
    {105, &GameCenterCallbacks},
    {106, &ResetFrameStats},
    {107, &VRPostPresent},
};

constexpr bool StagesMatchSlotList()
{
    // The comparison goes position by position, so a wrong order or a duplicate fails as well.
    // With one entry too few, the last element would be zero-filled and slot 0 would be compared
    // with 107, which stops the build.
    for (int32_t i = 0; i < 48; ++i)
        if (kPlayerStages[i].slot != kPlayerStageSlots[i])
            return false;
    return true;
}
static_assert(StagesMatchSlotList(), "the stage list fills exactly the player's slots");
}  // namespace

void UpdateCameraMotionVectors()
{
    RenderManager* manager = GetRenderManager();
    if (manager == nullptr || !manager->AnyCameraNeedsMotionVectors())
        return;
    // The renderers advance before the cameras store their matrices, and both are skipped
    // together, so object and camera history stay on the same frame.
    if (RendererTransformSync* sync = RendererTransformSync::Get())
        sync->AdvanceFrame();
    manager->UpdateCameraPreviousMatrices();
}

void InstallPlayerStages()
{
    // Whatever a slot held before is overwritten, while slots outside the list keep the stages
    // that modules put there.
    for (const StageEntry& stage : kPlayerStages)
        PlayerLoopSlots[stage.slot] = stage.function;
}

void ClearAllSlots()
{
    for (PlayerLoopFunction& slot : PlayerLoopSlots)
        slot = nullptr;
}

void RenderFrame(bool present)
{
    if (!HasDevice())
        return;
    GfxDevice& device = CurrentGraphicsDevice();
    // Recovery may take several rounds: a true result from HandleInvalidState means the state is
    // tested again, false gives up on this frame. Giving up leaves the awaiting flag as it was,
    // since nothing new was drawn.
    while (!device.IsValidState())
    {
        if (!device.HandleInvalidState())
        {
            LogString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
            return;
        }
    }
    // Cameras that render into textures come first, then each display's cameras by depth.
    RenderManager* manager = GetRenderManager();
    if (manager != nullptr)
        manager->RenderOffscreenCameras();
    // The offscreen cameras may leave their own target bound, so the render target is reset before
    // the display's cameras draw.
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    // A device frame may already be open at this point, and it must not be begun a second time.
    if (!device.IsInsideFrame())
        device.BeginFrame();
    // Shaders whose variants failed while the last frame drew are re-checked or replaced now.
    Shader::ProcessQueuedShaders();
    // Only display 0 renders on this platform.
    device.SetDisplayTarget(0);
    if (manager != nullptr)
        manager->RenderCameras(0, nullptr);
    // Canvases draw after the cameras and the GUI after the canvases, so each lies on top of the
    // one before. The cast restores the type the hook had when it was stored.
    if (PlayerLoopSlots[kPlayerLoopHookDisplayCanvases] != nullptr)
        reinterpret_cast<PlayerLoopDisplayHook>(PlayerLoopSlots[kPlayerLoopHookDisplayCanvases])(0);
    if (PlayerLoopSlots[kPlayerLoopHookDisplayGUI] != nullptr)
        reinterpret_cast<PlayerLoopDisplayGUIHook>(PlayerLoopSlots[kPlayerLoopHookDisplayGUI])(0, 0);
    DrawFrameOverlays();
    device.SyncAsyncJobs(nullptr);
    // This must come before the present below: PresentFrame clears the flag, and setting it
    // afterwards would make slot 16 present the same image again.
    SetFrameAwaitingPresent(true);
    if (present)
    {
        device.EndFrame();
        PresentFrame();
    }
    device.SetDisplayTarget(0);
}

void PresentFrame()
{
    if (!HasDevice())
        return;
    GfxDevice& device = CurrentGraphicsDevice();
    device.SetInvertProjectionMatrix(false);
    device.PresentFrame(-1);
    // The frame's dynamic geometry is done with: the next frame's chunks reuse its buffers (and
    // handles of this frame stop being current) instead of each chunk taking a buffer of its own
    // for good.
    static uint32_t s_DynamicGeometryFrame = 0;
    const GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    // Each present needs a new frame value. It comes from the device hook if there is one,
    // otherwise from the local counter, whose first value is 1 and which stands still while the
    // hook supplies the values.
    device.ResetDynamicResources(hooks.dynamicVBOFrameValue != nullptr ? hooks.dynamicVBOFrameValue()
                                                                       : ++s_DynamicGeometryFrame);
    SetFrameAwaitingPresent(false);
}
}  // namespace PlayerLoopStages
