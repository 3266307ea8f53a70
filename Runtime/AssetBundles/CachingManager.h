#pragma once
// The asset-bundle cache: which cached bundle files are open for reading now and so must not be
// evicted.
#include <cstdint>
#include <set>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Threads/Mutex.h"

class CachingManager
{
public:
    void MarkBundleInUse(const core::string& path);
    void ReleaseBundle(const core::string& path);
    bool IsBundleInUse(const core::string& path);

private:
    std::set<core::string> m_InUse;
    Mutex m_Lock;
};

CachingManager& GetCachingManager();

// Where downloaded bundles are cached: the root is the application's Library folder joined with
// "VexraCache" (empty when the Library path is); one cache folder per cache name ("Shared" is the
// default cache) holds one folder per cached bundle version.
inline constexpr const char* kDefaultCacheName = "Shared";
core::string GetCacheRootPath();
// The root joined with the name (the root itself for an empty name). With create, a folder that is
// not a directory yet is made with its parents; the empty string when that fails.
core::string GetCacheFolderPath(const core::string& name, bool create);

namespace Cache
{
// The cached folder's name for a bundle version: the SHA-1 (40 lowercase hex digits) of the URL's
// last path component (cut at its first '?'), followed by the version hash as 32 hex digits when
// either half is non-zero. Host and directories of the URL take no part.
core::string FolderNameForURL(const core::string& url, uint64_t versionLow, uint64_t versionHigh);
// The full path of that folder inside the default cache.
core::string FolderPathForURL(const core::string& url, uint64_t versionLow, uint64_t versionHigh);
}  // namespace Cache
