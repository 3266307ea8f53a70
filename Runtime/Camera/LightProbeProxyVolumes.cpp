/*
 * Samples the light probes on a grid for the registered volumes and describes the resulting 3D
 * textures to the render loop. UpdateAll picks the probe view and settles whether volumes are
 * supported, then takes the records in turn: box, resolution, textures if a refresh is due, and
 * the render data entry at the record's index. The sampling is split into batches on worker
 * threads, and SampleVolume waits for them before it copies the texels into the texture. Changes
 * of box, resolution or lighting data only set needsUpdate, which the next supported update
 * consumes.
 */
#include "Runtime/Camera/LightProbeProxyVolumes.h"
#include "Runtime/Camera/RenderNodeQueue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/RenderLoop/LightProbeTetrahedra.h"
#include "Runtime/Textures/Texture3D.h"

namespace
{
LightProbeProxyVolumeManager* gVolumes = nullptr;
ProxyVolumeRendererBoxesQuery gRendererBoxes = nullptr;

const Transform* OwnerTransform(const ProxyVolumeRecord& volume)
{
    return volume.owner != nullptr ? static_cast<const Transform*>(volume.owner->GetTransform()) : nullptr;
}

bool UnionOfRendererBoxes(GameObject* owner, bool world, AABB& out)
{
    // On failure out is left untouched, so a caller can fill in its default beforehand or set one
    // afterwards.
    if (owner == nullptr || gRendererBoxes == nullptr)
        return false;
    dynamic_array<AABB> boxes(MemLabel::TempAlloc);
    gRendererBoxes(*owner, world, boxes);
    if (boxes.empty())
        return false;
    MinMaxAABB united;
    for (const AABB& box : boxes)
    {
        united.Encapsulate(box.GetMin());
        united.Encapsulate(box.GetMax());
    }
    out = AABB(united);
    return true;
}

bool SameBox(const AABB& a, const AABB& b)
{
    // The comparison is exact, so even a tiny movement counts as a change.
    return a.GetCenter() == b.GetCenter() && a.GetExtent() == b.GetExtent();
}

// The grid's extents: for probes at cell corners each axis widens by n / (n - 1), so that the
// outer probes lie on the box.
Vector3f GridExtents(const ProxyVolumeRecord& volume)
{
    // With 4 probes on an axis and an extent of 3, the extent grows to 4: cells are 2 wide and
    // their centres fall at -3, -1, 1 and 3, the outer two on the box. An axis with one probe is
    // left alone, which avoids dividing by zero and keeps the probe in the middle.
    Vector3f extents = volume.box.GetExtent();
    if (volume.probePositionMode == ProxyVolumeRecord::kProbesAtCellCorners)
        for (int32_t axis = 0; axis < 3; ++axis)
            if (volume.resolution[axis] > 1)
                extents[axis] *= float(volume.resolution[axis]) / float(volume.resolution[axis] - 1);
    return extents;
}

// One instance is shared by all batches of a volume and lives on SampleVolume's stack together
// with the arrays it points to. Batches only read it, apart from writing the texels of their own
// positions.
struct SamplingJob
{
    const LightProbeDrawData* probes;
    int32_t hint;
    int32_t resolution[3];
    bool firstLayout;   // (c3, c1, c2, c0 - c6) per channel; else (c0 - c6, c3, c1, c2)
    const Vector3f* positions;
    int32_t count;
    ColorRGBAf* texels;
};

void SampleBatch(void* userData, unsigned batch)
{
    const SamplingJob& job = *static_cast<const SamplingJob*>(userData);
    const LightProbeDrawData& probes = *job.probes;
    const int32_t n = job.resolution[0];
    // Batch 1 covers positions 64 to 127; the last batch is cut short at count.
    const int32_t first = int32_t(batch) * kProxyVolumeBatchSize;
    const int32_t last = std::min(first + kProxyVolumeBatchSize, job.count);
    // The hint is copied because the job is shared. Within a batch the search for a position
    // starts from the tetrahedron of the one before, which is usually close by since positions run
    // along x.
    int32_t hint = job.hint;
    for (int32_t i = first; i < last; ++i)
    {
        float weights[4], t;
        FindLightProbeTetrahedron(probes, job.positions[i], hint, weights, t);
        float c[27] = {};
        // Occlusion stays at 1 when no tetrahedron is found or the probes carry no occlusion.
        // Otherwise it is zeroed below before the weighted sum, to which a probe past
        // occlusionCount adds nothing.
        float occlusion[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        if (hint >= 0 && probes.coefficients != nullptr)
        {
            const LightProbeTetrahedron& cell = probes.tetrahedra[hint];
            if (probes.occlusion != nullptr)
                std::fill_n(occlusion, 4, 0.0f);
            for (int32_t v = 0; v < cell.GetProbeCount(); ++v)
            {
                const int32_t probe = cell.probes[v];
                for (int32_t k = 0; k < 27; ++k)
                    c[k] += weights[v] * probes.coefficients[probe].values[k];
                if (probes.occlusion != nullptr && probe < probes.occlusionCount)
                    for (int32_t k = 0; k < 4; ++k)
                        occlusion[k] += weights[v] * probes.occlusion[probe].occlusion[k];
            }
        }
        // Undoes the loop order of SampleVolume, where x runs fastest. On a 4x4x4 grid position 27
        // is x 3, y 2, z 1.
        const int32_t x = i % n, y = (i / n) % job.resolution[1], z = i / (n * job.resolution[1]);
        // A texture row is four blocks of n texels: red, green, blue, then occlusion. For x 3, y
        // 2, z 1 on a 4x4x4 grid the red texel is 3 + 16 * (2 + 4) = 99, and the other three
        // follow at 103, 107 and 111.
        const int32_t texel = x + 4 * n * (y + job.resolution[1] * z);
        for (int32_t channel = 0; channel < 3; ++channel)
        {
            // A channel owns nine consecutive coefficients. Only 0 to 3 and 6 reach the texture, 6
            // just through its difference from 0.
            const float* s = c + channel * 9;
            job.texels[texel + channel * n] = job.firstLayout ? ColorRGBAf(s[3], s[1], s[2], s[0] - s[6])
                                                              : ColorRGBAf(s[0] - s[6], s[3], s[1], s[2]);
        }
        // The second layout is the first one rotated by one component, for occlusion just as for
        // the colour channels, so both have to change together.
        job.texels[texel + 3 * n] = job.firstLayout ? ColorRGBAf(occlusion[0], occlusion[1], occlusion[2], occlusion[3])
                                                    : ColorRGBAf(occlusion[3], occlusion[0], occlusion[1], occlusion[2]);
    }
}
}  // namespace

int32_t ComputeAutomaticProxyVolumeResolution(float size, float density)
{
    const float d = std::clamp(density, 0.01f, 1.0f);
    const float scaled = size * d + 0.5f;
    // A box too large for an int still asks for the most a volume holds.
    const int32_t value = scaled >= 65536.0f ? 65536 : std::max(static_cast<int32_t>(scaled), 0);
    if (value <= 1)
        return 1;
    // Finds the largest power of two not above value. A value of 5 lies between 4 and 8 and gives
    // 4; 6 is equally far from both and gives 8.
    int32_t lower = 1;
    while (lower * 2 <= value)
        lower *= 2;
    // For an exact power of two both bounds are the value itself, so it comes back unchanged.
    const int32_t upper = lower == value ? value : lower * 2;
    return (value - lower) < (upper - value) ? lower : upper;
}

void UpdateProxyVolumeResolution(ProxyVolumeRecord& volume, const Vector3f& size)
{
    for (int32_t axis = 0; axis < 3; ++axis)
    {
        int32_t value = volume.resolutionMode != ProxyVolumeRecord::kResolutionAutomatic
                            ? std::max(volume.customResolution[axis], 1)
                            : ComputeAutomaticProxyVolumeResolution(size[axis], volume.probeDensity);
        // An automatic axis can ask for more than a volume holds: a size of 100 at density 1 gives
        // 128 and is cut to 32 here.
        value = std::min(value, kProxyVolumeMaxResolution);
        // The old resolution must be compared before the assignment below replaces it.
        if (volume.refreshMode == ProxyVolumeRecord::kRefreshAutomatic && value != volume.resolution[axis])
            volume.needsUpdate = true;
        volume.resolution[axis] = value;
    }
}

void SetProxyVolumeRendererBoxesQuery(ProxyVolumeRendererBoxesQuery query) { gRendererBoxes = query; }

bool IsLightProbeProxyVolumeSupported()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    switch (caps.rendererType)
    {
        case 2: case 18: case 17: case 14: case 13: case 21: case 16:
            break;
        default:
            return false;
    }
    return caps.supports3DTextures && (caps.hasFloatFiltering || caps.hasHalfFloatFiltering);
}

