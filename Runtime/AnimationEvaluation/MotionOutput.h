#pragma once
// Root motion of one evaluation and its arithmetic: reset, the weighted sum (clear, add per input,
// normalize by the total weight), copy, interpolation and the delta of one frame.
//
// The four transforms rootX, motionX, motionStartX and motionStopX are the body block; leftFootX
// with the left speeds the left foot block, rightFootX likewise, targetX the target block. The
// operations take the parts to touch: withRoot (the body block unconditionally) and useMask (the
// human pose mask's root entry selects body and target, its foot goal entries the feet). Without
// useMask only the body block is touched, and horizontalMotionWeight only with it.
#include "Runtime/AnimationEvaluation/AnimationMath.h"
#include "Runtime/AnimationEvaluation/BlobMemory.h"
#include "Runtime/AnimationEvaluation/HumanPoseOps.h"
#include "Runtime/AnimationEvaluation/ValueArray.h"

namespace orvane::animation
{
struct MotionOutput
{
    float deltaTime = 0.0f;
    math::float3 velocity;
    math::float3 angularVelocity;
    math::xform rootX;
    math::xform motionX;
    math::xform motionStartX;
    math::xform motionStopX;
    math::xform leftFootX;
    math::xform rightFootX;
    float leftFootSpeed = 0.0f;
    float leftFootAngularSpeed = 0.0f;
    float rightFootSpeed = 0.0f;
    float rightFootAngularSpeed = 0.0f;
    float gravityWeight = 0.0f;
    float horizontalMotionWeight = 0.0f;
    math::xform targetX;
};

// Everything 0 and every transform the identity.
void ResetMotionOutput(MotionOutput& motion);
// The start of a weighted sum: rotations (0, 0, 0, 0), translations 0, scales 1; deltaTime kept.
void ClearMotionOutput(MotionOutput& motion);
void CopyMotionOutput(MotionOutput& self, const MotionOutput& other, bool withRoot, bool useMask, const human::HumanPoseMask& mask);
// Adds w times the other's selected parts (rotations in self's hemisphere; feet speeds the larger).
void AddMotionOutputWeighted(MotionOutput& self, const MotionOutput& other, bool withRoot, bool useMask,
                             const human::HumanPoseMask& mask, float w);
// The missing weight (1 − total, clamped) is filled with the identity rotation before normalizing.
void NormalizeMotionOutput(MotionOutput& self, bool withRoot, bool useMask, const human::HumanPoseMask& mask, float total);
// Toward the other by t (t ≥ 1 copies).
void LerpMotionOutput(MotionOutput& self, const MotionOutput& other, bool withRoot, bool useMask, const human::HumanPoseMask& mask,
                      float t);

math::float3 GetMotionDeltaPosition(const MotionOutput& motion);
math::float4 GetMotionDeltaRotation(const MotionOutput& motion);
math::xform GetMotionDeltaX(const MotionOutput& motion);
}  // namespace orvane::animation

namespace orvane::animation
{
// One evaluation's result: the animated values with the mask of those written, the root motion
// (only with root motion or a human), the human pose and a second one kept beside it.
struct EvaluationOutput
{
    ValueArray* values = nullptr;
    ValueArrayMask* mask = nullptr;
    MotionOutput* motion = nullptr;
    bool hasRootMotion = false;
    human::HumanPose* pose = nullptr;
    human::HumanPose* basePose = nullptr;
    bool hasCurves = false;
};

// Bit 0 of withRootMotion asks for the motion output; a human gets one too, and its poses (the
// base pose unless bit 0 of excludeBasePose).
EvaluationOutput* CreateEvaluationOutput(const ValueArrayConstant& valueConstant, uint32_t withRootMotion, bool human,
                                         uint32_t excludeBasePose, memory::Allocator& allocator);
void DestroyEvaluationOutput(EvaluationOutput* output, memory::Allocator& allocator);
// The values and mask, the motion output's selected parts and, for a human, the poses through the mask.
void CopyEvaluationOutput(const EvaluationOutput& source, EvaluationOutput& destination, bool withRoot, bool human,
                          const human::HumanPoseMask& mask);
// Nothing without a motion output; otherwise it and the poses reset and both flags cleared.
void ResetEvaluationOutput(EvaluationOutput& output, bool human);
}  // namespace orvane::animation
