#pragma once
// The player's class registrations: the pseudo types and the engine classes, registered in this
// order by RegisterPlayerClasses. The lists are data (PlayerClasses.cpp): each class's entry holds
// its id, name, namespace, base class id and flags, and its instance size, factory and class
// callbacks once the class exists (see Runtime/Objects/ClassList.h).
#include <cstdint>

#include "Runtime/Objects/ClassList.h"

class TypeRegistry;

using PlayerClassEntry = ClassListEntry;
using PlayerClassRegistrationFunction = ClassListRegistrationFunction;

inline constexpr int32_t kPlayerClassCount = 106;    // engine classes besides Object
inline constexpr int32_t kPseudoTypeCount = 12;

// The entries in registration order.
const PlayerClassEntry* GetPlayerClassEntries();
const PseudoTypeEntry* GetPseudoTypeEntries();
const ClassList& GetPlayerClassList();

// The static record of a player class, pseudo type or Object by id (valid before registration,
// as every class record is); null for ids this program does not know.
ClassType* GetPlayerClassType(ClassID classID);

// The registration of one list entry, as RegisterPlayerClasses passes it to RegisterClass.
ClassRegistration MakePlayerClassRegistration(const PlayerClassEntry& entry);

// The asset bundle (142) lives in an area above the player (Runtime/AssetBundles), which the
// list cannot name: its registration function is set here by the shell (Classes/main.cpp), and by
// the test programs that produce bundles, before the classes are registered. While none is set the
// entry is registered from the list alone (a record of this list, no factory).
void SetAssetBundleClassRegistration(PlayerClassRegistrationFunction makeRegistration);

// A program's class list over the player's (its `base` is GetPlayerClassList()), set by the shell
// before the engine starts: RegisterPlayerClasses then registers it, the player's rows first, so
// that classes the player's list leaves out (the concrete older particle emitter) can be loaded.
// Null (the default) registers the player's list alone.
void SetPlayerClassListExtension(const ClassList* extension);

// Registers the 12 pseudo types, then the 95 engine classes, in list order, and makes the list the
// object model's current one. Object is registered by the registry's start-up record.
void RegisterPlayerClasses(TypeRegistry& registry);
