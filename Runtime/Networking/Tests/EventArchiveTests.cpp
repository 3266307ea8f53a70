// Event groups on disk, the archive scan and bound, and the dispatcher's number rules.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Networking/CloudWebService/DispatchRules.h"
#include "Runtime/Networking/CloudWebService/EventArchive.h"

using namespace VexraEngine::CloudWebService;
namespace fs = std::filesystem;

namespace
{
// Copies by length, not up to a terminator, so a stray zero byte in a loaded text still makes a
// comparison fail.
std::string ArchiveText(const core::string& s) { return std::string(s.data(), s.size()); }

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison and not as an exception. Binary mode keeps the line ends exactly as they are on disk.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The parent folder has to exist, because the stream creates files but not folders, and a failed
// open is silent here.
void WriteAll(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

class EventArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The file system is shared by the whole process: whichever test comes first creates it,
        // and TearDown leaves it for the next.
        if (GetFileSystem() == nullptr)
            CreateFileSystem();
        // The process id keeps test processes that run side by side apart. Tests within one
        // process share the path, so it is emptied before each use.
        m_Root = fs::path(testing::TempDir()) / ("vexra-archive-" + std::to_string(getpid()));
        fs::remove_all(m_Root);
        fs::create_directories(m_Root);
        m_Archive = core::string(m_Root.string().c_str());
    }
    void TearDown() override { fs::remove_all(m_Root); }

    // Builds the group in memory only. The folder name is not set here, so the tests read it only
    // after SaveEventGroup has succeeded.
    EventGroup NewGroup(uint64_t id, std::initializer_list<const char*> records, const char* tag = "")
    {
        EventGroup group;
        group.archiveFolder = m_Archive;
        group.header = "{\"appid\":\"app\"}";
        group.tag = tag;
        group.id = id;
        for (const char* record : records)
        {
            StoredEvent& event = group.events.emplace_back();
            event.text = record;
            event.flags = 0;
        }
        // A new group has nothing on disk, so both its events and its header are marked as
        // unsaved. A successful save lowers the dirty flag again, which the first test checks.
        group.dirty = group.headerDirty = true;
        return group;
    }

    fs::path m_Root;
    core::string m_Archive;
};
}  // namespace

TEST_F(EventArchiveTest, SavedGroupLoadsBackAndInterruptedSendRewritesOnlyTheRest)
{
    EventGroup group = NewGroup(170000000000001ull, {"{\"a\":1}", "{\"b\":2}", "{\"c\":3}"}, "2");
    // One record with non-zero flags among two with zero shows both line forms: flags 3 puts "(3)"
    // in front of the record, zero flags put nothing.
    group.events[1].flags = 3;
    ASSERT_TRUE(SaveEventGroup(group));
    EXPECT_FALSE(group.dirty);
    const fs::path folder = m_Root / ArchiveText(group.folderName);
    EXPECT_EQ(ReadAll(folder / "e"), "{\"a\":1}\n(3){\"b\":2}\n{\"c\":3}\n");
    EXPECT_EQ(ReadAll(folder / "s"), "{\"appid\":\"app\"}");
    EXPECT_EQ(ReadAll(folder / "g"), "2");

    // Imitates a send that got through two of the three records before it stopped. The event file
    // has to shrink from 27 bytes to the 8 of the last line.
    group.events.erase(group.events.begin(), group.events.begin() + 2);
    ASSERT_TRUE(SaveEventGroupEvents(group));
    EXPECT_EQ(ReadAll(folder / "e"), "{\"c\":3}\n");  // no stale tail

    EventGroup loaded;
    // The load gets only the archive path and the folder name, so everything compared below has
    // come back from disk.
    ASSERT_TRUE(LoadEventGroup(m_Archive, group.folderName, loaded));
    EXPECT_EQ(loaded.id, 170000000000001ull);
    EXPECT_EQ(ArchiveText(loaded.header), "{\"appid\":\"app\"}");
    EXPECT_EQ(ArchiveText(loaded.tag), "2");
    ASSERT_EQ(loaded.events.size(), 1u);
    EXPECT_EQ(ArchiveText(loaded.events[0].text), "{\"c\":3}");
}

