// A scene written as scene sources with a directional light (two cascades), a spot light and a
// point light over a ground plane and casters, culled by its camera with shadows on: every
// shadowed light's caster list (by game-object name), its cascade split distances and its
// world-to-shadow matrices are written as text and compared with a golden text kept beside the
// test, on one and on four workers.
// VEXRA_UPDATE_GOLDENS=1 writes the golden from what was computed instead of comparing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/PlayerDataWriter/Tests/SceneRenderTest.h"
#include "Runtime/RenderLoops/ShadowMapJob.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/QualitySettings.h"

namespace
{
// A ground of 24 x 24 around the origin at height 0, facing up.
constexpr const char* kGroundMesh =
    "Mesh name=\"ground\"\nvertices\n-12 0 -12\n12 0 -12\n12 0 12\n-12 0 12\n"
    "normals\n0 1 0\n0 1 0\n0 1 0\n0 1 0\nsubmesh triangles\n0 2 1\n0 3 2\n";

std::string ShadowSceneSource()
{
    std::string scene =
        "Main @0,4,-12\n+ Camera fieldOfView=60 nearClipPlane=0.3 farClipPlane=60 clearFlags=2\n"
        "Sun @0,10,0\n+ Light type=1 intensity=0.8 shadows=1\n"
        "Spot @2,6,4\n+ Light type=0 intensity=1 range=14 spotAngle=70 shadows=1\n"
        "Bulb @-4,3,6\n+ Light type=2 intensity=1 range=7 shadows=2\n"
        "Ground @0,0,0\n+ MeshFilter mesh=\"ground.mesh\"\n+ MeshRenderer\n";
    for (int32_t i = 0; i < 9; ++i)
        scene += Format("Caster%d @%g,0.5,%g\n+ MeshFilter mesh=\"cube.mesh\"\n+ MeshRenderer\n", i,
                        static_cast<float>(i % 3) * 4.0f - 4.0f, static_cast<float>(i / 3) * 5.0f - 2.0f)
                     .c_str();
    scene += "Far @0,0.5,70\n+ MeshFilter mesh=\"cube.mesh\"\n+ MeshRenderer\n";   // beyond the shadow distance
    return scene;
}

class ShadowSceneSetup : public SceneRenderTest
{
protected:
    ShadowSceneSetup() : SceneRenderTest(64) {}

