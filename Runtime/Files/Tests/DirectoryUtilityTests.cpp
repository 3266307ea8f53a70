// Directory utilities, file times and the application paths, against the local disk. Every test works in
// a folder of its own below the system's temporary directory and removes it afterwards.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/Tests/TempFolderTest.h"
#include "Runtime/Files/DirectoryUtility.h"
#include "Runtime/Files/FileTime.h"
#include "Runtime/Platform/PlatformFolders.h"
#include "Runtime/Files/FileSystem.h"

namespace
{
namespace fs = std::filesystem;

class DirectoryUtilityTests : public TempFolderTest
{
protected:
    DirectoryUtilityTests() : TempFolderTest("vexra-directory-tests") {}

    static bool IsDir(const std::string& path) { return fs::is_directory(fs::symlink_status(path)); }
    static bool IsFile(const std::string& path) { return fs::is_regular_file(fs::symlink_status(path)); }
    static bool NameExists(const std::string& path) { return fs::exists(fs::symlink_status(path)); }
};

TEST_F(DirectoryUtilityTests, CreateDirectoryRecursiveMakesMissingParents)
{
    EXPECT_TRUE(CreateDirectoryRecursive(CS(P("a/b/c"))));
    EXPECT_TRUE(IsDir(P("a/b/c")));
    EXPECT_TRUE(CreateDirectoryRecursive(CS(P("a/b/c"))));   // already there
    EXPECT_TRUE(CreateDirectoryRecursive(CS(P("a/x/y/"))));  // a trailing separator
    EXPECT_TRUE(IsDir(P("a/x/y")));

    // A relative path is made below the file system's current directory, not merely accepted.
    ASSERT_TRUE(GetFileSystem()->SetCurrentDirectory(CS(m_Root)));
    EXPECT_TRUE(CreateDirectoryRecursive(CS("rel")));
    EXPECT_TRUE(IsDir(P("rel")));
    EXPECT_TRUE(CreateDirectoryRecursive(CS("rel/deeper/still")));
    EXPECT_TRUE(IsDir(P("rel/deeper/still")));
}

TEST_F(DirectoryUtilityTests, FilesInTheWayStopEverythingAndCreateNothing)
{
    WriteText("file", "x");
    ASSERT_TRUE(fs::create_directory(P("d")));
    WriteText("d/file", "x");

    EXPECT_FALSE(CreateDirectoryRecursive(CS(P("file"))));
    EXPECT_TRUE(IsFile(P("file")));
    EXPECT_FALSE(CreateDirectoryRecursive(CS(P("d/file/sub/leaf"))));   // a file in the middle
    EXPECT_TRUE(IsFile(P("d/file")));
    EXPECT_FALSE(EnsureDirectoryExists(CS(P("file")), true));
    EXPECT_FALSE(EnsureDirectoryExists(CS(P("file")), false));

    // A dangling link counts as something in the way: nothing is made where it points.
    ASSERT_EQ(::symlink(P("target").c_str(), P("dangling").c_str()), 0);
    EXPECT_FALSE(CreateDirectoryRecursive(CS(P("dangling"))));
    EXPECT_FALSE(CreateEmptyFileIfMissing(CS(P("dangling"))));
    EXPECT_FALSE(NameExists(P("target")));
}

TEST_F(DirectoryUtilityTests, EnsureDirectoryExistsWithAndWithoutParents)
{
    EXPECT_TRUE(EnsureDirectoryExists(CS(m_Root), false));
    EXPECT_TRUE(EnsureDirectoryExists(CS(P("one")), false));
    EXPECT_TRUE(IsDir(P("one")));
    {
        LogCapture capture;
        EXPECT_FALSE(EnsureDirectoryExists(CS(P("two/three")), false));   // the parent is missing
    }
    EXPECT_FALSE(NameExists(P("two")));
    EXPECT_TRUE(EnsureDirectoryExists(CS(P("two/three")), true));
    EXPECT_TRUE(IsDir(P("two/three")));
}

TEST_F(DirectoryUtilityTests, CreateEmptyFileIfMissingKeepsWhatIsThere)
{
    EXPECT_TRUE(CreateEmptyFileIfMissing(CS(P("new"))));
    EXPECT_TRUE(IsFile(P("new")));
    EXPECT_EQ(fs::file_size(P("new")), 0u);

    WriteText("full", "contents");
    EXPECT_TRUE(CreateEmptyFileIfMissing(CS(P("full"))));
    EXPECT_EQ(fs::file_size(P("full")), 8u);   // not truncated

    ASSERT_TRUE(fs::create_directory(P("dir")));
    EXPECT_FALSE(CreateEmptyFileIfMissing(CS(P("dir"))));
    EXPECT_FALSE(CreateEmptyFileIfMissing(CS(P("missing/file"))));
}

TEST_F(DirectoryUtilityTests, DeleteIfExistsStaysInsideTheTree)
{
    EXPECT_FALSE(DeleteIfExists(CS(P("nothing")), true));
    EXPECT_FALSE(DeleteIfExists(CS(""), true));   // never the current directory

    // A tree with a link to a folder outside it: the link goes, the outside folder stays whole.
    ASSERT_TRUE(fs::create_directories(P("outside/keep")));
    WriteText("outside/keep/precious", "1");
    ASSERT_TRUE(fs::create_directories(P("tree/sub")));
    WriteText("tree/sub/file", "2");
    ASSERT_EQ(::symlink(P("outside").c_str(), P("tree/sub/link").c_str()), 0);

    EXPECT_FALSE(DeleteIfExists(CS(P("tree")), false));   // not empty
    EXPECT_TRUE(IsDir(P("tree/sub")));
    EXPECT_TRUE(DeleteIfExists(CS(P("tree")), true));
    EXPECT_FALSE(NameExists(P("tree")));
    EXPECT_TRUE(IsFile(P("outside/keep/precious")));

    // A link to a directory given directly: only the link is removed; a dangling link is there too.
    ASSERT_EQ(::symlink(P("outside").c_str(), P("direct").c_str()), 0);
    EXPECT_TRUE(DeleteIfExists(CS(P("direct")), true));
    EXPECT_FALSE(NameExists(P("direct")));
    EXPECT_TRUE(IsFile(P("outside/keep/precious")));
    ASSERT_EQ(::symlink(P("gone").c_str(), P("dangling").c_str()), 0);
    EXPECT_TRUE(DeleteIfExists(CS(P("dangling")), false));
    EXPECT_FALSE(NameExists(P("dangling")));

    WriteText("plain", "3");
    EXPECT_TRUE(DeleteIfExists(CS(P("plain")), false));
    EXPECT_FALSE(NameExists(P("plain")));
}

TEST_F(DirectoryUtilityTests, UniqueTemporaryDirectory)
{
    {
        LogCapture capture;
        EXPECT_TRUE(CreateUniqueTemporaryDirectory(CS(P("")), 0).empty());
        EXPECT_TRUE(CreateUniqueTemporaryDirectory(CS(P("")), -5).empty());
        EXPECT_EQ(capture.Count(), 0u);
    }

    const core::string made = CreateUniqueTemporaryDirectory(CS(m_Root + "/cache-"), 3);
    const std::string path = S(made);
    ASSERT_EQ(path.size(), m_Root.size() + 7 + 32);
    EXPECT_EQ(path.substr(0, m_Root.size() + 7), m_Root + "/cache-");
    EXPECT_EQ(path.find_first_not_of("0123456789abcdef", m_Root.size() + 7), std::string::npos);
    EXPECT_TRUE(IsDir(path));
    EXPECT_NE(S(CreateUniqueTemporaryDirectory(CS(m_Root + "/cache-"), 3)), path);

    // Under a base that cannot hold directories every attempt fails, is reported, and the result
    // is empty.
    WriteText("blocker", "x");
    LogCapture capture;
    EXPECT_TRUE(CreateUniqueTemporaryDirectory(CS(P("blocker/")), 2).empty());
    const auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 2u);
    for (const CapturedMessage& message : messages)
    {
        EXPECT_EQ(message.message.rfind("Failed to create temporary cache directory '" + P("blocker/"), 0), 0u)
            << message.message;
        EXPECT_EQ(message.mode, static_cast<uint32_t>(kLogModeWarning));
        EXPECT_EQ(message.line, 355);
    }
}

