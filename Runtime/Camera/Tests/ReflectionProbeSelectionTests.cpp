// The choice of a renderer's two reflection probes: candidate ranking, the blend weight by
// importance, overlap and nesting, anchors, defaults and box projection.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/ReflectionProbeSelection.h"

namespace
{
struct ProbeSpec
{
    Vector3f centre, extents;
    int32_t importance = 1;
    bool boxProjection = false;
};

struct ProbeSetFixture
{
    std::vector<ReflectionProbeBox> boxes;
    std::vector<ReflectionProbeRow> rows;
    ReflectionProbeSet set;

    explicit ProbeSetFixture(const std::vector<ProbeSpec>& specs)
    {
        for (size_t i = 0; i < specs.size(); ++i)
        {
            boxes.push_back({specs[i].centre, specs[i].extents});
            ReflectionProbeRow row;
            row.textureID = 100 + int32_t(i);
            row.importance = specs[i].importance;
            row.boxProjection = specs[i].boxProjection;
            row.localToWorld.SetTranslate(specs[i].centre);
            rows.push_back(row);
        }
        set.boxes = boxes.data();
        set.rows = rows.data();
        set.count = int32_t(specs.size());
        for (ReflectionProbeSlot& slot : set.defaults.slots)
        {
            slot.textureID = 7;
            slot.boxExtents = Vector3f(1e30f, 1e30f, 1e30f);
        }
    }
};

AABB Box(const Vector3f& min, const Vector3f& max)
{
    return AABB((min + max) * 0.5f, (max - min) * 0.5f);
}
}  // namespace

TEST(ReflectionProbeSelectionTest, BlendWeightFollowsOverlapImportanceAndNesting)
{
    // The renderer is the unit-height slab [0, 3] x [0, 1] x [0, 1] (volume 3) unless a case says.
    const AABB slab = Box({0, 0, 0}, {3, 1, 1});
    struct Case
    {
        const char* name;
        std::vector<ProbeSpec> probes;
        AABB renderer;
        int32_t usage;
        int32_t firstTexture, secondTexture;   // 7: a default slot
        float blend;
    };
    const Case cases[] = {
        // Overlaps 2 and 1, equal importance, neither box inside the other: 2 / (2 + 1).
        {"weights 2 and 1", {{{-4, 0.5f, 0.5f}, {6, 1, 1}}, {{3.5f, 0.5f, 0.5f}, {1.5f, 1, 1}}}, slab, 1, 100, 101, 2.0f / 3.0f},
        // The same, listed the other way round: the larger overlap still comes first.
        {"order by weight", {{{3.5f, 0.5f, 0.5f}, {1.5f, 1, 1}}, {{-4, 0.5f, 0.5f}, {6, 1, 1}}}, slab, 1, 101, 100, 2.0f / 3.0f},
        // Higher importance first whatever the overlap, blended by its own overlap over the volume.
        {"importance", {{{-4, 0.5f, 0.5f}, {6, 1, 1}}, {{3.5f, 0.5f, 0.5f}, {1.5f, 1, 1}, 2}}, slab, 1, 101, 100, 1.0f / 3.0f},
        // One probe over half the renderer: usage 2 blends with the sky by the overlap, usage 1 not.
        {"sky blend", {{{0.75f, 0.5f, 0.5f}, {0.75f, 2, 2}}}, Box({0, 0, 0}, {3, 1, 1}), 2, 100, 7, 0.5f},
        {"no sky blend", {{{0.75f, 0.5f, 0.5f}, {0.75f, 2, 2}}}, Box({0, 0, 0}, {3, 1, 1}), 1, 100, 7, 1.0f},
        // A small probe inside a large one, both holding the whole renderer: w1 / V.
        {"first inside second", {{{1.5f, 0.5f, 0.5f}, {2, 1, 1}}, {{0, 0, 0}, {10, 10, 10}}}, slab, 1, 100, 101, 1.0f},
        // Overlaps 1.5 and 3 with the large box holding the small one: 1 - w2 / V of the ranked pair.
        {"second inside first", {{{0.75f, 0.5f, 0.5f}, {0.75f, 1, 1}}, {{0, 0, 0}, {10, 10, 10}}}, slab, 1, 101, 100, 1.0f - 1.5f / 3.0f},
        // No overlap at all: the default data.
        {"none", {{{10, 10, 10}, {1, 1, 1}}}, slab, 1, 7, 7, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProbeSetFixture fixture(c.probes);
        RendererReflectionProbes out;
        SelectReflectionProbes(fixture.set, c.renderer, -1, -1, c.usage, out);
        EXPECT_EQ(out.slots[0].textureID, c.firstTexture);
        EXPECT_EQ(out.slots[1].textureID, c.secondTexture);
        EXPECT_NEAR(out.blend, c.blend, 1e-5f);
    }
}

TEST(ReflectionProbeSelectionTest, RankingUsesDistanceWhenWeightsAreClose)
{
    ProbeSetFixture fixture({{{5, 0, 0}, {1, 1, 1}}, {{1, 0, 0}, {1, 1, 1}}, {{9, 0, 0}, {1, 1, 1}, 3}});
    const Vector3f centre(0, 0, 0);
    struct Case
    {
        ReflectionProbeCandidate a, b;
        bool aFirst;
    };
    const Case cases[] = {
        {{2, 0.1f, 2}, {1, 9.0f, 1}, true},          // importance 2 beats 1 whatever the weights
        {{0, 0.501f, 1}, {1, 0.5f, 1}, false},       // (0.001)^2 under the threshold: the nearer centre
        {{1, 0.5f, 1}, {0, 0.501f, 1}, true},
        {{0, 0.6f, 1}, {1, 0.5f, 1}, true},          // a clear weight difference
        {{1, 0.5f, 1}, {1, 0.5f, 1}, false},         // equal: not ordered
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareReflectionProbeCandidates(fixture.set, centre, c.a, c.b), c.aFirst)
            << c.a.index << " vs " << c.b.index;
}

TEST(ReflectionProbeSelectionTest, AnchorsDefaultsAndBoxProjection)
{
    ProbeSetFixture fixture({{{0, 0, 0}, {1, 1, 1}}, {{20, 0, 0}, {1, 1, 1}, 1, true}});
    const AABB renderer = Box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    RendererReflectionProbes out;
    // An anchor names the probe, however far, with blend 1; its box projection grows its box over
    // the renderer's, the default second slot stays as it was.
    SelectReflectionProbes(fixture.set, renderer, 1, 1, 1, out);
    EXPECT_EQ(out.slots[0].textureID, 101);
    EXPECT_EQ(out.blend, 1.0f);
    EXPECT_EQ(out.slots[0].position.x, 20.0f);
    EXPECT_EQ(out.slots[0].boxCentre.x, (21.0f - 0.5f) / 2.0f);
    EXPECT_EQ(out.slots[0].boxExtents.x, (21.0f + 0.5f) / 2.0f);
    EXPECT_EQ(out.slots[0].boxExtents.y, 1.0f);
    EXPECT_EQ(out.slots[1].textureID, 7);
    EXPECT_EQ(out.slots[1].boxExtents.x, 1e30f);

    // No probes at all: the default data whatever the anchor.
    ReflectionProbeSet empty;
    empty.defaults.blend = 0.25f;
    empty.defaults.slots[0].textureID = 9;
    SelectReflectionProbes(empty, renderer, 0, 1, 1, out);
    EXPECT_EQ(out.slots[0].textureID, 9);
    EXPECT_EQ(out.blend, 0.25f);
}
