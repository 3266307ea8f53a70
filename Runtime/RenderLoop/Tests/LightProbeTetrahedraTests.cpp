// The light-probe cell search: a jittered grid of probes cut into tetrahedra, walked from every
// start and compared with a search over all cells, points outside the hull, and the load check
// of stored cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/RenderLoop/LightProbeTetrahedra.h"

namespace
{
// n x n x n probes one unit apart (the inner ones moved by up to 0.15), each cube cut into the six
// tetrahedra around its main diagonal, so neighbouring cubes share their faces' triangles.
struct ProbeGrid
{
    std::vector<Vector3f> positions;
    dynamic_array<LightProbeTetrahedron> cells;
    dynamic_array<Vector3f> normals;
    int32_t innerCount = 0;
    LightProbeDrawData data;

    explicit ProbeGrid(int32_t n)
    {
        Rand rand(7);
        auto index = [n](int32_t x, int32_t y, int32_t z) { return x + n * (y + n * z); };
        for (int32_t z = 0; z < n; ++z)
            for (int32_t y = 0; y < n; ++y)
                for (int32_t x = 0; x < n; ++x)
                {
                    Vector3f p(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
                    const bool inner = x > 0 && y > 0 && z > 0 && x < n - 1 && y < n - 1 && z < n - 1;
                    if (inner)
                        p += Vector3f(rand.GetRange(-0.15f, 0.15f), rand.GetRange(-0.15f, 0.15f), rand.GetRange(-0.15f, 0.15f));
                    positions.push_back(p);
                }
        static const int32_t kAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        std::vector<int32_t> tetrahedra;
        for (int32_t z = 0; z + 1 < n; ++z)
            for (int32_t y = 0; y + 1 < n; ++y)
                for (int32_t x = 0; x + 1 < n; ++x)
                    for (const auto& axes : kAxes)
                    {
                        int32_t c[3] = {x, y, z};
                        tetrahedra.push_back(index(c[0], c[1], c[2]));
                        for (int32_t step = 0; step < 3; ++step)
                        {
                            ++c[axes[step]];
                            tetrahedra.push_back(index(c[0], c[1], c[2]));
                        }
                    }
        innerCount = int32_t(tetrahedra.size() / 4);
        EXPECT_TRUE(BuildLightProbeCells(positions.data(), int32_t(positions.size()), tetrahedra.data(), innerCount, cells, normals));
        data.positions = positions.data();
        data.hullNormals = normals.data();
        data.probeCount = int32_t(positions.size());
        data.tetrahedra = cells.data();
        data.tetrahedronCount = int32_t(cells.size());
    }

    // Per-probe weights of a cell's result (an outer cell's fourth weight belongs to no probe).
    std::vector<float> ProbeWeights(int32_t cell, const float (&w)[4]) const
    {
        std::vector<float> out(positions.size(), 0.0f);
        for (int32_t v = 0; v < cells[cell].GetProbeCount(); ++v)
            out[size_t(cells[cell].probes[v])] += w[v];
        return out;
    }

    // The search over all cells: the first whose weights are all non-negative, -1 for none.
    int32_t BruteForce(const Vector3f& p, float (&w)[4]) const
    {
        for (int32_t k = 0; k < data.tetrahedronCount; ++k)
        {
            float t;
            ComputeLightProbeCellWeights(data, k, p, w, t);
            if (std::all_of(w, w + 4, [](float v) { return v >= 0.0f; }))
                return k;
        }
        return -1;
    }
};

void ExpectSameWeights(const ProbeGrid& grid, int32_t cellA, const float (&a)[4], int32_t cellB, const float (&b)[4],
                       const Vector3f& p)
{
    const std::vector<float> wa = grid.ProbeWeights(cellA, a), wb = grid.ProbeWeights(cellB, b);
    for (size_t i = 0; i < wa.size(); ++i)
        ASSERT_NEAR(wa[i], wb[i], 2e-3f) << "probe " << i << " at (" << p.x << ", " << p.y << ", " << p.z << "), cells "
                                         << cellA << " and " << cellB;
}
}  // namespace

TEST(LightProbeTetrahedraTest, BuildsClosedMeshWithOuterCellsWoundOutwards)
{
    const ProbeGrid grid(3);
    ASSERT_EQ(grid.innerCount, 48);
    // Each of the six sides of the box is two squares of two triangles each, four triangles a square.
    ASSERT_EQ(grid.data.tetrahedronCount - grid.innerCount, 6 * 4 * 2);
    EXPECT_TRUE(ValidateLightProbeCells(grid.cells.data(), grid.data.tetrahedronCount, grid.data.probeCount,
                                        int32_t(grid.normals.size())));
    const Vector3f centre(1.0f, 1.0f, 1.0f);
    for (int32_t k = grid.innerCount; k < grid.data.tetrahedronCount; ++k)
    {
        const LightProbeTetrahedron& cell = grid.cells[k];
        const Vector3f a = grid.positions[cell.probes[0]], b = grid.positions[cell.probes[1]], c = grid.positions[cell.probes[2]];
        EXPECT_LT(Dot(centre - a, Cross(c - a, b - a)), 0.0f) << "outer cell " << k;
        EXPECT_LT(cell.probes[3], 0);
        EXPECT_GE(grid.cells[cell.neighbours[3]].probes[3], 0) << "an outer cell sits on an inner one";
    }
}

TEST(LightProbeTetrahedraTest, WalkFindsTheCellFromEveryStartAndBadHintsStartAtZero)
{
    const ProbeGrid grid(3);
    const Vector3f points[] = {{0.3f, 0.6f, 1.7f}, {1.9f, 0.1f, 0.2f}, {1.0f, 1.0f, 1.0f}, {-0.5f, 1.2f, 0.7f}, {1.1f, 3.5f, 2.6f}};
    for (const Vector3f& p : points)
    {
        float expected[4];
        const int32_t cell = grid.BruteForce(p, expected);
        ASSERT_GE(cell, 0);
        for (int32_t start = -3; start < grid.data.tetrahedronCount + 3; ++start)
        {
            int32_t hint = start;
            float w[4], t;
            FindLightProbeTetrahedron(grid.data, p, hint, w, t);
            ASSERT_TRUE(hint >= 0 && hint < grid.data.tetrahedronCount);
            ASSERT_TRUE(std::all_of(w, w + 4, [](float v) { return v >= 0.0f; })) << "start " << start;
            ExpectSameWeights(grid, hint, w, cell, expected, p);
        }
    }
    // Out-of-range hints behave as a start at cell 0.
    const Vector3f p = points[0];
    int32_t fromZero = 0, fromMinusOne = -1, fromPast = grid.data.tetrahedronCount;
    float w0[4], w1[4], w2[4], t;
    FindLightProbeTetrahedron(grid.data, p, fromZero, w0, t);
    FindLightProbeTetrahedron(grid.data, p, fromMinusOne, w1, t);
    FindLightProbeTetrahedron(grid.data, p, fromPast, w2, t);
    EXPECT_EQ(fromMinusOne, fromZero);
    EXPECT_EQ(fromPast, fromZero);
}

TEST(LightProbeTetrahedraTest, PointsOutsideTheHullTakeTheExtrudedTriangleWeights)
{
    const ProbeGrid grid(3);
    struct Case
    {
        Vector3f point;
        std::vector<std::pair<int32_t, float>> probeWeights;   // probe index (x + 3 y + 9 z), weight
    };
    // Straight out from the probe in the middle of a side (every hull triangle around it lies in
    // the side, so its hull normal is the side's): that probe alone.
    const Case cases[] = {
        {{1.0f, 1.0f, -4.0f}, {{1 + 3 * 1, 1.0f}}},
        {{1.0f, 1.0f, 7.0f}, {{1 + 3 * 1 + 9 * 2, 1.0f}}},
        {{-3.0f, 1.0f, 1.0f}, {{3 * 1 + 9 * 1, 1.0f}}},
    };
    for (const Case& c : cases)
    {
        int32_t hint = 5;
        float w[4], t;
        FindLightProbeTetrahedron(grid.data, c.point, hint, w, t);
        ASSERT_GE(hint, grid.innerCount) << "an outer cell";
        EXPECT_EQ(w[3], 0.0f);
        EXPECT_GT(t, 0.0f);
        std::vector<float> expected(grid.positions.size(), 0.0f);
        for (const auto& [probe, weight] : c.probeWeights)
            expected[size_t(probe)] = weight;
        const std::vector<float> got = grid.ProbeWeights(hint, w);
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], expected[i], 1e-3f) << "probe " << i;
    }
    // Behind a hull triangle (inside the box) an outer cell gives (0, 0, 0, -1).
    float w[4], t;
    ComputeLightProbeCellWeights(grid.data, grid.innerCount, Vector3f(1.0f, 1.0f, 1.0f), w, t);
    EXPECT_EQ(w[3], -1.0f);
    EXPECT_EQ(w[0] + w[1] + w[2], 0.0f);
}

