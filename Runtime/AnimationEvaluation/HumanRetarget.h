#pragma once
// A humanoid pose in muscle space turned into a local skeleton pose of the human skeleton, and
// the twist of the limbs spread along arms and legs. Over a Human that CheckHuman accepted (the
// required bones are present); nothing allocates and nothing keeps state.
//
// - RedistributeMissingBoneMuscles: the muscles of an absent Neck go to the Head, half of an
//   absent UpperChest's to the Chest, an absent Chest's (with what it received) to the Spine, and
//   part of an absent shoulder's to its upper arm; the moved values become 0.
// - HumanMusclesToBones: each present bone's three muscles (twist x, then the two swings) through
//   AxesToRotation into its local rotation; the fingers of the hands the human has. The Hips,
//   translations and scales are left alone. HumanBonesToMuscles reads them back (RotationToAxes).
// - HumanPoseToSkeleton: the pose's root and goals placed by the root transform X and the human
//   scale (the feet's goals moved back by the foot's length), the default pose given the muscles'
//   rotations, the Hips placed so that the centre of mass sits at the root, the translation
//   degrees of freedom added, node 0 set to the root. The global pose is scratch: run
//   LocalToGlobalXformPose before reading it. SkeletonToHumanPose is the way back: the root at the
//   body transform, the muscles of the bones' rotations (no goals, no translation offsets).
// - DistributeBoneTwist / DistributeLimbTwists: a bone keeps a fraction of its twist about its
//   own axis and its child takes the rest, both bones pointing where they pointed and the child's
//   rotation under the bone's parent unchanged. TransferEndTwist moves a hand's or foot's twist
//   onto the lower arm or leg (after a rotation goal), unless it is below the threshold.
#include "Runtime/AnimationEvaluation/Human.h"
#include "Runtime/AnimationEvaluation/HumanPose.h"

namespace orvane::human
{
void RedistributeMissingBoneMuscles(const Human& human, HumanPose& pose);
void BoneMusclesToRotation(const Human& human, const HumanPose& pose, skeleton::SkeletonPose& local, int bone);
void FingerMusclesToBones(const Hand& hand, const skeleton::Skeleton& skeleton, const HandPose& pose,
                          skeleton::SkeletonPose& local);
void HumanMusclesToBones(const Human& human, const HumanPose& pose, skeleton::SkeletonPose& local);
void HumanBonesToMuscles(const Human& human, const skeleton::SkeletonPose& local, HumanPose& pose);

void ApplyTranslationDoFs(const Human& human, const HumanPose& work, skeleton::SkeletonPose& local,
                          skeleton::SkeletonPose& global);
// second may be null; work receives the placed pose (its goals in the skeleton's space).
void HumanPoseToSkeleton(const Human& human, const HumanPose& pose, const HumanPose* second, const math::xform& x,
                         HumanPose& work, skeleton::SkeletonPose& local, skeleton::SkeletonPose& global);
// global must be current for local.
void SkeletonToHumanPose(const Human& human, const skeleton::SkeletonPose& local, const skeleton::SkeletonPose& global,
                         HumanPose& pose);

void DistributeBoneTwist(const Human& human, skeleton::SkeletonPose& local, skeleton::SkeletonPose& scratch, int a, int b,
                         float keep);
void DistributeLimbTwists(const Human& human, skeleton::SkeletonPose& local, skeleton::SkeletonPose& scratch);
void TransferEndTwist(const Human& human, skeleton::SkeletonPose& local, skeleton::SkeletonPose& scratch, int middle,
                      int end, float thresholdDegrees);
}  // namespace orvane::human
