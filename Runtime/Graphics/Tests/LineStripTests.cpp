// Line strips: the reserved vertex count against what the builder writes over every mix of point
// count, loop, corners, caps, alignment and texture mode (with guard vertices after the chunk),
// the plain two-point and collinear bands, the join cap on sharp turns, coincident points, and the
// shared line parameters' copy on write and older-data conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Graphics/LineGeometryJobs.h"
#include "Runtime/Graphics/LineParameters.h"
#include "Runtime/Graphics/LineStripGeometry.h"
#include "Runtime/Graphics/TrailPoints.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"

namespace
{
// Outcome of one build. The vertices are cut to the reserved count, not to the written one, so a
// builder that writes too few or too many still shows up when the two are compared.
struct Built
{
    std::vector<LineStripVertex> vertices;
    // Distance in vertices that BuildLineStrip moved its cursor; the cursor is passed by reference
    // and ends one past the last vertex written.
    ptrdiff_t written = 0;
    bool guardIntact = true;
};

// Vertices allocated past the reserved range. An overrun lands in them as long as it is at most
// eight vertices long, so it is reported rather than corrupting the heap.
constexpr int kGuard = 8;

// Builds one strip the way a caller does: reserve by the count function, then let the builder
// advance a cursor through the memory. Point count, loop flag, corners and caps must be the same
// for both calls, because the reservation only holds for the arguments it was made with.
Built Build(const LineParameters& params, const std::vector<Vector3f>& points, bool loop,
            const Matrix4x4f& toAlignment = Matrix4x4f::identity)
{
    const int reserved = CalculateLineStripVertexCount(static_cast<int>(points.size()), loop,
                                                       params.numCornerVertices, params.numCapVertices);
    std::vector<LineStripVertex> memory(reserved + kGuard);
    // The fill serves two checks. Guard bytes must still be 0xCD afterwards, and a reserved vertex
    // that was skipped keeps a v of about -4.3e8, which is finite but fails the 0 to 1 range test.
    std::memset(memory.data(), 0xCD, memory.size() * sizeof(LineStripVertex));
    LineStripVertex* cursor = memory.data();
    BuildLineStrip(cursor, params, toAlignment, Matrix4x4f::identity, points.data(),
                   static_cast<int>(points.size()), loop);
    Built b;
    b.written = cursor - memory.data();
    const uint8_t* guard = reinterpret_cast<const uint8_t*>(memory.data() + reserved);
    // Compared byte by byte, so a write to even one field of a guard vertex is noticed. This has
    // to happen before the resize below, which ends the lifetime of the guard vertices.
    for (size_t i = 0; i < kGuard * sizeof(LineStripVertex); ++i)
        b.guardIntact = b.guardIntact && guard[i] == 0xCD;
    memory.resize(reserved);
    b.vertices = memory;
    return b;
}

// Owns the one reference a new record starts with and releases it on scope exit, also when an
// ASSERT returns early from a test. Pass the record on by reference or pointer; a copied holder
// would release the same reference twice. Work that gives back a reference of its own needs a
// Retain first.
struct ParamsHolder
{
    LineParameters* p = VEXRA_NEW(LineParameters, MemLabel::Test)(MemLabel::Test);
    ~ParamsHolder() { p->Release(); }
};
}

