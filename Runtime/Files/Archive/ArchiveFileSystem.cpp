/*
 * Maps path names to nodes inside mounted archives and opens those nodes as read-only byte ranges
 * of the archive file. MountArchive parses an archive through a reader, and AddArchive files
 * pointers to its nodes in one sorted table. Lookups shorten the path with GetRelativePath and
 * search that table through FindNode, which Open, Size, Exists and IsDirectory share. An
 * ArchiveReadFile copies the node's offset and size and holds its own reference to the reader, so
 * reading needs neither the table nor the mutex. Enumerate walks the sorted table and depends on
 * the order that KeyLess defines.
 */
#include "Runtime/Files/Archive/ArchiveFileSystem.h"

#include <cstring>
#include <xxhash.h>
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"

namespace
{
constexpr uint32_t kKeySeed = 0x8F37154B;

bool StartsWith(const char* text, const core::string& prefix)
{
    return std::strncmp(text, prefix.c_str(), prefix.size()) == 0;
}

ArchiveReadFile* ArchiveEntryFile(FileEntryData& entry)
{
    return static_cast<ArchiveReadFile*>(entry.m_File);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// ArchiveReadFile

ArchiveReadFile::ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode* node)
    : m_Reader(reader), m_NodeOffset(node->offset), m_NodeSize(node->size), m_Position(0)
{
    // Keeps the reader alive even if its archive is removed while the file is open. The creator
    // must already have called AcquireFile, because Close ends that claim with ReleaseFile.
    m_Reader->Retain();
}

ArchiveReadFile::~ArchiveReadFile()
{
    Close();
}

bool ArchiveReadFile::Close()
{
    // The null check makes a second call harmless, as when the destructor runs after an explicit
    // Close.
    if (m_Reader != nullptr)
    {
        m_Reader->ReleaseFile();
        m_Reader->Release();
        m_Reader = nullptr;
    }
    return true;
}

uint64_t ArchiveReadFile::Size()
{
    return m_NodeSize;
}

bool ArchiveReadFile::Read(uint64_t position, uint64_t size, void* buffer, uint64_t* outRead)
{
    if (outRead != nullptr)
        *outRead = 0;
    if (m_Reader == nullptr || position > m_NodeSize)
        return false;
    // Clamps the request to the node's end: at position 90 of a 100-byte node, a request for 20
    // yields 10. Subtracting after the check above avoids the overflow that position + size could
    // cause.
    const uint64_t amount = size < m_NodeSize - position ? size : m_NodeSize - position;
    if (amount == 0)
    {
        m_Position = position;
        return true;
    }
    uint64_t count = 0;
    const bool ok = m_Reader->Read(m_NodeOffset + position, amount, buffer, &count);
    m_Position = ok ? position + count : position;
    if (outRead != nullptr)
        *outRead = ok ? count : 0;
    return ok;
}

bool ArchiveReadFile::Seek(int64_t offset, FileSeekOrigin origin)
{
    int64_t target;
    const int64_t size = static_cast<int64_t>(m_NodeSize);
    // From the end the offset counts backwards: in a 100-byte node, 10 leads to 90, while 0 leads
    // to 100 and is refused below.
    if (origin == FileSeekOrigin::End)
        target = size - offset;
    else if (origin == FileSeekOrigin::Current)
        target = static_cast<int64_t>(m_Position) + offset;
    else
        target = offset;
    if (target < 0 || target >= size)
        return false;
    m_Position = static_cast<uint64_t>(target);
    return true;
}

// ---------------------------------------------------------------------------------------------
// ArchiveFileSystem

bool ArchiveFileSystem::KeyLess::operator()(const core::string& a, const core::string& b) const
{
    // Orders by bytes, and a key that is the start of another comes first: "a" sorts before "a/b".
    // Enumerate relies on this to meet a folder ahead of its contents.
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    const int order = std::memcmp(a.data(), b.data(), common);
    return order != 0 ? order < 0 : a.size() < b.size();
}

size_t ArchiveFileSystem::KeyHash::operator()(const core::string& key) const
{
    return XXH32(key.data(), key.size(), kKeySeed);
}

ArchiveFileSystem::ArchiveFileSystem(const core::string& mountPoint)
    : m_MountPoint(mountPoint), m_Archives(MemLabel::File), m_Mounted(32, KeyHash(), std::equal_to<core::string>(), MountedTable::allocator_type(MemLabel::File)),
      m_Nodes(KeyLess(), NodeTable::allocator_type(MemLabel::File))
{
    // "data/" is kept as "data" and "/" as the empty string; GetRelativePath drops the separator
    // in a step of its own.
    if (!m_MountPoint.empty() && m_MountPoint.back() == '/')
        m_MountPoint.resize(m_MountPoint.size() - 1);
}

ArchiveFileSystem::~ArchiveFileSystem()
{
    // Only readers from MountArchive are in this table; one passed straight to AddArchive still
    // belongs to its adder.
    for (auto& pair : m_Mounted)
        pair.second->Release();
}

// Strips trailing slashes, then the last component, then the slashes before it: "a//b/" gives "a",
// "/a" gives "/", and "a" or "/" gives the empty string.
core::string ArchiveFileSystem::ParentOf(const core::string& path)
{
    size_t end = path.size();
    while (end > 0 && path[end - 1] == '/')
        --end;
    while (end > 0 && path[end - 1] != '/')
        --end;
    if (end == 0)
        return core::string();
    while (end > 0 && path[end - 1] == '/')
        --end;
    if (end == 0)
        return core::string("/");
    return core::string(path.data(), end);
}

bool ArchiveFileSystem::MountArchive(const core::string& archivePath, const char* namePrefix)
{
    // "" and "<>" are the empty and deleted marks of the table's contract: never archive paths.
    if (archivePath.empty() || archivePath == "<>")
        return false;
    ArchiveStorageReader* reader = VEXRA_NEW(ArchiveStorageReader, MemLabel::File)(MemLabel::File);
    FileEntryData entry(archivePath);
    if (reader->Initialize(entry, 0) != kArchiveParseDone)
    {
        reader->Release();
        return false;
    }
    // A stream archive names its nodes at the start of its data.
    reader->DiscoverDirectoryByReading();
    reader->SetNamePrefix(core::string(namePrefix != nullptr ? namePrefix : ""));
    {
        Mutex::AutoLock lock(m_Mutex);
        // The parse ran without the mutex, so another thread may have mounted the same path
        // meanwhile; the insertion itself decides. On success the table takes over the reference
        // from creation.
        if (!m_Mounted.emplace(archivePath, reader).second)
        {
            lock.AutoUnlock();
            reader->ReleaseFile();
            reader->Release();
            return false;
        }
        // The folder must be set before AddArchive puts the reader in m_Archives, where path
        // lookups use it.
        reader->SetArchiveFolder(ParentOf(archivePath));
        AddArchive(reader);
    }
    reader->ReleaseFile();
    return true;
}

bool ArchiveFileSystem::AddArchive(ArchiveStorageReader* reader)
{
    Mutex::AutoLock lock(m_Mutex);
    m_Archives.push_back(reader);
    const core::string& prefix = reader->GetNamePrefix();
    for (const ArchiveNode& node : reader->GetNodes())
    {
        core::string key = prefix;
        key.append(node.path.data(), node.path.size());
        // The entry points into the reader's own node array, so that array must not change while
        // the reader is registered.
        m_Nodes[key] = NodeRef{reader, &node};
    }
    return true;
}

bool ArchiveFileSystem::RemoveArchive(ArchiveStorageReader* reader)
{
    Mutex::AutoLock lock(m_Mutex);
    for (size_t i = 0; i < m_Archives.size(); ++i)
    {
        if (m_Archives[i] != reader)
            continue;
        const core::string& prefix = reader->GetNamePrefix();
        for (const ArchiveNode& node : reader->GetNodes())
        {
            core::string key = prefix;
            key.append(node.path.data(), node.path.size());
            m_Nodes.erase(key);
        }
        m_Archives.erase(m_Archives.begin() + i);
        break;
    }
    return true;
}

bool ArchiveFileSystem::HasArchives()
{
    Mutex::AutoLock lock(m_Mutex);
    return !m_Archives.empty();
}

bool ArchiveFileSystem::BeginsWithFolder(const char* path, const core::string& folder) const
{
    return StartsWith(path, folder);
}

// Tries the mount point first, then the archive folders in the order they were added. With mount
// point "data", "data/x/y" becomes "x/y"; a path under none of them is kept whole apart from one
// leading slash.
core::string ArchiveFileSystem::GetRelativePath(const char* path)
{
    Mutex::AutoLock lock(m_Mutex);
    const char* rest = path;
    if (StartsWith(path, m_MountPoint))
        rest = path + m_MountPoint.size();
    else
    {
        for (ArchiveStorageReader* reader : m_Archives)
        {
            if (BeginsWithFolder(path, reader->GetArchiveFolder()))
            {
                rest = path + reader->GetArchiveFolder().size();
                break;
            }
        }
    }
    if (*rest == '/')
        ++rest;
    return core::string(rest, std::strlen(rest));
}

bool ArchiveFileSystem::FindNode(const char* path, ArchiveStorageReader** outReader, const ArchiveNode** outNode)
{
    Mutex::AutoLock lock(m_Mutex);
    auto found = m_Nodes.find(GetRelativePath(path));
    if (found == m_Nodes.end())
    {
        *outReader = nullptr;
        *outNode = nullptr;
        return false;
    }
    *outReader = found->second.reader;
    *outNode = found->second.node;
    return true;
}

bool ArchiveFileSystem::Open(FileEntryData& entry, FileOpenMode mode, uint32_t)
{
    if (mode != FileOpenMode::Read)
        return false;
    ArchiveStorageReader* reader;
    const ArchiveNode* node;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (!FindNode(entry.m_Path, &reader, &node))
            return false;
        // Taken while the mutex is still held, so that the reader outlives a removal of its
        // archive by another thread.
        reader->Retain();
    }
    // The archive file is opened outside the handler's mutex: opening it may itself ask this
    // handler (the player data archive lies below its own mount point).
    if (!reader->AcquireFile())
    {
        reader->Release();
        return false;
    }
    // The claim from AcquireFile passes to the new file, whose Close ends it. The file adds its
    // own reference, so the temporary one can go.
    ArchiveReadFile* file = VEXRA_NEW(ArchiveReadFile, MemLabel::File)(reader, node);
    reader->Release();
    // An earlier file of the entry is closed only now, so a failed open leaves the entry as it
    // was.
    if (entry.m_File != nullptr)
        Close(entry);
    entry.m_Owner = this;
    entry.m_Accessor = this;
    entry.m_File = file;
    return true;
}

