#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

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
std::vector<uint8_t> Received(const StreamedAssetBundleDownload& record)
{
    return record.GetOperation()->GetReceivedBytes();
}

const std::string kArchive = std::string("VexraFS\0\0\0\0\x07", 12) + std::string(3000, 'a') + std::string(3000, 'b');
const uint8_t* Bytes(size_t offset)
{
    return reinterpret_cast<const uint8_t*>(kArchive.data()) + offset;
}
}  // namespace

TEST(StreamedAssetBundleDownload, StreamsInOrderAndIsDoneOnlyAfterTheNextIntegration)
{
    const int32_t before = StreamedAssetBundleDownload::ActiveCount();
    StreamedAssetBundleDownload* record = StreamedAssetBundleDownload::Create("http://127.0.0.1/b", 1, 2, 77, true);
    EXPECT_EQ(before + 1, StreamedAssetBundleDownload::ActiveCount());
    EXPECT_EQ(77u, record->GetOperation()->GetCRC());
    EXPECT_TRUE(record->GetOperation()->IsStreaming());
    EXPECT_TRUE(record->IsCached());
    record->SetPriority(3);
    EXPECT_EQ(3, record->GetOperation()->GetPriority());

    record->FeedData(Bytes(0), 1000, false);
    EXPECT_EQ(std::vector<uint8_t>(Bytes(0), Bytes(1000)), Received(*record));   // before the end
    EXPECT_FALSE(record->IsComplete());
    StreamedAssetBundleDownload::IntegrateAll();   // not complete: stays listed
    EXPECT_FALSE(record->IsDone());
    record->FeedData(Bytes(1000), kArchive.size() - 1000, true);
    EXPECT_EQ(std::vector<uint8_t>(Bytes(0), Bytes(kArchive.size())), Received(*record));
    EXPECT_EQ(static_cast<int32_t>(kArchive.size()), record->GetBytesFed());
    EXPECT_TRUE(record->IsComplete());
    EXPECT_FALSE(record->IsDone());   // complete within the frame: done after the next integration
    EXPECT_EQ(nullptr, record->GetError());
    StreamedAssetBundleDownload::IntegrateAll();
    EXPECT_TRUE(record->IsDone());
    EXPECT_TRUE(record->IsIntegrated());
    EXPECT_EQ(before, StreamedAssetBundleDownload::ActiveCount());
    EXPECT_EQ(nullptr, record->GetAssetBundle());
    record->Release();
}

TEST(StreamedAssetBundleDownload, ACachedDownloadGetsItsVersionsFolderInTheDefaultCache)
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
    EXPECT_EQ(Cache::FolderPathForURL("http://127.0.0.1/b", 1, 2), cached->GetOperation()->GetCacheLocation());
    EXPECT_EQ("", plain->GetOperation()->GetCacheLocation());
    for (StreamedAssetBundleDownload* record : {cached, plain})
    {
        record->FeedData(Bytes(0), kArchive.size(), true);
        StreamedAssetBundleDownload::IntegrateAll();
        record->Release();
    }
}

TEST(StreamedAssetBundleDownload, AFailedStreamStoresItsErrorIsDoneAtOnceAndIsNeverIntegrated)
{
    const struct
    {
        const char* name;
        bool finishFirst;     // the operation ended before the record fed it
        size_t bytes;         // fed with the end
        const char* error;
    } cases[] = {
        {"fed after its end", true, 100, "The asset bundle stream was fed after its end."},
        {"ended without data", false, 0, "The asset bundle stream ended before any data."},
    };
    for (const auto& c : cases)
    {
        const int32_t before = StreamedAssetBundleDownload::ActiveCount();
        StreamedAssetBundleDownload* record = StreamedAssetBundleDownload::Create("http://127.0.0.1/b", 0, 0, 0, false);
        if (c.finishFirst)
        {
            record->GetOperation()->FeedStream(Bytes(0), 10);
            record->GetOperation()->FinishStream();
        }
        record->FeedData(Bytes(0), c.bytes, true);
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

TEST(StreamedAssetBundleDownload, WaitAndIntegrateReturnsOnceTheLastBlockIsFed)
{
    StreamedAssetBundleDownload* record = StreamedAssetBundleDownload::Create("http://127.0.0.1/b", 0, 0, 0, false);
    std::thread feeder([&] {
        for (size_t at = 0; at < kArchive.size(); at += 1000)
        {
            const size_t length = std::min<size_t>(1000, kArchive.size() - at);
            record->FeedData(Bytes(at), length, at + length == kArchive.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    record->WaitAndIntegrate();
    EXPECT_TRUE(record->IsDone());
    feeder.join();
    EXPECT_EQ(std::vector<uint8_t>(Bytes(0), Bytes(kArchive.size())), Received(*record));
    record->Release();
}

// A download that did not complete aborts its record: the record and its load fail at once, the
// record never becomes complete, and a wait for it returns.
TEST(StreamedAssetBundleDownload, AnAbortFailsTheRecordAndItsLoadAndEndsAWait)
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
    EXPECT_TRUE(Received(*record).empty());   // the load keeps nothing of a failed stream
    record->Release();
    CleanupStreamedAssetBundleDownloads();
}

namespace
{
// An archive made by the engine's writer, read back as bytes.
std::string MakeArchive()
{
    std::string payload(200000, '\0');
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<char>((i * 131) >> 3);
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("streamed-download-" + std::to_string(::getpid()) + ".bundle");
    CreateFileSystem();
    bool written = false;
    {
        ArchiveStorageWriter writer;   // closes its file while the file system exists
        uint32_t crc = 0;
        written = writer.Open(core::string(path.string().c_str()), 0) && writer.BeginBlock(false, kCompressionLz4, 5, 131072) &&
                  writer.AddData(payload.data(), payload.size()) &&
                  writer.AddNode("CAB-streamed", 4, 0, payload.size()) && writer.Finish(&crc);
    }
    DestroyFileSystem();
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return written ? bytes : std::string();
}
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
}  // namespace

TEST(StreamedAssetBundleDownloadOverWWW, AnArchiveStreamsIntoTheLoadWhileItDownloads)
{
    const std::string archive = MakeArchive();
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
    for (int i = 0; i < 3000 && record->GetOperation()->GetReceivedBytes().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(www->IsDownloadingDone());   // bytes reached the load before the download's end
    EXPECT_FALSE(record->GetOperation()->GetReceivedBytes().empty());
    firstHalfSeen = true;
    for (int i = 0; i < 5000 && !record->IsComplete(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(record->IsComplete());
    const std::vector<uint8_t> received = record->GetOperation()->GetReceivedBytes();
    EXPECT_TRUE(std::string(received.begin(), received.end()) == archive);   // every byte, in order
    EXPECT_FALSE(www->IsDone());   // until the next frame's integration
    IntegrateStreamedAssetBundleDownloads();
    EXPECT_TRUE(www->IsDone());
    EXPECT_EQ(nullptr, www->GetError());
}

TEST(StreamedAssetBundleDownloadOverWWW, CancellingMidDownloadIsDoneAtOnceAndStopsTheStream)
{
    const std::string archive = MakeArchive();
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
    EXPECT_LT(static_cast<size_t>(record->GetOperation()->GetReceivedBytes().size()), archive.size());
}

// A download that did not end well (cancelled, cut off by the peer, answered with an error status)
// never hands its stream a complete archive, however many bytes came: the stream fails.
TEST(StreamedAssetBundleDownloadOverWWW, ACancelledOrFailedDownloadNeverCompletesItsStream)
{
    const std::string archive = MakeArchive();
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
