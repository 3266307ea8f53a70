// The game flow's tuning values, each against its peer measured in the same run:
// - ModelTable::GetOrCreate of a present name (a fixed value) against TryGetValue of the same key
//   on a cv::Dictionary<cv::Str, cv::Str> of as many entries; goal: at most 2x.
#include <benchmark/benchmark.h>

#include <string>

#include "Game/Common/CommonUtil.h"
#include "Game/UI/GameClasses.h"
#include "Game/Server/ModelTable.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
void RegisterGameAssembly(cv::Image* image)
{
    Game::RegisterCommonClasses(image);
    Game::RegisterGameClasses(image);
}
constexpr cv::ModuleEntry kModules[] = {{"Game.dll", "Game", &RegisterGameAssembly}};

Game::ModelTable* Store()
{
    static Game::ModelTable* store = [] {
        cv::SetModules(kModules, 1);
        cv::Initialize("Game Flow Benchmark");
        cv::OpenAssembly("Game.dll");
        return Game::ModelTable::get_Instance();
    }();
    return store;
}

void BM_ModelTableGetOrCreate(benchmark::State& state)
{
    Game::ModelTable* store = Store();
    const cv::Str key("requestTimeoutSeconds");
    System::Object* fallback = cv::BoxValue<int32_t>(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(store->GetOrCreate(key, fallback).Get());
}
BENCHMARK(BM_ModelTableGetOrCreate);

void BM_PeerDictionaryTryGetValue(benchmark::State& state)
{
    Game::ModelTable* store = Store();
    // As many entries as the store holds, the measured key among them.
    const cv::Str key("requestTimeoutSeconds");
    auto* copy = cv::New<cv::Dictionary<cv::Str, cv::Str>>();
    const int32_t count = store->values->get_Count();
    for (int32_t i = 0; i < count; ++i)
        copy->set_Item(cv::Str(("parameter_" + std::to_string(i)).c_str()), cv::Str("1"));
    copy->set_Item(key, store->GetOrCreate(key, nullptr));
    for (auto _ : state)
    {
        cv::Str value;
        benchmark::DoNotOptimize(copy->TryGetValue(key, value));
        benchmark::DoNotOptimize(value.Get());
    }
}
BENCHMARK(BM_PeerDictionaryTryGetValue);
}  // namespace

BENCHMARK_MAIN();
