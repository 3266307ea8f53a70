// A seeded battle run by the unit action machine, headless, on a 7 x 7 grid with two blocked
// cells: three player characters (a damage skill, an effect-granting skill, the ranged guard
// skill) against three enemies, every unit under automatic control. The order of turns, each
// walk's route, every skill's target and area cells, the damage dealt and absorbed, the
// regeneration, the effects granted and expired and the winning side after four cycles match the
// table below; a second process with the same seed writes the same table, one with another seed a
// different one. The same battle with passive skills on four units (a chance gate, an every-2nd
// gate and a once gate reset by the unit's reset event, into a heal, a counter strike and a status;
// a first-1 gate into an extra turn, taken once, right after the unit's own; in a fifth cycle an
// option status marks an action entry as its holder's turn starts, and the holder, commanded onto
// it, uses the mark; another unit, commanded to swap with an ally, trades cells and world
// positions with it through the sequencer's special entry) matches its own table, and a second
// process with the same seed writes it again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Battle/Flow/BattleCommand.h"
#include "Game/Battle/Flow/RouteSearch.h"
#include "Game/Battle/Passive/ObjectActions.h"
#include "Game/Battle/Passive/SkillEffect.h"
#include "Game/Battle/Passive/SkillTriggers.h"
#include "Game/Battle/Passive/StatusActions.h"
#include "Game/Battle/Passive/StrikeActions.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Battle/Skills/DamageSkill.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Common/Tests/MasterTableChecks.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/EngineTests/Tests/BattleTurnStage.h"
#include "Game/Common/Tests/ChildTestRun.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Results/BattleLog.h"
#include "Game/Player/Units/EnemyUnitModel.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Scene/Effects/DamageCalculator.h"

