/*
 * Copies an object, or a whole transform subtree with its game objects and components, and brings
 * the copies to life. CloneObjectImpl first produces empty clones under the creation lock and
 * records each source and clone id in a table, then streams each source's data into its clone and
 * redirects references inside the copied set. The public functions then name the clone, place it,
 * and call AwakeClonedObjects with the same table, so that awake code sees finished data.
 * Functions taking a parent notify it last. The table has to be sorted by source id before any
 * lookup, which CloneObjectImpl ensures.
 */
#include "Runtime/Objects/CloneObject.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"

namespace
{
constexpr TransferOptions kCloneWriteOptions = kSkipObjectLinks;                                       // 0x4000
constexpr TransferOptions kCloneReadOptions = kCloneObjectRead | kSkipObjectLinks | kDontRunSerializationCallbacks;  // 0x10004080
constexpr TransferOptions kCloneRemapOptions = kSkipObjectLinks | kDontRunSerializationCallbacks;      // 0x4080

// Binary search, valid only on a table sorted by source id. The result points into the table and
// is lost if the table grows.
const CloneRemapPair* FindPair(const CloneRemapTable& table, int32_t source)
{
    const CloneRemapPair* it = std::lower_bound(table.begin(), table.end(), source,
                                                [](const CloneRemapPair& p, int32_t id) { return p.source < id; });
    // The search stops at the first source not less than the id, so equality still has to be
    // checked. With sources 10, 20 and 30, looking for 25 stops at 30 and gives null.
    return it != table.end() && it->source == source ? it : nullptr;
}

// Decides where references in a clone point. An id in the table becomes its clone's id, while any
// other id is kept, so the clone shares objects outside the copied set with its source.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const CloneRemapTable& table) : m_Table(table) {}
    int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags) override
    {
        const CloneRemapPair* pair = FindPair(m_Table, oldInstanceID);
        return pair != nullptr ? pair->clone : oldInstanceID;
    }

private:
    // A reference, so the table has to outlive the functor and stay sorted while it is in use.
    const CloneRemapTable& m_Table;
};

// The caller has to hold the object creation lock, as the creation mode states. The clone has no
// serialized data yet; CloneObjectImpl fills it in later. Null when production fails.
Object* ProduceClone(Object& source)
{
    Object* clone = Object::Produce(source.GetTypeFromFlags(), 0, MemLabel::BaseObject, kCreateObjectDefaultNoLock);
    if (clone != nullptr)
        clone->PrepareClone(source);
    return clone;
}

void Append(CloneRemapTable& table, const Object& source, const Object& clone)
{
    table.push_back(CloneRemapPair{source.GetInstanceID(), clone.GetInstanceID()});
}

