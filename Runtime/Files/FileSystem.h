#pragma once
// The engine's file system: a path is turned into a file entry (FileEntryData), the file system
// picks the handler that serves the path and attaches it to the entry, and every query on the
// entry goes to that handler. FileAccessor opens, reads, writes and closes one file through the
// entry's accessor handler.
//
// The root handler is the local disk (LocalFileSystemPosix) until the player data archive is
// installed; then a HandlerChain asks the archive first and the disk second. Other handlers (the
// "mem:" file system, the "archive:/" redirect) mount themselves into the file system's list;
// the list is guarded by a reader/writer lock held only while a handler is looked up, mounted or
// unmounted. Paths are limited to kMaxFilePathLength characters; a longer path, or one that holds
// a NUL character, is refused with an error in the log and never cut to fit.
#include <cstdint>
#include "Runtime/Core/Allocator/MemoryLabel.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Files/FileTime.h"
#include "Runtime/Core/Threads/ReadWriteLock.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"   // kMaxFilePathLength

// Reason of the last failing operation on an entry.
enum class FileError : int32_t
{
    None = 0,
    NotFound = 1,        // ENOENT
    AccessDenied = 9,    // EPERM, EACCES
    CrossDevice = 10,    // EXDEV
    Failed = 14,         // anything else, and refused paths
    NotSupported = 15,   // the handler does not implement the operation
};

enum class FileOpenMode : int32_t
{
    Read = 0,        // an existing file
    Write = 1,       // created or truncated
    ReadWrite = 2,   // an existing file, created when missing
    Append = 3,      // created when missing, positioned at the end
};

enum class FileSeekOrigin : int32_t
{
    Begin = 1,
    Current = 2,
    End = 3,
};

// The advisory-lock values of the operating system.
enum class FileLockMode : int32_t
{
    Shared = 1,
    Exclusive = 2,
    Unlock = 8,
};

// Bits of the filter of an enumeration; 0 keeps everything.
enum : uint32_t
{
    kEnumerateSkipHiddenFiles = 2,
    kEnumerateSkipHiddenDirectories = 4,
    kEnumerateSkipVisibleFiles = 8,
    kEnumerateSkipVisibleDirectories = 16,
    kEnumerateSkipDotCvsAndBackups = 32,   // names beginning with '.', "cvs" (any case), ending with '~'
    kEnumerateSkipTmpFiles = 64,           // non-directories ending with ".tmp" (any case)
};

// Bits of SetFlags' mask and value.
enum : uint64_t
{
    kFileFlagTemporary = 1,
    kFileFlagPaired = 2,        // set together with bit 0 or bit 3 by the callers; no meaning
    kFileFlagBit2 = 4,          // tested by IsFlagBit2Set
    kFileFlagDontBackup = 8,
};

// One record of an enumeration.
struct FileEntryInfo
{
    char path[kFilePathBufferSize];
    FileTime modificationTime;
    bool isDirectory;
    bool isSymlink;
    bool isHidden;   // the name begins with '.'
};

// True when the filter of an enumeration drops the record.
bool IsFilteredOut(const FileEntryInfo& record, uint32_t filter);
// Copies path into the record (cut to kMaxFilePathLength: listed paths come from a handler
// that already keeps to the limit) and clears the other fields.
void SetFileEntryInfo(FileEntryInfo& record, const char* path, size_t length);

// A self-contained open file (memory files, files inside archives). A file owns its position
// and is used by one thread at a time.
class IFile
{
public:
    IFile() = default;
    IFile(const IFile&) = delete;
    IFile& operator=(const IFile&) = delete;
    virtual ~IFile() = default;

