// Battle units: the side and team codes, the modifier hooks, the turn-end chain, the combat
// numbers and the two hit records, recovery, barriers and move points, over a test unit model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/Descriptors/QueryModifiers.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/StatusApplier.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/Battle/UnitStatusKinds.h"
#include "Game/Common/GameLog.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Game/Player/Units/EnemyUnitModel.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Kits/Corvic/Scanned.h"

namespace
{
using namespace Game;
using GameTests::TestUnitController;

// Base fixture of the suites below. Unit() puts a new model into the model field and empties
// recovered, so Own() and model reach the latest unit only. A test that still needs an earlier
// unit's model must keep that pointer before it makes the next unit.
class BattleUnitTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        // The base goes first because it sets up what the units are built on. The error list and
        // the log sink are static and outlive one test object, so the list is emptied before the
        // sink starts to fill it; a count such as "one error" then covers this test alone.
        MasterDataTest::SetUp();
        GameTests::Errors().clear();
        GameLog::SetSink(&GameTests::RecordErrors);
    }
    void TearDown() override { GameLog::SetSink(nullptr); }

    // A unit over a test model of the kind; an enemy-driven unit for kind 2.
    BattleUnit* Unit(int32_t kind, int32_t hp = 100, int32_t maxHp = 100)
    {
        // The kind decides both the model and the side flag: kind 2 is driven by an enemy model
        // and has IsEnemy set, kind 1 has neither. Units of one kind are made with the same
        // number, 40 + kind, so two enemies share 42 unless a test changes model->key.
        auto* unit = cv::New<BattleUnit>();
        model = TestUnitController::Make(kind, 40 + kind, hp, maxHp);
        unit->SetController(model);
        unit->IsEnemy = kind == 2;
        recovered.clear();
        // One list holds both gauges, told apart by sign: hit points go in as they are, skill
        // points negated. {7, -3} therefore reads as 7 hit points and then 3 skill points. The
        // handler captures the fixture, so the unit must not recover anything after the test has
        // ended.
        unit->RecoveryListener = BattleUnit::RecoveryHandler::FromLambda(
            [this](BattleUnit*, bool isHp, float amount) { recovered.push_back(isHp ? amount : -amount); });
        return unit;
    }
    // Both helpers return a reference into a bonus table, so a test can read or assign an entry.
    // Own() belongs to the latest model alone; Side() belongs to the shared unit list, so a value
    // set there counts for other units of that side too.
    float& Own(int32_t index) { return (*model->bonuses->values)[index]; }
    float& Side(int32_t index) { return (*BattleUnitList::get_Instance()->PartyBonus->values)[index]; }

    TestUnitController* model = nullptr;
    std::vector<float> recovered;
};

// For a kind 1 model the code depends on the model's team alone. For kind 2 the unit's flags come
// first: IsEnemy gives TeamEnemy, while IsExtra leaves the choice to the team, so {2, false, true,
// false} is an extra ally and the same row with team true an extra enemy.
TEST_F(BattleUnitTest, TeamCodesFollowTheFlagsAndTheModelsSide)
{
    struct Case
    {
        int32_t kind;
        bool isEnemy, isExtra, team;
        int32_t code;
    };
    const Case cases[] = {
        {1, false, false, false, BattleUnit::TeamPlayer},   {1, false, false, true, BattleUnit::TeamPlayerOnEnemySide},
        {2, true, false, true, BattleUnit::TeamEnemy},      {2, false, true, false, BattleUnit::TeamExtraAlly},
        {2, false, true, true, BattleUnit::TeamExtraEnemy},
    };
    for (const Case& c : cases)
    {
        BattleUnit* unit = Unit(c.kind);
        unit->IsEnemy = c.isEnemy;
        unit->IsExtra = c.isExtra;
        model->team = c.team;
        EXPECT_EQ(unit->GetTeamCode(), c.code) << c.kind << c.isEnemy << c.isExtra << c.team;
        EXPECT_EQ(unit->GetControllerData(), model->key);
    }
    // An enemy model on a unit without either flag has no view: the character view rejects it.
    BattleUnit* stray = Unit(2);
    stray->IsEnemy = false;
    // The getters bear a missing view and answer null and 0, but the team code needs the model's
    // side and raises instead. The managed exceptions are thrown as pointers, which is why the
    // expected type is a pointer too.
    EXPECT_EQ(stray->GetController(), nullptr);
    EXPECT_EQ(stray->GetControllerData(), 0);
    EXPECT_THROW(stray->GetTeamCode(), System::NullReferenceException*);
    // Hit points without a controller are 0; the countdown never answers below 0.
    EXPECT_EQ(cv::New<BattleUnit>()->GetHp(), 0);
    BattleUnit* unit = Unit(1);
    // The model keeps its -3; the limit is applied where the unit answers, so code that reads the
    // controller directly can still meet a negative countdown.
    model->countdown = -3;
    EXPECT_EQ(unit->GetSkillCountdown(), 0);
}

TEST_F(BattleUnitTest, StatusTestsAreOnTheConditionsClass)
{
    BattleUnit* unit = Unit(1);
    EXPECT_FALSE(unit->HasDisablingStatus()) << "the neutral status";
    // StatusKind1 answers two questions at once, since a side swap also counts as disabling. A
    // change to either test should keep this overlap.
    unit->set_Status(cv::New<StatusKind1>());
    EXPECT_TRUE(unit->IsSideSwapped());
    EXPECT_TRUE(unit->HasDisablingStatus());
    // The follow-up status carries code 5 but is not the immunity class.
    unit->set_Status(cv::New<StatusKind5FollowUp>());
    EXPECT_FALSE(unit->IsStatusImmune());
    unit->set_Status(cv::New<StatusKind5>());
    EXPECT_TRUE(unit->IsStatusImmune());
    // Null is an accepted status: the questions answer false instead of reading through it, so
    // callers need no check of their own.
    unit->set_Status(nullptr);
    EXPECT_FALSE(unit->IsSideSwapped());
    EXPECT_FALSE(unit->HasStatusCode12());
}

TEST_F(BattleUnitTest, HooksRunInCombinationOrderAndRemoveTheLastEqualHandler)
{
    BattleUnit* unit = Unit(1);
    std::string order;
    // The same handler object is combined twice, before and after another one, so that the order
    // and the choice made on removal can be seen. It reads the base and adds to the delta; the
    // base is passed by reference but left as it is here.
    auto* twice = StatModifierHook::FromLambda([&order](float& delta, float& base) { order += 'a', delta += base / 10; });
    auto* other = StatModifierHook::FromLambda([&order](float& delta, float&) { order += 'b', delta += 1; });
    unit->add_OnModifyAttack(twice);
    unit->add_OnModifyAttack(other);
    unit->add_OnModifyAttack(twice);
    // HookDelta starts from a delta of 0 and returns what the handlers added, without the base: 50
    // / 10 = 5, then 1, then 5 again gives 11. After one removal 5 + 1 = 6 is left.
    EXPECT_FLOAT_EQ(BattleUnit::HookDelta(unit->OnModifyAttack, 50.0f), 11.0f);
    EXPECT_EQ(order, "aba");
    order.clear();
    unit->remove_OnModifyAttack(twice);
    EXPECT_FLOAT_EQ(BattleUnit::HookDelta(unit->OnModifyAttack, 50.0f), 6.0f);
    // Had the first of the two equal handlers gone, the order would read "ba". The sum alone would
    // not show the difference.
    EXPECT_EQ(order, "ab") << "the last equal handler left";
    unit->remove_OnModifyAttack(twice);
    unit->remove_OnModifyAttack(other);
    // Removing the last handler leaves a null hook rather than an empty one, and HookDelta takes
    // null as "adds nothing".
    EXPECT_EQ(unit->OnModifyAttack, nullptr);
    EXPECT_FLOAT_EQ(BattleUnit::HookDelta(unit->OnModifyAttack, 50.0f), 0.0f);

    unit->add_OnModifyRecovery(ValueModifierHook::FromLambda([](float& value) { value *= 2; }));
    // RunHook differs from HookDelta: the value itself goes through the handlers and comes back
    // changed, so 7 doubled is 14 and not a difference of 7.
    EXPECT_FLOAT_EQ(BattleUnit::RunHook(unit->OnModifyRecovery, 7.0f), 14.0f);
}

