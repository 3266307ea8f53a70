/*
 * Gathers the changes made to one UI element and copies them into the instruction records of the
 * canvas that draws it. Setters store a value and call MarkDirty, which sets bits and hands the
 * renderer to the CanvasManager; ApplyDirtyChanges later turns the bits into record writes, batch
 * flags and count totals. Records are reached through the main and pop slots, which hold an owner
 * and indices into its data. Transform and hierarchy messages either set bits or flag a canvas's
 * list for rebuilding. Teardown has a required order: wait for the canvas's jobs, detach both
 * slots, and leave the queue last.
 */
#include "Runtime/UI/CanvasRenderer.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"

namespace UI
{
namespace
{
constinit CanvasGroupAlphaFunction s_GroupAlpha = nullptr;

// Bits that always make the canvas rebuild its batches; the geometry bit adds bounds, transform
// and clipping.
constexpr uint16_t kBatchBits = kRendererDirtyLocalBounds | kRendererDirtyMaterials | kRendererDirtyMesh |
                                kRendererDirtyColor | kRendererDirtyGroupAlpha | kRendererDirtyReindex |
                                kRendererDirtyCull;
// These count only together with kRendererDirtyGeometry: 0x813 from a transform change rebuilds
// the batches, while 0x013 just refreshes the record's matrix, bounds and clip.
constexpr uint16_t kGeometryBits = kRendererDirtyBounds | kRendererDirtyTransform | kRendererDirtyClipping;

void HandleRendererTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    // The message carries the flag mask as a signed int. The downcast holds because
    // InitializeClass registers this handler for the CanvasRenderer type.
    static_cast<CanvasRenderer*>(receiver)->OnTransformChanged(static_cast<uint32_t>(data.GetInt()));
}
void HandleRendererCanvasGroupChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<CanvasRenderer*>(receiver)->OnCanvasGroupChanged();
}
void HandleRendererCanvasHierarchyChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<CanvasRenderer*>(receiver)->OnCanvasHierarchyChanged();
}

// A component without a game object counts as inactive.
bool IsGameObjectActive(const Component& component)
{
    const GameObject* go = component.GetGameObjectPtr();
    return go != nullptr && go->IsActiveInHierarchy();
}

Canvas* FindCanvasOf(const Component& component)
{
    GameObject* go = component.GetGameObjectPtr();
    if (go == nullptr)
        return nullptr;
    return static_cast<Canvas*>(FindComponentInParents(*go, Canvas::GetClassTypeStatic()));
}
}  // namespace

void SetCanvasGroupAlphaFunction(CanvasGroupAlphaFunction function) { s_GroupAlpha = function; }

float GetCanvasGroupAlpha(const Transform& start, const Transform* stop, float factor)
{
    return s_GroupAlpha != nullptr ? s_GroupAlpha(&start, stop, factor) : factor;
}

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(CanvasRenderer)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(CanvasRenderer)

template <class TransferFunction>
void CanvasRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

void CanvasRenderer::InitializeClass()
{
    MessageHandler& handler = MessageHandler::Get();
    // Callbacks can be registered only after the messages exist and before the classes are
    // finished; at any other time this returns without registering anything.
    if (!handler.AreMessagesInitialized() || handler.AreClassesInitialized())
        return;
    handler.RegisterMessageCallback(GetClassTypeStatic(), kOnTransformChanged, &HandleRendererTransformChanged,
                                    nullptr);
    handler.RegisterMessageCallback(GetClassTypeStatic(), kOnCanvasGroupChanged, &HandleRendererCanvasGroupChanged,
                                    nullptr);
    handler.RegisterMessageCallback(GetClassTypeStatic(), kOnCanvasHierarchyChanged,
                                    &HandleRendererCanvasHierarchyChanged, nullptr);
}

CanvasRenderer::CanvasRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode),
      m_Color(1, 1, 1, 1),
      m_SubMeshes(label),
      m_Materials(label),
      m_PopMaterials(label)
{
}

