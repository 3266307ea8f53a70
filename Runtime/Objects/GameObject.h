#pragma once
// GameObject: a named, layered, tagged container of components. The component list is ordered;
// the transform sits at index 0 whenever the game object has one. Until a transform class is
// installed (SetGameObjectTransformClass), whatever component is at index 0 counts as the
// transform and game objects have no parents or children.
//
// Active state: the game object's own flag (m_IsActive) and a cached active-in-hierarchy value
// (0 or 1, 255 = recompute). Game objects active in the hierarchy are linked into one of two
// active lists: list 0 for tagged ones (tag != 0), list 1 for untagged ones.
//
// Persistent layout (version 5): "m_Component" (vector of ComponentPair { "component":
// PPtr<Component> }, meta flags 0x41, skipped with kSkipObjectLinks), "m_Layer" (unsigned int),
// "m_Name" (string, aligned), "m_Tag" (UInt16), "m_IsActive" (bool).
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/ConstantString.h"

struct MessageIdentifier;
struct MessageData;
class Transform;

// One entry of a game object's component list: the component's runtime class index (all ones
// for an empty slot) and the component.
struct ComponentPair
{
    static constexpr uint32_t kEmptyClassIndex = 0xFFFFFFFFu;
    // A stored pair is one persistent pointer.
    static constexpr uint32_t kMinimumStreamedSize = 12;
    static const char* GetTypeString() { return "ComponentPair"; }

    uint32_t classIndex = 0;
    Component* component = nullptr;

    const ClassType* GetType() const { return GetClassTypeFromRuntimeTypeIndex(classIndex); }
    // Only the component pointer is stored; reading recomputes the class index (0 for null).
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The component list layout of files of version 4 and older: "first" (int, ignored) and
// "second" (PPtr<Component>).
struct OldComponentPair
{
    static constexpr uint32_t kMinimumStreamedSize = 16;
    static const char* GetTypeString() { return "pair"; }
    int32_t first = 0;
    Component* second = nullptr;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Node of an active game-object list (circular, doubly linked, sentinel heads).
struct GameObjectListNode
{
    GameObjectListNode* next = nullptr;
    GameObjectListNode* prev = nullptr;
    GameObject* owner = nullptr;
    bool IsLinked() const { return next != nullptr; }
};

enum GameObjectActivationState : uint32_t
{
    kGameObjectIdle = 0,
    kActivatingChildren = 1,
    kActivatingComponents = 2,
    kDeactivatingChildren = 4,
    kDeactivatingComponents = 8,
    kActivationWalkMask = 15,
    kBeingDestroyed = 16,
};

class GameObject : public Object
{
    VEXRA_DECLARE_OBJECT_CLASS(GameObject, Object)
public:
    using Container = dynamic_array<ComponentPair>;

    GameObject(MemoryLabel label, ObjectCreationMode mode);
    ~GameObject() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    void SetHideFlags(uint32_t flags) override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static ClassID GetClassIDStatic() { return 1; }

    // --- Component list ---
    size_t GetComponentCount() const { return m_Component.size(); }
    Component& GetComponentAtIndex(size_t index) const { return *m_Component[index].component; }
    uint32_t GetComponentClassIndexAtIndex(size_t index) const { return m_Component[index].classIndex; }
    const Container& GetComponentContainer() const { return m_Component; }
    // For loaders, cloning and destruction code that edit the list directly; CheckConsistency
    // repairs what they leave.
    Container& GetComponentContainerInternal() { return m_Component; }
    // The index of the component, or -1.
    int32_t GetComponentIndex(const Component* component) const;
    // First component of the class or one derived from it (no virtual call, no component read).
    Component* QueryComponentByType(const ClassType* type) const;
    // First component whose class is exactly the class.
    Component* QueryComponentExactType(const ClassType* type) const;
    template <class T>
    T* QueryComponent() const { return static_cast<T*>(QueryComponentByType(T::GetClassTypeStatic())); }
    // By persistent class id (derived classes included); null for unknown ids.
    Component* QueryComponentByClassID(ClassID classID) const;
    // The transform: the first component of the installed transform class; without one, the
    // component at index 0.
    Component* GetTransform() const;

