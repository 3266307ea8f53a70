// The deferred paths' decisions: the three entry orders, the light-layer table, the G-buffer and
// light stencil, and the node filter with its shadow receivers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/ActiveLight.h"
#include "Runtime/RenderLoop/RenderNode.h"
#include "Runtime/RenderLoops/DeferredPasses.h"

namespace
{
// Nodes and entries grow in step, and each entry finds its node through nodeIndex. The sorts under
// test reorder a list of entry indices and leave the entries where they are, so the tests compare
// the result with the indices that Add returned. Settings that Add has no parameter for are
// written afterwards, through NodeOf or straight into m_Entries.
class DeferredOrderTest : public ::testing::Test
{
protected:
    // Gives each entry a node of its own, so the returned number is both the entry's index and its
    // nodeIndex. Ties that end on the index therefore follow the order of the Add calls.
    uint32_t Add(float sortDistance, uint32_t batchingKey = 0, int32_t sortingValue = 0, int16_t queue = 2000)
    {
        RenderNode node;
        ResetRenderNode(node);
        m_Nodes.push_back(node);
        RenderObjectEntry entry{};
        entry.nodeIndex = static_cast<uint32_t>(m_Nodes.size() - 1);
        entry.renderQueue = queue;
        entry.sortDistance = sortDistance;
        entry.batchingKey = batchingKey;
        entry.sortingValue = sortingValue;
        m_Entries.push_back(entry);
        return static_cast<uint32_t>(m_Entries.size() - 1);
    }
    // The reference points into m_Nodes and a later Add may reallocate that vector, so finish
    // adding entries before keeping or writing through it.
    RenderNode& NodeOf(uint32_t e) { return m_Nodes[m_Entries[e].nodeIndex]; }
    std::vector<uint32_t> Deferred(bool bucketFirst)
    {
        std::vector<uint32_t> order;
        for (uint32_t i = 0; i < m_Entries.size(); ++i)
            order.push_back(i);
        SortDeferredOrder(DeferredSortInput{m_Entries.data(), m_Nodes.data(), bucketFirst}, order.data(), order.size());
        return order;
    }
    std::vector<uint32_t> Motion()
    {
        std::vector<uint32_t> order;
        // Starts from the highest index down. Where index is the last tie-breaker, an ascending
        // result then has to come from the sort and not from an input that was already in order.
        for (uint32_t i = 0; i < m_Entries.size(); ++i)
            order.push_back(static_cast<uint32_t>(m_Entries.size() - 1 - i));
        SortMotionRecordOrder(DeferredSortInput{m_Entries.data(), m_Nodes.data(), false}, order.data(), order.size());
        return order;
    }
    std::vector<RenderNode> m_Nodes;
    std::vector<RenderObjectEntry> m_Entries;
};
using EntryOrder = std::vector<uint32_t>;
}  // namespace

TEST_F(DeferredOrderTest, SortingValueIsComparedUnsignedThenTheQueue)
{
    // As an unsigned number -1 is 0xFFFFFFFF, so it sorts behind 5; a signed compare would put it
    // first. The two entries with value 5 are then split by queue, 900 before 1000.
    const uint32_t last = Add(-1.0f, 0, -1), later = Add(-1.0f, 0, 5, 1000), first = Add(-1.0f, 0, 5, 900);
    EXPECT_EQ(Deferred(false), (EntryOrder{first, later, last}));
    EXPECT_EQ(Motion(), (EntryOrder{first, later, last}));
}

TEST_F(DeferredOrderTest, StaticBatchesComeFirstOrderedByKeyMeshAndFirstSubMesh)
{
    const uint32_t loose = Add(-1.0f, 0);
    // Key 3 puts c ahead of the two entries with key 7. Between those, a starts at sub-mesh 1 and
    // b at 6, so a leads although its sort distance of -90 is farther than b's -50.
    const uint32_t b = Add(-50.0f, 7), a = Add(-90.0f, 7), c = Add(-1.0f, 3);
    // The non-zero sub-mesh count is what makes these three count as batched. The loose entry
    // keeps the count from the reset and lands last, although its key 0 is the smallest.
    NodeOf(a).staticBatchSubMeshCount = NodeOf(b).staticBatchSubMeshCount = NodeOf(c).staticBatchSubMeshCount = 2;
    NodeOf(a).typeWord = NodeOf(b).typeWord = 4;
    NodeOf(a).staticBatchFirstSubMesh = 1;
    NodeOf(b).staticBatchFirstSubMesh = 6;
    EXPECT_EQ(Deferred(true), (EntryOrder{c, a, b, loose}));
    // Equal batched entries are not less either way.
    const DeferredSortInput input{m_Entries.data(), m_Nodes.data(), false};
    // A strict ordering has to answer false for an entry against itself; the standard sorts have
    // undefined behaviour with a comparison that does not.
    EXPECT_FALSE(DeferredEntryLess(input, m_Entries[a], m_Entries[a]));
}

