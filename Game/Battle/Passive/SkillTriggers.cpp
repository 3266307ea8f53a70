/*
 * Subscribes the concrete triggers to a unit and supplies the Fire of those that need more than
 * their signature class offers. Attach and Detach must bind the same method of the same trigger,
 * because removal looks for an equal handler. The macro-made triggers hand their Fire straight to
 * a table entry, while ResetTrigger filters the unit first. SequencerTrigger and
 * TurnFinishedTrigger override Fire so that a fire that ends without reaching the callback still
 * moves the battle on.
 */
#include "Game/Battle/Passive/SkillTriggers.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Flow/ActionSequencer.h"

namespace Game
{
namespace
{
// Throws before anything is subscribed or Holder is written, so a null target leaves the trigger
// as it was.
BattleUnit* Checked(BattleUnit* target)
{
    if (target == nullptr)
        cv::ThrowNullReference();
    return target;
}
}  // namespace

// A trigger on entry `number` of the unit's table, its Fire the handler.
#define GAME_DETAIL_HUB_TRIGGER(Name, Base, number)                                    \
    void Name::Attach(BattleUnit* target)                                              \
    {                                                                                  \
        Checked(target)->AddKind##number##Handler(cv::Bind<&Base::Fire>(this));        \
    }                                                                                  \
    void Name::Detach(BattleUnit* target)                                              \
    {                                                                                  \
        Checked(target)->RemoveKind##number##Handler(cv::Bind<&Base::Fire>(this));     \
    }
// Attach does not leave an earlier unit: attached to one unit and then another, the trigger stays
// subscribed to both while Holder names the second.
#define GAME_DETAIL_HOLDING_HUB_TRIGGER(Name, Base, number)                            \
    void Name::Attach(BattleUnit* target)                                              \
    {                                                                                  \
        Checked(target)->AddKind##number##Handler(cv::Bind<&Base::Fire>(this));        \
        Holder = target;                                                               \
    }                                                                                  \
    void Name::Detach(BattleUnit* target)                                              \
    {                                                                                  \
        Checked(target)->RemoveKind##number##Handler(cv::Bind<&Base::Fire>(this));     \
        Holder = nullptr;                                                              \
    }
// The numbers are handler table entries, not TriggerKind values: AttackTrigger listens to entry 6
// while its kind, Attack, is 1. Base must be the class whose Fire has the entry's signature;
// ActionEntryTrigger names itself because it declares its own Fire.
GAME_DETAIL_HUB_TRIGGER(AttackTrigger, UnitPairTrigger, 6)
GAME_DETAIL_HUB_TRIGGER(AttackInStateTrigger, UnitPairTrigger, 7)
GAME_DETAIL_HUB_TRIGGER(NotifiedTrigger, UnitTrigger, 24)
GAME_DETAIL_HUB_TRIGGER(HitDealtTrigger, UnitAmountTrigger, 8)
GAME_DETAIL_HUB_TRIGGER(RecoveryPhaseTrigger, UnitPairTrigger, 2)
GAME_DETAIL_HUB_TRIGGER(CriticalHitTrigger, UnitPairTrigger, 13)
GAME_DETAIL_HUB_TRIGGER(BeforeHitTrigger, UnitPairTrigger, 9)
GAME_DETAIL_HUB_TRIGGER(IncomingDamageTrigger, UnitAmountRefTrigger, 19)
GAME_DETAIL_HUB_TRIGGER(DamageTakenTrigger, UnitPairValueTrigger, 10)
GAME_DETAIL_HUB_TRIGGER(EvadeTrigger, UnitTrigger, 14)
GAME_DETAIL_HUB_TRIGGER(RateDamageTrigger, UnitAmountTrigger, 20)
GAME_DETAIL_HUB_TRIGGER(ForcedMoveTrigger, UnitPairTrigger, 21)
GAME_DETAIL_HUB_TRIGGER(DefeatTrigger, AmountPairTrigger, 22)
GAME_DETAIL_HUB_TRIGGER(SkillSignalTrigger, UnitTrigger, 25)
GAME_DETAIL_HUB_TRIGGER(ActionEntryTrigger, ActionEntryTrigger, 26)
GAME_DETAIL_HOLDING_HUB_TRIGGER(TurnEndTrigger, CheckedUnitTrigger, 3)
GAME_DETAIL_HOLDING_HUB_TRIGGER(HealedTrigger, UnitAmountTrigger, 16)
GAME_DETAIL_HOLDING_HUB_TRIGGER(HealedByTrigger, UnitPairAmountTrigger, 17)
#undef GAME_DETAIL_HUB_TRIGGER
#undef GAME_DETAIL_HOLDING_HUB_TRIGGER

void ResetTrigger::Attach(BattleUnit* target)
{
    Checked(target)->AddKind1Handler(cv::Bind<&ResetTrigger::OnReset>(this));
    Holder = target;
}

void ResetTrigger::Detach(BattleUnit* target)
{
    Checked(target)->RemoveKind1Handler(cv::Bind<&ResetTrigger::OnReset>(this));
    Holder = nullptr;
}

// A null unit or one with 0 hit points stops before Fire, so neither the predicate nor a counting
// gate notices the event.
void ResetTrigger::OnReset(BattleUnit* unit)
{
    if (unit != nullptr && unit->GetHp() >= 1)
        Fire(unit);
}

void SequencerTrigger::Attach(BattleUnit* target)
{
    // The method is named through UnitTrigger, but Fire is virtual, so the override below runs.
    // Priority is read now; a later change to the field is not passed on until the next Attach or
    // Detach.
    Checked(target)->SetLinked(true, cv::Bind<&UnitTrigger::Fire>(static_cast<UnitTrigger*>(this)), Priority);
}

void SequencerTrigger::Detach(BattleUnit* target)
{
    Checked(target)->SetLinked(false, cv::Bind<&UnitTrigger::Fire>(static_cast<UnitTrigger*>(this)), Priority);
}

void SequencerTrigger::Fire(BattleUnit* unit)
{
    if (!Dropped() && unit != nullptr && unit->GetHp() > 0)
    {
        auto* predicate = PredicateAs<UnitTriggerPredicate>();
        // Call returns false for a null or mismatched callback, which then falls through to the
        // refresh like a refusal, although the gate has already been asked.
        if ((predicate == nullptr || predicate->Invoke(unit)) && GateAdmits() && Call<UnitTriggerCallback>(unit))
            return;
    }
    ActionSequencer::get_Instance()->RefreshCallState();
}

void TurnFinishedTrigger::Attach(BattleUnit* target)
{
    UnitHandler* continuation = nullptr;
    Checked(target)->AddTurnEndHandler(cv::Bind<&UnitTrigger::Fire>(static_cast<UnitTrigger*>(this)), continuation);
}

void TurnFinishedTrigger::Detach(BattleUnit* target)
{
    // Removes by entry number what Attach added through AddTurnEndHandler; the bound method has to
    // stay the same in both.
    Checked(target)->RemoveKind4Handler(cv::Bind<&UnitTrigger::Fire>(static_cast<UnitTrigger*>(this)));
}

void TurnFinishedTrigger::Fire(BattleUnit* unit)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    // TurnMode is tested before Dropped, so a nested fire in modes 1 to 9 is not counted as a
    // drop. Modes 0 and 10 go on to the predicate; 1 and 9 go straight to ContinueTurnEnd.
    if ((unit->TurnMode < 1 || unit->TurnMode > 9) && !Dropped())
    {
        auto* predicate = PredicateAs<UnitTriggerPredicate>();
        if ((predicate == nullptr || predicate->Invoke(unit)) && GateAdmits() && Call<UnitTriggerCallback>(unit))
            return;
    }
    // Reached only when the callback did not run; continuing after a callback that ran would
    // advance the chain twice.
    unit->ContinueTurnEnd();
}

// Nothing here depends on being attached, so a direct call passes the same checks as one raised by
// entry 26.
void ActionEntryTrigger::Fire(BattleUnit* unit, System::Object* entry)
{
    if (Dropped())
        return;
    if (auto* predicate = PredicateAs<ActionEntryTriggerPredicate>(); predicate != nullptr && !predicate->Invoke(unit))
        return;
    if (!GateAdmits())
        return;
    Call<EntryTriggerCallback>(unit, entry);
}
}  // namespace Game
