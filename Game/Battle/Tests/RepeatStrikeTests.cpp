// The repeat-strike skill and its components, and the damage-conversion component, over test unit
// models and a stage that writes down the queued skill uses: the effect the skill puts on its
// caster, the strike on the partner at each turn end and the second continuation when it is over,
// the two children of the extras key, the converted damage and its recovery, and the saved state
// reattached by the bearer's key.
#include <gtest/gtest.h>

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Descriptors/QueryModifiers.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Battle/Skills/DamageSkill.h"
#include "Game/Battle/Passive/StatusActions.h"
#include "Game/Battle/Tests/PassiveTestClasses.h"
#include "Game/Battle/Tests/TestShowingStage.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/Battle/Units/DamageConversionComponent.h"
#include "Game/Battle/Units/RepeatStrikeSkill.h"
#include "Game/Battle/Tests/KeptObjectsTest.h"
#include "Game/Data/Tests/MasterDataFixture.h"

namespace
{
using namespace Game;
using GameTests::ShowingStage;
using GameTests::TestUnitController;

// Each test casts or applies a skill, action or component on registered test units, then checks
// what is visible from outside: the unit's effects, handler counts, hook results, HP and the uses
// the stage recorded. Unit puts every model in the battle lists, and Reattach depends on them
// because it finds its bearer by key. Cast prepares a skill from a record and returns the
// component of the effect it has just added. The stage only stores completions, so a strike
// finishes when a test invokes its completion by hand.
class RepeatStrikeTest : public GameTests::KeptObjectsTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the stage and its handle live
        // entirely inside it. The strong handle keeps the stage alive while the fixture holds it
        // only as a plain pointer.
        KeptObjectsTest::SetUp();
        stage = cv::New<ShowingStage>();
        handle = cv::NewStrongHandle(stage);
    }
    void TearDown() override
    {
        cv::FreeHandle(handle);
        KeptObjectsTest::TearDown();
    }
    // An enemy-driven unit (active while its HP is above 0) of the key.
    static BattleUnit* Unit(int64_t key, int32_t hp = 50, int32_t maxHp = 100)
    {
        // The default of 50 out of 100 HP leaves room for recovery to show without reaching the
        // maximum. Tests that reuse a key have to clear the lists first, or two units would answer
        // to it.
        auto* unit = cv::New<BattleUnit>();
        TestUnitController* model = TestUnitController::Make(2, key, hp, maxHp);
        model->team = true;
        unit->SetController(model);
        unit->IsEnemy = true;
        BattleUnitList::get_Instance()->EngagedEnemies->Add(unit);
        BattleUnitList::get_Instance()->FieldEnemies->Add(unit);
        return unit;
    }
    static TestUnitController* Model(BattleUnit* unit) { return cv::As<TestUnitController>(unit->get_Controller()->CvObject()); }
    // A record of the class key whose level values are v1 and v2, held by the unit's model.
    static SkillRecord* Record(BattleUnit* holder, const char* key, float v1, float v2)
    {
        // The record replaces whatever skill the holder's model had. In these tests v1 ends up as
        // the effect's amount or percentage and v2 as the points recovered.
        auto* record = cv::New<SkillRecord>();
        record->id = 905001;
        record->logicKey = cv::Str(key);
        record->assetName = CV_LIT(u"skill_repeat");
        record->mainBase = v1;
        record->subBase = v2;
        Model(holder)->skill = record;
        return record;
    }
    RepeatStrikeComponent* Cast(BattleUnit* caster, const char* key, float v1 = 20, float v2 = 7)
    {
        auto* skill = Keep(cv::New<RepeatStrikeSkill>());
        // Prepare has to come before Execute, since it hands over the record and the caster. The
        // partner may be null here, because casting only places the effect and the strike comes at
        // turn end.
        skill->Prepare(Record(caster, key, v1, v2), caster);
        EXPECT_EQ(skill->Execute(1, 1, {}, caster, caster->Partner, nullptr, stage, false), 0);
        // A new effect goes to the end of the list, so the last entry belongs to this cast even
        // when earlier casts left theirs in place.
        UnitEffect* effect = (*caster->effects)[caster->effects->get_Count() - 1];
        return effect->GetComponent<RepeatStrikeComponent>();
    }
    // With a base of 100, a percentage raise reads as its own number: 20 percent gives a delta of
    // 20.
    static float Defense(BattleUnit* unit) { return BattleUnit::HookDelta(unit->OnModifyDefense, 100.0f); }

    ShowingStage* stage = nullptr;
    uint32_t handle = 0;
};