LightProbeProxyVolumeManager* GetLightProbeProxyVolumeManager() { return gVolumes; }

namespace
{
void OnLightingDataChanged()
{
    if (gVolumes != nullptr)
        gVolumes->OnLightProbesChanged();
}
}  // namespace

void CreateLightProbeProxyVolumeManager()
{
    // A second call does nothing, so the callback is registered once per manager.
    if (gVolumes != nullptr)
        return;
    gVolumes = VEXRA_NEW(LightProbeProxyVolumeManager, MemLabel::Renderer)();
    GetGlobalCallbackArrays().lightingDataChanged.Register(&OnLightingDataChanged);
}

void DestroyLightProbeProxyVolumeManager()
{
    if (gVolumes == nullptr)
        return;
    // The callback goes first, so that no lighting change is reported to a manager being deleted.
    GetGlobalCallbackArrays().lightingDataChanged.Unregister(&OnLightingDataChanged);
    VEXRA_DELETE(gVolumes, MemLabel::Renderer);
    gVolumes = nullptr;
}

LightProbeProxyVolumeManager::~LightProbeProxyVolumeManager()
{
    // Only the scene's view is owned here; m_Probes may point at a view of the caller's and is not
    // deleted.
    VEXRA_DELETE(m_SceneProbes, MemLabel::Renderer);
    for (ProxyVolumeRecord* volume : m_Volumes)
        volume->index = -1;
}

