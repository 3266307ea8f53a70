// Loading a bundle whose bytes arrive as a stream: the converted "__data" in a cache Temp folder or
// a "mem:" folder, the results and their texts, the cache's warnings, the CRC read back, the
// commit into the cache, and a script's WWW of a cached bundle from a loopback server to the loaded
// bundle and, after a restart of the cache, from disk. Bad streams end with a code.
#include "Runtime/AssetBundles/Tests/AssetBundleTestSupport.h"

#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/AssetBundles/CachingManager.h"
#include "Runtime/AssetBundles/StreamedAssetBundleDownload.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Tests/ArchiveTestSupport.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Platform/WebConnection/Tests/LoopbackServer.h"
#include "Runtime/Platform/WebConnection/WWWConnection.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
const char* const kStreamUrl = "http://127.0.0.1/bundles/crates.vexra3d";

uint32_t Crc(const std::string& bytes)
{
    return static_cast<uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

class StreamedBundleLoadTest : public AssetBundleFilesTest
{
protected:
    void SetUp() override
    {
        AssetBundleFilesTest::SetUp();
        m_Cache = Path("sandbox/Library/VexraCache");
        m_Nodes = {{"CAB-crates", SerializedBundleFile(), 4}, {"CAB-crates.resource", WordBytes(300000, 2), 0}};
        m_Payload = LegacyPayload(m_Nodes);
        m_Web = BuildWebArchive(m_Nodes);
    }
    void TearDown() override
    {
        for (AssetBundleLoadFromStreamAsyncOperation* op : m_Operations)
            op->Release();
        for (AssetBundle* bundle : m_Bundles)
            UnloadAssetBundle(*bundle, true);
        for (const std::string& file : m_Undeletable)
            SetUndeletable(file, false);
        CleanupStreamedAssetBundleDownloads();
        ReleasePreloadManager();
        AssetBundleFilesTest::TearDown();
    }

    // A game object with its transform, listed as "assets/crate.prefab", and the bundle object.
    static std::string SerializedBundleFile()
    {
        GameObject* gameObject = CreateGameObject("Crate");
        AssetBundle* bundle = Object::Produce<AssetBundle>();
        bundle->AddAsset(CS("assets/crate.prefab"), gameObject->GetInstanceID(), 0, 1);
        bundle->EditPreloadTable().push_back(PPtr<Object>(gameObject));
        bundle->SetAssetBundleName("crates");
        bundle->SetRuntimeCompatibility(1);
        SerializedFileWriter writer({});
        writer.AddObject(1, *bundle);
        writer.AddObject(5, *gameObject);
        writer.AddObject(6, gameObject->GetComponentAtIndex(0));
        dynamic_array<uint8_t> bytes(MemLabel::Test);
        EXPECT_TRUE(writer.WriteToMemory(bytes));
        Object::DestroySingleObject(bundle->GetInstanceID());
        DestroyGameObjectHierarchy(*gameObject);
        return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    AssetBundleLoadFromStreamAsyncOperation* NewLoad(bool threaded, bool cached, uint32_t crc = 0)
    {
        auto* op = VEXRA_NEW(AssetBundleLoadFromStreamAsyncOperation, MemLabel::File)(kStreamUrl);
        op->SetStreaming(threaded);
        op->SetCRC(crc);
        if (cached)
            op->SetCacheLocation(Cache::FolderPathForURL(kStreamUrl, 3, 4));
        m_Operations.push_back(op);
        return op;
    }
    // Feeds the bytes in pieces and finishes; the piece whose feed failed (or SIZE_MAX).
    static size_t Stream(AssetBundleLoadFromStreamAsyncOperation& op, const std::string& bytes, size_t piece, bool* finished)
    {
        size_t failedAt = SIZE_MAX;
        for (size_t at = 0; at < bytes.size() && failedAt == SIZE_MAX; at += piece)
            if (!op.FeedStream(bytes.data() + at, std::min(piece, bytes.size() - at)))
                failedAt = at / piece;
        *finished = op.FinishStream();
        return failedAt;
    }
    // The main thread's load of an opened archive; the bundle or null.
    AssetBundle* Load(AssetBundleLoadFromStreamAsyncOperation& op)
    {
        op.IntegrateMainThread();
        AssetBundle* bundle = op.GetAssetBundle();
        if (bundle != nullptr)
            m_Bundles.push_back(bundle);
        return bundle;
    }
    std::string CachedFolder() const
    {
        return m_Cache + "/Shared/" + S(Cache::FolderNameForURL(kStreamUrl, 3, 4));
    }
    size_t TempFolders() const
    {
        if (!std::filesystem::exists(m_Cache + "/Temp"))
            return 0;
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(m_Cache + "/Temp"), std::filesystem::directory_iterator()));
    }
    static std::string FirstContainerPath(AssetBundle& bundle)
    {
        return bundle.GetContainer().empty() ? std::string() : S(bundle.GetContainer()[0].first);
    }

    std::string m_Cache;
    std::vector<TestNode> m_Nodes;
    std::string m_Payload;
    std::string m_Web;
    std::vector<AssetBundleLoadFromStreamAsyncOperation*> m_Operations;
    std::vector<AssetBundle*> m_Bundles;
    std::vector<std::string> m_Undeletable;
};

