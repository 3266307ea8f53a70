// Drawing a light's shadow casters into its map: the draw order's key, the split into draw jobs,
// the depth-bias values, and on the recording device which casters each cascade, face or spot view
// draws, with which culling and bias, in which order, and the same on any number of workers.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/RenderLoops/ScreenSpaceShadows.h"
#include "Runtime/RenderLoops/ShadowCasterDrawing.h"
#include "Runtime/RenderLoops/ShadowMapJob.h"
#include "Runtime/RenderLoops/Tests/ForwardSceneFixture.h"
#include "Runtime/RenderLoops/Tests/RenderLoopsTestSupport.h"
#include "Runtime/RenderLoops/Tests/ShadowTestScene.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureObjectMap.h"

namespace
{
TEST(ShadowCasterDrawing, SortKeyPacksDepthSubMeshTypeShaderAndTwoSidedness)
{
    struct Case
    {
        const char* name;
        uint32_t rendererFlags;
        int32_t staticBatchCount;
        float depth;
        uint64_t expected;
    };
    // type word 0x12345 (low 16 bits 0x2345), sub-mesh 0x103 (low 8 bits 3), shader id 0x800005
    // (low 23 bits 5), static batches starting at sub-mesh 7.
    const uint64_t common = (uint64_t(0x2345) << 24) | (uint64_t(5) << 40);
    const Case cases[] = {
        {"half depth", 0, 0, 0.5f, common | (uint64_t(3) << 16) | 8191},
        {"behind the camera", 0, 0, -0.2f, common | (uint64_t(3) << 16)},
        {"beyond the far plane", 0, 0, 3.0f, common | (uint64_t(3) << 16) | 16383},
        {"static batch", 0, 2, 0.5f, common | 7},
        {"two-sided", 0x80, 0, 0.0f, common | (uint64_t(3) << 16) | (uint64_t(1) << 63)},
        {"shadows only", 0xC0, 0, 0.0f, common | (uint64_t(3) << 16)},
    };
    for (const Case& c : cases)
    {
        RenderNode node;
        ResetRenderNode(node);
        node.typeWord = 0x12345;
        node.rendererFlags = c.rendererFlags;
        node.staticBatchSubMeshCount = static_cast<uint16_t>(c.staticBatchCount);
        node.staticBatchFirstSubMesh = 7;
        EXPECT_EQ(c.expected, MakeShadowCasterSortKey(node, 0x103, 0x800005, c.depth)) << c.name;
    }
}

TEST(ShadowCasterDrawing, JobsPerViewAndEachViewsSlicesCoverEveryRange)
{
    const int32_t jobs[][3] = {{4, 0, 0}, {4, 1, 1}, {4, 128, 1}, {4, 129, 2}, {4, 1000, 4}, {1, 1000, 1}, {0, 5, 1}};
    for (const auto& row : jobs)
        EXPECT_EQ(row[2], GetShadowDrawJobsPerView(row[0], row[1])) << row[0] << " " << row[1];

    // A point light: six equal groups, one per face, each over all ten ranges; the last job of a
    // group takes the rest.
    dynamic_array<ShadowDrawJobSlice> slices(MemLabel::TempJobAlloc);
    SplitShadowDrawJobs(kShadowCubeFaceCount, 3, 10, slices);
    ASSERT_EQ(18u, slices.size());
    for (int32_t face = 0; face < kShadowCubeFaceCount; ++face)
    {
        const ShadowDrawJobSlice* group = &slices[face * 3];
        for (int32_t j = 0; j < 3; ++j)
            EXPECT_EQ(face, group[j].view);
        EXPECT_EQ(0u, group[0].firstRange);
        EXPECT_EQ(3u, group[1].firstRange);
        EXPECT_EQ(6u, group[2].firstRange);
        EXPECT_EQ(4u, group[2].rangeCount);
    }
    SplitShadowDrawJobs(4, 0, 10, slices);
    EXPECT_TRUE(slices.empty());
}

TEST(ShadowCasterDrawing, BiasValuesOfEachLightKind)
{
    // Directional: depth bias through the device projection's (2, 2), normal bias by the larger texel.
    const Vector4f sun = DirectionalShadowBias(0.05f, 0.4f, 2.5f, -0.1f, 0.02f, 0.03f);
    EXPECT_FLOAT_EQ(0.005f, sun.x);
    EXPECT_EQ(1.0f, sun.y);
    EXPECT_FLOAT_EQ(0.4f * 2.5f * 0.03f, sun.z);
    EXPECT_EQ(0.0f, sun.w);
    EXPECT_EQ(Vector4f(0.05f, 0, 0, 0), LocalShadowBias(0.05f, false, false));
    EXPECT_EQ(Vector4f(0.1f, 0, 0, 0), LocalShadowBias(0.05f, true, false));
    EXPECT_EQ(Vector4f(-0.1f, 0, 0, 0), LocalShadowBias(0.05f, true, true));

    struct Case
    {
        int32_t shadowType, shaderLevel;
        bool gles20, tierCascades;
        int32_t qualityShadows;
        float distance, expected;
    };
    const Case cases[] = {
        {2, 30, false, true, 2, 50.0f, 2.5f},   // every condition holds
        {1, 30, false, true, 2, 50.0f, 1.0f},   // hard shadows
        {2, 20, false, true, 2, 50.0f, 1.0f},   // shader level below 30
        {2, 30, true, true, 2, 50.0f, 1.0f},    // OpenGL ES 2.0 class
        {2, 30, false, false, 2, 50.0f, 1.0f},  // no cascades on the tier
        {2, 30, false, true, 1, 50.0f, 1.0f},   // quality: hard shadows only
        {2, 30, false, true, 2, 0.0f, 1.0f},    // no shadow distance
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, SoftShadowNormalBiasScale(c.shadowType, c.shaderLevel, c.gles20, c.tierCascades,
                                                        c.qualityShadows, c.distance));
}

// What a caster draw saw on the device.
struct CasterDraw
{
    uint32_t node;
    int32_t viewportX;
    int32_t cullMode;
    float normalBias;
    float globalDepthBias;
    bool cubeFaceRendering;
};
std::vector<CasterDraw> g_CasterDraws;
// The device's clears ("clear <red>@<viewport x>") and runs of caster draws ("draws"), in order.
std::vector<std::string> g_Sequence;

void RecordCasterDraw(uint32_t node)
{
    if (g_Sequence.empty() || g_Sequence.back() != "draws")
        g_Sequence.push_back("draws");
    GfxDevice& device = GetGfxDevice();
    int32_t biasSlot = -1;
    GetBuiltinVectorParamIndex("vexra_LightShadowBias", biasSlot);
    float depthBias = 0.0f, slopeBias = 0.0f;
    device.GetGlobalDepthBias(depthBias, slopeBias);
    g_CasterDraws.push_back(CasterDraw{node, device.GetViewport().x, device.GetForcedCullMode(),
                                       device.GetBuiltinParamValues().vectors[biasSlot].z, depthBias,
                                       device.IsCubeFaceRendering()});
}
void RecordCasterOne(RenderNodeQueue&, uint32_t node, uint32_t, uint32_t)
{
    RecordCasterDraw(node);
}
void RecordCasterBatch(RenderNodeQueue&, const RenderNodeBatch& batch, uint32_t, uint32_t)
{
    for (int32_t i = 0; i < batch.count; ++i)
        RecordCasterDraw(batch.nodeIndices[i]);
}

bool g_CasterGraphicsJobs = false;

// The recording device keeping the forced culling mode, as the back ends do.
class CullKeepingDevice : public SpyGfxDevice
{
public:
    CullKeepingDevice() : SpyGfxDevice(kGfxRendererOpenGLES3x) {}
    void SetForceCullMode(int32_t cullMode) override
    {
        SpyGfxDevice::SetForceCullMode(cullMode);
        m_ForcedCullMode = cullMode;
    }
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int32_t stencil) override
    {
        SpyGfxDevice::Clear(clearFlags, color, depth, stencil);
        g_Sequence.push_back("clear " + std::to_string(static_cast<int>(color.r)) + "@" +
                             std::to_string(GetViewport().x));
    }
};

