#include "Runtime/Camera/BaseRenderer.h"

#include "Runtime/Camera/LightProbeProxyVolume.h"
#include "Runtime/Camera/LightProbeProxyVolumes.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/RenderLoop/LightProbeTetrahedra.h"
#include "Runtime/Core/Allocator/PageAllocator.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/RenderLoop/RenderNode.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

BaseRenderer::BaseRenderer(int32_t rendererType)
    : m_RendererFlags((static_cast<uint32_t>(rendererType) & RendererFlags::kTypeMask) | (1u << RendererFlags::kShadowCastingShift) |
              RendererFlags::kReceiveShadows | (1u << RendererFlags::kMotionVectorsShift))
{
}

BaseRenderer::~BaseRenderer() = default;

Object* FindObjectInMap(int32_t instanceID)
{
    return instanceID == 0 ? nullptr : Object::IDToPointer(instanceID);
}

int32_t BaseRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeAddRequest& request)
{
    RenderNode& node = queue.GetNode(request.outputIndex);
    FillRenderNode(*this, node, request.lodFade);
    FillRenderNodeProbes(*this, BuildLightProbeContext(), node);
    if (!FillRenderNodeMaterials(*this, *request.pageBuffer, node))
    {
        // No page to hold the slots (already reported): the slot is given up and reused.
        if (node.propertyBlock != nullptr)
            node.propertyBlock->Release();
        node.propertyBlock = nullptr;
        return -1;
    }
    return static_cast<int32_t>(request.outputIndex);
}

void BaseRenderer::FillRenderNode(const BaseRenderer& renderer, RenderNode& node, float lodFade)
{
    FillRenderNode(renderer, node, lodFade, renderer.GetLayer());
}

void BaseRenderer::FillRenderNode(const BaseRenderer& renderer, RenderNode& node, float lodFade, int32_t layer)
{
    ResetRenderNode(node);
    const RendererTransformCache& cache = renderer.m_TransformCache;
    node.worldMatrix = cache.worldMatrix;
    node.prevWorldMatrix = cache.previousWorldMatrix;
    node.worldBounds = cache.worldAABB;
    node.localBounds = cache.localAABB;
    node.transformType = static_cast<uint32_t>(cache.transformType);
    node.staticBatchFirstSubMesh = renderer.m_FirstSubMesh;
    node.staticBatchSubMeshCount = renderer.m_SubMeshCount;
    node.sortingValue = renderer.m_SortKey;
    node.sortingGroupWord = renderer.m_OrderGroupWord;
    node.lightmapScaleOffset = renderer.m_LightmapTilingOffset;
    node.dynamicLightmapScaleOffset = renderer.m_LightmapTilingOffsetDynamic;
    node.lightmapIndex = renderer.m_LightmapIndex;
    node.dynamicLightmapIndex = renderer.m_LightmapIndexDynamic;
    node.lightProbeIndex = renderer.m_LightProbeHint;
    node.rendererFlags = renderer.m_RendererFlags & 0xFFFFFFu;
    if (renderer.m_PropertyBlock != nullptr)
    {
        renderer.m_PropertyBlock->Retain();
        node.propertyBlock = renderer.m_PropertyBlock;
        node.propertyBlockWords[0] = renderer.m_PropertyBlock->GetHash();
        node.propertyBlockWords[1] = static_cast<uint32_t>(renderer.m_PropertyBlock->GetPropertyCount());
    }
    node.nodeKind = kRenderNodeKindRenderer;
    node.lodFade = lodFade;
    node.layer = layer;
    node.instanceID = renderer.GetRendererType() <= kLastComponentRendererType ? renderer.GetRendererInstanceID() : 0;
    node.renderer = const_cast<BaseRenderer*>(&renderer);
}

