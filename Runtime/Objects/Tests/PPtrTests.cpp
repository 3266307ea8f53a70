/*
 * Checks persistent pointers from three sides: resolving an instance id to a live object, the
 * twelve-byte serialized form, and the remapping of ids. Resolution goes through the instance map
 * that the fixture prepares and, where loading matters, through a FakePersistentManager installed
 * for part of a test. The wire form is first recorded with two small transfer kinds, then sent
 * through the real binary writer and reader with a string between two pointers. The remap tests
 * hand ids to a functor and look at whether its answer lands in the record. The last test resolves
 * ids on one thread while another changes the map.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/Tests/ObjectTestFixtures.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TransferBase.h"

namespace
{
class PPtrTest : public testing::Test
{
protected:
    void SetUp() override { m_CreatedRegistry = EnsureObjectTestClasses(); }
    // The tests delete their objects in the test body, because this may destroy the registry that
    // holds the classes of those objects.
    void TearDown() override { ReleaseObjectTestClasses(m_CreatedRegistry); }
    bool m_CreatedRegistry = false;
};

TEST_F(PPtrTest, InMemoryFormIsTheInstanceIdAndResolvesThroughTheMap)
{
    PPtr<TestBaseObject> null;
    EXPECT_TRUE(null.IsNull());
    EXPECT_EQ(nullptr, null.Get());
    // A pointer built from an explicit null holds id 0, the same as a default one.
    EXPECT_EQ(0, PPtr<TestBaseObject>(nullptr).GetInstanceID());

    TestDerivedObject* object = Object::Produce<TestDerivedObject>();
    PPtr<TestDerivedObject> derived(object);
    EXPECT_EQ(object->GetInstanceID(), derived.GetInstanceID());
    EXPECT_EQ(object, derived.Get());
    EXPECT_TRUE(derived.IsValid());
    PPtr<TestBaseObject> base = derived;   // up-conversion keeps the id
    // The cast to a raw pointer runs the conversion operator, so the id is resolved here and not
    // when base was made.
    EXPECT_EQ(object, static_cast<TestBaseObject*>(base));
    PPtr<Object> any = derived;
    // The arrow reaches the object itself, so GetType gives its real class although the pointer is
    // typed to Object. Another type would put null on the right and fail the comparison.
    EXPECT_EQ(object, any->GetType() == TestDerivedObject::GetClassTypeStatic() ? any.Get() : nullptr);

    // An id that names an object of another class reads as null.
    PPtr<TestOtherObject> wrong = PPtr<TestOtherObject>::FromInstanceID(object->GetInstanceID());
    // The object is live, but TestDerivedObject does not derive from TestOtherObject, so a lookup
    // by id alone is not enough: the class is checked as well.
    EXPECT_EQ(nullptr, wrong.Get());

    // Copied now, because the object cannot be asked for its id once it is deleted.
    const int32_t id = object->GetInstanceID();
    Object::Delete(object);
    EXPECT_EQ(nullptr, derived.Get());
    EXPECT_FALSE(derived.IsValid());
    // The pointer holds only a number, so deleting the target does not clear it; the id merely
    // stops resolving.
    EXPECT_EQ(id, derived.GetInstanceID());
}

TEST_F(PPtrTest, UnloadedIdsLoadThroughThePersistentManagerOnlyWhenPositive)
{
    EXPECT_EQ(nullptr, ResolveInstanceID(1100));   // no persistent manager yet
    FakePersistentManager manager;
    ScopedPersistentManager scope(manager);

    // A negative id that is not loaded never goes to the manager.
    EXPECT_EQ(nullptr, ResolveInstanceID(-123456));
    // The direct read has to refuse the id as well as the general resolution; the zero count below
    // covers both calls.
    EXPECT_EQ(nullptr, ReadObjectFromPersistentManager(-123456));
    EXPECT_EQ(0, manager.readCount.load());

    // 1100 lies in the fake manager's file range of 1000 to 1999: no object has this id yet, but
    // one can be read.
    PPtr<TestBaseObject> fromFile = PPtr<TestBaseObject>::FromInstanceID(1100);
    EXPECT_EQ(nullptr, fromFile.GetIfLoaded());   // does not load
    EXPECT_TRUE(fromFile.IsValid());              // but loadable
    TestBaseObject* loaded = fromFile.Get();
    ASSERT_NE(nullptr, loaded);
    // A single read, made by Get: neither GetIfLoaded nor IsValid above may have caused one.
    EXPECT_EQ(1, manager.readCount.load());
    EXPECT_EQ(1100, loaded->GetInstanceID());
    EXPECT_TRUE(loaded->IsPersistent());
    EXPECT_EQ(loaded, fromFile.Get());            // now from the map
    EXPECT_EQ(1, manager.readCount.load());

    // An id the manager knows no file for reads as null; nothing is reported.
    EXPECT_EQ(nullptr, PPtr<TestBaseObject>::FromInstanceID(2500).Get());
    Object::Delete(loaded);
}

TEST_F(PPtrTest, LockedLookupAndLoadingThreadResolution)
{
    FakePersistentManager manager;
    ScopedPersistentManager scope(manager);
    TestBaseObject* live = Object::Produce<TestBaseObject>();

    // Flags bit 0 set: the map, then the object being loaded; nothing is read.
    Object* beingLoaded = Object::Produce(TestBaseObject::GetClassTypeStatic(), 1200, MemLabel::BaseObject,
                                          kCreateObjectFromNonMainThread);
    manager.beingLoaded = beingLoaded;
    EXPECT_EQ(live, Object::IDToPointerLocked(live->GetInstanceID(), 1));
    EXPECT_EQ(beingLoaded, Object::IDToPointerLocked(1200, 1));
    // 1300 is in the file range, so ordinary resolution would load it. With bit 0 set the answer
    // is null, and the object being loaded is not handed out for an id that is not its own.
    EXPECT_EQ(nullptr, Object::IDToPointerLocked(1300, 1));
    EXPECT_EQ(0, manager.readCount.load());
    // Bit 0 clear: ordinary resolution, which may load.
    Object* read = Object::IDToPointerLocked(1300, 0);
    // Fatal on failure, since the object is deleted at the end of the test.
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(1, manager.readCount.load());

    // The loading-thread option goes through the manager's threaded read.
    EXPECT_EQ(live, ResolvePPtrForTransfer(live->GetInstanceID(), true));
    // The object is live already, yet the count rises: with the option on, the request goes to the
    // manager anyway.
    EXPECT_EQ(1, manager.threadedReadCount.load());
    EXPECT_EQ(live, ResolvePPtrForTransfer(live->GetInstanceID(), false));
    // Still 1, because with the option off the live object is found without the threaded read.
    EXPECT_EQ(1, manager.threadedReadCount.load());
    EXPECT_EQ(nullptr, ResolvePPtrForTransfer(0, true));

    // Identifier conversion forwards to the manager.
    SerializedObjectIdentifier identifier;
    InstanceIDToSerializedObjectIdentifier(1300, identifier);
    EXPECT_EQ(1, identifier.fileID);
    // The fake manager answers file 1 and ten times the instance id, so 1300 gives 13000; the
    // reverse conversion below has to arrive at 1300 again.
    EXPECT_EQ(13000, identifier.pathID);
    int32_t back = 0;
    SerializedObjectIdentifierToInstanceID(identifier, back);
    EXPECT_EQ(1300, back);

    // Cleared before the object is freed, so that the manager does not keep a pointer to released
    // memory.
    manager.beingLoaded = nullptr;
    // This object was produced in the non-main-thread mode and has its own release call; the other
    // two go through Object::Delete.
    Object::FreeWithoutUnregister(beingLoaded);
    Object::Delete(read);
    Object::Delete(live);
}

TEST_F(PPtrTest, IdentifierConversionWithoutManagerGivesZero)
{
    // Both fields start away from zero, as does the id below, so the zeros checked afterwards
    // prove that the calls wrote their output.
    SerializedObjectIdentifier identifier{5, 6};
    InstanceIDToSerializedObjectIdentifier(-12, identifier);
    EXPECT_EQ(0, identifier.fileID);
    EXPECT_EQ(0, identifier.pathID);
    int32_t id = 77;
    SerializedObjectIdentifierToInstanceID(SerializedObjectIdentifier{1, 10}, id);
    EXPECT_EQ(0, id);
}

// Minimal byte-stream kinds over TransferBase: they record the field names, types and meta
// flags and store values in native byte order, as the binary kinds do.
struct RecordedField
{
    std::string name;
    // Size in bytes of the C++ type handed to Transfer: 4 for the file id of a pointer and 8 for
    // its path id.
    size_t size;
    TransferMetaFlags flags;
};

class RecordingWriter : public TransferBase
{
public:
    using TransferBase::TransferBase;
    // Both queries answer true so that a pointer's Transfer takes its writing path with this kind.
    bool IsWriting() const { return true; }
    bool IsWritingPPtr() const { return true; }
    // Appends the value's bytes as they lie in memory, so it suits only trivially copyable types.
    // Nothing is padded or aligned, which is why the path id of a pointer begins at offset 4.
    template <class T>
    void Transfer(T& value, const char* name, TransferMetaFlags flags = kNoTransferFlags)
    {
        fields.push_back({name, sizeof(T), flags});
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), p, p + sizeof(T));
    }
    std::vector<RecordedField> fields;
    std::vector<uint8_t> bytes;
};

class RecordingReader : public TransferBase
{
public:
    RecordingReader(const std::vector<uint8_t>& data, TransferOptions options) : TransferBase(options), m_Data(data) {}
    bool IsReading() const { return true; }
    bool IsReadingPPtr() const { return true; }
    template <class T>
    void Transfer(T& value, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        // The data must still hold sizeof(T) bytes from this position. The copy also copes with
        // the path id at offset 4, which is not aligned for an eight-byte load.
        std::memcpy(&value, m_Data.data() + m_Position, sizeof(T));
        m_Position += sizeof(T);
    }
    size_t Position() const { return m_Position; }

private:
    // A reference, not a copy: the writer's byte vector has to outlive the reader.
    const std::vector<uint8_t>& m_Data;
    size_t m_Position = 0;
};

// Converts by a rule that can be undone: file 2, and the instance id plus 0x100000000 as path id.
// For 1300 that is 4294968596, which does not fit in 32 bits, so a path id cut short on the way
// would show. File 2 also tells its results from the fake manager's file 1.
class OffsetConverter : public SerializedObjectIdentifierConverter
{
public:
    SerializedObjectIdentifier InstanceIDToSerializedObjectIdentifier(int32_t instanceID) override
    {
        return SerializedObjectIdentifier{2, int64_t(instanceID) + 0x100000000LL};
    }
    int32_t SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier) override
    {
        // An identifier of any other file gives 0, the null id.
        return identifier.fileID == 2 ? static_cast<int32_t>(identifier.pathID - 0x100000000LL) : 0;
    }
};

TEST_F(PPtrTest, WireFormIsFileIDThenPathIDTwelveBytes)
{
    EXPECT_STREQ("PPtr<TestDerivedObject>", PPtr<TestDerivedObject>::GetTypeString());
    EXPECT_STREQ("PPtr<Object>", PPtr<Object>::GetTypeString());

    // Without the serialized-file option the id travels in m_FileID; m_PathID is 0.
    for (int32_t id : {-12, 0, 1500, INT32_MIN})
    {
        // The ids cover a negative, the null id, one from the file range and the smallest int32_t.
        // None has to name a live object, as only the number is moved.
        PPtr<TestBaseObject> source = PPtr<TestBaseObject>::FromInstanceID(id);
        RecordingWriter writer;
        source.Transfer(writer);
        // Fatal, because the copies below read twelve bytes and the field checks index two
        // entries.
        ASSERT_EQ(12u, writer.bytes.size());
        ASSERT_EQ(2u, writer.fields.size());
        EXPECT_EQ("m_FileID", writer.fields[0].name);
        EXPECT_EQ(4u, writer.fields[0].size);
        EXPECT_EQ("m_PathID", writer.fields[1].name);
        EXPECT_EQ(8u, writer.fields[1].size);
        // The recorder's own default is kNoTransferFlags, so the pointer must have passed this
        // mask itself.
        EXPECT_EQ(kHideInEditorMask, writer.fields[0].flags);
        int32_t fileID = 0;
        int64_t pathID = -1;
        std::memcpy(&fileID, writer.bytes.data(), 4);
        std::memcpy(&pathID, writer.bytes.data() + 4, 8);
        EXPECT_EQ(id, fileID);
        EXPECT_EQ(0, pathID);

        // Starts at 99 so that the round with id 0 fails if the read stores nothing.
        PPtr<TestBaseObject> back = PPtr<TestBaseObject>::FromInstanceID(99);
        RecordingReader reader(writer.bytes, kNoTransferOptions);
        back.Transfer(reader);
        EXPECT_EQ(id, back.GetInstanceID());
        // The path id is consumed too, although it adds nothing to the id here; otherwise the next
        // field of a record would be read from the wrong place.
        EXPECT_EQ(12u, reader.Position());
    }
}

TEST_F(PPtrTest, SerializedFileOptionConvertsThroughTheConverterOrThePersistentManager)
{
    PPtr<TestBaseObject> source = PPtr<TestBaseObject>::FromInstanceID(1300);

    // The transfer's converter first.
    OffsetConverter converter;
    RecordingWriter writer(kReadWriteFromSerializedFile);
    writer.SetIdentifierConverter(&converter);
    source.Transfer(writer);
    int32_t fileID = 0;
    int64_t pathID = 0;
    std::memcpy(&fileID, writer.bytes.data(), 4);
    std::memcpy(&pathID, writer.bytes.data() + 4, 8);
    EXPECT_EQ(2, fileID);
    EXPECT_EQ(1300 + 0x100000000LL, pathID);
    PPtr<TestBaseObject> back;
    RecordingReader reader(writer.bytes, kReadWriteFromSerializedFile);
    reader.SetIdentifierConverter(&converter);
    back.Transfer(reader);
    EXPECT_EQ(1300, back.GetInstanceID());

    // Without a converter: the persistent manager.
    FakePersistentManager manager;
    // From here on the process has a manager, and the transfers below carry no converter. File 1
    // in place of 2 shows which rule was used.
    ScopedPersistentManager scope(manager);
    RecordingWriter managerWriter(kReadWriteFromSerializedFile);
    source.Transfer(managerWriter);
    std::memcpy(&fileID, managerWriter.bytes.data(), 4);
    std::memcpy(&pathID, managerWriter.bytes.data() + 4, 8);
    EXPECT_EQ(1, fileID);
    EXPECT_EQ(13000, pathID);
    PPtr<TestBaseObject> fromManager;
    RecordingReader managerReader(managerWriter.bytes, kReadWriteFromSerializedFile);
    fromManager.Transfer(managerReader);
    EXPECT_EQ(1300, fromManager.GetInstanceID());
}

// A record with the field kinds of an engine class: two persistent pointers around a string.
struct LinkRecord
{
    PPtr<TestBaseObject> first;
    core::string name;
    PPtr<TestOtherObject> second;

    static const char* GetTypeString() { return "LinkRecord"; }
    // Serves writing, reading and remapping alike. The order of the calls is the layout of the
    // stream: first begins at byte 0, name at 12 and second after the string and its padding, so
    // reordering them breaks the offsets the tests use.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(name, "name");
        transfer.Transfer(second, "second");
    }
};

// Writes the record as a root value and returns its bytes. Writing is completed before the return,
// so callers get a finished stream.
dynamic_array<uint8_t> WriteRecord(LinkRecord& record, TransferOptions options,
                                   SerializedObjectIdentifierConverter* converter = nullptr)
{
    dynamic_array<uint8_t> bytes(MemLabel::Test);
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite writer;
    writer.Init(options);
    // Null is an accepted value: the transfer then has no converter, and with the serialized-file
    // option the persistent manager converts.
    writer.SetIdentifierConverter(converter);
    writer.SetCacheWriter(cacher);
    writer.Transfer(record, "Base");
    // EXPECT and not ASSERT, because a fatal assertion returns void and cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(writer.CompleteWriting());
    return bytes;
}

// Reads the whole buffer from offset 0 and returns the position where the reader stopped, so a
// caller can check that every byte was used. The options must suit the bytes: nothing in a
// pointer's twelve bytes tells whether the first number is an instance id or a file index.
uint64_t ReadRecord(const dynamic_array<uint8_t>& bytes, LinkRecord& record, TransferOptions options,
                    SerializedObjectIdentifierConverter* converter = nullptr)
{
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead reader;
    reader.Init(options, MemLabel::Test);
    reader.SetIdentifierConverter(converter);
    reader.InitRead(cacher, 0, bytes.size());
    reader.Transfer(record, "Base");
    const uint64_t end = reader.EndReading();
    EXPECT_FALSE(reader.HasFailed());
    return end;
}

// Appends the most significant byte first: int32_t 5 becomes 00 00 00 05. A negative value is
// sign-extended to 64 bits before the shift, which leaves its low bytes as they were, so int32_t
// -1234 becomes FF FF FB 2E.
template <class T>
void AppendBigEndian(dynamic_array<uint8_t>& bytes, T value)
{
    // The index has to be signed, since the loop ends when it drops below 0.
    for (int i = int(sizeof(T)) - 1; i >= 0; --i)
        bytes.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
}

TEST_F(PPtrTest, BinaryKindsRoundTripInstanceIdsWithStringFieldsBetween)
{
    LinkRecord record;
    record.first = PPtr<TestBaseObject>::FromInstanceID(-1234);
    record.name = "Cube5";
    record.second = PPtr<TestOtherObject>();   // null
    const dynamic_array<uint8_t> bytes = WriteRecord(record, kNoTransferOptions);
    // 12 (first) + 4 + 5 + 3 padding (name) + 12 (second).
    ASSERT_EQ(36u, bytes.size());
    int32_t fileID = 0;
    int64_t pathID = -1;
    std::memcpy(&fileID, bytes.data(), 4);
    std::memcpy(&pathID, bytes.data() + 4, 8);
    EXPECT_EQ(-1234, fileID);
    EXPECT_EQ(0, pathID);
    // The second pointer begins at 24: twelve bytes of the first pointer and twelve of the padded
    // string.
    for (size_t i = 24; i < 36; ++i)
        EXPECT_EQ(0, bytes[i]) << i;   // null: file index 0, path id 0

    LinkRecord back;
    // Preset to a non-null id, so that 0 after the read proves the null pointer was really stored.
    back.second = PPtr<TestOtherObject>::FromInstanceID(77);
    EXPECT_EQ(36u, ReadRecord(bytes, back, kNoTransferOptions));
    EXPECT_EQ(-1234, back.first.GetInstanceID());
    EXPECT_EQ("Cube5", back.name);
    EXPECT_EQ(0, back.second.GetInstanceID());

    // The same record stored big-endian reads to the same ids through the swapped reader.
    dynamic_array<uint8_t> big(MemLabel::Test);
    // The stream is built by hand in the order of LinkRecord's Transfer: id, path id, string
    // length, characters, padding, then the null pointer.
    AppendBigEndian<int32_t>(big, -1234);
    AppendBigEndian<int64_t>(big, 0);
    AppendBigEndian<int32_t>(big, 5);
    for (char c : std::string("Cube5"))
        big.push_back(static_cast<uint8_t>(c));
    // Brings the 4 + 5 bytes of the string to 12, a multiple of four, so that the next pointer
    // starts where the reader looks for it.
    for (int i = 0; i < 3; ++i)
        big.push_back(0);
    AppendBigEndian<int32_t>(big, 0);
    AppendBigEndian<int64_t>(big, 0);
    LinkRecord swapped;
    // The option swaps relative to the host's own order, so big-endian bytes read correctly this
    // way on a little-endian machine.
    EXPECT_EQ(36u, ReadRecord(big, swapped, kSwapEndianess));
    EXPECT_EQ(-1234, swapped.first.GetInstanceID());
    EXPECT_EQ("Cube5", swapped.name);
    EXPECT_EQ(0, swapped.second.GetInstanceID());
}

TEST_F(PPtrTest, BinaryKindsWithTheSerializedFileOptionUseTheConverterElseThePersistentManager)
{
    LinkRecord record;
    record.first = PPtr<TestBaseObject>::FromInstanceID(1300);
    record.second = PPtr<TestOtherObject>::FromInstanceID(1400);

    OffsetConverter converter;
    dynamic_array<uint8_t> bytes = WriteRecord(record, kReadWriteFromSerializedFile, &converter);
    int32_t fileID = 0;
    int64_t pathID = 0;
    std::memcpy(&fileID, bytes.data(), 4);
    std::memcpy(&pathID, bytes.data() + 4, 8);
    EXPECT_EQ(2, fileID);
    EXPECT_EQ(1300 + 0x100000000LL, pathID);
    LinkRecord back;
    ReadRecord(bytes, back, kReadWriteFromSerializedFile, &converter);
    EXPECT_EQ(1300, back.first.GetInstanceID());
    // Getting 1400 back shows that each pointer of the record is converted and that the reader
    // stays in step across the empty string between them.
    EXPECT_EQ(1400, back.second.GetInstanceID());

    // No converter on the transfer: the process's persistent manager converts.
    FakePersistentManager manager;
    ScopedPersistentManager scope(manager);
    bytes = WriteRecord(record, kReadWriteFromSerializedFile);
    std::memcpy(&fileID, bytes.data(), 4);
    std::memcpy(&pathID, bytes.data() + 4, 8);
    EXPECT_EQ(1, fileID);
    EXPECT_EQ(13000, pathID);
    LinkRecord fromManager;
    ReadRecord(bytes, fromManager, kReadWriteFromSerializedFile);
    EXPECT_EQ(1300, fromManager.first.GetInstanceID());
    EXPECT_EQ(1400, fromManager.second.GetInstanceID());
}

// Answers twice the id, so -20 becomes -40 and a mapped id cannot be mistaken for its source. The
// list of calls shows what the remapper asked, in which order and with which flags.
class DoublingFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags metaFlags) override
    {
        seen.push_back({oldInstanceID, metaFlags});
        return oldInstanceID * 2;
    }
    std::vector<std::pair<int32_t, TransferMetaFlags> > seen;
};

TEST_F(PPtrTest, RemapperMapsTheIdAndWritesBackOnlyWhenAsked)
{
    LinkRecord record;
    record.first = PPtr<TestBaseObject>::FromInstanceID(-20);
    record.second = PPtr<TestOtherObject>::FromInstanceID(-30);
    DoublingFunctor functor;
    {
        // The second argument asks for write-back: the functor's answer replaces the id in the
        // record.
        RemapPPtrTransfer remap(kNoTransferOptions, true);
        remap.SetGenerateIDFunctor(&functor);
        remap.Transfer(record, "Base", kObjectLinkMetaFlags);
    }
    EXPECT_EQ(-40, record.first.GetInstanceID());
    EXPECT_EQ(-60, record.second.GetInstanceID());
    // Two calls for three fields: the string is not offered to the functor.
    ASSERT_EQ(2u, functor.seen.size());
    EXPECT_EQ(-20, functor.seen[0].first);
    // The flags given for the whole record reach the functor, although LinkRecord passes none for
    // its fields.
    EXPECT_EQ(kObjectLinkMetaFlags, functor.seen[0].second);
    {
        // Without write-back the functor is still asked for both pointers, but its answers are
        // dropped: first stays at -40 and does not become -80. The calls add up to four.
        RemapPPtrTransfer collect(kNoTransferOptions, false);
        collect.SetGenerateIDFunctor(&functor);
        collect.Transfer(record, "Base");
    }
    EXPECT_EQ(-40, record.first.GetInstanceID());
    EXPECT_EQ(4u, functor.seen.size());
}

// Holds a raw pointer where LinkRecord holds ids, so the transfer has to turn it into an id when
// writing and look the object up when reading. The record does not own the object.
struct ImmediateRecord
{
    TestBaseObject* owner = nullptr;
    static const char* GetTypeString() { return "ImmediateRecord"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferImmediatePointer(owner, transfer);
    }
};

// Sends every id to one target, whatever it was, which lets a test steer a pointer to an object of
// its choice.
class RemapAllToFunctor : public GenerateIDFunctor
{
public:
    explicit RemapAllToFunctor(int32_t target) : m_Target(target) {}
    int32_t GenerateInstanceID(int32_t, TransferMetaFlags) override { return m_Target; }

private:
    int32_t m_Target;
};

TEST_F(PPtrTest, ImmediatePointersTravelAsIdsAndResolveOnReading)
{
    TestBaseObject* target = Object::Produce<TestBaseObject>();
    TestOtherObject* other = Object::Produce<TestOtherObject>();
    ImmediateRecord record;
    record.owner = target;

    dynamic_array<uint8_t> bytes(MemLabel::Test);
    {
        MemoryCacheWriter cacher(bytes);
        StreamedBinaryWrite writer;
        writer.Init(kNoTransferOptions);
        writer.SetCacheWriter(cacher);
        writer.Transfer(record, "Base");
        ASSERT_TRUE(writer.CompleteWriting());
    }
    // The size of one persistent pointer: the stream holds a file id and a path id, not the
    // address.
    ASSERT_EQ(12u, bytes.size());
    ImmediateRecord back;
    {
        MemoryCacheReader cacher(bytes);
        StreamedBinaryRead reader;
        reader.Init(kNoTransferOptions, MemLabel::Test);
        reader.InitRead(cacher, 0, bytes.size());
        reader.Transfer(back, "Base");
        reader.EndReading();
    }
    EXPECT_EQ(target, back.owner);

    // A remap with write-back resolves the new id; one naming another class gives null.
    RemapAllToFunctor toOther(other->GetInstanceID());
    RemapPPtrTransfer remap(kNoTransferOptions, true);
    remap.SetGenerateIDFunctor(&toOther);
    remap.Transfer(back, "Base");
    // The new id names a live object, but a TestOtherObject must not end up in a TestBaseObject
    // pointer, so the old target is replaced by null.
    EXPECT_EQ(nullptr, back.owner);

    // A deleted target reads as null.
    Object::Delete(target);
    // Reads the bytes written while the target was alive; they still carry its id, which no longer
    // names an object.
    ImmediateRecord stale;
    {
        MemoryCacheReader cacher(bytes);
        StreamedBinaryRead reader;
        reader.Init(kNoTransferOptions, MemLabel::Test);
        reader.InitRead(cacher, 0, bytes.size());
        reader.Transfer(stale, "Base");
        reader.EndReading();
    }
    EXPECT_EQ(nullptr, stale.owner);
    Object::Delete(other);
}

// One thread creates and deletes objects (the map grows and rehashes under it) while another
// resolves persistent pointers to objects that stay alive; run under ThreadSanitizer too.
struct ResolverShared
{
    // Entry i is the id of entry i in stableObjects. Both lists are filled before the thread
    // starts and stay unchanged until it has ended, so the resolver reads them without a lock.
    std::vector<int32_t> stableIDs;
    std::vector<TestBaseObject*> stableObjects;
    std::atomic<bool> stop{false};
    // The thread only counts failures; the test checks the total once the thread has ended.
    std::atomic<int32_t> mismatches{0};
    // Counts full passes over the ids, not single lookups.
    std::atomic<int64_t> resolved{0};
};

// Resolves every stable id in turn until told to stop. The argument must be a ResolverShared that
// outlives the thread.
void* ResolverThread(void* userData)
{
    ResolverShared& shared = *static_cast<ResolverShared*>(userData);
    while (!shared.stop.load(std::memory_order_acquire))
    {
        for (size_t i = 0; i < shared.stableIDs.size(); ++i)
        {
            PPtr<TestBaseObject> pointer = PPtr<TestBaseObject>::FromInstanceID(shared.stableIDs[i]);
            if (pointer.Get() != shared.stableObjects[i])
                shared.mismatches.fetch_add(1);
            // An id that was never handed out stays unresolved.
            if (PPtr<TestBaseObject>::FromInstanceID(-4).Get() != nullptr)
                shared.mismatches.fetch_add(1);
        }
        // Relaxed is enough, as this is only a sign of progress and publishes no other data.
        shared.resolved.fetch_add(1, std::memory_order_relaxed);
    }
    return nullptr;
}

TEST_F(PPtrTest, ResolvingWhileAnotherThreadCreatesObjects)
{
    ResolverShared shared;
    for (int i = 0; i < 64; ++i)
    {
        TestBaseObject* object = Object::Produce<TestBaseObject>();
        shared.stableObjects.push_back(object);
        shared.stableIDs.push_back(object->GetInstanceID());
    }

    Thread resolver;
    resolver.Run(ResolverThread, &shared);
    // Enough objects to make the map rehash (it starts with room for 0x8000 entries).
    std::vector<Object*> created;
    // Each round makes 40000 objects, more than the 32768 entries of the starting room. The second
    // round fills the map again after the mass deletion of the first.
    for (int round = 0; round < 2; ++round)
    {
        for (int i = 0; i < 40000; ++i)
            created.push_back(Object::Produce<TestDerivedObject>());
        for (Object* object : created)
            Object::Delete(object);
        created.clear();
    }
    // The resolver may hardly have run during the rounds above; waiting for two finished passes
    // makes sure that it compared something before it is stopped.
    while (shared.resolved.load(std::memory_order_relaxed) < 2)
        Thread::Sleep(0.001);
    shared.stop.store(true, std::memory_order_release);
    // Must come before the check and the deletions: a resolver still running would see stable
    // objects vanish and count mismatches, and it uses data that lives in this function's frame.
    resolver.WaitForExit();

    EXPECT_EQ(0, shared.mismatches.load());
    for (TestBaseObject* object : shared.stableObjects)
        Object::Delete(object);
}
}  // namespace
