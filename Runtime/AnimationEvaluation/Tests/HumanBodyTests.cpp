// The body frame of a humanoid pose: mass points with absent bones, the body rotation, the body
// transform and the goals' default hints, against plain double-precision references.
#include <gtest/gtest.h>

#include <Eigen/Geometry>

#include "Runtime/AnimationEvaluation/BlobTransfer.h"
#include "Runtime/AnimationEvaluation/HumanBody.h"

using namespace orvane;
using namespace orvane::human;

namespace
{
// A T-posed body, one node per human bone (node b + 1 for bone b, node 0 the root), global
// positions only.
struct TPose
{
    // Declared first, so it is destroyed last among the members. The raw pointers below point into
    // its memory and are not freed separately.
    memory::ChainedAllocator allocator{MemLabel::Test};
    Human* human = nullptr;
    skeleton::Skeleton* skeleton = nullptr;
    skeleton::SkeletonPose* global = nullptr;

    TPose()
    {
        human = blob::NewBlobElements<Human>(&allocator, 1);
        skeleton = skeleton::AllocSkeleton(kHumanBoneCount + 1, 0, allocator);
        global = skeleton::AllocXformPose(*skeleton, allocator);
        human->m_Skeleton.Set(skeleton);
        // One row per bone in bone index order, in global space. Left-side bones have negative x,
        // and y runs from 0 at the toes up to 1.65.
        const float positions[kHumanBoneCount][3] = {
            {0, 1, 0},      {-0.1f, 0.95f, 0}, {0.1f, 0.95f, 0}, {-0.1f, 0.5f, 0}, {0.1f, 0.5f, 0},
            {-0.1f, 0.1f, 0}, {0.1f, 0.1f, 0}, {0, 1.1f, 0},     {0, 1.25f, 0},    {0, 1.35f, 0},
            {0, 1.5f, 0},   {0, 1.6f, 0},     {-0.05f, 1.45f, 0}, {0.05f, 1.45f, 0}, {-0.2f, 1.45f, 0},
            {0.2f, 1.45f, 0}, {-0.45f, 1.45f, 0}, {0.45f, 1.45f, 0}, {-0.7f, 1.45f, 0}, {0.7f, 1.45f, 0},
            {-0.1f, 0, 0.1f}, {0.1f, 0, 0.1f}, {-0.03f, 1.65f, 0.05f}, {0.03f, 1.65f, 0.05f}, {0, 1.55f, 0.05f}};
        for (int b = 0; b < kHumanBoneCount; ++b)
        {
            // Node 0 stays the root, so bone b maps to node b + 1. The tests write -1 here to make
            // a bone absent.
            human->m_HumanBoneIndex[b] = b + 1;
            global->m_X[b + 1].t = {positions[b][0], positions[b][1], positions[b][2], 0};
        }
    }
    // Reads node b + 1 directly instead of going through m_HumanBoneIndex, so it still gives a
    // bone's position after a test has marked that bone absent.
    Eigen::Vector3d P(int b) const
    {
        const math::float3& t = global->m_X[b + 1].t;
        return {t.x, t.y, t.z};
    }
};

// Compares x, y and z and leaves w unchecked.
void ExpectPoint(const math::float4& p, const Eigen::Vector3d& e)
{
    EXPECT_NEAR(p.x, e.x(), 1e-6);
    EXPECT_NEAR(p.y, e.y(), 1e-6);
    EXPECT_NEAR(p.z, e.z(), 1e-6);
}
}  // namespace

