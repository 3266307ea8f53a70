// Avatars: their stored form, the checks that keep damaged or incomplete humans from the
// humanoid kernels, and the users' notifications.
#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <cstring>

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Tests/AvatarTestSupport.h"
#include "Runtime/AnimationEvaluation/BlobTransfer.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/LegacyAnimation/Tests/ClipTestSupport.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/MessageHandler.h"

using namespace orvane;
using namespace avatartest;
using orvane::animation::AvatarConstant;

// Tests how an avatar takes, stores, reloads and checks its skeleton data, and who it tells about
// changes. The fixture starts the object model with two extra classes chained onto the clip tests'
// list. Its round trip builds a rig, writes the avatar to bytes, may patch one word, and reads the
// result into a new avatar for the tests to examine. A small user object counts the modification
// messages it gets. The last test works on bare constants instead, comparing root-motion
// compensation with the same transforms multiplied out in Eigen.
class AvatarUserTestObject : public Object
{
    VEXRA_DECLARE_OBJECT_CLASS(AvatarUserTestObject, Object)
public:
    AvatarUserTestObject(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass()
    {
        // The callback is registered for this class's own type, which is what makes the
        // static_cast to it valid.
        MessageHandler::Get().RegisterMessageCallback(
            GetClassTypeStatic(), kOnDidModifyAvatar,
            [](Object* user, int32_t, MessageData&) { ++static_cast<AvatarUserTestObject*>(user)->modified; }, nullptr);
    }
    static void CleanupClass() {}
    // Running total that is not reset, so a test expects 1, 2, 3 after successive events.
    int modified = 0;
};

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(AvatarUserTestObject)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(AvatarUserTestObject)

namespace
{
// The fourth field is the base class's ID: 130 for Avatar, 0 for the user object, which derives
// straight from Object.
constexpr ClassListEntry kAvatarTestClasses[] = {
    {90, "Avatar", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &Avatar::MakeRegistration},
    {1900090, "AvatarUserTestObject", "", 0, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &AvatarUserTestObject::MakeRegistration},
};
// Sized from the entry table, so the two stay the same length when an entry is added.
constinit ClassType gAvatarTestClassRecords[std::size(kAvatarTestClasses)];
const ClassList& AvatarTestClassList()
{
    // Ends in the clip tests' list, so their classes are there along with these two.
    static const ClassList list = {kAvatarTestClasses, static_cast<int32_t>(std::size(kAvatarTestClasses)),
                                   gAvatarTestClassRecords, nullptr, 0, nullptr, &ClipTestClassList()};
    return list;
}

class AvatarTest : public ::testing::Test
{
protected:
    void SetUp() override { StartClipObjectModel(AvatarTestClassList()); }
    void TearDown() override { StopClipObjectModel(); }

