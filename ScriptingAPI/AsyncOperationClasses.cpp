// The managed AsyncOperation and the asset-bundle requests: their members call the internal calls
// through the managed-side callers of the bindings' list (header only: no link to the bindings).
#include "Bindings/BindingsCalls.h"
#include "Runtime/Core/Startup/Log.h"
#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{
namespace
{
// The handle as the internal calls take it.
ScriptingObject* Handle(System::Object* object) { return object; }
}  // namespace

bool AsyncOperation::get_isDone() { return ICall_AsyncOperation_get_isDone(Handle(this)) != 0; }
float AsyncOperation::get_progress() { return ICall_AsyncOperation_get_progress(Handle(this)); }
int32_t AsyncOperation::get_priority() { return ICall_AsyncOperation_get_priority(Handle(this)); }
void AsyncOperation::set_priority(int32_t priority) { ICall_AsyncOperation_set_priority(Handle(this), priority); }
bool AsyncOperation::get_allowSceneActivation()
{
    return ICall_AsyncOperation_get_allowSceneActivation(Handle(this)) != 0;
}
void AsyncOperation::set_allowSceneActivation(bool allow)
{
    ICall_AsyncOperation_set_allowSceneActivation(Handle(this), int32_t(allow ? 1 : 0));
}
void AsyncOperation::InternalDestroy() { ICall_AsyncOperation_InternalDestroy(Handle(this)); }

void AsyncOperation::Finalize()
{
    // Finalizers run inside the collector's own call: no exception may leave them.
    try
    {
        InternalDestroy();
    }
    catch (System::Exception*)
    {
        ErrorString("AsyncOperation: its operation could not be released (InternalDestroy is not registered).");
    }
}

AssetBundle* AssetBundleCreateRequest::get_assetBundle()
{
    return static_cast<AssetBundle*>(ICall_AssetBundleCreateRequest_get_assetBundle(Handle(this)));
}
void AssetBundleCreateRequest::DisableCompatibilityChecks()
{
    ICall_AssetBundleCreateRequest_DisableCompatibilityChecks(Handle(this));
}

VexraEngine::Object* AssetBundleRequest::get_asset()
{
    return static_cast<VexraEngine::Object*>(ICall_AssetBundleRequest_get_asset(Handle(this)));
}
cv::Array<VexraEngine::Object*>* AssetBundleRequest::get_allAssets()
{
    return static_cast<cv::Array<VexraEngine::Object*>*>(ICall_AssetBundleRequest_get_allAssets(Handle(this)));
}
}  // namespace VexraEngine
