// An animator over a game object hierarchy: transforms bound by path and written by the passes,
// and culling by the renderers below it (skipped writes and evaluations while none is visible, the
// immediate write when one becomes visible, paused sources, renderers that go away).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/OrvaneAnimation.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/AnimationSource/AvatarSource.h"
#include "Kits/Corvic/Metadata.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/LegacyAnimation/AnimationScriptFieldBinding.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Meshes/SharedMeshData.h"
#include "Runtime/Animation/Tests/AvatarTestSupport.h"
#include "Runtime/Animation/Tests/ControllerTestClasses.h"
#include "Runtime/Animation/Tests/GoldenText.h"
#include "Runtime/AnimationSource/Tests/HumanoidFixture.h"
#include "Runtime/AnimationEvaluation/AnimatedValueNames.h"
#include "Runtime/Animation/Tests/LegacyAnimationTestSupport.h"
#include "Runtime/AnimationEvaluation/StateMachineMemory.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/ClipSource/Tests/ClipSourceSupport.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/RootMotionData.h"

// A script-like receiver of "OnAnimatorMove": it notes where and how the calls came and may
// destroy an object from the call.
class TestMoveReceiver : public Behaviour
{
    VEXRA_DECLARE_OBJECT_CLASS(TestMoveReceiver, Behaviour)
public:
    TestMoveReceiver(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass()
    {
        MessageHandler::Get().RegisterMessageCallback(
            GetClassTypeStatic(), kOnAnimatorMove,
            [](Object* self, int32_t, MessageData&) {
                auto& receiver = *static_cast<TestMoveReceiver*>(self);
                ++receiver.moves;
                if (receiver.log != nullptr)
                    if (const Animator* animator = receiver.GetGameObject().QueryComponent<Animator>())
                    {
                        const Vector3f d = animator->GetDeltaPosition();
                        *receiver.log += Format("  %s move %.6f %.6f %.6f\n", receiver.GetGameObject().GetName(), d.x, d.y, d.z).c_str();
                    }
                receiver.offMainThread += CurrentThreadIsMainThread() ? 0 : 1;
                receiver.immediateDestroyAllowed += GetDisallowImmediateDestroyFlags() == 0 ? 1 : 0;
                if (Animator* reset = std::exchange(receiver.resetOnMove, nullptr))
                    reset->SetRuntimeAnimatorController(nullptr);
                // What a script's immediate destruction comes to: refused during the callback.
                if (GameObject* refused = std::exchange(receiver.destroyImmediatelyOnMove, nullptr))
                    DestroyObject(refused);
            },
            nullptr);
    }
    static void CleanupClass() {}
    void AddToManager() override {}
    void RemoveFromManager() override {}

    int32_t moves = 0;
    Animator* resetOnMove = nullptr;  // its controller taken away from the call
    GameObject* destroyImmediatelyOnMove = nullptr;
    int32_t offMainThread = 0;
    int32_t immediateDestroyAllowed = 0;
    std::string* log = nullptr;  // the animator's delta position of each call
};
VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(TestMoveReceiver)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(TestMoveReceiver)

// A script-like receiver of "OnAnimatorIK": it notes the layer of each call and how it came.
class TestIKReceiver : public Behaviour
{
    VEXRA_DECLARE_OBJECT_CLASS(TestIKReceiver, Behaviour)
public:
    TestIKReceiver(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass()
    {
        MessageHandler::Get().RegisterMessageCallback(
            GetClassTypeStatic(), kOnAnimatorIK,
            [](Object* self, int32_t, MessageData& data) {
                auto& receiver = *static_cast<TestIKReceiver*>(self);
                const Animator* animator = receiver.GetGameObject().QueryComponent<Animator>();
                receiver.calls += Format("%d%s%s ", data.GetInt(), animator != nullptr && animator->CheckIfInIKPass() ? "" : " (outside the pass)",
                                         CurrentThreadIsMainThread() && GetDisallowImmediateDestroyFlags() != 0 ? "" : " (unguarded)")
                                      .c_str();
            },
            kOnAnimatorIK.parameterType);
    }
    static void CleanupClass() {}
    void AddToManager() override {}
    void RemoveFromManager() override {}
    std::string calls;
};
VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(TestIKReceiver)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(TestIKReceiver)

// A body that takes the built-in root motion ("OnAnimatorMoveBuiltin").
class TestRootMotionReceiver : public Behaviour
{
    VEXRA_DECLARE_OBJECT_CLASS(TestRootMotionReceiver, Behaviour)
public:
    TestRootMotionReceiver(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass()
    {
        MessageHandler::Get().RegisterMessageCallback(
            GetClassTypeStatic(), kOnAnimatorMoveBuiltin,
            [](Object* self, int32_t, MessageData&) { ++static_cast<TestRootMotionReceiver*>(self)->builtinMoves; },
            kOnAnimatorMoveBuiltin.parameterType);
    }
    static void CleanupClass() {}
    void AddToManager() override {}
    void RemoveFromManager() override {}

    int32_t builtinMoves = 0;
};
VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(TestRootMotionReceiver)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(TestRootMotionReceiver)

// A component that shows a clip by reference: the target of object-reference curves.
class TestClipShower : public Behaviour
{
    VEXRA_DECLARE_OBJECT_CLASS(TestClipShower, Behaviour)
public:
    TestClipShower(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass() {}
    static void CleanupClass() {}
    void AddToManager() override {}
    void RemoveFromManager() override {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(shown, "m_Shown");
    }
    PPtr<AnimationClip> shown;
};
VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(TestClipShower)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(TestClipShower)

// A script-like "OnAnimatorIK" user of a human animator: it logs each call with the feet goals as
// the first solve left them, and on layer 0 sets its look-at target and IK goals (given in the
// character's space) with their weights.
class TestHumanIKScript : public Behaviour
{
    VEXRA_DECLARE_OBJECT_CLASS(TestHumanIKScript, Behaviour)
public:
    TestHumanIKScript(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass()
    {
        MessageHandler::Get().RegisterMessageCallback(
            GetClassTypeStatic(), kOnAnimatorIK,
            [](Object* self, int32_t, MessageData& data) { static_cast<TestHumanIKScript*>(self)->OnAnimatorIK(data.GetInt()); },
            kOnAnimatorIK.parameterType);
    }
    static void CleanupClass() {}
    void AddToManager() override {}
    void RemoveFromManager() override {}

    void OnAnimatorIK(int32_t layer)
    {
        Animator* animator = GetGameObject().QueryComponent<Animator>();
        Transform* root = GetGameObject().QueryComponent<Transform>();
        if (animator == nullptr || root == nullptr)
            return;
        if (log != nullptr)
        {
            const Vector3f l = animator->GetIKPosition(0), r = animator->GetIKPosition(1);
            *log += Format("  %s ik layer %d feet %.6f %.6f %.6f  %.6f %.6f %.6f\n", GetGameObject().GetName(), layer, l.x, l.y, l.z, r.x,
                           r.y, r.z)
                        .c_str();
        }
        if (layer != 0)
            return;
        if (lookAtWeight > 0.0f)
        {
            animator->SetLookAtPosition(root->TransformPoint(lookAt));
            animator->SetLookAtWeight(lookAtWeight, 0.3f, 0.8f, 1.0f, 0.5f);
        }
        for (int32_t goal = 0; goal < 4; ++goal)
            if (weights[goal] > 0.0f)
            {
                animator->SetIKPosition(goal, root->TransformPoint(goals[goal]));
                animator->SetIKPositionWeight(goal, weights[goal]);
            }
    }

    Vector3f lookAt = Vector3f(0, 0, 0);
    float lookAtWeight = 0.0f;
    Vector3f goals[4] = {};
    float weights[4] = {};
    std::string* log = nullptr;
};
VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(TestHumanIKScript)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(TestHumanIKScript)

namespace
{

uint32_t PathHash(const char* path)
{
    return CRC32::Compute(path, std::strlen(path));
}

constexpr ClassListEntry kCullingTestClasses[] = {
    {95, "Animator", "", 8, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &Animator::MakeRegistration},
    {91, "AnimatorController", "", 93, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &AnimatorController::MakeRegistration},
    {93, "RuntimeAnimatorController", "", 130, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr,
     &RuntimeAnimatorController::MakeRegistration},
    {1900041, "TestMoveReceiver", "", 8, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &TestMoveReceiver::MakeRegistration},
    {1900042, "TestRootMotionReceiver", "", 8, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &TestRootMotionReceiver::MakeRegistration},
    {1900043, "TestIKReceiver", "", 8, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &TestIKReceiver::MakeRegistration},
    {1900044, "TestHumanIKScript", "", 8, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &TestHumanIKScript::MakeRegistration},
    {90, "Avatar", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &Avatar::MakeRegistration},
    {1900045, "TestClipShower", "", 8, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &TestClipShower::MakeRegistration},
};
constinit ClassType gCullingTestClassRecords[std::size(kCullingTestClasses)];

constexpr const char* kWalker = "parameter Speed float 1\nmachine Base\n  state Idle\n    nomotion\n"
                                "    transition Walk duration 0.2\n      when greater Speed 0.5\n  state Walk\n    nomotion\n"
                                "layer Base machine 0 weight 1\n";

class AnimatorHierarchyTest : public LegacyAnimationTest
{
protected:
    const ClassList& Classes() const override
    {
        static const ClassList list = {kCullingTestClasses, static_cast<int32_t>(std::size(kCullingTestClasses)),
                                       gCullingTestClassRecords, nullptr, 0, nullptr, &LegacyAnimationTestClassList()};
        return list;
    }
    void TearDown() override
    {
        // A test may have destroyed a root from a callback.
        for (size_t i = 0; i < m_Roots.size(); ++i)
            if (Object::IDToPointer(m_RootIDs[i]) != nullptr)
                DestroyGameObjectHierarchy(*m_Roots[i]);
        m_Roots.clear();
        DirectorManager::Shutdown();
        if (JobQueueExists())
            DestroyJobQueue();
        Object::Delete(controller);
        for (AnimatorController* made : controllers)
            Object::Delete(made);
        LegacyAnimationTest::TearDown();
    }

    // The cube's chain with a renderer on Bone2 and an animator of the culling mode on the cube.
    Animator& MakeAnimator(int32_t culling)
    {
        MakeCube();
        renderer = static_cast<TestRenderer*>(AddComponent(Bone("Bone1/Bone2").GetGameObject(), TestRenderer::GetClassTypeStatic()));
        Animator* animator = static_cast<Animator*>(AddComponent(*m_Cube, Animator::GetClassTypeStatic()));
        animator->SetCullingMode(culling);
        if (controller == nullptr)
            controller = MakeTestController("Walker", kWalker);
        animator->SetRuntimeAnimatorController(controller);
        EXPECT_TRUE(animator->IsInitialized());
        return *animator;
    }
    static uint32_t CurrentState(const Animator& animator)
    {
        return animator.GetControllerPlayable()->GetControllerMemory()->m_StateMachineMemory[0]->m_CurrentStateIndex;
    }
    static bool Stepped(const Animator& animator)
    {
        const auto& m = *animator.GetControllerPlayable()->GetControllerMemory()->m_StateMachineMemory[0];
        return m.m_InTransition || m.m_CurrentStateIndex != 0;
    }

