// Clip sampling and the director's job path.
//
// - BM_StreamedClipForward: a streamed clip of 300 curves (24 keys each, at times of their own
//   over 8 s) played forward at 60 frames a second, every curve sampled per frame through the
//   clip's segment cache (EvaluateClip), against BM_AnimationCurveForward, the same curves
//   evaluated from their key arrays with the core's AnimationCurve (its own interval cache) in
//   the same frames. Goal: at most 0.7x.
// - BM_DirectorJobsFourWorkers: one frame of 1,000 graphs of 3 playables (a root over two leaves,
//   each leaf sampling a streamed clip of 64 curves) through the director's job path on 4 workers,
//   against BM_DirectorJobsOneWorker, the same on 1 worker. Goal: at most 1/2.5 = 0.4x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Runtime/AnimationEvaluation/BlobMemory.h"
#include "Runtime/AnimationEvaluation/ClipSampling.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Director/DirectorManager.h"

using namespace orvane;
using namespace orvane::animation;

namespace
{
constexpr float kClipLength = 8.0f;
constexpr float kFrame = 1.0f / 60.0f;

// Copies the bytes with memcpy because the stream holds floats and integers alike in 32-bit words,
// and reading a float through a uint32_t pointer would be undefined behaviour.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Curves with random keys, as key arrays and as one stream of Hermite segments in cubic form.
struct CurveSet
{
    std::vector<AnimationCurve> curves;
    // Build copy of the stream; the clip reads a second copy that lies in the allocator's memory.
    std::vector<uint32_t> stream;
    memory::ChainedAllocator allocator{MemLabel::Test, 1 << 16};
    // Points into memory taken from the allocator above, so it is valid only as long as this set
    // lives.
    Clip* clip = nullptr;

