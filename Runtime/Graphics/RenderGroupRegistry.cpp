/*
 * Keeps sort groups in an array where a group's index is its position, and publishes one record
 * per position. Changes reach the records in two steps: Queue links a group into a circular
 * refresh list, and the frame hook's Update drains that list before it rewrites the records of
 * top-level groups. Removal moves the last group into the gap, so indices held by other groups are
 * corrected at once and the affected groups are queued. The start-up callbacks create the registry
 * and connect it to the frame hook and the record source.
 */
#include "Runtime/Graphics/RenderGroupRegistry.h"

#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
constinit RenderGroupRegistry* gRegistry = nullptr;

// Answers null with a count of 0 when there is no registry or it has no records. The pointer goes
// stale when Update resizes the array.
const RenderGroupRecord* RegistryRecords(size_t& count)
{
    count = gRegistry != nullptr ? gRegistry->GetRecords().size() : 0;
    return count != 0 ? gRegistry->GetRecords().data() : nullptr;
}
}  // namespace

RenderGroupRegistry::RenderGroupRegistry() : m_Groups(MemLabel::Manager), m_Records(MemLabel::DynamicArray)
{
    // The sentinel linked to itself is the empty list; the loops below stop when they come back to
    // it.
    m_RefreshList.previous = &m_RefreshList;
    m_RefreshList.next = &m_RefreshList;
}

RenderGroupRegistry::~RenderGroupRegistry()
{
    // The nodes belong to the groups, which may outlive the registry, so none may stay linked to
    // its sentinel.
    while (m_RefreshList.next != &m_RefreshList)
        m_RefreshList.next->Unlink();
    for (RendererSortGroup* group : m_Groups)
        group->SetGroupIndexInternal(kNoRenderGroup);
}

void RenderGroupRegistry::AddGroup(RendererSortGroup& group)
{
    VEXRA_ASSERT(group.GetGroupIndex() == kNoRenderGroup);
    // Indices are 20 bits, all ones meaning none.
    VEXRA_ASSERT(m_Groups.size() < kNoRenderGroup);
    group.SetGroupIndexInternal(static_cast<uint32_t>(m_Groups.size()));
    m_Groups.push_back(&group);
}

void RenderGroupRegistry::RemoveGroup(RendererSortGroup& group)
{
    const uint32_t index = group.GetGroupIndex();
    // Rejects a group without an index, whose kNoRenderGroup lies past the array, and an index
    // that belongs to some other group.
    if (index >= m_Groups.size() || m_Groups[index] != &group)
        return;
    group.GetRefreshNode().Unlink();
    group.SetGroupIndexInternal(kNoRenderGroup);
    const uint32_t last = static_cast<uint32_t>(m_Groups.size() - 1);
    // With groups A, B, C, D, removing B (index 1) moves D from 3 to 1, and groups naming parent 3
    // are changed to 1 below.
    if (index != last)
    {
        RendererSortGroup& moved = *m_Groups[last];
        m_Groups[index] = &moved;
        moved.SetGroupIndexInternal(index);
        moved.MarkNeedsUpdate();
        Queue(moved);
    }
    m_Groups.pop_back();
    for (RendererSortGroup* other : m_Groups)
    {
        // Read once before any rewrite: a child of the moved group now holds the freed index, and
        // testing the new value would mistake it for a child of the removed group.
        const uint32_t parent = other->GetParentGroupIndex();
        if (index != last && parent == last)
            other->SetParentGroupIndexInternal(index);
        if (parent == index || other->GetRootGroup() == &group)
        {
            // Its parent or root went: it is its own root until its refresh finds the new one.
            if (other->GetRootGroup() == &group)
                other->SetRootGroupInternal(other);
            other->MarkNeedsUpdate();
            Queue(*other);
        }
    }
}

void RenderGroupRegistry::Queue(RendererSortGroup& group)
{
    RenderGroupListNode& node = group.GetRefreshNode();
    // Already last, so moving it would change nothing.
    if (m_RefreshList.previous == &node)
        return;
    node.Unlink();
    node.InsertBefore(m_RefreshList);
}

RendererSortGroup* RenderGroupRegistry::GetQueued(size_t position) const
{
    const RenderGroupListNode* node = m_RefreshList.next;
    for (; node != &m_RefreshList && position > 0; --position)
        node = node->next;
    return node != &m_RefreshList ? node->group : nullptr;
}

size_t RenderGroupRegistry::GetQueuedCount() const
{
    size_t count = 0;
    for (const RenderGroupListNode* node = m_RefreshList.next; node != &m_RefreshList; node = node->next)
        ++count;
    return count;
}

void RenderGroupRegistry::Update()
{
    if (m_Groups.empty())
        return;
    // A refresh may queue the groups nested in it: they refresh in the same pass.
    while (m_RefreshList.next != &m_RefreshList)
    {
        RenderGroupListNode& node = *m_RefreshList.next;
        // Unlinked before Refresh, so a refresh that queues this same group again is not undone.
        node.Unlink();
        node.group->Refresh();
    }
    const size_t count = m_Groups.size();
    if (m_Records.size() != count)
    {
        RenderGroupRecord zero;
        // Clears padding too, as the records are copied bytewise.
        std::memset(&zero, 0, sizeof(zero));
        m_Records.resize_initialized(count, zero);
    }
    for (size_t i = 0; i < count; ++i)
    {
        const RendererSortGroup& group = *m_Groups[i];
        // A nested group's record is not rewritten here.
        if (group.GetParentGroupIndex() != kNoRenderGroup)
            continue;
        const Transform* transform = static_cast<const Transform*>(group.GetGameObject().GetTransform());
        const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
        m_Records[i] = MakeRenderGroupRecord(position, group.GetPackedSortValue());
    }
}

void RenderGroupRegistry::CopyRecords(dynamic_array<RenderGroupRecord>& destination) const
{
    destination.resize_uninitialized(m_Records.size());
    // An empty array may have no storage, and memcpy must not be given a null pointer even for 0
    // bytes.
    if (!m_Records.empty())
        std::memcpy(destination.data(), m_Records.data(), m_Records.size() * sizeof(RenderGroupRecord));
}

RenderGroupRegistry* GetRenderGroupRegistry()
{
    return gRegistry;
}

void CreateRenderGroupRegistry()
{
    if (gRegistry == nullptr)
        gRegistry = VEXRA_NEW(RenderGroupRegistry, MemLabel::Manager)();
}

void DestroyRenderGroupRegistry()
{
    if (gRegistry == nullptr)
        return;
    VEXRA_DELETE(gRegistry, MemLabel::Manager);
    gRegistry = nullptr;
}

void UpdateRenderGroups()
{
    if (gRegistry != nullptr)
        gRegistry->Update();
}

void RegisterRenderGroupRegistryInitCleanup(void (**hookSlot)())
{
    // Init creates the registry before anything can reach it through the source or the hook;
    // clean-up disconnects both before destroying it. The slot pointer is kept for clean-up, so it
    // must stay valid until then.
    RegisterInitCleanupCallbacks(
        [](void* slot) {
            CreateRenderGroupRegistry();
            SetRenderGroupRecordSource(&RegistryRecords);
            *static_cast<void (**)()>(slot) = &UpdateRenderGroups;
        },
        [](void* slot) {
            *static_cast<void (**)()>(slot) = nullptr;
            SetRenderGroupRecordSource(nullptr);
            DestroyRenderGroupRegistry();
        },
        0, reinterpret_cast<void*>(hookSlot));
}
