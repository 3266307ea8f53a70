#pragma once
// Camera (class 20): one view of the scene. Its transform says where it looks from (view space
// looks down -z, the transform's +z is forward), its projection is perspective (vertical field of
// view in degrees), orthographic (half the vertical extent) or a matrix set by script, and its
// normalized viewport rectangle says which part of its target (the target texture, else the
// screen) it fills.
//
//     Camera& camera = *go->QueryComponent<Camera>();
//     camera.SetFieldOfView(90.0f);
//     const Matrix4x4f& clip = camera.GetWorldToClipMatrix();      // projection x world-to-camera
//     Vector3f screen = camera.WorldToScreenPoint(point);          // pixels, z = depth in front
//     Ray ray = camera.ScreenPointToRay(Vector3f(x, y, 0));
//
// Matrices are column-major and computed lazily: setters only raise dirty flags, the getters
// rebuild what is dirty and implicit (computed from the transform and the fields; a matrix a script
// set stays until reset). A transform change marks the view dirty through "OnTransformChanged".
// Setters do not clamp; CheckConsistency clamps after loading (with a log line for what it mends)
// and IsValidToRender keeps degenerate cameras from culling or rendering.
//
// Every live camera is in one process-wide list (construction to CleanupBeforeDestroy). Added
// cameras (enabled, active) reach the render manager through CameraManagerHooks, which the render
// manager sets at start-up; until then adding does nothing beyond the camera's own state. Culling
// reads GetCullingMatrix, GetCullingMask, GetLayerCullDistances, GetLayerCullSpherical,
// GetUseOcclusionCulling, GetRenderingPath and GetDepth. Main thread only.
#include <cstdint>

#include "Runtime/Camera/ImageEffects.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Camera/ShadowMapCache.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/StreamingInfo.h"

class Camera;
class CameraRenderLoop;
class CullResults;
class GfxDevice;
struct ShadowMapCache;
struct CullingParameters;
struct Plane;
class RenderTexture;
class Texture;
class Shader;
class Material;
class SharedRendererScene;
struct PassApplyContext;

// What the render manager does with cameras; set once at start-up (null: cameras are not rendered).
struct CameraManagerHooks
{
    void (*addCamera)(Camera& camera);
    void (*removeCamera)(Camera& camera);
    // The camera the render manager is rendering with now (null outside a render).
    Camera* (*getCurrentCamera)();
    // Makes camera the current one again (culling restores it when a pre-cull callback changed
    // it); null: the current camera is not restored.
    void (*setCurrentCamera)(Camera* camera);
};
void SetCameraManagerHooks(const CameraManagerHooks* hooks);
const CameraManagerHooks* GetCameraManagerHooks();

// How a camera reaches the per-camera render loops (Runtime/RenderLoops), which sit above it:
// their start-up sets the record, their clean-up clears it (null: cameras have no render loop and
// a perform-render call draws nothing).
struct CameraRenderLoopHooks
{
    CameraRenderLoop* (*createLoop)();
    void (*destroyLoop)(CameraRenderLoop* loop);
    // Draws the culled opaque objects' shadow-caster passes into the active target (the camera's
    // depth texture), with the results' replacement shader when they carry one.
    void (*renderDepthPass)(CullResults& results);
    // Renders one culled camera (RunCameraRenderLoop).
    void (*runLoop)(CameraRenderLoop& loop, int32_t renderingPath, CullResults& results, ShadowMapCache* shadowCache,
                    bool projectorsSuppressed);
    // Draws the culled objects with the sub-shaders of the depth-normals shader that match their
    // "RenderType" tag into the active target (the camera's depth-normals texture).
    void (*renderDepthNormalsPass)(CullResults& results, Shader* depthNormalsShader);
    // Before the perform-render call of a camera render: the loop's context for this render over
    // the results' shared renderer scene (CreateRenderLoopContext); after the render it is let go
    // again (ReleaseRenderLoopContext).
    void (*prepareContext)(Camera& camera, SharedRendererScene& scene, CameraRenderLoop& loop);
    void (*releaseContext)(CameraRenderLoop& loop);
    // The skybox the camera draws (GetCameraSkyboxMaterial), null for none.
    Material* (*skyboxMaterial)(Camera& camera);
};
void SetCameraRenderLoopHooks(const CameraRenderLoopHooks* hooks);
const CameraRenderLoopHooks* GetCameraRenderLoopHooks();

