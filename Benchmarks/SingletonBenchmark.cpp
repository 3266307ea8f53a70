// Singleton<T>::get_Instance on a created instance (the accessor the game calls everywhere),
// measured beside its peer: a bare std::mutex lock and unlock. Goal: at most 2x the peer.
#include <benchmark/benchmark.h>

#include <mutex>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
CV_NAMESPACE("Bench");

class Manager final : public Game::Singleton<Manager>
{
public:
    int32_t value = 1;
    CV_CLASS(Manager, Game::Singleton<Manager>, CV_SERIALIZED(value));
};

void RegisterBenchClasses(cv::Image* image)
{
    cv::RegisterClass<Game::Singleton<Manager>>(image);
    cv::RegisterClass<Manager>(image);
}
constexpr cv::ModuleEntry kModules[] = {{"SingletonBench.dll", "SingletonBench", &RegisterBenchClasses}};

void StartRuntime()
{
    static std::once_flag once;
    std::call_once(once, [] {
        cv::SetModules(kModules, 1);
        cv::Initialize("Singleton Benchmark");
        cv::OpenAssembly("SingletonBench.dll");
    });
}

void BM_SingletonInstance(benchmark::State& state)
{
    StartRuntime();
    Manager::get_Instance();
    for (auto _ : state)
        benchmark::DoNotOptimize(Manager::get_Instance()->value);
}
BENCHMARK(BM_SingletonInstance);

void BM_BareMutexLockUnlock(benchmark::State& state)
{
    std::mutex mutex;
    int32_t value = 1;
    for (auto _ : state)
    {
        mutex.lock();
        benchmark::DoNotOptimize(value);
        mutex.unlock();
    }
}
BENCHMARK(BM_BareMutexLockUnlock);
}  // namespace

BENCHMARK_MAIN();
