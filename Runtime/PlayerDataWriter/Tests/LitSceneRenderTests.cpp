// A lit scene written as scene sources, loaded, culled by its camera and drawn through the camera
// render loop on the OpenGL ES device (Mesa, surfaceless) into a 128x128 target: a grid of cubes
// lit by one directional and four point lights, a transparent quad in front, a sky behind and
// linear fog towards the far cubes. The read-back matches a golden image kept as text beside the
// test within 2 per channel; the vertex-lit path (no per-pixel lights) has its own golden, and so
// has the camera's depth-normals texture.
// VEXRA_UPDATE_GOLDENS=1 writes the goldens from what was drawn instead of comparing.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Graphics/MeshFilter.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Graphics/RendererTransformSync.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/PlayerDataWriter/PlayerDataFixture.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/Tests/GoldenImage.h"
#include "Runtime/PlayerDataWriter/Tests/SceneRenderTest.h"
#include "Runtime/PlayerDataWriter/Tests/SceneTestSupport.h"
#include "Runtime/RenderLoops/Tests/RenderLoopsFixtureShaders.h"
#include "Runtime/RenderLoop/RenderSettings.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/RenderLoops/DeferredRenderLoops.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
constexpr int32_t kSize = PlayerFrameTest::kFrameSize;

// A unit quad facing -z.
constexpr const char* kQuadMesh =
    "Mesh name=\"quad\"\nvertices\n-0.5 -0.5 0\n0.5 -0.5 0\n0.5 0.5 0\n-0.5 0.5 0\n"
    "normals\n0 0 -1\n0 0 -1\n0 0 -1\n0 0 -1\nsubmesh triangles\n0 2 1\n0 3 2\n0 1 2\n0 2 3\n";

// The cubes and point lights of LitSceneSupport.h in front of the camera at the origin looking
// along +z (extraLights more point lights for the deferred paths); the quad at z 2.5; the
// directional light from the upper left (rotated to point down and right).
constexpr int32_t kCubeCount = litscene::kLitSceneCubes;
std::string SceneSource(int32_t extraLights = 0)
{
    std::string scene =
        "= RenderSettings fog=1 fogMode=1 fogStartDistance=6 fogEndDistance=30 fogColor=\"0.55,0.6,0.7\" "
        "ambientMode=3 ambientSkyColor=\"0.1,0.1,0.1\"\n"
        "Main @0,0,0\n+ Camera fieldOfView=60 nearClipPlane=0.3 farClipPlane=60 clearFlags=1\n"
        "Sun @0,10,0\n+ Light type=1 color=\"#fff2d9\" intensity=0.6\n"
        "Glass @0,0,2.5\n+ MeshFilter mesh=\"quad.mesh\"\n+ MeshRenderer\n";
    return scene + litscene::LightsAndCubesSource(extraLights);
}

class LitSceneRender : public SceneRenderTest
{
protected:
    LitSceneRender() : SceneRenderTest(kSize) {}

    // Writes and loads the scene, then gives its renderers their materials and the scene its sky.
    void Load(int32_t extraLights = 0)
    {
        SceneRenderTest::Load(SceneSource(extraLights), {{"cube.mesh", litscene::kCubeMesh}, {"quad.mesh", kQuadMesh}});
        if (HasFatalFailure())
            return;
        // Ten materials over the grid, warm to cool.
        std::vector<Material*> lit;
        for (int32_t i = 0; i < 10; ++i)
            lit.push_back(MakeMaterial("SceneLit", "_Color", ColorRGBAf(1.0f - 0.06f * i, 0.7f, 0.4f + 0.06f * i, 1.0f)));
        for (int32_t i = 0; i < kCubeCount; ++i)
        {
            GameObject* cube = scenetest::FindByName(Format("Cube%d", i).c_str());
            ASSERT_NE(cube, nullptr);
            MeshRenderer* renderer = cube->QueryComponent<MeshRenderer>();
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(PPtr<Material>(lit[i % 10]), 0);
        }
        GameObject* glass = scenetest::FindByName("Glass");
        ASSERT_NE(glass, nullptr);
        glass->QueryComponent<MeshRenderer>()->SetMaterialCount(1);
        glass->QueryComponent<MeshRenderer>()->SetMaterial(
            PPtr<Material>(MakeMaterial("SceneTransparent", "_Tint", ColorRGBAf(0.2f, 0.9f, 0.9f, 0.4f))), 0);
        ASSERT_NE(GetRenderSettings(), nullptr);
        GetRenderSettings()->SetSkyboxMaterial(MakeMaterial("SceneSky", "_SkyTint", ColorRGBAf(0.3f, 0.5f, 0.9f, 1.0f)));
    }
    // The engine stopped and started again in this process, as a second test would find it.
    void Restart()
    {
        TearDown();
        m_Objects.clear();
        m_Loaded = false;
        m_Sources.clear();
        SetUp();
    }
    Camera& MainCamera()
    {
        GameObject* main = scenetest::FindByName("Main");
        EXPECT_NE(main, nullptr);
        return *main->QueryComponent<Camera>();
    }
    // The camera culled and drawn on the given path; the target read back.
    // The render manager's frame with the camera on the given path (through the camera stack,
    // which gives the deferred paths their targets).
    std::vector<uint8_t> RenderCameras(int32_t renderingPath)
    {
        MainCamera().SetRenderingPath(renderingPath);
        return RenderFrame();
    }
    std::vector<uint8_t> Render(int32_t renderingPath)
    {
        Camera& camera = MainCamera();
        camera.SetRenderingPath(renderingPath);
        EXPECT_TRUE(litscene::DrawCameraFrame(*m_Device, camera, renderingPath, kSize));
        return ReadPixels(0, 0, kSize, kSize);
    }
};

