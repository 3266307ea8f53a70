#pragma once
// MeshRenderer: draws the mesh its game object's MeshFilter names with the renderer's materials.
// It keeps the resolved mesh (and the optional mesh of additional vertex streams) and links itself
// into their user lists, so it hears of their changes ("OnDidModifyMesh", "OnDidModifyMeshBounds")
// and destruction ("OnDidModifyMeshDelete"); per frame it becomes render nodes (renderer type 1)
// whose type data is a MeshNodeData holding references on the mesh's shared records, so drawing works
// after the mesh changed or died.
//
// Persistent layout: the Renderer's, then "m_AdditionalVertexStreams" (PPtr<Mesh>).
// Mesh pointers, user lists and messages are main-thread only; the job node callback never uploads.
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/RenderLoop/RenderNode.h"

struct RenderNodePrepareJob;

class MeshRenderer : public Renderer
{
    VEXRA_DECLARE_OBJECT_CLASS(MeshRenderer, Renderer)
public:
    MeshRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~MeshRenderer() override;

    static ClassID GetClassIDStatic() { return 23; }

    void MainThreadCleanup() override;
    // The renderer's awake, then UpdateCachedMesh.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The node of the single path: no mesh gives -1; otherwise the mesh is uploaded when dirty,
    // the base node made, and the mesh's type data and callbacks attached.
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeAddRequest& request) override;

    void SetSharedMeshID(int32_t meshInstanceID);
    int32_t GetSharedMeshID() const { return m_MeshID; }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    Mesh* GetAdditionalVertexStreamsMesh() const { return m_CachedAdditionalStreams; }
    void SetAdditionalVertexStreams(PPtr<Mesh> mesh);
    // The cached mesh's instance id while statically batched, else 0.
    int32_t GetStaticBatchMeshID() const;
    // Resolves both meshes, relinks the user nodes of those that changed and updates the bounds.
    void UpdateCachedMesh();
    // The local bounds from the mesh (or from its static-batch sub-meshes); zero without a mesh.
    void UpdateLocalBounds();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static void InitializeClass();
    static void CleanupClass();

private:
    static void OnMeshChanged(Object* receiver, int32_t, MessageData&);
    static void OnMeshDeleted(Object* receiver, int32_t, MessageData&);

    Mesh* m_CachedMesh = nullptr;
    Mesh* m_CachedAdditionalStreams = nullptr;
    MeshUserNode m_MeshNode;
    MeshUserNode m_AdditionalStreamsNode;
    int32_t m_MeshID = 0;
    PPtr<Mesh> m_AdditionalVertexStreams;
};

template <class TransferFunction>
void MeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AdditionalVertexStreams, "m_AdditionalVertexStreams", static_cast<TransferMetaFlags>(1));
}

// A mesh renderer's node carries a MeshNodeData (Mesh.h) as its typeData. The nodes' draw callbacks
// come with the batch drawing the render loops install at start-up (MeshNodeDrawing.h); until then
// they stay null (the node's cleanup, which releases the MeshNodeData, is always set).
void SetMeshRenderNodeDrawCallbacks(RenderNodeDrawOneCallback drawOne, RenderNodeDrawBatchCallback drawBatch);
// The mesh part of a node (mesh and skinned mesh renderers): a MeshNodeData from the page buffer
// (its references counted in tally, stream 0 replaced by replacementStream when given), the mesh
// nodes' callbacks and batching flags. False when the page buffer is full.
struct PageBuffer;
bool AttachMeshRenderNodeData(int32_t rendererInstanceID, Mesh& mesh, const Mesh* additionalStreams,
                              SharedMeshRenderingData* replacementStream, RenderNode& node, PageBuffer& buffer,
                              ThreadSharedReferenceTally& tally);
// Releases what a node slot took (materials, property block) when the slot is given up.
void AbandonMeshRenderNode(RenderNode& node, ThreadSharedReferenceTally& tally);

// The common part of a node made by node preparation: the base fields, the probes when the
// preparation asks for them, the materials (in a job only ready ones). False when the materials
// could not be filled (the caller abandons the node).
struct SceneNode;
bool FillPreparedRenderNode(RenderNodePrepareJob& job, const SceneNode& entry, BaseRenderer& renderer, RenderNode& node,
                            bool inJob);

// The renderer-type callbacks of type 1 (registered by the class's initialisation).
void PrepareMeshRenderNodesOnMainThread(RenderNodePrepareJob& job);
void PrepareMeshRenderNodesInJob(RenderNodePrepareJob& job);
