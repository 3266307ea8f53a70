#pragma once
// The fixture of the play controller's headless battles: the master data afresh, the game's log
// recorded, an empty unit list and a play controller in battle mode; Unit makes a unit over a test
// model on its side with hit points, skill points, move points and an active skill in every slot
// (area pattern 1, aimed at the nearest opponent; its row in the skill table).
#include <gtest/gtest.h>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/Common/GameLog.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Game/Flow/Play/PlayController.h"
#include "Kits/Corvic/Runtime.h"

namespace GameTests
{
class BattleFieldTest : public MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        Game::GameLog::SetSink(&RecordErrors);
        Errors().clear();
        Game::BattleUnitList::get_Instance()->Clear();
        controller = cv::New<Game::PlayController>();
        controller->battleMode = true;
    }
    void TearDown() override
    {
        Game::BattleUnitList::get_Instance()->Clear();
        Game::PlayActionLink::Set({});
        Game::GameLog::SetSink(nullptr);
    }

    Game::BattleUnit* Unit(bool enemy, Game::GridCell cell, int32_t hp = 50)
    {
        auto* unit = cv::New<Game::BattleUnit>();
        TestUnitController* model = TestUnitController::Make(enemy ? 2 : 1, ++keys, hp, 100);
        model->team = enemy;
        model->sp = model->maxSp = 100;
        auto* skill = cv::New<Game::SkillRecord>();
        skill->id = 990100 + int32_t(keys);
        skill->activeFlag = 1;
        skill->areaCode = 1;
        skill->targetRule = Game::RowText(&Game::MasterTexts::kRuleFoeNear);
        model->skill = skill;
        data->get_SkillTable()->AddOrReplace(skill->id, 0, 0, skill);
        unit->SetController(model);
        unit->IsEnemy = enemy;
        unit->side = enemy ? Game::BattleUnit::kOpposingSide : 0;
        unit->NameText = cv::Str(enemy ? "Enemy" : "Ally");
        unit->set_CellRaw(cell);
        unit->MovePoints = 2;
        Game::BattleUnitList* list = Game::BattleUnitList::get_Instance();
        (enemy ? list->EngagedEnemies : list->PlayerUnits)->Add(unit);
        return unit;
    }
    static TestUnitController* Model(Game::BattleUnit* unit)
    {
        return cv::As<TestUnitController>(unit->Controller->CvObject());
    }
    static Game::SkillRecord* Skill(Game::BattleUnit* unit) { return unit->Controller->GetSkill(0); }

    Game::PlayController* controller = nullptr;
    int64_t keys = 0;
};
}  // namespace GameTests
