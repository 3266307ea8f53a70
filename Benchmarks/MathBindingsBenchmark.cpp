// The scripts' interface to the value types' native operations and to the log: Quaternion.Slerp
// and Matrix4x4.TRS through their internal calls (the forwarder, the cache slot and the binding's
// body) against the same math routines called directly, and Debug.Log of a 40-character string
// through DebugLogHandler.Internal_Log against the engine's log function with the same UTF-8 text,
// interleaved in one run. The log's console lines go to /dev/null through a console hook, formatted
// and flushed as the player writes them to its standard output, on both sides.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/ManagedBenchmarkStartup.h"
#include "Bindings/BindingsCalls.h"
#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Core/Math/Rotations.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
constexpr int kValues = 64;

struct Inputs
{
    Quaternionf from[kValues];
    Quaternionf to[kValues];
    Vector3f position[kValues];
    Vector3f scale[kValues];
    float t[kValues];
};

const Inputs& Values()
{
    static const Inputs inputs = [] {
        Inputs made;
        for (int i = 0; i < kValues; ++i)
        {
            const float a = 0.1f * static_cast<float>(i);
            made.from[i] = AxisAngleToQuaternion(Normalize(Vector3f(1.0f, a, 0.5f)), a);
            made.to[i] = AxisAngleToQuaternion(Normalize(Vector3f(-0.3f, 1.0f, a)), 2.0f - a);
            made.position[i] = Vector3f(a, -a, 2.0f * a);
            made.scale[i] = Vector3f(1.0f + a, 1.0f, 2.0f - 0.01f * a);
            made.t[i] = static_cast<float>(i) / kValues;
        }
        return made;
    }();
    return inputs;
}

// Every input once per iteration; the sum of one component of each result keeps the results.
template <class Call>
void Sweep(benchmark::State& state, Call call)
{
    const Inputs& in = Values();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kValues; ++i)
            sum += call(in, i);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

void BM_QuaternionSlerpInternalCall(benchmark::State& state)
{
    Sweep(state, [](const Inputs& in, int i) { return VexraEngine::Quaternion::Slerp(in.from[i], in.to[i], in.t[i]).w; });
}
BENCHMARK(BM_QuaternionSlerpInternalCall)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_QuaternionSlerpDirect(benchmark::State& state)
{
    Sweep(state, [](const Inputs& in, int i) { return Slerp(in.from[i], in.to[i], Clamp01(in.t[i])).w; });
}
BENCHMARK(BM_QuaternionSlerpDirect)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_Matrix4x4TRSInternalCall(benchmark::State& state)
{
    Sweep(state, [](const Inputs& in, int i) {
        return VexraEngine::Matrix4x4::TRS(in.position[i], in.from[i], in.scale[i]).m_Data[5];
    });
}
BENCHMARK(BM_Matrix4x4TRSInternalCall)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_Matrix4x4TRSDirect(benchmark::State& state)
{
    Sweep(state, [](const Inputs& in, int i) {
        Matrix4x4f m;
        m.SetTRS(in.position[i], in.from[i], in.scale[i]);
        return m.m_Data[5];
    });
}
BENCHMARK(BM_Matrix4x4TRSDirect)->Repetitions(9)->ReportAggregatesOnly(true);

constexpr const char kMessage[] = "Player reached checkpoint 12 of level 30";  // 40 characters
static_assert(sizeof(kMessage) - 1 == 40);

void BM_DebugLogInternalLog(benchmark::State& state)
{
    const cv::Str message(kMessage);
    for (auto _ : state)
        VexraEngine::Debug::Log(message);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DebugLogInternalLog)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_DebugLogReportMessage(benchmark::State& state)
{
    for (auto _ : state)
        ReportMessage(kMessage, 0, "artifacts/generated/common/runtime/DebugBindings.gen", 51, 0x4400, 0);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DebugLogReportMessage)->Repetitions(9)->ReportAggregatesOnly(true);

// The log's console lines are written as the player writes them to its standard output (formatted
// and flushed), into /dev/null instead, so that the benchmark's own report stays readable.
FILE* gConsole = nullptr;
bool WriteConsoleLine(int, const char* format, va_list args)
{
    std::vfprintf(gConsole, format, args);
    std::fflush(gConsole);
    return false;
}

DelayedCallClock ReadClock() { return DelayedCallClock{0.0, 0.0, 0.0, 0}; }
}  // namespace

int main(int argc, char** argv)
{
    static constexpr cv::ModuleEntry kModules[] = {{"VexraEngine.dll", "VexraEngine", &RegisterEngineScriptingClasses}};
    static const char* const kAssemblies[] = {"VexraEngine.dll"};
    static constexpr InternalCallInstaller kInstallers[] = {&InstallBindingsInternalCalls};
    ManagedBenchmarkSetup setup{"MathBindingsBenchmark", kModules, 1, kAssemblies, 1, &ReadClock};
    setup.installers = kInstallers;
    setup.installerCount = 1;
    if (!StartManagedBenchmark(setup))
        return 1;
    gConsole = std::fopen("/dev/null", "w");
    if (gConsole == nullptr)
        return 1;
    SetConsoleHook(&WriteConsoleLine);
    const int result = RunInterleavedComparisons(
        "MathBindingsBenchmark", argc, argv,
        {{"BM_QuaternionSlerpInternalCall", "BM_QuaternionSlerpDirect"},
         {"BM_Matrix4x4TRSInternalCall", "BM_Matrix4x4TRSDirect"},
         {"BM_DebugLogInternalLog", "BM_DebugLogReportMessage"}});
    SetConsoleHook(nullptr);
    std::fclose(gConsole);
    // The process ends here: the objects and the runtime go with it.
    return result;
}
