/*
 * Carries out passive effects on a unit, largely by delegation. One group hands Id, Value and
 * Reporter to StatusApplier; another reports an amount and then calls the unit's own recovery
 * methods; the rest change its skill countdown or cost percent, report only, or pass the call to
 * an inner action. Where an action reports here, the report goes out before the change. Recovery
 * of a whole side runs through ApplyToSide, which two actions call with different switches.
 */
#include "Game/Battle/Passive/StatusActions.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/StatusApplier.h"
#include "Game/Common/Conversions.h"
#include "Game/Common/RandomUtil.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
namespace
{
// Returns the unit so that the check can sit inside an argument list or before a member access.
BattleUnit* RequireUnit(BattleUnit* unit)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    return unit;
}

// Keeps the low 16 bits without clamping: 65537 becomes 1 and -1 becomes 65535. Only counts from 0
// to 65535 arrive unchanged.
uint16_t TurnsOf(int32_t turns) { return uint16_t(uint32_t(turns) & 0xFFFFu); }

}  // namespace

EffectRecordAction::EffectRecordAction(BattleUnit* source, bool isPercent, float amount)
    : SkillAction(source), Amount(amount), IsPercent(isPercent)
{
}

void EffectRecordAction::Apply(BattleUnit* target)
{
    RequireUnit(target);
    // The report gets a whole number, while the record passed below still holds the fraction: 12.7
    // is reported as 12.
    ReportTo(target, TruncToInt32(Amount), false);
    target->ApplyRecoveryRecord(this, RecoveryFlag);
}
}  // namespace Game

