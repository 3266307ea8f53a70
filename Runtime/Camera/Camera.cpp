/*
 * Holds a camera's settings and turns them, with the transform of its game object, into matrices,
 * pixel rectangles, picking rays and shader constants. View, projection, their product and the
 * skybox projection are caches: a dirty flag asks for a rebuild, and an implicit flag tells
 * whether the matrix follows the fields or was set by a caller. Setters mark the caches and
 * getters rebuild them on demand, so other code should go through the getters. Screen and world
 * conversions share the world-to-clip matrix and the rounded pixel rectangle. The render manager,
 * render loop, clock and stereo support are reached through hooks that may be unset. Living
 * cameras stand in one process-wide list, whose additions and removals are made under a lock.
 */
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flares.h"
#include "Runtime/Camera/Halos.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/CameraDepthTextures.h"
#include "Runtime/Camera/ScriptImageEffects.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/FieldNameConversion.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Textures/ActiveRenderTarget.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/ScreenManager.h"

namespace
{
Camera::StereoEnabledHook g_StereoEnabledHook = nullptr;
Camera::StereoOcclusionMeshHook g_StereoOcclusionMeshHook = nullptr;
}  // namespace

void Camera::SetStereoOcclusionMeshHook(StereoOcclusionMeshHook hook)
{
    g_StereoOcclusionMeshHook = hook;
}

void Camera::DrawStereoOcclusionMesh() const
{
    if (g_StereoOcclusionMeshHook != nullptr)
        g_StereoOcclusionMeshHook(GetNormalizedViewportRect());
}

void Camera::SetStereoEnabledHook(StereoEnabledHook hook)
{
    g_StereoEnabledHook = hook;
}

// Without a hook no camera counts as stereo.
bool Camera::GetStereoEnabled() const
{
    return g_StereoEnabledHook != nullptr && g_StereoEnabledHook(*this);
}

namespace
{
// The pointer is kept, not a copy of the struct, so the hooks must outlive their use here. Null
// means that no render manager is connected, and the camera then works without registering
// anywhere.
constinit const CameraManagerHooks* gManagerHooks = nullptr;
dynamic_array<Camera*>* gAllCameras = nullptr;

constexpr float kDefaultFieldOfView = 60.0f;
constexpr float kMinNearPlane = 0.01f;
const ColorRGBAf kDefaultBackground(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f);

// Guards the list's changes: a camera freed on the batch-deletion thread looks for itself in it
// (it was taken off by its clean-up on the main thread, which may change the list meanwhile).
std::mutex& CameraListLock()
{
    // Being a function static, the lock is made at first use, so it is ready however early a
    // camera is constructed.
    static std::mutex lock;
    return lock;
}

// Makes the list on first use. It takes no lock itself: the constructor holds CameraListLock()
// around the call, because both the creation and the push change shared state.
dynamic_array<Camera*>& AllCameras()
{
    if (gAllCameras == nullptr)
        gAllCameras = VEXRA_NEW(dynamic_array<Camera*>, MemLabel::Renderer)(MemLabel::Renderer);
    return *gAllCameras;
}

// Swaps the last camera into the hole (the list keeps no order); nothing when absent.
void RemoveFromCameraList(Camera& camera)
{
    // Taken before the null test, since CleanupClass may delete the list under the same lock. A
    // second removal of the same camera finds nothing and does no harm, which lets both the
    // clean-up and the destructor call this.
    std::lock_guard<std::mutex> guard(CameraListLock());
    if (gAllCameras == nullptr)
        return;
    dynamic_array<Camera*>& all = *gAllCameras;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == &camera)
        {
            all[i] = all.back();
            all.pop_back();
            return;
        }
}

// Null when the component has no game object. Callers must allow for that, as a camera can exist
// without one.
Transform* TransformOf(const Component& component)
{
    GameObject* go = component.GetGameObjectPtr();
    return go != nullptr ? static_cast<Transform*>(go->GetTransform()) : nullptr;
}

// Row r of m dotted with v.
float RowDot(const Matrix4x4f& m, int r, const Vector4f& v)
{
    return m.Get(r, 0) * v.x + m.Get(r, 1) * v.y + m.Get(r, 2) * v.z + m.Get(r, 3) * v.w;
}

// A bottom row of exactly (0, 0, 0, 1) leaves w at 1, so there is no perspective divide. The
// inverse of such a matrix has the same bottom row, which is why UnprojectScreenPoint can test the
// inverse instead of the matrix itself.
bool HasOrthographicBottomRow(const Matrix4x4f& m)
{
    return m.Get(3, 0) == 0.0f && m.Get(3, 1) == 0.0f && m.Get(3, 2) == 0.0f && m.Get(3, 3) == 1.0f;
}

// A singular matrix gives the identity, so callers get finite numbers but no sign that the
// inversion failed.
Matrix4x4f Inverse(const Matrix4x4f& m)
{
    Matrix4x4f out;
    if (!Matrix4x4f::Invert(m, out))
        out.SetIdentity();
    return out;
}

// The viewport rules ask for the rendering camera's rectangles.
bool QueryCurrentRenderingCamera(RenderingCameraViewport& out)
{
    // The current camera alone is not enough: it must also be in the middle of rendering.
    // Otherwise the answer is false and out is left untouched.
    Camera* camera = gManagerHooks != nullptr && gManagerHooks->getCurrentCamera != nullptr ? gManagerHooks->getCurrentCamera() : nullptr;
    if (camera == nullptr || !camera->IsRendering())
        return false;
    out.pixelRect = camera->GetScreenViewportRect();
    out.normalizedRect = camera->GetNormalizedViewportRect();
    out.vrViewportScale = 1.0f;
    return true;
}
}  // namespace

void SetCameraManagerHooks(const CameraManagerHooks* hooks) { gManagerHooks = hooks; }
const CameraManagerHooks* GetCameraManagerHooks() { return gManagerHooks; }

namespace
{
constinit const CameraRenderLoopHooks* gRenderLoopHooks = nullptr;
constinit CameraTimeQuery gTimeQuery = nullptr;
}
void SetCameraRenderLoopHooks(const CameraRenderLoopHooks* hooks) { gRenderLoopHooks = hooks; }
const CameraRenderLoopHooks* GetCameraRenderLoopHooks() { return gRenderLoopHooks; }

void SetCameraTimeQuery(CameraTimeQuery query) { gTimeQuery = query; }
// Without a clock the result is a default-constructed CameraFrameTime.
CameraFrameTime GetCameraFrameTime() { return gTimeQuery != nullptr ? gTimeQuery() : CameraFrameTime(); }

// Runs the camera's loop over results that were culled beforehand. With no hooks, no results or no
// loop it quietly draws nothing.
void Camera::DefaultPerformRenderFunction::operator()(Camera* camera, int32_t renderingPath, CullResults* results)
{
    if (camera == nullptr || results == nullptr || gRenderLoopHooks == nullptr || gRenderLoopHooks->runLoop == nullptr)
        return;
    if (CameraRenderLoop* loop = camera->GetRenderLoop())
        gRenderLoopHooks->runLoop(*loop, renderingPath, *results, camera->GetShadowMapCache(), false);
}

