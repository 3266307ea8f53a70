// Archives mounted into the file system: the archive handler, the player data archive and the
// "archive:/" redirect.
#include "Runtime/Files/Tests/FilesTestSupport.h"

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Files/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/Archive/AssetBundleFileSystem.h"
#include "Runtime/Files/LocalFileSystem.h"
#include "Runtime/Files/Tests/ArchiveTestSupport.h"

namespace
{
// Helpers for the mount tests. WriteArchive puts an archive on disk, List asks one handler
// directly, and ReadWhole opens through FileAccessor, so it goes to whichever handler the global
// file system picks for the path.
class ArchiveFileSystemTest : public FilesTest
{
protected:
    // Writes the nodes' bytes back to back, so a node's offset is the sum of the sizes before it,
    // counted in uncompressed bytes. The steps report with EXPECT because gtest's ASSERT macros
    // return without a value and do not compile in a function that returns the path.
    std::string WriteArchive(const std::string& name, const std::vector<TestNode>& nodes)
    {
        const std::string path = Path(name);
        ArchiveStorageWriter writer;
        EXPECT_TRUE(writer.Open(CS(path), 0));
        EXPECT_TRUE(writer.BeginBlock(false, kCompressionLz4, 5, 131072));
        uint64_t offset = 0;
        for (const TestNode& node : nodes)
        {
            writer.AddData(node.bytes.data(), node.bytes.size());
            // An empty node shares its offset with the node after it: with "L0" at 0, "dir" gets
            // offset 2 and "dir-x" gets 2 as well.
            EXPECT_TRUE(writer.AddNode(CS(node.path), node.flags, offset, node.bytes.size()));
            offset += node.bytes.size();
        }
        uint32_t crc = 0;
        EXPECT_TRUE(writer.Finish(&crc));
        return path;
    }
    // Returns a marker text on failure, so a failed comparison shows whether the open or the read
    // went wrong. An empty file skips the read and gives an empty string.
    static std::string ReadWhole(const std::string& path)
    {
        FileAccessor file;
        if (!file.Open(path.c_str(), FileOpenMode::Read))
            return "<missing>";
        std::string out(file.Size(), 0);
        uint64_t count = 0;
        if (!out.empty() && !file.Read(0, out.size(), out.data(), &count))
            return "<read failed>";
        return out;
    }
    // The entry is attached to the given handler by hand, because the handler under test is a
    // local object that the global file system does not know. The path and its terminator must fit
    // into m_Path.
    static std::vector<std::string> List(ArchiveFileSystem& handler, const std::string& path, bool recursive)
    {
        FileEntryData entry;
        std::memcpy(entry.m_Path, path.c_str(), path.size() + 1);
        handler.Attach(entry);
        dynamic_array<FileEntryInfo> records;
        std::vector<std::string> out;
        // A refused enumeration gets its own marker, which keeps it apart from an empty folder
        // that was listed successfully.
        if (!handler.Enumerate(entry, records, recursive, nullptr, 0))
            return {"<false>"};
        for (const FileEntryInfo& record : records)
            out.push_back(record.path);
        return out;
    }
};

TEST_F(ArchiveFileSystemTest, PathsEnumerationAndMountingTwice)
{
    // The names probe the sort order: '-' sorts before '/' and '2' after it, so "dir-x" and "dir2"
    // surround the children of "dir" and must not be listed among them. "sub/a" has no node for
    // its parent folder.
    const std::string archive = WriteArchive("data.vexra", {{"level0", "L0"},
                                                            {"dir", "", 1},
                                                            {"dir-x", "X"},
                                                            {"dir/a", "A"},
                                                            {"dir/b", "", 1},
                                                            {"dir/b/c", "C"},
                                                            {"dir2", "2"},
                                                            {"sub/a", "SA"}});
    ArchiveFileSystem handler(CS(m_Root + "/Data/"));
    ASSERT_TRUE(handler.MountArchive(CS(archive), nullptr));
    EXPECT_FALSE(handler.MountArchive(CS(archive), nullptr));

    const std::string data = m_Root + "/Data";
    ArchiveStorageReader* reader;
    const ArchiveNode* node;
    EXPECT_TRUE(handler.FindNode((data + "/level0").c_str(), &reader, &node));
    // Repeated slashes are not collapsed, so "//level0" is a different key.
    EXPECT_FALSE(handler.FindNode((data + "//level0").c_str(), &reader, &node));
    // A folder exists for the handler through its own node. "sub" is only the start of "sub/a", so
    // it is not found, and the listing below is refused instead of coming back empty.
    EXPECT_FALSE(handler.FindNode((data + "/sub").c_str(), &reader, &node));
    EXPECT_TRUE(handler.FindNode((m_Root + "/level0").c_str(), &reader, &node));   // the archive's folder
    EXPECT_EQ(List(handler, data + "/sub", false), std::vector<std::string>{"<false>"});
    // The results are spelled with the archive's folder, m_Root, even though the query came
    // through the mount point m_Root/Data.
    EXPECT_EQ(List(handler, data + "/dir", false), (std::vector<std::string>{m_Root + "/dir/a", m_Root + "/dir/b"}));
    EXPECT_EQ(List(handler, data + "/dir", true), (std::vector<std::string>{m_Root + "/dir/a", m_Root + "/dir/b", m_Root + "/dir/b/c"}));
    // A query without any mount prefix also matches, and its results then stay relative.
    EXPECT_EQ(List(handler, "dir", false), (std::vector<std::string>{"dir/a", "dir/b"}));
    // The mount point itself lists the top-level nodes, in key order.
    EXPECT_EQ(List(handler, data, false),
              (std::vector<std::string>{m_Root + "/dir", m_Root + "/dir-x", m_Root + "/dir2", m_Root + "/level0"}));
}

TEST_F(ArchiveFileSystemTest, ReadOnlyFilesWithSeekBounds)
{
    const std::string bytes = PatternBytes(40, 1);
    const std::string archive = WriteArchive("data.vexra", {{"node", bytes}});
    ArchiveFileSystem handler(CS(m_Root));
    ASSERT_TRUE(handler.MountArchive(CS(archive), nullptr));
    FileEntryData entry;
    const std::string path = m_Root + "/node";
    std::memcpy(entry.m_Path, path.c_str(), path.size() + 1);
    handler.Attach(entry);
    EXPECT_TRUE(handler.Exists(entry));
    EXPECT_EQ(handler.Size(entry), 40u);
    // A refused write open leaves the entry usable: the read open on the next line succeeds with
    // the same entry.
    EXPECT_FALSE(handler.Open(entry, FileOpenMode::Write, 0));
    ASSERT_TRUE(handler.Open(entry, FileOpenMode::Read, 0));
    ArchiveReadFile& file = *static_cast<ArchiveReadFile*>(entry.m_File);
    // Offsets from the end count backwards and must land on an existing byte. With 40 bytes, 0
    // would give position 40 and is refused, while 1 gives 39.
    EXPECT_FALSE(file.Seek(0, FileSeekOrigin::End));
    EXPECT_TRUE(file.Seek(1, FileSeekOrigin::End));
    EXPECT_EQ(file.Position(), 39u);
    ASSERT_TRUE(file.Seek(10, FileSeekOrigin::Begin));
    EXPECT_TRUE(file.Seek(5, FileSeekOrigin::Current));
    EXPECT_EQ(file.Position(), 15u);
    char buffer[8];
    // Starts at 9 to show that the failing read resets the count to 0. A read at an explicit
    // offset that fails also leaves the position at 15.
    uint64_t count = 9;
    EXPECT_FALSE(file.Read(41, 4, buffer, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(file.Position(), 15u);
    // Only 4 of the 8 requested bytes exist from offset 36 on, and such a short read still
    // succeeds; the count carries the real length.
    EXPECT_TRUE(file.Read(36, 8, buffer, &count));
    EXPECT_EQ(std::string(buffer, count), bytes.substr(36));
    EXPECT_TRUE(handler.Close(entry));
    // The first Close ends the entry's hold on the file, so a second one has nothing to close and
    // reports false.
    EXPECT_FALSE(handler.Close(entry));
}

// Two readers offer the key "shared", and the handler answers with the one added last.
TEST_F(ArchiveFileSystemTest, LaterArchiveServesASharedKey)
{
    ArchiveStorageReader* first = VEXRA_NEW(ArchiveStorageReader, MemLabel::File)(MemLabel::File);
    ArchiveStorageReader* second = VEXRA_NEW(ArchiveStorageReader, MemLabel::File)(MemLabel::File);
    const std::string a = WriteArchive("a.vexra", {{"shared", "from a"}});
    const std::string b = WriteArchive("b.vexra", {{"shared", "from b"}});
    ASSERT_EQ(first->Initialize(FileEntryData(CS(a)), 0), 0);
    ASSERT_EQ(second->Initialize(FileEntryData(CS(b)), 0), 0);
    ArchiveFileSystem handler(CS("mount"));
    handler.AddArchive(first);
    handler.AddArchive(second);
    ArchiveStorageReader* reader;
    const ArchiveNode* node;
    ASSERT_TRUE(handler.FindNode("mount/shared", &reader, &node));
    EXPECT_EQ(reader, second);
    handler.RemoveArchive(second);
    // Removing the second reader removes the key as a whole. The lookup does not fall back to the
    // first reader, although that one is still added.
    EXPECT_FALSE(handler.FindNode("mount/shared", &reader, &node));
    handler.RemoveArchive(first);
    EXPECT_FALSE(handler.HasArchives());
    // The readers were created here and stay alive after RemoveArchive, so the test closes their
    // files and then drops its references.
    for (ArchiveStorageReader* r : {first, second})
    {
        r->ReleaseFile();
        r->Release();
    }
}

TEST_F(ArchiveFileSystemTest, PlayerDataArchiveInFrontOfTheDisk)
{
    FileSystem* fs = GetFileSystem();
    const std::string dataFolder = m_Root + "/Data";
    // The folder has to exist before WriteArchive can create "Data/data.vexra" inside it.
    std::filesystem::create_directories(dataFolder);
    {
        LogCapture capture;
        // With the archive file absent, the install reports false, logs one message and leaves the
        // local file system as the root handler.
        EXPECT_FALSE(fs->InstallPlayerDataArchive(CS(dataFolder), CS(dataFolder + "/data.vexra")));
        EXPECT_EQ(capture.Console(), "Player data archive not found at `" + dataFolder + "/data.vexra`, using local filesystem");
        EXPECT_EQ(fs->GetRootHandler(), static_cast<FileSystemHandler*>(fs->GetLocalFileSystem()));
    }
    // Together the nodes take 300010 bytes, which is three chunks of 131072, so reading the second
    // node crosses chunk boundaries.
    WriteArchive("Data/data.vexra", {{"level0", "level zero"}, {"sharedassets0.assets", PatternBytes(300000, 4)}});
    WriteDiskFile(dataFolder + "/disk-only.txt", "on disk");
    ASSERT_TRUE(fs->InstallPlayerDataArchive(CS(dataFolder), CS(dataFolder + "/data.vexra")));
    // After the install, a path that belongs to neither side still resolves to the chain, which
    // serves archive nodes and disk files through the same calls.
    EXPECT_STREQ(fs->GetHandler("/anything")->GetName(), "Chain");
    EXPECT_EQ(ReadWhole(dataFolder + "/level0"), "level zero");
    EXPECT_TRUE(ReadWhole(dataFolder + "/sharedassets0.assets") == PatternBytes(300000, 4));
    EXPECT_EQ(ReadWhole(dataFolder + "/disk-only.txt"), "on disk");
    EXPECT_TRUE(IsFileCreated(CS(dataFolder + "/disk-only.txt")));
    EXPECT_TRUE(IsFileCreated(CS(dataFolder + "/level0")));
    EXPECT_FALSE(IsDirectoryCreated(CS(dataFolder + "/nowhere")));
    // Relative names are resolved against the current directory first, so "level0" reaches the
    // archive node as well.
    ASSERT_TRUE(fs->SetCurrentDirectory(CS(dataFolder)));
    EXPECT_EQ(ReadWhole("level0"), "level zero");
}

TEST_F(ArchiveFileSystemTest, RedirectHandlerMountsWhileArchivesAreAdded)
{
    FileSystem* fs = GetFileSystem();
    AssetBundleFileSystem* redirect = GetAssetBundleFileSystem();
    // An entry picks its owner when it is constructed. No archive is mounted yet, so the
    // "archive:/" path goes to the root handler like any other.
    FileEntryData before("archive:/p/file");
    EXPECT_EQ(before.m_Owner, fs->GetRootHandler());
    EXPECT_FALSE(fs->IsMounted(redirect));

    const std::string archive = WriteArchive("bundle.vexra", {{"file", "bundle file"}});
    ArchiveStorageReader* reader = VEXRA_NEW(ArchiveStorageReader, MemLabel::File)(MemLabel::File);
    ASSERT_EQ(reader->Initialize(FileEntryData(CS(archive)), 0), 0);
    // The prefix goes in front of the node names, which makes "file" reachable as "p/file" behind
    // "archive:/".
    reader->SetNamePrefix(CS("p/"));
    ASSERT_TRUE(redirect->MountArchive(reader));
    EXPECT_TRUE(fs->IsMounted(redirect));
    EXPECT_EQ(ReadWhole("archive:/p/file"), "bundle file");
    // The text still starts with "archive:/", so the redirect takes it, but the remaining
    // "/p/file" does not match the key "p/file".
    FileEntryData doubled("archive://p/file");
    EXPECT_EQ(doubled.m_Owner, static_cast<FileSystemHandler*>(redirect->GetInnerHandler()));
    EXPECT_FALSE(doubled.Exists());
    // The redirect prefix is compared with case, so "Archive:/" falls through to the root handler.
    FileEntryData otherCase("Archive:/p/file");
    EXPECT_EQ(otherCase.m_Owner, fs->GetRootHandler());
    EXPECT_EQ(S(redirect->ToAbsolutePath("p/file")), "archive:/p/file");
    // An already absolute path comes back unchanged instead of getting the prefix twice.
    EXPECT_EQ(S(redirect->ToAbsolutePath("archive:/p/file")), "archive:/p/file");

    // Removing the last archive takes the redirect out of the file system. The reader itself stays
    // open, so it can be mounted again below and is released by the test at the end.
    redirect->UnmountArchive(reader);
    EXPECT_FALSE(fs->IsMounted(redirect));
    ASSERT_TRUE(redirect->MountArchive(reader));
    EXPECT_TRUE(fs->IsMounted(redirect));
    redirect->UnmountArchive(reader);
    reader->ReleaseFile();
    reader->Release();
}
}  // namespace
