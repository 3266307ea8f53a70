/*
 * Maps bundle names, scene paths and scene names to registered bundles, and works out from the
 * bundles' preload data what has to be loaded before given objects can be used. A scene request
 * goes through FindSceneBundle to a bundle, then through its archive's first node to the mounted
 * file. A preload request starts from a list of ids, grows it by the runs that bundles hold for
 * those ids and ends in SortInLoadOrder. Registration holds m_Lock for writing, and the table
 * helpers that take no lock expect it held. InstallAssetBundleHooks offers both requests to the
 * player.
 */
#include "Runtime/AssetBundles/AssetBundleManager.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Containers/StringUtility.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/AssetBundles/ArchiveMountPoint.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/Player/RuntimeSceneManager.h"
#include "Runtime/Player/UnloadUnusedAssets.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializationConstants.h"

namespace
{
// "Assets/Levels/Forest.vexra" gives "Forest", as does the bare name "Forest".
core::string SceneNameOf(const core::string& path) { return DeletePathNameExtension(GetLastPathNameComponent(path)); }

// One id still to expand and where to look for its run: first the bundle, then the named
// dependencies. The pointers are borrowed, so the bundle and the list must outlive the walk.
struct PreloadItem
{
    int32_t id;
    const AssetBundle* bundle;
    const std::vector<ConstantString>* dependencies;
};
}  // namespace

// Gives the first entry not below the name in strcmp order, which may be the end or a different
// name; callers compare before they use it, and RegisterAssetBundle inserts there to keep the
// order. The caller holds m_Lock.
AssetBundleManager::Names::iterator AssetBundleManager::LowerBound(const char* name)
{
    return std::lower_bound(m_Names.begin(), m_Names.end(), name,
                            [](const auto& entry, const char* key) { return std::strcmp(entry.first.c_str(), key) < 0; });
}

void AssetBundleManager::RegisterAssetBundle(AssetBundle& bundle)
{
    std::vector<core::string> scenes;
    bundle.GetScenePaths(scenes);
    ReadWriteLock::AutoWriteLock lock(m_Lock);
    if (!bundle.IsStreamedSceneAssetBundle())
    {
        const char* name = bundle.GetAssetBundleName();
        auto found = LowerBound(name);
        if (found != m_Names.end() && std::strcmp(found->first.c_str(), name) == 0)
            found->second = &bundle;
        else
            m_Names.emplace(found, bundle.m_AssetBundleName, &bundle);
    }
    for (const core::string& path : scenes)
    {
        const auto inserted = m_ScenePaths.emplace(path, &bundle);
        if (inserted.second)
        {
            // Reached for new paths alone, and emplace keeps an earlier name. After
            // "Assets/A/Forest.vexra" and "Assets/B/Forest.vexra" both paths are known, but
            // "Forest" leads to the bundle of the first.
            m_SceneNames.emplace(SceneNameOf(path), &bundle);
            continue;
        }
        WarningString(Format("Scene '%s' from AssetBundle '%s' is already registered with another AssetBundle '%s'.",
                             path.c_str(), bundle.GetName(), inserted.first->second->GetName())
                          .c_str());
    }
}

void AssetBundleManager::UnregisterAssetBundle(AssetBundle* bundle)
{
    if (bundle == nullptr)
        return;
    std::vector<core::string> scenes;
    bundle->GetScenePaths(scenes);
    ReadWriteLock::AutoWriteLock lock(m_Lock);
    if (!bundle->IsStreamedSceneAssetBundle())
    {
        // Only the bundle's own entry: a later bundle of the same name that replaced it stays
        // findable.
        auto found = LowerBound(bundle->GetAssetBundleName());
        if (found != m_Names.end() && found->second == bundle)
            m_Names.erase(found);
    }
    for (const core::string& path : scenes)
    {
        auto byPath = m_ScenePaths.find(path);
        // A bundle whose path was refused at registration still lists it; without the comparison
        // its unloading would erase the entry of the bundle that won.
        if (byPath != m_ScenePaths.end() && byPath->second == bundle)
            m_ScenePaths.erase(byPath);
        auto byName = m_SceneNames.find(SceneNameOf(path));
        if (byName != m_SceneNames.end() && byName->second == bundle)
            m_SceneNames.erase(byName);
    }
}

AssetBundle* AssetBundleManager::FindAssetBundle(const char* name)
{
    ReadWriteLock::AutoReadLock lock(m_Lock);
    auto found = LowerBound(name);
    return found != m_Names.end() && std::strcmp(found->first.c_str(), name) == 0 ? found->second : nullptr;
}

