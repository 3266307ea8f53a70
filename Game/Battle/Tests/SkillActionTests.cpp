// Passive skill actions: the merge, skip and new-effect choices of the modifier actions, the debuff
// guard, the self evasion, the 16-bit turns, the announce, the shared components and the composite.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Descriptors/HookModifiers.h"
#include "Game/Battle/Descriptors/QueryModifiers.h"
#include "Game/Battle/Passive/SkillActions.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Battle/CellAction.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Battle/Skills/DamageSkill.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/Battle/UnitStatusKinds.h"
#include "Game/Battle/Units/RangedGuardSkill.h"
#include "Game/Data/Tests/MasterDataFixture.h"

namespace
{
using namespace Game;
using Game::Passive::CompositeAction;
using Game::Passive::EvasionAction;
using Game::Passive::MultiComponentAction;
using Game::Passive::RangedGuardAction;
using Game::Passive::SelfEvasionAction;
using Game::Passive::StatEntryAction;
using Game::Passive::StatusPowerAction;
using Game::Passive::StatusResistanceAction;
using PassiveAction = Game::Passive::SkillAction;
using GameTests::TestUnitController;

class SkillActionTest : public GameTests::MasterDataTest
{
protected:
    BattleUnit* Unit()
    {
        auto* unit = cv::New<BattleUnit>();
        unit->SetController(TestUnitController::Make(1, 41, 100, 100));
        return unit;
    }
    template <class A>
    A* Stamped(A* action, int32_t id = 7001)
    {
        action->Id = id;
        action->Value = 3;
        action->Reporter = SkillReporter::FromLambda(
            [this](BattleUnit*, int32_t skillId, cv::List<cv::Str>*, int32_t, int32_t) { announced.push_back(skillId); });
        return action;
    }
    static int32_t Count(BattleUnit* unit) { return unit->effects->get_Count(); }
    // The target's one effect of 3 turns set to 1, then the action again: still one effect with one
    // component, its turns renewed to 3 or kept; with AddNew a second effect.
    static void ExpectSecondApplication(PassiveAction* action, BattleUnit* target, bool renewsTurns, const char* name)
    {
        At(target, 0)->set_Turns(1);
        action->Apply(target);
        EXPECT_EQ(Count(target), 1) << name;
        EXPECT_EQ(At(target, 0)->ComponentCount(), 1) << name;
        EXPECT_EQ(At(target, 0)->Turns, renewsTurns ? 3 : 1) << name;
        action->AddNew = true;
        action->Apply(target);
        EXPECT_EQ(Count(target), 2) << name;
    }
    static UnitEffect* At(BattleUnit* unit, int32_t i) { return (*unit->effects)[i]; }

