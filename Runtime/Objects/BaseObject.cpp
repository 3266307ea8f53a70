/*
 * Maps instance ids to live objects and carries each object through creation, lookup, events,
 * wrapper binding and deletion. Produce calls the class's factory, stores the id and class index
 * and, depending on the mode, enters the object in the map; deletion first unregisters the object
 * and then destroys and frees it. Changes to the map happen under the recursive object-creation
 * lock, and a replaced or erased entry bumps gUnmapCount, so callers can tell when a pointer they
 * looked up earlier may be out of date. Event entries come from a separate pool with its own mutex
 * and are reference counted, which lets callbacks edit the list being walked. Managed wrappers are
 * reached through a table of operations that the scripting layer installs.
 */
#include "Runtime/Objects/BaseObject.h"

#include <algorithm>
#include <atomic>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/MemoryPool.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/ReadWriteLock.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialize/PersistentManager.h"

// The observable layout: the instance id sits right after the virtual-table pointer, at byte 8, and
// scripts read it there. Object is not standard-layout, so the layout is checked on a mirror with
// the same members in the same order (the ABI places the virtual-table pointer first and the
// members after it in declaration order); the tests check the real object at run time.
namespace
{
struct ObjectLayoutMirror
{
    void* vtable;
    int32_t instanceID;
    uint32_t flags;
    ObjectEventEntry* events;
    ScriptingObjectHandle scriptingHandle;
};
}  // namespace
static_assert(sizeof(void*) == 8, "the object layout is fixed for the 64-bit target");
static_assert(offsetof(ObjectLayoutMirror, instanceID) == Object::GetOffsetOfInstanceID());
static_assert(sizeof(ObjectLayoutMirror) == sizeof(Object));
// 8 (virtual table) + 4 (id) + 4 (flags) + 8 (events) + 24 (handle: 8, 4 plus 4 padding, 8) = 48.
static_assert(sizeof(Object) == 48);

// One registered callback in an object's singly linked list. The list holds one reference and each
// InvokeEvent walk in progress holds another; whoever drops the last one returns the block to the
// pool.
struct ObjectEventEntry
{
    void* userData;
    ObjectEventEntry* next;
    ObjectEventCallback callback;
    std::atomic<int32_t> referenceCount;
};
// Three 8-byte pointers and a 4-byte count make 28 bytes, padded to 32 by the pointer alignment.
static_assert(sizeof(ObjectEventEntry) == 32, "event entries fill the pool's 32-byte blocks");

