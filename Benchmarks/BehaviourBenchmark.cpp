// A frame's script stage with 10,000 script behaviours that have an Update, each on its own game
// object: the update list walk and the call of each behaviour's cached method entry through its
// invoker (Start has run, and nothing its direct call depends on changes), beside its peer, a
// virtual call on each of as many separately allocated objects. Then a whole frame of those
// behaviours (the script stage and the delayed calls after it) when every behaviour also has a
// coroutine that yields null each frame, beside its peer, the same frame of behaviours without
// coroutines; and, as the floor of that frame, the script stage followed by a plain loop that
// resumes each coroutine's enumerator itself (no delayed calls: what the coroutines' own resumes
// cost). Each benchmark makes its own behaviours, checks at its end that every Update and step
// ran as often as its frames say, and destroys them. The engine assembly is ScriptingAPI's: each
// step goes through its SetupCoroutine.InvokeMoveNext, as in the player. The pairs' median ratios
// are printed at the end (Benchmarks/InterleavedComparison.h).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/ManagedBenchmarkStartup.h"
#include "Kits/Corvic/Coroutine.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Bench
{
CV_NAMESPACE("Bench");
class Spinner final : public VexraEngine::MonoBehaviour
{
public:
    float angle = 0.0f;
    int32_t steps = 0;
    void Update() { angle += 1.5f; }
    cv::Coroutine Tick()
    {
        for (;;)
        {
            ++steps;
            co_yield nullptr;
        }
    }
    CV_CLASS(Spinner, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(angle, steps), CV_METHODS(Tick));
};
void RegisterGameAssembly(cv::Image* image)
{
    cv::RegisterClass<Spinner>(image);
}
}  // namespace Bench

