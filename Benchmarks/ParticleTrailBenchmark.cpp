// Trails and mesh particles written per frame. Trails: 1,000 particles with 50 stored points each
// through the trail writer (view-space strip, widths and colours over the trail) against a plain
// loop writing the same strip vertices (each point transformed, offset across the strip, the ends
// repeated). Mesh particles: 10,000 particles of a 24-vertex mesh through the mesh writer against
// the same vertices transformed by the core's vertex-transform kernel with the same per-particle
// matrices. Interleaved; the main prints the ratio of the medians.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Benchmarks/InterleavedComparison.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/VectorKernels.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/SharedMeshData.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Particles/Modules/ParticleModuleEffects.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/ParticleMeshGeometry.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleTrailGeometry.h"
#include "Runtime/Particles/Tests/ParticleObjectModel.h"

namespace
{
// Two static systems feed the four rows: one of 1,000 particles whose trail rings are filled by
// hand, and one of 10,000 particles drawn as a cube. Each pair reads the same system, so the
// engine's writer and its plain peer work on equal input. The setup and the output buffers are
// made before the timed loops, which leaves only the writing to be measured. The layouts written
// by hand here, 50 points to a trail and 24 bytes to a vertex, have to agree with what the writers
// are given.
constexpr size_t kTrailParticles = 1000;
constexpr size_t kTrailPoints = 50;
constexpr size_t kMeshParticles = 10000;
constexpr uint32_t kMeshVertices = 24;

// The store is filled directly instead of by emission, so the input is the same in each run. The
// system is a component of a new game object, and the caller gets a reference to it.
ParticleSystem& MakeSystem(const char* name, size_t count)
{
    GameObject* go = CreateGameObject(name);
    auto* system = static_cast<ParticleSystem*>(AddComponent(*go, ParticleSystem::GetClassTypeStatic()));
    ParticleStore& store = system->GetStore();
    store.Reserve(count);
    store.Resize(count);
    for (size_t i = 0; i < count + 3; ++i)
    {
        // Particles stand in rows of 100, and f runs from 0 to 0.99 along a row. Particle 250 has
        // f 0.5: x 5, y 2 (the integer division gives the row), size 1, rotation 3 and age 45.
        const float f = static_cast<float>(i % 100) / 100.0f;
        store.positionX[i] = 10.0f * f;
        store.positionY[i] = static_cast<float>(i / 100);
        store.positionZ[i] = 5.0f;
        store.sizeX[i] = 0.5f + f;
        store.rotationZ[i] = 6.0f * f;
        // The factor 0.9 keeps the highest age at 89.1 percent, so no particle starts at the end
        // of its life.
        store.agePercent[i] = 100.0f * f * 0.9f;
        store.invStartLifetime[i] = 0.2f;
        store.randomSeed[i] = static_cast<uint32_t>(i) * 2654435761u;
        store.color[i] = 0xFFC08040u;
    }
    return *system;
}

ParticleSystem& TrailSystem()
{
    static ParticleSystem* system = [] {
        ParticleSystem& made = MakeSystem("Trails", kTrailParticles);
        ParticleStore& store = made.GetStore();
        // The ring is sized by the store's capacity, with 50 points for each particle. The fill
        // below and the plain loop both index with that 50, so the three must change together.
        store.trailPoints.Reserve(store.GetCapacity(), kTrailPoints);
        store.EnableTrails();
        ParticleTrailRing& ring = store.trailPoints;
        for (size_t i = 0; i < kTrailParticles; ++i)
        {
            for (size_t j = 0; j < kTrailPoints; ++j)
            {
                // A particle's points lie side by side: point 7 of particle 3 is entry 157.
                ParticleTrailRing::Point& p = ring.points[i * kTrailPoints + j];
                const float a = 0.1f * static_cast<float>(j);
                // Point 0 is the oldest, 10 units behind the particle in x; point 49 is the
                // newest, 0.2 behind. The sine and cosine bend the trail so that its direction
                // changes from point to point.
                p.v[0] = store.positionX[i] - 0.2f * static_cast<float>(kTrailPoints - j);
                p.v[1] = store.positionY[i] + 0.3f * std::sin(a);
                p.v[2] = 5.0f + 0.1f * std::cos(a);
                p.v[3] = 0.0f;
            }
            // The ring is full and has not wrapped: the oldest point is in slot 0 and the newest
            // in slot 49. The plain loop relies on this when it walks the slots backwards with no
            // wrap-around.
            ring.start[i] = 0;
            ring.count[i] = kTrailPoints;
            ring.head[i] = kTrailPoints - 1;
        }
        TrailModule& trail = made.GetModules().trail;
        trail.enabled = true;
        trail.colorOverTrail.SetMode(1);
        const Gradient::ColorKey keys[2] = {{ColorRGBAf(1, 1, 1, 1), 0.0f}, {ColorRGBAf(1, 0.5f, 0.2f, 0), 1.0f}};
        trail.colorOverTrail.GetOrCreateMaxGradient().SetColorKeys(keys, 2);
        return &made;
    }();
    return *system;
}

// The job holds pointers into the static system, so a copy returned by value stays valid.
ParticleTrailJob TrailJob()
{
    ParticleTrailJob job;
    job.store = &TrailSystem().GetStore();
    job.modules = &TrailSystem().GetModules();
    return job;
}

void BM_TrailWriter(benchmark::State& state)
{
    const ParticleTrailJob job = TrailJob();
    // The buffer is sized once from the store's own vertex count. The trails do not change between
    // passes, so the size holds for the whole run.
    std::vector<LineStripVertex> out(CountParticleTrailVertices(*job.store));
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(WriteParticleTrails(job, out.data(), out.size()));
        // Together with the line above, this makes the compiler treat the buffer as read, so the
        // writes cannot be dropped.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TrailWriter)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PlainStripLoop(benchmark::State& state)
{
    const ParticleStore& store = TrailSystem().GetStore();
    const ParticleTrailRing& ring = store.trailPoints;
    // Both matrices are the identity, yet each point still goes through them, so that the loop
    // does the work of moving into view space and back.
    const Matrix4x4f view = Matrix4x4f::identity, back = Matrix4x4f::identity;
    // A trail has 51 stations, the particle and its 50 points, with two vertices each. Repeating
    // the first and the last vertex adds two more: 104 a trail, 104,000 in all.
    std::vector<LineStripVertex> out(kTrailParticles * 2 * (kTrailPoints + 2));
    const ColorRGBA32 color(255, 200, 100, 255);
    for (auto _ : state)
    {
        LineStripVertex* v = out.data();
        const auto emit = [&](const Vector3f& p, float u, float vv) {
            const Vector3f o = back.MultiplyPoint3(p);
            *v++ = LineStripVertex{o.x, o.y, o.z, color, u, vv};
        };
        for (size_t i = 0; i < kTrailParticles; ++i)
        {
            // Half the size goes to each side of the centre line, so the strip is as wide as the
            // particle.
            const float w = 0.5f * store.sizeX[i];
            Vector3f prev = view.MultiplyPoint3(Vector3f(store.positionX[i], store.positionY[i], store.positionZ[i]));
            // Station 0 is the particle itself, station 1 reads slot 49, the newest point, and
            // station 50 reads slot 0, the oldest.
            for (size_t k = 0; k <= kTrailPoints; ++k)
            {
                const Vector3f p =
                    k == 0 ? prev
                           : view.MultiplyPoint3(Vector3f(ring.points[i * kTrailPoints + kTrailPoints - k].v[0],
                                                          ring.points[i * kTrailPoints + kTrailPoints - k].v[1],
                                                          ring.points[i * kTrailPoints + kTrailPoints - k].v[2]));
                const float dx = p.x - prev.x, dy = p.y - prev.y;
                // At station 0 the point equals the previous one and the length would be zero. The
                // small term prevents a division by zero; the offset is then zero and both
                // vertices fall on the particle.
                const float len = std::sqrt(dx * dx + dy * dy) + 1e-6f;
                // Turning the direction by 90 degrees in the view plane gives the offset: a step
                // along +x yields an offset along +y, scaled to w.
                const Vector3f across(-dy / len * w, dx / len * w, 0.0f);
                const float u = static_cast<float>(k) / kTrailPoints;
                // The doubled first and last vertices form triangles of no area between one trail
                // and the next, so all trails can lie in one strip with nothing visible joining
                // them.
                if (k == 0)
                    emit(p + across, u, 1.0f);
                emit(p + across, u, 1.0f);
                emit(p - across, u, 0.0f);
                if (k == kTrailPoints)
                    emit(p - across, u, 0.0f);
                prev = p;
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainStripLoop)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Both mesh rows read this one setup, so they share the mesh, the batches and the particle sizes.
struct MeshSetup
{
    ParticleSystem* system;
    Mesh* mesh;
    MeshParticleBatches batches;
    ParticleGeometryJob job;
    ParticleRenderData data;
};

MeshSetup& Meshes()
{
    static MeshSetup* setup = [] {
        auto* s = new MeshSetup;
        s->system = &MakeSystem("Meshes", kMeshParticles);
        s->mesh = Object::Produce<Mesh>(MemLabel::BaseObject);
        // A cube of four vertices a face.
        std::vector<Vector3f> positions;
        std::vector<float> uv;
        std::vector<uint32_t> colors;
        std::vector<uint32_t> indices;
        for (int face = 0; face < 6; ++face)
        {
            // Faces 0 and 1 lie across x, 2 and 3 across y, 4 and 5 across z, with the even one on
            // the negative side. Face 3 is the plane y 0.5; the low bit of c then moves the corner
            // along z and the high bit along x.
            const int axis = face / 2;
            const float side = face % 2 == 0 ? -0.5f : 0.5f;
            for (int c = 0; c < 4; ++c)
            {
                float p[3];
                p[axis] = side;
                p[(axis + 1) % 3] = (c & 1) ? 0.5f : -0.5f;
                p[(axis + 2) % 3] = (c & 2) ? 0.5f : -0.5f;
                positions.emplace_back(p[0], p[1], p[2]);
                // The same two bits give the texture coordinates, so each face shows the whole
                // texture. This is why corners are not shared between faces and the cube has 24
                // vertices instead of 8.
                uv.push_back((c & 1) ? 1.0f : 0.0f);
                uv.push_back((c & 2) ? 1.0f : 0.0f);
                colors.push_back(0xFFFFFFFFu);
            }
            // Each face starts four vertices after the last. Face 2 starts at 8 and adds 8, 9, 10
            // and 10, 9, 11.
            const uint32_t b = static_cast<uint32_t>(face * 4);
            for (uint32_t k : {0u, 1u, 2u, 2u, 1u, 3u})
                indices.push_back(b + k);
        }
        s->mesh->SetVertices(positions.data(), kMeshVertices);
        s->mesh->SetColors32(colors.data(), kMeshVertices);
        s->mesh->SetUVs(0, uv.data(), 2, kMeshVertices);
        s->mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, 0);
        s->batches.meshCount = 1;
        MeshParticleMesh& m = s->batches.meshes[0];
        // The index pointer below points into this shared data, so the data is kept in the batch
        // for as long as the setup lives.
        m.sharedMeshData = s->mesh->AcquireSharedMeshData();
        m.indices = m.sharedMeshData->GetIndices();
        m.indexCount = m.sharedMeshData->GetIndexCount();
        m.vertexCount = kMeshVertices;
        // The split comes after the mesh entry is filled in. The rows take their buffer sizes from
        // the batch totals, so they may ask for them only after this call.
        SplitMeshParticleBatches(s->batches, s->system->GetStore().randomSeed.data(), kMeshParticles);
        const uint8_t list[2] = {kStreamPosition, kStreamColor};
        s->job.activeStreams.Assign(list, 2);
        s->job.uvChannelCount = 1;
        // The stride is 12 bytes of position, 4 of colour and 8 for one pair of texture
        // coordinates. The other mesh row packs its source the same way.
        s->job.vertexStride = 24;
        // Sizes are computed once here; the kernel row reads the same array, so both rows scale
        // the cubes alike.
        ComputeRenderAttributes(s->system->GetModules(), s->system->GetStore(), s->data.attributes);
        return s;
    }();
    return *setup;
}

void BM_MeshWriter(benchmark::State& state)
{
    MeshSetup& s = Meshes();
    std::vector<uint8_t> vertices(static_cast<size_t>(s.batches.TotalVertices()) * 24 + 64);
    std::vector<uint16_t> indices(s.batches.TotalIndices() + 8);
    for (auto _ : state)
    {
        GenerateMeshParticleGeometry(s.batches, s.job, s.system->GetStore(), s.data, vertices.data(), indices.data());
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MeshWriter)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_KernelTransform(benchmark::State& state)
{
    MeshSetup& s = Meshes();
    const ParticleStore& store = s.system->GetStore();
    // The mesh interleaved as the kernel reads it: position, then colour and texture coordinate.
    const VertexData& vd = s.mesh->GetSharedMeshData().m_VertexData;
    // The mesh channels are copied into one packed block before the timing: position at byte 0,
    // colour at 12, texture coordinates at 16.
    std::vector<uint8_t> source(kMeshVertices * 24);
    for (uint32_t j = 0; j < kMeshVertices; ++j)
    {
        std::memcpy(&source[j * 24], vd.GetChannelPointer(kVertexChannelPosition, j).data, 12);
        std::memcpy(&source[j * 24 + 12], vd.GetChannelPointer(kVertexChannelColor, j).data, 4);
        std::memcpy(&source[j * 24 + 16], vd.GetChannelPointer(kVertexChannelTexCoord0, j).data, 8);
    }
    const VertexTransformKernel kernel = GetVertexTransformKernel(kVertexPosition, 12);
    std::vector<uint8_t> out(kMeshParticles * kMeshVertices * 24 + 64);
    std::vector<uint16_t> indices(s.batches.TotalIndices() + 8);
    const uint16_t* meshIndices = s.batches.meshes[0].indices;
    const uint32_t indexCount = s.batches.meshes[0].indexCount;
    for (auto _ : state)
    {
        uint8_t* dst = out.data();
        uint16_t* idx = indices.data();
        uint32_t base = 0;
        for (size_t i = 0; i < kMeshParticles; ++i)
        {
            // A quaternion takes the sine and cosine of half the angle. The stored rotation is
            // applied about the y axis here.
            const float half = 0.5f * store.rotationZ[i], sine = std::sin(half);
            Matrix4x4f m;
            m.SetTR(Vector3f(store.positionX[i], store.positionY[i], store.positionZ[i]),
                    Quaternionf(0.0f, sine, 0.0f, std::cos(half)));
            const float size = s.data.attributes.sizeX[i];
            m.Scale(Vector3f(size, size, size));
            kernel(source.data(), source.data() + source.size(), source.data(), m, dst, 24, nullptr);
            // One particle fills 576 bytes, 24 vertices of 24 bytes.
            dst += source.size();
            // Indices are 16 bits wide, so the base restarts before they can overflow. Particle
            // 2,729 has base 65,496 and reaches index 65,519; the next would start at 65,520 and
            // goes back to 0.
            if (base + kMeshVertices >= 65535)
                base = 0;
            // The mesh's own indices count from 0, so each copy is moved up by the base of its
            // particle.
            for (uint32_t k = 0; k < indexCount; ++k)
                idx[k] = static_cast<uint16_t>(meshIndices[k] + base);
            idx += indexCount;
            base += kMeshVertices;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_KernelTransform)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    // The thread is named as the main one and attached to the memory manager before the object
    // model starts; the static systems are built later, when a row first asks for them.
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    StartParticleObjectModel();
    const int result = RunInterleavedComparisons("ParticleTrailBenchmark", argc, argv,
                                                 {{"BM_TrailWriter", "BM_PlainStripLoop"},
                                                  {"BM_MeshWriter", "BM_KernelTransform"}});
    // The thread is detached only after the last row has run, and the result of the comparison
    // becomes the exit code.
    GetMemoryManager().DetachThread();
    return result;
}
