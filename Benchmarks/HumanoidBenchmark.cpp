// Skeleton pose transforms on one core: local to global of a 60-node skeleton pose (a humanoid's
// spine, limbs and fingers as a tree), 1,000 poses a run, through LocalToGlobalXformPose against a
// plain Eigen loop over the same parents and transforms (per node the parent's translation plus
// its rotated, scaled child translation, the quaternion product and the scale product). Time per
// pose is the "per_pose" counter. Also one whole retarget-and-IK pass of the humanoid golden rig,
// timed on its own (its goal is an absolute 20 µs on one core).
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <random>
#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Runtime/AnimationEvaluation/Skeleton.h"
#include "Runtime/AnimationEvaluation/Tests/HumanoidRig.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
constexpr int kNodes = 60;
constexpr int kPoses = 1000;

struct PoseData
{
    orvane::memory::ChainedAllocator allocator{MemLabel::Default, 1 << 20};
    orvane::skeleton::Skeleton* skeleton = nullptr;
    std::vector<orvane::skeleton::SkeletonPose*> local, global;
    std::vector<int32_t> parents;

    PoseData()
    {
        std::mt19937 random(60);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f), scale(0.8f, 1.2f);
        skeleton = orvane::skeleton::AllocSkeleton(kNodes, 0, allocator);
        parents.resize(kNodes);
        for (int i = 0; i < kNodes; ++i)
        {
            // A tree: chains of about five nodes hanging from earlier nodes.
            parents[i] = i == 0 ? -1 : (i % 5 == 0 ? static_cast<int32_t>(random() % i) : i - 1);
            skeleton->m_Node[i].m_ParentId = parents[i];
        }
        for (int p = 0; p < kPoses; ++p)
        {
            local.push_back(orvane::skeleton::AllocXformPose(*skeleton, allocator));
            global.push_back(orvane::skeleton::AllocXformPose(*skeleton, allocator));
            for (int i = 0; i < kNodes; ++i)
            {
                Eigen::Quaternionf q(value(random), value(random), value(random), value(random));
                q.normalize();
                const float s = scale(random);
                local.back()->m_X[i] = {{value(random), value(random), value(random), 0.0f},
                                        {q.x(), q.y(), q.z(), q.w()},
                                        {s, s, s, 0.0f}};
            }
        }
    }
};

PoseData& Data()
{
    static PoseData data;
    return data;
}

void SetPerPose(benchmark::State& state)
{
    state.counters["per_pose"] =
        benchmark::Counter(static_cast<double>(kPoses), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LocalToGlobalPoses(benchmark::State& state)
{
    PoseData& data = Data();
    for (auto _ : state)
    {
        for (int p = 0; p < kPoses; ++p)
            orvane::skeleton::LocalToGlobalXformPose(*data.skeleton, *data.local[p], *data.global[p]);
        benchmark::DoNotOptimize(data.global.data());
        benchmark::ClobberMemory();
    }
    SetPerPose(state);
}

// The peer: the same composition written plainly with Eigen's quaternions and vectors.
void BM_EigenLocalToGlobalLoop(benchmark::State& state)
{
    PoseData& data = Data();
    struct Node
    {
        Eigen::Vector3f t;
        Eigen::Quaternionf q;
        Eigen::Vector3f s;
    };
    std::vector<std::vector<Node>> local(kPoses, std::vector<Node>(kNodes)), global(kPoses, std::vector<Node>(kNodes));
    for (int p = 0; p < kPoses; ++p)
        for (int i = 0; i < kNodes; ++i)
        {
            const orvane::math::xform& x = data.local[p]->m_X[i];
            local[p][i] = {{x.t.x, x.t.y, x.t.z}, Eigen::Quaternionf(x.q.w, x.q.x, x.q.y, x.q.z), {x.s.x, x.s.y, x.s.z}};
        }
    for (auto _ : state)
    {
        for (int p = 0; p < kPoses; ++p)
        {
            const std::vector<Node>& l = local[p];
            std::vector<Node>& g = global[p];
            g[0] = l[0];
            for (int i = 1; i < kNodes; ++i)
            {
                const Node& parent = g[data.parents[i]];
                g[i].t = parent.t + parent.q * parent.s.cwiseProduct(l[i].t);
                g[i].q = parent.q * l[i].q;
                g[i].s = parent.s.cwiseProduct(l[i].s);
            }
        }
        benchmark::DoNotOptimize(global.data());
        benchmark::ClobberMemory();
    }
    SetPerPose(state);
}

// One whole humanoid evaluation of the golden run's rig (56 nodes): the muscle pose placed on the
// skeleton, the IK pass with look-at and both feet's goals, the limb twists, the global pose.
void BM_HumanoidRetargetAndIK(benchmark::State& state)
{
    humanoid_rig::HumanoidRig rig;
    const orvane::human::HumanPose pose = humanoid_rig::FixturePose();
    orvane::human::HumanPose work;
    for (auto _ : state)
    {
        humanoid_rig::RunRetargetAndIK(rig, pose, work);
        benchmark::DoNotOptimize(rig.global->m_X.Get());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_HumanoidRetargetAndIK)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_LocalToGlobalPoses)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_EigenLocalToGlobalLoop)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    const int result = RunInterleavedComparisons("HumanoidBenchmark", argc, argv,
                                                 {{"BM_LocalToGlobalPoses", "BM_EigenLocalToGlobalLoop"}});
    GetMemoryManager().RunFrameMaintenance(true);
    GetMemoryManager().DetachThread();
    return result;
}