namespace UnitTurnBattleTests
{
using namespace Game;
using BattleTests::BattleTurnStage;

// Set in a child run: the seed it fights with; it writes its table for the parent to compare.
constexpr const char* kTurnBattleChild = "VEXRA_TURN_BATTLE_SEED";
constexpr const char* kPassiveBattleChild = "VEXRA_PASSIVE_BATTLE_SEED";
constexpr uint32_t kBattleSeed = 166, kOtherSeed = 7;
constexpr int32_t kCycles = 4;
constexpr int32_t kBarrierSkill = 9101;

extern const char* const kExpectedTable;
extern const char* const kPassiveTable;
// The passive skills' ids: the heal on being hit, the counter strike, the status on the attacker,
// the extra turn.
constexpr int32_t kHealSkill = 9201, kCounterSkill = 9202, kStatusSkill = 9203, kExtraTurnSkill = 9204;
// The option status that marks an action entry, and its inner action's id.
constexpr int32_t kMarkSkill = 9205, kMarkHealSkill = 9206;
// The cell the option status marks for the second ally, beside it.
constexpr GridCell kMarkedCell{1, 2};

// A passive skill record with an asset (so its effect presents), of the id.
SkillRecord* PassiveRecord(int32_t id)
{
    auto* record = cv::New<SkillRecord>();
    record->id = id;
    record->logicKey = cv::Str("passive_test");
    record->assetName = cv::Str("passive_asset");
    return record;
}

// A skill record made for the battle: its id, class key, target rule and area; value 1 (turns)
// and value 2 (amount) at any level; the status it inflicts.
SkillRecord* MadeSkill(int32_t id, const char* classKey, const char* rule, int32_t area, float turns,
                       float amount, const char* status = nullptr)
{
    auto* record = cv::New<SkillRecord>();
    record->id = id;
    record->logicKey = cv::Str(classKey);
    record->targetRule = cv::Str(rule);
    record->areaCode = area;
    record->activeFlag = 1;
    record->mainBase = turns;
    record->subBase = amount;
    record->effectKey = status == nullptr ? cv::Str() : cv::Str(status);
    return record;
}

class UnitTurnBattleTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        m_Prefs.Create("unit-turn-battle");
        m_Prefs.NewStart();
        previousFinder = RouteSearch::GetPathFinder();
    }
    void TearDown() override
    {
        RandomUtil::SetSource(nullptr);
        RouteSearch::SetPathFinder(previousFinder);
        m_Prefs.Remove();
        BindingsTest::TearDown();
    }

    BattleUnit* Character(int32_t characterId, const char* name, GridCell cell, SkillRecord* skill)
    {
        BattleUnit* unit = stage->AddCharacter(characterId, name, cell, skill);
        EXPECT_NE(unit, nullptr) << characterId;
        return unit;
    }
    BattleUnit* Enemy(int32_t enemyId, const char* name, GridCell cell) { return stage->AddEnemy(enemyId, name, cell); }

    // A passive skill of the holder, presented by the stage: on each hit the holder takes that its
    // gate admits, the action on the holder (or on the attacker).
    SkillEffect* Passive(BattleUnit* holder, int32_t id, TriggerGate* gate, bool onAttacker, Passive::SkillAction* action)
    {
        SkillEffect* effect = SkillEffect::Create(PassiveRecord(id), stage, holder, 1, 1);
        effect->AddAction(action);
        auto* trigger = onAttacker ? cv::New<DamageTakenTrigger>(cv::Bind<&SkillEffect::TargetEventUnitOfValue>(effect))
                                   : cv::New<DamageTakenTrigger>(cv::Bind<&SkillEffect::TargetHolderOfValue>(effect));
        trigger->Gate = gate;
        effect->AddTrigger(trigger);
        effect->AttachTriggers(nullptr);
        holder->triggers->Add(effect);
        return effect;
    }
    // An option status of the holder: as its turn starts (the turn-close event, raised once its
    // entries are built) its action marks the holder's entry on the cell with an object list
    // action whose inner action heals the holder by 20 when the entry is used.
    SkillEffect* OptionStatus(BattleUnit* holder, GridCell cell)
    {
        SkillEffect* effect = SkillEffect::Create(PassiveRecord(kMarkSkill), stage, holder, 1, 1);
        auto* heal = cv::New<EffectRecordAction>(holder, false, 20.0f);
        heal->Id = kMarkHealSkill;
        heal->Reporter = cv::Bind<&BattleTurnStage::ReportEffect>(stage);
        auto* provider = Passive::ObjectListProvider::FromLambda([holder, cell]() {
            auto* entries = cv::New<cv::List<CellAction*>>();
            if (CellAction* entry = holder->FindTargetEntry(cell))
                entries->Add(entry);
            return entries;
        });
        effect->AddAction(cv::New<Passive::SpawnObjectsAction>(holder, stage, heal, nullptr, provider));
        effect->AddTrigger(cv::New<TurnEndTrigger>(cv::Bind<&SkillEffect::TargetHolder>(effect)));
        effect->AttachTriggers(nullptr);
        holder->triggers->Add(effect);
        return effect;
    }
    // The commands of the fifth cycle, given while the unit's turn waits for one: the second ally
    // walks onto its marked cell, the first swaps with the third.
    void Command(BattleUnit* marked, BattleUnit* swapper, BattleUnit* partner)
    {
        UnitActionMachine* machine = stage->machine;
        BattleUnit* unit = stage->turnUnit;
        if (!machine->IsDeciding() || !stage->commanded->Contains(unit))
            return;
        CellAction* entry = nullptr;
        if (unit == marked)
            entry = unit->FindTargetEntry(kMarkedCell);
        else if (unit == swapper)
            for (CellAction* candidate : *unit->Actions)
                if (candidate->kind == CellAction::kSwap && candidate->cell == partner->get_Cell())
                    entry = candidate;
        ASSERT_NE(entry, nullptr) << BattleTurnStage::Name(unit);
        stage->Line("  command " + BattleTurnStage::Name(unit) + " to " + BattleTurnStage::CellText(entry->cell) +
                    " kind " + std::to_string(entry->kind));
        // The command is the player's: the unit waits for no other once it is given.
        machine->CommandUnit(unit, nullptr, entry);
        stage->commanded->Remove(unit);
    }

    // The battle with the seed: its set-up, then four cycles of turns, then the winner. With
    // passives: hits raise the hit-taken event; the third ally heals 25 on 30 % of its hits and puts
    // a status on its attacker on the first hit after each of its resets (its reset event is raised
    // as cycles 2 and 3 start), the second strikes back on every 2nd hit, and the second enemy is
    // given one extra turn on its first hit.
    std::string Fight(uint32_t seed, bool passives = false)
    {
        GameTests::SeededSource source{seed};
        RandomUtil::SetSource(&source);
        std::string table;
        GridRouteFinder grid(BattleTurnStage::kSize, BattleTurnStage::kSize);
        grid.Block({3, 3});
        grid.Block({2, 3});
        RouteSearch::SetPathFinder(&grid);
        // The stage stays on this frame's stack while the battle runs: the collector does not
        // scan the fixture.
        BattleTurnStage* const held = BattleTurnStage::Make(&table, &grid);
        stage = held;

        BattleUnit* const striker =
            Character(100002, "Ally1", {4, 1}, MadeSkill(990001, "chara_logic_00", "target_foe_near", 2, 0, 0, "fx_code_3"));
        BattleUnit* second =
            Character(100003, "Ally2", {0, 2}, MadeSkill(990002, "chara_logic_07", "target_ally_weak", 1, 2, 20));
        BattleUnit* third =
            Character(100004, "Ally3", {6, 5}, MadeSkill(990003, "chara_logic_10", "target_ally_near", 1, 3, 10));
        Enemy(420513, "Enemy1", {2, 5});
        BattleUnit* healer = Enemy(420514, "Enemy2", {4, 5});
        Enemy(420515, "Enemy3", {3, 6});
        auto* barrier = cv::New<UnitEffect>(kBarrierSkill, 0, striker, cv::Bind<&BattleUnit::OnEffectRemoved>(striker),
                                            nullptr, uint16_t{3}, 0.0f);
        barrier->Attach(striker, cv::New<Barrier>(kBarrierSkill, 30.0f));
        striker->AddEffect(barrier);
        (*healer->Controller->GetBonuses()->values)[35] = 40.0f;
        if (passives)
        {
            held->raisesHits = true;
            Passive(third, kHealSkill, cv::New<TriggerGate>(30, PassiveRecord(kHealSkill)), false,
                    cv::New<EffectRecordAction>(third, false, 25.0f));
            Passive(second, kCounterSkill, cv::New<EveryNthGate>(2), true, cv::New<Passive::StrikeAction>(second, held, 0));
            Passive(third, kStatusSkill, cv::New<OnceGate>(), true, cv::New<Passive::Status5Action>(third, 1))
                ->SubscribeReset(third, 0);
            Passive(healer, kExtraTurnSkill, cv::New<LimitedCountGate>(1), false, cv::New<Passive::FlashAction>(healer));
        }

        ActionSequencer* sequencer = ActionSequencer::get_Instance();
        sequencer->Begin(0, stage, true);
        stage->Line("begin");
        // A sequence step and a frame at a time, until the fifth cycle starts (the sixth with
        // passives); the bound keeps a stalled battle from hanging the test.
        const int32_t cycles = passives ? kCycles + 1 : kCycles;
        for (int32_t frame = 0, cycle = 0; frame < 20000 && sequencer->CycleNumber < cycles; ++frame)
        {
            sequencer->Update();
            stage->Frame();
            if (passives && sequencer->CycleNumber != cycle && (cycle = sequencer->CycleNumber) >= 2)
            {
                held->Line("  reset " + BattleTurnStage::Name(third));
                third->Raise<1>(third);
                if (cycle == kCycles)
                {
                    OptionStatus(second, kMarkedCell);
                    held->commanded->Add(second);
                    held->commanded->Add(striker);
                    held->exchanges = true;
                }
            }
            if (passives)
                Command(second, striker, third);
        }
        held->Line("winner " + Winner());
        if (passives)
            for (BattleUnit* unit : {second, third, healer})
                unit->skills.ReleaseSkills();
        RandomUtil::SetSource(nullptr);
        RouteSearch::SetPathFinder(previousFinder);
        return table;
    }
    // The side with more living units; of equal counts the one with more hit points left.
    static std::string Winner()
    {
        BattleUnitList* list = BattleUnitList::get_Instance();
        const auto tally = [](cv::List<BattleUnit*>* side, int32_t& living, int64_t& hp) {
            for (BattleUnit* unit : *side)
                if (unit->GetHp() > 0)
                    ++living, hp += unit->GetHp();
        };
        int32_t players = 0, enemies = 0;
        int64_t playerHp = 0, enemyHp = 0;
        tally(list->PlayerUnits, players, playerHp);
        tally(list->EngagedEnemies, enemies, enemyHp);
        const bool playersWin = players != enemies ? players > enemies : playerHp >= enemyHp;
        return std::string(playersWin ? "players " : "enemies ") + std::to_string(players) + " to " +
               std::to_string(enemies);
    }

    GamePrefsFolder m_Prefs;
    IRouteFinder* previousFinder = nullptr;
    BattleTurnStage* stage = nullptr;
};

