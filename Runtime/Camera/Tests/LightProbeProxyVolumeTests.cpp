// Light probe proxy volumes on the recording device with a renderer kind that has them: the grid
// resolution rules, which devices support volumes, the sampled coefficients and their texel
// layout, and when each refresh mode samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LightProbeProxyVolume.h"
#include "Runtime/Camera/LightProbeProxyVolumes.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Tests/CameraTestClasses.h"
#include "Runtime/Camera/Tests/ProxyVolumeTestSetup.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/RenderLoop/LightProbeData.h"
#include "Runtime/RenderLoop/LightProbes.h"
#include "Runtime/RenderLoop/RenderNode.h"
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TextureObjectMap.h"

TEST(LightProbeProxyVolumeResolutionTest, AutomaticAndCustomResolutions)
{
    struct Case
    {
        int32_t mode;
        float size, density;
        int32_t custom, expected;
    };
    const Case cases[] = {
        {ProxyVolumeRecord::kResolutionAutomatic, 12.0f, 1.0f, 0, 16},   // 12.5 -> 12: 8 and 16, 16 not farther
        {ProxyVolumeRecord::kResolutionAutomatic, 5.0f, 1.0f, 0, 4},
        {ProxyVolumeRecord::kResolutionAutomatic, 1000.0f, 1.0f, 0, 32},  // 1024, stored as 32
        {ProxyVolumeRecord::kResolutionAutomatic, 1e30f, 1.0f, 0, 32},
        {ProxyVolumeRecord::kResolutionAutomatic, 6.0f, 5.0f, 0, 8},      // density clamped to 1
        {ProxyVolumeRecord::kResolutionAutomatic, 1000.0f, 0.0f, 0, 8},   // density 0.01: 10.5 -> 10
        {ProxyVolumeRecord::kResolutionAutomatic, 0.0f, 1.0f, 0, 1},
        {ProxyVolumeRecord::kResolutionCustom, 3.0f, 1.0f, 1000, 32},
        {ProxyVolumeRecord::kResolutionCustom, 3.0f, 1.0f, 0, 1},
        {ProxyVolumeRecord::kResolutionCustom, 3.0f, 1.0f, 5, 5},
    };
    for (const Case& c : cases)
    {
        ProxyVolumeRecord volume;
        volume.resolutionMode = c.mode;
        volume.probeDensity = c.density;
        volume.customResolution[0] = volume.customResolution[1] = volume.customResolution[2] = c.custom;
        volume.needsUpdate = false;
        UpdateProxyVolumeResolution(volume, Vector3f(c.size, c.size, c.size));
        EXPECT_EQ(volume.resolution[0], c.expected) << c.size << " " << c.custom;
        EXPECT_EQ(volume.resolution[2], c.expected);
        EXPECT_EQ(volume.needsUpdate, c.expected != 1) << "an automatic refresh notices the change";
    }
}

namespace
{
// World boxes of the renderers the volume covers: one unit cube, or none.
bool gHasRenderer = true;
void UnitCubeRenderer(GameObject&, bool, dynamic_array<AABB>& boxes)
{
    if (gHasRenderer)
        boxes.push_back(AABB(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0.5f, 0.5f, 0.5f)));
}

class LightProbeProxyVolumeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedCaps = GetGraphicsCaps();
        std::vector<ClassListEntry> extra = CameraTestTextureClasses();
        extra.push_back({117, "Texture3D", "", 27, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &Texture3D::MakeRegistration});
        extra.push_back({30, "GraphicsSettings", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                         &GraphicsSettings::MakeRegistration});
        extra.push_back({259, "LightProbeProxyVolume", "", 8, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
                         &LightProbeProxyVolume::MakeRegistration});
        extra.push_back({157, "LightmapSettings", "", 3, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                         &LightmapSettings::MakeRegistration});
        extra.push_back({258, "LightProbes", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                         &LightProbes::MakeRegistration});
        StartCameraObjectModel(64, 32, extra);
        SetGfxDevice(&m_Device);
        CreateTextureLookupMap();
        CreateJobQueue(2);
        m_Proxy.Start();
        SetProxyVolumeRendererBoxesQuery(&UnitCubeRenderer);
        gHasRenderer = true;

        // Eight probes on the unit cube whose coefficient k of channel ch is (k + 1) * (x + 2y + 4z)
        // + 10 ch: linear, so the weights reproduce it anywhere inside.
        for (int32_t i = 0; i < 8; ++i)
        {
            const Vector3f p(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1));
            m_Data.positions.push_back(p);
            SphericalHarmonicsL2 sh;
            for (int32_t k = 0; k < 27; ++k)
                sh.sh[k] = Coefficient(p, k);
            m_Data.coefficients.push_back(sh);
        }
        const int32_t tetrahedra[] = {0, 1, 3, 7, 0, 1, 5, 7, 0, 2, 3, 7, 0, 2, 6, 7, 0, 4, 5, 7, 0, 4, 6, 7};
        ASSERT_TRUE(m_Data.SetTetrahedra(tetrahedra, 6));
        m_View = m_Data.GetDrawData();
        GetLightProbeProxyVolumeManager()->SetLightProbes(&m_View);
    }
    void TearDown() override
    {
        m_Proxy.Stop();
        SetProxyVolumeRendererBoxesQuery(nullptr);
        DestroyJobQueue();
        StopCameraObjectModelWithDevice(m_SavedCaps);
    }
    static float Coefficient(const Vector3f& p, int32_t k)
    {
        return float(k % 9 + 1) * (p.x + 2.0f * p.y + 4.0f * p.z) + 10.0f * float(k / 9);
    }
    // The texel (x + 4 n (y + n z)) of the written texture, as RGBA.
    ColorRGBAf Texel(int32_t index) const
    {
        const Texture3D* texture = GetLightProbeProxyVolumeManager()->GetWrittenTexture(m_Volume);
        float argb[4];
        std::memcpy(argb, texture->GetImageData() + size_t(index) * 16, 16);
        return ColorRGBAf(argb[1], argb[2], argb[3], argb[0]);
    }

    SpyGfxDevice m_Device{kGfxRendererOpenGLCore};
    GraphicsCaps m_SavedCaps;
    SupportedProxyVolumes m_Proxy;
    LightProbeData m_Data;
    LightProbeDrawData m_View;
    ProxyVolumeRecord& m_Volume = m_Proxy.volume;
};
}  // namespace

TEST_F(LightProbeProxyVolumeTest, SupportFollowsTheRendererKindAndCapabilities)
{
    struct Case
    {
        int32_t kind;
        bool volumes, filtering, supported;
    };
    const Case cases[] = {
        {kGfxRendererOpenGLCore, true, true, true}, {kGfxRendererMetal, true, true, true},
        {kGfxRendererOpenGLES3x, true, true, false},   // the OpenGL ES device has none
        {kGfxRendererOpenGLES20, true, true, false},   {kGfxRendererOpenGLCore, false, true, false},
        {kGfxRendererOpenGLCore, true, false, false},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().rendererType = c.kind;
        GetGraphicsCaps().supports3DTextures = c.volumes;
        GetGraphicsCaps().hasFloatFiltering = c.filtering;
        GetGraphicsCaps().hasHalfFloatFiltering = false;
        EXPECT_EQ(IsLightProbeProxyVolumeSupported(), c.supported) << c.kind;
    }
    // Unsupported: no texture is made and the render record is the empty one.
    GetLightProbeProxyVolumeManager()->UpdateAll();
    EXPECT_FALSE(GetLightProbeProxyVolumeManager()->AreVolumesSupported());
    EXPECT_EQ(GetLightProbeProxyVolumeManager()->GetWrittenTexture(m_Volume), nullptr);
    ASSERT_EQ(GetLightProbeProxyVolumeManager()->GetRenderData().size(), 1u);
    EXPECT_EQ(GetLightProbeProxyVolumeManager()->GetRenderData()[0].textureID, 0);
}

