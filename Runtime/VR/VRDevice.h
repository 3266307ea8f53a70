#pragma once
// The engine's one head-mounted-display device: the engine side of a device plug-in that describes
// itself with a VRDeviceDescriptor and, once initialised, fills the shared VRDeviceState. The device
// enters and leaves VR mode, runs the per-frame sequence (sending the plug-in its event codes),
// handles presence, routes audio, and owns the eye textures. The manager (VRDeviceManager.h) makes,
// initialises and destroys it; GetVRDevice returns it or null.
//
//     VRDevice* device = GetVRDevice();
//     if (device != nullptr && device->IsActive()) device->BeginFrame();
#include <cstdint>
#include <memory>
#include <string>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/VR/VRDeviceBlocks.h"

class Camera;
class EyeTextureManager;
class VRTrackedNodes;
class VRSplashScreen;
class Material;
class Mesh;
class RenderTexture;

// Event codes sent to the plug-in's onEvent.
enum VRDeviceEvent : int32_t
{
    kVREventUpdate = 0,
    kVREventFixedUpdate = 1,
    kVREventGpuSync = 2,
    kVREventBeginFrame = 3,
    kVREventViewportScale = 4,
    kVREventFirstEye = 5,
    kVREventBeginFrameDone = 6,
    kVREventSharedCulling = 7,
    kVREventPostRender = 8,
    kVREventEndFrame = 9,
    kVREventEnterVRMode = 10,
    kVREventLeaveVRMode = 11,
    kVREventRenderScale = 12,
    kVREventShutdown = 15,
    kVREventPauseChanged = 16,
};

// Event codes the graphics side receives (through the sink below).
enum VRGraphicsEvent : int32_t
{
    kVRGfxBeginFrame = 0,
    kVRGfxEndEye = 1,
    kVRGfxPostRender = 2,
    kVRGfxEndFrame = 3,
    kVRGfxEnterVRMode = 4,
    kVRGfxLeaveVRMode = 5,
    kVRGfxPauseChanged = 6,
    kVRGfxViewportScale = 7,
    kVRGfxFirstEye = 8,
    kVRGfxShutdown = 9,
};

// Where graphics-side VR events go. The default hands them straight to the device's
// OnRenderThreadEvent (this player renders on the main thread); a threaded back end installs its
// own that queues them for its render thread; null drops them.
using VRGraphicsEventSink = void (*)(int32_t code, intptr_t value);
void SetVRGraphicsEventSink(VRGraphicsEventSink sink);

// The player loop's VR steps: installed by VRDevice::Initialize, cleared by Shutdown. The player
// loop calls the ones that are set, in this order of its frame.
struct VRStereoCulling
{
    Matrix4x4f view;
    Matrix4x4f projection;
    float separation = 0.0f;
};

struct VRPlayerLoopHooks
{
    void (*fixedUpdate)() = nullptr;
    void (*earlyUpdate)() = nullptr;
    void (*frameBegin)() = nullptr;
    void (*postRender)() = nullptr;
    void (*frameEnd)() = nullptr;
};
const VRPlayerLoopHooks& GetVRPlayerLoopHooks();

// The screen orientation a device asks for when it initialises (landscape left).
constexpr int32_t kVRScreenOrientation = 3;

// Float bits of an event value.
intptr_t VRFloatEventValue(float value);

class VRDevice
{
public:
    // The descriptor is not owned (the registry keeps it for the process).
    explicit VRDevice(const VRDeviceDescriptor& descriptor);
    ~VRDevice();
    VRDevice(const VRDevice&) = delete;
    VRDevice& operator=(const VRDevice&) = delete;

    // Runs the plug-in's initialise callback; false leaves the device uninitialised.
    bool Initialize(bool enable);
    void Shutdown();
    void EnterVRMode();
    void LeaveVRMode();
    void Deactivate();
    void SyncWithGpu();
    bool CreateEyeTextures();
    void ReleaseEyeTextures();
    void RequestEyeTextureRebuild() { m_RebuildEyeTextures = true; }

    // Frame sequence (main thread, player-loop order).
    void Update();
    void FixedUpdate();
    void BeginFrame();
    // Selects the eye: the first eye of a frame sends the viewport-scale and first-eye events; a
    // given camera renders into the eye's viewport until EndEye puts its rectangle back.
    void BeginEye(Camera* camera, int32_t eye, int32_t mode = 0);
    void EndEye(Camera* camera, int32_t eye);
    // After a stereo camera rendered its eyes: in stereo mirror mode the left eye's texture is
    // copied into the right eye's (the right eye does not render) and the right eye ended.
    void OnStereoCameraRendered(Camera* camera);
    void PostRender();
    void EndFrame();
    void SetSharedStereoCulling(bool shared);
    // On the thread that owns the real device: the plug-in's render-thread callback, bracketed by
    // the real device forgetting its cached state.
    void OnRenderThreadEvent(int32_t code, intptr_t value);
    void OnPauseChanged(bool deep);
    // Presence and pause, from the manager's frame-start step.
    void UpdatePresence();
    void UpdateDevicePause();
    bool CanPause() const;
    bool AllowPauseChange(int32_t newState) const;
    bool IsPausedByDevice() const { return m_PausedByDevice; }