    // Bone1/Bone2 slides along x from 0 to 2 over a second; Bone1 rises to 3; "Missing" binds
    // nothing.
    AnimationClip* MakeSlideClip()
    {
        AnimationClip* slide = ProduceClipFromSource(
            Format("name slide\nmuscle 0 1\nloop 0\ndense 2 9 1 0  0 0 0 0 0 0 0 0 0  2 0 0 0 3 0 5 5 5\n"
                   "delta 0 2\ndelta 0 0\ndelta 0 0\ndelta 0 0\ndelta 0 3\ndelta 0 0\n"
                   "delta 0 5\ndelta 0 5\ndelta 0 5\n"
                   "binding %u 1 4 0 0\nbinding %u 1 4 0 0\nbinding %u 1 4 0 0\n",
                   PathHash("Bone1/Bone2"), PathHash("Bone1"), PathHash("Missing"))
                .c_str());
        EXPECT_NE(slide, nullptr);
        m_Clips.push_back(slide);
        return slide;
    }
    // A controller of one state playing the clip.
    static AnimatorController* OneStateController(const char* name, AnimationClip* clip)
    {
        AnimatorController* made = MakeTestController(name, "machine Base\n  state Play\n    tree\n      leaf 0\nlayer Base machine 0 weight 1\n");
        made->GetClipList().push_back(PPtr<AnimationClip>(clip));
        made->AwakeFromLoad(kDefaultAwakeFromLoad);
        return made;
    }
    // A new cube whose animator plays the controller.
    Animator& AnimatedCube(AnimatorController* with)
    {
        MakeCube();
        Animator* animator = static_cast<Animator*>(AddComponent(*m_Cube, Animator::GetClassTypeStatic()));
        animator->SetRuntimeAnimatorController(with);
        EXPECT_TRUE(animator->IsInitialized());
        return *animator;
    }
    static Transform& BoneOf(Animator& animator, const char* path)
    {
        return *animator.GetGameObject().QueryComponent<Transform>()->FindRelativeTransformWithPath(path);
    }
    // Frames of the player's stages 2 to 5 through the director: every animator's evaluate pass
    // in stage 3, its write pass in stage 4.
    static void RunFrames(int frames, float delta)
    {
        DirectorManager& director = DirectorManager::Get();
        for (int frame = 0; frame < frames; ++frame)
        {
            director.ProcessCommands();
            director.BeginFrame(1.0f, delta, delta);
            for (int32_t stage = 2; stage <= 5; ++stage)
                director.RunStage(stage, true);
        }
    }

    // The functions of the events fired so far, in order.
    std::string FiredNames() const
    {
        std::string text;
        for (const FiredEvent& fired : m_Fired)
            text += fired.function + " ";
        return text;
    }

    AnimationClip* KeepClip(AnimationClip* clip)
    {
        m_Clips.push_back(clip);
        return clip;
    }

