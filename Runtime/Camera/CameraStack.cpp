/*
 * Groups cameras that share a target into stacks and decides, per stack, whether they draw
 * straight into the target or into an intermediate texture from the render-texture pool.
 * FindCameraStacks merges the cameras' needs into each CameraStack; BeginStack copies those into a
 * CameraStackState and fixes its target kind, which the target getters then switch on.
 * BeginSingleCamera does the same for one camera and also makes its state the current one, which
 * the free functions at the end consult. Pool textures are fetched on first request and go back in
 * ReleaseTargets, which has to run before a state begins another stack.
 */
#include "Runtime/Camera/CameraStack.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Textures/QualitySettings.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/ScreenManager.h"

namespace
{
const CameraStackHooks* g_StackHooks = nullptr;
// Single renders nest through this pointer: BeginSingleCamera saves the old value in its state and
// EndSingleCamera puts it back.
CameraStackState* g_CurrentStackState = nullptr;

// Flags of the intermediate textures: mips generated (off without a mip chain), sRGB asked for,
// flipped when rendered.
constexpr uint32_t kIntermediateFlags = kRTFlagGenerateMips | kRTFlagSRGB | kRTFlagFlipWhenRendered;

// The hook table and its entries may each be null; either case counts as a camera without filters.
bool HasImageFilters(Camera& camera)
{
    return g_StackHooks != nullptr && g_StackHooks->hasImageFilters != nullptr && g_StackHooks->hasImageFilters(camera);
}
bool HasCommandBuffers(Camera& camera)
{
    return g_StackHooks != nullptr && g_StackHooks->hasCommandBuffers != nullptr &&
           g_StackHooks->hasCommandBuffers(camera);
}

// True only if the settings exist, which is why ChooseStackColorFormat can use the settings
// pointer without a null check of its own after calling this.
bool TierUsesHDR()
{
    const GraphicsSettings* settings = GetGraphicsSettingsIfExists();
    return settings != nullptr && settings->GetTierSettings(GetGraphicsCaps().shaderHardwareTier).useHDR;
}

bool IsDeferredPath(int32_t path) { return path == 2 || path == 3; }


// Gives null when the id no longer maps to an object or maps to one that is not a Camera, so
// callers have to expect null for a camera destroyed since its stack was built.
Camera* CameraFromID(int32_t id)
{
    Object* object = Object::IDToPointer(id);
    return object != nullptr && object->Is<Camera>() ? static_cast<Camera*>(object) : nullptr;
}

// The range test comes first because the format is used directly as an index into the caps array.
bool SupportsFormat(int32_t format)
{
    return format >= 0 && format < GraphicsCaps::kRenderTextureFormatCount &&
           GetGraphicsCaps().supportsRenderTextureFormat[format];
}

// Width or height -1 (the screen's) made concrete: the pool itself does not know the screen.
void ResolveScreenSize(int32_t& width, int32_t& height)
{
    if (width == -1)
        width = GetScreenManager().GetWidth();
    if (height == -1)
        height = GetScreenManager().GetHeight();
}
}  // namespace

// Only the pointer is kept, so the table must outlive its use here: set null or another table
// before it goes away.
void SetCameraStackHooks(const CameraStackHooks* hooks) { g_StackHooks = hooks; }

bool IsHDRRenderTextureFormat(int32_t format)
{
    switch (format)
    {
    case 1: case 2: case 3: case 11: case 12: case 13: case 14: case 15: case 22: return true;
    default: return false;
    }
}

// Viewports are compared exactly, without a tolerance, and the eight colour handles as raw bytes.
// A tiny difference in one viewport edge is enough to start a new stack.
bool CameraTargetDescription::operator==(const CameraTargetDescription& other) const
{
    return viewport.x == other.viewport.x && viewport.y == other.viewport.y && viewport.width == other.viewport.width &&
           viewport.height == other.viewport.height && targetTexture == other.targetTexture &&
           std::memcmp(colorBuffers, other.colorBuffers, sizeof(colorBuffers)) == 0 &&
           depthBuffer == other.depthBuffer && explicitColorCount == other.explicitColorCount &&
           targetDisplay == other.targetDisplay && stereo == other.stereo;
}

