#pragma once
// A render node: the flattened per-frame record of one visible renderer (or of one projector's
// receivers) from which every drawing path draws. Nodes live in one array of a RenderNodeQueue
// (Runtime/Camera/RenderNodeQueue.h); drawing paths work on node indices and never touch the
// renderer components again during the frame, so nodes may be read from worker threads while
// scripts change the components.
//
// Ownership: a node with a property block holds one reference to it, and every material slot one
// reference to its SharedMaterialData; the queue releases them (after the node's cleanup callback)
// when it releases its nodes. `materials` and `typeData` point into pages of the owning queue's
// page allocator and are never freed one by one.
#include <cstdint>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

class BaseRenderer;
class RenderNodeQueue;
class ShaderPropertySheet;
class SharedMaterialData;

// Renderer types (bits 0-5 of the renderer flags): the rows of the renderer-type table. Skinned,
// sprite and canvas renderers later only add rows.
enum RenderNodeRendererType : int32_t
{
    kRenderNodeTypeUnknown = 0,
    kRenderNodeTypeMesh = 1,
    kRenderNodeTypeSkinnedMesh = 2,
    kRenderNodeTypeSprite = 3,
    kRenderNodeTypeTrail = 5,
    kRenderNodeTypeLine = 6,
    kRenderNodeTypeParticleSystem = 7,
    kRenderNodeTypeCanvas = 9,
    kRenderNodeTypeTableSize = 16,
};
// Renderer types up to this one are components: their nodes carry the component's instance id.
inline constexpr int32_t kLastComponentRendererType = 8;

// Bits of `batchFlags`.
enum : uint32_t
{
    kRenderNodeDynamicBatching = 1u << 0,
    kRenderNodeInstancing = 1u << 1,
    kRenderNodeProceduralInstancing = 1u << 2,
};

// Values of `nodeKind`.
enum : int32_t
{
    kRenderNodeKindRenderer = 0,
    kRenderNodeKindProjector = 1,
};

// One material slot: the shared data (one reference held) and the material's custom render queue
// (-1: the shader's queue).
struct RenderNodeMaterial
{
    SharedMaterialData* sharedMaterialData;
    int32_t customRenderQueue;
};

// Written by the light-probe lookup: four tetrahedron weights, a fifth value and the index (a
// tetrahedron, or with renderer flag bit 13 the one probe; -1 when the scene has no tetrahedra).
struct RenderNodeLightProbeSample
{
    float weights[4];
    float fifth;
    int32_t index;
};

struct InstancingSetup;

// Bits of RenderNodeBatch::flags.
enum : uint32_t
{
    kRenderNodeBatchDynamicBatching = 1u << 0,     // dynamic batching allowed for this run
    kRenderNodeBatchSharedDynamicVBO = 1u << 1,   // the device's shared dynamic vertex buffer may be used
};

// The description a batch-draw callback gets: the nodes of one run, by index into the queue.
struct RenderNodeBatch
{
    const int32_t* nodeIndices;
    const int32_t* subMeshIndices;   // the sub-mesh each node of the run draws
    int32_t count;
    uint32_t flags = 0;
    const InstancingSetup* instancing = nullptr;   // the applied pass's instancing layout, or null
};

using RenderNodeDrawOneCallback = void (*)(RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t passWord, uint32_t extraWord);
using RenderNodeDrawCustomCallback = void (*)(RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t pass, uint32_t flags,
                                              uint32_t moreFlags);
using RenderNodeDrawBatchCallback = void (*)(RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t pass,
                                             uint32_t subPass);
using RenderNodeCleanupCallback = void (*)(RenderNodeQueue& queue, uint32_t nodeIndex);

struct RenderNode
{
    Matrix4x4f worldMatrix;
    Matrix4x4f prevWorldMatrix;
    AABB worldBounds;
    AABB localBounds;
    uint32_t transformType;   // bit 2: odd negative scale
    uint16_t staticBatchFirstSubMesh;
    uint16_t staticBatchSubMeshCount;   // 0: not statically batched
    uint32_t sortingValue;
    uint32_t sortingGroupWord;   // bits 12-31: the sorting-group index, 0xFFFFF = none
    ShaderPropertySheet* propertyBlock;   // one reference held; may be null
    Vector4f lightmapScaleOffset;
    Vector4f dynamicLightmapScaleOffset;
    uint16_t lightmapIndex;          // 0xFFFE and 0xFFFF: no lightmap
    uint16_t dynamicLightmapIndex;
    int32_t lightProbeIndex;
    uint32_t rendererFlags;   // 24 bits: the renderer's flags word (RendererFlags in BaseRenderer.h)
    int32_t nodeKind;
    int32_t layer;            // renderer nodes: the renderer's layer; projector nodes: the render queue
    int32_t materialCount;
    uint32_t typeWord;        // per-type grouping key (mesh renderers: their mesh)
    float lodFade;
    float sortingBias;
    uint32_t propertyBlockWords[2];
    int16_t lightProbeProxyVolumeIndex;
    uint16_t canvasOrder;
    int16_t reflectionProbeAnchorIndices[2];
    AABB probeBounds;
    RenderNodeLightProbeSample lightProbeSample;
    RenderNodeMaterial* materials;
    void* typeData;
    RenderNodeDrawOneCallback drawOne;
    RenderNodeDrawCustomCallback drawCustom;
    RenderNodeDrawBatchCallback drawBatch;
    RenderNodeCleanupCallback cleanup;
    uint32_t batchFlags;
    uint32_t batchWord;
    int32_t instanceID;
    BaseRenderer* renderer;

    int32_t GetRendererType() const { return static_cast<int32_t>(rendererFlags & 0x3Fu); }
    bool IsStaticallyBatched() const { return staticBatchSubMeshCount != 0; }
    // Light probes light the node: (usage bits non-zero and scene has tetrahedra, or the single
    // probe flag and the scene has probes) and the node has no lightmap.
    static bool UsesLightProbes(const RenderNode& node, bool sceneHasTetrahedra, uint32_t sceneProbeFlags);
};

inline bool RenderNode::UsesLightProbes(const RenderNode& node, bool sceneHasTetrahedra, uint32_t sceneProbeFlags)
{
    const bool usage = (node.rendererFlags & (3u << 16)) != 0 && sceneHasTetrahedra;
    const bool single = (node.rendererFlags & (1u << 13)) != 0 && (sceneProbeFlags & 1u) != 0;
    return (usage || single) && node.lightmapIndex >= 0xFFFE && node.dynamicLightmapIndex >= 0xFFFE;
}

// A node with every field at its capture default: identity matrices, no data, no callbacks, the
// probe indices -1.
void ResetRenderNode(RenderNode& node);

// Starts loading the whole node into the cache, for walks that visit nodes in sort order (scattered
// memory the preparation jobs wrote). Inlined always: the compiler counts a function of prefetches
// alone as one without effect and drops its calls.
[[gnu::always_inline]] inline void PrefetchRenderNode(const RenderNode& node)
{
    const char* bytes = reinterpret_cast<const char*>(&node);
    for (size_t offset = 0; offset < sizeof(RenderNode); offset += 64)
        __builtin_prefetch(bytes + offset);
}
