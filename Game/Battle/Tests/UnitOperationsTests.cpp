// The battle unit's operations around its turn: leaving play and returning, the skill usability
// check, the target cycle, the turn end and the condition value, over test unit models.
#include <gtest/gtest.h>

#include <vector>

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/Descriptors/QueryModifiers.h"
#include "Game/Battle/BattleHit.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Battle/Skills/DamageSkill.h"
#include "Game/Battle/StatusApplier.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/Battle/UnitStatusKinds.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Common/Conversions.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Records/UserUnitData.h"

namespace
{
using namespace Game;
using GameTests::TestUnitController;

// Runs battle unit operations directly, with no turn machine or stage between the test and the
// unit. The helpers build a unit over a test controller, enter it in the shared BattleUnitList and
// give it effects; a test then changes controller values, lists or statuses by hand, calls one
// operation and checks what the unit, the list and the listeners report. Steps within a test build
// on the state left by earlier ones, so their order matters. The condition test differs: it sets a
// CharacterUnitModel as controller and leaves its unit out of the list.
class UnitOperationsTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        // The list is reached through a static accessor and outlives the fixture, so units left by
        // another test would still be found as opponents or targets here. It is emptied both
        // before and after each test.
        BattleUnitList::get_Instance()->Clear();
    }
    void TearDown() override { BattleUnitList::get_Instance()->Clear(); }

    // Each call replaces the fixture's model with the new unit's controller. A test that still
    // needs an earlier unit's controller has to copy the pointer before it makes the next unit, or
    // read it back from the unit.
    BattleUnit* Unit(bool enemy, GridCell cell, int32_t hp)
    {
        auto* unit = cv::New<BattleUnit>();
        model = TestUnitController::Make(enemy ? 2 : 1, ++keys, hp, 100);
        model->team = enemy;
        unit->SetController(model);
        unit->IsEnemy = enemy;
        unit->set_CellRaw(cell);
        // Both kinds of recovery share one vector, told apart by sign: HP is stored as it comes,
        // SP negated. A recovery of 7 HP and then 3 SP reads {7, -3}.
        unit->RecoveryListener = BattleUnit::RecoveryHandler::FromLambda(
            [this](BattleUnit*, bool isHp, float amount) { recovered.push_back(isHp ? amount : -amount); });
        // The unit goes straight into the list of its side, and the cell is set raw, so a test
        // places units without a stage.
        BattleUnitList* list = BattleUnitList::get_Instance();
        (enemy ? list->EngagedEnemies : list->PlayerUnits)->Add(unit);
        return unit;
    }
    static UnitEffect* GiveEffect(BattleUnit* unit, int32_t skillId, EffectComponent* component)
    {
        // The removal callback is bound to the same unit that receives the effect, so the effect
        // reports its end to its holder. The component is attached before the effect is listed;
        // the caller keeps the returned pointer to look at the components afterwards.
        auto* effect = cv::New<UnitEffect>(skillId, 2, nullptr, cv::Bind<&BattleUnit::OnEffectRemoved>(unit), nullptr,
                                           3, 0.0f);
        effect->Attach(unit, component);
        unit->AddEffect(effect);
        return effect;
    }

    // Controller of the unit made last, not of a particular unit.
    TestUnitController* model = nullptr;
    int64_t keys = 0;
    // Filled by the listeners of all units made through Unit, so a test that runs several passes
    // clears it between them.
    std::vector<float> recovered;
};

