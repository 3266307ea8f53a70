/*
 * Keeps sort groups and the renderers below them in step with the transform hierarchy. Joining the
 * registry, moving in the hierarchy or a change in an enclosed renderer marks a group and queues
 * it; its Refresh then finds the parent and root groups, writes its index into its renderers and
 * queues the groups nested in it, so a change travels downwards. Leaving the registry makes the
 * renderers that carried the index look for another group. Renderers refer to a group by index
 * only, while the refresh list points straight into the group, so a group must unlink itself
 * before it dies.
 */
#include "Runtime/Graphics/RendererSortGroup.h"

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Graphics/RenderGroupRegistry.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferKinds.h"

// --- The refresh list's links ---

void RenderGroupListNode::Unlink()
{
    // A null next means "in no list", which makes a repeated Unlink harmless.
    if (next == nullptr)
        return;
    previous->next = next;
    next->previous = previous;
    // Clearing the links is what makes IsLinked answer false, so that the node can be queued
    // again.
    previous = nullptr;
    next = nullptr;
}

// The node must be in no list beforehand, or its old neighbours would keep pointing at it.
// position.previous is read twice before the last line overwrites it. Inserting before the
// sentinel of a circular list appends at its end.
void RenderGroupListNode::InsertBefore(RenderGroupListNode& position)
{
    previous = position.previous;
    next = &position;
    position.previous->next = this;
    position.previous = this;
}

namespace
{
GameObject* ParentGameObject(const GameObject& gameObject)
{
    const Component* transform = gameObject.GetTransform();
    const Transform* parent = transform != nullptr ? static_cast<const Transform*>(transform)->GetParent() : nullptr;
    return parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
}

// The mark is set even when there is no registry to queue the group on.
void MarkAndQueue(RendererSortGroup& group)
{
    group.MarkNeedsUpdate();
    if (RenderGroupRegistry* registry = GetRenderGroupRegistry())
        registry->Queue(group);
}

// Moved in the hierarchy: its parent group and root may differ now.
void OnGroupParentChanged(Object* receiver, int32_t, MessageData&)
{
    RendererSortGroup& group = *static_cast<RendererSortGroup*>(receiver);
    // An unusable group encloses nothing, and AddToManager queues it anyway when it joins.
    if (group.IsUsable())
        MarkAndQueue(group);
}

// Visits the renderers enclosed by the group on start (its own game object and below), and the
// usable groups nested below it (not their content).
template <class RendererVisitor, class GroupVisitor>
void WalkGroupContent(GameObject& start, const RendererSortGroup& self, RendererVisitor&& onRenderer,
                      GroupVisitor&& onNestedGroup)
{
    const ClassType* groupType = RendererSortGroup::GetClassTypeStatic();
    // An explicit stack replaces recursion, so a deep hierarchy does not use up the call stack. It
    // holds raw pointers: the visitors must not destroy game objects or change the hierarchy
    // during the walk.
    dynamic_array<GameObject*> pending(MemLabel::TempAlloc);
    pending.push_back(&start);
    while (!pending.empty())
    {
        GameObject& gameObject = *pending.back();
        pending.pop_back();
        // The start object is exempt from the nested test because its renderers belong to the
        // group being walked.
        if (&gameObject != &start)
        {
            RendererSortGroup* nested = static_cast<RendererSortGroup*>(gameObject.QueryComponentByType(groupType));
            if (nested != nullptr && nested != &self && nested->IsUsable())
            {
                onNestedGroup(*nested);
                // Skips the whole subtree, whose renderers answer to the nested group. An unusable
                // nested group does not get here, so its renderers count as content of this one.
                continue;
            }
        }
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Component& component = gameObject.GetComponentAtIndex(i);
            if (component.Is<Renderer>())
                onRenderer(static_cast<Renderer&>(component));
        }
        const Component* transform = gameObject.GetTransform();
        if (transform == nullptr)
            continue;
        for (const Transform* child : static_cast<const Transform*>(transform)->GetChildren())
            if (GameObject* childObject = child->GetGameObjectPtr())
                pending.push_back(childObject);
    }
}
}  // namespace

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(RendererSortGroup)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(RendererSortGroup)

RendererSortGroup::RendererSortGroup(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    // Leads from a list node back to its group; the sentinel is told apart by having null here.
    m_RefreshNode.group = this;
}

RendererSortGroup::~RendererSortGroup()
{
    // Destroyed without its main-thread clean-up: the registry must not keep it.
    if (m_GroupIndex != kNoRenderGroup)
        if (RenderGroupRegistry* registry = GetRenderGroupRegistry())
            registry->RemoveGroup(*this);
    // The node is a member of this object, so a list that still held it would point into freed
    // memory.
    m_RefreshNode.Unlink();
}

void RendererSortGroup::InitializeClass()
{
    MessageHandler::Get().RegisterMessageCallback(GetClassTypeStatic(), kOnTransformParentChanged, &OnGroupParentChanged,
                                                  nullptr);
}

void RendererSortGroup::CleanupClass()
{
}

// --- The lookup ---

