#pragma once
// Drawing render nodes: every loop that draws nodes (forward, G-buffer, depth, shadow casters,
// motion vectors) draws them through a NodeBatchContext, which applies a pass once, collects
// consecutive nodes that can be drawn together into a run and hands each run to the node type's
// batch callback (or draws a node alone through its single callback).
//
//     NodeBatchContext batch(passContext, queue, dynamicBatching, instancing, graphicsJobs, device);
//     LightmapSTTracker lightmapST;  LODFadeTracker lodFade;
//     for (each entry) {
//         if (CompareDrawState(applied, next) || !CanMergeIntoBatch(batch, node, node.batchFlags)) {
//             batch.Flush();
//             batch.ApplyPass(*material, shader, *pass, passIndex, node.batchFlags, noDynamicBatching);
//             applied = next;
//         }
//         lightmapST.Apply(batch, node);  lodFade.Apply(batch, node.lodFade);   // flush on change
//         batch.AddNode({nodeIndex, subMesh});
//     }
//     batch.Flush();                                     // before the context goes away
//
// Per-node built-in values (lightmap scale/offset, LOD fade, ambient probe, probe occlusion, probe
// volume) are set by the trackers below only when they change, flushing the pending run first, so
// that the nodes of one run always share identical values. Values wait in the context's pending
// sheet of built-in values, which is applied to the device and emptied before the next pass,
// draw or flush.
//
// Ownership and threads: a context lives on the stack of one job (or loop) and is never shared;
// the device, the pass context and the queue are the job's own for the context's life. The
// pending lists start with room for 128 nodes and double when full; nothing is allocated per
// draw once they have grown.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/RenderLoop/LightProbeDrawData.h"
#include "Runtime/RenderLoop/RenderNode.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

class GfxDevice;
struct BuiltinShaderParamValues;
class Shader;
class SharedMaterialData;
struct InstancingSetup;
struct PassApplyContext;
namespace Lumaform
{
class Pass;
class SubProgram;
}  // namespace Lumaform

struct RenderNodeReference
{
    uint32_t nodeIndex;
    uint32_t subMeshIndex;
};

// The instancing layout of the variants a pass application chose (six stage slots, null where a
// stage has none): null or maxInstances 0 when the pass cannot be instanced.
using InstancingLayoutQuery = const InstancingSetup* (*)(Lumaform::SubProgram* const* programs, void* userData);

// What a pass application leaves for the batching of the nodes drawn under it.
struct AppliedPassInfo
{
    int32_t passWord = -1;              // what the pass application answered; handed to the callbacks
    bool batchable = true;              // nodes under this pass may share a run
    int32_t disableBatching = 0;        // the shader's "DisableBatching": 0 false, 1 true, 2 when LOD fading
    bool entryNoDynamicBatching = false;
    const InstancingSetup* instancing = nullptr;   // set only when "INSTANCING_ON" was applied
    uint32_t batchFlags = 0;            // the node's batchFlags the pass was applied for
};

class NodeBatchContext
{
public:
    // instancingWanted counts only when the device supports instancing.
    NodeBatchContext(PassApplyContext& passContext, RenderNodeQueue& queue, bool dynamicBatching,
                     bool instancingWanted, bool graphicsJobs, GfxDevice& device);
    // The user flushes first.
    ~NodeBatchContext();
    NodeBatchContext(const NodeBatchContext&) = delete;
    NodeBatchContext& operator=(const NodeBatchContext&) = delete;