CameraTargetDescription GetCameraTargetDescription(Camera& camera)
{
    CameraTargetDescription description;
    description.viewport = camera.GetNormalizedViewportRect();
    description.targetTexture = camera.GetTargetTexture();
    description.targetDisplay = camera.GetTargetDisplay();
    description.stereo = camera.GetStereoEnabled();
    // Cameras have no explicit buffers of their own yet: every handle is empty and none counts.
    return description;
}

// Only neighbours are compared, so targets in the order A, A, B, A give three stacks, not two.
// Render order is kept that way: joining the last A to the first pair would draw it before B.
void FindCameraStacks(const dynamic_array<Camera*>& cameras, std::vector<CameraStack>& stacks)
{
    stacks.clear();
    // Filtering first keeps a disabled camera from splitting a run, and makes index 0 below the
    // first camera that counts.
    dynamic_array<Camera*> enabled(MemLabel::Renderer);
    for (Camera* camera : cameras)
        if (camera != nullptr && camera->GetEnabled())
            enabled.push_back(camera);
    CameraTargetDescription previous;
    for (size_t i = 0; i < enabled.size(); ++i)
    {
        Camera& camera = *enabled[i];
        const CameraTargetDescription description = GetCameraTargetDescription(camera);
        // The test for i == 0 is needed because a plain full-screen camera can equal the
        // default-constructed description; without it no stack would exist when stacks.back() is
        // called.
        if (i == 0 || description != previous)
            stacks.emplace_back();
        previous = description;
        CameraStack& stack = stacks.back();
        stack.cameras.push_back(camera.GetInstanceID());
        const bool filters = HasImageFilters(camera);
        // Each need is OR-ed in, so one camera that asks is enough for the whole stack, as all its
        // cameras share one target.
        stack.needsIntermediate = stack.needsIntermediate || filters || camera.GetForceIntoRT();
        stack.hdr = stack.hdr || camera.GetAllowHDR();
        stack.msaa = stack.msaa || camera.GetAllowMSAA();
        stack.hasCommandBuffers = stack.hasCommandBuffers || HasCommandBuffers(camera);
        stack.deferred = stack.deferred || IsDeferredPath(camera.CalculateRenderingPath());
        stack.description = description;
    }
    const bool tierHDR = TierUsesHDR();
    const bool qualityMSAA = GetQualityMSAASamples() > 1;
    for (CameraStack& stack : stacks)
    {
        // Runs after the grouping because a deferred camera anywhere in the stack turns
        // multisampling off for all of it, including cameras seen before it.
        if (stack.deferred || !qualityMSAA)
            stack.msaa = false;
        stack.hdr = stack.hdr && tierHDR;
    }
}

int32_t GetQualityMSAASamples()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasMultiSampleRenderTextures)
        return 1;
    const QualitySettings* quality = GetQualitySettingsIfExists();
    int32_t samples = quality != nullptr ? quality->GetCurrent().antiAliasing : 1;
    // With a level of 16 and a device maximum of 4, this gives 8 and the return below gives 4; a
    // level of 0 becomes 1.
    samples = samples < 1 ? 1 : (samples > 8 ? 8 : samples);
    // Levels above the device's maximum render with the maximum.
    const int32_t maximum = caps.maxAntiAliasing < 1 ? 1 : caps.maxAntiAliasing;
    return samples > maximum ? maximum : samples;
}

int32_t ChooseStackColorFormat(bool hdr, bool deferred, int32_t allowPacked)
{
    // HDR has to be wanted by the stack and allowed by the tier, and is refused for deferred
    // stacks on renderer type 8. Mode 1 takes format 2 and mode 2 takes format 22; if the mode's
    // format is unsupported, or the mode is another value, format 2 is tried. Failing that,
    // control drops to the non-HDR choice below, so an HDR stack can still end up with format 8.
    if (TierUsesHDR() && hdr && !(GetGraphicsCaps().rendererType == 8 && deferred))
    {
        const GraphicsSettings* settings = GetGraphicsSettingsIfExists();
        const int32_t mode = settings->GetTierSettings(GetGraphicsCaps().shaderHardwareTier).hdrMode;
        if (mode == 1 && SupportsFormat(2))
            return 2;
        if (mode == 2 && SupportsFormat(22))
            return 22;
        if (SupportsFormat(2))
            return 2;
    }
    if ((allowPacked & 1) == 0 && SupportsFormat(8))
        return 8;
    // No VR device is built: the default format.
    return kRTFormatDefault;
}

