// Renderer type 7 in the render loop: the camera's preparation after culling (the geometry jobs of
// the visible particle renderers) and their render nodes, which draw the quads the jobs wrote.
#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/LineGeometryJobs.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Particles/ParticleGeometry.h"

// Works in two passes around the scheduling: every renderer is planned and the used vertex bytes
// are measured first, then one shared chunk is scheduled and each renderer's drawData is filled
// from its placement. AddParticleRenderNode later copies drawData into the render node, so this
// has to run before the nodes of the same camera are prepared.
void PrepareParticleRenderersForCamera(GfxDevice& device, ParticleSystemRenderer* const* renderers, size_t count,
                                       const ParticleCameraView& camera)
{
    dynamic_array<ParticleGeometryJob> jobs(MemLabel::TempAlloc);
    dynamic_array<ParticleGeometryRequest> requests(MemLabel::TempAlloc);
    dynamic_array<ParticleDrawPlacement> places(MemLabel::TempAlloc);
    // One placement per renderer at the same index, so both loops below can pair places[i] with
    // renderers[i].
    places.resize_initialized(count, ParticleDrawPlacement());
    PlanParticleGeometry(renderers, count, camera, jobs, requests, places.data());
    // The end of the furthest placement, particles and trails together. It is summed in 64 bits so
    // that a large total cannot wrap before the 32-bit test below. Example: offset 4096, stride 24
    // and 100 vertices end at byte 6496.
    uint64_t vertexBytes = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const ParticleDrawPlacement& place = places[i];
        // A negative job index means that the renderer has no geometry of that kind; its offsets
        // are then not looked at.
        if (place.job >= 0)
            vertexBytes = std::max(vertexBytes, place.vertexByteOffset + uint64_t(place.vertexStride) * place.vertexCount);
        if (place.trailJob >= 0)
            vertexBytes = std::max(vertexBytes, place.trailVertexByteOffset + uint64_t(sizeof(LineStripVertex)) *
                                                                              place.trailVertexCount);
    }
    DynamicVBOChunkHandle chunk;
    ScheduleParticleGeometry(device, jobs, requests, &chunk);
    for (size_t i = 0; i < count; ++i)
    {
        ParticleSystemRenderer& renderer = *renderers[i];
        const ParticleDrawPlacement& place = places[i];
        ParticleNodeData& data = renderer.drawData;
        // Reset before the test below, so a renderer that is skipped does not keep the placement
        // of an earlier camera.
        data = ParticleNodeData();
        // chunkVertexBytes has 32 bits, so a larger total leaves all renderers of this call
        // without draw data instead of storing a truncated size.
        if ((place.job < 0 && place.trailJob < 0) || !chunk.IsValid() || vertexBytes > 0xFFFFFFFFu)
            continue;
        data.chunk = chunk;
        data.chunkVertexBytes = static_cast<uint32_t>(vertexBytes);
        // Set ahead of the particle part because a renderer with trails alone needs it too:
        // AddParticleRenderNode and DrawParticleNodes both skip data with a particle count of
        // zero.
        data.particleCount = place.particleCount;
        if (place.trailJob >= 0)
        {
            data.trailVertexByteOffset = place.trailVertexByteOffset;
            data.trailVertexCount = place.trailVertexCount;
            data.trailIndexByteOffset = place.trailIndexByteOffset;
        }
        // With trails alone, or without a vertex format, the vertex stride stays at its reset
        // value. DrawParticleNodes tests it for zero in the particle pass and does not look at it
        // in the trail pass.
        if (place.job < 0 || renderer.vertexFormat == nullptr)
            continue;
        data.vertexByteOffset = place.vertexByteOffset;
        data.indexByteOffset = place.indexByteOffset;
        data.particleCount = place.particleCount;
        data.vertexStride = place.vertexStride;
        data.channelMask = renderer.vertexFormat->GetChannelMask();
        // The key becomes the node's batch word. For a default mesh layout the one built below has
        // its top bit set and so is never 0: channel mask 0x0B with stride 36 (0x24) gives
        // 0x80000B24.
        data.batchKey = renderer.vertexStreamsHash;
        // Default mesh layouts follow the first mesh's channels: they batch apart from the default
        // quad layout (key 0) and from mesh layouts of other channels.
        if (data.batchKey == 0 && place.meshBatches.count > 0)
            data.batchKey = 0x80000000u | (data.channelMask << 8) | (data.vertexStride & 0xFFu);
        data.declaration = renderer.vertexFormat->GetVertexDeclaration(data.channelMask, nullptr, false);
        data.meshBatches = place.meshBatches;
    }
}

