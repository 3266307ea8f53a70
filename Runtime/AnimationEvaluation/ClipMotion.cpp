/*
 * Turns two samples of one clip into the movement between them and, for humanoid clips, into a
 * pose. ComputeClipMotion reads the start, stop, previous and current transforms through
 * m_IndexArray, adjusts them by the clip's settings, forms the delta between the samples and
 * derives velocities and foot speeds from it. ComputeClipHumanPose then needs that same result,
 * because it places the body root and the goals by motion.rootX; call it second, with the same
 * constant and input. No state is kept between calls: what must survive a frame arrives in the two
 * curve buffers and in ClipMotionInput.
 */
#include "Runtime/AnimationEvaluation/ClipMotion.h"

#include <algorithm>
#include <cmath>

#include "Runtime/AnimationEvaluation/BoneMath.h"
#include "Runtime/AnimationEvaluation/ClipSampling.h"
#include "Runtime/AnimationEvaluation/HumanPoseOps.h"

namespace orvane::animation
{
namespace
{
using math::float3;
using math::float4;
using math::xform;

constexpr float4 kIdentityQ{0.0f, 0.0f, 0.0f, 1.0f};

// The negated test also catches a NaN length, so zero and NaN quaternions both become the identity
// instead of dividing by zero.
float4 NormalizeQ(const float4& q)
{
    const float d = bone::QDot(q, q);
    if (!(d > 0.0f))
        return kIdentityQ;
    const float inverse = 1.0f / std::sqrt(d);
    return bone::QScale(q, inverse);
}

// Reads a transform from seven slots through a per-slot reader (missing: 0, rotation w 1).
template <class Read>
xform ReadX(const ClipMuscleConstant& constant, int slot, Read read)
{
    // The defaults stand for slots without a curve. A reader may also leave its value untouched,
    // as the delta readers do for a curve past their array, so the default has to be in place
    // before read runs.
    float v[7] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    for (int k = 0; k < 7; ++k)
    {
        const int32_t curve = constant.m_IndexArray[slot + k];
        if (curve >= 0)
            read(static_cast<uint32_t>(curve), v[k]);
    }
    xform x;
    x.t = float3{v[0], v[1], v[2], 0.0f};
    // Normalizing matters even for partly mapped rotations: with only the y slot mapped to 1, the
    // raw value (0, 1, 0, 1) becomes (0, 0.707, 0, 0.707).
    x.q = NormalizeQ(float4{v[3], v[4], v[5], v[6]});
    return x;
}

// One mapped slot is enough; the others then read their defaults in ReadX.
bool AnySlot(const ClipMuscleConstant& constant, int first, int count)
{
    for (int i = first; i < first + count; ++i)
        if (constant.m_IndexArray[i] >= 0)
            return true;
    return false;
}

// The rotation about +Y left once the tilt of the rotated up axis is removed.
float4 YawOnly(const float4& q)
{
    // Finds where the rotation sends +Y and applies, on the left, the rotation that brings that
    // direction back to +Y. What remains leaves +Y in place, so it can only turn about it.
    const float3 up = bone::Rotate(q, float3{0.0f, 1.0f, 0.0f, 0.0f});
    const float4 tilt = bone::NormalizeOrIdentity(bone::FromTo(up, float3{0.0f, 1.0f, 0.0f, 0.0f}));
    return NormalizeQ(bone::QMul(tilt, q));
}

float4 YawRotation(float degrees)
{
    // Wraps the angle into [-180, 180) before halving it. For 270: fmod(450, 360) is 90, minus 180
    // gives -90. For -190: fmod(-10, 360) stays -10, since fmod keeps the sign, so 360 is added,
    // and the result is 170.
    float a = std::fmod(degrees + 180.0f, 360.0f);
    if (a < 0.0f)
        a += 360.0f;
    a -= 180.0f;
    const float half = a * 0.5f * 0.017453292f;
    return float4{0.0f, std::sin(half), 0.0f, std::cos(half)};
}

// Reflection in the plane x = 0: the x translation changes sign, and so do the rotation's y and z
// parts, while a turn about x looks the same in the mirror.
xform MirrorX(const xform& x)
{
    xform m = x;
    m.t.x = -x.t.x;
    m.q = float4{x.q.x, -x.q.y, -x.q.z, x.q.w};
    return m;
}

// The extra factor (0, 0, 1, 0) on the right is a half turn about the foot's own z axis, applied
// after the plain reflection.
xform MirrorFootX(const xform& x)
{
    xform m = MirrorX(x);
    m.q = NormalizeQ(bone::QMul(m.q, float4{0.0f, 0.0f, 1.0f, 0.0f}));
    return m;
}

// The translation and the rotation taken a fraction u of the way from the identity.
xform FractionX(const xform& x, float u)
{
    xform f;
    f.t = bone::Scale(x.t, u);
    f.t.w = 0.0f;
    // Scaling the vector part while keeping w scales the tangent of the half angle, not the angle.
    // Half of a 90 degree turn has tangent 0.5 and comes out near 53 degrees; u = 0 and u = 1 give
    // the identity and the full rotation.
    f.q = NormalizeQ(float4{u * x.q.x, u * x.q.y, u * x.q.z, x.q.w});
    return f;
}

// An odd polynomial for the arc tangent, evaluated only for |t| up to 1. Larger inputs go through
// atan(x) = ±π/2 − atan(1/x): x = 2 evaluates t = 0.5, about 0.4636, and returns 1.5708 − 0.4636 =
// 1.1072.
float AtanPolynomial(float x)
{
    const bool inverted = std::fabs(x) > 1.0f;
    const float t = inverted ? 1.0f / x : x;
    const float t2 = t * t;
    const float p =
        t * (0.99999946f +
             t2 * (-0.3332646f + t2 * (0.19881524f + t2 * (-0.13487266f + t2 * (0.08387136f + t2 * (-0.037013143f + t2 * 0.007862508f))))));
    if (!inverted)
        return p;
    return (x > 0.0f ? 1.5707964f : -1.5707964f) - p;
}

// Length of the three per-axis angles 2·atan(component / w), per unit of time. A w close to 0 is
// replaced by 1e-6 to keep the quotients finite; deltaTime must not be 0, which ComputeClipMotion
// checks before calling.
float FootAngularSpeed(const float4& q, float deltaTime)
{
    const float w = std::fabs(q.w) < 1e-6f ? 1e-6f : q.w;
    const float x = 2.0f * std::atan(q.x / w), y = 2.0f * std::atan(q.y / w), z = 2.0f * std::atan(q.z / w);
    return std::sqrt(x * x + y * y + z * z) / deltaTime;
}

struct CycleTimes
{
    ClipTime previous, current;
};

// Both times are folded with the same offset and speed, and the sign of input.time alone sets the
// negative flag for the two of them.
CycleTimes ComputeCycleTimes(const ClipMuscleConstant& constant, const ClipMotionInput& input)
{
    const float offset = constant.m_CycleOffset + input.cycleOffset;
    const bool negative = input.time < 0.0f;
    return CycleTimes{ComputeClipTime(constant.m_LoopTime, negative, input.previousTime, constant.m_StartTime,
                                      constant.m_StopTime, offset, input.speed),
                      ComputeClipTime(constant.m_LoopTime, negative, input.time, constant.m_StartTime, constant.m_StopTime,
                                      offset, input.speed)};
}
}  // namespace

bool HasMotionCurves(const ClipMuscleConstant& constant)
{
    return AnySlot(constant, kMotionSlot, 7);
}

bool HasRootCurves(const ClipMuscleConstant& constant)
{
    return AnySlot(constant, kRootSlot, 7);
}

// The values buffer needs an entry for every curve that the seven slots name, as the index is used
// directly.
xform GetValuesX(const ClipMuscleConstant& constant, const float* values, int slot)
{
    return ReadX(constant, slot, [&](uint32_t curve, float& v) { v = values[curve]; });
}

// A curve outside the delta array keeps the slot's default, so an empty array yields the identity.
xform GetDeltaStartX(const ClipMuscleConstant& constant, int slot)
{
    const ValueDelta* deltas = constant.m_ValueArrayDelta.Get();
    return ReadX(constant, slot, [&](uint32_t curve, float& v) {
        if (deltas != nullptr && curve < constant.m_ValueArrayDeltaCount)
            v = deltas[curve].m_Start;
    });
}

xform GetDeltaStopX(const ClipMuscleConstant& constant, int slot)
{
    const ValueDelta* deltas = constant.m_ValueArrayDelta.Get();
    return ReadX(constant, slot, [&](uint32_t curve, float& v) {
        if (deltas != nullptr && curve < constant.m_ValueArrayDeltaCount)
            v = deltas[curve].m_Stop;
    });
}

xform RepeatX(const xform& delta, int32_t n)
{
    xform d;
    for (int32_t k = 0; k < n; ++k)
    {
        // The translation step uses the rotation gathered so far, so it must come before the
        // rotation is advanced; swapped, each step would be turned by one delta too many.
        d.t = bone::Add(d.t, bone::Rotate(d.q, delta.t));
        d.t.w = 0.0f;
        d.q = bone::QMul(d.q, delta.q);
    }
    return d;
}

xform ApplyLoopCycles(const xform& x, const xform& start, const xform& stop, float n, float speed)
{
    if (n == 0.0f)
        return x;
    // A falling count and a negative speed each reverse the direction, and together they cancel.
    // With start at x = 0, stop at x = 2 and no rotation, n = 3 at speed 1 moves x by 6, and at
    // speed -1 by -6.
    const bool backward = (n < 0.0f) != (speed < 0.0f);
    const xform& from = backward ? stop : start;
    const xform& to = backward ? start : stop;
    const xform delta = math::InverseCompose(from, to);
    // The cap keeps the conversion to int32_t in range for huge counts and bounds the loop in
    // RepeatX.
    const float cycles = std::min(std::fabs(n), 1.0e6f);
    return math::Compose(RepeatX(delta, static_cast<int32_t>(cycles)), x);
}

float3 ComputeAngularVelocity(const float4& rotation, float deltaTime)
{
    if (deltaTime == 0.0f)
        return float3{};
    const float4 q = NormalizeQ(rotation);
    // For a unit quaternion r is the sine of the half angle and c, rebuilt from r, its cosine
    // without sign. The delta made by ComputeClipMotion has a positive w, so nothing is lost
    // there. The max guards the root against r² rounding to just above 1.
    const float r = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (r == 0.0f)
        return float3{};
    const float c = std::sqrt(std::max(0.0f, 1.0f - r * r));
    const float half = c > 0.0f ? AtanPolynomial(r / c) : 1.5707964f;
    // Dividing by r turns the vector part into the unit axis, so one factor carries axis scaling,
    // full angle and time.
    const float k = 2.0f * half / r / deltaTime;
    return float3{q.x * k, q.y * k, q.z * k, 0.0f};
}

// output.deltaTime is an input here and must be set before the call. A zero time gives zero
// velocities rather than a division by 0.
void ComputeVelocities(MotionOutput& output, const xform& delta)
{
    if (output.deltaTime == 0.0f)
    {
        output.velocity = float3{};
        output.angularVelocity = float3{};
        return;
    }
    output.velocity = float3{delta.t.x / output.deltaTime, delta.t.y / output.deltaTime, delta.t.z / output.deltaTime, 0.0f};
    output.angularVelocity = ComputeAngularVelocity(delta.q, output.deltaTime);
}

void ComputeClipMotion(const ClipMuscleConstant& constant, const ClipMotionInput& input, const float* previousValues,
                       const float* currentValues, MotionOutput& output, bool isHuman)
{
    // Resetting first gives the early return below a defined result: a clip with neither motion
    // nor root curves that is not humanoid reports the reset output.
    ResetMotionOutput(output);
    const bool motionCurves = HasMotionCurves(constant);
    const bool rootCurves = HasRootCurves(constant);
    if (!motionCurves && !(rootCurves || isHuman))
        return;
    const CycleTimes cycles = ComputeCycleTimes(constant, input);

    const xform rootPrevious = GetValuesX(constant, previousValues, kRootSlot);
    const xform rootCurrent = GetValuesX(constant, currentValues, kRootSlot);
    xform footPrevious[2], footCurrent[2];
    if (isHuman)
        for (int f = 0; f < 2; ++f)
        {
            footPrevious[f] = GetValuesX(constant, previousValues, kGoalSlot + 7 * f);
            footCurrent[f] = GetValuesX(constant, currentValues, kGoalSlot + 7 * f);
        }

    // Motion curves take precedence over the root curves and are used as stored. In that case the
    // root only supplies rootX, and the settings applied in the other branch do not touch it.
    xform start, stop, previous, current;
    xform rootX;
    if (motionCurves)
    {
        start = GetDeltaStartX(constant, kMotionSlot);
        stop = GetDeltaStopX(constant, kMotionSlot);
        previous = GetValuesX(constant, previousValues, kMotionSlot);
        current = GetValuesX(constant, currentValues, kMotionSlot);
        rootX = rootCurrent;
    }
    else
    {
        start = GetDeltaStartX(constant, kRootSlot);
        stop = GetDeltaStopX(constant, kRootSlot);
        previous = rootPrevious;
        current = rootCurrent;
        // The four transforms go through the same edits so that they stay comparable. The order
        // counts: heading and offset are derived from start, so start must already have lost its
        // tilt and received its height from the feet.
        xform* all[4] = {&start, &stop, &previous, &current};
        for (xform* x : all)
            x->q = YawOnly(x->q);
        if (constant.m_HeightFromFeet && isHuman)
        {
            const xform startFeet[2] = {math::Compose(constant.m_StartX, constant.m_LeftFootStartX),
                                        math::Compose(constant.m_StartX, constant.m_RightFootStartX)};
            const xform stopFeet[2] = {math::Compose(constant.m_StopX, constant.m_DeltaPose.m_GoalArray[0].m_X),
                                       math::Compose(constant.m_StopX, constant.m_DeltaPose.m_GoalArray[1].m_X)};
            // The rows follow the order of all (start, stop, previous, current), because the loop
            // pairs them by index.
            const xform* feet[4] = {startFeet, stopFeet, footPrevious, footCurrent};
            for (int i = 0; i < 4; ++i)
                all[i]->t.y = std::min({all[i]->t.y, feet[i][0].t.y, feet[i][1].t.y});
        }
        // Without m_KeepOriginalOrientation the offset is added to each heading. With it, start's
        // own heading is taken out first: for a start at 30 degrees and an offset of 10, start
        // ends at 10 and a frame at 50 ends at 30.
        float4 heading = YawRotation(constant.m_OrientationOffsetY);
        if (constant.m_KeepOriginalOrientation)
            heading = NormalizeQ(bone::QMul(heading, bone::QConj(start.q)));
        for (xform* x : all)
            x->q = NormalizeQ(bone::QMul(heading, x->q));
        // With m_KeepOriginalPositionY the start lands exactly on m_Level: start at height 1.0 and
        // level 0.2 give an offset of -0.8 for all four. Otherwise the level is simply added.
        float3 offset{0.0f, constant.m_Level, 0.0f, 0.0f};
        if (constant.m_KeepOriginalPositionY)
            offset.y = constant.m_Level - start.t.y;
        if (constant.m_KeepOriginalPositionXZ)
        {
            offset.x = -start.t.x;
            offset.z = -start.t.z;
        }
        for (xform* x : all)
        {
            x->t = bone::Add(x->t, offset);
            x->t.w = 0.0f;
        }
        // A set loop-blend flag pins that component to the start value, which removes it from the
        // motion. start is absent from the list because it is the reference.
        for (xform* x : {&stop, &previous, &current})
        {
            if (constant.m_LoopBlendOrientation)
                x->q = start.q;
            if (constant.m_LoopBlendPositionY)
                x->t.y = start.t.y;
            if (constant.m_LoopBlendPositionXZ)
            {
                x->t.x = start.t.x;
                x->t.z = start.t.z;
            }
        }
        output.horizontalMotionWeight = constant.m_LoopBlendPositionXZ ? 0.0f : 1.0f;
        // Taken before whole cycles are added to current further down, so rootX stays within a
        // single cycle even when motionX accumulates them.
        rootX = current;
    }

    if (isHuman)
    {
        // The goals' values are already in the space of their root (the pose places them on it,
        // ComputeClipHumanPose); taking them into it again counted the root's move twice.
        if (constant.m_LoopTime && constant.m_LoopBlend)
        {
            // The loop's mismatch: where the stop frame stands against the start frame, each seen
            // from its own root, taken the fraction of the cycle done.
            const xform startSeen = math::InverseCompose(GetDeltaStartX(constant, kRootSlot), constant.m_StartX);
            const xform stopSeen = math::InverseCompose(GetDeltaStopX(constant, kRootSlot), constant.m_StopX);
            xform mismatch;
            mismatch.t = bone::Sub(startSeen.t, stopSeen.t);
            mismatch.q = NormalizeQ(bone::QMul(startSeen.q, bone::QConj(stopSeen.q)));
            // Each sample is corrected by its own part of the cycle: nothing at cycleTime 0, the
            // whole mismatch at 1. This precedes mirroring because the mismatch is measured in the
            // clip's unmirrored space.
            const xform atPrevious = FractionX(mismatch, cycles.previous.cycleTime);
            const xform atCurrent = FractionX(mismatch, cycles.current.cycleTime);
            for (int f = 0; f < 2; ++f)
            {
                footPrevious[f] = math::Compose(atPrevious, footPrevious[f]);
                footCurrent[f] = math::Compose(atCurrent, footCurrent[f]);
            }
        }
    }

    xform delta;
    if (constant.m_LoopTime)
    {
        // Both counts are whole numbers, so n is the number of cycle borders crossed. From time
        // 0.9 to 1.1 the counts are 0 and 1; with a root going from x = 0 to 10, previous is 9,
        // current 1 and moved 11, so the delta is 2 and not -8.
        const float n = std::trunc(cycles.current.cycleCount - cycles.previous.cycleCount);
        const xform moved = ApplyLoopCycles(current, start, stop, n, input.speed);
        delta = math::InverseCompose(previous, moved);
        // Must follow the delta, which needs current inside its cycle; otherwise the crossed
        // cycles would be counted twice. Passing speed 0 leaves the direction to the sign of the
        // count.
        if (input.wholeCycles)
            current = ApplyLoopCycles(current, start, stop, cycles.current.cycleCount, 0.0f);
    }
    else if (input.previousTime != input.time)
        delta = math::InverseCompose(previous, current);

    // Dividing by w gives half-angle tangents, which are equal for q and -q. Rebuilding with w = 1
    // therefore yields one form with positive w, on which ComputeAngularVelocity relies. For root
    // curves only the turn about y survives.
    const float w = std::fabs(delta.q.w) < 1e-6f ? 1e-6f : delta.q.w;
    float3 v{delta.q.x / w, delta.q.y / w, delta.q.z / w, 0.0f};
    if (!motionCurves)
    {
        v.x = 0.0f;
        v.z = 0.0f;
        if (constant.m_LoopBlendOrientation)
            v.y = 0.0f;
        if (constant.m_LoopBlendPositionY)
            delta.t.y = 0.0f;
        if (constant.m_LoopBlendPositionXZ)
        {
            delta.t.x = 0.0f;
            delta.t.z = 0.0f;
        }
    }
    delta.q = NormalizeQ(float4{v.x, v.y, v.z, 1.0f});

    // The two mirror flags cancel when both are set. Reflection distributes over composition, so
    // mirroring the finished delta equals taking the delta of mirrored transforms.
    if (isHuman && (constant.m_Mirror != input.mirror))
    {
        delta = MirrorX(delta);
        current = MirrorX(current);
        start = MirrorX(start);
        stop = MirrorX(stop);
        rootX = MirrorX(rootX);
        for (int f = 0; f < 2; ++f)
        {
            footPrevious[f] = MirrorFootX(footPrevious[f]);
            footCurrent[f] = MirrorFootX(footCurrent[f]);
        }
    }

    const float speed = std::fabs(input.speed);
    // Converts normalized time back to time units, with the playback speed divided out: from 0.25
    // to 0.5 in a clip of length 2 at speed 2 gives 0.25 · 2 / 2 = 0.25. Speed 0 gives 0, which
    // ComputeVelocities turns into zero velocities.
    output.deltaTime = speed == 0.0f ? 0.0f : (input.time - input.previousTime) * (constant.m_StopTime - constant.m_StartTime) / speed;
    ComputeVelocities(output, delta);

    output.rootX = rootX;
    if (input.relativeToStart)
    {
        // Seen from start, the start transform itself is the identity, and the other two lose its
        // placement.
        output.motionX = math::InverseCompose(start, current);
        output.motionStartX = xform{};
        output.motionStopX = math::InverseCompose(start, stop);
    }
    else
    {
        output.motionX = current;
        output.motionStartX = start;
        output.motionStopX = stop;
    }

    // The speeds divide by deltaTime; when it is 0 the foot fields keep their reset values.
    if (isHuman && output.deltaTime != 0.0f)
    {
        xform* feet[2] = {&output.leftFootX, &output.rightFootX};
        float* speeds[2] = {&output.leftFootSpeed, &output.rightFootSpeed};
        float* angular[2] = {&output.leftFootAngularSpeed, &output.rightFootAngularSpeed};
        for (int f = 0; f < 2; ++f)
        {
            // The previous foot carried into the current root's space (by the delta's inverse:
            // current root = previous root · delta), seen from the current foot: identity for a
            // foot planted while the root moves.
            *feet[f] = math::InverseCompose(footCurrent[f], math::InverseCompose(delta, footPrevious[f]));
            *speeds[f] = bone::Length(feet[f]->t) / output.deltaTime;
            *angular[f] = FootAngularSpeed(feet[f]->q, output.deltaTime);
        }
    }
}

namespace
{
// Shared by the sampled and the delta-start poses; they differ only in read, which may leave its
// argument alone to keep the default.
template <class Read>
void FillHumanPose(const ClipMuscleConstant& constant, human::HumanPose& pose, Read read)
{
    auto value = [&](int slot) {
        float v = 0.0f;
        const int32_t curve = constant.m_IndexArray[slot];
        if (curve >= 0)
            read(static_cast<uint32_t>(curve), v);
        return v;
    };
    pose.m_RootX = ReadX(constant, kRootSlot, read);
    for (int g = 0; g < human::kGoalCount; ++g)
    {
        const xform x = ReadX(constant, kGoalSlot + 7 * g, read);
        pose.m_GoalArray[g].m_X.t = x.t;
        pose.m_GoalArray[g].m_X.q = x.q;
    }
    for (int i = 0; i < human::kMuscleCount; ++i)
        pose.m_DoFArray[i] = value(kMuscleSlot + i);
    for (int i = 0; i < human::kHandDoFCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = value(kLeftFingerSlot + i);
        pose.m_RightHandPose.m_DoFArray[i] = value(kRightFingerSlot + i);
    }
    for (int i = 0; i < human::kTDoFCount; ++i)
        pose.m_TDoFArray[i] = float3{value(kTDoFSlot + 3 * i), value(kTDoFSlot + 3 * i + 1), value(kTDoFSlot + 3 * i + 2), 0.0f};
}

// The loop's mismatch of every muscle, finger and translation offset: (start − stop) × u, which
// brings the stop frame onto the start frame at the end of the cycle.
void AddLoopBlendCorrection(const ClipMuscleConstant& constant, float u, human::HumanPose& pose)
{
    const ValueDelta* deltas = constant.m_ValueArrayDelta.Get();
    if (deltas == nullptr)
        return;
    auto correction = [&](int slot) {
        const int32_t curve = constant.m_IndexArray[slot];
        if (curve < 0 || static_cast<uint32_t>(curve) >= constant.m_ValueArrayDeltaCount)
            return 0.0f;
        // At u = 1 a curve at its stop value reaches its start value. With start 0.2 and stop 0.5
        // the correction is -0.15 at mid-cycle and -0.3 at the end, where 0.5 becomes 0.2.
        return (deltas[curve].m_Start - deltas[curve].m_Stop) * u;
    };
    for (int i = 0; i < human::kMuscleCount; ++i)
        pose.m_DoFArray[i] += correction(kMuscleSlot + i);
    for (int i = 0; i < human::kHandDoFCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] += correction(kLeftFingerSlot + i);
        pose.m_RightHandPose.m_DoFArray[i] += correction(kRightFingerSlot + i);
    }
    for (int i = 0; i < human::kTDoFCount; ++i)
    {
        pose.m_TDoFArray[i].x += correction(kTDoFSlot + 3 * i);
        pose.m_TDoFArray[i].y += correction(kTDoFSlot + 3 * i + 1);
        pose.m_TDoFArray[i].z += correction(kTDoFSlot + 3 * i + 2);
    }
}
}  // namespace

