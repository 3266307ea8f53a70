/*
 * Keeps the local values of transforms in entries of a TransformHierarchy, a block of parallel
 * arrays shared by a whole tree, and answers world queries from it. A setter makes sure the block
 * exists, converts and compares, invalidates the stored world values of the subtree, writes, and
 * lets ApplyChange mark interested systems and announce. The members hold the values while a
 * transform has no entry, and serialization uses them; RebuildHierarchy and AwakeFromLoad carry
 * them into the block. A child belongs to the tree when it names the father that lists it, and the
 * walks check both sides.
 */
#include "Runtime/Objects/Transform/Transform.h"

#include <cmath>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"
#include "Runtime/Objects/Transform/TransformMath.h"
#include "Runtime/Serialize/TransferKinds.h"

namespace Math = TransformMath::Active;
using TransformMath::Mirror;

// ---------------------------------------------------------------------------------------------
// Class

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(Transform)


VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Transform)

namespace
{
GameObject* ParentGameObjectOf(Component& transform)
{
    Transform* father = static_cast<Transform&>(transform).GetParent();
    return father != nullptr ? father->GetGameObjectPtr() : nullptr;
}
size_t ChildCountOf(Component& transform)
{
    return static_cast<Transform&>(transform).GetChildrenCount();
}
GameObject* ChildGameObjectOf(Component& transform, size_t index)
{
    Transform& self = static_cast<Transform&>(transform);
    Transform* child = self.GetChildrenInternal()[index];
    // Only children that name this transform as their father belong to its tree.
    return child != nullptr && child->GetParent() == &self ? child->GetGameObjectPtr() : nullptr;
}
// Lets game objects walk the tree without knowing Transform. The child function can return null
// for an index below the child count, so a caller must expect gaps.
constexpr GameObjectHierarchyFunctions kHierarchyFunctions = {&ParentGameObjectOf, &ChildCountOf, &ChildGameObjectOf};
}  // namespace

void Transform::InitializeClass()
{
    TransformChangeDispatch::InitializeClass();
    SetGameObjectTransformClass(GetClassTypeStatic());
    SetGameObjectHierarchyFunctions(&kHierarchyFunctions);
}

// Undoes InitializeClass in reverse order, so the change dispatch goes after the game object hooks
// that were set on top of it.
void Transform::CleanupClass()
{
    SetGameObjectHierarchyFunctions(nullptr);
    SetGameObjectTransformClass(nullptr);
    TransformChangeDispatch::CleanupClass();
}

// A new transform has no entry: its values sit in the members until RebuildHierarchy gives it a
// hierarchy and an index.
Transform::Transform(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode),
      m_Hierarchy(nullptr),
      m_Index(-1),
      m_LocalRotation(Quaternionf::identity),
      m_LocalPosition(Vector3f::zero),
      m_LocalScale(Vector3f::one),
      m_Children(label),
      m_Father(nullptr),
      m_Scene(nullptr)
{
    m_SceneRootNode.owner = this;
}

Transform::~Transform() = default;

// Writes the members alone. An attached transform keeps showing its entry's values until an
// AwakeFromLoad in the default mode copies the members over.
void Transform::Reset()
{
    Super::Reset();
    m_LocalRotation = Quaternionf::identity;
    m_LocalPosition = Vector3f::zero;
    m_LocalScale = Vector3f::one;
}

// One bit per system: system 5 gives 1 << 5 = 32. A negative system number gives an empty mask,
// which makes GetHasChanged answer false.
uint32_t Transform::GetHasChangedSystemMask() const
{
    const int32_t system = TransformChangeDispatch::GetHasChangedSystem();
    return system >= 0 ? 1u << system : 0u;
}

uint32_t Transform::GetSupportedMessages()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !kOnTransformChanged.HasOption(MessageIdentifier::kSupportedMessage))
        return 0;
    return gameObject->WillHandleMessage(kOnTransformChanged) ? kOnTransformChanged.GetSupportedMessageBit() : 0u;
}

// Copies the answer into the hierarchy so that ApplyChange can test an entry without asking the
// game object. A transform without an entry needs nothing, as RebuildHierarchy asks when it makes
// a fresh one.
void Transform::SupportedMessagesDidChange(uint32_t mask)
{
    if (m_Hierarchy == nullptr || m_Index < 0)
        return;
    const uint32_t bit = kOnTransformChanged.GetSupportedMessageBit();
    m_Hierarchy->SetMessageReceiver(static_cast<uint32_t>(m_Index), bit != 0 && (mask & bit) != 0);
}

// ---------------------------------------------------------------------------------------------
// Walks with cycle guards

namespace
{
// Walks the fathers; a chain that returns to a transform it passed is a cycle in loaded data.
// Brent's method finds it without memory; the transform where it is found is detached from its
// father, which breaks the cycle, and the repair is reported.
void BreakFatherCycle(Transform& start)
{
    // For the chain A, B, C and back to B: the tortoise starts at A, jumps to B while the hare
    // goes on to C, and the hare's next step lands on B. B is on the cycle and loses its father C,
    // which leaves B as the root above A.
    Transform* tortoise = &start;
    Transform* hare = start.GetParent();
    uint64_t power = 1, length = 1;
    while (hare != nullptr && hare != tortoise)
    {
        if (power == length)
        {
            tortoise = hare;
            power *= 2;
            length = 0;
        }
        hare = hare->GetParent();
        ++length;
    }
    if (hare == nullptr)
        return;
    // hare is on the cycle: detach it from its father.
    Transform* father = hare->GetParent();
    Transform::TransformList& siblings = father->GetChildrenInternal();
    // Removes each listing, since a child may be listed more than once; the index stays put after
    // an erase because the next element has moved into its place.
    for (size_t i = 0; i < siblings.size();)
    {
        if (siblings[i] == hare)
            siblings.erase(siblings.begin() + i);
        else
            ++i;
    }
    hare->SetParentInternal(nullptr);
    ReportMessage("CheckConsistency: Transform has a cycle in its parents; detached it from its parent", 0, __FILE__,
                  __LINE__, kLogModeError, hare->GetInstanceID());
}

Transform& FindRoot(Transform& transform)
{
    // Must come first: the loop below would not end on a cyclic chain.
    BreakFatherCycle(transform);
    Transform* current = &transform;
    while (current->GetParent() != nullptr)
        current = current->GetParent();
    return *current;
}

// A child belongs to the tree of a transform only when it names that transform as its father.
bool IsTreeChild(const Transform& father, const Transform* child)
{
    return child != nullptr && child->GetParent() == &father;
}

// One suspended level of a walk. entry is the transform's hierarchy index; the counting walk has
// no use for it and stores 0.
struct WalkFrame
{
    Transform* transform;
    size_t nextChild;
    int32_t entry;
};
}  // namespace

