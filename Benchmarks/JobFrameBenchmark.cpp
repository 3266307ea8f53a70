// The player's default frame on the job queue, and what its job threads spend waiting. A scene of
// 1,000 lit cubes with 10 materials and one directional light, one camera, dynamic batching on
// (the player's default), drawn by RenderFrame as the player loop calls it, on the OpenGL ES
// device on Mesa's software renderer (surfaceless, 64x64 back buffer), with the global job queue
// of the player's default size (processors - 1 workers). Against it, the same frame with no job
// queue, every job run on the main thread, in interleaved repetitions; both frames must draw the
// same pixels (checked before timing). The times are the main thread's CPU time and real time,
// medians of the repetitions, printed with their ratio and the load average.
//
// Counters, per frame: process_us, the process's CPU time (the frame's CPU: the main thread, the
// job workers and the renderer's threads); cpu_us, the CPU time of the main thread and of every
// job worker (CLOCK_THREAD_CPUTIME_ID of each thread) and workers_us its workers' part; wait_us,
// the time the queue's threads spent spinning for work (the queue's idle statistics: idle
// workers, and the main thread spinning on a group that runs elsewhere), main_wait_us its main
// thread's part; wait_share, wait_us over process_us, and jobs_wait_share, wait_us over cpu_us;
// spins and sleeps of the workers. The last line gives the medians of both shares; the goal is a
// wait_share of at most 0.02.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <string>
#include <time.h>
#include <vector>

#include "Benchmarks/GlSceneBenchmark.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/RenderLoops/ForwardShaderRenderLoop.h"

namespace
{
constexpr int32_t kSize = 64;
constexpr int32_t kCubes = 1000;
constexpr int32_t kMaterials = 10;
constexpr int32_t kDefaultWorkers = -1;   // FrameQueue: the player's default worker count
constexpr int32_t kNoQueue = 0;

std::string SceneSource()
{
    std::string scene =
        "Main @0,0,0\n+ Camera fieldOfView=60 nearClipPlane=0.3 farClipPlane=80 clearFlags=2\n"
        "Sun @0,10,0\n+ Light type=1 color=\"#fff2d9\" intensity=0.8\n";
    return scene + CubeGridSource(kCubes);
}

GlScene* s_Scene = nullptr;
bool QueryDynamicBatching() { return true; }
// Each repetition's shares on the default queue, for the medians of the last line.
std::vector<double> s_WaitShares;
std::vector<double> s_JobsWaitShares;

bool Open()
{
    GlScene& s = *s_Scene;
    if (!OpenGlScene(s, "JobFrameBenchmark", kSize) || !LoadGlScene(s, SceneSource()) ||
        !GiveMaterials("Cube%d", kCubes, MakeLitMaterials(s, kMaterials)))
        return false;
    SetBuildDynamicBatchingQuery(&QueryDynamicBatching);
    return GetRenderManager()->GetCameraCount() == 1;
}

void Frame()
{
    PlayerLoopStages::RenderFrame(true);
    s_Scene->device->GetApi().gl.glFinish();
}

int64_t CpuNanoseconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// CPU times so far: the process's, the main thread's and the global queue's started workers',
// and the queue's idle statistics.
struct ThreadTimes
{
    int64_t process = 0;
    int64_t main = 0;
    int64_t workers = 0;
    JobQueueIdleStatistics idle;