    virtual bool IsOpen() = 0;
    virtual bool Close() = 0;
    // The position moves to position + the bytes read.
    virtual bool Read(uint64_t position, uint64_t size, void* buffer, uint64_t* outRead) = 0;
    virtual bool Read(uint64_t size, void* buffer, uint64_t* outRead) { return Read(Position(), size, buffer, outRead); }
    virtual bool Write(uint64_t position, uint64_t size, const void* data, uint64_t* outWritten) = 0;
    virtual bool Write(uint64_t size, const void* data, uint64_t* outWritten)
    {
        return Write(Position(), size, data, outWritten);
    }
    // End counts back from the end (size - offset), Current adds to the position, anything else
    // is the position itself; a target beyond the file's bound fails and leaves the position.
    virtual bool Seek(int64_t offset, FileSeekOrigin origin) = 0;
    virtual uint64_t Position() = 0;
    virtual bool SetFileLength(uint64_t size) = 0;
    virtual uint64_t Size() = 0;
    virtual bool IsReady() { return true; }
};

class FileEntryData;

// Input and output on an open file. Results are booleans unless stated.
class FileAccessorHandler
{
public:
    FileAccessorHandler() = default;
    FileAccessorHandler(const FileAccessorHandler&) = delete;
    FileAccessorHandler& operator=(const FileAccessorHandler&) = delete;
    virtual ~FileAccessorHandler() = default;

    // flags is passed through unchanged; no handler interprets it.
    virtual bool Open(FileEntryData& entry, FileOpenMode mode, uint32_t flags) = 0;
    // Reads up to size bytes at position; true without an error, also for 0 bytes.
    virtual bool Read(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* outRead) = 0;
    // Reads at the current position; false at the end of the file.
    virtual bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* outRead) = 0;
    virtual bool Write(FileEntryData& entry, uint64_t position, uint64_t size, const void* data, uint64_t* outWritten) = 0;
    virtual bool Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t* outWritten) = 0;
    virtual bool Close(FileEntryData& entry) = 0;
    virtual bool Seek(FileEntryData& entry, int64_t offset, FileSeekOrigin origin) = 0;
    virtual uint64_t Position(FileEntryData& entry) = 0;
    virtual bool SetFileLength(FileEntryData& entry, uint64_t size) = 0;
    // Size in bytes; 0 when unknown.
    virtual uint64_t Size(FileEntryData& entry) = 0;
};

// Queries on paths. The operations that a handler does not offer answer with the shared
// defaults: false or null, most of them with error NotSupported in the entry.
class FileSystemHandler : public FileAccessorHandler
{
public:
    virtual bool HandlesPath(const char* path) = 0;
    virtual core::string ToAbsolutePath(const char* path) = 0;
    virtual bool IsAbsolutePath(const char* path) = 0;
    // Sets the entry's owner and accessor (normally to this handler).
    virtual void Attach(FileEntryData& entry);
    virtual void Detach(FileEntryData&) {}
    virtual const char* GetName() const = 0;
    // Writes the parent path; true when there is one.
    virtual bool GetParentPath(const char* path, core::string& outParent);
    // The last component, inside path; null when the handler does not say.
    virtual const char* GetFileName(const char* path);
    virtual bool IsDirectory(FileEntryData& entry) = 0;
    virtual bool IsFlagBit2Set(FileEntryData& entry);
    virtual bool IsSymbolicLink(FileEntryData& entry);
    // Cleared when unknown.
    virtual FileTime GetLastModificationTime(FileEntryData& entry);
    virtual bool IsLocked(FileEntryData& entry);
    virtual bool TestEntry(FileEntryData& entry, uint32_t value);
    // New flags = value | (old & ~mask).
    virtual bool SetFlags(FileEntryData& entry, uint64_t mask, uint64_t value);
    virtual bool CreateAsFile(FileEntryData& entry);
    virtual bool CreateAsDirectory(FileEntryData& entry) = 0;
    virtual bool Delete(FileEntryData& entry, bool recursive) = 0;
    // Delete (entry, true), then true whatever it returned.
    virtual bool DeleteRecursive(FileEntryData& entry);
    // Resolves links and relative parts into outEntry's path.
    virtual bool GetRealPath(const char* path, FileEntryData& outEntry);
    virtual bool Lock(FileEntryData& entry, FileLockMode mode);
    // Copy and rename within this handler.
    virtual bool Copy(FileEntryData& from, FileEntryData& to);
    virtual bool Move(FileEntryData& from, FileEntryData& to);
    virtual void QueryPair(const char* path, uint64_t out[2]);
    virtual bool ExistsForReading(FileEntryData& entry, uint32_t flags);
    // Appends one record per child of the directory (and their children when recursive).
    virtual bool Enumerate(FileEntryData& entry, dynamic_array<FileEntryInfo>& out, bool recursive, void* context,
                           uint32_t filter) = 0;
    // The total bytes of the files below a directory, recursively (links are not followed); false
    // when it cannot be listed. The default enumerates and asks each file's size.
    virtual bool GetTreeSize(FileEntryData& entry, uint64_t* outBytes);
    // Sets the modification time to now.
    virtual bool Touch(FileEntryData& entry);
    virtual bool Exists(FileEntryData& entry) = 0;
    virtual bool NotSupportedOperation(FileEntryData& entry);
};