const uint8_t* At(const std::vector<uint8_t>& pixels, int32_t x, int32_t y)
{
    return &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
}
}  // namespace

// Where the picture's parts fall (rows from the bottom): the sky above the horizon and the
// ground grey below it at the left edge, the quad in the middle, and the second layer of cubes
// (z 10) at columns 31 and 97, rows 31 and 97, each near one of the point lights; the far layer
// (z 22) deep in the fog.
TEST_F(LitSceneRender, TheForwardAndVertexLitFramesMatchTheirGoldens)
{
    Load();
    const std::vector<uint8_t> forward = Render(kRenderingPathForward);
    golden::Expect(forward, kSize, "LitSceneForward.ppm.txt", 2);
    const std::vector<uint8_t> vertexLit = Render(kRenderingPathVertexLit);
    golden::Expect(vertexLit, kSize, "LitSceneVertexLit.ppm.txt", 2);

    for (const std::vector<uint8_t>* frame : {&forward, &vertexLit})
    {
        const std::vector<uint8_t>& pixels = *frame;
        EXPECT_GT(At(pixels, 2, 125)[2], At(pixels, 2, 125)[0] + 100);   // the sky behind
        EXPECT_EQ(At(pixels, 2, 2)[0], 51);                              // its ground
        // The cyan quad blended over what is behind it: neither the quad's colour nor the sky's.
        EXPECT_GT(At(pixels, 64, 64)[1], At(pixels, 64, 64)[0] + 80);
        EXPECT_LT(At(pixels, 64, 64)[1], 229);
        // Lit from the lights' sides: blue low on the left, yellow low on the right.
        EXPECT_GT(At(pixels, 31, 31)[2], At(pixels, 97, 31)[2]);
        EXPECT_GT(At(pixels, 97, 31)[1], At(pixels, 31, 31)[1]);
        // Fog: the far cube at (33, 80) (z 22) is near the fog colour (140, 153, 178), the cube at
        // (29, 99) (z 10) far from it.
        const uint8_t kFog[3] = {140, 153, 178};
        int32_t farOff = 0, nearOff = 0;
        for (int32_t c = 0; c < 3; ++c)
        {
            farOff = std::max(farOff, std::abs(At(pixels, 33, 80)[c] - kFog[c]));
            nearOff = std::max(nearOff, std::abs(At(pixels, 29, 99)[c] - kFog[c]));
        }
        EXPECT_LT(farOff, 25);
        EXPECT_GT(nearOff, 25);
    }
    // Per pixel: red high on the left, green high on the right; per vertex the lights reach less.
    EXPECT_GT(At(forward, 31, 97)[0], At(forward, 31, 97)[1] + 50);
    EXPECT_GT(At(forward, 97, 97)[1], At(forward, 97, 97)[0] + 50);
    EXPECT_LT(At(vertexLit, 31, 97)[0] + 50, At(forward, 31, 97)[0]);
}

// Nothing the first engine start made outlives its stop: the second start in the same process
// (the sky's vertex buffers included) draws the same frame.
TEST_F(LitSceneRender, ASecondEngineStartInTheSameProcessDrawsTheSameFrame)
{
    for (int32_t run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run == 0 ? "first start" : "second start");
        if (run == 1)
            Restart();
        ASSERT_TRUE(m_Started);
        Load();
        golden::Expect(Render(kRenderingPathForward), kSize, "LitSceneForward.ppm.txt", 2);
    }
}