// Runs 3 x 2 x 3 x 2 x 2 x 4 = 288 mixes. The count function and the builder work out the number
// of vertices separately, so a change to corners, caps or loops in one of them must be matched in
// the other, and this is where a mismatch shows.
TEST(LineStrip, EveryMixWritesExactlyTheReservedVertices)
{
    // A zig-zag in front of the camera (negative z, as camera space has it) with a repeated point.
    const std::vector<Vector3f> all = {{0, 0, -5}, {1, 1, -5}, {2, 0, -5}, {2, 0, -5}, {3, 2, -6}, {4, -1, -5}, {5, 0, -4}};
    // Each count takes a prefix of the points: 2 and 3 are clean bends, and only 7 reaches the
    // repeated point and the changes in depth.
    for (int n : {2, 3, 7})
        for (bool loop : {false, true})
            for (int corners : {0, 1, 4})
                for (int caps : {0, 2})
                    for (int alignment : {0, 1})
                        for (int mode : {0, 1, 2, 3})
                        {
                            // A fresh record for each mix, so no setting carries over from the one
                            // before.
                            ParamsHolder h;
                            h.p->numCornerVertices = corners;
                            h.p->numCapVertices = caps;
                            h.p->alignment = alignment;
                            h.p->textureMode = mode;
                            const std::vector<Vector3f> points(all.begin(), all.begin() + n);
                            const Built b = Build(*h.p, points, loop);
                            // Names the mix in every failure message, since the loops would
                            // otherwise hide which of them failed.
                            const std::string where = "n " + std::to_string(n) + " loop " + std::to_string(loop) +
                                                      " corners " + std::to_string(corners) + " caps " +
                                                      std::to_string(caps) + " alignment " + std::to_string(alignment) +
                                                      " mode " + std::to_string(mode);
                            // Stops the test here on a mismatch, because the checks below would
                            // then read vertices the builder never filled.
                            ASSERT_EQ(b.written, static_cast<ptrdiff_t>(b.vertices.size())) << where;
                            EXPECT_TRUE(b.guardIntact) << where;
                            for (const LineStripVertex& v : b.vertices)
                            {
                                ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << where;
                                // u has no fixed range, as it may be a distance or a count
                                // depending on the mode, so it only has to be finite; v stays
                                // between the two edges of the band.
                                ASSERT_TRUE(std::isfinite(v.u) && v.v >= 0.0f && v.v <= 1.0f) << where;
                            }
                            // Modes 0 and 2 run u from 0 to 1 (caps repeat their point's u).
                            if (mode == 0 || mode == 2)
                            {
                                EXPECT_FLOAT_EQ(b.vertices.front().u, 0.0f) << where;
                                EXPECT_FLOAT_EQ(b.vertices.back().u, 1.0f) << where;
                            }
                            if (mode == 3)
                            {
                                // The last u equals the number of segments: with n = 7 it is 6 for
                                // an open strip and 7 for a loop, whose closing segment counts
                                // too. The empty segment between the repeated points is counted
                                // here as well.
                                EXPECT_FLOAT_EQ(b.vertices.back().u, loop ? n : n - 1) << where;
                            }
                        }
}

