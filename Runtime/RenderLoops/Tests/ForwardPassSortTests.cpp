// The forward pass lists' two orders: opaque lists by sorting value, queue, first passes, static
// batches, the distance bucket and state, transparent lists back to front with groups and canvas
// order; the same order for small and partitioned lists and from the sort job.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/RenderLoops/ForwardPassSort.h"
#include "Runtime/RenderLoop/RenderNode.h"

namespace
{
// One object entry per node; passes refer to entries by index.
class ForwardPassSortTest : public ::testing::Test
{
protected:
    // An entry on its own node at squared distance d2 (sort distance -d2).
    uint32_t Add(int16_t queue, float d2, uint32_t batchingKey = 0, uint32_t sortingValue = 0)
    {
        RenderNode node;
        ResetRenderNode(node);
        m_Nodes.push_back(node);
        RenderObjectEntry entry{};
        entry.nodeIndex = static_cast<uint32_t>(m_Nodes.size() - 1);
        entry.renderQueue = queue;
        entry.sortDistance = -d2;
        entry.batchingKey = batchingKey;
        entry.sortingValue = static_cast<int32_t>(sortingValue);
        entry.groupWord = 0xFFFFFu << 12;
        m_Entries.push_back(entry);
        return static_cast<uint32_t>(m_Entries.size() - 1);
    }
    void Pass(uint32_t entry, uint32_t passIndex, bool first) { m_Passes.push_back(ForwardPassEntry{nullptr, entry, passIndex | (first ? kForwardPassFirst : 0u)}); }
    ForwardPassSortInput Input(bool distanceSort) const { return ForwardPassSortInput{m_Entries.data(), m_Nodes.data(), distanceSort}; }
    // (entry, pass index) in sorted order.
    std::vector<std::pair<uint32_t, uint32_t>> Sorted(bool opaque, bool distanceSort = false)
    {
        std::vector<ForwardPassEntry> passes = m_Passes;
        (opaque ? SortForwardOpaquePasses : SortForwardTransparentPasses)(Input(distanceSort), passes.data(), passes.size());
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const ForwardPassEntry& p : passes)
            out.emplace_back(p.entryIndex, p.flags & kForwardPassIndexMask);
        return out;
    }

    std::vector<RenderNode> m_Nodes;
    std::vector<RenderObjectEntry> m_Entries;
    std::vector<ForwardPassEntry> m_Passes;
};
using Order = std::vector<std::pair<uint32_t, uint32_t>>;
}  // namespace

TEST_F(ForwardPassSortTest, OpaqueFirstPassesOfAQueueComeFirstAndQueuesNeverInterleave)
{
    const uint32_t a = Add(2000, 50.0f, 2), b = Add(2000, 10.0f, 1), c = Add(2450, 1.0f, 0);
    for (uint32_t e : {a, b, c})
    {
        Pass(e, 0, true);
        Pass(e, 1, false);
    }
    EXPECT_EQ(Sorted(true), (Order{{b, 0}, {a, 0}, {b, 1}, {a, 1}, {c, 0}, {c, 1}}));
    // A higher sorting value goes after everything of a lower one, whatever its queue.
    m_Entries[c].renderQueue = 1000;
    m_Entries[a].sortingValue = 1;
    EXPECT_EQ(Sorted(true), (Order{{c, 0}, {c, 1}, {b, 0}, {b, 1}, {a, 0}, {a, 1}}));
}

TEST_F(ForwardPassSortTest, OpaqueStaticBatchesFirstThenStateThenNearerFirst)
{
    const uint32_t loose = Add(2000, 1.0f, 0), batched = Add(2000, 900.0f, 5), batched2 = Add(2000, 4.0f, 5);
    m_Nodes[m_Entries[batched].nodeIndex].staticBatchSubMeshCount = 2;
    m_Nodes[m_Entries[batched].nodeIndex].staticBatchFirstSubMesh = 4;
    m_Nodes[m_Entries[batched2].nodeIndex].staticBatchSubMeshCount = 1;
    m_Nodes[m_Entries[batched2].nodeIndex].staticBatchFirstSubMesh = 1;
    for (uint32_t e : {loose, batched, batched2})
        Pass(e, 0, true);
    // Both batched ones first (equal keys: by first sub-mesh), whatever their distances.
    EXPECT_EQ(Sorted(true), (Order{{batched2, 0}, {batched, 0}, {loose, 0}}));

    // Non-batched with equal lightmaps, shader and key and distance sorting off: pass index, then
    // nearer first.
    m_Passes.clear();
    const uint32_t far = Add(2000, 400.0f, 7), near = Add(2000, 9.0f, 7);
    Pass(far, 0, true);
    Pass(far, 1, true);
    Pass(near, 1, true);
    Pass(near, 0, true);
    EXPECT_EQ(Sorted(true), (Order{{near, 0}, {far, 0}, {near, 1}, {far, 1}}));
    // Lightmaps group before the batching key and the pass index.
    m_Nodes[m_Entries[near].nodeIndex].lightmapIndex = 0;
    EXPECT_EQ(Sorted(true), (Order{{near, 0}, {near, 1}, {far, 0}, {far, 1}}));
}

