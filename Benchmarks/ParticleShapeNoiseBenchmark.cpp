// The noise module on 100,000 particles with 8 worker threads against the same on 1 worker; and
// emission of 100,000 particles inside the triangles of a 2,048-triangle mesh (the shape module's
// area search and barycentric placement) against a plain scalar loop doing the same search, one
// particle at a time, and the same placement. Interleaved; the main prints the ratio of the
// medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Benchmarks/InterleavedComparison.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/Modules/ParticleSystemSettings.h"
#include "Runtime/Particles/ParticleStore.h"
#include "Runtime/Particles/Tests/ParticleObjectModel.h"

namespace
{
// The four rows work on one store of this many particles, built on first use and kept until the
// process ends. The noise rows differ only in the number of workers in the job queue that each
// builds before its loop and destroys after it. The mesh rows share one shape module, and the
// scalar row reads that module's triangle table directly. The mesh rows also overwrite the store's
// positions, so a noise row that runs after them starts from those positions and not from the
// first fill.
constexpr size_t kCount = 100000;

ParticleStore& Store()
{
    static ParticleStore* store = [] {
        ParticleStore* made = new ParticleStore();
        // The 32 spare slots leave room past the count: the fill below runs to index 100,003, four
        // entries beyond the last particle.
        made->Reserve(kCount + 32);
        made->Resize(kCount);
        for (size_t i = 0; i < kCount + 4; ++i)
        {
            const float f = static_cast<float>(i);
            // Three different frequencies spread the particles through a box from -10 to 10.
            // Particle 0 lands at x 0, y 10, z about 8.4.
            made->positionX[i] = std::sin(0.37f * f) * 10.0f;
            made->positionY[i] = std::cos(0.11f * f) * 10.0f;
            made->positionZ[i] = std::sin(0.23f * f + 1.0f) * 10.0f;
            made->velocityX[i] = made->velocityY[i] = made->velocityZ[i] = 0.0f;
            made->velocityZ[i] = 1.0f;
            made->animatedVelocityX[i] = made->animatedVelocityY[i] = made->animatedVelocityZ[i] = 0.0f;
            // Ages cycle through 0 to 99, so 1,000 particles share each value; particle 250 gets
            // 50.
            made->agePercent[i] = static_cast<float>(i % 100);
            // The unsigned product wraps modulo 2^32. As the factor is odd, no two particles get
            // the same seed; particle 2 gets 1,013,904,226.
            made->randomSeed[i] = static_cast<uint32_t>(i) * 2654435761u;
            made->color[i] = 0xFFFFFFFFu;
        }
        return made;
    }();
    return *store;
}

void RunNoise(benchmark::State& state, int workers)
{
    // The worker count is given when the queue is created, so a queue left from earlier has to go
    // before the new one is built. Both steps stay outside the timed loop.
    DestroyJobQueue();
    CreateJobQueue(workers);
    ParticleSystemSettings settings;
    NoiseModule noise;
    noise.enabled = true;
    noise.octaves = 2;
    ParticleStore& store = Store();
    for (auto _ : state)
    {
        noise.Update(settings, store, 0, kCount, 1.0f / 60.0f, true, 0.0f);
        benchmark::DoNotOptimize(store.animatedVelocityX.data());
    }
    DestroyJobQueue();
}

void BM_NoiseEightWorkers(benchmark::State& state) { RunNoise(state, 8); }
// Wall time is what counts here: the CPU time of the calling thread would leave out work done on
// the workers.
BENCHMARK(BM_NoiseEightWorkers)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

void BM_NoiseOneWorker(benchmark::State& state) { RunNoise(state, 1); }
BENCHMARK(BM_NoiseOneWorker)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

// A 64 x 32 grid of quads in z = 0 whose cells grow along x: 2,048 triangles of varied areas.
Mesh& GridMesh()
{
    static Mesh* mesh = [] {
        Mesh* made = Object::Produce<Mesh>(MemLabel::BaseObject);
        made->SetName("Grid");
        std::vector<Vector3f> positions;
        // The loops make 17 rows of 65 vertices, 1,105 in all, for 64 by 16 cells of two triangles
        // each. With x at 0.02 times the square of the column, cell widths run from 0.02 to 2.54,
        // so triangle areas run from 0.01 to 1.27 and a uniform choice of triangle would be
        // visibly wrong.
        for (int y = 0; y <= 16; ++y)
            for (int x = 0; x <= 64; ++x)
                positions.push_back(Vector3f(0.02f * static_cast<float>(x * x), static_cast<float>(y), 0.0f));
        std::vector<uint32_t> indices;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 64; ++x)
            {
                // A row holds 65 vertices, so adding 65 moves one row up. Cell x 3, y 2 gives a
                // 133, b 134, c 198, d 199, and the triangles 133, 198, 134 and 134, 198, 199.
                const uint32_t a = static_cast<uint32_t>(y * 65 + x), b = a + 1, c = a + 65, d = c + 1;
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        made->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
        made->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, 0);
        return made;
    }();
    return *mesh;
}

