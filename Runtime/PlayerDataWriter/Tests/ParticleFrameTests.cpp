// Particle systems drawn through the camera frame (the render manager's cameras, the forward loop,
// the particle renderers' geometry jobs in the device's dynamic vertex buffer) on the OpenGL ES
// device, read back against a golden image kept as text: a billboard system with texture-sheet
// frames sorted by distance, a stretched system, a horizontal and a vertical one and an additive
// one, each simulated to a fixed time; the same pixels on one and on four workers.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Particles/ParticleSort.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/PlayerDataWriter/Tests/SceneRenderTest.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
constexpr int32_t kSize = 128;
using scenerender::CameraLine;

// Name, position, render mode, material (0 alpha blended, 1 additive), simulated seconds.
struct SystemSetup
{
    const char* name;
    uint16_t renderMode;
    int material;
    float seconds;
};
constexpr SystemSetup kSystems[] = {
    {"Sheet", kParticleRenderBillboard, 0, 1.5f},
    {"Stretched", kParticleRenderStretch, 0, 1.0f},
    {"Horizontal", kParticleRenderHorizontalBillboard, 0, 1.25f},
    {"Vertical", kParticleRenderVerticalBillboard, 0, 1.25f},
    {"Additive", kParticleRenderBillboard, 1, 2.0f},
};

class ParticleFrame : public SceneRenderTest
{
protected:
    ParticleFrame() : SceneRenderTest(kSize) {}

    // A 2 x 2 texture sheet of 8 x 8 pixels: red, green, blue and yellow tiles, opaque.
    Texture2D* SheetTexture()
    {
        Texture2D* texture = Keep(Object::Produce<Texture2D>());
        texture->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, -1, 0);
        std::vector<ColorRGBAf> pixels(64);
        const ColorRGBAf tiles[4] = {ColorRGBAf(1, 0.2f, 0.2f, 1), ColorRGBAf(0.2f, 1, 0.2f, 1),
                                     ColorRGBAf(0.2f, 0.2f, 1, 1), ColorRGBAf(1, 1, 0.2f, 1)};
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                pixels[static_cast<size_t>(y * 8 + x)] = tiles[(y / 4) * 2 + x / 4];
        texture->SetPixels(0, 0, 8, 8, static_cast<int64_t>(pixels.size()), pixels.data(), 0, 0);
        texture->SetFilterMode(0);
        texture->Apply(false, false);
        return texture;
    }

    // The scene: the camera at the origin looking down +z, the systems about 5 units in front,
    // each emitting from a small sphere with its renderer dressed and its particles simulated.
    void LoadParticleScene()
    {
        LoadFrameScene(std::string("Cam @0,0,0\n") + CameraLine("depth=0") +
                       "Sheet @-1.2,0.9,5\n+ ParticleSystem randomSeed=301 rate=12 startLifetime=4 startSpeed=0.5 "
                       "startSize=0.35 shape=1 shapeType=0 tilesX=2 tilesY=2\n+ ParticleSystemRenderer sortMode=1\n"
                       "Stretched @1.2,0.9,5\n+ ParticleSystem randomSeed=302 rate=10 startLifetime=4 startSpeed=0.3 "
                       "startSize=0.35 shape=1 shapeType=0 velocityX=0.8\n+ ParticleSystemRenderer renderMode=1 velocityScale=0.4\n"
                       "Horizontal @-1.2,-1.1,5\n+ ParticleSystem randomSeed=303 rate=8 startLifetime=4 startSpeed=0.4 "
                       "startSize=0.35 shape=1 shapeType=0\n+ ParticleSystemRenderer renderMode=2\n"
                       "Vertical @1.2,-1.1,5\n+ ParticleSystem randomSeed=304 rate=8 startLifetime=4 startSpeed=0.4 "
                       "startSize=0.35 shape=1 shapeType=0\n+ ParticleSystemRenderer renderMode=3\n"
                       "Additive @0,0,5.5\n+ ParticleSystem randomSeed=305 rate=10 startLifetime=4 startSpeed=0.6 "
                       "startSize=0.35 shape=1 shapeType=0 startColorMin=\"#ff4000\"\n+ ParticleSystemRenderer\n");
        if (HasFatalFailure())
            return;
        Material* blended = MakeMaterial("ParticleAlphaBlended", "_TintColor", ColorRGBAf(1, 1, 1, 0.8f));
        blended->SetTexture(ShaderPropertyName::Find("_MainTex"), SheetTexture());
        Material* additive = MakeMaterial("ParticleAdditive", "_TintColor", ColorRGBAf(0.6f, 0.6f, 0.6f, 0.6f));
        for (const SystemSetup& setup : kSystems)
        {
            ParticleSystemModules& modules = ComponentOf<ParticleSystem>(setup.name).GetModules();
            // What the scene text set.
            ParticleSystemRenderer& renderer = ComponentOf<ParticleSystemRenderer>(setup.name);
            EXPECT_EQ(renderer.m_Settings.renderMode, setup.renderMode) << setup.name;
            EXPECT_EQ(modules.uv.enabled, std::string(setup.name) == "Sheet") << setup.name;
            EXPECT_EQ(renderer.m_Settings.sortMode, std::string(setup.name) == "Sheet" ? kParticleSortByDistance : 0) << setup.name;
            renderer.SetMaterial(PPtr<Material>(setup.material == 0 ? blended : additive), 0);
        }
        ComponentOf<Camera>("Cam").SetBackgroundColor(ColorRGBAf(0.05f, 0.05f, 0.1f, 1.0f));
    }

    // Every system restarted and simulated to its time on a job queue of the workers, then the
    // frame.
    std::vector<uint8_t> FrameOn(int32_t workers)
    {
        // The last frame's geometry-job and update fences belong to the queue about to go.
        for (const SystemSetup& setup : kSystems)
            ComponentOf<ParticleSystem>(setup.name).SyncJobs(true);
        DestroyJobQueue();
        CreateJobQueue(workers);
        for (const SystemSetup& setup : kSystems)
            ComponentOf<ParticleSystem>(setup.name).Simulate(ParticleSystem::kSimulateRestart, setup.seconds);
        return RenderFrame();
    }
    static const uint8_t* At(const std::vector<uint8_t>& pixels, int32_t x, int32_t y)
    {
        return &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
    }
};

