// The asset-bundle cache: folder and cache info files, the index the start-up scan builds,
// expiry, eviction and what it never takes, the Temp area and moving a download into place.
#include "Runtime/AssetBundles/Tests/AssetBundleTestSupport.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <set>

#include "Runtime/AssetBundles/CachingManager.h"
#include "Runtime/AssetBundles/ProceduralCacheHost.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/File.h"

bool SetUndeletable(const std::string& file, bool undeletable)
{
    // The flag's ioctl numbers and bit, as the kernel's file-system header gives them.
    constexpr unsigned long kGetFlags = 0x80086601ul;
    constexpr unsigned long kSetFlags = 0x40086602ul;
    constexpr long kImmutable = 0x10;
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd >= 0)
    {
        long flags = 0;
        bool done = ::ioctl(fd, kGetFlags, &flags) == 0;
        if (done)
        {
            flags = undeletable ? (flags | kImmutable) : (flags & ~kImmutable);
            done = ::ioctl(fd, kSetFlags, &flags) == 0;
        }
        ::close(fd);
        if (done)
            return true;
    }
    if (::geteuid() == 0)
        return false;
    const std::string folder = std::filesystem::path(file).parent_path().string();
    return ::chmod(folder.c_str(), undeletable ? 0555 : 0755) == 0;
}

namespace
{
int64_t Now()
{
    return static_cast<int64_t>(std::time(nullptr));
}

class AssetBundleCacheTest : public FilesTest
{
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        EnterCacheSandbox(Path("sandbox"));
        m_Shared = Path("sandbox/Library/VexraCache/Shared");
        std::filesystem::create_directories(m_Shared);
    }
    void TearDown() override
    {
        for (const std::string& file : m_Undeletable)
            SetUndeletable(file, false);
        LeaveCacheSandbox();
        FilesTest::TearDown();
    }

    // A cached folder with a "__data" of the size and an "__info" of the text (none when null).
    std::string MakeFolder(const std::string& name, size_t dataSize, const char* info)
    {
        const std::string folder = m_Shared + "/" + name;
        std::filesystem::create_directories(folder);
        WriteDiskFile(folder + "/__data", std::string(dataSize, 'd'));
        if (info != nullptr)
            WriteDiskFile(folder + "/__info", info);
        return folder;
    }
    static std::string InfoText(int64_t time)
    {
        return "-1\n" + std::to_string(time) + "\n1\n__data\n";
    }
    // A restart of the cache, its scan waited for.
    Cache& Restart()
    {
        GetCachingManager().Initialize();
        Cache& cache = GetCachingManager().GetCurrentCache();
        cache.WaitUntilReady();
        return cache;
    }
    static std::vector<std::string> IndexedNames(Cache& cache)
    {
        std::vector<std::string> names;
        for (const CachedFolderEntry& entry : cache.GetIndex())
            names.push_back(std::filesystem::path(S(entry.path)).filename().string());
        return names;
    }
    void MakeUndeletable(const std::string& file)
    {
        if (!SetUndeletable(file, true))
            GTEST_SKIP() << "no file here can be made undeletable";
        m_Undeletable.push_back(file);
    }

    std::string m_Shared;
    std::vector<std::string> m_Undeletable;
};