    // Writes an avatar holding the rig and reads it into a new avatar.
    Avatar* RoundTrip(const RigOptions& options, bool checked)
    {
        // The source avatar comes first because the rig is built with that avatar's own allocator.
        Avatar* source = Object::Produce<Avatar>();
        source->SetName("Rig");
        AvatarConstant* constant = BuildRig(source->GetAllocator(), options);
        source->SetAvatarConstant(constant, 4096);
        TransferBytes bytes = WriteObjectBytes(*source);
        // -2 means no patch, since -1 is already the root's parent value. The patch is made in the
        // bytes because BuildRig ignores parentOfLast, so the source avatar is still sound when it
        // is set and written.
        if (options.parentOfLast != -2)
        {
            // Stored data from outside: the last avatar node's parent word ("Rig" and its
            // padding, the size, the node count, then 25 nodes of two words).
            const size_t at = 8 + 4 + 4 + 25 * 8;
            // The offset comes to 8 + 4 + 4 + 200 = 216. Node 25 is the last of the chain and its
            // parent is 24, so finding 24 there proves the offset right before the word is
            // overwritten. A change to the stored layout shows up here first.
            int32_t stored = 0;
            std::memcpy(&stored, bytes.data() + at, 4);
            EXPECT_EQ(stored, 24);
            std::memcpy(bytes.data() + at, &options.parentOfLast, 4);
        }
        TypeTree tree;
        // The tree is generated from the live source, so this must come before the source is
        // deleted.
        GenerateTypeTree(*source, tree, kNoTransferOptions);
        Object::Delete(source);
        Avatar* read = Object::Produce<Avatar>();
        if (checked)
            ReadClipChecked(*read, bytes, tree);
        else
            ReadObjectBytes(*read, bytes);
        return read;
    }
};
}  // namespace

TEST_F(AvatarTest, AvatarsReadBackGenericOrHumanoid)
{
    for (bool checked : {false, true})
    {
        Avatar* humanoid = RoundTrip(RigOptions{}, checked);
        ASSERT_NE(humanoid->GetAvatarConstant(), nullptr);
        EXPECT_TRUE(humanoid->IsHuman());
        EXPECT_EQ(humanoid->GetAvatarConstant()->m_AvatarSkeleton->m_Count, 26u);
        // BuildRig maps human bone i to node i + 1, so the jaw, as the last of 25 bones, lands on
        // node 25.
        EXPECT_EQ(humanoid->GetAvatarConstant()->m_Human->m_HumanBoneIndex[human::kJaw], 25);
        Object::Delete(humanoid);

        RigOptions generic;
        generic.humanoid = false;
        Avatar* rig = RoundTrip(generic, checked);
        ASSERT_NE(rig->GetAvatarConstant(), nullptr);
        EXPECT_FALSE(rig->IsHuman());
        // No human was stored: the writer wrote an empty one.
        ASSERT_FALSE(rig->GetAvatarConstant()->m_Human.IsNull());
        // A generic avatar reads back with a human that is present but has no nodes, so a non-null
        // m_Human alone does not mean humanoid.
        EXPECT_TRUE(rig->GetAvatarConstant()->m_Human->m_Skeleton.IsNull() ||
                    rig->GetAvatarConstant()->m_Human->m_Skeleton->m_Count == 0);
        EXPECT_EQ(rig->GetAvatarConstant()->m_RootMotionBoneIndex, 1);
        Object::Delete(rig);
    }
}

TEST_F(AvatarTest, IncompleteOrDamagedAvatarsAreRefusedWithOneError)
{
    struct Case
    {
        const char* name;
        RigOptions options;
        // True when the avatar keeps its skeleton and merely stays generic; false when the whole
        // constant is dropped on reading.
        bool keepsConstant;
        const char* error;
    };
    RigOptions noChestNeckEyes;  // allowed absences
    noChestNeckEyes.dropBone = human::kChest;
    // Options are listed as humanoid, dropped bone, jaw index, last parent. An index of 400 is far
    // past the 26 nodes, and parent 30 breaks the rule that a parent comes before its child, here
    // node 25.
    const Case cases[] = {
        {"no chest", noChestNeckEyes, true, nullptr},
        {"no hips", {true, human::kHips, 0, -2}, true, "Avatar 'Rig' cannot be used as a humanoid (a required human bone is absent): it stays generic."},
        {"no head", {true, human::kHead, 0, -2}, true, "Avatar 'Rig' cannot be used as a humanoid (a required human bone is absent): it stays generic."},
        {"a bone past the skeleton", {true, -1, 400, -2}, true, "Avatar 'Rig' cannot be used as a humanoid (a human bone index is past the skeleton): it stays generic."},
        {"a parent past its node", {true, -1, 0, 30}, false, "Avatar 'Rig' has damaged data (a node's parent does not come before it): it loads empty."},
    };
    for (const Case& c : cases)
    {
        // Opened before the round trip, so it also catches the error logged when the source is
        // set, and made anew for each case so the counts start from zero.
        LogCapture log;
        Avatar* avatar = RoundTrip(c.options, true);
        EXPECT_EQ(avatar->GetAvatarConstant() != nullptr, c.keepsConstant) << c.name;
        EXPECT_EQ(avatar->IsHuman(), c.error == nullptr) << c.name;
        if (c.error != nullptr)
        {
            // Once when built and set (unless the damage came with the stored bytes), once when read.
            EXPECT_EQ(log.CountOf(c.error), c.keepsConstant ? 2u : 1u) << c.name;
        }
        else
            EXPECT_EQ(log.Count(), 0u) << c.name;
        Object::Delete(avatar);
    }
}

TEST_F(AvatarTest, UsersHearChangesLoadsAndTheDeletion)
{
    AvatarUserTestObject* user = Object::Produce<AvatarUserTestObject>();
    Avatar* avatar = Object::Produce<Avatar>();
    avatar->AddUser(*user);
    // Adding the same user again must change nothing: the count stays 1 and each later event
    // raises the counter by one, not two.
    avatar->AddUser(*user);
    EXPECT_EQ(avatar->GetUserCount(), 1u);
    avatar->SetAvatarConstant(BuildRig(avatar->GetAllocator(), RigOptions{}), 0);
    EXPECT_EQ(user->modified, 1);
    avatar->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(user->modified, 2);
    // Deleting the avatar notifies its users too, so the user has to outlive it.
    Object::Delete(avatar);
    EXPECT_EQ(user->modified, 3);
    Object::Delete(user);
}

TEST_F(AvatarTest, ConsistencyRebuildsAHumanMapOfTheWrongSize)
{
    Avatar* avatar = Object::Produce<Avatar>();
    AvatarConstant* constant = BuildRig(avatar->GetAllocator(), RigOptions{});
    avatar->SetAvatarConstant(constant, 0);
    // BuildRig leaves the human map empty, so its count of 0 disagrees with the 26 skeleton nodes
    // until CheckConsistency rebuilds it. Both skeletons have the same nodes and ids, so the map
    // is the identity and entry 7 holds 7.
    EXPECT_EQ(constant->m_HumanSkeletonIndexCount, 0u);
    avatar->CheckConsistency();
    ASSERT_EQ(constant->m_HumanSkeletonIndexCount, 26u);
    EXPECT_EQ(constant->m_HumanSkeletonIndexArray[7], 7);
    EXPECT_TRUE(avatar->IsHuman());
    Object::Delete(avatar);
}

namespace
{
math::xform RandomishXform(double angle, const Eigen::Vector3d& axis, const Eigen::Vector3d& t)
{
    // AngleAxis needs a unit axis, hence the normalizing; callers pass axes such as (1, 2, 0).
    const Eigen::Quaterniond q(Eigen::AngleAxisd(angle, axis.normalized()));
    math::xform x;
    x.t = {float(t.x()), float(t.y()), float(t.z()), 0};
    x.q = {float(q.x()), float(q.y()), float(q.z()), float(q.w())};
    return x;
}
Eigen::Affine3d Affine(const math::xform& x)
{
    // Eigen's quaternion constructor takes w first, unlike the x, y, z, w order of the stored
    // rotation. Scale is left out.
    return Eigen::Translation3d(x.t.x, x.t.y, x.t.z) * Eigen::Quaterniond(x.q.w, x.q.x, x.q.y, x.q.z).normalized();
}
}  // namespace

TEST_F(AvatarTest, RootMotionCompensationKeepsTheBoneWhereItWas)
{
    // Avatar nodes root, a, b, c in a chain; the root-motion bone is a (chain root, a) or b
    // (chain root, a, b). Positions and rotations of a and b are bound, scales are not.
    for (const int32_t bone : {0, 1, 2})
    {
        memory::ChainedAllocator allocator(MemLabel::Test);
        AvatarConstant* c = blob::NewBlobElements<AvatarConstant>(&allocator, 1);
        skeleton::Skeleton* avatar = ChainSkeleton(allocator, {-1, 0, 1, 2});
        c->m_AvatarSkeleton.Set(avatar);
        skeleton::SkeletonPose* rest = skeleton::AllocXformPose(*avatar, allocator);
        // Node i is turned by 0.1 * i and raised by 0.5 * i, so node 2 gets 0.2 and 1.0. Node 0
        // comes out as identity, which is why the expected placements below have no factor for the
        // root's rest pose.
        for (int i = 0; i < 4; ++i)
            rest->m_X[i] = RandomishXform(0.1 * i, {0, 0, 1}, {0, 0.5 * i, 0});
        c->m_AvatarSkeletonPose.Set(rest);
        c->m_RootMotionBoneIndex = bone;
        std::vector<int32_t> parents;
        // Bone 2 gives the parents -1, 0, 1. The chain is a prefix of the avatar skeleton, so its
        // map to avatar nodes is the identity.
        for (int32_t i = 0; i <= bone; ++i)
            parents.push_back(i - 1);
        skeleton::Skeleton* chain = ChainSkeleton(allocator, parents);
        c->m_RootMotionSkeleton.Set(chain);
        int32_t* toAvatar = blob::NewBlobElements<int32_t>(&allocator, parents.size());
        for (int32_t i = 0; i <= bone; ++i)
            toAvatar[i] = i;
        c->m_RootMotionSkeletonIndexArray.Set(toAvatar);
        c->m_RootMotionSkeletonIndexCount = uint32_t(parents.size());
        skeleton::SkeletonPose* poseA = skeleton::AllocXformPose(*chain, allocator);
        skeleton::SkeletonPose* poseB = skeleton::AllocXformPose(*chain, allocator);

        // Each entry gives a node's slots in the position, rotation and scale arrays, -1 meaning
        // not bound: node 1 reads slot 0 and node 2 reads slot 1.
        animation::SkeletonTQSMap indexes[4];
        indexes[1] = {0, 0, -1};
        indexes[2] = {1, 1, -1};
        const math::xform a = RandomishXform(0.7, {1, 2, 0}, {0.1, 1.0, 0.2});
        const math::xform b = RandomishXform(-0.4, {0, 1, 1}, {0.3, 0.4, -0.1});
        math::float3 positions[2] = {a.t, b.t}, scales[1];
        math::float4 rotations[2] = {a.q, b.q};
        animation::TransformValues values{positions, rotations, scales};
        const math::xform motion = RandomishXform(1.1, {0, 1, 0}, {2.0, 0.0, -1.0});
        // The set of a root-motion output: current by motionX, start and stop by theirs.
        math::float3 setPositions[3][2] = {{a.t, b.t}, {a.t, b.t}, {a.t, b.t}}, setScales[3][1];
        math::float4 setRotations[3][2] = {{a.q, b.q}, {a.q, b.q}, {a.q, b.q}};
        animation::TransformValues setValues[3] = {{setPositions[0], setRotations[0], setScales[0]},
                                                   {setPositions[1], setRotations[1], setScales[1]},
                                                   {setPositions[2], setRotations[2], setScales[2]}};
        animation::MotionOutput rootMotion;
        rootMotion.motionX = motion;
        rootMotion.motionStartX = RandomishXform(0.3, {1, 0, 0}, {0.5, 0.0, 0.0});
        rootMotion.motionStopX = RandomishXform(-0.8, {0, 0, 1}, {0.0, 0.0, 1.5});
        Avatar::RootMotionBoneCompensationSet(*c, indexes, rootMotion, setValues[0], setValues[1], setValues[2], *poseA, *poseB, true);
        Avatar::RootMotionBoneCompensation(*c, indexes, motion, values, *poseA, *poseB);
        // motionX equals motion and the inputs are the same, so the set call must match the single
        // call bit for bit, not just closely. The two scratch poses are shared by all calls, so a
        // result that depended on their old contents could fail here as well.
        EXPECT_EQ(std::memcmp(setPositions[0], positions, sizeof(positions)), 0) << bone;
        EXPECT_EQ(std::memcmp(setRotations[0], rotations, sizeof(rotations)), 0) << bone;
        for (int k = 1; k < 3; ++k)
        {
            // Fresh copies of a and b, because compensation rewrites the values in place.
            math::float3 p[2] = {a.t, b.t}, sc[1];
            math::float4 q[2] = {a.q, b.q};
            animation::TransformValues direct{p, q, sc};
            Avatar::RootMotionBoneCompensation(*c, indexes, k == 1 ? rootMotion.motionStartX : rootMotion.motionStopX, direct, *poseA,
                                               *poseB);
            EXPECT_EQ(std::memcmp(setPositions[k], p, sizeof(p)), 0) << bone << " " << k;
            EXPECT_EQ(std::memcmp(setRotations[k], q, sizeof(q)), 0) << bone << " " << k;
        }

        // Starting from copies of a and b keeps their scales, so whole transforms can be compared
        // bytewise below.
        math::xform after[2] = {a, b};
        for (int i = 0; i < 2; ++i)
            after[i].t = positions[i], after[i].q = rotations[i];
        if (bone == 0)
        {
            // The root alone: nothing to compensate.
            EXPECT_EQ(std::memcmp(&after[0], &a, sizeof(math::xform)), 0);
            EXPECT_EQ(std::memcmp(&after[1], &b, sizeof(math::xform)), 0);
            continue;
        }
        // Under the moved root the bone lands where it was under the unmoved one; the nodes above
        // it keep their values.
        const Eigen::Affine3d before = bone == 1 ? Affine(a) : Affine(a) * Affine(b);
        // For bone 1 this asks for a' = inverse(motion) * a. For bone 2, a stays and b' =
        // inverse(a) * inverse(motion) * a * b, so that motion * a * b' equals a * b again.
        const Eigen::Affine3d moved = bone == 1 ? Affine(motion) * Affine(after[0]) : Affine(motion) * Affine(after[0]) * Affine(after[1]);
        EXPECT_LT((moved.matrix() - before.matrix()).norm(), 1e-5) << bone;
        // With bone 1, b is a child of the corrected node and keeps its local values exactly.
        if (bone == 2)
            EXPECT_EQ(std::memcmp(&after[0], &a, sizeof(math::xform)), 0);
        else
            EXPECT_EQ(std::memcmp(&after[1], &b, sizeof(math::xform)), 0);
    }
}
