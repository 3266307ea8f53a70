// A single scene load of 10,000 objects (5,000 root game objects with their transforms) through
// the player's road: the loading thread reads the scene file, the main thread integrates it in its
// per-frame budget, activates it a frame later (destroying the previous world) and runs the
// unused-asset collection queued behind it. Reported as objects loaded per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "Benchmarks/PropSceneFile.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Player/RuntimeSceneManager.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
constexpr int kGameObjects = 5000;
constexpr int kObjectsPerScene = 2 * kGameObjects;

std::string ScenePath()
{
    return "/tmp/vexra-bench-" + std::to_string(getpid()) + "-level";
}

core::string WriteScene()
{
    const std::string path = ScenePath();
    WritePropScene(path, kGameObjects);
    return core::string(path.c_str());
}

void BM_LoadSceneSingle(benchmark::State& state)
{
    static const core::string path = WriteScene();
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    PreloadManager& preload = GetPreloadManager();
    LogCapture quiet;   // the unload and collection timings
    int64_t frames = 0;
    for (auto _ : state)
    {
        LoadSceneOperation* operation =
            scenes.LoadSceneAsync(core::string("BenchScene"), path, core::string(), -1, kSceneLoadSingle, false);
        while (!operation->IsDone())
        {
            preload.UpdatePreloading();
            ++frames;
        }
        preload.WaitForAllAsyncOperationsToComplete();
        operation->Release();
        quiet.Clear();
    }
    state.counters["objects_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kObjectsPerScene, benchmark::Counter::kIsRate);
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_LoadSceneSingle)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    {
        LogCapture quiet;
        CreateFileSystem();
        TypeRegistryStartup();
        RegisterPlayerClasses(*GetTypeRegistry());
        InitializeTypes(*GetTypeRegistry());
        CallInitializeClassCallbacks(*GetTypeRegistry());
        Object::InitializeObjectModel();
        CreatePersistentManager();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ReleasePreloadManager();
    std::remove(ScenePath().c_str());
    // The process ends here: the loaded objects go with it.
    return 0;
}