    void SetUp() override
    {
        SceneRenderTest::SetUp();
        if (!m_Started)
            return;
        m_SavedCaps = GetGraphicsCaps();
        // Shadows on for this device whatever the context reports: the test computes maps' set-up
        // only and draws nothing.
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasNativeShadowMap = true;
        caps.hasRenderToCubemap = true;
        caps.supportsRenderTextureFormat[kShadowFormatShadowMap] = true;
        caps.supportsRenderTextureFormat[kShadowFormatColorEncodedCube] = true;
        caps.maxRenderTextureSize = 4096;
        caps.maxCubeMapSize = 4096;
    }
    void ReleaseScene() override
    {
        if (m_Quality != nullptr)
        {
            SetGameManager(kQualitySettings, m_PreviousQuality);
            Object::Delete(m_Quality);
        }
        if (m_Graphics != nullptr)
        {
            SetGameManager(kGraphicsSettings, m_PreviousGraphics);
            Object::Delete(m_Graphics);
        }
        GetGraphicsCaps() = m_SavedCaps;
        litscene::ReleaseLightVolumes();
        SceneRenderTest::ReleaseScene();
    }
    void UseShadowSettings()
    {
        m_PreviousQuality = GetQualitySettingsIfExists();
        m_Quality = Object::Produce<QualitySettings>();
        m_Quality->Reset();
        for (QualitySetting& level : m_Quality->GetLevels())
        {
            level.shadows = 2;
            level.shadowDistance = 30.0f;
            level.shadowCascades = 2;
            level.shadowCascade2Split = 0.3f;
            level.shadowProjection = 0;
            level.shadowResolution = 1;
        }
        SetGameManager(kQualitySettings, m_Quality);
        m_PreviousGraphics = GetGraphicsSettingsIfExists();
        m_Graphics = Object::Produce<GraphicsSettings>();
        m_Graphics->Reset();
        for (int32_t tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
            m_Graphics->GetTierSettings(tier).useCascadedShadowMaps = true;
        SetGameManager(kGraphicsSettings, m_Graphics);
    }
    BuiltinShaderSettings& LoadShadowFrame();
    void LoadDeferredShadowFrame();
    void UseDeferredPath(Camera& camera, const struct DeferredPathCase& path);
    // The set-up of every shadowed light of the camera's culling, as text.
    std::string Describe(Camera& camera)
    {
        CullResults results;
        camera.CullWithFlags(results, 0);
        EXPECT_TRUE(results.IsCullingDone());
        results.GetOrCreateSharedRendererScene();
        std::ostringstream out;
        const ShadowMapCameraValues values = ShadowMapCameraValuesOf(camera, 64, 64);
        const MinMaxAABB receivers(Vector3f(-12, -0.1f, -12), Vector3f(12, 1, 12));
        for (size_t i = 0; i < results.shadowedLights.size(); ++i)
        {
            const ActiveLight& active = results.activeLights[results.shadowedLights[i].activeLightIndex];
            Light* light = dynamic_cast<Light*>(Object::IDToPointer(active.light->ownerInstanceID));
            out << "light " << (light != nullptr ? light->GetGameObject().GetName() : "?") << " type " << active.lightType
                << "\n  casters";
            const ShadowCasterCullResult* casters = results.SyncShadowCasterCulling(static_cast<int32_t>(i));
            if (casters != nullptr)
                for (int32_t source = 0; source < kRendererSourceCount; ++source)
                    for (int32_t index : casters->casters[source])
                    {
                        const SceneNode& node = results.sceneParameters.sources[source].nodes[index];
                        const Component* owner =
                            dynamic_cast<Component*>(Object::IDToPointer(node.renderer->GetRendererInstanceID()));
                        out << " " << (owner != nullptr ? owner->GetGameObject().GetName() : "?");
                    }
            out << "\n";
            PreparedShadowMap* prepared = PrepareShadowMapJob(results, static_cast<int32_t>(i), receivers, values);
            if (prepared == nullptr)
            {
                out << "  no map\n";
                continue;
            }
            SyncShadowMapSetupJob(prepared->header);
            const ShadowMapJobHeader& header = prepared->header;
            out << "  map " << header.shape.width << "x" << header.shape.height << (header.shape.cube ? " cube" : "")
                << " cascades " << prepared->splits.count << " enabled " << header.cascades.enabledMask << "\n  splits";
            for (int32_t k = 0; k <= prepared->splits.count; ++k)
                out << Format(" %.4f", prepared->splits.distances[k]).c_str();
            out << "\n";
            const int32_t matrices = active.lightType == 1 ? prepared->splits.count : 1;
            for (int32_t k = 0; k < matrices; ++k)
            {
                out << "  worldToShadow" << k;
                for (int32_t row = 0; row < 4; ++row)
                    for (int32_t column = 0; column < 4; ++column)
                        out << Format(" %.4f", header.worldToShadow[k].Get(row, column) + 0.0f).c_str();
                out << "\n";
            }
            if (header.shape.cube)
                out << Format("  face0 forward %.3f %.3f %.3f\n", header.faces[0].forward.x + 0.0f,
                              header.faces[0].forward.y + 0.0f, header.faces[0].forward.z + 0.0f)
                           .c_str();
            ReleaseShadowMapJob(prepared);
        }
        return out.str();
    }

    GraphicsCaps m_SavedCaps;
    QualitySettings* m_Quality = nullptr;
    GraphicsSettings* m_Graphics = nullptr;
    QualitySettings* m_PreviousQuality = nullptr;
    GraphicsSettings* m_PreviousGraphics = nullptr;
};

void ExpectGoldenText(const std::string& text, const char* name)
{
    const std::string path = std::string(VEXRA_SOURCE_DIR) + "/Runtime/Player/Tests/Golden/" + name;
    const char* update = std::getenv("VEXRA_UPDATE_GOLDENS");
    if (update != nullptr && std::string(update) == "1")
    {
        std::ofstream(path) << text;
        return;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in.good()) << path << " is missing: run with VEXRA_UPDATE_GOLDENS=1 and check it";
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(golden.str(), text);
}
}  // namespace

TEST_F(ShadowSceneSetup, SplitsMatricesAndCasterListsMatchTheGoldenOnAnyWorkerCount)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    Load(ShadowSceneSource(), {{"cube.mesh", litscene::kCubeMesh}, {"ground.mesh", kGroundMesh}});
    ASSERT_FALSE(HasFatalFailure());
    Material* surface = MakeMaterial("SceneCaster", "_Color", ColorRGBAf(0.8f, 0.8f, 0.8f, 1.0f));
    for (const char* name : {"Ground", "Caster0", "Caster1", "Caster2", "Caster3", "Caster4", "Caster5", "Caster6",
                             "Caster7", "Caster8", "Far"})
    {
        GameObject* go = scenetest::FindByName(name);
        ASSERT_NE(go, nullptr) << name;
        MeshRenderer* renderer = go->QueryComponent<MeshRenderer>();
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Material>(surface), 0);
    }
    UseShadowSettings();
    GameObject* main = scenetest::FindByName("Main");
    ASSERT_NE(main, nullptr);
    Camera& camera = *main->QueryComponent<Camera>();
    static_cast<Transform*>(main->GetTransform())->SetRotation(EulerToQuaternion(Vector3f(15.0f, 0.0f, 0.0f) * kDeg2Rad));
    GameObject* sun = scenetest::FindByName("Sun");
    ASSERT_NE(sun, nullptr);
    static_cast<Transform*>(sun->GetTransform())->SetRotation(EulerToQuaternion(Vector3f(50.0f, 30.0f, 0.0f) * kDeg2Rad));
    GameObject* spot = scenetest::FindByName("Spot");
    ASSERT_NE(spot, nullptr);
    static_cast<Transform*>(spot->GetTransform())->SetRotation(EulerToQuaternion(Vector3f(80.0f, 0.0f, 0.0f) * kDeg2Rad));

    // The lights take their new rotations when they are added again (in their order).
    for (const char* name : {"Sun", "Spot", "Bulb"})
    {
        Light* light = scenetest::FindByName(name)->QueryComponent<Light>();
        light->SetEnabled(false);
        light->SetEnabled(true);
    }

    const int32_t savedWorkers = JobQueueExists() ? GetJobQueueThreadCount() : 0;
    std::string first;
    for (int32_t workers : {1, 4})
    {
        if (JobQueueExists())
            DestroyJobQueue();
        CreateJobQueue(workers);
        const std::string text = Describe(camera);
        if (workers == 1)
            first = text;
        else
            EXPECT_EQ(first, text);
    }
    DestroyJobQueue();
    if (savedWorkers > 0)
        CreateJobQueue(savedWorkers);
    EXPECT_NE(first.find("light Sun"), std::string::npos);
    EXPECT_EQ(first.find(" Far"), std::string::npos);   // beyond the shadow distance: no caster
    ExpectGoldenText(first, "ShadowSceneSetup.txt");
}