TEST_F(ParticleFrame, FiveSystemsOfEveryQuadKindMatchTheirGoldenOnOneAndOnFourWorkers)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    LoadParticleScene();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<uint8_t> one = FrameOn(1);
    for (const SystemSetup& setup : kSystems)
        EXPECT_GT(ComponentOf<ParticleSystem>(setup.name).GetStore().GetCount(), 5u) << setup.name;
    golden::Expect(one, kSize, "ParticleSceneFrame.ppm.txt", 2);
    const std::vector<uint8_t> four = FrameOn(4);
    EXPECT_TRUE(one == four);

    // Something of every system reached the picture: each quarter holds pixels well above the
    // background, and the additive system only adds light.
    const int32_t quarters[4][2] = {{32, 96}, {96, 96}, {32, 32}, {96, 32}};
    for (const auto& q : quarters)
    {
        int lit = 0;
        for (int32_t y = q[1] - 24; y < q[1] + 24; ++y)
            for (int32_t x = q[0] - 24; x < q[0] + 24; ++x)
            {
                const uint8_t* p = At(one, x, y);
                lit += (p[0] > 60 || p[1] > 60 || p[2] > 80) ? 1 : 0;
            }
        EXPECT_GT(lit, 20) << "quarter at " << q[0] << "," << q[1];
    }
    ComponentOf<ParticleSystemRenderer>("Additive").SetEnabled(false);
    const std::vector<uint8_t> without = FrameOn(1);
    ASSERT_EQ(without.size(), one.size());
    int brighter = 0;
    int darker[4] = {};
    for (size_t i = 0; i < one.size(); ++i)
    {
        if (one[i] + 1 < without[i])
            ++darker[i % 4];
        brighter += one[i] > without[i] + 8 ? 1 : 0;
    }
    EXPECT_GT(brighter, 100);
    EXPECT_EQ(darker[0] + darker[1] + darker[2], 0) << darker[0] << " " << darker[1] << " " << darker[2] << " " << darker[3];
}
}  // namespace

