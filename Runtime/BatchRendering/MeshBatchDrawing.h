#pragma once
// How the mesh renderers' runs of render nodes are drawn: nodes of one static batch are merged
// into as few index-range draws as possible; small meshes that can be transformed on the CPU are
// combined into one dynamic batch written by geometry jobs into a shared dynamic-VBO chunk; runs
// that qualify for instancing go to RenderInstancedNodes; every other node is drawn through its
// own callback (after its world matrix is set).
//
// A run is what the node batch context hands a batch callback: node indices into the queue and
// the sub-mesh each node draws; nodes are read in place, never copied. A node these functions draw
// as a mesh carries a MeshNodeData in its typeData (the references on the mesh's geometry and GPU
// records, Mesh.h); a node without one (or whose mesh has no sub-mesh) is drawn through its drawOne
// callback (the mesh renderers' own callback, MeshNode::Draw, is done in place with the record and
// sub-mesh the run resolved). Static-batch runs join nodes with the same type word (their combined mesh), the same
// mesh records and property-block word; dynamic batching needs batchFlags bit 0.
//
// Threads: the functions read the nodes and the mesh records the nodes hold references on; they
// run wherever the draw runs (the main thread, or a draw job with its own device context).
#include <cstdint>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/RenderLoop/RenderNode.h"

class GfxDevice;
class SharedMeshData;
class VertexData;
struct ChannelInfo;
struct InstancingSetup;
struct MeshNodeData;
struct SubMesh;
struct VertexTransformInput;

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

// The node's mesh record, or null when it has none or its mesh has no buffers or sub-meshes.
const MeshNodeData* GetMeshNodeData(const RenderNode& node);
// The sub-mesh a node of that mesh draws, the index clamped to the last sub-mesh.
const SubMesh& GetMeshNodeSubMesh(const MeshNodeData& data, int32_t subMeshIndex);

struct MeshBatchRun
{
    RenderNodeQueue* queue = nullptr;          // the nodes' queue, handed to their drawOne callbacks
    const int32_t* nodeIndices = nullptr;      // count node indices into the queue
    const int32_t* subMeshIndices = nullptr;   // the sub-mesh each node draws; null: sub-mesh 0
    int32_t count = 0;
    uint32_t channelMask = 0;                      // the shader's vertex channels
    bool dynamicBatchingAllowed = true;            // for this pass
    bool tessellation = false;                     // hull or domain programs are active
    const InstancingSetup* instancing = nullptr;   // null or maxInstances 0: no instancing
    uint32_t passWord = 0;                         // handed to the nodes' drawOne callbacks

    const RenderNode& Node(int32_t i) const { return queue->GetNode(static_cast<size_t>(nodeIndices[i])); }
    int32_t SubMeshIndex(int32_t i) const { return subMeshIndices != nullptr ? subMeshIndices[i] : 0; }
};

// Whether a mesh may be batched with this mask: at most 300 vertices, indices and vertices in CPU
// memory, and at most 900 vertex attributes (vertices x channels).
bool CanDynamicBatchMesh(const SharedMeshData& mesh, uint32_t channelMask, uint32_t vertexCount);
// False when the position, normal or tangent is not stored as floats, or the streams' strides
// do not add up to a multiple of 4.
bool IsMeshLayoutBatchable(const VertexData& vertices);
// The CPU transform's view of a mesh's vertices: position (3), normal (3) and tangent (4) as
// floats in stream 0 with the other channels of that stream (at most 20 bytes, a multiple of 4)
// between the normal and the tangent, and no other stream; the transformed vertices keep that
// layout. False when the layout is not so.
bool BuildMeshTransformInput(const VertexData& vertices, VertexTransformInput& out);
// Every texture-coordinate channel of the mask has the reference's format and dimension.
bool HaveSameTexCoordFormats(const VertexData& vertices, uint32_t channelMask, const ChannelInfo* reference);
// Turns on every texture-coordinate channel between the lowest and the highest one set.
uint32_t FillTexCoordChannelGaps(uint32_t channelMask);

// Draws one mesh node's sub-mesh with one DrawBuffers call, its property block applied first; the
// caller has set the node's world matrix. False (nothing drawn) when the node has no mesh buffers.
bool DrawMeshNode(GfxDevice& device, const RenderNode& node, uint32_t channelMask, int32_t subMeshIndex,
                  bool tessellation);

// The runs' parts: count nodes of the run from first on.
void DrawStaticBatchRanges(GfxDevice& device, const MeshBatchRun& run, int32_t first, int32_t count);
void DynamicBatchNodes(GfxDevice& device, const MeshBatchRun& run, int32_t first, int32_t count);
// The mesh renderers' batch drawing.
void RenderMultipleMeshes(GfxDevice& device, const MeshBatchRun& run);