namespace
{
// The shadow frame: the camera above and behind the ground looking down at three casters, lit by
// the sun (two cascades), a spot light from above and a point light, every surface shadowed.
std::string ShadowFrameSource()
{
    std::string scene =
        "Main @0,5,-9\n+ Camera fieldOfView=60 nearClipPlane=0.3 farClipPlane=40 clearFlags=2\n"
        "Sun @0,10,0\n+ Light type=1 color=\"#fff0d8\" intensity=0.5 shadows=1\n"
        "Spot @1.5,6,3\n+ Light type=0 color=\"#6080ff\" intensity=0.7 range=12 spotAngle=60 shadows=1\n"
        "Bulb @-3,1.5,1\n+ Light type=2 color=\"#ff6040\" intensity=0.6 range=6 shadows=1\n"
        "Ground @0,0,0\n+ MeshFilter mesh=\"ground.mesh\"\n+ MeshRenderer\n"
        "CasterA @-2,0.5,2\n+ MeshFilter mesh=\"cube.mesh\"\n+ MeshRenderer\n"
        "CasterB @1.5,0.5,3\n+ MeshFilter mesh=\"cube.mesh\"\n+ MeshRenderer\n"
        "CasterC @0,1.5,7\n+ MeshFilter mesh=\"cube.mesh\"\n+ MeshRenderer\n";
    return scene;
}
}  // namespace

