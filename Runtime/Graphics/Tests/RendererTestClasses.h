#pragma once
// The object model for renderer tests and benchmarks: the object-model test list with its renderer
// entry made by the renderer class, started as the player's start-up does (classes initialised,
// messages numbered, post-initialisation run) with the caller's classes registered too.
#include <initializer_list>

#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/TypeRegistry.h"

inline const ClassList& GetRendererTestClassList()
{
    static ClassListEntry entries[kObjectModelTestClassCount];
    static ClassType records[kObjectModelTestClassCount];
    static ClassList list;
    for (int32_t i = 0; i < kObjectModelTestClassCount; ++i)
    {
        entries[i] = kObjectModelTestClasses[i];
        if (entries[i].classID == Renderer::GetClassIDStatic())
            entries[i].makeRegistration = &Renderer::MakeRegistration;
    }
    list = GetObjectModelTestClassList();
    list.classes = entries;
    list.classRecords = records;
    return list;
}

inline void StartRendererObjectModel(std::initializer_list<ClassRegistration> classes)
{
    CleanupMessageSystem();
    TypeRegistryStartup();
    TypeRegistry& registry = *GetTypeRegistry();
    RegisterClassList(registry, GetRendererTestClassList());
    for (const ClassRegistration& registration : classes)
        RegisterClass(registry, registration);
    InitializeTypes(registry);
    Object::InitializeObjectModel();
    InitializeMessageSystem(&registry);
    CallInitializeClassCallbacks(registry);
    MessageHandler::Get().InitializeClasses();
    CallPostInitializeClassCallbacks(registry);
}

inline void StopRendererObjectModel()
{
    CallCleanupClassCallbacks(*GetTypeRegistry());
    CleanupMessageSystem();
    TypeRegistryCleanup();
}
