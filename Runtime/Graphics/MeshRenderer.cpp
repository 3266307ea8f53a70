/*
 * Resolves a renderer's mesh ids to cached pointers, keeps its local bounds in step with them, and
 * turns the cached meshes into render nodes. Every id change goes through UpdateCachedMesh, which
 * links the renderer into the mesh's user list so that change and delete messages come back here.
 * Nodes are made by main-thread preparation, by job preparation or singly by AddAsRenderNode; all
 * three fill the base fields first and then attach a MeshNodeData, which the node's cleanup
 * releases. Jobs defer whatever needs an upload.
 */
#include "Runtime/Graphics/MeshRenderer.h"

#include <algorithm>
#include <new>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/RendererTransformSync.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(MeshRenderer)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(MeshRenderer)

namespace
{
// Copied into each node as it is attached, so installing other callbacks later does not alter
// nodes already made.
RenderNodeDrawOneCallback s_DrawOne = nullptr;
RenderNodeDrawBatchCallback s_DrawBatch = nullptr;

Mesh* ResolveMesh(int32_t instanceID)
{
    return PPtr<Mesh>::FromInstanceID(instanceID).Get();
}

// Null counts as not dirty, which lets callers pass the optional additional-streams mesh without
// checking it.
bool IsDirty(const Mesh* mesh)
{
    return mesh != nullptr && (mesh->GetStateFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty)) != 0;
}

void UploadIfDirty(Mesh* mesh)
{
    if (IsDirty(mesh))
        mesh->CreateGpuBuffers();
}

void CleanupMeshNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    if (node.typeData != nullptr)
        static_cast<MeshNodeData*>(node.typeData)->Release(queue.GetReleaseTally());
    // Cleared so that a second cleanup of the same node cannot release the references twice.
    node.typeData = nullptr;
}

bool AttachMeshNodeData(const MeshRenderer& renderer, Mesh& mesh, RenderNode& node, PageBuffer& buffer,
                        ThreadSharedReferenceTally& tally)
{
    return AttachMeshRenderNodeData(renderer.GetInstanceID(), mesh, renderer.GetAdditionalVertexStreamsMesh(), nullptr, node,
                                    buffer, tally);
}

void AbandonNode(RenderNode& node, ThreadSharedReferenceTally& tally)
{
    AbandonMeshRenderNode(node, tally);
}

}  // namespace

// The result reflects the materials alone. On false the node may already hold materials or a
// property block, so the caller has to abandon it.
bool FillPreparedRenderNode(RenderNodePrepareJob& job, const SceneNode& entry, BaseRenderer& renderer, RenderNode& node,
                            bool inJob)
{
    BaseRenderer::FillRenderNode(renderer, node, GetRenderNodeLODFade(job, entry), entry.layer);
    if ((GetRenderNodePrepareFlags(job) & kRenderNodePrepareLightProbes) != 0)
        BaseRenderer::FillRenderNodeProbes(renderer, GetRenderNodeLightProbeContext(job), node);
    return inJob ? BaseRenderer::FillMaterialsForJob(renderer, job.pageBuffer, node, job.references)
                 : BaseRenderer::FillRenderNodeMaterials(renderer, job.pageBuffer, node);
}

namespace
{
// The steps both type-1 callbacks share; in a job materials count only when ready and dirty
// meshes are deferred (the job never uploads).
template <bool kInJob>
void PrepareMeshNode(RenderNodePrepareJob& job, const SceneNode& entry)
{
    MeshRenderer& renderer = *static_cast<MeshRenderer*>(entry.renderer);
    Mesh* mesh = renderer.GetCachedMesh();
    // Without a mesh there is nothing to draw, so the entry is dropped rather than deferred.
    if (mesh == nullptr)
        return;
    // Tested before the node slot is touched, so a deferral here leaves nothing to release.
    if (kInJob && (IsDirty(mesh) || IsDirty(renderer.GetAdditionalVertexStreamsMesh())))
    {
        DeferRenderNodePrepare(job);
        return;
    }
    if (!kInJob)
    {
        UploadIfDirty(mesh);
        UploadIfDirty(renderer.GetAdditionalVertexStreamsMesh());
    }
    RenderNode& node = job.nodes[job.outputIndex];
    const bool materials = FillPreparedRenderNode(job, entry, renderer, node, kInJob);
    // The index moves only on success, so a failed entry's slot is reused by the next one. If
    // entries A, B and C start at index 5 and B fails, A lands in 5 and C in 6.
    if (materials && AttachMeshNodeData(renderer, *mesh, node, job.pageBuffer, job.references.tally))
        ++job.outputIndex;
    else
    {
        // References are given back through the same tally that counted them, and before the entry
        // is deferred, since a deferred entry is prepared afresh. On the main thread a failed
        // entry is simply left out.
        AbandonNode(node, job.references.tally);
        if (kInJob)
            DeferRenderNodePrepare(job);
    }
}

// Before a camera culls: the renderers' boxes in the scene follow their transforms.
void UpdateRendererTransformsForCulling()
{
    if (RendererTransformSync* sync = RendererTransformSync::Get())
        sync->Update(GetRendererScene());
}
}  // namespace