uint32_t CountTransformsInSubtree(const Transform& transform)
{
    // Iterative pre-order over the tree children; a repeated child is counted each time it is
    // listed (the count is an upper bound that the hierarchy build trims).
    dynamic_array<WalkFrame> stack(MemLabel::TempAlloc);
    stack.push_back(WalkFrame{const_cast<Transform*>(&transform), 0, 0});
    // Starts at 1 for the transform itself. A root that lists one leaf twice gives 3, though the
    // build fills 2 entries.
    uint32_t count = 1;
    while (!stack.empty())
    {
        WalkFrame& top = stack.back();
        if (top.nextChild >= top.transform->GetChildrenCount())
        {
            stack.pop_back();
            continue;
        }
        // The index moves on before the push, which may relocate the stack and leave top dangling.
        Transform* child = top.transform->GetChildrenInternal()[top.nextChild++];
        if (!IsTreeChild(*top.transform, child))
            continue;
        ++count;
        stack.push_back(WalkFrame{child, 0, 0});
    }
    return count;
}

// ---------------------------------------------------------------------------------------------
// Hierarchy storage

void Transform::RebuildHierarchy()
{
    // Rebuilds the whole tree from its root, not just this subtree, as one block serves all of its
    // transforms.
    Transform& root = FindRoot(*this);
    TransformHierarchy* old = root.m_Hierarchy;
    const uint32_t n = CountTransformsInSubtree(root);
    TransformHierarchy* h = TransformHierarchy::Create(n);
    // No entry has been moved yet, so a failed allocation leaves the old hierarchy in use.
    if (h == nullptr)
        return;
    h->firstFree = -1;
    const uint32_t hasChanged = GetHasChangedSystemMask();

    // Pre-order, children in array order; a transform already placed in this block (a repeated
    // child) is skipped.
    dynamic_array<WalkFrame> stack(MemLabel::TempAlloc);
    int32_t counter = 0;
    // Turns false with the first copied entry. The closed bits set at the end let MarkSystems skip
    // a subtree walk, which holds when each entry was just created with its has-changed bit set.
    bool allFresh = true;
    auto enter = [&](Transform& x, int32_t parentEntry) {
        const int32_t e = counter++;
        TransformHierarchy* previous = x.m_Hierarchy;
        const int32_t previousIndex = x.m_Index;
        // Points at the new block before the children are looked at; the walk's test against h
        // then skips a transform that is listed a second time.
        x.m_Hierarchy = h;
        x.m_Index = e;
        h->parentIndices[e] = parentEntry;
        h->mainTransforms[e] = &x;
        h->pendingChangeFlags[e] = 0;
        // An entry elsewhere may hold newer values than the members, so its arrays are copied. A
        // transform without one starts from its members.
        if (previous != nullptr && previous != h && previousIndex >= 0)
        {
            h->localTransforms[e] = previous->localTransforms[previousIndex];
            h->transformTypes[e] = previous->transformTypes[previousIndex];
            h->SetMessageReceiver(e, previous->IsMessageReceiver(previousIndex));
            h->systemChanged[e] = previous->systemChanged[previousIndex];
            h->systemInterested[e] = previous->systemInterested[previousIndex];
            h->hierarchySystemInterested[e] = previous->hierarchySystemInterested[previousIndex];
            allFresh = false;
        }
        else
        {
            TransformTRS& trs = h->localTransforms[e];
            trs.SetPosition(x.m_LocalPosition);
            trs.q = x.m_LocalRotation;
            trs.SetScale(x.m_LocalScale);
            TransformHierarchy::UpdateTransformType(*h, e);
            GameObject* gameObject = x.GetGameObjectPtr();
            h->SetMessageReceiver(e, gameObject != nullptr && gameObject->WillHandleMessage(kOnTransformChanged));
            h->systemChanged[e] = hasChanged;
            h->systemInterested[e] = hasChanged;
            h->hierarchySystemInterested[e] = 0;
        }
        h->combinedSystemChanged |= h->systemChanged[e];
        h->interestedSystems |= h->systemInterested[e];
        stack.push_back(WalkFrame{&x, 0, e});
    };
    enter(root, -1);
    while (!stack.empty())
    {
        WalkFrame& top = stack.back();
        if (top.nextChild < top.transform->GetChildrenCount())
        {
            Transform* child = top.transform->m_Children[top.nextChild++];
            if (IsTreeChild(*top.transform, child) && child->m_Hierarchy != h)
                enter(*child, top.entry);   // may move the stack's storage
            continue;
        }
        // Counts include the entry itself. With entry 1 having one child, entry 2, the counter
        // stands at 3 when 1 is finished, so its count is 3 - 1 = 2.
        h->deepChildCounts[top.entry] = static_cast<uint32_t>(counter - top.entry);
        stack.pop_back();
    }
    // Entries in use form the chain 0 .. counter-1; the rest (left by repeated children) are free.
    const uint32_t used = static_cast<uint32_t>(counter);
    // Ends the chain at the last entry in use; walks that follow nextIndices stop at the negative
    // index.
    h->nextIndices[used - 1] = -1;
    if (used < n)
    {
        h->firstFree = static_cast<int32_t>(used);
        h->previousIndices[used] = -1;
    }
    // Fresh entries all have the has-changed bit they are interested in.
    h->closedChangeBits = allFresh ? hasChanged : 0;
    // Pre-order numbering gives a subtree the consecutive indices from its entry on, which
    // MarkSubtree uses to loop without following links.
    h->entriesInIndexOrder = true;
    // The old block goes last because enter still copies values out of it.
    if (old != nullptr && old != h)
        TransformHierarchy::Destroy(old);
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
        dispatch->DispatchSubtree(*h, 0, kHierarchyReallocated);
}

