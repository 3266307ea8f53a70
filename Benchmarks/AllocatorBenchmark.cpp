// Labelled allocation and free of mixed sizes through the memory manager, against the C
// library's malloc and free.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "Runtime/Core/Allocator/DefaultAllocator.h"
#include "Runtime/Core/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
constexpr size_t kSlots = 1024;

// Mostly small requests with a tail of larger ones, as engine traffic is.
std::vector<size_t> MixedSizes()
{
    std::vector<size_t> sizes(kSlots);
    uint32_t x = 12345;
    for (size_t& s : sizes)
    {
        x = x * 1664525u + 1013904223u;
        const uint32_t r = x >> 8;
        s = (r % 8 == 0) ? 256 + r % 3840 : 8 + r % 248;
    }
    return sizes;
}

// Each iteration frees the oldest block of a ring and takes a new one of the next size.
template <class Alloc, class Free>
void RingTraffic(benchmark::State& state, Alloc alloc, Free release)
{
    const std::vector<size_t> sizes = MixedSizes();
    std::vector<void*> ring(kSlots, nullptr);
    size_t i = 0;
    for (auto _ : state)
    {
        const size_t slot = i & (kSlots - 1);
        release(ring[slot]);
        ring[slot] = alloc(sizes[slot]);
        benchmark::DoNotOptimize(ring[slot]);
        ++i;
    }
    for (void* p : ring)
        release(p);
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_SystemMalloc(benchmark::State& state)
{
    RingTraffic(state, [](size_t n) { return malloc(n); }, [](void* p) { free(p); });
}

void BM_Labelled(benchmark::State& state)
{
    const MemoryLabel label = MemoryLabel(state.range(0));
    state.SetLabel(GetMemoryLabelName(label));
    RingTraffic(
        state, [label](size_t n) { return MemoryAllocate(n, 16, label, 0, __FILE__, __LINE__); },
        [label](void* p) { MemoryFree(p, label); });
}

void BM_OperatorNewDelete(benchmark::State& state)
{
    RingTraffic(state, [](size_t n) { return static_cast<void*>(new char[n]); },
                [](void* p) { delete[] static_cast<char*>(p); });
}

// A block freed under another label than it was taken with: the owner search.
void BM_LabelMismatchFree(benchmark::State& state)
{
    RingTraffic(
        state, [](size_t n) { return MemoryAllocate(n, 16, MemLabel::Texture, 0, __FILE__, __LINE__); },
        [](void* p) { MemoryFree(p, MemLabel::String); });
}

void BM_DynamicHeapPools(benchmark::State& state)
{
    static DynamicHeapAllocator heap(1048576, 0, true, "ALLOC_BENCH");
    RingTraffic(state, [](size_t n) { return heap.Allocate(n, 16); }, [](void* p) { heap.Deallocate(p); });
}
}

BENCHMARK(BM_SystemMalloc);
BENCHMARK(BM_SystemMalloc)->Threads(4);
BENCHMARK(BM_Labelled)->Arg(MemLabel::Default)->Arg(MemLabel::Texture)->Arg(MemLabel::NewDelete)->Arg(MemLabel::TempJobAlloc);
BENCHMARK(BM_Labelled)->Arg(MemLabel::Default)->Threads(4);
BENCHMARK(BM_OperatorNewDelete);
BENCHMARK(BM_OperatorNewDelete)->Threads(4);
BENCHMARK(BM_LabelMismatchFree);
BENCHMARK(BM_DynamicHeapPools);

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    GetMemoryManager().DetachThread();
    return 0;
}
