/*
 * Holds a reflection probe's settings and textures and carries its refresh from request to
 * finished cube map. RenderProbe only queues operations on the reflection probes manager;
 * RenderFaces later draws with the manager's shared camera into textureA of the resources it is
 * given, and FinishRefresh copies textureA into the caller's target or the probe's own realtime
 * texture. GetCurrentTexture picks what is shown, falling back to the baked texture until a
 * realtime result is valid. A probe must be registered with the manager before RenderProbe accepts
 * a request, and leaving the manager releases its realtime texture.
 */
#include "Runtime/Camera/ReflectionProbe.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CubemapFiltering.h"
#include "Runtime/Camera/LightProbeProxyVolumes.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/RenderLoop/RenderSettings.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/QualitySettings.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// Raised while a probe renders its faces, so that what reacts to the render can tell.
int32_t gProbeRenderDepth = 0;

// Null for a probe without a game object; callers then use the origin and the unrotated axes.
const Transform* TransformOf(const ReflectionProbe& probe)
{
    GameObject* go = probe.GetGameObjectPtr();
    return go != nullptr ? static_cast<const Transform*>(go->GetTransform()) : nullptr;
}

bool HDRRenderTexturesSupported()
{
    const int32_t format = GetGfxDevice().GetDefaultHDRRenderTextureFormat();
    // The range test must come first, since the format indexes the capability array and a negative
    // value would read outside it.
    return format >= 0 && format < GraphicsCaps::kRenderTextureFormatCount &&
           GetGraphicsCaps().supportsRenderTextureFormat[format];
}

int32_t CurrentFrame()
{
    return GetCameraFrameTime().frameCount;
}

// Swaps the global shadow distance for the probe's own while it renders and puts the old one back
// at scope exit, so the value never leaks into other cameras' rendering.
class ShadowDistanceScope
{
public:
    explicit ShadowDistanceScope(float distance)
    {
        if (QualitySettings* settings = GetQualitySettingsIfExists())
        {
            m_Saved = settings->GetShadowDistance();
            // Records that m_Saved holds a real value; if no settings existed here but do at
            // destruction, the destructor must not write the initial 0 into them.
            m_Active = true;
            settings->SetShadowDistance(distance);
        }
    }
    ~ShadowDistanceScope()
    {
        if (QualitySettings* settings = GetQualitySettingsIfExists(); settings != nullptr && m_Active)
            settings->SetShadowDistance(m_Saved);
    }

private:
    float m_Saved = 0.0f;
    bool m_Active = false;
};
}  // namespace

// Converts a stored linear intensity to its gamma-space value: 0 and 1 stay put and values between
// them rise.
float UpgradeReflectionProbeIntensity(float stored)
{
    return LinearToGammaSpace(stored);
}

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(ReflectionProbe)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(ReflectionProbe)

ReflectionProbe::ReflectionProbe(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    Reset();
}

ReflectionProbe::~ReflectionProbe() = default;

// The constructor calls this too, so these are also a new probe's defaults. Refresh state such as
// m_TargetTextureID and m_RefreshInProgress is not set here.
void ReflectionProbe::Reset()
{
    Super::Reset();
    m_Type = kTypeCube;
    m_Mode = kModeBaked;
    m_RefreshMode = kRefreshOnAwake;
    m_TimeSlicingMode = kTimeSlicingAllFacesAtOnce;
    m_Resolution = 128;
    m_UpdateFrequency = 0;
    m_Importance = 1;
    m_BoxSize = Vector3f(10.0f, 10.0f, 10.0f);
    m_BoxOffset = Vector3f(0.0f, 0.0f, 0.0f);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_ShadowDistance = 100.0f;
    // All 32 layer bits are set, so no layer is culled.
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    m_ClearFlags = 1;
    m_BackGroundColor = ColorRGBAf(0.19215687f, 0.3019608f, 0.4745098f, 0.0f);
    m_BakedTexture = PPtr<Texture>();
    m_CustomBakedTexture = PPtr<Texture>();
    m_IntensityMultiplier = 1.0f;
    m_BlendDistance = 1.0f;
    m_HDR = true;
    m_BoxProjection = false;
    m_RenderDynamicObjects = false;
    m_UseOcclusionCulling = true;
}