// Copies the transform subtree of t (and the game objects and components on it) as one block of
// entries, under parent when given.
void CloneTransformHierarchy(Transform& t, Transform* parent, CloneRemapTable& table)
{
    t.EnsureHierarchy();
    const uint32_t hasChanged = t.GetHasChangedSystemMask();
    int32_t first = 0, last = -1, insertAfter = -1;
    TransformHierarchy* destination = nullptr;
    if (parent != nullptr)
    {
        parent->EnsureHierarchy();
        // The count includes t itself: a transform with two leaf children gives 3, the number of
        // entries to copy.
        const uint32_t n = t.GetHierarchy()->deepChildCounts[t.GetIndex()];
        parent->EnsureHierarchyCapacity(n);   // may move t's block when t is in the parent's tree
        // Read only after the capacity call, which may replace the block. The same goes for t's
        // own hierarchy, which is fetched again below instead of being kept from before.
        destination = parent->GetHierarchy();
        // Taken before the new entries are linked, so that it names the existing entry after which
        // the copied run is inserted.
        insertAfter = parent->GetLastDescendantIndex();
        TransformHierarchy::CopySubtreeToFreeSlots(*t.GetHierarchy(), t.GetIndex(), *destination, first, last, hasChanged,
                                                   true);
    }
    else
    {
        // Without a parent the copy gets a hierarchy of its own. The variable first keeps its
        // value 0, so the root is entry 0, and no run has to be linked afterwards.
        const uint32_t n = t.GetHierarchy()->deepChildCounts[t.GetIndex()];
        destination = TransformHierarchy::Create(n);
        TransformHierarchy::CopySubtreeToNew(*t.GetHierarchy(), t.GetIndex(), *destination, hasChanged, true);
    }
    const TransformHierarchy& source = *t.GetHierarchy();
    const uint32_t n = source.deepChildCounts[t.GetIndex()];

    // Two maps between entry numbers, each sized by the capacity of the block whose indexes it
    // takes. If source entries 4, 5 and 7 land in new entries 0, 1 and 2, sourceToNew[5] is 1 and
    // sourceOfNew[1] is the transform at source entry 5.
    dynamic_array<Transform*> sourceOfNew(destination->capacity, nullptr, MemLabel::TempAlloc);
    dynamic_array<int32_t> sourceToNew(source.capacity, -1, MemLabel::TempAlloc);
    uint32_t copied = 0;
    for (int32_t e = first; e >= 0 && copied < n; e = destination->nextIndices[e], ++copied)
    {
        // The copied entry still points to the source transform at this stage. It has to be read
        // before the end of this loop body overwrites it with the clone's transform.
        Transform* sourceTransform = destination->mainTransforms[e];
        sourceOfNew[e] = sourceTransform;
        sourceToNew[sourceTransform->GetIndex()] = e;
        GameObject& sourceGO = sourceTransform->GetGameObject();
        auto* clone = static_cast<GameObject*>(
            Object::Produce(GameObject::GetClassTypeStatic(), 0, MemLabel::BaseObject, kCreateObjectDefaultNoLock));
        Append(table, sourceGO, *clone);
        clone->CopyFrom(sourceGO);
        GameObject::Container& list = clone->GetComponentContainerInternal();
        list.reserve(sourceGO.GetComponentCount());
        for (size_t i = 0; i < sourceGO.GetComponentCount(); ++i)
        {
            Component& sourceComponent = sourceGO.GetComponentAtIndex(i);
            Object* componentClone = ProduceClone(sourceComponent);
            // A component that could not be produced is left out of both the clone and the table,
            // so references to it keep pointing at the source component.
            if (componentClone == nullptr || !componentClone->Is<Component>())
                continue;
            Component& c = *static_cast<Component*>(componentClone);
            // Ownership is recorded on both sides, in the game object's list and in the
            // component's back pointer. It is set directly here, without an add-component call.
            list.push_back(GameObject::MakeComponentPair(&c));
            c.SetGameObjectInternal(clone);
            Append(table, sourceComponent, c);
        }
        // Works only once the component list is filled, because the transform is looked up among
        // the clone's components.
        destination->mainTransforms[e] = clone->QueryComponent<Transform>();
    }
    // This walk ends at the run's own terminator, so it has to finish before LinkRunAfter joins
    // the run to the parent's entries; otherwise it would continue into transforms that were not
    // copied.
    for (int32_t e = first; e >= 0; e = destination->nextIndices[e])
    {
        // The root takes its parent from the argument, not from the source, whose parent lies
        // outside the copied set.
        if (e == first)
        {
            destination->parentIndices[e] = parent != nullptr ? parent->GetIndex() : -1;
            continue;
        }
        // Translates a parent through both maps. If new entry 2 came from source entry 7, whose
        // parent is 5, and 5 was copied to 1, then entry 2 gets parent 1.
        const int32_t sourceParent = source.parentIndices[sourceOfNew[e]->GetIndex()];
        destination->parentIndices[e] = sourceParent >= 0 ? sourceToNew[sourceParent] : -1;
    }
    TransformHierarchy::BindClonedTransforms(*destination, sourceOfNew.data(), sourceToNew.data(),
                                             static_cast<uint32_t>(first));
    // Attaching has to update all views of the tree together: the parent's child list, the clone's
    // parent pointer, the linked order of entries and the descendant counts, which grow by n.
    if (parent != nullptr)
    {
        Transform* rootClone = destination->mainTransforms[first];
        parent->GetChildrenInternal().push_back(rootClone);
        rootClone->SetParentInternal(parent);
        TransformHierarchy::LinkRunAfter(*destination, insertAfter, first, last);
        TransformHierarchy::AddToAncestorCounts(*destination, parent->GetIndex(), static_cast<int32_t>(n));
    }
}

// Accepts a game object or a component and goes through the owning game object. Null for a null
// object, for another kind of object, and for a component without a game object.
Transform* TransformOfObject(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (object->Is<GameObject>())
        return static_cast<GameObject*>(object)->QueryComponent<Transform>();
    if (object->Is<Component>())
    {
        GameObject* g = static_cast<Component*>(object)->GetGameObjectPtr();
        return g != nullptr ? g->QueryComponent<Transform>() : nullptr;
    }
    return nullptr;
}

void NameClone(Object* clone)
{
    if (clone == nullptr)
        return;
    // Starts from the name the clone already has, so suffixes add up: cloning "Rock(Clone)" gives
    // "Rock(Clone)(Clone)".
    core::string name(clone->GetName());
    name.append("(Clone)");
    clone->SetName(name.c_str());
}

