/*
 * Checks type trees and the blob writer by comparing node indices, string offsets, sizes and raw
 * bytes with values worked out by hand. Trees come from three sources: node by node through calls
 * such as MakeLevels, from the Transfer methods of small structs, or from stored bytes read back.
 * Node indices follow insertion order with the root at 0, so the expected numbers depend on the
 * order in which a test adds its nodes. Failure cases also look at the read cursor or the captured
 * log, since callers can observe both.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Serialize/BlobWriter.h"
#include "Runtime/Serialize/SerializationConstants.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Builds nodes at the given levels, named n0, n1, ...
void MakeLevels(TypeTree& tree, std::initializer_list<int> levels)
{
    // Holds the path from the root to the newest node, so an entry's position equals its level. A
    // list must start with 0, because a deeper first level would find no parent on the empty
    // stack.
    std::vector<TypeTreeIterator> stack;
    int i = 0;
    for (int level : levels)
    {
        TypeTreeIterator node;
        if (level == 0)
            node = tree.Root();
        else
        {
            // Cutting the path down to `level` entries leaves the parent on top. For {0, 1, 2, 2,
            // 1} the path before the last node is n0, n1, n3; it shrinks to n0, and n4 becomes
            // n0's child.
            while (static_cast<int>(stack.size()) > level)
                stack.pop_back();
            node = tree.AddChild(stack.back());
        }
        tree.SetFieldName(node, ("n" + std::to_string(i++)).c_str());
        tree.SetTypeName(node, "int");
        stack.push_back(node);
    }
}

struct TwoInts
{
    int32_t a = 0;
    int32_t b = 0;
    static const char* GetTypeString() { return "TwoInts"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
        // Aligning after b puts the align flag on b's node, the last one transferred, and the root
        // then records that a child aligns.
        transfer.Align();
    }
};

// Gives the builder a field of variable length, which adds an Array node below the field with a
// size node and an element node of its own.
struct WithArray
{
    dynamic_array<int32_t> values;
    int32_t outside = 0;
    static const char* GetTypeString() { return "WithArray"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(values, "values");
    }
};
}  // namespace

TEST(TypeTree, SiblingsAndParentsFollowLevels)
{
    TypeTree tree;
    // A new tree already has a root to name and add to, which MakeLevels relies on for level 0.
    EXPECT_TRUE(tree.Root().FirstChild().IsNull());
    MakeLevels(tree, {0, 1, 2, 2, 1});
    // The tree is n0 with children n1 and n4, and n1 holds n2 and n3. The next sibling of node 1
    // is therefore node 4, past the two deeper nodes.
    const TypeTreeIterator first = tree.Root().FirstChild();
    EXPECT_EQ(first.NextSibling().GetIndex(), 4u);
    const TypeTreeIterator deep = first.FirstChild();
    EXPECT_EQ(deep.NextSibling().GetIndex(), 3u);
    EXPECT_TRUE(deep.NextSibling().NextSibling().IsNull());
    EXPECT_EQ(deep.Parent().GetIndex(), 1u);
    EXPECT_EQ(first.LastSibling().GetIndex(), 4u);
    // A path is split at the dots and each part must match a whole name, so "n" finds nothing
    // although it begins every child's name.
    EXPECT_STREQ(tree.Root().FindChild("n1.n3").Name(), "n3");
    EXPECT_TRUE(tree.Root().FindChild("n").IsNull());
}

TEST(TypeTree, NamesInternIntoCommonStringsOrTheTreeBuffer)
{
    TypeTree tree;
    tree.SetTypeName(tree.Root(), "int");
    tree.SetFieldName(tree.Root(), "m_Custom");
    TypeTreeIterator child = tree.AddChild(tree.Root());
    tree.SetFieldName(child, "m_Custom");
    // "int" is one of the common strings, so the node holds its offset there plus the flag, and
    // the tree's own buffer gets no copy. "m_Custom" is not, and lands at offset 0 of that buffer
    // for both nodes.
    EXPECT_EQ(tree.GetNodes()[0].m_Type, uint32_t(CommonStringOffset("int")) | kCommonStringOffsetFlag);
    EXPECT_EQ(tree.GetNodes()[0].m_Name, 0u);
    EXPECT_EQ(tree.GetNodes()[1].m_Name, 0u);
    EXPECT_EQ(tree.GetStringBuffer().size(), std::strlen("m_Custom") + 1);
    // Offsets outside both buffers read as empty names.
    EXPECT_STREQ(tree.GetString(5000), "");
    EXPECT_STREQ(tree.GetString(kCommonStringOffsetFlag | 5000), "");
}

// The tree's own names are looked up by hash: a name is stored once and every repeat gets its
// first offset, through the index's growth, in a copy, and in a stored buffer that repeats a text.
TEST(TypeTree, OwnNamesInternOnceThroughGrowthCopiesAndStoredBuffers)
{
    TypeTree tree;
    size_t bytes = 0;
    for (int i = 0; i < 40; ++i)
    {
        // 20 names, each a prefix of the next.
        const std::string name = "m_Field" + std::string(static_cast<size_t>(i % 20), 'x');
        // The second 20 rounds repeat the first 20 names. Node 0 is the root, so nodes 1 + i and
        // 21 + i carry the same text.
        tree.SetFieldName(tree.AddChild(tree.Root()), name.c_str());
        if (i < 20)
            bytes += name.size() + 1;
    }
    const auto& nodes = tree.GetNodes();
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ(nodes[1 + i].m_Name, nodes[21 + i].m_Name);
        EXPECT_EQ(tree.GetString(nodes[1 + i].m_Name), "m_Field" + std::string(static_cast<size_t>(i), 'x'));
    }
    // Name i takes 7 + i characters and a terminator, so 20 names need 160 + 190 = 350 bytes, and
    // the repeats add none.
    EXPECT_EQ(tree.GetStringBuffer().size(), bytes);

    TypeTree copy;
    copy.CopyFrom(tree);
    copy.SetFieldName(copy.AddChild(copy.Root()), "m_Fieldxxx");
    // Three x's were first used in round 3, which made node 4. The copy must find that offset
    // without growing its buffer.
    EXPECT_EQ(copy.GetNodes().back().m_Name, nodes[4].m_Name);
    EXPECT_EQ(copy.GetStringBuffer().size(), bytes);

    // A blob of one node whose buffer holds "m_Dup" twice.
    const char text[] = "m_Dup\0m_Dup";
    dynamic_array<uint8_t> blob(MemLabel::TempAlloc);
    // The blob starts with the node count and the string buffer's size, followed by the nodes and
    // then the text. Here the text takes 12 bytes, both terminators included.
    const uint32_t header[2] = {1, sizeof(text)};
    TypeTreeNode node{};
    // Offset 6 is the second "m_Dup", so naming the root again below must move it to the first one
    // at offset 0.
    node.m_Name = 6;
    blob.resize_uninitialized(sizeof(header) + sizeof(node) + sizeof(text));
    std::memcpy(blob.data(), header, sizeof(header));
    std::memcpy(blob.data() + sizeof(header), &node, sizeof(node));
    std::memcpy(blob.data() + sizeof(header) + sizeof(node), text, sizeof(text));
    TypeTree stored;
    const uint8_t* cursor = blob.data();
    ASSERT_TRUE(stored.Read(cursor, blob.data() + blob.size(), 22, false));
    stored.SetFieldName(stored.Root(), "m_Dup");
    EXPECT_EQ(stored.GetNodes()[0].m_Name, 0u);
    // "m_Du" only begins a stored name, and names match whole. It is appended at offset 12 with
    // its terminator, which makes the buffer 17 bytes.
    stored.SetTypeName(stored.Root(), "m_Du");
    EXPECT_EQ(stored.GetNodes()[0].m_Type, sizeof(text));
    EXPECT_EQ(stored.GetStringBuffer().size(), sizeof(text) + 5);
}

TEST(TypeTree, EqualityIgnoresIndexAndFlagsButTheAlignFlag)
{
    TypeTree a, b;
    MakeLevels(a, {0, 1, 1});
    MakeLevels(b, {0, 1, 1});
    b.GetNode(TypeTreeIterator(&b, 1)).m_Index = 99;
    b.GetNode(TypeTreeIterator(&b, 2)).m_MetaFlag = 0x41;
    EXPECT_TRUE(TypeTreeEquals(a.Root(), b.Root()));
    // Only this flag changes between the two comparisons, so it alone must turn equal trees into
    // unequal ones.
    b.GetNode(TypeTreeIterator(&b, 2)).m_MetaFlag |= kAlignBytesFlag;
    EXPECT_FALSE(TypeTreeEquals(a.Root(), b.Root()));
    TypeTree c;
    // The node count, names and types match those of a; only the last node's level differs.
    MakeLevels(c, {0, 1, 2});
    EXPECT_FALSE(TypeTreeEquals(a.Root(), c.Root()));
}

TEST(TypeTree, BuilderSumsSizesAndMarksAlignment)
{
    TwoInts value;
    TypeTree tree;
    GenerateTypeTreeOfValue(value, "Base", tree);
    const TypeTreeNode& root = tree.GetNodes()[0];
    // Two four-byte fields add up to 8, and b starts after a, at offset 4.
    EXPECT_EQ(root.m_ByteSize, 8);
    EXPECT_TRUE(root.m_MetaFlag & kAnyChildUsesAlignBytesFlag);
    EXPECT_TRUE(tree.GetNodes()[2].m_MetaFlag & kAlignBytesFlag);
    EXPECT_EQ(TypeTreeIterator(&tree, 2).GetByteOffset(), 4);

    WithArray withArray;
    TypeTree arrayTree;
    GenerateTypeTreeOfValue(withArray, "Base", arrayTree);
    const TypeTreeIterator array = arrayTree.Root().FindChild("values.Array");
    ASSERT_FALSE(array.IsNull());
    // The element count varies from object to object, so the array has no fixed size and reports
    // -1, while its size field is a plain four-byte integer.
    EXPECT_EQ(array.GetNode().m_ByteSize, -1);
    EXPECT_EQ(array.GetNode().m_IsArray, 1);
    EXPECT_EQ(array.FirstChild().GetNode().m_ByteSize, 4);
    EXPECT_STREQ(array.FirstChild().Name(), "size");
    // The element's address is a temporary outside the object: no byte offset.
    EXPECT_EQ(array.FirstChild().NextSibling().GetByteOffset(), -1);
}

TEST(TypeTree, StoredFormsRoundTripInBothByteOrders)
{
    RawObjectBuilder raw("Thing");
    raw.Int("m_A", 1).String("m_Name", "x").SInt16("m_S", 2).Align();
    for (uint32_t version : {2u, 3u, 9u, 10u, 11u, 12u, 17u})
        for (bool swap : {false, true})
        {
            dynamic_array<uint8_t> bytes;
            raw.GetTree().Write(bytes, version, swap);
            TypeTree back;
            const uint8_t* cursor = bytes.data();
            ASSERT_TRUE(back.Read(cursor, bytes.data() + bytes.size(), version, swap)) << version;
            // Reading must consume exactly what was written, or whatever follows the tree in a
            // stream would be read from the wrong place.
            EXPECT_EQ(cursor, bytes.data() + bytes.size());
            // Equality looks at the align flag, which this version doesn't store, so only the
            // length read is checked.
            if (version == 3)
                continue;  // no index or meta flags in the stream
            EXPECT_TRUE(TypeTreeEquals(raw.GetTree().Root(), back.Root())) << version << swap;
            EXPECT_EQ(back.GetNodeCount(), raw.GetTree().GetNodeCount());
        }
}

TEST(TypeTree, NodeByNodeReadMapsOldIntegerNamesAndEnforcesLimits)
{
    const uint8_t node[] = {'S', 'I', 'n', 't', '3', '2', 0, 'v', 0, 4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
                            0,   0,   0,   0,   1,   0,   0, 0,   0, 0, 0, 0, 0, 0,    0,    0};
    TypeTree tree;
    const uint8_t* cursor = node;
    ASSERT_TRUE(tree.Read(cursor, node + sizeof(node), 9, false));
    // The stored type text is "SInt32"; reading translates it to the name "int".
    EXPECT_STREQ(tree.Root().Type(), "int");

    uint8_t tooMany[sizeof(node)];
    std::memcpy(tooMany, node, sizeof(node));
    const int32_t children = 5001;
    // The last four bytes of a node are its child count. Raising it to 5001 must make the read
    // fail with a logged error.
    std::memcpy(tooMany + sizeof(node) - 4, &children, 4);
    LogCapture log;
    cursor = tooMany;
    EXPECT_FALSE(tree.Read(cursor, tooMany + sizeof(tooMany), 9, false));
    EXPECT_TRUE(log.Contains("Fatal error while reading file. Header is invalid!"));
}

TEST(TypeTree, BlobClaimingMoreNodesThanItsBlockFails)
{
    uint8_t block[100] = {};
    // This claims far more nodes than 100 bytes can hold. The read must refuse it, leave the
    // cursor where it was and log nothing, unlike the child count failure above.
    const uint32_t nodes = 0x10000000u;
    std::memcpy(block, &nodes, 4);
    TypeTree tree;
    const uint8_t* cursor = block;
    LogCapture log;
    EXPECT_FALSE(tree.Read(cursor, block + sizeof(block), 17, false));
    EXPECT_EQ(cursor, block);
    EXPECT_EQ(log.Count(), 0u);
}

TEST(BlobWriter, LaysPointeesAfterTheirOwnersWithRelativeOffsets)
{
    dynamic_array<uint8_t> out;
    BlobWriter writer(out, kNoTransferOptions, kRunningBuildTarget);
    writer.Push(16, nullptr, 16);
    writer.Advance(8);
    writer.AlignCurrent(7);
    writer.WritePointer(true, 8);
    EXPECT_TRUE(writer.HasPushRequest());
    writer.Push(24, nullptr, 8);
    writer.Pop();
    writer.Pop();
    // The pointer sits at byte 8 and its target follows the 16-byte owner at byte 16. The stored
    // offset counts from the pointer's own place, so it is 8, and 16 + 24 gives 40 bytes.
    ASSERT_EQ(out.size(), 40u);
    int64_t offset = 0;
    std::memcpy(&offset, out.data() + 8, 8);
    EXPECT_EQ(offset, 8);

    dynamic_array<uint8_t> nulls;
    BlobWriter nullWriter(nulls, kNoTransferOptions, kRunningBuildTarget);
    nullWriter.Push(8, nullptr, 8);
    // A null pointer takes its eight bytes as zeros and asks for no pointee, so no Push has to
    // follow.
    nullWriter.WritePointer(false, 8);
    EXPECT_FALSE(nullWriter.HasPushRequest());
    EXPECT_EQ(nulls.size(), 8u);
    EXPECT_EQ(std::count(nulls.begin(), nulls.end(), 0), 8);

    dynamic_array<uint8_t> swapped;
    BlobWriter swapWriter(swapped, kSwapEndianess, 9);
    swapWriter.Push(8, nullptr, 4);
    // The offset 4 is written with its bytes swapped, so the 4 ends up in the last of its four
    // bytes.
    swapWriter.WriteOffsetAt(0, 4);
    EXPECT_EQ(swapped[0], 0);
    EXPECT_EQ(swapped[3], 4);
    EXPECT_EQ(swapWriter.GetOffsetSize(), 4u);
}