TEST(HumanBody, MassPointsFollowTheBonesThatArePresent)
{
    TPose rig;
    // Halfway between two bones: y is (1.1 + 1.25) / 2 = 1.175.
    ExpectPoint(HumanBoneMassPoint(*rig.human, *rig.global, kSpine), (rig.P(7) + rig.P(8)) / 2);
    // The x values -0.2 and -0.7 give a midpoint of -0.45.
    ExpectPoint(HumanBoneMassPoint(*rig.human, *rig.global, kLeftLowerArm), (rig.P(14) + rig.P(18)) / 2);
    rig.human->m_HumanBoneIndex[kChest] = -1;
    // Without the chest the point is a weighted mix whose weights still add up to one, 0.1 + 0.45
    // + 0.45. The two arms cancel in x, and y is 0.11 + 1.305 = 1.415.
    ExpectPoint(HumanBoneMassPoint(*rig.human, *rig.global, kSpine), 0.1 * rig.P(7) + 0.45 * (rig.P(14) + rig.P(15)));
    // A fresh rig, because the first one has lost its chest.
    TPose noUpperChest;
    noUpperChest.human->m_HumanBoneIndex[kUpperChest] = -1;
    // Mean of four bones: y is (1.25 + 1.5 + 1.45 + 1.45) / 4 = 1.4125.
    ExpectPoint(HumanBoneMassPoint(*noUpperChest.human, *noUpperChest.global, kChest),
                (noUpperChest.P(8) + noUpperChest.P(10) + noUpperChest.P(12) + noUpperChest.P(13)) / 4);
    // With the neck gone as well, the expected mean changes to three other points: y is (1.25 +
    // 1.45 + 1.45) / 3, about 1.383.
    noUpperChest.human->m_HumanBoneIndex[kNeck] = -1;
    ExpectPoint(HumanBoneMassPoint(*noUpperChest.human, *noUpperChest.global, kChest),
                (noUpperChest.P(8) + noUpperChest.P(14) + noUpperChest.P(15)) / 3);
}

TEST(HumanBody, TheBodyFrameOfATPose)
{
    TPose rig;
    const math::float4 q = HumanBodyRotation(*rig.human, *rig.global);
    // A quaternion and its negative are the same rotation, so the size of w is what shows that the
    // T-pose gives no turn.
    EXPECT_NEAR(std::fabs(q.w), 1.0f, 1e-6);
    const Eigen::Quaterniond root(Eigen::AngleAxisd(0.4, Eigen::Vector3d(0, 1, 0)));
    rig.human->m_RootX.q = {float(root.x()), float(root.y()), float(root.z()), float(root.w())};
    const math::float4 turned = HumanBodyRotation(*rig.human, *rig.global);
    // Brings the expected value into the hemisphere of the result. For 0.4 radians about y, root.y
    // is sin(0.2), about 0.199, so with a positive w the result should hold about -0.199.
    const double sign = turned.w * root.w() < 0 ? -1.0 : 1.0;
    EXPECT_NEAR(turned.y, -sign * root.y(), 1e-6);  // conj of the human's own rotation

    // The centre of mass: the mass-weighted mean of the points, absent bones left out.
    rig.human->m_HumanBoneIndex[kJaw] = -1;
    const math::xform body = HumanBodyTransform(*rig.human, *rig.global);
    // The reference takes its points from HumanBoneMassPoint, so it checks the weighting and not
    // the points themselves. It divides by the mass of the bones present, since leaving out the
    // jaw changes the total.
    Eigen::Vector3d sum = Eigen::Vector3d::Zero();
    double mass = 0;
    for (int b = 0; b < kHumanBoneCount; ++b)
        if (rig.human->m_HumanBoneIndex[b] != -1)
        {
            const math::float4 p = HumanBoneMassPoint(*rig.human, *rig.global, b);
            sum += rig.human->m_HumanBoneMass[b] * Eigen::Vector3d(p.x, p.y, p.z);
            mass += rig.human->m_HumanBoneMass[b];
        }
    EXPECT_NEAR(body.t.y, sum.y() / mass, 1e-5);
    EXPECT_EQ(body.s.x, 1.0f);
}

TEST(HumanBody, DefaultHintsSitAtTheElbowsAndInFrontOfTheKnees)
{
    TPose rig;
    rig.human->m_Scale = 2.0f;
    // Goal 2 is the left arm, as the GetGoalBones check at the end confirms, and its hint is
    // expected exactly at the elbow bone.
    const math::float4 elbow = DefaultGoalHint(*rig.human, *rig.global, 2);
    ExpectPoint(elbow, rig.P(kLeftLowerArm));
    const math::float4 hint = DefaultGoalHint(*rig.human, *rig.global, 1);
    const Eigen::Vector3d offset = Eigen::Vector3d(hint.x, hint.y, hint.z) - rig.P(kRightLowerLeg);
    // Checks the distance from the knee at a scale of 2, not the direction.
    EXPECT_NEAR(offset.norm(), 0.5, 1e-6);
    const math::float4 hand = GoalFrameOffset(3);
    // For a unit quaternion, y and w carrying the full length leaves x and z at zero, so the
    // hand's offset is a pure turn about y.
    EXPECT_NEAR(hand.y * hand.y + hand.w * hand.w, 1.0f, 1e-6);
    EXPECT_EQ(GoalFrameOffset(0).y, -0.5f);
    EXPECT_EQ(GetGoalBones(2).middle, kLeftLowerArm);
}
