/*
 * Routes file operations from a path to the handler that serves it. A FileEntryData looks up its
 * handler when its path is set and forwards each operation to it; a FileAccessor holds such an
 * entry for reading and writing. FileSystem asks mounted handlers from the newest to the oldest
 * and falls back to a root, which is the local handler or, once a player data archive is
 * installed, a HandlerChain of archive and local files. An entry without a handler, as after a
 * refused path, answers its operations with false, 0 or -1.
 */
#include "Runtime/Files/FileSystem.h"

#include <cstdio>
#include <cstring>
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Files/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/Archive/AssetBundleFileSystem.h"
#include "Runtime/Files/LocalFileSystem.h"
#include "Runtime/Files/MemoryFileSystem.h"

namespace
{
constinit FileSystem* g_FileSystem = nullptr;

// The shown part of a refused path: enough to recognise it, short enough for one log line.
constexpr int kShownPathCharacters = 96;

// Folds only the letters A to Z and reads exactly length characters of both strings, so the caller
// must make sure that both are that long.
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

// Returns a pointer into path, valid as long as path is. A backslash counts as separator only when
// there is no slash at all, and a path ending in its separator gives an empty name.
const char* GetFileNameOfPath(const char* path)
{
    if (const char* slash = std::strrchr(path, '/'))
        return slash + 1;
    if (const char* backslash = std::strrchr(path, '\\'))
        return backslash + 1;
    return path;
}

void SetFileEntryInfo(FileEntryInfo& record, const char* path, size_t length)
{
    // A longer path is cut without a report; path itself needs no terminator, as one is added
    // after the copied characters.
    if (length > kMaxFilePathLength)
        length = kMaxFilePathLength;
    std::memcpy(record.path, path, length);
    record.path[length] = 0;
    record.modificationTime.Clear();
    record.isDirectory = false;
    record.isSymlink = false;
    record.isHidden = false;
}

void ReportFilePathTooLong(const char* what, const char* path, size_t length)
{
    char message[256];
    // At most 96 characters of the path are shown, and the message buffer cuts the rest. This only
    // reports; refusing the path is left to the caller.
    std::snprintf(message, sizeof(message), "%s is too long (%zu characters, at most %u are allowed) and was refused: '%.*s...'",
                  what, length, static_cast<unsigned>(kMaxFilePathLength), kShownPathCharacters, path != nullptr ? path : "");
    ErrorString(message);
}

static void ReportFilePathWithNul(const char* what, const char* path)
{
    char message[256];
    // The %s conversion stops at the NUL, so the message shows just the part in front of it.
    std::snprintf(message, sizeof(message), "%s holds a NUL character and was refused: '%.*s'", what, kShownPathCharacters, path);
    ErrorString(message);
}

// True means that the record is left out. A record has exactly one of four kinds, from directory
// or file and hidden or visible, and that bit is tested before the name is looked at.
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
        // With this bit set, ".git", "CVS" and "notes.txt~" are left out, for directories as well
        // as files. The length test keeps an empty name, from a path ending in a slash, from being
        // indexed at -1.
        if (name[0] == '.' || (length == 3 && AsciiEqualsIgnoreCase(name, "cvs", 3)) || (length > 0 && name[length - 1] == '~'))
            return true;
    }
    if ((filter & kEnumerateSkipTmpFiles) != 0 && !record.isDirectory)
    {
        // Without the length test a name shorter than four characters would be compared from
        // before its start. "a.TMP" matches; a directory with that name stays in.
        if (length >= 4 && AsciiEqualsIgnoreCase(name + length - 4, ".tmp", 4))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Shared defaults of the optional handler operations.

void FileSystemHandler::Attach(FileEntryData& entry)
{
    // By default one handler plays both parts: m_Owner answers questions about the path,
    // m_Accessor does the work on the open file.
    entry.m_Owner = this;
    entry.m_Accessor = this;
}

bool FileSystemHandler::GetParentPath(const char*, core::string&)
{
    // False means no answer here, so a HandlerChain goes on to its next handler.
    return false;
}

const char* FileSystemHandler::GetFileName(const char*)
{
    return nullptr;
}

static bool NotSupported(FileEntryData& entry)
{
    // The error matters as much as the false: MoveFileOrDirectory reads NotSupported as leave to
    // copy instead of giving up.
    entry.m_Error = FileError::NotSupported;
    return false;
}

bool FileSystemHandler::IsFlagBit2Set(FileEntryData& entry)
{
    return NotSupported(entry);
}

bool FileSystemHandler::IsSymbolicLink(FileEntryData& entry)
{
    return NotSupported(entry);
}

FileTime FileSystemHandler::GetLastModificationTime(FileEntryData& entry)
{
    NotSupported(entry);
    FileTime time;
    time.Clear();
    return time;
}

bool FileSystemHandler::IsLocked(FileEntryData& entry)
{
    return NotSupported(entry);
}

bool FileSystemHandler::TestEntry(FileEntryData&, uint32_t)
{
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

bool FileSystemHandler::DeleteRecursive(FileEntryData& entry)
{
    Delete(entry, true);
    return true;
}

bool FileSystemHandler::GetRealPath(const char*, FileEntryData& outEntry)
{
    return NotSupported(outEntry);
}

bool FileSystemHandler::Lock(FileEntryData& entry, FileLockMode)
{
    return NotSupported(entry);
}

bool FileSystemHandler::Copy(FileEntryData& from, FileEntryData&)
{
    return NotSupported(from);
}

bool FileSystemHandler::Move(FileEntryData& from, FileEntryData&)
{
    return NotSupported(from);
}

void FileSystemHandler::QueryPair(const char*, uint64_t out[2])
{
    // Two zeros stand for no answer, which makes HandlerChain::QueryPair ask the next handler.
    out[0] = 0;
    out[1] = 0;
}

bool FileSystemHandler::ExistsForReading(FileEntryData& entry, uint32_t)
{
    return NotSupported(entry);
}

// Adds up the files found by a recursive enumeration. Directories and symbolic links are skipped,
// so a link's target is not counted through the link.
bool FileSystemHandler::GetTreeSize(FileEntryData& entry, uint64_t* outBytes)
{
    *outBytes = 0;
    dynamic_array<FileEntryInfo> records(MemLabel::TempAlloc);
    if (!Enumerate(entry, records, true, nullptr, 0))
        return false;
    for (const FileEntryInfo& record : records)
    {
        if (record.isDirectory || record.isSymlink)
            continue;
        // The size is asked through a new entry, which looks up the handler for this path again. A
        // file that has vanished since the enumeration gives -1 and adds nothing: sizes 100, 50
        // and -1 make 150.
        const int64_t size = FileEntryData(record.path).GetSize();
        if (size > 0)
            *outBytes += static_cast<uint64_t>(size);
    }
    return true;
}

bool FileSystemHandler::Touch(FileEntryData& entry)
{
    return NotSupported(entry);
}

bool FileSystemHandler::NotSupportedOperation(FileEntryData& entry)
{
    return NotSupported(entry);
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
    // C string functions would stop at the NUL and work on a different, shorter path. The entry is
    // left with an empty path and no handler, so its operations fail.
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
    // Checked before the copy because m_Path is a fixed buffer. A refused path leaves the entry
    // empty and without a handler, with Failed as its error.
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
    // Before the file system exists, or after it is destroyed, the entry keeps its path but gets
    // no handler.
    if (FileSystem* fileSystem = GetFileSystem())
    {
        if (FileSystemHandler* handler = fileSystem->GetHandler(path))
            handler->Attach(*this);
    }
}

FileEntryData::FileEntryData(const FileEntryData& other)
    : m_Owner(other.m_Owner), m_Accessor(other.m_Accessor), m_File(nullptr), m_Error(FileError::None)
{
    // The copy names the same file but starts closed and without an error, since two entries
    // sharing one open file would both close it. It is attached on its own, to match the Detach in
    // its destructor.
    std::memcpy(m_Path, other.m_Path, std::strlen(other.m_Path) + 1);
    if (m_Owner != nullptr)
        m_Owner->Attach(*this);
}

FileEntryData& FileEntryData::operator=(const FileEntryData& other)
{
    // Without this test, assigning an entry to itself would close its file and drop the handle.
    if (this == &other)
        return *this;
    // An open file of this entry is not carried over; close it rather than lose its descriptor.
    if (m_File != nullptr && m_Accessor != nullptr && !m_BorrowsFile)
        m_Accessor->Close(*this);
    // Closing and detaching come before the fields are overwritten, because both need the old
    // handler, path and file.
    if (m_Owner != nullptr)
        m_Owner->Detach(*this);
    std::memcpy(m_Path, other.m_Path, std::strlen(other.m_Path) + 1);
    m_Owner = other.m_Owner;
    m_Accessor = other.m_Accessor;
    m_File = nullptr;
    m_BorrowsFile = false;
    m_Error = FileError::None;
    if (m_Owner != nullptr)
        m_Owner->Attach(*this);
    return *this;
}

FileEntryData::~FileEntryData()
{
    // A file still open here (a lock that was never released) is closed, not leaked.
    if (m_File != nullptr && m_Accessor != nullptr && !m_BorrowsFile)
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
    // Both questions go to the same handler, and existence is asked only when it takes the path
    // for a directory.
    return m_Owner != nullptr && m_Owner->IsDirectory(*this) && m_Owner->Exists(*this);
}

bool FileEntryData::IsLocked()
{
    return m_Owner != nullptr && m_Owner->IsLocked(*this);
}

bool FileEntryData::GetTreeSize(uint64_t* outBytes)
{
    *outBytes = 0;
    return m_Owner != nullptr && m_Owner->GetTreeSize(*this, outBytes);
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
    // The -1 keeps a missing file apart from an empty one; Size below answers 0 when there is no
    // handler.
    if (m_Owner == nullptr || m_Accessor == nullptr || !m_Owner->Exists(*this))
        return -1;
    return static_cast<int64_t>(m_Accessor->Size(*this));
}

uint64_t FileEntryData::Size()
{
    return m_Accessor != nullptr ? m_Accessor->Size(*this) : 0;
}

bool FileEntryData::Lock(FileLockMode mode)
{
    return m_Owner != nullptr && m_Owner->Lock(*this, mode);
}

// Locks the file and lets an accessor work through the same open file. This entry stays the owner
// of the handle, so it must keep the file open for as long as the accessor uses it.
bool FileEntryData::Lock(FileLockMode mode, FileAccessor* accessor)
{
    if (!Lock(mode))
        return false;
    if (accessor != nullptr)
    {
        accessor->m_Entry = *this;
        // Must follow the assignment, which closes what the accessor's entry had open and leaves
        // m_File null.
        accessor->m_Entry.m_File = m_File;
        // The lock's holder keeps the handle: the accessor's entry must not close it on its own.
        accessor->m_Entry.m_BorrowsFile = true;
    }
    return true;
}

// Brings the entry to the state of a new one for path and answers whether a handler was found. The
// old path is cleared before the new one is measured, so path must not point into this entry's own
// m_Path.
bool FileEntryData::Reset(const char* path)
{
    if (m_File != nullptr && m_Accessor != nullptr && !m_BorrowsFile)
        m_Accessor->Close(*this);
    if (m_Owner != nullptr)
        m_Owner->Detach(*this);
    m_Owner = nullptr;
    m_Accessor = nullptr;
    m_File = nullptr;
    m_BorrowsFile = false;
    m_Error = FileError::None;
    m_Path[0] = 0;
    SetPath(path != nullptr ? path : "", path != nullptr ? std::strlen(path) : 0);
    return m_Owner != nullptr;
}

// ---------------------------------------------------------------------------------------------
// FileAccessor

FileAccessor::FileAccessor() : m_IsOpen(false) {}

FileAccessor::~FileAccessor()
{
    // An accessor that only borrowed a file through FileEntryData::Lock never set m_IsOpen and
    // closes nothing here.
    if (m_IsOpen && m_Entry.m_Accessor != nullptr)
        m_Entry.m_Accessor->Close(m_Entry);
}

bool FileAccessor::Open(const FileEntryData& entry, FileOpenMode mode, uint32_t flags)
{
    m_Entry = entry;   // closes a file this accessor still had open
    m_Entry.m_File = nullptr;
    // Set before the attempt, so it records that Open was called, not that it worked. After a
    // refused path Close therefore answers false, which is why File::Close looks at the handler
    // first.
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
    VEXRA_ASSERT(buffer != nullptr || size == 0);
    // Without a handler outRead is not written, so callers set it to 0 beforehand, as StreamFile
    // and File::ReadAt do.
    return m_Entry.m_Accessor != nullptr && m_Entry.m_Accessor->Read(m_Entry, size, buffer, outRead);
}

bool FileAccessor::Read(uint64_t position, uint64_t size, void* buffer, uint64_t* outRead)
{
    VEXRA_ASSERT(buffer != nullptr || size == 0);
    // The variant with a position lets the caller keep its own place in the file, as File does
    // with m_Position.
    return m_Entry.m_Accessor != nullptr && m_Entry.m_Accessor->Read(m_Entry, position, size, buffer, outRead);
}

bool FileAccessor::Write(uint64_t size, const void* data, uint64_t* outWritten)
{
    VEXRA_ASSERT(data != nullptr || size == 0);
    return m_Entry.m_Accessor != nullptr && m_Entry.m_Accessor->Write(m_Entry, size, data, outWritten);
}

bool FileAccessor::Write(uint64_t position, uint64_t size, const void* data, uint64_t* outWritten)
{
    VEXRA_ASSERT(data != nullptr || size == 0);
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
    // Closing an accessor that was never opened counts as success.
    if (!m_IsOpen)
        return true;
    if (m_Entry.m_Accessor == nullptr)
        return false;
    return m_Entry.m_Accessor->Close(m_Entry);
}

// ---------------------------------------------------------------------------------------------
// HandlerChain

void HandlerChain::Add(FileSystemHandler* handler)
{
    VEXRA_ASSERT(handler != nullptr);
    // The order of adding decides the priority: the handler added last is asked first.
    m_Handlers.push_back(handler);
}

// Walks the handlers from the last added to the first; the first that answers true wins.
#define VEXRA_CHAIN_FIRST_TRUE(call)                     \
    for (size_t i = m_Handlers.size(); i-- > 0;)         \
    {                                                    \
        if (m_Handlers[i]->call)                         \
            return true;                                 \
    }                                                    \
    return false

// In the chain that InstallPlayerDataArchive builds, the archive is tried first and the local
// files only when it answers false, so an archived file hides a local one with the same path.
bool HandlerChain::Open(FileEntryData& entry, FileOpenMode mode, uint32_t flags) { VEXRA_CHAIN_FIRST_TRUE(Open(entry, mode, flags)); }
bool HandlerChain::HandlesPath(const char* path) { VEXRA_CHAIN_FIRST_TRUE(HandlesPath(path)); }
bool HandlerChain::IsAbsolutePath(const char* path) { VEXRA_CHAIN_FIRST_TRUE(IsAbsolutePath(path)); }
bool HandlerChain::GetParentPath(const char* path, core::string& outParent) { VEXRA_CHAIN_FIRST_TRUE(GetParentPath(path, outParent)); }
bool HandlerChain::IsLocked(FileEntryData& entry) { VEXRA_CHAIN_FIRST_TRUE(IsLocked(entry)); }
bool HandlerChain::TestEntry(FileEntryData& entry, uint32_t value) { VEXRA_CHAIN_FIRST_TRUE(TestEntry(entry, value)); }
bool HandlerChain::SetFlags(FileEntryData& entry, uint64_t mask, uint64_t value) { VEXRA_CHAIN_FIRST_TRUE(SetFlags(entry, mask, value)); }
bool HandlerChain::CreateAsFile(FileEntryData& entry) { VEXRA_CHAIN_FIRST_TRUE(CreateAsFile(entry)); }
bool HandlerChain::CreateAsDirectory(FileEntryData& entry) { VEXRA_CHAIN_FIRST_TRUE(CreateAsDirectory(entry)); }
// Stops at the first handler that deletes something. An item with the same path in a handler
// further down is left and becomes visible again.
bool HandlerChain::Delete(FileEntryData& entry, bool recursive) { VEXRA_CHAIN_FIRST_TRUE(Delete(entry, recursive)); }
bool HandlerChain::GetRealPath(const char* path, FileEntryData& outEntry) { VEXRA_CHAIN_FIRST_TRUE(GetRealPath(path, outEntry)); }
bool HandlerChain::Lock(FileEntryData& entry, FileLockMode mode) { VEXRA_CHAIN_FIRST_TRUE(Lock(entry, mode)); }
bool HandlerChain::Copy(FileEntryData& from, FileEntryData& to) { VEXRA_CHAIN_FIRST_TRUE(Copy(from, to)); }
// When no handler can move the file, the error set last in from remains, and MoveFileOrDirectory
// decides by it whether to copy.
bool HandlerChain::Move(FileEntryData& from, FileEntryData& to) { VEXRA_CHAIN_FIRST_TRUE(Move(from, to)); }
bool HandlerChain::ExistsForReading(FileEntryData& entry, uint32_t flags) { VEXRA_CHAIN_FIRST_TRUE(ExistsForReading(entry, flags)); }
bool HandlerChain::Exists(FileEntryData& entry) { VEXRA_CHAIN_FIRST_TRUE(Exists(entry)); }
#undef VEXRA_CHAIN_FIRST_TRUE

core::string HandlerChain::ToAbsolutePath(const char* path)
{
    const size_t length = std::strlen(path);
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        core::string answer = m_Handlers[i]->ToAbsolutePath(path);
        // A handler shows that it has no answer by returning the path unchanged. Sizes are
        // compared first, so memcmp runs only over equal lengths; when nobody changes the path it
        // is returned as it came.
        if (answer.size() != length || std::memcmp(answer.data(), path, length) != 0)
            return answer;
    }
    return core::string(path, length);
}

const char* HandlerChain::GetFileName(const char* path)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        if (const char* name = m_Handlers[i]->GetFileName(path))
            return name;
    }
    return nullptr;
}

