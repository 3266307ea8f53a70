#pragma once
// A humanoid test rig in a T pose: node 0 the root, the 25 body bones and both hands' 15
// phalanges, every bone with axes whose bone axis (x after m_PostQ) points at its child and whose
// zero-muscle rotation is the T pose (m_PreQ = m_PostQ, identity local rotations). Left limbs use
// axes type 1, right limbs type 2 with flipped signs, the trunk, head and fingers type 0; limits
// are asymmetric. The variant without Chest, UpperChest, Neck and eyes leaves those bones out
// (their children hang from the nearest present ancestor at the same place). FixturePose is the
// muscle pose with look-at target and foot goals that the golden run and the benchmark evaluate.
#include <Eigen/Geometry>
#include <cmath>
#include <vector>

#include "Runtime/AnimationEvaluation/BlobTransfer.h"
#include "Runtime/AnimationEvaluation/Human.h"
#include "Runtime/AnimationEvaluation/HumanIK.h"
#include "Runtime/AnimationEvaluation/HumanPose.h"
#include "Runtime/AnimationEvaluation/HumanRetarget.h"

namespace humanoid_rig
{
using namespace orvane;
using namespace orvane::human;

struct RigBone
{
    int bone;          // human bone, or 100 + 15h + i for phalange i of hand h (0 left)
    int parent;        // index into the bone list, −1 for the root
    float x, y, z;     // T-pose global position (left is −x, the face looks along +z)
    float ax, ay, az;  // bone axis when the bone has no child in the list to aim at
};

inline std::vector<RigBone> RigBones()
{
    std::vector<RigBone> b;
    auto add = [&b](int bone, int parent, float x, float y, float z, float ax = 0, float ay = 0, float az = 0) {
        b.push_back({bone, parent, x, y, z, ax, ay, az});
        return static_cast<int>(b.size()) - 1;
    };
    const int root = add(-1, -1, 0, 0, 0);
    const int hips = add(kHips, root, 0, 1.0f, 0);
    for (int side = 0; side < 2; ++side)
    {
        const float s = side == 0 ? -1.0f : 1.0f;
        const int upper = add(side == 0 ? kLeftUpperLeg : kRightUpperLeg, hips, 0.1f * s, 0.95f, 0);
        const int lower = add(side == 0 ? kLeftLowerLeg : kRightLowerLeg, upper, 0.1f * s, 0.52f, 0.015f);
        const int foot = add(side == 0 ? kLeftFoot : kRightFoot, lower, 0.1f * s, 0.08f, 0);
        add(side == 0 ? kLeftToes : kRightToes, foot, 0.1f * s, 0.0f, 0.13f, 0, 0, 1);
    }
    const int spine = add(kSpine, hips, 0, 1.1f, 0);
    const int chest = add(kChest, spine, 0, 1.24f, 0.01f);
    const int upperChest = add(kUpperChest, chest, 0, 1.37f, 0);
    const int neck = add(kNeck, upperChest, 0, 1.5f, -0.01f);
    const int head = add(kHead, neck, 0, 1.6f, 0, 0, 1, 0);
    add(kLeftEye, head, -0.032f, 1.68f, 0.08f, 0, 0, 1);
    add(kRightEye, head, 0.032f, 1.68f, 0.08f, 0, 0, 1);
    add(kJaw, head, 0, 1.58f, 0.04f, 0, -0.3f, 1);
    for (int side = 0; side < 2; ++side)
    {
        const float s = side == 0 ? -1.0f : 1.0f;
        const int shoulder = add(side == 0 ? kLeftShoulder : kRightShoulder, upperChest, 0.04f * s, 1.45f, 0);
        const int upper = add(side == 0 ? kLeftUpperArm : kRightUpperArm, shoulder, 0.17f * s, 1.45f, 0);
        const int lower = add(side == 0 ? kLeftLowerArm : kRightLowerArm, upper, 0.45f * s, 1.45f, -0.015f);
        const int hand = add(side == 0 ? kLeftHand : kRightHand, lower, 0.7f * s, 1.45f, 0);
        for (int f = 0; f < 5; ++f)
        {
            const float z = f == 0 ? 0.04f : 0.03f - 0.015f * f;
            const float x0 = f == 0 ? 0.73f : 0.79f;
            int parent = hand;
            for (int p = 0; p < 3; ++p)
                parent = add(100 + 15 * side + 3 * f + p, parent, (x0 + 0.03f * p) * s, f == 0 ? 1.43f : 1.45f,
                             z + (f == 0 ? 0.02f * p : 0.0f), s, 0, 0);
        }
    }
    return b;
}

inline bool IsLeftOrRightLimb(int bone, bool left)
{
    const int leftBones[] = {kLeftUpperLeg, kLeftLowerLeg, kLeftFoot, kLeftToes, kLeftShoulder, kLeftUpperArm, kLeftLowerArm, kLeftHand};
    const int rightBones[] = {kRightUpperLeg, kRightLowerLeg, kRightFoot, kRightToes, kRightShoulder, kRightUpperArm, kRightLowerArm, kRightHand};
    for (int i = 0; i < 8; ++i)
        if (bone == (left ? leftBones[i] : rightBones[i]))
            return true;
    return false;
}

struct HumanoidRig
{
    memory::ChainedAllocator allocator{MemLabel::Test, 1 << 16};
    Human* human = nullptr;
    skeleton::Skeleton* skeleton = nullptr;
    skeleton::SkeletonPose* local = nullptr;
    skeleton::SkeletonPose* global = nullptr;
    skeleton::SkeletonPose* scratch = nullptr;
    std::vector<Eigen::Vector3d> tPose;  // global positions of the nodes in the T pose
    int nodeOfBone[kHumanBoneCount];

