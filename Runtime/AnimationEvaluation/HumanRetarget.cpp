/*
 * Converts between muscle values and bone rotations through one table, kBoneMuscles, which gives
 * the muscle behind each axis of a bone. Toward the skeleton, the muscles of absent bones are
 * moved first, then written as rotations over the default pose, and the Hips are placed from the
 * resulting body transform before translation offsets and the root go in. The twist functions work
 * on the local pose afterwards: they record the child's rotation, change the parent and let the
 * child absorb the difference. Global and scratch poses serve as work space whose chains are
 * rebuilt from the local pose when needed, so their contents are not a finished result.
 */
#include "Runtime/AnimationEvaluation/HumanRetarget.h"

#include <cmath>
#include <cstring>

#include "Runtime/AnimationEvaluation/BoneMath.h"
#include "Runtime/AnimationEvaluation/HumanBody.h"
#include "Runtime/AnimationEvaluation/HumanNames.h"
#include "Runtime/AnimationEvaluation/HumanPoseOps.h"

namespace orvane::human
{
using namespace bone;

namespace
{
// Body muscle of each bone's x (twist), y and z axis value; −1: none.
constexpr int8_t kBoneMuscles[kHumanBoneCount][3] = {
    {-1, -1, -1}, {23, 22, 21}, {31, 30, 29}, {25, -1, 24}, {33, -1, 32}, {-1, 27, 26}, {-1, 35, 34},
    {2, 1, 0},    {5, 4, 3},    {8, 7, 6},    {11, 10, 9},  {14, 13, 12}, {-1, 38, 37}, {-1, 47, 46},
    {41, 40, 39}, {50, 49, 48}, {43, -1, 42}, {52, -1, 51}, {-1, 45, 44}, {-1, 54, 53}, {-1, -1, 28},
    {-1, -1, 36}, {-1, 16, 15}, {-1, 18, 17}, {-1, 20, 19},
};

// The anchor bone of each translation degree of freedom.
constexpr int kTDoFAnchor[kTDoFCount] = {kHips, kSpine, kChest, kUpperChest, kHips, kHips, kUpperChest, kUpperChest};

// An axis without a muscle reads as 0, which keeps the bone at its zero position about that axis.
float Muscle(const float* m, int index) { return index < 0 ? 0.0f : m[index]; }

// The finger muscles of phalange p of a finger at muscle base b: x none, y the spread (proximal
// only), z the phalange's stretch.
float3 PhalangeValues(const float* m, int base, int p)
{
    // Entry 1 of a finger is its spread, so the stretches sit at 0, 2 and 3. The intermediate
    // phalange of the finger at base 4 reads m[6].
    constexpr int kStretch[3] = {0, 2, 3};
    return {0.0f, p == 0 ? m[base + 1] : 0.0f, m[base + kStretch[p]], 0.0f};
}

void Move(float* m, int to, int from, float factor)
{
    // Adds to what the receiver already has. The source is cleared entirely even when the factor
    // is below 1, so the rest of it is dropped.
    m[to] += factor * m[from];
    m[from] = 0.0f;
}

bool Absent(const Human& human, int bone) { return human.m_HumanBoneIndex[bone] < 0; }

// What AxesToRotation makes of the values (0, 0, 0).
float4 ZeroMuscleRotation(const skeleton::Skeleton& s, int32_t node)
{
    const int32_t axes = s.m_Node[node].m_AxesId;
    if (axes < 0)
        return {0.0f, 0.0f, 0.0f, 1.0f};
    // With all three values at 0 the rotation between the two axis frames vanishes, leaving the
    // pre-rotation times the inverse post-rotation.
    return Normalize(QMul(s.m_AxesArray[axes].m_PreQ, QConj(s.m_AxesArray[axes].m_PostQ)));
}

void SetIdentityRotation(skeleton::SkeletonPose& pose, int32_t node)
{
    if (node >= 0)
        pose.m_X[node].q = {0.0f, 0.0f, 0.0f, 1.0f};
}

// After the rotation of a node A moved (old rotation kept for the alignment), its child E
// regains the rotation K under A's parent: E's local rotation absorbs the change.
void RestoreChildRotation(const skeleton::Skeleton& s, skeleton::SkeletonPose& local, skeleton::SkeletonPose& scratch,
                          int32_t a, int32_t e, const float4& old, const float4& k)
{
    // The alignment comes first because it still changes a's rotation; the chain below must see
    // the final one. It also expects scratch to hold the identity rotation at a's parent, as
    // RotationUnderParent left it, since k is measured in that space.
    skeleton::AlignBoneAxis(s, old, local.m_X[a].q, a);
    skeleton::LocalToGlobalRotationChain(s, local, scratch, e, a);
    // With the wanted rotation put in by hand, the conversion back to local yields the rotation e
    // needs under its already updated parent.
    scratch.m_X[e].q = k;
    skeleton::GlobalToLocalRotationChain(s, scratch, local, e, e);
}

// The rotation of node e relative to a's parent, with scratch holding the chain a..e.
float4 RotationUnderParent(const skeleton::Skeleton& s, const skeleton::SkeletonPose& local, skeleton::SkeletonPose& scratch,
                           int32_t a, int32_t e)
{
    // An identity rotation at the parent makes the chain's results relative to it. This overwrites
    // the scratch pose, so a global pose still in use must not be passed. A node without a parent
    // needs no such start.
    SetIdentityRotation(scratch, s.m_Node[a].m_ParentId);
    skeleton::LocalToGlobalRotationChain(s, local, scratch, e, a);
    return scratch.m_X[e].q;
}
}  // namespace

void RedistributeMissingBoneMuscles(const Human& human, HumanPose& pose)
{
    float* m = pose.m_DoFArray;
    if (Absent(human, kNeck))
        for (int i = 0; i < 3; ++i)
            Move(m, 12 + i, 9 + i, 1.0f);
    // This has to run before the Chest step, so that the Spine also gets this share when both
    // bones are absent. With Chest 0.4 and UpperChest 0.6 the Chest's value becomes 0.7, and all
    // of that goes on to the Spine.
    if (Absent(human, kUpperChest))
        for (int i = 0; i < 3; ++i)
            Move(m, 3 + i, 6 + i, 0.5f);
    if (Absent(human, kChest))
        for (int i = 0; i < 3; ++i)
            Move(m, i, 3 + i, 1.0f);
    if (Absent(human, kLeftShoulder))
    {
        // The shoulder's z and y muscles go to the same axes of the upper arm at reduced strength:
        // 0.8 in muscle 37 adds 0.12 to muscle 39.
        Move(m, 39, 37, 0.15f);
        Move(m, 40, 38, 0.28125f);
    }
    if (Absent(human, kRightShoulder))
    {
        Move(m, 48, 46, 0.15f);
        Move(m, 49, 47, 0.28125f);
    }
}

void BoneMusclesToRotation(const Human& human, const HumanPose& pose, skeleton::SkeletonPose& local, int bone)
{
    const int32_t node = human.m_HumanBoneIndex[bone];
    if (node < 0)
        return;
    const int8_t* muscles = kBoneMuscles[bone];
    const float3 v{Muscle(pose.m_DoFArray, muscles[0]), Muscle(pose.m_DoFArray, muscles[1]),
                   Muscle(pose.m_DoFArray, muscles[2]), 0.0f};
    skeleton::AxesToRotation(*human.m_Skeleton, local, v, node);
}

void FingerMusclesToBones(const Hand& hand, const skeleton::Skeleton& skeleton, const HandPose& pose,
                          skeleton::SkeletonPose& local)
{
    for (int f = 0; f < kFingerCount; ++f)
        for (int p = 0; p < kPhalangeCount; ++p)
        {
            // Bones are stored three to a finger, muscles four to a finger: finger 2, phalange 1
            // is bone entry 7 and reads stretch value 8 + 2 = 10.
            const int32_t node = hand.m_HandBoneIndex[3 * f + p];
            if (node >= 0)
                skeleton::AxesToRotation(skeleton, local, PhalangeValues(pose.m_DoFArray, 4 * f, p), node);
        }
}

void HumanMusclesToBones(const Human& human, const HumanPose& pose, skeleton::SkeletonPose& local)
{
    // Starts after the Hips, whose table row has no muscles; including them would overwrite their
    // rotation with the zero position.
    for (int b = 1; b < kHumanBoneCount; ++b)
        BoneMusclesToRotation(human, pose, local, b);
    if (human.m_HasLeftHand && !human.m_LeftHand.IsNull())
        FingerMusclesToBones(*human.m_LeftHand, *human.m_Skeleton, pose.m_LeftHandPose, local);
    if (human.m_HasRightHand && !human.m_RightHand.IsNull())
        FingerMusclesToBones(*human.m_RightHand, *human.m_Skeleton, pose.m_RightHandPose, local);
}

void HumanBonesToMuscles(const Human& human, const skeleton::SkeletonPose& local, HumanPose& pose)
{
    const skeleton::Skeleton& s = *human.m_Skeleton;
    for (int b = 1; b < kHumanBoneCount; ++b)
    {
        const int32_t node = human.m_HumanBoneIndex[b];
        if (node < 0)
            continue;
        const float3 v = skeleton::RotationToAxes(s, local, node);
        const float values[3] = {v.x, v.y, v.z};
        // Rotation about an axis without a muscle has nowhere to go and is lost. Muscles of absent
        // bones are not written, so the caller must have given them a value.
        for (int i = 0; i < 3; ++i)
            if (kBoneMuscles[b][i] >= 0)
                pose.m_DoFArray[kBoneMuscles[b][i]] = values[i];
    }
    const Hand* hands[2] = {human.m_HasLeftHand ? human.m_LeftHand.Get() : nullptr,
                            human.m_HasRightHand ? human.m_RightHand.Get() : nullptr};
    HandPose* handPoses[2] = {&pose.m_LeftHandPose, &pose.m_RightHandPose};
    for (int h = 0; h < 2; ++h)
        for (int f = 0; hands[h] != nullptr && f < kFingerCount; ++f)
            for (int p = 0; p < kPhalangeCount; ++p)
            {
                const int32_t node = hands[h]->m_HandBoneIndex[3 * f + p];
                if (node < 0)
                    continue;
                const float3 v = skeleton::RotationToAxes(s, local, node);
                constexpr int kStretch[3] = {0, 2, 3};
                float* m = handPoses[h]->m_DoFArray + 4 * f;
                // Spread is taken from the proximal phalange alone; reading it from the others too
                // would overwrite it with their sideways rotation.
                if (p == 0)
                    m[1] = v.y;
                m[kStretch[p]] = v.z;
            }
}

void ApplyTranslationDoFs(const Human& human, const HumanPose& work, skeleton::SkeletonPose& local,
                          skeleton::SkeletonPose& global)
{
    const skeleton::Skeleton& s = *human.m_Skeleton;
    for (int i = 0; i < kTDoFCount; ++i)
    {
        const int32_t a = human.m_HumanBoneIndex[TDoFBoneIndex(i)];
        const int32_t b = human.m_HumanBoneIndex[kTDoFAnchor[i]];
        // The offset is skipped when either end is absent, so without an UpperChest the Neck and
        // both shoulders get none.
        if (a < 0 || b < 0)
            continue;
        const int32_t parent = s.m_Node[b].m_ParentId;
        // Starts the chain from an identity above the anchor, which cancels out again on the way
        // back to local. The entry no longer holds a true global transform after this.
        if (parent >= 0)
            global.m_X[parent] = math::xform();
        skeleton::LocalToGlobalChain(s, local, global, a, b);
        const int32_t axes = s.m_Node[b].m_AxesId;
        const float4 post = axes < 0 ? float4{0, 0, 0, 1} : s.m_AxesArray[axes].m_PostQ;
        // The offset is given in the anchor's axis frame, its rotation followed by its
        // post-rotation, and scaled by the human scale: 0.1 at scale 0.9 moves the bone by 0.09
        // before the anchor's own scale.
        const float4 f = Normalize(QMul(global.m_X[b].q, post));
        const float3 e = Mul(global.m_X[b].s, Scale(work.m_TDoFArray[i], human.m_Scale));
        global.m_X[a].t = Add(global.m_X[a].t, Rotate(f, e));
        skeleton::GlobalToLocalChain(s, global, local, a, a);
    }
}

void HumanPoseToSkeleton(const Human& human, const HumanPose& pose, const HumanPose* second, const math::xform& x,
                         HumanPose& work, skeleton::SkeletonPose& local, skeleton::SkeletonPose& global)
{
    const skeleton::Skeleton& s = *human.m_Skeleton;
    const float scale = human.m_Scale;
    // The whole record first: the goals' weights and hints and the look-at values, which the
    // pose copy leaves alone, go to the IK pass with the pose.
    work = pose;
    HumanPoseCopy(work, pose, 0);
    // The scale applies to the pose's own translation before x places it, so x stays in the
    // skeleton's units.
    work.m_RootX.t = Scale(work.m_RootX.t, scale);
    work.m_RootX = math::Compose(x, work.m_RootX);
    for (int g = 0; g < kGoalCount; ++g)
    {
        // The second pose, if given, supplies the goal transforms, while weights and hints remain
        // those of the first.
        math::xform goal = (second != nullptr ? second : &pose)->m_GoalArray[g].m_X;
        goal.t = Scale(goal.t, scale);
        goal = math::Compose(x, goal);
        if (g < 2)
        {
            const int32_t foot = human.m_HumanBoneIndex[g == 0 ? kLeftFoot : kRightFoot];
            const int32_t axes = s.m_Node[foot].m_AxesId;
            const float length = axes < 0 ? 0.0f : s.m_AxesArray[axes].m_Length;
            // Shifts a foot goal along its own negative x axis by the bone length: at length 0.1
            // and scale 1 it moves back by 0.1. Hand goals stay where they are.
            goal.t = Add(goal.t, Rotate(goal.q, Mul(goal.s, float3{-length, 0.0f, 0.0f, 0.0f})));
        }
        work.m_GoalArray[g].m_X = goal;
    }
    // Gives every node its default translation and scale, and a rotation to those that no muscle
    // drives.
    skeleton::CopyXformPose(*human.m_SkeletonPose, local);
    RedistributeMissingBoneMuscles(human, work);
    HumanMusclesToBones(human, work, local);
    skeleton::LocalToGlobalXformPose(s, local, global);
    // The body transform depends on all the rotations just written, so it can be measured only
    // now, with the Hips still in their default place.
    const math::xform body = HumanBodyTransform(human, global);
    const int32_t hips = human.m_HumanBoneIndex[kHips];
    const float4 inverse = QConj(body.q);
    // Expresses the Hips relative to the body transform. Both are read in the same space, so the
    // default placement of node 0 drops out, and for Hips directly below node 0 the body lands on
    // the root set at the end.
    local.m_X[hips].t = Rotate(inverse, Sub(global.m_X[hips].t, body.t));
    local.m_X[hips].q = QMul(inverse, global.m_X[hips].q);
    local.m_X[hips].s = global.m_X[hips].s;
    if (second != nullptr)
    {
        // The Hips were placed with the first pose's muscles; now the second pose's replace them.
        // Flag 1 keeps the placed root and goals, and the muscles must be redistributed again
        // because the copy brings them in raw.
        HumanPoseCopy(work, *second, 1);
        RedistributeMissingBoneMuscles(human, work);
        HumanMusclesToBones(human, work, local);
    }
    // Comes after the final rotations, since the offsets are turned by the anchors' rotations. The
    // offsets are the second pose's when there is one.
    if (human.m_HasTDoF)
        ApplyTranslationDoFs(human, work, local, global);
    local.m_X[0] = work.m_RootX;
}

void SkeletonToHumanPose(const Human& human, const skeleton::SkeletonPose& local, const skeleton::SkeletonPose& global,
                         HumanPose& pose)
{
    // Clears muscles of absent bones, which the reading below would otherwise leave at old values.
    ResetHumanPose(pose);
    pose.m_RootX = HumanBodyTransform(human, global);
    HumanBonesToMuscles(human, local, pose);
}

void DistributeBoneTwist(const Human& human, skeleton::SkeletonPose& local, skeleton::SkeletonPose& scratch, int a, int b,
                         float keep)
{
    const skeleton::Skeleton& s = *human.m_Skeleton;
    const int32_t na = human.m_HumanBoneIndex[a], nb = human.m_HumanBoneIndex[b];
    // Must be taken before the bone changes, as it is the rotation the child has to end up with.
    // It also prepares the scratch pose for RestoreChildRotation.
    const float4 k = RotationUnderParent(s, local, scratch, na, nb);
    const float4 old = local.m_X[na].q;
    float3 v = skeleton::RotationToAxes(s, local, na);
    // Shrinks the twist and leaves both swings: with keep 0.5 a twist value of 0.8 becomes 0.4 and
    // the child picks up the other part. A keep of 1 leaves the twist whole.
    v.x *= keep;
    skeleton::AxesToRotation(s, local, v, na);
    RestoreChildRotation(s, local, scratch, na, nb, old, k);
}

void DistributeLimbTwists(const Human& human, skeleton::SkeletonPose& local, skeleton::SkeletonPose& scratch)
{
    const struct
    {
        int a, b;
        float keep;
    } pairs[8] = {
        {kLeftLowerArm, kLeftHand, human.m_ForeArmTwist},       {kLeftUpperArm, kLeftLowerArm, human.m_ArmTwist},
        {kRightLowerArm, kRightHand, human.m_ForeArmTwist},     {kRightUpperArm, kRightLowerArm, human.m_ArmTwist},
        {kLeftLowerLeg, kLeftFoot, human.m_LegTwist},           {kLeftUpperLeg, kLeftLowerLeg, human.m_UpperLegTwist},
        {kRightLowerLeg, kRightFoot, human.m_LegTwist},         {kRightUpperLeg, kRightLowerLeg, human.m_UpperLegTwist},
    };
    // The outer joint of a limb comes before the inner one. The other way round, twist handed from
    // the upper arm to the lower arm would be split again and partly reach the hand.
    for (const auto& p : pairs)
        DistributeBoneTwist(human, local, scratch, p.a, p.b, p.keep);
}

void TransferEndTwist(const Human& human, skeleton::SkeletonPose& local, skeleton::SkeletonPose& scratch, int middle,
                      int end, float thresholdDegrees)
{
    const skeleton::Skeleton& s = *human.m_Skeleton;
    const int32_t m = human.m_HumanBoneIndex[middle], e = human.m_HumanBoneIndex[end];
    // Without axes the middle bone has no bone axis to keep: turning it would move the end bone.
    if (s.m_Node[m].m_AxesId < 0)
        return;
    const float4 k = RotationUnderParent(s, local, scratch, m, e);
    const float4 old = local.m_X[m].q;
    const int32_t axes = s.m_Node[e].m_AxesId;
    const float4 pre = axes < 0 ? float4{0, 0, 0, 1} : s.m_AxesArray[axes].m_PreQ;
    const float4 post = axes < 0 ? float4{0, 0, 0, 1} : s.m_AxesArray[axes].m_PostQ;
    // Undoes the axis frames, so that an end bone at zero muscles gives the identity and x holds
    // the twist.
    const float4 r = Normalize(QMul(QMul(QConj(pre), local.m_X[e].q), post));
    // Keeps the division finite near a half turn. The sign of a tiny w is lost, which does not
    // matter as only the size of the angle is compared.
    const float d = std::fabs(r.w) < 1e-6f ? 1e-6f : r.w;
    // Twist about x in degrees: x = 0.2588 with w = 0.9659 gives 2·atan(0.268), about 30.
    const float angle = 2.0f * std::atan(r.x / d) * 57.29578f;
    if (std::fabs(angle) < thresholdDegrees)
        return;
    // Both bones go to their zero position to find where the end bone would point without any
    // muscle; the local pose has not been touched up to here.
    local.m_X[m].q = ZeroMuscleRotation(s, m);
    local.m_X[e].q = ZeroMuscleRotation(s, e);
    skeleton::LocalToGlobalRotationChain(s, local, scratch, e, m);
    // Turns the middle bone by whatever carries that zero position onto k, so the end bone would
    // reach k with no twist of its own. RestoreChildRotation then realigns the middle bone with
    // its old direction and leaves the remaining difference to the end bone.
    local.m_X[m].q = Normalize(QMul(QMul(k, QConj(scratch.m_X[e].q)), local.m_X[m].q));
    RestoreChildRotation(s, local, scratch, m, e, old, k);
}
}  // namespace orvane::human
