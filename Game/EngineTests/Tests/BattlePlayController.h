#pragma once
// The engine tests' battle play controller, in the least form a battle needs: it listens to the action
// sequence, runs each unit's turn when the unit's entry starts, lets the unit strike its nearest
// living opponent (ResolveAction) and ends the turn (EndUnitTurn), writing one line of the battle's
// table for every step. Each unit acts through a UnitTurnActor, its entry's actor.
//
//     auto* controller = cv::New<BattleTests::TestPlayController>();
//     controller->table = &table;
//     controller->Join(unit);                        // listeners, turn-end callback, actor
//     ActionSequencer::get_Instance()->Begin(0, controller, true);
//
// A turn, in order: "turn <name> hp <hp>/<max>"; the turn start's regeneration
// (BattleUnit::OnTurnStart; its recovery is written "  regenerates <amount>", and hit points it
// changed "  hp <hp>/<max>"); the unit's effects
// ticked with phase 0 from the last to the first (an expired one is written "  effect <skill id>
// expires"); the strike on the nearest living opponent by grid distance (the earlier unit of the
// opponents' list wins a tie); then the turn-end chain (the unit's kind-4 handlers queued and
// continued), whose end finishes the unit's entry. ResolveAction follows the play controller's
// hit: nothing on a target without hit points; the attack and defence records filled through the
// units' hooks and written in full; the defender's calculator; the damage after the defender's
// OnModifyDamageTaken and times the attacker's DamageFactor, kept as its LastDamage and
// LastCritical; the barriers first, the rest off the target's hit points. No hit events are raised
// (nothing in these battles listens to them), and the repeated and fixed hits of the attacker's
// RepeatLastHit and TurnMode 4 are not made. A unit without hit points cannot act
// ("  <name> cannot act"), and its entry is finished at once.
#include <cstdint>
#include <string>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Battle/Flow/SequenceEntry.h"
#include "Game/Common/Conversions.h"
#include "Game/Player/Stages/GridCell.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"

namespace BattleTests
{
class TestPlayController;

// A unit's actor of the action sequence: its turn is the play controller's.
class UnitTurnActor final : public System::Object, public Game::ISequenceActor
{
public:
    Game::BattleUnit* unit = nullptr;
    TestPlayController* controller = nullptr;
    Game::SequenceEntry* running = nullptr;
    void Execute(int32_t kind, int64_t argument) override;
    void OnCycleReset() override {}
    bool CanAct(Game::SequenceEntry* entry) override
    {
        running = entry;
        return unit->GetHp() > 0;
    }
    void OnCannotAct() override;
    // The unit's turn-end chain is over: its entry is finished.
    void OnTurnEnded(Game::BattleUnit*) { running->Finish(); }
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(UnitTurnActor, System::Object, CV_INTERFACES(Game::ISequenceActor),
             CV_NONSERIALIZED(unit, controller, running), CV_METHODS(OnTurnEnded));
};

class TestPlayController final : public System::Object, public Game::ISequencerListener
{
public:
    std::string* table = nullptr;

    void Line(const std::string& text) { *table += text + "\n"; }
    static std::string Name(Game::BattleUnit* unit) { return Utf8Of(unit->NameText); }
    static std::string Number(float value)
    {
        // Whole numbers print without a fraction; the records hold whole percentages.
        const int32_t whole = Game::TruncToInt32(value);
        return float(whole) == value ? std::to_string(whole) : std::to_string(value);
    }

    // Binds the controller's listeners and the unit's actor and turn-end callback; the unit must
    // have its sequence entry.
    void Join(Game::BattleUnit* unit)
    {
        unit->SetListeners(nullptr, cv::Bind<&TestPlayController::OnRecovered>(this),
                           cv::Bind<&TestPlayController::OnEffectRemoved>(this), nullptr);
        auto* actor = cv::New<UnitTurnActor>();
        actor->unit = unit;
        actor->controller = this;
        unit->sequenceEntry->Actor = actor;
        unit->TurnEndDone = cv::Bind<&UnitTurnActor::OnTurnEnded>(actor);
    }

    // The sequence's listener.
    void OnCycleStarted(int32_t cycle, int32_t) override { Line("cycle " + std::to_string(cycle)); }
    void ResumeEntry(Game::SequenceEntry* entry, int32_t) override { entry->Finish(); }
    cv::Str GetStateName() override { return cv::EmptyString(); }

    void OnRecovered(Game::BattleUnit*, bool isHp, float amount)
    {
        Line(std::string("  regenerates ") + (isHp ? "" : "sp ") + Number(amount));
    }
    void OnEffectRemoved(Game::BattleUnit*, int32_t skillId, int32_t, Game::UnitEffect*)
    {
        Line("  effect " + std::to_string(skillId) + " expires");
    }

