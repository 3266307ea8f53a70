#pragma once
// One batch of a canvas drawn by a camera for one frame: an intermediate renderer (type 9) whose
// node draws its sub-batches (a property sheet and a range each) from the canvas's shared vertex
// and index buffers.
//
//     CanvasBatchRendererList& list = canvas.GetBatchRenderers();
//     auto* r = CanvasBatchIntermediateRenderer::Create(&list, vb, declaration, stride, ib, matrix,
//                                                      batchNumber, localBounds, materialID, layer, &camera);
//     r->AddSubBatch(item.range, item.sheet);     // the sheet gains a reference
//     ...                                         // the camera's list deletes it after the render
//     CanvasBatchIntermediateRenderer::ReleaseAll(list);   // the canvas's geometry goes away
//
// Ownership: the camera's list (or, without a camera, the renderer scene's global list) owns the
// renderer; each sub-batch holds one reference on its sheet and each node made from the renderer
// its own references, so a node outlives the renderer. The buffers stay the canvas's: a canvas
// that frees them first tells every renderer of its list to drop them (ReleaseAll), and a renderer
// without buffers or sub-batches makes no node. Main thread only.
#include <cstdint>

#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Camera;
class ShaderPropertySheet;
class VertexDeclaration;
class CanvasBatchIntermediateRenderer;

// The head of a canvas's list of the batch renderers made from it this frame.
struct CanvasBatchRendererList
{
    CanvasBatchIntermediateRenderer* head = nullptr;
};

class CanvasBatchIntermediateRenderer : public IntermediateRenderer
{
public:
    struct SubBatch
    {
        DrawBuffersRange range;
        ShaderPropertySheet* sheet;   // counted, may be null
    };

    // Made for `camera` (its list owns it; null: the renderer scene's global list), linked into
    // `list` when given. The layer is cut to 0..31; the sort key and order-group word are the
    // canvas's (sortKey: the low 32 bits of its sorting value).
    static CanvasBatchIntermediateRenderer* Create(CanvasBatchRendererList* list, GfxBuffer* vertexBuffer,
                                                   VertexDeclaration* declaration, int32_t vertexStride,
                                                   GfxBuffer* indexBuffer, const Matrix4x4f& matrix,
                                                   int32_t batchNumber, const AABB& localBounds, int32_t materialID,
                                                   int32_t layer, uint32_t sortKey, Camera* camera);
    ~CanvasBatchIntermediateRenderer() override;

    void AddSubBatch(const DrawBuffersRange& range, ShaderPropertySheet* sheet);
    // Drops the buffers and every sub-batch (the canvas's geometry goes away).
    void ReleaseResources();
    // ReleaseResources on every renderer of the list, which is emptied.
    static void ReleaseAll(CanvasBatchRendererList& list);

    // No node without sub-batches or buffers; else the base node with the batch number as its
    // canvas order, its draw data in the page buffer and the draw and clean-up callbacks.
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeAddRequest& request) override;

    int32_t GetBatchNumber() const { return m_BatchNumber; }
    size_t GetSubBatchCount() const { return m_SubBatches.size(); }
    const SubBatch& GetSubBatch(size_t index) const { return m_SubBatches[index]; }
    GfxBuffer* GetVertexBuffer() const { return m_VertexBuffer; }

    // The 32-bit sort key of a canvas: (layer value × 65536 with bit 31 flipped) | (order + 32768).
    static uint32_t MakeSortKey(int32_t sortingLayerValue, int32_t sortingOrder);

private:
    CanvasBatchIntermediateRenderer();
    void Unlink();

    GfxBuffer* m_VertexBuffer = nullptr;
    GfxBuffer* m_IndexBuffer = nullptr;
    int32_t m_VertexStride = 0;
    VertexDeclaration* m_VertexDeclaration = nullptr;
    int32_t m_BatchNumber = 0;
    dynamic_array<SubBatch> m_SubBatches;
    CanvasBatchRendererList* m_List = nullptr;
    CanvasBatchIntermediateRenderer* m_Previous = nullptr;
    CanvasBatchIntermediateRenderer* m_Next = nullptr;
};
