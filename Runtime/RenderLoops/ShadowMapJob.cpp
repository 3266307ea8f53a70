/*
 * Turns one culled light into a scheduled shadow-map setup, and obtains the texture that such a
 * map is drawn into. PrepareShadowMapJob runs on the main thread: it rejects lights that need no
 * map, copies light and camera values, builds the caster nodes, fills the header and schedules
 * ShadowMapSetupJob as its last step. The job gathers casters with GatherShadowCasters and then
 * computes the matrices for the light's type, all within the header it was handed. From scheduling
 * until SyncShadowMapSetupJob returns, that header belongs to the job. Releasing the prepared map
 * syncs first, so it may be done at any point after preparation.
 */
#include "Runtime/RenderLoops/ShadowMapJob.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/LineGeometryJobs.h"
#include "Runtime/Platform/SystemInformation.h"
#include "Runtime/RenderLoop/SharedLightData.h"
#include "Runtime/Textures/QualitySettings.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/RenderLoops/DepthPass.h"
#include "Runtime/Textures/RenderBufferManager.h"

// Appends to the three arrays without clearing them, which is left to the caller. ranges and
// bounds grow together, one element per node that draws something, so ranges[i] and bounds[i]
// describe the same caster as long as both arrays start at the same length; the setup job relies
// on this when it hands out cascade masks.
void GatherShadowCasters(const RenderNodeQueue& queue, Shader* replacement, ShaderTagID replacementTag,
                         dynamic_array<ShadowCasterRange>& ranges, dynamic_array<ShadowCasterEntry>& entries,
                         dynamic_array<AABB>& bounds)
{
    const ReplacementShaderSpec spec{replacement != nullptr ? GetDrawnRuntimeShader(replacement) : nullptr,
                                     replacementTag};
    const int32_t count = queue.GetRendererNodeCount();
    // One element per node is the upper limit for ranges and bounds. For entries it is only a
    // starting guess, since a node with several material slots can add several entries.
    ranges.reserve(ranges.size() + static_cast<size_t>(count));
    entries.reserve(entries.size() + static_cast<size_t>(count));
    bounds.reserve(bounds.size() + static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        const RenderNode& node = queue.GetNode(static_cast<size_t>(i));
        // Entry indices are positions in the whole entries array, not per node. With 5 entries
        // already present and a node of three slots, one of them without a caster pass, first is 5
        // and the node's range becomes [5, 7).
        const uint32_t first = static_cast<uint32_t>(entries.size());
        for (int32_t slot = 0; slot < node.materialCount; ++slot)
        {
            const SharedMaterialData* material = node.materials[slot].sharedMaterialData;
            Shader* shader = nullptr;
            const int32_t subShader = ChooseSlotSubShader(material, spec, replacement, shader);
            int32_t passIndex = 0;
            // The sub-shader test has to come first: shader starts as null and is only
            // dereferenced once a sub-shader index has been found. passIndex is filled by the same
            // call that tells whether a pass exists.
            if (subShader < 0 || shader->GetShadowCasterPassForSubShader(subShader, passIndex) == nullptr)
                continue;
            ShadowCasterEntry entry;
            entry.subMeshIndex = MaterialSlotReference(node, 0, slot).subMeshIndex;
            entry.subShaderIndex = subShader;
            entry.passIndex = passIndex;
            entry.shader = shader;
            entry.material = material;
            entries.push_back(entry);
        }
        // A node without entries leaves no range and no box, so positions in ranges do not match
        // positions in the queue; nodeIndex keeps the way back to the node.
        if (entries.size() == first)
            continue;
        ShadowCasterRange range;
        range.nodeIndex = static_cast<uint32_t>(i);
        range.firstEntry = first;
        range.endEntry = static_cast<uint32_t>(entries.size());
        ranges.push_back(range);
        bounds.push_back(node.worldBounds);
    }
}

ShadowMapJobHeader::ShadowMapJobHeader()
    : casterBounds(MemLabel::TempJobAlloc), casterRanges(MemLabel::TempJobAlloc), casterEntries(MemLabel::TempJobAlloc),
      cascadeMasks(MemLabel::TempJobAlloc)
{
    // The depth direction is not known at construction, so the matrices are cleared for normal
    // depth here and cleared again by the job with the header's reversedDepth.
    ClearWorldToShadowMatrices(worldToShadow, false);
}

