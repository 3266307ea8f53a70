/*
 * Checks that the checked reader fills a value by looking its fields up in a stored type tree
 * instead of relying on their order. Most tests build bytes and tree together with
 * RawObjectBuilder, and ReadChecked then reads them into a small struct whose Transfer names the
 * wanted fields. The cases cover reordered, nested, renamed and absent fields, conversions between
 * primitive types, both byte orders and a corrupt array count. The last test writes its bytes with
 * the regular writer and alters the version in the tree, to check conversion by version.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialize/CheckedBinaryReader.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Persistence/Tests/SerializeTestSupport.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Asks for c, a, b, an order that neither stored layout below uses, so a reader that went by
// position would mix the values up.
struct Abc
{
    int32_t a = 0, b = 0, c = 0;
    static const char* GetTypeString() { return "Abc"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(c, "c");
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
    }
};

// The field name is a member, so a test can choose at run time which stored field is asked for,
// and T sets the type it has to be converted to.
template <class T>
struct One
{
    T value{};
    const char* name = "v";
    static const char* GetTypeString() { return "One"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, name);
    }
};

// A struct field between other fields, one of them a string (aligned).
struct Nested
{
    int32_t before = 0;
    Abc inner;
    core::string name;
    uint8_t flag = 0;
    int32_t after = 0;
    static const char* GetTypeString() { return "Nested"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(before, "before");
        transfer.Transfer(inner, "inner");
        transfer.Transfer(name, "name");
        transfer.Transfer(flag, "flag");
        transfer.Align();
        transfer.Transfer(after, "after");
    }
};

// Reads value from the raw object's bytes (optionally swapped to big-endian first).
template <class T>
void ReadChecked(const RawObjectBuilder& raw, T& value, bool bigEndian = false)
{
    // Works on its own copy, because the swap below happens in place and tests read the same raw
    // object again in native order.
    dynamic_array<uint8_t> bytes(raw.GetBytes());
    if (bigEndian)
    {
        // A failed ASSERT leaves this helper but not the calling test, which goes on to its own
        // checks with the value unread.
        ASSERT_TRUE(SwapObjectDataByTypeTree(bytes.data(), bytes.size(), raw.GetTree()));
    }
    MemoryCacheReader cacher(bytes);
    CheckedBinaryReader reader;
    // Init ties the reader to the tree and the byte range, and the cache it returns must be given
    // its source through InitRead before the first Transfer.
    CachedReader& cache = reader.Init(raw.GetTree().Root(), 0, bytes.size(), bigEndian ? kSwapEndianess : 0u, MemLabel::Test);
    cache.InitRead(cacher, 0, bytes.size());
    reader.Transfer(value, "Base");
    reader.EndReading();
}

class CheckedReader : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        EnsureSerializeTestEnvironment();
        RegisterDefaultConverters();
        // Registered for One, the type that does the reading; the stored root in the rename test
        // is called Renamed.
        RegisterFieldNameConversion("One", "m_Old", "m_New");
    }
};
}  // namespace

TEST_F(CheckedReader, FindsFieldsInAnyOrder)
{
    RawObjectBuilder raw("Abc");
    raw.Int("a", 1).Int("b", 2).Int("c", 3);
    Abc value;
    ReadChecked(raw, value);
    EXPECT_EQ(value.a, 1);
    EXPECT_EQ(value.b, 2);
    EXPECT_EQ(value.c, 3);
}

// A struct the builder writes between BeginStruct and EndStruct (its fields in another order, an
// aligned byte at the end of the outer object) reads back by name, in either byte order.
TEST_F(CheckedReader, FindsTheFieldsOfANestedStructAndPastItsAlignment)
{
    for (const bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "native");
        // The value nine is found only if the reader counts the text of name and the padding after
        // the one-byte flag; a wrong step over either would read after from another offset.
        RawObjectBuilder raw("Nested");
        raw.Int("before", 7);
        raw.BeginStruct("Abc", "inner").Int("b", 2).Int("a", 1).Int("c", 3).EndStruct();
        raw.String("name", "hi");
        raw.UInt8("flag", 1).Align();
        raw.Int("after", 9);
        Nested value;
        ReadChecked(raw, value, bigEndian);
        EXPECT_EQ(value.before, 7);
        EXPECT_EQ(value.inner.a, 1);
        EXPECT_EQ(value.inner.b, 2);
        EXPECT_EQ(value.inner.c, 3);
        EXPECT_STREQ(value.name.c_str(), "hi");
        EXPECT_EQ(value.flag, 1);
        EXPECT_EQ(value.after, 9);
    }
}

TEST_F(CheckedReader, AbsentFieldsKeepTheirValueAndRenamedFieldsAreFound)
{
    RawObjectBuilder raw("Renamed");
    // The string sits in front of m_Old, so its variable length has to be stepped over to reach
    // 42.
    raw.String("m_Name", "skip me").Int("m_Old", 42);
    One<int32_t> renamed;
    renamed.name = "m_New";
    ReadChecked(raw, renamed);
    EXPECT_EQ(renamed.value, 42);
    One<int32_t> absent;
    // Starts at 7 rather than 0, so that a reader which cleared absent fields would be noticed.
    absent.value = 7;
    absent.name = "m_Missing";
    ReadChecked(raw, absent);
    EXPECT_EQ(absent.value, 7);
}

TEST_F(CheckedReader, ConvertsPrimitiveTypes)
{
    {
        RawObjectBuilder raw("One");
        // The stored 16 bits are 0xFFFE. Sign extension makes them 0xFFFFFFFE, which is -2 as
        // int32_t and 4294967294 as uint32_t.
        raw.SInt16("v", -2);
        One<int32_t> asInt;
        ReadChecked(raw, asInt);
        EXPECT_EQ(asInt.value, -2);
        One<uint32_t> asUnsigned;
        ReadChecked(raw, asUnsigned);
        EXPECT_EQ(asUnsigned.value, 0xFFFFFFFEu);
        One<int32_t> swapped;
        // The swap must cover the two stored bytes, not the four of the destination, and come
        // before the widening.
        ReadChecked(raw, swapped, true);
        EXPECT_EQ(swapped.value, -2);
    }
    {
        RawObjectBuilder raw("One");
        // The same 16 bits as -2 above, but stored as unsigned: they are extended with zeros and
        // give 65534.
        raw.UInt16("v", 0xFFFE);
        One<int32_t> asInt;
        ReadChecked(raw, asInt);
        EXPECT_EQ(asInt.value, 65534);
    }
    {
        RawObjectBuilder raw("One");
        // 2^32 + 1 has bits 32 and 0 set. As bool it is true for being nonzero, and as int32_t it
        // keeps the low 32 bits, which are 1.
        raw.UInt64("v", (uint64_t(1) << 32) + 1);
        One<bool> asBool;
        ReadChecked(raw, asBool);
        EXPECT_TRUE(asBool.value);
        One<int32_t> asInt;
        ReadChecked(raw, asInt);
        EXPECT_EQ(asInt.value, 1);
    }
    {
        RawObjectBuilder raw("One");
        // Unlike the UInt64 above, a stored SInt64 is not converted to int32_t: the field keeps 9
        // instead of becoming 5.
        raw.SInt64("v", 5);
        One<int32_t> unchanged;
        unchanged.value = 9;
        ReadChecked(raw, unchanged);
        EXPECT_EQ(unchanged.value, 9);
    }
    {
        RawObjectBuilder raw("One");
        raw.Float("v", 1.0f);
        One<float> big;
        ReadChecked(raw, big, true);
        EXPECT_EQ(big.value, 1.0f);
        One<double> widened;
        ReadChecked(raw, widened);
        EXPECT_EQ(widened.value, 1.0);
    }
}

TEST_F(CheckedReader, ReadsArraysAndStringsBoundedByTheRange)
{
    const int32_t values[] = {5, 6, 7};
    RawObjectBuilder raw("One");
    // Stored as a 4-byte count followed by three 4-byte elements, 16 bytes in all; in the swapped
    // read both the count and the elements change byte order.
    raw.IntArray("v", values, 3);
    One<dynamic_array<int32_t>> list;
    ReadChecked(raw, list);
    ASSERT_EQ(list.value.size(), 3u);
    EXPECT_EQ(list.value[2], 7);
    One<dynamic_array<int32_t>> swapped;
    ReadChecked(raw, swapped, true);
    ASSERT_EQ(swapped.value.size(), 3u);
    EXPECT_EQ(swapped.value[1], 6);

    // A stored count of 2^31 - 1 in a 16-byte object is refused before any allocation.
    dynamic_array<uint8_t> bytes(raw.GetBytes());
    const int32_t huge = INT32_MAX;
    // The count is the first thing in the object, so overwriting bytes 0 to 3 claims 2147483647
    // elements of 4 bytes where 12 bytes remain.
    std::memcpy(bytes.data(), &huge, 4);
    MemoryCacheReader cacher(bytes);
    CheckedBinaryReader reader;
    // Set up by hand, since ReadChecked would take the unaltered bytes from the builder.
    reader.Init(raw.GetTree().Root(), 0, bytes.size(), 0, MemLabel::Test).InitRead(cacher, 0, bytes.size());
    One<dynamic_array<int32_t>> refused;
    // Must exist before the Transfer that reports the corruption, or the message would not be
    // counted.
    LogCapture log;
    reader.Transfer(refused, "Base");
    reader.EndReading();
    EXPECT_TRUE(refused.value.empty());
    EXPECT_EQ(log.CountOf("The file 'MemoryStream' is corrupted! Remove it and launch vexra again!\n[Position out of bounds!]"), 1u);
}

#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"

namespace
{
struct WithBits
{
    BitField bits;
    StreamingInfo info;
    static const char* GetTypeString() { return "WithBits"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(bits, "bits");
        transfer.Transfer(info, "info");
    }
};

// Writes the value and reads it back against its own layout with the BitField node at version.
void RoundTripWithStoredBitFieldVersion(WithBits& value, int16_t version, WithBits& out)
{
    TypeTree tree;
    GenerateTypeTreeOfValue(value, "Base", tree);
    const TypeTreeIterator bits = tree.Root().FindChild("bits");
    // Stops here if the node is missing, because the next lines read and change it through this
    // iterator.
    ASSERT_FALSE(bits.IsNull());
    // Confirms that the current layout is version 2, which makes the version 2 case below a plain
    // round trip.
    EXPECT_EQ(bits.GetNode().m_Version, 2);
    // Changes the tree alone: the writer below still produces current bytes, so a different result
    // can come only from how the reader treats the version.
    tree.GetNode(bits).m_Version = version;
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter writerCacher(bytes);
    StreamedBinaryWrite writer;
    writer.Init(kNoTransferOptions);
    writer.SetCacheWriter(writerCacher);
    writer.Transfer(value, "Base");
    // Finishes the output before bytes.size() is used as the end of the range to read.
    writer.CompleteWriting();
    MemoryCacheReader cacher(bytes);
    CheckedBinaryReader reader;
    reader.Init(tree.Root(), 0, bytes.size(), 0, MemLabel::Test).InitRead(cacher, 0, bytes.size());
    reader.Transfer(out, "Base");
    EXPECT_LE(reader.EndReading(), bytes.size());
}
}  // namespace

TEST_F(CheckedReader, BitFieldsOfVersionOneWidenBitFiveAndStreamingInfoReadsByName)
{
    struct Case
    {
        uint32_t stored;
        int16_t version;
        uint32_t expected;
    };
    // 0x20 is bit 5: stored as version 1 it also sets bits 16 to 31, giving 0xFFFF0020. 0x10 is
    // bit 4 and stays as it is, and under version 2 bit 5 is not widened either.
    for (const Case& c : {Case{0x20, 1, 0xFFFF0020u}, Case{0x10, 1, 0x10}, Case{0x20, 2, 0x20}})
    {
        WithBits value;
        value.bits.m_Bits = c.stored;
        value.info.offset = 16;
        value.info.size = 300;
        value.info.path = core::string("archive:/data.resS");
        WithBits out;
        RoundTripWithStoredBitFieldVersion(value, c.version, out);
        EXPECT_EQ(out.bits.m_Bits, c.expected);
        // info follows bits in the stream, so these checks also show that converting the bit field
        // leaves the reader at the right place for the next field.
        EXPECT_EQ(out.info.size, 300u);
        EXPECT_STREQ(out.info.path.c_str(), "archive:/data.resS");
    }
}
