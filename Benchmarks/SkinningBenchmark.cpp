// Bone skinning on one core: 100,000 vertices of position and normal, four bones a vertex over 32
// bones, deformed through the engine's request (DeformSkinnedMesh, the vectorised routine) against
// a plain Eigen loop over the same vertices, weights and matrices (per vertex the weighted sum of
// four 4x4 matrices, then the point and the normal through it). Time per vertex is the
// "per_vertex" counter.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <random>
#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Meshes/MeshSkinning.h"

namespace
{
constexpr int kVertices = 100000;
constexpr int kBones = 32;

struct SkinData
{
    // Six floats a vertex, interleaved: position in floats 0 to 2, normal in 3 to 5. Vertex 2
    // therefore starts at float 12.
    std::vector<float> source = std::vector<float>(kVertices * 6);
    std::vector<float> destination = std::vector<float>(kVertices * 6);
    std::vector<BoneInfluence4> skin = std::vector<BoneInfluence4>(kVertices);
    std::vector<Matrix4x4f> bones = std::vector<Matrix4x4f>(kBones);

    // The fixed seed gives each run the same vertices, weights and bones, so timings of different
    // runs compare the same work.
    SkinData()
    {
        std::mt19937 random(148);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f), unit(0.0f, 1.0f);
        for (float& f : source)
            f = value(random);
        for (BoneInfluence4& s : skin)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
            {
                s.weight[k] = unit(random);
                sum += s.weight[k];
                // The four picks are independent, so a vertex may name one bone twice; its weights
                // then simply add up in the blend.
                s.index[k] = static_cast<int32_t>(random() % kBones);
            }
            // Dividing by the sum makes the four weights add up to 1, which keeps the blended
            // matrix's bottom row at 0, 0, 0, 1. Weights 0.2, 0.4, 0.6 and 0.8 sum to 2 and become
            // 0.1, 0.2, 0.3 and 0.4.
            for (float& w : s.weight)
                w /= sum;
        }
        // Elements are stored column by column, so 3, 7, 11 and 15 form the bottom row, set to 0,
        // 0, 0, 1 to make each bone an affine transform.
        for (Matrix4x4f& m : bones)
            for (int e = 0; e < 16; ++e)
                m.m_Data[e] = e % 4 == 3 ? (e == 15 ? 1.0f : 0.0f) : value(random);
    }
};

SkinData& Data()
{
    // Built on the first call, which both benchmarks make ahead of their timed loops, and shared
    // by them from then on.
    static SkinData data;
    return data;
}

void SetPerVertex(benchmark::State& state)
{
    // The rate counts the vertices of all iterations per second, and the inversion turns it into
    // seconds per vertex: an iteration of 200 microseconds gives 2 ns.
    state.counters["per_vertex"] = benchmark::Counter(
        static_cast<double>(kVertices), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SkinFourBones(benchmark::State& state)
{
    SkinData& data = Data();
    SkinDeformInfo* info = CreateSkinDeformInfo(kBones, 0);
    std::copy(data.bones.begin(), data.bones.end(), info->skinMatrices);
    info->bonesPerVertex = 4;
    info->boneWeights = data.skin.data();
    info->source = reinterpret_cast<const uint8_t*>(data.source.data());
    info->destination = reinterpret_cast<uint8_t*>(data.destination.data());
    // 24 bytes are the six floats of a vertex, and the normal starts 12 bytes in, after three of
    // them.
    info->sourceStride = info->destinationStride = 24;
    info->normalOffset = 12;
    info->skinNormals = true;
    info->vertexCount = kVertices;
    for (auto _ : state)
    {
        DeformSkinnedMesh(*info);
        benchmark::DoNotOptimize(data.destination.data());
        benchmark::ClobberMemory();
    }
    ReleaseSkinDeformInfo(info);
    SetPerVertex(state);
}

// The peer: the same skinning written plainly with Eigen's fixed-size matrices.
void BM_EigenFourBoneLoop(benchmark::State& state)
{
    SkinData& data = Data();
    std::vector<Eigen::Matrix4f> bones(kBones);
    // Eigen's default storage is column-major as well, so the elements map across without a
    // transpose; the copy stays outside the timing.
    for (int b = 0; b < kBones; ++b)
        bones[b] = Eigen::Map<const Eigen::Matrix4f>(data.bones[b].m_Data);
    for (auto _ : state)
    {
        for (int v = 0; v < kVertices; ++v)
        {
            const BoneInfluence4& s = data.skin[v];
            // Naming the matrix type evaluates the weighted sum once; with auto it would remain an
            // expression, worked out again for both products below.
            const Eigen::Matrix4f m = bones[s.index[0]] * s.weight[0] + bones[s.index[1]] * s.weight[1] +
                                      bones[s.index[2]] * s.weight[2] + bones[s.index[3]] * s.weight[3];
            const float* in = data.source.data() + 6 * v;
            float* out = data.destination.data() + 6 * v;
            // The w of 1 lets the translation column move the point, while the normal goes through
            // the upper 3x3 alone and is not renormalised.
            const Eigen::Vector4f p = m * Eigen::Vector4f(in[0], in[1], in[2], 1.0f);
            const Eigen::Vector3f n = m.topLeftCorner<3, 3>() * Eigen::Map<const Eigen::Vector3f>(in + 3);
            Eigen::Map<Eigen::Vector3f> position(out), normal(out + 3);
            position = p.head<3>();
            normal = n;
        }
        benchmark::DoNotOptimize(data.destination.data());
        benchmark::ClobberMemory();
    }
    SetPerVertex(state);
}

BENCHMARK(BM_SkinFourBones)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_EigenFourBoneLoop)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    // The result is held so that the maintenance and the thread's detachment come after the last
    // benchmark.
    const int result =
        RunInterleavedComparisons("SkinningBenchmark", argc, argv, {{"BM_SkinFourBones", "BM_EigenFourBoneLoop"}});
    GetMemoryManager().RunFrameMaintenance(true);
    GetMemoryManager().DetachThread();
    return result;
}