    // Appends, then the post-add steps (FinishAddingComponent).
    void AddComponentInternal(Component* component);
    // Inserts at index 0, then the post-add steps.
    void AddComponentAtFront(Component* component);
    // Appends and sets the component's game object, nothing else.
    void AttachComponentWithoutAwake(Component* component);
    // A component that names this game object but that the stored list lost (Component's
    // CheckConsistency): appended, or, when it is a transform, put at index 0 with every
    // transform the checks added merged into it.
    void ReattachComponent(Component& component);
    // Game object, hide flags, supported-message mask, AwakeFromLoad (8 when active in the
    // hierarchy, else 0).
    void FinishAddingComponent(Component& component);
    // Removes the pair, detaches the component, sends "OnDidRemoveComponent" to the remaining
    // components and recomputes the supported-message mask.
    void RemoveComponentAtIndex(size_t index);
    static ComponentPair MakeComponentPair(Component* component);

    // --- Activation ---
    bool IsActive() const { return m_IsActive; }
    bool IsActiveInHierarchy() const { return m_IsActiveCached <= 1 ? m_IsActiveCached != 0 : ComputeActiveInHierarchy(); }
    // For walks over many game objects: asks for the cache line of the active state ahead of use.
    void PrefetchActiveState() const { __builtin_prefetch(&m_IsActiveCached); }
    void Activate();
    void Deactivate(int32_t deactivateMode = 0);
    void SetActive(bool active);
    void RefreshActivation();
    // Runs the activation walk and then wakes the components that became active (mode 8).
    void ActivateRecursively(int32_t deactivateMode);
    uint32_t GetActivationState() const { return m_ActivationState; }
    bool IsBeingDestroyed() const { return (m_ActivationState & kBeingDestroyed) != 0; }
    // Whether AwakeFromLoad has run: the game object is live (made from code, cloned, or loaded
    // and woken), no longer one that a load is still putting together.
    bool HasAwoken() const { return m_HasAwoken; }
    // Marks destruction, ends every message delivery in progress (see SendMessage) and tells
    // every component.
    void WillDestroyGameObject();

    // --- Layer, tag, hide flags, messages ---
    uint32_t GetLayer() const { return m_Layer; }
    uint32_t GetLayerMask() const { return 1u << m_Layer; }
    void SetLayer(uint32_t layer);
    uint16_t GetTag() const { return m_Tag; }
    void SetTag(uint16_t tag);
    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }
    void SetSupportedMessagesDirty();
    // Delivers to each component whose class handles the message, in list order, re-reading the
    // count after every delivery (a handler may add or remove components). A handler that
    // destroys the game object ends the delivery, nested deliveries included: nothing of the
    // game object is read after that handler returns.
    void SendMessage(const MessageIdentifier& message, MessageData& data);
    bool WillHandleMessage(const MessageIdentifier& message);

    // Copies layer, tag, active flag and name; the cache must be recomputed.
    void CopyFrom(const GameObject& source);

    // True when exactly one transform was found (or, without a transform class, when the list
    // is not empty). Moves the kept transform to index 0; extra transforms of a persistent game
    // object are left alone unless allowPersistent.
    // Of several transforms the first is kept, except that the first rectangle transform wins over
    // a plain first one; every other one is merged into the kept one (MergeTransform) and deleted.
    // The game object at the root of the kept transform's tree is deactivated around each merge
    // when it is live and active. Without any transform one is added (with an error).
    bool EnsureUniqueTransform(bool allowPersistent);
    // Merges transform from into transform into (two transforms of one game object): from leaves
    // its hierarchy, scene root list and father (into takes its slot when it has no father of its
    // own), from's children become into's, and into is attached again when either was attached.
    // With copyValues into takes from's local values (a rectangle transform also its anchored
    // position). from is left detached and empty for the caller to delete.
    static void MergeTransform(Transform& from, Transform& into, bool copyValues);

