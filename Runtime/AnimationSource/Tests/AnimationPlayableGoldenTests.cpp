// Play-throughs of animation playables against golden texts: two looping clips crossfaded under a
// mixer, an additive layer masked to one path above them, through the director on one worker and
// on four; and a humanoid clip's poses on the fixture avatar, mirrored halfway.
// VEXRA_WRITE_GOLDEN=1 rewrites the goldens.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "Runtime/Animation/AnimationPlayables.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/AnimationSource/AvatarSource.h"
#include "Runtime/Animation/Tests/GoldenText.h"
#include "Runtime/AnimationSource/Tests/HumanoidFixture.h"
#include "Runtime/Animation/Tests/TestAnimator.h"
#include "Runtime/AnimationEvaluation/AnimatedValueNames.h"
#include "Runtime/AnimationEvaluation/ClipMotion.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/ClipSource/Tests/ClipSourceSupport.h"
#include "Runtime/LegacyAnimation/Tests/ClipTestSupport.h"

using namespace orvane;

namespace
{
// A std::string, not a char pointer, so that ClipFile can append the file name with a plain +.
const std::string kClips = VEXRA_SOURCE_DIR "/Runtime/Animation/Tests/Clips/";
const char* const kLayeredGolden = VEXRA_SOURCE_DIR "/Runtime/Animation/Tests/Golden/PlayableLayers.txt";
const char* const kHumanoidGolden = VEXRA_SOURCE_DIR "/Runtime/Animation/Tests/Golden/HumanoidClipPoses.txt";
constexpr float kDelta = 1.0f / 30.0f;

using humanoidfixture::ReadText;

// Only Avatar is added here; the clip test classes come in through the base list that
// GoldenClassList chains to.
constexpr ClassListEntry kGoldenClasses[] = {
    {90, "Avatar", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &Avatar::MakeRegistration},
};
// One writable record per entry above. Taking the size from the entry array keeps the two in step
// when a class is added.
constinit ClassType gGoldenClassRecords[std::size(kGoldenClasses)];
const ClassList& GoldenClassList()
{
    // Built on the first call and kept for the whole program, so the reference handed to the
    // object model stays valid from test to test.
    static const ClassList list = {kGoldenClasses, static_cast<int32_t>(std::size(kGoldenClasses)), gGoldenClassRecords, nullptr, 0,
                                   nullptr, &ClipTestClassList()};
    return list;
}

// Each test gets a fresh object model. Whatever a test puts into animators and objects is owned by
// the fixture and released in TearDown, also when an ASSERT leaves the test early.
class AnimationPlayableGolden : public ::testing::Test
{
protected:
    void SetUp() override { StartClipObjectModel(GoldenClassList()); }
    void TearDown() override
    {
        // The director goes first, while the animators its outputs target and the clips its
        // playables use still exist. The objects follow, and the object model stops last because
        // they are instances of its classes.
        DirectorManager::Shutdown();
        animators.clear();
        for (Object* object : objects)
            Object::Delete(object);
        StopClipObjectModel();
    }

    // The clip is handed to the fixture's objects, so callers must not delete it. Each call
    // produces a new clip: two calls of Run leave six of them until TearDown.
    AnimationClip* ClipFile(const char* name)
    {
        AnimationClip* clip = ProduceClipFromSource(ReadText(kClips + name));
        objects.push_back(clip);
        return clip;
    }

    // Borrowed pointers into one graph. Run uses them only before it shuts the director down.
    struct Tree
    {
        AnimationMixerPlayable* mixer;
        AnimationLayerMixerPlayable* layers;
    };

    // walk and run under a normalizing mixer, lean above them as an additive layer of weight 0.5
    // masked to path 200 (its float passes too), the animator's output on the layer mixer.
    Tree BuildGraph(AnimationClip* walk, AnimationClip* run, AnimationClip* lean, TestAnimator& animator)
    {
        PlayableGraph* graph = PlayableGraph::Create();
        Tree tree{AnimationMixerPlayable::Create(graph, true), AnimationLayerMixerPlayable::Create(graph)};
        // The -1 lets the mixer take the next input, so the order of these calls fixes the
        // indices: walk is input 0 and run is input 1, as the crossfade in Run expects.
        EXPECT_TRUE(Playable::Connect(AnimationClipPlayable::Create(graph, walk), tree.mixer, 0, -1));
        EXPECT_TRUE(Playable::Connect(AnimationClipPlayable::Create(graph, run), tree.mixer, 0, -1));
        // Connected first, the mixer becomes layer 0 and lean becomes layer 1. The weight,
        // additive flag and mask below all address index 1, so they have to come after both
        // connections.
        EXPECT_TRUE(Playable::Connect(tree.mixer, tree.layers, 0, -1));
        EXPECT_TRUE(Playable::Connect(AnimationClipPlayable::Create(graph, lean), tree.layers, 0, -1));
        tree.layers->SetInputWeight(1, 0.5f);
        tree.layers->GetLayer(1)->additive = true;
        tree.layers->SetLayerSkeletonMask(1, {SkeletonMaskElement{200, 1.0f}});
        AnimationPlayableOutput* output = AnimationPlayableOutput::Create(graph, "AnimatorOuput");
        EXPECT_TRUE(output->SetSourcePlayable(tree.layers));
        output->SetTarget(&animator);
        // The same step that Run passes to BeginFrame, so animator and graph agree on the frame's
        // length.
        animator.m_DeltaTime = kDelta;
        graph->SetTimeUpdateMode(kUpdateGameTime);
        graph->Play();
        return tree;
    }