TEST_F(RepeatStrikeTest, TheSkillPutsAThreeTurnEffectOnItsCasterWithChildrenOnlyForTheExtrasKey)
{
    const struct
    {
        const char* key;
        int32_t children;
        float defense;
    } cases[] = {{"chara_logic_37", 0, 0.0f}, {RepeatStrikeSkill::kExtrasClassKey, 2, 20.0f}};
    for (const auto& c : cases)
    {
        // Both cases create a unit with key 1, so the lists are emptied to keep the previous
        // case's unit from being found.
        BattleUnitList::get_Instance()->Clear();
        BattleUnit* caster = Unit(1);
        // The slot is set before the cast because the effect's Value and the component's Slot are
        // both taken from it.
        caster->CurrentSlot = 2;
        RepeatStrikeComponent* component = Cast(caster, c.key);
        ASSERT_NE(component, nullptr);
        UnitEffect* effect = (*caster->effects)[0];
        EXPECT_EQ(effect->Turns, 3);
        EXPECT_EQ(effect->Amount, 20);
        EXPECT_EQ(effect->SkillId, 905001);
        EXPECT_EQ(effect->Value, 2);
        EXPECT_EQ(component->Slot, 2);
        EXPECT_EQ(component->SkillId, 905001);
        EXPECT_EQ(component->Caster, caster);
        EXPECT_EQ(component->Children->get_Count(), c.children);
        EXPECT_EQ(Defense(caster), c.defense) << "the defence raise of value 1 percent";
        EXPECT_TRUE(cv::Str::IsNullOrEmpty(component->DisplayText()));
        // A second use is a second, independent effect.
        Cast(caster, c.key);
        EXPECT_EQ(caster->effects->get_Count(), 2);
        // The raises add up instead of replacing each other: two casts at 20 percent give 40 with
        // the extras key, and still 0 without it.
        EXPECT_EQ(Defense(caster), 2 * c.defense);
    }
}

TEST_F(RepeatStrikeTest, EachTurnEndQueuesTheSkillOnThePartnerAndTheStrikesCompletionContinuesTheChainAgain)
{
    BattleUnit* caster = Unit(1);
    BattleUnit* partner = Unit(2);
    caster->Partner = partner;
    caster->CurrentSlot = 1;
    RepeatStrikeComponent* component = Cast(caster, RepeatStrikeSkill::kExtrasClassKey, 20, 7);
    int32_t ends = 0;
    // The handler captures a local counter by reference, so it is cleared at the end of the test,
    // before that counter goes out of scope.
    caster->TurnEndDone = BattleUnit::UnitHandler::FromLambda([&ends](BattleUnit*) { ++ends; });
    for (int32_t turn = 1; turn <= 3; ++turn)
    {
        caster->QueueTurnEndHandlers();
        caster->ContinueTurnEnd();
        // The strike is asked for and the chain runs on at once (the recovery child, then the end).
        ASSERT_EQ(stage->shows->queued->get_Count(), turn);
        EXPECT_EQ(stage->shows->queued->get_Item(turn - 1)->get_Count(), 1);
        EXPECT_EQ(stage->shows->queued->get_Item(turn - 1)->get_Item(0), partner);
        // The chain reaches its end twice per turn, once straight away and once from the
        // completion. The counter therefore reads 1 then 2 in turn one, 3 then 4 in turn two, and
        // 5 then 6 in turn three.
        EXPECT_EQ(ends, 2 * turn - 1);
        stage->shows->completions->get_Item(turn - 1)->Invoke();
        EXPECT_EQ(ends, 2 * turn) << "the completion runs the bearer's turn end once more";
        EXPECT_EQ(component->CompletedCount, turn);
    }
    // The turn-end recovery of value 2, once per turn end.
    EXPECT_EQ(Model(caster)->hp, 50 + 3 * 7);
    caster->TurnEndDone = nullptr;
}

TEST_F(RepeatStrikeTest, RemoveTakesTheHandlerAndTheChildrenOffAndLeavesAnUnhookedBearerAsItWas)
{
    BattleUnit* caster = Unit(1);
    BattleUnit* other = Unit(2);
    RepeatStrikeComponent* component = Cast(caster, RepeatStrikeSkill::kExtrasClassKey);
    // Entry 4 is the count that the turn-end handlers change. It is read before the call so that
    // the check compares against the unit's own starting state.
    const int32_t before = other->GetHandlerCounts()->get_Item(4);
    component->Remove(other);
    EXPECT_EQ(other->GetHandlerCounts()->get_Item(4), before);
    // The two handlers are the strike's own and the recovery child's. Removing the component from
    // another unit must leave both in place.
    EXPECT_EQ(caster->GetHandlerCounts()->get_Item(4), 2);
    component->Remove(caster);
    EXPECT_EQ(caster->GetHandlerCounts()->get_Item(4), 0);
    EXPECT_EQ(Defense(caster), 0.0f);
    EXPECT_EQ(component->Resume, nullptr);
}

