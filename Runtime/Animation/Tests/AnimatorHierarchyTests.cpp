// An animator over a game object hierarchy: transforms bound by path and written by the passes,
// and culling by the renderers below it (skipped writes and evaluations while none is visible, the
// immediate write when one becomes visible, paused sources, renderers that go away).
#include <gtest/gtest.h>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Tests/ControllerTestClasses.h"
#include "Runtime/Animation/Tests/LegacyAnimationTestSupport.h"
#include "Runtime/AnimationEvaluation/StateMachineMemory.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/LegacyAnimation/Tests/ClipSourceSupport.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Core/Containers/Format.h"

namespace
{
// These entries add the animator and controller classes to the ones the legacy fixture already
// registers; the tests below create components and controllers of these types.
constexpr ClassListEntry kCullingTestClasses[] = {
    {95, "Animator", "", 8, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &Animator::MakeRegistration},
    {91, "AnimatorController", "", 93, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &AnimatorController::MakeRegistration},
    {93, "RuntimeAnimatorController", "", 130, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr,
     &RuntimeAnimatorController::MakeRegistration},
};
// Must keep the same length as the table, because Classes() passes a single count for both arrays.
constinit ClassType gCullingTestClassRecords[std::size(kCullingTestClasses)];

// The condition holds from the start (1 is greater than 0.5), so a machine that is stepped leaves
// Idle by itself. That lets Stepped() tell a running source from a paused one.
constexpr const char* kWalker = "parameter Speed float 1\nmachine Base\n  state Idle\n    nomotion\n"
                                "    transition Walk duration 0.2\n      when greater Speed 0.5\n  state Walk\n    nomotion\n"
                                "layer Base machine 0 weight 1\n";

// Fixture for both kinds of test: the culling tests build their scene with MakeAnimator, while the
// binding test builds its own and stores its controller in the same field so that TearDown deletes
// it.
class AnimatorHierarchyTest : public LegacyAnimationTest
{
protected:
    const ClassList& Classes() const override
    {
        // Built once on first use and shared by the tests of this fixture, so it must not hold
        // anything that belongs to a single test.
        static const ClassList list = {kCullingTestClasses, static_cast<int32_t>(std::size(kCullingTestClasses)),
                                       gCullingTestClassRecords, nullptr, 0, nullptr, &LegacyAnimationTestClassList()};
        return list;
    }
    void TearDown() override
    {
        // Destroying the roots takes the animators and renderers with them; the director is shut
        // down and the controller deleted only after that.
        for (GameObject* root : m_Roots)
            DestroyGameObjectHierarchy(*root);
        m_Roots.clear();
        DirectorManager::Shutdown();
        Object::Delete(controller);
        LegacyAnimationTest::TearDown();
    }