    // The active lists (0: tagged, 1: untagged); the class's initialiser sets them up.
    static GameObjectListNode& GetActiveList(int32_t which);
    static void InitializeClass();
    static void CleanupClass();
    bool IsInActiveList(int32_t which) const;
    const GameObjectListNode& GetActiveListNode() const { return m_ActiveGONode; }

private:
    // The walk behind IsActiveInHierarchy when the cached state is not known.
    bool ComputeActiveInHierarchy() const;
    // Every change of the cached active-in-hierarchy value goes through here: leaving "active"
    // counts as a placement change (see Component::GetPlacementChangeCount).
    void SetActiveCache(uint8_t value) const
    {
        if (m_IsActiveCached == 1 && value != 1)
            Component::NotePlacementChange();
        m_IsActiveCached = value;
    }
    void LinkIntoActiveList();
    void UnlinkFromActiveList();
    void ActivateAwakeRecursivelyInternal(int32_t deactivateMode, dynamic_array<int32_t>& awakeQueue);
    void RemoveComponentPairsAt(size_t index) { m_Component.erase(m_Component.begin() + index); }
    // Marks every delivery in progress as ended by destruction and forgets them.
    void EndMessageDeliveries();

    // The innermost SendMessage in progress on this game object (a frame on its caller's stack,
    // linked to the enclosing ones), or null.
    struct MessageDelivery
    {
        MessageDelivery* outer;
        bool destroyed;
    };

    Container m_Component;
    uint32_t m_Layer;
    uint16_t m_Tag;
    bool m_IsActive;
    mutable uint8_t m_IsActiveCached;
    bool m_HasAwoken;
    uint32_t m_ActivationState;
    uint32_t m_SupportedMessages;
    ConstantString m_Name;
    GameObjectListNode m_ActiveGONode;
    MessageDelivery* m_MessageDeliveries = nullptr;
};

// Class-test query with derived classes.
inline Component* QueryComponentOfType(const GameObject& gameObject, const ClassType* type)
{
    return gameObject.QueryComponentByType(type);
}

// The class counted as the transform (null: the component at index 0 counts). The transform
// area installs its class here.
void SetGameObjectTransformClass(const ClassType* transformType);
const ClassType* GetGameObjectTransformClass();

// How game objects see the transform hierarchy; installed by the transform area (null: no game
// object has a parent or children). Each function gets a game object's transform.
struct GameObjectHierarchyFunctions
{
    // The parent transform's game object, or null (no parent, or a parent without one).
    GameObject* (*getParentGameObject)(Component& transform);
    size_t (*getChildCount)(Component& transform);
    // The child transform's game object, or null.
    GameObject* (*getChildGameObject)(Component& transform, size_t index);
};
void SetGameObjectHierarchyFunctions(const GameObjectHierarchyFunctions* functions);

// The game objects' access to the message tables (answers nothing until the message system is
// initialised).
namespace GameObjectMessages
{
uint32_t GetSupportedMessageMask(int32_t classIndex);
// Whether the class handles the message, and delivering it to one component.
bool ClassHandles(uint32_t classIndex, const MessageIdentifier& message);
void DeliverToComponent(Component& component, const MessageIdentifier& message, MessageData& data);
}  // namespace GameObjectMessages

// A pointer field that holds the object itself, serialized as a persistent pointer to it (see
// TransferImmediatePointer): "PPtr<T>", 12 bytes in a stream.
template <class T>
struct ImmediatePointerField
{
    static constexpr uint32_t kMinimumStreamedSize = kPPtrStreamedSize;
    static const char* GetTypeString() { return T::kPPtrTypeName; }
    T*& pointer;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferImmediatePointer(pointer, transfer);
    }
};

template <class TransferFunction>
void Vexra::Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.SkipsObjectLinks())
        return;
    GameObject* const before = m_GameObject;
    ImmediatePointerField<GameObject> field{m_GameObject};
    transfer.Transfer(field, "m_GameObject", kObjectLinkMetaFlags);
    if (m_GameObject != before)
        NotePlacementChange();
}