namespace
{
// Appends a node's sub-draws to ranges; false (nothing appended) when its placement does not lie
// inside what the jobs filled or its indices pass the chunk's.
bool AppendNodeRanges(const ParticleNodeData& data, bool trails, dynamic_array<ParticleSubDraw>& scratch,
                      dynamic_array<DrawBuffersRange>& ranges)
{
    // scratch holds one node's sub-draws and is emptied for each node, while ranges keeps growing
    // over all nodes of the submission.
    scratch.clear();
    if (trails)
        AppendParticleTrailSubDraws(data, scratch);
    else if (data.meshBatches.count > 0)
        AppendParticleMeshSubDraws(data, scratch);
    else
        AppendParticleQuadSubDraws(data.vertexStride, data.vertexByteOffset, data.indexByteOffset, data.particleCount,
                                   scratch);
    // All sub-draws are checked before the first is appended; a node is therefore drawn whole or
    // not at all, and a refusal needs no rollback of ranges.
    for (const ParticleSubDraw& sub : scratch)
    {
        // Ends are exclusive and computed in 64 bits. With stride 24, offset 4800 and 400 vertices
        // the vertices end at byte 14400, which may equal chunkVertexBytes but not pass it.
        const uint64_t vertexEnd = sub.vertexByteOffset + uint64_t(sub.vertexCount) * sub.stride;
        // Indices are 16 bits wide, so the byte offset is halved to compare with the chunk's index
        // count: byte 1200 is index 600, and 600 more indices end at 1200.
        const uint64_t indexEnd = sub.indexByteOffset / sizeof(uint16_t) + uint64_t(sub.indexCount);
        // The offset must be a whole number of vertices because it is turned into a base vertex by
        // integer division; a remainder would be lost and shift every vertex read.
        if (sub.vertexByteOffset % sub.stride != 0 || vertexEnd > data.chunkVertexBytes ||
            indexEnd > data.chunk.indexCount)
            return false;
    }
    for (const ParticleSubDraw& sub : scratch)
    {
        DrawBuffersRange& range = ranges.emplace_back();
        range.topology = kPrimitiveTriangles;
        range.firstIndexByte = sub.indexByteOffset;
        range.indexCount = sub.indexCount;
        // The node's place in the chunk goes into the base vertex, here 4800 / 24 = 200, so its
        // 16-bit indices need not count from the start of the chunk.
        range.baseVertex = static_cast<int32_t>(sub.vertexByteOffset / sub.stride);
        range.firstVertex = 0;
        range.vertexCount = sub.vertexCount;
    }
    return true;
}
}  // namespace

namespace
{
// Used both to build the trail declaration and as the channel mask of the trail draw, so the two
// cannot disagree. The packed layout also has to match LineStripVertex, whose size is the stride
// of that draw.
constexpr uint32_t kTrailChannels =
    (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);

// The trails' packed layout: position, colour and one two-float texture channel (24 bytes).
VertexDeclaration* TrailDeclaration()
{
    // The default formats are copied into a local table, and the layout starts zeroed so that
    // channels outside the trail mask carry no leftover values.
    ChannelFormat formats[kVertexChannelCount];
    std::memcpy(formats, GetDefaultChannelFormats(), sizeof(formats));
    VertexChannelLayout layout = {};
    BuildPackedChannelLayout(kTrailChannels, formats, layout.channels);
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(layout);
    return format != nullptr ? format->GetVertexDeclaration(kTrailChannels, nullptr, false) : nullptr;
}
}  // namespace

