// The battle unit's event table against its peer measured in the same run:
// - raising a unit event kind (kind 9, RaiseKind9) with eight subscribed handlers, eight methods
//   bound to eight objects, through the unit's handler table, against invoking one cv::Delegate
//   whose invocation list holds the same eight methods; goal: at most 1.5x.
// Repetitions interleave at random so that both sides see the same load.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "Benchmarks/InterleavedComparison.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Support/HandlerTable.h"
#include "Game/Common/CommonUtil.h"
#include "Game/UI/GameClasses.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/VectorClasses.h"

namespace
{
CV_NAMESPACE("Bench");

// A subscriber: each counts the calls it gets.
class EventSink final : public System::Object
{
public:
    int64_t calls = 0;
    void OnPair(Game::BattleUnit* unit, Game::BattleUnit* other)
    {
        calls += (unit != nullptr) + (other != nullptr);
    }
    CV_CLASS(EventSink, System::Object, CV_NONSERIALIZED(calls), CV_METHODS(OnPair));
};

void RegisterBattleBenchAssembly(cv::Image* image)
{
    Game::RegisterCommonClasses(image);
    Game::RegisterGameClasses(image);
    cv::RegisterClass<EventSink>(image);
}
constexpr cv::ModuleEntry kModules[] = {{"VexraEngine.dll", "VexraEngine", &VexraEngine::RegisterVectorClasses},
                                        {"Game.dll", "Game", &RegisterBattleBenchAssembly}};

constexpr int32_t kHandlers = 8;

struct Fixture
{
    Game::BattleUnit* unit = nullptr;
    Game::BattleUnit* other = nullptr;
    Game::UnitPairHandler* combined = nullptr;
};

Fixture& Units()
{
    static Fixture fixture = [] {
        cv::SetModules(kModules, 2);
        cv::Initialize("Battle Unit Benchmark");
        cv::OpenAssembly("VexraEngine.dll");
        cv::OpenAssembly("Game.dll");
        Fixture f;
        f.unit = cv::New<Game::BattleUnit>();
        f.other = cv::New<Game::BattleUnit>();
        for (int32_t i = 0; i < kHandlers; ++i)
        {
            auto* sink = cv::New<EventSink>();
            f.unit->AddKind9Handler(cv::Bind<&EventSink::OnPair>(sink));
            f.combined = Game::UnitPairHandler::Combine(f.combined, cv::Bind<&EventSink::OnPair>(sink));
        }
        return f;
    }();
    return fixture;
}

void BM_RaiseKindWithEightHandlers(benchmark::State& state)
{
    Fixture& f = Units();
    for (auto _ : state)
    {
        f.unit->RaiseKind9(f.other, f.unit);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RaiseKindWithEightHandlers)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_DelegateOfEightMethods(benchmark::State& state)
{
    Fixture& f = Units();
    for (auto _ : state)
    {
        f.combined->Invoke(f.other, f.unit);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DelegateOfEightMethods)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    return RunInterleavedComparisons("BattleUnitBenchmark", argc, argv,
                                     {{"BM_RaiseKindWithEightHandlers", "BM_DelegateOfEightMethods"}});
}
