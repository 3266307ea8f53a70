#pragma once
// Our own writer of serialized files, for tests, fixtures and the sample bundle (the player only
// reads them). It writes every format version from 5 to 17 in either byte order, with or without
// type trees, from engine objects (through their transfer functions) or from raw objects whose
// fields are described one by one (RawObjectBuilder, used for fixtures of old layouts).
//
//     SerializedFileWriter writer({.version = 17, .bigEndian = true});
//     writer.AddObject(1, *gameObject);
//     writer.AddExternalReference("library/other.assets");
//     writer.WriteToFile("out.assets");
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializationConstants.h"
#include "Runtime/Serialize/TypeTree.h"

class Object;

// Builds the bytes (native order) and the type tree of an object field by field.
class RawObjectBuilder
{
public:
    explicit RawObjectBuilder(const char* className);
    RawObjectBuilder(const RawObjectBuilder&) = delete;
    RawObjectBuilder& operator=(const RawObjectBuilder&) = delete;

    RawObjectBuilder& Bool(const char* name, bool value);
    RawObjectBuilder& UInt8(const char* name, uint8_t value);
    RawObjectBuilder& SInt16(const char* name, int16_t value);
    RawObjectBuilder& UInt16(const char* name, uint16_t value);
    RawObjectBuilder& Int(const char* name, int32_t value);
    RawObjectBuilder& UInt(const char* name, uint32_t value);
    RawObjectBuilder& SInt64(const char* name, int64_t value);
    RawObjectBuilder& UInt64(const char* name, uint64_t value);
    RawObjectBuilder& Float(const char* name, float value);
    RawObjectBuilder& Double(const char* name, double value);
    RawObjectBuilder& String(const char* name, const char* value);
    RawObjectBuilder& PPtr(const char* name, const char* typeName, int32_t fileID, int64_t pathID);
    RawObjectBuilder& IntArray(const char* name, const int32_t* values, size_t count);
    // An array of count strings (each stored as a string field is, aligned to 4).
    RawObjectBuilder& StringArray(const char* name, const char* const* values, size_t count);
    // An array of elementType (a struct) with no elements.
    RawObjectBuilder& EmptyArray(const char* name, const char* elementType);
    // An array of count elementType structs: fill adds the fields of element index (the same
    // fields for every element; each element's bytes must end on a multiple of 4).
    using ElementFiller = void (*)(RawObjectBuilder& element, size_t index, const void* context);
    RawObjectBuilder& StructArray(const char* name, const char* elementType, size_t count, ElementFiller fill,
                                  const void* context);
    // The fields added until the matching EndStruct are those of a struct field of the type.
    RawObjectBuilder& BeginStruct(const char* type, const char* name);
    RawObjectBuilder& EndStruct();
    // The stream is aligned to 4 after the last field (of the open struct, or of the object).
    RawObjectBuilder& Align();
    // Sets the layout version of the root.
    RawObjectBuilder& Version(int16_t version);

    const TypeTree& GetTree() const { return m_Tree; }
    const dynamic_array<uint8_t>& GetBytes() const { return m_Bytes; }

private:
    TypeTreeIterator AddNode(TypeTreeIterator parent, const char* type, const char* name, int32_t size, uint32_t flags = 0);
    template <class T>
    RawObjectBuilder& Basic(const char* type, const char* name, T value);
    void Append(const void* data, size_t size);

    // The open struct's node, or the root.
    TypeTreeIterator Current();
    // Marks the open struct and its parents as having an aligned child.
    void MarkAligned();

    TypeTree m_Tree;
    dynamic_array<uint8_t> m_Bytes;
    int32_t m_NextIndex = 1;
    dynamic_array<TypeTreeIterator> m_Open{MemLabel::Serialization};
};

// Reverses the byte order of object data laid out by the tree: native to the other order, or the
// other order back to native (the direction says in which order the arrays' counts are read).
// False when the data does not match the tree.
enum class SwapDirection
{
    kFromNative,
    kToNative,
};
bool SwapObjectDataByTypeTree(uint8_t* data, size_t size, const TypeTree& tree,
                              SwapDirection direction = SwapDirection::kFromNative);

struct SerializedFileWriterOptions
{
    uint32_t version = kSerializedFileNewestVersion;
    bool bigEndian = false;
    bool typeTrees = true;
    int32_t targetPlatform = kPlayerBuildTarget;
    const char* engineVersion = kEngineVersionString;
};

class SerializedFileWriter
{
public:
    explicit SerializedFileWriter(const SerializedFileWriterOptions& options);
    ~SerializedFileWriter();
    SerializedFileWriter(const SerializedFileWriter&) = delete;
    SerializedFileWriter& operator=(const SerializedFileWriter&) = delete;

    // An engine object, written through its transfer function; its persistent pointers are stored
    // as file identifiers (objects of this writer and those given to MapInstanceID; others null).
    void AddObject(int64_t pathID, Object& object, int16_t scriptTypeIndex = -1);
    // A raw object of a class id with its bytes in native order and its layout.
    void AddRawObject(int64_t pathID, int32_t classID, const RawObjectBuilder& raw, int16_t scriptTypeIndex = -1);
    void AddRawObject(int64_t pathID, int32_t classID, const TypeTree& tree, const void* bytes, size_t size,
                      int16_t scriptTypeIndex = -1, uint8_t stripped = 0);
    // Returns the file index (1-based) of the reference.
    int32_t AddExternalReference(const char* pathName, const uint32_t guid[4] = nullptr, int32_t type = 0);
    // Returns the script type's index (what an object of that script passes as its scriptTypeIndex).
    int16_t AddScriptType(int32_t fileIndex, int64_t localID);
    // Objects outside this file that persistent pointers may name.
    void MapInstanceID(int32_t instanceID, int32_t fileIndex, int64_t pathID);

    bool WriteToMemory(dynamic_array<uint8_t>& out);
    bool WriteToFile(const core::string& path);

    // Used by the writer's transfers.
    bool LookupInstanceID(int32_t instanceID, int32_t& fileIndex, int64_t& pathID) const;

private:
    struct PendingObject;
    struct PendingType;
    struct External
    {
        core::string path;
        uint32_t guid[4];
        int32_t type;
    };

    SerializedFileWriterOptions m_Options;
    std::vector<PendingObject*> m_Objects;
    std::vector<External> m_Externals;
    std::vector<std::pair<int32_t, int64_t>> m_ScriptTypes;
    // Instance id to (file index, path id); the first mapping of an id holds (a scene names every
    // object of its file and of its shared files, so a lookup a pointer must not walk them all).
    std::unordered_map<int32_t, std::pair<int32_t, int64_t>> m_InstanceIDs;
};
