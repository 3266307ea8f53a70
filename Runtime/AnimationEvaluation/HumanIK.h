#pragma once
// The humanoid IK pass over a retargeted skeleton pose: the look-at phase (HumanLookAt.h), then
// the hands' and feet's position goals (stretch, two-bone solve, hint), then their rotation goals.
// Weights act within [0, 1]; zero or negative weights skip their step.
#include "Runtime/AnimationEvaluation/Human.h"
#include "Runtime/AnimationEvaluation/HumanPose.h"

namespace orvane::human
{
// The global pose must be current on entry; on return the local pose holds the result and the
// global pose is current only along the chains last refreshed. scratch is a pose of the same
// skeleton whose rotations are overwritten.
void SolveHumanIK(const Human& human, const HumanPose& pose, skeleton::SkeletonPose& local, skeleton::SkeletonPose& global,
                  skeleton::SkeletonPose& scratch);

// Gives goal g's end bone the global rotation R (its local rotation under its parent's global),
// then moves its twist onto the limb's middle bone (TransferEndTwist, 0.05 degrees).
void SetGoalEndRotation(const Human& human, const math::float4& rotation, int goal, skeleton::SkeletonPose& local,
                        const skeleton::SkeletonPose& global, skeleton::SkeletonPose& scratch);
}  // namespace orvane::human