    AnimatorController* controller = nullptr;
    TestRenderer* renderer = nullptr;
    std::vector<AnimatorController*> controllers;
};
}  // namespace

TEST_F(AnimatorHierarchyTest, SkippedWritesStillStepAndWriteAtOnceWhenARendererBecomesVisible)
{
    Animator& animator = MakeAnimator(kAnimatorSkipWritesWhenInvisible);
    EXPECT_EQ(animator.GetTrackedRendererCount(), 1u);
    EXPECT_FALSE(animator.IsVisible());
    for (int frame = 0; frame < 3; ++frame)
        animator.Update(0.1f);
    EXPECT_EQ(animator.GetEvaluationCount(), 3);
    EXPECT_EQ(animator.GetWriteCount(), 0);
    EXPECT_TRUE(Stepped(animator));

    renderer->visible = true;
    Object::InvokeEvent(renderer, 0);
    EXPECT_TRUE(animator.IsVisible());
    EXPECT_EQ(animator.GetWriteCount(), 1);  // at once, without waiting for a frame
    animator.Update(0.1f);
    EXPECT_EQ(animator.GetWriteCount(), 2);

    renderer->visible = false;
    Object::InvokeEvent(renderer, 1);
    animator.Update(0.1f);
    EXPECT_EQ(animator.GetWriteCount(), 2);
    EXPECT_EQ(animator.GetEvaluationCount(), 5);
}

// A renderer added to the animator's game object is tracked from then on: its becoming visible
// writes at once.
TEST_F(AnimatorHierarchyTest, ARendererAddedToTheAnimatorsGameObjectIsTrackedFromThenOn)
{
    Animator& animator = MakeAnimator(kAnimatorSkipWritesWhenInvisible);
    ASSERT_EQ(animator.GetTrackedRendererCount(), 1u);
    animator.Update(0.1f);
    EXPECT_EQ(animator.GetWriteCount(), 0);
    auto* added = static_cast<TestRenderer*>(AddComponent(*m_Cube, TestRenderer::GetClassTypeStatic()));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(animator.GetTrackedRendererCount(), 2u);
    EXPECT_FALSE(animator.IsVisible());
    added->visible = true;
    Object::InvokeEvent(added, 0);
    EXPECT_TRUE(animator.IsVisible());
    EXPECT_EQ(animator.GetWriteCount(), 1);
}

TEST_F(AnimatorHierarchyTest, SkippingEverythingPausesTheStateMachinesUntilVisible)
{
    Animator& animator = MakeAnimator(kAnimatorSkipAllWhenInvisible);
    EXPECT_EQ(animator.GetControllerPlayable()->GetPlayState(), 0);
    for (int frame = 0; frame < 3; ++frame)
        animator.Update(0.1f);
    EXPECT_FALSE(Stepped(animator));
    EXPECT_EQ(animator.GetWriteCount(), 0);

    renderer->visible = true;
    Object::InvokeEvent(renderer, 0);
    EXPECT_EQ(animator.GetControllerPlayable()->GetPlayState(), 1);
    EXPECT_EQ(animator.GetWriteCount(), 1);
    animator.Update(0.1f);
    animator.Update(0.1f);
    EXPECT_TRUE(Stepped(animator));
    EXPECT_EQ(animator.GetWriteCount(), 3);

    // The renderer going away leaves nothing visible: paused again, nothing tracked.
    Object::InvokeEvent(renderer, 2);
    EXPECT_EQ(animator.GetTrackedRendererCount(), 0u);
    EXPECT_FALSE(animator.IsVisible());
    EXPECT_EQ(animator.GetControllerPlayable()->GetPlayState(), 0);
    (void)CurrentState(animator);
}

TEST_F(AnimatorHierarchyTest, AnimateAlwaysTracksNothingAndAlwaysWrites)
{
    Animator& animator = MakeAnimator(kAnimatorAnimateAlways);
    EXPECT_EQ(animator.GetTrackedRendererCount(), 0u);
    EXPECT_TRUE(animator.IsVisible());
    animator.Update(0.1f);
    EXPECT_EQ(animator.GetWriteCount(), 1);
    EXPECT_EQ(animator.GetEvaluationCount(), 1);
}


// The cube's chain Bone1/Bone2/Bone3 plus a second "Bone1" sibling: paths bind by the CRC-32 of
// the whole path, the first of same-named siblings wins, a path nothing has binds nothing, and the
// clip's values reach the transforms through the passes while the others keep their own.
TEST_F(AnimatorHierarchyTest, ClipsMoveTheTransformsTheirPathsName)
{
    MakeCube();
    GameObject* twin = CreateGameObject("Bone1");
    twin->QueryComponent<Transform>()->SetParent(&CubeTransform());
    Bone("Bone1/Bone2/Bone3").SetLocalPosition(Vector3f(0, 7, 0));
    // Bone1/Bone2 slides along x from 0 to 2 over a second; Bone1 rises; "Missing" binds nothing.
    AnimationClip* slide = MakeSlideClip();
    ASSERT_NE(slide, nullptr);
    controller = OneStateController("Slider", slide);
    Animator* animator = static_cast<Animator*>(AddComponent(*m_Cube, Animator::GetClassTypeStatic()));
    animator->SetRuntimeAnimatorController(controller);
    ASSERT_TRUE(animator->IsInitialized());

    EXPECT_EQ(animator->FindBoundTransform(PathHash("Bone1")), &Bone("Bone1"));
    EXPECT_NE(animator->FindBoundTransform(PathHash("Bone1")), twin->QueryComponent<Transform>());
    EXPECT_EQ(animator->FindBoundTransform(PathHash("Bone1/Bone2/Bone3")), &Bone("Bone1/Bone2/Bone3"));
    EXPECT_EQ(animator->FindBoundTransform(PathHash("Bone2")), nullptr);
    EXPECT_EQ(animator->FindBoundTransform(PathHash("")), &CubeTransform());
    EXPECT_EQ(animator->GetBoundTransformCount(), 2u);

    for (int frame = 0; frame < 5; ++frame)
        animator->Update(0.1f);
    EXPECT_NEAR(Bone("Bone1/Bone2").GetLocalPosition().x, 1.0f, 1e-4f);
    EXPECT_NEAR(Bone("Bone1").GetLocalPosition().y, 1.5f, 1e-4f);
    EXPECT_EQ(twin->QueryComponent<Transform>()->GetLocalPosition().y, 0.0f);
    EXPECT_EQ(Bone("Bone1/Bone2/Bone3").GetLocalPosition().y, 7.0f);

    // A bound transform destroyed is skipped by the next write.
    DestroyGameObjectHierarchy(Bone("Bone1/Bone2").GetGameObject());
    animator->Update(0.1f);
    EXPECT_NEAR(Bone("Bone1").GetLocalPosition().y, 1.8f, 1e-4f);
}

// Twelve cubes, each its own hierarchy, through the director's stages: every animator is evaluated
// and written once a frame, and four workers give the transforms one worker gives.
TEST_F(AnimatorHierarchyTest, EveryAnimatorOfAStageIsPassedOnceAFrameAlikeOnOneAndFourWorkers)
{
    AnimationClip* slide = MakeSlideClip();
    controller = OneStateController("Slider", slide);
    auto run = [&](int workers) {
        CreateJobQueue(workers);
        std::vector<Animator*> animators;
        for (int i = 0; i < 12; ++i)
            animators.push_back(&AnimatedCube(controller));
        std::string log;
        for (int frame = 0; frame < 10; ++frame)
        {
            RunFrames(1, 0.05f);
            for (Animator* animator : animators)
            {
                const Vector3f p = BoneOf(*animator, "Bone1/Bone2").GetLocalPosition();
                log += Format("%.6f %.6f|", p.x, BoneOf(*animator, "Bone1").GetLocalPosition().y).c_str();
            }
            log += "\n";
        }
        for (Animator* animator : animators)
        {
            // Once when it was built (it became visible), then once a frame; the first frame of a
            // newly played graph moves no time.
            EXPECT_EQ(animator->GetEvaluationCount(), 11);
            EXPECT_EQ(animator->GetWriteCount(), 11);
            EXPECT_NEAR(BoneOf(*animator, "Bone1/Bone2").GetLocalPosition().x, 0.9f, 1e-4f);
            // Out of the next runs.
            animator->SetEnabled(false);
        }
        DestroyJobQueue();
        return log;
    };
    const std::string one = run(1);
    EXPECT_EQ(run(4), one);
}

// A second animator on Bone1 of the first cube shares the cube's hierarchy: both are written by
// one worker, the cube's animator (collected first) before it, so its value of Bone1/Bone2 holds.
TEST_F(AnimatorHierarchyTest, AnimatorsOfOneHierarchyAreWrittenByOneWorkerInTheirOrder)
{
    CreateJobQueue(4);
    AnimationClip* slide = MakeSlideClip();
    controller = OneStateController("Slider", slide);
    Animator& first = AnimatedCube(controller);
    // "Bone2" below Bone1 held at x 9.
    AnimationClip* hold = ProduceClipFromSource(
        Format("name hold\nmuscle 0 1\nloop 0\ndense 2 3 1 0  9 0 0  9 0 0\nbinding %u 1 4 0 0\n", PathHash("Bone2")).c_str());
    ASSERT_NE(hold, nullptr);
    m_Clips.push_back(hold);
    controllers.push_back(OneStateController("Holder", hold));
    Animator* second = static_cast<Animator*>(AddComponent(BoneOf(first, "Bone1").GetGameObject(), Animator::GetClassTypeStatic()));
    second->SetRuntimeAnimatorController(controllers.back());
    ASSERT_TRUE(second->IsInitialized());
    std::vector<Animator*> others;
    for (int i = 0; i < 6; ++i)
        others.push_back(&AnimatedCube(controller));

    for (int frame = 0; frame < 6; ++frame)
    {
        RunFrames(1, 0.05f);
        EXPECT_EQ(first.GetLastWriteThread(), second->GetLastWriteThread()) << frame;
        EXPECT_LT(first.GetLastWriteOrder(), second->GetLastWriteOrder()) << frame;
    }
    EXPECT_EQ(second->GetWriteCount(), 7);
    EXPECT_NEAR(BoneOf(first, "Bone1/Bone2").GetLocalPosition().x, 9.0f, 1e-5f);
    EXPECT_NEAR(BoneOf(*others[0], "Bone1/Bone2").GetLocalPosition().x, 0.5f, 1e-4f);
}

// An animator awoken from a load with its controller plays it: awoken while enabled, awoken while
// disabled and enabled later, and awoken again while it already played.
TEST_F(AnimatorHierarchyTest, AnAnimatorAwokenFromALoadPlaysItsController)
{
    AnimationClip* slide = MakeSlideClip();
    controller = OneStateController("Slider", slide);
    enum Kind
    {
        kEnabled,
        kEnabledLater,
        kAwokenAgain
    };
    for (const Kind kind : {kEnabled, kEnabledLater, kAwokenAgain})
    {
        Animator& animator = AnimatedCube(controller);
        if (kind == kAwokenAgain)
            RunFrames(2, 0.1f);
        if (kind == kEnabledLater)
            animator.SetEnabled(false);
        animator.AwakeFromLoad(kDidLoadFromDisk);
        if (kind == kEnabledLater)
            animator.SetEnabled(true);
        RunFrames(3, 0.1f);
        // The first frame of a newly played graph moves no time: 0.2 s of the 1 s slide to x 2.
        EXPECT_NEAR(BoneOf(animator, "Bone1/Bone2").GetLocalPosition().x, 0.4f, 1e-4f) << kind;
        animator.SetEnabled(false);
    }
}

// "OnAnimatorMove" runs on the main thread with immediate destruction disallowed (an immediate
// destruction from it is refused with its error) and switches the built-in root motion off for the
// frame.
TEST_F(AnimatorHierarchyTest, AnOnAnimatorMoveReceiverTakesOverTheBuiltInRootMotion)
{
    CreateJobQueue(4);
    controller = OneStateController("Slider", MakeSlideClip());
    Animator& animator = AnimatedCube(controller);
    animator.SetApplyRootMotion(true);
    auto* body = static_cast<TestRootMotionReceiver*>(AddComponent(*m_Cube, TestRootMotionReceiver::GetClassTypeStatic()));
    ASSERT_NE(body, nullptr);
    RunFrames(3, 0.05f);
    EXPECT_EQ(body->builtinMoves, 3);

    // A receiver added between frames takes over from the next frame on.
    auto addMover = [&](int frames) {
        auto* added = static_cast<TestMoveReceiver*>(AddComponent(*m_Cube, TestMoveReceiver::GetClassTypeStatic()));
        EXPECT_NE(added, nullptr);
        const int32_t builtin = body->builtinMoves;
        RunFrames(frames, 0.05f);
        EXPECT_EQ(added != nullptr ? added->moves : -1, frames);
        EXPECT_EQ(body->builtinMoves, builtin);
        return added;
    };
    TestMoveReceiver* mover = addMover(3);
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(mover->offMainThread, 0);
    EXPECT_EQ(mover->immediateDestroyAllowed, 0);

    GameObject* kept = CreateGameObject("Kept");
    const int32_t keptID = kept->GetInstanceID();
    mover->destroyImmediatelyOnMove = kept;
    LogCapture log;
    RunFrames(1, 0.05f);
    EXPECT_EQ(mover->moves, 4);
    EXPECT_TRUE(log.Contains("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event "
                             "callbacks or OnValidate. You must use Destroy instead."));
    RunFrames(1, 0.05f);
    EXPECT_NE(Object::IDToPointer(keptID), nullptr);
    DestroyGameObjectHierarchy(*kept);
    EXPECT_NEAR(Bone("Bone1/Bone2").GetLocalPosition().x, 0.7f, 1e-4f);

    // The animator keeps whether its game object has a receiver: removing the receiver gives the
    // built-in root motion back at once, adding one again takes it over at once.
    mover->destroyImmediatelyOnMove = nullptr;
    DestroyObject(mover);
    RunFrames(2, 0.05f);
    EXPECT_EQ(body->builtinMoves, 5);
    addMover(2);
}

// The clip's events fire on the animator's game object as the state crosses them, once each.
TEST_F(AnimatorHierarchyTest, ClipEventsFireAsTheAnimatorCrossesThem)
{
    AnimationClip* slide = MakeSlideClip();
    slide->GetEvents().push_back(Event(0.0f, "Start"));
    slide->GetEvents().push_back(Event(0.12f, "Early"));
    slide->GetEvents().push_back(Event(0.32f, "Late"));
    controller = OneStateController("Slider", slide);
    AnimatedCube(controller);
    // The first frame enters the state at its start; each later one moves 0.05 s on.
    RunFrames(3, 0.05f);
    EXPECT_EQ(FiredNames(), "Start ");
    RunFrames(3, 0.05f);
    EXPECT_EQ(FiredNames(), "Start Early ");
    RunFrames(2, 0.05f);
    EXPECT_EQ(FiredNames(), "Start Early Late ");
    for (const FiredEvent& fired : m_Fired)
        EXPECT_EQ(fired.state, "") << "no legacy state fires them";
}

// Frames that land exactly on the events (a quarter second each): every event fires once, in the
// frame that reaches it; only the first advance reaches back before its previous time.
TEST_F(AnimatorHierarchyTest, AnEventOnAFrameBoundaryFiresOnce)
{
    AnimationClip* slide = MakeSlideClip();
    slide->GetEvents().push_back(Event(0.25f, "Quarter"));
    slide->GetEvents().push_back(Event(0.5f, "Half"));
    controller = OneStateController("Slider", slide);
    AnimatedCube(controller);
    RunFrames(2, 0.25f);
    EXPECT_EQ(FiredNames(), "Quarter ");
    RunFrames(1, 0.25f);
    EXPECT_EQ(FiredNames(), "Quarter Half ");
    RunFrames(2, 0.25f);
    EXPECT_EQ(FiredNames(), "Quarter Half ");
}

// A state left and entered again plays its clip from the start again: the event at the clip's
// start fires on each entry.
TEST_F(AnimatorHierarchyTest, AStateEnteredAgainFiresItsStartEventAgain)
{
    AnimationClip* slide = MakeSlideClip();
    slide->GetEvents().push_back(Event(0.0f, "Start"));
    controller = MakeTestController("Again", "parameter Go trigger\nmachine Base\n  state Wait\n    nomotion\n"
                                             "    transition Play duration 0\n      when if Go\n  state Play\n    tree\n"
                                             "      leaf 0\n    transition Wait exit 0.3 duration 0\nlayer Base machine 0 weight 1\n");
    controller->GetClipList().push_back(PPtr<AnimationClip>(slide));
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    Animator& animator = AnimatedCube(controller);
    for (int entry = 1; entry <= 3; ++entry)
    {
        animator.SetTriggerByName("Go");
        RunFrames(12, 0.05f);
        EXPECT_EQ(m_Fired.size(), static_cast<size_t>(entry));
    }
}

// A recorded run of the slide played back writes the recorded poses of the frames the playback
// time selects, in any order.
TEST_F(AnimatorHierarchyTest, ARecordedRunPlaysBackItsPoses)
{
    controller = OneStateController("Slider", MakeSlideClip());
    Animator& animator = AnimatedCube(controller);
    auto pose = [&] {
        const Vector3f p = Bone("Bone1/Bone2").GetLocalPosition();
        return std::string(Format("%.5f %.5f", p.x, Bone("Bone1").GetLocalPosition().y).c_str());
    };
    animator.StartRecording(0);
    std::vector<std::string> recorded;
    for (int frame = 0; frame < 10; ++frame)
    {
        animator.Update(0.05f);
        recorded.push_back(pose());
    }
    animator.StopRecording();
    ASSERT_NE(recorded.front(), recorded.back());
    animator.StartPlayback();
    ASSERT_EQ(animator.GetRecorderMode(), kAnimatorRecorderPlayback);
    for (int frame : {6, 1, 9, 3})
    {
        animator.SetPlaybackTime(frame * 0.05f + 0.01f);
        animator.Update(0.05f);
        EXPECT_EQ(pose(), recorded[static_cast<size_t>(frame)]) << frame;
    }
    animator.StopPlayback();
}

// Float curves bind through the binding cache: a game object's active flag below the root and a
// behaviour's enabled byte (a bool by its meta flag) follow their curves; the defaults are the
// values of the moment; a target destroyed unbinds its curve before the next write.
TEST_F(AnimatorHierarchyTest, FloatCurvesWriteTheirTargetsThroughTheBindingCache)
{
    MakeCube();
    auto* receiver = static_cast<TestMoveReceiver*>(AddComponent(Bone("Bone1").GetGameObject(), TestMoveReceiver::GetClassTypeStatic()));
    ASSERT_NE(receiver, nullptr);
    // Bone1/Bone2 slides as before; Bone1/Bone2/Bone3's active flag and Bone1's receiver's
    // enabled byte fall from 1 to 0 over the second.
    const uint32_t active = CRC32::Compute("m_IsActive", 10);
    const uint32_t enabled = CRC32::Compute("m_Enabled", 9);
    AnimationClip* clip = ProduceClipFromSource(
        Format("name toggles\nmuscle 0 1\nloop 0\ndense 2 5 1 0  0 0 0 1 1  2 0 0 0 0\n"
               "delta 0 2\ndelta 0 0\ndelta 0 0\ndelta 1 0\ndelta 1 0\n"
               "binding %u 1 4 0 0\nbinding %u %u 1 0 0\nbinding %u %u 1900041 0 0\n",
               PathHash("Bone1/Bone2"), PathHash("Bone1/Bone2/Bone3"), active, PathHash("Bone1"), enabled)
            .c_str());
    ASSERT_NE(clip, nullptr);
    m_Clips.push_back(clip);
    controller = OneStateController("Toggles", clip);
    Animator* animator = static_cast<Animator*>(AddComponent(*m_Cube, Animator::GetClassTypeStatic()));
    animator->SetRuntimeAnimatorController(controller);
    ASSERT_TRUE(animator->IsInitialized());
    size_t bound = 0;
    for (const BoundCurve& curve : animator->GetBoundFloatCurves())
        bound += curve.bindType != 0 ? 1 : 0;
    EXPECT_EQ(bound, 2u);

    GameObject& bone3 = Bone("Bone1/Bone2/Bone3").GetGameObject();
    for (int frame = 0; frame < 4; ++frame)
        animator->Update(0.1f);
    EXPECT_TRUE(bone3.IsActive());
    EXPECT_TRUE(receiver->GetEnabled());
    // Past 0.999 of the fall both are off.
    for (int frame = 0; frame < 7; ++frame)
        animator->Update(0.1f);
    EXPECT_FALSE(bone3.IsActive());
    EXPECT_FALSE(receiver->GetEnabled());
    EXPECT_NEAR(Bone("Bone1/Bone2").GetLocalPosition().x, 2.0f, 1e-4f);

    DestroyObject(receiver);
    bound = 0;
    for (const BoundCurve& curve : animator->GetBoundFloatCurves())
        bound += curve.bindType != 0 ? 1 : 0;
    EXPECT_EQ(bound, 1u);
    animator->Update(0.1f);
}

// An object-reference curve swaps a component's "PPtr<Class>" field by key time: its value picks
// an entry of the clip's table (the source's "mapping" lines, by path id), each entry from its own
// key on, whether the sequence steps up or down (dense samples are not blended between keys). An
// entry of another class is never written; a destroyed target unbinds the curve before the next
// write.
TEST_F(AnimatorHierarchyTest, ObjectReferenceCurvesSwapAFieldsObjectByKeyTime)
{
    AnimationClip* original = ProduceClipFromSource("name original\n");
    AnimationClip* first = ProduceClipFromSource("name first\n");
    AnimationClip* second = ProduceClipFromSource("name second\n");
    for (AnimationClip* clip : {original, first, second})
        m_Clips.push_back(clip);
    struct Step
    {
        float delta;
        const AnimationClip* shown;
    };
    // Keys every 0.25 s; entry 2 (the shower itself, not a clip) at the end (1 s) is never written.
    const struct
    {
        const char* samples;
        Step steps[5];
    } cases[] = {
        // Entries 0 until 0.5 s, 1 from 0.5 s.
        {"0 0 1 1 2", {{0.1f, first}, {0.3f, first}, {0.2f, second}, {0.1f, second}, {0.6f, second}}},
        // Entries 1 until 0.5 s, 0 from 0.5 s: the lower entry must not show before its key.
        {"1 1 0 0 2", {{0.1f, second}, {0.3f, second}, {0.2f, first}, {0.1f, first}, {0.6f, first}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.samples);
        MakeCube();
        auto* shower = static_cast<TestClipShower*>(AddComponent(Bone("Bone1").GetGameObject(), TestClipShower::GetClassTypeStatic()));
        ASSERT_NE(shower, nullptr);
        shower->shown = original;
        // Path ids 1 and 2 the two clips, 3 the shower.
        int32_t table[3] = {first->GetInstanceID(), second->GetInstanceID(), shower->GetInstanceID()};
        auto resolve = [](int64_t pathID, void* user) { return pathID >= 1 && pathID <= 3 ? static_cast<int32_t*>(user)[pathID - 1] : 0; };
        AnimationClip* clip = ProduceClipFromSource(Format("name swaps\nmuscle 0 1\nloop 0\ndense 5 1 4 0  %s\ndelta 0 2\n"
                                                           "binding %u %u 1900045 0 1\nmapping 1\nmapping 2\nmapping 3\n",
                                                           c.samples, PathHash("Bone1"), PathHash("m_Shown"))
                                                        .c_str(),
                                                    resolve, table);
        ASSERT_NE(clip, nullptr);
        m_Clips.push_back(clip);
        ASSERT_EQ(clip->GetBindingConstant().pptrCurveMapping.size(), 3u);
        controllers.push_back(OneStateController("Swaps", clip));
        Animator& animator = *static_cast<Animator*>(AddComponent(*m_Cube, Animator::GetClassTypeStatic()));
        animator.SetRuntimeAnimatorController(controllers.back());
        ASSERT_TRUE(animator.IsInitialized());
        ASSERT_EQ(animator.GetBoundObjectCurves().size(), 1u);
        EXPECT_NE(animator.GetBoundObjectCurves()[0].bindType, 0);

        float time = 0.0f;
        for (const Step& step : c.steps)
        {
            animator.Update(step.delta);
            time += step.delta;
            EXPECT_EQ(shower->shown.GetInstanceID(), step.shown->GetInstanceID()) << "at " << time << " s";
        }

        DestroyObject(shower);
        EXPECT_EQ(animator.GetBoundObjectCurves()[0].bindType, 0);
        animator.Update(0.1f);
    }
}

// The module's service: published while the module runs; the animator class; registrations into
// the binding cache (a type outside its table refused); no skeleton indices for an animator that
// keeps its hierarchy; users told when the animator's data is released; identity matrices and an
// error without an animated pose.
TEST_F(AnimatorHierarchyTest, TheModuleServiceReachesTheAnimatorAndTheBindingCache)
{
    IAnimation* service = GetIAnimation();
    ASSERT_EQ(service, &GetOrvaneAnimation());
    EXPECT_EQ(service->GetAnimatorType(), Animator::GetClassTypeStatic());
    Animator& animator = MakeAnimator(kAnimatorAnimateAlways);

    class Nothing final : public IAnimationBinding
    {
    public:
        float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
        void SetFloatValue(const BoundCurve&, float) const override {}
        void SetPPtrValue(const BoundCurve&, int32_t) const override {}
        int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
        bool GenerateBinding(const core::string&, bool, GenericBinding&) const override { return false; }
        const ClassType* BindValue(Object&, const GenericBinding&, BoundCurve&) const override { return nullptr; }
        core::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const override { return {}; }
        core::string CurveAttributeToSerializedPath(const GenericBinding&) const override { return {}; }
    } nothing;
    LogCapture log;
    service->RegisterPropertyBinding(*TestRenderer::GetClassTypeStatic(), 27, nothing);
    EXPECT_EQ(GetAnimationBindingRegistry().Find(*TestRenderer::GetClassTypeStatic(), 27), &nothing);
    service->RegisterPropertyBinding(*TestRenderer::GetClassTypeStatic(), 31, nothing);
    EXPECT_EQ(GetAnimationBindingRegistry().Find(*TestRenderer::GetClassTypeStatic(), 31), nullptr);
    EXPECT_TRUE(log.Contains("A property binding of type 31 is outside the animation binding table (0 to 30)."));
    GetAnimationBindingRegistry().Clear();


    int32_t told = 0;
    auto count = [](void* userData, int32_t event) { *static_cast<int32_t*>(userData) += event == kAnimatorBindingsCleared ? 1 : 0; };
    service->AddEventCallback(animator, count, &told);
    service->AddEventCallback(animator, count, &told);  // once
    animator.Rebind();
    EXPECT_EQ(told, 1);
    ASSERT_TRUE(animator.IsInitialized());
    service->RemoveEventCallback(animator, count, &told);
    animator.Rebind();
    EXPECT_EQ(told, 1);

    // The script field tables go when the engine's callback array 1 fires.
    cv::Class single;
    single.elementKind = cv::ElementKind::R4;
    cv::Field field;
    field.name = "speed";
    field.type = &single;
    cv::Class script;
    script.fields = &field;
    script.fieldCount = 1;
    EXPECT_STREQ(FindScriptFieldPath(&script, PathHash("speed")).c_str(), "speed");
    EXPECT_GE(GetScriptFieldTableCount(), 1u);
    GetGlobalCallbackArrays().spare01.Invoke();
    EXPECT_EQ(GetScriptFieldTableCount(), 0u);

    CleanupAnimationModule();
    EXPECT_EQ(GetIAnimation(), nullptr);
    EXPECT_EQ(GetAnimatorSkinningJob(), nullptr);
    InitializeAnimationModule();
    EXPECT_EQ(GetAnimatorSkinningJob(), &AnimatorSkinningJob);
}

// Callbacks that try to take an animator away in the middle of a pass: one destroys its own
// character at once (refused: the character and its animator stay), one clears its controller
// (done after the pass); the others of the batch go on, and the cleared one stops playing.
TEST_F(AnimatorHierarchyTest, ACallbackThatDestroysOrResetsItsAnimatorLeavesTheBatchSound)
{
    CreateJobQueue(4);
    controller = OneStateController("Slider", MakeSlideClip());
    Animator& doomed = AnimatedCube(controller);
    auto* destroyer = static_cast<TestMoveReceiver*>(AddComponent(doomed.GetGameObject(), TestMoveReceiver::GetClassTypeStatic()));
    Animator& reset = AnimatedCube(controller);
    auto* resetter = static_cast<TestMoveReceiver*>(AddComponent(reset.GetGameObject(), TestMoveReceiver::GetClassTypeStatic()));
    Animator& bystander = AnimatedCube(controller);
    ASSERT_NE(destroyer, nullptr);
    ASSERT_NE(resetter, nullptr);
    RunFrames(2, 0.05f);
    destroyer->destroyImmediatelyOnMove = &doomed.GetGameObject();
    resetter->resetOnMove = &reset;
    LogCapture log;
    RunFrames(3, 0.05f);
    EXPECT_TRUE(log.Contains("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event "
                             "callbacks or OnValidate. You must use Destroy instead."));
    EXPECT_NEAR(BoneOf(doomed, "Bone1/Bone2").GetLocalPosition().x, 0.4f, 1e-4f);
    EXPECT_FALSE(reset.IsInitialized());
    const int32_t resetWrites = reset.GetWriteCount();
    RunFrames(2, 0.05f);
    EXPECT_EQ(reset.GetWriteCount(), resetWrites);
    EXPECT_NEAR(BoneOf(bystander, "Bone1/Bone2").GetLocalPosition().x, 0.6f, 1e-4f);
}

// A second output targeting the animator (another graph's clip playable at the slide's end, of
// weight 0.5; the clip alone, under an offset playable or under a mixer of one input) is evaluated
// after the controller's result and laid over it by its weight; so it is in the frame after its
// tree was rewired, which rebinds the animator.
TEST_F(AnimatorHierarchyTest, AFurtherOutputIsLaidOverTheControllersResultByItsWeight)
{
    AnimationClip* slide = MakeSlideClip();
    controller = OneStateController("Slider", slide);
    enum Tree { kClipAlone, kUnderOffset, kUnderMixer };
    for (const Tree kind : {kClipAlone, kUnderOffset, kUnderMixer})
    {
        SCOPED_TRACE(kind);
        Animator& animator = AnimatedCube(controller);
        PlayableGraph* graph = PlayableGraph::Create();
        AnimationClipPlayable* end = AnimationClipPlayable::Create(graph, slide);
        end->SetTime(1.0);
        AnimationPlayable* tree = end;
        if (kind == kUnderOffset)
            tree = AnimationOffsetPlayable::Create(graph);
        else if (kind == kUnderMixer)
            tree = AnimationMixerPlayable::Create(graph);
        if (tree != end)
        {
            ASSERT_TRUE(Playable::Connect(end, tree, 0, -1));
        }
        AnimationPlayableOutput* output = AnimationPlayableOutput::Create(graph, "Extra");
        output->SetSourcePlayable(tree);
        output->SetWeight(0.5f);
        output->SetTarget(&animator);
        graph->SetTimeUpdateMode(kUpdateGameTime);
        graph->Play();
        // Six frames, the first of no time: the controller's slide at 0.25 s (x 0.5), the other at
        // its end (x 2), halfway between.
        RunFrames(6, 0.05f);
        EXPECT_EQ(animator.GetEvaluationCount(), 7);
        EXPECT_NEAR(BoneOf(animator, "Bone1/Bone2").GetLocalPosition().x, 1.25f, 1e-4f);
        if (tree != end)
        {
            Playable::DisconnectInput(tree, 0);
            ASSERT_TRUE(Playable::Connect(end, tree, 0, 0));
            tree->SetInputWeight(0, 1.0f);
            RunFrames(1, 0.05f);
            EXPECT_NEAR(BoneOf(animator, "Bone1/Bone2").GetLocalPosition().x, 1.3f, 1e-4f);
        }
        // Detached, its tree no longer holds the animator's constant; the controller alone plays.
        output->SetTarget(nullptr);
        EXPECT_FALSE(end->IsAllocated());
        RunFrames(1, 0.05f);
        EXPECT_NEAR(BoneOf(animator, "Bone1/Bone2").GetLocalPosition().x, tree != end ? 0.7f : 0.6f, 1e-4f);
        PlayableGraph::Destroy(graph->GetHandle());
    }
}

// A clip whose root moves 2 along x over its second: with root motion applied and nothing taking
// it, the built-in root motion moves the animator's transform by the motion; an "OnAnimatorMove"
// receiver takes it over, and the transform stays.
TEST_F(AnimatorHierarchyTest, BuiltInRootMotionMovesTheTransformUnlessAReceiverTakesIt)
{
    AnimationClip* forward =
        ProduceClipFromSource("name forward\nmuscle 0 1\nloop 0\ndense 2 1 1 0  0  2\ndelta 0 2\nindex 7 0\nbinding 0 1001 95 8 0\n");
    ASSERT_NE(forward, nullptr);
    m_Clips.push_back(forward);
    controller = OneStateController("Forward", forward);
    Animator& animator = AnimatedCube(controller);
    animator.SetApplyRootMotion(true);
    RunFrames(6, 0.05f);
    const float moved = CubeTransform().GetPosition().x;
    EXPECT_NEAR(moved, 0.5f, 1e-3f);
    EXPECT_NEAR(animator.GetVelocity().x, 2.0f, 1e-3f);
    EXPECT_NEAR(animator.GetDeltaPosition().x, 0.1f, 1e-4f);

    ASSERT_NE(AddComponent(*m_Cube, TestMoveReceiver::GetClassTypeStatic()), nullptr);
    RunFrames(3, 0.05f);
    EXPECT_EQ(CubeTransform().GetPosition().x, moved);
}

namespace
{
// A scene fixture (Tests/Scenes/*.scene): the hierarchy, clip and controller sources, the
// characters and the script of parameter changes by frame.
struct SceneFixture
{
    struct Node
    {
        std::string path;
        Vector3f position;
    };
    struct Step
    {
        int frame;
        std::string kind;
        std::string name;
        float value;
        std::vector<float> numbers;  // an IK or look-at step's position and weight
    };
    std::vector<Node> nodes;
    std::string avatar;  // the avatar whose nodes make the hierarchy (instead of nodes)
    std::vector<std::string> clips;
    std::string controller;
    std::vector<std::pair<std::string, bool>> characters;  // name, root motion to a script
    std::vector<std::string> stabilized, ikScripted;     // characters with stabilized feet, an IK script
    std::vector<Step> script;
};

// "@<path>" words become the CRC-32 of the path, "%<index>" the CRC-32 of that animated value's name.
std::string HashPaths(const std::string& line)
{
    std::istringstream words(line);
    std::string word, out;
    while (words >> word)
    {
        char name[64];
        const char* value = word[0] == '%' ? orvane::animation::GetAnimatedValueName(std::atoi(word.c_str() + 1), name) : nullptr;
        out += (word[0] == '@' ? std::to_string(PathHash(word.c_str() + 1)) : value != nullptr ? std::to_string(PathHash(value)) : word) + " ";
    }
    return out + "\n";
}

bool ReadSceneFixture(const char* path, SceneFixture& scene)
{
    std::ifstream file(path);
    std::string line;
    std::string* block = nullptr;
    while (std::getline(file, line))
    {
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword) || keyword[0] == '#')
            continue;
        if (block != nullptr)
        {
            if (keyword == "end")
                block = nullptr;
            else
                *block += HashPaths(line);
            continue;
        }
        if (keyword == "object")
        {
            SceneFixture::Node node;
            words >> node.path >> node.position.x >> node.position.y >> node.position.z;
            scene.nodes.push_back(node);
        }
        else if (keyword == "clip")
            block = &scene.clips.emplace_back();
        else if (keyword == "controller")
            block = &scene.controller;
        else if (keyword == "avatar")
            words >> scene.avatar;
        else if (keyword == "character")
        {
            std::string name, motion, option;
            words >> name >> motion;
            scene.characters.emplace_back(name, motion == "script");
            while (words >> option)
                (option == "ik" ? scene.ikScripted : scene.stabilized).push_back(name);
            words.clear();
        }
        else if (keyword == "at")
        {
            SceneFixture::Step step{0, {}, {}, 1.0f, {}};
            words >> step.frame >> step.kind;
            if (step.kind != "lookat")
                words >> step.name;
            if (step.kind == "ik" || step.kind == "lookat")
                for (float number = 0; words >> number;)
                    step.numbers.push_back(number);
            else
                words >> step.value;
            scene.script.push_back(step);
        }
        else
            return false;
        if (words.fail() && keyword != "at" && keyword != "clip" && keyword != "controller")
            return false;
    }
    return (!scene.nodes.empty() || !scene.avatar.empty()) && block == nullptr;
}

std::string* s_SceneEvents = nullptr;
void LogSceneEvent(const AnimationEvent& event, GameObject& target, AnimationState*)
{
    if (s_SceneEvents != nullptr)
        *s_SceneEvents += Format("  %s event %s %s\n", target.GetName(), event.functionName.c_str(), event.data.c_str()).c_str();
}

// The scene's clips and its controller over them (the fixture's controller), events logged.
bool MakeSceneController(const SceneFixture& scene, const char* name, std::vector<AnimationClip*>& made, AnimatorController*& controller)
{
    std::vector<AnimationClip*> clips;
    for (const std::string& source : scene.clips)
    {
        clips.push_back(ProduceClipFromSource(source.c_str()));
        if (clips.back() == nullptr)
        {
            ADD_FAILURE() << source;
            return false;
        }
        made.push_back(clips.back());
    }
    controller = MakeTestController(name, scene.controller.c_str());
    for (AnimationClip* clip : clips)
        controller->GetClipList().push_back(PPtr<AnimationClip>(clip));
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    SetAnimationEventDispatcher(&LogSceneEvent);
    return true;
}
}  // namespace

// The generic fixture scene for 180 frames, its parameters and layer weight driven by its script:
// every transform of both characters each frame, the "OnAnimatorMove" calls of the one whose root
// motion goes to a script and the clip events of both match their goldens, on one worker and on
// four alike.
TEST_F(AnimatorHierarchyTest, TheGenericSceneMatchesItsGoldensOnOneAndFourWorkers)
{
    SceneFixture scene;
    ASSERT_TRUE(ReadSceneFixture(VEXRA_SOURCE_DIR "/Runtime/Animation/Tests/Scenes/GenericLocomotion.scene", scene));
    ASSERT_TRUE(MakeSceneController(scene, "Locomotion", m_Clips, controller));

    struct Logs
    {
        std::string transforms, moves, events;
    };
    auto run = [&](int workers) {
        CreateJobQueue(workers);
        Logs logs;
        s_SceneEvents = &logs.events;
        std::vector<GameObject*> roots;
        std::vector<Animator*> animators;
        for (const auto& [name, scripted] : scene.characters)
        {
            GameObject* root = CreateGameObject(name.c_str());
            roots.push_back(root);
            for (const SceneFixture::Node& node : scene.nodes)
            {
                const size_t slash = node.path.rfind('/');
                Transform* parent = slash == std::string::npos
                                        ? root->QueryComponent<Transform>()
                                        : root->QueryComponent<Transform>()->FindRelativeTransformWithPath(node.path.substr(0, slash).c_str());
                EXPECT_NE(parent, nullptr) << node.path;
                GameObject* bone = CreateGameObject(node.path.substr(slash + 1).c_str());
                bone->QueryComponent<Transform>()->SetParent(parent);
                bone->QueryComponent<Transform>()->SetLocalPosition(node.position);
            }
            auto* animator = static_cast<Animator*>(AddComponent(*root, Animator::GetClassTypeStatic()));
            animator->SetApplyRootMotion(true);
            animator->SetRuntimeAnimatorController(controller);
            EXPECT_TRUE(animator->IsInitialized());
            animators.push_back(animator);
            if (scripted)
                static_cast<TestMoveReceiver*>(AddComponent(*root, TestMoveReceiver::GetClassTypeStatic()))->log = &logs.moves;
        }
        for (int frame = 0; frame < 180; ++frame)
        {
            for (const SceneFixture::Step& step : scene.script)
                if (step.frame == frame)
                    for (Animator* animator : animators)
                    {
                        if (step.kind == "float")
                            animator->SetFloatByName(step.name.c_str(), step.value);
                        else if (step.kind == "bool")
                            animator->SetBoolByName(step.name.c_str(), step.value != 0.0f);
                        else if (step.kind == "trigger")
                            animator->SetTriggerByName(step.name.c_str());
                        else if (step.kind == "layer")
                            animator->SetLayerWeight(std::stoi(step.name), step.value);
                        else
                            ADD_FAILURE() << "unknown script step " << step.kind;
                    }
            const std::string heading = Format("frame %d\n", frame).c_str();
            logs.transforms += heading;
            logs.moves += heading;
            logs.events += heading;
            RunFrames(1, 1.0f / 30.0f);
            for (GameObject* root : roots)
            {
                Transform& top = *root->QueryComponent<Transform>();
                auto put = [&](const char* path, Transform& t) {
                    const Vector3f p = t.GetLocalPosition();
                    const Quaternionf q = t.GetLocalRotation();
                    logs.transforms += Format("  %s/%s %.6f %.6f %.6f  %.6f %.6f %.6f %.6f\n", root->GetName(), path, p.x, p.y, p.z, q.x,
                                              q.y, q.z, q.w)
                                           .c_str();
                };
                put("", top);
                for (const SceneFixture::Node& node : scene.nodes)
                    put(node.path.c_str(), *top.FindRelativeTransformWithPath(node.path.c_str()));
            }
        }
        for (GameObject* root : roots)
            DestroyGameObjectHierarchy(*root);
        DestroyJobQueue();
        s_SceneEvents = nullptr;
        return logs;
    };
    const Logs one = run(1);
    const Logs four = run(4);
    EXPECT_EQ(four.transforms, one.transforms);
    EXPECT_EQ(four.moves, one.moves);
    EXPECT_EQ(four.events, one.events);
    const std::string golden = VEXRA_SOURCE_DIR "/Runtime/Animation/Tests/Golden/GenericScene";
    goldentext::ExpectMatchesFile(one.transforms, (golden + "Transforms.txt").c_str(), 1e-4);
    goldentext::ExpectMatchesFile(one.moves, (golden + "Moves.txt").c_str(), 1e-4);
    goldentext::ExpectMatchesFile(one.events, (golden + "Events.txt").c_str(), 1e-4);
}

// The humanoid fixture scene for 180 frames: the avatar's nodes as the hierarchy, its script of
// speeds, look-at targets and IK goals. The world transforms of the body's main bones, the
// "OnAnimatorMove" and "OnAnimatorIK" calls and the clip events match their goldens, on one
// worker and on four alike; the feet stay on the ground where they are not lifted.
TEST_F(AnimatorHierarchyTest, TheHumanoidSceneMatchesItsGoldensOnOneAndFourWorkers)
{
    SceneFixture scene;
    ASSERT_TRUE(ReadSceneFixture(VEXRA_SOURCE_DIR "/Runtime/Animation/Tests/Scenes/HumanoidLocomotion.scene", scene));
    std::vector<Object*> objects;
    Avatar* avatar = humanoidfixture::ReadFixtureHumanoid(objects);
    ASSERT_NE(avatar, nullptr);
    // The avatar source's nodes: name, parent, global rest position.
    struct AvatarNode
    {
        std::string name, parent;
        Vector3f position;
    };
    std::vector<AvatarNode> avatarNodes;
    {
        std::istringstream lines(humanoidfixture::ReadText(VEXRA_SOURCE_DIR "/Runtime/Animation/Tests/Avatars/" + scene.avatar));
        for (std::string line; std::getline(lines, line);)
        {
            std::istringstream words(line);
            std::string keyword;
            AvatarNode node;
            if (words >> keyword && keyword == "node" && words >> node.name >> node.parent >> node.position.x >> node.position.y >> node.position.z)
                avatarNodes.push_back(node);
        }
    }
    ASSERT_GT(avatarNodes.size(), 25u);
    ASSERT_TRUE(MakeSceneController(scene, "HumanLocomotion", m_Clips, controller));
    const char* const logged[] = {"Hips", "Spine", "Head", "LeftHand", "RightHand", "LeftFoot", "RightFoot"};
    auto has = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };

    struct Logs
    {
        std::string transforms, moves, ik, events;
        float lowestFoot = 1e9f, highestFoot = -1e9f;
    };
    auto run = [&](int workers) {
        CreateJobQueue(workers);
        Logs logs;
        s_SceneEvents = &logs.events;
        struct Character
        {
            GameObject* root;
            Animator* animator;
            TestHumanIKScript* script;
            std::vector<std::pair<std::string, Transform*>> bones;
        };
        std::vector<Character> characters;
        float x = -1.0f;
        for (const auto& [name, scripted] : scene.characters)
        {
            Character c{CreateGameObject(name.c_str()), nullptr, nullptr, {}};
            Transform& top = *c.root->QueryComponent<Transform>();
            top.SetPosition(Vector3f(x, 0, 0));
            x += 2.0f;
            std::vector<std::pair<std::string, Transform*>> made;
            for (const AvatarNode& node : avatarNodes)
            {
                if (node.parent == "-")
                {
                    made.emplace_back(node.name, &top);
                    continue;
                }
                auto parent = std::find_if(made.begin(), made.end(), [&](const auto& m) { return m.first == node.parent; });
                const auto parentNode = std::find_if(avatarNodes.begin(), avatarNodes.end(), [&](const AvatarNode& n) { return n.name == node.parent; });
                EXPECT_NE(parent, made.end()) << node.name;
                if (parent == made.end())
                    break;
                GameObject* bone = CreateGameObject(node.name.c_str());
                bone->QueryComponent<Transform>()->SetParent(parent->second);
                bone->QueryComponent<Transform>()->SetLocalPosition(node.position - parentNode->position);
                made.emplace_back(node.name, bone->QueryComponent<Transform>());
            }
            for (const char* bone : logged)
                for (const auto& m : made)
                    if (m.first == bone)
                        c.bones.emplace_back(bone, m.second);
            c.animator = static_cast<Animator*>(AddComponent(*c.root, Animator::GetClassTypeStatic()));
            c.animator->SetApplyRootMotion(true);
            c.animator->SetAvatar(avatar);
            c.animator->SetRuntimeAnimatorController(controller);
            c.animator->SetStabilizeFeet(has(scene.stabilized, name));
            EXPECT_TRUE(c.animator->IsInitialized());
            EXPECT_TRUE(c.animator->IsHumanBound());
            EXPECT_EQ(c.animator->GetBoundAvatarTransformCount(), avatarNodes.size()) << "every node binds its transform";
            if (scripted)
                static_cast<TestMoveReceiver*>(AddComponent(*c.root, TestMoveReceiver::GetClassTypeStatic()))->log = &logs.moves;
            if (has(scene.ikScripted, name))
            {
                c.script = static_cast<TestHumanIKScript*>(AddComponent(*c.root, TestHumanIKScript::GetClassTypeStatic()));
                c.script->log = &logs.ik;
            }
            characters.push_back(std::move(c));
        }
        for (int frame = 0; frame < 180; ++frame)
        {
            for (const SceneFixture::Step& step : scene.script)
                if (step.frame == frame)
                    for (Character& c : characters)
                    {
                        if (step.kind == "float")
                            c.animator->SetFloatByName(step.name.c_str(), step.value);
                        else if ((step.kind == "ik" || step.kind == "lookat") && step.numbers.size() == 4)
                        {
                            if (c.script == nullptr)
                                continue;
                            const Vector3f at(step.numbers[0], step.numbers[1], step.numbers[2]);
                            const int goal = step.kind == "ik" ? std::stoi(step.name) : -1;
                            if (goal < 0)
                                c.script->lookAt = at, c.script->lookAtWeight = step.numbers[3];
                            else if (goal < 4)
                                c.script->goals[goal] = at, c.script->weights[goal] = step.numbers[3];
                        }
                        else
                            ADD_FAILURE() << "unknown script step " << step.kind;
                    }
            const std::string heading = Format("frame %d\n", frame).c_str();
            logs.transforms += heading;
            logs.moves += heading;
            logs.ik += heading;
            logs.events += heading;
            RunFrames(1, 1.0f / 30.0f);
            for (Character& c : characters)
            {
                auto put = [&](const char* path, Transform& t) {
                    const Vector3f p = t.GetPosition();
                    const Quaternionf q = t.GetRotation();
                    logs.transforms += Format("  %s/%s %.6f %.6f %.6f  %.6f %.6f %.6f %.6f\n", c.root->GetName(), path, p.x, p.y, p.z, q.x,
                                              q.y, q.z, q.w)
                                           .c_str();
                };
                put("", *c.root->QueryComponent<Transform>());
                for (const auto& [name, bone] : c.bones)
                {
                    put(name.c_str(), *bone);
                    if (c.script == nullptr && (name == "LeftFoot" || name == "RightFoot"))
                    {
                        logs.lowestFoot = std::min(logs.lowestFoot, bone->GetPosition().y);
                        logs.highestFoot = std::max(logs.highestFoot, bone->GetPosition().y);
                    }
                }
            }
        }
        for (Character& c : characters)
            DestroyGameObjectHierarchy(*c.root);
        DestroyJobQueue();
        s_SceneEvents = nullptr;
        return logs;
    };
    const Logs one = run(1);
    const Logs four = run(4);
    for (Object* object : objects)
        Object::Delete(object);
    EXPECT_EQ(four.transforms, one.transforms);
    EXPECT_EQ(four.moves, one.moves);
    EXPECT_EQ(four.ik, one.ik);
    EXPECT_EQ(four.events, one.events);
    // The walker's ankles (8 cm above the ground at rest) stay near the ground.
    EXPECT_GT(one.lowestFoot, 0.0f);
    EXPECT_LT(one.highestFoot, 0.2f);
    const std::string golden = VEXRA_SOURCE_DIR "/Runtime/Animation/Tests/Golden/HumanoidScene";
    goldentext::ExpectMatchesFile(one.transforms, (golden + "Transforms.txt").c_str(), 1e-4);
    goldentext::ExpectMatchesFile(one.moves, (golden + "Moves.txt").c_str(), 1e-4);
    goldentext::ExpectMatchesFile(one.ik, (golden + "IK.txt").c_str(), 1e-4);
    goldentext::ExpectMatchesFile(one.events, (golden + "Events.txt").c_str(), 1e-4);
}

// A human animator on a hierarchy that has only a few of its avatar's nodes binds those and
// plays; goals, look-at targets and weights that are not finite from a script are refused (a
// NaN would pass every clamp and reach the pose): every written transform stays finite.
TEST_F(AnimatorHierarchyTest, AHumanAnimatorOnAPartialHierarchyWithNaNGoalsWritesFiniteTransforms)
{
    SceneFixture scene;
    ASSERT_TRUE(ReadSceneFixture(VEXRA_SOURCE_DIR "/Runtime/Animation/Tests/Scenes/HumanoidLocomotion.scene", scene));
    ASSERT_TRUE(MakeSceneController(scene, "HumanLocomotion", m_Clips, controller));
    std::vector<Object*> objects;
    Avatar* avatar = humanoidfixture::ReadFixtureHumanoid(objects);
    ASSERT_NE(avatar, nullptr);
    CreateJobQueue(4);
    GameObject* root = CreateGameObject("Partial");
    std::vector<Transform*> bones;
    const std::pair<const char*, Vector3f> nodes[] = {
        {"Hips", Vector3f(0, 1, 0)}, {"Hips/Spine", Vector3f(0, 0.1f, 0)}, {"Hips/LeftUpperLeg", Vector3f(-0.1f, -0.05f, 0)}};
    for (const auto& [path, position] : nodes)
    {
        const std::string p = path;
        const size_t slash = p.rfind('/');
        Transform* parent = slash == std::string::npos ? root->QueryComponent<Transform>()
                                                       : root->QueryComponent<Transform>()->FindRelativeTransformWithPath(p.substr(0, slash).c_str());
        ASSERT_NE(parent, nullptr);
        GameObject* bone = CreateGameObject(p.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
        bone->QueryComponent<Transform>()->SetParent(parent);
        bone->QueryComponent<Transform>()->SetLocalPosition(position);
        bones.push_back(bone->QueryComponent<Transform>());
    }
    auto* animator = static_cast<Animator*>(AddComponent(*root, Animator::GetClassTypeStatic()));
    animator->SetApplyRootMotion(true);
    animator->SetAvatar(avatar);
    animator->SetRuntimeAnimatorController(controller);
    ASSERT_TRUE(animator->IsInitialized());
    EXPECT_TRUE(animator->IsHumanBound());
    EXPECT_EQ(animator->GetBoundAvatarTransformCount(), 4u) << "the root and the three nodes present";
    auto* script = static_cast<TestHumanIKScript*>(AddComponent(*root, TestHumanIKScript::GetClassTypeStatic()));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    script->lookAt = Vector3f(nan, 1, 1);
    script->lookAtWeight = 1.0f;
    script->goals[0] = Vector3f(0.3f, nan, 0.4f);  // the left leg's goal: its upper leg is bound
    script->weights[0] = 1.0f;
    animator->SetFloatByName("Speed", 1.0f);
    RunFrames(10, 1.0f / 30.0f);
    animator->SetIKPositionWeight(0, nan);
    EXPECT_EQ(animator->GetIKPositionWeight(0), 0.0f);
    animator->SetIKRotation(1, Quaternionf(nan, 0, 0, 1));
    EXPECT_TRUE(std::isfinite(animator->GetIKRotation(1).x));
    EXPECT_GT(root->QueryComponent<Transform>()->GetPosition().z, 0.1f) << "it walked";
    for (Transform* bone : bones)
    {
        const Vector3f p = bone->GetLocalPosition();
        const Quaternionf q = bone->GetLocalRotation();
        for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w})
            EXPECT_TRUE(std::isfinite(v)) << bone->GetGameObject().GetName();
    }
    DestroyGameObjectHierarchy(*root);
    for (Object* object : objects)
        Object::Delete(object);
}

// A human animator's write pass calls "OnAnimatorIK" on the main thread once per layer whose IK
// pass is on, with the layer index, inside the pass; a generic animator's never does.
TEST_F(AnimatorHierarchyTest, OnAnimatorIKReachesAHumanAnimatorsReceiversPerLayerWithItsIKPass)
{
    CreateJobQueue(4);
    controller = MakeTestController("Layers", "machine Base\n  state Play\n    tree\n      leaf 0\n"
                                              "layer Base machine 0 weight 1\nlayer Upper machine 0 weight 1 noik\n"
                                              "layer Hands machine 0 weight 1\n");
    controller->GetClipList().push_back(PPtr<AnimationClip>(MakeSlideClip()));
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    Animator& animator = AnimatedCube(controller);
    auto* receiver = static_cast<TestIKReceiver*>(AddComponent(*m_Cube, TestIKReceiver::GetClassTypeStatic()));
    ASSERT_NE(receiver, nullptr);
    RunFrames(2, 0.05f);
    EXPECT_EQ(receiver->calls, "") << "a generic animator has no IK pass";

    Avatar* avatar = Object::Produce<Avatar>();
    avatar->SetAvatarConstant(avatartest::BuildRig(avatar->GetAllocator(), avatartest::RigOptions{}), 0);
    ASSERT_TRUE(avatar->IsHuman());
    // The change rebuilds the animator's data at once: the next frames play it without a query.
    animator.SetAvatar(avatar);
    // Layers 0 and 2 each frame (layer 1 has its IK pass off).
    RunFrames(2, 0.05f);
    EXPECT_EQ(receiver->calls, "0 2 0 2 ");
    EXPECT_FALSE(animator.CheckIfInIKPass());
    animator.SetAvatar(nullptr);
    Object::Delete(avatar);
}

namespace
{
// The cube's chain as a generic avatar ("Rig": the root, Bone1 at y 1, Bone2 at 2, Bone3 at 3), so
// a cube keeping its hierarchy and one without it animate alike.
Avatar* MakeSourceAvatar(std::vector<Object*>& objects, std::initializer_list<const char*> source)
{
    Avatar* avatar = Object::Produce<Avatar>();
    objects.push_back(avatar);
    std::vector<std::pair<int, std::string>> lines;
    int n = 0;
    for (const char* line : source)
        lines.emplace_back(++n, line);
    core::string error;
    EXPECT_TRUE(ReadAvatarSource(lines, *avatar, error)) << error.c_str();
    return avatar;
}

Avatar* MakeChainAvatar(std::vector<Object*>& objects)
{
    return MakeSourceAvatar(objects, {"name Rig", "node Root - 0 0 0", "node Bone1 Root 0 1 0", "node Bone2 Bone1 0 2 0", "node Bone3 Bone2 0 3 0"});
}

// Bone1 turns a quarter about z over a second, Bone1/Bone2 slides along x by 1 and Bone3 grows to
// twice its width.
AnimationClip* MakeBendClip()
{
    return ProduceClipFromSource(
        Format("name bend\nmuscle 0 1\nloop 0\ndense 2 10 1 0  0 0 0 1  0 1 0  1 1 1  0 0 0.70710678 0.70710678  1 1 0  2 1 1\n"
               "delta 0 0\ndelta 0 0\ndelta 0 0.70710678\ndelta 1 0.70710678\ndelta 0 1\ndelta 1 1\ndelta 0 0\n"
               "delta 1 2\ndelta 1 1\ndelta 1 1\n"
               "binding %u 2 4 0 0\nbinding %u 1 4 0 0\nbinding %u 3 4 0 0\n",
               PathHash("Bone1"), PathHash("Bone1/Bone2"), PathHash("Bone1/Bone2/Bone3"))
            .c_str());
}

void ExpectMatrixNear(const Matrix4x4f& expected, const Matrix4x4f& actual, float tolerance, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.m_Data[i], actual.m_Data[i], tolerance) << what << " element " << i;
}
}  // namespace

// The module's bone matching for skinned meshes: only an animator without its transform hierarchy
// over an avatar skeleton answers; the first missing hash stops the match with the error naming
// the avatar, and the entries after it stay as they were.
TEST_F(AnimatorHierarchyTest, MatchSkeletonBonesMapsPathHashesToTheAvatarsNodes)
{
    std::vector<Object*> objects;
    Avatar* avatar = MakeChainAvatar(objects);
    controller = OneStateController("Bender", KeepClip(MakeBendClip()));
    Animator& kept = AnimatedCube(controller);
    kept.SetAvatar(avatar);
    Animator& optimised = AnimatedCube(controller);
    optimised.SetAvatar(avatar);
    optimised.SetHasTransformHierarchy(false);
    Animator& bare = AnimatedCube(controller);
    bare.SetHasTransformHierarchy(false);
    EXPECT_FALSE(bare.IsInitialized());   // nothing to bind without a skeleton
    ASSERT_TRUE(optimised.IsInitialized());

    const uint16_t kUntouched = 77;
    const uint32_t hashes[5] = {PathHash("Bone1/Bone2"), PathHash(""), PathHash("Bone9"), PathHash("Bone1"), PathHash("Bone1/Bone2/Bone3")};
    const std::string mismatch("The input bones do not match the skeleton of the Avatar(Rig).\nPlease check if the Avatar is generated "
                                        "in optimized mode, or if the Avatar is valid for the attached SkinnedMeshRenderer.");
    struct Case
    {
        const char* what;
        Animator* animator;
        int32_t count;
        bool matched;
        std::vector<uint16_t> indexes;
        bool error;
    } cases[] = {
        {"hierarchy kept", &kept, 2, false, {kUntouched, kUntouched, kUntouched, kUntouched, kUntouched}, false},
        {"no avatar", &bare, 2, false, {kUntouched, kUntouched, kUntouched, kUntouched, kUntouched}, false},
        {"count 0", &optimised, 0, true, {kUntouched, kUntouched, kUntouched, kUntouched, kUntouched}, false},
        {"all found", &optimised, 2, true, {2, 0, kUntouched, kUntouched, kUntouched}, false},
        {"third missing", &optimised, 5, false, {2, 0, 0xFFFF, kUntouched, kUntouched}, true},
    };
    IAnimation& service = *GetIAnimation();
    for (const Case& c : cases)
    {
        LogCapture log;
        std::vector<uint16_t> indexes(5, kUntouched);
        EXPECT_EQ(service.MatchSkeletonBones(*c.animator, hashes, c.count, indexes.data()), c.matched) << c.what;
        EXPECT_EQ(indexes, c.indexes) << c.what;
        EXPECT_EQ(log.CountOf(mismatch), c.error ? 1u : 0u) << c.what;
        for (const CapturedMessage& message : log.Messages())
        {
            if (message.message == mismatch)
            {
                EXPECT_EQ(message.instanceID, avatar->GetInstanceID()) << c.what;
            }
        }
    }
    for (Object* object : objects)
        Object::Delete(object);
}

// One clip on two cubes at one place, one keeping its transforms and one without them: the
// skinning job's matrices from the optimised animator's skeleton pose are the matrices the kept
// transforms give (root on the animator's game object and on an exposed bone, with and without
// bind poses), its exposed bone stands where the kept one does, and without a pose the job
// answers identity matrices with its error.
TEST_F(AnimatorHierarchyTest, TheSkinningJobGivesTheKeptHierarchysMatricesFromTheSkeletonPose)
{
    std::vector<Object*> objects;
    Avatar* avatar = MakeChainAvatar(objects);
    controller = OneStateController("Bender", KeepClip(MakeBendClip()));
    Animator& kept = AnimatedCube(controller);
    for (const char* path : {"Bone1", "Bone1/Bone2", "Bone1/Bone2/Bone3"})
        BoneOf(kept, path).SetLocalPosition(Vector3f(0, 1, 0));
    Animator& optimised = AnimatedCube(controller);
    DestroyGameObjectHierarchy(BoneOf(optimised, "Bone1/Bone2").GetGameObject());
    optimised.SetAvatar(avatar);
    optimised.SetHasTransformHierarchy(false);
    const Quaternionf turn = AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f);
    for (Animator* animator : {&kept, &optimised})
    {
        Transform& t = *animator->GetGameObject().QueryComponent<Transform>();
        t.SetPosition(Vector3f(1, 2, 3));
        t.SetRotation(turn);
        t.SetLocalScale(Vector3f(2, 2, 2));
    }
    ASSERT_TRUE(optimised.IsInitialized());
    EXPECT_EQ(optimised.GetExposedTransformCount(), 1u);

