#pragma once
// The update lists of behaviours. Each manager keeps an ordered map from an execution-order key
// (ascending) to a bucket of two lists: the main list that Update walks and the pending list that
// AddBehaviour fills. Update first moves every pending node to the end of its bucket's main list,
// then walks the buckets in key order.
//
// The walk is safe against changes made by the behaviours it calls:
// - a node removed during the walk (its behaviour disabled, deactivated or destroyed) is not
//   called;
// - a node added during the walk goes to a pending list and is first called by the manager's
//   next Update, at the end of its bucket;
// - nodes already called stay in the main list in walk order.
//
// A list is an array of the behaviours in order: a removed node leaves a hole, squeezed out when
// no walk of the list is under way, so a walk reads the behaviours one after another and asks for
// the memory of those a few places ahead while it calls the current one. Main thread only.
//
// A node may carry a direct call: the managed instance and the method entry its behaviour's
// update resolves to, with the game object it was resolved on, checked active in the hierarchy.
// While the behaviour still sits on that game object and the game object is active in the
// hierarchy, the walk calls the entry itself instead of the behaviour's virtual update (the
// behaviour's own path makes every other decision, and it sets the call again); an exception it
// raises goes to the handler installed with SetBehaviourDirectCallFailure, with the behaviour's
// instance id. The behaviour clears the call whenever its instance, script or method entries
// change. Both conditions are known from the components' placement change count without reading
// the behaviour or its game object: only when the count moved since the list's direct calls were
// checked are each behaviour's game object and its active state looked at again. A walk thus
// reads, for a directly called behaviour, its place in the list and its managed instance only.
#include <cstdint>
#include <map>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/StlAllocator.h"

namespace System
{
class Object;
class Exception;
}  // namespace System

class GameObject;

namespace Vexra
{
class Behaviour;
struct BehaviourList;

// A managed method entry: the instance, the argument pointers and the exception out-parameter.
using BehaviourDirectEntry = System::Object* (*)(System::Object* self, void** args, System::Exception** exception);
// Reports the exception a direct call raised, for the instance id of the behaviour it was made for
// (the call may have destroyed the behaviour).
using BehaviourDirectCallFailure = void (*)(int32_t instanceID, System::Exception* exception);
void SetBehaviourDirectCallFailure(BehaviourDirectCallFailure failure);

// The links of a circular doubly linked list; both null while the element is in no list.
struct ListElement
{
    ListElement* prev = nullptr;
    ListElement* next = nullptr;

    ListElement() = default;
    ListElement(const ListElement&) = delete;
    ListElement& operator=(const ListElement&) = delete;

    bool IsInList() const { return next != nullptr; }
    // Unlinks from whatever list holds the element; nothing when it is in none.
    void RemoveFromList();
    // Links the element just before position (before a head: at the end of its list).
    void InsertBefore(ListElement& position);
};

// A behaviour's membership of one manager. The behaviour owns the node (one per manager it can
// join); a node is in at most one list at a time and leaves it when it is destroyed.
struct BehaviourListNode
{
    explicit BehaviourListNode(Behaviour* owner = nullptr) : behaviour(owner) {}
    ~BehaviourListNode() { RemoveFromList(); }
    BehaviourListNode(const BehaviourListNode&) = delete;
    BehaviourListNode& operator=(const BehaviourListNode&) = delete;

    bool IsInList() const { return list != nullptr; }
    // Leaves whatever list holds the node; nothing when it is in none.
    void RemoveFromList();
    // Sets or clears the direct call of the node's place in its list (nothing when in none).
    void SetDirectCall(System::Object* target, BehaviourDirectEntry entry, const GameObject* gameObject);
    void ClearDirectCall();

