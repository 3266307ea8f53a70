/*
 * Draws a run of render nodes in as few draw calls as their meshes allow. RenderMultipleMeshes
 * gives the run to instancing or walks it from the front, growing a group from the current node
 * until a neighbour differs in something the group must share. Static groups become index ranges
 * over one set of buffers, dynamic groups are transformed to world space by jobs into a shared
 * chunk, and the remaining nodes are drawn singly. The group functions take buffers, layout and
 * topology from the group's first node and do not compare the others with it, so the checks in the
 * walk must stay at least as strict as what those functions assume.
 */
#include "Runtime/BatchRendering/MeshBatchDrawing.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/BatchRendering/GpuInstancing.h"
#include "Runtime/BatchRendering/MeshDrawRanges.h"
#include "Runtime/BatchRendering/MeshNodeDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/VertexData/VertexTransform.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

// A non-null result promises mesh data, rendering data and at least one sub-mesh.
// GetMeshNodeSubMesh needs the last of these, as its clamp would otherwise get an upper bound of
// -1.
const MeshNodeData* GetMeshNodeData(const RenderNode& node)
{
    const MeshNodeData* data = static_cast<const MeshNodeData*>(node.typeData);
    if (data == nullptr || data->meshData == nullptr || data->renderingData == nullptr || data->meshData->m_SubMeshes.empty())
        return nullptr;
    return data;
}

// An index outside the mesh gives the nearest sub-mesh: with three of them, -1 gives the first and
// 7 the last.
const SubMesh& GetMeshNodeSubMesh(const MeshNodeData& data, int32_t subMeshIndex)
{
    const int32_t last = static_cast<int32_t>(data.meshData->m_SubMeshes.size()) - 1;
    return data.meshData->m_SubMeshes[std::clamp(subMeshIndex, 0, last)];
}

