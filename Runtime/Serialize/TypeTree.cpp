/*
 * Holds a class's field layout as a flat array of nodes in pre-order, and moves it to and from its
 * two stored forms. There are no child or parent links: iterators pair a tree with a node index
 * and work out family relations from the levels of neighbouring nodes, so the order of the array
 * is the structure. Type and field names are offsets, either into the shared common-string buffer
 * (marked by a flag bit) or into the tree's own string buffer. A hash index over the own buffer is
 * filled only when a name is interned, and must be cleared whenever that buffer is replaced.
 * Reading starts from a reset tree and moves the caller's cursor only on success.
 */
#include "Runtime/Serialize/TypeTree.h"

#include <cstring>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Serialize/SerializationConstants.h"

namespace
{
// Limits that ReadNodeByNode puts on the child count and nesting of each node.
constexpr uint32_t kMaxStoredChildCount = 5000;
constexpr uint32_t kMaxStoredNodeDepth = 50;
// Two 32-bit counts open the blob form: the nodes, then the string bytes.
constexpr uint32_t kBlobHeaderSize = 8;

// Type and name offset 0 carry no common-string flag, so they point at the start of the tree's own
// buffer. That reads as "" while the buffer is empty and as its first entry afterwards, so a new
// node needs both names set.
TypeTreeNode MakeDefaultNode(uint8_t level)
{
    TypeTreeNode node;
    node.m_Version = 1;
    node.m_Level = level;
    node.m_IsArray = 0;
    node.m_Type = 0;
    node.m_Name = 0;
    node.m_ByteSize = -1;
    node.m_Index = -1;
    node.m_MetaFlag = 0;
    return node;
}

// Takes a value off the stream. When too few bytes are left, both the cursor and the value stay as
// they were. The copy goes through memcpy because the names before a value leave it at any
// alignment. Only 2- and 4-byte values are swapped; other sizes pass unchanged.
template <class T>
bool ReadValue(const uint8_t*& cursor, const uint8_t* end, bool swap, T& value)
{
    if (static_cast<size_t>(end - cursor) < sizeof(T))
        return false;
    std::memcpy(&value, cursor, sizeof(T));
    cursor += sizeof(T);
    if (swap)
    {
        if constexpr (sizeof(T) == 2)
            value = static_cast<T>(__builtin_bswap16(static_cast<uint16_t>(value)));
        else if constexpr (sizeof(T) == 4)
            value = static_cast<T>(__builtin_bswap32(static_cast<uint32_t>(value)));
    }
    return true;
}

// A NUL-terminated name; one without a NUL ends at the end of the block (the metadata check of
// the file then fails it).
const char* ReadName(const uint8_t*& cursor, const uint8_t* end, char* scratch, size_t scratchSize, bool& fits)
{
    const uint8_t* start = cursor;
    while (cursor < end && *cursor != 0)
        ++cursor;
    const size_t length = static_cast<size_t>(cursor - start);
    // Steps over the NUL only if there was one, so the cursor never passes the end.
    if (cursor < end)
        ++cursor;
    // The terminator needs a byte too: a 1024-byte scratch holds at most 1023 characters. A longer
    // name is cut to that, the cursor still passes all of it, and the caller learns of the cut
    // from fits.
    fits = length < scratchSize;
    const size_t kept = fits ? length : scratchSize - 1;
    std::memcpy(scratch, start, kept);
    scratch[kept] = 0;
    return scratch;
}

// The counterpart of ReadValue: appends the value's bytes with no padding, swapped under the same
// size rule.
template <class T>
void AppendValue(dynamic_array<uint8_t>& out, T value, bool swap)
{
    if (swap)
    {
        if constexpr (sizeof(T) == 2)
            value = static_cast<T>(__builtin_bswap16(static_cast<uint16_t>(value)));
        else if constexpr (sizeof(T) == 4)
            value = static_cast<T>(__builtin_bswap32(static_cast<uint32_t>(value)));
    }
    const size_t at = out.size();
    out.resize_uninitialized(at + sizeof(T));
    std::memcpy(out.data() + at, &value, sizeof(T));
}

void AppendString(dynamic_array<uint8_t>& out, const char* text)
{
    // The NUL is counted in, as ReadName finds the end of a name by it.
    const size_t length = std::strlen(text) + 1;
    const size_t at = out.size();
    out.resize_uninitialized(at + length);
    std::memcpy(out.data() + at, text, length);
}

void ReportInvalidHeader()
{
    ErrorString("Fatal error while reading file. Header is invalid!");
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Iterators

const TypeTreeNode& TypeTreeIterator::GetNode() const
{
    // Looked up by index on each call, so an iterator stays usable when the node array grows,
    // while the reference returned here does not.
    return m_Tree->GetNodes()[m_Index];
}

const char* TypeTreeIterator::Name() const
{
    return m_Tree->GetString(GetNode().m_Name);
}

const char* TypeTreeIterator::Type() const
{
    return m_Tree->GetString(GetNode().m_Type);
}

int32_t TypeTreeIterator::GetByteOffset() const
{
    // The offset table may be shorter than the node array, since SetByteOffset grows it only as
    // far as needed; nodes past its end answer -1.
    const auto& offsets = m_Tree->GetByteOffsets();
    return m_Index < offsets.size() ? offsets[m_Index] : -1;
}

// In pre-order a first child can only be the very next node, and it is one only if it lies exactly
// one level deeper.
TypeTreeIterator TypeTreeIterator::FirstChild() const
{
    const auto& nodes = m_Tree->GetNodes();
    const uint32_t next = m_Index + 1;
    if (next < nodes.size() && nodes[next].m_Level == nodes[m_Index].m_Level + 1)
        return TypeTreeIterator(m_Tree, next);
    return TypeTreeIterator();
}

// Deeper nodes in between are descendants and are passed over; a shallower node means the parent's
// subtree has ended. With levels 0,1,2,2,1 the sibling of node 1 is node 4, and node 3 has none
// because node 4 is shallower.
TypeTreeIterator TypeTreeIterator::NextSibling() const
{
    const auto& nodes = m_Tree->GetNodes();
    const uint8_t level = nodes[m_Index].m_Level;
    for (size_t i = m_Index + 1; i < nodes.size(); ++i)
    {
        if (nodes[i].m_Level == level)
            return TypeTreeIterator(m_Tree, static_cast<uint32_t>(i));
        if (nodes[i].m_Level < level)
            break;
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Parent() const
{
    const auto& nodes = m_Tree->GetNodes();
    // Signed, so that for the root the level sought is -1, which no node has, and the result is
    // null.
    const int level = nodes[m_Index].m_Level;
    for (uint32_t i = m_Index; i-- > 0;)
    {
        if (nodes[i].m_Level == level - 1)
            return TypeTreeIterator(m_Tree, i);
    }
    return TypeTreeIterator();
}

// Answers the node itself when no sibling follows it.
TypeTreeIterator TypeTreeIterator::LastSibling() const
{
    TypeTreeIterator last = *this;
    for (TypeTreeIterator it = NextSibling(); !it.IsNull(); it = it.NextSibling())
        last = it;
    return last;
}

// Counts the node and all its descendants, which lie in one unbroken run after it. With levels
// 0,1,2,2,1 node 1 gives 3.
uint32_t TypeTreeIterator::SubtreeSize() const
{
    const auto& nodes = m_Tree->GetNodes();
    const uint8_t level = nodes[m_Index].m_Level;
    uint32_t i = m_Index + 1;
    while (i < nodes.size() && nodes[i].m_Level > level)
        ++i;
    return i - m_Index;
}

// Follows a dotted path one name at a time: "m_Values.Array" finds the child m_Values, then Array
// below it. The first child of a matching name wins. A null iterator or a missing step gives null.
TypeTreeIterator TypeTreeIterator::FindChild(const char* path) const
{
    TypeTreeIterator current = *this;
    while (!current.IsNull())
    {
        const char* dot = std::strchr(path, '.');
        const size_t length = dot != nullptr ? static_cast<size_t>(dot - path) : std::strlen(path);
        TypeTreeIterator match;
        for (TypeTreeIterator child = current.FirstChild(); !child.IsNull(); child = child.NextSibling())
        {
            const char* name = child.Name();
            // The second test refuses longer names that merely begin with the path part: "m_Pos"
            // must not match "m_Position". It reads within the name, since it runs only after all
            // the characters before it matched.
            if (std::strncmp(name, path, length) == 0 && name[length] == 0)
            {
                match = child;
                break;
            }
        }
        if (match.IsNull() || dot == nullptr)
            return match;
        current = match;
        path = dot + 1;
    }
    return TypeTreeIterator();
}

// ---------------------------------------------------------------------------------------------
// Tree

TypeTree::TypeTree(MemoryLabel label)
    : m_Label(label), m_Nodes(label), m_StringBuffer(label), m_ByteOffsets(label), m_NameSlots(label)
{
    Reset();
}

void TypeTree::Reset()
{
    m_Nodes.clear();
    m_StringBuffer.clear();
    m_ByteOffsets.clear();
    ClearNameIndex();
    // A tree keeps at least its root: ReadNodeByNode fills this node first, and AddChild needs a
    // parent to start from.
    m_Nodes.push_back(MakeDefaultNode(0));
}

// The node goes to the end of the array and only its level ties it to the parent, so trees must be
// built depth first. Once a second child has been added, a node added to the first child would
// land behind the second and count as the second's child.
TypeTreeIterator TypeTree::AddChild(TypeTreeIterator parent)
{
    const uint8_t level = static_cast<uint8_t>(m_Nodes[parent.GetIndex()].m_Level + 1);
    if (m_Nodes.size() == m_Nodes.capacity())
        m_Nodes.reserve(m_Nodes.capacity() * 2);
    m_Nodes.push_back(MakeDefaultNode(level));
    return TypeTreeIterator(this, static_cast<uint32_t>(m_Nodes.size() - 1));
}

// Turns a name into the offset a node stores, adding the text to the tree's buffer only if neither
// buffer has it. Equal names within a tree thus share an offset.
uint32_t TypeTree::InternName(const char* name)
{
    // The table holds every common string (a miss there is final); without it the block is searched.
    const CommonStringTable* table = GetCommonStringTable();
    const char* common = table != nullptr ? table->Lookup(name) : nullptr;
    if (table == nullptr)
    {
        const int32_t offset = CommonStringOffset(name);
        if (offset >= 0)
            common = kCommonStringBuffer + offset;
    }
    if (common != nullptr)
        return static_cast<uint32_t>(common - kCommonStringBuffer) | kCommonStringOffsetFlag;
    const size_t length = std::strlen(name);
    // Entries that came in through a read or a copy are not indexed yet; without this step they
    // would be missed and stored twice.
    IndexNames();
    if (const uint32_t slot = NameSlot(name, length); slot != 0)
        return slot - 1;
    const size_t at = m_StringBuffer.size();
    m_StringBuffer.resize_uninitialized(at + length + 1);
    std::memcpy(m_StringBuffer.data() + at, name, length + 1);
    IndexNames();
    return static_cast<uint32_t>(at);
}

namespace
{
// The 32-bit FNV-1a hash. It takes a length, so the text needs no terminator.
uint32_t HashTypeTreeName(const char* name, size_t length)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; ++i)
        hash = (hash ^ static_cast<uint8_t>(name[i])) * 16777619u;
    return hash;
}
}  // namespace

// Returns the slot that holds the name, or the empty slot where it belongs, by linear probing. A
// slot holds the entry's offset plus one, so that 0 can mean empty even though offset 0 is valid.
// IndexNames must have run first: the mask needs a power-of-two table, and the loop ends only
// because some slot is always free.
uint32_t& TypeTree::NameSlot(const char* name, size_t length)
{
    const uint32_t mask = static_cast<uint32_t>(m_NameSlots.size() - 1);
    for (uint32_t i = HashTypeTreeName(name, length) & mask;; i = (i + 1) & mask)
    {
        uint32_t& slot = m_NameSlots[i];
        if (slot == 0)
            return slot;
        // Entries end with a NUL (the buffer does too), where a shorter entry's compare stops.
        const char* entry = m_StringBuffer.data() + (slot - 1);
        if (std::strncmp(entry, name, length) == 0 && entry[length] == 0)
            return slot;
    }
}

// Indexes the part of the string buffer added since the last call. For "ab", NUL, "cd", NUL it
// records offsets 0 and 3, and the indexed size goes to 3, then 6.
void TypeTree::IndexNames()
{
    const size_t size = m_StringBuffer.size();
    if (m_NameSlots.empty())
        m_NameSlots.resize_initialized(16, 0);
    while (m_IndexedSize < size)
    {
        // Keeps the table at most half full. With 16 slots, eight names fit; the ninth gives 18 >
        // 16 and doubles the table to 32.
        if ((m_NameCount + 1) * 2 > m_NameSlots.size())
        {
            dynamic_array<uint32_t> old(m_Label);
            old.swap(m_NameSlots);
            m_NameSlots.resize_initialized(old.size() * 2, 0);
            // The mask has changed with the size, so each entry is placed anew by its hash.
            for (const uint32_t slot : old)
                if (slot != 0)
                {
                    const char* entry = m_StringBuffer.data() + (slot - 1);
                    NameSlot(entry, std::strlen(entry)) = slot;
                }
        }
        // A repeated text keeps its first entry's offset, as a walk of the buffer would find it.
        const char* entry = m_StringBuffer.data() + m_IndexedSize;
        const size_t length = strnlen(entry, size - m_IndexedSize);
        // Taken after any growth, which would have replaced the array this refers to.
        uint32_t& slot = NameSlot(entry, length);
        if (slot == 0)
        {
            slot = m_IndexedSize + 1;
            ++m_NameCount;
        }
        m_IndexedSize += static_cast<uint32_t>(length + 1);
    }
}

// Leaves the strings alone; the next InternName indexes them again from the start.
void TypeTree::ClearNameIndex()
{
    m_NameSlots.clear();
    m_IndexedSize = 0;
    m_NameCount = 0;
}

void TypeTree::SetTypeName(TypeTreeIterator it, const char* name)
{
    m_Nodes[it.GetIndex()].m_Type = InternName(name);
}

void TypeTree::SetFieldName(TypeTreeIterator it, const char* name)
{
    m_Nodes[it.GetIndex()].m_Name = InternName(name);
}

void TypeTree::SetByteOffset(TypeTreeIterator it, int32_t offset)
{
    // Nodes skipped over get -1: setting node 5 in an empty table fills 0 to 4 with it.
    if (m_ByteOffsets.size() <= it.GetIndex())
        m_ByteOffsets.resize_initialized(it.GetIndex() + 1, -1);
    m_ByteOffsets[it.GetIndex()] = offset;
}

void TypeTree::CopyFrom(const TypeTree& other)
{
    m_Nodes.assign(other.m_Nodes.begin(), other.m_Nodes.end());
    m_StringBuffer.assign(other.m_StringBuffer.begin(), other.m_StringBuffer.end());
    // The index describes the strings just replaced. It is not copied but rebuilt when a name is
    // next interned.
    ClearNameIndex();
    m_ByteOffsets.assign(other.m_ByteOffsets.begin(), other.m_ByteOffsets.end());
}

// Offsets out of range, which stored data can hold, read as "" in both buffers.
const char* TypeTree::GetString(uint32_t offset) const
{
    if (offset & kCommonStringOffsetFlag)
    {
        const uint32_t at = offset & ~kCommonStringOffsetFlag;
        return at < kCommonStringBufferSize ? kCommonStringBuffer + at : "";
    }
    // The buffer always ends with a NUL (stored buffers get one when they lack it).
    return offset < m_StringBuffer.size() ? m_StringBuffer.data() + offset : "";
}

bool TypeTree::Read(const uint8_t*& cursor, const uint8_t* end, uint32_t formatVersion, bool swap)
{
    Reset();
    return UsesBlobForm(formatVersion) ? ReadBlob(cursor, end, swap) : ReadNodeByNode(cursor, end, formatVersion, swap);
}

bool TypeTree::ReadBlob(const uint8_t*& cursor, const uint8_t* end, bool swap)
{
    // Work on a copy: a failed read leaves the caller's cursor in place.
    const uint8_t* p = cursor;
    uint32_t nodeCount = 0;
    uint32_t stringSize = 0;
    if (!ReadValue(p, end, swap, nodeCount) || !ReadValue(p, end, swap, stringSize))
        return false;
    // 64-bit sizes: 0x10000000 nodes of 24 bytes do not wrap.
    const uint64_t needed = uint64_t(kBlobHeaderSize) + uint64_t(nodeCount) * sizeof(TypeTreeNode) + stringSize;
    // Tested before anything is allocated or copied. Three nodes and 10 string bytes need 8 + 72 +
    // 10 = 90 bytes. A count of zero is refused because a tree has a root.
    if (needed > static_cast<uint64_t>(end - cursor) || nodeCount == 0)
        return false;
    m_Nodes.resize_uninitialized(nodeCount);
    std::memcpy(m_Nodes.data(), p, size_t(nodeCount) * sizeof(TypeTreeNode));
    p += size_t(nodeCount) * sizeof(TypeTreeNode);
    m_StringBuffer.resize_uninitialized(stringSize);
    if (stringSize > 0)
        std::memcpy(m_StringBuffer.data(), p, stringSize);
    p += stringSize;
    // Every name lookup stops at the buffer's end.
    if (stringSize > 0 && m_StringBuffer[stringSize - 1] != 0)
        m_StringBuffer.push_back(0);
    if (swap)
    {
        // The records were copied whole, so they are swapped in place; level and array flag are
        // single bytes and need nothing.
        for (TypeTreeNode& node : m_Nodes)
        {
            node.m_Version = static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(node.m_Version)));
            node.m_Type = __builtin_bswap32(node.m_Type);
            node.m_Name = __builtin_bswap32(node.m_Name);
            node.m_ByteSize = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(node.m_ByteSize)));
            node.m_Index = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(node.m_Index)));
            node.m_MetaFlag = __builtin_bswap32(node.m_MetaFlag);
        }
    }
    cursor = p;
    return true;
}

