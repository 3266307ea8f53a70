// The option statuses and the guardian effect on the headless battle of the unit action machine.
//
// The fifteen option-status factories each build, for a character holder, the passive effect of
// their row: its mode, the holder's attached effect, one turn-close trigger with the row's gate
// (chance, every 3rd, half SP, once) and one marking action carrying the row's inner action and
// entry trigger. A marked entry used before the turn ends applies the inner action (no entry
// trigger), fires the entry trigger at once, or attaches the trigger to the holder until its turn
// ends; unmarked entries are untouched. The guardian effect builds itself (mode 4, its gate at the
// record's first value, the modifier at the slot skill's second value) and renews its modifier on
// a second grant.
//
// The seeded battle: three option statuses (the allies' recovery without an entry trigger, the
// area strike fired at once on every 3rd turn, the attack power raise on the attacker attached
// until the turn ends) and the guardian effect, on four commanded units that walk onto their marked
// entries, over three cycles; the turn order, the marks with their kinds, the plays, strikes,
// recoveries and effects match the table below, and a second process with the same seed writes it
// again. The same battle once more with the repeat strike on the first enemy (its partner the first
// ally: one queued strike at each of its turn ends) and a two-turn damage conversion on the first
// ally (its hits become 0 and heal 10 % of its maximum HP, and it loses its turns while converting),
// hits passing the damage-taken hooks: its own table, which a second process writes again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Battle/Flow/RouteSearch.h"
#include "Game/Battle/Passive/GuardianEffect.h"
#include "Game/Battle/Passive/ObjectActions.h"
#include "Game/Battle/Passive/OptionStatuses.h"
#include "Game/Battle/Passive/SkillEffect.h"
#include "Game/Battle/Passive/SkillTriggers.h"
#include "Game/Battle/Passive/StatusActions.h"
#include "Game/Battle/Passive/StrikeActions.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Battle/Units/DamageConversionComponent.h"
#include "Game/Battle/Units/RepeatStrikeSkill.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Common/Tests/MasterTableChecks.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/EngineTests/Tests/BattleTurnStage.h"
#include "Game/Common/Tests/ChildTestRun.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Units/EnemyUnitModel.h"