TEST_F(ForwardPassSortTest, DistanceSortingBucketsNearBeforeFarAheadOfTheBatchingKey)
{
    const uint32_t far = Add(2000, 10000.0f, 1), near = Add(2000, 1.0f, 9);
    Pass(far, 0, true);
    Pass(near, 0, true);
    EXPECT_EQ(Sorted(true, false), (Order{{far, 0}, {near, 0}}));   // by batching key
    EXPECT_EQ(Sorted(true, true), (Order{{near, 0}, {far, 0}}));    // by bucket
    struct Case
    {
        int32_t mode;
        bool unneeded;
        bool on;
    };
    for (const Case& c : {Case{1, true, true}, Case{2, false, false}, Case{0, false, true}, Case{0, true, false}})
        EXPECT_EQ(ComputeDistanceSorting(c.mode, c.unneeded), c.on) << c.mode << c.unneeded;
}

TEST_F(ForwardPassSortTest, TransparentFarthestFirstThenGroupsCanvasOrderAndSlots)
{
    const uint32_t near = Add(3000, 4.0f), far = Add(3000, 100.0f), queue2 = Add(2600, 1.0f);
    for (uint32_t e : {near, far, queue2})
        Pass(e, 0, true);
    EXPECT_EQ(Sorted(false), (Order{{queue2, 0}, {far, 0}, {near, 0}}));

    // Canvas batches of one canvas at one distance: ascending canvas order.
    m_Passes.clear();
    const uint32_t c2 = Add(3000, 25.0f), c1 = Add(3000, 25.0f), c3 = Add(3000, 25.0f);
    m_Nodes[m_Entries[c1].nodeIndex].canvasOrder = 1;
    m_Nodes[m_Entries[c2].nodeIndex].canvasOrder = 2;
    m_Nodes[m_Entries[c3].nodeIndex].canvasOrder = 3;
    for (uint32_t e : {c3, c2, c1})
        Pass(e, 0, true);
    EXPECT_EQ(Sorted(false), (Order{{c1, 0}, {c2, 0}, {c3, 0}}));
    // A group word orders before the canvas order; entries without a group are not told apart by it.
    m_Entries[c3].groupWord = 5u << 12;
    m_Entries[c1].groupWord = 6u << 12;
    m_Entries[c2].groupWord = 7u << 12;
    EXPECT_EQ(Sorted(false), (Order{{c3, 0}, {c1, 0}, {c2, 0}}));

    // Two slots of one node with different batching keys: slot order, before the first-pass rule.
    m_Passes.clear();
    const uint32_t slot1 = Add(3000, 9.0f, 1);
    RenderObjectEntry slot0Entry = m_Entries[slot1];
    slot0Entry.materialIndex = 0;
    slot0Entry.batchingKey = 8;
    m_Entries[slot1].materialIndex = 1;
    m_Entries.push_back(slot0Entry);
    const uint32_t slot0 = static_cast<uint32_t>(m_Entries.size() - 1);
    Pass(slot1, 0, true);
    Pass(slot0, 1, false);
    EXPECT_EQ(Sorted(false), (Order{{slot0, 1}, {slot1, 0}}));
}

