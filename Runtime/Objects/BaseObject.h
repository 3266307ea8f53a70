#pragma once
// Object: the base of every engine object (game objects, components, assets, managers).
//
// Every object carries
// - an instance id (byte 8, right after the virtual-table pointer): 0 while it has none, negative
//   even numbers for objects made at run time, positive numbers for objects of serialized files;
// - a 32-bit flags word: memory label (bits 0-10), hide flags (13-19), persistent (20), runtime
//   class index (21-31, all ones until the object is registered);
// - a list of event callbacks and its managed wrapper handle.
//
// Objects are made only by Object::Produce (through the class's factory), found by instance id and
// deleted by Object::Delete / DestroySingleObject; no smart pointer ever owns one.
//
// A class derives from Object (or a class below it) like this:
//
//     class Foo : public Object
//     {
//         VEXRA_DECLARE_OBJECT_CLASS(Foo, Object)
//     public:
//         Foo(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
//         template <class TransferFunction> void Transfer(TransferFunction& transfer);
//     };
//
// and in Foo.cpp:
//
//     VEXRA_IMPLEMENT_OBJECT_CLASS(Foo)                 // the class record and the factory
//     VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Foo)      // optional: the virtual transfer entries
//
// The class is registered from the ordered class list with Foo::MakeRegistration(classID, ...),
// and produced with Object::Produce(Foo::GetClassTypeStatic(), 0, label, kCreateObjectDefault).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "Runtime/Core/Allocator/MemoryLabel.h"
#include "Runtime/Objects/ClassType.h"
#include "Runtime/Objects/ObjectDefines.h"
#include "Runtime/Objects/TypeRegistry.h"

class StreamedBinaryWrite;
class StreamedBinaryRead;
class RemapPPtrTransfer;
class TypeTreeBuilder;
class CheckedBinaryReader;
class Mutex;
template <class T, size_t Align>
class dynamic_array;

// A managed wrapper object; opaque to the object model.
using ScriptingObjectPtr = void*;

// The operations of the scripting runtime on managed handles. The scripting layer installs them
// with SetScriptingHandleOperations; while none are installed, handles are only bookkept.
struct ScriptingHandleOperations
{
    // A strong handle on the wrapper.
    int64_t (*acquireStrong)(ScriptingObjectPtr wrapper);
    // The wrapper a handle refers to (weak handles).
    ScriptingObjectPtr (*getTarget)(int64_t handle);
    void (*release)(int64_t handle);
    // Sets the wrapper's native-object field to null, so scripts see the object as destroyed.
    void (*clearNativeObject)(ScriptingObjectPtr wrapper);
};
void SetScriptingHandleOperations(const ScriptingHandleOperations* operations);

enum ScriptingHandleKind : int32_t
{
    kScriptingHandleNone = 0,
    kScriptingHandleWeak = 1,
    kScriptingHandleStrongCached = 2,
};

struct ScriptingObjectHandle
{
    int64_t handle = -1;
    int32_t kind = kScriptingHandleNone;
    ScriptingObjectPtr object = nullptr;   // set only for kScriptingHandleStrongCached
};

// Callback of an object's event list: (user data, object, event kind).
using ObjectEventCallback = void (*)(void* userData, void* sender, int32_t eventKind);
struct ObjectEventEntry;

namespace ObjectModelDetail
{
// Object::GetUnmapCount's counter; only the instance-id map's code changes it.
extern std::atomic<uint64_t> gUnmapCount;
}  // namespace ObjectModelDetail

class Object
{
public:
    using Super = void;

