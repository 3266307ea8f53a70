#pragma once
// The managed end of the scriptable render pipeline (namespace
// "VexraEngine.Experimental.Rendering" of the engine assembly): a pipeline asset (a script object
// the graphics settings name) creates pipelines, a pipeline renders the cameras the engine hands
// it, and the static RenderPipelineManager between them keeps the asset in use and the pipeline it
// made.
//
//     class MyPipeline final : public System::Object, public IPipeline { ... Render(context, cameras) ... };
//     class MyAsset final : public VexraEngine::ScriptableObject, public IPipelineAsset
//     { ... IPipeline* CreatePipeline() { return cv::New<MyPipeline>(); } ... };
//
// The engine calls DoRenderLoop_Internal (asset, cameras, native context) for every hand-off: a
// new or changed asset cleans up the previous one's pipelines first, a missing or disposed
// pipeline is created again, and a null asset cleans up and renders nothing (false). The engine
// calls CleanupRenderPipeline to let go of the asset. Exceptions of the asset's or the pipeline's
// operations reach the engine, which logs them. Main thread only.
#include <cstdint>

#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine::Experimental::Rendering
{
CV_NAMESPACE("VexraEngine.Experimental.Rendering");

// The native render context of one hand-off: valid only while the pipeline's Render runs.
struct ScriptableRenderContext
{
    intptr_t m_LoopPtr = 0;

    ScriptableRenderContext() = default;
    explicit ScriptableRenderContext(intptr_t loopPtr) : m_LoopPtr(loopPtr) {}
    CV_STRUCT(ScriptableRenderContext, CV_FIELD(m_LoopPtr, {cv::kFieldAttrPrivate}));
};

class IPipeline : public System::Interface
{
public:
    virtual bool get_disposed() = 0;
    virtual void Render(ScriptableRenderContext context, cv::Array<Camera*>* cameras) = 0;
    CV_INTERFACE(IPipeline, CV_METHODS(get_disposed, Render));

protected:
    ~IPipeline() = default;
};

class IPipelineAsset : public System::Interface
{
public:
    // Disposes of every pipeline this asset created.
    virtual void DestroyCreatedInstances() = 0;
    virtual IPipeline* CreatePipeline() = 0;
    CV_INTERFACE(IPipelineAsset, CV_METHODS(DestroyCreatedInstances, CreatePipeline));

protected:
    ~IPipelineAsset() = default;
};

class RenderPipelineManager final : public System::Object
{
public:
    // Process globals: the collector scans static data, so both stay alive while set.
    static inline IPipelineAsset* s_CurrentAsset = nullptr;
    static inline IPipeline* s_CurrentPipeline = nullptr;

    static IPipeline* get_currentPipeline() { return s_CurrentPipeline; }
    static void set_currentPipeline(IPipeline* pipeline) { s_CurrentPipeline = pipeline; }
    // The asset's pipelines destroyed; no asset and no pipeline afterwards.
    static void CleanupRenderPipeline();
    // Makes asset the current one (cleaning up a different previous one) and gives it a live
    // pipeline; false for a null asset.
    static bool PreparePipeline(IPipelineAsset* asset);
    // Renders the cameras with the asset's pipeline; false (nothing rendered) for a null asset.
    static bool DoRenderLoop_Internal(IPipelineAsset* asset, cv::Array<Camera*>* cameras, intptr_t loopPtr);
    CV_CLASS(RenderPipelineManager, System::Object,
             CV_METHODS(get_currentPipeline, set_currentPipeline, CleanupRenderPipeline, PreparePipeline,
                        DoRenderLoop_Internal));
};

// Registers the classes above (part of RegisterEngineScriptingClasses).
void RegisterRenderPipelineClasses(cv::Image* image);
}  // namespace VexraEngine::Experimental::Rendering
