// The native side of VexraEngine.AssetBundle: opening a bundle file, loading its assets by path
// and class, and unloading it. The loads are operations of the preload manager, which integrates
// them on the main thread in queue order; the returned request waits for its own.
#include "Bindings/AsyncOperationBindings.h"
#include "Bindings/BindingsCalls.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadAssetOperation.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Player/PreloadManager.h"

ScriptingObject* AssetBundle_LoadFromFileAsync(ScriptingStringPtr path, uint32_t crc)
{
    const core::string file = ScriptingStringToCoreString(&path);
    auto* operation = VEXRA_NEW(AssetBundleLoadFromAsyncOperation, MemLabel::Manager)(file);
    operation->SetExpectedCrc(crc);
    // A file that does not open as an archive the player can read in place (a failed CRC has
    // set its own code already) fails the load; integration reports it once.
    if (operation->OpenArchive(file, 0) != 0)
        operation->SetResult(kAssetBundleLoadNotAnAssetBundle);
    operation->QueueForIntegration();
    return NewAsyncOperationHandle(GetCoreScriptingClasses().assetBundleCreateRequest, operation);
}

ScriptingObject* AssetBundle_LoadAssetAsync(ScriptingObject* self, ScriptingStringPtr name, ScriptingTypePtr type)
{
    const AssetBundle& bundle = *ScriptingObjectToNative<AssetBundle>(&self);
    ScriptingClassPtr klass = Scripting::ClassFromTypeObject(Scripting::NullCheck(type));
    const core::string path = ScriptingStringToCoreString(&name);
    auto* operation = VEXRA_NEW(AssetBundleLoadAssetOperation, MemLabel::Manager)(klass);
    // Every entry stored under the path, in container order, with the objects of its preload run.
    const auto range = bundle.GetPathRange(path);
    for (const AssetBundleContainerEntry* entry = range.first; entry != range.second; ++entry)
    {
        const int32_t asset = entry->second.asset.GetInstanceID();
        operation->AddLoadedInstanceID(asset);
        bundle.GetPreloadData(asset, operation->EditPreloadInstanceIDs());
    }
    GetPreloadManager().AddToQueue(operation);
    return NewAsyncOperationHandle(GetCoreScriptingClasses().assetBundleRequest, operation);
}

void AssetBundle_Unload(ScriptingObject* self, int32_t unloadAllLoadedObjects)
{
    UnloadAssetBundle(*ScriptingObjectToNative<AssetBundle>(&self), unloadAllLoadedObjects != 0);
}