TEST_F(EventArchiveTest, HostileFolderContentsAreRefusedOrSkipped)
{
    // A header past its bound is not taken; the bad event lines are skipped and the rest loads.
    const fs::path folder = m_Root / "170000000000002.0badf00d";
    fs::create_directories(folder);
    // Four lines: a good one, a JSON text that is cut off, bytes that are not valid UTF-8, and a
    // good one. The second and third are skipped, and the fourth shows that loading goes on after
    // a bad line.
    WriteAll(folder / "e", "{\"ok\":1}\n{\"bad\":\n\xff\xfe\n{\"ok\":2}\n");
    // One byte past the bound, 16385 against 16384, so an off-by-one in the check would show. The
    // load still succeeds, only with an empty header.
    WriteAll(folder / "s", std::string(kMaxSessionHeaderBytes + 1, 'h'));
    EventGroup group;
    LogCapture log;
    ASSERT_TRUE(LoadEventGroup(m_Archive, core::string("170000000000002.0badf00d"), group));
    EXPECT_TRUE(log.Contains("Archived event file '" + (folder / "s").string() + "' is 16385 bytes, over the limit of 16384; ignored"));
    EXPECT_TRUE(log.Contains("Skipped 2 invalid stored event lines in '" + folder.string() + "'"));
    EXPECT_TRUE(group.header.empty());
    EXPECT_EQ(group.events.size(), 2u);
    EXPECT_EQ(group.skippedLines, 2u);

    // Names not of the group form are never read or deleted, even when they lead elsewhere.
    const fs::path outside = m_Root / "outside";
    // This folder sits beside the archive and holds a valid event file, so joining the archive
    // path with "../outside" would find something to load. Only the check of the name makes the
    // calls below fail.
    fs::create_directories(outside);
    WriteAll(outside / "e", "{\"x\":1}\n");
    const fs::path archive = m_Root / "ArchivedEvents";
    fs::create_directories(archive / "notagroup");
    const core::string archivePath(archive.string().c_str());
    // The last name begins in the right form and then climbs out, so a check of only the front of
    // a name would let it through.
    for (const char* name : {"../outside", "notagroup", "..", "1.0badf00d/../../outside"})
    {
        EXPECT_FALSE(LoadEventGroup(archivePath, core::string(name), group)) << name;
        EXPECT_FALSE(DeleteEventGroupFolder(archivePath, core::string(name))) << name;
    }
    // A refused delete could still have removed something before it returned false, so the disk is
    // checked as well.
    EXPECT_TRUE(fs::exists(outside / "e"));
    EXPECT_TRUE(fs::exists(archive / "notagroup"));
    EXPECT_TRUE(ListArchivedGroups(archivePath).empty());
}

TEST_F(EventArchiveTest, ScanSendsOldestFirstAndDeletesExpiredMarkedAndUnreadableFolders)
{
    // A group id is a time in seconds multiplied by 100000. With the limit of 50 seconds used
    // below, the group from now - 100 is too old, while those from now - 10 and now - 5 are not.
    const uint64_t now = 1700000000;
    EventGroup expired = NewGroup((now - 100) * 100000, {"{\"old\":1}"});
    EventGroup marked = NewGroup((now - 10) * 100000, {"{\"marked\":1}"});
    EventGroup future = NewGroup((now + 1000) * 100000, {"{\"future\":1}"});
    EventGroup fresh = NewGroup((now - 5) * 100000, {"{\"fresh\":1}"});
    for (EventGroup* group : {&expired, &marked, &future, &fresh})
        ASSERT_TRUE(SaveEventGroup(*group));
    // The marked group is only 10 seconds old, so the marker is the sole reason for it to go.
    ASSERT_TRUE(WriteDeleteMarker(m_Archive, marked.folderName));
    // The id divided by 100000 is 1699999980, which is now - 20. That is inside the limit, so this
    // folder goes because it has no content and not because of its age.
    const fs::path empty = m_Root / "169999998000009.00000000";  // neither "e" nor "s"
    fs::create_directories(empty);
    fs::create_directories(m_Root / "foreign");

    std::map<core::string, int32_t> failed;
    uint32_t dropped = 0;
    EventGroup next;
    // An empty folder name says that no group is being filled, so nothing ends the scan early.
    ASSERT_TRUE(FindNextArchivedGroup(m_Archive, core::string(), now, 50, failed, next, dropped));
    EXPECT_EQ(ArchiveText(next.events[0].text), "{\"fresh\":1}");
    // Three folders are gone by now but the count is 1: deleting a folder does not by itself count
    // as a dropped group.
    EXPECT_EQ(dropped, 1u);
    EXPECT_FALSE(fs::exists(m_Root / ArchiveText(expired.folderName)));
    EXPECT_FALSE(fs::exists(m_Root / ArchiveText(marked.folderName)));
    EXPECT_FALSE(fs::exists(empty));
    EXPECT_TRUE(fs::exists(m_Root / "foreign"));
    EXPECT_TRUE(failed.empty());

    // The folder of the group being filled ends the scan; a future time never expires.
    EXPECT_FALSE(FindNextArchivedGroup(m_Archive, fresh.folderName, now, 50, failed, next, dropped));
    // With the fresh group gone, the future one is the oldest left, so the next scan can reach it.
    ASSERT_TRUE(DeleteEventGroupFolder(m_Archive, fresh.folderName));
    ASSERT_TRUE(FindNextArchivedGroup(m_Archive, core::string(), now, 50, failed, next, dropped));
    EXPECT_EQ(ArchiveText(next.events[0].text), "{\"future\":1}");
    // Two more scans have dropped nothing and the value is still 1, so a scan does not reset the
    // caller's counter.
    EXPECT_EQ(dropped, 1u);
}

