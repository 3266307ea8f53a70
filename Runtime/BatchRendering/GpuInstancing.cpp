/*
 * Draws runs of render nodes with GPU instancing, packing per-instance values into arrays that one
 * draw call can index. AnalyzeInstancingProperties has to fill an InstancingSetup first, as the
 * later steps read its sorted property list and its instance limit. RenderInstancedNodes then cuts
 * a run into sheets of at most that many instances, fills each through FillInstanceData, hands it
 * to the device and issues one draw for each stretch of neighbouring nodes that share buffers.
 * Mesh and sprite nodes take the same path and are told apart by their cleanup function.
 */
#include "Runtime/BatchRendering/GpuInstancing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BatchRendering/MeshBatchDrawing.h"
#include "Runtime/BatchRendering/MeshDrawRanges.h"
#include "Runtime/BatchRendering/SpriteNodeDrawing.h"
#include "Runtime/Graphics/SpriteRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/Mesh.h"

const InstancingPropertyNames& GetInstancingPropertyNames()
{
    // The entries follow the member order of InstancingPropertyNames. All members are int32_t, so
    // a swapped pair would still compile and send values to the wrong array.
    static const InstancingPropertyNames s_Names = {
        ShaderPropertyName::Find("VexraDrawCallInfo"),
        ShaderPropertyName::Find("vexra_BaseInstanceID"),
        ShaderPropertyName::Find("vexra_ObjectToWorldArray"),
        ShaderPropertyName::Find("vexra_WorldToObjectArray"),
        ShaderPropertyName::Find("vexra_LODFadeArray"),
        ShaderPropertyName::Find("vexra_SpriteRendererColorArray"),
        ShaderPropertyName::Find("vexra_SpriteFlipArray"),
    };
    return s_Names;
}

// Merges the declarations of all stages into one list. The limit is the smallest array among them,
// since an instance index has to fit every stage's array: sizes 500 and 250 give 250. With no
// declarations, or a smallest size of 0 or less, maxInstances ends as 0 and RenderInstancedNodes
// draws nothing.
void AnalyzeInstancingProperties(InstancingSetup& setup, const std::vector<InstancedPropertyDeclaration> (&stages)[6],
                                 const ShaderPropertySheet* defaults)
{
    const InstancingPropertyNames& names = GetInstancingPropertyNames();
    setup = InstancingSetup{};
    setup.defaults = defaults;
    bool any = false;
    int32_t maximum = 0;
    for (const auto& stage : stages)
    {
        for (const InstancedPropertyDeclaration& declaration : stage)
        {
            // The first declaration's size is taken as it is; a minimum against the initial 0
            // would never rise above 0.
            maximum = any ? std::min(maximum, declaration.arraySize) : declaration.arraySize;
            any = true;
            setup.objectToWorld |= declaration.nameID == names.objectToWorldArray;
            setup.worldToObject |= declaration.nameID == names.worldToObjectArray;
            setup.lodFade |= declaration.nameID == names.lodFadeArray;
            setup.spriteFlip |= declaration.nameID == names.spriteFlipArray;
            setup.spriteColor |= declaration.nameID == names.spriteColorArray;
            setup.properties.push_back(InstancedProperty{declaration.nameID, declaration.kind});
        }
    }
    // The order serves both the unique below, which drops only adjacent repeats, and the binary
    // search in FindInstanced. The sort is stable, so when two stages declare one name with
    // different kinds, the kind declared first is kept.
    std::stable_sort(setup.properties.begin(), setup.properties.end(),
                     [](const InstancedProperty& a, const InstancedProperty& b) { return a.nameID < b.nameID; });
    setup.properties.erase(std::unique(setup.properties.begin(), setup.properties.end(),
                                       [](const InstancedProperty& a, const InstancedProperty& b) {
                                           return a.nameID == b.nameID;
                                       }),
                           setup.properties.end());
    setup.maxInstances = maximum > 0 ? maximum : 0;
}

static const InstancedProperty* FindInstanced(const InstancingSetup& setup, int32_t nameID)
{
    const auto it = std::lower_bound(setup.properties.begin(), setup.properties.end(), nameID,
                                     [](const InstancedProperty& p, int32_t id) { return p.nameID < id; });
    // The lower bound is only the first id not below nameID, so equality must still be tested:
    // with ids 3 and 7, a search for 5 lands on 7 and gives null.
    return it != setup.properties.end() && it->nameID == nameID ? &*it : nullptr;
}

// An empty block passes. A single property outside the setup rules the block out, because
// FillInstanceData copies only listed properties, and one element of each per instance.
bool CanUsePropertyBlockForInstancing(const InstancingSetup& setup, const ShaderPropertySheet& block)
{
    for (int32_t i = 0; i < block.GetPropertyCount(); ++i)
    {
        const InstancedProperty* property = FindInstanced(setup, block.GetPropertyID(i));
        if (property == nullptr || property->kind != block.GetPropertyKind(i) || block.GetPropertyCount(i) != 1)
            return false;
    }
    return true;
}