bool AttachMeshRenderNodeData(int32_t rendererInstanceID, Mesh& mesh, const Mesh* additionalStreams,
                              SharedMeshRenderingData* replacementStream, RenderNode& node, PageBuffer& buffer,
                              ThreadSharedReferenceTally& tally)
{
    // Allocation comes first, so a full buffer returns false with the node's type data and
    // callbacks untouched.
    void* memory = buffer.Append(static_cast<uint32_t>(sizeof(MeshNodeData)));
    if (memory == nullptr)
        return false;
    // Constructed in page memory, so it must never be deleted; CleanupMeshNode calls Release on it
    // instead.
    MeshNodeData* data = new (memory) MeshNodeData();
    data->Fill(mesh, additionalStreams, rendererInstanceID, tally, replacementStream);
    node.typeData = data;
    node.typeWord = mesh.GetUniqueID();
    // Starts from zero because slots are reused. The static-batch test below reads the node
    // itself, so the base fields must be filled before this function runs.
    node.batchFlags = 0;
    // A replaced stream 0 (skinned vertices) is the renderer's own: such nodes draw one by one.
    if (!node.IsStaticallyBatched() && replacementStream == nullptr)
        node.batchFlags |= kRenderNodeDynamicBatching | kRenderNodeInstancing;
    node.drawOne = s_DrawOne;
    node.drawBatch = s_DrawBatch;
    node.cleanup = &CleanupMeshNode;
    return true;
}

void AbandonMeshRenderNode(RenderNode& node, ThreadSharedReferenceTally& tally)
{
    BaseRenderer::ReleaseRenderNodeMaterials(node, tally);
    if (node.propertyBlock != nullptr)
        node.propertyBlock->Release();
    // Cleared along with the release, so the slot's next user does not find a block it holds no
    // reference on.
    node.propertyBlock = nullptr;
}

void SetMeshRenderNodeDrawCallbacks(RenderNodeDrawOneCallback drawOne, RenderNodeDrawBatchCallback drawBatch)
{
    s_DrawOne = drawOne;
    s_DrawBatch = drawBatch;
}

void PrepareMeshRenderNodesOnMainThread(RenderNodePrepareJob& job)
{
    ForEachRenderNodeRunEntry(job, &PrepareMeshNode<false>);
}

void PrepareMeshRenderNodesInJob(RenderNodePrepareJob& job)
{
    ForEachRenderNodeRunEntry(job, &PrepareMeshNode<true>);
}

MeshRenderer::MeshRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(label, mode, kRendererMesh)
{
    // The owner leads from an entry in a mesh's user list back to this renderer, so it is set
    // before either node can be linked.
    m_MeshNode.owner = this;
    m_AdditionalStreamsNode.owner = this;
}

MeshRenderer::~MeshRenderer()
{
    // The nodes may already be unlinked by MainThreadCleanup, or never have been linked;
    // RemoveUser is called regardless.
    Mesh::RemoveUser(m_MeshNode);
    Mesh::RemoveUser(m_AdditionalStreamsNode);
}

void MeshRenderer::InitializeClass()
{
    MessageHandler& handler = MessageHandler::Get();
    // Bounds and content changes share a handler, since both only require the local bounds to be
    // recomputed.
    handler.RegisterMessageCallback(GetClassTypeStatic(), kOnDidModifyMeshBounds, &OnMeshChanged, nullptr);
    handler.RegisterMessageCallback(GetClassTypeStatic(), kOnDidModifyMesh, &OnMeshChanged, nullptr);
    handler.RegisterMessageCallback(GetClassTypeStatic(), kOnDidModifyMeshDelete, &OnMeshDeleted, nullptr);
    RegisterRendererTypeCallbacks(kRendererMesh, &PrepareMeshRenderNodesOnMainThread, &PrepareMeshRenderNodesInJob);
    RegisterRendererTypeCullingCallbacks(kRendererMesh, &UpdateRendererTransformsForCulling, nullptr);
    RendererTransformSync::RegisterStandardType(kRendererMesh);
}

void MeshRenderer::CleanupClass()
{
    RegisterRendererTypeCallbacks(kRendererMesh, nullptr, nullptr);
    RegisterRendererTypeCullingCallbacks(kRendererMesh, nullptr, nullptr);
}

void MeshRenderer::OnMeshChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->UpdateLocalBounds();
}

void MeshRenderer::OnMeshDeleted(Object* receiver, int32_t, MessageData&)
{
    MeshRenderer& renderer = *static_cast<MeshRenderer*>(receiver);
    // The pointers are dropped before the bounds update, which then yields a zero box instead of
    // reading the dying mesh. m_MeshID is kept.
    renderer.m_CachedMesh = nullptr;
    renderer.m_CachedAdditionalStreams = nullptr;
    renderer.UpdateLocalBounds();
}

