// One camera's render after culling (Camera::Render), the script's render on demand
// (Camera::StandaloneRender), the device set-up and the clear.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Shaders/Lumaform/PassApplication.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/ShaderPropertySheet.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/Textures/TextureShaderProperties.h"

namespace
{
// The device's clear bits.
enum : uint32_t { kClearBitColor = 1, kClearBitDepth = 2, kClearBitStencil = 4 };

// Set while a standalone render runs: one started from inside it returns at once.
constinit bool gInStandaloneRender = false;

// Begins a device frame when none is open; answers whether this call began it.
bool BeginFrameIfNeeded()
{
    if (!IsGfxDevice())
        return false;
    GfxDevice& device = CurrentGraphicsDevice();
    if (device.IsInsideFrame())
        return false;
    device.BeginFrame();
    return true;
}

// The stack's current target for the camera, else the camera's own texture (null: the back buffer).
RenderTexture* CurrentTarget(Camera& camera)
{
    CameraStackState* stack = GetCurrentCameraStackState();
    return stack != nullptr ? stack->GetCurrentTargetForCamera() : camera.GetTargetTexture();
}

// The rows right, up and backward of each cube face's view rotation, faces +X, -X, +Y, -Y, +Z, -Z.
constexpr float kCubeFaceBasis[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

// Texture formats a cube map's faces can be read back into: RGB24, RGBA32, ARGB32, RGBAHalf, RGBAFloat.
bool IsCubemapRenderFormat(int32_t format)
{
    return format == 3 || format == 4 || format == 5 || format == 17 || format == 20;
}
}  // namespace

Matrix4x4f Camera::GetCubeFaceRotation(int32_t face)
{
    Matrix4x4f m;
    m.SetIdentity();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m.Get(row, column) = kCubeFaceBasis[face][row][column];
    return m;
}

bool Camera::RenderToCubemap(Texture* target, int32_t faceMask)
{
    // 1.-4. The target: a readable cube map of a format read-back writes, or a cube render texture.
    Cubemap* cube = dynamic_cast<Cubemap*>(target);
    RenderTexture* cubeTexture = cube == nullptr ? dynamic_cast<RenderTexture*>(target) : nullptr;
    int32_t colorFormat = 0;
    int32_t antiAliasing = 1;
    if (cube != nullptr)
    {
        if (!cube->GetIsReadable())
        {
            ErrorStringObject("Unable to render to cubemap, make sure it's marked as'Readable'", GetInstanceID());
            return false;
        }
        const int32_t format = cube->GetTextureFormat() == -1 ? 5 : cube->GetTextureFormat();
        if (!IsCubemapRenderFormat(format))
        {
            ErrorStringObject("Unsupported texture format to render to cubemap - needs to be RGBA32, ARGB32, RGB24, "
                              "RGBAFloat or RGBAHalf",
                              GetInstanceID());
            return false;
        }
    }
    else if (cubeTexture != nullptr)
    {
        if (cubeTexture->GetDimension() != kTexDimCube)
        {
            ErrorStringObject("Render texture must be a cubemap", GetInstanceID());
            return false;
        }
        colorFormat = cubeTexture->GetColorFormat();
        antiAliasing = cubeTexture->GetAntiAliasing();
    }
    else
    {
        ErrorStringObject("A valid Cubemap texture or render texture must be provided", GetInstanceID());
        return false;
    }

    // 5. A device that cannot render into cube maps renders nothing, quietly.
    if (!GetGraphicsCaps().hasRenderToCubemap)
        return false;
    const bool beganFrame = BeginFrameIfNeeded();
    if (beganFrame && !CurrentGraphicsDevice().IsValidState())
    {
        CurrentGraphicsDevice().EndFrame();
        return false;
    }

    // 6. One square scratch target the faces render into in turn.
    const int32_t size = target->GetDataWidth();
    RenderTexture* scratch = GetRenderBufferManager().GetTempBuffer(size, size, 2, colorFormat, 0, 0, 0, antiAliasing);
    if (scratch == nullptr)
    {
        ErrorStringObject("Error while rendering to cubemap - failed to get temporary render texture", GetInstanceID());
        if (beganFrame)
            CurrentGraphicsDevice().EndFrame();
        return false;
    }

    // 7.-8. What the faces change, remembered; a 90-degree square view on the scratch target.
    RenderTexture* savedTarget = GetTargetTexture();
    const int32_t savedPath = m_RenderingPath;
    const float savedFieldOfView = m_FieldOfView;
    const float savedAspect = m_Aspect;
    const bool savedImplicitAspect = m_ImplicitAspect;
    RenderManager* manager = GetRenderManager();
    Camera* previousCamera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (manager != nullptr)
        manager->SetCurrentCamera(this);
    SetTargetTexture(scratch);
    CameraStackState stack;
    stack.BeginSingleCamera(*this);
    m_FieldOfView = 90.0f;
    m_SavedFieldOfView = -1.0f;
    m_Aspect = 1.0f;
    m_ImplicitAspect = false;
    SetProjectionDirty();
    const int32_t path = CalculateRenderingPath();
    if (path != 1 && path != 3)
        m_RenderingPath = 1;

    // 9.-10. Each selected face: its view from the camera's position, culled, rendered and copied.
    Matrix4x4f translation;
    translation.SetTranslate(-GetPosition());
    if (cubeTexture != nullptr)
        cubeTexture->DiscardContents();
    for (int32_t face = 0; face < 6; ++face)
    {
        if ((faceMask & (1 << face)) == 0)
            continue;
        RenderTexture::SetActive(scratch, 0, -1, 0, 0);
        Matrix4x4f view = GetCubeFaceRotation(face);
        view *= translation;
        SetWorldToCameraMatrix(view);
        {
            CullResults results;
            CullForStandaloneRender(results, nullptr, core::string());
            Render(results, kRenderFlagExplicit | kRenderFlagSetViewport, DefaultPerformRenderFunction::Get());
            m_IntermediateRenderers.Clear(0);
        }
        if (!IsGfxDevice())
            continue;
        if (cube != nullptr)
        {
            cube->ReadPixels(face, 0, 0, size, size, 0, 0, false, false);
        }
        else
        {
            RenderTexture::SetActive(cubeTexture, 0, face, 0, 0);
            Graphics::BlitMaterial(GetDefaultPassContext(), scratch, cubeTexture, 0, Graphics::GetBlitCopyMaterial(), -1,
                                   Graphics::kBlitSetTarget, face, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
        }
    }

    // 11. The camera as it was; the scratch target back to the pool; a cube map's pixels uploaded.
    m_RenderingPath = savedPath;
    ResetWorldToCameraMatrix();
    m_FieldOfView = savedFieldOfView;
    m_Aspect = savedAspect;
    m_ImplicitAspect = savedImplicitAspect;
    SetProjectionDirty();
    SetTargetTexture(savedTarget);
    stack.EndSingleCamera();
    if (manager != nullptr)
        manager->SetCurrentCamera(previousCamera);
    GetRenderBufferManager().ReleaseTempBuffer(scratch);
    if (cube != nullptr && IsGfxDevice())
        cube->UploadTexture();
    if (beganFrame)
        CurrentGraphicsDevice().EndFrame();
    return true;
}

void Camera::Render(CullResults& results, uint32_t flags, PerformRenderFunction& performRender)
{
    // 1.-2. A degenerate (zero or negative viewport, bad clip planes) or unculled camera draws
    // nothing; a camera never renders from inside its own render.
    if (!IsValidToRender() || !results.IsCullingDone())
        return;
    if (m_IsRendering)
    {
        WarningStringObject("Attempting to render from a camera that is currently rendering. Create a copy of the camera "
                            "(Camera.CopyFrom) if you wish to do this.",
                            GetInstanceID());
        return;
    }
    BeginFrameIfNeeded();
    m_IsRendering = true;
    GetGlobalCallbackArrays().cameraPreRender.Invoke(*this);

    // 3. The callbacks before rendering.
    const bool callbacks = (flags & kRenderFlagNoCallbacks) == 0;
    if (callbacks)
        SendCameraCallback(*this, kOnPreRender, &CoreScriptingClasses::camera_FireOnPreRender);
    if (!IsValidToRender())
    {
        WarningStringObject("After executing OnPreRender callback Camera is no longer valid to render.", GetInstanceID());
        m_IsRendering = false;
        return;
    }

    // 4. The camera's target (its stack's current one; none: the back buffer) becomes the active
    // render target, then set-up and the render loop. The culling results keep the renderer scene
    // locked, so renderers added or removed from the callbacks stay queued until they are released.
    RenderTexture::SetActive(CurrentTarget(*this), 0, -1, 0, 0);
    SetupRender(flags);
    UpdateDepthTextures(results);
    const CameraRenderLoopHooks* loopHooks = GetCameraRenderLoopHooks();
    CameraRenderLoop* loop = loopHooks != nullptr && loopHooks->prepareLoop != nullptr ? GetRenderLoop() : nullptr;
    if (loop != nullptr)
        loopHooks->prepareLoop(*this, results, *loop);
    performRender(this, results.sceneParameters.renderingPath, &results);
    ApplyImageFilters(false);

    // 5. The callbacks after rendering; the device's back-face mode back to normal.
    if (callbacks)
        SendCameraCallback(*this, kOnPostRender, &CoreScriptingClasses::camera_FireOnPostRender);
    if (IsGfxDevice())
        CurrentGraphicsDevice().SetUserBackfaceMode(false);
    ReleaseDepthTextures();
    if (loop != nullptr && loopHooks->cleanupLoop != nullptr)
        loopHooks->cleanupLoop(*loop);
    m_IsRendering = false;
    results.WaitForJobs();
}

void Camera::StandaloneRender(uint32_t flags, Shader* replacementShader, const core::string& replacementTag)
{
    if (gInStandaloneRender)
        return;
    gInStandaloneRender = true;
    RenderManager* manager = GetRenderManager();
    Camera* previousCamera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (manager != nullptr)
        manager->SetCurrentCamera(this);
    CameraStackState stack;
    stack.BeginSingleCamera(*this);
    if (m_ImplicitAspect)
        ResetAspect();
    {
        CullResults results;
        CullForStandaloneRender(results, replacementShader, replacementTag);
        const bool beganFrame = BeginFrameIfNeeded();
        if (!beganFrame || CurrentGraphicsDevice().IsValidState())
        {
            const uint32_t renderFlags = flags | (replacementShader != nullptr ? kRenderFlagExplicit | kRenderFlagNoCallbacks
                                                                               : kRenderFlagExplicit);
            Render(results, renderFlags, DefaultPerformRenderFunction::Get());
        }
        m_IntermediateRenderers.Clear(0);
        if (beganFrame)
            CurrentGraphicsDevice().EndFrame();
    }
    stack.EndSingleCamera();
    if (manager != nullptr)
        manager->SetCurrentCamera(previousCamera);
    gInStandaloneRender = false;
}

namespace
{
bool SameFilter(const ImageFilter& a, const ImageFilter& b)
{
    return a.component == b.component && a.render == b.render;
}

int32_t ComponentIndex(const void* component)
{
    const Component* owner = static_cast<const Component*>(component);
    GameObject* gameObject = owner != nullptr ? owner->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->GetComponentIndex(owner) : -1;
}

void EraseFilter(ImageFilterArray& filters, const ImageFilter& entry)
{
    for (size_t i = filters.size(); i-- > 0;)
        if (SameFilter(filters[i], entry))
            filters.erase(filters.begin() + i);
}
}  // namespace

void Camera::AddImageFilter(const ImageFilter& entry)
{
    RemoveImageFilter(entry);
    ImageFilterArray& filters = entry.afterOpaque ? m_AfterOpaqueFilters : m_FinalFilters;
    const int32_t index = ComponentIndex(entry.component);
    size_t position = 0;
    for (size_t i = 0; i < filters.size(); ++i)
        if (ComponentIndex(filters[i].component) <= index)
            position = i + 1;
    filters.insert(filters.begin() + position, entry);
}

void Camera::RemoveImageFilter(const ImageFilter& entry)
{
    EraseFilter(m_AfterOpaqueFilters, entry);
    EraseFilter(m_FinalFilters, entry);
}

namespace
{
int32_t CameraDepthTextureID()
{
    static FastPropertyName id("_CameraDepthTexture");
    if (!id.IsValid())
        id.Init("_CameraDepthTexture");
    return id.index;
}

int32_t LastCameraDepthTextureID()
{
    static FastPropertyName id("_LastCameraDepthTexture");
    if (!id.IsValid())
        id.Init("_LastCameraDepthTexture");
    return id.index;
}
}  // namespace

void Camera::UpdateDepthTextures(CullResults& results)
{
    // Only the depth bit makes a texture here; motion vectors are stored with it.
    if ((m_DepthTextureMode & kDepthTexDepth) == 0 || !IsGfxDevice() ||
        !GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatDepth] || !IsValidToRender())
        return;
    RenderDepthTexture(results);
    // Back to the camera's own target for the main pass.
    RenderTexture::SetActive(CurrentTarget(*this), 0, -1, 0, 0);
    SetupRender(kRenderFlagSetViewport);
}

void Camera::RenderDepthTexture(CullResults& results)
{
    ReleaseDepthTextures();
    // The size of what the camera renders into: its texture, else the screen.
    const RenderTexture* target = CurrentTarget(*this);
    const int32_t width = target != nullptr ? target->GetWidth() : GetScreenManager().GetWidth();
    const int32_t height = target != nullptr ? target->GetHeight() : GetScreenManager().GetHeight();
    m_DepthTexture = GetRenderBufferManager().GetTempBuffer(width, height, 2, kRTFormatDepth, 0, 1, 0, 1);
    if (m_DepthTexture == nullptr)
        return;
    m_DepthTexture->SetName("Camera DepthTexture");
    m_DepthTexture->SetFilterMode(0);
    RenderTexture::SetActive(m_DepthTexture, 0, -1, 0, 0);
    GfxDevice& device = CurrentGraphicsDevice();
    device.Clear(kClearBitColor | kClearBitDepth | kClearBitStencil, ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
    SetupRender(0);
    const CameraRenderLoopHooks* hooks = GetCameraRenderLoopHooks();
    if (hooks != nullptr && hooks->renderDepthPass != nullptr)
        hooks->renderDepthPass(results);
    device.SetUserBackfaceMode(false);
    if (ShaderPropertySheet* globals = GetGlobalShaderProperties())
    {
        SetTextureProperty(*globals, CameraDepthTextureID(), m_DepthTexture);
        SetTextureProperty(*globals, LastCameraDepthTextureID(), m_DepthTexture);
    }
}

void Camera::ReleaseDepthTextures()
{
    if (m_DepthTexture != nullptr)
        GetRenderBufferManager().ReleaseTempBuffer(m_DepthTexture);
    m_DepthTexture = nullptr;
}

void Camera::ApplyImageFilters(bool afterOpaque)
{
    const ImageFilterArray& filters = afterOpaque ? m_AfterOpaqueFilters : m_FinalFilters;
    if (filters.empty() || !IsGfxDevice())
        return;
    RenderTexture* result = afterOpaque ? ImageEffects::ApplyAfterOpaque(*this, filters)
                                        : ImageEffects::ApplyFinal(*this, filters);
    RenderTexture::SetActive(result, 0, -1, 0, 0);
    SetupRender(kRenderFlagSetViewport);
}

void Camera::SetupRender(uint32_t flags)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = CurrentGraphicsDevice();
    if ((flags & kRenderFlagSetViewport) != 0)
        SetViewportForRender();
    device.SetProjectionMatrix(GetProjectionMatrix());
    device.SetViewMatrix(GetWorldToCameraMatrix());
    SetupShaderConstants(device);
}

void Camera::SetViewportForRender()
{
    if (IsGfxDevice())
        SetDeviceViewport(CurrentGraphicsDevice(), GetScreenViewportRect());
}

void Camera::Clear(bool colourOnly)
{
    if (!IsGfxDevice())
        return;
    uint32_t bits = 0;
    switch (m_ClearFlags)
    {
        case kDontClear: return;
        case kDepthOnly: bits = kClearBitDepth | kClearBitStencil; break;
        default: bits = kClearBitColor | kClearBitDepth | kClearBitStencil; break;
    }
    if (colourOnly)
        bits &= kClearBitColor;
    GfxDevice& device = CurrentGraphicsDevice();
    device.SetScissorRect(RoundRectToPixels(GetScreenViewportRect()));
    device.Clear(bits, m_BackGroundColor, 1.0f, 0);
    device.DisableScissor();
}
