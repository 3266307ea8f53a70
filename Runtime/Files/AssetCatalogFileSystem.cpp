#include "Runtime/Files/AssetCatalogFileSystem.h"

#include <cstring>
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/MemoryFile.h"
#include "Runtime/Platform/PlatformFolders.h"

namespace
{
constexpr char kPrefix[] = "res:";
constexpr size_t kPrefixLength = sizeof(kPrefix) - 1;
constinit AssetCatalogFileSystemHandler* g_Handler = nullptr;

MemoryFile* EntryFile(FileEntryData& entry)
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
    const char* name = HandlesPath(path) ? path + kPrefixLength : path;
    while (*name == '/')
        ++name;
    // Names are single components: nothing may climb out of the catalog.
    if (name[0] == 0 || std::strchr(name, '/') != nullptr || std::strcmp(name, "..") == 0 || std::strcmp(name, ".") == 0)
        return core::string();
    return AppendPathName(AppendPathName(core::string(IOSGetBundlePath()), core::string("AssetCatalog")), core::string(name));
}

bool AssetCatalogFileSystemHandler::Exists(FileEntryData& entry)
{
    const core::string file = GetAssetFile(entry.m_Path);
    if (file.empty())
        return false;
    FileEntryData local(file);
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
    if (size > 0)
    {
        void* bytes = VEXRA_MALLOC_NULL(MemLabel::File, size, 16);
        uint64_t read = 0;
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
    if (entry.m_File != nullptr)
        Close(entry);
    entry.m_Owner = this;
    entry.m_Accessor = this;
    entry.m_File = VEXRA_NEW(MemoryFile, MemLabel::File)(MemLabel::File, storage, FileOpenMode::Read);
    storage->Release();
    return true;
}

bool AssetCatalogFileSystemHandler::Close(FileEntryData& entry)
{
    MemoryFile* file = EntryFile(entry);
    if (file != nullptr)
        VEXRA_DELETE(file, MemLabel::File);
    entry.m_File = nullptr;
    entry.m_Error = FileError::None;
    return true;
}

uint64_t AssetCatalogFileSystemHandler::Size(FileEntryData& entry)
{
    if (MemoryFile* file = EntryFile(entry))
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
    if (FileSystem* fileSystem = GetFileSystem())
        fileSystem->Unmount(g_Handler);
    VEXRA_DELETE(g_Handler, MemLabel::File);
    g_Handler = nullptr;
}