// Forces loaded or edited values into ranges the rendering can use. The near plane is settled
// before the far plane, because the far limit is derived from it: near 0 and far 0 become 0.01 and
// 0.01001.
void ReflectionProbe::CheckConsistency()
{
    Super::CheckConsistency();
    m_Resolution = std::max(m_Resolution, 2);
    m_UpdateFrequency = std::max(m_UpdateFrequency, 0);
    // Written as a negated comparison so that NaN, which fails every comparison, is also replaced;
    // the far plane test does the same.
    if (!(m_NearClip > 0.01f))
        m_NearClip = 0.01f;
    m_ShadowDistance = std::max(m_ShadowDistance, 0.0f);
    if (!(m_FarClip > m_NearClip + 0.00001f))
        m_FarClip = m_NearClip + 0.00001f;
    m_IntensityMultiplier = std::max(m_IntensityMultiplier, 0.0f);
    m_BlendDistance = std::max(m_BlendDistance, 0.0f);
    m_Importance = std::max<int16_t>(m_Importance, 0);
}

// The probes' module: the reflection probes manager and the light probe proxy volumes' one.
void ReflectionProbe::InitializeClass()
{
    CreateReflectionProbesManager();
    CreateLightProbeProxyVolumeManager();
    InstallCubemapFilteringPasses();
    // The render settings hand their default reflection (sky or custom cube) to the manager.
    GetRenderSettingsHooks().updateDefaultReflection = [](int32_t cubemap, float intensity) {
        // The manager is looked up at each call, not captured, so a call made while none exists
        // does nothing.
        if (ReflectionProbes* manager = GetReflectionProbes())
            manager->SetDefaultReflection(cubemap, intensity);
    };
}

void ReflectionProbe::CleanupClass()
{
    // The hook goes first, so the render settings can no longer reach the manager during teardown.
    // The managers go last, in the reverse of their creation order.
    GetRenderSettingsHooks().updateDefaultReflection = nullptr;
    SetReflectionProbeCubePasses(ReflectionProbeCubePasses());
    CleanupCubemapFilteringMaterials();
    DestroyLightProbeProxyVolumeManager();
    DestroyReflectionProbesManager();
}

void ReflectionProbe::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_NeedsUpdate = true;
    ReflectionProbes* manager = GetReflectionProbes();
    if (m_Mode == kModeRealtime && manager != nullptr)
    {
        // In a playing world only on-awake probes are queued here; AddToManager queues the
        // every-frame ones. Outside play any realtime probe is redrawn whatever its refresh mode,
        // and its old texture is dropped first, so changed settings such as the resolution take
        // effect.
        if (IsWorldPlaying())
        {
            // The mask has one bit per cube face, so 63 (binary 111111) asks for all six.
            if (m_RefreshMode == kRefreshOnAwake)
                manager->Schedule(ReflectionProbeOperation::kAllAtOnce, *this, 63);
        }
        else
        {
            ReleaseRealtimeTexture();
            manager->Schedule(ReflectionProbeOperation::kAllAtOnce, *this, 63);
        }
    }
    // Only realtime probes lose the flag. UsesHDR repeats the support test for each texture
    // created, so other modes keep their setting and still get a format that works.
    if (m_Mode == kModeRealtime && m_HDR && !HDRRenderTexturesSupported())
    {
        WarningStringObject("HDR Render Texture not supported, disabling HDR on reflection probe.", GetInstanceID());
        m_HDR = false;
    }
}

// The registration test is needed because RemoveFromManager may already have taken the probe out.
void ReflectionProbe::MainThreadCleanup()
{
    if (ReflectionProbes* manager = GetReflectionProbes(); manager != nullptr && manager->IsRegistered(*this))
        manager->Unregister(*this);
    ReleaseRealtimeTexture();
    Super::MainThreadCleanup();
}

void ReflectionProbe::AddToManager()
{
    ReflectionProbes* manager = GetReflectionProbes();
    if (manager == nullptr)
        return;
    manager->Register(*this);
    m_NeedsUpdate = true;
    if (m_Mode == kModeRealtime && m_RefreshMode == kRefreshEveryFrame)
        manager->Schedule(ReflectionProbeOperation::kAllAtOnce, *this, 63);
}

// With the realtime texture gone, a realtime probe added back without a target shows its baked
// texture until a refresh finishes.
void ReflectionProbe::RemoveFromManager()
{
    if (ReflectionProbes* manager = GetReflectionProbes())
        manager->Unregister(*this);
    ReleaseRealtimeTexture();
}

