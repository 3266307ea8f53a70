/*
 * Groups a run of render nodes into shared draws. RenderMultipleMeshes is the entry: it passes an
 * instanced run on whole, and otherwise walks the nodes from the front, growing a group while the
 * next node is compatible. Nodes are not reordered, so only neighbours can share a draw. Static
 * groups become index ranges of one mesh, while dynamic groups are split into job records whose
 * vertices and indices RunBatchJob writes. The counts summed while scheduling must match what the
 * jobs write, so the counting helpers and the job have to change together.
 */
#include "Runtime/GfxDevice/BatchRendering/MeshBatchDrawing.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/BatchRendering/GpuInstancing.h"
#include "Runtime/GfxDevice/BatchRendering/MeshDrawRanges.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/VertexData/MeshRenderingData.h"

// A node without typeData gets a shared record with a null mesh, so callers test the mesh and not
// the pointer. The cast relies on a non-null typeData holding a MeshBatchNodeData.
const MeshBatchNodeData& GetMeshBatchNodeData(const RenderNode& node)
{
    static const MeshBatchNodeData kEmpty;
    return node.typeData != nullptr ? *static_cast<const MeshBatchNodeData*>(node.typeData) : kEmpty;
}

namespace
{
const MeshRenderingData* MeshOf(const RenderNode& node)
{
    return GetMeshBatchNodeData(node).mesh;
}

const SubMeshEntry& SubMeshOf(const RenderNode& node)
{
    const MeshBatchNodeData& data = GetMeshBatchNodeData(node);
    // An index out of range is clamped: with 3 sub-meshes, -1 gives 0 and 7 gives 2. The mesh must
    // have at least one sub-mesh, as IsMeshNode checks; with none the index would be -1.
    const int32_t index = std::min(std::max(data.subMeshIndex, 0), data.mesh->subMeshCount - 1);
    return data.mesh->subMeshes[index];
}

bool IsMeshNode(const RenderNode& node)
{
    const MeshRenderingData* mesh = MeshOf(node);
    return mesh != nullptr && mesh->subMeshCount > 0;
}

bool AllowsDynamicBatching(const RenderNode& node)
{
    return (node.batchFlags & kRenderNodeDynamicBatching) != 0;
}

// i counts from the start of the run, but the callback takes an index into the queue's array: with
// firstNodeIndex 40, node 2 is passed as 42. A node without a callback is skipped.
void DrawOne(const MeshBatchRun& run, int32_t i)
{
    const RenderNode& node = run.nodes[i];
    if (node.drawOne != nullptr)
        node.drawOne(*run.queue, static_cast<uint32_t>(run.firstNodeIndex + i), run.passWord, 0);
}

// Four quad indices become the six of two triangles. Dividing first drops an incomplete quad, as
// RunBatchJob does: 10 indices give 10 / 4 * 6 = 12.
uint32_t BatchIndexCount(const SubMeshEntry& subMesh)
{
    return subMesh.topology == kPrimitiveQuads ? subMesh.indexCount / 4 * 6 : subMesh.indexCount;
}

// One mesh of a dynamic-batch job record.
struct BatchMesh
{
    const MeshBatchingData* data;
    Matrix4x4f transform;
    uint32_t firstIndex;   // in indices
    uint32_t indexCount;
    uint32_t firstVertex;
    uint32_t vertexCount;
    uint32_t vertexBase;   // the batch's vertices before this mesh
};

// The input of one scheduling call, shared by its records. Record r covers the meshes from
// recordStart[r] up to but not including recordStart[r + 1]: 100 meshes split at 64 give 0, 64,
// 100.
struct BatchJobs
{
    std::vector<BatchMesh> meshes;
    std::vector<uint32_t> recordStart;   // first mesh of each record, and the end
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
        const uint16_t* indices = mesh.data->indices + mesh.firstIndex;
        // The mesh's indices count from the start of its own vertices, but the batch holds only
        // the sub-mesh's part. With firstVertex 100 and vertexBase 40 the offset is -60, and index
        // 103 becomes 43.
        const int32_t offset = static_cast<int32_t>(mesh.vertexBase) - static_cast<int32_t>(mesh.firstVertex);
        // m counts through the whole call, so the first mesh of a later record is joined too; only
        // the call's first mesh has nothing before it.
        if (strip && m > 0 && mesh.indexCount > 0)
        {
            // A degenerate join: the previous mesh's last index again (it may lie in another
            // record, so it is worked out from that mesh), then this mesh's first.
            const BatchMesh& previous = jobs.meshes[m - 1];
            const int32_t previousOffset = static_cast<int32_t>(previous.vertexBase) - static_cast<int32_t>(previous.firstVertex);
            const uint16_t last = previous.indexCount > 0
                                      ? static_cast<uint16_t>(previous.data->indices[previous.firstIndex + previous.indexCount - 1] + previousOffset)
                                      : static_cast<uint16_t>(mesh.vertexBase);
            *out++ = last;
            *out++ = static_cast<uint16_t>(indices[0] + offset);
        }
        if (jobs.topology == kPrimitiveQuads)
        {
            // Corners a, b, c, d become the triangles abc and acd, which keep the quad's winding.
            // Testing i + 3 leaves out an incomplete last quad and cannot wrap below zero for a
            // small count.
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
            // A negative offset wraps in 16 bits and still gives the right index: -60 becomes
            // 65476, and 103 + 65476 = 65579 is 43 modulo 65536.
            out = CopyIndicesWithOffset(out, indices, mesh.indexCount, static_cast<uint16_t>(offset));
            // Winding alternates along a strip, so each mesh must take an even number of indices
            // or the next one would start with its faces flipped. An odd count is at least 1, so
            // out[-1] is this mesh's own last index.
            if (strip && (mesh.indexCount & 1u) != 0)
            {
                *out = out[-1];
                ++out;
            }
        }
        TransformVertices(vertices, mesh.data->vertices, mesh.transform, mesh.firstVertex, mesh.vertexCount);
        // One stride serves all meshes, because the grouping accepts only nodes whose transformed
        // vertex layout equals the first node's.
        vertices += static_cast<size_t>(mesh.vertexCount) * jobs.stride;
    }
}

