// World values of moved transforms against a plain parent-before-child loop over cached local and
// world matrices (no change tracking; it recomputes every world matrix each round).
//
// - World matrices: every transform is moved (local position, without notification), then
//   GetLocalToWorldMatrix is read for every transform on the main thread. Chains of 64, chains of
//   8 and flat (every transform a child of one root); 10k transforms.
// - World positions: the transform hierarchy's change gathering (changes marked per system,
//   gathered in batches of 32 on the job queue, each world position composed from its parent's
//   stored world values). Chains of 64 and flat; 10k and 100k transforms; 10% or 100% of them
//   moved per round.
//
// Both engine benchmarks compare their last round with the plain loop's at the same offsets, bit
// for bit (matrices, positions), and fail with an error when they differ. The program runs the
// pairs interleaved and prints the median ratios with the load average.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"
#include "Runtime/Objects/Transform/TransformMath.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
const Vector3f kStartPosition(1.0f, 0.5f, 0.0f);
const Quaternionf kRotation(0, 0.0998f, 0, 0.995f);
const Vector3f kScale(1.01f, 0.99f, 1.0f);

// Parent of transform i (i >= 1) in chains of the given length below the root (transform 0);
// chains of 1 are the flat shape.
int32_t ParentOf(int32_t i, int32_t chain)
{
    return (i - 1) % chain == 0 ? 0 : i - 1;
}

// Whether transform i moves in a round with the given share of moved transforms: in chains, the
// ends of the chains (so the share of changed transforms, subtrees included, is the moved share).
bool IsMoved(int32_t i, int32_t chain, int32_t percent)
{
    if (chain == 1)
        return i % (100 / percent) == 1 % (100 / percent);
    const int32_t position = (i - 1) % chain;
    return position >= chain - chain * percent / 100;
}

Vector3f MovedPosition(float offset)
{
    return Vector3f(offset, 0.5f, 0.0f);
}

struct Tree
{
    std::vector<Transform*> transforms;

    Tree(int32_t count, int32_t chain, int32_t system)
    {
        transforms.resize(count);
        for (int32_t i = 0; i < count; ++i)
        {
            Transform* t = Object::Produce<Transform>();
            t->Reset();
            t->SetSerializedValues(kStartPosition, kRotation, kScale);
            transforms[i] = t;
            if (i > 0)
            {
                Transform* parent = transforms[ParentOf(i, chain)];
                t->SetParentInternal(parent);
                parent->GetChildrenInternal().push_back(t);
            }
        }
        transforms[0]->RebuildHierarchy();
        if (system < 0)
            return;
        TransformHierarchy& h = *transforms[0]->GetHierarchy();
        for (int32_t e = 0; e >= 0; e = h.nextIndices[e])
            TransformChangeDispatch::Get()->SetSystemInterested(h, e, system, true);
    }
    ~Tree()
    {
        for (size_t i = transforms.size(); i-- > 0;)
            Object::Delete(transforms[i]);
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    void Move(int32_t chain, int32_t percent, float offset)
    {
        for (size_t i = 1; i < transforms.size(); ++i)
            if (IsMoved(static_cast<int32_t>(i), chain, percent))
                transforms[i]->SetLocalPositionWithoutNotification(MovedPosition(offset));
    }
};

// The peer: local and world matrices of the same transforms, parent indices, and one loop.
struct PlainLoop
{
    std::vector<Matrix4x4f> local, world;
    std::vector<int32_t> parent;

    PlainLoop(int32_t count, int32_t chain) : local(count), world(count), parent(count)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            local[i].SetTRS(kStartPosition, kRotation, kScale);
            parent[i] = i == 0 ? -1 : ParentOf(i, chain);
        }
    }
    void Round(int32_t chain, int32_t percent, float offset)
    {
        const int32_t count = static_cast<int32_t>(local.size());
        for (int32_t i = 1; i < count; ++i)
            if (IsMoved(i, chain, percent))
                local[i].SetPosition(MovedPosition(offset));
        world[0] = local[0];
        for (int32_t i = 1; i < count; ++i)
            MultiplyMatrices3x4(world[parent[i]], local[i], world[i]);
    }
};

// ---------------------------------------------------------------------------------------------
// World matrices

void BM_HierarchyWorldMatrices(benchmark::State& state)
{
    const int32_t count = static_cast<int32_t>(state.range(0));
    const int32_t chain = static_cast<int32_t>(state.range(1));
    Tree tree(count, chain, -1);
    std::vector<Matrix4x4f> world(count);
    float offset = 0.0f;
    for (auto _ : state)
    {
        offset += 1.0f;
        tree.Move(chain, 100, offset);
        for (int32_t i = 0; i < count; ++i)
            world[i] = tree.transforms[i]->GetLocalToWorldMatrix();
        benchmark::DoNotOptimize(world.data());
    }
    // The plain loop run to the same offset gives the same matrices, bit for bit.
    PlainLoop plain(count, chain);
    plain.Round(chain, 100, offset);
    if (std::memcmp(world.data(), plain.world.data(), sizeof(Matrix4x4f) * world.size()) != 0)
        state.SkipWithError("the world matrices differ from the plain loop's");
}

