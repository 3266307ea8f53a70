// The culling filter keeps the entries that need callbacks, and shadow slots go to visible,
// shadow-casting lights in order.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullingJobSteps.h"
#include "Runtime/Core/Allocator/MemoryManager.h"

namespace
{
// Carries just a renderer type, which the filter looks up in typeWantsCallbacks.
class TypedRenderer : public BaseRenderer
{
public:
    explicit TypedRenderer(int32_t type) : BaseRenderer(type) {}
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int32_t) const override { return PPtr<Material>(); }
    int32_t GetSubMeshIndex(int32_t index) const override { return index; }
};

// A light of the given shadow type, view and screen flags and shadow slot; the rest as defaults.
ActiveLight MakeLight(int32_t shadowType, bool castsShadowsInView, bool visibleOnScreen, int32_t shadowSlot)
{
    ActiveLight light;
    light.shadowType = shadowType;
    light.castsShadowsInView = castsShadowsInView;
    light.visibleOnScreen = visibleOnScreen;
    light.shadowSlot = shadowSlot;
    return light;
}

// The outputs hold positions in the visible list, not node indices. Range 0 covers positions 0 to
// 2 (nodes 3, 2, 1) and keeps 1 and 2; range 1 starts at position 3 (nodes 0, 2) and keeps 4.
TEST(CullingFilterJobTest, KeepsWillRenderEntriesAndTypesWithCallbacks)
{
    TypedRenderer mesh(kRendererMesh), sprite(kRendererSprite);
    SceneNode nodes[4];
    nodes[0].renderer = &mesh;
    nodes[1].renderer = &mesh;
    nodes[1].flags = SceneNodeFlags::kReceivesWillRenderObject;
    nodes[2].renderer = &sprite;
    nodes[3].renderer = &mesh;
    // Node 2 is listed twice, once in each range, so both jobs have a sprite to keep.
    const int32_t visible[] = {3, 2, 1, 0, 2};
    CullingFilterJobData data;
    data.nodes = nodes;
    data.visible = visible;
    // The table is indexed by renderer type. Meshes stay at the default, so a mesh gets through
    // only by its node flag.
    data.typeWantsCallbacks[kRendererSprite] = 1;
    data.rangeCount = 2;
    data.ranges[0] = JobRange{0, 3, 2};
    data.ranges[1] = JobRange{3, 2, 2};
    CullingFilterJob(&data, 0);
    CullingFilterJob(&data, 1);
    ASSERT_EQ(data.outputs[0].size(), 2u);
    EXPECT_EQ(data.outputs[0][0], 1);   // the sprite
    EXPECT_EQ(data.outputs[0][1], 2);   // the will-render mesh
    ASSERT_EQ(data.outputs[1].size(), 1u);
    EXPECT_EQ(data.outputs[1][0], 4);

    // With no type that wants them only the will-render entry is kept, the sprite no longer.
    CullingFilterJobData none;
    // typeWantsCallbacks is left at its default here, which drops the sprite at positions 1 and 4
    // and leaves range 1 with nothing.
    none.nodes = nodes;
    none.visible = visible;
    none.rangeCount = 2;
    none.ranges[0] = data.ranges[0];
    none.ranges[1] = data.ranges[1];
    CullingFilterJob(&none, 0);
    CullingFilterJob(&none, 1);
    ASSERT_EQ(none.outputs[0].size(), 1u);
    EXPECT_EQ(none.outputs[0][0], 2);
    EXPECT_TRUE(none.outputs[1].empty());
}

