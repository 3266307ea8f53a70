#include "Runtime/Objects/GameObject.h"

#include <cstring>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ClassList.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"
#include "Runtime/Objects/Transform/TransformHandOver.h"
#include "Runtime/Serialize/TransferKinds.h"

#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/MessageHandler.h"

// ---------------------------------------------------------------------------------------------
// Messages

namespace GameObjectMessages
{
uint32_t GetSupportedMessageMask(int32_t classIndex)
{
    return MessageHandler::Get().GetSupportedMessageMask(classIndex);
}

bool ClassHandles(uint32_t classIndex, const MessageIdentifier& message)
{
    return MessageHandler::Get().HasMessageCallback(static_cast<int32_t>(classIndex), message);
}

void DeliverToComponent(Component& component, const MessageIdentifier& message, MessageData& data)
{
    const int32_t classIndex = static_cast<int32_t>(component.GetRuntimeTypeIndex());
    if (MessageHandler::Get().HasMessageCallback(classIndex, message))
        MessageHandler::Get().HandleMessage(&component, classIndex, message, data);
}
}  // namespace GameObjectMessages

namespace
{
void SendLayersChanged(GameObject& gameObject)
{
    MessageData data;
    gameObject.SendMessage(kOnLayersChanged, data);
}

void SendDidRemoveComponent(GameObject& gameObject, Component& removed)
{
    MessageData data;
    data.SetObject(&removed, Component::GetClassTypeStatic());
    gameObject.SendMessage(kOnDidRemoveComponent, data);
}

constinit const ClassType* gTransformClass = nullptr;

// The two active lists' sentinels; a sentinel links to itself when its list is empty.
constinit GameObjectListNode gActiveLists[2];

void EnsureActiveLists()
{
    for (GameObjectListNode& head : gActiveLists)
        if (head.next == nullptr)
            head.next = head.prev = &head;
}

Object* ProduceGameObject(MemoryLabel label, ObjectCreationMode mode)
{
    void* memory = AllocateObjectMemory(sizeof(GameObject), 16, label);
    return memory != nullptr ? new (memory) GameObject(label, mode) : nullptr;
}
}  // namespace

namespace
{
constinit const GameObjectHierarchyFunctions* gHierarchy = nullptr;

GameObject* ParentGameObject(const GameObject& gameObject)
{
    if (gHierarchy == nullptr || gHierarchy->getParentGameObject == nullptr)
        return nullptr;
    Component* transform = gameObject.GetTransform();
    return transform != nullptr ? gHierarchy->getParentGameObject(*transform) : nullptr;
}
}  // namespace

void SetGameObjectHierarchyFunctions(const GameObjectHierarchyFunctions* functions)
{
    gHierarchy = functions;
}

void SetGameObjectTransformClass(const ClassType* transformType)
{
    gTransformClass = transformType;
}

const ClassType* GetGameObjectTransformClass()
{
    return gTransformClass;
}

// ---------------------------------------------------------------------------------------------
// Class

constinit ClassType GameObject::ms_ClassType;

// Registered below EditorExtension, which adds nothing to Object and has no class of its own.
ClassRegistration GameObject::MakeRegistration(ClassID classID, bool isAbstract, const char* classNamespace)
{
    ClassRegistration r;
    r.base = GetClassRecord(18);
    r.factory = isAbstract ? nullptr : &ProduceGameObject;
    r.className = "GameObject";
    r.classNamespace = classNamespace;
    r.classID = classID;
    r.size = static_cast<int32_t>(sizeof(GameObject));
    r.isAbstract = isAbstract;
    r.destination = &ms_ClassType;
    r.initializeClass = &GameObject::InitializeClass;
    r.cleanupClass = &GameObject::CleanupClass;
    return r;
}

VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(GameObject)

void GameObject::InitializeClass()
{
    EnsureActiveLists();
}

void GameObject::CleanupClass()
{
    // Unlink whatever is still listed, so that no node points at a sentinel that is reset.
    for (GameObjectListNode& head : gActiveLists)
    {
        if (head.next == nullptr)
            continue;
        GameObjectListNode* node = head.next;
        while (node != &head)
        {
            GameObjectListNode* next = node->next;
            node->next = node->prev = nullptr;
            node = next;
        }
        head.next = head.prev = nullptr;
    }
}

