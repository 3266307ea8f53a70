#pragma once
// The engine's file system: a path is turned into a file entry (FileEntryData), the file system
// picks the handler that serves the path and attaches it to the entry, and every query on the
// entry goes to that handler. FileAccessor opens, reads, writes and closes one file through the
// entry's accessor handler.
//
// This is the local-disk part of the file system: one handler (LocalFileSystemPosix) serves every
// path. Paths are limited to kMaxFilePathLength characters; a longer path, or one that holds a NUL
// character, is refused with an error in the log and never cut to fit.
#include <cstdint>
#include "Runtime/Core/Allocator/MemoryLabel.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Threads/Mutex.h"

enum : uint32_t
{
    kMaxFilePathLength = 1039,
    kFilePathBufferSize = kMaxFilePathLength + 1,
};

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

// One record of an enumeration.
struct FileEntryInfo
{
    char path[kFilePathBufferSize];
    bool isDirectory;
    bool isSymlink;
    bool isHidden;   // the name begins with '.'
};

// True when the filter of an enumeration drops the record.
bool IsFilteredOut(const FileEntryInfo& record, uint32_t filter);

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

// Queries on paths. The optional operations answer false by default (IsLocked and Lock with error
// NotSupported).
class FileSystemHandler : public FileAccessorHandler
{
public:
    virtual bool HandlesPath(const char* path) = 0;
    virtual core::string ToAbsolutePath(const char* path) = 0;
    virtual bool IsAbsolutePath(const char* path) = 0;
    virtual void Attach(FileEntryData& entry) = 0;
    virtual void Detach(FileEntryData& entry) = 0;
    virtual const char* GetName() const = 0;
    virtual bool IsDirectory(FileEntryData& entry) = 0;
    virtual bool IsLocked(FileEntryData& entry);
    // New flags = value | (old & ~mask).
    virtual bool SetFlags(FileEntryData& entry, uint64_t mask, uint64_t value);
    virtual bool CreateAsFile(FileEntryData& entry);
    virtual bool CreateAsDirectory(FileEntryData& entry) = 0;
    virtual bool Delete(FileEntryData& entry, bool recursive) = 0;
    virtual bool Lock(FileEntryData& entry, FileLockMode mode);
    // Appends one record per child of the directory (and their children when recursive).
    virtual bool Enumerate(FileEntryData& entry, dynamic_array<FileEntryInfo>& out, bool recursive, void* context,
                           uint32_t filter) = 0;
    virtual bool Exists(FileEntryData& entry) = 0;
};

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
    // Takes or releases an advisory lock; the entry keeps its file open while the lock is held.
    bool Lock(FileLockMode mode);

    // Handler state; set by the handlers.
    char m_Path[kFilePathBufferSize];
    FileSystemHandler* m_Owner;
    FileAccessorHandler* m_Accessor;
    void* m_File;         // the handler's native open-file handle; null when closed
    FileError m_Error;

private:
    void SetPath(const char* path, size_t length);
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
    FileEntryData m_Entry;
    bool m_IsOpen;
};

class LocalFileSystemPosix;

// The process-wide file system.
class FileSystem
{
public:
    explicit FileSystem(MemoryLabel label);
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    FileSystemHandler* GetHandler(const char* path);
    // The path made absolute: joined to the current directory when relative.
    core::string ResolvePath(const core::string& path);
    bool IsAbsolutePath(const char* path);
    bool Enumerate(const FileEntryData& entry, dynamic_array<FileEntryInfo>& out, bool recursive, uint32_t filter = 0);
    bool Delete(const core::string& path, bool recursive);

    // Stores the path as the current directory. A path longer than kMaxFilePathLength is refused
    // (logged, the current directory stays); previous receives the one that was in force.
    bool SetCurrentDirectory(const core::string& path, core::string* previous = nullptr);
    core::string GetCurrentDirectory() const;
    // The description of the last error of the local handler on the calling thread.
    core::string GetLastErrorText() const;

    MemoryLabel GetLabel() const { return m_Label; }

private:
    MemoryLabel m_Label;
    LocalFileSystemPosix* m_Local;
    mutable Mutex m_CurrentDirectoryLock;
    char m_CurrentDirectory[kFilePathBufferSize];
};

void CreateFileSystem(MemoryLabel label = MemLabel::File);
void DestroyFileSystem();
// The global file system; null before CreateFileSystem and after DestroyFileSystem.
FileSystem* GetFileSystem();

// Logs the refusal of a path that does not fit the file system's limit. what names the use, for
// example "file path".
void ReportFilePathTooLong(const char* what, const char* path, size_t length);
