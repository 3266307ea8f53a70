#include "Runtime/RenderLoops/ShadowMapJob.h"

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/RenderLoops/DepthPass.h"
#include "Runtime/Textures/RenderBufferManager.h"

void GatherShadowCasters(const RenderNodeQueue& queue, Shader* replacement, ShaderTagID replacementTag,
                         dynamic_array<ShadowCasterRange>& ranges, dynamic_array<ShadowCasterEntry>& entries,
                         dynamic_array<AABB>& bounds)
{
    const ReplacementShaderSpec spec{replacement != nullptr ? GetDrawnRuntimeShader(replacement) : nullptr,
                                     replacementTag};
    const int32_t count = queue.GetRendererNodeCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const RenderNode& node = queue.GetNode(static_cast<size_t>(i));
        const uint32_t first = static_cast<uint32_t>(entries.size());
        for (int32_t slot = 0; slot < node.materialCount; ++slot)
        {
            const SharedMaterialData* material = node.materials[slot].sharedMaterialData;
            Shader* shader = nullptr;
            const int32_t subShader = ChooseSlotSubShader(material, spec, replacement, shader);
            int32_t passIndex = 0;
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
    ClearWorldToShadowMatrices(worldToShadow, false);
}

void ShadowMapSetupJob(void* userData)
{
    ShadowMapJobHeader& header = *static_cast<ShadowMapJobHeader*>(userData);
    VEXRA_ASSERT(header.light != nullptr);
    if (header.light == nullptr)
        return;
    header.values = *header.light;
    header.casterRanges.clear();
    header.casterEntries.clear();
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
        if (directional && IntersectAABBFrustum(box, header.maskInput.camera.cameraPlanes))
            seen.Encapsulate(MinMaxAABB(box));
        else
            others.Encapsulate(MinMaxAABB(box));
    }
    header.casterBox = seen.IsValid() ? seen : others;

    ClearWorldToShadowMatrices(header.worldToShadow, header.reversedDepth);
    if (header.casterBounds.empty())
        return;

    if (directional)
    {
        DirectionalCascadeInput in = header.cascadeInput;
        in.casterBounds = header.casterBox;
        in.lightRight = light.right;
        in.lightUp = light.up;
        in.lightForward = light.direction;
        in.shape = header.shape;
        in.reversedDepth = header.reversedDepth;
        FitDirectionalCascades(in, header.cascades);
        CasterCascadeMaskInput masks = header.maskInput;
        masks.projectionMode = in.projectionMode;
        masks.camera.lightVector = light.direction;
        masks.lightRight = light.right;
        masks.lightUp = light.up;
        header.cascadeMasks.resize_uninitialized(header.casterBounds.size());
        CalculateCasterCascadeMasks(masks, header.cascades, in.splits.count, header.casterBounds.data(),
                                    header.casterBounds.size(), header.cascadeMasks.data());
        for (int32_t k = 0; k < kMaxShadowCascades; ++k)
            header.worldToShadow[k] = header.cascades.worldToShadow[k];
        for (size_t i = 0; i < header.casterRanges.size(); ++i)
            header.casterRanges[i].cascadeMask = header.cascadeMasks[i];
    }
    else if (light.type == kShadowLightPoint)
    {
        BuildPointShadowFaces(light.position, light.range, light.nearPlane, header.faces);
    }
    else if (light.type == kShadowLightSpot)
    {
        BuildSpotShadowMatrices(light.worldToLocal, light.cotanHalfSpotAngle, light.range, light.nearPlane,
                                header.reversedDepth, header.spot);
        header.worldToShadow[0] = header.spot.worldToShadow;
    }
}

void ScheduleShadowMapSetupJob(ShadowMapJobHeader& header)
{
    ScheduleJob(header.fence, &ShadowMapSetupJob, &header);
}

void SyncShadowMapSetupJob(ShadowMapJobHeader& header)
{
    JobFence::Sync(header.fence);
}

bool ShadowMapUsesBilinearFilter(int32_t format, bool deviceAlwaysFilters, bool tierUsesCascades, int32_t shadowType)
{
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
    if (!texture->IsCreated() && !texture->Create())
    {
        pool.ReleaseTempBuffer(texture);
        return nullptr;
    }
    return texture;
}