// The result table of a stream, cached, on the feeding thread and threaded: the code, its exact
// text, and for the failures nothing in the cache (a Temp folder until the next start).
TEST_F(StreamedBundleLoadTest, TheResultsOfAStreamAndTheirTexts)
{
    std::string garbage(70000, 0);
    std::mt19937 rng(3);
    for (char& c : garbage)
        c = static_cast<char>(rng());
    const std::string resourcesOnly = BuildWebArchive({{"textures.resS", WordBytes(300000, 5), 0}, {"sounds.resource", WordBytes(1000, 6), 0}});
    const uint32_t right = Crc(m_Payload);
    const std::string url = kStreamUrl;
    const std::string fsAndGarbage = std::string("VexraFS", 8) + garbage;
    const std::string cutShort = m_Web.substr(0, m_Web.size() - 100);
    const struct
    {
        const char* name;
        const std::string* bytes;
        uint32_t crc;
        uint32_t code;
        std::string message;
        bool failsWhileFed;   // on the feeding thread: a feed answers false before the last piece
    } cases[] = {
        {"the right CRC", &m_Web, right, 0, "", false},
        {"no CRC", &m_Web, 0, 0, "", false},
        {"\"VexraFS\" and garbage", &fsAndGarbage, 0, 9,
         "Failed to decompress data for the AssetBundle '" + url + "'.", true},
        {"only resource nodes", &resourcesOnly, 0, 4, "The '" + url + "' file is not a valid AssetBundle.", true},
        {"a wrong CRC", &m_Web, right ^ 1, 2,
         Format("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'", right ^ 1, right, kStreamUrl).c_str(),
         false},
        {"cut short", &cutShort, 0, 9,
         "Failed to decompress data for the AssetBundle '" + url + "'.", false},
    };
    for (const bool threaded : {false, true})
    {
        for (const auto& c : cases)
        {
            const std::string name = std::string(c.name) + (threaded ? " (threaded)" : "");
            ASSERT_FALSE(std::filesystem::exists(CachedFolder())) << name;
            LogCapture capture;
            AssetBundleLoadFromStreamAsyncOperation* op = NewLoad(threaded, true, c.crc);
            bool finished = false;
            const size_t failedAt = Stream(*op, *c.bytes, 16384, &finished);
            EXPECT_EQ(op->GetResultCode(), c.code) << name;
            EXPECT_EQ(S(op->GetError()), c.message) << name;
            if (!threaded && c.failsWhileFed)
            {
                EXPECT_LT(failedAt, c.bytes->size() / 16384) << name;
            }
            if (c.code != 0)
            {
                EXPECT_FALSE(finished) << name;
                EXPECT_TRUE(op->IsDone()) << name;
                EXPECT_FALSE(std::filesystem::exists(CachedFolder())) << name;   // nothing of it in the cache
                continue;
            }
            ASSERT_TRUE(finished) << name;
            EXPECT_EQ(S(op->GetCacheLocation()), CachedFolder()) << name;
            EXPECT_EQ(S(op->GetDataPath()), CachedFolder()) << name;
            EXPECT_TRUE(std::filesystem::exists(CachedFolder() + "/__info")) << name;
            EXPECT_FALSE(std::filesystem::exists(CachedFolder() + "/__lock")) << name;
            AssetBundle* bundle = Load(*op);
            ASSERT_NE(bundle, nullptr) << name << ": " << S(op->GetError());
            EXPECT_EQ(FirstContainerPath(*bundle), "assets/crate.prefab") << name;
            EXPECT_TRUE(GetCachingManager().GetCurrentCache().IsFolderInUse(CS(CachedFolder()))) << name;
            UnloadAssetBundle(*bundle, true);
            m_Bundles.pop_back();
            EXPECT_FALSE(GetCachingManager().GetCurrentCache().IsFolderInUse(CS(CachedFolder()))) << name;
            std::filesystem::remove_all(CachedFolder());
            GetCachingManager().GetCurrentCache().RemoveFolderFromIndex(CS(CachedFolder()));
        }
    }
    for (AssetBundleLoadFromStreamAsyncOperation* op : m_Operations)
        op->Release();
    m_Operations.clear();
    // The failed downloads' Temp folders (their locks let go with their loads) go at the next start.
    EXPECT_GT(TempFolders(), 0u);
    GetCachingManager().Initialize();
    EXPECT_EQ(TempFolders(), 0u);
    GetCachingManager().GetCurrentCache().WaitUntilReady();   // its scan ends before the sandbox goes
}