GameObjectListNode& GameObject::GetActiveList(int32_t which)
{
    EnsureActiveLists();
    return gActiveLists[which == 0 ? 0 : 1];
}

GameObject::GameObject(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode),
      m_Component(label),
      m_Layer(0),
      m_Tag(0),
      m_IsActive(false),
      m_IsActiveCached(255),
      m_HasAwoken(false),
      m_ActivationState(kGameObjectIdle),
      m_SupportedMessages(0)
{
    m_ActiveGONode.owner = this;
}

GameObject::~GameObject()
{
    EndMessageDeliveries();
    UnlinkFromActiveList();
}

void GameObject::Reset()
{
    Super::Reset();
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::SetName(const char* name)
{
    m_Name.Create(name, GetMemoryLabel());
}

void GameObject::SetHideFlags(uint32_t flags)
{
    Super::SetHideFlags(flags);
    for (ComponentPair& pair : m_Component)
        if (pair.component != nullptr)
            pair.component->SetHideFlags(flags);
}

// ---------------------------------------------------------------------------------------------
// Component list

int32_t GameObject::GetComponentIndex(const Component* component) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component == component)
            return static_cast<int32_t>(i);
    return -1;
}

Component* GameObject::QueryComponentByType(const ClassType* type) const
{
    if (type == nullptr)
        return nullptr;
    const uint32_t first = static_cast<uint32_t>(type->runtimeTypeIndex);
    const uint32_t count = static_cast<uint32_t>(type->descendantCount);
    for (const ComponentPair& pair : m_Component)
        if (pair.classIndex - first < count)
            return pair.component;
    return nullptr;
}

Component* GameObject::QueryComponentExactType(const ClassType* type) const
{
    if (type == nullptr || type->descendantCount == 0)
        return nullptr;
    for (const ComponentPair& pair : m_Component)
        if (pair.classIndex == static_cast<uint32_t>(type->runtimeTypeIndex))
            return pair.component;
    return nullptr;
}

Component* GameObject::QueryComponentByClassID(ClassID classID) const
{
    return classID == kUndefinedClassID ? nullptr : QueryComponentByType(FindTypeByClassID(classID));
}

Component* GameObject::GetTransform() const
{
    if (gTransformClass != nullptr)
        return QueryComponentByType(gTransformClass);
    return m_Component.empty() ? nullptr : m_Component[0].component;
}

ComponentPair GameObject::MakeComponentPair(Component* component)
{
    ComponentPair pair;
    if (component == nullptr)
    {
        pair.classIndex = ComponentPair::kEmptyClassIndex;
        return pair;
    }
    pair.classIndex = component->GetRuntimeTypeIndex();
    pair.component = component;
    return pair;
}

void GameObject::AddComponentInternal(Component* component)
{
    if (component == nullptr)
        return;
    m_Component.push_back(MakeComponentPair(component));
    FinishAddingComponent(*component);
}

void GameObject::AddComponentAtFront(Component* component)
{
    if (component == nullptr)
        return;
    m_Component.insert(m_Component.begin(), MakeComponentPair(component));
    FinishAddingComponent(*component);
}

void GameObject::AttachComponentWithoutAwake(Component* component)
{
    if (component == nullptr)
        return;
    m_Component.push_back(MakeComponentPair(component));
    component->SetGameObjectInternal(this);
}

void GameObject::FinishAddingComponent(Component& component)
{
    component.SetGameObjectInternal(this);
    component.SetHideFlags(GetHideFlags());
    SetSupportedMessagesDirty();
    component.AwakeFromLoad(IsActiveInHierarchy() ? kActivateAwakeFromLoad : kDefaultAwakeFromLoad);
}

void GameObject::RemoveComponentAtIndex(size_t index)
{
    if (index >= m_Component.size())
        return;
    Component* component = m_Component[index].component;
    RemoveComponentPairsAt(index);
    if (component != nullptr)
    {
        component->SetGameObjectInternal(nullptr);
        SendDidRemoveComponent(*this, *component);
    }
    SetSupportedMessagesDirty();
}

