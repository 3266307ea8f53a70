#pragma once
// The object model a mesh test or tool program runs with: the object model's test classes and the
// mesh class (43) registered, and a spy device made current.
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialize/CheckedBinaryReader.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"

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

// Reads stored bytes into object through the reader that follows the stored type tree.
inline void ReadObjectBytesChecked(Object& object, const TypeTree& tree, const dynamic_array<uint8_t>& bytes,
                                   TransferOptions options)
{
    MemoryCacheReader cacher(bytes);
    CheckedBinaryReader reader;
    CachedReader& cache = reader.Init(tree.Root(), 0, bytes.size(), options, MemLabel::Test);
    cache.InitRead(cacher, 0, bytes.size());
    ReadObjectChecked(object, reader);
    reader.EndReading();
}

// A value of an old stored form written with its own type tree, then read into object through
// that tree (in the byte order of options); false when the writing failed (nothing read).
template <class T>
bool ReadThroughOwnTypeTree(T& old, Object& object, TransferOptions options)
{
    TypeTree tree;
    GenerateTypeTreeOfValue(old, "Base", tree, options);
    dynamic_array<uint8_t> bytes = dynamic_array<uint8_t>(MemLabel::Test);
    {
        MemoryCacheWriter cacher(bytes);
        StreamedBinaryWrite writer;
        writer.Init(options);
        writer.SetCacheWriter(cacher);
        writer.Transfer(old, "Base");
        if (!writer.CompleteWriting())
            return false;
    }
    ReadObjectBytesChecked(object, tree, bytes, options);
    return true;
}