namespace
{
// A run's draws read each node and its mesh record, in the run's order: the loads start a few
// nodes ahead (the node; then, once it is in, its mesh record), as the driver's work between two
// draws pushes them out of the nearer caches. Inlined always (see PrefetchRenderNode).
constexpr int32_t kFetchNodeAhead = 4, kFetchMeshAhead = 2;

[[gnu::always_inline]] inline void PrefetchRunNode(const MeshBatchRun& run, int32_t i)
{
    // In a run of 10, step 5 fetches node 9 and the mesh record of node 7; from step 6 on there is
    // no node four ahead.
    if (i + kFetchNodeAhead < run.count)
        PrefetchRenderNode(run.Node(i + kFetchNodeAhead));
    if (i + kFetchMeshAhead < run.count)
        if (const void* data = run.Node(i + kFetchMeshAhead).typeData)
            __builtin_prefetch(data);
}

bool AllowsDynamicBatching(const RenderNode& node)
{
    return (node.batchFlags & kRenderNodeDynamicBatching) != 0;
}

// Each whole quad becomes two triangles and a remainder is dropped, as in RunBatchJob's loop: 10
// quad indices are 2 quads, so 12 indices. The joins of strips are not counted here but in
// StripIndexCount.
uint32_t BatchIndexCount(const SubMesh& subMesh)
{
    return subMesh.topology == kPrimitiveQuads ? subMesh.indexCount / 4 * 6 : subMesh.indexCount;
}

// One mesh of a dynamic-batch job record.
struct BatchMesh
{
    VertexTransformInput vertices;
    const uint16_t* indices;   // the mesh's whole index buffer
    // Takes the vertices to world space, which is why the batch is drawn with an identity world
    // matrix.
    Matrix4x4f transform;
    // Counted in 16-bit indices, so the sub-mesh's byte offset is halved: byte 600 is index 300.
    uint32_t firstIndex;   // in indices
    uint32_t indexCount;
    uint32_t firstVertex;
    uint32_t vertexCount;
    // Counts across the records of one scheduling call and starts at 0 again in the next call.
    uint32_t vertexBase;   // the batch's vertices before this mesh
};

// What the jobs of one scheduling call share. They only read it, through a pointer, so it must
// stay alive and unchanged until they have been waited for; DynamicBatchNodes refills it after
// that.
struct BatchJobs
{
    std::vector<BatchMesh> meshes;
    // Record r covers the meshes from recordStart[r] up to, but not including, recordStart[r + 1].
    // The values 0, 64, 100 describe two records of 64 and 36 meshes.
    std::vector<uint32_t> recordStart;   // first mesh of each record, and the end
    // The source topology: quads stay quads here although they are drawn as triangles.
    int32_t topology;
    uint32_t stride;
};

// Writes one record: indices moved by the batch's running vertex count (strips joined with
// degenerate indices, quads as triangles), then the transformed vertices.
void RunBatchJob(DynamicVBOGeometryJobTask* task, void* userData)
{
    const BatchJobs& jobs = *static_cast<const BatchJobs*>(userData);
    const uint32_t record = task->userValue;
    uint8_t* vertices = static_cast<uint8_t*>(task->vertexData);
    uint16_t* out = task->indexData;
    const bool strip = jobs.topology == kPrimitiveTriangleStrip;
    for (uint32_t m = jobs.recordStart[record]; m < jobs.recordStart[record + 1]; ++m)
    {
        const BatchMesh& mesh = jobs.meshes[m];
        const uint16_t* indices = mesh.indices + mesh.firstIndex;
        // Moves an index from the mesh's numbering to the batch's. With base 100 and first vertex
        // 40, index 45 becomes 105. The offset may be negative: with base 10 and first vertex 50
        // it is -40, and as 16-bit arithmetic wraps, index 52 still becomes 12.
        const int32_t offset = static_cast<int32_t>(mesh.vertexBase) - static_cast<int32_t>(mesh.firstVertex);
        // m counts through the whole call and not the record, so the first mesh of a later record
        // is joined as well. DynamicBatchNodes counts the two extra indices by the same rule.
        if (strip && m > 0 && mesh.indexCount > 0)
        {
            // A degenerate join: the previous mesh's last index again (it may lie in another
            // record, so it is worked out from that mesh), then this mesh's first.
            const BatchMesh& previous = jobs.meshes[m - 1];
            const int32_t previousOffset = static_cast<int32_t>(previous.vertexBase) - static_cast<int32_t>(previous.firstVertex);
            const uint16_t last = previous.indexCount > 0
                                      ? static_cast<uint16_t>(previous.indices[previous.firstIndex + previous.indexCount - 1] + previousOffset)
                                      : static_cast<uint16_t>(mesh.vertexBase);
            *out++ = last;
            *out++ = static_cast<uint16_t>(indices[0] + offset);
        }
        if (jobs.topology == kPrimitiveQuads)
        {
            // The corners 0, 1, 2, 3 are written as 0, 1, 2 and 0, 2, 3, which keeps the quad's
            // winding in both triangles.
            for (uint32_t i = 0; i + 3 < mesh.indexCount; i += 4)
            {
                const uint16_t a = static_cast<uint16_t>(indices[i] + offset);
                const uint16_t b = static_cast<uint16_t>(indices[i + 1] + offset);
                const uint16_t c = static_cast<uint16_t>(indices[i + 2] + offset);
                const uint16_t d = static_cast<uint16_t>(indices[i + 3] + offset);
                *out++ = a;
                *out++ = b;
                *out++ = c;
                *out++ = a;
                *out++ = c;
                *out++ = d;
            }
        }
        else
        {
            out = CopyIndicesWithOffset(out, indices, mesh.indexCount, static_cast<uint16_t>(offset));
            // An odd strip repeats its last index, so the next mesh begins at an even position and
            // its triangles keep their winding. Two strips of 5 indices take 6 and then 2 + 5 + 1
            // = 8 places, the second strip's own indices starting at place 8.
            if (strip && (mesh.indexCount & 1u) != 0)
            {
                *out = out[-1];
                ++out;
            }
        }
        // Vertices are packed in mesh order without gaps, since vertexBase is a plain running sum
        // of the vertex counts.
        TransformVertices(vertices, mesh.vertices, mesh.transform, mesh.firstVertex, mesh.vertexCount);
        vertices += static_cast<size_t>(mesh.vertexCount) * jobs.stride;
    }
}

// Must give exactly the number of indices RunBatchJob writes for a strip, because the task's index
// count is made from it. A joined strip of 5 needs 5 + 2 + 1 = 8, the first strip of a call 6, and
// an empty one 0.
uint32_t StripIndexCount(uint32_t indexCount, bool joined)
{
    return indexCount + (joined && indexCount > 0 ? 2u : 0u) + (indexCount & 1u);
}

// What the batching rules read of one node of a run.
struct NodeMesh
{
    const RenderNode* node;
    const MeshNodeData* data;   // null: not a mesh node
    const SubMesh* subMesh;
};

// data and subMesh are null together, so testing data is enough before either is used.
NodeMesh ResolveNode(const MeshBatchRun& run, int32_t i)
{
    const RenderNode& node = run.Node(i);
    const MeshNodeData* data = GetMeshNodeData(node);
    return NodeMesh{&node, data, data != nullptr ? &GetMeshNodeSubMesh(*data, run.SubMeshIndex(i)) : nullptr};
}

// The draw of a mesh node with its record and sub-mesh found: the property block, then one
// DrawBuffers call of the sub-mesh's range.
bool DrawMeshNodeSubMesh(GfxDevice& device, const RenderNode& node, const MeshNodeData& data, const SubMesh& subMesh,
                         uint32_t channelMask, bool tessellation)
{
    MeshBuffers buffers;
    // Tested before the property block is set, so a node without buffers changes nothing on the
    // device.
    if (!data.GetMeshBuffers(channelMask, buffers))
        return false;
    if (node.propertyBlock != nullptr)
        device.SetShaderPropertiesShared(*node.propertyBlock);
    const DrawBuffersRange range = MakeDrawRange(GetSubMeshDrawRange(subMesh, tessellation));
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1, buffers.declaration);
    return true;
}

