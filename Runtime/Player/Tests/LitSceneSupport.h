#pragma once
// What the lit scene's test and its frame benchmark share: the cube mesh's source, the engine
// services a camera frame on the OpenGL ES device needs (started once the device is made and its
// back buffer set, stopped before the device goes), and one camera frame as the player draws it.
//
//     ASSERT_TRUE(litscene::StartGraphics(*device, 128));
//     ... load the scene, give the renderers their materials ...
//     litscene::DrawCameraFrame(*device, camera, kRenderingPathForward, 128);
//     litscene::StopGraphics();
//
// The deferred paths' light volumes as the built-in resources hold them, installed as the light
// mesh lookup: litscene::MakeLightVolumes(sourceRoot) ... litscene::ReleaseLightVolumes().
#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/BatchRendering/MeshNodeDrawing.h"
#include "Runtime/BatchRendering/LineNodeDrawing.h"
#include "Runtime/BatchRendering/SpriteNodeDrawing.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/MeshSource/MeshSource.h"
#include "Runtime/Player/PlayerInitialization.h"
#include "Runtime/RenderLoops/DeferredRenderLoops.h"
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

// The lit scene's point lights and cubes as scene source lines: four lights of range 8 before the
// grid's corners ("Red", "Green", "Blue", "Yellow"), 5 x 3 x 4 cubes "Cube0".. from x -6 to 6,
// y -3 to 3, z 4 to 22 with "cube.mesh", and extraLights more point lights "Extra0".. (intensity
// 0.3, range 4) in rings of seven before each layer, warm to cool.
inline constexpr int32_t kLitSceneCubes = 5 * 3 * 4;
inline std::string LightsAndCubesSource(int32_t extraLights)
{
    std::string scene =
        "Red @-4,2,3\n+ Light type=2 color=\"#ff3020\" intensity=1 range=8\n"
        "Green @4,2,3\n+ Light type=2 color=\"#30ff30\" intensity=1 range=8\n"
        "Blue @-4,-2,8\n+ Light type=2 color=\"#3040ff\" intensity=1 range=8\n"
        "Yellow @4,-2,8\n+ Light type=2 color=\"#ffe020\" intensity=1 range=8\n";
    for (int32_t i = 0; i < kLitSceneCubes; ++i)
        scene += Format("Cube%d @%g,%g,%g\n+ MeshFilter mesh=\"cube.mesh\"\n+ MeshRenderer\n", i,
                        static_cast<float>(i % 5) * 3.0f - 6.0f, static_cast<float>((i / 5) % 3) * 3.0f - 3.0f,
                        static_cast<float>(i / 15) * 6.0f + 4.0f)
                     .c_str();
    for (int32_t i = 0; i < extraLights; ++i)
    {
        const float angle = static_cast<float>(i % 7) * 0.8976f;
        scene += Format("Extra%d @%g,%g,%g\n+ Light type=2 color=\"%g,%g,%g\" intensity=0.3 range=4\n", i,
                        std::cos(angle) * 4.5f, std::sin(angle) * 2.5f, static_cast<float>(i / 7) * 6.0f + 2.5f,
                        1.0f - 0.12f * static_cast<float>(i % 7), 0.5f, 0.2f + 0.12f * static_cast<float>(i % 7))
                     .c_str();
    }
    return scene;
}

// The meshes made from the "engine <id> Mesh" blocks of the built-in resource source, by name.
struct LightVolumes
{
    MeshSourceSet* sources = nullptr;
    std::vector<std::pair<std::string, Mesh*>> meshes;
};
inline LightVolumes& GetLightVolumes()
{
    static LightVolumes s_Volumes;
    return s_Volumes;
}
inline Mesh* FindLightVolume(const char* name)
{
    for (const auto& volume : GetLightVolumes().meshes)
        if (volume.first == name)
            return volume.second;
    return nullptr;
}

// The three light volumes and the probe boxes' cube made from the source tree's built-in resource
// source and the lookup installed; false when the source does not read or holds another number of meshes.
inline bool MakeLightVolumes(const std::string& sourceRoot)
{
    std::ifstream in(sourceRoot + "/Samples/Shaders/builtin-resources.txt");
    LightVolumes& volumes = GetLightVolumes();
    volumes.sources = new MeshSourceSet();
    std::string line, block;
    bool inMesh = false;
    while (std::getline(in, line))
    {
        if (line.rfind("engine ", 0) == 0 && line.size() > 5 && line.compare(line.size() - 5, 5, " Mesh") == 0)
        {
            inMesh = true;
            block.clear();
        }
        else if (inMesh && line == "end")
        {
            inMesh = false;
            core::string error;
            Mesh* mesh = volumes.sources->Make(core::string(block.c_str()), core::string("light volume"), error);
            if (mesh == nullptr)
                return false;
            mesh->AwakeFromLoad(kDidLoadFromDisk);
            volumes.meshes.emplace_back(mesh->GetName(), mesh);
        }
        else if (inMesh)
            block += line + "\n";
    }
    SetDeferredLightMeshLookup(&FindLightVolume);
    return volumes.meshes.size() == 4;
}

inline void ReleaseLightVolumes()
{
    SetDeferredLightMeshLookup(nullptr);
    LightVolumes& volumes = GetLightVolumes();
    volumes.meshes.clear();
    delete volumes.sources;
    volumes.sources = nullptr;
}
}  // namespace litscene