    // Before any write: the avatar's default pose at the identity root.
    SharedMeshData* mesh = VEXRA_NEW(SharedMeshData, MemLabel::Geometry)(MemLabel::Geometry);
    Matrix4x4f bind0, bind2;
    bind0.SetTRS(Vector3f(0, -1, 0), Quaternionf::identity, Vector3f(1, 1, 1));
    bind2.SetTRS(Vector3f(0.5f, -3, 0.25f), AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.3f), Vector3f(1, 1, 1));
    mesh->m_BindPose.push_back(bind0);
    mesh->m_BindPose.push_back(Matrix4x4f::identity);
    mesh->m_BindPose.push_back(bind2);
    const uint16_t nodes[3] = {1, 2, 3};
    Matrix4x4f out[3];
    AnimatorSkinningJobData job;
    job.animator = &optimised;
    job.boneIndexes = nodes;
    job.boneCount = 3;
    job.skipRoot = 1;
    job.output = out;
    AnimatorSkinningJob(&job);
    EXPECT_NEAR(out[2].GetPosition().y, 3.0f, 1e-6f);

    for (int frame = 0; frame < 3; ++frame)
        for (Animator* animator : {&kept, &optimised})
            animator->Update(0.25f);
    // The exposed bone is written from its node; the bones below it are not there.
    EXPECT_NEAR(BoneOf(optimised, "Bone1").GetLocalRotation().z, BoneOf(kept, "Bone1").GetLocalRotation().z, 1e-5f);
    EXPECT_GT(BoneOf(kept, "Bone1").GetLocalRotation().z, 0.3f);

    struct Case
    {
        const char* what;
        int32_t rootNode;
        const char* rootPath;
        bool bindPoses;
        bool skipRoot;
    } cases[] = {
        {"root on the animator", 0, "", true, false},
        {"root on the exposed bone", 1, "Bone1", true, false},
        {"no bind poses", 1, "Bone1", false, false},
        {"skip root", 0, "", true, true},
    };
    const char* bonePaths[3] = {"Bone1", "Bone1/Bone2", "Bone1/Bone2/Bone3"};
    for (const Case& c : cases)
    {
        job.rootIndex = c.rootNode;
        job.sharedMeshData = c.bindPoses ? mesh : nullptr;
        job.skipRoot = c.skipRoot ? 1 : 0;
        AnimatorSkinningJob(&job);
        // As the renderer skins kept bones: its root's inverse position and rotation, the bone's
        // world matrix, the bind pose.
        Transform& root = c.rootPath[0] == 0 ? *kept.GetGameObject().QueryComponent<Transform>() : BoneOf(kept, c.rootPath);
        const Matrix4x4f worldToRoot = root.GetWorldToLocalMatrixNoScale();
        for (int i = 0; i < 3; ++i)
        {
            const Matrix4x4f world = BoneOf(kept, bonePaths[i]).GetLocalToWorldMatrix();
            Matrix4x4f expected = world;
            if (!c.skipRoot)
            {
                MultiplyMatrices4x4(worldToRoot, world, expected);
                if (c.bindPoses)
                    expected = expected * mesh->m_BindPose[static_cast<size_t>(i)];
            }
            ExpectMatrixNear(expected, out[i], 1e-5f, c.what);
        }
    }

    // The job that releases its record drops the mesh data's reference it was given.
    mesh->Retain();
    AnimatorSkinningJobData* owned = static_cast<AnimatorSkinningJobData*>(
        VEXRA_MALLOC_ALIGNED(MemLabel::TempJobAlloc, sizeof(AnimatorSkinningJobData), alignof(AnimatorSkinningJobData)));
    *owned = job;
    owned->sharedMeshData = mesh;
    owned->skipRoot = 0;
    owned->release = 1;
    AnimatorSkinningJob(owned);
    EXPECT_EQ(mesh->GetRefCount(), 1);

    // An animator that keeps its hierarchy has no skeleton pose to give.
    {
        LogCapture log;
        job.animator = &kept;
        AnimatorSkinningJob(&job);
        EXPECT_EQ(log.CountOf("no animated pose. thread failure."), 1u);
        for (const Matrix4x4f& m : out)
            ExpectMatrixNear(Matrix4x4f::identity, m, 0.0f, "no pose");
    }
    mesh->Release();
    for (Object* object : objects)
        Object::Delete(object);
}

