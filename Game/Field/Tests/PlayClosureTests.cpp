// The play controller's closures that carry a deferred action and a skill use's captured scope:
// the slot action resolved when its motion reaches the target (not once the target left the
// fight, nothing without a motion), the repeat test nested in a skill use, and the skill row by id.
#include <gtest/gtest.h>

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/BattleHit.h"
#include "Game/Battle/SlotMotion.h"
#include "Game/Field/Tests/BattleFieldFixture.h"

namespace
{
using namespace Game;

class PlayClosureTest : public GameTests::BattleFieldTest
{
protected:
    void SetUp() override
    {
        BattleFieldTest::SetUp();
        BattleHitCalculator calculator;
        calculator.compute = [](BattleUnit*, AttackInfo*, DefenseInfo*) {
            return HitResult{.damage = 9, .floatDamage = 9.5f};
        };
        BattleHitCalculator::Set(calculator);
        actor = Unit(false, {3, 3});
        target = Unit(true, {4, 3}, 50);
    }
    void TearDown() override
    {
        BattleHitCalculator::Set({});
        BattleFieldTest::TearDown();
    }
    SlotMotion* GiveMotion(BattleUnit* unit, int32_t slot)
    {
        unit->slotMotions = cv::New<cv::List<System::Object*>>();
        for (int32_t i = 0; i < slot; ++i)
            unit->slotMotions->Add(nullptr);
        auto* motion = cv::New<SlotMotion>();
        unit->slotMotions->Add(motion);
        return motion;
    }
    BattleUnit* actor = nullptr;
    BattleUnit* target = nullptr;
};

TEST_F(PlayClosureTest, TheSlotActionResolvesWhenItsMotionReachesATargetStillInTheFight)
{
    MaterialEffectManager* effects = MaterialEffectManager::get_Instance();
    struct Case
    {
        const char* name;
        bool motion;
        int32_t controllerState;
        int32_t hpAfter;
    } cases[] = {
        {"a motion at the slot: the action resolves (9.5 truncated)", true, 1, 41},
        {"a target at controller state 0 is still in the fight", true, 0, 41},
        {"a target that left the fight (state -1) is passed by", true, -1, 50},
        {"no motion at the slot: nothing more", false, 1, 50},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Model(target)->hp = 50;
        target->controllerState = c.controllerState;
        actor->slotMotions = nullptr;
        SlotMotion* motion = c.motion ? GiveMotion(actor, 2) : nullptr;
        const int32_t started = effects->types->get_Count();
        controller->attacks.PerformSlotAction(actor, target, 1, 2, 0);
        EXPECT_EQ(target->GetHp(), c.hpAfter);
        ASSERT_EQ(effects->types->get_Count(), started + 1) << "the body's material effect starts first";
        EXPECT_EQ((*effects->types)[started], PlayAttacks::kSlotActionMaterialEffect);
        if (motion != nullptr)
        {
            EXPECT_EQ(motion->plays, 1);
            ASSERT_EQ(motion->lastTargets->get_Count(), 1);
            EXPECT_EQ((*motion->lastTargets)[0], target);
        }
    }
    // A motion at another slot is not the slot's.
    GiveMotion(actor, 0);
    Model(target)->hp = 50;
    target->controllerState = 1;
    controller->attacks.PerformSlotAction(actor, target, 1, 1, 0);
    EXPECT_EQ(target->GetHp(), 50);
}

TEST_F(PlayClosureTest, TheDeferredResolveKeepsWhatItWasGivenUntilItRuns)
{
    DeferredResolve* resolve = controller->attacks.CreateDeferredResolve(actor, target, 1, 0, 0.0f);
    EXPECT_EQ(resolve->actor, actor);
    EXPECT_EQ(resolve->target, target);
    EXPECT_EQ(resolve->owner, controller);
    // The target falls before the callback: a target below 1 hit point ends the resolution quietly.
    Model(target)->hp = 0;
    resolve->Run();
    EXPECT_EQ(target->GetHp(), 0);
    EXPECT_EQ(controller->shownNumbers == nullptr ? 0 : controller->shownNumbers->get_Count(), 0);
    Model(target)->hp = 20;
    resolve->Run();
    EXPECT_EQ(target->GetHp(), 11);
    // A slot action aimed at nobody resolves nothing.
    controller->attacks.CreateDeferredResolve(actor, nullptr, 1, 0, 0.0f)->Run();
}

TEST_F(PlayClosureTest, ASkillUsesCapturedScopeFindsItsRepeat)
{
    CaptureScope* scope = controller->attacks.CreateCaptureScope(actor, 7);
    EXPECT_EQ(scope->owner, controller);
    auto* match = cv::New<SameUseMatch>();
    match->scope = scope;
    auto use = [](BattleUnit* unit, int32_t arg) {
        auto* action = cv::New<SkillAction>();
        action->unit = unit;
        action->actionArg = arg;
        return action;
    };
    EXPECT_TRUE(match->Matches(use(actor, 7)));
    EXPECT_FALSE(match->Matches(use(actor, 6))) << "another argument";
    EXPECT_FALSE(match->Matches(use(target, 7))) << "another unit";
    EXPECT_FALSE(match->Matches(nullptr)) << "no current use";

    // Through the skill use: the same unit with the same argument is a repeat and makes no use.
    const int32_t skill = Skill(actor)->id;
    controller->UseSkill(actor, skill, 7, nullptr);
    SkillAction* first = controller->currentAction;
    ASSERT_NE(first, nullptr);
    const int32_t started = controller->startedActions->get_Count();
    const int32_t waiting = controller->waitingActions->get_Count();
    controller->UseSkill(actor, skill, 7, nullptr);
    EXPECT_EQ(controller->currentAction, first);
    EXPECT_EQ(controller->startedActions->get_Count(), started);
    EXPECT_EQ(controller->waitingActions->get_Count(), waiting);
    EXPECT_FALSE(first->fromSkill);

    // A use another skill starts (through the skill stage) is marked; it waits behind the current
    // one, and the repeat test sees it like any other.
    ISkillStage* stage = controller;
    stage->UseSkillFromSkill(target, skill, 3, nullptr);
    ASSERT_EQ(controller->waitingActions->get_Count(), waiting + 1);
    EXPECT_TRUE((*controller->waitingActions)[waiting]->fromSkill);
    stage->UseSkillFromSkill(actor, skill, 7, nullptr);
    EXPECT_EQ(controller->waitingActions->get_Count(), waiting + 1) << "a repeat of the current use";
}

TEST_F(PlayClosureTest, FindByValueGivesTheSkillRowOfAnId)
{
    const int32_t id = Skill(actor)->id;
    EXPECT_EQ(PlayAttacks::FindByValue(id), Skill(actor));
    EXPECT_EQ(PlayAttacks::FindByValue(319001)->id, 319001) << "a compiled-in row";
    EXPECT_EQ(PlayAttacks::FindByValue(-5), nullptr);
}
}  // namespace
