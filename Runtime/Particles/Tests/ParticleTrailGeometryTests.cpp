// Particle trails: strip layout (pairs, the repeated ends, particles without points), u in the
// four texture modes, width from the system scale and the particle size, colour over lifetime and
// over the trail, world-space heads of dead particles, not-a-number points and a short output.
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Particles/ParticleTrailGeometry.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace
{
class ParticleTrailTest : public ParticleTest
{
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        system = MakeSystem();
        particletest::SeedParticles(*system, 3);
        ParticleStore& store = system->GetStore();
        store.trailPoints.Reserve(store.GetCapacity(), 8);
        store.EnableTrails();
        for (size_t i = 0; i < 3; ++i)
        {
            store.positionX[i] = 0.0f;
            store.positionY[i] = 10.0f * static_cast<float>(i);
            store.sizeX[i] = 1.0f;
            store.color[i] = 0xFFFFFFFFu;
            store.agePercent[i] = 50.0f;
            store.trailPoints.SetEmpty(i);
        }
        job.store = &store;
        job.modules = &system->GetModules();
    }

    // Stores points at x = -1, -2, ... (oldest last), the ring starting at slot start.
    void SetPoints(size_t i, size_t count, uint64_t start = 0)
    {
        ParticleTrailRing& ring = system->GetStore().trailPoints;
        const uint64_t C = ring.pointsPerParticle;
        for (size_t j = 0; j < count; ++j)
        {
            // j-th oldest: the farthest from the particle.
            ParticleTrailRing::Point& p = ring.points[i * C + (start + j) % C];
            p.v[0] = -static_cast<float>(count - j);
            p.v[1] = system->GetStore().positionY[i];
            p.v[2] = 0.0f;
            p.v[3] = 0.0f;
        }
        ring.start[i] = start;
        ring.count[i] = count;
        ring.head[i] = (start + count + C - 1) % C;
    }

    std::vector<LineStripVertex> Write(size_t capacity = 1000)
    {
        std::vector<LineStripVertex> out(capacity + 1);
        out[capacity].u = -123.0f;
        const size_t n = WriteParticleTrails(job, out.data(), capacity);
        EXPECT_EQ(out[capacity].u, -123.0f);
        out.resize(n);
        return out;
    }

    ParticleSystem* system = nullptr;
    ParticleTrailJob job;
};

// The first vertex of point k of a trail of F points starting at vertex base.
size_t PointVertex(size_t base, size_t k) { return base + (k == 0 ? 0 : 3 + 2 * (k - 1)); }

TEST_F(ParticleTrailTest, OnePointGivesSixVerticesAndParticlesWithoutPointsTakeNoRoom)
{
    SetPoints(0, 1);
    SetPoints(2, 2, 7);  // wrapping the ring
    EXPECT_EQ(CountParticleTrailVertices(system->GetStore()), 6u + 8u);
    const std::vector<LineStripVertex> v = Write();
    ASSERT_EQ(v.size(), 14u);
    // Particle 0: head at the origin, its point at x = -1; width 1 across y.
    EXPECT_FLOAT_EQ(v[0].x, 0.0f);
    EXPECT_FLOAT_EQ(v[3].x, -1.0f);
    EXPECT_FLOAT_EQ(std::fabs(v[0].y - v[2].y), 1.0f);
    EXPECT_EQ(v[0].v, 1.0f);
    EXPECT_EQ(v[2].v, 0.0f);
    // The repeated first and last vertices join the trails with degenerate triangles.
    EXPECT_EQ(v[0].x, v[1].x);
    EXPECT_EQ(v[0].y, v[1].y);
    EXPECT_EQ(v[4].x, v[5].x);
    EXPECT_EQ(v[4].y, v[5].y);
    // Particle 2 follows directly: its head at y = 20, then x = -1 and -2.
    EXPECT_FLOAT_EQ(v[6].x, 0.0f);
    EXPECT_NEAR(v[6].y, 20.0f, 0.5f + 1e-5f);
    EXPECT_FLOAT_EQ(v[PointVertex(6, 1)].x, -1.0f);
    EXPECT_FLOAT_EQ(v[PointVertex(6, 2)].x, -2.0f);
}

TEST_F(ParticleTrailTest, TextureModesSpreadUByDistanceOrPointNumber)
{
    SetPoints(0, 4);
    struct Case
    {
        int32_t mode;
        float u[5];
    };
    // Points one unit apart: distance and point number agree up to the scale.
    const Case cases[] = {
        {0, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
        {1, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f}},
        {2, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
        {3, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f}},
    };
    for (const Case& c : cases)
    {
        system->GetModules().trail.textureMode = c.mode;
        const std::vector<LineStripVertex> v = Write();
        ASSERT_EQ(v.size(), 12u);
        for (size_t k = 0; k <= 4; ++k)
            EXPECT_NEAR(v[PointVertex(0, k)].u, c.u[k], 1e-5f) << "mode " << c.mode << " point " << k;
    }
    // Uneven spacing: mode 0 follows distance, mode 2 point numbers.
    system->GetStore().trailPoints.points[0].v[0] = -10.0f;  // the oldest point far away
    system->GetModules().trail.textureMode = 0;
    EXPECT_NEAR(Write()[PointVertex(0, 3)].u, 3.0f / 10.0f, 1e-5f);
    system->GetModules().trail.textureMode = 2;
    EXPECT_NEAR(Write()[PointVertex(0, 3)].u, 0.75f, 1e-5f);
}