TEST_F(BattleUnitTest, TurnEndHandlersRunOneAfterAnotherAndAFailingOneDoesNotStallTheChain)
{
    BattleUnit* unit = Unit(1);
    std::string ran;
    BattleUnit::UnitHandler* continuations[3] = {};
    BattleUnit::UnitHandler* handlers[3];
    // A handler must invoke its own continuation to let the next one run. The array is captured by
    // reference because AddTurnEndHandler fills it in only after the handlers exist. Handler 1
    // throws before it reaches its continuation, so handler 2 can run only if the chain itself
    // goes on after an error.
    for (int32_t i = 0; i < 3; ++i)
        handlers[i] = BattleUnit::UnitHandler::FromLambda([&ran, &continuations, i](BattleUnit* u) {
            ran += char('0' + i);
            if (i == 1)
                throw cv::New<System::InvalidOperationException>();
            continuations[i]->Invoke(u);
        });
    for (int32_t i = 0; i < 3; ++i)
        unit->AddTurnEndHandler(handlers[i], continuations[i]);
    int32_t done = 0;
    unit->TurnEndDone = BattleUnit::UnitHandler::FromLambda([&done](BattleUnit*) { ++done; });

    // Nothing at all with an empty queue and no closing callback.
    auto* bare = Unit(1);
    // There is no expectation here: the call passes by returning. A unit with neither handlers nor
    // TurnEndDone must get through its turn end.
    bare->ContinueTurnEnd();

    // Queueing and running are two steps. QueueTurnEndHandlers copies the registered handlers into
    // the pending queue, and ContinueTurnEnd starts the first; the continuations then take the
    // rest. TurnEndDone comes once, after the queue is empty, even though one handler failed.
    unit->QueueTurnEndHandlers();
    EXPECT_EQ(unit->GetPendingTurnEndHandlerCount(), 3);
    EXPECT_EQ(ran, "") << "queued, not called";
    unit->ContinueTurnEnd();
    EXPECT_EQ(ran, "012");
    EXPECT_EQ(done, 1);
    EXPECT_EQ(unit->GetPendingTurnEndHandlerCount(), 0);
    ASSERT_EQ(GameTests::Errors().size(), 1u);
    EXPECT_NE(GameTests::Errors()[0].find("turn-end handler failed"), std::string::npos) << GameTests::Errors()[0];

    // Removal goes through the kind-4 list.
    unit->RemoveTurnEndHandler(handlers[1]);
    unit->QueueTurnEndHandlers();
    EXPECT_EQ(unit->GetPendingTurnEndHandlerCount(), 2);
}

TEST_F(BattleUnitTest, RefreshStatsCopiesTheControllersTotals)
{
    BattleUnit* unit = Unit(1);
    model->level = 7, model->attack = 57, model->defense = 57, model->maxHp = 300, model->maxSp = 40;
    model->magicDefense = 12, model->statusPower = 3, model->statusResistance = 4, model->criticalRate = 5;
    model->criticalDamage = 150;
    model->statSlot9 = -4, model->statSlot10 = 9;
    // The unit keeps its own copy of these numbers. The record tests below assign unit->Attack or
    // unit->Defense directly and do not refresh, because RefreshStats would overwrite them with
    // the model's totals. The negative slot 9 shows that the copy has no lower limit of 0.
    unit->stats.RefreshStats();
    EXPECT_FLOAT_EQ(unit->TurnValueStat, -4.0f) << "stat slot 9";
    EXPECT_EQ(unit->TurnEventStat, 9) << "stat slot 10";
    EXPECT_EQ(unit->Level, 7);
    EXPECT_FLOAT_EQ(unit->Attack, 57.0f);
    EXPECT_EQ(unit->Defense, 57);
    EXPECT_EQ(unit->MaxHp, 300);
    EXPECT_FLOAT_EQ(unit->MagicDefense, 12.0f);
    EXPECT_FLOAT_EQ(unit->CriticalDamage, 150.0f);
}