// Returns the textures but does not touch the current-state pointer, so EndSingleCamera must have
// run before a state used for a single render is destroyed.
CameraStackState::~CameraStackState() { ReleaseTargets(); }

// Leaves m_SavedState alone, so a reset during a single render does not lose the state that
// EndSingleCamera has to restore.
void CameraStackState::Reset()
{
    ReleaseTargets();
    m_TargetKind = kTargetBackBuffer;
    m_CurrentCamera = m_FirstCamera = m_LastCamera = m_LeftEyeCamera = m_RightEyeCamera = nullptr;
    m_Description = CameraTargetDescription();
    m_EyeIndex = 0;
    m_NeedsIntermediate = m_HDR = m_Deferred = m_MSAA = m_DirectAllowed = m_HasCommandBuffers = false;
    m_CameraTarget = nullptr;
}

// Leaves the current camera unset by design of its interface: the caller sets it for each camera
// with SetCurrentCamera, and GetTarget depends on it. An intermediate texture still held from an
// earlier stack would be reused at its old size and format.
void CameraStackState::BeginStack(const CameraStack& stack, bool directAllowed)
{
    m_NeedsIntermediate = stack.needsIntermediate;
    m_HDR = stack.hdr;
    m_Deferred = stack.deferred;
    m_MSAA = stack.msaa;
    m_Description = stack.description;
    m_HasCommandBuffers = stack.hasCommandBuffers;
    m_DirectAllowed = directAllowed;
    m_LeftEyeCamera = m_RightEyeCamera = nullptr;
    const size_t count = stack.cameras.size();
    Camera* last = count > 0 ? CameraFromID(stack.cameras[count - 1]) : nullptr;
    // If the last camera no longer exists, both eye cameras and m_LastCamera stay null.
    // IsLastCamera is then false for each camera, so later passes of an intermediate stack stay in
    // the intermediate texture.
    if (last != nullptr)
    {
        const int32_t eye = last->GetTargetEye();
        (eye == 1 ? m_LeftEyeCamera : m_RightEyeCamera) = eye == 1 || eye == 2 ? last : nullptr;
        if (count >= 2)
        {
            Camera* secondLast = CameraFromID(stack.cameras[count - 2]);
            // The second-last camera takes the slot the last one left free. If the last camera's
            // eye is 2 it holds the right slot and this one goes left; if it is 1, this one goes
            // right; with other values both slots are empty and this one goes left.
            if (secondLast != nullptr && secondLast->GetStereoEnabled())
                (m_LeftEyeCamera == nullptr ? m_LeftEyeCamera : m_RightEyeCamera) = secondLast;
        }
    }
    // Must follow the assignments above, since the kind is worked out from the description and the
    // flags.
    m_TargetKind = ComputeTargetKind();
    m_FirstCamera = count > 0 ? CameraFromID(stack.cameras[0]) : nullptr;
    m_LastCamera = last;
}