// Finds the one handler whose version of the path counts. The questions below need it because
// false or 0 can be a real answer: if the archive has a file and the disk a directory of the same
// name, asking on after the archive's false would wrongly report a directory.
FileSystemHandler* HandlerChain::FindExisting(FileEntryData& entry)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        if (m_Handlers[i]->Exists(entry))
            return m_Handlers[i];
    }
    return nullptr;
}

bool HandlerChain::IsDirectory(FileEntryData& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler != nullptr && handler->IsDirectory(entry);
}

bool HandlerChain::IsFlagBit2Set(FileEntryData& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler != nullptr && handler->IsFlagBit2Set(entry);
}

bool HandlerChain::IsSymbolicLink(FileEntryData& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler != nullptr && handler->IsSymbolicLink(entry);
}

FileTime HandlerChain::GetLastModificationTime(FileEntryData& entry)
{
    if (FileSystemHandler* handler = FindExisting(entry))
        return handler->GetLastModificationTime(entry);
    // A cleared time stands for a path that no handler has.
    FileTime time;
    time.Clear();
    return time;
}

uint64_t HandlerChain::Size(FileEntryData& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler != nullptr ? handler->Size(entry) : 0;
}

void HandlerChain::QueryPair(const char* path, uint64_t out[2])
{
    out[0] = 0;
    out[1] = 0;
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        m_Handlers[i]->QueryPair(path, out);
        if (out[0] != 0 || out[1] != 0)
            return;
    }
}

