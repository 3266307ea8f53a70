#pragma once
// The passive skill tests' own classes: a presenter that writes down what it plays and calls done
// at once or when told, an action that writes down its targets and may heal them (the nested
// event of the heal-on-heal fixture), and a strike stage that writes down every call.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Passive/SkillEffect.h"
#include "Game/Battle/SkillStage.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Common/Tests/GameTestClasses.h"
#include "Kits/Corvic/Class.h"

namespace GameTests
{
// A unit of the given side on the cell, in its side's list, over a test unit model (key 900 +
// number, 50 of 100 hit points).
inline Game::BattleUnit* PlacedUnit(int32_t number, bool enemy, Game::GridCell cell)
{
    auto* unit = cv::New<Game::BattleUnit>();
    auto* model = TestUnitController::Make(enemy ? 2 : 1, 900 + number, 50, 100);
    model->team = enemy;
    unit->SetController(model);
    unit->IsEnemy = enemy;
    unit->UnitNumber = number;
    unit->set_CellRaw(cell);
    Game::BattleUnitList* list = Game::BattleUnitList::get_Instance();
    (enemy ? list->EngagedEnemies : list->PlayerUnits)->Add(unit);
    return unit;
}

// The bearer's turn end: its turn-end handlers queued and run; true when the chain went on to its
// end.
inline bool RunTurnEnd(Game::BattleUnit* bearer)
{
    bool done = false;
    bearer->TurnEndDone = Game::BattleUnit::UnitHandler::FromLambda([&done](Game::BattleUnit*) { done = true; });
    bearer->QueueTurnEndHandlers();
    bearer->ContinueTurnEnd();
    bearer->TurnEndDone = nullptr;
    return done;
}

// A random source whose every double is the same value and every integer draw its low bound.
class FixedDraw final : public Game::RandomSource
{
public:
    explicit FixedDraw(double value) : value(value) {}
    double NextDouble() override { return value; }
    int32_t Next(int32_t low, int32_t) override { return low; }
    double value;
};

class PresenterProbe final : public System::Object, public Game::ISkillPresenter
{
public:
    std::vector<std::string>* log = nullptr;
    // False: done waits in `pending` until the test calls it.
    bool doneAtOnce = true;
    cv::Delegate<void()>* pending = nullptr;
    int32_t idle = 0;

    void PlaySkill(Game::BattleUnit*, cv::List<Game::BattleUnit*>* targets, int32_t skillId, int32_t,
                   cv::Delegate<void()>* done) override
    {
        log->push_back("play " + std::to_string(skillId) + " on " + std::to_string(targets->get_Count()));
        if (doneAtOnce)
            done->Invoke();
        else
            pending = done;
    }
    void ReportEffect(Game::BattleUnit*, int32_t, cv::List<cv::Str>*, int32_t, int32_t) override {}
    void OnEffectWithoutTargets(bool) override { ++idle; }
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(PresenterProbe, System::Object, CV_INTERFACES(Game::ISkillPresenter), CV_NATIVE(log),
             CV_NONSERIALIZED(doneAtOnce, pending, idle));
};

// Writes "<name> <unit number>" per Apply; with `heal` set it heals the target by the record.
class ProbeAction final : public Game::Passive::SkillAction
{
public:
    std::vector<std::string>* log = nullptr;
    cv::Str name;
    Game::EffectRecordAction* heal = nullptr;
    // Run after the log line when set (the test's own step).
    std::function<void(Game::BattleUnit*)>* then = nullptr;

    void Apply(Game::BattleUnit* target) override
    {
        log->push_back(GameTests::Utf8(name) + " " + std::to_string(target == nullptr ? -1 : target->UnitNumber));
        if (heal != nullptr)
            target->ApplyRecoveryRecord(heal, false);
        if (then != nullptr)
            (*then)(target);
    }
    CV_CLASS(ProbeAction, Game::Passive::SkillAction, CV_NATIVE(log, then), CV_NONSERIALIZED(name, heal));
};

// Writes one line per call: "<operation> <source> <target> ..." with the units' numbers (-1 for none).
class PassiveStageProbe final : public System::Object, public Game::IPassiveStage
{
public:
    std::vector<std::string>* log = nullptr;
    cv::List<Game::BattleUnit*>* sweep = nullptr;
    Game::Passive::SkillAction* pending = nullptr;

    static std::string N(Game::BattleUnit* unit) { return std::to_string(unit == nullptr ? -1 : unit->UnitNumber); }
    void ResolveAction(Game::BattleUnit* attacker, Game::BattleUnit* target, int32_t kind, int32_t slot,
                       float fixedPower) override
    {
        log->push_back("resolve " + N(attacker) + " " + N(target) + " kind " + std::to_string(kind) + " slot " +
                       std::to_string(slot) + " fixed " + std::to_string(int(fixedPower * 10)));
    }
    void QueueSecondTarget(Game::BattleUnit* source, Game::BattleUnit* target) override
    {
        log->push_back("second " + N(source) + " " + N(target));
    }
    void QueuePendingAction(Game::BattleUnit* source, Game::Passive::SkillAction* action) override
    {
        pending = action;
        log->push_back("pending " + N(source));
    }
    void QueueFollowUp(Game::BattleUnit* source, Game::BattleUnit* target, int32_t count) override
    {
        log->push_back("follow " + N(source) + " " + N(target) + " " + std::to_string(count));
    }
    void StartOpponentSweep(Game::BattleUnit* source, cv::List<Game::BattleUnit*>* units) override
    {
        sweep = units;
        log->push_back("sweep " + N(source) + " " + std::to_string(units->get_Count()));
    }
    void EndUnitTurn(Game::BattleUnit* unit) override { log->push_back("end " + N(unit)); }
    // The cell's tile top: (x, 0.5, y).
    Vector3f GetTileTop(Game::GridCell cell) override { return Vector3f(float(cell.x), 0.5f, float(cell.y)); }
    void StartSwapWalks(Game::BattleUnit* owner, Game::BattleUnit* ally, int32_t mode, Game::SequenceEntry*) override
    {
        log->push_back("swap walks " + N(owner) + " " + N(ally) + " " + std::to_string(mode));
    }
    void StartDisplaceWalk(Game::BattleUnit* owner, Game::BattleUnit* ally, Game::SequenceEntry*) override
    {
        log->push_back("displace walk " + N(owner) + " " + N(ally));
    }
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(PassiveStageProbe, System::Object, CV_INTERFACES(Game::IPassiveStage), CV_NATIVE(log),
             CV_NONSERIALIZED(sweep, pending));
};
}  // namespace GameTests
