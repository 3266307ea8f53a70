/*
 * Builds line and trail strips in worker jobs and attaches the result to render nodes.
 * ScheduleJobs sizes and places the strips in one pass over the items, then gives the device
 * BuildLineJob to fill each place and ReleaseLineJobs to drop the references and memory
 * afterwards. The node functions work from what GetLineNodeData reports for a renderer, copying it
 * into the page buffer and setting the installed draw callbacks on the node. The remaining helpers
 * pick renderers by type, choose an item's matrices and convert bounds.
 */
#include "Runtime/Graphics/LineGeometryJobs.h"

#include <cmath>
#include <new>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/LineParameters.h"
#include "Runtime/Graphics/LineStripGeometry.h"
#include "Runtime/Graphics/TrailPoints.h"

namespace
{
struct LineJobs
{
    LineGeometryItem* items;
    int32_t count;
    void* ownedBlock;  // the batch's block, freed with the jobs' record
};

void BuildLineJob(DynamicVBOGeometryJobTask* task, void* userData)
{
    if (task->vertexData == nullptr)
        return;
    const LineGeometryItem& item = static_cast<LineJobs*>(userData)->items[task->userValue];
    LineStripVertex* begin = static_cast<LineStripVertex*>(task->vertexData);
    LineStripVertex* cursor = begin;
    if (item.trail != nullptr)
    {
        // BuildLineStrip reads one contiguous array, so the trail is copied out first: a
        // pointCount of 5 means 4 stored points and the head.
        dynamic_array<Vector3f> positions(MemLabel::TempAlloc);
        positions.resize_uninitialized(static_cast<size_t>(item.pointCount));
        GatherTrailPositions(*item.trail, item.trailTail, item.pointCount - 1, item.trailHead, positions.data());
        BuildLineStrip(cursor, *item.parameters, item.pointToAlignment, item.alignmentToWorld, positions.data(),
                       item.pointCount, false);
    }
    else
        BuildLineStrip(cursor, *item.parameters, item.pointToAlignment, item.alignmentToWorld, item.points,
                       item.pointCount, item.loop);
    // BuildLineStrip advances cursor; ending anywhere but at the reserved count would leave a gap
    // or run into the next line's vertices.
    VEXRA_ASSERT(cursor - begin == static_cast<ptrdiff_t>(task->vertexCount));
}

void ReleaseLineJobs(void* userData)
{
    LineJobs* jobs = static_cast<LineJobs*>(userData);
    for (int32_t i = 0; i < jobs->count; ++i)
    {
        // Parameters are released unconditionally and so must not be null; only the points' owner
        // is optional.
        jobs->items[i].parameters->Release();
        if (jobs->items[i].pointsOwner != nullptr)
            jobs->items[i].pointsOwner->Release();
    }
    // Freed after the loop, because in a batch the items just walked lie inside this block.
    if (jobs->ownedBlock != nullptr)
        VEXRA_FREE(MemLabel::TempJobAlloc, jobs->ownedBlock);
    VEXRA_DELETE(jobs, MemLabel::TempJobAlloc);
}
}

namespace
{
void ScheduleJobs(GfxDevice& device, LineGeometryItem* items, DynamicVBOGeometryJobTask* tasks, int32_t count,
                  void* ownedBlock, DynamicVBOChunkHandle* chunk, uint32_t* offsetsOut)
{
    uint64_t offset = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const LineParameters& p = *items[i].parameters;
        // A trail's loop flag is ignored, to match the false that BuildLineJob passes; otherwise
        // the reserved and the built counts could differ.
        const bool loop = items[i].loop && items[i].trail == nullptr;
        int32_t vertices = CalculateLineStripVertexCount(items[i].pointCount, loop, p.numCornerVertices, p.numCapVertices);
        // A strip that would take the chunk past what one can hold is left out (no job writes it,
        // its node's range lies outside the chunk), so that the others still get their chunk.
        if (offset + static_cast<uint64_t>(vertices) * sizeof(LineStripVertex) > kMaxLineChunkBytes)
            vertices = 0;
        tasks[i] = DynamicVBOGeometryJobTask{};
        tasks[i].vertexCount = static_cast<uint32_t>(vertices);
        tasks[i].vertexStride = sizeof(LineStripVertex);
        tasks[i].userValue = static_cast<uint32_t>(i);
        // Strips are packed without gaps: with 24-byte vertices, strips of 10, 8 and 12 vertices
        // begin at 0, 240 and 432. The limit above keeps the offset within 32 bits.
        items[i].vertexByteOffset = static_cast<uint32_t>(offset);
        if (offsetsOut != nullptr)
            offsetsOut[i] = items[i].vertexByteOffset;
        offset += static_cast<uint64_t>(vertices) * sizeof(LineStripVertex);
    }
    LineJobs* jobs = VEXRA_NEW(LineJobs, MemLabel::TempJobAlloc){items, count, ownedBlock};
    device.ScheduleDynamicVBOGeometryJobs(&BuildLineJob, &ReleaseLineJobs, jobs, nullptr, tasks, count,
                                          kPrimitiveTriangleStrip, chunk);
}
}  // namespace