// Draws the halos and lens flares a camera sees, right after its render loop; set by the halo and
// flare systems at their start-up (null: a camera draws none).
using CameraHalosAndFlaresHook = void (*)(Camera& camera);
void SetCameraHalosAndFlaresHook(CameraHalosAndFlaresHook hook);
// The camera's GUI pass, which the immediate-mode GUI (Runtime/IMGUI) sits above: the GUI layer
// class's start-up sets it, its clean-up clears it (null: cameras draw no GUI). A render calls it
// once the camera's image is done (after the final image filters, outside the is-rendering guard),
// for an explicit render or an enabled camera, unless the render suppresses callbacks; it draws the
// GUI elements when the camera's game object has an enabled GUI layer.
using CameraGUILayerHook = void (*)(Camera& camera, PassApplyContext& renderContext);
void SetCameraGUILayerHook(CameraGUILayerHook hook);
// What an explicit render (Camera.Render) brings up to date before its pre-cull callbacks: the
// canvases' placement and will-render step, set by the canvas module's start-up and cleared by its
// clean-up (null: nothing).
using CameraExplicitRenderHook = void (*)();
void SetCameraExplicitRenderHook(CameraExplicitRenderHook hook);
// The time manager's clock as cameras read it (velocity, shader time constants); the time
// manager (Runtime/TimeAndInput) sits above the cameras: its class start-up sets the query, its clean-up
// clears it. Without a query, or without a time manager, every value is the default below.
struct CameraFrameTime
{
    double time = 0.0;             // the current time, seconds
    double shaderTimeTerm = 0.0;   // added to the time for the shader time constants
    float deltaTime = 0.0f;
    float secondDeltaTime = 0.0f;  // the second delta of "vexra_DeltaTime"
    float invDeltaTime = 1.0f;     // 1 / deltaTime; 1 when deltaTime is at most 0.00001
    int32_t frameCount = 0;        // the frame number (reflection probe refreshes are stamped with it)
};
using CameraTimeQuery = CameraFrameTime (*)();
void SetCameraTimeQuery(CameraTimeQuery query);
CameraFrameTime GetCameraFrameTime();

// The integer pixel rectangle of a float one: x = floor(r.x + 0.5) (toward zero for values >= 0, negative ones less 0.99999994 first), y
// likewise; width = the unsigned truncation of r.x + r.width + 0.5 less x (0 for a negative sum).
RectInt RoundRectToPixels(const Rectf& r);

// The six world-space planes (left, right, bottom, top, near, far; normalised) of projection x
// view, as (normal, distance) vectors.
void ExtractProjectionPlanes(const Matrix4x4f& viewProjection, Vector4f planes[6]);
// Unprojects a screen point through the inverse of the world-to-clip matrix, R being the camera's
// pixel rectangle, cameraPosition and backAxis (the camera-to-world matrix's third column) its
// frame. False, with (0, 0, 0), for a degenerate point.
bool UnprojectScreenPoint(const Vector3f& screen, const Matrix4x4f& clipToWorld, const RectInt& R,
                          const Vector3f& cameraPosition, const Vector3f& backAxis, Vector3f& out);
// "_ZBufferParams" for the clip planes: y = far / near (far when near is 0), x = 1 - y; without
// reversed depth (x, y, x / far, y / far), with it (-x, y + x, -x / far, y / far + x / far).
Vector4f CalculateZBufferParams(float nearPlane, float farPlane, bool reversedDepth);

