// File operations on paths and the File handle, against the local disk. Every test works in a
// folder of its own below the system's temporary directory and removes it afterwards.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/File.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Tests/TempFolderTest.h"

namespace
{
class FileTests : public TempFolderTest
{
protected:
    FileTests() : TempFolderTest("vexra-file-tests") {}

    std::string ReadText(const std::string& relative) const
    {
        std::ifstream in(P(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static bool Exists(const std::string& path)
    {
        struct stat status;
        return ::lstat(path.c_str(), &status) == 0;
    }

};
}  // namespace

TEST_F(FileTests, WriteAndReadBackWholeFiles)
{
    const std::string bytes("line one\n\0binary\xff tail", 22);
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), CS(P("data.bin"))));
    EXPECT_EQ(ReadText("data.bin"), bytes);
    EXPECT_EQ(GetFileLength(CS(P("data.bin"))), bytes.size());

    core::string read;
    ASSERT_TRUE(ReadStringFromFile(&read, CS(P("data.bin"))));
    EXPECT_EQ(S(read), bytes);

    // Rewriting truncates.
    ASSERT_TRUE(WriteBytesToFile("xy", 2, CS(P("data.bin"))));
    EXPECT_EQ(ReadText("data.bin"), "xy");

    // An empty file reads as an empty string.
    ASSERT_TRUE(WriteBytesToFile("", 0, CS(P("empty"))));
    core::string empty("not yet empty");
    EXPECT_TRUE(ReadStringFromFile(&empty, CS(P("empty"))));
    EXPECT_TRUE(empty.empty());

    // A missing file: false, and the string is left as it was.
    core::string untouched("keep me");
    EXPECT_FALSE(ReadStringFromFile(&untouched, CS(P("missing"))));
    EXPECT_EQ(S(untouched), "keep me");
    EXPECT_EQ(GetFileLength(CS(P("missing"))), 0u);

    // Writing into a folder that does not exist fails.
    EXPECT_FALSE(WriteBytesToFile("x", 1, CS(P("no/such/folder/file"))));
}

TEST_F(FileTests, ReadFileRangeNeedsTheWholeRange)
{
    WriteText("range", "0123456789");
    char buffer[8] = {};
    ASSERT_TRUE(ReadFileRange(CS(P("range")), buffer, 3, 4));
    EXPECT_EQ(std::string(buffer, 4), "3456");
    // Past the end: not all bytes are there, so the read is not reported as done.
    EXPECT_FALSE(ReadFileRange(CS(P("range")), buffer, 8, 4));
    EXPECT_FALSE(ReadFileRange(CS(P("missing")), buffer, 0, 1));
}

TEST_F(FileTests, ExistenceQueries)
{
    WriteText("file", "x");
    ASSERT_EQ(::mkdir(P("dir").c_str(), 0755), 0);

    EXPECT_TRUE(IsFileCreated(CS(P("file"))));
    EXPECT_FALSE(IsFileCreated(CS(P("dir"))));
    EXPECT_FALSE(IsFileCreated(CS(P("missing"))));
    EXPECT_TRUE(IsDirectoryCreated(CS(P("dir"))));
    EXPECT_FALSE(IsDirectoryCreated(CS(P("file"))));
    EXPECT_FALSE(IsDirectoryCreated(CS(P("missing"))));
    EXPECT_TRUE(FileOrDirectoryExists(CS(P("file"))));
    EXPECT_TRUE(FileOrDirectoryExists(CS(P("dir"))));
    EXPECT_FALSE(FileOrDirectoryExists(CS(P("missing"))));
    EXPECT_FALSE(FileOrDirectoryExists(core::string()));

    EXPECT_TRUE(IsAbsoluteFilePath(CS("/x")));
    EXPECT_FALSE(IsAbsoluteFilePath(CS("x/y")));
    EXPECT_TRUE(SetFileFlags(CS(P("file")), 10, 10));
}

