// The humanoid avatar steps on the fixture humanoid: the pivot between the feet and the drift it
// takes out of the root motion, the foot stabilization's thresholds, the IK solve skipped without
// work, a foot goal reached, and the rest pose retargeted and written back as the avatar's rest.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Animation/AvatarSteps.h"
#include "Runtime/AnimationSource/Tests/HumanoidFixture.h"
#include "Runtime/AnimationEvaluation/BoneMath.h"
#include "Runtime/AnimationEvaluation/HumanRetarget.h"
#include "Runtime/LegacyAnimation/Tests/ClipTestSupport.h"

using namespace orvane;
using namespace orvane::animation;

namespace
{
constexpr ClassListEntry kStepClasses[] = {
    {90, "Avatar", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &Avatar::MakeRegistration},
};
constinit ClassType gStepClassRecords[std::size(kStepClasses)];
const ClassList& StepClassList()
{
    static const ClassList list = {kStepClasses, static_cast<int32_t>(std::size(kStepClasses)), gStepClassRecords, nullptr, 0, nullptr,
                                   &ClipTestClassList()};
    return list;
}

math::float3 F3(float x, float y, float z)
{
    return {x, y, z, 0.0f};
}

class AvatarStepsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartClipObjectModel(StepClassList());
        Avatar* avatar = humanoidfixture::ReadFixtureHumanoid(m_Objects);
        ASSERT_NE(avatar, nullptr);
        m_Avatar = avatar->GetAvatarConstant();
        m_Human = m_Avatar->m_Human.Get();
        m_Workspace = CreateAvatarWorkspace(*m_Avatar, false, m_Allocator);
        m_Output = CreateAvatarOutput(*m_Avatar, m_Allocator);
        m_Workspace->motion = &m_Motion;
        ResetMotionOutput(m_Motion);
        ASSERT_TRUE(HasHumanSteps(*m_Avatar, *m_Workspace, *m_Output));
    }
    void TearDown() override
    {
        if (m_Workspace != nullptr)
            m_Workspace->motion = nullptr;
        DestroyAvatarWorkspace(m_Workspace, m_Allocator);
        DestroyAvatarOutput(m_Output, m_Allocator);
        for (Object* object : m_Objects)
            Object::Delete(object);
        StopClipObjectModel();
    }

    human::HumanPose& Pose() { return *m_Workspace->humanPoses[1]; }
    int32_t Node(int bone) const { return m_Human->m_HumanBoneIndex[bone]; }

    // The rest pose of the human skeleton as a muscle-space pose.
    human::HumanPose RestPose()
    {
        skeleton::SkeletonPose* global = skeleton::AllocXformPose(*m_Human->m_Skeleton, m_Allocator);
        skeleton::LocalToGlobalXformPose(*m_Human->m_Skeleton, *m_Human->m_SkeletonPose, *global);
        human::HumanPose pose;
        human::SkeletonToHumanPose(*m_Human, *m_Human->m_SkeletonPose, *global, pose);
        skeleton::FreeXformPose(global, m_Allocator);
        return pose;
    }

    std::vector<Object*> m_Objects;
    memory::OrvaneAllocator m_Allocator{MemLabel::Test};
    const AvatarConstant* m_Avatar = nullptr;
    const human::Human* m_Human = nullptr;
    AvatarWorkspace* m_Workspace = nullptr;
    AvatarOutput* m_Output = nullptr;
    MotionOutput m_Motion;
    AvatarInput m_Input;
    AvatarMemory m_Memory;
};

