#pragma once
// What a clip does as a whole between two samples: the motion of its root (or of its motion node)
// as a MotionOutput, and for humanoid clips the HumanPose at the current time. The caller samples
// the clip at both times (ClipSampling.h) and hands the two curve buffers in.
//
// m_IndexArray slots read here: 0..6 the motion node (T.xyz, Q.xyzw), 7..13 the body root, 14..41
// the four goals (7 each), 42..96 the muscles, 97..116 and 117..136 the fingers of the left and
// right hands, 137..160 the eight translation offsets (x, y, z each). A slot of −1 reads 0 (a
// rotation's w 1).
//
// A looping clip whose cycle count changed between the two samples moves its current transform by
// the whole start→stop displacement once per cycle crossed (backward when the count fell or the
// speed is negative), so the delta of a frame that wraps is the distance actually travelled.
#include "Runtime/AnimationEvaluation/ClipMuscle.h"
#include "Runtime/AnimationEvaluation/HumanPose.h"
#include "Runtime/AnimationEvaluation/MotionOutput.h"

namespace orvane::animation
{
struct ClipMotionInput
{
    float time = 0.0f;          // normalized (playable time / clip length)
    float previousTime = 0.0f;  // normalized time of the previous evaluation
    float speed = 1.0f;
    bool mirror = false;        // combined with the clip's m_Mirror by exclusive or
    float cycleOffset = 0.0f;   // added to m_CycleOffset
    bool wholeCycles = false;   // motionX carries every cycle since time 0
    bool relativeToStart = false;
};

enum
{
    kMotionSlot = 0,
    kRootSlot = 7,
    kGoalSlot = 14,
    kMuscleSlot = 42,
    kLeftFingerSlot = 97,
    kRightFingerSlot = 117,
    kTDoFSlot = 137,
};

bool HasMotionCurves(const ClipMuscleConstant& constant);
bool HasRootCurves(const ClipMuscleConstant& constant);

// The transform of slots slot..slot+6 from sampled curves (rotation normalized, scale 1), or from
// the m_Start / m_Stop values of m_ValueArrayDelta (missing when the delta array is empty).
math::xform GetValuesX(const ClipMuscleConstant& constant, const float* values, int slot);
math::xform GetDeltaStartX(const ClipMuscleConstant& constant, int slot);
math::xform GetDeltaStopX(const ClipMuscleConstant& constant, int slot);

// δ composed with itself n times (identity for n ≤ 0); scale 1.
math::xform RepeatX(const math::xform& delta, int32_t n);
// X moved by n whole cycles from start to stop (backward when n < 0 or speed < 0, not both).
math::xform ApplyLoopCycles(const math::xform& x, const math::xform& start, const math::xform& stop, float n, float speed);

// Rotation vector of q (normalized first) divided by deltaTime; 0 for deltaTime 0.
math::float3 ComputeAngularVelocity(const math::float4& q, float deltaTime);
void ComputeVelocities(MotionOutput& output, const math::xform& delta);

void ComputeClipMotion(const ClipMuscleConstant& constant, const ClipMotionInput& input, const float* previousValues,
                       const float* currentValues, MotionOutput& output, bool isHuman);

void ValuesToHumanPose(const ClipMuscleConstant& constant, const float* values, human::HumanPose& pose);
void DeltaStartToHumanPose(const ClipMuscleConstant& constant, human::HumanPose& pose);
// The pose at the current time: loop-blend corrected, mirrored, root and goals placed by motion.rootX.
void ComputeClipHumanPose(const ClipMuscleConstant& constant, const ClipMotionInput& input, const float* values,
                          const MotionOutput& motion, human::HumanPose& pose);
}  // namespace orvane::animation
