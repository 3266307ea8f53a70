/*
 * Draws sprites: keeps a sprite, a draw mode and a size in step with a mesh, a local box and
 * material properties, and turns them into render nodes. Setters and loading end in
 * RefreshRenderData, which starts the tiled or sliced mesh job behind m_TilingFence and tells the
 * game object and the 2D physics about the tiling; SetFlip updates just the box. Simple mode draws
 * the sprite's own render data, the other modes m_RD. Nodes are prepared in jobs when everything
 * is ready and otherwise on the main thread, and hold mesh references until CleanupSpriteNode.
 * Whatever touches m_RD's mesh must wait for the fence first.
 */
#include "Runtime/Graphics/SpriteRenderer.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Graphics/RendererTransformSync.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Graphics/SpriteTiling.h"
#include "Runtime/Meshes/SharedMeshData.h"
#include "Runtime/Meshes/SharedMeshRenderingData.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/Physics2DInterface.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture2D.h"

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(SpriteRenderer)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(SpriteRenderer)

namespace
{
// Copied into each node by AttachSpriteNodeData, so a change reaches only nodes made afterwards.
RenderNodeDrawOneCallback s_SpriteDrawOne = nullptr;
RenderNodeDrawBatchCallback s_SpriteDrawBatch = nullptr;

// The steps both type-3 callbacks share: in a job only ready render data is drawn (the job never
// generates or uploads) and materials count only when ready; the rest is deferred.
template <bool kInJob>
void PrepareSpriteNode(RenderNodePrepareJob& job, const SceneNode& entry)
{
    SpriteRenderer& renderer = *static_cast<SpriteRenderer*>(entry.renderer);
    // Without a sprite there is nothing to draw, so the entry is dropped and not deferred.
    if (renderer.GetSprite() == nullptr)
        return;
    if (kInJob && !renderer.IsRenderDataReady())
    {
        DeferRenderNodePrepare(job);
        return;
    }
    // GetRenderData may wait for the tiling job and generate geometry, which is left to the main
    // thread; the job just looks at data already found ready.
    SpriteRenderData* rd = kInJob ? renderer.PeekRenderData() : renderer.GetRenderData();
    if (rd == nullptr)
        return;
    // Geometry that is not one sub-mesh is reported by the main thread (once, not per job).
    if (kInJob && rd->GetSharedMeshData()->m_SubMeshes.size() != 1)
    {
        DeferRenderNodePrepare(job);
        return;
    }
    // The upload comes before AttachSpriteNodeData, which acquires the rendering data for the
    // node.
    if (!kInJob)
        rd->UploadMesh();
    // The node is built in the next free slot, and outputIndex moves on only when it is complete,
    // so an abandoned node's slot is used again by the next entry.
    RenderNode& node = job.nodes[job.outputIndex];
    const bool materials = FillPreparedRenderNode(job, entry, renderer, node, kInJob);
    if (materials && renderer.AttachSpriteNodeData(*rd, node, job.pageBuffer))
    {
        ++job.outputIndex;
        return;
    }
    AbandonMeshRenderNode(node, job.references.tally);
    // Materials still loading (or a full page) are the main thread's to try again.
    if (kInJob)
        DeferRenderNodePrepare(job);
}
}  // namespace

void SpriteRenderer::InitializeClass()
{
    // World matrices and boxes follow the transforms through the standard handler.
    RendererTransformSync::RegisterStandardType(kRendererSprite);
    RegisterRendererTypeCallbacks(kRendererSprite, &PrepareSpriteRenderNodesOnMainThread, &PrepareSpriteRenderNodesInJob);
}

void SpriteRenderer::CleanupClass()
{
    RegisterRendererTypeCallbacks(kRendererSprite, nullptr, nullptr);
}

void PrepareSpriteRenderNodesOnMainThread(RenderNodePrepareJob& job)
{
    ForEachRenderNodeRunEntry(job, &PrepareSpriteNode<false>);
}

void PrepareSpriteRenderNodesInJob(RenderNodePrepareJob& job)
{
    ForEachRenderNodeRunEntry(job, &PrepareSpriteNode<true>);
}

void SetSpriteRenderNodeDrawCallbacks(RenderNodeDrawOneCallback drawOne, RenderNodeDrawBatchCallback drawBatch)
{
    s_SpriteDrawOne = drawOne;
    s_SpriteDrawBatch = drawBatch;
}

