// The cut geometry of the breakable objects, against its peer measured in the same run:
// - MeshSlicer::Slice of the breakable rock (200 triangles, Samples/Game's mesh source) by one
//   plane through its centre with caps (the loop chained, triangulated and mapped) against a plain
//   loop that classifies the same vertices and splits the same triangles into std::vectors without
//   caps (each side's positions, normals, texture coordinates and triangles); both start from a
//   copy of the same lists; goal: at most 4x.
// - CapTriangulator::Triangulate of one closed cap loop of 1,000 edges (a wavy ring, a third of its
//   corners reflex); no peer; goal: under 5 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Game/EngineTests/Tests/BreakableMeshSource.h"
#include "Game/Scene/Effects/CapTriangulator.h"
#include "Game/Scene/Effects/MeshSlicer.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
using Game::MeshSlicer;

// The mesh is read once, on first use, and stays const; each benchmark iteration works on its own
// copy.
const MeshSlicer& Rock()
{
    static const MeshSlicer rock = ReadBreakableMeshSource(VEXRA_SOURCE_DIR, "breakable-rock.mesh");
    return rock;
}

// The normal is (3, 2, 1) divided by the square root of 14, so it has unit length and a dot
// product with it gives a signed distance to the plane.
const Vector3f kPoint(0.02f, 0.03f, 0.01f);
const Vector3f kNormal(0.8017837f, 0.5345225f, 0.2672612f);

void BM_SliceRockWithCaps(benchmark::State& state)
{
    const MeshSlicer& rock = Rock();
    for (auto _ : state)
    {
        // The copy and the two empty halves are made inside the timed loop, so their allocations
        // count, as they do in the plain version.
        MeshSlicer whole = rock;
        MeshSlicer positive, negative;
        whole.Slice(true, nullptr, positive, negative, kPoint, kNormal);
        benchmark::DoNotOptimize(positive.triangles.data());
        benchmark::DoNotOptimize(negative.triangles.data());
    }
}

// The plain peer's halves: the same lists, without caps.
struct PlainHalf
{
    // The three vertex lists run in parallel: one index in triangles selects a position, a normal
    // and a texture coordinate.
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uvs;
    std::vector<int32_t> triangles;
};