// Frees the probe's own texture and forgets the render resources. It can be called with no
// texture, but does not clear m_RefreshInProgress or the target ID.
void ReflectionProbe::ReleaseRealtimeTexture()
{
    if (m_RealtimeTexture != nullptr)
    {
        m_RealtimeTexture->MainThreadCleanup();
        Object::Delete(m_RealtimeTexture);
        m_RealtimeTexture = nullptr;
    }
    m_RealtimeTextureValid = false;
    m_RenderResources = nullptr;
    // Must follow the reset above: GetCurrentTexture then returns the target or the baked texture,
    // and the manager is not handed the deleted one. A negative index skips the update.
    if (m_DataIndex >= 0)
        if (ReflectionProbes* manager = GetReflectionProbes())
            manager->UpdateProbeTexture(*this, GetCurrentTexture());
}

// Queues a refresh and returns its ID, which is the frame number of the last accepted request, so
// two requests accepted in one frame share an ID. An unregistered probe, a busy one or a refused
// request gets the previous ID back.
int32_t ReflectionProbe::RenderProbe(int32_t timeSlicing, int32_t targetTextureID, bool force)
{
    ReflectionProbes* manager = GetReflectionProbes();
    if (manager == nullptr || !manager->IsRegistered(*this))
    {
        WarningStringObject("Attempting to update a disabled Reflection Probe. Action will be ignored.", GetInstanceID());
        return m_RenderID;
    }
    // Without force, a request during a refresh joins the running one, and its targetTextureID is
    // ignored. With force, the refresh state is cleared and the steps are queued anew.
    if (m_RefreshInProgress && !force)
        return m_RenderID;
    m_RefreshInProgress = false;
    m_RenderResources = nullptr;
    m_TargetTextureID = targetTextureID;
    m_NeedsUpdate = true;
    bool scheduled = true;
    // Schedule stands before the && so that it still runs after an earlier refusal; a single
    // refusal leaves scheduled false for good.
    auto schedule = [&](int32_t kind, int32_t faceMask) { scheduled = manager->Schedule(kind, *this, faceMask) && scheduled; };
    if (timeSlicing == kTimeSlicingIndividualFaces)
    {
        // Spreads the work most thinly: masks 1, 2, 4, 8, 16 and 32 give six face operations, then
        // the convolution and the finish, eight in all. The last branch queues three, with all
        // faces in one.
        for (int32_t face = 0; face < 6; ++face)
            schedule(ReflectionProbeOperation::kRenderFaces, 1 << face);
        schedule(ReflectionProbeOperation::kConvolveFirstMip, 63);
        schedule(ReflectionProbeOperation::kFinish, 63);
    }
    else if (timeSlicing == kTimeSlicingNone)
        schedule(ReflectionProbeOperation::kAllAtOnce, 63);
    else
    {
        schedule(ReflectionProbeOperation::kRenderFaces, 63);
        schedule(ReflectionProbeOperation::kConvolveFirstMip, 63);
        schedule(ReflectionProbeOperation::kFinish, 63);
    }
    // A refused request (asked from inside a probe render) schedules nothing: marking the probe in
    // progress would make every later request return at once, and no refresh would ever finish.
    if (!scheduled)
        return m_RenderID;
    m_RefreshInProgress = true;
    m_RenderID = CurrentFrame();
    return m_RenderID;
}

// The target is kept as an ID and looked up at each call, so no pointer to it can go stale here.
// An ID that resolves to nothing or to another kind of object counts as no target.
RenderTexture* ReflectionProbe::GetTargetTexture() const
{
    if (m_TargetTextureID == 0)
        return nullptr;
    Object* object = Object::IDToPointer(m_TargetTextureID);
    return object != nullptr && object->Is<RenderTexture>() ? static_cast<RenderTexture*>(object) : nullptr;
}

void ReflectionProbe::SetBakedTexture(Texture* texture) { m_BakedTexture = texture; }
void ReflectionProbe::SetCustomBakedTexture(Texture* texture) { m_CustomBakedTexture = texture; }