// Unlike the other operations this asks every handler and appends all their records, since a
// directory can be spread over archive and disk. It succeeds when at least one handler does, and
// it removes no duplicates itself.
bool HandlerChain::Enumerate(FileEntryData& entry, dynamic_array<FileEntryInfo>& out, bool recursive, void* context,
                             uint32_t filter)
{
    bool any = false;
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        if (m_Handlers[i]->Enumerate(entry, out, recursive, context, filter))
            any = true;
    }
    return any;
}

// ---------------------------------------------------------------------------------------------
// FileSystem

FileSystem::FileSystem(MemoryLabel label)
    : m_Label(label), m_Local(nullptr), m_Memory(nullptr), m_Archive(nullptr), m_Chain(nullptr), m_Root(nullptr),
      m_Mounted(label), m_MemoryUseCount(0)
{
    m_CurrentDirectory[0] = 0;
    m_Local = VEXRA_NEW(LocalFileSystemPosix, label)(*this);
    // The root is set from the start, so GetHandler has a handler to return even with nothing
    // mounted. The memory handler is created here but mounted only while someone has acquired it.
    m_Root = m_Local;
    m_Memory = VEXRA_NEW(MemoryFileSystem, label)("mem:/");
}

FileSystem::~FileSystem()
{
    // m_Root is only a second pointer to the local handler or the chain and is not deleted itself.
    // Mounted handlers are not deleted either; they belong to whoever mounted them.
    VEXRA_DELETE(m_Memory, m_Label);
    if (m_Archive != nullptr)
        VEXRA_DELETE(m_Archive, m_Label);
    VEXRA_DELETE(m_Local, m_Label);
    if (m_Chain != nullptr)
        VEXRA_DELETE(m_Chain, m_Label);
}

