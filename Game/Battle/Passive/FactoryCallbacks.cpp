/*
 * Supplies the conditions, target choices and reactions of skill effects as methods of one capture
 * object, which can be bound as delegates. Many bool methods write an amount into the effect's
 * actions before they answer, so that amount belongs to the latest call. The list methods build a
 * new list of units from the selectors or the battle's unit list. The void methods apply actions,
 * attach triggers or reset gates themselves. Holder, Effect, Record and the Allies and Opponents
 * selectors must be set before a method that reads them runs.
 */
#include "Game/Battle/Passive/FactoryCallbacks.h"

#include <algorithm>
#include <cmath>

#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Descriptors/HookModifiers.h"
#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Battle/Passive/SkillTriggers.h"
#include "Game/Battle/Passive/StatusActions.h"
#include "Game/Battle/Passive/SkillActions.h"
#include "Game/Battle/Passive/StrikeActions.h"
#include "Game/Battle/SkillStage.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Player/Stages/GridCell.h"

namespace Game::Passive
{
namespace
{
// percent of a applied to x: (int)(a / 100 * x) in 32-bit float, truncated toward zero.
int32_t PercentOf(float a, float x) { return int32_t(a / 100.0f * x); }
// A fraction, not a percentage: 50 of 200 hit points give 0.25. Callers multiply by 100 or divide
// Value1 by 100 to compare.
float HpRatio(BattleUnit* unit) { return float(unit->GetHp()) / float(unit->Controller->GetMaxHp()); }
// Null stands for a missing action list as well as an index past its end, so callers test the
// result instead of the count.
SkillAction* ActionAt(SkillEffect* effect, int32_t index)
{
    return effect->Actions != nullptr && index < effect->Actions->get_Count() ? (*effect->Actions)[index] : nullptr;
}
// Null also when the action at the index is of another class, so a caller changes only the class
// it names.
template <class A>
A* ActionAs(SkillEffect* effect, int32_t index)
{
    return cv::As<A>(static_cast<System::Object*>(ActionAt(effect, index)));
}
// Writes the amount of the first action, whichever amount-carrying class the row put there.
void SetFirstAmount(SkillEffect* effect, float amount)
{
    // The first class that matches takes the amount. Classes with a whole-number field drop the
    // fraction; an action of none of these classes is left as it was.
    SkillAction* action = ActionAt(effect, 0);
    if (action == nullptr)
        return;
    System::Object* object = action;
    if (auto* record = cv::As<EffectRecordAction>(object))
        record->Amount = amount;
    else if (auto* change = cv::As<ValueChangeAction>(object))
        change->Amount = int32_t(amount);
    else if (auto* entry = cv::As<StatEntryAction>(object))
        entry->Amount = amount;
    else if (auto* rate = cv::As<CriticalRateAction>(object))
        rate->Amount = int32_t(amount);
    else if (auto* skill = cv::As<SkillStrikeAction>(object))
        skill->FixedAmount = int32_t(amount);
    else if (auto* kind7 = cv::As<Kind7StrikeAction>(object))
        kind7->FixedAmount = int32_t(amount);
}
bool Contains(cv::List<GridCell>* cells, GridCell cell) { return cells != nullptr && cells->Contains(cell); }
// Keeps the order of units and returns a new list, also for null units, so callers can iterate it
// without a test. A null `without` excludes nobody.
cv::List<BattleUnit*>* OnCells(cv::List<BattleUnit*>* units, cv::List<GridCell>* cells, BattleUnit* without)
{
    auto* result = cv::New<cv::List<BattleUnit*>>();
    if (units == nullptr)
        return result;
    for (BattleUnit* unit : *units)
        if (unit != nullptr && unit != without && Contains(cells, unit->get_Cell()))
            result->Add(unit);
    return result;
}
// The area comes from the skill's record; unit is handed on to GetTargetCells and need not stand
// on the centre.
cv::List<GridCell>* SkillCells(SkillRecord* record, BattleUnit* unit, GridCell centre)
{
    return BattleCalc::get_Instance()->GetTargetCells(record->areaCode, centre, unit);
}
}  // namespace

// Works on current hit points and writes a whole number: 15 percent of 250 is 37.5, so the amount
// is 37.
bool TableCapture::HpShareOfUnit(BattleUnit* unit, BattleUnit*)
{
    SetFirstAmount(Effect, float(PercentOf(Effect->Value1Exact, float(unit->GetHp()))));
    return true;
}

// The amount grows with the distance in grid steps: Value1 5 at a Manhattan distance of 3 gives
// 15, and distance 0 gives 0.
bool TableCapture::DistanceAmount(BattleUnit*, BattleUnit* defender)
{
    SetFirstAmount(Effect, float(Effect->Value1 * GridCell::ManhattanDistance(Holder->get_Cell(), defender->get_Cell())));
    return true;
}

bool TableCapture::SelfCostForValue2(BattleUnit*, BattleUnit*)
{
    const int32_t hp = Holder->GetHp();
    // The cost is a share of current hit points, never below 1: 10 percent of 250 costs 25, and 10
    // percent of 5 would truncate to 0 and costs 1.
    const int32_t d = std::max(1, int32_t(float(Effect->Value1 * hp) / 100.0f));
    Holder->NotifyRecovered(true, float(-d));
    Holder->ChangeHpAndRefresh(false, float(-d));
    // The cost is paid with Value1, while the amount of the action comes from Value2.
    SetFirstAmount(Effect, float(Effect->Value2));
    return true;
}

bool TableCapture::ChanceNotInStateSignal(BattleUnit* attacker, BattleUnit*)
{
    // The chance is drawn before the status is looked at, so a draw is made even for an attacker
    // the next test refuses.
    if (!RandomUtil::ChancePercent(Effect->Value1))
        return false;
    if (attacker->status != nullptr && attacker->status->Code > 0)
        return false;
    // Other records pass with no side effect; this one also raises the kind-25 call on the holder
    // before it passes.
    if (Record->id != 312009)
        return true;
    Holder->RaiseKind25(Holder);
    return true;
}

// The share is truncated: Value2 30 on 55 damage gives 16.5, stored as 16. The answer is true even
// when the first action is of another class and nothing was written.
bool TableCapture::RateOfDamage(BattleUnit*, int32_t damage)
{
    if (auto* strike = ActionAs<TurnEndStrikeAction>(Effect, 0))
        strike->Rate = std::trunc(float(Effect->Value2) / 100.0f * float(damage));
    return true;
}

// There is no lower bound here: 10 percent of 5 writes 0.
bool TableCapture::ShareOfAmountValue1(BattleUnit*, int32_t amount)
{
    SetFirstAmount(Effect, float(PercentOf(float(Effect->Value1), float(amount))));
    return true;
}

// Like ShareOfAmountValue1 but with a floor of 1, so 10 percent of 5 damage writes 1.
bool TableCapture::ShareOfDamageAtLeastOne(BattleUnit*, int32_t damage)
{
    SetFirstAmount(Effect, float(std::max(1, PercentOf(float(Effect->Value1), float(damage)))));
    return true;
}

// Compared as floats with the limit included: 30 of 120 SP is 25 percent and passes for Value1 25.
bool TableCapture::SpPercentAtLeast(BattleUnit*, BattleUnit*)
{
    return float(Holder->GetSp()) / float(Holder->Controller->GetMaxSp()) * 100.0f >= float(Effect->Value1);
}

// Counts the selector's units, other than the holder, that stand in area 2 around it. With Value1
// 5, three of them write 15. With none, or with no selector, 0 is written and the condition fails.
bool TableCapture::NeighbourCount(BattleUnit*)
{
    cv::List<GridCell>* cells = BattleCalc::get_Instance()->GetArea(2, Holder->get_Cell());
    int32_t m = 0;
    if (Effect->Selector != nullptr)
        for (BattleUnit* unit : *Effect->Selector->Invoke(Holder))
            if (unit != nullptr && unit != Holder && Contains(cells, unit->get_Cell()))
                ++m;
    SetFirstAmount(Effect, float(Effect->Value1 * m));
    return m != 0;
}

bool TableCapture::HpPercentAtMost(BattleUnit*, BattleUnit*) { return HpRatio(Holder) * 100.0f <= float(Effect->Value1); }

// Adds up what the holder already carries from this same skill. Two effects of 10 make 20, which
// is refused for Value2 20 and passes for 25.
bool TableCapture::StackBelowValue2(BattleUnit*)
{
    float sum = 0;
    for (UnitEffect* unitEffect : *Holder->effects)
        if (unitEffect != nullptr && unitEffect->SkillId == Effect->SkillId)
            for (EffectComponent* component : *unitEffect->Components)
                if (cv::As<StatHookModifier>(static_cast<System::Object*>(component)) != nullptr)
                {
                    // Only the first matching component of an effect counts; the break leaves the
                    // component loop, and the next effect is still looked at.
                    sum += component->Amount;
                    break;
                }
    return sum < float(Effect->Value2);
}

bool TableCapture::ShareOfDefenderHp(BattleUnit*, BattleUnit* defender)
{
    SetFirstAmount(Effect, float(PercentOf(float(Effect->Value1), float(defender->GetHp()))));
    return true;
}

bool TableCapture::BothActiveShare(BattleUnit* attacker, BattleUnit* defender, int32_t damage)
{
    // Tested before the write, so a refused call leaves the amount of the last one untouched.
    if (!attacker->IsActiveUnit() || !defender->IsActiveUnit())
        return false;
    SetFirstAmount(Effect, float(std::max(PercentOf(float(Effect->Value1), float(damage)), 1)));
    return true;
}

// The exact opposite of the distance test in AttackerNear: distance 1 is near, 2 is far.
bool TableCapture::DefenderFar(BattleUnit*, BattleUnit* defender)
{
    return GridCell::GridDistance(defender->get_Cell(), Holder->get_Cell()) > 1;
}

// Replaces the effect's selector, so the targets chosen next lie around the other unit. The cells
// are worked out now, but the opponents on them are looked up when the selector is invoked. The
// inner capture gets no Record or Allies; OpponentsOnCells needs only Holder and Cells.
bool TableCapture::AimAtOtherUnit(BattleUnit*, BattleUnit* other)
{
    auto* inner = cv::New<TableCapture>();
    inner->Outer = this;
    inner->Holder = Holder;
    inner->Effect = Effect;
    inner->Cells = SkillCells(Record, Holder, other->get_Cell());
    Effect->Selector = cv::Bind<&TableCapture::OpponentsOnCells>(inner);
    return true;
}

bool TableCapture::DefenderLevelBelow(BattleUnit*, BattleUnit* defender) { return defender->GetLevel() < Holder->GetLevel(); }

bool TableCapture::AttackerNear(BattleUnit* attacker, BattleUnit*)
{
    return GridCell::GridDistance(attacker->get_Cell(), Holder->get_Cell()) < 2;
}

bool TableCapture::SplitDamage(BattleUnit*, BattleUnit*, int32_t damage)
{
    // The second action takes the truncated rest and the first takes damage - v, so no point is
    // lost to rounding: Value1 30 on 101 damage gives v = 70 and 31 for the first.
    const int32_t v = int32_t((1.0f - float(Effect->Value1) / 100.0f) * float(damage));
    if (auto* once = ActionAs<DamageTakenOnceAction>(Effect, 1))
        once->Amount = v;
    SetFirstAmount(Effect, float(damage - v));
    return true;
}

bool TableCapture::DefenderHpRatioAtMost(BattleUnit*, BattleUnit* defender)
{
    return HpRatio(defender) <= float(Effect->Value1) / 100.0f;
}

bool TableCapture::HolderHpRatioAtMost(BattleUnit*, BattleUnit*) { return HpRatio(Holder) <= float(Effect->Value1) / 100.0f; }

bool TableCapture::HolderLevelBelowAttacker(BattleUnit* attacker, BattleUnit*)
{
    return Holder->GetLevel() < attacker->GetLevel();
}

// The percentage is truncated before it is compared, so 309 of 1000 hit points counts as 30 and
// passes for Value1 30. HpPercentAtMost compares the float 30.9 and refuses it.
bool TableCapture::HolderHpPercentAtMostValue1(BattleUnit*, BattleUnit*, int32_t)
{
    return Effect->Value1 >= int32_t(HpRatio(Holder) * 100.0f);
}

bool TableCapture::ShareOfAmountValue2(BattleUnit*, int32_t amount)
{
    SetFirstAmount(Effect, float(PercentOf(float(Effect->Value2), float(amount))));
    return true;
}

// The counterpart of RateOfDamage for the strike with recovery; it reads Value1, not Value2.
bool TableCapture::RateShareOfDamage(BattleUnit*, int32_t damage)
{
    if (auto* strike = ActionAs<TurnEndStrikeRecoveryAction>(Effect, 0))
        strike->Rate = PercentOf(float(Effect->Value1), float(damage));
    return true;
}

bool TableCapture::AttackerIsKind1(BattleUnit* attacker, BattleUnit*) { return attacker->HasKind1Record(); }

bool TableCapture::DefenderIsMarked(BattleUnit*, BattleUnit* defender) { return defender->HasMarkEffect(); }

// One of the four conditions is enough.
bool TableCapture::DefenderIsDisabled(BattleUnit*, BattleUnit* defender)
{
    return defender->HasStatusCode10() || defender->HasStatusCode12() || defender->HasStatusCode9() ||
           defender->IsSideSwapped();
}

cv::List<BattleUnit*>* TableCapture::OpponentsOnSkillCellsOnce(BattleUnit*)
{
    auto* result = cv::New<cv::List<BattleUnit*>>();
    BattleUnitList* units = BattleUnitList::get_Instance();
    // FindOpponentAt can answer the same unit for several cells; the Contains test lists it once,
    // so it is not acted on once per cell.
    for (GridCell cell : *SkillCells(Record, Holder, Holder->get_Cell()))
        if (BattleUnit* opponent = units->FindOpponentAt(Holder, cell); opponent != nullptr && !result->Contains(opponent))
            result->Add(opponent);
    return result;
}

// The Allies selector decides who is a candidate and the area only filters, so the holder stays in
// the list if the selector returns it.
cv::List<BattleUnit*>* TableCapture::AlliesInHolderArea(BattleUnit*)
{
    return OnCells(Allies->Invoke(Holder), BattleCalc::get_Instance()->GetArea(Record->areaCode, Holder->get_Cell()),
                   nullptr);
}

// Walks the plain area of the record's code around the holder, without the target cells of
// SkillCells, and adds what each cell answers. OpponentsAroundHolderOnce is the form that drops
// repeats.
cv::List<BattleUnit*>* TableCapture::OpponentsAroundHolder(BattleUnit*)
{
    auto* result = cv::New<cv::List<BattleUnit*>>();
    BattleUnitList* units = BattleUnitList::get_Instance();
    for (GridCell cell : *BattleCalc::get_Instance()->GetArea(Record->areaCode, Holder->get_Cell()))
        if (BattleUnit* opponent = units->FindOpponentAt(Holder, cell))
            result->Add(opponent);
    return result;
}

cv::List<BattleUnit*>* TableCapture::AlliesOfUnitInSkillCells(BattleUnit* unit)
{
    // An effect without triggers selects nobody.
    if (Effect->TriggerCount() == 0)
        return cv::New<cv::List<BattleUnit*>>();
    // The cells lie around the given unit, but the holder is the unit passed to GetTargetCells.
    // The allies are those of the given unit, which is left out itself.
    return OnCells(BattleUnitList::get_Instance()->GetAllies(unit), SkillCells(Record, Holder, unit->get_Cell()), unit);
}

cv::List<BattleUnit*>* TableCapture::AlliesOnSkillCells(BattleUnit*)
{
    Allies->Invoke(Holder);
    // The list follows the order of the cells, where AlliesInSkillCells follows the order of the
    // Allies selector.
    auto* result = cv::New<cv::List<BattleUnit*>>();
    BattleUnitList* units = BattleUnitList::get_Instance();
    for (GridCell cell : *SkillCells(Record, Holder, Holder->get_Cell()))
        if (BattleUnit* ally = units->FindAllyAt(Holder, cell))
            result->Add(ally);
    return result;
}

cv::List<BattleUnit*>* TableCapture::AlliesInSkillCells(BattleUnit*)
{
    return OnCells(Allies->Invoke(Holder), SkillCells(Record, Holder, Holder->get_Cell()), nullptr);
}

cv::List<BattleUnit*>* TableCapture::OpponentsBeside(BattleUnit*)
{
    auto* result = cv::New<cv::List<BattleUnit*>>();
    BattleUnitList* units = BattleUnitList::get_Instance();
    // Area 2 is fixed here, whatever area the skill's record names.
    for (GridCell cell : *BattleCalc::get_Instance()->GetArea(2, Holder->get_Cell()))
        if (BattleUnit* opponent = units->FindOpponentAt(Holder, cell))
            result->Add(opponent);
    return result;
}

cv::List<BattleUnit*>* TableCapture::OpponentsInHolderArea(BattleUnit* unit)
{
    auto* result = cv::New<cv::List<BattleUnit*>>();
    BattleUnitList* units = BattleUnitList::get_Instance();
    // Uses the holder's own AreaCode, not the record's.
    for (GridCell cell : *BattleCalc::get_Instance()->GetArea(Holder->AreaCode, Holder->get_Cell()))
    {
        BattleUnit* opponent = units->FindOpponentAt(Holder, cell);
        // The unit passed in and the holder's partner are left out of the targets.
        if (opponent != nullptr && opponent != unit && opponent != Holder->get_Partner())
            result->Add(opponent);
    }
    return result;
}

cv::List<BattleUnit*>* TableCapture::PartnerOnly(BattleUnit*)
{
    auto* result = cv::New<cv::List<BattleUnit*>>();
    result->Add(Holder->get_Partner());
    return result;
}

cv::List<BattleUnit*>* TableCapture::OtherAlliesInSkillCells(BattleUnit*)
{
    return OnCells(BattleUnitList::get_Instance()->GetAllies(Holder), SkillCells(Record, Holder, Holder->get_Cell()),
                   Holder);
}

cv::List<BattleUnit*>* TableCapture::OpponentsInSkillCells(BattleUnit*)
{
    return OnCells(Opponents->Invoke(Holder), SkillCells(Record, Holder, Holder->get_Cell()), nullptr);
}

cv::List<BattleUnit*>* TableCapture::OpponentsOnSkillCellsLinked(BattleUnit*)
{
    auto* result = cv::New<cv::List<BattleUnit*>>();
    BattleUnitList* units = BattleUnitList::get_Instance();
    for (GridCell cell : *SkillCells(Record, Holder, Holder->get_Cell()))
        if (BattleUnit* opponent = units->FindOpponentAt(Holder, cell))
            result->Add(opponent);
    if (Effect->Actions != nullptr)
        for (SkillAction* action : *Effect->Actions)
            if (auto* link = cv::As<ParticleLinkAction>(static_cast<System::Object*>(action)))
            {
                // Each link action gets a list of its own, so later changes to the returned list
                // do not reach the linked targets.
                auto* copy = cv::New<cv::List<BattleUnit*>>();
                for (BattleUnit* unit : *result)
                    copy->Add(unit);
                link->TargetList = copy;
            }
    return result;
}

cv::List<BattleUnit*>* TableCapture::OtherAllies(BattleUnit*)
{
    auto* result = cv::New<cv::List<BattleUnit*>>();
    // The holder is the only one dropped; no cell or distance is looked at.
    for (BattleUnit* unit : *Allies->Invoke(Holder))
        if (unit != Holder)
            result->Add(unit);
    return result;
}

// Reads the cells AimAtOtherUnit stored, but asks for the opponents at the moment of the call, so
// units that moved since then are judged by where they stand now.
cv::List<BattleUnit*>* TableCapture::OpponentsOnCells(BattleUnit*)
{
    return OnCells(BattleUnitList::get_Instance()->GetOpponents(Holder), Cells, nullptr);
}

bool TableCapture::OpposedShares(BattleUnit* defender, int32_t damage)
{
    // The share is at least 1 and is taken from the defender and given to the holder: Value1 20 on
    // 52 damage is 10.4, so the amounts are -10 and 10.
    const float g = std::max(float(Effect->Value1) / 100.0f * float(damage), 1.0f);
    auto* first = ActionAs<ValueChangeAction>(Effect, 0);
    auto* second = ActionAs<ValueChangeAction>(Effect, 1);
    if (first == nullptr || second == nullptr)
        return false;
    first->Amount = int32_t(-g);
    second->Amount = int32_t(g);
    first->Apply(defender);
    second->Apply(Holder);
    // Both actions have been applied here already, so the answer is false on this path too; a true
    // would let the caller go on with the effect.
    return false;
}

bool TableCapture::ChanceOfValue2(BattleUnit*, BattleUnit*) { return RandomUtil::ChancePercent(Effect->Value2); }

bool TableCapture::DefenderSurvivesWithin(BattleUnit*, BattleUnit* defender, int32_t damage)
{
    const int32_t left = defender->GetHp() - damage;
    // A hit that leaves nothing fails. The remaining percentage is truncated: 100 hit points less
    // 39 leave 61 of 200, which is 30.5 and passes for Value1 30.
    return left > 0 && Effect->Value1 >= int32_t(float(left) / float(defender->Controller->GetMaxHp()) * 100.0f);
}

bool TableCapture::DefenderRatioAfterWithin(BattleUnit*, BattleUnit* defender, int32_t damage)
{
    float max = 0;
    // GetHpRatioAfter also fills max, which is not used here. The test on r then drops a hit that
    // leaves no hit points.
    const float r = defender->GetHpRatioAfter(damage, max) * 100.0f;
    return r > 0 && Effect->Value1 >= int32_t(r);
}

void TableCapture::ResetHealedGateAndContinue(TriggerKind, BattleUnit* unit)
{
    if (auto* healed = Effect->GetTrigger<HealedTrigger>(); healed != nullptr && healed->Gate != nullptr)
        healed->Gate->Reset();
    // Runs whether or not a gate was found, so the unit's turn end goes on in both cases.
    unit->ContinueTurnEnd();
}

void TableCapture::ResetFirstGateAndRefresh(TriggerKind, BattleUnit*)
{
    // Resets the first trigger's gate whatever its class; RearmFirstGate does so only for a
    // OnceGate and does not refresh the sequencer.
    if (SkillTrigger* first = Effect->GetTrigger(0); first != nullptr && first->Gate != nullptr)
        first->Gate->Reset();
    ActionSequencer::get_Instance()->RefreshCallState();
}

void TableCapture::ActivateOnAlliesInSkillCells(TriggerKind kind, BattleUnit*, BattleUnit*, int32_t)
{
    // The targets are chosen here, at the time of the trigger, and handed to Activate in place of
    // the effect's own selector.
    Effect->Activate(kind, OnCells(Allies->Invoke(Holder), SkillCells(Record, Holder, Holder->get_Cell()), nullptr));
}

void TableCapture::HolderThenOthers(TriggerKind kind, BattleUnit* unit)
{
    // The others are collected before the first action touches the holder, so its result cannot
    // change who is selected. The holder is left out, as it gets the first action and the others
    // the second.
    auto* list = cv::New<cv::List<BattleUnit*>>();
    if (Effect->Selector != nullptr)
        for (BattleUnit* other : *Effect->Selector->Invoke(unit))
            if (other != Holder)
                list->Add(other);
    if (SkillAction* first = ActionAt(Effect, 0))
        first->Apply(Holder);
    Effect->ActivateWithAction(int32_t(kind), list, ActionAt(Effect, 1));
}

void TableCapture::FirstOnDefenderOfKind1(TriggerKind, BattleUnit* attacker, BattleUnit* defender)
{
    // The attacker is the one tested, while the action falls on the defender.
    if (attacker->HasKind1Record())
        if (SkillAction* first = ActionAt(Effect, 0))
            first->Apply(defender);
}

void TableCapture::SecondOnAllies(TriggerKind, BattleUnit* unit)
{
    SkillAction* second = ActionAt(Effect, 1);
    // Other allies get the second action at once. The holder gets it through the presentation,
    // which receives SecondOnHolder as its callback, or directly when there is no presentation. If
    // the selector does not return the holder, it gets nothing.
    for (BattleUnit* ally : *Allies->Invoke(Holder))
    {
        if (ally != Holder)
        {
            if (second != nullptr)
                second->Apply(ally);
        }
        else if (Effect->Presentation != nullptr)
            Effect->Presentation->Invoke(Holder, cv::New<cv::List<BattleUnit*>>(), Effect->SkillId, Effect->Priority,
                                         cv::Bind<&TableCapture::SecondOnHolder>(this));
        else
            SecondOnHolder();
    }
    unit->ContinueTurnEnd();
}

void TableCapture::SecondOnHolder()
{
    // Looked up again here because the delegate carries no arguments beyond the capture.
    if (SkillAction* second = ActionAt(Effect, 1))
        second->Apply(Holder);
}

void TableCapture::RearmFirstGate(TriggerKind, BattleUnit*)
{
    SkillTrigger* first = Effect->GetTrigger(0);
    if (first != nullptr)
        if (auto* once = cv::As<OnceGate>(static_cast<System::Object*>(first->Gate)))
            once->Reset();
}

bool TableCapture::HolderWalkPending(BattleUnit*, BattleUnit*) { return Holder->WalkPending; }

bool TableCapture::SaveDefenderAtOneOnce(BattleUnit*, BattleUnit* defender, int32_t damage)
{
    // A defender that already carries an effect of this skill is refused before anything else
    // happens.
    if (defender->effects != nullptr)
        for (UnitEffect* unitEffect : *defender->effects)
            if (unitEffect != nullptr && unitEffect->SkillId == Record->id)
                return false;
    if (Presenter != nullptr)
        Presenter->SuppressHitEvents();
    const int32_t hp = defender->GetHp();
    float max = 0;
    const float r = defender->GetHpRatioAfter(damage, max);
    SkillTrigger* first = Effect->GetTrigger(0);
    auto* once = first != nullptr ? cv::As<OnceGate>(static_cast<System::Object*>(first->Gate)) : nullptr;
    // Armed is only read; this method does not use the gate up. RearmFirstGate is the callback
    // that resets such a gate.
    if (once == nullptr || !once->Armed)
        return false;
    // r is a fraction, so the save applies when the hit would leave a tenth of the hit points or
    // less.
    if (r > 0.1f)
        return false;
    // Raises the hit points so that the full damage leaves 1: with 30 hit points and 50 damage the
    // difference is -20, 21 are added, and 51 - 50 = 1. A hit that leaves something needs no
    // change and still answers true.
    if (hp - damage <= 0)
        defender->ChangeHpAndRefresh(false, float(int32_t(-float(hp - damage)) + 1));
    return true;
}

bool TableCapture::SurviveAtOneOnce(int32_t hitPoints, int32_t)
{
    // Written as a negated comparison so that a ratio of 0 / 0, which compares false with
    // everything, is refused too.
    if (!(float(hitPoints) / float(Holder->Controller->GetMaxHp()) * 100.0f >= float(Effect->Value1)))
        return false;
    // The gate is asked only after the share has passed, so a call refused above does not reach
    // Test.
    if (PreparedGate == nullptr || !PreparedGate->Test())
        return false;
    if (Presenter != nullptr)
        Presenter->PlayUnitEffect(Holder);
    Holder->SetHp(1);
    return true;
}

bool TableCapture::SurviveWhileCounted(int32_t hitPoints, int32_t)
{
    if (!(float(hitPoints) / float(Holder->Controller->GetMaxHp()) * 100.0f >= float(Effect->Value1)))
        return false;
    auto* counted = cv::As<LimitedCountGate>(static_cast<System::Object*>(PreparedGate));
    // The limit itself is still allowed: with Limit 3, a Counter of 3 passes and 4 is refused. The
    // counter is not changed here.
    if (counted == nullptr || counted->Limit < counted->Counter)
        return false;
    // The 1 is a change added to the hit points, where SurviveAtOneOnce sets them to 1.
    Holder->ChangeHpAndRefresh(false, 1.0f);
    if (Presenter != nullptr)
    {
        auto* targets = cv::New<cv::List<BattleUnit*>>();
        targets->Add(Holder);
        Presenter->PlaySkill(Holder, targets, Record->id, Priority, nullptr);
    }
    return true;
}

bool TableCapture::HealOfOtherRecordOnce(BattleUnit* unit, EffectRecordAction* record, int32_t)
{
    // A heal from this same skill is refused, so the effect does not answer its own healing. Heals
    // on the holder are refused as well.
    if (record == nullptr || record->Id == Effect->SkillId || unit == Holder)
        return false;
    auto* healed = Effect->GetTrigger<HealedByTrigger>();
    auto* distinct = healed != nullptr ? cv::As<DistinctGate>(static_cast<System::Object*>(healed->Gate)) : nullptr;
    // Asked last, so ids refused above are not offered to the gate. An effect without a
    // HealedByTrigger holding a DistinctGate is refused.
    return distinct != nullptr && distinct->AdmitId(record->Id);
}

cv::List<BattleUnit*>* TableCapture::OpponentsAroundHolderOnce(BattleUnit*)
{
    auto* result = cv::New<cv::List<BattleUnit*>>();
    BattleUnitList* units = BattleUnitList::get_Instance();
    for (GridCell cell : *BattleCalc::get_Instance()->GetArea(Record->areaCode, Holder->get_Cell()))
        if (BattleUnit* opponent = units->FindOpponentAt(Holder, cell); opponent != nullptr && !result->Contains(opponent))
            result->Add(opponent);
    return result;
}

void TableCapture::AttachSecondToOpponents(TriggerKind, BattleUnit*)
{
    for (BattleUnit* opponent : *BattleUnitList::get_Instance()->GetOpponents(Holder))
    {
        // The trigger attached is the second, so an effect with fewer than two has nothing to
        // attach.
        if (Effect->TriggerCount() < 2 || Effect->IsAffected(opponent))
            continue;
        // Recorded as affected, as the other sequencer callbacks do: otherwise every call would
        // attach the trigger to the same opponent once more and its hits would strike once per call.
        Effect->GetTrigger(1)->Attach(opponent);
        Effect->AddAffected(opponent);
    }
    ActionSequencer::get_Instance()->RefreshCallState();
}

void TableCapture::StrikeDefenderAroundHolder(TriggerKind, BattleUnit* attacker, BattleUnit* defender)
{
    // The holder's own strikes cause no follow-up.
    if (attacker == Holder)
        return;
    if (!Contains(BattleCalc::get_Instance()->GetArea(Record->areaCode, Holder->get_Cell()), defender->get_Cell()))
        return;
    auto* call = ActionAs<SceneCallAction>(Effect, 0);
    if (call == nullptr)
        return;
    float delta = 0;
    // The strike uses the holder's power, not the attacker's: a power of 45 with Value2 50 gives
    // 22.5, truncated to 22. The call fills delta, which is not used here.
    call->Count = int32_t(Holder->GetAttackPowerOfKind(1, delta) * (float(Effect->Value2) / 100.0f));
    call->Apply(defender);
}

void TableCapture::AttachDamageTakenToAllies(TriggerKind, BattleUnit*)
{
    for (BattleUnit* ally : *Allies->Invoke(Holder))
    {
        // The holder keeps its own damage out of this, and an ally marked as affected is skipped
        // so the trigger is not attached to it twice.
        if (ally == Holder || Effect->IsAffected(ally))
            continue;
        if (auto* taken = Effect->GetTrigger<DamageTakenTrigger>())
        {
            taken->Attach(ally);
            Effect->AddAffected(ally);
        }
    }
    ActionSequencer::get_Instance()->RefreshCallState();
}

void TableCapture::ShareDamageWithHolder(TriggerKind kind, BattleUnit* attacker, BattleUnit* defender, int32_t damage)
{
    if (!Contains(BattleCalc::get_Instance()->GetArea(2, Holder->get_Cell()), defender->get_Cell()))
        return;
    auto* taken = ActionAs<DamageTakenAction>(Effect, 0);
    if (taken == nullptr)
        return;
    // Halves round to the even neighbour, as the engine's rounding does.
    const int32_t w = int32_t(std::nearbyint(float(Effect->Value1) / 100.0f * float(damage)));
    // The defender's part is the remainder, so the two parts add up to the damage: Value1 50 on 25
    // gives 12.5, rounded to w = 12, and 13 stay with the defender. It is written before
    // ActivateForUnit so that the activation finds it.
    taken->Amount = damage - w;
    Effect->ActivateForUnit(kind, defender);
    // The holder's part is dealt through the stage, with the original attacker as its source. It
    // is left out when the presenter's object is no IPassiveStage.
    if (Presenter != nullptr)
        if (auto* stage = cv::As<IPassiveStage>(static_cast<System::Object*>(Presenter->CvObject())))
            stage->ResolveAction(attacker, Holder, 4, Priority, float(w));
}

void TableCapture::AttachSecondToEveryone(TriggerKind, BattleUnit*)
{
    for (BattleUnit* ally : *Allies->Invoke(Holder))
    {
        // Allies and opponents are both recorded as affected, so a repeated call attaches only to
        // units that joined since the last one. The holder is not left out here.
        if (Effect->IsAffected(ally))
            continue;
        if (Effect->TriggerCount() < 2)
            return;
        Effect->GetTrigger(1)->Attach(ally);
        Effect->AddAffected(ally);
    }
    for (BattleUnit* opponent : *Opponents->Invoke(Holder))
    {
        if (Effect->IsAffected(opponent))
            continue;
        Effect->GetTrigger(1)->Attach(opponent);
        Effect->AddAffected(opponent);
    }
    ActionSequencer::get_Instance()->RefreshCallState();
}

void TableCapture::FirstOnHolderWhenOtherHealed(TriggerKind, BattleUnit* unit, EffectRecordAction*, int32_t)
{
    // Only another unit's healing counts, and the action then falls on the holder, not on the unit
    // healed.
    if (unit == Holder)
        return;
    if (SkillAction* first = ActionAt(Effect, 0))
        first->Apply(Holder);
}
}  // namespace Game::Passive
