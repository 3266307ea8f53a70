#include "Runtime/Files/FileTime.h"

#include <sys/stat.h>

#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Files/FileSystem.h"

FileTime GetFileModificationTime(const core::string& path)
{
    FileTime time;
    time.Clear();
    if (path.empty())
        return time;
    // The entry applies the file system's path limit (and logs a refused path).
    FileEntryData entry(ResolvePathName(path));
    if (!entry.HasHandler())
        return time;
    struct stat status;
    if (::stat(entry.GetPath(), &status) != 0 || status.st_mtime < 0)
        return time;
    return FileTime::FromSeconds(static_cast<uint64_t>(status.st_mtime));
}
