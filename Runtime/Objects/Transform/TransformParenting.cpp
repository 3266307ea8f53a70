// Re-parenting, sibling order, destruction detach, consistency repair, navigation and the
// transfer of Transform.
#include <cstring>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"
#include "Runtime/Serialize/TransferKinds.h"

namespace
{
void SendToGameObject(Transform* transform, const MessageIdentifier& message)
{
    // A null transform or one without a game object is skipped silently, which lets SetParent pass
    // its old and new father here without testing either.
    if (transform == nullptr || transform->GetGameObjectPtr() == nullptr)
        return;
    MessageData data;
    transform->GetGameObjectPtr()->SendMessage(message, data);
}

// Drops one link to child and keeps the order of the others. A child that is not listed changes
// nothing. Neither child's m_Father nor the hierarchy block is touched, so callers have to bring
// those in line themselves.
void RemoveChildFromArray(Transform& father, const Transform* child)
{
    Transform::TransformList& children = father.GetChildrenInternal();
    // The last slot is tried first because popping it shifts nothing, while an erase further
    // forward moves the elements behind it.
    if (!children.empty() && children[children.size() - 1] == child)
    {
        children.pop_back();
        return;
    }
    for (size_t i = 0; i < children.size(); ++i)
    {
        if (children[i] == child)
        {
            children.erase(children.begin() + i);
            return;
        }
    }
}

// Null, or a transform without a game object, counts as not being destroyed.
bool IsBeingDestroyed(const Transform* transform)
{
    const GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    return go != nullptr && go->IsBeingDestroyed();
}

// SetParent refuses to add or remove children under a father for which this is true, so the child
// list stays stable during the walk.
bool IsActivationWalkRunning(const Transform* transform)
{
    const GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    return go != nullptr && (go->GetActivationState() & kActivationWalkMask) != 0;
}

// The subtree flag picks the direction. SetParent uses DispatchSubtree for the moved transform and
// DispatchAncestors for the two fathers. A missing dispatcher, a null block or a negative entry
// makes the call a no-op.
void DispatchHierarchy(TransformHierarchy* h, int32_t entry, int32_t kind, bool subtree)
{
    TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get();
    if (dispatch == nullptr || h == nullptr || entry < 0)
        return;
    if (subtree)
        dispatch->DispatchSubtree(*h, static_cast<uint32_t>(entry), kind);
    else
        dispatch->DispatchAncestors(*h, entry, kind);
}

void QueueHierarchy(TransformHierarchy* h)
{
    if (h != nullptr)
        if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
            dispatch->QueueTransformHierarchy(*h);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Navigation

size_t Transform::FindChildSlot(const Transform* child) const
{
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (m_Children[i] == child)
            return i;
    // The child count stands for "not found"; CheckConsistency compares against it to detect a
    // father that does not list its child.
    return m_Children.size();
}

Transform& Transform::GetRoot()
{
    // Loaded fathers may form a cycle: a walk longer than the loaded objects stops there.
    Transform* current = this;
    size_t steps = 0;
    // A chain without a cycle cannot hold more transforms than there are loaded objects, so the
    // limit only ends cyclic walks.
    const size_t limit = Object::GetLoadedObjectCount() + 1;
    while (current->m_Father != nullptr && steps++ < limit)
        current = current->m_Father;
    return *current;
}

VexraScene* Transform::GetScene()
{
    // A linked scene root node means this transform is itself a root and holds the scene, which
    // saves the walk. Otherwise the root's m_Scene is the answer.
    if (m_SceneRootNode.IsLinked())
        return m_Scene;
    return GetRoot().m_Scene;
}

// The walk starts at this transform itself, so a transform counts as a child of itself. SetParent
// relies on that to reject both itself and its own descendants as the new parent.
bool Transform::IsChildOf(const Transform& parent) const
{
    size_t steps = 0;
    const size_t limit = Object::GetLoadedObjectCount() + 1;
    for (const Transform* t = this; t != nullptr && steps++ <= limit; t = t->m_Father)
        if (t == &parent)
            return true;
    return false;
}

// Counts the fathers above this transform: a root gives 0, its child 1. In a father cycle the
// count ends at limit + 1 instead of running forever.
int32_t Transform::GetDepth() const
{
    int32_t depth = 0;
    const int32_t limit = static_cast<int32_t>(Object::GetLoadedObjectCount()) + 1;
    for (const Transform* t = m_Father; t != nullptr && depth <= limit; t = t->m_Father)
        ++depth;
    return depth;
}

// A root gives 0. If the father does not list this transform, the result is the father's child
// count, one past its last valid index.
int32_t Transform::GetSiblingIndex() const
{
    if (m_Father == nullptr)
        return 0;
    return static_cast<int32_t>(m_Father->FindChildSlot(this));
}

void Transform::SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data)
{
    // The game objects are collected first (pre-order, children in order) and then told, so a
    // handler that changes or destroys part of the subtree cannot derail the walk.
    struct Frame
    {
        Transform* transform;
        // Position in m_Children of the child to visit next. It is advanced before that child is
        // pushed, so the frame later resumes behind it.
        size_t nextChild;
    };
    // Instance IDs are kept instead of pointers, because a pointer could dangle once an earlier
    // handler has destroyed its object.
    dynamic_array<int32_t> gameObjects(MemLabel::TempAlloc);
    dynamic_array<Frame> stack(MemLabel::TempAlloc);
    stack.push_back(Frame{this, 0});
    if (GameObject* go = GetGameObjectPtr())
        gameObjects.push_back(go->GetInstanceID());
    while (!stack.empty())
    {
        // The reference is valid only until the push_back at the end of the loop body, which may
        // move the stack's storage, so nothing reads top after that.
        Frame& top = stack.back();
        if (top.nextChild >= top.transform->m_Children.size())
        {
            stack.pop_back();
            continue;
        }
        Transform* child = top.transform->m_Children[top.nextChild++];
        // A child whose m_Father names another transform is skipped. Each transform entered below
        // this one is therefore reached through its own father, not through a stale or foreign
        // link.
        if (child == nullptr || child->m_Father != top.transform)
            continue;
        if (GameObject* go = child->GetGameObjectPtr())
            gameObjects.push_back(go->GetInstanceID());
        stack.push_back(Frame{child, 0});
    }
    for (int32_t id : gameObjects)
    {
        // Looking the ID up again drops objects that a previous handler destroyed, and the type
        // check guards the cast.
        Object* object = Object::IDToPointer(id);
        if (object != nullptr && object->Is<GameObject>())
            static_cast<GameObject*>(object)->SendMessage(message, data);
    }
}

// Tells this transform's side of a change. For a parent change the whole subtree gets
// kOnTransformParentChanged, while SetParent itself informs the old and new fathers. For a mere
// order change only the father is told.
void Transform::SendHierarchyChangeMessages(uint32_t flags)
{
    if (IsAttached())
        TransformChanges::SendTransformChangedMessages(*m_Hierarchy, m_Index, flags);
    if (flags & kParentingChanged)
    {
        // Activation is refreshed before the message goes out, because a different father can
        // change whether this object is active and handlers should see the new state.
        if (GameObject* go = GetGameObjectPtr())
            go->RefreshActivation();
        MessageData data;
        SendMessageToHierarchy(kOnTransformParentChanged, data);
    }
    else if ((flags & kSiblingOrderChanged) && m_Father != nullptr)
    {
        SendToGameObject(m_Father, kOnTransformChildrenChanged);
    }
}

// ---------------------------------------------------------------------------------------------
// Re-parenting

bool Transform::SetParent(Transform* parent, int32_t options)
{
    // Moves this transform and its subtree under parent, or makes it a root when parent is null.
    // The order is: checks, announcement, capture of the world pose, child arrays, hierarchy
    // block, restored pose, notifications, scene roots. Child arrays and block entries describe
    // the same tree, so both have to change before anyone is notified.
    Transform* F = m_Father;
    Transform* P = parent;
    // Keeping the current parent is a success without any message or reordering.
    if (P == F)
        return true;
    if (IsBeingDestroyed(this) || (P != nullptr && IsBeingDestroyed(P)))
        return false;
    if ((F != nullptr && IsActivationWalkRunning(F)) || (P != nullptr && IsActivationWalkRunning(P)))
    {
        ReportMessage("Cannot change GameObject hierarchy while activating or deactivating the parent.", 0, __FILE__,
                      __LINE__, kLogModeError, GetInstanceID());
        return false;
    }
    // Moving under itself or one of its own descendants would close a father cycle.
    if (P != nullptr && P->IsChildOf(*this))
        return false;

    {
        // Sent while the old links are still in place, so handlers can inspect the hierarchy as it
        // was.
        MessageData data;
        SendMessageToHierarchy(kOnBeforeTransformParentChanged, data);
    }
    // The steps below edit block entries, so both sides need a hierarchy block before the first
    // link changes; failing here leaves the child arrays as they were.
    EnsureHierarchy();
    if (P != nullptr)
        P->EnsureHierarchy();
    if (!IsAttached() || (P != nullptr && !P->IsAttached()))
        return false;

    const bool keepWorld = (options & kWorldPositionStays) != 0;
    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldScale;
    Vector3f rectWorldPosition;
    Vector2f rectSize;
    const bool isRect = GetType() == RectTransform::GetClassTypeStatic();
    // The world pose depends on the old ancestors, so it has to be read before the entries move.
    // Without kWorldPositionStays the local values are kept and the world pose follows the new
    // parent.
    if (keepWorld)
    {
        GetPositionAndRotation(worldPosition, worldRotation);
        worldScale = GetWorldRotationAndScale();
        if (isRect)
            static_cast<RectTransform*>(this)->GetWorldPositionAndRectSize(rectWorldPosition, rectSize);
    }

    TransformHierarchy* H = m_Hierarchy;
    const uint32_t t = static_cast<uint32_t>(m_Index);
    // Number of entries in the moved subtree, this transform included; it is added to and
    // subtracted from the ancestors' counts below.
    const uint32_t n = H->deepChildCounts[t];

    if (F != nullptr)
        RemoveChildFromArray(*F, this);
    int32_t insertAfter = -1;
    if (P != nullptr)
    {
        // Space is needed only if entries come in from another block; a move within one block
        // reuses its own entries.
        if (F == nullptr || F->m_Hierarchy != P->m_Hierarchy)
        {
            const uint32_t needed = n + P->m_Hierarchy->deepChildCounts[0];
            // Grows to twice the need so that repeated attachments don't resize each time. With n
            // = 3, 6 entries in use and capacity 8, needed is 9 and the new capacity 18. The
            // branches below read P's block pointer after this call, as resizing may replace the
            // block.
            if (needed > P->m_Hierarchy->capacity)
                P->ResizeHierarchy(2 * needed);
        }
        // Read while this transform is in neither child array, so that it cannot itself be taken
        // for P's last descendant. Linking behind this entry makes the subtree P's last child,
        // matching the push_back.
        insertAfter = P->GetLastDescendantIndex();
        P->m_Children.push_back(this);
    }
    m_Father = P;

    int32_t kind;
    if (F == nullptr)
    {
        // A root joins P's tree: its entries move into free entries of P's block.
        TransformHierarchy* H2 = P->m_Hierarchy;
        int32_t first, last;
        // The copy has to come first, then linking, counts and rebinding. The old block held
        // nothing but this root's tree, so it can be destroyed once the transforms are bound to
        // the copies.
        TransformHierarchy::CopySubtreeToFreeSlots(*H, t, *H2, first, last, 0, false);
        TransformHierarchy::LinkRunAfter(*H2, insertAfter, first, last);
        TransformHierarchy::AddToAncestorCounts(*H2, P->m_Index, static_cast<int32_t>(n));
        TransformHierarchy::RebindTransforms(*H2, static_cast<uint32_t>(first));
        TransformHierarchy::Destroy(H);
        kind = kHierarchyMovedToOtherHierarchy;
    }
    else if (P == nullptr)
    {
        // The subtree becomes a root with a block of exactly its size.
        TransformHierarchy* H3 = TransformHierarchy::Create(n);
        // Entries are copied out before the run is unlinked and freed in the old block, since
        // freed entries can no longer be read as a subtree.
        TransformHierarchy::CopySubtreeToNew(*H, t, *H3, 0, false);
        const int32_t last = TransformHierarchy::GetLastInSubtree(*H, t);
        // Unlinking closes the gap in the old chain; only then may the run go back to the free
        // entries. F's count and those above it shrink by n.
        TransformHierarchy::UnlinkRun(*H, static_cast<int32_t>(t), last);
        TransformHierarchy::FreeRun(*H, static_cast<int32_t>(t), last);
        TransformHierarchy::AddToAncestorCounts(*H, F->m_Index, -static_cast<int32_t>(n));
        TransformHierarchy::RebindTransforms(*H3, 0);
        kind = kHierarchyMovedToOtherHierarchy;
    }
    else if (F->m_Hierarchy != P->m_Hierarchy)
    {
        TransformHierarchy* H2 = P->m_Hierarchy;
        int32_t first, lastCopied;
        // Combines the two cases above: copy into P's block, release the run in F's block, then
        // link the copies behind insertAfter. Both blocks survive, so the ancestor counts are
        // corrected on both sides.
        TransformHierarchy::CopySubtreeToFreeSlots(*H, t, *H2, first, lastCopied, 0, false);
        const int32_t last = TransformHierarchy::GetLastInSubtree(*H, t);
        TransformHierarchy::UnlinkRun(*H, static_cast<int32_t>(t), last);
        TransformHierarchy::FreeRun(*H, static_cast<int32_t>(t), last);
        TransformHierarchy::AddToAncestorCounts(*H, F->m_Index, -static_cast<int32_t>(n));
        TransformHierarchy::LinkRunAfter(*H2, insertAfter, first, lastCopied);
        TransformHierarchy::AddToAncestorCounts(*H2, P->m_Index, static_cast<int32_t>(n));
        TransformHierarchy::RebindTransforms(*H2, static_cast<uint32_t>(first));
        kind = kHierarchyMovedToOtherHierarchy;
    }
    else
    {
        // Within one block only the chain links, counts and parent indices change.
        const int32_t last = TransformHierarchy::GetLastInSubtree(*H, t);
        // The run from t to last moves as one piece. Subtracting n above F and adding it above P
        // cancels out for ancestors that both share, so those keep their count.
        TransformHierarchy::UnlinkRun(*H, static_cast<int32_t>(t), last);
        TransformHierarchy::LinkRunAfter(*H, insertAfter, static_cast<int32_t>(t), last);
        TransformHierarchy::AddToAncestorCounts(*H, F->m_Index, -static_cast<int32_t>(n));
        TransformHierarchy::AddToAncestorCounts(*H, P->m_Index, static_cast<int32_t>(n));
        TransformHierarchy::RebindTransforms(*H, t);
        kind = kHierarchyParentChangedSameHierarchy;
    }

    // Read again from the member, because H may have been destroyed or left by one of the branches
    // above.
    TransformHierarchy& h = *m_Hierarchy;
    // A changed parent can alter world position, rotation and scale alike, so the systems
    // interested in any of the three are marked.
    TransformHierarchyOps::MarkSystems(h, m_Index, h.positionInterestMask | h.rotationInterestMask | h.scaleInterestMask);
    if (keepWorld)
    {
        // Writes the captured world pose back against the new parent; this needs the finished
        // links and the rebound m_Index.
        TransformHierarchyOps::SetWorldPose(h, m_Index, worldPosition, worldRotation, worldScale);
        if (isRect)
            static_cast<RectTransform*>(this)->RestoreWorldPositionAndRectSize(rectWorldPosition, rectSize, true);
    }
    QueueHierarchy(m_Hierarchy);

    // The moved subtree is told with the kind chosen above; the fathers only learn that their
    // children changed. Their block and index are read now, after the move.
    DispatchHierarchy(m_Hierarchy, m_Index, kind, true);
    if (F != nullptr)
        DispatchHierarchy(F->m_Hierarchy, F->m_Index, kHierarchyChildrenChanged, false);
    if (P != nullptr)
        DispatchHierarchy(P->m_Hierarchy, P->m_Index, kHierarchyChildrenChanged, false);

    SendHierarchyChangeMessages(kParentingChanged | kScaleChanged | kRotationChanged | kPositionChanged);
    // Null fathers are ignored by the helper, so moves from or to the root level need no special
    // case.
    SendToGameObject(F, kOnTransformChildrenChanged);
    SendToGameObject(P, kOnTransformChildrenChanged);

    // Scene root membership follows last, after the messages: a former root leaves the list, and a
    // new root joins it with the old father as reference.
    if (F == nullptr)
        UnlinkSceneRoot(*this);
    else if (P == nullptr)
        AddToSceneRootsIfNeeded(F);
    return true;
}

void Transform::SetSiblingIndex(int32_t index, bool notify)
{
    // Moves this transform among its siblings in both the child array and the block's chain. Roots
    // have no sibling list here and are left alone.
    Transform* F = m_Father;
    if (F == nullptr)
        return;
    const size_t k = F->m_Children.size();
    if (static_cast<uint32_t>(index) < k && F->m_Children[static_cast<uint32_t>(index)] == this)
        return;
    // An index past the end is clamped to the last slot. A negative one turns into a huge unsigned
    // value and ends there too: with 4 children, -1 gives target 3.
    const size_t target = static_cast<uint32_t>(index) > k - 1 ? k - 1 : static_cast<uint32_t>(index);
    RemoveChildFromArray(*F, this);
    // target counts positions after the removal. Moving A in [A, B, C] to 1 first leaves [B, C]
    // and then gives [B, A, C].
    F->m_Children.insert(F->m_Children.begin() + target, 1, this);
    if (IsAttached() && F->m_Hierarchy == m_Hierarchy)
    {
        TransformHierarchy& h = *m_Hierarchy;
        const int32_t last = TransformHierarchy::GetLastInSubtree(h, m_Index);
        TransformHierarchy::UnlinkRun(h, m_Index, last);
        // The chain lists a father directly before its children's runs. As first child the run
        // goes right behind F's entry, otherwise behind the last entry of the previous sibling's
        // subtree.
        int32_t after = F->m_Index;
        if (target > 0)
        {
            const Transform* previous = F->m_Children[target - 1];
            after = TransformHierarchy::GetLastInSubtree(h, previous->m_Index);
        }
        TransformHierarchy::LinkRunAfter(h, after, m_Index, last);
    }
    // With notify false the caller gets the new order without any dispatch or message.
    if (notify)
    {
        DispatchHierarchy(F->m_Hierarchy, F->m_Index, kHierarchyChildrenChanged, false);
        SendHierarchyChangeMessages(kSiblingOrderChanged);
    }
}

void Transform::RemoveFromParentForDestroy()
{
    // Sent first, while the subtree's entries are still linked and can be walked. Roots get this
    // dispatch too, before the early return.
    if (IsAttached())
        DispatchHierarchy(m_Hierarchy, m_Index, kHierarchyWillDestroy, true);
    Transform* F = m_Father;
    if (F == nullptr)
        return;
    RemoveChildFromArray(*F, this);
    if (IsAttached() && F->m_Hierarchy == m_Hierarchy)
    {
        TransformHierarchy& h = *m_Hierarchy;
        // The count and the end of the run are read before unlinking and freeing, which take the
        // entries out of the tree.
        const uint32_t n = h.deepChildCounts[m_Index];
        const int32_t last = TransformHierarchy::GetLastInSubtree(h, m_Index);
        TransformHierarchy::UnlinkRun(h, m_Index, last);
        TransformHierarchy::FreeRun(h, m_Index, last);
        TransformHierarchy::AddToAncestorCounts(h, F->m_Index, -static_cast<int32_t>(n));
        DispatchHierarchy(F->m_Hierarchy, F->m_Index, kHierarchyChildrenChanged, false);
    }
    SendToGameObject(F, kOnTransformChildrenChanged);
}

// ---------------------------------------------------------------------------------------------
// Consistency after loading

void Transform::CheckConsistency()
{
    // Repairs loaded data in an order that matters: values first, then a father cycle, then the
    // father's link to this transform, and finally this transform's own child list.
    Super::CheckConsistency();
    float* values[10] = {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
                         &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z,
                         &m_LocalScale.x,    &m_LocalScale.y,    &m_LocalScale.z};
    for (float* v : values)
    {
        uint32_t bits;
        std::memcpy(&bits, v, 4);
        // An exponent with all bits set marks an infinity or a NaN. Testing the bits does not
        // depend on floating-point comparison rules, and such values become 0.
        if ((bits & 0x7F800000u) == 0x7F800000u)
            *v = 0.0f;
    }
    const float length = std::sqrt(SqrMagnitude(m_LocalRotation));
    // A nearly zero quaternion has no usable direction, and dividing by its length would give huge
    // or invalid values, so identity replaces it. Otherwise the rotation is normalized: (0, 0, 0,
    // 2) becomes (0, 0, 0, 1).
    if (length < 1e-5f)
        m_LocalRotation = Quaternionf::identity;
    else
        m_LocalRotation = m_LocalRotation / length;

    // A father cycle is cut before anything walks the fathers.
    if (m_Father != nullptr)
    {
        // Brent's cycle search needs no extra memory. The tortoise jumps to the hare after 1, 2, 4
        // and so on steps. With A and B as each other's father, starting at A: the tortoise moves
        // to B, the hare visits A, then B, and they meet.
        Transform* tortoise = this;
        Transform* hare = m_Father;
        uint64_t power = 1, length2 = 1;
        while (hare != nullptr && hare != tortoise)
        {
            if (power == length2)
            {
                tortoise = hare;
                power *= 2;
                length2 = 0;
            }
            hare = hare->m_Father;
            ++length2;
        }
        // A hare that is not null has met the tortoise, so the chain loops. The loop may also lie
        // further up without containing this transform; cutting here still ends this transform's
        // walk.
        if (hare != nullptr)
        {
            RemoveChildFromArray(*m_Father, this);
            m_Father = nullptr;
            ReportMessage("CheckConsistency: Transform has a cycle in its parents; detached it from its parent", 0,
                          __FILE__, __LINE__, kLogModeError, GetInstanceID());
        }
    }

    // The child's m_Father decides: a father that does not list this transform gets it appended as
    // its last child.
    if (m_Father != nullptr && m_Father->FindChildSlot(this) == m_Father->m_Children.size())
        m_Father->m_Children.push_back(this);

    // The index advances only past a child that is kept, because each erase moves the next child
    // into the current slot.
    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
        {
            ReportMessage("CheckConsistency: Transform child can't be loaded", 0, __FILE__, __LINE__, kLogModeError,
                          GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        // Only the link here is dropped; the child keeps the father it names.
        if (child->m_Father != this)
        {
            m_Children.erase(m_Children.begin() + i);
            ReportMessage("CheckConsistency: Transform child has another parent", 0, __FILE__, __LINE__, kLogModeError,
                          child->GetInstanceID());
            continue;
        }
        bool removed = false;
        // The first link stays and later copies go, so the child keeps its earliest place: [A, B,
        // A] becomes [A, B].
        for (size_t j = i + 1; j < m_Children.size();)
        {
            if (m_Children[j] == child)
            {
                m_Children.erase(m_Children.begin() + j);
                removed = true;
            }
            else
            {
                ++j;
            }
        }
        if (removed)
            ReportMessage(
                "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent",
                0, __FILE__, __LINE__, kLogModeError, child->GetInstanceID());
        ++i;
    }
}

// ---------------------------------------------------------------------------------------------
// Paths

core::string CalculateTransformPath(const Transform& transform, const Transform* root)
{
    // Collected from the leaf upwards and written out in reverse. The root is left out: for C
    // under B under A, root A gives "B/C". If root is null or no ancestor, the path starts at the
    // topmost transform.
    dynamic_array<const Transform*> chain(MemLabel::TempAlloc);
    chain.reserve(32);
    const size_t limit = Object::GetLoadedObjectCount() + 1;
    for (const Transform* t = &transform; t != nullptr && t != root && chain.size() <= limit; t = t->GetParent())
        chain.push_back(t);
    core::string path;
    path.reserve(512);
    for (size_t i = chain.size(); i-- > 0;)
    {
        path.append(chain[i]->GetName());
        // The slash goes between names only, so the path neither starts nor ends with one, and
        // transform == root gives an empty path.
        if (i != 0)
            path.append("/");
    }
    return path;
}

namespace
{
// Counts the nested path searches in progress. The scope object lowers it again on each return
// path.
constinit int32_t gFindDepth = 0;

struct FindDepthScope
{
    FindDepthScope() { ++gFindDepth; }
    ~FindDepthScope() { --gFindDepth; }
};

// Stops at the first byte that differs (a shorter name at its terminator): a search compares the
// segment with every sibling's name, most of them short and different early, so none is measured
// first and no library call is made for a few bytes.
bool NameEquals(const char* name, const char* segment, size_t length)
{
    size_t i = 0;
    while (i < length && name[i] == segment[i])
        ++i;
    // Both ends must be reached. For the path "arm/hand" the length is 3: "armor" matches three
    // bytes but its fourth is not the terminator, and "ar" stops at 2.
    return i == length && name[length] == '\0';
}
}  // namespace

Transform* Transform::FindRelativeTransformWithPath(const char* path, bool activeOnly)
{
    // Resolves one segment per call and hands the rest to the matching child or, for "..", to the
    // father. The depth limit stops runaway recursion by returning null.
    FindDepthScope depth;
    if (gFindDepth > 2000 || path == nullptr)
        return nullptr;
    // An empty rest means the path is used up, so "a/" finds the same transform as "a".
    if (*path == '\0')
        return this;
    if (path[0] == '/')
        return FindActiveTransformWithPath(path);
    // The first segment's length and the slash after it, in one pass over the (short) segment.
    size_t length = 0;
    while (path[length] != '\0' && path[length] != '/')
        ++length;
    const char* slash = path[length] == '/' ? path + length : nullptr;
    if (length == 2 && path[0] == '.' && path[1] == '.')
    {
        if (slash == nullptr)
            return m_Father;
        // ".." on a root has nowhere to go and yields null.
        return m_Father != nullptr ? m_Father->FindRelativeTransformWithPath(slash + 1, false) : nullptr;
    }
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
            continue;
        // Only the first level is filtered by activity, because the recursive calls below pass
        // false.
        if (activeOnly)
        {
            GameObject* go = child->GetGameObjectPtr();
            if (go == nullptr || !go->IsActiveInHierarchy())
                continue;
        }
        if (!NameEquals(child->GetName(), path, length))
            continue;
        if (slash == nullptr)
            return child;
        // A dead end does not finish the search. If two siblings are called "a" and only the
        // second has a child "b", "a/b" is still found through the second.
        if (Transform* found = child->FindRelativeTransformWithPath(slash + 1, false))
            return found;
    }
    return nullptr;
}

namespace
{
Transform* FindTransformUnderGameObject(const char* path, GameObject& gameObject, bool rooted)
{
    // The whole name must match: "Ab" does not stand for the first segment of "Abc/x".
    const char* name = gameObject.GetName();
    const size_t length = std::strlen(name);
    // The name is compared as a whole, so here it may itself contain slashes, unlike the segments
    // below it. The character after it must end the path or the segment.
    if (std::strncmp(name, path, length) != 0 || (path[length] != '\0' && path[length] != '/'))
        return nullptr;
    const char* rest = path + length;
    if (*rest == '/')
        ++rest;
    Transform* transform = gameObject.QueryComponent<Transform>();
    // With a leading slash in the original path only a transform without a parent qualifies.
    if (transform == nullptr || (rooted && transform->GetParent() != nullptr))
        return nullptr;
    if (*rest == '\0')
        return transform;
    return transform->FindRelativeTransformWithPath(rest, true);
}
}  // namespace

Transform* FindActiveTransformWithPath(const char* path)
{
    if (path == nullptr)
        return nullptr;
    bool rooted = false;
    if (*path == '/')
    {
        rooted = true;
        ++path;
    }
    if (*path == '\0')
        return nullptr;
    // Both active lists are searched in turn, and the first object whose path resolves fully wins.
    for (int32_t list = 0; list < 2; ++list)
    {
        GameObjectListNode& head = GameObject::GetActiveList(list);
        for (GameObjectListNode* node = head.next; node != &head; node = node->next)
            if (Transform* found = FindTransformUnderGameObject(path, *node->owner, rooted))
                return found;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Transfer

namespace
{
template <class TransferFunction>
Transform* ResolveTransformPointer(int32_t instanceID, TransferFunction& transfer)
{
    // Remapping resolves the instance ID directly, while the other transfers go through the
    // variant that knows whether reading is threaded. An object of another type is treated like a
    // missing one and gives null.
    Object* object = transfer.IsRemapPPtrTransfer() ? ResolveInstanceID(instanceID)
                                                    : ResolvePPtrForTransfer(instanceID, transfer.IsThreadedSerialization());
    return object != nullptr && object->Is<Transform>() ? static_cast<Transform*>(object) : nullptr;
}
}  // namespace

template <class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // While attached, the current values live in the hierarchy block, so they are copied into the
    // serialized members before those are written.
    if (transfer.IsWriting() && IsAttached())
        CopyHierarchyValuesToSerialized();
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", kTransferAsCompactValue);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", kTransferAsCompactValue);
    transfer.Transfer(m_LocalScale, "m_LocalScale", kTransferAsCompactValue);
    // Such a transfer carries the local pose only and leaves father and children untouched.
    if (transfer.SkipsObjectLinks())
        return;

    // The current links go in first: a reader that finds no stored field leaves them as they are.
    dynamic_array<PPtr<Transform>> children(MemLabel::TempAlloc);
    children.resize(m_Children.size());
    for (size_t i = 0; i < m_Children.size(); ++i)
        children[i] = PPtr<Transform>(m_Children[i]);
    transfer.Transfer(children, "m_Children", kObjectLinkMetaFlags);
    if (transfer.IsReadingPPtr())
    {
        // An array without storage of its own takes its memory label before it grows, so that the
        // new allocation is made under the right one.
        if (!m_Children.owns_data() || m_Children.capacity() == 0)
            m_Children.set_label(transfer.IsRemapPPtrTransfer() ? GetMemoryLabel() : transfer.GetMemoryLabel());
        m_Children.resize(children.size(), true);
        // Unresolved children stay as null slots; CheckConsistency removes them later.
        for (size_t i = 0; i < children.size(); ++i)
            m_Children[i] = ResolveTransformPointer(children[i].GetInstanceID(), transfer);
    }

    PPtr<Transform> father(m_Father);
    transfer.Transfer(father, "m_Father", kHideInEditorMask);
    // Father and child links are read independently and may disagree, which CheckConsistency
    // repairs.
    if (transfer.IsReadingPPtr())
        m_Father = ResolveTransformPointer(father.GetInstanceID(), transfer);
}

template void Transform::Transfer(StreamedBinaryWrite&);
template void Transform::Transfer(StreamedBinaryRead&);
template void Transform::Transfer(RemapPPtrTransfer&);
template void Transform::Transfer(TypeTreeBuilder&);
template void Transform::Transfer(CheckedBinaryReader&);