TEST_F(FileTests, RelativePathsResolveBelowTheCurrentDirectory)
{
    ASSERT_TRUE(SetCurrentDirectory(CS(m_Root)));
    EXPECT_EQ(S(ResolvePathName(CS("sub/name.txt"))), m_Root + "/sub/name.txt");
    EXPECT_EQ(S(ResolvePathName(CS("/abs/x"))), "/abs/x");

    ASSERT_TRUE(WriteBytesToFile("rel", 3, CS("relative.txt")));
    EXPECT_EQ(ReadText("relative.txt"), "rel");
    EXPECT_TRUE(IsFileCreated(CS("relative.txt")));

    ClearCurrentDirectory();
    EXPECT_EQ(S(GetFileSystem()->GetCurrentDirectory()), "");
    EXPECT_EQ(S(ResolvePathName(CS("a/b"))), "a/b");
}

TEST_F(FileTests, CreateDirectory)
{
    EXPECT_TRUE(CreateDirectory(CS(P("made"))));
    EXPECT_TRUE(IsDirectoryCreated(CS(P("made"))));
    struct stat status;
    ASSERT_EQ(::stat(P("made").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777 & ~0755, 0u);
    // Already there: fine for a directory, not for a file in the way.
    EXPECT_TRUE(CreateDirectory(CS(P("made"))));
    WriteText("a-file", "x");
    EXPECT_FALSE(CreateDirectory(CS(P("a-file"))));

    // Parents are not made; the failure is printed with its reason and the current directory.
    ASSERT_TRUE(SetCurrentDirectory(CS(m_Root)));
    LogCapture capture;
    EXPECT_FALSE(CreateDirectory(CS("no-parent/child")));
    EXPECT_FALSE(Exists(P("no-parent")));
    EXPECT_EQ(capture.Console(), "CreateDirectory '" + P("no-parent/child") + "' failed: No such file or directory (current dir: " +
                                     m_Root + ")\n");
}

TEST_F(FileTests, DeleteRemovesWholeTreesWithoutFollowingLinks)
{
    ASSERT_EQ(::mkdir(P("tree").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(P("tree/a").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(P("tree/a/b").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(P("tree/empty").c_str(), 0755), 0);
    WriteText("tree/top.txt", "1");
    WriteText("tree/a/b/deep.txt", "2");
    WriteText("tree/.hidden", "3");

    // Outside the tree, reached from inside it through links only.
    ASSERT_EQ(::mkdir(P("outside").c_str(), 0755), 0);
    WriteText("outside/precious.txt", "keep");
    ASSERT_EQ(::symlink(P("outside").c_str(), P("tree/a/link-to-outside").c_str()), 0);
    ASSERT_EQ(::symlink(P("outside/precious.txt").c_str(), P("tree/link-to-file").c_str()), 0);
    ASSERT_EQ(::symlink(P("tree").c_str(), P("tree/a/b/loop").c_str()), 0);

    EXPECT_TRUE(DeleteFileOrDirectory(CS(P("tree"))));
    EXPECT_FALSE(Exists(P("tree")));
    EXPECT_EQ(ReadText("outside/precious.txt"), "keep");

    // A link to a directory given as the path: only the link goes.
    ASSERT_EQ(::symlink(P("outside").c_str(), P("dir-link").c_str()), 0);
    EXPECT_TRUE(DeleteFileOrDirectory(CS(P("dir-link"))));
    EXPECT_FALSE(Exists(P("dir-link")));
    EXPECT_EQ(ReadText("outside/precious.txt"), "keep");

    // A single file, and a path that is not there.
    EXPECT_TRUE(DeleteFileOrDirectory(CS(P("outside/precious.txt"))));
    EXPECT_FALSE(Exists(P("outside/precious.txt")));
    EXPECT_FALSE(DeleteFileOrDirectory(CS(P("missing"))));
}

TEST_F(FileTests, DeleteWalksDeepTreesWithoutRecursion)
{
    // A tree whose innermost path (300 levels of 16 characters) is longer than any path the kernel
    // takes: the walk goes by descriptors, one level at a time, on a stack of its own.
    const int depth = 300;
    int fd = ::open(m_Root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::mkdirat(fd, "deep", 0755), 0);
    int current = ::openat(fd, "deep", O_RDONLY | O_DIRECTORY);
    ::close(fd);
    for (int i = 0; i < depth && current >= 0; ++i)
    {
        ASSERT_EQ(::mkdirat(current, "level-directory", 0755), 0);
        const int file = ::openat(current, "f", O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(file, 0);
        ::close(file);
        const int next = ::openat(current, "level-directory", O_RDONLY | O_DIRECTORY);
        ::close(current);
        current = next;
    }
    ASSERT_GE(current, 0);
    ::close(current);

    EXPECT_TRUE(DeleteFileOrDirectory(CS(P("deep"))));
    EXPECT_FALSE(Exists(P("deep")));
}

TEST_F(FileTests, OverlongPathsAreRefusedNeverCut)
{
    // A file whose path is exactly as long as the limit allows, and a path one character longer
    // that would name that very file if it were cut to fit.
    std::string directory = m_Root;
    while (directory.size() + 1 + 200 + 1 + 20 < kMaxFilePathLength)
    {
        directory += "/" + std::string(200, 'd');
        ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);
    }
    std::string longest = directory + "/";
    longest += std::string(kMaxFilePathLength - longest.size(), 'f');
    ASSERT_EQ(longest.size(), static_cast<size_t>(kMaxFilePathLength));
    std::ofstream(longest) << "original";
    const std::string overlong = longest + "x";

    // The longest allowed path works.
    EXPECT_TRUE(IsFileCreated(CS(longest)));
    core::string text;
    ASSERT_TRUE(ReadStringFromFile(&text, CS(longest)));
    EXPECT_EQ(S(text), "original");

    LogCapture capture;
    EXPECT_FALSE(IsFileCreated(CS(overlong)));
    EXPECT_FALSE(FileOrDirectoryExists(CS(overlong)));
    EXPECT_FALSE(ReadStringFromFile(&text, CS(overlong)));
    EXPECT_FALSE(WriteBytesToFile("changed", 7, CS(overlong)));
    EXPECT_FALSE(DeleteFileOrDirectory(CS(overlong)));
    EXPECT_FALSE(CreateDirectory(CS(overlong)));
    File file;
    EXPECT_FALSE(file.Open(CS(overlong), FileOpenMode::ReadWrite, File::kRetryOpen));
    EXPECT_FALSE(file.IsValid());

    std::ifstream in(longest);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "original");
    // Each refusal is an error in the log that says why.
    const auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 7u);
    for (const CapturedMessage& message : messages)
    {
        EXPECT_EQ(message.mode, static_cast<uint32_t>(kLogModeError));
        EXPECT_NE(message.message.find("File path is too long (1040 characters, at most 1039 are allowed) and was refused: '" +
                                       overlong.substr(0, 96) + "...'"),
                  std::string::npos)
            << message.message;
    }

    // A relative path that only grows too long once it is joined to the current directory.
    ASSERT_TRUE(SetCurrentDirectory(CS(directory)));
    capture.Clear();
    EXPECT_FALSE(FileOrDirectoryExists(CS(std::string(kMaxFilePathLength - directory.size(), 'f'))));
    EXPECT_EQ(capture.Count(), 1u);

    // The current directory itself is refused when too long, and stays as it was.
    capture.Clear();
    EXPECT_FALSE(SetCurrentDirectory(CS(overlong)));
    EXPECT_EQ(S(GetFileSystem()->GetCurrentDirectory()), directory);
    EXPECT_EQ(capture.Count(), 1u);
}

TEST_F(FileTests, PathsHoldingNulAreRefused)
{
    WriteText("victim", "original");
    const std::string withNul = P("victim") + std::string(1, '\0') + "/../other";
    LogCapture capture;
    EXPECT_FALSE(WriteBytesToFile("changed", 7, CS(withNul)));
    EXPECT_FALSE(DeleteFileOrDirectory(CS(withNul)));
    EXPECT_FALSE(IsFileCreated(CS(withNul)));
    EXPECT_EQ(ReadText("victim"), "original");
    EXPECT_EQ(capture.Count(), 3u);
    EXPECT_TRUE(capture.Contains("File path holds a NUL character and was refused: '" + P("victim") + "'"));
}

TEST_F(FileTests, FileHandleReadsAndWritesAtItsPosition)
{
    File file;
    EXPECT_FALSE(file.IsValid());
    ASSERT_TRUE(file.Open(CS(P("handle")), FileOpenMode::ReadWrite));
    EXPECT_TRUE(file.IsValid());
    EXPECT_EQ(file.GetPosition(), 0u);

    ASSERT_TRUE(file.Write("hello ", 6));
    ASSERT_TRUE(file.Write("world", 5));
    EXPECT_EQ(file.GetPosition(), 11u);
    EXPECT_EQ(file.GetFileLength(), 11u);

    char buffer[16] = {};
    EXPECT_EQ(file.ReadAt(6, buffer, 5), 5u);
    EXPECT_EQ(std::string(buffer, 5), "world");
    EXPECT_EQ(file.GetPosition(), 11u);

    EXPECT_EQ(file.ReadAt(0, buffer, 5), 5u);
    EXPECT_EQ(file.GetPosition(), 5u);
    EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 6u);   // up to the end
    EXPECT_EQ(std::string(buffer, 6), " world");
    EXPECT_EQ(file.GetPosition(), 11u);
    EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 0u);

    // A write at a position inside the file replaces bytes there.
    EXPECT_EQ(file.ReadAt(0, buffer, 1), 1u);
    ASSERT_TRUE(file.Write("E", 1));
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsValid());
    EXPECT_EQ(ReadText("handle"), "hEllo world");

    // Closed: nothing to read or write, and closing again is fine.
    EXPECT_EQ(file.Read(buffer, 4), 0u);
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_TRUE(file.Close());

    // Opening a missing file for reading fails and leaves the handle closed.
    EXPECT_FALSE(file.Open(CS(P("missing")), FileOpenMode::Read));
    EXPECT_FALSE(file.IsValid());
    EXPECT_FALSE(Exists(P("missing")));
}