    // Sets or clears "INSTANCING_ON" ("PROCEDURAL_INSTANCING_ON" when procedural instancing is asked
    // instead), applies the pass with the material's values and records it. Answers the pass word
    // (-1: not applied, and nodes added under it are dropped).
    int32_t ApplyPass(const SharedMaterialData& material, Shader* shader, Lumaform::Pass& pass, int32_t passIndex,
                      uint32_t batchFlags, bool entryNoDynamicBatching);
    // Records a pass applied by the caller, who flushes before applying it (ApplyPass ends here):
    // a run still pending is drawn first, then pending values go to the device.
    void SetAppliedPass(const AppliedPassInfo& info);
    // Queues the node into the pending run, or draws it alone.
    void AddNode(const RenderNodeReference& node);
    // Draws the pending run, if any, and empties it.
    void Flush();
    // For passes applied outside ApplyPass: clears "INSTANCING_ON", applies the pass and pending
    // values and draws the node alone, or through its custom callback (after its world matrix)
    // when the entry has one.
    void DrawSingle(const SharedMaterialData& material, Shader* shader, Lumaform::Pass& pass, int32_t passIndex,
                    const RenderNodeReference& node, bool customDraw);

    // "vexra_WorldTransformParams".w = -1 when set, else 1.
    void SetNegativeScaleSign(bool negative);
    // "LOD_FADE_PERCENTAGE" for -1, "LOD_FADE_CROSSFADE" for 1, neither otherwise.
    void SetLODFadeKeywordsForSign(float sign);

    // The instancing layout provider of the pass applications (none: instancing is never possible).
    void SetInstancingLayoutQuery(InstancingLayoutQuery query, void* userData);

    bool HasPendingRun() const { return m_RunNodes.size() != 0; }
    int32_t GetPendingRunSize() const { return static_cast<int32_t>(m_RunNodes.size()); }
    DynamicPropertySheet& GetPendingValues() { return m_PendingValues; }
    // Applies the pending built-in values to the device (nothing when there are none).
    void ApplyPendingValues();
    GfxDevice& GetDevice() { return m_Device; }
    RenderNodeQueue& GetQueue() { return m_Queue; }
    PassApplyContext& GetPassContext() { return m_PassContext; }
    int32_t GetAppliedPass() const { return m_Applied.passWord; }
    const InstancingSetup* GetInstancingLayout() const { return m_Applied.instancing; }
    bool IsInstancingAllowed() const { return m_InstancingAllowed; }

    // The merge test against the pending run (DrawMergeTest.h); may update the run's per-instance
    // property-block word and its instanceable bit.
    bool CanMergeIntoBatch(const RenderNode& node, uint32_t batchFlags);

private:
    struct BatchKey
    {
        RenderNodeDrawOneCallback drawOne = nullptr;
        RenderNodeDrawBatchCallback drawBatch = nullptr;
        uint32_t batchFlags = 0;
        uint32_t batchWord = 0;
        bool operator==(const BatchKey&) const = default;
    };
    void DrawAlone(const RenderNode& node, uint32_t nodeIndex, uint32_t subMeshIndex);
    bool InstancingOn() const { return m_Applied.instancing != nullptr; }
    void UpdateKeywordsForInstancing(const SharedMaterialData& material, const Lumaform::Pass& pass, uint32_t batchFlags);

    PassApplyContext& m_PassContext;
    RenderNodeQueue& m_Queue;
    GfxDevice& m_Device;
    DynamicPropertySheet m_PendingValues;
    dynamic_array<int32_t> m_RunNodes;
    dynamic_array<int32_t> m_RunSubMeshes;
    bool m_DynamicBatching;
    bool m_InstancingAllowed;
    bool m_GraphicsJobs;
    BatchKey m_Key;
    AppliedPassInfo m_Applied;
    bool m_InstancingAsked = false;
    uint32_t m_RunPropertyBlockWord = 0;      // the run's first property-block word
    uint32_t m_RunInstancePropertyWord = 0;   // the run's per-instance property-block word
    bool m_PropertyBlockInstanceable = true;
    InstancingLayoutQuery m_LayoutQuery = nullptr;
    void* m_LayoutQueryData = nullptr;
    Lumaform::SubProgram* m_LayoutPrograms[6] = {};
    const InstancingSetup* m_CachedLayout = nullptr;
};