TEST_F(UnitTurnBattleTest, FourCyclesMatchTheTableAndOnlyTheSameSeedWritesItAgain)
{
    if (const char* seed = std::getenv(kTurnBattleChild); seed != nullptr)
    {
        const std::string table = Fight(uint32_t(std::atoi(seed)));
        std::cout << "<<<" << table << ">>>" << std::endl;
        return;
    }
    const std::string table = Fight(kBattleSeed);
    EXPECT_EQ(table, kExpectedTable);
    const char* test = "UnitTurnBattleTest.FourCyclesMatchTheTableAndOnlyTheSameSeedWritesItAgain";
    EXPECT_EQ(GameEngineTests::RunChildTest(test, kTurnBattleChild, std::to_string(kBattleSeed)), table);
    EXPECT_NE(GameEngineTests::RunChildTest(test, kTurnBattleChild, std::to_string(kOtherSeed)), table);
}

TEST_F(UnitTurnBattleTest, PassiveGatesAndActionsMatchTheTableAndASecondProcessWritesItAgain)
{
    if (const char* seed = std::getenv(kPassiveBattleChild); seed != nullptr)
    {
        const std::string table = Fight(uint32_t(std::atoi(seed)), true);
        std::cout << "<<<" << table << ">>>" << std::endl;
        return;
    }
    const std::string table = Fight(kBattleSeed, true);
    EXPECT_EQ(table, kPassiveTable);
    EXPECT_EQ(GameEngineTests::RunChildTest("UnitTurnBattleTest.PassiveGatesAndActionsMatchTheTableAndASecondProcessWritesItAgain",
                                            kPassiveBattleChild, std::to_string(kBattleSeed)),
              table);
}