// Joins the ranges of many nodes into one DrawChunk call and returns how many ranges it submitted,
// 0 when none could be drawn. A node that fails a test is left out without stopping the others.
int32_t DrawParticleNodes(GfxDevice& device, const ParticleNodeData* const* nodes, int32_t count, bool trails)
{
    // The geometry jobs end and the chunk is released before it is drawn.
    device.ReleaseSharedGeometryJobChunk();
    const ParticleNodeData* first = nullptr;
    dynamic_array<ParticleSubDraw> scratch(MemLabel::TempAlloc);
    dynamic_array<DrawBuffersRange> ranges(MemLabel::TempAlloc);
    for (int32_t i = 0; i < count; ++i)
    {
        const ParticleNodeData* data = nodes[i];
        // The particle pass needs a stride, and the trail pass at least three vertices, the fewest
        // that make a triangle. Null entries are allowed, since a node's typeData may have been
        // cleared.
        if (data == nullptr || data->particleCount == 0 || (trails ? data->trailVertexCount < 3 : data->vertexStride == 0) ||
            !data->chunk.IsValid() || data->chunk.vertexData == nullptr || data->chunk.indexData == nullptr)
            continue;
        // One submission draws from one chunk in one layout: the first drawn node's (trails share one).
        if (first != nullptr && (data->chunk.id != first->chunk.id || data->chunk.frame != first->chunk.frame ||
                                 (!trails && (data->vertexStride != first->vertexStride ||
                                              data->channelMask != first->channelMask))))
            continue;
        // first is set only by a node whose ranges were accepted, so a refused node cannot decide
        // the chunk and layout for those after it.
        if (AppendNodeRanges(*data, trails, scratch, ranges) && first == nullptr)
            first = data;
    }
    // Both tests are needed: a node without sub-draws is accepted and becomes first, yet adds no
    // range.
    if (first == nullptr || ranges.empty())
        return 0;
    // The vertices are drawn as the jobs wrote them, with no matrix per renderer; this is what
    // lets nodes of different renderers share one call.
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    if (trails)
        device.GetDynamicVBO().DrawChunk(first->chunk, kTrailChannels, sizeof(LineStripVertex), TrailDeclaration(),
                                         ranges.data(), static_cast<int32_t>(ranges.size()));
    else
        device.GetDynamicVBO().DrawChunk(first->chunk, first->channelMask, first->vertexStride, first->declaration,
                                         ranges.data(), static_cast<int32_t>(ranges.size()));
    return static_cast<int32_t>(ranges.size());
}

// Wraps the node in a list of one, so a single draw passes the same tests as a batch.
int32_t DrawParticleNodeData(GfxDevice& device, const ParticleNodeData& data, bool trails)
{
    const ParticleNodeData* one[1] = {&data};
    return DrawParticleNodes(device, one, 1, trails);
}

namespace
{
// The culling callback of this renderer type. It gathers the visible particle renderers, describes
// the camera to the geometry planner and fills their drawData for the node preparation that
// follows.
void PrepareVisibleParticleGeometry(const CullResults& results, const VisibleNodeReference* visible, int32_t count,
                                    Camera& camera, const Matrix4x4f& worldToCamera)
{
    if (!IsGfxDevice())
        return;
    dynamic_array<Renderer*> renderers(MemLabel::TempAlloc);
    CollectVisibleRenderers(results, visible, count, kRendererParticleSystem, renderers);
    if (renderers.empty())
        return;
    ParticleCameraView view;
    view.worldToCamera = worldToCamera;
    view.orthographic = camera.GetOrthographic();
    view.farClip = camera.GetFar();
    view.viewWidth = camera.GetFarPlaneWorldWidth();
    view.velocity = camera.GetVelocity();
    // The pointers are reinterpreted as an array, not converted one by one. This relies on the
    // collection returning only this renderer type and on Renderer lying at the start of
    // ParticleSystemRenderer.
    auto* const* particleRenderers = reinterpret_cast<ParticleSystemRenderer* const*>(renderers.data());
    PrepareParticleRenderersForCamera(CurrentGraphicsDevice(), particleRenderers, renderers.size(), view);
}

// The render loops pass the sub-mesh (the material slot) as the extra word; slot 1 draws the
// trails, as in the batch call.
void DrawParticleNode(RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t, uint32_t subMeshIndex)
{
    if (!IsGfxDevice())
        return;
    // typeData is null once CleanupParticleNode has run; such a node draws nothing.
    if (const auto* data = static_cast<const ParticleNodeData*>(queue.GetNode(nodeIndex).typeData))
        DrawParticleNodeData(CurrentGraphicsDevice(), *data, subMeshIndex == 1);
}

// Sorts the batch into particles and trails because the two use different vertex layouts and one
// submission can hold only one. Null typeData is passed along and skipped in DrawParticleNodes.
void DrawParticleNodeBatch(RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t, uint32_t)
{
    if (!IsGfxDevice())
        return;
    dynamic_array<const ParticleNodeData*> nodes(MemLabel::TempAlloc);
    dynamic_array<const ParticleNodeData*> trails(MemLabel::TempAlloc);
    nodes.reserve(static_cast<size_t>(batch.count));
    for (int32_t i = 0; i < batch.count; ++i)
    {
        // Material slot 1 draws the trails; the others draw the particles.
        const RenderNode& node = queue.GetNode(static_cast<size_t>(batch.nodeIndices[i]));
        const bool trail = batch.subMeshIndices != nullptr && batch.subMeshIndices[i] == 1;
        (trail ? trails : nodes).push_back(static_cast<const ParticleNodeData*>(node.typeData));
    }
    // All particles of the batch are drawn before all its trails, whatever their order in the
    // batch. An empty list returns 0 without a draw.
    DrawParticleNodes(CurrentGraphicsDevice(), nodes.data(), static_cast<int32_t>(nodes.size()));
    DrawParticleNodes(CurrentGraphicsDevice(), trails.data(), static_cast<int32_t>(trails.size()), true);
}

// Only drops the pointer. The data was constructed in page buffer memory and does not belong to
// the node, so it must not be deleted here.
void CleanupParticleNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    queue.GetNode(nodeIndex).typeData = nullptr;
}

