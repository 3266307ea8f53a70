/*
 * Checks how the forward path gathers the receivers of each shadow light, turns a shadow map into
 * shader values, and picks keywords for a light without a map, then how the shadow map cache
 * stores entries by light. Receiver bounds are merged into a record per light instance ID, and the
 * apply step looks a light up in those records by the same ID. The cases run on plain values and
 * need no graphics device set up here. Each test builds its own records, values or cache, so their
 * order does not matter.
 */
#include <gtest/gtest.h>

#include "Runtime/Camera/ShadowMapCache.h"
#include "Runtime/RenderLoops/ForwardShadows.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// Lights sit on the z axis, so with the identity view the depth of one is simply -z, and its
// sphere begins at -z - range.
ForwardShadowLight ShadowReceiverLight(int32_t id, int32_t type, float z, float range)
{
    ForwardShadowLight light;
    light.instanceID = id;
    light.type = type;
    light.position = Vector3f(0, 0, z);
    light.range = range;
    return light;
}

TEST(ForwardShadowReceivers, OneRecordPerLightGrowingOverItsReceivers)
{
    ForwardShadowRecords records(MemLabel::TempAlloc);
    const Matrix4x4f view = Matrix4x4f::identity;   // looking down -z from the origin
    const AABB near(Vector3f(0, 0, -5), Vector3f(1, 1, 1)), far(Vector3f(3, 0, -30), Vector3f(1, 2, 1));
    AddShadowReceiver(records, ShadowReceiverLight(7, 1, 0, 0), near, view, 40.0f);
    AddShadowReceiver(records, ShadowReceiverLight(7, 1, 0, 0), far, view, 40.0f);
    // Point lights: the sphere at z = -50 with range 5 begins at 45, beyond the distance 40; at
    // z = -44 it begins at 39.
    AddShadowReceiver(records, ShadowReceiverLight(8, 2, -50, 5), near, view, 40.0f);
    AddShadowReceiver(records, ShadowReceiverLight(9, 2, -44, 5), near, view, 40.0f);
    // Begins at 40 - 2 = 38, inside the distance of 40, so it gets a record though its centre lies
    // right at the limit.
    AddShadowReceiver(records, ShadowReceiverLight(10, 0, -40, 2), far, view, 40.0f);
    // Light 8 leaves no gap: records keep the order in which lights were first accepted, which
    // puts 9 at index 1.
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ(7, records[0].light.instanceID);
    // Union of both boxes: near spans (-1, -1, -6) to (1, 1, -4) and far (2, -2, -31) to (4, 2,
    // -29).
    EXPECT_EQ(Vector3f(-1, -2, -31), records[0].receivers.m_Min);
    EXPECT_EQ(Vector3f(4, 2, -4), records[0].receivers.m_Max);
    EXPECT_EQ(9, records[1].light.instanceID);
    EXPECT_EQ(10, records[2].light.instanceID);
}

TEST(ForwardShadowValues, MatrixFadeOffsetsAndPointRange)
{
    BuiltinShaderParamValues values;
    Matrix4x4f matrix;
    matrix.SetScale(Vector3f(2, 3, 4));
    const Vector4f fade(0.25f, 2.0f, 0.1f, -3.0f);
    SetForwardShadowValues(values, ShadowReceiverLight(1, 2, -5, 4), 256, 128, matrix, fade);
    auto vector = [&](const char* name) {
        int32_t index = -1;
        EXPECT_TRUE(GetBuiltinVectorParamIndex(name, index)) << name;
        return values.vectors[index];
    };
    // Half a texel each way: 0.5 / 256 = 1/512 in x and 0.5 / 128 = 1/256 in y. The x sign flips
    // first, then y.
    EXPECT_EQ(Vector4f(-1.0f / 512, -1.0f / 256, 0, 0), vector("_ShadowOffsets0"));
    EXPECT_EQ(Vector4f(1.0f / 512, -1.0f / 256, 0, 0), vector("_ShadowOffsets1"));
    EXPECT_EQ(Vector4f(-1.0f / 512, 1.0f / 256, 0, 0), vector("_ShadowOffsets2"));
    EXPECT_EQ(Vector4f(1.0f / 512, 1.0f / 256, 0, 0), vector("_ShadowOffsets3"));
    EXPECT_EQ(fade, vector("_LightShadowData"));
    EXPECT_EQ(fade, vector("vexra_LightmapFade"));
    // The w component is the reciprocal of the range, 1 / 4 = 0.25.
    EXPECT_EQ(Vector4f(0, 0, -5, 0.25f), vector("_LightPositionRange"));
    int32_t slot = -1;
    ASSERT_TRUE(GetBuiltinMatrixParamIndex("vexra_WorldToShadow0", slot));
    EXPECT_TRUE(CompareApproximately(matrix, values.matrices[slot], 0.0f));
}

// A light whose map was refused (its record has no texture) or that has no record draws without
// shadows: every shadow keyword a pass before it left is cleared.
TEST(ForwardShadowApply, ALightWithoutAMapDrawsWithItsShadowKeywordsCleared)
{
    ForwardShadowRecords records(MemLabel::TempAlloc);
    AddShadowReceiver(records, ShadowReceiverLight(7, 1, 0, 0), AABB(Vector3f(0, 0, -5), Vector3f(1, 1, 1)),
                      Matrix4x4f::identity, 40.0f);
    ASSERT_EQ(1u, records.size());
    ASSERT_EQ(nullptr, records[0].texture);
    const int32_t shadowKeywords[] = {kKeywordShadowsDepth, kKeywordShadowsScreen, kKeywordShadowsCube,
                                      kKeywordShadowsSoft, kKeywordShadowsSplitSpheres, kKeywordShadowsSingleCascade};
    BuiltinShaderParamValues values;
    ShaderPropertySheet properties(MemLabel::TempAlloc);
    // Light 7 has the record without a texture, 99 has no record at all.
    for (const int32_t light : {7, 99})
    {
        // A fresh set per light, with every shadow keyword on, so that the second light cannot
        // pass on what the first one cleared.
        ShaderKeywordSet keywords;
        for (const int32_t keyword : shadowKeywords)
            keywords.Enable(keyword);
        ApplyForwardShadow(records, light, ForwardShadowSettings{true, true}, values, keywords, properties);
        for (const int32_t keyword : shadowKeywords)
            EXPECT_FALSE(keywords.IsEnabled(keyword)) << light << " keyword " << keyword;
    }
}

TEST(ShadowMapCacheEntries, FindStoreAndReplaceByLight)
{
    ShadowMapCache cache;
    EXPECT_EQ(nullptr, cache.Find(3));
    ShadowMapCacheEntry entry;
    entry.lightInstanceID = 3;
    entry.cascadeCount = 2;
    cache.Store(entry);
    // The same local entry is stored again under another ID, so the cache must hold copies: light
    // 4 keeps its 2 cascades after the entry changes to 4 below.
    entry.lightInstanceID = 4;
    cache.Store(entry);
    entry.lightInstanceID = 3;
    entry.cascadeCount = 4;
    cache.Store(entry);
    ASSERT_NE(nullptr, cache.Find(3));
    EXPECT_EQ(4, cache.Find(3)->cascadeCount);
    EXPECT_EQ(2, cache.Find(4)->cascadeCount);
    cache.Clear();
    EXPECT_EQ(nullptr, cache.Find(4));
}
}  // namespace
