// Avatars from text sources: the fixture file (a generic rig with a root-motion bone and a
// T-posed humanoid) written by the serialized-file writer and read back through the reader; the
// humanoid, and its variant without Chest, UpperChest, Neck and eyes, through a fixed muscle pose,
// the IK pass with a look-at target and foot goals and the limb twists, its global bone positions
// against Golden/HumanoidAvatar.txt (within 1e-4; VEXRA_WRITE_GOLDEN=1 rewrites it); bad
// statements named by their line.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

#include "Runtime/Animation/Avatar.h"
#include "Runtime/AnimationSource/AvatarSource.h"
#include "Runtime/Animation/Tests/GoldenText.h"
#include "Runtime/AnimationEvaluation/HumanNames.h"
#include "Runtime/AnimationEvaluation/Tests/HumanoidRig.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/LegacyAnimation/Tests/ClipTestSupport.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/Serialize/CommonString.h"
#include "Runtime/SerializedFileWriter/SerializedFileSource.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

using namespace orvane;

namespace
{
// Also passed to the object parser as its base directory. VEXRA_SOURCE_DIR has to be a string
// literal, since it is joined to the path at compile time.
const core::string kAvatarSources(VEXRA_SOURCE_DIR "/Runtime/Animation/Tests/Avatars");
const char* const kAvatarGolden = VEXRA_SOURCE_DIR "/Runtime/Animation/Tests/Golden/HumanoidAvatar.txt";

constexpr ClassListEntry kAvatarSourceClasses[] = {
    {90, "Avatar", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &Avatar::MakeRegistration},
};
// One record for each table entry, sized from the table so that the two cannot drift apart when an
// entry is added.
constinit ClassType gAvatarSourceClassRecords[std::size(kAvatarSourceClasses)];
const ClassList& AvatarSourceClassList()
{
    // Built on the first call and kept for the rest of the process, so the returned reference
    // stays valid. The last field links the clip tests' list, which makes those classes available
    // next to Avatar.
    static const ClassList list = {kAvatarSourceClasses, static_cast<int32_t>(std::size(kAvatarSourceClasses)),
                                   gAvatarSourceClassRecords, nullptr, 0, nullptr, &ClipTestClassList()};
    return list;
}

// Pairs each line with its 1-based number, which the parser's errors quote. Blank lines keep their
// place in the count, a trailing newline adds no extra line, and empty text gives an empty vector.
std::vector<std::pair<int, std::string>> SourceLines(const std::string& text)
{
    std::vector<std::pair<int, std::string>> lines;
    std::istringstream stream(text);
    int number = 0;
    for (std::string line; std::getline(stream, line);)
        lines.push_back({++number, line});
    return lines;
}

// Owns every avatar a test makes through m_Avatars; the pointers its helpers return are borrowed
// and end with TearDown.
class AvatarSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The object model comes up before anything produces an Avatar and is stopped last in
        // TearDown. The file system and the common string table are made only when absent and are
        // not torn down here, so later tests in the process find them.
        StartClipObjectModel(AvatarSourceClassList());
        if (GetFileSystem() == nullptr)
            CreateFileSystem();
        if (GetCommonStringTable() == nullptr)
            CreateCommonStringTable();
        CreatePersistentManager();
        // The process id keeps test processes running at the same time out of each other's
        // directory. Tests within one process reuse the name, as TearDown empties it between them.
        m_Directory = testing::TempDir() + "vexra-avatars-" + std::to_string(getpid());
        std::filesystem::create_directories(m_Directory);
    }
    void TearDown() override
    {
        // Deleted while the object model is still running. The list also holds avatars whose
        // source was refused.
        for (Avatar* avatar : m_Avatars)
            Object::Delete(avatar);
        DestroyPersistentManager();
        std::filesystem::remove_all(m_Directory);
        StopClipObjectModel();
    }

    // The fixture file written from its source and read back: path ids 1 (generic), 2 (humanoid).
    std::vector<Avatar*> ReadFixtureFile()
    {
        core::string text;
        // The checks in this helper are EXPECT, not ASSERT, because a fatal gtest assertion cannot
        // be used in a function that returns a value; after a failure the remaining steps still
        // run.
        EXPECT_TRUE(ReadStringFromFile(&text, kAvatarSources + "/avatars.txt"));
        // A global hook that lets the parser turn avatar statements into objects. It must be set
        // before the objects are parsed, and is cleared below so that it does not outlast this
        // call.
        SetSerializedFileSourceObjectMaker(&MakeAvatarFromSource);
        SerializedFileWriterOptions options;
        core::string error;
        // The options come from the same text as the objects but are parsed first, because the
        // writer is constructed with them.
        EXPECT_TRUE(ParseSerializedFileSourceOptions(text, options, error)) << error.c_str();
        const std::string path = m_Directory + "/avatars.assets";
        {
            // The inner scope destroys the writer before the avatars made from the source are
            // released.
            SerializedFileWriter writer(options);
            EXPECT_TRUE(ParseSerializedFileSourceObjects(text, writer, error, kAvatarSources)) << error.c_str();
            EXPECT_TRUE(writer.WriteToFile(core::string(path.c_str())));
        }
        ReleaseSourceAvatars();
        SetSerializedFileSourceObjectMaker(nullptr);
        SerializedFile* file = CreateSerializedFile();
        EXPECT_EQ(file->InitializeRead(core::string(path.c_str()), nullptr, 7168, false, 0, 0, 0xFFFFFFFFu), 0);
        std::vector<Avatar*> read;
        for (int64_t pathID = 1; pathID <= 2; ++pathID)
        {
            Avatar* avatar = Object::Produce<Avatar>();
            // Recorded before the read, so TearDown deletes it whatever happens next. Path ids are
            // read in order, which puts the generic rig at index 0 and the humanoid at index 1.
            m_Avatars.push_back(avatar);
            file->ReadObject(pathID, 1, false, *avatar);
            avatar->AwakeFromLoad(kDidLoadFromDisk);
            read.push_back(avatar);
        }
        file->Release();
        return read;
    }

    // Returns null when the source is refused, with the reason in error; the avatar itself stays
    // in m_Avatars either way.
    Avatar* FromSource(const std::string& text, core::string& error)
    {
        Avatar* avatar = Object::Produce<Avatar>();
        m_Avatars.push_back(avatar);
        return ReadAvatarSource(SourceLines(text), *avatar, error) ? avatar : nullptr;
    }

    std::string m_Directory;
    std::vector<Avatar*> m_Avatars;
};