namespace OptionStatusBattleTests
{
using namespace Game;
using BattleTests::BattleTurnStage;

constexpr const char* kOptionBattleChild = "VEXRA_OPTION_BATTLE_SEED";
constexpr uint32_t kBattleSeed = 168;
constexpr int32_t kCycles = 3;
extern const char* const kOptionTable;
constexpr const char* kRepeatBattleChild = "VEXRA_REPEAT_BATTLE_SEED";
extern const char* const kRepeatTable;

// A passive record: its id, values 1 and 2 at any level and its area code.
SkillRecord* StatusRecord(int32_t id, float value1, float value2, int32_t area = 2)
{
    auto* record = cv::New<SkillRecord>();
    record->id = id;
    record->logicKey = cv::Str("option_status_test");
    record->assetName = cv::Str("option_asset");
    record->mainBase = value1;
    record->subBase = value2;
    record->areaCode = area;
    return record;
}
SkillRecord* ActiveRecord(int32_t id, const char* classKey, const char* rule, int32_t area, float turns, float amount)
{
    auto* record = cv::New<SkillRecord>();
    record->id = id;
    record->logicKey = cv::Str(classKey);
    record->targetRule = cv::Str(rule);
    record->areaCode = area;
    record->activeFlag = 1;
    record->mainBase = turns;
    record->subBase = amount;
    return record;
}

// A plain damage skill on the nearest opponent, of area 2.
SkillRecord* Strike(int32_t id) { return ActiveRecord(id, "chara_logic_00", "target_foe_near", 2, 0, 0); }

class OptionStatusBattleTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        m_Prefs.Create("option-status-battle");
        m_Prefs.NewStart();
        previousFinder = RouteSearch::GetPathFinder();
        BattleUnitList::get_Instance()->Clear();
        ActionSequencer::get_Instance()->Clear();
    }
    void TearDown() override
    {
        for (uint32_t handle : kept)
            cv::FreeHandle(handle);
        kept.clear();
        RandomUtil::SetSource(nullptr);
        RouteSearch::SetPathFinder(previousFinder);
        BattleUnitList::get_Instance()->Clear();
        ActionSequencer::get_Instance()->Clear();
        m_Prefs.Remove();
        BindingsTest::TearDown();
    }

    // A stage of its own with two allies and one enemy side by side (no battle runs).
    void SmallField(std::string* table, GridRouteFinder* grid)
    {
        stage = BattleTurnStage::Make(table, grid);
        kept.push_back(cv::NewStrongHandle(stage));
        stage->optionPlay = true;
        holder = stage->AddCharacter(100002, "Ally1", {2, 2}, Strike(990001));
        ally = stage->AddCharacter(100003, "Ally2", {1, 2}, Strike(990002));
        foe = stage->AddEnemy(420513, "Enemy1", {3, 2});
        for (BattleUnit* unit : {holder, ally, foe})
            kept.push_back(cv::NewStrongHandle(unit));
        stage->BuildActionEntries(holder, true);
    }
    // The command a commanded unit gets while its turn waits for one: its first marked entry,
    // else its first strike entry, else its own cell.
    void Command()
    {
        UnitActionMachine* machine = stage->machine;
        BattleUnit* unit = stage->turnUnit;
        if (unit == nullptr || !machine->IsDeciding() || !stage->commanded->Contains(unit))
            return;
        CellAction* chosen = nullptr;
        for (CellAction* entry : *unit->Actions)
            if (chosen == nullptr && entry->kind >= 11 && entry->kind <= 30)
                chosen = entry;
        for (CellAction* entry : *unit->Actions)
            if (chosen == nullptr && entry->kind == CellAction::kStrike && entry->units->get_Count() > 0)
                chosen = entry;
        if (chosen == nullptr)
            chosen = unit->FindTargetEntry(unit->get_Cell());
        ASSERT_NE(chosen, nullptr) << BattleTurnStage::Name(unit);
        stage->Line("  command " + BattleTurnStage::Name(unit) + " to " + BattleTurnStage::CellText(chosen->cell) +
                    " kind " + std::to_string(chosen->kind));
        machine->CommandUnit(unit, chosen->FirstUnit(), chosen);
        stage->commanded->Remove(unit);
    }

    // The seeded battle; with `repeatAndConversion` the second ally also carries the repeat strike
    // (cast before the battle, on the enemy beside the field's block as its partner) and the first
    // ally a two-turn damage conversion, and hits pass the damage-taken hooks.
    std::string Fight(uint32_t seed, bool repeatAndConversion = false)
    {
        GameTests::SeededSource source{seed};
        RandomUtil::SetSource(&source);
        std::string table;
        GridRouteFinder grid(BattleTurnStage::kSize, BattleTurnStage::kSize);
        grid.Block({3, 3});
        RouteSearch::SetPathFinder(&grid);
        BattleTurnStage* const held = BattleTurnStage::Make(&table, &grid);
        stage = held;
        held->optionPlay = true;
        BattleUnit* const first =
            stage->AddCharacter(100002, "Ally1", {3, 4}, Strike(990001));
        BattleUnit* const second =
            stage->AddCharacter(100003, "Ally2", {0, 2}, Strike(990002));
        BattleUnit* const third =
            stage->AddCharacter(100004, "Ally3", {5, 5}, Strike(990003));
        stage->AddEnemy(420513, "Enemy1", {2, 5});
        BattleUnit* const striker = stage->AddEnemy(420514, "Enemy2", {4, 5});
        stage->AddEnemy(420515, "Enemy3", {3, 6});

        SkillRegistry* registry = SkillRegistry::get_Instance();
        const auto status = [&](int32_t number, BattleUnit* unit, SkillRecord* record) {
            PassiveSkillEffect* effect = registry->BuildOptionStatus(number, record, held, unit, 1, 0);
            unit->triggers->Add(effect);
            held->Line("status " + std::to_string(number) + " of " + BattleTurnStage::Name(unit) + " mode " +
                       std::to_string(effect->OptionMode));
        };
        status(95, second, StatusRecord(9501, 15, 5));
        status(99, third, StatusRecord(9901, 0, 10, 2));
        status(96, striker, StatusRecord(9601, 10, 0));
        auto* guard = cv::New<GuardianEffect>(first, StatusRecord(9110, 100, 0), 1, 0, held, false);
        first->triggers->Add(guard);
        held->Line("guardian of " + BattleTurnStage::Name(first) + " mode " + std::to_string(guard->OptionMode) +
                   " amount " + std::to_string(guard->Penetration->Amount));
        if (repeatAndConversion)
        {
            held->takesDamageHooks = true;
            BattleUnit* bearer = BattleUnitList::get_Instance()->GetEngagedEnemyAt(0);
            bearer->Partner = first;
            auto* repeat = cv::New<RepeatStrikeSkill>();
            repeat->Prepare(ActiveRecord(9370, "chara_logic_37", "target_self", 2, 20, 7), bearer);
            repeat->Execute(1, 1, bearer->get_Cell(), bearer, first, nullptr, held, false);
            held->Line("repeat strike of " + BattleTurnStage::Name(bearer) + " on " + BattleTurnStage::Name(first));
            auto* conversion = cv::New<Passive::DamageConversionAction>(first, 0, 10);
            conversion->Id = 7701;
            conversion->Turns = 2;
            conversion->Apply(first);
            held->Line("conversion on " + BattleTurnStage::Name(first));
        }

        ActionSequencer* sequencer = ActionSequencer::get_Instance();
        sequencer->Begin(0, stage, true);
        for (int32_t frame = 0; frame < 20000 && sequencer->CycleNumber < kCycles; ++frame)
        {
            for (BattleUnit* unit : {first, second, third, striker})
                if (unit->GetHp() > 0 && stage->turnUnit != unit && !held->commanded->Contains(unit))
                    held->commanded->Add(unit);
            sequencer->Update();
            stage->Frame();
            Command();
        }
        for (BattleUnit* unit : {first, second, third, striker})
            unit->skills.ReleaseSkills();
        RandomUtil::SetSource(nullptr);
        RouteSearch::SetPathFinder(previousFinder);
        return table;
    }

    // The seeded battle of this test: in the child run (the variable set) it prints its table and
    // stops; here its table must be the expected one, and a child run with the same seed must
    // print it again.
    void FightHereAndInAChild(const char* test, const char* variable, bool repeatAndConversion, const char* expected)
    {
        if (const char* seed = std::getenv(variable); seed != nullptr)
        {
            const std::string table = Fight(uint32_t(std::atoi(seed)), repeatAndConversion);
            std::cout << "<<<" << table << ">>>" << std::endl;
            return;
        }
        const std::string table = Fight(kBattleSeed, repeatAndConversion);
        EXPECT_EQ(table, expected);
        EXPECT_EQ(GameEngineTests::RunChildTest(std::string("OptionStatusBattleTest.") + test, variable,
                                                std::to_string(kBattleSeed)),
                  table);
    }

    GamePrefsFolder m_Prefs;
    IRouteFinder* previousFinder = nullptr;
    BattleTurnStage* stage = nullptr;
    BattleUnit* holder = nullptr;
    BattleUnit* ally = nullptr;
    BattleUnit* foe = nullptr;
    // The collector does not scan the fixture: the small field's stage and units are held here.
    std::vector<uint32_t> kept;
};