void Transform::ResizeHierarchy(uint32_t capacity)
{
    EnsureHierarchy();
    TransformHierarchy* old = m_Hierarchy;
    // deepChildCounts[0] is the number of transforms in the tree, so a smaller capacity is refused
    // rather than cutting entries off.
    if (old == nullptr || capacity == old->capacity || capacity < old->deepChildCounts[0])
        return;
    TransformHierarchy* h = TransformHierarchy::Create(capacity);
    if (h == nullptr)
        return;
    TransformHierarchy::CopySubtreeToNew(*old, 0, *h, 0, false);
    // The transforms must point into the new block before the old one is destroyed.
    TransformHierarchy::RebindTransforms(*h, 0);
    TransformHierarchy::Destroy(old);
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
        dispatch->QueueTransformHierarchy(*h);
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
        dispatch->DispatchSubtree(*h, 0, kHierarchyReallocated);
}

void Transform::EnsureHierarchyCapacity(uint32_t extra)
{
    EnsureHierarchy();
    if (m_Hierarchy == nullptr)
        return;
    // Doubling spaces out the reallocations: 10 entries in use and 7 more make 17, so a block of
    // 16 grows to 34.
    const uint32_t needed = extra + m_Hierarchy->deepChildCounts[0];
    if (needed > m_Hierarchy->capacity)
        ResizeHierarchy(2 * needed);
}

// The block holds the live values; this refreshes the members from it. Without an entry the
// members are already the live values.
void Transform::CopyHierarchyValuesToSerialized()
{
    if (!IsAttached())
        return;
    const TransformTRS& trs = m_Hierarchy->localTransforms[m_Index];
    m_LocalPosition = trs.GetPosition();
    m_LocalRotation = trs.q;
    m_LocalScale = trs.GetScale();
}

void Transform::DestroyHierarchyKeepingValues()
{
    TransformHierarchy* h = m_Hierarchy;
    if (h == nullptr)
        return;
    const uint32_t n = h->deepChildCounts[0];
    int32_t e = 0;
    // Follows the chain from the root with n as a second bound. The copy must precede the detach,
    // because CopyHierarchyValuesToSerialized does nothing for a transform without an entry.
    for (uint32_t i = 0; i < n && e >= 0; ++i, e = h->nextIndices[e])
    {
        Transform* t = h->mainTransforms[e];
        t->CopyHierarchyValuesToSerialized();
        t->SetHierarchyInternal(nullptr, -1);
    }
    TransformHierarchy::Destroy(h);
}

int32_t Transform::GetLastDescendantIndex() const
{
    // Steps to the last listed child that belongs to this tree and block, level by level; that
    // path ends at the last entry of the subtree in pre-order. A leaf returns its own index.
    const Transform* current = this;
    for (;;)
    {
        const Transform* last = nullptr;
        for (size_t i = current->m_Children.size(); i-- > 0;)
        {
            if (IsTreeChild(*current, current->m_Children[i]) && current->m_Children[i]->m_Hierarchy == m_Hierarchy)
            {
                last = current->m_Children[i];
                break;
            }
        }
        if (last == nullptr)
            return current->m_Index;
        current = last;
    }
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void Transform::AddToSceneRootsIfNeeded(Transform* sceneSource)
{
    if (m_SceneRootNode.IsLinked() || m_Father != nullptr || IsPersistent())
        return;
    VexraScene* scene = nullptr;
    // The source's scene wins; the hook decides when there is no source or it has no scene. A null
    // from both leaves the root outside any scene.
    if (sceneSource != nullptr)
        scene = sceneSource->GetScene();
    const SceneRootHooks* hooks = GetSceneRootHooks();
    if (hooks == nullptr)
        return;
    if (scene == nullptr)
        scene = hooks->sceneForNewRoot();
    if (scene != nullptr)
        hooks->addRootTransform(scene, *this);
}

void Transform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_Hierarchy == nullptr)
        RebuildHierarchy();
    // In the default mode the members overwrite the entry, and all three kinds of change are
    // marked without comparing old and new values.
    if (mode == kDefaultAwakeFromLoad && IsAttached())
    {
        TransformHierarchy& h = *m_Hierarchy;
        TransformTRS& trs = h.localTransforms[m_Index];
        h.InvalidateWorldSubtree(m_Index);
        trs.SetPosition(m_LocalPosition);
        trs.q = m_LocalRotation;
        trs.SetScale(m_LocalScale);
        TransformHierarchy::UpdateTransformType(h, m_Index);
        TransformHierarchyOps::MarkSystems(h, m_Index, h.positionInterestMask | h.rotationInterestMask | h.scaleInterestMask);
        TransformChanges::SendTransformChangedMessages(h, m_Index, kRectTransformChange | kScaleChanged |
                                                                       kRotationChanged | kPositionChanged);
        // Message handlers may have changed the hierarchy, so the member is read again instead of
        // using h.
        if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
            if (m_Hierarchy != nullptr)
                dispatch->QueueTransformHierarchy(*m_Hierarchy);
    }
    AddToSceneRootsIfNeeded(nullptr);
}

void Transform::MainThreadCleanup()
{
    if (m_Father == nullptr)
        UnlinkSceneRoot(*this);
    // Entry 0 stands for the whole block and frees it; a transform at another entry just drops its
    // pointer.
    if (m_Index == 0 && m_Hierarchy != nullptr)
        TransformHierarchy::Destroy(m_Hierarchy);
    m_Hierarchy = nullptr;
    Super::MainThreadCleanup();
}

// ---------------------------------------------------------------------------------------------
// Marking and announcing