// ---------------------------------------------------------------------------------------------
// Activation

bool GameObject::ComputeActiveInHierarchy() const
{
    // Own value: the flag, and never for a game object stored in a file (a prefab). An active
    // game object is active in the hierarchy only when its parent is. The parents are walked
    // iteratively; a chain longer than the number of loaded objects is a cycle in loaded data
    // and ends there. The count is read (under the object table's lock) only once a chain is longer
    // than kUncheckedDepth, which no ordinary hierarchy reaches: most calls walk a few parents, and
    // those kept on the stack, so the walk allocates nothing.
    constexpr size_t kUncheckedDepth = 64;
    const GameObject* nearChain[kUncheckedDepth];
    dynamic_array<const GameObject*> farChain(MemLabel::TempAlloc);
    size_t length = 0;
    size_t limit = 0;
    bool above = true;
    for (const GameObject* current = this; current != nullptr;)
    {
        if (current->m_IsActiveCached <= 1)
        {
            above = current->m_IsActiveCached != 0;
            break;
        }
        const bool own = current->m_IsActive && !current->IsPersistent();
        current->SetActiveCache(own ? 1 : 0);
        if (length < kUncheckedDepth)
            nearChain[length] = current;
        else
            farChain.push_back(current);
        ++length;
        if (!own)
            break;
        if (length > kUncheckedDepth)
        {
            if (limit == 0)
                limit = Object::GetLoadedObjectCount() + 1;
            if (length > limit)
                break;
        }
        current = ParentGameObject(*current);
    }
    // From the top down: each active game object takes the value above it.
    for (size_t i = length; i-- > 0;)
    {
        const GameObject* node = i < kUncheckedDepth ? nearChain[i] : farChain[i - kUncheckedDepth];
        if (node->m_IsActiveCached == 1 && !above)
            node->SetActiveCache(0);
        above = node->m_IsActiveCached != 0;
    }
    return m_IsActiveCached != 0;
}

void GameObject::Activate()
{
    if (IsActiveInHierarchy())
        return;
    if (IsBeingDestroyed())
    {
        ReportMessage("GameObjects can not be made active when they are being destroyed.", 0, __FILE__, __LINE__,
                      kLogModeError, GetInstanceID());
        return;
    }
    m_IsActive = true;
    ActivateRecursively(0);
}

void GameObject::Deactivate(int32_t deactivateMode)
{
    if (IsActiveInHierarchy())
    {
        m_IsActive = false;
        ActivateRecursively(deactivateMode);
    }
    else
    {
        m_IsActive = false;
    }
}

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(0);
}

void GameObject::RefreshActivation()
{
    if (m_IsActiveCached != 255)
        ActivateRecursively(0);
}

void GameObject::ActivateRecursively(int32_t deactivateMode)
{
    // The queue holds instance ids: a component destroyed by another one's wake-up is skipped.
    dynamic_array<int32_t> awakeQueue(MemLabel::TempAlloc);
    ActivateAwakeRecursivelyInternal(deactivateMode, awakeQueue);
    for (int32_t instanceID : awakeQueue)
        if (Object* object = Object::IDToPointer(instanceID))
            object->AwakeFromLoad(kActivateAwakeFromLoad);
}