AssetBundle* AssetBundleManager::FindSceneBundleByPath(const core::string& scenePath)
{
    ReadWriteLock::AutoReadLock lock(m_Lock);
    return FindSceneBundleByPathLocked(scenePath);
}

AssetBundle* AssetBundleManager::FindSceneBundleByPathLocked(const core::string& scenePath)
{
    auto found = m_ScenePaths.find(scenePath);
    return found != m_ScenePaths.end() ? found->second : nullptr;
}

// The caller holds m_Lock. A slash decides the table: without one the text is a scene name, with
// one it is completed to a full path.
bool AssetBundleManager::FindSceneBundle(const core::string& sceneNameOrPath, AssetBundle*& outBundle,
                                         core::string& outScenePath)
{
    outBundle = nullptr;
    if (sceneNameOrPath.find('/') == core::string::npos)
    {
        auto found = m_SceneNames.find(sceneNameOrPath);
        if (found == m_SceneNames.end())
            return false;
        outBundle = found->second;
        for (const AssetBundleContainerEntry& entry : outBundle->GetContainer())
        {
            // m_SceneNames stores no path, so it is recovered from the bundle's container;
            // comparing the sizes first saves the case-blind comparison where the lengths differ.
            const core::string name = SceneNameOf(entry.first);
            if (name.size() == sceneNameOrPath.size() && StrICmp(name, sceneNameOrPath) == 0)
            {
                outScenePath = entry.first;
                break;
            }
        }
        return true;
    }
    // "Levels/Forest" becomes "Assets/Levels/Forest.vexra". Prefix and extension are recognised in
    // any case, but the lookup itself compares exact bytes.
    core::string key = sceneNameOrPath;
    if (!BeginsWithCaseInsensitive(key, "Assets/"))
        key = core::string("Assets/") + key;
    if (!EndsWithCaseInsensitive(key, ".vexra"))
        key += ".vexra";
    auto found = m_ScenePaths.find(key);
    if (found == m_ScenePaths.end())
        return false;
    outScenePath = found->first;
    outBundle = found->second;
    return true;
}

bool AssetBundleManager::ResolveSceneFile(const core::string& sceneNameOrPath, core::string& outScenePath,
                                          core::string& outFilePath)
{
    core::string firstNode;
    {
        ReadWriteLock::AutoReadLock lock(m_Lock);
        AssetBundle* bundle = nullptr;
        if (!FindSceneBundle(sceneNameOrPath, bundle, outScenePath))
            return false;
        const ArchiveStorageReader* reader = bundle->m_ArchiveStorage;
        if (reader == nullptr || !reader->IsDirectoryKnown() || reader->GetNodes().empty())
            return false;
        firstNode = reader->GetNodes()[0].path;
    }
    outFilePath = AppendPathName(GetArchiveMountPoint(firstNode), core::string("BuildPlayer-") + SceneNameOf(sceneNameOrPath));
    return true;
}

// Fills run from the first bundle that has preload data for the id and returns that bundle, or
// null when none has. The given bundle comes before the dependencies, which are tried in list
// order; a name that is not registered is passed over.
AssetBundle* AssetBundleManager::FindBundleWithPreloadData(int32_t id, const AssetBundle* bundle,
                                                           const std::vector<ConstantString>& dependencies,
                                                           dynamic_array<int32_t>& run, bool lockHeld)
{
    if (!lockHeld)
        m_Lock.ReadLock();
    AssetBundle* answer = nullptr;
    if (bundle != nullptr && bundle->GetPreloadData(id, run))
        answer = const_cast<AssetBundle*>(bundle);
    else
        for (const ConstantString& name : dependencies)
        {
            auto found = LowerBound(name.c_str());
            if (found != m_Names.end() && std::strcmp(found->first.c_str(), name.c_str()) == 0 &&
                found->second->GetPreloadData(id, run))
            {
                answer = found->second;
                break;
            }
        }
    if (!lockHeld)
        m_Lock.ReadUnlock();
    return answer;
}

