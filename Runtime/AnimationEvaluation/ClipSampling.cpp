/*
 * Evaluates a clip's curves at a time and spreads the results over typed value arrays.
 * EvaluateClip writes streamed, dense and constant curves one after another into a flat buffer;
 * ClipValuesToValueArray then picks positions, rotations, scales, floats and integers out of it
 * through the index tables of a ClipValueBinding. Streamed curves depend on a ClipMemory, which
 * remembers the last time, the read position and the current segment of each curve, so playing
 * forward reads only new frames. HoldDenseReferenceCurves, where used, belongs between those two
 * calls. ComputeClipTime supplies the time to sample at, and ComputeDeltaValueArrays fills
 * matching arrays from the clip's start and stop values.
 */
#include "Runtime/AnimationEvaluation/ClipSampling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Core/Startup/Assert.h"

namespace orvane::animation
{
namespace
{
// Copying the bytes reinterprets the word without breaking the aliasing rules that a pointer cast
// would.
float WordAsFloat(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

// Consumes the frames at or before t into the segments. A frame whose keys run past the data ends
// the walk (a checked constant has none), as does the end of the data.
void SeekStreamedClip(const StreamedClip& streamed, ClipMemory& memory, float t)
{
    // The segments already describe this time, so repeated evaluation at one time skips the walk.
    if (t == memory.cacheTime)
        return;
    if (memory.cacheTime > t)
    {
        // A step back: walk again from the first frame with no segment known, as a fresh cache.
        memory.cacheTime = -std::numeric_limits<float>::infinity();
        memory.cursor = 0;
        std::memset(memory.segments, 0, sizeof(StreamedCurveSegment) * static_cast<size_t>(memory.streamedCurveCount));
    }
    const uint32_t* words = streamed.data.Get();
    uint64_t position = memory.cursor;
    // A frame needs at least its two header words, time and key count. The 64-bit position keeps
    // the sum from wrapping near the end of the 32-bit range.
    while (words != nullptr && streamed.dataSize >= position + 2)
    {
        const float frameTime = WordAsFloat(words[position]);
        // Frames ascend in time, so the first later one ends the walk. It stays unread, and the
        // cursor rests on it for the next call.
        if (frameTime > t)
            break;
        const int32_t keys = static_cast<int32_t>(words[position + 1]);
        // Each key takes five words, so 2 keys need 10 words after the header. The product is
        // formed in 64 bits and compared with what is left, which the loop condition keeps from
        // going below 0.
        if (keys < 0 || static_cast<uint64_t>(keys) * 5 > streamed.dataSize - position - 2)
            break;
        for (int32_t k = 0; k < keys; ++k)
        {
            const uint32_t* key = words + position + 2 + 5 * static_cast<uint64_t>(k);
            // A key for an unknown curve is skipped alone; the frame's other keys still count.
            if (key[0] >= static_cast<uint32_t>(memory.streamedCurveCount))
                continue;
            // A newer key replaces the curve's segment, so after the walk each curve holds its
            // last key at or before t. The frame time is stored as the origin of the cubic.
            memory.segments[key[0]] = StreamedCurveSegment{frameTime, WordAsFloat(key[1]), WordAsFloat(key[2]), WordAsFloat(key[3]),
                                                           WordAsFloat(key[4])};
        }
        position += 2 + 5 * static_cast<uint64_t>(keys);
    }
    memory.cacheTime = t;
    memory.cursor = static_cast<uint32_t>(position);
}

// Evaluates each segment's cubic at the time elapsed since its key. With time 1, c0 = c1 = 0, c2 =
// 2 and c3 = 1, t = 1.5 gives 2 · 0.5 + 1 = 2. A curve without a key so far has an all-zero
// segment and yields 0.
void EvaluateStreamedClip(const StreamedClip& streamed, ClipMemory& memory, float t, float* out)
{
    SeekStreamedClip(streamed, memory, t);
    const StreamedCurveSegment* segments = memory.segments;
    const int32_t count = memory.streamedCurveCount;
    for (int32_t i = 0; i < count; ++i)
    {
        const StreamedCurveSegment& s = segments[i];
        const float d = t - s.time;
        out[i] = ((s.c0 * d + s.c1) * d + s.c2) * d + s.c3;
    }
}

// The frame count is tested first, so its cast to unsigned is never made from a negative number,
// and the 64-bit product cannot wrap into a small value that seems to fit.
bool DenseSamplesFit(const DenseClip& dense)
{
    return dense.m_FrameCount > 0 && !dense.m_SampleArray.IsNull() &&
           static_cast<uint64_t>(dense.m_FrameCount) * dense.m_CurveCount <= dense.m_SampleArraySize;
}

// The frames around t (a at or before, b after, both clamped to the clip) and t's part between them.
struct DenseFrames
{
    int64_t a;
    int64_t b;
    float fraction;
};

// At 30 samples per second and begin time 0, t = 0.05 gives x = 1.5: frames 1 and 2, fraction 0.5.
// In a clip of 10 frames, x = 12.3 gives a = b = 9, where the fraction no longer matters.
DenseFrames FramesAt(const DenseClip& dense, float t)
{
    double x = (static_cast<double>(t) - dense.m_BeginTime) * dense.m_SampleRate;
    if (std::isnan(x))
        x = 0.0;
    const double whole = std::trunc(x);
    DenseFrames frames;
    frames.fraction = static_cast<float>(std::isfinite(x) ? x - whole : 0.0);
    const int64_t last = dense.m_FrameCount - 1;
    // The clamp comes before the cast because converting an infinite or huge double to an integer
    // is undefined. One step beyond either end is enough, as a and b are limited to real frames
    // next.
    const int64_t i = static_cast<int64_t>(std::clamp(whole, -1.0, static_cast<double>(dense.m_FrameCount)));
    frames.a = std::clamp<int64_t>(i, 0, last);
    frames.b = std::min<int64_t>(i + 1 > 0 ? i + 1 : 0, last);
    return frames;
}

// Samples are stored frame by frame with the curves side by side, so frame n starts at n · curves.
// When the samples don't fit their counts, the output is filled with zeros, so the caller's buffer
// is defined either way.
void EvaluateDenseClip(const DenseClip& dense, float t, float* out)
{
    const uint32_t curves = dense.m_CurveCount;
    if (!DenseSamplesFit(dense))
    {
        for (uint32_t j = 0; j < curves; ++j)
            out[j] = 0.0f;
        return;
    }
    const DenseFrames frames = FramesAt(dense, t);
    const float* frameA = dense.m_SampleArray.Get() + frames.a * curves;
    const float* frameB = dense.m_SampleArray.Get() + frames.b * curves;
    for (uint32_t j = 0; j < curves; ++j)
        out[j] = frameA[j] + frames.fraction * (frameB[j] - frameA[j]);
}
}  // namespace

// The values start at 0, and the pointer keeps its default when there are no curves. Release the
// result through DestroyClipOutput with the same allocator, since struct and values are separate
// allocations.
ClipOutput* CreateClipOutput(uint32_t curveCount, memory::Allocator& allocator)
{
    ClipOutput* output = new (allocator.Allocate(sizeof(ClipOutput), 8)) ClipOutput{};
    output->count = curveCount;
    if (curveCount > 0)
    {
        output->values = static_cast<float*>(allocator.Allocate(sizeof(float) * curveCount, 4));
        std::fill(output->values, output->values + curveCount, 0.0f);
    }
    return output;
}

ClipOutput* CreateClipOutput(const Clip& clip, memory::Allocator& allocator)
{
    return CreateClipOutput(static_cast<uint32_t>(GetClipCurveCount(clip)), allocator);
}

// Accepts null. The values go first because their pointer lives inside the struct.
void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    if (output->values != nullptr)
        allocator.Deallocate(output->values);
    allocator.Deallocate(output);
}

// Prepares the cache for one clip; it must be used with that clip, because its segment array is
// sized by the clip's streamed curve count.
ClipMemory* CreateClipMemory(const Clip& clip, uint32_t totalCurveCount, memory::Allocator& allocator)
{
    ClipMemory* memory = new (allocator.Allocate(sizeof(ClipMemory), 8)) ClipMemory{};
    const uint64_t sampled = static_cast<uint64_t>(clip.m_StreamedClip.curveCount) + clip.m_DenseClip.m_CurveCount;
    VEXRA_ASSERT(totalCurveCount >= sampled && totalCurveCount - sampled <= clip.m_ConstantClip.dataSize);
    // Constants get what the total leaves after the streamed and dense curves, capped by the
    // stored amount: 10 streamed, 5 dense and a total of 18 leave 3, even if 8 are stored. A
    // smaller total thus samples only the leading constants.
    memory->constantCount = totalCurveCount >= sampled ? static_cast<uint32_t>(std::min<uint64_t>(totalCurveCount - sampled, clip.m_ConstantClip.dataSize)) : 0;
    memory->streamedCurveCount = static_cast<int32_t>(clip.m_StreamedClip.curveCount);
    if (memory->streamedCurveCount > 0)
    {
        const size_t bytes = sizeof(StreamedCurveSegment) * static_cast<size_t>(memory->streamedCurveCount);
        memory->segments = static_cast<StreamedCurveSegment*>(allocator.Allocate(bytes, 4));
        std::memset(memory->segments, 0, bytes);
    }
    // Earlier than any finite time, so the first evaluation walks forward from the first frame
    // without taking the step-back path.
    memory->cacheTime = -std::numeric_limits<float>::infinity();
    memory->cursor = 0;
    return memory;
}

// Frees the segments before the struct that points to them; null is accepted.
void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    if (memory->segments != nullptr)
        allocator.Deallocate(memory->segments);
    allocator.Deallocate(memory);
}