    std::vector<int32_t> announced;
};

TEST_F(SkillActionTest, AMatchingEffectIsMergedOrRenewedAndAddNewAlwaysBuildsANewOne)
{
    BattleUnit* holder = Unit();
    BattleUnit* target = Unit();
    // Each merging or skipping action: a second application keeps one effect; with AddNew two.
    struct Case
    {
        const char* name;
        PassiveAction* (*make)(BattleUnit*);
        bool renewsTurns;
    };
    const Case cases[] = {
        {"status power", [](BattleUnit* s) -> PassiveAction* { auto* a = cv::New<StatusPowerAction>(s, true); a->Turns = 3; return a; }, true},
        {"stat entry", [](BattleUnit* s) -> PassiveAction* { return cv::New<StatEntryAction>(s, 10, false, 3, false, true); }, true},
        {"status resistance", [](BattleUnit* s) -> PassiveAction* { auto* a = cv::New<StatusResistanceAction>(s, false); a->Turns = 3; return a; }, true},
        {"ranged guard", [](BattleUnit* s) -> PassiveAction* { auto* a = cv::New<RangedGuardAction>(s); a->Turns = 3; return a; }, true},
        {"evasion", [](BattleUnit* s) -> PassiveAction* { return cv::New<EvasionAction>(s, nullptr, 5, 3, false); }, false},
    };
    for (const Case& c : cases)
    {
        target->effects->Clear();
        PassiveAction* action = Stamped(c.make(holder));
        action->Apply(target);
        ASSERT_EQ(Count(target), 1) << c.name;
        EXPECT_EQ(At(target, 0)->Turns, 3) << c.name;
        EXPECT_EQ(At(target, 0)->Source, c.renewsTurns ? holder : target) << c.name << ": the evasion's source is its bearer";
        ExpectSecondApplication(action, target, c.renewsTurns, c.name);
    }
}

TEST_F(SkillActionTest, AMergeAddsTheComponentToTheFoundEffectAndADebuffSparesAnImmuneUnit)
{
    BattleUnit* holder = Unit();
    BattleUnit* target = Unit();
    Stamped(cv::New<RangedGuardAction>(holder))->Apply(target);
    auto* power = Stamped(cv::New<StatusPowerAction>(holder, true));
    power->IsDebuff = true;
    target->set_Status(cv::New<StatusKind5>());
    // The merge passes the debuff flag on without the guard.
    power->Apply(target);
    ASSERT_EQ(Count(target), 1);
    EXPECT_EQ(At(target, 0)->ComponentCount(), 2);
    EXPECT_NE(At(target, 0)->GetComponent<StatusPowerModifierComponent>(), nullptr);
    EXPECT_TRUE(At(target, 0)->GetComponent<StatusPowerModifierComponent>()->IsDebuff);

    // A new debuff is refused on an immune unit, a buff is not.
    BattleUnit* immune = Unit();
    immune->set_Status(cv::New<StatusKind5>());
    auto* lower = Stamped(cv::New<StatEntryAction>(holder, 10, true, 2, true, true));
    lower->Apply(immune);
    EXPECT_EQ(Count(immune), 0);
    lower->IsDebuff = false;
    lower->Apply(immune);
    EXPECT_EQ(Count(immune), 1);
}

TEST_F(SkillActionTest, TheTurnsAreTheLowSixteenBitsAndTheStatEntryRenewalAnnouncesAgain)
{
    BattleUnit* holder = Unit();
    BattleUnit* target = Unit();
    auto* action = Stamped(cv::New<StatEntryAction>(holder, 10, false, 65537, false, false));
    action->IsPermanent = true;
    action->OncePerEffect = true;
    action->Apply(target);
    ASSERT_EQ(Count(target), 1);
    UnitEffect* effect = At(target, 0);
    EXPECT_EQ(effect->Turns, 1);
    EXPECT_TRUE(effect->IsPermanent);
    EXPECT_EQ(effect->Amount, 10);
    EXPECT_EQ(effect->Value, 3);
    auto* component = effect->GetComponent<StatModifierComponent>();
    ASSERT_NE(component, nullptr);
    EXPECT_FALSE(component->EventFlag) << "the hook choice follows UseFirstEvent";
    EXPECT_TRUE(component->ApplyOnce);
    EXPECT_EQ(announced, (std::vector<int32_t>{7001}));
    action->Apply(target);
    EXPECT_EQ(announced, (std::vector<int32_t>{7001, 7001})) << "the renewal announces again";

    // Without a reporter the effect is still built.
    auto* silent = cv::New<StatusResistanceAction>(holder, false);
    silent->Id = 7002;
    silent->Apply(target);
    EXPECT_EQ(Count(target), 2);
}

TEST_F(SkillActionTest, SelfEvasionGoesOnTheSourceUnlessTheTargetCarriesTheSkill)
{
    BattleUnit* source = Unit();
    BattleUnit* target = Unit();
    auto* self = cv::New<SelfEvasionAction>(source, nullptr, 15, 9);
    EXPECT_EQ(self->Value, 9);
    self->Id = 7003;
    self->Apply(target);
    EXPECT_EQ(Count(target), 0);
    ASSERT_EQ(Count(source), 1);
    EXPECT_EQ(At(source, 0)->Turns, 2);
    EXPECT_EQ(At(source, 0)->Value, 9);
    EXPECT_NE(At(source, 0)->GetComponent<EvasionModifierComponent>(), nullptr);

    // A target that already carries the id stops it, even though the source's effect is gone.
    source->effects->Clear();
    Stamped(cv::New<RangedGuardAction>(source), 7003)->Apply(target);
    self->Apply(target);
    EXPECT_EQ(Count(source), 0);
}

TEST_F(SkillActionTest, SharedComponentsCompositesTargetListsAndNullTargets)
{
    BattleUnit* holder = Unit();
    BattleUnit* first = Unit();
    BattleUnit* second = Unit();
    auto* components = cv::New<cv::List<EffectComponent*>>();
    components->Add(cv::New<EvasionModifierComponent>(4, false, false));
    components->Add(cv::New<RangedGuardModifierComponent>(2));
    auto* multi = Stamped(cv::New<MultiComponentAction>(holder, components, 6, false, 4));
    auto* targets = cv::New<cv::List<BattleUnit*>>();
    targets->Add(first);
    targets->Add(second);
    multi->set_Targets(targets);
    multi->ApplyToTargets();
    ASSERT_EQ(Count(first), 1);
    ASSERT_EQ(Count(second), 1);
    EXPECT_EQ((*At(first, 0)->Components)[0], (*At(second, 0)->Components)[0]) << "one component object for all";
    EXPECT_EQ(At(first, 0)->Amount, 6);
    At(first, 0)->set_Turns(1);
    multi->Apply(first);
    EXPECT_EQ(Count(first), 1);
    EXPECT_EQ(At(first, 0)->Turns, 4);
    EXPECT_EQ(announced.size(), 3u) << "the found effect is announced again";

    // The composite applies its actions in list order to the one target.
    auto* actions = cv::New<cv::List<PassiveAction*>>();
    actions->Add(Stamped(cv::New<RangedGuardAction>(holder), 8001));
    actions->Add(Stamped(cv::New<StatusResistanceAction>(holder, true), 8002));
    cv::New<CompositeAction>(holder, actions)->Apply(second);
    ASSERT_EQ(Count(second), 3);
    EXPECT_EQ(At(second, 1)->SkillId, 8001);
    EXPECT_EQ(At(second, 2)->SkillId, 8002);

    EXPECT_THROW(Stamped(cv::New<RangedGuardAction>(holder))->Apply(nullptr), System::NullReferenceException*);
    EXPECT_THROW(cv::New<RangedGuardAction>(holder)->ApplyToTargets(), System::NullReferenceException*);
    EXPECT_THROW(cv::New<CompositeAction>(holder, nullptr)->Apply(first), System::NullReferenceException*);
}
}  // namespace