bool TypeTree::ReadNodeByNode(const uint8_t*& cursor, const uint8_t* end, uint32_t formatVersion, bool swap)
{
    // Iterative pre-order read: the stack holds, per open level, the children still to read.
    uint32_t remaining[kMaxStoredNodeDepth + 1];
    uint32_t depth = 0;
    bool first = true;
    char typeName[1024];
    char fieldName[1024];
    const uint8_t* p = cursor;
    for (;;)
    {
        TypeTreeIterator it;
        if (first)
        {
            it = Root();
            first = false;
        }
        else
        {
            // Find the parent: the deepest open level with children left.
            while (depth > 0 && remaining[depth - 1] == 0)
                --depth;
            if (depth == 0)
                break;
            // For a root with two leaves, remaining[0] goes 2, 1, 0. Each leaf sets its own level
            // to 0 and is popped again, and when the root's count is used up too, depth reaches 0
            // and the loop ends.
            --remaining[depth - 1];
            // The parent is the last node at level depth - 1.
            uint32_t parent = static_cast<uint32_t>(m_Nodes.size() - 1);
            while (m_Nodes[parent].m_Level != depth - 1)
                --parent;
            it = AddChild(TypeTreeIterator(this, parent));
        }
        bool typeFits = false;
        bool nameFits = false;
        ReadName(p, end, typeName, sizeof(typeName), typeFits);
        ReadName(p, end, fieldName, sizeof(fieldName), nameFits);
        if (!typeFits || !nameFits)
            return false;
        uint32_t typeOffset = InternName(typeName);
        // These two stored names are replaced by the ones used elsewhere, since TypeTreeEquals
        // compares types by text.
        if (typeOffset == (static_cast<uint32_t>(CommonStringOffset("SInt32")) | kCommonStringOffsetFlag))
            typeOffset = static_cast<uint32_t>(CommonStringOffset("int")) | kCommonStringOffsetFlag;
        else if (typeOffset == (static_cast<uint32_t>(CommonStringOffset("UInt32")) | kCommonStringOffsetFlag))
            typeOffset = static_cast<uint32_t>(CommonStringOffset("unsigned int")) | kCommonStringOffsetFlag;
        const uint32_t nameOffset = InternName(fieldName);
        // Taken only now because AddChild may have moved the array; InternName touches only the
        // strings.
        TypeTreeNode& node = m_Nodes[it.GetIndex()];
        node.m_Type = typeOffset;
        node.m_Name = nameOffset;
        int32_t byteSize = 0, skipped = 0, index = -1, isArray = 0, version = 0, childCount = 0;
        uint32_t metaFlags = 0;
        // The integers after the names depend on the version: version 2 has an extra one after the
        // byte size, and version 3 lacks index and meta flags, which keep -1 and 0. That makes 28
        // bytes for version 2, 16 for version 3 and 24 otherwise.
        bool ok = ReadValue(p, end, swap, byteSize);
        if (ok && formatVersion == 2)
            ok = ReadValue(p, end, swap, skipped);
        if (ok && formatVersion != 3)
            ok = ReadValue(p, end, swap, index);
        ok = ok && ReadValue(p, end, swap, isArray) && ReadValue(p, end, swap, version);
        if (ok && formatVersion != 3)
            ok = ReadValue(p, end, swap, metaFlags);
        ok = ok && ReadValue(p, end, swap, childCount);
        if (!ok)
            return false;
        node.m_ByteSize = byteSize;
        node.m_Index = index;
        node.m_IsArray = static_cast<uint8_t>(isArray & 0xFF);
        node.m_Version = static_cast<int16_t>(version);
        node.m_MetaFlag = metaFlags;
        const uint32_t level = node.m_Level;
        // The cast turns a negative count into a huge one, so a single comparison refuses both. A
        // node at level 48 may still have children and one at level 49 may not, which keeps the
        // level within the remaining array.
        if (static_cast<uint32_t>(childCount) > kMaxStoredChildCount ||
            (childCount > 0 && level + 1 >= kMaxStoredNodeDepth))
        {
            ReportInvalidHeader();
            return false;
        }
        // Makes this node the deepest open level; a leaf's count of 0 is popped on the next round.
        depth = level + 1;
        remaining[level] = static_cast<uint32_t>(childCount);
    }
    cursor = p;
    return true;
}