namespace TransformHierarchyOps
{
namespace
{
// An entry takes the bits of systems it is interested in, and the union of those bits goes to the
// block-wide mask once at the end.
void MarkSubtree(TransformHierarchy& h, uint32_t entry, uint32_t mask)
{
    const uint32_t n = h.deepChildCounts[entry];
    uint32_t combined = 0;
    const auto mark = [&h, mask, &combined](uint32_t e) {
        const uint32_t bits = h.systemInterested[e] & mask;
        h.systemChanged[e] |= bits;
        combined |= bits;
    };
    // Entry 3 with a count of 4 covers the indices 3 to 6. Once the entries are out of order, the
    // links give the subtree one step at a time.
    if (h.entriesInIndexOrder && entry + n <= h.capacity)
    {
        // The subtree is one run of indices.
        for (uint32_t e = entry; e < entry + n; ++e)
            mark(e);
    }
    else
    {
        int32_t e = static_cast<int32_t>(entry);
        for (uint32_t i = 0; i < n && e >= 0; ++i, e = h.nextIndices[e])
            mark(static_cast<uint32_t>(e));
    }
    h.combinedSystemChanged |= combined;
}
}  // namespace

void MarkSystems(TransformHierarchy& h, uint32_t entry, uint32_t mask)
{
    // No entry takes the bits of systems that none is interested in; bits the entry has of
    // closed systems are already on every interested descendant.
    mask &= h.interestedSystems;
    // With mask 6, an entry that has bits 6 and closed bits 6, the rest is 0 and the walk is
    // saved. With closed bits 2 the rest is 4, and the subtree is walked with the full mask.
    if ((mask & ~(h.systemChanged[entry] & h.closedChangeBits)) == 0)
        h.combinedSystemChanged |= mask;
    else
        MarkSubtree(h, entry, mask);
}

// Translates kinds of change into the systems that asked for them; a system interested in two
// kinds still has one bit.
uint32_t KindMask(const TransformHierarchy& h, uint32_t kinds)
{
    uint32_t mask = 0;
    if (kinds & kTransformChangePosition)
        mask |= h.positionInterestMask;
    if (kinds & kTransformChangeRotation)
        mask |= h.rotationInterestMask;
    if (kinds & kTransformChangeScale)
        mask |= h.scaleInterestMask;
    return mask;
}
}  // namespace TransformHierarchyOps

// Runs after the value is written and expects m_Hierarchy to be set. kSilent falls through both
// branches: systems are marked, but no message goes out and nothing stays pending.
inline void Transform::ApplyChange(uint32_t kinds, uint32_t flags, SetterAnnounce announce)
{
    TransformHierarchy& h = *m_Hierarchy;
    // Writes come in frames of many: the common answers (no system wants the kind, a leaf that
    // receives no message) are taken here without a call.
    const uint32_t mask = TransformHierarchyOps::KindMask(h, kinds) & h.interestedSystems;
    if (mask != 0)
        TransformHierarchyOps::MarkSystems(h, m_Index, mask);
    if (announce == SetterAnnounce::kAnnounce)
    {
        // The count includes the entry, so 1 means a leaf. With no receiver there is nobody to
        // tell, and older pending flags are dropped as well.
        if (h.deepChildCounts[m_Index] == 1 && !h.IsMessageReceiver(m_Index))
            h.pendingChangeFlags[m_Index] = 0;
        else
            TransformChanges::SendTransformChangedMessages(h, m_Index, flags);
        // A handler may have detached or rebuilt the tree, so h is not used past this point.
        if (m_Hierarchy != nullptr)
            if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
                dispatch->QueueTransformHierarchy(*m_Hierarchy);
    }
    else if (announce == SetterAnnounce::kPending)
    {
        // Keeps the low six flags in one byte per entry; FlushPendingChanges adds flags from the
        // range 0x3C0 above them when it sends.
        h.pendingChangeFlags[m_Index] |= static_cast<uint8_t>(flags & 0x3F);
    }
}

void Transform::SendTransformChanged(uint32_t flags)
{
    EnsureHierarchy();
    if (!IsAttached())
        return;
    TransformChanges::SendTransformChangedMessages(*m_Hierarchy, m_Index, flags);
    if (m_Hierarchy != nullptr)
        if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
            dispatch->QueueTransformHierarchy(*m_Hierarchy);
}

// Sends what the local WithoutNotification setters left pending in this subtree. An entry with
// flags is announced once and its whole subtree stepped over. With 6 entries of which the second
// heads 3, covered goes from 1 to 1 + 3 = 4, and the walk goes on at the fifth.
void Transform::FlushPendingChanges(uint32_t extraFlags)
{
    EnsureHierarchy();
    if (!IsAttached())
        return;
    TransformHierarchy& h = *m_Hierarchy;
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
        dispatch->QueueTransformHierarchy(h);
    const uint32_t n = h.deepChildCounts[m_Index];
    int32_t e = m_Index;
    uint32_t covered = 0;
    while (covered < n && e >= 0)
    {
        const uint32_t pending = h.pendingChangeFlags[e];
        if (pending == 0)
        {
            ++covered;
            e = h.nextIndices[e];
            continue;
        }
        const uint32_t size = h.deepChildCounts[e];
        // Read before the messages go out, since handlers may run then and the links may differ
        // afterwards.
        const int32_t after = h.nextIndices[TransformHierarchy::GetLastInSubtree(h, e)];
        TransformChanges::SendTransformChangedMessages(h, e, pending | (extraFlags & 0x3C0));
        covered += size;
        e = after;
    }
}

bool Transform::GetHasChanged() const
{
    if (!IsAttached())
        return false;
    return (m_Hierarchy->systemChanged[m_Index] & GetHasChangedSystemMask()) != 0;
}

void Transform::SetHasChanged(bool value)
{
    EnsureHierarchy();
    if (!IsAttached())
        return;
    const uint32_t bit = GetHasChangedSystemMask();
    // The bit is about to be set for this entry alone, so having it no longer proves that the
    // descendants have it too; MarkSystems must walk again.
    m_Hierarchy->closedChangeBits &= ~bit;
    if (value)
    {
        m_Hierarchy->systemChanged[m_Index] |= bit;
        m_Hierarchy->combinedSystemChanged |= bit;
    }
    else
    {
        // The union keeps the bit, as another entry may still have it.
        m_Hierarchy->systemChanged[m_Index] &= ~bit;
    }
}

// ---------------------------------------------------------------------------------------------
// Local values

