// Humanoid pose operations in muscle space against plain double-precision references.
#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <cmath>
#include <cstring>
#include <random>

#include "Runtime/AnimationEvaluation/HumanPoseOps.h"
#include "Runtime/AnimationEvaluation/Tests/BlobTestSupport.h"

using namespace orvane;
using namespace orvane::human;

namespace
{
// Four normal draws, normalized, give evenly spread rotations. The sign of w is random too, so
// comparisons have to accept both signs.
math::float4 RandomQ(std::mt19937& rng)
{
    std::normal_distribution<double> n;
    Eigen::Quaterniond q(n(rng), n(rng), n(rng), n(rng));
    q.normalize();
    return {float(q.x()), float(q.y()), float(q.z()), float(q.w())};
}

// One seed gives one pose, so two calls with the same seed yield equal starting points. Goal
// weights are drawn from -1 to 1 as well and may be negative.
HumanPose RandomPose(uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    HumanPose pose;
    // Scale stays at one, which the compose and relative test needs for its round trip.
    auto x = [&] { return math::xform{{u(rng), u(rng), u(rng), 0}, RandomQ(rng), {1, 1, 1, 0}}; };
    pose.m_RootX = x();
    for (HumanGoal& g : pose.m_GoalArray)
    {
        g.m_X = x();
        g.m_WeightT = u(rng);
    }
    for (float& m : pose.m_DoFArray)
        m = u(rng);
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = u(rng);
        pose.m_RightHandPose.m_DoFArray[i] = u(rng);
    }
    for (math::float3& t : pose.m_TDoFArray)
        t = {u(rng), u(rng), u(rng), 0};
    return pose;
}

// Compares a selection of components. Rotations are first brought into the same hemisphere,
// because q and -q are one rotation.
void ExpectSamePose(const HumanPose& a, const HumanPose& b, float tolerance)
{
    auto x = [&](const math::xform& p, const math::xform& q) {
        EXPECT_NEAR(p.t.x, q.t.x, tolerance);
        EXPECT_NEAR(p.t.z, q.t.z, tolerance);
        const float sign = p.q.x * q.q.x + p.q.y * q.q.y + p.q.z * q.q.z + p.q.w * q.q.w < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(p.q.x, sign * q.q.x, tolerance);
        EXPECT_NEAR(p.q.y, sign * q.q.y, tolerance);
        EXPECT_NEAR(p.q.w, sign * q.q.w, tolerance);
    };
    x(a.m_RootX, b.m_RootX);
    for (int g = 0; g < kGoalCount; ++g)
        x(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X);
    for (int i = 0; i < kMuscleCount; ++i)
        EXPECT_NEAR(a.m_DoFArray[i], b.m_DoFArray[i], tolerance) << i;
    for (int i = 0; i < kHandDoFCount; ++i)
        EXPECT_NEAR(a.m_RightHandPose.m_DoFArray[i], b.m_RightHandPose.m_DoFArray[i], tolerance) << i;
    for (int i = 0; i < kTDoFCount; ++i)
        EXPECT_NEAR(a.m_TDoFArray[i].x, b.m_TDoFArray[i].x, tolerance) << i;
}
}  // namespace

TEST(HumanPoseOps, MirrorTwiceGivesThePoseBackAndKeepsTheEyesOnTheirSide)
{
    const HumanPose pose = RandomPose(1);
    HumanPose m = pose;
    HumanPoseMirror(m);
    // The left and right leg muscles lie 8 apart, so 21 takes the value of 29 unchanged.
    EXPECT_EQ(m.m_DoFArray[21], pose.m_DoFArray[29]);  // legs exchanged
    EXPECT_EQ(m.m_LeftHandPose.m_DoFArray[3], pose.m_RightHandPose.m_DoFArray[3]);
    EXPECT_EQ(m.m_TDoFArray[4].y, pose.m_TDoFArray[5].y);
    EXPECT_EQ(m.m_GoalArray[0].m_WeightT, pose.m_GoalArray[0].m_WeightT);  // weights stay
    // The mirror plane is x = 0, so the root's x changes sign.
    EXPECT_EQ(m.m_RootX.t.x, -pose.m_RootX.t.x);
    HumanPoseMirror(m);
    ExpectSamePose(m, pose, 1e-6f);

    HumanPose eyes;
    // Two different values, so that an exchange of the eyes would show: 16 must become -0.3, where
    // a swap would leave it with a size of 0.2.
    eyes.m_DoFArray[16] = 0.3f;
    eyes.m_DoFArray[18] = -0.2f;
    HumanPoseMirror(eyes);
    EXPECT_EQ(eyes.m_DoFArray[16], -0.3f);
    EXPECT_EQ(eyes.m_DoFArray[18], 0.2f);
}

