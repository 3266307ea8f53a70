// The particle store: resizing, optional streams, the tail rule, gap closing and trail rings.
#include <gtest/gtest.h>

#include "Runtime/Particles/ParticleStore.h"

namespace
{
// A store of n particles whose position x is the index and size x is 10 + index.
void Fill(ParticleStore& store, size_t n)
{
    ASSERT_TRUE(store.Reserve((n + 31) & ~size_t(31)));
    store.Resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        store.positionX[i] = static_cast<float>(i);
        store.sizeX[i] = 10.0f + static_cast<float>(i);
        store.agePercent[i] = 0.0f;
    }
}

TEST(ParticleStore, ResizeToTheCountChangesNothingNotEvenTrailRingsPastIt)
{
    ParticleStore store;
    store.EnableTrails();
    Fill(store, 6);
    store.trailPoints.count[7] = 3;  // a ring beyond the count
    store.trailPoints.head[7] = 2;
    store.Resize(6);
    EXPECT_EQ(store.GetCount(), 6u);
    EXPECT_EQ(store.trailPoints.count[7], 3u);
    EXPECT_EQ(store.trailPoints.head[7], 2u);
    EXPECT_EQ(store.positionX[5], 5.0f);
}

TEST(ParticleStore, StreamSwitchesFillWhatTheyAdd)
{
    ParticleStore store;
    store.EnableAngularVelocity();
    Fill(store, 5);
    for (size_t i = 0; i < 5; ++i)
        store.angularVelocityZ[i] = 3.0f;
    store.Enable3DRotation();  // angular velocity is reset on all three axes
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(store.angularVelocityX[i], 0.0f) << i;
        EXPECT_EQ(store.angularVelocityY[i], 0.0f) << i;
        EXPECT_EQ(store.angularVelocityZ[i], 0.0f) << i;
        EXPECT_EQ(store.rotationX[i], 0.0f) << i;
    }
    store.Enable3DSize();
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(store.sizeY[i], store.sizeX[i]);
        EXPECT_EQ(store.sizeZ[i], store.sizeX[i]);
    }
    store.EnableAxisOfRotation();
    EXPECT_EQ(store.axisOfRotationY[4], 1.0f);
    EXPECT_EQ(store.axisOfRotationX[4], 0.0f);
}

TEST(ParticleStore, EveryArrayIsReadableToTheCountRoundedUpWithTheLastParticleInTheTail)
{
    ParticleStore store;
    store.Enable3DSize();
    Fill(store, 6);
    store.FillTail();
    for (size_t i : {6u, 7u})
    {
        EXPECT_EQ(store.positionX.data()[i], 5.0f);
        EXPECT_EQ(store.sizeX.data()[i], 15.0f);
        EXPECT_EQ(store.sizeY.data()[i], store.sizeY[5]);
    }
    EXPECT_GE(store.GetCapacity(), 8u);
}

TEST(ParticleStore, ResizingAloneLeavesRoomForTheTailOfTheLastGroup)
{
    ParticleStore store;
    store.Enable3DSize();
    store.Resize(5);
    EXPECT_GE(store.GetCapacity(), 8u);
    EXPECT_GE(store.sizeY.capacity(), 8u);
    for (size_t i = 0; i < 5; ++i)
        store.positionX[i] = static_cast<float>(i);
    store.FillTail();
    EXPECT_EQ(store.positionX.data()[7], 4.0f);
}

TEST(ParticleStore, CloseGapMovesTheTailOfTheBlockDownAndEndsWithOldCountPlusAdded)
{
    struct Case
    {
        size_t oldCount, blockStart, added;
        std::vector<float> expected;  // position x of every particle afterwards
    };
    const Case cases[] = {
        {5, 8, 3, {0, 1, 2, 3, 4, 8, 9, 10}},        // gap 3, all three move
        {5, 8, 4, {0, 1, 2, 3, 4, 9, 10, 11, 8}},    // gap 3: the last three fill it, 8 stays
        {6, 8, 1, {0, 1, 2, 3, 4, 5, 8}},            // fewer than the gap: all move
        {8, 8, 2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},   // no gap: only the resize
    };
    for (const Case& c : cases)
    {
        ParticleStore store;
        Fill(store, c.blockStart + c.added);
        store.CloseGap(c.blockStart, c.oldCount, c.added);
        ASSERT_EQ(store.GetCount(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(store.positionX[i], c.expected[i]) << "old " << c.oldCount << " added " << c.added << " at " << i;
    }
}

TEST(ParticleStore, CopyParticleMovesTheTriggerBitWithTheParticle)
{
    // The bit says whether the particle was inside a trigger: it goes where the particle goes,
    // and a slot grown again starts outside.
    ParticleStore store;
    store.SetTriggerStateEnabled(true);
    Fill(store, 4);
    store.triggerState.Set(3, true);
    store.CopyParticle(1, 3);
    EXPECT_EQ(store.positionX[1], 3.0f);
    EXPECT_TRUE(store.triggerState.Test(1));
    store.Resize(3);
    store.Resize(4);
    EXPECT_FALSE(store.triggerState.Test(3));
}

TEST(ParticleStore, TrailRingsKeepTheirPointsInRingOrderWhenReLaid)
{
    ParticleStore store;
    store.EnableTrails();
    EXPECT_EQ(store.trailPoints.pointsPerParticle, 4u);
    Fill(store, 2);
    ParticleTrailRing& ring = store.trailPoints;
    // Particle 0 holds three points starting at slot 2 of its four: 2, 3, 0.
    ring.start[0] = 2;
    ring.count[0] = 3;
    ring.head[0] = 0;
    for (int j = 0; j < 4; ++j)
        ring.points[j].v[0] = static_cast<float>(j);
    ring.Reserve(ring.particleCapacity, 5);
    EXPECT_EQ(ring.pointsPerParticle, 5u);
    EXPECT_EQ(ring.start[0], 0u);
    EXPECT_EQ(ring.head[0], 2u);
    EXPECT_EQ(ring.points[0].v[0], 2.0f);
    EXPECT_EQ(ring.points[1].v[0], 3.0f);
    EXPECT_EQ(ring.points[2].v[0], 0.0f);
    EXPECT_EQ(ring.head[1], 4u);  // an empty ring's head is the last slot
}

TEST(ParticleStore, ReserveRefusesMoreThanTheStoreHoldsAndKeepsWhatItHas)
{
    ParticleStore store;
    Fill(store, 10);
    const size_t capacity = store.GetCapacity();
    EXPECT_FALSE(store.Reserve(size_t(1) << 31));
    EXPECT_EQ(store.GetCapacity(), capacity);
    EXPECT_EQ(store.GetCount(), 10u);
}
}  // namespace