// The camera's depth-normals texture, made by its own pass with the settings' depth-normals shader
// before the main pass: the opaque cubes as their view-space normals (rg) and depth (b, the high
// byte of the depth over the far plane); the transparent quad has no opaque render type, so the
// cube behind it shows; the sky keeps the clear colour (a normal facing the camera, far away).
TEST_F(LitSceneRender, TheDepthNormalsTextureMatchesItsGolden)
{
    Load();
    // The scene's bundle has no graphics settings: these name the depth-normals shader.
    ASSERT_EQ(GetGraphicsSettingsIfExists(), nullptr);
    GraphicsSettings* settings = Object::Produce<GraphicsSettings>();
    m_Objects.push_back(settings);
    SetGameManager(kGraphicsSettings, settings);
    settings->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals).m_Shader = PPtr<Shader>(LoadShader("SceneDepthNormals"));
    Camera& camera = MainCamera();
    camera.SetDepthTextureMode(Camera::kDepthTexDepthNormals);
    AimAtBackBuffer(*m_Device, kSize);
    CullResults results;
    camera.CullWithFlags(results, 0);
    camera.UpdateDepthTextures(results);
    RenderTexture* texture = camera.GetDepthNormalsTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(kSize, texture->GetWidth());
    RenderTexture::SetActive(texture, 0, -1, 0, 0);
    const std::vector<uint8_t> pixels = ReadPixels(0, 0, kSize, kSize);
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    camera.ReleaseDepthTextures();
    SetGameManager(kGraphicsSettings, nullptr);
    golden::Expect(pixels, kSize, "LitSceneDepthNormals.ppm.txt", 2);

    // The sky: the clear colour (0.5, 0.5, 1).
    EXPECT_NEAR(At(pixels, 2, 125)[0], 128, 1);
    EXPECT_NEAR(At(pixels, 2, 125)[2], 255, 1);
    // Behind the quad, the front face of the cube at z 4 (its face at 3.5): facing the camera,
    // depth 3.5 / 60 (high byte 14).
    EXPECT_NEAR(At(pixels, 64, 64)[0], 128, 1);
    EXPECT_NEAR(At(pixels, 64, 64)[1], 128, 1);
    EXPECT_NEAR(At(pixels, 64, 64)[2], 14, 1);
}


