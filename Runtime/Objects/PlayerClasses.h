#pragma once
// The player's class registrations: the pseudo types and the engine classes, registered in this
// order by RegisterPlayerClasses. The lists are data (PlayerClasses.cpp): each class's entry holds
// its id, name, namespace, base class id and flags, and its instance size, factory and class
// callbacks once the class exists.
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
using PlayerClassRegistrationFunction = ClassRegistration (*)(ClassID classID, bool isAbstract,
                                                              const char* classNamespace);

struct PlayerClassEntry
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
    // While null, the class is registered from the entry with a record of this list.
    PlayerClassRegistrationFunction makeRegistration = nullptr;
};

struct PseudoTypeEntry
{
    ClassID classID;
    const char* name;
};

inline constexpr int32_t kPlayerClassCount = 95;    // engine classes besides Object
inline constexpr int32_t kPseudoTypeCount = 12;

// The entries in registration order.
const PlayerClassEntry* GetPlayerClassEntries();
const PseudoTypeEntry* GetPseudoTypeEntries();

// The static record of a player class, pseudo type or Object by id (valid before registration,
// as every class record is); null for ids this program does not know.
ClassType* GetPlayerClassType(ClassID classID);

// The asset bundle (142) lives in an area above the player (Runtime/Files/AssetBundles), which the
// list cannot name: its registration function is set here by the shell (Classes/main.cpp), and by
// the test programs that produce bundles, before the classes are registered. While none is set the
// entry is registered from the list alone (a record of this list, no factory).
void SetAssetBundleClassRegistration(PlayerClassRegistrationFunction makeRegistration);

// The registration of one list entry, as RegisterPlayerClasses passes it to RegisterClass.
ClassRegistration MakePlayerClassRegistration(const PlayerClassEntry& entry);

// Registers the 12 pseudo types, then the 95 engine classes, in list order. Object is
// registered by the registry's start-up record.
void RegisterPlayerClasses(TypeRegistry& registry);
