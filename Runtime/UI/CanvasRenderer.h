#pragma once
// UI::CanvasRenderer (class 222): what one UI element draws (a mesh, up to eight materials, a main
// and an alpha texture, a colour, a clip rectangle, a cull flag) for the canvas above it. The
// managed UI framework fills it through the scripting interface; the renderer only records what
// changed in its dirty bits and queues itself with the CanvasManager, and the canvas's next
// will-render-canvases step applies the bits to its instruction records (CanvasInstructions.h).
//
//     renderer->SetMesh(mesh);                    // takes the mesh's shared data, queues 0x825
//     renderer->SetMaterialCount(1);
//     renderer->SetMaterial(0, material);
//     renderer->SetColor(ColorRGBAf(1, 0, 0, 1));   // queues even when the colour is unchanged
//     ...                                          // the canvas's update applies the bits
//
// A renderer has no persistent fields of its own. Its canvas is the nearest canvas above it (found
// when the canvas rebuilds its list); it is not queued while that canvas's game object is
// inactive, and the rebuild picks its state up by attaching it with every bit set. Main thread
// only; records are detached or released only after the canvas's job fence.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/UI/CanvasInstructions.h"

class Material;
class Mesh;
class Texture;
class Transform;

namespace UI
{
class Canvas;

// A renderer's dirty bits (what the next update applies to its records).
enum CanvasRendererDirtyBits : uint16_t
{
    kRendererDirtyBounds = 0x001,
    kRendererDirtyTransform = 0x002,
    kRendererDirtyLocalBounds = 0x004,
    kRendererDirtyMaterials = 0x008,
    kRendererDirtyClipping = 0x010,
    kRendererDirtyMesh = 0x020,
    kRendererDirtyColor = 0x040,
    kRendererDirtyGroupAlpha = 0x080,
    kRendererDirtyReindex = 0x100,
    kRendererDirtyCull = 0x200,
    kRendererDirtyEvenInactive = 0x400,
    kRendererDirtyGeometry = 0x800,   // bounds, transform and clipping also rebuild the batches
};

class CanvasRenderer : public Vexra::Component
{
    VEXRA_DECLARE_OBJECT_CLASS(CanvasRenderer, Vexra::Component)
public:
    CanvasRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~CanvasRenderer() override;

    // Registers the "OnTransformChanged", "OnCanvasGroupChanged" and "OnCanvasHierarchyChanged"
    // handlers.
    static void InitializeClass();
    static void CleanupClass() {}
    static ClassID GetClassIDStatic() { return 222; }

    // Waits for the canvas's jobs, detaches both slots, clears as Clear does, leaves the queue.
    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The main slot's owner rebuilds its list.
    void CheckConsistency() override;
    // Leaves the queue, counts reset, no canvas.
    void WillDestroyComponent() override;
    // The same when the renderer's canvas goes away (the next list rebuild finds its new one).
    void DropCanvas();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // --- The scripting interface ---
    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void EnableRectClipping(const Rectf& rect);
    void DisableRectClipping();
    bool GetRectClipping() const { return m_RectClipping != 0; }
    const Rectf& GetClipRect() const { return m_ClipRect; }
    void SetHasPopInstruction(bool value);
    bool GetHasPopInstruction() const { return m_HasPopInstruction != 0; }
    int32_t GetMaterialCount() const { return static_cast<int32_t>(m_Materials.size()); }
    void SetMaterialCount(int32_t count);
    // An index not below the count reports "Failed setting material. Index is out of bounds.".
    void SetMaterial(Material* material, int32_t index);
    int32_t GetMaterialID(int32_t index) const { return m_Materials[index]; }
    int32_t GetPopMaterialCount() const { return static_cast<int32_t>(m_PopMaterials.size()); }
    void SetPopMaterialCount(int32_t count);
    void SetPopMaterial(Material* material, int32_t index);
    void SetTexture(Texture* texture);
    void SetAlphaTexture(Texture* texture);
    int32_t GetMainTextureID() const { return m_MainTextureID; }
    int32_t GetAlphaTextureID() const { return m_AlphaTextureID; }
    // Takes a counted reference on the mesh's shared data (null: no mesh); a mesh of more than 8
    // sub-meshes warns and keeps the first 8.
    void SetMesh(Mesh* mesh);
    void Clear();
    bool GetCull() const { return m_Cull != 0; }
    void SetCull(bool cull);
    // The main slot's depth in its canvas's draw numbering, -1 while detached.
    int32_t GetAbsoluteDepth() const { return m_MainSlot.IsAttached() ? m_MainSlot.absoluteDepth : -1; }
    // A transform change (bits 0x407) is pending.
    bool GetHasMoved() const { return (m_DirtyBits & 0x407) != 0; }

