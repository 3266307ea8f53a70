// Humanoid names, muscles to bones (with the redistribution of absent bones), a muscle pose
// placed on the human skeleton with its translation offsets, and the limb twist kernels, on the
// T-posed rig of HumanoidRig.h against plain double-precision references.
#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "Runtime/AnimationEvaluation/AnimatedValueNames.h"
#include "Runtime/AnimationEvaluation/BoneMath.h"
#include "Runtime/AnimationEvaluation/HumanBody.h"
#include "Runtime/AnimationEvaluation/HumanIK.h"
#include "Runtime/AnimationEvaluation/HumanNames.h"
#include "Runtime/AnimationEvaluation/HumanRetarget.h"
#include "Runtime/AnimationEvaluation/Tests/HumanoidRig.h"

using namespace orvane;
using namespace orvane::human;
using humanoid_rig::HumanoidRig;

namespace
{
Eigen::Vector3d V(const math::float3& t) { return {t.x, t.y, t.z}; }
// Eigen's constructor takes w first, while float4 keeps it last, so the parts are reordered here.
// Passing them in storage order would compile and give a different rotation.
Eigen::Quaterniond Q(const math::float4& q) { return Eigen::Quaterniond(q.w, q.x, q.y, q.z); }
// The angle is in radians, from 0 to pi, and is the same for q and -q. Both inputs are normalized
// first because angularDistance assumes unit quaternions, and float results drift slightly from
// unit length.
double AngleBetween(const math::float4& a, const math::float4& b) { return Q(a).normalized().angularDistance(Q(b).normalized()); }

// Fills the body muscles, then the left hand, then the right from one seeded generator, so a seed
// names one repeatable pose. The root, the goals and the translation offsets keep their defaults;
// tests that need them set them afterwards.
HumanPose RandomMusclePose(uint32_t seed, float range)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-range, range);
    HumanPose pose;
    for (float& m : pose.m_DoFArray)
        m = value(random);
    for (HandPose* hand : {&pose.m_LeftHandPose, &pose.m_RightHandPose})
        for (float& m : hand->m_DoFArray)
            m = value(random);
    return pose;
}

// The body muscle's bone, from its name ("Left Upper Leg Front-Back" -> "LeftUpperLeg").
int BoneOfMuscleName(const std::string& name)
{
    // The last word goes first, since it is the direction or the action. As an example, "Left Arm
    // Twist In-Out" becomes "Left Arm Twist" here, "Left Arm" in the loop below, then "LeftArm"
    // and at last "LeftUpperArm".
    std::string words = name.substr(0, name.find_last_of(' '));
    // The leading space in each part makes it match a whole word only, and the size test keeps a
    // name from being cut to nothing.
    for (const char* part : {" Twist", " Nod", " Tilt", " Turn", " Stretch", " Close"})
        if (words.size() > std::strlen(part) && words.compare(words.size() - std::strlen(part), std::string::npos, part) == 0)
            words.resize(words.size() - std::strlen(part));
    std::string joined;
    for (char c : words)
        if (c != ' ')
            joined += c;
    // Muscle names say Arm where the bone table says UpperArm. The insertion point is three
    // letters from the end, so "LeftArm" is split after "Left".
    if (joined == "LeftArm" || joined == "RightArm")
        joined.insert(joined.size() - 3, "Upper");
    // Cutting the seven letters of "Forearm" leaves the side, to which the bone table's word is
    // added.
    if (joined == "LeftForearm" || joined == "RightForearm")
        joined = joined.substr(0, joined.size() - 7) + "LowerArm";
    // The joined words must equal a bone name exactly. Without a match the result is -1, which the
    // caller has to rule out before using it as a bone index.
    for (int b = 0; b < kHumanBoneCount; ++b)
        if (joined == HumanBoneName(b))
            return b;
    return -1;
}
}  // namespace

