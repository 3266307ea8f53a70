// The play controller's action resolution and damage on a headless battle with a scripted damage
// calculator: the truncation of the float damage and of the incoming modifiers, the shields
// absorbing all, part or none, the number styles, healing past the maximum, a miss, the halved
// blow, the quiet ends, the one-damage mode, the fall with its events and overkill, the traps and the
// counter's reach.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/BattleHit.h"
#include "Game/Field/Tests/BattleFieldFixture.h"
#include "Kits/Corvic/Scanned.h"

namespace
{
using namespace Game;
using GameTests::TestUnitController;

// What the scripted calculator answers next, and what the hits told.
struct Script
{
    HitResult hit;
    int32_t missed = 0;
    std::vector<std::string> events;
    cv::ScannedVector<BattleUnit*> panels;
};
Script& Scripted()
{
    static Script script;
    return script;
}

class BattleDamageTest : public GameTests::BattleFieldTest
{
protected:
    void SetUp() override
    {
        BattleFieldTest::SetUp();
        Scripted() = Script();
        BattleHitCalculator calculator;
        calculator.compute = [](BattleUnit*, AttackInfo*, DefenseInfo*) { return Scripted().hit; };
        calculator.checkHit = [](BattleUnit*, AttackInfo*, DefenseInfo*) { return Scripted().missed; };
        BattleHitCalculator::Set(calculator);
        PlayActionLink link;
        link.refreshUnitPanel = [](BattleUnit* unit) { Scripted().panels.push_back(unit); };
        PlayActionLink::Set(link);
        attacker = Unit(false, {3, 3});
        target = Unit(true, {4, 3}, 50);
    }
    void TearDown() override
    {
        BattleHitCalculator::Set({});
        BattleFieldTest::TearDown();
    }
    static void Listen(BattleUnit* unit)
    {
        unit->AddKind10Handler(cv::Delegate<void(BattleUnit*, BattleUnit*, int32_t)>::FromLambda(
            [](BattleUnit*, BattleUnit*, int32_t amount) { Scripted().events.push_back("10:" + std::to_string(amount)); }));
        unit->AddKind14Handler(cv::Delegate<void(BattleUnit*)>::FromLambda(
            [](BattleUnit*) { Scripted().events.push_back("14"); }));
        unit->AddKind22Handler(cv::Delegate<void(int32_t, int32_t)>::FromLambda([](int32_t before, int32_t dealt) {
            Scripted().events.push_back("22:" + std::to_string(before) + "," + std::to_string(dealt));
        }));
    }
    static Barrier* Shield(BattleUnit* unit, int32_t value)
    {
        auto* barrier = cv::New<Barrier>(800100, float(value));
        unit->SetBarrier(barrier, true);
        return barrier;
    }
    // The last number shown: (amount, style).
    std::pair<int32_t, int32_t> LastNumber() const
    {
        cv::List<int32_t>* shown = controller->shownNumbers;
        if (shown == nullptr || shown->get_Count() < 2)
            return {-1, -1};
        return {(*shown)[shown->get_Count() - 2], (*shown)[shown->get_Count() - 1]};
    }
    BattleUnit* attacker = nullptr;
    BattleUnit* target = nullptr;
};

TEST_F(BattleDamageTest, TheDamageTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        float floatDamage;
        float takenFactor;  // the target's incoming modifier multiplies by it (1: none)
        int32_t shield;
        bool oneDamage;
        int32_t hpAfter, shieldAfter, shown, style;
    } cases[] = {
        {"7.9 truncates to 7", 7.9f, 1.0f, 0, false, 43, 0, 7, PlayAttacks::kStyleNormal},
        {"-7.9 truncates toward zero, then at least 1", -7.9f, 1.0f, 0, false, 49, 0, 1, PlayAttacks::kStyleNormal},
        {"0.99 is 0: at least 1", 0.99f, 1.0f, 0, false, 49, 0, 1, PlayAttacks::kStyleNormal},
        {"the modifier in float, truncated again: 7 x 0.55 = 3.85", 7.9f, 0.55f, 0, false, 47, 0, 3,
         PlayAttacks::kStyleNormal},
        {"NaN saturates to the fixed value: at least 1", nan, 1.0f, 0, false, 49, 0, 1, PlayAttacks::kStyleNormal},
        {"past 32 bits saturates too", 3.0e9f, 1.0f, 0, false, 49, 0, 1, PlayAttacks::kStyleNormal},
        {"a shield absorbing all", 7.0f, 1.0f, 10, false, 50, 3, 0, PlayAttacks::kStyleAbsorbed},
        {"a shield absorbing part", 7.0f, 1.0f, 4, false, 47, 0, 3, PlayAttacks::kStyleAbsorbed},
        {"a shield absorbing exactly all", 7.0f, 1.0f, 7, false, 50, 0, 0, PlayAttacks::kStyleAbsorbed},
        {"the one-damage mode", 40.0f, 1.0f, 0, true, 49, 0, 1, PlayAttacks::kStyleNormal},
        {"more than the hit points leaves none, the whole blow shown", 80.0f, 1.0f, 0, false, 0, 0, 80, PlayAttacks::kStyleNormal},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Model(target)->hp = 50;
        target->Barriers->Clear();
        if (c.shield > 0)
            Shield(target, c.shield);
        target->OnModifyDamageTaken = nullptr;
        if (c.takenFactor != 1.0f)
        {
            static float factor;
            factor = c.takenFactor;
            target->add_OnModifyDamageTaken(
                ValueModifierHook::FromLambda([](float& value) { value = value * factor; }));
        }
        controller->oneDamageMode = c.oneDamage;
        Scripted().hit = HitResult{.damage = 999, .floatDamage = c.floatDamage};
        const int32_t effects = controller->hitEffectPlays;
        controller->ResolveAction(attacker, target, 1, 0, 0);
        EXPECT_EQ(target->GetHp(), c.hpAfter);
        EXPECT_EQ(target->GetShieldTotal(), c.shieldAfter);
        EXPECT_EQ(LastNumber(), std::make_pair(c.shown, c.style));
        EXPECT_EQ(controller->hitEffectPlays, effects + 1) << "the hit effect plays, also for an absorbed blow";
    }
}