namespace
{
// Exact comparison: +0 and -0 count as the same, while a NaN component differs from itself and
// makes each write count as a change.
bool SameVector(const Vector3f& a, const Vector3f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
// q and -q turn the same way but compare as different here.
bool SameRotation(const Quaternionf& a, const Quaternionf& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
}  // namespace

// The entry comes first because the setters write there; the member is a fallback for a transform
// without an entry.
Vector3f Transform::GetLocalPosition() const
{
    return IsAttached() ? m_Hierarchy->localTransforms[m_Index].GetPosition() : m_LocalPosition;
}

Quaternionf Transform::GetLocalRotation() const
{
    return IsAttached() ? m_Hierarchy->localTransforms[m_Index].q : m_LocalRotation;
}

Vector3f Transform::GetLocalScale() const
{
    return IsAttached() ? m_Hierarchy->localTransforms[m_Index].GetScale() : m_LocalScale;
}

void Transform::SetLocalPositionImpl(const Vector3f& position, SetterAnnounce announce)
{
    EnsureHierarchy();
    TransformTRS& trs = m_Hierarchy->localTransforms[m_Index];
    if (SameVector(trs.GetPosition(), position))
        return;
    // Reached for a real change alone, so writing the same value again keeps the stored world
    // values of the subtree.
    m_Hierarchy->InvalidateWorldSubtree(m_Index);
    trs.SetPosition(position);
    ApplyChange(kTransformChangePosition, kPositionChanged, announce);
}

void Transform::SetLocalRotationImpl(const Quaternionf& rotation, SetterAnnounce announce)
{
    EnsureHierarchy();
    TransformTRS& trs = m_Hierarchy->localTransforms[m_Index];
    // Normalized before the comparison, so the input is compared in the form in which it is
    // stored.
    const Quaternionf q = Math::NormalizeRotation(rotation);
    if (SameRotation(trs.q, q))
        return;
    m_Hierarchy->InvalidateWorldSubtree(m_Index);
    trs.q = q;
    // Position is included because turning a transform moves its descendants in the world.
    ApplyChange(kTransformChangePosition | kTransformChangeRotation, kRotationChanged, announce);
}

void Transform::SetLocalScaleImpl(const Vector3f& scale, SetterAnnounce announce)
{
    EnsureHierarchy();
    TransformTRS& trs = m_Hierarchy->localTransforms[m_Index];
    if (SameVector(trs.GetScale(), scale))
        return;
    m_Hierarchy->InvalidateWorldSubtree(m_Index);
    trs.SetScale(scale);
    // The type is derived from the scale and would be stale without this.
    TransformHierarchy::UpdateTransformType(*m_Hierarchy, m_Index);
    // An announced scale change also tells the children's positions and rotations moved.
    const uint32_t messages =
        announce == SetterAnnounce::kAnnounce ? (kScaleChanged | kRotationChanged | kPositionChanged) : kScaleChanged;
    ApplyChange(kTransformChangePosition | kTransformChangeRotation | kTransformChangeScale, messages, announce);
}

void Transform::SetLocalPosition(const Vector3f& position)
{
    SetLocalPositionImpl(position, SetterAnnounce::kAnnounce);
}

// Leaves the flag pending for FlushPendingChanges, unlike the world setters of the same kind,
// which leave none.
void Transform::SetLocalPositionWithoutNotification(const Vector3f& position)
{
    SetLocalPositionImpl(position, SetterAnnounce::kPending);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    SetLocalRotationImpl(rotation, SetterAnnounce::kAnnounce);
}

void Transform::SetLocalRotationWithoutNotification(const Quaternionf& rotation)
{
    SetLocalRotationImpl(rotation, SetterAnnounce::kPending);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    SetLocalScaleImpl(scale, SetterAnnounce::kAnnounce);
}

void Transform::SetLocalScaleWithoutNotification(const Vector3f& scale)
{
    SetLocalScaleImpl(scale, SetterAnnounce::kPending);
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    EnsureHierarchy();
    TransformTRS& trs = m_Hierarchy->localTransforms[m_Index];
    // Compares all three values before writing, then invalidates once and announces once, where
    // three separate setters could do so three times.
    const bool positionChanged = !SameVector(trs.GetPosition(), position);
    const Quaternionf q = Math::NormalizeRotation(rotation);
    const bool rotationChanged = !SameRotation(trs.q, q);
    const bool scaleChanged = !SameVector(trs.GetScale(), scale);
    if (positionChanged || rotationChanged || scaleChanged)
        m_Hierarchy->InvalidateWorldSubtree(m_Index);
    trs.SetPosition(position);
    trs.q = q;
    if (scaleChanged)
    {
        trs.SetScale(scale);
        TransformHierarchy::UpdateTransformType(*m_Hierarchy, m_Index);
        ApplyChange(kTransformChangePosition | kTransformChangeRotation | kTransformChangeScale,
                    kScaleChanged | kRotationChanged | kPositionChanged, SetterAnnounce::kAnnounce);
    }
    else if (positionChanged || rotationChanged)
    {
        // Systems learn of a rotation when it really changed; the message names position and
        // rotation in either case.
        ApplyChange(kTransformChangePosition | (rotationChanged ? kTransformChangeRotation : 0u),
                    kPositionChanged | kRotationChanged, SetterAnnounce::kAnnounce);
    }
}

// ---------------------------------------------------------------------------------------------
// World queries
//
// Every query reads the entry's world record (TransformMath::ResolveWorld): stored and current
// unless something above or at the entry changed since, so a query costs no walk to the root.

namespace
{
// The path from entry 0 down to entry e (both included), root first.
class EntryPath
{
public:
    EntryPath(const TransformHierarchy& h, int32_t e) : m_Entries(MemLabel::TempAlloc)
    {
        // Collected upwards and read backwards: for entry 5 under 2 under 0 the list is 5, 2, 0,
        // and index 0 yields entry 0.
        for (int32_t a = e; a >= 0; a = h.parentIndices[a])
            m_Entries.push_back(a);
    }
    size_t size() const { return m_Entries.size(); }
    // Root first.
    int32_t operator[](size_t i) const { return m_Entries[m_Entries.size() - 1 - i]; }

private:
    dynamic_array<int32_t> m_Entries;
};

Matrix3x3f Transposed(const Matrix3x3f& m)
{
    Matrix3x3f r = m;
    r.Transpose();
    return r;
}

// The upper-left 3x3 of a record's matrix: the world rotation-and-scale matrix.
Matrix3x3f WorldRotationScale(const TransformWorld& w)
{
    const float* columns[3] = {w.c0, w.c1, w.c2};
    Matrix3x3f m;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            m.Get(row, c) = columns[c][row];
    return m;
}

// d with the components negated whose sign bit is set in signs.
Vector3f FlipBySigns(const Vector3f& d, const uint32_t (&signs)[3])
{
    Vector3f r = d;
    for (int k = 0; k < 3; ++k)
        if (signs[k] != 0)
            r[k] = -r[k];
    return r;
}

// The direction transforms level by level, for chains with a scale component whose sign bit is
// set though it is not below 0 (kTransformTypeUnorderedSign): the direction transforms negate
// only components below 0, the world rotation mirrors by the sign bits.
Vector3f TransformDirectionByLevels(const TransformHierarchy& h, int32_t entry, const Vector3f& direction)
{
    // The entry's own scale stays out, and each ancestor flips before it rotates. -0.0f shows the
    // difference: its sign bit is set, but the test against 0 leaves the component alone.
    Vector3f d = Math::Rotate(h.localTransforms[entry].q, direction);
    for (int32_t a = h.parentIndices[entry]; a >= 0; a = h.parentIndices[a])
    {
        const TransformTRS& trs = h.localTransforms[a];
        for (int i = 0; i < 3; ++i)
            if (trs.s[i] < 0.0f)
                d[i] = -d[i];
        d = Math::Rotate(trs.q, d);
    }
    return d;
}

// The world record and the signs of the ancestors' scale products for the direction
// transforms; null when the chain has a scale sign that they count differently from the mirror
// rule (kTransformTypeUnorderedSign), so that they walk the levels.
const TransformWorld* DirectionFrame(const TransformHierarchy& h, int32_t entry, TransformWorld& scratch,
                                     uint32_t (&signs)[3])
{
    if ((TransformMath::ResolveWorldType(h, entry) & kTransformTypeUnorderedSign) != 0)
        return nullptr;
    // The result may lie in scratch, so the caller keeps scratch alive as long as it uses the
    // pointer.
    const TransformWorld& w = TransformMath::ResolveWorld(h, entry, scratch);
    TransformMath::AncestorSigns(w, h.localTransforms[entry], signs);
    return &w;
}

Vector3f InverseTransformDirectionByLevels(const TransformHierarchy& h, int32_t entry, const Vector3f& direction)
{
    // Undoes TransformDirectionByLevels from the root down: at each level the inverse rotation,
    // then the sign flips, which are their own inverse. The entry's own signs are left out, as
    // they are there.
    const EntryPath path(h, entry);
    Vector3f d = direction;
    for (size_t i = 0; i < path.size(); ++i)
    {
        const TransformTRS& trs = h.localTransforms[path[i]];
        d = Math::Rotate(Conjugate(trs.q), d);
        if (path[i] != entry)
            for (int c = 0; c < 3; ++c)
                if (trs.s[c] < 0.0f)
                    d[c] = -d[c];
    }
    return d;
}
}  // namespace

Vector3f TransformWorldPosition(const Transform& transform)
{
    // Without an entry a transform counts as its own root, so local and world position agree.
    if (!transform.IsAttached())
        return transform.GetLocalPosition();
    return TransformMath::CalculateWorldPosition(*transform.GetHierarchy(), transform.GetIndex());
}

Vector3f Transform::GetPosition() const
{
    return TransformWorldPosition(*this);
}

Quaternionf Transform::GetRotation() const
{
    if (!IsAttached())
        return m_LocalRotation;
    return TransformMath::CalculateWorldRotation(*m_Hierarchy, m_Index);
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    if (!IsAttached())
    {
        position = m_LocalPosition;
        rotation = m_LocalRotation;
        return;
    }
    TransformMath::CalculateWorldPositionAndRotation(*m_Hierarchy, m_Index, position, rotation);
}

Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    if (!IsAttached())
        return Matrix3x3f::identity;
    TransformWorld scratch;
    const TransformWorld& w = TransformMath::ResolveWorld(*m_Hierarchy, m_Index, scratch);
    // Takes the rotation out of the world matrix. For a quarter turn about z with scale (2, 1, 1)
    // the matrix is R * diag(2, 1, 1), and the transposed R leaves diag(2, 1, 1).
    return Transposed(QuaternionToMatrix3x3(w.q)) * WorldRotationScale(w);
}

// Reads the diagonal. Rotations under non-uniform scales also leave skew off the diagonal, which
// three numbers cannot hold and which is dropped.
Vector3f Transform::GetLossyScale() const
{
    const Matrix3x3f w = GetWorldRotationAndScale();
    return Vector3f(w.Get(0, 0), w.Get(1, 1), w.Get(2, 2));
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f m;
    if (!IsAttached())
    {
        m.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
        return m;
    }
    TransformWorld scratch;
    TransformMath::WorldMatrix(TransformMath::ResolveWorldMatrix(*m_Hierarchy, m_Index, scratch), m);
    return m;
}

namespace TransformHierarchyOps
{
Matrix4x4f CalculateWorldToLocalMatrix(const TransformHierarchy& h, uint32_t entry)
{
    Matrix4x4f scratch;
    return TransformMath::ResolveWorldToLocal(h, entry, scratch);
}
}  // namespace TransformHierarchyOps

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    if (!IsAttached())
    {
        Matrix4x4f m;
        m.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
        Matrix4x4f inverse;
        Matrix4x4f::InvertAffine(m, inverse);
        return inverse;
    }
    return TransformHierarchyOps::CalculateWorldToLocalMatrix(*m_Hierarchy, m_Index);
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTR(position, rotation);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    // A rotation's inverse is its transpose, and the inverse translation is the negated position
    // turned by it: no rotation and position (3, 0, 0) give (-3, 0, 0).
    const Matrix3x3f r = Transposed(QuaternionToMatrix3x3(rotation));
    Matrix4x4f m(r);
    m.SetPosition(r.MultiplyVector3(-position));
    return m;
}

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    if (!IsAttached())
        return point;
    TransformWorld scratch;
    const TransformWorld& w = TransformMath::ResolveWorldMatrix(*m_Hierarchy, m_Index, scratch);
    Vector3f r;
    for (int k = 0; k < 3; ++k)
        r[k] = w.c0[k] * point.x + w.c1[k] * point.y + w.c2[k] * point.z + w.t[k];
    return r;
}