namespace
{
// The volume index of the object's proxy-volume component, -1 when it has none or the volume is
// not drawn this frame (not registered, or without a written texture: it draws blending probes).
int32_t ProxyVolumeIndexOf(const GameObject* object, const LightProbeProxyVolumeManager& volumes)
{
    if (object == nullptr)
        return -1;
    const LightProbeProxyVolume* volume = object->QueryComponent<LightProbeProxyVolume>();
    if (volume == nullptr || !volume->IsRegistered())
        return -1;
    const int32_t index = volume->GetRecord().index;
    const dynamic_array<LightProbeProxyVolumeRenderData>& data = volumes.GetRenderData();
    return index >= 0 && static_cast<size_t>(index) < data.size() && data[index].textureID != 0 ? index : -1;
}
}  // namespace

int32_t BaseRenderer::FindProxyVolumeIndex(const BaseRenderer& renderer)
{
    // Jobs read the manager's frame state, which only the main thread's update changes.
    const LightProbeProxyVolumeManager* volumes = GetLightProbeProxyVolumeManager();
    if (volumes == nullptr || !volumes->AreVolumesSupported())
        return -1;
    const GameObject* own = nullptr;
    const GameObject* override = nullptr;
    renderer.GetProxyVolumeObjects(own, override);
    const int32_t index = ProxyVolumeIndexOf(own, *volumes);
    return index >= 0 ? index : ProxyVolumeIndexOf(override, *volumes);
}

void BaseRenderer::FillRenderNodeProbes(BaseRenderer& renderer, const LightProbeContext& probes, RenderNode& node)
{
    // The anchor's reflection probe (its data index and importance), else the anchor's position
    // with the renderer's extents, else the world bounds. The anchor is only looked up: a job
    // reads the instance-id map, which nothing changes while nodes are prepared.
    const Transform* anchor =
        renderer.m_ProbeAnchorID != 0 ? PPtr<Transform>::FromInstanceID(renderer.m_ProbeAnchorID).GetIfLoaded() : nullptr;
    int32_t anchorIndex = -1, anchorImportance = -1;
    GetReflectionProbeAnchor(anchor, node.worldBounds, node.probeBounds, anchorIndex, anchorImportance);
    node.reflectionProbeAnchorIndices[0] = static_cast<int16_t>(anchorIndex);
    node.reflectionProbeAnchorIndices[1] = static_cast<int16_t>(anchorImportance);
    node.lightProbeProxyVolumeIndex = -1;
    uint32_t usage = (node.rendererFlags & RendererFlags::kLightProbeUsageMask) >> RendererFlags::kLightProbeUsageShift;
    if (usage == 2)
        node.lightProbeProxyVolumeIndex = static_cast<int16_t>(FindProxyVolumeIndex(renderer));
    if (usage == 2 && node.lightProbeProxyVolumeIndex < 0)
    {
        usage = 1;
        node.rendererFlags = (node.rendererFlags & ~RendererFlags::kLightProbeUsageMask) | (1u << RendererFlags::kLightProbeUsageShift);
    }
    if (usage == 0 || usage == 3)
        return;
    RenderNodeLightProbeSample& sample = node.lightProbeSample;
    sample = RenderNodeLightProbeSample{{0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, -1};
    if ((node.rendererFlags & RendererFlags::kLightProbeFlag) != 0)
    {
        sample.index = renderer.m_LightProbeHint;
        return;
    }
    // Without tetrahedra the search finds none and the hint is kept for when probes arrive.
    if (!probes.hasTetrahedra)
        return;
    // The walk starts where the renderer's last one ended; the cell found is the next start.
    const Vector3f position = anchor != nullptr ? anchor->GetPosition() : node.worldBounds.GetCenter();
    int32_t hint = renderer.m_LightProbeHint;
    FindLightProbeTetrahedron(probes.data, position, hint, sample.weights, sample.fifth);
    sample.index = hint;
    renderer.m_LightProbeHint = hint;
}

namespace
{
// The slots of the node from the page buffer; false when no page can be had.
bool TakeMaterialSlots(const BaseRenderer& renderer, PageBuffer& buffer, RenderNode& node, int32_t& count)
{
    node.materials = nullptr;
    node.materialCount = 0;
    count = renderer.GetMaterialCount();
    if (count <= 0)
    {
        count = 0;
        return true;
    }
    node.materials = static_cast<RenderNodeMaterial*>(buffer.Append(static_cast<uint32_t>(sizeof(RenderNodeMaterial)) *
                                                                    static_cast<uint32_t>(count)));
    return node.materials != nullptr;
}
}  // namespace

bool BaseRenderer::FillRenderNodeMaterials(const BaseRenderer& renderer, PageBuffer& buffer, RenderNode& node)
{
    int32_t count = 0;
    if (!TakeMaterialSlots(renderer, buffer, node, count))
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        Material* material = renderer.GetMaterial(i);
        RenderNodeMaterial& slot = node.materials[i];
        if (material != nullptr)
            slot = RenderNodeMaterial{material->GetSharedMaterialData(), material->GetCustomRenderQueue()};
        else
            slot = RenderNodeMaterial{Material::GetDefaultMaterial()->GetSharedMaterialData(), -1};
        node.materialCount = i + 1;
    }
    return true;
}