// One node of a run through its own callback, its world matrix set first. The mesh renderers'
// callback is done here with the record and sub-mesh the run already resolved (the callback would
// look both up again), on the device it draws on.
void DrawOne(GfxDevice& device, const MeshBatchRun& run, int32_t i, const NodeMesh& mesh)
{
    const RenderNode& node = *mesh.node;
    if (node.drawOne == nullptr)
        return;
    device.SetWorldMatrixAndType(node.worldMatrix, node.transformType);
    // Recognised by comparing the callback's address. A node with this callback but no usable mesh
    // record still goes through the callback below.
    if (node.drawOne == &MeshNode::Draw && mesh.data != nullptr)
    {
        DrawMeshNodeSubMesh(CurrentGraphicsDevice(), node, *mesh.data, *mesh.subMesh, run.passWord, false);
        return;
    }
    node.drawOne(*run.queue, static_cast<uint32_t>(run.nodeIndices[i]), run.passWord,
                 static_cast<uint32_t>(run.SubMeshIndex(i)));
}

// The node's mesh in CPU form for the dynamic batch, or false.
bool BatchableVertices(const NodeMesh& mesh, uint32_t channelMask, VertexTransformInput& vertices)
{
    // Reads mesh.data without a test, so the node must have resolved to a mesh. The output is
    // filled only when the result is true, as the build is the last of the three tests.
    const SharedMeshData& data = *mesh.data->meshData;
    return CanDynamicBatchMesh(data, channelMask, mesh.subMesh->vertexCount) && IsMeshLayoutBatchable(data.m_VertexData) &&
           BuildMeshTransformInput(data.m_VertexData, vertices);
}
}  // namespace

