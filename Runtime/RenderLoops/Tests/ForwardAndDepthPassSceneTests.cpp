// The forward loop, the depth pass and the replacement pass over a small scene of fixture shaders
// on the recording device: the pass records and draws of a lit scene in order (opaque front to
// back, transparent back to front, projector nodes at their queue, additive passes only for nodes
// with additional per-pixel lights), and which slots each depth and replacement form draws.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "Runtime/Camera/Tests/ProxyVolumeTestSetup.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/RenderLoop/LightProbes.h"
#include "Runtime/RenderLoop/RenderSettings.h"
#include "Runtime/RenderLoop/Tests/ProbeInterpolation.h"
#include "Runtime/RenderLoops/RenderLoopShaderValues.h"
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TextureObjectMap.h"
#include "Runtime/RenderLoops/Tests/ForwardSceneFixture.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"

namespace
{
// Per node the first reflection probe's texture and the blend it drew with, as "<texture> <blend>".
std::map<uint32_t, std::string> g_ProbesSeen;
void LogProbes(RenderNodeQueue&, uint32_t node, uint32_t, uint32_t)
{
    const BuiltinShaderParamValues& builtins = GetGfxDevice().GetBuiltinParamValues();
    const uint32_t texture = builtins.textures[FindBuiltinTextureSlot("vexra_SpecCube0")].textureID;
    const float blend = builtins.vectors[FindBuiltinVectorSlot("vexra_SpecCube0_BoxMin")].w;
    char text[32];
    std::snprintf(text, sizeof(text), "%u %.2f", texture, blend);
    g_ProbesSeen[node] = text;
}

// The scene with render settings (a custom ambient probe) and lightmap settings whose light-probe
// set is a unit cube of probes.
class ForwardSceneProbesTest : public ForwardSceneTest
{
protected:
    std::vector<ClassListEntry> ExtraClasses() const override
    {
        return {{104, "RenderSettings", "", 3, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                 &RenderSettings::MakeRegistration},
                {157, "LightmapSettings", "", 3, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                 &LightmapSettings::MakeRegistration},
                {258, "LightProbes", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                 &LightProbes::MakeRegistration}};
    }
    void SetUp() override
    {
        ForwardSceneTest::SetUp();
        m_Render = Object::Produce<RenderSettings>();
        SetGameManager(26, m_Render);
        m_Cube.Start();
        m_Lightmaps = m_Cube.settings;
        m_Probes = m_Cube.probes;
    }
    void TearDown() override
    {
        SetGameManager(26, nullptr);
        m_Cube.Stop();
        Object::Delete(m_Render);
        ForwardSceneTest::TearDown();
    }
    // The light block's coefficients of the loop's entry for the node.
    static const float* BlockCoefficientsOf(const ForwardShaderRenderLoop& loop, uint32_t nodeIndex)
    {
        for (uint32_t i = 0; i < loop.entries.size(); ++i)
            if (loop.entries[i].nodeIndex == nodeIndex)
                return loop.GetLights(i).sh.sh;
        return nullptr;
    }

    RenderSettings* m_Render = nullptr;
    CubeLightProbesScene m_Cube;
    LightmapSettings* m_Lightmaps = nullptr;
    LightProbes* m_Probes = nullptr;
};
}  // namespace