void CopyWorldPose(Object& source, Object* clone)
{
    Transform* from = TransformOfObject(&source);
    Transform* to = TransformOfObject(clone);
    // Does nothing unless both sides have a transform and the clone's is attached to a hierarchy.
    if (from == nullptr || to == nullptr || !to->IsAttached())
        return;
    Vector3f position;
    Quaternionf rotation;
    from->GetPositionAndRotation(position, rotation);
    const Matrix3x3f scale = from->GetWorldRotationAndScale();
    // The rectangle is carried over only when both transforms are rect transforms; otherwise the
    // plain pose is enough.
    const bool rect = from->Is<RectTransform>() && to->Is<RectTransform>();
    Vector3f rectPosition;
    Vector2f rectSize;
    if (rect)
        static_cast<RectTransform*>(from)->GetWorldPositionAndRectSize(rectPosition, rectSize);
    TransformHierarchyOps::SetWorldPose(*to->GetHierarchy(), to->GetIndex(), position, rotation, scale);
    // Comes after the plain pose is written, so that the rectangle's position and size are what
    // remains.
    if (rect)
        static_cast<RectTransform*>(to)->RestoreWorldPositionAndRectSize(rectPosition, rectSize, false);
}

// Does nothing for a null parent, which lets callers pass their parent argument on unchecked.
void SendChildrenChanged(Transform* parent)
{
    if (parent == nullptr || parent->GetGameObjectPtr() == nullptr)
        return;
    MessageData data;
    parent->GetGameObjectPtr()->SendMessage(kOnTransformChildrenChanged, data);
}
}  // namespace

// Fills the table and returns the counterpart of source itself: for a component that is the cloned
// component, not its game object. The clones are not awakened, so the caller has to pass the same
// table to AwakeClonedObjects.
Object* CloneObjectImpl(Object& source, Transform* parent, CloneRemapTable& table)
{
    table.reserve(64);
    {
        // Held only while objects are produced, as the no-lock creation mode requires. The data
        // copying below runs after it is released.
        ObjectCreationAutoLock lock;
        Transform* transform = nullptr;
        // A component leads to its game object's transform, so cloning one component copies the
        // whole game object and everything under it.
        if (source.Is<GameObject>())
            transform = static_cast<GameObject&>(source).QueryComponent<Transform>();
        else if (source.Is<Component>() && static_cast<Component&>(source).GetGameObjectPtr() != nullptr)
            transform = static_cast<Component&>(source).GetGameObject().QueryComponent<Transform>();
        if (transform != nullptr)
        {
            CloneTransformHierarchy(*transform, parent, table);
        }
        else if (Object* clone = ProduceClone(source))
        {
            Append(table, source, *clone);
        }
        // FindPair depends on this order. It also fixes the order in which data is copied and,
        // within each group, in which clones are awakened.
        std::sort(table.begin(), table.end(),
                  [](const CloneRemapPair& a, const CloneRemapPair& b) { return a.source < b.source; });
    }

    BlockMemoryCacheWriter blocks(MemLabel::TempAlloc);
    RemapFunctorTempRemapTable functor(table);
    RemapPPtrTransfer remap(kCloneRemapOptions, true);
    remap.SetGenerateIDFunctor(&functor);
    const ClassType* gameObjectType = GameObject::GetClassTypeStatic();
    const ClassType* transformType = Transform::GetClassTypeStatic();
    for (const CloneRemapPair& pair : table)
    {
        Object* from = Object::IDToPointer(pair.source);
        Object* to = Object::IDToPointer(pair.clone);
        if (from == nullptr || to == nullptr)
            continue;
        const ClassType* type = from->GetTypeFromFlags();
        // These are already complete: CopyFrom filled the game objects and the hierarchy copy
        // holds the transform values. The types are compared exactly, so a RectTransform is not
        // skipped and its own data is transferred.
        if (type == gameObjectType || type == transformType)
            continue;
        StreamedBinaryWrite writer;
        writer.Init(kCloneWriteOptions, kNoBuildTarget);
        writer.SetCacheWriter(blocks);
        // Each object takes three passes: the source is written to memory, the clone reads it
        // back, and the clone's references are remapped.
        from->VirtualTransfer(writer);
        writer.CompleteWriting();
        MemoryCacherReadBlocks reader(blocks.GetBlocks(), blocks.GetSize(), kMemoryCacheBlockSize);
        StreamedBinaryRead read;
        read.Init(kCloneReadOptions, to->GetMemoryLabel());
        read.InitRead(reader, 0, blocks.GetSize());
        to->VirtualTransfer(read);
        read.EndReading();
        // Has to follow the read, which brings in the source's ids. With a table pair 20 to 75, a
        // reference to 20 becomes 75, while a reference to 99, absent from the table, stays 99.
        to->VirtualTransfer(remap);
    }
    // Null when the source has no pair, as when its clone could not be produced.
    const CloneRemapPair* pair = FindPair(table, source.GetInstanceID());
    return pair != nullptr ? Object::IDToPointer(pair->clone) : nullptr;
}

