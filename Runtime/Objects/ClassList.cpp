/*
 * Turns class list data into registry calls and answers lookups of class records by id.
 * Registration walks a chain of lists from the deepest base up to the list passed in, turning each
 * entry into a ClassRegistration that comes either from the class's own function or from the
 * entry's fields. Lookups walk the same chain the other way, so an extending list is asked before
 * its base. Both share one atomic pointer to the current list, which has to be set before a
 * class's own registration function runs, because that function resolves its base class through
 * it.
 */
#include "Runtime/Objects/ClassList.h"

#include <atomic>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
// Only the address is kept, so a list made current has to stay alive as long as lookups may run.
// Constant initialization makes the pointer null before any dynamic initializer can read it.
constinit std::atomic<const ClassList*> gCurrentList{nullptr};

void MakeCurrent(const ClassList& list)
{
    // Pairs with the acquire loads below: a thread that sees the new pointer also sees the list
    // contents written before this store.
    gCurrentList.store(&list, std::memory_order_release);
}

int32_t IndexOfClass(const ClassList& list, ClassID classID)
{
    // A linear scan in which the first match wins, so of two entries with the same id in one list
    // the later one is not found here.
    for (int32_t i = 0; i < list.classCount; ++i)
        if (list.classes[i].classID == classID)
            return i;
    return -1;
}

// Whether a list from top down to (not including) base names the id.
bool ExtensionNamesClass(const ClassList* top, const ClassList& base, ClassID classID)
{
    // With list T extending B, checking an entry of B looks at T only. Checking an entry of T ends
    // at once, since top is then base itself, so the top list's own entries are not skipped.
    for (const ClassList* l = top; l != nullptr && l != &base; l = l->base)
        if (IndexOfClass(*l, classID) >= 0)
            return true;
    return false;
}

ClassType* RecordOfEntry(const ClassList& list, int32_t index)
{
    const ClassListEntry& entry = list.classes[index];
    // The record belongs to the class in this case, so its registration function is called just to
    // read the destination. The list's slot at this index stays unused.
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
    for (const ClassList* l = &list; l != nullptr; l = l->base)
    {
        // Compares record addresses, which identify classes even while the records still hold
        // their placeholder names.
        for (int32_t i = 0; i < l->classCount; ++i)
            if (RecordOfEntry(*l, i) == record)
                return l->classes[i].className;
        for (int32_t i = 0; i < l->pseudoTypeCount; ++i)
            if (&l->pseudoTypeRecords[i] == record)
                return l->pseudoTypes[i].name;
    }
    return record->className != nullptr ? record->className : "(unknown)";
}

// Registers the list's pseudo types and classes, those of its base first; the entries of the
// lists from top down to this one replace this list's entries of the same id.
void RegisterWithBases(TypeRegistry& registry, const ClassList& list, const ClassList* top)
{
    // Bases go first, so the lists register from the deepest one up to top.
    if (list.base != nullptr)
        RegisterWithBases(registry, *list.base, top);
    for (int32_t i = 0; i < list.pseudoTypeCount; ++i)
        RegisterPseudoType(registry, list.pseudoTypes[i].classID, &list.pseudoTypeRecords[i], list.pseudoTypes[i].name,
                           "");
    // A skipped entry is not lost: the list that names the same id registers its own version when
    // the recursion returns to it.
    for (int32_t i = 0; i < list.classCount; ++i)
        if (!ExtensionNamesClass(top, list, list.classes[i].classID))
            RegisterClass(registry, MakeClassListRegistration(list, list.classes[i]));
}
}  // namespace

ClassType* FindClassListRecord(const ClassList& list, ClassID classID)
{
    if (classID == 0)
        return GetObjectClassType();
    for (const ClassList* l = &list; l != nullptr; l = l->base)
    {
        // Within one list classes are tried before pseudo types, and a whole list before its base,
        // so an extending list's entry hides the base's entry of the same id.
        const int32_t index = IndexOfClass(*l, classID);
        if (index >= 0)
            return RecordOfEntry(*l, index);
        for (int32_t i = 0; i < l->pseudoTypeCount; ++i)
            if (l->pseudoTypes[i].classID == classID)
                return &l->pseudoTypeRecords[i];
    }
    return nullptr;
}

ClassRegistration MakeClassListRegistration(const ClassList& list, const ClassListEntry& entry)
{
    // The class's own registration takes its base from the current list.
    MakeCurrent(list);
    const bool isAbstract = (entry.flags & kClassFlagAbstract) != 0;
    const bool isSealed = (entry.flags & kClassFlagSealed) != 0;
    // Null when neither this list nor its bases hold the base id.
    const ClassType* listedBase = FindClassListRecord(list, entry.baseClassID);
    ClassRegistration registration;
    if (entry.makeRegistration != nullptr)
    {
        registration = entry.makeRegistration(entry.classID, isAbstract, entry.classNamespace);
        registration.isSealed = registration.isSealed || isSealed;
        // Callbacks are taken as a set. If the class supplies even one of the three, the entry's
        // callbacks are ignored, so the two sources are not mixed.
        if (registration.initializeClass == nullptr && registration.postInitializeClass == nullptr &&
            registration.cleanupClass == nullptr)
        {
            registration.initializeClass = entry.initializeClass;
            registration.postInitializeClass = entry.postInitializeClass;
            registration.cleanupClass = entry.cleanupClass;
        }
        // The mismatch is only reported; the registration goes on with the base the class itself
        // names.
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
    // Needed before the call as well, because pseudo types register before any class entry has
    // made its list current.
    MakeCurrent(list);
    RegisterWithBases(registry, list, &list);
    // A base's entries made their own list current while they registered.
    MakeCurrent(list);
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
