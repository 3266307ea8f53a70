#pragma once
// The object model as the player's start-up leaves it: the player's classes registered and
// initialised, the instance-id map and the message system. For the tests of areas that build on
// the object model (header only, so any area's test program can use it).
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/PlayerClasses.h"
#include "Runtime/Objects/TypeRegistry.h"

inline void StartPlayerObjectModel()
{
    CleanupMessageSystem();
    TypeRegistryStartup();
    TypeRegistry& registry = *GetTypeRegistry();
    RegisterPlayerClasses(registry);
    InitializeTypes(registry);
    Object::InitializeObjectModel();
    InitializeMessageSystem(&registry);
    CallInitializeClassCallbacks(registry);
    MessageHandler::Get().InitializeClasses();
    CallPostInitializeClassCallbacks(registry);
}

inline void StopPlayerObjectModel()
{
    CallCleanupClassCallbacks(*GetTypeRegistry());
    CleanupMessageSystem();
    TypeRegistryCleanup();
}