TEST_F(ParticleTrailTest, WidthFollowsTheSystemScaleAndTheParticleSize)
{
    SetPoints(0, 1);
    struct Case
    {
        Vector3f scale;
        float size;
        bool sizeAffectsWidth;
        float fullWidth;
    };
    const Case cases[] = {
        {{1, 1, 1}, 1.0f, true, 1.0f},
        {{2, 2, 2}, 1.0f, true, 2.0f},
        {{1, 1, 8}, 1.0f, true, 2.0f},
        {{1, 1, 1}, 3.0f, true, 3.0f},
        {{1, 1, 1}, 3.0f, false, 1.0f},
        {{-2, 2, 2}, 1.0f, true, 2.0f},
    };
    for (const Case& c : cases)
    {
        job.systemScale = c.scale;
        job.sizeAffectsWidth = c.sizeAffectsWidth;
        system->GetStore().sizeX[0] = c.size;
        const std::vector<LineStripVertex> v = Write();
        ASSERT_EQ(v.size(), 6u);
        EXPECT_NEAR(std::fabs(v[0].y - v[2].y), c.fullWidth, 1e-4f) << c.scale.x << " " << c.scale.z << " " << c.size;
    }
}

TEST_F(ParticleTrailTest, ColourOverLifetimeTintsTheParticleAndColourOverTrailTintsThat)
{
    SetPoints(0, 2);
    TrailModule& trail = system->GetModules().trail;
    trail.colorOverLifetime.maxColor = ColorRGBAf(0.5f, 1.0f, 0.0f, 1.0f);  // bytes 128, 255, 0, 255
    system->GetStore().color[0] = 0x80FF4020u;
    struct Case
    {
        bool inherit;
        ColorRGBA32 expected;
    };
    // Without inheriting: white x (g + 1) >> 8 = g. With: (c x (g + 1)) >> 8, then the trail's
    // white colour over the trail leaves it.
    const Case cases[] = {
        {false, ColorRGBA32(128, 255, 0, 255)},
        {true, ColorRGBA32((0x20 * 129) >> 8, 0x40, 0, 0x80)},
    };
    for (const Case& c : cases)
    {
        job.inheritParticleColor = c.inherit;
        const std::vector<LineStripVertex> v = Write();
        for (const LineStripVertex& x : v)
            EXPECT_EQ(x.color, c.expected) << c.inherit;
    }
    // Colour over the trail from white to black by distance: the oldest point is black.
    trail.colorOverTrail.SetMode(1);
    const Gradient::ColorKey keys[2] = {{ColorRGBAf(1, 1, 1, 1), 0.0f}, {ColorRGBAf(0, 0, 0, 1), 1.0f}};
    trail.colorOverTrail.GetOrCreateMaxGradient().SetColorKeys(keys, 2);
    job.inheritParticleColor = false;
    const std::vector<LineStripVertex> v = Write();
    EXPECT_EQ(v[0].color.g, 255);
    EXPECT_EQ(v[PointVertex(0, 2)].color.g, 0);
    EXPECT_EQ(v[PointVertex(0, 1)].color.g, 128);
}

TEST_F(ParticleTrailTest, WorldSpaceHeadsOfDeadParticlesStopAtTheNewestPoint)
{
    SetPoints(0, 2);
    job.worldSpaceTrails = true;
    job.localToWorldMatrix.SetTranslate(Vector3f(0.5f, 0, 0));
    EXPECT_FLOAT_EQ(Write()[0].x, 0.5f);
    system->GetStore().agePercent[0] = 101.0f;
    EXPECT_FLOAT_EQ(Write()[0].x, -1.0f);
}

TEST_F(ParticleTrailTest, NotANumberPointsAndAShortOutputStayDefined)
{
    SetPoints(0, 3);
    SetPoints(1, 1);
    system->GetStore().trailPoints.points[8].v[1] = std::numeric_limits<float>::quiet_NaN();  // particle 1's point
    system->GetStore().sizeX[1] = std::numeric_limits<float>::quiet_NaN();
    const std::vector<LineStripVertex> v = Write();
    ASSERT_EQ(v.size(), 10u + 6u);
    for (const LineStripVertex& x : v)
        EXPECT_TRUE(std::isfinite(x.x + x.y + x.z + x.u + x.v));
    // Room for the first trail only: the second is left out, nothing written past the room.
    EXPECT_EQ(Write(12).size(), 10u);
    EXPECT_EQ(Write(9).size(), 0u);
}
}  // namespace

namespace
{
// A trail of a million points: one strip of 2 x (10^6 + 2) vertices, every one defined, and a
// count past the ring (a damaged count) read as the ring's capacity.
TEST_F(ParticleTrailTest, AMillionPointTrailIsWrittenWhole)
{
    ParticleStore& store = system->GetStore();
    constexpr size_t kPoints = 1000000;
    store.trailPoints.Reserve(store.GetCapacity(), kPoints);
    for (size_t i = 0; i < 3; ++i)
        store.trailPoints.SetEmpty(i);
    ParticleTrailRing& ring = store.trailPoints;
    for (size_t j = 0; j < kPoints; ++j)
    {
        ParticleTrailRing::Point& p = ring.points[j];
        p.v[0] = -0.001f * static_cast<float>(kPoints - j);
        p.v[1] = 0.0f;
        p.v[2] = 0.0f;
    }
    ring.count[0] = kPoints + 50;  // past the ring
    EXPECT_EQ(CountParticleTrailVertices(store), 2 * (kPoints + 2));
    std::vector<LineStripVertex> out(2 * (kPoints + 2));
    ASSERT_EQ(WriteParticleTrails(job, out.data(), out.size()), out.size());
    EXPECT_NEAR(out.back().x, -1000.0f, 1e-3f);  // the oldest point
    EXPECT_NEAR(out[out.size() / 2].u, 0.5f, 1e-3f);
}
}  // namespace
