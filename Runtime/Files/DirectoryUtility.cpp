#include "Runtime/Files/DirectoryUtility.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/FileSystem.h"

namespace
{
// True when a name is at the (resolved) path, also a symbolic link whose target is missing: the
// handler's existence test follows links, and a dangling link must not count as "nothing there"
// (creating a file through it would write wherever it points).
bool NameExists(FileEntryData& entry)
{
    if (entry.Exists())
        return true;
    struct stat status;
    return ::lstat(entry.GetPath(), &status) == 0;
}
}  // namespace

bool EnsureDirectoryExists(const core::string& path, bool createParents)
{
    FileEntryData entry(ResolvePathName(path));
    if (!entry.HasHandler())
        return false;
    if (NameExists(entry))
        return entry.IsDirectoryAndExists();
    if (createParents)
        return CreateDirectoryRecursive(path);
    return entry.CreateAsDirectory();
}

bool CreateDirectoryRecursive(const core::string& path)
{
    if (path.empty())
        return CreateDirectory(path);

    FileEntryData entry(ResolvePathName(path));
    if (!entry.HasHandler())
        return false;   // refused and logged by the entry

    // Walk up from the path to the first directory that exists, remembering what is missing.
    // Every step shortens the path, so the walk ends within as many steps as the path has
    // characters; a path without separators has no parent left to check.
    dynamic_array<core::string> missing(MemLabel::String);
    core::string current(entry.GetPath(), std::strlen(entry.GetPath()));
    for (;;)
    {
        FileEntryData level(current);
        if (level.IsDirectoryAndExists())
            break;
        if (NameExists(level))
            return false;   // a file (or a link to nothing) is in the way: create nothing
        missing.push_back(current);
        core::string parent = DeleteLastPathNameComponent(current);
        if (parent.empty() || parent.size() >= current.size())
            break;
        current.swap(parent);
    }

    // Outermost first.
    for (size_t i = missing.size(); i-- > 0;)
        if (!CreateDirectory(missing[i]))
            return false;
    return true;
}

bool CreateEmptyFileIfMissing(const core::string& path)
{
    FileEntryData entry(ResolvePathName(path));
    if (!entry.HasHandler())
        return false;
    if (NameExists(entry))
        return entry.Exists() && !entry.IsDirectory();
    return entry.CreateAsFile();
}

bool DeleteIfExists(const core::string& path, bool recursive)
{
    // An empty path resolves to the current directory: never delete that by accident.
    if (path.empty())
        return false;
    FileEntryData entry(ResolvePathName(path));
    if (!entry.HasHandler() || !NameExists(entry))
        return false;
    return entry.Delete(recursive);
}

core::string CreateUniqueTemporaryDirectory(const core::string& base, int32_t attempts)
{
    if (attempts > kMaxTemporaryDirectoryAttempts)
        attempts = kMaxTemporaryDirectoryAttempts;
    for (int32_t attempt = 0; attempt < attempts; ++attempt)
    {
        core::string path = base;
        path += GUIDToString(GUID::Generate());

        FileEntryData entry(ResolvePathName(path));
        if (!entry.HasHandler())
            break;   // the name is refused (logged); every other GUID would be refused the same way
        if (NameExists(entry))
        {
            ReportMessage(Format("Temporary cache directory '%s' exists", path.c_str()).c_str(), 0, "", 348,
                          kLogModeWarning, 0);
            continue;
        }
        // mkdir never reuses an existing name, so a directory made meanwhile by someone else is
        // reported as a failure and another name is tried.
        if (!entry.CreateAsDirectory())
        {
            ReportMessage(Format("Failed to create temporary cache directory '%s'", path.c_str()).c_str(), 0, "",
                          355, kLogModeWarning, 0);
            continue;
        }
        return path;
    }
    return core::string(MemLabel::String);
}