TEST_F(FileTests, AccessorModesAndSequentialAccess)
{
    FileAccessor writer;
    ASSERT_TRUE(writer.Open(P("modes").c_str(), FileOpenMode::Write));
    uint64_t count = 0;
    ASSERT_TRUE(writer.Write(6, "abcdef", &count));
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(writer.Position(), 6u);
    ASSERT_TRUE(writer.Seek(-2, FileSeekOrigin::End));
    ASSERT_TRUE(writer.Write(1, "X", &count));
    ASSERT_TRUE(writer.SetFileLength(5));
    EXPECT_EQ(writer.Size(), 5u);
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(ReadText("modes"), "abcdX");

    FileAccessor appender;
    ASSERT_TRUE(appender.Open(P("modes").c_str(), FileOpenMode::Append));
    ASSERT_TRUE(appender.Write(2, "yz", &count));
    EXPECT_TRUE(appender.Close());
    EXPECT_EQ(ReadText("modes"), "abcdXyz");

    // Sequential reads: false with nothing read at the end; a positioned read there is fine.
    FileAccessor reader;
    ASSERT_TRUE(reader.Open(P("modes").c_str(), FileOpenMode::Read));
    char buffer[16];
    ASSERT_TRUE(reader.Read(16, buffer, &count));
    EXPECT_EQ(std::string(buffer, count), "abcdXyz");
    EXPECT_FALSE(reader.Read(1, buffer, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(reader.GetEntry().m_Error, FileError::None);
    EXPECT_TRUE(reader.Read(7, 1, buffer, &count));
    EXPECT_EQ(count, 0u);
    // Read-only: writing fails.
    EXPECT_FALSE(reader.Write(1, "q", &count));

    // ReadWrite creates a missing file; Read of a missing one fails with NotFound.
    FileAccessor both;
    EXPECT_TRUE(both.Open(P("created").c_str(), FileOpenMode::ReadWrite));
    EXPECT_TRUE(Exists(P("created")));
    FileAccessor missing;
    EXPECT_FALSE(missing.Open(P("missing").c_str(), FileOpenMode::Read));
    EXPECT_EQ(missing.GetEntry().m_Error, FileError::NotFound);
    // Never opened: closing is fine.
    FileAccessor idle;
    EXPECT_TRUE(idle.Close());
}

TEST_F(FileTests, FileHandleRetriesOpenUntilTheFileAppears)
{
    const std::string path = P("late");
    File file;
    // Without the retry flag there is one attempt.
    EXPECT_FALSE(file.Open(CS(path), FileOpenMode::Read));

    // With it the open waits for a file made while it retries (attempts are 0.2 s apart, five in
    // all, so the file made after 0.3 s is found by the third attempt or a later one).
    std::thread maker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::ofstream(path) << "arrived";
    });
    const bool opened = file.Open(CS(path), FileOpenMode::Read, File::kRetryOpen);
    maker.join();
    ASSERT_TRUE(opened);
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, 7), 7u);
    EXPECT_EQ(std::string(buffer, 7), "arrived");
}

