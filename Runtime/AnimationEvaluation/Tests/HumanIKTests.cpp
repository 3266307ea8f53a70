// The humanoid IK pass: zero and excess weights, position and rotation goals reached.
#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <cmath>
#include <cstring>

#include "Runtime/AnimationEvaluation/BlobTransfer.h"
#include "Runtime/AnimationEvaluation/HumanIK.h"

using namespace orvane;
using namespace orvane::human;

namespace
{
// root, hips, both legs (upper, lower, foot), spine, head, both arms (upper, lower, hand), the
// joints slightly bent.
struct IKRig
{
    // Owns the memory behind all the pointers below, and is declared first so that it goes last.
    memory::ChainedAllocator allocator{MemLabel::Test};
    Human* human = nullptr;
    skeleton::Skeleton* skeleton = nullptr;
    skeleton::SkeletonPose* local = nullptr;
    skeleton::SkeletonPose* global = nullptr;
    skeleton::SkeletonPose* scratch = nullptr;

    IKRig()
    {
        // Each parent comes before its children. Node 1 is the hips, 2 to 4 and 5 to 7 the legs, 8
        // the spine, 9 the head, 10 to 12 and 13 to 15 the arms.
        const int32_t parents[16] = {-1, 0, 1, 2, 3, 1, 5, 6, 1, 8, 8, 10, 11, 8, 13, 14};
        // Offsets from the parent. The 0.01 steps in z keep knees and elbows off a straight line:
        // the left foot sums to (-0.1, 0.1, 0), while its knee lies at z 0.01.
        const float t[16][3] = {{0, 0, 0},     {0, 1, 0},     {-0.1f, 0, 0}, {0, -0.45f, 0.01f}, {0, -0.45f, -0.01f}, {0.1f, 0, 0},
                                {0, -0.45f, 0.01f}, {0, -0.45f, -0.01f}, {0, 0.4f, 0}, {0, 0.3f, 0}, {-0.2f, 0.2f, 0},
                                {-0.3f, 0, -0.01f}, {-0.25f, 0, 0.01f}, {0.2f, 0.2f, 0}, {0.3f, 0, -0.01f}, {0.25f, 0, 0.01f}};
        skeleton = skeleton::AllocSkeleton(16, 0, allocator);
        local = skeleton::AllocXformPose(*skeleton, allocator);
        global = skeleton::AllocXformPose(*skeleton, allocator);
        scratch = skeleton::AllocXformPose(*skeleton, allocator);
        for (int i = 0; i < 16; ++i)
        {
            skeleton->m_Node[i].m_ParentId = parents[i];
            local->m_X[i].t = {t[i][0], t[i][1], t[i][2], 0};
        }
        human = blob::NewBlobElements<Human>(&allocator, 1);
        human->m_Skeleton.Set(skeleton);
        // This pose stays as allocated and does not take on the offsets set in local.
        human->m_SkeletonPose.Set(skeleton::AllocXformPose(*skeleton, allocator));
        const std::pair<int, int32_t> map[] = {{kHips, 1},          {kLeftUpperLeg, 2},  {kLeftLowerLeg, 3},  {kLeftFoot, 4},
                                               {kRightUpperLeg, 5}, {kRightLowerLeg, 6}, {kRightFoot, 7},     {kSpine, 8},
                                               {kHead, 9},          {kLeftUpperArm, 10}, {kLeftLowerArm, 11}, {kLeftHand, 12},
                                               {kRightUpperArm, 13}, {kRightLowerArm, 14}, {kRightHand, 15}};
        for (const auto& [bone, node] : map)
            human->m_HumanBoneIndex[bone] = node;
        human->m_ArmStretch = 0.0f;
        // The solver receives both poses, so global has to agree with local before a test starts.
        skeleton::LocalToGlobalXformPose(*skeleton, *local, *global);
    }
};
}  // namespace