// Text after the last '/', else after the last '\', else the whole path.
const char* GetFileNameOfPath(const char* path);

// One file or directory as the handlers see it.
class FileEntryData
{
public:
    // An empty entry: empty path, no handlers.
    FileEntryData();
    // An entry for the path, attached to the handler that serves it. Backslashes become '/'. A path
    // longer than kMaxFilePathLength or holding a NUL character is refused: the entry stays
    // without handlers (every operation on it fails) and the refusal is logged.
    explicit FileEntryData(const char* path);
    explicit FileEntryData(const core::string& path);
    FileEntryData(const FileEntryData& other);
    FileEntryData& operator=(const FileEntryData& other);
    ~FileEntryData();

    const char* GetPath() const { return m_Path; }
    bool HasHandler() const { return m_Owner != nullptr; }

    // Each answers false (or -1) when the entry has no handler.
    bool Exists();
    bool IsDirectory();
    bool IsDirectoryAndExists();
    bool IsLocked();
    bool CreateAsFile();
    bool CreateAsDirectory();
    bool Delete(bool recursive);
    bool SetFlags(uint64_t mask, uint64_t value);
    // Size in bytes; -1 when unknown (no such file).
    int64_t GetSize();
    // A directory's files' total bytes, recursively (FileSystemHandler::GetTreeSize); false when
    // it cannot be listed.
    bool GetTreeSize(uint64_t* outBytes);
    // Size through the accessor; 0 without one.
    uint64_t Size();
    // Text after the last '/' (or '\'); the whole path when neither occurs.
    const char* GetFileName() const { return GetFileNameOfPath(m_Path); }
    // Takes or releases an advisory lock; the entry keeps its file open while the lock is held.
    bool Lock(FileLockMode mode);
    // The same; when it succeeds and an accessor is given, the accessor's entry becomes this
    // entry with its open file handle.
    bool Lock(FileLockMode mode, class FileAccessor* accessor);

    // Replaces the path and attaches the handler that serves the new one (the owner of the old
    // path detaches first); false, with the entry left without handlers, when it is refused.
    bool Reset(const char* path);

    // Handler state; set by the handlers.
    char m_Path[kFilePathBufferSize];
    FileSystemHandler* m_Owner;
    FileAccessorHandler* m_Accessor;
    void* m_File;         // the handler's native open-file handle; null when closed
    FileError m_Error;
    bool m_BorrowsFile = false;   // m_File belongs to another entry (Lock with an accessor)

private:
    void SetPath(const char* path, size_t length);
    friend class FileAccessor;
};

// Opens, reads, writes and closes one file.
class FileAccessor
{
public:
    FileAccessor();
    virtual ~FileAccessor();
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;

    bool Open(const FileEntryData& entry, FileOpenMode mode, uint32_t flags = 0);
    bool Open(const char* path, FileOpenMode mode, uint32_t flags = 0);
    bool Read(uint64_t size, void* buffer, uint64_t* outRead);
    bool Read(uint64_t position, uint64_t size, void* buffer, uint64_t* outRead);
    bool Write(uint64_t size, const void* data, uint64_t* outWritten);
    bool Write(uint64_t position, uint64_t size, const void* data, uint64_t* outWritten);
    bool Seek(int64_t offset, FileSeekOrigin origin);
    uint64_t Position();
    bool SetFileLength(uint64_t size);
    uint64_t Size();
    // True when nothing was opened.
    bool Close();