// The caller must release the sheet with the same TempJobAlloc label, as RenderInstancedNodes
// does.
ShaderPropertySheet* CreateInstanceDataSheet(const InstancingSetup& setup, int32_t instanceCount)
{
    ShaderPropertySheet* sheet = VEXRA_NEW(ShaderPropertySheet, MemLabel::TempJobAlloc)(MemLabel::TempJobAlloc);
    for (const InstancedProperty& property : setup.properties)
        sheet->EnsureArrayProperty(property.nameID, property.kind, instanceCount);
    return sheet;
}

// Writes one array element in place. A missing array, or an instance at or past its end, is
// skipped without a report. The byte count comes from the property's kind, so value must point to
// at least that many bytes.
static void WriteElement(ShaderPropertySheet& sheet, const InstancedProperty& property, int32_t instance,
                         const void* value)
{
    ShaderPropertySheet::Value array;
    if (!sheet.Find(property.nameID, property.kind, array) || instance >= array.count)
        return;
    const uint32_t size = ShaderPropertySheet::ElementSize(property.kind);
    std::memcpy(static_cast<uint8_t*>(const_cast<void*>(array.data)) + static_cast<size_t>(instance) * size, value,
                size);
}

// The LOD fade as the shaders read it: a non-positive value negated, a positive one in sixteen steps.
static float QuantizeLODFade(float fade)
{
    if (fade <= 0.0f)
        return -fade;
    // For example, 0.5 gives floor(8) = 8 and stays 0.5, while 1.0 gives 16, is held at 15 and
    // becomes 0.9375. Values below 0.0625 drop to 0.
    const float step = std::min(std::floor(fade * 16.0f), 15.0f);
    return step * 0.0625f;
}

// Node first + n of the run goes to element firstInstance + n of the sheet. The caller must keep
// first + count within the run, as this function does not check it. Built-in arrays are computed
// from the node; other names are looked up in property sheets.
void FillInstanceData(const InstancingSetup& setup, ShaderPropertySheet& sheet, int32_t firstInstance,
                      const MeshBatchRun& run, int32_t first, int32_t count, SpriteInstanceValuesQuery sprites)
{
    const InstancingPropertyNames& names = GetInstancingPropertyNames();
    for (const InstancedProperty& property : setup.properties)
    {
        for (int32_t n = 0; n < count; ++n)
        {
            const RenderNode& node = run.Node(first + n);
            const int32_t instance = firstInstance + n;
            if (property.nameID == names.objectToWorldArray)
                WriteElement(sheet, property, instance, &node.worldMatrix);
            else if (property.nameID == names.worldToObjectArray)
            {
                // The inverse is worked out only when a program declares this array, so other
                // shaders do not pay for it.
                Matrix4x4f inverse;
                Matrix4x4f::Invert(node.worldMatrix, inverse);
                WriteElement(sheet, property, instance, &inverse);
            }
            else if (property.nameID == names.lodFadeArray)
            {
                const Vector4f fade(QuantizeLODFade(node.lodFade), 0.0f, 0.0f, 0.0f);
                WriteElement(sheet, property, instance, &fade);   // a float takes the first component
            }
            else if (property.nameID == names.spriteColorArray)
            {
                const SpriteInstanceValues values = sprites != nullptr ? sprites(node) : SpriteInstanceValues{};
                WriteElement(sheet, property, instance, &values.color);
            }
            else if (property.nameID == names.spriteFlipArray)
            {
                const SpriteInstanceValues values = sprites != nullptr ? sprites(node) : SpriteInstanceValues{};
                // Turns the flip flags into signs: 0 gives 1 and 1 gives -1.
                const Vector4f flip(1.0f - 2.0f * values.flipX, 1.0f - 2.0f * values.flipY, 0.0f, 0.0f);
                WriteElement(sheet, property, instance, &flip);
            }
            else
            {
                ShaderPropertySheet::Value value;
                // The node's own block wins over the defaults, which are not searched once the
                // block has answered. Only the first element of the value found is copied.
                const bool own = node.propertyBlock != nullptr && node.propertyBlock->Find(property.nameID, property.kind, value);
                if (own || (setup.defaults != nullptr && setup.defaults->Find(property.nameID, property.kind, value)))
                {
                    if (value.count > 0)
                        WriteElement(sheet, property, instance, value.data);
                }
                // Otherwise the element stays 0.
            }
        }
    }
}

