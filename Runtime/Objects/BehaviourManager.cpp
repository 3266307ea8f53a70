#include "Runtime/Objects/BehaviourManager.h"

#include <algorithm>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/GameObject.h"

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
// A removed node's hole stays until no walk of the list is under way; holes are squeezed out at
// the next integration, or at once when they outgrow the list's behaviours.
void Squeeze(BehaviourList& list)
{
    uint32_t kept = 0;
    for (uint32_t i = 0; i < list.items.size(); ++i)
    {
        if (list.links[i].behaviour == nullptr)
            continue;
        const BehaviourList::Item item = list.items[i];
        const BehaviourList::Link link = list.links[i];
        link.node->index = kept;
        list.items[kept] = item;
        list.links[kept++] = link;
    }
    list.items.resize(kept);
    list.links.resize(kept);
    list.holes = 0;
}

void Append(BehaviourList& list, BehaviourListNode& node)
{
    node.list = &list;
    node.index = static_cast<uint32_t>(list.items.size());
    list.items.push_back(BehaviourList::Item{});
    BehaviourList::Link link;
    link.behaviour = node.behaviour;
    link.node = &node;
    link.instanceID = node.behaviour->GetInstanceID();
    list.links.push_back(link);
}

void DeleteList(BehaviourList* list)
{
    // Nodes still listed are cut loose, so that their later removal touches no freed list.
    for (const BehaviourList::Link& link : list->links)
        if (link.node != nullptr)
            link.node->list = nullptr;
    VEXRA_DELETE(list, MemLabel::Manager);
}

// A walk of the list while it lasts (also when a call throws): up to what the enclosing walk has
// called, or the whole list.
struct WalkScope
{
    explicit WalkScope(BehaviourList& walked)
        : list(walked),
          walk{0, walked.innermost != nullptr ? walked.innermost->next : static_cast<uint32_t>(walked.items.size()),
               walked.innermost, 0}
    {
        list.innermost = &walk;
    }
    ~WalkScope() { list.innermost = walk.outer; }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;
    BehaviourList& list;
    BehaviourList::Walk walk;
};

// Moves the pending nodes, in order, to the end of the main list, or, while walks of it are under
// way, just before the uncalled nodes of the innermost one.
void Integrate(BehaviourList& main, BehaviourList& pending)
{
    if (main.holes != 0 && main.innermost == nullptr)
        Squeeze(main);
    const uint32_t size = static_cast<uint32_t>(main.items.size());
    const uint32_t at = main.innermost != nullptr ? main.innermost->next : size;
    for (const BehaviourList::Link& link : pending.links)
        if (link.node != nullptr)
            Append(main, *link.node);
    pending.items.clear();
    pending.links.clear();
    pending.holes = 0;
    const uint32_t added = static_cast<uint32_t>(main.items.size()) - size;
    if (added != 0 && main.innermost != nullptr)
        ++main.integrations;   // the walks under way read their places again
    if (added == 0 || at == size)
        return;
    std::rotate(main.items.begin() + at, main.items.begin() + size, main.items.end());
    std::rotate(main.links.begin() + at, main.links.begin() + size, main.links.end());
    for (uint32_t i = at; i < main.links.size(); ++i)
        if (BehaviourListNode* node = main.links[i].node)
            node->index = i;
    for (BehaviourList::Walk* walk = main.innermost; walk != nullptr; walk = walk->outer)
    {
        if (walk->next >= at)
            walk->next += added;
        if (walk->end >= at)
            walk->end += added;
        if (walk->calling >= at)
            walk->calling += added;
    }
}

static_assert(BehaviourList::kNeverChecked == Component::kNoPlacementCount, "a count never reached");

// How far ahead of the call a walk asks for the memory of a place: the managed instance of a
// direct call known current, or else what the check reads.
constexpr uint32_t kFetchAhead = 8;

// The arguments of a parameterless entry.
constinit void* gNoArguments[1] = {nullptr};

constinit BehaviourDirectCallFailure gDirectCallFailure = nullptr;

// For a place ahead whose direct calls are not known current: what the check reads, the
// behaviour and its game object's active state.
__attribute__((always_inline)) inline void FetchForCheck(const BehaviourList& list, uint32_t at)
{
    const BehaviourList::Link& link = list.links.data()[at];
    if (link.behaviour == nullptr)
        return;
    const char* memory = reinterpret_cast<const char*>(link.behaviour);
    __builtin_prefetch(memory);
    __builtin_prefetch(memory + 64);
    if (list.items.data()[at].entry != nullptr)
        link.gameObject->PrefetchActiveState();
}

// The place called may have moved during the call (the walk followed it) or been left.
__attribute__((noinline, cold)) void ReportDirectCallFailure(const BehaviourList& list, const BehaviourList::Walk& walk,
                                                             System::Exception* exception)
{
    if (gDirectCallFailure != nullptr)
        gDirectCallFailure(list.links[walk.calling].instanceID, exception);
}

// Calls a place's direct call, made the walk's current call. exception is null before the call,
// and again after it.
__attribute__((always_inline)) inline void CallDirect(const BehaviourList& list, const BehaviourList::Walk& walk,
                                                      const BehaviourList::Item& item, System::Exception*& exception)
{
    item.entry(item.target, gNoArguments, &exception);
    if (exception != nullptr) [[unlikely]]
    {
        ReportDirectCallFailure(list, walk, exception);
        exception = nullptr;
    }
}
}  // namespace