    Object(MemoryLabel label, ObjectCreationMode mode);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Virtual operations, in this order for every engine class.
    virtual ~Object();
    // Called while the object is unregistered, before its id is cleared.
    virtual void MainThreadCleanup() {}
    virtual void AwakeFromLoad(AwakeFromLoadMode /*mode*/) {}
    // After the persistent manager has read the object's data, before AwakeFromLoad.
    virtual void PostReadHook() {}
    virtual void CheckConsistency() {}
    virtual void Reset() {}
    virtual void SmartReset() {}
    virtual const ClassType* GetType() const;
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char* /*name*/) {}
    // True for classes whose objects hold data that must survive an unload-unused pass.
    virtual bool HasPersistentData() const { return false; }
    virtual void SetHideFlags(uint32_t flags);
    virtual int64_t GetRuntimeMemorySize() const { return 0; }
    virtual void SetCachedScriptingObject(ScriptingObjectPtr wrapper);
    // True for script-backed classes.
    virtual bool IsScriptInstance() const { return false; }
    // Called on a clone Instantiate has just produced, before the source's data is copied into it
    // (a script behaviour binds the source's script here, so that the script's fields land in the
    // clone's own instance).
    virtual void PrepareClone(const Object& /*source*/) {}
    virtual void VirtualTransfer(StreamedBinaryWrite& transfer);
    virtual void VirtualTransfer(StreamedBinaryRead& transfer);
    virtual void VirtualTransfer(RemapPPtrTransfer& transfer);
    virtual void VirtualTransfer(TypeTreeBuilder& transfer);
    virtual void VirtualTransfer(CheckedBinaryReader& transfer);
    // Reserved for the editor-side redirect; nothing in the player.
    virtual void VirtualRedirectTransfer() {}
    // After an object read from disk has been woken (AwakeObjectFromLoad): work that needs the
    // loaded state of other objects, such as a script asset finding its class.
    virtual void PostLoad() {}

    template <class TransferFunction>
    void Transfer(TransferFunction&) {}

    static const ClassType* GetClassTypeStatic() { return GetObjectClassType(); }
    // The type-tree type name of a persistent pointer to this class.
    static constexpr const char* kPPtrTypeName = "PPtr<Object>";

    // --- Identity and flags ---
    int32_t GetInstanceID() const { return m_InstanceID; }
    MemoryLabel GetMemoryLabel() const { return static_cast<MemoryLabel>(m_Flags & ObjectFlags::kMemLabelMask); }
    uint32_t GetHideFlags() const { return (m_Flags >> ObjectFlags::kHideFlagsShift) & kHideFlagsMask; }
    bool IsPersistent() const { return (m_Flags & ObjectFlags::kPersistentBit) != 0; }
    void SetIsPersistent(bool persistent);
    uint32_t GetRuntimeTypeIndex() const { return m_Flags >> ObjectFlags::kClassIndexShift; }
    uint32_t GetFlagsWord() const { return m_Flags; }
    // The record of the class index in the flags word (null until the object is registered).
    const ClassType* GetTypeFromFlags() const { return GetClassTypeFromRuntimeTypeIndex(GetRuntimeTypeIndex()); }
    // Whether the object is of class type or one derived from it; no virtual call.
    bool IsDerivedFrom(const ClassType* type) const
    {
        return type != nullptr && GetRuntimeTypeIndex() - static_cast<uint32_t>(type->runtimeTypeIndex) <
                                      static_cast<uint32_t>(type->descendantCount);
    }
    template <class T>
    bool Is() const { return IsDerivedFrom(T::GetClassTypeStatic()); }
    // The class's registered name.
    const char* GetClassName() const;
    ClassID GetClassID() const;

    // --- Creation and ids ---
    // Calls the class's factory; null for a null record, a class without factory or a factory
    // that gives null (abstract classes). Id 0: a new run-time id is assigned (mode 0 under the
    // lock, mode 2 the caller holds it). A given id is stored with the class index and entered in
    // the map (mode 0 under the lock, mode 2 without; other modes not at all: the loading thread
    // registers later with RegisterInstanceID). The map's reserved ids -1 and -2 are refused.
    static Object* Produce(const ClassType* type, int32_t instanceID, MemoryLabel label, ObjectCreationMode mode);
    template <class T>
    static T* Produce(MemoryLabel label = MemLabel::BaseObject, ObjectCreationMode mode = kCreateObjectDefault)
    {
        return static_cast<T*>(Produce(T::GetClassTypeStatic(), 0, label, mode));
    }
    // Next id, class index from GetType, map entry; under the object-creation lock.
    static Object* AssignNewInstanceID(Object* object);
    static Object* AssignNewInstanceIDNoLock(Object* object);
    // Enters an object that already has its id (produced on the loading thread); under the lock.
    // False (and an error) when the id is 0 or reserved.
    static bool RegisterInstanceID(Object* object);
    static bool RegisterInstanceIDNoLock(Object* object);
    // A new run-time id from the process counter; no lock, no map entry. Never 0, -1, -2 or positive.
    static int32_t GenerateInstanceID();

    // --- Lookup ---
    // The map's object for the id, or null (null entries count as not loaded). Takes the map's
    // read lock, so it is safe while other threads create objects.
    static Object* IDToPointer(int32_t instanceID);
    // Flags bit 0 clear: PPtr resolution (may load from disk). Set: the map, then the object the
    // persistent manager is loading; never reads anything new.
    static Object* IDToPointerLocked(int32_t instanceID, uint32_t flags);
    static bool IsInstanceIDLoadedOrLoadable(int32_t instanceID);
    // Grows whenever an instance id stops naming the object it named (the object leaves the map,
    // another object takes its id, the map goes): while it is unchanged, every object once found
    // through the map is still what its id names. Any thread may read it.
    static uint64_t GetUnmapCount() { return ObjectModelDetail::gUnmapCount.load(std::memory_order_acquire); }
    // Every id of the array that the map holds is replaced by 0.
    static void ZeroLoadedInstanceIDs(int32_t* instanceIDs, size_t count);
    static void FindAllObjectsOfType(const ClassType* type, dynamic_array<Object*, alignof(Object*)>& result,
                                     bool sortByInstanceID = false);
    static void FindAllObjectIDsOfType(const ClassType* type, dynamic_array<int32_t, alignof(int32_t)>& result,
                                       bool sortByInstanceID = false);
    static size_t GetLoadedObjectCount();
    static constexpr size_t GetOffsetOfInstanceID() { return 8; }

    // --- Deletion ---
    static void Delete(Object* object);
    static void DestroySingleObject(int32_t instanceID);
    // For callers that hold the object-creation lock: no lock, no persistent manager.
    static void DeleteWithoutLock(Object* object);
    // Destructor and free only, for objects unregistered earlier.
    static void FreeWithoutUnregister(Object* object);
    // The first half of a deletion, for callers that hold the object-creation lock and free the
    // object later (the batch deletion): will-destroy events, removal from the instance-id map,
    // MainThreadCleanup, id 0, managed wrapper detached.
    static void UnregisterBeforeDelete(Object* object);

    // --- Events ---
    static void AddEvent(Object* object, ObjectEventCallback callback, void* userData);
    static void RemoveEvent(Object* object, ObjectEventCallback callback, void* userData);
    static bool HasEvent(const Object* object, ObjectEventCallback callback, void* userData);
    static void InvokeEvent(Object* object, int32_t eventKind);

    // --- Managed wrapper ---
    const ScriptingObjectHandle& GetScriptingHandle() const { return m_ScriptingHandle; }
    ScriptingObjectPtr GetCachedScriptingObject() const;
    // Stores an existing weak handle (the scripting layer's form for objects it does not pin).
    void SetWeakScriptingHandle(int64_t handle);

    // --- Process-wide state ---
    // Creates the instance-id map, the event pool and the lock (idempotent); the start-up record
    // runs it. CleanupObjectModel frees the map and the pool.
    static void InitializeObjectModel();
    static void CleanupObjectModel();
    // Only for tests: where the id counter continues (the next id is value - 2, wrapped).
    static void SetInstanceIDCounterForTesting(int64_t value);

