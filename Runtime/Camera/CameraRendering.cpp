// One camera's render after culling (Camera::Render), the script's render on demand
// (Camera::StandaloneRender), the device set-up and the clear.
#include "Runtime/Camera/Camera.h"

#include <cstring>

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/ScriptableRenderPipeline.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/Time.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Lumaform/GrabPass.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// The device's clear bits.
enum : uint32_t { kClearBitColor = 1, kClearBitDepth = 2, kClearBitStencil = 4 };


// Set while a standalone render runs: one started from inside it returns at once.
constinit bool gInStandaloneRender = false;

constinit CameraHalosAndFlaresHook gHalosAndFlaresHook = nullptr;
constinit CameraGUILayerHook gGUILayerHook = nullptr;
constinit CameraExplicitRenderHook gExplicitRenderHook = nullptr;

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

void SetCameraGUILayerHook(CameraGUILayerHook hook) { gGUILayerHook = hook; }
void SetCameraExplicitRenderHook(CameraExplicitRenderHook hook) { gExplicitRenderHook = hook; }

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

    // 7.-8. What the faces change, remembered (the device's render state too); a 90-degree square
    // view on the scratch target.
    SavedCameraRenderState savedState;
    SaveRenderState(savedState);
    const bool savedInvertProjection = IsGfxDevice() && CurrentGraphicsDevice().GetInvertProjectionMatrix();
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

    // 9.-10. Each selected face: its view from the camera's position, culled, rendered and copied,
    // with the projection inverted as for a render texture.
    if (IsGfxDevice())
        CurrentGraphicsDevice().SetInvertProjectionMatrix(true);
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
            UpdateVelocity();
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
    // The device as it was (the target active before the faces among it, so the scratch target
    // is no longer bound when it goes).
    RestoreRenderState(savedState);
    if (IsGfxDevice())
        CurrentGraphicsDevice().SetInvertProjectionMatrix(savedInvertProjection);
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
    m_CurrentTargetTexture = GetTargetTexture();
    GetGlobalCallbackArrays().cameraPreRender.Invoke(*this);

    // 3. The callbacks before rendering, counted in the renderer scene's callback depth; the
    // camera may not be destroyed while they run.
    const bool callbacks = (flags & kRenderFlagNoCallbacks) == 0;
    if (callbacks)
    {
        RendererScene& scene = GetRendererScene();
        scene.ChangeCallbackDepth(1);
        const bool hadFlag = (GetHideFlags() & kHideFlagDestroyNotAllowed) != 0;
        SetHideFlags(GetHideFlags() | kHideFlagDestroyNotAllowed);
        SendCameraCallback(*this, kOnPreRender, &CoreScriptingClasses::camera_FireOnPreRender);
        if (!hadFlag)
            SetHideFlags(GetHideFlags() & ~kHideFlagDestroyNotAllowed);
        scene.ChangeCallbackDepth(-1);
    }
    if (!IsValidToRender())
    {
        WarningStringObject("After executing OnPreRender callback Camera is no longer valid to render.", GetInstanceID());
        m_CurrentTargetTexture = nullptr;
        m_IsRendering = false;
        return;
    }

    // 4. A custom render pipeline renders the camera itself.
    if (IsCustomRenderPipelineActive())
    {
        dynamic_array<Camera*> self(MemLabel::TempAlloc);
        self.push_back(this);
        RenderCamerasWithCustomPipeline(self);
    }
    else
    {
        // 5. Set-up and the render loop into the camera stack's target for this camera (its context
        // over the results' shared renderer scene for this render). The culling results keep the renderer scene locked, so renderers added or
        // removed from the callbacks stay queued until they are released.
        m_CurrentTargetTexture = GetStackTargetForCamera(*this);
        UpdateDepthTextures(results);
        SetupRender(flags);
        const CameraRenderLoopHooks* hooks = GetCameraRenderLoopHooks();
        CameraRenderLoop* loop = hooks != nullptr && hooks->prepareContext != nullptr ? GetRenderLoop() : nullptr;
        SharedRendererScene* scene = loop != nullptr ? results.GetOrCreateSharedRendererScene() : nullptr;
        if (scene != nullptr)
            hooks->prepareContext(*this, *scene, *loop);
        // The first camera of a stack that renders into an intermediate texture and clears only
        // depth, or nothing, draws over what its target already holds: that goes in first.
        CameraStackState* stack = GetCurrentCameraStackState();
        if (stack != nullptr && IsGfxDevice() && stack->GetFirstCamera() == this &&
            stack->GetTargetKind() == CameraStackState::kTargetIntermediate &&
            (m_ClearFlags == kDepthOnly || m_ClearFlags == kDontClear))
            stack->CopyTargetIntoIntermediate(*this);
        performRender(this, results.sceneParameters.renderingPath, &results);

        // 6. The callbacks after rendering; the device's back-face mode back to normal.
        if (callbacks)
            SendCameraCallback(*this, kOnPostRender, &CoreScriptingClasses::camera_FireOnPostRender);
        if (IsGfxDevice())
            CurrentGraphicsDevice().SetUserBackfaceMode(false);

        // 7. What draws over the finished image, then the final image filters.
        if ((flags & kRenderFlagExplicit) != 0 || GetEnabled())
        {
            if (results.replacementShader == nullptr)
            {
                RenderHalosAndFlares();
                if (RenderManager* manager = GetRenderManager())
                    manager->InvokeOnRenderObject();
            }
            ApplyImageFilters(false);
        }
        if (scene != nullptr && hooks->releaseContext != nullptr)
            hooks->releaseContext(*loop);
    }
    m_IsRendering = false;

    // 8. The GUI layer on top of the finished image (not for replacement-shader renders).
    if (callbacks && gGUILayerHook != nullptr && ((flags & kRenderFlagExplicit) != 0 || GetEnabled()))
        gGUILayerHook(*this, GetDefaultPassContext());

    // 9. Clean-up.
    results.WaitForJobs();
    CleanupAfterRender(results);
    m_CurrentTargetTexture = nullptr;
}

