#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Halos.h"

namespace
{
class HaloListTest : public ::testing::Test
{
protected:
    void SetUp() override { GetHalos().clear(); }
    void TearDown() override { GetHalos().clear(); }
};

TEST_F(HaloListTest, HandlesFollowTheLastEntryAndRemovalKeepsOrder)
{
    EXPECT_EQ(1, AddHalo());
    EXPECT_EQ(2, AddHalo());
    EXPECT_EQ(3, AddHalo());
    RemoveHalo(2);
    RemoveHalo(42);
    ASSERT_EQ(2u, GetHalos().size());
    EXPECT_EQ(1, GetHalos()[0].handle);
    EXPECT_EQ(3, GetHalos()[1].handle);
    EXPECT_EQ(4, AddHalo());
    RemoveHalo(4);
    RemoveHalo(3);
    EXPECT_EQ(2, AddHalo());
    const HaloEntry* entry = FindHalo(2);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 255), entry->color);
    EXPECT_EQ(1.0f, entry->radius);
    EXPECT_EQ(1, entry->layers);
    EXPECT_EQ(nullptr, FindHalo(3));
}

HaloEntry HaloAt(float z, float radius = 1.0f, int32_t layers = 1)
{
    HaloEntry halo;
    halo.position = Vector3f(0.5f, -0.25f, z);
    halo.color = ColorRGBA32(200, 100, 50, 255);
    halo.radius = radius;
    halo.layers = layers;
    return halo;
}

TEST(HaloBatches, SixtyFiveHalosMakeTwoStripsAndHiddenOnesAreLeftOut)
{
    std::vector<HaloEntry> halos(65, HaloAt(-5.0f));
    halos.insert(halos.begin() + 10, HaloAt(-0.5f));                    // z > -r: too close
    halos.insert(halos.begin() + 20, HaloAt(3.0f));                     // behind the camera
    halos.insert(halos.begin() + 30, HaloAt(-5.0f, 1.0f, 1 << 4));      // layer not drawn
    halos.insert(halos.begin() + 40, HaloAt(NAN));
    dynamic_array<HaloBatch> batches(MemLabel::TempAlloc);
    const int32_t vertices =
        CollectHaloBatches(halos.data(), halos.size(), Matrix4x4f::identity, ~(1u << 4), Vector3f(0, 0, 0), false, batches);
    ASSERT_EQ(2u, batches.size());
    EXPECT_EQ(1344, batches[0].VertexCount());
    EXPECT_EQ(21, batches[1].VertexCount());
    EXPECT_EQ(1344 + 21, vertices);
    for (const HaloBatch& batch : batches)
        for (int32_t i = 0; i < batch.count; ++i)
            EXPECT_EQ(-5.0f, batch.halos[i].viewPosition.z);
}

TEST(HaloVertices, StripAlternatesTheCentreWithTheRingAndFadesNearTheCamera)
{
    dynamic_array<HaloBatch> batches(MemLabel::TempAlloc);
    const HaloEntry halos[] = {HaloAt(-1.5f), HaloAt(-4.0f, 2.0f)};
    CollectHaloBatches(halos, 2, Matrix4x4f::identity, ~0u, Vector3f(0, 0, 0), false, batches);
    ASSERT_EQ(1u, batches.size());
    std::vector<HaloVertex> vertices(batches[0].VertexCount());
    BuildHaloVertices(batches[0], false, vertices.data());

    // k = floor(382.5 - 255 + 0.5) + 1 = 129 at z = -1.5, r = 1; no fade at z = -2r.
    EXPECT_EQ(ColorRGBA32(200 * 129 >> 8, 100 * 129 >> 8, 50 * 129 >> 8, 255 * 129 >> 8), vertices[0].color);
    EXPECT_EQ(ColorRGBA32(200, 100, 50, 255), vertices[21].color);

    // The first halo: C C L C BL C B C BR C R C TR C T C TL C L C C.
    const Vector3f c(0.5f, -0.25f, -1.5f + 0.333f);
    const Vector2f ring[] = {{0, 0.5f}, {0, 0}, {0.5f, 0}, {1, 0}, {1, 0.5f}, {1, 1}, {0.5f, 1}, {0, 1}, {0, 0.5f}};
    for (int32_t i = 0; i < 21; ++i)
    {
        const HaloVertex& v = vertices[i];
        const bool isRing = i >= 2 && i <= 18 && i % 2 == 0;
        if (!isRing)
        {
            EXPECT_TRUE(CompareApproximately(c, v.position)) << i;
            EXPECT_EQ(Vector2f(0.5f, 0.5f), v.uv) << i;
            continue;
        }
        const Vector2f uv = ring[i / 2 - 1];
        EXPECT_EQ(uv, v.uv) << i;
        // Ring points lie on the square of half-side r around the halo at its depth.
        EXPECT_TRUE(CompareApproximately(Vector3f(0.5f + (uv.x * 2 - 1), -0.25f + (uv.y * 2 - 1), -1.5f), v.position)) << i;
    }
    // The second halo's ring uses its own radius.
    EXPECT_TRUE(CompareApproximately(Vector3f(0.5f - 2.0f, -0.25f, -4.0f), vertices[21 + 2].position));

    const ColorRGBA32 linear = HaloColor(ColorRGBA32(255, 128, 0, 77), -10.0f, 1.0f, true);
    EXPECT_EQ(255, linear.r);
    EXPECT_EQ(55, linear.g);   // 0.502 in gamma space is 0.216 in linear space
    EXPECT_EQ(0, linear.b);
    EXPECT_EQ(77, linear.a);
}

TEST(HaloVertices, StereoHalosFaceTheCameraInWorldSpace)
{
    dynamic_array<HaloBatch> batches(MemLabel::TempAlloc);
    HaloEntry halo = HaloAt(-5.0f);
    halo.position = Vector3f(3, 0, 0);
    CollectHaloBatches(&halo, 1, Matrix4x4f::identity, ~0u, Vector3f(0, 0, 0), true, batches);
    // The halo lies off to the side (view z 0 > -r) from the identity view: moved in front.
    EXPECT_TRUE(batches.empty());
    halo.position = Vector3f(0, 0, -3);
    CollectHaloBatches(&halo, 1, Matrix4x4f::identity, ~0u, Vector3f(0, 0, 0), true, batches);
    ASSERT_EQ(1u, batches.size());
    HaloVertex vertices[kHaloVertexCount];
    BuildHaloVertices(batches[0], false, vertices);
    for (int32_t i = 2; i <= 18; i += 2)
        EXPECT_NEAR(-3.0f, vertices[i].position.z, 1e-5f) << i;   // the ring faces the camera
    Vector3f x, y, z;
    EXPECT_FALSE(LookRotationAxes(Vector3f(0, 0, 0), Vector3f(0, 1, 0), x, y, z));
    EXPECT_FALSE(LookRotationAxes(Vector3f(0, 2, 0), Vector3f(0, 1, 0), x, y, z));
    EXPECT_EQ(Vector3f(1, 0, 0), x);
    EXPECT_TRUE(LookRotationAxes(Vector3f(0, 0, 2), Vector3f(0, 1, 0), x, y, z));
    EXPECT_EQ(Vector3f(0, 0, 1), z);
}
}  // namespace
