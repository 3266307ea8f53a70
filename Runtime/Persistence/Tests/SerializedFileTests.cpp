/*
 * Tests the serialized file format itself: what the writer produces, what opening accepts or
 * refuses, and how stored objects become objects of the running classes. Some tests go through the
 * persistent manager, which handles ids and references between files; others use Open to drive a
 * single SerializedFile, which must then be released. Damaged files are made by writing a good one
 * to memory, changing bytes at computed offsets and saving the result. Test objects used as a
 * source are deleted before loading where a search by class or value could otherwise pick up the
 * wrong ones.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Serialize/CheckedBinaryReader.h"
#include "Runtime/Serialize/FileCacher.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializationConstants.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/Persistence/Tests/SerializeTestSupport.h"
#include "Runtime/Persistence/SerializedFileDump.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Start of the message for a damaged file; the test of the huge array count adds the path and the
// rest.
const char* const kCorruptPrefix = "The file '";

// Creates the manager even for tests that open files directly, and clears the test objects before
// destroying it.
class SerializedFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureSerializeTestEnvironment();
        CreatePersistentManager();
        m_Directory = MakeTestDirectory();
    }
    void TearDown() override
    {
        DeleteSerializeTestObjects();
        DestroyPersistentManager();
        RemoveTestDirectory(m_Directory);
    }
    PathNamePersistentManager& Manager() { return *GetPathNamePersistentManager(); }
    std::string Path(const char* name) const { return m_Directory + "/" + name; }

    // Writes n test objects with path ids 1..n: m_Int = 100 + id, m_Values = {id, id * 2}.
    static void AddTestObjects(SerializedFileWriter& writer, int n, int64_t firstPathID = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            SerializeTestObject* object = Object::Produce<SerializeTestObject>();
            const int64_t pathID = firstPathID + i;
            // Goes through unsigned arithmetic because path ids up to INT64_MAX are used: adding
            // 100 or doubling would overflow as signed. Id 5 gives 105; INT64_MAX wraps and keeps
            // the low 32 bits, 99.
            object->m_Int = static_cast<int32_t>(static_cast<uint64_t>(pathID) + 100);
            object->m_Float = 0.5f * static_cast<float>(pathID);
            // The length of this text matters to the test that works out where m_Values lies in
            // the file.
            object->m_Name = core::string(("object " + std::to_string(pathID)).c_str());
            object->m_Values.push_back(static_cast<int32_t>(pathID));
            object->m_Values.push_back(static_cast<int32_t>(static_cast<uint64_t>(pathID) * 2));
            // The object's fields are read when the file is written, not here: a test sets
            // m_Target after this call and finds it in the file. The objects must therefore live
            // until the write.
            writer.AddObject(pathID, *object);
        }
    }

    static bool WriteBytes(const std::string& path, const dynamic_array<uint8_t>& bytes)
    {
        return WriteBytesToFile(bytes.data(), bytes.size(), core::string(path.c_str()));
    }

    static int Open(const std::string& path, SerializedFile*& file, uint32_t options = 0)
    {
        // The caller owns the file and must release it even if opening fails, and before reusing
        // the pointer for another Open.
        file = CreateSerializedFile();
        return file->InitializeRead(core::string(path.c_str()), nullptr, 7168, false, options, 0, 0xFFFFFFFFu);
    }

    std::string m_Directory;
};

// One file variant: format version, byte order, and whether the type trees are stored along with
// the objects.
struct FixtureCase
{
    uint32_t version;
    bool bigEndian;
    bool typeTrees;
};
}  // namespace

TEST_F(SerializedFileTest, FixturesOfEveryVersionAndByteOrderLoadThroughTheManager)
{
    // Covers versions 9 and 14 to 17, all in both byte orders. Versions 14 to 17 appear with and
    // without type trees, version 9 only with them.
    const FixtureCase cases[] = {
        {9, false, true},   {9, true, true},    {14, false, true},  {14, true, false}, {15, false, false},
        {15, true, true},   {16, false, true},  {16, true, false},  {17, false, false}, {17, true, true},
        {17, false, true},  {14, true, true},
    };
    int round = 0;
    for (const FixtureCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << (c.bigEndian ? " big" : " little")
                                        << (c.typeTrees ? " trees" : ""));
        // Numbered names, because one manager serves all rounds and would otherwise meet a path it
        // already knows.
        const std::string mainPath = Path(("main" + std::to_string(round) + ".assets").c_str());
        const std::string otherPath = Path(("other" + std::to_string(round) + ".assets").c_str());
        ++round;
        SerializedFileWriterOptions options;
        options.version = c.version;
        options.bigEndian = c.bigEndian;
        options.typeTrees = c.typeTrees;
        {
            SerializedFileWriter other(options);
            // The single object here has path id 5, hence m_Int 105, which identifies it after
            // loading.
            AddTestObjects(other, 1, 5);
            dynamic_array<uint8_t> bytes;
            ASSERT_TRUE(other.WriteToMemory(bytes));
            ASSERT_TRUE(WriteBytes(otherPath, bytes));
        }
        {
            SerializedFileWriter writer(options);
            AddTestObjects(writer, 3);
            // Becomes file id 1 in the pointers of the main file.
            writer.AddExternalReference(otherPath.c_str());
            // Object 1 points into the other file, object 2 at object 3 of its own file.
            dynamic_array<Object*, alignof(Object*)> written(MemLabel::TempAlloc);
            // The list also holds the object made for the other file, which is still alive; the
            // m_Int comparisons below pick out those of the main file.
            Object::FindAllObjectsOfType(SerializeTestObject::GetClassTypeStatic(), written, true);
            // No object has the id -999. The mapping tells the writer to store a pointer to it as
            // file 1, path id 5, so the target need not be at hand.
            writer.MapInstanceID(-999, 1, 5);
            for (Object* object : written)
            {
                SerializeTestObject& o = *static_cast<SerializeTestObject*>(object);
                // 101 is path id 1 and 102 path id 2, by the rule of AddTestObjects.
                if (o.m_Int == 101)
                    o.m_Target = PPtr<Object>::FromInstanceID(-999);
                if (o.m_Int == 102)
                    for (Object* target : written)
                        if (static_cast<SerializeTestObject*>(target)->m_Int == 103)
                            o.m_Target = target;
            }
            dynamic_array<uint8_t> bytes;
            ASSERT_TRUE(writer.WriteToMemory(bytes));
            ASSERT_TRUE(WriteBytes(mainPath, bytes));
        }
        // Everything found from here on must come from the files, so the source objects are
        // removed first.
        DeleteSerializeTestObjects();

        LogCapture log;
        const core::string mainName(mainPath.c_str());
        const int32_t id1 = Manager().GetInstanceIDInFile(mainName, 1);
        const int32_t id2 = Manager().GetInstanceIDInFile(mainName, 2);
        // Loads the object on demand from its id, which at this point is only a name for it.
        SerializeTestObject* first = dynamic_cast<SerializeTestObject*>(ResolveInstanceID(id1));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->m_Int, 101);
        EXPECT_EQ(first->m_Float, 0.5f);
        EXPECT_STREQ(first->m_Name.c_str(), "object 1");
        ASSERT_EQ(first->m_Values.size(), 2u);
        EXPECT_EQ(first->m_Values[1], 2);
        EXPECT_TRUE(first->IsPersistent());
        // Crosses into the other file, whose object 5 holds 100 + 5.
        SerializeTestObject* remote = dynamic_cast<SerializeTestObject*>(first->m_Target.Get());
        ASSERT_NE(remote, nullptr);
        EXPECT_EQ(remote->m_Int, 105);
        SerializeTestObject* second = dynamic_cast<SerializeTestObject*>(ResolveInstanceID(id2));
        ASSERT_NE(second, nullptr);
        ASSERT_NE(dynamic_cast<SerializeTestObject*>(second->m_Target.Get()), nullptr);
        EXPECT_EQ(static_cast<SerializeTestObject*>(second->m_Target.Get())->m_Int, 103);
        // Loading must be silent for all variants, also where no type tree is there to compare
        // with.
        EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages()[0].message : "");

        SerializedFile* file = Manager().GetSerializedFile(mainName);
        ASSERT_NE(file, nullptr);
        const core::string dump = DumpSerializedFile(*file, false);
        EXPECT_NE(std::string(dump.c_str()).find("objects 3"), std::string::npos);
        EXPECT_NE(std::string(dump.c_str()).find(c.bigEndian ? "endian big" : "endian little"), std::string::npos);
        // Needed before the next round: its search for m_Int 101 to 103 would otherwise match the
        // objects loaded in this one.
        DeleteSerializeTestObjects();
    }
}

TEST_F(SerializedFileTest, OldLayoutLoadsIntoTheRunningClassWithConversions)
{
    // Lets a value stored under the old name m_OldB fill m_B when the stored tree is matched by
    // name.
    RegisterFieldNameConversion("LayoutTestObject", "m_OldB", "m_B");
    for (bool bigEndian : {false, true})
    {
        RawObjectBuilder raw("LayoutTestObject");
        // The stored layout differs from the class in several ways at once: m_C is a 16-bit value,
        // m_B has its old name, the order is different and m_D is missing.
        raw.SInt16("m_C", -3).Int("m_OldB", 20).Int("m_A", 10);
        SerializedFileWriterOptions options;
        options.bigEndian = bigEndian;
        SerializedFileWriter writer(options);
        writer.AddRawObject(1, kLayoutTestClassID, raw);
        // One name per byte order, since the manager still has the first file when the second is
        // read.
        const std::string path = Path(bigEndian ? "old-big.assets" : "old.assets");
        ASSERT_TRUE(writer.WriteToFile(core::string(path.c_str())));

        const int32_t id = Manager().GetInstanceIDInFile(core::string(path.c_str()), 1);
        LayoutTestObject* object = dynamic_cast<LayoutTestObject*>(ResolveInstanceID(id));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->m_A, 10);
        EXPECT_EQ(object->m_B, 20);
        // The sign must survive widening from 16 to 32 bits, in either byte order.
        EXPECT_EQ(object->m_C, -3);
        // Nothing was stored for m_D, so it keeps the initial value of the class.
        EXPECT_EQ(object->m_D, 77);
    }
}

TEST_F(SerializedFileTest, MatchingLayoutUsesThePlainReaderAndMismatchesAreReported)
{
    SerializedFileWriterOptions options;
    SerializedFileWriter writer(options);
    AddTestObjects(writer, 2);
    const std::string path = Path("plain.assets");
    ASSERT_TRUE(writer.WriteToFile(core::string(path.c_str())));
    DeleteSerializeTestObjects();
    SerializedFile* file = nullptr;
    ASSERT_EQ(Open(path, file), kSerializedFileOpened);
    SerializeTestObject* object = Object::Produce<SerializeTestObject>();
    // The stored layout equals that of the class, so the read needs no field-by-field matching,
    // and checked stays false.
    EXPECT_FALSE(file->ReadObject(1, 1, false, *object).checked);
    EXPECT_EQ(file->GetStoredTypes()[0].layoutState, 0);
    // Reads into the object already filled from path id 1; its m_Int goes from 101 to 102.
    EXPECT_FALSE(file->ReadObject(2, 1, false, *object).checked);
    EXPECT_EQ(object->m_Int, 102);
    // An unknown path id leaves the object untouched.
    EXPECT_EQ(file->ReadObject(77, 1, false, *object).storedTree, nullptr);
    EXPECT_EQ(object->m_Int, 102);
    file->Release();

    // Stored bytes longer than the class reads: the plain reader reports the difference.
    RawObjectBuilder raw("LayoutTestObject");
    // Five ints take 20 bytes while the class reads four, 16 bytes; this is the difference the
    // message reports.
    raw.Int("m_A", 1).Int("m_B", 2).Int("m_C", 3).Int("m_D", 4).Int("m_E", 5);
    SerializedFileWriterOptions noTrees;
    // Without a type tree there is no layout to compare beforehand, so the mismatch shows only in
    // the number of bytes consumed.
    noTrees.typeTrees = false;
    SerializedFileWriter longer(noTrees);
    longer.AddRawObject(1, kLayoutTestClassID, raw);
    const std::string longPath = Path("long.assets");
    ASSERT_TRUE(longer.WriteToFile(core::string(longPath.c_str())));
    ASSERT_EQ(Open(longPath, file), kSerializedFileOpened);
    LayoutTestObject* layout = Object::Produce<LayoutTestObject>();
    LogCapture log;
    file->ReadObject(1, 1, false, *layout);
    EXPECT_TRUE(log.Contains("Mismatched serialization in the builtin class 'LayoutTestObject'. (Read 16 bytes but expected 20 bytes)"));
    // The report does not undo the read: the four fields the class has are filled.
    EXPECT_EQ(layout->m_D, 4);
    file->Release();
}

TEST_F(SerializedFileTest, HeaderAndMetadataRejections)
{
    SerializedFileWriterOptions options;
    SerializedFileWriter empty(options);
    dynamic_array<uint8_t> valid;
    ASSERT_TRUE(empty.WriteToMemory(valid));
    SerializedFileWriter one(options);
    AddTestObjects(one, 1);
    dynamic_array<uint8_t> withObject;
    ASSERT_TRUE(one.WriteToMemory(withObject));
    // Steps over the 20-byte header, the engine version with its terminator, the 4-byte build
    // target and one more byte. The build target is thus 5 bytes before the type count, which the
    // cases below use.
    const size_t typeCountAt = 20 + std::strlen(kEngineVersionString) + 1 + 4 + 1;
    // From the type count, 4 bytes for the count itself and 23 for the fixed part of the first
    // type's record (4 + 1 + 2 + 16). This needs a file with at least one type, hence withObject.
    const size_t nodeCountAt = typeCountAt + 4 + 4 + 1 + 2 + 16;

    // The header starts with four words, high byte first: metadata size at 0, file size at 4,
    // version at 8 and data offset at 12. Counts inside the metadata are patched with memcpy
    // instead.
    auto set32be = [](dynamic_array<uint8_t>& b, size_t at, uint32_t v) {
        b[at] = uint8_t(v >> 24); b[at + 1] = uint8_t(v >> 16); b[at + 2] = uint8_t(v >> 8); b[at + 3] = uint8_t(v);
    };
    auto get32be = [](const dynamic_array<uint8_t>& b, size_t at) {
        return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
    };
    // A change applied to a copy of the valid file, with the result that opening it must give.
    struct Case
    {
        const char* name;
        int expected;
        std::function<void(dynamic_array<uint8_t>&)> mutate;
    };
    // The untouched file comes first, so that a failure there points at the writer and not at a
    // check. Of the changes, only a version above 17 gives the too-new result; the others make the
    // file invalid.
    const Case cases[] = {
        {"valid", kSerializedFileOpened, [](dynamic_array<uint8_t>&) {}},
        {"shorter than a header", kSerializedFileInvalid, [](dynamic_array<uint8_t>& b) { b.resize_uninitialized(19); }},
        {"version 18", kSerializedFileTooNew, [&](dynamic_array<uint8_t>& b) { set32be(b, 8, 18); }},
        {"version 1", kSerializedFileInvalid, [&](dynamic_array<uint8_t>& b) { set32be(b, 8, 1); }},
        {"data offset past the file", kSerializedFileInvalid, [&](dynamic_array<uint8_t>& b) { set32be(b, 12, get32be(b, 4) + 1); }},
        {"metadata past the file", kSerializedFileInvalid, [&](dynamic_array<uint8_t>& b) { set32be(b, 0, 0x7FFFFFF0u); }},
        {"endianness 2", kSerializedFileInvalid, [](dynamic_array<uint8_t>& b) { b[16] = 2; }},
        {"spare metadata byte", kSerializedFileInvalid,
         [&](dynamic_array<uint8_t>& b) {
             // One byte is added at the end of the metadata, and metadata size, file size and data
             // offset all grow by one to match. The sizes thus agree, and the leftover byte is the
             // only thing wrong.
             const uint32_t size = get32be(b, 0);
             b.insert(b.begin() + 20 + size, uint8_t(0));
             set32be(b, 0, size + 1);
             set32be(b, 4, get32be(b, 4) + 1);
             set32be(b, 12, get32be(b, 12) + 1);
         }},
        {"type count 0x7FFFFFFF", kSerializedFileInvalid,
         [&](dynamic_array<uint8_t>& b) { const int32_t n = 0x7FFFFFFF; std::memcpy(b.data() + typeCountAt, &n, 4); }},
        {"another build target", kSerializedFileInvalid,
         [&](dynamic_array<uint8_t>& b) { const int32_t t = 13; std::memcpy(b.data() + typeCountAt - 5, &t, 4); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh copy each time, so that one change does not add to the next.
        dynamic_array<uint8_t> bytes(valid);
        c.mutate(bytes);
        const std::string path = Path("bad.assets");
        ASSERT_TRUE(WriteBytes(path, bytes));
        LogCapture log;
        SerializedFile* file = nullptr;
        EXPECT_EQ(Open(path, file), c.expected);
        file->Release();
    }
    {
        // 0x10000000 blob nodes of 24 bytes: refused before anything is allocated for them.
        dynamic_array<uint8_t> bytes(withObject);
        // 0x10000000 * 24 is 0x180000000, more than 32 bits can hold, so a size computed in 32
        // bits would wrap to a much smaller number.
        const uint32_t nodes = 0x10000000u;
        std::memcpy(bytes.data() + nodeCountAt, &nodes, 4);
        const std::string path = Path("nodes.assets");
        ASSERT_TRUE(WriteBytes(path, bytes));
        SerializedFile* file = nullptr;
        EXPECT_EQ(Open(path, file), kSerializedFileInvalid);
        file->Release();
    }
    {
        LogCapture log;
        dynamic_array<uint8_t> bytes(withObject);
        const int32_t target = 13;
        // The same change as in the table, here on a file with an object and with the text of the
        // message checked as well.
        std::memcpy(bytes.data() + typeCountAt - 5, &target, 4);
        const std::string path = Path("target.assets");
        ASSERT_TRUE(WriteBytes(path, bytes));
        SerializedFile* file = nullptr;
        EXPECT_EQ(Open(path, file), kSerializedFileInvalid);
        file->Release();
        EXPECT_TRUE(log.Contains(
            "The file can not be loaded because it was created for another build target that is not compatible with "
            "this platform.\nPlease make sure to build AssetBundles using the build target platform that it is used "
            "by.\nFile's Build target is: 13\n"));
    }
}

TEST_F(SerializedFileTest, EngineVersionIsCheckedOnlyWithoutTypeTrees)
{
    // opens is the result expected without the built-in resources option.
    struct Case
    {
        const char* version;
        bool typeTrees;
        bool opens;
    };
    // The same old version is refused without type trees and accepted with them, because stored
    // trees let the fields be matched even when the layouts differ.
    const Case cases[] = {
        {"0.9.0", false, false}, {"0.9.0", true, true}, {"anything\n2", false, true}, {kEngineVersionString, false, true}};
    for (const Case& c : cases)
    {
        SerializedFileWriterOptions options;
        options.engineVersion = c.version;
        options.typeTrees = c.typeTrees;
        SerializedFileWriter writer(options);
        AddTestObjects(writer, 1);
        const std::string path = Path("engine.assets");
        ASSERT_TRUE(writer.WriteToFile(core::string(path.c_str())));
        LogCapture log;
        SerializedFile* file = nullptr;
        EXPECT_EQ(Open(path, file) == kSerializedFileOpened, c.opens) << c.version;
        // Released before the second Open, which overwrites the pointer.
        file->Release();
        if (!c.opens)
        {
            // The text can name 0.9.0 outright, as that is the version of the only case that is
            // refused.
            EXPECT_TRUE(log.Contains(std::string("Invalid serialized file version. File: \"") + path +
                                     "\". Expected version: " + kEngineVersionString + ". Actual version: 0.9.0."));
        }
        // A built-in resources file is accepted with any version.
        EXPECT_EQ(Open(path, file, kIsBuiltinResourcesFile), kSerializedFileOpened);
        file->Release();
        DeleteSerializeTestObjects();
    }
}

TEST_F(SerializedFileTest, HugeArrayCountIsRefusedAndPathIDsNearTheLimitLoad)
{
    SerializedFileWriterOptions options;
    options.typeTrees = false;
    SerializedFileWriter writer(options);
    // Written first, so that it is entry 0 of the object table when its bytes are located below.
    AddTestObjects(writer, 1, INT64_MAX - 1);
    AddTestObjects(writer, 1, INT64_MAX);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToMemory(bytes));
    DeleteSerializeTestObjects();
    const std::string path = Path("limits.assets");
    ASSERT_TRUE(WriteBytes(path, bytes));
    LoadProgress progress;
    // No list and a count of -1 ask for the whole file. Path ids near 2^63 cannot be turned into
    // 32-bit ids by adding to a range start, yet the load must succeed and the object be found
    // under the id the manager gives.
    ASSERT_EQ(Manager().LoadFile(core::string(path.c_str()), nullptr, nullptr, -1, true, progress), 0);
    Manager().IntegrateAllPending();
    const int32_t id = Manager().GetInstanceIDInFile(core::string(path.c_str()), INT64_MAX);
    SerializeTestObject* last = dynamic_cast<SerializeTestObject*>(Object::IDToPointer(id));
    ASSERT_NE(last, nullptr);
    // The low 32 bits of INT64_MAX are all ones, so both sides are -1.
    EXPECT_EQ(last->m_Values[0], static_cast<int32_t>(INT64_MAX));

    // m_Values of the first object claims 2^31 elements.
    SerializedFile* file = nullptr;
    ASSERT_EQ(Open(path, file), kSerializedFileOpened);
    const ObjectEntry& entry = file->GetObjects()[0];
    // Skips m_Int, m_Float and the length of the string, 12 bytes, then 26 characters and 2 bytes
    // of padding to a multiple of 4. The count is at byteStart + 40.
    const size_t countAt = entry.byteStart + 4 + 4 + 4 + std::strlen("object 9223372036854775806") + 2;
    file->Release();
    int32_t count = 0;
    // Reading back the 2 that AddTestObjects stored proves the offset before it is used for
    // damage.
    std::memcpy(&count, bytes.data() + countAt, 4);
    ASSERT_EQ(count, 2);
    // 2^31 elements of 4 bytes are far more than the file holds, and the number is negative when
    // taken as a signed int.
    const uint32_t huge = 0x80000000u;
    std::memcpy(bytes.data() + countAt, &huge, 4);
    const std::string badPath = Path("bad-array.assets");
    ASSERT_TRUE(WriteBytes(badPath, bytes));
    // Opening still succeeds, since the damage lies in object data, which is not looked at until
    // the object is read.
    ASSERT_EQ(Open(badPath, file), kSerializedFileOpened);
    SerializeTestObject* object = Object::Produce<SerializeTestObject>();
    LogCapture log;
    file->ReadObject(INT64_MAX - 1, 1, false, *object);
    EXPECT_TRUE(object->m_Values.empty());
    EXPECT_TRUE(log.Contains(std::string(kCorruptPrefix) + badPath +
                             "' is corrupted! Remove it and launch vexra again!\n[Position out of bounds!]"));
    file->Release();
}

TEST_F(SerializedFileTest, RandomMutationsOfFilesAreRefusedOrReadCleanly)
{
    // A fixed seed repeats the same damage in each run, so a failure can be reproduced.
    std::mt19937 random(1234);
    const FixtureCase cases[] = {{17, true, true}, {16, false, true}, {14, false, false}, {9, true, true}, {15, true, true}};
    for (const FixtureCase& c : cases)
    {
        SerializedFileWriterOptions options;
        options.version = c.version;
        options.bigEndian = c.bigEndian;
        options.typeTrees = c.typeTrees;
        SerializedFileWriter writer(options);
        AddTestObjects(writer, 3);
        RawObjectBuilder raw("LayoutTestObject");
        // Stored unlike the class: a short m_C, a string m_S the class does not have, and no m_B
        // or m_D.
        raw.SInt16("m_C", -3).String("m_S", "text").Int("m_A", 10).Align();
        writer.AddRawObject(4, kLayoutTestClassID, raw);
        dynamic_array<uint8_t> valid;
        ASSERT_TRUE(writer.WriteToMemory(valid));
        DeleteSerializeTestObjects();
        const std::string path = Path("fuzz.assets");
        // 150 files for each of the five variants, 750 in all. No result is checked per file; the
        // test asks that opening and reading come to an end without a crash.
        for (int round = 0; round < 150; ++round)
        {
            dynamic_array<uint8_t> bytes(valid);
            // One to eight edits, which can hit header, metadata and object data together.
            const int edits = 1 + static_cast<int>(random() % 8);
            for (int e = 0; e < edits; ++e)
            {
                // The size is never 0 here, as the shortening below keeps at least one byte; the
                // remainder would otherwise divide by zero.
                const size_t at = random() % bytes.size();
                // Either a random byte, 0xFF to make counts and sizes large, a single flipped bit,
                // or the file cut off at that position.
                switch (random() % 4)
                {
                case 0: bytes[at] = static_cast<uint8_t>(random()); break;
                case 1: bytes[at] = 0xFF; break;
                case 2: bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
                default: bytes.resize_uninitialized(std::max<size_t>(at, 1)); break;
                }
            }
            ASSERT_TRUE(WriteBytes(path, bytes));
            LogCapture log;
            SerializedFile* file = nullptr;
            if (Open(path, file) == kSerializedFileOpened)
            {
                for (const ObjectEntry& entry : file->GetObjects())
                {
                    // Damage can change the class id, so there may be no class to make an object
                    // of; such entries are passed over.
                    Object* object = Object::Produce(file->GetClassOfObject(entry.pathID), 0, MemLabel::BaseObject,
                                                     kCreateObjectDefault);
                    if (object == nullptr)
                        continue;
                    file->ReadObject(entry.pathID, 1, false, *object);
                    Object::Delete(object);
                }
            }
            // Reached for refused files too, as Open creates the file object in either case.
            file->Release();
        }
    }
}

TEST_F(SerializedFileTest, FileCacherExposesOnlyTheBytesABlockReadGot)
{
    const std::string path = Path("blocks.bin");
    dynamic_array<uint8_t> bytes;
    // 10000 bytes in blocks of 4096 make two full blocks and a third, number 2, of 1808 bytes.
    bytes.resize_initialized(10000, 0xAB);
    ASSERT_TRUE(WriteBytes(path, bytes));
    // The length is taken at this point and not again, so the cacher does not notice the file
    // shrinking later.
    FileCacherRead cacher(MemLabel::Serialization, core::string(path.c_str()), 4096, false);
    ASSERT_EQ(cacher.GetLength(), 10000u);
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    cacher.LockBlock(2, start, end);
    EXPECT_EQ(end - start, 10000 - 8192);
    cacher.UnlockBlock(2);
    // The file shrinks after the cacher took its size: block 1 now reads short.
    ASSERT_EQ(truncate(path.c_str(), 5000), 0);
    cacher.LockBlock(1, start, end);
    // With 5000 bytes left, block 1 starts at 4096 and yields 904 bytes, although the remembered
    // length promises a full block.
    EXPECT_EQ(end - start, 5000 - 4096);
    cacher.UnlockBlock(1);
    // Block 2 was replaced by block 1 and is now past the file's end: nothing of it is exposed.
    cacher.LockBlock(2, start, end);
    // Block 2 starts at 8192, past the new end. Going by the remembered length would expose 1808
    // bytes that this read never filled.
    EXPECT_EQ(end, start);
    cacher.UnlockBlock(2);
}

TEST_F(SerializedFileTest, OldClassIDsAreRemappedAndStrippedFlagsMustAgree)
{
    RawObjectBuilder raw("Old");
    raw.Int("m_A", 1);
    SerializedFileWriterOptions options;
    options.version = 15;
    SerializedFileWriter writer(options);
    // Two class ids that are replaced on opening: 241 becomes 240 and 1046 becomes 1055. A third
    // object, with the id -5, only has to leave the file readable.
    writer.AddRawObject(1, 241, raw.GetTree(), raw.GetBytes().data(), raw.GetBytes().size());
    writer.AddRawObject(2, 1046, raw.GetTree(), raw.GetBytes().data(), raw.GetBytes().size());
    writer.AddRawObject(3, -5, raw.GetTree(), raw.GetBytes().data(), raw.GetBytes().size());
    const std::string path = Path("remap.assets");
    ASSERT_TRUE(writer.WriteToFile(core::string(path.c_str())));
    SerializedFile* file = nullptr;
    ASSERT_EQ(Open(path, file), kSerializedFileOpened);
    ASSERT_NE(file->GetClassOfObject(1), nullptr);
    EXPECT_EQ(file->GetClassOfObject(1)->classID, 240);
    // Class 240 is not registered in the tests, but the object still gets a type carrying the id,
    // under a placeholder name.
    EXPECT_STREQ(file->GetClassOfObject(1)->className, "[UNREGISTERED]");
    EXPECT_EQ(file->GetClassOfObject(2)->classID, 1055);
    file->Release();

    SerializedFileWriter stripped(options);
    // Both objects have the same class and differ only in the last argument, 0 against 1. The
    // disagreement refuses the whole file, not just one of the objects.
    stripped.AddRawObject(1, kLayoutTestClassID, raw.GetTree(), raw.GetBytes().data(), raw.GetBytes().size(), -1, 0);
    stripped.AddRawObject(2, kLayoutTestClassID, raw.GetTree(), raw.GetBytes().data(), raw.GetBytes().size(), -1, 1);
    const std::string strippedPath = Path("stripped.assets");
    ASSERT_TRUE(stripped.WriteToFile(core::string(strippedPath.c_str())));
    LogCapture log;
    EXPECT_EQ(Open(strippedPath, file), kSerializedFileInvalid);
    file->Release();
    EXPECT_TRUE(log.Contains("Invalid serialized file. File: \"" + strippedPath + "\""));
}

// Objects of a class this player does not make (an abstract class, one nobody registered, a
// negative or far id) are not loaded, with one line a class naming the file and the class id.
TEST_F(SerializedFileTest, ObjectsOfAClassThePlayerDoesNotMakeAreReportedOnceAClass)
{
    // One ordinary layout serves for all the objects, so that only the class id decides whether an
    // object is kept.
    RawObjectBuilder layout("LayoutTestObject");
    layout.Int("m_A", 1).Int("m_B", 2).Int("m_C", 3).Int("m_D", 4);
    // As stored and as read: a negative id other than -1 reads as -1.
    const std::pair<int32_t, int32_t> unknown[] = {{0, 0}, {3, 3}, {-2, -1}, {999, 999}, {0x7FFFFFF0, 0x7FFFFFF0},
                                                   {INT32_MIN, INT32_MIN}};
    SerializedFileWriterOptions options;
    options.version = 17;
    SerializedFileWriter writer(options);
    int64_t pathID = 1;
    // Two objects for each of the six classes, path ids 1 to 12. With two, a message per object
    // can be told from a message per class.
    for (const auto& [stored, read] : unknown)
        for (int copy = 0; copy < 2; ++copy)
            writer.AddRawObject(pathID++, stored, layout);
    // Path id 13, the one object of a class that can be made; it must still be listed.
    const int64_t known = pathID;
    writer.AddRawObject(known, kLayoutTestClassID, layout);
    const std::string path = Path("unknown-classes.assets");
    ASSERT_TRUE(writer.WriteToFile(core::string(path.c_str())));

    LogCapture log;
    SerializedFile* file = nullptr;
    ASSERT_EQ(Open(path, file), kSerializedFileOpened);
    // Exactly one line a class, giving the count 2 and the class id as read: the objects stored
    // with -2 are reported under -1.
    for (const auto& [stored, read] : unknown)
        EXPECT_EQ(log.CountOf("The file '" + path + "' stores 2 object(s) of class id " + std::to_string(read) +
                              ", a class this player does not make: they are not loaded."),
                  1u)
            << stored;
    dynamic_array<int64_t> ids(MemLabel::TempAlloc);
    // Collects only what can be loaded, so the twelve others are missing here.
    file->CollectObjectIds(ids);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], known);
    file->Release();
}

TEST_F(SerializedFileTest, ObjectWhoseTypeTreeIsAnotherClassesLayoutIsRefused)
{
    // Each object's bytes and tree are one test class's, its stored class id the other's.
    RawObjectBuilder test("SerializeTestObject");
    const int32_t values[] = {1, 2};
    test.Int("m_Int", 5).Float("m_Float", 1.5f).String("m_Name", "swapped").Align().IntArray("m_Values", values, 2);
    test.PPtr("m_Target", "PPtr<Object>", 0, 0);
    RawObjectBuilder layout("LayoutTestObject");
    layout.Int("m_A", 1).Int("m_B", 2).Int("m_C", 3).Int("m_D", 4);
    // Checks the newest version and an older one, which must both detect the swap.
    for (uint32_t version : {17u, 14u})
    {
        SCOPED_TRACE(version);
        SerializedFileWriterOptions options;
        options.version = version;
        SerializedFileWriter writer(options);
        // Builder and class id are crossed on purpose: the bytes and tree of one class under the
        // id of the other, in both directions.
        writer.AddRawObject(1, kLayoutTestClassID, test);
        writer.AddRawObject(2, kSerializeTestClassID, layout);
        const std::string path = Path(("swapped-" + std::to_string(version) + ".assets").c_str());
        ASSERT_TRUE(writer.WriteToFile(core::string(path.c_str())));

        LogCapture log;
        SerializedFile* file = nullptr;
        // The file as a whole opens; the refusal concerns the single objects.
        ASSERT_EQ(Open(path, file), kSerializedFileOpened);
        EXPECT_TRUE(log.Contains("The file '" + path + "' stores the object of path id 1 as class LayoutTestObject, but "
                                 "its type tree is the layout of class SerializeTestObject: the object is not loaded."));
        EXPECT_TRUE(log.Contains("The file '" + path + "' stores the object of path id 2 as class SerializeTestObject, "
                                 "but its type tree is the layout of class LayoutTestObject: the object is not loaded."));
        // The file reads as if it did not hold them; its table still lists them.
        EXPECT_FALSE(file->HasObject(1));
        EXPECT_EQ(file->GetClassOfObject(2), nullptr);
        SerializedFile::ProductionInfo info;
        EXPECT_FALSE(file->GetObjectProductionInfo(2, info));
        dynamic_array<int64_t> ids(MemLabel::TempAlloc);
        file->CollectObjectIds(ids);
        EXPECT_TRUE(ids.empty());
        // The raw table is not shortened, so code that walks GetObjects still meets refused
        // entries and has to ask HasObject or GetClassOfObject about them.
        EXPECT_EQ(file->GetObjects().size(), 2u);
        file->Release();

        // Through the manager no object of either class is made.
        const core::string managed(path.c_str());
        // The manager is asked for an id for a refused object as for any other, but resolving it
        // gives null and not an object filled with the wrong fields.
        EXPECT_EQ(ResolveInstanceID(Manager().GetInstanceIDInFile(managed, 1)), nullptr);
        EXPECT_EQ(ResolveInstanceID(Manager().GetInstanceIDInFile(managed, 2)), nullptr);
    }
}
