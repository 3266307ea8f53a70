// The core math hot paths: curve evaluation (cached and uncached), matrix, vertex, skinning and
// quaternion loops as vector kernels beside plain scalar loops, and CRC-32 beside zlib's.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>
#include <zlib.h>

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Math/VectorKernels.h"
#include "Runtime/Core/Utilities/CRC32.h"

namespace
{
// Builds the curve that both scalar curve benchmarks sample, so they differ only in the evaluation
// call. Keys sit at times 0, 1, 2 and so on up to keys - 1. The values jump about through (i * 37)
// % 11: four keys get 0, 4, 8 and 1.
AnimationCurve MakeCurve(int keys)
{
    AnimationCurve curve;
    for (int i = 0; i < keys; ++i)
        curve.AddKey(Keyframe(static_cast<float>(i), static_cast<float>((i * 37) % 11), 0.5f, -0.25f));
    // The callers sample past the last key, so the wrap mode is part of what they time.
    curve.SetPostInfinity(kWrapRepeat);
    return curve;
}

// Times sweeping forward through the curve in small steps: most samples hit the cache.
void BM_CurveEvaluateCached(benchmark::State& state)
{
    const AnimationCurve curve = MakeCurve(static_cast<int>(state.range(0)));
    float t = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(curve.Evaluate(t));
        t += 0.01f;
        // With 4 keys the last key is at time 3 but t runs to about 8, so more than half of the
        // samples lie beyond the keys and go through the repeat wrap. With 64 keys one sweep takes
        // about 12,800 iterations.
        if (t > 2.0f * static_cast<float>(state.range(0)))
            t = 0.0f;
    }
}
BENCHMARK(BM_CurveEvaluateCached)->Arg(4)->Arg(64);

// Takes the same curve, step and reset point as BM_CurveEvaluateCached; keep the two in step, or
// the difference between them no longer shows the cost of the lookup alone.
void BM_CurveEvaluateWithoutCache(benchmark::State& state)
{
    const AnimationCurve curve = MakeCurve(static_cast<int>(state.range(0)));
    float t = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(curve.EvaluateWithoutCache(t));
        t += 0.01f;
        if (t > 2.0f * static_cast<float>(state.range(0)))
            t = 0.0f;
    }
}
BENCHMARK(BM_CurveEvaluateWithoutCache)->Arg(4)->Arg(64);

void BM_QuaternionCurveEvaluate(benchmark::State& state)
{
    AnimationCurveQuat curve;
    // Sixteen keys at times 0 to 15, with the first angle growing by 0.1 and the third falling by
    // 0.05 per key, so neighbouring keys hold different rotations.
    for (int i = 0; i < 16; ++i)
        curve.AddKey(KeyframeTpl<Quaternionf>(static_cast<float>(i),
                                              EulerToQuaternion(Vector3f(0.1f * i, 0.2f, -0.05f * i))));
    float t = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(curve.Evaluate(t));
        t += 0.01f;
        // Resetting past 15, the time of the last key, keeps every sample within the keys; no wrap
        // mode is exercised here.
        if (t > 15.0f)
            t = 0.0f;
    }
}
BENCHMARK(BM_QuaternionCurveEvaluate);

// Gives each matrix its own x translation (i) and first angle (0.01 * i) at unit scale. The other
// benchmarks use the result as multiplication operands, as a single transform and as bones.
std::vector<Matrix4x4f> MakeMatrices(size_t n)
{
    std::vector<Matrix4x4f> m(n);
    for (size_t i = 0; i < n; ++i)
        m[i].SetTRS(Vector3f(static_cast<float>(i), 1, 2), EulerToQuaternion(Vector3f(0.01f * i, 0.3f, 0.1f)),
                    Vector3f(1, 1, 1));
    return m;
}

constexpr size_t kMatrixCount = 256;