Camera::DefaultPerformRenderFunction& Camera::DefaultPerformRenderFunction::Get()
{
    static DefaultPerformRenderFunction instance;
    return instance;
}

// Creates the loop at the first request and keeps it for the camera's life. The result is null
// while no hooks are set, and a later call tries again.
CameraRenderLoop* Camera::GetRenderLoop()
{
    if (m_RenderLoop == nullptr && gRenderLoopHooks != nullptr && gRenderLoopHooks->createLoop != nullptr)
    {
        m_RenderLoop = gRenderLoopHooks->createLoop();
        // The matching destroy function is stored with the loop, so the destructor frees it with
        // its maker's counterpart even if the hooks have been changed or cleared since.
        m_DestroyRenderLoop = gRenderLoopHooks->destroyLoop;
    }
    return m_RenderLoop;
}

RectInt RoundRectToPixels(const Rectf& r)
{
    // Rounds to the nearest integer by flooring v + 0.5. The cast truncates toward zero, which is
    // a floor only for values from 0 up, so negative ones are first moved down by almost 1: -1.2
    // gives -0.7, then about -1.7, then -1.
    auto roundOne = [](float v) {
        const float h = v + 0.5f;
        return static_cast<int32_t>(h >= 0.0f ? h : h - 0.99999994f);
    };
    // Rounds the far edge and subtracts the rounded origin, instead of rounding the width.
    // Rectangles that share an edge then meet without gap or overlap: x 10.4 and width 20.3 give
    // origin 10, end 31 and width 21, and a neighbour starting at 30.7 begins at 31. An end below
    // zero counts as 0. The unsigned subtraction wraps, so a negative origin still works: end 4
    // and origin -1 give 5.
    auto extent = [](float sum, int32_t origin) {
        const float end = sum + 0.5f;
        const uint32_t e = end > 0.0f ? static_cast<uint32_t>(end) : 0u;
        return static_cast<int32_t>(e - static_cast<uint32_t>(origin));
    };
    RectInt out;
    out.x = roundOne(r.x);
    out.y = roundOne(r.y);
    out.width = extent(r.x + r.width, out.x);
    out.height = extent(r.y + r.height, out.y);
    return out;
}

// Reads the frustum planes straight from the rows of a clip matrix, since a point is inside when
// -w <= x, y, z <= w. The order is left, right, bottom, top, near, far, with normals pointing
// inward. The planes lie in the space the matrix takes its input from, so a view-projection
// product gives world-space planes.
void ExtractProjectionPlanes(const Matrix4x4f& m, Vector4f planes[6])
{
    const Vector4f r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    const Vector4f raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i)
    {
        const float length = std::sqrt(raw[i].x * raw[i].x + raw[i].y * raw[i].y + raw[i].z * raw[i].z);
        // Dividing by the length of the normal makes a plane's dot product with a point a true
        // distance. A plane without a normal stays as it is, to avoid dividing by zero.
        planes[i] = length > 0.0f ? raw[i] * (1.0f / length) : raw[i];
    }
}

bool UnprojectScreenPoint(const Vector3f& p, const Matrix4x4f& I, const RectInt& R, const Vector3f& c,
                          const Vector3f& z, Vector3f& out)
{
    // The output is cleared first, so a failed call leaves (0, 0, 0). Here p.x and p.y are pixels
    // and p.z is the distance in front of the camera along its viewing direction.
    out = Vector3f(0, 0, 0);
    // Maps pixels to the -1..1 clip range: in a rectangle with x 100 and width 800, pixel 500
    // gives 0. The rectangle must have a width and a height.
    const float nx = (p.x - static_cast<float>(R.x)) * 2.0f / static_cast<float>(R.width) - 1.0f;
    const float ny = (p.y - static_cast<float>(R.y)) * 2.0f / static_cast<float>(R.height) - 1.0f;
    // Depth 0.95 merely picks some point on the pixel's line. The wanted distance is applied
    // further down, so the exact depth does not matter.
    const Vector4f h(nx, ny, 0.95f, 1.0f);
    const float w = RowDot(I, 3, h);
    // Written as a negated comparison so that NaN fails too.
    if (!(std::fabs(w) > 1e-7f))
        return false;
    const Vector3f q = Vector3f(RowDot(I, 0, h), RowDot(I, 1, h), RowDot(I, 2, h)) / w;
    const Vector3f d = q - c;
    // The camera's z axis points backwards, so the minus sign makes t the distance of q in front
    // of the camera.
    const float t = -Dot(d, z);
    if (!(std::fabs(t) >= 1e-6f))
        return false;
    // Orthographic lines are parallel to the axis, so q slides along z until its distance is p.z.
    // Perspective lines start at c, so the offset is scaled: with t = 50 and p.z = 10 the result
    // is c + 0.2 * d. Both need z to be of unit length.
    out = HasOrthographicBottomRow(I) ? q + z * (t - p.z) : c + d * (p.z / t);
    return true;
}

// Gives the factors with which a shader turns a depth value d into linear depth as 1 / (x * d +
// y), and the same pair divided by the far distance for world units. Near 1 and far 100 give (-99,
// 100, -0.99, 1): d = 0 yields 0.01 and d = 1 yields 1.
Vector4f CalculateZBufferParams(float nearPlane, float farPlane, bool reversedDepth)
{
    // The ratio is taken in double because far / near can be large. A zero near or far plane gets
    // a stand-by value instead of a division by zero.
    const double y = nearPlane != 0.0f ? static_cast<double>(farPlane) / nearPlane : farPlane;
    const float x = static_cast<float>(1.0 - y);
    const float yf = static_cast<float>(y);
    const float invFar = farPlane != 0.0f ? 1.0f / farPlane : 1.0f;
    if (!reversedDepth)
        return Vector4f(x, yf, x * invFar, yf * invFar);
    // Reversed depth has 1 at the near plane, so d is replaced by 1 - d and the terms regrouped.
    // Near 1 and far 100 give (99, 1, 0.99, 0.01): now d = 1 yields 0.01 and d = 0 yields 1.
    return Vector4f(-x, yf + x, -x * invFar, yf * invFar + x * invFar);
}

DeviceMatricesState::DeviceMatricesState(GfxDevice& device)
    : m_Device(device), m_View(device.GetViewMatrix()), m_World(device.GetWorldMatrix()), m_Projection(device.GetProjectionMatrix())
{
}
DeviceMatricesState::~DeviceMatricesState()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    m_Device.SetWorldMatrix(m_World);
    // The clip planes are derived from the device's projection and view, so they are refreshed
    // after both have been put back. Otherwise shaders would keep the planes of the temporary
    // matrices.
    UpdateCameraClipPlanes(m_Device);
}
DeviceViewProjectionMatricesState::DeviceViewProjectionMatricesState(GfxDevice& device)
    : m_Device(device), m_View(device.GetViewMatrix()), m_Projection(device.GetProjectionMatrix())
{
}
DeviceViewProjectionMatricesState::~DeviceViewProjectionMatricesState()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    UpdateCameraClipPlanes(m_Device);
}

