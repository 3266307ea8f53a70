/*
 * Draws sprite nodes by writing their vertices, already in world space with colour and flips
 * applied, into a chunk of the device's dynamic vertex buffer and drawing it with an identity
 * world matrix. The batch callback either hands the whole batch to the instanced path or cuts it
 * into runs within the vertex and index limits; the single-node callback passes a run of one.
 * Outside the instanced path a node's property block is applied before drawing, since the run sets
 * no material values itself. Chunk work keeps a fixed order: count, get, fill, release, draw.
 */
#include "Runtime/BatchRendering/SpriteNodeDrawing.h"

#include <cstring>

#include "Runtime/BatchRendering/TransformVerticesStrided.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/SpriteRenderer.h"
#include "Runtime/BatchRendering/MeshBatchDrawing.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Meshes/SharedMeshData.h"
#include "Runtime/Meshes/SharedMeshRenderingData.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/VertexData/DynamicVBO.h"

namespace
{
// Sprite vertices as stored (position and texture coordinate) and the channels always drawn
// (position, colour, texture coordinate).
constexpr uint32_t kSpriteSourceStride = 20;
constexpr uint32_t kSpriteDrawChannels =
    (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);
// A run's limits: the first node's vertices, the run's vertices and indices.
constexpr uint32_t kFirstNodeVertices = 300, kRunVertices = 65535, kRunIndices = 32000;

// The cast is unchecked and callers dereference the result at once, so the index must name a node
// whose typeData holds a SpriteNodeData.
const SpriteNodeData* NodeData(const RenderNodeQueue& queue, int32_t index)
{
    return static_cast<const SpriteNodeData*>(queue.GetNode(static_cast<size_t>(index)).typeData);
}

// The node's mesh as drawn: its vertex count, and whether it is the stored sprite layout.
bool IsDrawable(const SpriteNodeData& data)
{
    // The fill loop reads 12 bytes of position and then 8 of texture coordinate at fixed offsets,
    // so a mesh with another stride or channel set has to be turned away here.
    const VertexData& vertices = data.meshData->m_VertexData;
    return vertices.GetVertexCount() != 0 && vertices.GetDataPtr() != nullptr && data.meshData->GetIndexCount() != 0 &&
           vertices.GetStream(0).stride == kSpriteSourceStride &&
           vertices.GetChannelMask() == ((1u << kVertexChannelPosition) | (1u << kVertexChannelTexCoord0));
}

VertexDeclaration* SpriteDrawDeclaration(uint32_t channels)
{
    ChannelFormat formats[kVertexChannelCount];
    std::memcpy(formats, GetDefaultChannelFormats(), sizeof(formats));
    VertexChannelLayout layout = {};
    BuildPackedChannelLayout(channels, formats, layout.channels);
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(layout);
    return format != nullptr ? format->GetVertexDeclaration(channels, nullptr, false) : nullptr;
}
// Colour and flips are in the vertices: the shader's own values are neutral.
void SetNeutralSpriteProperties(GfxDevice& device)
{
    // The name lookups run on the first call and their ids are kept for later ones.
    static const int32_t s_RendererColor = ShaderPropertyName::Find("_RendererColor");
    static const int32_t s_Flip = ShaderPropertyName::Find("_Flip");
    ShaderPropertySheet sheet(MemLabel::TempAlloc);
    sheet.SetVector(s_RendererColor, Vector4f(1, 1, 1, 1));
    sheet.SetVector(s_Flip, Vector4f(1, 1, 0, 0));
    device.SetShaderPropertiesCopied(sheet);
}
}  // namespace

bool SetupSpriteDrawStreams(const SpriteNodeData& data, uint32_t wantedChannels, MeshBuffers& out)
{
    // Cleared before the checks, so that a false return from them leaves no streams of an earlier
    // call in out.
    out = MeshBuffers();
    if (data.renderingData == nullptr || data.meshData == nullptr || data.renderingData->GetVertexFormat() == nullptr ||
        data.meshData->m_VertexData.GetVertexCount() == 0)
        return false;
    // The mesh records' own buffer lookup, over the node's references (nothing uploads).
    MeshNodeData view;
    view.meshData = data.meshData;
    view.renderingData = data.renderingData;
    return view.GetMeshBuffers(wantedChannels, out) && (out.indexBuffer != nullptr || out.streamCount != 0);
}

