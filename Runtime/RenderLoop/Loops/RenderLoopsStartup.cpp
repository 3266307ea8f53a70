#include "Runtime/RenderLoop/Loops/RenderLoopsStartup.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/GfxDevice/BatchRendering/MeshNodeDrawing.h"
#include "Runtime/RenderLoop/Loops/RenderLoop.h"
#include "Runtime/RenderLoop/Loops/RenderLoopShaderValues.h"

namespace
{
constexpr CameraRenderLoopHooks kHooks = {&CreateCameraRenderLoop, &DestroyCameraRenderLoop, &RunCameraRenderLoop};
// Before the cameras' classes and scenes exist.
constexpr int32_t kRenderLoopsInitOrder = 0;
}  // namespace

void InstallCameraRenderLoopHooks()
{
    SetCameraRenderLoopHooks(&kHooks);
}

void RemoveCameraRenderLoopHooks()
{
    if (GetCameraRenderLoopHooks() == &kHooks)
        SetCameraRenderLoopHooks(nullptr);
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