// The steps of the commit into the cache, each made to fail while the bundle arrives: code 3 with
// the step's text, and nothing of the bundle in the cache.
TEST_F(StreamedBundleLoadTest, TheCommitsStepsFailWithTheirTexts)
{
    const std::string url = kStreamUrl;
    for (int step = 0; step < 3; ++step)
    {
        // A new cache scans its folder on a thread of its own and writes the folder's info file when
        // done: the step spoils that folder only after the scan.
        GetCachingManager().Initialize();
        GetCachingManager().GetCurrentCache().WaitUntilReady();
        LogCapture capture;
        AssetBundleLoadFromStreamAsyncOperation* op = NewLoad(false, true);
        // Fed until the Temp folder is there, then the step is spoiled.
        size_t at = 0;
        for (; at < m_Web.size() && op->GetDataPath().empty(); at += 16384)
            ASSERT_TRUE(op->FeedStream(m_Web.data() + at, std::min<size_t>(16384, m_Web.size() - at)));
        const std::string temp = S(op->GetDataPath());
        ASSERT_EQ(temp.rfind(m_Cache + "/Temp/", 0), 0u) << step;
        std::string message;
        if (step == 0)
        {
            std::filesystem::create_directories(temp + "/__info");   // no file can be written there
            message = "Couldn't write cache header file when caching AssetBundle '" + url + "'.";
        }
        else if (step == 1)
        {
            std::filesystem::remove_all(m_Cache + "/Shared");
            WriteDiskFile(m_Cache + "/Shared", "in the way");
            message = "Couldn't create cache folder '" + temp + "' when caching AssetBundle '" + url + "'.";
        }
        else
        {
            std::filesystem::create_directories(CachedFolder());   // another copy got there first
            message = "Couldn't move cache data '" + temp + "' into place '" + CachedFolder() + "' when caching AssetBundle '" + url + "'.";
        }
        for (; at < m_Web.size(); at += 16384)
            ASSERT_TRUE(op->FeedStream(m_Web.data() + at, std::min<size_t>(16384, m_Web.size() - at)));
        EXPECT_FALSE(op->FinishStream()) << step;
        EXPECT_EQ(op->GetResultCode(), 3u) << step;
        EXPECT_EQ(S(op->GetError()), message) << step;
        if (step == 2)
        {
            ASSERT_GE(capture.Count(), 1u);
            EXPECT_EQ(capture.Messages()[0].message,
                      "Unable to move cache folder '" + temp + "' to '" + CachedFolder() + "': destination exists");
            EXPECT_TRUE(std::filesystem::is_empty(CachedFolder()));
        }
        else
        {
            EXPECT_FALSE(std::filesystem::exists(CachedFolder() + "/__data")) << step;
        }
        std::filesystem::remove_all(m_Cache + "/Shared");
    }
}