// The device's projection, view and world matrices (or view and projection only), saved at
// construction and put back, with the clip planes, at destruction.
class DeviceMatricesState
{
public:
    explicit DeviceMatricesState(GfxDevice& device);
    ~DeviceMatricesState();
    DeviceMatricesState(const DeviceMatricesState&) = delete;
    DeviceMatricesState& operator=(const DeviceMatricesState&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_View, m_World, m_Projection;
};
class DeviceViewProjectionMatricesState
{
public:
    explicit DeviceViewProjectionMatricesState(GfxDevice& device);
    ~DeviceViewProjectionMatricesState();
    DeviceViewProjectionMatricesState(const DeviceViewProjectionMatricesState&) = delete;
    DeviceViewProjectionMatricesState& operator=(const DeviceViewProjectionMatricesState&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_View, m_Projection;
};

// What a standalone render saves before it starts and puts back at its end (Camera::SaveRenderState):
// the device's viewport, scissor, active render texture, user back-face mode and world, view and
// projection matrices, the render manager's current camera and the camera depth textures the
// shaders see ("_CameraDepthTexture", "_CameraDepthNormalsTexture"; only those the global sheet
// held).
struct SavedCameraRenderState
{
    RectInt viewport;
    RectInt scissor;
    bool scissorEnabled = false;
    bool userBackface = false;
    int32_t activeTexture = 0;   // instance id
    int32_t currentCamera = 0;   // instance id
    Matrix4x4f world, view, projection;
    bool heldTexture[2] = {false, false};
    uint8_t textureValue[2][32] = {};
};

// Device matrices for drawing in pixels or in the unit square.
// Projection Ortho(rect.x, rect.x + width, rect.y, rect.y + height, -1, 100); identity view when asked.
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setIdentityView);
// The whole screen: viewport and pixel matrix over (0, 0, screen width, screen height).
void LoadScreenPixelMatrix(GfxDevice& device);
// Projection Ortho(0, 1, 0, 1, near, far), identity view.
void LoadUnitOrthoMatrix(GfxDevice& device, float nearPlane = -1.0f, float farPlane = 100.0f);
// The device viewport: RoundRectToPixels(rect).
void SetDeviceViewport(GfxDevice& device, const Rectf& rect);
// "vexra_CameraWorldClipPlanes0".."5" from the device's projection x view.
void UpdateCameraClipPlanes(GfxDevice& device);
// The camera's built-in matrices from the device's current view and projection (after a change
// that did not go through a camera): "vexra_WorldToCamera" and "vexra_CameraToWorld" (the view and
// its inverse), "vexra_CameraProjection" and "vexra_CameraInvProjection", "_WorldSpaceCameraPos"
// (the inverse view's position) and the clip planes.
void SetCameraBuiltinMatricesFromDevice(GfxDevice& device);

class Camera : public Behaviour
{
    VEXRA_DECLARE_OBJECT_CLASS(Camera, Behaviour)
public:
    static constexpr int32_t kNumLayers = 32;
    // Clear flags.
    enum ClearMode : uint32_t { kSkybox = 1, kSolidColor = 2, kDepthOnly = 3, kDontClear = 4 };
    // Rendering paths: -1 takes the graphics tier's, 1 is the forward path, 2 and 3 the deferred ones.
    static constexpr int32_t kRenderingPathUseTier = -1;
    static constexpr int32_t kRenderingPathMax = 3;
    // Depth texture mode bits.
    enum : int32_t { kDepthTexDepth = 1, kDepthTexDepthNormals = 2, kDepthTexMotionVectors = 4 };
    // Eyes: 0 left, 1 right, 2 mono.
    static constexpr int32_t kMonoEye = 2;

    // Renders this camera with a rendering path and its culling results.
    class PerformRenderFunction
    {
    public:
        virtual ~PerformRenderFunction() = default;
        virtual void operator()(Camera* camera, int32_t renderingPath, CullResults* results) = 0;
    };
    // Hands the camera's render loop, the path, the results and the camera's shadow-map cache to
    // the render loops' run hook (projectors not suppressed), when camera and results are given.
    class DefaultPerformRenderFunction final : public PerformRenderFunction
    {
    public:
        void operator()(Camera* camera, int32_t renderingPath, CullResults* results) override;
        // The one process-wide instance (made on first use).
        static DefaultPerformRenderFunction& Get();
    };

    Camera(MemoryLabel label, ObjectCreationMode mode);
    ~Camera() override;

    // Subscribes "OnTransformChanged", registers "is ortho graphic" as an old name of
    // "orthographic" and installs the active target's rendering-camera query.
    static void InitializeClass();
    static void CleanupClass();