CanvasRenderer::~CanvasRenderer()
{
    // MainThreadCleanup nulls the pointer through Clear, so this releases the reference only when
    // that cleanup did not run.
    if (m_MeshData != nullptr)
        m_MeshData->Release();
}

Transform* CanvasRenderer::GetTransformPtr() const
{
    GameObject* go = GetGameObjectPtr();
    return go != nullptr ? static_cast<Transform*>(go->GetTransform()) : nullptr;
}

// --- Queue and canvas membership ---------------------------------------------------------------

void CanvasRenderer::MarkDirty(uint16_t bits)
{
    // Bits accumulate until ApplyDirtyChanges clears them, so several setters between two updates
    // share one pass. They are kept even when there is no manager to queue with.
    m_DirtyBits |= bits;
    // Every geometry mark is first taken as more than a clip change; MarkClipDirty restores the
    // earlier value afterwards.
    if ((bits & kRendererDirtyGeometry) != 0)
        m_GeometryBeyondClip = 1;
    if (CanvasManager* manager = CanvasManager::GetIfExists())
        manager->MarkRendererDirty(*this);
}

void CanvasRenderer::LeaveCanvas()
{
    // Callers run this while m_Canvas still names the old canvas, because the manager keeps its
    // queues per canvas. Only the renderer's own counts are zeroed; the owner's totals and the
    // dirty bits stay as they are.
    if (CanvasManager* manager = CanvasManager::GetIfExists())
        manager->UnmarkRendererDirty(*this);
    m_VertexCount = 0;
    m_IndexCount = 0;
}

Canvas* CanvasRenderer::RefindCanvas()
{
    // Only m_Canvas changes here. The slots stay attached to their old owner until DetachSlot, so
    // m_Canvas and m_MainSlot.owner can name different canvases for a while.
    Canvas* found = FindCanvasOf(*this);
    if (found != m_Canvas)
    {
        LeaveCanvas();
        m_Canvas = found;
    }
    return found;
}

// The slot must be detached beforehand, because its owner and indices are overwritten without
// releasing the old record.
void CanvasRenderer::AttachToCanvas(InstructionSlot& slot, Canvas& canvas)
{
    if (&canvas != m_Canvas)
    {
        LeaveCanvas();
        m_Canvas = &canvas;
    }
    CanvasData& data = canvas.GetCanvasData();
    slot.owner = &data;
    slot.recordIndex = data.AppendRecord();
    // Taken before the push, so with three entries present the new slot gets index 3.
    slot.slotIndex = static_cast<int32_t>(data.slots.size());
    data.slots.push_back(&slot);
    data.dirty |= kCanvasDirtyBatches | kCanvasDirtyList;
    // UpdateCounts changes the owner's totals by the difference from these counts, so starting at
    // zero makes it add the renderer's full amount.
    m_VertexCount = 0;
    m_IndexCount = 0;
    // 0xbff is every bit except kRendererDirtyEvenInactive, so the new record is filled
    // completely, but this mark alone does not make an inactive renderer apply.
    MarkDirty(0xbff);
}

void CanvasRenderer::DetachSlot(InstructionSlot& slot)
{
    // A detached slot is left alone, so callers can pass the pop slot without checking whether it
    // was used.
    if (!slot.IsAttached())
        return;
    CanvasData& data = *slot.owner;
    if (slot.recordIndex >= 0 && static_cast<size_t>(slot.recordIndex) < data.records.size())
        data.records[slot.recordIndex].ReleaseMesh();
    // The entry is nulled rather than erased so that the slotIndex of later slots stays valid. The
    // pointer comparison protects an entry that now belongs to another slot.
    if (slot.slotIndex >= 0 && static_cast<size_t>(slot.slotIndex) < data.slots.size() &&
        data.slots[slot.slotIndex] == &slot)
        data.slots[slot.slotIndex] = nullptr;
    data.dirty |= kCanvasDirtyBatches | kCanvasDirtyList;
    slot.Reset();
}

// --- Lifecycle ---------------------------------------------------------------------------------