// The forward scene with render textures, on the recording device; the nodes log their draws.
class ShadowCasterDrawingTest : public ForwardSceneTest
{
protected:
    std::vector<ClassListEntry> ExtraClasses() const override
    {
        return {{27, "Texture", "", 130, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr, &Texture::MakeRegistration},
                {84, "RenderTexture", "", 27, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                 &RenderTexture::MakeRegistration}};
    }
    void SetUp() override
    {
        ForwardSceneTest::SetUp();
        GraphicsCaps& caps = GetGraphicsCaps();
        for (int32_t format : {kShadowFormatShadowMap, kShadowFormatDepthFallback, kShadowFormatColorEncodedCube})
            caps.supportsRenderTextureFormat[format] = true;
        caps.graphicsShaderLevel = 40;
        SetGfxDevice(&m_Caster);
        CreateTextureLookupMap();
        g_CasterDraws.clear();
        g_Sequence.clear();
        m_Hooks.graphicsJobsEnabled = [] { return g_CasterGraphicsJobs; };
        SetGfxDeviceHooks(&m_Hooks);
    }
    void TearDown() override
    {
        SetGfxDeviceHooks(nullptr);
        GetRenderBufferManager().Cleanup();
        DestroyTextureLookupMap();
        SetGfxDevice(&m_Device);
        ForwardSceneTest::TearDown();
    }

