/*
 * Runs the engine side of a headset plug-in: callbacks and events pass through VRDeviceState,
 * while the rest of the engine reaches the device through one published pointer. Initialize
 * installs static player-loop hooks that look that pointer up, and EnterVRMode starts the session
 * and makes the eye textures. An active frame then goes BeginFrame, BeginEye and EndEye around
 * each eye, PostRender, EndFrame, and its events carry one shared frame index. Plug-in events go
 * straight to onEvent, whereas graphics events go through a replaceable sink. Texture rebuilds are
 * put off to BeginFrame, and a failed one leaves VR mode.
 */
#include "Runtime/VR/VRDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/VR/VREyeRendering.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/VR/EyeTextures.h"
#include "Runtime/VR/VRPlayerServices.h"
#include "Runtime/VR/VRSplashScreen.h"
#include "Runtime/VR/VRTrackedNodes.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/GameObject.h"

namespace
{
VRDevice* g_Device = nullptr;

// The default sink. It looks up the published device at the time of the event, so events sent
// before SetVRDevice or after the device is withdrawn are dropped.
void ForwardToRenderThreadEvent(int32_t code, intptr_t value)
{
    if (g_Device != nullptr)
        g_Device->OnRenderThreadEvent(code, value);
}

VRGraphicsEventSink g_GraphicsSink = ForwardToRenderThreadEvent;
VRPlayerLoopHooks g_Hooks;
VRPlayerServices g_Services;

void SendGraphicsEvent(int32_t code, intptr_t value)
{
    if (g_GraphicsSink != nullptr)
        g_GraphicsSink(code, value);
}

// The hooks are plain function pointers with no context argument, so each one fetches the device
// when it runs. A hook that outlives the published device therefore does nothing.
void HookFixedUpdate()
{
    if (VRDevice* device = GetVRDevice())
        device->FixedUpdate();
}
void HookEarlyUpdate()
{
    if (VRDevice* device = GetVRDevice())
        device->Update();
}
void HookFrameBegin()
{
    if (VRDevice* device = GetVRDevice())
        device->BeginFrame();
}
void HookPostRender()
{
    if (VRDevice* device = GetVRDevice())
        device->PostRender();
}
void HookFrameEnd()
{
    if (VRDevice* device = GetVRDevice())
        device->EndFrame();
}
}  // namespace

std::string VRBoundedName(const char (&name)[kVRNameLength])
{
    // The array need not hold a terminator: strnlen stops at kVRNameLength, so a name filling
    // every byte is still read within bounds.
    return std::string(name, strnlen(name, kVRNameLength));
}

void VRSetName(char (&name)[kVRNameLength], const char* text)
{
    // Clearing the whole array first removes the tail of a longer earlier name and supplies the
    // terminator, since the copy below writes at most kVRNameLength - 1 bytes. Longer text is cut;
    // null leaves an empty name.
    std::memset(name, 0, kVRNameLength);
    if (text != nullptr)
        std::memcpy(name, text, strnlen(text, kVRNameLength - 1));
}

