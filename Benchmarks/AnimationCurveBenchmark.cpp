// Animation curves and clips: 1,000 curves of 20 keys evaluated at rising times through the cached
// path against a plain binary search and cubic evaluation of the same keys in the same run; and
// the read of a compressed clip of 2,000 rotation curves against the raw read of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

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
BENCHMARK(BM_CachedCurvesAtRisingTimes);

void BM_PlainSearchAndCubicAtRisingTimes(benchmark::State& state)
{
    SweepCurves(state, &PlainEvaluate);
}
BENCHMARK(BM_PlainSearchAndCubicAtRisingTimes);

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
BENCHMARK(BM_ReadCompressedClip)->Unit(benchmark::kMicrosecond);

void BM_ReadCompressedClipAndExpandIt(benchmark::State& state)
{
    ReadCompressedClip<true>(state);
}
BENCHMARK(BM_ReadCompressedClipAndExpandIt)->Unit(benchmark::kMicrosecond);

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
BENCHMARK(BM_RawReadOfTheSameBytes)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    StartClipObjectModel();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopClipObjectModel();
    GetMemoryManager().DetachThread();
    return 0;
}