// The peer's rounds: n transforms in chains, the given share moved.
void RunPlainLoop(benchmark::State& state, int32_t percent)
{
    const int32_t count = static_cast<int32_t>(state.range(0));
    const int32_t chain = static_cast<int32_t>(state.range(1));
    PlainLoop plain(count, chain);
    float offset = 0.0f;
    for (auto _ : state)
    {
        offset += 1.0f;
        plain.Round(chain, percent, offset);
        benchmark::DoNotOptimize(plain.world.data());
    }
}

void BM_PlainWorldMatrices(benchmark::State& state)
{
    RunPlainLoop(state, 100);
}

void MatrixShapes(benchmark::internal::Benchmark* b)
{
    for (int64_t chain : {64, 8, 1})
        b->Args({10000, chain});
}

// ---------------------------------------------------------------------------------------------
// World positions through the change gathering

struct Output
{
    std::vector<Vector3f> positions;
    std::vector<uint8_t> seen;
    std::atomic<uint32_t> count{0};
};

void GatherWorldPositions(void* user, int32_t, const TransformAccess* records, uint32_t count)
{
    Output& out = *static_cast<Output*>(user);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t e = records[i].index;
        out.positions[e] = TransformMath::CalculateWorldPosition(*records[i].hierarchy, e);
        out.seen[e] = 1;
    }
    out.count.fetch_add(count, std::memory_order_relaxed);
}

int32_t PositionSystem()
{
    static const int32_t system = TransformChangeDispatch::Get()->RegisterSystem(kTransformChangePosition);
    return system;
}

void GatherRound(Tree& tree, Output& out)
{
    TransformChangeDispatch::Get()->QueueTransformHierarchy(*tree.transforms[0]->GetHierarchy());
    TransformChangeDispatch::Get()->GetAndClearChangedAsBatchedJobs(PositionSystem(), &GatherWorldPositions, &out,
                                                                    nullptr);
}

void BM_HierarchyWorldPositions(benchmark::State& state)
{
    const int32_t count = static_cast<int32_t>(state.range(0));
    const int32_t chain = static_cast<int32_t>(state.range(1));
    const int32_t percent = static_cast<int32_t>(state.range(2));
    Tree tree(count, chain, PositionSystem());
    Output out;
    out.positions.resize(count);
    out.seen.resize(count);
    float offset = 0.0f;
    for (auto _ : state)
    {
        offset += 1.0f;
        // Moving a transform marks it and its subtree for the system.
        tree.Move(chain, percent, offset);
        GatherRound(tree, out);
        benchmark::DoNotOptimize(out.positions.data());
    }
    state.counters["updated"] = static_cast<double>(out.count.load()) / static_cast<double>(state.iterations());

    // One more round: the gathered positions are the plain loop's translations, bit for bit.
    offset += 1.0f;
    std::fill(out.seen.begin(), out.seen.end(), 0);
    tree.Move(chain, percent, offset);
    GatherRound(tree, out);
    PlainLoop plain(count, chain);
    plain.Round(chain, percent, offset);
    for (int32_t i = 0; i < count; ++i)
    {
        const uint32_t e = static_cast<uint32_t>(tree.transforms[i]->GetIndex());
        const Vector3f expected = plain.world[i].GetPosition();
        if (out.seen[e] != 0 && std::memcmp(&out.positions[e], &expected, sizeof(Vector3f)) != 0)
        {
            state.SkipWithError("the gathered world positions differ from the plain loop's");
            break;
        }
    }
}

void BM_PlainMatrixLoop(benchmark::State& state)
{
    RunPlainLoop(state, static_cast<int32_t>(state.range(2)));
}

void PositionShapes(benchmark::internal::Benchmark* b)
{
    for (int64_t count : {10000, 100000})
        for (int64_t chain : {1, 64})
            for (int64_t percent : {10, 100})
                b->Args({count, chain, percent});
}

BENCHMARK(BM_HierarchyWorldMatrices)->Apply(MatrixShapes)->ArgNames({"n", "chain"})->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainWorldMatrices)->Apply(MatrixShapes)->ArgNames({"n", "chain"})->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_HierarchyWorldPositions)->Apply(PositionShapes)->ArgNames({"n", "chain", "moved%"})
    ->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainMatrixLoop)->Apply(PositionShapes)->ArgNames({"n", "chain", "moved%"})
    ->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    TypeRegistryStartup();
    TypeRegistry& registry = *GetTypeRegistry();
    RegisterPlayerClasses(registry);
    InitializeTypes(registry);
    Object::InitializeObjectModel();
    InitializeMessageSystem(&registry);
    CallInitializeClassCallbacks(registry);
    MessageHandler::Get().InitializeClasses();
    CreateJobQueue();

    const int result = RunInterleavedComparisons("TransformHierarchyBenchmark", argc, argv,
                                                 {{"BM_HierarchyWorldMatrices", "BM_PlainWorldMatrices"},
                                                  {"BM_HierarchyWorldPositions", "BM_PlainMatrixLoop"}});

    DestroyJobQueue();
    CallCleanupClassCallbacks(registry);
    CleanupMessageSystem();
    TypeRegistryCleanup();
    Object::CleanupObjectModel();
    GetMemoryManager().DetachThread();
    return result;
}