SpriteRenderer::SpriteRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(label, mode, kRendererSprite)
{
    // This link, not the renderer itself, is what joins the sprite's user list; owner leads from
    // it back to the renderer.
    m_SpriteLink.owner = this;
}

SpriteRenderer::~SpriteRenderer()
{
    // The tiling job writes into the mesh of m_RD, so it must end before the members are
    // destroyed. The link must also leave the sprite's list, which would otherwise point into
    // freed memory.
    WaitForJobFence(m_TilingFence);
    if (m_CachedSprite != nullptr)
        m_CachedSprite->RemoveUser(m_SpriteLink);
}

void SpriteRenderer::MainThreadCleanup()
{
    WaitForJobFence(m_TilingFence);
    m_TilingFence.Clear();
    if (m_CachedSprite != nullptr)
        m_CachedSprite->RemoveUser(m_SpriteLink);
    // With this null the destructor does not remove the link a second time.
    m_CachedSprite = nullptr;
    m_RD.ReleaseMesh();
    Super::MainThreadCleanup();
}

void SpriteRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateMaterialProperties();
    UpdateCachedSprite();
    // A loaded draw mode other than the last one seen keeps the world size (not on the first
    // loads, modes with any of bits 0-2).
    bool adjustScale = false;
    if ((static_cast<int32_t>(mode) & 7) == 0)
    {
        // The first sprite sets the size to its natural one: 200 pixels at 100 pixels per unit
        // give 2 units. This must precede RefreshRenderData, which sets m_WasSpriteAssigned.
        if (!m_WasSpriteAssigned && m_CachedSprite != nullptr)
        {
            const float ppu = m_CachedSprite->GetPixelsToUnits();
            if (ppu > 0.0f)
                m_Size = Vector2f(m_CachedSprite->GetRect().width / ppu, m_CachedSprite->GetRect().height / ppu);
        }
        // Compared before the assignment below makes the two modes equal.
        adjustScale = m_PreviousDrawMode != m_DrawMode;
    }
    m_PreviousDrawMode = m_DrawMode;
    RefreshRenderData(adjustScale);
}

void SpriteRenderer::Reset()
{
    Super::Reset();
    // Only fields change here; the mesh and the box follow at the next refresh.
    m_DrawMode = 0;
    m_PreviousDrawMode = 0;
    m_SpriteTileMode = 0;
    m_AdaptiveModeThreshold = 0.5f;
    m_Size = Vector2f(1, 1);
}