TEST(HumanNames, TablesMasksAndTheValueNamesBuiltFromThem)
{
    EXPECT_STREQ(HumanBoneName(0), "Hips");
    EXPECT_STREQ(HumanBoneName(9), "UpperChest");
    EXPECT_STREQ(HumanBoneName(24), "Jaw");
    EXPECT_STREQ(MuscleName(0), "Spine Front-Back");
    EXPECT_STREQ(MuscleName(54), "Right Hand In-Out");
    EXPECT_STREQ(FingerName(4), "Little");
    EXPECT_STREQ(PhalangeName(1), "Intermediate");
    EXPECT_STREQ(FingerDoFName(1), "Spread");
    // The position in this list is the offset's index in m_TDoFArray, so the order matters as much
    // as the members. The offset test further down pairs its anchor table with the same order.
    const int tdofBones[] = {kSpine, kChest, kUpperChest, kNeck, kLeftUpperLeg, kRightUpperLeg, kLeftShoulder, kRightShoulder};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(TDoFBoneIndex(i), tdofBones[i]);
    // Both ends are probed: the first index past the table and a negative one give -1 instead of
    // reading outside it.
    EXPECT_EQ(TDoFBoneIndex(8), -1);
    EXPECT_EQ(TDoFBoneIndex(-1), -1);

    HumanPoseMask left;
    left.Set(56);
    EXPECT_TRUE(HumanPoseMaskLeftFootGoal(left));
    EXPECT_FALSE(HumanPoseMaskRightFootGoal(left));
    // The third word has just its six low bits set. With 32-bit words, that puts the last bit of
    // the mask at 2 * 32 + 5 = 69.
    EXPECT_EQ(FullHumanPoseMask().word[2], 0x3Fu);
    EXPECT_TRUE(HumanCurveNames().empty());
    // Zero capacity shows that the empty list has not reserved any storage, which a check of
    // emptiness alone would not tell.
    EXPECT_EQ(HumanCurveNames().capacity(), 0u);
    EXPECT_EQ(HumanCurveNames().get_memory_label(), MemLabel::DynamicArray);

    // The animated-value names come from the same table.
    char buffer[64];
    // Body muscles start at value 42, so muscle 54 is value 96.
    EXPECT_STREQ(animation::GetAnimatedValueName(42 + 54, buffer), "Right Hand In-Out");
    // Goals start at value 14 and take seven values each, so goal 3, the right hand, begins at 14
    // + 21 = 35 with its x translation.
    EXPECT_STREQ(animation::GetAnimatedValueName(14 + 7 * 3, buffer), "RightHandT.x");
    // The right hand's fingers start at 117 with four values each: finger 4 begins at 133, and its
    // value 1, the spread, is 134.
    EXPECT_STREQ(animation::GetAnimatedValueName(117 + 4 * 4 + 1, buffer), "RightHand.Little.Spread");
    // Translation offsets start at 137 with three values each. Offset 2 begins at 143, so its z is
    // 145.
    EXPECT_STREQ(animation::GetAnimatedValueName(137 + 3 * 2 + 2, buffer), "UpperChestTDOF.z");
    // This is the z of offset 7, the last in the table: 137 + 3 * 7 + 2 = 160.
    EXPECT_STREQ(animation::GetAnimatedValueName(160, buffer), "RightShoulderTDOF.z");
}

// Each row marks some bones absent and lists what the muscles must hold afterwards. The starting
// values form a ramp in which no two muscles are equal, so a share taken from the wrong muscle
// changes the sum and is caught.
TEST(HumanMuscles, AbsentBonesPassTheirMusclesOn)
{
    struct Case
    {
        const char* name;
        std::vector<int> absent;
        std::vector<std::pair<int, float>> expected;  // muscle, value after the move
    };
    // Muscle i starts at (i + 1) / 100.
    auto m = [](int i) { return (i + 1) / 100.0f; };
    // These are the shares that an absent shoulder hands to the upper arm. On the left, muscle 39
    // becomes 0.40 + 0.15 * 0.38 = 0.457, and muscle 40 becomes 0.41 + 0.28125 * 0.39, about
    // 0.5197.
    const float kFifteen = 0.15f, kShoulderFB = 0.28125f;
    // An absent neck or chest passes its whole value on, an absent upper chest only half. With
    // both chests gone the moves chain from the top down: muscle 3 becomes 0.04 + 0.5 * 0.07 =
    // 0.075, then muscle 0 becomes 0.01 + 0.075 = 0.085. In the other order the upper chest's half
    // would be left on muscle 3, which must end at zero.
    const Case cases[] = {
        {"all present", {}, {{9, m(9)}, {6, m(6)}, {37, m(37)}}},
        {"no neck", {kNeck}, {{9, 0}, {10, 0}, {11, 0}, {12, m(12) + m(9)}, {13, m(13) + m(10)}, {14, m(14) + m(11)}}},
        {"no upper chest", {kUpperChest}, {{6, 0}, {3, m(3) + 0.5f * m(6)}, {5, m(5) + 0.5f * m(8)}, {0, m(0)}}},
        {"no chest", {kChest}, {{3, 0}, {0, m(0) + m(3)}, {6, m(6)}}},
        {"neither chest", {kChest, kUpperChest}, {{0, m(0) + (m(3) + 0.5f * m(6))}, {2, m(2) + (m(5) + 0.5f * m(8))}, {3, 0}, {6, 0}}},
        {"no left shoulder", {kLeftShoulder}, {{37, 0}, {38, 0}, {39, m(39) + kFifteen * m(37)}, {40, m(40) + kShoulderFB * m(38)}, {46, m(46)}}},
        {"no right shoulder", {kRightShoulder}, {{46, 0}, {47, 0}, {48, m(48) + kFifteen * m(46)}, {49, m(49) + kShoulderFB * m(47)}}},
    };
    for (const Case& c : cases)
    {
        Human human;
        // Any index that is not negative counts as present. No skeleton is attached to this human,
        // so the numbers themselves do not have to name real nodes.
        for (int b = 0; b < kHumanBoneCount; ++b)
            human.m_HumanBoneIndex[b] = b + 1;
        for (int b : c.absent)
            human.m_HumanBoneIndex[b] = -1;
        HumanPose pose;
        for (int i = 0; i < kMuscleCount; ++i)
            pose.m_DoFArray[i] = m(i);
        RedistributeMissingBoneMuscles(human, pose);
        for (const auto& [muscle, value] : c.expected)
            EXPECT_FLOAT_EQ(pose.m_DoFArray[muscle], value) << c.name << " muscle " << muscle;
    }
    // The single-precision factor itself.
    uint32_t bits;
    const float f = 0.15f;
    // The bits are compared because EXPECT_FLOAT_EQ accepts neighbouring floats up to four steps
    // away, which would hide a slightly different constant.
    std::memcpy(&bits, &f, 4);
    EXPECT_EQ(bits, 0x3E19999Au);

    // The reference figures: nod, tilt and turn 0.1, 0.2, 0.3 onto a head at 1, 1, 1.
    Human human;
    for (int b = 0; b < kHumanBoneCount; ++b)
        human.m_HumanBoneIndex[b] = b == kNeck ? -1 : b + 1;
    HumanPose pose;
    pose.m_DoFArray[9] = 0.1f, pose.m_DoFArray[10] = 0.2f, pose.m_DoFArray[11] = 0.3f;
    pose.m_DoFArray[12] = pose.m_DoFArray[13] = pose.m_DoFArray[14] = 1.0f;
    RedistributeMissingBoneMuscles(human, pose);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[12], 1.1f);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[13], 1.2f);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[14], 1.3f);
    // Compared exactly: the muscle is moved and not copied, so its old slot is set to zero and a
    // second pass would add nothing more to the head.
    EXPECT_EQ(pose.m_DoFArray[9], 0.0f);
}

