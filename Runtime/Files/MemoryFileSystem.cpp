/*
 * Holds a tree of files and directories in one ordered map from lower-cased relative paths to
 * nodes. A node with a storage is a file and one without is a directory. Operations that look up a
 * path lock m_Mutex first, and FindNode and GetOrCreateNode count on their caller for that. Open
 * hands out a MemoryFile with its own reference on the node's storage, so an open file keeps its
 * content when the node is deleted, and Close uses the reference count to decide whether the node
 * is closed. Copy shares one storage between two nodes until either is opened for writing.
 */
#include "Runtime/Files/MemoryFileSystem.h"

#include <cstring>
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/StringUtility.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/MemoryFile.h"

namespace
{
MemoryFile* MemoryEntryFile(FileEntryData& entry)
{
    // The cast holds for entries opened by this class, since Open stores a MemoryFile in them.
    return static_cast<MemoryFile*>(entry.m_File);
}

// True when key lies below directory (case-insensitive prefix followed by '/'), or directory is
// the root.
bool IsBelow(const core::string& key, const core::string& directory)
{
    if (directory.empty())
        return !key.empty();
    // The '/' right after the prefix is what separates a child from a neighbour: "dir/a" is below
    // "dir", while "dir-x/a" is not. The size test keeps that index inside the key.
    return key.size() > directory.size() && key[directory.size()] == '/' &&
           StrNICmp(key.c_str(), directory.c_str(), directory.size()) == 0;
}
}  // namespace

// Orders by bytes, and a key comes before the longer keys that begin with it, so a directory
// precedes its content. Since '-' is less than '/', "dir-x" sorts between "dir" and "dir/a";
// Delete allows for that.
bool MemoryFileSystem::KeyLess::operator()(const core::string& a, const core::string& b) const
{
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    const int order = std::memcmp(a.data(), b.data(), common);
    if (order != 0)
        return order < 0;
    return a.size() < b.size();
}

MemoryFileSystem::MemoryFileSystem(const char* prefix)
    : m_Nodes(KeyLess(), NodeMap::allocator_type(MemLabel::File))
{
    m_Prefix.assign(prefix, std::strlen(prefix));
    // The stored prefix has no trailing slash; Enumerate puts one back between the prefix and the
    // relative path.
    if (!m_Prefix.empty() && m_Prefix.back() == '/')
        m_Prefix.resize(m_Prefix.size() - 1);
    // The root is a node with an empty key and no storage, so looking up the bare prefix finds a
    // directory like any other.
    Node root{};
    root.state = kClosed;
    root.time.Clear();
    m_Nodes.emplace(core::string(), root);
}

MemoryFileSystem::~MemoryFileSystem()
{
    for (auto& pair : m_Nodes)
        ReleaseNode(pair.second);
}

// Gives back the node's reference on its storage. Erasing a node from the map does not do this, so
// it has to be called first unless the reference is passed on, as Move does.
void MemoryFileSystem::ReleaseNode(Node& node)
{
    if (node.storage != nullptr)
    {
        static_cast<MemoryFileData*>(node.storage)->Release();
        node.storage = nullptr;
    }
}

// Cuts the text up to and including the prefix, then all leading slashes and one trailing slash.
// With the prefix "mem:", "mem:/Data/A.txt" becomes "Data/A.txt". The spelling is kept; GetKey
// lowers it for the lookup.
core::string MemoryFileSystem::RelativePath(const char* path) const
{
    const char* rest = path;
    if (!m_Prefix.empty())
    {
        if (const char* found = std::strstr(path, m_Prefix.c_str()))
            rest = found + m_Prefix.size();
    }
    while (*rest == '/')
        ++rest;
    size_t length = std::strlen(rest);
    if (length > 0 && rest[length - 1] == '/')
        --length;
    return core::string(rest, length);
}

core::string MemoryFileSystem::GetKey(const char* path) const
{
    core::string key = RelativePath(path);
    ToLowerInPlace(key);
    return key;
}

MemoryFileSystem::Node* MemoryFileSystem::FindNode(const char* path)
{
    auto found = m_Nodes.find(GetKey(path));
    return found != m_Nodes.end() ? &found->second : nullptr;
}

// Returns a node that already exists whatever its kind, so asDirectory counts for new nodes only
// and callers have to check storage themselves. Parent directories are not created along the way.
MemoryFileSystem::Node* MemoryFileSystem::GetOrCreateNode(const char* path, bool asDirectory)
{
    const core::string relative = RelativePath(path);
    core::string key = relative;
    ToLowerInPlace(key);
    auto found = m_Nodes.find(key);
    if (found != m_Nodes.end())
        return &found->second;
    Node node{};
    node.storage = asDirectory ? nullptr : VEXRA_NEW(MultiBlocksMemoryFileData, MemLabel::File)(MemLabel::File, 8192);
    node.time.Clear();
    node.state = kClosed;
    node.flags = 0;
    node.copyOnWrite = false;
    // The original spelling is stored only when it differs from the key. An empty name therefore
    // means that the key is the spelling, which Move and Enumerate rely on.
    if (relative != key)
        node.name = relative;
    return &m_Nodes.emplace(key, node).first->second;
}