// Checks exact positions on shapes small enough to work out by hand. One record serves all the
// sections in turn, so a setting changed in one stays for the next; the order matters, and the
// texture mode is set back before the closed strip.
TEST(LineStrip, PlainBandsJoinsAndCoincidentPoints)
{
    ParamsHolder h;
    h.p->alignment = 1;  // flat in x-y: the normal of a segment along +x is (0, 1)

    // Two points: four vertices, both pairs on the same normal, v 1 then 0.
    Built two = Build(*h.p, {{0, 0, 0}, {2, 0, 0}}, false);
    ASSERT_EQ(two.vertices.size(), 4u);
    // Width 1 gives a half width of 0.5. Each point yields two neighbouring vertices, first the
    // one on the negative side of the normal and then the positive one, so point k owns vertices
    // 2k and 2k + 1 as long as there are no corners or caps.
    const float expectedY[4] = {-0.5f, 0.5f, -0.5f, 0.5f};
    const float expectedX[4] = {0, 0, 2, 2};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(two.vertices[i].x, expectedX[i], 1e-5f) << i;
        EXPECT_NEAR(two.vertices[i].y, expectedY[i], 1e-5f) << i;
        EXPECT_EQ(two.vertices[i].v, i % 2 == 0 ? 1.0f : 0.0f) << i;
        EXPECT_EQ(two.vertices[i].color, ColorRGBA32(255, 255, 255, 255));
    }

    // Collinear: the middle pair sits at the plain half width (no spike).
    Built straight = Build(*h.p, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, false);
    // Vertices 2 and 3 are the middle point's pair. Only the distance from the line matters here,
    // hence the absolute value.
    EXPECT_NEAR(std::fabs(straight.vertices[2].y), 0.5f, 1e-5f);
    EXPECT_NEAR(std::fabs(straight.vertices[3].y), 0.5f, 1e-5f);

    // A hairpin: the join never reaches past four half widths.
    Built sharp = Build(*h.p, {{0, 0, 0}, {10, 0, 0}, {0, 0.05f, 0}}, false);
    // The pair at the turn, point (10, 0, 0). The two segments are about 0.005 radians apart, so
    // an uncapped mitre would reach 0.5 / sin(0.0025), roughly 200 units.
    for (int i : {2, 3})
    {
        const float dx = sharp.vertices[i].x - 10.0f, dy = sharp.vertices[i].y;
        // Four half widths are 2 units; the small extra allows for float rounding.
        EXPECT_LE(std::sqrt(dx * dx + dy * dy), 4.0f * 0.5f + 1e-4f) << i;
    }

    // Coincident points: finite, and t (u in mode 0) does not advance over the empty segment.
    Built repeated = Build(*h.p, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}}, false);
    for (const LineStripVertex& v : repeated.vertices)
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    // The lengths are 1, 0 and 1, total 2, so the second and third points both sit at 1 / 2.
    // Vertices 2 and 4 are the first of their two pairs.
    EXPECT_FLOAT_EQ(repeated.vertices[2].u, 0.5f);
    EXPECT_FLOAT_EQ(repeated.vertices[4].u, 0.5f);

    // Texture mode 1 gives alignment-space distance; colours follow the gradient.
    h.p->textureMode = 1;
    // Red at the start and blue at the end. The keys are placed on the 0 to 1 range of the strip,
    // although u in this mode runs up to 7.
    const Gradient::ColorKey keys[2] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
    h.p->colorGradient.SetColorKeys(keys, 2);
    Built tiled = Build(*h.p, {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, false);
    // Distances add up along the path: 3 after the first segment, 3 + 4 = 7 after the second.
    EXPECT_FLOAT_EQ(tiled.vertices[2].u, 3.0f);
    EXPECT_FLOAT_EQ(tiled.vertices[5].u, 7.0f);
    EXPECT_EQ(tiled.vertices[0].color, ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(tiled.vertices[5].color, ColorRGBA32(0, 0, 255, 255));

    // Closed: n + 1 points, the first twice, t from 0 to 1, no caps.
    h.p->textureMode = 0;
    // Set on purpose although the strip is closed: the size of 8 below, (3 + 1) x 2, shows that a
    // loop adds no cap vertices.
    h.p->numCapVertices = 3;
    Built closed = Build(*h.p, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true);
    ASSERT_EQ(closed.vertices.size(), 8u);
    EXPECT_FLOAT_EQ(closed.vertices[0].u, 0.0f);
    EXPECT_FLOAT_EQ(closed.vertices[7].u, 1.0f);
    // Vertex 0 and vertex 6 start the first and last pairs, which both belong to the first point.
    // They must coincide, or the loop would show a gap at its seam; only their u differs, 0
    // against 1.
    EXPECT_NEAR(closed.vertices[0].x, closed.vertices[6].x, 1e-5f);
    EXPECT_NEAR(closed.vertices[0].y, closed.vertices[6].y, 1e-5f);
}

// Unshare is called before writing to a record that others may hold. A sole holder gets the same
// record back, while a shared one is copied and the caller's reference moves to the copy, so the
// caller must go on with the returned pointer.
TEST(LineParameters, UnshareCopiesOnlySharedRecords)
{
    LineParameters* a = VEXRA_NEW(LineParameters, MemLabel::Test)(MemLabel::Test);
    EXPECT_EQ(LineParameters::Unshare(a), a);

    a->Retain();  // a second holder
    LineParameters* first = a;
    LineParameters* copy = LineParameters::Unshare(a);
    ASSERT_NE(copy, first);
    // Two references on one record have become one on each: Unshare dropped the caller's reference
    // from the original, leaving the second holder's.
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_EQ(first->GetRefCount(), 1);
    // Writes to the copy must not reach the original. The curve starts with one key, so counts of
    // 2 and 1 show that the keys are copied too and not shared.
    copy->widthMultiplier = 3.0f;
    copy->widthCurve.AddKey(AnimationCurve::Key(1.0f, 0.25f));
    EXPECT_EQ(first->widthMultiplier, 1.0f);
    EXPECT_EQ(first->widthCurve.GetKeyCount(), 1);
    EXPECT_EQ(copy->widthCurve.GetKeyCount(), 2);
    EXPECT_EQ(copy->colorGradient, first->colorGradient);
    // Each record is down to a single reference, so one Release each balances the allocation and
    // the Retain.
    copy->Release();
    first->Release();
}

// Older data stored a start and an end width with two byte colours. In these cases the multiplier
// becomes the largest of start, end and 1, and each curve key is its width divided by that: 3 and
// 6 give multiplier 6 with keys 0.5 and 1, while 0.5 and 0.25 keep multiplier 1 and stay as they
// are.
TEST(LineParameters, Version1WidthsAndColoursConvert)
{
    struct Case
    {
        // The first two are the stored widths, the other three the expected results.
        float start, end, multiplier, key0, key1;
    };
    const Case cases[] = {{0.5f, 0.25f, 1.0f, 0.5f, 0.25f}, {3.0f, 6.0f, 6.0f, 0.5f, 1.0f}, {2.0f, 2.0f, 2.0f, 1.0f, 1.0f}};
    for (const Case& c : cases)
    {
        ParamsHolder h;
        h.p->ConvertVersion1(c.start, c.end, ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 255, 128));
        EXPECT_FLOAT_EQ(h.p->widthMultiplier, c.multiplier) << c.start;
        ASSERT_EQ(h.p->widthCurve.GetKeyCount(), 2);
        EXPECT_FLOAT_EQ(h.p->widthCurve.GetKey(0).value, c.key0);
        EXPECT_FLOAT_EQ(h.p->widthCurve.GetKey(1).value, c.key1);
        EXPECT_EQ(h.p->colorGradient.GetKey(0), ColorRGBAf(1, 0, 0, 1));
        // Byte channels are divided by 255, so an alpha of 128 becomes about 0.502 and not exactly
        // one half.
        EXPECT_EQ(h.p->colorGradient.GetKey(1), ColorRGBAf(0, 0, 1, 128 / 255.0f));
    }
}