    // --- The canvas's side ---
    Canvas* GetCanvas() const { return m_Canvas; }
    uint16_t GetDirtyBits() const { return m_DirtyBits; }
    const SharedMeshData* GetMeshData() const { return m_MeshData; }
    int32_t GetVertexCount() const { return m_VertexCount; }
    int32_t GetIndexCount() const { return m_IndexCount; }
    InstructionSlot& GetMainSlot() { return m_MainSlot; }
    InstructionSlot& GetPopSlot() { return m_PopSlot; }
    const InstructionSlot& GetMainSlot() const { return m_MainSlot; }
    const InstructionSlot& GetPopSlot() const { return m_PopSlot; }
    void SetCanvasMoved() { m_CanvasMoved = 1; }

    // Appends a record for the slot in the canvas's list (leaving the old canvas's queue when the
    // canvas changes), sets every bit and queues the renderer.
    void AttachToCanvas(InstructionSlot& slot, Canvas& canvas);
    // Releases the slot's record's mesh, nulls its entry and marks the owner for both rebuilds.
    void DetachSlot(InstructionSlot& slot);
    // Applies the pending bits to the attached records (in the fixed order), then clears them.
    void ApplyDirtyChanges();
    // Sets bits and queues the renderer with its canvas.
    void MarkDirty(uint16_t bits);
    // Whether geometry marks other than the clip's are pending (they rebuild the batches; a clip
    // change alone may be taken in place).
    bool GetGeometryBeyondClip() const { return m_GeometryBeyondClip != 0; }

    // Handlers of the messages.
    void OnTransformChanged(uint32_t changeFlags);
    void OnCanvasGroupChanged();
    void OnCanvasHierarchyChanged();

private:
    // Marks the clip's change (0x810) without counting it as other geometry.
    void MarkClipDirty();
    // Notes the slot's record's clip before the change for the canvas's in-place update.
    void NoteClipChange(const InstructionSlot& slot);
    void SetMaterialIn(dynamic_array<int32_t>& list, Material* material, int32_t index);
    void SetMaterialCountIn(dynamic_array<int32_t>& list, int32_t count);
    void ClearMesh();
    // Leaves the canvas's queue and resets the counts (keeping the canvas).
    void LeaveCanvas();
    // Finds the canvas above; on a change leaves the old canvas's queue and resets the counts.
    Canvas* RefindCanvas();
    void ApplyToRecord(CanvasInstruction& record, uint16_t bits, const dynamic_array<int32_t>& materials);
    void UpdateCounts();
    Transform* GetTransformPtr() const;

    ColorRGBAf m_Color;
    SharedMeshData* m_MeshData = nullptr;
    MinMaxAABB m_LocalBounds;
    dynamic_array<SubMesh> m_SubMeshes;
    dynamic_array<int32_t> m_Materials;
    dynamic_array<int32_t> m_PopMaterials;
    int32_t m_MainTextureID = 0;
    int32_t m_AlphaTextureID = 0;
    float m_TexelInfo[4] = {};
    uint8_t m_TextureSampleAdd = 0;
    uint16_t m_DirtyBits = 0;
    uint8_t m_GeometryBeyondClip = 0;
    uint8_t m_Cull = 0;
    uint8_t m_RectClipping = 0;
    Rectf m_ClipRect;
    uint8_t m_HasPopInstruction = 0;
    Canvas* m_Canvas = nullptr;
    int32_t m_VertexCount = 0;
    int32_t m_IndexCount = 0;
    uint8_t m_CanvasMoved = 0;
    InstructionSlot m_MainSlot;
    InstructionSlot m_PopSlot;
};

// The product of the enabled canvas groups' alphas from `start` up to `stop` (not included),
// times `factor`, as the canvas group component computes it (CanvasGroup::GetGroupAlpha). The canvas
// group's class sets it at start-up and clears it at clean-up; while unset there are no groups and
// the answer is `factor`.
using CanvasGroupAlphaFunction = float (*)(const Transform* start, const Transform* stop, float factor);
void SetCanvasGroupAlphaFunction(CanvasGroupAlphaFunction function);
float GetCanvasGroupAlpha(const Transform& start, const Transform* stop, float factor);
}  // namespace UI