    // A lit caster node with the logging callbacks at (x, y, z).
    RenderNode& AddCaster(SharedMaterialData* material, const Vector3f& at)
    {
        RenderNode& node = AddNode(material, at.z, -1, at.x);
        node.worldBounds = AABB(at, Vector3f(0.5f, 0.5f, 0.5f));
        node.worldMatrix.SetTranslate(at);
        node.drawOne = &RecordCasterOne;
        node.drawBatch = &RecordCasterBatch;
        return node;
    }
    // A header of the light over the scene's nodes, set up in place.
    void SetUpHeader(ShadowMapJobHeader& header, const ShadowLightValues& light, int32_t cascades)
    {
        header.light = &light;
        header.shape = GetShadowMapShape(light.type, 256, cascades);
        header.cascadeInput = GroundCascadeInput(kShadowProjectionCloseFit);
        if (cascades == 1)
            CalculateCascadeSplits(ShadowCascadeSplitInputs{}, header.cascadeInput.splits);
        header.maskInput = GroundMaskInput(header.cascadeInput);
        header.casterNodes = &m_Scene->GetRenderNodeQueue();
        header.cameraViewProjection = header.cascadeInput.cameraProjection;
        ShadowMapSetupJob(&header);
    }
    // The nodes drawn while the viewport started at x.
    static std::vector<uint32_t> DrawnAt(int32_t viewportX)
    {
        std::vector<uint32_t> nodes;
        for (const CasterDraw& draw : g_CasterDraws)
            if (draw.viewportX == viewportX)
                nodes.push_back(draw.node);
        return nodes;
    }

    GfxDeviceHooks m_Hooks;
    CullKeepingDevice m_Caster;
};

ShadowLightValues Sun()
{
    ShadowLightValues sun;
    sun.type = kShadowLightDirectional;
    sun.direction = NormalizeSafe(Vector3f(0.3f, -1.0f, -0.2f));
    sun.right = NormalizeSafe(Cross(Vector3f(0, 1, 0), sun.direction));
    sun.up = Cross(sun.direction, sun.right);
    return sun;
}