// The newest mounted handler that claims the path wins. The lock covers only the search: entries
// keep the returned pointer, so a handler must outlive the entries attached to it, even after
// Unmount.
FileSystemHandler* FileSystem::GetHandler(const char* path)
{
    ReadWriteLock::AutoReadLock lock(m_Lock);
    for (size_t i = m_Mounted.size(); i-- > 0;)
    {
        if (m_Mounted[i]->HandlesPath(path))
            return m_Mounted[i];
    }
    return m_Root;
}

core::string FileSystem::ResolvePath(const core::string& path)
{
    // A path holding a NUL is handed back as it is, so that the entry made from it refuses it
    // instead of working on the part before the NUL.
    if (std::memchr(path.data(), 0, path.size()) != nullptr)
        return path;
    {
        ReadWriteLock::AutoReadLock lock(m_Lock);
        for (size_t i = m_Mounted.size(); i-- > 0;)
        {
            // A path that a mounted handler recognises as absolute is complete already; putting
            // the local current directory in front would spoil it.
            if (m_Mounted[i]->IsAbsolutePath(path.c_str()))
                return path;
        }
    }
    return m_Local->ToAbsolutePath(path.c_str());
}

bool FileSystem::IsAbsolutePath(const char* path)
{
    {
        ReadWriteLock::AutoReadLock lock(m_Lock);
        for (size_t i = m_Mounted.size(); i-- > 0;)
        {
            if (m_Mounted[i]->IsAbsolutePath(path))
                return true;
        }
    }
    return m_Local->IsAbsolutePath(path);
}

