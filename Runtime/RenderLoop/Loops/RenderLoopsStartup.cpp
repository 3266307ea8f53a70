#include "Runtime/RenderLoop/Loops/RenderLoopsStartup.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/GfxDevice/BatchRendering/MeshNodeDrawing.h"
#include "Runtime/RenderLoop/Loops/DepthPass.h"
#include "Runtime/RenderLoop/Loops/RenderLoop.h"
#include "Runtime/RenderLoop/Loops/RenderLoopShaderValues.h"
#include "Runtime/Shaders/Lumaform/PassApplication.h"

namespace
{
void RenderCameraDepthPass(CullResults& results)
{
    if (SharedRendererScene* scene = results.GetOrCreateSharedRendererScene())
        RenderDepthPassForScene(*scene, ReplacementPassSpec{results.replacementShader, results.replacementTag}, false,
                                GetDefaultPassContext());
}

// A camera's perform-render function: the render loop's context is made for this render over the
// culled scene, the loop runs, and the context is released at its end. A caller that made the
// context itself keeps it.
void RunCameraRender(Camera& camera, CameraRenderLoop& loop, int32_t renderingPath, CullResults& results,
                     ShadowMapCache* shadowCache, bool projectorsSuppressed)
{
    const bool ownContext = loop.context == nullptr;
    if (ownContext)
    {
        SharedRendererScene* scene = results.GetOrCreateSharedRendererScene();
        if (scene == nullptr)
            return;
        CreateRenderLoopContext(camera, *scene, loop);
    }
    RunCameraRenderLoop(loop, renderingPath, results, shadowCache, projectorsSuppressed);
    if (ownContext)
        ReleaseRenderLoopContext(loop);
}

constexpr CameraRenderLoopHooks kHooks = {&CreateCameraRenderLoop, &DestroyCameraRenderLoop, &RenderCameraDepthPass,
                                          &RunCameraRender};

bool CameraHasImageFilters(Camera& camera)
{
    return camera.HasImageFilters();
}

// Cameras keep no command buffers yet.
bool CameraHasCommandBuffers(Camera&)
{
    return false;
}

constexpr CameraStackHooks kStackHooks = {&CameraHasImageFilters, &CameraHasCommandBuffers};
// Before the cameras' classes and scenes exist.
constexpr int32_t kRenderLoopsInitOrder = 0;
}  // namespace

void InstallCameraRenderLoopHooks()
{
    SetCameraRenderLoopHooks(&kHooks);
    SetCameraStackHooks(&kStackHooks);
}

void RemoveCameraRenderLoopHooks()
{
    if (GetCameraRenderLoopHooks() == &kHooks)
    {
        SetCameraRenderLoopHooks(nullptr);
        SetCameraStackHooks(nullptr);
    }
}

void RegisterRenderLoopsStatic()
{
    RegisterInitCleanupCallbacks(
        [](void*) {
            InitializeRenderLoopShaderValues();
            InstallMeshNodeDrawCallbacks();
            InstallCameraRenderLoopHooks();
        },
        [](void*) {
            RemoveCameraRenderLoopHooks();
            RemoveMeshNodeDrawCallbacks();
        },
        kRenderLoopsInitOrder);
}