// The same preparation runs for a player unit and then for an enemy; the checks shared by both
// sides come first, and the branch at the end holds what differs: regeneration, the area cells and
// the list the unit ends up in.
TEST_F(UnitOperationsTest, LeavingPlayResetsTheUnitForItsReturn)
{
    for (bool enemy : {false, true})
    {
        BattleUnitList* list = BattleUnitList::get_Instance();
        BattleUnit* unit = Unit(enemy, {2, 2}, 60);
        TestUnitController* own = model;
        recovered.clear();
        // An enemy regenerates its own record's entries 35 and 36 on its return.
        if (enemy)
        {
            (*own->bonuses->values)[35] = 7.9f;
            (*own->bonuses->values)[36] = 3.0f;
            own->maxSp = 10;
        }
        // Given a non-zero value so that the 0 expected after leaving can only come from the
        // reset.
        own->countdown = 4;
        unit->KeepSequenceEntry = true;
        unit->EvadeAllSource = unit;
        unit->Barriers->Add(cv::New<Barrier>(5, 20.0f));
        unit->AreaCells->Add({2, 3});
        // This status puts an effect of skill 700 on the unit before effect 701 is added, which is
        // why the listener is expected to hear 700 first.
        StatusApplier::ApplyStatus1(700, 0, unit, nullptr, 3);
        auto* guard = cv::New<StatModifierComponent>(false, false, true, 5.0f);
        UnitEffect* buff = GiveEffect(unit, 701, guard);
        // The ids to keep and to drop alternate, so the filter has to remove entries from the
        // middle and the end: of 312006, 500, 312006, 501 the two 312006 entries move together to
        // indexes 0 and 1.
        for (int32_t id : {312006, 500, 312006, 501})
        {
            auto* condition = cv::New<UnitStatus>();
            condition->SkillId = id;
            unit->MoveModifiers->Add(condition);
        }
        std::vector<int32_t> told;
        unit->EffectListener = BattleUnit::EffectRemovedHandler::FromLambda(
            [&told](BattleUnit*, int32_t skillId, int32_t, UnitEffect*) { told.push_back(skillId); });
        int32_t resets = 0;
        unit->AddKind1Handler(BattleUnit::UnitHandler::FromLambda([&resets](BattleUnit*) { ++resets; }));
        // The handler does nothing; it is there so that slot 6 holds something before the unit
        // leaves and the later count of 0 proves a removal.
        unit->AddKind6Handler(BattleUnit::UnitPairHandler::FromLambda([](BattleUnit*, BattleUnit*) {}));
        unit->Attack = 10;
        // Shows that the modifier of 5 is really hooked in beforehand. Without this, the delta of
        // 0 after leaving would also pass for an effect that never worked.
        ASSERT_EQ(BattleUnit::HookDelta(unit->OnModifyAttack, 10.0f), 5.0f);

        unit->LeavePlay();
        EXPECT_FALSE(unit->KeepSequenceEntry);
        EXPECT_EQ(told, (std::vector<int32_t>{700, 701})) << "each effect told, first to last";
        EXPECT_EQ(unit->effects->get_Count(), 0);
        EXPECT_EQ(BattleUnit::HookDelta(unit->OnModifyAttack, 10.0f), 0.0f) << "detached";
        EXPECT_EQ(buff->ComponentCount(), 0);
        ASSERT_EQ(unit->MoveModifiers->get_Count(), 2) << "the move modifiers of skill 312006 stay";
        EXPECT_EQ((*unit->MoveModifiers)[0]->SkillId, 312006);
        EXPECT_EQ((*unit->MoveModifiers)[1]->SkillId, 312006);
        EXPECT_NE(cv::As<NormalStatus>(unit->status), nullptr);
        EXPECT_EQ(unit->EvadeAllSource, nullptr);
        EXPECT_EQ(unit->Barriers->get_Count(), 0);
        EXPECT_EQ(resets, 1) << "event 1 ends the reset";
        EXPECT_EQ(own->countdown, 0);
        EXPECT_EQ(unit->GetHandlerCounts()->get_Item(6), 0) << "every handler slot emptied";
        if (enemy)
        {
            // Entry 35 was 7.9 and comes back as 7; entry 36 was 3 and appears as -3 because of
            // the listener's sign for SP.
            EXPECT_EQ(recovered, (std::vector<float>{7.0f, -3.0f})) << "HP then SP, truncated";
            EXPECT_EQ(unit->AreaCells->get_Count(), 0);
            EXPECT_FALSE(list->EngagedEnemies->Contains(unit));
        }
        else
        {
            EXPECT_TRUE(recovered.empty()) << "nothing to regenerate";
            EXPECT_FALSE(list->PlayerUnits->Contains(unit));
            // A player unit moves from one list to another, while for an enemy the test asks only
            // that it is gone from the engaged ones.
            EXPECT_TRUE(list->FallenUnits->Contains(unit));
            EXPECT_EQ(unit->AreaCells->get_Count(), 1);
        }
    }
    // A skipped reset changes nothing.
    BattleUnit* kept = Unit(true, {0, 0}, 10);
    GiveEffect(kept, 702, cv::New<StatModifierComponent>(false, false, true, 1.0f));
    kept->ResetForReentry(true);
    EXPECT_EQ(kept->effects->get_Count(), 1);
}