void LightProbeProxyVolumeManager::Register(ProxyVolumeRecord& volume)
{
    // A record already in the list is not added again. The list keeps its address, so the record
    // must not move or die until Unregister. Its index is assigned by the next UpdateAll.
    if (std::find(m_Volumes.begin(), m_Volumes.end(), &volume) == m_Volumes.end())
        m_Volumes.push_back(&volume);
}

void LightProbeProxyVolumeManager::Unregister(ProxyVolumeRecord& volume)
{
    // Later volumes move down one place in the list, but their index fields and m_RenderData both
    // keep the old numbering until the next UpdateAll, so the two still match.
    m_Volumes.erase(std::remove(m_Volumes.begin(), m_Volumes.end(), &volume), m_Volumes.end());
    volume.index = -1;
    for (int32_t& id : volume.textures)
    {
        if (id != 0)
            Object::DestroySingleObject(id);
        id = 0;
    }
}

void LightProbeProxyVolumeManager::OnLightProbesChanged()
{
    for (ProxyVolumeRecord* volume : m_Volumes)
        if (volume->refreshMode == ProxyVolumeRecord::kRefreshAutomatic)
            volume->needsUpdate = true;
}

void LightProbeProxyVolumeManager::UpdateAll()
{
    // Cleared before the early return, so with no volumes the manager reports them as unsupported.
    m_Supported = false;
    if (m_Volumes.empty())
        return;
    m_RenderData.clear();
    if (m_FollowScene)
    {
        const LightProbeContext scene = BuildLightProbeContext();
        // The context is a local, so its view is copied into a member that m_Probes can point to
        // after this block. The copy is allocated on first use and then reused.
        if (m_SceneProbes == nullptr)
            m_SceneProbes = VEXRA_NEW(LightProbeDrawData, MemLabel::Renderer)();
        *m_SceneProbes = scene.data;
        m_Probes = scene.hasProbes ? m_SceneProbes : nullptr;
    }
    const GraphicsSettings* settings = GetGraphicsSettingsIfExists();
    const bool tierOn = settings != nullptr && settings->GetTierSettings(GetGraphicsCaps().shaderHardwareTier).enableLPPV;
    // Must be settled before the loop, since UpdateVolume reads it. When it is false, boxes and
    // resolutions are still kept current and only the sampling is skipped.
    m_Supported = m_Probes != nullptr && m_Probes->probeCount > 0 && IsLightProbeProxyVolumeSupported() && tierOn;
    for (size_t i = 0; i < m_Volumes.size(); ++i)
    {
        UpdateVolume(*m_Volumes[i], int32_t(i));
        // Pushed in list order, also for a volume without a texture, so that a record's index
        // finds its own entry.
        m_RenderData.push_back(MakeRenderData(*m_Volumes[i]));
    }
}