// A wide spot light 10 above the ground, looking down.
ShadowLightValues SpotDown()
{
    ShadowLightValues spot;
    spot.type = kShadowLightSpot;
    spot.range = 30.0f;
    spot.cotanHalfSpotAngle = 0.3f;
    Matrix4x4f spotToWorld;
    spotToWorld.SetPositionAndOrthoNormalBasis(Vector3f(0, 10, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0));
    Matrix4x4f::InvertAffine(spotToWorld, spot.worldToLocal);
    return spot;
}
}  // namespace

// Two cascades side by side: each draws the casters whose mask has its bit, in its half of the
// map; a material without a shadow-caster pass adds no caster. Two-sided casters come last with
// culling off, line-type renderers get no normal bias, and the global depth bias is (1, 1) only
// while the casters draw.
TEST_F(ShadowCasterDrawingTest, CascadesDrawTheirMaskedCastersWithTheirCullingAndBias)
{
    SharedMaterialData* lit = MakeMaterial(m_Lit);
    SharedMaterialData* glass = MakeMaterial(m_Transparent);
    AddCaster(lit, Vector3f(0, 0.5f, 8));                             // 0: near
    AddCaster(lit, Vector3f(1, 0.5f, -15));                           // 1: far
    AddCaster(glass, Vector3f(0, 0.5f, 5));                           // 2: no caster pass
    AddCaster(lit, Vector3f(-1, 0.5f, 7)).rendererFlags = 0x80;       // 3: two-sided
    AddCaster(lit, Vector3f(1, 0.5f, 6)).rendererFlags = 5;           // 4: a line renderer
    const ShadowLightValues sun = Sun();
    ShadowMapJobHeader header;
    SetUpHeader(header, sun, 2);
    ASSERT_EQ(4u, header.casterRanges.size());
    ASSERT_EQ(4u, header.casterEntries.size());
    EXPECT_EQ(3, header.cascades.enabledMask);
    std::set<uint32_t> expected[2];
    for (const ShadowCasterRange& range : header.casterRanges)
    {
        EXPECT_NE(2u, range.nodeIndex);
        for (int32_t k = 0; k < 2; ++k)
            if ((range.cascadeMask >> k & 1) != 0)
                expected[k].insert(range.nodeIndex);
    }
    EXPECT_EQ(0u, expected[0].count(1));   // the far caster reaches only the second cascade
    EXPECT_EQ(1u, expected[0].count(0));

    m_Caster.SetRecording(true);
    RenderTexture* map = RenderShadowMap(header, GetDefaultPassContext());
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(256, map->GetWidth());
    EXPECT_EQ(128, map->GetHeight());
    EXPECT_EQ(0u, m_Caster.CountCalls("SetScissorRect"));   // two cascades: no border
    for (int32_t k = 0; k < 2; ++k)
    {
        const std::vector<uint32_t> drawn = DrawnAt(k * 128);
        EXPECT_EQ(expected[k], std::set<uint32_t>(drawn.begin(), drawn.end())) << k;
        if (expected[k].count(3) != 0)
        {
            EXPECT_EQ(3u, drawn.back()) << k;
        }
    }
    for (const CasterDraw& draw : g_CasterDraws)
    {
        EXPECT_EQ(draw.node == 3 ? 0 : -1, draw.cullMode) << draw.node;
        EXPECT_EQ(1.0f, draw.globalDepthBias);
        if (draw.node == 4)
        {
            EXPECT_EQ(0.0f, draw.normalBias);
        }
        else
        {
            EXPECT_GT(draw.normalBias, 0.0f) << draw.node;
        }
    }
    float depthBias = -1.0f, slopeBias = -1.0f;
    m_Caster.GetGlobalDepthBias(depthBias, slopeBias);
    EXPECT_EQ(0.0f, depthBias);
    EXPECT_EQ(-1, m_Caster.GetForcedCullMode());
    GetRenderBufferManager().ReleaseTempBuffer(map);

    // No caster node: no map.
    ShadowMapJobHeader none;
    RenderNodeQueue empty(MemLabel::TempJobAlloc);
    none.light = &sun;
    none.casterNodes = &empty;
    none.shape = header.shape;
    ShadowMapSetupJob(&none);
    EXPECT_EQ(nullptr, RenderShadowMap(none, GetDefaultPassContext()));
}

