/*
 * Serves paths under the "archive:/" mount by passing them on to other handlers. Attach first
 * looks the path up in the redirect table and lets the file system choose a handler for the
 * target; otherwise the entry goes to the inner archive file system, or to the local one while no
 * archive was ever mounted. MountArchive creates the inner system and registers this object on
 * demand, and UnmountArchive takes the registration back once neither archives nor redirects
 * remain.
 */
#include "Runtime/Files/Archive/AssetBundleFileSystem.h"

#include <cstring>
#include <xxhash.h>
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/LocalFileSystem.h"

namespace
{
constexpr char kMount[] = "archive:/";
// Leaves out the terminating zero, so comparisons cover just the 9 characters of the prefix.
constexpr size_t kMountLength = sizeof(kMount) - 1;
constinit AssetBundleFileSystem* g_AssetBundleFileSystem = nullptr;
}  // namespace

// Hashes the raw bytes, so a key has to be spelled as Attach looks it up: without the mount prefix
// or leading slashes.
size_t AssetBundleFileSystem::KeyHash::operator()(const core::string& key) const
{
    return XXH32(key.data(), key.size(), 0x8F37154B);
}

AssetBundleFileSystem::AssetBundleFileSystem()
    : m_Mount(kMount), m_Redirects(32, KeyHash(), std::equal_to<core::string>(), RedirectTable::allocator_type(MemLabel::File)),
      m_Inner(nullptr), m_Registered(false)
{
}

AssetBundleFileSystem::~AssetBundleFileSystem()
{
    // Unmounts before the inner system goes, so the file system keeps no pointer to a handler
    // being destroyed.
    if (m_Registered && GetFileSystem() != nullptr)
        GetFileSystem()->Unmount(this);
    if (m_Inner != nullptr)
        VEXRA_DELETE(m_Inner, MemLabel::File);
}

bool AssetBundleFileSystem::MountArchive(ArchiveStorageReader* reader)
{
    Register();
    if (m_Inner == nullptr)
        m_Inner = VEXRA_NEW(ArchiveFileSystem, MemLabel::File)(m_Mount);
    return m_Inner->AddArchive(reader);
}

void AssetBundleFileSystem::UnmountArchive(ArchiveStorageReader* reader)
{
    if (m_Inner == nullptr)
        return;
    m_Inner->RemoveArchive(reader);
    UnregisterIfUnused();
}

void AssetBundleFileSystem::Register()
{
    // Without a file system nothing is marked as registered, so the next MountArchive tries again.
    if (m_Registered || GetFileSystem() == nullptr)
        return;
    GetFileSystem()->Mount(this);
    m_Registered = true;
}

void AssetBundleFileSystem::UnregisterIfUnused()
{
    if (m_Registered && m_Redirects.empty() && m_Inner != nullptr && !m_Inner->HasArchives())
    {
        if (GetFileSystem() != nullptr)
            GetFileSystem()->Unmount(this);
        m_Registered = false;
    }
}

void AssetBundleFileSystem::AddRedirect(const core::string& key, const core::string& target)
{
    if (key.empty() || key == "<>")
        return;
    // Adding a key again replaces its target.
    m_Redirects[key] = target;
}

bool AssetBundleFileSystem::HandlesPath(const char* path)
{
    return std::strncmp(path, kMount, kMountLength) == 0;
}

core::string AssetBundleFileSystem::ToAbsolutePath(const char* path)
{
    if (IsAbsolutePath(path))
        return core::string(path, std::strlen(path));
    return AppendPathName(m_Mount, core::string(path, std::strlen(path)));
}

bool AssetBundleFileSystem::IsAbsolutePath(const char* path)
{
    return std::strncmp(path, kMount, kMountLength) == 0;
}

void AssetBundleFileSystem::Attach(FileEntryData& entry)
{
    const char* key = entry.m_Path;
    if (std::strncmp(key, kMount, kMountLength) == 0)
    {
        key += kMountLength;
        while (*key == '/')
            ++key;
    }
    if (!m_Redirects.empty())
    {
        auto found = m_Redirects.find(core::string(key, std::strlen(key)));
        if (found != m_Redirects.end())
        {
            // The target is served by whichever handler the file system picks for it; a target
            // that leads back here is not followed again.
            core::string target = found->second;
            const size_t length = target.size() < kMaxFilePathLength ? target.size() : size_t(kMaxFilePathLength);
            // The entry must carry the target before the handler is chosen and attached. This
            // overwrites the text key points into, so key is not usable from here on. If no other
            // handler takes the target, the code below attaches the entry with the new path.
            std::memcpy(entry.m_Path, target.data(), length);
            entry.m_Path[length] = 0;
            FileSystemHandler* handler = GetFileSystem() != nullptr ? GetFileSystem()->GetHandler(entry.m_Path) : nullptr;
            if (handler != nullptr && handler != this)
            {
                handler->Attach(entry);
                return;
            }
        }
    }
    FileSystemHandler* handler = m_Inner;
    if (handler == nullptr)
        handler = GetLocalFileSystem();
    if (handler != nullptr)
        handler->Attach(entry);
}

AssetBundleFileSystem* GetAssetBundleFileSystem()
{
    if (g_AssetBundleFileSystem == nullptr)
        g_AssetBundleFileSystem = VEXRA_NEW(AssetBundleFileSystem, MemLabel::File)();
    return g_AssetBundleFileSystem;
}

void DestroyAssetBundleFileSystem()
{
    AssetBundleFileSystem* instance = g_AssetBundleFileSystem;
    // Cleared before the delete, so nothing can fetch the instance while it is being destroyed. A
    // later GetAssetBundleFileSystem creates a new one without redirects or archives.
    g_AssetBundleFileSystem = nullptr;
    if (instance != nullptr)
        VEXRA_DELETE(instance, MemLabel::File);
}