    void ApplyAudioDevices();
    bool AudioDevicesChanged() const;

    void SetRenderScale(float scale);
    float GetRenderScale() const { return m_RenderScale; }
    void SetRenderViewportScale(float scale);
    float GetRenderViewportScale() const { return m_RenderViewportScale; }

    bool IsActive() const { return m_Active; }
    bool GetEnableRequested() const { return m_EnableRequested; }
    // The audio output and input devices last applied (16-byte ids; zeros before any).
    const uint8_t* GetAppliedAudioOutputId() const { return m_AudioOutputId; }
    const uint8_t* GetAppliedAudioInputId() const { return m_AudioInputId; }
    bool IsUserPresent() const { return m_UserPresent; }
    bool IsReloadPending() const { return m_ReloadPending; }
    // True once when the user is present again after a loss: the manager then loads this device
    // anew by its name.
    bool TakeReloadRequest();
    bool AreEyeTexturesEnabled() const { return m_EyeTexturesEnabled; }
    bool GetDeviceFlagA() const { return m_Descriptor->flagA != 0; }
    bool GetDeviceFlagB() const { return m_Descriptor->flagB != 0; }
    bool UsesStereoBackBuffer() const { return m_Descriptor->usesStereoBackBuffer != 0; }
    bool ControlsFramePacing() const { return m_Active && m_State.controlsFramePacing != 0; }
    bool PresentsFrame() const { return m_Active && m_State.presentsFrame != 0; }
    bool KeepsCameraSkyboxProjection() const { return m_Active && m_State.customSkyboxOff == 0; }
    bool ProvidesFieldOfView() const { return m_Active && m_State.providesFieldOfView != 0; }
    float GetFieldOfView() const { return m_State.fieldOfView; }
    bool ProvidesStereoSeparation() const { return m_Active && m_State.providesSeparation != 0; }
    // The tracked eyes' distance, 0.064 without tracked nodes.
    float GetStereoSeparation() const;
    VRTrackedNodes* GetTrackedNodes() const { return m_TrackedNodes.get(); }
    // Moves every stereo camera's transform with the head (tracked cameras keep their rest pose).
    void MoveTrackedCameras();
    float GetRefreshRate() const { return m_Active ? m_State.refreshRate : 0.0f; }
    std::string GetDeviceName() const { return VRBoundedName(m_Descriptor->deviceName); }
    std::string GetModelName() const { return VRBoundedName(m_State.modelName); }
    // The VR splash (VRSplashScreen.h): needed when the player shows a splash or has a VR splash
    // texture; made by the factory when one is set (the Cardboard device's), else with the
    // defaults; advanced by UpdateSplash each frame start and dropped once finished.
    bool NeedsSplash() const;
    void CreateSplash();
    void UpdateSplash();
    VRSplashScreen* GetSplash() const { return m_Splash.get(); }
    using SplashFactory = VRSplashScreen* (*)();
    void SetSplashFactory(SplashFactory factory) { m_SplashFactory = factory; }
    bool PlaceSplash(void* texture, const float* position, float scale);
    void OnSplashFinished();

    // Eye textures (EyeTextures.h).
    EyeTextureManager* GetEyeTextureManager() const { return m_EyeTextures.get(); }
    int32_t GetEyeTextureWidth() const;
    int32_t GetEyeTextureHeight() const;
    int32_t GetEyeTextureDepthFormat() const;
    int32_t GetEyeTextureDimension() const;
    bool IsSinglePassLayout() const;
    RenderTexture* GetEyeTexture(int32_t eye) const;
    // Present modes 1 and 2: the left or right eye fitted onto the screen; 3: each eye fitted onto
    // its half; 4: the screen cleared, then each eye's texture drawn on its half through the
    // plug-in's distortion grid (VRPresent.cpp). False when nothing was presented.
    bool PresentEyeTextures();