namespace
{
// One counter for run-time object ids and run-time scene ids.
constinit std::atomic<int64_t> gInstanceIDCounter{-10};
constinit std::atomic<uint32_t> gDisallowImmediateDestroyFlags{0};
// The table is kept by pointer, not copied, so it must stay alive while installed. Users load it
// once per call and check it for null.
constinit std::atomic<const ScriptingHandleOperations*> gScriptingHandleOperations{nullptr};

// The instance-id map. Writers (insert, erase) hold the object-creation lock and take the write
// lock only around the map operation; readers take the read lock, so a lookup on one thread is
// safe while another thread creates or deletes objects.
struct InstanceIDMap
{
    // 0x8000 expected entries give the 0x20000 buckets the map starts with (load factor 1/2 and
    // room to stay below it).
    static constexpr size_t kExpectedEntries = 0x8000;
    // The two key values mark empty and deleted buckets inside the table, so neither may be passed
    // to it as an id; callers filter them out first.
    InstanceIDMap() : map(kInstanceIDMapEmptyKey, kInstanceIDMapDeletedKey, MemLabel::STL, kExpectedEntries) {}
    core::IntHashMap<Object*> map;
    ReadWriteLock lock;
};
// Stored with release after construction and loaded with acquire, so a thread that sees the
// pointer also sees a finished map. Null before start-up and after clean-up, which lookups treat
// as "nothing loaded".
constinit std::atomic<InstanceIDMap*> gInstanceIDMap{nullptr};

// Event entries come from a fixed-block pool; the pool itself has no lock.
constinit MemoryPool* gEventPool = nullptr;
// A function-local static is built on first use, so the mutex works however early an event is
// added.
Mutex& EventPoolMutex()
{
    static Mutex mutex;
    return mutex;
}

void ReportObjectError(const char* message, int32_t instanceID)
{
    ReportMessage(message, 0, __FILE__, __LINE__, kLogModeError, instanceID);
}

// 0 means "no id yet"; the other two are the map's own bucket markers.
bool IsReservedInstanceID(int32_t id)
{
    return id == 0 || id == kInstanceIDMapEmptyKey || id == kInstanceIDMapDeletedKey;
}

// Lets objects be registered before the start-up callback has run. The caller already holds the
// object-creation lock and InitializeObjectModel takes it again, which works because that lock is
// recursive.
InstanceIDMap* GetOrCreateInstanceIDMap()
{
    InstanceIDMap* map = gInstanceIDMap.load(std::memory_order_acquire);
    if (map == nullptr)
    {
        Object::InitializeObjectModel();
        map = gInstanceIDMap.load(std::memory_order_acquire);
    }
    return map;
}

// Relaxed order is enough here: the count feeds an assertion and a query and publishes no other
// data.
std::atomic<int32_t> gObjectMapReadingJobs{0};

void AssertNoObjectMapReadingJobs()
{
    VEXRA_ASSERT_MSG(!(gObjectMapReadingJobs.load(std::memory_order_relaxed) > 0 && CurrentThreadIsMainThread()),
                     "Objects may not be created or destroyed while culling or render-node jobs run");
}

// Caller holds the object-creation lock.
void InsertIntoMap(int32_t id, Object* object)
{
    AssertNoObjectMapReadingJobs();
    InstanceIDMap* map = GetOrCreateInstanceIDMap();
    ReadWriteLock::AutoWriteLock writeLock(map->lock);
    // A new id is expected to give a null entry. A different object already there is being
    // displaced, so the unmap count grows; registering the same object again leaves the count
    // alone.
    Object*& entry = map->map[id];
    if (entry != nullptr && entry != object)
        ObjectModelDetail::gUnmapCount.fetch_add(1, std::memory_order_acq_rel);
    entry = object;
}

// Caller holds the object-creation lock. Only the object's own entry is erased: a later object
// entered under the same id keeps its entry.
void EraseFromMap(int32_t id, const Object* object)
{
    AssertNoObjectMapReadingJobs();
    InstanceIDMap* map = gInstanceIDMap.load(std::memory_order_acquire);
    // The map is null once CleanupObjectModel has run, and an object that was never registered
    // still has id 0; both simply have nothing to erase.
    if (map == nullptr || IsReservedInstanceID(id))
        return;
    ReadWriteLock::AutoWriteLock writeLock(map->lock);
    auto it = map->map.find(id);
    if (it != map->map.end() && it->second == object)
    {
        map->map.erase(it);
        // Bumped while the write lock is still held, so a reader that gets the lock afterwards and
        // misses the entry also sees the new count.
        ObjectModelDetail::gUnmapCount.fetch_add(1, std::memory_order_acq_rel);
    }
}

// Makes the pool on demand if start-up has not done so. The result is null when the pool has no
// block to give, and AddEvent then adds nothing.
ObjectEventEntry* AllocateEventEntry()
{
    Mutex::AutoLock lock(EventPoolMutex());
    if (gEventPool == nullptr)
        gEventPool = VEXRA_NEW(MemoryPool, MemLabel::Manager)(MemLabel::Manager, false, "EventManager",
                                                              static_cast<int32_t>(sizeof(ObjectEventEntry)), 4096);
    void* block = gEventPool->AllocateDefault();
    return block != nullptr ? new (block) ObjectEventEntry : nullptr;
}

void ReleaseEventEntry(ObjectEventEntry* entry)
{
    // fetch_sub returns the value before the subtraction, so 1 means this was the last reference.
    // Acquire-release order makes the other holders' accesses finish before the entry is
    // destroyed.
    if (entry->referenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    entry->~ObjectEventEntry();
    Mutex::AutoLock lock(EventPoolMutex());
    gEventPool->Deallocate(entry);
}

void InitObjectModelCallback(void*)
{
    Object::InitializeObjectModel();
}
void CleanupObjectModelCallback(void*)
{
    Object::CleanupObjectModel();
}
}  // namespace

constinit std::atomic<uint64_t> ObjectModelDetail::gUnmapCount{0};

void BeginObjectMapReadingJobs()
{
    gObjectMapReadingJobs.fetch_add(1, std::memory_order_relaxed);
}

void EndObjectMapReadingJobs()
{
    // The old value must be positive, or End was called without a Begin. After two nested Begins,
    // the Ends see 2 and then 1.
    const int32_t previous = gObjectMapReadingJobs.fetch_sub(1, std::memory_order_relaxed);
    VEXRA_ASSERT(previous > 0);
}

bool AreObjectMapReadingJobsRunning()
{
    return gObjectMapReadingJobs.load(std::memory_order_relaxed) > 0;
}

// Access to Object's private fields for the code of this file.
struct ObjectInternal
{
    // Replaces bits 21-31 and leaves the label, hide flags and persistent bit as they are. Index
    // 5, for example, is stored as 5 << 21 = 0x00A00000.
    static void SetClassIndex(Object& object, uint32_t index)
    {
        object.m_Flags = (object.m_Flags & ~ObjectFlags::kClassIndexFieldMask) |
                         ((index & ObjectFlags::kClassIndexMask) << ObjectFlags::kClassIndexShift);
    }
    // A null type, an unregistered one (negative index) or an index too large for the field gives
    // the unregistered marker, so the object never carries a truncated index that names another
    // class.
    static void SetClassIndexFromType(Object& object, const ClassType* type)
    {
        uint32_t index = ObjectFlags::kUnregisteredClassIndex;
        if (type != nullptr && type->runtimeTypeIndex >= 0 &&
            static_cast<uint32_t>(type->runtimeTypeIndex) < ObjectFlags::kUnregisteredClassIndex)
            index = static_cast<uint32_t>(type->runtimeTypeIndex);
        SetClassIndex(object, index);
    }
    static void SetInstanceID(Object& object, int32_t id) { object.m_InstanceID = id; }
    static ObjectEventEntry*& Events(Object& object) { return object.m_EventIndex; }
    static ObjectEventEntry* Events(const Object& object) { return object.m_EventIndex; }