    // Draws the keys of each curve, gives them to an AnimationCurve and also turns them into cubic
    // segments, then merges the segments of all curves into one time-ordered stream. The fixed
    // seed gives each run the same keys. Every curve has a key at 0 and at kClipLength, so a
    // keysPerCurve below 2 still yields two keys.
    CurveSet(uint32_t curveCount, int keysPerCurve, uint32_t seed)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        struct Segment
        {
            float time;
            uint32_t curve;
            float c0, c1, c2, c3;
        };
        std::vector<Segment> segments;
        curves.resize(curveCount);
        for (uint32_t c = 0; c < curveCount; ++c)
        {
            std::vector<float> times = {0.0f, kClipLength};
            // The 0.01 s margin keeps drawn times off the two end keys; a key on top of one would
            // make dt zero in the divisions below.
            std::uniform_real_distribution<float> at(0.01f, kClipLength - 0.01f);
            while (static_cast<int>(times.size()) < keysPerCurve)
                times.push_back(at(rng));
            std::sort(times.begin(), times.end());
            std::vector<Keyframe> keys;
            for (float t : times)
            {
                // One slope serves both sides of the key, so neighbouring segments meet without a
                // kink. It is drawn in a statement of its own because the order in which call
                // arguments are evaluated is unspecified.
                const float slope = value(rng);
                keys.emplace_back(t, value(rng), slope, slope);
            }
            for (const Keyframe& key : keys)
                curves[c].AddKey(key);
            for (size_t k = 0; k + 1 < keys.size(); ++k)
            {
                const float dt = keys[k + 1].time - keys[k].time;
                const float v0 = keys[k].value, v1 = keys[k + 1].value;
                const float m0 = keys[k].outSlope, m1 = keys[k + 1].inSlope;
                // With u the time since the segment's start, the value is c0*u^3 + c1*u^2 + m0*u +
                // v0. Example: v0 = 0, v1 = 1, both slopes 0 and dt = 2 give c1 = 0.75 and c0 =
                // -0.25, and at u = 2 that is -2 + 3 = 1, the next key's value.
                const float c1 = (3.0f * (v1 - v0) / dt - 2.0f * m0 - m1) / dt;
                const float c0 = (m0 + m1 - 2.0f * (v1 - v0) / dt) / (dt * dt);
                segments.push_back(Segment{keys[k].time, c, c0, c1, m0, v0});
            }
            // Constant piece that holds the last value from the clip's end, as t may equal
            // kClipLength before it wraps. 24 keys thus give 23 cubic pieces and this one.
            segments.push_back(Segment{kClipLength, c, 0.0f, 0.0f, 0.0f, keys.back().value});
        }
        // The stream is walked forward in time across all curves, so their segments must be
        // interleaved by start time; the stable sort keeps curves in index order where times are
        // equal.
        std::stable_sort(segments.begin(), segments.end(), [](const Segment& a, const Segment& b) { return a.time < b.time; });
        for (size_t i = 0; i < segments.size();)
        {
            size_t j = i;
            // Segments that start at exactly the same time share one frame: a time word, a count
            // word, then five words per segment. The frame at time 0 holds one segment of every
            // curve.
            while (j < segments.size() && segments[j].time == segments[i].time)
                ++j;
            stream.push_back(Bits(segments[i].time));
            stream.push_back(static_cast<uint32_t>(j - i));
            for (size_t k = i; k < j; ++k)
                for (uint32_t word : {segments[k].curve, Bits(segments[k].c0), Bits(segments[k].c1), Bits(segments[k].c2),
                                      Bits(segments[k].c3)})
                    stream.push_back(word);
            i = j;
        }
        // Closing frame with no segments, at a time that no sample reaches, so a forward walk
        // stops before running off the data.
        stream.push_back(Bits(std::numeric_limits<float>::infinity()));
        stream.push_back(0);
        ClipMuscleConstant* constant = CreateClipMuscleConstant(allocator);
        clip = constant->m_Clip.Get();
        uint32_t* words = static_cast<uint32_t*>(allocator.Allocate(stream.size() * 4, 4));
        std::memcpy(words, stream.data(), stream.size() * 4);
        clip->m_StreamedClip.data.Set(words);
        // Counted in 32-bit words, not in bytes.
        clip->m_StreamedClip.dataSize = static_cast<uint32_t>(stream.size());
        clip->m_StreamedClip.curveCount = curveCount;
    }
};

// Built on the first call and then shared, so both benchmarks sample the same curves; they call it
// before their timed loops.
CurveSet& Curves300()
{
    static CurveSet set(300, 24, 11);
    return set;
}

void BM_StreamedClipForward(benchmark::State& state)
{
    CurveSet& set = Curves300();
    ClipMemory* memory = CreateClipMemory(*set.clip, 300, set.allocator);
    std::vector<float> out(300);
    float t = 0.0f;
    for (auto _ : state)
    {
        EvaluateClip(*set.clip, t, *memory, out.data());
        benchmark::DoNotOptimize(out.data());
        t += kFrame;
        // Both loops drop the overshoot and restart at exactly 0, after about 480 frames, so they
        // sample the same times.
        if (t > kClipLength)
            t = 0.0f;  // a loop restarts the walk, as the key arrays' caches restart
    }
    DestroyClipMemory(memory, set.allocator);
}

void BM_AnimationCurveForward(benchmark::State& state)
{
    CurveSet& set = Curves300();
    std::vector<float> out(300);
    float t = 0.0f;
    for (auto _ : state)
    {
        for (size_t c = 0; c < set.curves.size(); ++c)
            out[c] = set.curves[c].Evaluate(t);
        benchmark::DoNotOptimize(out.data());
        t += kFrame;
        if (t > kClipLength)
            t = 0.0f;
    }
}