// Lines built by the geometry jobs into one dynamic-vertex-buffer chunk equal the same lines built
// on this thread, each at its own offset, and the jobs' references are given back.
TEST(LineStrip, JobBuiltLinesEqualASingleThreadBuild)
{
    // Created before the inner block and destroyed after it, so the device and the trail ring go
    // away while the queue still exists.
    CreateJobQueue(3);
    {
        SpyGfxDevice device;
        constexpr int kLines = 24;
        std::vector<Vector3f> points;
        for (int i = 0; i < 9; ++i)
            points.push_back(Vector3f(float(i), float((i * 7) % 3), -4.0f - i));
        // Sized up front and never grown afterwards, because the scheduler is handed raw pointers
        // into the items and tasks.
        std::vector<LineParameters*> params(kLines);
        std::vector<LineGeometryItem> items(kLines);
        std::vector<DynamicVBOGeometryJobTask> tasks(kLines);
        for (int i = 0; i < kLines; ++i)
        {
            params[i] = VEXRA_NEW(LineParameters, MemLabel::Test)(MemLabel::Test);
            params[i]->numCornerVertices = i % 3;
            params[i]->numCapVertices = (i / 3) % 2 * 2;
            params[i]->alignment = (i / 6) % 2;
            params[i]->textureMode = i % 4;
            params[i]->Retain();  // the jobs' reference
            // Point counts run from 2 to 9, the full length of the shared point array, and every
            // fifth line is a loop.
            items[i] = LineGeometryItem{params[i], nullptr, points.data(), 2 + i % 8, i % 5 == 0,
                                        Matrix4x4f::identity, Matrix4x4f::identity, 0};
            // A different height for each line, so a strip written at another line's offset cannot
            // pass the comparison by having the same vertices.
            items[i].alignmentToWorld.SetTranslate(Vector3f(0, float(i), 0));
        }
        // The last line is a trail: its job gathers the head and the live points newest first.
        TrailPointRing ring(MemLabel::Test);
        for (int i = 0; i < 6; ++i)
            ring.AddPoint(points[i], 0.1f * i, 0.1f);
        ring.RemoveExpiredPoints(1.15f, 1.0f, true, false, false);  // the first two go
        // Takes the extra reference on the store that the job gives back when it is done; the ring
        // keeps its own, which is the single one left at the end.
        items.back().trail = ring.RetainStore();
        items.back().pointsOwner = const_cast<TrailPointStore*>(items.back().trail);
        items.back().trailTail = ring.GetTail();
        items.back().trailHead = Vector3f(9, 9, -4);
        // Four live points are left of the six, and the head adds one: 5.
        items.back().pointCount = ring.GetCount() + 1;
        items.back().loop = true;  // ignored for trails
        std::vector<Vector3f> trailPositions(ring.GetCount() + 1);
        // Gathered on this thread with the same tail, count and head as the item holds, so the
        // single build below sees the same positions in the same order.
        GatherTrailPositions(*items.back().trail, ring.GetTail(), ring.GetCount(), items.back().trailHead,
                             trailPositions.data());

        DynamicVBOChunkHandle chunk;
        ScheduleLineGeometryJobs(device, items.data(), tasks.data(), kLines, &chunk);
        ASSERT_TRUE(chunk.IsValid());
        // Has to come before anything is read: it is the only call between scheduling and the
        // checks, which rely on finished vertices and returned references.
        device.ReleaseSharedGeometryJobChunk();
        const uint8_t* base = static_cast<const uint8_t*>(chunk.vertexData);
        for (int i = 0; i < kLines; ++i)
        {
            EXPECT_EQ(params[i]->GetRefCount(), 1) << i;
            const bool trail = items[i].trail != nullptr;
            const bool loop = items[i].loop && !trail;
            const int count = CalculateLineStripVertexCount(items[i].pointCount, loop, params[i]->numCornerVertices,
                                                            params[i]->numCapVertices);
            // Checked before the memory comparison, which reads this many vertices from the chunk.
            ASSERT_EQ(tasks[i].vertexCount, static_cast<uint32_t>(count));
            std::vector<LineStripVertex> single(count);
            LineStripVertex* cursor = single.data();
            BuildLineStrip(cursor, *params[i], items[i].pointToAlignment, items[i].alignmentToWorld,
                           trail ? trailPositions.data() : points.data(), items[i].pointCount, loop);
            // Bitwise equality, with no tolerance: the jobs must do the same arithmetic on the
            // same input. The offset is in bytes from the start of the chunk and was filled in by
            // the scheduler.
            EXPECT_EQ(std::memcmp(base + items[i].vertexByteOffset, single.data(), count * sizeof(LineStripVertex)), 0)
                << i;
            params[i]->Release();
        }
        EXPECT_EQ(items.back().trail->GetRefCount(), 1);  // the job's reference was given back
    }
    DestroyJobQueue();
}

