/*
 * Builds serialized files in memory from engine objects that stream themselves and from raw
 * objects put together field by field, and can store the result on disk. The raw builder grows a
 * type tree and the bytes it describes in step, and the writer keeps both for each object.
 * WriteToMemory then works in a fixed order: object bytes first, next the stored types and data
 * offsets, then the metadata that quotes them, and last the header, whose sizes are known by then.
 * References are resolved during that call, so the objects, externals and instance ids they need
 * must be registered before it. Big-endian output walks the type tree to find the values to
 * reverse, so tree and bytes must agree.
 */
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Objects/ObjectTransfer.h"

// ---------------------------------------------------------------------------------------------
// Raw objects

RawObjectBuilder::RawObjectBuilder(const char* className) : m_Tree(MemLabel::TypeTree), m_Bytes(MemLabel::Serialization)
{
    m_Tree.SetTypeName(m_Tree.Root(), className);
    m_Tree.SetFieldName(m_Tree.Root(), "Base");
    TypeTreeNode& root = m_Tree.GetNode(m_Tree.Root());
    // AddNode adds field sizes into this one, so it has to start at zero.
    root.m_ByteSize = 0;
    root.m_Index = 0;
}

// Adds a field to the tree alone; the caller appends the matching bytes. The size is in bytes,
// with -1 for a field whose length depends on its data. The returned iterator serves as parent for
// nested nodes.
TypeTreeIterator RawObjectBuilder::AddNode(TypeTreeIterator parent, const char* type, const char* name, int32_t size,
                                           uint32_t flags)
{
    TypeTreeIterator node = m_Tree.AddChild(parent);
    m_Tree.SetTypeName(node, type);
    m_Tree.SetFieldName(node, name);
    TypeTreeNode& n = m_Tree.GetNode(node);
    n.m_ByteSize = size;
    // Indices follow creation order. That is also depth-first order, because a field goes into the
    // innermost open struct or under a node just made.
    n.m_Index = m_NextIndex++;
    n.m_MetaFlag = flags;
    // Sizes add up into the parents; a variable child makes them variable.
    for (TypeTreeIterator p = parent; !p.IsNull(); p = p.Parent())
    {
        TypeTreeNode& pn = m_Tree.GetNode(p);
        // Once a parent is -1 it stays so: an int gives the root 4, a string after it -1, and a
        // further int leaves -1. Alignment padding is not counted, so a bool, an align and an int
        // give 5 here although they take 8 bytes.
        pn.m_ByteSize = (pn.m_ByteSize == -1 || size == -1) ? -1 : pn.m_ByteSize + size;
    }
    return node;
}

// The node that receives the next field: the innermost struct still open, or the root when none
// is.
TypeTreeIterator RawObjectBuilder::Current() { return m_Open.empty() ? m_Tree.Root() : m_Open.back(); }