    // Stereo camera services (eye 0 left, 1 right, 2 centre). The eye viewport splits the camera
    // rectangle side by side for double-wide textures and for a device without eye textures or
    // stereo back buffer (not in mode 1).
    Rectf GetEyeViewport(const Rectf& rect, int32_t eye, int32_t mode) const;
    float GetEyeAspect(const Rectf& rect, int32_t eye, int32_t mode) const;
    // The camera's view moved by half its stereo separation (left eye to -x); the plug-in's
    // projection when it gives one, else the camera's frustum shifted toward the convergence.
    Matrix4x4f GetStereoViewMatrix(const Camera& camera, int32_t eye) const;
    Matrix4x4f GetStereoProjectionMatrix(const Camera& camera, int32_t eye) const;
    // Near and far planes both moved by clipOffset; the sides (of the device's own frustum, not a
    // plug-in's) opened by widen per unit of depth.
    Matrix4x4f GetStereoProjectionMatrix(const Camera& camera, int32_t eye, float clipOffset, float widen = 0.0f) const;
    // One frustum holding both eyes' frustums: the centre eye's view pulled back along its axis by
    // half the eye separation over tan(half the field of view) (times the camera's scale), its
    // clip planes moved by that distance, its sides opened by the eyes' convergence skew. Stereo
    // cameras cull with it (RenderCameraEyes).
    VRStereoCulling GetStereoCullingParameters(const Camera& camera) const;
    int32_t GetCurrentEye() const { return m_CurrentEye; }
    // The plug-in's hidden-area mesh into depth and stencil (at the near plane) while an eye renders
    // and rect is that eye's rectangle (each side within 1e-6): the plug-in's eye viewport, else
    // the render viewport scale's corner. The camera calls it after its clear.
    void DrawOcclusionMesh(const Rectf& rect);

    const VRDeviceDescriptor& GetDescriptor() const { return *m_Descriptor; }
    VRDeviceState& GetState() { return m_State; }
    const VRDeviceState& GetState() const { return m_State; }

private:
    void SendEvent(int32_t code, intptr_t value) const;
    Mesh* MakeDistortionMesh(int32_t eye) const;
    bool PresentEyeTexturesPlain(Material& material);
    // After rendering, with an intermediate set: its eyes into this frame's device set (same
    // layouts copied whole, separate eyes into the halves of a double-wide texture and back).
    // Array sets are not copied.
    void CopyIntermediateToDeviceSet();
    void ReleaseDistortionMeshes();
    bool ReadUserPresent() const;

    const VRDeviceDescriptor* m_Descriptor;
    // The screen orientation when the device was made, asked for again at shutdown.
    int32_t m_SavedOrientation = 0;
    VRDeviceState m_State{};
    std::unique_ptr<EyeTextureManager> m_EyeTextures;
    std::unique_ptr<VRTrackedNodes> m_TrackedNodes;
    std::unique_ptr<VRSplashScreen> m_Splash;
    SplashFactory m_SplashFactory = nullptr;
    Mesh* m_DistortionMeshes[2] = {nullptr, nullptr};
    uint8_t m_AudioOutputId[16] = {};
    uint8_t m_AudioInputId[16] = {};
    float m_RenderScale = 1.0f;
    float m_RenderViewportScale = 1.0f;
    int32_t m_CurrentEye = -1;
    // Fence mode 2: the fence inserted at the end of the last frame (any value a device gives,
    // 0 included, is a fence).
    uint32_t m_PendingFence = 0;
    bool m_FencePending = false;
    bool m_EnableRequested = false;
    bool m_Initialized = false;
    bool m_UserPresent = false;
    bool m_ReloadPending = false;
    bool m_Active = false;
    bool m_EyeTexturesEnabled = true;
    bool m_RebuildEyeTextures = false;
    bool m_PausedByDevice = false;
    bool m_FirstEyeOfFrame = true;
    Camera* m_EyeCamera = nullptr;
    Rectf m_EyeCameraRect;
};

// The device, or null.
VRDevice* GetVRDevice();

// The plain present modes' fit of an eye onto the screen: a texture of textureWidth x
// textureHeight (source rectangle in 0-1 texture units) onto the destination (0-1 screen units)
// of a screen of screenWidth x screenHeight. Fit mode 1 shrinks the destination to the source's
// aspect, fit mode 0 crops the source to the destination's; both stay centred.
struct VRPresentFit
{
    Rectf source;
    Rectf destination;
};
VRPresentFit FitVREyeToScreen(float textureWidth, float textureHeight, const Rectf& source, float screenWidth,
                              float screenHeight, const Rectf& destination, int32_t fitMode);
// Publishes (or, with null, withdraws) the device; only the manager calls it.
void SetVRDevice(VRDevice* device);

namespace VRScriptSettings
{
// Whether the device was asked to be enabled (the scripts' VRSettings.enabled).
// (Not VRSettings: that is the player settings' record of the VR options.)
bool GetEnabled(const VRDevice& device);
}  // namespace VRScriptSettings