void CanvasRenderer::MainThreadCleanup()
{
    // The canvas's jobs may still be using the records that DetachSlot releases, so they must
    // finish first.
    if ((m_MainSlot.IsAttached() || m_PopSlot.IsAttached()) && m_Canvas != nullptr)
        m_Canvas->SyncJobs();
    DetachSlot(m_MainSlot);
    DetachSlot(m_PopSlot);
    Clear();
    // Clear queues the renderer again through MarkDirty, so leaving the queue has to come after
    // it. Otherwise the manager could keep a pointer to a destroyed renderer.
    LeaveCanvas();
    Super::MainThreadCleanup();
}

void CanvasRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const bool active = IsGameObjectActive(*this);
    if (active && (mode & 1) == 0 && !m_MainSlot.IsAttached())
    {
        // Nothing is attached here; the canvas lists are only flagged, and the renderer gets its
        // record when a rebuild calls AttachToCanvas.
        if (Canvas* canvas = RefindCanvas())
            canvas->MarkListDirtyUpwards();
    }
    if (active && (mode & 8) != 0 && m_MainSlot.IsAttached())
        m_MainSlot.owner->dirty |= kCanvasDirtyList;
}

void CanvasRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_MainSlot.IsAttached())
        m_MainSlot.owner->dirty |= kCanvasDirtyList;
}

void CanvasRenderer::WillDestroyComponent() { DropCanvas(); }

void CanvasRenderer::DropCanvas()
{
    // The slots keep their owner and records here; DetachSlot is what gives them up.
    LeaveCanvas();
    m_Canvas = nullptr;
}

// --- Messages ----------------------------------------------------------------------------------

void CanvasRenderer::OnTransformChanged(uint32_t changeFlags)
{
    // An inactive renderer ignores plain movement, but a new parent can mean a new canvas, so that
    // change is handled regardless.
    if (!IsGameObjectActive(*this) && (changeFlags & kParentingChanged) == 0)
        return;
    if (m_CanvasMoved != 0)
    {
        // The flag set by SetCanvasMoved is good for one message and is consumed even if the
        // shortcut below is not taken.
        m_CanvasMoved = 0;
        if ((changeFlags & kParentTransformChanged) != 0 &&
            !(m_Canvas != nullptr && m_Canvas->IsPixelPerfectScreenSpace()))
        {
            // Bounds, transform and clipping without the geometry bit: the record is refreshed but
            // the batches are not flagged. Pixel-perfect screen-space canvases skip this shortcut
            // and take the full path.
            MarkDirty(0x013);
            return;
        }
    }
    bool stopped = false;
    if ((changeFlags & kParentingChanged) != 0)
    {
        CanvasData* oldOwner = m_MainSlot.owner;
        Canvas* canvas = RefindCanvas();
        if (canvas == nullptr)
        {
            if (oldOwner != nullptr)
                oldOwner->dirty |= kCanvasDirtyList;
        }
        else
        {
            // Both lists need rebuilding after a move between canvases: the new one to take the
            // renderer in, the old one because its slot is still attached there.
            canvas->MarkListDirtyUpwards();
            if (oldOwner != nullptr && oldOwner != &canvas->GetCanvasData())
                oldOwner->dirty |= kCanvasDirtyList;
        }
        // A list rebuild attaches the renderer with fresh bits, so the 0x813 mark at the end would
        // be redundant.
        stopped = true;
    }
    if ((changeFlags & kSiblingOrderChanged) != 0 && m_MainSlot.IsAttached())
    {
        m_MainSlot.owner->dirty |= kCanvasDirtyList;
        stopped = true;
    }
    if ((changeFlags & (kPositionChanged | kRotationChanged | kScaleChanged)) != 0 && m_Canvas != nullptr &&
        m_Canvas->IsPixelPerfectScreenSpace())
    {
        // This is sent even when stopped is set, so a reparented element that also moved still
        // announces the change.
        MessageData data;
        if (GameObject* go = GetGameObjectPtr())
            go->SendMessage(kOnRectTransformDimensionsChange, data);
    }
    // Adds the geometry bit to 0x013, so an element moving on its own makes the canvas rebuild its
    // batches.
    if (!stopped)
        MarkDirty(0x813);
}