RendererSortGroup* RendererSortGroup::FindUsableGroupFrom(GameObject* gameObject)
{
    const ClassType* groupType = GetClassTypeStatic();
    while (gameObject != nullptr)
    {
        // With group A above a disabled group B, a search from below finds B first, goes on from
        // the parent of B's game object and returns A. Every round starts higher up, so the loop
        // ends at the top of the hierarchy.
        RendererSortGroup* group = static_cast<RendererSortGroup*>(FindComponentInParents(*gameObject, groupType));
        if (group == nullptr)
            return nullptr;
        if (group->IsUsable())
            return group;
        // An unusable group is looked through: go on above its game object.
        gameObject = ParentGameObject(group->GetGameObject());
    }
    return nullptr;
}

RendererSortGroup* RendererSortGroup::FindEnclosingGroup(const Renderer& renderer)
{
    return renderer.IsAttached() ? FindUsableGroupFrom(&renderer.GetGameObject()) : nullptr;
}

RendererSortGroup* RendererSortGroup::RefreshForRenderer(Renderer& renderer)
{
    RendererSortGroup* group = FindEnclosingGroup(renderer);
    if (group == nullptr)
    {
        // Without a group the index is cleared at once. With one, the renderer keeps its old index
        // until the group's Refresh writes the new one.
        renderer.SetSortGroupIndex(kNoRenderGroup);
        return nullptr;
    }
    group->m_NeedsUpdate = true;
    const RendererSortGroup* root = group->m_RootGroup;
    // A root without an index is not in the registry, so the group is only marked and not queued.
    if (root != nullptr && root->m_GroupIndex != kNoRenderGroup)
        if (RenderGroupRegistry* registry = GetRenderGroupRegistry())
            registry->Queue(*group);
    return group;
}

// --- Joining and leaving ---

void RendererSortGroup::AddToManager()
{
    RenderGroupRegistry* registry = GetRenderGroupRegistry();
    if (registry == nullptr)
        return;
    // Must come before MarkAndQueue, because the group has no index until the registry has added
    // it.
    registry->AddGroup(*this);
    m_ParentGroupIndex = kNoRenderGroup;
    // Provisional: the group counts as top-level until its first Refresh finds the groups above
    // it.
    m_RootGroup = this;
    MarkAndQueue(*this);
}

void RendererSortGroup::RemoveFromManager()
{
    // Saved because the field is reset before the walk below, which needs the old index to
    // recognise its renderers.
    const uint32_t index = m_GroupIndex;
    if (index == kNoRenderGroup)
        return;
    RenderGroupRegistry* registry = GetRenderGroupRegistry();
    if (registry != nullptr)
        registry->RemoveGroup(*this);
    // Reset before the renderers look again: without an index IsUsable is false, so their search
    // looks through this group instead of finding it once more.
    m_GroupIndex = kNoRenderGroup;
    m_ParentGroupIndex = kNoRenderGroup;
    m_RootGroup = this;
    m_NeedsUpdate = false;
    // The renderers that carried this group's index look again (an outer group or none); a
    // hierarchy on its way out takes its renderers with it.
    if (!IsAttached() || GetGameObject().IsBeingDestroyed())
        return;
    WalkGroupContent(
        GetGameObject(), *this,
        [index](Renderer& renderer) {
            // Renderers with another index were not carrying this group's and are left alone.
            if (renderer.GetSortGroupIndex() == index)
                RefreshForRenderer(renderer);
        },
        [](RendererSortGroup&) {});
}

// --- The refresh ---

void RendererSortGroup::Refresh()
{
    // Cleared before the usability test, so that an unusable group does not stay marked after its
    // turn.
    m_NeedsUpdate = false;
    if (!IsUsable())
        return;
    RendererSortGroup* parent = FindUsableGroupFrom(ParentGameObject(GetGameObject()));
    m_ParentGroupIndex = parent != nullptr ? parent->m_GroupIndex : kNoRenderGroup;
    m_RootGroup = this;
    // Climbs from one usable group to the next; the last one found is the root. For C inside B
    // inside A, C gets parent B and root A.
    for (RendererSortGroup* above = parent; above != nullptr; above = FindUsableGroupFrom(ParentGameObject(above->GetGameObject())))
        m_RootGroup = above;

    const uint32_t index = m_GroupIndex;
    // Nested groups are queued and not refreshed here. Each handles its own renderers and queues
    // the groups below it in turn.
    WalkGroupContent(
        GetGameObject(), *this, [index](Renderer& renderer) { renderer.SetSortGroupIndex(index); },
        [](RendererSortGroup& nested) { MarkAndQueue(nested); });
}

void RendererSortGroup::SetSortingLayerValue(int32_t value)
{
    // Kept to 16 bits because the value fills one half of the packed sort value. Inputs outside
    // -32768 to 32767 wrap: 40000 is stored as -25536. The same goes for the sorting order.
    m_SortingLayer = static_cast<int16_t>(value);
}

void RendererSortGroup::SetSortingOrder(int32_t order)
{
    m_SortingOrder = static_cast<int16_t>(order);
}
