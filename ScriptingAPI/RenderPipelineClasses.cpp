/*
 * Keeps one asset and its pipeline in two statics and renders through them. DoRenderLoop_Internal
 * goes through PreparePipeline before each Render, and an asset change runs CleanupRenderPipeline
 * before the new asset is stored.
 */
#include "ScriptingAPI/RenderPipelineClasses.h"

namespace VexraEngine::Experimental::Rendering
{
void RenderPipelineManager::CleanupRenderPipeline()
{
    // Called before the statics are cleared, as the asset is reached through them; if it throws,
    // both stay set.
    if (s_CurrentAsset != nullptr)
        s_CurrentAsset->DestroyCreatedInstances();
    s_CurrentAsset = nullptr;
    s_CurrentPipeline = nullptr;
}

bool RenderPipelineManager::PreparePipeline(IPipelineAsset* asset)
{
    if (asset != s_CurrentAsset)
    {
        if (s_CurrentAsset != nullptr)
            CleanupRenderPipeline();
        s_CurrentAsset = asset;
    }
    if (s_CurrentAsset == nullptr)
        return false;
    // If creation throws or gives null, the asset stays current and the next hand-off tries again.
    if (s_CurrentPipeline == nullptr || s_CurrentPipeline->get_disposed())
        s_CurrentPipeline = s_CurrentAsset->CreatePipeline();
    return true;
}

bool RenderPipelineManager::DoRenderLoop_Internal(IPipelineAsset* asset, cv::Array<Camera*>* cameras,
                                                  intptr_t loopPtr)
{
    if (!PreparePipeline(asset))
        return false;
    if (s_CurrentPipeline == nullptr)
        cv::ThrowNullReference();   // the asset created no pipeline
    s_CurrentPipeline->Render(ScriptableRenderContext(loopPtr), cameras);
    return true;
}

void RegisterRenderPipelineClasses(cv::Image* image)
{
    cv::RegisterClass<ScriptableRenderContext>(image);
    cv::RegisterClass<IPipeline>(image);
    cv::RegisterClass<IPipelineAsset>(image);
    cv::RegisterClass<RenderPipelineManager>(image);
}
}  // namespace VexraEngine::Experimental::Rendering