// The names of the classes the rows build.
std::string ClassName(System::Object* object)
{
    return object == nullptr ? "none" : std::string(object->GetClass()->name);
}

TEST_F(OptionStatusBattleTest, EachFactoryBuildsItsRowsStatusForTheHolder)
{
    std::string table;
    GridRouteFinder grid(BattleTurnStage::kSize, BattleTurnStage::kSize);
    SmallField(&table, &grid);
    struct Row
    {
        int32_t number;
        int32_t mode;
        const char* gate;
        int32_t chance;
        const char* inner;
        const char* trigger;
    };
    // Values 30 and 7: a chance of Value1 is 30.
    const Row rows[] = {
        {95, 3, "TriggerGate", 100, "AlliesRecordAction", "none"},
        {96, 1, "TriggerGate", 100, "StatEntryAction", "AttackTrigger"},
        {97, 4, "TriggerGate", 100, "CriticalRateAction", "AttackTrigger"},
        {98, 4, "TriggerGate", 30, "Status10Action", "AttackTrigger"},
        {99, 4, "EveryNthGate", 0, "StrikeAction", "ActionEntryTrigger"},
        {100, 4, "TriggerGate", 100, "OpponentsAction", "AttackTrigger"},
        {101, 4, "TriggerGate", 30, "NoticeAction", "ActionEntryTrigger"},
        {102, 4, "TriggerGate", 30, "TurnEndStrikeAction", "HitDealtTrigger"},
        {104, 4, "TriggerGate", 100, "StatEntryAction", "ActionEntryTrigger"},
        {105, 3, "OnceGate", 0, "CompositeAction", "ActionEntryTrigger"},
        {106, 4, "TriggerGate", 30, "CompositeAction", "AttackTrigger"},
        {107, 4, "TriggerGate", 100, "StatEntryAction", "AttackTrigger"},
        {108, 2, "TriggerGate", 30, "MultiComponentAction", "ActionEntryTrigger"},
        {109, 4, "TriggerGate", 30, "PenetrationAction", "ActionEntryTrigger"},
        {111, 4, "TriggerGate", 30, "ParticleAction", "BeforeHitTrigger"},
    };
    SkillRegistry* registry = SkillRegistry::get_Instance();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.number);
        ASSERT_TRUE(SkillRegistry::IsOptionStatusFactory(row.number));
        PassiveSkillEffect* effect = registry->BuildOptionStatus(row.number, StatusRecord(9000 + row.number, 30, 7),
                                                                 stage, holder, 1, 2);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->OptionMode, row.mode);
        EXPECT_EQ(holder->AttachedSkillEffect, effect);
        EXPECT_EQ(effect->factory, row.number);
        EXPECT_EQ(effect->Presentation, nullptr) << "an option status presents nothing itself";
        ASSERT_EQ(effect->TriggerCount(), 1);
        auto* turn = cv::As<TurnEndTrigger>(effect->GetTrigger(0));
        ASSERT_NE(turn, nullptr);
        EXPECT_EQ(turn->Holder, holder) << "attached to the holder";
        EXPECT_EQ(ClassName(turn->Gate), row.gate);
        if (row.chance > 0)
        {
            EXPECT_EQ(turn->Gate->ChancePercent, row.chance);
        }
        EXPECT_EQ(turn->Predicate != nullptr, row.number == 104) << "only the guarded form has a turn predicate";
        ASSERT_EQ(effect->Actions->get_Count(), 1);
        auto* spawn = cv::As<Passive::SpawnObjectsAction>((*effect->Actions)[0]);
        ASSERT_NE(spawn, nullptr);
        EXPECT_EQ(ClassName(spawn->Inner), row.inner);
        EXPECT_EQ(ClassName(spawn->EntryTrigger), row.trigger);
        holder->ReleaseTurnHandlers();
    }
    EXPECT_EQ(registry->BuildOptionStatus(103, StatusRecord(9103, 1, 1), stage, holder, 1, 0), nullptr);
    EXPECT_EQ(registry->BuildOptionStatus(110, StatusRecord(9110, 1, 1), stage, holder, 1, 0), nullptr);
    // Without a holder or a presenter the registry's factory builds the plain effect.
    SkillRecord* keyed = StatusRecord(9095, 1, 1);
    keyed->logicKey = cv::Str("effect_logic_096");
    SkillEffect* plain = registry->CreateEffect(keyed, holder, 1, 0, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(cv::As<PassiveSkillEffect>(static_cast<System::Object*>(plain)), nullptr);
    SkillEffect* built = registry->CreateEffect(keyed, holder, 1, 0, stage);
    ASSERT_NE(cv::As<PassiveSkillEffect>(static_cast<System::Object*>(built)), nullptr);
    EXPECT_EQ(built->factory, 95) << "the 96th key names factory 95";
    holder->ReleaseTurnHandlers();
}