namespace Game::Passive
{
void Status1Action::Apply(BattleUnit* target)
{
    StatusApplier::ApplyStatus1(Id, Value, RequireUnit(target), Reporter, TurnsOf(Turns));
}
void Status4Action::Apply(BattleUnit* target)
{
    StatusApplier::ApplyStatus4(Id, Value, RequireUnit(target), Reporter, TurnsOf(Turns));
}
void Status5Action::Apply(BattleUnit* target)
{
    StatusApplier::ApplyStatus5(Id, Value, RequireUnit(target), Reporter, TurnsOf(Turns));
}
void Status6Action::Apply(BattleUnit* target)
{
    StatusApplier::ApplyStatus6(Id, Value, RequireUnit(target), get_Source(), Reporter, TurnsOf(Turns));
}
void Status9Action::Apply(BattleUnit* target)
{
    StatusApplier::ApplyStatus9(Id, Value, RequireUnit(target), Reporter, TurnsOf(Turns));
}
void Status10Action::Apply(BattleUnit* target)
{
    StatusApplier::ApplyStatus10(Id, Value, RequireUnit(target), Reporter, TurnsOf(Turns));
}
void Status12Action::Apply(BattleUnit* target)
{
    StatusApplier::ApplyStatus12(Id, Value, RequireUnit(target), Reporter, TurnsOf(Turns));
}
void Status13Action::Apply(BattleUnit* target)
{
    // Checked before the draw, so a null target throws without advancing the random source.
    RequireUnit(target);
    // One draw over [1, 2): always 1, but the draw is taken from the battle's random source.
    const int32_t amount = RandomUtil::Range(1, 2);
    // Source stands before target here, the reverse of ApplyStatus6. Both are BattleUnit pointers,
    // so the compiler would not catch a swap.
    StatusApplier::ApplyStatus13(Id, Value, get_Source(), target, Reporter, amount);
}
void ExtraMoveAction::Apply(BattleUnit* target)
{
    StatusApplier::ApplyExtraMove(Id, Value, RequireUnit(target), Reporter, TurnsOf(Turns), Count);
}
void ClearStatusAction::Apply(BattleUnit* target)
{
    StatusApplier::ClearStatus(Id, Value, RequireUnit(target), get_Source(), Reporter);
}

void Status5TimedAction::Apply(BattleUnit* target)
{
    RequireUnit(target);
    // With AddNew set, the lookup is skipped and the applier is called even if the effect is
    // already there.
    if (!AddNew && FindOwnEffect(target) != nullptr)
        return;
    StatusApplier::ApplyStatus5Timed(Id, Value, target, Reporter, TurnsOf(Turns), 0, float(Amount));
}

// The target only selects the side. The reported number is just announced; what is recovered comes
// from the record and SpAmount.
void AlliesRecordAction::ApplyToSide(BattleUnit* target, bool withSp, int32_t reported)
{
    RequireUnit(target);
    cv::List<BattleUnit*>* allies = BattleUnitList::get_Instance()->GetAllies(target);
    if (allies == nullptr)
        cv::ThrowNullReference();
    // Reading the count on each pass keeps the index in range if a recovery shortens the list.
    for (int32_t i = 0; i < allies->get_Count(); ++i)
    {
        // A null entry throws in mid-loop, after the units before it have already recovered.
        BattleUnit* ally = RequireUnit((*allies)[i]);
        ReportTo(ally, reported, false);
        ally->ApplyRecoveryRecord(this, RecoveryFlag);
        if (!withSp)
            continue;
        // One IsPercent covers both HP and SP, so the two cannot be mixed. The flag comes first in
        // the percent call and last in the plain one; keep the orders apart, as bool and numbers
        // convert silently.
        if (IsPercent)
            ally->RecoverSpPercent(RecoveryFlag, float(SpAmount));
        else
            ally->RecoverSp(SpAmount, RecoveryFlag);
    }
}

void AlliesRecordAction::Apply(BattleUnit* target) { ApplyToSide(target, true, TruncToInt32(Amount)); }
// SpAmount is only the number shown here. The constructor passes 0 for it, so another figure has
// to be set afterwards.
void AlliesEffectRecordAction::Apply(BattleUnit* target) { ApplyToSide(target, false, SpAmount); }

void UnitValueAction::Apply(BattleUnit* target)
{
    RequireUnit(target);
    // ReportAmount is independent of Amount: with Amount 30, IsPercent and ReportAmount 120, the
    // report says 120 while the unit is asked to recover 30 percent.
    ReportTo(target, ReportAmount, false);
    if (IsPercent)
        target->RecoverHpPercent(RecoveryFlag, float(Amount));
    else
        target->RecoverHp(Amount, RecoveryFlag);
}

void ValueChangeAction::Apply(BattleUnit* target)
{
    RequireUnit(target);
    ReportTo(target, Amount, false);
    if (IsPercent)
        target->RecoverSpPercent(RecoveryFlag, float(Amount));
    else
        target->RecoverSp(Amount, RecoveryFlag);
}

void ReportAction::Apply(BattleUnit* target) { ReportTo(RequireUnit(target), Amount, true); }
cv::Str ReportAction::ToString() { return CV_LIT(u"Skill effect"); }

void EntryStepAction::Apply(BattleUnit* target)
{
    RequireUnit(target);
    if (IsIncrease && target->IsStatusImmune())
        return;
    // Amount is a magnitude and IsIncrease gives the sign: Amount 2 without it makes a step of -2,
    // taking a countdown of 3 to 1. The sum is not clamped here.
    const int32_t step = IsIncrease ? Amount : -Amount;
    ReportTo(target, step, true);
    target->SetSkillCountdown(target->GetSkillCountdown() + step);
}
cv::Str EntryStepAction::ToString() { return IsIncrease ? CV_LIT(u"Skill wait up") : CV_LIT(u"Skill wait down"); }

void GaugeShiftAction::Apply(BattleUnit* target)
{
    RequireUnit(target);
    ReportTo(target, Amount, false);
    // Shifts add up: two increases of 20 take 100 to 140. The report above carries Amount without
    // the sign.
    target->SkillCostPercent += IsIncrease ? Amount : -Amount;
    target->AddKind1Handler(cv::Bind<&GaugeShiftAction::RestoreCost>(this));
}
// Sets a constant instead of subtracting Amount, so one call undoes all stacked shifts (140 to
// 100) and a repeated call changes nothing more.
void GaugeShiftAction::RestoreCost(BattleUnit* unit) { RequireUnit(unit)->SkillCostPercent = 100; }

void ForwardAction::Apply(BattleUnit* target)
{
    // Only Inner is checked; a null target is left for Inner's Apply to handle.
    if (Inner == nullptr)
        cv::ThrowNullReference();
    Inner->Apply(target);
}
void ForwardActionB::Apply(BattleUnit* target)
{
    if (Inner == nullptr)
        cv::ThrowNullReference();
    Inner->Apply(target);
}
}  // namespace Game::Passive