void Camera::RenderHalosAndFlares()
{
    if (gHalosAndFlaresHook != nullptr)
        gHalosAndFlaresHook(*this);
}

void Camera::CleanupAfterRender(CullResults&)
{
    ReleaseDepthTextures();
    m_ShadowMapCache.ReleaseTextures();
    // What the camera's grab passes took goes back to the pool: the next camera grabs its own.
    Lumaform::GrabPass::ReleaseTextures();
    // The temporary targets the camera's command buffers took go back to the pool as well.
    m_CommandBuffers.CleanupAfterRendering();
}

void SetCameraHalosAndFlaresHook(CameraHalosAndFlaresHook hook) { gHalosAndFlaresHook = hook; }

void Camera::StandaloneRender(uint32_t flags, Shader* replacementShader, const core::string& replacementTag)
{
    StandaloneRenderWith(flags, replacementShader, replacementTag, nullptr);
}

void Camera::StandaloneRenderSharedCull(uint32_t flags, CullResults& results)
{
    StandaloneRenderWith(flags, nullptr, core::string(), &results);
}

void Camera::StandaloneRenderWith(uint32_t flags, Shader* replacementShader, const core::string& replacementTag,
                                  CullResults* sharedResults)
{
    if (gInStandaloneRender)
        return;
    gInStandaloneRender = true;
    // As before each camera of the render manager's pass: the renderers queued while the scene was
    // locked join it (unless this render runs inside another camera's, which keeps it locked).
    // Then the canvases are brought up to date and the per-camera pre-cull callbacks run (the
    // canvases join the camera there).
    if (RendererScene* scene = GetRendererSceneIfExists(); scene != nullptr && !scene->IsLocked())
        scene->ApplyPendingChanges();
    if (gExplicitRenderHook != nullptr)
        gExplicitRenderHook();
    // The pre-cull callbacks run before each cull: once for eyes that share one.
    if (sharedResults == nullptr || !sharedResults->IsCullingDone())
        GetGlobalCallbackArrays().cameraPreCull.Invoke(*this);
    const bool saveState = (flags & kRenderFlagNoStateSave) == 0;
    SavedCameraRenderState saved;
    if (saveState)
        SaveRenderState(saved);
    RenderManager* manager = GetRenderManager();
    Camera* previousCamera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (manager != nullptr)
        manager->SetCurrentCamera(this);
    CameraStackState stack;
    stack.BeginSingleCamera(*this);
    if (m_ImplicitAspect)
        ResetAspect();
    {
        // Shared results are culled once, for both eyes, by the first eye that renders from them;
        // the intermediate renderers they hold stay until the caller is done with them.
        CullResults ownResults;
        CullResults& results = sharedResults != nullptr ? *sharedResults : ownResults;
        if (sharedResults == nullptr)
            CullForStandaloneRender(results, replacementShader, replacementTag);
        else if (!results.IsCullingDone())
            CullWithFlags(results, kCullFlagForceEvenIfCameraIsNotActive | kCullFlagStereo);
        const bool beganFrame = BeginFrameIfNeeded();
        if (!beganFrame || CurrentGraphicsDevice().IsValidState())
        {
            const uint32_t renderFlags = flags | (replacementShader != nullptr ? kRenderFlagExplicit | kRenderFlagNoCallbacks
                                                                               : kRenderFlagExplicit);
            UpdateVelocity();
            Render(results, renderFlags, DefaultPerformRenderFunction::Get());
        }
        if (sharedResults == nullptr)
            m_IntermediateRenderers.Clear(0);
        if (beganFrame)
            CurrentGraphicsDevice().EndFrame();
    }
    stack.EndSingleCamera();
    if (manager != nullptr)
        manager->SetCurrentCamera(previousCamera);
    if (saveState)
        RestoreRenderState(saved);
    gInStandaloneRender = false;
}