namespace
{
// The lit scene with 32 point lights for a deferred path: the cube at (0, -3, 10) gets an unlit
// material without deferred passes (handed back to the forward loop, its flat colour at the bottom
// centre), the graphics settings name the path's built-in lighting shader, and the camera stack's
// copy, the stencil writer and the light volumes are found by name.
class DeferredLitScene : public LitSceneRender
{
protected:
    void LoadFor(int32_t builtinShader, const char* shaderFile)
    {
        ASSERT_TRUE(GetGraphicsCaps().hasDeferredPasses);
        Load(28);
        if (HasFatalFailure())
            return;
        GameObject* flat = scenetest::FindByName("Cube17");
        ASSERT_NE(flat, nullptr);
        flat->QueryComponent<MeshRenderer>()->SetMaterial(PPtr<Material>(Flat(1, 0, 1)), 0);
        GraphicsSettings* settings = Object::Produce<GraphicsSettings>();
        m_Objects.push_back(settings);
        SetGameManager(kGraphicsSettings, settings);
        settings->GetBuiltinShaderSettings(builtinShader).m_Shader =
            PPtr<Shader>(LoadShader(std::string(VEXRA_BUILT_SHADERS_DIR) + "/" + shaderFile));
        MapBlitCopyShader();
        if (Object* mapper = MapFixtureShader(
                *LoadShader(std::string(VEXRA_BUILT_SHADERS_DIR) + "/Internal-StencilWrite.bin"), "Hidden/Internal-StencilWrite"))
            Keep(mapper);
        ASSERT_TRUE(litscene::MakeLightVolumes(VEXRA_SOURCE_DIR));
    }
    void TearDown() override
    {
        litscene::ReleaseLightVolumes();
        if (m_Started)
            SetGameManager(kGraphicsSettings, nullptr);
        LitSceneRender::TearDown();
    }
    // The render texture a frame left under the global texture property, or null.
    static RenderTexture* GlobalRenderTexture(const char* property)
    {
        const ShaderPropertySheet* globals = GetGlobalShaderProperties();
        const int32_t offset = globals != nullptr ? globals->FindProperty(ShaderPropertyName::Find(property)) : -1;
        Texture* texture =
            offset >= 0 ? Texture::FindTextureByID(TextureID{globals->GetTextureValue(offset).textureID}) : nullptr;
        return texture != nullptr && texture->Is<RenderTexture>() ? static_cast<RenderTexture*>(texture) : nullptr;
    }
    // The frame on the path, the same scene forward and the path's frame without light volumes
    // (the lights away from the camera draw nothing: fewer lit pixels); the checks both frames share.
    void ExpectFrame(int32_t renderingPath, const char* golden)
    {
        const std::vector<uint8_t> frame = RenderCameras(renderingPath);
        const std::vector<uint8_t> forward = RenderCameras(kRenderingPathForward);
        SetDeferredLightMeshLookup(nullptr);
        const std::vector<uint8_t> withoutVolumes = RenderCameras(renderingPath);
        golden::Expect(frame, kSize, golden, 3);
        int32_t darker = 0;
        for (size_t i = 0; i < frame.size(); ++i)
            darker += withoutVolumes[i] + 8 < frame[i] ? 1 : 0;
        EXPECT_GT(darker, 200);
        // The sky behind and the cyan quad blended over the cubes: both drawn forward.
        EXPECT_GT(At(frame, 2, 125)[2], At(frame, 2, 125)[0] + 100);
        EXPECT_GT(At(frame, 64, 64)[1], At(frame, 64, 64)[0] + 80);
        // The flat cube, and lit from the lights' sides as on the forward path: red high on the
        // left, green high on the right.
        for (const std::vector<uint8_t>* each : {&frame, &forward})
        {
            const std::vector<uint8_t>& pixels = *each;
            EXPECT_EQ(At(pixels, 64, 31)[0], 255);
            EXPECT_EQ(At(pixels, 64, 31)[1], 0);
            EXPECT_EQ(At(pixels, 64, 31)[2], 255);
            EXPECT_GT(At(pixels, 31, 97)[0], At(pixels, 31, 97)[1] + 30);
            EXPECT_GT(At(pixels, 97, 97)[1], At(pixels, 97, 97)[0] + 30);
        }
    }
};
}  // namespace

// The deferred shading path: the G-buffer of the lit material's deferred pass, every light drawn
// into the lighting buffer through the built-in "Hidden/Internal-DeferredShading" (the lights near
// the camera as quads, the others as the built-in light volumes, marked in stencil first) and
// composed into the target; the transparent quad, the flat cube and the sky drawn forward after.
TEST_F(DeferredLitScene, TheDeferredShadingFrameWith32PointLightsMatchesItsGolden)
{
    LoadFor(kBuiltinShaderDeferred, "Internal-DeferredShading.bin");
    if (HasFatalFailure())
        return;
    ExpectFrame(kRenderingPathDeferredShading, "LitSceneDeferred.ppm.txt");
}

// The legacy deferred lighting path: the lit material's base pass into the normals texture, the
// lights into the light buffer through the built-in "Hidden/Internal-PrePassLighting", and its
// final pass over that buffer.
TEST_F(DeferredLitScene, TheLegacyDeferredFrameWith32PointLightsMatchesItsGolden)
{
    LoadFor(kBuiltinShaderLegacyDeferred, "Internal-PrePassLighting.bin");
    if (HasFatalFailure())
        return;
    ExpectFrame(kRenderingPathLegacyDeferred, "LitSceneLegacyDeferred.ppm.txt");
}