    explicit HumanoidRig(bool reduced = false)
    {
        std::vector<RigBone> all = RigBones();
        auto dropped = [reduced](int bone) {
            return reduced && (bone == kChest || bone == kUpperChest || bone == kNeck || bone == kLeftEye || bone == kRightEye);
        };
        std::vector<int> node(all.size(), -1);
        std::vector<int> kept;
        for (size_t i = 0; i < all.size(); ++i)
            if (!dropped(all[i].bone))
            {
                node[i] = static_cast<int>(kept.size());
                kept.push_back(static_cast<int>(i));
            }
        const uint32_t count = static_cast<uint32_t>(kept.size());
        skeleton = skeleton::AllocSkeleton(count, count - 1, allocator);
        human = blob::NewBlobElements<Human>(&allocator, 1);
        human->m_Skeleton.Set(skeleton);
        skeleton::SkeletonPose* defaults = skeleton::AllocXformPose(*skeleton, allocator);
        human->m_SkeletonPose.Set(defaults);
        human->m_LeftHand.Set(blob::NewBlobElements<Hand>(&allocator, 1));
        human->m_RightHand.Set(blob::NewBlobElements<Hand>(&allocator, 1));
        human->m_HasLeftHand = human->m_HasRightHand = true;
        for (int& n : nodeOfBone)
            n = -1;
        for (uint32_t n = 0; n < count; ++n)
        {
            const RigBone& r = all[kept[n]];
            int parent = r.parent;
            while (parent >= 0 && node[parent] < 0)
                parent = all[parent].parent;
            const Eigen::Vector3d at(r.x, r.y, r.z);
            tPose.push_back(at);
            skeleton->m_Node[n].m_ParentId = parent < 0 ? -1 : node[parent];
            skeleton->m_ID[n] = 1000u + n;
            const Eigen::Vector3d from = parent < 0 ? Eigen::Vector3d::Zero() : Eigen::Vector3d(all[parent].x, all[parent].y, all[parent].z);
            const Eigen::Vector3d offset = at - from;
            defaults->m_X[n].t = {float(offset.x()), float(offset.y()), float(offset.z()), 0};
            if (r.bone >= 100)
                (r.bone < 115 ? *human->m_LeftHand : *human->m_RightHand).m_HandBoneIndex[(r.bone - 100) % 15] = int32_t(n);
            else if (r.bone >= 0)
            {
                human->m_HumanBoneIndex[r.bone] = int32_t(n);
                nodeOfBone[r.bone] = int(n);
            }
            if (n == 0)
                continue;
            // The bone axis: toward the first kept child, else the listed direction.
            Eigen::Vector3d axis(r.ax, r.ay, r.az);
            double length = 0.05;
            for (size_t c = kept[n] + 1; c < all.size(); ++c)
            {
                int p = all[c].parent;
                while (p >= 0 && node[p] < 0)
                    p = all[p].parent;
                if (p == kept[n] && node[c] >= 0)
                {
                    axis = Eigen::Vector3d(all[c].x, all[c].y, all[c].z) - at;
                    length = axis.norm();
                    break;
                }
            }
            const Eigen::Quaterniond post = Eigen::Quaterniond::FromTwoVectors(Eigen::Vector3d::UnitX(), axis.normalized());
            skeleton->m_Node[n].m_AxesId = int32_t(n - 1);
            skeleton::Axes& a = skeleton->m_AxesArray[n - 1];
            a.m_PostQ = {float(post.x()), float(post.y()), float(post.z()), float(post.w())};
            a.m_PreQ = a.m_PostQ;
            a.m_Length = float(length);
            const bool left = IsLeftOrRightLimb(r.bone, true), right = IsLeftOrRightLimb(r.bone, false);
            a.m_Type = left ? 1 : (right ? 2 : 0);
            a.m_Sgn = right ? math::float3{1, -1, -1, 0} : math::float3{1, 1, 1, 0};
            a.m_Limit.m_Min = {-0.7f, -0.9f, -1.1f, 0};
            a.m_Limit.m_Max = {0.8f, 1.0f, 1.3f, 0};
        }
        local = skeleton::AllocXformPose(*skeleton, allocator);
        global = skeleton::AllocXformPose(*skeleton, allocator);
        scratch = skeleton::AllocXformPose(*skeleton, allocator);
        skeleton::CopyXformPose(*defaults, *local);
        skeleton::LocalToGlobalXformPose(*skeleton, *local, *global);
    }
    int Node(int bone) const { return nodeOfBone[bone]; }
    uint32_t Count() const { return skeleton->m_Count; }
};
// A walking-like muscle pose with open hands, its look-at target ahead and to the left and both
// feet planted on goals.
inline HumanPose FixturePose()
{
    HumanPose pose;
    for (int i = 0; i < kMuscleCount; ++i)
        pose.m_DoFArray[i] = 0.45f * std::sin(1.7f * float(i) + 0.3f);
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = 0.3f * std::cos(0.9f * float(i));
        pose.m_RightHandPose.m_DoFArray[i] = -0.25f * std::sin(1.3f * float(i) + 0.5f);
    }
    pose.m_RootX.t = {0.05f, 1.02f, 0.1f, 0};
    const Eigen::Quaterniond root(Eigen::AngleAxisd(0.2, Eigen::Vector3d(0.1, 1, 0).normalized()));
    pose.m_RootX.q = {float(root.x()), float(root.y()), float(root.z()), float(root.w())};
    pose.m_LookAtPosition = {-0.6f, 1.5f, 1.2f, 0};
    pose.m_LookAtWeight = {0.5f, 0.4f, 0.8f, 1.0f};
    const float feet[2][3] = {{-0.16f, 0.2f, 0.18f}, {0.14f, 0.22f, -0.05f}};
    for (int g = 0; g < 2; ++g)
    {
        HumanGoal& goal = pose.m_GoalArray[g];
        goal.m_X.t = {feet[g][0], feet[g][1], feet[g][2], 0};
        const Eigen::Quaterniond q(Eigen::AngleAxisd(g == 0 ? 0.3 : -0.2, Eigen::Vector3d(0.2, 1, 0.1).normalized()));
        goal.m_X.q = {float(q.x()), float(q.y()), float(q.z()), float(q.w())};
        goal.m_WeightT = 1.0f;
        goal.m_WeightR = 0.7f;
    }
    return pose;
}


// One evaluation as the animator runs it: the pose placed on the skeleton, the IK pass (look-at,
// goals), the limb twists spread, the global pose brought up to date.
inline void RunRetargetAndIK(const Human& human, const HumanPose& pose, HumanPose& work, skeleton::SkeletonPose& local,
                             skeleton::SkeletonPose& global, skeleton::SkeletonPose& scratch)
{
    const skeleton::Skeleton& s = *human.m_Skeleton;
    HumanPoseToSkeleton(human, pose, nullptr, math::xform(), work, local, global);
    skeleton::LocalToGlobalXformPose(s, local, global);
    SolveHumanIK(human, work, local, global, scratch);
    DistributeLimbTwists(human, local, scratch);
    skeleton::LocalToGlobalXformPose(s, local, global);
}
inline void RunRetargetAndIK(HumanoidRig& rig, const HumanPose& pose, HumanPose& work)
{
    RunRetargetAndIK(*rig.human, pose, work, *rig.local, *rig.global, *rig.scratch);
}
}  // namespace humanoid_rig