// Counts what RunBatchJob writes for one strip: two join indices, the strip, and one more if its
// length is odd. A joined strip of 5 takes 5 + 2 + 1 = 8, an unjoined strip of 6 takes 6, and an
// empty one takes 0.
uint32_t StripIndexCount(uint32_t indexCount, bool joined)
{
    return indexCount + (joined && indexCount > 0 ? 2u : 0u) + (indexCount & 1u);
}
}  // namespace

const MeshBatchingData* CanDynamicBatchMesh(const MeshRenderingData& mesh, uint32_t channelMask, uint32_t vertexCount)
{
    if (vertexCount > kDynamicBatchMaxMeshVertices || mesh.batching == nullptr)
        return nullptr;
    // With 4 channels in the mask this limit decides before the vertex limit does: 225 vertices
    // make 900 and pass, 226 make 904 and fail.
    if (vertexCount * static_cast<uint32_t>(std::popcount(channelMask)) > kDynamicBatchMaxMeshAttributes)
        return nullptr;
    return mesh.batching;
}

bool IsMeshLayoutBatchable(const MeshBatchingData& mesh)
{
    for (int32_t channel : {kVertexChannelPosition, kVertexChannelNormal, kVertexChannelTangent})
    {
        const ChannelInfo& info = mesh.layout.channels[channel];
        // A channel of dimension 0 passes whatever its format says.
        if (info.dimension != 0 && info.format != kChannelFormatFloat)
            return false;
    }
    uint32_t strides = 0;
    for (uint32_t stride : mesh.streamStrides)
        strides += stride;
    return strides % 4 == 0;
}

bool HaveSameTexCoordFormats(const MeshBatchingData& mesh, uint32_t channelMask, const ChannelInfo* reference)
{
    for (int32_t channel = kVertexChannelTexCoord0; channel <= kVertexChannelTexCoord3; ++channel)
    {
        if ((channelMask & (1u << channel)) == 0)
            continue;
        const ChannelInfo& info = mesh.layout.channels[channel];
        if (info.format != reference[channel].format || info.dimension != reference[channel].dimension)
            return false;
    }
    return true;
}

uint32_t FillTexCoordChannelGaps(uint32_t channelMask)
{
    const uint32_t texCoords = channelMask & kTexCoordChannelMask;
    // Without this return countl_zero would give 32 and the shift below would be by -1, which is
    // undefined.
    if (texCoords == 0)
        return channelMask;
    const uint32_t lowest = texCoords & (~texCoords + 1u);
    const uint32_t highest = 1u << (31 - std::countl_zero(texCoords));
    // Subtracting the lowest bit from twice the highest sets every bit between them: for bits 3
    // and 6, 128 - 8 = 120, which is bits 3 to 6.
    return channelMask | ((highest << 1) - lowest);
}

