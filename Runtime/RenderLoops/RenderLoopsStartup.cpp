/*
 * Connects the render loops to the camera, camera-stack and command-buffer code through installed
 * function pointers. RegisterRenderLoopsStatic enters two callbacks: the first sets up the shader
 * values, the node draw callbacks and then the hooks, the second takes the hooks and callbacks out
 * before it drops the cached materials. The small functions in the unnamed namespace adapt camera,
 * cull-result, mesh and renderer calls to the hook signatures. The hook tables are installed by
 * address, and the address of kHooks later tells whether this installation is still the current
 * one.
 */
#include "Runtime/RenderLoops/RenderLoopsStartup.h"

#include "Runtime/BatchRendering/MeshDrawing.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/BatchRendering/LineNodeDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/RendererTransformSync.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/BatchRendering/MeshNodeDrawing.h"
#include "Runtime/BatchRendering/SpriteNodeDrawing.h"
#include "Runtime/RenderLoops/DeferredRenderLoops.h"
#include "Runtime/RenderLoops/DepthPass.h"
#include "Runtime/RenderLoops/MotionVectors.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/RenderLoops/RenderLoopShaderValues.h"
#include "Runtime/RenderLoops/ScreenSpaceShadows.h"
#include "Runtime/RenderLoops/Skybox.h"
#include "Runtime/Lumaform/PassApplication.h"

namespace
{
void RenderCameraDepthPass(CullResults& results)
{
    // Without a shared scene nothing is drawn and the caller gets no signal. The replacement
    // shader and tag come from the cull results, not from the camera.
    if (SharedRendererScene* scene = results.GetOrCreateSharedRendererScene())
        RenderDepthPassForScene(*scene, ReplacementPassSpec{results.replacementShader, results.replacementTag}, false,
                                GetDefaultPassContext());
}

void RenderCameraDepthNormalsPass(CullResults& results, Shader* depthNormalsShader)
{
    if (SharedRendererScene* scene = results.GetOrCreateSharedRendererScene())
        RenderReplacementPassForScene(*scene, depthNormalsShader, "RenderType", GetDefaultPassContext());
}

// The entries are positional, so their order must match the fields of CameraRenderLoopHooks. The
// table has static storage because its address stays installed until clean-up.
constexpr CameraRenderLoopHooks kHooks = {&CreateCameraRenderLoop,       &DestroyCameraRenderLoop, &RenderCameraDepthPass,
                                          &RunCameraRenderLoop,          &RenderCameraDepthNormalsPass,
                                          &CreateRenderLoopContext,      &ReleaseRenderLoopContext,
                                          &GetCameraSkyboxMaterial};

bool CameraHasImageFilters(Camera& camera)
{
    return camera.HasImageFilters();
}

bool CameraHasCommandBuffers(Camera& camera)
{
    return camera.GetCommandBufferLists().CountBuffers() > 0;
}

constexpr CameraStackHooks kStackHooks = {&CameraHasImageFilters, &CameraHasCommandBuffers};

bool DrawCommandBufferMesh(const CommandBufferMeshDraw& draw)
{
    MeshBuffers buffers;
    // False tells the caller that nothing was drawn: no mesh, no buffers for the requested
    // channels, or no index buffer to draw the sub-mesh from.
    if (draw.mesh == nullptr || !draw.mesh->GetMeshBuffers(buffers, draw.channelMask, nullptr) ||
        buffers.indexBuffer == nullptr)
        return false;
    return DrawMeshSubsetInstances(CurrentGraphicsDevice(), buffers, *draw.mesh, draw.subMeshIndex, draw.instanceCount,
                                   draw.argumentBuffer, draw.argumentOffset);
}
// The renderer with its transform cache brought up to date.
BaseRenderer* FindCommandBufferRenderer(int32_t instanceID)
{
    // Id 0 stands for no object and skips the lookup. The id may name an object of another class,
    // so the type test has to come before the static_cast below.
    Object* object = instanceID != 0 ? PPtr<Object>::FromInstanceID(instanceID).Get() : nullptr;
    if (object == nullptr || !object->Is<Renderer>())
        return nullptr;
    Renderer* renderer = static_cast<Renderer*>(object);
    // A command buffer can name a renderer at any point of the frame, so its transform is synced
    // here, before the caller reads it.
    if (RendererTransformSync* sync = RendererTransformSync::Get())
        sync->SyncRenderer(*renderer, GetRendererScene());
    return renderer;
}
// Before the cameras' classes and scenes exist.
constexpr int32_t kRenderLoopsInitOrder = 0;
}  // namespace

void InstallCameraRenderLoopHooks()
{
    SetCameraRenderLoopHooks(&kHooks);
    SetCameraStackHooks(&kStackHooks);
    SetCommandBufferMeshDrawer(&DrawCommandBufferMesh);
    SetCommandBufferRendererLookup(&FindCommandBufferRenderer);
}

void RemoveCameraRenderLoopHooks()
{
    // Clears the four hooks only while kHooks is still the installed table. A second call, or a
    // call after another table was set, therefore changes nothing.
    if (GetCameraRenderLoopHooks() == &kHooks)
    {
        SetCameraRenderLoopHooks(nullptr);
        SetCameraStackHooks(nullptr);
        SetCommandBufferMeshDrawer(nullptr);
        SetCommandBufferRendererLookup(nullptr);
    }
}

void RegisterRenderLoopsStatic()
{
    RegisterInitCleanupCallbacks(
        [](void*) {
            InitializeRenderLoopShaderValues();
            InstallMeshNodeDrawCallbacks();
            InstallSpriteNodeDrawCallbacks();
            InstallLineNodeDrawCallbacks();
            InstallCameraRenderLoopHooks();
        },
        [](void*) {
            // The hooks go first, so no camera hook still leads into the loops while their
            // callbacks and materials are taken away.
            RemoveCameraRenderLoopHooks();
            RemoveMeshNodeDrawCallbacks();
            RemoveSpriteNodeDrawCallbacks();
            RemoveLineNodeDrawCallbacks();
            ForgetScreenSpaceShadowMaterial();
            ForgetDeferredMaterials();
            ForgetMotionVectorMaterial();
        },
        kRenderLoopsInitOrder);
}