// The golden run's evaluation on an avatar's human, its global positions by node name.
std::string EvaluateAvatar(Avatar& avatar, const char* heading)
{
    // Dereferences the human without a check, so callers assert IsHuman first.
    const human::Human& h = *avatar.GetAvatarConstant()->m_Human;
    // The three poses come from this local allocator and must not be used after the function
    // returns; only the text leaves it.
    memory::ChainedAllocator allocator{MemLabel::Test, 1 << 14};
    skeleton::SkeletonPose* local = skeleton::AllocXformPose(*h.m_Skeleton, allocator);
    skeleton::SkeletonPose* global = skeleton::AllocXformPose(*h.m_Skeleton, allocator);
    skeleton::SkeletonPose* scratch = skeleton::AllocXformPose(*h.m_Skeleton, allocator);
    human::HumanPose work;
    humanoid_rig::RunRetargetAndIK(h, humanoid_rig::FixturePose(), work, *local, *global, *scratch);
    std::string log = std::string(heading) + "\n";
    char line[160];
    for (uint32_t n = 0; n < h.m_Skeleton->m_Count; ++n)
    {
        const math::float3& t = global->m_X[n].t;
        // One test covers three components: a NaN or an infinity in any of them makes the sum
        // non-finite too.
        EXPECT_TRUE(std::isfinite(t.x + t.y + t.z)) << n;
        // Nodes are identified by index, so reordering the skeleton changes the text. Five
        // decimals are finer than the golden tolerance of 1e-4.
        std::snprintf(line, sizeof(line), "node %u %.5f %.5f %.5f\n", n, t.x, t.y, t.z);
        log += line;
    }
    return log;
}
}  // namespace

