// Loading an opened bundle archive: the CRC, mounting, the files through the persistent manager,
// the compatibility checks, finding or creating the bundle object, the result codes and their
// texts, and what a failure leaves behind (nothing mounted, nothing loaded).
#include "Runtime/AssetBundles/Tests/AssetBundleTestSupport.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/Archive/AssetBundleFileSystem.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/LocalFileSystem.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Files/Tests/ArchiveTestSupport.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Player/RuntimeSceneManager.h"
#include "Runtime/Player/Tests/PlayerObjectModel.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializationConstants.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// What WriteBundle is to write. The defaults give an archive that loads with code 0, so a test
// names only the field whose effect it checks: {.bundleLocalID = 0} still writes the game object
// and its transform, just no bundle object.
struct BundleSource
{
    // Also the stem of the second node, "CAB-load.resource". The mounted path
    // "archive:/CAB-load/CAB-load" that ExpectNothingLeft takes by default is built from this
    // name, so the two have to change together.
    const char* firstNode = "CAB-load";
    int64_t bundleLocalID = 1;  // 0: no bundle object
    uint32_t compatibility = 1;
    bool typeTrees = true;
    // False writes the same bytes but flags the node 0 instead of 4, so the load finds no
    // serialized file in the archive and ends with code 5.
    bool serializedNode = true;
    // The name stored in the bundle object, under which the bundle manager finds it once loaded.
    const char* bundleName = "load";
};

// The name each operation is given, quoted in its messages. It differs from the stored name
// "load", so a message that quoted the bundle object's name would fail the comparisons.
const char* const kBundleName = "load.bundle";

// Each test writes an archive to disk, opens it through an operation and integrates it on the
// calling thread. The operations stay in m_Operations to the end of the test, so their codes and
// texts can be read after the load; a loaded bundle is not tracked here, and the test that loaded
// it has to unload it.
class AssetBundleLoadTest : public AssetBundleFilesTest
{
protected:
    void TearDown() override
    {
        // TearDown runs even when an ASSERT ended the test early, so the references are dropped
        // here and not in the tests. They go before the preload manager and the base fixture are
        // taken down.
        for (AssetBundleLoadFromAsyncOperation* op : m_Operations)
            op->Release();
        ReleasePreloadManager();
        AssetBundleFilesTest::TearDown();
    }

    // An archive of one serialized file (a game object at local id 5 and, unless left out, the
    // bundle object naming it) and a resource file; its CRC in crc.
    std::string WriteBundle(const BundleSource& source, uint32_t* crc = nullptr, const char* file = "bundle.vexra")
    {
        // Live objects are made only to be serialized and are destroyed again below. Whatever a
        // test finds after loading therefore came out of the archive, not from these.
        GameObject* gameObject = CreateGameObject("Cube");
        Component* transform = &gameObject->GetComponentAtIndex(0);
        AssetBundle* bundle = Object::Produce<AssetBundle>();
        // The last two arguments are the asset's run in the preload table, its start and its
        // length: 0 and 1 cover the single entry pushed next, the game object itself.
        bundle->AddAsset(CS("assets/cube.prefab"), gameObject->GetInstanceID(), 0, 1);
        bundle->EditPreloadTable().push_back(PPtr<Object>(gameObject));
        bundle->SetAssetBundleName(source.bundleName);
        bundle->SetRuntimeCompatibility(source.compatibility);
        SerializedFileWriterOptions options;
        options.typeTrees = source.typeTrees;
        SerializedFileWriter writer(options);
        writer.AddObject(5, *gameObject);
        // The transform goes along because the game object refers to it. Local ids 5 and 6 leave 1
        // and 2 free for the bundle object, which the cases place at either.
        writer.AddObject(6, *transform);
        if (source.bundleLocalID != 0)
            writer.AddObject(source.bundleLocalID, *bundle);
        dynamic_array<uint8_t> bytes(MemLabel::Test);
        EXPECT_TRUE(writer.WriteToMemory(bytes));
        // The objects may go only now, after WriteToMemory has read them.
        Object::DestroySingleObject(bundle->GetInstanceID());
        DestroyGameObjectHierarchy(*gameObject);

        const std::string path = Path(file);
        ArchiveStorageWriter archive;
        EXPECT_TRUE(archive.Open(CS(path), 0));
        EXPECT_TRUE(archive.BeginBlock(false, kCompressionLz4, 5, 131072));
        archive.AddData(bytes.data(), bytes.size());
        archive.AddData("resource", 8);
        // Node offsets count in the uncompressed data, in the order it was added: the serialized
        // file covers 0 to bytes.size(), the 8 bytes of the resource follow directly.
        EXPECT_TRUE(archive.AddNode(CS(source.firstNode), source.serializedNode ? 4 : 0, 0, bytes.size()));
        EXPECT_TRUE(archive.AddNode(CS(std::string(source.firstNode) + ".resource"), 0, bytes.size(), 8));
        uint32_t written = 0;
        EXPECT_TRUE(archive.Finish(&written));
        // The CRC runs over the uncompressed data of both nodes. zlib's crc32 continues from the
        // value passed first, so the nested call gives the same number as one pass over the two
        // pieces joined.
        if (crc != nullptr)
            *crc = static_cast<uint32_t>(::crc32(::crc32(0, bytes.data(), static_cast<uInt>(bytes.size())),
                                                 reinterpret_cast<const Bytef*>("resource"), 8));
        return path;
    }

