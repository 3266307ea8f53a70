/*
 * Drives StreamedAssetBundleDownload by hand: each test creates records, feeds them bytes of one
 * shared archive image and checks when they count as complete, done or integrated. The first
 * follows a normal stream, the second two ways of failing, the third a wait while another thread
 * feeds. The number of active records is shared by the process, so the first two tests take a
 * starting value to compare with.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Files/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Files/AssetBundles/StreamedAssetBundleDownload.h"

namespace
{
std::vector<uint8_t> Received(const StreamedAssetBundleDownload& record)
{
    return record.GetOperation()->GetReceivedBytes();
}

// The explicit length keeps the zero bytes, at the first of which a plain C string would end after
// 7 characters. The whole image is 12 + 3000 + 3000 = 6012 bytes.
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
    // The list has let go of the record, yet the test's own reference keeps it readable until
    // Release.
    EXPECT_EQ(before, StreamedAssetBundleDownload::ActiveCount());
    EXPECT_EQ(nullptr, record->GetAssetBundle());
    record->Release();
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
        // Taken anew for each case, because the failed record of the previous case is still
        // listed: if the first case starts at 0, the second starts at 1.
        const int32_t before = StreamedAssetBundleDownload::ActiveCount();
        StreamedAssetBundleDownload* record = StreamedAssetBundleDownload::Create("http://127.0.0.1/b", 0, 0, 0, false);
        if (c.finishFirst)
        {
            // Ends the operation directly, without the record, so that the record's own feed below
            // comes too late.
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
    // Clean-up drops the failed records that integration left in the list, so the count is
    // compared with 0 and not with a starting value.
    CleanupStreamedAssetBundleDownloads();
    EXPECT_EQ(0, StreamedAssetBundleDownload::ActiveCount());
}

TEST(StreamedAssetBundleDownload, WaitAndIntegrateReturnsOnceTheLastBlockIsFed)
{
    StreamedAssetBundleDownload* record = StreamedAssetBundleDownload::Create("http://127.0.0.1/b", 0, 0, 0, false);
    std::thread feeder([&] {
        for (size_t at = 0; at < kArchive.size(); at += 1000)
        {
            // The 6012 bytes go out as six blocks of 1000 and one of 12; only that last one
            // carries the end flag, as 6000 + 12 equals the size.
            const size_t length = std::min<size_t>(1000, kArchive.size() - at);
            record->FeedData(Bytes(at), length, at + length == kArchive.size());
            // The pause makes it likely that the main thread is already waiting while blocks still
            // arrive.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    record->WaitAndIntegrate();
    EXPECT_TRUE(record->IsDone());
    // The wait can return while the feeder is still finishing its last round, so the thread is
    // joined before the record is compared and released.
    feeder.join();
    EXPECT_EQ(std::vector<uint8_t>(Bytes(0), Bytes(kArchive.size())), Received(*record));
    record->Release();
}