Matrix4x4f LightProbeProxyVolumeManager::VolumeToWorld(const ProxyVolumeRecord& volume) const
{
    // The box of this mode is already measured along the world axes.
    if (volume.boundingBoxMode == ProxyVolumeRecord::kBoxAutomaticWorld)
        return Matrix4x4f::identity;
    const Transform* transform = OwnerTransform(volume);
    Matrix4x4f matrix = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
    if (volume.boundingBoxMode == ProxyVolumeRecord::kBoxCustom)
    {
        Matrix4x4f origin;
        origin.SetTranslate(volume.customOrigin);
        // The offset is applied before the transform, so the custom origin rotates and scales with
        // the object.
        matrix = matrix * origin;
    }
    return matrix;
}

void LightProbeProxyVolumeManager::ComputeBox(ProxyVolumeRecord& volume)
{
    const Transform* transform = OwnerTransform(volume);
    const Vector3f half(0.5f, 0.5f, 0.5f);
    switch (volume.boundingBoxMode)
    {
        case ProxyVolumeRecord::kBoxCustom:
            // An unset custom box is fitted to the renderers here and stored in the record. Later
            // frames then find a finite size and leave it as it is.
            if (std::isinf(volume.customSize.x) && std::isinf(volume.customSize.y) && std::isinf(volume.customSize.z))
            {
                AABB bounds(Vector3f::zero, half);
                UnionOfRendererBoxes(volume.owner, false, bounds);
                volume.customSize = bounds.GetExtent() * 2.0f;
                volume.customOrigin = bounds.GetCenter();
            }
            // Centred on zero because VolumeToWorld already adds customOrigin; adding it here too
            // would shift the box twice.
            volume.box = AABB(Vector3f::zero, volume.customSize * 0.5f);
            break;
        case ProxyVolumeRecord::kBoxAutomaticWorld:
            if (!UnionOfRendererBoxes(volume.owner, true, volume.box))
                volume.box = AABB(transform != nullptr ? transform->GetPosition() : Vector3f::zero, half);
            break;
        default:
            if (!UnionOfRendererBoxes(volume.owner, false, volume.box))
                volume.box = AABB(Vector3f::zero, half);
            break;
    }
    // Comparing in world space catches a moved object even when its local box is unchanged. The
    // initial previousWorldBox has negative extents, so the first comparison finds a difference.
    const AABB world = TransformAABBByCorners(volume.box, VolumeToWorld(volume));
    if (volume.refreshMode == ProxyVolumeRecord::kRefreshAutomatic && !SameBox(world, volume.previousWorldBox))
        volume.needsUpdate = true;
    volume.previousWorldBox = world;
}

