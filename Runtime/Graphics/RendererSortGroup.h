#pragma once
// RendererSortGroup: a component that makes every renderer below it in the transform hierarchy
// sort as one unit, with the group's own sorting layer and order. The render-group registry
// (RenderGroupRegistry.h) holds the groups, refreshes the queued ones once a frame and keeps one
// record per group for the renderer scene.
//
//     renderer.SetSortingOrder(3);            // a renderer's sorting values or hierarchy changed:
//     RendererSortGroup::RefreshForRenderer(renderer);   // (the renderer does this itself)
//     ... the frame's update: the group's Refresh writes its index into its renderers' words
//
// Contract:
// - A group is usable while it is enabled, its game object is active in the hierarchy (it is
//   added) and it holds a group index, which it takes from the registry when added (none while
//   the registry does not exist). Only usable groups enclose renderers; an unusable group is
//   looked through to the groups above it.
// - A renderer's group is the nearest usable group on its game object or above it; its sorting
//   word carries that group's index in bits 12..31 once the group has refreshed, 0xFFFFF (none)
//   when no group encloses it. Bits 0..11 are never touched here.
// - A group's parent-group index is that of the nearest usable group above its game object
//   (0xFFFFF for a top-level group); its root group is the top of that chain (itself when
//   top-level). Both are brought up to date by its Refresh.
// - Packed sort value: the sorting order in the high 16 bits, the sorting layer's value in the low
//   16 bits (both signed), so that the record's sort key orders by layer, then by order.
//
// Main thread only.
#include <cstdint>

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Platform/RenderGroupRecords.h"

class Renderer;
class RendererSortGroup;

// A group's place in the registry's refresh list (intrusive, doubly linked around a sentinel).
struct RenderGroupListNode
{
    RenderGroupListNode* previous = nullptr;
    RenderGroupListNode* next = nullptr;
    RendererSortGroup* group = nullptr;   // null for the sentinel

    bool IsLinked() const { return next != nullptr; }
    // Leaves the list it is in; nothing when in none.
    void Unlink();
    // Links this node right before position (position's list must be circular).
    void InsertBefore(RenderGroupListNode& position);
};

class RendererSortGroup : public Behaviour
{
    VEXRA_DECLARE_OBJECT_CLASS(RendererSortGroup, Behaviour)
public:
    RendererSortGroup(MemoryLabel label, ObjectCreationMode mode);
    ~RendererSortGroup() override;

    // The nearest usable group on the renderer's game object or above it; null when the renderer
    // has no game object or no usable group encloses it.
    static RendererSortGroup* FindEnclosingGroup(const Renderer& renderer);
    // FindEnclosingGroup; with a group: marks it for update and, when its root group holds an
    // index, queues it on the registry's refresh list; without: the renderer's group index
    // becomes 0xFFFFF. Answers the group found.
    static RendererSortGroup* RefreshForRenderer(Renderer& renderer);
    // The nearest usable group on gameObject or above it (null for null).
    static RendererSortGroup* FindUsableGroupFrom(GameObject* gameObject);

    // Joining the registry takes an index and queues the group; leaving gives it back, and the
    // renderers that carried it look for their group again.
    void AddToManager() override;
    void RemoveFromManager() override;

    bool IsUsable() const { return GetEnabled() && IsAddedToManager() && m_GroupIndex != kNoRenderGroup; }
    uint32_t GetGroupIndex() const { return m_GroupIndex; }
    uint32_t GetParentGroupIndex() const { return m_ParentGroupIndex; }
    RendererSortGroup* GetRootGroup() const { return m_RootGroup; }
    bool NeedsUpdate() const { return m_NeedsUpdate; }
    RenderGroupListNode& GetRefreshNode() { return m_RefreshNode; }

    void SetSortingLayerValue(int32_t value);
    int32_t GetSortingLayerValue() const { return m_SortingLayer; }
    void SetSortingOrder(int32_t order);
    int32_t GetSortingOrder() const { return m_SortingOrder; }
    uint32_t GetPackedSortValue() const
    {
        return (static_cast<uint32_t>(static_cast<uint16_t>(m_SortingOrder)) << 16) | static_cast<uint16_t>(m_SortingLayer);
    }

    // The registry's refresh of a queued group: clears the update mark, finds the parent group
    // and the root, writes this group's index into the renderers it encloses and queues the
    // usable groups nested in it (their parent or root may have changed).
    void Refresh();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The registry's side of joining and leaving (index kNoRenderGroup: not in the registry).
    void SetGroupIndexInternal(uint32_t index) { m_GroupIndex = index; }
    void SetParentGroupIndexInternal(uint32_t index) { m_ParentGroupIndex = index; }
    void SetRootGroupInternal(RendererSortGroup* root) { m_RootGroup = root; }
    void MarkNeedsUpdate() { m_NeedsUpdate = true; }

    static void InitializeClass();
    static void CleanupClass();

private:
    uint32_t m_GroupIndex = kNoRenderGroup;
    uint32_t m_ParentGroupIndex = kNoRenderGroup;
    RendererSortGroup* m_RootGroup = this;
    bool m_NeedsUpdate = false;
    RenderGroupListNode m_RefreshNode;
    int16_t m_SortingLayer = 0;
    int16_t m_SortingOrder = 0;
};

template <class TransferFunction>
void RendererSortGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_SortingLayer, "m_SortingLayer");
    transfer.Transfer(m_SortingOrder, "m_SortingOrder");
    transfer.Align();
}
