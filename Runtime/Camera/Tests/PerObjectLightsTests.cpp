// Per-object light lists: which lights a node lists (layers, spheres, spot cones, lightmapping),
// their importance order with the render-mode biases and the shadow factor, the off-screen bit, and
// lists that are the same on 1, 2 and 8 workers.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/PerObjectLights.h"
#include "Runtime/Camera/Tests/LightTestRecords.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/RenderLoop/RenderNode.h"

namespace
{
RenderNode MakeNode(const Vector3f& position, int32_t layer = 0)
{
    RenderNode node;
    ResetRenderNode(node);
    node.worldMatrix.SetTranslate(position);
    node.localBounds = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    node.worldBounds = AABB(position, Vector3f(0.5f, 0.5f, 0.5f));
    node.layer = layer;
    node.transformType = 0;
    node.lightmapIndex = 0xFFFF;
    return node;
}

class PerObjectLightsTest : public ::testing::Test
{
protected:
    // Records in the five groups' order: call in that order and say which group each goes to.
    ActiveLight& Add(int32_t group, int32_t type, const Vector3f& position, float range, float brightness = 1.0f,
                     const Vector3f& forward = Vector3f(0, 0, 1))
    {
        SharedLightData& data = m_Data.Make(type, position, range, brightness, forward);
        ActiveLight record = MakeActiveRecord(data);
        record.brightness = brightness;
        if (type == kLightSpot)
            record.boundingSphere = Sphere(position, range * data.invCosHalfSpotAngle);
        record.boundingBox = AABB(position, Vector3f(range, range, range) * 1.1f);
        record.offScreen = group >= 3;
        int32_t* counts[5] = {&m_Summary.directionalCount, &m_Summary.visibleSpotCount, &m_Summary.visiblePointCount,
                              &m_Summary.offScreenSpotCount, &m_Summary.offScreenPointCount};
        ++*counts[group];
        m_Lights.push_back(record);
        return m_Lights.back();
    }
    const PerObjectLightLists& Compute(int32_t path = 1)
    {
        JobFence fence;
        ComputePerObjectLights(fence, JobFence(), path, m_Nodes.data(), m_Nodes.size(), m_Lights, m_Summary, m_Lists);
        JobFence::Sync(fence);
        return m_Lists;
    }
    std::vector<int32_t> LightsOf(uint32_t node) const
    {
        std::vector<int32_t> out;
        for (const LightIndexAndImportance& pair : m_Lists.GetNodeLights(node))
            out.push_back(pair.index);
        return out;
    }