void BehaviourListNode::RemoveFromList()
{
    BehaviourList* owner = list;
    if (owner == nullptr)
        return;
    owner->items[index] = BehaviourList::Item{};
    BehaviourList::Link& link = owner->links[index];
    link.behaviour = nullptr;
    link.node = nullptr;
    link.gameObject = nullptr;
    ++owner->holes;
    list = nullptr;
    if (owner->innermost == nullptr && owner->holes > 32 && owner->holes * 2 > owner->items.size())
        Squeeze(*owner);
}

void BehaviourListNode::SetDirectCall(System::Object* target, BehaviourDirectEntry entry, const GameObject* gameObject)
{
    if (list == nullptr)
        return;
    // Set right after its behaviour checked it at today's count: current with the list's other
    // direct calls when those are.
    BehaviourList::Item& item = list->items[index];
    item.entry = entry;
    item.target = target;
    list->links[index].gameObject = gameObject;
}

void BehaviourListNode::ClearDirectCall()
{
    if (list != nullptr)
        list->items[index].entry = nullptr;
}

void SetBehaviourDirectCallFailure(BehaviourDirectCallFailure failure)
{
    gDirectCallFailure = failure;
}

BaseBehaviourManager::BaseBehaviourManager() : m_Lists(stl_allocator<std::pair<const int32_t, Bucket>>(MemLabel::Manager))
{
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (auto& entry : m_Lists)
    {
        DeleteList(entry.second.main);
        DeleteList(entry.second.pending);
    }
    m_Lists.clear();
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int32_t key)
{
    auto it = m_Lists.find(key);
    if (it == m_Lists.end())
        it = m_Lists
                 .emplace(key, Bucket{VEXRA_NEW(BehaviourList, MemLabel::Manager)(),
                                      VEXRA_NEW(BehaviourList, MemLabel::Manager)()})
                 .first;
    node.RemoveFromList();
    Append(*it->second.pending, node);
}

void BaseBehaviourManager::IntegrateLists()
{
    for (auto& entry : m_Lists)
        Integrate(*entry.second.main, *entry.second.pending);
}

template <class Call>
void BaseBehaviourManager::CommonUpdate(Call call)
{
    IntegrateLists();
    // Map iterators stay valid while calls create buckets; buckets are never erased.
    for (auto& entry : m_Lists)
    {
        BehaviourList& list = *entry.second.main;
        WalkScope scope(list);
        BehaviourList::Walk& walk = scope.walk;
        // The walk's places are kept here and written back before every call; they are read again
        // only after an integration during a call.
        BehaviourList::Item* items = list.items.data();
        uint32_t next = walk.next;
        BehaviourList::Item* place = items + next;   // the place of next
        uint32_t end = walk.end;
        uint32_t fetchEnd = end > kFetchAhead ? end - kFetchAhead : 0;   // the places with one to fetch
        uint32_t integrations = list.integrations;
        // A whole walk of the list at one count checks all its direct calls.
        const uint64_t startCount = Component::GetPlacementChangeCount();
        const bool whole = walk.outer == nullptr;
        System::Exception* exception = nullptr;
        for (;;)
        {
            if (list.integrations != integrations) [[unlikely]]
            {
                integrations = list.integrations;
                items = list.items.data();
                next = walk.next;
                end = walk.end;
                fetchEnd = end > kFetchAhead ? end - kFetchAhead : 0;
                place = items + next;
            }
            if (next >= end)
                break;
            const uint32_t i = next++;
            walk.next = next;
            walk.calling = i;
            BehaviourList::Item& item = *place++;
            if (list.checkedAt == Component::GetPlacementChangeCount()) [[likely]]
            {
                if (i < fetchEnd)
                    __builtin_prefetch((&item + kFetchAhead)->target);
                if (item.entry != nullptr)
                {
                    CallDirect(list, walk, item, exception);
                    continue;
                }
            }
            else
            {
                if (i < fetchEnd)
                    FetchForCheck(list, i + kFetchAhead);
                if (item.entry != nullptr)
                {
                    const BehaviourList::Link& link = list.links.data()[i];
                    if (link.behaviour->GetGameObjectPtr() == link.gameObject && link.gameObject->IsActiveInHierarchy())
                    {
                        CallDirect(list, walk, item, exception);
                        continue;
                    }
                    // No longer holds: the behaviour's own path decides, and sets it again.
                    item.entry = nullptr;
                }
            }
            if (Behaviour* behaviour = list.links.data()[i].behaviour)
                call(behaviour);
        }
        if (whole && Component::GetPlacementChangeCount() == startCount)
            list.checkedAt = startCount;
    }
}

void BehaviourManager::Update()
{
    CommonUpdate([](Behaviour* behaviour) { behaviour->Update(); });
}

void FixedBehaviourManager::Update()
{
    CommonUpdate([](Behaviour* behaviour) { behaviour->FixedUpdate(); });
}

void LateBehaviourManager::Update()
{
    CommonUpdate([](Behaviour* behaviour) { behaviour->LateUpdate(); });
}

void UpdateManager::Update()
{
    CommonUpdate([](Behaviour* behaviour) { behaviour->Update(); });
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