    // --- Life cycle ---
    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // --- Matrices ---
    const Matrix4x4f& GetWorldToCameraMatrix();
    Matrix4x4f GetCameraToWorldMatrix();
    Matrix4x4f CalculateWorldToCameraMatrix() const;
    void SetWorldToCameraMatrix(const Matrix4x4f& m);
    void ResetWorldToCameraMatrix();
    const Matrix4x4f& GetProjectionMatrix();
    // Stores m as a script projection; one without an oblique near plane (third row x and y 0)
    // also becomes the skybox projection.
    void SetProjectionMatrix(const Matrix4x4f& m);
    void ResetProjectionMatrix();
    bool IsProjectionImplicit() const { return m_ImplicitProjection; }
    const Matrix4x4f& GetWorldToClipMatrix();
    // The world-to-clip matrix while implicit.
    const Matrix4x4f& GetCullingMatrix();
    void SetCullingMatrix(const Matrix4x4f& m);
    void ResetCullingMatrix();
    bool IsCullingMatrixImplicit() const { return m_ImplicitCullingMatrix; }
    // The skybox projection with its near plane moved to nearPlane.
    Matrix4x4f GetSkyboxProjectionMatrix(float nearPlane);
    Matrix4x4f GetNonJitteredProjectionMatrix();
    void SetNonJitteredProjectionMatrix(const Matrix4x4f& m);
    void CalculateProjectionMatrixFromFields(Matrix4x4f& out, float nearPlane, float farPlane, float fov, float aspect) const;
    float GetNearClipPlaneFromProjection();
    float GetFarClipPlaneFromProjection();
    const Matrix4x4f& GetStereoViewMatrix(int32_t eye) const { return m_StereoView[eye == 1 ? 1 : 0]; }
    const Matrix4x4f& GetStereoProjectionMatrix(int32_t eye) const { return m_StereoProjection[eye == 1 ? 1 : 0]; }

