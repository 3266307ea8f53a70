// Avatars: their stored form, the checks that keep damaged or incomplete humans from the
// humanoid kernels, and the users' notifications.
#include <gtest/gtest.h>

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

class AvatarUserTestObject : public Object
{
    VEXRA_DECLARE_OBJECT_CLASS(AvatarUserTestObject, Object)
public:
    AvatarUserTestObject(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass()
    {
        MessageHandler::Get().RegisterMessageCallback(
            GetClassTypeStatic(), kOnDidModifyAvatar,
            [](Object* user, int32_t, MessageData&) { ++static_cast<AvatarUserTestObject*>(user)->modified; }, nullptr);
    }
    static void CleanupClass() {}
    int modified = 0;
};

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(AvatarUserTestObject)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(AvatarUserTestObject)

namespace
{
constexpr ClassListEntry kAvatarTestClasses[] = {
    {90, "Avatar", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &Avatar::MakeRegistration},
    {1900090, "AvatarUserTestObject", "", 0, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &AvatarUserTestObject::MakeRegistration},
};
constinit ClassType gAvatarTestClassRecords[std::size(kAvatarTestClasses)];
const ClassList& AvatarTestClassList()
{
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
        Avatar* source = Object::Produce<Avatar>();
        source->SetName("Rig");
        AvatarConstant* constant = BuildRig(source->GetAllocator(), options);
        source->SetAvatarConstant(constant, 4096);
        TransferBytes bytes = WriteObjectBytes(*source);
        if (options.parentOfLast != -2)
        {
            // Stored data from outside: the last avatar node's parent word ("Rig" and its
            // padding, the size, the node count, then 25 nodes of two words).
            const size_t at = 8 + 4 + 4 + 25 * 8;
            int32_t stored = 0;
            std::memcpy(&stored, bytes.data() + at, 4);
            EXPECT_EQ(stored, 24);
            std::memcpy(bytes.data() + at, &options.parentOfLast, 4);
        }
        TypeTree tree;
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
        EXPECT_EQ(humanoid->GetAvatarConstant()->m_Human->m_HumanBoneIndex[human::kJaw], 25);
        Object::Delete(humanoid);

        RigOptions generic;
        generic.humanoid = false;
        Avatar* rig = RoundTrip(generic, checked);
        ASSERT_NE(rig->GetAvatarConstant(), nullptr);
        EXPECT_FALSE(rig->IsHuman());
        // No human was stored: the writer wrote an empty one.
        ASSERT_FALSE(rig->GetAvatarConstant()->m_Human.IsNull());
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
        bool keepsConstant;
        const char* error;
    };
    RigOptions noChestNeckEyes;  // allowed absences
    noChestNeckEyes.dropBone = human::kChest;
    const Case cases[] = {
        {"no chest", noChestNeckEyes, true, nullptr},
        {"no hips", {true, human::kHips, 0, -2}, true, "Avatar 'Rig' cannot be used as a humanoid (a required human bone is absent): it stays generic."},
        {"no head", {true, human::kHead, 0, -2}, true, "Avatar 'Rig' cannot be used as a humanoid (a required human bone is absent): it stays generic."},
        {"a bone past the skeleton", {true, -1, 400, -2}, true, "Avatar 'Rig' cannot be used as a humanoid (a human bone index is past the skeleton): it stays generic."},
        {"a parent past its node", {true, -1, 0, 30}, false, "Avatar 'Rig' has damaged data (a node's parent does not come before it): it loads empty."},
    };
    for (const Case& c : cases)
    {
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
    avatar->AddUser(*user);
    EXPECT_EQ(avatar->GetUserCount(), 1u);
    avatar->SetAvatarConstant(BuildRig(avatar->GetAllocator(), RigOptions{}), 0);
    EXPECT_EQ(user->modified, 1);
    avatar->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(user->modified, 2);
    Object::Delete(avatar);
    EXPECT_EQ(user->modified, 3);
    Object::Delete(user);
}

TEST_F(AvatarTest, ConsistencyRebuildsAHumanMapOfTheWrongSize)
{
    Avatar* avatar = Object::Produce<Avatar>();
    AvatarConstant* constant = BuildRig(avatar->GetAllocator(), RigOptions{});
    avatar->SetAvatarConstant(constant, 0);
    EXPECT_EQ(constant->m_HumanSkeletonIndexCount, 0u);
    avatar->CheckConsistency();
    ASSERT_EQ(constant->m_HumanSkeletonIndexCount, 26u);
    EXPECT_EQ(constant->m_HumanSkeletonIndexArray[7], 7);
    EXPECT_TRUE(avatar->IsHuman());
    Object::Delete(avatar);
}