    // A new operation comes with one reference, which the list holds and TearDown releases; a test
    // must not release it itself.
    AssetBundleLoadFromAsyncOperation* NewOperation()
    {
        auto* op = VEXRA_NEW(AssetBundleLoadFromAsyncOperation, MemLabel::Manager)(CS(kBundleName));
        m_Operations.push_back(op);
        return op;
    }

    // Opens and integrates; the loaded bundle or null.
    AssetBundle* Load(const std::string& path, AssetBundleLoadFromAsyncOperation*& op, bool checks = true)
    {
        // The checks are switched before the integration, which is where they are made. Opening
        // has to succeed here, so a test whose archive is to fail at opening calls OpenArchive
        // itself. After a failed integration the lookup finds no object, and the cast of null
        // gives null.
        op = NewOperation();
        op->SetEnableCompatibilityChecks(checks);
        EXPECT_EQ(op->OpenArchive(CS(path), 0), 0);
        op->IntegrateMainThread();
        return dynamic_cast<AssetBundle*>(Object::IDToPointer(op->GetAssetBundleInstanceID()));
    }

    // Looks for three separate traces: the stream in the persistent manager, the mount and the
    // file seen through the file system. The mount is asked of the bundle file system as a whole
    // and not of one archive, so this belongs after the unloading of the last bundle.
    static void ExpectNothingLeft(const char* file = "archive:/CAB-load/CAB-load")
    {
        EXPECT_FALSE(GetPathNamePersistentManager()->IsStreamLoaded(CS(file)));
        EXPECT_FALSE(GetFileSystem()->IsMounted(GetAssetBundleFileSystem()));
        EXPECT_FALSE(FileEntryData(file).Exists());
    }

    std::vector<AssetBundleLoadFromAsyncOperation*> m_Operations;
};

TEST_F(AssetBundleLoadTest, ALoadedBundleIsRegisteredAndItsAssetsLoad)
{
    const std::string path = WriteBundle(BundleSource());
    AssetBundleLoadFromAsyncOperation* op = nullptr;
    LogCapture capture;
    AssetBundle* bundle = Load(path, op);
    ASSERT_NE(bundle, nullptr);
    // Any message of a good load fails the test with its text. The capture lives on, so the count
    // of 1 further down covers both loads.
    for (const auto& m : capture.Messages())
        ADD_FAILURE() << m.message;
    EXPECT_EQ(op->GetResultCode(), 0u);
    // A successful integration hands the opened archive from the operation to the bundle, which
    // needs it for as long as its files are mounted.
    EXPECT_EQ(op->GetArchiveStorage(), nullptr);
    EXPECT_NE(bundle->m_ArchiveStorage, nullptr);
    EXPECT_EQ(GetAssetBundleManager().FindAssetBundle("load"), bundle);
    EXPECT_TRUE(GetPathNamePersistentManager()->IsExternalStream(CS("archive:/CAB-load/CAB-load")));
    ASSERT_EQ(bundle->GetContainer().size(), 1u);
    const int32_t assetID = bundle->GetContainer()[0].second.asset.GetInstanceID();
    EXPECT_NE(dynamic_cast<GameObject*>(PPtr<Object>::FromInstanceID(assetID).Get()), nullptr);
    dynamic_array<int32_t> preload(MemLabel::Test);
    EXPECT_TRUE(bundle->GetPreloadData(assetID, preload));
    // The run written with start 0 and length 1 comes back as one entry, the cube, now under the
    // instance ID it got at loading.
    ASSERT_EQ(preload.size(), 1u);
    EXPECT_EQ(preload[0], assetID);

    // The same files twice: code 7, and the first bundle keeps its files.
    AssetBundleLoadFromAsyncOperation* again = nullptr;
    // The copy is another file on disk with the same node names. The clash is thus found by the
    // names inside the archive and not by the path it was opened from.
    EXPECT_EQ(Load(WriteBundle(BundleSource(), nullptr, "copy.vexra"), again), nullptr);
    EXPECT_EQ(again->GetResultCode(), uint32_t(kAssetBundleLoadAlreadyLoaded));
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Messages()[0].message,
              "The AssetBundle 'load.bundle' can't be loaded because another AssetBundle with the same files is already "
              "loaded.");
    EXPECT_EQ(capture.Messages()[0].mode, kLogModeError);
    EXPECT_TRUE(GetPathNamePersistentManager()->IsStreamLoaded(CS("archive:/CAB-load/CAB-load")));

    // With true the objects loaded from the bundle are destroyed too, so the asset's instance ID
    // no longer leads to an object.
    UnloadAssetBundle(*bundle, true);
    EXPECT_EQ(Object::IDToPointer(assetID), nullptr);
    EXPECT_EQ(GetAssetBundleManager().FindAssetBundle("load"), nullptr);
    ExpectNothingLeft();
}