TEST_F(BattleUnitTest, AttackRecordsTakeTheirEntriesAndHooksByKindAndDistance)
{
    BattleUnit* unit = Unit(1);
    // The fractions show where numbers are cut. Attack becomes 100 before the hook adds its
    // quarter, giving 125; 100.9 + 25.225 would end as 126. In the same way entry 25 counts as 4
    // before the melee hook, as 4.9 + 2 + 0.5 would end as 7 and not 6.
    unit->Attack = 100.9f;
    unit->CriticalRate = 10.7f;
    unit->CriticalDamage = 150.2f;
    model->skillValue = 200;
    // The own and side tables are filled together because a record draws on both. For the skill
    // value the percentages multiply one after the other: 200 * 1.1 = 220, then * 1.5 = 330.
    // Adding 10 and 50 first would give 320.
    Own(5) = 10, Own(25) = 4.9f, Own(27) = -3, Own(31) = 6, Own(50) = 20;
    Side(5) = 50, Side(25) = 2, Side(27) = 8;
    unit->add_OnModifyAttack(StatModifierHook::FromLambda([](float& delta, float& base) { delta += base / 4; }));
    unit->add_OnModifyMeleeDamage(ValueModifierHook::FromLambda([](float& value) { value += 0.5f; }));

    struct Case
    {
        int32_t kind, distance;
        int32_t power;
        float damageBonus, bonusPercent, penetration;
    };
    // Kind 1 melee: 100 + 25 from the hook; bonus 4 + 2 + 0.5 truncated. Kind 1 ranged: the own
    // entry 27 is negative and adds nothing. Kind 2: (200 * 1.1) * 1.5 = 330, entry 31. Kind 7:
    // the skill value without entry 5, through OnModifyAttack (200 + 50).
    const Case cases[] = {
        {1, 1, 125, 6, 0, 20}, {1, 3, 125, 8, 0, 20}, {2, 1, 330, 0, 6, 0}, {7, 1, 250, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        // The record is prepared first for the same kind and then built for the distance.
        // Preparing again in each round keeps one kind's numbers out of the next one's
        // expectations.
        unit->stats.PrepareAttackRecord(c.kind);
        AttackInfo* record = unit->stats.BuildAttackInfo(c.kind, c.distance, 0, 1);
        // Penetration is compared for kind 1 only; for the other kinds the field is set to 0
        // first, to match their rows.
        record->Penetration = c.kind == 1 ? record->Penetration : 0;
        EXPECT_EQ(record->Kind, c.kind);
        EXPECT_EQ(record->Side, 1);
        EXPECT_EQ(record->Key, model->key);
        EXPECT_EQ(record->Power, c.power) << c.kind << " at " << c.distance;
        EXPECT_FLOAT_EQ(record->DamageBonus, c.damageBonus) << c.kind << " at " << c.distance;
        EXPECT_FLOAT_EQ(record->BonusPercent, c.bonusPercent) << c.kind;
        EXPECT_FLOAT_EQ(record->Penetration, c.penetration) << c.kind;
        EXPECT_FLOAT_EQ(record->CriticalRate, 10.0f);
        EXPECT_FLOAT_EQ(record->CriticalDamage, 150.0f);
        EXPECT_EQ(record->Distance, c.distance);
    }
}

TEST_F(BattleUnitTest, DefenseRecordsTakeTheirEntriesHooksAndTheGuardAgainstTheAttacker)
{
    BattleUnit* unit = Unit(2);
    model->team = true;
    unit->Defense = 40;
    unit->MagicDefense = 20.5f;
    unit->Level = 9;
    // Entry 29 counts against both attack kinds, entry 30 is added against kind 1 and entry 32
    // against kind 2. With 5.5 cut to 5 this gives 5 + 3 = 8 and 5 - 2 = 3. Unlike the attack
    // side's entry 27, a negative value is not dropped here.
    Own(29) = 5.5f, Own(30) = 3, Own(32) = -2, Own(26) = 0.4f, Own(28) = 0.9f, Own(43) = 7.8f;
    unit->add_OnModifyDefense(StatModifierHook::FromLambda([](float& delta, float& base) { delta -= base / 2; }));

    // Never prepared: the status resistance stays 0.
    DefenseInfo* record = unit->stats.BuildDefenseInfo(1, 1);
    EXPECT_EQ(record->StatusResistance, 0);
    EXPECT_EQ(record->Level, 9);
    EXPECT_EQ(record->Side, 0) << "set by PrepareDefenseRecord";
    EXPECT_FLOAT_EQ(record->Defense, 20.0f);
    EXPECT_FLOAT_EQ(record->BonusPercent, 8.0f) << "5 + 3 against kind 1";
    EXPECT_FLOAT_EQ(record->Guard, 0.0f) << "a sum of 0.4 truncates to 0";

    unit->StatusResistance = 12.5f;
    // StatusResistance is set before this call because preparation is what copies it into the
    // record, cut from 12.5 to 12.
    unit->stats.PrepareDefenseRecord();
    // Defense is 20 in both records, but by different ways: against kind 1 it is 40 with the hook
    // taking off half, against kind 2 it is the magic defence of 20.5 cut down. Applying the hook
    // here as well would give about 10.
    record = unit->stats.BuildDefenseInfo(2, 2);
    EXPECT_EQ(record->Side, 2);
    EXPECT_EQ(record->StatusResistance, 12);
    EXPECT_FLOAT_EQ(record->Defense, 20.0f) << "the magic defence, without OnModifyDefense";
    EXPECT_FLOAT_EQ(record->BonusPercent, 3.0f) << "a negative entry 32 still counts";
    EXPECT_FLOAT_EQ(record->Guard, 0.0f) << "0.9 truncates to 0";

    // The guard callback answers entry 43 against a player-side attack only.
    auto* attack = cv::New<AttackInfo>();
    attack->Side = 1;
    // The callback stays with the record and is asked once the attacker is known, which is later
    // than the build. It answers entry 43 cut from 7.8 to 7 for side 1 and 0 for side 2.
    EXPECT_FLOAT_EQ(record->OnAgainst->Invoke(attack), 7.0f);
    attack->Side = 2;
    EXPECT_FLOAT_EQ(record->OnAgainst->Invoke(attack), 0.0f);
}

TEST_F(BattleUnitTest, AttackBonusAgainstALeaderAndBySideAndChargeTurnsAtLeastOne)
{
    BattleUnit* unit = Unit(1);
    // Entry 34 counts against a leader, entry 41 against side 2 and entry 42 against side 1. A
    // leader on side 2 takes both of its entries: 10.5 + 3, cut to 13. The other target, no leader
    // and on side 1, takes 4 alone.
    Own(34) = 10.5f, Own(41) = 3, Own(42) = 4, Own(33) = 9;
    auto* defense = cv::New<DefenseInfo>();
    defense->IsLeader = true;
    defense->Side = 2;
    EXPECT_FLOAT_EQ(unit->GetAttackBonusAgainst(defense), 13.0f);
    defense->IsLeader = false;
    defense->Side = 1;
    EXPECT_FLOAT_EQ(unit->GetAttackBonusAgainst(defense), 4.0f);

    auto* skill = cv::New<SkillRecord>();
    skill->recharge = 5;
    model->skill = skill;
    unit->CurrentSlot = 0;
    // Entry 33 shortens the recharge: 5 - 9 would be -4, so the floor of one turn applies. With
    // 1.5 the entry is cut to 1 before it is taken off and 4 turns remain; cutting 3.5 afterwards
    // would leave 3.
    EXPECT_EQ(unit->stats.GetSkillChargeTurns(), 1);
    Own(33) = 1.5f;
    EXPECT_EQ(unit->stats.GetSkillChargeTurns(), 4);
}

// A percentage of a maximum is exact in whole numbers: 10 % of 250 is 25 and 30 % of 970 is 291,
// as every percent recovery takes it (a factor of 0.01f first gives 24 and 290).
TEST_F(BattleUnitTest, APercentOfTheMaximumRecoversItsWholeNumber)
{
    struct Case
    {
        float percent;
        int32_t maximum, expected;
    };
    // Besides the two values that a rounded factor gets wrong, the rows hold the ends: 100 percent
    // must fill the whole 333 without losing a point, and 0 percent must add nothing.
    for (const Case& c : {Case{10, 250, 25}, Case{30, 970, 291}, Case{7, 100, 7}, Case{100, 333, 333}, Case{0, 500, 0}})
    {
        SCOPED_TRACE(std::to_string(c.percent) + " % of " + std::to_string(c.maximum));
        // The skill points' form (the hit points' shows its number on the unit's view, which this
        // fixture has not; both take one rounding).
        BattleUnit* unit = Unit(1, 1, c.maximum);
        // The percent is taken of maxSp, so it is set here; the maximum passed to Unit() is for
        // hit points. Starting from 0 makes the final skill points equal to the amount recovered.
        model->sp = 0, model->maxSp = c.maximum;
        unit->RecoverSpPercent(false, c.percent);
        EXPECT_EQ(model->sp, c.expected);
    }
}

TEST_F(BattleUnitTest, RecoveryTakesTheRecoveryPercentAndTellsTheListener)
{
    // A percentage record of 25 on a maximum of 399: 99 before bonuses.
    BattleUnit* unit = Unit(2, 1, 1000);
    // The maximum is lowered after the unit is made so that the share is not whole: 25 percent of
    // 399 is 99.75, which is cut to 99. The unit starts at 1 hit point, so the full amount fits.
    model->maxHp = 399;
    auto* record = cv::New<EffectRecordAction>();
    record->Amount = 25;
    record->IsPercent = true;
    unit->ApplyRecoveryRecord(record, false);
    ASSERT_EQ(model->hpChanges->get_Count(), 1);
    EXPECT_FLOAT_EQ(model->hpChanges->get_Item(0), 99.0f);
    EXPECT_EQ(recovered, std::vector<float>{99.0f});

    // Entry 24 of 10.9: RecoverHp truncates it first (110), the record reads it whole
    // (100 + trunc(10.9)) = 110 as well.
    unit = Unit(2, 10, 1000);
    Own(24) = 10.9f;
    unit->RecoverHp(100, false);
    record->Amount = 100;
    record->IsPercent = false;
    unit->ApplyRecoveryRecord(record, false);
    ASSERT_EQ(model->hpChanges->get_Count(), 2);
    EXPECT_FLOAT_EQ(model->hpChanges->get_Item(0), 110.0f);
    EXPECT_FLOAT_EQ(model->hpChanges->get_Item(1), 110.0f);

    // An amount of 0 still changes hit points by 0 but tells nobody; a unit without hit points
    // gets nothing unless the record is unconditional.
    unit = Unit(2, 10, 1000);
    record->Amount = 0;
    unit->ApplyRecoveryRecord(record, false);
    // The controller is still called for an amount of 0, so hpChanges gets an entry while the
    // listener hears nothing. Code that counts changes must not take each of them for a real
    // recovery.
    EXPECT_EQ(model->hpChanges->get_Count(), 1);
    EXPECT_TRUE(recovered.empty());
    unit = Unit(2, 0, 1000);
    record->Amount = 5;
    unit->ApplyRecoveryRecord(record, false);
    unit->RecoverHp(5, false);
    EXPECT_EQ(model->hpChanges->get_Count(), 0);
    // This flag lifts the rule that a unit at 0 hit points receives nothing. The count goes from 0
    // to 1 on the same record and unit, so the flag alone makes the difference.
    record->Unconditional = true;
    unit->ApplyRecoveryRecord(record, false);
    EXPECT_EQ(model->hpChanges->get_Count(), 1);

    // Turn start: the regeneration entries of an enemy unit.
    unit = Unit(2, 50, 100);
    model->maxSp = 10;
    // Entry 35 restores hit points and entry 36 skill points. 7.9 is cut to 7, so 50 becomes 57.
    // The hit points come first, which the order in recovered depends on.
    Own(35) = 7.9f, Own(36) = 3;
    unit->OnTurnStart(unit);
    EXPECT_EQ(model->hp, 57);
    EXPECT_EQ(model->sp, 3);
    EXPECT_EQ(recovered, (std::vector<float>{7.0f, -3.0f}));
    // Raising the maximum also gives the added points to the current value: 57 + 20 = 77.
    unit->RaiseMaxHp(20);
    EXPECT_EQ(model->hp, 77);

    // A unit without a recovery listener (one no play controller registered) recovers all the
    // same.
    unit = Unit(2, 40, 100);
    unit->RecoveryListener = nullptr;
    EXPECT_NO_THROW(unit->RecoverHp(15, false));
    EXPECT_NO_THROW(unit->RecoverSp(3, false));
    EXPECT_EQ(model->hp, 55);
    EXPECT_TRUE(recovered.empty());
}

// A turn's value change by kind (1 hit points, 2 skill points, others nothing), the unit event with
// its two values on the amount event, the entries counted (none: 0) and the per-turn effects taken
// off as removed effects (kept with true).
TEST_F(BattleUnitTest, TheTurnsValueChangeEventEntriesAndPerTurnEffects)
{
    BattleUnit* unit = Unit(1, 40, 100);
    model->sp = 10, model->maxSp = 50;
    unit->ApplyValueChange(BattleUnit::kHpValue, 6.0f);
    unit->ApplyValueChange(BattleUnit::kSpValue, -4.0f);
    // Kind 3 is neither of the two values, so even an amount of 100 must leave both gauges alone.
    // The amounts are signed: 40 + 6 = 46 and 10 - 4 = 6.
    unit->ApplyValueChange(3, 100.0f);
    EXPECT_EQ(model->hp, 46);
    EXPECT_EQ(model->sp, 6);
    // The handler captures nothing, so it writes to static storage. That storage outlives the test
    // body, and it is emptied by hand so that a repeated run starts clean; removed further down is
    // set to 0 for the same reason.
    static std::vector<int32_t> amounts;
    amounts.clear();
    unit->AddEventHandler(BattleUnit::AmountHandler::FromLambda([](int32_t value) { amounts.push_back(value); }));
    // Handlers of the amount event receive the first value only. The second is kept on the unit as
    // lastEventSecond, where a handler that needs it has to read it.
    unit->OnEvent(5, 1);
    EXPECT_EQ(amounts, std::vector<int32_t>{5});
    EXPECT_EQ(unit->lastEventSecond, 1);
    EXPECT_EQ(unit->eventsRaised, 1);

    EXPECT_EQ(unit->GetEntryCount(), 0) << "no entries";
    // The list does not exist until someone creates it, and the count must answer 0 for null. It
    // accepts any managed object, so the unit itself serves as an entry.
    unit->Entries = cv::New<cv::List<System::Object*>>();
    unit->Entries->Add(unit);
    EXPECT_EQ(unit->GetEntryCount(), 1);

    auto* phase = cv::New<UnitEffect>();
    auto* lasting = cv::New<UnitEffect>();
    unit->AddEffect(phase);
    unit->AddEffect(lasting);
    // Adding the effect twice must leave one listing, or its removal would be announced twice. The
    // lasting effect is in the unit's effects but not in the per-turn list, so the reset must pass
    // it by.
    unit->AddPhaseEffect(phase);
    unit->AddPhaseEffect(phase);
    static int32_t removed;
    removed = 0;
    unit->EffectListener =
        BattleUnit::EffectRemovedHandler::FromLambda([](BattleUnit*, int32_t, int32_t, UnitEffect*) { ++removed; });
    // With true the effects stay and so does the list, as the following call with false still
    // finds its entry. That second call empties the list, so the third has nothing left to
    // announce.
    unit->ResetPhaseEffects(true);
    EXPECT_EQ(removed, 0);
    unit->ResetPhaseEffects(false);
    EXPECT_EQ(removed, 1) << "listed once";
    EXPECT_FALSE(unit->effects->Contains(phase));
    EXPECT_TRUE(unit->effects->Contains(lasting));
    unit->ResetPhaseEffects(false);
    EXPECT_EQ(removed, 1);
}

// The recovery moments raise their unit events: kinds 16 and 17 (with the record) for a record's
// amount after the bonuses, 18 for a positive skill point recovery, 2 at the turn start with the
// other unit; nothing is raised for an amount of 0. The gauges are redrawn after every change of
// hit points and a player unit's panel after its recovery.
TEST_F(BattleUnitTest, RecoveriesAndTheTurnStartRaiseTheirUnitEvents)
{
    std::vector<std::string> raised;
    auto subscribe = [&raised](BattleUnit* unit) {
        unit->AddKind16Handler(UnitAmountHandler::FromLambda(
            [&raised](BattleUnit*, int32_t amount) { raised.push_back("16:" + std::to_string(amount)); }));
        unit->AddKind17Handler(UnitEffectAmountHandler::FromLambda([&raised](BattleUnit*, EffectRecordAction* record,
                                                                             int32_t amount) {
            raised.push_back("17:" + std::to_string(record->Id) + ":" + std::to_string(amount));
        }));
        unit->AddKind18Handler(UnitAmountHandler::FromLambda(
            [&raised](BattleUnit*, int32_t amount) { raised.push_back("18:" + std::to_string(amount)); }));
        unit->AddKind2Handler(UnitPairHandler::FromLambda([&raised](BattleUnit* self, BattleUnit* other) {
            raised.push_back(std::string("2:") + (self == other ? "self" : "other"));
        }));
    };
    cv::ScannedVector<BattleUnit*> redrawn, panels;
    // The two callbacks belong to the class and serve all units. These lambdas capture nothing and
    // reach the local lists through static pointers, so the callbacks must be set back to null
    // before the test returns and the lists are gone.
    static cv::ScannedVector<BattleUnit*>* redrawnSink = nullptr;
    static cv::ScannedVector<BattleUnit*>* panelSink = nullptr;
    redrawnSink = &redrawn, panelSink = &panels;
    BattleUnit::GaugesRedrawn = [](BattleUnit* unit) { redrawnSink->push_back(unit); };
    BattleUnit::PanelRefreshed = [](BattleUnit* unit) { panelSink->push_back(unit); };

    BattleUnit* unit = Unit(2, 10, 1000);
    model->maxSp = 50;
    subscribe(unit);
    Own(24) = 10;
    auto* record = cv::New<EffectRecordAction>();
    record->Id = 31;
    record->Amount = 40;
    // The record's 40 is raised by entry 24's 10 percent to 44, and both events carry that final
    // amount; kind 17 adds the record's id. The skill points stay at 5, since the percentage does
    // not apply to them. Two redraws for four calls show that skill points do not redraw the
    // gauges.
    unit->ApplyRecoveryRecord(record, false);
    unit->RecoverSp(5, false);
    unit->RecoverSp(0, false);
    record->Amount = 0;
    unit->ApplyRecoveryRecord(record, false);
    EXPECT_EQ(raised, (std::vector<std::string>{"16:44", "17:31:44", "18:5"}));
    EXPECT_EQ(redrawn, (cv::ScannedVector<BattleUnit*>{unit, unit})) << "after each change of hit points, 0 too";
    EXPECT_TRUE(panels.empty()) << "an enemy has no panel";
    // The gauge divides the controller's hit points by the unit's own MaxHp, which is still 0
    // because RefreshStats has not run. A zero maximum gives an empty gauge instead of a division
    // by zero. Afterwards it is 10 + 44 = 54 out of 200.
    EXPECT_FLOAT_EQ(unit->GetGaugeFill(), 0.0f) << "no maximum yet";
    unit->MaxHp = 200;
    EXPECT_FLOAT_EQ(unit->GetGaugeFill(), 54.0f / 200.0f);
    EXPECT_FALSE(unit->ShowsBarrierMark());

    // Turn start: regeneration (the record of id -2), then kind 2 with the other unit.
    raised.clear();
    // The entries must be set before the next Unit() call, which makes another model current;
    // Own() would then write to the other unit's table and no regeneration would be seen.
    Own(24) = 0, Own(35) = 6, Own(36) = 2;
    BattleUnit* other = Unit(2);
    unit->OnTurnStart(other);
    EXPECT_EQ(raised, (std::vector<std::string>{"16:6", "17:-2:6", "18:2", "2:other"}));

    // A player unit's recovery refreshes its panel.
    BattleUnit* player = Unit(1, 10, 100);
    player->NotifyRecovered(true, 3);
    EXPECT_EQ(panels, cv::ScannedVector<BattleUnit*>{player});
    // From here on the callbacks are null, and the turn start at the end of the test shows that
    // recovery works without them.
    BattleUnit::GaugesRedrawn = nullptr;
    BattleUnit::PanelRefreshed = nullptr;

    // ReleaseTurnHandlers empties kinds 1 and 2 only, and disposes the attached skill effect.
    raised.clear();
    unit->AddKind1Handler(UnitHandler::FromLambda([&raised](BattleUnit*) { raised.push_back("1"); }));
    auto* attached = cv::New<SkillEffect>();
    attached->Holder = unit;
    unit->AttachedSkillEffect = attached;
    // The list of events afterwards lacks just "2:other": regeneration still runs and still raises
    // kinds 16, 17 and 18. Code that subscribes to kind 1 or 2 must subscribe again after a
    // release.
    unit->ReleaseTurnHandlers();
    EXPECT_EQ(unit->GetHandlerOf<1>(), nullptr);
    EXPECT_EQ(unit->GetHandlerOf<2>(), nullptr);
    EXPECT_NE(unit->GetHandlerOf<16>(), nullptr);
    EXPECT_EQ(attached->Holder, nullptr);
    EXPECT_EQ(attached->Triggers, nullptr);
    unit->OnTurnStart(other);
    EXPECT_EQ(raised, (std::vector<std::string>{"16:6", "17:-2:6", "18:2"}));
}

TEST_F(BattleUnitTest, BarriersAbsorbInOrderAndEmptiedOnesLeave)
{
    BattleUnit* unit = Unit(1);
    auto* first = cv::New<Barrier>(1, 30.0f);
    auto* second = cv::New<Barrier>(2, 50.0f);
    first->Apply(unit);
    second->Apply(unit);
    EXPECT_EQ(unit->GetBarrierTotal(), 80);
    // Damage is negative, and the result is what the barriers could not take, also negative or 0.
    // The first gives its 30 and leaves, the second gives the other 30 and keeps 20. The next -25
    // uses up those 20, and -5 gets through.
    EXPECT_EQ(unit->AbsorbDamage(-60), 0);
    ASSERT_EQ(unit->Barriers->get_Count(), 1);
    EXPECT_EQ(unit->Barriers->get_Item(0), second);
    EXPECT_FLOAT_EQ(second->GetAmount(), 20.0f);
    EXPECT_EQ(unit->AbsorbDamage(-25), -5);
    EXPECT_EQ(unit->Barriers->get_Count(), 0);
    // A barrier of an id already held takes the held one's place in the amount.
    auto* again = cv::New<Barrier>(3, 10.0f);
    again->Apply(unit);
    // The same id does not stack: the total is 40, not 50, and there is one entry. Removing
    // through the first object must then leave nothing behind.
    cv::New<Barrier>(3, 40.0f)->Apply(unit);
    ASSERT_EQ(unit->Barriers->get_Count(), 1);
    EXPECT_EQ(unit->GetBarrierTotal(), 40);
    again->Remove(unit);
    EXPECT_EQ(unit->Barriers->get_Count(), 0);
}

TEST_F(BattleUnitTest, MovePointsAndTheCommandGate)
{
    BattleUnit* unit = Unit(1);
    Side(46) = 1.7f;
    auto* modifier = cv::New<UnitStatus>();
    modifier->MoveBonus = 2;
    unit->MoveModifiers->Add(modifier);
    EXPECT_EQ(unit->ComputeMovePoints(), 5) << "2 + 2 + trunc(1.7) for a player unit";
    BattleUnit* enemy = Unit(2);
    model->team = true;
    EXPECT_EQ(enemy->ComputeMovePoints(), 2) << "an enemy ignores the side entry";

    // The argument tells CanAct whether move points matter. With true a unit that has used them up
    // is refused, with false it may still act. The controller's block stands above both and
    // refuses in either case.
    unit->ResetMovePoints();
    EXPECT_TRUE(unit->CanAct(true));
    unit->ClearMovePoints();
    EXPECT_FALSE(unit->CanAct(true));
    EXPECT_TRUE(unit->CanAct(false));
    // The model field belongs to the enemy by now, so the first unit's test model is reached
    // through its own controller.
    static_cast<TestUnitController*>(unit->Controller->CvObject())->actionBlock = 1;
    EXPECT_FALSE(unit->CanAct(false));
}
}  // namespace