// A deferred camera that asks for depth and normals gets them from the G-buffer through the built-in
// "Hidden/Internal-CombineDepthNormals", in the encoding of a camera's own depth-normals pass: the
// cubes' view-space normals and depths, the sky facing the camera, far away. The transparent quad
// (no deferred pass) is not in it; the texture is read back from the global property the frame
// left it under; it is the forward camera's texture of the scene but for the cube without a
// deferred pass.
TEST_F(DeferredLitScene, TheDeferredDepthNormalsTextureMatchesItsGolden)
{
    LoadFor(kBuiltinShaderDeferred, "Internal-DeferredShading.bin");
    if (HasFatalFailure())
        return;
    MapFixtureShader(*LoadShader(std::string(VEXRA_BUILT_SHADERS_DIR) + "/Internal-CombineDepthNormals.bin"),
                     "Hidden/Internal-CombineDepthNormals");
    MainCamera().SetDepthTextureMode(Camera::kDepthTexDepthNormals);
    RenderCameras(kRenderingPathDeferredShading);
    RenderTexture* depthNormals = GlobalRenderTexture("_CameraDepthNormalsTexture");
    ASSERT_NE(depthNormals, nullptr);
    EXPECT_EQ(depthNormals->GetWidth(), kSize);
    RenderTexture::SetActive(depthNormals, 0, -1, 0, 0);
    const std::vector<uint8_t> pixels = ReadPixels(0, 0, kSize, kSize);
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    golden::Expect(pixels, kSize, "LitSceneDeferredDepthNormals.ppm.txt", 2);
    // The same as the forward camera's own depth-normals texture of the scene, but for the flat
    // cube at the bottom centre, which has no deferred pass (and this test's settings no
    // depth-normals shader for the forward objects).
    std::ifstream in(std::string(VEXRA_SOURCE_DIR) + "/Runtime/Player/Tests/Golden/LitSceneDepthNormals.ppm.txt");
    std::string magic;
    int32_t width = 0, height = 0, top = 0, off = 0;
    in >> magic >> width >> height >> top;
    ASSERT_EQ(width, kSize);
    for (int32_t i = 0; i < kSize * kSize * 3; ++i)
    {
        int32_t value = 0;
        in >> value;
        const int32_t x = i / 3 % kSize, y = i / 3 / kSize;
        const bool flatCube = x >= 56 && x <= 71 && y >= 21 && y <= 39;
        off += !flatCube && std::abs(pixels[static_cast<size_t>(i / 3) * 4 + i % 3] - value) > 2 ? 1 : 0;
    }
    EXPECT_EQ(off, 0);
    // The sky: the clear colour (0.5, 0.5, 1); behind the quad, the front face of the cube at z 4
    // (its face at 3.5) facing the camera, depth 3.5 / 60 (high byte 14), as the forward camera's.
    EXPECT_NEAR(At(pixels, 2, 125)[0], 128, 1);
    EXPECT_NEAR(At(pixels, 2, 125)[2], 255, 1);
    EXPECT_NEAR(At(pixels, 64, 64)[0], 128, 1);
    EXPECT_NEAR(At(pixels, 64, 64)[1], 128, 1);
    EXPECT_NEAR(At(pixels, 64, 64)[2], 14, 1);
}

// Two frames of a deferred camera that asks for depth and motion vectors, with the camera turned
// by two degrees about y and one cube moved right between them (the player loop storing the
// camera's last view-projection and stepping the renderers' frame first): the motion-vector
// texture through the built-in "Hidden/Internal-MotionVectors", read back as motion x 4 + 0.5 per
// channel (a blit into eight bits). Where only the camera turned, the scene moves left (red below
// mid-grey); the moved cube, drawn by the object pass, moves right against it.
TEST_F(DeferredLitScene, TheMotionVectorTextureOfAMovingCubeAndATurningCameraMatchesItsGolden)
{
    LoadFor(kBuiltinShaderDeferred, "Internal-DeferredShading.bin");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(GetGraphicsCaps().supportsRenderTextureFormat[13]);
    GraphicsSettings* settings = GetGraphicsSettingsIfExists();
    ASSERT_NE(settings, nullptr);
    BuiltinShaderSettings& motion = settings->GetBuiltinShaderSettings(kBuiltinShaderMotionVectors);
    motion.m_Mode = 1;
    motion.m_Shader = PPtr<Shader>(LoadShader(std::string(VEXRA_BUILT_SHADERS_DIR) + "/Internal-MotionVectors.bin"));
    Camera& camera = MainCamera();
    camera.SetDepthTextureMode(Camera::kDepthTexDepth | Camera::kDepthTexMotionVectors);
    // The camera was enabled while it looked ten degrees away: the matrix it stored then is not
    // the one of the frame before the turn.
    Transform& eye = *static_cast<Transform*>(camera.GetGameObject().GetTransform());
    const Quaternionf rest = eye.GetRotation();
    eye.SetRotation(EulerToQuaternion(Vector3f(0.0f, -10.0f, 0.0f) * kDeg2Rad));
    camera.ResetWorldToCameraMatrix();
    camera.SetEnabled(false);
    camera.SetEnabled(true);
    eye.SetRotation(rest);
    camera.ResetWorldToCameraMatrix();
    RenderCameras(kRenderingPathDeferredShading);

    // The next frame's first stage: the camera's view-projection of this frame becomes its
    // previous one, and the renderers' frame advances.
    const int32_t rendererFrame = RendererTransformSync::Get()->GetFrameCounter();
    PlayerLoopStages::UpdateCameraMotionVectors();
    EXPECT_EQ(RendererTransformSync::Get()->GetFrameCounter(), rendererFrame + 1);
    eye.SetRotation(EulerToQuaternion(Vector3f(0.0f, 2.0f, 0.0f) * kDeg2Rad));
    // The test process announces no transform changes to the camera: its view is recomputed here.
    camera.ResetWorldToCameraMatrix();
    GameObject* moved = scenetest::FindByName("Cube6");
    ASSERT_NE(moved, nullptr);
    Transform& cube = *static_cast<Transform*>(moved->GetTransform());
    cube.SetPosition(cube.GetPosition() + Vector3f(0.4f, 0.0f, 0.0f));
    RenderCameras(kRenderingPathDeferredShading);

    RenderTexture* texture = GlobalRenderTexture("_CameraMotionVectorsTexture");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), kSize);
    Material* view = Keep(Material::CreateMaterial(LoadShader("SceneMotionView"), 0));
    AimAtBackBuffer(*m_Device, kSize);
    Graphics::BlitMaterial(GetDefaultPassContext(), texture, nullptr, 0, view, 0, 0, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    const std::vector<uint8_t> pixels = ReadPixels(0, 0, kSize, kSize);
    golden::Expect(pixels, kSize, "LitSceneMotionVectors.ppm.txt", 2);

    // The sky in a corner and the middle of the picture: the camera's turn only, to the left, with
    // no vertical motion on the middle row.
    for (const auto& [x, y] : {std::pair{2, 120}, std::pair{64, 64}})
    {
        SCOPED_TRACE(Format("pixel %d, %d", x, y).c_str());
        EXPECT_LT(At(pixels, x, y)[0], 105);
    }
    EXPECT_NEAR(At(pixels, 64, 64)[1], 128, 2);
    // The moved cube at the left edge: to the right, against the camera's motion.
    EXPECT_GT(At(pixels, 3, 64)[0], 150);
}