// The shadow frame's scene loaded and posed, every surface of the shadowed material, shadows on
// with the sun's cascades collected on the screen by the built-in collector; answers the
// collector's setting.
BuiltinShaderSettings& ShadowSceneSetup::LoadShadowFrame()
{
    Load(ShadowFrameSource(), {{"cube.mesh", litscene::kCubeMesh}, {"ground.mesh", kGroundMesh}});
    Material* surface = MakeMaterial("SceneShadowed", "_Color", ColorRGBAf(0.7f, 0.7f, 0.65f, 1.0f));
    for (const char* name : {"Ground", "CasterA", "CasterB", "CasterC"})
    {
        MeshRenderer* renderer = scenetest::FindByName(name)->QueryComponent<MeshRenderer>();
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Material>(surface), 0);
    }
    UseShadowSettings();
    for (int32_t tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
        m_Graphics->GetTierSettings(tier).renderingPath = kRenderingPathForward;
    BuiltinShaderSettings& collector = m_Graphics->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows);
    collector.m_Mode = 1;
    collector.m_Shader = PPtr<Shader>(LoadShader(std::string(VEXRA_BUILT_SHADERS_DIR) + "/Internal-ScreenSpaceShadows.bin"));
    GameObject* main = scenetest::FindByName("Main");
    static_cast<Transform*>(main->GetTransform())->SetRotation(EulerToQuaternion(Vector3f(25.0f, 0.0f, 0.0f) * kDeg2Rad));
    static_cast<Transform*>(scenetest::FindByName("Sun")->GetTransform())
        ->SetRotation(EulerToQuaternion(Vector3f(30.0f, -40.0f, 0.0f) * kDeg2Rad));
    static_cast<Transform*>(scenetest::FindByName("Spot")->GetTransform())
        ->SetRotation(EulerToQuaternion(Vector3f(80.0f, 0.0f, 0.0f) * kDeg2Rad));
    for (const char* name : {"Sun", "Spot", "Bulb"})
    {
        Light* light = scenetest::FindByName(name)->QueryComponent<Light>();
        light->SetEnabled(false);
        light->SetEnabled(true);
    }
    main->QueryComponent<Camera>()->SetBackgroundColor(ColorRGBAf(0.2f, 0.25f, 0.35f, 1.0f));
    return collector;
}

// The frame with shadows on matches its golden; with the quality level's shadows off the same
// frame matches the unshadowed golden, and the ground beside a caster, away from the sun, is
// darker with shadows.
TEST_F(ShadowSceneSetup, TheShadowedAndUnshadowedFramesMatchTheirGoldens)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    BuiltinShaderSettings& collector = LoadShadowFrame();
    ASSERT_FALSE(HasFatalFailure());

    const std::vector<uint8_t> shadowed = RenderFrame();
    golden::Expect(shadowed, 64, "ShadowSceneFrame.ppm.txt", 3);
    for (QualitySetting& level : m_Quality->GetLevels())
        level.shadows = 0;
    const std::vector<uint8_t> plain = RenderFrame();
    golden::Expect(plain, 64, "ShadowSceneFrameUnshadowed.ppm.txt", 3);
    int32_t darker = 0;
    for (size_t i = 0; i < shadowed.size(); i += 4)
        darker += shadowed[i] + 8 < plain[i] ? 1 : 0;
    EXPECT_GT(darker, 20);   // pixels in a shadow
    EXPECT_EQ(0u, GetRenderBufferManager().GetTakenCount());

    // With the collector off the sun draws unshadowed (its map goes back to the pool), the local
    // lights keep their shadows.
    for (QualitySetting& level : m_Quality->GetLevels())
        level.shadows = 2;
    collector.m_Mode = 0;
    const std::vector<uint8_t> sunless = RenderFrame();
    int32_t darkerSunless = 0;
    for (size_t i = 0; i < sunless.size(); i += 4)
        darkerSunless += sunless[i] + 8 < plain[i] ? 1 : 0;
    EXPECT_LT(darkerSunless + 20, darker);
    EXPECT_EQ(0u, GetRenderBufferManager().GetTakenCount());
}