TEST(HumanPoseOps, CopiesHonourTheirMasksAndFlag)
{
    const HumanPose source = RandomPose(2);
    // All four start from the same seed, so any difference between them comes from the copy
    // applied.
    HumanPose full = RandomPose(3), plain = RandomPose(3), kept = RandomPose(3), none = RandomPose(3);
    HumanPoseCopyMasked(full, source, FullHumanPoseMask());
    HumanPoseCopy(plain, source, 0);
    // Every stored value alike (the poses' own bytes hold padding, which no copy keeps).
    const BlobBytes fullBytes = WriteBlob(full, nullptr), plainBytes = WriteBlob(plain, nullptr);
    ASSERT_EQ(fullBytes.size(), plainBytes.size());
    EXPECT_EQ(std::memcmp(fullBytes.data(), plainBytes.data(), fullBytes.size()), 0);
    const HumanPose before = kept;
    // Flag 1 leaves the root transform as it was but still copies the muscles; flag 0 above copies
    // everything.
    HumanPoseCopy(kept, source, 1);
    EXPECT_EQ(std::memcmp(&kept.m_RootX, &before.m_RootX, sizeof kept.m_RootX), 0);
    EXPECT_EQ(kept.m_DoFArray[7], source.m_DoFArray[7]);
    // An empty mask does not preserve the destination: parts left out are reset to identity or
    // zero.
    HumanPoseCopyMasked(none, source, HumanPoseMask{});
    EXPECT_EQ(none.m_RootX.q.w, 1.0f);
    EXPECT_EQ(none.m_GoalArray[2].m_X.t.x, 0.0f);
    EXPECT_EQ(none.m_DoFArray[3], 0.0f);

    HumanPoseMask some;
    // Bit 0 comes before the muscles, so muscle m sits at bit m + 1, here 11.
    some.Set(1 + 10);  // muscle 10
    some.Set(61);      // right hand
    // Starts from random values, so the zeros expected below must have been written by the copy.
    HumanPose masked = RandomPose(4);
    HumanPoseCopyMasked(masked, source, some);
    EXPECT_EQ(masked.m_DoFArray[10], source.m_DoFArray[10]);
    EXPECT_EQ(masked.m_DoFArray[11], 0.0f);
    EXPECT_EQ(masked.m_RightHandPose.m_DoFArray[19], source.m_RightHandPose.m_DoFArray[19]);
    EXPECT_EQ(masked.m_LeftHandPose.m_DoFArray[0], 0.0f);
}