// The deferred shading frame with graphics jobs on one worker and on four: with a wall of small
// cubes behind the scene there are nodes for four G-buffer jobs, each starting with its own
// stencil reference and state, and the picture is the same to the byte, the first frame's too.
TEST_F(DeferredLitScene, TheDeferredFrameOnOneAndOnFourWorkersHasTheSamePixels)
{
    LoadFor(kBuiltinShaderDeferred, "Internal-DeferredShading.bin");
    if (HasFatalFailure())
        return;
    GameObject* model = scenetest::FindByName("Cube0");
    ASSERT_NE(model, nullptr);
    const PPtr<Mesh> mesh = model->QueryComponent<MeshFilter>()->GetSharedMesh();
    const PPtr<Material> material = model->QueryComponent<MeshRenderer>()->GetMaterial(0);
    // All in view: with the scene's cubes more than three jobs' worth of nodes.
    constexpr int32_t kWall = 20 * 20;
    std::vector<GameObject*> wall;
    for (int32_t i = 0; i < kWall; ++i)
    {
        GameObject* go = CreateGameObjectWithComponents("Wall", {"Transform", "MeshFilter", "MeshRenderer"});
        wall.push_back(go);
        Transform& transform = *go->QueryComponent<Transform>();
        transform.SetPosition(Vector3f(static_cast<float>(i % 20) - 9.5f, static_cast<float>(i / 20) - 9.5f, 18.0f));
        transform.SetLocalScale(Vector3f(0.6f, 0.6f, 0.6f));
        go->QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
        MeshRenderer& renderer = *go->QueryComponent<MeshRenderer>();
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(material, 0);
    }
    const GfxDeviceHooks saved = GetGfxDeviceHooks();
    GfxDeviceHooks jobs = saved;
    jobs.graphicsJobsEnabled = [] { return true; };
    SetGfxDeviceHooks(&jobs);
    auto frameOn = [&](int32_t workers) {
        DestroyJobQueue();
        CreateJobQueue(workers);
        EXPECT_EQ(GfxDeviceAsyncCommand::GetRenderJobCount(*m_Device, kWall + kCubeCount - 1), workers);
        return RenderCameras(kRenderingPathDeferredShading);
    };
    // The scene's first frame too: its G-buffer pass has the scene's ambient as the later ones
    // have, not whatever an earlier forward draw left.
    const std::vector<uint8_t> first = frameOn(1);
    const std::vector<uint8_t> one = frameOn(1);
    const std::vector<uint8_t> four = frameOn(4);
    DestroyJobQueue();
    CreateJobQueue(2);
    SetGfxDeviceHooks(&saved);
    for (GameObject* go : wall)
        DestroyGameObjectHierarchy(*go);

    auto differing = [&](const std::vector<uint8_t>& other) {
        int32_t count = 0;
        for (size_t i = 0; i < one.size() && i < other.size(); ++i)
            count += one[i] != other[i] ? 1 : 0;
        return count;
    };
    ASSERT_EQ(one.size(), four.size());
    EXPECT_EQ(differing(four), 0);
    EXPECT_EQ(differing(first), 0);
}