// One unit becomes one pixel of the rectangle. Unless setIdentityView is true the device's current
// view still applies on top.
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setIdentityView)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
    device.SetProjectionMatrix(ortho);
    if (setIdentityView)
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetViewMatrix(identity);
    }
}

void LoadScreenPixelMatrix(GfxDevice& device)
{
    const ScreenManager& screen = GetScreenManager();
    const Rectf rect{0.0f, 0.0f, static_cast<float>(screen.GetWidth()), static_cast<float>(screen.GetHeight())};
    SetDeviceViewport(device, rect);
    LoadPixelMatrix(rect, device, true);
}

void LoadUnitOrthoMatrix(GfxDevice& device, float nearPlane, float farPlane)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, nearPlane, farPlane);
    device.SetProjectionMatrix(ortho);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
}

void SetDeviceViewport(GfxDevice& device, const Rectf& rect) { device.SetViewport(RoundRectToPixels(rect)); }

// Works from the matrices the device holds at this moment, not from a camera, so call it after
// setting them. The six planes go into consecutive parameter slots, in the order
// ExtractProjectionPlanes gives.
void UpdateCameraClipPlanes(GfxDevice& device)
{
    Vector4f planes[6];
    ExtractProjectionPlanes(device.GetProjectionMatrix() * device.GetViewMatrix(), planes);
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    for (int i = 0; i < 6; ++i)
        values.SetVector(kShaderVecCameraWorldClipPlanes0 + i, planes[i]);
}

RenderTexture* Camera::GetBuiltinRenderTexture(int32_t type) const
{
    switch (type)
    {
        case 1: return RenderTexture::GetActive(0);
        case 2: return GetCurrentTargetTexture();
        case kBuiltinTargetDepth: return m_DepthTexture;
        case kBuiltinTargetDepthNormals: return m_DepthNormalsTexture;
        default: return nullptr;
    }
}

void SetCameraBuiltinMatricesFromDevice(GfxDevice& device)
{
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const Matrix4x4f& view = device.GetViewMatrix();
    const Matrix4x4f& projection = device.GetProjectionMatrix();
    Matrix4x4f inverse;
    Matrix4x4f::Invert(view, inverse);
    values.SetMatrix(kShaderMatWorldToCamera, view);
    values.SetMatrix(kShaderMatCameraToWorld, inverse);
    // The translation of the inverted view is the camera's world position. It has to be read here,
    // because the same variable is reused for the inverse projection below.
    const Vector3f position = inverse.GetPosition();
    values.SetVector(kShaderVecWorldSpaceCameraPos, Vector4f(position.x, position.y, position.z, 0.0f));
    values.SetMatrix(kShaderMatCameraProjection, projection);
    Matrix4x4f::Invert(projection, inverse);
    values.SetMatrix(kShaderMatCameraInvProjection, inverse);
    UpdateCameraClipPlanes(device);
}

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(Camera)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Camera)

void Camera::InitializeClass()
{
    // Data saved under the old field name is still read into the present one.
    RegisterFieldNameConversion("Camera", "is ortho graphic", "orthographic");
    MessageHandler& handler = MessageHandler::Get();
    // The callback is registered only in the span after the messages are set up and before the
    // classes are finished.
    if (handler.AreMessagesInitialized() && !handler.AreClassesInitialized())
        handler.RegisterMessageCallback(GetClassTypeStatic(), kOnTransformChanged, &HandleTransformChanged, nullptr);
    SetRenderingCameraQuery(&QueryCurrentRenderingCamera);
    InitializeCameraDepthTextureIDs();
    InstallScriptImageEffects();
    SetCameraHalosAndFlaresHook(&RenderCameraHalosAndFlares);
}

void Camera::CleanupClass()
{
    // The hook comes off before the materials it draws with are dropped.
    SetCameraHalosAndFlaresHook(nullptr);
    ForgetHaloMaterial();
    ForgetFlareMaterial();
    RemoveScriptImageEffects();
    SetRenderingCameraQuery(nullptr);
    Graphics::CleanupBlitMaterials();
    std::lock_guard<std::mutex> guard(CameraListLock());
    // The list is deleted only when empty. Cameras still alive keep it, because their clean-up and
    // destructor look for themselves in it.
    if (gAllCameras != nullptr && gAllCameras->empty())
    {
        VEXRA_DELETE(gAllCameras, MemLabel::Renderer);
        gAllCameras = nullptr;
    }
}

void Camera::HandleTransformChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Camera*>(receiver)->OnTransformChanged();
}

void Camera::OnTransformChanged()
{
    // The projection does not depend on the transform, so its flag stays as it is.
    m_DirtyWorldToCamera = true;
    m_DirtyWorldToClip = true;
}