// Each step removes the reason for the previous refusal or adds a new one, so the result codes
// show which check wins when several would apply. Moving a step changes what the later ones see.
TEST_F(UnitOperationsTest, SkillUsabilityIsCheckedInItsOrder)
{
    BattleUnit* caster = Unit(true, {0, 0}, 50);
    // Taken now because making the opponent on the next line overwrites model.
    TestUnitController* own = model;
    BattleUnit* opponent = Unit(false, {1, 0}, 50);
    auto* record = cv::New<SkillRecord>();
    record->id = 910001;
    record->activeFlag = 1;
    record->costBase = 20;
    record->targetRule = RowText(&MasterTexts::kRuleFoeNear);
    record->areaCode = 1;
    own->skill = record;
    EXPECT_EQ(caster->skills.GetSkillUsability(), 4) << "no slot, no skill object either";
    caster->CurrentSlot = 0;
    // The slot is chosen but no skill object exists yet, so codes 2 and 6 both fit; 2 has to win,
    // and 6 appears once the countdown is 0.
    own->countdown = 2;
    EXPECT_EQ(caster->skills.GetSkillUsability(), 2) << "counting down, before the skill object";
    own->countdown = 0;
    EXPECT_EQ(caster->skills.GetSkillUsability(), 6);
    ActiveSkillFactory::CreateForUnit(record, caster);
    EXPECT_EQ(caster->skills.GetSkillUsability(), 0) << "an enemy-driven unit pays no skill points";
    StatusApplier::ApplyStatus9(700, 0, caster, nullptr, 2);
    EXPECT_EQ(caster->skills.GetSkillUsability(), 5);
    // The status has to go before the cost checks, which expect codes 1 and 0 rather than its 5.
    StatusApplier::ResetStatus(caster);
    record->kindKey = cv::Str("skill_hp_cost");
    // The cost base is 20: with 19 hit points the skill is refused, with exactly 20 it is usable,
    // so a unit may spend its last points.
    own->hp = 19;
    EXPECT_EQ(caster->skills.GetSkillUsability(), 1) << "too few hit points";
    own->hp = 20;
    EXPECT_EQ(caster->skills.GetSkillUsability(), 0);
    // A limited-use record: refused on a plain damage skill, usable on a limited-use skill while
    // it has uses left (OnUsed counts them; the factory keeps the skill a scene builder set).
    record->kindKey = cv::Str("skill_limited");
    EXPECT_EQ(caster->skills.GetSkillUsability(), 5) << "not of the limited-use class";
    caster->ActiveSkill = nullptr;
    auto* limited = cv::New<LimitedUseSkill>(2);
    caster->ActiveSkill = limited;
    EXPECT_EQ(ActiveSkillFactory::CreateForUnit(record, caster), limited);
    // The check comes before the use is counted. With a limit of 2 it passes after 0 and after 1
    // counted uses, and the call after the loop, with 2 counted, is refused.
    for (int32_t use = 0; use < 2; ++use)
    {
        EXPECT_EQ(caster->skills.GetSkillUsability(), 0) << "use " << use;
        limited->OnUsed(nullptr);
    }
    EXPECT_EQ(caster->skills.GetSkillUsability(), 5) << "its two uses spent";
    EXPECT_EQ(cv::New<LimitedUseSkill>()->UseLimit, 0);
    // The caster still holds the spent limited-use skill, which would go on giving 5 under the
    // previous kind and hide the target check that follows.
    record->kindKey = cv::Str();
    // The only opponent marked: the nearest rule lists it, but it counts for nothing.
    auto* mark = cv::New<UnitEffect>(800001, 0, nullptr, nullptr, nullptr, 3, 0.0f);
    mark->Attach(opponent, cv::New<CountMark>());
    opponent->AddEffect(mark);
    EXPECT_EQ(caster->skills.GetSkillUsability(), 3) << "no target";
    mark->Detach(opponent);
    opponent->effects->Clear();
    BattleUnitList::get_Instance()->PlayerUnits->Remove(opponent);
    BattleUnitList::get_Instance()->PlayerUnits->Add(Unit(false, {0, 0}, 10));
    record->targetRule = RowText(&MasterTexts::kRuleFoeNear);
    StatusApplier::ApplyStatus1(701, 0, caster, nullptr, 2);
    EXPECT_EQ(caster->skills.GetSkillUsability(), 5) << "side-swapped";
}