// Applies rotation and scale without the translation w.t, so a difference of two points stays a
// difference.
Vector3f Transform::TransformVector(const Vector3f& vector) const
{
    if (!IsAttached())
        return vector;
    TransformWorld scratch;
    const TransformWorld& w = TransformMath::ResolveWorldMatrix(*m_Hierarchy, m_Index, scratch);
    Vector3f r;
    for (int k = 0; k < 3; ++k)
        r[k] = w.c0[k] * vector.x + w.c1[k] * vector.y + w.c2[k] * vector.z;
    return r;
}

// The signs of the ancestors' scales count, their sizes do not, so the length of the direction is
// kept.
Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    if (!IsAttached())
        return direction;
    // rotate(r(root), S(root) ... rotate(r(e), d)) with S the ancestors' sign flips: the sign
    // flips move past the rotations below them as mirrors, which leaves the world rotation
    // applied to the direction flipped by the signs of the ancestors' scale products.
    TransformWorld scratch;
    uint32_t signs[3];
    const TransformWorld* w = DirectionFrame(*m_Hierarchy, m_Index, scratch, signs);
    if (w == nullptr)
        return TransformDirectionByLevels(*m_Hierarchy, m_Index, direction);
    return Math::Rotate(w->q, FlipBySigns(direction, signs));
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    if (!IsAttached())
        return point;
    Matrix4x4f scratch;
    return TransformMath::ResolveWorldToLocal(*m_Hierarchy, m_Index, scratch).MultiplyPoint3(point);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    if (!IsAttached())
        return direction;
    // The inverse of TransformDirection: the ancestors' sign flips after the inverse world rotation.
    TransformWorld scratch;
    uint32_t signs[3];
    const TransformWorld* w = DirectionFrame(*m_Hierarchy, m_Index, scratch, signs);
    if (w == nullptr)
        return InverseTransformDirectionByLevels(*m_Hierarchy, m_Index, direction);
    return FlipBySigns(Math::Rotate(Conjugate(w->q), direction), signs);
}