void ShadowMapSetupJob(void* userData)
{
    ShadowMapJobHeader& header = *static_cast<ShadowMapJobHeader*>(userData);
    VEXRA_ASSERT(header.light != nullptr);
    if (header.light == nullptr)
        return;
    // From here on the job works on its own copy, so the values stay readable in the header
    // alongside the results.
    header.values = *header.light;
    header.casterRanges.clear();
    header.casterEntries.clear();
    // casterBounds is cleared only when there are nodes to gather from. Without nodes it is an
    // input filled by the caller, and clearing it would lose the boxes; casterRanges and
    // casterEntries then stay empty.
    if (header.casterNodes != nullptr)
    {
        header.casterBounds.clear();
        GatherShadowCasters(*header.casterNodes, header.replacementShader, header.replacementTag, header.casterRanges,
                            header.casterEntries, header.casterBounds);
    }
    // Every output is written, so that a header reads the same whatever ran before.
    header.cascades = DirectionalCascadeResult();
    header.cascadeMasks.clear();
    for (ShadowCubeFace& face : header.faces)
    {
        face.view.SetZero();
        face.projection.SetZero();
        face.forward = Vector3f(0, 0, 0);
    }
    header.spot.view.SetZero();
    header.spot.projection.SetZero();
    header.spot.worldToShadow.SetZero();
    const ShadowLightValues& light = header.values;
    const bool directional = light.type == kShadowLightDirectional;

    // The casters' box: for a directional light the boxes the camera sees, else every box.
    MinMaxAABB seen, others;
    for (const AABB& box : header.casterBounds)
    {
        // Tests against the same camera planes that the cascade masks use. For other light types
        // the test is skipped and every box lands in others.
        if (directional && IntersectAABBFrustum(box, header.maskInput.camera.cameraPlanes))
            seen.Encapsulate(MinMaxAABB(box));
        else
            others.Encapsulate(MinMaxAABB(box));
    }
    // One visible box is enough to leave all unseen boxes out of casterBox. When none is visible,
    // or the light is not directional, seen stays invalid and the box around all casters is used.
    header.casterBox = seen.IsValid() ? seen : others;

    // Must come before the early return below, so that a light without casters still ends with
    // cleared matrices of the right depth direction.
    ClearWorldToShadowMatrices(header.worldToShadow, header.reversedDepth);
    if (header.casterBounds.empty())
        return;

    if (directional)
    {
        // Works on a copy: the light's axes, the caster box, the shape and the depth direction are
        // added here, while the header's input stays as the main thread wrote it.
        DirectionalCascadeInput in = header.cascadeInput;
        in.casterBounds = header.casterBox;
        in.lightRight = light.right;
        in.lightUp = light.up;
        in.lightForward = light.direction;
        in.shape = header.shape;
        in.reversedDepth = header.reversedDepth;
        FitDirectionalCascades(in, header.cascades);
        CasterCascadeMaskInput masks = header.maskInput;
        // Taken from the fit's input so that masks and cascades are computed for the same
        // projection mode, whatever maskInput held.
        masks.projectionMode = in.projectionMode;
        masks.camera.lightVector = light.direction;
        masks.lightRight = light.right;
        masks.lightUp = light.up;
        header.cascadeMasks.resize_uninitialized(header.casterBounds.size());
        // Needs the finished cascades, so it has to follow FitDirectionalCascades. It writes into
        // the array sized just above, whose elements are uninitialized until then.
        CalculateCasterCascadeMasks(masks, header.cascades, in.splits.count, header.casterBounds.data(),
                                    header.casterBounds.size(), header.cascadeMasks.data());
        // Copies all kMaxShadowCascades matrices, not just the first splits.count, so the slots of
        // unused cascades also come from the fit result instead of the earlier clear.
        for (int32_t k = 0; k < kMaxShadowCascades; ++k)
            header.worldToShadow[k] = header.cascades.worldToShadow[k];
        // Runs over the ranges rather than the masks: with caller-supplied boxes there are masks
        // but no ranges, and the loop does nothing.
        for (size_t i = 0; i < header.casterRanges.size(); ++i)
            header.casterRanges[i].cascadeMask = header.cascadeMasks[i];
    }
    else if (light.type == kShadowLightPoint)
    {
        // Point lights fill only the faces; worldToShadow keeps its cleared matrices. A light type
        // that matches none of the three branches keeps all outputs at their reset values.
        BuildPointShadowFaces(light.position, light.range, light.nearPlane, header.faces);
    }
    else if (light.type == kShadowLightSpot)
    {
        BuildSpotShadowMatrices(light.worldToLocal, light.cotanHalfSpotAngle, light.range, light.nearPlane,
                                header.reversedDepth, header.spot);
        // A spot light has a single view, so only slot 0 is replaced and the others stay cleared.
        header.worldToShadow[0] = header.spot.worldToShadow;
    }
}