void BM_MatrixPairsKernel(benchmark::State& state)
{
    const std::vector<Matrix4x4f> a = MakeMatrices(kMatrixCount), b = MakeMatrices(kMatrixCount);
    std::vector<Matrix4x4f> out(kMatrixCount);
    for (auto _ : state)
    {
        MultiplyMatrixPairs(a.data(), b.data(), out.data(), kMatrixCount);
        // Makes the compiler assume that memory is read here, so the stores to the output can't be
        // dropped or put off past the iteration.
        benchmark::ClobberMemory();
    }
    // Counts matrix pairs, not calls, so the rate compares directly with the scalar loop's.
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}
BENCHMARK(BM_MatrixPairsKernel);

void BM_MatrixPairsScalarLoop(benchmark::State& state)
{
    const std::vector<Matrix4x4f> a = MakeMatrices(kMatrixCount), b = MakeMatrices(kMatrixCount);
    std::vector<Matrix4x4f> out(kMatrixCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kMatrixCount; ++i)
            MultiplyMatrices4x4Scalar(a[i], b[i], out[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}
BENCHMARK(BM_MatrixPairsScalarLoop);

constexpr size_t kVertexCount = 4096;

void BM_VertexTransformKernel(benchmark::State& state)
{
    // Six floats per vertex, a position followed by a normal: 24 bytes each, 98,304 bytes for 4096
    // vertices.
    std::vector<float> src(kVertexCount * 6, 0.5f);
    std::vector<float> dst(kVertexCount * 6);
    // Element 1 is used because element 0 has no x translation and a zero first angle. The matrix
    // is copied out, so it outlives the temporary vector.
    const Matrix4x4f m = MakeMatrices(2)[1];
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(src.data());
    // The kernel is looked up once, outside the timed loop, so only its run is measured.
    const VertexTransformKernel kernel = GetVertexTransformKernel(kVertexPositionNormal, 0);
    for (auto _ : state)
    {
        // The range is in bytes, hence size() * 4 for floats; 24 is the size of one output vertex
        // and has to agree with the six floats per vertex of dst.
        kernel(begin, begin + src.size() * 4, begin, m, reinterpret_cast<uint8_t*>(dst.data()), 24, begin);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_VertexTransformKernel);

void BM_VertexTransformScalarLoop(benchmark::State& state)
{
    // Even elements are positions and odd ones normals, the same interleaving as the kernel's
    // float buffer.
    std::vector<Vector3f> src(kVertexCount * 2, Vector3f(0.5f, 0.5f, 0.5f));
    std::vector<Vector3f> dst(kVertexCount * 2);
    const Matrix4x4f m = MakeMatrices(2)[1];
    for (auto _ : state)
    {
        for (size_t i = 0; i < kVertexCount; ++i)
        {
            dst[2 * i] = m.MultiplyPoint3(src[2 * i]);
            dst[2 * i + 1] = m.MultiplyVector3(src[2 * i + 1]);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_VertexTransformScalarLoop);

void BM_Skin4BonesKernel(benchmark::State& state)
{
    const std::vector<Matrix4x4f> bones = MakeMatrices(64);
    std::vector<float> src(kVertexCount * 6, 0.5f), dst(kVertexCount * 6);
    std::vector<BoneInfluence4> skin(kVertexCount);
    // The weights add up to 1, and % 64 keeps each index within the 64 bones. The last influence
    // is always bone 3, so a bone can occur twice: vertex 60 uses bones 60, 61, 3 and 3.
    for (size_t i = 0; i < kVertexCount; ++i)
        skin[i] = {{0.4f, 0.3f, 0.2f, 0.1f}, {int32_t(i % 64), int32_t((i + 1) % 64), int32_t((i + 7) % 64), 3}};
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(src.data());
    for (auto _ : state)
    {
        // The end pointer sets how many vertices are processed, 98,304 / 24 = 4096, which must not
        // exceed the entries in skin.
        SkinVertices4Bones(kSkinPositionNormal, bones.data(), begin, begin + src.size() * 4, skin.data(),
                           reinterpret_cast<uint8_t*>(dst.data()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_Skin4BonesKernel);

void BM_Skin4BonesScalarLoop(benchmark::State& state)
{
    const std::vector<Matrix4x4f> bones = MakeMatrices(64);
    std::vector<Vector3f> src(kVertexCount * 2, Vector3f(0.5f, 0.5f, 0.5f)), dst(kVertexCount * 2);
    std::vector<BoneInfluence4> skin(kVertexCount);
    for (size_t i = 0; i < kVertexCount; ++i)
        skin[i] = {{0.4f, 0.3f, 0.2f, 0.1f}, {int32_t(i % 64), int32_t((i + 1) % 64), int32_t((i + 7) % 64), 3}};
    for (auto _ : state)
    {
        for (size_t i = 0; i < kVertexCount; ++i)
        {
            Matrix4x4f m;
            // Blends the four bone matrices element by element, then transforms position and
            // normal once with the result. For vertex 0 the bones are 0, 1, 7 and 3, so the
            // blended x translation is 0.4 * 0 + 0.3 * 1 + 0.2 * 7 + 0.1 * 3 = 2.
            for (int e = 0; e < 16; ++e)
            {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k)
                    sum += bones[skin[i].index[k]].m_Data[e] * skin[i].weight[k];
                m.m_Data[e] = sum;
            }
            dst[2 * i] = m.MultiplyPoint3(src[2 * i]);
            dst[2 * i + 1] = m.MultiplyVector3(src[2 * i + 1]);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_Skin4BonesScalarLoop);

// Rotating points by quaternions: through the matrix kernel and by the quaternion product.
void BM_QuaternionRotateViaMatrixKernel(benchmark::State& state)
{
    const Quaternionf q = EulerToQuaternion(Vector3f(0.3f, 0.2f, 0.1f));
    Matrix4x4f m;
    // A zero translation leaves only the rotation, so the kernel does the same work as
    // RotateVectorByQuat. The conversion from the quaternion happens once and isn't timed.
    m.SetTR(Vector3f(0, 0, 0), q);
    std::vector<float> src(kVertexCount * 3, 0.5f), dst(kVertexCount * 3);
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(src.data());
    const VertexTransformKernel kernel = GetVertexTransformKernel(kVertexPosition, 0);
    for (auto _ : state)
    {
        // Positions only: three floats, so 12 bytes per output vertex.
        kernel(begin, begin + src.size() * 4, begin, m, reinterpret_cast<uint8_t*>(dst.data()), 12, begin);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_QuaternionRotateViaMatrixKernel);

// Applies the quaternion to each point directly, with the same rotation and input values as the
// matrix variant.
void BM_QuaternionRotateScalarLoop(benchmark::State& state)
{
    const Quaternionf q = EulerToQuaternion(Vector3f(0.3f, 0.2f, 0.1f));
    std::vector<Vector3f> src(kVertexCount, Vector3f(0.5f, 0.5f, 0.5f)), dst(kVertexCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kVertexCount; ++i)
            dst[i] = RotateVectorByQuat(q, src[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_QuaternionRotateScalarLoop);

void BM_CRC32Engine(benchmark::State& state)
{
    std::vector<uint8_t> data(static_cast<size_t>(state.range(0)));
    // The cast keeps the low byte, so i = 20 gives 260 - 256 = 4. BM_CRC32Zlib fills its buffer
    // the same way, so both checksum identical data.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 13);
    for (auto _ : state)
        benchmark::DoNotOptimize(CRC32::Compute(data.data(), data.size()));
    // Reports bytes per second, which makes the 64-byte and 65,536-byte runs comparable.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CRC32Engine)->Arg(64)->Arg(64 << 10);

void BM_CRC32Zlib(benchmark::State& state)
{
    std::vector<uint8_t> data(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 13);
    // zlib takes the running checksum first, 0 for a new one, and a uInt length, which both sizes
    // fit.
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0L, data.data(), static_cast<uInt>(data.size())));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CRC32Zlib)->Arg(64)->Arg(64 << 10);
}  // namespace

// Defines main, so it has to stand outside the unnamed namespace; it runs the benchmarks that the
// BENCHMARK lines registered during static initialisation.
BENCHMARK_MAIN();