bool ArchiveFileSystem::Close(FileEntryData& entry)
{
    ArchiveReadFile* file = ArchiveEntryFile(entry);
    if (file == nullptr)
        return false;
    VEXRA_DELETE(file, MemLabel::File);
    entry.m_File = nullptr;
    entry.m_Error = FileError::None;
    return true;
}

uint64_t ArchiveFileSystem::Size(FileEntryData& entry)
{
    // An open file answers from its own copy of the size. Otherwise 0 stands both for an empty
    // node and for a path that is not found.
    if (ArchiveReadFile* file = ArchiveEntryFile(entry))
        return file->Size();
    ArchiveStorageReader* reader;
    const ArchiveNode* node;
    return FindNode(entry.m_Path, &reader, &node) ? node->size : 0;
}

bool ArchiveFileSystem::HandlesPath(const char* path)
{
    Mutex::AutoLock lock(m_Mutex);
    if (std::strstr(path, m_MountPoint.c_str()) != nullptr)
        return true;
    for (ArchiveStorageReader* reader : m_Archives)
    {
        if (std::strstr(path, reader->GetArchiveFolder().c_str()) != nullptr)
            return true;
    }
    return false;
}

core::string ArchiveFileSystem::ToAbsolutePath(const char* path)
{
    return AppendPathName(m_MountPoint, core::string(path, std::strlen(path)));
}

