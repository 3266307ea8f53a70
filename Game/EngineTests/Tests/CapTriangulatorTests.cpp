// The cut outline's filling and mapping: the cap triangulator (its loops, ears, holes and fan)
// and the flat cap mapper.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Game/Scene/Effects/CapTriangulator.h"
#include "Game/Scene/Effects/CapUvMapper.h"

namespace cap_triangulator_tests
{
using Game::CapTriangulator;
using Game::CapUvMapper;

// The triangles of a result as sets of point indices, for comparing without the order.
std::multiset<std::set<int32_t>> TriangleSets(const std::vector<int32_t>& triangles)
{
    std::multiset<std::set<int32_t>> sets;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        sets.insert({triangles[t], triangles[t + 1], triangles[t + 2]});
    return sets;
}

// Points 0-3: the square (-1, -1) .. (1, 1) anticlockwise about +z; 4-7: the square (-0.5, -0.5)
// .. (0.5, 0.5), clockwise (a hole).
const std::vector<Vector3f> kSquares = {{-1, -1, 0},      {1, -1, 0},      {1, 1, 0},      {-1, 1, 0},
                                        {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};

// Triangles with the edges they report: each triangle's three edge numbers run around it
// (edge e of the triangle from vertex e to vertex e + 1), and every added edge lies between two
// triangles, once each way, except along the dropped twin of a hole's joining edge.
TEST(CapTriangulatorTest, OutlinesGiveTheirTrianglesAndAddedEdges)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> pairs;
        Vector3f normal;
        size_t triangles;
        size_t newEdges;
        int32_t fanned;
        std::multiset<std::set<int32_t>> expected;  // empty: not compared
    };
    const Case cases[] = {
        {"anticlockwise square", {0, 1, 1, 2, 2, 3, 3, 0}, {0, 0, 1}, 2, 1, 0, {{0, 1, 2}, {0, 2, 3}}},
        {"the square with a hole", {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4}, {0, 0, 1}, 8, 0, 0, {}},
        // Fanned from its first edges: positions 1, 2, 3, then 1, 2, 0 of what is left.
        {"clockwise square (fanned)", {0, 3, 3, 2, 2, 1, 1, 0}, {0, 0, 1}, 2, 1, 1, {{1, 2, 3}, {0, 1, 3}}},
        {"the square seen from below (fanned)", {0, 1, 1, 2, 2, 3, 3, 0}, {0, 0, -1}, 2, 1, 1, {}},
        {"open chain", {0, 1, 1, 2, 2, 3}, {0, 0, 1}, 0, 0, 0, {}},
        {"a closed loop, then an open chain", {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6}, {0, 0, 1}, 2, 1, 0, {{0, 1, 2}, {0, 2, 3}}},
        // Once a chain stays open the edges after it join it: nothing closes.
        {"an open chain, then a loop", {4, 5, 5, 6, 0, 1, 1, 2, 2, 3, 3, 0}, {0, 0, 1}, 0, 0, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CapTriangulator cap(kSquares, c.pairs, c.normal);
        const CapTriangulator::Result result = cap.Triangulate();
        ASSERT_EQ(result.triangles.size(), 3 * c.triangles);
        ASSERT_EQ(result.triangleEdges.size(), result.triangles.size());
        EXPECT_EQ(result.fannedLoops, c.fanned);
        if (!c.expected.empty())
        {
            EXPECT_EQ(TriangleSets(result.triangles), c.expected);
        }
        if (c.name != std::string("the square with a hole"))
        {
            EXPECT_EQ(result.newEdges.size(), 2 * c.newEdges);
        }
        // All edges: the input's, then the added ones.
        std::vector<int32_t> edges = c.pairs;
        edges.insert(edges.end(), result.newEdges.begin(), result.newEdges.end());
        std::map<int32_t, int32_t> uses;
        for (size_t t = 0; t < result.triangles.size(); t += 3)
            for (size_t e = 0; e < 3; ++e)
            {
                const int32_t edge = result.triangleEdges[t + e];
                ASSERT_GE(edge, 0);
                ASSERT_LT(static_cast<size_t>(2 * edge + 1), edges.size());
                const int32_t from = result.triangles[t + e], to = result.triangles[t + (e + 1) % 3];
                const std::set<int32_t> ends = {edges[static_cast<size_t>(2 * edge)], edges[static_cast<size_t>(2 * edge + 1)]};
                EXPECT_EQ(ends, (std::set<int32_t>{from, to})) << "triangle " << t / 3 << " edge " << e;
                ++uses[edge];
            }
        for (size_t k = c.pairs.size() / 2; k < edges.size() / 2; ++k)
            EXPECT_EQ(uses[static_cast<int32_t>(k)], 2) << "added edge " << k << " lies between two triangles";
    }
}

TEST(CapTriangulatorTest, AHoleIsJoinedByTheEdgeFromTheHoleAndLeftOpen)
{
    // The ear at the outline's first corner (-1, -1) holds the hole's corners (-0.5, -0.5) and
    // (0.5, -0.5) at the same distance from its first side; the first found, the end of the hole's
    // edge 6 -> 7, joins: the joining edge runs from it (Y, point 7) to the outline (X, point 0),
    // and its twin 0 -> 7 is dropped.
    CapTriangulator cap(kSquares, {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4}, Vector3f(0, 0, 1));
    const CapTriangulator::Result result = cap.Triangulate();
    ASSERT_GE(result.newEdges.size(), 2u);
    EXPECT_EQ(result.newEdges[0], 7);
    EXPECT_EQ(result.newEdges[1], 0);
    for (size_t e = 0; e + 1 < result.newEdges.size(); e += 2)
        EXPECT_FALSE(result.newEdges[e] == 0 && result.newEdges[e + 1] == 7) << "the twin X -> Y is dropped";
    // Eight triangles of the ring: their area is the ring's (4 - 1), every one anticlockwise, none
    // with all three corners on the hole.
    ASSERT_EQ(result.triangles.size(), 24u);
    float area = 0.0f;
    for (size_t t = 0; t < result.triangles.size(); t += 3)
    {
        const Vector3f a = kSquares[static_cast<size_t>(result.triangles[t])];
        const Vector3f b = kSquares[static_cast<size_t>(result.triangles[t + 1])];
        const Vector3f c = kSquares[static_cast<size_t>(result.triangles[t + 2])];
        const float signedArea = 0.5f * Cross(b - a, c - a).z;
        EXPECT_GT(signedArea, 0.0f) << "triangle " << t / 3;
        area += signedArea;
        EXPECT_FALSE(result.triangles[t] >= 4 && result.triangles[t + 1] >= 4 && result.triangles[t + 2] >= 4)
            << "nothing over the hole";
    }
    EXPECT_NEAR(area, 3.0f, 1e-5f);
}

TEST(CapTriangulatorTest, AFannedOutlineLeavesOutItsFlatTriangles)
{
    // A clockwise outline (no ear about +z) whose points 1, 2, 3 lie on one line: the straight
    // corner goes without a triangle, the rest is fanned, two triangles that both have area.
    const std::vector<Vector3f> points = {{2, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {2, 2, 0}};
    CapTriangulator cap(points, {0, 1, 1, 2, 2, 3, 3, 4, 4, 0}, Vector3f(0, 0, 1));
    const CapTriangulator::Result result = cap.Triangulate();
    EXPECT_EQ(result.fannedLoops, 1);
    ASSERT_EQ(result.triangles.size(), 6u);
    for (size_t t = 0; t < result.triangles.size(); t += 3)
        EXPECT_FALSE(Game::IsFlatTriangle(points[static_cast<size_t>(result.triangles[t])],
                                          points[static_cast<size_t>(result.triangles[t + 1])],
                                          points[static_cast<size_t>(result.triangles[t + 2])]));
}

TEST(CapUvMapperTest, AxesFollowTheNormal)
{
    struct Case
    {
        Vector3f normal, u, v;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  // up: the axes come from the forward cross product
    };
    for (const Case& c : cases)
    {
        Vector3f u, v;
        CapUvMapper::Axes(c.normal, u, v);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(u[i], c.u[i], 1e-6f) << c.normal.x << c.normal.y << c.normal.z;
            EXPECT_NEAR(v[i], c.v[i], 1e-6f) << c.normal.x << c.normal.y << c.normal.z;
        }
    }
}

TEST(CapUvMapperTest, CoordinatesLandInTheCapPatch)
{
    const std::vector<Vector3f> corners = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    struct Case
    {
        const char* name;
        CapUvMapper mapper;
        std::vector<Vector3f> points;
        std::vector<Vector2f> expected;
    };
    CapUvMapper offCentre;
    offCentre.centreOnOrigin = false;
    CapUvMapper squared = offCentre;
    squared.squareBounds = true;
    CapUvMapper tiled;
    tiled.uvTiling = Vector2f(2, 1);
    tiled.uvOffset = Vector2f(1, 0);
    const Case cases[] = {
        // u = -x with n = +z: the corner at x = -0.5 gets the high u.
        {"defaults", {}, corners, {{0.27f, 0.38f}, {0.26f, 0.38f}, {0.26f, 0.39f}, {0.27f, 0.39f}}},
        // Centred on the origin the bounds are (-1, -1) .. (1, 1); off centre they are the points'.
        {"centred", {}, {{0, 0, 0}, {-1, 1, 0}}, {{0.265f, 0.385f}, {0.27f, 0.39f}}},
        {"off centre", offCentre, {{0, 0, 0}, {-1, 1, 0}}, {{0.26f, 0.38f}, {0.27f, 0.39f}}},
        // A 2 by 1 rectangle squared: its v range widens to 2 on both sides of its middle.
        {"squared", squared, {{0, 0, 0}, {-2, 1, 0}}, {{0.26f, 0.3825f}, {0.27f, 0.3875f}}},
        {"tiled and offset", tiled, {{0, 0, 0}, {-1, 1, 0}}, {{0.28f, 0.385f}, {0.29f, 0.39f}}},
        // Every point on one line across u: v has no width and scales by 0, at the patch's edge.
        {"no width", offCentre, {{0, 0, 0}, {-1, 0, 0}}, {{0.26f, 0.38f}, {0.27f, 0.38f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<Vector2f> uvs = c.mapper.Map(c.points, Vector3f(0, 0, 1));
        ASSERT_EQ(uvs.size(), c.expected.size());
        for (size_t i = 0; i < uvs.size(); ++i)
        {
            EXPECT_NEAR(uvs[i].x, c.expected[i].x, 1e-6f) << i;
            EXPECT_NEAR(uvs[i].y, c.expected[i].y, 1e-6f) << i;
        }
    }
}

}  // namespace cap_triangulator_tests