// out needs room for the streamed and dense curves plus memory.constantCount. Moving out past each
// group keeps the combined order that the binding indexes refer to, even when a group is empty.
void EvaluateClip(const Clip& clip, float t, ClipMemory& memory, float* out)
{
    if (clip.m_StreamedClip.curveCount != 0)
    {
        EvaluateStreamedClip(clip.m_StreamedClip, memory, t, out);
        out += clip.m_StreamedClip.curveCount;
    }
    if (clip.m_DenseClip.m_CurveCount != 0)
    {
        EvaluateDenseClip(clip.m_DenseClip, t, out);
        out += clip.m_DenseClip.m_CurveCount;
    }
    if (memory.constantCount != 0)
    {
        // Absent constant data is written as zeros, so the buffer's tail never keeps old values.
        if (clip.m_ConstantClip.data.IsNull())
            std::fill(out, out + memory.constantCount, 0.0f);
        else
            std::memcpy(out, clip.m_ConstantClip.data.Get(), sizeof(float) * memory.constantCount);
    }
}

// Integer values are picked from a table by a curve's value, and blending two selectors would pick
// an unrelated entry: halfway between 2 and 7 lies 4.5, which selects entry 4. This puts back the
// unblended value of frame a, so it must run after EvaluateClip has filled out.
void HoldDenseReferenceCurves(const Clip& clip, float t, const int16_t* intIndexes, uint32_t intCount, float* out)
{
    const DenseClip& dense = clip.m_DenseClip;
    if (intIndexes == nullptr || dense.m_CurveCount == 0 || !DenseSamplesFit(dense))
        return;
    const int64_t first = clip.m_StreamedClip.curveCount;
    const DenseFrames frames = FramesAt(dense, t);
    const float* frame = dense.m_SampleArray.Get() + frames.a * dense.m_CurveCount;
    for (uint32_t i = 0; i < intCount; ++i)
    {
        // Binding indexes count in the combined order, so the streamed curves are subtracted.
        // Entries of -1 and streamed curves come out negative, constant curves too large, and both
        // are left as they are.
        const int64_t curve = static_cast<int64_t>(intIndexes[i]) - first;
        if (curve >= 0 && curve < static_cast<int64_t>(dense.m_CurveCount))
            out[first + curve] = frame[curve];
    }
}

