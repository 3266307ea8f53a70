// Instance-id lookup: the engine's instance-id map (a dense hash map behind a reader-writer lock,
// Object::IDToPointer) against the same dense map read without a lock and against
// std::unordered_map, over the ids of live run-time objects; plus a read-locked lookup while
// another thread keeps creating and deleting objects.
#include <benchmark/benchmark.h>

#include <atomic>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/PPtr.h"

namespace
{
// Times how long it takes to find a live object by its id, one lookup per iteration, with 1,000 or
// 100,000 objects alive. Each benchmark builds its own population before the timed loop, walks the
// scrambled ids round and round, and deletes the objects afterwards, so only the lookup and the
// index step are timed. The last benchmark adds a second thread that creates and deletes objects
// of the same type until a shared flag stops it. Objects are produced inside the benchmarks, so
// main sets up the object model before running them.
class BenchObject : public Object
{
public:
    BenchObject(MemoryLabel label, ObjectCreationMode mode) : Object(label, mode) {}
};

ClassType MakeBenchType()
{
    ClassType type;
    type.className = "BenchObject";
    type.factory = &ProduceObjectOfClass<BenchObject>;
    return type;
}
// Produce takes this descriptor by address, from the benchmark thread and from the churn thread
// alike, so it lives as long as the program.
ClassType gBenchType = MakeBenchType();

struct Population
{
    std::vector<Object*> objects;
    std::vector<int32_t> lookupOrder;   // ids in a scrambled order
};

Population MakePopulation(size_t count)
{
    Population p;
    for (size_t i = 0; i < count; ++i)
        p.objects.push_back(Object::Produce(&gBenchType, 0, MemLabel::BaseObject, kCreateObjectDefault));
    // A xorshift generator with a fixed seed gives every benchmark the same sequence of picks. The
    // seed must not be zero, because the shifts would then yield zero forever. The first step
    // turns 2463534242 into 723471715, which picks objects[715] of 1,000.
    uint32_t x = 2463534242u;
    p.lookupOrder.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Picks are made with replacement, so some ids occur several times and others not at all,
        // but each belongs to a live object and no lookup misses.
        p.lookupOrder.push_back(p.objects[x % count]->GetInstanceID());
    }
    return p;
}

void FreePopulation(Population& p)
{
    for (Object* object : p.objects)
        Object::Delete(object);
}

void BM_InstanceIDMapLocked(benchmark::State& state)
{
    Population p = MakePopulation(static_cast<size_t>(state.range(0)));
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Object::IDToPointer(p.lookupOrder[i]));
        i = i + 1 == p.lookupOrder.size() ? 0 : i + 1;
    }
    FreePopulation(p);
}
BENCHMARK(BM_InstanceIDMapLocked)->Arg(1000)->Arg(100000);

void BM_PPtrResolve(benchmark::State& state)
{
    Population p = MakePopulation(static_cast<size_t>(state.range(0)));
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(ResolveInstanceID(p.lookupOrder[i]));
        i = i + 1 == p.lookupOrder.size() ? 0 : i + 1;
    }
    FreePopulation(p);
}
BENCHMARK(BM_PPtrResolve)->Arg(1000)->Arg(100000);

void BM_DenseMapUnlocked(benchmark::State& state)
{
    Population p = MakePopulation(static_cast<size_t>(state.range(0)));
    // The map marks its empty and deleted cells with these two keys, so neither may be the id of
    // an object.
    core::IntHashMap<Object*> map(kInstanceIDMapEmptyKey, kInstanceIDMapDeletedKey, MemLabel::STL, 0x8000);
    for (Object* object : p.objects)
        map[object->GetInstanceID()] = object;
    size_t i = 0;
    for (auto _ : state)
    {
        auto it = map.find(p.lookupOrder[i]);
        benchmark::DoNotOptimize(it != map.end() ? it->second : nullptr);
        i = i + 1 == p.lookupOrder.size() ? 0 : i + 1;
    }
    FreePopulation(p);
}
BENCHMARK(BM_DenseMapUnlocked)->Arg(1000)->Arg(100000);

void BM_StdUnorderedMap(benchmark::State& state)
{
    Population p = MakePopulation(static_cast<size_t>(state.range(0)));
    std::unordered_map<int32_t, Object*> map;
    // Room for 32,768 entries: the run with 100,000 objects still grows the table, but while it is
    // filled, before timing starts.
    map.reserve(0x8000);
    for (Object* object : p.objects)
        map[object->GetInstanceID()] = object;
    size_t i = 0;
    for (auto _ : state)
    {
        auto it = map.find(p.lookupOrder[i]);
        benchmark::DoNotOptimize(it != map.end() ? it->second : nullptr);
        i = i + 1 == p.lookupOrder.size() ? 0 : i + 1;
    }
    FreePopulation(p);
}
BENCHMARK(BM_StdUnorderedMap)->Arg(1000)->Arg(100000);

// Lookups while another thread creates and deletes objects (writers take the write lock).
std::atomic<bool> gStopChurn{false};
void* ChurnThread(void*)
{
    std::vector<Object*> batch;
    // The flag is read only between batches, so the thread always leaves with its last 64 objects
    // deleted.
    while (!gStopChurn.load(std::memory_order_acquire))
    {
        for (int i = 0; i < 64; ++i)
            batch.push_back(Object::Produce(&gBenchType, 0, MemLabel::BaseObject, kCreateObjectDefault));
        for (Object* object : batch)
            Object::Delete(object);
        batch.clear();
    }
    return nullptr;
}

void BM_InstanceIDMapLockedWithConcurrentCreation(benchmark::State& state)
{
    Population p = MakePopulation(static_cast<size_t>(state.range(0)));
    // Google Benchmark may call this function several times, and the previous call left the flag
    // true; without the reset the new thread would stop at once.
    gStopChurn = false;
    Thread churn;
    churn.Run(ChurnThread, nullptr);
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Object::IDToPointer(p.lookupOrder[i]));
        i = i + 1 == p.lookupOrder.size() ? 0 : i + 1;
    }
    gStopChurn = true;
    churn.WaitForExit();
    FreePopulation(p);
}
// Real time is used because a thread blocked on the lock consumes no CPU time, and that waiting is
// part of what is measured.
BENCHMARK(BM_InstanceIDMapLockedWithConcurrentCreation)->Arg(100000)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    Object::InitializeObjectModel();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Object::CleanupObjectModel();
    GetMemoryManager().DetachThread();
    return 0;
}