TEST_F(BattleDamageTest, ABlowsStylesAMissAndTheHalvedKind)
{
    Listen(target);
    // A miss: event 14, style 1 with 0, the miss sound, no hit points lost, no shake.
    static std::vector<int32_t> sounds;
    sounds.clear();
    PlayActionLink link = PlayActionLink::Get();
    link.playSound = [](int32_t kind, System::Object*) { sounds.push_back(kind); };
    PlayActionLink::Set(link);
    Scripted().missed = 1;
    controller->attacks.PerformBasicAction(attacker, target, false, 0);
    EXPECT_EQ(target->GetHp(), 50);
    EXPECT_EQ(LastNumber(), std::make_pair(0, int32_t(PlayAttacks::kStyleMissed)));
    EXPECT_EQ(Scripted().events, (std::vector<std::string>{"14"}));
    EXPECT_EQ(sounds, (std::vector<int32_t>{PlayActionLink::kMissSound}));
    EXPECT_EQ(controller->cameraShakes, 0);

    // A critical hit: the int damage, times the attacker's damage factor, truncated; style 2; the
    // blow is kept as the attacker's last one; the camera shakes with a hit stop.
    Scripted().missed = 0;
    Scripted().events.clear();
    Scripted().hit = HitResult{.damage = 9, .critical = true, .floatDamage = 0};
    attacker->DamageFactor = 1.5f;
    controller->attacks.PerformBasicAction(attacker, target, false, 0);
    EXPECT_EQ(target->GetHp(), 37) << "trunc(1.5 x 9) = 13";
    EXPECT_EQ(LastNumber(), std::make_pair(13, int32_t(PlayAttacks::kStyleCritical)));
    EXPECT_EQ(attacker->LastDamage, 9);
    EXPECT_TRUE(attacker->LastCritical);
    EXPECT_EQ(Scripted().events, (std::vector<std::string>{"10:9"}));
    EXPECT_EQ(controller->cameraShakes, 1);
    EXPECT_EQ(controller->hitStops, 1);
    EXPECT_EQ(controller->shakeAmplitude, PlayAttacks::kShakeStrong);
    attacker->DamageFactor = 1.0f;

    // Kind 1 halved: 7 applies 3, style 3; any other kind applies the full amount.
    controller->attacks.ApplyDamage(1, 7, false, attacker, target, false, true, 1);
    EXPECT_EQ(target->GetHp(), 34);
    EXPECT_EQ(LastNumber(), std::make_pair(3, int32_t(PlayAttacks::kStyleHalved)));
    controller->attacks.ApplyDamage(2, 7, false, attacker, target, false, true, 1);
    EXPECT_EQ(target->GetHp(), 27);

    // A hit on a player unit updates its panel; an enemy's has none.
    Scripted().panels.clear();
    controller->attacks.ApplyDamage(1, 5, false, target, attacker, false, false, 0);
    EXPECT_EQ(Scripted().panels, (cv::ScannedVector<BattleUnit*>{attacker}));
    EXPECT_EQ(controller->playerFlashes, 1);

    // The one-damage mode leaves basic blows as they are.
    controller->oneDamageMode = true;
    Scripted().hit = HitResult{.damage = 5};
    controller->attacks.PerformBasicAction(attacker, target, false, 0);
    EXPECT_EQ(target->GetHp(), 22);
}

