#pragma once
// Camera stacks: cameras that render one after another into the same target (same viewport,
// target texture, buffers, display and stereo setting) form a stack. When any camera of a stack
// needs an intermediate texture (image filters, forced rendering into a texture, HDR, MSAA, a
// deferred path), the stack renders into an intermediate texture from the render-texture pool and
// the last camera resolves into the real target. The stack state also owns the pool of temporary
// "built-in" render textures the render loop asks for during the stack's render.
//
//     std::vector<CameraStack> stacks;
//     FindCameraStacks(cameras, stacks);                  // the render manager, once per frame
//     CameraStackState state;
//     state.BeginStack(stacks[0], true);
//     for (camera of the stack) { state.SetCurrentCamera(camera); ... render into
//                                  state.GetCurrentTargetForCamera() ... }
//     state.EndStack();
//     state.ReleaseTargets();                            // built-in and intermediate textures back
//
// A standalone render uses BeginSingleCamera / EndSingleCamera. The state holds pool textures by
// pointer only between BeginStack and ReleaseTargets; the pool owns them. Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Camera;
class RenderTexture;

// What the stack code needs to know of a camera from the render loops above it (image filters
// and command buffers live there). Set by the render loops' start-up, cleared by their clean-up;
// null: no camera has filters or command buffers.
struct CameraStackHooks
{
    bool (*hasImageFilters)(Camera& camera);
    bool (*hasCommandBuffers)(Camera& camera);
};
void SetCameraStackHooks(const CameraStackHooks* hooks);

// What neighbouring cameras compare to decide whether they share a stack.
struct CameraTargetDescription
{
    Rectf viewport{0.0f, 0.0f, 1.0f, 1.0f};
    RenderTexture* targetTexture = nullptr;
    RenderSurfaceHandle colorBuffers[8] = {};
    RenderSurfaceHandle depthBuffer = nullptr;
    int32_t explicitColorCount = 0;     // set colour handles that are not the back buffer's
    int32_t targetDisplay = 0;
    bool stereo = false;

    bool operator==(const CameraTargetDescription& other) const;
    bool operator!=(const CameraTargetDescription& other) const { return !(*this == other); }
};
CameraTargetDescription GetCameraTargetDescription(Camera& camera);

struct CameraStack
{
    dynamic_array<int32_t> cameras = dynamic_array<int32_t>(MemLabel::Renderer);   // instance ids, render order
    CameraTargetDescription description;
    bool needsIntermediate = false;
    bool hdr = false;
    bool deferred = false;
    bool msaa = false;
    bool hasCommandBuffers = false;
};

// Groups the existing, enabled cameras of the list (in its order) into stacks.
void FindCameraStacks(const dynamic_array<Camera*>& cameras, std::vector<CameraStack>& stacks);

// Floating-point or depth render-texture formats (1, 2, 3, 11-15, 22).
bool IsHDRRenderTextureFormat(int32_t format);
// The sample count of the current quality level: 1 when the device has no multisampled render
// textures, else the level's anti-aliasing clamped to 1..8 and to the device's maximum.
int32_t GetQualityMSAASamples();
// The render-texture format of a stack's colour buffers (hdr: 2 half float or 22 packed float when
// the tier allows HDR; else 8 when allowPacked's bit 0 is clear and 8 is supported; else 7).
int32_t ChooseStackColorFormat(bool hdr, bool deferred, int32_t allowPacked);

class CameraStackState
{
public:
    enum : int32_t { kBuiltinTextureCount = 20 };
    // Target kinds.
    enum : int32_t
    {
        kTargetIntermediate = 0,
        kTargetDirect = 1,
        kTargetBackBuffer = 2,
        kTargetStereoIntermediate = 3,
        kTargetStereoEyeTextures = 4,
        kTargetStereoResolved = 5,
    };

    CameraStackState() = default;
    ~CameraStackState();
    CameraStackState(const CameraStackState&) = delete;
    CameraStackState& operator=(const CameraStackState&) = delete;