TEST_F(AssetBundleLoadTest, TheBundleObjectAndTheCompatibilityChecks)
{
    // Code 6 covers several causes, and only the message tells them apart: stored type hashes that
    // differ, or a bundle too old for the run-time, which a missing bundle object counts as too.
    // Both texts differ from the general one GetResultText gives for 6. A null message goes with
    // code 0, where nothing may be logged.
    const struct
    {
        const char* label;
        BundleSource source;
        bool checks;
        uint32_t code;
        const char* message;
    } kCases[] = {
        {"at local id 2", {.bundleLocalID = 2}, true, 0, nullptr},
        // Stored type hashes against a run-time that knows none of them.
        {"without type trees", {.typeTrees = false}, true, 6,
         "The AssetBundle 'load.bundle' could not be loaded because it contains run-time classes of incompatible "
         "version. Rebuild the AssetBundle to fix this error."},
        {"without type trees, checks off", {.typeTrees = false}, false, 0, nullptr},
        {"none, checks off", {.bundleLocalID = 0}, false, 0, nullptr},
        {"none, checks on", {.bundleLocalID = 0}, true, 6,
         "The AssetBundle 'load.bundle' could not be loaded because it is not compatible with this newer version of the "
         "Vexra runtime. Rebuild the AssetBundle to fix this error."},
        {"compatibility 0", {.compatibility = 0}, true, 6,
         "The AssetBundle 'load.bundle' could not be loaded because it is not compatible with this newer version of the "
         "Vexra runtime. Rebuild the AssetBundle to fix this error."},
        {"compatibility 0, checks off", {.compatibility = 0}, false, 0, nullptr},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        const std::string path = WriteBundle(c.source);
        AssetBundleLoadFromAsyncOperation* op = nullptr;
        LogCapture capture;
        AssetBundle* bundle = Load(path, op, c.checks);
        EXPECT_EQ(op->GetResultCode(), c.code) << S(op->GetResultMessage());
        if (c.code != 0)
        {
            EXPECT_EQ(bundle, nullptr);
            ASSERT_EQ(capture.Count(), 1u);
            EXPECT_EQ(capture.Messages()[0].message, c.message);
            ExpectNothingLeft();
            continue;
        }
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(capture.Count(), 0u);
        // With the checks off a missing bundle object is no failure: the load creates one, so the
        // archive's files still have an owner that can be unloaded.
        if (c.source.bundleLocalID == 0)
        {
            // An empty bundle, registered under the empty name.
            EXPECT_TRUE(bundle->GetContainer().empty());
            EXPECT_EQ(GetAssetBundleManager().FindAssetBundle(""), bundle);
        }
        else
        {
            EXPECT_EQ(bundle->GetContainer().size(), 1u);
            EXPECT_EQ(GetAssetBundleManager().FindAssetBundle("load"), bundle);
        }
        // Each case writes the same node names, so a bundle left loaded would make the next case
        // end with code 7.
        UnloadAssetBundle(*bundle, true);
        ExpectNothingLeft();
    }
}

TEST_F(AssetBundleLoadTest, CrcIsCheckedOnlyWhenExpected)
{
    uint32_t crc = 0;
    const std::string path = WriteBundle(BundleSource(), &crc);
    // An expected CRC of 0 means that none is checked. The last case differs from the true value
    // in a single bit and must still be refused.
    const struct
    {
        uint32_t expected;
        int result;
    } kCases[] = {{0, 0}, {crc, 0}, {crc ^ 1, -1}};
    for (const auto& c : kCases)
    {
        AssetBundleLoadFromAsyncOperation* op = NewOperation();
        op->SetExpectedCrc(c.expected);
        EXPECT_EQ(op->OpenArchive(CS(path), 0), c.result) << c.expected;
        // The storage is kept only by an operation whose archive passed, so a refused archive has
        // nothing that could be mounted later.
        EXPECT_EQ(op->GetArchiveStorage() != nullptr, c.result == 0);
        if (c.result == 0)
            continue;
        EXPECT_EQ(op->GetResultCode(), uint32_t(kAssetBundleLoadInvalidCrc));
        EXPECT_EQ(S(op->GetResultMessage()),
                  S(Format("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle 'load.bundle'",
                           c.expected, crc)));
        // The first failure stays.
        op->SetResult(kAssetBundleLoadNoSerializedData);
        EXPECT_EQ(op->GetResultCode(), uint32_t(kAssetBundleLoadInvalidCrc));
        LogCapture capture;
        // Integrating an operation that already failed only reports it: one message, with the text
        // set when the archive was opened.
        op->IntegrateMainThread();
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_EQ(capture.Messages()[0].message, S(op->GetResultMessage()));
    }
    // The text of a CRC that is not the data's.
    AssetBundleLoadFromAsyncOperation* op = NewOperation();
    // The expected text is spelled out here: %x prints neither a prefix nor leading zeros, so
    // 0x1234 appears as "1234". The assertion below rules out that the data happens to have this
    // very CRC.
    op->SetExpectedCrc(0x1234);
    ASSERT_NE(crc, 0x1234u);
    EXPECT_EQ(op->OpenArchive(CS(path), 0), -1);
    EXPECT_EQ(S(op->GetResultMessage()),
              S(Format("CRC Mismatch. Provided 1234, calculated %x from data. Will not load AssetBundle 'load.bundle'", crc)));
}