    // Events (kind 2), map entry, MainThreadCleanup, id 0, wrapper detached.
    static void Unregister(Object& object)
    {
        // The will-destroy callbacks run first, while the id, the map entry and the wrapper are
        // all still in place, so a callback can still look the object up.
        if (object.m_EventIndex != nullptr)
        {
            Object::InvokeEvent(&object, kWillDestroyEvent);
            // The head is read only after the callbacks, because they may have added or removed
            // entries. The list is detached from the object before its entries are released.
            ObjectEventEntry* entry = object.m_EventIndex;
            object.m_EventIndex = nullptr;
            while (entry != nullptr)
            {
                // Read before the release, which may hand the block back to the pool.
                ObjectEventEntry* next = entry->next;
                ReleaseEventEntry(entry);
                entry = next;
            }
        }
        // From here on a lookup no longer finds the object, yet its id stays readable in
        // MainThreadCleanup. The destructor has not run, so that virtual call still reaches the
        // derived class.
        EraseFromMap(object.m_InstanceID, &object);
        object.MainThreadCleanup();
        object.m_InstanceID = 0;
        if (object.m_ScriptingHandle.kind != kScriptingHandleNone)
            object.SetCachedScriptingObject(nullptr);
    }

    static void DestroyAndFree(Object* object)
    {
        // The label lives in the object's flags word, so it has to be read before the destructor
        // ends the object's life.
        const MemoryLabel label = object->GetMemoryLabel();
        object->~Object();
        // The Object pointer is freed as the start of the block the factory allocated, so Object
        // must sit at offset 0 of every engine class; a class with several bases has to keep it
        // first.
        MemoryFree(object, label);
    }
};

// ---------------------------------------------------------------------------------------------
// Construction, flags, class

Object::Object(MemoryLabel label, ObjectCreationMode)
    : m_InstanceID(0),
      m_Flags(ObjectFlags::kClassIndexFieldMask | (static_cast<uint32_t>(label) & ObjectFlags::kMemLabelMask)),
      m_EventIndex(nullptr)
{
}

Object::~Object() = default;

const ClassType* Object::GetType() const
{
    return GetObjectClassType();
}

void Object::SetHideFlags(uint32_t flags)
{
    // The value is masked before the shift, so surplus bits cannot spill into the persistent bit
    // directly above the field.
    m_Flags = (m_Flags & ~ObjectFlags::kHideFlagsFieldMask) | ((flags & kHideFlagsMask) << ObjectFlags::kHideFlagsShift);
}

void Object::SetIsPersistent(bool persistent)
{
    if (persistent)
        m_Flags |= ObjectFlags::kPersistentBit;
    else
        m_Flags &= ~ObjectFlags::kPersistentBit;
}

const char* Object::GetClassName() const
{
    // The flags word gives the registered class without a virtual call; before the class index is
    // set it gives null and the virtual GetType answers instead.
    const ClassType* type = GetTypeFromFlags();
    return type != nullptr ? type->className : GetType()->className;
}

ClassID Object::GetClassID() const
{
    const ClassType* type = GetTypeFromFlags();
    return type != nullptr ? type->classID : GetType()->classID;
}

// Object has no serialized data of its own; the Super calls of classes with empty transfers end in
// these.
void Object::VirtualTransfer(StreamedBinaryWrite&) {}
void Object::VirtualTransfer(StreamedBinaryRead&) {}
void Object::VirtualTransfer(RemapPPtrTransfer&) {}
void Object::VirtualTransfer(TypeTreeBuilder&) {}
void Object::VirtualTransfer(CheckedBinaryReader&) {}

void* AllocateObjectMemory(size_t size, size_t alignment, MemoryLabel label)
{
    // The flags word keeps 11 bits of the label, and the object is freed with what it keeps.
    if (label < 0 || static_cast<uint32_t>(label) > ObjectFlags::kMemLabelMask)
    {
        const core::string message = Format("Cannot create an object with memory label %d.", label);
        ReportObjectError(message.c_str(), 0);
        return nullptr;
    }
    // Alignment is raised to at least 16: a class asking for 8 gets 16, one asking for 32 keeps
    // 32. A null result travels up through the factory, and Produce returns null.
    return MemoryAllocate(size, alignment < 16 ? 16 : alignment, label, 0, __FILE__, __LINE__);
}

// ---------------------------------------------------------------------------------------------
// Ids

int32_t Object::GenerateInstanceID()
{
    for (;;)
    {
        // fetch_add returns the old value, so 2 is subtracted again to get this thread's own
        // number: the counter starts at -10 and the first ids are -12 and -14. The 64-bit counter
        // is then cut to 32 bits: -2147483648 is still a usable id, but the next step,
        // -2147483650, becomes +2147483646 and is rejected below.
        const int64_t value = gInstanceIDCounter.fetch_add(-2, std::memory_order_seq_cst) - 2;
        const int32_t id = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
        if (id <= kFirstRuntimeInstanceID)
            return id;
        // The low 32 bits left the negative range (after about a billion ids) or came to the
        // reserved values 0, -2 (the map's deleted key) or -4..-10: restart the sequence at -12.
        int64_t expected = value;
        // Resets only if the counter still holds this thread's value. If another thread has moved
        // it on, the exchange fails and the loop simply draws again, so a restart already made is
        // not undone.
        gInstanceIDCounter.compare_exchange_strong(expected, -10, std::memory_order_seq_cst);
    }
}

void Object::SetInstanceIDCounterForTesting(int64_t value)
{
    // Storing -2147483648 puts the next draw just past the negative range, so the next id is -12.
    gInstanceIDCounter.store(value, std::memory_order_seq_cst);
}

Object* Object::AssignNewInstanceIDNoLock(Object* object)
{
    if (object == nullptr)
        return nullptr;
    const int32_t id = GenerateInstanceID();
    object->m_InstanceID = id;
    // Set before the map entry exists, because type searches on other threads read the class index
    // of whatever they find in the map.
    ObjectInternal::SetClassIndexFromType(*object, object->GetType());
    InsertIntoMap(id, object);
    return object;
}

Object* Object::AssignNewInstanceID(Object* object)
{
    ObjectCreationAutoLock lock;
    return AssignNewInstanceIDNoLock(object);
}

// Leaves the class index alone, since Produce has already stored it along with the id. Null is
// refused silently, a reserved id with an error.
bool Object::RegisterInstanceIDNoLock(Object* object)
{
    if (object == nullptr)
        return false;
    if (IsReservedInstanceID(object->m_InstanceID))
    {
        const core::string message = Format("Cannot register an object with instance id %d.", object->m_InstanceID);
        ReportObjectError(message.c_str(), 0);
        return false;
    }
    InsertIntoMap(object->m_InstanceID, object);
    return true;
}

bool Object::RegisterInstanceID(Object* object)
{
    ObjectCreationAutoLock lock;
    return RegisterInstanceIDNoLock(object);
}

Object* Object::Produce(const ClassType* type, int32_t instanceID, MemoryLabel label, ObjectCreationMode mode)
{
    if (type == nullptr || type->factory == nullptr)
        return nullptr;
    // 0 passes this check: it asks for a new run-time id.
    if (instanceID == kInstanceIDMapEmptyKey || instanceID == kInstanceIDMapDeletedKey)
    {
        const core::string message =
            Format("Cannot create an object of class %s with the reserved instance id %d.", type->className, instanceID);
        ReportObjectError(message.c_str(), 0);
        return nullptr;
    }
    Object* object = type->factory(label, mode);
    if (object == nullptr)
        return nullptr;

    // With id 0 the object is entered in the map whatever the mode; the mode only decides whether
    // the lock is taken here or is already held by the caller.
    if (instanceID == 0)
    {
        if (mode == kCreateObjectDefaultNoLock)
            AssignNewInstanceIDNoLock(object);
        else
            AssignNewInstanceID(object);
        return object;
    }

    // Id and class index are complete before the object becomes visible through the map.
    object->m_InstanceID = instanceID;
    ObjectInternal::SetClassIndexFromType(*object, type);
    if (mode == kCreateObjectDefault)
    {
        ObjectCreationAutoLock lock;
        InsertIntoMap(instanceID, object);
    }
    else if (mode == kCreateObjectDefaultNoLock)
    {
        InsertIntoMap(instanceID, object);
    }
    // In any other mode the object is returned unmapped, and IDToPointer does not find it until
    // RegisterInstanceID is called.
    return object;
}

// ---------------------------------------------------------------------------------------------
// Lookup

Object* Object::IDToPointer(int32_t instanceID)
{
    if (instanceID == kInstanceIDMapEmptyKey || instanceID == kInstanceIDMapDeletedKey)
        return nullptr;
    InstanceIDMap* map = gInstanceIDMap.load(std::memory_order_acquire);
    if (map == nullptr)
        return nullptr;
    // The lock covers the search, not the use of the result: the caller must make sure the object
    // is not deleted while it works with the pointer.
    ReadWriteLock::AutoReadLock readLock(map->lock);
    auto it = map->map.find(instanceID);
    return it != map->map.end() ? it->second : nullptr;
}

bool Object::IsInstanceIDLoadedOrLoadable(int32_t instanceID)
{
    // The map is asked first, and the persistent manager's files only when the object is not in
    // memory. Nothing is loaded.
    if (IDToPointer(instanceID) != nullptr)
        return true;
    PersistentManager* manager = GetPersistentManager();
    return manager != nullptr && manager->IsInstanceIDInAnyFile(instanceID);
}

void Object::ZeroLoadedInstanceIDs(int32_t* instanceIDs, size_t count)
{
    InstanceIDMap* map = gInstanceIDMap.load(std::memory_order_acquire);
    if (map == nullptr || instanceIDs == nullptr)
        return;
    // One read lock for the whole array. With only 7 loaded, {5, 7, -12} becomes {5, 0, -12}, so
    // the ids left over are those without a loaded object.
    ReadWriteLock::AutoReadLock readLock(map->lock);
    for (size_t i = 0; i < count; ++i)
    {
        if (instanceIDs[i] == kInstanceIDMapEmptyKey || instanceIDs[i] == kInstanceIDMapDeletedKey)
            continue;
        auto it = map->map.find(instanceIDs[i]);
        if (it != map->map.end() && it->second != nullptr)
            instanceIDs[i] = 0;
    }
}

void Object::FindAllObjectsOfType(const ClassType* type, dynamic_array<Object*, alignof(Object*)>& result,
                                  bool sortByInstanceID)
{
    InstanceIDMap* map = gInstanceIDMap.load(std::memory_order_acquire);
    if (type == nullptr || map == nullptr)
        return;
    // Results are appended, and this marks where they start, so that sorting leaves the caller's
    // earlier elements in place.
    const size_t first = result.size();
    {
        ReadWriteLock::AutoReadLock readLock(map->lock);
        for (const auto& entry : map->map)
            if (entry.second != nullptr && entry.second->IsDerivedFrom(type))
                result.push_back(entry.second);
    }
    // Without sorting, the order is that of the hash table's buckets. The comparison reads the
    // objects after the read lock is gone, so they must stay alive until the call returns.
    if (sortByInstanceID)
        std::sort(result.begin() + first, result.end(),
                  [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
}

void Object::FindAllObjectIDsOfType(const ClassType* type, dynamic_array<int32_t, alignof(int32_t)>& result,
                                    bool sortByInstanceID)
{
    InstanceIDMap* map = gInstanceIDMap.load(std::memory_order_acquire);
    if (type == nullptr || map == nullptr)
        return;
    // With 9 already in the array and -12 and -14 found, sorting gives {9, -14, -12}: run-time ids
    // count downwards, so the later object comes first.
    const size_t first = result.size();
    {
        ReadWriteLock::AutoReadLock readLock(map->lock);
        for (const auto& entry : map->map)
            if (entry.second != nullptr && entry.second->IsDerivedFrom(type))
                result.push_back(entry.first);
    }
    if (sortByInstanceID)
        std::sort(result.begin() + first, result.end());
}

size_t Object::GetLoadedObjectCount()
{
    InstanceIDMap* map = gInstanceIDMap.load(std::memory_order_acquire);
    if (map == nullptr)
        return 0;
    ReadWriteLock::AutoReadLock readLock(map->lock);
    return map->map.size();
}

// ---------------------------------------------------------------------------------------------
// Deletion

void Object::DeleteWithoutLock(Object* object)
{
    if (object == nullptr)
        return;
    ObjectInternal::Unregister(*object);
    ObjectInternal::DestroyAndFree(object);
}

void Object::Delete(Object* object)
{
    if (object == nullptr)
        return;
    // The manager is called before this function takes the object-creation lock. kDestroyFromFile
    // is passed here, whereas DestroySingleObject passes kDontDestroyFromFile.
    if (object->IsPersistent())
    {
        if (PersistentManager* manager = GetPersistentManager())
            manager->MakeObjectUnpersistent(object->GetInstanceID(), kDestroyFromFile);
    }
    ObjectCreationAutoLock lock;
    DeleteWithoutLock(object);
}

void Object::DestroySingleObject(int32_t instanceID)
{
    if (instanceID == 0)
        return;
    // Called whether or not the object is in memory, since only the id is known at this point.
    if (PersistentManager* manager = GetPersistentManager())
        manager->MakeObjectUnpersistent(instanceID, kDontDestroyFromFile);
    // Lookup and deletion share one hold of the lock, so no other thread that deletes under it can
    // remove the object in between. An id without an object is ignored.
    ObjectCreationAutoLock lock;
    Object* object = IDToPointer(instanceID);
    if (object != nullptr)
        DeleteWithoutLock(object);
}

void Object::UnregisterBeforeDelete(Object* object)
{
    if (object != nullptr)
        ObjectInternal::Unregister(*object);
}

// Pairs with UnregisterBeforeDelete, which must have run first; otherwise the map would keep a
// pointer to freed memory.
void Object::FreeWithoutUnregister(Object* object)
{
    if (object == nullptr)
        return;
    ObjectInternal::DestroyAndFree(object);
}

// ---------------------------------------------------------------------------------------------
// Events

void Object::AddEvent(Object* object, ObjectEventCallback callback, void* userData)
{
    // Duplicates are not looked for: the same callback and user data added twice are called twice
    // and need two RemoveEvent calls.
    if (object == nullptr || callback == nullptr)
        return;
    ObjectEventEntry* entry = AllocateEventEntry();
    if (entry == nullptr)
        return;
    entry->userData = userData;
    entry->callback = callback;
    entry->referenceCount.store(1, std::memory_order_relaxed);
    // Added at the front, so the newest callback is called first. The list itself has no lock (the
    // pool's mutex guards only the blocks), so callers must not change one object's events from
    // two threads at once.
    entry->next = object->m_EventIndex;
    object->m_EventIndex = entry;
}

void Object::RemoveEvent(Object* object, ObjectEventCallback callback, void* userData)
{
    if (object == nullptr)
        return;
    // Points at the pointer that leads to the current entry, so the first entry and a later one
    // are unlinked in the same way.
    ObjectEventEntry** link = &object->m_EventIndex;
    while (*link != nullptr)
    {
        ObjectEventEntry* entry = *link;
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            // A walk in progress holds its own reference: the entry stays valid (and keeps its
            // next link) until the walk has passed it.
            ReleaseEventEntry(entry);
            // Stops at the first match, which is the most recently added one.
            return;
        }
        link = &entry->next;
    }
}

bool Object::HasEvent(const Object* object, ObjectEventCallback callback, void* userData)
{
    if (object == nullptr)
        return false;
    for (const ObjectEventEntry* entry = object->m_EventIndex; entry != nullptr; entry = entry->next)
        if (entry->callback == callback && entry->userData == userData)
            return true;
    return false;
}

void Object::InvokeEvent(Object* object, int32_t eventKind)
{
    if (object == nullptr || object->m_EventIndex == nullptr)
        return;
    // 1. A reference on every entry, so that callbacks may add or remove entries during the walk.
    for (ObjectEventEntry* entry = object->m_EventIndex; entry != nullptr; entry = entry->next)
        entry->referenceCount.fetch_add(1, std::memory_order_acq_rel);
    // 2. Walk: entries still registered (count above 1) are called; entries added by a callback
    // sit at the front of the list and are not part of this walk.
    ObjectEventEntry* entry = object->m_EventIndex;
    while (entry != nullptr)
    {
        // With one walk running, a registered entry counts 2 (list and walk). If an earlier
        // callback removed it, only the walk's 1 is left and it is skipped.
        if (entry->referenceCount.load(std::memory_order_acquire) > 1)
            entry->callback(entry->userData, object, eventKind);
        // Read before the release below, which frees the entry if it was removed during the walk.
        ObjectEventEntry* next = entry->next;
        ReleaseEventEntry(entry);
        entry = next;
    }
}

// ---------------------------------------------------------------------------------------------
// Managed wrapper

void SetScriptingHandleOperations(const ScriptingHandleOperations* operations)
{
    gScriptingHandleOperations.store(operations, std::memory_order_release);
}

// A strong handle keeps the wrapper pointer beside it and needs no call into the scripting
// runtime. A weak one is resolved on each call, and gives null while no operations are installed.
ScriptingObjectPtr Object::GetCachedScriptingObject() const
{
    if (m_ScriptingHandle.kind == kScriptingHandleStrongCached)
        return m_ScriptingHandle.object;
    if (m_ScriptingHandle.kind == kScriptingHandleWeak)
    {
        const ScriptingHandleOperations* ops = gScriptingHandleOperations.load(std::memory_order_acquire);
        return ops != nullptr ? ops->getTarget(m_ScriptingHandle.handle) : nullptr;
    }
    return nullptr;
}

void Object::SetWeakScriptingHandle(int64_t handle)
{
    // Detaches the earlier wrapper fully, including its native-object field, before the new handle
    // overwrites the old one.
    if (m_ScriptingHandle.kind != kScriptingHandleNone)
        SetCachedScriptingObject(nullptr);
    m_ScriptingHandle.handle = handle;
    m_ScriptingHandle.kind = kScriptingHandleWeak;
    m_ScriptingHandle.object = nullptr;
}

// A non-null wrapper is attached through a new strong handle; null detaches the current one, which
// is how unregistering cuts the tie between script and object.
void Object::SetCachedScriptingObject(ScriptingObjectPtr wrapper)
{
    const ScriptingHandleOperations* ops = gScriptingHandleOperations.load(std::memory_order_acquire);
    if (wrapper != nullptr)
    {
        // A previous handle is released first; it would leak otherwise.
        if (m_ScriptingHandle.kind != kScriptingHandleNone && ops != nullptr)
            ops->release(m_ScriptingHandle.handle);
        // Without operations the handle is just 0, but the wrapper is still stored and returned by
        // GetCachedScriptingObject.
        m_ScriptingHandle.handle = ops != nullptr ? ops->acquireStrong(wrapper) : 0;
        m_ScriptingHandle.kind = kScriptingHandleStrongCached;
        m_ScriptingHandle.object = wrapper;
        return;
    }
    if (m_ScriptingHandle.kind == kScriptingHandleNone)
        return;
    // Fetched before the handle is released, because a weak handle can be resolved only while it
    // exists. Null means there is no wrapper left to clear.
    ScriptingObjectPtr target = GetCachedScriptingObject();
    if (ops != nullptr)
    {
        if (target != nullptr)
            ops->clearNativeObject(target);
        ops->release(m_ScriptingHandle.handle);
    }
    // Back to kind none, so a second detach returns early and does not release the handle twice.
    m_ScriptingHandle = ScriptingObjectHandle();
}

// ---------------------------------------------------------------------------------------------
// Locks, flags, start-up

Mutex& GetObjectCreationMutex()
{
    // Built on first use, so objects can be created under the lock even before
    // InitializeObjectModel has run.
    static Mutex mutex;
    return mutex;
}

void LockObjectCreation()
{
    GetObjectCreationMutex().Lock();
}

void UnlockObjectCreation()
{
    GetObjectCreationMutex().Unlock();
}

uint32_t GetDisallowImmediateDestroyFlags()
{
    return gDisallowImmediateDestroyFlags.load(std::memory_order_relaxed);
}

uint32_t SetDisallowImmediateDestroyFlags(uint32_t flags)
{
    // Returning the old value is what lets scopes nest: an outer scope saves 0 and sets 1, an
    // inner one saves 1 and puts 1 back, and the outer one finally restores 0.
    return gDisallowImmediateDestroyFlags.exchange(flags, std::memory_order_relaxed);
}

void Object::InitializeObjectModel()
{
    ObjectCreationAutoLock lock;
    GetObjectCreationMutex();
    // Tested under the object-creation lock, so two threads arriving together cannot both make a
    // map. The pool mutex is taken second, in the same order as in CleanupObjectModel; keep that
    // order to avoid a deadlock.
    if (gInstanceIDMap.load(std::memory_order_acquire) == nullptr)
        gInstanceIDMap.store(VEXRA_NEW(InstanceIDMap, MemLabel::BaseObject)(), std::memory_order_release);
    Mutex::AutoLock poolLock(EventPoolMutex());
    if (gEventPool == nullptr)
        gEventPool = VEXRA_NEW(MemoryPool, MemLabel::Manager)(MemLabel::Manager, false, "EventManager",
                                                              static_cast<int32_t>(sizeof(ObjectEventEntry)), 4096);
}

void Object::CleanupObjectModel()
{
    ObjectCreationAutoLock lock;
    // The pointer is cleared before the map is freed, so later lookups find null. The count grows
    // because no id names an object any more. The objects themselves are not deleted here.
    InstanceIDMap* map = gInstanceIDMap.exchange(nullptr, std::memory_order_acq_rel);
    ObjectModelDetail::gUnmapCount.fetch_add(1, std::memory_order_acq_rel);
    VEXRA_DELETE(map, MemLabel::BaseObject);
    Mutex::AutoLock poolLock(EventPoolMutex());
    VEXRA_DELETE(gEventPool, MemLabel::Manager);
    // Cleared so that a later AddEvent or initialisation makes a new pool. Entries from the old
    // pool must not be used or released after this.
    gEventPool = nullptr;
}

void RegisterObjectModelInitCleanup()
{
    // Only registers the callbacks; the map is made when they run, or earlier if an object is
    // registered first.
    RegisterInitCleanupCallbacks(InitObjectModelCallback, CleanupObjectModelCallback, 1);
}