ShapeModule& MeshShape()
{
    static ShapeModule* shape = [] {
        ShapeModule* made = new ShapeModule();
        made->type = ShapeModule::kMesh;
        made->placementMode = 2;
        made->mesh = PPtr<Mesh>(&GridMesh());
        // The cache is updated last, once type, placement mode and mesh are set.
        made->UpdateMeshCache();
        return made;
    }();
    return *shape;
}

void BM_MeshTriangleEmission(benchmark::State& state)
{
    ShapeModule& shape = MeshShape();
    ParticleStore& store = Store();
    const Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    // The prepare call pairs with the release after the loop; both stay outside the timing.
    shape.PrepareMeshData(Matrix4x4f::identity);
    for (auto _ : state)
    {
        // Each pass starts from zeroed positions, and the pause keeps the cost of clearing them
        // out of the result.
        state.PauseTiming();
        for (size_t i = 0; i < kCount; ++i)
            store.positionX[i] = store.positionY[i] = store.positionZ[i] = 0.0f;
        state.ResumeTiming();
        shape.ApplyToNewParticles(store, ShapeModule::EmitTiming(), axes, axes, Vector3f(1, 1, 1), 0, kCount, false,
                                  kCount);
        benchmark::DoNotOptimize(store.positionX.data());
    }
    shape.ReleaseMeshData();
}
BENCHMARK(BM_MeshTriangleEmission)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// One particle at a time: a draw for the area, the same search by halving over the table's running
// sums, two draws for the barycentric weights, the corners read and blended.
void BM_ScalarTriangleLoop(benchmark::State& state)
{
    const ShapeModule& shape = MeshShape();
    const Mesh& mesh = GridMesh();
    const VertexChannelPointer positions = mesh.GetVertexData().GetChannelPointer(kVertexChannelPosition, 0);
    ParticleStore& store = Store();
    // The generator is seeded once, before the loop: runs repeat the same sequence, while
    // successive passes draw further along it.
    Rand random(7u);
    for (auto _ : state)
    {
        const ShapeTriangle* table = shape.triangles.data();
        const size_t count = shape.triangles.size();
        for (size_t i = 0; i < kCount; ++i)
        {
            // A draw of 0.25 gives a target of 0.75 times the total area.
            const float target = shape.totalArea * (1.0f - random.GetFloat());
            const float* sums = shape.cumulativeAreas.data();
            // The search finds the first running sum that is not below the target, so a triangle
            // is chosen in proportion to its area. With sums 1, 3, 6, a target of 2.5 picks entry
            // 1 and 3.5 picks entry 2.
            size_t chosen = static_cast<size_t>(std::lower_bound(sums, sums + count, target) - sums);
            // Rounding can put the target above the last sum, where the search returns count; the
            // last triangle is taken then. The table must hold at least one triangle.
            chosen = chosen < count ? chosen : count - 1;
            float a = random.GetFloat(), b = random.GetFloat();
            // Two free draws cover a parallelogram. Folding its far half back keeps the points
            // uniform without drawing again: 0.7 and 0.6 become 0.3 and 0.4, which leaves 0.3 for
            // the third corner instead of a negative weight.
            if (a + b > 1.0f)
            {
                a = 1.0f - a;
                b = 1.0f - b;
            }
            const auto corner = [&](uint16_t v) {
                return reinterpret_cast<const float*>(positions.data + static_cast<size_t>(v) * positions.stride);
            };
            const float* p0 = corner(table[chosen].index0);
            const float* p1 = corner(table[chosen].index1);
            const float* p2 = corner(table[chosen].index2);
            const float c = 1.0f - a - b;
            store.positionX[i] = a * p0[0] + b * p1[0] + c * p2[0];
            store.positionY[i] = a * p0[1] + b * p1[1] + c * p2[1];
            store.positionZ[i] = a * p0[2] + b * p1[2] + c * p2[2];
        }
        benchmark::DoNotOptimize(store.positionX.data());
    }
}
BENCHMARK(BM_ScalarTriangleLoop)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    StartParticleObjectModel();
    const int result = RunInterleavedComparisons("ParticleShapeNoiseBenchmark", argc, argv,
                                                 {{"BM_NoiseEightWorkers", "BM_NoiseOneWorker"},
                                                  {"BM_MeshTriangleEmission", "BM_ScalarTriangleLoop"}});
    GetMemoryManager().DetachThread();
    return result;
}