bool ArchiveFileSystem::IsAbsolutePath(const char* path)
{
    Mutex::AutoLock lock(m_Mutex);
    if (StartsWith(path, m_MountPoint))
        return true;
    for (ArchiveStorageReader* reader : m_Archives)
    {
        if (StartsWith(path, reader->GetArchiveFolder()))
            return true;
    }
    return false;
}

bool ArchiveFileSystem::GetParentPath(const char* path, core::string& outParent)
{
    // outParent is filled whatever the result; the return value tells whether that parent is
    // itself a registered node.
    outParent = ParentOf(core::string(path, std::strlen(path)));
    Mutex::AutoLock lock(m_Mutex);
    return m_Nodes.find(GetRelativePath(outParent.c_str())) != m_Nodes.end();
}

bool ArchiveFileSystem::IsDirectory(FileEntryData& entry)
{
    ArchiveStorageReader* reader;
    const ArchiveNode* node;
    return FindNode(entry.m_Path, &reader, &node) && (node->flags & kArchiveNodeDirectory) != 0;
}

bool ArchiveFileSystem::Exists(FileEntryData& entry)
{
    ArchiveStorageReader* reader;
    const ArchiveNode* node;
    return FindNode(entry.m_Path, &reader, &node);
}

bool ArchiveFileSystem::Enumerate(FileEntryData& entry, dynamic_array<FileEntryInfo>& out, bool recursive, void*,
                                  uint32_t filter)
{
    core::string relative = GetRelativePath(entry.m_Path);
    if (!relative.empty() && relative.back() == '/')
        relative.resize(relative.size() - 1);
    // An absolute path gets results that start with the reader's archive folder; a relative one
    // gets bare keys.
    const bool prefixed = IsAbsolutePath(entry.m_Path);
    Mutex::AutoLock lock(m_Mutex);
    NodeTable::iterator it;
    if (relative.empty())
        it = m_Nodes.begin();
    else
    {
        // A named folder must have a node of its own; stepping past it keeps the folder out of its
        // own listing.
        it = m_Nodes.find(relative);
        if (it == m_Nodes.end())
            return false;
        ++it;
    }
    for (; it != m_Nodes.end(); ++it)
    {
        const core::string& key = it->first;
        if (!relative.empty() && (key.size() < relative.size() || std::memcmp(key.data(), relative.data(), relative.size()) != 0))
            break;
        size_t rest = 0;
        if (!relative.empty())
        {
            // Names that merely begin alike can sit among the folder's contents: for "a", the key
            // "a-b" sorts before "a/c" because '-' is less than '/'. It is skipped without ending
            // the walk.
            if (key.size() == relative.size() || key[relative.size()] != '/')
                continue;
            rest = relative.size() + 1;
        }
        // A slash after the folder's own means a deeper level: listing "a" without recursion keeps
        // "a/b" and passes over "a/b/c".
        if (!recursive && std::strchr(key.c_str() + rest, '/') != nullptr)
            continue;
        core::string path;
        if (prefixed)
        {
            path = it->second.reader->GetArchiveFolder();
            path.push_back('/');
        }
        path.append(key.data(), key.size());
        // Built in place at the end of the output and taken off again if rejected, since the
        // filter looks at the finished record.
        FileEntryInfo& record = *out.grow_by(1);
        SetFileEntryInfo(record, path.data(), path.size());
        record.isDirectory = (it->second.node->flags & kArchiveNodeDirectory) != 0;
        if (IsFilteredOut(record, filter))
            out.pop_back();
    }
    return true;
}