// Drives one muscle at a time and looks at every human bone, so a muscle wired to the wrong bone
// fails twice: once for the bone that moved and once for the one that did not.
TEST(HumanMuscles, EachMuscleTurnsItsOwnBoneAboutTheNamedAxis)
{
    for (int muscle = 0; muscle < kMuscleCount; ++muscle)
    {
        // A new rig for each muscle keeps the rotations written for one muscle from showing up in
        // the check of the next.
        HumanoidRig rig;
        HumanPose pose;
        pose.m_DoFArray[muscle] = 0.5f;
        HumanMusclesToBones(*rig.human, pose, *rig.local);
        const int bone = BoneOfMuscleName(MuscleName(muscle));
        // This has to be an ASSERT: a bone of -1 would go on into rig.Node below.
        ASSERT_GE(bone, 0) << MuscleName(muscle);
        for (int b = 0; b < kHumanBoneCount; ++b)
        {
            // The rig's T-pose has identity local rotations, so the angle to identity is the turn
            // that the muscle caused.
            const double turn = AngleBetween(rig.local->m_X[rig.Node(b)].q, math::float4{0, 0, 0, 1});
            if (b != bone)
                EXPECT_LT(turn, 1e-6) << MuscleName(muscle) << " moved " << HumanBoneName(b);
            else
                EXPECT_GT(turn, 0.1) << MuscleName(muscle);
        }
        // The value comes back on one axis of that bone: x for twists and turns (y for the feet's).
        const math::float3 v = skeleton::RotationToAxes(*rig.skeleton, *rig.local, rig.Node(bone));
        const std::string name = MuscleName(muscle);
        const bool twist = name.find("Twist") != std::string::npos || name.find("Turn") != std::string::npos;
        const bool foot = bone == kLeftFoot || bone == kRightFoot;
        // A twist must come back as 0.5 on its single axis with zeros on the others. For the
        // remaining muscles y and z are compared with themselves, so these three checks only
        // demand that x is zero, and the sum of magnitudes below holds the size to 0.5.
        const float expected[3] = {twist && !foot ? 0.5f : 0.0f, twist && foot ? 0.5f : v.y, twist ? 0.0f : v.z};
        EXPECT_NEAR(v.x, expected[0], 1e-5) << name;
        EXPECT_NEAR(v.y, expected[1], 1e-5) << name;
        EXPECT_NEAR(v.z, expected[2], 1e-5) << name;
        EXPECT_NEAR(std::fabs(v.y) + std::fabs(v.z) + std::fabs(v.x), 0.5, 1e-5) << name;
    }
}

TEST(HumanMuscles, FingersFollowTheirHandsAndMusclesComeBackFromTheBones)
{
    HumanoidRig rig;
    // With the flag off, the left hand's muscles must be ignored even though the pose holds random
    // values for them. The right hand serves as the control in the loop below.
    rig.human->m_HasLeftHand = false;
    const HumanPose pose = RandomMusclePose(7, 0.9f);
    HumanMusclesToBones(*rig.human, pose, *rig.local);
    for (int i = 0; i < 15; ++i)
    {
        EXPECT_LT(AngleBetween(rig.local->m_X[rig.human->m_LeftHand->m_HandBoneIndex[i]].q, {0, 0, 0, 1}), 1e-9) << i;
        EXPECT_GT(AngleBetween(rig.local->m_X[rig.human->m_RightHand->m_HandBoneIndex[i]].q, {0, 0, 0, 1}), 1e-3) << i;
    }
    // No muscle drives the hips, so their local transform has to be the one of the human's stored
    // skeleton pose, byte for byte.
    EXPECT_EQ(std::memcmp(&rig.local->m_X[rig.Node(kHips)], &rig.human->m_SkeletonPose->m_X[rig.Node(kHips)], sizeof(math::xform)), 0);

    // The flag goes back on before the round trip. Without it the left fingers would stay unturned
    // and their muscles could not match the pose.
    rig.human->m_HasLeftHand = true;
    HumanMusclesToBones(*rig.human, pose, *rig.local);
    HumanPose back;
    HumanBonesToMuscles(*rig.human, *rig.local, back);
    for (int i = 0; i < kMuscleCount; ++i)
        EXPECT_NEAR(back.m_DoFArray[i], pose.m_DoFArray[i], 1e-4) << MuscleName(i);
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        EXPECT_NEAR(back.m_LeftHandPose.m_DoFArray[i], pose.m_LeftHandPose.m_DoFArray[i], 1e-4) << i;
        EXPECT_NEAR(back.m_RightHandPose.m_DoFArray[i], pose.m_RightHandPose.m_DoFArray[i], 1e-4) << i;
    }
}