TEST_F(FileTests, FileHandleReportsAFailingClose)
{
    WriteText("closing", "x");
    // The descriptor the handle will get is the lowest free one; take it away behind the
    // handle's back so that its close fails.
    const int probe = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(probe, 0);
    ::close(probe);

    File file;
    ASSERT_TRUE(file.Open(CS(P("closing")), FileOpenMode::Read));
    struct stat opened, expected;
    ASSERT_EQ(::fstat(probe, &opened), 0);
    ASSERT_EQ(::stat(P("closing").c_str(), &expected), 0);
    ASSERT_EQ(opened.st_ino, expected.st_ino) << "the handle did not get the expected descriptor";
    ASSERT_EQ(::close(probe), 0);

    LogCapture capture;
    EXPECT_FALSE(file.Close());
    EXPECT_FALSE(file.IsValid());
    const auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, "Closing file " + P("closing"));
    EXPECT_EQ(messages[0].mode, static_cast<uint32_t>(kLogModeError));
}

TEST_F(FileTests, LocksShowAsInUse)
{
    WriteText("locked", "x");
    ASSERT_EQ(::mkdir(P("folder").c_str(), 0755), 0);
    WriteText("folder/inner", "y");

    EXPECT_FALSE(IsFileOrDirectoryInUse(CS(P("locked"))));
    EXPECT_FALSE(IsFileOrDirectoryInUse(CS(P("folder"))));
    EXPECT_FALSE(IsFileOrDirectoryInUse(CS(P("missing"))));

    File holder;
    ASSERT_TRUE(holder.Open(CS(P("folder/inner")), FileOpenMode::Read));
    ASSERT_TRUE(holder.Lock(FileLockMode::Exclusive));
    EXPECT_TRUE(IsFileOrDirectoryInUse(CS(P("folder/inner"))));
    EXPECT_TRUE(IsFileOrDirectoryInUse(CS(P("folder"))));
    EXPECT_FALSE(IsFileOrDirectoryInUse(CS(P("locked"))));

    // A second exclusive lock cannot be taken while the first is held; a shared one neither.
    File other;
    ASSERT_TRUE(other.Open(CS(P("folder/inner")), FileOpenMode::Read));
    EXPECT_FALSE(other.Lock(FileLockMode::Exclusive));
    EXPECT_FALSE(other.Lock(FileLockMode::Shared));

    ASSERT_TRUE(holder.Lock(FileLockMode::Unlock));
    EXPECT_FALSE(IsFileOrDirectoryInUse(CS(P("folder"))));
    EXPECT_TRUE(other.Lock(FileLockMode::Shared));
    // The handle itself stays open for reading across lock and unlock.
    char c = 0;
    EXPECT_EQ(holder.ReadAt(0, &c, 1), 1u);
    EXPECT_EQ(c, 'y');
}

