#pragma once
// The main of the benchmark programs that run the game's classes over the managed runtime:
//
//     int main(int argc, char** argv) { return RunGameBenchmarks(argc, argv, {"MyBenchmark"}); }
//
// It starts the runtime with the engine's and the game's assemblies (the game's classes as
// `registerGame` registers them, by default Game::RegisterGameAssembly) and the bindings'
// internal calls, keeps the preference store in memory so nothing reaches the disk in the loops,
// runs `prepare` when given, then the benchmarks with the log captured: through `run` when given
// (a program that compares its pairs with RunInterleavedComparisons), else one after another. Main
// thread, once. The process ends with the objects and the runtime alive.
#include <benchmark/benchmark.h>

#include "Benchmarks/ManagedBenchmarkStartup.h"
#include "Bindings/BindingsCalls.h"
#include "Game/Common/CommonUtil.h"
#include "Game/UI/GameClasses.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Kits/UIKit/UserDefaults.h"
#include "ScriptingAPI/EngineClasses.h"

struct GameBenchmarkSetup
{
    const char* program;
    void (*registerGame)(cv::Image* image) = nullptr;
    DelayedCallClock (*clock)() = nullptr;
    void (*prepare)() = nullptr;
    int (*run)(int argc, char** argv) = nullptr;
};

inline void RegisterGameBenchmarkClasses(cv::Image* image) { Game::RegisterGameAssembly(image); }

inline DelayedCallClock StillBenchmarkClock() { return DelayedCallClock{0.0, 0.0, 0.0, 0}; }

inline int RunGameBenchmarks(int argc, char** argv, const GameBenchmarkSetup& game)
{
    static cv::ModuleEntry modules[] = {{"VexraEngine.dll", "VexraEngine", &RegisterEngineScriptingClasses},
                                        {"Game.dll", "Game", &RegisterGameBenchmarkClasses}};
    if (game.registerGame != nullptr)
        modules[1].registerClasses = game.registerGame;
    static constexpr InternalCallInstaller kInstallers[] = {&InstallBindingsInternalCalls};
    static const char* const kAssemblies[] = {"VexraEngine.dll", "Game.dll"};
    ManagedBenchmarkSetup setup{game.program, modules, 2, kAssemblies, 2,
                                game.clock != nullptr ? game.clock : &StillBenchmarkClock};
    setup.installers = kInstallers;
    setup.installerCount = 1;
    if (!StartManagedBenchmark(setup))
        return 1;
    uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
    if (game.prepare != nullptr)
        game.prepare();
    if (game.run != nullptr)
    {
        LogCapture quiet;
        return game.run(argc, argv);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        LogCapture quiet;
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