TEST(HumanPoseToSkeleton, ATPoseComesBackOnItsOwnSkeleton)
{
    // The reduced rig runs the same round trip with some human bones absent, so the path that has
    // to do without them must also return to the T-pose.
    for (const bool reduced : {false, true})
    {
        HumanoidRig rig(reduced);
        HumanPose pose;
        // The rig's global pose is passed in as it was constructed, so it must already agree with
        // the local one at this point.
        SkeletonToHumanPose(*rig.human, *rig.local, *rig.global, pose);
        HumanPose work;
        HumanPoseToSkeleton(*rig.human, pose, nullptr, math::xform(), work, *rig.local, *rig.global);
        // The globals are rebuilt from the local pose just written, so the comparison below judges
        // the local result and not what the solve happened to leave in rig.global.
        skeleton::LocalToGlobalXformPose(*rig.skeleton, *rig.local, *rig.global);
        // Node 0 becomes the body frame (the root); every node under it comes back.
        for (uint32_t n = 1; n < rig.Count(); ++n)
        {
            EXPECT_LT((V(rig.global->m_X[n].t) - rig.tPose[n]).norm(), 1e-4) << "node " << n << (reduced ? " reduced" : "");
            EXPECT_LT(AngleBetween(rig.global->m_X[n].q, {0, 0, 0, 1}), 1e-4) << "node " << n;
            EXPECT_LT((V(rig.global->m_X[n].s) - Eigen::Vector3d(1, 1, 1)).norm(), 1e-6) << "node " << n;
        }
    }
}

// Uses a root, a scale and a placement x that all differ from the identity, so a factor left out
// or applied in the wrong order shifts the result well past the tolerances.
TEST(HumanPoseToSkeleton, RootGoalsAndCentreOfMass)
{
    HumanoidRig rig;
    HumanPose pose = RandomMusclePose(11, 0.6f);
    pose.m_RootX.t = {0.2f, 0.9f, -0.3f, 0};
    const Eigen::Quaterniond rootQ(Eigen::AngleAxisd(0.4, Eigen::Vector3d(0.1, 1, 0.2).normalized()));
    pose.m_RootX.q = {float(rootQ.x()), float(rootQ.y()), float(rootQ.z()), float(rootQ.w())};
    for (int g = 0; g < kGoalCount; ++g)
        pose.m_GoalArray[g].m_X.t = {0.1f * g, 0.5f, 0.2f, 0};
    // The pose's translations are multiplied by this scale before x places them. Goal 3, at 0.3,
    // 0.5, 0.2, becomes 0.45, 0.75, 0.3, is then turned by xq and moved by x.t.
    rig.human->m_Scale = 1.5f;
    math::xform x;
    x.t = {1, 0, 2, 0};
    const Eigen::Quaterniond xq(Eigen::AngleAxisd(-0.7, Eigen::Vector3d(0, 1, 0)));
    x.q = {float(xq.x()), float(xq.y()), float(xq.z()), float(xq.w())};
    HumanPose work;
    HumanPoseToSkeleton(*rig.human, pose, nullptr, x, work, *rig.local, *rig.global);

    // Node 0 is X · (root with its translation scaled).
    const Eigen::Vector3d rootT = V(x.t) + xq * (1.5 * V(pose.m_RootX.t));
    EXPECT_LT((V(rig.local->m_X[0].t) - rootT).norm(), 1e-5);
    // The vector part of the difference is the sine of half the angle. It vanishes for q and for
    // -q alike, so the sign of the stored quaternion does not matter.
    EXPECT_LT((Q(rig.local->m_X[0].q) * (xq * rootQ).inverse()).vec().norm(), 1e-5);
    // Foot goals stand back by the foot's length along the goal's x; hand goals do not.
    for (int g = 0; g < kGoalCount; ++g)
    {
        Eigen::Vector3d expected = V(x.t) + xq * (1.5 * V(pose.m_GoalArray[g].m_X.t));
        if (g < 2)
        {
            const int foot = rig.Node(g == 0 ? kLeftFoot : kRightFoot);
            // The goals keep their default rotation, so xq alone gives the direction of the goal's
            // x. The length comes from the foot's axes entry and is not multiplied by the human's
            // scale.
            expected += xq * Eigen::Vector3d(-rig.skeleton->m_AxesArray[rig.skeleton->m_Node[foot].m_AxesId].m_Length, 0, 0);
        }
        EXPECT_LT((V(work.m_GoalArray[g].m_X.t) - expected).norm(), 1e-5) << g;
    }
    // The body's centre of mass sits at the root.
    skeleton::LocalToGlobalXformPose(*rig.skeleton, *rig.local, *rig.global);
    // Reads global transforms, which is why the local pose is converted just above.
    const math::xform body = HumanBodyTransform(*rig.human, *rig.global);
    EXPECT_LT((V(body.t) - rootT).norm(), 1e-4);
    // The body rotation follows the root only roughly: its frame from hips and shoulders is not
    // orthonormal for a bent pose, so its quaternion does not rotate exactly with the body.
    EXPECT_LT(AngleBetween(body.q, rig.local->m_X[0].q), 1e-2);

    // A pose and its muscles come back from the skeleton.
    HumanPose back;
    // Only the muscles are compared. They have to survive although the skeleton was scaled, placed
    // by x and given a turned root.
    SkeletonToHumanPose(*rig.human, *rig.local, *rig.global, back);
    for (int i = 0; i < kMuscleCount; ++i)
        EXPECT_NEAR(back.m_DoFArray[i], pose.m_DoFArray[i], 1e-4) << MuscleName(i);
}