void LightProbeProxyVolumeManager::UpdateVolume(ProxyVolumeRecord& volume, int32_t index)
{
    volume.index = static_cast<int16_t>(index);
    ComputeBox(volume);
    Vector3f size = volume.box.GetExtent() * 2.0f;
    // Local boxes are scaled so that the density applies to the object's enlarged size; a width of
    // 2 under a scale of -3 counts as 6. Only the object's own local scale enters, not that of its
    // parents.
    if (volume.boundingBoxMode != ProxyVolumeRecord::kBoxAutomaticWorld)
        if (const Transform* transform = OwnerTransform(volume))
        {
            const Vector3f scale = transform->GetLocalScale();
            size = Vector3f(size.x * std::fabs(scale.x), size.y * std::fabs(scale.y), size.z * std::fabs(scale.z));
        }
    UpdateProxyVolumeResolution(volume, size);
    // Checked after the box and the resolution, since either may have just set needsUpdate. While
    // volumes are unsupported the flag stays set, so the sampling is made up for later.
    if (!m_Supported || !(volume.refreshMode == ProxyVolumeRecord::kRefreshEveryFrame || volume.needsUpdate))
        return;
    EnsureTextures(volume);
    SampleVolume(volume);
    volume.needsUpdate = false;
}

Texture3D* LightProbeProxyVolumeManager::GetWrittenTexture(const ProxyVolumeRecord& volume) const
{
    // The record holds ids, not pointers, so a texture destroyed elsewhere shows up as null here
    // instead of dangling.
    Object* object = Object::IDToPointer(volume.textures[volume.written]);
    return object != nullptr && object->Is<Texture3D>() ? static_cast<Texture3D*>(object) : nullptr;
}

void LightProbeProxyVolumeManager::EnsureTextures(ProxyVolumeRecord& volume)
{
    // Four texels per probe along x, matching the blocks SampleBatch writes; the largest grid
    // gives 128 x 32 x 32.
    const int32_t width = 4 * volume.resolution[0], height = volume.resolution[1], depth = volume.resolution[2];
    for (int32_t& id : volume.textures)
    {
        Object* object = Object::IDToPointer(id);
        Texture3D* texture = object != nullptr && object->Is<Texture3D>() ? static_cast<Texture3D*>(object) : nullptr;
        // The size of an existing texture is not changed in place: one that no longer fits the
        // grid is destroyed and replaced, and its slot takes the new id below.
        if (texture != nullptr && (texture->GetDataWidth() != width || texture->GetDataHeight() != height ||
                                   texture->GetDataDepth() != depth))
        {
            Object::DestroySingleObject(id);
            texture = nullptr;
        }
        if (texture != nullptr)
            continue;
        texture = Object::Produce<Texture3D>();
        texture->Reset();
        texture->SetHideFlags(61);
        texture->SetName("LPPV_SHCoefficients");
        texture->InitTexture(width, height, depth, kTexFormatARGBFloat, false);
        texture->SetFilterMode(1);
        texture->SetAnisoLevel(0);
        texture->SetWrapMode(1);
        id = texture->GetInstanceID();
    }
}