void ValuesToHumanPose(const ClipMuscleConstant& constant, const float* values, human::HumanPose& pose)
{
    FillHumanPose(constant, pose, [&](uint32_t curve, float& v) { v = values[curve]; });
}

void DeltaStartToHumanPose(const ClipMuscleConstant& constant, human::HumanPose& pose)
{
    const ValueDelta* deltas = constant.m_ValueArrayDelta.Get();
    FillHumanPose(constant, pose, [&](uint32_t curve, float& v) {
        if (deltas != nullptr && curve < constant.m_ValueArrayDeltaCount)
            v = deltas[curve].m_Start;
    });
}

// motion has to come from ComputeClipMotion for the same constant and input. The loop correction
// goes first because the deltas belong to the unmirrored curves.
void ComputeClipHumanPose(const ClipMuscleConstant& constant, const ClipMotionInput& input, const float* values,
                          const MotionOutput& motion, human::HumanPose& pose)
{
    const ClipTime time = ComputeCycleTimes(constant, input).current;
    ValuesToHumanPose(constant, values, pose);
    if (constant.m_LoopTime && constant.m_LoopBlend)
        AddLoopBlendCorrection(constant, time.cycleTime, pose);
    if (constant.m_Mirror != input.mirror)
        human::HumanPoseMirror(pose);
    // motion.rootX is already mirrored where needed, so it replaces the root after
    // HumanPoseMirror; set earlier, it would be mirrored again. The goals are then carried from
    // the root's space to where the root stands.
    pose.m_RootX = motion.rootX;
    for (human::HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = math::Compose(motion.rootX, goal.m_X);
}
}  // namespace orvane::animation
