#pragma once
// The awake queues of loaded objects: sixteen queues, one per group of classes, woken in queue
// order so that (for example) managers and game objects are awake before the components and
// scripts that use them. Within a queue objects are woken by ascending instance id.
//
// This is the scripting integration's service as the persistent manager needs it; the scripting
// area adds its per-class overrides and the per-thread value that AwakeObjectFromLoad clears.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Objects/ObjectDefines.h"

class Object;
struct ClassType;

inline constexpr int kAwakeQueueCount = 16;

class AwakeQueue
{
public:
    struct Item
    {
        Object* object;
        int32_t instanceID;
        const ClassType* type;
    };

    explicit AwakeQueue(MemoryLabel label = MemLabel::TempAlloc);
    void Reserve(size_t count);
    void Add(Object& object);
    // Enters every queued object in the instance-id map under the object-creation lock.
    void RegisterObjectInstanceIDs();
    // Sorts queue i by instance id and wakes each object that still resolves.
    void AwakeQueueIndex(int queue, AwakeFromLoadMode mode);
    void AwakeAll(AwakeFromLoadMode mode);
    size_t Size(int queue) const { return m_Queues[queue].size(); }
    const dynamic_array<Item>& Get(int queue) const { return m_Queues[queue]; }

private:
    dynamic_array<Item> m_Queues[kAwakeQueueCount];
};

// The objects one scene load read, woken in the queue order once the scene is activated.
class AwakeFromLoadQueue : public AwakeQueue
{
public:
    using AwakeQueue::AwakeQueue;
};

// The queue of a class.
int GetAwakeQueueIndex(const ClassType* type);
// Object::AwakeFromLoad with the scripting integration's per-thread state cleared around it.
void AwakeObjectFromLoad(Object& object, AwakeFromLoadMode mode);