int32_t Transform::GetTransformType() const
{
    if (!IsAttached())
        return TransformHierarchy::ComputeTransformType(m_LocalScale);
    // Takes the type of the whole chain and masks out other bits, such as
    // kTransformTypeUnorderedSign.
    int32_t type = TransformMath::ResolveWorldType(*m_Hierarchy, m_Index) &
                   (kUniformScaleTransform | kNonUniformScaleTransform | kOddNegativeScaleTransform);
    // A chain can have both bits when one level scales uniformly and another does not; non-uniform
    // wins.
    if (type & kNonUniformScaleTransform)
        type &= ~kUniformScaleTransform;
    return type;
}

// ---------------------------------------------------------------------------------------------
// World setters
//
// World input is converted with the parent's stored world values and world-to-local matrix, so a
// world setter costs no walk to the root either when nothing above has changed.

namespace
{
// The parent-space rotation of a world rotation: mirror(conj(world rotation of p) * q) with p's
// signs, which is Algorithm 1's level-by-level conversion in one step.
Quaternionf RotationInParentSpace(const TransformHierarchy& h, int32_t parent, const Quaternionf& rotation)
{
    TransformWorld scratch;
    const TransformWorld& w = TransformMath::ResolveWorld(h, static_cast<uint32_t>(parent), scratch);
    return TransformMath::MirrorBySigns(Math::Multiply(Conjugate(w.q), rotation), w.signs);
}
}  // namespace

namespace TransformHierarchyOps
{
// Converts in place. For a root, world and parent space are the same and the arguments stay as
// they are.
void WorldToParentSpace(const TransformHierarchy& h, uint32_t entry, Vector3f& position, Quaternionf& rotation)
{
    const int32_t parent = h.parentIndices[entry];
    if (parent < 0)
        return;
    Matrix4x4f scratch;
    position = TransformMath::ResolveWorldToLocal(h, static_cast<uint32_t>(parent), scratch).MultiplyPoint3(position);
    rotation = RotationInParentSpace(h, parent, rotation);
}

Quaternionf InverseTransformRotation(const TransformHierarchy& h, uint32_t entry, const Quaternionf& rotation)
{
    const int32_t parent = h.parentIndices[entry];
    if (parent < 0)
        return rotation;
    return RotationInParentSpace(h, parent, rotation);
}

// Changes values and marks systems but sends no message; the result tells the caller whether
// anything changed.
bool SetWorldPose(TransformHierarchy& h, uint32_t entry, const Vector3f& position, const Quaternionf& rotation,
                  const Matrix3x3f& worldScale)
{
    Vector3f x = position;
    Quaternionf q = rotation;
    WorldToParentSpace(h, entry, x, q);
    q = Math::NormalizeRotation(q);
    TransformTRS& trs = h.localTransforms[entry];
    const bool positionChanged = !SameVector(trs.GetPosition(), x);
    const bool rotationChanged = !SameRotation(trs.q, q);
    if (positionChanged || rotationChanged)
        h.InvalidateWorldSubtree(entry);
    trs.SetPosition(x);
    trs.q = q;
    if (positionChanged || rotationChanged)
        MarkSystems(h, entry, KindMask(h, kTransformChangePosition | (rotationChanged ? kTransformChangeRotation : 0u)));

    // The parent's world-to-local rotation-and-scale (diag(inv(s(p))) R(r(p))^T ... down to the
    // root's, the root's acting first) takes the world rotation-and-scale into parent space.
    Matrix3x3f m = QuaternionToMatrix3x3(rotation) * worldScale;
    const int32_t parent = h.parentIndices[entry];
    if (parent >= 0)
    {
        Matrix4x4f scratch;
        m = Matrix3x3f::FromMatrix4x4(TransformMath::ResolveWorldToLocal(h, static_cast<uint32_t>(parent), scratch)) * m;
    }
    // Undoing the local rotation leaves the scale on the diagonal. Under an unrotated parent of
    // scale 2, a world scale of 4 becomes m = 0.5 * 4 = 2, the local scale.
    const Matrix3x3f local = Transposed(QuaternionToMatrix3x3(q)) * m;
    const Vector3f scale(local.Get(0, 0), local.Get(1, 1), local.Get(2, 2));
    bool scaleChanged = false;
    if (!SameVector(trs.GetScale(), scale))
    {
        // Invalidated again for the scale, which may be the one value that differs.
        h.InvalidateWorldSubtree(entry);
        trs.SetScale(scale);
        TransformHierarchy::UpdateTransformType(h, entry);
        MarkSystems(h, entry, KindMask(h, kTransformChangePosition | kTransformChangeRotation | kTransformChangeScale));
        scaleChanged = true;
    }
    return positionChanged || rotationChanged || scaleChanged;
}
}  // namespace TransformHierarchyOps