// The three paths of a used marked entry, the untouched unmarked entries, and the turn's end.
TEST_F(OptionStatusBattleTest, AMarkedEntryUsedBeforeTheTurnEndsRunsItsPathAndUnmarkedEntriesAreUntouched)
{
    std::string table;
    GridRouteFinder grid(BattleTurnStage::kSize, BattleTurnStage::kSize);
    SmallField(&table, &grid);
    SkillRegistry* registry = SkillRegistry::get_Instance();
    const auto marked = [&](int32_t number, SkillRecord* record) {
        stage->BuildActionEntries(holder, true);
        stage->drawnMarks->Clear();
        registry->BuildOptionStatus(number, record, stage, holder, 1, 0);
        holder->RaiseKind3(true);
        cv::List<CellAction*>* found = cv::New<cv::List<CellAction*>>();
        for (CellAction* entry : *holder->Actions)
            if (entry->kind >= 11 && entry->kind <= 30)
                found->Add(entry);
        return found;
    };

    // No entry trigger: the allies' recovery on the holder when a free entry is used, every use.
    holder->ChangeHpAndRefresh(false, -100.0f);
    ally->ChangeHpAndRefresh(false, -100.0f);
    const int32_t holderHp = holder->GetHp(), allyHp = ally->GetHp(), foeHp = foe->GetHp();
    cv::List<CellAction*>* free = marked(95, StatusRecord(9501, 15, 0));
    ASSERT_GT(free->get_Count(), 1);
    int32_t unmarked = 0;
    for (CellAction* entry : *holder->Actions)
        if (entry->kind < 11)
        {
            ++unmarked;
            EXPECT_EQ(entry->kind, CellAction::kStrike) << "only the strike entries stay as they were";
            EXPECT_EQ(entry->attached, nullptr);
        }
    EXPECT_GT(unmarked, 0);
    (*free)[0]->Consume();
    EXPECT_EQ(holder->GetHp(), holderHp + 15);
    EXPECT_EQ(ally->GetHp(), allyHp + 15);
    EXPECT_EQ(foe->GetHp(), foeHp) << "the opponents recover nothing";
    holder->EndTurn();
    (*free)[1]->Consume();
    EXPECT_EQ(holder->GetHp(), holderHp + 15) << "after the turn's end the entry does nothing";
    holder->ReleaseTurnHandlers();

    // An entry trigger fired at once: the entry's callback plays the skill on the holder and applies
    // the inner action; here it pays the skill points first (and the guarded form asks for half SP).
    holder->Controller->SetSp(holder->MaxSp);
    table.clear();
    cv::List<CellAction*>* occupied = marked(104, StatusRecord(9104, 4, 10));
    ASSERT_EQ(occupied->get_Count(), 1);
    EXPECT_EQ((*occupied)[0]->FirstUnit(), foe);
    const int32_t sp = holder->GetSp();
    (*occupied)[0]->Consume();
    EXPECT_EQ(holder->GetSp(), sp - 4);
    EXPECT_NE(table.find("passive 9104 of Ally1 on Ally1"), std::string::npos) << table;
    EXPECT_NE(table.find("effect 9104 on Ally1"), std::string::npos) << table;
    holder->EndTurn();
    holder->ReleaseTurnHandlers();
    holder->Controller->SetSp(holder->MaxSp / 2 - 1);
    EXPECT_EQ(marked(104, StatusRecord(9104, 4, 10))->get_Count(), 0) << "below half SP nothing is marked";
    holder->ReleaseTurnHandlers();

    // A trigger attached until the turn ends: the holder's attack on the foe puts status 10 on it.
    table.clear();
    cv::List<CellAction*>* strike = marked(98, StatusRecord(9801, 100, 2));
    ASSERT_EQ(strike->get_Count(), 1);
    holder->RaiseTurnEvent(holder, foe);
    EXPECT_EQ(table.find("passive 9801"), std::string::npos) << "nothing before the entry is used";
    (*strike)[0]->Consume();
    holder->RaiseTurnEvent(holder, foe);
    EXPECT_NE(table.find("passive 9801 of Ally1 on Enemy1"), std::string::npos) << table;
    holder->EndTurn();
    const std::string before = table;
    holder->RaiseTurnEvent(holder, foe);
    EXPECT_EQ(table, before) << "the turn's end detached the trigger";
    holder->ReleaseTurnHandlers();
}

