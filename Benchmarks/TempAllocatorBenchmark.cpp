// Temporary allocators against the system heap: the per-thread stack allocator (LIFO push and
// pop), the job-temporary linear allocator (one thread and several) and malloc/free.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
// Blocks held at the same time in each iteration. Items processed count one allocation and its
// release together, so an iteration is 8 items.
constexpr int kDepth = 8;

void BM_StackAllocatorPushPop(benchmark::State& state)
{
    // Created outside the loop, so its set-up is not timed and every iteration reuses the same
    // allocator, empty again after the pops.
    StackAllocator stack(1048576, 3, "ALLOC_TEMP_THREAD");
    const size_t size = size_t(state.range(0));
    void* blocks[kDepth];
    for (auto _ : state)
    {
        for (int i = 0; i < kDepth; ++i)
            blocks[i] = stack.Allocate(size, 16);
        benchmark::DoNotOptimize(blocks);
        // Released newest first, the order a stack allocator is built for: block 7 goes first and
        // block 0 last.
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
        // Lets the pointers escape. Without this the compiler may remove a malloc and free pair
        // whose memory is never used.
        benchmark::DoNotOptimize(blocks);
        // Frees in the same reverse order as the stack allocator's row, so the two differ only in
        // the allocator.
        for (int i = kDepth - 1; i >= 0; --i)
            std::free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kDepth);
}
BENCHMARK(BM_MallocPushPop)->Arg(16)->Arg(256)->Arg(4096);

ThreadsafeLinearAllocator& JobAllocator()
{
    // Created on first use, with thread-safe initialisation, and never deleted. All runs and all
    // benchmark threads therefore share one instance, and nothing is destroyed at exit while it
    // might still be in use.
    static ThreadsafeLinearAllocator* allocator = new ThreadsafeLinearAllocator(262144, 64, "ALLOC_TEMP_JOB");
    return *allocator;
}

void BM_ThreadsafeLinearAllocator(benchmark::State& state)
{
    // In the four-thread run each thread executes this function with its own blocks array but the
    // same allocator, so that row includes the contention between them.
    ThreadsafeLinearAllocator& allocator = JobAllocator();
    const size_t size = size_t(state.range(0));
    void* blocks[kDepth];
    for (auto _ : state)
    {
        for (int i = 0; i < kDepth; ++i)
            blocks[i] = allocator.Allocate(size, 16);
        benchmark::DoNotOptimize(blocks);
        // Released oldest first, unlike the stack rows; BM_MallocFreeInOrder repeats this order
        // for the heap.
        for (int i = 0; i < kDepth; ++i)
            allocator.Deallocate(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kDepth);
}
BENCHMARK(BM_ThreadsafeLinearAllocator)->Arg(16)->Arg(256)->Arg(4096);
// With several threads the rate is based on wall-clock time, so it shows the combined throughput
// and not the CPU time added up over threads.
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

// The same patterns through the memory manager's routing (labels TempAlloc and TempJobAlloc)
// on the main thread, whose stack allocator the manager made at start-up.
void BM_ManagerTempAllocPushPop(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    void* blocks[kDepth];
    for (auto _ : state)
    {
        // The size, alignment and count match BM_StackAllocatorPushPop, so the difference between
        // the rows is mainly the cost of going through the manager.
        for (int i = 0; i < kDepth; ++i)
            blocks[i] = MemoryAllocate(size, 16, MemLabel::TempAlloc, 0, __FILE__, __LINE__);
        benchmark::DoNotOptimize(blocks);
        // The label must be the one used to allocate, since it takes part in the routing, and the
        // order stays newest first for the stack allocator behind it.
        for (int i = kDepth - 1; i >= 0; --i)
            MemoryFree(blocks[i], MemLabel::TempAlloc);
    }
    state.SetItemsProcessed(state.iterations() * kDepth);
}
BENCHMARK(BM_ManagerTempAllocPushPop)->Arg(16)->Arg(256)->Arg(4096);

void BM_ManagerTempJobAlloc(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    void* blocks[kDepth];
    for (auto _ : state)
    {
        for (int i = 0; i < kDepth; ++i)
            blocks[i] = MemoryAllocate(size, 16, MemLabel::TempJobAlloc, 0, __FILE__, __LINE__);
        benchmark::DoNotOptimize(blocks);
        // Oldest first, as in BM_ThreadsafeLinearAllocator, so the two rows can be compared
        // directly.
        for (int i = 0; i < kDepth; ++i)
            MemoryFree(blocks[i], MemLabel::TempJobAlloc);
    }
    state.SetItemsProcessed(state.iterations() * kDepth);
}
BENCHMARK(BM_ManagerTempJobAlloc)->Arg(16)->Arg(256)->Arg(4096);
}

int main(int argc, char** argv)
{
    // Engine start-up order: the main thread, then the memory manager's set-up.
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    // Has to come before any benchmark runs, because the TempAlloc row relies on this thread's
    // stack allocator.
    GetMemoryManager().AttachMainThread();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Maintenance and detaching wait until the benchmarks are over, as the manager rows still need
    // this thread attached.
    GetMemoryManager().RunFrameMaintenance(true);
    GetMemoryManager().DetachThread();
    return 0;
}