    // Sixteen identical graphs for 120 frames; the first one's log.
    std::string Run(int workers)
    {
        // Each call builds its own queue, clips, graphs and animators, so runs with different
        // worker counts start from equal state and their logs can be compared.
        CreateJobQueue(workers);
        AnimationClip* walk = ClipFile("walk.clip");
        AnimationClip* run = ClipFile("run.clip");
        AnimationClip* lean = ClipFile("lean.clip");
        // Sized once and never grown: every animator keeps a pointer to its element, which a
        // reallocation would leave dangling.
        std::vector<std::string> logs(16);
        std::vector<Tree> trees;
        // Animators left from an earlier call still point at that call's logs, which are gone.
        // They can be dropped here because its director was shut down before it returned.
        animators.clear();
        for (std::string& log : logs)
        {
            animators.push_back(std::make_unique<TestAnimator>());
            animators.back()->m_Log = &log;
            trees.push_back(BuildGraph(walk, run, lean, *animators.back()));
        }
        DirectorManager& director = DirectorManager::Get();
        // Applies what building and playing the graphs left pending, before the graphs are
        // counted.
        director.ProcessCommands();
        // All sixteen graphs have to qualify for jobs in stage 2; otherwise comparing one worker
        // with four would say little about threading.
        EXPECT_EQ(director.GetJobSafeCount(2), 16u) << "the job path";
        for (int frame = 0; frame < 120; ++frame)
        {
            // Crossfade from walk to run over the run.
            const float toRun = static_cast<float>(frame) / 119.0f;
            for (Tree& tree : trees)
            {
                // The weights always add up to 1. Frame 0 gives walk 1 and run 0, frame 30 gives
                // about 0.748 and 0.252, and frame 119 gives 0 and 1; dividing by 119 rather than
                // 120 makes the last frame pure run.
                tree.mixer->SetInputWeight(0, 1.0f - toRun);
                tree.mixer->SetInputWeight(1, toRun);
            }
            // The weights are set before the frame begins and all four stages finish within the
            // iteration, so a weight never changes in the middle of an evaluation.
            director.BeginFrame(1.0f, kDelta, kDelta);
            for (int32_t stage = 2; stage <= 5; ++stage)
                director.RunStage(stage, true);
        }
        // The graphs share the same three clips, so a difference here would mean that one graph's
        // evaluation affected another's.
        for (const std::string& log : logs)
            EXPECT_EQ(log, logs[0]) << "every graph alike";
        // The director is shut down while the job queue, the logs and the animators are all still
        // there.
        DirectorManager::Shutdown();
        DestroyJobQueue();
        return logs[0];
    }

