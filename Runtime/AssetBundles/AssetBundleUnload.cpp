/*
 * Takes a loaded bundle down and gives up its archive and data folder. UnloadAssetBundle copies
 * what it needs from the bundle, destroys the objects, then closes the serialized files, unmounts
 * the archive and releases the data last. The order matters: objects go before the files they came
 * from, and the archive before the folder that holds its bytes. Without unloadAll, just the bundle
 * object is destroyed and the objects loaded from its files are left alone.
 */
#include <set>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/AssetBundleFileSystem.h"
#include "Runtime/AssetBundles/ArchiveMountPoint.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/CachingManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"

namespace
{
constexpr uint32_t kSerializedFileNodeFlag = 4;

// Components added at run time belong to no file; they go first, so that destroying the game
// object later finds only its serialized components.
void DeleteRuntimeComponents(GameObject& gameObject)
{
    // Counts down because removing a component moves the ones behind it; the indexes still to
    // visit stay valid.
    for (size_t i = gameObject.GetComponentCount(); i-- > 0;)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        if (component.IsPersistent())
            continue;
        gameObject.RemoveComponentAtIndex(i);
        Object::DeleteWithoutLock(&component);
    }
}

// The bundle object itself, an object of its first file, is left to the caller.
void DestroyObjectsOfFile(PathNamePersistentManager* manager, const core::string& path, int32_t bundleID)
{
    std::set<int32_t> ids;
    manager->CollectLoadedObjectIDs(path, ids);
    ids.erase(bundleID);
    LockObjectCreation();
    // Both passes look pointers up by id, as deleting a game object can take others of the set
    // with it; those then give null and are skipped.
    for (int32_t id : ids)
        if (GameObject* gameObject = dynamic_cast<GameObject*>(Object::IDToPointer(id)))
            DeleteRuntimeComponents(*gameObject);
    for (int32_t id : ids)
        if (Object* object = Object::IDToPointer(id))
            Object::DeleteWithoutLock(object);
    UnlockObjectCreation();
}
}  // namespace

void UnloadAssetBundle(AssetBundle& bundle, bool unloadAll)
{
    const int32_t bundleID = bundle.GetInstanceID();
    GetAssetBundleManager().UnregisterAssetBundle(dynamic_cast<AssetBundle*>(Object::IDToPointer(bundleID)));

    ArchiveStorageReader* reader = bundle.m_ArchiveStorage;
    if (reader == nullptr)
    {
        ErrorString("Resource file has already been unloaded.");
        return;
    }

    // Copied now, since the bundle is gone after DestroySingleObject, while the path is needed in
    // the very last step.
    const core::string ownedPath = bundle.m_DataPath;
    const bool inCache = bundle.m_DataPathIsCached;
    const auto& nodes = reader->GetNodes();
    const core::string mountDirectory = nodes.empty() ? GetArchiveMountPoint(core::string()) : GetArchiveMountPoint(nodes[0].path);

    PathNamePersistentManager* manager = GetPathNamePersistentManager();
    dynamic_array<core::string> filePaths(MemLabel::DynamicArray);
    for (const ArchiveNode& node : nodes)
        if ((node.flags & kSerializedFileNodeFlag) != 0)
            filePaths.push_back(AppendPathName(mountDirectory, node.path));

    // A second unload of this bundle would find null here and stop with the error above; this call
    // goes on with its local pointer.
    bundle.m_ArchiveStorage = nullptr;
    if (manager != nullptr)
        for (const core::string& path : filePaths)
        {
            if (unloadAll)
                DestroyObjectsOfFile(manager, path, bundleID);
            manager->ForgetFileInstanceIDs(path);
        }
    Object::DestroySingleObject(bundleID);

    if (manager != nullptr)
        for (const core::string& path : filePaths)
            manager->UnloadStream(path, true);

    GetAssetBundleFileSystem()->UnmountArchive(reader);
    reader->Release();
    ReleaseAssetBundleDataPath(ownedPath, inCache);
}

void ReleaseAssetBundleDataPath(const core::string& path, bool cached)
{
    if (path.empty())
        return;
    if (cached)
    {
        // The folder stays on disk; without its mark the cache may evict it.
        GetCachingManager().ReleaseBundle(path);
        return;
    }
    DeleteFileOrDirectory(path);
    if (GetFileSystem() != nullptr)
        GetFileSystem()->ReleaseMemoryFileSystem();
}