    static ThreadTimes Now()
    {
        ThreadTimes times;
        times.process = CpuNanoseconds(CLOCK_PROCESS_CPUTIME_ID);
        times.main = CpuNanoseconds(CLOCK_THREAD_CPUTIME_ID);
        if (JobQueue* queue = GetJobQueue())
        {
            times.idle = queue->GetIdleStatistics();
            for (int32_t i = 0; i < queue->GetStartedWorkerCount(); ++i)
            {
                clockid_t clock;
                if (pthread_getcpuclockid(queue->GetWorker(i).GetThreadID(), &clock) == 0)
                    times.workers += CpuNanoseconds(clock);
            }
        }
        return times;
    }
};

// The queue the frame runs on (kDefaultWorkers or kNoQueue); the graphics set-up's queue of two
// workers comes back afterwards.
struct FrameQueue
{
    explicit FrameQueue(int32_t workers)
    {
        DestroyJobQueue();
        if (workers != kNoQueue)
            CreateJobQueue(0);
    }
    ~FrameQueue()
    {
        DestroyJobQueue();
        CreateJobQueue(2);
    }
};

void RunFrames(benchmark::State& state)
{
    FrameQueue queue(static_cast<int32_t>(state.range(0)));
    // Warm-up frames: the workers start, the batches' buffers grow.
    for (int i = 0; i < 3; ++i)
        Frame();
    const ThreadTimes start = ThreadTimes::Now();
    for (auto _ : state)
        Frame();
    const ThreadTimes end = ThreadTimes::Now();
    const double frames = static_cast<double>(state.iterations());
    auto perFrame = [frames](int64_t nanoseconds) { return static_cast<double>(nanoseconds) / frames / 1000.0; };
    const double process = perFrame(end.process - start.process);
    const double main = perFrame(end.main - start.main);
    const double workers = perFrame(end.workers - start.workers);
    const double mainWait = perFrame(end.idle.waiterSpinNanoseconds - start.idle.waiterSpinNanoseconds);
    const double wait = perFrame(end.idle.workerSpinNanoseconds - start.idle.workerSpinNanoseconds) + mainWait;
    state.counters["process_us"] = process;
    state.counters["cpu_us"] = main + workers;
    state.counters["workers_us"] = workers;
    state.counters["wait_us"] = wait;
    state.counters["main_wait_us"] = mainWait;
    state.counters["wait_share"] = process > 0.0 ? wait / process : 0.0;
    state.counters["jobs_wait_share"] = main + workers > 0.0 ? wait / (main + workers) : 0.0;
    state.counters["spins"] = static_cast<double>(end.idle.workerSpins - start.idle.workerSpins) / frames;
    state.counters["sleeps"] = static_cast<double>(end.idle.workerSleeps - start.idle.workerSleeps) / frames;
    state.SetItemsProcessed(state.iterations() * kCubes);
    if (state.range(0) != kNoQueue && process > 0.0 && main + workers > 0.0)
    {
        s_WaitShares.push_back(wait / process);
        s_JobsWaitShares.push_back(wait / (main + workers));
    }
}

void BM_DefaultQueueFrame(benchmark::State& state) { RunFrames(state); }
void BM_MainThreadFrame(benchmark::State& state) { RunFrames(state); }

// The back buffer after a frame on the queue the argument names.
std::vector<uint8_t> FramePixels(int32_t workers)
{
    FrameQueue queue(workers);
    for (int i = 0; i < 2; ++i)
        Frame();
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4);
    s_Scene->device->CaptureScreenshot(0, 0, kSize, kSize, pixels.data());
    return pixels;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int Run(int argc, char** argv)
{
    const std::vector<uint8_t> onQueue = FramePixels(kDefaultWorkers);
    const std::vector<uint8_t> onMainThread = FramePixels(kNoQueue);
    int32_t lit = 0;
    for (size_t i = 0; i < onQueue.size(); i += 4)
        lit += onQueue[i] + onQueue[i + 1] + onQueue[i + 2] > 30 ? 1 : 0;
    if (onQueue != onMainThread || lit < kSize * kSize / 8)
    {
        fprintf(stderr, "JobFrameBenchmark: the frames %s (%d of %d pixels lit)\n",
                onQueue == onMainThread ? "match" : "do not match", lit, kSize * kSize);
        return 1;
    }
    const int result = RunInterleavedComparisons("JobFrameBenchmark", argc, argv, {{"BM_DefaultQueueFrame", "BM_MainThreadFrame"}});
    if (!s_WaitShares.empty())
    {
        double load[3] = {};
        getloadavg(load, 3);
        printf("JobFrameBenchmark: waiting %.4f of the frame's CPU, %.4f of the main thread's and workers' (medians of %zu), "
               "load average %.2f %.2f %.2f\n",
               Median(s_WaitShares), Median(s_JobsWaitShares), s_WaitShares.size(), load[0], load[1], load[2]);
    }
    return result;
}
}  // namespace

BENCHMARK(BM_DefaultQueueFrame)->Arg(kDefaultWorkers)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_MainThreadFrame)->Arg(kNoQueue)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    GlScene scene;
    s_Scene = &scene;
    return RunGlSceneProgram(scene, &Open, [&] { return Run(argc, argv); }, [] { SetBuildDynamicBatchingQuery(nullptr); });
}