// The providers and predicates where the rows are particular: no entries while the holder's turn
// mode is above 0, the later of two equally near free entries, the crowded entries' kept units, the
// paid hit points' floor of 1 and the half-SP turn predicate's boundary.
TEST_F(OptionStatusBattleTest, TheProvidersAndPredicatesKeepTheirEdges)
{
    std::string table;
    GridRouteFinder grid(BattleTurnStage::kSize, BattleTurnStage::kSize);
    SmallField(&table, &grid);
    auto* capture = cv::New<Passive::OptionCapture>();
    kept.push_back(cv::NewStrongHandle(capture));
    capture->Holder = holder;
    capture->Presenter = stage;
    capture->Record = StatusRecord(312009, 1, 5);
    capture->Registry = SkillRegistry::get_Instance();
    capture->Value1 = 1;
    capture->Value2 = 5;

    // Turn mode above 0: no entries (an empty list) and the entry predicate refuses; at 0 it admits
    // and, for this record, raises the unit's skill signal first.
    int32_t signals = 0;
    holder->AddKind25Handler(BattleUnit::UnitHandler::FromLambda([&signals](BattleUnit*) { ++signals; }));
    holder->TurnMode = 1;
    cv::List<CellAction*>* none = capture->RandomOccupiedWhenReady();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->get_Count(), 0);
    EXPECT_FALSE(capture->ReadyUnit(holder));
    EXPECT_EQ(signals, 0);
    holder->TurnMode = 0;
    EXPECT_EQ(capture->RandomOccupiedWhenReady()->get_Count(), 1);
    EXPECT_TRUE(capture->ReadyUnit(holder));
    EXPECT_EQ(signals, 1);

    // No occupied entry: of two free entries as far from the first opponent, the later.
    auto* entries = cv::New<cv::List<CellAction*>>();
    entries->Add(CellAction::Make({3, 1}, CellAction::kNear));
    entries->Add(CellAction::Make({3, 3}, CellAction::kReachable));
    entries->Add(CellAction::Make({0, 0}, CellAction::kNear));
    holder->Actions = entries;
    cv::List<CellAction*>* nearest = capture->NearestFreeEntry();
    ASSERT_EQ(nearest->get_Count(), 1);
    EXPECT_EQ((*nearest)[0], (*entries)[1]);

    // Crowded entries: one unmarked opponent in the area is kept in the entry's list, but the entry
    // needs two to be listed (no list at all when none is).
    holder->AreaCode = 2;
    CellAction* crowded = CellAction::Make({3, 1}, CellAction::kStrike);
    entries->Clear();
    entries->Add(crowded);
    EXPECT_EQ(capture->CrowdedEntries(), nullptr);
    EXPECT_EQ(crowded->units->get_Count(), 1);
    BattleUnit* second = stage->AddEnemy(420514, "Enemy2", {4, 1});
    kept.push_back(cv::NewStrongHandle(second));
    crowded->units->Clear();
    cv::List<CellAction*>* listed = capture->CrowdedEntries();
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->get_Count(), 1);
    EXPECT_EQ(crowded->units->get_Count(), 2);

    // The attack that pays hit points pays at least 1 (here 0 % of them).
    capture->Inner = cv::New<Passive::CriticalRateAction>(holder, 0, true, 0, false);
    capture->Value1 = 0;
    const int32_t hp = holder->GetHp();
    capture->AttackPayingHp(TriggerKind::Attack, holder, foe);
    EXPECT_EQ(holder->GetHp(), hp - 1);
    EXPECT_EQ(cv::As<Passive::CriticalRateAction>(capture->Inner)->Amount, 5);

    // Half of the skill points passes the turn predicate, one point less does not.
    const int32_t maxSp = holder->GetController()->GetMaxSp();
    ASSERT_GT(maxSp, 1);
    holder->Controller->SetSp((maxSp + 1) / 2);
    EXPECT_TRUE(Passive::OptionCapture::HalfSp(holder));
    holder->Controller->SetSp((maxSp + 1) / 2 - 1);
    EXPECT_FALSE(Passive::OptionCapture::HalfSp(holder));
}