// Folder info files as the readers take them. Times are 64-bit decimals (one after 2038 reads
// back exactly); a file that is malformed, lists more names than it holds or names a file outside
// its folder gives the index time 0, its names never used.
TEST_F(AssetBundleCacheTest, FolderInfoFilesReadAsTheFormatSays)
{
    const int64_t recent = Now() - 1000;
    const std::string t = std::to_string(recent);
    const int64_t in2100 = 4102444800;   // past 2^31 seconds
    const struct
    {
        const char* name;
        std::string text;   // "<none>": no file
        bool timeOnly;      // ReadFolderInfo without names
        int64_t time;
        bool withNames;     // ReadFolderInfo with names
        size_t names;
        int64_t indexTime;  // what the index takes
    } cases[] = {
        {"one name", "-1\n" + t + "\n1\n__data\n", true, recent, true, 1, recent},
        {"blank lines are skipped", "\n-1\n\n" + t + "\n\n1\n\n__data\n\n", true, recent, true, 1, recent},
        {"a time after 2038", "-1\n" + std::to_string(in2100) + "\n1\n__data\n", true, in2100, true, 1, in2100},
        {"no names and nothing after", "-1\n" + t + "\n0\n", true, recent, false, 0, recent},
        {"no names and a line after", "-1\n" + t + "\n0\nend\n", true, recent, true, 0, recent},
        {"no count line", "-1\n" + t + "\n", false, recent, false, 0, recent},
        {"a name in a sub-folder", "-1\n" + t + "\n1\nsub/file\n", true, recent, true, 1, recent},
        {"no file", "<none>", false, 0, false, 0, 0},
        {"an empty file", "", false, 0, false, 0, 0},
        {"a first value that is not negative", "1\n" + t + "\n1\n__data\n", false, 0, false, 0, 0},
        {"no time", "-1\n", false, 0, false, 0, 0},
        {"a time that is no number", "-1\n12ab\n1\n__data\n", false, 0, false, 0, 0},
        {"a time beyond 64 bits", "-1\n99999999999999999999\n1\n__data\n", false, 0, false, 0, 0},
        {"an unbounded count", "-1\n" + t + "\n2147483647\n__data\n", true, recent, false, 0, 0},
        {"more names than lines", "-1\n" + t + "\n3\n__data\nother\n", true, recent, false, 0, 0},
        {"a negative count", "-1\n" + t + "\n-4\n__data\n", true, recent, false, 0, 0},
        {"an absolute name", "-1\n" + t + "\n1\n/etc/passwd\n", true, recent, false, 0, 0},
        {"a name that climbs out", "-1\n" + t + "\n2\n__data\nsub/../../other/__data\n", true, recent, false, 0, 0},
        {"a file larger than any info", "-1\n" + t + "\n1\n__data\n" + std::string(2 << 20, 'x'), false, 0, false, 0, 0},
    };
    Cache& cache = GetCachingManager().GetCurrentCache();
    cache.WaitUntilReady();
    int n = 0;
    for (const auto& c : cases)
    {
        const std::string folder = MakeFolder("f" + std::to_string(n++), 10, c.text == "<none>" ? nullptr : c.text.c_str());
        int64_t time = -7;
        EXPECT_EQ(ReadFolderInfo(CS(folder), &time, nullptr), c.timeOnly) << c.name;
        if (c.timeOnly)
        {
            EXPECT_EQ(time, c.time) << c.name;
        }
        dynamic_array<core::string> names(MemLabel::Test);
        EXPECT_EQ(ReadFolderInfo(CS(folder), nullptr, &names), c.withNames) << c.name;
        if (c.withNames)
        {
            EXPECT_EQ(names.size(), c.names) << c.name;
        }
        cache.AddFolderToIndex(CS(folder), 10);
        bool found = false;
        for (const CachedFolderEntry& entry : cache.GetIndex())
            if (S(entry.path) == folder)
            {
                found = true;
                EXPECT_EQ(entry.time, c.indexTime) << c.name;
            }
        EXPECT_TRUE(found) << c.name;
    }

    // Written back: -1, the time, the count and the names; 64-bit times as they are.
    dynamic_array<core::string> names(MemLabel::Test);
    names.push_back(core::string("__data"));
    names.push_back(core::string("extra"));
    const std::string folder = MakeFolder("written", 1, nullptr);
    const size_t bytes = WriteFolderInfo(CS(folder), names, in2100);
    const std::string text = "-1\n4102444800\n2\n__data\nextra\n";
    EXPECT_EQ(bytes, text.size());
    EXPECT_EQ(ReadDiskFile(folder + "/__info"), text);
}

TEST_F(AssetBundleCacheTest, TheCacheInfoFile)
{
    const struct
    {
        const char* name;
        std::string text;
        bool valid;
        int64_t expiry;
        int64_t oldest;
    } cases[] = {
        {"complete", "5000000000\n1\n42\n", true, 5000000000, 42},
        {"the first line alone", "5000000000\n", true, 5000000000, -1},
        {"a format below 1", "5000000000\n0\n42\n", false, 5000000000, -1},
        {"no oldest line", "5000000000\n1\n", false, 5000000000, -1},
        {"an expiry that is no number", "soon\n1\n42\n", false, -1, -1},
    };
    for (const auto& c : cases)
    {
        WriteDiskFile(m_Shared + "/__info", c.text);
        int64_t expiry = -1, oldest = -1;
        EXPECT_EQ(ReadCacheInfo(CS(m_Shared), &expiry, &oldest), c.valid) << c.name;
        EXPECT_EQ(expiry, c.expiry) << c.name;
        EXPECT_EQ(oldest, c.oldest) << c.name;
    }
    // Opening takes the expiry from the first line alone.
    WriteDiskFile(m_Shared + "/__info", "5000000000\n");
    Cache cache;
    cache.Open(CS(kDefaultCacheName), false);
    EXPECT_EQ(cache.GetExpiryTime(), 5000000000);
    // Written with the oldest entry's time.
    MakeFolder("a", 1, InfoText(Now() - 50).c_str());
    cache.AddFolderToIndex(CS(m_Shared + "/a"), 1);
    cache.WriteInfoFile(false);
    EXPECT_EQ(ReadDiskFile(m_Shared + "/__info"), "5000000000\n1\n" + std::to_string(Now() - 50) + "\n");
}