protected:
    void SetInstanceID(int32_t id) { m_InstanceID = id; }

private:
    friend struct ObjectInternal;
    int32_t m_InstanceID;
    uint32_t m_Flags;
    ObjectEventEntry* m_EventIndex;
    ScriptingObjectHandle m_ScriptingHandle;
};

// Jobs that read the instance-id map (culling, render-node preparation) run while the main thread
// creates and destroys no objects. Their owner brackets them with Begin/End (any nesting); in builds
// with assertions, entering or erasing a map entry on the main thread in between asserts.
void BeginObjectMapReadingJobs();
void EndObjectMapReadingJobs();
bool AreObjectMapReadingJobsRunning();

// The recursive object-creation lock.
void LockObjectCreation();
void UnlockObjectCreation();
Mutex& GetObjectCreationMutex();
class ObjectCreationAutoLock
{
public:
    ObjectCreationAutoLock() { LockObjectCreation(); }
    ~ObjectCreationAutoLock() { UnlockObjectCreation(); }
    ObjectCreationAutoLock(const ObjectCreationAutoLock&) = delete;
    ObjectCreationAutoLock& operator=(const ObjectCreationAutoLock&) = delete;
};

// Process-wide; physics, animation and validation callbacks set bit 0 while they run.
uint32_t GetDisallowImmediateDestroyFlags();
uint32_t SetDisallowImmediateDestroyFlags(uint32_t flags);   // returns the previous value
class DisallowImmediateDestroyScope
{
public:
    explicit DisallowImmediateDestroyScope(uint32_t flags = 1) : m_Previous(SetDisallowImmediateDestroyFlags(flags)) {}
    ~DisallowImmediateDestroyScope() { SetDisallowImmediateDestroyFlags(m_Previous); }
    DisallowImmediateDestroyScope(const DisallowImmediateDestroyScope&) = delete;
    DisallowImmediateDestroyScope& operator=(const DisallowImmediateDestroyScope&) = delete;

private:
    uint32_t m_Previous;
};