void SpriteRenderer::ClearCachedSpriteData()
{
    WaitForJobFence(m_TilingFence);
    m_TilingFence.Clear();
    // The link is not removed here, since the sprite empties its user list itself when it goes
    // away. m_Sprite keeps its reference, so UpdateCachedSprite can look the sprite up again.
    m_CachedSprite = nullptr;
    m_RD.ReleaseMesh();
    SetLocalAABB(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
}

void SpriteRenderer::UpdateCachedSprite()
{
    Sprite* sprite = m_Sprite.Get();
    if (sprite == m_CachedSprite)
        return;
    // The link has a single pair of list pointers, so it has to leave the old sprite's list before
    // it joins the new one's.
    if (m_CachedSprite != nullptr)
        m_CachedSprite->RemoveUser(m_SpriteLink);
    m_CachedSprite = sprite;
    if (sprite != nullptr)
        sprite->AddUser(m_SpriteLink);
}

void SpriteRenderer::SetSprite(PPtr<Sprite> sprite)
{
    // An equal ID is not enough: the cached pointer may have been cleared, or the ID may now
    // resolve to another object, and then the work below is still needed.
    if (sprite.GetInstanceID() == m_Sprite.GetInstanceID() && m_CachedSprite == sprite.Get())
        return;
    // Read before the cache changes. m_WasSpriteAssigned stays set when the sprite merely goes
    // away, so its replacement keeps the current size; assigning no sprite resets it through the
    // refresh, and the next sprite sets the size again.
    const bool first = m_CachedSprite == nullptr && !m_WasSpriteAssigned;
    m_Sprite = sprite;
    UpdateMaterialProperties();
    UpdateCachedSprite();
    if (first && m_CachedSprite != nullptr)
    {
        const float ppu = m_CachedSprite->GetPixelsToUnits();
        if (ppu > 0.0f)
            m_Size = Vector2f(m_CachedSprite->GetRect().width / ppu, m_CachedSprite->GetRect().height / ppu);
    }
    RefreshRenderData();
}

void SpriteRenderer::SetDrawMode(int32_t mode)
{
    const bool changed = mode != m_DrawMode;
    m_DrawMode = mode;
    // Kept equal so that a later AwakeFromLoad does not take this change for a loaded one and
    // adjust the scale again.
    m_PreviousDrawMode = mode;
    RefreshRenderData(changed);
}

void SpriteRenderer::SetSize(const Vector2f& size)
{
    m_Size = size;
    RefreshRenderData();
}

void SpriteRenderer::SetTiling(bool adaptive, float threshold)
{
    m_SpriteTileMode = adaptive ? 1 : 0;
    m_AdaptiveModeThreshold = threshold;
    RefreshRenderData();
}

void SpriteRenderer::SetFlip(bool x, bool y)
{
    m_FlipX = x;
    m_FlipY = y;
    // No mesh is made again: the flips are handed to the draw through the node data, and only the
    // box depends on them here.
    SetLocalAABB(GetSpriteBounds(m_DrawMode));
}

void SpriteRenderer::UpdateMaterialProperties()
{
    Sprite* sprite = m_Sprite.Get();
    // Without a sprite the block keeps its previous values.
    if (sprite == nullptr)
        return;
    static const int32_t s_MainTex = ShaderPropertyName::Find("_MainTex");
    static const int32_t s_MainTexTexelSize = ShaderPropertyName::Find("_MainTex_TexelSize");
    ShaderPropertySheet& block = GetWritablePropertyBlock();
    // These zeros and texture ID 0 are what the block receives when the sprite's texture does not
    // resolve.
    Vector4f texelSize(0, 0, 0, 0);
    uint32_t textureID = 0;
    if (const Texture2D* texture = sprite->GetRenderData().texture.Get())
    {
        textureID = texture->GetTextureID();
        texture->GetTexelSize(texelSize.x, texelSize.y);
        // z and w hold the size in pixels: a 256 by 128 texture stores 256 and 128.
        texelSize.z = static_cast<float>(texture->GetDataWidth());
        texelSize.w = static_cast<float>(texture->GetDataHeight());
    }
    block.SetTexture(s_MainTex, textureID, kTexDim2D);
    block.SetVector(s_MainTexTexelSize, texelSize);
}

void SpriteRenderer::GetTilingProperties(SpriteTilingProperty& out) const
{
    // Every byte zero, padding included: the record is compared word by word.
    std::memset(static_cast<void*>(&out), 0, sizeof(out));
    // Set before the sprite test, so a record without a sprite still carries the draw mode and is
    // zero elsewhere.
    out.drawMode = m_DrawMode;
    const Sprite* sprite = m_CachedSprite;
    if (sprite == nullptr)
        return;
    const float ppu = sprite->GetPixelsToUnits();
    // Pixels per unit not above 0 (or NaN) count as 1, as the tiled meshes count them.
    const float units = ppu > 0.0f && std::isfinite(1.0f / ppu) ? ppu : 1.0f;
    const Vector4f& border = sprite->GetBorder();
    // From pixels to units: a 20 pixel border at 100 pixels per unit becomes 0.2.
    out.border = Vector4f(border.x / units, border.y / units, border.z / units, border.w / units);
    out.pivot = sprite->GetPivot();
    out.spriteSize = Vector2f(sprite->GetRect().width / units, sprite->GetRect().height / units);
    out.size = m_Size;
    out.adaptive = m_SpriteTileMode == 1;
    out.adaptiveThreshold = m_AdaptiveModeThreshold;
}

void SpriteRenderer::RefreshRenderData(bool adjustScale)
{
    // An earlier job may still be writing the mesh that is about to be replaced.
    WaitForJobFence(m_TilingFence);
    m_TilingFence.Clear();
    Sprite* sprite = m_CachedSprite;
    m_WasSpriteAssigned = sprite != nullptr;
    if (sprite != nullptr && adjustScale)
    {
        Transform& transform = GetTransform();
        // The cached box is still the one of the old mode, because SetLocalAABB runs further down,
        // while GetSpriteBounds already uses the new mode. Setting the box first would make both
        // equal and lose the correction.
        transform.SetLocalScale(KeepWorldSizeScale(transform.GetLocalScale(), GetTransformCache().localAABB, GetSpriteBounds(m_DrawMode)));
    }
    if (sprite != nullptr && m_DrawMode != SpriteTiling::kDrawSimple)
    {
        m_RD.texture = sprite->GetRenderData().texture;
        m_RD.alphaTexture = sprite->GetRenderData().alphaTexture;
        m_RD.Invalidate();
        // The mesh is filled in a job behind the fence, so it may not be read before a wait. The
        // dirty flag is cleared afterwards because IsRenderDataReady refuses dirty data.
        SpriteTiling::GenerateMesh(m_TilingFence, m_RD.AcquireWritableMeshData(), m_Size, m_DrawMode, m_SpriteTileMode == 1,
                                   *sprite, m_AdaptiveModeThreshold);
        // The generator writes the texture coordinates itself.
        m_RD.dirty = false;
    }
    SetLocalAABB(GetSpriteBounds(m_DrawMode));
    if (sprite == nullptr)
        return;
    SpriteTilingProperty property;
    GetTilingProperties(property);
    MessageData data;
    // The message points at a local record, so a receiver that needs it later has to copy it.
    data.SetPointer(&property, nullptr);
    SendMessageToGameObject(kOnSpriteTilingPropertyChange, data);
    // The 2D box colliders here follow the new tiling with their outlines.
    if (IPhysics2D* physics = GetIPhysics2D())
        physics->SpriteTilingChanged(GetGameObject(), property);
}

SpriteRenderData* SpriteRenderer::GetRenderData()
{
    Sprite* sprite = m_CachedSprite;
    if (sprite == nullptr)
        return nullptr;
    if (m_DrawMode == SpriteTiling::kDrawSimple)
    {
        SpriteRenderData& rd = sprite->GetRenderData();
        // Geometry of its own keeps its shape: only its texture coordinates are made again.
        if (rd.GetSharedMeshData() == nullptr || rd.GetSharedMeshData()->m_VertexData.GetVertexCount() == 0)
            rd.GenerateMesh(sprite->GetPivot(), sprite->GetRect(), sprite->GetPixelsToUnits());
        else if (rd.dirty)
            rd.RegenerateTextureCoordinates(false, sprite->GetPivot(), sprite->GetRect(), sprite->GetPixelsToUnits());
        return &rd;
    }
    // The caller gets the mesh only once the tiling job is done. Clearing the fence is also what
    // lets IsRenderDataReady accept m_RD.
    WaitForJobFence(m_TilingFence);
    m_TilingFence.Clear();
    return &m_RD;
}

AABB SpriteRenderer::GetSpriteBounds(int32_t drawMode) const
{
    const Sprite* sprite = m_CachedSprite;
    if (sprite == nullptr)
        return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    const Vector2f& pivot = sprite->GetPivot();
    if (drawMode == SpriteTiling::kDrawSimple)
    {
        const float ppu = sprite->GetPixelsToUnits();
        // A scale not above 0 gives a box of no size instead of a division by zero.
        const Vector2f size = ppu > 0.0f ? Vector2f(sprite->GetRect().width / ppu, sprite->GetRect().height / ppu) : Vector2f(0, 0);
        // The shift moves the box's centre away from the pivot: 2 units wide with pivot 0 gives 1,
        // and a centred pivot gives 0.
        return GetSpriteLocalBounds(*sprite, Vector2f((0.5f - pivot.x) * size.x, (0.5f - pivot.y) * size.y), m_FlipX, m_FlipY);
    }
    // A flip mirrors the box about the pivot. With size 4 and pivot 0.25 the span is -1 to 3,
    // centre 1; flipped it runs from 1 to -3, centre -1, and fabs keeps the extent at 2.
    const float sx = m_FlipX ? -1.0f : 1.0f, sy = m_FlipY ? -1.0f : 1.0f;
    const float x0 = -sx * pivot.x * m_Size.x, x1 = sx * m_Size.x - sx * pivot.x * m_Size.x;
    const float y0 = -sy * pivot.y * m_Size.y, y1 = sy * m_Size.y - sy * pivot.y * m_Size.y;
    return AABB(Vector3f((x0 + x1) * 0.5f, (y0 + y1) * 0.5f, 0.0f),
                Vector3f(std::fabs(x1 - x0) * 0.5f, std::fabs(y1 - y0) * 0.5f, 0.1f));
}

bool SpriteRenderer::IsRenderDataReady() const
{
    const Sprite* sprite = m_CachedSprite;
    if (sprite == nullptr)
        return false;
    const SpriteRenderData& rd = m_DrawMode == SpriteTiling::kDrawSimple ? sprite->GetRenderData() : m_RD;
    // A fence not yet cleared counts as not ready even if its job has finished, so this test does
    // not block; the main thread clears it in GetRenderData.
    if (m_DrawMode != SpriteTiling::kDrawSimple && !m_TilingFence.IsEmpty())
        return false;
    return rd.GetSharedMeshData() != nullptr && !rd.dirty && !rd.upload;
}

SpriteRenderData* SpriteRenderer::PeekRenderData()
{
    Sprite* sprite = m_CachedSprite;
    if (sprite == nullptr)
        return nullptr;
    // Neither waits nor generates, so IsRenderDataReady must have returned true before the data is
    // used in a job.
    return m_DrawMode == SpriteTiling::kDrawSimple ? &sprite->GetRenderData() : &m_RD;
}

bool SpriteRenderer::AttachSpriteNodeData(SpriteRenderData& rd, RenderNode& node, PageBuffer& buffer) const
{
    // This takes a mesh reference that each failing path below gives back; on success the node
    // holds it until CleanupSpriteNode.
    SharedMeshData* mesh = rd.AcquireReadOnlyMeshData();
    if (mesh->m_SubMeshes.size() != 1)
    {
        mesh->Release();
        WarningString("Incomplete mesh data in Sprite. Please reimport or recreate the Sprite.");
        return false;
    }
    void* memory = buffer.Append(static_cast<uint32_t>(sizeof(SpriteNodeData)));
    if (memory == nullptr)
    {
        mesh->Release();
        return false;
    }
    // The rendering data is acquired last, when nothing can fail any more, so the paths above have
    // only the mesh to release. Colour and flips are copied, and later changes to the renderer do
    // not alter this node.
    node.typeData = new (memory) SpriteNodeData{rd.AcquireRenderingData(), mesh, rd.uvTransform, m_Color,
                                                static_cast<uint8_t>(m_FlipX), static_cast<uint8_t>(m_FlipY)};
    node.drawOne = s_SpriteDrawOne;
    node.drawBatch = s_SpriteDrawBatch;
    node.cleanup = &CleanupSpriteNode;
    return true;
}

int32_t SpriteRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeAddRequest& request)
{
    SpriteRenderData* rd = GetRenderData();
    if (rd == nullptr)
        return -1;
    rd->UploadMesh();
    // Checked before the base class adds a node, so an unusable mesh takes no place in the queue.
    const SharedMeshData* geometry = rd->GetSharedMeshData();
    if (geometry == nullptr || geometry->m_SubMeshes.size() != 1)
    {
        WarningString("Incomplete mesh data in Sprite. Please reimport or recreate the Sprite.");
        return -1;
    }
    const int32_t index = Renderer::AddAsRenderNode(queue, request);
    if (index < 0)
        return -1;
    RenderNode& node = queue.GetNode(static_cast<size_t>(index));
    // The node is already in the queue at this point, so it has to be abandoned before -1 is
    // returned.
    if (!AttachSpriteNodeData(*rd, node, *request.pageBuffer))
    {
        ThreadSharedReferenceTally tally;
        AbandonMeshRenderNode(node, tally);
        return -1;
    }
    return index;
}

void CleanupSpriteNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    SpriteNodeData* data = static_cast<SpriteNodeData*>(node.typeData);
    // A node that never received sprite data, or was already cleaned up, has nothing to release.
    if (data != nullptr)
    {
        data->meshData->Release();
        if (data->renderingData != nullptr)
        {
            // With a graphics device present the release goes through it; otherwise the reference
            // is dropped directly.
            if (IsGfxDevice())
                CurrentGraphicsDevice().ReleaseSharedObjectNow(data->renderingData);
            else
                data->renderingData->Release();
        }
    }
    // Makes a second call harmless. The record itself is not freed here, as its memory came from
    // the page buffer.
    node.typeData = nullptr;
}
