/*
 * Sorts loaded objects into queues by class and wakes them queue by queue. Add files an object
 * under the index from GetAwakeQueueIndex, which asks the execution-order table first and then
 * falls back to fixed class rules. Objects that are not yet in the instance-id map must be
 * registered before a pass, because checking and waking resolve each item by id and skip those
 * that are not found. AwakeAll and AwakeFromLoad both go through the queues in ascending order but
 * sort within them differently.
 */
#include "Runtime/Mono/AwakeQueue.h"
#include "Runtime/Mono/ScriptFieldTransfer.h"

#include <algorithm>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
bool DerivesFrom(const ClassType* type, int32_t classID)
{
    // A class id without a registered type, or whose type has a descendant count of 0, matches
    // nothing.
    const ClassType* base = FindTypeByClassID(classID);
    return base != nullptr && base->descendantCount > 0 && type->IsDerivedFrom(base);
}

bool IsClass(const ClassType* type, int32_t classID)
{
    return type->classID == classID;
}
}  // namespace

namespace
{
struct OrderEntry
{
    int32_t group;
    int32_t sortValue;
};
constinit OrderEntry* gOrderTable = nullptr;
constinit uint32_t gOrderCount = 0;
}  // namespace

namespace ScriptExecutionOrderTable
{
void Create()
{
    // Frees an earlier table first, so calling Create again starts over with unassigned entries.
    Destroy();
    gOrderCount = gRuntimeTypeTable.count;
    // The extra entry keeps the allocation from being empty when no types are registered.
    gOrderTable = static_cast<OrderEntry*>(VEXRA_MALLOC(MemLabel::ScriptManager, sizeof(OrderEntry) * (gOrderCount + 1)));
    for (uint32_t i = 0; i < gOrderCount; ++i)
        gOrderTable[i] = OrderEntry{kUnassignedGroup, 0};
}

void Destroy()
{
    if (gOrderTable != nullptr)
        VEXRA_FREE(MemLabel::ScriptManager, gOrderTable);
    gOrderTable = nullptr;
    gOrderCount = 0;
}

namespace
{
OrderEntry* Find(const ClassType* type)
{
    if (type == nullptr || gOrderTable == nullptr)
        return nullptr;
    // As an unsigned value a negative index becomes very large, so the single comparison below
    // rejects it too.
    const uint32_t index = static_cast<uint32_t>(type->runtimeTypeIndex);
    return index < gOrderCount ? &gOrderTable[index] : nullptr;
}
}  // namespace

int32_t GetGroup(const ClassType* type)
{
    const OrderEntry* entry = Find(type);
    return entry != nullptr ? entry->group : kUnassignedGroup;
}

void SetGroup(const ClassType* type, int32_t group, int32_t sortValue)
{
    if (OrderEntry* entry = Find(type))
        *entry = OrderEntry{group, sortValue};
}

int32_t GetSortKey(int32_t instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
        return 0;
    if (object->Is<MonoBehaviour>())
        return static_cast<MonoBehaviour*>(object)->GetExecutionOrder();
    const OrderEntry* entry = Find(object->GetType());
    return entry != nullptr ? entry->sortValue : 0;
}
}  // namespace ScriptExecutionOrderTable

// The first matching rule wins, so the order of the tests matters: the specific component classes
// come before the general test for class 2, which would otherwise put them all in queue 12. Null
// and classes that match no rule go to queue 7.
int GetAwakeQueueIndex(const ClassType* type)
{
    if (type == nullptr)
        return 7;
    const int32_t group = ScriptExecutionOrderTable::GetGroup(type);
    // Only groups 0 to 15 name a queue. 16 means unassigned, and it and negative values fall
    // through to the class rules.
    if (group >= 0 && group < ScriptExecutionOrderTable::kUnassignedGroup)
        return group;
    if (DerivesFrom(type, 4))  // Transform
        return 2;
    if (IsClass(type, 114))  // MonoBehaviour
        return 15;
    if (IsClass(type, 1))  // GameObject
        return 1;
    if (IsClass(type, 95))  // Animator
        return 13;
    if (IsClass(type, 54) || IsClass(type, 50))  // Rigidbody, Rigidbody2D
        return 9;
    if (DerivesFrom(type, 53))  // Collider2D
        return 11;
    if (IsClass(type, 223))  // Canvas
        return 8;
    if (DerivesFrom(type, 2))  // other components
        return 12;
    if (DerivesFrom(type, 9))  // GameManager
        return 0;
    if (IsClass(type, 21))  // Material
        return 5;
    if (IsClass(type, 48))  // Shader
        return 4;
    if (DerivesFrom(type, 27))  // Texture
        return 3;
    return 7;
}

void AwakeObjectFromLoad(Object& object, AwakeFromLoadMode mode)
{
    object.AwakeFromLoad(mode);
    // Objects read from disk (mode bit value 2) finish loading once awake.
    if ((static_cast<int32_t>(mode) & 2) != 0 && Object::IDToPointer(object.GetInstanceID()) == &object)
        object.PostLoad();
}

