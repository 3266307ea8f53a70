// The local-disk handler.
#include "Runtime/Files/Tests/FilesTestSupport.h"

#include <cstring>
#include <map>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/LocalFileSystem.h"
#include "Runtime/Files/MemoryFileSystem.h"

namespace
{
class LocalTest : public FilesTest
{
protected:
    // The handler is reached through the file system that SetUp creates and TearDown destroys, so
    // the reference must not outlive one test.
    LocalFileSystemPosix& Local() { return *GetFileSystem()->GetLocalFileSystem(); }
};

TEST_F(LocalTest, OpenModesAndReadsAtTheEnd)
{
    FileAccessor missing;
    EXPECT_FALSE(missing.Open(Path("none").c_str(), FileOpenMode::Read));
    EXPECT_EQ(missing.GetEntry().m_Error, FileError::NotFound);

    FileAccessor created;
    ASSERT_TRUE(created.Open(Path("made").c_str(), FileOpenMode::ReadWrite));
    uint64_t written = 0;
    ASSERT_TRUE(created.Write(5, "hello", &written));
    created.Close();

    FileAccessor append;
    ASSERT_TRUE(append.Open(Path("made").c_str(), FileOpenMode::Append));
    EXPECT_EQ(append.Position(), 5u);
    append.Close();

    FileAccessor file;
    ASSERT_TRUE(file.Open(Path("made").c_str(), FileOpenMode::Read));
    char buffer[8];
    uint64_t read = 9;
    EXPECT_TRUE(file.Read(0, 8, buffer, &read));
    EXPECT_EQ(read, 5u);
    // The positioned read above also moved the position, to 5, so this one finds nothing. It
    // returns false with a count of 0 and no error, which is how a caller tells the end of the
    // file from a failure; the positioned read below returns true in the same place.
    EXPECT_FALSE(file.Read(8, buffer, &read));   // sequential read at the end
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(file.GetEntry().m_Error, FileError::None);
    EXPECT_TRUE(file.Read(5, 8, buffer, &read));   // positioned read at the end
    EXPECT_EQ(read, 0u);
}

TEST_F(LocalTest, ParentPathTable)
{
    // A backslash counts as a separator and comes out as '/'. One slash at the end is skipped
    // before the last separator is sought, so "dir/sub/" gives "dir"; only that one separator is
    // cut off, so "dir//x" keeps a slash and gives "dir/".
    const struct
    {
        const char* path;
        bool found;
        const char* parent;
    } cases[] = {{"dir/sub/", true, "dir"}, {"/file", true, ""}, {"name", false, ""}, {"a\\b\\c", true, "a/b"}, {"dir//x", true, "dir/"}};
    for (const auto& c : cases)
    {
        core::string parent("untouched");
        EXPECT_EQ(Local().GetParentPath(c.path, parent), c.found) << c.path;
        // Without a separator the output must keep its old value, here "untouched".
        EXPECT_EQ(S(parent), c.found ? c.parent : "untouched") << c.path;
    }
}

TEST_F(LocalTest, DeleteDirectoriesAndLinks)
{
    std::filesystem::create_directories(Path("tree/sub"));
    WriteDiskFile(Path("tree/sub/file"), "x");
    std::filesystem::create_directories(Path("target"));
    WriteDiskFile(Path("target/kept"), "y");
    // Two links lead to the same folder, one inside the tree and one beside it. Both deletes must
    // remove only the link: following it would take target/kept along.
    std::filesystem::create_directory_symlink(Path("target"), Path("tree/link"));
    std::filesystem::create_directory_symlink(Path("target"), Path("link"));

    FileEntryData tree(CS(Path("tree")));
    EXPECT_FALSE(tree.Delete(false));
    EXPECT_TRUE(tree.Delete(true));
    EXPECT_FALSE(std::filesystem::exists(Path("tree")));
    FileEntryData link(CS(Path("link")));
    EXPECT_TRUE(Local().IsSymbolicLink(link));
    EXPECT_TRUE(link.Delete(true));
    EXPECT_TRUE(std::filesystem::exists(Path("target/kept")));
}

TEST_F(LocalTest, LockedFilesAreSeenInUse)
{
    WriteDiskFile(Path("locked"), "data");
    FileEntryData holder(CS(Path("locked")));
    EXPECT_FALSE(holder.IsLocked());
    ASSERT_TRUE(holder.Lock(FileLockMode::Exclusive));
    // A second entry for the same path plays another user of the file: the lock has to be visible
    // through it, not just through the holder.
    FileEntryData other(CS(Path("locked")));
    EXPECT_TRUE(other.IsLocked());
    std::filesystem::create_directories(Path("folder"));
    FileEntryData folder(CS(Path("folder")));
    EXPECT_FALSE(folder.IsLocked());
    ASSERT_TRUE(holder.Lock(FileLockMode::Unlock));
    EXPECT_FALSE(other.IsLocked());

    // A lock handed to an accessor: it reads through the holder's open file, and only the
    // holder closes it.
    {
        FileAccessor reader;
        ASSERT_TRUE(holder.Lock(FileLockMode::Exclusive, &reader));
        char bytes[4];
        uint64_t count = 0;
        EXPECT_TRUE(reader.Read(0, 4, bytes, &count));
        EXPECT_EQ(std::string(bytes, count), "data");
    }
    // The reader is gone by now, yet the lock must still be held: ending the accessor must not end
    // the holder's lock. The Unlock below is what frees the file.
    EXPECT_TRUE(other.IsLocked());
    ASSERT_TRUE(holder.Lock(FileLockMode::Unlock));
    EXPECT_FALSE(other.IsLocked());
}

TEST_F(LocalTest, CopyMoveTouchAndTimes)
{
    const std::string bytes = PatternBytes(150000, 2);
    WriteDiskFile(Path("a"), bytes);
    FileEntryData a(CS(Path("a"))), b(CS(Path("b"))), c(CS(Path("c")));
    ASSERT_TRUE(Local().Copy(a, b));
    EXPECT_EQ(ReadDiskFile(Path("b")), bytes);
    ASSERT_TRUE(Local().Move(b, c));
    EXPECT_FALSE(std::filesystem::exists(Path("b")));
    EXPECT_EQ(ReadDiskFile(Path("c")), bytes);
    FileEntryData gone(CS(Path("gone")));
    EXPECT_FALSE(Local().Move(gone, b));
    EXPECT_EQ(gone.m_Error, FileError::NotFound);
    EXPECT_TRUE(Local().Touch(c));
    EXPECT_FALSE(Local().GetLastModificationTime(c).IsZero());
    EXPECT_TRUE(Local().GetLastModificationTime(gone).IsZero());
    EXPECT_FALSE(Local().ExistsForReading(c, 1));
    EXPECT_TRUE(Local().ExistsForReading(c, 0));

    FileEntryData real;
    ASSERT_TRUE(Local().GetRealPath((m_Root + "/./c").c_str(), real));
    // The expected side is made canonical as well, because the temporary directory may itself lie
    // behind a link; a comparison with m_Root would then fail.
    EXPECT_EQ(std::string(real.GetPath()), std::filesystem::canonical(Path("c")).string());
}

TEST_F(LocalTest, EnumerationRecordsTimesAndHiddenNames)
{
    std::filesystem::create_directories(Path("list/.hidden"));
    WriteDiskFile(Path("list/file"), "f");
    FileEntryData list(CS(Path("list")));
    dynamic_array<FileEntryInfo> records;
    ASSERT_TRUE(GetFileSystem()->Enumerate(list, records, true));
    ASSERT_EQ(records.size(), 2u);
    for (const FileEntryInfo& record : records)
    {
        EXPECT_FALSE(record.modificationTime.IsZero());
        EXPECT_EQ(record.isHidden, std::string(record.path).find("/.hidden") != std::string::npos);
    }
}

// A link is listed as a link, and as a directory when it leads to one; a tree's size counts the
// files below it and nothing a link leads to. The default of the other handlers ("mem:") agrees.
TEST_F(LocalTest, LinksInListingsAndTreeSizes)
{
    std::filesystem::create_directories(Path("tree/sub/deeper"));
    std::filesystem::create_directories(Path("outside"));
    WriteDiskFile(Path("tree/a"), std::string(100, 'a'));
    WriteDiskFile(Path("tree/sub/b"), std::string(20, 'b'));
    WriteDiskFile(Path("tree/sub/deeper/c"), std::string(3, 'c'));
    WriteDiskFile(Path("outside/big"), std::string(5000, 'x'));
    // Three kinds of link: to a folder, to a file and to nothing. The dangling one must still be
    // listed, as a link that is no directory.
    std::filesystem::create_directory_symlink(Path("outside"), Path("tree/to-outside"));
    std::filesystem::create_symlink(Path("outside/big"), Path("tree/to-big"));
    std::filesystem::create_symlink(Path("missing"), Path("tree/dangling"));

    dynamic_array<FileEntryInfo> records;
    // Not recursive: only the five direct children of tree are expected, so sub/b and sub/deeper/c
    // are absent.
    ASSERT_TRUE(GetFileSystem()->Enumerate(FileEntryData(CS(Path("tree"))), records, false));
    std::map<std::string, std::pair<bool, bool>> kinds;   // name -> (directory, link)
    for (const FileEntryInfo& record : records)
        kinds[std::filesystem::path(record.path).filename().string()] = {record.isDirectory, record.isSymlink};
    const std::map<std::string, std::pair<bool, bool>> expected = {
        {"a", {false, false}},       {"sub", {true, false}},       {"to-outside", {true, true}},
        {"to-big", {false, true}},   {"dangling", {false, true}},
    };
    EXPECT_EQ(kinds, expected);

    uint64_t size = 1;
    FileEntryData tree(CS(Path("tree")));
    ASSERT_TRUE(tree.GetTreeSize(&size));
    // 100 + 20 + 3 bytes from a, sub/b and sub/deeper/c. The 5000 bytes of outside/big must not
    // appear, though two links in the tree lead towards them.
    EXPECT_EQ(size, 123u);
    FileEntryData empty(CS(Path("tree/sub/deeper")));
    ASSERT_TRUE(empty.GetTreeSize(&size));
    EXPECT_EQ(size, 3u);
    FileEntryData missing(CS(Path("nothing-here")));
    EXPECT_FALSE(missing.GetTreeSize(&size));
    // A failed call resets the output, which still held 3 from the call before.
    EXPECT_EQ(size, 0u);

    AcquireMemoryFileSystem();
    FileEntryData(core::string("mem:/tree")).CreateAsDirectory();
    FileEntryData(core::string("mem:/tree/sub")).CreateAsDirectory();
    for (const char* path : {"mem:/tree/a", "mem:/tree/sub/b"})
    {
        FileAccessor file;
        ASSERT_TRUE(file.Open(path, FileOpenMode::Write));
        uint64_t written = 0;
        file.Write(40, std::string(40, 'm').data(), &written);
        file.Close();
    }
    FileEntryData memoryTree(core::string("mem:/tree"));
    ASSERT_TRUE(memoryTree.GetTreeSize(&size));
    // Two files of 40 bytes, one directly in the tree and one in sub, so the sum has to descend.
    EXPECT_EQ(size, 80u);
    ReleaseMemoryFileSystem();
}

TEST_F(LocalTest, FreeSpaceOfAMissingPath)
{
    uint64_t bytes = 0;
    EXPECT_TRUE(GetFileSystem()->GetFreeDiskSpace(CS(m_Root), &bytes));
    EXPECT_GT(bytes, 0u);
    LogCapture capture;
    EXPECT_FALSE(GetFileSystem()->GetFreeDiskSpace(CS(Path("missing/path")), &bytes));
    // The message carries the full path and the errno value; 2 is ENOENT, since the path does not
    // exist.
    EXPECT_EQ(capture.Console(), "statvfs failed with errno=2; path was " + Path("missing/path") + "\n");
}

// Receives the mapped bytes piece by piece; userData is the std::string they are appended to, so
// pieces delivered out of order or twice would show up in the comparison.
void AppendMappedPiece(void* userData, const uint8_t* data, size_t size) noexcept
{
    static_cast<std::string*>(userData)->append(reinterpret_cast<const char*>(data), size);
}

TEST_F(LocalTest, MappedRangesAreTheFilesBytesAsFarAsTheFileHoldsThem)
{
    // Three pages and a bit, each byte its own offset's low bits.
    std::string bytes(3 * 4096 + 123, '\0');
    // 7 * 4096 is a multiple of 256, so without i / 251 each page would hold the same bytes and a
    // map of the wrong page would pass. With it, offset 0 gives 0 and offset 4096 gives 16.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    FileAccessor writer;
    ASSERT_TRUE(writer.Open(Path("mapped").c_str(), FileOpenMode::ReadWrite));
    uint64_t written = 0;
    ASSERT_TRUE(writer.Write(bytes.size(), bytes.data(), &written));
    writer.Close();

    FileAccessor file;
    ASSERT_TRUE(file.Open(Path("mapped").c_str(), FileOpenMode::Read));
    // The file has 3 * 4096 + 123 = 12411 bytes, so asking for 100 at 12401 maps 10. For
    // UINT64_MAX - 5 with size 10 the sum wraps round to 4, which looks like a valid end, so the
    // start has to be checked against the file size by itself. A start at the end and a size of 0
    // are refused too.
    const struct
    {
        uint64_t position;
        uint64_t size;
        uint64_t mapped;  // 0: refused
    } cases[] = {
        {0, bytes.size(), bytes.size()},
        {4097, 100, 100},                             // inside a page, not at its start
        {4096, 4096, 4096},                           // exactly one page
        {bytes.size() - 10, 100, 10},                 // clamped to the end of the file
        {0, UINT64_MAX, bytes.size()},
        {bytes.size(), 1, 0},                         // at the end
        {UINT64_MAX - 5, 10, 0},
        {5, 0, 0},
    };
    for (const auto& c : cases)
    {
        LocalFileMapping mapping;
        // For a refused range Map returns false and the size is 0; a clamped one succeeds, and
        // GetSize tells how much was really mapped.
        ASSERT_EQ(mapping.Map(file.GetEntry(), c.position, c.size), c.mapped != 0) << c.position << "+" << c.size;
        ASSERT_EQ(mapping.GetSize(), c.mapped) << c.position << "+" << c.size;
        if (c.mapped != 0)
        {
            std::string read;
            ASSERT_TRUE(mapping.ReadPieces(0, c.mapped, 1000, &AppendMappedPiece, &read));
            EXPECT_EQ(read, bytes.substr(c.position, c.mapped)) << c.position;
            // A part of the map, in one piece.
            read.clear();
            // The offset counts from the start of the map, not of the file. Subtracting the half
            // keeps the last byte when the length is odd: 12411 splits into 6205 and 6206.
            ASSERT_TRUE(mapping.ReadPieces(c.mapped / 2, c.mapped - c.mapped / 2, 0, &AppendMappedPiece, &read));
            EXPECT_EQ(read, bytes.substr(c.position + c.mapped / 2, c.mapped - c.mapped / 2)) << c.position;
        }
        mapping.Unmap();
        EXPECT_FALSE(mapping.IsMapped());
    }

    // Only open files of the local handler map.
    file.Close();
    LocalFileMapping mapping;
    EXPECT_FALSE(mapping.Map(file.GetEntry(), 0, 10));
    MemoryFileSystem memoryFiles("maptest:/");
    // The handler lives on the stack and Mount takes its address, so it has to be unmounted before
    // this test returns; the inner block ends the accessor first.
    GetFileSystem()->Mount(&memoryFiles);
    {
        FileAccessor memory;
        ASSERT_TRUE(memory.Open("maptest:/mapped", FileOpenMode::ReadWrite));
        ASSERT_TRUE(memory.Write(5, "hello", &written));
        EXPECT_FALSE(mapping.Map(memory.GetEntry(), 0, 5));
    }
    GetFileSystem()->Unmount(&memoryFiles);
}
}  // namespace