// The order of the tests decides: stereo comes before a target texture, and that before the
// screen. m_MSAA plays no part here; it only sets the sample count of an intermediate texture once
// one is used.
int32_t CameraStackState::ComputeTargetKind() const
{
    const CameraTargetDescription& d = m_Description;
    if (d.stereo)
    {
        const float eps = 0.000001f;
        const bool full = std::fabs(d.viewport.x) <= eps && std::fabs(d.viewport.y) <= eps &&
                          std::fabs(d.viewport.width - 1.0f) <= eps && std::fabs(d.viewport.height - 1.0f) <= eps;
        // The resolved-eye kind needs a VR device's stereo rendering kind; none is built.
        if (full && !m_NeedsIntermediate && !m_HDR && !m_Deferred && !m_HasCommandBuffers && m_DirectAllowed)
            return kTargetStereoEyeTextures;
        return kTargetStereoIntermediate;
    }
    if (d.targetTexture != nullptr)
    {
        const int32_t format = d.targetTexture->GetColorFormat();
        // HDR colours would be lost in a target of another format, so they go through an
        // intermediate texture first. Format 9 is let through although IsHDRRenderTextureFormat
        // does not list it.
        if (m_HDR && format != 9 && !IsHDRRenderTextureFormat(format))
            return kTargetIntermediate;
        // The intermediate texture has one sample here, because m_MSAA is off whenever the stack
        // is deferred.
        if (m_Deferred && d.targetTexture->GetAntiAliasing() > 1)
            return kTargetIntermediate;
        return kTargetDirect;
    }
    if (!m_Deferred && d.explicitColorCount > 0)
        return kTargetDirect;
    if (!m_NeedsIntermediate && !m_HDR)
        return m_Deferred ? kTargetIntermediate : kTargetBackBuffer;
    return kTargetIntermediate;
}

bool CameraStackState::IsLastCamera() const { return m_CurrentCamera != nullptr && m_CurrentCamera == m_LastCamera; }

RenderTexture* CameraStackState::CurrentCameraTarget() const
{
    return m_CurrentCamera != nullptr ? m_CurrentCamera->GetTargetTexture() : nullptr;
}

// Created on the first request and shared by the stack's cameras. It takes the full size of the
// target texture, or of the screen without one, not that of the viewport. A failure is not
// remembered: null is returned, and the next call tries again and logs again.
RenderTexture* CameraStackState::GetIntermediate()
{
    if (m_Intermediate == nullptr)
    {
        int32_t width = -1, height = -1;
        if (m_Description.targetTexture != nullptr)
        {
            width = m_Description.targetTexture->GetDataWidth();
            height = m_Description.targetTexture->GetDataHeight();
        }
        ResolveScreenSize(width, height);
        RenderTextureDesc desc;
        desc.width = width;
        desc.height = height;
        desc.antiAliasing = m_MSAA ? GetQualityMSAASamples() : 1;
        desc.colorFormat = ChooseStackColorFormat(m_HDR, m_Deferred, 0);
        desc.depthFormat = 2;
        desc.flags = kIntermediateFlags;
        m_Intermediate = GetRenderBufferManager().GetTempBufferWithDesc(desc);
        if (m_Intermediate == nullptr)
            ErrorString(Format("Failed to create the camera stack's intermediate render texture (%ix%i color format %i)",
                               width, height, desc.colorFormat)
                            .c_str());
    }
    return m_Intermediate;
}

// Ignores the pass and the camera's place in the stack, unlike GetTarget, so the last camera gets
// the intermediate texture here too. A call may create that texture.
RenderTexture* CameraStackState::GetCurrentTargetForCamera()
{
    switch (m_TargetKind)
    {
    case kTargetDirect: return m_Description.targetTexture;
    case kTargetBackBuffer: return nullptr;
    case kTargetStereoEyeTextures: return nullptr;   // the VR eye texture: no VR device is built
    default: return GetIntermediate();
    }
}

RenderTexture* CameraStackState::GetTarget(bool firstPass)
{
    switch (m_TargetKind)
    {
    case kTargetBackBuffer: return nullptr;
    case kTargetDirect:
        if (m_Description.targetTexture != nullptr)
            return m_Description.targetTexture;
        if (!IsLastCamera() && m_Description.colorBuffers[0] != nullptr)
            return RenderTexture::FindBySurface(m_Description.colorBuffers[0]);
        return nullptr;
    case kTargetStereoIntermediate:
    case kTargetStereoEyeTextures:
    case kTargetStereoResolved: return GetStereoTarget(firstPass);
    default:
        // This is where the stack's result leaves the intermediate texture: the last camera's
        // first pass still draws into it, while its later passes get the camera's own target, null
        // being the back buffer. Earlier cameras stay in the intermediate texture for all passes.
        if (!firstPass && IsLastCamera())
            return CurrentCameraTarget();
        return GetIntermediate();
    }
}