TEST(LightProbeTetrahedraTest, RandomPointsAgreeWithTheSearchOverAllCells)
{
    const ProbeGrid grid(5);
    Rand rand(2024);
    int32_t hint = -1;
    for (int32_t i = 0; i < 10000; ++i)
    {
        // Most inside the hull, a quarter in a shell around it.
        const float lo = i % 4 == 0 ? -2.0f : 0.0f, hi = i % 4 == 0 ? 6.0f : 4.0f;
        const Vector3f p(rand.GetRange(lo, hi), rand.GetRange(lo, hi), rand.GetRange(lo, hi));
        float expected[4];
        const int32_t cell = grid.BruteForce(p, expected);
        ASSERT_GE(cell, 0) << "point " << i;
        float w[4], t;
        FindLightProbeTetrahedron(grid.data, p, hint, w, t);
        ASSERT_TRUE(std::all_of(w, w + 4, [](float v) { return v >= 0.0f; })) << "point " << i;
        ExpectSameWeights(grid, hint, w, cell, expected, p);
    }
}

TEST(LightProbeTetrahedraTest, WalkEndsOnCyclesAndEmptyMeshes)
{
    // Two hand-made cells that send the walk to each other and never hold the point.
    std::vector<Vector3f> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    LightProbeTetrahedron cells[2];
    for (int32_t k = 0; k < 2; ++k)
    {
        std::copy_n(std::begin({0, 1, 2, 3}), 4, cells[k].probes);
        std::fill_n(cells[k].neighbours, 4, 1 - k);
        for (int32_t r = 0; r < 3; ++r)
            cells[k].matrix[r][r] = 1.0f;
    }
    LightProbeDrawData data;
    data.positions = positions.data();
    data.probeCount = 4;
    data.tetrahedra = cells;
    data.tetrahedronCount = 2;
    int32_t hint = 0;
    float w[4], t;
    FindLightProbeTetrahedron(data, Vector3f(5.0f, -1.0f, 0.0f), hint, w, t);
    EXPECT_TRUE(hint == 0 || hint == 1);

    LightProbeDrawData empty;
    hint = 3;
    FindLightProbeTetrahedron(empty, Vector3f(1.0f, 2.0f, 3.0f), hint, w, t);
    EXPECT_EQ(hint, -1);
    EXPECT_EQ(w[0] + w[1] + w[2] + w[3], 0.0f);
}