namespace
{
using namespace Game;

// Answers the last position of every draw and keeps the bounds it was asked for.
// The modifier actions over the query and hook modifiers and the barrier: which component each
// builds, its policy on a second application (merge and refresh renew the turns, skip keeps them,
// AddNew builds anew), what the hook modifiers change, the once gates, the debuff's negated flat
// bonus, the recovery rate's renewal and the defence's immune guard.
TEST_F(SkillActionTest, TheModifierActionsOverTheQueryAndHookModifiersFollowTheirPolicies)
{
    using namespace Game::Passive;
    BattleUnit* holder = Unit();
    struct Case
    {
        const char* name;
        PassiveAction* (*make)(BattleUnit*);
        bool renewsTurns;
        bool (*holds)(UnitEffect*);
    };
    const Case cases[] = {
        {"defence", [](BattleUnit* s) -> PassiveAction* { return cv::New<DefenseAction>(s, 10, true, true, 3); }, true,
         [](UnitEffect* e) { return e->GetComponent<PercentRateModifier>() != nullptr && e->Amount == 10.0f; }},
        {"penetration", [](BattleUnit* s) -> PassiveAction* { auto* a = cv::New<PenetrationAction>(s, 6, true, true, true, true); a->Turns = 3; return a; }, true,
         [](UnitEffect* e) { return e->GetComponent<ValueOverrideModifier>() != nullptr && e->GetComponent<ValueOverrideModifier>()->ApplyOnce && !e->IsPermanent; }},
        {"defence bonus", [](BattleUnit* s) -> PassiveAction* { return cv::New<DefenseBonusAction>(s, false, false, 3, 4.5f); }, true,
         [](UnitEffect* e) { return e->GetComponent<FlatQueryModifier>() != nullptr && e->GetComponent<FlatQueryModifier>()->Amount == 4.5f; }},
        {"attack bonus", [](BattleUnit* s) -> PassiveAction* { return cv::New<AttackBonusAction>(s, 5, false, true, 3); }, true,
         [](UnitEffect* e) { return e->GetComponent<FlatBonusModifier>() != nullptr && e->GetComponent<FlatBonusModifier>()->Amount == -5.0f; }},
        {"barrier", [](BattleUnit* s) -> PassiveAction* { auto* a = cv::New<BarrierAction>(s, nullptr, 40); a->Turns = 3; return a; }, true,
         [](UnitEffect* e) { return e->GetComponent<Barrier>() != nullptr && e->GetComponent<Barrier>()->SkillId == 7001; }},
        {"damage taken", [](BattleUnit* s) -> PassiveAction* { auto* a = cv::New<DamageTakenAction>(s); a->Amount = 8; a->Turns = 3; return a; }, false,
         [](UnitEffect* e) { return e->GetComponent<SignedModifierB>() != nullptr && !e->GetComponent<SignedModifierB>()->ApplyOnce; }},
        {"critical rate", [](BattleUnit* s) -> PassiveAction* { return cv::New<CriticalRateAction>(s, 15, true, 3, false); }, true,
         [](UnitEffect* e) { return e->GetComponent<CriticalRateModifierComponent>() != nullptr; }},
        {"critical damage", [](BattleUnit* s) -> PassiveAction* { auto* a = cv::New<CriticalDamageAction>(s, false); a->Amount = 20; a->Turns = 3; return a; }, true,
         [](UnitEffect* e) { return e->GetComponent<CriticalDamageModifierComponent>() != nullptr; }},
        {"melee guard", [](BattleUnit* s) -> PassiveAction* { auto* a = cv::New<MeleeGuardAction>(s); a->Amount = 4; a->Turns = 3; return a; }, true,
         [](UnitEffect* e) { return e->GetComponent<MeleeGuardModifierComponent>() != nullptr; }},
        {"damage taken once", [](BattleUnit* s) -> PassiveAction* { auto* a = cv::New<DamageTakenOnceAction>(s, 8); a->Turns = 3; return a; }, true,
         [](UnitEffect* e) { return e->GetComponent<SignedModifierB>() != nullptr && e->GetComponent<SignedModifierB>()->ApplyOnce; }},
    };
    for (const Case& c : cases)
    {
        BattleUnit* target = Unit();
        PassiveAction* action = Stamped(c.make(holder));
        action->Apply(target);
        ASSERT_EQ(Count(target), 1) << c.name;
        EXPECT_TRUE(c.holds(At(target, 0))) << c.name;
        EXPECT_EQ(At(target, 0)->Turns, 3) << c.name;
        EXPECT_EQ(At(target, 0)->Source, holder) << c.name;
        ExpectSecondApplication(action, target, c.renewsTurns, c.name);
    }

    // The hook modifiers change what their bearer computes: a percent of the base (at least one
    // point), a flat amount, negated for a debuff; a once-flagged one answers its first query only.
    BattleUnit* struck = Unit();
    auto* rate = Stamped(cv::New<CriticalRateAction>(holder, 10, true, 2, false));
    rate->OncePerEffect = true;
    rate->Apply(struck);
    Stamped(cv::New<RecoveryRateAction>(holder, 6, 2, true), 7002)->Apply(struck);
    float delta = 0, base = 5;
    struck->OnModifyCriticalRate->Invoke(delta, base);
    EXPECT_FLOAT_EQ(delta, 1.0f) << "10 % of 5 is below one point";
    struck->OnModifyCriticalRate->Invoke(delta, base);
    EXPECT_FLOAT_EQ(delta, 1.0f) << "once per effect";
    float recovery = 20;
    struck->OnModifyRecovery->Invoke(recovery);
    EXPECT_FLOAT_EQ(recovery, 14.0f);
    // The recovery rate renews the first effect of its id holding its component, whatever AddNew.
    auto* faster = Stamped(cv::New<RecoveryRateAction>(holder, 6, 4, false), 7002);
    faster->AddNew = true;
    faster->Apply(struck);
    EXPECT_EQ(Count(struck), 2);
    EXPECT_EQ(At(struck, 1)->Turns, 4);
    // Taken off with its effect, a modifier leaves the hook.
    At(struck, 1)->Expire();
    recovery = 20;
    if (struck->OnModifyRecovery != nullptr)
        struck->OnModifyRecovery->Invoke(recovery);
    EXPECT_FLOAT_EQ(recovery, 20.0f);

    // The debuff's flat bonus lowers the attack record's bonus through the hook.
    BattleUnit* lowered = Unit();
    Stamped(cv::New<AttackBonusAction>(holder, 5, false, true, 2))->Apply(lowered);
    float bonus = 12.0f;
    ASSERT_NE(lowered->OnModifyAttackBonus, nullptr);
    lowered->OnModifyAttackBonus->Invoke(bonus);
    EXPECT_FLOAT_EQ(bonus, 7.0f);
    // A defence debuff spares an immune unit; merged into another effect of the id it goes on.
    BattleUnit* immune = Unit();
    immune->set_Status(cv::New<StatusKind5>());
    auto* lower = Stamped(cv::New<DefenseAction>(holder, 10, true, true, 2));
    lower->IsDebuff = true;
    lower->Apply(immune);
    EXPECT_EQ(Count(immune), 0);
    Stamped(cv::New<BarrierAction>(holder, nullptr, 30))->Apply(immune);
    lower->Apply(immune);
    ASSERT_EQ(Count(immune), 1);
    EXPECT_NE(At(immune, 0)->GetComponent<PercentRateModifier>(), nullptr);
    EXPECT_THROW(lower->Apply(nullptr), System::NullReferenceException*);
}

class LastPositionSource final : public RandomSource
{
public:
    double NextDouble() override { return 0.99; }
    int32_t Next(int32_t low, int32_t high) override
    {
        draws.emplace_back(low, high);
        return high - 1;
    }
    std::vector<std::pair<int32_t, int32_t>> draws;
};

class SkillRegistryFrameTest : public GameTests::MasterDataTest
{
protected:
    void TearDown() override { RandomUtil::SetSource(nullptr); }
    BattleUnit* Unit(GridCell cell)
    {
        auto* unit = cv::New<BattleUnit>();
        model = GameTests::TestUnitController::Make(1, 41, 100, 100);
        unit->SetController(model);
        unit->SetCell(cell);
        unit->Actions = cv::New<cv::List<CellAction*>>();
        return unit;
    }
    static CellAction* Entry(BattleUnit* unit, int32_t x, int32_t y, int32_t kind, bool occupied = false)
    {
        CellAction* entry = CellAction::Make(GridCell{x, y}, kind);
        if (occupied)
            entry->AddTarget(unit);
        unit->Actions->Add(entry);
        return entry;
    }
    GameTests::TestUnitController* model = nullptr;
};

TEST_F(SkillRegistryFrameTest, ThePickersFilterInListOrderAndDrawOverTheWholeList)
{
    LastPositionSource source;
    RandomUtil::SetSource(&source);
    BattleUnit* unit = Unit(GridCell{5, 5});
    Entry(unit, 1, 1, CellAction::kStrike);  // no unit on it: not occupied
    Entry(unit, 2, 1, CellAction::kStrike, true);
    Entry(unit, 5, 6, CellAction::kNear);
    Entry(unit, 6, 6, CellAction::kReachable);  // a diagonal neighbour
    CellAction* own = Entry(unit, 5, 5, CellAction::kReachable);
    CellAction* lastStrike = Entry(unit, 3, 1, CellAction::kStrike, true);
    CellAction* farReach = Entry(unit, 9, 9, CellAction::kReachable);

    cv::List<CellAction*>* picked = SkillRegistry::PickRandomOccupiedEntry(unit);
    ASSERT_EQ(picked->get_Count(), 1);
    EXPECT_EQ((*picked)[0], lastStrike) << "the last candidate can be picked";
    EXPECT_EQ(source.draws.back(), std::make_pair(0, 2));
    // The skill effect's kind-6 picker takes a strike entry with no unit on it as well.
    picked = SkillEffect::PickRandomKindSix(unit);
    ASSERT_EQ(picked->get_Count(), 1);
    EXPECT_EQ((*picked)[0], lastStrike);
    EXPECT_EQ(source.draws.back(), std::make_pair(0, 3));
    picked = SkillRegistry::PickRandomKind5Entry(unit);
    ASSERT_EQ(picked->get_Count(), 1);
    EXPECT_EQ((*picked)[0], farReach);
    EXPECT_EQ(source.draws.back(), std::make_pair(0, 3));
    // Range 1: the unit's own cell and the four orthogonal neighbours, kinds 5 and 7 only.
    picked = SkillRegistry::PickRandomEntryInRange(unit, 1);
    ASSERT_EQ(picked->get_Count(), 1);
    EXPECT_EQ((*picked)[0], own);
    EXPECT_EQ(source.draws.back(), std::make_pair(0, 2));

    // No candidate: an empty list without a draw; a unit without entries is a null reference.
    const size_t draws = source.draws.size();
    EXPECT_EQ(SkillRegistry::PickRandomEntryInRange(unit, -1)->get_Count(), 0);
    EXPECT_EQ(source.draws.size(), draws);
    unit->Actions = nullptr;
    EXPECT_THROW(SkillRegistry::PickRandomKind5Entry(unit), System::NullReferenceException*);
    EXPECT_THROW(SkillEffect::PickRandomKindSix(unit), System::NullReferenceException*);
    EXPECT_THROW(SkillRegistry::PickRandomKind5Entry(nullptr), System::NullReferenceException*);
}

TEST_F(SkillRegistryFrameTest, FindSkillSlotAnswersTheFirstSlotHoldingTheIdAndZeroForNone)
{
    BattleUnit* unit = Unit(GridCell{0, 0});
    SkillRecord* held = cv::New<SkillRecord>();
    held->id = 4242;
    model->slotSkills = cv::Array<SkillRecord*>::New(4);
    (*model->slotSkills)[3] = held;
    EXPECT_EQ(SkillRegistry::FindSkillSlot(unit, 4242), 3);
    (*model->slotSkills)[0] = held;
    EXPECT_EQ(SkillRegistry::FindSkillSlot(unit, 4242), 0);
    EXPECT_EQ(SkillRegistry::FindSkillSlot(unit, 77), 0);
    EXPECT_THROW(SkillRegistry::FindSkillSlot(cv::New<BattleUnit>(), 1), System::NullReferenceException*);
}
}  // namespace