void SampleClip(const Clip& clip, float t, float* out)
{
    // The same sampling with a fresh cache of its own.
    std::vector<StreamedCurveSegment> segments(clip.m_StreamedClip.curveCount, StreamedCurveSegment{});
    // The vector owns the segments and the local cache only borrows them, so DestroyClipMemory
    // must not be used on it. Each call allocates and walks from the first frame, which makes a
    // kept ClipMemory the cheaper choice for playback.
    ClipMemory memory;
    memory.segments = segments.data();
    memory.streamedCurveCount = static_cast<int32_t>(clip.m_StreamedClip.curveCount);
    memory.cacheTime = -std::numeric_limits<float>::infinity();
    // Unlike CreateClipMemory, which can be given a smaller total, this samples all stored
    // constants.
    memory.constantCount = clip.m_ConstantClip.dataSize;
    EvaluateClip(clip, t, memory, out);
}

ClipTime ComputeClipTime(bool loop, bool negative, float normalizedTime, float startTime, float stopTime, float cycleOffset,
                         float speed)
{
    float whole;
    const float fraction = std::modf(normalizedTime + cycleOffset, &whole);
    ClipTime result;
    result.cycleCount = loop ? whole : 0.0f;
    float u = loop ? fraction : std::clamp(normalizedTime, 0.0f, 1.0f);
    // modf keeps the sign, so time -0.25 yields the fraction -0.25; adding 1 gives position 0.75,
    // counted from the cycle's start.
    if (loop && negative)
        u += 1.0f;
    // Negative speed plays the cycle from its end: 0.25 becomes 0.75. signbit is also true for
    // -0.0.
    if (std::signbit(speed))
        u = 1.0f - u;
    result.cycleTime = u;
    result.duration = stopTime - startTime;
    result.time = startTime + result.duration * u;
    return result;
}