// The play modes a unit's skills and refresh read: in mode 3 every hit a damage skill deals goes to
// the battle log, in mode 6 a player character's refresh takes the stage's bonus into its bonus
// entry 48; a slot's marker effect plays on the target and its completion ends the turn ready.
TEST_F(UnitTurnBattleTest, PlayModesLogHitsAndGiveTheStageBonusAndTheSlotEffectEndsTheTurn)
{
    BattleUnitList::get_Instance()->Clear();
    ActionSequencer::get_Instance()->Clear();
    std::string table;
    GridRouteFinder grid(BattleTurnStage::kSize, BattleTurnStage::kSize);
    BattleTurnStage* const held = BattleTurnStage::Make(&table, &grid);
    stage = held;
    SkillRecord* record = MadeSkill(990011, "chara_logic_00", "target_foe_near", 1, 0, 0);
    BattleUnit* ally = Character(100002, "Ally1", {1, 1}, record);
    BattleUnit* foe = Enemy(420513, "Enemy1", {2, 1});
    auto* mixed = cv::New<HealOrStrikeSkill>();
    UserProfile* profile = UserProfile::get_Instance();
    profile->Reset();
    profile->levelInfo->record = cv::New<UserProfileData>();
    profile->loaded = true;
    BattleLog* log = BattleLog::get_Instance();
    BattleUnit::StageBonusValue = 12.5f;
    for (int32_t mode : {2, 3, 6})
    {
        log->Reset();
        ASSERT_TRUE(profile->SetModeCode(mode));
        ally->ActiveSkill->Prepare(record, ally);
        ally->ActiveSkill->Execute(2, 1, foe->get_Cell(), ally, foe, nullptr, held, false);
        mixed->Prepare(record, ally);
        mixed->Execute(1, 1, foe->get_Cell(), ally, foe, nullptr, held, false);
        mixed->Execute(1, 1, ally->get_Cell(), ally, ally, nullptr, held, false);  // a heal deals no hit
        ASSERT_EQ(log->get_Hits()->get_Count(), mode == 3 ? 2 : 0) << "mode " << mode;
        for (System::Object* hit : *log->get_Hits())
            EXPECT_NE(cv::As<DamageResult>(hit), nullptr);
        ally->skills.Refresh();
        foe->skills.Refresh();
        EXPECT_FLOAT_EQ(ally->Controller->GetBonuses()->GetAt(BattleUnit::kStageBonusEntry), mode == 6 ? 12.5f : 0.0f)
            << "mode " << mode;
        EXPECT_FLOAT_EQ(foe->Controller->GetBonuses()->GetAt(BattleUnit::kStageBonusEntry), 0.0f) << "an enemy takes none";
    }
    log->AddHit(nullptr);
    EXPECT_EQ(log->get_Hits()->get_Count(), 0) << "no null hit";
    BattleUnit::StageBonusValue = 0.0f;

    // The slot effect: none without a marker or an effect on it (Ready cleared all the same); the
    // marker's effect plays on the one target and its completion ends the turn with Ready set.
    ally->SlotMarkers = cv::Array<System::Object*>::New(4);
    ally->Ready = true;
    EXPECT_FALSE(ally->skills.PlaySlotEffect(foe));
    EXPECT_FALSE(ally->Ready);
    auto* marker = cv::New<VexraEngine::GameObject>();
    VexraEngine::GameObject::Internal_CreateGameObject(marker, cv::Str("Marker"));
    (*ally->SlotMarkers)[0] = marker;
    ally->Ready = true;
    EXPECT_FALSE(ally->skills.PlaySlotEffect(foe)) << "a marker without an effect";
    EXPECT_FALSE(ally->Ready);
    marker->AddComponent<SlotEffect>();
    bool finished = false;
    ally->TurnCallback = cv::Delegate<void()>::FromLambda([&finished] { finished = true; });
    EXPECT_TRUE(ally->skills.PlaySlotEffect(foe));
    EXPECT_TRUE(finished) << "the completion ended the turn";
    EXPECT_TRUE(ally->Ready);
    ally->TurnCallback = nullptr;
    DestroyObject(Native(marker));
    profile->Reset();
    BattleUnitList::get_Instance()->Clear();
    ActionSequencer::get_Instance()->Clear();
}

