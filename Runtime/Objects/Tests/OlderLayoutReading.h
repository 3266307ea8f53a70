#pragma once
// Reads an object as a file of an older layout would give it: a layout record (a struct with the
// older fields, its version and the class's type name) is written with the stream writer, and the
// object reads those bytes against the record's type tree through the checked reader.
//
//     struct SourceV1 { float volume; static const char* GetTypeString() { return "AudioSource"; }
//                       template <class T> void Transfer(T& t) { t.SetVersion(1); t.Transfer(volume, "m_Volume"); } };
//     ReadOlderLayout(layout, *source);
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Serialize/CheckedBinaryReader.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"

// False when the checked reader failed.
template <class Layout>
bool ReadOlderLayout(Layout& layout, Object& target)
{
    TypeTree tree;
    GenerateTypeTreeOfValue(layout, "Base", tree);
    dynamic_array<uint8_t> bytes(MemLabel::Serialization);
    {
        MemoryCacheWriter cacher(bytes);
        StreamedBinaryWrite writer;
        writer.Init(kNoTransferOptions);
        writer.SetCacheWriter(cacher);
        layout.Transfer(writer);
        writer.CompleteWriting();
    }
    MemoryCacheReader cacher(bytes);
    CheckedBinaryReader reader;
    CachedReader& cache = reader.Init(tree.Root(), 0, bytes.size(), kNoTransferOptions, MemLabel::BaseObject);
    cache.InitRead(cacher, 0, bytes.size());
    ReadObjectChecked(target, reader);
    reader.EndReading();
    return !reader.HasFailed();
}