TEST_F(ForwardPassSortTest, SmallAndPartitionedListsAndTheSortJobGiveTheComparatorsOrder)
{
    for (int32_t n : {31, 32, 300})
    {
        m_Nodes.clear();
        m_Entries.clear();
        m_Passes.clear();
        for (int32_t i = 0; i < n; ++i)
        {
            const uint32_t e = Add(static_cast<int16_t>(i % 3 == 0 ? 2450 : 2000), static_cast<float>((i * 37) % 101),
                                   static_cast<uint32_t>((i * 13) % 7));
            m_Nodes[m_Entries[e].nodeIndex].lightmapIndex = static_cast<uint16_t>(i % 2);
            Pass(e, static_cast<uint32_t>(i % 2), i % 4 != 1);
        }
        for (bool opaque : {true, false})
        {
            const ForwardPassSortInput input = Input(true);
            auto less = [&](const ForwardPassEntry& a, const ForwardPassEntry& b) {
                return opaque ? ForwardOpaquePassLess(input, a, b) : ForwardTransparentPassLess(input, a, b);
            };
            // The reference: a stable insertion of every pass (the order is total here).
            std::vector<ForwardPassEntry> expected;
            for (const ForwardPassEntry& p : m_Passes)
                expected.insert(std::upper_bound(expected.begin(), expected.end(), p, less), p);

            CreateJobQueue(2);
            std::vector<ForwardPassEntry> onJob = m_Passes;
            JobFence fence;
            (opaque ? ScheduleForwardOpaqueSort : ScheduleForwardTransparentSort)(input, fence, onJob.data(), onJob.size());
            JobFence::Sync(fence);
            DestroyJobQueue();
            std::vector<ForwardPassEntry> inPlace = m_Passes;
            (opaque ? SortForwardOpaquePasses : SortForwardTransparentPasses)(input, inPlace.data(), inPlace.size());
            for (size_t i = 0; i < expected.size(); ++i)
            {
                EXPECT_EQ(inPlace[i].entryIndex, expected[i].entryIndex) << n << opaque << i;
                EXPECT_EQ(onJob[i].entryIndex, expected[i].entryIndex) << n << opaque << i;
                EXPECT_EQ(onJob[i].flags, expected[i].flags) << n << opaque << i;
            }
        }
    }
}

namespace
{
// The opaque rules written out field by field (the entries carry no shader), against which the
// sort's packed keys are checked.
int Cmp(double a, double b) { return a < b ? -1 : (b < a ? 1 : 0); }
bool ReferenceOpaqueLess(const ForwardPassSortInput& in, const ForwardPassEntry& pa, const ForwardPassEntry& pb)
{
    const RenderObjectEntry& a = in.entries[pa.entryIndex];
    const RenderObjectEntry& b = in.entries[pb.entryIndex];
    const RenderNode& na = in.nodes[a.nodeIndex];
    const RenderNode& nb = in.nodes[b.nodeIndex];
    auto lightmap = [](const RenderNode& n) { return static_cast<double>(n.lightmapIndex | (n.dynamicLightmapIndex << 16)); };
    auto bucket = [](float d) {
        uint32_t bits;
        std::memcpy(&bits, &d, sizeof(bits));
        return static_cast<double>(bits >> 24);
    };
    const int rules[] = {
        Cmp(static_cast<uint32_t>(a.sortingValue), static_cast<uint32_t>(b.sortingValue)),
        Cmp(a.renderQueue, b.renderQueue),
        Cmp((pb.flags & kForwardPassFirst) != 0, (pa.flags & kForwardPassFirst) != 0),
        Cmp(nb.IsStaticallyBatched(), na.IsStaticallyBatched()),
    };
    for (int c : rules)
        if (c != 0)
            return c < 0;
    if (na.IsStaticallyBatched())
    {
        for (int c : {Cmp(a.batchingKey, b.batchingKey), Cmp(static_cast<int32_t>(na.typeWord), static_cast<int32_t>(nb.typeWord)),
                      Cmp(na.staticBatchFirstSubMesh, nb.staticBatchFirstSubMesh)})
            if (c != 0)
                return c < 0;
    }
    else
    {
        for (int c : {in.distanceSort ? Cmp(bucket(a.sortDistance), bucket(b.sortDistance)) : 0, Cmp(lightmap(na), lightmap(nb)),
                      Cmp(a.batchingKey, b.batchingKey), Cmp(pa.flags & kForwardPassIndexMask, pb.flags & kForwardPassIndexMask)})
            if (c != 0)
                return c < 0;
    }
    for (int c : {Cmp(b.staticBatchWord, a.staticBatchWord), Cmp(b.sortDistance, a.sortDistance), Cmp(nb.canvasOrder, na.canvasOrder)})
        if (c != 0)
            return c < 0;
    return pa.entryIndex < pb.entryIndex;
}
}  // namespace