// The every-3rd and once forms count the holder's turns from its last reset (its entry 1).
TEST_F(OptionStatusBattleTest, TheEveryThirdAndOnceFormsStartAgainOnTheHoldersReset)
{
    std::string table;
    GridRouteFinder grid(BattleTurnStage::kSize, BattleTurnStage::kSize);
    SmallField(&table, &grid);
    SkillRegistry* registry = SkillRegistry::get_Instance();
    // The marks of each turn close: the entries are built afresh first.
    const auto turns = [&](int32_t count) {
        std::string marks;
        for (int32_t i = 0; i < count; ++i)
        {
            stage->BuildActionEntries(holder, true);
            holder->RaiseKind3(true);
            int32_t marked = 0;
            for (CellAction* entry : *holder->Actions)
                marked += entry->kind >= 11 && entry->kind <= 30 ? 1 : 0;
            marks += std::to_string(marked);
        }
        return marks;
    };
    registry->BuildOptionStatus(99, StatusRecord(9901, 0, 10), stage, holder, 1, 0);
    EXPECT_EQ(turns(4), "0010");
    holder->Raise<1>(holder);
    EXPECT_EQ(turns(3), "001") << "the count starts again after a reset";
    holder->ReleaseTurnHandlers();

    registry->BuildOptionStatus(105, StatusRecord(9105, 2, 10), stage, holder, 1, 0);
    EXPECT_EQ(turns(3), "100");
    holder->Raise<1>(holder);
    EXPECT_EQ(turns(2), "10") << "a reset arms it again";
    holder->ReleaseTurnHandlers();
    EXPECT_EQ(turns(1), "0") << "a released status marks nothing";
}

TEST_F(OptionStatusBattleTest, TheGuardianGatesOnTheRecordAndGrantsTheSlotSkillsPenetration)
{
    std::string table;
    GridRouteFinder grid(BattleTurnStage::kSize, BattleTurnStage::kSize);
    SmallField(&table, &grid);
    EXPECT_EQ(cv::New<PassiveSkillEffect>()->OptionMode, 0);
    SkillRecord* record = StatusRecord(9110, 100, 55);
    auto* guard = cv::New<GuardianEffect>(holder, record, 1, 0, stage, false);
    EXPECT_EQ(guard->OptionMode, 4);
    EXPECT_EQ(holder->AttachedSkillEffect, guard);
    EXPECT_EQ(guard->GetTrigger(0)->Gate->ChancePercent, 100) << "the record's first value";
    EXPECT_EQ(guard->Value2, 55);
    const int32_t slotValue = BattleCalc::get_Instance()->GetEffectValueInt(
        cv::As<IBattleController>(holder->GetController()->CvObject()), holder->GetController()->GetSkill(0), 1, 2);
    EXPECT_EQ(guard->Penetration->Amount, slotValue) << "the slot skill's second value";
    EXPECT_EQ(guard->Penetration->Id, 9110);

    holder->RaiseKind3(true);
    CellAction* markedEntry = nullptr;
    for (CellAction* entry : *holder->Actions)
        if (entry->kind >= 11 && entry->kind <= 30)
        {
            EXPECT_EQ(markedEntry, nullptr) << "one entry is marked";
            markedEntry = entry;
        }
    ASSERT_NE(markedEntry, nullptr);
    EXPECT_EQ(markedEntry->madeKind, CellAction::kStrike);
    table.clear();
    holder->set_CellRaw(markedEntry->cell);
    markedEntry->Consume();
    EXPECT_NE(table.find("passive 9110 of Ally1 on Ally1"), std::string::npos) << table;
    cv::List<UnitEffect*>* granted = holder->GetEffectsById(9110);
    ASSERT_EQ(granted->get_Count(), 1);
    UnitEffect* effect = (*granted)[0];
    effect->set_Turns(7);
    guard->ApplyGuard();
    EXPECT_EQ(holder->GetEffectsById(9110)->get_Count(), 1) << "a second grant renews the effect";
    EXPECT_EQ(int32_t(effect->get_Turns()), guard->Penetration->Turns);
    holder->ReleaseTurnHandlers();
}

TEST_F(OptionStatusBattleTest, ThreeStatusesAndTheGuardianMatchTheTableAndASecondProcessWritesItAgain)
{
    FightHereAndInAChild("ThreeStatusesAndTheGuardianMatchTheTableAndASecondProcessWritesItAgain", kOptionBattleChild,
                         false, kOptionTable);
}