namespace
{
// What a job reads of the material a slot names: its shared data when it is in the instance-id
// map, a material, built and current (else null), and its custom render queue (-1 for the
// default material of an empty slot). Jobs run while no object is made or destroyed, so a lookup
// stays good for the whole job: the job's cache answers again for the same id. Answers the
// entry of the cache that holds id.
int32_t LookUpJobMaterial(int32_t id, RenderNodeJobReferences& references)
{
    for (int32_t i = 0; i < references.materialCount; ++i)
        if (references.materialIDs[i] == id)
            return i;
    Material* material = nullptr;
    int32_t customQueue = -1;
    if (id == 0)
        material = Material::PeekDefaultMaterial();
    else
    {
        Object* object = FindObjectInMap(id);
        material = object != nullptr && object->IsDerivedFrom(Material::GetClassTypeStatic()) ? static_cast<Material*>(object)
                                                                                              : nullptr;
        if (material != nullptr)
            customQueue = material->GetCustomRenderQueue();
    }
    int32_t entry;
    if (references.materialCount < RenderNodeJobReferences::kCachedMaterials)
        entry = references.materialCount++;
    else
    {
        entry = references.nextMaterial;
        references.nextMaterial = (entry + 1) % RenderNodeJobReferences::kCachedMaterials;
    }
    references.materialIDs[entry] = id;
    references.materialData[entry] = material != nullptr ? material->PeekSharedMaterialDataIfReady() : nullptr;
    references.customRenderQueues[entry] = customQueue;
    return entry;
}
}  // namespace

bool BaseRenderer::FillMaterialsForJob(const BaseRenderer& renderer, PageBuffer& buffer, RenderNode& node)
{
    RenderNodeJobReferences references;
    return FillMaterialsForJob(renderer, buffer, node, references);
}

bool BaseRenderer::FillMaterialsForJob(const BaseRenderer& renderer, PageBuffer& buffer, RenderNode& node,
                                       RenderNodeJobReferences& references)
{
    int32_t count = 0;
    if (!TakeMaterialSlots(renderer, buffer, node, count))
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t entry = LookUpJobMaterial(renderer.GetMaterial(i).GetInstanceID(), references);
        SharedMaterialData* data = references.materialData[entry];
        if (data == nullptr)
        {
            ReleaseRenderNodeMaterials(node, references.tally);
            return false;
        }
        node.materials[i] = RenderNodeMaterial{references.tally.Retain(data), references.customRenderQueues[entry]};
        node.materialCount = i + 1;
    }
    return true;
}

void BaseRenderer::ReleaseRenderNodeMaterials(RenderNode& node)
{
    ThreadSharedReferenceTally tally;
    ReleaseRenderNodeMaterials(node, tally);
}

void BaseRenderer::ReleaseRenderNodeMaterials(RenderNode& node, ThreadSharedReferenceTally& tally)
{
    for (int32_t i = 0; i < node.materialCount; ++i)
        tally.Release(node.materials[i].sharedMaterialData);
    node.materialCount = 0;
    node.materials = nullptr;
}