// Puts the handler in front of those mounted earlier. Null and a handler that is already mounted
// are refused, so one Unmount is enough to remove it.
bool FileSystem::Mount(FileSystemHandler* handler)
{
    if (handler == nullptr)
        return false;
    ReadWriteLock::AutoWriteLock lock(m_Lock);
    for (FileSystemHandler* mounted : m_Mounted)
    {
        if (mounted == handler)
            return false;
    }
    m_Mounted.push_back(handler);
    return true;
}

bool FileSystem::Unmount(FileSystemHandler* handler)
{
    ReadWriteLock::AutoWriteLock lock(m_Lock);
    for (size_t i = 0; i < m_Mounted.size(); ++i)
    {
        if (m_Mounted[i] == handler)
        {
            // Erasing keeps the order of the others, and with it their priority.
            m_Mounted.erase(m_Mounted.begin() + i);
            return true;
        }
    }
    return false;
}

bool FileSystem::IsMounted(FileSystemHandler* handler)
{
    ReadWriteLock::AutoReadLock lock(m_Lock);
    for (FileSystemHandler* mounted : m_Mounted)
    {
        if (mounted == handler)
            return true;
    }
    return false;
}

MemoryFileSystem* FileSystem::AcquireMemoryFileSystem()
{
    Mutex::AutoLock lock(m_MemoryUseLock);
    // The first user mounts the handler. With two users the count runs 0, 1, 2, 1, 0: it is
    // mounted on the first step and unmounted on the last, so each acquire needs its own release.
    if (m_MemoryUseCount++ <= 0)
        Mount(m_Memory);
    return m_Memory;
}

