#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/AssetBundles/Tests/AssetBundleTestSupport.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/AssetBundles/CachingManager.h"
#include "Runtime/AssetBundles/StreamedAssetBundleDownload.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Platform/WebConnection/Tests/LoopbackServer.h"
#include "Runtime/Platform/PlatformFolders.h"
#include "Runtime/Platform/WebConnection/WWWConnection.h"

namespace
{
// The records' loads write into the "mem:" file system or the cache of a sandbox of the test's own.
class StreamedAssetBundleDownloadTest : public FilesTest
{
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        EnterCacheSandbox(Path("sandbox"));
        m_Archive = MakeArchive();
        ASSERT_GT(m_Archive.size(), 1000u);
    }
    void TearDown() override
    {
        CleanupStreamedAssetBundleDownloads();
        LeaveCacheSandbox();
        FilesTest::TearDown();
    }

    // An archive made by the engine's writer (LZ4 chunks of 131072 bytes, the form the cache keeps,
    // so a load copies it as it is), read back as bytes.
    std::string MakeArchive()
    {
        std::string payload(200000, '\0');
        for (size_t i = 0; i < payload.size(); ++i)
            payload[i] = static_cast<char>((i * 131) >> 3);
        const std::string path = Path("streamed.bundle");
        bool written = false;
        {
            ArchiveStorageWriter writer;
            uint32_t crc = 0;
            written = writer.Open(core::string(path.c_str()), 0) && writer.BeginBlock(false, kCompressionLz4, 5, 131072) &&
                      writer.AddData(payload.data(), payload.size()) &&
                      writer.AddNode("CAB-streamed", 4, 0, payload.size()) && writer.Finish(&crc);
        }
        return written ? ReadDiskFile(path) : std::string();
    }
    const uint8_t* Bytes(size_t offset) const { return reinterpret_cast<const uint8_t*>(m_Archive.data()) + offset; }

    // What the record's load wrote into its folder's "__data".
    static std::string WrittenData(StreamedAssetBundleDownload& record)
    {
        const core::string folder = record.GetOperation()->GetDataPath();
        if (folder.empty())
            return std::string();
        FileAccessor file;
        if (!file.Open(AppendPathName(folder, "__data").c_str(), FileOpenMode::Read))
            return std::string();
        std::string out(file.Size(), 0);
        uint64_t read = 0;
        file.Read(0, out.size(), out.data(), &read);
        file.Close();
        out.resize(read);
        return out;
    }

    std::string m_Archive;
};
}  // namespace

TEST_F(StreamedAssetBundleDownloadTest, StreamsInOrderAndIsDoneOnlyAfterTheNextIntegration)
{
    const int32_t before = StreamedAssetBundleDownload::ActiveCount();
    StreamedAssetBundleDownload* record = StreamedAssetBundleDownload::Create("http://127.0.0.1/b", 1, 2, 0, false);
    EXPECT_EQ(before + 1, StreamedAssetBundleDownload::ActiveCount());
    EXPECT_TRUE(record->GetOperation()->IsStreaming());
    EXPECT_FALSE(record->IsCached());
    record->SetPriority(3);
    EXPECT_EQ(3, record->GetOperation()->GetPriority());

    record->FeedData(Bytes(0), 1000, false);
    EXPECT_FALSE(record->IsComplete());
    StreamedAssetBundleDownload::IntegrateAll();   // not complete: stays listed
    EXPECT_FALSE(record->IsDone());
    record->FeedData(Bytes(1000), m_Archive.size() - 1000, true);
    EXPECT_EQ(static_cast<int32_t>(m_Archive.size()), record->GetBytesFed());
    EXPECT_TRUE(record->IsComplete());
    EXPECT_EQ(nullptr, record->GetError());
    EXPECT_TRUE(record->HasBundle());   // the archive is open; the main thread loads it
    EXPECT_EQ(record->GetExpectedSize(), m_Archive.size());
    EXPECT_TRUE(WrittenData(*record) == m_Archive);   // every byte, in order, copied as it came
    EXPECT_FALSE(record->IsDone());   // complete within the frame: done after the next integration
    StreamedAssetBundleDownload::IntegrateAll();
    EXPECT_TRUE(record->IsDone());
    EXPECT_TRUE(record->IsIntegrated());
    EXPECT_EQ(before, StreamedAssetBundleDownload::ActiveCount());
    EXPECT_EQ(nullptr, record->GetAssetBundle());   // no preload manager here: not loaded
    record->Release();
}