// The start-up record of the object model (creates the map, the pool and the lock).
void RegisterObjectModelInitCleanup();

// Allocates a T with the label and constructs it; the factory behind VEXRA_IMPLEMENT_OBJECT_CLASS.
void* AllocateObjectMemory(size_t size, size_t alignment, MemoryLabel label);
template <class T>
Object* ProduceObjectOfClass(MemoryLabel label, ObjectCreationMode mode)
{
    void* memory = AllocateObjectMemory(sizeof(T), alignof(T), label);
    return memory != nullptr ? new (memory) T(label, mode) : nullptr;
}
// The factory of T; none for a class with pure virtual operations.
template <class T>
constexpr ClassFactoryFunction GetObjectFactory()
{
    if constexpr (std::is_abstract_v<T>)
        return nullptr;
    else
        return &ProduceObjectOfClass<T>;
}

// Declares a class's record, GetType and registration helper (inside the class body).
#define VEXRA_DECLARE_OBJECT_CLASS(ClassName, BaseName)                                                  \
public:                                                                                                  \
    using Super = BaseName;                                                                              \
    static constexpr const char* kPPtrTypeName = "PPtr<" #ClassName ">";                                 \
    static const ClassType* GetClassTypeStatic() { return &ms_ClassType; }                               \
    const ClassType* GetType() const override { return &ms_ClassType; }                                  \
    static ClassRegistration MakeRegistration(ClassID classID, bool isAbstract = false,                  \
                                              const char* classNamespace = "");                          \
    void VirtualTransfer(StreamedBinaryWrite& transfer) override;                                        \
    void VirtualTransfer(StreamedBinaryRead& transfer) override;                                         \
    void VirtualTransfer(RemapPPtrTransfer& transfer) override;                                          \
    void VirtualTransfer(TypeTreeBuilder& transfer) override;                                            \
    void VirtualTransfer(CheckedBinaryReader& transfer) override;                                        \
                                                                                                         \
