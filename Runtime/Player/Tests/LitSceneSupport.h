#pragma once
// What the lit scene's test and its frame benchmark share: the cube mesh's source, the engine
// services a camera frame on the OpenGL ES device needs (started once the device is made and its
// back buffer set, stopped before the device goes), and one camera frame as the player draws it.
//
//     ASSERT_TRUE(litscene::StartGraphics(*device, 128));
//     ... load the scene, give the renderers their materials ...
//     litscene::DrawCameraFrame(*device, camera, kRenderingPathForward, 128);
//     litscene::StopGraphics();
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/BatchRendering/MeshNodeDrawing.h"
#include "Runtime/BatchRendering/LineNodeDrawing.h"
#include "Runtime/BatchRendering/SpriteNodeDrawing.h"
#include "Runtime/Player/PlayerInitialization.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/RenderLoops/RenderLoopsStartup.h"
#include "Runtime/RenderLoops/Tests/RenderLoopsFixtureShaders.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Lumaform/Tests/FullScreenTriangle.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/Textures/TextureObjectMap.h"

namespace litscene
{
// A unit cube with a normal per face (four corners each).
inline constexpr const char* kCubeMesh =
    "Mesh name=\"cube\"\nvertices\n"
    "-0.5 -0.5 -0.5\n0.5 -0.5 -0.5\n0.5 0.5 -0.5\n-0.5 0.5 -0.5\n"        // -z
    "0.5 -0.5 0.5\n-0.5 -0.5 0.5\n-0.5 0.5 0.5\n0.5 0.5 0.5\n"            // +z
    "-0.5 -0.5 0.5\n-0.5 -0.5 -0.5\n-0.5 0.5 -0.5\n-0.5 0.5 0.5\n"        // -x
    "0.5 -0.5 -0.5\n0.5 -0.5 0.5\n0.5 0.5 0.5\n0.5 0.5 -0.5\n"            // +x
    "-0.5 0.5 -0.5\n0.5 0.5 -0.5\n0.5 0.5 0.5\n-0.5 0.5 0.5\n"            // +y
    "-0.5 -0.5 0.5\n0.5 -0.5 0.5\n0.5 -0.5 -0.5\n-0.5 -0.5 -0.5\n"        // -y
    "normals\n"
    "0 0 -1\n0 0 -1\n0 0 -1\n0 0 -1\n0 0 1\n0 0 1\n0 0 1\n0 0 1\n"
    "-1 0 0\n-1 0 0\n-1 0 0\n-1 0 0\n1 0 0\n1 0 0\n1 0 0\n1 0 0\n"
    "0 1 0\n0 1 0\n0 1 0\n0 1 0\n0 -1 0\n0 -1 0\n0 -1 0\n0 -1 0\n"
    "submesh triangles\n"
    "0 2 1\n0 3 2\n4 6 5\n4 7 6\n8 10 9\n8 11 10\n12 14 13\n12 15 14\n16 18 17\n16 19 18\n20 22 21\n20 23 22\n";

// The device made current for the engine, its graphics initialised with the fixture shaders'
// built-in loader, a size x size screen, two job workers, the render loops' hooks and the file
// system; false when the engine's graphics do not initialise.
inline bool StartGraphics(GfxDevice& device, int32_t size)
{
    SetGfxDevice(&device);
    CreateTextureLookupMap();
    if (!InitializeEngineGraphics())
        return false;
    SetBuiltinShaderLoader(&LoadFixtureBuiltinShader);
    GetFixedSizeScreenManager().SetSize(size, size);
    CreateJobQueue(2);
    InstallCameraRenderLoopHooks();
    InstallMeshNodeDrawCallbacks();
    InstallSpriteNodeDrawCallbacks();
    InstallLineNodeDrawCallbacks();
    CreateFileSystem();
    return true;
}

// The reverse of StartGraphics, once the scene and its fixture shaders are gone.
inline void StopGraphics()
{
    DestroyFileSystem();
    RemoveSpriteNodeDrawCallbacks();
    RemoveMeshNodeDrawCallbacks();
    RemoveCameraRenderLoopHooks();
    DestroyJobQueue();
    GetFixedSizeScreenManager().SetSize(0, 0);
    SetBuiltinShaderLoader(nullptr);
    CleanupEngine();
    DestroyTextureLookupMap();
    SetGfxDevice(nullptr);
}

// The back buffer as the target, cleared to black; the camera culled, its view and projection
// set as its render set-up does, and drawn on the path. False when the culling did not finish.
inline bool DrawCameraFrame(GfxDevice& device, Camera& camera, int32_t renderingPath, int32_t size)
{
    AimAtBackBuffer(device, size);
    device.Clear(1 | 2, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    CullResults results;
    camera.CullWithFlags(results, 0);
    CameraRenderLoop& loop = *camera.GetRenderLoop();
    CreateRenderLoopContext(camera, *results.GetOrCreateSharedRendererScene(), loop);
    SetCameraViewProjection(camera, true);
    RunCameraRenderLoop(loop, renderingPath, results, nullptr, false);
    ReleaseRenderLoopContext(loop);
    return results.IsCullingDone();
}
}  // namespace litscene
