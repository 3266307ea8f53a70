/*
 * Turns the evaluated pose and blended motion of a humanoid into a world-space root, foot goals
 * and finally a pose of the avatar's own skeleton. The root step writes output.rootX and leaves
 * m_AvatarX alone, so foot stabilization can read the root's speed from their difference.
 * Retargeting fills the human skeleton poses that the IK step changes and the last step maps onto
 * the avatar. AvatarMemory carries the pivot and the feet from one frame to the next, so the steps
 * depend on running in order, once the motion and human pose 1 are filled.
 */
#include "Runtime/Animation/AvatarSteps.h"

#include <algorithm>
#include <cmath>

#include "Runtime/AnimationEvaluation/BoneMath.h"
#include "Runtime/AnimationEvaluation/HumanBody.h"
#include "Runtime/AnimationEvaluation/HumanIK.h"
#include "Runtime/AnimationEvaluation/HumanRetarget.h"

namespace orvane::animation
{
using namespace bone;
using math::xform;

namespace
{
const human::Human* HumanOf(const AvatarConstant& avatar)
{
    if (!HasHuman(avatar))
        return nullptr;
    return avatar.m_Human.Get();
}

float3 Lerp(const float3& a, const float3& b, float t)
{
    return Add(a, Scale(Sub(b, a), t));
}

float3 ToFloat3(const float4& v)
{
    return {v.x, v.y, v.z, 0.0f};
}

// The three angles of a rotation: 2 atan of its vector part over its scalar part.
float3 RotationAngles(const float4& q)
{
    // A scalar part near 0 is replaced to avoid dividing by it; the angle then comes out close to
    // pi. Negating the whole quaternion leaves the ratios, and so the angles, unchanged. A quarter
    // turn about x has x = w = 0.707, giving 2 atan(1) = pi/2.
    const float w = std::fabs(q.w) < 1e-6f ? 1e-6f : q.w;
    return {2.0f * std::atan(q.x / w), 2.0f * std::atan(q.y / w), 2.0f * std::atan(q.z / w), 0.0f};
}

float WrapAngle(float a)
{
    // Brings an angle into the range from -pi up to pi. For 3.5, fmod(6.642, 2 pi) is 0.358 and
    // the result -2.783, the same direction. fmod keeps the sign of its input, so negative
    // remainders need the added turn.
    a = std::fmod(a + kPi, kTwoPi);
    if (a < 0.0f)
        a += kTwoPi;
    return a - kPi;
}

// The part of a move taken this frame: nothing below the threshold, twice the speed above the
// fast one, never more than the whole way.
float StabilizedFraction(float speed, float distance, float dt, float slow, float fast)
{
    if (speed <= slow)
        speed = 0.0f;
    else if (speed > fast)
        speed *= 2.0f;
    // The speed that would cover the distance in this frame; distance and dt must be above 0. For
    // 0.05 units in 0.02 s it is 2.5, so with limits 0.1 and 1 a speed of 0.5 takes 0.2 of the
    // way, and 1.5 is doubled to 3 and capped to the whole way.
    const float whole = distance / dt;
    return std::min(speed, whole) / whole;
}

// The feet spacing's move of a foot goal: sideways in the goal's frame, on the ground.
float3 FeetSpacingOffset(bool isLeft, const human::Human& human, const float4& goalRotation, float avatarScale)
{
    // Left goes toward negative x and right toward positive x, so a positive spacing moves the
    // feet apart. Height is dropped after the rotation, so a tilted foot is never lifted or sunk
    // by it.
    const float u = (isLeft ? -1.0f : 1.0f) * human.m_Scale * human.m_FeetSpacing;
    float3 offset = Scale(Rotate(goalRotation, float3{u, 0.0f, 0.0f, 0.0f}), avatarScale);
    offset.y = 0.0f;
    return offset;
}

void ClearPoseWeights(human::HumanPose& pose)
{
    // Only weights are reset; goal transforms and hint positions stay in the pose.
    for (human::HumanGoal& goal : pose.m_GoalArray)
        goal.m_WeightT = goal.m_WeightR = goal.m_HintWeightT = 0.0f;
    pose.m_LookAtWeight = {0.0f, 0.0f, 0.0f, 0.0f};
}
}  // namespace

bool HasHumanSteps(const AvatarConstant& avatar, const AvatarWorkspace& workspace, const AvatarOutput& output)
{
    const human::Human* human = HumanOf(avatar);
    if (human == nullptr || workspace.humanPoses[0] == nullptr || workspace.humanPoses[1] == nullptr ||
        workspace.skeletonPose == nullptr || workspace.skeletonScratch == nullptr || workspace.motion == nullptr)
        return false;
    for (const skeleton::SkeletonPose* pose : output.skeletonPoses)
        if (pose == nullptr)
            return false;
    const skeleton::Skeleton& avatarSkeleton = *avatar.m_AvatarSkeleton;
    // WriteHumanSkeletonPose reads the reverse map once per avatar node and entry 0 of the forward
    // map, so map sizes must match the skeletons before any step runs.
    return avatar.m_HumanSkeletonIndexCount == human->m_Skeleton->m_Count &&
           avatar.m_HumanSkeletonReverseIndexCount == avatarSkeleton.m_Count && !avatar.m_AvatarSkeletonPose.IsNull();
}

bool HumanPoseHasIKWork(const human::HumanPose& pose)
{
    const float4& look = pose.m_LookAtWeight;
    bool work = look.x > 0.0f || look.y > 0.0f || look.z > 0.0f || look.w > 0.0f;
    for (const human::HumanGoal& goal : pose.m_GoalArray)
        work = work || goal.m_WeightT > 0.0f || goal.m_WeightR > 0.0f || goal.m_HintWeightT > 0.0f;
    return work;
}

void EvaluateAvatarRoot(const AvatarConstant& avatar, const AvatarInput& input, AvatarMemory& memory, AvatarOutput& output,
                        AvatarWorkspace& workspace)
{
    const human::Human* human = HumanOf(avatar);
    if (human == nullptr || workspace.motion == nullptr || workspace.humanPoses[1] == nullptr)
        return;
    MotionOutput& m = *workspace.motion;
    const float dt = m.deltaTime;
    float3 d = Scale(m.velocity, dt);
    const float4 r = GetMotionDeltaRotation(m);
    const float leftSpeed = dt != 0.0f ? Length(m.leftFootX.t) / dt : 0.0f;
    const float rightSpeed = dt != 0.0f ? Length(m.rightFootX.t) / dt : 0.0f;
    const human::HumanPose& pose = *workspace.humanPoses[1];
    const float3 left = pose.m_GoalArray[0].m_X.t;
    const float3 right = pose.m_GoalArray[1].m_X.t;

    if (!memory.m_FirstEval)
    {
        // Where this frame's feet are, seen from the frame's start (carried by the frame's delta).
        // The clip's foot transforms are not taken off: they are the feet carried by the delta
        // seen from the current foot, not a displacement in the root's space, and are not 0
        // for a planted foot under a moving root (a planted foot would drift by them).
        const float3 carriedLeft = Add(d, Rotate(r, left));
        const float3 carriedRight = Add(d, Rotate(r, right));
        // Uses the weight stored last frame, the same one m_Pivot was blended with. Updating the
        // weight before this point would show up as drift even with still feet.
        const float3 pivot = Lerp(carriedLeft, carriedRight, memory.m_PivotWeight);
        float3 drift = Sub(ToFloat3(memory.m_Pivot), pivot);
        const float k = input.pivotFactor * m.horizontalMotionWeight;
        // Only horizontal drift is corrected. If the remembered pivot is at x = 0.10 and the
        // carried one at 0.13, a factor of 1 adds -0.03 to the move, putting the pivot back where
        // it was.
        drift = {drift.x * k, 0.0f, drift.z * k, 0.0f};
        d = Add(d, drift);
        m.velocity = dt != 0.0f ? Scale(d, 1.0f / dt) : float3{};
    }

    const float total = leftSpeed + rightSpeed;
    if (total > 0.0f)
    {
        // Lerp runs from left to right, so a faster left foot moves the pivot to the right one.
        // Speeds 3 and 1 give w = 0.75; a horizontal weight of 0.4 pulls that to 0.25 * 0.4 + 0.5
        // = 0.6.
        const float w = std::clamp(leftSpeed / total, 0.0f, 1.0f);
        memory.m_PivotWeight = (w - 0.5f) * m.horizontalMotionWeight + 0.5f;
    }
    else
        memory.m_PivotWeight = 0.5f;
    // Stored in the space of this frame's root, which is the start of the next frame's move, so
    // the next call can compare it directly with its carried feet.
    const float3 pivot = Lerp(left, right, memory.m_PivotWeight);
    memory.m_Pivot = {pivot.x, pivot.y, pivot.z, 0.0f};

    const xform& avatarX = memory.m_AvatarX;
    // The delta is in the human's normalized size, so it is multiplied by the human's scale and
    // the avatar's scale before being turned into the world.
    output.rootX.t = Add(avatarX.t, Rotate(avatarX.q, Mul(Scale(d, human->m_Scale), avatarX.s)));
    output.rootX.q = Normalize(QMul(avatarX.q, r));
    output.rootX.s = avatarX.s;
}

void RetargetHumanPose(const AvatarConstant& avatar, const AvatarInput& input, AvatarWorkspace& workspace, AvatarMemory& memory,
                       AvatarOutput& output, bool keepBase)
{
    const human::Human* human = HumanOf(avatar);
    if (human == nullptr || !HasHumanSteps(avatar, workspace, output))
        return;
    const xform avatarX = memory.m_AvatarX;
    human::HumanPose& pose = *workspace.humanPoses[1];
    human::HumanPose temporary;
    human::HumanPose& base = keepBase ? *workspace.humanPoses[0] : temporary;
    // The unplaced pose is copied out first because pose is then overwritten with the placed one.
    // With keepBase the copy stays in human pose 0 after the call.
    base = pose;
    // The pose placed at the avatar's transform: root and goals in world space.
    human::HumanPoseToSkeleton(*human, base, nullptr, avatarX, pose, *output.skeletonPoses[0], *output.skeletonPoses[1]);
    // Must come before the stabilization, which sets the foot weights to 1; clearing afterwards
    // would leave the IK step no foot goals to solve.
    ClearPoseWeights(pose);
    if (input.runFootStabilization)
    {
        StabilizeFootGoal(true, avatar, input, memory, output, workspace);
        StabilizeFootGoal(false, avatar, input, memory, output, workspace);
    }
}

void StabilizeFootGoal(bool isLeft, const AvatarConstant& avatar, const AvatarInput& input, AvatarMemory& memory,
                       const AvatarOutput& output, AvatarWorkspace& workspace)
{
    const human::Human* human = HumanOf(avatar);
    if (human == nullptr || workspace.humanPoses[1] == nullptr)
        return;
    human::HumanGoal& goal = workspace.humanPoses[1]->m_GoalArray[isLeft ? 0 : 1];
    xform& remembered = isLeft ? memory.m_LeftFootX : memory.m_RightFootX;
    // Set even when the foot is not held back below, so the IK still pulls the foot to its goal.
    goal.m_WeightT = goal.m_WeightR = 1.0f;
    const float dt = input.deltaTime;
    // A frame of no time cannot move a foot (the speeds below divide by it).
    if (input.stabilizeFeet && !memory.m_FirstEval && dt > 0.0f)
    {
        float footSpeed = 0.0f, footAngularSpeed = 0.0f;
        if (workspace.motion != nullptr)
        {
            footSpeed = isLeft ? workspace.motion->leftFootSpeed : workspace.motion->rightFootSpeed;
            footAngularSpeed = isLeft ? workspace.motion->leftFootAngularSpeed : workspace.motion->rightFootAngularSpeed;
        }
        float3 D = Rotate(QConj(remembered.q), Sub(goal.m_X.t, remembered.t));
        const float H = Length(D);
        if (H > 0.0f)
        {
            // If the root moves 0.01 in 0.02 s and the foot speed is 0.2, v is 0.7. With the goal
            // 0.07 away the whole way needs 3.5, so the foot takes 0.7 / 3.5 = 0.2 of it.
            const float v = Length(Sub(output.rootX.t, memory.m_AvatarX.t)) / dt + footSpeed;
            D = Scale(D, StabilizedFraction(v, H, dt, 0.1f, 1.0f));
        }
        float4 turn{0.0f, 0.0f, 0.0f, 1.0f};
        float3 angles = RotationAngles(QMul(QConj(remembered.q), goal.m_X.q));
        const float O = Length(angles);
        if (O > 0.0f)
        {
            const float a = Length(RotationAngles(QMul(QConj(memory.m_AvatarX.q), output.rootX.q))) / dt + footAngularSpeed;
            angles = Scale(angles, StabilizedFraction(a, O, dt, 0.17453292f, 1.7453293f));
            float h[3] = {angles.x, angles.y, angles.z};
            // Half angles are kept just inside pi/2, where the tangent is still finite. The
            // tangents over a scalar of 1, normalized, undo RotationAngles: pi/2 about x gives (1,
            // 0, 0, 1), then 0.707 for x and w.
            for (float& c : h)
                c = std::clamp(WrapAngle(c) * 0.5f, -1.5707954f, 1.5707954f);
            turn = NormalizeOrIdentity(float4{std::tan(h[0]), std::tan(h[1]), std::tan(h[2]), 1.0f});
        }
        // The move was measured in the remembered foot's frame, so it is turned back with the old
        // rotation, before the next line changes it.
        remembered.t = Add(remembered.t, Rotate(remembered.q, Mul(D, remembered.s)));
        remembered.q = NormalizeOrIdentity(QMul(remembered.q, turn));
        goal.m_X = remembered;
    }
    goal.m_X.t = Add(goal.m_X.t, FeetSpacingOffset(isLeft, *human, goal.m_X.q, memory.m_AvatarX.s.x));
}

void EvaluateHumanIK(const AvatarConstant& avatar, const AvatarInput& input, AvatarWorkspace& workspace, AvatarMemory& memory,
                     AvatarOutput& output, bool ikPass)
{
    const human::Human* human = HumanOf(avatar);
    if (human == nullptr || !HasHumanSteps(avatar, workspace, output))
        return;
    human::HumanPose& pose = *workspace.humanPoses[1];
    skeleton::SkeletonPose& local = *output.skeletonPoses[0];
    skeleton::SkeletonPose& global = *output.skeletonPoses[1];
    // Read before the weights are cleared at the end; only weights set since the retargeting
    // count.
    const bool work = HumanPoseHasIKWork(pose);
    // The root is taken from the pose again, so a change made to it after the retargeting reaches
    // the skeleton.
    local.m_X[0] = pose.m_RootX;
    if (work || ikPass)
    {
        // The hints and the solve read global transforms, so these are refreshed after the root is
        // set. Without either of them the pass is skipped.
        skeleton::LocalToGlobalXformPose(*human->m_Skeleton, local, global);
        if (ikPass)
            for (int g = 0; g < human::kGoalCount; ++g)
                pose.m_GoalArray[g].m_HintT = ToFloat3(human::DefaultGoalHint(*human, global, g));
        if (work)
            human::SolveHumanIK(*human, pose, local, global, *output.skeletonPoses[2]);
    }
    // The feet remembered without the spacing the stabilization added: it is added again to the
    // next frame's goals, and a held foot would otherwise move out by it every frame.
    memory.m_LeftFootX = pose.m_GoalArray[0].m_X;
    memory.m_RightFootX = pose.m_GoalArray[1].m_X;
    // The spacing is taken off only under the flag that made RetargetHumanPose add it.
    if (input.runFootStabilization)
    {
        memory.m_LeftFootX.t = Sub(memory.m_LeftFootX.t, FeetSpacingOffset(true, *human, memory.m_LeftFootX.q, memory.m_AvatarX.s.x));
        memory.m_RightFootX.t =
            Sub(memory.m_RightFootX.t, FeetSpacingOffset(false, *human, memory.m_RightFootX.q, memory.m_AvatarX.s.x));
    }
    // A further pass then solves only what is asked for anew.
    ClearPoseWeights(pose);
}

void WriteHumanSkeletonPose(const AvatarConstant& avatar, const AvatarInput&, AvatarWorkspace& workspace, AvatarMemory& memory,
                            AvatarOutput& output)
{
    const human::Human* human = HumanOf(avatar);
    if (human == nullptr || !HasHumanSteps(avatar, workspace, output))
        return;
    const skeleton::Skeleton& humanSkeleton = *human->m_Skeleton;
    const skeleton::Skeleton& avatarSkeleton = *avatar.m_AvatarSkeleton;
    // The human pose finished (limb twists spread) and made global.
    skeleton::SkeletonPose& humanLocal = *output.skeletonPoses[1];
    skeleton::SkeletonPose& humanGlobal = *output.skeletonPoses[2];
    // The twists are spread on a copy, so output pose 0 keeps the pose the IK step left.
    skeleton::CopyXformPose(*output.skeletonPoses[0], humanLocal);
    human::DistributeLimbTwists(*human, humanLocal, humanGlobal);
    skeleton::LocalToGlobalXformPose(humanSkeleton, humanLocal, humanGlobal);

    // The avatar pose from its reference pose, the human root's node at the avatar's transform,
    // every human node taking its global from the human pose under its avatar parent.
    skeleton::SkeletonPose& avatarLocal = *workspace.skeletonPose;
    skeleton::SkeletonPose& avatarGlobal = *workspace.skeletonScratch;
    skeleton::CopyXformPose(*avatar.m_AvatarSkeletonPose, avatarLocal);
    const int32_t rootNode = avatar.m_HumanSkeletonIndexArray[0];
    const int32_t* reverse = avatar.m_HumanSkeletonReverseIndexArray.Get();
    if (rootNode >= 0 && rootNode < int32_t(avatarSkeleton.m_Count))
        avatarLocal.m_X[rootNode] = memory.m_AvatarX;
    // Each node reads its parent's global, so parents must come before their children in the node
    // order.
    for (uint32_t k = 0; k < avatarSkeleton.m_Count; ++k)
    {
        const int32_t parent = avatarSkeleton.m_Node[k].m_ParentId;
        const int32_t h = reverse[k];
        // Human node 0 is left out because the root was placed above. Nodes without a human
        // counterpart keep their local reference pose and follow their parent.
        if (int32_t(k) != rootNode && h > 0 && h < int32_t(humanSkeleton.m_Count))
        {
            avatarGlobal.m_X[k] = humanGlobal.m_X[h];
            // The local is taken against the avatar parent, which may be a node the human lacks.
            // Without rotation or scale, a parent at x = 2 and a human node at x = 5 give a local
            // x of 3.
            avatarLocal.m_X[k] = parent < 0 ? humanGlobal.m_X[h] : math::InverseCompose(avatarGlobal.m_X[parent], humanGlobal.m_X[h]);
        }
        else
            avatarGlobal.m_X[k] = parent < 0 || int32_t(k) == rootNode ? avatarLocal.m_X[k]
                                                                      : math::Compose(avatarGlobal.m_X[parent], avatarLocal.m_X[k]);
    }
}
}  // namespace orvane::animation