    FileEntryData& GetEntry() { return m_Entry; }
    const FileEntryData& GetEntry() const { return m_Entry; }

private:
    friend class FileEntryData;
    FileEntryData m_Entry;
    bool m_IsOpen;
};

// Serves the accessor operations of entries whose file slot holds an IFile (memory files, files
// inside archives) by forwarding them to it; false or 0 when the entry holds none. Open, Close
// and Size stay with the handler.
template <class Base>
class IFileForwardingHandler : public Base
{
public:
    bool Read(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* outRead) override
    {
        IFile* file = FileOf(entry);
        return file != nullptr && file->Read(position, size, buffer, outRead);
    }
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* outRead) override
    {
        IFile* file = FileOf(entry);
        return file != nullptr && file->Read(size, buffer, outRead);
    }
    bool Write(FileEntryData& entry, uint64_t position, uint64_t size, const void* data, uint64_t* outWritten) override
    {
        IFile* file = FileOf(entry);
        return file != nullptr && file->Write(position, size, data, outWritten);
    }
    bool Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t* outWritten) override
    {
        IFile* file = FileOf(entry);
        return file != nullptr && file->Write(size, data, outWritten);
    }
    bool Seek(FileEntryData& entry, int64_t offset, FileSeekOrigin origin) override
    {
        IFile* file = FileOf(entry);
        return file != nullptr && file->Seek(offset, origin);
    }
    uint64_t Position(FileEntryData& entry) override
    {
        IFile* file = FileOf(entry);
        return file != nullptr ? file->Position() : 0;
    }
    bool SetFileLength(FileEntryData& entry, uint64_t size) override
    {
        IFile* file = FileOf(entry);
        return file != nullptr && file->SetFileLength(size);
    }

protected:
    static IFile* FileOf(FileEntryData& entry) { return static_cast<IFile*>(entry.m_File); }
};

class LocalFileSystemPosix;
class MemoryFileSystem;
class ArchiveFileSystem;

// Puts several handlers behind one: the last added is asked first. The chain does not own them.
class HandlerChain : public FileSystemHandler
{
public:
    void Add(FileSystemHandler* handler);

    bool Open(FileEntryData& entry, FileOpenMode mode, uint32_t flags) override;
    bool Read(FileEntryData&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileEntryData&, uint64_t, void*, uint64_t*) override { return false; }
    bool Write(FileEntryData&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntryData&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileEntryData&) override { return true; }
    bool Seek(FileEntryData&, int64_t, FileSeekOrigin) override { return false; }
    uint64_t Position(FileEntryData&) override { return 0; }
    bool SetFileLength(FileEntryData&, uint64_t) override { return false; }
    uint64_t Size(FileEntryData& entry) override;