TEST(ShadowSlotsTest, VisibleShadowCastersGetConsecutiveSlots)
{
    dynamic_array<ActiveLight> lights(MemLabel::TempAlloc);
    dynamic_array<ShadowedLight> shadowed(MemLabel::TempAlloc);
    // A slot is the light's index in the shadowed list, so with one entry already there the first
    // new slot is 1, not 0.
    AddShadowedLight(shadowed).activeLightIndex = 9;   // one shadowed light before
    // Each rejected light fails a single condition: not casting in view, not visible on screen, or
    // shadow type 0. All start with slot 7, so a -1 afterwards proves that the slot was written
    // and not just left alone.
    const ActiveLight spotNoShadowInView = MakeLight(1, false, true, 7);
    const ActiveLight pointA = MakeLight(2, true, true, 7);
    const ActiveLight hidden = MakeLight(2, true, false, 7);
    const ActiveLight noShadowType = MakeLight(0, true, true, 7);
    const ActiveLight pointB = MakeLight(2, true, true, 7);
    for (const ActiveLight& light : {spotNoShadowInView, pointA, hidden, noShadowType, pointB})
        lights.push_back(light);
    // The result points at the last light that got a slot, here pointB.
    EXPECT_EQ(AssignShadowSlots(lights, shadowed, 0, 5), &lights[4]);
    EXPECT_EQ(lights[0].shadowSlot, -1);
    EXPECT_EQ(lights[1].shadowSlot, 1);
    EXPECT_EQ(lights[2].shadowSlot, -1);
    EXPECT_EQ(lights[3].shadowSlot, -1);
    EXPECT_EQ(lights[4].shadowSlot, 2);
    ASSERT_EQ(shadowed.size(), 3u);
    // The link also goes back: the entry in slot 2 names active light 4.
    EXPECT_EQ(shadowed[2].activeLightIndex, 4);
    // New caster bounds start inside out, minimum at plus infinity and maximum at minus infinity,
    // so the first point merged in by min and max sets both ends.
    EXPECT_TRUE(std::isinf(shadowed[2].casterBoundsMin.x) && shadowed[2].casterBoundsMin.x > 0);
    EXPECT_TRUE(std::isinf(shadowed[2].casterBoundsMax.z) && shadowed[2].casterBoundsMax.z < 0);
    // When no light in the range gets a slot the result is null.
    EXPECT_EQ(AssignShadowSlots(lights, shadowed, 2, 2), nullptr);
}

TEST(ShadowSlotsTest, CompletionAssignsLocalLightsAndSchedulesCastersForNewOnes)
{
    dynamic_array<ActiveLight> lights(MemLabel::TempAlloc);
    dynamic_array<ShadowedLight> shadowed(MemLabel::TempAlloc);
    lights.push_back(MakeLight(2, true, true, 7));   // not local: untouched
    lights.push_back(MakeLight(2, true, true, 7));
    lights.push_back(MakeLight(1, true, true, 7));
    // A lambda without captures can still reach a static local. The static keeps its value if the
    // test runs again in the same process, hence the separate reset to -1, which stands for "never
    // called".
    static int s_Scheduled = -1;
    s_Scheduled = -1;
    // The data and its temporary array come from the job allocator and are handed to the job; the
    // test doesn't touch either after the call.
    auto* data = VEXRA_NEW(LightCullingCompletionJobData, MemLabel::TempJobAlloc)();
    data->activeLights = &lights;
    data->shadowedLights = &shadowed;
    data->wantsShadowSlots = true;
    data->shadowsEnabled = true;
    // One spot and one point light from index 1 on make lights 1 and 2 the local ones; light 0
    // lies before them and keeps its 7.
    data->firstLocalLight = 1;
    data->visibleSpotLights = 1;
    data->visiblePointLights = 1;
    data->temporaryArrays[0] = VEXRA_MALLOC_ALIGNED(MemLabel::TempJobAlloc, 64, 16);
    data->scheduleShadowCasterCulling = [](LightCullingCompletionJobData&, int32_t first) { s_Scheduled = first; };
    LightCullingCompletionJob(data);
    EXPECT_EQ(lights[0].shadowSlot, 7);
    EXPECT_EQ(lights[1].shadowSlot, 0);
    EXPECT_EQ(lights[2].shadowSlot, 1);
    // The shadowed list was empty before the job, so the casters to schedule begin at entry 0.
    EXPECT_EQ(s_Scheduled, 0);
}
}  // namespace