// Solves three rigs: one with both poses and one with each pose alone. The hips of the combined
// result must equal those of the first pose alone, and the other bones' rotations those of the
// second alone.
TEST(HumanPoseToSkeleton, SecondPoseGivesRotationsAndGoalsButNotTheHips)
{
    HumanoidRig a, b, c;
    const HumanPose first = RandomMusclePose(3, 0.7f);
    HumanPose second = RandomMusclePose(4, 0.7f);
    second.m_GoalArray[2].m_X.t = {5, 6, 7, 0};
    HumanPose work;
    HumanPoseToSkeleton(*a.human, first, &second, math::xform(), work, *a.local, *a.global);
    // Goal 2 belongs to a hand, so no foot length is taken off, and with an identity x the value
    // arrives unchanged. It also shows that the goals in work come from the second pose.
    EXPECT_EQ(work.m_GoalArray[2].m_X.t.x, 5.0f);
    HumanPose onlyFirst, onlySecond;
    HumanPoseToSkeleton(*b.human, first, nullptr, math::xform(), onlyFirst, *b.local, *b.global);
    HumanPoseToSkeleton(*c.human, second, nullptr, math::xform(), onlySecond, *c.local, *c.global);
    const int hips = a.Node(kHips);
    // Bytes are compared here and in the loop below, because the same inputs must run through the
    // same arithmetic. A tolerance would hide a small influence of the other pose.
    EXPECT_EQ(std::memcmp(&a.local->m_X[hips], &b.local->m_X[hips], sizeof(math::xform)), 0);
    // Starts after the hips, which follow the first pose, and compares rotations only. Node
    // numbers from rig a serve for rig c because both are built alike.
    for (int bone = 1; bone < kHumanBoneCount; ++bone)
        EXPECT_EQ(std::memcmp(&a.local->m_X[a.Node(bone)].q, &c.local->m_X[a.Node(bone)].q, sizeof(math::float4)), 0) << bone;
}