namespace
{
static_assert(sizeof(ShaderTextureValue) <= sizeof(SavedCameraRenderState::textureValue[0]),
              "a saved texture property holds a whole texture value");

// The camera depth textures a standalone render keeps for the render it interrupts.
int32_t SavedTextureID(int32_t which)
{
    static constexpr const char* kNames[2] = {"_CameraDepthTexture", "_CameraDepthNormalsTexture"};
    static FastPropertyName ids[2];
    if (!ids[which].IsValid())
        ids[which].Init(kNames[which]);
    return ids[which].index;
}
}  // namespace

void Camera::SaveRenderState(SavedCameraRenderState& state)
{
    RenderManager* manager = GetRenderManager();
    Camera* current = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    state.currentCamera = current != nullptr ? current->GetInstanceID() : 0;
    RenderTexture* active = RenderTexture::GetActive(0);
    state.activeTexture = active != nullptr ? active->GetInstanceID() : 0;
    if (ShaderPropertySheet* globals = GetGlobalShaderProperties())
        for (int32_t i = 0; i < 2; ++i)
        {
            const int32_t offset = globals->FindProperty(SavedTextureID(i));
            state.heldTexture[i] = offset >= 0;
            if (offset >= 0)
                std::memcpy(state.textureValue[i], globals->GetValueData(offset), sizeof(ShaderTextureValue));
        }
    if (!IsGfxDevice())
        return;
    GfxDevice& device = CurrentGraphicsDevice();
    state.viewport = device.GetViewport();
    state.scissorEnabled = device.IsScissorEnabled();
    state.scissor = device.GetScissorRect();
    state.userBackface = device.GetUserBackfaceMode();
    state.world = device.GetWorldMatrix();
    state.view = device.GetViewMatrix();
    state.projection = device.GetProjectionMatrix();
}

