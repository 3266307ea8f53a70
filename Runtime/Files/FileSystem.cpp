#include "Runtime/Files/FileSystem.h"

#include <cstdio>
#include <cstring>
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Files/LocalFileSystem.h"

namespace
{
constinit FileSystem* g_FileSystem = nullptr;

// The shown part of a refused path: enough to recognise it, short enough for one log line.
constexpr int kShownPathCharacters = 96;

bool AsciiEqualsIgnoreCase(const char* a, const char* b, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

const char* LastComponent(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}
}  // namespace

void ReportFilePathTooLong(const char* what, const char* path, size_t length)
{
    char message[256];
    std::snprintf(message, sizeof(message), "%s is too long (%zu characters, at most %u are allowed) and was refused: '%.*s...'",
                  what, length, static_cast<unsigned>(kMaxFilePathLength), kShownPathCharacters, path != nullptr ? path : "");
    ErrorString(message);
}

static void ReportFilePathWithNul(const char* what, const char* path)
{
    char message[256];
    std::snprintf(message, sizeof(message), "%s holds a NUL character and was refused: '%.*s'", what, kShownPathCharacters, path);
    ErrorString(message);
}

bool IsFilteredOut(const FileEntryInfo& record, uint32_t filter)
{
    if (filter == 0)
        return false;
    uint32_t kindBit;
    if (record.isDirectory)
        kindBit = record.isHidden ? kEnumerateSkipHiddenDirectories : kEnumerateSkipVisibleDirectories;
    else
        kindBit = record.isHidden ? kEnumerateSkipHiddenFiles : kEnumerateSkipVisibleFiles;
    if ((filter & kindBit) != 0)
        return true;

    const char* name = LastComponent(record.path);
    const size_t length = std::strlen(name);
    if ((filter & kEnumerateSkipDotCvsAndBackups) != 0)
    {
        if (name[0] == '.' || (length == 3 && AsciiEqualsIgnoreCase(name, "cvs", 3)) || (length > 0 && name[length - 1] == '~'))
            return true;
    }
    if ((filter & kEnumerateSkipTmpFiles) != 0 && !record.isDirectory)
    {
        if (length >= 4 && AsciiEqualsIgnoreCase(name + length - 4, ".tmp", 4))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Shared defaults of the optional handler operations.

bool FileSystemHandler::IsLocked(FileEntryData& entry)
{
    entry.m_Error = FileError::NotSupported;
    return false;
}

bool FileSystemHandler::SetFlags(FileEntryData&, uint64_t, uint64_t)
{
    return false;
}

bool FileSystemHandler::CreateAsFile(FileEntryData&)
{
    return false;
}

bool FileSystemHandler::Lock(FileEntryData& entry, FileLockMode)
{
    entry.m_Error = FileError::NotSupported;
    return false;
}

// ---------------------------------------------------------------------------------------------
// FileEntryData

FileEntryData::FileEntryData()
    : m_Owner(nullptr), m_Accessor(nullptr), m_File(nullptr), m_Error(FileError::None)
{
    m_Path[0] = 0;
}

FileEntryData::FileEntryData(const char* path) : FileEntryData()
{
    SetPath(path != nullptr ? path : "", path != nullptr ? std::strlen(path) : 0);
}

FileEntryData::FileEntryData(const core::string& path) : FileEntryData()
{
    if (std::memchr(path.data(), 0, path.size()) != nullptr)
    {
        ReportFilePathWithNul("File path", path.data());
        m_Error = FileError::Failed;
        return;
    }
    SetPath(path.data(), path.size());
}

void FileEntryData::SetPath(const char* path, size_t length)
{
    if (length > kMaxFilePathLength)
    {
        ReportFilePathTooLong("File path", path, length);
        m_Error = FileError::Failed;
        return;
    }
    std::memcpy(m_Path, path, length);
    m_Path[length] = 0;
    for (size_t i = 0; i < length; ++i)
    {
        if (m_Path[i] == '\\')
            m_Path[i] = '/';
    }
    if (FileSystem* fileSystem = GetFileSystem())
    {
        if (FileSystemHandler* handler = fileSystem->GetHandler(path))
            handler->Attach(*this);
    }
}

FileEntryData::FileEntryData(const FileEntryData& other)
    : m_Owner(other.m_Owner), m_Accessor(other.m_Accessor), m_File(nullptr), m_Error(FileError::None)
{
    std::memcpy(m_Path, other.m_Path, std::strlen(other.m_Path) + 1);
    if (m_Owner != nullptr)
        m_Owner->Attach(*this);
}

FileEntryData& FileEntryData::operator=(const FileEntryData& other)
{
    if (this == &other)
        return *this;
    // An open file of this entry is not carried over; close it rather than lose its descriptor.
    if (m_File != nullptr && m_Accessor != nullptr)
        m_Accessor->Close(*this);
    if (m_Owner != nullptr)
        m_Owner->Detach(*this);
    std::memcpy(m_Path, other.m_Path, std::strlen(other.m_Path) + 1);
    m_Owner = other.m_Owner;
    m_Accessor = other.m_Accessor;
    m_File = nullptr;
    m_Error = FileError::None;
    if (m_Owner != nullptr)
        m_Owner->Attach(*this);
    return *this;
}

FileEntryData::~FileEntryData()
{
    // A file still open here (a lock that was never released) is closed, not leaked.
    if (m_File != nullptr && m_Accessor != nullptr)
        m_Accessor->Close(*this);
    if (m_Owner != nullptr)
        m_Owner->Detach(*this);
}

bool FileEntryData::Exists()
{
    return m_Owner != nullptr && m_Owner->Exists(*this);
}

bool FileEntryData::IsDirectory()
{
    return m_Owner != nullptr && m_Owner->IsDirectory(*this);
}

bool FileEntryData::IsDirectoryAndExists()
{
    return m_Owner != nullptr && m_Owner->IsDirectory(*this) && m_Owner->Exists(*this);
}

bool FileEntryData::IsLocked()
{
    return m_Owner != nullptr && m_Owner->IsLocked(*this);
}

bool FileEntryData::CreateAsFile()
{
    return m_Owner != nullptr && m_Owner->CreateAsFile(*this);
}

bool FileEntryData::CreateAsDirectory()
{
    return m_Owner != nullptr && m_Owner->CreateAsDirectory(*this);
}

bool FileEntryData::Delete(bool recursive)
{
    return m_Owner != nullptr && m_Owner->Delete(*this, recursive);
}

bool FileEntryData::SetFlags(uint64_t mask, uint64_t value)
{
    return m_Owner != nullptr && m_Owner->SetFlags(*this, mask, value);
}

int64_t FileEntryData::GetSize()
{
    if (m_Owner == nullptr || m_Accessor == nullptr || !m_Owner->Exists(*this))
        return -1;
    return static_cast<int64_t>(m_Accessor->Size(*this));
}

bool FileEntryData::Lock(FileLockMode mode)
{
    return m_Owner != nullptr && m_Owner->Lock(*this, mode);
}

// ---------------------------------------------------------------------------------------------
// FileAccessor

FileAccessor::FileAccessor() : m_IsOpen(false) {}

FileAccessor::~FileAccessor()
{
    if (m_IsOpen && m_Entry.m_Accessor != nullptr)
        m_Entry.m_Accessor->Close(m_Entry);
}

bool FileAccessor::Open(const FileEntryData& entry, FileOpenMode mode, uint32_t flags)
{
    m_Entry = entry;   // closes a file this accessor still had open
    m_Entry.m_File = nullptr;
    m_IsOpen = true;
    if (m_Entry.m_Accessor == nullptr)
        return false;
    return m_Entry.m_Accessor->Open(m_Entry, mode, flags);
}

bool FileAccessor::Open(const char* path, FileOpenMode mode, uint32_t flags)
{
    FileEntryData entry(path);
    return Open(entry, mode, flags);
}

bool FileAccessor::Read(uint64_t size, void* buffer, uint64_t* outRead)
{
    return m_Entry.m_Accessor != nullptr && m_Entry.m_Accessor->Read(m_Entry, size, buffer, outRead);
}

bool FileAccessor::Read(uint64_t position, uint64_t size, void* buffer, uint64_t* outRead)
{
    return m_Entry.m_Accessor != nullptr && m_Entry.m_Accessor->Read(m_Entry, position, size, buffer, outRead);
}

bool FileAccessor::Write(uint64_t size, const void* data, uint64_t* outWritten)
{
    return m_Entry.m_Accessor != nullptr && m_Entry.m_Accessor->Write(m_Entry, size, data, outWritten);
}

bool FileAccessor::Write(uint64_t position, uint64_t size, const void* data, uint64_t* outWritten)
{
    return m_Entry.m_Accessor != nullptr && m_Entry.m_Accessor->Write(m_Entry, position, size, data, outWritten);
}

bool FileAccessor::Seek(int64_t offset, FileSeekOrigin origin)
{
    return m_Entry.m_Accessor != nullptr && m_Entry.m_Accessor->Seek(m_Entry, offset, origin);
}

uint64_t FileAccessor::Position()
{
    return m_Entry.m_Accessor != nullptr ? m_Entry.m_Accessor->Position(m_Entry) : 0;
}

bool FileAccessor::SetFileLength(uint64_t size)
{
    return m_Entry.m_Accessor != nullptr && m_Entry.m_Accessor->SetFileLength(m_Entry, size);
}

uint64_t FileAccessor::Size()
{
    return m_Entry.m_Accessor != nullptr ? m_Entry.m_Accessor->Size(m_Entry) : 0;
}

bool FileAccessor::Close()
{
    if (!m_IsOpen)
        return true;
    if (m_Entry.m_Accessor == nullptr)
        return false;
    return m_Entry.m_Accessor->Close(m_Entry);
}

// ---------------------------------------------------------------------------------------------
// FileSystem

FileSystem::FileSystem(MemoryLabel label) : m_Label(label), m_Local(nullptr)
{
    m_CurrentDirectory[0] = 0;
    m_Local = VEXRA_NEW(LocalFileSystemPosix, label)(*this);
}

FileSystem::~FileSystem()
{
    VEXRA_DELETE(m_Local, m_Label);
}

FileSystemHandler* FileSystem::GetHandler(const char*)
{
    return m_Local;
}

core::string FileSystem::ResolvePath(const core::string& path)
{
    // A path holding a NUL is handed back as it is, so that the entry made from it refuses it
    // instead of working on the part before the NUL.
    if (std::memchr(path.data(), 0, path.size()) != nullptr)
        return path;
    return m_Local->ToAbsolutePath(path.c_str());
}

bool FileSystem::IsAbsolutePath(const char* path)
{
    return m_Local->IsAbsolutePath(path);
}

bool FileSystem::Enumerate(const FileEntryData& entry, dynamic_array<FileEntryInfo>& out, bool recursive, uint32_t filter)
{
    if (!entry.HasHandler())
        return false;
    FileEntryData fresh(entry);
    uint64_t context = 0;
    return fresh.m_Owner->Enumerate(fresh, out, recursive, &context, filter);
}

bool FileSystem::Delete(const core::string& path, bool recursive)
{
    FileEntryData entry(path);
    return entry.Delete(recursive);
}

bool FileSystem::SetCurrentDirectory(const core::string& path, core::string* previous)
{
    if (std::memchr(path.data(), 0, path.size()) != nullptr)
    {
        ReportFilePathWithNul("Current directory", path.data());
        return false;
    }
    if (path.size() > kMaxFilePathLength)
    {
        ReportFilePathTooLong("Current directory", path.data(), path.size());
        return false;
    }
    Mutex::AutoLock lock(m_CurrentDirectoryLock);
    if (previous != nullptr)
        previous->assign(m_CurrentDirectory, std::strlen(m_CurrentDirectory));
    std::memcpy(m_CurrentDirectory, path.data(), path.size());
    m_CurrentDirectory[path.size()] = 0;
    return true;
}

core::string FileSystem::GetCurrentDirectory() const
{
    Mutex::AutoLock lock(m_CurrentDirectoryLock);
    return core::string(m_CurrentDirectory, std::strlen(m_CurrentDirectory));
}

core::string FileSystem::GetLastErrorText() const
{
    return LocalFileSystemPosix::GetLastErrorText();
}

void CreateFileSystem(MemoryLabel label)
{
    if (g_FileSystem != nullptr)
        return;
    g_FileSystem = VEXRA_NEW(FileSystem, label)(label);
}

void DestroyFileSystem()
{
    FileSystem* fileSystem = g_FileSystem;
    g_FileSystem = nullptr;
    if (fileSystem != nullptr)
        VEXRA_DELETE(fileSystem, fileSystem->GetLabel());
}

FileSystem* GetFileSystem()
{
    return g_FileSystem;
}
