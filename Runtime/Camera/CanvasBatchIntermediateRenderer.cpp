/*
 * Turns one canvas batch into a render node that can still be drawn after the batch's renderer is
 * gone. Create links a renderer into the canvas's list and hands it to a camera or scene list,
 * AddSubBatch fills it, and AddAsRenderNode copies its buffers, stride and sub-batches into the
 * request's page buffer, where the draw and clean-up callbacks find them. Sheet references are
 * taken once for the renderer and once more for each node, and each side gives back its own.
 * Sub-batches have to be added before the node is made, since the node keeps a snapshot.
 */
#include "Runtime/Camera/CanvasBatchIntermediateRenderer.h"

#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

namespace
{
// What a node of a batch renderer draws: its own references on the sheets of the copied
// sub-batches (in the same page right after this record).
struct CanvasBatchNodeData
{
    // Both buffers are uncounted, unlike the sheets, so they must stay alive until the node has
    // been drawn.
    GfxBuffer* vertexBuffer;
    GfxBuffer* indexBuffer;
    int32_t vertexStride;
    VertexDeclaration* declaration;
    uint32_t subBatchCount;

    // The array begins right behind the record, so the block must hold the record plus
    // subBatchCount sub-batches, which is the size AddAsRenderNode reserves.
    CanvasBatchIntermediateRenderer::SubBatch* SubBatches()
    {
        return reinterpret_cast<CanvasBatchIntermediateRenderer::SubBatch*>(this + 1);
    }
};

void DrawCanvasBatchNode(RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t, uint32_t)
{
    auto* data = static_cast<CanvasBatchNodeData*>(queue.GetNode(nodeIndex).typeData);
    if (data == nullptr || data->vertexBuffer == nullptr || data->indexBuffer == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    VertexStreamSource stream;
    stream.buffer = data->vertexBuffer;
    stream.stride = static_cast<uint32_t>(data->vertexStride);
    for (uint32_t i = 0; i < data->subBatchCount; ++i)
    {
        const CanvasBatchIntermediateRenderer::SubBatch& sub = data->SubBatches()[i];
        if (sub.sheet != nullptr)
            device.SetShaderPropertiesCopied(*sub.sheet);
        device.DrawBuffers(data->indexBuffer, &stream, 1, &sub.range, 1, data->declaration);
    }
}

void CleanupCanvasBatchNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    auto* data = static_cast<CanvasBatchNodeData*>(node.typeData);
    if (data != nullptr)
        for (uint32_t i = 0; i < data->subBatchCount; ++i)
            if (data->SubBatches()[i].sheet != nullptr)
                data->SubBatches()[i].sheet->Release();
    // With the pointer cleared, a second clean-up finds no sheets to release twice. The record's
    // memory is part of the page buffer and is not freed here.
    node.typeData = nullptr;
}
}  // namespace

uint32_t CanvasBatchIntermediateRenderer::MakeSortKey(int32_t sortingLayerValue, int32_t sortingOrder)
{
    // Flipping bit 31 lets signed layers compare in order as unsigned numbers: layer -1 with order
    // 0 gives 0x7FFF8000, below layer 0's 0x80008000. The order must lie in -32768..32767, or its
    // bits run into the layer half.
    const uint32_t layer = (static_cast<uint32_t>(sortingLayerValue) << 16) ^ 0x80000000u;
    return layer | static_cast<uint32_t>(sortingOrder + 32768);
}

CanvasBatchIntermediateRenderer::CanvasBatchIntermediateRenderer() : m_SubBatches(MemLabel::Renderer) {}