TEST_F(AvatarSourceTest, TheFixtureFileHoldsAGenericRigAndAHumanoid)
{
    // Capturing starts before the fixture is written, so a message from either the writing or the
    // reading fails the count.
    LogCapture log;
    const std::vector<Avatar*> avatars = ReadFixtureFile();
    EXPECT_EQ(log.Count(), 0u);
    const animation::AvatarConstant* generic = avatars[0]->GetAvatarConstant();
    ASSERT_NE(generic, nullptr);
    EXPECT_STREQ(avatars[0]->GetName(), "Generic");
    EXPECT_FALSE(avatars[0]->IsHuman());
    EXPECT_EQ(generic->m_AvatarSkeleton->m_Count, 4u);
    EXPECT_EQ(generic->m_RootMotionBoneIndex, 1);
    // The root-motion chain: the root, then Body at its rest place, each with its avatar node.
    ASSERT_FALSE(generic->m_RootMotionSkeleton.IsNull());
    EXPECT_EQ(generic->m_RootMotionSkeleton->m_Count, 2u);
    EXPECT_EQ(generic->m_RootMotionSkeleton->m_ID[1], generic->m_AvatarSkeleton->m_ID[1]);
    ASSERT_EQ(generic->m_RootMotionSkeletonIndexCount, 2u);
    // Maps chain nodes to avatar nodes: 0 to 0 and 1 to 1.
    EXPECT_EQ(generic->m_RootMotionSkeletonIndexArray[0], 0);
    EXPECT_EQ(generic->m_RootMotionSkeletonIndexArray[1], 1);
    EXPECT_NEAR(generic->m_RootMotionSkeletonPose->m_X[1].t.y, 1.0f, 1e-6f);
    EXPECT_NEAR(generic->m_RootMotionBoneX.t.y, 1.0f, 1e-6f);
    EXPECT_EQ(generic->m_AvatarSkeleton->m_AxesArray[1].m_Type, 3u);

    const animation::AvatarConstant* humanoid = avatars[1]->GetAvatarConstant();
    ASSERT_NE(humanoid, nullptr);
    EXPECT_TRUE(avatars[1]->IsHuman());
    const human::Human& h = *humanoid->m_Human;
    EXPECT_EQ(h.m_Skeleton->m_Count, 56u);
    // An unmapped bone has index -1, so this requires the full humanoid to map every human bone.
    for (int b = 0; b < human::kHumanBoneCount; ++b)
        EXPECT_GE(h.m_HumanBoneIndex[b], 0) << human::HumanBoneName(b);
    EXPECT_TRUE(h.m_HasLeftHand && h.m_HasRightHand);
    EXPECT_GE(h.m_RightHand->m_HandBoneIndex[14], 0);
    // The axes the source aims: the left upper arm's bone axis points at the lower arm.
    const skeleton::Axes& arm = h.m_Skeleton->m_AxesArray[h.m_Skeleton->m_Node[h.m_HumanBoneIndex[human::kLeftUpperArm]].m_AxesId];
    // Eigen's constructor takes w first.
    const Eigen::Quaterniond post(arm.m_PostQ.w, arm.m_PostQ.x, arm.m_PostQ.y, arm.m_PostQ.z);
    // The lower arm's offset from the upper arm. Its length is sqrt(0.28² + 0.015²), about 0.2804,
    // which the axes must hold as m_Length, while the post rotation must carry +x onto its
    // direction.
    const Eigen::Vector3d toElbow(-0.28, 0, -0.015);
    EXPECT_LT((post * Eigen::Vector3d::UnitX() - toElbow.normalized()).norm(), 1e-6);
    EXPECT_NEAR(arm.m_Length, toElbow.norm(), 1e-6);
    // A bone axis along −x is a half turn about y.
    const int32_t distal = h.m_LeftHand->m_HandBoneIndex[14];
    const skeleton::Axes& tip = h.m_Skeleton->m_AxesArray[h.m_Skeleton->m_Node[distal].m_AxesId];
    // Opposite directions leave the axis of the half turn open, so the exact values pin the choice
    // of y, with w 0.
    EXPECT_EQ(tip.m_PostQ.y, 1.0f);
    EXPECT_EQ(tip.m_PostQ.w, 0.0f);
    EXPECT_FLOAT_EQ(tip.m_Length, 0.05f);
}

