#pragma once
// The body frame of a humanoid pose and the goals' references: the point standing for each human
// bone's mass, the body rotation from hips and shoulders, the body transform (centre of mass and
// body rotation), the goals' limb bones, frame offsets and default hints. Read-only over a human
// (Human.h, checked by CheckHuman: the required bones are present) and a global skeleton pose.
#include "Runtime/AnimationEvaluation/Human.h"

namespace orvane::human
{
struct GoalBones
{
    int goal, top, middle, end;
};
// The goal bone and its limb's top, middle and end bones, in goal order (left foot, right foot,
// left hand, right hand).
const GoalBones& GetGoalBones(int goal);

math::float4 HumanBoneMassPoint(const Human& human, const skeleton::SkeletonPose& global, int bone);
math::float4 HumanBodyRotation(const Human& human, const skeleton::SkeletonPose& global);
// Position: the mass-weighted mean of the present bones' mass points; rotation: the body
// rotation; scale 1.
math::xform HumanBodyTransform(const Human& human, const skeleton::SkeletonPose& global);
math::float4 GoalFrameOffset(int goal);
math::float4 DefaultGoalHint(const Human& human, const skeleton::SkeletonPose& global, int goal);
}  // namespace orvane::human