const char* const kExpectedTable = R"(begin
turn Ally3 hp 968/968
  route Ally3 (6, 5) (5, 5)
  uses 990003 on (5, 5) area (5, 5)
  effect 990003 on Ally3
turn Ally2 hp 970/970
  route Ally2 (0, 2) (1, 2) (1, 3)
turn Ally1 hp 858/858
  route Ally1 (4, 1) (4, 2) (4, 3)
turn Enemy3 hp 928/928
  route Enemy3 (3, 6) (4, 6) (5, 6)
  strikes Ally3 at 1
  hits Ally3 37 hp 931/968
turn Enemy2 hp 880/880
  regenerates 40
  strikes Ally3 at 1
  hits Ally3 66 hp 865/968
turn Enemy1 hp 824/824
  route Enemy1 (2, 5) (1, 4)
  strikes Ally2 at 1
  hits Ally2 31 hp 939/970
cycle 1
turn Ally3 hp 865/968
  uses 990003 on (5, 5) area (5, 5)
turn Ally2 hp 939/970
  uses 990002 on (5, 5) area (5, 5)
  effect 990002 on Ally3
turn Ally1 hp 858/858
  route Ally1 (4, 3) (4, 4)
  uses 990001 on (4, 5) area (4, 5) (4, 6) (4, 4) (5, 5) (3, 5)
  hits Enemy2 94 hp 786/880
  effect 990001 on Enemy2
