/*
 * Turns a plain path into a finished file operation for callers that hold no entry or handler.
 * Questions about a path go through ResolvedEntry, whose entry passes them on to the handler that
 * serves the path, while whole-file and range transfers use a File object opened and closed within
 * the call. The functions keep no state of their own between calls; what they share is the global
 * file system from GetFileSystem and its current directory. Where there is no file system, the
 * entry without a handler lets the call end in a neutral answer.
 */
#include "Runtime/Files/FileUtilities.h"

#include <cstring>
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Files/File.h"
#include "Runtime/Files/FileSystem.h"

namespace
{
// The entry of the resolved path; an entry without handler when there is no file system.
FileEntryData ResolvedEntry(const core::string& path)
{
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr)
        return FileEntryData();
    return FileEntryData(fileSystem->ResolvePath(path));
}

// path without prefix and the '/' characters after it, when path lies below prefix (the match
// ends at a component boundary); otherwise path unchanged.
core::string StripDirectoryPrefix(const char* path, const core::string& prefix)
{
    const size_t length = std::strlen(path);
    // The length test stands first, so that memcmp and path[prefix.size()] stay within the string.
    // With prefix "/a/b", the path "/a/b/c" matches and becomes "c", while "/a/bc" is kept whole
    // because the character after the prefix is 'c'. A path equal to the prefix becomes the empty
    // string.
    const bool below = length >= prefix.size() && std::memcmp(path, prefix.data(), prefix.size()) == 0 &&
                       (prefix.empty() || prefix.back() == '/' || length == prefix.size() || path[prefix.size()] == '/');
    if (!below)
        return core::string(path, length);
    const char* rest = path + prefix.size();
    while (*rest == '/')
        ++rest;
    return core::string(rest, std::strlen(rest));
}
}  // namespace

core::string ResolvePathName(const core::string& path)
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr ? fileSystem->ResolvePath(path) : core::string(path.data(), path.size());
}

bool IsDirectoryCreated(const core::string& path)
{
    return ResolvedEntry(path).IsDirectoryAndExists();
}

bool IsFileCreated(const core::string& path)
{
    FileEntryData entry = ResolvedEntry(path);
    return !entry.IsDirectory() && entry.Exists();
}

bool FileOrDirectoryExists(const core::string& path)
{
    return !path.empty() && ResolvedEntry(path).Exists();
}

bool IsAbsoluteFilePath(const core::string& path)
{
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem != nullptr)
        return fileSystem->IsAbsolutePath(path.c_str());
    return !path.empty() && path[0] == '/';
}

uint64_t GetFileLength(const core::string& path)
{
    const int64_t size = ResolvedEntry(path).GetSize();
    // A negative size is the entry's answer for unknown. Since it turns into 0 here, a caller
    // cannot tell it from an empty file.
    return size < 0 ? 0 : static_cast<uint64_t>(size);
}

bool CreateDirectory(const core::string& path)
{
    FileEntryData entry = ResolvedEntry(path);
    if (!entry.HasHandler())
        return false;   // refused (and reported) already
    // A directory that is already there counts as success, so repeating the call does no harm.
    if (entry.Exists())
        return entry.IsDirectory();
    if (entry.CreateAsDirectory())
        return true;
    // No null check is needed: an entry with a handler comes out of ResolvedEntry only when there
    // is a file system.
    FileSystem* fileSystem = GetFileSystem();
    const core::string error = fileSystem->GetLastErrorText();
    const core::string current = fileSystem->GetCurrentDirectory();
    PrintConsole("CreateDirectory '%s' failed: %s (current dir: %s)\n", entry.GetPath(), error.c_str(), current.c_str());
    return false;
}

bool DeleteFileOrDirectory(const core::string& path)
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr && fileSystem->Delete(fileSystem->ResolvePath(path), true);
}

bool SetFileFlags(const core::string& path, uint64_t mask, uint64_t flags)
{
    return ResolvedEntry(path).SetFlags(mask, flags);
}

bool IsFileOrDirectoryInUse(const core::string& path)
{
    return ResolvedEntry(path).IsLocked();
}

bool ReadStringFromFile(core::string* out, const core::string& path)
{
    FileEntryData entry = ResolvedEntry(path);
    // The size is taken first but judged together with the open, before out is touched, so both
    // failures leave the caller's string as it was.
    const int64_t size = entry.GetSize();
    File file;
    if (!file.Open(entry, FileOpenMode::Read) || size < 0)
        return false;

    out->resize(static_cast<size_t>(size));
    if (out->size() != static_cast<size_t>(size))
    {
        // No storage for the whole file (the memory manager has reported it).
        out->Deallocate();
        return false;
    }
    const size_t read = size != 0 ? file.Read(out->data(), static_cast<size_t>(size)) : 0;
    // A file that grew after its size was taken would come back cut short: look for one byte more.
    char extra;
    // The probe also runs for size 0: a file that reports no length and still yields a byte ends
    // as a failure, not as an empty string.
    const bool grew = read == static_cast<size_t>(size) && file.Read(&extra, 1) != 0;
    file.Close();
    if (read != static_cast<size_t>(size) || grew)
    {
        out->Deallocate();
        return false;
    }
    return true;
}

bool WriteBytesToFile(const void* data, size_t length, const core::string& path)
{
    File file;
    if (!file.Open(path, FileOpenMode::Write))
        return false;
    const bool written = file.Write(data, length);
    // Close runs even after a failed write, and its result counts, because some file systems
    // report a write error only then.
    const bool closed = file.Close();
    return written && closed;
}

bool ReadFileRange(const core::string& path, void* buffer, uint64_t offset, uint64_t length)
{
    File file;
    if (!file.Open(path, FileOpenMode::Read))
        return false;
    // On a 32-bit system the cast can cut the length; the comparison below is made in 64 bits, so
    // such a request ends as false.
    const size_t read = file.ReadAt(offset, buffer, static_cast<size_t>(length));
    file.Close();
    return read == length;
}

bool GetFolderContentsAtPath(const core::string& path, bool recursive, std::set<core::string>& out, int32_t mode,
                             const core::string& base)
{
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr)
        return true;
    FileEntryData entry(fileSystem->ResolvePath(path));
    dynamic_array<FileEntryInfo> records(MemLabel::DynamicArray);
    // The result is not looked at: whatever records were gathered are listed, and they are added
    // to what out already holds.
    fileSystem->Enumerate(entry, records, recursive);

    const core::string current = fileSystem->GetCurrentDirectory();
    for (const FileEntryInfo& record : records)
    {
        switch (mode)
        {
        case kFolderContentsRelativeToCurrentDirectory:
            out.insert(StripDirectoryPrefix(record.path, current));
            break;
        case kFolderContentsRelativeToBase:
            out.insert(StripDirectoryPrefix(record.path, base));
            break;
        case kFolderContentsFullPath:
            out.insert(core::string(record.path, std::strlen(record.path)));
            break;
        // An unknown mode inserts nothing, and the call still answers true.
        default:
            break;
        }
    }
    return true;
}

bool SetCurrentDirectory(const core::string& path)
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr && fileSystem->SetCurrentDirectory(path);
}

void ClearCurrentDirectory()
{
    SetCurrentDirectory(core::string());
}