// Preparing the cache folder fails with a warning: the bundle is then loaded from memory and not
// cached.
TEST_F(StreamedBundleLoadTest, CacheProblemsAreWarningsAndTheBundleLoadsFromMemory)
{
    const struct
    {
        const char* name;
        int problem;   // 0 no room, 1 an old copy that stays, 2 no Temp folder
        std::vector<std::string> messages;
    } cases[] = {
        {"no room in the cache", 0, {"Not enough space in cache to write file."}},
        {"an old copy that cannot be removed", 1, {"Couldn't remove existing cached file '" + CachedFolder() + "'."}},
        {"no Temp folder", 2, {"Failed to get Caching Temp directory!", "Couldn't create temporary cache directory ''!"}},
    };
    for (const auto& c : cases)
    {
        Cache& cache = GetCachingManager().GetCurrentCache();
        cache.WaitUntilReady();
        if (c.problem == 0)
            cache.SetMaximumDiskSpace(0);
        if (c.problem == 1)
        {
            std::filesystem::create_directories(CachedFolder());
            WriteDiskFile(CachedFolder() + "/__data", "old");
            if (!SetUndeletable(CachedFolder() + "/__data", true))
                continue;   // nothing can be made undeletable here
            m_Undeletable.push_back(CachedFolder() + "/__data");
        }
        if (c.problem == 2)
        {
            std::filesystem::create_directories(m_Cache);
            WriteDiskFile(m_Cache + "/Temp", "a file in the way");
        }
        LogCapture capture;
        AssetBundleLoadFromStreamAsyncOperation* op = NewLoad(false, true);
        bool finished = false;
        Stream(*op, m_Web, 16384, &finished);
        ASSERT_TRUE(finished) << c.name << ": " << S(op->GetError());
        ASSERT_EQ(capture.Count(), c.messages.size()) << c.name;
        for (size_t i = 0; i < c.messages.size(); ++i)
            EXPECT_EQ(capture.Messages()[i].message, c.messages[i]) << c.name;
        EXPECT_EQ(capture.Messages().back().mode, kLogModeWarning) << c.name;
        EXPECT_EQ(S(op->GetCacheLocation()), "") << c.name;   // not cached: no "__info", no move
        // A stream's directory is not known yet when the folder is made: the folder's own name.
        EXPECT_EQ(S(op->GetDataPath()).rfind("mem:/VexraAssetBundle", 0), 0u) << c.name;
        AssetBundle* bundle = Load(*op);
        ASSERT_NE(bundle, nullptr) << c.name;
        EXPECT_EQ(FirstContainerPath(*bundle), "assets/crate.prefab") << c.name;
        EXPECT_EQ(std::filesystem::exists(CachedFolder() + "/__info"), false) << c.name;
        UnloadAssetBundle(*bundle, true);
        m_Bundles.pop_back();
        // Back to a usable cache for the next case.
        for (const std::string& file : m_Undeletable)
            SetUndeletable(file, false);
        m_Undeletable.clear();
        std::filesystem::remove_all(CachedFolder());
        std::filesystem::remove(m_Cache + "/Temp");
        GetCachingManager().Initialize();
    }
}

