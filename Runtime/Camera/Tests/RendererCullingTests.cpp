// The renderer culling tests: the entry test (mask, renderer, exclusion, level of detail), the
// plane tests with their touching case, the two layer-distance modes, and the filters' order and
// shadows-only handling.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/RendererCulling.h"
#include "Runtime/Camera/Tests/RendererCullingTestScene.h"

namespace
{
using CullingTestScene::BoxView;
using CullingTestScene::StubRenderer;

// The low bits of flags carry the level-of-detail group: passing 2 puts the node in group 2, and 0
// means no group. Fields not set here keep the defaults of SceneNode, so a caller that needs a
// lodMask or lodDataSelector writes it afterwards.
SceneNode NodeOn(BaseRenderer* renderer, int32_t layer, uint32_t flags = 0)
{
    SceneNode node;
    node.renderer = renderer;
    node.layer = layer;
    node.flags = flags;
    return node;
}

TEST(RendererCullingTest, NodeVisibilityFollowsMaskRendererExclusionAndLevelOfDetail)
{
    StubRenderer renderer;
    // Each array is indexed by group, and a node's selector picks the array. Group 1 has mask 0x1
    // and group 2 has 0x6 under selector 0, while both are 0 under selector 1, so the same node
    // can pass or fail by its selector alone.
    const uint8_t masksA[] = {0, 0x1, 0x6};
    const uint8_t masksB[] = {0, 0x0, 0x0};
    const LODDataArray lods[] = {{masksA, nullptr, 3}, {masksB, nullptr, 3}};
    CullingParameters params = BoxView();
    // Clears bit 3 alone, so layer 3 is hidden and layer 0, used by the other cases, stays in the
    // mask.
    params.cullingMask = ~(1u << 3);
    params.lodDataArrays = lods;
    // With two arrays of three entries, selector 2 and group 5 are the out-of-range inputs in the
    // table. Both must hide the node rather than read past the data.
    params.lodDataArrayCount = 2;

    // A grouped node is visible when its lodMask shares a bit with the group's mask: 0x2 & 0x6 is
    // 0x2, so it shows, while 0x1 & 0x6 is 0, so it is hidden. The case with selector 7 and no
    // group passes, which shows that group 0 skips the lookup and its range check.
    struct Case
    {
        const char* what;
        SceneNode node;
        uint8_t lodMask;
        uint16_t selector;
        bool visible;
    } cases[] = {
        {"plain", NodeOn(&renderer, 0), 0, 0, true},
        {"layer outside the mask", NodeOn(&renderer, 3), 0, 0, false},
        {"no renderer", NodeOn(nullptr, 0), 0, 0, false},
        {"removed while locked", NodeOn(&renderer, 0, SceneNodeFlags::kRemoved), 0, 0, false},
        {"no group, whatever the LOD state", NodeOn(&renderer, 0), 0, 7, true},
        {"group 2, level in common", NodeOn(&renderer, 0, 2), 0x2, 0, true},
        {"group 2, no level in common", NodeOn(&renderer, 0, 2), 0x1, 0, false},
        {"group 1 of the second selector", NodeOn(&renderer, 0, 1), 0x1, 1, false},
        {"selector past the LOD data", NodeOn(&renderer, 0, 1), 0x1, 2, false},
        {"group past the LOD data", NodeOn(&renderer, 0, 5), 0xFF, 0, false},
    };
    // The loop takes the cases by non-const reference because the two LOD fields, which NodeOn
    // does not take, are written into the node just before the test.
    for (Case& c : cases)
    {
        c.node.lodMask = c.lodMask;
        c.node.lodDataSelector = c.selector;
        EXPECT_EQ(IsNodeVisible(c.node, params), c.visible) << c.what;
    }
}

TEST(RendererCullingTest, PlaneTestsCountTouchingBoxesAndSpheresAsInside)
{
    const CullingParameters params = BoxView();
    // A box passes a plane when normal·center + distance + projected extent is at least 0. For the
    // right plane the first box gives -11 + 10 + 1 = 0 and stays, and the second gives -0.01 and
    // goes. For the near plane the last box gives -0.6 - 0.5 + 0.1 = -1 and goes.
    const AABB boxes[] = {
        AABB(Vector3f(11, 0, -5), Vector3f(1, 1, 1)),        // touches the right plane
        AABB(Vector3f(11.01f, 0, -5), Vector3f(1, 1, 1)),    // just outside it
        AABB(Vector3f(0, 0, -50), Vector3f(1, 1, 1)),        // inside
        AABB(Vector3f(0, 0, 0.6f), Vector3f(0.1f, 0.1f, 0.1f)),   // behind the near plane
    };
    std::vector<int32_t> indices(4);
    // The list starts empty over storage for four entries, because in the worst case every box of
    // the range passes and the cull appends one index for each.
    IndexList out{indices.data(), 0};
    CullRangeAgainstPlanes(params, boxes, 0, 4, out);
    ASSERT_EQ(out.size, 2);
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[1], 2);