void FileSystem::ReleaseMemoryFileSystem()
{
    // The same mutex covers the count and the mounting, so an acquire on another thread cannot
    // slip in between them.
    Mutex::AutoLock lock(m_MemoryUseLock);
    if (m_MemoryUseCount-- == 1)
        Unmount(m_Memory);
}

// Puts an archive in front of the local files. A false result is not fatal: local files are still
// served through the root.
bool FileSystem::InstallPlayerDataArchive(const core::string& mountPoint, const core::string& archivePath)
{
    FileEntryData entry(archivePath);
    if (!entry.HasHandler() || !entry.Exists())
    {
        PrintConsole("Player data archive not found at `%s`, using local filesystem", archivePath.c_str());
        return false;
    }
    ArchiveFileSystem* archive;
    {
        ReadWriteLock::AutoWriteLock lock(m_Lock);
        // The handler and the chain are made once. Later calls add their archive to the same
        // handler, and their mountPoint is not used.
        if (m_Archive == nullptr)
        {
            m_Archive = VEXRA_NEW(ArchiveFileSystem, m_Label)(mountPoint);
            m_Chain = VEXRA_NEW(HandlerChain, m_Label)();
            m_Chain->Add(m_Local);
            m_Chain->Add(m_Archive);
            // Entries made before this point stay attached to the local handler and do not see the
            // archive.
            m_Root = m_Chain;
        }
        archive = m_Archive;
    }
    // Runs after the lock is released, because a handler lookup made while mounting would need the
    // same lock.
    if (!archive->MountArchive(archivePath, nullptr))
    {
        PrintConsole("Failed to install Player data archive: %s!", archivePath.c_str());
        return false;
    }
    return true;
}