TEST_F(UnitOperationsTest, EvasionAndReach)
{
    BattleUnit* unit = Unit(true, {4, 4}, 10);
    TestUnitController* own = model;
    BattleUnit* other = Unit(false, {4, 5}, 10);
    (*own->bonuses->values)[BattleUnit::kEvasionEntry] = 100.5f;
    // The entry of 100.5 makes the roll certain, so the test does not depend on chance. The next
    // call passes true with the same entry and must still fail, which shows that the flag
    // suppresses the roll itself.
    EXPECT_TRUE(unit->stats.RollEvasion(false)) << "100 % evades";
    EXPECT_FALSE(unit->stats.RollEvasion(true)) << "no roll";
    (*own->bonuses->values)[BattleUnit::kEvasionEntry] = 0;
    EXPECT_FALSE(unit->stats.RollEvasion(false));
    // The hit check adds the calculator's roll for a record with an accuracy; a lower miss bound
    // of 250 makes that roll certain.
    ModelTable::get_Instance()->SetValue(cv::Str("check_chance_min"), cv::Str("250").Get());
    auto* attack = cv::New<AttackInfo>();
    attack->Kind = 1;
    auto* defence = cv::New<DefenseInfo>();
    // CheckHit gives 0 for a hit and 1 for a miss. The evasion entry is 0 by now, so the miss
    // expected further down, once the accuracy is set, comes from the calculator's roll and not
    // from the unit's.
    EXPECT_EQ(BattleHitCalculator::CheckHit(unit, attack, defence), 0) << "no accuracy: the unit's roll alone";
    attack->Accuracy = 10;
    EXPECT_EQ(BattleHitCalculator::CheckHit(unit, attack, defence), 1);
    attack->Kind = 2;
    EXPECT_EQ(BattleHitCalculator::CheckHit(unit, attack, defence), 0) << "kind 2 is never evaded";
    unit->EvadeAllSource = other;
    EXPECT_TRUE(unit->stats.RollEvasion(true)) << "the evade-all source wins over everything";
    // The evade-all source is still set from the step before, so this shows that having no hit
    // points is checked ahead of it.
    own->hp = 0;
    EXPECT_FALSE(unit->stats.RollEvasion(false)) << "out of play";

    // Area 2 is the cross around the unit's own cell.
    unit->AreaCode = 2;
    EXPECT_TRUE(unit->IsInReach(other));
    other->set_CellRaw({5, 5});
    EXPECT_FALSE(unit->IsInReach(other)) << "a diagonal cell";
    unit->AreaCode = 9;
    EXPECT_TRUE(unit->IsInReach(other)) << "pattern 9 reaches the diagonals";
}

TEST_F(UnitOperationsTest, TargetCycleTurnEndAndPairs)
{
    BattleUnit* unit = Unit(false, {0, 0}, 10);
    BattleUnit* a = Unit(true, {1, 0}, 10);
    BattleUnit* b = Unit(true, {2, 0}, 10);
    BattleUnit* c = Unit(true, {3, 0}, 10);
    EXPECT_EQ(unit->NextTargetCandidate(), nullptr);
    unit->AddTargetCandidate(a);
    unit->set_Partner(a);
    EXPECT_EQ(unit->NextTargetCandidate(), a) << "one candidate: itself";
    unit->AddTargetCandidate(b);
    unit->AddTargetCandidate(c);
    // The search goes to the candidate after the partner and wraps from the last to the first. A
    // partner that is missing from the list, whether null or the unit itself, gives b and not a:
    // the same answer as if the first candidate were the partner.
    const std::pair<BattleUnit*, BattleUnit*> steps[] = {{a, b}, {b, c}, {c, a}, {nullptr, b}, {unit, b}};
    for (auto [partner, next] : steps)
    {
        unit->set_Partner(partner);
        EXPECT_EQ(unit->NextTargetCandidate(), next);
    }
    unit->ClearTargetCandidates();
    EXPECT_EQ(unit->NextTargetCandidate(), nullptr);

    // The countdown goes down at a turn end of mode 0 only, and not while it is kept.
    TestUnitController* own = cv::As<TestUnitController>(unit->get_Controller()->CvObject());
    int32_t calls = 0;
    unit->TurnCallback = cv::Delegate<void()>::FromLambda([&calls] { ++calls; });
    std::vector<int32_t> modes;
    unit->ModeListener = BattleUnit::ModeHandler::FromLambda([&modes](BattleUnit*, int32_t mode) { modes.push_back(mode); });
    // Each row starts from a countdown of 3: mode 0 lowers it to 2, mode 1 leaves it, and the keep
    // flag holds it at 3 even in mode 0.
    const struct
    {
        int32_t mode;
        bool keep;
        int32_t after;
    } ends[] = {{0, false, 2}, {1, false, 3}, {0, true, 3}};
    for (const auto& e : ends)
    {
        own->countdown = 3;
        // Set again in each pass, like the countdown and the ready flag, so that no row passes on
        // what an earlier one left behind.
        unit->PendingCount = 4;
        unit->SetTurnMode(e.mode);
        unit->KeepCountdown = e.keep;
        unit->Ready = false;
        EXPECT_TRUE(unit->EndTurnReady());
        EXPECT_TRUE(unit->Ready);
        EXPECT_EQ(own->countdown, e.after) << e.mode << e.keep;
        EXPECT_EQ(unit->PendingCount, 0);
    }
    // The callback was set once and ran in all three passes, so a turn end neither clears it nor
    // makes it depend on the mode or the keep flag.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(modes, (std::vector<int32_t>{0, 1, 0}));

    // Mode 0 raises event 6, modes 1 and 2 event 7, others nothing.
    int32_t six = 0, seven = 0;
    unit->AddKind6Handler(BattleUnit::UnitPairHandler::FromLambda([&six](BattleUnit*, BattleUnit*) { ++six; }));
    unit->AddKind7Handler(BattleUnit::UnitPairHandler::FromLambda([&seven](BattleUnit*, BattleUnit*) { ++seven; }));
    for (int32_t mode : {0, 1, 2, 3})
    {
        unit->SetTurnMode(mode);
        unit->RaiseTurnEvent(unit, a);
    }
    EXPECT_EQ(six, 1);
    EXPECT_EQ(seven, 2);
    BattleUnit* paired = nullptr;
    // Called with no listener set yet: the notification has to pass quietly. Only the second call,
    // made after the listener is in place, is seen.
    unit->NotifyPair(a);
    unit->PairListener = BattleUnit::UnitPairHandler::FromLambda([&paired](BattleUnit*, BattleUnit* o) { paired = o; });
    unit->NotifyPair(b);
    EXPECT_EQ(paired, b);

    // Barriers: merged by id, removed on request.
    auto* first = cv::New<Barrier>(3, 10.0f);
    unit->SetBarrier(first, true);
    unit->SetBarrier(cv::New<Barrier>(3, 25.0f), true);
    ASSERT_EQ(unit->Barriers->get_Count(), 1);
    // The first barrier object stays in the list and its remaining value goes from 10 to 25; the
    // two amounts are not added up to 35.
    EXPECT_EQ(first->Remaining, 25.0f);
    // The lookup goes by id: a fresh barrier with id 3 and nothing remaining still finds the
    // stored one.
    EXPECT_EQ(unit->FindBarrier(cv::New<Barrier>(3, 0.0f)), first);
    unit->SetBarrier(first, false);
    EXPECT_EQ(unit->Barriers->get_Count(), 0);
}