bool VREqualsIgnoringCase(const std::string& a, const std::string& b)
{
    // Folds ASCII letters only and ignores the locale: 'Q' (81) becomes 81 - 65 + 97 = 113, 'q'.
    // Bytes outside A to Z must match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // The loop indexes b by a's length, so unequal sizes have to be turned away first.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

bool VRNameEquals(const char (&name)[kVRNameLength], const std::string& text)
{
    return VREqualsIgnoringCase(VRBoundedName(name), text);
}

void SetVRGraphicsEventSink(VRGraphicsEventSink sink)
{
    g_GraphicsSink = sink;
}

const VRPlayerLoopHooks& GetVRPlayerLoopHooks()
{
    return g_Hooks;
}

void SetVRPlayerServices(const VRPlayerServices& services)
{
    g_Services = services;
}

const VRPlayerServices& GetVRPlayerServices()
{
    return g_Services;
}

intptr_t VRFloatEventValue(float value)
{
    uint32_t bits = 0;
    // Copies the bit pattern instead of converting the number, so 1.0f travels as 0x3F800000 and
    // not as 1. The receiver must turn the bits back into a float the same way.
    std::memcpy(&bits, &value, sizeof(bits));
    return static_cast<intptr_t>(bits);
}

VRDevice* GetVRDevice()
{
    return g_Device;
}

namespace
{
// A camera renders in stereo while the device is in VR mode, unless it renders into a texture.
bool CameraRendersInStereo(const Camera& camera)
{
    return g_Device != nullptr && g_Device->IsActive() && camera.GetTargetTexture() == nullptr;
}

void DrawOcclusionMeshOfDevice(const Rectf& rect)
{
    if (g_Device != nullptr)
        g_Device->DrawOcclusionMesh(rect);
}

// In the render manager's frame: both eyes into the eye textures, then presented.
bool RenderStereoCameraInFrame(Camera& camera)
{
    // False tells the caller that no eyes were rendered, and nothing is presented. g_Device is not
    // tested because SetVRDevice registers this function only together with a device.
    if (!RenderCameraEyes(camera))
        return false;
    g_Device->PresentEyeTextures();
    return true;
}

// The graphics back end's questions about the surfaces of render textures made through the device.
bool CreateEyeSurfaceOfDevice(const RenderSurfaceBase* surface, const VREyeSurfaceSize& size, bool flag,
                              bool* outNotIntermediate, uint32_t* outNativeTexture)
{
    // The manager exists only between CreateEyeTextures and ReleaseEyeTextures. Outside that span
    // the answer is false, meaning the surface was not made here.
    EyeTextureManager* manager = g_Device != nullptr ? g_Device->GetEyeTextureManager() : nullptr;
    return manager != nullptr && manager->CreateEyeTextureSurface(g_Device->GetState(), surface, size, flag,
                                                                  outNotIntermediate, outNativeTexture);
}

bool DestroyEyeSurfaceOfDevice(const RenderSurfaceBase* surface)
{
    EyeTextureManager* manager = g_Device != nullptr ? g_Device->GetEyeTextureManager() : nullptr;
    return manager != nullptr && manager->DestroyEyeTextureSurface(g_Device->GetState(), surface);
}

// SetVREyeSurfaceHooks is given the address of this table, so it has to be a namespace-scope
// object that lasts as long as the program.
const VREyeSurfaceHooks kEyeSurfaceHooks = {CreateEyeSurfaceOfDevice, DestroyEyeSurfaceOfDevice};
}  // namespace

// Stores the pointer without owning it and installs or removes all four rendering hooks with it.
// Shutdown sends graphics events that the default sink can deliver only while the device is still
// published, so withdraw it after Shutdown.
void SetVRDevice(VRDevice* device)
{
    g_Device = device;
    SetVREyeSurfaceHooks(device != nullptr ? &kEyeSurfaceHooks : nullptr);
    Camera::SetStereoEnabledHook(device != nullptr ? CameraRendersInStereo : nullptr);
    Camera::SetStereoOcclusionMeshHook(device != nullptr ? DrawOcclusionMeshOfDevice : nullptr);
    SetStereoCameraRenderer(device != nullptr ? RenderStereoCameraInFrame : nullptr);
}

bool VRScriptSettings::GetEnabled(const VRDevice& device)
{
    return device.GetEnableRequested();
}

namespace
{
// The orientation the screen manager was asked for, else the one it shows.
int32_t CurrentScreenOrientation()
{
    // A requested orientation of 0 counts as no request, and the shown orientation is used
    // instead.
    const ScreenManager& screen = GetScreenManager();
    return screen.GetRequestedOrientation() != 0 ? screen.GetRequestedOrientation() : screen.GetScreenOrientation();
}

// Asks for the orientation unless the screen was asked for it and shows it already.
void RequestScreenOrientation(int32_t orientation)
{
    ScreenManager& screen = GetScreenManager();
    if (screen.GetRequestedOrientation() != orientation || screen.GetScreenOrientation() != orientation)
        screen.RequestOrientation(orientation);
}
}  // namespace

// Keeps a pointer to the descriptor, which must outlive the device. The orientation is read here,
// before Initialize asks for the device's own, so that Shutdown has the earlier one to go back to.
VRDevice::VRDevice(const VRDeviceDescriptor& descriptor)
    : m_Descriptor(&descriptor), m_SavedOrientation(CurrentScreenOrientation())
{
}

// Defined here because the header only forward-declares the types its unique_ptr members delete.
// It does not call Shutdown, so the hooks, audio output and screen orientation are restored only
// if the owner calls that first.
VRDevice::~VRDevice() = default;

void VRDevice::SendEvent(int32_t code, intptr_t value) const
{
    // m_State starts zeroed, so onEvent is null until the plug-in fills it in; events before that
    // are dropped.
    if (m_State.onEvent != nullptr)
        m_State.onEvent(code, value);
}

bool VRDevice::ReadUserPresent() const
{
    // A plug-in without the callback counts as having no user present, and EnterVRMode then never
    // activates the device.
    return m_Descriptor->isUserPresent != nullptr && m_Descriptor->isUserPresent();
}

bool VRDevice::Initialize(bool enable)
{
    // A plug-in without an initialise callback counts as a success. A refusal returns before any
    // hook, audio or orientation change, and m_Initialized stays false, so Shutdown knows there
    // are none to undo.
    if (m_Descriptor->initialize != nullptr && !m_Descriptor->initialize(&m_State, enable))
        return false;
    m_Initialized = true;
    m_EnableRequested = enable;
    // The plug-in gives an offset from 1: on a new device 0.4 sets the scale to 1.4, while 0 falls
    // within SetRenderScale's tolerance and changes nothing.
    SetRenderScale(1.0f + m_State.renderScaleOffset);
    if (m_State.wantsTrackedNodes != 0)
        m_TrackedNodes = std::make_unique<VRTrackedNodes>(m_State);
    g_Hooks.fixedUpdate = HookFixedUpdate;
    g_Hooks.earlyUpdate = HookEarlyUpdate;
    g_Hooks.frameBegin = HookFrameBegin;
    g_Hooks.postRender = HookPostRender;
    g_Hooks.frameEnd = HookFrameEnd;
    ApplyAudioDevices();
    RequestScreenOrientation(kVRScreenOrientation);
    return true;
}

void VRDevice::Shutdown()
{
    // Hooks are cleared only by a device that installed them, so shutting down one that failed to
    // initialise cannot remove another's.
    if (m_Initialized)
        g_Hooks = VRPlayerLoopHooks();
    m_Splash.reset();
    // Leaving VR mode comes before the shutdown events, so the plug-in gets its leave events while
    // its session data and the tracked nodes still exist.
    LeaveVRMode();
    if (IsGfxDevice())
    {
        if (m_State.onRenderThreadEvent != nullptr)
            SendGraphicsEvent(kVRGfxShutdown, 0);
        // Waits for the GPU after the graphics-side shutdown event and before the remaining
        // resources go and the plug-in gets its own shutdown event.
        SyncWithGpu();
    }
    m_TrackedNodes.reset();
    m_EyeTextures.reset();
    ReleaseDistortionMeshes();
    SendEvent(kVREventShutdown, 0);
    if (m_Descriptor->getAudioOutputId != nullptr)
        if (AudioManager* audio = GetAudioManagerIfExists())
            audio->SetOutputDriverByGUID(nullptr);
    // Only an initialised device asked for its orientation; one that never was leaves the screen
    // as the player (or a script) has set it since.
    if (m_Initialized)
        RequestScreenOrientation(m_SavedOrientation);
    m_Initialized = false;
}

void VRDevice::EnterVRMode()
{
    // Entering again while active would make a second set of eye textures over the first.
    if (m_Active)
        return;
    if (m_TrackedNodes)
        m_TrackedNodes->ResetNodes();
    // Presence is read even when entry is then refused, because UpdatePresence compares its next
    // reading with this one.
    m_UserPresent = ReadUserPresent();
    m_State.frameIndex = 0;
    if (!m_EnableRequested || !m_UserPresent)
        return;
    // The graphics side is told first and the GPU waited for, then the session starts, and only
    // then does the plug-in get its enter event. The eye textures come last, so they use any size
    // onSessionStart writes into m_State.
    SendGraphicsEvent(kVRGfxEnterVRMode, 0);
    SyncWithGpu();
    if (m_State.onSessionStart != nullptr)
        m_State.onSessionStart(&m_State);
    SendEvent(kVREventEnterVRMode, 0);
    const bool created = CreateEyeTextures();
    // Set even if the textures failed: LeaveVRMode sends its leave events only while m_Active is
    // true, and the enter events sent above need their counterpart.
    m_Active = true;
    if (!created)
        LeaveVRMode();
}

// Can be called while inactive, as Shutdown does: it still resets the nodes, releases the textures
// and puts the per-frame flags back, but sends no leave events.
void VRDevice::LeaveVRMode()
{
    if (m_TrackedNodes)
        m_TrackedNodes->ResetNodes();
    ReleaseEyeTextures();
    if (IsGfxDevice() && m_Active)
    {
        // The order mirrors entry: graphics side, GPU wait, then the plug-in. The eye textures are
        // already gone by the time either is told.
        SendGraphicsEvent(kVRGfxLeaveVRMode, 0);
        SyncWithGpu();
        SendEvent(kVREventLeaveVRMode, 0);
        m_Active = false;
    }
    m_Active = false;
    m_EyeTexturesEnabled = true;
    m_FirstEyeOfFrame = true;
    m_CurrentEye = -1;
}

// Unlike LeaveVRMode, this does nothing at all on an inactive device.
void VRDevice::Deactivate()
{
    if (m_Active)
        LeaveVRMode();
}

void VRDevice::SyncWithGpu()
{
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        // Waits on a fence inserted just now, so the CPU stalls until the work submitted before it
        // is done. The plug-in gets its sync event even without a graphics device.
        device.WaitOnCPUFence(device.InsertCPUFence());
    }
    SendEvent(kVREventGpuSync, 0);
}