SpriteInstanceValues QuerySpriteNodeValues(const RenderNode& node)
{
    SpriteInstanceValues values;
    // typeData is untyped, so the clean-up callback serves as the type check: a node with another
    // clean-up, or with no data, gets the default values and is not cast.
    if (node.cleanup != &CleanupSpriteNode || node.typeData == nullptr)
        return values;
    const SpriteNodeData& data = *static_cast<const SpriteNodeData*>(node.typeData);
    values.color = data.color;
    values.flipX = data.flipX;
    values.flipY = data.flipY;
    return values;
}

bool DrawSpriteRun(GfxDevice& device, RenderNodeQueue& queue, const int32_t* nodeIndices, int32_t count,
                   uint32_t wantedChannels)
{
    // A wanted normal or tangent is written as a constant (sprites store none).
    const bool normal = (wantedChannels & (1u << kVertexChannelNormal)) != 0;
    const bool tangent = (wantedChannels & (1u << kVertexChannelTangent)) != 0;
    const uint32_t channels =
        kSpriteDrawChannels | (normal ? 1u << kVertexChannelNormal : 0u) | (tangent ? 1u << kVertexChannelTangent : 0u);
    const uint32_t constants = (normal ? kStridedConstantNormal : 0u) | (tangent ? kStridedConstantTangent : 0u);
    // One stride is used to get the chunk and to draw it, so it has to be worked out from the same
    // normal, tangent and colour choices as the flags given to the vertex writer.
    const uint32_t stride = GetStridedVertexSize(normal, tangent, 8, constants | kStridedConstantColor);
    uint32_t vertices = 0, indices = 0;
    // The chunk is requested with exact totals, so the nodes are counted first. Both loops skip
    // nodes by the same IsDrawable test; if the tests differed, the second loop could write past
    // the chunk.
    for (int32_t i = 0; i < count; ++i)
    {
        const SpriteNodeData& data = *NodeData(queue, nodeIndices[i]);
        if (!IsDrawable(data))
            continue;
        vertices += data.meshData->m_VertexData.GetVertexCount();
        indices += data.meshData->GetIndexCount();
    }
    if (vertices == 0)
        return false;
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    if (!vbo.GetChunk(stride, vertices, indices, kPrimitiveTriangles, &chunk))
        return false;
    uint8_t* out = static_cast<uint8_t*>(chunk.vertexData);
    uint16_t* outIndices = chunk.indexData;
    uint32_t base = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const RenderNode& node = queue.GetNode(static_cast<size_t>(nodeIndices[i]));
        const SpriteNodeData& data = *static_cast<const SpriteNodeData*>(node.typeData);
        if (!IsDrawable(data))
            continue;
        const VertexData& source = data.meshData->m_VertexData;
        const uint8_t* first = source.GetDataPtr() + source.GetStream(0).offset;
        // The mirror bits differ from node to node, so the flags are put together inside the loop
        // while the constants stay the same for the whole run.
        const uint32_t flags = constants | kStridedConstantColor | kStridedNegativeConstants |
                               (data.flipX ? kStridedMirrorX : 0u) | (data.flipY ? kStridedMirrorY : 0u);
        const ColorRGBA32 color = ConvertSpriteColor(data.color, false);
        uint32_t packed;
        std::memcpy(&packed, &color, 4);
        out = TransformVerticesStrided(out, node.worldMatrix, source.GetVertexCount(), first, -1, -1, kSpriteSourceStride,
                                       first + 12, kSpriteSourceStride, 8, flags, packed);
        const uint16_t* in = data.meshData->GetIndices();
        // Each mesh numbers its vertices from 0, so its indices are moved past the vertices
        // already written: after a first sprite of 4 vertices, index 2 of the second becomes 6.
        for (uint32_t k = 0; k < data.meshData->GetIndexCount(); ++k)
            *outIndices++ = static_cast<uint16_t>(in[k] + base);
        base += source.GetVertexCount();
    }
    // The counts written equal the counts requested, since both loops passed over the same nodes.
    vbo.ReleaseChunk(chunk, vertices, indices);
    // The vertices are in world space already.
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    vbo.DrawChunk(chunk, channels, stride, SpriteDrawDeclaration(channels), nullptr, 0);
    return true;
}

