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
#include "Runtime/AnimationEvaluation/HumanPoseOps.h"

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
