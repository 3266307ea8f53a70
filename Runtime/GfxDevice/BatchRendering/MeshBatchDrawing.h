#pragma once
// How the mesh renderers' runs of render nodes are drawn: nodes of one static batch are merged
// into as few index-range draws as possible; small meshes that can be transformed on the CPU are
// combined into one dynamic batch written by geometry jobs into a shared dynamic-VBO chunk; runs
// that qualify for instancing go to RenderInstancedNodes; every other node is drawn through its
// own callback.
//
// Nodes are the render loop's (RenderNode.h). A node these functions draw as a mesh carries in its
// typeData a MeshBatchNodeData (the mesh's drawing data and the sub-mesh of the draw); a node
// without one is drawn through its drawOne callback. Static-batch runs join nodes with the same
// type word (their combined mesh) and property-block word; dynamic batching needs batchFlags bit 0.
#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/RenderLoop/RenderNode.h"

class GfxDevice;
struct InstancingSetup;
struct MeshBatchingData;
struct MeshRenderingData;
struct ChannelInfo;

enum : uint32_t
{
    kStaticBatchIndexLimit = 0xC000,
    kDynamicBatchMaxMeshVertices = 300,
    kDynamicBatchMaxMeshAttributes = 900,
    kDynamicBatchVertexLimit = 65536,   // exclusive
    kDynamicBatchIndexLimit = 32000,
    kDynamicBatchMeshesPerJob = 64,
    kDynamicBatchJobsPerCall = 88,
};

// What batch drawing reads from a mesh-drawing node's typeData.
struct MeshBatchNodeData
{
    const MeshRenderingData* mesh = nullptr;
    int32_t subMeshIndex = 0;
    ColorRGBAf spriteColor{1.0f, 1.0f, 1.0f, 1.0f};   // sprite nodes
    uint8_t flipX = 0, flipY = 0;
};
// The node's batch data; an empty record (no mesh) when it has none.
const MeshBatchNodeData& GetMeshBatchNodeData(const RenderNode& node);

struct MeshBatchRun
{
    RenderNodeQueue* queue = nullptr;   // handed to the nodes' drawOne callbacks
    const RenderNode* nodes = nullptr;   // count nodes of the queue's array, from firstNodeIndex on
    int32_t firstNodeIndex = 0;
    int32_t count = 0;
    uint32_t channelMask = 0;                      // the shader's vertex channels
    bool dynamicBatchingAllowed = true;            // for this pass
    bool tessellation = false;                     // hull or domain programs are active
    const InstancingSetup* instancing = nullptr;   // null or maxInstances 0: no instancing
    uint32_t passWord = 0;                         // handed to the nodes' drawOne callbacks
};

// The batching data of a mesh that may be batched with this mask, or null: more than 300
// vertices, no CPU-side data, or more than 900 vertex attributes (vertices x channels).
const MeshBatchingData* CanDynamicBatchMesh(const MeshRenderingData& mesh, uint32_t channelMask, uint32_t vertexCount);
// False when the position, normal or tangent is not stored as floats, or the streams' strides
// do not add up to a multiple of 4.
bool IsMeshLayoutBatchable(const MeshBatchingData& mesh);
// Every texture-coordinate channel of the mask has the reference's format and dimension.
bool HaveSameTexCoordFormats(const MeshBatchingData& mesh, uint32_t channelMask, const ChannelInfo* reference);
// Turns on every texture-coordinate channel between the lowest and the highest one set.
uint32_t FillTexCoordChannelGaps(uint32_t channelMask);

void DrawStaticBatchRanges(GfxDevice& device, const MeshBatchRun& run, const RenderNode* nodes, int32_t count);
void DynamicBatchNodes(GfxDevice& device, const MeshBatchRun& run, const RenderNode* nodes, int32_t count);
// The mesh renderers' batch callback.
void RenderMultipleMeshes(GfxDevice& device, const MeshBatchRun& run);