void ScheduleLineGeometryJobs(GfxDevice& device, LineGeometryItem* items, DynamicVBOGeometryJobTask* tasks,
                              int32_t count, DynamicVBOChunkHandle* chunk)
{
    ScheduleJobs(device, items, tasks, count, nullptr, chunk, nullptr);
}

LineGeometryBatch AllocateLineGeometryBatch(int32_t count)
{
    VEXRA_ASSERT(count > 0);
    // Rounds the items' size up to a multiple of 16 so that the tasks start at a 16-byte offset:
    // 200 bytes become 208.
    const size_t itemBytes = (sizeof(LineGeometryItem) * static_cast<size_t>(count) + 15) & ~size_t(15);
    uint8_t* block = static_cast<uint8_t*>(
        VEXRA_MALLOC(MemLabel::TempJobAlloc, itemBytes + sizeof(DynamicVBOGeometryJobTask) * static_cast<size_t>(count)));
    LineGeometryItem* items = reinterpret_cast<LineGeometryItem*>(block);
    for (int32_t i = 0; i < count; ++i)
        new (&items[i]) LineGeometryItem();
    return LineGeometryBatch{items, reinterpret_cast<DynamicVBOGeometryJobTask*>(block + itemBytes), count};
}

void ScheduleLineGeometryBatch(GfxDevice& device, const LineGeometryBatch& batch, DynamicVBOChunkHandle* chunk,
                               uint32_t* vertexByteOffsets)
{
    // The items sit at the start of the block, so their address doubles as the block to free,
    // tasks included.
    ScheduleJobs(device, batch.items, batch.tasks, batch.count, batch.items, chunk, vertexByteOffsets);
}

// ---- What the line and trail renderers share ----

namespace
{
RenderNodeDrawOneCallback s_LineDrawOne = nullptr;
RenderNodeDrawBatchCallback s_LineDrawBatch = nullptr;

void CleanupLineNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    // The data lives in page buffer memory, so the pointer is dropped and nothing is freed.
    queue.GetNode(nodeIndex).typeData = nullptr;
}
}  // namespace

void SetLineRenderNodeDrawCallbacks(RenderNodeDrawOneCallback drawOne, RenderNodeDrawBatchCallback drawBatch)
{
    // Nodes copy these pointers when their data is attached, so a change here does not reach nodes
    // that already exist.
    s_LineDrawOne = drawOne;
    s_LineDrawBatch = drawBatch;
}

namespace
{
bool AttachLineNodeData(RenderNode& node, PageBuffer& buffer, const LineNodeData& data, int32_t type)
{
    void* memory = buffer.Append(static_cast<uint32_t>(sizeof(LineNodeData)));
    if (memory == nullptr)
        return false;
    node.typeData = new (memory) LineNodeData(data);
    node.typeWord = static_cast<uint32_t>(type);
    node.drawOne = s_LineDrawOne;
    node.drawBatch = s_LineDrawBatch;
    node.cleanup = &CleanupLineNode;
    return true;
}

// The steps of both node callbacks; in a job materials count only when ready (the renderer is
// deferred otherwise).
template <bool kInJob>
void PrepareLineNode(RenderNodePrepareJob& job, const SceneNode& entry)
{
    Renderer& renderer = *static_cast<Renderer*>(entry.renderer);
    LineNodeData data;
    if (!GetLineNodeData(renderer, data))
        return;
    // The slot is claimed only when outputIndex moves on below; after a failure the next entry
    // writes over it.
    RenderNode& node = job.nodes[job.outputIndex];
    const bool materials = FillPreparedRenderNode(job, entry, renderer, node, kInJob);
    if (materials && AttachLineNodeData(node, job.pageBuffer, data, renderer.GetRendererType()))
        ++job.outputIndex;
    else
    {
        // Reached when the materials fail or the page buffer is full. The partly filled node is
        // abandoned with the job's tally; a worker then defers the renderer, while the main thread
        // leaves it out.
        AbandonMeshRenderNode(node, job.references.tally);
        if (kInJob)
            DeferRenderNodePrepare(job);
    }
}
}  // namespace