turn Enemy3 hp 928/928
  strikes Ally3 at 1
  hits Ally3 37 hp 828/968
turn Enemy2 hp 786/880
  regenerates 40
  strikes Ally1 at 1
  hits Ally1 31 absorbed 30 hp 857/858
turn Enemy1 hp 824/824
  strikes Ally2 at 1
  hits Ally2 31 hp 908/970
cycle 2
turn Ally3 hp 828/968
  uses 990003 on (5, 5) area (5, 5)
turn Ally2 hp 908/970
  uses 990002 on (5, 5) area (5, 5)
turn Ally1 hp 857/858
  uses 990001 on (4, 5) area (4, 5) (4, 6) (4, 4) (5, 5) (3, 5)
  hits Enemy2 94 hp 732/880
turn Enemy3 hp 928/928
  strikes Ally3 at 1
  hits Ally3 37 hp 791/968
turn Enemy2 hp 732/880
  regenerates 40
  strikes Ally1 at 1
  hits Ally1 31 hp 826/858
turn Enemy1 hp 824/824
  strikes Ally2 at 1
  hits Ally2 62 hp 846/970
cycle 3
turn Ally3 hp 791/968
  uses 990003 on (5, 5) area (5, 5)
turn Ally2 hp 846/970
  uses 990002 on (5, 5) area (5, 5)
turn Ally1 hp 826/858
  effect 9101 on Ally1 expires
  uses 990001 on (4, 5) area (4, 5) (4, 6) (4, 4) (5, 5) (3, 5)
  hits Enemy2 94 hp 678/880
turn Enemy3 hp 928/928
  strikes Ally3 at 1
  hits Ally3 74 hp 717/968
turn Enemy2 hp 678/880
  regenerates 40
  strikes Ally1 at 1
  hits Ally1 62 hp 764/858
turn Enemy1 hp 824/824
  strikes Ally2 at 1
  hits Ally2 62 hp 784/970
cycle 4
winner enemies 3 to 3
)";
const char* const kPassiveTable = R"(begin
turn Ally3 hp 968/968
  route Ally3 (6, 5) (5, 5)
  uses 990003 on (5, 5) area (5, 5)
  effect 990003 on Ally3
turn Ally2 hp 970/970
  route Ally2 (0, 2) (1, 2) (1, 3)
turn Ally1 hp 858/858
  route Ally1 (4, 1) (4, 2) (4, 3)
turn Enemy3 hp 928/928
  route Enemy3 (3, 6) (4, 6) (5, 6)
  strikes Ally3 at 1
  hits Ally3 37 hp 931/968
  passive 9201 of Ally3 on Ally3
  effect 9201 on Ally3
  regenerates 25
  passive 9203 of Ally3 on Enemy3
  effect 9203 on Enemy3
turn Enemy2 hp 880/880
  regenerates 40
  strikes Ally3 at 1
  hits Ally3 33 hp 923/968
turn Enemy1 hp 824/824
  route Enemy1 (2, 5) (1, 4)
  strikes Ally2 at 1
  hits Ally2 31 hp 939/970
cycle 1
turn Ally3 hp 923/968
  uses 990003 on (5, 5) area (5, 5)
turn Ally2 hp 939/970
  uses 990002 on (5, 5) area (5, 5)
  effect 990002 on Ally3
turn Ally1 hp 858/858
  route Ally1 (4, 3) (4, 4)
  uses 990001 on (4, 5) area (4, 5) (4, 6) (4, 4) (5, 5) (3, 5)
  hits Enemy2 94 hp 786/880
  passive 9204 of Enemy2 on Enemy2
  effect 9204 on Enemy2
  effect 990001 on Enemy2
turn Enemy3 hp 928/928
  strikes Ally3 at 1
  hits Ally3 37 hp 886/968
