#pragma once
// The class record of an engine class (its run-time type information) and what a class's
// registration code hands to the type registry.
//
// Each class owns one statically allocated ClassType whose address is the class's identity
// throughout the program; it holds the placeholder content until the class is registered.
// After InitializeTypes, a class and all classes derived from it occupy one contiguous range of
// runtime type indexes: [runtimeTypeIndex, runtimeTypeIndex + descendantCount).
#include <cstdint>

#include "Runtime/Core/Allocator/MemoryLabel.h"

class Object;
using ClassID = int32_t;

// How an object is being created; passed through the factory to the object's constructor.
enum ObjectCreationMode : int32_t
{
    kCreateObjectDefault = 0,             // main thread, instance id assigned under the lock
    kCreateObjectFromNonMainThread = 1,   // loading thread; entered in the id map later
    kCreateObjectDefaultNoLock = 2,       // main thread, the caller already holds the lock
};

using ClassFactoryFunction = Object* (*)(MemoryLabel label, ObjectCreationMode mode);
using ClassCallbackFunction = void (*)();

inline constexpr int32_t kUnassignedRuntimeTypeIndex = static_cast<int32_t>(0x80000000u);
inline constexpr ClassID kUndefinedClassID = -1;
// Pseudo types (value types described by a class record) use fixed ids from here on.
inline constexpr ClassID kFirstPseudoTypeClassID = 100000;

struct ClassType
{
    const ClassType* base = nullptr;
    ClassFactoryFunction factory = nullptr;
    const char* className = "[UNREGISTERED]";
    const char* classNamespace = "";
    ClassID classID = kUndefinedClassID;
    int32_t size = -1;
    int32_t runtimeTypeIndex = kUnassignedRuntimeTypeIndex;
    int32_t descendantCount = 0;
    bool isAbstract = false;
    bool isSealed = false;

    // True when this class is base or derives from it: one subtraction and one comparison.
    // A base without an assigned index (descendantCount 0) matches nothing.
    bool IsDerivedFrom(const ClassType* other) const
    {
        // Unsigned arithmetic: an unassigned index (0x80000000) must not overflow.
        return static_cast<uint32_t>(runtimeTypeIndex) - static_cast<uint32_t>(other->runtimeTypeIndex) <
               static_cast<uint32_t>(other->descendantCount);
    }
};

inline bool IsDerivedFrom(const ClassType* type, const ClassType* base)
{
    return type->IsDerivedFrom(base);
}

struct ClassRegistration
{
    // The ClassType part.
    const ClassType* base = nullptr;
    ClassFactoryFunction factory = nullptr;
    const char* className = "[UNREGISTERED]";
    const char* classNamespace = "";
    ClassID classID = kUndefinedClassID;
    int32_t size = -1;
    int32_t runtimeTypeIndex = kUnassignedRuntimeTypeIndex;
    int32_t descendantCount = 0;
    bool isAbstract = false;
    bool isSealed = false;
    // The class's static record to fill.
    ClassType* destination = nullptr;
    // Optional class callbacks, called per pass in ascending class id.
    ClassCallbackFunction initializeClass = nullptr;
    ClassCallbackFunction postInitializeClass = nullptr;
    ClassCallbackFunction cleanupClass = nullptr;
};

// Process-wide: entry i is the class whose runtimeTypeIndex is i. The object flags word keeps
// the index in bits 21-31, so an object's class is entry (flags >> 21).
inline constexpr int32_t kMaxRuntimeTypeCount = 1024;
struct RuntimeTypeTable
{
    uint32_t count;
    const ClassType* types[kMaxRuntimeTypeCount];
};
extern constinit RuntimeTypeTable gRuntimeTypeTable;

inline const ClassType* GetClassTypeFromRuntimeTypeIndex(uint32_t index)
{
    return index < gRuntimeTypeTable.count ? gRuntimeTypeTable.types[index] : nullptr;
}