TEST_F(BattleDamageTest, HealingGoesToTheNearestOfTheHealersSideAndStopsAtTheMaximum)
{
    // An enemy healer (its side's units answer their models' hit points) aimed at a player unit.
    static cv::List<int32_t>* sink;
    sink = cv::New<cv::List<int32_t>>();
    BattleUnit* healer = Unit(true, {10, 10});
    BattleUnit* near1 = Unit(true, {11, 10}, 95);
    BattleUnit* near2 = Unit(true, {10, 11}, 95);
    BattleUnit* far = Unit(true, {14, 14}, 95);
    BattleUnit* second = Unit(true, {10, 9}, 95);
    second->kind = 2;
    for (BattleUnit* unit : {healer, near1, near2, far, second, target, attacker})
        unit->RecoveryListener = BattleUnit::RecoveryHandler::FromLambda(
            [](BattleUnit*, bool, float amount) { sink->Add(int32_t(amount)); });
    healer->actionName = CV_LIT(PlayAttacks::kHealActionName);
    healer->Attack = 20;
    controller->attacks.PerformBasicAction(healer, attacker, false, 0);
    EXPECT_EQ(attacker->GetHp(), 50) << "the opponent is not healed";
    EXPECT_EQ(near1->GetHp(), 95);
    EXPECT_EQ(second->GetHp(), 95) << "a second-kind unit is passed by";
    EXPECT_EQ(near2->GetHp(), 100) << "the last of the equally near; 95 + 20 stops at the maximum";
    EXPECT_EQ(sink->get_Count(), 1);
    EXPECT_EQ(Scripted().panels, (cv::ScannedVector<BattleUnit*>{near2}));
    EXPECT_EQ(controller->shownNumbers, nullptr) << "a heal shows no damage number";
    // An ally aimed at keeps the heal.
    Model(far)->hp = 50;
    controller->attacks.PerformBasicAction(healer, far, false, 0);
    EXPECT_EQ(far->GetHp(), 70);
}

TEST_F(BattleDamageTest, TheQuietEndsChangeNothing)
{
    Scripted().hit = HitResult{.damage = 9, .floatDamage = 9};
    Model(target)->hp = 0;
    controller->ResolveAction(attacker, target, 1, 0, 0);
    controller->ResolveAction(attacker, nullptr, 1, 0, 0);
    controller->ResolveAction(nullptr, target, 1, 0, 0);
    // No target and no partner.
    controller->attacks.PerformBasicAction(attacker, nullptr, false, 0);
    EXPECT_EQ(controller->shownNumbers, nullptr);
    EXPECT_EQ(Model(target)->hpChanges->get_Count(), 0);
    // A target whose transform was destroyed (a transform without its engine object).
    Model(target)->hp = 50;
    target->root = cv::New<VexraEngine::Transform>();
    ASSERT_TRUE(target->field.IsGone());
    controller->ResolveAction(attacker, target, 1, 0, 0);
    controller->attacks.PerformBasicAction(attacker, target, false, 0);
    controller->attacks.ApplyDamage(1, 5, false, attacker, target, false, false, 0);
    EXPECT_EQ(controller->shownNumbers, nullptr);
    EXPECT_EQ(target->GetHp(), 50);
    target->root = nullptr;
    // With a partner the basic action strikes it.
    Model(target)->hp = 50;
    attacker->set_Partner(target);
    controller->attacks.PerformBasicAction(attacker, nullptr, false, 0);
    EXPECT_EQ(target->GetHp(), 41);
}