// The pivot weight leans toward the foot that moves less, as far as the horizontal motion weight
// lets it; with both feet still it is halfway.
TEST_F(AvatarStepsTest, ThePivotLeansTowardThePlantedFoot)
{
    struct Case
    {
        float leftMove, rightMove, horizontal, weight;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 1.0f, 0.5f},   // both still
        {0.05f, 0.0f, 1.0f, 1.0f},  // left moves, right planted: on the right foot
        {0.05f, 0.0f, 0.5f, 0.75f}, // half the horizontal weight: half way there
        {0.0f, 0.03f, 1.0f, 0.0f},  // right moves: on the left foot
        {0.03f, 0.01f, 1.0f, 0.75f},
    };
    for (const Case& c : cases)
    {
        m_Memory = AvatarMemory{};
        ResetMotionOutput(m_Motion);
        m_Motion.deltaTime = 0.1f;
        m_Motion.horizontalMotionWeight = c.horizontal;
        m_Motion.leftFootX.t = F3(c.leftMove, 0, 0);
        m_Motion.rightFootX.t = F3(0, 0, c.rightMove);
        Pose().m_GoalArray[0].m_X.t = F3(-0.1f, 0.0f, 0.2f);
        Pose().m_GoalArray[1].m_X.t = F3(0.1f, 0.0f, -0.2f);
        EvaluateAvatarRoot(*m_Avatar, m_Input, m_Memory, *m_Output, *m_Workspace);
        EXPECT_NEAR(m_Memory.m_PivotWeight, c.weight, 1e-6f) << c.leftMove << " " << c.rightMove << " " << c.horizontal;
        EXPECT_NEAR(m_Memory.m_Pivot.x, -0.1f + 0.2f * c.weight, 1e-6f);
        EXPECT_NEAR(m_Memory.m_Pivot.z, 0.2f - 0.4f * c.weight, 1e-6f);
    }
}

// A planted pivot foot that the clip lets slide back is held: the slide is taken out of the root's
// delta (horizontally, by the pivot factor); a foot that stays where the delta carries it leaves
// the motion alone. The root transform follows the corrected delta.
TEST_F(AvatarStepsTest, ThePivotsDriftIsTakenOutOfTheRootMotion)
{
    struct Case
    {
        float rightZ, pivotFactor, velocityZ;
    };
    // The root moves 0.1 forward over the frame; the right foot was the pivot at z 0.
    const Case cases[] = {
        {-0.1f, 1.0f, 1.0f},   // carried back exactly onto the pivot: no drift
        {-0.05f, 1.0f, 0.5f},  // slid 0.05: the root moves 0.05 less
        {-0.05f, 0.0f, 1.0f},  // pivot factor 0: nothing is corrected
        {-0.05f, 0.5f, 0.75f},
    };
    for (const Case& c : cases)
    {
        m_Memory = AvatarMemory{};
        m_Memory.m_FirstEval = false;
        m_Memory.m_PivotWeight = 1.0f;
        m_Memory.m_Pivot = {0.1f, 0.0f, 0.0f, 0.0f};
        m_Memory.m_AvatarX.t = F3(5, 0, 0);
        m_Input.pivotFactor = c.pivotFactor;
        ResetMotionOutput(m_Motion);
        m_Motion.deltaTime = 0.1f;
        m_Motion.horizontalMotionWeight = 1.0f;
        m_Motion.velocity = F3(0, 0, 1);
        m_Motion.leftFootX.t = F3(0, 0, 0.05f);  // the left foot moves: the pivot stays on the right
        Pose().m_GoalArray[0].m_X.t = F3(-0.1f, 0.0f, 0.2f);
        Pose().m_GoalArray[1].m_X.t = F3(0.1f, 0.03f, c.rightZ);
        EvaluateAvatarRoot(*m_Avatar, m_Input, m_Memory, *m_Output, *m_Workspace);
        EXPECT_NEAR(m_Motion.velocity.z, c.velocityZ, 1e-5f) << c.rightZ << " " << c.pivotFactor;
        EXPECT_EQ(m_Motion.velocity.y, 0.0f) << "the vertical drift is never corrected";
        EXPECT_NEAR(m_Output->rootX.t.z, 0.1f * c.velocityZ, 1e-5f);
        EXPECT_NEAR(m_Output->rootX.t.x, 5.0f, 1e-6f);
    }
}