// Counts from stored data (millions of points, unclamped corner and cap counts) do not wrap: a
// count past what a chunk can hold comes out as the largest count, which no chunk is granted.
TEST(LineStrip, HugeCountsSaturateInsteadOfWrapping)
{
    struct Case
    {
        int32_t points, corners, caps;
    };
    // Each case is past 32 bits in its own way. Two vertices for each of 0x7FFFFFF0 points would
    // wrap to -32, for instance. The case with the huge cap count is only large when open; as a
    // loop it ignores caps and comes to 8.
    for (const Case c : {Case{20000000, 90, 0}, Case{3, 0, 0x40000000}, Case{0x7FFFFFF0, 0, 0}, Case{0x7FFFFFFF, 1 << 30, 1 << 30}})
        for (bool loop : {false, true})
        {
            const int32_t count = CalculateLineStripVertexCount(c.points, loop, c.corners, c.caps);
            EXPECT_GT(count, 0) << c.points << " " << c.corners << " " << c.caps << " " << loop;
        }
    // 20 million points with 90 corner vertices need about 3.6 billion vertices, above the
    // 2147483647 an int32 can hold.
    EXPECT_EQ(CalculateLineStripVertexCount(20000000, false, 90, 0), 0x7FFFFFFF);
    // An ordinary count stays exact: 8 pairs, since the first point is repeated, plus 4 corner
    // pairs at each of the 7 points, 72 in all. The 2 cap vertices add nothing to a loop.
    EXPECT_EQ(CalculateLineStripVertexCount(7, true, 4, 2), 2 * 8 + 2 * 4 * 7);

    // In one batch with ordinary lines such a strip is left out and the others are built: its
    // points (claimed, not there) are never read.
    CreateJobQueue(2);
    {
        SpyGfxDevice device;
        ParamsHolder plain, huge;
        huge.p->numCornerVertices = 90;
        const std::vector<Vector3f> points = {{0, 0, -5}, {1, 1, -5}, {2, 0, -5}};
        LineGeometryItem items[3];
        for (int i = 0; i < 3; ++i)
        {
            // The oversized strip goes in the middle, so the line after it shows whether the
            // offsets skip it correctly.
            LineParameters* p = i == 1 ? huge.p : plain.p;
            p->Retain();
            items[i] = LineGeometryItem{p, nullptr, points.data(), i == 1 ? 20000000 : 3, false, Matrix4x4f::identity,
                                        Matrix4x4f::identity, 0};
        }
        DynamicVBOGeometryJobTask tasks[3];
        DynamicVBOChunkHandle chunk;
        ScheduleLineGeometryJobs(device, items, tasks, 3, &chunk);
        device.ReleaseSharedGeometryJobChunk();
        ASSERT_TRUE(chunk.IsValid());
        EXPECT_EQ(tasks[1].vertexCount, 0u);
        // Directly behind the first line's 3 x 2 vertices: the strip left out takes up no room in
        // the chunk.
        EXPECT_EQ(items[2].vertexByteOffset, 6 * sizeof(LineStripVertex));
        std::vector<LineStripVertex> expected(6);
        LineStripVertex* cursor = expected.data();
        BuildLineStrip(cursor, *plain.p, Matrix4x4f::identity, Matrix4x4f::identity, points.data(), 3, false);
        EXPECT_EQ(std::memcmp(static_cast<const uint8_t*>(chunk.vertexData) + items[2].vertexByteOffset, expected.data(),
                              expected.size() * sizeof(LineStripVertex)),
                  0);
    }
    DestroyJobQueue();
}