TEST(HumanPoseToSkeleton, TranslationOffsetsMoveTheirBonesAlongTheAnchorAxes)
{
    HumanPose pose;
    // The x part grows with the index, from 0.01 to 0.08, so an offset applied to another offset's
    // bone does not match.
    for (int i = 0; i < kTDoFCount; ++i)
        pose.m_TDoFArray[i] = {0.01f * (i + 1), -0.02f, 0.03f, 0};
    HumanoidRig off, on, reduced(true);
    HumanPose work;
    HumanPoseToSkeleton(*off.human, pose, nullptr, math::xform(), work, *off.local, *off.global);
    HumanPose zero;
    HumanoidRig plain;
    HumanPoseToSkeleton(*plain.human, zero, nullptr, math::xform(), work, *plain.local, *plain.global);
    EXPECT_EQ(std::memcmp(off.local->m_X.Get(), plain.local->m_X.Get(), off.Count() * sizeof(math::xform)), 0)
        << "offsets act only with m_HasTDoF";

    on.human->m_HasTDoF = true;
    on.human->m_Scale = 2.0f;
    // The reference rig needs the same scale, otherwise the difference of translations would hold
    // the scaling as well as the offset.
    plain.human->m_Scale = 2.0f;
    HumanPoseToSkeleton(*on.human, pose, nullptr, math::xform(), work, *on.local, *on.global);
    HumanPoseToSkeleton(*plain.human, zero, nullptr, math::xform(), work, *plain.local, *plain.global);
    // Gives, for each offset in TDoFBoneIndex order, the bone whose axes the offset is measured
    // along: the spine uses the hips, the neck and both shoulders the upper chest.
    const int anchors[kTDoFCount] = {kHips, kSpine, kChest, kUpperChest, kHips, kHips, kUpperChest, kUpperChest};
    for (int i = 0; i < kTDoFCount; ++i)
    {
        const int a = on.Node(TDoFBoneIndex(i)), b = on.Node(anchors[i]);
        const skeleton::Axes& axes = on.skeleton->m_AxesArray[on.skeleton->m_Node[b].m_AxesId];
        // The anchor's local rotation (in its parent's frame) with its post rotation; the moved
        // bone's translation is local to the anchor, so the offset comes back through the anchor.
        const Eigen::Quaterniond bq = Q(on.local->m_X[b].q), f = (bq * Q(axes.m_PostQ)).normalized();
        // The anchor's own rotation cancels out, leaving its post rotation applied to twice the
        // offset. For offset 0 the vector before that rotation is 0.02, -0.04, 0.06.
        const Eigen::Vector3d offset = bq.inverse() * (f * (2.0 * V(pose.m_TDoFArray[i])));
        const Eigen::Vector3d moved = V(on.local->m_X[a].t) - V(plain.local->m_X[a].t);
        EXPECT_LT((moved - offset).norm(), 1e-5) << i;
    }

    reduced.human->m_HasTDoF = true;
    HumanoidRig reducedPlain(true);
    HumanPoseToSkeleton(*reduced.human, pose, nullptr, math::xform(), work, *reduced.local, *reduced.global);
    HumanPoseToSkeleton(*reducedPlain.human, zero, nullptr, math::xform(), work, *reducedPlain.local, *reducedPlain.global);
    // Without Chest, UpperChest and Neck only the Spine, legs' offsets act (the shoulders hang
    // from absent anchors).
    for (int bone : {kLeftShoulder, kRightShoulder, kHead})
        EXPECT_LT((V(reduced.local->m_X[reduced.Node(bone)].t) - V(reducedPlain.local->m_X[reduced.Node(bone)].t)).norm(), 1e-6)
            << HumanBoneName(bone);
    // The counterpart to the loop above: the spine's anchor is present, so its offset must act.
    // Without this check, a reduced rig that ignored all offsets would pass.
    EXPECT_GT((V(reduced.local->m_X[reduced.Node(kSpine)].t) - V(reducedPlain.local->m_X[reduced.Node(kSpine)].t)).norm(), 1e-3);
}

namespace
{
// The inverse of Q: narrows to float and puts w back in last place.
math::float4 F(const Eigen::Quaterniond& q) { return {float(q.x()), float(q.y()), float(q.z()), float(q.w())}; }
Eigen::Quaterniond AboutX(double angle) { return Eigen::Quaterniond(Eigen::AngleAxisd(angle, Eigen::Vector3d::UnitX())); }

// A bent, twisted arm and leg pose on the rig.
void TwistLimbs(HumanoidRig& rig)
{
    // The seed is fixed inside the function, so two rigs passed through it get the same pose. The
    // spreading test relies on this for its reference rig.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> value(-0.6, 0.6);
    for (int bone : {kLeftUpperArm, kLeftLowerArm, kLeftHand, kRightUpperArm, kRightLowerArm, kRightHand, kLeftUpperLeg,
                     kLeftLowerLeg, kLeftFoot, kRightUpperLeg, kRightLowerLeg, kRightFoot})
    {
        // The vector's length is the angle and its direction the axis, so a bone turns by at most
        // 0.6 * sqrt(3), about 1.04 radians. Only local rotations are written; a caller that needs
        // global transforms has to recompute them afterwards.
        const Eigen::Vector3d axis(value(random), value(random), value(random));
        rig.local->m_X[rig.Node(bone)].q = F(Eigen::Quaterniond(Eigen::AngleAxisd(axis.norm(), axis.normalized())));
    }
}

// Gives b's rotation in the frame of a's parent. This is the quantity a twist moved from a to b
// must leave alone.
Eigen::Quaterniond UnderParentOf(const HumanoidRig& rig, int a, int b)
{
    const int na = rig.Node(a), nb = rig.Node(b);
    Eigen::Quaterniond q = Eigen::Quaterniond::Identity();
    // Walks up from b and multiplies each parent on the left, including nodes between the two
    // bones. a must be b itself or one of its ancestors, since the walk ends only on reaching a's
    // parent.
    for (int n = nb; n != rig.skeleton->m_Node[na].m_ParentId; n = rig.skeleton->m_Node[n].m_ParentId)
        q = Q(rig.local->m_X[n].q).normalized() * q;
    return q;
}
}  // namespace