// All ranges go out in one DrawBuffers call with the first node's matrix, mesh and streams, so
// count must be at least 1 and the nodes must share them. RenderMultipleMeshes groups only nodes
// with the same mesh and type word.
void DrawStaticBatchRanges(GfxDevice& device, const MeshBatchRun& run, const RenderNode* nodes, int32_t count)
{
    device.SetBatchingMode(1);
    device.SetWorldMatrixAndType(nodes[0].worldMatrix, nodes[0].transformType);
    const MeshRenderingData& mesh = *MeshOf(nodes[0]);
    std::vector<DrawBuffersRange> ranges;
    ranges.reserve(static_cast<size_t>(count));
    for (int32_t n = 0; n < count; ++n)
    {
        const SubMeshEntry& subMesh = SubMeshOf(nodes[n]);
        // Quads are drawn as their triangles, and strips too while tessellation is active.
        const bool useTriangles = run.tessellation ? subMesh.topology == kPrimitiveTriangleStrip
                                                   : subMesh.topology == kPrimitiveQuads;
        DrawBuffersRange range = MakeSubMeshRange(subMesh, useTriangles);
        if (!ranges.empty())
        {
            DrawBuffersRange& previous = ranges.back();
            // Lists can be run together because each primitive has its own indices, while a strip
            // appended to another would draw triangles across the seam. Quads get here only with
            // tessellation on; otherwise they are already triangles.
            const bool mergeable = previous.topology == range.topology &&
                                   (range.topology == kPrimitiveTriangles || range.topology == kPrimitiveQuads);
            // Indices take 2 bytes, so after a range at byte 0 with 300 indices only one that
            // starts at byte 600 can be merged.
            if (mergeable && range.firstIndexByte == previous.firstIndexByte + 2 * previous.indexCount)
            {
                // The end is worked out before firstVertex changes, since it needs the old value.
                // Vertices 100 to 150 merged with 40 to 60 give firstVertex 40 and vertexCount 150
                // - 40 = 110.
                const uint32_t end = std::max(previous.firstVertex + previous.vertexCount, range.firstVertex + range.vertexCount);
                previous.indexCount += range.indexCount;
                previous.firstVertex = std::min(previous.firstVertex, range.firstVertex);
                previous.vertexCount = end - previous.firstVertex;
                continue;
            }
        }
        ranges.push_back(range);
    }
    VertexStreamSource streams[4];
    const int32_t streamCount = GetMeshStreams(mesh, streams);
    device.DrawBuffers(mesh.indexBuffer, streams, streamCount, ranges.data(),
                       static_cast<int32_t>(ranges.size()), mesh.declaration);
    device.SetBatchingMode(0);
}

