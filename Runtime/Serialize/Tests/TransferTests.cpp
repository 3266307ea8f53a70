/*
 * Tests the binary transfer stream from both ends: values go through a type's own Transfer
 * template into a writer, the bytes land in a memory cacher, and a reader runs the same template
 * over them in the same field order. WriteNative and ReadBack wrap those two halves, and most
 * stream tests are built from them; BigEndianTestWriter is an independent second writer to compare
 * swapped data with. Other tests drive the cached readers and writers directly at block and range
 * borders, or let a remapping pass visit just the pointers. Setup has a fixed order: options and
 * cacher first, then the transfer, then the finishing call, after which size, failure state and
 * block locks can be checked.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Gradient.h"

namespace
{
// Compared as a whole string in the truncation test, so the line break and the bracketed second
// line are part of the expected text.
const char* const kCorruptMemoryStream =
    "The file 'MemoryStream' is corrupted! Remove it and launch vexra again!\n[Position out of bounds!]";

// A persistent pointer held as an instance id, as the engine's pointer type transfers it.
struct TestPPtr
{
    // 0 stands for a null pointer throughout these tests.
    int32_t instanceID = 0;
    // A pointer takes 12 bytes in the stream but 4 in this struct. A count check by sizeof would
    // accept one pointer with 8 bytes left, which the refusal test forbids.
    static constexpr uint32_t kMinimumStreamedSize = kPPtrStreamedSize;
    static const char* GetTypeString() { return "PPtr<Object>"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Goes through the pointer entry point, not Transfer of an int32_t: the stream writer
        // turns the id into a file and path pair, and the remapping pass finds pointers by this
        // call.
        transfer.TransferPPtr(instanceID);
    }
    // Lets EXPECT_EQ compare pointers directly in ExpectSameRecord.
    bool operator==(const TestPPtr&) const = default;
};

// Holds a string, so its stream size varies and an array of it has to be transferred element by
// element.
struct Inner
{
    int32_t value = 0;
    core::string label;
    // States that no pointer lies inside, which allows a pass that looks just for pointers to
    // leave the type out.
    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "Inner"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
        transfer.Transfer(label, "label");
    }
};

// One field of every kind the protocol carries.
struct Record
{
    bool flag = false;
    int8_t i8 = 0;
    uint8_t u8 = 0;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    uint64_t u64 = 0;
    float f = 0;
    double d = 0;
    char c = 0;
    core::string name;
    Vector2f v2{};
    Vector3f v3{};
    Vector4f v4{};
    Quaternionf q{};
    ColorRGBAf color{};
    ColorRGBA32 color32{};
    AABB bounds{};
    Matrix4x4f matrix{};
    // The arrays name their memory label at construction, so what the tests allocate here is
    // accounted to the test label.
    dynamic_array<int32_t> ints = dynamic_array<int32_t>(MemLabel::Test);
    dynamic_array<Vector2f> points = dynamic_array<Vector2f>(MemLabel::Test);
    dynamic_array<core::string> names = dynamic_array<core::string>(MemLabel::Test);
    dynamic_array<Inner> inners = dynamic_array<Inner>(MemLabel::Test);
    // A standard vector next to the engine's own arrays, so both container kinds pass through the
    // same array path.
    std::vector<uint16_t> shorts;
    dynamic_array<bool> bools = dynamic_array<bool>(MemLabel::Test);
    TestPPtr target;
    dynamic_array<TestPPtr> targets = dynamic_array<TestPPtr>(MemLabel::Test);

    static const char* GetTypeString() { return "Record"; }
    // One template serves writing, reading and remapping, so the order below is the stream format.
    // A field moved here changes the offsets that the truncation test relies on.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Adds no bytes to the stream: the 19-byte game object test also sets a version and counts
        // just its fields.
        transfer.SetVersion(2);
        transfer.Transfer(flag, "flag");
        transfer.Transfer(i8, "i8");
        transfer.Transfer(u8, "u8");
        // Three one-byte fields end at offset 3; this pads to 4, so i16 starts at 4, i32 at 8 and
        // i64 at 16.
        transfer.Align();
        transfer.Transfer(i16, "i16");
        transfer.Transfer(u16, "u16");
        transfer.Transfer(i32, "i32");
        transfer.Transfer(u32, "u32");
        transfer.Transfer(i64, "i64");
        transfer.Transfer(u64, "u64");
        transfer.Transfer(f, "f");
        // Values are packed without padding of their own: f ends at 36, so this 8-byte value lies
        // at 36 to 43, off its natural alignment.
        transfer.Transfer(d, "d");
        // The flag pads after the field: c takes the byte at 44 and name then starts at 48.
        transfer.Transfer(c, "c", kAlignBytesFlag);
        transfer.Transfer(name, "name");
        transfer.Transfer(v2, "v2");
        transfer.Transfer(v3, "v3");
        transfer.Transfer(v4, "v4");
        transfer.Transfer(q, "q");
        transfer.Transfer(color, "color");
        transfer.Transfer(color32, "color32");
        transfer.Transfer(bounds, "bounds");
        transfer.Transfer(matrix, "matrix");
        // The named array entry point, which a transfer class must offer besides Transfer;
        // BigEndianTestWriter simply forwards it.
        transfer.TransferArray(ints, "ints");
        transfer.Transfer(points, "points");
        transfer.Transfer(names, "names");
        transfer.Transfer(inners, "inners");
        // Three elements take 4 + 6 bytes, so the flag adds 2 bytes of padding before the next
        // count.
        transfer.Transfer(shorts, "shorts", kAlignBytesFlag);
        // One byte per element, then one byte of padding after the three: the flag applies to the
        // array's end, not to its elements.
        transfer.Transfer(bools, "bools", kAlignBytesFlag);
        // This pointer carries the link flags and the array after it carries none; the remapping
        // test expects exactly that difference.
        transfer.Transfer(target, "target", kObjectLinkMetaFlags);
        transfer.Transfer(targets, "targets");
    }
};

// Returns equal contents on each call, so a test can take a second record as its untouched
// reference. Multi-byte values are mostly chosen with differing bytes and the signed ones are
// negative, so a wrong byte order or a lost sign shows up.
Record MakeRecord()
{
    Record r;
    r.flag = true;
    r.i8 = -5;
    r.u8 = 200;
    r.i16 = -12345;
    r.u16 = 54321;
    r.i32 = -123456789;
    r.u32 = 0xDEADBEEF;
    r.i64 = -1234567890123456789LL;
    r.u64 = 0x0102030405060708ULL;
    r.f = 3.25f;
    // Has no exact binary form, so the whole mantissa must survive the trip.
    r.d = -1.0 / 3.0;
    r.c = 'Z';
    r.name = "Cube";
    r.v2 = Vector2f(1, 2);
    r.v3 = Vector3f(3, 4, 5);
    r.v4 = Vector4f(6, 7, 8, 9);
    r.q = Quaternionf(0.1f, 0.2f, 0.3f, 0.9f);
    r.color = ColorRGBAf(0.5f, 0.25f, 0.125f, 1);
    r.color32 = ColorRGBA32(1, 2, 3, 4);
    r.bounds = AABB(Vector3f(1, 1, 1), Vector3f(2, 3, 4));
    for (int i = 0; i < 16; ++i)
        r.matrix.m_Data[i] = static_cast<float>(i) * 1.5f;
    // 400 bytes of elements, more than one 256-byte block of the memory cacher, so writing and
    // reading them has to cross blocks.
    for (int i = 0; i < 100; ++i)
        r.ints.push_back(i * 7 - 300);
    r.points.push_back(Vector2f(-1, 1));
    r.points.push_back(Vector2f(10, 20));
    // The empty string checks that a zero length adds no characters and no padding between two
    // elements.
    r.names.push_back(core::string(""));
    r.names.push_back(core::string("abc"));
    r.names.push_back(core::string("a longer name that crosses a block boundary of the cache: 0123456789"));
    r.inners.push_back(Inner{42, core::string("first")});
    r.inners.push_back(Inner{-1, core::string("")});
    r.shorts = {1, 0xFFFE, 300};
    r.bools.push_back(true);
    r.bools.push_back(false);
    r.bools.push_back(true);
    r.target.instanceID = -1234;
    r.targets.push_back(TestPPtr{2});
    // A null pointer in the middle of the array: it must still take its place in the stream and
    // still be visited by the remapping pass.
    r.targets.push_back(TestPPtr{0});
    r.targets.push_back(TestPPtr{-88});
    return r;
}

// Compares field by field and not the whole struct, whose padding bytes and array pointers may
// differ between equal records.
void ExpectSameRecord(const Record& a, const Record& b)
{
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.i8, b.i8);
    EXPECT_EQ(a.u8, b.u8);
    EXPECT_EQ(a.i16, b.i16);
    EXPECT_EQ(a.u16, b.u16);
    EXPECT_EQ(a.i32, b.i32);
    EXPECT_EQ(a.u32, b.u32);
    EXPECT_EQ(a.i64, b.i64);
    EXPECT_EQ(a.u64, b.u64);
    EXPECT_EQ(a.f, b.f);
    EXPECT_EQ(a.d, b.d);
    EXPECT_EQ(a.c, b.c);
    EXPECT_EQ(a.name, b.name);
    // The math types are compared by their bytes, which is stricter than a float comparison: 0.0
    // and -0.0 would count as different.
    EXPECT_EQ(0, std::memcmp(&a.v2, &b.v2, sizeof(a.v2)));
    EXPECT_EQ(0, std::memcmp(&a.v3, &b.v3, sizeof(a.v3)));
    EXPECT_EQ(0, std::memcmp(&a.v4, &b.v4, sizeof(a.v4)));
    EXPECT_EQ(0, std::memcmp(&a.q, &b.q, sizeof(a.q)));
    EXPECT_EQ(0, std::memcmp(&a.color, &b.color, sizeof(a.color)));
    EXPECT_EQ(0, std::memcmp(&a.color32, &b.color32, sizeof(a.color32)));
    EXPECT_EQ(0, std::memcmp(&a.bounds, &b.bounds, sizeof(a.bounds)));
    EXPECT_EQ(0, std::memcmp(&a.matrix, &b.matrix, sizeof(a.matrix)));
    // ASSERT on the sizes leaves this helper before the memcmp or loop below could run past the
    // shorter array. It ends the helper alone; the calling test goes on.
    ASSERT_EQ(a.ints.size(), b.ints.size());
    EXPECT_EQ(0, std::memcmp(a.ints.data(), b.ints.data(), a.ints.size() * sizeof(int32_t)));
    ASSERT_EQ(a.points.size(), b.points.size());
    EXPECT_EQ(0, std::memcmp(a.points.data(), b.points.data(), a.points.size() * sizeof(Vector2f)));
    ASSERT_EQ(a.names.size(), b.names.size());
    for (size_t i = 0; i < a.names.size(); ++i)
        EXPECT_EQ(a.names[i], b.names[i]);
    ASSERT_EQ(a.inners.size(), b.inners.size());
    for (size_t i = 0; i < a.inners.size(); ++i)
    {
        EXPECT_EQ(a.inners[i].value, b.inners[i].value);
        EXPECT_EQ(a.inners[i].label, b.inners[i].label);
    }
    EXPECT_EQ(a.shorts, b.shorts);
    ASSERT_EQ(a.bools.size(), b.bools.size());
    for (size_t i = 0; i < a.bools.size(); ++i)
        EXPECT_EQ(a.bools[i], b.bools[i]);
    EXPECT_EQ(a.target, b.target);
    ASSERT_EQ(a.targets.size(), b.targets.size());
    for (size_t i = 0; i < a.targets.size(); ++i)
        EXPECT_EQ(a.targets[i], b.targets[i]);
}

// Writes value through its Transfer and returns the finished bytes. The parameter is not const
// because the same Transfer template also has to be able to read into the object.
template <class T>
dynamic_array<uint8_t> WriteNative(T& value, TransferOptions options = kNoTransferOptions,
                                   SerializedObjectIdentifierConverter* converter = nullptr)
{
    dynamic_array<uint8_t> bytes(MemLabel::Test);
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite writer;
    writer.Init(options);
    writer.SetIdentifierConverter(converter);
    writer.SetCacheWriter(cacher);
    writer.Transfer(value, "Base");
    // Finishing also cuts the array back from whole blocks to the bytes written, so it must come
    // before the return; otherwise the exact size checks would see the rest of the last block.
    EXPECT_TRUE(writer.CompleteWriting());
    return bytes;
}

// Reads value from bytes; returns the end position.
template <class T>
uint64_t ReadBack(const dynamic_array<uint8_t>& bytes, T& value, TransferOptions options = kNoTransferOptions,
                  bool* failed = nullptr, SerializedObjectIdentifierConverter* converter = nullptr)
{
    // The cacher refers to bytes and the reader to the cacher, so both have to live until
    // EndReading.
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead reader;
    // The label given here is the one that arrays without storage take over when they are filled.
    reader.Init(options, MemLabel::Test);
    reader.SetIdentifierConverter(converter);
    reader.InitRead(cacher, 0, bytes.size());
    reader.Transfer(value, "Base");
    // Ends the read before the failure flag and the lock count are looked at, since the reader
    // holds its current block until then.
    const uint64_t end = reader.EndReading();
    // Failure is handed to the caller and not asserted here, because damaged streams are read
    // through this helper too.
    if (failed != nullptr)
        *failed = reader.HasFailed();
    // Holds for failed reads as well: a refused stream must not leave a block locked.
    EXPECT_EQ(0, cacher.GetLockedBlockCount());
    return end;
}

// Gives a type that gtest can compare and print element by element when a check fails.
std::vector<uint8_t> ToVector(const dynamic_array<uint8_t>& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The test's own writer for big-endian data: the native writer's stream form with every value of
// 2, 4 or 8 bytes (counts, lengths and pointer parts included) byte-reversed as it is written.
class BigEndianTestWriter : public TransferBase
{
public:
    // Attaches the cache before the first write; cacher must outlive this writer.
    explicit BigEndianTestWriter(CacheWriterBase& cacher) { m_Cache.InitWrite(cacher); }
    // Must be called before the bytes are used: it trims the target array to the written length.
    bool Finish() { return m_Cache.FinishWriting(); }

    // These answers make the shared Transfer templates take their writing branches, as with the
    // engine's writer.
    bool IsWriting() const { return true; }
    bool IsWritingPPtr() const { return true; }
    template <class T>
    void Transfer(T& data, const char*, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        // The traits choose the path for T and call back into this class: a basic value, an array,
        // a string, a pointer, or the type's own Transfer.
        SerializeTraits<T>::Transfer(data, *this);
        if (metaFlags & kAlignBytesFlag)
            Align();
    }
    template <class T>
    void TransferArray(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        Transfer(data, name, metaFlags);
    }
    template <class T>
    void TransferBasicData(T& data)
    {
        // Swaps a copy, because the source record is still compared and written again after this
        // writer has used it.
        T swapped = data;
        SwapEndianBytes(swapped);
        m_Cache.Write(swapped);
    }
    // Writes the count and then the elements. The count goes through TransferBasicData as well, so
    // it is swapped like the values.
    template <class Container>
    void TransferSTLStyleArray(Container& data, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        int32_t count = static_cast<int32_t>(data.size());
        TransferBasicData(count);
        // Elements are passed without flags and so stay packed; padding comes once, after the last
        // one.
        for (auto& element : data)
            Transfer(element, "data");
        if (metaFlags & kAlignBytesFlag)
            Align();
    }
    // Writes the length and the characters, which have no byte order and stay as they are. Padding
    // is not added here, so it has to come from the string's traits through Align.
    void TransferStringData(core::string& data)
    {
        int32_t length = static_cast<int32_t>(data.size());
        TransferBasicData(length);
        m_Cache.Write(data.data(), data.size());
    }
    // The form without an identifier converter: the instance id as a 4-byte file id, then an
    // 8-byte path id of 0. The two parts are swapped separately; swapping the 12 bytes as one
    // would exchange them.
    void TransferPPtr(int32_t& instanceID)
    {
        int32_t fileID = instanceID;
        int64_t pathID = 0;
        TransferBasicData(fileID);
        TransferBasicData(pathID);
    }
    void Align() { m_Cache.Align(); }

private:
    CachedWriter m_Cache;
};

// Same steps as WriteNative but with the test's own writer, so the swapped reader is not checked
// merely against the engine's swapped writer.
dynamic_array<uint8_t> WriteBigEndian(Record& record)
{
    dynamic_array<uint8_t> bytes(MemLabel::Test);
    MemoryCacheWriter cacher(bytes);
    BigEndianTestWriter writer(cacher);
    writer.Transfer(record, "Base");
    EXPECT_TRUE(writer.Finish());
    return bytes;
}

dynamic_array<uint8_t> Bytes(std::initializer_list<uint8_t> list)
{
    dynamic_array<uint8_t> bytes(MemLabel::Test);
    for (uint8_t b : list)
        bytes.push_back(b);
    return bytes;
}

// Appends the value in the machine's own byte order, as the unswapped reader expects it.
void AppendInt32(dynamic_array<uint8_t>& bytes, int32_t value)
{
    uint8_t raw[4];
    std::memcpy(raw, &value, 4);
    for (uint8_t b : raw)
        bytes.push_back(b);
}
}  // namespace

// Reading must end exactly at the stream's size: an end position short of it would mean that
// reader and writer disagree on a field or on padding.
TEST(TransferStreamTests, EveryFieldKindRoundTripsThroughWriteAndRead)
{
    Record original = MakeRecord();
    const dynamic_array<uint8_t> bytes = WriteNative(original);

    Record copy;
    // Starts as the wrong answer, so the check below also proves that ReadBack has set it.
    bool failed = true;
    EXPECT_EQ(bytes.size(), ReadBack(bytes, copy, kNoTransferOptions, &failed));
    EXPECT_FALSE(failed);
    ExpectSameRecord(original, copy);

    // Writing the copy again gives the same bytes.
    EXPECT_EQ(ToVector(bytes), ToVector(WriteNative(copy)));
}

// Pins the exact bytes. A round trip alone would still pass if writer and reader changed the
// format in the same way, while data stored earlier would no longer read.
TEST(TransferStreamTests, StreamLayoutIsPackedWithLengthsCountsAndPadding)
{
    struct Case
    {
        const char* what;
        // A function, so that a case can build its value locally and run the writer inside the
        // test body.
        std::function<dynamic_array<uint8_t>()> write;
        std::vector<uint8_t> expected;
    };
    // Expected bytes are least significant first: 1.0f is 0x3F800000 and appears as 0, 0, 0x80,
    // 0x3F, and the int16 -1 appears as 0xFF, 0xFF.
    const std::vector<Case> cases = {
        {"string abc: length, bytes, one zero byte",
         [] { core::string s("abc"); return WriteNative(s); },
         {3, 0, 0, 0, 'a', 'b', 'c', 0}},
        {"empty string: only the length",
         [] { core::string s; return WriteNative(s); },
         {0, 0, 0, 0}},
        {"five characters: 9 bytes and 3 of padding",
         [] { core::string s("hello"); return WriteNative(s); },
         {5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0}},
        {"bool: one byte, not aligned by itself",
         [] { bool b = true; return WriteNative(b); },
         {1}},
        {"persistent pointer: m_FileID is the id, m_PathID 0",
         [] { TestPPtr p{0x01020304}; return WriteNative(p); },
         {4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"null persistent pointer",
         [] { TestPPtr p{0}; return WriteNative(p); },
         std::vector<uint8_t>(12, 0)},
        {"array of int16: count then elements",
         [] { dynamic_array<int16_t> a(MemLabel::Test); a.push_back(1); a.push_back(-1); return WriteNative(a); },
         {2, 0, 0, 0, 1, 0, 0xFF, 0xFF}},
        {"Vector3f through its fields",
         [] { Vector3f v(1, 0, 0); return WriteNative(v); },
         {0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ToVector(c.write())) << c.what;
}

namespace
{
// Has no Align and no align flag, so its last two fields leave the stream at a length that is not
// a multiple of 4.
struct GameObjectShape
{
    dynamic_array<TestPPtr> components = dynamic_array<TestPPtr>(MemLabel::Test);
    uint32_t layer = 0;
    core::string name;
    uint16_t tag = 0;
    bool active = false;
    static const char* GetTypeString() { return "GameObject"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(5);
        // The condition is asked on writing and on reading, so both sides must run with the same
        // option or the fields after it shift.
        if (!transfer.SkipsObjectLinks())
            transfer.Transfer(components, "m_Component", kObjectLinkMetaFlags);
        transfer.Transfer(layer, "m_Layer");
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(tag, "m_Tag");
        transfer.Transfer(active, "m_IsActive");
    }
};

// Raw bytes with a count in front, followed by a field that proves the padding after the bytes was
// handled.
struct Blob
{
    dynamic_array<uint8_t> data = dynamic_array<uint8_t>(MemLabel::Test);
    int32_t after = 0;
    static const char* GetTypeString() { return "Blob"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Holds the real size when writing; when reading, the call below replaces it with the
        // stored count.
        uint32_t count = static_cast<uint32_t>(data.size());
        transfer.TransferTypeless(&count, "m_Data");
        // Has to stand between the two calls: the buffer needs its new size before the bytes
        // arrive, and data.data() must be taken after the resize, which may move the storage.
        if (transfer.IsReading())
            data.resize_uninitialized(count);
        transfer.TransferTypelessData(count, data.data());
        transfer.Transfer(after, "after");
    }
};
}  // namespace

// A game object's binary form: component count, layer, name, tag, active flag.
TEST(TransferStreamTests, GameObjectShapedRecordWithNameCubeTakes19Bytes)
{
    // The 19 bytes are 4 for the component count, 4 for the layer, 4 + 4 for the name, 2 for the
    // tag and 1 for the active flag.
    GameObjectShape go;
    go.name = "Cube";
    go.layer = 5;
    go.tag = 7;
    go.active = true;
    dynamic_array<uint8_t> bytes = WriteNative(go);
    EXPECT_EQ(19u, bytes.size());

    go.components.push_back(TestPPtr{-10});
    go.components.push_back(TestPPtr{-12});
    bytes = WriteNative(go);
    EXPECT_EQ(19u + 24u, bytes.size());

    GameObjectShape copy;
    // Gives the empty list a label other than the reader's, so the label check below can tell the
    // two apart.
    copy.components = dynamic_array<TestPPtr>(MemLabel::Default);
    EXPECT_EQ(bytes.size(), ReadBack(bytes, copy));
    ASSERT_EQ(2u, copy.components.size());
    // The list had no storage: it takes the reader's label.
    EXPECT_EQ(MemLabel::Test, copy.components.get_memory_label());
    EXPECT_EQ(-10, copy.components[0].instanceID);
    EXPECT_EQ(-12, copy.components[1].instanceID);
    EXPECT_EQ(5u, copy.layer);
    EXPECT_EQ("Cube", copy.name);
    EXPECT_EQ(7u, copy.tag);
    EXPECT_TRUE(copy.active);

    // Without the object links the components are neither written nor touched on reading.
    const dynamic_array<uint8_t> unlinked = WriteNative(go, kSkipObjectLinks);
    // Two components are present, but their 4 + 24 bytes are left out: 43 - 28 = 15.
    EXPECT_EQ(15u, unlinked.size());
    GameObjectShape linked;
    // A marker that must survive the read, since the stream holds nothing for this list.
    linked.components.push_back(TestPPtr{99});
    // Read with the same option as it was written. Without it the layer's four bytes would be
    // taken for the component count.
    ReadBack(unlinked, linked, kSkipObjectLinks);
    ASSERT_EQ(1u, linked.components.size());
    EXPECT_EQ(99, linked.components[0].instanceID);
    EXPECT_EQ("Cube", linked.name);
}

// Checks the swapped path from three sides: the test's writer against the engine's swapped writer,
// and both against the values that the swapped reader returns.
TEST(TransferStreamTests, BigEndianStreamReadSwappedGivesTheNativeValues)
{
    Record original = MakeRecord();
    const dynamic_array<uint8_t> native = WriteNative(original);
    const dynamic_array<uint8_t> bigEndian = WriteBigEndian(original);
    // Swapping reorders bytes inside values and must not change lengths or padding.
    ASSERT_EQ(native.size(), bigEndian.size());
    // Makes sure that swapping did something; equal streams would let the rest pass without
    // testing it.
    EXPECT_NE(ToVector(native), ToVector(bigEndian));
    // The engine's writer in its swapped mode writes the same stream.
    EXPECT_EQ(ToVector(bigEndian), ToVector(WriteNative(original, kSwapEndianess)));

    Record copy;
    bool failed = true;
    EXPECT_EQ(bigEndian.size(), ReadBack(bigEndian, copy, kSwapEndianess, &failed));
    EXPECT_FALSE(failed);
    ExpectSameRecord(original, copy);

    // The stored bytes 01 .. 08 are the value whose most significant byte is 01.
    const dynamic_array<uint8_t> stored = Bytes({1, 2, 3, 4, 5, 6, 7, 8});
    uint64_t value = 0;
    // Without the swap a little-endian machine would read 0x0807060504030201.
    ReadBack(stored, value, kSwapEndianess);
    EXPECT_EQ(0x0102030405060708ULL, value);
}

TEST(TransferStreamTests, ReaderKindQueries)
{
    StreamedBinaryRead reader;
    reader.Init(kNoTransferOptions);
    EXPECT_TRUE(reader.IsReading());
    EXPECT_FALSE(reader.IsWriting());
    EXPECT_FALSE(reader.IsRemapPPtrTransfer());
    EXPECT_FALSE(reader.ConvertEndianess());
    EXPECT_EQ(kTransferKindBinaryRead, reader.GetTransferKind());
    // A second Init on the same reader: its options replace the earlier ones, so the transfer kind
    // changes with them.
    reader.Init(kSwapEndianess | kReadWriteFromSerializedFile);
    EXPECT_TRUE(reader.ConvertEndianess());
    EXPECT_TRUE(reader.NeedsInstanceIDRemapping());
    EXPECT_EQ(kTransferKindSwappedBinaryRead, reader.GetTransferKind());

    StreamedBinaryWrite writer;
    writer.Init(kSkipObjectLinks, kNoBuildTarget);
    EXPECT_TRUE(writer.IsWriting());
    EXPECT_FALSE(writer.IsReading());
    EXPECT_TRUE(writer.SkipsObjectLinks());
    EXPECT_EQ(kTransferKindBinaryWrite, writer.GetTransferKind());

    RemapPPtrTransfer remap(kNoTransferOptions, true);
    EXPECT_TRUE(remap.IsRemapPPtrTransfer());
    // The remapping pass reads pointers but is not a reading pass, so a branch on IsReading, such
    // as the resize in Blob, does not run in it.
    EXPECT_TRUE(remap.IsReadingPPtr());
    EXPECT_FALSE(remap.IsReading());
}

// A bool object must hold 0 or 1. Copying the stored 2 straight into it would leave an invalid
// value, so the reader has to convert the byte.
TEST(TransferStreamTests, StoredByteOtherThanZeroOrOneReadsAsTrue)
{
    const dynamic_array<uint8_t> stored = Bytes({2});
    bool value = false;
    ReadBack(stored, value);
    EXPECT_TRUE(value);
}

// Stored lengths and counts that the remaining bytes cannot hold are refused without allocating.
TEST(TransferStreamTests, ImpossibleLengthsAndCountsAreRefused)
{
    // A count or length followed by 8 more bytes, and the kind of field that reads it.
    struct Case
    {
        const char* what;
        int32_t stored;
        // Selects the destination in both switches below; a new kind needs a case in each.
        int which;  // 0 string, 1 int array, 2 string array, 3 typeless data, 4 array of pointers
    };
    // The near misses fix the bound: with 8 bytes left, a string of 9 needs one byte more, 3 ints
    // need 12, and one pointer needs 12 although its struct has 4. A stored -1 must not pass as a
    // small signed number.
    const Case cases[] = {
        {"string length 0x7FFFFFFF", 0x7FFFFFFF, 0},
        {"string length -1", -1, 0},
        {"string length one past the data", 9, 0},
        {"int array count 10^9", 1000000000, 1},
        {"int array count -1", -1, 1},
        {"int array count 3 with 8 bytes left", 3, 1},
        {"string array count 10^9", 1000000000, 2},
        {"typeless data count 0x7FFFFFFF", 0x7FFFFFFF, 3},
        {"pointer array count of 1 with 8 bytes left", 1, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        dynamic_array<uint8_t> bytes(MemLabel::Test);
        // The stream is 12 bytes: the stored number and two filler words that would be visible if
        // they were read as the following field.
        AppendInt32(bytes, c.stored);
        AppendInt32(bytes, 0x61616161);
        AppendInt32(bytes, 0x61616161);
        // A field after the bad one: reads as zero once the reader failed.
        int32_t after = 77;

        LogCapture capture;
        MemoryCacheReader cacher(bytes);
        StreamedBinaryRead reader;
        reader.Init(kNoTransferOptions, MemLabel::Test);
        reader.InitRead(cacher, 0, bytes.size());
        // The destinations start with contents, so finding them empty afterwards shows that a
        // refused read clears them and does not merely leave them alone.
        core::string text("keep");
        dynamic_array<int32_t> ints(MemLabel::Test);
        ints.push_back(5);
        dynamic_array<core::string> strings(MemLabel::Test);
        strings.push_back(core::string("x"));
        dynamic_array<TestPPtr> pointers(MemLabel::Test);
        pointers.push_back(TestPPtr{3});
        uint32_t typelessCount = 1;
        switch (c.which)
        {
            case 0: reader.Transfer(text, "m_Name"); break;
            case 1: reader.Transfer(ints, "m_Ints"); break;
            case 2: reader.Transfer(strings, "m_Names"); break;
            case 3: reader.TransferTypeless(&typelessCount, "m_Data"); break;
            case 4: reader.Transfer(pointers, "m_Pointers"); break;
        }
        // Must give 0 and not the filler 0x61616161: once the reader has failed, later fields do
        // not pick up leftover bytes.
        reader.Transfer(after, "after");
        reader.EndReading();

        EXPECT_TRUE(reader.HasFailed());
        EXPECT_TRUE(capture.Contains(kCorruptMemoryStream));
        // Guards the access to the first message in the next check.
        ASSERT_FALSE(capture.Messages().empty());
        EXPECT_EQ(0x8011u, capture.Messages()[0].mode);
        EXPECT_EQ(0, after);
        switch (c.which)
        {
            case 0: EXPECT_TRUE(text.empty()); break;
            case 1: EXPECT_EQ(0u, ints.size()); break;
            case 2: EXPECT_EQ(0u, strings.size()); break;
            case 3: EXPECT_EQ(0u, typelessCount); break;
            case 4: EXPECT_EQ(0u, pointers.size()); break;
        }
    }
}

TEST(TransferStreamTests, TruncatedStreamReadsZerosAndReportsOnlyOnce)
{
    Record original = MakeRecord();
    dynamic_array<uint8_t> bytes = WriteNative(original);
    // Cuts inside d, which lies at offsets 36 to 43. The fields before it are whole, i32 at 8
    // among them, while d and what follows it cannot be read.
    bytes.resize(40);

    LogCapture capture;
    Record copy;
    bool failed = false;
    ReadBack(bytes, copy, kNoTransferOptions, &failed);
    EXPECT_TRUE(failed);
    // The first failing read reports (the stream's length and the range end both fail); nothing
    // is reported after it.
    const size_t reports = capture.Messages().size();
    EXPECT_GE(reports, 1u);
    EXPECT_LE(reports, 2u);
    for (const auto& message : capture.Messages())
        EXPECT_EQ(kCorruptMemoryStream, message.message);
    // A field read before the cut keeps its value; a failure does not undo earlier fields.
    EXPECT_EQ(original.i32, copy.i32);
    EXPECT_EQ(0u, copy.ints.size());
    EXPECT_TRUE(copy.name.empty());
}

TEST(TransferStreamTests, TypelessDataRoundTripsAndSkipsWithoutBuffer)
{
    Blob blob;
    for (int i = 0; i < 5; ++i)
        blob.data.push_back(static_cast<uint8_t>(i + 1));
    blob.after = 1234;
    const dynamic_array<uint8_t> bytes = WriteNative(blob);
    // Count 5, the five bytes, three bytes of padding, then 1234, which is 0x04D2 and so starts
    // with 0xD2, 4.
    EXPECT_EQ((std::vector<uint8_t>{5, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0, 0xD2, 4, 0, 0}), ToVector(bytes));

    Blob copy;
    EXPECT_EQ(bytes.size(), ReadBack(bytes, copy));
    EXPECT_EQ(ToVector(blob.data), ToVector(copy.data));
    EXPECT_EQ(1234, copy.after);

    // Skipping: no buffer, the next field is still found.
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead reader;
    reader.Init(kNoTransferOptions);
    reader.InitRead(cacher, 0, bytes.size());
    uint32_t count = 0;
    reader.TransferTypeless(&count, "m_Data");
    EXPECT_EQ(5u, count);
    // A null buffer means skip: the reader steps over the 5 bytes and their 3 of padding, and the
    // next field starts at 12.
    reader.TransferTypelessData(count, nullptr);
    int32_t after = 0;
    reader.Transfer(after, "after");
    EXPECT_EQ(1234, after);
    EXPECT_EQ(bytes.size(), reader.EndReading());
    EXPECT_FALSE(reader.HasFailed());

    // A count of 0 reads nothing and does not align.
    reader.InitRead(cacher, 0, bytes.size());
    uint8_t first = 0;
    // Moves to the odd position 1, where an unwanted alignment would show as position 4.
    reader.Transfer(first, "first");
    reader.TransferTypelessData(0, nullptr);
    EXPECT_EQ(1u, reader.GetCachedReader().GetPosition());
    reader.EndReading();
}

namespace
{
// File identifiers: instance id n is file 1, path id n * 1000.
class TestIdentifierConverter : public SerializedObjectIdentifierConverter
{
public:
    SerializedObjectIdentifier InstanceIDToSerializedObjectIdentifier(int32_t instanceID) override
    {
        // The cast comes before the multiplication, so a large id does not overflow 32 bits. Id 77
        // becomes file 1, path 77000.
        return SerializedObjectIdentifier{instanceID == 0 ? 0 : 1, static_cast<int64_t>(instanceID) * 1000};
    }
    int32_t SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier) override
    {
        // The exact inverse of the method above; file 0 is null whatever the path says.
        return identifier.fileID == 0 ? 0 : static_cast<int32_t>(identifier.pathID / 1000);
    }
};
}  // namespace

// With the serialized-file option a pointer is stored as the converter's file and path pair, and
// reading needs the same option and converter to get the id back.
TEST(TransferStreamTests, PersistentPointersUseFileIdentifiersForSerializedFiles)
{
    TestIdentifierConverter converter;
    TestPPtr pointer{77};
    const dynamic_array<uint8_t> bytes = WriteNative(pointer, kReadWriteFromSerializedFile, &converter);
    ASSERT_EQ(12u, bytes.size());
    int32_t fileID = 0;
    int64_t pathID = 0;
    std::memcpy(&fileID, bytes.data(), 4);
    // Copied with memcpy because the 8-byte path id starts at offset 4 and need not be aligned for
    // a direct read.
    std::memcpy(&pathID, bytes.data() + 4, 8);
    EXPECT_EQ(1, fileID);
    EXPECT_EQ(77000, pathID);

    TestPPtr copy;
    ReadBack(bytes, copy, kReadWriteFromSerializedFile, nullptr, &converter);
    EXPECT_EQ(77, copy.instanceID);
    // Without the option the file index itself is the instance id.
    ReadBack(bytes, copy);
    EXPECT_EQ(1, copy.instanceID);
}

namespace
{
// Logs each visit and answers with ten times the id, so a written-back pointer is easy to tell
// from an untouched one. Null stays null.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags metaFlags) override
    {
        seen.push_back({oldInstanceID, metaFlags});
        return oldInstanceID == 0 ? 0 : oldInstanceID * 10;
    }
    std::vector<std::pair<int32_t, TransferMetaFlags> > seen;
};
}  // namespace

TEST(RemapPPtrTransferTests, VisitsEveryPointerWithItsMetaFlags)
{
    Record record = MakeRecord();
    // A separately built record, as the remapping works in place and would otherwise change the
    // reference too.
    const Record before = MakeRecord();

    RecordingFunctor functor;
    RemapPPtrTransfer remap(kNoTransferOptions, false);
    remap.SetGenerateIDFunctor(&functor);
    remap.Transfer(record, "Base");
    // The visits follow the order in Record::Transfer: target with its link flags, then the three
    // array elements without flags. The null element is reported as well.
    const std::vector<std::pair<int32_t, TransferMetaFlags> > expected = {
        {-1234, kObjectLinkMetaFlags}, {2, 0}, {0, 0}, {-88, 0}};
    EXPECT_EQ(expected, functor.seen);
    // Without write-back nothing changes.
    ExpectSameRecord(before, record);

    // Record never asks about object links, so its target is still visited and rewritten although
    // the option to skip them is set.
    RemapPPtrTransfer writeBack(kSkipObjectLinks | kDontRunSerializationCallbacks, true);
    writeBack.SetGenerateIDFunctor(&functor);
    writeBack.Transfer(record, "Base");
    EXPECT_EQ(-12340, record.target.instanceID);
    EXPECT_EQ(20, record.targets[0].instanceID);
    EXPECT_EQ(0, record.targets[1].instanceID);
    EXPECT_EQ(-880, record.targets[2].instanceID);
    // Other data is skipped.
    EXPECT_EQ(before.name, record.name);
    EXPECT_EQ(before.ints.size(), record.ints.size());
}

// A push combines the new flags with those already in force: 0x1 after the first push and 0x41
// after the second. A pop brings back the earlier value and does not clear single bits.
TEST(RemapPPtrTransferTests, MetaFlagStackOrsAndRestores)
{
    RecordingFunctor functor;
    RemapPPtrTransfer remap(kNoTransferOptions, true);
    remap.SetGenerateIDFunctor(&functor);
    remap.PushMetaFlags(kHideInEditorMask);
    remap.PushMetaFlags(kStrongPPtrMask);
    int32_t id = 3;
    // Passes the current flags to the functor and, as write-back is on, stores the answer in id: 3
    // becomes 30.
    remap.RemapInstanceID(id);
    EXPECT_EQ(0x41u, functor.seen.back().second);
    EXPECT_EQ(30, id);
    remap.PopMetaFlags();
    EXPECT_EQ(0x1u, remap.GetCurrentMetaFlags());
    remap.PopMetaFlags();
    EXPECT_EQ(0u, remap.GetCurrentMetaFlags());
    // An unbalanced pop keeps the bottom entry.
    remap.PopMetaFlags();
    EXPECT_EQ(0u, remap.GetCurrentMetaFlags());
}

TEST(CachedReaderTests, ValueAcrossABlockBoundaryAndExactEnd)
{
    dynamic_array<uint8_t> bytes(MemLabel::Test);
    for (int i = 0; i < 600; ++i)
        bytes.push_back(static_cast<uint8_t>(i * 13));
    MemoryCacheReader cacher(bytes);

    LogCapture capture;
    CachedReader reader;
    reader.InitRead(cacher, 0, bytes.size());
    // Puts the 4-byte read at 254 to 257, two bytes on each side of the 256-byte block border.
    reader.Skip(254);
    uint32_t value = 0;
    reader.Read(value);
    uint32_t expected = 0;
    std::memcpy(&expected, bytes.data() + 254, 4);
    EXPECT_EQ(expected, value);
    EXPECT_EQ(258u, reader.GetPosition());

    // A large read that spans whole blocks (through the direct path) and a tail.
    reader.Seek(10);
    std::vector<uint8_t> big(580);
    // Covers 10 to 589: the last 246 bytes of the first block, the whole second one and 78 bytes
    // of the third.
    reader.Read(big.data(), big.size());
    EXPECT_EQ(0, std::memcmp(big.data(), bytes.data() + 10, big.size()));

    reader.Seek(599);
    uint8_t last = 0;
    reader.Read(last);
    // Reading the very last byte is within range: the position may equal the stream's length
    // without an error.
    EXPECT_EQ(600u, reader.End());
    EXPECT_TRUE(capture.Messages().empty());
    EXPECT_EQ(0, cacher.GetLockedBlockCount());

    // One byte more than the range: reported at the end.
    CachedReader over;
    // The range is 100 to 149. The stream itself goes on to 600, so the 51st byte exists in the
    // block and it is the range end that has to refuse it.
    over.InitRead(cacher, 100, 50);
    std::vector<uint8_t> part(51);
    over.Read(part.data(), part.size());
    over.End();
    EXPECT_TRUE(capture.Contains(kCorruptMemoryStream));
    EXPECT_TRUE(over.IsOutOfBounds());
}

// An empty stream has no block memory at all (its block pointers are null), and an alignment may
// step past a short block's end: every read then goes the bounds-checked way and gives zeros.
TEST(CachedReaderTests, EmptyStreamsAndReadsPastAnAlignedEndGiveZeros)
{
    dynamic_array<uint8_t> empty(MemLabel::Test);
    MemoryCacheReader emptyCacher(empty);
    {
        LogCapture capture;
        CachedReader reader;
        reader.InitRead(emptyCacher, 0, 0);
        // Starts with its bits set, so a 0 afterwards was stored by the reader.
        uint32_t value = 0xFFFFFFFF;
        reader.Read(value);
        EXPECT_EQ(0u, value);
        uint8_t block[3] = {1, 2, 3};
        // A second read after the failure must clear its whole buffer as well, not leave the old
        // 1, 2, 3.
        reader.Read(block, sizeof(block));
        EXPECT_EQ(0, block[0] | block[1] | block[2]);
        EXPECT_TRUE(reader.IsOutOfBounds());
        EXPECT_TRUE(capture.Contains(kCorruptMemoryStream));
        reader.End();
    }
    dynamic_array<uint8_t> two(MemLabel::Test);
    two.push_back(7);
    two.push_back(9);
    MemoryCacheReader twoCacher(two);
    // Tries both sizes because the position 4 lies 2 past the data: a remaining size computed as
    // unsigned would wrap to a huge number and let the read through.
    for (const size_t size : {size_t(1), size_t(2)})
    {
        LogCapture capture;
        CachedReader reader;
        reader.InitRead(twoCacher, 0, two.size());
        uint8_t first = 0;
        reader.Read(first);
        EXPECT_EQ(7, first);
        reader.Align();   // to 4, past the two bytes
        uint8_t rest[2] = {1, 1};
        reader.Read(rest, size);
        EXPECT_EQ(0, rest[0]) << size;
        EXPECT_TRUE(reader.IsOutOfBounds()) << size;
        reader.End();
    }
    EXPECT_EQ(0, emptyCacher.GetLockedBlockCount());
    EXPECT_EQ(0, twoCacher.GetLockedBlockCount());
}

// Reads over separately allocated blocks, where a copy that ran on past a block's end would not
// meet the next block's data.
TEST(CachedReaderTests, DirectBlockReadsOverABlockList)
{
    const uint64_t blockSize = 7168;
    const uint64_t length = blockSize * 5;
    std::vector<std::vector<uint8_t> > storage(5, std::vector<uint8_t>(blockSize));
    std::vector<uint8_t*> blocks;
    for (size_t b = 0; b < storage.size(); ++b)
    {
        for (size_t i = 0; i < blockSize; ++i)
            storage[b][i] = static_cast<uint8_t>((b * blockSize + i) * 7);
        // The cacher works on these pointers, so storage must not be resized after this loop.
        blocks.push_back(storage[b].data());
    }
    MemoryCacherReadBlocks cacher(blocks.data(), length, blockSize);
    CachedReader reader;
    reader.InitRead(cacher, 0, length);
    reader.Seek(10);
    // 21604 bytes from position 10: 7158 from the first block, two whole blocks of 7168, then 110
    // from the fourth.
    const size_t size = 3 * blockSize + 100;
    std::vector<uint8_t> out(size);
    reader.Read(out.data(), size);
    for (size_t i = 0; i < size; ++i)
        ASSERT_EQ(static_cast<uint8_t>((10 + i) * 7), out[i]) << i;
    EXPECT_EQ(10 + size, reader.GetPosition());
    reader.End();
    EXPECT_FALSE(reader.IsOutOfBounds());

    // A list of 300 bytes in blocks of 256 gives its second block as 44 bytes.
    MemoryCacherReadBlocks shortList(blocks.data(), 300, 256);
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    shortList.LockBlock(1, start, end);
    EXPECT_EQ(44, end - start);
}

TEST(CachedWriterTests, MemoryWriterGrowsByBlocksAndFinishesAtTheWrittenSize)
{
    dynamic_array<uint8_t> bytes(MemLabel::Test);
    MemoryCacheWriter cacher(bytes);
    CachedWriter writer;
    writer.InitWrite(cacher);
    // Exactly one block of data: the writer has already moved on to the next block when the first
    // is full, which is why the array shows 512 bytes until finishing trims it to 256.
    std::vector<uint8_t> data(256, 0xAB);
    writer.Write(data.data(), data.size());
    EXPECT_EQ(512u, bytes.size());
    EXPECT_EQ(256u, writer.GetPosition());
    EXPECT_TRUE(writer.FinishWriting());
    EXPECT_EQ(256u, bytes.size());
    EXPECT_EQ(0, cacher.GetLockedBlockCount());
    LogCapture capture;
    // Asking this writer for its memory is not supported: it logs the message and returns null.
    EXPECT_EQ(nullptr, cacher.GetAddressOfMemory());
    EXPECT_TRUE(capture.Contains("GetAddressOfMemory called on CacheWriterBase which does not support it"));
}

TEST(CachedWriterTests, BlockWriterRoundTripsThroughTheBlockReader)
{
    Record original = MakeRecord();
    BlockMemoryCacheWriter blocks(MemLabel::Test);
    StreamedBinaryWrite writer;
    writer.Init(kSkipObjectLinks);
    writer.SetCacheWriter(blocks);
    writer.Transfer(original, "Base");
    // Taken before completion, so it can be compared with the size that the cacher reports
    // afterwards.
    const uint64_t written = writer.GetPosition();
    EXPECT_TRUE(writer.CompleteWriting());
    EXPECT_EQ(written, blocks.GetSize());
    // Makes sure that the record fills more than three blocks, so the trip really crosses block
    // borders.
    EXPECT_GT(written, 3 * kMemoryCacheBlockSize);

    // The block size must be the one the writer used, since the list of pointers carries no sizes
    // of its own.
    MemoryCacherReadBlocks cacher(blocks.GetBlocks(), blocks.GetSize(), kMemoryCacheBlockSize);
    StreamedBinaryRead reader;
    reader.Init(kSkipObjectLinks | kDontRunSerializationCallbacks | kCloneObjectRead, MemLabel::Test);
    reader.InitRead(cacher, 0, blocks.GetSize());
    Record copy;
    reader.Transfer(copy, "Base");
    EXPECT_EQ(written, reader.EndReading());
    EXPECT_FALSE(reader.HasFailed());
    ExpectSameRecord(original, copy);
}

// Deterministic random mutations of a valid stream (bytes changed, extreme words planted,
// truncation), read in both byte orders: every read ends cleanly, within the data, and a reader
// that reports nothing has not failed.
TEST(TransferStreamTests, MutatedStreamsNeverReadOutsideTheData)
{
    Record original = MakeRecord();
    const dynamic_array<uint8_t> valid = WriteNative(original);
    // Words that upset counts and lengths: the largest and smallest int, -1, a huge count, and two
    // moderate ones that can still exceed the bytes left.
    const int32_t extremes[] = {0x7FFFFFFF, -1, 1000000000, INT32_MIN, 0x10000, 255};
    // The fixed seed gives the same mutations in each run, so a round number in a failure message
    // is enough to repeat it.
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        // Drops the low bits, which repeat with a short period in a generator of this kind; the
        // choices by % 2 and % 4 would otherwise follow a simple pattern.
        return state >> 8;
    };
    for (int round = 0; round < 400; ++round)
    {
        // Starts again from the valid stream in each round, so damage does not pile up.
        dynamic_array<uint8_t> bytes(valid, MemLabel::Test);
        const uint32_t mutations = 1 + next() % 6;
        for (uint32_t m = 0; m < mutations; ++m)
        {
            const size_t at = next() % bytes.size();
            if (next() % 2 == 0)
                bytes[at] = static_cast<uint8_t>(next());
            else if (at + 4 <= bytes.size())
            {
                const int32_t word = extremes[next() % (sizeof(extremes) / sizeof(extremes[0]))];
                std::memcpy(bytes.data() + at, &word, 4);
            }
        }
        // About one round in four is also cut, to any length from 0 to one less than the full
        // size.
        if (next() % 4 == 0)
            bytes.resize(next() % bytes.size());

        // The bytes are in native order, so the swapped pass misreads intact counts too: a stored
        // 4 becomes 0x04000000.
        for (TransferOptions options : {kNoTransferOptions, kSwapEndianess})
        {
            LogCapture capture;
            Record copy;
            bool failed = false;
            const uint64_t end = ReadBack(bytes, copy, options, &failed);
            // Works in both directions: a failure must have been reported, and a report must mean
            // failure. The capture is made anew for each read, so earlier messages do not count.
            EXPECT_EQ(failed, !capture.Messages().empty()) << "round " << round;
            if (!failed)
            {
                EXPECT_LE(end, bytes.size()) << "round " << round;
            }
        }
    }
}

TEST(CachedReaderTests, RangeOutsideTheStreamAndReadsAtPositions)
{
    dynamic_array<uint8_t> bytes(MemLabel::Test);
    for (int i = 0; i < 600; ++i)
        bytes.push_back(static_cast<uint8_t>(i));
    MemoryCacheReader cacher(bytes);

    {
        LogCapture capture;
        CachedReader reader;
        // The range starts at 1000 in a stream of 600 bytes, so not even the first read has data.
        reader.InitRead(cacher, 1000, 10);
        uint32_t value = 0xFFFFFFFF;
        reader.Read(value);
        EXPECT_EQ(0u, value);
        EXPECT_TRUE(reader.IsOutOfBounds());
        EXPECT_TRUE(capture.Contains(kCorruptMemoryStream));
        reader.End();
    }
    {
        LogCapture capture;
        CachedReader reader;
        reader.InitRead(cacher, 260, 300);
        uint8_t value = 0;
        // Positions count from the start of the stream, not of the range: with the range 260 to
        // 559, position 300 gives byte 300, stored as 44.
        reader.ReadAt(300, &value, 1);
        EXPECT_EQ(static_cast<uint8_t>(300), value);
        reader.ReadAt(520, &value, 1);  // another block
        EXPECT_EQ(static_cast<uint8_t>(520), value);
        EXPECT_EQ(521u, reader.GetPosition());
        EXPECT_TRUE(capture.Messages().empty());
        // Before the range start.
        reader.ReadAt(10, &value, 1);
        EXPECT_EQ(0, value);
        EXPECT_TRUE(reader.IsOutOfBounds());
        reader.End();
    }
    {
        // Before the range start, inside the block that holds the range start.
        LogCapture capture;
        CachedReader reader;
        reader.InitRead(cacher, 260, 300);
        uint8_t value = 0xFF;
        // Position 258 is in the same 256-byte block as the range start 260. A check against the
        // block's start alone would let it through.
        reader.ReadAt(258, &value, 1);
        EXPECT_EQ(0, value);
        EXPECT_TRUE(reader.IsOutOfBounds());
        EXPECT_TRUE(capture.Contains(kCorruptMemoryStream));
        reader.End();
    }
    EXPECT_EQ(0, cacher.GetLockedBlockCount());
}

TEST(TransferStreamTests, CurvesAndGradientsRoundTrip)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0f, 1.0f, 0.5f, -0.5f));
    curve.AddKey(Keyframe(2.0f, 3.0f));
    curve.SetPreInfinity(kWrapPingPong);
    curve.SetRotationOrder(2);
    // Fills the curve's evaluation cache before writing; the size check below shows that nothing
    // of it reaches the stream.
    curve.Evaluate(0.5f);
    dynamic_array<uint8_t> bytes = WriteNative(curve);
    // Keys: count + 2 x 16 bytes; then three ints.
    EXPECT_EQ(bytes.size(), 4u + 32u + 12u);
    AnimationCurve back;
    // Sampled keys of its own before the read: nothing of them may be left after it.
    const Keyframe before[] = {Keyframe(0.0f, -4.0f, 2.0f, 2.0f), Keyframe(0.75f, 6.0f), Keyframe(2.0f, -1.0f)};
    back.SetKeys(before, 3);
    // Leaves cached values of the old keys behind, which would give wrong results if the read
    // replaced the keys alone.
    for (float t = 0.0f; t < 2.0f; t += 0.125f)
        back.Evaluate(t);
    back.Evaluate(1.0f);
    ReadBack(bytes, back);
    ASSERT_EQ(back.GetKeyCount(), 2);
    EXPECT_EQ(back.GetKey(0).outSlope, -0.5f);
    EXPECT_EQ(back.GetPreInfinity(), kWrapPingPong);
    EXPECT_EQ(back.GetRotationOrder(), 2);
    // An infinite time marks the cache as empty, so the next Evaluate has to work from the keys
    // just read.
    EXPECT_EQ(back.GetEvaluationCache().time, std::numeric_limits<float>::infinity());
    EXPECT_EQ(back.Evaluate(0.5f), curve.Evaluate(0.5f));
    // The times jump back at the end, so a result kept from a later segment must not be used for
    // an earlier one.
    for (float t : {1.0f, 1.9f, 0.25f})
        EXPECT_EQ(back.Evaluate(t), curve.Evaluate(t)) << t;

    Gradient gradient;
    const Gradient::ColorKey keys[3] = {{ColorRGBAf(1, 0, 0, 0), 0.0f}, {ColorRGBAf(0, 1, 0, 0), 0.5f},
                                        {ColorRGBAf(0, 0, 1, 0), 1.0f}};
    gradient.SetColorKeys(keys, 3);
    gradient.SetMode(Gradient::kModeFixed);
    bytes = WriteNative(gradient);
    // Three colours of 16 bytes would need 48 bytes; the 128 shows that the key storage is written
    // whole, whatever the key count.
    EXPECT_EQ(bytes.size(), 128u + 32u + 4u + 2u + 2u);  // padded to 4 after the two counts
    Gradient gradientBack;
    ReadBack(bytes, gradientBack);
    EXPECT_TRUE(gradientBack == gradient);
}
