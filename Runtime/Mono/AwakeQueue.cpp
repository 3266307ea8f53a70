#include "Runtime/Mono/AwakeQueue.h"

#include <algorithm>

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
bool DerivesFrom(const ClassType* type, int32_t classID)
{
    const ClassType* base = FindTypeByClassID(classID);
    return base != nullptr && base->descendantCount > 0 && type->IsDerivedFrom(base);
}

bool IsClass(const ClassType* type, int32_t classID)
{
    return type->classID == classID;
}
}  // namespace

int GetAwakeQueueIndex(const ClassType* type)
{
    if (type == nullptr)
        return 7;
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
}

AwakeQueue::AwakeQueue(MemoryLabel label)
{
    for (auto& queue : m_Queues)
        queue = dynamic_array<Item>(label);
}

void AwakeQueue::Reserve(size_t count)
{
    for (auto& queue : m_Queues)
        queue.reserve(queue.size() + count);
}

void AwakeQueue::Add(Object& object)
{
    const ClassType* type = object.GetType();
    m_Queues[GetAwakeQueueIndex(type)].push_back(Item{&object, object.GetInstanceID(), type});
}

void AwakeQueue::RegisterObjectInstanceIDs()
{
    ObjectCreationAutoLock lock;
    for (auto& queue : m_Queues)
        for (const Item& item : queue)
            Object::RegisterInstanceIDNoLock(item.object);
}

void AwakeQueue::AwakeQueueIndex(int queue, AwakeFromLoadMode mode)
{
    dynamic_array<Item>& items = m_Queues[queue];
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.instanceID < b.instanceID; });
    for (const Item& item : items)
    {
        Object* object = Object::IDToPointer(item.instanceID);
        if (object != nullptr)
            AwakeObjectFromLoad(*object, mode);
    }
}

void AwakeQueue::AwakeAll(AwakeFromLoadMode mode)
{
    for (int i = 0; i < kAwakeQueueCount; ++i)
        AwakeQueueIndex(i, mode);
}