// Tells the enclosing structs, up to the root, that something below them is padded. The padded
// node itself gets its own flag from the caller.
void RawObjectBuilder::MarkAligned()
{
    for (TypeTreeIterator p = Current(); !p.IsNull(); p = p.Parent())
        m_Tree.GetNode(p).m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

RawObjectBuilder& RawObjectBuilder::BeginStruct(const char* type, const char* name)
{
    // The struct starts at size 0 and grows through AddNode as its fields arrive. It has no bytes
    // of its own.
    m_Open.push_back(AddNode(Current(), type, name, 0));
    return *this;
}

RawObjectBuilder& RawObjectBuilder::EndStruct()
{
    VEXRA_ASSERT(!m_Open.empty());
    // With nothing open, an extra call leaves the builder at the root.
    if (!m_Open.empty())
        m_Open.pop_back();
    return *this;
}

// Writes a count of zero and a tree whose element is one childless node. The element's size of -1
// would make SwapNode fail, but with a zero count it does not visit the element.
RawObjectBuilder& RawObjectBuilder::EmptyArray(const char* name, const char* elementType)
{
    TypeTreeIterator field = AddNode(Current(), "vector", name, -1);
    TypeTreeIterator array = AddNode(field, "Array", "Array", -1);
    m_Tree.GetNode(array).m_IsArray = 1;
    AddNode(array, "int", "size", 4);
    AddNode(array, elementType, "data", -1);
    const int32_t count = 0;
    Append(&count, 4);
    return *this;
}

// Writes the count, then calls the filler once per element with its index. The filler must add the
// same fields in the same order each time, since the tree comes from element 0 alone. With a count
// of zero the filler is not called and the element stays without children.
RawObjectBuilder& RawObjectBuilder::StructArray(const char* name, const char* elementType, size_t count,
                                                ElementFiller fill, const void* context)
{
    TypeTreeIterator field = AddNode(Current(), "vector", name, -1);
    TypeTreeIterator array = AddNode(field, "Array", "Array", -1);
    m_Tree.GetNode(array).m_IsArray = 1;
    AddNode(array, "int", "size", 4);
    const int32_t n = static_cast<int32_t>(count);
    Append(&n, 4);
    // The first element lays out the element's tree; the others add their bytes alone.
    m_Open.push_back(AddNode(array, elementType, "data", 0));
    if (count > 0)
    {
        // Later elements are built in buffers of their own, where padding counts from offset 0.
        // Their padding is right in the joined stream when each element starts on a multiple of 4,
        // hence this check and the one on each element's size.
        VEXRA_ASSERT(m_Bytes.size() % 4 == 0);
        fill(*this, 0, context);
    }
    m_Open.pop_back();
    for (size_t i = 1; i < count; ++i)
    {
        // A throwaway builder takes the fields, so the nodes they create do not end up in this
        // tree a second time.
        RawObjectBuilder element(elementType);
        fill(element, i, context);
        VEXRA_ASSERT(element.m_Bytes.size() % 4 == 0);
        Append(element.m_Bytes.data(), element.m_Bytes.size());
    }
    m_Tree.GetNode(array).m_ByteSize = -1;
    return *this;
}

// Copies the bytes as they lie in memory, so the builder's data is in the machine's own byte
// order. No padding is added here; that is up to the callers.
void RawObjectBuilder::Append(const void* data, size_t size)
{
    // An empty array has no data to copy (and may have no storage at all).
    if (size == 0)
        return;
    const size_t at = m_Bytes.size();
    m_Bytes.resize_uninitialized(at + size);
    std::memcpy(m_Bytes.data() + at, data, size);
}

template <class T>
RawObjectBuilder& RawObjectBuilder::Basic(const char* type, const char* name, T value)
{
    // The size in the tree comes from the same T as the bytes, which keeps the two in step.
    AddNode(Current(), type, name, static_cast<int32_t>(sizeof(T)));
    Append(&value, sizeof(T));
    return *this;
}

// Stored as a uint8_t of 0 or 1, so it takes one byte. A following int starts right after it
// unless Align is called in between.
RawObjectBuilder& RawObjectBuilder::Bool(const char* name, bool value) { return Basic<uint8_t>("bool", name, value ? 1 : 0); }
RawObjectBuilder& RawObjectBuilder::UInt8(const char* name, uint8_t value) { return Basic("UInt8", name, value); }
RawObjectBuilder& RawObjectBuilder::SInt16(const char* name, int16_t value) { return Basic("SInt16", name, value); }
RawObjectBuilder& RawObjectBuilder::UInt16(const char* name, uint16_t value) { return Basic("UInt16", name, value); }
RawObjectBuilder& RawObjectBuilder::Int(const char* name, int32_t value) { return Basic("int", name, value); }
RawObjectBuilder& RawObjectBuilder::UInt(const char* name, uint32_t value) { return Basic("unsigned int", name, value); }
RawObjectBuilder& RawObjectBuilder::SInt64(const char* name, int64_t value) { return Basic("SInt64", name, value); }
RawObjectBuilder& RawObjectBuilder::UInt64(const char* name, uint64_t value) { return Basic("UInt64", name, value); }
RawObjectBuilder& RawObjectBuilder::Float(const char* name, float value) { return Basic("float", name, value); }
RawObjectBuilder& RawObjectBuilder::Double(const char* name, double value) { return Basic("double", name, value); }

// Stored as a 4-byte length, the characters without a terminator, and zeros up to a multiple of 4.
// From an aligned start "hello world" takes 4 + 11 + 1 = 16 bytes. The value must not be null, and
// strlen ends it at the first zero byte.
RawObjectBuilder& RawObjectBuilder::String(const char* name, const char* value)
{
    TypeTreeIterator field = AddNode(Current(), "string", name, -1, kAnyChildUsesAlignBytesFlag);
    // The align flag sits on the inner array node, so a reader of the tree skips the padding right
    // after the characters, where the loop below puts it.
    TypeTreeIterator array = AddNode(field, "Array", "Array", -1, kHideInEditorMask | kAlignBytesFlag);
    m_Tree.GetNode(array).m_IsArray = 1;
    AddNode(array, "int", "size", 4);
    AddNode(array, "char", "data", 1);
    m_Tree.GetNode(array).m_ByteSize = -1;
    const int32_t length = static_cast<int32_t>(std::strlen(value));
    Append(&length, 4);
    Append(value, static_cast<size_t>(length));
    while (m_Bytes.size() % 4 != 0)
        m_Bytes.push_back(0);
    MarkAligned();
    return *this;
}

RawObjectBuilder& RawObjectBuilder::PPtr(const char* name, const char* typeName, int32_t fileID, int64_t pathID)
{
    // The size starts at 0 because the two children add their 4 and 8 bytes to it, which makes 12.
    TypeTreeIterator field = AddNode(Current(), typeName, name, 0);
    AddNode(field, "int", "m_FileID", 4, kHideInEditorMask);
    AddNode(field, "SInt64", "m_PathID", 8, kHideInEditorMask);
    Append(&fileID, 4);
    Append(&pathID, 8);
    return *this;
}

// Count and values are 4 bytes each, so the array adds no padding of its own. With a count of zero
// the values are not read.
RawObjectBuilder& RawObjectBuilder::IntArray(const char* name, const int32_t* values, size_t count)
{
    TypeTreeIterator field = AddNode(Current(), "vector", name, -1);
    TypeTreeIterator array = AddNode(field, "Array", "Array", -1);
    m_Tree.GetNode(array).m_IsArray = 1;
    AddNode(array, "int", "size", 4);
    AddNode(array, "int", "data", 4);
    m_Tree.GetNode(array).m_ByteSize = -1;
    const int32_t n = static_cast<int32_t>(count);
    Append(&n, 4);
    Append(values, count * 4);
    return *this;
}

// Each string is padded by itself, not just the array as a whole. From an aligned start "a" and
// "bc" take 4 for the count, then 4 + 1 + 3 and 4 + 2 + 2, which makes 20 bytes.
RawObjectBuilder& RawObjectBuilder::StringArray(const char* name, const char* const* values, size_t count)
{
    TypeTreeIterator field = AddNode(Current(), "vector", name, -1, kAnyChildUsesAlignBytesFlag);
    TypeTreeIterator array = AddNode(field, "Array", "Array", -1, kAnyChildUsesAlignBytesFlag);
    m_Tree.GetNode(array).m_IsArray = 1;
    AddNode(array, "int", "size", 4);
    TypeTreeIterator element = AddNode(array, "string", "data", -1, kAnyChildUsesAlignBytesFlag);
    TypeTreeIterator characters = AddNode(element, "Array", "Array", -1, kHideInEditorMask | kAlignBytesFlag);
    m_Tree.GetNode(characters).m_IsArray = 1;
    AddNode(characters, "int", "size", 4);
    AddNode(characters, "char", "data", 1);
    m_Tree.GetNode(characters).m_ByteSize = -1;
    m_Tree.GetNode(array).m_ByteSize = -1;
    const int32_t n = static_cast<int32_t>(count);
    Append(&n, 4);
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t length = static_cast<int32_t>(std::strlen(values[i]));
        Append(&length, 4);
        Append(values[i], static_cast<size_t>(length));
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
    }
    MarkAligned();
    return *this;
}

