#pragma once
// The object model a mesh test or tool program runs with: the object model's test classes and the
// mesh class (43) registered, and a spy device made current.
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/TypeRegistry.h"

inline void StartMeshObjectModel(GfxDevice& device)
{
    TypeRegistryStartup();
    RegisterClassList(*GetTypeRegistry(), GetObjectModelTestClassList());
    RegisterClass(*GetTypeRegistry(), Mesh::MakeRegistration(43));
    InitializeTypes(*GetTypeRegistry());
    Object::InitializeObjectModel();
    SetGfxDevice(&device);
}

inline void StopMeshObjectModel()
{
    SetGfxDevice(nullptr);
    TypeRegistryCleanup();
}