float CosTurns(float x)
{
    // r = x − n with n the integer nearest x (ties to even, as adding and subtracting 2^23 does).
    const float n = std::rint(x);
    const float r = x - n;
    const float a = 0.25f - std::fabs(r);
    const float a2 = a * a;
    return a * (6.283185f + a2 * (-41.34166f + a2 * (81.60182f + a2 * (-76.56862f + a2 * 39.657032f))));
}

// The sine is the cosine a quarter turn earlier.
float SinTurns(float x)
{
    return CosTurns(x - 0.25f);
}

// One row per rotation order. The orders share the same eight products of half-angle sines and
// cosines and differ only in signs: a applies to the products with cy, b to those with sy. Row 0,
// for example, gives x = cy·sx·cz − sy·cx·sz.
const RotationOrderSigns kRotationOrderSigns[6] = {
    {{1, 1, 1, 1}, {-1, 1, -1, 1}}, {{1, 1, 1, 1}, {1, 1, -1, -1}}, {{1, -1, 1, 1}, {-1, 1, 1, 1}},
    {{1, 1, 1, 1}, {-1, 1, 1, -1}}, {{1, -1, 1, 1}, {1, 1, -1, 1}}, {{1, -1, 1, 1}, {1, 1, 1, -1}},
};

// Angles are in degrees. An order outside 0 to 5 trips the assert, and where execution goes on,
// row 0 is used so the table is not read out of bounds.
math::float4 EulerToQuaternion(float x, float y, float z, int32_t order)
{
    VEXRA_ASSERT(order >= 0 && order < 6);
    const RotationOrderSigns& signs = kRotationOrderSigns[order >= 0 && order < 6 ? order : 0];
    // Degrees to radians, halved, then to turns, which makes 1/720. An x of 90 becomes 0.125
    // turns, whose sine and cosine are both 0.7071, so with y = z = 0 the result is (0.7071, 0, 0,
    // 0.7071).
    const float k = 0.017453292f * 0.5f * 0.15915494f;
    const float hx = x * k, hy = y * k, hz = z * k;
    const float cx = CosTurns(hx), sx = SinTurns(hx);
    const float cy = CosTurns(hy), sy = SinTurns(hy);
    const float cz = CosTurns(hz), sz = SinTurns(hz);
    math::float4 q;
    q.x = signs.a.x * (cy * (sx * cz)) + signs.b.x * (sy * (cx * sz));
    q.y = signs.a.y * (cy * (sx * sz)) + signs.b.y * (sy * (cx * cz));
    q.z = signs.a.z * (cy * (cx * sz)) + signs.b.z * (sy * (sx * cz));
    q.w = signs.a.w * (cy * (cx * cz)) + signs.b.w * (sy * (sx * sz));
    return q;
}

