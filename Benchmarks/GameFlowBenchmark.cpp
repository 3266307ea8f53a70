// The game flow's tuning values and scene changes, each against its peer measured in the same run:
// - ModelTable::GetOrCreate of a present name (a fixed value) against TryGetValue of the same key
//   on a cv::Dictionary<cv::Str, cv::Str> of as many entries; goal: at most 2x.
// - GameSceneManager::ChangeScene with the immediate flag to a scene of 200 game objects (with
//   their transforms) against the engine's SceneManager.LoadScene of the same scene, each load run
//   to its end (the previous world destroyed); goal: at most 1.2x.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/PropSceneFile.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Convert.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PlayerInitialization.h"
#include "Runtime/Player/PreloadManager.h"

namespace
{
void BM_ModelTableGetOrCreate(benchmark::State& state)
{
    Game::ModelTable* store = Game::ModelTable::get_Instance();
    const cv::Str key("requestTimeoutSeconds");
    System::Object* fallback = cv::BoxValue<int32_t>(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(store->GetOrCreate(key, fallback).Get());
}
BENCHMARK(BM_ModelTableGetOrCreate);

void BM_PeerDictionaryTryGetValue(benchmark::State& state)
{
    Game::ModelTable* store = Game::ModelTable::get_Instance();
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

constexpr int kSceneObjects = 200;
constexpr char kSceneName[] = "Bench200";

std::string DataFolder() { return "/tmp/vexra-flow-bench-" + std::to_string(getpid()); }

// The scene's file ("level0" of a data folder of its own) and the build settings listing it, as
// the player runs.
void PrepareScene()
{
    CreateFileSystem();
    CreatePersistentManager();
    const std::string folder = DataFolder();
    std::remove((folder + "/level0").c_str());
    std::string command = "mkdir -p " + folder;
    if (std::system(command.c_str()) != 0)
        return;
    WritePropScene(folder + "/level0", kSceneObjects);
    if (chdir(folder.c_str()) != 0)
        return;
    SetPlayerDataFolder(folder.c_str());
    BuildSettings* settings = Object::Produce<BuildSettings>();
    settings->EditScenes().push_back(core::string("Assets/Bench200.scene"));
    settings->AwakeFromLoad(kDidLoadFromDisk);
    SetGameManager(kBuildSettings, settings);
}

// Runs the single load the call asked for to its end.
void CompleteLoad()
{
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
}

int CountProps()
{
    dynamic_array<Object*, alignof(Object*)> objects(MemLabel::TempAlloc);
    Object::FindAllObjectsOfType(GameObject::GetClassTypeStatic(), objects);
    int count = 0;
    for (Object* object : objects)
        count += object->GetName() == core::string("Prop") ? 1 : 0;
    return count;
}

// The manager exists before the loops (it survives the loads); one change shows that the scene
// loads whole and the manager stays.
bool CheckSceneChange()
{
    Game::GameSceneManager* manager = nullptr;
    {
        LogCapture quiet;  // no fade quad prefab here
        manager = Game::GameSceneManager::GetInstance();
        manager->ChangeScene(cv::Str(kSceneName), true, nullptr);
        CompleteLoad();
    }
    const int props = CountProps();
    const bool kept = Game::GameSceneManager::GetExisting() == manager && !cv::Ref<Game::GameSceneManager>(manager).IsNull();
    std::fprintf(stderr, "scene change: %d of %d objects loaded, manager %s\n", props, kSceneObjects,
                 kept ? "kept" : "lost");
    return props == kSceneObjects && kept;
}

void BM_ChangeSceneImmediate(benchmark::State& state)
{
    Game::GameSceneManager* manager = Game::GameSceneManager::GetInstance();
    const cv::Str name(kSceneName);
    for (auto _ : state)
    {
        manager->ChangeScene(name, true, nullptr);
        CompleteLoad();
    }
}
BENCHMARK(BM_ChangeSceneImmediate)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PeerSceneManagerLoadScene(benchmark::State& state)
{
    const cv::Str name(kSceneName);
    for (auto _ : state)
    {
        VexraEngine::SceneManagement::SceneManager::LoadScene(name);
        CompleteLoad();
    }
}
BENCHMARK(BM_PeerSceneManagerLoadScene)->Unit(benchmark::kMicrosecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    const int code = RunGameBenchmarks(argc, argv, {.program = "GameFlowBenchmark", .prepare = [] {
                                                        PrepareScene();
                                                        if (!CheckSceneChange())
                                                            std::exit(1);
                                                    }});
    ReleasePreloadManager();
    std::remove((DataFolder() + "/level0").c_str());
    rmdir(DataFolder().c_str());
    return code;
}