// A leaf that samples its clip at its own time every frame.
struct SamplingPlayable : Playable
{
    SamplingPlayable(const Clip& clip, memory::Allocator& allocator) : m_Clip(clip), m_Allocator(allocator)
    {
        m_Memory = CreateClipMemory(clip, clip.m_StreamedClip.curveCount, allocator);
        m_Values.resize(clip.m_StreamedClip.curveCount);
        SetWrapMode(kWrapLoop);
        SetDuration(kClipLength);
    }
    ~SamplingPlayable() override { DestroyClipMemory(m_Memory, m_Allocator); }
    void PrepareFrame(const FrameData&) override
    {
        EvaluateClip(m_Clip, static_cast<float>(GetTime()), *m_Memory, m_Values.data());
    }
    const Clip& m_Clip;
    memory::Allocator& m_Allocator;
    ClipMemory* m_Memory;
    std::vector<float> m_Values;
};

struct NullOutput : PlayableOutput
{
    explicit NullOutput(PlayableGraph* graph) : PlayableOutput(0, graph) {}
    int32_t GetOutputType() const override { return 0; }
    void GetStageCallbacks(std::vector<StageCallbackEntry>&) const override {}
    void OnSourceChanged() override {}
};

// Builds 1,000 graphs outside the timed loop, then times whole director frames; each frame samples
// 1,000 * 2 * 64 = 128,000 curves. Only the worker count differs between the two callers.
void RunDirectorFrames(benchmark::State& state, int workers)
{
    // Static, so it outlives the leaves that refer to it and is reused by later repetitions.
    static CurveSet small(64, 12, 5);
    CreateJobQueue(workers);
    DirectorManager& director = DirectorManager::Get();
    for (int g = 0; g < 1000; ++g)
    {
        PlayableGraph* graph = PlayableGraph::Create();
        Playable* root = VEXRA_NEW(Playable, MemLabel::Director)();
        graph->AddPlayable(root);
        for (int i = 0; i < 2; ++i)
        {
            SamplingPlayable* leaf = VEXRA_NEW(SamplingPlayable, MemLabel::Director)(*small.clip, small.allocator);
            graph->AddPlayable(leaf);
            // Spreads the leaves over different segments: graph 3 starts its two at 1.11 and 2.11
            // s. Later graphs start beyond the clip's 8 s.
            leaf->SetTime(0.37 * g + i);
            Playable::Connect(leaf, root, 0, -1);
        }
        NullOutput* output = VEXRA_NEW(NullOutput, MemLabel::Director)(graph);
        graph->AddOutput(output);
        output->SetSourcePlayable(root);
        graph->SetTimeUpdateMode(kUpdateGameTime);
        graph->Play();
    }
    director.ProcessCommands();
    for (auto _ : state)
    {
        director.BeginFrame(1.0f, kFrame, kFrame);
        director.RunStage(2, true);
    }
    // The director goes down while the job queue its stages ran on still exists; the next
    // repetition creates both anew.
    DirectorManager::Shutdown();
    DestroyJobQueue();
}

void BM_DirectorJobsFourWorkers(benchmark::State& state)
{
    RunDirectorFrames(state, 4);
}

void BM_DirectorJobsOneWorker(benchmark::State& state)
{
    RunDirectorFrames(state, 1);
}
}  // namespace

BENCHMARK(BM_StreamedClipForward)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_AnimationCurveForward)->Repetitions(9)->ReportAggregatesOnly(true);
// Wall-clock time is needed here, as the default CPU time counts the calling thread and would miss
// work done on the workers.
BENCHMARK(BM_DirectorJobsFourWorkers)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_DirectorJobsOneWorker)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    // In each pair the first name is the one with the goal and the second is what it is measured
    // against. The result is kept so that the memory manager's closing steps run before the
    // return.
    const int result = RunInterleavedComparisons("ClipSamplingBenchmark", argc, argv,
                                                 {{"BM_StreamedClipForward", "BM_AnimationCurveForward"},
                                                  {"BM_DirectorJobsFourWorkers", "BM_DirectorJobsOneWorker"}});
    GetMemoryManager().RunFrameMaintenance(true);
    GetMemoryManager().DetachThread();
    return result;
}