TEST_F(LightProbeProxyVolumeTest, SamplesTheProbesIntoTheTexelLayout)
{
    LightProbeProxyVolumeManager& manager = *GetLightProbeProxyVolumeManager();
    manager.UpdateAll();
    ASSERT_TRUE(manager.AreVolumesSupported());
    const Texture3D* texture = manager.GetWrittenTexture(m_Volume);
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->GetName(), "LPPV_SHCoefficients");
    EXPECT_EQ(texture->GetDataWidth(), 8);
    EXPECT_EQ(texture->GetDataHeight(), 2);
    EXPECT_EQ(texture->GetDataDepth(), 2);
    // Probes at cell corners of a 2 x 2 x 2 grid over the unit cube sit on the cube's corners.
    const int32_t n = 2;
    for (int32_t z = 0; z < n; ++z)
        for (int32_t y = 0; y < n; ++y)
            for (int32_t x = 0; x < n; ++x)
            {
                const Vector3f p(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
                const int32_t first = x + 4 * n * (y + n * z);
                for (int32_t channel = 0; channel < 3; ++channel)
                {
                    auto c = [&](int32_t k) { return Coefficient(p, channel * 9 + k); };
                    const ColorRGBAf texel = Texel(first + channel * n);
                    EXPECT_NEAR(texel.r, c(3), 1e-3f) << x << y << z << " channel " << channel;
                    EXPECT_NEAR(texel.g, c(1), 1e-3f);
                    EXPECT_NEAR(texel.b, c(2), 1e-3f);
                    EXPECT_NEAR(texel.a, c(0) - c(6), 1e-3f);
                }
                const ColorRGBAf occlusion = Texel(first + 3 * n);
                EXPECT_EQ(occlusion.r, 1.0f) << "no occlusion data: unshadowed";
                EXPECT_EQ(occlusion.a, 1.0f);
            }
    const LightProbeProxyVolumeRenderData& data = manager.GetRenderData()[0];
    EXPECT_EQ(data.textureID, int32_t(texture->GetTextureID()));
    EXPECT_FALSE(data.usesLocalSpace);
    EXPECT_EQ(data.gridExtents.x, 1.0f) << "cell corners: 0.5 widened by 2 / 1";
}

// Without probes of its own the manager samples the lightmap settings' set, taken again each
// frame: once the settings reference none, volumes are off.
TEST_F(LightProbeProxyVolumeTest, WithoutProbesOfItsOwnTheScenesSetIsSampled)
{
    LightProbeProxyVolumeManager& manager = *GetLightProbeProxyVolumeManager();
    manager.FollowSceneLightProbes();
    manager.UpdateAll();
    EXPECT_FALSE(manager.AreVolumesSupported()) << "no lightmap settings";

    LightmapSettings* lightmaps = Object::Produce<LightmapSettings>();
    SetGameManager(27, lightmaps);
    LightProbes* set = Object::Produce<LightProbes>();
    set->GetData() = m_Data;
    lightmaps->SetLightProbesID(set->GetInstanceID());
    m_Volume.needsUpdate = true;
    manager.UpdateAll();
    ASSERT_TRUE(manager.AreVolumesSupported());
    // The far corner (1, 1, 1): texel x 1, y 1, z 1 of the 2 x 2 x 2 grid, red channel.
    const ColorRGBAf corner = Texel(1 + 4 * 2 * (1 + 2 * 1));
    EXPECT_NEAR(corner.g, Coefficient(Vector3f(1, 1, 1), 1), 1e-3f);

    lightmaps->SetLightProbesID(0);
    manager.UpdateAll();
    EXPECT_FALSE(manager.AreVolumesSupported());
    SetGameManager(27, nullptr);
    Object::Delete(set);
    Object::Delete(lightmaps);
}

TEST_F(LightProbeProxyVolumeTest, RefreshModesDecideWhenToSample)
{
    LightProbeProxyVolumeManager& manager = *GetLightProbeProxyVolumeManager();
    struct Case
    {
        int32_t mode;
        bool sampledAgain;   // on a second frame with nothing changed
    };
    for (const Case& c : {Case{ProxyVolumeRecord::kRefreshAutomatic, false}, Case{ProxyVolumeRecord::kRefreshEveryFrame, true},
                          Case{ProxyVolumeRecord::kRefreshViaScripting, false}})
    {
        SCOPED_TRACE(c.mode);
        m_Volume.refreshMode = c.mode;
        m_Volume.needsUpdate = true;
        manager.UpdateAll();
        const int32_t written = m_Volume.written;
        manager.UpdateAll();
        EXPECT_EQ(m_Volume.written != written, c.sampledAgain);
    }
    // By script: only after the flag is set; automatic: also when the probes change.
    const int32_t written = m_Volume.written;
    m_Volume.needsUpdate = true;
    manager.UpdateAll();
    EXPECT_NE(m_Volume.written, written);
    m_Volume.refreshMode = ProxyVolumeRecord::kRefreshAutomatic;
    manager.UpdateAll();
    const int32_t settled = m_Volume.written;
    manager.OnLightProbesChanged();
    manager.UpdateAll();
    EXPECT_NE(m_Volume.written, settled);
    // With no renderer the world box is a unit box around the owner.
    gHasRenderer = false;
    static_cast<Transform*>(m_Proxy.owner->GetTransform())->SetPosition(Vector3f(3, 4, 5));
    manager.UpdateAll();
    EXPECT_EQ(m_Volume.box.GetCenter(), Vector3f(3, 4, 5));
    EXPECT_EQ(m_Volume.box.GetExtent(), Vector3f(0.5f, 0.5f, 0.5f));
}

