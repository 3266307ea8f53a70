// Temporary allocators against the system heap: the per-thread stack allocator (LIFO push and
// pop), the job-temporary linear allocator (one thread and several) and malloc/free.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Allocator/ThreadsafeLinearAllocator.h"

namespace
{
constexpr int kDepth = 8;

void BM_StackAllocatorPushPop(benchmark::State& state)
{
    StackAllocator stack(1048576, 3, "ALLOC_TEMP_THREAD");
    const size_t size = size_t(state.range(0));
    void* blocks[kDepth];
    for (auto _ : state)
    {
        for (int i = 0; i < kDepth; ++i)
            blocks[i] = stack.Allocate(size, 16);
        benchmark::DoNotOptimize(blocks);
        for (int i = kDepth - 1; i >= 0; --i)
            stack.Deallocate(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kDepth);
}
BENCHMARK(BM_StackAllocatorPushPop)->Arg(16)->Arg(256)->Arg(4096);

void BM_MallocPushPop(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    void* blocks[kDepth];
    for (auto _ : state)
    {
        for (int i = 0; i < kDepth; ++i)
            blocks[i] = std::malloc(size);
        benchmark::DoNotOptimize(blocks);
        for (int i = kDepth - 1; i >= 0; --i)
            std::free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kDepth);
}
BENCHMARK(BM_MallocPushPop)->Arg(16)->Arg(256)->Arg(4096);

ThreadsafeLinearAllocator& JobAllocator()
{
    static ThreadsafeLinearAllocator* allocator = new ThreadsafeLinearAllocator(262144, 64, "ALLOC_TEMP_JOB");
    return *allocator;
}

void BM_ThreadsafeLinearAllocator(benchmark::State& state)
{
    ThreadsafeLinearAllocator& allocator = JobAllocator();
    const size_t size = size_t(state.range(0));
    void* blocks[kDepth];
    for (auto _ : state)
    {
        for (int i = 0; i < kDepth; ++i)
            blocks[i] = allocator.Allocate(size, 16);
        benchmark::DoNotOptimize(blocks);
        for (int i = 0; i < kDepth; ++i)
            allocator.Deallocate(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kDepth);
}
BENCHMARK(BM_ThreadsafeLinearAllocator)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(BM_ThreadsafeLinearAllocator)->Arg(256)->Threads(4)->UseRealTime();

void BM_MallocFreeInOrder(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    void* blocks[kDepth];
    for (auto _ : state)
    {
        for (int i = 0; i < kDepth; ++i)
            blocks[i] = std::malloc(size);
        benchmark::DoNotOptimize(blocks);
        for (int i = 0; i < kDepth; ++i)
            std::free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kDepth);
}
BENCHMARK(BM_MallocFreeInOrder)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(BM_MallocFreeInOrder)->Arg(256)->Threads(4)->UseRealTime();
}

BENCHMARK_MAIN();