    void BeginStack(const CameraStack& stack, bool directAllowed);
    void Reset();
    void SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera; }
    void SetEyeIndex(int32_t eye) { m_EyeIndex = eye == 1 ? 1 : 0; }
    int32_t GetEyeIndex() const { return m_EyeIndex; }
    bool IsLastCamera() const;
    void BeginSingleCamera(Camera& camera);
    void EndSingleCamera();

    // The texture the current camera renders into (null: the back buffer).
    RenderTexture* GetTarget(bool firstPass);
    RenderTexture* GetFinalTarget() const;
    RenderTexture* GetCurrentTargetForCamera();

    // Stereo submission (only for the stereo kinds; no VR device is built, so nothing to submit).
    void EndStack();
    // Every built-in texture back to the pool and its slot cleared; the intermediate set destroyed.
    void ReleaseTargets();

    // The first camera of a stack that clears with flags 3 or 4 draws over the target's contents:
    // copies the camera's region of its target into its current render target (the intermediate
    // texture while it renders); with flags 4 the copy's depth and stencil are cleared.
    void CopyTargetIntoIntermediate(Camera& camera);
    void SetTargetTexture(RenderTexture* rt) { m_Description.targetTexture = rt; }
    // The current camera's render target as its render started (null: the back buffer).
    RenderTexture* GetCameraCurrentTarget() const { return m_CameraTarget; }
    void SetCameraCurrentTarget(RenderTexture* rt) { m_CameraTarget = rt; }

    int32_t GetTargetKind() const { return m_TargetKind; }
    Camera* GetCurrentCamera() const { return m_CurrentCamera; }
    Camera* GetFirstCamera() const { return m_FirstCamera; }
    Camera* GetLastCamera() const { return m_LastCamera; }
    RenderTexture* GetBuiltinTexture(int32_t type) const;
    const CameraTargetDescription& GetDescription() const { return m_Description; }

private:
    friend RenderTexture* GetTemporaryBuiltinRenderTexture(CameraStackState& state, int32_t type, int32_t width,
                                                           int32_t height, int32_t depth, int32_t colorFormat,
                                                           uint32_t flags, int32_t readWrite, int32_t extra);
    int32_t ComputeTargetKind() const;
    RenderTexture* GetIntermediate();
    RenderTexture* GetStereoTarget(bool firstPass);
    RenderTexture* CurrentCameraTarget() const;

    RenderTexture* m_Builtin[kBuiltinTextureCount] = {};
    RenderTexture* m_Intermediate = nullptr;   // one texture; eye textures come with a VR device
    int32_t m_TargetKind = kTargetBackBuffer;
    Camera* m_CurrentCamera = nullptr;
    Camera* m_FirstCamera = nullptr;
    Camera* m_LastCamera = nullptr;
    Camera* m_LeftEyeCamera = nullptr;
    Camera* m_RightEyeCamera = nullptr;
    CameraTargetDescription m_Description;
    int32_t m_EyeIndex = 0;
    bool m_NeedsIntermediate = false;
    bool m_HDR = false;
    bool m_Deferred = false;
    bool m_MSAA = false;
    bool m_DirectAllowed = false;
    bool m_HasCommandBuffers = false;
    RenderTexture* m_CameraTarget = nullptr;
    CameraStackState* m_SavedState = nullptr;
};

// The stack state of the camera that is rendering now (null outside a stack or single render);
// Begin/EndSingleCamera and the render manager set it.
CameraStackState* GetCurrentCameraStackState();
void SetCurrentCameraStackState(CameraStackState* state);
// What the camera renders into now: the active stack state's current target for it, else the
// camera's target texture (null: the back buffer).
RenderTexture* GetStackTargetForCamera(Camera& camera);

// A pool texture of the built-in type, kept in the state's slot until ReleaseTargets. Type 1 is
// the device's active render texture. Width or height -1 mean the screen's. A failed request warns
// and leaves the slot null.
RenderTexture* GetTemporaryBuiltinRenderTexture(CameraStackState& state, int32_t type, int32_t width, int32_t height,
                                                int32_t depth, int32_t colorFormat, uint32_t flags, int32_t readWrite,
                                                int32_t extra);
// Type 2: the camera's current render target; without an active stack state none; type 1: the
// device's active render texture; else the active state's built-in texture of that type.
RenderTexture* GetBuiltinRenderTexture(Camera& camera, int32_t type);