namespace
{
// Three systems behind each other on one material: the two nearer ones in the default layout (one
// batch key), the farthest with a custom stream list equal to the default (its own key).
// Back to front the custom one draws first, alone, then the pair in one submission.
TEST_F(ParticleFrame, SystemsOfOneMaterialAndStreamKeyDrawInOneBatchAndOtherKeysApart)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    LoadFrameScene(std::string("Cam @0,0,0\n") + CameraLine("depth=0") +
                   "Near @-1,0,5\n+ ParticleSystem randomSeed=311 rate=10 startLifetime=4\n+ ParticleSystemRenderer\n"
                   "Middle @1,0,5.5\n+ ParticleSystem randomSeed=312 rate=10 startLifetime=4\n+ ParticleSystemRenderer\n"
                   "Far @0,0.5,7\n+ ParticleSystem randomSeed=313 rate=10 startLifetime=4\n+ ParticleSystemRenderer\n");
    ASSERT_FALSE(HasFatalFailure());
    Material* material = MakeMaterial("ParticleAlphaBlended", "_TintColor", ColorRGBAf(1, 1, 1, 1));
    Material* other = MakeMaterial("ParticleAlphaBlended", "_TintColor", ColorRGBAf(1, 0.5f, 0.5f, 1));
    const uint8_t defaultList[4] = {kStreamPosition, kStreamNormal, kStreamColor, kStreamUV0};
    for (const char* name : {"Near", "Middle", "Far"})
    {
        ParticleSystemRenderer& renderer = ComponentOf<ParticleSystemRenderer>(name);
        if (std::string(name) == "Far")
        {
            renderer.m_Settings.useCustomVertexStreams = true;
            renderer.m_VertexStreams.Assign(defaultList, 4);
        }
        renderer.UpdateVertexLayout();
        renderer.SetMaterial(PPtr<Material>(material), 0);
        ComponentOf<ParticleSystem>(name).Simulate(ParticleSystem::kSimulateRestart, 1.0f);
    }
    EXPECT_EQ(ComponentOf<ParticleSystemRenderer>("Near").vertexStreamsHash, 0u);
    EXPECT_NE(ComponentOf<ParticleSystemRenderer>("Far").vertexStreamsHash, 0u);

    // Batches and draws of the frame: one submission per batch, one draw per node in it.
    auto frameCounts = [&] {
        m_Device->GetFrameStats().ResetFrame();
        RenderFrame();
        const GfxDeviceStats::Frame& f = m_Device->GetFrameStats().frame;
        return std::pair<uint32_t, uint32_t>(f.batches, f.drawCalls);
    };
    // What the frame draws besides the particles (the renderers off).
    for (const char* name : {"Near", "Middle", "Far"})
        ComponentOf<ParticleSystemRenderer>(name).SetEnabled(false);
    const std::pair<uint32_t, uint32_t> base = frameCounts();
    // A renderer alone draws its particles once (its second material slot is the trails').
    ComponentOf<ParticleSystemRenderer>("Near").SetEnabled(true);
    EXPECT_EQ(frameCounts(), (std::pair<uint32_t, uint32_t>(base.first + 1u, base.second + 1u)));
    for (const char* name : {"Middle", "Far"})
        ComponentOf<ParticleSystemRenderer>(name).SetEnabled(true);
    EXPECT_EQ(frameCounts(), (std::pair<uint32_t, uint32_t>(base.first + 2u, base.second + 3u)));
    // Another material on the middle system parts the pair.
    ComponentOf<ParticleSystemRenderer>("Middle").SetMaterial(PPtr<Material>(other), 0);
    EXPECT_EQ(frameCounts(), (std::pair<uint32_t, uint32_t>(base.first + 3u, base.second + 3u)));
}
}  // namespace
