/*
 * Keeps the paths in use as a set under one mutex. Marks are not counted: one release ends the
 * use, however often the path was marked.
 */
#include "Runtime/Files/AssetBundles/CachingManager.h"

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