// One cascade keeps the map's outer texels at the clear depth: its draws run inside a scissor
// rectangle inset by a pixel, switched off afterwards.
TEST_F(ShadowCasterDrawingTest, OneCascadeDrawsInsideAOnePixelBorder)
{
    AddCaster(MakeMaterial(m_Lit), Vector3f(0, 0.5f, 5));
    const ShadowLightValues sun = Sun();
    ShadowMapJobHeader header;
    SetUpHeader(header, sun, 1);
    m_Caster.SetRecording(true);
    RenderTexture* map = RenderShadowMap(header, GetDefaultPassContext());
    ASSERT_NE(nullptr, map);
    ASSERT_EQ(1u, g_CasterDraws.size());
    const std::vector<const char*>& calls = m_Caster.GetCalls();
    auto at = [&](const char* name) {
        return std::find_if(calls.begin(), calls.end(), [&](const char* c) { return std::string(c) == name; }) - calls.begin();
    };
    EXPECT_LT(at("SetScissorRect"), at("DisableScissor"));
    EXPECT_LT(at("Clear"), at("SetScissorRect"));
    EXPECT_EQ(1u, m_Caster.CountCalls("DisableScissor"));
    GetRenderBufferManager().ReleaseTempBuffer(map);
}

// A point light draws each caster only into the faces whose side planes it meets: one on the +x
// side into +X (and the faces beside it), never into -X.
TEST_F(ShadowCasterDrawingTest, PointLightFacesDrawTheCastersOnTheirSide)
{
    AddCaster(MakeMaterial(m_Lit), Vector3f(6, 2, 0));
    ShadowLightValues point;
    point.type = kShadowLightPoint;
    point.position = Vector3f(3, 2, 0);
    point.range = 8.0f;
    ShadowMapJobHeader header;
    header.format = kShadowFormatColorEncodedCube;
    SetUpHeader(header, point, 1);
    m_Caster.SetRecording(true);
    RenderTexture* map = RenderShadowMap(header, GetDefaultPassContext());
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(6u, m_Caster.CountCalls("Clear"));
    ASSERT_EQ(1u, g_CasterDraws.size());   // +X only: the caster sits on its axis
    GetRenderBufferManager().ReleaseTempBuffer(map);
}

// The device's cube-face switch is on while a point light draws its faces and off for the other
// lights' views, and is what it was once the map is drawn.
TEST_F(ShadowCasterDrawingTest, PointLightFacesDrawWithTheCubeFaceSwitchOn)
{
    SharedMaterialData* lit = MakeMaterial(m_Lit);
    AddCaster(lit, Vector3f(0, 0.5f, 8));
    AddCaster(lit, Vector3f(6, 2, 0));
    ShadowLightValues point;
    point.type = kShadowLightPoint;
    point.position = Vector3f(3, 2, 0);
    point.range = 20.0f;
    for (const ShadowLightValues& light : {Sun(), SpotDown(), point})
        for (const bool before : {false, true})
        {
            ShadowMapJobHeader header;
            if (light.type == kShadowLightPoint)
                header.format = kShadowFormatColorEncodedCube;
            SetUpHeader(header, light, 1);
            m_Caster.SetCubeFaceRendering(before);
            g_CasterDraws.clear();
            RenderTexture* map = RenderShadowMap(header, GetDefaultPassContext());
            ASSERT_NE(nullptr, map) << light.type;
            ASSERT_FALSE(g_CasterDraws.empty()) << light.type;
            for (const CasterDraw& draw : g_CasterDraws)
                EXPECT_EQ(light.type == kShadowLightPoint, draw.cubeFaceRendering) << light.type << " " << before;
            EXPECT_EQ(before, m_Caster.IsCubeFaceRendering()) << light.type;
            GetRenderBufferManager().ReleaseTempBuffer(map);
        }
    m_Caster.SetCubeFaceRendering(false);
}

