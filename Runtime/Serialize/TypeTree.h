#pragma once
// TypeTree: the serialized layout of one class, one node per field in the order its transfer
// function visits them (pre-order: a node, all its descendants, then its next sibling; node 0 is
// the root). Names are 32-bit offsets: with the top bit set into the common-string buffer, else
// into the tree's own string buffer.
//
// Stored trees come in two forms: the blob form (node count, string-buffer size, the 24-byte
// nodes, the buffer) from format version 12 on and for version 10, and the node-by-node form for
// the others. Both are read bounded by the metadata block and written by our own writer.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Allocator/MemoryLabel.h"
#include "Runtime/Core/Containers/DynamicArray.h"

struct TypeTreeNode
{
    int16_t m_Version;
    uint8_t m_Level;
    uint8_t m_IsArray;
    uint32_t m_Type;
    uint32_t m_Name;
    int32_t m_ByteSize;
    int32_t m_Index;
    uint32_t m_MetaFlag;
};
static_assert(sizeof(TypeTreeNode) == 24, "a type-tree node is 24 bytes in memory and in files");

class TypeTree;

// A node of a tree; a null tree is the end iterator.
class TypeTreeIterator
{
public:
    TypeTreeIterator() = default;
    TypeTreeIterator(const TypeTree* tree, uint32_t index) : m_Tree(tree), m_Index(index) {}

    bool IsNull() const { return m_Tree == nullptr; }
    explicit operator bool() const { return m_Tree != nullptr; }
    const TypeTree* GetTree() const { return m_Tree; }
    uint32_t GetIndex() const { return m_Index; }
    const TypeTreeNode& GetNode() const;
    // Field and type names; "" for an offset outside both buffers.
    const char* Name() const;
    const char* Type() const;
    int32_t GetByteOffset() const;

    TypeTreeIterator FirstChild() const;
    TypeTreeIterator NextSibling() const;
    TypeTreeIterator Parent() const;
    TypeTreeIterator LastSibling() const;
    // The node below this one named by a dotted path ("m_LocalPosition.x"), or end.
    TypeTreeIterator FindChild(const char* path) const;
    // The number of nodes of this node's subtree (itself included).
    uint32_t SubtreeSize() const;

    bool operator==(const TypeTreeIterator& other) const { return m_Tree == other.m_Tree && (m_Tree == nullptr || m_Index == other.m_Index); }

private:
    const TypeTree* m_Tree = nullptr;
    uint32_t m_Index = 0;
};

class TypeTree
{
public:
    explicit TypeTree(MemoryLabel label = MemLabel::TypeTree);
    TypeTree(const TypeTree&) = delete;
    TypeTree& operator=(const TypeTree&) = delete;

    // Back to one root node.
    void Reset();
    TypeTreeIterator Root() const { return TypeTreeIterator(this, 0); }
    TypeTreeIterator AddChild(TypeTreeIterator parent);
    TypeTreeNode& GetNode(TypeTreeIterator it) { return m_Nodes[it.GetIndex()]; }
    void SetTypeName(TypeTreeIterator it, const char* name);
    void SetFieldName(TypeTreeIterator it, const char* name);
    void SetByteOffset(TypeTreeIterator it, int32_t offset);
    void CopyFrom(const TypeTree& other);

    // Reads a stored tree at cursor (advanced) that must end at or before end. False on a tree that
    // does not fit or breaks the node-by-node limits (reported there).
    bool Read(const uint8_t*& cursor, const uint8_t* end, uint32_t formatVersion, bool swap);
    // Appends the tree in the stored form of the format version.
    void Write(dynamic_array<uint8_t>& out, uint32_t formatVersion, bool swap) const;
    static bool UsesBlobForm(uint32_t formatVersion) { return formatVersion == 10 || formatVersion >= 12; }

    const dynamic_array<TypeTreeNode>& GetNodes() const { return m_Nodes; }
    const dynamic_array<char>& GetStringBuffer() const { return m_StringBuffer; }
    const dynamic_array<int32_t>& GetByteOffsets() const { return m_ByteOffsets; }
    uint32_t GetNodeCount() const { return static_cast<uint32_t>(m_Nodes.size()); }
    // The text of a name offset; "" when it points outside its buffer.
    const char* GetString(uint32_t offset) const;
    MemoryLabel GetMemoryLabel() const { return m_Label; }

private:
    uint32_t InternName(const char* name);
    // The own buffer's names by hash, so that interning a name walks no buffer: each slot holds
    // the offset + 1 of the first entry with its text (0: empty), for the entries of the buffer's
    // first m_IndexedSize bytes; a power-of-two slot count, at most half of them used.
    void IndexNames();
    uint32_t& NameSlot(const char* name, size_t length);
    void ClearNameIndex();
    bool ReadBlob(const uint8_t*& cursor, const uint8_t* end, bool swap);
    bool ReadNodeByNode(const uint8_t*& cursor, const uint8_t* end, uint32_t formatVersion, bool swap);

    MemoryLabel m_Label;
    dynamic_array<TypeTreeNode> m_Nodes;
    dynamic_array<char> m_StringBuffer;
    dynamic_array<int32_t> m_ByteOffsets;
    dynamic_array<uint32_t> m_NameSlots;
    uint32_t m_IndexedSize = 0;
    uint32_t m_NameCount = 0;
};

// Equal layouts: byte size, version, field and type names and the align flag of every node, with
// the same children in the same order. Index, array flag and other meta flags are not compared.
bool TypeTreeEquals(TypeTreeIterator a, TypeTreeIterator b);
