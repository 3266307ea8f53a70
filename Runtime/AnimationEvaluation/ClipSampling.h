#pragma once
// Clip sampling for playback: a clip's time from a playable's normalized time, and every curve of
// a clip at one time into a flat buffer (the streamed curves, then the dense ones, then the
// constants). Streamed clips keep a per-playable segment cache, so that playing forward reads
// only the new part of the stream; a step back restarts the walk from the first frame and gives
// what a fresh cache gives. SampleClip (ClipMuscle.h) is the same sampling with a cache of its own.
//
// Only for constants that passed CheckClipMuscleConstant.
#include <cstdint>

#include "Runtime/AnimationEvaluation/AnimationMath.h"
#include "Runtime/AnimationEvaluation/BlobMemory.h"
#include "Runtime/AnimationEvaluation/ClipMuscle.h"
#include "Runtime/AnimationEvaluation/ValueArray.h"

namespace orvane::animation
{
// The segment of one streamed curve: start time and the cubic in the time since the start,
// ((c0·d + c1)·d + c2)·d + c3.
struct StreamedCurveSegment
{
    float time;
    float c0, c1, c2, c3;
};

struct ClipOutput
{
    float* values = nullptr;  // one per clip curve, in the combined order
    uint32_t count = 0;
};

struct ClipMemory
{
    StreamedCurveSegment* segments = nullptr;
    int32_t streamedCurveCount = 0;
    float cacheTime = 0.0f;  // minus infinity at creation and after a restart
    uint32_t cursor = 0;     // word offset of the first frame not yet consumed
    uint32_t constantCount = 0;
};

ClipOutput* CreateClipOutput(const Clip& clip, memory::Allocator& allocator);
ClipOutput* CreateClipOutput(uint32_t curveCount, memory::Allocator& allocator);
void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator);

// totalCurveCount: the clip's curve count as the animation set sees it (GetClipCurveCount when no
// set gives one); the constants copied are what is left after the streamed and dense ones.
ClipMemory* CreateClipMemory(const Clip& clip, uint32_t totalCurveCount, memory::Allocator& allocator);
void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator);

// Every curve of the clip at time t (seconds, clip-local) into out.
void EvaluateClip(const Clip& clip, float t, ClipMemory& memory, float* out);
// Object-reference curves pick a table entry and are never blended between keys: their dense
// curves (intIndexes into the combined order, intCount of them) take again the sample of the
// frame at or before t, so that each entry shows from its own key on. Other curves are left.
void HoldDenseReferenceCurves(const Clip& clip, float t, const int16_t* intIndexes, uint32_t intCount, float* out);

struct ClipTime
{
    float time;        // seconds inside the clip
    float duration;    // stop − start
    float cycleTime;   // the normalized position in the cycle
    float cycleCount;  // whole cycles (0 without loop)
};

// The clip's time for a normalized time: looping with the cycle offset, clamped without loop,
// mirrored for a negative speed (also -0).
ClipTime ComputeClipTime(bool loop, bool negative, float normalizedTime, float startTime, float stopTime, float cycleOffset,
                         float speed);

// cos(2πx) and sin(2πx) of x in turns by the polynomial every clip kernel uses.
float CosTurns(float x);
float SinTurns(float x);

// Rotation orders 0 to 5: the sign vectors of the Euler conversion (order 0 turns about x, then y,
// then z: q = qz·qy·qx).
struct RotationOrderSigns
{
    math::float4 a, b;
};
extern const RotationOrderSigns kRotationOrderSigns[6];

// Degrees about x, y and z to a quaternion in the rotation order (0 to 5).
math::float4 EulerToQuaternion(float x, float y, float z, int32_t order);

// Where one clip's curves go in an animation set's value array: per value of each section the
// index of its first curve in the clip's output (16-bit, −1 where the clip does not animate it).
// Positions and scales take three curves, quaternions four; a rotation without quaternion curves
// may have three Euler curves (degrees) with its rotation order. Int curves select an entry of the
// reference table. The set's builder checks every index against the clip's curve count.
struct ClipValueBinding
{
    const Clip* clip = nullptr;
    uint32_t totalCurveCount = 0;
    const int16_t* positionIndexes = nullptr;
    const int16_t* quaternionIndexes = nullptr;
    const int16_t* eulerIndexes = nullptr;
    const int16_t* rotationOrders = nullptr;
    const int16_t* scaleIndexes = nullptr;
    const int16_t* floatIndexes = nullptr;
    const int16_t* intIndexes = nullptr;
    const int32_t* referenceTable = nullptr;
    uint32_t referenceCount = 0;  // entries of referenceStride bytes
};

// The sampled curves into the values (a value array of the set) with their mask flags: 1 where the
// clip animates the value, else the default and markDefaults. A quaternion is normalized (the
// identity when its length is zero). An int curve's entry outside the reference table gives the
// default as an unanimated value.
void ClipValuesToValueArray(const ValueArray& defaults, const float* output, const ClipValueBinding& binding,
                            uint32_t referenceStride, ValueArray& values, ValueArrayMask& mask, bool markDefaults);
// The clip's start, stop and reference values (m_ValueArrayDelta's m_Start and m_Stop, the
// reference pose or else the start) for the values whose mask flag is set and that the clip
// animates; others, and everything when the clip has no deltas, are left as they are.
// Quaternions are not normalized; Euler triples convert in the value's rotation order.
void ComputeDeltaValueArrays(const ClipMuscleConstant& constant, const ClipValueBinding& binding, const ValueArrayMask& mask,
                             ValueArray& start, ValueArray& stop, ValueArray& reference);
}  // namespace orvane::animation