void CanvasRenderer::OnCanvasGroupChanged() { MarkDirty(0x880); }

void CanvasRenderer::OnCanvasHierarchyChanged()
{
    if (m_Canvas != nullptr)
    {
        Canvas* marked = m_Canvas;
        // The direct parent is flagged in any case; the walk goes on only while the canvas below
        // has no records. With A above B above C and the renderer in C, an empty C flags B and
        // then A, while a C with records flags B alone.
        for (Canvas* ancestor = marked->GetParentCanvas(); ancestor != nullptr; ancestor = ancestor->GetParentCanvas())
        {
            ancestor->SetDirty(kCanvasDirtyList);
            if (!marked->GetCanvasData().records.empty())
                break;
            marked = ancestor;
        }
    }
    // Must come before m_Canvas is nulled, so that the renderer is taken out of the right canvas's
    // queue.
    LeaveCanvas();
    m_Canvas = nullptr;
}

// --- Scripting interface -----------------------------------------------------------------------

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    MarkDirty(0x840);
}

void CanvasRenderer::EnableRectClipping(const Rectf& rect)
{
    if (m_RectClipping != 0 && m_ClipRect == rect)
        return;
    m_RectClipping = 1;
    m_ClipRect = rect;
    MarkClipDirty();
}

void CanvasRenderer::DisableRectClipping()
{
    if (m_RectClipping == 0)
        return;
    m_RectClipping = 0;
    MarkClipDirty();
}

void CanvasRenderer::SetHasPopInstruction(bool value)
{
    if ((m_HasPopInstruction != 0) == value)
        return;
    m_HasPopInstruction = value ? 1 : 0;
    // The canvas's list is flagged instead of the renderer's bits, because a pop instruction needs
    // a record of its own. Without a canvas only the flag is stored.
    if (m_Canvas != nullptr)
        m_Canvas->SetDirty(kCanvasDirtyList);
}

void CanvasRenderer::SetMaterialCountIn(dynamic_array<int32_t>& list, int32_t count)
{
    // A negative count is treated as zero.
    count = std::max(count, 0);
    if (static_cast<size_t>(count) == list.size())
        return;
    const size_t old = list.size();
    list.resize(static_cast<size_t>(count));
    // New entries start at id 0, the value SetMaterialIn stores for no material.
    for (size_t i = old; i < list.size(); ++i)
        list[i] = 0;
    MarkDirty(0x808);
}

void CanvasRenderer::SetMaterialCount(int32_t count) { SetMaterialCountIn(m_Materials, count); }
void CanvasRenderer::SetPopMaterialCount(int32_t count) { SetMaterialCountIn(m_PopMaterials, count); }

void CanvasRenderer::SetMaterialIn(dynamic_array<int32_t>& list, Material* material, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= list.size())
    {
        ReportMessage("Failed setting material. Index is out of bounds.", 0, "", 0, 1, 0);
        return;
    }
    // The comparison is by object, not by stored id; the id is written either way, and only a
    // different object marks the materials dirty.
    Object* previous = Object::IDToPointer(list[index]);
    list[index] = material != nullptr ? material->GetInstanceID() : 0;
    if (previous != material)
        MarkDirty(0x808);
}

void CanvasRenderer::SetMaterial(Material* material, int32_t index) { SetMaterialIn(m_Materials, material, index); }
void CanvasRenderer::SetPopMaterial(Material* material, int32_t index)
{
    SetMaterialIn(m_PopMaterials, material, index);
}

