/*
 * Parses one serialized file and reads single objects out of it. InitializeRead opens the file
 * through a cacher, ReadHeader locates the metadata, and ReadMetadata turns it into tables of
 * stored types, objects, script references and externals, with the version number deciding which
 * fields exist. RemapClasses then moves objects to replacement classes, and
 * RefuseTypesOfOtherClasses bars types whose tree describes another class. Object entries point
 * into the type table by index, and lookups by path id go through that pairing. ReadObject uses it
 * to choose between a direct read and one checked against the stored tree.
 */
#include "Runtime/Persistence/SerializedFile.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Files/File.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialize/FileCacher.h"
#include "Runtime/Serialize/SerializationConstants.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Objects/ObjectTransfer.h"

namespace
{
// The largest value 32 bits hold, because object offsets and sizes are kept as 32-bit numbers.
constexpr uint64_t kMaxSerializedFileSize = 0xFFFFFFFFull;
constexpr uint32_t kBuiltinHideFlags = 63;

// Null only stands for "no class" when the id is -1. Other ids unknown to the registry go to
// FindOrCreateTypeByClassID, so a non-null result does not mean the class can be produced; callers
// test its factory for that.
const ClassType* LookupClass(int32_t classID)
{
    if (classID == -1)
        return nullptr;
    const ClassType* type = FindTypeByClassID(classID);
    return type != nullptr ? type : FindOrCreateTypeByClassID(classID);
}

// Assembles the value byte by byte, so it depends neither on the host's byte order nor on m_Swap:
// 00 00 01 02 gives 258.
uint32_t ReadBigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

const ClassType* MonoBehaviourType()
{
    return FindTypeByClassID(kClassIDMonoBehaviour);
}

// Several old ids may share one replacement: 1011 and 1012 give the same result. Ids not listed
// come back unchanged, except that those below -1 become -1, so -5 gives -1.
int32_t RemappedClassID(int32_t classID)
{
    switch (classID)
    {
    case 241: return kClassIDRemap241To;
    case 243: return kClassIDRemap243To;
    case 245: return kClassIDRemap245To;
    case 1011:
    case 1012: return kClassIDRemap1011To;
    case 1046:
    case 1052:
    case 1053:
    case 1054: return kClassIDRemap1046To;
    default: return classID < -1 ? -1 : classID;
    }
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Resource images

ResourceImage::ResourceImage(const core::string& path, MemoryLabel label) : m_Label(label)
{
    // A file that does not open leaves the image without a block, which the destructor allows for.
    File file;
    if (!file.Open(path, FileOpenMode::Read))
        return;
    const uint64_t length = file.GetFileLength();
    // The size field has 32 bits, so a longer file is cut to its first UINT32_MAX bytes.
    m_Size = length > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(length);
    // An empty file still gets a one-byte block while m_Size stays 0.
    m_Data = static_cast<uint8_t*>(MemoryAllocate(m_Size > 0 ? m_Size : 1, 16, m_Label, 0, __FILE__, __LINE__));
    const size_t read = file.Read(m_Data, m_Size);
    if (read != m_Size)
    {
        // A short read is reported but the image is kept; the tail is zeroed so that no
        // uninitialized memory is seen through m_Data.
        ErrorString("Resource image couldn't be loaded completely");
        std::memset(m_Data + read, 0, m_Size - read);
    }
    file.Close();
}

ResourceImage::~ResourceImage()
{
    if (m_Data != nullptr)
        VEXRA_FREE(m_Label, m_Data);
}

// ---------------------------------------------------------------------------------------------
// Metadata cursor: every read is bounded by the block; a read past it fails the parse.

struct SerializedFile::MetadataCursor
{
    const uint8_t* begin;
    const uint8_t* p;
    const uint8_t* end;
    bool swap;
    // Once false it stays false, and later Read calls return zero. A caller can therefore read
    // several fields in a row and test this once, before it uses any of them.
    bool ok = true;

    uint64_t Remaining() const { return static_cast<uint64_t>(end - p); }

    template <class T>
    T Read()
    {
        T value{};
        if (!ok || Remaining() < sizeof(T))
        {
            ok = false;
            return value;
        }
        // Copied rather than cast, since p can stand at any byte offset, for instance just after a
        // string.
        std::memcpy(&value, p, sizeof(T));
        p += sizeof(T);
        if (swap)
            SwapEndianBytes(value);
        return value;
    }
    void ReadBytes(void* out, size_t n)
    {
        if (!ok || Remaining() < n)
        {
            ok = false;
            // The output is filled even on failure, so the caller never holds uninitialized bytes.
            std::memset(out, 0, n);
            return;
        }
        std::memcpy(out, p, n);
        p += n;
    }
    void Skip(size_t n)
    {
        if (!ok || Remaining() < n)
        {
            ok = false;
            return;
        }
        p += n;
    }
    // Pads to four bytes counted from the start of the metadata block, not from the start of the
    // file. At offset 13 the padding is 3 and the cursor moves to 16; at offset 16 it is 0.
    void AlignFromStart()
    {
        const size_t offset = static_cast<size_t>(p - begin);
        const size_t pad = (4 - offset % 4) % 4;
        if (Remaining() < pad)
        {
            ok = false;
            return;
        }
        p += pad;
    }
    // A NUL-terminated string; without a NUL it ends at the end of the block.
    core::string ReadString()
    {
        // Neither tests nor sets ok. After a failed read it still moves the cursor, so the caller
        // has to check ok itself before trusting the result.
        const uint8_t* start = p;
        while (p < end && *p != 0)
            ++p;
        core::string text(reinterpret_cast<const char*>(start), static_cast<size_t>(p - start));
        if (p < end)
            ++p;
        return text;
    }
    void Read4x32(uint32_t out[4])
    {
        for (int i = 0; i < 4; ++i)
            out[i] = Read<uint32_t>();
    }
};

// ---------------------------------------------------------------------------------------------
// File

SerializedFile* CreateSerializedFile(MemoryLabel label)
{
    return VEXRA_NEW(SerializedFile, label)(label);
}

SerializedFile::SerializedFile(MemoryLabel label)
    : m_Label(label), m_Types(label), m_Objects(label), m_ScriptTypes(label)
{
}

SerializedFile::~SerializedFile()
{
    // StoredType holds a plain tree pointer, so each tree must belong to exactly one entry of
    // m_Types; a shared one would be deleted twice here.
    for (StoredType& type : m_Types)
        if (type.tree != nullptr)
            VEXRA_DELETE(type.tree, m_Label);
    if (m_Cacher != nullptr)
        VEXRA_DELETE(m_Cacher, m_Label);
    // The file owns the images handed to InitializeRead. They are freed under MemLabel::File, so
    // they must have been allocated with that label.
    for (ResourceImage*& image : m_Images)
        if (image != nullptr)
            VEXRA_DELETE(image, MemLabel::File);
}

void SerializedFile::Release()
{
    // fetch_sub returns the count before the decrement, so 1 marks the last reference. The
    // acquire-release order makes the writes of other threads that released earlier visible before
    // the destructor runs.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        // Copied out first because m_Label is destroyed together with the object that the deletion
        // still needs it for.
        const MemoryLabel label = m_Label;
        SerializedFile* self = this;
        VEXRA_DELETE(self, label);
    }
}

core::string SerializedFile::GetPath() const
{
    return m_Cacher != nullptr ? m_Cacher->GetPath() : core::string();
}

// Opens the file and parses its header and metadata. The images are taken over before the first
// check that can fail, so they belong to this object even when an error is returned. A length of
// 0xFFFFFFFF means the whole file.
int SerializedFile::InitializeRead(const core::string& path, ResourceImage* images[kResourceImageCount],
                                   uint32_t cacheBlockSize, bool readAhead, uint32_t options, uint32_t baseOffset,
                                   uint32_t length)
{
    m_BaseOffset = baseOffset;
    m_Cacher = VEXRA_NEW(FileCacherRead, m_Label)(m_Label, path, cacheBlockSize, readAhead);
    for (int i = 0; i < kResourceImageCount; ++i)
        m_Images[i] = images != nullptr ? images[i] : nullptr;
    const uint64_t fileLength = m_Cacher->GetLength();
    if (fileLength > kMaxSerializedFileSize)
    {
        const core::string message = Format(
            "Serialized file size of %s (%llu bytes) exceeds maximum. File name: %s.  Serialized files over %s (%llu "
            "bytes) cannot be loaded by the player.  Some likely ways to reduce this are utilizing asset bundles, "
            "re-balancing asset locations, or limiting their serialized size e.g. limiting the maximum texture sizes.",
            FormatBytes(static_cast<int64_t>(fileLength)).c_str(), static_cast<unsigned long long>(fileLength),
            path.c_str(), FormatBytes(static_cast<int64_t>(kMaxSerializedFileSize)).c_str(),
            static_cast<unsigned long long>(kMaxSerializedFileSize));
        ErrorString(message.c_str());
        return kSerializedFileTooLarge;
    }
    // Later checks compare positions that already include the base offset with this value, so it
    // acts as an end position in the stream.
    m_StreamLength = length == 0xFFFFFFFFu ? fileLength : std::min<uint64_t>(length, fileLength);
    m_Options = options | kSerializeGameRelease;
    // Provisional: ReadHeader replaces it with the file's own endianness byte before any swapped
    // value is read.
    m_Swap = (options & kSwapEndianess) != 0;
    return ReadHeader();
}

int SerializedFile::ReadHeader()
{
    // The first test keeps the subtraction in the second from wrapping below zero. Written this
    // way, a stream ten bytes longer than the header accepts base offsets up to 10.
    if (m_StreamLength < kSerializedFileHeaderSize || m_StreamLength - kSerializedFileHeaderSize < m_BaseOffset)
        return kSerializedFileInvalid;
    uint8_t header[kSerializedFileHeaderSize] = {};
    ReadFromCacher(*m_Cacher, header, m_BaseOffset, sizeof(header));
    // The four header numbers are big-endian whatever the endianness byte says; that byte governs
    // only the metadata and the object data.
    const uint32_t metadataSize = ReadBigEndian32(header + 0);
    const uint32_t fileSize = ReadBigEndian32(header + 4);
    const uint32_t version = ReadBigEndian32(header + 8);
    const uint32_t dataOffset = ReadBigEndian32(header + 12);
    if (metadataSize == 0xFFFFFFFFu || version == kSerializedFileVersionRefused)
        return kSerializedFileInvalid;
    if (version > kSerializedFileNewestVersion)
        return kSerializedFileTooNew;
    m_Version = version;

    uint8_t endianness = 0;
    uint64_t metadataStart = 0;
    uint64_t metadataLength = 0;
    uint64_t objectLimit = 0;
    const uint64_t base = m_BaseOffset;
    if (version >= kSerializedFileFirstHeaderVersion)
    {
        // Newer layout: the metadata follows the header and the object data begins at dataOffset.
        // The base is 64 bits wide, so adding the file size to it cannot wrap.
        if (dataOffset > fileSize || base + fileSize > m_StreamLength || fileSize == 0 || fileSize == 0xFFFFFFFFu)
            return kSerializedFileInvalid;
        // The metadata must lie inside the file.
        if (uint64_t(kSerializedFileHeaderSize) + metadataSize > fileSize)
            return kSerializedFileInvalid;
        endianness = header[16];
        metadataStart = base + kSerializedFileHeaderSize;
        metadataLength = metadataSize;
        // Like the object offsets it is compared with, this limit is counted from the base offset,
        // not from the start of the stream.
        objectLimit = fileSize;
        m_DataOffset = dataOffset;
    }
    else
    {
        if (metadataSize == 0 || metadataSize > fileSize || base + fileSize > m_StreamLength)
            return kSerializedFileInvalid;
        // Older layout: the metadata closes the file, led by its endianness byte, and the objects
        // lie before it. With a file size of 1000 and a metadata size of 201, the byte is at 799,
        // the metadata fills 800 to 999, and objects must end by 799.
        const uint64_t at = base + fileSize - metadataSize;
        ReadFromCacher(*m_Cacher, &endianness, at, 1);
        metadataStart = at + 1;
        metadataLength = metadataSize - 1;
        objectLimit = fileSize - metadataSize;
        m_DataOffset = 0;
    }
    if (endianness > 1)
        return kSerializedFileInvalid;
    m_Swap = endianness != 0;

    uint8_t* metadata = static_cast<uint8_t*>(
        MemoryAllocate(metadataLength > 0 ? static_cast<size_t>(metadataLength) : 1, 16, MemLabel::Serialization, 0, __FILE__, __LINE__));
    // Zeroed first, so bytes the read does not fill have a defined value when parsed.
    std::memset(metadata, 0, static_cast<size_t>(metadataLength));
    ReadFromCacher(*m_Cacher, metadata, metadataStart, metadataLength);
    m_ObjectLimitForParse = objectLimit;
    const bool parsed = ReadMetadata(metadata, metadata + metadataLength);
    // The block is gone after the parse, so whatever the tables keep must be a copy and not a
    // pointer into it.
    VEXRA_FREE(MemLabel::Serialization, metadata);
    if (!parsed)
        return kSerializedFileInvalid;
    // Must run before the refusal pass. It sets the renamed mark, without which a remapped type
    // would be refused because its tree still carries the old class name.
    RemapClasses();
    RefuseTypesOfOtherClasses();
    return kSerializedFileOpened;
}

// Reads one entry of the type table into its place in m_Types. Fields the version does not store
// get defaults here or are filled in later from the object table.
bool SerializedFile::ReadStoredType(MetadataCursor& cursor, StoredType& type)
{
    int32_t classID = cursor.Read<int32_t>();
    // Before version 16 a negative id carries no further meaning, so all of them become -1, for
    // which LookupClass gives null.
    if (m_Version < 16 && classID < 0)
        classID = -1;
    type.classID = classID;
    if (m_Version >= 16)
        type.stripped = cursor.Read<uint8_t>();
    // For versions 11 to 16 the index comes from the object table instead, and for older ones
    // ExtractScriptTypeIndex finds it in the object's data.
    type.scriptTypeIndex = m_Version >= 17 ? cursor.Read<int16_t>() : int16_t(-1);
    if (m_Version >= 13)
    {
        if (classID == -1 || classID == kClassIDMonoBehaviour)
            cursor.Read4x32(type.scriptID);
        cursor.Read4x32(type.typeHash);
    }
    if (!cursor.ok)
        return false;
    type.type = LookupClass(classID);
    type.compare = 1;
    // -1 means not compared yet. ReadObject later stores 0 for a layout equal to the running one
    // and 1 for a different one.
    type.layoutState = -1;
    if (m_HasTypeTrees)
    {
        // Stored in the entry before it is read, so the destructor frees the tree even when
        // reading it fails. Reading must leave cursor.p just behind the tree, where the next entry
        // begins.
        type.tree = VEXRA_NEW(TypeTree, m_Label)(MemLabel::TypeTree);
        if (!type.tree->Read(cursor.p, cursor.end, m_Version, m_Swap))
            return false;
    }
    return true;
}

// Returns the index of a stored type with the given properties, appending one if none fits.
// Appending can move m_Types, so references into it taken before the call must not be used after
// it. A negative baseTypeIndex means there is no entry to take a layout from.
int SerializedFile::FindOrAddStoredType(int32_t classID, uint8_t stripped, int16_t scriptTypeIndex, int baseTypeIndex)
{
    const ClassType* baseClass = baseTypeIndex >= 0 ? m_Types[baseTypeIndex].type : nullptr;
    for (size_t i = 0; i < m_Types.size(); ++i)
    {
        const StoredType& t = m_Types[i];
        if (t.classID == classID && t.stripped == stripped && t.scriptTypeIndex == scriptTypeIndex &&
            (baseTypeIndex < 0 || t.type == baseClass))
            return static_cast<int>(i);
    }
    StoredType added;
    added.classID = classID;
    added.type = LookupClass(classID);
    added.stripped = stripped;
    added.scriptTypeIndex = scriptTypeIndex;
    added.compare = 1;
    added.layoutState = -1;
    if (baseTypeIndex >= 0)
    {
        const StoredType& base = m_Types[baseTypeIndex];
        // The layout is inherited only from a base with a nonzero hash; otherwise the new entry
        // has no tree and its objects are read directly.
        const bool hashSet = (base.typeHash[0] | base.typeHash[1] | base.typeHash[2] | base.typeHash[3]) != 0;
        if (hashSet)
        {
            std::memcpy(added.typeHash, base.typeHash, sizeof(added.typeHash));
            if (base.tree != nullptr)
            {
                // A deep copy, since the destructor deletes the tree of each entry separately.
                added.tree = VEXRA_NEW(TypeTree, m_Label)(MemLabel::TypeTree);
                added.tree->CopyFrom(*base.tree);
            }
        }
    }
    m_Types.push_back(added);
    return static_cast<int>(m_Types.size() - 1);
}

// Serves versions up to 10, whose object table has no script index. It adds up the sizes of the
// top-level fields before m_Script, reads the two 32-bit ids stored there, and finds or appends
// the matching script reference. Failure makes the whole parse fail.
bool SerializedFile::ExtractScriptTypeIndex(ObjectEntry& entry, uint32_t dataOffset, int16_t& scriptTypeIndex)
{
    const StoredType& type = m_Types[entry.typeIndex];
    if (type.tree == nullptr)
    {
        ErrorString("Script extraction failure");
        return false;
    }
    uint64_t offset = 0;
    bool found = false;
    const TypeTreeIterator root = type.tree->Root();
    for (TypeTreeIterator child = root.FirstChild(); !child.IsNull(); child = child.NextSibling())
    {
        const TypeTreeNode& node = child.GetNode();
        // A size of -1 means the field has no fixed size, so no offset beyond it can be computed
        // and the search ends.
        if (node.m_ByteSize == -1)
            break;
        if (std::strcmp(child.Name(), "m_Script") == 0)
        {
            found = true;
            break;
        }
        // Fields of 12 bytes and of 1 aligned byte put the next one at 16: 12, then 13, rounded up
        // to a multiple of 4.
        offset += static_cast<uint32_t>(node.m_ByteSize);
        if (node.m_MetaFlag & kAlignBytesFlag)
            offset = (offset + 3) & ~uint64_t(3);
    }
    if (!found)
    {
        ErrorString("Script extraction failure");
        return false;
    }
    // byteStart is still as stored at this point; ReadMetadata adds the data offset to it only
    // after this call.
    const uint64_t at = uint64_t(m_BaseOffset) + dataOffset + entry.byteStart + offset;
    int32_t ids[2] = {0, 0};
    // If the ids would lie beyond the stream, both stay 0 and are looked up as such.
    if (at + 8 <= m_StreamLength)
        ReadFromCacher(*m_Cacher, ids, at, 8);
    if (m_Swap)
    {
        SwapEndianBytes(ids[0]);
        SwapEndianBytes(ids[1]);
    }
    for (size_t i = 0; i < m_ScriptTypes.size(); ++i)
        if (m_ScriptTypes[i].fileIndex == ids[0] && m_ScriptTypes[i].localID == ids[1])
        {
            scriptTypeIndex = static_cast<int16_t>(i);
            return true;
        }
    m_ScriptTypes.push_back(ScriptTypeReference{ids[0], ids[1]});
    scriptTypeIndex = static_cast<int16_t>(m_ScriptTypes.size() - 1);
    return true;
}

// Walks the block strictly in file order: versions, types, objects, script references, externals.
// The fields have no markers, so one wrong version condition shifts everything that follows. False
// means the file must not be used; the tables may then be partly filled.
bool SerializedFile::ReadMetadata(const uint8_t* begin, const uint8_t* end)
{
    MetadataCursor cursor{begin, begin, end, m_Swap};
    const uint32_t v = m_Version;
    if (v >= 7)
        m_EngineVersion = cursor.ReadString();
    if (v >= 8)
    {
        m_TargetPlatform = cursor.Read<int32_t>();
        if (!cursor.ok)
            return false;
        if (m_TargetPlatform != kPlayerBuildTarget)
        {
            const core::string message = Format(
                "The file can not be loaded because it was created for another build target that is not compatible "
                "with this platform.\nPlease make sure to build AssetBundles using the build target platform that it "
                "is used by.\nFile's Build target is: %d\n",
                m_TargetPlatform);
            ErrorString(message.c_str());
            return false;
        }
    }
    // Files before version 13 have no such flag and always carry type trees.
    m_HasTypeTrees = v >= 13 ? cursor.Read<uint8_t>() != 0 : true;

    // Stored types: each takes at least 4 bytes.
    const int32_t typeCount = cursor.Read<int32_t>();
    // Holding the count against the bytes left stops a damaged value before it sizes an
    // allocation: 1000 types need at least 4000 more bytes. The product is 64-bit, so it cannot
    // overflow.
    if (!cursor.ok || typeCount < 0 || static_cast<uint64_t>(typeCount) * 4 > cursor.Remaining())
        return false;
    m_Types.resize_initialized(static_cast<size_t>(typeCount), StoredType());
    std::map<int32_t, int> classToType;
    for (int32_t i = 0; i < typeCount; ++i)
    {
        if (!ReadStoredType(cursor, m_Types[i]))
            return false;
        // Before version 16 objects name their type by id instead of by table index. If an id
        // occurs twice, the last entry wins.
        if (v < 16)
            classToType[m_Types[i].classID] = i;
    }
    if (v >= 7 && v <= 13)
        cursor.Skip(4);

    const int32_t objectCount = cursor.Read<int32_t>();
    // 20 bytes is the smallest entry: 8+4+4+4 in version 17, or 4+4+4+4+2+2 in version 10.
    if (!cursor.ok || objectCount < 0 || static_cast<uint64_t>(objectCount) * 20 > cursor.Remaining())
        return false;
    m_Objects.reserve(static_cast<size_t>(objectCount));
    // Tells for each type whether its stripped byte and script index are final. From version 17
    // they come with the type table, so all start settled; before that, the first object using a
    // type decides them.
    dynamic_array<uint8_t> settled(static_cast<size_t>(typeCount), v >= 17 ? 1 : 0, MemLabel::TempAlloc);
    for (int32_t i = 0; i < objectCount; ++i)
    {
        ObjectEntry entry{};
        if (v < 14)
            entry.pathID = cursor.Read<int32_t>();
        else
        {
            cursor.AlignFromStart();
            entry.pathID = cursor.Read<int64_t>();
        }
        entry.byteStart = cursor.Read<uint32_t>();
        entry.byteSize = cursor.Read<uint32_t>();
        const uint32_t typeID = cursor.Read<uint32_t>();
        int16_t classID = -1;
        if (v <= 15)
            classID = cursor.Read<int16_t>();
        if (v <= 10)
            cursor.Skip(2);
        int16_t scriptTypeIndex = (v >= 11 && v <= 16) ? cursor.Read<int16_t>() : int16_t(-1);
        const uint8_t stripped = (v == 15 || v == 16) ? cursor.Read<uint8_t>() : uint8_t(0);
        if (!cursor.ok)
            return false;

        if (v >= 16)
        {
            // From version 16 the type id is a direct index into m_Types and only needs a range
            // check.
            if (typeID >= static_cast<uint32_t>(m_Types.size()))
                return false;
            entry.typeIndex = typeID;
        }
        else
        {
            auto found = classToType.find(static_cast<int32_t>(typeID));
            // An id without a stored type is mapped to entry 0, and the class id comparison below
            // then decides whether that entry fits. If the type table is empty, the range check
            // rejects the file.
            if (found == classToType.end())
                found = classToType.emplace(static_cast<int32_t>(typeID), 0).first;
            int typeIndex = found->second;
            if (typeIndex < 0 || static_cast<size_t>(typeIndex) >= m_Types.size())
                return false;
            StoredType& type = m_Types[typeIndex];
            // A stored type without a class takes the class of the first object that uses it.
            // Clearing compare skips the layout comparison, so layoutState stays -1 and ReadObject
            // uses the checked reader whenever there is a tree.
            if (type.type == nullptr)
            {
                type.classID = classID;
                type.type = LookupClass(classID);
                type.compare = 0;
            }
            else if (type.classID != classID)
            {
                // The object's class differs from that of its stored type, so it gets an entry for
                // its own class, with the old one as base for the layout.
                typeIndex = FindOrAddStoredType(classID, stripped, scriptTypeIndex, typeIndex);
                m_Types[typeIndex].compare = 0;
            }
            entry.typeIndex = static_cast<uint32_t>(typeIndex);
        }
        // Keeps the flags as long as m_Types, which may just have grown.
        settled.resize_initialized(m_Types.size(), v >= 17 ? 1 : 0);

        if (v <= 10 && m_Types[entry.typeIndex].type == MonoBehaviourType() && MonoBehaviourType() != nullptr)
        {
            if (!ExtractScriptTypeIndex(entry, m_DataOffset, scriptTypeIndex))
                return false;
        }
        if (v <= 16)
        {
            StoredType& type = m_Types[entry.typeIndex];
            // With objects of scripts 0, 1 and 0 sharing one type, the first settles the entry on
            // script 0, the second moves to another entry for script 1, and the third stays on the
            // original.
            if (!settled[entry.typeIndex])
            {
                type.stripped = stripped;
                type.scriptTypeIndex = scriptTypeIndex;
                settled[entry.typeIndex] = 1;
            }
            if (stripped != type.stripped)
            {
                const core::string message = Format("Invalid serialized file. File: \"%s\"", GetPath().c_str());
                ErrorString(message.c_str());
                return false;
            }
            if (scriptTypeIndex != type.scriptTypeIndex)
            {
                entry.typeIndex = static_cast<uint32_t>(
                    FindOrAddStoredType(type.classID, type.stripped, scriptTypeIndex, static_cast<int>(entry.typeIndex)));
                // An entry added here already has the script index it was made for, so it starts
                // settled.
                settled.resize_initialized(m_Types.size(), 1);
            }
        }
        // Summed in 64 bits and bounded before narrowing, so that neither the start nor the end of
        // an object can wrap. From here on byteStart includes the data offset, and readers add
        // only the base offset.
        const uint64_t start = uint64_t(entry.byteStart) + m_DataOffset;
        if (start > 0xFFFFFFFFull || start + entry.byteSize > 0xFFFFFFFFull || start + entry.byteSize > m_ObjectLimitForParse)
            return false;
        entry.byteStart = static_cast<uint32_t>(start);
        m_Objects.push_back(entry);
    }

    // Without type trees objects can be read only in the running layout, so the file must come
    // from the same engine build. Files without objects and the builtin resources file are exempt.
    if (!m_Objects.empty() && !m_HasTypeTrees && (m_Options & kIsBuiltinResourcesFile) == 0)
    {
        const char* stored = m_EngineVersion.c_str();
        const char* newline = std::strchr(stored, '\n');
        // If the stored version contains a newline, only the part after it counts and is compared
        // with the build revision; otherwise the whole text must equal the version string.
        const bool matches = newline != nullptr ? std::strcmp(newline + 1, kEngineBuildRevisionString) == 0
                                                : std::strcmp(stored, kEngineVersionString) == 0;
        if (!matches)
        {
            core::string message = Format("Invalid serialized file version. File: \"%s\". Expected version: ", GetPath().c_str());
            message += kEngineVersionString;
            message += Format(". Actual version: %s.", stored);
            ErrorString(message.c_str());
            return false;
        }
    }

    if (v >= 11)
    {
        const int32_t count = cursor.Read<int32_t>();
        // Each reference takes at least 8 bytes, two 32-bit numbers in versions 11 to 13.
        if (!cursor.ok || count < 0 || static_cast<uint64_t>(count) * 8 > cursor.Remaining())
            return false;
        for (int32_t i = 0; i < count; ++i)
        {
            ScriptTypeReference reference{};
            reference.fileIndex = cursor.Read<int32_t>();
            if (v < 14)
                reference.localID = cursor.Read<int32_t>();
            else
            {
                cursor.AlignFromStart();
                reference.localID = cursor.Read<int64_t>();
            }
            m_ScriptTypes.push_back(reference);
        }
    }

    const int32_t externalCount = cursor.Read<int32_t>();
    // Even an external with empty strings takes a byte, which bounds the count.
    if (!cursor.ok || externalCount < 0 || static_cast<uint64_t>(externalCount) > cursor.Remaining())
        return false;
    for (int32_t i = 0; i < externalCount && cursor.ok; ++i)
    {
        FileIdentifier identifier;
        // Read only to move past it; the text is dropped.
        if (v >= 6)
            cursor.ReadString();
        if (v >= 5)
        {
            cursor.Read4x32(identifier.guid);
            identifier.type = cursor.Read<int32_t>();
        }
        identifier.pathName = cursor.ReadString();
        m_Externals.push_back(identifier);
    }
    if (v >= 5)
        cursor.ReadString();
    // The block must be used up exactly. Bytes left over mean that the fields were not read as
    // they were written.
    return cursor.ok && cursor.p == cursor.end;
}

// Works on objects rather than types: an affected object is pointed to another stored type, while
// the entry it came from stays unchanged. A MonoBehaviour is moved only if its script is the
// replaced one in the builtin resources; other classes go through RemappedClassID.
void SerializedFile::RemapClasses()
{
    const ClassType* monoBehaviour = MonoBehaviourType();
    for (ObjectEntry& entry : m_Objects)
    {
        StoredType& type = m_Types[entry.typeIndex];
        if (monoBehaviour != nullptr && type.type == monoBehaviour)
        {
            if (type.scriptTypeIndex < 0 || static_cast<size_t>(type.scriptTypeIndex) >= m_ScriptTypes.size())
                continue;
            const ScriptTypeReference& script = m_ScriptTypes[type.scriptTypeIndex];
            // External indexes count from 1, so index 1 is m_Externals[0], and 0 or less names no
            // external.
            if (script.fileIndex <= 0 || static_cast<size_t>(script.fileIndex) > m_Externals.size())
                continue;
            const FileIdentifier& external = m_Externals[script.fileIndex - 1];
            const bool builtin = std::memcmp(external.guid, kBuiltinResourcesGUID, sizeof(external.guid)) == 0 ||
                                 external.pathName == kBuiltinResourcesPath;
            if (script.localID == kBuiltinReplacedScriptLocalID && builtin)
            {
                entry.typeIndex = static_cast<uint32_t>(FindOrAddStoredType(
                    kClassIDBuiltinScriptReplacement, type.stripped, -1, static_cast<int>(entry.typeIndex)));
                // Indexed afresh because the call may have moved m_Types and left the reference
                // taken above dangling.
                m_Types[entry.typeIndex].renamed = true;
            }
            continue;
        }
        if (type.type == nullptr)
            continue;
        const int32_t mapped = RemappedClassID(type.classID);
        if (mapped != type.classID)
        {
            entry.typeIndex = static_cast<uint32_t>(
                FindOrAddStoredType(mapped, type.stripped, -1, static_cast<int>(entry.typeIndex)));
            // The copied tree still names the old class; this mark keeps the refusal pass from
            // treating that as a mismatch.
            m_Types[entry.typeIndex].renamed = true;
        }
    }
}

// A type is refused when the root of its tree names a class other than the one its id stands for;
// reading such data into that class would fill it from a foreign layout. Refusal does not fail the
// file: FindReadableEntry hides the objects concerned and the rest stay usable.
void SerializedFile::RefuseTypesOfOtherClasses()
{
    // Only classes this program produces are read by their trees; the others are never made.
    for (StoredType& type : m_Types)
        type.refused = type.tree != nullptr && type.tree->GetNodeCount() > 0 && type.type != nullptr &&
                       type.type->factory != nullptr && !type.renamed &&
                       std::strcmp(type.tree->Root().Type(), type.type->className) != 0;
    // Objects of a class this program does not make are never made either: one line a class
    // (a class may have several stored types: one a script or a remapped id).
    std::map<int32_t, uint32_t> unknownObjects;
    for (const ObjectEntry& entry : m_Objects)
    {
        const StoredType& type = m_Types[entry.typeIndex];
        if (type.refused)
            ErrorString(Format("The file '%s' stores the object of path id %lld as class %s, but its type tree is "
                               "the layout of class %s: the object is not loaded.",
                               GetPath().c_str(), static_cast<long long>(entry.pathID), type.type->className,
                               type.tree->Root().Type())
                            .c_str());
        else if (type.type == nullptr || type.type->factory == nullptr)
            ++unknownObjects[type.classID];
    }
    for (const auto& [classID, count] : unknownObjects)
        ErrorString(Format("The file '%s' stores %u object(s) of class id %d, a class this player does not make: "
                           "they are not loaded.",
                           GetPath().c_str(), count, classID)
                        .c_str());
}

// To callers a refused object looks the same as one that is absent, so production info, class
// lookup and ReadObject all pass over it.
const ObjectEntry* SerializedFile::FindReadableEntry(int64_t pathID) const
{
    const ObjectEntry* entry = FindEntry(pathID);
    return entry != nullptr && !m_Types[entry->typeIndex].refused ? entry : nullptr;
}

// A binary search over m_Objects, which keeps the order of the file and is not sorted after
// parsing. It therefore relies on the file listing path ids in ascending order.
const ObjectEntry* SerializedFile::FindEntry(int64_t pathID) const
{
    const ObjectEntry* begin = m_Objects.begin();
    const ObjectEntry* end = m_Objects.end();
    const ObjectEntry* found =
        std::lower_bound(begin, end, pathID, [](const ObjectEntry& e, int64_t id) { return e.pathID < id; });
    return found != end && found->pathID == pathID ? found : nullptr;
}

// Null has two meanings: no readable object has this id, or its stored type has no class.
const ClassType* SerializedFile::GetClassOfObject(int64_t pathID) const
{
    const ObjectEntry* entry = FindReadableEntry(pathID);
    return entry != nullptr ? m_Types[entry->typeIndex].type : nullptr;
}

// Gives what is needed to create the object before ReadObject fills it. On false, info is left
// untouched; a script of {-1, 0} means the object has none.
bool SerializedFile::GetObjectProductionInfo(int64_t pathID, ProductionInfo& info) const
{
    const ObjectEntry* entry = FindReadableEntry(pathID);
    if (entry == nullptr)
        return false;
    const StoredType& type = m_Types[entry->typeIndex];
    info.type = type.type;
    info.label = m_ObjectLabel;
    if (type.scriptTypeIndex >= 0 && static_cast<size_t>(type.scriptTypeIndex) < m_ScriptTypes.size())
        info.script = m_ScriptTypes[type.scriptTypeIndex];
    else
        info.script = ScriptTypeReference{-1, 0};
    return true;
}

// Appends to out without clearing it, and leaves out objects that could not be made: those with no
// class, no factory or a refused type.
void SerializedFile::CollectObjectIds(dynamic_array<int64_t>& out) const
{
    out.reserve(out.size() + m_Objects.size());
    for (const ObjectEntry& entry : m_Objects)
    {
        const ClassType* type = m_Types[entry.typeIndex].type;
        if (type != nullptr && type->factory != nullptr && !m_Types[entry.typeIndex].refused)
            out.push_back(entry.pathID);
    }
}

// The new entry's file index is the list's size after the call, as indexes count from 1. Earlier
// entries must keep their places, since stored references use those numbers.
void SerializedFile::AddExternalReference(const FileIdentifier& identifier)
{
    m_Externals.push_back(identifier);
}

void SerializedFile::ReportLayoutMismatch(uint32_t storedSize, uint64_t bytesRead, Object& object)
{
    const ClassType* type = object.GetType();
    core::string message;
    // The class check is what makes the cast to MonoBehaviour below valid.
    if (type != nullptr && type == MonoBehaviourType())
    {
        const core::string script = static_cast<MonoBehaviour&>(object).GetScriptDisplayName();
        message = Format(
            "A script behaviour (%s) has a different serialization layout when loading. (Read %d bytes but expected %d "
            "bytes)\nDid you #ifdef VEXRA_EDITOR a section of your serialized properties in any of your scripts?",
            script.empty() ? "script unknown or not yet loaded" : script.c_str(), static_cast<int>(bytesRead),
            static_cast<int>(storedSize));
    }
    else if (type != nullptr)
        message = Format("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                         type->className, static_cast<int>(bytesRead), static_cast<int>(storedSize));
    else
        message = Format("Mismatched serialization in an unknown class. (Read %d bytes but expected %d bytes)",
                         static_cast<int>(bytesRead), static_cast<int>(storedSize));
    ErrorString(message.c_str());
}

// Fills an object the caller has already created. For an unknown or refused path id it returns the
// default result and leaves the object untouched.
SerializedFile::ReadResult SerializedFile::ReadObject(int64_t pathID, int readMode, bool persistent, Object& object)
{
    ReadResult result;
    const ObjectEntry* entry = FindReadableEntry(pathID);
    if (entry == nullptr)
        return result;
    StoredType& type = m_Types[entry->typeIndex];
    // Done once per stored type, at the first object read; later objects reuse layoutState.
    if (m_HasTypeTrees && type.compare && type.layoutState == -1)
    {
        if (type.tree == nullptr)
            type.layoutState = 1;
        else
        {
            TypeTree running(MemLabel::TypeTree);
            GenerateTypeTree(object, running, m_Options | kStoredLayoutComparison);
            type.layoutState = TypeTreeEquals(running.Root(), type.tree->Root()) ? 0 : 1;
        }
    }
    // Set before the transfer, so code run during the read already sees the final state.
    object.SetIsPersistent(persistent);
    TransferOptions options = m_Options | kReadWriteFromSerializedFile;
    if (m_Swap)
        options |= kSwapEndianess;
    if (readMode == 1)
        options |= kThreadedSerialization;
    const uint64_t start = uint64_t(m_BaseOffset) + entry->byteStart;
    const uint64_t size = entry->byteSize;
    // Only lent out: the file still owns the tree and deletes it in its destructor.
    result.storedTree = type.tree;
    if (type.tree != nullptr && type.layoutState != 0)
    {
        // Fields the stored tree lacks are not filled by a checked read, so the object is reset
        // first and those fields keep the values from that.
        object.Reset();
        CheckedBinaryReader reader;
        CachedReader& cache = reader.Init(type.tree->Root(), start, size, options, object.GetMemoryLabel());
        cache.InitRead(*m_Cacher, start, size);
        ReadObjectChecked(object, reader);
        const uint64_t end = reader.EndReading();
        // Only an overrun counts here, since a checked read may leave trailing stored fields
        // unread. For 100 bytes at 4096, ending at 4190 is accepted and ending at 4200 is reported
        // as 104 bytes.
        if (end > start + size)
            ReportLayoutMismatch(entry->byteSize, end - start, object);
        result.checked = true;
    }
    else
    {
        StreamedBinaryRead reader;
        reader.Init(options, object.GetMemoryLabel());
        reader.InitRead(*m_Cacher, start, size);
        object.VirtualTransfer(reader);
        const uint64_t end = reader.EndReading();
        // A direct read must end exactly at the object's end, so here stopping at 4190 is reported
        // too, as 94 of 100 bytes. An end before the start is given as 0 to keep the subtraction
        // from wrapping.
        if (end != start + size)
            ReportLayoutMismatch(entry->byteSize, end >= start ? end - start : 0, object);
    }
    if (m_Options & kIsBuiltinResourcesFile)
        object.SetHideFlags(kBuiltinHideFlags);
    return result;
}