// Besides the plain vertex limit, the cost of a mesh is its vertices times the channels asked for:
// 200 vertices with 3 channels count as 600 attributes. The same mesh may therefore batch in a
// pass with few channels and not in one with more.
bool CanDynamicBatchMesh(const SharedMeshData& mesh, uint32_t channelMask, uint32_t vertexCount)
{
    if (vertexCount > kDynamicBatchMaxMeshVertices || mesh.GetIndexCount() == 0 || mesh.m_VertexData.GetDataPtr() == nullptr)
        return false;
    return vertexCount * static_cast<uint32_t>(std::popcount(channelMask)) <= kDynamicBatchMaxMeshAttributes;
}

bool IsMeshLayoutBatchable(const VertexData& vertices)
{
    for (int32_t channel : {kVertexChannelPosition, kVertexChannelNormal, kVertexChannelTangent})
    {
        const ChannelInfo& info = vertices.GetChannel(channel);
        if (info.dimension != 0 && info.format != kChannelFormatFloat)
            return false;
    }
    // The sum over the streams is tested: strides of 12 and 8 give 20 and pass, 12 and 6 give 18
    // and do not.
    uint32_t strides = 0;
    for (int32_t stream = 0; stream < kMaxVertexStreams; ++stream)
        strides += vertices.GetStream(stream).stride;
    return strides % 4 == 0;
}

// Accepts one arrangement, all in stream 0: position at byte 0, an optional normal at 12, other
// channels as an opaque block, and an optional tangent in the last 16 bytes. With an 8-byte
// texture coordinate, normal and tangent, the block is bytes 24 to 31, the tangent starts at 32
// and the stride is 48. The output is not touched when the result is false.
bool BuildMeshTransformInput(const VertexData& vertices, VertexTransformInput& out)
{
    const ChannelInfo& position = vertices.GetChannel(kVertexChannelPosition);
    const ChannelInfo& normal = vertices.GetChannel(kVertexChannelNormal);
    const ChannelInfo& tangent = vertices.GetChannel(kVertexChannelTangent);
    if (position.dimension != 3 || position.format != kChannelFormatFloat || position.stream != 0 || position.offset != 0)
        return false;
    const bool hasNormal = normal.dimension != 0, hasTangent = tangent.dimension != 0;
    // The channel sets chosen below have no entry for a tangent without a normal.
    if (hasTangent && !hasNormal)
        return false;
    if ((hasNormal && (normal.format != kChannelFormatFloat || normal.dimension != 3 || normal.stream != 0 || normal.offset != 12)) ||
        (hasTangent && (tangent.format != kChannelFormatFloat || tangent.dimension != 4 || tangent.stream != 0)))
        return false;
    for (int32_t channel = 0; channel < kVertexChannelCount; ++channel)
    {
        // The transform gets a single vertex pointer, so a channel in another stream would be
        // lost.
        if (vertices.GetChannel(channel).dimension != 0 && vertices.GetChannel(channel).stream != 0)
            return false;
    }
    const StreamInfo& stream = vertices.GetStream(0);
    const uint32_t extraOffset = hasNormal ? 24u : 12u;
    const uint32_t extraEnd = hasTangent ? tangent.offset : stream.stride;
    // The first test keeps the unsigned subtraction below from wrapping. The second makes the
    // tangent end the vertex, as bytes behind it would belong to no part of the description.
    if (extraEnd < extraOffset || (hasTangent && tangent.offset + 16u != stream.stride))
        return false;
    const uint32_t extraBytes = extraEnd - extraOffset;
    // A 4-byte colour and two 8-byte texture coordinates make 20 bytes and just fit.
    if (extraBytes > 20 || extraBytes % 4 != 0 || vertices.GetDataPtr() == nullptr)
        return false;
    out.vertices = vertices.GetDataPtr() + stream.offset;
    out.stride = stream.stride;
    out.vertexCount = vertices.GetVertexCount();
    out.channels = hasTangent ? kVertexPositionNormalTangent : hasNormal ? kVertexPositionNormal : kVertexPosition;
    out.extraBytes = extraBytes;
    out.extraOffset = extraOffset;
    out.tangentOffset = hasTangent ? tangent.offset : 0u;
    return true;
}

