// The mesh slicer and its fracture series on plain data: the cube and the rock of the game's
// breakable prop, read from their text sources.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "Game/EngineTests/Tests/BreakableMeshSource.h"
#include "Game/Scene/Effects/CapTriangulator.h"
#include "Game/Scene/Effects/MeshSlicer.h"

namespace mesh_slicer_tests
{
using Game::MeshSlicer;

// Cuts meshes held as plain arrays and checks the pieces by geometry: extents, areas, winding and
// closed caps. The sources are read once and copied for the slices, because Slice empties the mesh
// it is called on. Hand-picked planes first fix which halves are kept and how a cap is laid out;
// many seeded planes then check the same rules on the cube and the rock. The series of planes and
// a large grid come last, and no scene or graphics device is involved.
MeshSlicer ReadMeshSource(const std::string& name)
{
    MeshSlicer mesh = ReadBreakableMeshSource(VEXRA_SOURCE_DIR, name);
    EXPECT_FALSE(mesh.vertices.empty()) << name;
    return mesh;
}

// Names the copy that each cut needs: slicing the source itself would leave nothing for the next
// plane.
MeshSlicer Copy(const MeshSlicer& source) { return source; }

Vector3f At(const MeshSlicer& mesh, int32_t index) { return mesh.vertices[static_cast<size_t>(index)]; }

// The cube's slices: which halves stay, their extents along the normal and their caps.
TEST(MeshSlicerTest, SlicesOfTheCubeKeepTheirHalvesByTheirShare)
{
    const MeshSlicer cube = ReadMeshSource("breakable-cube.mesh");
    // Four vertices for each of the six faces, since corners are not shared between faces with
    // different normals.
    ASSERT_EQ(cube.vertices.size(), 24u);
    // The two flags say which halves are kept, the two extents how far each reaches along the
    // normal before the cube's scale is applied.
    struct Case
    {
        const char* name;
        Vector3f point, normal;
        float scale;  // of the cube
        bool positive, negative;
        float positiveExtent, negativeExtent;
        int32_t caps;
    };
    // The cube reaches from -0.5 to 0.5, so a plane at x = 0.4 leaves 0.1 in front and 0.9 behind:
    // the thin half is dropped, while a quarter is enough to stay. At scale 0.03 the halves are
    // equal but only 0.015 thick, and both go. A plane lying on a face cuts nothing, so the whole
    // cube falls on one side without a cap.
    const Case cases[] = {
        {"through the centre", {0, 0, 0}, {1, 0, 0}, 1, true, true, 0.5f, 0.5f, 1},
        {"missing the cube", {0, 2, 0}, {0, 1, 0}, 1, false, true, 0.0f, 1.0f, 0},
        {"0.1 from a face", {0.4f, 0, 0}, {1, 0, 0}, 1, false, true, 0.1f, 0.9f, 1},
        {"0.1 from the other face", {-0.4f, 0, 0}, {1, 0, 0}, 1, true, false, 0.9f, 0.1f, 1},
        {"a share of a quarter stays", {0.25f, 0, 0}, {1, 0, 0}, 1, true, true, 0.25f, 0.75f, 1},
        {"too thin together", {0, 0, 0}, {1, 0, 0}, 0.03f, false, false, 0.5f, 0.5f, 1},
        {"zero normal: the plane y = 0.25", {0.3f, 0.25f, 0.1f}, {0, 0, 0}, 1, true, true, 0.25f, 0.75f, 1},
        {"on the face: all positive", {-0.5f, 0, 0}, {1, 0, 0}, 1, true, false, 1.0f, 0.0f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshSlicer whole = Copy(cube);
        for (Vector3f& v : whole.vertices)
            v = v * c.scale;
        MeshSlicer positive, negative;
        const MeshSlicer::Report report = whole.Slice(true, nullptr, positive, negative, c.point, c.normal);
        EXPECT_TRUE(whole.IsEmpty()) << "a sliced slicer is empty for good";
        EXPECT_EQ(report.caps, c.caps);
        EXPECT_EQ(report.fannedLoops, 0);
        // A dropped half reports empty yet still holds its vertices, which is why the extents
        // below are checked for it too. IsEmpty is therefore the test for a kept piece, not the
        // vertex count.
        EXPECT_EQ(!positive.IsEmpty(), c.positive);
        EXPECT_EQ(!negative.IsEmpty(), c.negative);
        // A zero normal is replaced by the y axis, so the extents of that case are measured along
        // y: 0.5 - 0.25 = 0.25 above the plane.
        const Vector3f axis = c.normal == Vector3f(0, 0, 0) ? Vector3f(0, 1, 0) : c.normal;
        EXPECT_NEAR(positive.Extent(axis), c.positiveExtent * c.scale, 1e-5f);
        EXPECT_NEAR(negative.Extent(axis), c.negativeExtent * c.scale, 1e-5f);
        for (const MeshSlicer* half : {&positive, &negative})
            for (int32_t s = 0; s < MeshSlicer::kStreamCount; ++s)
            {
                // (every present stream holds one entry a vertex)
                EXPECT_EQ(half->Has(static_cast<MeshSlicer::StreamKind>(s)), cube.Has(static_cast<MeshSlicer::StreamKind>(s)));
                if (half->Has(static_cast<MeshSlicer::StreamKind>(s)))
                {
                    // A stream is a flat array of floats, so its length is the vertex count times
                    // the stream's dimension. One entry missing would shift the values of the
                    // vertices after it.
                    EXPECT_EQ(half->streams[s].values.size(), half->vertices.size() * MeshSlicer::kDimensions[s]);
                }
            }
    }
}

TEST(MeshSlicerTest, TheCentreCutCapsBothHalvesWithTheSamePointsWoundOpposite)
{
    MeshSlicer whole = ReadMeshSource("breakable-cube.mesh");
    MeshSlicer positive, negative;
    whole.Slice(true, nullptr, positive, negative, Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    // The cap is the square x = 0 (four corners), its points last in both halves.
    const auto capOf = [](const MeshSlicer& half) {
        // Picks up the rim points of the cut sides as well as the cap's own, since both lie at x =
        // 0; hence at least four and not exactly four.
        std::vector<Vector3f> points;
        for (const Vector3f& v : half.vertices)
            if (v.x == 0.0f)
                points.push_back(v);
        return points;
    };
    const std::vector<Vector3f> positivePoints = capOf(positive), negativePoints = capOf(negative);
    ASSERT_GE(positivePoints.size(), 4u);
    const size_t capCount = 4;
    // The cap's points are appended after the others, so the last four vertices are the corners of
    // the square.
    const std::vector<Vector3f> positiveCap(positive.vertices.end() - capCount, positive.vertices.end());
    const std::vector<Vector3f> negativeCap(negative.vertices.end() - capCount, negative.vertices.end());
    EXPECT_EQ(positiveCap, negativeCap);
    for (const Vector3f& p : positiveCap)
    {
        EXPECT_FLOAT_EQ(std::fabs(p.y), 0.5f);
        EXPECT_FLOAT_EQ(std::fabs(p.z), 0.5f);
    }
    // Cap triangles: two each, the negative facing +x, the positive -x, with matching normals.
    const auto capTriangles = [&](const MeshSlicer& half) {
        // The cap has its own vertices, so a triangle with all three indices at or above this base
        // belongs to it. A side triangle uses lower indices.
        const int32_t base = half.VertexCount() - static_cast<int32_t>(capCount);
        std::vector<float> facing;
        for (size_t t = 0; t < half.triangles.size(); t += 3)
            if (half.triangles[t] >= base && half.triangles[t + 1] >= base && half.triangles[t + 2] >= base)
            {
                const Vector3f a = At(half, half.triangles[t]);
                // The cross product's x shows the side a triangle faces: below zero it faces -x.
                // The two halves need opposite windings, as each cap looks out of its own half.
                facing.push_back(Cross(At(half, half.triangles[t + 1]) - a, At(half, half.triangles[t + 2]) - a).x);
            }
        return facing;
    };
    const std::vector<float> positiveFacing = capTriangles(positive), negativeFacing = capTriangles(negative);
    ASSERT_EQ(positiveFacing.size(), 2u);
    ASSERT_EQ(negativeFacing.size(), 2u);
    for (size_t t = 0; t < 2; ++t)
    {
        EXPECT_LT(positiveFacing[t], 0.0f);
        EXPECT_GT(negativeFacing[t], 0.0f);
    }
    // The last vertex is a cap point; its normal starts three floats a vertex into the array.
    const float* positiveNormal = &positive.streams[MeshSlicer::kNormals].values[3 * (positive.vertices.size() - 1)];
    const float* negativeNormal = &negative.streams[MeshSlicer::kNormals].values[3 * (negative.vertices.size() - 1)];
    EXPECT_EQ(positiveNormal[0], -1.0f);
    EXPECT_EQ(negativeNormal[0], 1.0f);
    // The default mapper's patch.
    const float* uv = &negative.streams[MeshSlicer::kUvs].values[2 * (negative.vertices.size() - 1)];
    EXPECT_GE(uv[0], 0.26f);
    EXPECT_LE(uv[0], 0.27f);
}

TEST(MeshSlicerTest, AMeshWithoutNormalsOrCoordinatesGivesHalvesWithout)
{
    MeshSlicer whole = ReadMeshSource("breakable-cube.mesh");
    // A default stream is marked as not present, so the slicer has nothing to interpolate and the
    // halves must not gain streams for their caps.
    for (MeshSlicer::Stream& stream : whole.streams)
        stream = MeshSlicer::Stream();
    MeshSlicer positive, negative;
    // The normal is not of unit length and the plane runs askew through the cube, so triangles are
    // cut at uneven places.
    whole.Slice(true, nullptr, positive, negative, Vector3f(0.1f, 0, 0), Vector3f(1, 1, 0));
    for (const MeshSlicer* half : {&positive, &negative})
    {
        EXPECT_FALSE(half->IsEmpty());
        for (const MeshSlicer::Stream& stream : half->streams)
        {
            EXPECT_FALSE(stream.present);
            EXPECT_TRUE(stream.values.empty());
        }
    }
}

// Two halves' triangles without their caps cover the source; every cap is closed (each inner edge
// of it once each way, its rim a closed ring), faces along its half's side and has no flat
// triangle; no outline needs the fan.
void CheckSlices(const MeshSlicer& source, float reach, uint32_t seed, int32_t planes)
{
    // A fixed seed repeats the same planes, so a failing one can be found again from its trace.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> offset(-reach, reach), unit(-1.0f, 1.0f);
    const double sourceArea = source.Area();
    int32_t capped = 0;
    for (int32_t p = 0; p < planes; ++p)
    {
        const Vector3f point(offset(random), offset(random), offset(random));
        Vector3f normal(unit(random), unit(random), unit(random));
        // Very short vectors are skipped, because dividing by a length near zero would give a poor
        // direction.
        if (Dot(normal, normal) < 1e-4f)
            continue;
        normal = normal / std::sqrt(Dot(normal, normal));
        SCOPED_TRACE(::testing::Message() << "plane " << p << " through " << point.x << " " << point.y << " " << point.z
                                          << " along " << normal.x << " " << normal.y << " " << normal.z);
        // Two copies for two cuts along the same plane: the open cut shows where the sides end,
        // the capped one what was added.
        MeshSlicer open = Copy(source), capped0 = Copy(source);
        MeshSlicer positive, negative, capPositive, capNegative;
        open.Slice(false, nullptr, positive, negative, point, normal);
        // A cut without caps only divides the surface, so the two areas must add up to the
        // source's.
        ASSERT_NEAR(positive.Area() + negative.Area(), sourceArea, 1e-4);
        const MeshSlicer::Report report = capped0.Slice(true, nullptr, capPositive, capNegative, point, normal);
        ASSERT_EQ(report.fannedLoops, 0);
        capped += report.caps > 0;
        // The cap of the positive half faces against the normal and that of the negative half
        // along it; the sign turns both into the same comparison with zero.
        for (const auto& [half, openHalf, sign] :
             {std::tuple{&capPositive, &positive, -1.0f}, std::tuple{&capNegative, &negative, 1.0f}})
        {
            // The capped half begins with the same triangles and vertices as the open one, so the
            // open half's counts mark where the cap's triangles and points start.
            const size_t firstCap = openHalf->triangles.size();
            const int32_t firstPoint = openHalf->VertexCount();
            ASSERT_EQ(half->triangles.size() % 3, 0u);
            std::map<std::pair<int32_t, int32_t>, int32_t> directed;
            double capArea = 0.0;
            for (size_t t = 0; t < half->triangles.size(); t += 3)
            {
                const Vector3f a = At(*half, half->triangles[t]), b = At(*half, half->triangles[t + 1]),
                               c = At(*half, half->triangles[t + 2]);
                const Vector3f cross = Cross(b - a, c - a);
                // The length of the cross product is twice the triangle's area, so zero means
                // three points on one line or two that coincide. This holds for the sides as well
                // as the cap.
                ASSERT_GT(Dot(cross, cross), 0.0f) << "triangle " << t / 3 << " is degenerate";
                if (t < firstCap)
                    continue;
                ASSERT_FALSE(Game::IsFlatTriangle(a, b, c)) << "cap triangle " << t / 3;
                ASSERT_GT(Dot(cross, normal) * sign, 0.0f) << "cap triangle " << t / 3 << " faces away";
                capArea += 0.5 * std::sqrt(static_cast<double>(Dot(cross, cross)));
                for (size_t e = 0; e < 3; ++e)
                {
                    const int32_t from = half->triangles[t + e], to = half->triangles[t + (e + 1) % 3];
                    // The cap must not borrow vertices from the sides: these carry other normals,
                    // and sharing them would give the cap the sides' shading.
                    ASSERT_GE(std::min(from, to), firstPoint);
                    // Counts edges with their direction. Two neighbours wound the same way run
                    // through their common edge in opposite directions, so 4-5 in one is 5-4 in
                    // the other.
                    ++directed[{from, to}];
                }
            }
            // Inner edges pair up; the rim's edges, those without a twin, leave and enter every
            // rim point once.
            std::map<int32_t, int32_t> out, in;
            for (const auto& [edge, uses] : directed)
            {
                // Used twice in the same direction, an edge would mean overlapping triangles or
                // one turned the wrong way.
                ASSERT_EQ(uses, 1) << "edge " << edge.first << "-" << edge.second << " used twice one way";
                // An edge whose reverse is missing has a triangle on one side only and so lies on
                // the rim.
                if (directed.count({edge.second, edge.first}) == 0)
                {
                    ++out[edge.first];
                    ++in[edge.second];
                }
            }
            ASSERT_EQ(out.size(), in.size());
            for (const auto& [point, count] : out)
            {
                // One rim edge out and one in at each point leaves closed rings without gaps or
                // branches; a hole in the cap's edge would leave a point with a way in and none
                // out.
                ASSERT_EQ(count, 1);
                ASSERT_EQ(in[point], 1) << "the rim is closed at " << point;
            }
            const double halfArea = half->Area() - openHalf->Area();
            // What the capped half has more than the open one must be the cap's area alone, so
            // capping has not altered the sides.
            ASSERT_NEAR(halfArea, capArea, 1e-4);
        }
    }
    // Guards against an empty success: if most planes missed the mesh or were skipped, the checks
    // above would have had few caps to look at.
    EXPECT_GT(capped, planes / 2) << "most planes cut";
}

TEST(MeshSlicerTest, SeededPlanesThroughTheCubeAndTheRockGiveClosedCapsAndKeepTheArea)
{
    // The reach keeps the planes' points inside the mesh: the cube's half width is 0.5, so 0.45
    // stays within it on each axis.
    for (const auto& [name, reach] : {std::pair{"breakable-cube.mesh", 0.45f}, std::pair{"breakable-rock.mesh", 0.3f}})
    {
        SCOPED_TRACE(name);
        const MeshSlicer source = ReadMeshSource(name);
        ASSERT_GE(source.triangles.size(), 36u);
        CheckSlices(source, reach, 2101, 2000);
    }
}

TEST(MeshSlicerTest, TheFractureSeriesCutsEveryPieceByEveryPlane)
{
    const MeshSlicer rock = ReadMeshSource("breakable-rock.mesh");
    // 600 indices are 200 triangles.
    ASSERT_EQ(rock.triangles.size(), 600u);
    struct Case
    {
        const char* name;
        std::vector<MeshSlicer::Plane> planes;
        size_t pieces;
    };
    // A plane that crosses every piece doubles their number: 2, 4, 8. One that misses adds
    // nothing, so the second plane at y = 3 leaves two pieces, and at x = 0.45 the thin part is
    // dropped and one piece remains.
    const Case cases[] = {
        {"no planes", {}, 1},
        {"one through the middle", {{{0, 0, 0}, {1, 0, 0}}}, 2},
        {"two crossing", {{{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 0, 1}}}, 4},
        {"three crossing", {{{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 0, 1}}, {{0, 0.05f, 0}, {0, 1, 0}}}, 8},
        {"one missing", {{{0, 0, 0}, {1, 0, 0}}, {{0, 3, 0}, {0, 1, 0}}}, 2},
        {"a sliver dropped", {{{0.45f, 0, 0}, {1, 0, 0}}}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshSlicer::Report report;
        // Fracture is handed a copy, so the rock stays whole for the next case; the report carries
        // the result for the whole series.
        const std::vector<MeshSlicer> pieces = MeshSlicer::Fracture(Copy(rock), c.planes, true, nullptr, &report);
        ASSERT_EQ(pieces.size(), c.pieces);
        EXPECT_EQ(report.fannedLoops, 0);
        for (const MeshSlicer& piece : pieces)
        {
            EXPECT_FALSE(piece.IsEmpty());
        }
    }
    EXPECT_TRUE(MeshSlicer::Fracture(MeshSlicer(), {{{0, 0, 0}, {1, 0, 0}}}, true, nullptr).empty()) << "an empty mesh";
}

// A 65,536-vertex grid cut across its middle: the cut's 512 segments chain without a scan (a
// quadratic chaining would take seconds under the sanitizers).
TEST(MeshSlicerTest, ALargeMeshSlicesInOnePass)
{
    constexpr int32_t side = 256;
    MeshSlicer grid;
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x)
            grid.vertices.emplace_back(static_cast<float>(x) / (side - 1), static_cast<float>(y) / (side - 1), 0.0f);
    for (int32_t y = 0; y + 1 < side; ++y)
        for (int32_t x = 0; x + 1 < side; ++x)
        {
            // The cell's lower left vertex. Its two triangles share the diagonal from i + 1 to i +
            // side and are wound the same way, so the sheet faces one side throughout.
            const int32_t i = y * side + x;
            grid.triangles.insert(grid.triangles.end(), {i, i + 1, i + side, i + 1, i + side + 1, i + side});
        }
    ASSERT_EQ(grid.vertices.size(), 65536u);
    MeshSlicer positive, negative;
    // Measured before the cut, because the grid is empty afterwards.
    const double area = grid.Area();
    // The slanted plane passes through the sheet's centre and crosses cells at changing places
    // instead of running along a column of vertices.
    grid.Slice(true, nullptr, positive, negative, Vector3f(0.5f, 0.5f, 0), Vector3f(1, 0.3f, 0));
    EXPECT_FALSE(positive.IsEmpty());
    EXPECT_FALSE(negative.IsEmpty());
    // A flat sheet's cut is one open chain: no cap.
    EXPECT_NEAR(positive.Area() + negative.Area(), area, 1e-3);
}
}  // namespace mesh_slicer_tests