Camera::Camera(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_ReplacementTag(MemLabel::Renderer)
{
    // Reset() covers the settings that return to their defaults on demand. The fields set below
    // are ones it leaves alone, so a later Reset() keeps the masks, the stereo values and the
    // implicit flags.
    Reset();
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    m_EventMask.m_Bits = 0xFFFFFFFFu;
    m_OcclusionCulling = true;
    m_LayerCullSpherical = false;
    for (float& d : m_LayerCullDistances)
        d = 0.0f;
    m_StereoSeparation = 0.022f;
    m_StereoConvergence = 10.0f;
    m_StereoMirrorMode = false;
    m_DepthTextureMode = 0;
    m_Velocity = m_LastPosition = Vector3f(0, 0, 0);
    for (Matrix4x4f* m : {&m_WorldToCamera, &m_Projection, &m_WorldToClip, &m_SkyboxProjection, &m_StereoView[0],
                          &m_StereoView[1], &m_StereoProjection[0], &m_StereoProjection[1], &m_CullingMatrix,
                          &m_NonJitteredProjection, &m_PreviousViewProjection})
        m->SetIdentity();
    m_ImplicitWorldToCamera = m_ImplicitProjection = m_ImplicitSkyboxProjection = m_ImplicitStereoView =
        m_ImplicitStereoProjection = m_ImplicitCullingMatrix = m_ImplicitAspect = true;
    // Joins the list last, once the fields have their values.
    std::lock_guard<std::mutex> guard(CameraListLock());
    AllCameras().push_back(this);
}

Camera::~Camera()
{
    // A camera destroyed without its clean-up (a reader's scratch object) leaves the list here.
    RemoveFromCameraList(*this);
    // The camera owns its loop, and a camera that never asked for one has nothing to free.
    if (m_RenderLoop != nullptr && m_DestroyRenderLoop != nullptr)
        m_DestroyRenderLoop(m_RenderLoop);
}

void Camera::Reset()
{
    Super::Reset();
    m_ClearFlags = kSkybox;
    m_BackGroundColor = kDefaultBackground;
    m_NormalizedViewPortRect = Rectf{0.0f, 0.0f, 1.0f, 1.0f};
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_FieldOfView = kDefaultFieldOfView;
    // Negative, which no ordinary field of view is.
    m_SavedFieldOfView = -1.0f;
    m_Orthographic = false;
    m_OrthographicSize = 5.0f;
    m_Depth = 0.0f;
    m_RenderingPath = kRenderingPathUseTier;
    m_TargetTexture = PPtr<RenderTexture>();
    m_TargetDisplay = 0;
    m_TargetEye = 3;
    m_HDR = true;
    m_AllowMSAA = true;
    m_ForceIntoRT = false;
    m_Aspect = 1.0f;
    // The caches still hold the matrices of the old settings, so they are marked for rebuilding.
    m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = m_DirtySkyboxProjection = true;
    // The graphics settings keep no sort settings of their own yet: their defaults.
    m_TransparencySortMode = 0;
    m_TransparencySortAxis = Vector3f(0, 0, 1);
    m_SortSettingsFromGraphicsSettings = true;
}

void Camera::CheckConsistency()
{
    // The order matters: values that are not finite are replaced first, because a comparison with
    // NaN is false and the clamps at the end would let it through.
    Super::CheckConsistency();
    const int32_t id = GetInstanceID();
    if (m_RenderingPath < kRenderingPathUseTier || m_RenderingPath > kRenderingPathMax)
    {
        WarningStringObject(Format("Camera has an unknown rendering path %d; clamped.", m_RenderingPath).c_str(), id);
        m_RenderingPath = m_RenderingPath < kRenderingPathUseTier ? kRenderingPathUseTier : kRenderingPathMax;
    }
    // Values that no clamp below mends would poison every matrix: they take their defaults.
    if (!std::isfinite(m_FieldOfView))
    {
        WarningStringObject("Camera has an invalid field of view; reset to 60.", id);
        m_FieldOfView = kDefaultFieldOfView;
    }
    // Both planes are reset together even if one of them is good, since a single default could end
    // up on the wrong side of the other plane.
    if (!std::isfinite(m_NearClip) || !std::isfinite(m_FarClip))
    {
        WarningStringObject("Camera has invalid clip planes; reset to 0.3 and 1000.", id);
        m_NearClip = 0.3f;
        m_FarClip = 1000.0f;
    }
    if (!std::isfinite(m_OrthographicSize))
    {
        WarningStringObject("Camera has an invalid orthographic size; reset to 5.", id);
        m_OrthographicSize = 5.0f;
    }
    Rectf& r = m_NormalizedViewPortRect;
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height))
    {
        WarningStringObject("Camera has an invalid viewport rectangle; reset to (0, 0, 1, 1).", id);
        r = Rectf{0.0f, 0.0f, 1.0f, 1.0f};
    }
    // Perspective divides by the near distance, so it must be positive. An orthographic camera may
    // keep a zero or negative near plane.
    if (!m_Orthographic && m_NearClip < kMinNearPlane)
        m_NearClip = kMinNearPlane;
    // Runs after the near clamp, because it builds on its result. In perspective, near 0 and far 0
    // become 0.01 and 0.02. The gap keeps far - near, a divisor in the projection, away from zero.
    if (m_FarClip < m_NearClip + kMinNearPlane)
        m_FarClip = m_NearClip + kMinNearPlane;
    SetProjectionDirty();
}

void Camera::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A camera that is already registered is removed and added again, so that the manager places
    // it by the loaded values, such as its depth.
    if ((mode & 1) == 0 && IsAddedToManager() && gManagerHooks != nullptr)
    {
        gManagerHooks->removeCamera(*this);
        gManagerHooks->addCamera(*this);
    }
    m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = m_DirtySkyboxProjection = true;
    // An aspect set by a caller is kept; an implicit one follows the loaded viewport.
    if (m_ImplicitAspect)
        ResetAspect();
    if (!IsValidToRender())
        WarningStringObject("Camera has a zero or off-screen viewport or degenerate clip planes; it is skipped when rendering.",
                            GetInstanceID());
}

void Camera::MainThreadCleanup()
{
    // Leave the render manager first (the behaviour's step), then the list of cameras.
    Super::MainThreadCleanup();
    RemoveFromCameraList(*this);
    // The flare manager keys its entries by instance ID, so the entries are dropped while this
    // object can still give it.
    GetFlareManager().RemoveCamera(GetInstanceID());
}

void Camera::AddToManager()
{
    if (gManagerHooks != nullptr)
        gManagerHooks->addCamera(*this);
    if (m_ImplicitAspect)
        ResetAspect();
    // Starting from the present position and a previous matrix equal to the current one keeps the
    // first frame from showing a jump from wherever the camera was before.
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f(0, 0, 0);
    ResetPreviousViewProjection();
}

void Camera::RemoveFromManager()
{
    if (gManagerHooks != nullptr)
        gManagerHooks->removeCamera(*this);
    // Cleared only on a real removal. ReRegisterWithManager calls the hooks directly to avoid this
    // step.
    m_IntermediateRenderers.Clear(0);
}

const dynamic_array<Camera*>& Camera::GetAllCameras() { return AllCameras(); }

Vector3f Camera::GetPosition() const
{
    Transform* transform = TransformOf(*this);
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}

// --- Matrices ---

Matrix4x4f Camera::CalculateWorldToCameraMatrix() const
{
    // A transform looks along its positive z axis, while view space looks along negative z. The
    // flip turns a point 5 units in front of the camera into view z = -5. Without a transform the
    // camera sits at the world origin.
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Transform* transform = TransformOf(*this);
    if (transform == nullptr)
        return flip;
    return flip * transform->GetWorldToLocalMatrix();
}

// The implicit view is read from the transform at every query, so it follows every setter, those
// that send no transform-changed message too (and a process where the message never reaches the
// camera); a view that moved marks the world-to-clip matrix made from it.
const Matrix4x4f& Camera::GetWorldToCameraMatrix()
{
    if (m_ImplicitWorldToCamera)
    {
        const Matrix4x4f view = CalculateWorldToCameraMatrix();
        // The comparison is bit by bit, so even a tiny move is noticed. Two equal values with
        // different bits, such as 0 and -0, cost just a needless rebuild.
        if (m_DirtyWorldToCamera || std::memcmp(&view, &m_WorldToCamera, sizeof(view)) != 0)
        {
            m_WorldToCamera = view;
            m_DirtyWorldToClip = true;
        }
        m_DirtyWorldToCamera = false;
    }
    return m_WorldToCamera;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() { return Inverse(GetWorldToCameraMatrix()); }

// From here on the view ignores the transform, until ResetWorldToCameraMatrix() is called.
// Conversions take the camera position from this matrix too, whereas GetPosition() still reads the
// transform.
void Camera::SetWorldToCameraMatrix(const Matrix4x4f& m)
{
    m_WorldToCamera = m;
    m_ImplicitWorldToCamera = false;
    m_DirtyWorldToClip = true;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCamera = true;
    m_DirtyWorldToCamera = true;
    m_DirtyWorldToClip = true;
}

void Camera::CalculateProjectionMatrixFromFields(Matrix4x4f& out, float nearPlane, float farPlane, float fov, float aspect) const
{
    // The orthographic size is half the visible height: size 5 with aspect 2 spans -10..10 across
    // and -5..5 upwards. The field of view plays no part in this branch.
    if (m_Orthographic)
        out.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize, m_OrthographicSize,
                     nearPlane, farPlane);
    else
        out.SetPerspective(fov, aspect, nearPlane, farPlane);
}

