// The handler interface, the file system's handler list and lock, and the handler chain.
#include "Runtime/Files/Tests/FilesTestSupport.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/LocalFileSystem.h"
#include "Runtime/Files/MemoryFileSystem.h"
#include "Runtime/Files/AssetCatalogFileSystem.h"
#include "Runtime/Platform/PlatformFolders.h"

namespace
{
// A handler that claims paths beginning with its prefix and keeps nothing.
class PrefixHandler : public FileSystemHandler
{
public:
    // Shared defaults such as IsSymbolicLink, TestEntry and DeleteRecursive are not overridden, so
    // calling them on this class exercises the base class.
    explicit PrefixHandler(const char* prefix) : m_Prefix(prefix) {}
    bool Open(FileEntryData&, FileOpenMode, uint32_t) override { return false; }
    bool Read(FileEntryData&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileEntryData&, uint64_t, void*, uint64_t*) override { return false; }
    bool Write(FileEntryData&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntryData&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileEntryData&) override { return true; }
    bool Seek(FileEntryData&, int64_t, FileSeekOrigin) override { return false; }
    uint64_t Position(FileEntryData&) override { return 0; }
    bool SetFileLength(FileEntryData&, uint64_t) override { return false; }
    uint64_t Size(FileEntryData&) override { return 0; }
    // Compares just the prefix's length, so "x:" claims "x:/file". An empty prefix would claim any
    // path.
    bool HandlesPath(const char* path) override { return std::strncmp(path, m_Prefix, std::strlen(m_Prefix)) == 0; }
    core::string ToAbsolutePath(const char* path) override { return core::string(path); }
    // A claimed path counts as absolute, which is why resolving "x:/file" returns it without the
    // current directory in front.
    bool IsAbsolutePath(const char* path) override { return HandlesPath(path); }
    const char* GetName() const override { return "Prefix"; }
    bool IsDirectory(FileEntryData&) override { return false; }
    bool CreateAsDirectory(FileEntryData&) override { return false; }
    bool Delete(FileEntryData&, bool) override { return false; }
    bool Enumerate(FileEntryData&, dynamic_array<FileEntryInfo>&, bool, void*, uint32_t) override { return false; }
    bool Exists(FileEntryData&) override { return false; }

private:
    // The pointer is kept, not the text, so the string must outlive the handler; the tests pass
    // literals.
    const char* m_Prefix;
};

using FileSystemTest = FilesTest;

TEST_F(FileSystemTest, EntryPathsAreKeptRefusedOrTurnedToSlashes)
{
    FileEntryData slashes("a\\b\\c.txt");
    EXPECT_STREQ(slashes.GetPath(), "a/b/c.txt");
    EXPECT_STREQ(slashes.GetFileName(), "c.txt");

    LogCapture capture;
    // The limit counts characters without the terminating NUL: a path of exactly
    // kMaxFilePathLength is kept whole and nothing is logged.
    const std::string longest(kMaxFilePathLength, 'x');
    FileEntryData kept(longest.c_str());
    EXPECT_EQ(std::strlen(kept.GetPath()), size_t(kMaxFilePathLength));
    EXPECT_TRUE(kept.HasHandler());
    EXPECT_EQ(capture.Count(), 0u);
    const std::string tooLong(kMaxFilePathLength + 1, 'x');
    FileEntryData refused(tooLong.c_str());
    // One character more and the entry is left with no handler and an empty path, not a shortened
    // one that could name another file.
    EXPECT_FALSE(refused.HasHandler());
    EXPECT_STREQ(refused.GetPath(), "");
    EXPECT_EQ(capture.Count(), 1u);
    // Calls on a refused entry answer false or 0, so callers need not test HasHandler first.
    EXPECT_FALSE(refused.Exists());
    EXPECT_EQ(refused.Size(), 0u);
}

TEST_F(FileSystemTest, GetFileNameOfPathTable)
{
    const struct
    {
        const char* path;
        const char* name;
    } cases[] = {{"a/b/c", "c"}, {"a\\b", "b"}, {"name", "name"}, {"dir/", ""}, {"a\\b/c", "c"}, {"", ""}};
    // The last separator of either kind decides: "a\\b/c" gives "c", and a path ending in a
    // separator gives an empty name.
    for (const auto& c : cases)
        EXPECT_STREQ(GetFileNameOfPath(c.path), c.name) << c.path;
}

TEST_F(FileSystemTest, EnumerationFilterTable)
{
    const struct
    {
        const char* name;
        bool directory;
        bool hidden;
        // Bits combine, and a record is dropped as soon as one of them rejects it: ".hidden"
        // passes with 8 alone but not with 2 | 8.
        uint32_t filter;
        bool dropped;
    } cases[] = {
        {"file", false, false, 0, false},        {"file", false, false, 8, true},        {"dir", true, false, 8, false},
        {".hidden", false, true, 8, false},      {".hidden", false, true, 2 | 8, true},  {"dir", true, false, 2 | 8, false},
        {".hdir", true, true, 4, true},          {"dir", true, false, 16, true},         {"CVS", false, false, 32, true},
        {"cvs", true, false, 32, true},          {"cvsx", false, false, 32, false},      {"backup~", false, false, 32, true},
        {".git", true, true, 32, true},          {"file.TMP", false, false, 64, true},   {"dir.tmp", true, false, 64, false},
        {"file.tmpx", false, false, 64, false},
    };
    for (const auto& c : cases)
    {
        FileEntryInfo record;
        // The folder in front makes the name rules work on the last component, as they would with
        // records from a real listing.
        const std::string path = std::string("some/folder/") + c.name;
        SetFileEntryInfo(record, path.data(), path.size());
        // No file stands behind the record, so its flags come from the row. They are set after
        // SetFileEntryInfo so that the row has the last word.
        record.isDirectory = c.directory;
        record.isHidden = c.hidden;
        EXPECT_EQ(IsFilteredOut(record, c.filter), c.dropped) << c.name << " " << c.filter;
    }
}

TEST_F(FileSystemTest, AccessorCloseAndSharedDefaults)
{
    FileAccessor never;
    EXPECT_TRUE(never.Close());
    FileAccessor failed;
    EXPECT_FALSE(failed.Open(CS(Path("missing")).c_str(), FileOpenMode::Read));
    EXPECT_EQ(failed.GetEntry().m_Error, FileError::NotFound);
    EXPECT_TRUE(failed.Close());   // the local handler's close of a failed open

    PrefixHandler handler("p:");
    FileEntryData entry;
    EXPECT_FALSE(handler.IsSymbolicLink(entry));
    EXPECT_EQ(entry.m_Error, FileError::NotSupported);
    // Cleared between the calls, so that the next NotSupported can only come from the call after
    // it.
    entry.m_Error = FileError::None;
    EXPECT_TRUE(handler.GetLastModificationTime(entry).IsZero());
    EXPECT_EQ(entry.m_Error, FileError::NotSupported);
    entry.m_Error = FileError::None;
    // Unlike the two defaults above, this one answers false without reporting an error.
    EXPECT_FALSE(handler.TestEntry(entry, 1));
    EXPECT_EQ(entry.m_Error, FileError::None);
    // True even though this handler's own Delete returns false.
    EXPECT_TRUE(handler.DeleteRecursive(entry));
    // Starts nonzero so that the zeros must come from QueryPair; the OR below is 0 only if both
    // values are.
    uint64_t pair[2] = {5, 5};
    handler.QueryPair("x", pair);
    EXPECT_EQ(pair[0] | pair[1], 0u);
}

TEST_F(FileSystemTest, MountedHandlersAreAskedLastFirst)
{
    FileSystem* fs = GetFileSystem();
    // Both claim the same prefix, so nothing but the order of mounting decides which one answers.
    PrefixHandler a("x:"), b("x:");
    // With no mounted handler claiming the path it falls to the root handler, which is the local
    // file system.
    EXPECT_EQ(fs->GetHandler("x:/file"), fs->GetRootHandler());
    EXPECT_EQ(fs->GetHandler("x:/file"), static_cast<FileSystemHandler*>(fs->GetLocalFileSystem()));
    EXPECT_FALSE(fs->Mount(nullptr));
    EXPECT_TRUE(fs->Mount(&a));
    EXPECT_TRUE(fs->Mount(&b));
    // A handler can be mounted once; a second attempt is refused and does not move it to the
    // front, as the next check shows.
    EXPECT_FALSE(fs->Mount(&a));
    EXPECT_EQ(fs->GetHandler("x:/file"), &b);
    EXPECT_EQ(S(fs->ResolvePath(CS("x:/file"))), "x:/file");
    EXPECT_TRUE(fs->Unmount(&b));
    EXPECT_FALSE(fs->Unmount(&b));
    EXPECT_EQ(fs->GetHandler("x:/file"), &a);
    // Both handlers are locals of this test, so they have to be unmounted before it returns.
    EXPECT_TRUE(fs->Unmount(&a));
}

TEST_F(FileSystemTest, MemoryFileSystemIsMountedWhileAcquired)
{
    FileSystem* fs = GetFileSystem();
    ASSERT_TRUE(fs->SetCurrentDirectory(CS(m_Root)));
    // Until the memory file system is mounted, "mem:/a" is an ordinary relative path and is joined
    // to the current directory.
    EXPECT_EQ(S(fs->ResolvePath(CS("mem:/a"))), m_Root + "/mem:/a");
    MemoryFileSystem* memory = AcquireMemoryFileSystem();
    // Acquiring is counted: after two acquires the first release leaves the handler mounted and
    // the second unmounts it.
    AcquireMemoryFileSystem();
    EXPECT_EQ(S(fs->ResolvePath(CS("mem:/a"))), "mem:/a");
    EXPECT_EQ(fs->GetHandler("mem:/a"), static_cast<FileSystemHandler*>(memory));
    ReleaseMemoryFileSystem();
    EXPECT_TRUE(fs->IsMounted(memory));
    ReleaseMemoryFileSystem();
    EXPECT_FALSE(fs->IsMounted(memory));
}

TEST_F(FileSystemTest, CurrentDirectoryRefusesPathsOverTheLimit)
{
    FileSystem* fs = GetFileSystem();
    core::string previous;
    ASSERT_TRUE(fs->SetCurrentDirectory(CS("/tmp"), &previous));
    EXPECT_EQ(S(previous), "");
    LogCapture capture;
    EXPECT_FALSE(fs->SetCurrentDirectory(CS(std::string(kMaxFilePathLength + 1, 'd'))));
    // A refused change leaves the earlier directory in force, and relative paths go on resolving
    // below it.
    EXPECT_EQ(S(fs->GetCurrentDirectory()), "/tmp");
    EXPECT_EQ(S(fs->ResolvePath(CS("rel/file"))), "/tmp/rel/file");
}

TEST_F(FileSystemTest, ChainAsksTheLastAddedFirst)
{
    WriteDiskFile(Path("disk-only"), "on disk");
    HandlerChain chain;
    // Added last, so it is asked first, but it has nothing to offer. The answers below must come
    // from the local handler behind it.
    PrefixHandler front("never");
    chain.Add(GetFileSystem()->GetLocalFileSystem());
    chain.Add(&front);
    FileEntryData onDisk(CS(Path("disk-only")));
    EXPECT_TRUE(chain.Exists(onDisk));
    EXPECT_FALSE(chain.IsDirectory(onDisk));
    // "on disk" is 7 bytes; the 0 that the front handler returns must not be taken as the size.
    EXPECT_EQ(chain.Size(onDisk), 7u);
    FileEntryData nowhere(CS(Path("nowhere")));
    EXPECT_FALSE(chain.Exists(nowhere));
    EXPECT_FALSE(chain.IsDirectory(nowhere));
    EXPECT_TRUE(chain.GetLastModificationTime(nowhere).IsZero());
    // An entry opened through the chain ends attached to the handler that opened it.
    FileEntryData opened(CS(Path("disk-only")));
    chain.Attach(opened);
    EXPECT_EQ(opened.m_Owner, &chain);
    ASSERT_TRUE(chain.Open(opened, FileOpenMode::Read, 0));
    EXPECT_EQ(opened.m_Owner, static_cast<FileSystemHandler*>(GetFileSystem()->GetLocalFileSystem()));
    // Closed through the entry's own accessor, because after the open the entry no longer belongs
    // to the chain.
    opened.m_Accessor->Close(opened);
}

TEST_F(FileSystemTest, AssetCatalogServesReadOnlyDataAssets)
{
    std::filesystem::create_directories(Path("bundle/AssetCatalog"));
    WriteDiskFile(Path("bundle/AssetCatalog/logo.json"), "{\"logo\":1}");
    // Lies beside the catalog folder, one level above the names that "res:" may reach, as the
    // target for the climbing path below.
    WriteDiskFile(Path("bundle/secret"), "outside the catalog");
    // The order matters: the variable is set, the platform folders are reset, and then the mount
    // works from this bundle.
    setenv("VEXRA_BUNDLE_PATH", Path("bundle").c_str(), 1);
    ResetPlatformFolders();
    MountAssetCatalogFileSystem();

    {
        FileEntryData asset("res:logo.json");
        EXPECT_STREQ(asset.m_Owner->GetName(), "AssetCatalog");
        EXPECT_TRUE(asset.Exists());
        EXPECT_EQ(asset.GetSize(), 10);
        FileAccessor file;
        ASSERT_TRUE(file.Open("res:/logo.json", FileOpenMode::Read));
        char bytes[16];
        uint64_t count = 0;
        // Asks for 16 bytes of a 10-byte asset. The read succeeds and count tells how many bytes
        // of the buffer are valid.
        ASSERT_TRUE(file.Read(0, sizeof(bytes), bytes, &count));
        EXPECT_EQ(std::string(bytes, count), "{\"logo\":1}");
        FileAccessor writer;
        EXPECT_FALSE(writer.Open("res:logo.json", FileOpenMode::Write));
        FileAccessor climbing;
        EXPECT_FALSE(climbing.Open("res:../secret", FileOpenMode::Read));
        EXPECT_FALSE(FileEntryData("res:missing").Exists());
    }
    UnmountAssetCatalogFileSystem();
    // With the catalog unmounted no handler claims "res:", so the same name falls back to the
    // local one.
    EXPECT_STREQ(FileEntryData("res:logo.json").m_Owner->GetName(), "Local");
    // The environment belongs to the whole process, so it is put back for the tests that follow.
    unsetenv("VEXRA_BUNDLE_PATH");
    ResetPlatformFolders();
}

TEST_F(FileSystemTest, ReadWriteLockLetsReadersShareAndWritersExclude)
{
    ReadWriteLock lock;
    // Atomic, so that a lock that let threads overlap would show up as a failed check and not as a
    // data race on the counters.
    std::atomic<int> readers{0}, writers{0}, maxReaders{0};
    std::atomic<bool> broken{false};
    auto reader = [&] {
        for (int i = 0; i < 2000; ++i)
        {
            ReadWriteLock::AutoReadLock guard(lock);
            const int now = ++readers;
            int seen = maxReaders.load();
            while (now > seen && !maxReaders.compare_exchange_weak(seen, now))
            {
            }
            if (writers.load() != 0)
                broken = true;
            // Lowered while the guard still holds the lock; done after the release, a writer could
            // enter and see a reader that has already left.
            --readers;
        }
    };
    auto writer = [&] {
        for (int i = 0; i < 500; ++i)
        {
            ReadWriteLock::AutoWriteLock guard(lock);
            // The increment runs first and its result must be 1, which catches a second writer;
            // the reader count catches a shared holder.
            if (++writers != 1 || readers.load() != 0)
                broken = true;
            --writers;
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back(reader);
    for (int i = 0; i < 2; ++i)
        threads.emplace_back(writer);
    // The results are read only after all threads have ended.
    for (std::thread& t : threads)
        t.join();
    EXPECT_FALSE(broken.load());
    // The word is back to 0, so the 6000 read locks and 1000 write locks were all given back.
    EXPECT_EQ(lock.GetWord(), 0u);
}
}  // namespace

// The fixture alias lives in the unnamed namespace above, whose names stay visible for the rest of
// the file.
TEST_F(FileSystemTest, AssetCatalogNamesReadsAndSeeks)
{
    std::filesystem::create_directories(Path("bundle/AssetCatalog/a"));
    std::string bytes;
    // Byte i holds the value i, so a byte read back tells the offset it came from.
    for (int i = 0; i < 120; ++i)
        bytes.push_back(static_cast<char>(i));
    WriteDiskFile(Path("bundle/AssetCatalog/a/b"), bytes);
    WriteDiskFile(Path("bundle/secret"), "outside the catalog");
    setenv("VEXRA_BUNDLE_PATH", Path("bundle").c_str(), 1);
    ResetPlatformFolders();
    MountAssetCatalogFileSystem();
    {
        // Slashes directly after "res:" are dropped, so the three spellings name one asset; a
        // doubled slash further in is refused below.
        for (const char* path : {"res:a/b", "res:/a/b", "res://a/b"})
        {
            FileEntryData entry(path);
            EXPECT_TRUE(entry.Exists()) << path;
            EXPECT_EQ(entry.GetSize(), 120) << path;
        }

        FileAccessor file;
        ASSERT_TRUE(file.Open("res:a/b", FileOpenMode::Read));
        char buffer[128];
        uint64_t count = 0;
        // From 90 only 120 - 90 = 30 bytes remain. The read gives those and leaves the position at
        // the end.
        ASSERT_TRUE(file.Read(90, 100, buffer, &count));
        EXPECT_EQ(count, 30u);
        EXPECT_EQ(buffer[0], 90);
        EXPECT_EQ(file.Position(), 120u);
        // A positioned read that starts beyond the end succeeds with 0 bytes.
        EXPECT_TRUE(file.Read(130, 10, buffer, &count));
        EXPECT_EQ(count, 0u);
        // The catalog takes the distance back from the end: 120 - 20 = 100.
        EXPECT_TRUE(file.Seek(20, FileSeekOrigin::End));
        EXPECT_EQ(file.Position(), 100u);
        // 121 is one past the size; the refused seek leaves the position where it was.
        EXPECT_FALSE(file.Seek(121, FileSeekOrigin::Begin));
        EXPECT_EQ(file.Position(), 100u);
        EXPECT_FALSE(file.Write(0, 1, buffer, &count)) << "the catalog is read-only";
        file.Close();

        // Names that would leave the catalog or smuggle a separator are refused, with the reason.
        const char* refused[] = {"res:../secret", "res:/abs/../../secret", "res:a/../../secret", "res:a/./b",
                                 "res:a//b",      "res:..",                "res:a\\..\\..\\secret", "res:",
                                 "res:/"};
        // What gets a name refused is a ".." component, even after a valid folder, a "." or empty
        // component, or no name at all after the prefix.
        for (const char* path : refused)
        {
            // A new capture for each path, so the message found must belong to this one.
            LogCapture log;
            FileAccessor climbing;
            EXPECT_FALSE(climbing.Open(path, FileOpenMode::Read)) << path;
            std::string shown(path);  // entries keep '/' for '\\'
            std::replace(shown.begin(), shown.end(), '\\', '/');
            EXPECT_TRUE(log.Contains("Asset catalog name is not a path inside the catalog: \"" + shown + "\"")) << path;
            // Exists and Size are asked on a separate entry, showing that the check does not
            // depend on Open.
            FileEntryData entry(path);
            EXPECT_FALSE(entry.Exists()) << path;
            EXPECT_EQ(entry.Size(), 0u) << path;
        }
        FileEntryData missing("res:missing");
        EXPECT_EQ(missing.Size(), 0u);
        FileEntryData notOpen("res:a/b");
        // Asked of the handler directly, this is false, whereas a FileAccessor that was never
        // opened answers true to Close.
        EXPECT_FALSE(notOpen.m_Owner->Close(notOpen)) << "closing an entry that is not open";
    }
    UnmountAssetCatalogFileSystem();
    unsetenv("VEXRA_BUNDLE_PATH");
    ResetPlatformFolders();
}