void MeshRenderer::MainThreadCleanup()
{
    Mesh::RemoveUser(m_MeshNode);
    Mesh::RemoveUser(m_AdditionalStreamsNode);
    m_CachedMesh = nullptr;
    m_CachedAdditionalStreams = nullptr;
    Super::MainThreadCleanup();
}

void MeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateCachedMesh();
}

void MeshRenderer::SetSharedMeshID(int32_t meshInstanceID)
{
    m_MeshID = meshInstanceID;
    UpdateCachedMesh();
}

void MeshRenderer::SetAdditionalVertexStreams(PPtr<Mesh> mesh)
{
    m_AdditionalVertexStreams = mesh;
    UpdateCachedMesh();
}

int32_t MeshRenderer::GetStaticBatchMeshID() const
{
    return m_SubMeshCount != 0 && m_CachedMesh != nullptr ? m_CachedMesh->GetInstanceID() : 0;
}

void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = ResolveMesh(m_MeshID);
    // Compares resolved pointers, not ids, so an id whose mesh was loaded or replaced since the
    // last call is noticed too.
    if (mesh != m_CachedMesh)
    {
        // A batch range refers to sub-meshes of the old mesh, so it goes when that mesh is
        // replaced. On the first resolve there is no old mesh, and a range set earlier survives.
        if (m_CachedMesh != nullptr)
            ClearStaticBatchInfo();
        m_CachedMesh = mesh;
        // A node sits in one user list at a time, so it leaves the old mesh's list before joining
        // the new one.
        Mesh::RemoveUser(m_MeshNode);
        if (mesh != nullptr)
            mesh->AddUser(m_MeshNode);
    }
    Mesh* streams = ResolveMesh(m_AdditionalVertexStreams.GetInstanceID());
    if (streams != m_CachedAdditionalStreams)
    {
        m_CachedAdditionalStreams = streams;
        Mesh::RemoveUser(m_AdditionalStreamsNode);
        if (streams != nullptr)
            streams->AddUser(m_AdditionalStreamsNode);
    }
    // Runs even when neither mesh changed.
    UpdateLocalBounds();
}

void MeshRenderer::UpdateLocalBounds()
{
    AABB bounds = AABB::zero;
    if (m_CachedMesh != nullptr)
    {
        const int32_t subMeshes = m_CachedMesh->GetSubMeshCount();
        // A sub-mesh count of zero means not statically batched, and the whole mesh's bounds
        // apply. A single sub-mesh outside the mesh falls through to the loop, which then runs
        // zero times and leaves the box zero.
        if (m_SubMeshCount == 0)
            bounds = m_CachedMesh->GetBounds();
        else if (m_SubMeshCount == 1 && m_FirstSubMesh < subMeshes)
            bounds = m_CachedMesh->GetSubMesh(m_FirstSubMesh).localAABB;
        else
        {
            Vector3f low, high;
            bool any = false;
            // Clamped to the sub-meshes the mesh has: first 2, count 3 in a mesh of 4 gives end 4,
            // so sub-meshes 2 and 3 are merged.
            const int32_t end = std::min<int32_t>(m_FirstSubMesh + m_SubMeshCount, subMeshes);
            for (int32_t s = m_FirstSubMesh; s < end; ++s)
            {
                const AABB& box = m_CachedMesh->GetSubMesh(s).localAABB;
                // The first box replaces low and high outright; starting from a zero box would
                // wrongly pull the origin into the union.
                low = any ? Vector3f(std::min(low.x, box.GetMin().x), std::min(low.y, box.GetMin().y), std::min(low.z, box.GetMin().z))
                          : box.GetMin();
                high = any ? Vector3f(std::max(high.x, box.GetMax().x), std::max(high.y, box.GetMax().y),
                                      std::max(high.z, box.GetMax().z))
                           : box.GetMax();
                any = true;
            }
            if (any)
                bounds = AABB((low + high) * 0.5f, (high - low) * 0.5f);
        }
    }
    SetLocalAABB(bounds);
}

int32_t MeshRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeAddRequest& request)
{
    // Checked before the base call, so a renderer without a mesh takes no queue slot.
    if (m_CachedMesh == nullptr)
        return -1;
    // Uploading is allowed on this path, so dirty meshes are brought up to date at once rather
    // than deferred.
    UploadIfDirty(m_CachedMesh);
    UploadIfDirty(m_CachedAdditionalStreams);
    const int32_t index = Renderer::AddAsRenderNode(queue, request);
    if (index < 0)
        return -1;
    RenderNode& node = queue.GetNode(static_cast<size_t>(index));
    ThreadSharedReferenceTally tally;
    if (!AttachMeshNodeData(*this, *m_CachedMesh, node, *request.pageBuffer, tally))
    {
        AbandonNode(node, tally);
        return -1;
    }
    return index;
}