// One clip on a cube keeping its chain and on one without it, whose Bone2 sits right below the
// cube beside a skinned "Body" rooted at Bone1 and a skinned "Cloth" rooted at a bone the avatar
// lacks: the optimised animator binds the curve of Bone1/Bone2's receiver on the exposed Bone2
// (the node of the path, found by its name), writes Bone2 where the kept one stands, and writes
// Body from Bone1's node; Cloth, of no node, is not exposed.
TEST_F(AnimatorHierarchyTest, WithoutItsHierarchyCurvesBindOnTheExposedBonesAndASkinnedMeshTakesItsRootBone)
{
    std::vector<Object*> objects;
    Avatar* avatar = MakeChainAvatar(objects);
    const uint32_t enabled = CRC32::Compute("m_Enabled", 9);
    AnimationClip* clip = ProduceClipFromSource(
        Format("name bendAndToggle\nmuscle 0 1\nloop 0\ndense 2 8 1 0  0 0 0 1  0 1 0  1  0 0 0.70710678 0.70710678  1 1 0  0\n"
               "delta 0 0\ndelta 0 0\ndelta 0 0.70710678\ndelta 1 0.70710678\ndelta 0 1\ndelta 1 1\ndelta 0 0\ndelta 1 0\n"
               "binding %u 2 4 0 0\nbinding %u 1 4 0 0\nbinding %u %u 1900041 0 0\n",
               PathHash("Bone1"), PathHash("Bone1/Bone2"), PathHash("Bone1/Bone2"), enabled)
            .c_str());
    ASSERT_NE(clip, nullptr);
    controller = OneStateController("BendAndToggle", KeepClip(clip));

    Animator& kept = AnimatedCube(controller);
    for (const char* path : {"Bone1", "Bone1/Bone2", "Bone1/Bone2/Bone3"})
        BoneOf(kept, path).SetLocalPosition(Vector3f(0, 1, 0));
    Animator& optimised = AnimatedCube(controller);
    Transform& cube = *optimised.GetGameObject().QueryComponent<Transform>();
    Transform& bone2 = BoneOf(optimised, "Bone1/Bone2");
    bone2.SetParent(&cube);
    std::vector<Transform*> skinned;
    for (const char* name : {"Body", "Cloth"})
    {
        GameObject* go = CreateGameObject(name);
        go->QueryComponent<Transform>()->SetParent(&cube);
        auto* skin = static_cast<TestRenderer*>(AddComponent(*go, TestRenderer::GetClassTypeStatic()));
        skin->skinned = true;
        skin->rootBoneHash = PathHash(name[0] == 'B' ? "Bone1" : "Nowhere");
        skinned.push_back(go->QueryComponent<Transform>());
    }
    Behaviour* receivers[2];
    receivers[0] = static_cast<Behaviour*>(AddComponent(BoneOf(kept, "Bone1/Bone2").GetGameObject(), TestMoveReceiver::GetClassTypeStatic()));
    receivers[1] = static_cast<Behaviour*>(AddComponent(bone2.GetGameObject(), TestMoveReceiver::GetClassTypeStatic()));
    optimised.SetAvatar(avatar);
    optimised.SetHasTransformHierarchy(false);
    kept.Rebind();
    ASSERT_TRUE(kept.IsInitialized());
    ASSERT_TRUE(optimised.IsInitialized());

    EXPECT_EQ(optimised.GetExposedPoseNode(BoneOf(optimised, "Bone1")), 1);
    EXPECT_EQ(optimised.GetExposedPoseNode(bone2), 2);
    EXPECT_EQ(optimised.GetExposedPoseNode(*skinned[0]), 1);
    EXPECT_EQ(optimised.GetExposedPoseNode(*skinned[1]), -1);
    for (Animator* animator : {&kept, &optimised})
    {
        size_t bound = 0;
        for (const BoundCurve& curve : animator->GetBoundFloatCurves())
            bound += curve.bindType != 0 ? 1 : 0;
        EXPECT_EQ(bound, 1u);
    }

    for (int frame = 1; frame <= 11; ++frame)
    {
        for (Animator* animator : {&kept, &optimised})
            animator->Update(0.1f);
        EXPECT_EQ(receivers[1]->GetEnabled(), receivers[0]->GetEnabled()) << "frame " << frame;
        const Vector3f at = BoneOf(kept, "Bone1/Bone2").GetPosition(), written = bone2.GetPosition();
        EXPECT_NEAR(written.x, at.x, 1e-5f) << "frame " << frame;
        EXPECT_NEAR(written.y, at.y, 1e-5f) << "frame " << frame;
        EXPECT_NEAR(skinned[0]->GetLocalRotation().z, BoneOf(kept, "Bone1").GetLocalRotation().z, 1e-5f) << "frame " << frame;
    }
    EXPECT_FALSE(receivers[1]->GetEnabled());
    EXPECT_GT(skinned[0]->GetLocalRotation().z, 0.3f);
    optimised.SetAvatar(nullptr);
    for (Object* object : objects)
        Object::Delete(object);
}

