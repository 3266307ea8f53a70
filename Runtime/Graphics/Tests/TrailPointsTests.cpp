// Trail points: recording beyond the minimum distance, the strip's vertex counts over the recorded
// points, expiry after the lifetime, bounds that follow the live points, the ring's growth when
// its tail is not at slot 0, copy on write against a job's reference, and when an empty trail may
// destroy its game object.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Graphics/LineParameters.h"
#include "Runtime/Graphics/LineStripGeometry.h"
#include "Runtime/Graphics/TrailPoints.h"

TEST(TrailPoints, RecordExpireAndBound)
{
    TrailPointRing ring(MemLabel::Test);
    // The first position always records; ten moves of 0.5 beyond a minimum of 0.1 record ten more;
    // a move of exactly the minimum does not.
    EXPECT_TRUE(ring.AddPoint(Vector3f(0, 0, 0), 0.0f, 0.1f));
    for (int i = 1; i <= 10; ++i)
    {
        EXPECT_TRUE(ring.AddPoint(Vector3f(0.5f * i, 0, 0), 0.1f * i, 0.1f));
        ring.UpdateBounds(Vector3f(0.5f * i, 0, 0));
    }
    EXPECT_FALSE(ring.AddPoint(Vector3f(5.0f, 0.1f, 0), 1.05f, 0.1f));
    ASSERT_EQ(ring.GetCount(), 11);
    EXPECT_EQ(ring.GetNewest().position, Vector3f(5, 0, 0));
    EXPECT_EQ(ring.GetBoundsMin(), Vector3f(0, 0, 0));
    EXPECT_EQ(ring.GetBoundsMax(), Vector3f(5, 0, 0));

    // The strip runs through the current position and the 11 points: 12 positions.
    struct Counts
    {
        int corners, caps, vertices;
    };
    for (const Counts& c : {Counts{0, 0, 24}, Counts{2, 0, 24 + 2 * 2 * 10}, Counts{0, 3, 24 + 4 * 3 + 8}})
        EXPECT_EQ(CalculateLineStripVertexCount(ring.GetCount() + 1, false, c.corners, c.caps), c.vertices);

    TrailPointStore* store = ring.RetainStore();
    std::vector<Vector3f> positions(ring.GetCount() + 1);
    GatherTrailPositions(*store, ring.GetTail(), ring.GetCount(), Vector3f(5.2f, 0, 0), positions.data());
    EXPECT_EQ(positions[0], Vector3f(5.2f, 0, 0));
    EXPECT_EQ(positions[1], Vector3f(5, 0, 0));
    EXPECT_EQ(positions[11], Vector3f(0, 0, 0));

    // Lifetime 1: at 1.0 the point of time 0 is still live, after it it expires; bounds follow.
    EXPECT_FALSE(ring.RemoveExpiredPoints(1.0f, 1.0f, true, true, true));
    EXPECT_EQ(ring.GetCount(), 11);
    EXPECT_FALSE(ring.RemoveExpiredPoints(1.35f, 1.0f, true, true, true));  // times 0 .. 0.3 go
    EXPECT_EQ(ring.GetCount(), 7);
    ring.UpdateBounds(Vector3f(5, 0, 0));
    EXPECT_EQ(ring.GetBoundsMin(), Vector3f(2, 0, 0));
    EXPECT_EQ(ring.GetBoundsMax(), Vector3f(5, 0, 0));

    // Recording with a job still holding the store: the ring wraps into slot 0 of its own copy,
    // the job's snapshot keeps the first point there.
    for (int i = 6; i <= 9; ++i)
        EXPECT_TRUE(ring.AddPoint(Vector3f(float(i), 0, 0), 1.4f, 0.1f));
    EXPECT_EQ(ring.GetHead(), 3);
    EXPECT_EQ(ring.GetTail(), 4);
    EXPECT_EQ(store->points[0].position, Vector3f(0, 0, 0));
    store->Release();

    // Full with its tail at slot 4: it grows, the oldest moves to slot 0 and the new point to 11.
    EXPECT_TRUE(ring.AddPoint(Vector3f(10, 0, 0), 1.5f, 0.1f));
    EXPECT_EQ(ring.GetCount(), 12);
    EXPECT_EQ(ring.GetTail(), 0);
    EXPECT_EQ(ring.GetOldest().position, Vector3f(2, 0, 0));
    EXPECT_EQ(ring.GetHead(), 11);
    EXPECT_EQ(ring.GetNewest().position, Vector3f(10, 0, 0));
    std::vector<Vector3f> after(13);
    TrailPointStore* own = ring.RetainStore();
    GatherTrailPositions(*own, ring.GetTail(), ring.GetCount(), Vector3f(10, 1, 0), after.data());
    own->Release();
    const float newestFirst[12] = {10, 9, 8, 7, 6, 5, 4.5f, 4, 3.5f, 3, 2.5f, 2};
    for (int k = 1; k <= 12; ++k)
        EXPECT_EQ(after[k], Vector3f(newestFirst[k - 1], 0, 0)) << k;
}

TEST(TrailPoints, AutodestructOnlyWhilePlayingAfterALivePoint)
{
    struct Case
    {
        bool recorded, loadedWithoutAutodestruct, skip, autodestruct, playing, destroys;
    };
    const Case cases[] = {
        {true, false, false, true, true, true},
        {true, false, false, true, false, false},   // not playing
        {true, false, true, true, true, false},     // the per-frame update never destroys
        {true, false, false, false, true, false},   // autodestruct off
        {false, false, false, true, true, false},   // never had a live point
        {true, true, false, true, true, false},     // empty after a load
    };
    for (const Case& c : cases)
    {
        TrailPointRing ring(MemLabel::Test);
        if (c.recorded)
        {
            ring.AddPoint(Vector3f(0, 0, 0), 0.0f, 0.1f);
            ring.RemoveExpiredPoints(0.5f, 1.0f, true, c.autodestruct, c.playing);  // sees it live
            ring.Clear();
        }
        if (c.loadedWithoutAutodestruct)
            ring.OnLoaded(false);
        EXPECT_EQ(ring.RemoveExpiredPoints(10.0f, 1.0f, c.skip, c.autodestruct, c.playing), c.destroys)
            << c.recorded << c.loadedWithoutAutodestruct << c.skip << c.autodestruct << c.playing;
    }
}