// The component's volume is registered while it is enabled on an active game object, and sampled
// then like any other; disabled, it leaves the manager (and its textures go).
TEST_F(LightProbeProxyVolumeTest, TheComponentsVolumeIsSampledWhileItIsEnabled)
{
    LightProbeProxyVolumeManager& manager = *GetLightProbeProxyVolumeManager();
    GameObject* go = CreateGameObjectWithComponents("proxy", {"Transform", "LightProbeProxyVolume"});
    LightProbeProxyVolume& component = *go->QueryComponent<LightProbeProxyVolume>();
    EXPECT_TRUE(component.IsRegistered());
    EXPECT_EQ(component.GetRecord().owner, go);
    manager.UpdateAll();
    ASSERT_EQ(manager.GetRenderData().size(), 2u);
    EXPECT_EQ(component.GetRecord().index, 1);
    EXPECT_NE(manager.GetWrittenTexture(component.GetRecord()), nullptr);
    EXPECT_NE(manager.GetRenderData()[1].textureID, 0);

    component.SetEnabled(false);
    EXPECT_FALSE(component.IsRegistered());
    EXPECT_EQ(component.GetRecord().textures[0], 0);
    manager.UpdateAll();
    EXPECT_EQ(manager.GetRenderData().size(), 1u);
    component.SetEnabled(true);
    EXPECT_TRUE(component.IsRegistered());
    DestroyGameObjectHierarchy(*go);
    manager.UpdateAll();
    EXPECT_EQ(manager.GetRenderData().size(), 1u);
}

namespace
{
// A renderer that names the objects its proxy volume is looked up on.
class VolumeLookupRenderer : public BaseRenderer
{
public:
    VolumeLookupRenderer() : BaseRenderer(kRendererMesh) {}
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int32_t) const override { return PPtr<Material>(); }
    int32_t GetSubMeshIndex(int32_t) const override { return 0; }
    void GetProxyVolumeObjects(const GameObject*& own, const GameObject*& override) const override
    {
        own = m_Own;
        override = m_Override;
    }
    // The node's volume index and light-probe usage as the probe step leaves them, for usage.
    std::pair<int32_t, uint32_t> Lookup(uint32_t usage)
    {
        RenderNode node;
        ResetRenderNode(node);
        node.rendererFlags = usage << RendererFlags::kLightProbeUsageShift;
        FillRenderNodeProbes(*this, BuildLightProbeContext(), node);
        return {node.lightProbeProxyVolumeIndex,
                (node.rendererFlags & RendererFlags::kLightProbeUsageMask) >> RendererFlags::kLightProbeUsageShift};
    }
    const GameObject* m_Own = nullptr;
    const GameObject* m_Override = nullptr;
};
}  // namespace