// The light's command buffers run around its map: the before-map ones after the first clear, the
// per-pass ones around the draws of the view their mask names (cascade k: 64 << k, face f: 1 << f,
// the spot view: 1024), the after-map ones once the last view is drawn. Each buffer clears with
// its own red value, so the device's clears show where it ran.
TEST_F(ShadowCasterDrawingTest, TheLightsCommandBuffersRunAtTheirPlacesAroundTheViews)
{
    SharedMaterialData* lit = MakeMaterial(m_Lit);
    const ShadowLightValues spot = SpotDown();
    // On the z axis between the two casters: the near one draws into +Z (face 4), the far one into -Z.
    ShadowLightValues point;
    point.type = kShadowLightPoint;
    point.position = Vector3f(0.5f, 0.5f, -3.5f);
    point.range = 20.0f;
    // The near caster draws into the first cascade (and the spot view), the far one only into the
    // second cascade.
    AddCaster(lit, Vector3f(0, 0.5f, 8));
    AddCaster(lit, Vector3f(1, 0.5f, -15));
    struct Case
    {
        const char* name;
        ShadowLightValues light;
        int32_t cascades;
        uint32_t passMask;   // of the per-pass buffers
        std::vector<std::string> expected;
    };
    const std::string clear = "clear 1@0";
    const Case cases[] = {
        {"second cascade", Sun(), 2, 64u << 1,
         {clear, "clear 10@0", "draws", "clear 14@128", "draws", "clear 15@128", "clear 11@0"}},
        {"first cascade", Sun(), 2, 64u << 0,
         {clear, "clear 10@0", "clear 14@0", "draws", "clear 15@0", "draws", "clear 11@0"}},
        {"no cascade of the map", Sun(), 2, 1024u, {clear, "clear 10@0", "draws", "clear 11@0"}},
        {"cube face 4", point, 1, 1u << 4,
         {clear, "clear 10@0", clear, clear, clear, clear, "clear 14@0", "draws", "clear 15@0", clear, "draws",
          "clear 11@0"}},
        {"cube face 1", point, 1, 1u << 1,
         {clear, "clear 10@0", clear, "clear 14@0", "clear 15@0", clear, clear, clear, "draws", clear, "draws",
          "clear 11@0"}},
        {"spot view", spot, 1, 1024u, {clear, "clear 10@0", "clear 14@0", "draws", "clear 15@0", "clear 11@0"}},
    };
    for (const Case& c : cases)
    {
        CommandBufferEventLists lists(kLightEventCount, MemLabel::Test);
        const std::pair<LightEvent, uint32_t> events[] = {{kLightEventBeforeShadowMap, 0xFFFFFFFFu},
                                                          {kLightEventAfterShadowMap, 0xFFFFFFFFu},
                                                          {kLightEventBeforeShadowMapPass, c.passMask},
                                                          {kLightEventAfterShadowMapPass, c.passMask}};
        // Each buffer clears to red 10 + event.
        for (const auto& [event, mask] : events)
            AddColorClearBuffer(lists, event, mask, 10.0f + static_cast<float>(event));
        ShadowMapJobHeader header;
        if (c.light.type == kShadowLightPoint)
            header.format = kShadowFormatColorEncodedCube;
        SetUpHeader(header, c.light, c.cascades);
        header.lightCommandBuffers = &lists;
        g_Sequence.clear();
        RenderTexture* map = RenderShadowMap(header, GetDefaultPassContext());
        ASSERT_NE(nullptr, map) << c.name;
        EXPECT_EQ(c.expected, g_Sequence) << c.name;
        GetRenderBufferManager().ReleaseTempBuffer(map);
    }
}