TEST_F(StreamedAssetBundleDownloadTest, ACachedDownloadGetsItsVersionsFolderInTheDefaultCache)
{
    const struct
    {
        const char* url;
        uint64_t low;
        uint64_t high;
        const char* folder;   // SHA-1 of the last path component (and the version's 32 hex digits)
    } names[] = {
        {"http://127.0.0.1/bundles/bundle.vexra3d?v=7", 0, 0, "5e2056b22b3d990fa828c0cd964a5311a4489885"},
        {"https://elsewhere.test/other/dir/bundle.vexra3d", 0, 0, "5e2056b22b3d990fa828c0cd964a5311a4489885"},
        {"http://127.0.0.1/bundles/bundle.vexra3d", 1, 2, "0d5e8bdab368ce450b290fbc43c0225bc78d3713"},
    };
    for (const auto& c : names)
        EXPECT_EQ(c.folder, Cache::FolderNameForURL(c.url, c.low, c.high)) << c.url;
    EXPECT_EQ(AppendPathName(IOSGetLibraryPath(), "VexraCache/Shared/0d5e8bdab368ce450b290fbc43c0225bc78d3713"),
              Cache::FolderPathForURL("http://127.0.0.1/bundles/bundle.vexra3d", 1, 2));

    StreamedAssetBundleDownload* cached = StreamedAssetBundleDownload::Create("http://127.0.0.1/b", 1, 2, 0, true);
    StreamedAssetBundleDownload* plain = StreamedAssetBundleDownload::Create("http://127.0.0.1/b", 1, 2, 0, false);
    const core::string folder = Cache::FolderPathForURL("http://127.0.0.1/b", 1, 2);
    EXPECT_EQ(folder, cached->GetOperation()->GetCacheLocation());
    EXPECT_EQ("", plain->GetOperation()->GetCacheLocation());
    for (StreamedAssetBundleDownload* record : {cached, plain})
    {
        record->FeedData(Bytes(0), m_Archive.size(), true);
        EXPECT_EQ(nullptr, record->GetError());
        StreamedAssetBundleDownload::IntegrateAll();
    }
    // The cached one was moved into its version's folder; the other stayed in memory.
    EXPECT_TRUE(cached->IsCached());
    EXPECT_FALSE(plain->IsCached());
    EXPECT_EQ(S(cached->GetOperation()->GetDataPath()), S(folder));
    EXPECT_TRUE(ReadDiskFile(S(folder) + "/__data") == m_Archive);
    EXPECT_EQ(S(plain->GetOperation()->GetDataPath()).rfind("mem:/", 0), 0u);
    cached->Release();
    plain->Release();
}

TEST_F(StreamedAssetBundleDownloadTest, AFailedStreamStoresItsErrorIsDoneAtOnceAndIsNeverIntegrated)
{
    const char* const unusable = "Failed to decompress data for the AssetBundle 'http://127.0.0.1/b'.";
    const struct
    {
        const char* name;
        bool finishFirst;     // the operation ended (on a cut-off archive) before the record fed it
        size_t bytes;         // fed with the end
        const char* error;
    } cases[] = {
        {"fed after its end", true, 100, unusable},
        {"ended without data", false, 0, unusable},
        {"ended inside the archive", false, 0, unusable},   // half of it, below
    };
    for (const auto& c : cases)
    {
        const int32_t before = StreamedAssetBundleDownload::ActiveCount();
        StreamedAssetBundleDownload* record = StreamedAssetBundleDownload::Create("http://127.0.0.1/b", 0, 0, 0, false);
        if (c.finishFirst)
        {
            EXPECT_TRUE(record->GetOperation()->FeedStream(Bytes(0), 10));
            EXPECT_FALSE(record->GetOperation()->FinishStream());
        }
        record->FeedData(Bytes(0), std::strcmp(c.name, "ended inside the archive") == 0 ? m_Archive.size() / 2 : c.bytes, true);
        EXPECT_TRUE(record->HasFailed()) << c.name;
        EXPECT_TRUE(record->IsDone()) << c.name;
        ASSERT_NE(nullptr, record->GetError()) << c.name;
        EXPECT_STREQ(c.error, record->GetError()) << c.name;
        StreamedAssetBundleDownload::IntegrateAll();
        EXPECT_FALSE(record->IsIntegrated()) << c.name;
        EXPECT_EQ(before + 1, StreamedAssetBundleDownload::ActiveCount()) << c.name;   // the list keeps it
        record->Release();   // the downloader's: the list's stays until clean-up
    }
    CleanupStreamedAssetBundleDownloads();
    EXPECT_EQ(0, StreamedAssetBundleDownload::ActiveCount());
}

