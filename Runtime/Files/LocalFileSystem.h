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
    bool IsDirectory(FileEntryData& entry) override;
    // A file is locked when it cannot be opened or an exclusive lock on it cannot be taken; a
    // directory when any file below it is locked.
    bool IsLocked(FileEntryData& entry) override;
    // Accepted; the local disk keeps no such flags.
    bool SetFlags(FileEntryData&, uint64_t, uint64_t) override { return true; }
    bool CreateAsFile(FileEntryData& entry) override;
    // mkdir with permissions 0755; parents are not created.
    bool CreateAsDirectory(FileEntryData& entry) override;
    // A file or symbolic link is unlinked (a link to a directory removes only the link). A directory
    // is removed with rmdir; when recursive its contents go first, walked without recursion and
    // without following symbolic links or crossing into another file system.
    bool Delete(FileEntryData& entry, bool recursive) override;
    bool Lock(FileEntryData& entry, FileLockMode mode) override;
    // Records come in directory order, each directory's record before its contents. Symbolic links
    // to directories are listed but not entered, so the walk cannot loop.
    bool Enumerate(FileEntryData& entry, dynamic_array<FileEntryInfo>& out, bool recursive, void* context,
                   uint32_t filter) override;
    bool Exists(FileEntryData& entry) override;

    // The description of the last error this handler met on the calling thread.
    static core::string GetLastErrorText();

private:
    FileSystem& m_FileSystem;
};