turn Enemy2 hp 786/880
  regenerates 40
  strikes Ally1 at 1
  hits Ally1 31 absorbed 30 hp 857/858
turn Enemy2 hp 826/880
  regenerates 40
  effect 990001 on Enemy2 expires
  strikes Ally1 at 1
  hits Ally1 62 hp 795/858
turn Enemy1 hp 824/824
  strikes Ally2 at 1
  hits Ally2 62 hp 877/970
  passive 9202 of Ally2 on Enemy1
  effect 9202 on Enemy1
  counter Ally2 on Enemy1
  hits Enemy1 204 hp 620/824
cycle 2
  reset Ally3
turn Ally3 hp 886/968
  uses 990003 on (5, 5) area (5, 5)
turn Ally2 hp 877/970
  uses 990002 on (1, 3) area (1, 3)
  effect 990002 on Ally2
turn Ally1 hp 795/858
  uses 990001 on (4, 5) area (4, 5) (4, 6) (4, 4) (5, 5) (3, 5)
  hits Enemy2 94 hp 772/880
  effect 990001 on Enemy2
turn Enemy3 hp 928/928
  effect 9203 on Enemy3 expires
  strikes Ally3 at 1
  hits Ally3 74 hp 812/968
  passive 9201 of Ally3 on Ally3
  effect 9201 on Ally3
  regenerates 25
  passive 9203 of Ally3 on Enemy3
  effect 9203 on Enemy3
turn Enemy2 hp 772/880
  regenerates 40
  strikes Ally1 at 1
  hits Ally1 31 hp 764/858
turn Enemy1 hp 620/824
  strikes Ally2 at 1
  hits Ally2 62 hp 815/970
cycle 3
  reset Ally3
turn Ally3 hp 837/968
  uses 990003 on (5, 5) area (5, 5)
turn Ally2 hp 815/970
  uses 990002 on (1, 3) area (1, 3)
turn Ally1 hp 764/858
  effect 9101 on Ally1 expires
  uses 990001 on (4, 5) area (4, 5) (4, 6) (4, 4) (5, 5) (3, 5)
  hits Enemy2 94 hp 718/880
turn Enemy3 hp 928/928
  strikes Ally3 at 1
  hits Ally3 37 hp 800/968
  passive 9201 of Ally3 on Ally3
  effect 9201 on Ally3
  regenerates 25
  passive 9203 of Ally3 on Enemy3
turn Enemy2 hp 718/880
  regenerates 40
  strikes Ally1 at 1
  hits Ally1 62 hp 702/858
turn Enemy1 hp 620/824
  strikes Ally2 at 1
  hits Ally2 31 hp 784/970
  passive 9202 of Ally2 on Enemy1
  effect 9202 on Enemy1
  counter Ally2 on Enemy1
  hits Enemy1 136 hp 484/824
cycle 4
  reset Ally3
turn Ally3 hp 825/968
  effect 990002 on Ally3 expires
  uses 990003 on (5, 5) area (5, 5)
turn Ally2 hp 784/970
  passive 9205 of Ally2 on Ally2
  marked Ally2 (1, 2) kind 11
  command Ally2 to (1, 2) kind 11
  route Ally2 (1, 3) (1, 2)
  effect 9206 on Ally2
  regenerates 20
turn Ally1 hp 702/858
  command Ally1 to (5, 5) kind 8
  turn of Ally1 ends on (5, 5)
  swap walks Ally1 to (5, 5) at (5, 5) and Ally3 to (4, 4) at (4, 4)
turn Enemy3 hp 928/928
  strikes Ally1 at 1
  hits Ally1 70 hp 632/858
turn Enemy2 hp 758/880
  regenerates 40
  effect 990001 on Enemy2 expires
  strikes Ally1 at 1
  hits Ally1 62 hp 570/858
turn Enemy1 hp 484/824
  route Enemy1 (1, 4) (1, 3)
  strikes Ally2 at 1
  hits Ally2 62 hp 742/970
cycle 5
  reset Ally3
winner enemies 3 to 3
)";
}  // namespace UnitTurnBattleTests