bool MemoryFileSystem::Open(FileEntryData& entry, FileOpenMode mode, uint32_t)
{
    MemoryFile* file = nullptr;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (mode == FileOpenMode::Read)
        {
            Node* node = FindNode(entry.m_Path);
            // One writer shuts out new readers, but any number of readers may share the storage,
            // each through its own MemoryFile.
            if (node == nullptr || node->state == kOpenForWriting)
                return false;
            node->state = kOpenForReading;
            // A directory reads as an empty file.
            file = VEXRA_NEW(MemoryFile, MemLabel::File)(MemLabel::File, node->storage, FileOpenMode::Read);
        }
        else if (mode == FileOpenMode::Write || mode == FileOpenMode::ReadWrite || mode == FileOpenMode::Append)
        {
            // A missing file is created here in all three writing modes. The storage test then
            // turns away an existing directory.
            Node* node = GetOrCreateNode(entry.m_Path, false);
            if (node->storage == nullptr || node->state == kOpenForWriting)
                return false;
            // The storage may be shared with a copied node, so the writer gets its own clone
            // first. Readers already open keep the old content through their own reference. The
            // other node's flag stays set, so its next opening for writing clones too.
            if (node->copyOnWrite)
            {
                MemoryFileData* clone = node->storage->Clone();
                if (clone == nullptr)
                    return false;
                ReleaseNode(*node);
                node->storage = static_cast<MultiBlocksMemoryFileData*>(clone);
                node->copyOnWrite = false;
            }
            node->state = kOpenForWriting;
            file = VEXRA_NEW(MemoryFile, MemLabel::File)(MemLabel::File, node->storage, mode);
            // Write empties the file and Append starts at its end, while ReadWrite keeps the
            // content and starts at 0.
            if (mode == FileOpenMode::Write)
                file->SetFileLength(0);
            else if (mode == FileOpenMode::Append && !file->Seek(0, FileSeekOrigin::End))
                file->Close();
        }
        else
            return false;
    }
    if (!file->IsOpen())
    {
        VEXRA_DELETE(file, MemLabel::File);
        entry.m_Error = FileError::Failed;
        return false;
    }
    // An entry that is opened again gives up its previous file. This runs after the lock block, as
    // Close locks m_Mutex itself. The new file already holds a reference on its storage, so Close
    // does not take that file's node for closed.
    if (entry.m_File != nullptr)
        Close(entry);
    entry.m_Owner = this;
    entry.m_Accessor = this;
    entry.m_File = file;
    return true;
}

bool MemoryFileSystem::Close(FileEntryData& entry)
{
    MemoryFile* file = MemoryEntryFile(entry);
    if (file != nullptr)
    {
        // The file has to go before the count is tested below, because deleting it drops its
        // reference on the storage. With one open file the count falls from 2 to 1, and 1 means
        // that only the node is left holding the storage.
        VEXRA_DELETE(file, MemLabel::File);
        entry.m_Error = FileError::None;
        entry.m_File = nullptr;
    }
    Mutex::AutoLock lock(m_Mutex);
    if (Node* node = FindNode(entry.m_Path))
    {
        if (node->storage == nullptr || static_cast<MemoryFileData*>(node->storage)->GetRefCount() == 1)
            node->state = kClosed;
    }
    return true;
}

uint64_t MemoryFileSystem::Size(FileEntryData& entry)
{
    // An open file answers from its own storage, so the result stays valid even if the node has
    // been deleted or moved since.
    if (MemoryFile* file = MemoryEntryFile(entry))
        return file->Size();
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNode(entry.m_Path);
    return node != nullptr && node->storage != nullptr ? node->storage->GetSize() : 0;
}

bool MemoryFileSystem::HandlesPath(const char* path)
{
    // Accepts the prefix anywhere in the path, as RelativePath does, whereas IsAbsolutePath wants
    // it at the start.
    return path != nullptr && std::strstr(path, m_Prefix.c_str()) != nullptr;
}

core::string MemoryFileSystem::ToAbsolutePath(const char* path)
{
    return AppendPathName(m_Prefix, core::string(path, std::strlen(path)));
}