void Camera::RestoreRenderState(const SavedCameraRenderState& state)
{
    Camera* camera = PPtr<Camera>::FromInstanceID(state.currentCamera).GetIfLoaded();
    if (RenderManager* manager = GetRenderManager())
        manager->SetCurrentCamera(camera);
    if (camera != nullptr)
        camera->SetupRender(0);
    if (IsGfxDevice())
    {
        RenderTexture::SetActive(PPtr<RenderTexture>::FromInstanceID(state.activeTexture).GetIfLoaded(), 0, -1, 0, 0);
        GfxDevice& device = CurrentGraphicsDevice();
        device.SetUserBackfaceMode(state.userBackface);
        device.SetViewport(state.viewport);
        if (state.scissorEnabled)
            device.SetScissorRect(state.scissor);
        else
            device.DisableScissor();
        device.SetProjectionMatrix(state.projection);
        device.SetViewMatrix(state.view);
        device.SetWorldMatrix(state.world);
        UpdateCameraClipPlanes(device);
    }
    if (ShaderPropertySheet* globals = GetGlobalShaderProperties())
        for (int32_t i = 0; i < 2; ++i)
        {
            const int32_t offset = state.heldTexture[i] ? globals->FindProperty(SavedTextureID(i)) : -1;
            if (offset >= 0)
                std::memcpy(globals->GetValueData(offset), state.textureValue[i], sizeof(ShaderTextureValue));
        }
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

void Camera::ApplyImageFilters(bool afterOpaque)
{
    const ImageFilterArray& filters = afterOpaque ? m_AfterOpaqueFilters : m_FinalFilters;
    // The chain runs without filters too: it brings what the camera rendered into an intermediate
    // texture (MSAA, HDR, a stack's shared target) into the camera's destination.
    if (!IsGfxDevice())
        return;
    m_CurrentTargetTexture = afterOpaque ? ImageEffects::ApplyAfterOpaque(*this, filters)
                                         : ImageEffects::ApplyFinal(*this, filters);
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
    if (!IsGfxDevice())
        return;
    const bool backBuffer = SetActiveTarget();
    SetDeviceViewport(CurrentGraphicsDevice(), backBuffer ? GetScreenViewportRect() : GetRenderRectangle());
}

bool Camera::SetActiveTarget()
{
    // A texture that cannot be created leaves the back buffer bound (creation logs why).
    RenderTexture::SetActive(GetCurrentTargetTexture(), 0, -1, 0, 0);
    return RenderTexture::GetActive(0) == nullptr;
}

Rectf Camera::GetRenderRectangle() const
{
    const RenderTexture* current = GetCurrentTargetTexture();
    if (current != nullptr && current != GetTargetTexture())
        return Rectf(0.0f, 0.0f, static_cast<float>(current->GetWidth()), static_cast<float>(current->GetHeight()));
    return GetScreenViewportRect();
}

Material* Camera::GetSkyboxMaterial()
{
    const CameraRenderLoopHooks* hooks = GetCameraRenderLoopHooks();
    return hooks != nullptr && hooks->skyboxMaterial != nullptr ? hooks->skyboxMaterial(*this) : nullptr;
}

void Camera::Clear(bool colourOnly)
{
    if (!IsGfxDevice() || m_ClearFlags == kDontClear)
        return;
    // The skybox draws over the background afterwards: only depth and stencil need clearing.
    // Otherwise the background colour, authored in gamma space: a linear project clears to its
    // linear value.
    const bool skybox = m_ClearFlags == kSkybox && GetSkyboxMaterial() != nullptr;
    uint32_t bits = kClearBitColor | kClearBitDepth | kClearBitStencil;
    ColorRGBAf colour(0.0f, 0.0f, 0.0f, 0.0f);
    if (skybox)
    {
        if (!GetGraphicsCaps().needsFullClear)
            bits = kClearBitDepth | kClearBitStencil;
    }
    else
    {
        if (m_ClearFlags == kDepthOnly)
            bits = kClearBitDepth | kClearBitStencil;
        colour = m_BackGroundColor;
        if (GetActiveColorSpace() == kLinearColorSpace)
            colour = GammaToLinearSpace(colour);
    }
    if (colourOnly)
        bits &= kClearBitColor;
    GfxDevice& device = CurrentGraphicsDevice();
    const double start = GetTimeSinceStartup();
    device.SetScissorRect(RoundRectToPixels(GetRenderRectangle()));
    device.Clear(bits, colour, 1.0f, 0);
    device.DisableScissor();
    device.GetFrameStats().clearTime += static_cast<float>(GetTimeSinceStartup() - start);
}
