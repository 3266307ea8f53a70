// The look-at solver: zero and excess weights, the head turned onto its target, and a target at
// the pivot.
#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <cmath>
#include <cstring>

#include "Runtime/AnimationEvaluation/BlobTransfer.h"
#include "Runtime/AnimationEvaluation/HumanLookAt.h"

using namespace orvane;
using namespace orvane::human;

namespace
{
// root ← hips ← spine ← chest ← neck ← head, 0.2 apart along +y, bent a little at every joint.
struct LookRig
{
    // Owns what the pointers below refer to, and outlives them by being declared first.
    memory::ChainedAllocator allocator{MemLabel::Test};
    Human* human = nullptr;
    skeleton::Skeleton* skeleton = nullptr;
    skeleton::SkeletonPose* local = nullptr;
    skeleton::SkeletonPose* global = nullptr;

    explicit LookRig(bool withChestAndNeck)
    {
        skeleton = skeleton::AllocSkeleton(6, 0, allocator);
        // A plain chain: node i hangs from node i - 1, which gives the root the parent -1.
        for (int i = 0; i < 6; ++i)
            skeleton->m_Node[i].m_ParentId = i - 1;
        local = skeleton::AllocXformPose(*skeleton, allocator);
        global = skeleton::AllocXformPose(*skeleton, allocator);
        for (int i = 1; i < 6; ++i)
        {
            // The bend grows along the chain, from 0.05 radians at the hips to 0.25 at the head,
            // about one shared axis.
            const Eigen::Quaterniond q(Eigen::AngleAxisd(0.05 * i, Eigen::Vector3d(1, 0.3, 0.2).normalized()));
            local->m_X[i] = {{0, 0.2f, 0, 0}, {float(q.x()), float(q.y()), float(q.z()), float(q.w())}, {1, 1, 1, 0}};
        }
        human = blob::NewBlobElements<Human>(&allocator, 1);
        human->m_Skeleton.Set(skeleton);
        human->m_SkeletonPose.Set(skeleton::AllocXformPose(*skeleton, allocator));
        // Required bones all start on the hips node and the optional ones absent. Spine and head
        // get their own nodes afterwards, so this loop has to run first.
        for (int b = 0; b < kHumanBoneCount; ++b)
            human->m_HumanBoneIndex[b] = IsRequiredHumanBone(b) ? 1 : -1;
        human->m_HumanBoneIndex[kSpine] = 2;
        human->m_HumanBoneIndex[kHead] = 5;
        // Without these two, nodes 3 and 4 are still links in the chain, but no bone maps to them
        // and the solver has to work across the gap.
        if (withChestAndNeck)
        {
            human->m_HumanBoneIndex[kChest] = 3;
            human->m_HumanBoneIndex[kNeck] = 4;
        }
        skeleton::LocalToGlobalXformPose(*skeleton, *local, *global);
    }
};

// Sets just the target and its four weights; the rest of the pose keeps its defaults.
HumanPose LookAt(float x, float y, float z, const math::float4& weights)
{
    HumanPose pose;
    pose.m_LookAtPosition = {x, y, z, 0};
    pose.m_LookAtWeight = weights;
    return pose;
}
}  // namespace

TEST(HumanLookAt, ZeroOrNegativeWeightsLeaveThePoseAndExcessWeightsActAsOne)
{
    // The second set has a different negative value in each component, so each one has to be
    // treated as zero.
    for (const math::float4& w : {math::float4{0, 0, 0, 0}, math::float4{-1, -2, -0.5f, -3}})
    {
        LookRig rig(true);
        const LookRig untouched(true);
        SolveLookAt(*rig.human, LookAt(1, 2, 3, w), *rig.local, *rig.global);
        EXPECT_EQ(std::memcmp(rig.local->m_X.Get(), untouched.local->m_X.Get(), 6 * sizeof(math::xform)), 0);
    }
    LookRig one(true), many(true);
    SolveLookAt(*one.human, LookAt(1, 2, 3, {1, 1, 1, 1}), *one.local, *one.global);
    // Each weight exceeds one by a different amount, and the result must still match all ones to
    // the byte.
    SolveLookAt(*many.human, LookAt(1, 2, 3, {4, 9, 1.5f, 2}), *many.local, *many.global);
    EXPECT_EQ(std::memcmp(one.local->m_X.Get(), many.local->m_X.Get(), 6 * sizeof(math::xform)), 0);
}

TEST(HumanLookAt, TheHeadTurnsItsForwardOntoTheTarget)
{
    for (bool withChestAndNeck : {false, true})
    {
        LookRig rig(withChestAndNeck);
        const Eigen::Vector3d target(0.7, 1.5, -0.9);
        // The second weight is just 0.5, yet with the third at 1 the head is expected to end up
        // fully on the target.
        SolveLookAt(*rig.human, LookAt(float(target.x()), float(target.y()), float(target.z()), {0, 0.5f, 1, 0}), *rig.local,
                    *rig.global);
        // Rebuilds global from the solved local pose before the head is read.
        skeleton::LocalToGlobalXformPose(*rig.skeleton, *rig.local, *rig.global);
        const math::xform& head = rig.global->m_X[5];
        const Eigen::Quaterniond q(head.q.w, head.q.x, head.q.y, head.q.z);
        // In this rig the head's forward is its local -y axis.
        const Eigen::Vector3d forward = q.normalized() * Eigen::Vector3d(0, -1, 0);
        // Measured from the head's solved position, since turning the bones below it moves the
        // head.
        const Eigen::Vector3d toTarget = (target - Eigen::Vector3d(head.t.x, head.t.y, head.t.z)).normalized();
        // A dot product within 1e-4 of one allows an error of about 0.014 radians, or 0.8 degrees.
        EXPECT_NEAR(forward.dot(toTarget), 1.0, 1e-4) << withChestAndNeck;
    }
}

TEST(HumanLookAt, ATargetAtThePivotGivesNoTurnAndNoNumberlessPose)
{
    LookRig rig(true);
    // Copied before the solve. With the target on the head itself the direction has zero length,
    // and normalizing it blindly would divide by zero.
    const math::float3 head = rig.global->m_X[5].t;
    SolveLookAt(*rig.human, LookAt(head.x, head.y, head.z, {1, 1, 1, 1}), *rig.local, *rig.global);
    for (int i = 0; i < 6; ++i)
    {
        const math::float4& q = rig.local->m_X[i].q;
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w)) << i;
    }
    const math::float3 p = rig.global->m_X[2].t;
    // All three points coincide, so there is no direction to aim along. Even at full weights the
    // result has to be the identity turn.
    const math::float4 none = AimBoneAtTarget(p, p, {0, 0, 0, 1}, {0, 1, 0, 0}, p, {1, 1, 1, 1});
    EXPECT_FLOAT_EQ(none.w, 1.0f);
    EXPECT_EQ(none.x, 0.0f);
}