bool MemoryFileSystem::IsAbsolutePath(const char* path)
{
    return path != nullptr && std::strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

bool MemoryFileSystem::GetParentPath(const char* path, core::string& outParent)
{
    // The parent path is written in either case; the result tells whether a node exists for it.
    outParent = DeleteLastPathNameComponent(core::string(path, std::strlen(path)));
    Mutex::AutoLock lock(m_Mutex);
    return FindNode(outParent.c_str()) != nullptr;
}

bool MemoryFileSystem::IsDirectory(FileEntryData& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNode(entry.m_Path);
    return node != nullptr && node->storage == nullptr;
}

bool MemoryFileSystem::IsFlagBit2Set(FileEntryData& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNode(entry.m_Path);
    return node != nullptr && (node->flags & kFileFlagBit2) != 0;
}

FileTime MemoryFileSystem::GetLastModificationTime(FileEntryData& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNode(entry.m_Path);
    // A path without a node gives a cleared time, with no other sign of failure.
    FileTime time;
    time.Clear();
    return node != nullptr ? node->time : time;
}

bool MemoryFileSystem::IsLocked(FileEntryData& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNode(entry.m_Path);
    return node != nullptr && node->storage != nullptr && node->state == kOpenForWriting;
}

bool MemoryFileSystem::SetFlags(FileEntryData& entry, uint64_t mask, uint64_t value)
{
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNode(entry.m_Path);
    if (node == nullptr)
        return false;
    // Bits outside the mask are kept and the bits of value are added: flags 6 with mask 4 and
    // value 0 give 2.
    node->flags = value | (node->flags & ~mask);
    return true;
}

bool MemoryFileSystem::CreateAsFile(FileEntryData& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    // An existing node of either kind makes this fail, whereas Open for writing would reuse an
    // existing file.
    if (FindNode(entry.m_Path) != nullptr)
        return false;
    return GetOrCreateNode(entry.m_Path, false) != nullptr;
}

bool MemoryFileSystem::CreateAsDirectory(FileEntryData& entry)
{
    const char* path = entry.m_Path;
    if (path[0] == '/' && path[1] != '/')
        ++path;
    Mutex::AutoLock lock(m_Mutex);
    if (FindNode(path) != nullptr)
        return false;
    return GetOrCreateNode(path, true) != nullptr;
}

bool MemoryFileSystem::Delete(FileEntryData& entry, bool recursive)
{
    Mutex::AutoLock lock(m_Mutex);
    const core::string key = GetKey(entry.m_Path);
    // The root cannot be deleted; lookups of the bare prefix depend on it.
    if (key.empty())
        return false;
    auto found = m_Nodes.find(key);
    if (found == m_Nodes.end())
        return false;
    if (found->second.storage != nullptr)
    {
        // Drops the node's reference only. A MemoryFile still open on this storage keeps reading
        // and writing it until it is closed.
        ReleaseNode(found->second);
        m_Nodes.erase(found);
        return true;
    }
    // Children follow the directory in key order; a longer name that merely begins the same
    // ("dir-x" after "dir") is passed over.
    auto next = std::next(found);
    // The first pass only looks, so a refused call has deleted nothing. It covers the run of keys
    // that begin with the directory's key: for "dir" it passes "dir-x" and stops the call at
    // "dir/a" unless recursive is set.
    for (auto it = next; it != m_Nodes.end() && it->first.size() >= key.size() &&
                         std::memcmp(it->first.data(), key.data(), key.size()) == 0;
         ++it)
    {
        if (it->first.size() > key.size() && it->first[key.size()] == '/' && !recursive)
            return false;
    }
    // The second pass deletes the content and steps over names such as "dir-x". Erasing from the
    // map leaves the other iterators valid, so found can still be erased last.
    for (auto it = next; it != m_Nodes.end() && it->first.size() >= key.size() &&
                         std::memcmp(it->first.data(), key.data(), key.size()) == 0;)
    {
        if (it->first.size() > key.size() && it->first[key.size()] == '/')
        {
            ReleaseNode(it->second);
            it = m_Nodes.erase(it);
        }
        else
            ++it;
    }
    m_Nodes.erase(found);
    return true;
}

bool MemoryFileSystem::Lock(FileEntryData&, FileLockMode)
{
    Mutex::AutoLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::Touch(FileEntryData&)
{
    Mutex::AutoLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::Copy(FileEntryData& from, FileEntryData& to)
{
    Mutex::AutoLock lock(m_Mutex);
    Node* source = FindNode(from.m_Path);
    // Directories are not copied, and neither is a file that is being written, as the writer would
    // go on changing the shared storage.
    if (source == nullptr || source->storage == nullptr || source->state == kOpenForWriting)
        return false;
    Node* target = GetOrCreateNode(to.m_Path, false);
    // The map does not move its nodes: source stays valid across the insertion.
    if (target == source)
        return true;
    // If the target already shares this storage from an earlier copy, the count goes from 2 to 1
    // and back to 2. The source's reference keeps the storage alive in between.
    ReleaseNode(*target);
    target->storage = source->storage;
    static_cast<MemoryFileData*>(target->storage)->Retain();
    // Both nodes are marked, because a write through either one would otherwise show up in the
    // other.
    target->copyOnWrite = true;
    source->copyOnWrite = true;
    return true;
}

bool MemoryFileSystem::Move(FileEntryData& from, FileEntryData& to)
{
    Mutex::AutoLock lock(m_Mutex);
    const core::string fromKey = GetKey(from.m_Path);
    if (fromKey.empty())
        return false;
    Node* target = FindNode(to.m_Path);
    // An existing directory cannot be the target, while an existing file is replaced.
    if (target != nullptr && target->storage == nullptr)
        return false;
    Node* source = FindNode(from.m_Path);
    if (source == nullptr || target == source)
        return false;
    if (target != nullptr && target->state == kOpenForWriting)
        return false;

    // What moves: the node itself, and for a directory every node below it.
    struct Moving
    {
        core::string key;
        core::string relative;   // below the moved directory, with its leading '/'
    };
    // Keys are collected as copies first, because the moving loop erases and inserts nodes and
    // would otherwise change the map it is walking.
    std::vector<Moving> moving;
    moving.push_back(Moving{fromKey, core::string()});
    if (source->storage == nullptr)
    {
        for (auto it = m_Nodes.upper_bound(fromKey); it != m_Nodes.end() && IsBelow(it->first, fromKey); ++it)
        {
            const core::string& spelled = it->second.name.empty() ? it->first : it->second.name;
            // Takes the part after the directory from the original spelling, so that case survives
            // the move: with "Data" moved to "New", "Data/Sub/A.txt" leaves "/Sub/A.txt" and ends
            // as "New/Sub/A.txt".
            moving.push_back(Moving{it->first, spelled.substr(fromKey.size())});
        }
    }
    // Looks for open writers before anything is changed, so that a refused move leaves the map as
    // it was.
    for (const Moving& item : moving)
    {
        const Node& node = m_Nodes.find(item.key)->second;
        if (node.storage != nullptr && node.state == kOpenForWriting)
            return false;
    }
    const core::string toPath = RelativePath(to.m_Path);
    for (const Moving& item : moving)
    {
        auto sourceIt = m_Nodes.find(item.key);
        // The copied node carries the storage reference to the destination. No ReleaseNode before
        // the erase, as that would give the reference away.
        Node taken = sourceIt->second;
        m_Nodes.erase(sourceIt);
        core::string newPath = toPath;
        newPath.append(item.relative.data(), item.relative.size());
        // Looked up again for each item, since only the top target was checked above. An existing
        // node gives up its storage before it receives the moved one.
        Node* destination = FindNode(newPath.c_str());
        if (destination != nullptr)
        {
            ReleaseNode(*destination);
            destination->copyOnWrite = false;
        }
        else
            destination = GetOrCreateNode(newPath.c_str(), true);
        destination->storage = taken.storage;
        destination->time = taken.time;
        destination->flags = taken.flags;
        destination->copyOnWrite = taken.copyOnWrite;
        destination->state = kClosed;
    }
    return true;
}

bool MemoryFileSystem::Enumerate(FileEntryData& entry, dynamic_array<FileEntryInfo>& out, bool recursive, void*,
                                 uint32_t filter)
{
    Mutex::AutoLock lock(m_Mutex);
    const core::string key = GetKey(entry.m_Path);
    auto it = m_Nodes.find(key);
    if (it == m_Nodes.end())
        return false;
    // The results follow the form of the request: a path that begins with the prefix gets prefixed
    // paths back, another gets relative ones.
    const bool prefixed = IsAbsolutePath(entry.m_Path);
    for (++it; it != m_Nodes.end() && IsBelow(it->first, key); ++it)
    {
        // Points past the directory and its slash. For "dir", the key "dir/a/b" leaves "a/b",
        // whose slash shows that it lies deeper, so a listing that is not recursive skips it. The
        // root has no slash to skip.
        const size_t start = key.empty() ? 0 : key.size() + 1;
        if (!recursive && std::strchr(it->first.c_str() + start, '/') != nullptr)
            continue;
        const core::string& spelled = it->second.name.empty() ? it->first : it->second.name;
        core::string path;
        if (prefixed)
        {
            path = m_Prefix;
            path.push_back('/');
        }
        path.append(spelled.data(), spelled.size());
        // The record is filled in place at the end of the list, because the filter needs a
        // complete record, and is taken off again if rejected. The reference is not to be used
        // after pop_back.
        FileEntryInfo& record = *out.grow_by(1);
        SetFileEntryInfo(record, path.data(), path.size());
        record.isDirectory = it->second.storage == nullptr;
        record.modificationTime = it->second.time;
        if (IsFilteredOut(record, filter))
            out.pop_back();
    }
    return true;
}

bool MemoryFileSystem::Exists(FileEntryData& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    return FindNode(entry.m_Path) != nullptr;
}
