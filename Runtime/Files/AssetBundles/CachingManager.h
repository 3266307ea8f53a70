#pragma once
// The asset-bundle cache: which cached bundle files are open for reading now and so must not be
// evicted.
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
