#include "Runtime/Objects/ClassList.h"

#include <atomic>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
constinit std::atomic<const ClassList*> gCurrentList{nullptr};

void MakeCurrent(const ClassList& list)
{
    gCurrentList.store(&list, std::memory_order_release);
}

int32_t IndexOfClass(const ClassList& list, ClassID classID)
{
    for (int32_t i = 0; i < list.classCount; ++i)
        if (list.classes[i].classID == classID)
            return i;
    return -1;
}

ClassType* RecordOfEntry(const ClassList& list, int32_t index)
{
    const ClassListEntry& entry = list.classes[index];
    if (entry.makeRegistration != nullptr)
        return entry.makeRegistration(entry.classID, (entry.flags & kClassFlagAbstract) != 0, entry.classNamespace)
            .destination;
    return &list.classRecords[index];
}

// A record's name for reports, from the class list, so that records of classes not registered yet
// are named too.
const char* NameOfRecord(const ClassList& list, const ClassType* record)
{
    if (record == nullptr)
        return "(none)";
    if (record == GetObjectClassType())
        return "Object";
    for (int32_t i = 0; i < list.classCount; ++i)
        if (RecordOfEntry(list, i) == record)
            return list.classes[i].className;
    for (int32_t i = 0; i < list.pseudoTypeCount; ++i)
        if (&list.pseudoTypeRecords[i] == record)
            return list.pseudoTypes[i].name;
    return record->className != nullptr ? record->className : "(unknown)";
}
}  // namespace

ClassType* FindClassListRecord(const ClassList& list, ClassID classID)
{
    if (classID == 0)
        return GetObjectClassType();
    const int32_t index = IndexOfClass(list, classID);
    if (index >= 0)
        return RecordOfEntry(list, index);
    for (int32_t i = 0; i < list.pseudoTypeCount; ++i)
        if (list.pseudoTypes[i].classID == classID)
            return &list.pseudoTypeRecords[i];
    return nullptr;
}

ClassRegistration MakeClassListRegistration(const ClassList& list, const ClassListEntry& entry)
{
    // The class's own registration takes its base from the current list.
    MakeCurrent(list);
    const bool isAbstract = (entry.flags & kClassFlagAbstract) != 0;
    const bool isSealed = (entry.flags & kClassFlagSealed) != 0;
    const ClassType* listedBase = FindClassListRecord(list, entry.baseClassID);
    ClassRegistration registration;
    if (entry.makeRegistration != nullptr)
    {
        registration = entry.makeRegistration(entry.classID, isAbstract, entry.classNamespace);
        registration.isSealed = registration.isSealed || isSealed;
        if (registration.initializeClass == nullptr && registration.postInitializeClass == nullptr &&
            registration.cleanupClass == nullptr)
        {
            registration.initializeClass = entry.initializeClass;
            registration.postInitializeClass = entry.postInitializeClass;
            registration.cleanupClass = entry.cleanupClass;
        }
        if (registration.base != listedBase)
        {
            const core::string message =
                Format("The base class of %s is %s in the class list but %s in its registration.", entry.className,
                       NameOfRecord(list, listedBase), NameOfRecord(list, registration.base));
            ReportMessage(message.c_str(), 0, __FILE__, __LINE__, kLogModeError, 0);
        }
        return registration;
    }
    registration.base = listedBase;
    registration.factory = entry.factory;
    registration.className = entry.className;
    registration.classNamespace = entry.classNamespace;
    registration.classID = entry.classID;
    registration.size = entry.size;
    registration.isAbstract = isAbstract;
    registration.isSealed = isSealed;
    // Only entries of the list have a record here; another entry gets none and is refused.
    const int32_t index = IndexOfClass(list, entry.classID);
    registration.destination = index >= 0 ? &list.classRecords[index] : nullptr;
    registration.initializeClass = entry.initializeClass;
    registration.postInitializeClass = entry.postInitializeClass;
    registration.cleanupClass = entry.cleanupClass;
    return registration;
}

void RegisterClassList(TypeRegistry& registry, const ClassList& list)
{
    MakeCurrent(list);
    for (int32_t i = 0; i < list.pseudoTypeCount; ++i)
        RegisterPseudoType(registry, list.pseudoTypes[i].classID, &list.pseudoTypeRecords[i], list.pseudoTypes[i].name,
                           "");
    for (int32_t i = 0; i < list.classCount; ++i)
        RegisterClass(registry, MakeClassListRegistration(list, list.classes[i]));
}

ClassType* GetClassRecord(ClassID classID)
{
    const ClassList* list = gCurrentList.load(std::memory_order_acquire);
    if (list == nullptr)
        return classID == 0 ? GetObjectClassType() : nullptr;
    return FindClassListRecord(*list, classID);
}

const ClassList* GetCurrentClassList()
{
    return gCurrentList.load(std::memory_order_acquire);
}