TEST(LimbTwist, AFractionOfTheTwistStaysAndTheChildKeepsItsRotation)
{
    struct Case
    {
        int a, b;
        // The share of a's twist that stays on a: 1 leaves the bone as it is, 0 hands the whole
        // twist to b.
        float keep;
    };
    const Case cases[] = {{kLeftLowerArm, kLeftHand, 1.0f},    {kRightLowerArm, kRightHand, 1.0f},
                          {kLeftLowerArm, kLeftHand, 0.0f},    {kRightUpperLeg, kRightLowerLeg, 0.0f},
                          {kLeftUpperArm, kLeftLowerArm, 0.5f}, {kRightLowerLeg, kRightFoot, 0.3f}};
    for (const Case& c : cases)
    {
        HumanoidRig rig;
        TwistLimbs(rig);
        const math::float3 before = skeleton::RotationToAxes(*rig.skeleton, *rig.local, rig.Node(c.a));
        const math::float4 oldA = rig.local->m_X[rig.Node(c.a)].q;
        // Taken before the call, as DistributeBoneTwist changes the local pose in place.
        const Eigen::Quaterniond k = UnderParentOf(rig, c.a, c.b);
        DistributeBoneTwist(*rig.human, *rig.local, *rig.scratch, c.a, c.b, c.keep);
        const math::float3 after = skeleton::RotationToAxes(*rig.skeleton, *rig.local, rig.Node(c.a));
        // Whatever a loses, b has to take up, so the product down to b is the same for every
        // share.
        EXPECT_LT(k.angularDistance(UnderParentOf(rig, c.a, c.b)), 1e-5) << HumanBoneName(c.a) << " " << c.keep;
        if (c.keep == 1.0f)
        {
            EXPECT_LT(AngleBetween(rig.local->m_X[rig.Node(c.a)].q, oldA), 1e-5) << HumanBoneName(c.a);
        }
        const bool typeOne = rig.skeleton->m_AxesArray[rig.skeleton->m_Node[rig.Node(c.a)].m_AxesId].m_Type == 1;
        // The exact zero is asked only of axes type 1. Bones of other types are held just to the
        // change of x below.
        if (c.keep == 0.0f && typeOne)
        {
            EXPECT_NEAR(after.x, 0.0f, 1e-5) << HumanBoneName(c.a);
        }
        if (c.keep != 1.0f)
        {
            EXPECT_GT(std::fabs(after.x - before.x), 1e-3) << HumanBoneName(c.a);
        }
    }
    // Axes type 3 does not undo its limit scaling on the way back: with limits other than ±1 even
    // a kept twist changes the bone, while the child still keeps its rotation.
    HumanoidRig rig;
    TwistLimbs(rig);
    // Changes the axes of this one rig after posing it. The loop above built its own rigs and is
    // not touched.
    rig.skeleton->m_AxesArray[rig.skeleton->m_Node[rig.Node(kLeftLowerArm)].m_AxesId].m_Type = 3;
    const math::float4 oldA = rig.local->m_X[rig.Node(kLeftLowerArm)].q;
    const Eigen::Quaterniond k = UnderParentOf(rig, kLeftLowerArm, kLeftHand);
    DistributeBoneTwist(*rig.human, *rig.local, *rig.scratch, kLeftLowerArm, kLeftHand, 1.0f);
    EXPECT_GT(AngleBetween(rig.local->m_X[rig.Node(kLeftLowerArm)].q, oldA), 1e-3);
    // The child is corrected from the rotation that a really ends up with, so its own rotation
    // holds even where a has not come back to its old value.
    EXPECT_LT(k.angularDistance(UnderParentOf(rig, kLeftLowerArm, kLeftHand)), 1e-5);
}

TEST(LimbTwist, SpreadingTheLimbsKeepsJointsAndEndsInPlace)
{
    HumanoidRig rig;
    TwistLimbs(rig);
    skeleton::LocalToGlobalXformPose(*rig.skeleton, *rig.local, *rig.global);
    // A second rig with the same pose keeps the state from before the call, since
    // DistributeLimbTwists overwrites the local pose it is given.
    HumanoidRig before;
    TwistLimbs(before);
    skeleton::LocalToGlobalXformPose(*before.skeleton, *before.local, *before.global);
    DistributeLimbTwists(*rig.human, *rig.local, *rig.scratch);
    skeleton::LocalToGlobalXformPose(*rig.skeleton, *rig.local, *rig.global);
    // A turn about a bone's own length leaves the next joint where it was. The toes are in the
    // list because they would swing if a foot's global rotation had changed.
    for (int bone : {kLeftLowerArm, kLeftHand, kRightLowerArm, kRightHand, kLeftLowerLeg, kLeftFoot, kRightLowerLeg, kRightFoot,
                     kLeftToes, kRightToes})
        EXPECT_LT((V(rig.global->m_X[rig.Node(bone)].t) - V(before.global->m_X[rig.Node(bone)].t)).norm(), 1e-5)
            << HumanBoneName(bone);
    for (int bone : {kLeftHand, kRightHand, kLeftFoot, kRightFoot})
        EXPECT_LT(AngleBetween(rig.global->m_X[rig.Node(bone)].q, before.global->m_X[rig.Node(bone)].q), 1e-5) << HumanBoneName(bone);
    // Guards against a call that does nothing, which would pass all the checks above. One changed
    // bone out of the three is enough.
    bool moved = false;
    for (int bone : {kLeftUpperArm, kLeftLowerArm, kRightUpperLeg})
        moved |= AngleBetween(rig.local->m_X[rig.Node(bone)].q, before.local->m_X[rig.Node(bone)].q) > 1e-3;
    EXPECT_TRUE(moved);
}