TEST_F(DeferredOrderTest, WithoutTheBucketTheStaticBatchWordDecidesBeforeDistance)
{
    // Near and far (sort distance: larger is nearer), same lightmaps and key.
    const uint32_t nearOne = Add(-1.0f), farOne = Add(-1.0e6f);
    // The larger word leads: 9 on the far entry beats 1 on the near one, which is the opposite of
    // what distance alone would give. That makes it visible which of the two was compared first.
    m_Entries[nearOne].staticBatchWord = 1;
    m_Entries[farOne].staticBatchWord = 9;
    EXPECT_EQ(Deferred(false), (EntryOrder{farOne, nearOne}));
    // With the bucket first the near one leads (the far distance's pattern has the larger bucket).
    EXPECT_LT(DistanceBucket(-1.0f), DistanceBucket(-1.0e6f));
    EXPECT_EQ(Deferred(true), (EntryOrder{nearOne, farOne}));
    // Same word: the nearer first.
    m_Entries[farOne].staticBatchWord = 1;
    // With both words at 1 the comparison falls through to the distance, where -1 is larger than
    // -1000000 and so comes first.
    EXPECT_EQ(Deferred(false), (EntryOrder{nearOne, farOne}));
}

TEST_F(DeferredOrderTest, LightmapsThenBatchingKeyGroupUnbatchedEntries)
{
    // c gets lightmap 3, which is below 0xFFFF, and leads before any key is looked at. The other
    // two share the unlightmapped value, so key 1 (b) goes before key 2 (a).
    const uint32_t a = Add(-5.0f, 2), b = Add(-4.0f, 1), c = Add(-3.0f, 1);
    NodeOf(c).lightmapIndex = 3;   // lightmapped sorts before 0xFFFF
    EXPECT_EQ(Deferred(false), (EntryOrder{c, b, a}));
}

TEST_F(DeferredOrderTest, LegacyOrderBreaksDistanceTiesByTheLargerCanvasWordAndMotionByIndex)
{
    const uint32_t a = Add(-2.0f), b = Add(-2.0f);
    NodeOf(a).canvasOrder = 1;
    NodeOf(b).canvasOrder = 5;
    // The legacy sort moves the entries themselves and not a list of indices, so it works on a
    // copy. The checks below still need m_Entries in its first order, and nodeIndex tells which
    // entry ended up in front.
    std::vector<RenderObjectEntry> entries = m_Entries;
    SortLegacyDeferredEntries(m_Nodes.data(), false, entries.data(), entries.size());
    EXPECT_EQ(entries[0].nodeIndex, m_Entries[b].nodeIndex);
    const DeferredSortInput input{m_Entries.data(), m_Nodes.data(), false};
    // False in both directions means the two are equivalent here: this comparison does not look at
    // the canvas word, unlike the legacy and the motion order.
    EXPECT_FALSE(DeferredEntryLess(input, m_Entries[a], m_Entries[b]));
    EXPECT_FALSE(DeferredEntryLess(input, m_Entries[b], m_Entries[a]));
    EXPECT_EQ(Motion(), (EntryOrder{b, a}));
    // With both canvas words at 5 only the index is left, so a (0) comes before b (1), although
    // Motion hands them over as b, a.
    NodeOf(a).canvasOrder = 5;
    EXPECT_EQ(Motion(), (EntryOrder{a, b}));
}

