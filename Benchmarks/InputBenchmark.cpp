// The per-frame time and input stages with the default axes, and 1,000 axis reads by name, against
// the same number of lookups in a hash map of strings to floats (the peer, measured in this run);
// the aim is at most twice the peer's time.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/TimeAndInput/InputManager.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/PlayerClasses.h"

namespace
{
constexpr int kLookups = 1000;

// The names scripts ask for, cycling through the default axes.
std::vector<core::string> AxisNames()
{
    const char* names[] = {"Horizontal", "Vertical", "Fire1", "Jump", "Mouse X", "Mouse ScrollWheel", "Submit"};
    std::vector<core::string> result;
    for (int i = 0; i < kLookups; ++i)
        result.emplace_back(names[i % 7]);
    return result;
}

double s_Now = 0.0;
double Clock() { return s_Now; }

void BM_TimeAndInputStagesWithAxisReads(benchmark::State& state)
{
    TimeManager& time = GetTimeManager();
    InputManager& input = GetInputManager();
    const std::vector<core::string> names = AxisNames();
    for (auto _ : state)
    {
        s_Now += 1.0 / 60.0;
        time.Update();
        input.ProcessInput();
        float sum = 0.0f;
        for (const core::string& name : names)
            sum += input.GetAxis(name);
        benchmark::DoNotOptimize(sum);
        input.InputEndFrame();
    }
}
BENCHMARK(BM_TimeAndInputStagesWithAxisReads);

void BM_PeerHashMapLookups(benchmark::State& state)
{
    std::unordered_map<std::string, float> axes;
    for (const InputAxis& axis : GetInputManager().GetAxes())
        axes[axis.GetName().c_str()] = axis.value;
    std::vector<std::string> names;
    for (const core::string& name : AxisNames())
        names.emplace_back(name.c_str());
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const std::string& name : names)
            sum += axes.find(name)->second;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PeerHashMapLookups);
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    TypeRegistryStartup();
    TypeRegistry& registry = *GetTypeRegistry();
    RegisterPlayerClasses(registry);
    InitializeTypes(registry);
    Object::InitializeObjectModel();
    InputManager::InitializeClass();
    TimeManager::SetClock(&Clock);
    TimeManager* time = Object::Produce<TimeManager>();
    InputManager* input = Object::Produce<InputManager>();
    SetGameManager(kTimeManager, time);
    SetGameManager(kInputManager, input);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    SetGameManager(kTimeManager, nullptr);
    SetGameManager(kInputManager, nullptr);
    Object::Delete(input);
    Object::Delete(time);
    InputManager::CleanupClass();
    Object::CleanupObjectModel();
    TypeRegistryCleanup();
    GetMemoryManager().DetachThread();
    return 0;
}
