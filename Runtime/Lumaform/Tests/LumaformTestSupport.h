#pragma once
// Test support of the shader asset area: a registry with the shader classes, byte-level writing and
// reading of any record of the family in both byte orders, a sample parsed form that uses every
// record, and the stored bytes of a shader object with a blob table.
#include <gtest/gtest.h>
#include <cstdint>
#include <vector>

#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Lumaform/SerializedShader.h"
#include "Runtime/Lumaform/Shader.h"

using Bytes = std::vector<uint8_t>;

template <class T>
Bytes WriteRecord(T& record, const char* name = "Base")
{
    dynamic_array<uint8_t> bytes(MemLabel::Serialization);
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite writer;
    writer.Init(kNoTransferOptions);
    writer.SetCacheWriter(cacher);
    writer.Transfer(record, name);
    writer.CompleteWriting();
    return Bytes(bytes.begin(), bytes.end());
}

// Reads the record; answers whether the reader stayed in bounds and used every byte.
template <class T>
bool ReadRecord(const Bytes& bytes, T& record, bool swapped = false, const char* name = "Base")
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    StreamedBinaryRead reader;
    reader.Init(swapped ? kSwapEndianess : kNoTransferOptions, MemLabel::Serialization);
    reader.InitRead(cacher, 0, bytes.size());
    reader.Transfer(record, name);
    const uint64_t end = reader.EndReading();
    return !reader.HasFailed() && end == bytes.size();
}

template <class T>
void BuildRecordTree(T& record, TypeTree& tree)
{
    TypeTreeBuilder builder(tree, kNoTransferOptions);
    builder.Transfer(record, "Base");
}

// Registers the object model's test classes with the text asset and the shader classes.
class LumaformTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};

// A parsed form using every record: two properties, a subshader with tags and LOD, a normal pass
// (state with named values, tags, vertex and fragment programs with parameters of every kind and
// keywords), a grab pass and a used pass; a fallback and a dependency.
SerializedShader MakeSampleParsedForm();

// The stored bytes of a Shader object (name, parsed form, blob table, no dependencies, baked).
Bytes WriteShaderObject(const char* name, SerializedShader& parsed, ShaderBlobTables& tables);
// A blob table of one entry per platform, each LZ4-compressed data.
ShaderBlobTables MakeBlobTables(const std::vector<uint32_t>& platforms, const std::vector<Bytes>& data);