namespace
{
struct MappedSum
{
    uint64_t bytes = 0;
    uint64_t sum = 0;
};
// Reads each byte instead of just adding up sizes, so that the mapped pages are really touched,
// which the truncation test depends on. The totals grow over all calls and need a reset between
// two reads.
void SumMappedPiece(void* userData, const uint8_t* data, size_t size) noexcept
{
    MappedSum& total = *static_cast<MappedSum*>(userData);
    for (size_t i = 0; i < size; ++i)
        total.sum += data[i];
    total.bytes += size;
}

// Another process may truncate a file while it is mapped; reading the pages past the new end must
// end in an error, not in SIGBUS. The pages before the new end are still read.
TEST_F(LocalTest, AMappedFileThatShrinksWhileItIsReadGivesAnErrorNotASignal)
{
    const std::string path = Path("shrinking");
    // Every byte is 1, so the sum equals the number of bytes read and one figure shows both length
    // and content.
    const std::string bytes(16 * 4096, '\x01');
    FileAccessor writer;
    ASSERT_TRUE(writer.Open(path.c_str(), FileOpenMode::ReadWrite));
    uint64_t written = 0;
    ASSERT_TRUE(writer.Write(bytes.size(), bytes.data(), &written));
    writer.Close();

    FileAccessor file;
    ASSERT_TRUE(file.Open(path.c_str(), FileOpenMode::Read));
    LocalFileMapping mapping;
    ASSERT_TRUE(mapping.Map(file.GetEntry(), 0, bytes.size()));
    // The file goes from 16 pages to 3 under the live map, so 13 of the mapped pages have nothing
    // behind them any more.
    ASSERT_EQ(::truncate(path.c_str(), 3 * 4096), 0);

    MappedSum total;
    LogCapture capture;
    // Pieces of one page: the first three are delivered in full and the fourth hits the missing
    // part, which leaves the totals at 3 * 4096 = 12288.
    EXPECT_FALSE(mapping.ReadPieces(0, bytes.size(), 4096, &SumMappedPiece, &total));
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Messages()[0].message,
              "The file '" + path + "' became shorter while it was read through a memory map; the read stops.");
    EXPECT_EQ(capture.Messages()[0].mode, uint32_t(kLogModeError));
    EXPECT_EQ(total.bytes, 3u * 4096u);
    EXPECT_EQ(total.sum, 3u * 4096u);
    // The failed read also gives up the map, so the caller has to call Map again before it can go
    // on.
    EXPECT_FALSE(mapping.IsMapped());
    EXPECT_EQ(mapping.GetSize(), 0u);

    // Mapped again, the file is as long as it is now, and reads to its end.
    ASSERT_TRUE(mapping.Map(file.GetEntry(), 0, bytes.size()));
    EXPECT_EQ(mapping.GetSize(), 3u * 4096u);
    total = MappedSum{};
    EXPECT_TRUE(mapping.ReadPieces(0, mapping.GetSize(), 0, &SumMappedPiece, &total));
    EXPECT_EQ(total.sum, 3u * 4096u);
}
}  // namespace