// The start-up scan: every folder with the size of its files and its info file's time, least
// recently used first (equal times in the order indexed); folders unused for longer than 150 days
// deleted instead; a folder with a corrupt info file first to go.
TEST_F(AssetBundleCacheTest, TheScanIndexesByLastUseAndExpiresOldFolders)
{
    const int64_t now = Now();
    MakeFolder("a-recent", 100, InfoText(now - 100).c_str());
    MakeFolder("b-older", 200, InfoText(now - 200).c_str());
    MakeFolder("c-recent-too", 300, InfoText(now - 100).c_str());
    MakeFolder("d-151-days", 400, InfoText(now - 151 * 86400).c_str());
    MakeFolder("e-corrupt", 500, "-1\n\x01\x02garbage\n");
    MakeFolder("f-149-days", 600, InfoText(now - 149 * 86400).c_str());
    std::filesystem::create_directories(m_Shared + "/g-nested/sub");
    WriteDiskFile(m_Shared + "/g-nested/sub/file", std::string(700, 'n'));
    WriteDiskFile(m_Shared + "/g-nested/__info", InfoText(now - 10));

    Cache& cache = Restart();
    EXPECT_TRUE(cache.IsReady());
    EXPECT_FALSE(std::filesystem::exists(m_Shared + "/d-151-days"));   // expired: deleted, not indexed
    EXPECT_TRUE(std::filesystem::exists(m_Shared + "/f-149-days"));
    EXPECT_EQ(IndexedNames(cache),
              (std::vector<std::string>{"e-corrupt", "f-149-days", "b-older", "a-recent", "c-recent-too", "g-nested"}));
    int64_t used = 0;
    for (const CachedFolderEntry& entry : cache.GetIndex())
    {
        const std::string path = S(entry.path);
        const int64_t size = static_cast<int64_t>(std::filesystem::file_size(path + "/__info")) +
                             (std::filesystem::exists(path + "/__data") ? static_cast<int64_t>(std::filesystem::file_size(path + "/__data")) : 700);
        EXPECT_EQ(entry.size, size) << path;
        used += size;
    }
    EXPECT_EQ(cache.GetUsedBytes(), used);
    // The cache's own info file: the expiry and the oldest entry's time (the corrupt one's 0).
    int64_t expiry = 0, oldest = -1;
    ASSERT_TRUE(ReadCacheInfo(CS(m_Shared), &expiry, &oldest));
    EXPECT_GE(expiry, now + kCacheExpirationDelay);
    EXPECT_EQ(oldest, 0);

    // The corrupt one is the first to go.
    cache.SetMaximumDiskSpace(cache.GetUsedBytes());
    EXPECT_TRUE(cache.FreeSpace(1));
    EXPECT_FALSE(std::filesystem::exists(m_Shared + "/e-corrupt"));
    EXPECT_EQ(IndexedNames(cache).front(), "f-149-days");
    // A folder whose time changes moves behind the others.
    cache.UpdateFolderTime(CS(m_Shared + "/f-149-days"), now);
    EXPECT_EQ(IndexedNames(cache).back(), "f-149-days");
}