    // --- Fields ---
    float GetFieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float v);
    float GetNear() const { return m_NearClip; }
    void SetNear(float v);
    float GetFar() const { return m_FarClip; }
    void SetFar(float v);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float v);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool v);
    float GetAspect() const { return m_Aspect; }
    void SetAspect(float v);
    // Pixel width over height of the screen viewport rectangle (1 for a zero height).
    void ResetAspect();
    bool IsAspectImplicit() const { return m_ImplicitAspect; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& r);
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& c) { m_BackGroundColor = c; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t v) { m_ClearFlags = v; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t v) { m_CullingMask.m_Bits = v; }
    uint32_t GetEventMask() const { return m_EventMask.m_Bits; }
    void SetEventMask(uint32_t v) { m_EventMask.m_Bits = v; }
    float GetDepth() const { return m_Depth; }
    // Stores; an added camera leaves and rejoins the render manager, which sorts by depth.
    void SetDepth(float v);
    int32_t GetRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int32_t v) { m_RenderingPath = v; }
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float distances[kNumLayers]);
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool v) { m_LayerCullSpherical = v; }
    bool GetUseOcclusionCulling() const { return m_OcclusionCulling; }
    void SetUseOcclusionCulling(bool v) { m_OcclusionCulling = v; }
    bool GetAllowHDR() const { return m_HDR; }
    void SetAllowHDR(bool v) { m_HDR = v; }
    bool GetAllowMSAA() const { return m_AllowMSAA; }
    void SetAllowMSAA(bool v) { m_AllowMSAA = v; }
    bool GetForceIntoRT() const { return m_ForceIntoRT; }
    int32_t GetDepthTextureMode() const { return m_DepthTextureMode; }
    // Motion vectors without depth: warns and adds the depth bit.
    void SetDepthTextureMode(int32_t mode);
    int32_t GetTargetDisplay() const { return m_TargetDisplay; }
    void SetTargetDisplay(int32_t v) { m_TargetDisplay = v; }
    int32_t GetTargetEye() const { return m_TargetEye; }
    void SetTargetEye(int32_t v) { m_TargetEye = v; }
    int32_t GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetTransparencySortMode(int32_t v)
    {
        m_TransparencySortMode = v;
        m_SortSettingsFromGraphicsSettings = false;
    }
    const Vector3f& GetTransparencySortAxis() const { return m_TransparencySortAxis; }
    // The transparency sort mode and axis come from the graphics settings (until a setter is used).
    bool GetSortSettingsFromGraphicsSettings() const { return m_SortSettingsFromGraphicsSettings; }
    float GetStereoSeparation() const { return m_StereoSeparation; }
    void SetStereoSeparation(float v) { m_StereoSeparation = v; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    void SetStereoConvergence(float v) { m_StereoConvergence = v; }
    bool GetStereoMirrorMode() const { return m_StereoMirrorMode; }
    void SetStereoMirrorMode(bool v) { m_StereoMirrorMode = v; }
    // Whether the camera renders in stereo: the VR device answers through the hook its area sets
    // (SetCameraStereoEnabledHook); without one the camera is mono.
    using StereoEnabledHook = bool (*)(const Camera& camera);
    static void SetStereoEnabledHook(StereoEnabledHook hook);
    bool GetStereoEnabled() const;
    // Both eyes cull once, with the frustum that holds them both: stereo with the device's own eye
    // matrices and both eyes targeted, or mirror mode.
    bool UseSharedStereoCulling() const
    {
        return (GetStereoEnabled() && m_ImplicitStereoView && m_ImplicitStereoProjection && m_TargetEye == 3) ||
               m_StereoMirrorMode;
    }
    int32_t GetStereoActiveEye() const { return kMonoEye; }
    // The VR device's hidden-area mesh drawn into depth and stencil over the camera's viewport
    // rectangle, right after the camera's clear (the forward loop calls it); the device draws only
    // while an eye whose rectangle this is renders. Nothing without a hook.
    using StereoOcclusionMeshHook = void (*)(const Rectf& rect);
    static void SetStereoOcclusionMeshHook(StereoOcclusionMeshHook hook);
    void DrawStereoOcclusionMesh() const;
    const Vector3f& GetVelocity() const { return m_Velocity; }
    // Velocity = (world position - last position) x the inverse frame delta; the position becomes
    // the last one. Once per camera render, before it.
    void UpdateVelocity();
    const Matrix4x4f& GetPreviousViewProjectionMatrix() const { return m_PreviousViewProjection; }
    void ResetPreviousViewProjection();
    bool IsRendering() const { return m_IsRendering; }
    void SetIsRendering(bool v) { m_IsRendering = v; }
    bool IsCullingInProgress() const { return m_IsCulling; }
    void SetIsCulling(bool v) { m_IsCulling = v; }
    const core::string& GetReplacementTag() const { return m_ReplacementTag; }
    Shader* GetReplacementShader() const;
    void SetReplacementShader(Shader* shader, const core::string& tag);
    Vector3f GetPosition() const;

    // --- Targets ---
    RenderTexture* GetTargetTexture() const;
    // Stores the target texture (none: the screen); the aspect follows when implicit.
    void SetTargetTexture(RenderTexture* rt);
    // A render texture goes away: cameras targeting it drop it (an error when such a camera is
    // enabled).
    static void NotifyRenderTextureDestroyed(RenderTexture* rt);

    // --- Viewport ---
    // (0, 0, w, h): the target texture's size, else the screen's.
    Rectf GetCameraTargetRect(bool stereo) const;
    // The viewport rectangle over the target, in pixels, cut to the target.
    Rectf GetScreenViewportRect() const;
    RectInt GetPixelRectRounded() const { return RoundRectToPixels(GetScreenViewportRect()); }
    bool IsValidToRender() const;

    // --- Conversions (screen: pixels of the target, origin bottom-left, z = depth in front) ---
    Vector3f WorldToScreenPoint(const Vector3f& p, bool* ok = nullptr);
    Vector3f WorldToViewportPoint(const Vector3f& p);
    Vector3f ScreenToViewportPoint(const Vector3f& p) const;
    Vector3f ViewportToScreenPoint(const Vector3f& v) const;
    Vector3f ViewportToWorldPoint(const Vector3f& v);
    Vector3f ScreenToWorldPoint(const Vector3f& p, bool* ok = nullptr);
    Vector3f ViewportToCameraPoint(const Vector3f& v);
    Ray ScreenPointToRay(const Vector2f& p);
    Ray ViewportPointToRay(const Vector2f& v);
    // The corners, at distance in front, of the viewport part rect of the frustum, in camera space
    // (+z forward): bottom-left, top-left, top-right, bottom-right. eye 2 is mono.
    void CalculateFrustumCorners(const Rectf& rect, float distance, int32_t eye, Vector3f out[4]);
    float GetFarPlaneWorldWidth();

    // --- Culling (CameraCulling.cpp; the request and results records are in CullResults.h) ---
    // Flags 5 (explicit render: even when disabled, with lights), 7 with occlusion culling; a
    // replacement shader's tag becomes a tag id. Then Cull.
    void CullForStandaloneRender(CullResults& results, Shader* replacementShader, const core::string& replacementTag);
    // Flags extraFlags | 4, or | 6 with occlusion culling. Then Cull.
    void CullWithFlags(CullResults& results, uint32_t extraFlags);
    // Culls the renderer scene for this camera into results (see CullResults.h for the steps). A
    // camera already culling logs "Recursive culling with the same camera is not possible." and
    // returns; an invalid camera, or one a pre-cull callback disabled without request bit 0,
    // leaves results.IsCullingDone() false.
    void Cull(const struct CullingRequest& request, CullResults& results);
    // Position, culling matrix, the six planes, mask, per-layer distances and the LOD values.
    void FillCullingParameters(CullingParameters& params);
    // The six planes of matrix; with an implicit world-to-camera matrix or forceExact, near and
    // far exact from the transform with farDistance as the far distance. baseTerm: the far
    // plane's distance term less farDistance.
    void CalculateCullingPlanes(Plane planes[6], const Matrix4x4f& matrix, float& baseTerm, bool forceExact,
                                float farDistance);
    // The camera's path, the active tier's for -1; a deferred path (2, 3) needs device support,
    // a perspective camera and no oblique projection, else 1.
    int32_t CalculateRenderingPath();

    // --- Rendering constants ---
    // The shader time constants ("_Time", "_SinTime", "_CosTime", "_PiTime", "vexra_DeltaTime",
    // from GetCameraFrameTime), "_WorldSpaceCameraPos", "_ProjectionParams", "_ScreenParams", "_ZBufferParams",
    // "vexra_OrthoParams" and the world clip planes into the device's built-in values, for the
    // device's current projection and view.
    void SetupShaderConstants(GfxDevice& device);

    // Copies another camera's transform, layer and every stored and computed field (not the
    // run-time guards or targets in use).
    void CopyFrom(const Camera& other);

    // The process-wide list of live cameras (order not kept).
    static const dynamic_array<Camera*>& GetAllCameras();

    // --- Rendering (CameraRendering.cpp) ---
    // Render flags.
    enum : uint32_t
    {
        kRenderFlagExplicit = 1,          // render even when the camera is disabled
        kRenderFlagSetViewport = 4,       // set the device viewport from the camera during set-up
        kRenderFlagNoStateSave = 16,      // no device state save and restore around a standalone render
        kRenderFlagNoCallbacks = 64,      // no "OnPreRender", "OnPostRender" or managed events
    };
    // Renders this culled camera: nothing when it is not valid to render or results were not
    // culled; a camera already rendering logs the copy warning and returns. "OnPreRender" and
    // Camera.onPreRender (one renderer-scene callback deep, the camera not destroyable); with a custom render pipeline the camera is handed to it and nothing
    // else draws; otherwise the depth textures, device set-up (viewport, matrices, shader
    // constants), the render loop's context (CameraRenderLoopHooks::prepareContext), performRender,
    // "OnPostRender" and Camera.onPostRender, back-face mode off, then (for an explicit render or an
    // enabled camera) the halos and flares and the render manager's "OnRenderObject" receivers
    // (both skipped for a replacement-shader render) and the final image filters, the context let
    // go; outside the is-rendering guard the GUI pass (CameraGUILayerHook); last the culling jobs
    // waited for and CleanupAfterRender.
    void Render(CullResults& results, uint32_t flags, PerformRenderFunction& performRender);
    // Through the halos-and-flares hook (nothing without one).
    void RenderHalosAndFlares();
    // Around a standalone render (unless its flags have kRenderFlagNoStateSave). Restoring makes
    // the saved camera current again and, while it exists, sets it up again before the device
    // state goes back.
    static void SaveRenderState(SavedCameraRenderState& state);
    static void RestoreRenderState(const SavedCameraRenderState& state);
    // After a render: the depth textures and the grab passes' textures go back to the pool.
    void CleanupAfterRender(CullResults& results);
    // Camera.Render: culls and renders this camera now, with the default perform-render
    // function, as the render manager's current camera, its velocity updated first; its
    // intermediate renderers are cleared afterwards. A standalone render started from inside
    // another returns at once.
    void StandaloneRender(uint32_t flags, Shader* replacementShader, const core::string& replacementTag);
    // The standalone render of one eye of a stereo camera whose eyes share one cull: the first eye
    // culls into results (for both eyes, kCullFlagStereo), the next renders from them. The caller
    // clears the intermediate renderers after the last eye (GetIntermediateRenderers().Clear(0)).
    void StandaloneRenderSharedCull(uint32_t flags, CullResults& results);
    // Renders the faces of target selected by faceMask (bit i: face i, in +X, -X, +Y, -Y, +Z, -Z
    // order) from the camera's position, field of view 90 and aspect 1, each face culled and
    // rendered on its own. target is a readable Cubemap (RGBA32, ARGB32, RGB24, RGBAFloat or
    // RGBAHalf; its pixels are read back and uploaded) or a cube RenderTexture (blitted into per
    // face), with the device's projection inverted as for a render texture. The field of view,
    // aspect, target texture, rendering path and matrices, and the device's render state (as a
    // standalone render saves it) and projection flip, are restored afterwards. A bad target logs an error and returns false with nothing rendered or changed;
    // a device without cube render targets returns false quietly.
    bool RenderToCubemap(Texture* target, int32_t faceMask);
    // The view rotation of cube face i: the rows right, up and backward (the face looks down
    // the negative backward axis).
    static Matrix4x4f GetCubeFaceRotation(int32_t face);
    // Device projection and view from the camera, the shader constants, the viewport when flags
    // ask for it.
    void SetupRender(uint32_t flags);
    // Binds the camera's current render target (SetActiveTarget), then sets the device viewport
    // over the camera's pixel rectangle on the back buffer, else over GetRenderRectangle.
    void SetViewportForRender();
    // Makes the current render target active (none, or one that cannot be created: the back
    // buffer); answers whether the back buffer is bound.
    bool SetActiveTarget();
    // The whole current render target while it is a texture other than the camera's own target
    // (a stack's intermediate), else the screen viewport rectangle.
    Rectf GetRenderRectangle() const;
    // What the camera draws into during its render: its target texture, then the camera stack's
    // target for it, then what its image filters leave; outside a render its target texture.
    RenderTexture* GetCurrentTargetTexture() const { return m_IsRendering ? m_CurrentTargetTexture : GetTargetTexture(); }
    // Clears the camera's render rectangle by its clear flags: skybox with a skybox material clears
    // depth and stencil to (0, 0, 0, 0) (everything when the graphics capabilities ask for full
    // clears), depth-only depth and stencil, don't-clear nothing, the rest everything to the
    // background colour (linear in a linear project); colourOnly keeps the colour bit only. The
    // time it takes goes to the device's clear-time statistic.
    void Clear(bool colourOnly);
    // The material the render loop's skybox draw uses for this camera (null without render loops
    // or a skybox).
    Material* GetSkyboxMaterial();
    // Renderers drawn by this camera only, for one frame (cleared after each of its renders).
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }

    // --- Render loop ---
    // The camera's render-loop record, made through the render-loop hooks on first use and
    // destroyed with the camera; null while no hooks are set.
    CameraRenderLoop* GetRenderLoop();

    // --- Depth textures (CameraDepthTextures.cpp; the rule in CameraDepthTextures.h) ---
    // Before the main pass (Render): the depth texture ("Camera DepthTexture", the shadow-caster
    // passes) and the depth-normals texture ("Camera DepthNormalsTexture", the graphics settings'
    // depth-normals shader by "RenderType") that the depth texture mode and the project ask for,
    // when the device makes depth render textures; published to shaders as "_CameraDepthTexture"
    // and "_LastCameraDepthTexture", "_CameraDepthNormalsTexture" and
    // "_LastCameraDepthNormalsTexture", and "SOFTPARTICLES_ON" set in the global keywords when soft
    // particles apply. The textures come from the temporary pool and go back when the render ends
    // (after the final image filters and "OnPostRender", ReleaseDepthTextures); the "_Last" names
    // keep naming them after that, so they must not be sampled once this camera's render is over.
    void UpdateDepthTextures(CullResults& results);
    void RenderDepthTexture(CullResults& results);
    void RenderDepthNormalsTexture(CullResults& results);
    void ReleaseDepthTextures();
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }
    // The built-in render textures command buffers name by type: 1 the bound colour target 0, 2 the
    // texture the camera renders into (null: the back buffer), 3 the depth texture, 4 the
    // depth-normals texture (while the camera renders; null when it has none); null for the others.
    enum : int32_t { kBuiltinTargetDepth = 3, kBuiltinTargetDepthNormals = 4 };
    RenderTexture* GetBuiltinRenderTexture(int32_t type) const;

    // --- Image filters ---
    // The scripting side adds an entry per image-effect component and removes it when the
    // component is disabled or destroyed. Adding removes an equal entry (same component and render
    // function) first, then inserts into the after-opaque or the final array after the last entry
    // whose component sits at or before the new one's on its game object; equal positions keep the
    // order of adding. Components are Component objects (their position is -1 without one).
    void AddImageFilter(const ImageFilter& entry);
    void RemoveImageFilter(const ImageFilter& entry);
    const ImageFilterArray& GetAfterOpaqueImageFilters() const { return m_AfterOpaqueFilters; }
    const ImageFilterArray& GetFinalImageFilters() const { return m_FinalFilters; }
    bool HasImageFilters() const { return !m_AfterOpaqueFilters.empty() || !m_FinalFilters.empty(); }
    // The command buffers of the camera's 23 events (CameraEvent of the render loops).
    CommandBufferEventLists& GetCommandBufferLists() { return m_CommandBuffers; }
    const CommandBufferEventLists& GetCommandBufferLists() const { return m_CommandBuffers; }
    // Runs the after-opaque or the final chain (ImageEffects), makes its result the active target
    // and sets the camera up again (viewport, matrices, shader constants). Nothing without filters.
    void ApplyImageFilters(bool afterOpaque);
    // The camera's cache of shadow maps by light (none until shadows are drawn).
    // The shadow maps this camera's current render has drawn (emptied when the render ends).
    ShadowMapCache* GetShadowMapCache() { return &m_ShadowMapCache; }

    static ClassID GetClassIDStatic() { return 20; }