void CanvasRenderer::SetTexture(Texture* texture)
{
    const int32_t id = texture != nullptr ? static_cast<int32_t>(texture->GetTextureID()) : 0;
    uint8_t sampleAdd = 0;
    if (texture != nullptr)
    {
        texture->GetTexelSize(m_TexelInfo[0], m_TexelInfo[1]);
        m_TexelInfo[2] = static_cast<float>(texture->GetDataWidth());
        m_TexelInfo[3] = static_cast<float>(texture->GetDataHeight());
        if (texture->Is<Texture2D>() && static_cast<Texture2D*>(texture)->GetTextureFormat() == 1)
            sampleAdd = 1;
    }
    else
    {
        m_TexelInfo[0] = m_TexelInfo[1] = m_TexelInfo[2] = m_TexelInfo[3] = 0.0f;
    }
    // The texel values above are stored on each call, but only a new id or sample-add flag queues
    // the renderer.
    const bool changed = id != m_MainTextureID || sampleAdd != m_TextureSampleAdd;
    m_MainTextureID = id;
    m_TextureSampleAdd = sampleAdd;
    if (changed)
        MarkDirty(0x808);
}

void CanvasRenderer::SetAlphaTexture(Texture* texture)
{
    const int32_t id = texture != nullptr ? static_cast<int32_t>(texture->GetTextureID()) : 0;
    if (id == m_AlphaTextureID)
        return;
    m_AlphaTextureID = id;
    MarkDirty(0x808);
}

void CanvasRenderer::ClearMesh()
{
    if (m_MeshData != nullptr)
    {
        m_MeshData->Release();
        m_MeshData = nullptr;
    }
    m_SubMeshes.clear();
    m_LocalBounds.Init();
}

void CanvasRenderer::SetMesh(Mesh* mesh)
{
    // The previous mesh's reference, sub-meshes and bounds go first, so a null mesh leaves the
    // renderer empty and still marks it.
    ClearMesh();
    if (mesh != nullptr)
    {
        m_MeshData = mesh->AcquireSharedMeshData();
        const AABB& bounds = mesh->GetBounds();
        // Converts centre and extent to corners: centre x 5 with extent 2 gives 3 to 7.
        m_LocalBounds = MinMaxAABB(bounds.GetCenter() - bounds.GetExtent(), bounds.GetCenter() + bounds.GetExtent());
        const int32_t count = mesh->GetSubMeshCount();
        // All sub-meshes are stored, even beyond the limit; UpdateCounts and ApplyToRecord cut the
        // list to kMaxCanvasSubMeshes when they read it.
        for (int32_t i = 0; i < count; ++i)
            m_SubMeshes.push_back(mesh->GetSubMesh(i));
        if (count > kMaxCanvasSubMeshes)
        {
            char message[512];
            std::snprintf(message, sizeof(message),
                          "Mesh '%s' has more than the %d submeshes. Extra submeshes will be ignored.",
                          mesh->GetName(), kMaxCanvasSubMeshes);
            ReportMessage(message, 0, "", 0, 512, 0);
        }
    }
    MarkDirty(0x825);
}

void CanvasRenderer::Clear()
{
    ClearMesh();
    m_Color = ColorRGBAf(1, 1, 1, 1);
    m_Materials.clear();
    m_MainTextureID = 0;
    m_AlphaTextureID = 0;
    m_TextureSampleAdd = 0;
    m_TexelInfo[0] = m_TexelInfo[1] = m_TexelInfo[2] = m_TexelInfo[3] = 0.0f;
    // Contains kRendererDirtyEvenInactive, so ApplyDirtyChanges empties the record even when the
    // game object is inactive. The transform, clipping and cull bits are absent because Clear
    // leaves those values alone, as it does the pop materials.
    MarkDirty(0xc6d);
}

void CanvasRenderer::SetCull(bool cull)
{
    if ((m_Cull != 0) == cull)
        return;
    m_Cull = cull ? 1 : 0;
    // The cull bit also makes ApplyDirtyChanges call UpdateCounts, since a culled renderer
    // contributes no vertices or indices.
    MarkDirty(0xa00);
}

// --- Applying the bits -------------------------------------------------------------------------