void PrepareLineRenderNodesOnMainThread(RenderNodePrepareJob& job)
{
    ForEachRenderNodeRunEntry(job, &PrepareLineNode<false>);
}

void PrepareLineRenderNodesInJob(RenderNodePrepareJob& job)
{
    ForEachRenderNodeRunEntry(job, &PrepareLineNode<true>);
}

int32_t AddLineRenderNode(Renderer& renderer, RenderNodeQueue& queue, const RenderNodeAddRequest& request)
{
    LineNodeData data;
    if (!GetLineNodeData(renderer, data))
        return -1;
    // The qualified call bypasses virtual dispatch, so an override that calls this function cannot
    // be entered again from here.
    const int32_t index = renderer.Renderer::AddAsRenderNode(queue, request);
    if (index < 0)
        return -1;
    RenderNode& node = queue.GetNode(static_cast<size_t>(index));
    if (!AttachLineNodeData(node, *request.pageBuffer, data, renderer.GetRendererType()))
    {
        // The node is already in the queue at this point, so it is abandoned before the failure is
        // reported; with no prepare job at hand, the tally is a local one.
        ThreadSharedReferenceTally tally;
        AbandonMeshRenderNode(node, tally);
        return -1;
    }
    return index;
}

void CollectVisibleRenderers(const CullResults& results, const VisibleNodeReference* visible, int32_t count, int32_t type,
                             dynamic_array<Renderer*>& out)
{
    // The count is an upper bound for the matches, which are appended to whatever out already
    // holds.
    out.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        const SceneNode& node = results.GetNode(visible[i]);
        if (node.renderer != nullptr && node.renderer->GetRendererType() == type)
            out.push_back(static_cast<Renderer*>(node.renderer));
    }
}

void SetLineAlignment(LineGeometryItem& item, int32_t alignment, const Matrix4x4f& worldToCamera,
                      const Matrix4x4f& cameraToWorld, const Matrix4x4f& world)
{
    if (alignment == 0)
    {
        item.pointToAlignment = worldToCamera;
        item.alignmentToWorld = cameraToWorld;
    }
    else
    {
        Matrix4x4f::InvertAffine(world, item.pointToAlignment);
        item.alignmentToWorld = world;
    }
}

AABB WorldBoxToLocal(const AABB& worldBox, const Matrix4x4f& world)
{
    const float* m = world.GetPtr();
    // The 3x3 part, column-major: m[c * 4 + r].
    const double a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], k = m[10];
    const double det = a * (e * k - f * h) - b * (d * k - f * g) + c * (d * h - e * g);
    float inv[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // row-major
    Vector3f centre = worldBox.m_Center;
    // A uniform scale of 1e-9 gives a determinant of 1e-27 and is inverted; 1e-11 gives 1e-33 and
    // keeps the identity, which avoids dividing by almost nothing.
    if (std::fabs(det) > 1e-30)
    {
        const double r = 1.0 / det;
        inv[0] = static_cast<float>((e * k - f * h) * r);
        inv[1] = static_cast<float>((c * h - b * k) * r);
        inv[2] = static_cast<float>((b * f - c * e) * r);
        inv[3] = static_cast<float>((f * g - d * k) * r);
        inv[4] = static_cast<float>((a * k - c * g) * r);
        inv[5] = static_cast<float>((c * d - a * f) * r);
        inv[6] = static_cast<float>((d * h - e * g) * r);
        inv[7] = static_cast<float>((b * g - a * h) * r);
        inv[8] = static_cast<float>((a * e - b * d) * r);
        // With scale 2 and position (10, 0, 0), a box centred at (14, 0, 0) with extents of 2 ends
        // up centred at (2, 0, 0) with extents of 1.
        centre = centre - world.GetPosition();
    }
    const Vector3f& x = worldBox.m_Extent;
    Vector3f localCentre, localExtent;
    for (int row = 0; row < 3; ++row)
    {
        // Absolute values keep the result enclosing the box: for a 45-degree turn and extents of
        // 1, 0.707 + 0.707 gives 1.414, where signed terms could cancel to 0.
        const float* r = inv + row * 3;
        (&localCentre.x)[row] = r[0] * centre.x + r[1] * centre.y + r[2] * centre.z;
        (&localExtent.x)[row] = std::fabs(r[0]) * x.x + std::fabs(r[1]) * x.y + std::fabs(r[2]) * x.z;
    }
    return AABB(localCentre, localExtent);
}
