/*
 * Keeps two flat lists, one keyed by bundle name and one by scene path, and searches them
 * linearly. Adding and removing take the write lock, lookups the read lock; the static helpers
 * take none and rely on their caller holding it. Bundles are not owned: removal drops entries and
 * leaves the object alone.
 */
#include "Runtime/Files/AssetBundles/AssetBundleManager.h"

#include <algorithm>

AssetBundle* AssetBundleManager::Find(const Entries& entries, const core::string& key)
{
    for (const auto& entry : entries)
        if (entry.first == key)
            return entry.second;
    return nullptr;
}

// Overwriting an existing entry keeps keys unique, so Find's first match is the only one.
void AssetBundleManager::Set(Entries& entries, const core::string& key, AssetBundle* bundle)
{
    for (auto& entry : entries)
        if (entry.first == key)
        {
            entry.second = bundle;
            return;
        }
    entries.emplace_back(key, bundle);
}

void AssetBundleManager::AddAssetBundle(const core::string& name, AssetBundle* bundle)
{
    ReadWriteLock::AutoWriteLock lock(m_Lock);
    Set(m_Names, name, bundle);
}

void AssetBundleManager::AddSceneBundle(const core::string& scenePath, AssetBundle* bundle)
{
    ReadWriteLock::AutoWriteLock lock(m_Lock);
    Set(m_Scenes, scenePath, bundle);
}

AssetBundle* AssetBundleManager::FindAssetBundle(const core::string& name)
{
    ReadWriteLock::AutoReadLock lock(m_Lock);
    return Find(m_Names, name);
}

AssetBundle* AssetBundleManager::FindSceneBundle(const core::string& scenePath)
{
    ReadWriteLock::AutoReadLock lock(m_Lock);
    return Find(m_Scenes, scenePath);
}

void AssetBundleManager::RemoveAssetBundle(AssetBundle* bundle)
{
    if (bundle == nullptr)
        return;
    // A bundle may stand under several keys, so both lists are swept under one lock and no lookup
    // sees it half removed.
    ReadWriteLock::AutoWriteLock lock(m_Lock);
    const auto pointsAtBundle = [bundle](const auto& entry) { return entry.second == bundle; };
    m_Names.erase(std::remove_if(m_Names.begin(), m_Names.end(), pointsAtBundle), m_Names.end());
    m_Scenes.erase(std::remove_if(m_Scenes.begin(), m_Scenes.end(), pointsAtBundle), m_Scenes.end());
}

AssetBundleManager& GetAssetBundleManager()
{
    static AssetBundleManager manager;
    return manager;
}