private:
    void SetProjectionDirty();
    void ReRegisterWithManager();
    void OnTransformChanged();
    static void HandleTransformChanged(Object* receiver, int32_t, MessageData&);

    Matrix4x4f m_WorldToCamera;
    Matrix4x4f m_Projection;
    Matrix4x4f m_WorldToClip;
    Matrix4x4f m_SkyboxProjection;
    Matrix4x4f m_StereoView[2];
    Matrix4x4f m_StereoProjection[2];
    Matrix4x4f m_CullingMatrix;
    Matrix4x4f m_NonJitteredProjection;
    Matrix4x4f m_PreviousViewProjection;
    float m_FieldOfView;
    float m_SavedFieldOfView;
    PPtr<RenderTexture> m_TargetTexture;
    int32_t m_TargetDisplay;
    int32_t m_TargetEye;
    PPtr<Shader> m_ReplacementShader;
    core::string m_ReplacementTag;
    uint32_t m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    BitField m_CullingMask;
    BitField m_EventMask;
    float m_Depth;
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    float m_OrthographicSize;
    float m_NearClip;
    float m_FarClip;
    int32_t m_RenderingPath;
    float m_LayerCullDistances[kNumLayers];
    float m_Aspect;
    int32_t m_TransparencySortMode;
    Vector3f m_TransparencySortAxis;
    int32_t m_DepthTextureMode;
    float m_StereoSeparation;
    float m_StereoConvergence;

    bool m_DirtyWorldToCamera, m_DirtyProjection, m_DirtyWorldToClip, m_DirtySkyboxProjection;
    bool m_ImplicitWorldToCamera, m_ImplicitProjection, m_ImplicitSkyboxProjection, m_ImplicitStereoView,
        m_ImplicitStereoProjection, m_ImplicitCullingMatrix, m_ImplicitAspect;
    bool m_SortSettingsFromGraphicsSettings;
    bool m_Orthographic;
    bool m_OcclusionCulling;
    bool m_LayerCullSpherical;
    bool m_HDR;
    bool m_AllowMSAA;
    bool m_ForceIntoRT;
    bool m_StereoMirrorMode;
    bool m_IsRendering = false;
    void StandaloneRenderWith(uint32_t flags, Shader* replacementShader, const core::string& replacementTag,
                              CullResults* sharedResults);
    IntermediateRenderers m_IntermediateRenderers;
    bool m_IsCulling = false;
    bool m_HasNonJitteredProjection = false;
    RenderTexture* m_DepthTexture = nullptr;
    RenderTexture* m_DepthNormalsTexture = nullptr;
    RenderTexture* m_CurrentTargetTexture = nullptr;
    ImageFilterArray m_AfterOpaqueFilters{MemLabel::Renderer};
    CommandBufferEventLists m_CommandBuffers{23, MemLabel::Renderer};
    ImageFilterArray m_FinalFilters{MemLabel::Renderer};
    CameraRenderLoop* m_RenderLoop = nullptr;
    ShadowMapCache m_ShadowMapCache{MemLabel::Renderer};
    void (*m_DestroyRenderLoop)(CameraRenderLoop* loop) = nullptr;
};

template <class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if (transfer.IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_TargetTexture, "m_TargetTexture");
        return;
    }
    transfer.Transfer(m_ClearFlags, "m_ClearFlags");
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view");
    transfer.Transfer(m_Orthographic, "orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_TargetEye, "m_TargetEye");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_AllowMSAA, "m_AllowMSAA");
    transfer.Transfer(m_ForceIntoRT, "m_ForceIntoRT");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
    transfer.Transfer(m_StereoMirrorMode, "m_StereoMirrorMode");
}