namespace
{
struct DeferredPathCase
{
    int32_t renderingPath;
    int32_t builtinShader;
    const char* shaderFile;
    const char* golden;
};
constexpr DeferredPathCase kDeferredPaths[] = {
    {kRenderingPathDeferredShading, kBuiltinShaderDeferred, "Internal-DeferredShading.bin", "ShadowSceneDeferred.ppm.txt"},
    {kRenderingPathLegacyDeferred, kBuiltinShaderLegacyDeferred, "Internal-PrePassLighting.bin",
     "ShadowSceneLegacyDeferred.ppm.txt"},
};
}  // namespace

// The shadow frame with what the deferred paths draw with: the copy and stencil-writer shaders
// by name and the light volumes.
void ShadowSceneSetup::LoadDeferredShadowFrame()
{
    ASSERT_TRUE(GetGraphicsCaps().hasDeferredPasses);
    LoadShadowFrame();
    ASSERT_FALSE(HasFatalFailure());
    MapBlitCopyShader();
    if (Object* mapper = MapFixtureShader(
            *LoadShader(std::string(VEXRA_BUILT_SHADERS_DIR) + "/Internal-StencilWrite.bin"), "Hidden/Internal-StencilWrite"))
        Keep(mapper);
    ASSERT_TRUE(litscene::MakeLightVolumes(VEXRA_SOURCE_DIR));
}

// The camera on the path, the graphics settings naming the path's lighting shader.
void ShadowSceneSetup::UseDeferredPath(Camera& camera, const DeferredPathCase& path)
{
    m_Graphics->GetBuiltinShaderSettings(path.builtinShader).m_Shader =
        PPtr<Shader>(LoadShader(std::string(VEXRA_BUILT_SHADERS_DIR) + "/" + path.shaderFile));
    camera.SetRenderingPath(path.renderingPath);
}

// The shadow frame lit by the sun alone, shadows off: the surface's forward base pass and the
// deferred paths' light pass both give colour x (light x diffuse + ambient x 2), so each deferred
// path's frame is the forward frame within the lighting buffer's rounding, in the project's
// (gamma) colour space as the forward passes light.
TEST_F(ShadowSceneSetup, ASunLitFrameOnTheDeferredPathsIsTheForwardFrame)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    LoadDeferredShadowFrame();
    ASSERT_FALSE(HasFatalFailure());
    for (const char* name : {"Spot", "Bulb"})
        scenetest::FindByName(name)->QueryComponent<Light>()->SetEnabled(false);
    for (QualitySetting& level : m_Quality->GetLevels())
        level.shadows = 0;
    Camera& camera = *scenetest::FindByName("Main")->QueryComponent<Camera>();
    camera.SetRenderingPath(kRenderingPathForward);
    const std::vector<uint8_t> forward = RenderFrame();
    for (const DeferredPathCase& path : kDeferredPaths)
    {
        SCOPED_TRACE(path.shaderFile);
        UseDeferredPath(camera, path);
        const std::vector<uint8_t> deferred = RenderFrame();
        ASSERT_EQ(deferred.size(), forward.size());
        int32_t off = 0, worst = 0;
        for (size_t i = 0; i < deferred.size(); ++i)
        {
            const int32_t d = std::abs(int32_t(deferred[i]) - int32_t(forward[i]));
            off += d > 4 ? 1 : 0;
            worst = std::max(worst, d);
        }
        EXPECT_EQ(off, 0) << "largest difference " << worst;
    }
}