void Transform::SetPositionImpl(const Vector3f& position, SetterAnnounce announce)
{
    EnsureHierarchy();
    Vector3f x = position;
    const int32_t parent = m_Hierarchy->parentIndices[m_Index];
    if (parent >= 0)
    {
        // The parent's matrix suffices, as the position is stored in the parent's space; a root
        // stores the world position directly.
        Matrix4x4f scratch;
        x = TransformMath::ResolveWorldToLocal(*m_Hierarchy, static_cast<uint32_t>(parent), scratch).MultiplyPoint3(x);
    }
    TransformTRS& trs = m_Hierarchy->localTransforms[m_Index];
    if (SameVector(trs.GetPosition(), x))
        return;
    m_Hierarchy->InvalidateWorldSubtree(m_Index);
    trs.SetPosition(x);
    ApplyChange(kTransformChangePosition, kPositionChanged, announce);
}

void Transform::SetRotationImpl(const Quaternionf& rotation, SetterAnnounce announce, bool unit)
{
    // unit skips the normalization for a root alone. Under a parent the conversion multiplies
    // quaternions and rounds, so the result is normalized in any case.
    EnsureHierarchy();
    const bool root = m_Hierarchy->parentIndices[m_Index] < 0;
    const Quaternionf q =
        root ? (unit ? rotation : Math::NormalizeRotation(rotation))
             : Math::NormalizeRotation(TransformHierarchyOps::InverseTransformRotation(*m_Hierarchy, m_Index, rotation));
    TransformTRS& trs = m_Hierarchy->localTransforms[m_Index];
    if (SameRotation(trs.q, q))
        return;
    m_Hierarchy->InvalidateWorldSubtree(m_Index);
    trs.q = q;
    ApplyChange(kTransformChangePosition | kTransformChangeRotation, kRotationChanged, announce);
}

// One invalidation and one announcement cover both values, so handlers do not see the new position
// with the old rotation.
void Transform::SetPositionAndRotationImpl(const Vector3f& position, const Quaternionf& rotation, SetterAnnounce announce)
{
    EnsureHierarchy();
    Vector3f x = position;
    Quaternionf q = rotation;
    TransformHierarchyOps::WorldToParentSpace(*m_Hierarchy, m_Index, x, q);
    q = Math::NormalizeRotation(q);
    TransformTRS& trs = m_Hierarchy->localTransforms[m_Index];
    const bool positionChanged = !SameVector(trs.GetPosition(), x);
    const bool rotationChanged = !SameRotation(trs.q, q);
    if (!positionChanged && !rotationChanged)
        return;
    m_Hierarchy->InvalidateWorldSubtree(m_Index);
    trs.SetPosition(x);
    trs.q = q;
    ApplyChange(kTransformChangePosition | (rotationChanged ? kTransformChangeRotation : 0u),
                kPositionChanged | kRotationChanged, announce);
}

void Transform::SetPosition(const Vector3f& position)
{
    SetPositionImpl(position, SetterAnnounce::kAnnounce);
}
void Transform::SetRotation(const Quaternionf& rotation)
{
    SetRotationImpl(rotation, SetterAnnounce::kAnnounce);
}
// The caller answers for the unit length; a root stores the quaternion as given.
void Transform::SetUnitRotation(const Quaternionf& rotation)
{
    SetRotationImpl(rotation, SetterAnnounce::kAnnounce, true);
}
void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationImpl(position, rotation, SetterAnnounce::kAnnounce);
}
// Silent and not pending: systems are marked, but FlushPendingChanges will not report this move
// later.
void Transform::SetPositionWithoutNotification(const Vector3f& position)
{
    SetPositionImpl(position, SetterAnnounce::kSilent);
}
void Transform::SetRotationWithoutNotification(const Quaternionf& rotation)
{
    SetRotationImpl(rotation, SetterAnnounce::kSilent);
}
void Transform::SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationImpl(position, rotation, SetterAnnounce::kSilent);
}

// Turns the transform in place by angle radians about an axis through its own position; the local
// position is not written.
void Transform::RotateAround(const Vector3f& axis, float angle)
{
    EnsureHierarchy();
    const float sq = SqrMagnitude(axis);
    // A tiny or zero axis becomes zero, which gives theta 0 and an early return instead of a
    // division by zero.
    const Vector3f unit = sq > 1e-30f ? axis / std::sqrt(sq) : Vector3f::zero;
    const Vector3f v = unit * angle;
    const float theta = Magnitude(v);
    if (theta == 0.0f)
        return;
    // v has length theta, so dividing by it scales the axis to sin(theta / 2). Axis (0, 0, 2) with
    // angle pi gives v = (0, 0, pi), s = 1 / pi and the turn (0, 0, 1, 0). A negative angle flips
    // v and keeps theta positive.
    const float s = std::sin(theta * 0.5f) / theta;
    const Quaternionf turn(v.x * s, v.y * s, v.z * s, std::cos(theta * 0.5f));
    // The turn stands on the left, so the axis is in world space; the result is taken back into
    // parent space before it is stored.
    const Quaternionf world = Math::Multiply(turn, GetRotation());
    const Quaternionf q =
        Math::NormalizeRotation(TransformHierarchyOps::InverseTransformRotation(*m_Hierarchy, m_Index, world));
    TransformTRS& trs = m_Hierarchy->localTransforms[m_Index];
    if (SameRotation(trs.q, q))
        return;
    m_Hierarchy->InvalidateWorldSubtree(m_Index);
    trs.q = q;
    ApplyChange(kTransformChangePosition | kTransformChangeRotation, kRotationChanged, SetterAnnounce::kAnnounce);
}
