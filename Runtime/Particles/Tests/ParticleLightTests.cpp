// The lights module: which particles carry lights, the nodes' values, the hand-over to the light
// culling within "maxLights", and the reference counts that keep nodes alive under the render loop.
#include <set>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Particles/ParticleLights.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace
{
// A camera at the origin looking down -z: 60 degrees, square, near 0.3, far 100.
LightCullingParameters CameraParameters()
{
    LightCullingParameters params;
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    params.worldToClip[0] = projection;
    Vector4f raw[6];
    ExtractProjectionPlanes(projection, raw);
    for (int32_t i = 0; i < 6; ++i)
    {
        params.planes[i] = Plane(Vector3f(raw[i].x, raw[i].y, raw[i].z), raw[i].w);
        params.planes[i].Normalize();
    }
    params.planeCount = 6;
    params.cameraForward = Vector3f(0, 0, -1);
    return params;
}

class ParticleLightTest : public ParticleTest
{
protected:
    void TearDown() override
    {
        if (m_Source != nullptr)
            m_Source->Release();
        ParticleTest::TearDown();
    }

    // n lit particles in front of the camera (z = -10), red at half alpha, size 2, and a source
    // light of the type with range 3 and intensity 2.
    ParticleSystem& LitSystem(size_t n, int32_t type = kLightPoint)
    {
        ParticleSystem& system = *MakeSystem();
        LightsModule& lights = system.GetModules().lights;
        lights.enabled = true;
        particletest::SeedParticles(system, n);
        ParticleStore& store = system.GetStore();
        store.EnableLightFlags();
        for (size_t i = 0; i < n; ++i)
        {
            store.positionX[i] = static_cast<float>(i % 10) * 0.5f - 2.5f;
            store.positionY[i] = static_cast<float>(i / 10) * 0.5f - 2.5f;
            store.positionZ[i] = -10.0f;
            store.sizeX[i] = 2.0f;
            store.color[i] = 0x800000FFu;
            store.lightFlags.Set(i, true);
        }
        m_Source = VEXRA_NEW(SharedLightData, MemLabel::Particles)(MemLabel::Particles);
        m_Source->type = type;
        m_Source->range = 3.0f;
        m_Source->intensity = 2.0f;
        lights.state.GetOrCreate().SetSource(m_Source, 77);
        lights.state.Get()->SetOwner(system);
        return system;
    }
    static void Step(ParticleSystem& system)
    {
        ParticleUpdateContext context;
        ContextFor(system, context);
        UpdateParticleLights(context);
    }

    SharedLightData* m_Source = nullptr;
};

TEST_F(ParticleLightTest, ParticlesAreChosenByTheRatioAtRandomOrAtRegularIntervals)
{
    ParticleSystem& system = LitSystem(4);
    LightsModule& lights = system.GetModules().lights;
    ParticleStore& store = system.GetStore();
    lights.ratio = 0.5f;
    lights.randomDistribution = false;
    SelectLightParticles(lights, store, 0, 4);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(store.lightFlags.Test(i), i == 1 || i == 3) << i;  // the second and the fourth

    lights.randomDistribution = true;
    lights.ratio = 0.0f;
    const Rand before = lights.random;
    SelectLightParticles(lights, store, 0, 4);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FALSE(store.lightFlags.Test(i));
    EXPECT_EQ(lights.random.x, before.x);  // no draws at ratio 0
    lights.ratio = 1.0f;
    SelectLightParticles(lights, store, 0, 4);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(store.lightFlags.Test(i));
}

TEST_F(ParticleLightTest, NodesFollowTheParticlesColourAlphaAndSize)
{
    ParticleSystem& system = LitSystem(3);
    system.GetStore().lightFlags.Set(1, false);
    Step(system);
    const ParticleLightState& state = *system.GetModules().lights.state.Get();
    ASSERT_EQ(state.active.size(), 2u);
    const ParticleLightNode& node = *state.active[1];
    EXPECT_EQ(node.color.r, 1.0f);
    EXPECT_EQ(node.color.g, 0.0f);
    EXPECT_NEAR(node.intensity, 2.0f * 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(node.range, 6.0f);  // size 2 x range 3
    EXPECT_TRUE(CompareApproximately(node.GetWorldPosition(), Vector3f(-1.5f, -2.5f, -10.0f), 1e-6f));

    // Off: the source's colour and intensity, the plain range.
    LightsModule& lights = system.GetModules().lights;
    lights.color = lights.intensity = lights.range = false;
    Step(system);
    EXPECT_EQ(state.active[0]->intensity, 2.0f);
    EXPECT_EQ(state.active[0]->range, 3.0f);
    EXPECT_EQ(state.active[0]->color.g, m_Source->color.g);
}

TEST_F(ParticleLightTest, TheColourAndSizeModulesScaleTheLightAndMeshesTakeTheVolumesRoot)
{
    // Red at half alpha, size 2 (2 x 4 x 8 in 3D), range 3; colour over lifetime halves every
    // channel, size over lifetime scales by 1.5.
    ParticleSystem& system = LitSystem(1);
    ParticleSystemModules& m = system.GetModules();
    m.color.enabled = true;
    m.color.gradient.Initialize(1);
    Gradient& g = m.color.gradient.GetOrCreateMaxGradient();
    const Gradient::ColorKey colors[2] = {{ColorRGBAf(0.5f, 0.5f, 0.5f, 1), 0.0f}, {ColorRGBAf(0.5f, 0.5f, 0.5f, 1), 1.0f}};
    const Gradient::AlphaKey alphas[2] = {{0.5f, 0.0f}, {0.5f, 1.0f}};
    g.SetColorKeys(colors, 2);
    g.SetAlphaKeys(alphas, 2);
    m.size.enabled = true;
    m.size.curve.SetScalarAndMode(kMinMaxConstant, 1.5f);
    Step(system);
    const ParticleLightState& state = *m.lights.state.Get();
    ASSERT_EQ(state.active.size(), 1u);
    EXPECT_NEAR(state.active[0]->color.r, 0.5f, 1.5f / 255.0f);
    EXPECT_NEAR(state.active[0]->intensity, 2.0f * 0.25f, 2.0f * 1.5f / 255.0f);
    EXPECT_NEAR(state.active[0]->range, 9.0f, 1e-5f);  // 2 x 1.5 x range 3

    // 3D sizes: the root of the face for billboards, the cube root of the volume for meshes (the
    // renderer's mode read when the update is prepared).
    m.color.enabled = m.size.enabled = false;
    ParticleStore& store = system.GetStore();
    store.Enable3DSize();
    store.sizeX[0] = 2.0f;
    store.sizeY[0] = 4.0f;
    store.sizeZ[0] = 8.0f;
    auto* renderer = static_cast<ParticleSystemRenderer*>(
        AddComponent(*system.GetGameObjectPtr(), ParticleSystemRenderer::GetClassTypeStatic()));
    const struct
    {
        uint16_t mode;
        float range;
    } cases[] = {{kParticleRenderBillboard, std::sqrt(8.0f) * 3.0f}, {kParticleRenderMesh, 4.0f * 3.0f}};
    for (const auto& c : cases)
    {
        renderer->m_Settings.renderMode = c.mode;
        PrepareParticleLights(system);
        m.lights.state.Get()->SetSource(m_Source, 77);  // the fixture's source is no Light component
        Step(system);
        ASSERT_EQ(state.active.size(), 1u);
        EXPECT_NEAR(state.active[0]->range, c.range, 1e-4f) << c.mode;
    }
}

TEST_F(ParticleLightTest, AtMostMaxLightsOfTheSourcesTypeAreHandedOverAndDirectionalOnesNever)
{
    const LightCullingParameters params = CameraParameters();
    const struct
    {
        int32_t source;
        size_t spot, point;
    } cases[] = {{kLightPoint, 0, 20}, {kLightSpot, 20, 0}, {kLightDirectional, 0, 0}};
    for (const auto& c : cases)
    {
        ParticleSystem& system = LitSystem(100, c.source);
        Step(system);
        EXPECT_EQ(system.GetModules().lights.state.Get()->active.size(), 100u);
        for (int32_t type : {kLightSpot, kLightPoint})
        {
            dynamic_array<ActiveLight> records(MemLabel::TempAlloc);
            AddVisibleParticleLights(system, type, params, records);
            EXPECT_EQ(records.size(), type == kLightSpot ? c.spot : c.point) << c.source << " " << type;
        }
        // The records hold no reference of their own.
        for (const ParticleLightNode* node : system.GetModules().lights.state.Get()->active)
            EXPECT_EQ(node->GetRefCount(), 1);
        m_Source->Release();
        m_Source = nullptr;
    }
}

TEST_F(ParticleLightTest, NodesTheRenderLoopHoldsAreNeitherRewrittenNorFreedUnderIt)
{
    ParticleSystem& system = LitSystem(30);
    Step(system);
    // The culling callback over the systems with lights: the culling's copies hold the nodes.
    dynamic_array<ActiveLight> storage(MemLabel::TempAlloc);
    ExtraActiveLights extra;
    InvokeLightCullingCallbacks(CameraParameters(), storage, extra);
    ASSERT_EQ(extra.pointCount, 20);
    EXPECT_EQ(extra.spotCount, 0);
    std::set<const SharedLightData*> held;
    for (int32_t k = 0; k < extra.pointCount; ++k)
    {
        held.insert(extra.point[k].light);
        EXPECT_EQ(extra.point[k].light->GetRefCount(), 2);
    }
    const float heldRange = extra.point[0].light->range;
    // The next step takes fresh nodes for the particles instead of the held ones.
    system.GetStore().sizeX[0] = 5.0f;
    Step(system);
    for (const ParticleLightNode* node : system.GetModules().lights.state.Get()->active)
        EXPECT_EQ(held.count(node), 0u);
    EXPECT_EQ(extra.point[0].light->range, heldRange);

    // The system goes away mid-frame: it lets go of its own references only.
    DestroyGameObjectHierarchy(*system.GetGameObjectPtr());
    m_Objects.clear();
    for (const SharedLightData* node : held)
        EXPECT_EQ(node->GetRefCount(), 1);
    ReleaseActiveLights(storage);  // the last holder frees them (sanitizer presets check it)
}
}  // namespace
