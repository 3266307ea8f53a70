#pragma once
// The handler of "mem:" paths: a tree of files and directories held in memory, each file a
// block storage. A path's key is the text after the prefix (wherever the prefix occurs), without
// leading '/' and one trailing '/', lower-cased: Mem:/A/File.txt and mem:/a/file.txt are one
// node, listed in the letter case first used. Every map access holds the handler's mutex; I/O on
// an open MemoryFile does not.
#include <map>
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Files/FileSystem.h"

class MultiBlocksMemoryFileData;

class MemoryFileSystem : public IFileForwardingHandler<FileSystemHandler>
{
public:
    // One trailing '/' of the prefix is dropped ("mem:/" is kept as "mem:").
    explicit MemoryFileSystem(const char* prefix);
    ~MemoryFileSystem() override;

    bool Open(FileEntryData& entry, FileOpenMode mode, uint32_t flags) override;
    bool Close(FileEntryData& entry) override;
    uint64_t Size(FileEntryData& entry) override;

    bool HandlesPath(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    const char* GetName() const override { return "Memory"; }
    bool GetParentPath(const char* path, core::string& outParent) override;
    const char* GetFileName(const char* path) override { return GetFileNameOfPath(path); }
    bool IsDirectory(FileEntryData& entry) override;
    bool IsFlagBit2Set(FileEntryData& entry) override;
    bool IsSymbolicLink(FileEntryData&) override { return false; }
    FileTime GetLastModificationTime(FileEntryData& entry) override;
    bool IsLocked(FileEntryData& entry) override;
    bool TestEntry(FileEntryData&, uint32_t) override { return false; }
    bool SetFlags(FileEntryData& entry, uint64_t mask, uint64_t value) override;
    bool CreateAsFile(FileEntryData& entry) override;
    bool CreateAsDirectory(FileEntryData& entry) override;
    bool Delete(FileEntryData& entry, bool recursive) override;
    bool DeleteRecursive(FileEntryData&) override { return false; }
    bool GetRealPath(const char*, FileEntryData&) override { return false; }
    bool Lock(FileEntryData& entry, FileLockMode mode) override;
    // The target shares the source's storage; the first open for writing of either clones it.
    bool Copy(FileEntryData& from, FileEntryData& to) override;
    bool Move(FileEntryData& from, FileEntryData& to) override;
    bool ExistsForReading(FileEntryData&, uint32_t) override { return false; }
    bool Enumerate(FileEntryData& entry, dynamic_array<FileEntryInfo>& out, bool recursive, void* context,
                   uint32_t filter) override;
    bool Touch(FileEntryData& entry) override;
    bool Exists(FileEntryData& entry) override;

    const core::string& GetPrefix() const { return m_Prefix; }
    // The key of a path (exposed for tests).
    core::string GetKey(const char* path) const;

private:
    enum : int32_t
    {
        kClosed = 8,
        kOpenForReading = 1,
        kOpenForWriting = 2,
    };
    struct Node
    {
        MultiBlocksMemoryFileData* storage;   // null for a directory
        FileTime time;
        int32_t state;
        uint64_t flags;
        bool copyOnWrite;
        core::string name;   // the relative path as first spelled, when it differs from the key
    };
    struct KeyLess
    {
        bool operator()(const core::string& a, const core::string& b) const;
    };
    using NodeMap = std::map<core::string, Node, KeyLess, stl_allocator<std::pair<const core::string, Node>>>;

    core::string RelativePath(const char* path) const;
    Node* FindNode(const char* path);
    Node* GetOrCreateNode(const char* path, bool asDirectory);
    void ReleaseNode(Node& node);

    core::string m_Prefix;
    Mutex m_Mutex;
    NodeMap m_Nodes;
};