// An LZMA stream is rewritten into LZ4 chunks of 131072 bytes, and with an expected CRC the CRC is
// read back from "__data" (neither the copy nor the rewrite computes one); progress is exactly 1
// once the bundle exists.
TEST_F(StreamedBundleLoadTest, TheCachedFormTheCrcReadBackAndTheProgress)
{
    AssetBundleLoadFromStreamAsyncOperation* op = NewLoad(false, true, Crc(m_Payload));
    float last = 0.0f;
    for (size_t at = 0; at < m_Web.size(); at += 16384)
    {
        ASSERT_TRUE(op->FeedStream(m_Web.data() + at, std::min<size_t>(16384, m_Web.size() - at)));
        EXPECT_GE(op->GetProgress(), last);
        last = op->GetProgress();
        EXPECT_LE(last, 0.9f);
    }
    EXPECT_EQ(op->GetArchiveSize(), m_Web.size());
    ASSERT_TRUE(op->FinishStream());
    EXPECT_FLOAT_EQ(op->GetProgress(), 0.9f);   // converted, not loaded yet
    ArchiveStorageReader* reader = VEXRA_NEW(ArchiveStorageReader, MemLabel::File)(MemLabel::File);
    ASSERT_EQ(reader->Initialize(FileEntryData(CS(CachedFolder() + "/__data")), 0), 0);
    ASSERT_GT(reader->GetBlocks().size(), 2u);
    for (size_t i = 0; i < reader->GetBlocks().size(); ++i)
    {
        EXPECT_FALSE(reader->GetBlocks()[i].IsStreamed());
        if (i + 1 < reader->GetBlocks().size())
        {
            EXPECT_EQ(reader->GetBlocks()[i].uncompressedSize, 131072u);
            EXPECT_EQ(reader->GetBlocks()[i].CompressionType(), kCompressionLz4);
        }
    }
    EXPECT_TRUE(ReadAll(*reader, 0, m_Payload.size()) == m_Payload);
    reader->ReleaseFile();
    reader->Release();
    ASSERT_NE(Load(*op), nullptr);
    EXPECT_EQ(op->GetProgress(), 1.0f);
    // After its end the stream takes nothing more and changes nothing.
    EXPECT_FALSE(op->FeedStream(m_Web.data(), 100));
    EXPECT_FALSE(op->FinishStream());
    EXPECT_EQ(op->GetResultCode(), 0u);

    // The compress flag off: one stored stream.
    GetCachingManager().SetCompressCachedBundles(false);
    AssetBundleLoadFromStreamAsyncOperation* stored = NewLoad(false, false);
    bool finished = false;
    Stream(*stored, m_Web, 65536, &finished);
    ASSERT_TRUE(finished);
    reader = VEXRA_NEW(ArchiveStorageReader, MemLabel::File)(MemLabel::File);
    ASSERT_EQ(reader->Initialize(FileEntryData(CS(S(stored->GetDataPath()) + "/__data")), 0), 0);
    ASSERT_EQ(reader->GetBlocks().size(), 1u);
    EXPECT_TRUE(reader->GetBlocks()[0].IsStreamed());
    EXPECT_EQ(reader->GetBlocks()[0].CompressionType(), kCompressionNone);
    reader->ReleaseFile();
    reader->Release();
    GetCachingManager().SetCompressCachedBundles(true);
}