// The constant-curve optimisation: Bone1 slides (varying), Bone1/Bone2 and Bone1/Bone2/Bone3 hold
// constant positions. Where the constants are the scene's (the kept chain's transforms, the
// optimised cube's avatar pose: both at (0, 1, 0)) within 0.00001 the constant bindings are
// dropped and a bone a script moves stays where it was put; a constant off by 0.0001 keeps the
// bindings up to it, alike in both forms. An Euler constant compares in degrees.
TEST_F(AnimatorHierarchyTest, ConstantCurvesThatMatchTheSceneAreNotWritten)
{
    std::vector<Object*> objects;
    Avatar* avatar = MakeChainAvatar(objects);
    // The constants in the set's order (by path id within a kind).
    const uint32_t bone2 = PathHash("Bone1/Bone2"), bone3 = PathHash("Bone1/Bone2/Bone3");
    const uint64_t bone3Rank = bone3 < bone2 ? 0 : 1;
    struct Case
    {
        const char* what;
        float bone3y;
        uint64_t kept;
    } cases[] = {
        {"all match", 1.0f, 1},
        {"within 0.00001", 1.000005f, 1},
        {"off by 0.0001", 1.0001f, 1 + bone3Rank + 1},
    };
    for (const Case& c : cases)
    {
        AnimationClip* clip = KeepClip(ProduceClipFromSource(
            Format("name still\nmuscle 0 1\nloop 0\ndense 2 3 1 0  0 1 0  1 1 0\ndelta 0 1\ndelta 1 1\ndelta 0 0\n"
                   "constants 0 1 0  0 %.7f 0\nbinding %u 1 4 0 0\nbinding %u 1 4 0 0\nbinding %u 1 4 0 0\n",
                   c.bone3y, PathHash("Bone1"), bone2, bone3)
                .c_str()));
        ASSERT_NE(clip, nullptr);
        AnimatorController* made = OneStateController("Still", clip);
        controllers.push_back(made);
        Animator& kept = AnimatedCube(made);
        for (const char* path : {"Bone1", "Bone1/Bone2", "Bone1/Bone2/Bone3"})
            BoneOf(kept, path).SetLocalPosition(Vector3f(0, 1, 0));
        kept.Rebind();
        Animator& optimised = AnimatedCube(made);
        optimised.SetAvatar(avatar);
        optimised.SetHasTransformHierarchy(false);
        ASSERT_TRUE(kept.IsInitialized()) << c.what;
        ASSERT_TRUE(optimised.IsInitialized()) << c.what;
        for (Animator* animator : {&kept, &optimised})
        {
            EXPECT_EQ(animator->GetKeptTransformBindingCount(), c.kept) << c.what;
            EXPECT_EQ(animator->AreConstantCurvesSkipped(), c.kept == 1) << c.what;
        }
        // A dropped binding leaves its bone to the script; a kept one writes it back.
        kept.Update(0.25f);
        EXPECT_EQ(kept.GetKeptTransformBindingCount(), c.kept) << c.what;
        BoneOf(kept, "Bone1/Bone2").SetLocalPosition(Vector3f(5, 5, 5));
        kept.Update(0.25f);
        EXPECT_NEAR(BoneOf(kept, "Bone1").GetLocalPosition().x, 0.5f, 1e-5f) << c.what;
        EXPECT_EQ(BoneOf(kept, "Bone1/Bone2").GetLocalPosition().x, c.kept > 1 + bone3Rank && bone3Rank == 1 ? 0.0f : 5.0f) << c.what;
        optimised.SetAvatar(nullptr);
    }

    // An Euler rotation held constant at 30 degrees about y matches a bone turned so.
    AnimationClip* clip = KeepClip(ProduceClipFromSource(
        Format("name turned\nmuscle 0 1\nloop 0\ndense 2 3 1 0  0 1 0  1 1 0\ndelta 0 1\ndelta 1 1\ndelta 0 0\n"
               "constants 0 30 0\nbinding %u 1 4 0 0\nbinding %u 4 4 0 0\n",
               PathHash("Bone1"), bone2)
            .c_str()));
    ASSERT_NE(clip, nullptr);
    AnimatorController* made = OneStateController("Turned", clip);
    controllers.push_back(made);
    Animator& turned = AnimatedCube(made);
    BoneOf(turned, "Bone1/Bone2").SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 30.0f * 0.017453292f));
    turned.Rebind();
    ASSERT_TRUE(turned.IsInitialized());
    EXPECT_EQ(turned.GetKeptTransformBindingCount(), 1u);
    EXPECT_TRUE(turned.AreConstantCurvesSkipped());
    for (Object* object : objects)
        Object::Delete(object);
}

