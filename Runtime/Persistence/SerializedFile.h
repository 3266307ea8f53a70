#pragma once
// SerializedFile: the reader of one serialized file (format versions up to 17, both byte orders,
// with or without type trees). InitializeRead parses the 20-byte big-endian header and the whole
// metadata block (engine version, build target, stored types with their type trees, the object
// table, script types and external references); ReadObject then fills engine objects from their
// bytes with the plain, the byte-swapping or the checked reader, chosen per stored type.
//
// Every count, size and offset of the file is bounded by the bytes that remain before it drives an
// allocation or a loop; a corrupt file gives open result -1 (or the corrupt-file report of the
// cached reader for bad object data), never a crash. An object whose stored type tree names
// another class than its stored class id is refused when the file opens (an error naming the
// file, the path id and both classes): the file reads as if it did not hold it (HasObject,
// GetClassOfObject, GetObjectProductionInfo, CollectObjectIds and ReadObject skip it; FindEntry
// and the object table still list it, for the dump).
#include <atomic>
#include <cstdint>
#include <deque>

#include "Runtime/Core/Allocator/MemoryLabel.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Objects/ClassType.h"
#include "Runtime/Serialize/TypeTree.h"

class Object;
class CacheReaderBase;
class FileCacherRead;

// Open results of SerializedFile::InitializeRead.
enum : int
{
    kSerializedFileOpened = 0,
    kSerializedFileInvalid = -1,
    kSerializedFileTooNew = 1,
    kSerializedFileTooLarge = 2,
};

struct StoredType
{
    const ClassType* type = nullptr;
    int32_t classID = -1;  // as stored (after the pre-16 script mapping)
    uint32_t scriptID[4] = {};
    uint32_t typeHash[4] = {};
    uint8_t stripped = 0;
    uint8_t compare = 1;
    int16_t scriptTypeIndex = -1;
    TypeTree* tree = nullptr;
    int layoutState = -1;  // -1 not compared, 0 equal to the running layout, 1 differs
    // Stored under another class id by the reader (an old id mapped to its successor): its tree
    // keeps the old class's name.
    bool renamed = false;
    // Its tree is the layout of another class than the one its id names: its objects are refused.
    bool refused = false;
};

struct ObjectEntry
{
    int64_t pathID;
    uint32_t byteStart;  // from the start of the file (data offset added)
    uint32_t byteSize;
    uint32_t typeIndex;
};

struct ScriptTypeReference
{
    int32_t fileIndex;
    int64_t localID;
};

struct FileIdentifier
{
    core::string pathName;
    int32_t type = 0;
    uint32_t guid[4] = {};
};

// A whole side file held in memory.
class ResourceImage
{
public:
    ResourceImage(const core::string& path, MemoryLabel label = MemLabel::Resource);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;
    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetSize() const { return m_Size; }

private:
    MemoryLabel m_Label;
    uint8_t* m_Data = nullptr;
    uint32_t m_Size = 0;
};

inline constexpr int kResourceImageCount = 3;

class SerializedFile
{
public:
    struct ReadResult
    {
        const TypeTree* storedTree = nullptr;
        bool checked = false;
    };
    struct ProductionInfo
    {
        const ClassType* type = nullptr;
        ScriptTypeReference script{-1, 0};
        MemoryLabel label = MemLabel::BaseObject;
    };

    explicit SerializedFile(MemoryLabel label = MemLabel::Serialization);

    // Opens the file (the images are adopted; any may be null). length 0xFFFFFFFF: the whole file.
    int InitializeRead(const core::string& path, ResourceImage* images[kResourceImageCount], uint32_t cacheBlockSize,
                       bool readAhead, uint32_t options, uint32_t baseOffset, uint32_t length);

    // Fills the object from its stored bytes. An unknown path id leaves it untouched.
    ReadResult ReadObject(int64_t pathID, int readMode, bool persistent, Object& object);
    bool HasObject(int64_t pathID) const { return FindReadableEntry(pathID) != nullptr; }
    const ClassType* GetClassOfObject(int64_t pathID) const;
    bool GetObjectProductionInfo(int64_t pathID, ProductionInfo& info) const;
    // Path ids of every object whose class can be produced, in table order.
    void CollectObjectIds(dynamic_array<int64_t>& out) const;
    int64_t GetHighestObjectId() const { return m_Objects.empty() ? 0 : m_Objects.back().pathID; }
    void AddExternalReference(const FileIdentifier& identifier);

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_acq_rel); }
    // Destroys the file at the last release.
    void Release();

    // Accessors.
    uint32_t GetFormatVersion() const { return m_Version; }
    bool IsSwapped() const { return m_Swap; }
    bool HasTypeTrees() const { return m_HasTypeTrees; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    uint32_t GetOptions() const { return m_Options; }
    const core::string& GetEngineVersion() const { return m_EngineVersion; }
    const dynamic_array<StoredType>& GetStoredTypes() const { return m_Types; }
    const dynamic_array<ObjectEntry>& GetObjects() const { return m_Objects; }
    const dynamic_array<ScriptTypeReference>& GetScriptTypes() const { return m_ScriptTypes; }
    size_t GetExternalCount() const { return m_Externals.size(); }
    const FileIdentifier& GetExternal(size_t index) const { return m_Externals[index]; }
    core::string GetPath() const;
    uint32_t GetDataOffset() const { return m_DataOffset; }
    void SetExternalStream(bool value) { m_IsExternalStream = value; }
    bool IsExternalStream() const { return m_IsExternalStream; }
    void SetObjectMemoryLabel(MemoryLabel label) { m_ObjectLabel = label; }
    const ObjectEntry* FindEntry(int64_t pathID) const;

    // Files are destroyed through Release.
    ~SerializedFile();

private:
    struct MetadataCursor;
    int ReadHeader();
    bool ReadMetadata(const uint8_t* begin, const uint8_t* end);
    bool ReadStoredType(MetadataCursor& cursor, StoredType& type);
    int FindOrAddStoredType(int32_t classID, uint8_t stripped, int16_t scriptTypeIndex, int baseTypeIndex);
    bool ExtractScriptTypeIndex(ObjectEntry& entry, uint32_t dataOffset, int16_t& scriptTypeIndex);
    void RemapClasses();
    void RefuseTypesOfOtherClasses();
    const ObjectEntry* FindReadableEntry(int64_t pathID) const;
    void ReportLayoutMismatch(uint32_t storedSize, uint64_t bytesRead, Object& object);

    MemoryLabel m_Label;
    MemoryLabel m_ObjectLabel = MemLabel::BaseObject;
    dynamic_array<StoredType> m_Types;
    dynamic_array<ObjectEntry> m_Objects;
    dynamic_array<ScriptTypeReference> m_ScriptTypes;
    std::deque<FileIdentifier> m_Externals;  // chunked: entries never move
    core::string m_EngineVersion;
    uint32_t m_BaseOffset = 0;
    uint64_t m_StreamLength = 0;
    uint32_t m_Version = 0;
    uint32_t m_DataOffset = 0;
    uint64_t m_ObjectLimitForParse = 0;
    bool m_Swap = false;
    bool m_HasTypeTrees = false;
    uint32_t m_Options = 0;
    int32_t m_TargetPlatform = -2;
    FileCacherRead* m_Cacher = nullptr;
    ResourceImage* m_Images[kResourceImageCount] = {};
    bool m_IsExternalStream = false;
    std::atomic<int> m_RefCount{1};
};

// Creates a file in the label (reference count 1).
SerializedFile* CreateSerializedFile(MemoryLabel label = MemLabel::Serialization);
