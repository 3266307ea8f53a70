#pragma once
// Serves the nodes of mounted archives as read-only files. A path is taken relative to the
// handler's mount point, or to the folder of one of its archive files (that prefix and one '/'
// are dropped), and the rest is looked up among the node keys (name prefix + node path) of the
// mounted archives; the later of two archives registering one key serves it. Every table access
// holds the handler's recursive mutex; reads of an open ArchiveReadFile go to the reader.
#include <map>
#include <unordered_map>
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Files/FileSystem.h"

class ArchiveStorageReader;
struct ArchiveNode;

// One open node of an archive.
class ArchiveReadFile : public IFile
{
public:
    ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode* node);
    ~ArchiveReadFile() override;

    using IFile::Read;
    bool IsOpen() override { return m_Reader != nullptr; }
    bool Close() override;
    bool Read(uint64_t position, uint64_t size, void* buffer, uint64_t* outRead) override;
    bool Write(uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(uint64_t, const void*, uint64_t*) override { return false; }
    // A target at or beyond the node's size fails.
    bool Seek(int64_t offset, FileSeekOrigin origin) override;
    uint64_t Position() override { return m_Position; }
    bool SetFileLength(uint64_t) override { return false; }
    uint64_t Size() override;

private:
    ArchiveStorageReader* m_Reader;
    uint64_t m_NodeOffset;
    uint64_t m_NodeSize;
    uint64_t m_Position;
};

class ArchiveFileSystem : public IFileForwardingHandler<FileSystemHandler>
{
public:
    // One trailing '/' of the mount point is dropped.
    explicit ArchiveFileSystem(const core::string& mountPoint);
    ~ArchiveFileSystem() override;

    // Opens the archive file and registers its nodes under namePrefix (none: ""). False when it
    // cannot be read or the path is mounted already.
    bool MountArchive(const core::string& archivePath, const char* namePrefix);
    // Registers the reader's nodes; the adder keeps its reference and removes it before release.
    bool AddArchive(ArchiveStorageReader* reader);
    bool RemoveArchive(ArchiveStorageReader* reader);
    bool HasArchives();
    core::string GetRelativePath(const char* path);
    // The reader and node for the path; false when none.
    bool FindNode(const char* path, ArchiveStorageReader** outReader, const ArchiveNode** outNode);

    bool Open(FileEntryData& entry, FileOpenMode mode, uint32_t flags) override;
    bool Close(FileEntryData& entry) override;
    uint64_t Size(FileEntryData& entry) override;

    bool HandlesPath(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    const char* GetName() const override { return "Archive"; }
    bool GetParentPath(const char* path, core::string& outParent) override;
    const char* GetFileName(const char* path) override { return path; }
    bool IsDirectory(FileEntryData& entry) override;
    FileTime GetLastModificationTime(FileEntryData&) override
    {
        FileTime time;
        time.Clear();
        return time;
    }
    bool IsFlagBit2Set(FileEntryData&) override { return false; }
    bool IsSymbolicLink(FileEntryData&) override { return false; }
    bool IsLocked(FileEntryData&) override { return false; }
    bool SetFlags(FileEntryData&, uint64_t, uint64_t) override { return false; }
    bool CreateAsFile(FileEntryData&) override { return false; }
    bool CreateAsDirectory(FileEntryData&) override { return false; }
    bool Delete(FileEntryData&, bool) override { return false; }
    bool DeleteRecursive(FileEntryData&) override { return false; }
    bool GetRealPath(const char*, FileEntryData&) override { return false; }
    bool Lock(FileEntryData&, FileLockMode) override { return false; }
    bool Copy(FileEntryData&, FileEntryData&) override { return false; }
    bool ExistsForReading(FileEntryData&, uint32_t) override { return false; }
    bool Touch(FileEntryData&) override { return false; }
    bool Enumerate(FileEntryData& entry, dynamic_array<FileEntryInfo>& out, bool recursive, void* context,
                   uint32_t filter) override;
    bool Exists(FileEntryData& entry) override;

    const core::string& GetMountPoint() const { return m_MountPoint; }

private:
    struct NodeRef
    {
        ArchiveStorageReader* reader;
        const ArchiveNode* node;
    };
    struct KeyLess
    {
        bool operator()(const core::string& a, const core::string& b) const;
    };
    struct KeyHash
    {
        size_t operator()(const core::string& key) const;
    };
    using NodeTable = std::map<core::string, NodeRef, KeyLess, stl_allocator<std::pair<const core::string, NodeRef>>>;
    using MountedTable = std::unordered_map<core::string, ArchiveStorageReader*, KeyHash, std::equal_to<core::string>,
                                            stl_allocator<std::pair<const core::string, ArchiveStorageReader*>>>;

    // The path without its last component ("/" when only the root remains).
    static core::string ParentOf(const core::string& path);
    bool BeginsWithFolder(const char* path, const core::string& folder) const;

    core::string m_MountPoint;
    dynamic_array<ArchiveStorageReader*> m_Archives;
    MountedTable m_Mounted;
    NodeTable m_Nodes;
    Mutex m_Mutex;
};