TEST_F(AssetBundleLoadTest, TheCrcCoversTheDataTheArchiveFileHolds)
{
    // Archives of local files whose blocks are all stored as they are are read through a map of
    // the file, others through their blocks: both give the CRC of the data, in any number of
    // pieces, from any start offset.
    // Random bytes (no chunk compresses), and the same with a run of one letter from 150,000 on.
    std::string random(300001, '\0');
    // A fixed seed makes every run use the same bytes. The unsigned product wraps at 32 bits, and
    // the top 8 bits of each state are taken: from 7 the first state is 3429651764, which gives
    // the byte 0xCC.
    uint32_t state = 7;
    for (char& b : random)
        b = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    std::string mixed = random;
    // The first 150,000 bytes stay random and the last 150,001 become one letter, so the data has
    // parts that do not shrink and parts that do.
    std::fill(mixed.begin() + 150000, mixed.end(), 'v');
    const struct
    {
        const char* what;
        int compression;
        // 5001 lies 905 bytes past a 4096-byte page boundary, so the archive does not begin on
        // one, as a plain file map would require.
        size_t prefix;  // bytes of other content before the archive
        const std::string* payload;
        // Whether the data can be read straight from a map of the file. That depends on how the
        // chunks ended up stored, not on the compression asked for: LZ4 over random bytes is still
        // mapped, since no chunk became smaller.
        bool mapped;
    } cases[] = {
        {"stored", kCompressionNone, 0, &random, true},
        {"stored after other bytes", kCompressionNone, 5001, &random, true},
        {"LZ4 chunks none of which compress", kCompressionLz4, 5001, &random, true},
        {"LZ4 chunks some of which compress", kCompressionLz4, 5001, &mixed, false},
    };
    for (const auto& c : cases)
    {
        const std::string& payload = *c.payload;
        const std::string source = Path("crc-source.vexra");
        ArchiveStorageWriter archive;
        ASSERT_TRUE(archive.Open(CS(source), 1)) << c.what;  // block info first, the data last
        ASSERT_TRUE(archive.BeginBlock(false, c.compression, 5, 131072)) << c.what;
        ASSERT_TRUE(archive.AddData(payload.data(), payload.size())) << c.what;
        ASSERT_TRUE(archive.AddNode(CS("CAB-crc"), 0, 0, payload.size())) << c.what;
        ASSERT_TRUE(archive.Finish(nullptr)) << c.what;
        std::ifstream in(source, std::ios::binary);
        const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string path = Path("crc.vexra");
        // The stream is a temporary that is destroyed at the end of this statement, so the file is
        // flushed and closed before an operation opens it.
        std::ofstream(path, std::ios::binary) << std::string(c.prefix, 'x') << written;

        const uint32_t crc = static_cast<uint32_t>(
            ::crc32(0, reinterpret_cast<const Bytef*>(payload.data()), static_cast<uInt>(payload.size())));
        AssetBundleLoadFromAsyncOperation* matching = NewOperation();
        matching->SetExpectedCrc(crc);
        EXPECT_EQ(matching->OpenArchive(CS(path), c.prefix), 0) << c.what;
        ArchiveStorageReader* storage = matching->GetArchiveStorage();
        ASSERT_NE(storage, nullptr) << c.what;
        // The file has to be acquired before its data is mapped and is released once the mapping
        // is gone; the inner scope ends the mapping's life before ReleaseFile.
        ASSERT_TRUE(storage->AcquireFile());
        {
            LocalFileMapping mapping;
            ASSERT_EQ(storage->MapStoredData(mapping), c.mapped) << c.what;
            if (c.mapped)
            {
                ASSERT_EQ(mapping.GetSize(), payload.size());
                std::string mapped;
                // The data may arrive in several pieces, which are appended in the order they
                // come. The callback captures nothing, so the string it fills travels through the
                // userData pointer.
                ASSERT_TRUE(mapping.ReadPieces(
                    0, mapping.GetSize(), 0,
                    [](void* userData, const uint8_t* data, size_t size) noexcept {
                        static_cast<std::string*>(userData)->append(reinterpret_cast<const char*>(data), size);
                    },
                    &mapped));
                EXPECT_EQ(mapped, payload) << c.what;
            }
        }
        storage->ReleaseFile();
        AssetBundleLoadFromAsyncOperation* other = NewOperation();
        // The refusal is tried as well because its text names the calculated CRC. That shows both
        // ways of reading arrive at zlib's value and do not merely let the matching one pass.
        other->SetExpectedCrc(crc ^ 1);
        EXPECT_EQ(other->OpenArchive(CS(path), c.prefix), -1) << c.what;
        EXPECT_EQ(S(other->GetResultMessage()),
                  S(Format("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle 'load.bundle'",
                           crc ^ 1, crc)))
            << c.what;
    }
}

TEST_F(AssetBundleLoadTest, ResultTextsAndWhatIsReported)
{
    AssetBundleLoadFromAsyncOperation* op = NewOperation();
    // The text depends on the code passed and on the operation's name, not on the operation's
    // state: one operation without a result serves for all codes.
    const struct
    {
        uint32_t code;
        const char* text;
    } kTexts[] = {
        {0, ""},
        {1, "Cancelled loading AssetBundle 'load.bundle'."},
        {2, "AssetBundle 'load.bundle' has invalid crc!"},
        {3, "Failed to initialize cache for the AssetBundle 'load.bundle'."},
        {4, "The 'load.bundle' file is not a valid AssetBundle."},
        {5, "The AssetBundle 'load.bundle' can't be loaded because it doesn't have serialized data."},
        {6, "The AssetBundle 'load.bundle' can't be loaded because it was not built with the right version or build target."},
        {7, "The AssetBundle 'load.bundle' can't be loaded because another AssetBundle with the same files is already loaded."},
        {8, "Failed to read data for the AssetBundle 'load.bundle'."},
        {9, "Failed to decompress data for the AssetBundle 'load.bundle'."},
        {10, "The AssetBundle 'load.bundle' can't be loaded because of internal error."},
    };
    for (const auto& c : kTexts)
        EXPECT_EQ(S(op->GetResultText(c.code)), c.text) << c.code;

    // A cancelled load is not reported.
    for (uint32_t code : {1u, 9u})
    {
        AssetBundleLoadFromAsyncOperation* failed = NewOperation();
        // Setting a failure completes the operation although no archive was opened, and its
        // integration has nothing left to do but report.
        failed->SetResult(code);
        EXPECT_TRUE(failed->IsDone());
        LogCapture capture;
        failed->IntegrateMainThread();
        EXPECT_EQ(capture.Count(), code == 1 ? 0u : 1u) << code;
    }
}

