// Copy and move across handlers, with backup and rollback.
#include "Runtime/Files/Tests/FilesTestSupport.h"

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/FileCopy.h"
#include "Runtime/Files/LocalFileSystem.h"
#include "Runtime/Files/MemoryFile.h"
#include "Runtime/Files/MemoryFileSystem.h"

namespace
{
// Records the sizes of the writes that reach a memory file system (a cross-handler target).
class RecordingMemory : public MemoryFileSystem
{
public:
    // Paths beginning with "rec:/" go to this object once it is mounted, which makes it a handler
    // separate from both the disk and "mem:/".
    RecordingMemory() : MemoryFileSystem("rec:/") {}
    bool Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t* outWritten) override
    {
        // Recorded ahead of the failure check, so a write that failWrites refuses still appears in
        // the list.
        writes.push_back(size);
        // With failWrites set the base class is not reached: no byte is stored, and neither the
        // entry's error nor outWritten is set here.
        return !failWrites && MemoryFileSystem::Write(entry, size, data, outWritten);
    }
    // With failDeletes a recursive delete removes one file below the directory and then fails,
    // as a disk does when part of a tree cannot be removed.
    bool Delete(FileEntryData& entry, bool recursive) override
    {
        // Deletes of single files and non-recursive deletes keep working while failDeletes is set.
        if (!failDeletes || !recursive || !IsDirectory(entry))
            return MemoryFileSystem::Delete(entry, recursive);
        dynamic_array<FileEntryInfo> records;
        // The listing is taken before anything is deleted, so the loop below does not walk a tree
        // that is changing under it.
        Enumerate(entry, records, true, nullptr, 0);
        for (const FileEntryInfo& record : records)
        {
            FileEntryData child(record.path);
            // Directories are passed over and the loop stops at the first file that goes, so a
            // tree with two files keeps one of them.
            if (!record.isDirectory && MemoryFileSystem::Delete(child, false))
                break;
        }
        entry.m_Error = FileError::AccessDenied;
        return false;
    }
    std::vector<uint64_t> writes;
    bool failWrites = false;
    bool failDeletes = false;
};

class CopyTest : public FilesTest
{
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        AcquireMemoryFileSystem();
        GetFileSystem()->Mount(&m_Recording);
    }
    void TearDown() override
    {
        // The file system was handed the address of m_Recording, so it has to let go of it before
        // the fixture and its members are destroyed.
        GetFileSystem()->Unmount(&m_Recording);
        ReleaseMemoryFileSystem();
        FilesTest::TearDown();
    }
    // Reads through whichever handler claims the path. "<missing>" keeps a file that cannot be
    // opened apart from an empty one, which gives "".
    static std::string ReadThrough(const char* path)
    {
        FileAccessor file;
        if (!file.Open(path, FileOpenMode::Read))
            return "<missing>";
        std::string out(file.Size(), 0);
        uint64_t count = 0;
        if (!out.empty())
            file.Read(0, out.size(), out.data(), &count);
        return out;
    }
    RecordingMemory m_Recording;
};

TEST_F(CopyTest, FileCopyAcrossHandlersStreamsIn64KiBPieces)
{
    const std::string bytes = PatternBytes(150000, 1);
    WriteDiskFile(Path("big"), bytes);
    FileEntryData from(CS(Path("big"))), to("rec:/big");
    ASSERT_TRUE(CopyFileOrDirectory(from, to, 0));
    // 150000 = 65536 + 65536 + 18928: two full 64 KiB pieces and the remainder.
    EXPECT_EQ(m_Recording.writes, (std::vector<uint64_t>{65536, 65536, 18928}));
    EXPECT_TRUE(ReadThrough("rec:/big") == bytes);

    WriteDiskFile(Path("empty"), "");
    FileEntryData emptyFrom(CS(Path("empty"))), emptyTo("rec:/empty");
    ASSERT_TRUE(CopyFileOrDirectory(emptyFrom, emptyTo, 0));
    // There is nothing to stream from an empty source, yet the target has to be created.
    EXPECT_TRUE(emptyTo.Exists());
    EXPECT_EQ(ReadThrough("rec:/empty"), "");
}

TEST_F(CopyTest, MoveWithinTheDiskIsOneRename)
{
    WriteDiskFile(Path("a"), "moved");
    LogCapture capture;
    FileEntryData from(CS(Path("a"))), to(CS(Path("b")));
    ASSERT_TRUE(MoveFileOrDirectory(from, to, 0));
    EXPECT_EQ(ReadDiskFile(Path("b")), "moved");
    EXPECT_FALSE(std::filesystem::exists(Path("a")));
    EXPECT_EQ(capture.Count(), 0u);
}

