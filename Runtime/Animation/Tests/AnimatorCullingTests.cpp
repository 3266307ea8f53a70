// Culling by the renderers below an animator: skipped writes (and evaluations) while none is
// visible, the immediate write when one becomes visible, paused sources while everything is
// skipped, and renderers that go away.
#include <gtest/gtest.h>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Tests/ControllerTestClasses.h"
#include "Runtime/Animation/Tests/LegacyAnimationTestSupport.h"
#include "Runtime/AnimationEvaluation/StateMachineMemory.h"
#include "Runtime/Director/DirectorManager.h"

namespace
{
// The fourth value of an entry refers to another class by number: 91 refers to 93, the entry below
// it, while 8 and 130 have no entry here and depend on the list chained in Classes().
constexpr ClassListEntry kCullingTestClasses[] = {
    {95, "Animator", "", 8, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &Animator::MakeRegistration},
    {91, "AnimatorController", "", 93, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &AnimatorController::MakeRegistration},
    {93, "RuntimeAnimatorController", "", 130, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr,
     &RuntimeAnimatorController::MakeRegistration},
};
// Sized from the table so that each entry has a record. constinit makes the compiler reject any
// initialization at run time, so the records don't depend on start-up order.
constinit ClassType gCullingTestClassRecords[std::size(kCullingTestClasses)];

// Speed defaults to 1, above the threshold of 0.5, so Idle's transition to Walk can start without
// a test setting a parameter. The states have no motion, so no clip is needed.
constexpr const char* kWalker = "parameter Speed float 1\nmachine Base\n  state Idle\n    nomotion\n"
                                "    transition Walk duration 0.2\n      when greater Speed 0.5\n  state Walk\n    nomotion\n"
                                "layer Base machine 0 weight 1\n";

class AnimatorCullingTest : public LegacyAnimationTest
{
protected:
    const ClassList& Classes() const override
    {
        // Static because the function returns a reference that must outlive the call. The last
        // member chains the legacy test classes behind the three above.
        static const ClassList list = {kCullingTestClasses, static_cast<int32_t>(std::size(kCullingTestClasses)),
                                       gCullingTestClassRecords, nullptr, 0, nullptr, &LegacyAnimationTestClassList()};
        return list;
    }
    void TearDown() override
    {
        // Hierarchies go first, so the animators are destroyed while the director and the
        // controller they use still exist.
        for (GameObject* root : m_Roots)
            DestroyGameObjectHierarchy(*root);
        // The pointers are dangling after the loop, so they are dropped before the base teardown
        // runs.
        m_Roots.clear();
        DirectorManager::Shutdown();
        Object::Delete(controller);
        LegacyAnimationTest::TearDown();
    }

    // The cube's chain with a renderer on Bone2 and an animator of the culling mode on the cube.
    Animator& MakeAnimator(int32_t culling)
    {
        // The renderer and the culling mode are in place before the controller is assigned,
        // because the tests check tracking and play state before the first update.
        MakeCube();
        renderer = static_cast<TestRenderer*>(AddComponent(Bone("Bone1/Bone2").GetGameObject(), TestRenderer::GetClassTypeStatic()));
        Animator* animator = static_cast<Animator*>(AddComponent(*m_Cube, Animator::GetClassTypeStatic()));
        animator->SetCullingMode(culling);
        if (controller == nullptr)
            controller = MakeTestController("Walker", kWalker);
        animator->SetRuntimeAnimatorController(controller);
        // An ASSERT macro returns without a value, which a function returning a reference can't
        // do, so this check only records the failure.
        EXPECT_TRUE(animator->IsInitialized());
        return *animator;
    }
    static uint32_t CurrentState(const Animator& animator)
    {
        return animator.GetControllerPlayable()->GetControllerMemory()->m_StateMachineMemory[0]->m_CurrentStateIndex;
    }
    // A started transition counts as well as a finished one. Idle is declared first and has index
    // 0, so another index means the machine has left it.
    static bool Stepped(const Animator& animator)
    {
        const auto& m = *animator.GetControllerPlayable()->GetControllerMemory()->m_StateMachineMemory[0];
        return m.m_InTransition || m.m_CurrentStateIndex != 0;
    }

    AnimatorController* controller = nullptr;
    // Belongs to Bone2's game object and is destroyed with the hierarchy, so it isn't deleted
    // separately.
    TestRenderer* renderer = nullptr;
};
}  // namespace

TEST_F(AnimatorCullingTest, SkippedWritesStillStepAndWriteAtOnceWhenARendererBecomesVisible)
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
    // The tests raise renderer events by hand: 0 after the flag turns true, 1 after it turns
    // false, 2 for a renderer that goes away.
    Object::InvokeEvent(renderer, 0);
    EXPECT_TRUE(animator.IsVisible());
    EXPECT_EQ(animator.GetWriteCount(), 1);  // at once, without waiting for a frame
    animator.Update(0.1f);
    EXPECT_EQ(animator.GetWriteCount(), 2);

    renderer->visible = false;
    Object::InvokeEvent(renderer, 1);
    animator.Update(0.1f);
    EXPECT_EQ(animator.GetWriteCount(), 2);
    // Three updates before, one while visible and one after hiding make 5, so the immediate write
    // added no evaluation.
    EXPECT_EQ(animator.GetEvaluationCount(), 5);
}

TEST_F(AnimatorCullingTest, SkippingEverythingPausesTheStateMachinesUntilVisible)
{
    Animator& animator = MakeAnimator(kAnimatorSkipAllWhenInvisible);
    EXPECT_EQ(animator.GetControllerPlayable()->GetPlayState(), 0);
    for (int frame = 0; frame < 3; ++frame)
        animator.Update(0.1f);
    // The same three updates started the transition in the test above; here the paused source
    // keeps the machine in Idle.
    EXPECT_FALSE(Stepped(animator));
    EXPECT_EQ(animator.GetWriteCount(), 0);

    renderer->visible = true;
    Object::InvokeEvent(renderer, 0);
    EXPECT_EQ(animator.GetControllerPlayable()->GetPlayState(), 1);
    EXPECT_EQ(animator.GetWriteCount(), 1);
    animator.Update(0.1f);
    animator.Update(0.1f);
    EXPECT_TRUE(Stepped(animator));
    // One immediate write plus two updates.
    EXPECT_EQ(animator.GetWriteCount(), 3);

    // The renderer going away leaves nothing visible: paused again, nothing tracked.
    Object::InvokeEvent(renderer, 2);
    EXPECT_EQ(animator.GetTrackedRendererCount(), 0u);
    // The renderer's visible flag is still true, so this result comes from no longer tracking it.
    EXPECT_FALSE(animator.IsVisible());
    EXPECT_EQ(animator.GetControllerPlayable()->GetPlayState(), 0);
    (void)CurrentState(animator);
}

TEST_F(AnimatorCullingTest, AnimateAlwaysTracksNothingAndAlwaysWrites)
{
    Animator& animator = MakeAnimator(kAnimatorAnimateAlways);
    EXPECT_EQ(animator.GetTrackedRendererCount(), 0u);
    // With no renderer tracked this mode counts as visible, while the skipping mode above counts
    // as invisible.
    EXPECT_TRUE(animator.IsVisible());
    animator.Update(0.1f);
    EXPECT_EQ(animator.GetWriteCount(), 1);
    EXPECT_EQ(animator.GetEvaluationCount(), 1);
}