// The reference is indexed by channel number, as GetChannels gives it. Channels outside the mask
// may differ; those inside must agree because the whole batch is read through the first mesh's
// declaration.
bool HaveSameTexCoordFormats(const VertexData& vertices, uint32_t channelMask, const ChannelInfo* reference)
{
    for (int32_t channel = kVertexChannelTexCoord0; channel <= kVertexChannelTexCoord3; ++channel)
    {
        if ((channelMask & (1u << channel)) == 0)
            continue;
        const ChannelInfo& info = vertices.GetChannel(channel);
        if (info.format != reference[channel].format || info.dimension != reference[channel].dimension)
            return false;
    }
    return true;
}

// Sets every bit between the lowest and highest texture coordinate in use and leaves the other
// channels alone. Counting bits from the first texture coordinate, 0 and 2 are binary 101; the
// highest doubled is 1000, and less the lowest, 001, this gives 111.
uint32_t FillTexCoordChannelGaps(uint32_t channelMask)
{
    const uint32_t texCoords = channelMask & kTexCoordChannelMask;
    if (texCoords == 0)
        return channelMask;
    // A number and its two's complement share just the lowest set bit.
    const uint32_t lowest = texCoords & (~texCoords + 1u);
    const uint32_t highest = 1u << (31 - std::countl_zero(texCoords));
    return channelMask | ((highest << 1) - lowest);
}

bool DrawMeshNode(GfxDevice& device, const RenderNode& node, uint32_t channelMask, int32_t subMeshIndex, bool tessellation)
{
    const MeshNodeData* data = GetMeshNodeData(node);
    return data != nullptr &&
           DrawMeshNodeSubMesh(device, node, *data, GetMeshNodeSubMesh(*data, subMeshIndex), channelMask, tessellation);
}

// Buffers, declaration, world matrix and sub-mesh table all come from the first node. The caller
// must therefore pass nodes with the same rendering data and transform; only the sub-mesh index is
// read per node.
void DrawStaticBatchRanges(GfxDevice& device, const MeshBatchRun& run, int32_t first, int32_t count)
{
    const RenderNode& head = run.Node(first);
    const MeshNodeData* data = GetMeshNodeData(head);
    MeshBuffers buffers;
    if (data == nullptr || !data->GetMeshBuffers(run.channelMask, buffers))
        return;
    device.SetBatchingMode(1);
    device.SetWorldMatrixAndType(head.worldMatrix, head.transformType);
    std::vector<DrawBuffersRange> ranges;
    ranges.reserve(static_cast<size_t>(count));
    for (int32_t n = first; n < first + count; ++n)
    {
        // Quads are drawn as their triangles, and strips too while tessellation is active.
        const SubMesh& subMesh = GetMeshNodeSubMesh(*data, run.SubMeshIndex(n));
        DrawBuffersRange range = MakeDrawRange(GetSubMeshDrawRange(subMesh, run.tessellation));
        if (!ranges.empty())
        {
            DrawBuffersRange& previous = ranges.back();
            // Triangles and quads are separate primitives, so their index ranges can be run
            // together. Two strips in one range would grow stray triangles between them.
            const bool mergeable = previous.topology == range.topology &&
                                   (range.topology == kPrimitiveTriangles || range.topology == kPrimitiveQuads);
            // Indices are 2 bytes: a range at byte 600 with 300 indices ends at byte 1200, and
            // only a range starting exactly there is merged. A gap would draw indices that belong
            // to neither.
            if (mergeable && range.firstIndexByte == previous.firstIndexByte + 2 * previous.indexCount)
            {
                // The merged range must span the vertices of both: 0 to 99 and 80 to 199 give
                // first 0 and count 200. The end is worked out before firstVertex changes, because
                // it depends on the old value.
                const uint32_t end = std::max(previous.firstVertex + previous.vertexCount, range.firstVertex + range.vertexCount);
                previous.indexCount += range.indexCount;
                previous.firstVertex = std::min(previous.firstVertex, range.firstVertex);
                previous.vertexCount = end - previous.firstVertex;
                continue;
            }
        }
        ranges.push_back(range);
    }
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, ranges.data(),
                       static_cast<int32_t>(ranges.size()), buffers.declaration);
    device.SetBatchingMode(0);
}