// A first material slot whose material has no shader draws nothing.
bool FirstSlotHasShader(const RenderNode& node)
{
    return node.materialCount > 0 && node.materials != nullptr && node.materials[0].sharedMaterialData != nullptr &&
           node.materials[0].sharedMaterialData->m_SourceShader != nullptr;
}

// The thread is a template argument, so each variant is a plain function that can be passed to
// ForEachRenderNodeRunEntry without extra state.
template <bool kInJob>
void PrepareParticleNode(RenderNodePrepareJob& job, const SceneNode& entry)
{
    ParticleSystemRenderer& renderer = *static_cast<ParticleSystemRenderer*>(entry.renderer);
    AddParticleRenderNode(job, entry, renderer, renderer.drawData, kInJob);
}

void PrepareParticleRenderNodesOnMainThread(RenderNodePrepareJob& job)
{
    ForEachRenderNodeRunEntry(job, &PrepareParticleNode<false>);
}

void PrepareParticleRenderNodesInJob(RenderNodePrepareJob& job)
{
    ForEachRenderNodeRunEntry(job, &PrepareParticleNode<true>);
}
}  // namespace

// Writes into the slot at job.outputIndex and advances the index only at the very end. Each early
// return thus leaves the slot to be filled by the next entry.
void AddParticleRenderNode(RenderNodePrepareJob& job, const SceneNode& entry, BaseRenderer& renderer,
                           const ParticleNodeData& data, bool inJob)
{
    if (data.particleCount == 0 || !data.chunk.IsValid())
        return;
    RenderNode& node = job.nodes[job.outputIndex];
    const bool materials = FillPreparedRenderNode(job, entry, renderer, node, inJob);
    if (materials && !FirstSlotHasShader(node))
    {
        AbandonMeshRenderNode(node, job.references.tally);
        return;
    }
    // Memory is requested only for a node with materials, so null stands for either missing
    // materials or a failed append, and one branch gives up the node for both.
    void* memory = materials ? job.pageBuffer.Append(static_cast<uint32_t>(sizeof(ParticleNodeData))) : nullptr;
    if (memory == nullptr)
    {
        AbandonMeshRenderNode(node, job.references.tally);
        // Within a job the preparation is deferred; on the main thread the renderer simply gets no
        // node.
        if (inJob)
            DeferRenderNodePrepare(job);
        return;
    }
    // A copy is needed because the next camera's preparation overwrites the renderer's drawData,
    // while this node may still have to be drawn.
    node.typeData = new (memory) ParticleNodeData(data);
    node.typeWord = data.batchKey;
    // Nodes of one stream key batch: the render loop runs one batch call over consecutive nodes
    // with equal callbacks, flags and batch word.
    node.batchFlags |= kRenderNodeDynamicBatching;
    node.batchWord = data.batchKey;
    node.drawOne = &DrawParticleNode;
    node.drawBatch = &DrawParticleNodeBatch;
    node.cleanup = &CleanupParticleNode;
    ++job.outputIndex;
}

// Connects the two stages: the culling callback fills drawData, and the two prepare callbacks, for
// the main thread and for jobs, turn it into nodes.
void RegisterParticleRendererType()
{
    RegisterRendererTypeCullingCallbacks(kRendererParticleSystem, nullptr, &PrepareVisibleParticleGeometry);
    RegisterRendererTypeCallbacks(kRendererParticleSystem, &PrepareParticleRenderNodesOnMainThread,
                                  &PrepareParticleRenderNodesInJob);
}

// Registers null over the same callbacks, so every callback set at registration has to be cleared
// here too.
void UnregisterParticleRendererType()
{
    RegisterRendererTypeCullingCallbacks(kRendererParticleSystem, nullptr, nullptr);
    RegisterRendererTypeCallbacks(kRendererParticleSystem, nullptr, nullptr);
}