TEST_F(CopyTest, MoveDirectoryFromMemoryToDisk)
{
    FileEntryData("mem:/bundle").CreateAsDirectory();
    FileEntryData("mem:/bundle/sub").CreateAsDirectory();
    {
        FileAccessor file;
        uint64_t n = 0;
        ASSERT_TRUE(file.Open("mem:/bundle/sub/data", FileOpenMode::Write));
        ASSERT_TRUE(file.Write(4, "data", &n));
        ASSERT_TRUE(file.Open("mem:/bundle/info", FileOpenMode::Write));
        ASSERT_TRUE(file.Write(4, "info", &n));
    }
    FileEntryData from("mem:/bundle"), to(CS(Path("bundle")));
    ASSERT_TRUE(MoveFileOrDirectory(from, to, 0));
    EXPECT_EQ(ReadDiskFile(Path("bundle/sub/data")), "data");
    EXPECT_EQ(ReadDiskFile(Path("bundle/info")), "info");
    EXPECT_FALSE(FileEntryData("mem:/bundle").Exists());
    // The name the source is set aside under during a move between handlers must be gone as well,
    // not just the original name.
    EXPECT_FALSE(FileEntryData("mem:/bundle.tmp").Exists());
}

TEST_F(CopyTest, BackupIsRemovedOnSuccessAndRestoredOnFailure)
{
    WriteDiskFile(Path("source"), "new contents");
    // The target has to exist beforehand, or the move would have nothing to back up.
    FileEntryData("rec:/target").CreateAsFile();
    {
        FileAccessor file;
        uint64_t n = 0;
        ASSERT_TRUE(file.Open("rec:/target", FileOpenMode::Write));
        ASSERT_TRUE(file.Write(3, "old", &n));
    }
    {
        FileEntryData from(CS(Path("source"))), to("rec:/target");
        ASSERT_TRUE(MoveFileOrDirectory(from, to, kMoveKeepBackup));
        EXPECT_EQ(ReadThrough("rec:/target"), "new contents");
        // Even with kMoveKeepBackup the ".bak" entry does not outlast a move that succeeds.
        EXPECT_FALSE(FileEntryData("rec:/target.bak").Exists());
        EXPECT_FALSE(std::filesystem::exists(Path("source")));
    }
    // The first move took the source away, so it is written again, with other contents that tell
    // the two moves apart.
    WriteDiskFile(Path("source"), "second");
    m_Recording.failWrites = true;
    {
        LogCapture capture;
        FileEntryData from(CS(Path("source"))), to("rec:/target");
        EXPECT_FALSE(MoveFileOrDirectory(from, to, kMoveKeepBackup));
        // The failure is read from the source entry. It is CrossDevice rather than a write error,
        // as RecordingMemory sets no error when it refuses a write.
        EXPECT_EQ(from.m_Error, FileError::CrossDevice);
        EXPECT_EQ(capture.Count(), 0u);
    }
    m_Recording.failWrites = false;
    EXPECT_EQ(ReadThrough("rec:/target"), "new contents");   // the backup went back
    EXPECT_FALSE(FileEntryData("rec:/target.bak").Exists());
    EXPECT_EQ(ReadDiskFile(Path("source")), "second");       // the source stayed
}

TEST_F(CopyTest, RollbackRestoresTheSourceDirectory)
{
    // The moved-aside source cannot be removed completely, so the move rolls back: the source
    // directory is whole again from the complete copy, which stays at the destination.
    FileEntryData("rec:/dir").CreateAsDirectory();
    FileEntryData("rec:/dir/sub").CreateAsDirectory();
    // The files sit at two depths and both are checked afterwards, so whichever one the failing
    // delete removes, its loss would show.
    for (const char* name : {"rec:/dir/sub/file", "rec:/dir/top"})
    {
        FileAccessor file;
        uint64_t n = 0;
        ASSERT_TRUE(file.Open(name, FileOpenMode::Write));
        ASSERT_TRUE(file.Write(4, "data", &n));
    }
    m_Recording.failDeletes = true;
    FileEntryData from("rec:/dir"), to(CS(Path("copy")));
    LogCapture capture;
    EXPECT_FALSE(MoveFileOrDirectory(from, to, 0));
    m_Recording.failDeletes = false;
    // This is the code RecordingMemory::Delete put on the entry it was given; the move hands it on
    // to the caller's source entry.
    EXPECT_EQ(from.m_Error, FileError::AccessDenied);
    EXPECT_EQ(ReadThrough("rec:/dir/sub/file"), "data");
    EXPECT_EQ(ReadThrough("rec:/dir/top"), "data");
    EXPECT_FALSE(FileEntryData("rec:/dir.tmp").Exists());
    // A false result does not mean an untouched destination: the copy made before the delete
    // failed is still there.
    EXPECT_EQ(ReadDiskFile(Path("copy/sub/file")), "data");
    EXPECT_EQ(capture.Count(), 0u);
}

TEST_F(CopyTest, CopyFailsWithoutOwners)
{
    // An entry built without a path has no handler, so copy and move must answer false instead of
    // calling through one.
    FileEntryData empty;
    FileEntryData to("mem:/x");
    EXPECT_FALSE(CopyFileOrDirectory(empty, to, 0));
    EXPECT_FALSE(MoveFileOrDirectory(empty, to, 0));
}
}  // namespace