namespace
{
// The deferred scene with the lit cubes' specular colour at half (the flat cube 17 is drawn
// forward), the reflections setting on and its shader given or not, and custom probes at the
// camera with cube maps of one colour.
class DeferredReflectionsScene : public DeferredLitScene
{
protected:
    void LoadReflective()
    {
        LoadFor(kBuiltinShaderDeferred, "Internal-DeferredShading.bin");
        if (HasFatalFailure())
            return;
        for (int32_t i = 0; i < kCubeCount; ++i)
        {
            if (i == 17)
                continue;
            GameObject* cube = scenetest::FindByName(Format("Cube%d", i).c_str());
            ASSERT_NE(cube, nullptr);
            Material* material = cube->QueryComponent<MeshRenderer>()->GetMaterial(0);
            ASSERT_NE(material, nullptr);
            material->SetColor(ShaderPropertyName::Find("_SpecColor"), ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
        }
        SetReflectionsShader(false);
    }
    void SetReflectionsShader(bool given)
    {
        BuiltinShaderSettings& reflections =
            GetGraphicsSettingsIfExists()->GetBuiltinShaderSettings(kBuiltinShaderDeferredReflections);
        reflections.m_Mode = 1;
        reflections.m_Shader = given ? PPtr<Shader>(LoadShader(std::string(VEXRA_BUILT_SHADERS_DIR) +
                                                               "/Internal-DeferredReflections.bin"))
                                     : PPtr<Shader>();
    }
    // A 16 x 16 cube map of one colour on every face.
    Cubemap* SolidCube(const ColorRGBAf& colour)
    {
        Cubemap* cube = Keep(Object::Produce<Cubemap>());
        EXPECT_TRUE(cube->InitTexture(16, 16, 4, 0, 6, 1, 0));
        for (int32_t face = 0; face < 6; ++face)
            for (int32_t y = 0; y < 16; ++y)
                for (int32_t x = 0; x < 16; ++x)
                    cube->SetPixel(face, x, y, colour);
        cube->UploadTexture();
        return cube;
    }
    // A custom probe on the camera's game object showing the cube map, its box of the size given
    // at the offset from the camera.
    ReflectionProbe* AddProbe(Cubemap* cube, const Vector3f& size, const Vector3f& offset)
    {
        core::string error;
        auto* probe = static_cast<ReflectionProbe*>(AddComponentByName(*scenetest::FindByName("Main"), "ReflectionProbe", &error));
        EXPECT_NE(probe, nullptr) << error.c_str();
        if (probe == nullptr)
            return nullptr;
        probe->SetMode(ReflectionProbe::kModeCustom);
        probe->SetCustomBakedTexture(cube);
        probe->SetBoxSize(size);
        probe->SetBoxOffset(offset);
        probe->SetEnabled(false);
        probe->SetEnabled(true);
        return probe;
    }
};
}  // namespace

// The deferred shading frame with the lit cubes' specular colour at half and a custom probe at the
// camera whose cube map is pure blue and whose box holds the left half of the scene (x -20 to 0,
// around the camera in depth: drawn as a quad). Through the built-in
// "Hidden/Internal-DeferredReflections" the probe's blue is added into the lighting buffer of the
// deferred pixels within its box only: the left cubes turn bluer, the right ones, the sky and the
// cube drawn forward stay as they were. Without the reflections material (the setting on, no
// shader) reflections are off and the frame is the scene's deferred golden with the lights'
// specular highlights on the lit cubes (the specular colour in G-buffer target 1): the frame of
// the scene without specular colour plus highlights, never darker.
TEST_F(DeferredReflectionsScene, AProbesReflectionShowsOnTheDeferredPixelsInItsBoxAndIsOffWithoutItsMaterial)
{
    LoadReflective();
    if (HasFatalFailure())
        return;
    Cubemap* blue = SolidCube(ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    // x -20 to 0, around the camera in depth.
    ASSERT_NE(AddProbe(blue, Vector3f(20.0f, 40.0f, 140.0f), Vector3f(-10.0f, 0.0f, 0.0f)), nullptr);
    const std::vector<uint8_t> off = RenderCameras(kRenderingPathDeferredShading);
    SetReflectionsShader(true);
    const std::vector<uint8_t> on = RenderCameras(kRenderingPathDeferredShading);
    golden::Expect(off, kSize, "LitSceneDeferredSpecular.ppm.txt", 3);
    golden::Expect(on, kSize, "LitSceneDeferredReflections.ppm.txt", 3);
    const std::vector<uint8_t> plain = golden::Read(kSize, "LitSceneDeferred.ppm.txt");
    ASSERT_EQ(plain.size(), off.size());
    int32_t highlights = 0, darker = 0;
    for (size_t i = 0; i < off.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
        {
            highlights += off[i + c] > plain[i + c] + 20 ? 1 : 0;
            darker += off[i + c] + 3 < plain[i + c] ? 1 : 0;
        }
    EXPECT_GT(highlights, 30);
    EXPECT_EQ(darker, 0);

    // The left cube near a light: bluer, red and green as they were; the right one as it was.
    EXPECT_GT(At(on, 31, 97)[2], At(off, 31, 97)[2] + 40);
    EXPECT_NEAR(At(on, 31, 97)[0], At(off, 31, 97)[0], 3);
    for (const auto& [x, y] : {std::pair{97, 97}, std::pair{2, 125}, std::pair{64, 31}})
    {
        SCOPED_TRACE(Format("pixel %d, %d", x, y).c_str());
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_NEAR(At(on, x, y)[c], At(off, x, y)[c], 3);
    }
    // Nothing right of the box and its blend distance (one unit, which the near cube in the middle
    // reaches: it fades out over its right half).
    int32_t bluer = 0;
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = kSize / 2 + 24; x < kSize; ++x)
            bluer += At(on, x, y)[2] > At(off, x, y)[2] + 8 ? 1 : 0;
    EXPECT_EQ(bluer, 0);

    // With a red default reflection of the scene's own drawn first (a quad over every deferred
    // pixel), the probe blended over it: the right cube redder, the left one blue as before (the
    // probe's weight is 1 inside its box), the sky and the forward cube as they were.
    Cubemap* red = SolidCube(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_NE(GetReflectionProbes(), nullptr);
    GetReflectionProbes()->SetDefaultReflection(red->GetInstanceID(), 1.0f);
    const std::vector<uint8_t> sky = RenderCameras(kRenderingPathDeferredShading);
    EXPECT_GT(At(sky, 97, 97)[0], At(off, 97, 97)[0] + 40);
    EXPECT_NEAR(At(sky, 97, 97)[2], At(off, 97, 97)[2], 3);
    for (int32_t c = 0; c < 3; ++c)
    {
        EXPECT_NEAR(At(sky, 31, 97)[c], At(on, 31, 97)[c], 3);
        EXPECT_NEAR(At(sky, 2, 125)[c], At(off, 2, 125)[c], 3);
        EXPECT_NEAR(At(sky, 64, 31)[c], At(off, 64, 31)[c], 3);
    }
}

// A probe box in front of the camera (crossing neither clip plane) around the upper left cube of
// the second layer: marked in stencil with the built-in "Cube.fbx" first, then drawn over the
// marked deferred pixels only: that cube turns bluer, the lower left one and the right ones not.
TEST_F(DeferredReflectionsScene, AProbeBoxInFrontOfTheCameraIsMarkedAndReflectsOnlyInsideIt)
{
    LoadReflective();
    if (HasFatalFailure())
        return;
    ASSERT_NE(AddProbe(SolidCube(ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f)), Vector3f(2.0f, 2.0f, 2.0f), Vector3f(-3.0f, 3.0f, 10.0f)),
              nullptr);
    const std::vector<uint8_t> off = RenderCameras(kRenderingPathDeferredShading);
    SetReflectionsShader(true);
    const std::vector<uint8_t> on = RenderCameras(kRenderingPathDeferredShading);
    golden::Expect(on, kSize, "LitSceneDeferredReflectionsBox.ppm.txt", 3);
    EXPECT_GT(At(on, 31, 97)[2], At(off, 31, 97)[2] + 40);
    for (const auto& [x, y] : {std::pair{31, 31}, std::pair{97, 97}, std::pair{97, 31}, std::pair{64, 64}})
    {
        SCOPED_TRACE(Format("pixel %d, %d", x, y).c_str());
        EXPECT_NEAR(At(on, x, y)[2], At(off, x, y)[2], 3);
    }
}