TEST_F(RepeatStrikeTest, ASavedRepeatStrikeReattachesItselfAndItsChildrenToTheUnitOfItsKey)
{
    BattleUnit* caster = Unit(41);
    caster->Partner = Unit(42);
    RepeatStrikeComponent* component = Cast(caster, RepeatStrikeSkill::kExtrasClassKey, 20, 7);
    // A value set by hand shows that the count really travels through the saved text and is not
    // simply what a new component starts with.
    component->ApplyCount = 2;
    const cv::Str saved = component->Save();
    // The battle is rebuilt: the caster without its effect, the component made anew with its
    // stage and children, then loaded and reattached.
    UnitEffect* effect = (*caster->effects)[0];
    // Detaching first brings the count to 0, so any handler seen later can only come from the
    // restored component.
    effect->Detach(caster);
    ASSERT_EQ(caster->GetHandlerCounts()->get_Item(4), 0);
    auto* restored = Keep(cv::New<RepeatStrikeComponent>(stage, caster, 905001, 0));
    // Children are added before Load and Reattach, so they are hooked along with their parent.
    // Only the defence child is rebuilt here, which is why the count becomes 1 and not 2.
    restored->AddChild(cv::New<PercentRateModifier>(0, 1, 1, 20.0f));
    restored->Load(saved);
    EXPECT_EQ(restored->ApplyCount, 2);
    EXPECT_EQ(restored->Amount, component->Amount);
    restored->Reattach();
    EXPECT_EQ(caster->GetHandlerCounts()->get_Item(4), 1);
    EXPECT_EQ(Defense(caster), 20.0f);
    EXPECT_TRUE(GameTests::RunTurnEnd(caster));
    EXPECT_EQ(stage->shows->queued->get_Count(), 1);
    // A key no unit has: nothing is hooked.
    auto* orphan = Keep(cv::New<RepeatStrikeComponent>(stage, caster, 905001, 0));
    orphan->Load(saved);
    // With the lists empty, the saved key matches no unit. The count stays at 1, which is the
    // restored component's handler still on the caster.
    BattleUnitList::get_Instance()->Clear();
    orphan->Reattach();
    EXPECT_EQ(caster->GetHandlerCounts()->get_Item(4), 1);
}

TEST_F(RepeatStrikeTest, DamageConversionReplacesTheDamageAndRecoversTheBearer)
{
    const struct
    {
        // This flag selects how recovery is measured: as a percentage of maximum HP when true, so
        // 10 on 250 gives 25 points, or as plain points when false.
        bool percent;
        float recovery;
        float amount;  // the converted damage
        int32_t hp, maxHp;
        float damage;
        int32_t hpAfter;
    } cases[] = {
        {false, 12, 0, 50, 100, 40, 62},   // no damage, the recovery instead
        {true, 10, 0, 100, 250, 80, 125},  // 10 % of 250
        {false, 5, 3, 50, 100, 90, 55},    // the damage becomes the amount
        {false, 5, 3, 0, 100, 90, 0},      // not active: replaced, but no recovery
    };
    for (const auto& c : cases)
    {
        BattleUnitList::get_Instance()->Clear();
        BattleUnit* bearer = Unit(7, c.hp, c.maxHp);
        auto* conversion = Keep(cv::New<DamageConversionComponent>(c.percent, c.recovery));
        EXPECT_EQ(conversion->Amount, 0.0f);
        conversion->Amount = c.amount;
        // Tick answers 2 while the component has no bearer and 1 while it is attached, so it is
        // checked before Apply, after Apply and after Remove.
        EXPECT_EQ(conversion->Tick(), 2);
        conversion->Apply(bearer);
        EXPECT_EQ(conversion->Tick(), 1);
        // Running the hook both replaces the damage and heals the bearer, so it runs once before
        // the HP check; a second run would heal again.
        EXPECT_EQ(BattleUnit::RunHook(bearer->OnModifyDamageTaken, c.damage), c.amount);
        EXPECT_EQ(Model(bearer)->hp, c.hpAfter);
        conversion->Remove(bearer);
        EXPECT_EQ(conversion->Tick(), 2);
        EXPECT_EQ(BattleUnit::RunHook(bearer->OnModifyDamageTaken, c.damage), c.damage);
        float late = c.damage;
        // This calls the handler directly, past the hook, to show that the component itself
        // ignores damage once it has no bearer.
        conversion->OnDamageTaken(late);
        EXPECT_EQ(late, c.damage) << "a call after Remove changes nothing";
    }
}

