// Particle simulation: 100 systems of 1,000 particles with gravity and a velocity module, one
// frame of the frame driver (one update job per system) on 4 workers against the same frame on 1
// worker; and the step of one 100,000-particle system against a plain scalar loop that integrates
// the same arrays the same way (gravity, the velocity module's constant, positions, ages).
// Interleaved; the main prints the ratio of the medians. The frame rows count per job its wall and
// CPU time ("jobWallUs", "jobCpuUs"), the share of jobs the main thread ran ("onMain"), the workers
// that took a job per frame and how long after the frame's start ("workersPerFrame",
// "workerStartUs"), a worker's time between its jobs of one frame ("workerGapUs"), and the main
// thread's time in the scheduling stage ("scheduleUs"); per frame the last job's end and the latest
// first job of a thread after the frame's start ("lastJobEndUs", "latestStartUs"), the most jobs one
// thread ran ("mostJobs") and the longest job ("longestJobUs"); the jobs that lost their core for more
// than 200 us ("preemptedPerFrame") and the time they lost ("preemptedUs"), per frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <ctime>
#include <vector>

#include "Benchmarks/InterleavedComparison.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Particles/Tests/ParticleObjectModel.h"
#include "Runtime/Particles/ParticleSystem.h"

namespace
{
constexpr int kSystems = 100;
constexpr size_t kBigCount = 100000;
constexpr float kFrame = 1.0f / 60.0f;

ParticleClock gClock;
ParticleClock BenchmarkClock() { return gClock; }

ParticleSystem* MakeSystem(uint32_t seed, float rate, int cap)
{
    GameObject* go = CreateGameObject("Particles");
    gClock.playing = false;
    ParticleSystem* system = static_cast<ParticleSystem*>(AddComponent(*go, ParticleSystem::GetClassTypeStatic()));
    gClock.playing = true;
    ParticleSystemSettings& s = system->GetSettings();
    ParticleSystemModules& m = system->GetModules();
    s.autoRandomSeed = false;
    s.randomSeed = seed;
    m.initial.maxNumParticles = cap;
    m.initial.gravityModifier.SetScalarAndMode(kMinMaxConstant, 1.0f);
    m.emission.rateOverTime.SetScalarAndMode(kMinMaxConstant, rate);
    m.velocity.enabled = true;
    m.velocity.x.SetScalarAndMode(kMinMaxConstant, 0.5f);
    m.velocity.y.SetScalarAndMode(kMinMaxConstant, 0.25f);
    m.velocity.z.SetScalarAndMode(kMinMaxConstant, -0.5f);
    return system;
}

std::vector<ParticleSystem*>& Systems()
{
    static std::vector<ParticleSystem*> systems = [] {
        std::vector<ParticleSystem*> made;
        for (int i = 0; i < kSystems; ++i)
        {
            ParticleSystem* system = MakeSystem(static_cast<uint32_t>(i + 1), 400.0f, 1000);
            system->Simulate(ParticleSystem::kSimulateFixedStep, 4.0f);  // full: 1,000 particles
            system->Play();
            made.push_back(system);
        }
        return made;
    }();
    return systems;
}

void UseWorkers(int workers)
{
    if (GetJobQueueThreadCount() != workers)
    {
        DestroyJobQueue();
        CreateJobQueue(workers);
    }
}

// Each update job's wall time and the CPU time of its thread meanwhile, summed over the jobs: a
// job whose wall time grows with the workers while its CPU time does not waits for a core (the
// machine is busy); one whose CPU time grows too loses it to memory traffic between the workers.
double Seconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
thread_local double tJobWallStart = 0.0, tJobCpuStart = 0.0;
thread_local bool tMainThread = false;
thread_local int64_t tLastFrame = -1;
thread_local double tJobWallEnd = 0.0;
std::atomic<int64_t> gGapNs{0};   // a worker's time between two of its jobs of one frame
std::atomic<int64_t> gJobWallNs{0}, gJobCpuNs{0}, gJobs{0}, gMainJobs{0};
// The frame's number and start; per frame and worker, the delay to the worker's first job.
std::atomic<int64_t> gFrame{0}, gFrameStartNs{0}, gWorkerStartNs{0}, gWorkerStarts{0};
// Per frame: the last job's end and the latest first job of a thread after the frame's start, the
// most jobs one thread ran and the longest job.
std::atomic<int64_t> gLastEndNs{0}, gLatestStartNs{0}, gMostJobs{0}, gLongestJobNs{0};
std::atomic<int64_t> gPreemptedJobs{0}, gPreemptedNs{0};  // jobs that lost their core, and the time lost
thread_local int64_t tJobsThisFrame = 0, tJobsFrame = -1;
void RaiseTo(std::atomic<int64_t>& a, int64_t v)
{
    int64_t seen = a.load();
    while (v > seen && !a.compare_exchange_weak(seen, v))
    {
    }
}
void TimeJobs(const ParticleSystem&, bool finished)
{
    if (!finished)
    {
        tJobWallStart = Seconds(CLOCK_MONOTONIC);
        if (!tMainThread && tLastFrame == gFrame.load())
            gGapNs += static_cast<int64_t>((tJobWallStart - tJobWallEnd) * 1e9);
        if (!tMainThread && tLastFrame != gFrame.load())
        {
            tLastFrame = gFrame.load();
            gWorkerStartNs += static_cast<int64_t>(tJobWallStart * 1e9) - gFrameStartNs.load();
            RaiseTo(gLatestStartNs, static_cast<int64_t>(tJobWallStart * 1e9) - gFrameStartNs.load());
            ++gWorkerStarts;
        }
        tJobCpuStart = Seconds(CLOCK_THREAD_CPUTIME_ID);
        return;
    }
    tJobWallEnd = Seconds(CLOCK_MONOTONIC);
    RaiseTo(gLastEndNs, static_cast<int64_t>(tJobWallEnd * 1e9) - gFrameStartNs.load());
    gJobWallNs += static_cast<int64_t>((tJobWallEnd - tJobWallStart) * 1e9);
    RaiseTo(gLongestJobNs, static_cast<int64_t>((tJobWallEnd - tJobWallStart) * 1e9));
    const double cpu = Seconds(CLOCK_THREAD_CPUTIME_ID) - tJobCpuStart;
    gJobCpuNs += static_cast<int64_t>(cpu * 1e9);
    // A job whose wall time exceeds its CPU time by more than 200 us lost its core meanwhile.
    if (tJobWallEnd - tJobWallStart - cpu > 200e-6)
    {
        ++gPreemptedJobs;
        gPreemptedNs += static_cast<int64_t>((tJobWallEnd - tJobWallStart - cpu) * 1e9);
    }
    ++gJobs;
    if (tJobsFrame != gFrame.load())
    {
        tJobsFrame = gFrame.load();
        tJobsThisFrame = 0;
    }
    RaiseTo(gMostJobs, ++tJobsThisFrame);
    if (tMainThread)
        ++gMainJobs;
}

void DriverFrames(benchmark::State& state, int workers)
{
    UseWorkers(workers);
    std::vector<ParticleSystem*>& systems = Systems();
    tMainThread = true;
    gPreemptedJobs = 0, gPreemptedNs = 0;
    gJobWallNs = 0, gJobCpuNs = 0, gJobs = 0, gMainJobs = 0, gWorkerStartNs = 0, gWorkerStarts = 0, gGapNs = 0;
    SetParticleUpdateObserver(&TimeJobs);
    double scheduleSeconds = 0.0;  // the main thread's time in the scheduling stage
    double lastJobSeconds = 0.0, latestStartSeconds = 0.0, mostJobs = 0.0, longestJobSeconds = 0.0;
    int64_t frames = 0;
    for (auto _ : state)
    {
        gClock.deltaTime = kFrame;
        ++gFrame;
        gLastEndNs = 0;
        gFrameStartNs = static_cast<int64_t>(Seconds(CLOCK_MONOTONIC) * 1e9);
        ParticleSystem::BeginUpdateAll();
        scheduleSeconds += Seconds(CLOCK_MONOTONIC) - static_cast<double>(gFrameStartNs.load()) * 1e-9;
        ParticleSystem::EndUpdateAll();
        latestStartSeconds += static_cast<double>(gLatestStartNs.exchange(0)) * 1e-9;
        mostJobs += static_cast<double>(gMostJobs.exchange(0));
        longestJobSeconds += static_cast<double>(gLongestJobNs.exchange(0)) * 1e-9;
        lastJobSeconds += static_cast<double>(gLastEndNs.load()) * 1e-9;
        gClock.time += kFrame;
        ++frames;
    }
    SetParticleUpdateObserver(nullptr);
    state.counters["workerGapUs"] =
        static_cast<double>(gGapNs.load()) / static_cast<double>(std::max<int64_t>(gWorkerStarts.load(), 1)) * 1e-3;
    state.counters["workersPerFrame"] =
        static_cast<double>(gWorkerStarts.load()) / static_cast<double>(std::max<int64_t>(frames, 1));
    state.counters["lastJobEndUs"] = lastJobSeconds / static_cast<double>(std::max<int64_t>(frames, 1)) * 1e6;
    state.counters["latestStartUs"] = latestStartSeconds / static_cast<double>(std::max<int64_t>(frames, 1)) * 1e6;
    state.counters["longestJobUs"] = longestJobSeconds / static_cast<double>(std::max<int64_t>(frames, 1)) * 1e6;
    state.counters["preemptedPerFrame"] =
        static_cast<double>(gPreemptedJobs.load()) / static_cast<double>(std::max<int64_t>(frames, 1));
    state.counters["preemptedUs"] =
        static_cast<double>(gPreemptedNs.load()) / static_cast<double>(std::max<int64_t>(frames, 1)) * 1e-3;
    state.counters["mostJobs"] = mostJobs / static_cast<double>(std::max<int64_t>(frames, 1));
    state.counters["scheduleUs"] = scheduleSeconds / static_cast<double>(std::max<int64_t>(frames, 1)) * 1e6;
    size_t particles = 0;
    for (ParticleSystem* system : systems)
        particles += system->GetStore().GetCount();
    state.counters["particles"] = static_cast<double>(particles);
    const double jobs = static_cast<double>(std::max<int64_t>(gJobs.load(), 1));
    state.counters["jobWallUs"] = static_cast<double>(gJobWallNs.load()) / jobs * 1e-3;
    state.counters["jobCpuUs"] = static_cast<double>(gJobCpuNs.load()) / jobs * 1e-3;
    state.counters["onMain"] = static_cast<double>(gMainJobs.load()) / jobs;
    state.counters["workerStartUs"] =
        static_cast<double>(gWorkerStartNs.load()) / static_cast<double>(std::max<int64_t>(gWorkerStarts.load(), 1)) * 1e-3;
}

void BM_HundredSystemsOnFourWorkers(benchmark::State& state) { DriverFrames(state, 4); }
BENCHMARK(BM_HundredSystemsOnFourWorkers)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_HundredSystemsOnOneWorker(benchmark::State& state) { DriverFrames(state, 1); }
BENCHMARK(BM_HundredSystemsOnOneWorker)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// One system of 100,000 long-lived particles, not emitting. It is stepped directly and never
// played: a played system is live, and the frame driver of the other comparison would update it
// in every frame (one job of about 2 ms that no number of workers shortens).
ParticleSystem& BigSystem()
{
    static ParticleSystem* system = [] {
        ParticleSystem* made = MakeSystem(7, 0.0f, static_cast<int>(kBigCount));
        made->GetModules().emission.enabled = false;
        ParticleStore& store = made->GetStore();
        store.Reserve(kBigCount);
        store.Resize(kBigCount);
        for (size_t i = 0; i < kBigCount; ++i)
        {
            const float f = static_cast<float>(i);
            store.positionX[i] = f * 0.001f;
            store.positionY[i] = 0.0f;
            store.positionZ[i] = -f * 0.002f;
            store.velocityX[i] = 1.0f;
            store.velocityY[i] = 2.0f;
            store.velocityZ[i] = 0.5f;
            store.agePercent[i] = 0.0f;
            store.invStartLifetime[i] = 1e-6f;
            store.randomSeed[i] = static_cast<uint32_t>(i * 2654435761u);
            store.sizeX[i] = 1.0f;
            store.rotationZ[i] = 0.0f;
            store.color[i] = 0xFFFFFFFFu;
        }
        return made;
    }();
    return *system;
}

void BM_StepOfOneHundredThousand(benchmark::State& state)
{
    ParticleSystem& system = BigSystem();
    ParticleUpdateContext context;
    context.system = &system;
    context.settings = &system.GetSettings();
    context.playback = &system.GetPlayback();
    context.clock = gClock;
    context.clock.maximumParticleTimestep = 1.0f;
    for (auto _ : state)
    {
        system.GetPlayback().timeDebt = kFrame;
        ParticleSystem::UpdateSteps(context, kFrame, 0);
        benchmark::DoNotOptimize(system.GetStore().positionX.data());
    }
}
BENCHMARK(BM_StepOfOneHundredThousand)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The peer: the same arrays, the same arithmetic, one particle at a time.
void BM_ScalarLoopOverTheSameArrays(benchmark::State& state)
{
    ParticleStore& store = BigSystem().GetStore();
    const float dt = kFrame, g = -9.81f;
    for (auto _ : state)
    {
        float* px = store.positionX.data();
        float* py = store.positionY.data();
        float* pz = store.positionZ.data();
        float* vx = store.velocityX.data();
        float* vy = store.velocityY.data();
        float* vz = store.velocityZ.data();
        float* ax = store.animatedVelocityX.data();
        float* ay = store.animatedVelocityY.data();
        float* az = store.animatedVelocityZ.data();
        float* age = store.agePercent.data();
        const float* inv = store.invStartLifetime.data();
        for (size_t i = 0; i < kBigCount; ++i)
        {
            vy[i] += g * dt;
            ax[i] = 0.5f;
            ay[i] = 0.25f;
            az[i] = -0.5f;
            age[i] = std::min(age[i] + dt * 100.0f * inv[i], 100.00000762939453f);
            px[i] += (vx[i] + ax[i]) * dt;
            py[i] += (vy[i] + ay[i]) * dt;
            pz[i] += (vz[i] + az[i]) * dt;
        }
        benchmark::DoNotOptimize(px);
    }
}
BENCHMARK(BM_ScalarLoopOverTheSameArrays)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    StartParticleObjectModel();
    gClock.playing = true;
    gClock.maximumParticleTimestep = 0.03f;
    SetParticleClockSource(&BenchmarkClock);
    const int result = RunInterleavedComparisons(
        "ParticleSimulationBenchmark", argc, argv,
        {{"BM_HundredSystemsOnFourWorkers", "BM_HundredSystemsOnOneWorker"},
         {"BM_StepOfOneHundredThousand", "BM_ScalarLoopOverTheSameArrays"}});
    SetParticleClockSource(nullptr);
    DestroyJobQueue();
    GetMemoryManager().DetachThread();
    return result;
}