CanvasBatchIntermediateRenderer* CanvasBatchIntermediateRenderer::Create(
    CanvasBatchRendererList* list, GfxBuffer* vertexBuffer, VertexDeclaration* declaration, int32_t vertexStride,
    GfxBuffer* indexBuffer, const Matrix4x4f& matrix, int32_t batchNumber, const AABB& localBounds, int32_t materialID,
    int32_t layer, uint32_t sortKey, Camera* camera)
{
    auto* renderer = VEXRA_NEW(CanvasBatchIntermediateRenderer, MemLabel::Renderer)();
    // The renderer goes in at the head, so the list runs from newest to oldest. Its m_Previous
    // stays null, which is how Unlink recognises the head.
    if (list != nullptr)
    {
        renderer->m_List = list;
        renderer->m_Next = list->head;
        if (list->head != nullptr)
            list->head->m_Previous = renderer;
        list->head = renderer;
    }
    renderer->m_VertexBuffer = vertexBuffer;
    renderer->m_IndexBuffer = indexBuffer;
    renderer->m_VertexStride = vertexStride;
    renderer->m_VertexDeclaration = declaration;
    renderer->m_BatchNumber = batchNumber;
    renderer->m_SortKey = sortKey;
    renderer->m_OrderGroupWord = kNoOrderGroup;
    renderer->Initialize(matrix, localBounds, PPtr<Material>::FromInstanceID(materialID), layer, 0, false);
    if (camera != nullptr)
        camera->GetIntermediateRenderers().Add(renderer);
    else
        GetRendererScene().GetIntermediateRenderers().Add(renderer);
    return renderer;
}

CanvasBatchIntermediateRenderer::~CanvasBatchIntermediateRenderer()
{
    ReleaseResources();
    Unlink();
}

void CanvasBatchIntermediateRenderer::Unlink()
{
    if (m_List == nullptr)
        return;
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else
        m_List->head = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
    // A null m_List makes a later call return at once, so the destructor can follow ReleaseAll.
    // Until then the list object must outlive its renderers, because unlinking writes to its head.
    m_List = nullptr;
    m_Previous = m_Next = nullptr;
}

void CanvasBatchIntermediateRenderer::AddSubBatch(const DrawBuffersRange& range, ShaderPropertySheet* sheet)
{
    if (sheet != nullptr)
        sheet->Retain();
    m_SubBatches.push_back(SubBatch{range, sheet});
}

void CanvasBatchIntermediateRenderer::ReleaseResources()
{
    for (SubBatch& sub : m_SubBatches)
        if (sub.sheet != nullptr)
            sub.sheet->Release();
    m_SubBatches.clear_dealloc();
    // Null buffers make AddAsRenderNode refuse, so a renderer still held by its owning list adds
    // no further nodes.
    m_VertexBuffer = nullptr;
    m_IndexBuffer = nullptr;
}

void CanvasBatchIntermediateRenderer::ReleaseAll(CanvasBatchRendererList& list)
{
    while (list.head != nullptr)
    {
        // Unlink moves the head on to the next renderer, which is what ends the loop. The renderer
        // is not deleted, as its owning list still holds it.
        CanvasBatchIntermediateRenderer* renderer = list.head;
        renderer->ReleaseResources();
        renderer->Unlink();
    }
}

int32_t CanvasBatchIntermediateRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeAddRequest& request)
{
    // Tested before the base call, so a batch that cannot be drawn leaves no node in the queue.
    if (m_SubBatches.empty() || m_VertexBuffer == nullptr || m_IndexBuffer == nullptr || request.pageBuffer == nullptr)
        return -1;
    const int32_t index = IntermediateRenderer::AddAsRenderNode(queue, request);
    if (index < 0)
        return index;
    const uint32_t bytes =
        static_cast<uint32_t>(sizeof(CanvasBatchNodeData) + sizeof(SubBatch) * m_SubBatches.size());
    void* memory = request.pageBuffer->Append(bytes);
    RenderNode& node = queue.GetNode(static_cast<size_t>(index));
    // Only the low 16 bits survive: batch number 65537 would become 1.
    node.canvasOrder = static_cast<uint16_t>(m_BatchNumber);
    if (memory == nullptr)
        return index;   // no room: the node draws nothing
    auto* data = new (memory) CanvasBatchNodeData{m_VertexBuffer, m_IndexBuffer, m_VertexStride, m_VertexDeclaration,
                                                  static_cast<uint32_t>(m_SubBatches.size())};
    for (size_t i = 0; i < m_SubBatches.size(); ++i)
    {
        // The plain copy does not count the sheet, so the node takes its own reference below;
        // CleanupCanvasBatchNode gives it back.
        data->SubBatches()[i] = m_SubBatches[i];
        if (m_SubBatches[i].sheet != nullptr)
            m_SubBatches[i].sheet->Retain();
    }
    node.typeData = data;
    node.drawOne = &DrawCanvasBatchNode;
    node.cleanup = &CleanupCanvasBatchNode;
    return index;
}