// Every field of the order at its extremes (high sorting values, negative queues and type words,
// distances of both signs and both zeros, static ranges among other nodes) compares as the rules do.
TEST_F(ForwardPassSortTest, OpaqueOrderMatchesItsRulesFieldByField)
{
    const uint32_t sortingValues[] = {0u, 1u, 0x80000000u};
    const int16_t queues[] = {-5, 2000, 2450};
    const float distances[] = {-0.0f, 0.0f, -3.5f, 2.0f, -1000.0f};
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    for (int32_t i = 0; i < 400; ++i)
    {
        const uint32_t e = Add(queues[next(3)], 0.0f, next(3) << 20, sortingValues[next(3)]);
        RenderObjectEntry& entry = m_Entries[e];
        entry.sortDistance = distances[next(5)];
        entry.staticBatchWord = next(3) == 0 ? 0xFFFF0000u : next(2);
        RenderNode& node = m_Nodes[entry.nodeIndex];
        node.lightmapIndex = next(2) == 0 ? 0xFFFF : 3;
        node.canvasOrder = static_cast<uint16_t>(next(2) * 0xFFFF);
        if (next(4) == 0)
        {
            node.staticBatchSubMeshCount = 1;
            node.staticBatchFirstSubMesh = static_cast<uint16_t>(next(3));
            node.typeWord = next(2) == 0 ? 0x80000001u : 7u;
        }
        Pass(e, next(2), next(3) != 0);
    }
    for (bool distanceSort : {false, true})
    {
        const ForwardPassSortInput input = Input(distanceSort);
        int32_t mismatches = 0;
        for (const ForwardPassEntry& a : m_Passes)
            for (const ForwardPassEntry& b : m_Passes)
                mismatches += ForwardOpaquePassLess(input, a, b) != ReferenceOpaqueLess(input, a, b) ? 1 : 0;
        EXPECT_EQ(0, mismatches) << "distance sorting " << distanceSort;
        // The sort itself (its radix passes over these keys' varying bytes) gives the same order.
        std::vector<ForwardPassEntry> sorted = m_Passes;
        SortForwardOpaquePasses(input, sorted.data(), sorted.size());
        EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), [&](const ForwardPassEntry& a, const ForwardPassEntry& b) {
            return ReferenceOpaqueLess(input, a, b);
        })) << "distance sorting " << distanceSort;
    }
}

// Long opaque lists whose keys tie on everything but the entry index (distances, batching keys and
// passes repeating), with few varying bytes or many, their passes in entry
// order or not: the sort gives the order of a stable insertion by the comparator.
TEST_F(ForwardPassSortTest, LongOpaqueListsWithFewOrManyVaryingBytesInAnyPassOrder)
{
    struct Case
    {
        bool manyBytes;
        bool entryOrder;
    };
    for (const Case c : {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}})
    {
        m_Nodes.clear();
        m_Entries.clear();
        m_Passes.clear();
        constexpr int32_t kCount = 240;
        for (int32_t i = 0; i < kCount; ++i)
        {
            const float d2 = c.manyBytes ? static_cast<float>((i * 7919) % 1013) * 0.37f : static_cast<float>(i % 4);
            const uint32_t key = c.manyBytes ? static_cast<uint32_t>(i * 2654435761u) : static_cast<uint32_t>(i % 3);
            Add(static_cast<int16_t>(c.manyBytes && i % 5 == 0 ? 2450 : 2000), d2, key);
        }
        for (int32_t i = 0; i < kCount; ++i)
        {
            // Out of entry order: the entries visited by a stride through the list.
            const uint32_t e = c.entryOrder ? static_cast<uint32_t>(i) : static_cast<uint32_t>((i * 97) % kCount);
            Pass(e, 0, true);
            if (e % 4 == 0)
                Pass(e, 1, false);
        }
        const ForwardPassSortInput input = Input(true);
        auto less = [&](const ForwardPassEntry& a, const ForwardPassEntry& b) { return ForwardOpaquePassLess(input, a, b); };
        std::vector<ForwardPassEntry> expected;
        for (const ForwardPassEntry& p : m_Passes)
            expected.insert(std::upper_bound(expected.begin(), expected.end(), p, less), p);
        std::vector<ForwardPassEntry> sorted = m_Passes;
        SortForwardOpaquePasses(input, sorted.data(), sorted.size());
        ASSERT_EQ(expected.size(), sorted.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(sorted[i].entryIndex, expected[i].entryIndex) << c.manyBytes << c.entryOrder << i;
            EXPECT_EQ(sorted[i].flags, expected[i].flags) << c.manyBytes << c.entryOrder << i;
        }
    }
}