// Every prefix of a bundle stream, and the stream with any one byte changed, fed in pieces of
// random sizes: each ends with a code (the complete stream with 0), none crashes (the asan preset
// runs it under the address sanitizer).
TEST_F(StreamedBundleLoadTest, EveryPrefixAndEveryByteChangedEndsWithACode)
{
    // A small bundle, so that its bytes can be tried one by one.
    const std::string small = BuildWebArchive({{"CAB-small", SerializedBundleFile(), 4}, {"CAB-small.resource", WordBytes(600, 9), 0}});
    const std::string block = BuildArchiveOfType({{"CAB-block", SerializedBundleFile(), 4}}, kCompressionLz4, 4096);
    std::mt19937 rng(11);
    LogCapture quiet;
    size_t loaded = 0, failed = 0;
    const auto run = [&](const std::string& bytes, bool cached, bool threaded) {
        AssetBundleLoadFromStreamAsyncOperation* op = VEXRA_NEW(AssetBundleLoadFromStreamAsyncOperation, MemLabel::File)(kStreamUrl);
        op->SetStreaming(threaded);
        if (cached)
            op->SetCacheLocation(Cache::FolderPathForURL(kStreamUrl, 5, 6));
        bool fed = true;
        for (size_t at = 0; at < bytes.size() && fed;)
        {
            const size_t piece = 1 + rng() % 700;
            fed = op->FeedStream(bytes.data() + at, std::min(piece, bytes.size() - at));
            at += piece;
        }
        const bool finished = fed && op->FinishStream();
        if (finished)
        {
            op->IntegrateMainThread();
            if (AssetBundle* bundle = op->GetAssetBundle())
            {
                UnloadAssetBundle(*bundle, true);
                ++loaded;
            }
        }
        else
        {
            EXPECT_NE(op->GetResultCode(), 0u);
            ++failed;
        }
        op->Release();
    };
    // Every prefix and every byte of the "VexraWeb" stream; of the block archive (LZ4 chunks, copied
    // as they are) every fourth prefix and every third byte, to keep the sanitizer runs short.
    for (const std::string* source : {&small, &block})
    {
        const size_t prefixStep = source == &small ? 1 : 4, byteStep = source == &small ? 1 : 3;
        for (size_t length = 0; length < source->size(); length += prefixStep)
            run(source->substr(0, length), length % 7 == 0, length % 29 == 0);
        for (size_t at = 0; at < source->size(); at += byteStep)
        {
            std::string changed = *source;
            changed[at] = static_cast<char>(changed[at] ^ (1 + rng() % 255));
            run(changed, at % 5 == 0, at % 31 == 0);
        }
        run(*source, true, false);
    }
    EXPECT_GT(failed, small.size());
    EXPECT_GT(loaded, 0u);
}

