/*
 * Runs the fire path shared by the signature classes and keeps the record of nested fires. A Fire
 * passes through Dropped, the predicate, GateAdmits and Call, and ends at the first refusal; the
 * order matters because Dropped counts and a gate may count too. The firing flag belongs to one
 * trigger, while the logged flag and the drop counter below are shared by all triggers.
 */
#include "Game/Battle/Passive/SkillTrigger.h"

#include "Game/Battle/Passive/TriggerGate.h"
#include "Game/Common/GameLog.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
// Indexed by the enum's value, so a new kind needs its name at the same position: DamageTaken is 9
// and its name stands at index 9.
const char* const kTriggerKindNames[kTriggerKindCount] = {
    "None",        "Attack",      "Notified",    "HitDealt",   "RoundCall",  "RecoveryPhase", "CriticalHit",
    "BeforeHit",   "IncomingDamage", "DamageTaken", "TurnEnd", "Reset",      "Healed",        "Evaded",
    "RateDamage",  "ForcedMove",  "Defeated",    "SkillSignal", "MarkedEntry", "TurnClose",   "HealedBy",
};

namespace
{
bool reentryNoted = false;
// ResetReentryNotice leaves this alone, so the count for one battle is the difference of two
// readings.
int32_t droppedFires = 0;
}  // namespace

bool SkillTrigger::GateAdmits()
{
    return Gate == nullptr || Gate->Test();
}

// Not a plain query: a true answer has already counted the drop, so ask it once per fire.
bool SkillTrigger::Dropped()
{
    if (!firing)
        return false;
    NoteReentry();
    return true;
}

void SkillTrigger::NoteReentry()
{
    ++droppedFires;
    // The count comes before this return: three drops in one battle add 3 but log one line,
    // whichever triggers they came from.
    if (reentryNoted)
        return;
    reentryNoted = true;
    GameLog::Info(cv::Format(CV_LIT(u"A passive skill trigger of kind {0} fired again inside its own activation; "
                                    u"the nested fire is dropped"),
                             int32_t(Kind)));
}

void SkillTrigger::ResetReentryNotice()
{
    reentryNoted = false;
}

int32_t SkillTrigger::DroppedFires()
{
    return droppedFires;
}

void UnitTrigger::Fire(BattleUnit* unit)
{
    if (Dropped())
        return;
    // PredicateAs casts without a check, unlike CallbackAs, so Predicate must hold this class's
    // own predicate type.
    if (auto* predicate = PredicateAs<UnitTriggerPredicate>(); predicate != nullptr && !predicate->Invoke(unit))
        return;
    if (!GateAdmits())
        return;
    Call<UnitTriggerCallback>(unit);
}

void CheckedUnitTrigger::Fire(BattleUnit* unit, bool go)
{
    if (Dropped())
        return;
    // Tested after Dropped, so a nested fire with go false still counts as a drop.
    if (!go)
        return;
    if (auto* predicate = PredicateAs<CheckedUnitTriggerPredicate>(); predicate != nullptr && !predicate->Invoke(unit))
        return;
    if (!GateAdmits())
        return;
    Call<UnitTriggerCallback>(unit);
}

void UnitPairTrigger::Fire(BattleUnit* first, BattleUnit* second)
{
    if (Dropped())
        return;
    if (auto* predicate = PredicateAs<UnitPairTriggerPredicate>();
        predicate != nullptr && !predicate->Invoke(first, second))
        return;
    if (!GateAdmits())
        return;
    Call<PairTriggerCallback>(first, second);
}

void UnitAmountTrigger::Fire(BattleUnit* unit, int32_t amount)
{
    if (Dropped())
        return;
    if (auto* predicate = PredicateAs<UnitAmountTriggerPredicate>();
        predicate != nullptr && !predicate->Invoke(unit, amount))
        return;
    if (!GateAdmits())
        return;
    Call<AmountTriggerCallback>(unit, amount);
}

void UnitAmountRefTrigger::Fire(BattleUnit* unit, int32_t& amount)
{
    if (Dropped())
        return;
    // The predicate writes into the raiser's variable, and the change stays even when the fire
    // stops here: if it turns 100 into 60 and returns false, the raiser goes on with 60. The
    // callback below gets a copy and cannot change it.
    if (auto* predicate = PredicateAs<UnitAmountRefTriggerPredicate>();
        predicate != nullptr && !predicate->Invoke(unit, amount))
        return;
    if (!GateAdmits())
        return;
    Call<AmountTriggerCallback>(unit, int32_t(amount));
}

void UnitPairAmountTrigger::Fire(BattleUnit* unit, EffectRecordAction* record, int32_t amount)
{
    if (Dropped())
        return;
    if (auto* predicate = PredicateAs<UnitPairAmountTriggerPredicate>();
        predicate != nullptr && !predicate->Invoke(unit, record, amount))
        return;
    if (!GateAdmits())
        return;
    Call<PairAmountTriggerCallback>(unit, record, amount);
}

void UnitPairValueTrigger::Fire(BattleUnit* first, BattleUnit* second, int32_t amount)
{
    if (Dropped())
        return;
    if (auto* predicate = PredicateAs<UnitPairValueTriggerPredicate>();
        predicate != nullptr && !predicate->Invoke(first, second, amount))
        return;
    if (!GateAdmits())
        return;
    Call<PairValueTriggerCallback>(first, second, amount);
}

void AmountPairTrigger::Fire(int32_t first, int32_t second)
{
    if (Dropped())
        return;
    if (auto* predicate = PredicateAs<AmountPairTriggerPredicate>();
        predicate != nullptr && !predicate->Invoke(first, second))
        return;
    if (!GateAdmits())
        return;
    Call<AmountPairTriggerCallback>(first, second);
}
}  // namespace Game