// A renderer that uses a proxy volume gets the volume of its own object, else of its override
// object; with neither, with a volume that is not registered or has no written texture yet, or
// while volumes are not supported, the node has none and blends probes. Other usages never get
// one.
TEST_F(LightProbeProxyVolumeTest, ARendererTakesTheVolumeOfItsObjectOrItsOverride)
{
    LightProbeProxyVolumeManager& manager = *GetLightProbeProxyVolumeManager();
    GameObject* own = CreateGameObjectWithComponents("own", {"Transform", "LightProbeProxyVolume"});
    GameObject* other = CreateGameObjectWithComponents("override", {"Transform", "LightProbeProxyVolume"});
    GameObject* unsampled = CreateGameObjectWithComponents("unsampled", {"Transform", "LightProbeProxyVolume"});
    GameObject* plain = CreateGameObjectWithComponents("plain", {"Transform"});
    ProxyVolumeRecord& waiting = unsampled->QueryComponent<LightProbeProxyVolume>()->GetRecord();
    waiting.refreshMode = ProxyVolumeRecord::kRefreshViaScripting;
    waiting.needsUpdate = false;
    manager.UpdateAll();
    ASSERT_TRUE(manager.AreVolumesSupported());
    const int32_t ownIndex = own->QueryComponent<LightProbeProxyVolume>()->GetRecord().index;
    const int32_t otherIndex = other->QueryComponent<LightProbeProxyVolume>()->GetRecord().index;
    ASSERT_EQ(ownIndex, 1);
    ASSERT_EQ(otherIndex, 2);
    ASSERT_EQ(waiting.index, 3);

    struct Case
    {
        const GameObject* own;
        const GameObject* override;
        uint32_t usage;
        int32_t index;
        uint32_t usageAfter;
    };
    const Case cases[] = {
        {own, nullptr, 2, ownIndex, 2},
        {own, other, 2, ownIndex, 2},
        {nullptr, other, 2, otherIndex, 2},
        {plain, other, 2, otherIndex, 2},
        {unsampled, other, 2, otherIndex, 2},   // no texture yet: the override's
        {unsampled, nullptr, 2, -1, 1},
        {plain, nullptr, 2, -1, 1},
        {nullptr, nullptr, 2, -1, 1},
        {own, other, 1, -1, 1},
        {own, other, 0, -1, 0},
        {own, other, 3, -1, 3},
    };
    VolumeLookupRenderer renderer;
    for (const Case& c : cases)
    {
        renderer.m_Own = c.own;
        renderer.m_Override = c.override;
        const std::pair<int32_t, uint32_t> found = renderer.Lookup(c.usage);
        EXPECT_EQ(found.first, c.index) << (c.own != nullptr ? c.own->GetName() : "-") << " " << c.usage;
        EXPECT_EQ(found.second, c.usageAfter) << (c.own != nullptr ? c.own->GetName() : "-") << " " << c.usage;
    }

    // A disabled volume is not registered: the override's is taken.
    renderer.m_Own = own;
    renderer.m_Override = other;
    own->QueryComponent<LightProbeProxyVolume>()->SetEnabled(false);
    EXPECT_EQ(renderer.Lookup(2).first, otherIndex);
    // Volumes off for the frame (the tier does not allow them): none.
    m_Proxy.AllowInTiers(false);
    manager.UpdateAll();
    EXPECT_EQ(renderer.Lookup(2), std::make_pair(-1, 1u));
    for (GameObject* go : {own, other, unsampled, plain})
        DestroyGameObjectHierarchy(*go);
}

// Stored values out of range are brought back when the component loads: resolutions into
// [1, 32], unknown modes to their defaults, a density that is no positive number to 1, a size that
// is not positive and finite to "not set yet".
TEST_F(LightProbeProxyVolumeTest, TheComponentKeepsItsStoredValuesInRange)
{
    LightProbeProxyVolume* component = Object::Produce<LightProbeProxyVolume>();
    ProxyVolumeRecord& record = component->GetRecord();
    record.customResolution[0] = 1000;
    record.customResolution[1] = 0;
    record.customResolution[2] = -5;
    record.boundingBoxMode = 7;
    record.resolutionMode = -1;
    record.refreshMode = 3;
    record.probePositionMode = 9;
    record.probeDensity = NAN;
    record.customSize = Vector3f(2, -1, 2);
    record.customOrigin = Vector3f(1, 1, 1);
    component->CheckConsistency();
    EXPECT_EQ(record.customResolution[0], 32);
    EXPECT_EQ(record.customResolution[1], 1);
    EXPECT_EQ(record.customResolution[2], 1);
    EXPECT_EQ(record.boundingBoxMode, ProxyVolumeRecord::kBoxAutomaticLocal);
    EXPECT_EQ(record.resolutionMode, ProxyVolumeRecord::kResolutionAutomatic);
    EXPECT_EQ(record.refreshMode, ProxyVolumeRecord::kRefreshAutomatic);
    EXPECT_EQ(record.probePositionMode, ProxyVolumeRecord::kProbesAtCellCorners);
    EXPECT_EQ(record.probeDensity, 1.0f);
    EXPECT_TRUE(std::isinf(record.customSize.x));
    EXPECT_EQ(record.customOrigin, Vector3f::zero);
    // Values in range stay.
    record.customResolution[0] = 8;
    record.boundingBoxMode = ProxyVolumeRecord::kBoxCustom;
    record.customSize = Vector3f(2, 3, 4);
    component->CheckConsistency();
    EXPECT_EQ(record.customResolution[0], 8);
    EXPECT_EQ(record.boundingBoxMode, ProxyVolumeRecord::kBoxCustom);
    EXPECT_EQ(record.customSize, Vector3f(2, 3, 4));
    Object::Delete(component);
}