// Many lines share one parameter record with a curved width: the jobs only read it, so every
// job's strip equals the same strip built alone, however the jobs interleave.
TEST(LineStrip, JobsSharingOneRecordWithACurvedWidthEqualASingleBuild)
{
    CreateJobQueue(4);
    {
        SpyGfxDevice device;
        constexpr int kLines = 400, kPoints = 40;
        ParamsHolder shared;
        // Drops the default key first, so the curve is exactly six keys from 0 to 1, alternating
        // between 0.25 and 1. The width then changes along the whole strip, and each job has to
        // evaluate the curve many times.
        shared.p->widthCurve.RemoveKeys(0, shared.p->widthCurve.GetKeyCount());
        for (int k = 0; k < 6; ++k)
            shared.p->widthCurve.AddKey(AnimationCurve::Key(0.2f * k, 0.25f + 0.75f * float(k % 2)));
        std::vector<Vector3f> points;
        // x starts again every 40 points, but the sine runs on over all 16000, so the lines differ
        // from each other.
        for (int i = 0; i < kLines * kPoints; ++i)
            points.push_back(Vector3f(0.1f * (i % kPoints), std::sin(0.37f * i), -5.0f));
        std::vector<std::vector<LineStripVertex>> expected(kLines);
        for (int i = 0; i < kLines; ++i)
        {
            // Each line starts at another place along the curve.
            const int n = 2 + (i * 7) % (kPoints - 1);
            // Point counts run from 2 to 40. The items below repeat the same formula, and both
            // must stay alike, because the comparison uses the sizes set here.
            expected[i].resize(CalculateLineStripVertexCount(n, false, 0, 0));
            LineStripVertex* cursor = expected[i].data();
            BuildLineStrip(cursor, *shared.p, Matrix4x4f::identity, Matrix4x4f::identity, points.data() + i * kPoints, n,
                           false);
        }
        // Several rounds give the jobs the chance to interleave differently over the same record.
        for (int round = 0; round < 4; ++round)
        {
            std::vector<LineGeometryItem> items(kLines);
            std::vector<DynamicVBOGeometryJobTask> tasks(kLines);
            // One reference for each item, taken in a single step; each job gives one back.
            shared.p->RetainMany(kLines);
            for (int i = 0; i < kLines; ++i)
                items[i] = LineGeometryItem{shared.p, nullptr, points.data() + i * kPoints, 2 + (i * 7) % (kPoints - 1),
                                            false, Matrix4x4f::identity, Matrix4x4f::identity, 0};
            DynamicVBOChunkHandle chunk;
            ScheduleLineGeometryJobs(device, items.data(), tasks.data(), kLines, &chunk);
            device.ReleaseSharedGeometryJobChunk();
            ASSERT_TRUE(chunk.IsValid());
            // Differences are counted and reported once per round instead of once for each of the
            // 400 lines.
            int differing = 0;
            for (int i = 0; i < kLines; ++i)
                differing += std::memcmp(static_cast<const uint8_t*>(chunk.vertexData) + items[i].vertexByteOffset,
                                         expected[i].data(), expected[i].size() * sizeof(LineStripVertex)) != 0;
            EXPECT_EQ(differing, 0) << "round " << round;
            // Done after the comparison, so this round's vertices are still in place while they
            // are read.
            device.GetDynamicVBO().ResetFrame(round + 1);
        }
    }
    DestroyJobQueue();
}