namespace
{
// width is the number of consecutive curves a value reads: index 8 with width 3 needs a total of
// at least 11. The casts keep the parameters used should the assert expand to nothing.
void CheckBindingIndex(const ClipValueBinding& binding, int32_t index, uint32_t width)
{
    VEXRA_ASSERT(index >= 0 && static_cast<uint32_t>(index) + width <= binding.totalCurveCount);
    static_cast<void>(binding);
    static_cast<void>(index);
    static_cast<void>(width);
}

// A missing table or a negative index means the value is not animated: it takes its default, and
// markDefaults decides whether the mask counts it as written. Otherwise three neighbouring curves
// supply x, y and z.
void VectorsToValues(const math::float3* defaults, const float* output, const ClipValueBinding& binding, const int16_t* indexes,
                     uint32_t count, math::float3* values, uint8_t* mask, bool markDefaults)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t index = indexes != nullptr ? indexes[i] : -1;
        if (index < 0)
        {
            values[i] = defaults[i];
            mask[i] = markDefaults ? 1 : 0;
            continue;
        }
        CheckBindingIndex(binding, index, 3);
        values[i] = math::float3{output[index], output[index + 1], output[index + 2], 0.0f};
        mask[i] = 1;
    }
}
}  // namespace

// The counts come from values, so defaults, mask and the index tables in use must hold at least as
// many entries. Every value is written, from a curve or from its default, and the mask tells which
// unless markDefaults sets it throughout.
void ClipValuesToValueArray(const ValueArray& defaults, const float* output, const ClipValueBinding& binding,
                            uint32_t referenceStride, ValueArray& values, ValueArrayMask& mask, bool markDefaults)
{
    const uint8_t unanimated = markDefaults ? 1 : 0;
    VectorsToValues(defaults.m_PositionValues.Get(), output, binding, binding.positionIndexes, values.m_PositionCount,
                    values.m_PositionValues.Get(), mask.m_PositionValues.Get(), markDefaults);
    VectorsToValues(defaults.m_ScaleValues.Get(), output, binding, binding.scaleIndexes, values.m_ScaleCount,
                    values.m_ScaleValues.Get(), mask.m_ScaleValues.Get(), markDefaults);
    for (uint32_t i = 0; i < values.m_QuaternionCount; ++i)
    {
        const int32_t qi = binding.quaternionIndexes != nullptr ? binding.quaternionIndexes[i] : -1;
        const int32_t ei = binding.eulerIndexes != nullptr ? binding.eulerIndexes[i] : -1;
        math::float4& value = values.m_QuaternionValues[i];
        uint8_t& flag = mask.m_QuaternionValues[i];
        // Quaternion curves win over Euler curves when both are bound.
        if (qi >= 0)
        {
            CheckBindingIndex(binding, qi, 4);
            const math::float4 q{output[qi], output[qi + 1], output[qi + 2], output[qi + 3]};
            const float dot = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
            // Dense curves are blended per component, which shortens a quaternion, so the length
            // is restored here. One too close to zero to normalize, or with a NaN part, becomes
            // the identity.
            if (dot > 1e-30f)
            {
                const float inverse = 1.0f / std::sqrt(dot);
                value = math::float4{q.x * inverse, q.y * inverse, q.z * inverse, q.w * inverse};
            }
            else
            {
                value = math::float4{0.0f, 0.0f, 0.0f, 1.0f};
            }
            flag = 1;
        }
        else if (ei >= 0)
        {
            CheckBindingIndex(binding, ei, 3);
            const int32_t order = binding.rotationOrders != nullptr ? binding.rotationOrders[i] : 0;
            value = EulerToQuaternion(output[ei], output[ei + 1], output[ei + 2], order);
            flag = 1;
        }
        else
        {
            value = defaults.m_QuaternionValues[i];
            flag = unanimated;
        }
    }
    for (uint32_t i = 0; i < values.m_FloatCount; ++i)
    {
        const int32_t index = binding.floatIndexes != nullptr ? binding.floatIndexes[i] : -1;
        if (index >= 0)
            CheckBindingIndex(binding, index, 1);
        values.m_FloatValues[i] = index >= 0 ? output[index] : defaults.m_FloatValues[i];
        mask.m_FloatValues[i] = index >= 0 ? 1 : unanimated;
    }
    for (uint32_t i = 0; i < values.m_IntCount; ++i)
    {
        const int32_t index = binding.intIndexes != nullptr ? binding.intIndexes[i] : -1;
        bool animated = false;
        // Integers need more than an index: without a table, or with entries too short to hold an
        // int32_t, they keep their defaults.
        if (index >= 0 && binding.referenceTable != nullptr && referenceStride >= sizeof(int32_t))
        {
            CheckBindingIndex(binding, index, 1);
            // The curve's value picks an entry; a value outside the table (clips come from bundles)
            // leaves the default.
            const float selector = output[index];
            // The comparison also rejects NaN, and it comes before the cast, which is only defined
            // for values in range. A selector of 2.7 then truncates to entry 2.
            if (selector >= 0.0f && selector < static_cast<float>(binding.referenceCount))
            {
                const uint64_t offset = static_cast<uint64_t>(static_cast<uint32_t>(selector)) * referenceStride;
                int32_t entry;
                // The value is the int32_t at the start of the chosen entry; entry 3 with a stride
                // of 16 is read at byte 48. memcpy makes no demand on the alignment of that
                // address.
                std::memcpy(&entry, reinterpret_cast<const uint8_t*>(binding.referenceTable) + offset, sizeof(entry));
                values.m_IntValues[i] = entry;
                animated = true;
            }
        }
        if (!animated)
            values.m_IntValues[i] = defaults.m_IntValues[i];
        mask.m_IntValues[i] = animated ? 1 : unanimated;
    }
}
// Writes only values that are set in the mask and whose curves lie inside the delta array.
// Everything else in start, stop and reference is left untouched, so the caller must fill the
// arrays beforehand.
void ComputeDeltaValueArrays(const ClipMuscleConstant& constant, const ClipValueBinding& binding, const ValueArrayMask& mask,
                             ValueArray& start, ValueArray& stop, ValueArray& reference)
{
    const ValueDelta* deltas = constant.m_ValueArrayDelta.Get();
    const uint32_t count = constant.m_ValueArrayDeltaCount;
    if (deltas == nullptr || count == 0)
        return;
    // The reference pose is used only if it has one entry per delta; otherwise the start values
    // serve as reference.
    const float* pose = constant.m_ValueArrayReferencePoseCount == count ? constant.m_ValueArrayReferencePose.Get() : nullptr;
    // The sign is tested before the cast, so an index of -1 cannot turn into a huge unsigned
    // number.
    auto fits = [&](int32_t index, uint32_t width) { return index >= 0 && static_cast<uint32_t>(index) + width <= count; };
    auto reference_of = [&](uint32_t curve) { return pose != nullptr ? pose[curve] : deltas[curve].m_Start; };
    auto vectors = [&](const int16_t* indexes, uint32_t n, const uint8_t* flags, math::float3* a, math::float3* b, math::float3* r) {
        for (uint32_t i = 0; i < n; ++i)
        {
            const int32_t index = indexes != nullptr ? indexes[i] : -1;
            if (flags[i] == 0 || !fits(index, 3))
                continue;
            a[i] = math::float3{deltas[index].m_Start, deltas[index + 1].m_Start, deltas[index + 2].m_Start, 0.0f};
            b[i] = math::float3{deltas[index].m_Stop, deltas[index + 1].m_Stop, deltas[index + 2].m_Stop, 0.0f};
            r[i] = math::float3{reference_of(index), reference_of(index + 1), reference_of(index + 2), 0.0f};
        }
    };
    vectors(binding.positionIndexes, start.m_PositionCount, mask.m_PositionValues.Get(), start.m_PositionValues.Get(),
            stop.m_PositionValues.Get(), reference.m_PositionValues.Get());
    vectors(binding.scaleIndexes, start.m_ScaleCount, mask.m_ScaleValues.Get(), start.m_ScaleValues.Get(), stop.m_ScaleValues.Get(),
            reference.m_ScaleValues.Get());
    for (uint32_t i = 0; i < start.m_QuaternionCount; ++i)
    {
        if (mask.m_QuaternionValues[i] == 0)
            continue;
        const int32_t qi = binding.quaternionIndexes != nullptr ? binding.quaternionIndexes[i] : -1;
        const int32_t ei = binding.eulerIndexes != nullptr ? binding.eulerIndexes[i] : -1;
        // A quaternion binding that is absent or out of range falls through to the Euler curves.
        if (fits(qi, 4))
        {
            start.m_QuaternionValues[i] = math::float4{deltas[qi].m_Start, deltas[qi + 1].m_Start, deltas[qi + 2].m_Start, deltas[qi + 3].m_Start};
            stop.m_QuaternionValues[i] = math::float4{deltas[qi].m_Stop, deltas[qi + 1].m_Stop, deltas[qi + 2].m_Stop, deltas[qi + 3].m_Stop};
            reference.m_QuaternionValues[i] =
                math::float4{reference_of(qi), reference_of(qi + 1), reference_of(qi + 2), reference_of(qi + 3)};
        }
        else if (fits(ei, 3))
        {
            // Stored orders are clamped to 0..5, so EulerToQuaternion's range assert holds for
            // whatever the binding contains.
            const int32_t order = binding.rotationOrders != nullptr ? std::clamp<int32_t>(binding.rotationOrders[i], 0, 5) : 0;
            start.m_QuaternionValues[i] = EulerToQuaternion(deltas[ei].m_Start, deltas[ei + 1].m_Start, deltas[ei + 2].m_Start, order);
            stop.m_QuaternionValues[i] = EulerToQuaternion(deltas[ei].m_Stop, deltas[ei + 1].m_Stop, deltas[ei + 2].m_Stop, order);
            reference.m_QuaternionValues[i] = EulerToQuaternion(reference_of(ei), reference_of(ei + 1), reference_of(ei + 2), order);
        }
    }
    // Floats are the last kind handled; integer values get no deltas, as their curves hold table
    // selectors rather than quantities.
    for (uint32_t i = 0; i < start.m_FloatCount; ++i)
    {
        const int32_t index = binding.floatIndexes != nullptr ? binding.floatIndexes[i] : -1;
        if (mask.m_FloatValues[i] == 0 || !fits(index, 1))
            continue;
        start.m_FloatValues[i] = deltas[index].m_Start;
        stop.m_FloatValues[i] = deltas[index].m_Stop;
        reference.m_FloatValues[i] = reference_of(index);
    }
}

}  // namespace orvane::animation