TEST_F(EventArchiveTest, ArchiveIsBoundedByGroupsAndBytesOldestFirst)
{
    std::vector<EventGroup> groups;
    for (uint64_t i = 1; i <= 6; ++i)
    {
        groups.push_back(NewGroup(i * 100000, {"{\"payload\":\"0123456789012345678901234567890123456789\"}"}));
        ASSERT_TRUE(SaveEventGroup(groups.back()));
    }
    LogCapture log;
    // The group being filled is the oldest, so the trim has to pass over it. Of ids 1 to 6 (times
    // 100000), 2 and 3 go, and 1, 4, 5 and 6 stay. The byte bound of 0 means no bound.
    EXPECT_EQ(TrimEventArchive(m_Archive, groups[0].folderName, 4, 0), 2u);
    EXPECT_TRUE(log.Contains("Event archive over its bound: dropped the 2 oldest groups"));
    std::vector<ArchivedGroupEntry> left = ListArchivedGroups(m_Archive);
    ASSERT_EQ(left.size(), 4u);
    EXPECT_EQ(left[0].id, 1u * 100000);  // the live group stays
    EXPECT_EQ(left[1].id, 4u * 100000);

    // All groups hold the same payload and header, so the size of one serves as the unit: room for
    // two makes the trim drop two of the four. No group is named as being filled now, so the
    // oldest can go too.
    const uint64_t oneGroup = left[1].bytes;
    EXPECT_EQ(TrimEventArchive(m_Archive, core::string(), 0, oneGroup * 2), 2u);
    left = ListArchivedGroups(m_Archive);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].id, 5u * 100000);
    // With both bounds 0 nothing is limited, and the two groups left are not touched.
    EXPECT_EQ(TrimEventArchive(m_Archive, core::string(), 0, 0), 0u);
}

TEST(DispatchRules, ClientErrorsDropTheBatchOtherFailuresRetry)
{
    // The rows sit on both sides of each edge: 399 and 500 retry, 400 and 499 do not. kDone thus
    // stands for a success as well as for a batch that is given up.
    const struct
    {
        bool failed;
        int32_t status;
        BatchVerdict verdict;
    } cases[] = {
        {false, 200, BatchVerdict::kDone}, {true, 400, BatchVerdict::kDone},  {true, 404, BatchVerdict::kDone},
        {true, 499, BatchVerdict::kDone},  {true, 500, BatchVerdict::kRetry}, {true, 0, BatchVerdict::kRetry},
        {true, 399, BatchVerdict::kRetry}, {true, 503, BatchVerdict::kRetry},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JudgeBatchResponse(c.failed, c.status), c.verdict) << c.status;
}

TEST(DispatchRules, RetryWaitsAndContinuousPause)
{
    const std::vector<uint32_t> waits(std::begin(kDefaultRetryWaits), std::end(kDefaultRetryWaits));
    uint64_t index = 0;
    std::vector<uint32_t> seen;
    // The call moves the index on by reference and has to stop at the end of the list, so further
    // failures repeat the last wait of 300.
    for (int failure = 0; failure < 7; ++failure)
        seen.push_back(NextRetryWait(index, waits));
    EXPECT_EQ(seen, (std::vector<uint32_t>{2, 30, 60, 120, 300, 300, 300}));
    index = 0;
    // With an empty list there is nothing to index, so a fixed fallback wait is returned.
    EXPECT_EQ(NextRetryWait(index, {}), kRetryWaitWithoutList);

    DispatcherConfig config;
    uint32_t count = 0;
    for (int batch = 1; batch <= 20; ++batch)
        EXPECT_EQ(CountContinuousRequest(count, config), 0u) << batch;
    // The first 20 requests in a row run without a pause and the 21st asks for 60. The counter
    // then starts over with that request as its first, hence the 1 below.
    EXPECT_EQ(CountContinuousRequest(count, config), 60u);
    EXPECT_EQ(count, 1u);
    // A maximum of 0 turns the pause off, so even 100 requests in a row never get one.
    config.maxContinuousRequests = 0;
    for (int batch = 0; batch < 100; ++batch)
        EXPECT_EQ(CountContinuousRequest(count, config), 0u);
}
