// One million evaluations of each stat formula, with its tunables read from the parameter store on
// every call, against the same single-precision arithmetic written inline with constant tunables,
// in the same run. Goal: each formula at most 1.5x its inline peer. The formulas take the store the
// caller holds (as the unit models do); the "Singleton" rows reach the store through its locked
// accessor on every call instead, for the share of that lock.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Game/Common/Conversions.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Player/Units/StatFormula.h"

namespace
{
using Game::StatFormula;
// One benchmark iteration runs this many formula calls, so a reported time in milliseconds reads
// directly as nanoseconds per call: 3 ms is 3 ns each.
constexpr int kEvaluations = 1000000;
// Must stay a power of two, because Run wraps its index with a mask of kInputs - 1.
constexpr int kInputs = 1024;

// Inputs the compiler cannot fold: values 1-1000 and reducers, levels and scales 0-99.
struct Inputs
{
    // a is never 0, which matters because InlineReduce divides by it and InlineShare divides by a
    // + b.
    int32_t a[kInputs], b[kInputs];
    Inputs()
    {
        // The fixed seed gives every row and every run the same input sequence, so a formula and
        // its inline peer are timed on identical data.
        uint32_t x = 12345;
        for (int i = 0; i < kInputs; ++i)
        {
            // Unsigned arithmetic wraps modulo 2^32 by definition. The low bits of such a
            // generator repeat with short periods, so the shift by 8 drops them before the
            // remainder is taken.
            x = x * 1103515245u + 12345u;
            a[i] = 1 + static_cast<int32_t>((x >> 8) % 1000);
            x = x * 1103515245u + 12345u;
            b[i] = static_cast<int32_t>((x >> 8) % 100);
        }
    }
};
const Inputs& In()
{
    // Built once, on the first call. Run calls In before its timing loop, so the fill is not part
    // of any measurement.
    static const Inputs inputs;
    return inputs;
}

// The callable's type is a template parameter, so a lambda's body can be inlined into the loop
// without a std::function in between.
template <class F>
void Run(benchmark::State& state, F formula)
{
    const Inputs& in = In();
    for (auto _ : state)
    {
        for (int i = 0; i < kEvaluations; ++i)
        {
            // Cycles through the table without a division: i = 1023 gives 1023, 1024 gives 0 and
            // 1500 gives 476.
            const int k = i & (kInputs - 1);
            // Forces each result to be computed; otherwise the compiler could drop the calls, as
            // nothing else uses them.
            benchmark::DoNotOptimize(formula(in.a[k], in.b[k]));
        }
    }
    state.SetItemsProcessed(state.iterations() * kEvaluations);
}

Game::ModelTable* Store() { return Game::ModelTable::get_Instance(); }

// The inline peers, with the default tunables as constants.
int32_t InlineGrow(int32_t base, int32_t level)
{
    // The subtraction is done in 64 bits and then wrapped, so the lowest level causes no signed
    // overflow. Base 100 at level 5 gives g = 5, then 500 + 5 = 505; level 0 gives g = 0 and a
    // result of 0.
    const float g = 1.0f * static_cast<float>(Game::WrapToInt32(int64_t(level) - 1)) + 1.0f;
    // The first term is widened so that the sum is made in 64 bits and saturated afterwards, not
    // overflowed.
    return Game::SaturateToInt32(int64_t(StatFormula::Trunc(g * static_cast<float>(base))) +
                                 StatFormula::Trunc(1.0f * static_cast<float>(level)));
}
int32_t InlineReduce(int32_t value, int32_t reducer)
{
    // The reduction is capped at half and the result is at least 1. Value 200 with reducer 50
    // gives 0.25 and 150; value 10 with reducer 99 is capped at 0.5 and gives 5; value 1 with
    // reducer 99 truncates to 0 and returns 1.
    const float q = static_cast<float>(reducer) / static_cast<float>(value);
    const float m = q > 0.5f ? 0.5f : q;
    const int32_t t = StatFormula::Trunc((1.0f - m) * static_cast<float>(value));
    return t > 1 ? t : 1;
}
int32_t InlineCritical(int32_t value, int32_t scale)
{
    // Value 100 with scale 25 gives d = 300 + 100 = 400 and so 25; value 500 with scale 5 gives
    // 500 / 600, about 83, which is clamped to 50.
    const float d = 10.0f * static_cast<float>(Game::WrapToInt32(int64_t(scale) + 5)) + static_cast<float>(value);
    return StatFormula::Clamp(StatFormula::Trunc(static_cast<float>(value) / d * 100.0f), 0, 50);
}
int32_t InlineShare(int32_t own, int32_t other)
{
    // The share is doubled before the clamp: 30 against 90 gives 0.25 and so 50, 1 against 99
    // gives about 2 and is raised to 20, and an even split gives 100 and is lowered to 80.
    const float q = static_cast<float>(own) / static_cast<float>(Game::WrapToInt32(int64_t(own) + other));
    return StatFormula::Clamp(StatFormula::Trunc(q * 2.0f * 100.0f), 20, 80);
}

void BM_GrowStat(benchmark::State& state)
{
    // Fetched once before the loop and captured by pointer, so the accessor's cost stays out of
    // this row.
    Game::ModelTable* store = Store();
    Run(state, [store](int32_t a, int32_t b) { return StatFormula::GrowStat(a, b, b, store); });
}
void BM_GrowStatSecond(benchmark::State& state)
{
    Game::ModelTable* store = Store();
    Run(state, [store](int32_t a, int32_t b) { return StatFormula::GrowStatSecond(a, b, b, store); });
}
void BM_GrowStatInline(benchmark::State& state) { Run(state, InlineGrow); }
void BM_ReduceByRatio(benchmark::State& state)
{
    Game::ModelTable* store = Store();
    Run(state, [store](int32_t a, int32_t b) { return StatFormula::ReduceByRatio(a, b, store); });
}
void BM_ReduceByRatioSecond(benchmark::State& state)
{
    Game::ModelTable* store = Store();
    Run(state, [store](int32_t a, int32_t b) { return StatFormula::ReduceByRatioSecond(a, b, store); });
}
void BM_ReduceByRatioThird(benchmark::State& state)
{
    Game::ModelTable* store = Store();
    Run(state, [store](int32_t a, int32_t b) { return StatFormula::ReduceByRatioThird(a, b, store); });
}
void BM_ReduceByRatioInline(benchmark::State& state) { Run(state, InlineReduce); }
void BM_CriticalPercent(benchmark::State& state)
{
    Game::ModelTable* store = Store();
    Run(state, [store](int32_t a, int32_t b) { return StatFormula::CriticalPercent(a, b, store); });
}
void BM_CriticalPercentInline(benchmark::State& state) { Run(state, InlineCritical); }
void BM_SharePercent(benchmark::State& state)
{
    Game::ModelTable* store = Store();
    Run(state, [store](int32_t a, int32_t b) { return StatFormula::SharePercent(a, b, store); });
}
void BM_SharePercentInline(benchmark::State& state) { Run(state, InlineShare); }
void BM_GrowStatSingleton(benchmark::State& state)
{
    // Differs from BM_GrowStat only in leaving out the store argument, so the gap between the two
    // rows is the cost of reaching the store.
    Run(state, [](int32_t a, int32_t b) { return StatFormula::GrowStat(a, b, b); });
}
void BM_SharePercentSingleton(benchmark::State& state)
{
    Run(state, [](int32_t a, int32_t b) { return StatFormula::SharePercent(a, b); });
}

BENCHMARK(BM_GrowStat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrowStatSecond)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrowStatInline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReduceByRatio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReduceByRatioSecond)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReduceByRatioThird)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReduceByRatioInline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CriticalPercent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CriticalPercentInline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SharePercent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SharePercentInline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrowStatSingleton)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SharePercentSingleton)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) { return RunGameBenchmarks(argc, argv, {"StatFormulaBenchmark"}); }