TEST_F(AssetBundleLoadTest, BadArchivesFailCleanly)
{
    // No serialized file in the archive: 5.
    {
        BundleSource source;
        source.serializedNode = false;
        AssetBundleLoadFromAsyncOperation* op = nullptr;
        LogCapture capture;
        // The archive itself is valid and opens with 0; the failure comes only when the
        // integration looks for a serialized file among the nodes.
        EXPECT_EQ(Load(WriteBundle(source), op), nullptr);
        EXPECT_EQ(op->GetResultCode(), uint32_t(kAssetBundleLoadNoSerializedData));
        EXPECT_EQ(capture.Count(), 1u);
        ExpectNothingLeft();
    }
    // A serialized-file node whose bytes are no serialized file: 6, nothing left.
    {
        const std::string path = Path("garbage.vexra");
        ArchiveStorageWriter archive;
        ASSERT_TRUE(archive.Open(CS(path), 0));
        ASSERT_TRUE(archive.BeginBlock(false, kCompressionNone, 0, 131072));
        const std::string junk = PatternBytes(256);
        archive.AddData(junk.data(), junk.size());
        ASSERT_TRUE(archive.AddNode(CS("CAB-load"), 4, 0, junk.size()));
        uint32_t crc = 0;
        ASSERT_TRUE(archive.Finish(&crc));
        AssetBundleLoadFromAsyncOperation* op = nullptr;
        LogCapture capture;
        EXPECT_EQ(Load(path, op), nullptr);
        EXPECT_EQ(op->GetResultCode(), uint32_t(kAssetBundleLoadIncompatible));
        // Counts this one text instead of all messages, so other lines logged about the unreadable
        // file do not matter here.
        EXPECT_EQ(capture.CountOf("The AssetBundle 'load.bundle' can't be loaded because it was not built with the right "
                                  "version or build target."),
                  1u);
        ExpectNothingLeft();
    }
    // Every prefix of a valid archive file opens, or fails, without a crash.
    {
        const std::string bytes = ReadDiskFile(WriteBundle(BundleSource()));
        const std::string prefix = Path("prefix.vexra");
        // The step grows with the size: 1 below 16 bytes, 2 from 16 on, 11 at 160, 101 at 1600.
        // Every cut through the first bytes is tried, later ones about 6 percent apart, and the
        // complete file never.
        for (size_t size = 0; size < bytes.size(); size += 1 + size / 16)
        {
            WriteDiskFile(prefix, bytes.substr(0, size));
            AssetBundleLoadFromAsyncOperation* op = NewOperation();
            LogCapture capture;
            if (op->OpenArchive(CS(prefix), 0) != 0)
                continue;
            op->IntegrateMainThread();
            // A cut archive that opens may still load or fail, and both are accepted. A bundle
            // that did load is unloaded, so that in either case nothing may be left for the next
            // prefix to run into.
            if (AssetBundle* bundle = dynamic_cast<AssetBundle*>(Object::IDToPointer(op->GetAssetBundleInstanceID())))
                UnloadAssetBundle(*bundle, true);
            ExpectNothingLeft();
        }
    }
}

TEST_F(AssetBundleLoadTest, StoredTypeHashesAgainstTheRunTime)
{
    // A file without type trees whose stored hashes are changed after loading.
    SerializedFileWriterOptions options;
    options.typeTrees = false;
    SerializedFileWriter writer(options);
    AssetBundle* bundle = Object::Produce<AssetBundle>();
    writer.AddObject(1, *bundle);
    const std::string path = Path("types.assets");
    ASSERT_TRUE(writer.WriteToFile(CS(path)));
    Object::DestroySingleObject(bundle->GetInstanceID());
    PathNamePersistentManager* manager = GetPathNamePersistentManager();
    ASSERT_TRUE(manager->LoadExternalStream(CS(path), CS(path), 0, 0, static_cast<uint32_t>(-1)));
    // The stored types are handed out as const, and the cast lets the test edit them in place. The
    // reference belongs to the loaded file and must not be used after UnloadStream.
    auto& types = const_cast<dynamic_array<StoredType>&>(manager->GetSerializedFile(CS(path))->GetStoredTypes());
    ASSERT_FALSE(types.empty());
    // No build settings: every class's expected hash is all zeros.
    for (StoredType& type : types)
        std::memset(type.typeHash, 0, sizeof(type.typeHash));
    core::string message;
    EXPECT_TRUE(CheckTypeCompatibility(CS(path), CS("b"), message));
    // One changed byte in one type's hash is enough to refuse the file.
    types[0].typeHash[2] = 1;
    EXPECT_FALSE(CheckTypeCompatibility(CS(path), CS("b"), message));
    EXPECT_EQ(S(message), "The AssetBundle 'b' could not be loaded because it contains run-time classes of incompatible "
                          "version. Rebuild the AssetBundle to fix this error.");
    // The hash still differs, only the class is now a script's. The class ID thus chooses the
    // text: for scripts it speaks of the loaded scripts, for other classes of run-time classes.
    types[0].classID = kClassIDMonoBehaviour;
    EXPECT_FALSE(CheckTypeCompatibility(CS(path), CS("b"), message));
    EXPECT_EQ(S(message), "The AssetBundle 'b' could not be loaded because it references scripts that are not compatible "
                          "with the currently loaded ones. Rebuild the AssetBundle to fix this error.");
    // Puts back the class and the hash of the only object written, an asset bundle, before the
    // file is unloaded.
    types[0].classID = 142;
    types[0].typeHash[2] = 0;
    manager->UnloadStream(CS(path), true);
}