Texture* ReflectionProbe::GetCurrentTexture() const
{
    switch (m_Mode)
    {
        case kModeCustom:
            return m_CustomBakedTexture;
        case kModeRealtime:
            // A target wins even before its first refresh has finished; the probe's own texture
            // counts only once FinishRefresh has marked it valid.
            if (RenderTexture* target = GetTargetTexture())
                return target;
            if (m_RealtimeTexture != nullptr && m_RealtimeTextureValid)
                return m_RealtimeTexture;
            return m_BakedTexture;
        case kModeBaked:
            return m_BakedTexture;
        default:
            ErrorStringObject(Format("Unknown probe mode: %d", m_Mode).c_str(), GetInstanceID());
            return nullptr;
    }
}

Vector4f ReflectionProbe::GetDecodeValues() const
{
    // Cube maps are stored without an HDR encoding here: the multiplier alone scales them.
    return Vector4f(m_IntensityMultiplier, 1.0f, 0.0f, 0.0f);
}

// The offset is added in world axes; the transform's rotation and scale do not affect it. A probe
// at (5, 0, 0) with offset (0, 1, 0) has its centre at (5, 1, 0).
Vector3f ReflectionProbe::GetBoxCentre() const
{
    const Transform* transform = TransformOf(*this);
    return (transform != nullptr ? transform->GetPosition() : Vector3f::zero) + m_BoxOffset;
}

// Half sizes, never negative even for a mirrored box: size (-10, 4, 6) gives (5, 2, 3).
Vector3f ReflectionProbe::GetBoxExtents() const
{
    return Vector3f(std::fabs(m_BoxSize.x), std::fabs(m_BoxSize.y), std::fabs(m_BoxSize.z)) * 0.5f;
}

bool ReflectionProbe::UsesHDR() const
{
    return m_HDR && HDRRenderTexturesSupported();
}

// Builds a new texture that the caller owns and must clean up and delete. A target's width
// overrides m_Resolution, and mips need both allowMips and a target that has them, so the later
// copy runs between matching textures.
RenderTexture* ReflectionProbe::CreateCubeTexture(bool allowMips) const
{
    GfxDevice& device = GetGfxDevice();
    const bool hdr = UsesHDR();
    const int32_t format = hdr ? device.GetDefaultHDRRenderTextureFormat() : device.GetDefaultRenderTextureFormat();
    int32_t size = m_Resolution;
    bool mips = allowMips;
    if (RenderTexture* target = GetTargetTexture())
    {
        size = target->GetWidth();
        mips = allowMips && target->GetMipMap();
    }
    const char* name = GetName();
    // Checked after the target's width is taken, so the limits hold for either source. Only the
    // local size is clamped; m_Resolution keeps its value, so the warning returns at each
    // creation.
    if (size < kMinCubeResolution)
    {
        WarningStringObject(Format("The minimum cubemap resolution is %d. The reflection probe '%s' will use this resolution "
                                   "instead when baking the cubemap.", int32_t(kMinCubeResolution), name).c_str(),
                            GetInstanceID());
        size = kMinCubeResolution;
    }
    else if (size > kMaxCubeResolution)
    {
        WarningStringObject(Format("The maximum cubemap resolution is %d. The reflection probe '%s' will use this resolution "
                                   "instead when baking the cubemap.", int32_t(kMaxCubeResolution), name).c_str(),
                            GetInstanceID());
        size = kMaxCubeResolution;
    }
    RenderTexture* texture = Object::Produce<RenderTexture>();
    texture->Reset();
    texture->SetHideFlags(kHideFlags);
    texture->SetName(name);
    texture->SetWidth(size);
    texture->SetHeight(size);
    texture->SetFormat(format);
    texture->SetDepth(0);
    // Card probes render a single view and so get a plain 2D texture.
    texture->SetDimension(m_Type == kTypeCube ? kTexDimCube : kTexDim2D);
    // sRGB conversion is wanted only for low-range formats in linear colour space; HDR textures
    // hold linear values already.
    texture->SetSRGBReadWrite(!hdr && GetActiveColorSpace() == kLinearColorSpace);
    texture->SetMipMap(mips);
    texture->SetGenerateMips(false);
    texture->SetFilterMode(mips ? 2 : 1);
    texture->SetAnisoLevel(0);
    texture->Create();
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return texture;
}