void GameObject::ActivateAwakeRecursivelyInternal(int32_t deactivateMode, dynamic_array<int32_t>& awakeQueue)
{
    // Depth first with an explicit stack, so deep hierarchies need no deep call stack. Each game
    // object is entered (its active-in-hierarchy value recomputed, state 1 or 4), then its
    // children are walked, then its components (state 2 or 8) when the value changed. A cycle in
    // the hierarchy meets a game object whose walk is running and stops there with an error.
    struct WalkFrame
    {
        GameObject* gameObject;
        size_t nextChild;
        bool nowActive;
        bool changed;
    };
    // The first kNearFrames frames live on the call stack (a game object and a few levels of
    // children need no allocation); deeper ones in farFrames.
    constexpr size_t kNearFrames = 16;
    WalkFrame nearFrames[kNearFrames];
    dynamic_array<WalkFrame> farFrames(MemLabel::TempAlloc);
    size_t depth = 0;
    auto frameAt = [&](size_t i) -> WalkFrame& { return i < kNearFrames ? nearFrames[i] : farFrames[i - kNearFrames]; };
    auto enter = [&](GameObject& gameObject) {
        if ((gameObject.m_ActivationState & kActivationWalkMask) != 0)
        {
            ReportMessage("GameObject is already being activated or deactivated.", 0, __FILE__, __LINE__,
                          kLogModeError, gameObject.GetInstanceID());
            return;
        }
        const uint8_t old = gameObject.m_IsActiveCached;
        gameObject.SetActiveCache(255);
        const bool nowActive = gameObject.IsActiveInHierarchy();
        const bool changed = old == 255 || (old != 0) != nowActive;
        gameObject.m_ActivationState =
            (gameObject.m_ActivationState & kBeingDestroyed) | (nowActive ? kActivatingChildren : kDeactivatingChildren);
        const WalkFrame frame{&gameObject, 0, nowActive, changed};
        if (depth < kNearFrames)
            nearFrames[depth] = frame;
        else
            farFrames.push_back(frame);
        ++depth;
    };

    enter(*this);
    while (depth > 0)
    {
        WalkFrame& top = frameAt(depth - 1);
        GameObject& current = *top.gameObject;
        Component* transform = current.GetTransform();
        if (transform != nullptr && gHierarchy != nullptr && gHierarchy->getChildCount != nullptr &&
            gHierarchy->getChildGameObject != nullptr && top.nextChild < gHierarchy->getChildCount(*transform))
        {
            GameObject* child = gHierarchy->getChildGameObject(*transform, top.nextChild++);
            if (child != nullptr)
                enter(*child);   // may move the far frames: top is not used after this
            continue;
        }
        const WalkFrame frame = top;
        if (--depth >= kNearFrames)
            farFrames.pop_back();

        const uint32_t destroying = current.m_ActivationState & kBeingDestroyed;
        if (frame.changed)
        {
            current.m_ActivationState =
                destroying | (frame.nowActive ? kActivatingComponents : kDeactivatingComponents);
            // Index-based: a component's Deactivate may change the list.
            for (size_t i = 0; i < current.m_Component.size(); ++i)
            {
                Component* component = current.m_Component[i].component;
                if (component == nullptr)
                    continue;
                if (frame.nowActive)
                {
                    component->SetGameObjectInternal(&current);
                    awakeQueue.push_back(component->GetInstanceID());
                }
                else
                {
                    component->Deactivate(deactivateMode);
                }
            }
            if (frame.nowActive)
                current.LinkIntoActiveList();
            else
                current.UnlinkFromActiveList();
        }
        current.m_ActivationState = destroying;
    }
}

void GameObject::WillDestroyGameObject()
{
    m_ActivationState |= kBeingDestroyed;
    // Destruction frees the game object once its batches are unregistered, possibly on the
    // deletion thread while a handler is still on the stack: the deliveries end here, on the
    // main thread, before anything is freed.
    EndMessageDeliveries();
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = m_Component[i].component)
            component->WillDestroyComponent();
}

void GameObject::LinkIntoActiveList()
{
    UnlinkFromActiveList();
    GameObjectListNode& head = GetActiveList(m_Tag != 0 ? 0 : 1);
    m_ActiveGONode.next = head.next;
    m_ActiveGONode.prev = &head;
    head.next->prev = &m_ActiveGONode;
    head.next = &m_ActiveGONode;
}

void GameObject::UnlinkFromActiveList()
{
    if (!m_ActiveGONode.IsLinked())
        return;
    m_ActiveGONode.prev->next = m_ActiveGONode.next;
    m_ActiveGONode.next->prev = m_ActiveGONode.prev;
    m_ActiveGONode.next = m_ActiveGONode.prev = nullptr;
}

bool GameObject::IsInActiveList(int32_t which) const
{
    if (!m_ActiveGONode.IsLinked())
        return false;
    const GameObjectListNode& head = GetActiveList(which);
    for (const GameObjectListNode* node = head.next; node != &head; node = node->next)
        if (node == &m_ActiveGONode)
            return true;
    return false;
}