bool VRDevice::CreateEyeTextures()
{
    // Without the service the path is 0, which gives separate textures. The array layout needs
    // both path 3 and the plug-in's flag.
    const int32_t path = g_Services.stereoRenderingPath != nullptr ? g_Services.stereoRenderingPath() : 0;
    // Single-pass paths need graphics capabilities this player does not report yet: every path
    // renders into separate eye textures.
    const int32_t layout = path == 3 && (m_State.eyeTextureFlags & kVREyeFlagArrayInMode3) != 0
                               ? kVREyeLayoutArray
                               : kVREyeLayoutSeparate;
    const bool srgb = GetActiveColorSpace() == 1;
    // A device that asks for no eye textures is a success, not a failure, so EnterVRMode keeps it
    // active.
    if (m_State.eyeTextureCount == 0)
        return true;
    // Works on a copy so that the fallback size never reaches m_State. The plug-in's zero stays in
    // place, and each later creation reads the screen size afresh.
    VRDeviceState description = m_State;
    if (description.eyeTextureWidth == 0 || description.eyeTextureHeight == 0)
    {
        // Each eye gets half the screen's width and its full height: a 2560 x 1440 screen gives
        // 1280 x 1440. If either size is zero, both are replaced.
        description.eyeTextureWidth = GetScreenManager().GetWidth() / 2;
        description.eyeTextureHeight = GetScreenManager().GetHeight();
    }
    if (!m_EyeTextures)
        m_EyeTextures = std::make_unique<EyeTextureManager>();
    m_EyeTextures->Configure(layout, srgb, 1);
    m_EyeTextures->SetDescription(description);
    const bool created = m_EyeTextures->CreateTextures(m_RenderScale);
    SyncWithGpu();
    return created;
}