RenderTexture* CameraStackState::GetStereoTarget(bool firstPass)
{
    // True for a camera that is neither an eye camera nor the last. In a stack A, B, C with B as
    // left and C as right eye, later passes of A stay in the intermediate texture, while B and C
    // get null.
    const bool other = m_CurrentCamera != m_LeftEyeCamera && m_CurrentCamera != m_RightEyeCamera && !IsLastCamera();
    switch (m_TargetKind)
    {
    case kTargetStereoResolved: return GetIntermediate();
    case kTargetStereoEyeTextures: return nullptr;
    case kTargetStereoIntermediate: return firstPass || other ? GetIntermediate() : nullptr;
    default:
        ErrorString(Format("Unknown camera stack stereo target type: %d.", m_TargetKind).c_str());
        return nullptr;
    }
}

RenderTexture* CameraStackState::GetFinalTarget() const
{
    // The comparison covers the three stereo kinds through their values 3 to 5, so a new
    // non-stereo kind must not be numbered above them.
    if (m_TargetKind == kTargetBackBuffer || m_TargetKind >= kTargetStereoIntermediate)
        return nullptr;
    return CurrentCameraTarget();
}

void CameraStackState::EndStack()
{
    // The stereo kinds hand their eye textures to the VR device, which is not built: nothing to do.
}

// Slots are nulled as they are released, so a second call does nothing and nothing is returned
// twice. Pointers handed out earlier, including the one in m_CameraTarget, must not be used
// afterwards.
void CameraStackState::ReleaseTargets()
{
    RenderBufferManager& pool = GetRenderBufferManager();
    for (RenderTexture*& texture : m_Builtin)
    {
        if (texture != nullptr)
            pool.ReleaseTempBuffer(texture);
        texture = nullptr;
    }
    if (m_Intermediate != nullptr)
        pool.ReleaseTempBuffer(m_Intermediate);
    m_Intermediate = nullptr;
}

// Has to be paired with EndSingleCamera; beginning twice on one state would save the state as its
// own predecessor. Since Reset clears m_DirectAllowed, a stereo camera gets the stereo
// intermediate kind here, never the eye textures.
void CameraStackState::BeginSingleCamera(Camera& camera)
{
    Reset();
    m_SavedState = GetCurrentCameraStackState();
    SetCurrentCameraStackState(this);
    m_NeedsIntermediate = HasImageFilters(camera) || camera.GetForceIntoRT();
    m_HDR = camera.GetAllowHDR() && TierUsesHDR();
    m_Deferred = IsDeferredPath(camera.CalculateRenderingPath());
    m_MSAA = !m_Deferred && camera.GetAllowMSAA() && GetQualityMSAASamples() > 1;
    m_HasCommandBuffers = HasCommandBuffers(camera);
    m_Description = GetCameraTargetDescription(camera);
    m_CurrentCamera = m_FirstCamera = m_LastCamera = &camera;
    // The kind needs the flags and description set above, and the target on the next line needs
    // the kind.
    m_TargetKind = ComputeTargetKind();
    m_CameraTarget = GetCurrentTargetForCamera();
}

void CameraStackState::EndSingleCamera()
{
    ReleaseTargets();
    SetCurrentCameraStackState(m_SavedState);
    m_SavedState = nullptr;
}

RenderTexture* CameraStackState::GetBuiltinTexture(int32_t type) const
{
    return type >= 0 && type < kBuiltinTextureCount ? m_Builtin[type] : nullptr;
}

