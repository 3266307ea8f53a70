// The native side of VexraEngine.AsyncOperation and of the asset-bundle requests derived from it,
// and Resources.UnloadUnusedAssets. A managed handle holds one reference of its native operation
// in its first field; the calls on a handle whose field is null raise NullReferenceException
// "GetRef", except InternalDestroy, which then does nothing.
#include "Bindings/AsyncOperationBindings.h"

#include "Bindings/BindingsCalls.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/AssetBundles/AssetBundleLoadAssetOperation.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Player/UnloadUnusedAssets.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
void*& OperationField(ScriptingObject* handle) { return static_cast<VexraEngine::AsyncOperation*>(handle)->m_Ptr; }

template <class T = AsyncOperation>
T& GetRef(ScriptingObject* handle)
{
    void* pointer = handle != nullptr ? OperationField(handle) : nullptr;
    if (pointer == nullptr)
        Scripting::RaiseNullReferenceException("GetRef");
    return static_cast<T&>(*static_cast<AsyncOperation*>(pointer));
}

// The instance ids of the request's objects, in its order, whose wrapper's class is, derives
// from or implements the requested class; with firstOnly at most one. Waits for every queued
// operation when the request is not done yet.
void CollectAssetRequestResults(AssetBundleLoadAssetOperation& request, dynamic_array<int32_t>& kept, bool firstOnly)
{
    kept.clear();
    if (!request.IsDone())
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    ScriptingClassPtr requested = request.GetRequestedClass();
    for (int32_t instanceID : request.GetLoadedInstanceIDs())
    {
        ScriptingObject* wrapper = Scripting::WrapperForObject(PPtr<Object>::FromInstanceID(instanceID).Get());
        if (wrapper == nullptr || !ScriptingClass::IsSubclassOf(Scripting::GetObjectClass(wrapper), requested))
            continue;
        kept.push_back(instanceID);
        if (firstOnly)
            break;
    }
}
}  // namespace

ScriptingObject* NewAsyncOperationHandle(ScriptingClassPtr klass, AsyncOperation* operation)
{
    ScriptingObject* handle = klass != nullptr ? Scripting::NewObjectNoException(klass) : nullptr;
    if (handle == nullptr)
    {
        operation->Release();
        return nullptr;
    }
    OperationField(handle) = operation;
    return handle;
}

// --- VexraEngine.AsyncOperation ------------------------------------------------------------------

void AsyncOperation_InternalDestroy(ScriptingObject* self)
{
    if (self == nullptr || OperationField(self) == nullptr)
        return;
    AsyncOperation* operation = static_cast<AsyncOperation*>(OperationField(self));
    // Cleared first: a second call (the finalizer after a script's own) finds nothing to release.
    OperationField(self) = nullptr;
    operation->Release();
}

int32_t AsyncOperation_get_isDone(ScriptingObject* self) { return GetRef(self).IsDone() ? 1 : 0; }
float AsyncOperation_get_progress(ScriptingObject* self) { return GetRef(self).GetProgress(); }
int32_t AsyncOperation_get_priority(ScriptingObject* self) { return GetRef(self).GetPriority(); }

void AsyncOperation_set_priority(ScriptingObject* self, int32_t priority)
{
    AsyncOperation& operation = GetRef(self);
    if (priority < 0)
    {
        ErrorString("Priority can't be set to negative value");
        priority = 0;
    }
    operation.SetPriority(priority);
}

int32_t AsyncOperation_get_allowSceneActivation(ScriptingObject* self)
{
    return GetRef(self).GetAllowSceneActivation() ? 1 : 0;
}

void AsyncOperation_set_allowSceneActivation(ScriptingObject* self, int32_t allow)
{
    GetRef(self).SetAllowSceneActivation(allow != 0);
}

// --- VexraEngine.AssetBundleCreateRequest ----------------------------------------------------------

ScriptingObject* AssetBundleCreateRequest_get_assetBundle(ScriptingObject* self)
{
    AssetBundleLoadFromAsyncOperation& operation = GetRef<AssetBundleLoadFromAsyncOperation>(self);
    PreloadManager& preload = GetPreloadManager();
    while (!operation.IsDone())
    {
        preload.UpdatePreloading();
        if (operation.IsDone())
            break;
        // Operations complete in the order the loading thread took them, and one whose scene
        // activation is held back completes only once a script allows it: a script that cannot
        // run while this call waits. The wait would never end, so it fails instead; the load
        // itself goes on and the bundle is there once the operation ahead has been activated.
        PreloadManagerOperation* holding = preload.GetOperationHoldingActivation();
        if (holding != nullptr && holding != &operation)
        {
            ErrorString(Format("The AssetBundle '%s' can't be waited for: the load of '%s' queued before it waits for "
                               "allowSceneActivation and holds back every load behind it. assetBundle returns null.",
                               operation.GetBundleName().c_str(), holding->GetDebugName().c_str())
                            .c_str());
            return nullptr;
        }
    }
    return Scripting::WrapperForInstanceID(operation.GetAssetBundleInstanceID());
}

void AssetBundleCreateRequest_DisableCompatibilityChecks(ScriptingObject* self)
{
    GetRef<AssetBundleLoadFromAsyncOperation>(self).SetEnableCompatibilityChecks(false);
}

// --- VexraEngine.AssetBundleRequest --------------------------------------------------------------

ScriptingObject* AssetBundleRequest_get_asset(ScriptingObject* self)
{
    dynamic_array<int32_t> kept(MemLabel::TempAlloc);
    CollectAssetRequestResults(GetRef<AssetBundleLoadAssetOperation>(self), kept, true);
    return kept.empty() ? nullptr : Scripting::WrapperForInstanceID(kept[0]);
}

ScriptingArrayPtr AssetBundleRequest_get_allAssets(ScriptingObject* self)
{
    dynamic_array<int32_t> kept(MemLabel::TempAlloc);
    CollectAssetRequestResults(GetRef<AssetBundleLoadAssetOperation>(self), kept, false);
    ScriptingClassPtr objectClass = GetCoreScriptingClasses().object;
    const int32_t count = static_cast<int32_t>(kept.size());
    ScriptingArrayPtr array = ScriptingArray::New(objectClass, sizeof(ScriptingObject*), count);
    for (int32_t i = 0; i < count; ++i)
        ScriptingArray::SetObjectElement(array, i, Scripting::WrapperForInstanceID(kept[static_cast<size_t>(i)]));
    return array;
}

// --- VexraEngine.Resources -----------------------------------------------------------------------

ScriptingObject* Resources_UnloadUnusedAssets()
{
    return NewAsyncOperationHandle(GetCoreScriptingClasses().asyncOperation, CreateUnloadUnusedAssetsOperation(true));
}