TEST_F(AssetBundleLoadTest, AQueuedLoadIntegratesThroughThePreloadManager)
{
    const std::string path = WriteBundle(BundleSource());
    AssetBundleLoadFromAsyncOperation* op = NewOperation();
    ASSERT_EQ(op->OpenArchive(CS(path), 0), 0);
    // Here the preload manager runs the integration, not the test. The archive must already be
    // open when the operation is queued, and waiting for all operations carries it through to
    // IsDone.
    op->QueueForIntegration();
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(op->GetResultCode(), 0u);
    AssetBundle* bundle = dynamic_cast<AssetBundle*>(Object::IDToPointer(op->GetAssetBundleInstanceID()));
    ASSERT_NE(bundle, nullptr);
    UnloadAssetBundle(*bundle, true);
    ExpectNothingLeft();
}
}  // namespace

namespace
{
// Walks all loaded game objects and returns the first with the name, or null. The scene tests also
// use it after unloading, to learn whether the object is still there.
GameObject* FindGameObject(const char* name)
{
    dynamic_array<Object*, alignof(Object*)> objects(MemLabel::TempAlloc);
    Object::FindAllObjectsOfType(GameObject::GetClassTypeStatic(), objects);
    for (Object* object : objects)
        if (std::strcmp(static_cast<GameObject*>(object)->GetName(), name) == 0)
            return static_cast<GameObject*>(object);
    return nullptr;
}

TEST_F(AssetBundleLoadTest, ASceneLoadsByNameFromALoadedSceneBundle)
{
    // The bundle's first file holds the bundle object, the scene file one game object.
    dynamic_array<uint8_t> bundleBytes(MemLabel::Test), sceneBytes(MemLabel::Test);
    {
        AssetBundle* bundle = Object::Produce<AssetBundle>();
        bundle->SetIsStreamedSceneAssetBundle(true);
        // A scene is no object of the bundle, so its entry has instance ID 0 and an empty preload
        // run; only its path counts.
        bundle->AddAsset(CS("Assets/Levels/Forest.vexra"), 0, 0, 0);
        SerializedFileWriter writer({});
        writer.AddObject(1, *bundle);
        ASSERT_TRUE(writer.WriteToMemory(bundleBytes));
        Object::DestroySingleObject(bundle->GetInstanceID());
        GameObject* root = CreateGameObject("ForestRoot");
        SerializedFileWriter scene({});
        scene.AddObject(1, *root);
        scene.AddObject(2, root->GetComponentAtIndex(0));
        ASSERT_TRUE(scene.WriteToMemory(sceneBytes));
        DestroyGameObjectHierarchy(*root);
    }
    const std::string path = Path("forest.vexra");
    ArchiveStorageWriter archive;
    ASSERT_TRUE(archive.Open(CS(path), 0));
    ASSERT_TRUE(archive.BeginBlock(false, kCompressionLz4, 5, 131072));
    archive.AddData(bundleBytes.data(), bundleBytes.size());
    archive.AddData(sceneBytes.data(), sceneBytes.size());
    // The two files lie back to back, the scene starting where the bundle's file ends. The archive
    // is mounted under "BuildPlayer-Forest", although its first node carries the ending
    // ".sharedAssets".
    ASSERT_TRUE(archive.AddNode(CS("BuildPlayer-Forest.sharedAssets"), 4, 0, bundleBytes.size()));
    ASSERT_TRUE(archive.AddNode(CS("BuildPlayer-Forest"), 4, bundleBytes.size(), sceneBytes.size()));
    uint32_t crc = 0;
    ASSERT_TRUE(archive.Finish(&crc));

    AssetBundleLoadFromAsyncOperation* op = nullptr;
    AssetBundle* bundle = Load(path, op);
    ASSERT_NE(bundle, nullptr) << S(op->GetResultMessage());
    core::string scenePath, filePath;
    // The short name is enough: "Forest" finds the entry "Assets/Levels/Forest.vexra" and gives
    // the path of the scene's file within the mounted archive.
    ASSERT_TRUE(GetAssetBundleManager().ResolveSceneFile(CS("Forest"), scenePath, filePath));
    EXPECT_EQ(S(filePath), "archive:/BuildPlayer-Forest/BuildPlayer-Forest");

    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    LogCapture capture;
    // Without the hooks the player alone does not know the scene.
    EXPECT_EQ(scenes.LoadSceneAsyncByNameOrIndex(CS("Forest"), -1, true, false), nullptr);
    EXPECT_EQ(capture.Count(), 1u);
    InstallAssetBundleHooks();
    // The same request as before, now with the hooks installed. The message count is checked again
    // after the load and is still 1, the one from the refused request, so this load logged
    // nothing.
    LoadSceneOperation* load = scenes.LoadSceneAsyncByNameOrIndex(CS("Forest"), -1, true, false);
    ASSERT_NE(load, nullptr);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ(S(load->GetScene()->GetPath()), "Assets/Levels/Forest.vexra");
    EXPECT_EQ(capture.Count(), 1u);
    GameObject* root = FindGameObject("ForestRoot");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetComponentCount(), 1u);
    load->Release();
    // The hooks are global and would otherwise stay in force for the tests that follow.
    InstallAssetBundleHooks(false);
    scenes.UnloadAllScenes();
    // Looked up anew, because the earlier pointer may refer to an object that unloading the scenes
    // has destroyed.
    if ((root = FindGameObject("ForestRoot")) != nullptr)
        DestroyGameObjectHierarchy(*root);
    UnloadAssetBundle(*bundle, true);
    ExpectNothingLeft("archive:/BuildPlayer-Forest/BuildPlayer-Forest");
}