TEST_F(RepeatStrikeTest, ASavedDamageConversionReattachesByKeyAndADamagedTextLeavesItDetached)
{
    BattleUnit* bearer = Unit(51);
    auto* conversion = Keep(cv::New<DamageConversionComponent>(false, 4.0f));
    conversion->Amount = 2;
    conversion->ApplyOnce = true;
    conversion->Apply(bearer);
    const cv::Str saved = conversion->Save();
    // The original is taken off after saving, so the converted value of 2 further down can only
    // come from the restored component.
    conversion->Remove(bearer);
    auto* restored = Keep(cv::New<DamageConversionComponent>(false, 4.0f));
    restored->Load(saved);
    EXPECT_EQ(restored->Amount, 2.0f);
    EXPECT_TRUE(restored->ApplyOnce);
    restored->Reattach();
    EXPECT_EQ(restored->Bearer, bearer);
    EXPECT_EQ(BattleUnit::RunHook(bearer->OnModifyDamageTaken, 30.0f), 2.0f);
    auto* damaged = Keep(cv::New<DamageConversionComponent>(false, 4.0f));
    // Unreadable text must not throw. The component keeps its starting amount of 0 and gets no
    // key, so the Reattach that follows finds no bearer.
    damaged->Load(CV_LIT(u"{not json"));
    damaged->Reattach();
    EXPECT_EQ(damaged->Bearer, nullptr);
    EXPECT_EQ(damaged->Amount, 0.0f);
}
TEST_F(RepeatStrikeTest, TheConversionActionGivesOneEffectRenewedOnTheNextUseAndHealsAPercentOfMaxHp)
{
    BattleUnit* bearer = Unit(61, 100, 200);
    auto* action = Keep(cv::New<Passive::DamageConversionAction>(bearer, 0, 10));
    action->Id = 905002;
    action->Turns = 2;
    action->Apply(bearer);
    ASSERT_EQ(bearer->effects->get_Count(), 1);
    EXPECT_EQ(BattleUnit::RunHook(bearer->OnModifyDamageTaken, 70.0f), 0.0f);
    EXPECT_EQ(Model(bearer)->hp, 120) << "10 % of 200";
    (*bearer->effects)[0]->set_Turns(1);
    action->Apply(bearer);
    EXPECT_EQ(bearer->effects->get_Count(), 1);
    EXPECT_EQ((*bearer->effects)[0]->Turns, 2);
    action->AddNew = true;
    action->Apply(bearer);
    EXPECT_EQ(bearer->effects->get_Count(), 2);
    EXPECT_FALSE(cv::Str::IsNullOrEmpty(action->ToString()));
}
// The linked-record skill stacks: every hit puts one more effect with its own component on the
// attacker (no renewal of the one it has).
TEST_F(RepeatStrikeTest, TheLinkedRecordSkillPutsANewEffectOnTheAttackerAtEveryHit)
{
    BattleUnit* attacker = Unit(71);
    BattleUnit* target = Unit(72);
    auto* skill = Keep(cv::New<RecordLinkSkill>());
    // The second level value, 15, is what each link's recovery must carry.
    skill->Prepare(Record(attacker, "chara_logic_05", 2, 15), attacker);
    for (int32_t hit = 1; hit <= 3; ++hit)
    {
        EXPECT_EQ(skill->Execute(1, 1, {}, attacker, target, nullptr, stage, false), 0);
        ASSERT_EQ(attacker->effects->get_Count(), hit);
        auto* link = (*attacker->effects)[hit - 1]->GetComponent<RecordLinkComponent>();
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->Linked, target);
        EXPECT_EQ(link->Recovery->Amount, 15.0f);
    }
    // Separate components let each hit keep its own link and recovery, so changing one does not
    // alter another.
    EXPECT_NE((*attacker->effects)[0]->GetComponent<RecordLinkComponent>(),
              (*attacker->effects)[1]->GetComponent<RecordLinkComponent>());
}
}  // namespace