// The node triples: Bone1 has a position and a rotation curve, Bone1/Bone2/Bone3 a position and a
// scale curve, Bone1/Extra (no skeleton node) a position curve, the root and Bone2 none. Each
// triple holds its node's running index of the kind (positions by path id), -1 where no curve
// drives a part. With a hierarchy a curve whose path has no transform leaves its node at -1;
// without one the node is found from the path alone and its defaults are the avatar's skeleton
// pose; without an avatar there are none.
TEST_F(AnimatorHierarchyTest, TheNodeTriplesHoldTheValueIndexesOfEachBonesCurves)
{
    std::vector<Object*> objects;
    Avatar* avatar = MakeSourceAvatar(objects, {"name Rig", "node Root - 0 0 0", "node Bone1 Root 0 1 0", "node Bone2 Bone1 0 3 0",
                                                "node Bone3 Bone2 0.5 6 0"});
    const uint32_t bone1 = PathHash("Bone1"), bone3 = PathHash("Bone1/Bone2/Bone3"), extra = PathHash("Bone1/Extra");
    auto rank = [&](uint32_t hash) {
        return static_cast<int32_t>((bone1 < hash ? 1 : 0) + (bone3 < hash ? 1 : 0) + (extra < hash ? 1 : 0));
    };
    AnimationClip* clip = KeepClip(ProduceClipFromSource(
        Format("name chain\nmuscle 0 1\nloop 0\ndense 2 16 1 0  0 1 0  0 0 0 1  0 1 0  1 1 1  0 0 0  "
               "1 1 0  0 0 0 1  1 1 0  2 2 2  1 0 0\n"
               "binding %u 1 4 0 0\nbinding %u 2 4 0 0\nbinding %u 1 4 0 0\nbinding %u 3 4 0 0\nbinding %u 1 4 0 0\n",
               bone1, bone1, bone3, bone3, extra)
            .c_str()));
    ASSERT_NE(clip, nullptr);
    controller = OneStateController("Chain", clip);
    using Triple = std::array<int32_t, 3>;
    const Triple none{-1, -1, -1}, first{rank(bone1), 0, -1}, third{rank(bone3), -1, 0};
    struct Case
    {
        const char* what;
        bool avatar, hierarchy, bone3Gone;
        std::vector<Triple> triples;
    } cases[] = {
        {"hierarchy", true, true, false, {none, first, none, third}},
        {"hierarchy without Bone3", true, true, true, {none, first, none, none}},
        {"without the hierarchy", true, false, true, {none, first, none, third}},
        {"no avatar", false, true, false, {}},
    };
    for (const Case& c : cases)
    {
        Animator& animator = AnimatedCube(controller);
        GameObject* extraBone = CreateGameObject("Extra");
        extraBone->QueryComponent<Transform>()->SetParent(&BoneOf(animator, "Bone1"));
        if (c.bone3Gone)
            DestroyGameObjectHierarchy(BoneOf(animator, "Bone1/Bone2/Bone3").GetGameObject());
        if (c.avatar)
            animator.SetAvatar(avatar);
        animator.SetHasTransformHierarchy(c.hierarchy);
        ASSERT_TRUE(animator.IsInitialized()) << c.what;
        std::vector<Triple> triples;
        for (const orvane::animation::SkeletonTQSMap& t : animator.GetNodeValueIndexes())
            triples.push_back({t.m_TIndex, t.m_QIndex, t.m_SIndex});
        EXPECT_EQ(triples, c.triples) << c.what;
        if (!c.hierarchy)
        {
            // The defaults of the driven parts are the avatar's local pose; Extra's stays zero.
            const orvane::animation::ValueArray& defaults = *animator.GetDefaultValues();
            const orvane::math::float3 p1 = defaults.m_PositionValues[rank(bone1)], p3 = defaults.m_PositionValues[rank(bone3)];
            const orvane::math::float3 pExtra = defaults.m_PositionValues[rank(extra)];
            EXPECT_NEAR(p1.y, 1.0f, 1e-6f) << c.what;
            EXPECT_NEAR(p3.x, 0.5f, 1e-6f) << c.what;
            EXPECT_NEAR(p3.y, 3.0f, 1e-6f) << c.what;
            EXPECT_EQ(pExtra.x + pExtra.y + pExtra.z, 0.0f) << c.what;
            EXPECT_NEAR(defaults.m_QuaternionValues[0].w, 1.0f, 1e-6f) << c.what;
            EXPECT_NEAR(defaults.m_ScaleValues[0].x, 1.0f, 1e-6f) << c.what;
            // The evaluated values reach the skeleton through the triples: Bone3 (no transform)
            // still drives the pose the skinning reads.
            animator.Update(0.5f);
            Animator::SkeletonGlobalPose pose;
            ASSERT_TRUE(animator.GetSkeletonGlobalPose(3, pose)) << c.what;
            EXPECT_NEAR(pose.matrices[3].GetPosition().x, 1.0f, 1e-4f) << c.what << ": Bone1 at 0.5 and Bone3 at 0.5 along x";
            Animator::ReleaseSkeletonPoseCopy(pose);
        }
        animator.SetAvatar(nullptr);
    }
    for (Object* object : objects)
        Object::Delete(object);
}

// A generic avatar whose root-motion bone is Bone1: the clip moves Bone1 along x and its root
// motion carries the root as far. Through the animator the motion moves from the bone to the
// root: Bone1 stays at its local x 0 while the cube travels, and so stands in the world where the
// clip puts it; without the root-motion bone the bone travels on top of the moved root.
TEST_F(AnimatorHierarchyTest, AGenericRootMotionBoneGivesItsMotionToTheRoot)
{
    std::vector<Object*> objects;
    Avatar* withBone = MakeSourceAvatar(objects, {"name Mover", "node Root - 0 0 0", "node Bone1 Root 0 1 0", "node Bone2 Bone1 0 2 0",
                                                  "node Bone3 Bone2 0 3 0", "rootmotion Bone1"});
    Avatar* withoutBone = MakeChainAvatar(objects);
    ASSERT_EQ(withBone->GetAvatarConstant()->m_RootMotionBoneIndex, 1);
    AnimationClip* clip = KeepClip(ProduceClipFromSource(
        Format("name carry\nmuscle 0 1\nloop 0\ndense 2 4 1 0  0 1 0 0  1 1 0 1\nindex 7 3\n"
               "binding %u 1 4 0 0\nbinding 0 1001 95 8 0\n",
               PathHash("Bone1"))
            .c_str()));
    ASSERT_NE(clip, nullptr);
    controller = OneStateController("Carry", clip);
    struct Case
    {
        const char* what;
        Avatar* avatar;
        float boneX;  // Bone1's local x at the clip's half
    } cases[] = {
        {"root-motion bone", withBone, 0.0f},
        {"no root-motion bone", withoutBone, 0.5f},
        {"no avatar", nullptr, 0.5f},
    };
    for (const Case& c : cases)
    {
        Animator& animator = AnimatedCube(controller);
        animator.SetApplyRootMotion(true);
        animator.SetAvatar(c.avatar);
        ASSERT_TRUE(animator.IsInitialized()) << c.what;
        animator.Update(0.25f);
        animator.Update(0.25f);
        Transform& cube = *animator.GetGameObject().QueryComponent<Transform>();
        EXPECT_NEAR(cube.GetPosition().x, 0.5f, 1e-4f) << c.what;
        EXPECT_NEAR(BoneOf(animator, "Bone1").GetLocalPosition().x, c.boneX, 1e-4f) << c.what;
        EXPECT_NEAR(BoneOf(animator, "Bone1").GetLocalPosition().y, 1.0f, 1e-4f) << c.what;
        animator.SetAvatar(nullptr);
    }
    for (Object* object : objects)
        Object::Delete(object);
}
