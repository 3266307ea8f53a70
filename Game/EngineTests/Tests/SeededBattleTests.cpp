// A seeded battle of two player characters against two enemies of the compiled-in master rows,
// over the test play controller: the order of turns over three cycles, every attack and defence
// record, the damage dealt, a barrier's absorption, regeneration at turn start and an effect that
// expires after two turns match the table below, and a second process with the same seed writes the
// same table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/Descriptors/QueryModifiers.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Common/Tests/MasterTableChecks.h"
#include "Game/EngineTests/Tests/BattlePlayController.h"
#include "Game/EngineTests/Tests/BattleTurnStage.h"
#include "Game/Common/Tests/ChildTestRun.h"
#include "Game/EngineTests/Tests/GameEngineTestScripts.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Units/EnemyUnitModel.h"

namespace SeededBattleTests
{
using namespace Game;

// Set in the child run only: it writes its table for the parent to compare.
constexpr const char* kSeededBattleChild = "VEXRA_SEEDED_BATTLE_CHILD";
constexpr uint32_t kBattleSeed = 165;
constexpr int32_t kCycles = 3;
// The skill ids of the fixture's two effects: the barrier, and the attack bonus of two turns.
constexpr int32_t kBarrierSkill = 9101, kBonusSkill = 9102;

const char* const kExpectedTable = R"(unit Ally1 hp 858 attack 139 defence 31 speed 272
unit Ally2 hp 970 attack 142 defence 29 speed 285
unit Enemy1 hp 824 attack 60 defence 6 speed 86
unit Enemy2 hp 880 attack 63 defence 6 speed 92
begin
turn Ally2 hp 970/970
  strikes Enemy2 at 2
    attack kind 1 side 1 power 142 crit 299/150 bonus 0 damage+ 0 pen 0 status 598
    defence side 2 value 6 level 14 bonus 0 guard 0 resist 124
    damage 204 critical hp 676/880
turn Ally1 hp 858/858
  strikes Enemy1 at 3
    attack kind 1 side 1 power 139 crit 313/175 bonus 0 damage+ 0 pen 0 status 626
    defence side 2 value 6 level 13 bonus 0 guard 0 resist 116
    damage 232 critical hp 592/824
turn Enemy2 hp 676/880
  regenerates 40
  hp 716/880
  strikes Ally2 at 2
    attack kind 1 side 2 power 63 crit 84/200 bonus 0 damage+ 0 pen 0 status 283
    defence side 1 value 29 level 1 bonus 0 guard 0 resist 598
    damage 66 critical hp 904/970
turn Enemy1 hp 592/824
  strikes Ally1 at 3
    attack kind 1 side 2 power 75 crit 79/200 bonus 0 damage+ 0 pen 0 status 270
    defence side 1 value 31 level 1 bonus 0 guard 0 resist 626
    damage 44 absorbed 30 hp 844/858
cycle 1
turn Ally2 hp 904/970
  strikes Enemy2 at 2
    attack kind 1 side 1 power 142 crit 299/150 bonus 0 damage+ 0 pen 0 status 598
    defence side 2 value 6 level 14 bonus 0 guard 0 resist 124
    damage 204 critical hp 512/880
turn Ally1 hp 844/858
  strikes Enemy1 at 3
    attack kind 1 side 1 power 139 crit 313/175 bonus 0 damage+ 0 pen 0 status 626
    defence side 2 value 6 level 13 bonus 0 guard 0 resist 116
    damage 133 hp 459/824
turn Enemy2 hp 512/880
  regenerates 40
  hp 552/880
  strikes Ally2 at 2
    attack kind 1 side 2 power 63 crit 84/200 bonus 0 damage+ 0 pen 0 status 283
    defence side 1 value 29 level 1 bonus 0 guard 0 resist 598
    damage 66 critical hp 838/970
turn Enemy1 hp 459/824
  strikes Ally1 at 3
    attack kind 1 side 2 power 75 crit 79/200 bonus 0 damage+ 0 pen 0 status 270
    defence side 1 value 31 level 1 bonus 0 guard 0 resist 626
    damage 44 hp 800/858
cycle 2
turn Ally2 hp 838/970
  strikes Enemy2 at 2
    attack kind 1 side 1 power 142 crit 299/150 bonus 0 damage+ 0 pen 0 status 598
    defence side 2 value 6 level 14 bonus 0 guard 0 resist 124
    damage 204 critical hp 348/880
turn Ally1 hp 800/858
  strikes Enemy1 at 3
    attack kind 1 side 1 power 139 crit 313/175 bonus 0 damage+ 0 pen 0 status 626
    defence side 2 value 6 level 13 bonus 0 guard 0 resist 116
    damage 232 critical hp 227/824
turn Enemy2 hp 348/880
  regenerates 40
  hp 388/880
  strikes Ally2 at 2
    attack kind 1 side 2 power 63 crit 84/200 bonus 0 damage+ 0 pen 0 status 283
    defence side 1 value 29 level 1 bonus 0 guard 0 resist 598
    damage 33 hp 805/970
turn Enemy1 hp 227/824
  effect 9102 expires
  strikes Ally1 at 3
    attack kind 1 side 2 power 60 crit 79/200 bonus 0 damage+ 0 pen 0 status 270
    defence side 1 value 31 level 1 bonus 0 guard 0 resist 626
    damage 30 hp 770/858
cycle 3
)";

class SeededBattleTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        m_Prefs.Create("seeded-battle");
        m_Prefs.NewStart();
        RandomUtil::SetSource(&source);
    }
    void TearDown() override
    {
        RandomUtil::SetSource(nullptr);
        m_Prefs.Remove();
        BindingsTest::TearDown();
    }

    BattleUnit* Character(int32_t characterId, const char* name, GridCell cell)
    {
        CharacterUnitModel* model = CharacterUnitModel::Create(0, characterId, 0, 0, 5, 0);
        EXPECT_NE(model, nullptr) << characterId;
        BattleUnit* unit = BattleUnitList::get_Instance()->Add(model, 0, cell);
        return Prepared(unit, name);
    }
    BattleUnit* Enemy(int32_t enemyId, const char* name, GridCell cell)
    {
        auto* unit = cv::New<BattleUnit>();
        const int32_t count = BattleUnitList::get_Instance()->CountEngagedEnemies();
        // The model keeps the uid as its key (the unit lists find enemies by it).
        auto* model = cv::New<EnemyUnitModel>(int64_t{21 + count}, enemyId);
        EXPECT_EQ(model->GetKey(), 21 + count) << enemyId;
        unit->SetController(model);
        unit->IsEnemy = true;
        unit->key = 11 + count;
        unit->set_CellRaw(cell);
        BattleUnitList::get_Instance()->EngageEnemy(unit);
        return Prepared(unit, name);
    }
    BattleUnit* Prepared(BattleUnit* unit, const char* name)
    {
        unit->NameText = cv::Str(name);
        unit->stats.RefreshStats();
        ActionSequencer::get_Instance()->RegisterUnit(unit, unit->GetSpeed());
        controller->Join(unit);
        return unit;
    }
    // An effect of the skill id and turns holding the component, put on the unit.
    static void PutEffect(BattleUnit* unit, int32_t skillId, uint16_t turns, EffectComponent* component)
    {
        auto* effect = cv::New<UnitEffect>(skillId, 0, unit, cv::Bind<&BattleUnit::OnEffectRemoved>(unit), nullptr,
                                           turns, 0.0f);
        effect->Attach(unit, component);
        unit->AddEffect(effect);
    }

    // The battle: its set-up, then three cycles of turns.
    std::string Fight()
    {
        std::string table;
        // The controller stays on this frame's stack while the battle runs: the collector does not
        // scan the fixture, and nothing else holds it before the sequence begins.
        BattleTests::TestPlayController* volatile held = cv::New<BattleTests::TestPlayController>();
        controller = held;
        controller->table = &table;
        BattleUnit* first = Character(100002, "Ally1", {2, 1});
        Character(100003, "Ally2", {4, 1});
        BattleUnit* brute = Enemy(420513, "Enemy1", {2, 4});
        BattleUnit* healer = Enemy(420514, "Enemy2", {5, 3});
        // The first ally's barrier; the first enemy's attack bonus for two turns; the second
        // enemy regains hit points at the start of each of its turns.
        PutEffect(first, kBarrierSkill, 5, cv::New<Barrier>(kBarrierSkill, 30.0f));
        PutEffect(brute, kBonusSkill, 2, cv::New<StatModifierComponent>(false, true, true, 25.0f));
        (*healer->Controller->GetBonuses()->values)[35] = 40.0f;
        for (cv::List<BattleUnit*>* side :
             {BattleUnitList::get_Instance()->PlayerUnits, BattleUnitList::get_Instance()->EngagedEnemies})
            for (BattleUnit* unit : *side)
                controller->Line("unit " + BattleTests::TestPlayController::Name(unit) + " hp " +
                                 std::to_string(unit->GetHp()) + " attack " +
                                 BattleTests::TestPlayController::Number(unit->Attack) + " defence " +
                                 std::to_string(unit->Defense) + " speed " + std::to_string(unit->GetSpeed()));

        ActionSequencer* sequencer = ActionSequencer::get_Instance();
        sequencer->Begin(0, controller, true);
        controller->Line("begin");
        // Each step starts one turn or the next cycle, until the fourth cycle starts; the bound keeps
        // a stalled sequence from hanging the test.
        for (int32_t step = 0; step < 100 && sequencer->CycleNumber < kCycles; ++step)
            sequencer->Update();
        return table;
    }

    GamePrefsFolder m_Prefs;
    GameTests::SeededSource source{kBattleSeed};
    BattleTests::TestPlayController* controller = nullptr;
};

TEST_F(SeededBattleTest, ThreeCyclesMatchTheTableAndASecondProcessWritesTheSameTable)
{
    const std::string table = Fight();
    if (std::getenv(kSeededBattleChild) != nullptr)
    {
        std::cout << "<<<" << table << ">>>" << std::endl;
        return;
    }
    EXPECT_EQ(table, kExpectedTable);
    EXPECT_EQ(GameEngineTests::RunChildTest(
                  "SeededBattleTest.ThreeCyclesMatchTheTableAndASecondProcessWritesTheSameTable", kSeededBattleChild, "1"),
              table);
}
}  // namespace SeededBattleTests

void RegisterBattleTestScripts(cv::Image* image)
{
    cv::RegisterClass<BattleTests::UnitTurnActor>(image);
    cv::RegisterClass<BattleTests::TestPlayController>(image);
    cv::RegisterClass<BattleTests::UnitTurnStarter>(image);
    cv::RegisterClass<BattleTests::BattleTurnStage>(image);
}