TEST_F(StreamedAssetBundleDownloadTest, WaitAndIntegrateReturnsOnceTheLastBlockIsFed)
{
    StreamedAssetBundleDownload* record = StreamedAssetBundleDownload::Create("http://127.0.0.1/b", 0, 0, 0, false);
    std::thread feeder([&] {
        for (size_t at = 0; at < m_Archive.size(); at += 10000)
        {
            const size_t length = std::min<size_t>(10000, m_Archive.size() - at);
            record->FeedData(Bytes(at), length, at + length == m_Archive.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    record->WaitAndIntegrate();
    EXPECT_TRUE(record->IsDone());
    feeder.join();
    EXPECT_EQ(nullptr, record->GetError());
    EXPECT_TRUE(WrittenData(*record) == m_Archive);
    record->Release();
}

// A download that did not complete aborts its record: the record and its load fail at once, the
// record never becomes complete, and a wait for it returns.
TEST_F(StreamedAssetBundleDownloadTest, AnAbortFailsTheRecordAndItsLoadAndEndsAWait)
{
    StreamedAssetBundleDownload* record = StreamedAssetBundleDownload::Create("http://127.0.0.1/b", 0, 0, 0, false);
    std::thread downloader([&] {
        record->FeedData(Bytes(0), 1000, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        record->Abort("Request aborted");
    });
    record->WaitAndIntegrate();
    downloader.join();
    EXPECT_TRUE(record->HasFailed());
    EXPECT_FALSE(record->IsComplete());
    EXPECT_FALSE(record->IsIntegrated());
    EXPECT_TRUE(record->IsDone());
    ASSERT_NE(nullptr, record->GetError());
    EXPECT_STREQ("Request aborted", record->GetError());
    EXPECT_TRUE(record->GetOperation()->IsDone());
    EXPECT_EQ("Request aborted", record->GetOperation()->GetError());
    // The load keeps nothing of a failed stream: no conversion, no folder, no archive.
    EXPECT_TRUE(record->GetOperation()->GetDataPath().empty());
    EXPECT_EQ(record->GetOperation()->GetArchiveStorage(), nullptr);
    EXPECT_FALSE(record->GetOperation()->FeedStream(Bytes(1000), 100));
    record->Release();
    CleanupStreamedAssetBundleDownloads();
}

namespace
{
// A script's WWW of the URL with the streamed downloads installed, and its record once the
// archive test made one (null when none came within 3 s).
struct StreamingWWW
{
    WWW* www = nullptr;
    StreamedAssetBundleDownload* record = nullptr;
    explicit StreamingWWW(const std::string& url)
    {
        CreateJobQueue(2);
        InstallStreamedAssetBundleDownloads();
        WWWSetPlatformLogSink([](const char*) {});
        www = WWW::Create(url.c_str(), nullptr, -1, HeaderMap(), false, 0, 0, 0);
        for (int i = 0; i < 3000 && record == nullptr; ++i)
        {
            record = static_cast<StreamedAssetBundleDownload*>(www->GetAssetBundleStream());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~StreamingWWW()
    {
        WWW::Dispose(www, false);
        WWWSetPlatformLogSink(nullptr);
        CleanupStreamedAssetBundleDownloads();
        DestroyJobQueue();
    }
};
class StreamedAssetBundleDownloadOverWWWTest : public StreamedAssetBundleDownloadTest
{
};
}  // namespace

TEST_F(StreamedAssetBundleDownloadOverWWWTest, AnArchiveStreamsIntoTheLoadWhileItDownloads)
{
    const std::string archive = m_Archive;
    ASSERT_GT(archive.size(), 1000u);
    // The first half, a pause until the load has it, then the rest.
    std::atomic<bool> firstHalfSeen{false};
    RawPeer peer([&](const RawPeer::Send& send) {
        const size_t half = archive.size() / 2;
        send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(archive.size()) + "\r\n\r\n" + archive.substr(0, half));
        for (int i = 0; i < 3000 && !firstHalfSeen.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        send(archive.substr(half));
    });
    StreamingWWW streaming(peer.Url("/bundle"));
    WWW* www = streaming.www;
    StreamedAssetBundleDownload* record = streaming.record;
    ASSERT_NE(nullptr, record);
    for (int i = 0; i < 3000 && record->GetBytesFed() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(www->IsDownloadingDone());   // bytes reached the load before the download's end
    EXPECT_GT(record->GetBytesFed(), 0);
    firstHalfSeen = true;
    for (int i = 0; i < 5000 && !record->IsComplete(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(record->IsComplete());
    EXPECT_TRUE(WrittenData(*record) == archive);   // every byte, in order
    EXPECT_FALSE(www->IsDone());   // until the next frame's integration
    IntegrateStreamedAssetBundleDownloads();
    EXPECT_TRUE(www->IsDone());
    EXPECT_EQ(nullptr, www->GetError());
}

TEST_F(StreamedAssetBundleDownloadOverWWWTest, CancellingMidDownloadIsDoneAtOnceAndStopsTheStream)
{
    const std::string archive = m_Archive;
    ASSERT_GT(archive.size(), 1000u);
    std::atomic<bool> release{false};
    RawPeer peer([&](const RawPeer::Send& send) {
        send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(archive.size()) + "\r\n\r\n" +
             archive.substr(0, archive.size() / 2));
        for (int i = 0; i < 3000 && !release.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    StreamingWWW streaming(peer.Url("/bundle"));
    WWW* www = streaming.www;
    StreamedAssetBundleDownload* record = streaming.record;
    ASSERT_NE(nullptr, record);
    EXPECT_FALSE(www->IsDone());
    www->Cancel();
    EXPECT_TRUE(www->IsDone());   // at once, with the stream unfinished
    ASSERT_NE(nullptr, www->GetError());
    EXPECT_STREQ("Request aborted", www->GetError());
    release = true;
    // The transfer stopped: the rest of the archive never reaches the load.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_LT(static_cast<size_t>(record->GetBytesFed()), archive.size());
}

// A download that did not end well (cancelled, cut off by the peer, answered with an error status)
// never hands its stream a complete archive, however many bytes came: the stream fails.
TEST_F(StreamedAssetBundleDownloadOverWWWTest, ACancelledOrFailedDownloadNeverCompletesItsStream)
{
    const std::string archive = m_Archive;
    ASSERT_GT(archive.size(), 1000u);
    const std::string half = archive.substr(0, archive.size() / 2);
    const std::string length = std::to_string(archive.size());
    RawPeer stalls([&](const RawPeer::Send& send) {
        send("HTTP/1.1 200 OK\r\nContent-Length: " + length + "\r\n\r\n" + half);
        for (int i = 0; i < 3000 && !stalls.Stopping(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    RawPeer closes([&](const RawPeer::Send& send) { send("HTTP/1.1 200 OK\r\nContent-Length: " + length + "\r\n\r\n" + half); });
    RawPeer notFound([&](const RawPeer::Send& send) {
        send("HTTP/1.1 404 Not Found\r\nContent-Length: " + length + "\r\n\r\n" + archive);
    });
    const struct
    {
        const char* name;
        std::string url;
        bool cancel;
    } cases[] = {
        {"cancelled", stalls.Url("/bundle"), true},
        {"cut off", closes.Url("/bundle"), false},
        {"error status", notFound.Url("/bundle"), false},
    };
    for (const auto& c : cases)
    {
        StreamingWWW streaming(c.url);
        WWW* www = streaming.www;
        StreamedAssetBundleDownload* record = streaming.record;
        ASSERT_NE(nullptr, record) << c.name;
        if (c.cancel)
            www->Cancel();
        for (int i = 0; i < 5000 && !www->IsDownloadingDone(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(www->IsDownloadingDone()) << c.name;
        IntegrateStreamedAssetBundleDownloads();
        EXPECT_FALSE(record->IsComplete()) << c.name;
        EXPECT_TRUE(record->HasFailed()) << c.name;
        EXPECT_FALSE(record->IsIntegrated()) << c.name;
        EXPECT_TRUE(www->IsDone()) << c.name;
        EXPECT_NE(nullptr, www->GetError()) << c.name;
    }
}