    TestLightData m_Data;
    dynamic_array<ActiveLight> m_Lights{MemLabel::TempAlloc};
    ActiveLightSummary m_Summary;
    std::vector<RenderNode> m_Nodes;
    PerObjectLightLists m_Lists{MemLabel::TempJobAlloc};   // filled on a worker
};

TEST_F(PerObjectLightsTest, WhichLightsANodeListsAndInWhatOrder)
{
    Add(0, kLightDirectional, Vector3f(0, 0, 0), 10.0f, 1.0f);                       // 0
    Add(0, kLightDirectional, Vector3f(0, 0, 0), 10.0f, 0.1f).shadowType = 1;        // 1: x16 -> 1.6
    Add(1, kLightSpot, Vector3f(0, 0, -5), 10.0f, 1.0f);                             // 2: looks at node 0
    Add(2, kLightPoint, Vector3f(1, 0, 0), 3.0f, 1.0f).renderMode = 2;               // 3: -1000
    Add(2, kLightPoint, Vector3f(-1, 0, 0), 3.0f, 1.0f).renderMode = 1;              // 4: +1000
    Add(2, kLightPoint, Vector3f(0, 1, 0), 3.0f, 1.0f).cullingMask = 1u << 5;        // 5: layer 5 only
    Add(4, kLightPoint, Vector3f(0, -1, 0), 3.0f, 1.0f);                             // 6: off-screen group
    Add(2, kLightPoint, Vector3f(50, 0, 0), 3.0f, 1.0f);                             // 7: too far
    // Groups must be consecutive: move the off-screen light last.
    std::swap(m_Lights[6], m_Lights[7]);
    m_Nodes = {MakeNode(Vector3f(0, 0, 0)), MakeNode(Vector3f(0, 0, -20)), MakeNode(Vector3f(0, 0, 0), 5)};
    const PerObjectLightLists& lists = Compute();

    // Node 0: the mode-1 light first, the mode-2 light last, the shadowed sun ahead of the brighter one.
    EXPECT_EQ(LightsOf(0), (std::vector<int32_t>{4, 1, 0, 7, 2, 3}));
    EXPECT_TRUE(lists.HasOffscreenLight(0));
    const LightIndexAndImportance* pairs = lists.GetNodeLights(0).first;
    EXPECT_FLOAT_EQ(pairs[1].importance, 1.6f);
    EXPECT_FLOAT_EQ(pairs[2].importance, 1.0f);
    EXPECT_FLOAT_EQ(pairs[0].importance, 1000.0f + 1.0f / (25.0f * 1.0f / 9.0f + 1.0f));
    // Node 1 sits behind the spot: only the suns.
    EXPECT_EQ(LightsOf(1), (std::vector<int32_t>{1, 0}));
    EXPECT_FALSE(lists.HasOffscreenLight(1));
    // Node 2 is on layer 5: it also gets the layer-5 light.
    EXPECT_EQ(LightsOf(2).size(), 7u);
    EXPECT_EQ(lists.offsets.size(), 4u);
    EXPECT_EQ(lists.offsets[3], static_cast<uint32_t>(lists.pairs.size()));
}

TEST_F(PerObjectLightsTest, LightmappedNodesSkipBakedLightsAndDeferredNodesMayNeedNone)
{
    Add(0, kLightDirectional, Vector3f(0, 0, 0), 10.0f).bakeType = 1;   // mixed
    Add(2, kLightPoint, Vector3f(0, 0, 0), 5.0f);
    m_Nodes = {MakeNode(Vector3f(0, 0, 0)), MakeNode(Vector3f(0, 0, 0))};
    m_Nodes[1].lightmapIndex = 3;
    Compute();
    EXPECT_EQ(LightsOf(0), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(LightsOf(1), (std::vector<int32_t>{1}));

    // On a deferred path a node whose materials all draw deferred needs no list.
    SetNodeDrawsAllDeferredFunction([](const RenderNode&, int32_t) { return true; });
    m_Lights[0].bakeType = 0;
    Compute(3);
    SetNodeDrawsAllDeferredFunction(nullptr);
    EXPECT_TRUE(LightsOf(0).empty());
    EXPECT_EQ(LightsOf(1), (std::vector<int32_t>{0, 1}));   // a lightmapped node is lit forward

    // Nothing without nodes or lights.
    m_Nodes.clear();
    EXPECT_TRUE(Compute().offsets.empty());
}

TEST_F(PerObjectLightsTest, TheSameListsOnOneTwoAndEightWorkers)
{
    uint32_t seed = 99;
    auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    Add(0, kLightDirectional, Vector3f(0, 0, 0), 10.0f, 0.7f);
    for (int32_t i = 0; i < 12; ++i)
        Add(1, kLightSpot, Vector3f(next(-20, 20), next(-5, 5), next(-20, 20)), next(3, 12), next(0.2f, 2),
            Vector3f(next(-1, 1), -1, next(-1, 1)));
    for (int32_t i = 0; i < 40; ++i)
        Add(2, kLightPoint, Vector3f(next(-20, 20), next(-5, 5), next(-20, 20)), next(1, 8), next(0.2f, 2)).renderMode = i % 7 == 0 ? 1 : 0;
    for (int32_t i = 0; i < 6; ++i)
        Add(4, kLightPoint, Vector3f(next(-20, 20), next(-5, 5), next(-20, 20)), next(1, 8), next(0.2f, 2));
    for (int32_t i = 0; i < 400; ++i)
        m_Nodes.push_back(MakeNode(Vector3f(next(-20, 20), next(-5, 5), next(-20, 20)), i % 4));

    std::vector<std::vector<uint32_t>> offsets;
    std::vector<std::vector<int32_t>> indices;
    for (int32_t workers : {1, 2, 8})
    {
        CreateJobQueue(workers);
        const PerObjectLightLists& lists = Compute();
        DestroyJobQueue();
        offsets.emplace_back(lists.offsets.begin(), lists.offsets.end());
        std::vector<int32_t> flat;
        for (const LightIndexAndImportance& pair : lists.pairs)
            flat.push_back(pair.index);
        indices.push_back(flat);
        // Every run is sorted, most important first.
        for (uint32_t n = 0; n < m_Nodes.size(); ++n)
        {
            const PerObjectLightLists::Run run = lists.GetNodeLights(n);
            for (int32_t k = 1; k < run.count; ++k)
                EXPECT_GE(run.first[k - 1].importance, run.first[k].importance);
        }
    }
    EXPECT_GT(indices[0].size(), m_Nodes.size());   // the scene is lit well beyond the suns
    EXPECT_EQ(offsets[1], offsets[0]);
    EXPECT_EQ(offsets[2], offsets[0]);
    EXPECT_EQ(indices[1], indices[0]);
    EXPECT_EQ(indices[2], indices[0]);
}
}  // namespace