    Behaviour* behaviour;
    BehaviourList* list = nullptr;
    uint32_t index = 0;   // its place in the list
};

// One list of a bucket: the behaviours in order, null where a node left. A place is split in two
// arrays of the same length: what the walk reads for every place (items), and what only the list
// operations and the checks after a change read (links).
//
// The direct calls of a list are known current while its checkedAt equals the placement change
// count: a whole walk of the list during which the count did not move has checked every direct
// call on it (or set it then). Once the count moves, the next walk checks each direct call again
// and drops those that no longer hold.
struct BehaviourList
{
    static constexpr uint64_t kNeverChecked = ~uint64_t{0};
    struct Item
    {
        // The direct call (entry null: none).
        BehaviourDirectEntry entry = nullptr;
        System::Object* target = nullptr;
    };
    struct Link
    {
        Behaviour* behaviour = nullptr;
        BehaviourListNode* node = nullptr;
        const GameObject* gameObject = nullptr;   // the game object the direct call was checked on
        // The behaviour's, kept when it leaves the place (a direct call's failure report names the
        // behaviour its call destroyed).
        int32_t instanceID = 0;
    };
    // A walk under way: the next place it calls and where it stops. A walk started inside the
    // call of another walk of the same list sees only what that one has called so far (and what
    // it integrates itself): nodes integrated during a walk go in before its uncalled ones.
    struct Walk
    {
        uint32_t next;
        uint32_t end;
        Walk* outer;
        uint32_t calling;   // the place whose call is under way
    };
    BehaviourList() : items(MemLabel::Manager), links(MemLabel::Manager) {}
    dynamic_array<Item> items;
    dynamic_array<Link> links;
    uint64_t checkedAt = kNeverChecked;   // a count never reached: not checked
    uint32_t holes = 0;
    Walk* innermost = nullptr;   // the walk of this list under way, if any
    uint32_t integrations = 0;   // counts the integrations into the list while walks are under way
};

class BaseBehaviourManager
{
public:
    BaseBehaviourManager();
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    virtual void Update() = 0;

    // Puts the node at the end of the key's pending list (unlinking it from any list first).
    void AddBehaviour(BehaviourListNode& node, int32_t key);
    // Moves every pending node, in order, to the end of its bucket's main list.
    void IntegrateLists();

    // For checks: the behaviours of the key's main / pending list, in list order; false when the
    // key has no bucket.
    template <class Visitor>
    bool VisitList(int32_t key, bool pending, Visitor&& visitor) const
    {
        auto it = m_Lists.find(key);
        if (it == m_Lists.end())
            return false;
        const BehaviourList* list = pending ? it->second.pending : it->second.main;
        for (const BehaviourList::Link& link : list->links)
            if (link.behaviour != nullptr)
                visitor(static_cast<const Behaviour*>(link.behaviour));
        return true;
    }
    size_t GetBucketCount() const { return m_Lists.size(); }

protected:
    // IntegrateLists, then calls call(behaviour) on every behaviour of every main list, keys
    // ascending (defined and used in BehaviourManager.cpp only).
    template <class Call>
    void CommonUpdate(Call call);

private:
    struct Bucket
    {
        BehaviourList* main = nullptr;
        BehaviourList* pending = nullptr;
    };
    using BucketMap = std::map<int32_t, Bucket, std::less<int32_t>, stl_allocator<std::pair<const int32_t, Bucket>>>;
    BucketMap m_Lists;
};

// Calls Update (player stage "UpdateScripts").
class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Calls FixedUpdate, once per fixed step (player stage "FixedUpdateScripts").
class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Calls LateUpdate (player stage "LateUpdateScripts").
class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Calls Update; created and destroyed with the others, no stage runs it.
class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// The four instances, valid between CreateBehaviourManagers and DestroyBehaviourManagers
// (Behaviour's class initialiser and clean-up call them).
BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();
bool BehaviourManagersExist();
// Idempotent.
void CreateBehaviourManagers();
void DestroyBehaviourManagers();
}  // namespace Vexra

using Vexra::BaseBehaviourManager;
using Vexra::BehaviourListNode;
using Vexra::BehaviourManager;
using Vexra::FixedBehaviourManager;
using Vexra::LateBehaviourManager;
using Vexra::ListElement;
using Vexra::BehaviourManagersExist;
using Vexra::CreateBehaviourManagers;
using Vexra::DestroyBehaviourManagers;
using Vexra::GetBehaviourManager;
using Vexra::GetFixedBehaviourManager;
using Vexra::GetLateBehaviourManager;
using Vexra::GetUpdateManager;
