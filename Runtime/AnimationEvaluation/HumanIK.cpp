/*
 * Adjusts a retargeted pose so that gaze, hands and feet approach their goals, each by its weight.
 * SolveHumanIK runs the look-at, then each limb's position and hint, and only then the rotations
 * of the ends. The chain solvers work from global transforms, so limb chains are refreshed from
 * the local pose between steps.
 */
#include "Runtime/AnimationEvaluation/HumanIK.h"

#include <algorithm>

#include "Runtime/AnimationEvaluation/BoneMath.h"
#include "Runtime/AnimationEvaluation/HumanBody.h"
#include "Runtime/AnimationEvaluation/HumanLookAt.h"
#include "Runtime/AnimationEvaluation/HumanRetarget.h"

namespace orvane::human
{
using namespace bone;

namespace
{
float4 PostQ(const skeleton::Skeleton& s, int32_t node)
{
    const int32_t axes = s.m_Node[node].m_AxesId;
    return axes < 0 ? float4{0, 0, 0, 1} : s.m_AxesArray[axes].m_PostQ;
}
}  // namespace

// The global pose must be current at the end bone's parent. It is const here, so the new rotations
// reach it only at the next refresh.
void SetGoalEndRotation(const Human& human, const float4& rotation, int goal, skeleton::SkeletonPose& local,
                        const skeleton::SkeletonPose& global, skeleton::SkeletonPose& scratch)
{
    const skeleton::Skeleton& s = *human.m_Skeleton;
    const int32_t end = human.m_HumanBoneIndex[GetGoalBones(goal).end];
    const int32_t parent = s.m_Node[end].m_ParentId;
    const float4 p = parent < 0 ? float4{0, 0, 0, 1} : global.m_X[parent].q;
    local.m_X[end].q = Normalize(QMul(QConj(p), rotation));
    TransferEndTwist(human, local, scratch, GetGoalBones(goal).middle, GetGoalBones(goal).end, 0.05f);
}

void SolveHumanIK(const Human& human, const HumanPose& pose, skeleton::SkeletonPose& local, skeleton::SkeletonPose& global,
                  skeleton::SkeletonPose& scratch)
{
    if (human.m_Skeleton.IsNull())
        return;
    const skeleton::Skeleton& s = *human.m_Skeleton;
    SolveLookAt(human, pose, local, global);
    const int32_t hips = human.m_HumanBoneIndex[kHips];
    for (int g = 0; g < kGoalCount; ++g)
    {
        const HumanGoal& goal = pose.m_GoalArray[g];
        const GoalBones& bones = GetGoalBones(g);
        const int32_t top = human.m_HumanBoneIndex[bones.top], middle = human.m_HumanBoneIndex[bones.middle],
                      end = human.m_HumanBoneIndex[bones.end];
        if (goal.m_WeightT > 0.0f)
        {
            const float w = std::min(goal.m_WeightT, 1.0f);
            skeleton::LocalToGlobalChain(s, local, global, end, hips);
            // Stretching aims at the weighted part of the way, with its amount scaled too: at
            // weight 0.5 the target is halfway and a leg stretch of 0.05 becomes 0.025.
            const float3 target = Add(global.m_X[end].t, Scale(Sub(goal.m_X.t, global.m_X[end].t), w));
            const float k = w * (g < 2 ? human.m_LegStretch : human.m_ArmStretch);
            skeleton::StretchBoneChain(s, top, middle, end, target, k, local, global);
            skeleton::LocalToGlobalChain(s, local, global, end, top);
            // Takes the full goal together with w, not the target above, so the weight is not
            // applied twice.
            skeleton::SolveTwoBoneChain(s, top, middle, end, goal.m_X.t, local, global, w);
        }
        if (goal.m_HintWeightT > 0.0f)
        {
            const float wh = std::min(goal.m_HintWeightT, 1.0f);
            skeleton::LocalToGlobalChain(s, local, global, end, top);
            skeleton::TurnBoneChainToHint(s, top, middle, end, goal.m_HintT, local, global, wh, 0.05f);
        }
    }
    // A separate loop after the position goals, because those turn the bones above the ends and
    // would carry a finished rotation away.
    for (int g = 0; g < kGoalCount; ++g)
    {
        const HumanGoal& goal = pose.m_GoalArray[g];
        // Written as a negated test so that a NaN weight is skipped too.
        if (!(goal.m_WeightR > 0.0f))
            continue;
        const float w = std::min(goal.m_WeightR, 1.0f);
        const int32_t end = human.m_HumanBoneIndex[GetGoalBones(g).end];
        skeleton::LocalToGlobalChain(s, local, global, end, hips);
        const float4 post = PostQ(s, end);
        const float4 cur = Normalize(QMul(global.m_X[end].q, post));
        // A quaternion and its negative are the same rotation; matching signs makes the blend take
        // the short way round.
        const float4 gq = SignBit(QDot(cur, goal.m_X.q)) ? QNeg(goal.m_X.q) : goal.m_X.q;
        const float4 m = Normalize(QAdd(cur, QScale(QSub(gq, cur), w)));
        // The blend was made in the axes frame, so the post rotation is taken off again to get the
        // node's own rotation.
        SetGoalEndRotation(human, Normalize(QMul(m, QConj(post))), g, local, global, scratch);
    }
}
}  // namespace orvane::human