// The LZMA web form (made with xz's .lzma format, as a download would bring it) has to be
// converted before its files can be mounted: opened in place it is refused with 1, without a
// result code, and nothing is mounted; with a CRC expected the pass does not run over it either.
TEST_F(AssetBundleLoadTest, AnLzmaWebStreamIsRefusedInPlace)
{
    dynamic_array<uint8_t> bytes(MemLabel::Test);
    {
        AssetBundle* bundle = Object::Produce<AssetBundle>();
        bundle->SetAssetBundleName("web");
        SerializedFileWriter writer({});
        writer.AddObject(1, *bundle);
        ASSERT_TRUE(writer.WriteToMemory(bytes));
        Object::DestroySingleObject(bundle->GetInstanceID());
    }
    const std::string payload =
        LegacyPayload({{"CAB-web", std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size())}});
    WriteDiskFile(Path("payload"), payload);
    // xz writes to standard output and keeps its input. A non-zero exit status skips the test
    // instead of failing it.
    if (std::system(("xz --format=lzma -k -c " + Path("payload") + " > " + Path("payload.lzma")).c_str()) != 0)
        GTEST_SKIP() << "xz is not installed";
    const std::string stream = ReadDiskFile(Path("payload.lzma"));
    WriteDiskFile(Path("web.vexra"), LegacyStreamHeader("VexraWeb", static_cast<uint32_t>(stream.size()),
                                                         static_cast<uint32_t>(payload.size())) +
                                         stream);
    // 0x1234 stands for a CRC that does not fit: had the check run over this stream, the result
    // would be -1 and code 2 instead of 1 and code 0.
    for (const uint32_t crc : {0u, 0x1234u})
    {
        AssetBundleLoadFromAsyncOperation* op = NewOperation();
        op->SetExpectedCrc(crc);
        EXPECT_EQ(op->OpenArchive(CS(Path("web.vexra")), 0), 1);
        EXPECT_EQ(op->GetResultCode(), 0u);
        // No failure is recorded, so the result code alone does not show that nothing was loaded.
        // Integrating must leave the bundle's instance ID at 0.
        op->IntegrateMainThread();
        EXPECT_EQ(op->GetAssetBundleInstanceID(), 0);
        ExpectNothingLeft("archive:/CAB-web/CAB-web");
    }
}

// Writes an archive of serialized files (node path, bytes) in one LZ4 block.
void WriteArchive(const std::string& path, const std::vector<std::pair<const char*, const dynamic_array<uint8_t>*>>& files)
{
    ArchiveStorageWriter archive;
    ASSERT_TRUE(archive.Open(CS(path), 0));
    ASSERT_TRUE(archive.BeginBlock(false, kCompressionLz4, 5, 131072));
    // The running sum of the sizes is each node's offset: files of 700 and 300 bytes get the
    // offsets 0 and 700. A failed ASSERT leaves only this helper; the calling test goes on with
    // the failure recorded.
    uint64_t offset = 0;
    for (const auto& [node, bytes] : files)
    {
        archive.AddData(bytes->data(), bytes->size());
        ASSERT_TRUE(archive.AddNode(CS(node), 4, offset, bytes->size()));
        offset += bytes->size();
    }
    uint32_t crc = 0;
    ASSERT_TRUE(archive.Finish(&crc));
}