    // The cube's chain with a renderer on Bone2 and an animator of the culling mode on the cube.
    Animator& MakeAnimator(int32_t culling)
    {
        // Each call builds a new cube and replaces the renderer field, but reuses the controller
        // made by an earlier call.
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
    // Reads the first state machine only, which is enough for a controller with one layer. The
    // animator needs a controller playable with its memory already allocated.
    static bool Stepped(const Animator& animator)
    {
        const auto& m = *animator.GetControllerPlayable()->GetControllerMemory()->m_StateMachineMemory[0];
        return m.m_InTransition || m.m_CurrentStateIndex != 0;
    }

    AnimatorController* controller = nullptr;
    TestRenderer* renderer = nullptr;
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
    // Evaluation goes on while writes are skipped, so the state is up to date when the renderer
    // appears.
    EXPECT_TRUE(Stepped(animator));

    renderer->visible = true;
    Object::InvokeEvent(renderer, 0);
    EXPECT_TRUE(animator.IsVisible());
    // No update lies between the event and this check, so the write comes from handling the event
    // itself.
    EXPECT_EQ(animator.GetWriteCount(), 1);  // at once, without waiting for a frame
    animator.Update(0.1f);
    EXPECT_EQ(animator.GetWriteCount(), 2);

    renderer->visible = false;
    Object::InvokeEvent(renderer, 1);
    animator.Update(0.1f);
    EXPECT_EQ(animator.GetWriteCount(), 2);
    // Updates alone account for the count: 3 + 1 + 1. Writes stay at 2 because the last update ran
    // with the renderer hidden.
    EXPECT_EQ(animator.GetEvaluationCount(), 5);
}

TEST_F(AnimatorHierarchyTest, SkippingEverythingPausesTheStateMachinesUntilVisible)
{
    Animator& animator = MakeAnimator(kAnimatorSkipAllWhenInvisible);
    // Paused as soon as the controller is assigned, before any update; 1 is the playing state
    // checked after the event.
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
    // The event wrote once and the two updates once each. The three updates made while paused
    // added nothing.
    EXPECT_EQ(animator.GetWriteCount(), 3);

    // The renderer going away leaves nothing visible: paused again, nothing tracked.
    Object::InvokeEvent(renderer, 2);
    // Event 2 removes the renderer from tracking although the object itself still exists until
    // TearDown.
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
    // One update gives one evaluation and one write, with no extra write from a visibility change.
    EXPECT_EQ(animator.GetEvaluationCount(), 1);
}

namespace
{
// Hashes the characters without the terminating zero. Clip bindings and lookups in the test both
// go through here, so their hashes agree for equal paths.
uint32_t PathHash(const char* path)
{
    return CRC32::Compute(path, std::strlen(path));
}
}  // namespace

// The cube's chain Bone1/Bone2/Bone3 plus a second "Bone1" sibling: paths bind by the CRC-32 of
// the whole path, the first of same-named siblings wins, a path nothing has binds nothing, and the
// clip's values reach the transforms through the passes while the others keep their own.
TEST_F(AnimatorHierarchyTest, ClipsMoveTheTransformsTheirPathsName)
{
    // The order matters: the twin is attached after the chain's own Bone1 and so comes second
    // among the siblings. Both must exist before the animator binds its paths.
    MakeCube();
    GameObject* twin = CreateGameObject("Bone1");
    twin->QueryComponent<Transform>()->SetParent(&CubeTransform());
    // A marker value on a transform that no clip binding names; it must be unchanged at the end.
    Bone("Bone1/Bone2/Bone3").SetLocalPosition(Vector3f(0, 7, 0));
    // Bone1/Bone2 slides along x from 0 to 2 over a second; Bone1 rises; "Missing" binds nothing.
    AnimationClip* slide = ProduceClipFromSource(Format("name slide\nmuscle 0 1\nloop 0\ndense 2 9 1 0  0 0 0 0 0 0 0 0 0  2 0 0 0 3 0 5 5 5\n"
                                                       "delta 0 2\ndelta 0 0\ndelta 0 0\ndelta 0 0\ndelta 0 3\ndelta 0 0\n"
                                                       "delta 0 5\ndelta 0 5\ndelta 0 5\n"
                                                       "binding %u 1 4 0 0\nbinding %u 1 4 0 0\nbinding %u 1 4 0 0\n",
                                                       PathHash("Bone1/Bone2"), PathHash("Bone1"), PathHash("Missing"))
                                                    .c_str());
    // Stops the test here, before a null clip can reach the clip list or the controller.
    ASSERT_NE(slide, nullptr);
    m_Clips.push_back(slide);
    controller = MakeTestController("Slider", "machine Base\n  state Slide\n    tree\n      leaf 0\nlayer Base machine 0 weight 1\n");
    // The tree's leaf 0 refers to the clip by its index in this list, so the slide clip has to be
    // the first entry. It is added before AwakeFromLoad and before the animator takes the
    // controller.
    controller->GetClipList().push_back(PPtr<AnimationClip>(slide));
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    Animator* animator = static_cast<Animator*>(AddComponent(*m_Cube, Animator::GetClassTypeStatic()));
    animator->SetRuntimeAnimatorController(controller);
    ASSERT_TRUE(animator->IsInitialized());

    EXPECT_EQ(animator->FindBoundTransform(PathHash("Bone1")), &Bone("Bone1"));
    EXPECT_NE(animator->FindBoundTransform(PathHash("Bone1")), twin->QueryComponent<Transform>());
    // Bone3 is found although the clip has no binding for it, so the lookup covers more than the
    // transforms the clip moves.
    EXPECT_EQ(animator->FindBoundTransform(PathHash("Bone1/Bone2/Bone3")), &Bone("Bone1/Bone2/Bone3"));
    // Bone2 exists, but its path from the cube is Bone1/Bone2; the bare name has another hash and
    // finds nothing.
    EXPECT_EQ(animator->FindBoundTransform(PathHash("Bone2")), nullptr);
    EXPECT_EQ(animator->FindBoundTransform(PathHash("")), &CubeTransform());
    // Of the clip's three bindings, those for Bone1/Bone2 and Bone1 resolve; the one for Missing
    // isn't counted.
    EXPECT_EQ(animator->GetBoundTransformCount(), 2u);

    for (int frame = 0; frame < 5; ++frame)
        animator->Update(0.1f);
    // Five updates of 0.1 reach 0.5 s, halfway between the clip's two frames: x is 2 * 0.5 = 1 and
    // Bone1's y is 3 * 0.5 = 1.5.
    EXPECT_NEAR(Bone("Bone1/Bone2").GetLocalPosition().x, 1.0f, 1e-4f);
    EXPECT_NEAR(Bone("Bone1").GetLocalPosition().y, 1.5f, 1e-4f);
    // The twin shares the path and its hash with the first Bone1 but receives none of its motion.
    EXPECT_EQ(twin->QueryComponent<Transform>()->GetLocalPosition().y, 0.0f);
    EXPECT_EQ(Bone("Bone1/Bone2/Bone3").GetLocalPosition().y, 7.0f);

    // A bound transform destroyed is skipped by the next write.
    DestroyGameObjectHierarchy(Bone("Bone1/Bone2").GetGameObject());
    // Bone3 goes too, being below Bone2. Bone1 must still be written after the destroyed target is
    // passed over: at 0.6 s its y is 3 * 0.6 = 1.8.
    animator->Update(0.1f);
    EXPECT_NEAR(Bone("Bone1").GetLocalPosition().y, 1.8f, 1e-4f);
}
