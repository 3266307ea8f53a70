/*
 * Draws the nodes of line and trail renderers from vertex chunks that geometry jobs have filled.
 * The two callbacks fetch nodes from the queue and pass them to DrawLineNode, which ends the jobs,
 * checks the node's slice against its chunk and issues one strip. Installing sets both callbacks,
 * and removing sets them back to null.
 */
#include "Runtime/BatchRendering/LineNodeDrawing.h"

#include <cstring>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/LineGeometryJobs.h"
#include "Runtime/Graphics/LineStripGeometry.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/VertexData/DynamicVBO.h"

namespace
{
constexpr uint32_t kLineDrawChannels =
    (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);

// Packs the default formats of the three channels into one layout, which has to agree with
// LineStripVertex because the draw takes its stride from that type. Null when the manager gives no
// format.
VertexDeclaration* LineDrawDeclaration()
{
    ChannelFormat formats[kVertexChannelCount];
    std::memcpy(formats, GetDefaultChannelFormats(), sizeof(formats));
    VertexChannelLayout layout = {};
    BuildPackedChannelLayout(kLineDrawChannels, formats, layout.channels);
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(layout);
    return format != nullptr ? format->GetVertexDeclaration(kLineDrawChannels, nullptr, false) : nullptr;
}
}  // namespace

bool DrawLineNode(GfxDevice& device, const RenderNode& node)
{
    const LineNodeData* data = static_cast<const LineNodeData*>(node.typeData);
    if (data == nullptr || data->vertexCount == 0)
        return false;
    // The geometry jobs end and the chunk is released before it is drawn.
    device.ReleaseSharedGeometryJobChunk();
    // The draw counts in whole vertices: at 24 bytes each, offset 240 is vertex 10, while offset
    // 250 falls inside a vertex and is refused.
    if (!data->chunk.IsValid() || data->vertexByteOffset % sizeof(LineStripVertex) != 0)
        return false;
    // The sum below is made in 64 bits, so a large first and count cannot wrap to a small number
    // and pass the test.
    const uint32_t first = data->vertexByteOffset / sizeof(LineStripVertex);
    // Every job of the chunk has the 24-byte stride, so the chunk counts 24-byte vertices.
    if (static_cast<uint64_t>(first) + data->vertexCount > data->chunk.vertexCount)
        return false;
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangleStrip;
    range.firstVertex = first;
    range.vertexCount = data->vertexCount;
    // The vertices are in world space already.
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    device.GetDynamicVBO().DrawChunk(data->chunk, kLineDrawChannels, sizeof(LineStripVertex), LineDrawDeclaration(), &range, 1);
    return true;
}

namespace LineNode
{
void Draw(RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t, uint32_t)
{
    if (!IsGfxDevice())
        return;
    DrawLineNode(CurrentGraphicsDevice(), queue.GetNode(nodeIndex));
}

void DrawBatch(RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t, uint32_t)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = CurrentGraphicsDevice();
    // A refused node's false is ignored, so the rest of the run still draws.
    for (int32_t i = 0; i < batch.count; ++i)
        DrawLineNode(device, queue.GetNode(static_cast<size_t>(batch.nodeIndices[i])));
}
}  // namespace LineNode

void InstallLineNodeDrawCallbacks()
{
    SetLineRenderNodeDrawCallbacks(&LineNode::Draw, &LineNode::DrawBatch);
}

void RemoveLineNodeDrawCallbacks()
{
    SetLineRenderNodeDrawCallbacks(nullptr, nullptr);
}