TEST(LightLayerTable, MasksBitsAndCounts)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> masks;
        uint32_t excluded;
        int32_t count;
        // A stencil bit of -1 means that the layer has none, either because no light excludes it
        // or because the four bits are already taken.
        std::vector<std::pair<int32_t, int32_t>> bits;   // (layer, stencil bit)
    };
    // The excluded mask is the union of the layers that the lights leave out. A light with mask 0
    // would add all 32 layers, so it is skipped: in the third case only layer 9 remains, from the
    // second light. In the last case the count is 6 although layers 20 and 30 get no bit, so the
    // count may exceed the number of bits handed out.
    const Case cases[] = {
        {"no lights", {}, 0u, 0, {{0, -1}, {31, -1}}},
        {"lights that take every layer", {0xFFFFFFFFu, 0xFFFFFFFFu}, 0u, 0, {{4, -1}}},
        {"zero masks are left out", {0u, ~(1u << 9)}, 1u << 9, 1, {{9, 3}}},
        {"six excluded layers: the four lowest get 3, 2, 1, 0",
         {~((1u << 2) | (1u << 5)), ~((1u << 7) | (1u << 8) | (1u << 20) | (1u << 30))},
         (1u << 2) | (1u << 5) | (1u << 7) | (1u << 8) | (1u << 20) | (1u << 30),
         6,
         {{2, 3}, {5, 2}, {7, 1}, {8, 0}, {20, -1}, {30, -1}, {0, -1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<ActiveLight> lights(c.masks.size());
        for (size_t i = 0; i < lights.size(); ++i)
            lights[i].cullingMask = c.masks[i];
        // In the first case the vector is empty and data() may be null, so the builder has to go
        // by the count of 0.
        const LightLayerTable table = BuildLightLayerTable(lights.data(), lights.size());
        EXPECT_EQ(table.excludedMask, c.excluded);
        EXPECT_EQ(table.excludedCount, c.count);
        for (const auto& [layer, bit] : c.bits)
            EXPECT_EQ(table.stencilBit[layer], bit) << "layer " << layer;
    }
}

TEST(DeferredStencil, GBufferReferencesAndTheLightsExcludedBits)
{
    std::vector<ActiveLight> lights(1);
    // Excludes layers 3 to 7, one more than there are bits: layer 3 gets bit 3, 4 gets bit 2, 5
    // gets bit 1, 6 gets bit 0, and 7 goes without.
    lights[0].cullingMask = ~((1u << 3) | (1u << 4) | (1u << 5) | (1u << 6) | (1u << 7));
    const LightLayerTable table = BuildLightLayerTable(lights.data(), lights.size());
    RenderNode node;
    ResetRenderNode(node);
    node.layer = 0;
    // 192 is 128 + 64. The probe-lit call below gives 160, which is 128 + 32, so the two flags
    // select different bits on top of the common 128.
    EXPECT_EQ(DeferredStencilReference(node, false, true, table), 192u);    // no layer bit
    EXPECT_EQ(DeferredStencilReference(node, true, false, table), 160u);    // probe-lit, beyond shadows
    node.layer = 4;
    node.lightmapIndex = 2;
    // Being lightmapped, the node loses the 64 it had above with the same flags. Layer 4 holds bit
    // 2, which adds 4.
    EXPECT_EQ(DeferredStencilReference(node, false, true, table), 128u | 4u);
    node.layer = 7;   // the fifth excluded layer has no bit
    EXPECT_EQ(DeferredStencilReference(node, false, true, table), 128u);
    // The light leaves out layers 3 to 7, whose bits add up to 8 + 4 + 2 + 1 = 15; layer 7 adds
    // nothing. A light that takes every layer has no bits to test.
    EXPECT_EQ(ExcludedLayerStencilBits(table, lights[0].cullingMask), 15u);
    EXPECT_EQ(ExcludedLayerStencilBits(table, 0xFFFFFFFFu), 0u);

    const GfxStencilState gbuffer = GBufferStencilState();
    EXPECT_EQ(gbuffer.stencilEnable, 1);
    EXPECT_EQ(gbuffer.readMask, 255);
    // 239 is 255 - 16, so drawing the G-buffer cannot disturb the bit that the marking pass
    // writes.
    EXPECT_EQ(gbuffer.writeMask, 239);   // bit 4 is the lights'
    EXPECT_EQ(gbuffer.front.comp, 8);
    EXPECT_EQ(gbuffer.front.pass, 2);
    EXPECT_EQ(gbuffer.back.pass, 2);
}

TEST(DeferredStencil, LightPassPlansPerLightingMode)
{
    struct Case
    {
        int32_t mode;
        uint32_t layers;
        bool wantsMarking;
        bool marks;
        int32_t passes;
        uint32_t ref0, ref1;
        uint8_t readMask, writeMask, pass;
    };
    // The layer bits go into the read mask but not into the reference, so the compare covers them
    // with 0 on the reference side. For mode 1 with layers 3 the reference stays 192 while the
    // read mask becomes 192 + 3 = 195. When marking, 16 joins both: reference 128 + 16 = 144, read
    // mask 128 + 16 + 2 = 146. Plans with a single pass leave the second reference at 0.
    const Case cases[] = {
        {0, 0, false, false, 1, 128, 0, 128, 255, 0},
        {1, 0, false, false, 1, 192, 0, 192, 255, 0},
        {1, 3, true, false, 1, 192, 0, 195, 255, 0},   // only realtime lights mark
        {0, 2, true, true, 1, 144, 0, 128 | 16 | 2, 16, 1},
        // Baked-mode lights keep their two passes under the one mask of mode 0 (a second
        // mask with bit 5 would never be used).
        {2, 0, false, false, 2, 192, 128, 128, 255, 0},
        {2, 8, true, false, 2, 192, 128, 136, 255, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " layers " << c.layers);
        const DeferredLightStencilPlan plan = PlanDeferredLightStencil(c.mode, c.layers, c.wantsMarking);
        EXPECT_EQ(plan.marks, c.marks);
        EXPECT_EQ(plan.passCount, c.passes);
        EXPECT_EQ(plan.references[0], c.ref0);
        EXPECT_EQ(plan.references[1], c.ref1);
        EXPECT_EQ(plan.drawing.readMask, c.readMask);
        EXPECT_EQ(plan.drawing.writeMask, c.writeMask);
        EXPECT_EQ(plan.drawing.front.comp, 3);
        EXPECT_EQ(plan.drawing.front.pass, c.pass);
        if (c.marks)
        {
            // For the marking case with layers 2 this is 2 + 192 = 194. Unlike the drawing
            // references, it does contain the layer bits.
            EXPECT_EQ(plan.markingReference, c.layers | 192u);
            // Marking may change bit 16 alone; the lighting and layer bits from the G-buffer must
            // survive it for the lights that follow.
            EXPECT_EQ(plan.marking.writeMask, 16);
            EXPECT_EQ(plan.marking.front.comp, c.layers != 0 ? 6 : 8);
            EXPECT_EQ(plan.marking.front.zFail, 5);
        }
    }
}

namespace
{
// Entries whose shaders are null draw with the default runtime shader, which has no deferred
// sub-shader; an entry's own sub-shader index stands for one that has.
class DeferredFilterTest : public ::testing::Test
{
protected:
    // Puts a box on the z axis, centred at the view depth, so depth 2 with extent 0.5 spans z from
    // 1.5 to 2.5. The order list gets the same index as the entry, which keeps the filter's input
    // in the order of the Add calls.
    uint32_t Add(float viewDepth, bool deferred, bool receives, float extent = 0.5f)
    {
        RenderNode node;
        ResetRenderNode(node);
        node.worldBounds = AABB(Vector3f(0, 0, viewDepth), Vector3f(extent, extent, extent));
        // Bit 8 of the renderer flags marks a node that receives shadows; without it a node in
        // range does not widen the receiver bounds.
        if (receives)
            node.rendererFlags |= 1u << 8;
        m_Nodes.push_back(node);
        RenderObjectEntry entry{};
        entry.nodeIndex = static_cast<uint32_t>(m_Nodes.size() - 1);
        entry.viewDepth = viewDepth;
        entry.subShaderIndex = static_cast<int16_t>(deferred ? 0 : -1);
        m_Entries.push_back(entry);
        m_Order.push_back(static_cast<uint32_t>(m_Order.size()));
        return static_cast<uint32_t>(m_Entries.size() - 1);
    }
    void Run()
    {
        // Starts from a fresh result, because some tests run the filter twice and must not see the
        // lists or bounds of the first run. Nodes and settings do carry over.
        m_Result = DeferredFilterResult();
        RunDeferredNodeFilter(DeferredSortInput{m_Entries.data(), m_Nodes.data(), false}, m_Order.data(),
                              m_Order.size(), m_Settings, m_Result);
    }
    std::vector<RenderNode> m_Nodes;
    std::vector<RenderObjectEntry> m_Entries;
    std::vector<uint32_t> m_Order;
    DeferredFilterSettings m_Settings;
    DeferredFilterResult m_Result;
};
}  // namespace

TEST_F(DeferredFilterTest, NodesWithoutADeferredSubShaderAlwaysGoForward)
{
    m_Settings.shadowDistance = 10.0f;
    // Only the first node is both a receiver and within 10: the second starts at z 49.5, and the
    // third is in range but does not receive. The bounds therefore end at 2.5, not at the third
    // box's 3.5.
    const uint32_t nearOne = Add(2.0f, false, true), farOne = Add(50.0f, false, true), deferred = Add(3.0f, true, false);
    Run();
    ASSERT_EQ(m_Result.forwardList.size(), 2u);
    EXPECT_EQ(m_Result.forwardList[0].nodeIndex, nearOne);
    EXPECT_EQ(m_Result.forwardList[1].nodeIndex, farOne);
    EXPECT_EQ(m_Result.filterBytes[nearOne], kDeferredFilterInShadowRange);
    // The byte is 0 although the node is in the forward list: a node without a deferred sub-shader
    // goes there without the to-forward flag, so the flag alone does not tell which nodes are
    // drawn forward.
    EXPECT_EQ(m_Result.filterBytes[farOne], 0);
    EXPECT_EQ(m_Result.filterBytes[deferred], kDeferredFilterInShadowRange);
    EXPECT_TRUE(m_Result.forwardReceivers);   // the near forward node receives within the distance
    EXPECT_EQ(m_Result.receiverMin.z, 1.5f);
    EXPECT_EQ(m_Result.receiverMax.z, 2.5f);
}

TEST_F(DeferredFilterTest, ReceiverBoundsStayEmptyWithoutReceiversInRangeAndAreNotGrown)
{
    m_Settings.shadowDistance = 10.0f;
    // One receiver out of range and one node in range that does not receive: neither may count, so
    // the bounds keep their starting values.
    Add(40.0f, true, true);
    Add(3.0f, true, false);
    Run();
    Vector3f lo = m_Result.receiverMin, hi = m_Result.receiverMax;
    // An infinity stays the same after adding or subtracting 0.01, so an empty box remains
    // inverted, with its minimum above its maximum.
    GrowReceiverBounds(lo, hi);
    for (float v : {lo.x, lo.y, lo.z})
        EXPECT_EQ(v, INFINITY);
    for (float v : {hi.x, hi.y, hi.z})
        EXPECT_EQ(v, -INFINITY);
    EXPECT_FALSE(m_Result.forwardReceivers);

    // A box that reaches back within the distance counts; the box then grows by 0.01.
    Add(10.4f, true, true, 0.5f);
    Run();
    lo = m_Result.receiverMin;
    hi = m_Result.receiverMax;
    GrowReceiverBounds(lo, hi);
    EXPECT_FLOAT_EQ(lo.z, 9.9f - 0.01f);
    EXPECT_FLOAT_EQ(hi.x, 0.51f);
}

TEST_F(DeferredFilterTest, MixedMainLightAndUnstorableShadowMasksMoveNodesForward)
{
    // All four nodes lie well within 100, so they share the range flag and the bytes differ only
    // in whether the node moves to forward.
    m_Settings.shadowDistance = 100.0f;
    const uint32_t lightmapped = Add(1.0f, true, true), realtime = Add(2.0f, true, true),
                   probeLit = Add(3.0f, true, false), unlit = Add(4.0f, true, false);
    m_Nodes[lightmapped].lightmapIndex = 0;
    m_Nodes[probeLit].rendererFlags |= 1u << 16;
    m_Nodes[unlit].lightmapIndex = 0xFFFE;   // not 65535: counts for shadow-mask mode 2 only
    m_Settings.sceneHasTetrahedra = true;
    m_Settings.mainLightMixed = true;
    Run();
    // These nodes do have a deferred sub-shader, so here the move shows in the byte. With a mixed
    // main light, the lightmapped and the probe-lit node move while the other two stay.
    EXPECT_EQ(m_Result.filterBytes[lightmapped], kDeferredFilterInShadowRange | kDeferredFilterToForward);
    EXPECT_EQ(m_Result.filterBytes[probeLit], kDeferredFilterInShadowRange | kDeferredFilterToForward);
    EXPECT_EQ(m_Result.filterBytes[realtime], kDeferredFilterInShadowRange);
    EXPECT_EQ(m_Result.filterBytes[unlit], kDeferredFilterInShadowRange);
    // True because the lightmapped node receives shadows and now draws forward; the probe-lit one
    // moves too but is not a receiver.
    EXPECT_TRUE(m_Result.forwardReceivers);

    m_Settings.mainLightMixed = false;
    // Mode 2 selects by lightmap index instead: 0 and 0xFFFE both differ from 65535 and move,
    // while the probe-lit node stays deferred.
    m_Settings.shadowMaskMode = 2;
    Run();
    EXPECT_EQ(m_Result.filterBytes[lightmapped] & kDeferredFilterToForward, kDeferredFilterToForward);
    EXPECT_EQ(m_Result.filterBytes[unlit] & kDeferredFilterToForward, kDeferredFilterToForward);
    EXPECT_EQ(m_Result.filterBytes[probeLit] & kDeferredFilterToForward, 0);
    EXPECT_EQ(m_Result.forwardList.size(), 2u);
}

TEST(ReflectionProbeBoxes, CrossingsOfTheClipPlanes)
{
    // The camera at the origin looking along +z: its backward axis is -z.
    const Vector3f eye(0, 0, 0), back(0, 0, -1);
    struct Case
    {
        const char* name;
        Vector3f centre, extents;
        bool crossesNear, crossesFar;
    };
    // A box crosses a plane when its depth range contains it, with the planes at about 0.3003 and
    // 99.9. The second box spans -1.5 to 2.5 and holds the near plane only, the third spans -50 to
    // 150 and holds both, and the last spans 98 to 100 and holds the far plane.
    const Case cases[] = {
        {"in front, clear of both", {0, 0, 20}, {1, 1, 1}, false, false},
        {"around the camera", {0, 0, 0.5f}, {2, 2, 2}, true, false},
        {"over both planes", {0, 0, 50}, {100, 100, 100}, true, true},
        {"through the far plane", {0, 0, 99}, {1, 1, 1}, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ReflectionBoxCrossing crossing = ClassifyReflectionBox(c.centre, c.extents, eye, back, 0.3f * 1.001f, 99.9f);
        EXPECT_EQ(crossing.crossesNear, c.crossesNear);
        EXPECT_EQ(crossing.crossesFar, c.crossesFar);
    }
}

// A camera at the origin looking down +z (near 0.3, far 100, 60 degrees): boxes in front, partly
// in view, behind, beside, beyond the far plane, and one brought into view only by its blend distance.
TEST(ReflectionProbeBoxes, OnlyBoxesTheCameraSeesAreVisible)
{
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    Matrix4x4f view;
    view.SetScale(Vector3f(1, 1, -1));   // camera space looks down -z
    // The view matrix stands on the right so that it applies first: a point at world z 10 becomes
    // -10 in camera space before it is projected.
    const Matrix4x4f worldToClip = projection * view;
    struct Case
    {
        const char* name;
        Vector3f centre;
        Vector3f extents;
        bool visible;
    };
    // At 60 degrees the view is about 0.577 times the depth wide to each side. The box at x 8
    // reaches in to x 5, inside the 6.35 at its back face (z 11). The box at x 10 with extent 1
    // would stop at 9 and miss; grown by 3.5 it reaches 5.5, where the view at z 14.5 is 8.4 wide.
    const Case cases[] = {{"in front", {0, 0, 10}, {1, 1, 1}, true},
                          {"around the camera", {0, 0, 0}, {2, 2, 2}, true},
                          {"partly in view", {8, 0, 10}, {3, 1, 1}, true},
                          {"behind", {0, 0, -10}, {1, 1, 1}, false},
                          {"beside", {30, 0, 10}, {1, 1, 1}, false},
                          {"beyond the far plane", {0, 0, 150}, {1, 1, 1}, false},
                          {"beside, grown into view", {10, 0, 10}, {1 + 3.5f, 1 + 3.5f, 1 + 3.5f}, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsReflectionBoxVisible(c.centre, c.extents, worldToClip), c.visible);
    }
}

TEST(ReflectionProbeBoxes, LowerImportanceFirstThenLargerBoxes)
{
    // Probe 0 has the largest box but also the higher importance, so it goes last. Among the rest,
    // extent 3 leads, and the equal probes 1 and 3 keep their index order.
    const int32_t importance[4] = {2, 1, 1, 1};
    const Vector3f extents[4] = {{9, 9, 9}, {1, 1, 1}, {3, 3, 3}, {1, 1, 1}};
    int32_t order[4] = {0, 1, 2, 3};
    SortReflectionProbeOrder(importance, extents, order, 4);
    EXPECT_EQ(std::vector<int32_t>(order, order + 4), (std::vector<int32_t>{2, 1, 3, 0}));
}

// The cookie coordinates of points around a light at (1, 2, 3) looking along +z: a spot light's
// cone of 90 degrees (cotangent 1) spans its cookie from 0 to 1 with w < 0 in front of the light;
// a directional light's cookie repeats every cookie size across the light's plane with depth
// dropped; a point light's cube is looked up in the light's own space; an area light gets none.
TEST(DeferredCookies, WorldToLightPerLightType)
{
    Matrix4x4f worldToLocal;
    worldToLocal.SetTranslate(Vector3f(-1, -2, -3));
    struct Case
    {
        int32_t type;
        Vector3f world;
        Vector2f uv;
    };
    // In light space the second point is (5, 0, 5), on the edge of a 90 degree cone, so u is 0.5 +
    // 0.5 * 5 / 5 = 1. The fourth is 2.5 up at depth 5, giving 0.5 + 0.25 = 0.75. For the
    // directional light, 2 units over a cookie size of 4 give 0.5 + 0.5 = 1.
    const Case cases[] = {
        {0, Vector3f(1, 2, 8), Vector2f(0.5f, 0.5f)},    // on the spot's axis
        {0, Vector3f(6, 2, 8), Vector2f(1.0f, 0.5f)},    // on the cone's edge, right
        {0, Vector3f(-4, 2, 8), Vector2f(0.0f, 0.5f)},   // left
        {0, Vector3f(1, 4.5f, 8), Vector2f(0.5f, 0.75f)}, // half way up to the edge
        {1, Vector3f(3, 2, 40), Vector2f(1.0f, 0.5f)},   // two units right at cookie size 4, any depth
        {1, Vector3f(1, 0, 3), Vector2f(0.5f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.world.x << ", " << c.world.y << ", " << c.world.z);
        Matrix4x4f m;
        ASSERT_TRUE(CalculateDeferredWorldToLight(c.type, worldToLocal, 1.0f, 4.0f, m));
        const Vector4f p = m.MultiplyVector4(Vector4f(c.world.x, c.world.y, c.world.z, 1.0f));
        // Only the spot light is a projection and needs the divide. Its w is negative in front of
        // the light, so x and y carry the opposite sign too and the divide cancels it.
        const float w = c.type == 0 ? p.w : 1.0f;
        if (c.type == 0)
            EXPECT_LT(p.w, 0.0f);
        else
            EXPECT_FLOAT_EQ(p.z, 0.0f);
        EXPECT_NEAR(p.x / w, c.uv.x, 1e-5f);
        EXPECT_NEAR(p.y / w, c.uv.y, 1e-5f);
    }
    // Behind the spot light w turns positive: nothing there takes its cookie.
    Matrix4x4f spot;
    ASSERT_TRUE(CalculateDeferredWorldToLight(0, worldToLocal, 1.0f, 4.0f, spot));
    // The point (1, 2, 0) is 3 units behind the light, so the sign of w alone tells the two sides
    // apart.
    EXPECT_GT(spot.MultiplyVector4(Vector4f(1, 2, 0, 1)).w, 0.0f);

    Matrix4x4f point;
    ASSERT_TRUE(CalculateDeferredWorldToLight(2, worldToLocal, 1.0f, 4.0f, point));
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(point.m_Data[i], worldToLocal.m_Data[i]);
    Matrix4x4f untouched = Matrix4x4f::identity;
    // For a type without a cookie matrix the call returns false and leaves the output alone.
    // Callers must check the result before they use the matrix.
    EXPECT_FALSE(CalculateDeferredWorldToLight(3, worldToLocal, 1.0f, 4.0f, untouched));
    EXPECT_EQ(untouched.m_Data[12], 0.0f);
}
