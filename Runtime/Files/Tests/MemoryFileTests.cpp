// Memory storages, memory files, the IFile adapter and the "mem:" file system.
#include "Runtime/Files/Tests/FilesTestSupport.h"

#include <thread>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Files/MemoryFile.h"
#include "Runtime/Files/MemoryFileSystem.h"

namespace
{
using MemoryFileTest = FilesTest;

TEST_F(MemoryFileTest, BlockStorageGrowsSparselyAndShrinks)
{
    // Storages are counted: this pointer holds one reference, and Release() at the end gives it
    // up. Blocks are 8192 bytes here.
    MultiBlocksMemoryFileData* storage = VEXRA_NEW(MultiBlocksMemoryFileData, MemLabel::File)(MemLabel::File, 8192);
    // Offset 20000 lies in the third block, 16384 to 24575, so only that one is allocated. The
    // size still becomes 20010, and the gap before it reads as zeros.
    EXPECT_EQ(storage->Write(20000, 10, "0123456789"), 10u);
    EXPECT_EQ(storage->GetSize(), 20010u);
    EXPECT_EQ(storage->CountAllocatedBlocks(), 1u);
    std::string zeros(8192, 'x');
    EXPECT_EQ(storage->Read(0, 8192, zeros.data()), 8192u);
    EXPECT_EQ(zeros, std::string(8192, 0));

    const std::string bytes = PatternBytes(20000, 3);
    storage->Write(0, bytes.size(), bytes.data());
    storage->SetSize(10000);
    std::string kept(1808, 0);
    // The size of 10000 ends 1808 bytes into the second block. The buffer has room for just that
    // much, so the read must stop there although 5000 were asked for.
    EXPECT_EQ(storage->Read(8192, 5000, kept.data()), 1808u);
    EXPECT_EQ(kept, bytes.substr(8192, 1808));
    void* whole = nullptr;
    // Lock gives one contiguous view of the content although it is spread over two blocks; the
    // pointer has to go back through Unlock.
    ASSERT_TRUE(storage->Lock(&whole));
    EXPECT_EQ(std::memcmp(whole, bytes.data(), 10000), 0);
    storage->Unlock(whole);
    storage->Release();
}

TEST_F(MemoryFileTest, WrappedBufferIsWrittenInPlaceAndNeverGrows)
{
    char buffer[100] = {};
    SingleBlockMemoryFileData* storage = VEXRA_NEW(SingleBlockMemoryFileData, MemLabel::File)(MemLabel::File, buffer, sizeof(buffer), false);
    const std::string fifty(50, 'w');
    // From 80 on only 20 of the 50 bytes fit into 100; the write is cut short and says so by its
    // count. At 100 nothing fits and the count is 0.
    EXPECT_EQ(storage->Write(80, 50, fifty.data()), 20u);
    EXPECT_EQ(buffer[99], 'w');
    EXPECT_EQ(storage->Write(100, 50, fifty.data()), 0u);
    EXPECT_EQ(storage->GetSize(), 100u);
    // The clone has bytes of its own: the Z written to the original afterwards must not appear in
    // it.
    MemoryFileData* clone = storage->Clone();
    storage->Write(0, 1, "Z");
    char first = 0;
    clone->Read(0, 1, &first);
    EXPECT_EQ(first, 0);
    clone->Release();
    storage->Release();
}

TEST_F(MemoryFileTest, FileModesAndSeekBounds)
{
    MemoryFile writer(MemLabel::File, nullptr, FileOpenMode::Write);
    uint64_t count = 0;
    ASSERT_TRUE(writer.Write(6, "abcdef", &count));
    char buffer[8];
    EXPECT_FALSE(writer.Read(0, 4, buffer, &count));   // Write mode cannot read
    MemoryFile appender(MemLabel::File, writer.GetStorage(), FileOpenMode::Append);
    EXPECT_FALSE(appender.Read(0, 4, buffer, &count));

    MemoryFile reader(MemLabel::File, writer.GetStorage(), FileOpenMode::Read);
    EXPECT_FALSE(reader.Write(1, "x", &count));
    EXPECT_TRUE(reader.Seek(0, FileSeekOrigin::End));
    EXPECT_EQ(reader.Position(), 6u);
    EXPECT_TRUE(reader.Seek(6, FileSeekOrigin::Begin));
    // Position 6, just behind the last byte, is allowed, but 7 is not. The relative seek from 5 by
    // 2 also lands on 7; it is refused and leaves the position at 5.
    EXPECT_FALSE(reader.Seek(7, FileSeekOrigin::Begin));
    ASSERT_TRUE(reader.Seek(5, FileSeekOrigin::Begin));
    EXPECT_FALSE(reader.Seek(2, FileSeekOrigin::Current));
    EXPECT_EQ(reader.Position(), 5u);
    EXPECT_TRUE(reader.Read(6, 4, buffer, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(reader.Read(2, 10, buffer, &count));
    EXPECT_EQ(std::string(buffer, count), "cdef");
    EXPECT_EQ(reader.Position(), 6u);
}

TEST_F(MemoryFileTest, AdapterServesTheFileAndOwnsItWhenAsked)
{
    MemoryFile* file = VEXRA_NEW(MemoryFile, MemLabel::File)(MemLabel::File, nullptr, FileOpenMode::ReadWrite);
    {
        // With false the adapter only borrows the file: it is still open after the accessor and
        // the entry have gone, and its size is 10 + 3 = 13.
        FileEntryData entry = CreateFileEntryForFile(MemLabel::File, file, false);
        EXPECT_FALSE(entry.HasHandler());
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open(entry, FileOpenMode::ReadWrite));
        uint64_t count = 0;
        ASSERT_TRUE(accessor.Write(10, 3, "xyz", &count));
        char out[3];
        ASSERT_TRUE(accessor.Read(10, 3, out, &count));
        EXPECT_EQ(std::string(out, 3), "xyz");
        EXPECT_TRUE(accessor.Close());
    }
    EXPECT_TRUE(file->IsOpen());
    EXPECT_EQ(file->Size(), 13u);
    MemoryFileData* storage = file->GetStorage();
    // The extra reference keeps the storage alive past its file, so that the count can still be
    // read: it drops to 1 once the adapter has destroyed the file.
    storage->Retain();
    {
        FileEntryData entry = CreateFileEntryForFile(MemLabel::File, file, true);
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open(entry, FileOpenMode::Read));
    }
    EXPECT_EQ(storage->GetRefCount(), 1);   // the owned file was destroyed with the adapter
    storage->Release();
}

TEST_F(MemoryFileTest, RingBufferReaderWaitsForTheWriter)
{
    RingBufferMemoryFileData* ring = VEXRA_NEW(RingBufferMemoryFileData, MemLabel::File)(MemLabel::File);
    ring->SetUnbounded(false);
    const std::string bytes = PatternBytes(300000, 5);
    std::thread writer([&] {
        // The position passed is 0 each time: the ring appends what it is given, so the order of
        // the calls alone places the bytes.
        for (size_t at = 0; at < bytes.size(); at += 10000)
            ring->Write(0, std::min<size_t>(10000, bytes.size() - at), bytes.data() + at);
        // Marks the end of the data; a partial block is otherwise held back, as the idle ring
        // below shows.
        ring->Finish();
    });
    std::string received;
    std::string piece(20000, 0);
    while (received.size() < bytes.size())
    {
        const uint64_t n = ring->Read(received.size(), piece.size(), piece.data());
        if (n == 0)
            break;
        received.append(piece.data(), n);
        // Gives back the part already copied out, so that the bounded ring can take more; the
        // writer could otherwise wait without end.
        ring->ReleaseUpTo(received.size());
    }
    writer.join();
    EXPECT_TRUE(received == bytes);

    RingBufferMemoryFileData* idle = VEXRA_NEW(RingBufferMemoryFileData, MemLabel::File)(MemLabel::File);
    idle->Write(0, 5, "abcde");
    // There is no writer thread here, so a waiting read would block the test.
    idle->SetWaiting(false);
    char out[10];
    EXPECT_EQ(idle->Read(0, 10, out), 0u);   // a partial block is not handed over yet
    idle->Release();
    ring->Release();
}

class MemoryFileSystemTest : public FilesTest
{
protected:
    void SetUp() override
    {
        // The file system has to exist before the memory handler is acquired, and TearDown undoes
        // the two steps in reverse.
        FilesTest::SetUp();
        m_Memory = AcquireMemoryFileSystem();
    }
    void TearDown() override
    {
        ReleaseMemoryFileSystem();
        FilesTest::TearDown();
    }
    bool WriteFile(const char* path, const std::string& bytes)
    {
        FileAccessor file;
        uint64_t count = 0;
        return file.Open(path, FileOpenMode::Write) && file.Write(bytes.size(), bytes.data(), &count) && file.Close();
    }
    std::string ReadFile(const char* path)
    {
        FileAccessor file;
        if (!file.Open(path, FileOpenMode::Read))
            return "<missing>";
        std::string out(file.Size(), 0);
        uint64_t count = 0;
        file.Read(0, out.size(), out.data(), &count);
        return out.substr(0, count);
    }
    MemoryFileSystem* m_Memory = nullptr;
};

TEST_F(MemoryFileSystemTest, OpensCreateAndConflict)
{
    FileAccessor missing;
    EXPECT_FALSE(missing.Open("mem:/never", FileOpenMode::Read));
    ASSERT_TRUE(WriteFile("mem:/a.txt", "alpha"));
    FileAccessor r1, r2, w, r3;
    ASSERT_TRUE(r1.Open("mem:/a.txt", FileOpenMode::Read));
    ASSERT_TRUE(r2.Open("mem:/a.txt", FileOpenMode::Read));
    ASSERT_TRUE(w.Open("mem:/a.txt", FileOpenMode::ReadWrite));   // writer while readers hold it
    // An open writer shuts out new readers, though it could itself join the two already there.
    EXPECT_FALSE(r3.Open("mem:/a.txt", FileOpenMode::Read));
    FileEntryData entry("mem:/a.txt");
    EXPECT_TRUE(entry.IsLocked());
    w.Close();
    r1.Close();
    r2.Close();
    EXPECT_FALSE(entry.IsLocked());
    EXPECT_EQ(ReadFile("mem:/a.txt"), "alpha");
}

TEST_F(MemoryFileSystemTest, KeysFoldCaseAndKeepTheFirstSpelling)
{
    FileEntryData dir("Mem:/A");
    // "Mem:" does not contain the prefix "mem:": only lower-case paths are ours.
    EXPECT_NE(dir.m_Owner, static_cast<FileSystemHandler*>(m_Memory));
    FileEntryData folder("mem:/Folder");
    ASSERT_TRUE(folder.CreateAsDirectory());
    ASSERT_TRUE(WriteFile("mem:/Folder/File.TXT", "one"));
    EXPECT_EQ(ReadFile("mem:/folder/file.txt"), "one");
    // The key drops everything up to and including the prefix, the slashes around the rest and the
    // upper case.
    EXPECT_EQ(S(m_Memory->GetKey("x/mem://Folder/File.TXT/")), "folder/file.txt");
    dynamic_array<FileEntryInfo> records;
    ASSERT_TRUE(GetFileSystem()->Enumerate(FileEntryData("mem:/folder"), records, false));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_STREQ(records[0].path, "mem:/Folder/File.TXT");
    // The prefix may stand anywhere for the handler to take a path, but it makes the path absolute
    // only at the start.
    EXPECT_TRUE(m_Memory->HandlesPath("prefix/mem:/x"));
    EXPECT_FALSE(m_Memory->IsAbsolutePath("prefix/mem:/x"));
    EXPECT_TRUE(m_Memory->IsAbsolutePath("mem:/x"));
}

TEST_F(MemoryFileSystemTest, CopyIsCopyOnWrite)
{
    ASSERT_TRUE(WriteFile("mem:/a", "original"));
    FileEntryData a("mem:/a"), b("mem:/b");
    ASSERT_TRUE(m_Memory->Copy(a, b));
    // The copy may share its bytes with the source, so a write on either side must part them
    // first; both directions are tried.
    ASSERT_TRUE(WriteFile("mem:/a", "changed a"));
    EXPECT_EQ(ReadFile("mem:/b"), "original");
    ASSERT_TRUE(WriteFile("mem:/b", "changed b"));
    EXPECT_EQ(ReadFile("mem:/a"), "changed a");
}

TEST_F(MemoryFileSystemTest, DeleteAndMoveDirectories)
{
    FileEntryData("mem:/dir").CreateAsDirectory();
    // "dir" is also the start of "dirx", so children have to be matched with the separator
    // included.
    FileEntryData("mem:/dirx").CreateAsDirectory();
    ASSERT_TRUE(WriteFile("mem:/dir/file", "f"));
    ASSERT_TRUE(WriteFile("mem:/dir/sub/deep", "d"));
    ASSERT_TRUE(WriteFile("mem:/dirx/other", "o"));
    FileEntryData dir("mem:/dir");
    EXPECT_FALSE(dir.Delete(false));
    FileEntryData dirx("mem:/dirx/other");
    EXPECT_TRUE(dirx.Delete(false));
    FileEntryData emptySibling("mem:/dirx");
    EXPECT_TRUE(emptySibling.Delete(false));   // "dir" and its files are not its children

    FileEntryData moved("mem:/moved");
    // A move renames the whole subtree, so nothing may be left under the old name.
    ASSERT_TRUE(m_Memory->Move(dir, moved));
    EXPECT_EQ(ReadFile("mem:/moved/sub/deep"), "d");
    EXPECT_EQ(ReadFile("mem:/moved/file"), "f");
    EXPECT_FALSE(FileEntryData("mem:/dir/file").Exists());
    EXPECT_FALSE(FileEntryData("mem:/dir").Exists());
    EXPECT_TRUE(moved.IsDirectory());
    EXPECT_TRUE(moved.Delete(true));
    EXPECT_FALSE(FileEntryData("mem:/moved/sub/deep").Exists());
    FileEntryData root("mem:/");
    // The root cannot be deleted, not even recursively.
    EXPECT_FALSE(root.Delete(true));
}
}  // namespace