bool FileSystem::Enumerate(const FileEntryData& entry, dynamic_array<FileEntryInfo>& out, bool recursive, uint32_t filter)
{
    if (!entry.HasHandler())
        return false;
    // The listing uses a new entry with the handler that serves the path now, since mounts may
    // have changed after the caller's entry was made. The path is copied directly because it was
    // checked and normalised when that entry was set.
    FileEntryData fresh;
    std::memcpy(fresh.m_Path, entry.m_Path, std::strlen(entry.m_Path) + 1);
    GetHandler(fresh.m_Path)->Attach(fresh);
    if (fresh.m_Owner == nullptr)
        return false;
    // Starts at 0 for each listing and is passed by address, so the handlers of a chain share one
    // value during the call.
    uint64_t context = 0;
    return fresh.m_Owner->Enumerate(fresh, out, recursive, &context, filter);
}

bool FileSystem::Delete(const core::string& path, bool recursive)
{
    FileEntryData entry(path);
    return entry.Delete(recursive);
}

// Both checks come before the change, so a refused path leaves the current directory and previous
// untouched. Whether the directory exists is not checked.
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
    // Reading the old value and setting the new one happen under one lock, so previous is exactly
    // what was replaced. It must not be the same string as path, which is copied only afterwards.
    if (previous != nullptr)
        previous->assign(m_CurrentDirectory, std::strlen(m_CurrentDirectory));
    std::memcpy(m_CurrentDirectory, path.data(), path.size());
    m_CurrentDirectory[path.size()] = 0;
    return true;
}

core::string FileSystem::GetCurrentDirectory() const
{
    Mutex::AutoLock lock(m_CurrentDirectoryLock);
    // Returns a copy made under the lock, so a later change on another thread does not affect the
    // caller.
    return core::string(m_CurrentDirectory, std::strlen(m_CurrentDirectory));
}

core::string FileSystem::GetLastErrorText() const
{
    return LocalFileSystemPosix::GetLastErrorText();
}

core::string FileSystem::GetApplicationContentsPath()
{
    return m_Local->GetApplicationContentsPath();
}

bool FileSystem::GetFreeDiskSpace(const core::string& path, uint64_t* outBytes)
{
    return m_Local->GetFreeDiskSpace(path, outBytes);
}

void CreateFileSystem(MemoryLabel label)
{
    // A second call keeps the existing file system and ignores its label.
    if (g_FileSystem != nullptr)
        return;
    g_FileSystem = VEXRA_NEW(FileSystem, label)(label);
}

void DestroyFileSystem()
{
    // The asset bundle handler goes first, while GetFileSystem still returns a working object.
    DestroyAssetBundleFileSystem();
    FileSystem* fileSystem = g_FileSystem;
    // Cleared before the delete, so code that runs during destruction gets null from GetFileSystem
    // instead of a half-destroyed object.
    g_FileSystem = nullptr;
    if (fileSystem != nullptr)
        VEXRA_DELETE(fileSystem, fileSystem->GetLabel());
}

FileSystem* GetFileSystem()
{
    return g_FileSystem;
}

LocalFileSystemPosix* GetLocalFileSystem()
{
    return g_FileSystem != nullptr ? g_FileSystem->GetLocalFileSystem() : nullptr;
}

MemoryFileSystem* AcquireMemoryFileSystem()
{
    // Null before CreateFileSystem and after DestroyFileSystem, so callers must check the result.
    return g_FileSystem != nullptr ? g_FileSystem->AcquireMemoryFileSystem() : nullptr;
}

void ReleaseMemoryFileSystem()
{
    // A release that comes after DestroyFileSystem does nothing, which lets late users clean up in
    // any order.
    if (g_FileSystem != nullptr)
        g_FileSystem->ReleaseMemoryFileSystem();
}