const Matrix4x4f& Camera::GetProjectionMatrix()
{
    // A matrix set by a caller is returned as it is, even when a field setter has marked the
    // projection dirty. The flag then waits until the projection is implicit again.
    if (m_DirtyProjection && m_ImplicitProjection)
    {
        CalculateProjectionMatrixFromFields(m_Projection, m_NearClip, m_FarClip, GetFieldOfView(), m_Aspect);
        m_DirtyProjection = false;
    }
    return m_Projection;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& m)
{
    m_Projection = m;
    m_ImplicitProjection = false;
    m_DirtyWorldToClip = true;
    // Zeros here mean that the depth row does not tilt with x or y, so the near plane is not
    // oblique and the matrix can serve the skybox too. With an oblique matrix the skybox
    // projection is built from the camera's fields instead.
    if (m.Get(2, 0) == 0.0f && m.Get(2, 1) == 0.0f)
    {
        m_SkyboxProjection = m;
        m_ImplicitSkyboxProjection = false;
    }
    else
    {
        m_ImplicitSkyboxProjection = true;
        m_DirtySkyboxProjection = true;
    }
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjection = true;
    m_ImplicitSkyboxProjection = true;
    SetProjectionDirty();
}

// The one place that knows which caches depend on the projection. A setter of any field that feeds
// it should end here, or stale matrices stay in use.
void Camera::SetProjectionDirty()
{
    m_DirtyProjection = true;
    m_DirtyWorldToClip = true;
    m_DirtySkyboxProjection = true;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix()
{
    // Called for its side effect: the query notices a moved transform and then sets
    // m_DirtyWorldToClip. Without it the test below could pass over a move that sent no message.
    GetWorldToCameraMatrix();
    if (m_DirtyWorldToClip)
    {
        m_WorldToClip = GetProjectionMatrix() * GetWorldToCameraMatrix();
        m_DirtyWorldToClip = false;
    }
    return m_WorldToClip;
}

const Matrix4x4f& Camera::GetCullingMatrix()
{
    // Copied at each query while implicit, so it needs no dirty flag of its own.
    // SetCullingMatrix() detaches culling from what is drawn until the reset.
    if (m_ImplicitCullingMatrix)
        m_CullingMatrix = GetWorldToClipMatrix();
    return m_CullingMatrix;
}

void Camera::SetCullingMatrix(const Matrix4x4f& m)
{
    m_CullingMatrix = m;
    m_ImplicitCullingMatrix = false;
}

void Camera::ResetCullingMatrix() { m_ImplicitCullingMatrix = true; }

Matrix4x4f Camera::GetSkyboxProjectionMatrix(float nearPlane)
{
    // The cache is built with the camera's own near plane. The caller's nearPlane is put into a
    // local copy below, so different values can be asked for without spoiling the cache.
    if (m_ImplicitSkyboxProjection && m_DirtySkyboxProjection)
    {
        CalculateProjectionMatrixFromFields(m_SkyboxProjection, m_NearClip, m_FarClip, GetFieldOfView(), m_Aspect);
        m_DirtySkyboxProjection = false;
    }
    Matrix4x4f m = m_SkyboxProjection;
    const float n = nearPlane, f = m_FarClip;
    if (HasOrthographicBottomRow(m))
    {
        // In an orthographic matrix depth is linear, so two entries of the depth row are enough to
        // move the planes. Near 1 and far 3 give -1 and -2, which takes view z = -1 to -1 and z =
        // -3 to 1.
        m.Get(2, 2) = -2.0f / (f - n);
        m.Get(2, 3) = -(n + f) / (f - n);
        return m;
    }
    // Keeps the scale and the off-centre shift in x and y, so the sky lines up with the scene, and
    // writes the depth terms anew. With near 1 and far 3 they are -2 and -3: view z = -1 gives -1
    // / 1 = -1, and z = -3 gives 3 / 3 = 1.
    Matrix4x4f out;
    out.SetZero();
    out.Get(0, 0) = m.Get(0, 0);
    out.Get(0, 2) = m.Get(0, 2);
    out.Get(1, 1) = m.Get(1, 1);
    out.Get(1, 2) = m.Get(1, 2);
    out.Get(2, 2) = -(n + f) / (f - n);
    out.Get(2, 3) = -2.0f * f * n / (f - n);
    out.Get(3, 2) = -1.0f;
    return out;
}

Matrix4x4f Camera::GetNonJitteredProjectionMatrix()
{
    return m_HasNonJitteredProjection ? m_NonJitteredProjection : GetProjectionMatrix();
}

void Camera::SetNonJitteredProjectionMatrix(const Matrix4x4f& m)
{
    m_NonJitteredProjection = m;
    // Holds until ResetPreviousViewProjection() clears it; before and after that the ordinary
    // projection is returned.
    m_HasNonJitteredProjection = true;
}

namespace
{
bool HasOffDiagonal3x3(const Matrix4x4f& m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (r != c && m.Get(r, c) != 0.0f)
                return true;
    return false;
}
float Length3(const Vector4f& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
}  // namespace

float Camera::GetNearClipPlaneFromProjection()
{
    const Matrix4x4f& m = GetProjectionMatrix();
    // An implicit projection was made from the field, so the field is the answer. A matrix with
    // shifted or tilted axes falls back to the field as well, because the row arithmetic below
    // counts on a plane facing straight along z.
    if (m_ImplicitProjection || HasOffDiagonal3x3(m))
        return m_NearClip;
    // Row 3 plus row 2 is the near plane, and its constant divided by the length of its normal is
    // the distance. For near 1 and far 3 the sum is (0, 0, -3, -3), which gives 3 / 3 = 1.
    const Vector4f sum = m.GetRow(3) + m.GetRow(2);
    const float length = Length3(sum);
    return length > 0.0f ? -(m.Get(3, 3) + m.Get(2, 3)) / length : m_NearClip;
}

float Camera::GetFarClipPlaneFromProjection()
{
    const Matrix4x4f& m = GetProjectionMatrix();
    if (m_ImplicitProjection || HasOffDiagonal3x3(m))
        return m_FarClip;
    // Row 3 minus row 2 is the far plane. For near 1 and far 3 it is (0, 0, 1, 3), which gives 3 /
    // 1 = 3.
    const Vector4f difference = m.GetRow(3) - m.GetRow(2);
    const float length = Length3(difference);
    return length > 0.0f ? (m.Get(3, 3) - m.Get(2, 3)) / length : m_FarClip;
}

// Makes the previous frame's matrix equal to the present one, so that nothing seems to have moved
// since. The projection is first converted to the device's own conventions; without a device the
// plain one is used.
void Camera::ResetPreviousViewProjection()
{
    Matrix4x4f projection = GetProjectionMatrix();
    if (IsGfxDevice())
    {
        const GfxDevice& device = GetGfxDevice();
        device.CalculateDeviceProjectionMatrix(projection, GetGraphicsCaps().usesMinusOneToOneClipDepth, false);
    }
    m_PreviousViewProjection = projection * GetWorldToCameraMatrix();
    m_HasNonJitteredProjection = false;
}

// --- Fields ---

void Camera::SetFieldOfView(float v)
{
    m_FieldOfView = v;
    SetProjectionDirty();
}
void Camera::SetNear(float v)
{
    m_NearClip = v;
    SetProjectionDirty();
}
void Camera::SetFar(float v)
{
    m_FarClip = v;
    SetProjectionDirty();
}
void Camera::SetOrthographicSize(float v)
{
    m_OrthographicSize = v;
    SetProjectionDirty();
}
void Camera::SetOrthographic(bool v)
{
    m_Orthographic = v;
    SetProjectionDirty();
}
void Camera::SetAspect(float v)
{
    m_Aspect = v;
    // Pins the aspect: changes of viewport or target no longer alter it until ResetAspect().
    m_ImplicitAspect = false;
    SetProjectionDirty();
}

void Camera::ResetAspect()
{
    // Uses the rectangle after clipping to the target, in pixels. Half the width of a 1920 x 1080
    // target gives 960 / 1080, about 0.89. A rectangle without height gives 1 to avoid dividing by
    // zero.
    const Rectf r = GetScreenViewportRect();
    m_Aspect = r.height != 0.0f ? r.width / r.height : 1.0f;
    m_ImplicitAspect = true;
    SetProjectionDirty();
}

void Camera::SetNormalizedViewportRect(const Rectf& r)
{
    m_NormalizedViewPortRect = r;
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::SetDepth(float v)
{
    m_Depth = v;
    GameObject* go = GetGameObjectPtr();
    // The manager orders cameras by depth, so an active one has to be placed again. An inactive or
    // disabled camera just keeps the new value.
    if (go != nullptr && go->IsActiveInHierarchy() && GetEnabled())
        ReRegisterWithManager();
}

void Camera::SetLayerCullDistances(const float distances[kNumLayers])
{
    // Copies the whole array, so the caller must pass kNumLayers values.
    std::memcpy(m_LayerCullDistances, distances, sizeof(m_LayerCullDistances));
}

void Camera::SetDepthTextureMode(int32_t mode)
{
    if ((mode & kDepthTexMotionVectors) != 0 && (mode & kDepthTexDepth) == 0)
    {
        WarningStringObject("Motion vectors require depth texture. Adding this flag to depthTexureMode", GetInstanceID());
        mode |= kDepthTexDepth;
    }
    m_DepthTextureMode = mode;
}

Shader* Camera::GetReplacementShader() const { return m_ReplacementShader; }

void Camera::SetReplacementShader(Shader* shader, const core::string& tag)
{
    m_ReplacementShader = shader;
    m_ReplacementTag = tag;
}

// --- Targets ---

RenderTexture* Camera::GetTargetTexture() const { return m_TargetTexture; }

void Camera::SetTargetTexture(RenderTexture* rt)
{
    // The shortcut is for a non-null texture already in place. Null goes through every time, so
    // clearing the target also refreshes the aspect and the registration.
    if (rt != nullptr && rt->GetInstanceID() == m_TargetTexture.GetInstanceID())
        return;
    m_TargetTexture = rt;
    if (m_ImplicitAspect)
        ResetAspect();
    // An added camera may move between the on-screen and off-screen lists.
    if (IsAddedToManager())
        ReRegisterWithManager();
}

void Camera::ReRegisterWithManager()
{
    // The render manager places the camera again (its list and depth order); the camera's own
    // state, its intermediate renderers among it, stays.
    if (gManagerHooks != nullptr)
    {
        gManagerHooks->removeCamera(*this);
        gManagerHooks->addCamera(*this);
    }
}

void Camera::NotifyRenderTextureDestroyed(RenderTexture* rt)
{
    // Reads the pointer directly instead of calling AllCameras(), which would create the list just
    // to find it empty.
    if (rt == nullptr || gAllCameras == nullptr)
        return;
    const int32_t id = rt->GetInstanceID();
    // SetTargetTexture may re-add the camera to the render manager but never changes this list.
    for (Camera* camera : *gAllCameras)
    {
        // Compares instance IDs rather than pointers, so the reference need not be resolved to a
        // texture that is going away.
        if (camera->m_TargetTexture.GetInstanceID() != id)
            continue;
        // Goes through the setter, so the aspect and the manager's lists follow the switch to the
        // screen.
        camera->SetTargetTexture(nullptr);
        if (camera->GetEnabled())
            ErrorStringObject("Releasing render texture that is set as Camera.targetTexture!", camera->GetInstanceID());
    }
}

// --- Viewport ---

Rectf Camera::GetCameraTargetRect(bool /*stereo*/) const
{
    if (RenderTexture* rt = GetTargetTexture())
        return Rectf{0.0f, 0.0f, static_cast<float>(rt->GetWidth()), static_cast<float>(rt->GetHeight())};
    const ScreenManager& screen = GetScreenManager();
    return Rectf{0.0f, 0.0f, static_cast<float>(screen.GetWidth()), static_cast<float>(screen.GetHeight())};
}

Rectf Camera::GetScreenViewportRect() const
{
    const Rectf t = GetCameraTargetRect(GetStereoEnabled());
    const Rectf& v = m_NormalizedViewPortRect;
    // Scales the normalized rectangle to the target's pixels, then clips it to the target. On a
    // target 1000 wide, x = -0.5 with width 1 covers -500..500 and is cut to x = 0 with width 500.
    // A rectangle wholly outside ends with size 0, never a negative one.
    const Rectf r{t.x + v.x * t.width, t.y + v.y * t.height, v.width * t.width, v.height * t.height};
    Rectf out;
    out.x = std::max(r.x, t.x);
    out.width = std::max(0.0f, std::min(r.x + r.width, t.x + t.width) - out.x);
    out.y = std::max(r.y, t.y);
    out.height = std::max(0.0f, std::min(r.y + r.height, t.y + t.height) - out.y);
    return out;
}

bool Camera::IsValidToRender() const
{
    const Rectf& v = m_NormalizedViewPortRect;
    if (v.width <= 0.00001f || v.height <= 0.00001f)
        return false;
    // Rejects a rectangle lying wholly outside the 0..1 square. A partly visible one passes, as
    // GetScreenViewportRect() clips it.
    if (v.x >= 1.0f || v.x + v.width <= 0.0f || v.y >= 1.0f || v.y + v.height <= 0.0f)
        return false;
    if (m_FarClip <= m_NearClip)
        return false;
    // Only perspective needs a positive near plane. The size and the angle are tested by
    // magnitude, so negative values pass and just those near zero, which would make the projection
    // degenerate, are refused.
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 0.000001f;
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 0.000001f;
}

// --- Conversions ---

Vector3f Camera::WorldToScreenPoint(const Vector3f& p, bool* ok)
{
    const Matrix4x4f& M = GetWorldToClipMatrix();
    const Vector4f h(p.x, p.y, p.z, 1.0f);
    const float w = RowDot(M, 3, h);
    // A point in the camera's own plane has w = 0 and no place on the screen. The result is then
    // (0, 0, 0), which is also a possible pixel position, so pass ok to tell the two apart. Points
    // behind the camera do succeed, with a negative z.
    if (!(std::fabs(w) > 1e-7f))
    {
        if (ok != nullptr)
            *ok = false;
        return Vector3f(0, 0, 0);
    }
    const RectInt R = GetPixelRectRounded();
    const Matrix4x4f C = GetCameraToWorldMatrix();
    const Vector3f c = C.GetPosition(), z = C.GetAxisZ();
    if (ok != nullptr)
        *ok = true;
    // Clip x and y of -1..1 are spread over the pixel rectangle: 0 in a rectangle 800 wide at x =
    // 0 gives pixel 400. The third value is the distance in front of the camera in world units,
    // not a depth-buffer value, so ScreenToWorldPoint() can take the result back.
    return Vector3f(static_cast<float>(R.x) + (RowDot(M, 0, h) / w + 1.0f) * static_cast<float>(R.width) * 0.5f,
                    static_cast<float>(R.y) + (RowDot(M, 1, h) / w + 1.0f) * static_cast<float>(R.height) * 0.5f,
                    -Dot(p - c, z));
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& p)
{
    const Vector3f s = WorldToScreenPoint(p);
    return ScreenToViewportPoint(s);
}

// Divides by the clipped pixel size, so the viewport must have an area. The distance in z passes
// through unchanged.
Vector3f Camera::ScreenToViewportPoint(const Vector3f& p) const
{
    const Rectf P = GetScreenViewportRect();
    return Vector3f((p.x - P.x) / P.width, (p.y - P.y) / P.height, p.z);
}

Vector3f Camera::ViewportToScreenPoint(const Vector3f& v) const
{
    const Rectf P = GetScreenViewportRect();
    return Vector3f(P.x + v.x * P.width, P.y + v.y * P.height, v.z);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& v) { return ScreenToWorldPoint(ViewportToScreenPoint(v)); }

// Here p.z is the distance in front of the camera; with 0 a perspective camera returns its own
// position for every pixel. A failure gives (0, 0, 0) and sets ok to false.
Vector3f Camera::ScreenToWorldPoint(const Vector3f& p, bool* ok)
{
    const Matrix4x4f I = Inverse(GetWorldToClipMatrix());
    const Matrix4x4f C = GetCameraToWorldMatrix();
    Vector3f out;
    const bool done = UnprojectScreenPoint(p, I, GetPixelRectRounded(), C.GetPosition(), C.GetAxisZ(), out);
    if (ok != nullptr)
        *ok = done;
    return out;
}

Ray Camera::ScreenPointToRay(const Vector2f& p)
{
    const Matrix4x4f I = Inverse(GetWorldToClipMatrix());
    const Matrix4x4f C = GetCameraToWorldMatrix();
    const Vector3f c = C.GetPosition(), z = C.GetAxisZ();
    const RectInt R = GetPixelRectRounded();
    // Given back when a pixel cannot be unprojected: the camera's position, looking along world z.
    const Ray fallback(GetPosition(), Vector3f(0, 0, 1));
    Vector3f origin;
    if (!UnprojectScreenPoint(Vector3f(p.x, p.y, m_NearClip), I, R, c, z, origin))
        return fallback;
    // Orthographic rays are parallel, so they differ in origin alone and the direction is the
    // camera's forward axis, the opposite of its z axis.
    if (m_Orthographic)
        return Ray(origin, Normalize(-z));
    Vector3f far;
    // A second point on the same pixel's line, 1000 units beyond the near plane, gives the
    // direction. The wide spacing keeps rounding errors in the two points small beside their
    // difference.
    if (!UnprojectScreenPoint(Vector3f(p.x, p.y, m_NearClip + 1000.0f), I, R, c, z, far))
        return fallback;
    return Ray(origin, Normalize(far - origin));
}

Ray Camera::ViewportPointToRay(const Vector2f& v)
{
    const Vector3f s = ViewportToScreenPoint(Vector3f(v.x, v.y, 0.0f));
    return ScreenPointToRay(Vector2f(s.x, s.y));
}

void Camera::CalculateFrustumCorners(const Rectf& rect, float distance, int32_t eye, Vector3f out[4])
{
    // Inverts the projection alone, without the view, so the corners come out in camera space and
    // do not depend on where the camera stands.
    const Matrix4x4f I = Inverse(eye == kMonoEye ? GetProjectionMatrix() : GetStereoProjectionMatrix(eye));
    const float fx = rect.x * 2.0f - 1.0f, fy = rect.y * 2.0f - 1.0f, fw = rect.width * 2.0f, fh = rect.height * 2.0f;
    // The corners run bottom left, top left, top right, bottom right. The full rectangle (0, 0, 1,
    // 1) gives (-1, -1), (-1, 1), (1, 1), (1, -1).
    const Vector2f clip[4] = {{fx, fy}, {fx, fy + fh}, {fx + fw, fy + fh}, {fx + fw, fy}};
    for (int i = 0; i < 4; ++i)
    {
        const Vector4f h(clip[i].x, clip[i].y, 0.95f, 1.0f);
        const float w = RowDot(I, 3, h);
        Vector3f q(0, 0, 0);
        if (std::fabs(w) > 1e-7f)
            q = Vector3f(RowDot(I, 0, h), RowDot(I, 1, h), RowDot(I, 2, h)) / w;
        // View space looks along negative z; the sign change makes forward positive, so that
        // distance can be given as a positive number.
        q.z = -q.z;
        // Stretches the line from the eye until its z equals distance: a z of 20 and a distance of
        // 5 give the factor 0.25. A corner with z = 0 cannot be stretched and is returned as it
        // is.
        out[i] = q.z != 0.0f ? q * (distance / q.z) : q;
    }
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& v)
{
    const Matrix4x4f I = Inverse(GetProjectionMatrix());
    const Vector4f h(2.0f * v.x - 1.0f, 2.0f * v.y - 1.0f, 2.0f * ((v.z - m_NearClip) / m_FarClip) - 1.0f, 1.0f);
    const float w = RowDot(I, 3, h);
    if (!(std::fabs(w) > 1e-7f))
        return Vector3f(0, 0, v.z);
    // Only x and y are unprojected; z is handed back as it came in.
    return Vector3f(RowDot(I, 0, h) / w, RowDot(I, 1, h) / w, v.z);
}

float Camera::GetFarPlaneWorldWidth()
{
    const Rectf P = GetScreenViewportRect();
    // Unprojects the two lower corners of the viewport at the far distance and measures between
    // them, so a projection set by a caller is taken into account.
    const Vector3f a = ScreenToWorldPoint(Vector3f(P.x, P.y, m_FarClip));
    const Vector3f b = ScreenToWorldPoint(Vector3f(P.x + P.width, P.y, m_FarClip));
    return Magnitude(b - a);
}

// --- Rendering constants ---

void Camera::UpdateVelocity()
{
    const Vector3f position = GetPosition();
    // Movement since the last call times the inverse frame time: 0.1 units at 60 per second is 6
    // units per second. Meant for one call per frame, since a second call without a move in
    // between gives zero.
    m_Velocity = (position - m_LastPosition) * GetCameraFrameTime().invDeltaTime;
    m_LastPosition = position;
}

void Camera::SetupShaderConstants(GfxDevice& device)
{
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const CameraFrameTime clock = GetCameraFrameTime();
    SetShaderTimeBuiltins(values, -1.0f, clock.time, clock.shaderTimeTerm, clock.deltaTime, clock.secondDeltaTime);
    const Vector3f position = GetPosition();
    values.SetVector(kShaderVecWorldSpaceCameraPos, Vector4f(position.x, position.y, position.z, 0.0f));
    // Reads the device's view and projection, so this camera's matrices must already be loaded
    // there before the method is called.
    UpdateCameraClipPlanes(device);
    // Taken from the projection instead of the fields, so that shaders get matching planes when a
    // caller has set a matrix of its own.
    const float nearPlane = GetNearClipPlaneFromProjection();
    const float farPlane = GetFarClipPlaneFromProjection();
    // Tells shaders whether the device's projection is turned upside down.
    const float flip = device.GetInvertProjectionMatrix() ? -1.0f : 1.0f;
    values.SetVector(kShaderVecProjectionParams, Vector4f(flip, nearPlane, farPlane, farPlane != 0.0f ? 1.0f / farPlane : 1.0f));
    const Rectf r = GetScreenViewportRect();
    // The last two values are 1 plus the size of one pixel: a width of 800 gives 1.00125. The
    // viewport must have an area.
    values.SetVector(kShaderVecScreenParams, Vector4f(r.width, r.height, 1.0f + 1.0f / r.width, 1.0f + 1.0f / r.height));
    values.SetVector(kShaderVecZBufferParams, CalculateZBufferParams(nearPlane, farPlane, GetGraphicsCaps().usesReversedZBuffer));
    // Judged by the matrix in use, not by m_Orthographic, so a projection set by a caller is
    // reported as what it is.
    const bool ortho = HasOrthographicBottomRow(GetProjectionMatrix());
    values.SetVector(kShaderVecOrthoParams, Vector4f(m_OrthographicSize * m_Aspect, m_OrthographicSize, 0.0f, ortho ? 1.0f : 0.0f));
}

// --- Copy ---

void Camera::CopyFrom(const Camera& other)
{
    // The transform goes first, because changing it can mark this camera's view dirty while the
    // copied flags have to win in the end. If either camera lacks a transform this part is
    // skipped.
    Transform* mine = TransformOf(*this);
    Transform* theirs = TransformOf(other);
    if (mine != nullptr && theirs != nullptr)
    {
        mine->SetLocalScale(theirs->GetLocalScale());
        mine->SetPosition(theirs->GetPosition());
        mine->SetRotation(NormalizeSafe(theirs->GetRotation()));
    }
    GameObject* go = GetGameObjectPtr();
    GameObject* source = other.GetGameObjectPtr();
    if (go != nullptr && source != nullptr)
        go->SetLayer(source->GetLayer());

    // The cached matrices are copied together with their dirty and implicit flags further down.
    // The two belong together: a clean flag beside an old matrix would keep that matrix in use.
    // The render loop is not copied, since each camera destroys its own and a shared one would be
    // freed twice.
    m_WorldToCamera = other.m_WorldToCamera;
    m_Projection = other.m_Projection;
    m_WorldToClip = other.m_WorldToClip;
    m_SkyboxProjection = other.m_SkyboxProjection;
    for (int eye = 0; eye < 2; ++eye)
    {
        m_StereoView[eye] = other.m_StereoView[eye];
        m_StereoProjection[eye] = other.m_StereoProjection[eye];
    }
    m_CullingMatrix = other.m_CullingMatrix;
    m_FieldOfView = other.m_FieldOfView;
    m_SavedFieldOfView = other.m_SavedFieldOfView;
    m_TargetTexture = other.m_TargetTexture;
    m_TargetDisplay = other.m_TargetDisplay;
    m_TargetEye = other.m_TargetEye;
    m_ReplacementShader = other.m_ReplacementShader;
    m_ReplacementTag = other.m_ReplacementTag;
    m_ClearFlags = other.m_ClearFlags;
    m_BackGroundColor = other.m_BackGroundColor;
    m_NormalizedViewPortRect = other.m_NormalizedViewPortRect;
    m_CullingMask = other.m_CullingMask;
    m_EventMask = other.m_EventMask;
    m_Depth = other.m_Depth;
    m_Velocity = other.m_Velocity;
    m_LastPosition = other.m_LastPosition;
    m_OrthographicSize = other.m_OrthographicSize;
    m_NearClip = other.m_NearClip;
    m_FarClip = other.m_FarClip;
    m_RenderingPath = other.m_RenderingPath;
    std::memcpy(m_LayerCullDistances, other.m_LayerCullDistances, sizeof(m_LayerCullDistances));
    m_Aspect = other.m_Aspect;
    m_TransparencySortMode = other.m_TransparencySortMode;
    m_TransparencySortAxis = other.m_TransparencySortAxis;
    m_SortSettingsFromGraphicsSettings = other.m_SortSettingsFromGraphicsSettings;
    m_DepthTextureMode = other.m_DepthTextureMode;
    m_DirtyWorldToCamera = other.m_DirtyWorldToCamera;
    m_DirtyProjection = other.m_DirtyProjection;
    m_DirtyWorldToClip = other.m_DirtyWorldToClip;
    m_DirtySkyboxProjection = other.m_DirtySkyboxProjection;
    m_ImplicitWorldToCamera = other.m_ImplicitWorldToCamera;
    m_ImplicitProjection = other.m_ImplicitProjection;
    m_ImplicitSkyboxProjection = other.m_ImplicitSkyboxProjection;
    m_ImplicitStereoView = other.m_ImplicitStereoView;
    m_ImplicitStereoProjection = other.m_ImplicitStereoProjection;
    m_ImplicitCullingMatrix = other.m_ImplicitCullingMatrix;
    m_ImplicitAspect = other.m_ImplicitAspect;
    m_Orthographic = other.m_Orthographic;
    m_OcclusionCulling = other.m_OcclusionCulling;
    m_LayerCullSpherical = other.m_LayerCullSpherical;
    m_HDR = other.m_HDR;
    m_AllowMSAA = other.m_AllowMSAA;
    m_ForceIntoRT = other.m_ForceIntoRT;
    m_StereoSeparation = other.m_StereoSeparation;
    m_StereoConvergence = other.m_StereoConvergence;
    m_StereoMirrorMode = other.m_StereoMirrorMode;
    // The copied transform change marked the view dirty; keep the copied state instead.
    m_DirtyWorldToCamera = other.m_DirtyWorldToCamera;
    m_DirtyWorldToClip = other.m_DirtyWorldToClip;
}
