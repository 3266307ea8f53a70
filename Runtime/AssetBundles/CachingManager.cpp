#include "Runtime/AssetBundles/CachingManager.h"

#include <cstring>

#include "Runtime/Core/Containers/StringUtility.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/SHA1Digest.h"
#include "Runtime/Files/DirectoryUtility.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Platform/PlatformFolders.h"

void CachingManager::MarkBundleInUse(const core::string& path)
{
    Mutex::AutoLock lock(m_Lock);
    m_InUse.insert(path);
}

void CachingManager::ReleaseBundle(const core::string& path)
{
    Mutex::AutoLock lock(m_Lock);
    m_InUse.erase(path);
}

bool CachingManager::IsBundleInUse(const core::string& path)
{
    Mutex::AutoLock lock(m_Lock);
    return m_InUse.count(path) != 0;
}

CachingManager& GetCachingManager()
{
    static CachingManager manager;
    return manager;
}

core::string GetCacheRootPath()
{
    const char* library = IOSGetLibraryPath();
    if (library == nullptr || library[0] == 0)
        return core::string();
    return AppendPathName(library, "VexraCache");
}

core::string GetCacheFolderPath(const core::string& name, bool create)
{
    const core::string root = GetCacheRootPath();
    if (name.empty() && !create)
        return root;
    const core::string folder = AppendPathName(root, name);
    if (!create)
        return folder;
    static Mutex creation;
    Mutex::AutoLock lock(creation);
    if (!IsDirectoryCreated(folder) && !CreateDirectoryRecursive(folder))
        return core::string();
    return folder;
}

namespace Cache
{
core::string FolderNameForURL(const core::string& url, uint64_t versionLow, uint64_t versionHigh)
{
    core::string name = GetLastPathNameComponent(url);
    const size_t query = name.find("?");
    if (query != core::string::npos)
        name.resize(query);
    if (versionLow != 0 || versionHigh != 0)
    {
        uint8_t bytes[16];
        std::memcpy(bytes, &versionLow, 8);
        std::memcpy(bytes + 8, &versionHigh, 8);
        name += Hash128ToString(bytes);
    }
    return ComputeSHA1HexString(name.data(), name.size());
}

core::string FolderPathForURL(const core::string& url, uint64_t versionLow, uint64_t versionHigh)
{
    return AppendPathName(GetCacheFolderPath(kDefaultCacheName, false), FolderNameForURL(url, versionLow, versionHigh));
}
}  // namespace Cache