void AssetBundleManager::CollectPreloadData(const AssetBundle* bundle, const std::vector<ConstantString>& dependencies,
                                            dynamic_array<int32_t>& ids, bool scriptsOnly, bool lockHeld)
{
    // Depth first over preload runs; every id is expanded at most once, so cycles between
    // bundles end.
    std::set<int32_t> visited;
    std::vector<PreloadItem> stack;
    const auto queueUnvisited = [&](const dynamic_array<int32_t>& list, const AssetBundle* owner,
                                    const std::vector<ConstantString>* deps) {
        for (int32_t id : list)
        {
            // Ids enter visited when queued, not when expanded: with 1 leading to 2 and 3, and 2
            // back to 1, the second 1 is refused here and the walk ends with 1, 2 and 3.
            if (!visited.insert(id).second)
                continue;
            if (Object::IDToPointer(id) == nullptr)
                stack.push_back(PreloadItem{id, owner, deps});
        }
    };
    queueUnvisited(ids, bundle, &dependencies);
    dynamic_array<int32_t> run(MemLabel::TempAlloc);
    while (!stack.empty())
    {
        const PreloadItem item = stack.back();
        stack.pop_back();
        run.clear();
        // A run found in a dependency is followed from there, with that bundle's own dependencies
        // instead of the ones this walk began with.
        if (AssetBundle* found = FindBundleWithPreloadData(item.id, item.bundle, *item.dependencies, run, lockHeld))
            queueUnvisited(run, found, &found->GetDependencies());
    }
    // The set returns the ids ascending and without duplicates; the stable sort keeps that order
    // among records with equal keys.
    ids.clear();
    for (int32_t id : visited)
        ids.push_back(id);
    SortInLoadOrder(ids, scriptsOnly);
}

// Looks up type and file position of the ids and sorts by script or not, then file, then local id.
// Without a manager nothing is known of them: the order stays as it came, and scriptsOnly leaves
// an empty list.
void AssetBundleManager::SortInLoadOrder(dynamic_array<int32_t>& ids, bool scriptsOnly)
{
    if (ids.empty())
        return;
    dynamic_array<const ClassType*> types(MemLabel::TempAlloc);
    dynamic_array<SerializedObjectIdentifier> identifiers(MemLabel::TempAlloc);
    PathNamePersistentManager* manager = GetPathNamePersistentManager();
    if (manager != nullptr)
        manager->GetStoredTypes(ids.data(), ids.size(), types, identifiers);
    struct Record
    {
        int32_t id;
        int32_t fileIndex;
        int64_t localID;
        int32_t scriptKey;
    };
    std::vector<Record> records;
    records.reserve(ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const ClassType* type = i < types.size() ? types[i] : nullptr;
        const bool isScript = type != nullptr && type->classID == kClassIDMonoScript;
        if (scriptsOnly && !isScript)
            continue;
        const bool known = i < identifiers.size();
        // Scripts get the smaller key, -1 against 0, so a script in file 2 still precedes an
        // ordinary object in file 0. An id without an identifier gets file -1.
        records.push_back(Record{ids[i], known ? identifiers[i].fileID : -1, known ? identifiers[i].pathID : 0,
                                 isScript ? -1 : 0});
    }
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        if (a.scriptKey != b.scriptKey)
            return a.scriptKey < b.scriptKey;
        if (a.fileIndex != b.fileIndex)
            return a.fileIndex < b.fileIndex;
        return a.localID < b.localID;
    });
    ids.clear();
    for (const Record& record : records)
        ids.push_back(record.id);
}

void AssetBundleManager::CollectLoadOperationAssets(dynamic_array<int32_t>&)
{
    // Asset loads keep their results themselves; the registry holds none.
}

AssetBundleManager& GetAssetBundleManager()
{
    static AssetBundleManager manager;
    return manager;
}

namespace
{
bool ResolveBundleSceneFile(const core::string& nameOrPath, core::string& scenePath, core::string& filePath)
{
    return GetAssetBundleManager().ResolveSceneFile(nameOrPath, scenePath, filePath);
}

// One read lock covers finding the bundle and walking its preload data, so it cannot be
// unregistered in between; hence the Locked lookup and lockHeld true. For an unknown scene ids
// stays as it was.
void CollectScenePreloadData(const core::string& scenePath, dynamic_array<int32_t>& ids)
{
    AssetBundleManager& manager = GetAssetBundleManager();
    ReadWriteLock::AutoReadLock lock(manager.GetLock());
    AssetBundle* bundle = manager.FindSceneBundleByPathLocked(scenePath);
    if (bundle == nullptr)
        return;
    manager.CollectPreloadData(bundle, bundle->GetDependencies(), ids, false, true);
}

void CollectKeptObjects(dynamic_array<int32_t>& ids) { GetAssetBundleManager().CollectLoadOperationAssets(ids); }

constexpr AssetBundleSceneHooks kSceneHooks = {&ResolveBundleSceneFile, &CollectScenePreloadData};
}  // namespace

void InstallAssetBundleHooks(bool install)
{
    SetAssetBundleSceneHooks(install ? &kSceneHooks : nullptr);
    SetAssetBundleKeptObjectsQuery(install ? &CollectKeptObjects : nullptr);
}