// Sorts the vertices into two halves first, then walks the triangles: whole ones are copied with
// renumbered indices, and crossing ones are cut into one triangle on one side and two on the
// other.
void BM_PlainSplitRock(benchmark::State& state)
{
    const MeshSlicer& rock = Rock();
    // Reads the streams as tightly packed vectors, which requires at least one entry per vertex in
    // each.
    const auto* normalsIn = reinterpret_cast<const Vector3f*>(rock.streams[MeshSlicer::kNormals].values.data());
    const auto* uvsIn = reinterpret_cast<const Vector2f*>(rock.streams[MeshSlicer::kUvs].values.data());
    const size_t count = rock.vertices.size();
    for (auto _ : state)
    {
        std::vector<Vector3f> positions = rock.vertices;
        std::vector<Vector3f> normals(normalsIn, normalsIn + count);
        std::vector<Vector2f> uvs(uvsIn, uvsIn + count);
        std::vector<int32_t> triangles = rock.triangles;
        PlainHalf halves[2];
        // A char per vertex gives plain byte access, where std::vector<bool> would pack the flags
        // into bits.
        std::vector<char> side(count);
        std::vector<int32_t> remap(count);
        for (size_t i = 0; i < count; ++i)
        {
            // A vertex exactly on the plane counts as positive and goes to halves[0].
            side[i] = Dot(positions[i] - kPoint, kNormal) >= 0.0f;
            PlainHalf& half = halves[side[i] ? 0 : 1];
            // Taken before the push, the size is the index the vertex is about to get. One remap
            // list serves both halves because each original vertex goes to just one of them.
            remap[i] = static_cast<int32_t>(half.positions.size());
            half.positions.push_back(positions[i]);
            half.normals.push_back(normals[i]);
            half.uvs.push_back(uvs[i]);
        }
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            int32_t v[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
            const char s0 = side[v[0]], s1 = side[v[1]], s2 = side[v[2]];
            if (s0 == s1 && s1 == s2)
            {
                PlainHalf& half = halves[s0 ? 0 : 1];
                half.triangles.insert(half.triangles.end(), {remap[v[0]], remap[v[1]], remap[v[2]]});
                continue;
            }
            // Rotates the corners so that v[0] is the one alone on its side. The rotation is
            // cyclic, which keeps the winding: with the second corner alone, (a, b, c) becomes (b,
            // c, a). If the first is alone, nothing moves.
            if (s1 != s0 && s1 != s2)
                v[0] = triangles[t + 1], v[1] = triangles[t + 2], v[2] = triangles[t];
            else if (s2 != s0 && s2 != s1)
                v[0] = triangles[t + 2], v[1] = triangles[t], v[2] = triangles[t + 1];
            PlainHalf& lone = halves[side[v[0]] ? 0 : 1];
            PlainHalf& other = halves[side[v[0]] ? 1 : 0];
            // Finds where the plane crosses the two edges leaving the lone corner, as a fraction
            // from that corner. With signed distances 1 and -3 at the ends, the fraction is -1 /
            // -4 = 0.25.
            const float toPlane = Dot(kPoint - positions[v[0]], kNormal);
            const float tb = toPlane / Dot(positions[v[1]] - positions[v[0]], kNormal);
            const float tc = toPlane / Dot(positions[v[2]] - positions[v[0]], kNormal);
            // Both halves get their own copy of the two cut points, the one on the edge to v[1]
            // first. The index arithmetic below depends on that order. Neighbouring triangles do
            // not share cut points, so each crossing triangle adds four vertices in total.
            for (PlainHalf* half : {&lone, &other})
                for (const auto& [to, t] : {std::pair{v[1], tb}, std::pair{v[2], tc}})
                {
                    half->positions.push_back(Lerp(positions[v[0]], positions[to], t));
                    // Blending two unit normals shortens the result, so it is normalized again.
                    half->normals.push_back(NormalizeSafe(Lerp(normals[v[0]], normals[to], t)));
                    half->uvs.push_back(Lerp(uvs[v[0]], uvs[to], t));
                }
            // The cut points are the last two entries: with 10 positions in the list, a is 8
            // (towards v[1]) and a + 1 is 9 (towards v[2]).
            const auto a = static_cast<int32_t>(lone.positions.size()) - 2;
            lone.triangles.insert(lone.triangles.end(), {remap[v[0]], a, a + 1});
            const auto d = static_cast<int32_t>(other.positions.size()) - 2;
            // The remaining quad runs v[1], v[2], d + 1, d and is split along the diagonal from
            // v[1] to d + 1; both triangles keep the original winding.
            other.triangles.insert(other.triangles.end(), {remap[v[1]], remap[v[2]], d + 1, remap[v[1]], d + 1, d});
        }
        benchmark::DoNotOptimize(halves[0].triangles.data());
        benchmark::DoNotOptimize(halves[1].triangles.data());
    }
}

void BM_TriangulateLoop1000(benchmark::State& state)
{
    constexpr int32_t kEdges = 1000;
    std::vector<Vector3f> points;
    std::vector<int32_t> pairs;
    for (int32_t k = 0; k < kEdges; ++k)
    {
        const float angle = 6.2831853f * static_cast<float>(k) / kEdges;
        // The radius swings between 0.95 and 1.05, and a step of 2.1 radians per corner makes one
        // wave about every three corners.
        const float radius = 1.0f + 0.05f * std::sin(static_cast<float>(k) * 2.1f);
        points.emplace_back(radius * std::cos(angle), radius * std::sin(angle), 0.0f);
        // Each pair is one edge given by its two point indices; the modulo closes the ring with
        // (999, 0).
        pairs.insert(pairs.end(), {k, (k + 1) % kEdges});
    }
    size_t triangles = 0;
    for (auto _ : state)
    {
        // The triangulator is constructed afresh in each iteration, so its set-up is part of the
        // measured time.
        Game::CapTriangulator cap(points, pairs, Vector3f(0.0f, 0.0f, 1.0f));
        triangles = cap.Triangulate().triangles.size() / 3;
        benchmark::DoNotOptimize(triangles);
    }
    // A simple ring of 1000 corners fully triangulated gives 998 triangles, which makes this
    // counter a quick check of the result.
    state.counters["triangles"] = static_cast<double>(triangles);
}

BENCHMARK(BM_SliceRockWithCaps)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainSplitRock)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_TriangulateLoop1000)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

// The main thread is registered and attached to the memory manager before any benchmark allocates,
// and detached after the last one. Only the slicing pair is passed for comparison, since the
// triangulation has no peer.
int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    const int result =
        RunInterleavedComparisons("MeshCutBenchmark", argc, argv, {{"BM_SliceRockWithCaps", "BM_PlainSplitRock"}});
    GetMemoryManager().DetachThread();
    return result;
}