// Draws the faces in faceMask, or the card's one view, which ignores the mask. The camera is
// shared by all probes, so each branch sets the rotation, projection and aspect it relies on
// instead of trusting what the last probe left.
void ReflectionProbe::RenderFaces(ReflectionProbeResources& resources, int32_t faceMask, bool useOcclusion)
{
    if (m_Type != kTypeCube && m_Type != kTypeCard)
        return;
    ReflectionProbes* manager = GetReflectionProbes();
    RenderTexture* texture = resources.textureA;
    if (manager == nullptr || texture == nullptr)
        return;
    Camera& camera = manager->GetProbeCamera();
    Transform* cameraTransform = static_cast<Transform*>(camera.GetGameObject().GetTransform());
    const Transform* transform = TransformOf(*this);
    ++gProbeRenderDepth;
    {
        ShadowDistanceScope shadows(m_ShadowDistance);
        camera.SetNear(m_NearClip);
        camera.SetFar(m_FarClip);
        camera.SetClearFlags(m_ClearFlags);
        camera.SetCullingMask(m_CullingMask.m_Bits);
        // The colour goes through 8 bits with alpha forced opaque, as a stored camera colour would.
        ColorRGBAf color = ColorRGBA32(m_BackGroundColor).ToColorRGBAf();
        color.a = 1.0f;
        camera.SetBackgroundColor(color);
        camera.SetUseOcclusionCulling(useOcclusion);
        if (m_Type == kTypeCube)
        {
            // With a partial mask the colour must be kept, since faces drawn by earlier operations
            // are already in the texture.
            RenderTexture::DiscardSurfaces(texture, faceMask == 63, true);
            cameraTransform->SetRotation(Quaternionf::identity);
            camera.SetOrthographic(false);
            cameraTransform->SetPosition(transform != nullptr ? transform->GetPosition() : Vector3f::zero);
            camera.SetAspect(1.0f);
            camera.RenderToCubemap(texture, faceMask);
        }
        else
        {
            const Vector3f forward = transform != nullptr ? transform->TransformDirection(Vector3f(0, 0, 1)) : Vector3f(0, 0, 1);
            const Vector3f up = transform != nullptr ? transform->TransformDirection(Vector3f(0, 1, 0)) : Vector3f(0, 1, 0);
            const Vector3f scale = transform != nullptr ? transform->GetLossyScale() : Vector3f(1, 1, 1);
            // The camera stands one near distance in front of the card and looks back at it, which
            // puts the near plane on the card: at the origin with near 0.3 it sits at z 0.3,
            // facing -z.
            cameraTransform->SetPosition((transform != nullptr ? transform->GetPosition() : Vector3f::zero) + forward * m_NearClip);
            Quaternionf rotation = Quaternionf::identity;
            LookRotationToQuaternion(-forward, -up, rotation);
            cameraTransform->SetRotation(rotation);
            camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
            camera.SetOrthographic(true);
            // The 0.01 floor keeps the size positive and the aspect division away from zero. Scale
            // (4, 2) gives size 2 and aspect 2.
            camera.SetOrthographicSize(std::max(scale.y, 0.01f));
            camera.SetAspect(std::max(scale.x, 0.01f) / std::max(scale.y, 0.01f));
            camera.SetTargetTexture(texture);
            camera.StandaloneRender(4, nullptr, "");
            // Detaches the texture, so the shared camera does not go on pointing at it after this
            // probe is done.
            camera.SetTargetTexture(nullptr);
        }
    }
    --gProbeRenderDepth;
}

// Last step of a refresh: copies the rendered cube to its destination and reopens the probe to
// unforced requests.
void ReflectionProbe::FinishRefresh()
{
    RenderTexture* result = m_RenderResources != nullptr ? m_RenderResources->textureA : nullptr;
    RenderTexture* destination = GetTargetTexture();
    if (destination != nullptr)
    {
        // The probe's own texture is redundant beside a target. It is freed by hand because
        // ReleaseRealtimeTexture would also drop m_RenderResources and notify the manager in
        // mid-finish.
        if (m_RealtimeTexture != nullptr)
        {
            m_RealtimeTexture->MainThreadCleanup();
            Object::Delete(m_RealtimeTexture);
            m_RealtimeTexture = nullptr;
        }
    }
    else
    {
        // Created on the first finish without a target, then reused by later ones until something
        // releases it.
        if (m_RealtimeTexture == nullptr)
            m_RealtimeTexture = CreateCubeTexture(SupportsProbeMips());
        destination = m_RealtimeTexture;
    }
    if (result != nullptr && destination != nullptr)
        CopyReflectionProbeCube(*result, *destination);
    m_RealtimeTextureValid = true;
    m_RefreshInProgress = false;
    m_LastFinishedFrame = CurrentFrame();
}