TEST_F(AvatarSourceTest, TheHumanoidAndItsVariantMatchTheirGolden)
{
    const std::vector<Avatar*> avatars = ReadFixtureFile();
    ASSERT_TRUE(avatars[1]->IsHuman());
    std::string log = EvaluateAvatar(*avatars[1], "humanoid");

    core::string text, error;
    ASSERT_TRUE(ReadStringFromFile(&text, kAvatarSources + "/humanoid.avatar"));
    // The drop statements follow the whole source, when the bones they name are already declared.
    // The file has to end in a newline, or the first drop would join its last line.
    Avatar* reduced = FromSource(std::string(text.c_str()) + "drop Chest\ndrop UpperChest\ndrop Neck\ndrop LeftEye\ndrop RightEye\n", error);
    ASSERT_NE(reduced, nullptr) << error.c_str();
    ASSERT_TRUE(reduced->IsHuman());
    const human::Human& h = *reduced->GetAvatarConstant()->m_Human;
    for (int b : {human::kChest, human::kUpperChest, human::kNeck, human::kLeftEye, human::kRightEye})
        EXPECT_EQ(h.m_HumanBoneIndex[b], -1) << human::HumanBoneName(b);
    // The full humanoid's 56 nodes less the five dropped.
    EXPECT_EQ(h.m_Skeleton->m_Count, 51u);
    // Both runs share one log, so the golden file holds the two sections in this order.
    log += EvaluateAvatar(*reduced, "humanoid without Chest UpperChest Neck eyes");
    goldentext::ExpectMatchesFile(log, kAvatarGolden);
}

TEST_F(AvatarSourceTest, BadStatementsNameTheirLine)
{
    struct Case
    {
        const char* source;
        const char* error;
    };
    // Most messages start with the line at fault. A missing node for a bone, or axes with nothing
    // to aim at, names the avatar instead; without a name statement that name is empty, hence
    // "avatar :". A nan coordinate is refused with the same message as a missing one.
    const Case cases[] = {
        {"node Root - 0 0 0\nnode Arm Nowhere 1 0 0\n", "line 2: node Arm: parent Nowhere is not an earlier node"},
        {"node Root - 0 0 0\nnode Arm Root 1 0\n", "line 2: node wants a name, a parent and a position"},
        {"node Root - 0 0 0\nnode Again - 0 0 0\n", "line 2: the first node, and only it, is the root"},
        {"node Root - 0 0 0\nnode Arm Root 1 0 0\naxes Arm 5\n", "line 3: axes wants a node other than the root and a type 0-3"},
        {"node Root - 0 0 0\nnode Arm Root 1 0 0\naxes Arm 0 limit 1 2\n", "line 3: axes: unknown or incomplete word 'limit'"},
        {"node Root - 0 0 0\nbone Tail Root\n", "line 2: unknown human bone Tail"},
        {"node Root - 0 0 0\nfinger Middle 3 Root\n", "line 2: finger wants Left or Right and a phalange 0-14"},
        {"node Root - 0 0 0\nnode Arm Root nan 0 0\n", "line 2: node wants a name, a parent and a position"},
        {"name Lone\nnode Root - 0 0 0\nnode Arm Root 1 0 0\naxes Arm 0\n", "avatar Lone: axes of Arm: no child to aim at and no aim"},
        {"node Root - 0 0 0\nbone Hips Missing\n", "avatar : bone Hips: no node Missing"},
        {"wave\n", "line 1: unknown statement 'wave'"},
        {"", "an avatar source wants at least its root node"},
    };
    for (const Case& c : cases)
    {
        // Fresh for each case, so a message cannot carry over from the one before; the comparison
        // below takes the whole text.
        core::string error;
        EXPECT_EQ(FromSource(c.source, error), nullptr) << c.source;
        EXPECT_STREQ(error.c_str(), c.error) << c.source;
    }
    // A humanoid source without a required bone loads, but stays generic with one error.
    LogCapture log;
    core::string error;
    Avatar* armless = FromSource("name Armless\nnode Root - 0 0 0\nnode Hips Root 0 1 0\nbone Hips Hips\n", error);
    ASSERT_NE(armless, nullptr) << error.c_str();
    EXPECT_FALSE(armless->IsHuman());
    // The missing bones are reported through the log, not through error, and the capture begins
    // after the table so its cases do not count.
    EXPECT_EQ(log.Count(), 1u);
}