TEST_F(FileTests, FolderContents)
{
    ASSERT_EQ(::mkdir(P("list").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(P("list/sub").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(P("listing").c_str(), 0755), 0);
    WriteText("list/b.txt", "b");
    WriteText("list/a.txt", "a");
    WriteText("list/sub/c.txt", "c");
    WriteText("listing/other", "o");
    // A link back up the tree: listed, not entered, so the walk ends.
    ASSERT_EQ(::symlink(P("list").c_str(), P("list/sub/up").c_str()), 0);

    std::set<core::string> full;
    EXPECT_TRUE(GetFolderContentsAtPath(CS(P("list")), true, full, kFolderContentsFullPath));
    std::set<std::string> fullPaths;
    for (const core::string& s : full)
        fullPaths.insert(S(s));
    EXPECT_EQ(fullPaths, (std::set<std::string>{P("list/a.txt"), P("list/b.txt"), P("list/sub"), P("list/sub/c.txt"), P("list/sub/up")}));

    std::set<core::string> flat;
    EXPECT_TRUE(GetFolderContentsAtPath(CS(P("list")), false, flat, kFolderContentsFullPath));
    EXPECT_EQ(flat.size(), 3u);

    // Relative to the current directory; a sibling whose name only begins like it keeps its path.
    ASSERT_TRUE(SetCurrentDirectory(CS(P("list"))));
    std::set<core::string> relative;
    GetFolderContentsAtPath(CS(m_Root), true, relative, kFolderContentsRelativeToCurrentDirectory);
    EXPECT_EQ(relative.count(CS("a.txt")), 1u);
    EXPECT_EQ(relative.count(CS("sub/c.txt")), 1u);
    EXPECT_EQ(relative.count(CS(P("listing/other"))), 1u);
    EXPECT_EQ(relative.count(CS(P("list"))), 0u);
    EXPECT_EQ(relative.count(CS("")), 1u);   // the current directory itself

    // An empty current directory strips the leading '/' of every listed path.
    ClearCurrentDirectory();
    std::set<core::string> stripped;
    GetFolderContentsAtPath(CS(P("list")), false, stripped, kFolderContentsRelativeToCurrentDirectory);
    ASSERT_EQ(stripped.size(), 3u);
    for (const core::string& s : stripped)
        EXPECT_NE(s[0], '/') << S(s);
    EXPECT_EQ(stripped.count(CS(P("list/a.txt").substr(1))), 1u);

    // Relative to a base of the caller's; an unknown mode adds nothing.
    std::set<core::string> based;
    GetFolderContentsAtPath(CS(P("list")), false, based, kFolderContentsRelativeToBase, CS(m_Root));
    EXPECT_EQ(based.count(CS("list/a.txt")), 1u);
    std::set<core::string> none;
    EXPECT_TRUE(GetFolderContentsAtPath(CS(P("list")), true, none, 7));
    EXPECT_TRUE(none.empty());
    // A missing folder lists nothing and still answers true.
    EXPECT_TRUE(GetFolderContentsAtPath(CS(P("missing")), true, none, kFolderContentsFullPath));
    EXPECT_TRUE(none.empty());
}

TEST_F(FileTests, OpeningAPipeDoesNotHang)
{
    ASSERT_EQ(::mkfifo(P("pipe").c_str(), 0644), 0);
    core::string text("before");
    // No writer: the read finds nothing instead of waiting for one.
    ReadStringFromFile(&text, CS(P("pipe")));
    EXPECT_FALSE(WriteBytesToFile("x", 1, CS(P("pipe"))));
    IsFileOrDirectoryInUse(CS(P("pipe")));
    File file;
    EXPECT_TRUE(file.Open(CS(P("pipe")), FileOpenMode::Read));
}