    bool HandlesPath(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    const char* GetName() const override { return "Chain"; }
    bool GetParentPath(const char* path, core::string& outParent) override;
    const char* GetFileName(const char* path) override;
    bool IsDirectory(FileEntryData& entry) override;
    bool IsFlagBit2Set(FileEntryData& entry) override;
    bool IsSymbolicLink(FileEntryData& entry) override;
    FileTime GetLastModificationTime(FileEntryData& entry) override;
    bool IsLocked(FileEntryData& entry) override;
    bool TestEntry(FileEntryData& entry, uint32_t value) override;
    bool SetFlags(FileEntryData& entry, uint64_t mask, uint64_t value) override;
    bool CreateAsFile(FileEntryData& entry) override;
    bool CreateAsDirectory(FileEntryData& entry) override;
    bool Delete(FileEntryData& entry, bool recursive) override;
    bool DeleteRecursive(FileEntryData& entry) override { return Delete(entry, true); }
    bool GetRealPath(const char* path, FileEntryData& outEntry) override;
    bool Lock(FileEntryData& entry, FileLockMode mode) override;
    bool Copy(FileEntryData& from, FileEntryData& to) override;
    bool Move(FileEntryData& from, FileEntryData& to) override;
    void QueryPair(const char* path, uint64_t out[2]) override;
    bool ExistsForReading(FileEntryData& entry, uint32_t flags) override;
    bool Enumerate(FileEntryData& entry, dynamic_array<FileEntryInfo>& out, bool recursive, void* context,
                   uint32_t filter) override;
    bool Touch(FileEntryData&) override { return false; }
    bool Exists(FileEntryData& entry) override;

private:
    // The first handler, last added first, whose Exists is true; null when none.
    FileSystemHandler* FindExisting(FileEntryData& entry);
    dynamic_array<FileSystemHandler*> m_Handlers{MemLabel::File};
};

// The process-wide file system.
class FileSystem
{
public:
    explicit FileSystem(MemoryLabel label);
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // Under the read lock: the mounted handlers, last mounted first; the first that handles the
    // path; otherwise the root handler.
    FileSystemHandler* GetHandler(const char* path);
    // A path that a mounted handler calls absolute unchanged; otherwise the local handler's
    // absolute form (joined to the current directory when relative).
    core::string ResolvePath(const core::string& path);
    bool IsAbsolutePath(const char* path);
    bool Enumerate(const FileEntryData& entry, dynamic_array<FileEntryInfo>& out, bool recursive, uint32_t filter = 0);
    bool Delete(const core::string& path, bool recursive);

    // False for null and for a handler already mounted.
    bool Mount(FileSystemHandler* handler);
    // False when the handler is not mounted.
    bool Unmount(FileSystemHandler* handler);
    bool IsMounted(FileSystemHandler* handler);

    // Counted use of the "mem:" file system: mounted while the count is positive.
    MemoryFileSystem* AcquireMemoryFileSystem();
    void ReleaseMemoryFileSystem();
    MemoryFileSystem* GetMemoryFileSystem() { return m_Memory; }

    // Puts the archive at archivePath in front of the local disk, its nodes served below
    // mountPoint. False, with the local disk staying the root, when the archive is missing or
    // cannot be mounted (both printed on the console).
    bool InstallPlayerDataArchive(const core::string& mountPoint, const core::string& archivePath);
    ArchiveFileSystem* GetArchiveFileSystem() { return m_Archive; }
    FileSystemHandler* GetRootHandler() { return m_Root; }
    LocalFileSystemPosix* GetLocalFileSystem() { return m_Local; }

    // Stores the path as the current directory. A path longer than kMaxFilePathLength is refused
    // (logged, the current directory stays); previous receives the one that was in force.
    bool SetCurrentDirectory(const core::string& path, core::string* previous = nullptr);
    core::string GetCurrentDirectory() const;
    // The description of the last error of the local handler on the calling thread.
    core::string GetLastErrorText() const;
    core::string GetApplicationContentsPath();
    bool GetFreeDiskSpace(const core::string& path, uint64_t* outBytes);

    MemoryLabel GetLabel() const { return m_Label; }

private:
    MemoryLabel m_Label;
    LocalFileSystemPosix* m_Local;
    MemoryFileSystem* m_Memory;
    ArchiveFileSystem* m_Archive;
    HandlerChain* m_Chain;
    FileSystemHandler* m_Root;
    dynamic_array<FileSystemHandler*> m_Mounted;
    ReadWriteLock m_Lock;
    Mutex m_MemoryUseLock;
    int32_t m_MemoryUseCount;
    mutable Mutex m_CurrentDirectoryLock;
    char m_CurrentDirectory[kFilePathBufferSize];
};

void CreateFileSystem(MemoryLabel label = MemLabel::File);
void DestroyFileSystem();
// The global file system; null before CreateFileSystem and after DestroyFileSystem.
FileSystem* GetFileSystem();
// The file system's local handler; null without a file system.
LocalFileSystemPosix* GetLocalFileSystem();
MemoryFileSystem* AcquireMemoryFileSystem();
void ReleaseMemoryFileSystem();

// Logs the refusal of a path that does not fit the file system's limit. what names the use, for
// example "file path".
void ReportFilePathTooLong(const char* what, const char* path, size_t length);