void LightProbeProxyVolumeManager::SampleVolume(ProxyVolumeRecord& volume)
{
    // Switches to the texture that was not written last, so the previous samples are not
    // overwritten. MakeRenderData follows the same field and picks up the new texture.
    volume.written ^= 1;
    Texture3D* texture = GetWrittenTexture(volume);
    if (texture == nullptr || m_Probes == nullptr)
        return;
    const int32_t n[3] = {volume.resolution[0], volume.resolution[1], volume.resolution[2]};
    const int32_t count = n[0] * n[1] * n[2];
    dynamic_array<Vector3f> positions(MemLabel::TempAlloc);
    positions.resize_uninitialized(size_t(count));
    const Vector3f extents = GridExtents(volume);
    const Vector3f corner = volume.box.GetCenter() - extents;
    const bool local = volume.boundingBoxMode != ProxyVolumeRecord::kBoxAutomaticWorld;
    const Matrix4x4f toWorld = VolumeToWorld(volume);
    for (int32_t z = 0, i = 0; z < n[2]; ++z)
        for (int32_t y = 0; y < n[1]; ++y)
            for (int32_t x = 0; x < n[0]; ++x, ++i)
            {
                // Probes sit at cell centres of the grid from GridExtents, which may be wider than
                // the box; that is how the corner mode puts the outer ones on the box.
                const Vector3f p(corner.x + (x + 0.5f) * (2.0f * extents.x / n[0]), corner.y + (y + 0.5f) * (2.0f * extents.y / n[1]),
                                 corner.z + (z + 0.5f) * (2.0f * extents.z / n[2]));
                positions[i] = local ? toWorld.MultiplyPoint3(p) : p;
            }
    dynamic_array<ColorRGBAf> texels(MemLabel::TempAlloc);
    texels.resize_initialized(size_t(count) * 4, ColorRGBAf(0, 0, 0, 0));
    SamplingJob job{m_Probes, -1, {n[0], n[1], n[2]}, GetGraphicsCaps().hasFloatFiltering, positions.data(), count, texels.data()};
    JobFence fence;
    // The batch count is rounded up: 64 positions make one batch, 65 make two.
    ScheduleJobForEach(fence, &SampleBatch, &job, (count + kProxyVolumeBatchSize - 1) / kProxyVolumeBatchSize);
    // The job, the positions and the texels are all locals of this function, so it must not go on
    // or return before the batches are done.
    WaitForJobFence(fence);
    // Format 6 keeps four floats a texel in the order A, R, G, B: written straight into the block.
    const uint64_t bytes = uint64_t(texels.size()) * 16;
    uint8_t* image = texture->GetImageData();
    // The copy below writes straight into the image, so a missing or too small block ends the
    // update here.
    if (image == nullptr || texture->GetDataSize() < bytes)
        return;
    for (size_t i = 0; i < texels.size(); ++i)
    {
        const float argb[4] = {texels[i].a, texels[i].r, texels[i].g, texels[i].b};
        std::memcpy(image + i * 16, argb, 16);
    }
    texture->Apply(false);
}

LightProbeProxyVolumeRenderData LightProbeProxyVolumeManager::MakeRenderData(const ProxyVolumeRecord& volume) const
{
    LightProbeProxyVolumeRenderData data;
    const Texture3D* texture = GetWrittenTexture(volume);
    // The defaults, with texture id 0, stand for a volume that has not been sampled yet.
    if (texture == nullptr)
        return data;
    data.textureID = int32_t(texture->GetTextureID());
    data.textureSecond = texture->CountMipmaps();
    data.texelSize = 1.0f / static_cast<float>(std::max(texture->GetDataWidth(), 1));
    data.gridCentre = volume.box.GetCenter();
    // These must be the extents used for sampling, not those of the box, or lookups would miss the
    // probe cells.
    data.gridExtents = GridExtents(volume);
    const Transform* transform = OwnerTransform(volume);
    data.worldToVolume = transform != nullptr ? transform->GetWorldToLocalMatrix() : Matrix4x4f::identity;
    if (volume.boundingBoxMode == ProxyVolumeRecord::kBoxCustom)
    {
        Matrix4x4f origin;
        origin.SetTranslate(-volume.customOrigin);
        // This is the inverse of VolumeToWorld, so the order is reversed: into the object's space
        // first, then back by the custom origin.
        data.worldToVolume = origin * data.worldToVolume;
    }
    data.usesLocalSpace = volume.boundingBoxMode != ProxyVolumeRecord::kBoxAutomaticWorld;
    return data;
}
