#pragma once
// Usage lists: which engine objects use a given object, so that the used object can notify all
// its users with one message and either side can drop the link cheaply when it goes away. The
// animation system links an animator to its controller and avatar this way, and an override
// controller to the controller it overrides.
//
// Two kinds of link:
// - node to list: a UsageNode, owned by the user, is a member of at most one UsageList, owned by
//   the used object;
// - list to list: two lists each hold an entry for the other.
// Invariants: a node with a list is the peer of that list's entry at the node's index; for a
// list-to-list link, entry i of A names B with peer index j and entry j of B names A with peer
// index i. Removal moves the last entry into the hole and repairs its peer's back reference.
// Main thread only.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"

class Object;
class UsageList;
struct MessageIdentifier;
struct MessageData;

class UsageNode
{
public:
    explicit UsageNode(Object* owner = nullptr) : m_Owner(owner) {}
    ~UsageNode() { Clear(); }
    UsageNode(const UsageNode&) = delete;
    UsageNode& operator=(const UsageNode&) = delete;

    // Leaves the current list, then joins list (null: only leaves).
    void SetTarget(UsageList* list);
    // Leaves the current list, if any.
    void Clear();

    Object* GetOwner() const { return m_Owner; }
    void SetOwner(Object* owner) { m_Owner = owner; }
    UsageList* GetList() const { return m_List; }
    int32_t GetIndex() const { return m_Index; }

private:
    friend class UsageList;
    Object* m_Owner;
    UsageList* m_List = nullptr;
    int32_t m_Index = -1;
};

class UsageList
{
public:
    struct Entry
    {
        void* peer;          // a UsageNode (peerIndex -1) or a UsageList
        int32_t peerIndex;   // -1 for a node; else the position of the reverse entry in the peer list
    };

    explicit UsageList(Object* owner = nullptr, MemoryLabel label = MemLabel::Default) : m_Owner(owner), m_Entries(label) {}
    ~UsageList() { Clear(); }
    UsageList(const UsageList&) = delete;
    UsageList& operator=(const UsageList&) = delete;

    // Links this list and other both ways.
    void AddMutual(UsageList& other);
    // Removes entry index (the last entry moves into its place; its peer learns the new position).
    void RemoveAt(int32_t index);
    // Detaches every peer (nodes leave, peer lists lose their reverse entry) and releases the
    // storage.
    void Clear();
    void Reserve(size_t count) { m_Entries.reserve(count); }

    // Sends the message to the owner of every peer, last entry first. Entries removed by a
    // receiver are not visited: after each call the position is clamped to the current count.
    void SendMessage(const MessageIdentifier& message, MessageData& data);

    Object* GetOwner() const { return m_Owner; }
    void SetOwner(Object* owner) { m_Owner = owner; }
    size_t GetCount() const { return m_Entries.size(); }
    const Entry& GetEntry(size_t index) const { return m_Entries[index]; }

private:
    friend class UsageNode;
    int32_t Append(void* peer, int32_t peerIndex);
    Object* OwnerOfEntry(const Entry& entry) const;

    Object* m_Owner;
    dynamic_array<Entry> m_Entries;
};