// Expects a group that RenderMultipleMeshes has checked: batching is read without a null test, and
// the first node's topology, vertex layout and property block stand for all the nodes. A group may
// take several scheduling calls, each drawn on its own.
void DynamicBatchNodes(GfxDevice& device, const MeshBatchRun& run, const RenderNode* nodes, int32_t count)
{
    device.SetBatchingMode(2);
    const MeshBatchingData& firstData = *MeshOf(nodes[0])->batching;
    BatchJobs jobs;
    jobs.topology = SubMeshOf(nodes[0]).topology;
    jobs.stride = GetTransformedVertexStride(firstData.vertices);
    const int32_t drawTopology = jobs.topology == kPrimitiveQuads ? kPrimitiveTriangles : jobs.topology;
    const bool strip = jobs.topology == kPrimitiveTriangleStrip;
    const int32_t workers = std::max(device.GetWorkerThreadCount(), 1);
    // The share of indices after which a record is closed: 4 workers give 32000 / 4 = 8000, while
    // 16 would give 2000 and are raised to 4000, which keeps jobs from becoming too small.
    const uint32_t jobIndexBudget = std::max<uint32_t>(kDynamicBatchIndexLimit / static_cast<uint32_t>(workers), 4000u);

    for (int32_t next = 0; next < count;)
    {
        // One scheduling call: records of at most 64 meshes, at most 88 records, and no node once
        // the call's indices would reach the batch limit.
        jobs.meshes.clear();
        jobs.recordStart.assign(1, 0);
        std::vector<DynamicVBOGeometryJobTask> tasks(1, DynamicVBOGeometryJobTask{});
        tasks[0].vertexStride = jobs.stride;
        uint32_t callIndices = 0, recordIndices = 0, callVertices = 0;
        while (next < count)
        {
            const RenderNode& node = nodes[next];
            const SubMeshEntry& subMesh = SubMeshOf(node);
            uint32_t indices = BatchIndexCount(subMesh);
            if (strip)
                indices = StripIndexCount(indices, !jobs.meshes.empty());
            // A call's first mesh is taken whatever its size, so every pass of the outer loop
            // advances. The grouping did not count strip joins and padding, so a strip group that
            // fitted there can still be split here.
            if (!jobs.meshes.empty() && callIndices + indices >= kDynamicBatchIndexLimit)
                break;
            const uint32_t meshesInRecord = static_cast<uint32_t>(jobs.meshes.size()) - jobs.recordStart.back();
            // The budget is tested before a mesh is added, so a record may run over it by part of
            // one mesh.
            if (meshesInRecord == kDynamicBatchMeshesPerJob || (meshesInRecord > 0 && recordIndices >= jobIndexBudget))
            {
                if (tasks.size() == kDynamicBatchJobsPerCall)
                    break;
                jobs.recordStart.push_back(static_cast<uint32_t>(jobs.meshes.size()));
                tasks.push_back(DynamicVBOGeometryJobTask{});
                tasks.back().vertexStride = jobs.stride;
                tasks.back().userValue = static_cast<uint32_t>(tasks.size() - 1);
                recordIndices = 0;
            }
            // The byte offset is halved to count 16-bit indices, and callVertices is still the
            // total before this mesh. The record keeps the sub-mesh's own index count, while the
            // sums below take the count after quads, joins and padding.
            jobs.meshes.push_back(BatchMesh{MeshOf(node)->batching, node.worldMatrix, subMesh.firstIndexByte / 2,
                                            subMesh.indexCount, subMesh.firstVertex, subMesh.vertexCount, callVertices});
            tasks.back().vertexCount += subMesh.vertexCount;
            tasks.back().indexCount += indices;
            recordIndices += indices;
            callIndices += indices;
            callVertices += subMesh.vertexCount;
            ++next;
        }
        // The closing entry gives the last record its end, which RunBatchJob reads as
        // recordStart[record + 1].
        jobs.recordStart.push_back(static_cast<uint32_t>(jobs.meshes.size()));
        DynamicVBOChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobs(&RunBatchJob, nullptr, &jobs, nullptr, tasks.data(),
                                              static_cast<int32_t>(tasks.size()), drawTopology, &chunk);
        // The jobs are waited for just before their geometry is drawn.
        device.ReleaseSharedGeometryJobChunk();
        // next is already past these nodes, so without a chunk they are not drawn and the loop
        // goes on with the rest.
        if (!chunk.IsValid())
            continue;
        if (nodes[0].propertyBlock != nullptr)
            device.SetShaderPropertiesShared(*nodes[0].propertyBlock);
        // The jobs have already applied each node's matrix to its vertices; setting one here would
        // transform them twice.
        device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
        DrawBuffersRange range;
        range.topology = drawTopology;
        // One range can cover all records because vertex bases and strip joins run on across their
        // borders.
        range.indexCount = callIndices;
        range.vertexCount = callVertices;
        device.GetDynamicVBO().DrawChunk(chunk, run.channelMask, jobs.stride, nullptr, &range, 1);
    }
    device.SetBatchingMode(0);
}