namespace SpriteNode
{
void Draw(RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t passChannels, uint32_t)
{
    if (!IsGfxDevice())
        return;
    const int32_t index = static_cast<int32_t>(nodeIndex);
    GfxDevice& device = CurrentGraphicsDevice();
    // The renderer's own values (its sprite's texture) first.
    if (const ShaderPropertySheet* block = queue.GetNode(nodeIndex).propertyBlock)
        device.SetShaderPropertiesShared(*block);
    // The local index stands in for a one-entry node array and is needed just for this call.
    DrawSpriteRun(device, queue, &index, 1, passChannels);
}

void DrawBatch(RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t passChannels, uint32_t)
{
    if (!IsGfxDevice() || batch.count <= 0)
        return;
    GfxDevice& device = CurrentGraphicsDevice();
    if (batch.instancing != nullptr && batch.instancing->maxInstances > 0)
    {
        // subMeshIndices stays null, so each node of the run draws sub-mesh 0.
        MeshBatchRun run;
        run.queue = &queue;
        run.nodeIndices = batch.nodeIndices;
        run.count = batch.count;
        run.channelMask = passChannels != 0 ? passChannels : kSpriteDrawChannels;
        run.instancing = batch.instancing;
        run.passWord = passChannels;
        RenderInstancedSprites(device, *batch.instancing, run, &QuerySpriteNodeValues);
        return;
    }
    // The first node's own values (its sprite's texture), then the neutral colour and flip.
    if (const ShaderPropertySheet* block = queue.GetNode(static_cast<size_t>(batch.nodeIndices[0])).propertyBlock)
        device.SetShaderPropertiesShared(*block);
    SetNeutralSpriteProperties(device);
    int32_t start = 0;
    while (start < batch.count)
    {
        // A first node small enough to batch starts a run that grows while the totals keep within
        // the limits; a larger one is drawn alone.
        const SpriteNodeData& first = *NodeData(queue, batch.nodeIndices[start]);
        uint32_t vertices = first.meshData->m_VertexData.GetVertexCount(), indices = first.meshData->GetIndexCount();
        int32_t end = start + 1;
        // Doubled indices below 64000 means fewer than 32,000 indices. A first node over either
        // limit leaves end at start + 1 and so forms a run by itself.
        if (vertices <= kFirstNodeVertices && indices * 2 < 64000)
            while (end < batch.count)
            {
                const SpriteNodeData& next = *NodeData(queue, batch.nodeIndices[end]);
                const uint32_t v = next.meshData->m_VertexData.GetVertexCount(), n = next.meshData->GetIndexCount();
                // At 65,535 vertices the highest moved index is 65,534, which still fits in 16
                // bits. For quads of 4 vertices and 6 indices the index limit comes first: 5,333
                // quads make 31,998 indices, and the next would make 32,004.
                if (vertices + v > kRunVertices || indices + n > kRunIndices)
                    break;
                vertices += v;
                indices += n;
                ++end;
            }
        DrawSpriteRun(device, queue, batch.nodeIndices + start, end - start, passChannels);
        // end is at least start + 1, so the loop moves on even when the run drew nothing.
        start = end;
    }
}
}  // namespace SpriteNode

void InstallSpriteNodeDrawCallbacks()
{
    SetSpriteRenderNodeDrawCallbacks(&SpriteNode::Draw, &SpriteNode::DrawBatch);
}

void RemoveSpriteNodeDrawCallbacks()
{
    SetSpriteRenderNodeDrawCallbacks(nullptr, nullptr);
}