void VRDevice::ReleaseEyeTextures()
{
    // The GPU is waited for only when textures were really destroyed. The manager goes too, so the
    // next CreateEyeTextures configures a new one.
    if (m_EyeTextures && m_EyeTextures->DestroyTextures())
        SyncWithGpu();
    m_EyeTextures.reset();
}

void VRDevice::SetRenderScale(float scale)
{
    if (std::fabs(m_RenderScale - scale) <= 1e-6f)
        return;
    // An estimate of 0 means the textures would not fit, so the old scale is kept. The check needs
    // existing textures; without them the scale is stored and first tried when they are created.
    if (m_EyeTextures && m_EyeTextures->HasTextures() && m_EyeTextures->EstimateMemory(scale) == 0)
    {
        const core::string text =
            Format("The Requested Render Scale: %f, is too large. Not enough memory to allocate Eye Textures. "
                   "VRSettings.renderScale reverted to %f.",
                   scale, m_RenderScale);
        ReportMessage(text.c_str(), 0, "", 0, kLogModeWarning, 0);
        return;
    }
    m_RenderScale = scale;
    if (m_Active)
    {
        SendEvent(kVREventRenderScale, VRFloatEventValue(scale));
        // The textures may be in use by the current frame, so they are replaced at the next
        // BeginFrame. An inactive device needs no rebuild, as CreateEyeTextures reads
        // m_RenderScale.
        m_RebuildEyeTextures = true;
    }
}

void VRDevice::SetRenderViewportScale(float scale)
{
    // The flag is false from a frame's first BeginEye until PostRender, so all eyes of one frame
    // share one viewport scale.
    if (!m_FirstEyeOfFrame)
    {
        ReportMessage("Cannot change renderViewportScale while cameras are rendering!", 0, "", 0, kLogModeError, 0);
        return;
    }
    // Clamping comes before the comparison: asking for 1.7 when the scale is already 1.0 gives 1.0
    // and sends no event.
    scale = std::clamp(scale, 0.0f, 1.0f);
    if (std::fabs(m_RenderViewportScale - scale) <= 1e-6f)
        return;
    m_RenderViewportScale = scale;
    SendEvent(kVREventViewportScale, VRFloatEventValue(scale));
}