// Needs nodes that RenderMultipleMeshes has found batchable together: past the first, mesh records
// are used without a null test and the result of BuildMeshTransformInput is not looked at. The
// group may take several scheduling calls, each with its own chunk and draw.
void DynamicBatchNodes(GfxDevice& device, const MeshBatchRun& run, int32_t first, int32_t count)
{
    const NodeMesh head = ResolveNode(run, first);
    VertexTransformInput headVertices;
    if (head.data == nullptr || !BuildMeshTransformInput(head.data->meshData->m_VertexData, headVertices))
        return;
    device.SetBatchingMode(2);
    BatchJobs jobs;
    jobs.topology = head.subMesh->topology;
    jobs.stride = GetTransformedVertexStride(headVertices);
    const int32_t drawTopology = jobs.topology == kPrimitiveQuads ? kPrimitiveTriangles : jobs.topology;
    const bool strip = jobs.topology == kPrimitiveTriangleStrip;
    const int32_t workers = std::max(device.GetWorkerThreadCount(), 1);
    // Spreads the indices over the workers but keeps records from getting too small. If the limit
    // were 32000, 4 workers would give 8000 per record, and 16 would give 4000 and not 2000.
    const uint32_t jobIndexBudget = std::max<uint32_t>(kDynamicBatchIndexLimit / static_cast<uint32_t>(workers), 4000u);
    const int32_t end = first + count;
    // The transformed vertex keeps the source's stream-0 layout (position, normal, the other
    // channels, tangent last), so the mesh's own format describes the chunk's vertices; only the
    // channels the mesh has are fed from it.
    MeshVertexFormat* format = head.data->renderingData->GetVertexFormat();
    VertexDeclaration* declaration =
        format != nullptr ? format->GetVertexDeclaration(run.channelMask & format->GetChannelMask(), nullptr, false) : nullptr;

    for (int32_t next = first; next < end;)
    {
        // One scheduling call: records of at most 64 meshes, at most 88 records, and no node once
        // the call's indices would reach the batch limit.
        jobs.meshes.clear();
        jobs.recordStart.assign(1, 0);
        std::vector<DynamicVBOGeometryJobTask> tasks(1, DynamicVBOGeometryJobTask{});
        tasks[0].vertexStride = jobs.stride;
        uint32_t callIndices = 0, recordIndices = 0, callVertices = 0;
        while (next < end)
        {
            const NodeMesh mesh = ResolveNode(run, next);
            const SubMesh& subMesh = *mesh.subMesh;
            uint32_t indices = BatchIndexCount(subMesh);
            // Only the first strip of a call goes without a join. A strip left over for the next
            // call is counted again there, then as the first.
            if (strip)
                indices = StripIndexCount(indices, !jobs.meshes.empty());
            // The first mesh is taken whatever its size, so each call moves next forward and the
            // outer loop ends.
            if (!jobs.meshes.empty() && callIndices + indices >= kDynamicBatchIndexLimit)
                break;
            const uint32_t meshesInRecord = static_cast<uint32_t>(jobs.meshes.size()) - jobs.recordStart.back();
            // The budget is compared before the mesh is added, so a record can pass it by one
            // mesh: with a budget of 4000, a record at 3900 still takes 900 more, and the mesh
            // after that opens a new record.
            if (meshesInRecord == kDynamicBatchMeshesPerJob || (meshesInRecord > 0 && recordIndices >= jobIndexBudget))
            {
                // Leaves before anything is recorded for this mesh, which then starts the next
                // call.
                if (tasks.size() == kDynamicBatchJobsPerCall)
                    break;
                jobs.recordStart.push_back(static_cast<uint32_t>(jobs.meshes.size()));
                tasks.push_back(DynamicVBOGeometryJobTask{});
                tasks.back().vertexStride = jobs.stride;
                // The record number by which RunBatchJob finds its meshes: the second task, with
                // the size now 2, gets 1.
                tasks.back().userValue = static_cast<uint32_t>(tasks.size() - 1);
                recordIndices = 0;
            }
            VertexTransformInput vertices;
            BuildMeshTransformInput(mesh.data->meshData->m_VertexData, vertices);
            // Quads are read from their four-index form and written as triangles.
            jobs.meshes.push_back(BatchMesh{vertices, mesh.data->meshData->GetIndices(), mesh.node->worldMatrix,
                                            subMesh.firstByte / 2, subMesh.indexCount, subMesh.firstVertex,
                                            subMesh.vertexCount, callVertices});
            // These counts must match what RunBatchJob writes, so the index count includes joins,
            // padding and the growth from quads to triangles.
            tasks.back().vertexCount += subMesh.vertexCount;
            tasks.back().indexCount += indices;
            recordIndices += indices;
            callIndices += indices;
            // Raised after the mesh is stored, whose vertexBase is thus the count before it.
            callVertices += subMesh.vertexCount;
            ++next;
        }
        // Closes the last record, as RunBatchJob reads one entry past its own.
        jobs.recordStart.push_back(static_cast<uint32_t>(jobs.meshes.size()));
        DynamicVBOChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobs(&RunBatchJob, nullptr, &jobs, nullptr, tasks.data(),
                                              static_cast<int32_t>(tasks.size()), drawTopology, &chunk);
        // The jobs are waited for just before their geometry is drawn.
        device.ReleaseSharedGeometryJobChunk();
        // next has already moved on, so a failed chunk is not tried again.
        if (!chunk.IsValid())
            continue;
        // One block serves the batch, as the walk groups only nodes whose first property block
        // word is equal.
        if (head.node->propertyBlock != nullptr)
            device.SetShaderPropertiesShared(*head.node->propertyBlock);
        device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
        DrawBuffersRange range;
        range.topology = drawTopology;
        range.indexCount = callIndices;
        range.vertexCount = callVertices;
        device.GetDynamicVBO().DrawChunk(chunk, run.channelMask, jobs.stride, declaration, &range, 1);
    }
    device.SetBatchingMode(0);
}

