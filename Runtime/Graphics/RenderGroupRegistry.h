#pragma once
// RenderGroupRegistry: the process's render groups (the RendererSortGroup components that are
// added), the refresh list of groups whose content changed, and one RenderGroupRecord per group
// that the renderer scene copies when it is built.
//
//     RegisterRenderGroupRegistryInitCleanup(&PlayerLoopSlots[kRenderGroupStageSlot]);  // start-up list
//     ... a renderer's hierarchy or sorting changes: RendererSortGroup::RefreshForRenderer(renderer)
//     ... once a frame the hook runs UpdateRenderGroups()
//     GetRenderGroupRegistry()->CopyRecords(sceneRecords);   // the renderer scene's build
//
// Ownership: one registry per process between its start-up record's init and clean-up (label
// Manager, 16-byte aligned); GetRenderGroupRegistry is null outside. Groups enter and leave from
// their own AddToManager and RemoveFromManager. A group's index is its place in the group array:
// a leaving group's place goes to the last group, which is queued to pass its new index on.
// Growth: the group and record arrays grow as groups join; records are resized to the group count
// by the update only. Locking: none, main thread only.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Graphics/RendererSortGroup.h"
#include "Runtime/Platform/RenderGroupRecords.h"

// The player-loop slot of the per-frame update (the platform layer's per-frame stage).
inline constexpr int32_t kRenderGroupStageSlot = 85;

class RenderGroupRegistry
{
public:
    RenderGroupRegistry();
    // Every group still in it leaves without an index; the refresh list is emptied.
    ~RenderGroupRegistry();
    RenderGroupRegistry(const RenderGroupRegistry&) = delete;
    RenderGroupRegistry& operator=(const RenderGroupRegistry&) = delete;

    // Appends the group and gives it the index of its place (the group must not be in it).
    void AddGroup(RendererSortGroup& group);
    // Takes the group out (nothing when it is not in it): it leaves the refresh list, the last
    // group takes its place and is queued, groups below it get their parent index or root anew
    // and are queued.
    void RemoveGroup(RendererSortGroup& group);
    size_t GetGroupCount() const { return m_Groups.size(); }
    RendererSortGroup* GetGroup(size_t index) const { return m_Groups[index]; }

    // Links the group at the end of the refresh list (moving it there when it is queued already);
    // nothing when it is the last one.
    void Queue(RendererSortGroup& group);
    // The refresh list from the front (null past the end) and its length.
    RendererSortGroup* GetQueued(size_t position) const;
    size_t GetQueuedCount() const;

    // The per-frame update: nothing without groups; otherwise every queued group's Refresh in
    // list order (groups queued meanwhile included; the list ends empty), the records resized to
    // the group count, and record i rewritten for every top-level group i (its world position,
    // unit scale, the key of its packed sort value); other records stay as they are.
    void Update();

    const dynamic_array<RenderGroupRecord>& GetRecords() const { return m_Records; }
    // destination = the records, bytewise.
    void CopyRecords(dynamic_array<RenderGroupRecord>& destination) const;

private:
    dynamic_array<RendererSortGroup*> m_Groups;
    dynamic_array<RenderGroupRecord> m_Records;
    RenderGroupListNode m_RefreshList;   // sentinel
};

// The registry, or null before start-up and after clean-up.
RenderGroupRegistry* GetRenderGroupRegistry();
// Creation does nothing while the registry exists; destruction frees it.
void CreateRenderGroupRegistry();
void DestroyRenderGroupRegistry();
// The per-frame hook: the registry's Update when it exists.
void UpdateRenderGroups();
// Enters the start-up record: init creates the registry, makes its records the renderer scene's
// record source (RenderGroupRecords.h) and stores UpdateRenderGroups into *hookSlot; clean-up
// clears *hookSlot and the source and destroys the registry.
void RegisterRenderGroupRegistryInitCleanup(void (**hookSlot)());