// A foot goal moves from the remembered foot only as fast as the body and the foot move: below
// 0.1 per second (10 degrees per second) it stays, above it the goal is reached when the speed
// covers the distance; off, or on the first evaluation, the goal is the clip's.
TEST_F(AvatarStepsTest, FootStabilizationHoldsTheFootUnlessTheBodyOrFootMoves)
{
    struct Case
    {
        bool stabilize, first;
        float rootMove, footSpeed;
        bool held, turnHeld;
    };
    const Case cases[] = {
        {true, false, 0.05f, 0.0f, true, true},     // 0.05 a second: below the threshold, held
        {true, false, 0.5f, 0.0f, false, true},     // the body covers the 0.05 but does not turn
        {true, false, 0.02f, 0.5f, false, false},   // the foot's own speeds count
        {false, false, 0.05f, 0.0f, false, false},  // stabilization off
        {true, true, 0.05f, 0.0f, false, false},    // first evaluation
    };
    const float turn = 0.0436194f;  // 5 degrees about y
    for (const Case& c : cases)
    {
        m_Memory = AvatarMemory{};
        m_Memory.m_FirstEval = c.first;
        m_Memory.m_LeftFootX.t = F3(-0.1f, 0.0f, 0.0f);
        m_Input.deltaTime = 1.0f;
        m_Input.stabilizeFeet = c.stabilize;
        m_Output->rootX = m_Memory.m_AvatarX;
        m_Output->rootX.t = F3(0, 0, c.rootMove);
        ResetMotionOutput(m_Motion);
        m_Motion.leftFootSpeed = c.footSpeed;
        m_Motion.leftFootAngularSpeed = c.footSpeed * 10.0f;
        human::HumanGoal& goal = Pose().m_GoalArray[0];
        goal = human::HumanGoal{};
        goal.m_X.t = F3(-0.1f, 0.0f, 0.05f);
        goal.m_X.q = {0.0f, turn, 0.0f, std::sqrt(1.0f - turn * turn)};
        StabilizeFootGoal(true, *m_Avatar, m_Input, m_Memory, *m_Output, *m_Workspace);
        EXPECT_EQ(goal.m_WeightT, 1.0f);
        EXPECT_EQ(goal.m_WeightR, 1.0f);
        EXPECT_NEAR(goal.m_X.t.z, c.held ? 0.0f : 0.05f, 1e-5f) << c.rootMove << " " << c.footSpeed;
        EXPECT_NEAR(goal.m_X.q.y, c.turnHeld ? 0.0f : turn, 1e-5f) << c.rootMove << " " << c.footSpeed;
        if (c.stabilize && !c.first)
        {
            EXPECT_NEAR(m_Memory.m_LeftFootX.t.z, goal.m_X.t.z, 1e-6f) << "the remembered foot moves with the goal";
        }
    }
}

// A pose without any goal, hint or look-at weight and no IK pass skips the solve (the global pose
// is not even computed); the first IK pass computes the hints from the skeleton.
TEST_F(AvatarStepsTest, TheIKSolveIsSkippedWithoutWorkAndTheFirstPassTakesTheHints)
{
    Pose() = RestPose();
    RetargetHumanPose(*m_Avatar, m_Input, *m_Workspace, m_Memory, *m_Output, true);
    skeleton::SkeletonPose& global = *m_Output->skeletonPoses[1];
    global.m_X[3].t = F3(42, 42, 42);
    EvaluateHumanIK(*m_Avatar, m_Input, *m_Workspace, m_Memory, *m_Output, false);
    EXPECT_EQ(global.m_X[3].t.x, 42.0f) << "no work, no IK pass: nothing ran";
    for (const human::HumanGoal& goal : Pose().m_GoalArray)
        EXPECT_EQ(goal.m_HintT.x, 0.0f);

    EvaluateHumanIK(*m_Avatar, m_Input, *m_Workspace, m_Memory, *m_Output, true);
    EXPECT_NE(global.m_X[3].t.x, 42.0f);
    // The elbow hints sit beside the arms, behind the body.
    EXPECT_LT(Pose().m_GoalArray[2].m_HintT.x, -0.2f);
    EXPECT_GT(Pose().m_GoalArray[3].m_HintT.x, 0.2f);
}

