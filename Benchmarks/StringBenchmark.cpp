// The engine string's hot paths (inline construction and destruction, copies, comparison, appends),
// Format, and dynamic_array appends, each beside the standard-library counterpart.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Containers/String.h"

namespace
{
// At 10 characters this fits the inline storage of common std::string implementations, while the
// 43 characters of kLong do not, so copying that one allocates.
const char* const kShort = "GameObject";
const char* const kLong = "Assets/Textures/Characters/hero_diffuse.png";

void BM_CoreStringInline(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Declared inside the loop, so each iteration times both construction and destruction.
        core::string s(kShort);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_CoreStringInline);

void BM_StdStringInline(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::string s(kShort);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_StdStringInline);

void BM_CoreStringCopyHeap(benchmark::State& state)
{
    // Built before the loop, so only the copy and its destruction are timed.
    core::string source(kLong);
    for (auto _ : state)
    {
        core::string s(source);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_CoreStringCopyHeap);

void BM_StdStringCopyHeap(benchmark::State& state)
{
    std::string source(kLong);
    for (auto _ : state)
    {
        std::string s(source);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_StdStringCopyHeap);

void BM_CoreStringLess(benchmark::State& state)
{
    core::string a(kLong), b(kLong);
    // Changes the final 'g' to 'q'. The strings have equal length and share their first 42
    // characters, so the comparison has to reach the last one to decide.
    b[b.size() - 1] = 'q';
    for (auto _ : state)
        benchmark::DoNotOptimize(a < b);
}
BENCHMARK(BM_CoreStringLess);

void BM_CoreStringAppendChars(benchmark::State& state)
{
    for (auto _ : state)
    {
        // A fresh string each iteration, so the growth steps on the way to 256 characters are
        // included in the cost per append.
        core::string s;
        for (int i = 0; i < 256; ++i)
            s += 'x';
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_CoreStringAppendChars);

void BM_Format(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Covers a string, an integer and a rounded float in one call: "GameObject (instance 1234)
        // at 3.50".
        core::string s = Format("%s (instance %d) at %.2f", kShort, 1234, 3.5);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_Format);

void BM_DynamicArrayPushBack(benchmark::State& state)
{
    for (auto _ : state)
    {
        // No capacity is reserved, here or in the std::vector peer, so both rows include
        // reallocation while growing to 1024 elements.
        dynamic_array<int> a;
        for (int i = 0; i < 1024; ++i)
            a.push_back(i);
        benchmark::DoNotOptimize(a.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_DynamicArrayPushBack);

void BM_StdVectorPushBack(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<int> a;
        for (int i = 0; i < 1024; ++i)
            a.push_back(i);
        benchmark::DoNotOptimize(a.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_StdVectorPushBack);
}  // namespace

BENCHMARK_MAIN();