void ScheduleShadowMapSetupJob(ShadowMapJobHeader& header)
{
    // The job receives the header's address, so the header must neither move nor be destroyed
    // before the fence has been synced.
    ScheduleJob(header.fence, &ShadowMapSetupJob, &header);
}

void SyncShadowMapSetupJob(ShadowMapJobHeader& header)
{
    JobFence::Sync(header.fence);
}

bool ShadowMapUsesBilinearFilter(int32_t format, bool deviceAlwaysFilters, bool tierUsesCascades, int32_t shadowType)
{
    // The format decides first: any format other than kShadowFormatShadowMap gives false, even for
    // soft shadows (type 2).
    return format == kShadowFormatShadowMap && (deviceAlwaysFilters || tierUsesCascades || shadowType == 2);
}

RenderTexture* AcquireShadowMapTexture(const ShadowMapShape& shape, int32_t format, bool bilinear)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    // One sample: the pool takes sample counts, and shadow maps are never multisampled.
    RenderTexture* texture = pool.GetTempBuffer(shape.width, shape.height, 1, format,
                                                shape.cube ? RenderBufferManager::kTempCubemap : 0, 1, 1, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetName("Shadowmap");
    texture->SetFilterMode(bilinear ? 1 : 0);
    // A texture from the pool may already be created, in which case Create is not called. If
    // creation fails, the texture is handed back here because the caller only sees null and could
    // not release it.
    if (!texture->IsCreated() && !texture->Create())
    {
        pool.ReleaseTempBuffer(texture);
        return nullptr;
    }
    return texture;
}

namespace
{
bool RenderTextureFormatSupported(int32_t format, const void*)
{
    // The range check guards the table lookup, so a negative or too large format counts as
    // unsupported. The unused pointer is there for the callback signature; PrepareShadowMapJob
    // passes null for it.
    return format >= 0 && format < GraphicsCaps::kRenderTextureFormatCount && GetGraphicsCaps().supportsRenderTextureFormat[format];
}

bool UsesColorEncodedCubeShadows()
{
    const int32_t renderer = CurrentGraphicsDevice().GetRendererType();
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x || renderer == kGfxRendererOpenGLCore;
}
}  // namespace

PreparedShadowMap::PreparedShadowMap() = default;

PreparedShadowMap::~PreparedShadowMap()
{
    // The wait has to precede the delete, since a running job still reads the caster nodes and
    // writes the header. This also runs for a map whose job was never scheduled, as when
    // preparation finds no caster nodes.
    SyncShadowMapSetupJob(header);
    if (casters != nullptr)
        VEXRA_DELETE(casters, MemLabel::TempJobAlloc);
}