void VRDevice::Update()
{
    // Tracked nodes are updated outside VR mode too, so controllers keep working; cameras and
    // audio are handled only while active.
    if (!m_Active && !m_TrackedNodes)
        return;
    SendEvent(kVREventUpdate, m_State.frameIndex);
    if (m_TrackedNodes)
    {
        m_TrackedNodes->UpdateNodes();
        m_TrackedNodes->UpdateControllers();
    }
    if (!m_Active)
        return;
    MoveTrackedCameras();
    if (AudioDevicesChanged())
        ApplyAudioDevices();
}

void VRDevice::MoveTrackedCameras()
{
    // Without tracked nodes, cameras keep the transforms the scene gave them.
    if (!m_TrackedNodes)
        return;
    for (Camera* camera : Camera::GetAllCameras())
    {
        if (camera == nullptr || camera->GetTargetEye() == 0)
            continue;
        Transform* transform = static_cast<Transform*>(camera->GetGameObject().GetTransform());
        if (transform == nullptr)
            continue;
        const int32_t id = transform->GetInstanceID();
        // The camera is registered before its pose is asked for, since both queries pass its
        // transform's id. The local position and rotation are overwritten here, in Update and
        // again in BeginFrame, so other code's writes to them do not last.
        m_TrackedNodes->TrackCamera(id);
        transform->SetLocalPosition(m_TrackedNodes->GetNodePosition(kVRCenterEyeNode, id));
        transform->SetLocalRotation(m_TrackedNodes->GetNodeRotation(kVRCenterEyeNode, id));
    }
}

float VRDevice::GetStereoSeparation() const
{
    return m_TrackedNodes ? m_TrackedNodes->GetInterEyeDistance() : 0.064f;
}

void VRDevice::FixedUpdate()
{
    if (m_Active)
        SendEvent(kVREventFixedUpdate, 0);
}

void VRDevice::BeginFrame()
{
    if (!m_Active)
        return;
    // Fence mode 2: the fence the last frame's end inserted is waited for here, just before this
    // frame's rendering starts, and the plug-in told.
    if (m_State.fenceMode == 2)
    {
        if (m_FencePending && IsGfxDevice())
            GetGfxDevice().WaitOnCPUFence(m_PendingFence);
        m_FencePending = false;
        SendEvent(kVREventGpuSync, 0);
    }
    SendGraphicsEvent(kVRGfxBeginFrame, m_State.frameIndex);
    SendEvent(kVREventBeginFrame, m_State.frameIndex);
    // Clears the request first, so a failed rebuild is not tried every frame. While the textures
    // are switched off the request is dropped without loss: UpdateDevicePause creates them later
    // at the current render scale.
    if (m_RebuildEyeTextures)
    {
        m_RebuildEyeTextures = false;
        if (m_EyeTexturesEnabled)
        {
            ReleaseEyeTextures();
            if (!CreateEyeTextures())
            {
                // Without eye textures there is nothing to render into, so the device leaves VR
                // mode and this frame gets no begin-frame-done event.
                LeaveVRMode();
                return;
            }
        }
    }
    // Comes after the rebuild because that may have replaced the manager, and the new one needs
    // this frame's set selected.
    if (m_EyeTextures)
        m_EyeTextures->SelectFrameSet(m_State.frameIndex);
    // Poses are read a second time, closer to rendering than Update's reading, and the cameras
    // moved again to match.
    if (m_TrackedNodes)
        m_TrackedNodes->UpdateNodes();
    MoveTrackedCameras();
    SendEvent(kVREventBeginFrameDone, 0);
}

