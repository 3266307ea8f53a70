#pragma once
// The registry of loaded asset bundles: bundle name -> bundle, and scene path -> bundle.
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Threads/ReadWriteLock.h"

class AssetBundle;

class AssetBundleManager
{
public:
    void AddAssetBundle(const core::string& name, AssetBundle* bundle);
    void AddSceneBundle(const core::string& scenePath, AssetBundle* bundle);
    AssetBundle* FindAssetBundle(const core::string& name);
    AssetBundle* FindSceneBundle(const core::string& scenePath);
    // Forgets every name and scene path that leads to the bundle; nothing for null.
    void RemoveAssetBundle(AssetBundle* bundle);

private:
    using Entries = std::vector<std::pair<core::string, AssetBundle*>>;
    static AssetBundle* Find(const Entries& entries, const core::string& key);
    static void Set(Entries& entries, const core::string& key, AssetBundle* bundle);
    Entries m_Names;
    Entries m_Scenes;
    ReadWriteLock m_Lock;
};

AssetBundleManager& GetAssetBundleManager();