// Eviction takes the least recently used folders first and counts what it frees from the sizes
// the index recorded; it never takes a folder in use, one holding a locked file ("__lock" of a
// download being written) or one it cannot delete.
TEST_F(AssetBundleCacheTest, EvictionSkipsFoldersInUseLockedOrUndeletable)
{
    const int64_t now = Now();
    const std::string inUse = MakeFolder("1-in-use", 10, InfoText(now - 600).c_str());
    const std::string locked = MakeFolder("2-locked", 10, InfoText(now - 500).c_str());
    const std::string undeletable = MakeFolder("3-undeletable", 10, InfoText(now - 400).c_str());
    const std::string first = MakeFolder("4-first", 10, InfoText(now - 300).c_str());
    const std::string second = MakeFolder("5-second", 10, InfoText(now - 200).c_str());
    MakeUndeletable(undeletable + "/__data");
    WriteDiskFile(locked + "/__lock", "");
    File lock;
    ASSERT_TRUE(lock.Open(CS(locked + "/__lock"), FileOpenMode::Write));
    ASSERT_TRUE(lock.Lock(FileLockMode::Exclusive));

    Cache& cache = GetCachingManager().GetCurrentCache();
    cache.WaitUntilReady();
    // Recorded sizes of a megabyte each, far more than the files hold.
    for (const std::string& folder : {inUse, locked, undeletable, first, second})
        cache.AddFolderToIndex(CS(folder), 1 << 20);
    cache.MarkFolderInUse(CS(inUse));
    cache.SetMaximumDiskSpace(cache.GetUsedBytes());   // no quota left
    EXPECT_EQ(cache.GetAvailableSpace(), 0u);

    EXPECT_TRUE(cache.FreeSpace(1 << 20));   // one folder's recorded size: the first evictable
    EXPECT_FALSE(std::filesystem::exists(first));
    for (const std::string& kept : {inUse, locked, undeletable, second})
        EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
    EXPECT_EQ(IndexedNames(cache), (std::vector<std::string>{"1-in-use", "2-locked", "3-undeletable", "5-second"}));

    EXPECT_FALSE(cache.FreeSpace(3u << 20));   // only one more can go
    EXPECT_FALSE(std::filesystem::exists(second));
    EXPECT_EQ(IndexedNames(cache), (std::vector<std::string>{"1-in-use", "2-locked", "3-undeletable"}));

    // Released and unlocked, they go too (the undeletable one stays).
    cache.ReleaseFolder(CS(inUse));
    lock.Lock(FileLockMode::Unlock);
    lock.Close();
    EXPECT_TRUE(cache.EvictToFitQuota(4 << 20));   // the quota of five, less the one left
    EXPECT_EQ(IndexedNames(cache), (std::vector<std::string>{"3-undeletable"}));
    EXPECT_FALSE(cache.EvictToFitQuota(5 << 20));
    EXPECT_TRUE(std::filesystem::exists(undeletable));

    // Without a quota nothing is evicted for it.
    cache.SetMaximumDiskSpace(kDefaultCacheMaximumDiskSpace);
    EXPECT_TRUE(cache.EvictToFitQuota(int64_t(1) << 50));
    EXPECT_EQ(IndexedNames(cache).size(), 1u);
}

TEST_F(AssetBundleCacheTest, MovingOntoAnExistingFolderFailsAndLeavesBoth)
{
    const std::string source = Path("sandbox/Library/VexraCache/Temp/download");
    std::filesystem::create_directories(source);
    WriteDiskFile(source + "/__data", "new");
    const std::string destination = MakeFolder("existing", 3, "old info");
    LogCapture capture;
    EXPECT_FALSE(MoveCacheFolder(CS(source), CS(destination)));
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Messages()[0].message,
              "Unable to move cache folder '" + source + "' to '" + destination + "': destination exists");
    EXPECT_EQ(capture.Messages()[0].mode, kLogModeError);
    EXPECT_EQ(ReadDiskFile(source + "/__data"), "new");
    EXPECT_EQ(ReadDiskFile(destination + "/__data"), "ddd");
    EXPECT_EQ(ReadDiskFile(destination + "/__info"), "old info");

    const std::string free = m_Shared + "/moved";
    EXPECT_TRUE(MoveCacheFolder(CS(source), CS(free)));
    EXPECT_EQ(ReadDiskFile(free + "/__data"), "new");
    EXPECT_FALSE(std::filesystem::exists(source));
}