// The rest pose retargeted at an avatar transform and written back gives the avatar's rest pose
// below its root; a foot goal of weight 1 takes the foot there, and the solve clears the weights
// and remembers the feet.
TEST_F(AvatarStepsTest, TheRestPoseWritesBackAsRestAndAFootGoalIsReached)
{
    m_Memory.m_AvatarX.t = F3(2.0f, 0.0f, -1.0f);
    m_Memory.m_AvatarX.q = {0.0f, 0.3826834f, 0.0f, 0.9238795f};  // 45 degrees about y
    Pose() = RestPose();
    RetargetHumanPose(*m_Avatar, m_Input, *m_Workspace, m_Memory, *m_Output, true);
    EvaluateHumanIK(*m_Avatar, m_Input, *m_Workspace, m_Memory, *m_Output, true);
    WriteHumanSkeletonPose(*m_Avatar, m_Input, *m_Workspace, m_Memory, *m_Output);
    const skeleton::SkeletonPose& rest = *m_Avatar->m_AvatarSkeletonPose;
    const skeleton::SkeletonPose& written = *m_Workspace->skeletonPose;
    for (uint32_t n = 1; n < rest.m_Count; ++n)
    {
        EXPECT_NEAR(written.m_X[n].t.x, rest.m_X[n].t.x, 1e-4f) << n;
        EXPECT_NEAR(written.m_X[n].t.y, rest.m_X[n].t.y, 1e-4f) << n;
        EXPECT_NEAR(written.m_X[n].t.z, rest.m_X[n].t.z, 1e-4f) << n;
        EXPECT_NEAR(std::fabs(bone::QDot(written.m_X[n].q, rest.m_X[n].q)), 1.0f, 1e-4f) << n;
    }

    // The left foot's goal (placed in world space by the retargeting) raised 10 cm and forward 5.
    RetargetHumanPose(*m_Avatar, m_Input, *m_Workspace, m_Memory, *m_Output, true);
    human::HumanGoal& goal = Pose().m_GoalArray[0];
    const math::float3 target = bone::Add(goal.m_X.t, F3(0.0f, 0.1f, 0.05f));
    goal.m_X.t = target;
    goal.m_WeightT = 1.0f;
    EvaluateHumanIK(*m_Avatar, m_Input, *m_Workspace, m_Memory, *m_Output, false);
    WriteHumanSkeletonPose(*m_Avatar, m_Input, *m_Workspace, m_Memory, *m_Output);
    const math::float3 foot = m_Workspace->skeletonScratch->m_X[Node(human::kLeftFoot)].t;
    EXPECT_NEAR(foot.x, target.x, 2e-3f);
    EXPECT_NEAR(foot.y, target.y, 2e-3f);
    EXPECT_NEAR(foot.z, target.z, 2e-3f);
    EXPECT_EQ(goal.m_WeightT, 0.0f);
    EXPECT_NEAR(m_Memory.m_LeftFootX.t.y, target.y, 1e-6f);
}
// With feet spacing, a stabilized foot that is held stays where it is from frame to frame: the
// spacing moves the goal out once, not once more every frame.
TEST_F(AvatarStepsTest, AHeldFootWithFeetSpacingStaysPut)
{
    human::Human& human = const_cast<human::Human&>(*m_Human);  // the avatar's own copy
    human.m_FeetSpacing = 0.05f;
    m_Memory.m_FirstEval = false;
    m_Memory.m_LeftFootX.t = F3(-0.1f, 0.08f, 0.0f);
    m_Input.deltaTime = 1.0f / 30.0f;
    m_Input.stabilizeFeet = true;
    m_Input.runFootStabilization = true;
    m_Output->rootX = m_Memory.m_AvatarX;
    std::vector<float> xs;
    for (int frame = 0; frame < 4; ++frame)
    {
        human::HumanGoal& goal = Pose().m_GoalArray[0];
        goal = human::HumanGoal{};
        goal.m_X.t = F3(-0.1f, 0.08f, 0.001f);  // 3 mm a second from the remembered foot: held
        StabilizeFootGoal(true, *m_Avatar, m_Input, m_Memory, *m_Output, *m_Workspace);
        xs.push_back(goal.m_X.t.x);
        EvaluateHumanIK(*m_Avatar, m_Input, *m_Workspace, m_Memory, *m_Output, false);
    }
    for (float x : xs)
        EXPECT_NEAR(x, -0.15f, 1e-6f) << "the spacing applied once";
}
}  // namespace