// The shadow frame on both deferred paths (the surface's G-buffer pass, or the legacy base and
// final passes), lit by the built-in "Hidden/Internal-DeferredShading" or
// "Hidden/Internal-PrePassLighting": each shadowed light's map is drawn right before its light
// and sampled by the light pass (the sun's cascades collected on the screen from the depth copy,
// the spot light's map, the point light's distance cube). Each path's frame matches its golden;
// with the quality level's shadows off the ground beside the casters is lighter, and no map is
// left taken from the pool either way.
TEST_F(ShadowSceneSetup, TheDeferredPathsDrawTheLightsShadowsAndMatchTheirGoldens)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    LoadDeferredShadowFrame();
    ASSERT_FALSE(HasFatalFailure());
    Camera& camera = *scenetest::FindByName("Main")->QueryComponent<Camera>();
    for (const DeferredPathCase& path : kDeferredPaths)
    {
        SCOPED_TRACE(path.golden);
        UseDeferredPath(camera, path);
        for (QualitySetting& level : m_Quality->GetLevels())
            level.shadows = 2;
        const std::vector<uint8_t> shadowed = RenderFrame();
        EXPECT_EQ(0u, GetRenderBufferManager().GetTakenCount());
        for (QualitySetting& level : m_Quality->GetLevels())
            level.shadows = 0;
        const std::vector<uint8_t> plain = RenderFrame();
        golden::Expect(shadowed, 64, path.golden, 3);
        int32_t darker = 0;
        for (size_t i = 0; i < shadowed.size(); i += 4)
            darker += shadowed[i] + 8 < plain[i] ? 1 : 0;
        EXPECT_GT(darker, 20);   // pixels in a shadow
        EXPECT_EQ(0u, GetRenderBufferManager().GetTakenCount());
    }
}

// The spot light alone over the shadow frame's ground on both deferred paths, shadows off: given a
// cookie whose left half is clear (alpha 0), the left half of its pool of light goes dark and the
// right half stays as it was without the cookie; a light's cookie reaches the light pass through
// "_LightTexture0" and "vexra_WorldToLight".
TEST_F(ShadowSceneSetup, ASpotLightsCookieShapesItsLightOnTheDeferredPaths)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    LoadDeferredShadowFrame();
    ASSERT_FALSE(HasFatalFailure());
    for (const char* name : {"Sun", "Bulb"})
        scenetest::FindByName(name)->QueryComponent<Light>()->SetEnabled(false);
    for (QualitySetting& level : m_Quality->GetLevels())
        level.shadows = 0;
    Texture2D* cookie = Keep(Object::Produce<Texture2D>());
    cookie->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, -1, 0);
    std::vector<ColorRGBAf> pixels(256);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            pixels[static_cast<size_t>(y * 16 + x)] = ColorRGBAf(1, 1, 1, x < 8 ? 0.0f : 1.0f);
    cookie->SetPixels(0, 0, 16, 16, static_cast<int64_t>(pixels.size()), pixels.data(), 0, 0);
    cookie->SetFilterMode(0);
    cookie->SetWrapMode(1);
    cookie->Apply(false, false);
    Light& spot = *scenetest::FindByName("Spot")->QueryComponent<Light>();
    Camera& camera = *scenetest::FindByName("Main")->QueryComponent<Camera>();
    for (const DeferredPathCase& path : kDeferredPaths)
    {
        SCOPED_TRACE(path.shaderFile);
        UseDeferredPath(camera, path);
        spot.SetCookie(nullptr);
        const std::vector<uint8_t> plain = RenderFrame();
        spot.SetCookie(cookie);
        const std::vector<uint8_t> shaped = RenderFrame();
        // The pool's centre column: the middle of the pixels the spot light makes bluer (bluer than
        // the sky).
        int32_t left = 64, right = -1;
        for (int32_t i = 0; i < 64 * 64; ++i)
            if (plain[static_cast<size_t>(i) * 4 + 2] > plain[static_cast<size_t>(i) * 4] + 45)
            {
                left = std::min(left, i % 64);
                right = std::max(right, i % 64);
            }
        ASSERT_LT(left + 10, right);
        const int32_t centre = (left + right) / 2;
        int32_t darkLeft = 0, changedRight = 0;
        for (int32_t i = 0; i < 64 * 64; ++i)
        {
            const size_t p = static_cast<size_t>(i) * 4 + 2;
            if (i % 64 < centre - 1)
                darkLeft += shaped[p] + 20 < plain[p] ? 1 : 0;
            else if (i % 64 > centre + 1)
                changedRight += std::abs(int32_t(shaped[p]) - int32_t(plain[p])) > 3 ? 1 : 0;
        }
        EXPECT_GT(darkLeft, 40);
        EXPECT_EQ(changedRight, 0);
    }
    spot.SetCookie(nullptr);
}
