/*
 * Runs an object's own VirtualTransfer under a "Base" root, either to record its layout in a type
 * tree or to read it from a checked reader. It also supplies the converter that turns stored class
 * ids into type pointers.
 */
#include "Runtime/Objects/ObjectTransfer.h"

#include <cstring>

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialize/CheckedBinaryReader.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"

void GenerateTypeTree(Object& object, TypeTree& tree, TransferOptions options)
{
    tree.Reset();
    TypeTreeBuilder builder(tree, options);
    const ClassType* type = object.GetType();
    // An object without a type, or with a size that is not positive, gets an empty range.
    builder.SetObjectRange(&object, type != nullptr && type->size > 0 ? static_cast<size_t>(type->size) : 0);
    // The root: "Base" of the class's type.
    builder.BeginTransfer("Base", object.GetClassName(), nullptr, kNoTransferFlags);
    object.VirtualTransfer(builder);
    builder.EndTransfer();
}

void ReadObjectChecked(Object& object, CheckedBinaryReader& reader)
{
    // An absent root leaves the object unchanged, and EndTransfer is skipped as nothing was begun.
    if (reader.BeginTransfer("Base", object.GetClassName(), nullptr, true) == kFieldAbsent)
        return;
    object.VirtualTransfer(reader);
    reader.EndTransfer();
}

namespace
{
// A stored class id to the engine type record (a placeholder record for unregistered ids).
bool ConvertClassIDToType(void* data, CheckedBinaryReader& reader)
{
    uint64_t value = 0;
    uint64_t allBits = 0;
    if (!ReadCurrentStoredInteger(reader, value, allBits))
        return false;
    const ClassType* type = nullptr;
    // The value is null only when all bits of the stored width are set: 0xFFFF with allBits 0xFFFF
    // gives null, while 5 is looked up.
    if ((value & allBits) != allBits)
    {
        const ClassID id = static_cast<ClassID>(value);
        type = FindTypeByClassID(id);
        if (type == nullptr)
            type = FindOrCreateTypeByClassID(id);
    }
    std::memcpy(data, &type, sizeof(type));
    return true;
}
}  // namespace

void RegisterClassTypeConverters()
{
    for (const char* stored : {"SInt16", "UInt16", "int", "unsigned int"})
        RegisterConverter(stored, "Type*", &ConvertClassIDToType);
}