namespace
{
using namespace Game;

class UnitEffectTest : public BattleUnitTest
{
};

TEST_F(UnitEffectTest, TicksCountDownOutsideThePhasesThatKeepATurnAndExpireAtZero)
{
    BattleUnit* unit = Unit(1);
    std::vector<std::string> announced;
    auto* reporter = UnitEffect::ReportHandler::FromLambda(
        [&announced](BattleUnit*, int32_t skillId, cv::List<cv::Str>* texts, int32_t value, int32_t amount) {
            announced.push_back(std::to_string(skillId) + "/" + std::to_string(texts->get_Count()) + "/" +
                                std::to_string(value) + "/" + std::to_string(amount));
        });
    std::vector<int32_t> removals;
    unit->EffectListener = BattleUnit::EffectRemovedHandler::FromLambda(
        [&removals](BattleUnit*, int32_t skillId, int32_t, UnitEffect*) { removals.push_back(skillId); });
    // The arguments in play are the skill id 77, the value 3, the removal callback, the reporter,
    // 2 turns and the amount. Binding OnEffectRemoved is what lets an expiring effect leave the
    // unit's list and reach the unit's EffectListener.
    auto* effect = cv::New<UnitEffect>(77, 3, unit, cv::Bind<&BattleUnit::OnEffectRemoved>(unit), reporter, 2, -2.9f);
    EXPECT_EQ(effect->Amount, -2) << "truncated toward zero";
    // The first flag makes it a decrease, the second a percentage, and the third chooses the hook:
    // true is OnModifyAttack here, and false in the next test is OnModifySkillPower. This one adds
    // a flat 12.
    auto* modifier = cv::New<StatModifierComponent>(false, false, true, 12.0f);
    effect->Attach(unit, modifier);
    EXPECT_FLOAT_EQ(BattleUnit::HookDelta(unit->OnModifyAttack, 100.0f), 12.0f) << "active once attached";
    unit->AddEffect(effect);
    effect->Announce();
    EXPECT_EQ(announced, std::vector<std::string>{"77/1/3/-2"}) << "announced once";
    effect->ClearAnnounced();
    effect->Announce();
    EXPECT_EQ(announced.size(), 2u);

    struct Step
    {
        int32_t phase, report, turnsAfter;
    };
    // Phases 1, 2, 5 and 7 keep the turn; an effect of 2 turns expires at the third consuming tick.
    const Step steps[] = {{5, 0, 2}, {0, 0, 1}, {-1, 0, 0}, {7, 2, 0}};
    for (const Step& step : steps)
    {
        EXPECT_EQ(effect->Tick(step.phase), step.report) << step.phase;
        EXPECT_EQ(effect->Turns, step.turnsAfter) << step.phase;
    }
    // One expiry has to do all of this together: take the effect off the unit, report its skill
    // id, pull its component out of the hook and drop the component. A modifier left in the hook
    // would go on changing the attack with no effect to end it.
    EXPECT_EQ(unit->effects->get_Count(), 0);
    EXPECT_EQ(removals, std::vector<int32_t>{77});
    EXPECT_EQ(unit->OnModifyAttack, nullptr) << "the component left the hook";
    EXPECT_EQ(effect->ComponentCount(), 0);

    // A permanent effect never counts down; without a reporter it is never marked announced.
    auto* lasting = cv::New<UnitEffect>(78, 0, unit, nullptr, nullptr, 0, 0.0f);
    lasting->IsPermanent = true;
    lasting->Attach(unit, cv::New<StatusKind10>());
    EXPECT_EQ(lasting->Tick(0), 0);
    lasting->Announce();
    EXPECT_FALSE(lasting->IsAnnounced);
    lasting->IsPermanent = false;
    EXPECT_EQ(lasting->Tick(0), 2) << "0 turns: expires in any phase";
}

TEST_F(UnitEffectTest, StatModifiersMoveByAtLeastOnePointAndSaveTheirState)
{
    struct Case
    {
        bool decrease, percent;
        float amount, base, delta;
    };
    // A percentage moves the value by at least one point in its own direction: 10 percent of 5 is
    // 0.5 and becomes 1, or -1 for a decrease. An increase of -5 percent on 40 would be -2 and is
    // lifted to 1 as well. Flat amounts ignore the base.
    const Case cases[] = {
        {false, true, 10, 5, 1},    {true, true, 10, 5, -1},  {false, true, 10, 300, 30},
        {false, true, -5, 40, 1},   {false, false, 12, 7, 12}, {true, false, 12, 7, -12},
    };
    for (const Case& c : cases)
    {
        auto* modifier = cv::New<StatModifierComponent>(c.decrease, c.percent, true, c.amount);
        float delta = 0.0f, base = c.base;
        modifier->Modify(delta, base);
        EXPECT_FLOAT_EQ(delta, c.delta) << c.amount << " on " << c.base;
    }
    auto* once = cv::New<StatModifierComponent>(false, false, false, 4.0f);
    // The modifier counts its uses itself and stays in the hook after the first one, so the second
    // call still reaches it but adds 0. Just asking for a delta uses it up, and a preview would do
    // the same.
    once->ApplyOnce = true;
    BattleUnit* unit = Unit(1);
    once->Apply(unit);
    EXPECT_FLOAT_EQ(BattleUnit::HookDelta(unit->OnModifySkillPower, 10.0f), 4.0f);
    EXPECT_FLOAT_EQ(BattleUnit::HookDelta(unit->OnModifySkillPower, 10.0f), 0.0f) << "acted once";
    EXPECT_EQ(once->ApplyCount, 1);

    // Saved while applied, restored and reattached to the unit of the saved key.
    BattleUnitList::get_Instance()->AddPlayerUnit(unit);
    const cv::Str saved = once->Save();
    auto* restored = cv::New<StatModifierComponent>(saved);
    EXPECT_TRUE(restored->ApplyOnce);
    EXPECT_EQ(restored->ApplyCount, 1);
    EXPECT_FLOAT_EQ(restored->Amount, 4.0f);
    // The original leaves first. A hook that is set again after Reattach can then only hold the
    // restored modifier, which is already spent because its count of 1 was restored with it.
    once->Remove(unit);
    EXPECT_EQ(unit->OnModifySkillPower, nullptr);
    restored->Reattach();
    EXPECT_NE(unit->OnModifySkillPower, nullptr);
    // Outside input that is no record: logged, the defaults; a key of no unit reattaches nothing.
    auto* broken = cv::New<StatModifierComponent>(cv::Str("{not json"));
    EXPECT_FLOAT_EQ(broken->Amount, 0.0f);
    EXPECT_EQ(GameTests::Errors().size(), 1u);
    // This text is valid but names a key that no unit has. Had it been attached somewhere, its
    // amount of 3 would show in the sum; the expected 0 also shows that the restored modifier did
    // not get a second use.
    auto* stray = cv::New<StatModifierComponent>(cv::Str(R"({"OwnerKey":999,"Amount":3})"));
    stray->Reattach();
    EXPECT_FLOAT_EQ(BattleUnit::HookDelta(unit->OnModifySkillPower, 10.0f), 0.0f) << "only the restored one, spent";
}

class StatusApplierTest : public BattleUnitTest
{
};

TEST_F(StatusApplierTest, EachKindIsPutOnRenewedReplacedAndCleared)
{
    using Apply = void (*)(BattleUnit*, uint16_t);
    struct Kind
    {
        const char* name;
        Apply apply;
        bool (*is)(BattleUnit*);
        bool guarded;
    };
    // Each row pairs the call that puts a status on with the question that recognises it, so one
    // loop can take every kind through the same life. The lambdas capture nothing because the
    // table holds plain function pointers. A new kind needs a row here and the right answer to the
    // immunity checks in the loop.
    const Kind kinds[] = {
        {"1", [](BattleUnit* u, uint16_t t) { StatusApplier::ApplyStatus1(11, 0, u, nullptr, t); },
         [](BattleUnit* u) { return u->IsSideSwapped(); }, true},
        {"5", [](BattleUnit* u, uint16_t t) { StatusApplier::ApplyStatus5(15, 0, u, nullptr, t); },
         [](BattleUnit* u) { return u->IsStatusImmune(); }, false},
        {"6", [](BattleUnit* u, uint16_t t) { StatusApplier::ApplyStatus6(16, 0, u, u, nullptr, t); },
         [](BattleUnit* u) { return u->HasStatusCode6(); }, true},
        {"9", [](BattleUnit* u, uint16_t t) { StatusApplier::ApplyStatus9(19, 0, u, nullptr, t); },
         [](BattleUnit* u) { return u->HasStatusCode9(); }, true},
        {"10", [](BattleUnit* u, uint16_t t) { StatusApplier::ApplyStatus10(20, 0, u, nullptr, t); },
         [](BattleUnit* u) { return u->HasStatusCode10(); }, true},
        {"12", [](BattleUnit* u, uint16_t t) { StatusApplier::ApplyStatus12(22, 0, u, nullptr, t); },
         [](BattleUnit* u) { return u->HasStatusCode12(); }, true},
        {"5 timed", [](BattleUnit* u, uint16_t t) { StatusApplier::ApplyStatus5Timed(25, 0, u, nullptr, t, 3, 1.5f); },
         [](BattleUnit* u) { return cv::As<StatusKind5FollowUp>(u->status) != nullptr; }, false},
    };
    for (const Kind& k : kinds)
    {
        BattleUnit* unit = Unit(2);
        k.apply(unit, 3);
        ASSERT_TRUE(k.is(unit)) << k.name;
        // This check ends the test when it fails, because the next line reads entry 0 and an empty
        // list has none.
        ASSERT_EQ(unit->effects->get_Count(), 1) << k.name;
        UnitEffect* effect = unit->effects->get_Item(0);
        EXPECT_EQ(effect->Turns, 3) << k.name;
        // Renewed: the same effect takes the new turns, lower ones too; nothing stacks.
        k.apply(unit, 1);
        EXPECT_EQ(unit->effects->get_Count(), 1) << k.name;
        EXPECT_EQ(effect->Turns, 1) << k.name;
        // Replaced: another kind expires this one's effects first (status 5 turns the guarded
        // kind away).
        const bool nine = std::string(k.name) == "9";
        if (nine)
            StatusApplier::ApplyStatus12(98, 0, unit, nullptr, 2);
        else
            StatusApplier::ApplyStatus9(99, 0, unit, nullptr, 2);
        if (unit->IsStatusImmune())
            EXPECT_EQ(unit->effects->get_Item(0), effect) << k.name;
        else
        {
            EXPECT_FALSE(k.is(unit)) << k.name;
            EXPECT_TRUE(nine ? unit->HasStatusCode12() : unit->HasStatusCode9()) << k.name;
            // One entry that is not the old one proves that the former effect went away and the
            // new one came. Leaving the old effect in place would give two entries and let it run
            // beside the new status.
            ASSERT_EQ(unit->effects->get_Count(), 1) << k.name;
            EXPECT_NE(unit->effects->get_Item(0), effect) << k.name;
        }
        // Cleared: the current status's effects expire.
        StatusApplier::ClearStatus(0, 0, unit, unit, nullptr);
        if (!unit->IsStatusImmune())
        {
            EXPECT_EQ(unit->effects->get_Count(), 0) << k.name;
            EXPECT_EQ(unit->get_Status()->Code, 0) << k.name << ": the neutral status once cleared";
        }
    }

    // Status 5 guards the guarded kinds and ClearStatus; a downed unit takes nothing.
    BattleUnit* immune = Unit(2);
    StatusApplier::ApplyStatus5(15, 0, immune, nullptr, 2);
    StatusApplier::ApplyStatus1(11, 0, immune, nullptr, 2);
    StatusApplier::ClearStatus(0, 0, immune, immune, nullptr);
    EXPECT_TRUE(immune->IsStatusImmune());
    // With 0 hit points the unit refuses every row of the table, and also status 4 and the extra
    // move, which are not main statuses. MoveModifiers is checked apart because an extra move also
    // leaves a trace there.
    BattleUnit* down = Unit(2, 0, 100);
    for (const Kind& k : kinds)
        k.apply(down, 2);
    StatusApplier::ApplyStatus4(4, 0, down, nullptr, 2);
    StatusApplier::ApplyExtraMove(7, 0, down, nullptr, 2, 3);
    EXPECT_EQ(down->effects->get_Count(), 0);
    EXPECT_EQ(down->MoveModifiers->get_Count(), 0);
}

// Status 13 is a forced move the play controller starts: no status, no effect; a unit under status 5
// or without hit points is not moved.
TEST_F(StatusApplierTest, Status13AsksForAForcedMoveOnly)
{
    static std::vector<std::string>* moves = nullptr;
    std::vector<std::string> started;
    moves = &started;
    // The callback is shared by the whole class and captures nothing, hence the static pointer to
    // the local list. The text reads target, source, amount and mode, so "2<1:1:1" is unit 2 moved
    // by unit 1.
    StatusApplier::ForcedMoveStarted = [](BattleUnit* target, BattleUnit* source, int32_t amount, int32_t mode) {
        moves->push_back(std::to_string(target->UnitNumber) + "<" + std::to_string(source->UnitNumber) + ":" +
                         std::to_string(amount) + ":" + std::to_string(mode));
    };
    BattleUnit* source = Unit(1);
    source->UnitNumber = 1;
    BattleUnit* target = Unit(2);
    target->UnitNumber = 2;
    StatusApplier::ApplyStatus13(13, 0, source, target, nullptr, 1);
    EXPECT_EQ(started, std::vector<std::string>{"2<1:1:1"});
    EXPECT_EQ(target->effects->get_Count(), 0);
    EXPECT_EQ(target->get_Status()->Code, 0);
    // Two refusals follow, one by the immunity and one by the missing hit points. The callback is
    // still set, so the count staying at 1 shows that it was not called.
    StatusApplier::ApplyStatus5(15, 0, target, nullptr, 2);
    StatusApplier::ApplyStatus13(13, 0, source, target, nullptr, 1);
    BattleUnit* down = Unit(2, 0, 100);
    StatusApplier::ApplyStatus13(13, 0, source, down, nullptr, 1);
    EXPECT_EQ(started.size(), 1u);
    StatusApplier::ForcedMoveStarted = nullptr;
    StatusApplier::ApplyStatus13(13, 0, source, Unit(2), nullptr, 1);
    EXPECT_EQ(started.size(), 1u) << "nothing moves while no play controller is set";
}

TEST_F(StatusApplierTest, Status8Status4AndExtraMoves)
{
    BattleUnit* unit = Unit(1);
    int32_t called = 0;
    auto* callback = cv::Delegate<void(BattleUnit*)>::FromLambda([&called](BattleUnit*) { ++called; });
    StatusApplier::ApplyStatus8(8, unit, 0, nullptr, callback);
    ASSERT_EQ(unit->effects->get_Count(), 1);
    EXPECT_EQ(unit->effects->get_Item(0)->Turns, 0);
    // The second call passes 0 turns like the first, yet the effect ends up with 1. A renewal of
    // status 8 thus ignores the caller's number, unlike the renewals in the table above.
    StatusApplier::ApplyStatus8(8, unit, 0, nullptr, callback);
    EXPECT_EQ(unit->effects->get_Item(0)->Turns, 1) << "renewed to one turn whatever the call";

    StatusApplier::ApplyStatus4(4, 0, unit, nullptr, 2);
    StatusApplier::ApplyStatus4(4, 0, unit, nullptr, 5);
    // Status 4 has its own effect beside that of status 8, which would have expired if this were a
    // change of main status. The second call renewed it from 2 to 5 turns instead of adding a
    // third effect.
    ASSERT_EQ(unit->effects->get_Count(), 2);
    EXPECT_EQ(unit->effects->get_Item(1)->Turns, 5);
    EXPECT_NE(cv::As<StatusKind8>(unit->get_Status()), nullptr) << "status 4 is never the main status";

    StatusApplier::ApplyExtraMove(7, 0, unit, nullptr, 2, 3);
    EXPECT_EQ(unit->ComputeMovePoints(), 5);
    // The renewal changes the bonus of the one shared entry from 3 to 1 and lists that entry
    // again. Move points are then 2 + 1 + 1 = 4; separate entries of 3 and 1 would give 6. The
    // effect itself is single and takes the new 4 turns.
    StatusApplier::ApplyExtraMove(7, 0, unit, nullptr, 4, 1);
    ASSERT_EQ(unit->MoveModifiers->get_Count(), 2) << "the entry stands twice";
    EXPECT_EQ(unit->ComputeMovePoints(), 4);
    EXPECT_EQ(unit->effects->get_Item(2)->Turns, 4);
}
}  // namespace