TEST_F(DirectoryUtilityTests, PathsOverTheLimitAreRefusedOnce)
{
    // A base that leaves no room for the GUID: refused at the first attempt, not retried.
    const std::string longBase = P(std::string(kMaxFilePathLength - m_Root.size() - 10, 'n') + "/");
    {
        LogCapture capture;
        EXPECT_TRUE(CreateUniqueTemporaryDirectory(CS(longBase), 50).empty());
        EXPECT_EQ(capture.Count(), 1u);
    }
    {
        LogCapture capture;
        EXPECT_FALSE(CreateDirectoryRecursive(CS(longBase + std::string(40, 'x'))));
        EXPECT_FALSE(EnsureDirectoryExists(CS(longBase + std::string(40, 'x')), true));
        EXPECT_FALSE(DeleteIfExists(CS(longBase + std::string(40, 'x')), true));
        EXPECT_GE(capture.Count(), 3u);
    }
    EXPECT_TRUE(fs::is_empty(m_Root));   // nothing was made
}

TEST_F(DirectoryUtilityTests, FileTimes)
{
    FileTime time = FileTime::FromSeconds(0x0000123456789ABCull);
    EXPECT_EQ(time.highSeconds, 0x1234u);
    EXPECT_EQ(time.fraction, 0u);
    EXPECT_EQ(time.lowSeconds, 0x56789ABCu);
    EXPECT_EQ(time.ToSeconds(), 0x0000123456789ABCull);
    EXPECT_EQ(FileTime::FromSeconds(0xFFFF000000000001ull).ToSeconds(), 1u);   // bits 48-63 dropped
    time.Clear();
    EXPECT_TRUE(time.IsZero());

    WriteText("stamped", "x");
    struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, P("stamped").c_str(), times, 0), 0);
    EXPECT_EQ(GetFileModificationTime(CS(P("stamped"))).ToSeconds(), 1700000000u);
    EXPECT_TRUE(GetFileModificationTime(CS(P("absent"))).IsZero());
    EXPECT_TRUE(GetFileModificationTime(CS("")).IsZero());
}

TEST(ApplicationPaths, ContentsPathHoldsTheExecutable)
{
    const core::string contents = GetApplicationContentsPath();
    ASSERT_FALSE(contents.empty());
    EXPECT_EQ(S(contents), fs::canonical("/proc/self/exe").parent_path().string());
    EXPECT_EQ(S(GetApplicationDataPath()), S(contents) + "/Data");
}
}  // namespace
