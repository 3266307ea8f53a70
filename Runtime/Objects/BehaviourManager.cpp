#include "Runtime/Objects/BehaviourManager.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Objects/Behaviour.h"

namespace Vexra
{
void ListElement::RemoveFromList()
{
    if (next == nullptr)
        return;
    prev->next = next;
    next->prev = prev;
    prev = next = nullptr;
}

void ListElement::InsertBefore(ListElement& position)
{
    RemoveFromList();
    prev = position.prev;
    next = &position;
    position.prev->next = this;
    position.prev = this;
}

namespace
{
ListElement* NewHead()
{
    ListElement* head = VEXRA_NEW(ListElement, MemLabel::Manager)();
    head->prev = head->next = head;
    return head;
}

void DeleteHead(ListElement* head)
{
    // Nodes still linked are cut loose, so that their later removal touches no freed head.
    ListElement* e = head->next;
    while (e != head)
    {
        ListElement* following = e->next;
        e->prev = e->next = nullptr;
        e = following;
    }
    head->prev = head->next = nullptr;
    VEXRA_DELETE(head, MemLabel::Manager);
}

bool IsEmpty(const ListElement& head)
{
    return head.next == &head;
}

// Moves every element of source, in order, to the end of destination.
void SpliceToEnd(ListElement& source, ListElement& destination)
{
    if (IsEmpty(source))
        return;
    ListElement* first = source.next;
    ListElement* last = source.prev;
    first->prev = destination.prev;
    destination.prev->next = first;
    last->next = &destination;
    destination.prev = last;
    source.next = source.prev = &source;
}

// Walks one main list: its nodes move to a private list and go back to the main list one by one,
// each just before its behaviour is called. Whatever the calls unlink from the private list is
// not called; whatever is left there when the walk ends early goes back to the main list.
class SafeIterator
{
public:
    explicit SafeIterator(ListElement& mainList) : m_Main(mainList)
    {
        m_Private.prev = m_Private.next = &m_Private;
        SpliceToEnd(m_Main, m_Private);
    }
    ~SafeIterator()
    {
        SpliceToEnd(m_Private, m_Main);
        m_Private.prev = m_Private.next = nullptr;
    }
    SafeIterator(const SafeIterator&) = delete;
    SafeIterator& operator=(const SafeIterator&) = delete;

    // The next behaviour to call, its node already back in the main list; null at the end.
    Behaviour* Next()
    {
        if (IsEmpty(m_Private))
            return nullptr;
        BehaviourListNode* node = static_cast<BehaviourListNode*>(m_Private.next);
        node->InsertBefore(m_Main);
        return node->behaviour;
    }

private:
    ListElement& m_Main;
    ListElement m_Private;
};
}  // namespace

BaseBehaviourManager::BaseBehaviourManager() : m_Lists(stl_allocator<std::pair<const int32_t, Bucket>>(MemLabel::Manager))
{
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (auto& entry : m_Lists)
    {
        DeleteHead(entry.second.main);
        DeleteHead(entry.second.pending);
    }
    m_Lists.clear();
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int32_t key)
{
    auto it = m_Lists.find(key);
    if (it == m_Lists.end())
        it = m_Lists.emplace(key, Bucket{NewHead(), NewHead()}).first;
    node.InsertBefore(*it->second.pending);   // unlinks it from any list first
}

void BaseBehaviourManager::IntegrateLists()
{
    for (auto& entry : m_Lists)
        SpliceToEnd(*entry.second.pending, *entry.second.main);
}

void BaseBehaviourManager::CommonUpdate(void (Behaviour::*method)())
{
    IntegrateLists();
    // Map iterators stay valid while calls create buckets; buckets are never erased.
    for (auto& entry : m_Lists)
    {
        SafeIterator iterator(*entry.second.main);
        while (Behaviour* behaviour = iterator.Next())
            (behaviour->*method)();
    }
}

void BehaviourManager::Update()
{
    CommonUpdate(&Behaviour::Update);
}

void FixedBehaviourManager::Update()
{
    CommonUpdate(&Behaviour::FixedUpdate);
}

void LateBehaviourManager::Update()
{
    CommonUpdate(&Behaviour::LateUpdate);
}

void UpdateManager::Update()
{
    CommonUpdate(&Behaviour::Update);
}

namespace
{
constinit BehaviourManager* gBehaviourManager = nullptr;
constinit FixedBehaviourManager* gFixedBehaviourManager = nullptr;
constinit LateBehaviourManager* gLateBehaviourManager = nullptr;
constinit UpdateManager* gUpdateManager = nullptr;
}  // namespace

BehaviourManager& GetBehaviourManager()
{
    return *gBehaviourManager;
}

FixedBehaviourManager& GetFixedBehaviourManager()
{
    return *gFixedBehaviourManager;
}

LateBehaviourManager& GetLateBehaviourManager()
{
    return *gLateBehaviourManager;
}

UpdateManager& GetUpdateManager()
{
    return *gUpdateManager;
}

bool BehaviourManagersExist()
{
    return gBehaviourManager != nullptr;
}

void CreateBehaviourManagers()
{
    if (gBehaviourManager != nullptr)
        return;
    gBehaviourManager = VEXRA_NEW(BehaviourManager, MemLabel::Manager)();
    gFixedBehaviourManager = VEXRA_NEW(FixedBehaviourManager, MemLabel::Manager)();
    gLateBehaviourManager = VEXRA_NEW(LateBehaviourManager, MemLabel::Manager)();
    gUpdateManager = VEXRA_NEW(UpdateManager, MemLabel::Manager)();
}

void DestroyBehaviourManagers()
{
    VEXRA_DELETE(gBehaviourManager, MemLabel::Manager);
    VEXRA_DELETE(gFixedBehaviourManager, MemLabel::Manager);
    VEXRA_DELETE(gLateBehaviourManager, MemLabel::Manager);
    VEXRA_DELETE(gUpdateManager, MemLabel::Manager);
    gBehaviourManager = nullptr;
    gFixedBehaviourManager = nullptr;
    gLateBehaviourManager = nullptr;
    gUpdateManager = nullptr;
}
}  // namespace Vexra
