#pragma once
// The awake queues of loaded objects: sixteen queues, one per group of classes, woken in queue
// order so that (for example) managers and game objects are awake before the components and
// scripts that use them. Within a queue objects are woken by ascending instance id.
//
// Used by the persistent manager (a file's objects), scene loading and instantiation. A class
// whose group is assigned in the execution-order table goes to that queue instead of its rule's.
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
    // A capacity hint for every queue but the first.
    void Reserve(size_t count);
    void Add(Object& object);
    // Enters every queued object in the instance-id map under the object-creation lock.
    void RegisterObjectInstanceIDs();
    // Sorts queue i by instance id and wakes each object that still resolves.
    void AwakeQueueIndex(int queue, AwakeFromLoadMode mode);
    // Every queue in order, each sorted by instance id; while the game objects are woken the
    // disallow flags are 4 (messages sent by name then draw a warning). Scene loads use mode 3.
    void AwakeAll(AwakeFromLoadMode mode);
    void AwakeFromLoadSorted(AwakeFromLoadMode mode) { AwakeAll(mode); }
    // The general pass (activation mode 8, instantiation mode 4): behaviours are sorted by their
    // script execution order (equal orders by descending instance id); with the consistency pass
    // game objects and transforms are checked first, every other queue just before it is woken.
    void AwakeFromLoad(AwakeFromLoadMode mode, bool checkConsistency);
    // The consistency pass alone, for loads woken with AwakeAll: every live game object, then
    // every transform, then the objects of the other queues in queue order. A component that
    // names a game object whose stored list lost it is bound to that list here, before anything
    // wakes (and before a destruction of the game object could leave it behind).
    void CheckConsistency();
    static void AwakeSingle(Object& object, AwakeFromLoadMode mode);
    void Clear();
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

// One entry per registered engine class: its awake group (16 = not assigned) and its sort value
// (the key of objects other than behaviours). Built at start-up, freed at shutdown.
namespace ScriptExecutionOrderTable
{
inline constexpr int32_t kUnassignedGroup = 16;
void Create();
void Destroy();
int32_t GetGroup(const ClassType* type);
void SetGroup(const ClassType* type, int32_t group, int32_t sortValue);
// A behaviour's script execution order, another object's class sort value; 0 for an id that
// resolves to nothing.
int32_t GetSortKey(int32_t instanceID);
}  // namespace ScriptExecutionOrderTable
// Object::AwakeFromLoad with the scripting integration's per-thread state cleared around it.
void AwakeObjectFromLoad(Object& object, AwakeFromLoadMode mode);