TEST_F(BattleDamageTest, AFallRaisesItsEventIsTheAttackersKillAndCanBeAnOverkill)
{
    Listen(target);
    target->kind = 2;
    Model(target)->hp = 10;
    // 150 is at least 1.5 x 100: an overkill of the second-kind unit.
    controller->attacks.ApplyDamage(1, 150, false, attacker, target, false, false, 0);
    EXPECT_EQ(Scripted().events, (std::vector<std::string>{"22:10,150"}));
    EXPECT_TRUE(target->destroyedOutright);
    EXPECT_EQ(attacker->kills, 1);
    ASSERT_NE(controller->defeatedUnits, nullptr);
    EXPECT_EQ(controller->defeatedUnits->get_Count(), 1);
    EXPECT_FALSE(BattleUnitList::get_Instance()->IsEngaged(target)) << "a defeated enemy leaves the enemy side";

    // A boss needs three times its maximum; below it no overkill.
    BattleUnit* boss = Unit(true, {6, 6}, 10);
    boss->kind = 2;
    boss->boss = true;
    controller->attacks.ApplyDamage(1, 150, false, attacker, boss, false, false, 0);
    EXPECT_FALSE(boss->destroyedOutright);
    EXPECT_EQ(attacker->kills, 2);

    // Killed with halve: no event 22, no defeat handling.
    BattleUnit* other = Unit(true, {7, 7}, 3);
    Listen(other);
    Scripted().events.clear();
    controller->attacks.ApplyDamage(1, 20, false, attacker, other, false, true, 1);
    EXPECT_EQ(other->GetHp(), 0);
    EXPECT_TRUE(Scripted().events.empty());
    EXPECT_EQ(attacker->kills, 2);
}

TEST_F(BattleDamageTest, OnlyTheFirstTrapOfACellFiresAndItStays)
{
    BattleUnit* owner = Unit(true, {9, 9});
    controller->cellTraps = cv::New<cv::List<CellTrapRecord*>>();
    for (float power : {5.0f, 8.0f})
    {
        auto* trap = cv::New<CellTrapRecord>();
        trap->cell = attacker->GetCell();
        trap->owner = owner;
        trap->power = power;
        controller->cellTraps->Add(trap);
    }
    Scripted().hit = HitResult{.damage = 6, .floatDamage = 6.5f};
    controller->attacks.TriggerCellTraps(attacker);
    EXPECT_EQ(attacker->GetHp(), 44);
    EXPECT_EQ(controller->shownNumbers->get_Count(), 2) << "one number: one trap fired";
    controller->oneDamageMode = true;
    controller->attacks.TriggerCellTraps(attacker);
    EXPECT_EQ(attacker->GetHp(), 43);
    EXPECT_EQ(controller->cellTraps->get_Count(), 2);
    // A turn's start on the cell (the unit action machine's cell hazard) fires it as well.
    controller->ApplyCellHazard(attacker);
    EXPECT_EQ(attacker->GetHp(), 42);
}

// A counter takes the attacker only within the target's reach (at least the next cell), and the
// counter's material effect then starts on the target's body; a passed check out of reach changes
// nothing.
TEST_F(BattleDamageTest, ACounterTakesOnlyAnAttackerWithinTheTargetsReach)
{
    Scripted().hit = HitResult{.damage = 1};
    target->sureCounter = true;
    struct Case
    {
        GridCell from;
        int32_t reach;
        bool counters;
    };
    for (const Case& c : {Case{{3, 3}, 0, true}, Case{{2, 3}, 1, false}, Case{{2, 3}, 2, true}, Case{{1, 1}, 2, false}})
    {
        attacker->SetCell(c.from);
        target->reach = c.reach;
        target->counterTarget = nullptr;
        const int32_t before = controller->counterStarts;
        cv::List<int32_t>* effects = MaterialEffectManager::get_Instance()->types;
        const int32_t started = effects->get_Count();
        controller->attacks.PerformBasicAction(attacker, target, false, 0);
        EXPECT_EQ(target->counterTarget == attacker, c.counters) << c.from.x << "," << c.from.y << " reach " << c.reach;
        EXPECT_EQ(controller->counterStarts - before, c.counters ? 1 : 0);
        EXPECT_EQ(effects->get_Count() - started, c.counters ? 1 : 0);
        if (c.counters)
        {
            EXPECT_EQ((*effects)[effects->get_Count() - 1], PlayAttacks::kCounterMaterialEffect);
        }
    }
    // No counter check passes: nothing, however near.
    target->sureCounter = false;
    target->counterTarget = nullptr;
    attacker->SetCell({3, 3});
    controller->attacks.PerformBasicAction(attacker, target, false, 0);
    EXPECT_EQ(target->counterTarget, nullptr);
}

}  // namespace