void GameObject::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_HasAwoken = true;
    if (mode == kDidLoadFromDisk)
        SetActiveCache(255);
    SetSupportedMessagesDirty();
    if (IsActiveInHierarchy())
        LinkIntoActiveList();
    else
        UnlinkFromActiveList();
}

// ---------------------------------------------------------------------------------------------
// Layer, tag, messages

void GameObject::SetLayer(uint32_t layer)
{
    if (layer > 31)
    {
        ReportMessage("A game object can only be in one layer. The layer needs to be in the range [0...31]", 0,
                      __FILE__, __LINE__, kLogModeError, 0);
        return;
    }
    m_Layer = layer;
    SendLayersChanged(*this);
}

void GameObject::SetTag(uint16_t tag)
{
    m_Tag = tag;
    if (IsActiveInHierarchy())
        LinkIntoActiveList();
    SendLayersChanged(*this);
}

void GameObject::SetSupportedMessagesDirty()
{
    const uint32_t old = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (IsBeingDestroyed())
        return;
    for (const ComponentPair& pair : m_Component)
        if (pair.component != nullptr)
            m_SupportedMessages |= pair.component->GetSupportedMessages();
    if (m_SupportedMessages != old)
        for (size_t i = 0; i < m_Component.size(); ++i)
            if (Component* component = m_Component[i].component)
                component->SupportedMessagesDidChange(m_SupportedMessages);
}

void GameObject::EndMessageDeliveries()
{
    for (MessageDelivery* delivery = m_MessageDeliveries; delivery != nullptr; delivery = delivery->outer)
        delivery->destroyed = true;
    m_MessageDeliveries = nullptr;
}

void GameObject::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    MessageDelivery delivery{m_MessageDeliveries, false};
    m_MessageDeliveries = &delivery;
    // Index-based: a handler may add or remove components.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const ComponentPair pair = m_Component[i];
        if (pair.component == nullptr || !GameObjectMessages::ClassHandles(pair.classIndex, message))
            continue;
        GameObjectMessages::DeliverToComponent(*pair.component, message, data);
        if (delivery.destroyed)
            return;   // the game object is gone or going: touch none of it
    }
    m_MessageDeliveries = delivery.outer;
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    for (const ComponentPair& pair : m_Component)
        if (pair.component != nullptr &&
            MessageHandler::Get().WillHandleMessage(static_cast<int32_t>(pair.classIndex), pair.component, message))
            return true;
    return false;
}

void GameObject::CopyFrom(const GameObject& source)
{
    m_Layer = source.m_Layer;
    m_Tag = source.m_Tag;
    m_IsActive = source.m_IsActive;
    m_Name = source.m_Name;
    SetActiveCache(255);
}

// ---------------------------------------------------------------------------------------------
// Consistency after loading

namespace
{
enum TransformCheckResult
{
    kTransformUnique,
    kTransformMissing,
    kTransformMultiple,
};
}  // namespace

// A game object without transform gets one at index 0 (once a transform class is installed).
static void AddMissingTransform(GameObject& gameObject)
{
    if (gTransformClass != nullptr)
        AddComponentUnchecked(gameObject, gTransformClass);
}