TEST(LimbTwist, AnEndTwistMovesOntoTheMiddleBoneAboveTheThreshold)
{
    // root, lower arm, hand along x: identity axes frames, type 0, symmetric limits.
    memory::ChainedAllocator allocator{MemLabel::Test};
    skeleton::Skeleton* s = skeleton::AllocSkeleton(3, 2, allocator);
    // Gives the parents -1, 0 and 1, a plain chain.
    for (int n = 0; n < 3; ++n)
        s->m_Node[n].m_ParentId = n - 1;
    // Only the two arm bones get axes entries, so node n uses entry n - 1.
    for (int n = 1; n < 3; ++n)
    {
        s->m_Node[n].m_AxesId = n - 1;
        s->m_AxesArray[n - 1].m_Type = 0;
        s->m_AxesArray[n - 1].m_Limit = {{-1, -1, -1, 0}, {1, 1, 1, 0}};
    }
    Human* human = blob::NewBlobElements<Human>(&allocator, 1);
    human->m_Skeleton.Set(s);
    human->m_HumanBoneIndex[kLeftLowerArm] = 1;
    human->m_HumanBoneIndex[kLeftHand] = 2;
    skeleton::SkeletonPose* local = skeleton::AllocXformPose(*s, allocator);
    skeleton::SkeletonPose* scratch = skeleton::AllocXformPose(*s, allocator);
    // Both translations lie along x, the axis of the twists below, so the twists do not move the
    // joints.
    local->m_X[1].t = {0.3f, 0, 0, 0};
    local->m_X[2].t = {0.25f, 0, 0, 0};

    local->m_X[1].q = F(AboutX(0.3));
    local->m_X[2].q = F(AboutX(0.8));
    // The hand's 0.8 is added to the arm's 0.3, which gives 1.1, and the hand is left without
    // rotation.
    TransferEndTwist(*human, *local, *scratch, kLeftLowerArm, kLeftHand, 0.05f);
    EXPECT_LT(Q(local->m_X[1].q).angularDistance(AboutX(1.1)), 1e-5);
    EXPECT_LT(Q(local->m_X[2].q).angularDistance(Eigen::Quaterniond::Identity()), 1e-5);

    // 0.04 degrees is about 0.0007 radians, below the 0.05 passed to the call.
    const double small = 0.04 / 57.29578;
    local->m_X[1].q = F(AboutX(0.3));
    local->m_X[2].q = F(AboutX(small));
    // Keeps all three nodes for a byte comparison: below the threshold the pose must be left
    // untouched, not rewritten with nearly equal values.
    const math::xform keep[3] = {local->m_X[0], local->m_X[1], local->m_X[2]};
    TransferEndTwist(*human, *local, *scratch, kLeftLowerArm, kLeftHand, 0.05f);
    EXPECT_EQ(std::memcmp(local->m_X.Get(), keep, sizeof(keep)), 0);
}

TEST(LimbTwist, ARotationGoalLeavesTheHandsTwistInTheForearm)
{
    HumanoidRig rig;
    TwistLimbs(rig);
    // SolveHumanIK is handed the global pose as well, and TwistLimbs has changed only the local
    // one.
    skeleton::LocalToGlobalXformPose(*rig.skeleton, *rig.local, *rig.global);
    const Eigen::Vector3d wrist = V(rig.global->m_X[rig.Node(kLeftHand)].t);
    const math::float4 forearmBefore = rig.local->m_X[rig.Node(kLeftLowerArm)].q;
    HumanPose pose;
    const Eigen::Quaterniond goal(Eigen::AngleAxisd(1.2, Eigen::Vector3d(0.3, 0.2, 1).normalized()));
    pose.m_GoalArray[2].m_X.q = F(goal);
    // Only the rotation weight is set. The goal's position has no pull here, so the wrist is
    // expected to stay where it was.
    pose.m_GoalArray[2].m_WeightR = 1.0f;
    SolveHumanIK(*rig.human, pose, *rig.local, *rig.global, *rig.scratch);
    skeleton::LocalToGlobalXformPose(*rig.skeleton, *rig.local, *rig.global);
    const int hand = rig.Node(kLeftHand);
    const skeleton::Axes& axes = rig.skeleton->m_AxesArray[rig.skeleton->m_Node[hand].m_AxesId];
    // The goal describes the hand's axes frame, which is the node's rotation times its post
    // rotation. The inverse post rotation therefore turns the goal into the node's expected
    // rotation.
    EXPECT_LT(Q(rig.global->m_X[hand].q).angularDistance(goal * Q(axes.m_PostQ).inverse()), 1e-4);
    EXPECT_LT((V(rig.global->m_X[hand].t) - wrist).norm(), 1e-5);
    // The forearm took a turn about its own axis: it points where it pointed.
    const int forearm = rig.Node(kLeftLowerArm);
    // The forearm's local rotation must have changed. Together with the unmoved wrist above, this
    // leaves a turn about the line from elbow to wrist.
    EXPECT_GT(AngleBetween(rig.local->m_X[forearm].q, forearmBefore), 1e-3);
}
