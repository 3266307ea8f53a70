// A light's halo and lens flare and a projector's blob shadow drawn by the player's camera frame on the OpenGL ES
// device (Mesa, surfaceless) over a grey wall, read back against their goldens (kept as text).
// VEXRA_UPDATE_GOLDENS=1 writes the goldens from what was drawn instead of comparing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Flares.h"
#include "Runtime/Camera/Halos.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Graphics/Projector.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/PlayerDataWriter/Tests/SceneRenderTest.h"

namespace
{
constexpr int32_t kSize = 64;

class HaloAndProjectorFrame : public SceneRenderTest
{
protected:
    HaloAndProjectorFrame() : SceneRenderTest(kSize) {}

    // The wall (a grey quad of 4 x 4 at z 6) in front of the camera at the origin.
    void LoadWall(const std::string& extra)
    {
        LoadFrameScene("Cam @0,0,0\n" + scenerender::CameraLine("depth=0") + "Wall @0,0,6\n+ MeshFilter mesh=\"wall.mesh\"\n+ MeshRenderer\n" +
                       extra);
        ASSERT_FALSE(HasFatalFailure());
        Camera& camera = ComponentOf<Camera>("Cam");
        camera.SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.15f, 1.0f));
        Paint("Wall", Flat(0.6f, 0.6f, 0.6f));
    }
    void ReleaseScene() override
    {
        if (m_Settings != nullptr)
            SetGameManager(kGraphicsSettings, nullptr);
        GetHalos().clear();
        SceneRenderTest::ReleaseScene();
        GetFlareManager().Clear();
        SetIsWorldPlaying(m_WasPlaying);
    }
    GraphicsSettings& Settings()
    {
        if (m_Settings == nullptr)
        {
            EXPECT_EQ(GetGraphicsSettingsIfExists(), nullptr);
            m_Settings = Keep(Object::Produce<GraphicsSettings>());
            for (int32_t tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
                m_Settings->GetTierSettings(tier).renderingPath = kRenderingPathForward;
            SetGameManager(kGraphicsSettings, m_Settings);
        }
        return *m_Settings;
    }
    static const uint8_t* At(const std::vector<uint8_t>& pixels, int32_t x, int32_t y)
    {
        return &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
    }

    GraphicsSettings* m_Settings = nullptr;
    bool m_WasPlaying = IsWorldPlaying();
};

// A unit-less 4 x 4 quad facing the camera.
constexpr const char* kWallMesh =
    "Mesh name=\"wall\"\nvertices\n-2 -2 0\n2 -2 0\n2 2 0\n-2 2 0\n"
    "normals\n0 0 -1\n0 0 -1\n0 0 -1\n0 0 -1\nuv 2\n0 0\n1 0\n1 1\n0 1\n"
    "submesh triangles\n0 2 1\n0 3 2\n0 1 2\n0 2 3\n";
}  // namespace

// A point light in front of the wall, right of centre, draws its halo (the falloff texture times
// its colour, added): bright at the light, fading out within its radius, the wall grey elsewhere.
TEST_F(HaloAndProjectorFrame, ALightsHaloMatchesItsGolden)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    Write(kWallMesh, "wall.mesh");
    LoadWall("Lamp @0.6,0.3,4\n+ Light type=2 color=\"#ffb060\" intensity=1 range=1.2\n");
    Settings().GetBuiltinShaderSettings(kBuiltinShaderLightHalo).m_Shader = PPtr<Shader>(LoadShader("SceneHalo"));
    const std::vector<uint8_t> before = RenderFrame();
    EXPECT_GT(At(before, kSize / 2 - 6, kSize / 2 - 3)[0], 120) << "the wall";
    Light& lamp = ComponentOf<Light>("Lamp");
    lamp.SetDrawHalo(true);
    ASSERT_EQ(1u, GetHalos().size());

    const std::vector<uint8_t> frame = RenderFrame();
    golden::Expect(frame, kSize, "HaloFrame.ppm.txt", 3);
    // Where the light is (right of and above the centre) is brighter than the wall's far corner.
    const int32_t x = kSize / 2 + 6, y = kSize / 2 + 3;
    EXPECT_GT(At(frame, x, y)[0], At(frame, 8, 8)[0] + 40);

    // Without the halo shader nothing is added: the wall is the same grey everywhere.
    Settings().GetBuiltinShaderSettings(kBuiltinShaderLightHalo).m_Shader = PPtr<Shader>();
    const std::vector<uint8_t> plain = RenderFrame();
    EXPECT_NEAR(At(plain, x, y)[0], At(plain, kSize / 2 - 6, kSize / 2 - 3)[0], 2);
}