// A camera's last order handed to the next sort: taken when it still sorts the list, replaced when
// the keys moved, and never trusted when it is stale, too short, repeats an index or breaks the
// stable order of passes whose keys tie. The list always comes out as a sort without it gives.
TEST_F(ForwardPassSortTest, OpaqueSortWithTheLastOrderGivesTheSortedOrder)
{
    constexpr int32_t kCount = 120;
    for (int32_t i = 0; i < kCount; ++i)
        Add(2000, static_cast<float>((i * 37) % 50), static_cast<uint32_t>(i % 7));
    // Three passes of one statically batched entry: the last two tie on the whole key.
    RenderNode& batched = m_Nodes[m_Entries[5].nodeIndex];
    batched.staticBatchSubMeshCount = 1;
    for (int32_t i = 0; i < kCount; ++i)
    {
        const uint32_t e = static_cast<uint32_t>((i * 53) % kCount);
        Pass(e, 0, true);
        if (e == 5)
        {
            Pass(e, 1, false);
            Pass(e, 2, false);
        }
    }
    const ForwardPassSortInput input = Input(true);
    auto sortedWith = [&](dynamic_array<uint32_t>* lastOrder) {
        std::vector<ForwardPassEntry> passes = m_Passes;
        if (lastOrder != nullptr)
            SortForwardOpaquePassesFromLastOrder(input, passes.data(), passes.size(), *lastOrder);
        else
            SortForwardOpaquePasses(input, passes.data(), passes.size());
        Order out;
        for (const ForwardPassEntry& p : passes)
            out.emplace_back(p.entryIndex, p.flags & kForwardPassIndexMask);
        return out;
    };
    const Order expected = sortedWith(nullptr);
    const Order tied{{5u, 1u}, {5u, 2u}};
    EXPECT_NE(std::search(expected.begin(), expected.end(), tied.begin(), tied.end()), expected.end());

    dynamic_array<uint32_t> last(MemLabel::TempAlloc);
    EXPECT_EQ(expected, sortedWith(&last));   // none yet
    ASSERT_EQ(m_Passes.size(), last.size());
    const dynamic_array<uint32_t> kept = last;
    EXPECT_EQ(expected, sortedWith(&last));   // taken as it is
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), last.begin(), last.end()));

    struct Case
    {
        const char* name;
        void (*spoil)(dynamic_array<uint32_t>&);
    };
    const Case cases[] = {
        {"tied passes swapped",
         [](dynamic_array<uint32_t>& o) {
             for (size_t i = 0; i + 1 < o.size(); ++i)
                 if (o[i] + 1 == o[i + 1])   // the tied pair's indices follow each other
                 {
                     std::swap(o[i], o[i + 1]);
                     return;
                 }
         }},
        {"an index repeated", [](dynamic_array<uint32_t>& o) { o[7] = o[6]; }},
        {"an index out of range", [](dynamic_array<uint32_t>& o) { o[3] = 100000u; }},
        {"too short", [](dynamic_array<uint32_t>& o) { o.resize_uninitialized(o.size() - 1); }},
        {"reversed", [](dynamic_array<uint32_t>& o) { std::reverse(o.begin(), o.end()); }},
    };
    for (const Case& c : cases)
    {
        dynamic_array<uint32_t> spoiled = kept;
        c.spoil(spoiled);
        EXPECT_EQ(expected, sortedWith(&spoiled)) << c.name;
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), spoiled.begin(), spoiled.end())) << c.name;
    }

    // The camera moved: the distances changed, the last order no longer sorts the list.
    for (RenderObjectEntry& entry : m_Entries)
        entry.sortDistance = -static_cast<float>((entry.nodeIndex * 11) % 50);
    const Order moved = sortedWith(nullptr);
    EXPECT_NE(expected, moved);
    EXPECT_EQ(moved, sortedWith(&last));
}