TEST_F(AssetBundleLoadTest, AScenesPreloadWalkGoesThroughItsDependencyAndEndsOnACycle)
{
    // "forest" is a scene bundle that depends on "props"; its shared file holds the bundle object
    // and a leaf. "props" (depending on "forest" in turn) offers the leaf, whose run names a moss
    // and props' own rock, and the moss, whose run names the leaf again; the moss lives in the
    // file of a third bundle, "lichen", that names nothing. Loaded first, props cannot load what
    // it names in the others' files, so only the scene's walk brings the moss: from the leaf of
    // the scene's shared file through "props" to the moss and back to the leaf, where it ends.
    const char* const kSharedFile = "archive:/BuildPlayer-Forest/BuildPlayer-Forest.sharedAssets";
    const char* const kLichenFile = "archive:/CAB-lichen/CAB-lichen";
    dynamic_array<uint8_t> sharedBytes(MemLabel::Test), sceneBytes(MemLabel::Test), propsBytes(MemLabel::Test),
        lichenBytes(MemLabel::Test);
    {
        AssetBundle* forest = Object::Produce<AssetBundle>();
        forest->SetAssetBundleName("forest");
        forest->SetIsStreamedSceneAssetBundle(true);
        // Dependencies are given by bundle name, so this text has to match the name set on props
        // below.
        forest->EditDependencies().emplace_back("props");
        forest->AddAsset(CS("Assets/Levels/Forest.vexra"), 0, 0, 0);
        TextAsset* leaf = Object::Produce<TextAsset>();
        leaf->SetName("leaf");
        TextAsset* moss = Object::Produce<TextAsset>();
        moss->SetName("moss");
        SerializedFileWriter shared({});
        shared.AddObject(1, *forest);
        shared.AddObject(2, *leaf);
        ASSERT_TRUE(shared.WriteToMemory(sharedBytes));
        AssetBundle* lichen = Object::Produce<AssetBundle>();
        lichen->SetAssetBundleName("lichen");
        SerializedFileWriter lichenFile({});
        lichenFile.AddObject(1, *lichen);
        lichenFile.AddObject(2, *moss);
        ASSERT_TRUE(lichenFile.WriteToMemory(lichenBytes));

        GameObject* root = CreateGameObject("ForestRoot");
        SerializedFileWriter scene({});
        scene.AddObject(1, *root);
        scene.AddObject(2, root->GetComponentAtIndex(0));
        ASSERT_TRUE(scene.WriteToMemory(sceneBytes));

        AssetBundle* props = Object::Produce<AssetBundle>();
        props->SetAssetBundleName("props");
        props->EditDependencies().emplace_back("forest");
        TextAsset* rock = Object::Produce<TextAsset>();
        rock->SetName("rock");
        // The order matters, since the runs below are positions in this table: moss at 0, rock at
        // 1, leaf at 2. The leaf's run (0, 2) is moss and rock, the moss's run (2, 1) is the leaf,
        // which closes the cycle.
        for (Object* object : {static_cast<Object*>(moss), static_cast<Object*>(rock), static_cast<Object*>(leaf)})
            props->EditPreloadTable().push_back(PPtr<Object>(object));
        props->AddAsset(CS("assets/leaf.txt"), leaf->GetInstanceID(), 0, 2);
        props->AddAsset(CS("assets/moss.txt"), moss->GetInstanceID(), 2, 1);
        SerializedFileWriter writer({});
        // Makes props refer to the leaf and the moss as objects of other files. Leaf, moss and
        // rock all have local id 2, each in its own file, so only the file reference tells them
        // apart.
        writer.MapInstanceID(leaf->GetInstanceID(), writer.AddExternalReference(kSharedFile), 2);
        writer.MapInstanceID(moss->GetInstanceID(), writer.AddExternalReference(kLichenFile), 2);
        writer.AddObject(1, *props);
        writer.AddObject(2, *rock);
        ASSERT_TRUE(writer.WriteToMemory(propsBytes));
        // Destroyed only after the last writer has finished, because props' table and mappings
        // still use the instance IDs of the leaf and the moss.
        for (Object* object : {static_cast<Object*>(forest), static_cast<Object*>(leaf), static_cast<Object*>(moss),
                               static_cast<Object*>(props), static_cast<Object*>(rock), static_cast<Object*>(lichen)})
            Object::DestroySingleObject(object->GetInstanceID());
        DestroyGameObjectHierarchy(*root);
    }
    const std::string forestPath = Path("forest.vexra"), propsPath = Path("props.vexra"), lichenPath = Path("lichen.vexra");
    WriteArchive(forestPath, {{"BuildPlayer-Forest.sharedAssets", &sharedBytes}, {"BuildPlayer-Forest", &sceneBytes}});
    WriteArchive(propsPath, {{"CAB-props", &propsBytes}});
    WriteArchive(lichenPath, {{"CAB-lichen", &lichenBytes}});

    AssetBundleLoadFromAsyncOperation* op = nullptr;
    // Props comes first, while the files of the leaf and the moss are not loaded yet, so its own
    // preloading can bring only the rock.
    AssetBundle* props = Load(propsPath, op);
    ASSERT_NE(props, nullptr) << S(op->GetResultMessage());
    AssetBundle* forest = Load(forestPath, op);
    ASSERT_NE(forest, nullptr) << S(op->GetResultMessage());
    AssetBundle* lichen = Load(lichenPath, op);
    ASSERT_NE(lichen, nullptr) << S(op->GetResultMessage());
    PathNamePersistentManager& manager = *GetPathNamePersistentManager();
    // Asking for an instance ID does not load the object. The null checks below establish the
    // starting point: if the leaf or the moss were already loaded here, finding them after the
    // scene load would prove nothing about the walk.
    const int32_t leafID = manager.GetInstanceIDInFile(CS(kSharedFile), 2);
    const int32_t mossID = manager.GetInstanceIDInFile(CS(kLichenFile), 2);
    const int32_t rockID = manager.GetInstanceIDInFile(CS("archive:/CAB-props/CAB-props"), 2);
    EXPECT_EQ(Object::IDToPointer(leafID), nullptr);
    EXPECT_EQ(Object::IDToPointer(mossID), nullptr);
    EXPECT_NE(Object::IDToPointer(rockID), nullptr);

    InstallAssetBundleHooks();
    LoadSceneOperation* load = GetRuntimeSceneManager().LoadSceneAsyncByNameOrIndex(CS("Forest"), -1, true, false);
    ASSERT_NE(load, nullptr);
    // A walk that did not remember what it had visited would go from leaf to moss and back without
    // end, and this wait would never return.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_FALSE(load->HasFailed());
    GameObject* root = FindGameObject("ForestRoot");
    EXPECT_NE(root, nullptr);
    Object* leaf = Object::IDToPointer(leafID);
    Object* moss = Object::IDToPointer(mossID);
    ASSERT_NE(leaf, nullptr);
    ASSERT_NE(moss, nullptr);
    EXPECT_STREQ(static_cast<TextAsset*>(leaf)->GetName(), "leaf");
    EXPECT_STREQ(static_cast<TextAsset*>(moss)->GetName(), "moss");
    load->Release();
    InstallAssetBundleHooks(false);
    GetRuntimeSceneManager().UnloadAllScenes();
    if ((root = FindGameObject("ForestRoot")) != nullptr)
        DestroyGameObjectHierarchy(*root);
    // All three bundles are unloaded before the first check, because ExpectNothingLeft wants the
    // bundle file system not mounted at all.
    UnloadAssetBundle(*forest, true);
    UnloadAssetBundle(*props, true);
    UnloadAssetBundle(*lichen, true);
    for (const char* file : {"archive:/BuildPlayer-Forest/BuildPlayer-Forest", "archive:/CAB-props/CAB-props", kLichenFile})
        ExpectNothingLeft(file);
}
}  // namespace