// Appends to what the buffer already holds, in the form Read expects for the same version and byte
// order.
void TypeTree::Write(dynamic_array<uint8_t>& out, uint32_t formatVersion, bool swap) const
{
    if (UsesBlobForm(formatVersion))
    {
        AppendValue(out, static_cast<uint32_t>(m_Nodes.size()), swap);
        AppendValue(out, static_cast<uint32_t>(m_StringBuffer.size()), swap);
        for (const TypeTreeNode& node : m_Nodes)
        {
            // Field by field so that each can be swapped; the order must stay that of TypeTreeNode
            // in memory, which ReadBlob copies whole.
            AppendValue(out, node.m_Version, swap);
            AppendValue(out, node.m_Level, false);
            AppendValue(out, node.m_IsArray, false);
            AppendValue(out, node.m_Type, swap);
            AppendValue(out, node.m_Name, swap);
            AppendValue(out, node.m_ByteSize, swap);
            AppendValue(out, node.m_Index, swap);
            AppendValue(out, node.m_MetaFlag, swap);
        }
        const size_t at = out.size();
        out.resize_uninitialized(at + m_StringBuffer.size());
        if (!m_StringBuffer.empty())
            std::memcpy(out.data() + at, m_StringBuffer.data(), m_StringBuffer.size());
        return;
    }
    // The array is already in the pre-order that ReadNodeByNode expects, so no recursion is
    // needed.
    for (uint32_t i = 0; i < m_Nodes.size(); ++i)
    {
        const TypeTreeNode& node = m_Nodes[i];
        TypeTreeIterator it(this, i);
        AppendString(out, it.Type());
        AppendString(out, it.Name());
        AppendValue(out, node.m_ByteSize, swap);
        // Fills the place of the integer that the reader skips in version 2.
        if (formatVersion == 2)
            AppendValue(out, int32_t(0), swap);
        if (formatVersion != 3)
            AppendValue(out, node.m_Index, swap);
        AppendValue(out, int32_t(node.m_IsArray), swap);
        AppendValue(out, int32_t(node.m_Version), swap);
        if (formatVersion != 3)
            AppendValue(out, node.m_MetaFlag, swap);
        // Direct children only: the reader counts each level separately.
        int32_t children = 0;
        for (TypeTreeIterator child = it.FirstChild(); !child.IsNull(); child = child.NextSibling())
            ++children;
        AppendValue(out, children, swap);
    }
}