void GameObject::MergeTransform(Transform& from, Transform& into, bool copyValues)
{
    if (&from == &into)
        return;
    from.CopyHierarchyValuesToSerialized();
    const Vector3f position = from.GetSerializedLocalPosition();
    const Quaternionf rotation = from.GetSerializedLocalRotation();
    const Vector3f scale = from.GetSerializedLocalScale();

    // The blocks of both trees; the trees are rebuilt below from the moved structure.
    TransformHierarchy* oldHierarchies[2] = {from.GetHierarchy(), into.GetHierarchy()};
    if (oldHierarchies[1] == oldHierarchies[0])
        oldHierarchies[1] = nullptr;
    const bool wasAttached = oldHierarchies[0] != nullptr || oldHierarchies[1] != nullptr;
    from.SetHierarchyInternal(nullptr, -1);

    // A kept transform below the merged one leaves its father first: it could not take the
    // merged one's children or slot without making a cycle.
    if (Transform* father = into.GetParent(); father != nullptr && into.IsChildOf(from))
    {
        TransformHandOver::RemoveFromChildren(*father, into);
        into.SetParentInternal(nullptr);
    }
    Transform* formerFather = from.GetParent();
    TransformHandOver::HandOverFather(from, into);
    TransformHandOver::HandOverChildren(from, into);
    TransformHandOver::HandOverSceneRoot(from, into);

    if (wasAttached)
    {
        // The kept transform's tree first: it may hold transforms of the merged one's block,
        // which the second rebuild (the merged one's former tree, when the kept transform kept a
        // father of its own) frees. Each rebuild frees the old block of its root.
        Transform* roots[2] = {&into.GetRoot(), formerFather != nullptr ? &formerFather->GetRoot() : nullptr};
        if (roots[1] == roots[0])
            roots[1] = nullptr;
        bool rebuilt = true;
        for (Transform* root : roots)
        {
            if (root == nullptr)
                continue;
            TransformHierarchy* previous = root->GetHierarchy();
            root->RebuildHierarchy();
            TransformHierarchy* current = root->GetHierarchy();
            if (current == nullptr || current == previous)
            {
                rebuilt = false;   // out of memory: the old blocks stay in use
                continue;
            }
            for (TransformHierarchy*& old : oldHierarchies)
                if (old == previous)
                    old = nullptr;
            if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
                dispatch->QueueTransformHierarchy(*current);
        }
        if (rebuilt)
            for (TransformHierarchy* old : oldHierarchies)
                TransformHierarchy::Destroy(old);
    }
    if (copyValues)
        TransformHandOver::TakeLocalValues(into, position, rotation, scale);
}

namespace
{
// Merges from into into and deletes from (no messages). The game object at the root of the
// kept transform's tree is deactivated around the merge when it is active in the hierarchy and
// live (linked into an active list): one that is still being loaded has not been woken, and
// activating it here would wake its components before the loader does.
void MergeAndDelete(GameObject& gameObject, Component& from, Component& into, bool copyValues)
{
    GameObject::Container& list = gameObject.GetComponentContainerInternal();
    const int32_t index = gameObject.GetComponentIndex(&from);
    if (index >= 0)
        list.erase(list.begin() + index);
    if (from.Is<Transform>() && into.Is<Transform>())
    {
        Transform& kept = static_cast<Transform&>(into);
        GameObject* root = kept.GetRoot().GetGameObjectPtr();
        const bool deactivate = root != nullptr && root->GetActiveListNode().IsLinked() && root->IsActiveInHierarchy();
        const int32_t rootID = root != nullptr ? root->GetInstanceID() : 0;
        if (deactivate)
            root->Deactivate(0);
        GameObject::MergeTransform(static_cast<Transform&>(from), kept, copyValues);
        if (deactivate)
            if (Object* object = Object::IDToPointer(rootID); object != nullptr && object->Is<GameObject>())
                static_cast<GameObject*>(object)->Activate();
    }
    from.SetGameObjectInternal(nullptr);
    Object::Delete(&from);
}
}  // namespace

static TransformCheckResult CheckUniqueTransform(GameObject& gameObject, dynamic_array<ComponentPair>& list,
                                                 bool allowPersistent)
{
    if (gTransformClass == nullptr)
    {
        // No transform class: whatever sits at index 0 is the transform.
        return list.empty() ? kTransformMissing : kTransformUnique;
    }
    const uint32_t first = static_cast<uint32_t>(gTransformClass->runtimeTypeIndex);
    const uint32_t count = static_cast<uint32_t>(gTransformClass->descendantCount);
    auto isTransform = [&](const ComponentPair& pair) { return pair.classIndex - first < count && pair.component != nullptr; };

    size_t found = 0;
    for (const ComponentPair& pair : list)
        found += isTransform(pair) ? 1 : 0;
    if (found == 0)
        return kTransformMissing;
    if (found > 1 && gameObject.IsPersistent() && !allowPersistent)
        return kTransformMultiple;   // a prefab is left as it is

    Component* kept = nullptr;
    bool choiceMade = false;
    for (size_t i = 0; i < list.size();)
    {
        if (!isTransform(list[i]))
        {
            ++i;
            continue;
        }
        Component* candidate = list[i].component;
        if (kept == nullptr)
        {
            kept = candidate;
            ++i;
            continue;
        }
        const bool differs = candidate->GetRuntimeTypeIndex() != kept->GetRuntimeTypeIndex();
        if (differs && !choiceMade && !kept->Is<RectTransform>())
        {
            // A rectangle transform wins over a plain one and takes its values; the former kept
            // one sits before i, so the candidate moves down to i - 1.
            Component* former = kept;
            kept = candidate;
            choiceMade = true;
            MergeAndDelete(gameObject, *former, *kept, true);
        }
        else
        {
            if (differs && !choiceMade)
            {
                choiceMade = true;
                MergeAndDelete(gameObject, *candidate, *kept, true);
            }
            else
            {
                MergeAndDelete(gameObject, *candidate, *kept, false);
            }
        }
    }

    const int32_t keptIndex = gameObject.GetComponentIndex(kept);
    if (keptIndex > 0)
    {
        const ComponentPair pair = list[static_cast<size_t>(keptIndex)];
        list.erase(list.begin() + keptIndex);
        list.insert(list.begin(), pair);
    }
    return found > 1 ? kTransformMultiple : kTransformUnique;
}

