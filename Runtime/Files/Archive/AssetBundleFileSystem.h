#pragma once
// The handler of "archive:/" paths, under which the contents of loaded asset bundles open. It
// does no file work: Attach hands each entry to its inner ArchiveFileSystem, to which every
// loaded bundle adds its archive reader. It is mounted in the file system while at least one
// archive is added. The redirect table of exact keys to other paths is kept for callers that
// add redirects; nothing adds one by default.
#include <unordered_map>
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Files/FileSystem.h"

class ArchiveFileSystem;
class ArchiveStorageReader;

class AssetBundleFileSystem : public FileSystemHandler
{
public:
    AssetBundleFileSystem();
    ~AssetBundleFileSystem() override;

    // Registers the handler and adds the reader's nodes as "archive:/" + name prefix + path.
    bool MountArchive(ArchiveStorageReader* reader);
    void UnmountArchive(ArchiveStorageReader* reader);
    void Register();
    void UnregisterIfUnused();
    bool IsRegistered() const { return m_Registered; }
    // key: the path after "archive:/" and any '/' that follow.
    void AddRedirect(const core::string& key, const core::string& target);
    ArchiveFileSystem* GetInnerHandler() { return m_Inner; }

    bool Open(FileEntryData&, FileOpenMode, uint32_t) override { return false; }
    bool Read(FileEntryData&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileEntryData&, uint64_t, void*, uint64_t*) override { return false; }
    bool Write(FileEntryData&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntryData&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileEntryData&) override { return false; }
    bool Seek(FileEntryData&, int64_t, FileSeekOrigin) override { return false; }
    uint64_t Position(FileEntryData&) override { return 0; }
    bool SetFileLength(FileEntryData&, uint64_t) override { return false; }
    uint64_t Size(FileEntryData&) override { return 0; }

    bool HandlesPath(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void Attach(FileEntryData& entry) override;
    const char* GetName() const override { return "ArchiveRedirect"; }
    bool IsDirectory(FileEntryData&) override { return false; }
    bool CreateAsDirectory(FileEntryData&) override { return false; }
    bool Delete(FileEntryData&, bool) override { return false; }
    bool Enumerate(FileEntryData&, dynamic_array<FileEntryInfo>&, bool, void*, uint32_t) override { return false; }
    bool Exists(FileEntryData&) override { return false; }

private:
    struct KeyHash
    {
        size_t operator()(const core::string& key) const;
    };
    using RedirectTable = std::unordered_map<core::string, core::string, KeyHash, std::equal_to<core::string>,
                                             stl_allocator<std::pair<const core::string, core::string>>>;

    core::string m_Mount;
    RedirectTable m_Redirects;
    ArchiveFileSystem* m_Inner;
    bool m_Registered;
};

// The process's one instance, made on first use; destroyed by DestroyAssetBundleFileSystem
// (the file system's shut-down calls it).
AssetBundleFileSystem* GetAssetBundleFileSystem();
void DestroyAssetBundleFileSystem();