void CanvasRenderer::UpdateCounts()
{
    // Needs an attached main slot, which ApplyDirtyChanges checks before calling.
    int32_t vertices = 0;
    int32_t indices = 0;
    if (m_Cull == 0)
    {
        const size_t used = std::min<size_t>(m_SubMeshes.size(), kMaxCanvasSubMeshes);
        for (size_t i = 0; i < used; ++i)
        {
            vertices += static_cast<int32_t>(m_SubMeshes[i].vertexCount);
            indices += static_cast<int32_t>(m_SubMeshes[i].indexCount);
        }
        // The pop instruction draws the same mesh a second time, so a quad of 4 vertices and 6
        // indices counts as 8 and 12.
        if (m_HasPopInstruction != 0)
        {
            vertices *= 2;
            indices *= 2;
        }
    }
    CanvasData& data = *m_MainSlot.owner;
    auto apply = [](int32_t value, int32_t& stored, int32_t& total) {
        if (value == stored)
            return;
        // Normally the difference is added: total 100, stored 40 and value 60 give 120. A total
        // below the stored share cannot contain it, so the total restarts at the new value, which
        // also keeps it from going negative.
        total = total < stored ? value : total + value - stored;
        stored = value;
    };
    apply(vertices, m_VertexCount, data.totalVertexCount);
    apply(indices, m_IndexCount, data.totalIndexCount);
}

void CanvasRenderer::ApplyToRecord(CanvasInstruction& record, uint16_t bits, const dynamic_array<int32_t>& materials)
{
    // The transform is looked up only for the changes that read it.
    Transform* transform =
        (bits & (kRendererDirtyTransform | kRendererDirtyGroupAlpha)) != 0 ? GetTransformPtr() : nullptr;
    // The records are contiguous, so the distance from the first one is this record's index.
    if ((bits & kRendererDirtyReindex) != 0)
        record.recordIndex = static_cast<int32_t>(&record - (m_MainSlot.owner->records.data()));
    // Composes local-to-world with world-to-root, so the record's matrix maps the element straight
    // into root canvas space.
    if ((bits & kRendererDirtyTransform) != 0 && transform != nullptr)
        record.matrix = m_MainSlot.owner->worldToRoot * transform->GetLocalToWorldMatrix();
    if ((bits & kRendererDirtyCull) != 0)
        record.cull = m_Cull;
    if ((bits & kRendererDirtyMesh) != 0)
    {
        // The record holds its own reference, separate from the renderer's. Retaining before
        // releasing matters when the record already holds the same data, as the count then does
        // not dip in between.
        if (m_MeshData != nullptr)
            m_MeshData->Retain();
        record.ReleaseMesh();
        record.meshData = m_MeshData;
        const size_t count = std::min<size_t>(m_SubMeshes.size(), kMaxCanvasSubMeshes);
        // Entries past the end are reset, so a mesh with fewer sub-meshes leaves nothing behind
        // from the previous one.
        for (size_t i = 0; i < kMaxCanvasSubMeshes; ++i)
            record.subMeshes[i] = i < count ? m_SubMeshes[i] : SubMesh();
    }
    if ((bits & kRendererDirtyLocalBounds) != 0)
        record.localBounds = m_LocalBounds;
    // Kept after the matrix and local bounds writes, so the record already holds this update's
    // values when its root bounds are computed.
    if ((bits & kRendererDirtyBounds) != 0)
        record.UpdateRootBounds();
    if ((bits & kRendererDirtyClipping) != 0)
    {
        record.rectClipping = m_RectClipping;
        record.clipRect = m_ClipRect;
    }
    if ((bits & kRendererDirtyColor) != 0)
        record.color = m_Color;
    // The canvas's own transform is the stopping point, so groups from there upwards are not
    // multiplied in here.
    if ((bits & kRendererDirtyGroupAlpha) != 0 && transform != nullptr)
        record.groupAlpha = GetCanvasGroupAlpha(*transform, m_Canvas != nullptr ? m_Canvas->GetTransformPtr() : nullptr,
                                                1.0f);
    if ((bits & kRendererDirtyMaterials) != 0)
    {
        for (size_t i = 0; i < kMaxCanvasSubMeshes; ++i)
            record.materials[i] = i < materials.size() ? materials[i] : 0;
        record.mainTextureID = m_MainTextureID;
        record.alphaTextureID = m_AlphaTextureID;
        for (int i = 0; i < 4; ++i)
            record.texelInfo[i] = m_TexelInfo[i];
        record.textureSampleAdd = m_TextureSampleAdd;
    }
    // A sub-mesh needs a material to be used: 3 sub-meshes with 2 materials give 2. The pop record
    // passes its own material list, so its count can differ from the main record's.
    if ((bits & (kRendererDirtyMaterials | kRendererDirtyMesh)) != 0)
        record.usedCount = static_cast<int32_t>(
            std::min<size_t>({m_SubMeshes.size(), materials.size(), static_cast<size_t>(kMaxCanvasSubMeshes)}));
}