    // Held by pointer so that an animator's address, given to its graph's output as the target,
    // survives the vector growing.
    std::vector<std::unique_ptr<TestAnimator>> animators;
    std::vector<Object*> objects;
};

TEST_F(AnimationPlayableGolden, MixerAndAdditiveMaskedLayerOnOneAndFourWorkers)
{
    const std::string one = Run(1);
    const std::string four = Run(4);
    EXPECT_EQ(one, four);
    // Two empty or cut-off logs would also compare equal. This stops the test before such a log is
    // compared with the golden or written as one.
    ASSERT_NE(one.find("frame 120"), std::string::npos);
    goldentext::ExpectMatchesFile(one, kLayeredGolden);
}

// A humanoid clip of root, feet, muscles, fingers and a translation offset, dense at 2 frames a
// second over one looping second with loop blend; its bindings name the animated values.
std::string HumanoidClipSource()
{
    // Column i of every row in frames belongs to slots[i], so the two arrays must be edited
    // together.
    const int slots[] = {7, 8, 9, 11, 13, 14, 15, 16, 21, 22, 23, 42, 43, 50, 60, 97, 117, 138};
    // The rows are the samples at 0, 0.5 and 1 second. First and last row differ, for example 0
    // against 1 in the third column, which gives the loop blend a gap to close.
    const float frames[3][18] = {
        {0.0f, 1.0f, 0.0f, 0.0f, 1.0f, -0.1f, 0.0f, 0.0f, 0.1f, 0.0f, 0.2f, 0.0f, 0.1f, -0.2f, 0.3f, 0.5f, -0.5f, 0.0f},
        {0.0f, 0.95f, 0.5f, 0.1305262f, 0.9914449f, -0.1f, 0.1f, 0.5f, 0.1f, 0.0f, 0.45f, 0.4f, -0.2f, 0.2f, 0.1f, 0.0f, 0.2f, 0.01f},
        {0.0f, 1.02f, 1.0f, 0.0f, 1.0f, -0.1f, 0.0f, 1.1f, 0.1f, 0.05f, 1.0f, 0.1f, 0.05f, -0.1f, 0.25f, 0.4f, -0.4f, 0.02f},
    };
    // The dense line announces 3 rows of 18 values at 2 frames a second, so exactly 54 numbers
    // must follow; these counts are typed by hand and have to match the array.
    std::string text = "name humanoid walk\nmuscle 0 1\nloop 1\nloopblend 1\ndense 3 18 2 0";
    char buffer[96];
    for (const auto& frame : frames)
        for (float v : frame)
        {
            // Seven significant digits carry values such as 0.1305262 into the text unchanged.
            std::snprintf(buffer, sizeof(buffer), " %.7g", v);
            text += buffer;
        }
    text += "\n";
    for (int i = 0; i < 18; ++i)
    {
        // Ties the animated value to its curve column and gives the curve's first and last sample:
        // for i = 2 the lines are "index 9 2" and "delta 0 1".
        std::snprintf(buffer, sizeof(buffer), "index %d %d\ndelta %.7g %.7g\n", slots[i], i, frames[0][i], frames[2][i]);
        text += buffer;
        char name[64];
        // The name may live in the local buffer, so it is hashed within the same iteration.
        const char* valueName = animation::GetAnimatedValueName(slots[i], name);
        std::snprintf(buffer, sizeof(buffer), "binding 0 %u 95 8 0\n", CRC32::Compute(valueName, std::strlen(valueName)));
        text += buffer;
    }
    return text;
}

// Writes a fixed selection of the pose: the root, both foot goals, six body values, the first
// finger value of each hand and the first translation offset. Changing the selection, order or
// format invalidates the golden.
std::string DescribePose(int frame, const human::HumanPose& pose)
{
    std::string text;
    char buffer[200];
    auto x = [&](const char* what, const math::xform& v) {
        std::snprintf(buffer, sizeof(buffer), "  %s %.6f %.6f %.6f  %.6f %.6f %.6f %.6f\n", what, v.t.x, v.t.y, v.t.z, v.q.x, v.q.y,
                      v.q.z, v.q.w);
        text += buffer;
    };
    std::snprintf(buffer, sizeof(buffer), "frame %d\n", frame);
    text += buffer;
    x("root", pose.m_RootX);
    x("leftFoot", pose.m_GoalArray[0].m_X);
    x("rightFoot", pose.m_GoalArray[1].m_X);
    std::snprintf(buffer, sizeof(buffer), "  muscles %.6f %.6f %.6f %.6f %.6f %.6f\n", pose.m_DoFArray[0], pose.m_DoFArray[1],
                  pose.m_DoFArray[8], pose.m_DoFArray[18], pose.m_DoFArray[30], pose.m_DoFArray[39]);
    text += buffer;
    std::snprintf(buffer, sizeof(buffer), "  fingers %.6f %.6f  offset %.6f %.6f %.6f\n", pose.m_LeftHandPose.m_DoFArray[0],
                  pose.m_RightHandPose.m_DoFArray[0], pose.m_TDoFArray[0].x, pose.m_TDoFArray[0].y, pose.m_TDoFArray[0].z);
    text += buffer;
    return text;
}

using humanoidfixture::ReadFixtureHumanoid;

// A target match on a humanoid follows the goals of the clip's pose at the target time.
TEST_F(AnimationPlayableGolden, HumanoidTargetMatchFollowsTheGoalsAtTheTargetTime)
{
    // The objects made for the avatar are added to the fixture's list, and TearDown deletes them
    // after the local animator, which points into the avatar's data, is gone.
    Avatar* avatar = ReadFixtureHumanoid(objects);
    ASSERT_NE(avatar, nullptr);
    AnimationClip* clip = ProduceClipFromSource(HumanoidClipSource());
    objects.push_back(clip);
    PlayableGraph* graph = PlayableGraph::Create();
    AnimationClipPlayable* playable = AnimationClipPlayable::Create(graph, clip);
    TestAnimator animator;
    animator.m_Avatar = avatar->GetAvatarConstant();
    animator.m_DeltaTime = kDelta;
    playable->SetTime(0.6);
    animator.Evaluate(*playable, false);
    ASSERT_TRUE(animator.m_Constant.isHuman);
    // A copy, because the evaluations below give the output a new pose.
    const human::HumanPose there = *animator.m_Output->pose;
    // Moves the playable away from the target time, so that a match taken from the current pose
    // would fail the comparisons.
    playable->SetTime(0.1);
    for (int32_t goal = 0; goal < human::kGoalCount; ++goal)
    {
        animator.m_Input.targetIndex = AnimationClipPlayable::kTargetLeftFoot + goal;
        // The clip lasts one second, so 0.6 means the same moment here as in SetTime(0.6), whether
        // read as seconds or as a fraction of the clip.
        animator.m_Input.targetTime = 0.6f;
        animator.Evaluate(*playable, false);
        const math::xform& target = animator.m_Output->motion->targetX;
        const math::xform& expected = there.m_GoalArray[goal].m_X;
        EXPECT_NEAR(target.t.x, expected.t.x, 1e-5f) << goal;
        EXPECT_NEAR(target.t.y, expected.t.y, 1e-5f) << goal;
        EXPECT_NEAR(target.t.z, expected.t.z, 1e-5f) << goal;
        // A quaternion and its negation are the same rotation, so the absolute dot product is
        // compared with 1: (0, 0, 0, 1) and (0, 0, 0, -1) give -1 and still match.
        EXPECT_NEAR(std::fabs(target.q.x * expected.q.x + target.q.y * expected.q.y + target.q.z * expected.q.z +
                              target.q.w * expected.q.w),
                    1.0f, 1e-5f)
            << goal;
    }
    // Guards the test itself: the left foot must differ by a hundred times the tolerance used
    // above, or the matches would prove nothing.
    EXPECT_GT(std::fabs(animator.m_Output->pose->m_GoalArray[0].m_X.t.z - there.m_GoalArray[0].m_X.t.z), 1e-3f)
        << "the current pose differs from the target's";
    // The animator lets go of the playable before its graph is destroyed, and the pending commands
    // are processed while the animator still exists.
    animator.Unbind();
    PlayableGraph::Destroy(graph->GetHandle());
    DirectorManager::Get().ProcessCommands();
}

TEST_F(AnimationPlayableGolden, HumanoidClipPosesOnTheFixtureAvatar)
{
    Avatar* avatar = ReadFixtureHumanoid(objects);
    ASSERT_NE(avatar, nullptr);

    AnimationClip* clip = ProduceClipFromSource(HumanoidClipSource());
    objects.push_back(clip);
    // The golden is meant to cover loop blending, so a source whose flag was not taken over stops
    // the test here.
    ASSERT_TRUE(clip->GetMuscleClip()->m_LoopBlend);
    PlayableGraph* graph = PlayableGraph::Create();
    AnimationClipPlayable* playable = AnimationClipPlayable::Create(graph, clip);
    TestAnimator animator;
    animator.m_Avatar = avatar->GetAvatarConstant();
    animator.m_DeltaTime = kDelta;
    AnimationPlayableOutput* output = AnimationPlayableOutput::Create(graph, "AnimatorOuput");
    ASSERT_TRUE(output->SetSourcePlayable(playable));
    output->SetTarget(&animator);
    std::string log;
    for (int frame = 1; frame <= 60; ++frame)
    {
        // Thirty steps of 1/30 second make one loop of the clip, so frames 1 to 30 log a loop's
        // length unmirrored and frames 31 to 60 another one mirrored.
        if (frame == 31)
            playable->SetMirror(true);
        // Steps the graph directly, without the director's stages or a job queue.
        graph->Evaluate(kDelta);
        ASSERT_TRUE(animator.m_Constant.isHuman);
        ASSERT_NE(animator.m_Output->pose, nullptr);
        log += DescribePose(frame, *animator.m_Output->pose);
    }
    EXPECT_TRUE(playable->HasCurves());
    EXPECT_TRUE(playable->HasRootMotion());
    PlayableGraph::Destroy(graph->GetHandle());
    DirectorManager::Get().ProcessCommands();
    // Compared with a tolerance of 1e-4, which the six decimals written by DescribePose resolve.
    goldentext::ExpectMatchesFile(log, kHumanoidGolden, 1e-4);
}
}  // namespace
