#pragma once
// The handler of the local disk, over POSIX calls. An open file is a descriptor kept in the entry.
// Every call that the kernel may interrupt with a signal is repeated on EINTR; reads and writes go
// on until the whole request is served, the end of the file is met or a real error occurs.
#include "Runtime/Files/FileSystem.h"

class LocalFileSystemPosix : public FileSystemHandler
{
public:
    explicit LocalFileSystemPosix(FileSystem& fileSystem) : m_FileSystem(fileSystem) {}

    bool Open(FileEntryData& entry, FileOpenMode mode, uint32_t flags) override;
    bool Read(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* outRead) override;
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* outRead) override;
    bool Write(FileEntryData& entry, uint64_t position, uint64_t size, const void* data, uint64_t* outWritten) override;
    bool Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t* outWritten) override;
    bool Close(FileEntryData& entry) override;
    bool Seek(FileEntryData& entry, int64_t offset, FileSeekOrigin origin) override;
    uint64_t Position(FileEntryData& entry) override;
    bool SetFileLength(FileEntryData& entry, uint64_t size) override;
    uint64_t Size(FileEntryData& entry) override;

    bool HandlesPath(const char*) override { return true; }
    // '/'-paths unchanged; "~" paths below the home folder; others joined to the current directory.
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override { return path != nullptr && path[0] == '/'; }
    void Attach(FileEntryData& entry) override;
    void Detach(FileEntryData&) override {}
    const char* GetName() const override { return "Local"; }
    // Backslashes read as '/', trailing separators dropped; the text before the last '/'.
    bool GetParentPath(const char* path, core::string& outParent) override;
    const char* GetFileName(const char* path) override { return GetFileNameOfPath(path); }
    bool IsDirectory(FileEntryData& entry) override;
    bool IsFlagBit2Set(FileEntryData&) override { return false; }
    bool IsSymbolicLink(FileEntryData& entry) override;
    FileTime GetLastModificationTime(FileEntryData& entry) override;
    bool TestEntry(FileEntryData&, uint32_t) override { return false; }
    // A file is locked when it cannot be opened or an exclusive lock on it cannot be taken; a
    // directory when any file below it is locked.
    bool IsLocked(FileEntryData& entry) override;
    // The temporary and do-not-back-up bits map to the platform's exclude-from-backup mark;
    // other bits are accepted and not kept.
    bool SetFlags(FileEntryData& entry, uint64_t mask, uint64_t value) override;
    bool CreateAsFile(FileEntryData& entry) override;
    // mkdir with permissions 0755; parents are not created.
    bool CreateAsDirectory(FileEntryData& entry) override;
    // A file or symbolic link is unlinked (a link to a directory removes only the link). A directory
    // is removed with rmdir; when recursive its contents go first, walked without recursion and
    // without following symbolic links or crossing into another file system.
    bool Delete(FileEntryData& entry, bool recursive) override;
    bool DeleteRecursive(FileEntryData& entry) override
    {
        Delete(entry, true);
        return true;
    }
    bool GetRealPath(const char* path, FileEntryData& outEntry) override;
    bool Lock(FileEntryData& entry, FileLockMode mode) override;
    // Streams the file through two accessors in pieces of up to 64 KiB.
    bool Copy(FileEntryData& from, FileEntryData& to) override;
    // One rename of the absolute paths; from's error tells why it failed.
    bool Move(FileEntryData& from, FileEntryData& to) override;
    bool ExistsForReading(FileEntryData& entry, uint32_t flags) override;
    bool Touch(FileEntryData& entry) override;
    // Records come in directory order, each directory's record before its contents. Symbolic links
    // to directories are listed but not entered, so the walk cannot loop.
    // One directory read and one status query per file, links not followed.
    bool GetTreeSize(FileEntryData& entry, uint64_t* outBytes) override;
    bool Enumerate(FileEntryData& entry, dynamic_array<FileEntryInfo>& out, bool recursive, void* context,
                   uint32_t filter) override;
    bool Exists(FileEntryData& entry) override;

    // The description of the last error this handler met on the calling thread.
    static core::string GetLastErrorText();
    static int32_t GetLastErrorCode();

    // The application bundle (the platform's bundle path).
    core::string GetApplicationPath();
    core::string GetApplicationContentsPath() { return GetApplicationPath(); }
    core::string GetDataPath();
    core::string GetManagedPath();
    core::string GetCachesPath();
    core::string GetLibraryPath();
    // HOME joined with ".config/vexra", made (0700) when missing; empty without HOME.
    core::string GetUserConfigFolder();
    // Space available to unprivileged users on the volume of the path.
    bool GetFreeDiskSpace(const core::string& path, uint64_t* outBytes);

private:
    FileSystem& m_FileSystem;
};

// A read-only memory map of part of a file the local handler has open, so that a pass over a
// large local file (an archive's CRC) reads the page cache without copying it. The range is
// clamped to the file's size at the time of the map; the map ends with the object (or Unmap) and
// does not keep the file open.
//
// The file may still shrink while it is mapped (another process truncates it); the system then
// answers a read of a page past the new end with SIGBUS. The mapped bytes are therefore handed
// out only inside ReadPieces, under a guard of the calling thread that turns such a signal into
// a logged error and a false result (see the area's README).
//
//     LocalFileMapping mapping;
//     if (mapping.Map(accessor.GetEntry(), position, size))
//         ok = mapping.ReadPieces(0, mapping.GetSize(), 32768, &Consume, &state);
class LocalFileMapping
{
public:
    // Gets piece after piece of a mapped range. When the file shrinks under the map, the consumer
    // is left by a jump in the middle of a piece: it must hold nothing that needs undoing (no
    // objects with destructors, locks or allocations of its own), as a checksum update does.
    using PieceConsumer = void (*)(void* userData, const uint8_t* data, size_t size) noexcept;

    LocalFileMapping() = default;
    ~LocalFileMapping() { Unmap(); }
    LocalFileMapping(const LocalFileMapping&) = delete;
    LocalFileMapping& operator=(const LocalFileMapping&) = delete;

    // False (and nothing mapped) for an entry another handler serves or that is not open, for a
    // position at or past the end of the file, and when the system refuses the map.
    bool Map(const FileEntryData& entry, uint64_t position, uint64_t size);
    void Unmap();
    bool IsMapped() const { return m_Data != nullptr; }
    uint64_t GetSize() const { return m_Size; }
    // Passes [offset, offset + size) of the mapped range to the consumer in order, in pieces of at
    // most pieceSize bytes (0: one piece). True when every piece was passed. When a page can no
    // longer be read (the file became shorter than the map), the pass stops: an error naming the
    // file is logged, the map is dropped and the result is false. A range outside the map is the
    // caller's error.
    bool ReadPieces(uint64_t offset, uint64_t size, size_t pieceSize, PieceConsumer consumer, void* userData);

private:
    void* m_Base = nullptr;
    size_t m_Length = 0;
    const uint8_t* m_Data = nullptr;
    uint64_t m_Size = 0;
    core::string m_Path;
};
