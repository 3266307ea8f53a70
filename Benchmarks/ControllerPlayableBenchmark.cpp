// Controller playables of the locomotion controller (idle, walk and run blended by Speed; a jump
// from any state by trigger), 1,000 graphs of one controller playable each, every one at its own
// Speed:
// - BM_ControllersFourWorkers: one frame: the director's prepare stage on the job path (each
//   controller's state machine step) and one evaluation job per graph (its tree into the test
//   animator's output), on 4 workers, against BM_ControllersOneWorker, the same on 1 worker.
//   Goal: at most 1/2.5 = 0.4x.
// - BM_StateMachineStepOneCore: the state machine step of the 1,000 controllers on the calling
//   thread alone. Goal: under 1 ms a frame (an absolute figure: no peer does this work; read it
//   with the load average).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/LocomotionController.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/AnimatorControllers.h"
#include "Runtime/Animation/Tests/ControllerTestClasses.h"
#include "Runtime/Animation/Tests/TestAnimator.h"
#include "Runtime/AnimationEvaluation/ControllerSource.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/ClipSource/AnimationClipSource.h"

namespace
{
constexpr int kControllers = 1000;
constexpr float kFrame = 1.0f / 30.0f;

// Dense clips of one float curve each (float 500), of the fixture's lengths.
const char* const kClipSources[] = {
    "name idle\nmuscle 0 2\nloop 1\ndense 2 1 0.5 0  0.25 0.5\ndelta 0.25 0.5\nbinding 0 500 23 0 0\n",
    "name walk\nmuscle 0 1\nloop 1\ndense 2 1 1 0  0 1\ndelta 0 1\nbinding 0 500 23 0 0\n",
    "name run\nmuscle 0 0.5\nloop 1\ndense 2 1 2 0  0 2\ndelta 0 2\nbinding 0 500 23 0 0\n",
    "name jump\nmuscle 0 1.2\ndense 2 1 0.8333333 0  0 3\ndelta 0 3\nbinding 0 500 23 0 0\n",
};

std::vector<std::pair<int, std::string>> Lines(const char* text)
{
    std::vector<std::pair<int, std::string>> lines;
    int number = 0;
    std::string line;
    for (const char* c = text;; ++c)
    {
        if (*c == '\n' || *c == '\0')
        {
            lines.emplace_back(++number, line);
            line.clear();
            if (*c == '\0')
                break;
        }
        else
            line += *c;
    }
    return lines;
}

struct Scene
{
    std::vector<AnimationClip*> clips;
    AnimatorController* controller = nullptr;
    std::vector<PlayableGraph*> graphs;
    std::vector<AnimatorControllerPlayable*> playables;
    std::vector<std::unique_ptr<TestAnimator>> animators;

    Scene()
    {
        for (const char* source : kClipSources)
        {
            AnimationClip* clip = Object::Produce<AnimationClip>();
            core::string error;
            ReadAnimationClipSource(Lines(source), *clip, error);
            clips.push_back(clip);
        }
        controller = Object::Produce<AnimatorController>();
        controller->SetName("Locomotion");
        std::string error;
        controller->SetControllerConstant(orvane::animation::ReadControllerSource(Lines(kLocomotion), controller->GetAllocator(), error),
                                          4096);
        for (AnimationClip* clip : clips)
            controller->GetClipList().push_back(PPtr<AnimationClip>(clip));
        const uint32_t speed = CRC32::Compute("Speed", 5);
        for (int g = 0; g < kControllers; ++g)
        {
            PlayableGraph* graph = PlayableGraph::Create();
            AnimatorControllerPlayable* playable = AnimatorControllerPlayable::Create(graph);
            playable->SetController(controller);
            playable->SetFloat(speed, static_cast<float>(g % 101) / 100.0f);
            AnimationPlayableOutput* output = AnimationPlayableOutput::Create(graph, "Animator");
            output->SetSourcePlayable(playable);
            graph->SetTimeUpdateMode(kUpdateGameTime);
            graph->Play();
            auto animator = std::make_unique<TestAnimator>();
            animator->m_DeltaTime = kFrame;
            // Bound here, on the main thread; later frames only evaluate.
            playable->UpdateStateMachines(kFrame);
            animator->Evaluate(*playable);
            graphs.push_back(graph);
            playables.push_back(playable);
            animators.push_back(std::move(animator));
        }
        DirectorManager::Get().ProcessCommands();
    }

    ~Scene()
    {
        animators.clear();
        for (PlayableGraph* graph : graphs)
            PlayableGraph::Destroy(graph->GetHandle());
        DirectorManager::Get().ProcessCommands();
        DirectorManager::Shutdown();
        Object::Delete(controller);
        for (AnimationClip* clip : clips)
            Object::Delete(clip);
    }
};

void EvaluateOne(void* data, uint32_t index)
{
    Scene& scene = *static_cast<Scene*>(data);
    scene.animators[index]->Evaluate(*scene.playables[index]);
}

void RunFrames(benchmark::State& state, int workers)
{
    CreateJobQueue(workers);
    {
        Scene scene;
        DirectorManager& director = DirectorManager::Get();
        for (auto _ : state)
        {
            director.BeginFrame(1.0f, kFrame, kFrame);
            director.RunStage(2, true);
            JobFence fence;
            ScheduleJobForEach(fence, &EvaluateOne, &scene, kControllers);
            WaitForJobFence(fence);
        }
        state.SetItemsProcessed(state.iterations() * kControllers);
    }
    DestroyJobQueue();
}

void BM_ControllersFourWorkers(benchmark::State& state)
{
    RunFrames(state, 4);
}

void BM_ControllersOneWorker(benchmark::State& state)
{
    RunFrames(state, 1);
}

void BM_StateMachineStepOneCore(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
        for (AnimatorControllerPlayable* playable : scene.playables)
            playable->UpdateStateMachines(kFrame);
    state.SetItemsProcessed(state.iterations() * kControllers);
}
}  // namespace

BENCHMARK(BM_ControllersFourWorkers)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ControllersOneWorker)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StateMachineStepOneCore)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    StartClipObjectModel(ControllerClassList());
    const int result = RunInterleavedComparisons("ControllerPlayableBenchmark", argc, argv,
                                                 {{"BM_ControllersFourWorkers", "BM_ControllersOneWorker"}});
    StopClipObjectModel();
    GetMemoryManager().RunFrameMaintenance(true);
    GetMemoryManager().DetachThread();
    return result;
}
