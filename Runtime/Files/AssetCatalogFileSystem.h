#pragma once
// The handler of "res:" paths: read-only data assets of the application's asset catalog. On this
// platform the catalog is the folder "AssetCatalog" inside the application bundle; "res:name"
// (or "res:/name", "res://name") is the data asset of that name, which may hold folders
// ("res:icons/logo"). A name with an empty, "." or ".." component or a backslash is refused with
// an error in the log. An opened asset is held in memory; reads past its end read nothing. The
// platform shell mounts the handler at launch and unmounts it at shut-down.
#include "Runtime/Files/FileSystem.h"

class AssetCatalogFileSystemHandler : public IFileForwardingHandler<FileSystemHandler>
{
public:
    AssetCatalogFileSystemHandler() = default;

    bool Open(FileEntryData& entry, FileOpenMode mode, uint32_t flags) override;
    bool Close(FileEntryData& entry) override;
    uint64_t Size(FileEntryData& entry) override;

    bool HandlesPath(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override { return HandlesPath(path); }
    const char* GetName() const override { return "AssetCatalog"; }
    bool IsDirectory(FileEntryData&) override { return false; }
    bool CreateAsDirectory(FileEntryData&) override { return false; }
    bool Delete(FileEntryData&, bool) override { return false; }
    bool Enumerate(FileEntryData&, dynamic_array<FileEntryInfo>&, bool, void*, uint32_t) override { return false; }
    bool Exists(FileEntryData& entry) override;

    // The file that holds the data asset of a "res:" path; empty (and logged) for a name that
    // would leave the catalog folder.
    core::string GetAssetFile(const char* path);
};

// Mounts the process's handler into the file system (launch) and takes it out again.
void MountAssetCatalogFileSystem();
void UnmountAssetCatalogFileSystem();