// A point light with a flare of three elements on the line from the light through the middle of
// the view (the built-in falloff texture as one image), seen by a camera with a flare layer: the
// elements are added over the wall. With the flare's texture missing, or without the flare
// layer, the frame is the plain wall.
TEST_F(HaloAndProjectorFrame, ALightsLensFlareMatchesItsGolden)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    Write(kWallMesh, "wall.mesh");
    LoadWall("Lamp @0.6,0.3,4\n+ Light type=2 color=\"#60b0ff\" intensity=1 range=1.2\n");
    Settings().GetBuiltinShaderSettings(kBuiltinShaderLensFlare).m_Shader = PPtr<Shader>(LoadShader("SceneFlare"));
    GameObject& cameraObject = *scenetest::FindByName("Cam");
    core::string error;
    Component* layer = AddComponent(cameraObject, FlareLayer::GetClassTypeStatic(), &error);
    ASSERT_NE(layer, nullptr) << error.c_str();
    // Outside play mode a flare steps by its whole fade speed each frame: fully visible at once.
    SetIsWorldPlaying(false);
    const std::vector<uint8_t> plain = RenderFrame();

    Flare* flare = Keep(Object::Produce<Flare>());
    flare->SetTexture(::GetHaloTexture());
    flare->SetTextureLayout(2);   // one image: the whole texture
    FlareElement elements[3];
    elements[0].size = 20.0f;
    elements[1].position = 0.7f;
    elements[1].size = 6.0f;
    elements[2].position = 1.4f;
    elements[2].size = 12.0f;
    elements[2].useLightColor = false;
    elements[2].color = ColorRGBAf(0.6f, 0.3f, 0.2f, 1.0f);
    flare->SetElements(elements, 3);
    Light& lamp = ComponentOf<Light>("Lamp");
    lamp.SetFlare(PPtr<Flare>(flare));
    ASSERT_NE(-1, lamp.GetFlareHandle());

    const std::vector<uint8_t> frame = RenderFrame();
    golden::Expect(frame, kSize, "FlareFrame.ppm.txt", 3);
    // At the light the first element brightens the wall's blue; past the middle, opposite the
    // light, the third (not the light's colour) brightens its red.
    const int32_t lx = kSize / 2 + 6, ly = kSize / 2 + 3, ox = kSize / 2 - 2, oy = kSize / 2 - 1;
    EXPECT_GT(At(frame, lx, ly)[2], At(plain, lx, ly)[2] + 40);
    EXPECT_GT(At(frame, ox, oy)[0], At(plain, ox, oy)[0] + 20);

    layer->SetEnabled(false);
    EXPECT_EQ(plain, RenderFrame()) << "a camera without an enabled flare layer draws no flares";
    layer->SetEnabled(true);
    flare->SetTexture(nullptr);
    EXPECT_EQ(plain, RenderFrame()) << "a flare without its texture draws nothing";
}

// An orthographic projector looking at the wall darkens a round blob on it (the material
// multiplies the wall by one minus a radial falloff in the projector's texture space).
TEST_F(HaloAndProjectorFrame, AProjectorsBlobShadowMatchesItsGolden)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    Write(kWallMesh, "wall.mesh");
    LoadWall("Blob @-0.5,-0.4,1\n");
    GameObject& blob = *scenetest::FindByName("Blob");
    core::string error;
    Projector* projector = static_cast<Projector*>(AddComponent(blob, Projector::GetClassTypeStatic(), &error));
    ASSERT_NE(projector, nullptr) << error.c_str();
    ProjectorSettings settings;
    settings.orthographic = true;
    settings.orthographicSize = 0.8f;
    settings.nearClipPlane = 0.1f;
    settings.farClipPlane = 10.0f;
    projector->SetSettings(settings);
    projector->SetMaterial(MakeMaterial("SceneBlob", nullptr, ColorRGBAf()));

    const std::vector<uint8_t> frame = RenderFrame();
    golden::Expect(frame, kSize, "ProjectorBlobFrame.ppm.txt", 3);
    // The blob's centre (left of and below the middle) is darker than the wall opposite it.
    const int32_t x = kSize / 2 - 4, y = kSize / 2 - 3;
    EXPECT_LT(At(frame, x, y)[0] + 40, At(frame, kSize / 2 + 10, kSize / 2 + 10)[0]);
}