    // With radius 1 a sphere may lie up to 1 behind a plane. The centers are 1, 1.5 and 20 behind
    // the right plane, so only the first one touches.
    const Sphere spheres[] = {Sphere(Vector3f(11, 0, -5), 1), Sphere(Vector3f(11.5f, 0, -5), 1), Sphere(Vector3f(30, 0, -5), 1)};
    // The two outside spheres start with bit 0x4 already set, otherwise a pass that leaves the bit
    // alone could not be told from one that clears it. Bit 0x80 stands for state that neither pass
    // may change.
    uint8_t states[] = {0x80, 0x84, 0x84};
    MarkSpheresVisible(params, spheres, 0, 3, states, 0x4, false);
    EXPECT_EQ(states[0], 0x84);
    EXPECT_EQ(states[1], 0x84);
    EXPECT_EQ(states[2], 0x84);   // outside, left as it was
    // With the last argument true, a sphere outside loses the bit: 0x84 becomes 0x80. With false
    // it would keep it, so results of several calls could add up in the same byte.
    MarkSpheresVisible(params, spheres, 0, 3, states, 0x4, true);
    EXPECT_EQ(states[2], 0x80);
}

TEST(RendererCullingTest, LayerDistancesInBothModes)
{
    StubRenderer renderer;
    CullingParameters params = BoxView();
    const SceneNode near = NodeOn(&renderer, 2);
    const SceneNode none = NodeOn(&renderer, 4);   // distance 0
    // Distances are looked up by the node's layer, so this limit applies to the node on layer 2
    // and leaves layer 4 without one.
    params.layerCullDistances[2] = 10;

    params.layerCullMode = kLayerCullingSpherical;
    EXPECT_TRUE(IsWithinLayerCullDistance(near, AABB(Vector3f(0, 0, -10), Vector3f(1, 1, 1)), params));
    // Spherical mode measures to the box center and ignores the extents: the near face of this box
    // is at 9.01, inside the limit of 10, yet the box is rejected because its center is at 10.01.
    // A center at exactly 10 still passes.
    EXPECT_FALSE(IsWithinLayerCullDistance(near, AABB(Vector3f(0, 0, -10.01f), Vector3f(1, 1, 1)), params));
    // In spherical mode a distance of 0 means no limit, not that nothing on the layer is seen.
    EXPECT_TRUE(IsWithinLayerCullDistance(none, AABB(Vector3f(0, 0, -1000), Vector3f(1, 1, 1)), params));

    // Planar: the stored value is the distance term of a far plane; for a layer without a distance
    // the camera stores its far clip distance.
    params.layerCullMode = kLayerCullingPlanar;
    // Planar mode does count the extents, unlike spherical mode. With 50 stored, z = -50.5 gives
    // -50.5 + 50 + 1 = 0.5 and passes, while z = -52 gives -1 and fails.
    params.layerCullDistances[2] = 50;
    params.layerCullDistances[4] = 100;
    EXPECT_TRUE(IsWithinLayerCullDistance(near, AABB(Vector3f(0, 0, -50.5f), Vector3f(1, 1, 1)), params));
    EXPECT_FALSE(IsWithinLayerCullDistance(near, AABB(Vector3f(0, 0, -52), Vector3f(1, 1, 1)), params));
    EXPECT_TRUE(IsWithinLayerCullDistance(none, AABB(Vector3f(0, 0, -99), Vector3f(1, 1, 1)), params));
    EXPECT_FALSE(IsWithinLayerCullDistance(none, AABB(Vector3f(0, 0, -102), Vector3f(1, 1, 1)), params));

    params.layerCullMode = kLayerCullingNone;
    // With the mode off, the stored 50 for layer 2 has no effect, even for a box at depth 1000.
    EXPECT_TRUE(IsWithinLayerCullDistance(near, AABB(Vector3f(0, 0, -1000), Vector3f(1, 1, 1)), params));
}

