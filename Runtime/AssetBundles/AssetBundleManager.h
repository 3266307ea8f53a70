#pragma once
// The registry of loaded asset bundles, one per process (GetAssetBundleManager):
// - bundle name -> bundle for bundles that carry assets, kept sorted by the names' bytes, at most
//   one bundle per name (a later bundle of the same name replaces the earlier one);
// - scene path -> bundle and scene name (the path without folders and extension) -> bundle for
//   scene bundles; the first bundle to register a path or name keeps it.
// The loader registers every bundle it creates and unloading unregisters it, on the main thread;
// scene resolution and preload lookups read from any thread. One ReadWriteLock guards it all.
//
//     AssetBundleManager& manager = GetAssetBundleManager();
//     manager.RegisterAssetBundle(*bundle);
//     core::string scenePath, filePath;
//     if (manager.ResolveSceneFile("Forest", scenePath, filePath)) ...   // "archive:/BuildPlayer-Forest/..."
//     manager.CollectPreloadData(nullptr, dependencies, ids, false, false);
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Threads/ReadWriteLock.h"
#include "Runtime/Serialize/ConstantString.h"

class AssetBundle;

class AssetBundleManager
{
public:
    // Main thread.
    void RegisterAssetBundle(AssetBundle& bundle);
    // Erases only what still leads to this bundle; nothing for null.
    void UnregisterAssetBundle(AssetBundle* bundle);

    AssetBundle* FindAssetBundle(const char* name);
    // The bundle that registered the scene path (exact bytes), or null.
    AssetBundle* FindSceneBundleByPath(const core::string& scenePath);
    AssetBundle* FindSceneBundleByPathLocked(const core::string& scenePath);
    // A scene by name ("Forest", exact case at the name table) or path ("Levels/Forest" or
    // "Assets/Levels/Forest.vexra"): its scene path and the serialized file that holds it
    // ("archive:/<folder>/BuildPlayer-<name>"). False when no registered bundle holds it.
    bool ResolveSceneFile(const core::string& sceneNameOrPath, core::string& outScenePath, core::string& outFilePath);

    // The objects to load before ids can be used: ids and, once, every preload run they lead to
    // (through the bundle, then through the named dependency bundles), followed depth first; an
    // object already in memory is kept but not followed. Returns them in load order: scripts
    // first, then by file and local id; with scriptsOnly only the scripts.
    void CollectPreloadData(const AssetBundle* bundle, const std::vector<ConstantString>& dependencies,
                            dynamic_array<int32_t>& ids, bool scriptsOnly, bool lockHeld);
    // The objects held by asset loads of the registry (none are entered: loads own their results).
    void CollectLoadOperationAssets(dynamic_array<int32_t>& out);

    ReadWriteLock& GetLock() { return m_Lock; }

private:
    using Names = std::vector<std::pair<ConstantString, AssetBundle*>>;
    Names::iterator LowerBound(const char* name);
    AssetBundle* FindBundleWithPreloadData(int32_t id, const AssetBundle* bundle,
                                           const std::vector<ConstantString>& dependencies,
                                           dynamic_array<int32_t>& run, bool lockHeld);
    static void SortInLoadOrder(dynamic_array<int32_t>& ids, bool scriptsOnly);
    bool FindSceneBundle(const core::string& sceneNameOrPath, AssetBundle*& outBundle, core::string& outScenePath);

    Names m_Names;
    std::map<core::string, AssetBundle*> m_ScenePaths;
    std::map<core::string, AssetBundle*> m_SceneNames;
    ReadWriteLock m_Lock;
};

AssetBundleManager& GetAssetBundleManager();

// Installs what the player's scene loading and unused-asset collection ask of loaded bundles
// (start-up; null hooks again with false).
void InstallAssetBundleHooks(bool install = true);