TEST(LightProbeTetrahedraTest, StoredCellsWithIndicesPastTheCountsAreRefused)
{
    const ProbeGrid grid(3);
    struct Case
    {
        int32_t cell, field, slot, value;   // field 0 probes, 1 neighbours
        const char* message;
    };
    const Case cases[] = {
        {3, 0, 2, 27, "Light probe cell 3 refers to probe 27 of 27."},
        {4, 0, 3, -3, "Light probe cell 4 refers to probe -3 of 27."},
        {60, 0, 0, -1, "Light probe cell 60 refers to probe -1 of 27."},
        {7, 1, 1, 96, "Light probe cell 7 refers to cell 96 of 96."},
        {50, 1, 3, -1, "Light probe cell 50 refers to cell -1 of 96."},
    };
    for (const Case& c : cases)
    {
        dynamic_array<LightProbeTetrahedron> cells = grid.cells;
        (c.field == 0 ? cells[c.cell].probes : cells[c.cell].neighbours)[c.slot] = c.value;
        LogCapture log;
        EXPECT_FALSE(ValidateLightProbeCells(cells.data(), int32_t(cells.size()), grid.data.probeCount, grid.data.probeCount));
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Messages()[0].message, c.message);
    }
    LogCapture log;
    EXPECT_FALSE(ValidateLightProbeCells(grid.cells.data(), int32_t(grid.cells.size()), grid.data.probeCount, 5));
    EXPECT_TRUE(log.Contains("Light probe data holds 5 hull normals for 27 probes."));

    // Building refuses tetrahedra naming probes it does not have.
    const int32_t bad[4] = {0, 1, 2, 27};
    dynamic_array<LightProbeTetrahedron> cells;
    dynamic_array<Vector3f> normals;
    EXPECT_FALSE(BuildLightProbeCells(grid.positions.data(), 27, bad, 1, cells, normals));
    EXPECT_TRUE(cells.empty());
}