TEST(RendererCullingTest, FiltersKeepOrderAndOnlyTheShadowVariantKeepsShadowsOnlyNodes)
{
    StubRenderer renderer;
    CullingParameters params = BoxView();
    params.cullingMask = ~(1u << 1);
    params.layerCullMode = kLayerCullingSpherical;
    params.layerCullDistances[2] = 5;
    // Shadows only is the shadow field with its whole mask set, while the last node has just the
    // value 1 in that field. A filter that tested for any bit of the field would wrongly drop node
    // 4 from the camera's list.
    const SceneNode nodes[] = {
        NodeOn(&renderer, 0),
        NodeOn(&renderer, 0, SceneNodeFlags::kShadowCastingMask),        // shadows only
        NodeOn(&renderer, 1),                                            // masked out
        NodeOn(&renderer, 2),                                            // too far for layer 2
        NodeOn(&renderer, 0, 1u << SceneNodeFlags::kShadowCastingShift), // casts and is drawn
    };
    const AABB boxes[] = {
        AABB(Vector3f(0, 0, -3), Vector3f(1, 1, 1)), AABB(Vector3f(0, 0, -3), Vector3f(1, 1, 1)),
        AABB(Vector3f(0, 0, -3), Vector3f(1, 1, 1)), AABB(Vector3f(0, 0, -30), Vector3f(1, 1, 1)),
        AABB(Vector3f(0, 0, -3), Vector3f(1, 1, 1)),
    };
    // The IndexList is a view of the vector's own storage and the filters compact it in place. The
    // vector keeps its old length, so only the first list.size entries mean anything after a
    // filter has run.
    const auto listOf = [](std::vector<int32_t>& v) { return IndexList{v.data(), static_cast<int32_t>(v.size())}; };

    std::vector<int32_t> visible(5);
    IndexList range{visible.data(), 0};
    // This filter looks at nodes and not at boxes, so node 3 survives here in spite of its
    // distance. The distance filter below drops it, since 30 is beyond the limit of 5 for layer 2.
    FilterRangeByVisibility(params, nodes, 0, 5, range);
    EXPECT_EQ(std::vector<int32_t>(visible.begin(), visible.begin() + range.size), (std::vector<int32_t>{0, 3, 4}));
    FilterListByLayerDistance(params, nodes, boxes, range);
    EXPECT_EQ(std::vector<int32_t>(visible.begin(), visible.begin() + range.size), (std::vector<int32_t>{0, 4}));

    // The indices go in backwards to show that the filter keeps the order of its input: the result
    // is 4, 0 and not the sorted 0, 4.
    std::vector<int32_t> all = {4, 3, 2, 1, 0};
    IndexList camera = listOf(all);
    FilterListByVisibilityAndDistance(params, nodes, boxes, camera);
    EXPECT_EQ(std::vector<int32_t>(all.begin(), all.begin() + camera.size), (std::vector<int32_t>{4, 0}));

    std::vector<int32_t> casters = {0, 1, 2, 3, 4};
    IndexList shadow = listOf(casters);
    // Only the shadows-only rule is lifted. The mask still drops node 2 and the layer distance
    // still drops node 3, so node 1 is the one difference from the camera's filter.
    FilterListByVisibilityAndDistanceKeepShadowsOnly(params, nodes, boxes, shadow);
    EXPECT_EQ(std::vector<int32_t>(casters.begin(), casters.begin() + shadow.size), (std::vector<int32_t>{0, 1, 4}));
}

TEST(RendererCullingTest, BoundsOfListsAndMergedBoxes)
{
    const AABB boxes[] = {AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(5, 0, 0), Vector3f(1, 2, 1)),
                          AABB(Vector3f(-9, 0, 0), Vector3f(1, 1, 1))};
    // An empty list gives an inverted box with its minimum at plus infinity. It is invalid by
    // itself, but a box merged into it comes out unchanged.
    IndexList empty;
    const MinMaxAABB none = BoundsOfList(boxes, empty);
    EXPECT_FALSE(none.IsValid());
    EXPECT_TRUE(std::isinf(none.GetMin().x) && none.GetMin().x > 0);

    // Box 1 spans x 4 to 6 and y -2 to 2, and box 0 spans -1 to 1, so together they reach from
    // (-1, -2, -1) to (6, 2, 1). Box 2 is not picked, and its x of -10 would show up in the
    // minimum if the list were ignored.
    int32_t picked[] = {1, 0};
    const MinMaxAABB two = BoundsOfList(boxes, IndexList{picked, 2});
    EXPECT_EQ(two.GetMin(), Vector3f(-1, -2, -1));
    EXPECT_EQ(two.GetMax(), Vector3f(6, 2, 1));

    MinMaxAABB merged = two;
    // MergeBoxes grows the box it is given instead of starting afresh: x falls to -10 from the new
    // box, while y keeps the -2 of the earlier result.
    MergeBoxes(boxes + 2, 1, merged);
    EXPECT_EQ(merged.GetMin(), Vector3f(-10, -2, -1));
}
}  // namespace
