/*
 * Serves "res:" paths by mapping the name to a file in the application bundle and reading that
 * file whole into memory on opening. GetAssetFile does the mapping and the checks; Exists, Open
 * and the Size of an unopened entry go through it, so a refused name fails in each of them. Open
 * leaves a MemoryFile in the entry, which Size then asks and Close deletes. One handler serves the
 * process, from the first mount until the unmount.
 */
#include "Runtime/Files/AssetCatalogFileSystem.h"

#include <cstring>
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/MemoryFile.h"
#include "Runtime/Platform/PlatformFolders.h"

namespace
{
constexpr char kPrefix[] = "res:";
// sizeof counts the closing zero, so 5 - 1 gives the 4 characters to compare and skip.
constexpr size_t kPrefixLength = sizeof(kPrefix) - 1;
constinit AssetCatalogFileSystemHandler* g_Handler = nullptr;

MemoryFile* CatalogEntryFile(FileEntryData& entry)
{
    return static_cast<MemoryFile*>(entry.m_File);
}
}  // namespace

bool AssetCatalogFileSystemHandler::HandlesPath(const char* path)
{
    return path != nullptr && std::strncmp(path, kPrefix, kPrefixLength) == 0;
}

core::string AssetCatalogFileSystemHandler::ToAbsolutePath(const char* path)
{
    if (HandlesPath(path))
        return core::string(path);
    core::string absolute(kPrefix);
    absolute.append(path);
    return absolute;
}

core::string AssetCatalogFileSystemHandler::GetAssetFile(const char* path)
{
    if (path == nullptr)
        return core::string();
    const char* name = HandlesPath(path) ? path + kPrefixLength : path;
    while (*name == '/')
        ++name;
    // A name is a relative path inside the catalog ("icons/logo.png"): every component is a plain
    // name, so nothing can climb out of the folder or be read through a back door.
    bool valid = name[0] != 0;
    // Takes one component per round. In "icons/../x" the first has length 5 and passes, the second
    // is ".." and ends the loop; in "a//b" the second has length 0 and is refused too.
    for (const char* component = name; valid && *component != 0;)
    {
        const char* end = std::strchr(component, '/');
        const size_t length = end != nullptr ? static_cast<size_t>(end - component) : std::strlen(component);
        if (length == 0 || (length == 1 && component[0] == '.') || (length == 2 && component[0] == '.' && component[1] == '.') ||
            std::memchr(component, '\\', length) != nullptr)
            valid = false;
        component += length;
        if (*component == '/')
            ++component;
    }
    if (!valid)
    {
        core::string message("Asset catalog name is not a path inside the catalog: \"");
        message.append(path);
        message.append("\"");
        ErrorString(message.c_str());
        return core::string();
    }
    return AppendPathName(AppendPathName(core::string(IOSGetBundlePath()), core::string("AssetCatalog")), core::string(name));
}

bool AssetCatalogFileSystemHandler::Exists(FileEntryData& entry)
{
    const core::string file = GetAssetFile(entry.m_Path);
    if (file.empty())
        return false;
    FileEntryData local(file);
    // A folder inside the catalog is not an asset.
    return local.Exists() && !local.IsDirectory();
}

bool AssetCatalogFileSystemHandler::Open(FileEntryData& entry, FileOpenMode mode, uint32_t)
{
    if (mode != FileOpenMode::Read)
        return false;
    const core::string file = GetAssetFile(entry.m_Path);
    if (file.empty())
        return false;
    FileAccessor source;
    if (!source.Open(file.c_str(), FileOpenMode::Read))
        return false;
    const uint64_t size = source.Size();
    SingleBlockMemoryFileData* storage = VEXRA_NEW(SingleBlockMemoryFileData, MemLabel::File)(MemLabel::File, nullptr, size, false);
    // An empty asset needs no buffer and opens as an empty file.
    if (size > 0)
    {
        void* bytes = VEXRA_MALLOC_NULL(MemLabel::File, size, 16);
        uint64_t read = 0;
        // A short read counts as a failure, so a partly read asset is not handed out.
        const bool ok = bytes != nullptr && source.Read(0, size, bytes, &read) && read == size;
        if (ok)
            storage->Write(0, size, bytes);
        if (bytes != nullptr)
            VEXRA_FREE(MemLabel::File, bytes);
        if (!ok)
        {
            storage->Release();
            entry.m_Error = FileError::Failed;
            return false;
        }
    }
    // Closed only once the new data is complete, so a failed open leaves the entry's earlier file
    // in place.
    if (entry.m_File != nullptr)
        Close(entry);
    entry.m_Owner = this;
    entry.m_Accessor = this;
    entry.m_File = VEXRA_NEW(MemoryFile, MemLabel::File)(MemLabel::File, storage, FileOpenMode::Read);
    // Gives up Open's own reference to the storage; the entry's MemoryFile goes on using it.
    storage->Release();
    return true;
}

// Clearing m_File makes a second Close return false instead of deleting twice.
bool AssetCatalogFileSystemHandler::Close(FileEntryData& entry)
{
    MemoryFile* file = CatalogEntryFile(entry);
    if (file == nullptr)
        return false;
    VEXRA_DELETE(file, MemLabel::File);
    entry.m_File = nullptr;
    entry.m_Error = FileError::None;
    return true;
}

// An open entry answers from memory; otherwise the file is opened just to ask its size. A result
// of 0 can mean an empty, absent or refused asset.
uint64_t AssetCatalogFileSystemHandler::Size(FileEntryData& entry)
{
    if (MemoryFile* file = CatalogEntryFile(entry))
        return file->Size();
    const core::string path = GetAssetFile(entry.m_Path);
    if (path.empty())
        return 0;
    FileAccessor probe;
    return probe.Open(path.c_str(), FileOpenMode::Read) ? probe.Size() : 0;
}

void MountAssetCatalogFileSystem()
{
    if (g_Handler == nullptr)
        g_Handler = VEXRA_NEW(AssetCatalogFileSystemHandler, MemLabel::File)();
    if (FileSystem* fileSystem = GetFileSystem())
        fileSystem->Mount(g_Handler);
}

void UnmountAssetCatalogFileSystem()
{
    if (g_Handler == nullptr)
        return;
    // Unmounted before it is deleted, so that the file system is not left with a pointer to a dead
    // handler.
    if (FileSystem* fileSystem = GetFileSystem())
        fileSystem->Unmount(g_Handler);
    VEXRA_DELETE(g_Handler, MemLabel::File);
    g_Handler = nullptr;
}