// Compares two subtrees node by node; they may sit in different trees and at different depths. Two
// null iterators are equal, a null and a non-null one are not.
bool TypeTreeEquals(TypeTreeIterator a, TypeTreeIterator b)
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    const uint32_t size = a.SubtreeSize();
    if (size != b.SubtreeSize())
        return false;
    const TypeTree& ta = *a.GetTree();
    const TypeTree& tb = *b.GetTree();
    const int baseA = a.GetNode().m_Level;
    const int baseB = b.GetNode().m_Level;
    for (uint32_t i = 0; i < size; ++i)
    {
        const TypeTreeIterator na(&ta, a.GetIndex() + i);
        const TypeTreeIterator nb(&tb, b.GetIndex() + i);
        const TypeTreeNode& x = na.GetNode();
        const TypeTreeNode& y = nb.GetNode();
        // Levels count from each subtree's root, so level 3 below a root at 2 equals level 1 below
        // a root at 0. Of the meta flags only kAlignBytesFlag matters here, as it changes where
        // the following bytes lie. Names are compared as text because an offset has meaning only
        // within its own tree. Index and array flag are not compared.
        if (x.m_Level - baseA != y.m_Level - baseB || x.m_ByteSize != y.m_ByteSize || x.m_Version != y.m_Version ||
            ((x.m_MetaFlag ^ y.m_MetaFlag) & 0x4000u) != 0 || std::strcmp(na.Name(), nb.Name()) != 0 ||
            std::strcmp(na.Type(), nb.Type()) != 0)
            return false;
    }
    return true;
}