void RenderMultipleMeshes(GfxDevice& device, const MeshBatchRun& run)
{
    if (run.count <= 0)
        return;
    // Instancing takes the whole run, with the caller's channel mask as it is.
    if (run.instancing != nullptr && run.instancing->maxInstances > 0)
    {
        RenderInstancedNodes(device, *run.instancing, run);
        return;
    }
    if (run.Node(0).propertyBlock != nullptr)
        device.SetShaderPropertiesShared(*run.Node(0).propertyBlock);
    // The group functions get this copy with the widened mask, and single draws get the caller's
    // run.
    MeshBatchRun batch = run;
    batch.channelMask = FillTexCoordChannelGaps(run.channelMask);
    for (int32_t i = 0; i < run.count;)
    {
        PrefetchRunNode(run, i);
        const NodeMesh mesh = ResolveNode(run, i);
        if (mesh.data == nullptr)
        {
            DrawOne(device, run, i, mesh);
            ++i;
            continue;
        }
        const RenderNode& node = *mesh.node;
        const SubMesh& subMesh = *mesh.subMesh;
        if (node.IsStaticallyBatched())
        {
            int32_t end = i + 1;
            // A strip is charged 3 extra indices, the most StripIndexCount can add: 100 indices
            // count as 103.
            uint32_t indices = subMesh.indexCount + (subMesh.topology == kPrimitiveTriangleStrip ? 3u : 0u);
            while (end < run.count)
            {
                const NodeMesh other = ResolveNode(run, end);
                // Rendering data has to be the same object, since DrawStaticBatchRanges binds the
                // first node's buffers for the whole group.
                if (other.data == nullptr || !other.node->IsStaticallyBatched() || other.node->typeWord != node.typeWord ||
                    other.data->renderingData != mesh.data->renderingData || other.subMesh->topology != subMesh.topology ||
                    other.node->propertyBlockWords[0] != node.propertyBlockWords[0])
                    break;
                const uint32_t more = other.subMesh->indexCount + (other.subMesh->topology == kPrimitiveTriangleStrip ? 3u : 0u);
                // Only added nodes are held to the limit; a first node above it forms a group of
                // its own and is still drawn.
                if (indices + more > kStaticBatchIndexLimit)
                    break;
                indices += more;
                ++end;
            }
            DrawStaticBatchRanges(device, batch, i, end - i);
            i = end;
            continue;
        }
        VertexTransformInput vertices;
        // Line strips are left out because RunBatchJob joins triangle strips only, and lines run
        // together would be connected. BatchableVertices comes last and fills vertices, which is
        // read only when all the tests have passed.
        const bool batchable = run.dynamicBatchingAllowed && subMesh.topology != kPrimitiveLineStrip &&
                               subMesh.indexCount < kDynamicBatchIndexLimit && AllowsDynamicBatching(node) &&
                               BatchableVertices(mesh, batch.channelMask, vertices);
        int32_t end = i + 1;
        if (batchable)
        {
            const VertexData& reference = mesh.data->meshData->m_VertexData;
            uint32_t vertexTotal = subMesh.vertexCount, indexTotal = BatchIndexCount(subMesh);
            while (end < run.count)
            {
                const NodeMesh other = ResolveNode(run, end);
                if (other.data == nullptr || other.node->IsStaticallyBatched() || !AllowsDynamicBatching(*other.node))
                    break;
                const SubMesh& otherSubMesh = *other.subMesh;
                VertexTransformInput otherVertices;
                // The order matters: otherVertices is filled only if the first test succeeds, and
                // its fields are compared last. Equal channels and extra bytes mean one vertex
                // layout, which lets the batch use a single stride.
                if (!BatchableVertices(other, batch.channelMask, otherVertices) || otherSubMesh.topology != subMesh.topology ||
                    other.node->propertyBlockWords[0] != node.propertyBlockWords[0] ||
                    !HaveSameTexCoordFormats(other.data->meshData->m_VertexData, batch.channelMask, reference.GetChannels()) ||
                    otherVertices.channels != vertices.channels || otherVertices.extraBytes != vertices.extraBytes)
                    break;
                // Strip joins are not in this total. DynamicBatchNodes counts them and splits the
                // group into more calls when needed, so this limit bounds the group and not the
                // exact size of a draw.
                if (vertexTotal + otherSubMesh.vertexCount >= kDynamicBatchVertexLimit ||
                    indexTotal + BatchIndexCount(otherSubMesh) > kDynamicBatchIndexLimit)
                    break;
                vertexTotal += otherSubMesh.vertexCount;
                indexTotal += BatchIndexCount(otherSubMesh);
                ++end;
            }
        }
        // A group of one gains nothing from the jobs and is drawn from its own buffers under its
        // own world matrix.
        if (end - i > 1)
            DynamicBatchNodes(device, batch, i, end - i);
        else
            DrawOne(device, run, i, mesh);
        i = end;
    }
}