// Writes a record to memory and reads it into a new one. The values differ from each other, and
// the width multiplier and curve also differ from a new record's, so a field that is skipped or
// swapped with another does not pass unnoticed.
TEST(LineParameters, StreamRoundTripKeepsEveryField)
{
    ParamsHolder original;
    original.p->widthMultiplier = 2.5f;
    original.p->widthCurve.AddKey(AnimationCurve::Key(1.0f, 0.25f));
    const Gradient::ColorKey keys[2] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 1, 0, 1), 1.0f}};
    original.p->colorGradient.SetColorKeys(keys, 2);
    original.p->numCornerVertices = 3;
    original.p->numCapVertices = 4;
    original.p->alignment = 1;
    original.p->textureMode = 2;

    dynamic_array<uint8_t> bytes(MemLabel::Test);
    MemoryCacheWriter writerCache(bytes);
    StreamedBinaryWrite writer;
    writer.Init(kNoTransferOptions);
    writer.SetCacheWriter(writerCache);
    writer.Transfer(*original.p, "Base");
    // Finishes the write before the byte array is used as input; the size handed to the reader is
    // taken after this.
    ASSERT_TRUE(writer.CompleteWriting());

    ParamsHolder copy;
    MemoryCacheReader readerCache(bytes);
    StreamedBinaryRead reader;
    reader.Init(kNoTransferOptions, MemLabel::Test);
    reader.InitRead(readerCache, 0, bytes.size());
    reader.Transfer(*copy.p, "Base");
    // The reader must stop exactly at the end of what was written: fewer bytes would mean a field
    // was left unread, more that the two sides disagree on the layout.
    EXPECT_EQ(reader.EndReading(), bytes.size());
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_EQ(copy.p->widthMultiplier, 2.5f);
    ASSERT_EQ(copy.p->widthCurve.GetKeyCount(), 2);
    EXPECT_EQ(copy.p->widthCurve.GetKey(1).value, 0.25f);
    EXPECT_EQ(copy.p->colorGradient, original.p->colorGradient);
    EXPECT_EQ(copy.p->numCornerVertices, 3);
    EXPECT_EQ(copy.p->numCapVertices, 4);
    EXPECT_EQ(copy.p->alignment, 1);
    EXPECT_EQ(copy.p->textureMode, 2);
}