// Each entry's light block starts from its node's coefficients: the render settings' ambient probe
// for a node that probes do not light, the interpolation over its cell of the set's baked
// coefficients plus its realtime ones times the indirect output scale for a probe-lit node.
TEST_F(ForwardSceneProbesTest, LightBlocksStartFromTheAmbientOrTheNodesProbes)
{
    SphericalHarmonicsL2 ambient{};
    for (int32_t i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        ambient.sh[i] = 0.01f * static_cast<float>(i + 1);
    m_Render->SetAmbientProbe(ambient);
    m_Render->SetAmbientMode(RenderSettings::kAmbientCustom);
    m_Render->UpdateAmbientProbe();
    std::vector<SphericalHarmonicsL2> realtime(8);
    for (int32_t i = 0; i < 8; ++i)
    {
        realtime[i].SetZero();
        realtime[i].sh[0] = 10.0f * static_cast<float>(i);
    }
    ASSERT_TRUE(m_Probes->SetRealtimeCoefficients(realtime.data(), 8));
    m_Lightmaps->GetGISettings().m_IndirectOutputScale = 2.0f;

    SharedMaterialData* lit = MakeMaterial(m_Lit);
    AddNode(lit, 3.0f);                            // 0: probes off
    RenderNode& probeLit = AddNode(lit, 4.0f);     // 1: in the cube's centre cell
    probeLit.rendererFlags |= 1u << RendererFlags::kLightProbeUsageShift;
    int32_t cell = -1;
    float t = 0.0f;
    FindLightProbeTetrahedron(m_Probes->GetDrawData(), Vector3f(0.5f, 0.5f, 0.5f), cell, probeLit.lightProbeSample.weights, t);
    probeLit.lightProbeSample.index = cell;

    RenderLoopContext* context = MakeContext();
    BuildRenderObjectLists(*context, nullptr, ShaderTagID{});
    ForwardLoopSettings settings;
    settings.dynamicBatching = false;
    ForwardShaderRenderLoop* loop = PrepareForwardShaderRenderLoop(*context, context->opaqueList, settings);
    const float* unlit = BlockCoefficientsOf(*loop, 0);
    const float* lighted = BlockCoefficientsOf(*loop, 1);
    ASSERT_NE(unlit, nullptr);
    ASSERT_NE(lighted, nullptr);
    for (int32_t i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_FLOAT_EQ(ambient.sh[i], unlit[i]) << i;
    EXPECT_NEAR(lighted[0], 3.5f + 2.0f * 35.0f, 1e-3f);
    EXPECT_EQ(lighted[1], 0.0f);
    loop->Release();
    context->Release();
}

namespace
{
// Per node the proxy-volume texture and the "volume present" value it drew with, as
// "<texture> <present>".
std::map<uint32_t, std::string> g_VolumesSeen;
void LogVolume(RenderNodeQueue&, uint32_t node, uint32_t, uint32_t)
{
    const BuiltinShaderParamValues& builtins = GetGfxDevice().GetBuiltinParamValues();
    const uint32_t texture = builtins.textures[FindBuiltinTextureSlot("vexra_ProbeVolumeSH")].textureID;
    const Vector4f params = builtins.vectors[FindBuiltinVectorSlot("vexra_ProbeVolumeParams")];
    char text[48];
    std::snprintf(text, sizeof(text), "%u %.0f %.3f", texture, params.x, params.z);
    g_VolumesSeen[node] = text;
}

// The probes' scene with proxy volumes supported: a device kind and capabilities that have
// them, the tiers allowing them, and one volume of 2 x 2 x 2 probes sampled from the scene's set.
class ForwardSceneProxyVolumeTest : public ForwardSceneProbesTest
{
protected:
    std::vector<ClassListEntry> ExtraClasses() const override
    {
        std::vector<ClassListEntry> classes = ForwardSceneProbesTest::ExtraClasses();
        classes.push_back({27, "Texture", "", 130, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr,
                           &Texture::MakeRegistration});
        classes.push_back({117, "Texture3D", "", 27, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                           &Texture3D::MakeRegistration});
        classes.push_back({30, "GraphicsSettings", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                           &GraphicsSettings::MakeRegistration});
        return classes;
    }
    void SetUp() override
    {
        ForwardSceneProbesTest::SetUp();
        CreateTextureLookupMap();
        CreateJobQueue(2);
        m_Proxy.Start();
    }
    void TearDown() override
    {
        m_Proxy.Stop();
        DestroyJobQueue();
        DestroyTextureLookupMap();
        ForwardSceneProbesTest::TearDown();
    }

    SupportedProxyVolumes m_Proxy;
    ProxyVolumeRecord& m_Volume = m_Proxy.volume;
};
}  // namespace

// A node with a proxy volume draws with its volume's written texture, "present" on and the texel
// size of its 8-texel rows; a node without one with the default record's grey texture and
// "present" off. With volumes off for the frame nothing of them is bound.
TEST_F(ForwardSceneProxyVolumeTest, ANodeWithAProxyVolumeDrawsWithItsTexture)
{
    LightProbeProxyVolumeManager& volumes = *GetLightProbeProxyVolumeManager();
    volumes.UpdateAll();
    ASSERT_TRUE(volumes.AreVolumesSupported());
    const Texture3D* written = volumes.GetWrittenTexture(m_Volume);
    ASSERT_NE(written, nullptr);
    const uint32_t texture = written->GetTextureID();
    ASSERT_NE(texture, 0u);

    SharedMaterialData* lit = MakeMaterial(m_Lit);
    const int32_t indices[] = {0, -1, 0, 5};   // 5: past the frame's volumes, drawn as none
    for (int32_t i = 0; i < 4; ++i)
    {
        RenderNode& node = AddNode(lit, 3.0f + float(i));
        node.drawOne = &LogVolume;
        node.rendererFlags |= 2u << RendererFlags::kLightProbeUsageShift;
        node.lightProbeProxyVolumeIndex = static_cast<int16_t>(indices[i]);
    }
    const auto run = [&] {
        RenderLoopContext* context = MakeContext();
        BuildRenderObjectLists(*context, nullptr, ShaderTagID{});
        ForwardLoopSettings settings;
        settings.dynamicBatching = false;
        g_VolumesSeen.clear();
        RunForwardShaderRenderLoop(PrepareForwardShaderRenderLoop(*context, context->opaqueList, settings), settings);
        context->Release();
    };
    run();
    const uint32_t grey = MakeDefaultProxyVolumeRecord(m_Device.GetBuiltinParamValues()).texture;
    char withVolume[48], without[48];
    std::snprintf(withVolume, sizeof(withVolume), "%u 1 0.125", texture);
    std::snprintf(without, sizeof(without), "%u 0 1.000", grey);
    EXPECT_EQ((std::map<uint32_t, std::string>{{0, withVolume}, {1, without}, {2, withVolume}, {3, without}}),
              g_VolumesSeen);

    m_Proxy.AllowInTiers(false);
    volumes.UpdateAll();
    m_Device.GetBuiltinParamValues().textures[FindBuiltinTextureSlot("vexra_ProbeVolumeSH")].textureID = 0;
    run();
    for (const auto& [node, seen] : g_VolumesSeen)
        EXPECT_EQ(seen.rfind("0 ", 0), 0u) << node << ": " << seen;
}

// A lit scene: five point lights around the near objects, one object far to the side that no light
// reaches, projector nodes in both windows. With a pixel-light limit of 2 each lit object gets a
// base pass and one additive pass drawn once per per-pixel light; the unlit one no additive pass.
// Opaque objects draw front to back (one distance bucket each here), transparent ones back to
// front, projectors at their queue.
TEST_F(ForwardSceneTest, ALitScenesPassRecordsAndDrawsInOrder)
{
    SharedMaterialData* lit = MakeMaterial(m_Lit);
    SharedMaterialData* glass = MakeMaterial(m_Transparent);
    AddNode(lit, 8.0f);                   // 0
    AddNode(lit, 3.0f);                   // 1
    AddNode(lit, 2.0f);                   // 2
    AddNode(glass, 4.0f);                 // 3
    AddNode(glass, 9.0f);                 // 4
    AddNode(glass, 6.0f, 3600);           // 5
    AddNode(lit, 5.0f, -1, 100.0f);       // 6: beyond every light
    for (int32_t queue : {2000, 2600, 3000, 3500})
        AddProjector(queue);
    AddPointLights(5, Vector3f(0, 0, 3));

    RenderLoopContext* context = MakeContext();
    BuildRenderObjectLists(*context, nullptr, ShaderTagID{});
    ASSERT_EQ(4u, context->opaqueList.size());
    ASSERT_EQ(3u, context->transparentList.size());

    ForwardLoopSettings settings;
    settings.pixelLightCount = 2;
    settings.dynamicBatching = false;
    ForwardShaderRenderLoop* opaque = PrepareForwardShaderRenderLoop(*context, context->opaqueList, settings);
    EXPECT_EQ(2, opaque->GetLights(0).pixelLightCount);
    // First passes before additive ones, each front to back by distance bucket.
    EXPECT_EQ((std::vector<std::string>{"2 FORWARDBASE", "1 FORWARDBASE", "0 FORWARDBASE", "6 FORWARDBASE",
                                        "2 FORWARDADD", "1 FORWARDADD", "0 FORWARDADD"}),
              Records(*opaque));
    RunForwardShaderRenderLoop(opaque, settings);
    EXPECT_EQ((std::vector<std::string>{"projector 2000", "2", "1", "0", "6", "2", "2", "1", "1", "0", "0"}), g_Draws);

    g_Draws.clear();
    settings.list = ForwardListFlags{false, false, false, 0u};
    ForwardShaderRenderLoop* transparent = PrepareForwardShaderRenderLoop(*context, context->transparentList, settings);
    EXPECT_EQ((std::vector<std::string>{"4 FORWARDBASE", "3 FORWARDBASE", "5 FORWARDBASE"}), Records(*transparent));
    RunForwardShaderRenderLoop(transparent, settings);
    EXPECT_EQ((std::vector<std::string>{"projector 2600", "projector 3000", "4", "3", "projector 3500", "5"}), g_Draws);

    // A vertex-lit list: the shaders have no vertex-lit sub-shader, so nothing draws.
    g_Draws.clear();
    settings.list = ForwardListFlags{true, false, false, 0u};
    settings.vertexLitList = true;
    ForwardShaderRenderLoop* vertexLit = PrepareForwardShaderRenderLoop(*context, context->opaqueList, settings);
    EXPECT_TRUE(vertexLit->passes.empty());
    vertexLit->Release();
    context->Release();
}

// The loop puts the lightmaps' decode values on the sheet its jobs draw with, over whatever was
// there: without lightmap settings an unencoded baked lightmap, and the realtime values of the
// active colour space (gamma here). A vertex-lit list is drawn by the same loop and sets them too.
TEST_F(ForwardSceneTest, TheLoopPutsTheLightmapDecodeValuesOnItsSheet)
{
    SetActiveColorSpaceQuery([] { return 0; });
    AddNode(MakeMaterial(m_Lit), 3.0f);
    const int32_t baked = ShaderPropertyName::Find("vexra_Lightmap_HDR");
    const int32_t realtime = ShaderPropertyName::Find("vexra_DynamicLightmap_HDR");
    RenderLoopContext* context = MakeContext();
    BuildRenderObjectLists(*context, nullptr, ShaderTagID{});
    for (const bool vertexLit : {false, true})
    {
        SCOPED_TRACE(vertexLit ? "vertex-lit list" : "pixel-lit list");
        m_Global->SetVector(baked, Vector4f(9, 9, 9, 9));
        m_Global->SetVector(realtime, Vector4f(9, 9, 9, 9));
        ForwardLoopSettings settings;
        settings.vertexLitList = vertexLit;
        RunForwardShaderRenderLoop(PrepareForwardShaderRenderLoop(*context, context->opaqueList, settings), settings);

        const Vector4f bakedValue = m_Global->GetVector(m_Global->FindPropertyIndex(baked, kShaderPropertyVector));
        const Vector4f realtimeValue = m_Global->GetVector(m_Global->FindPropertyIndex(realtime, kShaderPropertyVector));
        const Vector4f expectedRealtime(5.0f, 1.0f / 2.2f, 0.0f, 0.0f);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(bakedValue[i], Vector4f(1, 1, 0, 0)[i]) << i;
            EXPECT_FLOAT_EQ(realtimeValue[i], expectedRealtime[i]) << i;
        }
    }
    context->Release();
    SetActiveColorSpaceQuery(nullptr);
}

// Each node draws with the reflection probes around it: two probes side by side, a node inside
// each, one across their border blending both by its overlaps (3/4 and 1/4), and one with probes
// off taking the sky's default data.
TEST_F(ForwardSceneTest, EachNodeDrawsWithTheReflectionProbesAroundIt)
{
    SharedMaterialData* lit = MakeMaterial(m_Lit);
    const float xs[] = {-2.0f, 2.0f, -0.25f, 2.5f};
    for (int32_t i = 0; i < 4; ++i)
    {
        RenderNode& node = AddNode(lit, 5.0f, -1, xs[i]);
        node.drawOne = &LogProbes;
        node.probeBounds = node.worldBounds;
        node.rendererFlags = i == 3 ? 0u : 1u << 14;   // usage: blend probes, or off
    }
    ReflectionProbeBox boxes[2] = {{Vector3f(-2, 0, 5), Vector3f(2, 2, 2)}, {Vector3f(2, 0, 5), Vector3f(2, 2, 2)}};
    ReflectionProbeRow rows[2];
    rows[0].textureID = 31;
    rows[1].textureID = 32;
    ReflectionProbeSet set;
    set.boxes = boxes;
    set.rows = rows;
    set.count = 2;
    set.defaults.slots[0].textureID = 7;
    set.defaults.blend = 1.0f;

    RenderLoopContext* context = MakeContext();
    BuildRenderObjectLists(*context, nullptr, ShaderTagID{});
    ForwardLoopSettings settings;
    settings.dynamicBatching = false;
    g_ProbesSeen.clear();
    ForwardShaderRenderLoop* loop = PrepareForwardShaderRenderLoop(*context, context->opaqueList, settings);
    loop->reflectionProbes.CaptureFrom(set);
    RunForwardShaderRenderLoop(loop, settings);
    context->Release();
    EXPECT_EQ((std::map<uint32_t, std::string>{{0, "31 1.00"}, {1, "32 1.00"}, {2, "31 0.75"}, {3, "7 1.00"}}),
              g_ProbesSeen);
}

// Entries of one shader one after the other get their own records: a material that disables the
// additive passes between two that do not, a lightmapped node and one beyond every light.
TEST_F(ForwardSceneTest, EntriesOfOneShaderKeepTheirOwnPassRecords)
{
    SharedMaterialData* lit = MakeMaterial(m_Lit);
    SharedMaterialData* noAdd = MakeMaterial(m_Lit);
    noAdd->m_DisabledPassTags.push_back(kLightModeTagValueIDs[kLightModeForwardAdd]);
    AddNode(lit, 2.0f);                      // 0
    AddNode(noAdd, 3.0f);                    // 1: no additive pass
    AddNode(lit, 4.0f);                      // 2
    AddNode(lit, 5.0f).lightmapIndex = 0;    // 3: lightmapped
    AddNode(lit, 6.0f, -1, 100.0f);          // 4: beyond every light
    AddNode(lit, 7.0f);                      // 5
    AddPointLights(5, Vector3f(0, 0, 3));

    RenderLoopContext* context = MakeContext();
    BuildRenderObjectLists(*context, nullptr, ShaderTagID{});
    ASSERT_EQ(6u, context->opaqueList.size());
    ForwardLoopSettings settings;
    settings.pixelLightCount = 2;
    settings.dynamicBatching = false;
    ForwardShaderRenderLoop* opaque = PrepareForwardShaderRenderLoop(*context, context->opaqueList, settings);
    std::vector<uint32_t> flags(6, 0);
    for (const ForwardPassEntry& record : opaque->passes)
        flags[opaque->entries[record.entryIndex].nodeIndex] |= 1u << (record.flags & kForwardPassIndexMask);
    // Bit 0: the base pass; bit 1: the additive pass.
    EXPECT_EQ((std::vector<uint32_t>{3, 1, 3, 3, 1, 3}), flags);
    for (const ForwardPassEntry& record : opaque->passes)
    {
        const RenderNode& node = context->renderNodes->GetNode(opaque->entries[record.entryIndex].nodeIndex);
        EXPECT_EQ(node.lightmapIndex == 0, (record.flags & kForwardPassLightmapOrProbes) != 0);
    }
    opaque->Release();
    context->Release();
}

// Which slots each form takes: the depth pass only opaque queues with a shadow-caster pass (the
// scene form also not shadows-only nodes); the replacement pass every slot whose render type the
// replacement shader has, shadows-only and transparent ones included.
TEST_F(ForwardSceneTest, DepthAndReplacementEntriesOfTheSceneAndTheList)
{
    SharedMaterialData* lit = MakeMaterial(m_Lit);
    SharedMaterialData* glass = MakeMaterial(m_Transparent);
    AddNode(lit, 8.0f);                                      // 0
    AddNode(glass, 4.0f);                                    // 1: queue 3000
    AddNode(lit, 5.0f, 2501);                                // 2: transparent by its custom queue
    AddNode(lit, 6.0f).rendererFlags = 0xC0u;                // 3: shadows only
    AddNode(glass, 2.0f, 2000);                              // 4: opaque without a shadow caster
    AddNode(lit, 3.0f);                                      // 5

    auto nodes = [](const auto& entries) {
        std::vector<std::pair<uint32_t, int32_t>> out;   // (node, sub-shader)
        for (const auto& entry : entries)
            out.emplace_back(entry.nodeIndex, entry.subShaderIndex);
        return out;
    };
    using Pairs = std::vector<std::pair<uint32_t, int32_t>>;
    dynamic_array<DepthPassEntry> depth(MemLabel::TempJobAlloc);
    BuildDepthPassEntries(*m_Scene, nullptr, ReplacementPassSpec{}, Matrix4x4f::identity, depth);
    SortDepthPassEntries(depth);
    EXPECT_EQ((Pairs{{5, 0}, {0, 0}}), nodes(depth));   // near to far

    const ReplacementPassSpec byType{m_Replace, GetShaderTagID("RenderType")};
    dynamic_array<ReplacementPassEntry> replaced(MemLabel::TempJobAlloc);
    BuildReplacementPassEntries(*m_Scene, nullptr, byType, Matrix4x4f::identity, replaced);
    EXPECT_EQ((Pairs{{0, 0}, {1, 1}, {2, 0}, {3, 0}, {4, 1}, {5, 0}}), nodes(replaced));
    for (const ReplacementPassEntry& entry : replaced)
        EXPECT_EQ(m_Replace, entry.shader);

    RenderLoopContext* context = MakeContext();
    BuildRenderObjectLists(*context, nullptr, ShaderTagID{});
    depth.clear();
    BuildDepthPassEntries(*m_Scene, &context->opaqueList, ReplacementPassSpec{}, Matrix4x4f::identity, depth);
    EXPECT_EQ((Pairs{{0, 0}, {5, 0}}), nodes(depth));
    replaced.clear();
    BuildReplacementPassEntries(*m_Scene, &context->transparentList, byType, Matrix4x4f::identity, replaced);
    EXPECT_EQ((Pairs{{1, 1}, {2, 0}}), nodes(replaced));

    // Drawing: the depth pass draws its two entries, the replacement pass each slot once (its
    // sub-shaders have one pass); empty lists draw nothing.
    RenderDepthPassForScene(*m_Scene, ReplacementPassSpec{}, false, GetDefaultPassContext());
    EXPECT_EQ((std::vector<std::string>{"5", "0"}), g_Draws);
    g_Draws.clear();
    RenderReplacementPassForScene(*m_Scene, m_Replace, "RenderType", GetDefaultPassContext());
    EXPECT_EQ(6u, g_Draws.size());
    g_Draws.clear();
    RenderDepthPassForList(RenderObjectList(MemLabel::TempJobAlloc), *m_Scene, ReplacementPassSpec{}, false,
                           GetDefaultPassContext());
    EXPECT_TRUE(g_Draws.empty());
    context->Release();
}

TEST(DepthPass, OneJobPer256EntriesUpToTheDevicesLimit)
{
    struct Case
    {
        int32_t limit, entries, jobs;
    };
    const Case cases[] = {{4, 300, 2}, {1, 300, 1}, {4, 0, 0}, {4, 255, 1}, {4, 5000, 4}, {16, 1024, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(c.jobs, GetDepthPassJobCount(c.limit, c.entries)) << c.limit << " " << c.entries;
}

// The sort key's fields, high bits last: sub-shader, static batch, depth, material, sub-mesh, type.
TEST(DepthPass, TheSortKeyPacksItsFieldsInOrder)
{
    RenderNode node;
    ResetRenderNode(node);
    node.typeWord = 0x12345u;
    node.staticBatchFirstSubMesh = 0x1AB;
    const float depth = 2.0f;   // 0x40000000 >> 22 = 0x100
    const uint64_t key = MakeDepthPassSortKey(node, 0x2F6, depth, 3);
    EXPECT_EQ(0x2345u, key & 0xFFFFu);
    EXPECT_EQ(0xABu, (key >> 16) & 0xFFu);
    EXPECT_EQ(0x7Bu, (key >> 24) & 0xFFu);
    EXPECT_EQ(0x100u, (key >> 32) & 0x3FFu);
    EXPECT_EQ(0x3FFFu, (key >> 42) & 0x3FFFu);   // not statically batched
    EXPECT_EQ(3u, key >> 56);
    node.staticBatchSubMeshCount = 2;
    EXPECT_EQ(0x2345u, (MakeDepthPassSortKey(node, 0, depth, 0) >> 42) & 0x3FFFu);
}

namespace
{
bool g_GraphicsJobs = false;
}

// 300 opaque objects in two queues with a projector between them, the second queue starting with
// the second job: with graphics jobs on four workers the records go to three jobs (at least 128
// each) and the draws, projectors included,
// are the same and in the same order as with graphics jobs off. An opaque list after a deferred
// path batches nothing.
TEST_F(ForwardSceneTest, GraphicsJobsOnAndOffDrawTheSameAndAfterDeferredListsDoNotBatch)
{
    GfxDeviceHooks hooks;
    hooks.graphicsJobsEnabled = [] { return g_GraphicsJobs; };
    SetGfxDeviceHooks(&hooks);
    SharedMaterialData* lit = MakeMaterial(m_Lit);
    for (int32_t i = 0; i < 300; ++i)
        AddNode(lit, 1.0f + static_cast<float>(i % 7), i < 128 ? 2000 : 2450, static_cast<float>(i)).batchFlags =
            kRenderNodeDynamicBatching;
    AddProjector(2000);
    AddProjector(2400);
    AddProjector(2500);
    RenderLoopContext* context = MakeContext();
    BuildRenderObjectLists(*context, nullptr, ShaderTagID{});

    ForwardLoopSettings settings;
    settings.dynamicBatching = false;
    RunForwardShaderRenderLoop(PrepareForwardShaderRenderLoop(*context, context->opaqueList, settings), settings);
    const std::vector<std::string> off = g_Draws;
    ASSERT_EQ(303u, off.size());
    EXPECT_EQ("projector 2000", off.front());
    EXPECT_EQ("projector 2400", off[129]);   // the second job's: its first record starts queue 2450
    EXPECT_EQ("projector 2500", off.back());

    CreateJobQueue(4);
    g_GraphicsJobs = true;
    ASSERT_TRUE(GfxDeviceAsyncCommand::RunsOnJobQueue(m_Device));
    for (int32_t round = 0; round < 4; ++round)
    {
        g_Draws.clear();
        RunForwardShaderRenderLoop(PrepareForwardShaderRenderLoop(*context, context->opaqueList, settings), settings);
        EXPECT_EQ(off, g_Draws) << round;
    }
    g_GraphicsJobs = false;
    DestroyJobQueue();

    // Dynamic batching on: runs of one state may merge; after a deferred path they may not.
    auto batches = [&](bool afterDeferred) {
        g_Draws.clear();
        g_Batches = 0;
        ForwardLoopSettings batching;
        batching.list = ForwardListFlags{true, afterDeferred, false, afterDeferred ? 128u : 0u};
        RunForwardShaderRenderLoop(PrepareForwardShaderRenderLoop(*context, context->opaqueList, batching), batching);
        return g_Batches;
    };
    EXPECT_GT(batches(false), 0);
    EXPECT_EQ(0, batches(true));
    SetGfxDeviceHooks(nullptr);
    context->Release();
}

namespace
{
constexpr int32_t kSceneBackBufferSize = 16;

// The scene on the OpenGL ES device on a surfaceless context, drawing into a small back buffer;
// renderer nodes draw a triangle covering the target.
class ForwardSceneGlesTest : public GlesDevice, protected ForwardScene
{
protected:
    void SetUp() override
    {
        GlesDevice::SetUp();
        if (IsSkipped())
            return;
        InstallGfxDeviceGLESFactory();
        ASSERT_NE(&MakeDevice(), nullptr);
        UseRenderbufferBackBuffer(kSceneBackBufferSize, kSceneBackBufferSize);
        SetGfxDevice(m_Device);
        AimAtBackBuffer(*m_Device, kSceneBackBufferSize);
        StartScene();
        m_Triangle.Create(*m_Device);
        g_Triangle = &m_Triangle;
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            g_Triangle = nullptr;
            m_Triangle.Destroy(*m_Device);
            StopScene();
            SetGfxDevice(nullptr);
            ReleaseBackBuffer();
        }
        GlesDevice::TearDown();
    }
    // The red byte at the centre after drawing the opaque list with the pixel-light limit.
    int32_t DrawnRed(RenderLoopContext& context, int32_t pixelLightCount)
    {
        m_Device->Clear(1 | 2, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        ForwardLoopSettings settings;
        settings.pixelLightCount = pixelLightCount;
        RunForwardShaderRenderLoop(PrepareForwardShaderRenderLoop(context, context.opaqueList, settings), settings);
        const std::vector<uint8_t> pixels = ReadPixels(kSceneBackBufferSize / 2, kSceneBackBufferSize / 2, 1, 1);
        return pixels.empty() ? -1 : pixels[0];
    }
    FullScreenTriangle m_Triangle;
};
}  // namespace

// Base and additive passes on the device: the base pass alone leaves its grey (51); each per-pixel
// light beyond it adds one additive pass (blending one, one within the light's scissor rectangle)
// writing the light's colour as the program's "_LightColor0" uniform reads it (a grey of 51 too),
// as many as the pixel-light limit allows. The last pixel light of a limit of two is the
// transition light (the next one is less important), faded by its blend: it adds less than 51.
TEST_F(ForwardSceneGlesTest, AdditivePassesAddOnTopOfTheBasePassOncePerPixelLight)
{
    Shader* additive = LoadShader("ForwardAdditive");
    ASSERT_TRUE(additive->GetIsSupported());
    SharedMaterialData* grey = MakeMaterial(additive);
    grey->m_Properties.SetVector(ShaderPropertyName::Find("_Tint"), Vector4f(0.2f, 0.2f, 0.2f, 1.0f));
    AddNode(grey, 0.0f);
    // White lights whose linear colour (the fixture's colour space) is 0.2.
    AddPointLights(5, Vector3f(0, 0, 1), LinearToGammaSpace(0.2f), 0.0f);
    RenderLoopContext* context = MakeContext();
    BuildRenderObjectLists(*context, nullptr, ShaderTagID{});
    ASSERT_EQ(1u, context->opaqueList.size());

    struct Case
    {
        int32_t pixelLights;
        int32_t lowest, highest;   // the red byte's range
        size_t draws;
    };
    for (const Case& c : {Case{0, 49, 53, 1}, Case{1, 100, 104, 2}, Case{2, 108, 148, 3}})
    {
        g_Draws.clear();
        const int32_t red = DrawnRed(*context, c.pixelLights);
        EXPECT_GE(red, c.lowest) << c.pixelLights;
        EXPECT_LE(red, c.highest) << c.pixelLights;
        EXPECT_EQ(c.draws, g_Draws.size()) << c.pixelLights;
    }
    context->Release();
}

// The frame with graphics jobs on (four workers: the records go to several forward jobs, each with
// its own pass context, batching context and light values) reads back the same pixels and draws the
// same nodes in the same order as with graphics jobs off: 300 nodes of three greys, each lit by two
// per-pixel lights of five.
TEST_F(ForwardSceneGlesTest, GraphicsJobsOnAndOffGiveTheSamePixels)
{
    GfxDeviceHooks hooks;
    hooks.graphicsJobsEnabled = [] { return g_GraphicsJobs; };
    SetGfxDeviceHooks(&hooks);
    Shader* additive = LoadShader("ForwardAdditive");
    ASSERT_TRUE(additive->GetIsSupported());
    SharedMaterialData* greys[3];
    for (int32_t i = 0; i < 3; ++i)
    {
        greys[i] = MakeMaterial(additive);
        const float grey = 0.1f + 0.1f * static_cast<float>(i);
        greys[i]->m_Properties.SetVector(ShaderPropertyName::Find("_Tint"), Vector4f(grey, grey, grey, 1.0f));
    }
    for (int32_t i = 0; i < 300; ++i)
        AddNode(greys[i % 3], 1.0f + static_cast<float>(i % 11), -1, static_cast<float>(i % 5) - 2.0f);
    AddPointLights(5, Vector3f(0, 0, 1), LinearToGammaSpace(0.1f), 0.05f);
    RenderLoopContext* context = MakeContext();
    BuildRenderObjectLists(*context, nullptr, ShaderTagID{});

    auto frame = [&](std::vector<std::string>& draws) {
        g_Draws.clear();
        m_Device->Clear(1 | 2, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        ForwardLoopSettings settings;
        settings.pixelLightCount = 2;
        settings.dynamicBatching = false;
        RunForwardShaderRenderLoop(PrepareForwardShaderRenderLoop(*context, context->opaqueList, settings), settings);
        draws = g_Draws;
        return ReadPixels(0, 0, kSceneBackBufferSize, kSceneBackBufferSize);
    };
    std::vector<std::string> offDraws;
    const std::vector<uint8_t> off = frame(offDraws);
    ASSERT_EQ(900u, offDraws.size());   // a base and two additive passes each
    EXPECT_GT(off[0], 60);              // the last node's grey and its two lights

    CreateJobQueue(4);
    g_GraphicsJobs = true;
    for (int32_t round = 0; round < 3; ++round)
    {
        std::vector<std::string> onDraws;
        EXPECT_EQ(off, frame(onDraws)) << round;
        EXPECT_EQ(offDraws, onDraws) << round;
    }
    g_GraphicsJobs = false;
    DestroyJobQueue();
    SetGfxDeviceHooks(nullptr);
    context->Release();
}
