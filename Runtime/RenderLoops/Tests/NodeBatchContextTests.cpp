/*
 * Checks how render nodes are gathered into runs and drawn, and which shader values and keywords
 * reach the device on the way. The tests fill a node queue, build a batch context over it, set or
 * apply a pass, run trackers and add nodes. A tracker leaves a changed value pending and may end
 * the current run; adding the node then sends the value and starts or extends a run, and a flush
 * draws what is left. Results are read back as draw strings such as "batch 0 1" or "one 3", whose
 * numbers are node indices, or from the device's built-in parameter values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/BatchRendering/GpuInstancing.h"
#include "Runtime/RenderLoops/DrawMergeTest.h"
#include "Runtime/RenderLoops/NodeBatchContext.h"
#include "Runtime/RenderLoops/RenderLoopShaderValues.h"
#include "Runtime/RenderLoops/Tests/RenderLoopsTestSupport.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"

namespace
{
using DrawList = std::vector<std::string>;

// Adds to the shared fixture a small forward loop and the state it keeps between entries. The
// trackers are members, so they remember the last value they saw across several walks in one test.
class NodeBatchContextTest : public RenderLoopsTest
{
protected:
    // The forward loop's walk over (material, node) entries: a pass application whenever the
    // state differs or the node cannot merge, the per-node trackers, then the node.
    struct Entry
    {
        // Indexes m_Materials, so only 0 and 1 are valid.
        int32_t material;
        uint32_t node;
    };
    // Returns the number of pass applications, which can differ from the number of draws: two
    // nodes may share an application and still be drawn one by one. The default info, with pass
    // word 0, counts as an applied pass, so nodes are not dropped.
    int32_t Walk(NodeBatchContext& batch, const std::vector<Entry>& entries, const AppliedPassInfo& info = {0})
    {
        int32_t applications = 0;
        DrawState applied;
        bool any = false;
        for (const Entry& entry : entries)
        {
            const RenderNode& node = m_Queue->GetNode(entry.node);
            DrawState next;
            // Only the address matters here: entries with the same material index get equal
            // pointers and so can compare as the same state.
            next.material = &m_Materials[entry.material];
            next.pass = &m_Pass;
            next.stateWord = MakeDrawStateWord(0, node);
            next.lightmapIndices = MakeLightmapWord(node);
            // The order of the tests matters: while nothing has been applied, the first one keeps
            // the empty state from being compared.
            if (!any || CompareDrawState(applied, next) || !CanMergeIntoBatch(batch, node, node.batchFlags))
            {
                // The pending run belongs to the old pass, so it has to be drawn before the new
                // pass info replaces that one.
                batch.Flush();
                batch.SetAppliedPass(info);
                ++applications;
                applied = next;
                any = true;
            }
            // The trackers go before AddNode because a changed value must end the run that was
            // drawn with the old one. In the other order the node would already sit in a run that
            // uses the previous value.
            m_LightmapST.Apply(batch, node);
            m_LODFade.Apply(batch, node.lodFade);
            batch.AddNode({entry.node, 0});
        }
        // No later entry pushes out the last run, so it is drawn here.
        batch.Flush();
        return applications;
    }

    int m_Materials[2] = {};
    int m_Pass = 0;
    LightmapSTTracker m_LightmapST;
    LODFadeTracker m_LODFade;
};

TEST_F(NodeBatchContextTest, AForwardWalkAppliesAPassOncePerRunOfEqualStateAndBatchesWhatMerges)
{
    for (int i = 0; i < 6; ++i)
        AddNode();
    m_Queue->GetNode(3).transformType = 4;   // mirrored: another state word
    m_Queue->GetNode(5).batchFlags = 0;      // never dynamically batched: drawn alone
    // The three booleans are dynamic batching, instancing wanted and graphics jobs, in that order.
    NodeBatchContext batch(m_PassContext, *m_Queue, true, false, false, *m_Device);
    m_Device->SetRecording(true);
    // Node 0 applies the pass and node 1 joins it. Node 2 brings material 1, and node 4 joins that
    // run. Node 3 has another state word and node 5 returns to material 0, which makes four
    // applications and four draws.
    const int32_t applications = Walk(batch, {{0, 0}, {0, 1}, {1, 2}, {1, 4}, {1, 3}, {0, 5}});
    EXPECT_EQ(4, applications);
    EXPECT_EQ((DrawList{"batch 0 1", "batch 2 4", "one 3", "one 5"}), TakeDraws());
    // Nodes drawn alone load their own matrix; batched ones leave it to the batch callback.
    EXPECT_EQ(2u, m_Device->CountCalls("SetWorldMatrixAndType"));
    EXPECT_FALSE(batch.HasPendingRun());
}

// Feeds three nodes straight to the context without the walk, so the breaks seen here are the
// context's own and not those of a state comparison.
TEST_F(NodeBatchContextTest, RunsBreakOnTheBatchKeyThePassAndTheShadersBatchingMode)
{
    struct Case
    {
        const char* what;
        int32_t disableBatching;
        bool batchable;
        float lodFade[3];
        uint32_t batchWord[3];
        DrawList draws;
    };
    // With the words 7, 8, 8 node 0 is alone in its key, while nodes 1 and 2 share theirs. With
    // mode 2 and fades 0, 0.5, 0 the middle node joins neither neighbour, so all three are drawn
    // singly although their words are equal.
    const Case cases[] = {
        {"one run", 0, true, {0, 0, 0}, {7, 7, 7}, {"batch 0 1 2"}},
        {"another batching word", 0, true, {0, 0, 0}, {7, 8, 8}, {"one 0", "batch 1 2"}},
        {"batching disabled", 1, true, {0, 0, 0}, {7, 7, 7}, {"one 0", "one 1", "one 2"}},
        {"disabled when fading, nothing fades", 2, true, {0, 0, 0}, {7, 7, 7}, {"batch 0 1 2"}},
        {"disabled when fading, one fades", 2, true, {0, 0.5f, 0}, {7, 7, 7}, {"one 0", "one 1", "one 2"}},
        {"a pass that does not batch", 0, false, {0, 0, 0}, {7, 7, 7}, {"one 0", "one 1", "one 2"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Emptying the queue makes the new nodes start again at index 0, which both the AddNode
        // calls and the expected strings rely on.
        m_Queue->ReleaseNodes();
        for (int i = 0; i < 3; ++i)
        {
            RenderNode& node = AddNode();
            node.lodFade = c.lodFade[i];
            node.batchWord = c.batchWord[i];
        }
        NodeBatchContext batch(m_PassContext, *m_Queue, true, false, false, *m_Device);
        AppliedPassInfo info;
        info.passWord = 0;
        info.batchable = c.batchable;
        info.disableBatching = c.disableBatching;
        batch.SetAppliedPass(info);
        for (uint32_t i = 0; i < 3; ++i)
            batch.AddNode({i, 0});
        batch.Flush();
        // TakeDraws also empties the record, so each case sees only its own draws.
        EXPECT_EQ(c.draws, TakeDraws());
    }
}

// No pass is set on this context, so the flush has nothing it may draw with. The lightmap value
// queued for the node must vanish too, or it would leak into the next draw.
TEST_F(NodeBatchContextTest, NodesAddedWithoutAnAppliedPassAreDroppedWithTheirPendingValues)
{
    AddNode();
    NodeBatchContext batch(m_PassContext, *m_Queue, true, false, false, *m_Device);
    m_LightmapST.Apply(batch, m_Queue->GetNode(0));
    batch.AddNode({0, 0});
    batch.Flush();
    EXPECT_TRUE(TakeDraws().empty());
    EXPECT_EQ(0, batch.GetPendingValues().GetPropertyCount());
    // An unlightmapped node's value is (1, 1, 0, 0), so the zeros show that the dropped node wrote
    // nothing to the device.
    EXPECT_EQ(Vector4f(0, 0, 0, 0), m_Device->GetBuiltinParamValues().vectors[FindBuiltinVectorSlot("vexra_LightmapST")]);
}

TEST_F(NodeBatchContextTest, BatchFlagsTellTheCallbackWhetherDynamicBatchingAndTheSharedBufferMayBeUsed)
{
    // A static local can be written by the callback without a capture. It holds the flags of the
    // latest call only.
    static uint32_t s_Flags = 0;
    for (int i = 0; i < 2; ++i)
        AddNode().drawBatch = [](RenderNodeQueue&, const RenderNodeBatch& batch, uint32_t, uint32_t) {
            s_Flags = batch.flags;
        };
    struct Case
    {
        bool dynamicBatching, graphicsJobs, entryNoDynamicBatching;
        uint32_t flags;
    };
    // Graphics jobs take away the shared buffer but leave dynamic batching. Switching dynamic
    // batching off on the context leaves the shared buffer, while the entry's own switch clears
    // both flags.
    const Case cases[] = {
        {true, false, false, kRenderNodeBatchDynamicBatching | kRenderNodeBatchSharedDynamicVBO},
        {true, true, false, kRenderNodeBatchDynamicBatching},
        {false, false, false, kRenderNodeBatchSharedDynamicVBO},
        {true, false, true, 0},
    };
    for (const Case& c : cases)
    {
        NodeBatchContext batch(m_PassContext, *m_Queue, c.dynamicBatching, false, c.graphicsJobs, *m_Device);
        AppliedPassInfo info;
        info.passWord = 0;
        info.entryNoDynamicBatching = c.entryNoDynamicBatching;
        batch.SetAppliedPass(info);
        batch.AddNode({0, 0});
        batch.AddNode({1, 0});
        // Set to a value other than 0 so that a callback that never ran cannot pass for the case
        // that expects no flags.
        s_Flags = 99;
        batch.Flush();
        EXPECT_EQ(c.flags, s_Flags);
    }
}

// Both nodes carry the same scale and offset in each case, so a split cannot come from differing
// values. It depends on the nodes being lightmapped and not statically batched.
TEST_F(NodeBatchContextTest, LightmappedNodesNeverShareARunAndUnlightmappedOnesKeepOne)
{
    struct Case
    {
        const char* what;
        uint16_t lightmapIndex[2];
        uint16_t staticBatchCount[2];
        DrawList draws;
    };
    const Case cases[] = {
        {"unlightmapped", {0xFFFF, 0xFFFF}, {0, 0}, {"batch 0 1"}},
        {"lightmapped, equal values", {0, 0}, {0, 0}, {"one 0", "one 1"}},
        {"lightmapped but statically batched", {0, 0}, {1, 1}, {"batch 0 1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Queue->ReleaseNodes();
        for (int i = 0; i < 2; ++i)
        {
            RenderNode& node = AddNode();
            node.lightmapIndex = c.lightmapIndex[i];
            node.staticBatchSubMeshCount = c.staticBatchCount[i];
            node.lightmapScaleOffset = Vector4f(0.5f, 0.5f, 0.25f, 0);
        }
        // Makes the tracker forget the value left by the previous case, since it outlives the
        // batch context.
        m_LightmapST.Reset();
        NodeBatchContext batch(m_PassContext, *m_Queue, true, false, false, *m_Device);
        // One application in each case means the state comparison and the merge test both accepted
        // the second node. The split in the second case therefore happens later, in the tracker or
        // in AddNode.
        EXPECT_EQ(1, Walk(batch, {{0, 0}, {0, 1}}));
        EXPECT_EQ(c.draws, TakeDraws());
    }
}

TEST_F(NodeBatchContextTest, PerNodeValuesReachTheDeviceBeforeTheNodeDrawsAndOnlyWhenTheyChange)
{
    for (int i = 0; i < 3; ++i)
        AddNode();
    m_Queue->GetNode(1).lightmapIndex = 2;
    m_Queue->GetNode(1).lightmapScaleOffset = Vector4f(0.5f, 0.5f, 0.1f, 0.2f);
    NodeBatchContext batch(m_PassContext, *m_Queue, true, false, false, *m_Device);
    Walk(batch, {{0, 0}, {0, 1}, {0, 2}});
    ASSERT_EQ(3u, Draws().size());   // three lightmap words: three applications, three single draws
    // An unlightmapped node gets scale 1 and offset 0. Node 2 returns to this value after node 1,
    // so it has to be sent again and not assumed to be still on the device.
    EXPECT_EQ(Vector4f(1, 1, 0, 0), Draws()[0].lightmapST);
    EXPECT_EQ(Vector4f(0.5f, 0.5f, 0.1f, 0.2f), Draws()[1].lightmapST);
    EXPECT_EQ(Vector4f(1, 1, 0, 0), Draws()[2].lightmapST);
    TakeDraws();

    // Unchanged values write nothing: the tracker leaves the pending sheet empty.
    m_LightmapST.Apply(batch, m_Queue->GetNode(2));
    EXPECT_EQ(0, batch.GetPendingValues().GetPropertyCount());
}

TEST_F(NodeBatchContextTest, TheLODFadeBreaksARunOnlyWhenItLeavesItsSixteenthOrSignClass)
{
    struct Case
    {
        float first, second;
        bool breaks;
    };
    // Positive fades compare by sixteenth: 0.30 * 16 = 4.8 and 0.31 * 16 = 4.96 both fall in 4,
    // while 0.32 * 16 = 5.12 falls in 5. Zero and 0.01 share sixteenth 0 but not the sign class.
    // Negative fades are held much closer: -0.3 to -0.31 breaks the run although both magnitudes
    // lie in sixteenth 4, and only the tiny step to -0.3000005 keeps it.
    const Case cases[] = {
        {0.30f, 0.31f, false}, {0.30f, 0.32f, true}, {0.0f, -0.0f, false}, {0.5f, -0.5f, true},
        {-0.3f, -0.3000005f, false}, {-0.3f, -0.31f, true}, {0.0f, 0.01f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.first << " then " << c.second);
        m_Queue->ReleaseNodes();
        AddNode();
        AddNode();
        NodeBatchContext batch(m_PassContext, *m_Queue, true, false, false, *m_Device);
        batch.SetAppliedPass(AppliedPassInfo{0});
        // A new tracker for each case, so the first Apply is not measured against the fade of the
        // case before.
        LODFadeTracker tracker;
        tracker.Apply(batch, c.first);
        batch.AddNode({0, 0});
        tracker.Apply(batch, c.second);
        // Looked at between the second Apply and its AddNode: if the fade broke the run, node 0
        // has already been drawn and nothing is pending.
        EXPECT_EQ(c.breaks, !batch.HasPendingRun());
        batch.AddNode({1, 0});
        batch.Flush();
        TakeDraws();
    }
    // The value the shaders see: (|x|, its sixteenth, 0, 0).
    NodeBatchContext batch(m_PassContext, *m_Queue, true, false, false, *m_Device);
    LODFadeTracker tracker;
    tracker.Apply(batch, -0.31f);
    // Sends the values without a node and without an applied pass, unlike AddNode, which drops
    // them when no pass is set.
    batch.ApplyPendingValues();
    // 0.31 * 16 = 4.96 is cut down to 4, giving 4 / 16 = 0.25. The sign is not part of this value.
    EXPECT_EQ(Vector4f(0.31f, 4.0f / 16.0f, 0, 0), m_Device->GetBuiltinParamValues().vectors[FindBuiltinVectorSlot("vexra_LODFade")]);
}

// Asks the merge test directly about a second node while the first one is the pending run. Without
// instancing the first property-block word decides; under an instanced pass it is the entry's
// flags and whether the block fits the pass's layout.
TEST_F(NodeBatchContextTest, MergeTestFollowsPropertyBlocksAndInstancing)
{
    // The instanced pass's layout: one per-instance vector.
    const int32_t color = ShaderPropertyName::Find("_InstancedColor");
    InstancingSetup layout;
    layout.maxInstances = 64;
    layout.properties.push_back({color, kShaderPropertyVector});
    // Both blocks use the layout's property name, so they differ only in kind: a vector, as the
    // layout wants, and a float.
    ShaderPropertySheet vectorBlock, floatBlock;
    vectorBlock.SetVector(color, Vector4f(1, 0, 0, 1));
    floatBlock.SetFloat(color, 1.0f);
    struct Case
    {
        const char* what;
        bool instanced;
        uint32_t runWords[2];
        uint32_t nodeWords[2];
        ShaderPropertySheet* block;
        uint32_t nodeBatchFlags;
        bool merges;
    };
    const uint32_t instancing = kRenderNodeDynamicBatching | kRenderNodeInstancing;
    // In the fourth case the words agree, and only the missing instancing flag stops the merge. In
    // the last two the words differ from the run's, 6 and 9 against 0 and 0, so the outcome rests
    // on the block's content.
    const Case cases[] = {
        {"same first word", false, {5, 0}, {5, 0}, nullptr, kRenderNodeDynamicBatching, true},
        {"another first word, no instancing", false, {5, 0}, {6, 0}, nullptr, kRenderNodeDynamicBatching, false},
        {"no property blocks under an instanced pass", true, {0, 0}, {0, 0}, nullptr, instancing, true},
        {"another entry instancing flag", true, {0, 0}, {0, 0}, nullptr, kRenderNodeDynamicBatching, false},
        {"an instanceable block", true, {0, 0}, {6, 9}, &vectorBlock, instancing, true},
        {"a block of the wrong kind", true, {0, 0}, {6, 9}, &floatBlock, instancing, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Queue->ReleaseNodes();
        RenderNode& first = AddNode(instancing);
        first.propertyBlockWords[0] = c.runWords[0];
        first.propertyBlockWords[1] = c.runWords[1];
        RenderNode& second = AddNode(c.nodeBatchFlags);
        second.propertyBlockWords[0] = c.nodeWords[0];
        second.propertyBlockWords[1] = c.nodeWords[1];
        second.propertyBlock = c.block;
        NodeBatchContext batch(m_PassContext, *m_Queue, true, true, false, *m_Device);
        AppliedPassInfo info;
        info.passWord = 0;
        // The context gets a pointer to the layout, which therefore has to outlive the batch.
        info.instancing = c.instanced ? &layout : nullptr;
        info.batchFlags = instancing;
        batch.SetAppliedPass(info);
        batch.AddNode({0, 0});
        // The second node is only asked about and never added, so the flush below draws the first
        // node alone.
        EXPECT_EQ(c.merges, CanMergeIntoBatch(batch, m_Queue->GetNode(1), c.nodeBatchFlags));
        batch.Flush();
        m_Queue->GetNode(1).propertyBlock = nullptr;   // the sheets are the test's
        TakeDraws();
    }
}

// Follows one node through the ways it can be lit: the scene's ambient, a blend over a
// tetrahedron, an index out of range and a single probe.
TEST_F(NodeBatchContextTest, ProbeTrackersComputeTheNodesAmbientAndOcclusion)
{
    // All 27 coefficients of probe p are p + 1, so a result tells which probes went into it and
    // with what weights.
    LightProbeCoefficients coefficients[3] = {};
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 27; ++i)
            coefficients[p].values[i] = static_cast<float>(p + 1);
    // The fourth corner is -1, no probe; the samples below give it weight 0.
    const LightProbeTetrahedron tetrahedra[1] = {{{0, 1, 2, -1}}};
    ProbeOcclusionEntry occlusion[3] = {};
    // Each probe holds occlusion 0.5 for light 1 in channel 0 and 0.25 for light 2 in channel 2.
    // The -1 channels mark unused places.
    for (ProbeOcclusionEntry& entry : occlusion)
        entry = ProbeOcclusionEntry{{1, 2, 0, 0}, {0.5f, 0.25f, 0, 0}, {0, 2, -1, -1}};
    // 9 lies outside the probes' range of 1 to 3, so the scene's ambient cannot be mistaken for a
    // blend.
    float ambient[27];
    for (float& a : ambient)
        a = 9.0f;
    LightProbeDrawData probes;
    probes.ambient = ambient;
    probes.coefficients = coefficients;
    probes.probeCount = 3;
    probes.tetrahedra = tetrahedra;
    probes.tetrahedronCount = 1;
    probes.occlusion = occlusion;
    probes.occlusionCount = 3;

    RenderNode& node = AddNode();
    float out[27];
    AmbientProbeTracker::Compute(node, probes, out);   // not probe-lit: the scene's ambient
    EXPECT_EQ(9.0f, out[0]);
    EXPECT_EQ(Vector4f(1, 1, 1, 1), ProbeOcclusionTracker::Compute(node, probes));

    node.rendererFlags = 1u << 16;   // probe-lit through the tetrahedra
    node.lightProbeSample = RenderNodeLightProbeSample{{0.5f, 0.25f, 0.25f, 0}, 0, 0};
    AmbientProbeTracker::Compute(node, probes, out);
    // The blend is 0.5 + 0.5 + 0.75 = 1.75. Checking the last coefficient shows that the loop runs
    // to the end of the array.
    EXPECT_FLOAT_EQ(0.5f * 1 + 0.25f * 2 + 0.25f * 3, out[26]);
    // Channels 0 and 2 received weighted values (the weights add up to 1); 1 and 3 keep 1.
    EXPECT_EQ(Vector4f(0.5f, 1, 0.25f, 1), ProbeOcclusionTracker::Compute(node, probes));

    // The only tetrahedron is 0. An index beyond it gives black ambient, not the scene's, and full
    // occlusion values of 1.
    node.lightProbeSample.index = 4;   // no such tetrahedron
    AmbientProbeTracker::Compute(node, probes, out);
    EXPECT_EQ(0.0f, out[0]);
    EXPECT_EQ(Vector4f(1, 1, 1, 1), ProbeOcclusionTracker::Compute(node, probes));

    // One light's occlusion: its entry in each probe (1 where a probe has none), weighted.
    const RenderNodeLightProbeSample inside{{0.5f, 0.25f, 0.25f, 0}, 0, 0};
    EXPECT_FLOAT_EQ(0.25f, InterpolateProbeOcclusion(probes, 2, inside));
    EXPECT_FLOAT_EQ(1.0f, InterpolateProbeOcclusion(probes, 7, inside));
    // A lookup made from -1 names no probe, and the result is 1, unoccluded.
    EXPECT_EQ(1.0f, InterpolateProbeOcclusion(probes, 2, MakeProbeLookup(-1)));
    EXPECT_EQ(0.5f, ProbeOcclusionOf(probes, 1, 1));
    EXPECT_EQ(1.0f, ProbeOcclusionOf(probes, 9, 1));

    // With this bit the sample index names a probe and not a tetrahedron, and the weights play no
    // part: index 2 gives coefficient 3.
    node.rendererFlags = 1u << 13;   // the one probe
    node.lightProbeSample.index = 2;
    AmbientProbeTracker::Compute(node, probes, out);
    EXPECT_EQ(3.0f, out[5]);
    // Channels without a light are 0 for a single probe, where the tetrahedron blend above left
    // them at 1.
    EXPECT_EQ(Vector4f(0.5f, 0, 0.25f, 0), ProbeOcclusionTracker::Compute(node, probes));

    // The tracker sends the packed values once; the same coefficients again leave the run alone.
    NodeBatchContext batch(m_PassContext, *m_Queue, true, false, false, *m_Device);
    batch.SetAppliedPass(AppliedPassInfo{0});
    AmbientProbeTracker tracker;
    tracker.Apply(batch, node, probes);
    batch.AddNode({0, 0});
    // The value is on the device before any flush, because AddNode sends pending values when it
    // takes the node. The last component is a difference of two coefficients, here 3 - 3 = 0.
    EXPECT_EQ(Vector4f(3, 3, 3, 3 - 3), m_Device->GetBuiltinParamValues().vectors[FindBuiltinVectorSlot("vexra_SHAr")]);
    tracker.Apply(batch, node, probes);
    EXPECT_TRUE(batch.HasPendingRun());
    batch.Flush();
}

// The inverse size is 1 / (2 * extent) on each axis. An extent of 0 would divide by zero, so such
// an axis gets 1.
TEST_F(NodeBatchContextTest, AProxyVolumeWithoutExtentsGetsAUnitSizeInverse)
{
    RenderNode& node = AddNode();
    LightProbeProxyVolumeRecord volumes[2];
    volumes[0].extents = Vector3f(0, 0, 0);
    volumes[0].centre = Vector3f(1, 2, 3);
    volumes[1].extents = Vector3f(2, 4, 0.5f);
    volumes[1].texture = 12;
    volumes[1].localSpace = false;
    NodeBatchContext batch(m_PassContext, *m_Queue, true, false, false, *m_Device);
    const LightProbeProxyVolumeRecord defaults = MakeDefaultProxyVolumeRecord(m_Device->GetBuiltinParamValues());
    ProbeVolumeTracker tracker;
    // Writes the defaults straight to the device, which is why they can be read without
    // ApplyPendingValues.
    tracker.ResetOnDevice(batch, defaults);
    // A reference to the live values, so the checks after each ApplyPendingValues read the new
    // state.
    const BuiltinShaderParamValues& values = m_Device->GetBuiltinParamValues();
    EXPECT_EQ(Vector4f(0, 1, 1, 0), values.vectors[FindBuiltinVectorSlot("vexra_ProbeVolumeParams")]);
    EXPECT_EQ(Vector4f(1, 1, 1, 0), values.vectors[FindBuiltinVectorSlot("vexra_ProbeVolumeSizeInv")]);

    node.lightProbeProxyVolumeIndex = 0;
    tracker.Apply(batch, node, volumes, 2, defaults);
    batch.ApplyPendingValues();
    EXPECT_EQ(Vector4f(1, 1, 1, 0), values.vectors[FindBuiltinVectorSlot("vexra_ProbeVolumeSizeInv")]);
    // With zero extents the volume's minimum corner is its centre.
    EXPECT_EQ(Vector4f(1, 2, 3, 0), values.vectors[FindBuiltinVectorSlot("vexra_ProbeVolumeMin")]);
    // The first component turns from 0 to 1 once a volume is in use. The second follows
    // localSpace, which this record leaves at its default and the next one sets to false.
    EXPECT_EQ(Vector4f(1, 1, 1, 0), values.vectors[FindBuiltinVectorSlot("vexra_ProbeVolumeParams")]);

    node.lightProbeProxyVolumeIndex = 1;
    tracker.Apply(batch, node, volumes, 2, defaults);
    batch.ApplyPendingValues();
    // Extents 2, 4 and 0.5 give 1 / 4, 1 / 8 and 1 / 1.
    EXPECT_EQ(Vector4f(0.25f, 0.125f, 1, 0), values.vectors[FindBuiltinVectorSlot("vexra_ProbeVolumeSizeInv")]);
    EXPECT_EQ(Vector4f(1, 0, 1, 0), values.vectors[FindBuiltinVectorSlot("vexra_ProbeVolumeParams")]);
    EXPECT_EQ(12u, values.textures[FindBuiltinTextureSlot("vexra_ProbeVolumeSH")].textureID);
    EXPECT_EQ(3, values.textures[FindBuiltinTextureSlot("vexra_ProbeVolumeSH")].values[0]);
}

// A mismatch is logged but does not stop the binding: the slot ends up with the cube map's id and
// dimension.
TEST_F(NodeBatchContextTest, ATextureOfAnotherDimensionThanTheSlotsIsReportedAndStaysBound)
{
    AddNode();
    // A reference into the device's table, so it shows the slot both before and after the values
    // are applied.
    BuiltinTextureSlot& slot = m_Device->GetBuiltinParamValues().textures[FindBuiltinTextureSlot("vexra_SpecCube0")];
    slot.values[1] = 2;   // the bound program declares a 2D texture
    NodeBatchContext batch(m_PassContext, *m_Queue, true, false, false, *m_Device);
    NodeReflectionProbeData record{};
    record.probes[0].texture = 31;
    // Created just before the values are set, so the count covers this assignment alone.
    LogCapture log;
    SetProbeValuesForDraw(batch, record);
    batch.ApplyPendingValues();
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Error assigning cubemap texture to 2D texture property 'vexra_SpecCube0': Dimensions must match",
              std::string(log.Messages()[0].message.c_str()));
    EXPECT_EQ(31u, slot.textureID);
    EXPECT_EQ(4, slot.values[0]);
}

TEST_F(NodeBatchContextTest, TheLegacyLightmapMatrixScalesAndMovesByTheLightmapScaleOffset)
{
    RenderNode& node = AddNode();
    node.lightmapIndex = 1;
    node.lightmapScaleOffset = Vector4f(0.5f, 0.25f, 0.125f, 0.75f);
    NodeBatchContext batch(m_PassContext, *m_Queue, true, false, false, *m_Device);
    int32_t slot = -1;
    // The assertion ends the test when the name is unknown, before -1 could index the matrix array
    // below.
    ASSERT_TRUE(GetBuiltinMatrixParamIndex("vexra_LightmapMatrix", slot));
    const Matrix4x4f& matrix = m_Device->GetBuiltinParamValues().matrices[slot];
    SetLegacyLightmapMatrix(batch, node);
    batch.ApplyPendingValues();
    // The matrix is stored by columns: elements 0 and 5 are the scale, 12 and 13 the offset, and
    // 10 keeps z unchanged.
    EXPECT_EQ(0.5f, matrix.m_Data[0]);
    EXPECT_EQ(0.25f, matrix.m_Data[5]);
    EXPECT_EQ(0.125f, matrix.m_Data[12]);
    EXPECT_EQ(0.75f, matrix.m_Data[13]);
    EXPECT_EQ(1.0f, matrix.m_Data[10]);
    node.staticBatchSubMeshCount = 1;   // statically batched: no scale, no offset
    SetLegacyLightmapMatrix(batch, node);
    batch.ApplyPendingValues();
    // Compares all sixteen elements bit for bit, so a leftover scale or offset from the first call
    // would show.
    EXPECT_EQ(0, std::memcmp(matrix.m_Data, Matrix4x4f::identity.m_Data, sizeof(matrix.m_Data)));
}

TEST_F(NodeBatchContextTest, NegativeScaleAndLODFadeSignSetTheirValueAndKeywords)
{
    AddNode();
    NodeBatchContext batch(m_PassContext, *m_Queue, true, false, false, *m_Device);
    batch.SetNegativeScaleSign(true);
    batch.ApplyPendingValues();
    EXPECT_EQ(-1.0f, m_Device->GetBuiltinParamValues().vectors[FindBuiltinVectorSlot("vexra_WorldTransformParams")].w);
    batch.SetNegativeScaleSign(false);
    batch.ApplyPendingValues();
    EXPECT_EQ(1.0f, m_Device->GetBuiltinParamValues().vectors[FindBuiltinVectorSlot("vexra_WorldTransformParams")].w);

    // Refers to the context's own set. The keyword calls below change it at once, without
    // ApplyPendingValues.
    const ShaderKeywordSet& keywords = m_PassContext.m_EnabledKeywords;
    batch.SetLODFadeKeywordsForSign(-1);
    EXPECT_TRUE(keywords.IsEnabled(kKeywordLodFadePercentage));
    EXPECT_FALSE(keywords.IsEnabled(kKeywordLodFadeCrossfade));
    batch.SetLODFadeKeywordsForSign(1);
    EXPECT_FALSE(keywords.IsEnabled(kKeywordLodFadePercentage));
    EXPECT_TRUE(keywords.IsEnabled(kKeywordLodFadeCrossfade));
    // Neither -1 nor 1, so both keywords are cleared. Callers have to pass the sign, because a raw
    // fade such as 0.5 switches the keywords off.
    batch.SetLODFadeKeywordsForSign(0.5f);
    EXPECT_TRUE(keywords.IsEmpty());
}
}  // namespace

namespace
{
// The keywords are chosen before it is known whether the pass can be used, so they can be checked
// on a pass that fails to apply. A failed application returns -1 and leaves the context without a
// pass, and nodes added afterwards are dropped.
TEST_F(NodeBatchContextTest, PassApplicationChoosesTheInstancingKeywordsAndDropsNodesOfAPassNotApplied)
{
    AddNode();
    SharedMaterialData* material = SharedMaterialData::Create();
    material->m_EnableInstancingVariants = true;
    Lumaform::Pass* pass = VEXRA_NEW(Lumaform::Pass, MemLabel::Shader)(Lumaform::kPassNormal);
    pass->m_HasInstancingVariant = true;
    const ShaderKeywordSet& keywords = m_PassContext.m_EnabledKeywords;
    struct Case
    {
        const char* what;
        bool deviceInstancing, wanted, materialVariants;
        uint32_t batchFlags;
        bool instancing, procedural;
    };
    // The first case meets the conditions for instancing; each of the next three takes away one of
    // them. The last asks for procedural instancing, which sets its own keyword and not the
    // ordinary one.
    const Case cases[] = {
        {"instancing asked and possible", true, true, true, kRenderNodeInstancing, true, false},
        {"the device cannot instance", false, true, true, kRenderNodeInstancing, false, false},
        {"the material has no instancing variants", true, true, false, kRenderNodeInstancing, false, false},
        {"the caller does not want it", true, false, true, kRenderNodeInstancing, false, false},
        {"procedural instancing instead", true, true, true, kRenderNodeProceduralInstancing, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The capabilities are global, so each case writes its own value and does not inherit the
        // previous one.
        GetGraphicsCaps().hasInstancing = c.deviceInstancing;
        material->m_EnableInstancingVariants = c.materialVariants;
        // Clears the keywords of the previous case, which could otherwise satisfy the checks
        // below.
        m_PassContext.m_EnabledKeywords.Reset();
        m_Device->SetRecording(true);
        // The count of 1 below holds only if the calls of earlier cases are gone.
        m_Device->ClearCalls();
        NodeBatchContext batch(m_PassContext, *m_Queue, true, c.wanted, false, *m_Device);
        // The pass has no programs: nothing to draw with, so the node is dropped.
        EXPECT_EQ(-1, batch.ApplyPass(*material, nullptr, *pass, 0, c.batchFlags, false));
        // The application is counted even though it ends without a usable program.
        EXPECT_EQ(1u, m_Device->CountCalls("AddSetPassCallStat"));
        EXPECT_EQ(c.instancing, keywords.IsEnabled(kKeywordInstancingOn));
        EXPECT_EQ(c.procedural, keywords.IsEnabled(kKeywordProceduralInstancingOn));
        batch.AddNode({0, 0});
        batch.Flush();
        EXPECT_TRUE(TakeDraws().empty());
    }
    pass->Release();
    material->Release(MemLabel::Material);
}
}  // namespace