private:                                                                                                 \
    static ClassType ms_ClassType;

// The class record and registration (in the class's .cpp). Abstract classes get no factory.
#define VEXRA_IMPLEMENT_OBJECT_CLASS(ClassName) VEXRA_IMPLEMENT_OBJECT_CLASS_BELOW(ClassName, Super::GetClassTypeStatic())

// The same, registered below another record than its C++ base's: classes below EditorExtension,
// which adds nothing to Object and has no C++ class of its own, name its record here.
#define VEXRA_IMPLEMENT_OBJECT_CLASS_BELOW(ClassName, BaseRecord) \
    VEXRA_IMPLEMENT_OBJECT_CLASS_REGISTRATION(ClassName, BaseRecord, nullptr, nullptr)

// The same for a class with its own class initialisation and clean-up (static InitializeClass and
// CleanupClass), run by the registry's class passes.
#define VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(ClassName)                                          \
    VEXRA_IMPLEMENT_OBJECT_CLASS_REGISTRATION(ClassName, Super::GetClassTypeStatic(), &ClassName::InitializeClass, \
                                              &ClassName::CleanupClass)

#define VEXRA_IMPLEMENT_OBJECT_CLASS_REGISTRATION(ClassName, BaseRecord, Initialize, Cleanup)           \
    constinit ClassType ClassName::ms_ClassType;                                                         \
    ClassRegistration ClassName::MakeRegistration(ClassID classID, bool isAbstract, const char* ns)      \
    {                                                                                                    \
        ClassRegistration r;                                                                             \
        r.base = (BaseRecord);                                                                           \
        r.factory = isAbstract ? nullptr : GetObjectFactory<ClassName>();                                \
        r.className = #ClassName;                                                                        \
        r.classNamespace = ns;                                                                           \
        r.classID = classID;                                                                             \
        r.size = static_cast<int32_t>(sizeof(ClassName));                                                \
        r.isAbstract = isAbstract;                                                                       \
        r.destination = &ms_ClassType;                                                                   \
        r.initializeClass = (Initialize);                                                                \
        r.cleanupClass = (Cleanup);                                                                      \
        return r;                                                                                        \
    }

// The virtual transfer entries: each calls the class's one Transfer template with its kind. Needs
// the transfer headers included before it (Runtime/Serialize/TransferKinds.h includes them all).
#define VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(ClassName)                                              \
    void ClassName::VirtualTransfer(StreamedBinaryWrite& transfer) { Transfer(transfer); }               \
    void ClassName::VirtualTransfer(StreamedBinaryRead& transfer) { Transfer(transfer); }                \
    void ClassName::VirtualTransfer(RemapPPtrTransfer& transfer) { Transfer(transfer); }                 \
    void ClassName::VirtualTransfer(TypeTreeBuilder& transfer) { Transfer(transfer); }                   \
    void ClassName::VirtualTransfer(CheckedBinaryReader& transfer) { Transfer(transfer); }

// Classes without serialized fields of their own.
#define VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(ClassName)                                        \
    void ClassName::VirtualTransfer(StreamedBinaryWrite& transfer) { Super::VirtualTransfer(transfer); } \
    void ClassName::VirtualTransfer(StreamedBinaryRead& transfer) { Super::VirtualTransfer(transfer); }  \
    void ClassName::VirtualTransfer(RemapPPtrTransfer& transfer) { Super::VirtualTransfer(transfer); }   \
    void ClassName::VirtualTransfer(TypeTreeBuilder& transfer) { Super::VirtualTransfer(transfer); }     \
    void ClassName::VirtualTransfer(CheckedBinaryReader& transfer) { Super::VirtualTransfer(transfer); }