// A missing transform is reported and added.
static TransformCheckResult EnsureUniqueTransformInternal(GameObject& gameObject, bool allowPersistent)
{
    const TransformCheckResult result =
        CheckUniqueTransform(gameObject, gameObject.GetComponentContainerInternal(), allowPersistent);
    if (result == kTransformMissing)
    {
        ReportMessage("Transform component could not be found on game object. Adding one!", 0, __FILE__, __LINE__,
                      kLogModeError, gameObject.GetInstanceID());
        AddMissingTransform(gameObject);
    }
    return result;
}

bool GameObject::EnsureUniqueTransform(bool allowPersistent)
{
    return EnsureUniqueTransformInternal(*this, allowPersistent) == kTransformUnique;
}

void GameObject::CheckConsistency()
{
    Super::CheckConsistency();
    const int32_t instanceID = GetInstanceID();

    // 1. Duplicates: the later entries go (one error each). Comparing ids also catches two
    // pointers to one object.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int32_t id = GetInstanceIDFrom(m_Component[i].component);
        for (size_t j = i + 1; j < m_Component.size();)
        {
            if (id != 0 && GetInstanceIDFrom(m_Component[j].component) == id)
            {
                const core::string message =
                    Format("Object %s (named '%s') has multiple entries of the same %s component. Removing it!",
                           "GameObject", GetName(), m_Component[j].component->GetClassName());
                ReportMessage(message.c_str(), 0, __FILE__, __LINE__, kLogModeError, instanceID);
                m_Component.erase(m_Component.begin() + j);
            }
            else
            {
                ++j;
            }
        }
    }

    // 2. Components that are neither loaded nor loadable.
    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = m_Component[i].component;
        if (component == nullptr || !Object::IsInstanceIDLoadedOrLoadable(component->GetInstanceID()))
        {
            ReportMessage("Component could not be loaded when loading game object. Cleaning up!", 0, __FILE__,
                          __LINE__, kLogModeError, instanceID);
            m_Component.erase(m_Component.begin() + i);
        }
        else
        {
            ++i;
        }
    }

    // 3. Class indexes from the components.
    for (ComponentPair& pair : m_Component)
        pair.classIndex = pair.component->GetRuntimeTypeIndex();

    // 4. Back links.
    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = m_Component[i].component;
        if (component->GetGameObjectPtr() == nullptr)
        {
            const core::string message =
                Format("Component (%s) has a broken GameObject reference. Fixing!", component->GetClassName());
            ReportMessage(message.c_str(), 0, __FILE__, __LINE__, kLogModeError, instanceID);
            component->SetGameObjectInternal(this);
        }
        else if (component->GetGameObjectPtr() != this)
        {
            const core::string message = Format("Failed to load component (%s)! Removing it!", component->GetClassName());
            ReportMessage(message.c_str(), 0, __FILE__, __LINE__, kLogModeError, instanceID);
            component->SetHideFlags(61);
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        ++i;
    }

    // 5. One transform, at index 0.
    if (EnsureUniqueTransformInternal(*this, false) == kTransformMultiple)
    {
        const char* message = IsPersistent()
                                  ? "Prefab has multiple Transform components! Removing them automatically would not be safe."
                                  : "GameObject has multiple Transform components! Merged into single one.";
        ReportMessage(message, 0, __FILE__, __LINE__, kLogModeError, instanceID);
    }
}