TEST_F(OptionStatusBattleTest, TheRepeatStrikeAndDamageConversionJoinTheSeededBattleAndASecondProcessWritesItAgain)
{
    FightHereAndInAChild("TheRepeatStrikeAndDamageConversionJoinTheSeededBattleAndASecondProcessWritesItAgain",
                         kRepeatBattleChild, true, kRepeatTable);
}

const char* const kRepeatTable = R"(status 95 of Ally2 mode 3
status 99 of Ally3 mode 4
status 96 of Enemy2 mode 1
guardian of Ally1 mode 4 amount 0
  effect 9370 on Enemy1
repeat strike of Enemy1 on Ally1
conversion on Ally1
turn Ally3 hp 968/968
  command Ally3 to (5, 5) kind 6
  uses 990003 on (4, 5) area (4, 5) (4, 6) (4, 4) (5, 5) (3, 5)
  hits Enemy2 65 hp 815/880
turn Ally2 hp 970/970
  marked Ally2 4 kind 11
  command Ally2 to (0, 1) kind 11
  route Ally2 (0, 2) (0, 1)
  regenerates 15
  regenerates sp 5
  regenerates 15
  regenerates sp 5
  regenerates 15
  regenerates sp 5
turn Ally1 hp 858/858
turn Enemy3 hp 928/928
  route Enemy3 (3, 6) (3, 5)
  strikes Ally1 at 1
  regenerates 85
  hits Ally1 0 converted from 70 hp 858/858
turn Enemy2 hp 815/880
  marked Enemy2 2 kind 11
  command Enemy2 to (4, 4) kind 11
  passive 9601 of Enemy2 on Enemy2
  effect 9601 on Enemy2
  strikes Ally3 at 1
  hits Ally3 40 hp 928/968
turn Enemy1 hp 824/824
  repeat 9370 of Enemy1 on Ally1
  regenerates 85
  hits Ally1 0 converted from 30 hp 858/858
  route Enemy1 (2, 5)
cycle 1
turn Ally3 hp 928/968
  command Ally3 to (5, 5) kind 6
  uses 990003 on (4, 5) area (4, 5) (4, 6) (4, 4) (5, 5) (3, 5)
  hits Enemy2 65 hp 750/880
  hits Enemy3 63 hp 865/928
turn Ally2 hp 970/970
  marked Ally2 4 kind 11
  command Ally2 to (0, 0) kind 11
  route Ally2 (0, 1) (0, 0)
  regenerates 15
  regenerates sp 5
  regenerates 15
  regenerates sp 5
  regenerates 15
  regenerates sp 5
turn Ally1 hp 858/858
turn Enemy3 hp 865/928
  strikes Ally1 at 1
  regenerates 85
  hits Ally1 0 converted from 35 hp 858/858
turn Enemy2 hp 750/880
  effect 9601 on Enemy2 expires
  marked Enemy2 2 kind 11
  command Enemy2 to (4, 4) kind 11
  passive 9601 of Enemy2 on Enemy2
  effect 9601 on Enemy2
  strikes Ally3 at 1
  hits Ally3 40 hp 903/968
turn Enemy1 hp 824/824
  repeat 9370 of Enemy1 on Ally1
  regenerates 85
  hits Ally1 0 converted from 30 hp 858/858
  route Enemy1 (2, 5)
cycle 2
turn Ally3 hp 903/968
  marked Ally3 1 kind 11
  command Ally3 to (5, 5) kind 11
  regenerates 10
  passive 9901 of Ally3 on Enemy2
  counter Ally3 on Enemy2
  hits Enemy2 136 hp 614/880
  uses 990003 on (4, 5) area (4, 5) (4, 6) (4, 4) (5, 5) (3, 5)
  hits Enemy2 65 hp 549/880
  hits Enemy3 63 hp 802/928
turn Ally2 hp 970/970
  marked Ally2 3 kind 11
  command Ally2 to (0, 0) kind 11
  regenerates 15
  regenerates sp 5
  regenerates 15
  regenerates sp 5
  regenerates 15
  regenerates sp 5
turn Ally1 hp 858/858
  effect 7701 on Ally1 expires
  marked Ally1 1 kind 11
  command Ally1 to (3, 4) kind 11
  passive 9110 of Ally1 on Ally1
  effect 9110 on Ally1
  uses 990001 on (2, 5) area (2, 5) (2, 6) (2, 4) (3, 5) (1, 5)
  hits Enemy1 94 hp 730/824
  hits Enemy3 94 hp 708/928
turn Enemy3 hp 708/928
  strikes Ally1 at 1
  hits Ally1 35 hp 823/858
turn Enemy2 hp 549/880
  effect 9601 on Enemy2 expires
  marked Enemy2 2 kind 11
  command Enemy2 to (4, 4) kind 11
  passive 9601 of Enemy2 on Enemy2
  effect 9601 on Enemy2
  strikes Ally3 at 1
  hits Ally3 40 hp 888/968
turn Enemy1 hp 730/824
  repeat 9370 of Enemy1 on Ally1
  hits Ally1 60 hp 763/858
  route Enemy1 (2, 5)
