#pragma once
// The steps an animator runs on its avatar records after the playables' evaluation, for a humanoid
// avatar (each does nothing without a human whose skeleton has nodes, or without the workspace's
// human poses and the output's skeleton poses):
//
// - EvaluateAvatarRoot: the blended root motion around a pivot between the feet. The feet of the
//   evaluated pose (workspace pose 1), carried into the previous frame by the frame's delta and
//   less their own displacement, give this frame's pivot; its horizontal drift from the pivot
//   remembered (AvatarMemory::m_Pivot, times the input's pivot factor and the motion's horizontal
//   weight) is added to the delta, and the motion's velocity follows. The pivot weight leans
//   toward the foot that moves less. The new root transform goes to the output.
// - RetargetHumanPose: pose 1 placed on the human skeleton at m_AvatarX (HumanPoseToSkeleton into
//   the output's skeleton poses 0 and 1); pose 1 then holds the placed pose, its root and goals in
//   world space (so scripts set IK goals in world space), with every goal, hint and look-at
//   weight cleared; with foot stabilization on, the feet goals follow (StabilizeFootGoal).
// - StabilizeFootGoal: a foot goal of weight 1; with stabilizeFeet (not on the first evaluation)
//   it moves from the foot remembered from the last frame only as fast as the root and the foot
//   move (below 0.1 units or 10 degrees per second it stays), then the feet spacing is applied.
// - EvaluateHumanIK: the IK solve of pose 1's goals and look-at on the human skeleton pose (the
//   hints from the skeleton first on the first pass); the feet are remembered for the next
//   frame's stabilization and every weight is cleared.
// - WriteHumanSkeletonPose: the human skeleton pose (limb twists spread) into the workspace's
//   avatar skeleton pose, as local transforms under their avatar parents, node of the human root
//   at m_AvatarX.
//
// Pure functions over the records; safe on a worker for one animator's records at a time.
#include "Runtime/AnimationEvaluation/AvatarEvaluationRecords.h"

namespace orvane::animation
{
void EvaluateAvatarRoot(const AvatarConstant& avatar, const AvatarInput& input, AvatarMemory& memory, AvatarOutput& output,
                        AvatarWorkspace& workspace);
void RetargetHumanPose(const AvatarConstant& avatar, const AvatarInput& input, AvatarWorkspace& workspace, AvatarMemory& memory,
                       AvatarOutput& output, bool keepBase);
void StabilizeFootGoal(bool isLeft, const AvatarConstant& avatar, const AvatarInput& input, AvatarMemory& memory,
                       const AvatarOutput& output, AvatarWorkspace& workspace);
void EvaluateHumanIK(const AvatarConstant& avatar, const AvatarInput& input, AvatarWorkspace& workspace, AvatarMemory& memory,
                     AvatarOutput& output, bool ikPass);
void WriteHumanSkeletonPose(const AvatarConstant& avatar, const AvatarInput& input, AvatarWorkspace& workspace,
                            AvatarMemory& memory, AvatarOutput& output);

// Whether the records carry what the human steps need: a human with skeleton nodes, both human
// poses, the output's three skeleton poses and the workspace's avatar skeleton pose.
bool HasHumanSteps(const AvatarConstant& avatar, const AvatarWorkspace& workspace, const AvatarOutput& output);
// Whether pose 1 asks the IK solve for anything (a look-at weight or a goal or hint weight above 0).
bool HumanPoseHasIKWork(const human::HumanPose& pose);
}  // namespace orvane::animation