// Takes the pointer by reference because it may have to be exchanged for a new transform. A null
// clone is accepted.
void AwakeClonedObjects(Object*& clone, const CloneRemapTable& table)
{
    const bool wasTransform = clone != nullptr && clone->Is<Transform>();
    // An awake may replace the clone's transform (a component that needs a rect transform): the
    // transform is found again through its game object, by id (the old one is freed by then).
    int32_t ownerID = 0;
    if (wasTransform)
        if (GameObject* owner = static_cast<Component*>(clone)->GetGameObjectPtr())
            ownerID = owner->GetInstanceID();
    // Game objects first, then transforms, then the other objects, each group in table order.
    dynamic_array<int32_t> queue(MemLabel::TempAlloc);
    // Holds ids, not pointers, since an awake may destroy objects later in the queue. Each id is
    // looked up again right before its awake and skipped if the object is gone.
    queue.reserve(table.size());
    for (int group = 0; group < 3; ++group)
        for (const CloneRemapPair& pair : table)
        {
            Object* object = Object::IDToPointer(pair.clone);
            if (object == nullptr)
                continue;
            const int g = object->Is<GameObject>() ? 0 : (object->Is<Transform>() ? 1 : 2);
            if (g != group)
                continue;
            // The first loop clears the flags of all queued clones before the second awakens any,
            // so an awake that looks at another clone finds its flags already cleared.
            object->SetHideFlags(0);
            queue.push_back(pair.clone);
        }
    for (int32_t id : queue)
        if (Object* object = Object::IDToPointer(id))
            object->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // Other kinds of clone keep the pointer they came with. A transform becomes whatever transform
    // its game object has now, or null if that game object is gone.
    if (wasTransform)
    {
        Object* owner = Object::IDToPointer(ownerID);
        clone = owner != nullptr && owner->Is<GameObject>() ? static_cast<GameObject*>(owner)->QueryComponent<Transform>()
                                                              : nullptr;
    }
}

Object* CloneObject(Object& source)
{
    CloneRemapTable table(MemLabel::TempAlloc);
    Object* clone = CloneObjectImpl(source, nullptr, table);
    NameClone(clone);
    AwakeClonedObjects(clone, table);
    return clone;
}

Object* CloneObject(Object& source, Transform* parent, bool worldPositionStays)
{
    CloneRemapTable table(MemLabel::TempAlloc);
    Object* clone = CloneObjectImpl(source, parent, table);
    NameClone(clone);
    // Applied before the awakes, so they see the final pose. When false, the clone keeps the
    // source's local values, now relative to the new parent.
    if (worldPositionStays)
        CopyWorldPose(source, clone);
    AwakeClonedObjects(clone, table);
    SendChildrenChanged(parent);
    return clone;
}

// Leaves the clone placed but not awakened. Both callers finish with AwakeClonedObjects, passing
// the table filled here.
Object* InstantiateAt(Object& source, Transform* parent, const Vector3f& position, const Quaternionf& rotation,
                      CloneRemapTable& table)
{
    Object* clone = CloneObjectImpl(source, parent, table);
    if (clone == nullptr)
        return nullptr;
    NameClone(clone);
    Transform* transform = TransformOfObject(clone);
    // An object without a transform is still a valid result; the position and rotation are simply
    // not used.
    if (transform == nullptr)
        return clone;
    // A rect transform is awakened ahead of the others, before its position and rotation are set.
    // It is awakened again with the rest of the table.
    if (transform->GetType() == RectTransform::GetClassTypeStatic())
        transform->AwakeFromLoad(kDefaultAwakeFromLoad);
    transform->SetPosition(position);
    transform->SetRotation(rotation);
    return clone;
}

Object* Instantiate(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    CloneRemapTable table(MemLabel::TempAlloc);
    Object* clone = InstantiateAt(source, nullptr, position, rotation, table);
    AwakeClonedObjects(clone, table);
    return clone;
}

Object* Instantiate(Object& source, Transform* parent, const Vector3f& position, const Quaternionf& rotation)
{
    CloneRemapTable table(MemLabel::TempAlloc);
    Object* clone = InstantiateAt(source, parent, position, rotation, table);
    AwakeClonedObjects(clone, table);
    // Sent last, so that a handler looking at the parent's children finds the new child already
    // awakened.
    SendChildrenChanged(parent);
    return clone;
}