cycle 3
)";

const char* const kOptionTable = R"(status 95 of Ally2 mode 3
status 99 of Ally3 mode 4
status 96 of Enemy2 mode 1
guardian of Ally1 mode 4 amount 0
turn Ally3 hp 968/968
  command Ally3 to (5, 5) kind 6
  uses 990003 on (4, 5) area (4, 5) (4, 6) (4, 4) (5, 5) (3, 5)
  hits Enemy2 65 hp 815/880
turn Ally2 hp 970/970
  marked Ally2 4 kind 11
  command Ally2 to (0, 1) kind 11
  route Ally2 (0, 2) (0, 1)
  regenerates 15
  regenerates sp 5
  regenerates 15
  regenerates sp 5
  regenerates 15
  regenerates sp 5
turn Ally1 hp 858/858
  marked Ally1 1 kind 11
  command Ally1 to (2, 4) kind 11
  route Ally1 (3, 4) (2, 4)
  passive 9110 of Ally1 on Ally1
  effect 9110 on Ally1
  uses 990001 on (2, 5) area (2, 5) (2, 6) (2, 4) (3, 5) (1, 5)
  hits Enemy1 94 hp 730/824
turn Enemy3 hp 928/928
  route Enemy3 (3, 6)
turn Enemy2 hp 815/880
  marked Enemy2 1 kind 11
  command Enemy2 to (4, 5) kind 11
  passive 9601 of Enemy2 on Enemy2
  effect 9601 on Enemy2
  strikes Ally3 at 1
  hits Ally3 80 hp 888/968
turn Enemy1 hp 730/824
  strikes Ally1 at 1
  hits Ally1 30 hp 828/858
cycle 1
turn Ally3 hp 888/968
  command Ally3 to (5, 5) kind 6
  uses 990003 on (4, 5) area (4, 5) (4, 6) (4, 4) (5, 5) (3, 5)
  hits Enemy2 65 hp 750/880
turn Ally2 hp 970/970
  marked Ally2 4 kind 11
  command Ally2 to (0, 0) kind 11
  route Ally2 (0, 1) (0, 0)
  regenerates 15
  regenerates sp 5
  regenerates 15
  regenerates sp 5
  regenerates 15
  regenerates sp 5
turn Ally1 hp 843/858
  effect 9110 on Ally1 expires
  marked Ally1 1 kind 11
  command Ally1 to (2, 4) kind 11
  passive 9110 of Ally1 on Ally1
  effect 9110 on Ally1
  uses 990001 on (2, 5) area (2, 5) (2, 6) (2, 4) (3, 5) (1, 5)
  hits Enemy1 94 hp 636/824
turn Enemy3 hp 928/928
  route Enemy3 (3, 6)
turn Enemy2 hp 750/880
  effect 9601 on Enemy2 expires
  marked Enemy2 1 kind 11
  command Enemy2 to (4, 5) kind 11
  passive 9601 of Enemy2 on Enemy2
  effect 9601 on Enemy2
  strikes Ally3 at 1
  hits Ally3 40 hp 863/968
turn Enemy1 hp 636/824
  strikes Ally1 at 1
  hits Ally1 60 hp 783/858
cycle 2
turn Ally3 hp 863/968
  marked Ally3 1 kind 11
  command Ally3 to (5, 5) kind 11
  regenerates 10
  passive 9901 of Ally3 on Enemy2
  counter Ally3 on Enemy2
  hits Enemy2 204 hp 546/880
  uses 990003 on (4, 5) area (4, 5) (4, 6) (4, 4) (5, 5) (3, 5)
  hits Enemy2 65 hp 481/880
turn Ally2 hp 970/970
  marked Ally2 3 kind 11
  command Ally2 to (0, 0) kind 11
  regenerates 15
  regenerates sp 5
  regenerates 15
  regenerates sp 5
  regenerates 15
  regenerates sp 5
turn Ally1 hp 798/858
  effect 9110 on Ally1 expires
  marked Ally1 1 kind 11
  command Ally1 to (2, 4) kind 11
  passive 9110 of Ally1 on Ally1
  effect 9110 on Ally1
  uses 990001 on (2, 5) area (2, 5) (2, 6) (2, 4) (3, 5) (1, 5)
  hits Enemy1 94 hp 542/824
turn Enemy3 hp 928/928
  route Enemy3 (3, 6)
turn Enemy2 hp 481/880
  effect 9601 on Enemy2 expires
  marked Enemy2 1 kind 11
  command Enemy2 to (4, 5) kind 11
  passive 9601 of Enemy2 on Enemy2
  effect 9601 on Enemy2
  strikes Ally3 at 1
  hits Ally3 40 hp 848/968
turn Enemy1 hp 542/824
  strikes Ally1 at 1
  hits Ally1 60 hp 738/858
cycle 3
)";
}  // namespace OptionStatusBattleTests
