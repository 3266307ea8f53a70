// Particles that carry lights, drawn through the camera frame on the OpenGL ES device into
// 128 x 128 against a golden image kept as text: a lit wall in front of the camera, a source point
// light far behind it (it does not reach the wall itself) and a system of unrendered particles
// just before the wall, every particle lit, at most four lights per culling. The lights reach the
// wall only through the light culling's callback; with the module off the wall stays dark.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Particles/ParticleLights.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/PlayerDataWriter/Tests/SceneRenderTest.h"

namespace
{
constexpr int32_t kSize = 128;
using scenerender::CameraLine;

// A quad of 8 x 8 facing -z.
constexpr const char* kWallMesh =
    "Mesh name=\"wall\"\nvertices\n-4 -4 0\n4 -4 0\n4 4 0\n-4 4 0\n"
    "normals\n0 0 -1\n0 0 -1\n0 0 -1\n0 0 -1\nsubmesh triangles\n0 2 1\n0 3 2\n";

class ParticleLightFrame : public SceneRenderTest
{
protected:
    ParticleLightFrame() : SceneRenderTest(kSize) {}

    void LoadLitScene()
    {
        Load(std::string("Cam @0,0,0\n") + CameraLine("depth=0") +
                 "Lamp @0,0,-40\n+ Light type=2 color=\"#ffffff\" intensity=1.5 range=1.5\n"
                 "Wall @0,0,6\n+ MeshFilter mesh=\"wall.mesh\"\n+ MeshRenderer\n"
                 "Sparks @0,0,5.2\n+ ParticleSystem randomSeed=41 rate=12 startLifetime=8 startSpeed=0.8 "
                 "startSize=1 shape=1 shapeType=0 startColorMin=\"#ff3010\" lightSource=\"Lamp\" lightRatio=1 "
                 "maxLights=4\n",
             {{"wall.mesh", kWallMesh}});
        if (HasFatalFailure())
            return;
        ComponentOf<MeshRenderer>("Wall").SetMaterialCount(1);
        ComponentOf<MeshRenderer>("Wall").SetMaterial(
            PPtr<Material>(MakeMaterial("SceneLit", "_Color", ColorRGBAf(0.9f, 0.9f, 0.9f, 1.0f))), 0);
        ComponentOf<Camera>("Cam").SetBackgroundColor(ColorRGBAf(0.02f, 0.02f, 0.05f, 1.0f));
    }
    // The sparks restarted and simulated 2 s, then the frame.
    std::vector<uint8_t> Frame()
    {
        ParticleSystem& sparks = ComponentOf<ParticleSystem>("Sparks");
        sparks.Play();
        sparks.Simulate(ParticleSystem::kSimulateRestart, 2.0f);
        return RenderFrame();
    }
};

TEST_F(ParticleLightFrame, ParticleLightsLightTheWallWithinMaxLights)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    LoadLitScene();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<uint8_t> frame = Frame();
    ParticleSystem& sparks = ComponentOf<ParticleSystem>("Sparks");
    const ParticleLightState* state = sparks.GetModules().lights.state.Get();
    ASSERT_NE(state, nullptr);
    EXPECT_GT(state->active.size(), 4u);  // every particle carries a light
    // The culling takes no more than "maxLights" of them.
    dynamic_array<ActiveLight> storage(MemLabel::TempAlloc);
    ExtraActiveLights extra;
    InvokeLightCullingCallbacks(LightCullingParameters(), storage, extra);
    EXPECT_EQ(extra.pointCount, 4);
    EXPECT_EQ(extra.spotCount, 0);
    ReleaseActiveLights(storage);
    golden::Expect(frame, kSize, "ParticleLightFrame.ppm.txt", 2);

    // Without the module the wall is dark where the lights were.
    sparks.GetModules().lights.enabled = false;
    const std::vector<uint8_t> dark = Frame();
    int brighter = 0;
    for (size_t i = 0; i < frame.size(); i += 4)
        brighter += frame[i] > dark[i] + 16 ? 1 : 0;
    EXPECT_GT(brighter, 100);
}
}  // namespace