TEST(HumanIK, ZeroWeightsLeaveThePoseAndExcessWeightsActAsOne)
{
    HumanPose pose;
    for (HumanGoal& g : pose.m_GoalArray)
        g.m_X.t = {0.3f, 0.5f, 0.2f, 0};
    IKRig rig;
    // Built by the same steps as rig, so its local pose can serve as the reference bytes for an
    // unchanged result.
    const IKRig untouched;
    SolveHumanIK(*rig.human, pose, *rig.local, *rig.global, *rig.scratch);
    // An exact byte comparison: a zero weight must leave the pose alone, not merely bring it back
    // within a tolerance.
    EXPECT_EQ(std::memcmp(rig.local->m_X.Get(), untouched.local->m_X.Get(), 16 * sizeof(math::xform)), 0);
    // Negative weights have to act as zero. The same rig can be used again because the check above
    // showed its local pose unchanged.
    for (HumanGoal& g : pose.m_GoalArray)
        g.m_WeightT = g.m_WeightR = g.m_HintWeightT = -2.0f;
    SolveHumanIK(*rig.human, pose, *rig.local, *rig.global, *rig.scratch);
    EXPECT_EQ(std::memcmp(rig.local->m_X.Get(), untouched.local->m_X.Get(), 16 * sizeof(math::xform)), 0);

    // Both copies inherit the -2 weights from the loop above, so the next loop sets all three
    // weights of each goal again.
    HumanPose one = pose, many = pose;
    for (int g = 0; g < kGoalCount; ++g)
    {
        one.m_GoalArray[g].m_WeightT = one.m_GoalArray[g].m_WeightR = 1.0f;
        many.m_GoalArray[g].m_WeightT = many.m_GoalArray[g].m_WeightR = 3.0f;
        // Hints are switched off on both sides, so the two poses differ in position and rotation
        // weights alone.
        one.m_GoalArray[g].m_HintWeightT = many.m_GoalArray[g].m_HintWeightT = 0.0f;
    }
    IKRig a, b;
    SolveHumanIK(*a.human, one, *a.local, *a.global, *a.scratch);
    SolveHumanIK(*b.human, many, *b.local, *b.global, *b.scratch);
    // Byte equality requires a weight of 3 to behave exactly like 1, with no overshoot past the
    // goal.
    EXPECT_EQ(std::memcmp(a.local->m_X.Get(), b.local->m_X.Get(), 16 * sizeof(math::xform)), 0);
}

TEST(HumanIK, ReachableGoalsAreReachedWithTheirRotations)
{
    IKRig rig;
    HumanPose pose;
    // In goal order: left foot, right foot, left hand, right hand. Each lies within its limb's
    // reach; the left hand's target is about 0.46 from the upper arm, whose two segments add up to
    // about 0.55.
    const Eigen::Vector3d targets[4] = {{-0.15, 0.25, 0.2}, {0.2, 0.3, 0.1}, {-0.45, 1.3, 0.25}, {0.4, 1.7, 0.2}};
    // The axis is normalized because Eigen's AngleAxis expects a unit axis.
    const Eigen::Quaterniond rotation(Eigen::AngleAxisd(0.6, Eigen::Vector3d(0.2, 1, 0.3).normalized()));
    for (int g = 0; g < kGoalCount; ++g)
    {
        pose.m_GoalArray[g].m_X.t = {float(targets[g].x()), float(targets[g].y()), float(targets[g].z()), 0};
        pose.m_GoalArray[g].m_X.q = {float(rotation.x()), float(rotation.y()), float(rotation.z()), float(rotation.w())};
        pose.m_GoalArray[g].m_WeightT = 1.0f;
        pose.m_GoalArray[g].m_WeightR = 1.0f;
    }
    SolveHumanIK(*rig.human, pose, *rig.local, *rig.global, *rig.scratch);
    // Global is computed again from local, so the checks see where the solved local pose really
    // puts the limbs.
    skeleton::LocalToGlobalXformPose(*rig.skeleton, *rig.local, *rig.global);
    // The nodes of the feet and hands, in the same order as the targets.
    const int32_t ends[4] = {4, 7, 12, 15};
    for (int g = 0; g < kGoalCount; ++g)
    {
        const math::xform& e = rig.global->m_X[ends[g]];
        EXPECT_LT((Eigen::Vector3d(e.t.x, e.t.y, e.t.z) - targets[g]).norm(), 2e-3) << g;
        // Eigen's constructor takes w first, while the pose stores it last.
        const Eigen::Quaterniond q(e.q.w, e.q.x, e.q.y, e.q.z);
        // The absolute dot product is 1 for equal rotations, whichever sign the quaternion came
        // out with.
        EXPECT_NEAR(std::fabs(q.normalized().dot(rotation)), 1.0, 1e-5) << g;
    }
}
