/*
 * Keeps downloaded bundles in folders below the application's Library folder, within a byte quota
 * and an age limit, and records which folders are in use. Free functions build the paths and read
 * and write the "__info" files; Cache holds an index of folders ordered by last-used time, filled
 * by a background scan that Open starts; CachingManager owns the current Cache and creates it on
 * first demand. Index, byte count and in-use set share one mutex per Cache, which its methods take
 * again while already holding it. Eviction walks the index from its front and passes over folders
 * in use.
 */
#include "Runtime/AssetBundles/CachingManager.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Containers/StringUtility.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/SHA1Digest.h"
#include "Runtime/Files/DirectoryUtility.h"
#include "Runtime/Files/File.h"
#include "Runtime/Files/FileCopy.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Platform/PlatformFolders.h"

namespace
{
const char* const kInfoFileName = "__info";
const char* const kLockFileName = "__lock";
const char* const kTempFolderName = "Temp";
// An info file holds a few short lines; a larger one is not read at all.
constexpr int64_t kMaxInfoFileSize = 1 << 20;
// Files written by the cache are kept out of the device's backup (flag bits 2 and 8).
constexpr uint64_t kDontBackupFlags = 10;
constexpr int32_t kTempFolderAttempts = 100;

int64_t Now()
{
    return static_cast<int64_t>(std::time(nullptr));
}

// A decimal value of an info file: optional blanks, an optional sign, then digits only (a '\r'
// of a CRLF line ending allowed), within 64 bits. Anything else is a malformed line.
bool ParseInfoValue(const core::string& line, int64_t* out)
{
    const char* text = line.c_str();
    const char* end = text + line.size();
    while (text < end && (*text == ' ' || *text == '\t'))
        ++text;
    if (end > text && end[-1] == '\r')
        --end;
    bool negative = false;
    if (text < end && (*text == '-' || *text == '+'))
        negative = *text++ == '-';
    if (text == end)
        return false;
    uint64_t value = 0;
    for (; text < end; ++text)
    {
        if (*text < '0' || *text > '9')
            return false;
        const uint64_t digit = static_cast<uint64_t>(*text - '0');
        // The test is rearranged so that it cannot overflow itself: value * 10 + digit fits
        // exactly when value is at most (INT64_MAX - digit) / 10. After 922337203685477580 a
        // further 7 passes and an 8 is refused, so the negation below cannot overflow either.
        if (value > (uint64_t(INT64_MAX) - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    *out = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
    return true;
}

// A name listed by a folder info file names a file inside that folder.
bool IsNameInsideFolder(const core::string& name)
{
    if (name.empty() || name[0] == '/' || name.find("\\") != core::string::npos)
        return false;
    // Walks the components between slashes, so that ".." is refused as a whole component and not
    // as part of a name: "a/../b" fails at its second component, while "a..b" passes. A trailing
    // slash yields one last empty component, which is allowed.
    size_t start = 0;
    while (start <= name.size())
    {
        size_t slash = name.find("/", start);
        if (slash == core::string::npos)
            slash = name.size();
        const size_t length = slash - start;
        if (length == 2 && name[start] == '.' && name[start + 1] == '.')
            return false;
        start = slash + 1;
    }
    return true;
}

// The non-empty lines of an info file, or false when it is missing, unreadable or too large.
bool ReadInfoLines(const core::string& path, dynamic_array<core::string>& lines)
{
    FileAccessor file;
    if (!file.Open(path.c_str(), FileOpenMode::Read))
        return false;
    // Read to its end in pieces, never more than an info file may hold.
    core::string text;
    char piece[4096];
    bool ok = true;
    for (;;)
    {
        uint64_t read = 0;
        if (!file.Read(sizeof(piece), piece, &read) || read == 0)
            break;
        if (text.size() + read > static_cast<uint64_t>(kMaxInfoFileSize))
        {
            ok = false;
            break;
        }
        text.append(piece, static_cast<size_t>(read));
        if (read < sizeof(piece))
            break;   // a file's read stops short only at its end
    }
    file.Close();
    if (!ok)
        return false;
    size_t start = 0;
    while (start < text.size())
    {
        size_t newline = text.find("\n", start);
        if (newline == core::string::npos)
            newline = text.size();
        if (newline > start)
            lines.push_back(text.substr(start, newline - start));
        start = newline + 1;
    }
    return true;
}

bool WriteInfoText(const core::string& path, const core::string& text)
{
    File file;
    if (!file.Open(path, FileOpenMode::Write))
        return false;
    SetFileFlags(path, kDontBackupFlags, kDontBackupFlags);
    const bool written = file.Write(text.data(), text.size());
    // Close stands first in the condition so that the file is closed even when the write failed; a
    // failing close counts as a failed write.
    return file.Close() && written;
}

// What a folder info file says, read once for both of its uses.
struct FolderInfo
{
    bool hasTime = false;      // a negative first value and a valid second line
    int64_t time = 0;
    bool hasCount = false;     // a third line
    bool namesValid = false;   // the count and that many names, all inside the folder
    bool hostile = false;      // a count that is not one, more names than lines, a name outside
    dynamic_array<core::string> names{MemLabel::File};
};

// Fills info in stages: false means there is no usable time; true means there is one, and
// hasCount, namesValid and hostile tell how much of the rest holds. With wantNames false the names
// are checked just as strictly but not kept.
bool ReadFolderInfoFile(const core::string& folder, FolderInfo& info, bool wantNames)
{
    dynamic_array<core::string> lines(MemLabel::File);
    if (!ReadInfoLines(AppendPathName(folder, kInfoFileName), lines) || lines.empty())
        return false;
    int64_t marker = 0;
    // The sign of the first line tells the two kinds of "__info" apart: negative for a bundle's
    // folder, zero or more for the cache's own file, where ReadCacheInfo takes it as the expiry
    // time.
    if (!ParseInfoValue(lines[0], &marker) || marker >= 0)
        return false;
    if (lines.size() < 2 || !ParseInfoValue(lines[1], &info.time) || info.time < 0)
        return false;
    info.hasTime = true;
    if (lines.size() < 3)
        return true;
    info.hasCount = true;
    int64_t count = 0;
    // Three lines come before the names, so five lines can back a count of 2 at most, and 3 makes
    // the file hostile. The subtraction cannot wrap, since fewer than three lines have returned
    // above.
    if (!ParseInfoValue(lines[2], &count) || count < 0 || count > static_cast<int64_t>(lines.size() - 3))
    {
        // The list is never sized from a count the file cannot back with lines.
        info.hostile = true;
        return true;
    }
    for (size_t i = 0; i < static_cast<size_t>(count); ++i)
    {
        const core::string& name = lines[3 + i];
        if (!IsNameInsideFolder(name))
        {
            info.hostile = true;
            info.names.clear();
            return true;
        }
        if (wantNames)
            info.names.push_back(name);
    }
    // A list of no names needs a further line (the format's own rule).
    info.namesValid = count > 0 || lines.size() > 3;
    return true;
}

// The last-used time the index takes: the info file's, unless it is missing, malformed or
// hostile; 0 then.
int64_t FolderIndexTime(const core::string& folder)
{
    FolderInfo info;
    if (!ReadFolderInfoFile(folder, info, false) || !info.hasTime || info.hostile)
        return 0;
    return info.time;
}

Mutex& FolderCreationMutex()
{
    static Mutex mutex;
    return mutex;
}

CachingManager& Manager()
{
    static CachingManager manager;
    return manager;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Paths

core::string GetCacheRootPath()
{
    const char* library = IOSGetLibraryPath();
    if (library == nullptr || library[0] == 0)
        return core::string();
    return AppendPathName(library, "VexraCache");
}

core::string GetCacheFolderPath(const core::string& name, bool create)
{
    const core::string root = GetCacheRootPath();
    // Without a Library folder there is no cache: nothing is made or looked for elsewhere.
    if (root.empty())
        return core::string();
    const core::string folder = AppendPathName(root, name);
    if (!create)
        return folder;
    Mutex::AutoLock lock(FolderCreationMutex());
    if (!IsDirectoryCreated(folder) && !CreateDirectoryRecursive(folder))
        return core::string();
    return folder;
}

// The folder name is the SHA-1, in hex, of the URL's last component and, unless it is zero, the
// version. "bundles/forest.ab?x=1" contributes "forest.ab", so folders and this query have no
// effect, and URLs that end alike with the same version share a folder.
core::string Cache::FolderNameForURL(const core::string& url, uint64_t versionLow, uint64_t versionHigh)
{
    core::string name = GetLastPathNameComponent(url);
    const size_t query = name.find("?");
    if (query != core::string::npos)
        name.resize(query);
    if (versionLow != 0 || versionHigh != 0)
    {
        // The low half goes first, and both are in the machine's byte order; changing either gives
        // versioned bundles other folder names and leaves the ones already cached unfound.
        uint8_t bytes[16];
        std::memcpy(bytes, &versionLow, 8);
        std::memcpy(bytes + 8, &versionHigh, 8);
        name += Hash128ToString(bytes);
    }
    return ComputeSHA1HexString(name.data(), name.size());
}

core::string Cache::FolderPathForURL(const core::string& url, uint64_t versionLow, uint64_t versionHigh)
{
    return AppendPathName(GetCacheFolderPath(kDefaultCacheName, false), FolderNameForURL(url, versionLow, versionHigh));
}

// ---------------------------------------------------------------------------------------------
// Info files and folders

size_t WriteFolderInfo(const core::string& folder, const dynamic_array<core::string>& fileNames)
{
    return WriteFolderInfo(folder, fileNames, Now());
}

// With time 1000 and the names "a" and "b" the text is "-1", "1000", "2", "a", "b", one per line,
// which ReadFolderInfoFile takes apart in that order. The result is the length of the text, 14
// here, or 0 when writing failed.
size_t WriteFolderInfo(const core::string& folder, const dynamic_array<core::string>& fileNames, int64_t time)
{
    core::string text = Format("-1\n%lld\n%zu\n", static_cast<long long>(time), fileNames.size());
    for (const core::string& name : fileNames)
    {
        text += name;
        text += "\n";
    }
    return WriteInfoText(AppendPathName(folder, kInfoFileName), text) ? text.size() : 0;
}

// The time is handed out before the count is looked at, so outTime can be set although the result
// is false, for instance for a file of two lines. Names are swapped in once the whole list was
// accepted; otherwise outFileNames stays as it was.
bool ReadFolderInfo(const core::string& folder, int64_t* outTime, dynamic_array<core::string>* outFileNames)
{
    FolderInfo info;
    if (!ReadFolderInfoFile(folder, info, outFileNames != nullptr) || !info.hasTime)
        return false;
    if (outTime != nullptr)
        *outTime = info.time;
    if (!info.hasCount)
        return false;
    if (outFileNames == nullptr)
        return true;
    if (!info.namesValid)
        return false;
    outFileNames->swap(info.names);
    return true;
}

// A single line with the expiry is enough, and outOldest is then left alone; a second line needs a
// valid third. The expiry is handed out as soon as it parses, even when later lines make the
// result false.
bool ReadCacheInfo(const core::string& folder, int64_t* outExpiry, int64_t* outOldest)
{
    dynamic_array<core::string> lines(MemLabel::File);
    if (!ReadInfoLines(AppendPathName(folder, kInfoFileName), lines) || lines.empty())
        return false;
    int64_t expiry = 0;
    if (!ParseInfoValue(lines[0], &expiry) || expiry < 0)
        return false;
    if (outExpiry != nullptr)
        *outExpiry = expiry;
    if (lines.size() < 2)
        return true;
    int64_t version = 0;
    if (!ParseInfoValue(lines[1], &version) || version < 1 || lines.size() < 3)
        return false;
    int64_t oldest = 0;
    if (!ParseInfoValue(lines[2], &oldest) || oldest < 0)
        return false;
    if (outOldest != nullptr)
        *outOldest = oldest;
    return true;
}

uint64_t GetFolderSize(const core::string& path)
{
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr)
        return 0;
    FileEntryData entry(fileSystem->ResolvePath(path));
    uint64_t total = 0;
    return entry.GetTreeSize(&total) ? total : 0;
}

core::string GetCachingTempFolder()
{
    const core::string temp = GetCacheFolderPath(kTempFolderName, true);
    if (temp.empty())
    {
        ErrorString("Failed to get Caching Temp directory!");
        return core::string();
    }
    return CreateUniqueTemporaryDirectory(temp + "/", kTempFolderAttempts);
}

void CleanCachingTempFolder()
{
    const core::string temp = GetCacheFolderPath(kTempFolderName, false);
    if (temp.empty() || !IsDirectoryCreated(temp))
        return;
    std::set<core::string> entries;
    GetFolderContentsAtPath(temp, false, entries, kFolderContentsFullPath);
    for (const core::string& entry : entries)
    {
        // A folder stays only while the download that owns it holds its lock.
        if (!IsFileCreated(AppendPathName(entry, kLockFileName)) || !IsFileOrDirectoryInUse(entry))
            DeleteFileOrDirectory(entry);
    }
}

bool MoveCacheFolder(const core::string& source, const core::string& destination)
{
    if (FileOrDirectoryExists(destination))
    {
        ErrorString(Format("Unable to move cache folder '%s' to '%s': destination exists", source.c_str(), destination.c_str())
                        .c_str());
        return false;
    }
    FileEntryData from(ResolvePathName(source));
    FileEntryData to(ResolvePathName(destination));
    if (MoveFileOrDirectory(from, to, 0))
    {
        SetFileFlags(destination, kFileFlagTemporary, 0);
        return true;
    }
    ErrorString(Format("Unable to move cache folder '%s' to '%s': error code - %d", source.c_str(), destination.c_str(),
                       static_cast<int>(from.m_Error))
                    .c_str());
    return false;
}

// ---------------------------------------------------------------------------------------------
// Cache

Cache::Cache()
    : m_ExpiryTime(2147483647), m_UsedBytes(0), m_MaximumDiskSpace(kDefaultCacheMaximumDiskSpace),
      m_ExpirationDelay(kCacheExpirationDelay), m_Ready(true)
{
    m_Thread.SetName("ReadCacheIndex");
}

Cache::~Cache()
{
    {
        // The flag makes ReadIndex leave its loop at the next folder. The lock is given up before
        // the wait below, because ReadIndex takes m_Mutex to finish; waiting while holding it
        // would block both threads for good.
        Mutex::AutoLock lock(m_Mutex);
        m_Ready.store(true, std::memory_order_release);
    }
    m_Thread.WaitForExit(true);
}

core::string Cache::GetFolder(const core::string& name, bool create) const
{
    return GetCacheFolderPath(AppendPathName(m_Name, name), create);
}

void Cache::Open(const core::string& name, bool scan)
{
    // A scan of an earlier open stops first.
    m_Ready.store(true, std::memory_order_release);
    m_Thread.WaitForExit(true);
    m_Name = name;
    // This default stands unless the cache's info file has a valid first line, which ReadCacheInfo
    // then puts in its place; its result is therefore not looked at.
    int64_t expiry = Now() + m_ExpirationDelay;
    ReadCacheInfo(GetFolder(core::string(), false), &expiry, nullptr);
    Mutex::AutoLock lock(m_Mutex);
    m_ExpiryTime = expiry;
    if (!scan)
        return;
    // Cleared before the thread starts, because ReadIndex takes a set flag as the order to stop.
    // Without a scan the flag stays set and the index keeps what it held.
    m_Ready.store(false, std::memory_order_release);
    m_UsedBytes = 0;
    m_Index.clear();
    m_IndexedPaths.clear();
    m_Thread.Run(&ReadIndexThread, this, 0);
}

void* Cache::ReadIndexThread(void* userData)
{
    static_cast<Cache*>(userData)->ReadIndex();
    return nullptr;
}

void Cache::ReadIndex()
{
    // The cache folder's entries in path order; whether each is a directory comes with the listing.
    dynamic_array<FileEntryInfo> records(MemLabel::File);
    const core::string folder = GetFolder(core::string(), false);
    if (!folder.empty() && GetFileSystem() != nullptr)
        GetFileSystem()->Enumerate(FileEntryData(ResolvePathName(folder)), records, false);
    // These point into records, which must not change from here on. Sorting by path lets folders
    // with equal times enter the index, and later be evicted, in an order that does not depend on
    // the listing.
    dynamic_array<const FileEntryInfo*> entries(MemLabel::File);
    for (const FileEntryInfo& record : records)
        if (record.isDirectory)
            entries.push_back(&record);
    std::sort(entries.begin(), entries.end(),
              [](const FileEntryInfo* a, const FileEntryInfo* b) { return std::strcmp(a->path, b->path) < 0; });
    for (const FileEntryInfo* entry : entries)
    {
        // Left early when the destructor or another Open has set the flag; what was indexed so far
        // stays, and the steps after the loop still run.
        if (IsReady() || m_Thread.IsQuitSignaled())
            break;
        // Sizes are summed outside the lock; the cache's own "__info" is a plain file.
        const core::string path(entry->path, std::strlen(entry->path));
        AddFolderToIndex(path, static_cast<int64_t>(GetFolderSize(path)));
    }
    Mutex::AutoLock lock(m_Mutex);
    WriteInfoFile(false);
    m_Ready.store(true, std::memory_order_release);
}

void Cache::WaitUntilReady()
{
    m_Thread.WaitForExit(false);
}

void Cache::MarkFolderInUse(const core::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    m_InUse.insert(path);
}

void Cache::ReleaseFolder(const core::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    m_InUse.erase(path);
}

bool Cache::IsFolderInUse(const core::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    return m_InUse.count(path) != 0;
}

// The index is ordered by time, so a path is found by walking it; m_IndexedPaths rules out unknown
// paths without the walk and must therefore hold exactly the paths of the index. The caller holds
// m_Mutex.
Cache::Index::iterator Cache::FindIndexed(const core::string& path)
{
    if (m_IndexedPaths.count(path) == 0)
        return m_Index.end();
    for (Index::iterator it = m_Index.begin(); it != m_Index.end(); ++it)
        if (it->path == path)
            return it;
    return m_Index.end();
}

void Cache::AddFolderToIndex(const core::string& path, int64_t size)
{
    // A folder without a usable info file has time 0, which the expiry test leaves out: it is
    // indexed under that time instead of being deleted here.
    const int64_t time = FolderIndexTime(path);
    if (time >= 1 && time < Now() - m_ExpirationDelay)
    {
        // Expired: deleted instead of indexed, unless it is read or written right now.
        Mutex::AutoLock lock(m_Mutex);
        if (!IsFolderInUse(path) && !IsFileOrDirectoryInUse(path))
            DeleteFileOrDirectory(path);
        return;
    }
    Mutex::AutoLock lock(m_Mutex);
    Index::iterator existing = FindIndexed(path);
    // A folder indexed before is first taken out with its old size, so that it is counted once:
    // 500 bytes used, an old size of 100 and a new one of 150 give 550.
    if (existing != m_Index.end())
    {
        m_UsedBytes -= existing->size;
        m_Index.erase(existing);
    }
    m_UsedBytes += size;
    CachedFolderEntry entry;
    entry.path = path;
    entry.size = size;
    entry.time = time;
    m_Index.insert(std::move(entry));   // after the entries of the same time
    m_IndexedPaths.insert(path);
}

void Cache::RemoveFolderFromIndex(const core::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    Index::iterator existing = FindIndexed(path);
    if (existing == m_Index.end())
        return;
    m_UsedBytes -= existing->size;
    m_Index.erase(existing);
    m_IndexedPaths.erase(path);
}

// The time is the sort key, so the entry is copied, erased and inserted again instead of being
// changed in place. Size and path stay the same, which is why the byte count and m_IndexedPaths
// need no update.
void Cache::UpdateFolderTime(const core::string& path, int64_t time)
{
    Mutex::AutoLock lock(m_Mutex);
    Index::iterator existing = FindIndexed(path);
    if (existing == m_Index.end())
        return;
    CachedFolderEntry entry = *existing;
    m_Index.erase(existing);
    entry.time = time;
    m_Index.insert(std::move(entry));
}

// The smaller of what the quota leaves and what the disk has free: with a quota of 100 and 30
// used, 50 free on the disk give 50, and 90 free give 70. A cache over its quota gives 0; when the
// disk cannot be asked, the quota alone decides.
uint64_t Cache::GetAvailableSpace()
{
    Mutex::AutoLock lock(m_Mutex);
    const int64_t left = m_MaximumDiskSpace - m_UsedBytes;
    const uint64_t quota = left > 0 ? static_cast<uint64_t>(left) : 0;
    const core::string root = GetCacheFolderPath(core::string(), true);
    uint64_t free = 0;
    if (!root.empty() && GetFileSystem() != nullptr && GetFileSystem()->GetFreeDiskSpace(root, &free))
        return free < quota ? free : quota;
    return quota;
}

// The caller holds m_Mutex. The books change after the deletion has succeeded, so a folder that is
// in use or cannot be deleted keeps its entry and its size.
bool Cache::TryEvict(Index::iterator entry)
{
    const core::string& path = entry->path;
    if (!IsDirectoryCreated(path) || m_InUse.count(path) != 0 || IsFileOrDirectoryInUse(path) || !DeleteFileOrDirectory(path))
        return false;
    m_UsedBytes -= entry->size;
    // path refers into the entry, so the entry itself has to be erased last.
    m_IndexedPaths.erase(path);
    m_Index.erase(entry);
    return true;
}

bool Cache::FreeSpace(uint64_t bytes)
{
    Mutex::AutoLock lock(m_Mutex);
    uint64_t available = GetAvailableSpace();
    for (Index::iterator it = m_Index.begin(); it != m_Index.end() && available < bytes;)
    {
        // Fetched first, since a successful TryEvict erases the entry and with it this iterator.
        Index::iterator next = std::next(it);
        const int64_t size = it->size;
        if (TryEvict(it) && size > 0)
            available += static_cast<uint64_t>(size);
        it = next;
    }
    return available >= bytes;
}

// Looks at the quota alone, not at the disk. With a maximum of 1000, 900 used and 250 wanted,
// front entries of 100 and 80 bytes both go: the first leaves 200 free, the second 280.
bool Cache::EvictToFitQuota(int64_t bytes)
{
    Mutex::AutoLock lock(m_Mutex);
    for (Index::iterator it = m_Index.begin(); it != m_Index.end() && m_MaximumDiskSpace - m_UsedBytes < bytes;)
    {
        Index::iterator next = std::next(it);
        TryEvict(it);
        it = next;
    }
    return m_MaximumDiskSpace - m_UsedBytes >= bytes;
}

void Cache::WriteInfoFile(bool refreshExpiry)
{
    Mutex::AutoLock lock(m_Mutex);
    const core::string folder = GetFolder(core::string(), false);
    if (folder.empty() || !IsDirectoryCreated(folder))
        return;
    if (refreshExpiry)
        m_ExpiryTime = Now() + m_ExpirationDelay;
    const int64_t oldest = m_Index.empty() ? 0 : m_Index.begin()->time;
    const core::string text = Format("%llu\n%d\n%llu\n", static_cast<unsigned long long>(m_ExpiryTime), 1,
                                     static_cast<unsigned long long>(oldest));
    WriteInfoText(AppendPathName(folder, kInfoFileName), text);
}

void Cache::SetMaximumDiskSpace(int64_t bytes)
{
    Mutex::AutoLock lock(m_Mutex);
    m_MaximumDiskSpace = bytes;
}

int64_t Cache::GetMaximumDiskSpace()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_MaximumDiskSpace;
}

int64_t Cache::GetUsedBytes()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_UsedBytes;
}

int64_t Cache::GetExpiryTime()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_ExpiryTime;
}

// Hands out a copy, so that the caller can walk it without the lock while a scan goes on changing
// the index.
dynamic_array<CachedFolderEntry> Cache::GetIndex()
{
    Mutex::AutoLock lock(m_Mutex);
    dynamic_array<CachedFolderEntry> out(MemLabel::File);
    for (const CachedFolderEntry& entry : m_Index)
        out.push_back(entry);
    return out;
}

// ---------------------------------------------------------------------------------------------
// The manager

Cache* CachingManager::CreateCache(const char* name, int64_t maximumDiskSpace)
{
    Cache* cache = VEXRA_NEW(Cache, MemLabel::File)();
    // The name comes first because WriteInfoFile finds the folder by it. Open reads the file back,
    // so the expiry refreshed here is the one the cache starts with; a cache without a folder
    // starts from Open's default.
    if (IsDirectoryCreated(GetCacheFolderPath(name, false)))
    {
        cache->SetName(name);
        cache->WriteInfoFile(true);
    }
    cache->SetMaximumDiskSpace(maximumDiskSpace);
    cache->Open(name, true);
    return cache;
}

void CachingManager::DestroyCache()
{
    Cache* cache = m_Cache.exchange(nullptr, std::memory_order_acq_rel);
    if (cache != nullptr)
        VEXRA_DELETE(cache, MemLabel::File);
}

void CachingManager::Initialize()
{
    Mutex::AutoLock lock(m_Lock);
    DestroyCache();
    m_Cache.store(CreateCache(kDefaultCacheName, kDefaultCacheMaximumDiskSpace), std::memory_order_release);
    CleanCachingTempFolder();
    SetCompressCachedBundles(true);
}

void CachingManager::Shutdown()
{
    Mutex::AutoLock lock(m_Lock);
    DestroyCache();
}

// The load without the lock serves calls after the first. The second look under the lock keeps two
// threads that both saw null from creating a cache each. Initialize locks m_Lock again, so the
// mutex must allow its holder to take it twice.
Cache& CachingManager::GetCurrentCache()
{
    Cache* cache = m_Cache.load(std::memory_order_acquire);
    if (cache != nullptr)
        return *cache;
    Mutex::AutoLock lock(m_Lock);
    if (m_Cache.load(std::memory_order_acquire) == nullptr)
        Initialize();
    return *m_Cache.load(std::memory_order_acquire);
}

void CachingManager::ReleaseFolder(const core::string& path)
{
    GetCurrentCache().ReleaseFolder(path);
}

void CachingManager::MarkBundleInUse(const core::string& path)
{
    GetCurrentCache().MarkFolderInUse(path);
}

void CachingManager::ReleaseBundle(const core::string& path)
{
    GetCurrentCache().ReleaseFolder(path);
}

bool CachingManager::IsBundleInUse(const core::string& path)
{
    return GetCurrentCache().IsFolderInUse(path);
}

CachingManager& GetCachingManager()
{
    CachingManager& manager = Manager();
    if (!manager.IsInitialized())
        manager.GetCurrentCache();
    return manager;
}

// Goes through Manager(), because GetCachingManager() would first create a cache where there is
// none, just to destroy it.
void ShutdownCachingManager()
{
    Manager().Shutdown();
}
