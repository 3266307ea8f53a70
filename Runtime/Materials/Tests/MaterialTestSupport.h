#pragma once
// Test support of the materials: the object model's test classes with the material class in its
// entry, and a material's stored bytes written and read with the plain stream kinds.
#include <cstdint>
#include <vector>

#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Materials/Material.h"

using Bytes = std::vector<uint8_t>;

inline const ClassList& ClassesWithMaterial()
{
    static std::vector<ClassListEntry> entries(kObjectModelTestClasses, kObjectModelTestClasses + kObjectModelTestClassCount);
    static ClassType records[kObjectModelTestClassCount];
    static ClassType pseudoRecords[kObjectModelTestPseudoTypeCount];
    for (ClassListEntry& entry : entries)
        if (entry.classID == 21)
            entry.makeRegistration = &Material::MakeRegistration;
    static const ClassList list = {entries.data(), kObjectModelTestClassCount, records, kObjectModelTestPseudoTypes,
                                   kObjectModelTestPseudoTypeCount, pseudoRecords};
    return list;
}

inline Bytes WriteObject(Object& object)
{
    dynamic_array<uint8_t> bytes(MemLabel::Serialization);
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite writer;
    writer.Init(kNoTransferOptions);
    writer.SetCacheWriter(cacher);
    object.VirtualTransfer(writer);
    writer.CompleteWriting();
    return Bytes(bytes.begin(), bytes.end());
}

// Reads with the plain reader; false when the reader left the bytes.
inline bool ReadObject(Object& object, const Bytes& bytes)
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    StreamedBinaryRead reader;
    reader.Init(kNoTransferOptions, MemLabel::Material);
    reader.InitRead(cacher, 0, bytes.size());
    object.VirtualTransfer(reader);
    reader.EndReading();
    return !reader.HasFailed();
}