// The camera's current target must already be the intermediate texture. If it is null or the same
// texture as the source, there is nothing to copy.
void CameraStackState::CopyTargetIntoIntermediate(Camera& camera)
{
    RenderTexture* source = camera.GetTargetTexture();
    RenderTexture* destination = camera.GetCurrentTargetTexture();
    if (destination == nullptr || destination == source)
        return;
    RenderTexture* previous = RenderTexture::GetActive(0);
    RectInt region = camera.GetPixelRectRounded();
    // Turns the rectangle's y around for devices that count texture rows from the other end: in a
    // texture 1080 high, a region with y 0 and height 540 moves to y 540. The back buffer, a null
    // source, is not turned.
    if (source != nullptr && !GetGraphicsCaps().usesOpenGLTextureOrigin)
        region.y = source->GetDataHeight() - region.y - region.height;
    const int32_t sourceSamples = source != nullptr ? source->GetAntiAliasing() : 1;
    // GrabFromActive reads from the active target, so the source has to be made active before
    // either branch.
    RenderTexture::SetActive(source, 0, -1, 0, 0);
    if (sourceSamples == destination->GetAntiAliasing())
    {
        RenderTexture::CreateIfNeeded(destination);
        destination->GrabFromActive(region.x, region.y, region.width, region.height);
    }
    else
    {
        // With differing sample counts the pixels are first grabbed into a one-sample scratch
        // texture and then drawn into the destination. If the pool gives no scratch texture the
        // copy is skipped, but the clear and the restore below still run.
        RenderBufferManager& pool = GetRenderBufferManager();
        RenderTexture* scratch =
            pool.GetTempBuffer(region.width, region.height, 0, destination->GetColorFormat(), 0, 1, 0, 1);
        if (scratch != nullptr)
        {
            RenderTexture::CreateIfNeeded(scratch);
            scratch->GrabFromActive(region.x, region.y, region.width, region.height);
            Graphics::Blit(GetDefaultPassContext(), scratch, destination, 0, false);
            pool.ReleaseTempBuffer(scratch);
        }
    }
    if (camera.GetClearFlags() == Camera::kDontClear)
    {
        // The clear acts on the active target, which is still the source or whatever the blit
        // left, so the destination is bound first.
        RenderTexture::SetActive(destination, 0, -1, 0, 0);
        GetGfxDevice().Clear(6u, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    }
    RenderTexture::SetActive(previous, 0, -1, 0, 0);
}

CameraStackState* GetCurrentCameraStackState() { return g_CurrentStackState; }
void SetCurrentCameraStackState(CameraStackState* state) { g_CurrentStackState = state; }

// Does not check that the camera is the one the active state is rendering; GetBuiltinRenderTexture
// does so for type 2.
RenderTexture* GetStackTargetForCamera(Camera& camera)
{
    return g_CurrentStackState != nullptr ? g_CurrentStackState->GetCurrentTargetForCamera() : camera.GetTargetTexture();
}

RenderTexture* GetTemporaryBuiltinRenderTexture(CameraStackState& state, int32_t type, int32_t width, int32_t height,
                                                int32_t depth, int32_t colorFormat, uint32_t flags, int32_t readWrite,
                                                int32_t /*extra*/)
{
    if (type == 1)
        return RenderTexture::GetActive(0);
    if (type < 0 || type >= CameraStackState::kBuiltinTextureCount)
        return nullptr;
    // A filled slot wins over the arguments: a second request with another size or format gets the
    // first texture until ReleaseTargets empties the slot.
    if (state.m_Builtin[type] != nullptr)
        return state.m_Builtin[type];
    int32_t w = width, h = height;
    ResolveScreenSize(w, h);
    RenderTexture* texture =
        GetRenderBufferManager().GetTempBufferWithFlags(w, h, depth, colorFormat, static_cast<int32_t>(flags), 1,
                                                        readWrite, 0, 1);
    if (texture == nullptr)
        WarningString(Format("Failed to create temporary builtin render texture (type %i size %ix%i color format %i "
                             "depth format %i)",
                             type, width, height, colorFormat, depth)
                          .c_str());
    // A null result is stored as well, which leaves the slot empty, so the next request tries the
    // pool again.
    state.m_Builtin[type] = texture;
    return texture;
}

RenderTexture* GetBuiltinRenderTexture(Camera& camera, int32_t type)
{
    CameraStackState* state = GetCurrentCameraStackState();
    // Tested before the null check so that it also works outside a stack, where it gives the
    // camera's target texture. The other types need an active state, and this function creates no
    // texture: an empty slot gives null.
    if (type == 2)
        return state != nullptr && state->GetCurrentCamera() == &camera ? state->GetCameraCurrentTarget()
                                                                         : camera.GetTargetTexture();
    if (state == nullptr)
        return nullptr;
    if (type == 1)
        return RenderTexture::GetActive(0);
    return state->GetBuiltinTexture(type);
}