void VRDevice::BeginEye(Camera* camera, int32_t eye, int32_t mode)
{
    if (!m_Active)
        return;
    // Runs once per frame, at whichever eye comes first, and is armed again by PostRender. The
    // scale is sent to both the plug-in and the graphics side, even if it has not changed.
    if (m_FirstEyeOfFrame)
    {
        m_FirstEyeOfFrame = false;
        SendEvent(kVREventViewportScale, VRFloatEventValue(m_RenderViewportScale));
        SendEvent(kVREventFirstEye, m_State.frameIndex);
        SendGraphicsEvent(kVRGfxViewportScale, VRFloatEventValue(m_RenderViewportScale));
        SendGraphicsEvent(kVRGfxFirstEye, m_State.frameIndex);
    }
    m_CurrentEye = eye;
    GfxDevice* device = IsGfxDevice() ? &CurrentGraphicsDevice() : nullptr;
    if (device != nullptr)
        device->SetStereoEyeIndex(eye);
    // Separate eye textures: the camera stack renders into this eye's; the stereo back buffer: the
    // device selects the back buffer of the eye index just set.
    if (camera != nullptr && m_State.eyeTextureCount >= 1)
    {
        if (CameraStackState* stack = GetCurrentCameraStackState())
            stack->SetEyeIndex(eye);
    }
    else if (UsesStereoBackBuffer() && device != nullptr)
        device->SetStereoEyeTarget(true);
    // The eye viewport is worked out from the camera's own rectangle for every eye, so the
    // rectangle is put back when the eye ends.
    const Rectf base = camera == nullptr ? Rectf(0.0f, 0.0f, 1.0f, 1.0f)
                                         : (m_EyeCamera != nullptr ? m_EyeCameraRect : camera->GetNormalizedViewportRect());
    const Rectf viewport = GetEyeViewport(base, eye, mode);
    if (device != nullptr)
        device->SetStereoScaleOffset(viewport.width, viewport.height, viewport.x, viewport.y);
    if (camera != nullptr)
    {
        // Only the first BeginEye saves the rectangle. If a second eye begins without EndEye in
        // between, the camera already holds an eye viewport, and saving that would lose the
        // original.
        if (m_EyeCamera == nullptr)
        {
            m_EyeCamera = camera;
            m_EyeCameraRect = camera->GetNormalizedViewportRect();
        }
        camera->SetNormalizedViewportRect(viewport);
    }
}

void VRDevice::EndEye(Camera* /*camera*/, int32_t eye)
{
    if (!m_Active)
        return;
    // Restores the camera recorded by BeginEye, not the one passed in, so a null argument still
    // puts the rectangle back.
    if (m_EyeCamera != nullptr)
        m_EyeCamera->SetNormalizedViewportRect(m_EyeCameraRect);
    m_EyeCamera = nullptr;
    m_CurrentEye = -1;
    if (IsGfxDevice())
    {
        GfxDevice& device = CurrentGraphicsDevice();
        if (UsesStereoBackBuffer())
            device.SetStereoEyeTarget(false);
        device.SetStereoEyeIndex(0);
    }
    SendGraphicsEvent(kVRGfxEndEye, eye);
}