void RenderMultipleMeshes(GfxDevice& device, const MeshBatchRun& run)
{
    if (run.count <= 0)
        return;
    if (run.instancing != nullptr && run.instancing->maxInstances > 0)
    {
        RenderInstancedNodes(device, *run.instancing, run.nodes, run.count);
        return;
    }
    if (run.nodes[0].propertyBlock != nullptr)
        device.SetShaderPropertiesShared(*run.nodes[0].propertyBlock);
    // The copy carries the mask with its gaps filled. The checks below use it as well as the draw,
    // so that filled channels count towards the attribute limit and have their formats compared.
    MeshBatchRun batch = run;
    batch.channelMask = FillTexCoordChannelGaps(run.channelMask);
    const RenderNode* nodes = run.nodes;
    for (int32_t i = 0; i < run.count;)
    {
        const RenderNode& node = nodes[i];
        if (!IsMeshNode(node))
        {
            DrawOne(run, i);
            ++i;
            continue;
        }
        const SubMeshEntry& subMesh = SubMeshOf(node);
        if (node.IsStaticallyBatched())
        {
            int32_t end = i + 1;
            uint32_t indices = subMesh.indexCount + (subMesh.topology == kPrimitiveTriangleStrip ? 3u : 0u);
            // IsMeshNode has to come before the SubMeshOf call, which reads the mesh without a
            // null test.
            while (end < run.count && IsMeshNode(nodes[end]) && nodes[end].IsStaticallyBatched() &&
                   nodes[end].typeWord == node.typeWord && MeshOf(nodes[end]) == MeshOf(node) &&
                   SubMeshOf(nodes[end]).topology == subMesh.topology &&
                   nodes[end].propertyBlockWords[0] == node.propertyBlockWords[0])
            {
                const SubMeshEntry& other = SubMeshOf(nodes[end]);
                const uint32_t more = other.indexCount + (other.topology == kPrimitiveTriangleStrip ? 3u : 0u);
                // Each strip is charged 3 indices beyond its own, and a group may reach the limit
                // of 49152 exactly. The first node is not tested, so a larger sub-mesh still goes
                // out as a group of one.
                if (indices + more > kStaticBatchIndexLimit)
                    break;
                indices += more;
                ++end;
            }
            DrawStaticBatchRanges(device, batch, nodes + i, end - i);
            i = end;
            continue;
        }
        const MeshBatchingData* data = CanDynamicBatchMesh(*MeshOf(node), batch.channelMask, subMesh.vertexCount);
        // Line strips are left out because the repeated indices of a join hide the seam only
        // between triangle strips; lines would be visibly connected. The null test comes first
        // because the last condition dereferences data.
        const bool batchable = data != nullptr && subMesh.topology != kPrimitiveLineStrip &&
                               subMesh.indexCount < kDynamicBatchIndexLimit && run.dynamicBatchingAllowed &&
                               AllowsDynamicBatching(node) &&
                               IsMeshLayoutBatchable(*data);
        int32_t end = i + 1;
        if (batchable)
        {
            uint32_t vertices = subMesh.vertexCount, indices = BatchIndexCount(subMesh);
            while (end < run.count)
            {
                const RenderNode& other = nodes[end];
                if (!IsMeshNode(other) || other.IsStaticallyBatched() || !AllowsDynamicBatching(other))
                    break;
                const SubMeshEntry& otherSubMesh = SubMeshOf(other);
                const MeshBatchingData* otherData =
                    CanDynamicBatchMesh(*MeshOf(other), batch.channelMask, otherSubMesh.vertexCount);
                // Each neighbour is compared with the group's first node, not with the one before
                // it. Equal channels and extra bytes are what allow a single output stride for the
                // group.
                if (otherData == nullptr || !IsMeshLayoutBatchable(*otherData) ||
                    otherSubMesh.topology != subMesh.topology || other.propertyBlockWords[0] != node.propertyBlockWords[0] ||
                    !HaveSameTexCoordFormats(*otherData, batch.channelMask, data->layout.channels) ||
                    std::memcmp(&otherData->vertices.channels, &data->vertices.channels, sizeof(data->vertices.channels)) != 0 ||
                    otherData->vertices.extraBytes != data->vertices.extraBytes)
                    break;
                // Batch indices are 16-bit, so the vertex total must stay below 65536: 65000 + 300
                // is accepted, 65300 + 300 = 65600 ends the group.
                if (vertices + otherSubMesh.vertexCount >= kDynamicBatchVertexLimit ||
                    indices + BatchIndexCount(otherSubMesh) > kDynamicBatchIndexLimit)
                    break;
                vertices += otherSubMesh.vertexCount;
                indices += BatchIndexCount(otherSubMesh);
                ++end;
            }
        }
        // A node alone would gain nothing from being transformed on the CPU, so it goes through
        // its own callback. end is at least i + 1, so the walk always moves on.
        if (end - i > 1)
            DynamicBatchNodes(device, batch, nodes + i, end - i);
        else
            DrawOne(run, i);
        i = end;
    }
}
