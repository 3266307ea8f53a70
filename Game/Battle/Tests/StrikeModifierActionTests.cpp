// The modifier actions that strike through the play controller, over a stage that writes down its
// calls: the turn-end strike's kind, slot and fixed power at each turn end of its bearer, the
// recovery beside it, the area zone's opponents and its move, the immune targets they spare, and
// the display texts of the modifier actions.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Descriptors/HookModifiers.h"
#include "Game/Battle/Descriptors/TurnEndStrikes.h"
#include "Game/Battle/Passive/SkillActions.h"
#include "Game/Battle/Passive/SkillTrigger.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Battle/Tests/PassiveTestClasses.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/Battle/UnitStatusKinds.h"
#include "Game/Common/Tests/GameTestClasses.h"
#include "Game/Data/Tests/MasterDataFixture.h"

namespace
{
using namespace Game;
using namespace Game::Passive;
using GameTests::PassiveStageProbe;
using GameTests::TestUnitController;

class StrikeModifierActionTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        BattleUnitList::get_Instance()->Clear();
        stage = cv::New<PassiveStageProbe>();
        handle = cv::NewStrongHandle(stage);
        stage->log = &log;
    }
    void TearDown() override
    {
        BattleUnitList::get_Instance()->Clear();
        cv::FreeHandle(handle);
    }
    static BattleUnit* Unit(int32_t number, bool enemy, GridCell cell) { return GameTests::PlacedUnit(number, enemy, cell); }
    template <class A>
    static A* Stamped(A* action)
    {
        action->Id = 7301;
        return action;
    }
    static bool EndTurn(BattleUnit* bearer) { return GameTests::RunTurnEnd(bearer); }
    static UnitEffect* At(BattleUnit* unit, int32_t i) { return (*unit->effects)[i]; }

    PassiveStageProbe* stage = nullptr;
    uint32_t handle = 0;
    std::vector<std::string> log;
};

TEST_F(StrikeModifierActionTest, TheTurnEndStrikeHitsItsBearerAtEachTurnEndWithThePowerAndRate)
{
    BattleUnit* source = Unit(1, false, {0, 0});
    BattleUnit* bearer = Unit(2, true, {3, 3});
    // Rate above 0 is the fixed power; the effect's amount is its turns; every use builds anew.
    auto* strike = Stamped(cv::New<TurnEndStrikeAction>(source, stage, 2, 3.5f));
    strike->Turns = 3;
    strike->Apply(bearer);
    ASSERT_EQ(bearer->effects->get_Count(), 1);
    EXPECT_EQ(At(bearer, 0)->Turns, 3);
    EXPECT_EQ(At(bearer, 0)->Amount, 3.0f);
    EXPECT_TRUE(EndTurn(bearer));
    EXPECT_TRUE(EndTurn(bearer));
    EXPECT_EQ(log, (std::vector<std::string>{"resolve 1 2 kind 7 slot 2 fixed 35", "resolve 1 2 kind 7 slot 2 fixed 35"}));
    strike->Apply(bearer);
    EXPECT_EQ(bearer->effects->get_Count(), 2) << "no policy: always a new effect";
    log.clear();
    EXPECT_TRUE(EndTurn(bearer));
    EXPECT_EQ(log.size(), 2u);

    // A bearer out of the fight is not struck, and its chain still goes on; an ended effect strikes
    // no more.
    cv::As<TestUnitController>(bearer->get_Controller()->CvObject())->hp = 0;
    log.clear();
    EXPECT_TRUE(EndTurn(bearer));
    EXPECT_TRUE(log.empty());
    cv::As<TestUnitController>(bearer->get_Controller()->CvObject())->hp = 50;
    At(bearer, 1)->Expire();
    At(bearer, 0)->Expire();
    EXPECT_TRUE(EndTurn(bearer));
    EXPECT_TRUE(log.empty());

    // An immune target is spared though the strike lowers nothing; so is the recovery form.
    BattleUnit* immune = Unit(3, true, {4, 4});
    immune->set_Status(cv::New<StatusKind5>());
    strike->Apply(immune);
    Stamped(cv::New<TurnEndStrikeRecoveryAction>(source, stage, 1, 6))->Apply(immune);
    EXPECT_EQ(immune->effects->get_Count(), 0);
    EXPECT_THROW(strike->Apply(nullptr), System::NullReferenceException*);
}

TEST_F(StrikeModifierActionTest, TheRecoveryFormStrikesFromTheSlotAndRenewsTheEffectHoldingItsRecovery)
{
    BattleUnit* source = Unit(1, false, {0, 0});
    BattleUnit* bearer = Unit(2, true, {3, 3});
    // Rate 0: the attack's power comes from the slot Power names.
    auto* action = Stamped(cv::New<TurnEndStrikeRecoveryAction>(source, stage, 4, 0, 6, 2));
    action->Apply(bearer);
    ASSERT_EQ(bearer->effects->get_Count(), 1);
    UnitEffect* effect = At(bearer, 0);
    ASSERT_EQ(effect->ComponentCount(), 2);
    EXPECT_NE(effect->GetComponent<TurnEndStrikeComponent>(), nullptr);
    EXPECT_EQ(effect->GetComponent<RecoveryModifierComponent>()->Amount, 6.0f);
    EXPECT_EQ(effect->Amount, 6.0f);
    EXPECT_TRUE(EndTurn(bearer));
    EXPECT_EQ(log, (std::vector<std::string>{"resolve 1 2 kind 7 slot 4 fixed 0"}));
    // The effect holding the recovery is renewed, whatever AddNew says.
    effect->set_Turns(1);
    action->AddNew = true;
    action->Apply(bearer);
    EXPECT_EQ(bearer->effects->get_Count(), 1);
    EXPECT_EQ(effect->Turns, 2);
}