// The engine's WWW (WWW::Create; the scripts' WWW asks for no caching) of the "VexraWeb" bundle on a
// loopback server, cached, with a version hash and the right CRC: the bundle loads with its
// container; its cache folder holds "__data" (LZ4 chunks of 131072 bytes) and "__info"; after a
// restart the scan indexes the folder with the size of its files and its info file's time, and a
// second request of the same URL and version loads it from disk without a download. The stream is
// packed by xz (Tools/setup.sh installs it): without it the test fails.
TEST_F(StreamedBundleLoadTest, TheEnginesWWWOfACachedBundleLoadsItAndLaterFromDisk)
{
    WriteDiskFile(Path("payload"), m_Payload);
    ASSERT_EQ(std::system(("xz --format=lzma -k -c " + Path("payload") + " > " + Path("payload.lzma")).c_str()), 0)
        << "xz (Debian's xz-utils, which Tools/setup.sh installs) did not pack the payload";
    const std::string stream = ReadDiskFile(Path("payload.lzma"));
    const std::string web = LegacyStreamHeader("VexraWeb", static_cast<uint32_t>(stream.size()), static_cast<uint32_t>(m_Payload.size())) + stream;
    std::atomic<int> requests{0};
    LoopbackServer server;
    server.server().Get("/bundles/crates.vexra3d", [&](const httplib::Request&, httplib::Response& response) {
        ++requests;
        response.set_content(web, "application/octet-stream");
    });
    server.Start();
    const std::string url = server.Url("/bundles/crates.vexra3d");
    const uint64_t low = 0x1122334455667788ull, high = 0x99AABBCCDDEEFF00ull;
    const uint32_t crc = Crc(m_Payload);

    CreateJobQueue(2);
    InstallStreamedAssetBundleDownloads();
    WWWSetPlatformLogSink([](const char*) {});
    GetPreloadManager();
    // The player loop's two stages, frame after frame, until the bundle exists (or 10 s went by).
    const auto loadedBundle = [&](WWW* www) -> AssetBundle* {
        for (int frame = 0; frame < 10000; ++frame)
        {
            IntegrateStreamedAssetBundleDownloads();
            GetPreloadManager().UpdatePreloading();
            auto* record = static_cast<StreamedAssetBundleDownload*>(www->GetAssetBundleStream());
            if (www->IsDone() && (record == nullptr || record->HasFailed() || record->GetAssetBundle() != nullptr))
                return record != nullptr ? record->GetAssetBundle() : nullptr;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return nullptr;
    };

    WWW* www = WWW::Create(url.c_str(), nullptr, -1, HeaderMap(), true, low, high, crc);
    AssetBundle* bundle = loadedBundle(www);
    ASSERT_NE(bundle, nullptr) << (www->GetError() != nullptr ? www->GetError() : "");
    EXPECT_EQ(www->GetError(), nullptr);
    EXPECT_TRUE(www->IsCached());
    EXPECT_EQ(www->GetType(), 1);
    EXPECT_EQ(requests.load(), 1);
    EXPECT_EQ(FirstContainerPath(*bundle), "assets/crate.prefab");
    const std::string folder = m_Cache + "/Shared/" + S(Cache::FolderNameForURL(CS(url), low, high));
    EXPECT_EQ(std::filesystem::path(folder).parent_path().string(), Path("sandbox/Library/VexraCache/Shared"));
    ASSERT_TRUE(std::filesystem::exists(folder + "/__data"));
    ASSERT_TRUE(std::filesystem::exists(folder + "/__info"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/__lock"));
    {
        ArchiveStorageReader* reader = VEXRA_NEW(ArchiveStorageReader, MemLabel::File)(MemLabel::File);
        ASSERT_EQ(reader->Initialize(FileEntryData(CS(folder + "/__data")), 0), 0);
        ASSERT_GT(reader->GetBlocks().size(), 1u);
        for (size_t i = 0; i + 1 < reader->GetBlocks().size(); ++i)
        {
            EXPECT_EQ(reader->GetBlocks()[i].uncompressedSize, 131072u);
            EXPECT_EQ(reader->GetBlocks()[i].CompressionType(), kCompressionLz4);
        }
        reader->ReleaseFile();
        reader->Release();
    }
    UnloadAssetBundle(*bundle, true);
    WWW::Dispose(www, false);
    CleanupStreamedAssetBundleDownloads();

    // The next start: the scan finds the folder with its files' size and its info file's time.
    int64_t infoTime = 0;
    ASSERT_TRUE(ReadFolderInfo(CS(folder), &infoTime, nullptr));
    GetCachingManager().Initialize();
    Cache& cache = GetCachingManager().GetCurrentCache();
    cache.WaitUntilReady();
    const dynamic_array<CachedFolderEntry> index = cache.GetIndex();
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(S(index[0].path), folder);
    EXPECT_EQ(index[0].size, static_cast<int64_t>(std::filesystem::file_size(folder + "/__data") + std::filesystem::file_size(folder + "/__info")));
    EXPECT_EQ(index[0].time, infoTime);

    // The same URL and version again: served from the folder, no request reaches the server.
    InstallStreamedAssetBundleDownloads();
    WWW* again = WWW::Create(url.c_str(), nullptr, -1, HeaderMap(), true, low, high, crc);
    EXPECT_EQ(again->GetType(), 2);
    bundle = loadedBundle(again);
    ASSERT_NE(bundle, nullptr) << (again->GetError() != nullptr ? again->GetError() : "");
    EXPECT_EQ(requests.load(), 1);
    EXPECT_EQ(FirstContainerPath(*bundle), "assets/crate.prefab");
    EXPECT_TRUE(cache.IsFolderInUse(CS(folder)));
    UnloadAssetBundle(*bundle, true);
    EXPECT_FALSE(cache.IsFolderInUse(CS(folder)));
    WWW::Dispose(again, false);
    // Another version is not in the cache: downloaded.
    WWW* other = WWW::Create(url.c_str(), nullptr, -1, HeaderMap(), true, low + 1, high, crc);
    EXPECT_EQ(other->GetType(), 1);
    bundle = loadedBundle(other);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(requests.load(), 2);
    UnloadAssetBundle(*bundle, true);
    WWW::Dispose(other, false);
    WWWSetPlatformLogSink(nullptr);
    CleanupStreamedAssetBundleDownloads();
    DestroyJobQueue();
}
}  // namespace
