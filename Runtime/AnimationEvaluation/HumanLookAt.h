#pragma once
// The look-at solver of humanoid poses: spine, chest, upper chest, neck, head and eyes turn toward
// the pose's look-at target, each taking its share of the turn, after an optional clamp of the
// target toward the head's forward direction. Weights (clamp, body, head, eyes) act within
// [0, 1]. A target at a bone's pivot or origin gives no turn of that bone (not a number).
#include "Runtime/AnimationEvaluation/Human.h"
#include "Runtime/AnimationEvaluation/HumanPose.h"

namespace orvane::human
{
// The rotation turning the bone at pivot p, looking from origin o along −axis rotated by q, toward
// target s, scaled toward the identity by weight.x.
math::float4 AimBoneAtTarget(const math::float3& pivot, const math::float3& origin, const math::float4& rotation,
                             const math::float3& axis, const math::float3& target, const math::float4& weight);

// Turns the local pose's spine, chest, upper chest, neck, head and eyes toward the pose's look-at
// target; the global pose must be current on entry and is kept current along the chains read.
void SolveLookAt(const Human& human, const HumanPose& pose, skeleton::SkeletonPose& local, skeleton::SkeletonPose& global);
}  // namespace orvane::human
