/*
 * Checks the buffer of common strings, the process-wide lookup table over it, the ConstantString
 * that shares its texts, and the transfer of a GUID. A text's offset in the buffer is the sum of
 * the lengths and terminators before it, and the expectations on table, tree nodes and strings
 * rest on these offsets. Tests on the fixture start with the table present, while the lifetime
 * tests create and destroy it themselves and need it absent at the start. Heap copies are followed
 * through their reference counts and the String allocator's block count.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Serialize/CommonString.h"
#include "Runtime/Serialize/ConstantString.h"
#include "Runtime/Serialize/SerializeGUID.h"
#include "Runtime/Serialize/SerializationConstants.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
// Live blocks of the allocator that serves the String label.
int32_t StringBlockCount()
{
    // The count is shared by the whole process, so tests compare it with a value taken beforehand,
    // not with a fixed number.
    return GetMemoryManager().AllocatorForLabel(MemLabel::String)->AllocationCount();
}

// Keeps the process-wide table alive for one test.
class CommonStringFixture : public ::testing::Test
{
protected:
    void SetUp() override { CreateCommonStringTable(); }
    // A table left behind would fail the lifetime tests, which expect GetCommonStringTable() to be
    // null when they begin.
    void TearDown() override { DestroyCommonStringTable(); }
};
}  // namespace

TEST(CommonStringBuffer, EveryStringIsAtItsOffsetAndTheListIsInOrder)
{
    // The order matters, as the loop below derives an offset from the strings before it. The empty
    // string stands last and takes one byte, its terminator.
    static const char* const kStrings[] = {
        "AABB", "AnimationClip", "AnimationCurve", "AnimationState", "Array", "Base", "BitField", "bitset", "bool",
        "char", "ColorRGBA", "Component", "data", "deque", "double", "dynamic_array", "FastPropertyName", "first",
        "float", "Font", "GameObject", "Generic Mono", "GradientNEW", "GUID", "GUIStyle", "int", "list",
        "long long", "map", "Matrix4x4f", "MdFour", "MonoBehaviour", "MonoScript", "m_ByteSize", "m_Curve",
        "m_EditorClassIdentifier", "m_EditorHideFlags", "m_Enabled", "m_ExtensionPtr", "m_GameObject", "m_Index",
        "m_IsArray", "m_IsStatic", "m_MetaFlag", "m_Name", "m_ObjectHideFlags", "m_PrefabInternal",
        "m_PrefabParentObject", "m_Script", "m_StaticEditorFlags", "m_Type", "m_Version", "Object", "pair",
        "PPtr<Component>", "PPtr<GameObject>", "PPtr<Material>", "PPtr<MonoBehaviour>", "PPtr<MonoScript>",
        "PPtr<Object>", "PPtr<Prefab>", "PPtr<Sprite>", "PPtr<TextAsset>", "PPtr<Texture>", "PPtr<Texture2D>",
        "PPtr<Transform>", "Prefab", "Quaternionf", "Rectf", "RectInt", "RectOffset", "second", "set", "short",
        "size", "SInt16", "SInt32", "SInt64", "SInt8", "staticvector", "string", "TextAsset", "TextMesh",
        "Texture", "Texture2D", "Transform", "TypelessData", "UInt16", "UInt32", "UInt64", "UInt8",
        "unsigned int", "unsigned long long", "unsigned short", "vector", "Vector2f", "Vector3f", "Vector4f",
        "m_ScriptingClassIdentifier", "Gradient", "Type*", ""};
    ASSERT_EQ(std::size(kStrings), size_t(kCommonStringCount));
    size_t offset = 0;
    for (const char* s : kStrings)
    {
        EXPECT_STREQ(kCommonStringBuffer + offset, s) << "at offset " << offset;
        EXPECT_EQ(CommonStringOffset(s), int32_t(offset)) << s;
        // "AABB" takes 5 bytes with its terminator, so "AnimationClip" is expected at 5 and, 14
        // bytes further on, "AnimationCurve" at 19.
        offset += std::strlen(s) + 1;
    }
    // The sum has to use up the whole buffer, so bytes after the last listed string would show
    // here.
    EXPECT_EQ(offset, size_t(kCommonStringBufferSize));
}

TEST(CommonStringBuffer, NamedEntriesPointIntoTheBuffer)
{
    const CommonStringNames& n = kCommonStringNames;
    EXPECT_EQ(n.bufferBegin, kCommonStringBuffer);
    // bufferEnd is one past the final terminator: the empty string sits at 1057 and its terminator
    // makes 1058.
    EXPECT_EQ(n.bufferEnd - n.bufferBegin, 1058);
    const struct
    {
        const char* pointer;
        const char* text;
    } cases[] = {{n.Array, "Array"},        {n.bool_, "bool"},
                 {n.char_, "char"},          {n.ColorRGBA, "ColorRGBA"},
                 {n.double_, "double"},      {n.first, "first"},
                 {n.float_, "float"},        {n.int_, "int"},
                 {n.map, "map"},             {n.pair, "pair"},
                 {n.PPtr_Material, "PPtr<Material>"}, {n.PPtr_Object, "PPtr<Object>"},
                 {n.PPtr_Sprite, "PPtr<Sprite>"},     {n.Quaternionf, "Quaternionf"},
                 {n.Rectf, "Rectf"},         {n.second, "second"},
                 {n.set, "set"},             {n.SInt16, "SInt16"},
                 {n.SInt32, "SInt32"},       {n.SInt64, "SInt64"},
                 {n.SInt8, "SInt8"},         {n.staticvector, "staticvector"},
                 {n.string, "string"},       {n.UInt16, "UInt16"},
                 {n.UInt32, "UInt32"},       {n.UInt64, "UInt64"},
                 {n.UInt8, "UInt8"},         {n.unsigned_int, "unsigned int"},
                 {n.vector, "vector"},       {n.Vector2f, "Vector2f"},
                 {n.Vector3f, "Vector3f"},   {n.Vector4f, "Vector4f"}};
    for (const auto& c : cases)
    {
        // Membership is checked apart from the text, since an equal literal outside the buffer
        // would pass the text comparison alone.
        EXPECT_TRUE(IsCommonString(c.pointer)) << c.text;
        EXPECT_STREQ(c.pointer, c.text);
    }
    // Counted from the end: the eleven strings from "unsigned int" onwards take 124 bytes with
    // their terminators, and 1058 - 124 = 934.
    EXPECT_EQ(n.unsigned_int - kCommonStringBuffer, 934);
}

TEST_F(CommonStringFixture, TableFindsEveryStringAndNothingElse)
{
    const CommonStringTable* table = GetCommonStringTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->label, MemLabel::String);
    size_t total = 0;
    for (const auto& bucket : table->buckets)
    {
        total += bucket.size();
        // The buckets must hold no spare capacity, so a table that grows them step by step has to
        // trim them or reserve the exact size.
        EXPECT_EQ(bucket.capacity(), bucket.size());
        EXPECT_EQ(bucket.get_label(), MemLabel::String);
    }
    EXPECT_EQ(total, size_t(kCommonStringCount));

    // A copy outside the buffer finds the buffer's pointer.
    for (const char* text : {"AABB", "m_Name", "unsigned int", "Type*", ""})
    {
        const std::string copy(text);
        EXPECT_EQ(table->Lookup(copy.c_str()), kCommonStringBuffer + CommonStringOffset(text)) << text;
    }
    EXPECT_EQ(table->Lookup(nullptr), nullptr);
    // Case and length both count: "m_name" differs from the common "m_Name" in one letter, and
    // "m_Nam" is a prefix of it.
    EXPECT_EQ(table->Lookup("m_name"), nullptr);
    EXPECT_EQ(table->Lookup("m_Nam"), nullptr);
    EXPECT_EQ(table->Lookup("NotACommonString"), nullptr);
    // A pointer into the middle of a buffer string comes back unchanged.
    const char* middle = kCommonStringBuffer + CommonStringOffset("m_Name") + 2;
    // Two characters in, the pointer reads "Name", which is not an entry, so a search by text
    // would have given null here.
    EXPECT_EQ(table->Lookup(middle), middle);
}

// A tree's names come out the same whether the table is there (its lookup is final) or not (the
// block is searched): common names as flagged block offsets, the others in the tree's own buffer.
TEST(CommonStringTableLifetime, TreeNamesAreTheSameWithAndWithoutTheTable)
{
    // Each name becomes both the field name and the type name of one child. The repeated private
    // name also shows whether the two builds treat duplicates in the tree's own buffer alike.
    const char* const names[] = {"m_Name", "NotACommonString", "int", "m_Nam", "Array", "NotACommonString", "", "Type*"};
    auto build = [&](TypeTree& tree) {
        for (const char* name : names)
        {
            const TypeTreeIterator child = tree.AddChild(tree.Root());
            tree.SetFieldName(child, name);
            tree.SetTypeName(child, name);
        }
    };
    // The first tree must be built without a table; with one left over, both builds would take the
    // same path and the comparison would prove nothing.
    ASSERT_EQ(GetCommonStringTable(), nullptr);
    TypeTree without;
    build(without);
    CreateCommonStringTable();
    TypeTree with;
    build(with);
    DestroyCommonStringTable();
    ASSERT_EQ(with.GetNodeCount(), without.GetNodeCount());
    for (uint32_t i = 0; i < with.GetNodeCount(); ++i)
    {
        EXPECT_EQ(with.GetNodes()[i].m_Name, without.GetNodes()[i].m_Name) << i;
        EXPECT_EQ(with.GetNodes()[i].m_Type, without.GetNodes()[i].m_Type) << i;
    }
    // Node 0 is the root, so node 1 is the first child added, "m_Name".
    EXPECT_EQ(with.GetNodes()[1].m_Name, uint32_t(CommonStringOffset("m_Name")) | kCommonStringOffsetFlag);
    // Equal sizes are asserted first because the comparison below reads that many bytes from both
    // buffers.
    ASSERT_EQ(with.GetStringBuffer().size(), without.GetStringBuffer().size());
    EXPECT_EQ(std::memcmp(with.GetStringBuffer().data(), without.GetStringBuffer().data(), with.GetStringBuffer().size()), 0);
    EXPECT_STREQ(with.Root().FindChild("m_Nam").Name(), "m_Nam");
}

TEST(CommonStringTableLifetime, CreateAndDestroyAreIdempotent)
{
    EXPECT_EQ(GetCommonStringTable(), nullptr);
    CreateCommonStringTable();
    const CommonStringTable* first = GetCommonStringTable();
    // A second create has to keep the existing table, so that pointers fetched earlier remain
    // valid.
    CreateCommonStringTable();
    EXPECT_EQ(GetCommonStringTable(), first);
    // One destroy undoes both creates: the calls are not counted.
    DestroyCommonStringTable();
    EXPECT_EQ(GetCommonStringTable(), nullptr);
    DestroyCommonStringTable();
}

TEST_F(CommonStringFixture, ConstantStringSharesCommonTextsAndCopiesOthers)
{
    const std::string name("m_Name");
    ConstantString common(name.c_str());
    // The characters of name lie outside the buffer, so the shared pointer must come from a lookup
    // by text. A shared text has no count of its own, hence the 0 below.
    EXPECT_EQ(common.c_str(), kCommonStringBuffer + 427);
    EXPECT_TRUE(common.IsCommon());
    EXPECT_EQ(common.GetRefCount(), 0);

    ConstantString heap("Cube");
    EXPECT_FALSE(heap.IsCommon());
    EXPECT_STREQ(heap.c_str(), "Cube");
    EXPECT_EQ(heap.GetRefCount(), 1);
    // Count and label sit in the 8 bytes before the characters.
    int32_t header[2];
    // The count is at -8 and the label at -4. Copying them out avoids reading character storage
    // through an int32_t pointer.
    std::memcpy(header, heap.c_str() - 8, sizeof(header));
    EXPECT_EQ(header[0], 1);
    EXPECT_EQ(header[1], MemLabel::String);

    ConstantString empty;
    // Default and null construction both end at the shared empty string in the buffer's last byte,
    // so c_str() is not null in either case.
    EXPECT_EQ(empty.c_str(), kCommonStringBuffer + 1057);
    EXPECT_TRUE(empty.empty());
    ConstantString fromNull(nullptr);
    EXPECT_EQ(fromNull.c_str(), kCommonStringBuffer + 1057);
}

TEST_F(CommonStringFixture, ConstantStringCopiesShareOneHeapCopyFreedOnce)
{
    const int32_t before = StringBlockCount();
    {
        ConstantString a("NotCommonName");
        ConstantString b(a);
        ConstantString c;
        c = a;
        EXPECT_EQ(b.c_str(), a.c_str());
        EXPECT_EQ(c.c_str(), a.c_str());
        // Construction gives 1, the copy 2 and the assignment 3.
        EXPECT_EQ(a.GetRefCount(), 3);
        const ConstantString& self = c;
        c = self;  // self-assignment keeps the share
        EXPECT_EQ(a.GetRefCount(), 3);
        // Release drops b's share and leaves a null pointer, whereas the Reset below leads to the
        // empty string. The share is already gone by then, so Reset must not lower the count
        // again.
        b.Release();
        EXPECT_EQ(b.c_str(), nullptr);
        EXPECT_EQ(a.GetRefCount(), 2);
        b.Reset();
        EXPECT_TRUE(b.empty());
        // The move hands over c's share without raising the count: a and moved now hold the two
        // references.
        ConstantString moved(std::move(c));
        EXPECT_EQ(a.GetRefCount(), 2);
        EXPECT_TRUE(c.empty());
        EXPECT_GT(StringBlockCount(), before);
    }
    // The last owners went with the scope, so a count back at its start means that the shared
    // block was freed.
    EXPECT_EQ(StringBlockCount(), before);
}

TEST_F(CommonStringFixture, ConstantStringCreateFromItsOwnText)
{
    ConstantString s("SelfNamed");
    // The argument points into the string's own heap block, which has no other owner, so the text
    // must be secured before that block is let go.
    s.Create(s.c_str());
    EXPECT_STREQ(s.c_str(), "SelfNamed");
    EXPECT_EQ(s.GetRefCount(), 1);
    ConstantString other(s);
    s.Create(s.c_str());  // s gets a new copy, other keeps the old one
    // Two counts of 1 show two separate blocks, so the equality below has to come from the
    // characters and not from the pointers.
    EXPECT_EQ(other.GetRefCount(), 1);
    EXPECT_EQ(s.GetRefCount(), 1);
    EXPECT_TRUE(s == other);
}

TEST_F(CommonStringFixture, ConstantStringEquality)
{
    const struct
    {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"m_Name", "m_Name", true},   {"m_Name", "m_Script", false}, {"Cube", "Cube", true},
        {"Cube", "Sphere", false},    {"Cube", "m_Name", false},     {"", "", true},
        {"Transform", "Transform", true},
    };
    for (const auto& c : cases)
    {
        ConstantString a(c.a);
        ConstantString b(c.b);
        // Both comparisons are run, against another ConstantString and against a plain C string.
        // Common texts give two equal pointers, while "Cube" gives two heap copies at different
        // addresses.
        EXPECT_EQ(a == b, c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(a == c.b, c.equal) << c.a << " vs " << c.b;
    }
    // Before the table exists a common text is still shared when given as a buffer pointer, and a
    // heap copy of it compares equal to the shared one.
    DestroyCommonStringTable();
    // With no table the text is not recognised and goes to the heap. It has to be a copy, as the
    // temporary std::string is gone after this statement.
    ConstantString heapName(std::string("m_Name").c_str());
    EXPECT_FALSE(heapName.IsCommon());
    ConstantString sharedName(kCommonStringBuffer + 427);
    EXPECT_TRUE(sharedName.IsCommon());
    EXPECT_TRUE(heapName == sharedName);
    // Brings back the state that SetUp made; the two strings above are then released with a table
    // present.
    CreateCommonStringTable();
}

TEST_F(CommonStringFixture, ConstantStringCopiesReleasedOnSeveralThreads)
{
    const int32_t before = StringBlockCount();
    {
        ConstantString shared("SharedAcrossThreads");
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&shared] {
                for (int i = 0; i < 2000; ++i)
                {
                    // One pass adds two references and drops both at its end, 2000 times on each
                    // of 4 threads. A lost update would leave a count other than 1 or free the
                    // text too early.
                    ConstantString copy(shared);
                    ConstantString other;
                    other = copy;
                }
            });
        // The threads hold shared by reference, so they must be joined before its count is read
        // and before it leaves the scope.
        for (auto& thread : threads)
            thread.join();
        EXPECT_EQ(shared.GetRefCount(), 1);
    }
    EXPECT_EQ(StringBlockCount(), before);
}

namespace
{
// A transfer that records each field and, like a reader matching a stored type tree, can treat
// some fields as absent (leaving the word unchanged) or supply values.
struct RecordingTransfer
{
    struct Field
    {
        std::string name;
        int32_t flags;
    };
    std::vector<Field> fields;
    std::vector<uint32_t> source;  // values to read; empty means write (record the values)
    std::vector<uint32_t> written;
    std::string absent;
    size_t next = 0;

    template <class T>
    void Transfer(T& value, const char* name, int32_t flags)
    {
        // source and written hold 32-bit words, so a field of another size is refused at compile
        // time.
        static_assert(sizeof(T) == 4);
        fields.push_back({name, flags});
        if (source.empty())
        {
            written.push_back(value);
            return;
        }
        // The index moves on for an absent field too, so source needs an entry for it: with
        // "data[2]" absent the 3 is skipped and "data[3]" still gets 4.
        const uint32_t stored = source[next++];
        if (absent != name)
            value = stored;
    }
};
}  // namespace

TEST(GUIDTransfer, FourUnsignedWordsUnderFixedNames)
{
    GUID guid(0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u);
    RecordingTransfer writer;
    TransferGUID(guid, writer);
    ASSERT_EQ(writer.fields.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(writer.fields[i].name, "data[" + std::to_string(i) + "]");
        EXPECT_EQ(writer.fields[i].flags, 0);
        EXPECT_EQ(writer.written[i], guid.data[i]);
    }
    EXPECT_STREQ(kGUIDFieldTypeName, "unsigned int");
    EXPECT_TRUE(IsCommonString(kGUIDFieldTypeName));

    // A stored tree without "data[2]" keeps the third word and still reads the fourth.
    RecordingTransfer reader;
    reader.source = {1, 2, 3, 4};
    reader.absent = "data[2]";
    GUID target(0xAu, 0xBu, 0xCu, 0xDu);
    TransferGUID(target, reader);
    EXPECT_EQ(target, GUID(1, 2, 0xCu, 4));

    // A transfer with a flag type of its own.
    struct EnumFlagTransfer
    {
        enum Flags { kNoFlags = 0 };
        std::vector<std::string> names;
        // An int does not convert to this enum, so the call compiles only if TransferGUID hands
        // the flag on in its own type. Adding 1 shows that the words are passed by reference.
        void Transfer(uint32_t& value, const char* name, Flags) { names.push_back(name), value += 1; }
    } enumTransfer;
    TransferGUID(target, enumTransfer, EnumFlagTransfer::kNoFlags);
    EXPECT_EQ(enumTransfer.names, (std::vector<std::string>{"data[0]", "data[1]", "data[2]", "data[3]"}));
    // The words were 1, 2, 0xC and 4 after the read above, and each went up by one.
    EXPECT_EQ(target, GUID(2, 3, 0xDu, 5));
}