void GameObject::ReattachComponent(Component& component)
{
    if (gTransformClass == nullptr || !component.IsDerivedFrom(gTransformClass))
    {
        AddComponentInternal(&component);
        return;
    }
    // The stored transform keeps its place in the hierarchy and its values. The one this game
    // object's own check added when it found none goes (on a prefab only such added ones: stored
    // ones are left as they are): a second transform would stay in its father's children when
    // the game object is destroyed, and the walk of that father would reach it freed.
    AddComponentAtFront(&component);
    for (size_t i = 1; i < m_Component.size();)
    {
        Component* other = m_Component[i].component;
        if (other != nullptr && other->IsDerivedFrom(gTransformClass) && (!IsPersistent() || !other->IsPersistent()))
            MergeAndDelete(*this, *other, component, false);
        else
            ++i;
    }
}

// ---------------------------------------------------------------------------------------------
// Transfer

namespace
{
template <class T, class TransferFunction>
T* ResolveTransferredPointer(int32_t instanceID, TransferFunction& transfer)
{
    Object* object = transfer.IsRemapPPtrTransfer() ? ResolveInstanceID(instanceID)
                                                    : ResolvePPtrForTransfer(instanceID, transfer.IsThreadedSerialization());
    return object != nullptr && object->IsDerivedFrom(T::GetClassTypeStatic()) ? static_cast<T*>(object) : nullptr;
}
}  // namespace

template <class TransferFunction>
void ComponentPair::Transfer(TransferFunction& transfer)
{
    PPtr<Component> pointer = PPtr<Component>::FromInstanceID(GetInstanceIDFrom(component));
    transfer.Transfer(pointer, "component");
    if (transfer.IsReadingPPtr())
    {
        component = ResolveTransferredPointer<Component>(pointer.GetInstanceID(), transfer);
        classIndex = component != nullptr ? component->GetRuntimeTypeIndex() : 0;
    }
}

template <class TransferFunction>
void OldComponentPair::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(first, "first");
    PPtr<Component> pointer = PPtr<Component>::FromInstanceID(GetInstanceIDFrom(second));
    transfer.Transfer(pointer, "second");
    if (transfer.IsReadingPPtr())
        second = ResolveTransferredPointer<Component>(pointer.GetInstanceID(), transfer);
}

template <class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);

    if (transfer.IsStoredVersionAtMost(4))
    {
        // The old list of (int, component) pairs; null entries are dropped.
        dynamic_array<OldComponentPair> old(MemLabel::TempAlloc);
        transfer.Transfer(old, "m_Component", kObjectLinkMetaFlags);
        m_Component.clear();
        m_Component.reserve(old.size());
        for (const OldComponentPair& pair : old)
            if (pair.second != nullptr)
                m_Component.push_back(MakeComponentPair(pair.second));
    }
    else if (!transfer.SkipsObjectLinks())
    {
        transfer.Transfer(m_Component, "m_Component", kObjectLinkMetaFlags);
    }

    transfer.Transfer(m_Layer, "m_Layer");
    if (transfer.IsReading() && m_Layer > 31)
    {
        // A layer is a bit of 32-bit masks: a stored value out of range would shift past them.
        ReportMessage("A game object can only be in one layer. The layer needs to be in the range [0...31]", 0,
                      __FILE__, __LINE__, kLogModeError, GetInstanceID());
        m_Layer = 0;
    }

    if (transfer.IsReading())
    {
        core::string name(MemLabel::String);
        transfer.Transfer(name, "m_Name");
        m_Name.Create(name.c_str(), MemLabel::String);
    }
    else
    {
        // Writing, and every kind that only looks at the layout.
        core::string name(m_Name.c_str(), std::strlen(m_Name.c_str()), MemLabel::String);
        transfer.Transfer(name, "m_Name");
    }

    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");

    if (transfer.IsStoredVersionAtMost(3) && IsPersistent())
        m_IsActive = true;
}
