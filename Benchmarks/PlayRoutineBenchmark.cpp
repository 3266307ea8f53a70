// One frame of 200 running play routines (Game::PlayRoutine, the game's routine form over a
// coroutine body: its state, current value and end hook) on one behaviour, advanced by the
// delayed-call manager, beside its peer: the same frame of 200 bare engine coroutines over the same
// bodies (each a step that counts and yields null). Both sides start their 200 before the loop,
// so the frame is all that is measured; each checks at its end that every body stepped once a
// frame. Goal: at most 1.5x. The pair's median ratios are printed at the end
// (Benchmarks/InterleavedComparison.h).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Kits/Corvic/Coroutine.h"
#include "Runtime/Objects/DelayedCallManager.h"

namespace
{
constexpr int32_t kRoutines = 200;

int32_t s_Frames = 0;
DelayedCallClock RoutineClock()
{
    const double now = s_Frames / 60.0;
    return DelayedCallClock{now, now, now, s_Frames};
}

cv::Coroutine CountingSteps(int64_t* steps)
{
    for (;;)
    {
        ++*steps;
        co_yield nullptr;
    }
}

// The host behaviour of both sides (the scene manager, made once).
VexraEngine::MonoBehaviour* Host() { return Game::GameSceneManager::GetInstance(); }

void Frame()
{
    ++s_Frames;
    GetDelayedCallManager()->Update(kRunDynamicFrameRate);
}

// Runs the frames over the started coroutines, then stops them and reports a body that missed a
// frame.
void RunFrames(benchmark::State& state, std::vector<System::Collections::IEnumerator*>& started, int64_t& steps)
{
    const int64_t before = steps;
    int64_t frames = 0;
    for (auto _ : state)
    {
        Frame();
        ++frames;
    }
    for (System::Collections::IEnumerator* routine : started)
        Host()->StopCoroutine(routine);
    if (steps - before != frames * kRoutines)
        state.SkipWithError("a routine missed a frame");
    state.counters["routines"] = kRoutines;
}

void BM_PlayRoutineFrame(benchmark::State& state)
{
    static int64_t steps = 0;
    std::vector<System::Collections::IEnumerator*> started;
    cv::Ref<cv::List<System::Object*>> keep(cv::New<cv::List<System::Object*>>());
    for (int32_t i = 0; i < kRoutines; ++i)
    {
        Game::PlayRoutine* routine = Game::PlayRoutine::Make(CountingSteps(&steps));
        keep->Add(routine);
        started.push_back(routine);
        Host()->StartCoroutine(routine);
    }
    RunFrames(state, started, steps);
}
BENCHMARK(BM_PlayRoutineFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PeerEngineCoroutineFrame(benchmark::State& state)
{
    static int64_t steps = 0;
    std::vector<System::Collections::IEnumerator*> started;
    cv::Ref<cv::List<System::Object*>> keep(cv::New<cv::List<System::Object*>>());
    for (int32_t i = 0; i < kRoutines; ++i)
    {
        System::Collections::IEnumerator* body = CountingSteps(&steps).AsEnumerator();
        keep->Add(body->CvObject());
        started.push_back(body);
        Host()->StartCoroutine(body);
    }
    RunFrames(state, started, steps);
}
BENCHMARK(BM_PeerEngineCoroutineFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int RunRoutines(int argc, char** argv)
{
    return RunInterleavedComparisons("PlayRoutineBenchmark", argc, argv,
                                     {{"BM_PlayRoutineFrame", "BM_PeerEngineCoroutineFrame"}});
}
}  // namespace

int main(int argc, char** argv)
{
    return RunGameBenchmarks(argc, argv,
                             {.program = "PlayRoutineBenchmark", .clock = &RoutineClock, .prepare = [] { Host(); },
                              .run = &RunRoutines});
}
