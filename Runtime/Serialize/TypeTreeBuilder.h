#pragma once
// TypeTreeBuilder: the transfer kind that builds a class's type tree from its transfer function.
// Every field becomes a node (type name, field name, byte size, version, meta flags, visiting
// index, byte offset inside the object); containers become an "Array" node with "size" first and
// one "data" element node; Align marks the last child with kAlignBytesFlag.
//
//     TypeTree tree;
//     GenerateTypeTree(object, tree, kNoTransferOptions);   // Runtime/Objects/ObjectTransfer.h
#include <cstdint>
#include <type_traits>

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Serialize/TypeTree.h"


class TypeTreeBuilder : public TransferBase
{
public:
    static constexpr TransferKind kKind = kTransferKindTypeTreeBuild;

    TypeTreeBuilder(TypeTree& tree, TransferOptions options);
    // The object whose fields' addresses give byte offsets (and a managed instance, for script
    // objects; its offsets carry the top bit).
    void SetObjectRange(const void* base, size_t size) { m_ObjectBase = static_cast<const uint8_t*>(base); m_ObjectSize = size; }
    void SetManagedRange(const void* base, size_t size) { m_ManagedBase = static_cast<const uint8_t*>(base); m_ManagedSize = size; }

    TransferKind GetTransferKind() const { return kKind; }

    // The protocol.
    template <class T>
    void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        BeginTransfer(name, SerializeTraits<T>::GetTypeString(&data), &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        BeginTransfer(name, typeName, &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }
    template <class T>
    void TransferArray(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        Transfer(data, name, metaFlags);
    }
    template <class T>
    void TransferBasicData(T&)
    {
        SetCurrentByteSize(static_cast<int32_t>(sizeof(T)));
    }
    template <class Container>
    void TransferSTLStyleArray(Container& data, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        using Element = typename Container::value_type;
        int32_t count = 0;
        BeginArrayTransfer("Array", "Array", &count, metaFlags);
        if (!data.empty())
            Transfer(*data.begin(), "data");
        else
        {
            Element element{};
            Transfer(element, "data");
        }
        EndArrayTransfer();
    }
    void TransferStringData(core::string& data);
    void TransferTypeless(uint32_t* byteCount, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
    void TransferTypelessData(uint32_t, void*, TransferMetaFlags = kNoTransferFlags) {}
    void SetVersion(int version);
    void AddMetaFlag(TransferMetaFlags flags);
    void Align();

    // The node operations.
    void BeginTransfer(const char* name, const char* typeName, const void* address, TransferMetaFlags metaFlags);
    void EndTransfer();
    void BeginArrayTransfer(const char* name, const char* typeName, const void* countAddress, TransferMetaFlags metaFlags);
    void EndArrayTransfer();
    void SetCurrentByteSize(int32_t size);
    TypeTreeIterator GetCurrentNode() const { return m_Current; }

private:
    TypeTree& m_Tree;
    TypeTreeIterator m_Current;
    const uint8_t* m_ObjectBase = nullptr;
    size_t m_ObjectSize = 0;
    const uint8_t* m_ManagedBase = nullptr;
    size_t m_ManagedSize = 0;
    int32_t m_NextIndex = 0;
};

// Builds the layout of a plain value (a struct with a Transfer member) under the given root name.
template <class T>
void GenerateTypeTreeOfValue(T& value, const char* rootName, TypeTree& tree, TransferOptions options = kNoTransferOptions)
{
    tree.Reset();
    TypeTreeBuilder builder(tree, options);
    builder.SetObjectRange(&value, sizeof(T));
    builder.Transfer(value, rootName);
}
