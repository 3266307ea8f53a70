#pragma once
// Class lists: the classes a program registers, as data. Each entry holds a class's id, name,
// namespace, base class id and flags, and its instance size, factory and class callbacks once the
// class exists; a pseudo type is an id with a name. The player's class list (Runtime/Player) is one;
// a test program may register a list of its own.
//
// The object model takes the static records of listed classes that have no C++ class here (the
// abstract EditorExtension, the pseudo types of message parameters) from the current list with
// GetClassRecord. RegisterClassList and MakeClassListRegistration make their list the current one,
// before any of its classes registers; while no list is current, GetClassRecord knows only Object.
#include <cstdint>

#include "Runtime/Objects/ClassType.h"

class TypeRegistry;

enum : uint32_t
{
    kClassFlagNone = 0,
    kClassFlagAbstract = 1u << 0,
    kClassFlagSealed = 1u << 1,
};

// A class's own registration function (the one its class declaration provides): fills the
// factory, size, base and record of the class from the id, abstract flag and namespace of its
// list entry.
using ClassListRegistrationFunction = ClassRegistration (*)(ClassID classID, bool isAbstract,
                                                            const char* classNamespace);

struct ClassListEntry
{
    ClassID classID;
    const char* className;
    const char* classNamespace;
    ClassID baseClassID;  // ignored for Object
    uint32_t flags;
    int32_t size = 0;
    ClassFactoryFunction factory = nullptr;
    ClassCallbackFunction initializeClass = nullptr;
    ClassCallbackFunction postInitializeClass = nullptr;
    ClassCallbackFunction cleanupClass = nullptr;
    // Set once the class exists: its registration then comes from the class (its record, base,
    // size and factory); the entry's sealed flag and callbacks are added when the class gives none.
    // While null, the class is registered from the entry with a record of the list.
    ClassListRegistrationFunction makeRegistration = nullptr;
};

struct PseudoTypeEntry
{
    ClassID classID;
    const char* name;
};

struct ClassList
{
    const ClassListEntry* classes;
    int32_t classCount;
    ClassType* classRecords;  // one per class: the records of classes registered from their entry
    const PseudoTypeEntry* pseudoTypes;
    int32_t pseudoTypeCount;
    ClassType* pseudoTypeRecords;  // one per pseudo type
    // A list this one extends (a test program's classes over another area's test list): its
    // entries register first, but for the ids this list names, and its records are found when
    // this list has none for an id.
    const ClassList* base = nullptr;
};

// The static record of a listed class, pseudo type or Object (id 0) by id, valid before
// registration as every class record is; null for ids the list does not hold.
ClassType* FindClassListRecord(const ClassList& list, ClassID classID);

// The registration of one entry, as RegisterClassList passes it to RegisterClass. A class whose
// own registration names another base than its entry is reported as an error.
ClassRegistration MakeClassListRegistration(const ClassList& list, const ClassListEntry& entry);

// Registers the list's pseudo types, then its classes, in list order. Object is registered by the
// registry's start-up record.
void RegisterClassList(TypeRegistry& registry, const ClassList& list);

// FindClassListRecord in the current list.
ClassType* GetClassRecord(ClassID classID);
const ClassList* GetCurrentClassList();
