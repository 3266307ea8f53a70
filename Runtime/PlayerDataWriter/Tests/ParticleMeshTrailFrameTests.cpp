// Mesh particles, trails and death children drawn through the camera frame on the OpenGL ES
// device into 128 x 128, against a golden image kept as text: a system of cube copies, a system
// whose particles carry trails coloured over the trail, and a parent whose dying particles leave
// bursts of its death child. The trail points are the trail module's own, recorded while the
// systems simulate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Graphics/MeshFilter.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/PlayerDataWriter/Tests/SceneRenderTest.h"

namespace
{
constexpr int32_t kSize = 128;
using scenerender::CameraLine;

class ParticleMeshTrailFrame : public SceneRenderTest
{
protected:
    ParticleMeshTrailFrame() : SceneRenderTest(kSize) {}

    void LoadMeshTrailScene()
    {
        LoadFrameScene(std::string("Cam @0,0,0\n") + CameraLine("depth=0") +
                       "CubeSource @0,40,0\n+ MeshFilter mesh=\"cube.mesh\"\n"
                       "Cubes @-1.3,0.8,6\n+ ParticleSystem randomSeed=401 rate=5 startLifetime=5 startSpeed=0.3 "
                       "startSize=0.3 shape=1 shapeType=0\n+ ParticleSystemRenderer renderMode=4\n"
                       "Trails @1.3,0.8,6\n+ ParticleSystem randomSeed=402 rate=6 startLifetime=5 startSpeed=0.5 "
                       "startSize=0.1 shape=1 shapeType=0\n+ ParticleSystemRenderer\n"
                       "Sparks @0,-1,6\n+ ParticleSystem randomSeed=404 rate=0 burstCount=1 burstMin=6 burstMax=6 "
                       "shape=0 startSpeed=0.6 startLifetime=3 startSize=0.12\n+ ParticleSystemRenderer\n"
                       "Parent @0,-1,6\n+ ParticleSystem randomSeed=403 rate=4 startLifetime=0.6 startSpeed=1 "
                       "startSize=0.2 shape=1 shapeType=0 startColorMin=\"#40ff40\" subEmitter=\"Sparks\" subEmitterType=2\n"
                       "+ ParticleSystemRenderer\n");
        if (HasFatalFailure())
            return;
        Material* blended = MakeMaterial("ParticleAlphaBlended", "_TintColor", ColorRGBAf(1, 1, 1, 0.9f));
        Material* additive = MakeMaterial("ParticleAdditive", "_TintColor", ColorRGBAf(0.7f, 0.7f, 0.7f, 0.7f));
        ParticleSystemRenderer& cubes = ComponentOf<ParticleSystemRenderer>("Cubes");
        cubes.m_Meshes[0] = ComponentOf<MeshFilter>("CubeSource").GetSharedMesh();
        cubes.UpdateMeshes();
        // The cube has no texture coordinates; the particle shaders read one channel.
        const uint8_t streams[4] = {kStreamPosition, kStreamNormal, kStreamColor, kStreamUV0};
        cubes.m_Settings.useCustomVertexStreams = true;
        cubes.m_VertexStreams.Assign(streams, 4);
        cubes.UpdateVertexLayout();
        ASSERT_NE(cubes.usableMeshes[0], nullptr);
        for (const char* name : {"Cubes", "Trails", "Sparks", "Parent"})
            ComponentOf<ParticleSystemRenderer>(name).SetMaterial(PPtr<Material>(std::string(name) == "Cubes" ? additive : blended), 0);
        ParticleSystemRenderer& trails = ComponentOf<ParticleSystemRenderer>("Trails");
        trails.SetMaterial(PPtr<Material>(additive), 1);
        m_TrailMaterial = additive;
        TrailModule& trail = ComponentOf<ParticleSystem>("Trails").GetModules().trail;
        trail.enabled = true;
        trail.colorOverTrail.SetMode(1);
        const Gradient::ColorKey keys[2] = {{ColorRGBAf(1, 0.9f, 0.2f, 1), 0.0f}, {ColorRGBAf(0.2f, 0.3f, 1, 1), 1.0f}};
        trail.colorOverTrail.GetOrCreateMaxGradient().SetColorKeys(keys, 2);
        ComponentOf<Camera>("Cam").SetBackgroundColor(ColorRGBAf(0.05f, 0.05f, 0.1f, 1.0f));
    }

    // Every system restarted and simulated 2 s (the child first: the parent's deaths add to it),
    // then the frame.
    std::vector<uint8_t> Frame()
    {
        for (const char* name : {"Cubes", "Trails", "Sparks", "Parent"})
            ComponentOf<ParticleSystem>(name).Simulate(ParticleSystem::kSimulateRestart, 2.0f);
        return RenderFrame();
    }

    Material* m_TrailMaterial = nullptr;
};

TEST_F(ParticleMeshTrailFrame, CubeCopiesTrailsAndDeathChildrenMatchTheirGolden)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    LoadMeshTrailScene();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<uint8_t> frame = Frame();
    for (const char* name : {"Cubes", "Trails", "Parent"})
        EXPECT_GE(ComponentOf<ParticleSystem>(name).GetStore().GetCount(), 2u) << name;
    // Its own burst of six and six for every parent particle that died.
    const size_t sparks = ComponentOf<ParticleSystem>("Sparks").GetStore().GetCount();
    EXPECT_GT(sparks, 6u);
    EXPECT_EQ(sparks % 6u, 0u);
    golden::Expect(frame, kSize, "ParticleMeshTrailFrame.ppm.txt", 2);

    // Each part reaches the picture: with its trail slot, or its renderer, off, pixels change.
    auto changed = [&](const std::vector<uint8_t>& other) {
        int n = 0;
        for (size_t i = 0; i < frame.size(); ++i)
            n += (frame[i] > other[i] + 8 || other[i] > frame[i] + 8) ? 1 : 0;
        return n;
    };
    ParticleSystemRenderer& trails = ComponentOf<ParticleSystemRenderer>("Trails");
    trails.SetMaterial(PPtr<Material>(), 1);
    EXPECT_GT(changed(Frame()), 30) << "trails";
    trails.SetMaterial(PPtr<Material>(m_TrailMaterial), 1);
    // Back on, the trails return (a repeated restart moves a handful of pixels of its own).
    EXPECT_LT(changed(Frame()), 30) << "trails back";
    for (const char* name : {"Cubes", "Sparks", "Parent", "Trails"})
    {
        ComponentOf<ParticleSystemRenderer>(name).SetEnabled(false);
        EXPECT_GT(changed(Frame()), 30) << name;
        ComponentOf<ParticleSystemRenderer>(name).SetEnabled(true);
    }
}
}  // namespace