// The checks up to the format choice allocate no prepared map, so they can simply return null.
// After the allocation, the one remaining failure deletes it. On success the caller owns the
// result and must pass it to ReleaseShadowMapJob.
PreparedShadowMap* PrepareShadowMapJob(CullResults& results, int32_t shadowedLightIndex, const MinMaxAABB& receivers,
                                       const ShadowMapCameraValues& camera)
{
    if (!receivers.IsValid())
        return nullptr;
    const ShadowCasterCullResult* culled = results.SyncShadowCasterCulling(shadowedLightIndex);
    // The count is read only after the caster culling has been synced, and only if that gave a
    // result.
    if (culled == nullptr || results.shadowedLights[shadowedLightIndex].casterCount == 0)
        return nullptr;
    const ShadowedLight& shadowed = results.shadowedLights[shadowedLightIndex];
    const ActiveLight& active = results.activeLights[shadowed.activeLightIndex];
    VEXRA_ASSERT(active.light != nullptr);
    if (active.light == nullptr)
        return nullptr;
    const SharedLightData& data = *active.light;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const QualitySettings* quality = GetQualitySettingsIfExists();
    if (quality == nullptr)
        return nullptr;
    const QualitySetting& level = quality->GetCurrent();
    const GraphicsSettings* settings = GetGraphicsSettingsIfExists();
    // Without graphics settings the tier counts as not using cascades, which affects the splits
    // here and the header's tierUsesCascades.
    const bool tierCascades =
        settings != nullptr && settings->GetTierSettings(caps.shaderHardwareTier).useCascadedShadowMaps;

    // The format first: a light the device cannot hold a map for costs nothing more.
    const int32_t type = data.type;
    if (type == kShadowLightPoint && !caps.hasRenderToCubemap)
        return nullptr;
    const int32_t format = ChooseShadowMapFormat(type, caps, UsesColorEncodedCubeShadows(), &RenderTextureFormatSupported,
                                                 nullptr);
    if (format < 0)
        return nullptr;

    PreparedShadowMap* prepared = VEXRA_NEW(PreparedShadowMap, MemLabel::TempJobAlloc)();
    prepared->lightInstanceID = data.ownerInstanceID;
    prepared->activeLightIndex = shadowed.activeLightIndex;
    prepared->shadowStrength = data.shadows.m_Strength;
    // This distance comes from the camera's culling and drives the splits, the fit and the masks.
    // The quality level's own distance is passed on separately as qualityShadowDistance.
    prepared->shadowDistance = results.shadowCullCamera.shadowDistance;
    prepared->farClip = camera.farClip;
    ShadowLightValues& light = prepared->light;
    light.type = type;
    light.range = type == kShadowLightArea ? data.areaRange : data.range;
    light.shadowType = data.shadows.m_Type;
    light.bias = data.shadows.m_Bias;
    light.normalBias = data.shadows.m_NormalBias;
    light.nearPlane = data.shadows.m_NearPlane;
    light.cotanHalfSpotAngle = data.cotanHalfSpotAngle;
    light.position = data.GetWorldPosition();
    light.direction = data.GetForward();
    light.right = data.lightToWorld.GetAxisX();
    light.up = data.lightToWorld.GetAxisY();
    light.worldToLocal = data.worldToLight;

    // The caster nodes from the light's lists.
    prepared->casters = VEXRA_NEW(RenderNodeQueue, MemLabel::TempJobAlloc)(MemLabel::TempJobAlloc);
    RenderNodePrepareInput input;
    for (int32_t source = 0; source < kRendererSourceCount; ++source)
    {
        input.sources[source] = results.sceneParameters.sources[source];
        // Points at the culling's index lists instead of copying them, so the cull result must
        // stay intact while the nodes are prepared.
        input.lists[source].indices = const_cast<int32_t*>(culled->casters[source].data());
        input.lists[source].count = static_cast<uint32_t>(culled->casters[source].size());
    }
    input.lodData = results.sceneParameters.lodData;
    input.lodDataCount = results.sceneParameters.lodDataCount;
    // Lines and trails build their strips for the light's view before their nodes are made.
    PrepareShadowCasterLineGeometry(results.sceneParameters.sources, culled->casters, data.worldToLight);
    RenderNodeQueue::PrepareFromCullResults(input, 0, *prepared->casters);
    if (prepared->casters->GetRendererNodeCount() == 0)
    {
        // The destructor frees the caster queue as well, so deleting the prepared map is enough.
        VEXRA_DELETE(prepared, MemLabel::TempJobAlloc);
        return nullptr;
    }

    // Splits, size and shape.
    const float shadowDistance = prepared->shadowDistance;
    ShadowCascadeSplits& splits = prepared->splits;
    // Comes before the shape, which needs splits.count as well as the edge length calculated
    // below.
    CalculateCascadeSplits(CascadeSplitInputsFromQuality(level, tierCascades, type, camera.orthographic, camera.nearClip,
                                                         shadowDistance),
                           splits);
    ShadowMapSizeInputs size;
    size.lightType = type;
    size.viewportWidth = camera.viewportWidth;
    size.viewportHeight = camera.viewportHeight;
    size.lightScreenWidth = active.screenRects[0].width;
    size.lightScreenHeight = active.screenRects[0].height;
    size.resolutionShift = ShadowResolutionShift(data.shadows.m_Resolution, level.shadowResolution);
    size.customResolution = data.shadows.m_CustomResolution;
    const int32_t edge = CalculateShadowMapSize(size, ShadowMapSizeLimits::FromDevice(caps, GetVideoMemoryMB()));

    ShadowMapJobHeader& header = prepared->header;
    // Points into the same allocation as the header. Copying or moving a PreparedShadowMap would
    // leave this pointer on the old object.
    header.light = &light;
    header.shape = GetShadowMapShape(type, edge, splits.count);
    header.format = format;
    header.reversedDepth = caps.usesReversedZBuffer;
    header.casterNodes = prepared->casters;
    header.replacementShader = results.replacementShader;
    header.replacementTag = results.replacementTag;
    header.cameraViewProjection = results.shadowCullData.shadowViewProjection;
    // If the light object is no longer loaded, the pointer keeps its null default, which means no
    // command buffers. The lists stay owned by the light.
    if (Light* owner = PPtr<Light>::FromInstanceID(data.ownerInstanceID).GetIfLoaded())
        header.lightCommandBuffers = &owner->GetCommandBufferLists();
    header.tierUsesCascades = tierCascades;
    header.qualityShadows = level.shadows;
    header.qualityShadowDistance = level.shadowDistance;

    // Only camera, split and receiver values are set here. The job adds the light's axes, the
    // caster box, the shape and the depth direction, because the caster box does not exist until
    // the casters are gathered.
    DirectionalCascadeInput& fit = header.cascadeInput;
    fit.projectionMode = results.shadowProjectionMode;
    fit.cameraProjection = camera.projection;
    fit.cameraToWorld = camera.cameraToWorld;
    fit.projectionNear = camera.nearClip;
    fit.projectionFar = camera.farClip;
    fit.shadowDistance = shadowDistance;
    fit.fieldOfView = camera.fieldOfView;
    fit.orthographic = camera.orthographic;
    fit.splits = splits;
    fit.receiverBounds = receivers;
    fit.nearPlaneOffset = level.shadowNearPlaneOffset;
    CasterCascadeMaskInput& masks = header.maskInput;
    masks.projectionMode = results.shadowProjectionMode;
    masks.camera.orthographic = camera.orthographic;
    // The job also tests the caster boxes against these planes to decide which ones count towards
    // casterBox.
    for (int32_t i = 0; i < kShadowCullPlaneCount; ++i)
        masks.camera.cameraPlanes[i] = results.shadowCullData.planes[i];
    masks.camera.inverseViewProjection = results.shadowCullData.inverseShadowViewProjection;
    masks.camera.cameraPosition = results.shadowCullData.cameraPosition;
    masks.nearClip = camera.nearClip;
    masks.shadowDistance = shadowDistance;
    masks.projectionNear = camera.nearClip;
    masks.projectionFar = camera.farClip;
    // Has to stay last: the job may start at once, and a header field written after this line
    // would race with it.
    ScheduleShadowMapSetupJob(header);
    return prepared;
}

void ReleaseShadowMapJob(PreparedShadowMap* prepared)
{
    // Deleting runs the destructor, which blocks until the job is done. Null is accepted, so the
    // result of PrepareShadowMapJob can be passed on unchecked.
    if (prepared != nullptr)
        VEXRA_DELETE(prepared, MemLabel::TempJobAlloc);
}

ShadowMapCameraValues ShadowMapCameraValuesOf(Camera& camera, float viewportWidth, float viewportHeight)
{
    // Collects plain values, so the preparation needs no access to the Camera itself. The viewport
    // size is the caller's; everything else is read from the camera now.
    ShadowMapCameraValues values;
    values.viewportWidth = viewportWidth;
    values.viewportHeight = viewportHeight;
    values.projection = camera.GetProjectionMatrix();
    values.cameraToWorld = camera.GetCameraToWorldMatrix();
    values.nearClip = camera.GetNear();
    values.farClip = camera.GetFar();
    values.fieldOfView = camera.GetFieldOfView();
    values.orthographic = camera.GetOrthographic();
    return values;
}