// Applies a sheet of built-in values (vectors, matrices, textures with the dimension check) to
// the table and empties it. Other properties are not built-in values and are ignored.
void ApplySheetToDevice(DynamicPropertySheet& sheet, BuiltinShaderParamValues& builtins);

// "vexra_LightmapST" and "vexra_DynamicLightmapST": (1, 1, 0, 0) for nodes without lightmaps or in
// a static batch, set only when not already so; a lightmapped node's own values every time (such
// nodes never share a run with the node before them).
class LightmapSTTracker
{
public:
    void Reset() { m_DefaultsSet = false; }
    void Apply(NodeBatchContext& context, const RenderNode& node);

private:
    bool m_DefaultsSet = false;
};

// "vexra_LODFade": set when the value leaves the last one's sign class or, for positive values, its
// sixteenth (negative: by more than 1e-6). Straight to the device when the instanced pass carries
// the value per instance.
class LODFadeTracker
{
public:
    void Reset() { m_HasLast = false; }
    void Apply(NodeBatchContext& context, float lodFade);

private:
    float m_Last = 0.0f;
    bool m_HasLast = false;
};

// The node's ambient SH: the scene's ambient, its one probe (renderer flag bit 13) or the weighted
// probes of its tetrahedron; handed to SetAmbientValuesForDraw when they differ bitwise from the
// last ones.
class AmbientProbeTracker
{
public:
    void Reset() { m_HasLast = false; }
    void Apply(NodeBatchContext& context, const RenderNode& node, const LightProbeDrawData& probes);
    // The coefficients the node gets.
    static void Compute(const RenderNode& node, const LightProbeDrawData& probes, float (&out)[27]);

private:
    float m_Last[27] = {};
    bool m_HasLast = false;
};

// "vexra_ProbesOcclusion": the node's baked occlusion per shadow-mask channel.
class ProbeOcclusionTracker
{
public:
    void Reset() { m_HasLast = false; }
    void Apply(NodeBatchContext& context, const RenderNode& node, const LightProbeDrawData& probes);
    static Vector4f Compute(const RenderNode& node, const LightProbeDrawData& probes);

private:
    Vector4f m_Last{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_HasLast = false;
};

// One light-probe proxy volume (and the default record for nodes without one).
struct LightProbeProxyVolumeRecord
{
    static constexpr float kInfinity = __builtin_huge_valf();
    uint32_t texture = 0;   // 3D coefficient texture; the default record's: built-in texture 3
    float texelSize = 1.0f;
    Vector3f centre{0.0f, 0.0f, 0.0f};
    Vector3f extents{kInfinity, kInfinity, kInfinity};
    Matrix4x4f worldToObject = Matrix4x4f::identity;
    bool localSpace = true;
};

// The default record: no volume, its texture the table's built-in texture 3.
LightProbeProxyVolumeRecord MakeDefaultProxyVolumeRecord(const BuiltinShaderParamValues& builtins);

// "vexra_ProbeVolumeMin", "...SizeInv", "...WorldToObject", "...Params" and "vexra_ProbeVolumeSH",
// when the node's volume index changes. ResetOnDevice sets the default record's values at the
// start of a job.
class ProbeVolumeTracker
{
public:
    void ResetOnDevice(NodeBatchContext& context, const LightProbeProxyVolumeRecord& defaults);
    void Apply(NodeBatchContext& context, const RenderNode& node, const LightProbeProxyVolumeRecord* volumes,
               int32_t volumeCount, const LightProbeProxyVolumeRecord& defaults);

private:
    void Set(NodeBatchContext& context, const LightProbeProxyVolumeRecord& record, bool present);
    int32_t m_Last = -2;
};

// "vexra_LightmapMatrix" of the vertex-lit lightmap passes: the node's lightmap scale on the
// diagonal and its offset as translation; identity scale and no offset without a lightmap.
void SetLegacyLightmapMatrix(NodeBatchContext& context, const RenderNode& node);