TEST(HumanPoseOps, ComposeRelativeAndScaleFollowTheTransformAlgebra)
{
    const HumanPose a = RandomPose(5), b = RandomPose(6);
    HumanPose ab;
    HumanPoseCompose(ab, a, b);
    HumanPose back;
    HumanPoseRelative(back, ab, a);  // (a ∘ b) relative to a is b for unit scales
    const Eigen::Quaterniond qa(a.m_RootX.q.w, a.m_RootX.q.x, a.m_RootX.q.y, a.m_RootX.q.z);
    // The expected root follows t = ta + qa * tb: b's offset is turned by a's rotation and then
    // added.
    const Eigen::Vector3d expected = Eigen::Vector3d(a.m_RootX.t.x, a.m_RootX.t.y, a.m_RootX.t.z) +
                                     qa * Eigen::Vector3d(b.m_RootX.t.x, b.m_RootX.t.y, b.m_RootX.t.z);
    EXPECT_NEAR(ab.m_RootX.t.y, expected.y(), 1e-5);
    EXPECT_NEAR(back.m_RootX.t.x, b.m_RootX.t.x, 1e-5);
    EXPECT_NEAR(back.m_DoFArray[40], b.m_DoFArray[40], 1e-6);

    HumanPose zero;
    // Scaling by zero gives the neutral pose: no offset, the identity rotation and muscles at
    // zero.
    HumanPoseScale(zero, a, 0.0f);
    EXPECT_EQ(zero.m_RootX.t.x, 0.0f);
    EXPECT_NEAR(std::fabs(zero.m_GoalArray[1].m_X.q.w), 1.0f, 1e-6);
    EXPECT_EQ(zero.m_DoFArray[0], 0.0f);
    HumanPose one;
    HumanPoseScale(one, a, 1.0f);
    EXPECT_NEAR(one.m_RootX.q.y, a.m_RootX.q.y, 1e-6);
}

TEST(HumanPoseOps, WeightedSumsAndMaskedLayers)
{
    const HumanPose a = RandomPose(7);
    HumanPose sum;
    // A weighted sum runs in three steps: clear, accumulate each pose with its weight, then finish
    // with the total weight. Here 0.5 + 0.5 gives 1, so summing one pose twice must return it.
    HumanPoseClearForSum(sum);
    HumanPoseAccumulate(sum, a, 0.5f);
    HumanPoseAccumulate(sum, a, 0.5f);
    const float total = 1.0f;
    HumanPoseFinishSum(sum, &total);
    ExpectSamePose(sum, a, 1e-5f);

    // Opposite signs of one rotation add in one hemisphere.
    HumanPose negated = a;
    // The same rotation with all four components negated. Added naively, 0.5 q and -0.5 q would
    // cancel to zero.
    negated.m_RootX.q = {-a.m_RootX.q.x, -a.m_RootX.q.y, -a.m_RootX.q.z, -a.m_RootX.q.w};
    HumanPoseClearForSum(sum);
    HumanPoseAccumulate(sum, a, 0.5f);
    HumanPoseAccumulate(sum, negated, 0.5f);
    HumanPoseFinishSum(sum, &total);
    EXPECT_NEAR(std::fabs(sum.m_RootX.q.w), std::fabs(a.m_RootX.q.w), 1e-5);

    const HumanPose source = RandomPose(8);
    for (float w : {0.0f, -1.0f})
    {
        HumanPose d = a;
        // Blend and add run one after the other on the same pose, and neither may change it at a
        // zero or negative weight.
        HumanPoseBlendMasked(d, source, FullHumanPoseMask(), w);
        HumanPoseAddMasked(d, source, FullHumanPoseMask(), w);
        EXPECT_EQ(std::memcmp(&d, &a, sizeof d), 0) << w;
    }
    HumanPose d = a;
    // In contrast to HumanPoseCopyMasked, an empty mask here leaves the destination as it was.
    HumanPoseAddMasked(d, source, HumanPoseMask{}, 1.0f);
    EXPECT_EQ(std::memcmp(&d, &a, sizeof d), 0);
    // A weight of 1.5 must act as 1, so the source comes out exactly, with a tolerance of zero.
    HumanPoseBlendMasked(d, source, FullHumanPoseMask(), 1.5f);
    ExpectSamePose(d, source, 0.0f);
    // Restores the starting pose, since the blend above replaced it with the source.
    d = a;
    HumanPoseBlendMasked(d, source, FullHumanPoseMask(), 0.25f);
    EXPECT_NEAR(d.m_DoFArray[5], 0.75f * a.m_DoFArray[5] + 0.25f * source.m_DoFArray[5], 1e-6);
}
