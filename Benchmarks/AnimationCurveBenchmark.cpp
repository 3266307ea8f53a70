// Animation curves and clips: 1,000 curves of 20 keys evaluated at rising times through the cached
// path against a plain binary search and cubic evaluation of the same keys in the same run; the
// same curves sampled at random times against `std::upper_bound` and the Hermite step (interleaved,
// the main prints the ratio of the medians; before timing, every sample is compared with the
// peer's); and the read of a compressed clip of 2,000 rotation curves against the raw read of the
// same bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Benchmarks/InterleavedComparison.h"

#include "Runtime/LegacyAnimation/Tests/ClipTestSupport.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
constexpr int kCurves = 1000;
constexpr int kKeys = 20;
constexpr int kSteps = 200;  // time steps per sweep of the 20 keys

std::vector<AnimationCurve>& Curves()
{
    static std::vector<AnimationCurve> curves = [] {
        std::vector<AnimationCurve> made(kCurves);
        for (int c = 0; c < kCurves; ++c)
        {
            Keyframe keys[kKeys];
            for (int k = 0; k < kKeys; ++k)
                keys[k] = Keyframe(0.1f * static_cast<float>(k) + 0.001f * static_cast<float>(c % 7),
                                   static_cast<float>((k * 37 + c) % 11), 0.5f, -0.25f);
            made[c].SetKeys(keys, kKeys);
        }
        return made;
    }();
    return curves;
}

// The peer: the segment by binary search, then the Hermite cubic of its two keys.
float PlainEvaluate(const AnimationCurve& curve, float t)
{
    const int n = curve.GetKeyCount();
    const Keyframe* keys = curve.GetKeys().data();
    if (t <= keys[0].time)
        return keys[0].value;
    if (t >= keys[n - 1].time)
        return keys[n - 1].value;
    int lo = 0, hi = n - 1;
    while (hi - lo > 1)
    {
        const int mid = (lo + hi) / 2;
        (t < keys[mid].time ? hi : lo) = mid;
    }
    const Keyframe& l = keys[lo];
    const Keyframe& r = keys[hi];
    const float dx = r.time - l.time;
    const float s = (t - l.time) / dx;
    const float s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * l.value + (s3 - 2 * s2 + s) * dx * l.outSlope + (3 * s2 - 2 * s3) * r.value +
           (s3 - s2) * dx * r.inSlope;
}

// Every curve at each of kSteps rising times through one evaluation.
template <class Evaluate>
void SweepCurves(benchmark::State& state, Evaluate evaluate)
{
    std::vector<AnimationCurve>& curves = Curves();
    const float end = 0.1f * (kKeys - 1);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int step = 0; step < kSteps; ++step)
        {
            const float t = end * static_cast<float>(step) / kSteps;
            for (const AnimationCurve& curve : curves)
                sum += evaluate(curve, t);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSteps * kCurves);
}

void BM_CachedCurvesAtRisingTimes(benchmark::State& state)
{
    SweepCurves(state, [](const AnimationCurve& curve, float t) { return curve.Evaluate(t); });
}
BENCHMARK(BM_CachedCurvesAtRisingTimes)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PlainSearchAndCubicAtRisingTimes(benchmark::State& state)
{
    SweepCurves(state, &PlainEvaluate);
}
BENCHMARK(BM_PlainSearchAndCubicAtRisingTimes)->Repetitions(9)->ReportAggregatesOnly(true);

// Sample times spread over the keys at random (a fixed sequence, longer than a sweep of the curves
// at one time): each curve is sampled at times of its own, nearly every one in another segment
// than its last.
constexpr int kRandomTimes = 4093;
const std::vector<float>& RandomTimes()
{
    static const std::vector<float> times = [] {
        std::vector<float> made(kRandomTimes);
        uint32_t x = 20261230u;
        const float end = 0.1f * (kKeys - 1);
        for (float& t : made)
        {
            x = x * 1664525u + 1013904223u;
            t = end * static_cast<float>(x >> 8) / static_cast<float>(1u << 24);
        }
        return made;
    }();
    return times;
}

// The peer: the first key after t by std::upper_bound, then the Hermite step of the segment.
float UpperBoundAndHermite(const AnimationCurve& curve, float t)
{
    const Keyframe* keys = curve.GetKeys().data();
    const Keyframe* end = keys + curve.GetKeyCount();
    const Keyframe* r = std::upper_bound(keys, end, t, [](float time, const Keyframe& k) { return time < k.time; });
    if (r == keys)
        return keys[0].value;
    if (r == end)
        return end[-1].value;
    const Keyframe& l = r[-1];
    const float dx = r->time - l.time;
    const float s = (t - l.time) / dx;
    const float s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * l.value + (s3 - 2 * s2 + s) * dx * l.outSlope + (3 * s2 - 2 * s3) * r->value +
           (s3 - s2) * dx * r->inSlope;
}

// kSteps samples of every curve, each at the next of the random times.
template <class Evaluate>
void SampleAtRandomTimes(benchmark::State& state, Evaluate evaluate)
{
    std::vector<AnimationCurve>& curves = Curves();
    const std::vector<float>& times = RandomTimes();
    for (auto _ : state)
    {
        float sum = 0.0f;
        size_t next = 0;
        for (int step = 0; step < kSteps; ++step)
            for (const AnimationCurve& curve : curves)
            {
                sum += evaluate(curve, times[next]);
                next = next + 1 == times.size() ? 0 : next + 1;
            }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSteps * kCurves);
}

