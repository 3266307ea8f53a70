// World positions of changed transforms: the transform hierarchy (changes marked per system,
// gathered in batches of 32 on the job queue, each world position composed from its parent's
// stored world values) against a plain parent-before-child loop over cached local and world
// matrices.
//
// Shapes: flat (every transform a child of one root) and deep (chains of 64 below one root);
// 10k and 100k transforms; 10% or 100% of them moved per iteration. The plain loop has no change
// tracking and recomputes every world matrix each time.
#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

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
constexpr int kChainLength = 64;

// Parent of transform i (i >= 1); transform 0 is the root.
int32_t ParentOf(int32_t i, bool deep)
{
    if (!deep)
        return 0;
    return (i - 1) % kChainLength == 0 ? 0 : i - 1;
}

// Whether transform i moves in an iteration with the given share of moved transforms.
bool IsMoved(int32_t i, bool deep, int32_t percent)
{
    if (!deep)
        return i % (100 / percent) == 1 % (100 / percent);
    const int32_t position = (i - 1) % kChainLength;
    return position >= kChainLength - kChainLength * percent / 100;
}

struct Tree
{
    std::vector<Transform*> transforms;
};

Tree MakeTree(int32_t count, bool deep, int32_t system)
{
    Tree tree;
    tree.transforms.resize(count);
    for (int32_t i = 0; i < count; ++i)
    {
        Transform* t = Object::Produce<Transform>();
        t->Reset();
        t->SetSerializedValues(Vector3f(1.0f, 0.5f, 0.0f), Quaternionf(0, 0.0998f, 0, 0.995f), Vector3f::one);
        tree.transforms[i] = t;
        if (i > 0)
        {
            Transform* parent = tree.transforms[ParentOf(i, deep)];
            t->SetParentInternal(parent);
            parent->GetChildrenInternal().push_back(t);
        }
    }
    tree.transforms[0]->RebuildHierarchy();
    TransformHierarchy& h = *tree.transforms[0]->GetHierarchy();
    for (int32_t e = 0; e >= 0; e = h.nextIndices[e])
        TransformChangeDispatch::Get()->SetSystemInterested(h, e, system, true);
    return tree;
}

void FreeTree(Tree& tree)
{
    for (size_t i = tree.transforms.size(); i-- > 0;)
        Object::Delete(tree.transforms[i]);
}

struct Output
{
    std::vector<Vector3f> positions;
    std::atomic<uint32_t> count{0};
};

void GatherWorldPositions(void* user, int32_t, const TransformAccess* records, uint32_t count)
{
    Output& out = *static_cast<Output*>(user);
    for (uint32_t i = 0; i < count; ++i)
        out.positions[records[i].index] = TransformMath::CalculateWorldPosition(*records[i].hierarchy, records[i].index);
    out.count.fetch_add(count, std::memory_order_relaxed);
}

void BM_HierarchyWorldPositions(benchmark::State& state)
{
    const int32_t count = static_cast<int32_t>(state.range(0));
    const bool deep = state.range(1) != 0;
    const int32_t percent = static_cast<int32_t>(state.range(2));
    static int32_t system = TransformChangeDispatch::Get()->RegisterSystem(kTransformChangePosition);
    Tree tree = MakeTree(count, deep, system);
    Output out;
    out.positions.resize(count);
    float offset = 0.0f;
    for (auto _ : state)
    {
        offset += 1.0f;
        // Moving a transform marks it and its subtree for the system; in the deep shape the moved
        // transforms are the ends of the chains, so the marked share is the moved share.
        for (int32_t i = 1; i < count; ++i)
            if (IsMoved(i, deep, percent))
                tree.transforms[i]->SetLocalPositionWithoutNotification(Vector3f(offset, 0.5f, 0.0f));
        TransformChangeDispatch::Get()->QueueTransformHierarchy(*tree.transforms[0]->GetHierarchy());
        TransformChangeDispatch::Get()->GetAndClearChangedAsBatchedJobs(system, &GatherWorldPositions, &out, nullptr);
        benchmark::DoNotOptimize(out.positions.data());
    }
    state.counters["updated"] = static_cast<double>(out.count.load()) / static_cast<double>(state.iterations());
    FreeTree(tree);
}

void BM_PlainMatrixLoop(benchmark::State& state)
{
    const int32_t count = static_cast<int32_t>(state.range(0));
    const bool deep = state.range(1) != 0;
    const int32_t percent = static_cast<int32_t>(state.range(2));
    std::vector<Matrix4x4f> local(count), world(count);
    std::vector<int32_t> parent(count);
    for (int32_t i = 0; i < count; ++i)
    {
        local[i].SetTRS(Vector3f(1.0f, 0.5f, 0.0f), Quaternionf(0, 0.0998f, 0, 0.995f), Vector3f::one);
        parent[i] = i == 0 ? -1 : ParentOf(i, deep);
    }
    float offset = 0.0f;
    for (auto _ : state)
    {
        offset += 1.0f;
        for (int32_t i = 1; i < count; ++i)
            if (IsMoved(i, deep, percent))
                local[i].SetPosition(Vector3f(offset, 0.5f, 0.0f));
        world[0] = local[0];
        for (int32_t i = 1; i < count; ++i)
            MultiplyMatrices3x4(world[parent[i]], local[i], world[i]);
        benchmark::DoNotOptimize(world.data());
    }
}

void Shapes(benchmark::internal::Benchmark* b)
{
    for (int64_t count : {10000, 100000})
        for (int64_t deep : {0, 1})
            for (int64_t percent : {10, 100})
                b->Args({count, deep, percent});
}
BENCHMARK(BM_HierarchyWorldPositions)->Apply(Shapes)->ArgNames({"n", "deep", "dirty%"})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainMatrixLoop)->Apply(Shapes)->ArgNames({"n", "deep", "dirty%"})->Unit(benchmark::kMicrosecond);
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

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    DestroyJobQueue();
    CallCleanupClassCallbacks(registry);
    CleanupMessageSystem();
    TypeRegistryCleanup();
    Object::CleanupObjectModel();
    GetMemoryManager().DetachThread();
    return 0;
}