// At start-up a Temp folder survives only while its "__lock" is held: a download that died left
// it, and it goes.
TEST_F(AssetBundleCacheTest, TheTempAreaKeepsOnlyFoldersBeingWritten)
{
    const std::string temp = Path("sandbox/Library/VexraCache/Temp");
    for (const char* name : {"no-lock", "held", "released"})
    {
        std::filesystem::create_directories(temp + "/" + name);
        WriteDiskFile(temp + "/" + name + "/__data", "partial");
    }
    WriteDiskFile(temp + "/held/__lock", "");
    WriteDiskFile(temp + "/released/__lock", "");
    File lock;
    ASSERT_TRUE(lock.Open(CS(temp + "/held/__lock"), FileOpenMode::Write));
    ASSERT_TRUE(lock.Lock(FileLockMode::Exclusive));
    Restart();
    EXPECT_FALSE(std::filesystem::exists(temp + "/no-lock"));
    EXPECT_FALSE(std::filesystem::exists(temp + "/released"));
    EXPECT_TRUE(std::filesystem::exists(temp + "/held/__data"));
    lock.Close();
    Restart();
    EXPECT_FALSE(std::filesystem::exists(temp + "/held"));

    // New download folders: 32 hex digits below Temp.
    const std::string made = S(GetCachingTempFolder());
    EXPECT_EQ(made.rfind(temp + "/", 0), 0u);
    EXPECT_EQ(made.size(), temp.size() + 1 + 32);
    EXPECT_TRUE(std::filesystem::is_directory(made));
}
}  // namespace

namespace
{
// The procedural cache files' host: material folders beside the bundles' in the current cache,
// with its info files, its eviction and its index.
TEST_F(AssetBundleCacheTest, TheProceduralCacheHostKeepsMaterialFoldersInTheCurrentCache)
{
    const SubstanceCacheHost& host = GetCachingManagerSubstanceHost();
    Cache& cache = Restart();
    const core::string root = host.cacheFolder(host.user);
    EXPECT_EQ(std::filesystem::weakly_canonical(S(root)), std::filesystem::weakly_canonical(m_Shared));

    const int64_t now = Now();
    const std::string old = MakeFolder("old-bundle", 1000, InfoText(now - 600).c_str());
    cache.AddFolderToIndex(CS(old), 1 << 20);
    const core::string material = CS(m_Shared + "/1234");
    std::filesystem::create_directories(S(material));
    WriteDiskFile(S(material) + "/10.cache", std::string(100, 'c'));
    host.writeFolderInfo(material, {core::string("10.cache")}, host.user);
    std::vector<core::string> names;
    ASSERT_TRUE(host.readFolderInfo(material, names, host.user));
    EXPECT_EQ(names, (std::vector<core::string>{core::string("10.cache")}));
    int64_t time = 0;
    ASSERT_TRUE(ReadFolderInfo(material, &time, nullptr)) << "the cache's own format";
    EXPECT_GE(time, now);

    // Held while in use, indexed with its size when released, after the older bundle.
    host.holdFolder(material, true, host.user);
    EXPECT_TRUE(cache.IsFolderInUse(material));
    host.holdFolder(material, false, host.user);
    EXPECT_FALSE(cache.IsFolderInUse(material));
    EXPECT_EQ(IndexedNames(cache), (std::vector<std::string>{"old-bundle", "1234"}));
    EXPECT_EQ(cache.GetIndex()[1].size, static_cast<int64_t>(GetFolderSize(material)));

    // Room within the quota costs nothing; beyond it the least recently used folder goes.
    cache.SetMaximumDiskSpace(cache.GetUsedBytes() + 500);
    EXPECT_TRUE(host.makeRoom(400, host.user));
    EXPECT_TRUE(std::filesystem::exists(old));
    EXPECT_TRUE(host.makeRoom(4000, host.user));
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_TRUE(std::filesystem::exists(S(material)));
    // A held folder is never evicted for room; released, it is.
    host.holdFolder(material, true, host.user);
    EXPECT_FALSE(host.makeRoom(4u << 20, host.user));
    EXPECT_TRUE(std::filesystem::exists(S(material)));
    host.holdFolder(material, false, host.user);
    EXPECT_FALSE(host.makeRoom(4u << 20, host.user)) << "what is left cannot make that much room";
    EXPECT_FALSE(std::filesystem::exists(S(material)));

    // A folder deleted while held leaves the index when released.
    std::filesystem::create_directories(S(material));
    host.holdFolder(material, true, host.user);
    host.holdFolder(material, false, host.user);
    EXPECT_EQ(IndexedNames(cache), (std::vector<std::string>{"1234"}));
    host.holdFolder(material, true, host.user);
    std::filesystem::remove_all(S(material));
    host.holdFolder(material, false, host.user);
    EXPECT_TRUE(IndexedNames(cache).empty());
}
}  // namespace