void CanvasRenderer::ApplyDirtyChanges()
{
    if (!m_MainSlot.IsAttached() || m_DirtyBits == 0)
        return;
    // The bits stay pending on this return, so they are applied by a later call once the object is
    // active.
    if (!IsGameObjectActive(*this) && (m_DirtyBits & kRendererDirtyEvenInactive) == 0)
        return;
    const uint16_t bits = m_DirtyBits;
    CanvasData& data = *m_MainSlot.owner;
    // SetCanvasMoved's 0x013 followed by a clip change gives 0x813 with m_GeometryBeyondClip still
    // 0, which counts as the clip alone. An element's own move also gives 0x813 but sets that
    // flag, so the batches are rebuilt.
    const bool geometry = (bits & kRendererDirtyGeometry) != 0 && (bits & kGeometryBits) != 0;
    // The clip alone moved (with at most the canvas's own move): the canvas may keep its batches.
    const bool clipAlone = geometry && (bits & kBatchBits) == 0 && (bits & kRendererDirtyClipping) != 0 &&
                           m_GeometryBeyondClip == 0 && m_Canvas != nullptr && &m_Canvas->GetCanvasData() == &data;
    if (clipAlone)
    {
        // Has to run before ApplyToRecord, which overwrites the old clip being saved here.
        NoteClipChange(m_MainSlot);
        if (m_PopSlot.owner == &data)
            NoteClipChange(m_PopSlot);
    }
    else if ((bits & kBatchBits) != 0 || geometry)
    {
        data.dirty |= kCanvasDirtyBatches;
    }
    // A negative index becomes a huge size_t, so this one comparison rejects both ends of the
    // range.
    if (static_cast<size_t>(m_MainSlot.recordIndex) < data.records.size())
        ApplyToRecord(data.records[m_MainSlot.recordIndex], bits, m_Materials);
    // The pop record is written only if it lives in the same canvas data as the main one.
    if (m_PopSlot.owner == &data && static_cast<size_t>(m_PopSlot.recordIndex) < data.records.size())
        ApplyToRecord(data.records[m_PopSlot.recordIndex], bits, m_PopMaterials);
    if ((bits & (kRendererDirtyMesh | kRendererDirtyCull)) != 0)
        UpdateCounts();
    m_DirtyBits = 0;
    m_GeometryBeyondClip = 0;
}

void CanvasRenderer::MarkClipDirty()
{
    // MarkDirty would set this flag because of the geometry bit. Putting the old value back keeps
    // a clip change on its own eligible for the in-place path, while an earlier real geometry
    // change stays recorded.
    const uint8_t beyond = m_GeometryBeyondClip;
    MarkDirty(kRendererDirtyGeometry | kRendererDirtyClipping);
    m_GeometryBeyondClip = beyond;
}

void CanvasRenderer::NoteClipChange(const InstructionSlot& slot)
{
    CanvasData& data = *slot.owner;
    if (static_cast<size_t>(slot.recordIndex) >= data.records.size())
        return;
    const CanvasInstruction& record = data.records[slot.recordIndex];
    CanvasClipChange change;
    change.recordIndex = slot.recordIndex;
    // These are the record's values, not the renderer's members, which already hold the new clip.
    change.rectClipping = record.rectClipping;
    change.clipRect = record.clipRect;
    data.clipChanges.push_back(change);
}
}  // namespace UI