AwakeQueue::AwakeQueue(MemoryLabel label)
{
    for (auto& queue : m_Queues)
        queue = dynamic_array<Item>(label);
}

void AwakeQueue::Reserve(size_t count)
{
    for (int i = 1; i < kAwakeQueueCount; ++i)
        m_Queues[i].reserve(m_Queues[i].size() + count);
}

void AwakeQueue::Clear()
{
    for (auto& queue : m_Queues)
        queue.clear_dealloc();
}

void AwakeQueue::AwakeSingle(Object& object, AwakeFromLoadMode mode)
{
    AwakeObjectFromLoad(object, mode);
}

void AwakeQueue::Add(Object& object)
{
    const ClassType* type = object.GetType();
    // The id is kept beside the pointer so that later passes can look the object up without
    // touching memory that may be gone.
    m_Queues[GetAwakeQueueIndex(type)].push_back(Item{&object, object.GetInstanceID(), type});
}

void AwakeQueue::RegisterObjectInstanceIDs()
{
    // Held across the whole loop, since the registering call takes no lock itself. The stored
    // pointers are used here because the ids need not resolve yet.
    ObjectCreationAutoLock lock;
    for (auto& queue : m_Queues)
        for (const Item& item : queue)
            Object::RegisterInstanceIDNoLock(item.object);
}

namespace
{
// Objects are looked up again: an earlier call may have destroyed them.
void CallItems(const dynamic_array<AwakeQueue::Item>& items, AwakeFromLoadMode mode)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (Object* object = Object::IDToPointer(items[i].instanceID))
            AwakeObjectFromLoad(*object, mode);
}

void CheckItems(const dynamic_array<AwakeQueue::Item>& items)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (Object* object = Object::IDToPointer(items[i].instanceID))
            object->CheckConsistency();
}
}  // namespace

void AwakeQueue::AwakeQueueIndex(int queue, AwakeFromLoadMode mode)
{
    dynamic_array<Item>& items = m_Queues[queue];
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.instanceID < b.instanceID; });
    CallItems(items, mode);
}

void AwakeQueue::AwakeAll(AwakeFromLoadMode mode)
{
    // Every object of the load is integrated now: script references into it can be filled.
    if (const ScriptFieldTransferFunctions* functions = GetScriptFieldTransferFunctions())
        if (functions->resolveDeferredReferences != nullptr)
            functions->resolveDeferredReferences();
    for (int i = 0; i < kAwakeQueueCount; ++i)
    {
        // Queue 1 holds the game objects; the scope ends with their queue, before the transforms
        // in queue 2 are woken.
        if (i == 1)
        {
            DisallowImmediateDestroyScope scope(4);
            AwakeQueueIndex(i, mode);
        }
        else
            AwakeQueueIndex(i, mode);
    }
}

void AwakeQueue::CheckConsistency()
{
    CheckItems(m_Queues[1]);
    CheckItems(m_Queues[2]);
    for (int i = 0; i < kAwakeQueueCount; ++i)
        if (i != 1 && i != 2)
            CheckItems(m_Queues[i]);
}

void AwakeQueue::AwakeFromLoad(AwakeFromLoadMode mode, bool checkConsistency)
{
    // These two queues are checked ahead of the loop so that they are done before queue 0 wakes;
    // the loop leaves them out of its own checks.
    if (checkConsistency)
    {
        CheckItems(m_Queues[1]);
        CheckItems(m_Queues[2]);
    }
    for (int i = 0; i < kAwakeQueueCount; ++i)
    {
        dynamic_array<Item>& items = m_Queues[i];
        // The last queue, 15, is where MonoBehaviour goes by rule. The other queues keep the order
        // in which their objects were added, unlike in AwakeAll, which sorts each by id.
        if (i == kAwakeQueueCount - 1)
        {
            // The keys are read once: a script's order does not change during the sort.
            struct Keyed
            {
                int32_t key;
                Item item;
            };
            dynamic_array<Keyed> keyed(MemLabel::TempAlloc);
            keyed.reserve(items.size());
            for (const Item& item : items)
                keyed.push_back(Keyed{ScriptExecutionOrderTable::GetSortKey(item.instanceID), item});
            std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
                // Lower keys come first, and for equal keys the higher id. Items with (key, id) of
                // (0, 10), (0, 20) and (-5, 30) are woken as 30, 20, 10.
                return a.key != b.key ? a.key < b.key : a.item.instanceID > b.item.instanceID;
            });
            // Only the order changes: the sorted items go back into the same number of slots.
            for (size_t k = 0; k < keyed.size(); ++k)
                items[k] = keyed[k].item;
        }
        // Checked just before its own waking, so the check sees what the earlier queues' awake
        // calls have done.
        if (checkConsistency && i != 1 && i != 2)
            CheckItems(items);
        CallItems(items, mode);
    }
}
