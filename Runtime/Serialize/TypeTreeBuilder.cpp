/*
 * Turns the nested begin and end calls of a transfer function into type-tree nodes, using the
 * current node as its only stack. Beginning a field steps down to a new node, ending it steps back
 * to the parent and adds the field's size there. The calls must therefore balance, and a struct's
 * size is final only once its children have ended. An array ends with size -1, which spreads to
 * the nodes around it.
 */
#include "Runtime/Serialize/TypeTreeBuilder.h"


TypeTreeBuilder::TypeTreeBuilder(TypeTree& tree, TransferOptions options) : TransferBase(options), m_Tree(tree) {}

void TypeTreeBuilder::BeginTransfer(const char* name, const char* typeName, const void* address, TransferMetaFlags metaFlags)
{
    TypeTreeIterator node;
    if (m_Current.IsNull())
    {
        node = m_Tree.Root();
        m_Tree.GetNode(node).m_MetaFlag = metaFlags;
    }
    else
    {
        // Copied before AddChild, since adding a node may move the node array.
        const uint32_t parentFlags = m_Tree.GetNode(m_Current).m_MetaFlag;
        node = m_Tree.AddChild(m_Current);
        // Flags pass down from parent to child; the any-child bit is masked out because it travels
        // upwards, in EndTransfer.
        m_Tree.GetNode(node).m_MetaFlag = (metaFlags | parentFlags) & ~kAnyChildUsesAlignBytesFlag;
    }
    m_Tree.SetTypeName(node, typeName);
    m_Tree.SetFieldName(node, name);
    TypeTreeNode& n = m_Tree.GetNode(node);
    n.m_ByteSize = 0;
    // A skipped debug field uses up no number, so its neighbours might get 3, -1, 4.
    if ((n.m_MetaFlag & kDebugPropertyMask) && HasOption(kIgnoreDebugPropertiesForIndex))
        n.m_Index = -1;
    else
        n.m_Index = m_NextIndex++;
    if (address != nullptr && m_ObjectBase != nullptr)
    {
        // An address in neither range, such as a local element count, leaves the offset unset.
        // Managed offset 16 is stored as 0x80000010.
        const uint8_t* a = static_cast<const uint8_t*>(address);
        if (a >= m_ObjectBase && static_cast<size_t>(a - m_ObjectBase) < m_ObjectSize)
            m_Tree.SetByteOffset(node, static_cast<int32_t>(a - m_ObjectBase));
        else if (m_ManagedBase != nullptr && a >= m_ManagedBase && static_cast<size_t>(a - m_ManagedBase) < m_ManagedSize)
            m_Tree.SetByteOffset(node, static_cast<int32_t>(static_cast<uint32_t>(a - m_ManagedBase) | 0x80000000u));
    }
    m_Current = node;
}

void TypeTreeBuilder::EndTransfer()
{
    const TypeTreeIterator child = m_Current;
    const TypeTreeIterator parent = child.Parent();
    m_Current = parent;
    if (parent.IsNull())
        return;
    TypeTreeNode& p = m_Tree.GetNode(parent);
    const TypeTreeNode& c = m_Tree.GetNode(child);
    // Sizes 4 and 8 add up to 12, but one -1 makes the sum -1 for good.
    if (p.m_ByteSize != -1 && c.m_ByteSize != -1)
        p.m_ByteSize += c.m_ByteSize;
    else
        p.m_ByteSize = -1;
    if (c.m_MetaFlag & kAnyChildUsesAlignBytesFlag)
        p.m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

void TypeTreeBuilder::BeginArrayTransfer(const char* name, const char* typeName, const void* countAddress, TransferMetaFlags metaFlags)
{
    BeginTransfer(name, typeName, nullptr, metaFlags);
    m_Tree.GetNode(m_Current).m_IsArray = 1;
    BeginTransfer("size", "int", countAddress, kNoTransferFlags);
    m_Tree.GetNode(m_Current).m_ByteSize = 4;
    EndTransfer();
}

void TypeTreeBuilder::EndArrayTransfer()
{
    // Replaces the sum of the children before EndTransfer hands the size to the parent.
    m_Tree.GetNode(m_Current).m_ByteSize = -1;
    EndTransfer();
}

void TypeTreeBuilder::SetCurrentByteSize(int32_t size)
{
    if (!m_Current.IsNull())
        m_Tree.GetNode(m_Current).m_ByteSize = size;
}

void TypeTreeBuilder::SetVersion(int version)
{
    if (!m_Current.IsNull())
        m_Tree.GetNode(m_Current).m_Version = static_cast<int16_t>(version);
}

void TypeTreeBuilder::AddMetaFlag(TransferMetaFlags flags)
{
    if (!m_Current.IsNull())
        m_Tree.GetNode(m_Current).m_MetaFlag |= flags;
}

void TypeTreeBuilder::Align()
{
    if (m_Current.IsNull())
        return;
    const TypeTreeIterator first = m_Current.FirstChild();
    if (first.IsNull())
        return;
    m_Tree.GetNode(first.LastSibling()).m_MetaFlag |= kAlignBytesFlag;
    m_Tree.GetNode(m_Current).m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

void TypeTreeBuilder::TransferStringData(core::string&)
{
    int32_t count = 0;
    BeginArrayTransfer("Array", "Array", &count, kHideInEditorMask);
    BeginTransfer("data", "char", nullptr, kNoTransferFlags);
    SetCurrentByteSize(1);
    EndTransfer();
    EndArrayTransfer();
}

void TypeTreeBuilder::TransferTypeless(uint32_t* byteCount, const char* name, TransferMetaFlags metaFlags)
{
    BeginArrayTransfer(name, "TypelessData", byteCount, metaFlags);
    BeginTransfer("data", "UInt8", nullptr, metaFlags);
    SetCurrentByteSize(1);
    EndTransfer();
    EndArrayTransfer();
    // The array node is closed by now, so its parent is current and the array, as last child, gets
    // the flag.
    Align();
}