TEST_F(UnitOperationsTest, TheConditionValueBandsAndItsPenaltyAppliedOnce)
{
    CharacterUnitModel* character = CharacterUnitModel::Create(0, 100002, 0, 0, 5, 0);
    auto* unit = cv::New<BattleUnit>();
    unit->SetController(character);
    // The values sit at the edges on purpose: 100 still belongs to the lowest band and 201 already
    // to the highest, with 150 between them. Both ends of the range, 0 and 1000, fall in the outer
    // bands.
    const std::pair<int32_t, float> bands[] = {{150, 0.5f}, {100, 0.99f}, {201, 0.0f}, {1000, 0.0f}, {0, 0.99f}};
    for (auto [condition, ratio] : bands)
    {
        character->data->condition = condition;
        EXPECT_EQ(unit->stats.GetConditionValue(), condition);
        EXPECT_FLOAT_EQ(unit->stats.GetThresholdRatio(), ratio) << condition;
    }
    character->data->condition = 300;
    // Matches the band of 300, so the drop to 150 counts as a change of band from 0 to 0.5 and
    // applies the penalty.
    unit->CachedRatio = 0;
    const int32_t total = character->GetParam1Total();
    // Half of a total of 1 would be cut to 0 and look like no penalty at all; from 2 upwards the
    // expected adjustment is at least one point.
    ASSERT_GT(total, 1);
    unit->stats.ChangeConditionValue(-150);
    EXPECT_EQ(character->data->condition, 150);
    EXPECT_FLOAT_EQ(unit->CachedRatio, 0.5f);
    // The total was read before the change, so the expected value rests on the unpenalised figure.
    // A total of 101 gives -50.5, cut to -50.
    EXPECT_EQ(character->battleAdjust1, TruncToInt32(-0.5f * float(total)));
    const int32_t adjusted = character->battleAdjust1;
    // From 150 to 130 the ratio stays 0.5. If the penalty were applied per change instead of per
    // band, it would pile up with each small loss.
    unit->stats.ChangeConditionValue(-20);
    EXPECT_EQ(character->battleAdjust1, adjusted) << "the same band applies nothing again";
    // 130 minus 500 would be -370; the stored value stops at 0.
    unit->stats.ChangeConditionValue(-500);
    EXPECT_EQ(character->data->condition, 0) << "never below 0";
}
}  // namespace