    void TakeTurn(Game::BattleUnit* unit)
    {
        Line("turn " + Name(unit) + " hp " + std::to_string(unit->GetHp()) + "/" + std::to_string(unit->MaxHp));
        const int32_t before = unit->GetHp();
        unit->OnTurnStart(nullptr);
        if (unit->GetHp() != before)
            Line("  hp " + std::to_string(unit->GetHp()) + "/" + std::to_string(unit->MaxHp));
        for (int32_t i = unit->effects->get_Count() - 1; i >= 0; --i)
            (*unit->effects)[i]->Tick(0);
        unit->QueueTurnEndHandlers();
        if (Game::BattleUnit* target = NearestOpponent(unit))
            ResolveAction(unit, target, 1, 0, nullptr, 0.0f);
        EndUnitTurn(unit);
    }

    Game::BattleUnit* NearestOpponent(Game::BattleUnit* unit)
    {
        Game::BattleUnit* nearest = nullptr;
        int32_t best = INT32_MAX;
        for (Game::BattleUnit* other : *Game::BattleUnitList::get_Instance()->GetOpponents(unit))
        {
            const int32_t distance = Game::GridCell::GridDistance(unit->get_Cell(), other->get_Cell());
            if (other->GetHp() > 0 && distance < best)
                nearest = other, best = distance;
        }
        return nearest;
    }

    void ResolveAction(Game::BattleUnit* unit, Game::BattleUnit* target, int32_t kind, int32_t slot, System::Object*,
                       float fixedAmount)
    {
        if (target->GetHp() <= 0)
            return;
        const int32_t distance = Game::GridCell::GridDistance(unit->get_Cell(), target->get_Cell());
        unit->stats.PrepareAttackRecord(kind);
        target->stats.PrepareDefenseRecord();
        Game::AttackInfo* attack = fixedAmount > 0 ? unit->stats.BuildAttackInfoWithBase(kind, distance, fixedAmount)
                                                   : unit->stats.BuildAttackInfo(kind, distance, slot, 1);
        Game::DefenseInfo* defense = target->stats.BuildDefenseInfo(kind, distance);
        Line("  strikes " + Name(target) + " at " + std::to_string(distance));
        Line("    attack kind " + std::to_string(attack->Kind) + " side " + std::to_string(attack->Side) + " power " +
             std::to_string(attack->Power) + " crit " + Number(attack->CriticalRate) + "/" +
             Number(attack->CriticalDamage) + " bonus " + Number(attack->BonusPercent) + " damage+ " +
             Number(attack->DamageBonus) + " pen " + Number(attack->Penetration) + " status " +
             std::to_string(attack->StatusPower));
        Line("    defence side " + std::to_string(defense->Side) + (defense->IsLeader ? " leader" : "") + " value " +
             Number(defense->Defense) + " level " + std::to_string(defense->Level) + " bonus " +
             Number(defense->BonusPercent) + " guard " + Number(defense->Guard) + " resist " +
             std::to_string(defense->StatusResistance));
        Game::DamageResult* hit = target->Calculator->Calculate(attack, defense);
        float damage = Game::BattleUnit::RunHook(target->OnModifyDamageTaken, float(hit->amount));
        damage *= unit->DamageFactor;
        unit->LastDamage = Game::TruncToInt32(damage);
        unit->LastCritical = hit->critical;
        const int32_t left = -target->AbsorbDamage(-unit->LastDamage);
        std::string line = "    damage " + std::to_string(unit->LastDamage) + (hit->critical ? " critical" : "");
        if (left != unit->LastDamage)
            line += " absorbed " + std::to_string(unit->LastDamage - left);
        target->ChangeHpAndRefresh(false, -float(left));
        Line(line + " hp " + std::to_string(target->GetHp()) + "/" + std::to_string(target->MaxHp));
    }

    // The unit is ready again; its turn-end chain runs, and its end finishes the unit's entry.
    void EndUnitTurn(Game::BattleUnit* unit)
    {
        unit->Ready = true;
        unit->ContinueTurnEnd();
    }

    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(TestPlayController, System::Object, CV_INTERFACES(Game::ISequencerListener), CV_NATIVE(table),
             CV_METHODS(OnRecovered, OnEffectRemoved));
};

inline void UnitTurnActor::Execute(int32_t, int64_t) { controller->TakeTurn(unit); }
inline void UnitTurnActor::OnCannotAct()
{
    controller->Line("  " + TestPlayController::Name(unit) + " cannot act");
    running->Finish();
}
}  // namespace BattleTests