// Every random sample of the engine's against the peer's (the two evaluate the same cubic in
// different forms, so they agree to a few float steps of the value): an empty text if all agree.
std::string CompareRandomSamples()
{
    const std::vector<float>& times = RandomTimes();
    size_t next = 0;
    for (int step = 0; step < kSteps; ++step)
        for (const AnimationCurve& curve : Curves())
        {
            const float t = times[next];
            next = next + 1 == times.size() ? 0 : next + 1;
            const float engine = curve.Evaluate(t), peer = UpperBoundAndHermite(curve, t);
            if (!(std::fabs(engine - peer) <= 1e-4f * std::max(1.0f, std::fabs(peer))))
            {
                char text[96];
                std::snprintf(text, sizeof(text), "at %.9g the engine gives %.9g, the peer %.9g", t, engine, peer);
                return text;
            }
        }
    return {};
}

void BM_CurvesAtRandomTimes(benchmark::State& state)
{
    static const std::string mismatch = CompareRandomSamples();
    if (!mismatch.empty())
    {
        state.SkipWithError(mismatch.c_str());
        return;
    }
    SampleAtRandomTimes(state, [](const AnimationCurve& curve, float t) { return curve.Evaluate(t); });
}
BENCHMARK(BM_CurvesAtRandomTimes)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_UpperBoundAndHermiteAtRandomTimes(benchmark::State& state)
{
    SampleAtRandomTimes(state, &UpperBoundAndHermite);
}
BENCHMARK(BM_UpperBoundAndHermiteAtRandomTimes)->Repetitions(9)->ReportAggregatesOnly(true);

// A compressed clip of 2,000 rotation curves of 20 keys, as written.
const TransferBytes& CompressedClipBytes()
{
    static const TransferBytes bytes = [] {
        AnimationClip* clip = Object::Produce<AnimationClip>();
        clip->SetName("crowd");
        clip->SetCompressed(true);
        for (int c = 0; c < 2000; ++c)
        {
            QuaternionCurve curve;
            curve.path = "Root/Bone";
            for (int k = 0; k < kKeys; ++k)
            {
                const float a = 0.05f * static_cast<float>(k + c);
                curve.curve.AddKey(KeyframeTpl<Quaternionf>(
                    0.1f * static_cast<float>(k), Quaternionf(std::sin(a), 0.0f, 0.0f, std::cos(a)),
                    Quaternionf(0.1f, 0.0f, 0.0f, -0.1f), Quaternionf(0.1f, 0.0f, 0.0f, -0.1f)));
            }
            clip->GetRotationCurves().push_back(curve);
        }
        TransferBytes written = WriteObjectBytes(*clip);
        Object::Delete(clip);
        return written;
    }();
    return bytes;
}

// The clip's read keeps its compressed rotation curves as checked stored bytes; the second
// benchmark adds their expansion on first use.
template <bool kExpand>
void ReadCompressedClip(benchmark::State& state)
{
    const TransferBytes& bytes = CompressedClipBytes();
    for (auto _ : state)
    {
        AnimationClip* clip = Object::Produce<AnimationClip>();
        ReadObjectBytes(*clip, bytes);
        if constexpr (kExpand)
            benchmark::DoNotOptimize(clip->GetRotationCurves().size());
        benchmark::DoNotOptimize(clip);
        Object::Delete(clip);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void BM_ReadCompressedClip(benchmark::State& state)
{
    ReadCompressedClip<false>(state);
}
BENCHMARK(BM_ReadCompressedClip)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ReadCompressedClipAndExpandIt(benchmark::State& state)
{
    ReadCompressedClip<true>(state);
}
BENCHMARK(BM_ReadCompressedClipAndExpandIt)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The peer: the same bytes read through the stream reader as one block.
void BM_RawReadOfTheSameBytes(benchmark::State& state)
{
    const TransferBytes& bytes = CompressedClipBytes();
    TransferBytes out(MemLabel::Test);
    for (auto _ : state)
    {
        out.resize_uninitialized(bytes.size());
        MemoryCacheReader cacher(bytes);
        StreamedBinaryRead reader;
        reader.Init(kNoTransferOptions, MemLabel::Test);
        reader.InitRead(cacher, 0, bytes.size());
        reader.TransferTypelessData(static_cast<uint32_t>(bytes.size()), out.data());
        reader.EndReading();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_RawReadOfTheSameBytes)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    StartClipObjectModel();
    const int result = RunInterleavedComparisons(
        "AnimationCurveBenchmark", argc, argv,
        {{"BM_CachedCurvesAtRisingTimes", "BM_PlainSearchAndCubicAtRisingTimes"},
         {"BM_CurvesAtRandomTimes", "BM_UpperBoundAndHermiteAtRandomTimes"},
         {"BM_ReadCompressedClip", "BM_RawReadOfTheSameBytes"}});
    StopClipObjectModel();
    GetMemoryManager().DetachThread();
    return result;
}