// Many casters of a spot light split over several jobs: the draws are the same with graphics jobs
// off and on, round after round.
TEST_F(ShadowCasterDrawingTest, DrawJobsOnWorkersDrawAsInJobOrder)
{
    SharedMaterialData* lit = MakeMaterial(m_Lit);
    for (int32_t i = 0; i < 400; ++i)
        AddCaster(lit, Vector3f(static_cast<float>(i % 20) - 10, 0.5f, static_cast<float>(i / 20) - 10)).rendererFlags =
            i % 7 == 0 ? 0x80u : 0u;
    const ShadowLightValues spot = SpotDown();
    ShadowMapJobHeader header;
    SetUpHeader(header, spot, 1);
    ASSERT_EQ(400u, header.casterRanges.size());

    auto draw = [&] {
        g_CasterDraws.clear();
        RenderTexture* map = RenderShadowMap(header, GetDefaultPassContext());
        EXPECT_NE(nullptr, map);
        if (map != nullptr)
            GetRenderBufferManager().ReleaseTempBuffer(map);
        std::vector<uint32_t> nodes;
        for (const CasterDraw& d : g_CasterDraws)
            nodes.push_back(d.node);
        return nodes;
    };
    // Graphics jobs off: one job sorts all the casters, the two-sided ones (every seventh) last.
    const std::vector<uint32_t> oneJob = draw();
    ASSERT_EQ(400u, oneJob.size());
    EXPECT_EQ(0u, oneJob[400 - 58] % 7);
    EXPECT_NE(0u, oneJob[400 - 59] % 7);

    // On four workers: four jobs of 100 casters each, each sorted as one job would sort its slice,
    // the same round after round.
    CreateJobQueue(4);
    g_CasterGraphicsJobs = true;
    ASSERT_TRUE(GfxDeviceAsyncCommand::RunsOnJobQueue(m_Caster));
    EXPECT_EQ(4, GetShadowDrawJobsPerView(GfxDeviceAsyncCommand::GetRenderJobLimit(m_Caster), 400));
    const std::vector<uint32_t> fourJobs = draw();
    ASSERT_EQ(400u, fourJobs.size());
    for (size_t i = 0; i < fourJobs.size(); ++i)
        EXPECT_EQ(i / 100, fourJobs[i] / 100) << i;
    for (int32_t round = 0; round < 4; ++round)
        EXPECT_EQ(fourJobs, draw()) << round;
    g_CasterGraphicsJobs = false;
    DestroyJobQueue();
}

// The collection's sub-shader by its filter tag: soft shadows take "PCF_5x5", the inverse
// projection alone its hard variant, both together fall back to "PCF_5x5" when the collector has
// no sub-shader for the pair, and neither takes the first.
TEST_F(ShadowCasterDrawingTest, ScreenSpaceCollectorSubShaderFollowsItsFilterTag)
{
    Shader* collector = LoadShader("ScreenShadowFilters");
    ASSERT_NE(nullptr, collector->GetRuntimeShader());
    ASSERT_EQ(3, collector->GetRuntimeShader()->GetSubShaderCount());
    const struct
    {
        bool soft, forceInverse;
        int32_t expected;
    } cases[] = {{false, false, 0}, {true, false, 1}, {false, true, 2}, {true, true, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, ChooseScreenSpaceShadowSubShader(*collector, c.soft, c.forceInverse))
            << c.soft << " " << c.forceInverse;
    EXPECT_EQ(0, ChooseScreenSpaceShadowSubShader(*m_Lit, true, true));   // no tag at all
    EXPECT_FALSE(SoftShadowsAvailable(true, 2, 40.0f));
    EXPECT_FALSE(SoftShadowsAvailable(false, 1, 40.0f));
    EXPECT_FALSE(SoftShadowsAvailable(false, 2, 0.0f));
    EXPECT_TRUE(SoftShadowsAvailable(false, 2, 40.0f));
}