namespace
{
using namespace Game;

class BattleUnitListTest : public BattleUnitTest
{
protected:
    BattleUnitList* List() { return BattleUnitList::get_Instance(); }
    BattleUnit* At(BattleUnit* unit, GridCell cell)
    {
        unit->set_CellRaw(cell);
        return unit;
    }
};

TEST_F(BattleUnitListTest, SidesFollowTheTeamCodeAndTheSideSwap)
{
    BattleUnit* player = Unit(1);
    BattleUnit* enemy = Unit(2);
    model->team = true;
    List()->AddPlayerUnit(player);
    List()->EngageEnemy(enemy);
    EXPECT_EQ(List()->GetAllies(player), List()->PlayerUnits);
    EXPECT_EQ(List()->GetOpponents(player), List()->EngagedEnemies);
    EXPECT_EQ(List()->GetAllies(enemy), List()->EngagedEnemies);
    // No unit counts as the player side in both look-ups, so callers may ask before a unit is
    // chosen.
    EXPECT_EQ(List()->GetAllies(nullptr), List()->PlayerUnits);
    EXPECT_EQ(List()->GetOpponents(nullptr), List()->EngagedEnemies);
    // Swapped sides exchange the lists.
    player->set_Status(cv::New<StatusKind1>());
    enemy->set_Status(cv::New<StatusKind1>());
    EXPECT_EQ(List()->GetAllies(player), List()->EngagedEnemies);
    EXPECT_EQ(List()->GetOpponents(player), List()->PlayerUnits);
    EXPECT_EQ(List()->GetAllies(enemy), List()->PlayerUnits);
    // An enemy-driven unit whose side flag is false: the enemy side for the side rule, the player
    // side for the look-ups by side flag.
    BattleUnit* turned = Unit(2);
    model->team = false;
    At(turned, {4, 4});
    List()->AddPlayerUnit(turned);
    // The two rules part here because GetAllies goes by the team code, where IsEnemy wins, while
    // FindAllyAt and CountOpponents go by the model's team flag. The single opponent is the
    // engaged enemy; counting the player list would give 2.
    EXPECT_EQ(List()->GetAllies(turned), List()->EngagedEnemies);
    EXPECT_EQ(List()->FindAllyAt(turned, {4, 4}), turned);
    EXPECT_EQ(List()->CountOpponents(turned), 1);
}

TEST_F(BattleUnitListTest, PositionsIndexesAndChanges)
{
    BattleUnit* a = Unit(1);
    BattleUnit* b = Unit(1);
    BattleUnit* outside = Unit(1);
    EXPECT_EQ(List()->GetAt(0), nullptr) << "an empty list";
    List()->AddPlayerUnit(a);
    List()->AddPlayerUnit(b);
    EXPECT_EQ(List()->GetAt(2), nullptr);
    EXPECT_EQ(List()->GetFallenUnitAt(0), nullptr);
    EXPECT_EQ(List()->IndexOf(outside), -1);
    // An unknown unit and the first unit both answer 0 here, so a caller that must tell them apart
    // has to use IndexOf and its -1.
    EXPECT_EQ(List()->IndexOfOrZero(outside), 0);
    EXPECT_EQ(List()->IndexOfOrZero(b), 1);
    List()->MovePlayerUnit(b, 0);
    EXPECT_EQ(List()->GetAt(0), b);
    List()->MoveToFallen(a);
    // The repeated call must not add the unit to the fallen a second time: with two entries, one
    // return would leave a unit both in play and fallen.
    List()->MoveToFallen(a);
    EXPECT_EQ(List()->get_Count(), 1);
    EXPECT_EQ(List()->CountFallenUnits(), 1);
    List()->ReturnFromFallen(a);
    EXPECT_EQ(List()->get_Count(), 2);
    EXPECT_EQ(List()->CountFallenUnits(), 0);

    // Enemies: engaged once per controller key; the lead enemy joins the field each time.
    BattleUnit* enemy = Unit(2);
    List()->EngageEnemy(enemy);
    List()->EngageEnemy(enemy);
    EXPECT_EQ(List()->CountEngagedEnemies(), 1);
    List()->SetLeadEnemy(enemy);
    // SetLeadEnemy adds to the field without looking, whereas AddFieldEnemy looks first, so the
    // count is 2 after both calls and stays there. Code that removes field enemies has to expect
    // such doubles.
    List()->SetLeadEnemy(enemy);
    EXPECT_EQ(List()->CountFieldEnemies(), 2);
    List()->AddFieldEnemy(enemy);
    EXPECT_EQ(List()->CountFieldEnemies(), 2) << "already there";
    EXPECT_EQ(List()->FindUnitByKey(enemy->GetControllerData()), enemy);
    // In spite of its name one call clears one list: it stops at the first that holds the unit,
    // and the field comes after both the engaged enemies and the player units. Taking a unit out
    // completely can need more than one call.
    List()->RemoveEverywhere(enemy);
    EXPECT_EQ(List()->CountEngagedEnemies(), 0) << "the engaged entry first";
    EXPECT_EQ(List()->CountFieldEnemies(), 2);
    List()->RemoveEverywhere(enemy);
    EXPECT_EQ(List()->CountFieldEnemies(), 0) << "then every field entry";

    // A unit in both the player list and the field: only the player entry goes.
    List()->AddFieldEnemy(a);
    List()->RemoveEverywhere(a);
    EXPECT_EQ(List()->IndexOf(a), -1);
    EXPECT_EQ(List()->CountFieldEnemies(), 1);

    // Iteration re-reads the count; the reverse form may remove the current unit.
    cv::ScannedVector<BattleUnit*> seen;
    // Going from the end makes the removal possible, as taking out the current unit does not shift
    // the ones still to be visited. Unit b is the only one seen because the other was removed just
    // above.
    List()->ForEachPlayerUnitReverse(BattleUnitList::UnitAction::FromLambda([this, &seen](BattleUnit* unit) {
        seen.push_back(unit);
        List()->RemovePlayerUnit(unit);
    }));
    EXPECT_EQ(seen, cv::ScannedVector<BattleUnit*>{b});
    EXPECT_EQ(List()->get_Count(), 0);
}

TEST_F(BattleUnitListTest, LookUpsByNumberAndOwnerTheEnumeratorAndTheEndOfPlay)
{
    BattleUnit* a = Unit(1);
    // Both models are kept because the counters checked after ClearAll belong to them, and the
    // model field has moved on to other units by then.
    TestUnitController* modelA = model;
    BattleUnit* b = Unit(1);
    TestUnitController* modelB = model;
    a->UnitNumber = 7001, b->UnitNumber = 7002;
    List()->AddPlayerUnit(a);
    List()->AddPlayerUnit(b);
    EXPECT_EQ(List()->FindByNumber(7002), b);
    EXPECT_EQ(List()->FindByNumber(7003), nullptr);
    List()->MoveToFallen(b);
    EXPECT_EQ(List()->FindByNumber(7002), nullptr) << "the player side only";

    // A fallen unit is found by the key its character is held under.
    auto* character = cv::New<CharacterUnitModel>();
    character->unitKey = 555;
    character->data = cv::New<UserUnitData>();
    character->data->state = -1;
    auto* knocked = cv::New<BattleUnit>();
    knocked->SetController(character);
    List()->FallenUnits->Add(knocked);
    EXPECT_EQ(List()->FindFallenByOwner(555), knocked);
    EXPECT_EQ(List()->FindFallenByOwner(556), nullptr);
    // Its deployment position is its record's state; a unit without a character answers 100.
    EXPECT_EQ(knocked->GetDeployPosition(), -1);
    EXPECT_FALSE(knocked->IsActiveUnit());
    knocked->SetDeployPosition(3);
    EXPECT_EQ(character->data->state, 3);
    BattleUnit* enemy = Unit(2);
    // Setting a position on a unit without a character is silently ignored, as the answer stays
    // 100. That number means "no position" and must not be used as a place.
    enemy->SetDeployPosition(5);
    EXPECT_EQ(enemy->GetDeployPosition(), 100);
    // Taken out again so that ClearAll below meets only units over test models, whose counters can
    // be read.
    List()->FallenUnits->Remove(knocked);

    BattleUnit* first = Unit(2);
    BattleUnit* second = Unit(2);
    // Enemies are engaged once per controller key and both were made with the same one, so without
    // a key of its own the second would be turned away and the walk would find a single unit.
    model->key = 99;
    List()->EngageEnemy(first);
    List()->EngageEnemy(second);
    cv::ScannedVector<BattleUnit*> walked;
    // The enumerator starts before the first unit: MoveNext has to succeed before get_Current may
    // be read. The units come in the order in which they were engaged.
    for (BattleUnitList::UnitEnumerator e = List()->GetEngagedEnumerator(); e.MoveNext();)
        walked.push_back(e.get_Current());
    EXPECT_EQ(walked, (cv::ScannedVector<BattleUnit*>{first, second}));

    // The end of play releases the player side's skills and every controller, then empties the
    // lists but leaves the bonus records.
    auto* passive = cv::New<SkillEffect>();
    passive->Holder = a;
    a->triggers->Add(passive);
    (*List()->PartyBonus->values)[3] = 2;
    List()->SetLeadEnemy(first);
    List()->ClearAll();
    EXPECT_EQ(passive->Holder, nullptr);
    EXPECT_EQ(a->triggers->get_Count(), 0);
    EXPECT_EQ(modelA->bonusesAdded, 1);
    EXPECT_EQ(modelA->recalculations, 1);
    EXPECT_EQ(modelB->recalculations, 1) << "a fallen unit's controller is released too";
    // None of the counts can be negative, so a sum of 0 means that each of the four lists is
    // empty.
    EXPECT_EQ(List()->get_Count() + List()->CountFallenUnits() + List()->CountEngagedEnemies() +
                  List()->CountFieldEnemies(),
              0);
    EXPECT_EQ(List()->get_LeadEnemy(), nullptr);
    EXPECT_EQ((*List()->PartyBonus->values)[3], 2);
}

// A party unit answers whether it is active from its character's record: a deployment position of
// 0 or more; without a record (or without a character behind it) it is not active, and the
// questions about it go on rather than stop a turn.
TEST_F(BattleUnitListTest, APartyUnitWithoutCharacterDataIsNotActive)
{
    struct Case
    {
        const char* name;
        bool character, data;
        int32_t state;
        bool active;
    };
    // The rows sit around the limit: 0 is already active and -1 is not. In the last two there is
    // no record to read, and the answer must be false without touching a null pointer.
    const Case cases[] = {
        {"deployed", true, true, 0, true},
        {"deployed further on", true, true, 4, true},
        {"away", true, true, -1, false},
        {"a character without its record", true, false, 0, false},
        {"a party model that is no character", false, false, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BattleUnit* unit = nullptr;
        if (c.character)
        {
            auto* character = cv::New<CharacterUnitModel>();
            character->data = c.data ? cv::New<UserUnitData>() : nullptr;
            if (c.data)
                character->data->state = c.state;
            unit = cv::New<BattleUnit>();
            unit->SetController(character);
        }
        else
            unit = Unit(1);
        EXPECT_EQ(unit->IsActiveUnit(), c.active);
    }
}

TEST_F(BattleUnitListTest, PartyGaugesRiseByThePercentUntilAUnitIsDown)
{
    // Percent x 0.01 x the maximum, cut toward zero; straight through the controller, so no
    // recovery percent and no listener.
    cv::ScannedVector<TestUnitController*> models;
    // The middle unit is down, so the one after it shows whether the pass goes on. The models are
    // collected because each Unit() call replaces the current one.
    for (int32_t hp : {10, 0, 10})
    {
        BattleUnit* unit = Unit(2, hp, 199);
        model->maxSp = 33;
        // Entry 24 is set high to show that it is left out: 10 percent of 199 is cut to 19 and
        // gives 29, while a further 50 percent would give 38. The skill points are 3.3 cut to 3.
        Own(24) = 50;
        models.push_back(model);
        List()->AddPlayerUnit(unit);
    }
    List()->RestorePartyGauges(10);
    EXPECT_EQ(models[0]->hp, 29);
    EXPECT_EQ(models[0]->sp, 3);
    EXPECT_TRUE(recovered.empty());
    EXPECT_EQ(models[1]->hp, 0);
    EXPECT_EQ(models[2]->hp, 10) << "the pass stops at the first unit without hit points";
}

TEST_F(BattleUnitListTest, ALeadingEnemyStandsOnTheCellsAroundIt)
{
    auto* row = cv::New<EnemyRecord>();
    // This flag is what makes the enemy a leader, so the unit is built over a real enemy model
    // whose record carries it instead of the test model. Engaging the unit then sets
    // Kind1EnemyEngaged, and the ordinary enemy engaged after it does not clear that.
    row->bossFlag = 1;
    auto* leader = cv::New<EnemyUnitModel>(row);
    auto* big = cv::New<BattleUnit>();
    big->SetController(leader);
    big->SetEnemyView(leader);
    big->IsEnemy = true;
    big->set_CellRaw({5, 5});
    BattleUnit* small = At(Unit(2), {8, 8});
    List()->EngageEnemy(big);
    List()->EngageEnemy(small);
    EXPECT_TRUE(List()->Kind1EnemyEngaged);
    // The leader stands on {5, 5} and is found one step away on either coordinate, at {5, 6} and
    // {4, 5}. Code that asks which enemy is on a cell may therefore get a unit whose own cell is a
    // different one.
    EXPECT_EQ(List()->FindEngagedEnemyAt({5, 6}), big);
    EXPECT_EQ(List()->FindEngagedEnemyAt({4, 5}), big);
    EXPECT_EQ(List()->FindEngagedEnemyAt({8, 8}), small);
    EXPECT_EQ(List()->FindEngagedEnemyAt({8, 9}), nullptr) << "an ordinary enemy only on its own cell";
}
}  // namespace