namespace
{
constexpr int32_t kBehaviours = 10000;
constexpr cv::ModuleEntry kModules[] = {{"VexraEngine.dll", "VexraEngine", &RegisterEngineScriptingClasses},
                                        {"Game.dll", "Game", &Bench::RegisterGameAssembly}};

DelayedCallClock gClock{0.0, 0.0, 0.0, 0};
DelayedCallClock ReadClock()
{
    return gClock;
}

std::vector<GameObject*> MakeBehaviours(bool withCoroutines)
{
    std::vector<GameObject*> made;
    made.reserve(kBehaviours);
    for (int32_t i = 0; i < kBehaviours; ++i)
    {
        GameObject* gameObject = CreateGameObject("Spinner");
        MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
        behaviour->Reset();
        gameObject->AddComponentInternal(behaviour);
        behaviour->SetScriptClass(Bench::Spinner::StaticClass());
        if (withCoroutines)
            behaviour->StartCoroutine(
                cv::ObjectOf(static_cast<Bench::Spinner*>(behaviour->GetInstance())->Tick().AsEnumerator()), nullptr,
                nullptr);
        made.push_back(gameObject);
    }
    return made;
}

Bench::Spinner& SpinnerOf(GameObject* gameObject)
{
    return *static_cast<Bench::Spinner*>(gameObject->QueryComponent<MonoBehaviour>()->GetInstance());
}

// Whether every behaviour ran its Update `updates` times and its coroutine `steps` times (the
// first step runs when the coroutine starts); else the benchmark ends with an error.
bool CheckRuns(benchmark::State& state, const std::vector<GameObject*>& made, int64_t updates, int64_t steps)
{
    float angle = 0.0f;
    for (int64_t i = 0; i < updates; ++i)
        angle += 1.5f;
    for (GameObject* gameObject : made)
    {
        const Bench::Spinner& spinner = SpinnerOf(gameObject);
        if (spinner.angle != angle || spinner.steps != steps)
        {
            state.SkipWithError("a behaviour's Update or coroutine did not run once a frame");
            return false;
        }
    }
    return true;
}

void DestroyBehaviours(const std::vector<GameObject*>& made)
{
    for (GameObject* gameObject : made)
        DestroyObject(gameObject);
}

// One frame: the clocks move on, the script stage runs, then the delayed calls after it.
void Frame()
{
    gClock.frameCount += 1;
    gClock.frameTime += 0.016;
    gClock.currentTime = gClock.frameTime;
    GetBehaviourManager().Update();
    GetDelayedCallManager()->Update(kRunDynamicFrameRate);
}

void BM_UpdateStage10000Behaviours(benchmark::State& state)
{
    const std::vector<GameObject*> made = MakeBehaviours(false);
    Frame();   // every Start has run
    for (auto _ : state)
        GetBehaviourManager().Update();
    state.SetItemsProcessed(state.iterations() * kBehaviours);
    CheckRuns(state, made, static_cast<int64_t>(state.iterations()) + 1, 0);
    DestroyBehaviours(made);
}
BENCHMARK(BM_UpdateStage10000Behaviours)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The peer of the update stage: one virtual call on each of 10,000 separately allocated objects,
// walked through a list of pointers.
class VirtualUpdater
{
public:
    virtual ~VirtualUpdater() = default;
    virtual void Update() = 0;
};
class VirtualSpinner final : public VirtualUpdater
{
public:
    float angle = 0.0f;
    void Update() override { angle += 1.5f; }
};

void BM_VirtualCall10000Objects(benchmark::State& state)
{
    std::vector<std::unique_ptr<VirtualUpdater>> objects;
    objects.reserve(kBehaviours);
    for (int32_t i = 0; i < kBehaviours; ++i)
        objects.push_back(std::make_unique<VirtualSpinner>());
    benchmark::DoNotOptimize(objects.data());
    for (auto _ : state)
    {
        for (const std::unique_ptr<VirtualUpdater>& object : objects)
            object->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_VirtualCall10000Objects)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// A frame of behaviours with Update; with a coroutine on each that yields null every frame, and
// its peer without.
void FrameOf10000Behaviours(benchmark::State& state, bool withCoroutines)
{
    const std::vector<GameObject*> made = MakeBehaviours(withCoroutines);
    Frame();
    for (auto _ : state)
        Frame();
    state.SetItemsProcessed(state.iterations() * kBehaviours);
    const int64_t frames = static_cast<int64_t>(state.iterations()) + 1;
    CheckRuns(state, made, frames, withCoroutines ? frames + 1 : 0);
    DestroyBehaviours(made);
}
void BM_Frame10000BehavioursUpdateOnly(benchmark::State& state)
{
    FrameOf10000Behaviours(state, false);
}
BENCHMARK(BM_Frame10000BehavioursUpdateOnly)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
void BM_Frame10000BehavioursWithCoroutines(benchmark::State& state)
{
    FrameOf10000Behaviours(state, true);
}
BENCHMARK(BM_Frame10000BehavioursWithCoroutines)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The floor of the coroutine frame: the script stage, then each coroutine's enumerator resumed in
// a plain loop over the enumerators (held by their coroutine records), with nothing checked or
// scheduled around the resumes.
void BM_Frame10000BehavioursResumedInALoop(benchmark::State& state)
{
    const std::vector<GameObject*> made = MakeBehaviours(true);
    Frame();
    std::vector<cv::CoroutineEnumerator*> enumerators;
    enumerators.reserve(made.size());
    for (GameObject* gameObject : made)
    {
        ListElement& list = gameObject->QueryComponent<MonoBehaviour>()->GetCoroutineList();
        enumerators.push_back(static_cast<::Coroutine*>(list.next)->own);
    }
    for (auto _ : state)
    {
        gClock.frameCount += 1;
        GetBehaviourManager().Update();
        for (cv::CoroutineEnumerator* enumerator : enumerators)
            enumerator->Resume();
    }
    state.SetItemsProcessed(state.iterations() * kBehaviours);
    const int64_t frames = static_cast<int64_t>(state.iterations()) + 1;
    CheckRuns(state, made, frames, frames + 1);
    DestroyBehaviours(made);
}
BENCHMARK(BM_Frame10000BehavioursResumedInALoop)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    static const char* const kAssemblies[] = {"VexraEngine.dll", "Game.dll"};
    ManagedBenchmarkSetup setup{"BehaviourBenchmark", kModules, 2, kAssemblies, 2, &ReadClock};
    if (!StartManagedBenchmark(setup))
        return 1;
    // The process ends after the comparisons: the objects and the runtime go with it.
    return RunInterleavedComparisons("BehaviourBenchmark", argc, argv,
                                     {{"BM_UpdateStage10000Behaviours", "BM_VirtualCall10000Objects"},
                                      {"BM_Frame10000BehavioursWithCoroutines", "BM_Frame10000BehavioursUpdateOnly"},
                                      {"BM_Frame10000BehavioursResumedInALoop", "BM_Frame10000BehavioursUpdateOnly"},
                                      {"BM_Frame10000BehavioursWithCoroutines", "BM_Frame10000BehavioursResumedInALoop"}});
}