namespace
{
// Sprite renderers' nodes carry a SpriteNodeData (their clean-up says so); every other node of an
// instanced run a MeshNodeData.
const SpriteNodeData* SpriteData(const MeshBatchRun& run, int32_t i)
{
    const RenderNode& node = run.Node(i);
    return node.cleanup == &CleanupSpriteNode ? static_cast<const SpriteNodeData*>(node.typeData) : nullptr;
}

// The buffers and range of node i of the run; false when it has none.
bool NodeBuffers(const MeshBatchRun& run, int32_t i, MeshBuffers& out, MeshDrawRange& range)
{
    if (run.Node(i).cleanup == &CleanupSpriteNode)
    {
        const SpriteNodeData* sprite = SpriteData(run, i);
        // A sprite must have exactly one sub-mesh, since index 0 is read below without asking the
        // run for a sub-mesh index.
        if (sprite == nullptr || sprite->meshData->m_SubMeshes.size() != 1 ||
            !SetupSpriteDrawStreams(*sprite, run.channelMask, out))
            return false;
        range = GetSubMeshDrawRange(sprite->meshData->m_SubMeshes[0], false);
        return true;
    }
    const MeshNodeData* data = GetMeshNodeData(run.Node(i));
    if (data == nullptr || !data->GetMeshBuffers(run.channelMask, out))
        return false;
    range = GetSubMeshDrawRange(GetMeshNodeSubMesh(*data, run.SubMeshIndex(i)), run.tessellation);
    return true;
}

// Two nodes of the run draw the same records (and sub-mesh): one instanced draw.
bool SameDraw(const MeshBatchRun& run, int32_t a, int32_t b)
{
    const bool spriteA = run.Node(a).cleanup == &CleanupSpriteNode, spriteB = run.Node(b).cleanup == &CleanupSpriteNode;
    if (spriteA || spriteB)
    {
        const SpriteNodeData* first = SpriteData(run, a);
        const SpriteNodeData* second = SpriteData(run, b);
        if (spriteA != spriteB || first == nullptr || second == nullptr)
            return false;
        return first->renderingData == second->renderingData && first->meshData == second->meshData;
    }
    const MeshNodeData* first = GetMeshNodeData(run.Node(a));
    const MeshNodeData* second = GetMeshNodeData(run.Node(b));
    // Two nodes that both lack mesh data count as the same draw, so they form one group, which
    // NodeBuffers then turns down.
    if (first == nullptr || second == nullptr)
        return first == second;
    // Sub-meshes are compared by address, so equal contents stored in two places still make two
    // draws.
    return first->renderingData == second->renderingData && first->meshData == second->meshData &&
           &GetMeshNodeSubMesh(*first, run.SubMeshIndex(a)) == &GetMeshNodeSubMesh(*second, run.SubMeshIndex(b));
}

}  // namespace

void RenderInstancedNodes(GfxDevice& device, const InstancingSetup& setup, const MeshBatchRun& run,
                          SpriteInstanceValuesQuery sprites)
{
    const int32_t count = run.count;
    if (count <= 0 || setup.maxInstances <= 0)
        return;
    const InstancingPropertyNames& names = GetInstancingPropertyNames();
    // The mode comes from the first node and holds for the whole run, so the nodes of a run must
    // agree on this bit of transformType.
    device.SetBackfaceMode((run.Node(0).transformType & 4u) != 0);
    for (int32_t first = 0; first < count;)
    {
        // A sheet for as many nodes as one draw group can hold.
        const int32_t instances = std::min(setup.maxInstances, count - first);
        // A run of 600 nodes with a limit of 250 gets sheets of 250, 250 and 100.
        ShaderPropertySheet* sheet = CreateInstanceDataSheet(setup, instances);
        FillInstanceData(setup, *sheet, 0, run, first, instances, sprites);
        device.SetShaderPropertiesShared(*sheet);
        // This gives up the reference from creation, so sheet must not be used below.
        sheet->Release(MemLabel::TempJobAlloc);

        for (int32_t drawStart = 0; drawStart < instances;)
        {
            int32_t drawEnd = drawStart + 1;
            // Only neighbours are merged: nodes with meshes A, A, B, A become three draws. Sorting
            // equal nodes together beforehand therefore saves draws.
            while (drawEnd < instances && SameDraw(run, first + drawStart, first + drawEnd))
                ++drawEnd;
            ShaderPropertySheet local(MemLabel::TempAlloc);
            // drawStart counts from the start of this sheet, not of the run, matching the elements
            // filled from 0 above. The added half protects the truncation: 3.5 cuts to 3 despite a
            // small rounding error, where a value just under 3 would cut to 2.
            local.SetFloat(names.baseInstanceID, static_cast<float>(drawStart) + 0.5f);
            device.SetShaderPropertiesCopied(local);
            MeshBuffers buffers;
            MeshDrawRange meshRange;
            // The first node's buffers serve the whole group, as SameDraw found the others equal
            // to it. Without buffers the group is skipped, but drawStart still moves on, so the
            // loop ends and later groups keep their right base.
            if (NodeBuffers(run, first + drawStart, buffers, meshRange))
            {
                DrawBuffersRange range = MakeDrawRange(meshRange);
                range.instanceCount = static_cast<uint32_t>(drawEnd - drawStart);
                device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1, buffers.declaration);
            }
            drawStart = drawEnd;
        }
        first += instances;
    }
}
// Needs no sprite flag, because NodeBuffers and SameDraw recognise sprite nodes by themselves.
void RenderInstancedSprites(GfxDevice& device, const InstancingSetup& setup, const MeshBatchRun& run,
                            SpriteInstanceValuesQuery sprites)
{
    // The per-node values, sprite colour and flip included, are filled for every instanced run;
    // the buffers are each sprite node's own.
    RenderInstancedNodes(device, setup, run, sprites);
}