TEST_F(StrikeModifierActionTest, TheAreaZoneStrikesTheSourcesOpponentsAroundItsCellAndMovesWithTheTarget)
{
    BattleUnit* source = Unit(1, false, {0, 0});
    BattleUnit* bearer = Unit(2, true, {5, 5});
    Unit(3, true, {5, 6});
    Unit(4, true, {7, 7});
    Unit(5, false, {4, 5});
    // Slot 2, kind 3, area pattern 2 (the cell and its four neighbours).
    auto* action = Stamped(cv::New<AreaStrikeAction>(source, stage, 2, 3, 2));
    action->Apply(bearer);
    ASSERT_EQ(bearer->effects->get_Count(), 1);
    EXPECT_TRUE(At(bearer, 0)->IsPermanent);
    EXPECT_EQ(At(bearer, 0)->Turns, 0);
    EXPECT_TRUE(EndTurn(bearer));
    EXPECT_EQ(log, (std::vector<std::string>{"resolve 1 2 kind 3 slot 2 fixed 0", "resolve 1 3 kind 3 slot 2 fixed 0"}))
        << "the bearer on the zone's centre, then its neighbour; never the source's own side";

    // The zone stays where the bearer was struck; struck again elsewhere, it moves there with its
    // turns untouched.
    bearer->set_CellRaw({7, 6});
    log.clear();
    EXPECT_TRUE(EndTurn(bearer));
    EXPECT_EQ(log, (std::vector<std::string>{"resolve 1 3 kind 3 slot 2 fixed 0"}));
    At(bearer, 0)->set_Turns(5);
    action->Apply(bearer);
    EXPECT_EQ(bearer->effects->get_Count(), 1);
    EXPECT_EQ(At(bearer, 0)->Turns, 5);
    log.clear();
    EXPECT_TRUE(EndTurn(bearer));
    EXPECT_EQ(log, (std::vector<std::string>{"resolve 1 2 kind 3 slot 2 fixed 0", "resolve 1 4 kind 3 slot 2 fixed 0"}));

    BattleUnit* immune = Unit(6, true, {9, 9});
    immune->set_Status(cv::New<StatusKind5>());
    action->Apply(immune);
    EXPECT_EQ(immune->effects->get_Count(), 0);
}

TEST_F(StrikeModifierActionTest, TheModifierActionsNameWhatTheyChange)
{
    BattleUnit* s = Unit(1, false, {0, 0});
    auto* magic = cv::New<DefenseAction>(s, true);
    magic->UseFirstEvent = false;
    const std::pair<Passive::SkillAction*, const char*> cases[] = {
        {cv::New<DefenseAction>(s, true), "Defence"},
        {magic, "Magic defence"},
        {cv::New<PenetrationAction>(s, false), "Penetration"},
        {cv::New<DefenseBonusAction>(s), "Defence bonus"},
        {cv::New<AttackBonusAction>(s), "Damage bonus"},
        {cv::New<BarrierAction>(s, nullptr, 10), "Barrier"},
        {cv::New<DamageTakenAction>(s), "Damage taken"},
        {cv::New<DamageTakenOnceAction>(s, 5), "Damage taken"},
        {cv::New<CriticalRateAction>(s, true), "Critical rate"},
        {cv::New<CriticalDamageAction>(s, true), "Critical damage"},
        {cv::New<RecoveryRateAction>(s, 5, 2, false), "Recovery"},
        {cv::New<MeleeGuardAction>(s), "Melee guard"},
        {cv::New<TurnEndStrikeAction>(s, stage, 1, 0.0f), "Lingering strike"},
        {cv::New<TurnEndStrikeRecoveryAction>(s, stage, 1, 5), "Lingering strike"},
        {cv::New<AreaStrikeAction>(s, stage, 1, 3, 2), "Area strike"},
    };
    for (const auto& [action, text] : cases)
        EXPECT_EQ(GameTests::Utf8(action->ToString()), text);
}
}  // namespace

namespace
{
using namespace Game;

int makes = 0;
cv::DelegateBase* MakeHolderCheck()
{
    ++makes;
    return UnitTriggerPredicate::FromLambda([](BattleUnit* unit) { return unit != nullptr; });
}

class SkillRegistryCacheTest : public GameTests::MasterDataTest
{
};

TEST_F(SkillRegistryCacheTest, ACachedPredicateIsMadeOnItsFirstUseAndSharedFromThenOn)
{
    SkillRegistry* registry = SkillRegistry::get_Instance();
    makes = 0;
    auto* first = registry->CachedPredicateAs<UnitTriggerPredicate>(5, &MakeHolderCheck);
    auto* again = registry->CachedPredicateAs<UnitTriggerPredicate>(5, &MakeHolderCheck);
    EXPECT_EQ(first, again);
    EXPECT_LE(makes, 1) << "made once (or already by an earlier use)";
    EXPECT_TRUE(first->Invoke(cv::New<BattleUnit>()));
    EXPECT_NE(registry->CachedPredicate(4, &MakeHolderCheck), static_cast<cv::DelegateBase*>(first))
        << "each slot holds its own";
    EXPECT_EQ(registry->CachedPredicates->Length(), SkillRegistry::kCachedPredicateCount);
}
}  // namespace