// Pads the stream to a multiple of 4 and records it on the last field added to the current struct.
// Without a field there is no node to carry the flag, so nothing is padded. The flag is set even
// when no padding is needed at this point, because other data of the same layout may need it.
RawObjectBuilder& RawObjectBuilder::Align()
{
    const TypeTreeIterator first = Current().FirstChild();
    if (first.IsNull())
        return *this;
    m_Tree.GetNode(first.LastSibling()).m_MetaFlag |= kAlignBytesFlag;
    MarkAligned();
    while (m_Bytes.size() % 4 != 0)
        m_Bytes.push_back(0);
    return *this;
}

// Sets the version of the root whatever struct is open; nested structs keep theirs.
RawObjectBuilder& RawObjectBuilder::Version(int16_t version)
{
    m_Tree.GetNode(m_Tree.Root()).m_Version = version;
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Byte swapping by layout

namespace
{
// Reverses the values under one node in place and moves position past them. Arrays read their
// count and repeat the element node, leaves reverse their own bytes, and other nodes visit their
// children in order. A false result can leave the data partly swapped.
bool SwapNode(TypeTreeIterator node, uint8_t* data, size_t size, size_t& position, int depth, bool fromNative)
{
    // Bounds the recursion for a very deep tree.
    if (depth > 256)
        return false;
    const TypeTreeNode& n = node.GetNode();
    const TypeTreeIterator first = node.FirstChild();
    if (n.m_IsArray & 1)
    {
        if (position + 4 > size)
            return false;
        // The count is read in native order: before the swap from native data, after it otherwise.
        int32_t count = 0;
        // The count steers the loop, so it must be read while its bytes are in native order. On a
        // little-endian machine 2 is 02 00 00 00 before the swap, and reading it afterwards would
        // give 33554432.
        if (fromNative)
            std::memcpy(&count, data + position, 4);
        std::reverse(data + position, data + position + 4);
        if (!fromNative)
            std::memcpy(&count, data + position, 4);
        position += 4;
        // The first child of an array is its size, already handled above; the second describes the
        // element.
        const TypeTreeIterator element = first.IsNull() ? first : first.NextSibling();
        if (count < 0 || element.IsNull())
            return count == 0;
        for (int32_t i = 0; i < count; ++i)
            if (!SwapNode(element, data, size, position, depth + 1, fromNative))
                return false;
    }
    else if (first.IsNull())
    {
        if (n.m_ByteSize < 0 || position + static_cast<size_t>(n.m_ByteSize) > size)
            return false;
        // Other sizes are stepped over unchanged, among them single bytes such as characters and
        // the size 0 of an empty struct.
        if (n.m_ByteSize == 2 || n.m_ByteSize == 4 || n.m_ByteSize == 8)
            std::reverse(data + position, data + position + n.m_ByteSize);
        position += static_cast<size_t>(n.m_ByteSize);
    }
    else
    {
        for (TypeTreeIterator child = first; !child.IsNull(); child = child.NextSibling())
            if (!SwapNode(child, data, size, position, depth + 1, fromNative))
                return false;
    }
    // Mirrors the padding the builder writes: after a string of 5 characters at offset 0, position
    // moves from 9 to 12. This can pass the end of the data, which the next read or the caller's
    // final check catches.
    if (n.m_MetaFlag & kAlignBytesFlag)
        position = (position + 3) & ~size_t(3);
    return true;
}

// Turns the instance ids that engine objects hold into file index and path id while they are
// written, using the writer's map.
class WriterIdentifierConverter : public SerializedObjectIdentifierConverter
{
public:
    explicit WriterIdentifierConverter(const SerializedFileWriter& writer) : m_Writer(writer) {}
    SerializedObjectIdentifier InstanceIDToSerializedObjectIdentifier(int32_t instanceID) override
    {
        SerializedObjectIdentifier identifier;
        int32_t fileIndex = 0;
        int64_t pathID = 0;
        // Id 0 and ids missing from the map give a default identifier, and the write goes on
        // without an error.
        if (instanceID != 0 && m_Writer.LookupInstanceID(instanceID, fileIndex, pathID))
        {
            identifier.fileID = fileIndex;
            identifier.pathID = pathID;
        }
        return identifier;
    }
    // Needed by the interface for reading; a write has no use for it.
    int32_t SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier&) override { return 0; }

private:
    const SerializedFileWriter& m_Writer;
};

// Appends a metadata value, with its bytes reversed when the file's order differs from the native
// one. The swap acts on the local copy.
template <class T>
void Put(dynamic_array<uint8_t>& out, T value, bool swap)
{
    if (swap)
        SwapEndianBytes(value);
    const size_t at = out.size();
    out.resize_uninitialized(at + sizeof(T));
    std::memcpy(out.data() + at, &value, sizeof(T));
}

// Metadata strings end in a zero byte and have neither length nor padding, unlike strings in
// object data.
void PutString(dynamic_array<uint8_t>& out, const char* text)
{
    const size_t length = std::strlen(text) + 1;
    const size_t at = out.size();
    out.resize_uninitialized(at + length);
    std::memcpy(out.data() + at, text, length);
}

// Header numbers are big-endian whatever order the rest of the file uses. Shifting gives the same
// bytes on any machine: 17 becomes 00 00 00 11.
void PutBigEndian32(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

void PadTo(dynamic_array<uint8_t>& out, size_t alignment)
{
    while (out.size() % alignment != 0)
        out.push_back(0);
}
}  // namespace

bool SwapObjectDataByTypeTree(uint8_t* data, size_t size, const TypeTree& tree, SwapDirection direction)
{
    size_t position = 0;
    // The last field's padding must be present too, or position ends beyond size and the call
    // fails.
    return SwapNode(tree.Root(), data, size, position, 0, direction == SwapDirection::kFromNative) && position <= size;
}

// ---------------------------------------------------------------------------------------------
// Writer

struct SerializedFileWriter::PendingObject
{
    int64_t pathID;
    int32_t classID;
    int16_t scriptTypeIndex;
    uint8_t stripped;
    // Describes the bytes for swapping and may be stored in the file as the layout of the object's
    // type.
    TypeTree tree{MemLabel::TypeTree};
    dynamic_array<uint8_t> bytes = dynamic_array<uint8_t>(MemLabel::Serialization);
    // Set for engine objects, whose bytes are made during the write. Null for raw objects, whose
    // bytes were copied when added.
    Object* object = nullptr;
};

SerializedFileWriter::SerializedFileWriter(const SerializedFileWriterOptions& options) : m_Options(options) {}

// Frees the records alone. Engine objects belong to the caller.
SerializedFileWriter::~SerializedFileWriter()
{
    for (PendingObject* object : m_Objects)
        delete object;
}

// Keeps a pointer to the object, which must stay alive until the file is written. The tree is
// generated now but the data later, so the object's layout must not change in between. Its
// instance id is mapped to file 0, this file, so other objects can refer to it.
void SerializedFileWriter::AddObject(int64_t pathID, Object& object, int16_t scriptTypeIndex)
{
    PendingObject* pending = new PendingObject;
    pending->pathID = pathID;
    pending->classID = object.GetClassID();
    pending->scriptTypeIndex = scriptTypeIndex;
    pending->stripped = 0;
    pending->object = &object;
    // The release flag matches the one used when the data is written, so that tree and bytes
    // describe the same fields.
    GenerateTypeTree(object, pending->tree, kSerializeGameRelease);
    m_Objects.push_back(pending);
    MapInstanceID(object.GetInstanceID(), 0, pathID);
}

void SerializedFileWriter::AddRawObject(int64_t pathID, int32_t classID, const RawObjectBuilder& raw, int16_t scriptTypeIndex)
{
    AddRawObject(pathID, classID, raw.GetTree(), raw.GetBytes().data(), raw.GetBytes().size(), scriptTypeIndex);
}

// Copies both tree and bytes, so the caller may drop them afterwards. The bytes must be in native
// order, as a big-endian write swaps them along with the rest.
void SerializedFileWriter::AddRawObject(int64_t pathID, int32_t classID, const TypeTree& tree, const void* bytes,
                                        size_t size, int16_t scriptTypeIndex, uint8_t stripped)
{
    PendingObject* pending = new PendingObject;
    pending->pathID = pathID;
    pending->classID = classID;
    pending->scriptTypeIndex = scriptTypeIndex;
    pending->stripped = stripped;
    pending->tree.CopyFrom(tree);
    pending->bytes.resize_uninitialized(size);
    if (size > 0)
        std::memcpy(pending->bytes.data(), bytes, size);
    m_Objects.push_back(pending);
}

// Returns the file index to use in references. It counts from 1 because 0 means this file, so the
// first external gets 1. A null guid is stored as zeros.
int32_t SerializedFileWriter::AddExternalReference(const char* pathName, const uint32_t guid[4], int32_t type)
{
    External external{core::string(pathName), {0, 0, 0, 0}, type};
    if (guid != nullptr)
        std::memcpy(external.guid, guid, sizeof(external.guid));
    m_Externals.push_back(external);
    return static_cast<int32_t>(m_Externals.size());
}

// Returns a zero-based index, unlike AddExternalReference. It is the value to pass as
// scriptTypeIndex when adding objects.
int16_t SerializedFileWriter::AddScriptType(int32_t fileIndex, int64_t localID)
{
    m_ScriptTypes.emplace_back(fileIndex, localID);
    return static_cast<int16_t>(m_ScriptTypes.size() - 1);
}

void SerializedFileWriter::MapInstanceID(int32_t instanceID, int32_t fileIndex, int64_t pathID)
{
    // The first mapping of an id wins; emplace ignores later ones.
    m_InstanceIDs.emplace(instanceID, std::make_pair(fileIndex, pathID));
}

// Leaves both outputs untouched when the id is unknown.
bool SerializedFileWriter::LookupInstanceID(int32_t instanceID, int32_t& fileIndex, int64_t& pathID) const
{
    const auto found = m_InstanceIDs.find(instanceID);
    if (found == m_InstanceIDs.end())
        return false;
    fileIndex = found->second.first;
    pathID = found->second.second;
    return true;
}

// Builds the whole file in out. The failure checks come before out is cleared, so a false result
// leaves its earlier content in place.
bool SerializedFileWriter::WriteToMemory(dynamic_array<uint8_t>& out)
{
    const uint32_t v = m_Options.version;
    const bool swap = m_Options.bigEndian;
    // Before version 13 the metadata has no flag saying whether trees are stored, so they are
    // written whatever the option says.
    const bool trees = m_Options.typeTrees || v < 13;
    if (v < 5 || v > kSerializedFileNewestVersion)
        return false;

    // Before version 16 every object entry repeats its class id in 16 bits.
    if (v <= 15)
        for (const PendingObject* pending : m_Objects)
            if (pending->classID < INT16_MIN || pending->classID > INT16_MAX)
            {
                ErrorString("Class ids above 32767 cannot be stored before format version 16");
                return false;
            }

    // Object data, in native order first.
    WriterIdentifierConverter converter(*this);
    for (PendingObject* pending : m_Objects)
    {
        if (pending->object != nullptr)
        {
            pending->bytes.clear();
            MemoryCacheWriter cacher(pending->bytes);
            StreamedBinaryWrite writer;
            writer.Init(kReadWriteFromSerializedFile | kSerializeGameRelease);
            writer.SetIdentifierConverter(&converter);
            writer.SetCacheWriter(cacher);
            pending->object->VirtualTransfer(writer);
            writer.CompleteWriting();
        }
        if (swap && !SwapObjectDataByTypeTree(pending->bytes.data(), pending->bytes.size(), pending->tree))
        {
            ErrorString("The object's data does not match its layout");
            return false;
        }
    }
    // Sorts a copy by path id; objects with the same id keep the order they were added in. The
    // arrays of types and starts built below use the positions in this sorted list.
    std::vector<PendingObject*> objects = m_Objects;
    std::stable_sort(objects.begin(), objects.end(),
                     [](const PendingObject* a, const PendingObject* b) { return a->pathID < b->pathID; });

    // Stored types: one per (class, script type) from version 16, one per class before.
    struct TypeKey
    {
        int32_t classID;
        int16_t scriptTypeIndex;
        uint8_t stripped;
        // The object whose tree is stored for the type, which is the one with the lowest path id.
        // Before version 16 objects of one class share it even if their script types differ.
        const PendingObject* first;
    };
    std::vector<TypeKey> types;
    std::vector<uint32_t> typeOfObject;
    for (const PendingObject* pending : objects)
    {
        size_t index = 0;
        for (; index < types.size(); ++index)
            if (types[index].classID == pending->classID &&
                (v < 16 || (types[index].scriptTypeIndex == pending->scriptTypeIndex && types[index].stripped == pending->stripped)))
                break;
        if (index == types.size())
            types.push_back(TypeKey{pending->classID, pending->scriptTypeIndex, pending->stripped, pending});
        typeOfObject.push_back(static_cast<uint32_t>(index));
    }

    // Where the objects go: after the header (before version 9) or after the metadata.
    std::vector<uint32_t> starts;
    uint64_t dataSize = 0;
    for (const PendingObject* pending : objects)
    {
        // Each object starts on a multiple of 8. Objects of 5 and 12 bytes start at 0 and 8 and
        // give a data size of 20; a third would start at 24.
        dataSize = (dataSize + 7) & ~uint64_t(7);
        starts.push_back(static_cast<uint32_t>(dataSize));
        dataSize += pending->bytes.size();
    }

    // Built in a buffer of its own because its place depends on the version and the header needs
    // its size.
    dynamic_array<uint8_t> metadata(MemLabel::Serialization);
    if (v >= 7)
        PutString(metadata, m_Options.engineVersion);
    if (v >= 8)
        Put<int32_t>(metadata, m_Options.targetPlatform, swap);
    if (v >= 13)
        Put<uint8_t>(metadata, m_Options.typeTrees ? 1 : 0, false);
    Put<int32_t>(metadata, static_cast<int32_t>(types.size()), swap);
    for (const TypeKey& type : types)
    {
        Put<int32_t>(metadata, type.classID, swap);
        if (v >= 16)
            Put<uint8_t>(metadata, type.stripped, false);
        // Version 17 keeps the script index with the type. Versions 11 to 16 write it in each
        // object's entry below instead.
        if (v >= 17)
            Put<int16_t>(metadata, type.scriptTypeIndex, swap);
        if (v >= 13)
        {
            // Before version 16 every negative class id marks a script type (read as -1).
            const bool scriptType = type.classID == -1 || (v < 16 && type.classID < 0);
            if (scriptType || type.classID == kClassIDMonoBehaviour)
                for (int i = 0; i < 4; ++i)
                    Put<uint32_t>(metadata, 0, swap);
            // Derived from the class id alone, so it says nothing about the layout: class 49 gives
            // 50, 0, 0, 0.
            const uint32_t hash[4] = {static_cast<uint32_t>(type.classID) + 1u, 0, 0, 0};
            for (uint32_t word : hash)
                Put<uint32_t>(metadata, word, swap);
        }
        if (trees)
            type.first->tree.Write(metadata, v, swap);
    }
    if (v >= 7 && v <= 13)
        Put<int32_t>(metadata, 0, swap);
    Put<int32_t>(metadata, static_cast<int32_t>(objects.size()), swap);
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const PendingObject* pending = objects[i];
        if (v < 14)
            Put<int32_t>(metadata, static_cast<int32_t>(pending->pathID), swap);
        else
        {
            // The 64-bit ids used from version 14 are aligned to 4 bytes, counted from the start
            // of the metadata.
            PadTo(metadata, 4);
            Put<int64_t>(metadata, pending->pathID, swap);
        }
        // Before version 9 the objects follow the header directly and their starts count from the
        // file's start.
        const uint32_t start = v >= 9 ? starts[i] : starts[i] + 24;
        Put<uint32_t>(metadata, start, swap);
        Put<uint32_t>(metadata, static_cast<uint32_t>(pending->bytes.size()), swap);
        // From version 16 this is a position in the type list written above, so both must keep the
        // same order.
        Put<uint32_t>(metadata, v >= 16 ? typeOfObject[i] : static_cast<uint32_t>(pending->classID), swap);
        if (v <= 15)
            Put<int16_t>(metadata, static_cast<int16_t>(pending->classID), swap);
        if (v <= 10)
            Put<uint16_t>(metadata, 0, swap);
        if (v >= 11 && v <= 16)
            Put<int16_t>(metadata, pending->scriptTypeIndex, swap);
        if (v == 15 || v == 16)
            Put<uint8_t>(metadata, pending->stripped, false);
    }
    if (v >= 11)
    {
        Put<int32_t>(metadata, static_cast<int32_t>(m_ScriptTypes.size()), swap);
        for (const auto& script : m_ScriptTypes)
        {
            Put<int32_t>(metadata, script.first, swap);
            if (v < 14)
                Put<int32_t>(metadata, static_cast<int32_t>(script.second), swap);
            else
            {
                PadTo(metadata, 4);
                Put<int64_t>(metadata, script.second, swap);
            }
        }
    }
    // Written in the order added, which the file indices returned by AddExternalReference rely on.
    Put<int32_t>(metadata, static_cast<int32_t>(m_Externals.size()), swap);
    for (const External& external : m_Externals)
    {
        if (v >= 6)
            PutString(metadata, "");
        if (v >= 5)
        {
            for (uint32_t word : external.guid)
                Put<uint32_t>(metadata, word, swap);
            Put<int32_t>(metadata, external.type, swap);
        }
        PutString(metadata, external.path.c_str());
    }
    if (v >= 5)
        PutString(metadata, "");

    out.clear();
    out.resize_initialized(kSerializedFileHeaderSize, 0);
    uint32_t metadataSize = 0;
    uint32_t dataOffset = 0;
    if (v >= 9)
    {
        out.insert(out.end(), metadata.begin(), metadata.end());
        // Puts the data on a multiple of 16, so the 8-byte alignment of the starts also holds
        // within the file.
        PadTo(out, 16);
        dataOffset = static_cast<uint32_t>(out.size());
        metadataSize = static_cast<uint32_t>(metadata.size());
    }
    else
        PadTo(out, 8);
    // The 24 added to the starts before version 9 relies on the padded header ending there.
    const size_t base = out.size();
    // Zero-filled, so the gaps between objects have fixed content.
    out.resize_initialized(static_cast<size_t>(base + dataSize), 0);
    for (size_t i = 0; i < objects.size(); ++i)
        if (!objects[i]->bytes.empty())
            std::memcpy(out.data() + base + starts[i], objects[i]->bytes.data(), objects[i]->bytes.size());
    if (v < 9)
    {
        // Before version 9 the byte order flag leads the metadata at the end of the file, and the
        // metadata size counts it. Later versions keep it in the header at byte 16.
        out.push_back(swap ? 1 : 0);
        out.insert(out.end(), metadata.begin(), metadata.end());
        metadataSize = static_cast<uint32_t>(metadata.size() + 1);
    }
    PutBigEndian32(out.data() + 0, metadataSize);
    PutBigEndian32(out.data() + 4, static_cast<uint32_t>(out.size()));
    PutBigEndian32(out.data() + 8, v);
    PutBigEndian32(out.data() + 12, dataOffset);
    out[16] = (v >= 9 && swap) ? 1 : 0;
    return true;
}

// If building fails, the file on disk is not touched.
bool SerializedFileWriter::WriteToFile(const core::string& path)
{
    dynamic_array<uint8_t> bytes = dynamic_array<uint8_t>(MemLabel::Serialization);
    return WriteToMemory(bytes) && WriteBytesToFile(bytes.data(), bytes.size(), path);
}
