#pragma once
// The process-wide class registry: every engine class registers once at start-up with its
// persistent class id, name, namespace, base, size, factory, flags and class callbacks.
// InitializeTypes then numbers the class tree depth-first (see ClassType.h).
//
// Registration, InitializeTypes and the callback passes run on the main thread; afterwards the
// lookups are lock-free reads from any thread. FindOrCreateTypeByClassID may also be called from
// the loading thread: its placeholder records sit behind the registry's reader-writer lock.
#include <cstddef>
#include <cstdint>

#include "Runtime/Objects/ClassType.h"

class TypeRegistry;
template <class T, size_t Align>
class dynamic_array;

// Mode values of FindTypeByName.
enum TypeNameLookupMode : int32_t
{
    kTypeNameExact = 0,
    kTypeNameIgnoreCase = 1,
};

void CreateTypeRegistry();
void DestroyTypeRegistry();
TypeRegistry* GetTypeRegistry();

void RegisterClass(TypeRegistry& registry, const ClassRegistration& registration);
void RegisterPseudoType(TypeRegistry& registry, ClassID classID, ClassType* destination, const char* name,
                        const char* classNamespace);

// The registered record of an id, or null. Callers treat -1 as no class before asking.
const ClassType* FindTypeByClassID(ClassID classID);
// The placeholder record of an id no class registered (made on first request, then shared).
// Ask FindTypeByClassID first. The empty-key id -1 and the id INT32_MIN give null.
const ClassType* FindOrCreateTypeByClassID(ClassID classID);
// Mode 1 compares ignoring ASCII case, any other mode exactly. Null when nothing matches.
const ClassType* FindTypeByName(const char* name, int32_t mode = kTypeNameExact);
// Appends the class and its descendants, in runtime-index order (abstract ones skipped when
// onlyNonAbstract is set).
void FindAllDerivedClasses(const ClassType* type, dynamic_array<const ClassType*, alignof(const ClassType*)>& result,
                           bool onlyNonAbstract);

// Builds the class tree, numbers it and fills gRuntimeTypeTable. Once, after all registrations.
void InitializeTypes(TypeRegistry& registry);

void CallInitializeClassCallbacks(TypeRegistry& registry);
void CallPostInitializeClassCallbacks(TypeRegistry& registry);
void CallCleanupClassCallbacks(TypeRegistry& registry);

// Number of classes in the class-id map (registered ids).
int32_t GetRegisteredClassCount(const TypeRegistry& registry);

// The Object record, and the start-up record of order 0 that creates the registry and registers
// Object (its clean-up destroys the registry).
ClassType* GetObjectClassType();
void TypeRegistryStartup(void* userData = nullptr);
void TypeRegistryCleanup(void* userData = nullptr);
void RegisterTypeRegistryInitCleanup();