void VRDevice::OnStereoCameraRendered(Camera* camera)
{
    if (!m_Active || camera == nullptr || !camera->GetStereoMirrorMode())
        return;
    RenderTexture* left = GetEyeTexture(0);
    RenderTexture* right = GetEyeTexture(1);
    // Nothing is copied when a texture is missing or both eyes share one. The right eye is ended
    // either way, which restores the camera's rectangle and sends the end-eye event.
    if (left != nullptr && right != nullptr && left != right)
        if (Material* copy = Graphics::GetBlitCopyMaterial())
            Graphics::BlitMaterial(GetDefaultPassContext(), left, right, 0, copy, -1, Graphics::kBlitSetTarget, -1,
                                   Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    EndEye(camera, 1);
}

void VRDevice::PostRender()
{
    if (!m_Active)
        return;
    // The copy comes before the post-render events, so both sides are told only once the device's
    // own set holds the finished eyes.
    CopyIntermediateToDeviceSet();
    SendGraphicsEvent(kVRGfxPostRender, m_State.frameIndex);
    // Fence mode 1 waits for the GPU in the same frame, while mode 2 leaves the wait to the next
    // BeginFrame.
    if (m_State.fenceMode == 1)
        SyncWithGpu();
    SendEvent(kVREventPostRender, m_State.frameIndex);
    m_FirstEyeOfFrame = true;
}

void VRDevice::EndFrame()
{
    if (!m_Active)
        return;
    SendGraphicsEvent(kVRGfxEndFrame, m_State.frameIndex);
    SendEvent(kVREventEndFrame, m_State.frameIndex);
    if (m_State.fenceMode == 2 && IsGfxDevice())
    {
        m_PendingFence = GetGfxDevice().InsertCPUFence();
        m_FencePending = true;
    }
    // Raised last, so one frame's events agree on the index: after EnterVRMode the first frame
    // sends 0 throughout, the second 1.
    m_State.frameIndex += 1;
}

void VRDevice::SetSharedStereoCulling(bool shared)
{
    if (m_Active)
        SendEvent(kVREventSharedCulling, shared ? 1 : 0);
}

void VRDevice::OnRenderThreadEvent(int32_t code, intptr_t value)
{
    if (m_State.onRenderThreadEvent == nullptr)
        return;
    // The plug-in may change graphics state directly, without the engine's device knowing.
    // Dropping the cached state on both sides of the call keeps either from relying on values the
    // other has changed.
    if (IsGfxDevice())
        GetRealGfxDevice().InvalidateState();
    m_State.onRenderThreadEvent(code, value);
    if (IsGfxDevice())
        GetRealGfxDevice().InvalidateState();
}

void VRDevice::OnPauseChanged(bool deep)
{
    if (!m_Active)
        return;
    if (!deep && IsGfxDevice() && GetGfxDevice().HandleInvalidState() == false)
        ReportMessage("Could not recreate VR window because GfxDevice is in an invalid state (device lost)", 0, "", 0,
                      kLogModeLog, 0);
    SendEvent(kVREventPauseChanged, deep ? 1 : 0);
    SendGraphicsEvent(kVRGfxPauseChanged, deep ? 1 : 0);
}

void VRDevice::UpdatePresence()
{
    // The plug-in can ask for a full restart, which also resets the frame index and makes new eye
    // textures.
    if (m_State.needsRestart != nullptr && m_State.needsRestart())
    {
        LeaveVRMode();
        EnterVRMode();
    }
    // Read after the restart, because EnterVRMode may have refreshed m_UserPresent. A value taken
    // earlier could start the session twice for one return of the user.
    const bool wasPresent = m_UserPresent;
    m_UserPresent = ReadUserPresent();
    if (!wasPresent && m_UserPresent && m_State.onSessionStart != nullptr)
        m_State.onSessionStart(&m_State);
    if (wasPresent && !m_UserPresent)
        std::memset(m_State.modelName, 0, sizeof(m_State.modelName));
    if (!m_UserPresent)
    {
        if (m_Active)
            LeaveVRMode();
        // The user's return does not re-enter VR mode here. The request stays set until
        // TakeReloadRequest hands it over once, after the user is back.
        if (m_EnableRequested)
            m_ReloadPending = true;
    }
}

bool VRDevice::TakeReloadRequest()
{
    if (!m_UserPresent || !m_ReloadPending)
        return false;
    m_ReloadPending = false;
    return true;
}

bool VRDevice::CanPause() const
{
    return m_Active && m_State.shouldPause != nullptr;
}

void VRDevice::UpdateDevicePause()
{
    if (!CanPause())
        return;
    // The device never asks for a pause while its splash is showing.
    const bool pause = !m_Splash && m_State.shouldPause();
    const bool inBackground = g_Services.runInBackground != nullptr && g_Services.runInBackground();
    // Here the whole player is paused. Answers of false, true, true, false from shouldPause on
    // successive calls give nothing, setPause(1), one wait, then setPause(0).
    if (!inBackground || m_State.pauseEvenInBackground != 0)
    {
        if (!m_PausedByDevice && pause)
        {
            m_PausedByDevice = true;
            if (g_Services.setPause != nullptr)
                g_Services.setPause(1);
        }
        else if (m_PausedByDevice && pause)
        {
            if (m_State.waitWhilePaused != nullptr)
                m_State.waitWhilePaused();
            else if (g_Services.sleep != nullptr)
                g_Services.sleep(0.1);
        }
        else if (m_PausedByDevice && !pause)
        {
            if (g_Services.setPause != nullptr)
                g_Services.setPause(0);
            m_PausedByDevice = false;
        }
        return;
    }
    // Here the player keeps running and only the eye textures are given up while the device wants
    // a pause. m_EyeTexturesEnabled records which state holds, so each change is made once.
    if (pause && m_EyeTexturesEnabled)
    {
        if (IsGfxDevice())
            GetGfxDevice().Clear(1u | 2u | 4u, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
        m_EyeTexturesEnabled = false;
        ReleaseEyeTextures();
    }
    else if (!pause && !m_EyeTexturesEnabled)
    {
        CreateEyeTextures();
        m_EyeTexturesEnabled = true;
    }
}

bool VRDevice::AllowPauseChange(int32_t newState) const
{
    // Refuses only a resume (newState 0) of a pause the device made itself and still wants; other
    // changes go through.
    if (m_Active && CanPause() && newState == 0 && m_PausedByDevice && !m_Splash && m_State.shouldPause())
        return false;
    return true;
}

void VRDevice::ApplyAudioDevices()
{
    AudioManager* audio = GetAudioManagerIfExists();
    if (audio == nullptr || audio->IsAudioDisabled())
        return;
    if (m_Descriptor->getAudioOutputId != nullptr)
    {
        const uint8_t* id = m_Descriptor->getAudioOutputId();
        FMOD_GUID guid{};
        if (id != nullptr)
            std::memcpy(&guid, id, sizeof(guid));
        // The id is recorded only on success. After a failure AudioDevicesChanged can still see a
        // difference, and Update then tries again. A null id passes a null GUID.
        if (audio->SetOutputDriverByGUID(id != nullptr ? &guid : nullptr))
        {
            if (id != nullptr)
                std::memcpy(m_AudioOutputId, id, sizeof(m_AudioOutputId));
        }
        else
            ReportMessage("VR: Error setting active audio output driver.  Falling back to default.", 0, "", 0,
                          kLogModeWarning, 0);
    }
    if (m_Descriptor->getAudioInputId != nullptr)
    {
        const uint8_t* id = m_Descriptor->getAudioInputId();
        FMOD_GUID guid{};
        if (id != nullptr)
            std::memcpy(&guid, id, sizeof(guid));
        audio->SetInputDriverByGUID(id != nullptr ? &guid : nullptr);
        if (id != nullptr)
            std::memcpy(m_AudioInputId, id, sizeof(m_AudioInputId));
    }
}

bool VRDevice::AudioDevicesChanged() const
{
    // Changes are followed only for plug-ins that report both devices. A null id counts as
    // unchanged, so a device that stops reporting one keeps the last one applied.
    if (m_Descriptor->getAudioOutputId == nullptr || m_Descriptor->getAudioInputId == nullptr)
        return false;
    const uint8_t* output = m_Descriptor->getAudioOutputId();
    const uint8_t* input = m_Descriptor->getAudioInputId();
    return (output != nullptr && std::memcmp(output, m_AudioOutputId, 16) != 0) ||
           (input != nullptr && std::memcmp(input, m_AudioInputId, 16) != 0);
}

bool VRDevice::NeedsSplash() const
{
    return (g_Services.showSplashScreen != nullptr && g_Services.showSplashScreen()) ||
           (g_Services.vrSplashTexture != nullptr && g_Services.vrSplashTexture() != nullptr);
}

void VRDevice::CreateSplash()
{
    if (m_Splash)
        return;
    if (m_SplashFactory != nullptr)
        m_Splash.reset(m_SplashFactory());
    else
        m_Splash = std::make_unique<VRSplashScreen>(VRSplashScreen::DefaultParameters(m_Descriptor->splashNotViewLocked != 0));
}

void VRDevice::UpdateSplash()
{
    // Update returning false means the splash has finished, and dropping it lets UpdateDevicePause
    // heed shouldPause again.
    if (m_Splash && !m_Splash->Update())
        m_Splash.reset();
}

bool VRDevice::PlaceSplash(void* texture, const float* position, float scale)
{
    // False when the device is inactive, the plug-in has no callback or the callback refuses.
    return m_Active && m_State.placeSplash != nullptr && m_State.placeSplash(texture, position, scale);
}

void VRDevice::OnSplashFinished()
{
    if (m_Active && m_State.splashFinished != nullptr)
        m_State.splashFinished();
}

int32_t VRDevice::GetEyeTextureWidth() const
{
    // The plug-in's width times the render scale, rounded: 1000 at 1.5 gives 1500. The viewport
    // scale plays no part, as it does not resize the texture.
    if (m_State.eyeTextureWidth != 0)
        return VRRoundToInt(static_cast<float>(m_State.eyeTextureWidth) * m_RenderScale);
    return GetScreenManager().GetWidth();
}

int32_t VRDevice::GetEyeTextureHeight() const
{
    if (m_State.eyeTextureHeight != 0)
        return VRRoundToInt(static_cast<float>(m_State.eyeTextureHeight) * m_RenderScale);
    return GetScreenManager().GetHeight();
}

int32_t VRDevice::GetEyeTextureDepthFormat() const
{
    return m_Active && m_EyeTextures ? m_EyeTextures->GetDepthFormat() : 2;
}

int32_t VRDevice::GetEyeTextureDimension() const
{
    return m_EyeTextures && m_EyeTextures->GetCurrentLayout() == kVREyeLayoutArray ? 5 : 2;
}

bool VRDevice::IsSinglePassLayout() const
{
    const int32_t layout = m_EyeTextures ? m_EyeTextures->GetCurrentLayout() : 0;
    return layout == kVREyeLayoutDoubleWide || layout == kVREyeLayoutArray;
}

RenderTexture* VRDevice::GetEyeTexture(int32_t eye) const
{
    return m_EyeTextures ? m_EyeTextures->GetEyeTexture(eye) : nullptr;
}
