// The scripts' services through their internal calls against the engine's own calls in one run:
// Random.value (the forwarder, the cache slot and the binding's body over the engine's one
// generator) against the generator's unit float called directly, 64 values an iteration; and
// PlayerPrefs.GetInt of a present key (the key's conversion from the managed text, the key mapping
// and the store's lookup) against the same lookup in the store with the mapped key, 64 reads an
// iteration. Randomly interleaved repetitions; the ratios of the medians at the end.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/ManagedBenchmarkStartup.h"
#include "Bindings/BindingsCalls.h"
#include "Kits/UIKit/UserDefaults.h"
#include "Runtime/Core/Math/Random.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
constexpr int kCalls = 64;

void BM_RandomValueInternalCall(benchmark::State& state)
{
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kCalls; ++i)
            sum += VexraEngine::Random::get_value();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_RandomValueInternalCall)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_RandomValueDirect(benchmark::State& state)
{
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kCalls; ++i)
            sum += GetGlobalRand().GetFloat();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_RandomValueDirect)->Repetitions(9)->ReportAggregatesOnly(true);

constexpr char kKey[] = "bestScore";

void BM_PlayerPrefsGetIntInternalCall(benchmark::State& state)
{
    const cv::Str key(kKey);
    for (auto _ : state)
    {
        int64_t sum = 0;
        for (int i = 0; i < kCalls; ++i)
            sum += VexraEngine::PlayerPrefs::GetInt(key, 0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_PlayerPrefsGetIntInternalCall)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PlayerPrefsGetIntStore(benchmark::State& state)
{
    const std::string key = kKey;
    uikit::UserDefaults& store = uikit::UserDefaults::Standard();
    for (auto _ : state)
    {
        int64_t sum = 0;
        for (int i = 0; i < kCalls; ++i)
        {
            const uikit::PropertyValue value = store.ValueForKey(key);
            sum += value.GetKind() == uikit::PropertyValue::Kind::Integer ? value.GetInteger() : 0;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_PlayerPrefsGetIntStore)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    if (!StartEngineAssemblyBenchmark("ScriptServicesBenchmark", &RegisterEngineScriptingClasses,
                                      &InstallBindingsInternalCalls))
        return 1;
    char pattern[] = "/tmp/script-services-benchmark-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (folder == nullptr)
        return 1;
    uikit::UserDefaults::ConfigureStandard(folder, "com.example.benchmark", 0, nullptr, nullptr);
    // A store of a game's size: the read key among a hundred others.
    for (int i = 0; i < 100; ++i)
        VexraEngine::PlayerPrefs::SetInt(cv::Str(("option" + std::to_string(i)).c_str()), i);
    VexraEngine::PlayerPrefs::SetInt(cv::Str(kKey), 4200);
    const int result = RunInterleavedComparisons(
        "ScriptServicesBenchmark", argc, argv,
        {{"BM_RandomValueInternalCall", "BM_RandomValueDirect"},
         {"BM_PlayerPrefsGetIntInternalCall", "BM_PlayerPrefsGetIntStore"}});
    uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
    std::filesystem::remove_all(folder);
    return result;
}
